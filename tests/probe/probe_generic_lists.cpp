// Probe functions for the generic list and collection wrappers: .NET
// IList<T> / ICollection<T> test instances of the system element types, their
// contents read on the .NET side, this copy's generic list types and the
// IList argument converter.
#include "tests/probe/probe.h"

#include "generic/generic_module.h"
#include "tests/probe/probe_support.h"

#include "generic_lists.gen.h"
#include "interop/clr_object.h"
#include "interop/object_values.h"
#include "interop/protocols.h"

namespace {

typedef void* (*make_t)(int, VariantArg*, int);
typedef PyObject* (*describe_t)(void*);

// new_generic_collection(kind, items) -> handle (kinds of GenericLists.Make).
PyObject* new_generic_collection(PyObject*, PyObject* args) {
    int kind;
    PyObject* items;
    if (!PyArg_ParseTuple(args, "iO!", &kind, &PyList_Type, &items)) return nullptr;
    static make_t fn = probe_test_entry<make_t>("GenericLists", "Make");
    if (!fn) return nullptr;
    const Py_ssize_t count = PyList_GET_SIZE(items);
    VariantArg* values = probe_variant_args(items);
    if (!values) return nullptr;
    void* handle = fn(kind, values, static_cast<int>(count));
    PyMem_Free(values);
    if (PyErr_Occurred()) return nullptr;
    return PyLong_FromVoidPtr(handle);
}

PyObject* describe_generic(PyObject*, PyObject* obj) {
    void* handle = nullptr;
    int kind = 0;
    if (fn_is_clr_wrapper(obj, &kind)) handle = fn_clr_object_handle(obj);
    else handle = PyLong_AsVoidPtr(obj);
    if (PyErr_Occurred()) return nullptr;
    static describe_t fn = probe_test_entry<describe_t>("GenericLists", "Describe");
    if (!fn) return nullptr;
    PyObject* text = fn(handle);
    if (!text && !PyErr_Occurred()) Py_RETURN_NONE;
    return text;
}

// This copy's generic list and collection types, readied, by short name.
PyObject* generic_list_types(PyObject*, PyObject*) {
    // this copy's iterator type, which the protocol iteration makes
    if (PyType_Ready(&PyShIterWrapper_Type) < 0) return nullptr;
    // This copy's _generic module readies every generic type (the typed
    // enumerators that iteration makes among them) and fills their slots.
    static bool generic_ready = false;
    if (!generic_ready) {
        PyObject* module = wrpPygn_mlit_FFFFFFFF_generic_wrappers();
        if (!module) return nullptr;
        Py_DECREF(module);
        generic_ready = true;
    }
    PyObject* d = PyDict_New();
    if (!d) return nullptr;
    for (const PyGnListTypeEntry& e : kPyGnListTypes) {
        if (PyType_Ready(e.type) < 0 || PyDict_SetItemString(d, e.name, reinterpret_cast<PyObject*>(e.type)) < 0) {
            Py_DECREF(d);
            return nullptr;
        }
    }
    return d;
}

// generic_ilist_arg(obj) -> (kind, value) through the IList<Object> converter.
PyObject* generic_ilist_arg(PyObject*, PyObject* obj) {
    VariantArg arg = {-1, nullptr};
    if (!wrpPygn_conv_py_to_clr_ilist_F372CE9B(obj, &arg)) return nullptr;
    PyObject* value = arg.value == obj ? (Py_INCREF(obj), obj) : PyLong_FromVoidPtr(arg.value);
    if (!value) return nullptr;
    return Py_BuildValue("(iN)", arg.kind, value);
}

ProbeMethods methods({
    {"new_generic_collection", new_generic_collection, METH_VARARGS, "a .NET IList<T>/ICollection<T> test instance"},
    {"describe_generic", describe_generic, METH_O, "the items of a generic .NET collection"},
    {"generic_list_types", generic_list_types, METH_NOARGS, "this copy's generic list types"},
    {"generic_ilist_arg", generic_ilist_arg, METH_O, "the IList<Object> converter"},
});

}  // namespace
