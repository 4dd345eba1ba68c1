// A Python object that .NET lent a callback, held for the callback's length.
//
// The object a callback works on (a list or sequence that .NET reads, a
// stream that it drives, a value that it reads) is borrowed: .NET holds no
// reference of its own. Python code that the callback runs (a property,
// `__class__`, `__eq__`, a finaliser, a stream method) may drop every other
// reference, so the callback takes its own for its whole length. When that
// reference has become the last one, .NET would go on using the object after
// the call, when it is freed: the callback then fails with RuntimeError, so
// that .NET stops.
#pragma once

#include <Python.h>

class PyShLent {
public:
    // `what` names the object in the error ("list", "stream", ...).
    PyShLent(PyObject* obj, const char* what) : m_obj(obj), m_what(what) { Py_XINCREF(obj); }
    ~PyShLent() { Py_XDECREF(m_obj); }
    PyShLent(const PyShLent&) = delete;
    PyShLent& operator=(const PyShLent&) = delete;

    // True when someone besides this holder still holds the object; false
    // when this holder's reference is the last one, with RuntimeError set
    // (an error already pending is kept instead).
    bool kept() const {
        if (!m_obj || Py_REFCNT(m_obj) > 1) return true;
        if (!PyErr_Occurred()) PyErr_Format(PyExc_RuntimeError, "the %s was released while .NET was using it", m_what);
        return false;
    }

    // `status` when the object is kept, else `failure`.
    template <class T>
    T status(T status, T failure) const {
        return kept() ? status : failure;
    }

private:
    PyObject* m_obj;
    const char* m_what;
};
