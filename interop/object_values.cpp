/*
 * Carries values between Python and .NET when the declared type alone does not settle how. On the
 * way in, a converter tests the Python object and fills a record with a kind and either a borrowed
 * object pointer or a .NET handle. On the way out, a function picks a wrapper type, the declared
 * one or the one registered for the run-time type, and passes the handle to make_wrapper. Result
 * functions own the handle they receive: it ends up in a wrapper or is released, so the caller
 * does not free it after a failure.
 */
#include "interop/object_values.h"

#include <datetime.h>

#include <climits>

#include "host/host_classes.h"
#include "interop/identifiers.h"
#include "interop/markers.h"
#include "interop/siblings.h"
#include "interop/static_callbacks.h"
#include "interop/type_registry.h"

namespace {

const char kUnknownVariant[] = "unknown variant type";
const char kParByRefMessage[] = "argument should be empty list or list contains default value, not '%.200s'";

// ---- classification helpers: 1 yes, 0 no, -1 error -------------------------------

// The enumeration metaclass (enum.EnumMeta, present on every Python version).
int is_enum_member(PyObject* obj) {
    static PyObject* name = nullptr;
    if (!name) {
        name = PyUnicode_InternFromString("EnumMeta");
        if (!name) return -1;
    }
    PyObject* meta = PyShImport_ImportType("enum", name);
    if (!meta) return -1;
    // The test is on the object's type, not on the object. A member of an IntEnum class has that
    // class as its type, an instance of EnumMeta, so the answer is 1; for a plain int subclass it
    // is 0.
    int result = PyObject_IsInstance(reinterpret_cast<PyObject*>(Py_TYPE(obj)), meta);
    Py_DECREF(meta);
    return result;
}

int is_instance_of(PyObject* obj, const char* module, PyObject* type_name) {
    PyObject* type = PyShImport_ImportType(module, type_name);
    if (!type) return -1;
    int result = PyObject_IsInstance(obj, type);
    Py_DECREF(type);
    return result;
}

bool datetime_api() {
    // The datetime check macros read through PyDateTimeAPI, which is null until the import has run
    // for this source file, so this must succeed before one of them is used.
    if (!PyDateTimeAPI) PyDateTime_IMPORT;
    return PyDateTimeAPI != nullptr;
}

// A new wrapper of `type` holding `handle`; the handle is freed when no
// wrapper can be made.
PyObject* make_wrapper(ClrHandle handle, PyTypeObject* type) {
    if (!handle) Py_RETURN_NONE;
    if (PyErr_Occurred()) {
        // an error left by the call that produced the handle fails the result
        fn_release_clr_handle(handle, false, nullptr);
        return nullptr;
    }
    PyObject* obj = nullptr;
    if (!type) {
        PyErr_SetString(PyExc_SystemError, "no wrapper type for a .NET result");
    } else if (!type->tp_new) {
        PyErr_Format(PyExc_TypeError, "cannot create '%.200s' instances", type->tp_name);
    } else {
        // Only tp_new runs, with an empty argument tuple. tp_init is not called, so nothing that a
        // type sets up in __init__ exists on a result.
        PyObject* args = PyTuple_New(0);
        if (args) {
            obj = type->tp_new(type, args, nullptr);
            Py_DECREF(args);
        }
        // A tp_new may return an object of another type. The handle may only be stored in a
        // wrapper, so both tests come before the store.
        if (obj && (!PyObject_TypeCheck(obj, type) || !fn_is_clr_wrapper(obj, nullptr))) {
            Py_CLEAR(obj);
            PyErr_Format(PyExc_TypeError, "'%.200s' is not a .NET wrapper type", type->tp_name);
        }
    }
    // The failures above meet here with an error set, and the handle is released once. Past this
    // point the wrapper holds it.
    if (!obj) {
        fn_release_clr_handle(handle, false, nullptr);
        return nullptr;
    }
    fn_clr_object_store_handle(obj, handle);
    return obj;
}

// The Python object of a kind-2 result (a new reference; None for null).
PyObject* python_object_of(const PyCollectionArg& arg) {
    PyObject* obj = static_cast<PyObject*>(arg.value.handle);
    if (!obj) obj = Py_None;
    Py_INCREF(obj);
    return obj;
}

// The registered type of a result's run-time type (weak lookup), `fallback`
// when there is none. Null with an error (the handle then freed).
PyTypeObject* runtime_type_or(const PyObjectOutArg& arg, PyTypeObject* fallback, bool* failed) {
    // A null type has two meanings: nothing is registered, and the fallback is used, or the lookup
    // raised, and *failed is set. In the second case the handle is already released, so callers
    // just return null.
    PyTypeObject* type = get_py_type_weak_object_by_arg(arg);
    *failed = !type && PyErr_Occurred();
    if (*failed) {
        fn_release_clr_handle(arg.handle, false, nullptr);
        return nullptr;
    }
    return type ? type : fallback;
}

}  // namespace

// ---- arguments -----------------------------------------------------------------------

int fn_conv_py_variant_to_clr_variant(PyObject* obj, void* out) {
    // The first matching test decides the kind. Subclasses of float, str, bytes and Decimal are
    // accepted, but a list or tuple must be exact, so an ordinary named tuple ends in the
    // TypeError while DecimalTuple has a test of its own.
    VariantArg* arg = static_cast<VariantArg*>(out);
    // No reference is taken, so the object has to outlive the use of the record. Only the wrapper
    // case at the end replaces this pointer with a handle.
    arg->value = obj;
    if (obj == Py_None) {
        arg->kind = kVariantNone;
        return 1;
    }
    if (PyBool_Check(obj)) {
        arg->kind = kVariantBool;
        return 1;
    }
    if (PyLong_CheckExact(obj)) {
        arg->kind = kVariantInt;
        return 1;
    }
    if (PyLong_Check(obj)) {
        int member = is_enum_member(obj);
        if (member < 0) return 0;
        if (member) {
            arg->kind = kVariantInt;
            return 1;
        }
    }
    if (PyFloat_Check(obj)) {
        arg->kind = kVariantFloat;
        return 1;
    }
    int found = is_instance_of(obj, "decimal", PyWrpIdTypeName_DecimalTuple);
    // A negative answer has to be handled first, since -1 would count as a match in the test that
    // follows.
    if (found < 0) return 0;
    if (found) {
        arg->kind = kVariantDecimalTuple;
        return 1;
    }
    found = is_instance_of(obj, "decimal", PyWrpIdTypeName_Decimal);
    if (found < 0) return 0;
    if (found) {
        arg->kind = kVariantDecimal;
        return 1;
    }
    found = is_instance_of(obj, "uuid", PyWrpIdTypeName_Uuid);
    if (found < 0) return 0;
    if (found) {
        arg->kind = kVariantUuid;
        return 1;
    }
    if (!datetime_api()) return 0;
    if (PyDelta_Check(obj)) {
        arg->kind = kVariantTimeDelta;
        return 1;
    }
    // datetime is a subclass of date, so it is tested first; the other way round a datetime would
    // be marked kVariantDate.
    if (PyDateTime_Check(obj)) {
        arg->kind = kVariantDateTime;
        return 1;
    }
    if (PyDate_Check(obj)) {
        arg->kind = kVariantDate;
        return 1;
    }
    if (PyTime_Check(obj)) {
        arg->kind = kVariantTime;
        return 1;
    }
    if (PyUnicode_Check(obj)) {
        arg->kind = kVariantStr;
        return 1;
    }
    if ((PyBytes_Check(obj) || PyByteArray_Check(obj) || PyMemoryView_Check(obj) /* memoryview has no subclasses */) && PyObject_CheckBuffer(obj)) {
        arg->kind = kVariantBytes;
        return 1;
    }
    if (PyList_CheckExact(obj)) {
        arg->kind = kVariantList;
        return 1;
    }
    if (PyTuple_CheckExact(obj)) {
        arg->kind = kVariantTuple;
        return 1;
    }
    int kind = 0;
    if (fn_is_clr_wrapper(obj, &kind)) {
        ClrHandle handle = nullptr;
        if (!fn_clr_arg_handle(obj, &handle)) return 0;
        arg->kind = kind == 1 ? kVariantClrStruct : kVariantClrObject;
        arg->value = handle;
        return 1;
    }
    PyErr_SetString(PyExc_TypeError, kUnknownVariant);
    return 0;
}

// A 0 without an error lets a caller try another reading of the object; a caller that gives up has
// to set the exception itself.
int fn_conv_py_obj_to_clr_refobj_not_null_handle(PyObject* obj, void* out) {
    int kind = 0;
    if (!fn_is_clr_wrapper(obj, &kind) || kind != 0) return 0;
    return fn_clr_arg_handle(obj, static_cast<ClrHandle*>(out)) ? 1 : 0;
}

int fn_conv_py_obj_to_clr_gen_not_null_handle(PyObject* obj, void* out) {
    int kind = 0;
    if (!fn_is_clr_wrapper(obj, &kind)) return 0;
    VariantArg* arg = static_cast<VariantArg*>(out);
    // The handle goes into a local first, so a refusal leaves the caller's record as it was.
    ClrHandle handle = nullptr;
    if (!fn_clr_arg_handle(obj, &handle)) return 0;
    arg->kind = kind == 1 ? kHandleStruct : kHandleRefObject;
    arg->value = handle;
    return 1;
}

int fn_conv_py_obj_to_clr_gen_handle(PyObject* obj, void* out) {
    if (obj == Py_None) {
        static_cast<VariantArg*>(out)->value = nullptr;
        return 1;
    }
    return fn_conv_py_obj_to_clr_gen_not_null_handle(obj, out);
}

int fn_py_unknown_to_clr_unknown(PyObject* obj, void* out) {
    *static_cast<ClrHandle*>(out) = fn_clr_object_handle(obj);
    return 1;
}

int fn_conv_py_parbyref_to_clr_parbyref(PyObject* obj, void* out) {
    PyParamByRef* param = static_cast<PyParamByRef*>(out);
    if (!PyList_CheckExact(obj)) {
        PyErr_Format(PyExc_TypeError, kParByRefMessage, Py_TYPE(obj)->tp_name);
        return 0;
    }
    param->list = obj;
    // With an empty list, or None as item 0, the target of param->out stays as the caller
    // initialised it. For [5, 6] the converter gets 5, and 6 is ignored.
    if (PyList_GET_SIZE(obj) == 0) return 1;
    PyObject* item = PyList_GetItem(obj, 0);
    if (!item) {
        PyErr_Format(PyExc_TypeError, kParByRefMessage, Py_TYPE(obj)->tp_name);
        return 0;
    }
    if (item == Py_None) return 1;
    if (!param->converter) {
        PyErr_SetString(PyExc_SystemError, "by-reference parameter without an element converter");
        return 0;
    }
    Py_INCREF(item);  // the converter may run code that changes the list
    int status = param->converter(item, param->out);
    Py_DECREF(item);
    if (status == 1) return 1;
    // A converter may refuse without an error, as the wrapper-handle converters above do. The
    // TypeError is filled in then, so this function does not return 0 without an exception.
    if (!PyErr_Occurred()) PyErr_Format(PyExc_TypeError, kParByRefMessage, Py_TYPE(obj)->tp_name);
    return 0;
}

int fn_conv_py_nullable_to_clr_nullable(PyObject* obj, void* out) {
    PyNullableArg* arg = static_cast<PyNullableArg*>(out);
    if (obj == Py_None) return 1;
    if (!arg->converter) {
        PyErr_SetString(PyExc_SystemError, "nullable parameter without an element converter");
        return 0;
    }
    if (arg->converter(obj, arg->out) != 1) return 0;
    // Set only after the element converter has succeeded and not cleared on None, so the caller
    // must start it at 0.
    arg->has_value = 1;
    return 1;
}

int fn_conv_py_tuple_to_clr_version(PyObject* obj, void* out) {
    PySysVersionArg* version = static_cast<PySysVersionArg*>(out);
    if (obj == Py_None) {
        version->count = -1;
        return 1;
    }
    if (!PyTuple_Check(obj)) {
        PyErr_Format(PyExc_TypeError, "a tuple or None is required, not '%.200s'", Py_TYPE(obj)->tp_name);
        return 0;
    }
    const Py_ssize_t size = PyTuple_GET_SIZE(obj);
    if (size < 2 || size > 4) {
        PyErr_Format(PyExc_ValueError,
                     "a version number tuple must contains at least 2 and at most %zd elements (%zd given)",
                     static_cast<Py_ssize_t>(4), size);
        return 0;
    }
    // (1, 2, 3) gives count 3 and leaves parts[3] untouched, so readers must go by count. A later
    // failure leaves the record partly filled; it is usable only when 1 comes back.
    version->count = static_cast<int32_t>(size);
    for (Py_ssize_t i = 0; i < size; ++i) {
        PyObject* item = PyTuple_GET_ITEM(obj, i);
        if (!PyLong_Check(item)) {
            PyErr_Format(PyExc_ValueError, "an element of a version number tuple must be integer, not %.200s",
                         Py_TYPE(item)->tp_name);
            return 0;
        }
        long long value = PyLong_AsLongLong(item);
        // -1 is both a possible value and the error mark, so the pending error decides. A number
        // beyond 64 bits stops here with the OverflowError of PyLong_AsLongLong; a real -1 goes on
        // to the range test.
        if (value == -1 && PyErr_Occurred()) return 0;
        if (value < 0) {
            PyErr_Format(PyExc_ValueError, "an element of a version number tuple must be greater or equal zero, not %zd",
                         static_cast<Py_ssize_t>(value));
            return 0;
        }
        if (value > INT32_MAX) {
            // a .NET version part is an Int32: never cut silently
            PyErr_Format(PyExc_OverflowError,
                         "an element of a version number tuple must be less or equal 2147483647, not %lld", value);
            return 0;
        }
        version->parts[i] = static_cast<int32_t>(value);
    }
    return 1;
}

// ---- results --------------------------------------------------------------------------

PyObject* fn_conv_clr_clsobj_to_py_clsobj(ClrHandle handle, PyTypeObject* type) { return make_wrapper(handle, type); }

PyObject* fn_conv_clr_ifcimpl_to_py_ifcimpl(const PyObjectOutArg& arg, PyTypeObject* interface) {
    if (!arg.handle) Py_RETURN_NONE;
    bool failed;
    PyTypeObject* type = runtime_type_or(arg, nullptr, &failed);
    if (failed) return nullptr;
    // The run-time type is used only when it lists the interface; an unregistered type, or one
    // without that mark, falls back to the interface's own wrapper.
    if (!type || !fn_contains_implicit_ifc_markattr(type, interface)) type = interface;
    return make_wrapper(arg.handle, type);
}

PyObject* fn_conv_clr_ifcimpl_to_py_ifcimpl_wps(const PyCollectionArg& arg, PyTypeObject* interface) {
    // This must come first: the pointer is a Python object here, and the steps below would look it
    // up, wrap it or release it as a .NET handle.
    if (arg.kind == kHandlePyDriven) return python_object_of(arg);
    if (!arg.value.handle) Py_RETURN_NONE;
    bool failed;
    PyTypeObject* type = runtime_type_or(arg.value, nullptr, &failed);
    if (failed) return nullptr;
    if (type && fn_contains_implicit_ifc_markattr(type, interface)) return make_wrapper(arg.value.handle, type);
    if (arg.kind != kHandleStruct) return make_wrapper(arg.value.handle, interface);
    // A value-type object shown as an interface is wrapped as a boxed
    // reference of its own; the value-type handle is then no longer needed.
    ClrHandle boxed = ExchangeHost::get_instance()->box_stc_target(arg.value.handle);
    fn_release_clr_handle(arg.value.handle, true, nullptr);
    if (PyErr_Occurred()) {
        fn_release_clr_handle(boxed, false, nullptr);
        return nullptr;
    }
    // Without this test make_wrapper would turn the null handle into None and hide the failure.
    if (!boxed) {
        PyErr_SetString(PyExc_RuntimeError, "the .NET value could not be boxed");
        return nullptr;
    }
    return make_wrapper(boxed, interface);
}

PyObject* fn_conv_clr_btpobj_to_py_btpobj(const PyCollectionArg& arg, PyTypeObject* type) {
    if (arg.kind == kHandlePyDriven) return python_object_of(arg);
    if (!arg.value.handle) Py_RETURN_NONE;
    // Only kind 1 goes through the run-time lookup; a kind 0 handle is wrapped in the given type
    // as it is.
    if (arg.kind != kHandleStruct) return make_wrapper(arg.value.handle, type);
    bool failed;
    PyTypeObject* chosen = runtime_type_or(arg.value, type, &failed);
    return failed ? nullptr : make_wrapper(arg.value.handle, chosen);
}

PyObject* fn_conv_clr_absobj_to_py_absobj(const PyCollectionArg& arg, PyTypeObject* type) {
    if (arg.kind == kHandlePyDriven) return python_object_of(arg);
    if (!arg.value.handle) Py_RETURN_NONE;
    bool failed;
    PyTypeObject* chosen = runtime_type_or(arg.value, type, &failed);
    return failed ? nullptr : make_wrapper(arg.value.handle, chosen);
}

PyObject* fn_conv_clr_vlarr_to_py_vlarr(const VariantArg& arg, PyTypeObject* first, PyTypeObject* second) {
    return make_wrapper(arg.value, arg.kind == 0 ? first : second);
}

PyObject* fn_write_py_tpo(ClrHandle handle, int64_t type_key) {
    if (!handle) Py_RETURN_NONE;
    PyTypeObject* type = get_py_type_object_by_obj(handle, type_key);
    if (!type) {
        fn_release_clr_handle(handle, false, nullptr);
        // The lookup may have raised its own error, which is kept; the TypeError covers the case
        // that nothing is registered.
        if (!PyErr_Occurred()) PyErr_SetString(PyExc_TypeError, "unknown wrapper type");
        return nullptr;
    }
    return make_wrapper(handle, type);
}

int32_t fn_try_write_py_tpo(ClrHandle handle, int64_t type_key, PyObject** out) {
    if (!out) {
        fn_release_clr_handle(handle, false, nullptr);
        PyErr_SetString(PyExc_SystemError, "no place for the wrapped .NET object");
        return -1;
    }
    *out = nullptr;
    if (!handle) {
        Py_INCREF(Py_None);
        *out = Py_None;
        return 1;
    }
    PyTypeObject* type = get_py_type_object_by_obj(handle, type_key);
    if (!type) {
        fn_release_clr_handle(handle, false, nullptr);
        // An unregistered type is an answer, 0, and -1 is kept for a lookup that raised. The
        // handle is gone in both cases, so the caller cannot try again with it.
        return PyErr_Occurred() ? -1 : 0;
    }
    *out = make_wrapper(handle, type);
    return *out ? 1 : -1;
}

KAVRIN_STATIC_CALLBACK(m_py_write_callbacks, 0, fn_write_py_tpo);
KAVRIN_STATIC_CALLBACK(m_py_tpo_api_callbacks, 0, fn_try_write_py_tpo);

PyObject* fn_py_return_none() { Py_RETURN_NONE; }

// Takes over the reference even when it fails, so a freshly built object can be passed straight
// in. A null value means that building it failed, and its error is passed on.
int fn_push_parbyref_outvalue(PyObject* list, PyObject* value) {
    if (!value) {
        if (!PyErr_Occurred()) PyErr_SetString(PyExc_SystemError, "no output value");
        return -1;
    }
    if (!list || !PyList_Check(list)) {
        Py_DECREF(value);
        PyErr_SetString(PyExc_SystemError, "no list for the output value");
        return -1;
    }
    if (PyList_GET_SIZE(list) == 0) {
        // PyList_Append takes a reference of its own, so ours is dropped. PyList_SetItem below
        // steals the reference, also on failure, and needs no release.
        int status = PyList_Append(list, value);
        Py_DECREF(value);
        return status < 0 ? -1 : 0;
    }
    return PyList_SetItem(list, 0, value) < 0 ? -1 : 0;
}

PyObject* fn_conv_clr_version_to_py_tuple(const PySysVersionArg& version) {
    if (version.count < 0) Py_RETURN_NONE;
    // parts has room for 4 entries, so a larger count would read past its end.
    if (version.count > 4) {
        PyErr_Format(PyExc_ValueError, "a .NET version has at most 4 parts (%d given)", static_cast<int>(version.count));
        return nullptr;
    }
    PyObject* tuple = PyTuple_New(version.count);
    if (!tuple) return nullptr;
    for (int32_t i = 0; i < version.count; ++i) {
        PyObject* part = PyLong_FromLong(version.parts[i]);
        if (!part) {
            Py_DECREF(tuple);
            return nullptr;
        }
        PyTuple_SET_ITEM(tuple, i, part);
    }
    return tuple;
}
