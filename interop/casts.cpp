/*
 * Carries out the cast operations of wrapped types, driven by a PyShCastTarget that supplies the
 * kind of type and the .NET entry points to call. An operation typically rules out unsupported
 * kinds, converts the Python argument to a handle, calls the entry, looks for a Python error
 * raised during the call, and only then wraps the handle that came back. The cast operations
 * return a status paired with an object through PyShCast_Result, so "not castable" is an ordinary
 * result with status 0, while nullptr is kept for errors.
 */
#include "interop/casts.h"

#include "interop/object_values.h"
#include "interop/siblings.h"

PyObject* PyShCast_Result(int status, PyObject* obj) {
    if (!PyShCastOpResult_New) {
        PyErr_SetString(PyExc_RuntimeError, "the cast result factory of kavrin.tessel is not available");
        return nullptr;
    }
    PyObject* result = PyShCastOpResult_New(status, obj);
    // Keeps an error the factory raised itself and adds a general one only if there is none,
    // because returning nullptr without an exception makes the interpreter raise SystemError.
    if (!result && !PyErr_Occurred()) PyErr_SetString(PyExc_RuntimeError, "the cast result factory failed");
    return result;
}

// Must run straight after a .NET entry returns, before its status or handle is used. With an error
// pending it gives up the handle, so callers just return nullptr and must not release it again.
bool PyShCast_FailedAfterCall(ClrHandle handle) {
    if (!PyErr_Occurred()) return false;
    fn_release_clr_handle(handle, false, nullptr);
    return true;
}

namespace {

const char kCannotConvert[] = "cannot convert from  '%.100s' to '%.100s'";

// The object a cast made: None for a null handle, else an instance of the
// target type owning the handle (freed when no instance can be made).
PyObject* wrap_result(const PyShCastTarget& target, ClrHandle handle) {
    return fn_conv_clr_clsobj_to_py_clsobj(handle, target.type);
}

// Shared tail of _cast_to and _cast_as after the entry returned.
PyObject* finish_cast(const PyShCastTarget& target, int32_t status, ClrHandle out) {
    // A pending error outranks the status: even a status of 1 is dropped if the call raised.
    if (PyShCast_FailedAfterCall(out)) return nullptr;
    if (status == 0) {
        fn_release_clr_handle(out, false, nullptr);
        return PyShCast_Result(0, nullptr);
    }
    PyObject* obj = wrap_result(target, out);
    // wrap_result has already freed the handle here, so it is not released again. Without an error
    // the status still goes out, paired with no object. A null handle does not come this way,
    // since it wraps to None, which is a non-null pointer.
    if (!obj) {
        if (PyErr_Occurred()) return nullptr;
        return PyShCast_Result(status, nullptr);
    }
    PyObject* result = PyShCast_Result(status, obj);
    // Drops the reference obtained from wrap_result, whether or not the factory succeeded.
    Py_DECREF(obj);
    return result;
}

bool has_type_converter() {
    if (wrpPyl_convcaps_clr_to_py_C08ECFAB_Type) return true;
    PyErr_SetString(PyExc_RuntimeError, "the Type converter of kavrin.morrow is not available");
    return false;
}

}  // namespace

PyObject* PyShCast_NotCastable() { return PyShCast_Result(0, nullptr); }

PyObject* PyShCast_False() { Py_RETURN_FALSE; }

PyObject* PyShCast_CannotReinterpret(PyTypeObject* type, PyObject* obj) {
    PyErr_Format(PyExc_TypeError, kCannotConvert, Py_TYPE(obj)->tp_name, type->tp_name);
    return nullptr;
}

PyObject* PyShCast_TypeOf(const PyShCastTarget& target) {
    if (target.invalid && target.invalid()) return nullptr;
    // The converter is checked before type_of is called, so no handle is obtained that could not
    // be converted.
    if (!target.type_of || !has_type_converter()) return nullptr;
    ClrHandle out = nullptr;
    target.type_of(&out);
    if (PyShCast_FailedAfterCall(out)) return nullptr;
    PyObject* result = wrpPyl_convcaps_clr_to_py_C08ECFAB_Type(out);
    // On failure the handle is still held here and has to be released; an error the converter set
    // is kept.
    if (!result) {
        fn_release_clr_handle(out, false, nullptr);
        if (!PyErr_Occurred()) PyErr_SetString(PyExc_RuntimeError, "the Type converter of kavrin.morrow failed");
    }
    return result;
}

// Conversion failure has two meanings here: with an error set it is passed on, without one the
// object simply has no .NET form and the answer is status 0. The same split is used in
// PyShCast_CastAs and, with False as the answer, in PyShCast_IsAssignable.
PyObject* PyShCast_CastTo(const PyShCastTarget& target, PyObject* obj) {
    if (target.kind == PyShCastKind::StaticClass || !target.cast_to) return PyShCast_NotCastable();
    if (target.invalid && target.invalid()) return nullptr;
    VariantArg arg = {kHandleRefObject, nullptr};
    if (!fn_conv_py_obj_to_clr_gen_handle(obj, &arg)) return PyErr_Occurred() ? nullptr : PyShCast_NotCastable();
    ClrHandle out = nullptr;
    int32_t status = target.cast_to(&arg, &out);
    return finish_cast(target, status, out);
}

PyObject* PyShCast_CastAs(const PyShCastTarget& target, PyObject* obj) {
    if (target.kind == PyShCastKind::StaticClass) return PyShCast_NotCastable();
    if (target.invalid && target.invalid()) return nullptr;
    ClrHandle out = nullptr;
    int32_t status;
    // Generated classes are called with a bare object handle, the remaining kinds with a
    // VariantArg, so each branch has its own converter and entry pointer.
    if (target.kind == PyShCastKind::GeneratedClass) {
        ClrHandle src = nullptr;
        if (!target.cast_as_handle || !fn_conv_py_obj_to_clr_refobj_not_null_handle(obj, &src))
            return PyErr_Occurred() ? nullptr : PyShCast_NotCastable();
        status = target.cast_as_handle(src, &out);
    } else {
        VariantArg arg = {kHandleRefObject, nullptr};
        // Protocol types take None as a null value; generated interfaces
        // require a wrapper.
        const bool ok = target.kind == PyShCastKind::GeneratedInterface
                            ? fn_conv_py_obj_to_clr_gen_not_null_handle(obj, &arg)
                            : fn_conv_py_obj_to_clr_gen_handle(obj, &arg);
        if (!target.cast_as_var || !ok) return PyErr_Occurred() ? nullptr : PyShCast_NotCastable();
        status = target.cast_as_var(&arg, &out);
    }
    return finish_cast(target, status, out);
}

// Answers with a plain Python bool instead of a status and object pair. Both branches use the
// not-null converters, so None never reaches .NET as a null value, unlike in PyShCast_CastTo.
PyObject* PyShCast_IsAssignable(const PyShCastTarget& target, PyObject* obj) {
    if (target.kind == PyShCastKind::StaticClass) return PyShCast_False();
    if (target.invalid && target.invalid()) return nullptr;
    int32_t answer;
    if (target.kind == PyShCastKind::InterfaceProtocol || target.kind == PyShCastKind::GeneratedInterface ||
        target.kind == PyShCastKind::ClassProtocol) {
        VariantArg arg = {kHandleRefObject, nullptr};
        if (!fn_conv_py_obj_to_clr_gen_not_null_handle(obj, &arg))
            return PyErr_Occurred() ? nullptr : PyShCast_False();
        // The variant entry is preferred; failing that, the handle entry gets the handle inside
        // the same variant. With neither present the answer is False.
        if (target.is_assignable_var)
            answer = target.is_assignable_var(&arg);
        else if (target.is_assignable_handle)
            answer = target.is_assignable_handle(arg.value);
        else
            return PyShCast_False();
    } else {
        ClrHandle src = nullptr;
        if (!target.is_assignable_handle || !fn_conv_py_obj_to_clr_refobj_not_null_handle(obj, &src))
            return PyErr_Occurred() ? nullptr : PyShCast_False();
        answer = target.is_assignable_handle(src);
    }
    // Checked directly rather than through PyShCast_FailedAfterCall, because these entries return
    // no handle to release. The answer is meaningless if an error is pending.
    if (PyErr_Occurred()) return nullptr;
    return PyBool_FromLong(answer != 0);
}

// Has no status to report: the outcome is the new wrapper itself or an exception, so a type
// without a reinterpret entry raises TypeError instead of giving status 0.
PyObject* PyShCast_ReinterpretObj(const PyShCastTarget& target, PyObject* obj) {
    if (!target.reinterpret) return PyShCast_CannotReinterpret(target.type, obj);
    if (target.invalid && target.invalid()) return nullptr;
    void* src = nullptr;
    // A missing converter and a rejected object share this path; the TypeError is added only when
    // the converter left no error of its own.
    if (!wrpPyl_trancaps_py_to_clr_359C4ED8_Object || !wrpPyl_trancaps_py_to_clr_359C4ED8_Object(obj, &src)) {
        if (PyErr_Occurred()) return nullptr;
        PyErr_Format(PyExc_TypeError, "_reinterpret_obj() expects a .Net Object argument, got a %.100s object",
                     Py_TYPE(obj)->tp_name);
        return nullptr;
    }
    ClrHandle out = nullptr;
    target.reinterpret(static_cast<ClrHandle>(src), &out);
    if (PyShCast_FailedAfterCall(out)) return nullptr;
    return wrap_result(target, out);
}

// Works in the other direction: self is the .NET object being cast and obj names the destination
// type. The result is therefore wrapped by the general Object converter, not as target.type.
PyObject* PyShCast_CastFromType(const PyShCastTarget& target, PyObject* self, PyObject* obj) {
    if (!target.cast_from) return PyShCast_NotCastable();
    void* type_handle = nullptr;
    if (!wrpPyl_trancaps_py_to_clr_C08ECFAB_Type || !wrpPyl_trancaps_py_to_clr_C08ECFAB_Type(obj, &type_handle)) {
        if (PyErr_Occurred()) return nullptr;
        PyErr_Format(PyExc_TypeError, "_cast_from() expects a .Net Type argument, got a %.100s object",
                     Py_TYPE(obj)->tp_name);
        return nullptr;
    }
    ClrHandle out = nullptr;
    int32_t status = target.cast_from(fn_clr_object_handle(self), static_cast<ClrHandle>(type_handle), &out);
    if (PyShCast_FailedAfterCall(out)) return nullptr;
    if (status == 0) {
        fn_release_clr_handle(out, false, nullptr);
        return PyShCast_Result(0, nullptr);
    }
    if (!wrpPyl_convcaps_clr_to_py_359C4ED8_Object) {
        fn_release_clr_handle(out, false, nullptr);
        PyErr_SetString(PyExc_RuntimeError, "the Object converter of kavrin.morrow is not available");
        return nullptr;
    }
    // A null handle skips the converter, so a nonzero status with null out gives that status and
    // no object, where finish_cast would give None.
    PyObject* value = out ? wrpPyl_convcaps_clr_to_py_359C4ED8_Object(out) : nullptr;
    if (!value) {
        fn_release_clr_handle(out, false, nullptr);
        if (PyErr_Occurred()) return nullptr;
        return PyShCast_Result(status, nullptr);
    }
    PyObject* result = PyShCast_Result(status, value);
    Py_DECREF(value);
    return result;
}
