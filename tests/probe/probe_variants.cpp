// Probe functions over object values and the collection callbacks:
//   to_clr(obj[, own])   the object-value classification, then .NET decodes
//                        the record (Kavrin.WrpGen.Testing.Variants.Describe)
//                        and describes the .NET value it made
//   enumerate(iterable[, own])
//                        .NET enumerates the object through get_enumerator
//                        and the iterator callback
//   drive(table, position, target, index=0, obj=<null>, own=False)
//                        one callback by position, driven from .NET:
//                        (status, result, error) where result is the item's
//                        description or the iterator made (else None) and
//                        error the exception left pending (else None), taken
//   fast_list(position, count, filled)
//                        a list made through the fast-list callbacks
// .NET calls the callbacks of kavrin.email, or with `own` true this module's
// copy (the same code), which also recognises the probe's sample wrappers.
// Except for drive, a Python error pending after the call into .NET is
// raised by the probe function, whatever .NET returned.
#include "tests/probe/probe.h"
#include "tests/probe/probe_support.h"

#include <cstdint>

#include "host/interop_abi.h"
#include "interop/object_values.h"
#include "interop/static_callbacks.h"

namespace {

template <typename F>
F variants_entry(const char* method) {
    return probe_test_entry<F>("Variants", method);
}

void* const* tables_of(int own) { return own ? get_all_py_wrapper_callbacks() : nullptr; }

PyObject* to_clr(PyObject*, PyObject* args) {
    typedef PyObject* (*fn_t)(VariantArg*, void* const*);
    PyObject* obj;
    int own = 0;
    if (!PyArg_ParseTuple(args, "O|p", &obj, &own)) return nullptr;
    static fn_t fn = variants_entry<fn_t>("Describe");
    if (!fn) return nullptr;
    VariantArg arg = {kVariantNone, nullptr};
    if (!fn_conv_py_variant_to_clr_variant(obj, &arg)) return nullptr;
    return probe_finish(fn(&arg, tables_of(own)));
}

PyObject* enumerate_object(PyObject*, PyObject* args) {
    typedef PyObject* (*fn_t)(PyObject*, void* const*);
    PyObject* obj;
    int own = 0;
    if (!PyArg_ParseTuple(args, "O|p", &obj, &own)) return nullptr;
    static fn_t fn = variants_entry<fn_t>("Enumerate");
    if (!fn) return nullptr;
    return probe_finish(fn(obj, tables_of(own)));
}

// The pending error, taken and normalised (a new reference; None when none).
PyObject* take_exception() {
    PyObject *type, *value, *tb;
    PyErr_Fetch(&type, &value, &tb);
    if (!type) Py_RETURN_NONE;
    PyErr_NormalizeException(&type, &value, &tb);
    if (tb && value) PyException_SetTraceback(value, tb);
    Py_XDECREF(type);
    Py_XDECREF(tb);
    if (!value) Py_RETURN_NONE;
    return value;
}

PyObject* drive(PyObject*, PyObject* args, PyObject* kwds) {
    typedef int64_t (*fn_t)(int32_t, int32_t, PyObject*, int32_t, PyObject*, PyObject**, void* const*);
    static const char* keywords[] = {"table", "position", "target", "index", "obj", "own", nullptr};
    int table, position, index = 0, own = 0;
    PyObject *target, *obj = nullptr;
    if (!PyArg_ParseTupleAndKeywords(args, kwds, "iiO|iOp", const_cast<char**>(keywords), &table, &position,
                                     &target, &index, &obj, &own))
        return nullptr;
    static fn_t fn = variants_entry<fn_t>("Drive");
    if (!fn) return nullptr;
    PyObject* result = nullptr;
    const int64_t status = fn(table, position, target, index, obj, &result, tables_of(own));
    PyObject* error = take_exception();
    if (!result) {
        Py_INCREF(Py_None);
        result = Py_None;
    }
    return Py_BuildValue("(LNN)", static_cast<long long>(status), result, error);
}

PyObject* fast_list(PyObject*, PyObject* args) {
    typedef int32_t (*fn_t)(int32_t, int64_t, int32_t, PyObject**);
    int position, filled;
    long long count;
    if (!PyArg_ParseTuple(args, "iLi", &position, &count, &filled)) return nullptr;
    static fn_t fn = variants_entry<fn_t>("FastList");
    if (!fn) return nullptr;
    PyObject* list = nullptr;
    fn(position, count, filled, &list);
    return probe_finish(list);
}

ProbeMethods methods({
    {"to_clr", to_clr, METH_VARARGS, "to_clr(obj): the .NET value that an Object argument becomes, described"},
    {"enumerate", enumerate_object, METH_VARARGS, "enumerate(iterable): the items .NET enumerates, described"},
    {"drive", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(drive)), METH_VARARGS | METH_KEYWORDS,
     "drive(table, position, target, index=0, obj=<null>, own=False) -> (status, result, error)"},
    {"fast_list", fast_list, METH_VARARGS, "fast_list(position, count, filled): a list made by .NET"},
});

}  // namespace
