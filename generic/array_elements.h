// How one element of a generic array, list or read-only collection crosses
// to and from its interop entries, for the element forms of the system
// element types that have wrapper types: System.String and System.Byte[].
//
// An element form supplies:
//   arg_t          what an entry takes for a value (a pointer to a record)
//   Value          a stack record: convert(obj) fills it from a Python value
//                  (1, or 0 with the converter's error set); arg() gives the
//                  entry argument. The record borrows the Python object for
//                  the one call; the destructor releases what it holds.
//   out_t          what an entry gives back for an element
//   to_py(out)     the Python object of a returned element: a new reference,
//                  or null (None when no error is pending)
#pragma once

#include <Python.h>

#include "host/interop_abi.h"
#include "interop/bytes.h"
#include "interop/strings.h"

// System.String: a PyStringArg that points into the str's own storage; .NET
// gives back ready Python str objects.
struct GenericStringElement {
    typedef const PyStringArg* arg_t;
    typedef PyObject* out_t;
    struct Value {
        PyStringArg record = {-1, 0, nullptr};
        bool convert(PyObject* obj) { return fn_conv_py_string_to_clr_string(obj, &record) != 0; }
        arg_t arg() const { return &record; }
    };
    static PyObject* to_py(out_t out) { return out; }
};

// System.Byte[]: a PyBytesArg over the object's buffer, released after the
// call; .NET gives back ready Python objects.
struct GenericBytesElement {
    typedef const PyBytesArg* arg_t;
    typedef PyObject* out_t;
    struct Value {
        PyBytesArgBuilder builder;
        bool convert(PyObject* obj) { return fn_conv_py_bytes_to_clr_bytes(obj, &builder) != 0; }
        arg_t arg() { return builder.get_info(); }
    };
    static PyObject* to_py(out_t out) { return out; }
};
