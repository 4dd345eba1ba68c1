// Probe functions over the error bridge.
#include "tests/probe/probe.h"

namespace {

// catch_and_clear(exception or None) -> (text or None, error pending after)
// Makes the exception (with its traceback, if it has one) the pending error,
// lets .NET take it through the catch-and-clear callback, and reports the
// text .NET received and whether any error was left pending.
PyObject* catch_and_clear(PyObject*, PyObject* exc) {
    typedef PyObject* (*fn_t)();
    static fn_t fn = probe_test_entry<fn_t>("Errors", "TakeErrorText");
    if (!fn) return nullptr;
    if (exc != Py_None) {
        if (!PyExceptionInstance_Check(exc)) {
            PyErr_SetString(PyExc_TypeError, "an exception instance or None");
            return nullptr;
        }
        PyObject* type = reinterpret_cast<PyObject*>(Py_TYPE(exc));
        PyObject* tb = PyException_GetTraceback(exc);  // new reference or NULL
        Py_INCREF(type);
        Py_INCREF(exc);
        PyErr_Restore(type, exc, tb);
    }
    PyObject* text = fn();
    bool pending = PyErr_Occurred() != nullptr;
    if (pending) PyErr_Clear();
    if (!text) {
        text = Py_None;
        Py_INCREF(text);
    }
    return Py_BuildValue("NO", text, pending ? Py_True : Py_False);
}

ProbeMethods methods({
    {"catch_and_clear", catch_and_clear, METH_O, "lets .NET take a pending Python error as text"},
});

}  // namespace
