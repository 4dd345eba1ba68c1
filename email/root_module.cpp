#include "email/root_module.h"

#include "interop/descriptors.h"
#include "interop/errors.h"
#include "interop/siblings.h"

static PyMethodDef root_methods[] = {{nullptr, nullptr, 0, nullptr}};

PyModuleDef wrpPy_mlds_B48B5666_email = {
    PyModuleDef_HEAD_INIT, "kavrin.email", nullptr, -1, root_methods, nullptr, nullptr, nullptr, nullptr,
};

PyObject* wrpPy_mlit_B48B5666_email() {
    PyObject* module = PyModule_Create2(&wrpPy_mlds_B48B5666_email, 1013);
    if (!module) {
        PyShlErr_ModuleInitializationInternalError(-1003, wrpPy_mlds_B48B5666_email.m_name);
        return nullptr;
    }
    if (PyShModule_AddType(module, &PyShFieldDescr_Type, "_FieldDescrType") < 0 ||
        PyShModule_AddType(module, &PyShMixMethodDescr_Type, "_MixMethodDescrType") < 0) {
        Py_DECREF(module);
        return nullptr;
    }
    return module;
}
