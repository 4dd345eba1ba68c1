// Marker attributes kept in a wrapper type's own dictionary (never looked up
// through its bases): "_kavrin_clr_host", "_kavrin_clr_castable_obj",
// "_additional_interfaces" and "_implicit_interfaces".
//
// The host marker only says what a type claims to be. Code that takes a .NET
// handle out of an object recognises wrappers by what they are
// (fn_is_clr_wrapper), never by this marker alone.
#pragma once

#include <Python.h>

// ---- setters: called by module initialisation after the type is ready;
// true on success, false with a Python error pending --------------------------

// "_kavrin_clr_host" = None.
bool fn_set_obj_type_host_markattr(PyTypeObject* type);
// "_kavrin_clr_castable_obj" = value (None or Ellipsis).
bool fn_set_castable_type_markattr(PyTypeObject* type, PyObject* value);
// "_additional_interfaces" / "_implicit_interfaces" = a new set of the
// `count` interface types that follow (PyTypeObject*). Nothing is stored when
// the set cannot be built.
bool fn_set_additional_ifcs_markattr(PyTypeObject* type, int count, ...);
bool fn_set_implicit_ifcs_markattr(PyTypeObject* type, int count, ...);
// The same from an array (`name` is the marker's interned name).
bool fn_set_ifcs_markattr(PyTypeObject* type, PyObject* name, int count, PyTypeObject* const* interfaces);

// ---- tests: none of them raises (a pending error is left as it was) ----------

// True when the object's type's own "_kavrin_clr_host" is None (*kind 0) or
// Ellipsis (*kind 1). `kind` may be null.
bool fn_is_instance_has_host_markattr(PyObject* obj, int* kind);
// True only for the entry None.
bool fn_is_refobj_has_host_markattr(PyObject* obj);
// True when the object's type's own "_additional_interfaces" is a set (or a
// set subclass) holding `interface`.
bool fn_contains_additional_ifc_markattr(PyObject* obj, PyTypeObject* interface);
// The same test on a type's own "_implicit_interfaces".
bool fn_contains_implicit_ifc_markattr(PyTypeObject* type, PyTypeObject* interface);
