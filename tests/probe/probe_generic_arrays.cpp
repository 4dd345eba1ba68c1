// Probe functions of the generic array, List<T> and read-only collection
// wrappers: .NET test collections of the system element types, this copy's
// wrapper types (readied and marked as the generic module marks them), and
// what their argument converters hand to .NET.
#include <string>

#include "generic_arrays.gen.h"
#include "interop/clr_object.h"
#include "interop/collections.h"
#include "interop/markers.h"
#include "interop/object_values.h"
#include "tests/probe/probe.h"
#include "tests/probe/probe_support.h"

namespace {

typedef void* (*make_t)(int, VariantArg*, int);

// new_generic(kind, items) -> handle: kinds of Kavrin.WrpGen.Testing.GenericArrays.Make.
PyObject* new_generic(PyObject*, PyObject* args) {
    int kind;
    PyObject* items;
    if (!PyArg_ParseTuple(args, "iO!", &kind, &PyList_Type, &items)) return nullptr;
    static make_t fn = probe_test_entry<make_t>("GenericArrays", "Make");
    if (!fn) return nullptr;
    const Py_ssize_t count = PyList_GET_SIZE(items);
    VariantArg* values = probe_variant_args(items);
    if (!values) return nullptr;
    void* handle = fn(kind, values, static_cast<int>(count));
    PyMem_Free(values);
    if (PyErr_Occurred()) {
        fn_release_clr_handle(handle, false, nullptr);
        return nullptr;
    }
    return PyLong_FromVoidPtr(handle);
}

// generic_array_types() -> {short name: type}: this copy's types, readied and
// marked (interface sets of the three protocol types, host and castable
// markers None). Iteration falls back on the item slot here.
PyObject* generic_array_types(PyObject*, PyObject*) {
    static bool ready = false;
    if (!ready) {
        if (!fn_ready_collection_wrapper_types()) return nullptr;
        for (size_t i = 0; i < kGenericArrayListTypeCount; ++i) {
            PyTypeObject* type = kGenericArrayListTypes[i].type;
            if (PyType_Ready(type) < 0) return nullptr;
            if (!fn_set_additional_ifcs_markattr(type, 3, &PyShIListWrapper_Type, &PyShIColWrapper_Type,
                                                 &PyShIListWrapper_Type) ||
                !fn_set_implicit_ifcs_markattr(type, 3, &PyShIListWrapper_Type, &PyShIColWrapper_Type,
                                               &PyShIListWrapper_Type) ||
                !fn_set_obj_type_host_markattr(type) || !fn_set_castable_type_markattr(type, Py_None))
                return nullptr;
        }
        ready = true;
    }
    PyObject* result = PyDict_New();
    if (!result) return nullptr;
    for (size_t i = 0; i < kGenericArrayListTypeCount; ++i) {
        if (PyDict_SetItemString(result, kGenericArrayListTypes[i].short_name,
                                 reinterpret_cast<PyObject*>(kGenericArrayListTypes[i].type)) < 0) {
            Py_DECREF(result);
            return nullptr;
        }
    }
    return result;
}

// generic_arg(tag-converter name, obj) -> (kind, value) as .NET receives it.
PyObject* generic_arg(PyObject*, PyObject* args) {
    const char* which;
    PyObject* obj;
    if (!PyArg_ParseTuple(args, "sO", &which, &obj)) return nullptr;
    static const ProbeConverter converters[] = {
        {"array_CBE911FC", wrpPygn_conv_py_to_clr_array_CBE911FC}, {"array_292EBAD0", wrpPygn_conv_py_to_clr_array_292EBAD0},
        {"array_A4A29720", wrpPygn_conv_py_to_clr_array_A4A29720}, {"array_59F49626", wrpPygn_conv_py_to_clr_array_59F49626},
        {"array_F372CE9B", wrpPygn_conv_py_to_clr_array_F372CE9B}, {"array_D28651D3", wrpPygn_conv_py_to_clr_array_D28651D3},
        {"list_CBE911FC", wrpPygn_conv_py_to_clr_list_CBE911FC}, {"array_B80952C0", wrpPygn_conv_py_to_clr_array_B80952C0},
    };
    return probe_converter_arg(converters, which, obj, "probe: unknown generic converter");
}

// generic_is_not_valid(name) -> None or the message of the instantiation's state.
PyObject* generic_is_not_valid(PyObject*, PyObject* arg) {
    const char* which = PyUnicode_AsUTF8(arg);
    if (!which) return nullptr;
    struct Query {
        const char* name;
        bool (*fn)(std::string&);
    };
    static const Query queries[] = {
        {"array_CBE911FC", wrpPygn_bltp_CBE911FC_array_is_not_valid}, {"array_292EBAD0", wrpPygn_bltp_292EBAD0_array_is_not_valid},
        {"array_A4A29720", wrpPygn_bltp_A4A29720_array_is_not_valid}, {"list_CBE911FC", wrpPygn_bltp_CBE911FC_list_is_not_valid},
        {"rocol_CBE911FC", wrpPygn_bltp_CBE911FC_rocol_is_not_valid},
    };
    for (const Query& q : queries) {
        if (std::string(q.name) != which) continue;
        std::string message;
        if (!q.fn(message)) Py_RETURN_NONE;
        return PyUnicode_FromStringAndSize(message.data(), static_cast<Py_ssize_t>(message.size()));
    }
    PyErr_SetString(PyExc_ValueError, "probe: unknown generic instantiation");
    return nullptr;
}

ProbeMethods methods({
    {"new_generic", new_generic, METH_VARARGS, "new_generic(kind, items) -> handle of a generic .NET test collection"},
    {"generic_array_types", generic_array_types, METH_NOARGS, "this copy's generic array and list wrapper types"},
    {"generic_arg", generic_arg, METH_VARARGS, "generic_arg(converter, obj) -> (kind, value)"},
    {"generic_is_not_valid", generic_is_not_valid, METH_O, "the message of an unusable instantiation, or None"},
});

}  // namespace
