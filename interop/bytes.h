// Byte arrays (.NET byte[]) handed to .NET as a borrowed Python buffer, and
// the buffer callbacks through which .NET reads a bytes-like object value.
#pragma once

#include <Python.h>
#include <cstdint>

extern "C" {
// A borrowed buffer as .NET reads it (16 bytes). length -1 means null.
struct PyBytesArg {
    uint32_t release;  // 1 once a Python buffer was taken and must be released
    int32_t length;    // below 2^31
    const void* data;
};
}

// A Python buffer descriptor immediately followed by its PyBytesArg, owned
// for the duration of one call into .NET: convert, call .NET with get_info(),
// let the builder go out of scope (the buffer is released then, on success
// and on failure alike).
struct PyBytesArgBuilder {
    Py_buffer m_view;
    PyBytesArg m_info;

    PyBytesArgBuilder() : m_view(), m_info{0, -1, nullptr} {}
    ~PyBytesArgBuilder()
    {
        if (m_info.release) PyBuffer_Release(&m_view);
    }
    PyBytesArgBuilder(const PyBytesArgBuilder&) = delete;
    PyBytesArgBuilder& operator=(const PyBytesArgBuilder&) = delete;

    Py_buffer* get_view() { return &m_view; }
    PyBytesArg* get_info() { return &m_info; }
};

// The byte[] argument converter ("O&"): fills the builder through
// fn_conv_py_bytes_to_clr_bytes_value.
int fn_conv_py_bytes_to_clr_bytes(PyObject* obj, PyBytesArgBuilder* builder);

// None gives length -1; an object without the buffer protocol raises
// TypeError "can't build byte[] from '<type>'"; otherwise the buffer rules of
// fn_read_py_buffer. 1, or 0 with an error set.
int fn_conv_py_bytes_to_clr_bytes_value(PyObject* obj, Py_buffer* view, PyBytesArg* info);

// The buffer rules alone: a simple buffer (BufferError "can't get internal
// buffer"), C-contiguous ("buffer is not contiguous"), below 2^31 bytes
// ("buffer is too long"). The release flag is set as soon as the buffer is
// taken, so that its owner releases it also when a later rule fails.
int fn_read_py_buffer(PyObject* obj, Py_buffer* view, PyBytesArg* info);

// Buffer callbacks (buffer table, positions 0 to 3).
int32_t fn_get_sizeof_py_byffer();
void fn_create_py_byffer(Py_buffer* view);
int fn_read_py_buffer_view(PyObject* obj, Py_buffer* view, PyBytesArg* info);
void fn_release_py_buffer(Py_buffer* view);
