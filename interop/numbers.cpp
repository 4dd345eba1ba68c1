/*
 * Converts numbers between Python objects and fixed-width C++ values in two ways. The fn_conv
 * functions are strict: they check the object's type first, then its range, and return 0 with an
 * error set or 1 with *out written. The fn_read functions, registered as callbacks at the end
 * together with the fn_write ones, are looser: they take bools as integers, for instance. In both,
 * -1 from a Python C API call is a legal value as well as the failure mark, so PyErr_Occurred
 * decides.
 */
#include "interop/numbers.h"

#include <cfloat>
#include <cmath>

#include "interop/siblings.h"
#include "interop/static_callbacks.h"

namespace {

// The name of the enumeration metaclass: EnumMeta exists on every Python
// (EnumType is only its 3.11 alias). Interned on first use; NULL with an
// error set when it cannot be made (tried again next time).
PyObject* enum_meta_name()
{
    static PyObject* name = nullptr;
    if (!name) name = PyUnicode_InternFromString("EnumMeta");
    return name;
}

// 1 when the type of `obj` is an enumeration, 0 when not, -1 with an error.
int is_enum_member(PyObject* obj)
{
    PyObject* meta = PyShImport_ImportType("enum", enum_meta_name());
    if (!meta) return -1;
    // Tests the object's class, not the object: for a member of an IntEnum class Color, the class
    // Color is itself an instance of EnumMeta.
    const int result = PyObject_IsInstance(reinterpret_cast<PyObject*>(Py_TYPE(obj)), meta);
    Py_DECREF(meta);
    return result;
}

// The acceptance test of every integer converter, raising TypeError
// "can't build '<.NET type>' from '<type>'" for a refused object.
bool accept_integer(PyObject* obj, const char* type_name)
{
    const int ok = PyShLong_Check(obj);
    if (ok > 0) return true;
    // On -1 the failed check has already set its own error, which must not be replaced by this
    // one.
    if (ok == 0)
        PyErr_Format(PyExc_TypeError, "can't build '%s' from '%s'", type_name, Py_TYPE(obj)->tp_name);
    return false;
}

// Two limits apply: PyLong_AsLong raises OverflowError for what doesn't fit a long, then the range
// check narrows to Target. For SByte, 300 gets through the first step and is stopped by the
// second.
template <typename Target>
int convert_signed(PyObject* obj, Target* out, const char* type_name)
{
    if (!accept_integer(obj, type_name)) return 0;
    const long value = PyLong_AsLong(obj);
    if (value == -1 && PyErr_Occurred()) return 0;
    if (!fn_check_int_range<Target>("value", type_name, value)) return 0;
    *out = static_cast<Target>(value);
    return 1;
}

template <typename Target>
int convert_unsigned(PyObject* obj, Target* out, const char* type_name)
{
    if (!accept_integer(obj, type_name)) return 0;
    const unsigned long value = PyLong_AsUnsignedLong(obj);
    // A negative integer fails in the call above with OverflowError, so it can't wrap round to a
    // large unsigned value.
    if (value == static_cast<unsigned long>(-1) && PyErr_Occurred()) return 0;
    if (!fn_check_int_range<Target>("value", type_name, value)) return 0;
    *out = static_cast<Target>(value);
    return 1;
}

// Float subclasses pass; integers don't, so 1 is refused where 1.0 is accepted.
bool accept_float(PyObject* obj, const char* type_name)
{
    if (PyFloat_Check(obj)) return true;
    PyErr_Format(PyExc_TypeError, "can't build '%s' from '%s'", type_name, Py_TYPE(obj)->tp_name);
    return false;
}

// The nearest float, infinities beyond its range (rounding to nearest, as the
// hardware conversion does, without the undefined out-of-range cast).
float narrow_to_float(double value)
{
    // NaN and infinities skip this branch, as the plain cast keeps them.
    if (std::isfinite(value) && std::fabs(value) > FLT_MAX) {
        // halfway between FLT_MAX and the next power of two rounds up
        const double halfway = static_cast<double>(FLT_MAX) + std::ldexp(1.0, 103);
        // FLT_MAX is 2^128 - 2^104, so halfway is 2^128 - 2^103, which a double holds exactly.
        // 1e39 lies above it and gives infinity, -1e39 gives minus infinity, and a value just over
        // FLT_MAX gives FLT_MAX.
        const float magnitude = std::fabs(value) >= halfway ? HUGE_VALF : FLT_MAX;
        return value < 0 ? -magnitude : magnitude;
    }
    return static_cast<float>(value);
}

}  // namespace

// Has three results, so callers must test for > 0: -1 means the enumeration lookup failed with an
// error set. A plain int is answered at once without the import. True is refused although bool
// derives from int, and another int subclass passes only when it is an enumeration.
int PyShLong_Check(PyObject* obj)
{
    PyTypeObject* type = Py_TYPE(obj);
    if (type == &PyLong_Type) return 1;
    if (!PyLong_Check(obj) || type == &PyBool_Type) return 0;
    return is_enum_member(obj);
}

int fn_conv_py_long_to_clr_int8(PyObject* obj, int8_t* out) { return convert_signed(obj, out, "SByte"); }
int fn_conv_py_ulong_to_clr_uint8(PyObject* obj, uint8_t* out) { return convert_unsigned(obj, out, "Byte"); }
int fn_conv_py_long_to_clr_int16(PyObject* obj, int16_t* out) { return convert_signed(obj, out, "Int16"); }
int fn_conv_py_ulong_to_clr_uint16(PyObject* obj, uint16_t* out) { return convert_unsigned(obj, out, "UInt16"); }
int fn_conv_py_long_to_clr_int32(PyObject* obj, int32_t* out) { return convert_signed(obj, out, "Int32"); }
int fn_conv_py_ulong_to_clr_uint32(PyObject* obj, uint32_t* out) { return convert_unsigned(obj, out, "UInt32"); }

int fn_conv_py_long_to_clr_int64(PyObject* obj, int64_t* out)
{
    if (!accept_integer(obj, "Int64")) return 0;
    const long long value = PyLong_AsLongLong(obj);
    if (value == -1 && PyErr_Occurred()) return 0;
    *out = value;
    return 1;
}

int fn_conv_py_ulong_to_clr_uint64(PyObject* obj, uint64_t* out)
{
    if (!accept_integer(obj, "UInt64")) return 0;
    const unsigned long long value = PyLong_AsUnsignedLongLong(obj);
    // 2^64 - 1 is valid and equals the failure mark, so only a pending error makes it a failure.
    if (value == static_cast<unsigned long long>(-1) && PyErr_Occurred()) return 0;
    *out = value;
    return 1;
}

int fn_conv_py_bool_to_clr_bool(PyObject* obj, bool* out)
{
    if (!PyBool_Check(obj)) {
        PyErr_Format(PyExc_TypeError, "can't build bool from '%s'", Py_TYPE(obj)->tp_name);
        return 0;
    }
    *out = obj == Py_True;
    return 1;
}

int fn_conv_py_float_to_clr_double(PyObject* obj, double* out)
{
    if (!accept_float(obj, "Double")) return 0;
    *out = PyFloat_AS_DOUBLE(obj);
    return 1;
}

int fn_conv_py_float_to_clr_float(PyObject* obj, float* out)
{
    if (!accept_float(obj, "Single")) return 0;
    *out = narrow_to_float(PyFloat_AS_DOUBLE(obj));
    return 1;
}

bool fn_read_py_bool(PyObject* obj) { return PyObject_IsTrue(obj) > 0; }

// The result tells how to read *out: 1 for a value in int32 range, 2 for int64, 3 for an unsigned
// value whose bits must be read back as uint64_t. So 5 gives 1, 3000000000 gives 2, and 2^63 gives
// 3 with *out negative. Anything wider, such as 2^64, ends in the TypeError below.
int fn_read_py_vers_long(PyObject* obj, int64_t* out)
{
    // Only integers: the readers of older Pythons would otherwise truncate a
    // float through its __int__.
    if (PyLong_Check(obj)) {
        const long small = PyLong_AsLong(obj);
        // A long has 64 bits on some platforms, so the int32 limits are tested explicitly.
        if (!(small == -1 && PyErr_Occurred()) && small >= INT32_MIN && small <= INT32_MAX) {
            *out = small;
            return 1;
        }
        // Each failed attempt may leave an OverflowError, which would make the next PyErr_Occurred
        // test misread a good -1.
        PyErr_Clear();
        const long long wide = PyLong_AsLongLong(obj);
        if (!(wide == -1 && PyErr_Occurred())) {
            *out = wide;
            return 2;
        }
        PyErr_Clear();
        const unsigned long long uwide = PyLong_AsUnsignedLongLong(obj);
        if (!(uwide == static_cast<unsigned long long>(-1) && PyErr_Occurred())) {
            *out = static_cast<int64_t>(uwide);
            return 3;
        }
        PyErr_Clear();
    }
    PyErr_Format(PyExc_TypeError, "can't build integer value from '%s'", Py_TYPE(obj)->tp_name);
    return 0;
}

// PyFloat_AsDouble also accepts integers and objects with __float__, unlike
// fn_conv_py_float_to_clr_double.
int fn_read_py_double(PyObject* obj, double* out)
{
    const double value = PyFloat_AsDouble(obj);
    if (value == -1.0 && PyErr_Occurred()) return 0;
    *out = value;
    return 1;
}

PyObject* fn_write_py_bool(int32_t value) { return PyBool_FromLong(value != 0); }
PyObject* fn_write_py_long(int32_t value) { return PyLong_FromLong(value); }
PyObject* fn_write_py_ulong(uint32_t value) { return PyLong_FromUnsignedLong(value); }
PyObject* fn_write_py_longlong(int64_t value) { return PyLong_FromLongLong(value); }
PyObject* fn_write_py_ulonglong(uint64_t value) { return PyLong_FromUnsignedLongLong(value); }
PyObject* fn_write_py_double(double value) { return PyFloat_FromDouble(value); }

// Read and write callbacks are numbered separately, each from 1, in the order of the functions
// above.
KAVRIN_STATIC_CALLBACK(m_py_read_callbacks, 1, fn_read_py_bool);
KAVRIN_STATIC_CALLBACK(m_py_read_callbacks, 2, fn_read_py_vers_long);
KAVRIN_STATIC_CALLBACK(m_py_read_callbacks, 3, fn_read_py_double);
KAVRIN_STATIC_CALLBACK(m_py_write_callbacks, 1, fn_write_py_bool);
KAVRIN_STATIC_CALLBACK(m_py_write_callbacks, 2, fn_write_py_long);
KAVRIN_STATIC_CALLBACK(m_py_write_callbacks, 3, fn_write_py_ulong);
KAVRIN_STATIC_CALLBACK(m_py_write_callbacks, 4, fn_write_py_longlong);
KAVRIN_STATIC_CALLBACK(m_py_write_callbacks, 5, fn_write_py_ulonglong);
KAVRIN_STATIC_CALLBACK(m_py_write_callbacks, 6, fn_write_py_double);
