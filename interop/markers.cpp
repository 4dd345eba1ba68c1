/*
 * Writes and reads marker entries directly in a type's tp_dict. The setters all end in set_marker,
 * and the interface setters first gather their types into a new Python set. The tests go through
 * own_entry and, for interfaces, set_contains, which both put a pending error aside and restore
 * it, so a test can run in the middle of error handling. Names come from the shared interned
 * variables, made on demand when still null.
 */
#include "interop/markers.h"

#include <cstdarg>
#include <vector>

#include "host/forced_unwind.h"
#include "interop/identifiers.h"

namespace {

// The marker names are interned at start-up; a module used before that
// (or after a failed intern) still gets a usable name.
PyObject* marker_name(PyObject*& interned, const char* text) {
    if (!interned) interned = PyUnicode_InternFromString(text);
    return interned;
}

PyObject* host_name() { return marker_name(PyWrpIdMarkattr_KavrinClrHost, "_kavrin_clr_host"); }
PyObject* castable_name() { return marker_name(PyWrpIdMarkattr_KavrinClrCastableObj, "_kavrin_clr_castable_obj"); }
PyObject* additional_name() { return marker_name(PyWrpIdMarkattr_AdditionalInterfaces, "_additional_interfaces"); }
PyObject* implicit_name() { return marker_name(PyWrpIdMarkattr_ImplicitInterfaces, "_implicit_interfaces"); }

// A null name means that interning failed, and its error is already pending. The entry goes
// straight into tp_dict because setting an attribute on a static extension type through the normal
// protocol is refused.
bool set_marker(PyTypeObject* type, PyObject* name, PyObject* value) {
    if (!name) return false;
    if (!type->tp_dict) {
        PyErr_Format(PyExc_TypeError, "type '%.200s' is not ready", type->tp_name);
        return false;
    }
    if (PyDict_SetItem(type->tp_dict, name, value) < 0) return false;
    // Python caches attribute lookups per type; a direct dictionary write must be announced or a
    // stale result could be served.
    PyType_Modified(type);
    return true;
}

// The entry `name` of the type's own dictionary (borrowed), or null. Never
// raises; a pending error is kept.
PyObject* own_entry(PyTypeObject* type, PyObject* (*name_of)()) {
    // Takes a function instead of a name so that interning, which may itself fail, runs after the
    // pending error has been put aside. The result is borrowed from the dictionary and lasts only
    // as long as the entry does.
    if (!type || !type->tp_dict || !PyDict_Check(type->tp_dict)) return nullptr;
    PyObject *saved_type, *saved_value, *saved_tb;
    PyErr_Fetch(&saved_type, &saved_value, &saved_tb);
    PyObject* name = name_of();
    PyObject* value = name ? PyDict_GetItemWithError(type->tp_dict, name) : nullptr;
    PyErr_Clear();
    PyErr_Restore(saved_type, saved_value, saved_tb);
    return value;
}

bool set_contains(PyObject* set, PyTypeObject* interface) {
    if (!set || !interface || !PySet_Check(set)) return false;
    PyObject *saved_type, *saved_value, *saved_tb;
    PyErr_Fetch(&saved_type, &saved_value, &saved_tb);
    // The set is borrowed from a type's dictionary, and hashing or comparing may run Python code
    // that removes the entry, so it is held during the search.
    Py_INCREF(set);
    int found = PySet_Contains(set, reinterpret_cast<PyObject*>(interface));
    Py_DECREF(set);
    PyErr_Clear();
    PyErr_Restore(saved_type, saved_value, saved_tb);
    return found == 1;
}

bool set_ifcs_from_va(PyTypeObject* type, PyObject* name, int count, va_list args) {
    std::vector<PyTypeObject*> interfaces;
    try {
        // A negative count reserves nothing and reads no arguments. A throw ends here as
        // MemoryError, so the callers still reach their va_end.
        interfaces.reserve(count > 0 ? static_cast<size_t>(count) : 0);
        for (int i = 0; i < count; ++i) interfaces.push_back(va_arg(args, PyTypeObject*));
    } KAVRIN_CATCH_ALL {
        PyErr_NoMemory();
        return false;
    }
    return fn_set_ifcs_markattr(type, name, count, interfaces.data());
}

}  // namespace

bool fn_set_obj_type_host_markattr(PyTypeObject* type) { return set_marker(type, host_name(), Py_None); }

bool fn_set_castable_type_markattr(PyTypeObject* type, PyObject* value) {
    return set_marker(type, castable_name(), value);
}

bool fn_set_ifcs_markattr(PyTypeObject* type, PyObject* name, int count, PyTypeObject* const* interfaces) {
    if (!name) return false;
    PyObject* set = PySet_New(nullptr);
    if (!set) return false;
    for (int i = 0; i < count; ++i) {
        // A type listed twice is stored once, as in any set.
        if (PySet_Add(set, reinterpret_cast<PyObject*>(interfaces[i])) < 0) {
            Py_DECREF(set);
            return false;
        }
    }
    bool ok = set_marker(type, name, set);
    // The dictionary holds its own reference by now, so this one is dropped on success and failure
    // alike.
    Py_DECREF(set);
    return ok;
}

bool fn_set_additional_ifcs_markattr(PyTypeObject* type, int count, ...) {
    va_list args;
    va_start(args, count);
    bool ok = set_ifcs_from_va(type, additional_name(), count, args);
    va_end(args);
    return ok;
}

bool fn_set_implicit_ifcs_markattr(PyTypeObject* type, int count, ...) {
    va_list args;
    va_start(args, count);
    bool ok = set_ifcs_from_va(type, implicit_name(), count, args);
    va_end(args);
    return ok;
}

bool fn_is_instance_has_host_markattr(PyObject* obj, int* kind) {
    if (!obj) return false;
    PyObject* value = own_entry(Py_TYPE(obj), host_name);
    if (value == Py_None) {
        if (kind) *kind = 0;
        return true;
    }
    if (value == Py_Ellipsis) {
        if (kind) *kind = 1;
        return true;
    }
    return false;
}

bool fn_is_refobj_has_host_markattr(PyObject* obj) {
    return obj && own_entry(Py_TYPE(obj), host_name) == Py_None;
}

bool fn_contains_additional_ifc_markattr(PyObject* obj, PyTypeObject* interface) {
    if (!obj) return false;
    return set_contains(own_entry(Py_TYPE(obj), additional_name), interface);
}

bool fn_contains_implicit_ifc_markattr(PyTypeObject* type, PyTypeObject* interface) {
    return set_contains(own_entry(type, implicit_name), interface);
}
