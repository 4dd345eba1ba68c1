/*
 * Gives a wrapped .NET stream the Python binary io interface and decides which Python objects may
 * be passed as a Stream argument. A method call goes from the type's method table through the
 * closed flag and the validity check to a host object, which forwards to a numbered .NET entry. A
 * failure comes back as a pending Python error, so results are used only after PyErr_Occurred has
 * been asked. Line reading also needs a seekable stream, because it reads ahead and then moves
 * back. The argument converter at the end hands over either a .NET handle or the Python object
 * itself.
 */
#include "interop/stream.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <limits>

#include "interop/casts.h"
#include "interop/errors.h"
#include "interop/identifiers.h"
#include "interop/object_values.h"
#include "interop/siblings.h"

// ---- the host class ------------------------------------------------------------------

const char PyHost_ph_Stream::kClassName[] = "Kavrin.WrpGen.Interop.SiApiStream";
// The position of a name is the slot number that the methods below pass to slot<>(), so the order
// must stay as it is. For example "Read" is entry 7 and read() calls slot 7; a name inserted
// before it would make read() call another entry.
const char* const PyHost_ph_Stream::kEntryNames[16] = {
    "CanRead", "CanSeek", "CanWrite",  "Length", "Position",         "Close",      "Flush",              "Read",
    "Seek",    "SetLength", "Write", "btp_IsAssignable", "btp_TypeOf", "btp_CastTo", "btp_ReInterpretObj", "btp_CastAs",
};

namespace {
// The signature and the slot number are given separately at each call, so nothing ties them
// together: a type changed here must still fit the .NET entry at every slot it is used for.
typedef int32_t (*stream_bool_t)(ClrHandle);
typedef int64_t (*stream_long_t)(ClrHandle);
typedef void (*stream_void_t)(ClrHandle);
typedef int32_t (*stream_read_t)(ClrHandle, void*, int32_t);
typedef int64_t (*stream_seek_t)(ClrHandle, int64_t, int32_t);
typedef int64_t (*stream_set_length_t)(ClrHandle, int32_t, int64_t);
typedef void (*stream_write_t)(ClrHandle, const void*, int32_t);
typedef int32_t (*stream_is_assignable_t)(ClrHandle);
typedef int32_t (*stream_type_of_t)(ClrHandle*);
typedef int32_t (*stream_cast_t)(const VariantArg*, ClrHandle*);
typedef int32_t (*stream_reinterpret_t)(ClrHandle, ClrHandle*);
}  // namespace

// These members only forward to their slot. They do not look for a Python error, so the caller has
// to ask PyErr_Occurred before it relies on the returned value.
int32_t PyHost_ph_Stream::can_read(ClrHandle s) const { return slot<stream_bool_t>(0)(s); }
int32_t PyHost_ph_Stream::can_seek(ClrHandle s) const { return slot<stream_bool_t>(1)(s); }
int32_t PyHost_ph_Stream::can_write(ClrHandle s) const { return slot<stream_bool_t>(2)(s); }
int64_t PyHost_ph_Stream::length(ClrHandle s) const { return slot<stream_long_t>(3)(s); }
int64_t PyHost_ph_Stream::position(ClrHandle s) const { return slot<stream_long_t>(4)(s); }
void PyHost_ph_Stream::close(ClrHandle s) const { slot<stream_void_t>(5)(s); }
void PyHost_ph_Stream::flush(ClrHandle s) const { slot<stream_void_t>(6)(s); }
int32_t PyHost_ph_Stream::read(ClrHandle s, void* buffer, int32_t count) const {
    return slot<stream_read_t>(7)(s, buffer, count);
}
int64_t PyHost_ph_Stream::seek(ClrHandle s, int64_t offset, int32_t origin) const {
    return slot<stream_seek_t>(8)(s, offset, origin);
}
// With flag 1 the length is not given and the current position is meant; with flag 0 `length` is
// the new length. stream_truncate is where the two are chosen.
int64_t PyHost_ph_Stream::set_length(ClrHandle s, int32_t flag, int64_t length) const {
    return slot<stream_set_length_t>(9)(s, flag, length);
}
void PyHost_ph_Stream::write(ClrHandle s, const void* buffer, int32_t count) const {
    slot<stream_write_t>(10)(s, buffer, count);
}
int32_t PyHost_ph_Stream::btp_IsAssignable(ClrHandle src) const { return slot<stream_is_assignable_t>(11)(src); }
int32_t PyHost_ph_Stream::btp_TypeOf(ClrHandle* out) const { return slot<stream_type_of_t>(12)(out); }
int32_t PyHost_ph_Stream::btp_CastTo(const VariantArg* src, ClrHandle* out) const {
    return slot<stream_cast_t>(13)(src, out);
}
int32_t PyHost_ph_Stream::btp_ReInterpretObj(ClrHandle src, ClrHandle* out) const {
    return slot<stream_reinterpret_t>(14)(src, out);
}
int32_t PyHost_ph_Stream::btp_CastAs(const VariantArg* src, ClrHandle* out) const {
    return slot<stream_cast_t>(15)(src, out);
}

// ---- validity ------------------------------------------------------------------------------

const PyHostState& wrpPye_uafn_stream_get_aggregate_host_state() {
    // Made once, on the first call. The exceptions are caught inside the initialiser because one
    // that left it would leave the static unset and the whole attempt would run again on the next
    // call; a failure is instead kept as an invalid state with its message.
    static const PyHostState state = [] {
        PyHostState s;
        try {
            s = fn_make_host_state<PyHost_ph_Stream>();
        } catch (const std::exception& e) {
            s.set_invalid(e.what(), false);
        } KAVRIN_CATCH_ALL {
            s.set_invalid("the stream protocol host could not be made", false);
        }
        return s;
    }();
    return state;
}

// Copying the message can itself throw, and so can making the state. Both end in the catch below,
// which answers "not valid" with an empty message and lets no exception out.
bool wrpPye_bltp_stream_is_not_valid(std::string* message) {
    try {
        const PyHostState& state = wrpPye_uafn_stream_get_aggregate_host_state();
        if (state.invalid && message) *message = state.message;
        return state.invalid;
    } KAVRIN_CATCH_ALL {
        if (message) message->clear();
        return true;
    }
}

bool wrpPye_stream_invalid() { return fn_host_state_invalid<wrpPye_uafn_stream_get_aggregate_host_state>(); }

void wrpPye_init_fields_stream(PyObject* self) { reinterpret_cast<PyClrStreamObject*>(self)->closed = 0; }

namespace {

// .NET takes 32-bit counts, so longer transfers are cut into pieces of at most 2147483647 bytes. A
// write of 5000000000 bytes becomes two full pieces and one of 705032706.
constexpr Py_ssize_t kMaxPiece = std::numeric_limits<int32_t>::max();

// The host of a wrapper that exists (so the protocol passed its validity
// check), or null with an error set.
const PyHost_ph_Stream* stream_host() {
    if (wrpPye_stream_invalid()) return nullptr;
    return fn_guarded<const PyHost_ph_Stream*>(nullptr, [] { return PyHost_ph_Stream::get_instance(); });
}

PyClrStreamObject* as_stream(PyObject* self) { return reinterpret_cast<PyClrStreamObject*>(self); }
ClrHandle handle_of(PyObject* self) { return as_stream(self)->base.handle; }

// Looks only at the wrapper's own flag, which stream_close and stream_exit set here. It does not
// ask .NET.
bool closed_check(PyObject* self) {
    if (as_stream(self)->closed) {
        PyErr_SetString(PyExc_ValueError, "I/O operation on closed stream");
        return false;
    }
    return true;
}

// Line reading moves the stream back over what it read past the line, so it
// needs a seekable stream.
bool seekable_check(PyObject* self, const PyHost_ph_Stream* host) {
    const int32_t seekable = host->can_seek(handle_of(self));
    // The error is checked before the value, since the result of a failed call says nothing about
    // the stream. The new TypeError is chained to the .NET one, so the cause stays visible.
    if (PyErr_Occurred()) {
        PyShlErr_ChainFormat(PyExc_TypeError,
                             "the operation supported only for seekable inner streams. an exception was thrown "
                             "during 'CanSeek' check");
        return false;
    }
    if (!seekable) {
        PyErr_SetString(PyExc_TypeError,
                        "the operation supported only for seekable inner streams. the inner stream is not seekable");
        return false;
    }
    return true;
}

// The closed check, then the host: null with an error set.
const PyHost_ph_Stream* open_stream_host(PyObject* self) {
    // The closed flag comes first, so that a closed stream is reported as such without the host
    // being needed.
    if (!closed_check(self)) return nullptr;
    return stream_host();
}

// One Read of `count` bytes (at most 2^31 - 1): the number read, or -1 with
// an error set. A count outside 0..count from .NET is refused rather than
// trusted, so that no byte beyond the buffer is ever counted as read.
Py_ssize_t read_piece(const PyHost_ph_Stream* host, ClrHandle handle, char* data, Py_ssize_t count) {
    // The cast is sound only while `count` is within kMaxPiece, which every caller sees to by
    // taking the minimum or by testing the size first.
    const int32_t n = host->read(handle, data, static_cast<int32_t>(count));
    if (PyErr_Occurred()) return -1;
    if (n < 0 || n > count) {
        PyErr_Format(PyExc_OSError, "the .NET stream reported %d bytes read for a read of at most %zd bytes",
                     static_cast<int>(n), count);
        return -1;
    }
    return n;
}

// The next size of a full read buffer (never above `limit` when it is not
// negative), or -1 with OverflowError set.
Py_ssize_t grown_size(Py_ssize_t size, Py_ssize_t limit) {
    if (size >= PY_SSIZE_T_MAX) {
        PyErr_SetString(PyExc_OverflowError,
                        "unbounded read returned more bytes than a Python bytes buffer can hold");
        return -1;
    }
    Py_ssize_t increment;
    // Small buffers grow by 4096, middle ones double, and large ones grow by an eighth but at
    // least by 65536. Starting at 1024 the sizes are 5120, 9216, 18432, 36864, 73728 and then
    // 139264, because an eighth of 73728 is only 9216.
    if (size < 8193)
        increment = 4096;
    else if (size < 65537)
        increment = size;
    else
        increment = std::max<Py_ssize_t>(size / 8, 65536);
    // The comparison is made by subtraction, as size + increment could overflow a signed value.
    // Near the top the size becomes PY_SSIZE_T_MAX, and the next call with that size is the one
    // that fails.
    Py_ssize_t next = size > PY_SSIZE_T_MAX - increment ? PY_SSIZE_T_MAX : size + increment;
    if (limit >= 0 && next > limit) next = limit;
    return next;
}

// One line (up to and including its line feed), at most `limit` bytes when
// the limit is not negative. Reads ahead in pieces and moves the stream back
// over the bytes read past the line.
PyObject* fn_stream_read_line_impl(PyObject* self, const PyHost_ph_Stream* host, Py_ssize_t limit) {
    const ClrHandle handle = handle_of(self);
    // A limit of 0 gives an empty buffer, and the first test in the loop then ends it before
    // anything is read. The result is b"" with the stream unmoved.
    Py_ssize_t size = limit < 0 ? 1024 : std::min<Py_ssize_t>(limit, 1024);
    PyObject* buffer = PyBytes_FromStringAndSize(nullptr, size);
    if (!buffer) return nullptr;
    Py_ssize_t filled = 0;
    Py_ssize_t line = 0;
    for (;;) {
        // Tested before the buffer grows: grown_size caps at the limit, so a buffer already that
        // long could not grow and the read below would ask for 0 bytes.
        if (limit >= 0 && filled >= limit) {
            line = filled;
            break;
        }
        if (filled == size) {
            const Py_ssize_t next = grown_size(size, limit);
            if (next < 0) {
                Py_DECREF(buffer);
                return nullptr;
            }
            // On failure _PyBytes_Resize has already released the object and set `buffer` to null,
            // so it must not be released again here.
            if (_PyBytes_Resize(&buffer, next) < 0) return nullptr;
            size = next;
        }
        // Fetched anew in each round, because a resize may have moved the bytes.
        char* data = PyBytes_AS_STRING(buffer);
        const Py_ssize_t n = read_piece(host, handle, data + filled, std::min(size - filled, kMaxPiece));
        if (n < 0) {
            Py_DECREF(buffer);
            return nullptr;
        }
        // The end of the stream also ends a line: the last one comes back without a line feed, and
        // at the very end the result is empty, which readlines and the iterator take as their
        // signal to stop.
        if (n == 0) {
            line = filled;
            break;
        }
        // Only the bytes just read are searched; the earlier ones are known to hold no line feed.
        const void* lf = std::memchr(data + filled, '\n', static_cast<size_t>(n));
        filled += n;
        if (lf) {
            line = static_cast<const char*>(lf) - data + 1;
            break;
        }
    }
    if (filled > line) {
        // Origin 1 counts from the current position. For a stream holding "ab\ncdef" one read may
        // bring 7 bytes; the line is 3 long, so the stream moves by -4 and the next read starts at
        // "c".
        host->seek(handle, -static_cast<int64_t>(filled - line), 1);
        if (PyErr_Occurred()) {
            Py_DECREF(buffer);
            return nullptr;
        }
    }
    // Cuts off the unused room and the bytes that were read past the line, which the seek above
    // has given back to the stream.
    if (line != size && _PyBytes_Resize(&buffer, line) < 0) return nullptr;
    return buffer;
}

// Everything up to the end of the stream (limit -1), or up to `limit` bytes.
PyObject* fn_stream_read_bytes_impl(PyObject* self, const PyHost_ph_Stream* host, Py_ssize_t limit) {
    const ClrHandle handle = handle_of(self);
    // With a limit the whole buffer is allocated at once, so only an unlimited read ever reaches
    // the growth step below. That is why grown_size gets -1 there.
    Py_ssize_t size = limit < 0 ? 1024 : limit;
    PyObject* buffer = PyBytes_FromStringAndSize(nullptr, size);
    if (!buffer) return nullptr;
    Py_ssize_t filled = 0;
    for (;;) {
        if (limit >= 0 && filled >= limit) break;
        if (filled == size) {
            const Py_ssize_t next = grown_size(size, -1);
            if (next < 0) {
                Py_DECREF(buffer);
                return nullptr;
            }
            if (_PyBytes_Resize(&buffer, next) < 0) return nullptr;
            size = next;
        }
        // A short read does not end the loop, as a .NET stream may return fewer bytes than asked
        // before its end. Only a read of 0 bytes does.
        const Py_ssize_t n =
            read_piece(host, handle, PyBytes_AS_STRING(buffer) + filled, std::min(size - filled, kMaxPiece));
        if (n < 0) {
            Py_DECREF(buffer);
            return nullptr;
        }
        if (n == 0) break;
        filled += n;
    }
    // The buffer is made without initial content, so the part that was never filled must be cut
    // off before the object is handed out.
    if (filled != size && _PyBytes_Resize(&buffer, filled) < 0) return nullptr;
    return buffer;
}

// Writes the buffer of `obj`: its length, or -1 with an error set.
Py_ssize_t write_object(PyObject* self, const PyHost_ph_Stream* host, PyObject* obj) {
    Py_buffer view;
    // PyBUF_STRIDES lets an exporter with gaps between its items succeed here, so that it gets the
    // message about contiguity below and not the one about bytes-like objects.
    if (PyObject_GetBuffer(obj, &view, PyBUF_STRIDES) < 0) {
        PyErr_Clear();
        PyErr_Format(PyExc_TypeError, "write argument must be bytes-like object, not '%s'",
                     obj == Py_None ? "None" : Py_TYPE(obj)->tp_name);
        return -1;
    }
    if (!PyBuffer_IsContiguous(&view, 'C')) {
        PyBuffer_Release(&view);
        PyErr_Format(PyExc_TypeError, "write argument must be contiguous buffer, not '%s'", Py_TYPE(obj)->tp_name);
        return -1;
    }
    const ClrHandle handle = handle_of(self);
    const char* data = static_cast<const char*>(view.buf);
    Py_ssize_t remaining = view.len;
    // The body runs at least once, so an empty buffer still reaches .NET as one Write of 0 bytes,
    // and a stream that refuses writing can report it.
    do {
        const Py_ssize_t piece = std::min(remaining, kMaxPiece);
        host->write(handle, data, static_cast<int32_t>(piece));
        // Pieces written before the failure stay in the stream; the caller gets the error and not
        // how far the writing came.
        if (PyErr_Occurred()) {
            PyBuffer_Release(&view);
            return -1;
        }
        data += piece;
        remaining -= piece;
    } while (remaining > 0);
    const Py_ssize_t written = view.len;
    PyBuffer_Release(&view);
    return written;
}

// "O&"-style reading of the optional size argument of read / readline /
// readlines: None or absent keeps `*out`.
bool optional_size(PyObject* args, const char* name, Py_ssize_t* out) {
    const Py_ssize_t given = PyTuple_GET_SIZE(args);
    if (fn_check_args_count_out_of_range(given, name, 0, 1)) return false;
    // Without an argument `*out` is left alone, so the caller must set its default first. The
    // methods here use -1 for "no limit".
    return given == 0 || fn_conv_py_optional_to_ssize_t(args, out);
}

// This and the next two helpers turn a finished host call into a Python result. The call runs
// while their argument is evaluated or just before, so an error it raised is already pending and
// wins over the value.
PyObject* bool_result(int32_t value) {
    if (PyErr_Occurred()) return nullptr;
    return PyBool_FromLong(value != 0);
}

PyObject* int64_result(int64_t value) {
    if (PyErr_Occurred()) return nullptr;
    return PyLong_FromLongLong(value);
}

PyObject* none_result() {
    if (PyErr_Occurred()) return nullptr;
    Py_RETURN_NONE;
}

// ---- methods -----------------------------------------------------------------------------------

PyObject* stream_close(PyObject* self, PyObject*) {
    PyClrStreamObject* s = as_stream(self);
    if (!s->closed) {
        const PyHost_ph_Stream* host = stream_host();
        if (!host) return nullptr;
        host->close(s->base.handle);
        // Set even when Close raised: a second close() then does nothing and returns None, and the
        // other operations report a closed stream. Without a host the flag stays 0, as nothing was
        // closed.
        s->closed = 1;
        return none_result();
    }
    Py_RETURN_NONE;
}

PyObject* stream_flush(PyObject* self, PyObject*) {
    const PyHost_ph_Stream* host = open_stream_host(self);
    if (!host) return nullptr;
    host->flush(handle_of(self));
    return none_result();
}

PyObject* stream_readable(PyObject* self, PyObject*) {
    const PyHost_ph_Stream* host = open_stream_host(self);
    return host ? bool_result(host->can_read(handle_of(self))) : nullptr;
}

PyObject* stream_seekable(PyObject* self, PyObject*) {
    const PyHost_ph_Stream* host = open_stream_host(self);
    return host ? bool_result(host->can_seek(handle_of(self))) : nullptr;
}

PyObject* stream_writable(PyObject* self, PyObject*) {
    const PyHost_ph_Stream* host = open_stream_host(self);
    return host ? bool_result(host->can_write(handle_of(self))) : nullptr;
}

PyObject* stream_tell(PyObject* self, PyObject*) {
    const PyHost_ph_Stream* host = open_stream_host(self);
    return host ? int64_result(host->position(handle_of(self))) : nullptr;
}

PyObject* stream_seek(PyObject* self, PyObject* args) {
    Py_ssize_t offset;
    int whence = 0;
    if (!PyArg_ParseTuple(args, "n|i:seek", &offset, &whence)) return nullptr;
    if (whence < 0 || whence > 2) {
        PyErr_Format(PyExc_ValueError, "invalid whence (%i, should be 0, 1 or 2)", whence);
        return nullptr;
    }
    // Only an offset from the start must not be negative. With whence 1 or 2 it is valid, as in
    // seek(-4, 2) for the last four bytes.
    if (offset < 0 && whence == 0) {
        PyErr_Format(PyExc_ValueError, "negative seek value %zd", offset);
        return nullptr;
    }
    const PyHost_ph_Stream* host = open_stream_host(self);
    // `whence` goes to .NET unchanged, since 0, 1 and 2 mean begin, current and end in SeekOrigin
    // as well.
    return host ? int64_result(host->seek(handle_of(self), offset, whence)) : nullptr;
}

PyObject* stream_truncate(PyObject* self, PyObject* args) {
    const Py_ssize_t given = PyTuple_GET_SIZE(args);
    if (fn_check_args_count_out_of_range(given, "truncate", 0, 1)) return nullptr;
    // Kept apart from `size` because 0 is a real length: truncate(0) sends flag 0 with length 0
    // and empties the stream, while truncate() and truncate(None) send flag 1 with length 0 and
    // mean the current position.
    bool has_size = false;
    Py_ssize_t size = 0;
    if (given == 1 && PyTuple_GET_ITEM(args, 0) != Py_None) {
        if (!fn_conv_py_obj_to_ssize_t(PyTuple_GET_ITEM(args, 0), &size)) return nullptr;
        has_size = true;
    }
    const PyHost_ph_Stream* host = open_stream_host(self);
    if (!host) return nullptr;
    return int64_result(host->set_length(handle_of(self), has_size ? 0 : 1, has_size ? size : 0));
}

PyObject* stream_write(PyObject* self, PyObject* obj) {
    const PyHost_ph_Stream* host = open_stream_host(self);
    if (!host) return nullptr;
    const Py_ssize_t written = write_object(self, host, obj);
    return written < 0 ? nullptr : PyLong_FromSsize_t(written);
}

PyObject* stream_writelines(PyObject* self, PyObject* lines) {
    const PyHost_ph_Stream* host = open_stream_host(self);
    if (!host) return nullptr;
    PyObject* iterator = PyObject_GetIter(lines);
    if (!iterator) return nullptr;
    // PyIter_Next returns null both at the end and on an error. The loop ends the same way for
    // both, and none_result after it tells them apart by the pending error.
    while (PyObject* item = PyIter_Next(iterator)) {
        // an item's iteration may have closed the stream
        const Py_ssize_t written = closed_check(self) ? write_object(self, host, item) : -1;
        Py_DECREF(item);
        if (written < 0) {
            Py_DECREF(iterator);
            return nullptr;
        }
    }
    Py_DECREF(iterator);
    return none_result();
}

PyObject* stream_readline(PyObject* self, PyObject* args) {
    Py_ssize_t limit = -1;
    if (!optional_size(args, "readline", &limit)) return nullptr;
    const PyHost_ph_Stream* host = open_stream_host(self);
    // The seekable test calls into .NET, so it runs once per method call and not in the line
    // reader, which readlines calls repeatedly.
    if (!host || !seekable_check(self, host)) return nullptr;
    return fn_stream_read_line_impl(self, host, limit);
}

PyObject* stream_readlines(PyObject* self, PyObject* args) {
    Py_ssize_t hint = -1;
    if (!optional_size(args, "readlines", &hint)) return nullptr;
    const PyHost_ph_Stream* host = open_stream_host(self);
    if (!host || !seekable_check(self, host)) return nullptr;
    PyObject* lines = PyList_New(0);
    if (!lines) return nullptr;
    Py_ssize_t total = 0;
    for (;;) {
        PyObject* line = fn_stream_read_line_impl(self, host, -1);
        if (!line) {
            Py_DECREF(lines);
            return nullptr;
        }
        const Py_ssize_t length = PyBytes_GET_SIZE(line);
        if (length == 0) {
            Py_DECREF(line);
            break;
        }
        const int appended = PyList_Append(lines, line);
        // The list holds its own reference after the append, so this one is dropped whether or not
        // the append succeeded.
        Py_DECREF(line);
        if (appended < 0) {
            Py_DECREF(lines);
            return nullptr;
        }
        total += length;
        // The hint is checked after a whole line, so the total may pass it: with lines of 4 bytes
        // and a hint of 6 two lines are returned, 8 bytes in all. A hint of 0 or less reads to the
        // end.
        if (hint > 0 && total >= hint) break;
    }
    return lines;
}

PyObject* stream_readinto(PyObject* self, PyObject* obj) {
    const PyHost_ph_Stream* host = open_stream_host(self);
    if (!host) return nullptr;
    Py_buffer view;
    // PyBUF_WRITABLE makes read-only objects such as bytes fail here, before .NET is given their
    // memory. The exporter's own error is replaced by one message for all of these cases.
    if (PyObject_GetBuffer(obj, &view, PyBUF_STRIDES | PyBUF_WRITABLE) < 0) {
        PyErr_Clear();
        PyErr_Format(PyExc_TypeError, "readinto argument must be read-write bytes-like object, not '%s'",
                     obj == Py_None ? "None" : Py_TYPE(obj)->tp_name);
        return nullptr;
    }
    if (!PyBuffer_IsContiguous(&view, 'C')) {
        PyBuffer_Release(&view);
        PyErr_Format(PyExc_TypeError, "readinto argument must be read-write contiguous buffer, not '%s'",
                     Py_TYPE(obj)->tp_name);
        return nullptr;
    }
    const ClrHandle handle = handle_of(self);
    char* data = static_cast<char*>(view.buf);
    Py_ssize_t total = 0;
    // An empty buffer skips the loop and gives 0 without a read.
    while (total < view.len) {
        const Py_ssize_t piece = std::min(view.len - total, kMaxPiece);
        const Py_ssize_t n = read_piece(host, handle, data + total, piece);
        if (n < 0) {
            PyBuffer_Release(&view);
            return nullptr;
        }
        total += n;
        // A piece that came back short ends the call, and the caller learns the smaller number. A
        // second read therefore happens only for buffers larger than kMaxPiece whose earlier
        // pieces were filled completely.
        if (n < piece) break;
    }
    PyBuffer_Release(&view);
    return PyLong_FromSsize_t(total);
}

PyObject* stream_read(PyObject* self, PyObject* args) {
    Py_ssize_t size = -1;
    if (!optional_size(args, "read", &size)) return nullptr;
    const PyHost_ph_Stream* host = open_stream_host(self);
    if (!host) return nullptr;
    if (size < 0) return fn_stream_read_bytes_impl(self, host, -1);
    // A size that does not fit one .NET read takes the looping reader, which goes on until the
    // size or the end is reached.
    if (size > kMaxPiece) return fn_stream_read_bytes_impl(self, host, size);
    PyObject* buffer = PyBytes_FromStringAndSize(nullptr, size);
    if (!buffer) return nullptr;
    // A size that fits is served by a single Read, so the result may be shorter than asked
    // although the stream has more. Callers that need everything use a negative size or readall.
    const Py_ssize_t n = read_piece(host, handle_of(self), PyBytes_AS_STRING(buffer), size);
    if (n < 0) {
        Py_DECREF(buffer);
        return nullptr;
    }
    if (n != size && _PyBytes_Resize(&buffer, n) < 0) return nullptr;
    return buffer;
}

PyObject* stream_readall(PyObject* self, PyObject*) {
    const PyHost_ph_Stream* host = open_stream_host(self);
    return host ? fn_stream_read_bytes_impl(self, host, -1) : nullptr;
}

PyObject* stream_fileno(PyObject*, PyObject*) {
    PyErr_SetString(PyExc_ValueError, "fileno method is not supported");
    return nullptr;
}

PyObject* stream_isatty(PyObject* self, PyObject*) {
    if (!closed_check(self)) return nullptr;
    Py_RETURN_FALSE;
}

PyObject* stream_enter(PyObject* self, PyObject*) {
    Py_INCREF(self);
    return self;
}

// The three exception arguments are taken but not used. The result None is false to the
// interpreter, so an exception raised in the with block goes on.
PyObject* stream_exit(PyObject* self, PyObject*) {
    // Disposes the .NET object and does not use the Close entry. The flag is set only once this
    // has succeeded, so after a failed disposal the wrapper still counts as open.
    if (!fn_dispose_clr_object(handle_of(self))) return nullptr;
    as_stream(self)->closed = 1;
    return none_result();
}

PyObject* wrpPye_bltp_stream_closed(PyObject* self, void*) { return PyBool_FromLong(as_stream(self)->closed); }

PyObject* wrpPye_tpsb_stream_tp_new(PyTypeObject* type, PyObject*, PyObject*) {
    if (wrpPye_stream_invalid()) return nullptr;
    PyObject* self = type->tp_alloc(type, 0);
    if (!self) return nullptr;
    // An instance made from Python has no .NET object: the arguments are ignored and the handle is
    // null until one is stored.
    as_stream(self)->base.handle = nullptr;
    wrpPye_init_fields_stream(self);
    return self;
}

PyObject* wrpPye_bltp_stream_iter(PyObject* self) {
    const PyHost_ph_Stream* host = open_stream_host(self);
    // The test is made when an iteration starts, so that stream_iternext need not ask CanSeek
    // again for each line.
    if (!host || !seekable_check(self, host)) return nullptr;
    Py_INCREF(self);
    return self;
}

PyObject* wrpPye_bltp_stream_iternext(PyObject* self) {
    const PyHost_ph_Stream* host = open_stream_host(self);
    if (!host) return nullptr;
    PyObject* line = fn_stream_read_line_impl(self, host, -1);
    // An empty line can only mean the end of the stream, as a blank line still carries its line
    // feed. A null line passes through with its error set, which tells Python that the iteration
    // failed rather than ended.
    if (line && PyBytes_GET_SIZE(line) == 0) {
        Py_DECREF(line);
        return nullptr;  // the end: no error
    }
    return line;
}

using StreamCasts = PyShCastMethods<PyHost_ph_Stream, PyShCastKind::ClassProtocol, &PyShStreamWrapper_Type,
                                    wrpPye_stream_invalid>;

// The flags must agree with what each function reads from its second parameter: METH_O passes the
// object itself, METH_VARARGS a tuple. The text up to "--" in a doc string becomes the signature
// that inspect shows.
PyMethodDef stream_methods[] = {
    {"close", stream_close, METH_NOARGS, "close()\n--\n\nCloses the .NET stream."},
    {"flush", stream_flush, METH_NOARGS, "flush()\n--\n\nFlushes the .NET stream."},
    {"readable", stream_readable, METH_NOARGS, "readable()\n--\n\nWhether the stream can be read."},
    {"seekable", stream_seekable, METH_NOARGS, "seekable()\n--\n\nWhether the stream can seek."},
    {"writable", stream_writable, METH_NOARGS, "writable()\n--\n\nWhether the stream can be written."},
    {"tell", stream_tell, METH_NOARGS, "tell()\n--\n\nThe current position."},
    {"seek", stream_seek, METH_VARARGS, "seek(offset, whence=0)\n--\n\nMoves the position; the new position."},
    {"truncate", stream_truncate, METH_VARARGS,
     "truncate(size=None)\n--\n\nSets the length (the current position when no size is given)."},
    {"write", stream_write, METH_O, "write(b)\n--\n\nWrites a bytes-like object; the number of bytes."},
    {"writelines", stream_writelines, METH_O, "writelines(lines)\n--\n\nWrites each bytes-like object."},
    {"readline", stream_readline, METH_VARARGS, "readline(size=-1)\n--\n\nReads one line."},
    {"readlines", stream_readlines, METH_VARARGS, "readlines(hint=-1)\n--\n\nReads a list of lines."},
    {"readinto", stream_readinto, METH_O, "readinto(b)\n--\n\nReads into a writable buffer; the number of bytes."},
    {"read", stream_read, METH_VARARGS, "read(size=-1)\n--\n\nReads at most size bytes (all when negative)."},
    {"readall", stream_readall, METH_NOARGS, "readall()\n--\n\nReads to the end of the stream."},
    {"fileno", stream_fileno, METH_NOARGS, "fileno()\n--\n\nNot supported."},
    {"isatty", stream_isatty, METH_NOARGS, "isatty()\n--\n\nFalse."},
    {"__enter__", stream_enter, METH_NOARGS, nullptr},
    {"__exit__", stream_exit, METH_VARARGS, nullptr},
    KAVRIN_PROTOCOL_CAST_METHODS(StreamCasts),
    {nullptr, nullptr, 0, nullptr},
};

// Without a setter the attribute is read-only. Its getter does not use the closed check, so it can
// be read after closing.
PyGetSetDef stream_getset[] = {
    {const_cast<char*>("closed"), wrpPye_bltp_stream_closed, nullptr, const_cast<char*>("True once the stream is closed."),
     nullptr},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

}  // namespace

PyTypeObject PyShStreamWrapper_Type = [] {
    PyTypeObject t = {PyVarObject_HEAD_INIT(nullptr, 0)};
    ClrWrapperTypeSpec spec;
    spec.name = "kavrin.email._wrpgen._interop._StreamWrapper";
    spec.doc = "A .NET stream with the Python binary io interface.";
    spec.str_slot = false;
    spec.methods = stream_methods;
    spec.getset = stream_getset;
    spec.tp_new = wrpPye_tpsb_stream_tp_new;
    // The size must be that of the stream struct, because `closed` lies beyond the common wrapper
    // part; a smaller size would put the flag outside the allocated object.
    spec.basicsize = sizeof(PyClrStreamObject);
    fn_init_clr_wrapper_type(&t, spec);
    // Makes the wrapper its own iterator over lines, so a for loop moves the one stream position
    // that read and tell also use.
    t.tp_iter = wrpPye_bltp_stream_iter;
    t.tp_iternext = wrpPye_bltp_stream_iternext;
    return t;
}();

// ---- the Stream argument -------------------------------------------------------------------------

namespace {

// The Python stream types a Stream argument may be an instance of:
// io.RawIOBase and io.BufferedIOBase, then kavrin.quillon.BytesAsStream
// (fetched only when an object is of neither io type, so that a failing
// sibling does not refuse io streams); each kept while its module is
// loaded, and the tuples of them that decide with one instance test.
struct StreamTypes {
    PyShKeptType raw{"io", &PyWrpIdModule_Io, &PyWrpIdTypeName_RawIOBase};
    PyShKeptType buffered{"io", &PyWrpIdModule_Io, &PyWrpIdTypeName_BufferedIOBase};
    PyShKeptType sibling{"kavrin.quillon", &PyWrpIdModule_Quillon, &PyWrpIdTypeName_BytesAsStream};
    PyObject* io_types = nullptr;   // (raw, buffered)
    PyObject* all_types = nullptr;  // (raw, buffered, sibling)
};
StreamTypes g_stream_types;

// Whether `tuple` holds exactly these types.
bool holds(PyObject* tuple, PyObject* const* types, Py_ssize_t n) {
    // The types are compared by identity. When a module was loaded again its types are new
    // objects, so the old tuple no longer matches and hold() replaces it.
    if (!tuple || PyTuple_GET_SIZE(tuple) != n) return false;
    for (Py_ssize_t i = 0; i < n; ++i)
        if (PyTuple_GET_ITEM(tuple, i) != types[i]) return false;
    return true;
}

// `slot` made to hold exactly these types; false with an error.
bool hold(PyObject*& slot, PyObject* const* types, Py_ssize_t n) {
    if (holds(slot, types, n)) return true;
    PyObject* tuple = PyTuple_New(n);
    if (!tuple) return false;
    for (Py_ssize_t i = 0; i < n; ++i) {
        // PyTuple_SET_ITEM takes over a reference, while the types passed in are borrowed, so each
        // needs one of its own.
        Py_INCREF(types[i]);
        PyTuple_SET_ITEM(tuple, i, types[i]);
    }
    // The new tuple is stored before the old one is released, so code that runs during the release
    // never finds a dead pointer in the slot.
    Py_XSETREF(slot, tuple);
    return true;
}

// 1 when `obj` is a Python binary stream, 0 when not, -1 with an error.
int is_python_stream(PyObject* obj) {
    StreamTypes& t = g_stream_types;
    PyObject* types[3] = {PyShKeptType_Get(t.raw), nullptr, nullptr};
    if (!types[0] || !(types[1] = PyShKeptType_Get(t.buffered))) return -1;
    // Read without fetching, so it may be null or outdated here. It counts only when the sibling
    // is current, which the next line tests first.
    types[2] = t.sibling.type;
    // The quick way, open once an earlier call has stored all three types: one instance test
    // decides. The first BytesAsStream object goes the long way below, the next one ends here.
    if (PyShKeptType_IsCurrent(t.sibling) && holds(t.all_types, types, 3)) return PyObject_IsInstance(obj, t.all_types);
    if (!hold(t.io_types, types, 2)) return -1;
    const int is_io = PyObject_IsInstance(obj, t.io_types);
    // Returns for 1 and for -1 alike, so the sibling is imported only when the io test gave a
    // clear no.
    if (is_io) return is_io;
    if (!(types[2] = PyShKeptType_Get(t.sibling))) return -1;
    const int result = PyObject_IsInstance(obj, types[2]);
    // The tuple only speeds up later calls, so failing to make it must not spoil an answer already
    // found. If the instance test itself failed, its error is kept.
    if (!hold(t.all_types, types, 3) && result >= 0) PyErr_Clear();  // made again next time
    return result;
}

}  // namespace

int wrpPye_conv_py_to_clr_stream(PyObject* obj, void* out) {
    // Works as an "O&" converter: 1 with `*out` filled, or 0 with an error set. None, this
    // module's wrapper, other .NET objects and Python streams are tried in that order.
    VariantArg* arg = static_cast<VariantArg*>(out);
    if (obj == Py_None) {
        arg->kind = kHandleRefObject;
        arg->value = nullptr;
        return 1;
    }
    // The wrapper's type already stands for a .NET stream, so the assignability question to .NET
    // is skipped.
    if (PyObject_TypeCheck(obj, &PyShStreamWrapper_Type)) {
        arg->kind = kHandleRefObject;
        return fn_clr_arg_handle(obj, &arg->value) ? 1 : 0;
    }
    ClrHandle handle = nullptr;
    if (fn_conv_py_obj_to_clr_refobj_not_null_handle(obj, &handle)) {
        const PyHost_ph_Stream* host = stream_host();
        if (!host) return 0;
        const int32_t assignable = host->btp_IsAssignable(handle);
        if (PyErr_Occurred()) return 0;
        // A .NET object that is not a stream leaves this branch for the TypeError at the end; it
        // is not tried as a Python stream.
        if (assignable) {
            arg->kind = kHandleRefObject;
            arg->value = handle;
            return 1;
        }
    } else if (PyErr_Occurred()) {
        // The handle conversion can fail with or without an error. With one it is passed on;
        // without one the object is simply not a .NET object and may still be a Python stream.
        return 0;
    } else {
        const int is_stream = is_python_stream(obj);
        if (is_stream < 0) return 0;
        if (is_stream) {
            arg->kind = kHandlePyDriven;
            // Here the value is the Python object itself and not a .NET handle, which the kind
            // tells the receiver. No reference is added, so the caller must keep `obj` alive while
            // the argument is in use.
            arg->value = obj;
            return 1;
        }
    }
    PyErr_Format(PyExc_TypeError, "can't build Stream from '%s'", Py_TYPE(obj)->tp_name);
    return 0;
}
