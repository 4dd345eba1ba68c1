// Values whose .NET type is not a fixed primitive: arguments of type Object,
// arguments that must be wrapped .NET objects, results wrapped by their
// declared or run-time type, out / by-reference / nullable parameters and
// version numbers, and the scoped holders the bindings release on failure.
#pragma once

#include <Python.h>

#include <cstdint>

#include "host/interop_abi.h"
#include "interop/clr_object.h"

// ---- records ---------------------------------------------------------------------

// Kinds of an object value (fn_conv_py_variant_to_clr_variant). The value
// field holds the Python object (borrowed for the call), or the .NET handle
// for kinds 1 and 2.
enum : int32_t {
    kVariantNone = 0,
    kVariantClrObject = 1,
    kVariantClrStruct = 2,
    kVariantStr = 3,
    kVariantBytes = 4,
    kVariantBool = 5,
    kVariantInt = 6,
    kVariantFloat = 7,
    kVariantDecimal = 8,
    kVariantDecimalTuple = 9,
    kVariantDateTime = 10,
    kVariantDate = 11,
    kVariantTime = 12,
    kVariantTimeDelta = 13,
    kVariantUuid = 14,
    kVariantList = 15,
    kVariantTuple = 16,
};

// Kinds of a handle value (interface, collection and stream arguments).
enum : int32_t {
    kHandleRefObject = 0,   // a reference object or null
    kHandleStruct = 1,      // a boxed value-type object
    kHandlePyDriven = 2,    // a Python object that .NET drives through the callback tables
    kHandlePySequence = 3,  // a Python sequence with a length
};

// A .NET result: its handle (null for a null result) and the key of its
// run-time .NET type, equal for all objects of one type.
struct PyObjectOutArg {
    ClrHandle handle;
    intptr_t type_key;
};

// A collection, interface or abstract-class result. Kind 0: a handle;
// 1: a handle to wrap by its run-time type (collections) or, for interface
// results, a value-type object; 2: `value.handle` holds a Python object that
// Python handed to .NET earlier (borrowed).
struct PyCollectionArg {
    int32_t kind;
    PyObjectOutArg value;
};

// An "O&" element converter: object and out pointer; 1 on success.
typedef int (*PyElementConverter)(PyObject* obj, void* out);

// An out or by-reference parameter: the caller's list (borrowed), the
// element converter and the location it writes to.
struct PyParamByRef {
    PyObject* list;
    PyElementConverter converter;
    void* out;
};

// A nullable value-type parameter.
struct PyNullableArg {
    int32_t has_value;
    PyElementConverter converter;
    void* out;
};

// A .NET Version: count of parts (-1 for null, else 2 to 4) and the parts.
struct PySysVersionArg {
    int32_t count;
    int32_t parts[4];
};

// ---- arguments ("O&" converters: 1 on success) -----------------------------------

// Object arguments: classifies `obj` into `out` (VariantArg*). TypeError
// "unknown variant type" when nothing matches (a wrapper that holds no .NET
// object: the TypeError of fn_clr_arg_handle).
int fn_conv_py_variant_to_clr_variant(PyObject* obj, void* out);

// A wrapper of a .NET reference object: its handle into `out` (ClrHandle*).
// Anything else, None included: 0 with no error set; a wrapper that holds no
// .NET object: 0 with TypeError set (fn_clr_arg_handle).
int fn_conv_py_obj_to_clr_refobj_not_null_handle(PyObject* obj, void* out);
// Any wrapper: kind 0 (reference) or 1 (value type) and the handle into `out`
// (VariantArg*). Anything else: 0 with no error set; a wrapper that holds no
// .NET object: 0 with TypeError set.
int fn_conv_py_obj_to_clr_gen_not_null_handle(PyObject* obj, void* out);
// The same, and None gives a null handle (the kind left as the caller set it).
int fn_conv_py_obj_to_clr_gen_handle(PyObject* obj, void* out);
// The handle of an object already known to be a wrapper, untested; 1.
int fn_py_unknown_to_clr_unknown(PyObject* obj, void* out);

// `out` is a PyParamByRef*: the argument must be exactly a list; its item 0,
// unless the list is empty or the item is None, goes through the converter.
int fn_conv_py_parbyref_to_clr_parbyref(PyObject* obj, void* out);
// `out` is a PyNullableArg*: None leaves has_value 0; anything else goes
// through the converter and sets has_value when it succeeds.
int fn_conv_py_nullable_to_clr_nullable(PyObject* obj, void* out);
// `out` is a PySysVersionArg*: None or a tuple of 2 to 4 non-negative ints.
int fn_conv_py_tuple_to_clr_version(PyObject* obj, void* out);

// ---- results: a new reference, None for a null handle, or NULL with an error
// set. A handle that no wrapper can be made for is freed at once. ----------------

// In exactly the declared type (made through its own tp_new, no arguments).
PyObject* fn_conv_clr_clsobj_to_py_clsobj(ClrHandle handle, PyTypeObject* type);
// Interface results: the registered run-time type when it lists the interface
// in "_implicit_interfaces", else the interface type.
PyObject* fn_conv_clr_ifcimpl_to_py_ifcimpl(const PyObjectOutArg& arg, PyTypeObject* interface);
// The same for a PyCollectionArg: kind 2 gives the Python object back; a
// value-type object (kind 1) wrapped in the interface type is boxed first.
PyObject* fn_conv_clr_ifcimpl_to_py_ifcimpl_wps(const PyCollectionArg& arg, PyTypeObject* interface);
// Generic collection results: kind 1 by the registered run-time type when
// there is one, else the given type; kind 2 gives the Python object back.
PyObject* fn_conv_clr_btpobj_to_py_btpobj(const PyCollectionArg& arg, PyTypeObject* type);
// Abstract-class results: kind 2 gives the Python object back; otherwise the
// registered run-time type when there is one, else the given type.
PyObject* fn_conv_clr_absobj_to_py_absobj(const PyCollectionArg& arg, PyTypeObject* type);
// Kind 0 in `first`, any other kind in `second`.
PyObject* fn_conv_clr_vlarr_to_py_vlarr(const VariantArg& arg, PyTypeObject* first, PyTypeObject* second);

// Writer callbacks (.NET hands over an object with its run-time type key):
// the registered type of the run-time type; TypeError "unknown wrapper type"
// (the handle freed) when none is registered.
PyObject* fn_write_py_tpo(ClrHandle handle, int64_t type_key);
// 1 with a new object (None for a null handle) in *out; 0 when no type is
// registered (handle freed, no error); -1 with an error (handle freed, *out null).
int32_t fn_try_write_py_tpo(ClrHandle handle, int64_t type_key, PyObject** out);

PyObject* fn_py_return_none();
// Consumes `value`: appended to an empty list, else replacing item 0. 0 / -1.
int fn_push_parbyref_outvalue(PyObject* list, PyObject* value);
// None for count -1, else a tuple of `count` ints.
PyObject* fn_conv_clr_version_to_py_tuple(const PySysVersionArg& version);

// ---- scoped holders ------------------------------------------------------------------

// A value handed to .NET and the interim Python object that must outlive the call.
struct PyInterimArgBuilder {
    void* value = nullptr;
    PyObject* interim = nullptr;
    PyInterimArgBuilder() = default;
    PyInterimArgBuilder(const PyInterimArgBuilder&) = delete;
    PyInterimArgBuilder& operator=(const PyInterimArgBuilder&) = delete;
    ~PyInterimArgBuilder() { Py_XDECREF(interim); }
};

// Python references of a call in progress; the entries from the committed
// count on are released when the holder goes out of scope.
template <int N>
class PyTrPyObjStack {
public:
    PyTrPyObjStack() = default;
    PyTrPyObjStack(const PyTrPyObjStack&) = delete;
    PyTrPyObjStack& operator=(const PyTrPyObjStack&) = delete;
    ~PyTrPyObjStack() {
        for (int i = committed_; i < N; ++i) Py_XDECREF(items_[i]);
    }
    PyObject*& operator[](int index) { return items_[index]; }
    PyTrPyObjStack& operator++() {
        if (committed_ < N) ++committed_;
        return *this;
    }
    PyObject** get_buffer() { return items_; }

private:
    PyObject* items_[N] = {};
    int committed_ = 0;
};

// .NET handles of a call in progress; those not committed are freed.
template <int N>
class PyTrPinHandleStack {
public:
    PyTrPinHandleStack() = default;
    PyTrPinHandleStack(const PyTrPinHandleStack&) = delete;
    PyTrPinHandleStack& operator=(const PyTrPinHandleStack&) = delete;
    ~PyTrPinHandleStack() {
        for (int i = committed_; i < N; ++i) fn_release_clr_handle(items_[i], false, nullptr);
    }
    ClrHandle& operator[](int index) { return items_[index]; }
    PyTrPinHandleStack& operator++() {
        if (committed_ < N) ++committed_;
        return *this;
    }
    ClrHandle* get_buffer() { return items_; }

private:
    ClrHandle items_[N] = {};
    int committed_ = 0;
};
