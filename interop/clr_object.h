// The wrapper object: a Python object holding one .NET handle, and the
// object slots that every wrapper type shares (deallocation, hash, equality,
// string form, the refusal to construct, get_type).
#pragma once

#include <Python.h>

#include "host/interop_abi.h"

// The layout of every wrapper instance: the object header and the handle
// (null when no .NET object is attached).
struct PyClrObject {
    PyObject_HEAD
    ClrHandle handle;
};

// ---- shared slots -----------------------------------------------------------
// Reference-object wrappers and value-type wrappers each have their own set;
// a wrapper's kind is told by its type's deallocation slot.
void wrapClrObject_tp_dealloc(PyObject* self);
void wrapClrStruct_tp_dealloc(PyObject* self);
Py_hash_t wrapClrObject_hash(PyObject* self);
Py_hash_t wrapClrStruct_hash(PyObject* self);
PyObject* wrapClrObject_tp_richcompare(PyObject* self, PyObject* other, int op);
PyObject* wrapClrStruct_tp_richcompare(PyObject* self, PyObject* other, int op);
PyObject* wrapClrObject_str(PyObject* self);
PyObject* wrapClrStruct_str(PyObject* self);

// Init slot of a type without a bound constructor: TypeError
// "type has no available constructor", -1.
int wrapClrObject_tp_init_fault(PyObject* self, PyObject* args, PyObject* kwds);

// Method get_type (METH_NOARGS): the .NET System.Type of the object, made
// by the Type converter of kavrin.morrow.
PyObject* wrapClrObject_get_type(PyObject* self, PyObject* unused);

// The method-table entry of get_type, to copy into a type's method table.
#define KAVRIN_CLR_GET_TYPE_METHOD \
    { "get_type", wrapClrObject_get_type, METH_NOARGS, "get_type()\n--\n\nThe .NET type of the object." }

// True when `obj`'s type uses this module's reference deallocator (*kind 0)
// or value-type deallocator (*kind 1); false otherwise (*kind untouched).
// `kind` may be null.
bool fn_is_this_module_clr_instance(PyObject* obj, int* kind);

// A wrapper of this module, recognised by what it is: its type uses one of
// the deallocators above or is registered in PyWrpTypesMap (then its kind is
// 1 only when its "_kavrin_clr_host" marker is Ellipsis). Never raises.
bool fn_is_clr_wrapper(PyObject* obj, int* kind);

// The handle of a wrapper (no test).
inline ClrHandle fn_clr_object_handle(PyObject* obj) { return reinterpret_cast<PyClrObject*>(obj)->handle; }

// The handle of a wrapper handed in as an argument. A wrapper that holds no
// .NET object (made by __new__ without __init__) is refused: false with
// TypeError "'<type>' object holds no .NET object" (it would otherwise pass
// as null).
bool fn_clr_arg_handle(PyObject* obj, ClrHandle* out);

// Stores a new handle in a wrapper that owns it from now on. A handle that
// the wrapper held before is freed (through the exchange host's release of
// the wrapper's kind) after the new one is stored, so a constructor that
// runs twice leaks nothing. A Python error pending on entry is kept.
void fn_clr_object_store_handle(PyObject* self, ClrHandle handle);

// Frees a .NET handle through the exchange host (FreeInstance, or its
// value-type slot; a null handle is skipped), keeping a pending Python error
// aside during the call; an error raised by the release itself is reported
// as unraisable with `context` (may be null).
void fn_release_clr_handle(ClrHandle handle, bool value_type, PyObject* context);

// ---- defining a wrapper type ---------------------------------------------------
// What distinguishes one wrapper type; everything else is shared. The type
// object is filled by fn_init_clr_wrapper_type and readied by the caller
// (PyShModule_AddType).
struct ClrWrapperTypeSpec {
    const char* name = nullptr;           // tp_name, "kavrin.email.MailMessage"
    const char* doc = nullptr;
    bool value_type = false;              // the value-type slots
    bool str_slot = true;                 // the .NET ToString as repr (false: Python's default form)
    bool has_constructor = false;         // false: init is wrapClrObject_tp_init_fault
    PyTypeObject* base = nullptr;         // the Python base wrapper type, if any
    PyMethodDef* methods = nullptr;       // null: a table holding get_type only
    PyGetSetDef* getset = nullptr;
    newfunc tp_new = nullptr;             // null: an object with a null handle
    initproc tp_init = nullptr;           // used when has_constructor
    Py_ssize_t basicsize = 0;             // 0: sizeof(PyClrObject)
};

// Fills `type` (a zero-initialised static PyTypeObject) with the shared slots
// and the fields of the ClrWrapperTypeSpec record. Not subclassable from Python, no instance dictionary.
void fn_init_clr_wrapper_type(PyTypeObject* type, const ClrWrapperTypeSpec& spec);

// Disposes the .NET object `handle` through the object protocol host: false
// with the error set when the host cannot be made (the C++ failure as a
// Python error) or is unusable (TypeError with its message); true once
// dispose has been called (its own failure is the error it leaves pending).
bool fn_dispose_clr_object(ClrHandle handle);
