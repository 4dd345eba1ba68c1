// Integer, Boolean and floating-point values between Python and .NET.
//
// Argument types are strict: an integer parameter takes an int or a member
// of an integer enumeration (never a bool or a float), a floating-point
// parameter only a float, a Boolean parameter only a bool. The converters
// are "O&" converters: 1 on success, 0 with a Python exception set.
#pragma once

#include <Python.h>
#include <cstdint>
#include <limits>

// 1 for an exact int or a member of an integer enumeration (its type's
// metaclass is enum.EnumMeta); 0 for a non-integer, a bool or another int
// subclass (no error set); -1 with an error set when the test itself fails.
int PyShLong_Check(PyObject* obj);

// Range test of an integer read as `Source` against the .NET type `Target`:
// true when it fits; otherwise false with OverflowError
// "<subject> too small to convert to '<type_name>'" or "... too big ...".
// `subject` is "value" for arguments and "index" for list positions.
template <typename Target, typename Source>
bool fn_check_int_range(const char* subject, const char* type_name, Source value)
{
    static_assert(std::numeric_limits<Source>::is_integer && std::numeric_limits<Target>::is_integer, "");
    const __int128 v = value;
    if (v < static_cast<__int128>(std::numeric_limits<Target>::min())) {
        PyErr_Format(PyExc_OverflowError, "%s too small to convert to '%s'", subject, type_name);
        return false;
    }
    if (v > static_cast<__int128>(std::numeric_limits<Target>::max())) {
        PyErr_Format(PyExc_OverflowError, "%s too big to convert to '%s'", subject, type_name);
        return false;
    }
    return true;
}

// Integer argument converters (.NET SByte ... UInt64).
int fn_conv_py_long_to_clr_int8(PyObject* obj, int8_t* out);
int fn_conv_py_ulong_to_clr_uint8(PyObject* obj, uint8_t* out);
int fn_conv_py_long_to_clr_int16(PyObject* obj, int16_t* out);
int fn_conv_py_ulong_to_clr_uint16(PyObject* obj, uint16_t* out);
int fn_conv_py_long_to_clr_int32(PyObject* obj, int32_t* out);
int fn_conv_py_ulong_to_clr_uint32(PyObject* obj, uint32_t* out);
int fn_conv_py_long_to_clr_int64(PyObject* obj, int64_t* out);
int fn_conv_py_ulong_to_clr_uint64(PyObject* obj, uint64_t* out);

// Boolean: only True or False ("can't build bool from '<type>'").
int fn_conv_py_bool_to_clr_bool(PyObject* obj, bool* out);
// Double and Single: a float or subclass ("can't build 'Double' from ...").
int fn_conv_py_float_to_clr_double(PyObject* obj, double* out);
int fn_conv_py_float_to_clr_float(PyObject* obj, float* out);

// Reader callbacks (readers, positions 1 to 3).
// The truth value of the object; a failing truth test answers false with
// the error left pending for the caller's check.
bool fn_read_py_bool(PyObject* obj);
// 1: fits Int32, 2: fits Int64, 3: fits only UInt64; the value in *out.
// 0 with TypeError "can't build integer value from '<type>'".
int fn_read_py_vers_long(PyObject* obj, int64_t* out);
int fn_read_py_double(PyObject* obj, double* out);

// Writer callbacks (writers, positions 1 to 6): new reference or NULL.
PyObject* fn_write_py_bool(int32_t value);
PyObject* fn_write_py_long(int32_t value);
PyObject* fn_write_py_ulong(uint32_t value);
PyObject* fn_write_py_longlong(int64_t value);
PyObject* fn_write_py_ulonglong(uint64_t value);
PyObject* fn_write_py_double(double value);
