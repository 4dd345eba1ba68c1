// The fixture module of the binding tests: kavrin._probe.binding, generated
// from tests/probe/probe_binding.toml and built by the same initialisation
// scheme as the library's modules (in the probe's own copy of the runtime).
#include "tests/probe/probe.h"

#include "generic/generic_module.h"

#include "bindings/probe_binding.gen.cpp"

namespace {

PyObject* binding_module(PyObject*, PyObject*) {
    static PyObject* module = nullptr;
    if (!module) {
        // The generic arguments of the fixture's members are this copy's
        // converters, which look at this copy's generic types: its _generic
        // module readies them.
        PyObject* generic = wrpPygn_mlit_FFFFFFFF_generic_wrappers();
        if (!generic) return nullptr;
        Py_DECREF(generic);
        module = PyShBnd_InitModule(wrpPy_mldc_0BADF00D_binding);
    }
    Py_XINCREF(module);
    return module;
}

ProbeMethods methods({
    {"binding_module", binding_module, METH_NOARGS, nullptr},
});

}  // namespace
