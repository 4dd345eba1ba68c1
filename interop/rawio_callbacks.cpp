#include "interop/rawio_callbacks.h"

#include <cstring>

#include "interop/descriptors.h"
#include "interop/errors.h"
#include "interop/identifiers.h"
#include "interop/lent.h"
#include "interop/numbers.h"
#include "interop/static_callbacks.h"

namespace {

// Each callback holds the stream for its length: what the stream runs (a
// dispose of the object that kept it, from inside readinto) may drop every
// other reference.
const char kStream[] = "stream";

// An interned method name, or null with SystemError set when interning failed.
PyObject* name_of(PyObject* id) {
    if (!id) PyErr_SetString(PyExc_SystemError, "the raw-io method names are not interned");
    return id;
}

PyObject* call_method(PyObject* stream, PyObject* id, PyObject* arg1 = nullptr, PyObject* arg2 = nullptr) {
    PyObject* name = name_of(id);
    if (!name) return nullptr;
    return PyObject_CallMethodObjArgs(stream, name, arg1, arg2, nullptr);
}

// A count returned by write / readinto: -1 with an error set when it is not
// an Int32 in 0..limit.
int32_t count_result(PyObject* result, int32_t limit, const char* method) {
    int32_t n = 0;
    const int ok = fn_conv_py_long_to_clr_int32(result, &n);
    Py_DECREF(result);
    if (!ok) return -1;
    if (n < 0 || n > limit) {
        PyErr_Format(PyExc_OSError, "the stream's %s returned %d for %d bytes", method, static_cast<int>(n),
                     static_cast<int>(limit));
        return -1;
    }
    return n;
}

// Ends a memoryview handed to the stream (a pending error is kept). A view
// that gave out a buffer of its own cannot be released; that buffer then
// still holds the view's memory and the caller sees it as kept.
void release_memoryview(PyObject* mv) {
    PyObject *type, *value, *traceback;
    PyErr_Fetch(&type, &value, &traceback);
    PyObject* done = call_method(mv, PyWrpIdMemoryView_Release);
    if (done)
        Py_DECREF(done);
    else
        PyErr_Clear();
    Py_DECREF(mv);
    PyErr_Restore(type, value, traceback);
}

// stream.<id>(memoryview of `view`[offset:]). The memory behind `view` is
// Python's own (PyShlBufferView_NewOwned), never .NET's array, which is pinned
// only for the call: what the stream keeps of it stays valid. The memoryview
// is released after the call; a stream that kept a buffer over the view (a
// memoryview that outlives the call) fails the call with BufferError, since
// what it would later read or write there no longer reaches .NET.
PyObject* call_with_view(PyObject* stream, PyObject* id, PyObject* view, Py_ssize_t offset) {
    PyObject* name = name_of(id);
    if (!name) return nullptr;
    PyObject* whole = PyMemoryView_FromObject(view);
    if (!whole) return nullptr;
    PyObject* arg = whole;
    if (offset > 0) {
        arg = PySequence_GetSlice(whole, offset, PY_SSIZE_T_MAX);
        release_memoryview(whole);
        if (!arg) return nullptr;
    }
    PyObject* result = PyObject_CallMethodObjArgs(stream, name, arg, nullptr);
    release_memoryview(arg);
    if (result && reinterpret_cast<PyShlBufferView*>(view)->exports > 0) {
        Py_DECREF(result);
        PyErr_Format(PyExc_BufferError, "the stream's %U kept a buffer over memory lent only for the call", name);
        return nullptr;
    }
    return result;
}

// The view's memory (a block of its own).
char* view_data(PyObject* view) { return static_cast<char*>(reinterpret_cast<PyShlBufferView*>(view)->data); }

// A view of the caller's `count` bytes, copied into a block of Python's.
PyObject* view_of_copy(const void* data, int32_t count, bool readonly) {
    PyObject* view = PyShlBufferView_NewOwned(count, readonly);
    if (view && count > 0) memcpy(view_data(view), data, static_cast<size_t>(count));
    return view;
}

// Ends the loan of a view made here: it gives out no further buffers.
void end_loan(PyObject* view) {
    PyShlBufferView_Release(view);
    Py_DECREF(view);
}

// readinto over `size` bytes at `buffer`: the count read, copied into the
// buffer; -1 with an error set (a readinto that answers None included).
int32_t read_into(PyObject* stream, void* buffer, int32_t size) {
    PyObject* view = PyShlBufferView_NewOwned(size, false);
    if (!view) return -1;
    PyObject* result = call_with_view(stream, PyWrpIdRawIo_ReadInto, view, 0);
    int32_t n = -1;
    if (result == Py_None) {
        // None (a non-blocking stream without data) is not the end of the
        // stream: answering 0 would make .NET stop reading and lose the rest.
        Py_DECREF(result);
        PyErr_SetString(PyExc_OSError, "no bytes are available for reading");
    } else if (result) {
        n = count_result(result, size, "readinto");
        if (n > 0) memcpy(buffer, view_data(view), static_cast<size_t>(n));
    }
    end_loan(view);
    return n;
}

bool valid_block(const void* data, int32_t count) {
    if (count < 0 || (!data && count > 0)) {
        PyErr_SetString(PyExc_SystemError, "raw-io callback called with an invalid memory block");
        return false;
    }
    return true;
}

// readable / writable / seekable: 0 for a closed stream, else the method's bool.
int32_t bool_query(PyObject* stream, PyObject* id) {
    PyShLent lent(stream, kStream);
    const int closed = fn_rawio_is_closed(stream);
    if (closed < 0) return -1;
    if (closed) return lent.status(0, -1);
    PyObject* result = call_method(stream, id);
    if (!result) return -1;
    bool value = false;
    const int ok = fn_conv_py_bool_to_clr_bool(result, &value);
    Py_DECREF(result);
    if (!ok) return -1;
    return lent.status(value ? 1 : 0, -1);
}

int64_t int64_result(PyObject* result) {
    if (!result) return -1;
    int64_t value = -1;
    const int ok = fn_conv_py_long_to_clr_int64(result, &value);
    Py_DECREF(result);
    return ok ? value : -1;
}

}  // namespace

int fn_rawio_is_closed(PyObject* stream) {
    PyObject* name = name_of(PyWrpIdRawIo_Closed);
    PyObject* value = name ? PyObject_GetAttr(stream, name) : nullptr;
    if (value && !PyBool_Check(value)) {
        PyErr_Format(PyExc_TypeError, "can't build bool from '%s'", Py_TYPE(value)->tp_name);
        Py_DECREF(value);
        value = nullptr;
    }
    if (!value) {
        PyShlErr_ChainFormat(PyExc_TypeError, "An error occurred while checking if the stream is closed");
        return -1;
    }
    const int closed = value == Py_True ? 1 : 0;
    Py_DECREF(value);
    return closed;
}

extern "C" {

int32_t fn_clbk_rawio_write(PyObject* stream, const void* data, int32_t count) {
    if (!valid_block(data, count)) return -1;
    PyShLent lent(stream, kStream);
    PyObject* view = view_of_copy(data, count, true);
    if (!view) return -1;
    int32_t done = 0;
    bool failed = true;
    do {
        PyObject* result = call_with_view(stream, PyWrpIdRawIo_Write, view, done);
        if (!result) break;
        if (count == 0) {  // an empty write: nothing can be lost
            Py_DECREF(result);
            failed = false;
            break;
        }
        // A short write continues with the rest; a write that takes nothing
        // (None from a non-blocking stream, or 0) would lose the data or loop
        // forever, so it is an error.
        const int32_t remaining = count - done;
        if (result == Py_None) {
            Py_DECREF(result);
            PyErr_Format(PyExc_OSError, "the stream's write accepted none of %d bytes (it returned None)",
                         static_cast<int>(remaining));
            break;
        }
        const int32_t n = count_result(result, remaining, "write");
        if (n < 0) break;
        if (n == 0) {
            PyErr_Format(PyExc_OSError, "the stream's write accepted none of %d bytes", static_cast<int>(remaining));
            break;
        }
        done += n;
        failed = done < count;
    } while (failed);
    end_loan(view);
    return failed ? -1 : lent.status(count, -1);
}

int32_t fn_clbk_rawio_write_byte(PyObject* stream, uint8_t value) {
    unsigned char byte = value;
    return fn_clbk_rawio_write(stream, &byte, 1);
}

int32_t fn_clbk_rawio_read(PyObject* stream, void* buffer, int32_t size) {
    if (!valid_block(buffer, size)) return -1;
    PyShLent lent(stream, kStream);
    return lent.status(read_into(stream, buffer, size), -1);
}

int32_t fn_clbk_rawio_readbyte(PyObject* stream) {
    PyShLent lent(stream, kStream);
    unsigned char byte = 0;
    const int32_t n = read_into(stream, &byte, 1);
    if (n < 0 || !lent.kept()) return -2;
    return n == 0 ? -1 : static_cast<int32_t>(byte);
}

int64_t fn_clbk_rawio_seek(PyObject* stream, int64_t offset, int32_t origin) {
    PyShLent lent(stream, kStream);
    PyObject* off = PyLong_FromLongLong(offset);
    PyObject* whence = off ? PyLong_FromLong(origin) : nullptr;
    PyObject* result = whence ? call_method(stream, PyWrpIdRawIo_Seek, off, whence) : nullptr;
    Py_XDECREF(off);
    Py_XDECREF(whence);
    return lent.status<int64_t>(int64_result(result), -1);
}

int32_t fn_clbk_rawio_flush(PyObject* stream) {
    PyShLent lent(stream, kStream);
    PyObject* result = call_method(stream, PyWrpIdRawIo_Flush);
    if (!result) return -1;
    Py_DECREF(result);
    return lent.status(0, -1);
}

void fn_clbk_rawio_close(PyObject* stream) {
    PyShLent lent(stream, kStream);  // held only: nothing follows a close
    PyObject *type, *value, *traceback;
    PyErr_Fetch(&type, &value, &traceback);
    PyObject* result = call_method(stream, PyWrpIdRawIo_Close);
    if (result)
        Py_DECREF(result);
    else
        PyErr_WriteUnraisable(stream);
    PyErr_Restore(type, value, traceback);
}

int32_t fn_clbk_rawio_readable(PyObject* stream) { return bool_query(stream, PyWrpIdRawIo_Readable); }
int32_t fn_clbk_rawio_writable(PyObject* stream) { return bool_query(stream, PyWrpIdRawIo_Writable); }
int32_t fn_clbk_rawio_seekable(PyObject* stream) { return bool_query(stream, PyWrpIdRawIo_Seekable); }

int64_t fn_clbk_rawio_tell(PyObject* stream) {
    PyShLent lent(stream, kStream);
    return lent.status<int64_t>(int64_result(call_method(stream, PyWrpIdRawIo_Tell)), -1);
}

int64_t fn_clbk_rawio_length(PyObject* stream) {
    PyShLent lent(stream, kStream);
    const int closed = fn_rawio_is_closed(stream);
    if (closed < 0) return -1;
    if (closed) return lent.status<int64_t>(-3, -1);

    PyObject* seekable = call_method(stream, PyWrpIdRawIo_Seekable);
    bool can_seek = false;
    if (seekable) {
        const int ok = fn_conv_py_bool_to_clr_bool(seekable, &can_seek);
        Py_DECREF(seekable);
        if (ok && !can_seek) return lent.status<int64_t>(-2, -1);
    }
    int64_t length = -1;
    if (can_seek) {
        PyObject* zero = PyLong_FromLong(0);
        PyObject* current = PyLong_FromLong(1);
        PyObject* end = PyLong_FromLong(2);
        PyObject* position = zero && current && end ? call_method(stream, PyWrpIdRawIo_Seek, zero, current) : nullptr;
        PyObject* last = position ? call_method(stream, PyWrpIdRawIo_Seek, zero, end) : nullptr;
        PyObject* restored = last ? call_method(stream, PyWrpIdRawIo_Seek, position) : nullptr;
        bool ok = false;
        if (restored) {
            Py_DECREF(restored);
            ok = fn_conv_py_long_to_clr_int64(last, &length) != 0;
        }
        Py_XDECREF(zero);
        Py_XDECREF(current);
        Py_XDECREF(end);
        Py_XDECREF(position);
        Py_XDECREF(last);
        if (ok) return lent.status<int64_t>(length, -1);
    }
    PyShlErr_ChainFormat(PyExc_TypeError, "While calculating the length of the stream, an error occurred.");
    return -1;
}

}  // extern "C"

KAVRIN_STATIC_CALLBACK(m_py_rawio_callbacks, 0, fn_clbk_rawio_write);
KAVRIN_STATIC_CALLBACK(m_py_rawio_callbacks, 1, fn_clbk_rawio_write_byte);
KAVRIN_STATIC_CALLBACK(m_py_rawio_callbacks, 2, fn_clbk_rawio_read);
KAVRIN_STATIC_CALLBACK(m_py_rawio_callbacks, 3, fn_clbk_rawio_readbyte);
KAVRIN_STATIC_CALLBACK(m_py_rawio_callbacks, 4, fn_clbk_rawio_seek);
KAVRIN_STATIC_CALLBACK(m_py_rawio_callbacks, 5, fn_clbk_rawio_flush);
KAVRIN_STATIC_CALLBACK(m_py_rawio_callbacks, 6, fn_clbk_rawio_close);
KAVRIN_STATIC_CALLBACK(m_py_rawio_callbacks, 7, fn_clbk_rawio_readable);
KAVRIN_STATIC_CALLBACK(m_py_rawio_callbacks, 8, fn_clbk_rawio_writable);
KAVRIN_STATIC_CALLBACK(m_py_rawio_callbacks, 9, fn_clbk_rawio_seekable);
KAVRIN_STATIC_CALLBACK(m_py_rawio_callbacks, 10, fn_clbk_rawio_tell);
KAVRIN_STATIC_CALLBACK(m_py_rawio_callbacks, 11, fn_clbk_rawio_length);
