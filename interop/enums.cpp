#include "interop/enums.h"

#include <climits>

#include "interop/casts.h"
#include "interop/clr_object.h"
#include "interop/descriptors.h"
#include "interop/errors.h"
#include "interop/identifiers.h"
#include "interop/markers.h"
#include "interop/object_values.h"
#include "interop/siblings.h"

namespace {

const char* width_name(PyShEnumWidth width) {
    switch (width) {
        case PyShEnumWidth::Int64: return "Int64";
        case PyShEnumWidth::UInt8: return "Byte";
        default: return "Int32";
    }
}

PyObject* value_to_int(PyShEnumWidth width, int64_t value) {
    // The widening casts have already sign-extended (Int32, Int64) or
    // zero-extended (Byte) the .NET value.
    if (width == PyShEnumWidth::UInt8) return PyLong_FromUnsignedLong(static_cast<unsigned long>(value & 0xFF));
    return PyLong_FromLongLong(static_cast<long long>(value));
}

// The integer of an enumeration member, in the width's range (OverflowError
// outside it: nothing is cut to the width). 1 or 0.
int int_to_value(PyShEnumWidth width, PyObject* obj, int64_t* out) {
    int overflow = 0;
    const long long v = PyLong_AsLongLongAndOverflow(obj, &overflow);
    if (v == -1 && PyErr_Occurred()) return 0;
    long long low = LLONG_MIN, high = LLONG_MAX;
    if (width == PyShEnumWidth::Int32) {
        low = INT32_MIN;
        high = INT32_MAX;
    } else if (width == PyShEnumWidth::UInt8) {
        low = 0;
        high = 255;
    }
    if (overflow > 0 || (!overflow && v > high)) {
        PyErr_Format(PyExc_OverflowError, "value too big to convert to '%s'", width_name(width));
        return 0;
    }
    if (overflow < 0 || v < low) {
        PyErr_Format(PyExc_OverflowError, "value too small to convert to '%s'", width_name(width));
        return 0;
    }
    *out = v;
    return 1;
}

PyObject* enum_class(const PyShEnumTarget& t) {
    if (*t.slot) return *t.slot;
    PyErr_Format(PyExc_RuntimeError, "the enumeration %s is not built", t.name);
    return nullptr;
}

// A handle made into a Python object by one of the kavrin.morrow converters;
// the handle is freed when no object is made.
PyObject* through_converter(PyShConvCapsClrToPy_t conv, const char* what, ClrHandle handle) {
    if (!conv) {
        fn_release_clr_handle(handle, false, nullptr);
        PyErr_Format(PyExc_RuntimeError, "the %s converter of kavrin.morrow is not available", what);
        return nullptr;
    }
    PyObject* result = conv(handle);
    if (!result) {
        fn_release_clr_handle(handle, false, nullptr);
        if (!PyErr_Occurred()) PyErr_Format(PyExc_RuntimeError, "the %s converter of kavrin.morrow failed", what);
    }
    return result;
}

// Tail of _cast_to and _cast_as after the entry.
PyObject* finish_cast(const PyShEnumTarget& t, int32_t status, int64_t value) {
    if (PyErr_Occurred()) return nullptr;
    if (status == 0) return PyShCast_Result(0, nullptr);
    PyObject* member = PyShEnum_FromValue(t, value);
    if (!member) {
        if (PyErr_Occurred()) return nullptr;
        return PyShCast_Result(status, nullptr);
    }
    PyObject* result = PyShCast_Result(status, member);
    Py_DECREF(member);
    return result;
}

// Python 3.11's IntFlag makes every negative value positive (it adds the
// class's bit mask plus one), so a .NET value with its top bit set would not
// come back as itself. The classes of flag enumerations get this _missing_,
// which keeps a negative value as it is and leaves all others to IntFlag.
const char kKeepNegativeSource[] =
    "def keep_negative(cls):\n"
    "    stock = cls._missing_\n"
    "    def _missing_(cls, value):\n"
    "        if isinstance(value, int) and value < 0:\n"
    "            names = [n for n, m in cls._member_map_.items()\n"
    "                     if m._name_ == n and m._value_ and m._value_ & value == m._value_]\n"
    "            pseudo = int.__new__(cls, value)\n"
    "            pseudo._value_ = value\n"
    "            pseudo._name_ = '|'.join(names) or None\n"
    "            return cls._value2member_map_.setdefault(value, pseudo)\n"
    "        return stock(value)\n"
    "    cls._missing_ = classmethod(_missing_)\n";

int keep_negative_flags(PyObject* cls) {
    if (PY_VERSION_HEX < 0x030B0000) return 0;
    static PyObject* fn = nullptr;
    if (!fn) {
        PyObject* globals = PyDict_New();
        if (!globals) return -1;
        if (PyDict_SetItemString(globals, "__builtins__", PyEval_GetBuiltins()) < 0) {
            Py_DECREF(globals);
            return -1;
        }
        PyObject* done = PyRun_String(kKeepNegativeSource, Py_file_input, globals, globals);
        if (!done) {
            Py_DECREF(globals);
            return -1;
        }
        Py_DECREF(done);
        fn = PyDict_GetItemString(globals, "keep_negative");
        Py_XINCREF(fn);
        Py_DECREF(globals);
        if (!fn) {
            PyErr_SetString(PyExc_SystemError, "the flag value fix could not be made");
            return -1;
        }
    }
    PyObject* r = PyObject_CallFunctionObjArgs(fn, cls, nullptr);
    if (!r) return -1;
    Py_DECREF(r);
    return 0;
}

PyObject* build(const PyShEnumDesc& d) {
    PyObject* base = PyShImport_ImportType("enum", d.flag ? PyWrpIdTypeName_IntFlag : PyWrpIdTypeName_IntEnum);
    if (!base) return nullptr;
    PyObject* pairs = PyTuple_New(static_cast<Py_ssize_t>(d.member_count));
    if (!pairs) {
        Py_DECREF(base);
        return nullptr;
    }
    for (size_t i = 0; i < d.member_count; ++i) {
        PyObject* pair = Py_BuildValue("(NN)", PyUnicode_FromString(d.members[i].name),
                                       value_to_int(d.width, d.members[i].value));
        if (!pair) {
            Py_DECREF(pairs);
            Py_DECREF(base);
            return nullptr;
        }
        PyTuple_SET_ITEM(pairs, static_cast<Py_ssize_t>(i), pair);
    }
    // The functional form of the enum module, told the module that will hold
    // the class (so that repr, pickle and help find it).
    PyObject* args = Py_BuildValue("(sN)", d.name, pairs);
    PyObject* kwargs = args ? Py_BuildValue("{ss}", "module", d.module) : nullptr;
    PyObject* cls = kwargs ? PyObject_Call(base, args, kwargs) : nullptr;
    Py_XDECREF(kwargs);
    Py_XDECREF(args);
    Py_DECREF(base);
    if (!cls) return nullptr;
    if (!PyType_Check(cls)) {
        Py_DECREF(cls);
        PyErr_Format(PyExc_TypeError, "the enum module did not make a class for %s", d.name);
        return nullptr;
    }
    if (d.flag && keep_negative_flags(cls) < 0) {
        Py_DECREF(cls);
        return nullptr;
    }
    PyTypeObject* type = reinterpret_cast<PyTypeObject*>(cls);
    if (!fn_set_castable_type_markattr(type, Py_Ellipsis)) {
        PyShlErr_TypeInitializationInternalError(-1021, type->tp_name);
        Py_DECREF(cls);
        return nullptr;
    }
    if (PyShDescr_InstallMethods(type, d.builtins) < 0) {
        Py_DECREF(cls);
        return nullptr;
    }
    // Only a complete class enters the slot, which keeps its own reference.
    Py_INCREF(cls);
    PyObject* old = *d.slot;
    *d.slot = cls;
    Py_XDECREF(old);
    return cls;
}

}  // namespace

PyHostState PyShEnum_ComputeState(bool host_not_valid, const std::string& message) {
    PyHostState state;
    if (host_not_valid) state.set_invalid(message, false);
    return state;
}

PyObject* PyShEnum_Build(const PyShEnumDesc& desc) {
    try {
        return build(desc);
    } catch (abi::__forced_unwind&) {
        throw;
    } catch (...) {
        fn_set_py_error_from_cpp_exception();
        return nullptr;
    }
}

int PyShEnum_ConvArg(const PyShEnumTarget& t, PyObject* obj, int64_t* out) {
    PyObject* cls = enum_class(t);
    if (!cls) return 0;
    if (!PyObject_TypeCheck(obj, reinterpret_cast<PyTypeObject*>(cls))) {
        PyErr_Format(PyExc_TypeError, "can't build %s value from '%s'", t.name, Py_TYPE(obj)->tp_name);
        return 0;
    }
    return int_to_value(t.width, obj, out);
}

PyObject* PyShEnum_FromValue(const PyShEnumTarget& t, int64_t value) {
    PyObject* cls = enum_class(t);
    if (!cls) return nullptr;
    PyObject* number = value_to_int(t.width, value);
    if (!number) return nullptr;
    PyObject* member = PyObject_CallFunctionObjArgs(cls, number, nullptr);
    Py_DECREF(number);
    return member;
}

PyObject* PyShEnum_TypeOf(const PyShEnumTarget& t) {
    if (t.invalid()) return nullptr;
    ClrHandle out = nullptr;
    t.type_of(&out);
    if (PyShCast_FailedAfterCall(out)) return nullptr;
    return through_converter(wrpPyl_convcaps_clr_to_py_C08ECFAB_Type, "Type", out);
}

PyObject* PyShEnum_CastTo(const PyShEnumTarget& t, PyObject* obj) {
    if (t.invalid()) return nullptr;
    VariantArg arg = {kHandleRefObject, nullptr};
    if (!fn_conv_py_obj_to_clr_gen_handle(obj, &arg)) {
        if (PyErr_Occurred()) return nullptr;
        return PyShCast_Result(0, nullptr);
    }
    int64_t value = 0;
    const int32_t status = t.cast_to(&arg, &value);
    return finish_cast(t, status, value);
}

PyObject* PyShEnum_CastFrom() { return PyShCast_Result(0, nullptr); }

PyObject* PyShEnum_ReinterpretObj(const PyShEnumTarget& t, PyObject* obj) {
    if (t.invalid()) return nullptr;
    void* src = nullptr;
    if (!wrpPyl_trancaps_py_to_clr_359C4ED8_Object || !wrpPyl_trancaps_py_to_clr_359C4ED8_Object(obj, &src)) {
        if (PyErr_Occurred()) return nullptr;
        PyErr_Format(PyExc_TypeError, "_reinterpret_obj() expects a .Net Object argument, got a %.100s object",
                     Py_TYPE(obj)->tp_name);
        return nullptr;
    }
    int64_t value = 0;
    t.reinterpret(static_cast<ClrHandle>(src), &value);
    if (PyErr_Occurred()) return nullptr;
    return PyShEnum_FromValue(t, value);
}

PyObject* PyShEnum_AsUniEnum(const PyShEnumTarget& t, PyObject* self) {
    if (t.invalid()) return nullptr;
    int64_t value = 0;
    if (!int_to_value(t.width, self, &value)) return nullptr;
    ClrHandle out = nullptr;
    t.as_uni_enum(value, &out);
    if (PyShCast_FailedAfterCall(out)) return nullptr;
    return through_converter(wrpPyl_convcaps_clr_to_py_738AFABA_Enum, "Enum", out);
}

PyObject* PyShEnum_CastAs(const PyShEnumTarget& t, PyObject* obj) {
    if (t.invalid()) return nullptr;
    ClrHandle src = nullptr;
    if (!fn_conv_py_obj_to_clr_refobj_not_null_handle(obj, &src)) {
        if (PyErr_Occurred()) return nullptr;
        return PyShCast_Result(0, nullptr);
    }
    int64_t value = 0;
    const int32_t status = t.cast_as(src, &value);
    return finish_cast(t, status, value);
}

PyObject* PyShEnum_IsAssignable(const PyShEnumTarget& t, PyObject* obj) {
    if (t.invalid()) return nullptr;
    ClrHandle src = nullptr;
    if (!fn_conv_py_obj_to_clr_refobj_not_null_handle(obj, &src)) {
        if (PyErr_Occurred()) return nullptr;
        Py_RETURN_FALSE;
    }
    const int32_t answer = t.is_assignable(src);
    if (PyErr_Occurred()) return nullptr;
    return PyBool_FromLong(answer != 0);
}

PyObject* PyShEnum_GetType(const PyShEnumTarget& t, PyObject* self) {
    if (t.invalid()) return nullptr;
    int64_t value = 0;
    if (!int_to_value(t.width, self, &value)) return nullptr;
    ClrHandle out = nullptr;
    t.get_type(value, &out);
    if (PyShCast_FailedAfterCall(out)) return nullptr;
    return through_converter(wrpPyl_convcaps_clr_to_py_C08ECFAB_Type, "Type", out);
}
