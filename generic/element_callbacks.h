// The per-element-type callback tables through which .NET reads a Python
// iterator, list or sequence passed where it expects a generic collection of
// one element type (and, for System.Object, changes the list). 53 tables in
// a fixed order; .NET finds a table by its position and a function by its
// position inside the table, so both orders are part of the interface.
//
// Statuses (an error status always comes with a Python error pending):
//   iter_next              0 item (its reference goes to .NET through *item), 1 end, 2 error
//   list get_item          0, -2 index out of range (IndexError), -1 other error
//   sequence get_item      0 (the item's reference goes to .NET), -2 IndexError, -1 other error
//   list set_item/insert   0, -2 IndexError, -1 other error
//   list add               0, -1
//   list remove/contains   1 done/found, 0 absent (its ValueError cleared), -1 error
//   index_of               the position, -1 absent, -2 error
// Indexes from .NET are positions: a negative one is out of range.
// The list or sequence a callback reads is held for its length, and so is
// a list item while it is converted (PyShList_GetItemFor, PyShLent): Python
// code run meanwhile cannot free either.
//
// The value that an item becomes has the form of the element type's
// argument conversion (one trait per form below). System.Object's list and
// sequence functions that take a value receive a Python object that .NET
// made, whose reference they consume on every path; those of a library
// class element receive a handle, which they wrap by the element's result
// converter (the handle the wrapper's, or freed) before the same work.
//
// The tables of element types that this build does not bind hold functions
// that fail with NotImplementedError naming the element type.
#pragma once

#include <Python.h>

#include <cstdint>

#include "host/interop_abi.h"
#include "interop/bytes.h"

// The address of the 53 table addresses, in slice order.
void* const* get_all_pygn_generic_callbacks();

// ---- value forms: `Value` is what the out argument points to, `from_py` the
// element type's argument converter ("O&": 1, or 0 with an error) -------------------
struct GnInt32Value {
    using Value = int32_t;
    static int from_py(PyObject* obj, Value* out);
};
struct GnGuidValue {
    using Value = uint8_t;  // 16 bytes
    static int from_py(PyObject* obj, Value* out);
};
struct GnStringValue {
    using Value = PyStringArg;
    static int from_py(PyObject* obj, Value* out);
};
struct GnStreamValue {
    using Value = VariantArg;
    static int from_py(PyObject* obj, Value* out);
};
struct GnObjectValue {
    using Value = VariantArg;
    static int from_py(PyObject* obj, Value* out);
};
// A library class element: the handle of the wrapper, through the class's
// own argument converter (None gives a null handle; the wrapper keeps its
// handle, .NET only reads it).
template <int (*Convert)(PyObject*, void*)>
struct GnClassValue {
    using Value = ClrHandle;
    static int from_py(PyObject* obj, Value* out) {
        *out = nullptr;
        return Convert(obj, out);
    }
};
// A library enumeration element: its int32 value, through the enumeration's
// own argument converter (members of that enumeration only).
template <int (*Convert)(PyObject*, void*)>
struct GnEnumValue {
    using Value = int32_t;
    static int from_py(PyObject* obj, Value* out) {
        *out = 0;
        return Convert(obj, out);
    }
};
// A library interface element: kind and handle of the wrapper, through the
// interface's own argument converter (None gives kind 0 and null).
template <int (*Convert)(PyObject*, void*)>
struct GnInterfaceValue {
    using Value = VariantArg;
    static int from_py(PyObject* obj, Value* out) {
        *out = VariantArg{0, nullptr};
        return Convert(obj, out);
    }
};
// System.Byte[]: the out arguments are a buffer descriptor that .NET
// supplies (and releases afterwards through the buffer callbacks) and its
// PyBytesArg.
struct GnBytesValue {};
