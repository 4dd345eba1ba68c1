// Probe functions for the non-generic collection protocols: .NET test
// collections made from Python items, wrapped as any collection wrapper type
// (kavrin.email's, through its new slot, or this copy's), their contents read
// on the .NET side, and the argument converters of this copy.
#include "tests/probe/probe.h"
#include "tests/probe/probe_support.h"

#include <string>

#include "interop/clr_object.h"
#include "interop/collections.h"
#include "interop/markers.h"
#include "interop/object_values.h"
#include "interop/protocols.h"

namespace {

typedef void* (*make_t)(int, VariantArg*, int);
typedef PyObject* (*describe_t)(void*);
typedef void (*script_t)(void*, int, int);
typedef PyObject* (*write_as_t)(void*, int);

template <typename F>
F collections_entry(const char* method) {
    return probe_test_entry<F>("Collections", method);
}

// A handle given as an int, or the handle of a wrapper.
bool handle_from(PyObject* obj, void** out) {
    int kind = 0;
    if (fn_is_clr_wrapper(obj, &kind) || fn_is_instance_has_host_markattr(obj, &kind)) {
        *out = fn_clr_object_handle(obj);
        return true;
    }
    *out = PyLong_AsVoidPtr(obj);
    return !PyErr_Occurred();
}

// new_collection(kind, items) -> handle: kinds of Kavrin.WrpGen.Testing.Collections.Make.
PyObject* new_collection(PyObject*, PyObject* args) {
    int kind;
    PyObject* items;
    if (!PyArg_ParseTuple(args, "iO!", &kind, &PyList_Type, &items)) return nullptr;
    static make_t fn = collections_entry<make_t>("Make");
    if (!fn) return nullptr;
    const Py_ssize_t count = PyList_GET_SIZE(items);
    VariantArg* values = PyMem_New(VariantArg, count > 0 ? count : 1);
    if (!values) return PyErr_NoMemory();
    for (Py_ssize_t i = 0; i < count; ++i) {
        // a wrapper of kavrin.email (which this copy does not take for its
        // own) goes as the .NET object it holds
        PyObject* item = PyList_GET_ITEM(items, i);
        int kind = 0;
        if (!fn_is_clr_wrapper(item, &kind) && fn_is_instance_has_host_markattr(item, &kind)) {
            values[i].kind = kind == 1 ? kVariantClrStruct : kVariantClrObject;
            values[i].value = fn_clr_object_handle(item);
            continue;
        }
        if (!fn_conv_py_variant_to_clr_variant(item, &values[i])) {
            PyMem_Free(values);
            return nullptr;
        }
    }
    void* handle = fn(kind, values, static_cast<int>(count));
    PyMem_Free(values);
    if (PyErr_Occurred()) {
        fn_release_clr_handle(handle, false, nullptr);
        return nullptr;
    }
    return PyLong_FromVoidPtr(handle);
}

// wrap_collection(handle, type): an instance of the type made through its
// new slot (which asks the type's validity state), owning the handle; the
// handle is freed when no instance can be made.
PyObject* wrap_collection(PyObject*, PyObject* args) {
    PyObject* h;
    PyTypeObject* type;
    if (!PyArg_ParseTuple(args, "OO!", &h, &PyType_Type, &type)) return nullptr;
    void* handle = PyLong_AsVoidPtr(h);
    if (PyErr_Occurred()) return nullptr;
    PyObject* empty = PyTuple_New(0);
    PyObject* obj = empty ? type->tp_new(type, empty, nullptr) : nullptr;
    Py_XDECREF(empty);
    if (!obj) {
        fn_release_clr_handle(handle, false, nullptr);
        return nullptr;
    }
    reinterpret_cast<PyClrObject*>(obj)->handle = handle;
    return obj;
}

// describe(handle or wrapper) -> the items as .NET holds them, "[1, 'a', None]".
PyObject* describe(PyObject*, PyObject* obj) {
    void* handle;
    if (!handle_from(obj, &handle)) return nullptr;
    static describe_t fn = collections_entry<describe_t>("Describe");
    if (!fn) return nullptr;
    PyObject* text = fn(handle);
    if (PyErr_Occurred()) {
        Py_XDECREF(text);
        return nullptr;
    }
    return text;
}

// script_collection(handle or wrapper, count_delta, fail_after) for a ScriptedList.
PyObject* script_collection(PyObject*, PyObject* args) {
    PyObject* obj;
    int delta, fail_after;
    void* handle;
    if (!PyArg_ParseTuple(args, "Oii", &obj, &delta, &fail_after) || !handle_from(obj, &handle)) return nullptr;
    static script_t fn = collections_entry<script_t>("Script");
    if (!fn) return nullptr;
    fn(handle, delta, fail_after);
    if (PyErr_Occurred()) return nullptr;
    Py_RETURN_NONE;
}

// write_collection(handle or wrapper, position): .NET hands the collection
// over through kavrin.email's object-list callback at that position.
PyObject* write_collection(PyObject*, PyObject* args) {
    PyObject* obj;
    int position;
    void* handle;
    if (!PyArg_ParseTuple(args, "Oi", &obj, &position) || !handle_from(obj, &handle)) return nullptr;
    static write_as_t fn = collections_entry<write_as_t>("WriteAs");
    if (!fn) return nullptr;
    PyObject* result = fn(handle, position);
    if (PyErr_Occurred()) {
        Py_XDECREF(result);
        return nullptr;
    }
    if (!result) PyErr_SetString(PyExc_SystemError, "probe: the writer gave NULL without an error");
    return result;
}

// This copy's six types, readied and marked as the _interop module marks its own.
PyObject* collection_types(PyObject*, PyObject*) {
    static bool ready = false;
    if (!ready) {
        if (!fn_ready_collection_wrapper_types() || PyType_Ready(&PyShIterableWrapper_Type) < 0) return nullptr;
        struct Row {
            PyTypeObject* type;
            int count;
            PyTypeObject* interfaces[3];
        };
        const Row rows[] = {
            {&PyShIColWrapper_Type, 1, {&PyShIterableWrapper_Type}},
            {&PyShIListWrapper_Type, 2, {&PyShIterableWrapper_Type, &PyShIColWrapper_Type}},
            {&PyShRoColBaseWrapper_Type, 2, {&PyShIterableWrapper_Type, &PyShIColWrapper_Type}},
            {&PyShColBaseWrapper_Type, 3, {&PyShIterableWrapper_Type, &PyShIColWrapper_Type, &PyShIListWrapper_Type}},
            {&PyShArrayWrapper_Type, 3, {&PyShIterableWrapper_Type, &PyShIColWrapper_Type, &PyShIListWrapper_Type}},
            {&PyShArrListWrapper_Type, 3, {&PyShIterableWrapper_Type, &PyShIColWrapper_Type, &PyShIListWrapper_Type}},
        };
        for (const Row& row : rows) {
            if (!fn_set_obj_type_host_markattr(row.type) || !fn_set_castable_type_markattr(row.type, Py_None) ||
                !fn_set_additional_ifcs_markattr(row.type, row.count, row.interfaces[0], row.interfaces[1],
                                                 row.interfaces[2]) ||
                !fn_set_implicit_ifcs_markattr(row.type, row.count, row.interfaces[0], row.interfaces[1],
                                               row.interfaces[2]))
                return nullptr;
        }
        ready = true;
    }
    return Py_BuildValue("{sOsOsOsOsOsO}", "_IColWrapper", &PyShIColWrapper_Type, "_IListWrapper",
                         &PyShIListWrapper_Type, "_RoColBaseWrapper", &PyShRoColBaseWrapper_Type, "_ColBaseWrapper",
                         &PyShColBaseWrapper_Type, "_ArrayWrapper", &PyShArrayWrapper_Type, "_ArrListWrapper",
                         &PyShArrListWrapper_Type);
}

// collection_arg(which, obj) -> (kind, value): what .NET receives from this
// copy's converter; value is the handle (an int, None for null) for kinds 0
// and 1, the object itself for kinds 2 and 3.
PyObject* collection_arg(PyObject*, PyObject* args) {
    const char* which;
    PyObject* obj;
    if (!PyArg_ParseTuple(args, "sO", &which, &obj)) return nullptr;
    static const ProbeConverter converters[] = {
        {"icollection", wrpPye_conv_py_to_clr_icollection}, {"ilist", wrpPye_conv_py_to_clr_ilist},
        {"array", wrpPye_conv_py_to_clr_array},             {"arrlist", wrpPye_conv_py_to_clr_arrlist},
        {"colbase", wrpPye_conv_py_to_clr_colbase},         {"rocolbase", wrpPye_conv_py_to_clr_rocolbase},
    };
    return probe_converter_arg(converters, which, obj, "probe: unknown collection converter");
}

ProbeMethods methods({
    {"new_collection", new_collection, METH_VARARGS, "new_collection(kind, items) -> handle of a .NET test collection"},
    {"wrap_collection", wrap_collection, METH_VARARGS, "wrap_collection(handle, type): a wrapper owning the handle"},
    {"describe", describe, METH_O, "the items of a .NET collection as .NET holds them"},
    {"script_collection", script_collection, METH_VARARGS, "script_collection(list, count_delta, fail_after)"},
    {"write_collection", write_collection, METH_VARARGS, "write_collection(list, position): through olist 8-10"},
    {"collection_types", collection_types, METH_NOARGS, "this copy's collection wrapper types"},
    {"collection_arg", collection_arg, METH_VARARGS, "collection_arg(converter, obj) -> (kind, value)"},
});

}  // namespace
