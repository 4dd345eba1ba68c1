// Builders through which .NET makes Python and native strings and byte arrays.
#pragma once

#include <Python.h>
#include <cstdint>
#include <string>

extern "C" {
// A heap-allocated std::u16string holding `count` code units of `data`.
void* fn_create_u16_buffer(const char16_t* data, int32_t count);
// A new str decoded from little-endian UTF-16, unpaired surrogates kept as
// they are; NULL with the error set.
PyObject* fn_conv_clr_string_to_py_string(const char16_t* data, int32_t count);
// The same, but a failure is reported as unraisable and NULL returned.
PyObject* fn_conv_clr_string_to_py_unraisable(const char16_t* data, int32_t count);
// The same as the str builder, with a 64-bit count.
PyObject* fn_conv_clr_string_to_py_string_value(const char16_t* data, int64_t count);
// A new bytearray holding a copy of `length` bytes.
PyObject* fn_conv_clr_bytes_to_py_bytes(const void* data, int32_t length);
}

// Releases a UTF-16 string object made by fn_create_u16_buffer.
void fn_release_u16_buffer(void* buffer);
