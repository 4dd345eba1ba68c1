#include "interop/rawio_callbacks.h"

#include "interop/descriptors.h"
#include "interop/errors.h"
#include "interop/identifiers.h"
#include "interop/numbers.h"
#include "interop/static_callbacks.h"

namespace {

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

// stream.<id>(view) over memory that .NET lends for this call only. The loan
// ends when the call returns: the view gives out no further buffers. A stream
// that kept a buffer over the memory (a memoryview that outlives the call)
// fails the call, because the memory is no longer its to use.
PyObject* call_with_view(PyObject* stream, PyObject* id, void* data, Py_ssize_t length, bool readonly) {
    PyObject* name = name_of(id);
    if (!name) return nullptr;
    PyObject* view = PyShlBufferView_New(data, length, readonly);
    if (!view) return nullptr;
    PyObject* result = PyObject_CallMethodObjArgs(stream, name, view, nullptr);
    const Py_ssize_t kept = PyShlBufferView_Release(view);
    Py_DECREF(view);
    if (result && kept > 0) {
        Py_DECREF(result);
        PyErr_Format(PyExc_BufferError, "the stream's %U kept a buffer over memory lent only for the call", name);
        return nullptr;
    }
    return result;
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

bool valid_block(const void* data, int32_t count) {
    if (count < 0 || (!data && count > 0)) {
        PyErr_SetString(PyExc_SystemError, "raw-io callback called with an invalid memory block");
        return false;
    }
    return true;
}

// readable / writable / seekable: 0 for a closed stream, else the method's bool.
int32_t bool_query(PyObject* stream, PyObject* id) {
    const int closed = fn_rawio_is_closed(stream);
    if (closed < 0) return -1;
    if (closed) return 0;
    PyObject* result = call_method(stream, id);
    if (!result) return -1;
    bool value = false;
    const int ok = fn_conv_py_bool_to_clr_bool(result, &value);
    Py_DECREF(result);
    if (!ok) return -1;
    return value ? 1 : 0;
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
    char* p = static_cast<char*>(const_cast<void*>(data));
    int32_t remaining = count;
    do {
        PyObject* result = call_with_view(stream, PyWrpIdRawIo_Write, p, remaining, true);
        if (!result) return -1;
        if (remaining == 0) {  // an empty write: nothing can be lost
            Py_DECREF(result);
            break;
        }
        // A short write continues with the rest; a write that takes nothing
        // (None from a non-blocking stream, or 0) would lose the data or loop
        // forever, so it is an error.
        if (result == Py_None) {
            Py_DECREF(result);
            PyErr_Format(PyExc_OSError, "the stream's write accepted none of %d bytes (it returned None)",
                         static_cast<int>(remaining));
            return -1;
        }
        const int32_t n = count_result(result, remaining, "write");
        if (n < 0) return -1;
        if (n == 0) {
            PyErr_Format(PyExc_OSError, "the stream's write accepted none of %d bytes", static_cast<int>(remaining));
            return -1;
        }
        p += n;
        remaining -= n;
    } while (remaining > 0);
    return count;
}

int32_t fn_clbk_rawio_write_byte(PyObject* stream, uint8_t value) {
    unsigned char byte = value;
    return fn_clbk_rawio_write(stream, &byte, 1);
}

int32_t fn_clbk_rawio_read(PyObject* stream, void* buffer, int32_t size) {
    if (!valid_block(buffer, size)) return -1;
    PyObject* result = call_with_view(stream, PyWrpIdRawIo_ReadInto, buffer, size, false);
    if (!result) return -1;
    // None (a non-blocking stream without data) is not the end of the
    // stream: answering 0 would make .NET stop reading and lose the rest.
    if (result == Py_None) {
        Py_DECREF(result);
        PyErr_SetString(PyExc_OSError, "no bytes are available for reading");
        return -1;
    }
    return count_result(result, size, "readinto");
}

int32_t fn_clbk_rawio_readbyte(PyObject* stream) {
    unsigned char byte = 0;
    PyObject* result = call_with_view(stream, PyWrpIdRawIo_ReadInto, &byte, 1, false);
    if (!result) return -2;
    if (result == Py_None) {
        Py_DECREF(result);
        PyErr_SetString(PyExc_OSError, "no bytes are available for reading");
        return -2;
    }
    const int32_t n = count_result(result, 1, "readinto");
    if (n < 0) return -2;
    return n == 0 ? -1 : static_cast<int32_t>(byte);
}

int64_t fn_clbk_rawio_seek(PyObject* stream, int64_t offset, int32_t origin) {
    PyObject* off = PyLong_FromLongLong(offset);
    PyObject* whence = off ? PyLong_FromLong(origin) : nullptr;
    PyObject* result = whence ? call_method(stream, PyWrpIdRawIo_Seek, off, whence) : nullptr;
    Py_XDECREF(off);
    Py_XDECREF(whence);
    return int64_result(result);
}

int32_t fn_clbk_rawio_flush(PyObject* stream) {
    PyObject* result = call_method(stream, PyWrpIdRawIo_Flush);
    if (!result) return -1;
    Py_DECREF(result);
    return 0;
}

void fn_clbk_rawio_close(PyObject* stream) {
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

int64_t fn_clbk_rawio_tell(PyObject* stream) { return int64_result(call_method(stream, PyWrpIdRawIo_Tell)); }

int64_t fn_clbk_rawio_length(PyObject* stream) {
    const int closed = fn_rawio_is_closed(stream);
    if (closed < 0) return -1;
    if (closed) return -3;

    PyObject* seekable = call_method(stream, PyWrpIdRawIo_Seekable);
    bool can_seek = false;
    if (seekable) {
        const int ok = fn_conv_py_bool_to_clr_bool(seekable, &can_seek);
        Py_DECREF(seekable);
        if (ok && !can_seek) return -2;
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
        if (ok) return length;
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
