// The fixture module of the binding tests: kavrin._probe.binding, generated
// from tests/probe/probe_binding.toml and built by the same initialisation
// scheme as the library's modules (in the probe's own copy of the runtime).
#include "tests/probe/probe.h"
#include "tests/probe/probe_support.h"

#include "generic/generic_module.h"

#include "bindings/probe_binding.gen.cpp"
#include "generic/generic_module.h"

namespace {

PyObject* binding_module(PyObject*, PyObject*) {
    static PyObject* module = nullptr;
    if (!module) {
        // the wrapper types that the fixture's members hand out, this copy's:
        // the enumerator of the protocol, and the generic types, which this
        // copy's _generic module readies (the module's _wrpgen readies its own)
        if (PyType_Ready(&PyShIterWrapper_Type) < 0) return nullptr;
        PyObject* generic = wrpPygn_mlit_FFFFFFFF_generic_wrappers();
        if (!generic) return nullptr;
        Py_DECREF(generic);
        module = PyShBnd_InitModule(wrpPy_mldc_0BADF00D_binding);
    }
    Py_XINCREF(module);
    return module;
}

// ---- the installer of a static class whose descriptor cannot be made --------------------
// An object allocator that refuses the next `refuse_at`-th allocation and
// passes every other one to the allocator it replaces.
PyMemAllocatorEx saved_allocator;
int refuse_at = 0;

void* refusing_malloc(void*, size_t size) {
    if (refuse_at > 0 && --refuse_at == 0) return nullptr;
    return saved_allocator.malloc(saved_allocator.ctx, size);
}
void* refusing_calloc(void*, size_t count, size_t size) {
    if (refuse_at > 0 && --refuse_at == 0) return nullptr;
    return saved_allocator.calloc(saved_allocator.ctx, count, size);
}
void* refusing_realloc(void*, void* p, size_t size) {
    if (refuse_at > 0 && --refuse_at == 0) return nullptr;
    return saved_allocator.realloc(saved_allocator.ctx, p, size);
}
void passing_free(void*, void* p) { saved_allocator.free(saved_allocator.ctx, p); }

// install_statics_refused(): runs the static-member installer of ShapeTags
// again with its first object allocation (its first descriptor) refused;
// returns (exception type, message, cause type), or None when the installer
// succeeded.
PyObject* install_statics_refused(PyObject*, PyObject*) {
    PyObject* module = binding_module(nullptr, nullptr);
    if (!module) return nullptr;
    Py_DECREF(module);
    PyGC_Collect();  // no collection starts inside the installer's first allocation
    PyMem_GetAllocator(PYMEM_DOMAIN_OBJ, &saved_allocator);
    PyMemAllocatorEx refusing = {nullptr, refusing_malloc, refusing_calloc, refusing_realloc, passing_free};
    refuse_at = 1;
    PyMem_SetAllocator(PYMEM_DOMAIN_OBJ, &refusing);
    const int rc = wrpPy_eypi_5A3B2E17_ShapeTags();
    PyMem_SetAllocator(PYMEM_DOMAIN_OBJ, &saved_allocator);
    refuse_at = 0;
    if (rc == 0) Py_RETURN_NONE;
    return probe_take_error();
}

ProbeMethods methods({
    {"binding_module", binding_module, METH_NOARGS, nullptr},
    {"install_statics_refused", install_statics_refused, METH_NOARGS, nullptr},
});

}  // namespace
