// Probe functions over the generic enumerable argument converters: this
// copy's own `_generic` module (its types readied and marked, so that the
// converters recognise its wrappers), a sample wrapper type that lists this
// copy's `_IterableWrapper_CBE911FC` among its interfaces, and the
// converters run against a test entry that reports what .NET received.
#include "tests/probe/probe.h"

#include <cstring>

#include "generic/generic_module.h"
#include "generic/iteration.h"
#include "host/interop_abi.h"
#include "interop/clr_object.h"
#include "interop/markers.h"

namespace {

typedef PyObject* (*describe_t)(const VariantArg*);

// A wrapper type listing this copy's _IterableWrapper_CBE911FC.
PyTypeObject SampleStrings_Type = {PyVarObject_HEAD_INIT(nullptr, 0)};

// generic_module(): this copy's _generic module and SampleStrings.
PyObject* generic_module(PyObject*, PyObject*) {
    static PyObject* module = nullptr;
    if (!module) {
        PyObject* made = wrpPygn_mlit_FFFFFFFF_generic_wrappers();
        if (!made) return nullptr;
        ClrWrapperTypeSpec spec;
        spec.name = "kavrin._probe.SampleStrings";
        spec.str_slot = false;
        fn_init_clr_wrapper_type(&SampleStrings_Type, spec);
        if (PyType_Ready(&SampleStrings_Type) < 0 || !fn_set_obj_type_host_markattr(&SampleStrings_Type) ||
            !fn_set_additional_ifcs_markattr(&SampleStrings_Type, 1, &wrpPygn_tyds_CBE911FC_IterableWrapper)) {
            Py_DECREF(made);
            return nullptr;
        }
        module = made;
    }
    return Py_BuildValue("(OO)", module, &SampleStrings_Type);
}

// gn_iterable_arg(tag, obj): the converter of the tag, then (kind, value is
// obj, what .NET saw of a handle) -- the last None for kind 2.
PyObject* gn_iterable_arg(PyObject*, PyObject* args) {
    const char* tag;
    PyObject* obj;
    if (!PyArg_ParseTuple(args, "sO", &tag, &obj)) return nullptr;
    int (*convert)(PyObject*, void*) = nullptr;
    if (!strcmp(tag, "CBE911FC")) convert = wrpPygn_conv_py_to_clr_iterable_CBE911FC;
    if (!strcmp(tag, "A4A29720")) convert = wrpPygn_conv_py_to_clr_iterable_A4A29720;
    if (!convert) {
        PyErr_Format(PyExc_ValueError, "probe: no enumerable converter of %s", tag);
        return nullptr;
    }
    static describe_t describe = probe_test_entry<describe_t>("Protocols", "DescribeEnumerable");
    if (!describe) return nullptr;
    VariantArg arg = {-1, nullptr};
    if (!convert(obj, &arg)) return nullptr;
    if (arg.kind == kHandlePyDriven) return Py_BuildValue("(iOO)", arg.kind, arg.value == obj ? Py_True : Py_False, Py_None);
    PyObject* text = describe(&arg);
    if (!text) return nullptr;
    if (PyErr_Occurred()) {
        Py_DECREF(text);
        return nullptr;
    }
    return Py_BuildValue("(iON)", arg.kind, arg.value == obj ? Py_True : Py_False, text);
}

ProbeMethods methods({
    {"generic_module", generic_module, METH_NOARGS, "this copy's _generic module and SampleStrings"},
    {"gn_iterable_arg", gn_iterable_arg, METH_VARARGS, "gn_iterable_arg(tag, obj): what .NET receives"},
});

}  // namespace
