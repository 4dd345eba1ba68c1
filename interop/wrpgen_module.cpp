#include "interop/wrpgen_module.h"

#include "generic/generic_module.h"
#include "interop/errors.h"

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

PyObject* wrpPye_mlit_FFFFFFFF_interop_wrappers() {
    PyObject* module = PyModule_Create2(&interop_module_def, 1013);
    if (!module) {
        PyShlErr_ModuleInitializationInternalError(-1003, interop_module_def.m_name);
        return nullptr;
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

    PyObject* generic = wrpPygn_mlit_FFFFFFFF_generic_wrappers();
    if (!generic || !attach_child(wrpgen, generic, "_generic")) return nullptr;
    return wrpgen;
}
