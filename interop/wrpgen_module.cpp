#include "interop/wrpgen_module.h"

#include "interop/descriptors.h"
#include "interop/errors.h"
#include "interop/generic_layer.h"
#include "interop/collections.h"
#include "interop/identifiers.h"
#include "interop/markers.h"
#include "interop/protocols.h"
#include "interop/stream.h"

namespace {

PyMethodDef no_methods[] = {{nullptr, nullptr, 0, nullptr}};

PyModuleDef wrpgen_module_def = {
    PyModuleDef_HEAD_INIT, "kavrin.email._wrpgen", nullptr, -1, no_methods, nullptr, nullptr, nullptr, nullptr,
};

PyModuleDef interop_module_def = {
    PyModuleDef_HEAD_INIT, "kavrin.email._wrpgen._interop", nullptr, -1, no_methods, nullptr, nullptr, nullptr, nullptr,
};

// The definition name of a module object, for messages.
const char* module_def_name(PyObject* module) {
    PyModuleDef* def = PyModule_GetDef(module);
    if (def && def->m_name) return def->m_name;
    PyErr_Clear();
    return "?";
}

// Adds `child` to `parent` under `name`, taking over the reference; on
// failure raises the -1002 error and releases the child.
bool attach_child(PyObject* parent, PyObject* child, const char* name) {
    const char* parent_name = module_def_name(parent);
    const char* child_name = module_def_name(child);
    if (PyModule_AddObject(parent, name, child) < 0) {
        PyShlErr_ModuleInitializationInternalError(-1002, parent_name, child_name);
        Py_DECREF(child);
        return false;
    }
    return true;
}

}  // namespace

namespace {

// One type of _interop: its Python name, its interface set (the same set in
// "_additional_interfaces" and "_implicit_interfaces"; none when count is 0)
// and whether it is a wrapper (host and castable markers).
struct InteropRow {
    PyTypeObject* type;
    const char* name;
    bool wrapper;
    int interface_count;
    PyTypeObject* interfaces[3];
};

// The types in the order they are readied and added.
const InteropRow interop_rows[] = {
    {&PyShIDisposableWrapper_Type, "_IDisposableWrapper", true, 0, {}},
    {&PyShIterWrapper_Type, "_IterWrapper", true, 0, {}},
    {&PyShIterableWrapper_Type, "_IterableWrapper", true, 0, {}},
    {&PyShIColWrapper_Type, "_IColWrapper", true, 1, {&PyShIterableWrapper_Type}},
    {&PyShIListWrapper_Type, "_IListWrapper", true, 2, {&PyShIterableWrapper_Type, &PyShIColWrapper_Type}},
    {&PyShRoColBaseWrapper_Type, "_RoColBaseWrapper", true, 2, {&PyShIterableWrapper_Type, &PyShIColWrapper_Type}},
    {&PyShColBaseWrapper_Type, "_ColBaseWrapper", true, 3,
     {&PyShIterableWrapper_Type, &PyShIColWrapper_Type, &PyShIListWrapper_Type}},
    {&PyShArrayWrapper_Type, "_ArrayWrapper", true, 3,
     {&PyShIterableWrapper_Type, &PyShIColWrapper_Type, &PyShIListWrapper_Type}},
    {&PyShArrListWrapper_Type, "_ArrListWrapper", true, 3,
     {&PyShIterableWrapper_Type, &PyShIColWrapper_Type, &PyShIListWrapper_Type}},
    {&PyShlBufferView_Type, "_ShlBufferView", false, 0, {}},
    {&PyShStreamWrapper_Type, "_StreamWrapper", true, 1, {&PyShIDisposableWrapper_Type}},
};

// Readies one row's type, sets its markers and adds it to the module.
bool add_interop_type(PyObject* module, const InteropRow& row) {
    PyTypeObject* type = row.type;
    if (PyType_Ready(type) < 0) {
        PyShlErr_TypeInitializationInternalError(-1015, type->tp_name);
        return false;
    }
    if (row.interface_count > 0) {
        // an interface whose type is absent is left out of the set
        PyTypeObject* interfaces[3];
        int count = 0;
        for (int i = 0; i < row.interface_count; ++i)
            if (row.interfaces[i]) interfaces[count++] = row.interfaces[i];
        if (!fn_set_ifcs_markattr(type, PyWrpIdMarkattr_AdditionalInterfaces, count, interfaces)) {
            PyShlErr_TypeInitializationInternalError(-1017, type->tp_name);
            return false;
        }
        if (!fn_set_ifcs_markattr(type, PyWrpIdMarkattr_ImplicitInterfaces, count, interfaces)) {
            PyShlErr_TypeInitializationInternalError(-1018, type->tp_name);
            return false;
        }
    }
    if (row.wrapper) {
        if (!fn_set_obj_type_host_markattr(type)) {
            PyShlErr_TypeInitializationInternalError(-1016, type->tp_name);
            return false;
        }
        if (!fn_set_castable_type_markattr(type, Py_None)) {
            PyShlErr_TypeInitializationInternalError(-1021, type->tp_name);
            return false;
        }
    }
    Py_INCREF(type);
    if (PyModule_AddObject(module, row.name, reinterpret_cast<PyObject*>(type)) < 0) {
        Py_DECREF(type);
        PyShlErr_TypeInitializationInternalError(-1014, module_def_name(module), type->tp_name);
        return false;
    }
    return true;
}

}  // namespace

PyObject* wrpPye_mlit_FFFFFFFF_interop_wrappers() {
    PyObject* module = PyModule_Create2(&interop_module_def, 1013);
    if (!module) {
        PyShlErr_ModuleInitializationInternalError(-1003, interop_module_def.m_name);
        return nullptr;
    }
    for (const InteropRow& row : interop_rows) {
        if (!add_interop_type(module, row)) {
            Py_DECREF(module);
            return nullptr;
        }
    }
    return module;
}

PyObject* wrpPye_mlit_FFFFFFFF_common_wrappers(PyObject* root) {
    PyObject* wrpgen = PyModule_Create2(&wrpgen_module_def, 1013);
    if (!wrpgen) {
        PyShlErr_ModuleInitializationInternalError(-1003, wrpgen_module_def.m_name);
        return nullptr;
    }
    if (!attach_child(root, wrpgen, "_wrpgen")) return nullptr;

    // From here the root owns _wrpgen; the caller releases the whole root on failure.
    PyObject* interop = wrpPye_mlit_FFFFFFFF_interop_wrappers();
    if (!interop || !attach_child(wrpgen, interop, "_interop")) return nullptr;

    PyObject* generic = fn_generic_layer().make_module();
    if (!generic || !attach_child(wrpgen, generic, "_generic")) return nullptr;
    return wrpgen;
}
