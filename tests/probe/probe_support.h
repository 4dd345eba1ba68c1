// Helpers that several probe files share: the end of a call into .NET, the
// items of a Python list as the argument array of a .NET test entry, and the
// (kind, value) pair that an argument converter hands to .NET.
#pragma once

#include <Python.h>

#include <cstddef>
#include <cstring>

#include "interop/object_values.h"

// What a binding does with the answer of an entry: a pending Python error
// fails the call whatever came back (the answer released); no answer
// without an error is None.
inline PyObject* probe_finish(PyObject* result) {
    if (PyErr_Occurred()) {
        Py_XDECREF(result);
        return nullptr;
    }
    if (!result) Py_RETURN_NONE;
    return result;
}

// The items of `items` (a list), each converted as an argument of type
// Object, in a PyMem block the caller frees; null with the error set.
inline VariantArg* probe_variant_args(PyObject* items) {
    const Py_ssize_t count = PyList_GET_SIZE(items);
    VariantArg* values = PyMem_New(VariantArg, count > 0 ? count : 1);
    if (!values) {
        PyErr_NoMemory();
        return nullptr;
    }
    for (Py_ssize_t i = 0; i < count; ++i) {
        if (!fn_conv_py_variant_to_clr_variant(PyList_GET_ITEM(items, i), &values[i])) {
            PyMem_Free(values);
            return nullptr;
        }
    }
    return values;
}

// One argument converter of a probe's table, by the name the tests use.
struct ProbeConverter {
    const char* name;
    int (*fn)(PyObject*, void*);
};

// (kind, value) as .NET receives `obj` from the converter named `which` in
// `table`: value is the handle (an int, None for null) for kinds 0 and 1,
// the object itself for kinds 2 and 3. ValueError `unknown` for a name
// that is not in the table.
template <size_t N>
PyObject* probe_converter_arg(const ProbeConverter (&table)[N], const char* which, PyObject* obj,
                              const char* unknown) {
    for (const ProbeConverter& c : table) {
        if (std::strcmp(c.name, which) != 0) continue;
        VariantArg arg = {-1, nullptr};
        if (!c.fn(obj, &arg)) return nullptr;
        if (arg.kind == kHandlePyDriven || arg.kind == kHandlePySequence)
            return Py_BuildValue("(iO)", arg.kind, static_cast<PyObject*>(arg.value));
        if (!arg.value) return Py_BuildValue("(iO)", arg.kind, Py_None);
        return Py_BuildValue("(iN)", arg.kind, PyLong_FromVoidPtr(arg.value));
    }
    PyErr_SetString(PyExc_ValueError, unknown);
    return nullptr;
}

// The pending error taken out of the error state as (type, message, the
// type of its cause or None); null (another error pending) when the tuple
// cannot be made.
inline PyObject* probe_take_error() {
    PyObject *type, *value, *tb;
    PyErr_Fetch(&type, &value, &tb);
    PyErr_NormalizeException(&type, &value, &tb);
    PyObject* cause = value ? PyException_GetCause(value) : nullptr;
    PyObject* message = value ? PyObject_Str(value) : PyUnicode_FromString("");
    PyObject* result = message ? Py_BuildValue("(ONO)", type ? type : Py_None, message,
                                               cause ? reinterpret_cast<PyObject*>(Py_TYPE(cause)) : Py_None)
                               : nullptr;
    Py_XDECREF(cause);
    Py_XDECREF(type);
    Py_XDECREF(value);
    Py_XDECREF(tb);
    return result;
}
