// How one element of a generic array, list or read-only collection crosses
// to and from its interop entries, for the element forms of the system
// element types that have wrapper types (System.String and System.Byte[])
// and for the library's class element types.
//
// An element form supplies:
//   arg_t          what an entry takes for a value (a pointer to a record)
//   Value          a stack record: convert(obj) fills it from a Python value
//                  (1, or 0 with the converter's error set); arg() gives the
//                  entry argument. The record borrows the Python object for
//                  the one call; the destructor releases what it holds.
//   out_t          what an entry gives back for an element
//   to_py(out)     the Python object of a returned element (consumed): a new
//                  reference, or null with an error set; a null element
//                  without a pending error is None
//   release(out)   frees a returned element that is not converted (the entry
//                  failed after writing it)
#pragma once

#include <Python.h>

#include "host/host_classes.h"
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
    static void release(out_t out) { Py_XDECREF(out); }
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
    static void release(out_t out) { Py_XDECREF(out); }
};

// A library class element: a .NET handle both ways. The argument is the
// handle the element type's own argument converter gives (the wrapper's own,
// which .NET only reads; None gives null), so the record holds nothing to
// free. A returned element is a new handle: the element type's own result
// converter wraps it (freeing it when no wrapper can be made), and a handle
// that comes with a pending error is freed.
template <int (*Convert)(PyObject*, void*), PyObject* (*ToPy)(ClrHandle)>
struct GenericClassElement {
    typedef ClrHandle arg_t;
    typedef ClrHandle out_t;
    struct Value {
        ClrHandle handle = nullptr;
        bool convert(PyObject* obj) { return Convert(obj, &handle) != 0; }
        arg_t arg() const { return handle; }
    };
    static PyObject* to_py(out_t out) {
        if (PyErr_Occurred()) {
            release(out);
            return nullptr;
        }
        if (!out) Py_RETURN_NONE;
        return ToPy(out);
    }
    static void release(out_t out) {
        if (out) ExchangeHost::get_instance()->free_instance(out);
    }
};

// A library enumeration element: its signed 32-bit value both ways, through
// the enumeration's own converters (the argument one takes members of that
// enumeration only; the result one makes the member).
template <int (*Convert)(PyObject*, void*), PyObject* (*ToPy)(int32_t)>
struct GenericEnumElement {
    typedef int32_t arg_t;
    typedef int32_t out_t;
    struct Value {
        int32_t value = 0;
        bool convert(PyObject* obj) { return Convert(obj, &value) != 0; }
        arg_t arg() const { return value; }
    };
    static PyObject* to_py(out_t out) {
        if (PyErr_Occurred()) return nullptr;
        return ToPy(out);
    }
    static void release(out_t) {}
};
