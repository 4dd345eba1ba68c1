/*
 * Takes Python buffers for byte[] arguments and reports them to .NET as pointer and length,
 * without copying the bytes. Both the argument converter and the callback table end in
 * fn_read_py_buffer, which applies the buffer rules. The bytes belong to the Python exporter, so
 * info->data may be used only until the view is released.
 */
#include "interop/bytes.h"

#include <climits>
#include <cstring>

#include "interop/errors.h"
#include "interop/static_callbacks.h"

int fn_read_py_buffer(PyObject* obj, Py_buffer* view, PyBytesArg* info)
{
    if (PyObject_GetBuffer(obj, view, PyBUF_SIMPLE) < 0) {
        // A failed request leaves nothing to release; keep the descriptor
        // clear so that a release of it is harmless.
        memset(view, 0, sizeof *view);
        PyShlErr_ChainFormat(PyExc_BufferError, "can't get internal buffer");
        return 0;
    }
    // Set before the checks below, since from here on the view holds a reference that the caller
    // must give back even when 0 is returned.
    info->release = 1;
    if (!PyBuffer_IsContiguous(view, 'C')) {
        PyErr_SetString(PyExc_BufferError, "buffer is not contiguous");
        return 0;
    }
    // Py_ssize_t can be 64 bits wide while .NET gets an int32_t: 2147483647 bytes pass, 2147483648
    // are refused before the cast could turn them negative.
    if (view->len > INT32_MAX) {
        PyErr_SetString(PyExc_BufferError, "buffer is too long");
        return 0;
    }
    info->length = static_cast<int32_t>(view->len);
    info->data = view->buf;
    return 1;
}

int fn_conv_py_bytes_to_clr_bytes_value(PyObject* obj, Py_buffer* view, PyBytesArg* info)
{
    // No buffer is taken for None, so release is left as it was, 0 in a fresh builder.
    if (obj == Py_None) {
        info->length = -1;
        info->data = nullptr;
        return 1;
    }
    if (!PyObject_CheckBuffer(obj)) {
        PyErr_Format(PyExc_TypeError, "can't build byte[] from '%s'", Py_TYPE(obj)->tp_name);
        return 0;
    }
    return fn_read_py_buffer(obj, view, info);
}

int fn_conv_py_bytes_to_clr_bytes(PyObject* obj, PyBytesArgBuilder* builder)
{
    return fn_conv_py_bytes_to_clr_bytes_value(obj, builder->get_view(), builder->get_info());
}

int32_t fn_get_sizeof_py_byffer() { return static_cast<int32_t>(sizeof(Py_buffer)); }

void fn_create_py_byffer(Py_buffer* view) { memset(view, 0, sizeof *view); }

int fn_read_py_buffer_view(PyObject* obj, Py_buffer* view, PyBytesArg* info)
{
    // The record comes from the caller and may hold anything, so it is reset first; after a failed
    // request release is then still 0.
    info->release = 0;
    info->length = -1;
    info->data = nullptr;
    return fn_read_py_buffer(obj, view, info);
}

void fn_release_py_buffer(Py_buffer* view)
{
    // a cleared descriptor (nothing taken) has no owner object: a no-op
    PyBuffer_Release(view);
}

KAVRIN_STATIC_CALLBACK(m_py_buffer_callbacks, 0, fn_get_sizeof_py_byffer);
KAVRIN_STATIC_CALLBACK(m_py_buffer_callbacks, 1, fn_create_py_byffer);
KAVRIN_STATIC_CALLBACK(m_py_buffer_callbacks, 2, fn_read_py_buffer_view);
KAVRIN_STATIC_CALLBACK(m_py_buffer_callbacks, 3, fn_release_py_buffer);
