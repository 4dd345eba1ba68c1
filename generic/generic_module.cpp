// The module kavrin.email._wrpgen._generic: every generic wrapper type of
// the bound element types, readied first (all of them), then marked and added
// one by one, in the catalogue's order.
//
// The types are those of generic_module.gen.inc. Each is declared weak there,
// so that a kind whose types this build does not define yet (their
// definitions live with that kind's wrappers) leaves a null address: the type
// is then not in the module, and not in any interface set.
//
// The layer registers the module and its callback tables with the module
// start (interop/generic_layer.h) when the extension module is loaded.
#include "generic/generic_module.h"

#include <cstring>

#include "interop/collections.h"
#include "interop/errors.h"
#include "interop/generic_layer.h"
#include "interop/identifiers.h"
#include "interop/markers.h"
#include "interop/protocols.h"

namespace {

// One type of the module and the members of its two interface sets.
struct GnModuleType {
    PyTypeObject* type;
    PyTypeObject* interfaces[5];
};

}  // namespace

#define KAVRIN_GN_MODULE_TYPE_DECL(type_object) \
    extern PyTypeObject type_object __attribute__((weak, visibility("hidden")));

#include "generic_module.gen.inc"

namespace {

PyMethodDef generic_methods[] = {{nullptr, nullptr, 0, nullptr}};

PyModuleDef generic_module_def = {
    PyModuleDef_HEAD_INIT, "kavrin.email._wrpgen._generic", nullptr, -1, generic_methods,
    nullptr, nullptr, nullptr, nullptr,
};

// The short name: the last component of the full name.
const char* short_name(const PyTypeObject* type) {
    const char* name = type->tp_name;
    const char* dot = strrchr(name, '.');
    return dot ? dot + 1 : name;
}

// An interned marker name (interned at start-up; made here when that failed).
PyObject* marker_name(PyObject*& interned, const char* text) {
    if (!interned) interned = PyUnicode_InternFromString(text);
    return interned;
}

// The members of a type's interface sets that exist, each readied (a set
// holds only complete type objects); -1 with the error when one cannot be.
int interface_members(const GnModuleType& entry, PyTypeObject** out) {
    int count = 0;
    for (PyTypeObject* member : entry.interfaces) {
        if (!member) continue;
        if (PyType_Ready(member) < 0) return -1;
        out[count++] = member;
    }
    return count;
}

PyObject* fail(PyObject* module, int code, const PyTypeObject* type) {
    PyShlErr_TypeInitializationInternalError(code, type->tp_name);
    Py_DECREF(module);
    return nullptr;
}

}  // namespace

PyObject* wrpPygn_mlit_FFFFFFFF_generic_wrappers() {
    PyObject* module = PyModule_Create2(&generic_module_def, 1013);
    if (!module) {
        PyShlErr_ModuleInitializationInternalError(-1003, generic_module_def.m_name);
        return nullptr;
    }
    // First pass: ready every type (a ready type is readied again without effect).
    for (const GnModuleType& entry : kGnModuleTypes) {
        if (!entry.type) continue;
        if (PyType_Ready(entry.type) < 0) return fail(module, -1015, entry.type);
    }
    // Second pass: the four markers, then the type itself.
    PyObject* const additional_name = marker_name(PyWrpIdMarkattr_AdditionalInterfaces, "_additional_interfaces");
    PyObject* const implicit_name = marker_name(PyWrpIdMarkattr_ImplicitInterfaces, "_implicit_interfaces");
    for (const GnModuleType& entry : kGnModuleTypes) {
        PyTypeObject* type = entry.type;
        if (!type) continue;
        PyTypeObject* members[5];
        const int count = interface_members(entry, members);
        if (count < 0 || !additional_name || !fn_set_ifcs_markattr(type, additional_name, count, members))
            return fail(module, -1017, type);
        if (!implicit_name || !fn_set_ifcs_markattr(type, implicit_name, count, members))
            return fail(module, -1018, type);
        if (!fn_set_obj_type_host_markattr(type)) return fail(module, -1016, type);
        if (!fn_set_castable_type_markattr(type, Py_None)) return fail(module, -1021, type);
        Py_INCREF(type);
        if (PyModule_AddObject(module, short_name(type), reinterpret_cast<PyObject*>(type)) < 0) {
            Py_DECREF(type);
            PyShlErr_TypeInitializationInternalError(-1014, generic_module_def.m_name, type->tp_name);
            Py_DECREF(module);
            return nullptr;
        }
    }
    return module;
}

namespace {

// The module start reaches this layer through the registration alone.
[[maybe_unused]] const bool registered =
    fn_register_generic_layer({get_all_pygn_generic_callbacks, wrpPygn_mlit_FFFFFFFF_generic_wrappers});

}  // namespace
