// Probe functions over the descriptor types: a test class carrying each kind
// of descriptor over small C functions that echo what they were called with,
// and a call that lends a C buffer to Python through a buffer view, the way
// the raw-io callbacks do.
#include "tests/probe/probe.h"
#include "tests/probe/probe_support.h"

#include "interop/descriptors.h"

#include <cstring>
#include <new>
#include <stdexcept>
#include <vector>

namespace {

// ---- the functions behind the descriptors --------------------------------------

PyObject* self_or_none(PyObject* self) {
    PyObject* r = self ? self : Py_None;
    Py_INCREF(r);
    return r;
}

// Each echo returns (self or None, ...what it was given).
PyObject* echo_noargs(PyObject* self, PyObject*) { return Py_BuildValue("(N)", self_or_none(self)); }

PyObject* echo_onearg(PyObject* self, PyObject* arg) { return Py_BuildValue("(NO)", self_or_none(self), arg); }

PyObject* echo_varargs(PyObject* self, PyObject* args) { return Py_BuildValue("(NO)", self_or_none(self), args); }

PyObject* echo_withargs(PyObject* self, PyObject* args, PyObject* kwargs) {
    return Py_BuildValue("(NOO)", self_or_none(self), args, kwargs ? kwargs : Py_None);
}

PyObject* raise_value_error(PyObject*, PyObject*) {
    PyErr_SetString(PyExc_ValueError, "raised by the method");
    return nullptr;
}

// A faulty function: a value returned with an error pending.
PyObject* value_with_error(PyObject*, PyObject*) {
    PyErr_SetString(PyExc_KeyError, "left pending");
    Py_RETURN_NONE;
}

// A faulty function: NULL without an error.
PyObject* null_without_error(PyObject*, PyObject*) { return nullptr; }

// A C++ exception that must not reach the interpreter.
PyObject* throw_cpp(PyObject*, PyObject*) { throw std::runtime_error("thrown in C++"); }

// Static getter: (self is None, closure text, number of reads so far).
long field_reads = 0;
PyObject* field_echo(PyObject* self, void* closure) {
    ++field_reads;
    return Py_BuildValue("(Nsl)", PyBool_FromLong(self == nullptr), static_cast<const char*>(closure), field_reads);
}

PyObject* field_raises(PyObject*, void*) {
    PyErr_SetString(PyExc_ValueError, "raised by the getter");
    return nullptr;
}

PyObject* field_value_with_error(PyObject*, void*) {
    PyErr_SetString(PyExc_KeyError, "left pending");
    Py_RETURN_NONE;
}

PyObject* field_null_without_error(PyObject*, void*) { return nullptr; }

PyObject* field_throws(PyObject*, void*) { throw std::bad_alloc(); }

#define GETTER(name, fn, doc, closure) \
    { const_cast<char*>(name), fn, nullptr, (char*)(doc), (void*)(closure) }

PyGetSetDef static_fields[] = {
    GETTER("answer", field_echo, nullptr, "the closure"),
    GETTER("documented", field_echo, "A documented field.", "documented"),
    GETTER("empty_doc", field_echo, "", "empty"),
    GETTER("raises", field_raises, nullptr, nullptr),
    GETTER("value_with_error", field_value_with_error, nullptr, nullptr),
    GETTER("null_without_error", field_null_without_error, nullptr, nullptr),
    GETTER("throws", field_throws, nullptr, nullptr),
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

#define METHOD(name, fn, flags, doc) \
    { name, reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(fn)), flags, doc }

// Static records become _StaticMethodDescrType, the others _InstanceMethodDescrType.
PyMethodDef methods[] = {
    METHOD("s_noargs", echo_noargs, METH_STATIC | METH_NOARGS, "Static, no arguments."),
    METHOD("s_onearg", echo_onearg, METH_STATIC | METH_O, ""),
    METHOD("s_withargs", echo_withargs, METH_STATIC | METH_VARARGS | METH_KEYWORDS, nullptr),
    METHOD("i_noargs", echo_noargs, METH_NOARGS, "Instance, no arguments."),
    METHOD("i_onearg", echo_onearg, METH_O, ""),
    METHOD("i_withargs", echo_withargs, METH_VARARGS | METH_KEYWORDS, nullptr),
    METHOD("i_varargs", echo_varargs, METH_VARARGS, nullptr),
    METHOD("i_raises", raise_value_error, METH_NOARGS, nullptr),
    METHOD("i_value_with_error", value_with_error, METH_NOARGS, nullptr),
    METHOD("i_null_without_error", null_without_error, METH_NOARGS, nullptr),
    METHOD("i_throws", throw_cpp, METH_NOARGS, nullptr),
    {nullptr, nullptr, 0, nullptr},
};

// The mixed name: static with arguments on the class, no arguments on an instance.
PyMethodDef mixed_class = METHOD("mixed", echo_withargs, METH_STATIC | METH_VARARGS | METH_KEYWORDS, "Class form.");
PyMethodDef mixed_instance = METHOD("mixed", echo_noargs, METH_NOARGS, "Instance form.");

// Records the descriptors refuse.
PyMethodDef bad_methods[] = {
    METHOD("m_class", echo_varargs, METH_CLASS | METH_VARARGS, nullptr),
    METHOD("m_fast", echo_varargs, 0x0080, nullptr),
};

// A static type laid out like a wrapper type (no instance dictionary), open
// to Python subclasses so that the subtype rules can be seen.
PyTypeObject host_type = [] {
    PyTypeObject t = {PyVarObject_HEAD_INIT(&PyType_Type, 0)};
    t.tp_name = "kavrin._probe.DescrHost";
    t.tp_basicsize = sizeof(PyObject);
    t.tp_flags = Py_TPFLAGS_DEFAULT | Py_TPFLAGS_BASETYPE;
    t.tp_new = PyType_GenericNew;
    return t;
}();

// The test class: made ready and given its descriptors once.
PyObject* descr_host(PyObject*, PyObject*) {
    static bool installed = false;
    if (!installed) {
        if (PyType_Ready(&host_type) < 0) return nullptr;
        if (PyShDescr_InstallStaticFields(&host_type, static_fields) < 0 ||
            PyShDescr_InstallMethods(&host_type, methods) < 0 ||
            PyShDescr_InstallMixedMethod(&host_type, &mixed_class, &mixed_instance) < 0)
            return nullptr;
        installed = true;
    }
    Py_INCREF(&host_type);
    return reinterpret_cast<PyObject*>(&host_type);
}

// Tries to make a method descriptor over each refused record; returns the
// list of the errors (type, message, cause type).
PyObject* descr_refused(PyObject*, PyObject*) {
    if (!descr_host(nullptr, nullptr)) return nullptr;
    Py_DECREF(&host_type);
    PyObject* out = PyList_New(0);
    if (!out) return nullptr;
    for (PyMethodDef& def : bad_methods) {
        for (int kind = 0; kind < 3; ++kind) {
            PyObject* d = kind == 0   ? PyShDescr_NewInstanceMethod(&host_type, &def)
                          : kind == 1 ? PyShDescr_NewStaticMethod(&host_type, &def)
                                      : PyShDescr_NewMixedMethod(&host_type, &mixed_class, &def);
            if (d) {
                Py_DECREF(d);
                Py_DECREF(out);
                PyErr_Format(PyExc_AssertionError, "descriptor made over '%s'", def.ml_name);
                return nullptr;
            }
            PyObject* item = probe_take_error();
            if (!item || PyList_Append(out, item) < 0) {
                Py_XDECREF(item);
                Py_DECREF(out);
                return nullptr;
            }
            Py_DECREF(item);
        }
    }
    return out;
}

// The installers over records whose descriptors cannot be made (a static
// field without a getter, a mixed member over a refused record): the
// (type, message, cause type) of each error.
PyObject* descr_install_refused(PyObject*, PyObject*) {
    if (!descr_host(nullptr, nullptr)) return nullptr;
    Py_DECREF(&host_type);
    static PyGetSetDef no_getter[] = {{const_cast<char*>("NO_GETTER"), nullptr, nullptr, nullptr, nullptr},
                                      {nullptr, nullptr, nullptr, nullptr, nullptr}};
    if (PyShDescr_InstallStaticFields(&host_type, no_getter) == 0) {
        PyErr_SetString(PyExc_AssertionError, "a static field descriptor made without a getter");
        return nullptr;
    }
    PyObject* field = probe_take_error();
    if (!field) return nullptr;
    if (PyShDescr_InstallMixedMethod(&host_type, &mixed_class, &bad_methods[0]) == 0) {
        Py_DECREF(field);
        PyErr_SetString(PyExc_AssertionError, "a mixed descriptor made over a refused record");
        return nullptr;
    }
    PyObject* mixed = probe_take_error();
    if (!mixed) {
        Py_DECREF(field);
        return nullptr;
    }
    return Py_BuildValue("(NN)", field, mixed);
}

// buffer_view_call(callable, data, readonly): lends a C copy of `data` to
// `callable` through a buffer view, ends the loan after the call, and returns
// (the callable's result, the C buffer's bytes after the call, the buffers
// still held when the loan ended).
PyObject* buffer_view_call(PyObject*, PyObject* args) {
    PyObject* callable;
    Py_buffer data;
    int readonly;
    if (!PyArg_ParseTuple(args, "Oy*p", &callable, &data, &readonly)) return nullptr;
    std::vector<char> memory(static_cast<const char*>(data.buf), static_cast<const char*>(data.buf) + data.len);
    Py_ssize_t length = data.len;
    PyBuffer_Release(&data);

    PyObject* view = PyShlBufferView_New(memory.empty() ? nullptr : memory.data(), length, readonly != 0);
    if (!view) return nullptr;
    PyObject* result = PyObject_CallFunctionObjArgs(callable, view, nullptr);
    Py_ssize_t held = PyShlBufferView_Release(view);
    Py_DECREF(view);
    if (!result) return nullptr;
    // the C buffer is gone after this call; poison it first so that a
    // memoryview kept past the loan would show it
    PyObject* after = PyBytes_FromStringAndSize(memory.data(), length);
    if (!memory.empty()) std::memset(memory.data(), 0xEE, memory.size());
    return Py_BuildValue("(NNn)", result, after, held);
}

ProbeMethods probe({
    {"descr_host", descr_host, METH_NOARGS, "the test class carrying every kind of descriptor"},
    {"descr_refused", descr_refused, METH_NOARGS, "the errors of descriptors over unsupported method records"},
    {"descr_install_refused", descr_install_refused, METH_NOARGS, "the errors of installers over refused records"},
    {"buffer_view_call", buffer_view_call, METH_VARARGS, "lends a buffer to a callable through a buffer view"},
});

}  // namespace
