#include "generic/generic_module.h"

#include "interop/errors.h"

namespace {

// One table per element type; each is filled with the list, sequence and
// iterator callbacks of its element type as the element types are bound.
constexpr int kEntriesPerElementTable = 24;
void* g_element_tables[kPyGenericCallbackTables][kEntriesPerElementTable] = {};

struct AllTables {
    void* tables[kPyGenericCallbackTables];
    AllTables() {
        for (int i = 0; i < kPyGenericCallbackTables; ++i) tables[i] = g_element_tables[i];
    }
};

PyMethodDef generic_methods[] = {{nullptr, nullptr, 0, nullptr}};

PyModuleDef generic_module_def = {
    PyModuleDef_HEAD_INIT, "kavrin.email._wrpgen._generic", nullptr, -1, generic_methods,
    nullptr, nullptr, nullptr, nullptr,
};

}  // namespace

void* const* get_all_pygn_generic_callbacks() {
    static const AllTables all;
    return all.tables;
}

PyObject* wrpPygn_mlit_FFFFFFFF_generic_wrappers() {
    PyObject* module = PyModule_Create2(&generic_module_def, 1013);
    if (!module) {
        PyShlErr_ModuleInitializationInternalError(-1003, generic_module_def.m_name);
        return nullptr;
    }
    return module;
}
