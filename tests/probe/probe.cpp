/*
 * Builds a Python extension module from functions that other source files register, and looks up
 * the .NET entry points they call. Registration objects append to one shared vector while static
 * objects are constructed, before Python calls the init function. Init joins the running runtime
 * first, then refuses duplicate names, closes the table and hands it to Python. Standard
 * exceptions from the host calls become RuntimeError, so they do not cross into Python's C code.
 */
#include "tests/probe/probe.h"

#include "host/host_classes.h"
#include "host/host_environment.h"
#include "interop/identifiers.h"
#include "interop/siblings.h"

#include <exception>
#include <string>

// The local static is created on first use, so registration works whichever source file's static
// objects are constructed first.
std::vector<PyMethodDef>& probe_methods() {
    static std::vector<PyMethodDef> methods;
    return methods;
}

ProbeMethods::ProbeMethods(std::initializer_list<PyMethodDef> methods) {
    for (const PyMethodDef& m : methods) probe_methods().push_back(m);
}

void* probe_entry(const char* class_name, const char* method) {
    void* entry = nullptr;
    int status;
    try {
        status = HostEnvironment::instance(false, "kavrin")
                     ->try_create_delegate("WrpInterop.Kavrin.Email", class_name, method, &entry);
    } catch (const std::exception& e) {
        PyErr_SetString(PyExc_RuntimeError, e.what());
        return nullptr;
    }
    // A lookup can also fail without throwing, so both the status and the pointer are checked.
    if (status != 0 || !entry) {
        PyErr_Format(PyExc_RuntimeError, "probe: %s.%s not found (status %d)", class_name, method, status);
        return nullptr;
    }
    return entry;
}

namespace {

PyModuleDef probe_module_def = {
    PyModuleDef_HEAD_INIT, "kavrin._probe", nullptr, -1, nullptr, nullptr, nullptr, nullptr, nullptr,
};

// Joins the runtime that `import kavrin.email` started: this copy of the
// hosting layer finds the host library loaded and binds its own exchange host
// (for handle release); the callbacks .NET calls stay those of the module.
bool join_runtime() {
    PyObject* email = PyImport_ImportModule("kavrin.email");
    if (!email) return false;
    Py_DECREF(email);
    try {
        HostEnvironment::instance(false, "kavrin");
        ExchangeHost* exchange = ExchangeHost::get_instance();
        if (!exchange->initialize("WrpInterop.Kavrin.Email")) {
            PyErr_SetString(PyExc_RuntimeError, exchange->error_msg().c_str());
            return false;
        }
    } catch (const std::exception& e) {
        PyErr_SetString(PyExc_RuntimeError, e.what());
        return false;
    }
    fn_intern_identifiers();
    if (wrpPyl_ciap_B48B5666_email() < 0 || fn_import_tessel_capsule() < 0) return false;
    return true;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) PyObject* PyInit__probe() {
    if (!join_runtime()) return nullptr;
    std::vector<PyMethodDef>& methods = probe_methods();
    // Probe files register their functions independently; two of one name
    // would silently shadow each other.
    for (size_t i = 0; i < methods.size() && methods[i].ml_name; ++i) {
        for (size_t j = i + 1; j < methods.size() && methods[j].ml_name; ++j) {
            if (std::string(methods[i].ml_name) == methods[j].ml_name) {
                PyErr_Format(PyExc_ImportError, "two probe functions are named '%s'", methods[i].ml_name);
                return nullptr;
            }
        }
    }
    // Python reads the table up to an entry with a null name. It is added only if missing, so a
    // repeated init does not add another.
    if (methods.empty() || methods.back().ml_name != nullptr) methods.push_back({nullptr, nullptr, 0, nullptr});
    // Taken after the last push_back, because growing the vector could move its storage and leave
    // this pointer dangling.
    probe_module_def.m_methods = methods.data();
    return PyModule_Create2(&probe_module_def, PYTHON_API_VERSION);
}
