// Probe functions over the hosting layer itself: the live-handle count and
// the call log of the interop assembly, shared by the tests of every area.
#include "tests/probe/probe.h"

#include "host/host_classes.h"

namespace {

PyObject* live_handles(PyObject*, PyObject*) {
    typedef int (*fn_t)();
    static fn_t fn = probe_test_entry<fn_t>("Control", "LiveHandleCount");
    if (!fn) return nullptr;
    return PyLong_FromLong(fn());
}

PyObject* new_object(PyObject*, PyObject* arg) {
    typedef void* (*fn_t)(int);
    static fn_t fn = probe_test_entry<fn_t>("Control", "NewObject");
    if (!fn) return nullptr;
    long kind = PyLong_AsLong(arg);
    if (kind == -1 && PyErr_Occurred()) return nullptr;
    void* handle = fn(static_cast<int>(kind));
    if (PyErr_Occurred()) return nullptr;
    return PyLong_FromVoidPtr(handle);
}

PyObject* free_handle(PyObject*, PyObject* arg) {
    void* handle = PyLong_AsVoidPtr(arg);
    if (!handle && PyErr_Occurred()) return nullptr;
    ExchangeHost::get_instance()->free_instance(handle);
    if (PyErr_Occurred()) return nullptr;
    Py_RETURN_NONE;
}

ProbeMethods methods({
    {"live_handles", live_handles, METH_NOARGS, "the interop assembly's count of live GCHandles"},
    {"new_object", new_object, METH_O, "a new handle to a sample .NET object of the given kind"},
    {"free_handle", free_handle, METH_O, "frees a handle through the exchange host"},
});

}  // namespace
