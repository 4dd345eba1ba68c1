// The extension module's entry point: the whole start-up of kavrin.email.
#include <Python.h>

#include <exception>
#include <new>

#include "email/root_module.h"
#include "interop/clr_start.h"
#include "interop/errors.h"
#include "interop/identifiers.h"
#include "interop/siblings.h"
#include "interop/version.h"
#include "interop/wrpgen_module.h"

namespace {

// Brings the extension module up in a fixed order and hands the interpreter either the finished
// root module or NULL with an exception set. PyInit_email wraps start_up, which interns
// identifiers, imports the tessel module and its capsule, starts the CLR host, then builds and
// fills the root. A checked step that fails ends the sequence, and its code goes to the
// module-error reporter.
const char kModuleName[] = "kavrin.email";
const char kTesselModule[] = "kavrin.tessel";
const char kInteropAssembly[] = "WrpInterop.Kavrin.Email";
const char kProduct[] = "kavrin";

PyObject* fail(int code) {
    PyShlErr_ModulePyInitError(kModuleName, code);
    return nullptr;
}

// For failures after the root exists: start_up owns the reference, so it is released here or a
// partly filled module would leak.
PyObject* fail_with_root(PyObject* root, int code) {
    Py_DECREF(root);
    return fail(code);
}

// Adds a new version object to the root under `name`; false with an error set.
bool add_version(PyObject* root, const char* name, int major, int minor, int patch, int sub, const char* view) {
    PyObject* version = PyShVersionAttr_Create(major, minor, patch, sub, view);
    if (!version) return false;
    // PyModule_AddObject takes over the reference only when it succeeds, so the failure path must
    // still release it.
    if (PyModule_AddObject(root, name, version) < 0) {
        Py_DECREF(version);
        return false;
    }
    return true;
}

PyObject* start_up() {
    fn_intern_identifiers();

    if (wrpPyl_ciap_B48B5666_email() < 0) return fail(-1009);

    PyObject* tessel = PyShImport_ImportRefModule(kModuleName, kTesselModule, RefVer_tessel_15FC0AB4[0],
                                                  RefVer_tessel_15FC0AB4[1], RefVer_tessel_15FC0AB4[2],
                                                  RefVer_tessel_15FC0AB4[3]);
    if (!tessel) return fail(-1008);
    // Takes slot 0 of the capsule (the cast-result factory); a missing capsule
    // or a null slot raises "can't import capsule '...'".
    int capsule = fn_import_tessel_capsule();
    // Released before the result is tested, so that success and failure both drop the import's
    // reference.
    Py_DECREF(tessel);
    if (capsule < 0) return fail(-1008);

    if (initialize_clr_host(kInteropAssembly, false, kProduct) < 0) return fail(-1007);

    PyObject* root = wrpPy_mlit_B48B5666_email();
    if (!root) return fail(-1006);
    if (!wrpPye_mlit_FFFFFFFF_common_wrappers(root)) return fail_with_root(root, -1005);
    if (PyShModule_AddType(root, &PyShVersion_Type, "_ModuleVersionType") < 0) return fail_with_root(root, -1004);
    if (!add_version(root, "VERSION", 23, 2, 1, 0, "23.2.1.0")) return fail_with_root(root, -1001);
    if (!add_version(root, "_BACKWARD_COMPATIBILITY_THRESHOLD", 22, 6, 0, 0, "22.6.0.0"))
        return fail_with_root(root, -1019);
    return root;
}

}  // namespace

// CPython looks this symbol up by the last part of the module name, so it must stay exported and
// unmangled. No C++ exception may unwind into the interpreter's C frames; bad_alloc is caught
// first because it derives from std::exception and would otherwise become a RuntimeError.
extern "C" __attribute__((visibility("default"))) PyObject* PyInit_email() {
    try {
        return start_up();
    } catch (const std::bad_alloc&) {
        PyErr_NoMemory();
    } catch (const std::exception& e) {
        PyErr_SetString(PyExc_RuntimeError, e.what());
    } KAVRIN_CATCH_ALL {
        PyErr_SetString(PyExc_RuntimeError, "unknown C++ exception during start-up");
    }
    return nullptr;
}
