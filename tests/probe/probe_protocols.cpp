// Probe functions over the disposable, enumerator and enumerable protocols:
// sample .NET disposables, enumerables and enumerators (as handles, to wrap
// in the module's protocol types with `wrap`), scripted cast results, and the
// IEnumerable argument converter run against an entry that reports what .NET
// received.
//
// The converter recognises wrappers of its own copy of the runtime core, so
// wrapped arguments for it are made in this module's copies of the protocol
// types (protocol_types()).
#include "tests/probe/probe.h"

#include "host/interop_abi.h"
#include "interop/clr_object.h"
#include "interop/markers.h"
#include "interop/protocols.h"

namespace {

typedef void* (*new_handle_t)();
typedef void* (*new_kind_t)(int);
typedef int (*count_of_t)(void*);
typedef void (*script_cast_t)(const char*, int, int);
typedef void (*void_t)();
typedef PyObject* (*describe_t)(const VariantArg*);

template <typename F>
F protocols_entry(const char* method) {
    return probe_test_entry<F>("Protocols", method);
}

PyObject* handle_result(void* handle) {
    if (PyErr_Occurred()) return nullptr;
    if (!handle) {
        PyErr_SetString(PyExc_RuntimeError, "probe: no handle");
        return nullptr;
    }
    return PyLong_FromVoidPtr(handle);
}

PyObject* new_disposable(PyObject*, PyObject*) {
    static new_handle_t fn = protocols_entry<new_handle_t>("NewDisposable");
    return fn ? handle_result(fn()) : nullptr;
}

PyObject* new_enumerable(PyObject*, PyObject* arg) {
    static new_kind_t fn = protocols_entry<new_kind_t>("NewEnumerable");
    int kind = static_cast<int>(PyLong_AsLong(arg));
    if (PyErr_Occurred() || !fn) return nullptr;
    return handle_result(fn(kind));
}

PyObject* new_enumerator(PyObject*, PyObject* arg) {
    static new_kind_t fn = protocols_entry<new_kind_t>("NewEnumerator");
    int kind = static_cast<int>(PyLong_AsLong(arg));
    if (PyErr_Occurred() || !fn) return nullptr;
    return handle_result(fn(kind));
}

PyObject* dispose_count(PyObject*, PyObject* arg) {
    static count_of_t fn = protocols_entry<count_of_t>("DisposeCount");
    void* handle = PyLong_AsVoidPtr(arg);
    if (PyErr_Occurred() || !fn) return nullptr;
    int count = fn(handle);
    if (PyErr_Occurred()) return nullptr;
    return PyLong_FromLong(count);
}

// script_cast(entry, status, with_object)
PyObject* script_cast(PyObject*, PyObject* args) {
    const char* entry;
    int status, with_object;
    if (!PyArg_ParseTuple(args, "sii", &entry, &status, &with_object)) return nullptr;
    static script_cast_t fn = protocols_entry<script_cast_t>("ScriptCast");
    if (!fn) return nullptr;
    fn(entry, status, with_object);
    if (PyErr_Occurred()) return nullptr;
    Py_RETURN_NONE;
}

PyObject* clear_scripts(PyObject*, PyObject*) {
    static void_t fn = protocols_entry<void_t>("ClearScripts");
    if (!fn) return nullptr;
    fn();
    Py_RETURN_NONE;
}

// iterable_arg(obj): the IEnumerable converter, then what .NET saw.
PyObject* iterable_arg(PyObject*, PyObject* obj) {
    static describe_t fn = protocols_entry<describe_t>("DescribeEnumerable");
    if (!fn) return nullptr;
    VariantArg arg = {-1, nullptr};
    if (!wrpPye_conv_py_to_clr_iterable(obj, &arg)) return nullptr;
    PyObject* text = fn(&arg);
    if (PyErr_Occurred()) {
        Py_XDECREF(text);
        return nullptr;
    }
    return text;
}

// adopt(handle, type): an instance of a wrapper type of kavrin.email (which
// this copy does not recognise as its own) made through its new slot, owning
// the handle; the handle is freed when no instance can be made.
PyObject* adopt(PyObject*, PyObject* args) {
    PyObject *h, *t;
    if (!PyArg_ParseTuple(args, "OO!", &h, &PyType_Type, &t)) return nullptr;
    void* handle = PyLong_AsVoidPtr(h);
    if (PyErr_Occurred()) return nullptr;
    PyTypeObject* type = reinterpret_cast<PyTypeObject*>(t);
    PyObject* obj = nullptr;
    if (type->tp_basicsize >= static_cast<Py_ssize_t>(sizeof(PyClrObject)) && type->tp_new) {
        PyObject* empty = PyTuple_New(0);
        if (empty) obj = type->tp_new(type, empty, nullptr);
        Py_XDECREF(empty);
    } else {
        PyErr_SetString(PyExc_TypeError, "probe: not a wrapper type");
    }
    if (!obj) {
        fn_release_clr_handle(handle, false, nullptr);
        return nullptr;
    }
    reinterpret_cast<PyClrObject*>(obj)->handle = handle;
    return obj;
}

PyObject* has_iter(PyObject*, PyObject* obj) { return PyBool_FromLong(PyShlObject_HasIter(obj)); }

// A wrapper type that lists this copy's _IterableWrapper among its interfaces.
PyTypeObject SampleEnumerable_Type = {PyVarObject_HEAD_INIT(nullptr, 0)};

PyObject* protocol_types(PyObject*, PyObject*) {
    static bool ready = false;
    if (!ready) {
        ClrWrapperTypeSpec spec;
        spec.name = "kavrin._probe.SampleEnumerable";
        spec.str_slot = false;
        fn_init_clr_wrapper_type(&SampleEnumerable_Type, spec);
        PyTypeObject* types[] = {&PyShIDisposableWrapper_Type, &PyShIterWrapper_Type, &PyShIterableWrapper_Type,
                                 &SampleEnumerable_Type};
        for (PyTypeObject* type : types)
            if (PyType_Ready(type) < 0 || !fn_set_obj_type_host_markattr(type)) return nullptr;
        if (!fn_set_additional_ifcs_markattr(&SampleEnumerable_Type, 1, &PyShIterableWrapper_Type)) return nullptr;
        ready = true;
    }
    return Py_BuildValue("{sOsOsOsO}", "_IDisposableWrapper", &PyShIDisposableWrapper_Type, "_IterWrapper",
                         &PyShIterWrapper_Type, "_IterableWrapper", &PyShIterableWrapper_Type, "SampleEnumerable",
                         &SampleEnumerable_Type);
}

ProbeMethods methods({
    {"new_disposable", new_disposable, METH_NOARGS, "a .NET disposable that counts its Dispose calls (handle)"},
    {"dispose_count", dispose_count, METH_O, "Dispose calls of new_disposable's object"},
    {"new_enumerable", new_enumerable, METH_O, "a sample .NET enumerable by kind (handle)"},
    {"new_enumerator", new_enumerator, METH_O, "the enumerator of a sample enumerable (handle)"},
    {"script_cast", script_cast, METH_VARARGS, "script_cast(entry, status, with_object): the next cast result"},
    {"clear_scripts", clear_scripts, METH_NOARGS, "forget scripted cast results"},
    {"iterable_arg", iterable_arg, METH_O, "what .NET receives for an IEnumerable argument"},
    {"adopt", adopt, METH_VARARGS, "adopt(handle, type): a kavrin.email wrapper owning the handle"},
    {"has_iter", has_iter, METH_O, "PyShlObject_HasIter"},
    {"protocol_types", protocol_types, METH_NOARGS, "this copy's protocol types and SampleEnumerable"},
});

}  // namespace
