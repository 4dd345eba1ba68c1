// The version attribute type shared by the module family: VERSION and
// _BACKWARD_COMPATIBILITY_THRESHOLD are instances of _ModuleVersionType.
#pragma once

#include <Python.h>
#include <cstdint>

// Layout of _ModuleVersionType instances; the sibling modules define their
// own type with this same layout.
struct PyShVersionObject {
    PyObject_HEAD
    int32_t major;
    int32_t minor;
    int32_t patch;
    int32_t sub;
    PyObject* view;  // owned str, e.g. "23.2.1.0"
};

// "kavrin.email._ModuleVersionType": not constructible or subclassable from
// Python. Ready it with PyShModule_AddType before creating instances.
extern PyTypeObject PyShVersion_Type;

// A new version object (the type is readied if needed), or NULL with an
// error set. `view` is UTF-8.
PyObject* PyShVersionAttr_Create(int32_t major, int32_t minor, int32_t patch, int32_t sub,
                                 const char* view);
