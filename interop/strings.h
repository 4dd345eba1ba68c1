// Describing Python str objects to .NET without copying, and the single
// character (.NET Char, one UTF-16 code unit) conversions.
//
// The converters are "O&" converters for Python's argument parser: they take
// the Python object and a pointer to the output record, and return 1 on
// success and 0 with a Python exception set.
#pragma once

#include <Python.h>
#include <cstdint>

#include "host/interop_abi.h"

// Fills `arg` with the canonical storage of `str` (which must be a str or a
// subclass): code points, width 1/2/4 and a pointer into the str's own data.
// 1 on success; 0 with TypeError (not ready / unknown kind) or OverflowError
// (2^31 code points or more) set.
int fn_conv_py_string_to_clr_string_value(PyObject* str, PyStringArg* arg);

// The String argument converter: None gives length -1 (width 0, data null);
// a str or subclass is described as above; anything else raises TypeError
// "can't build String from '<type>'".
int fn_conv_py_string_to_clr_string(PyObject* obj, PyStringArg* arg);

// Reader callback (readers, position 0): .NET reads a str it received as an
// object value. The same as fn_conv_py_string_to_clr_string_value.
int fn_read_py_string(PyObject* str, PyStringArg* arg);

// A path argument: the described str followed by the temporary str that a
// bytes or path-like argument was decoded into (null when the argument was
// None or a str itself). The temporary must outlive the call into .NET.
struct PyEphStrArg {
    PyStringArg arg;
    PyObject* temp;
};

// Scoped owner of a PyEphStrArg: releases the temporary when it goes out of
// scope, whether the conversion or the call succeeded or not.
class PyEphStrArgBuilder {
public:
    PyEphStrArgBuilder() : m_value{{0, 0, nullptr}, nullptr} {}
    ~PyEphStrArgBuilder() { Py_XDECREF(m_value.temp); }
    PyEphStrArgBuilder(const PyEphStrArgBuilder&) = delete;
    PyEphStrArgBuilder& operator=(const PyEphStrArgBuilder&) = delete;

    PyEphStrArg* get() { return &m_value; }
    // The record handed to .NET.
    PyStringArg* get_info() { return &m_value.arg; }

private:
    PyEphStrArg m_value;
};

// The path argument converter: None (length -1), a str or subclass, or any
// object the file-system decoder accepts (bytes, os.PathLike), which is
// decoded into the temporary. A failure of the decoder keeps its exception.
int fn_conv_py_strorpath_to_clr_string(PyObject* obj, PyEphStrArg* arg);

// The Char argument converter: a str or subclass holding exactly one UTF-16
// code unit. Anything else raises TypeError "can't build Char from '<type>'";
// another length (the empty string and characters above U+FFFF included)
// TypeError "string must contain one UTF-16 code unit".
int fn_conv_py_string_to_clr_char(PyObject* obj, uint16_t* out);

// A one-character str made from a UTF-16 code unit (a surrogate too, as the
// str builder passes them). New reference or NULL.
PyObject* fn_conv_clr_char_to_py_string(uint16_t code_unit);
// Writer callback (writers, position 13): the same.
PyObject* fn_write_py_char(uint16_t code_unit);

// Collection callback (untyped collection, position 10): the UTF-16 code
// units of a str. On success 1, *bytes_out a new bytes object holding the
// encoded text (.NET releases it through the object API's decref), *count
// the number of code units and *data the first of them. 0 with an error set
// otherwise (the outputs then are null / 0).
int32_t fn_clbk_ucol_get_unicode_bytes(PyObject* str, PyObject** bytes_out, int32_t* count, const void** data);
