/*
 * Turns UTF-16 text and raw bytes handed over by .NET into Python objects, or into a heap string
 * for native use. The str builders share one decoder and differ only in count width and error
 * reporting. In each function a negative count is treated as zero.
 */
#include "interop/string_builders.h"

#include "host/forced_unwind.h"
#include "interop/identifiers.h"

#include <new>

// A null `data` gives an empty string whatever the count, so a null result means that construction
// failed, not that the text was absent.
extern "C" void* fn_create_u16_buffer(const char16_t* data, int32_t count) {
    try {
        if (count < 0) count = 0;
        return new std::u16string(data, data ? static_cast<size_t>(count) : 0);
    } KAVRIN_CATCH_ALL {
        return nullptr;
    }
}

void fn_release_u16_buffer(void* buffer) { delete static_cast<std::u16string*>(buffer); }

// `count` is in code units and is doubled for the decoder, which takes bytes: 3 units become 6. It
// must not exceed PY_SSIZE_T_MAX / 2, or the doubling overflows.
static PyObject* decode_utf16(const char16_t* data, Py_ssize_t count) {
    if (count < 0) count = 0;
    if (!data && count > 0) {
        PyErr_SetString(PyExc_ValueError, "the string data is null");
        return nullptr;
    }
    int byteorder = -1;  // little-endian; a byte-order mark stays in the text
    // A .NET string may hold unpaired surrogates, and so may a str: they
    // pass through unchanged, so that every .NET string reaches Python.
    return PyUnicode_DecodeUTF16(reinterpret_cast<const char*>(data ? data : u""), count * 2, "surrogatepass",
                                 &byteorder);
}

extern "C" PyObject* fn_conv_clr_string_to_py_string(const char16_t* data, int32_t count) {
    return decode_utf16(data, count);
}

extern "C" PyObject* fn_conv_clr_string_to_py_string_value(const char16_t* data, int64_t count) {
    if (count > PY_SSIZE_T_MAX / 2) {
        PyErr_SetString(PyExc_OverflowError, "string is too long");
        return nullptr;
    }
    return decode_utf16(data, static_cast<Py_ssize_t>(count));
}

extern "C" PyObject* fn_conv_clr_string_to_py_unraisable(const char16_t* data, int32_t count) {
    PyObject* result = decode_utf16(data, count);
    // Reporting clears the error, so the caller gets NULL with no exception pending.
    if (!result && PyErr_Occurred()) PyErr_WriteUnraisable(PyWrpIdTraceBack_FormatExceptionWarning);
    return result;
}

extern "C" PyObject* fn_conv_clr_bytes_to_py_bytes(const void* data, int32_t length) {
    if (length < 0) length = 0;
    if (!data && length > 0) {
        PyErr_SetString(PyExc_ValueError, "the byte array data is null");
        return nullptr;
    }
    return PyByteArray_FromStringAndSize(static_cast<const char*>(data ? data : ""), length);
}
