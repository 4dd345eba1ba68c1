// The binding scheme of the library's class types: per-type host classes,
// validity states, type objects with construction and converters, member
// wrappers with overload dispatch, properties, static class attributes and
// the module initialisation scheme.
//
// Everything that is behaviour lives here, once. The generator (tools/gen)
// emits per type only tables and one-line functions that call the templates
// below with the type's host, slot indices and value kinds:
//
//   KAVRIN_TYPE_HOST(PyHost_cs_AD5CDC32_BounceResult, 12, PyShCastKind::GeneratedClass, false);
//   struct wrpPyBnd_AD5CDC32_BounceResult {                     // the type's traits
//       using Host = PyHost_cs_AD5CDC32_BounceResult;
//       static constexpr PyTypeObject* type = &wrpPy_tyds_AD5CDC32_BounceResult;
//       static constexpr const char* short_name = "BounceResult";
//       ...
//   };
//   using wrpPyB_AD5CDC32_BounceResult = PyShBndType<wrpPyBnd_AD5CDC32_BounceResult>;
//   constexpr const PyShBndTypeAccess& T_AD5CDC32 = wrpPyB_AD5CDC32_BounceResult::access;
//   const PyShBndMember k_mb_AD5CDC32[] = {{&T_AD5CDC32, 3, -1, "reason"}, ...};  // per member a row
//   PyGetSetDef wrpPy_typd_AD5CDC32_BounceResult_AD5CDC32[] = {
//       KAVRIN_BND_MEMBER("reason", k_mb_AD5CDC32[0], &PyShBnd_Get<PyShBndString>, nullptr), ...
//
// Value kinds (PyShBnd<Kind>) say how one .NET type crosses: the storage the
// "O&" converter fills, what the entry receives, what the entry returns (or
// writes into a trailing out record) and how that becomes a Python object.
// The generator's value-kind registry (tools/gen/kinds.py) names the kind of
// each built-in value type of the descriptions.
// Member templates are instantiated per value signature, so every member of
// every type with the same signature shares one body.
//
// Conventions kept by every template (the contract of the interop assembly):
// out records are preset before the call; after every call into .NET a
// pending Python error fails the member, whatever the entry returned; a null
// Python object returned without an error is None; no C++ exception leaves a
// function that Python calls.
#pragma once

#include <Python.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>

#include "host/host_classes.h"
#include "interop/casts.h"
#include "interop/clr_object.h"
#include "interop/datetime.h"
#include "interop/decimal_guid.h"
#include "interop/errors.h"
#include "interop/host_state.h"
#include "interop/numbers.h"
#include "interop/object_values.h"
#include "interop/protocols.h"
#include "interop/siblings.h"
#include "interop/bytes.h"
#include "interop/stream.h"
#include "interop/strings.h"

// ============================================================================
// Per-type host classes
// ============================================================================

// Base of the per-type host classes PyHost_cs_<key>_<Type>: N entries bound
// in slot order through HostClass<N> when the singleton is made (first use),
// the cast entries of the kind at the end of the slots, and the typed
// accessors of those cast entries that the cast methods (casts.h) call.
template <size_t N, PyShCastKind K, bool RealCastFrom>
class PyShTypeHost : public HostClass<N> {
public:
    static constexpr size_t kEntryCount = N;
    static constexpr size_t kCastCount =
        K == PyShCastKind::StaticClass ? 1
        : (K == PyShCastKind::GeneratedInterface || K == PyShCastKind::InterfaceProtocol) ? 4
        : RealCastFrom ? 6 : 5;
    static_assert(N >= kCastCount, "a host holds at least its cast entries");
    static constexpr size_t kCastBase = N - kCastCount;

    // The slot array (null slots from the first entry that failed to bind).
    void* const* slots() const { return this->slots_; }

    // ---- cast entries, at kCastBase in the fixed order of the kind ----------
    // class:           TypeOf, CastTo, ReInterpretObj, CastAs, IsAssignable
    // class_cast_from: TypeOf, CastTo, CastFrom, ReInterpretObj, CastAs, IsAssignable
    // interface:       TypeOf, CastTo, CastAs, IsAssignable
    // static class:    TypeOf
    int32_t btp_TypeOf(ClrHandle* out) const { return call<int32_t (*)(ClrHandle*)>(0)(out); }
    int32_t btp_CastTo(const VariantArg* src, ClrHandle* out) const {
        return call<int32_t (*)(const VariantArg*, ClrHandle*)>(1)(src, out);
    }
    int32_t btp_CastFrom(ClrHandle self, ClrHandle type, ClrHandle* out) const {
        return call<int32_t (*)(ClrHandle, ClrHandle, ClrHandle*)>(2)(self, type, out);
    }
    int32_t btp_ReInterpretObj(ClrHandle src, ClrHandle* out) const {
        return call<int32_t (*)(ClrHandle, ClrHandle*)>(RealCastFrom ? 3 : 2)(src, out);
    }
    // Generated classes take a handle; interfaces a VariantArg.
    int32_t btp_CastAs(ClrHandle src, ClrHandle* out) const {
        return call<int32_t (*)(ClrHandle, ClrHandle*)>(RealCastFrom ? 4 : 3)(src, out);
    }
    int32_t btp_CastAs(const VariantArg* src, ClrHandle* out) const {
        return call<int32_t (*)(const VariantArg*, ClrHandle*)>(2)(src, out);
    }
    int32_t btp_IsAssignable(ClrHandle src) const {
        return call<int32_t (*)(ClrHandle)>(RealCastFrom ? 5 : 4)(src);
    }
    int32_t btp_IsAssignable(const VariantArg* src) const { return call<int32_t (*)(const VariantArg*)>(3)(src); }

protected:
    PyShTypeHost(const char* class_name, const char* const (&names)[N]) : HostClass<N>(class_name, names) {}

private:
    template <class F>
    F call(size_t cast_index) const {
        return this->template slot<F>(kCastBase + cast_index);
    }
};

// Declares a per-type host class; KAVRIN_TYPE_HOST_DEFINE gives its interop
// class name and entry names (slot order) and the singleton.
#define KAVRIN_TYPE_HOST(Name, Count, Kind, RealCastFrom)                 \
    class Name : public PyShTypeHost<Count, Kind, RealCastFrom> {         \
    public:                                                               \
        static const Name* get_instance();                                \
        static const char kInteropClass[];                                \
        static const char* const kEntries[Count];                         \
                                                                          \
    private:                                                              \
        Name() : PyShTypeHost<Count, Kind, RealCastFrom>(kInteropClass, kEntries) {} \
    }

#define KAVRIN_TYPE_HOST_DEFINE(Name, InteropClass, ...) \
    const char Name::kInteropClass[] = InteropClass;     \
    const char* const Name::kEntries[] = {__VA_ARGS__};  \
    const Name* Name::get_instance() {                   \
        static const Name host;                          \
        return &host;                                    \
    }

// ============================================================================
// Value kinds
// ============================================================================
// A kind offers, as far as it is used as a parameter:
//   storage               what the converter fills (preset by preset())
//   static int convert(PyObject*, void*)      the "O&" converter
//   arg_t arg(storage&)   what the entry receives
//   static bool refuses(PyObject*)            the cheap type test of the
//                         dispatcher: true only when convert() would refuse
//                         the object for certain (no Python code run, no
//                         error set); false when it cannot tell. A kind
//                         without it is never refused this way.
// and as a result, either a direct one
//   ret_t                 what the entry returns;  PyObject* to_py(ret_t)
// or, with `static constexpr bool out_result = true`, a trailing out record
//   out_t                 preset by preset_out(); PyObject* out_to_py(out_t&)
// A parameter that crosses as several entry arguments (a nullable value's
// flag and value, a by-reference value and its out slots) names them:
//   std::tuple<...> args(storage&)
// and one that owes the caller something after the call (a by-reference
// value written back into its list) has
//   int finish(storage&)  0, or -1 with an error; run after the result is made
// A result of another shape (a nullable value: the has-value flag through a
// pointer beside the value) has its own io_t (see pyshbnd::ResultIo).

using PyShBndConverter = int (*)(PyObject*, void*);

struct PyShBndVoid {
    static constexpr bool out_result = false;
    using ret_t = void;
};

// A ready Python object made by .NET (strings); a null without error is None.
struct PyShBndPyObject {
    static constexpr bool out_result = false;
    using ret_t = PyObjectPtr;
    static PyObject* to_py(ret_t value) {
        if (value) return static_cast<PyObject*>(value);
        Py_RETURN_NONE;
    }
    // A result that is not converted (an error is pending after the call).
    static void release(ret_t value) { Py_XDECREF(static_cast<PyObject*>(value)); }
    // As an indexer's item (the out slot of "btp_SqGetItem").
    static void preset(ret_t& value) { value = nullptr; }
};

struct PyShBndString : PyShBndPyObject {
    using PyShBndPyObject::preset;
    using storage = PyStringArg;
    using arg_t = const PyStringArg*;
    static void preset(storage& s) { s = PyStringArg{-1, 0, nullptr}; }
    static int convert(PyObject* obj, void* out) {
        return fn_conv_py_string_to_clr_string(obj, static_cast<PyStringArg*>(out));
    }
    static bool refuses(PyObject* obj) { return obj != Py_None && !PyUnicode_Check(obj); }
    static arg_t arg(storage& s) { return &s; }
};

// Boolean: a bool argument; a one-byte result, non-zero is True.
struct PyShBndBoolean {
    static constexpr bool out_result = false;
    using storage = bool;
    using arg_t = uint8_t;
    using ret_t = uint8_t;
    static void preset(storage& s) { s = false; }
    static int convert(PyObject* obj, void* out) { return fn_conv_py_bool_to_clr_bool(obj, static_cast<bool*>(out)); }
    static bool refuses(PyObject* obj) { return !PyBool_Check(obj); }
    static arg_t arg(storage& s) { return s ? 1 : 0; }
    static PyObject* to_py(ret_t value) { return PyBool_FromLong(value != 0); }
};

template <class T, int (*Conv)(PyObject*, T*)>
struct PyShBndInteger {
    static constexpr bool out_result = false;
    using storage = T;
    using arg_t = T;
    using ret_t = T;
    static void preset(storage& s) { s = 0; }
    static int convert(PyObject* obj, void* out) { return Conv(obj, static_cast<T*>(out)); }
    // an int or an enumeration member (an int subclass), never a bool
    static bool refuses(PyObject* obj) { return !PyLong_Check(obj) || PyBool_Check(obj); }
    static arg_t arg(storage& s) { return s; }
    static PyObject* to_py(ret_t value) {
        if (std::is_signed<T>::value) return PyLong_FromLongLong(static_cast<long long>(value));
        return PyLong_FromUnsignedLongLong(static_cast<unsigned long long>(value));
    }
};
using PyShBndInt32 = PyShBndInteger<int32_t, fn_conv_py_long_to_clr_int32>;
using PyShBndInt64 = PyShBndInteger<int64_t, fn_conv_py_long_to_clr_int64>;
// Int16 results are sign-extended; UInt16 and UInt32 results read back
// non-negative. The unsigned converters refuse a negative int (OverflowError).
using PyShBndInt16 = PyShBndInteger<int16_t, fn_conv_py_long_to_clr_int16>;
using PyShBndUInt16 = PyShBndInteger<uint16_t, fn_conv_py_ulong_to_clr_uint16>;
using PyShBndUInt32 = PyShBndInteger<uint32_t, fn_conv_py_ulong_to_clr_uint32>;

struct PyShBndDouble {
    static constexpr bool out_result = false;
    using storage = double;
    using arg_t = double;
    using ret_t = double;
    static void preset(storage& s) { s = 0.0; }
    static int convert(PyObject* obj, void* out) {
        return fn_conv_py_float_to_clr_double(obj, static_cast<double*>(out));
    }
    static bool refuses(PyObject* obj) { return !PyFloat_Check(obj); }
    static arg_t arg(storage& s) { return s; }
    static PyObject* to_py(ret_t value) { return PyFloat_FromDouble(value); }
};

// Single: a float narrowed to 32 bits in; widened to a Python float out.
struct PyShBndSingle {
    static constexpr bool out_result = false;
    using storage = float;
    using arg_t = float;
    using ret_t = float;
    static void preset(storage& s) { s = 0.0f; }
    static int convert(PyObject* obj, void* out) { return fn_conv_py_float_to_clr_float(obj, static_cast<float*>(out)); }
    static arg_t arg(storage& s) { return s; }
    static PyObject* to_py(ret_t value) { return PyFloat_FromDouble(static_cast<double>(value)); }
};

// A value of N words crossing by pointer both ways (the argument as the
// converter filled it, the result written into a trailing record):
// Guid, the 16 bytes of UUID.bytes_le; Decimal, the four-word record
// (mantissa low, middle, high, flags).
template <class Word, size_t N, int (*Conv)(PyObject*, Word*), PyObject* (*ToPy)(const Word*)>
struct PyShBndWords {
    struct record {
        Word words[N];
    };
    static constexpr bool out_result = true;
    using storage = record;
    using arg_t = const Word*;
    using out_t = record;
    static void preset(storage& s) { s = record{}; }
    static int convert(PyObject* obj, void* out) { return Conv(obj, static_cast<record*>(out)->words); }
    static arg_t arg(storage& s) { return s.words; }
    static void preset_out(out_t& r) { r = record{}; }
    static void release_out(out_t&) {}
    static PyObject* out_to_py(const out_t& r) { return ToPy(r.words); }
};
using PyShBndGuid = PyShBndWords<uint8_t, 16, fn_conv_py_uuid_to_clr_guid, fn_conv_clr_guid_to_py_uuid>;
using PyShBndDecimal =
    PyShBndWords<uint32_t, 4, fn_conv_py_decimal_to_clr_decimal, fn_conv_clr_decimal_to_py_decimal>;

// DateTimeOffset results: the two-word record (clock ticks, offset ticks),
// an aware datetime with a fixed-offset time zone.
struct PyShBndDateTimeOffset {
    static constexpr bool out_result = true;
    using out_t = ClrDateTimeOffsetRecord;
    static void preset_out(out_t& r) { r = ClrDateTimeOffsetRecord{0, 0}; }
    static void release_out(out_t&) {}
    static PyObject* out_to_py(const out_t& r) { return fn_conv_clr_datetimeoffset_to_py_datetime(&r); }
};

// DateTime: int64 ticks in; the two-word record out.
struct PyShBndDateTime {
    static constexpr bool out_result = true;
    using storage = int64_t;
    using arg_t = int64_t;
    using out_t = ClrDateTimeRecord;
    static void preset(storage& s) { s = 0; }
    static int convert(PyObject* obj, void* out) { return fn_conv_py_datetime_to_clr_datetime(obj, out); }
    static bool refuses(PyObject* obj) { return fn_refuses_py_datetime(obj); }
    static arg_t arg(storage& s) { return s; }
    static void preset_out(out_t& r) { r = ClrDateTimeRecord{0, 0}; }
    static void release_out(out_t&) {}
    static PyObject* out_to_py(const out_t& r) { return fn_conv_clr_datetime_to_py_datetime(&r); }
};

// TimeSpan: int64 ticks both ways.
struct PyShBndTimeSpan {
    static constexpr bool out_result = false;
    using storage = int64_t;
    using arg_t = int64_t;
    using ret_t = int64_t;
    static void preset(storage& s) { s = 0; }
    static int convert(PyObject* obj, void* out) { return fn_conv_py_datetimedelta_to_clr_timespan(obj, out); }
    static bool refuses(PyObject* obj) { return fn_refuses_py_timedelta(obj); }
    static arg_t arg(storage& s) { return s; }
    static PyObject* to_py(ret_t value) { return fn_conv_clr_timespan_to_py_datetimedelta(value); }
};

// An argument that crosses as a VariantArg filled by converter `Conv`.
template <PyShBndConverter Conv>
struct PyShBndHandleArg {
    using storage = VariantArg;
    using arg_t = const VariantArg*;
    static void preset(storage& s) { s = VariantArg{kHandleRefObject, nullptr}; }
    static int convert(PyObject* obj, void* out) { return Conv(obj, out); }
    static arg_t arg(storage& s) { return &s; }
};

// Object: a VariantArg of the object numbering in; out, the ready Python
// object that .NET made through the registered writers (None for null).
struct PyShBndObject : PyShBndHandleArg<&fn_conv_py_variant_to_clr_variant>, PyShBndPyObject {
    using PyShBndHandleArg<&fn_conv_py_variant_to_clr_variant>::preset;
    using PyShBndPyObject::preset;
};

// The non-generic IEnumerable: the iterable argument converter (a handle
// VariantArg, or a Python iterable that .NET drives).
struct PyShBndIterable : PyShBndHandleArg<&wrpPye_conv_py_to_clr_iterable> {};

// System.Enum, any enumeration: the Enum converter of the kavrin.morrow
// capsule fills a pointer-sized value and may attach an interim object,
// which the builder releases after the call (whatever its outcome).
struct PyShBndAnyEnum {
    using storage = PyInterimArgBuilder;
    using arg_t = void*;
    static void preset(storage& s) {
        s.value = nullptr;
        Py_CLEAR(s.interim);
    }
    static int convert(PyObject* obj, void* out) {
        if (!wrpPyl_convcaps_py_to_clr_738AFABA_Enum) {
            PyErr_SetString(PyExc_SystemError, "the Enum converter of kavrin.morrow is not taken");
            return 0;
        }
        return wrpPyl_convcaps_py_to_clr_738AFABA_Enum(obj, out) ? 1 : 0;
    }
    static arg_t arg(storage& s) { return s.value; }
};

// A bound class: its argument converter in, a handle wrapped in exactly the
// declared type out (None for a null handle).
template <PyTypeObject* Type, PyShBndConverter Conv = nullptr>
struct PyShBndClass {
    static constexpr bool out_result = false;
    using storage = ClrHandle;
    using arg_t = ClrHandle;
    using ret_t = ClrHandle;
    static void preset(storage& s) { s = nullptr; }
    static int convert(PyObject* obj, void* out) { return Conv(obj, out); }
    // PyShBnd_ConvClassArg: None, an instance of the type or a subtype, or a
    // wrapper of a reference object (which .NET then decides on)
    static bool refuses(PyObject* obj) {
        if (obj == Py_None || PyObject_TypeCheck(obj, Type)) return false;
        int kind = 0;
        return !fn_is_clr_wrapper(obj, &kind) || kind != 0;
    }
    static arg_t arg(storage& s) { return s; }
    static PyObject* to_py(ret_t value) { return fn_conv_clr_clsobj_to_py_clsobj(value, Type); }
    static void release(ret_t value) { fn_release_clr_handle(value, false, nullptr); }
    // As a by-reference value: .NET also writes the handle into a pin holder
    // that frees it when the call fails before the value is made.
    static constexpr bool pinned_out = true;
};

// A bound interface: its argument converter (a VariantArg: kind and
// handle) in; out, the PyObjectOutArg that the entry fills, wrapped by its
// run-time type when that type lists the interface in _implicit_interfaces,
// else as the interface type.
template <PyTypeObject* Type, PyShBndConverter Conv>
struct PyShBndInterface : PyShBndHandleArg<Conv> {
    // PyShBnd_ConvInterfaceArg: None, an object of exactly the type, or any
    // wrapper (its interface set or .NET decides)
    static bool refuses(PyObject* obj) {
        return obj != Py_None && Py_TYPE(obj) != Type && !fn_is_clr_wrapper(obj, nullptr);
    }
    static constexpr bool out_result = true;
    using out_t = PyObjectOutArg;
    static void preset_out(out_t& r) { r = PyObjectOutArg{nullptr, 0}; }
    static void release_out(out_t& r) { fn_release_clr_handle(r.handle, false, nullptr); }
    static PyObject* out_to_py(const out_t& r) { return fn_conv_clr_ifcimpl_to_py_ifcimpl(r, Type); }
};

// A result that the entry writes into a PyCollectionArg, made a Python
// object by `Wrap` with the declared type. A Python object handed back
// (kind 2) is borrowed: nothing to free.
template <PyObject* (*Wrap)(const PyCollectionArg&, PyTypeObject*), PyTypeObject* Type>
struct PyShBndRecordResult {
    static constexpr bool out_result = true;
    using out_t = PyCollectionArg;
    static void preset_out(out_t& r) { r = PyCollectionArg{kHandleRefObject, PyObjectOutArg{nullptr, 0}}; }
    static void release_out(out_t& r) {
        if (r.kind != kHandlePyDriven) fn_release_clr_handle(r.value.handle, false, nullptr);
    }
    static PyObject* out_to_py(const out_t& r) { return Wrap(r, Type); }
};

// Stream: the stream argument converter. As a result, an abstract-class
// result of declared type _StreamWrapper: a Python stream that was handed in
// comes back as that same object, a .NET stream as the type registered for
// its run-time type, else as _StreamWrapper.
// In a dispatch, the stream argument taken last is remembered (see
// PyShBndStreamMemo), so that the later attempts that take the same object
// do not examine it again.
struct PyShBndStream : PyShBndHandleArg<&wrpPye_conv_py_to_clr_stream>,
                       PyShBndRecordResult<&fn_conv_clr_absobj_to_py_absobj, &PyShStreamWrapper_Type> {
    static int convert(PyObject* obj, void* out);
};

// Byte[]: a borrowed buffer of a bytes-like object, released when the
// member returns (the builder's scope).
// Out, the bytearray that .NET made through the bytes builder (None for null).
struct PyShBndBytes : PyShBndPyObject {
    using PyShBndPyObject::preset;
    using storage = PyBytesArgBuilder;
    using arg_t = PyBytesArg*;
    static void preset(storage&) {}
    static int convert(PyObject* obj, void* out) {
        return fn_conv_py_bytes_to_clr_bytes(obj, static_cast<PyBytesArgBuilder*>(out));
    }
    static bool refuses(PyObject* obj) { return obj != Py_None && !PyObject_CheckBuffer(obj); }
    static arg_t arg(storage& s) { return s.get_info(); }
};

// A generic collection of _wrpgen._generic (`Type` its wrapper type, `Conv`
// the instantiation's argument converter; either may be null when the
// instantiation has no such role, and the description then refuses the
// use). In: the converter's VariantArg (a handle, a Python list .NET drives,
// a sized sequence). Out: the PyCollectionArg, wrapped by its run-time type
// when the record asks for it and that type is registered, else in `Type`.
template <PyTypeObject* Type, PyShBndConverter Conv>
struct PyShBndGeneric : PyShBndHandleArg<Conv>, PyShBndRecordResult<&fn_conv_clr_btpobj_to_py_btpobj, Type> {};

// The same argument; out, the interface rule: a PyCollectionArg whose Python
// object (kind 2) comes back unchanged, else the registered run-time type
// only when it lists `Type` in _implicit_interfaces, else `Type` (a
// value-type object boxed first).
template <PyTypeObject* Type, PyShBndConverter Conv>
struct PyShBndGenericIface : PyShBndHandleArg<Conv>, PyShBndRecordResult<&fn_conv_clr_ifcimpl_to_py_ifcimpl_wps, Type> {};

// The same argument; out, a returned handle wrapped as exactly `Type` (None
// for null), whatever its run-time type.
template <PyTypeObject* Type, PyShBndConverter Conv>
struct PyShBndGenericExact : PyShBndHandleArg<Conv> {
    static constexpr bool out_result = false;
    using ret_t = ClrHandle;
    static PyObject* to_py(ret_t value) { return fn_conv_clr_clsobj_to_py_clsobj(value, Type); }
    static void release(ret_t value) { fn_release_clr_handle(value, false, nullptr); }
};

// The result of a constructor: the new object's handle.
struct PyShBndCtor {
    static constexpr bool out_result = false;
    using ret_t = ClrHandle;
};

// ============================================================================
// Calling an entry
// ============================================================================

namespace pyshbnd {

// Whether a kind's direct result owns something (a Python object or a .NET
// handle) that R::release frees when the result is not converted.
template <class R, class = void>
struct has_release : std::false_type {};
template <class R>
struct has_release<R, std::void_t<decltype(R::release(std::declval<typename R::ret_t>()))>> : std::true_type {};

// ---- what an entry receives for one parameter ------------------------------------
// One argument (arg()) unless the kind names several (args(): a tuple).
template <class P, class = void>
struct has_args : std::false_type {};
template <class P>
struct has_args<P, std::void_t<decltype(P::args(std::declval<typename P::storage&>()))>> : std::true_type {};

template <class P>
auto entry_args(typename P::storage& s) {
    if constexpr (has_args<P>::value)
        return P::args(s);
    else
        return std::tuple<typename P::arg_t>(P::arg(s));
}

// The caller's part after the call (a by-reference value written back).
template <class P, class = void>
struct has_finish : std::false_type {};
template <class P>
struct has_finish<P, std::void_t<decltype(P::finish(std::declval<typename P::storage&>()))>> : std::true_type {};

template <class P>
int finish(typename P::storage& s) {
    if constexpr (has_finish<P>::value)
        return P::finish(s);
    else
        return 0;
}

// ---- what an entry gives back ---------------------------------------------------------
// The result side of a call, by the kind's shape: `io_t` holds what the
// entry returns or writes, `ret_t` is the entry's C result (void when it
// writes only), `trail(io)` the out-record pointers that follow the
// arguments; `release` frees what a failed call left, `to_py` converts.
template <class R, class = void>
struct has_io : std::false_type {};
template <class R>
struct has_io<R, std::void_t<typename R::io_t>> : std::true_type {};

template <class R>
constexpr int result_shape() {
    if constexpr (has_io<R>::value)
        return 3;  // its own (a nullable value)
    else if constexpr (R::out_result)
        return 2;  // a trailing out record
    else if constexpr (std::is_void<typename R::ret_t>::value)
        return 0;  // nothing
    else
        return 1;  // a direct value
}

template <class R, int Shape = result_shape<R>()>
struct ResultIo;

template <class R>
struct ResultIo<R, 0> {
    struct io_t {};
    using ret_t = void;
    static void preset(io_t&) {}
    static std::tuple<> trail(io_t&) { return {}; }
    static void release(io_t&) {}
    static PyObject* to_py(io_t&) { Py_RETURN_NONE; }
};

template <class R>
struct ResultIo<R, 1> {
    struct io_t {
        typename R::ret_t value;
    };
    using ret_t = typename R::ret_t;
    static void preset(io_t& io) { io.value = ret_t(); }
    static std::tuple<> trail(io_t&) { return {}; }
    static void keep(io_t& io, ret_t value) { io.value = value; }
    // PyObjectPtr and ClrHandle are both void*: the kind says which one it holds.
    static void release(io_t& io) {
        if constexpr (has_release<R>::value) R::release(io.value);
        io.value = ret_t();
    }
    static PyObject* to_py(io_t& io) {
        ret_t value = io.value;
        io.value = ret_t();
        return R::to_py(value);
    }
    // The out slot of a by-reference value.
    static ret_t* slot(io_t& io) { return &io.value; }
};

template <class R>
struct ResultIo<R, 2> {
    using io_t = typename R::out_t;
    using ret_t = void;
    static void preset(io_t& io) { R::preset_out(io); }
    static std::tuple<io_t*> trail(io_t& io) { return std::tuple<io_t*>(&io); }
    static void release(io_t& io) { R::release_out(io); }
    static PyObject* to_py(io_t& io) { return R::out_to_py(io); }
    static io_t* slot(io_t& io) { return &io; }
};

template <class R>
struct ResultIo<R, 3> {
    using io_t = typename R::io_t;
    using ret_t = typename R::io_ret_t;
    static void preset(io_t& io) { R::preset_io(io); }
    static auto trail(io_t& io) { return R::trail(io); }
    template <class V>
    static void keep(io_t& io, V value) {
        R::keep(io, value);
    }
    static void release(io_t& io) { R::release_io(io); }
    static PyObject* to_py(io_t& io) { return R::io_to_py(io); }
};

// The C function type of a result and an argument tuple.
template <class Ret, class Tuple>
struct fn_of;
template <class Ret, class... A>
struct fn_of<Ret, std::tuple<A...>> {
    using type = Ret (*)(A...);
};

}  // namespace pyshbnd

// ============================================================================
// Composed value kinds
// ============================================================================

// A nullable value of kind K (Nullable<T>). In: the PyNullableArg record
// around K's converter; None leaves the has-value flag 0 (and K's value as
// preset). The entry receives two arguments, the int32 flag and the value.
// Out: the entry writes the flag through a pointer that follows the
// arguments (then K's own out record, if it has one) and returns K's value
// (if K is a direct one); a flag of 0 gives None.
template <class K>
struct PyShBndNullable {
    struct storage {
        PyNullableArg record;
        typename K::storage value;
    };
    static void preset(storage& s) {
        K::preset(s.value);
        s.record = PyNullableArg{0, &K::convert, &s.value};
    }
    static int convert(PyObject* obj, void* out) {
        return fn_conv_py_nullable_to_clr_nullable(obj, &static_cast<storage*>(out)->record);
    }
    static auto args(storage& s) {
        return std::tuple_cat(std::tuple<int32_t>(s.record.has_value), pyshbnd::entry_args<K>(s.value));
    }

    using Value = pyshbnd::ResultIo<K>;
    struct io_t {
        int32_t has_value;
        typename Value::io_t value;
    };
    using io_ret_t = typename Value::ret_t;
    static void preset_io(io_t& io) {
        io.has_value = 0;
        Value::preset(io.value);
    }
    static auto trail(io_t& io) { return std::tuple_cat(std::tuple<int32_t*>(&io.has_value), Value::trail(io.value)); }
    template <class V>
    static void keep(io_t& io, V value) {
        Value::keep(io.value, value);
    }
    static void release_io(io_t& io) { Value::release(io.value); }
    static PyObject* io_to_py(io_t& io) {
        if (!io.has_value) {
            Value::release(io.value);
            Py_RETURN_NONE;
        }
        return Value::to_py(io.value);
    }
};

namespace pyshbnd {
template <class K, class = void>
struct pinned_out : std::false_type {};
template <class K>
struct pinned_out<K, std::void_t<decltype(K::pinned_out)>> : std::integral_constant<bool, K::pinned_out> {};
}  // namespace pyshbnd

// A by-reference (out or ref) value of kind K, in the out-list form: the
// argument is exactly a list, empty or holding the in-value first (None: no
// in-value; K's value stays as preset). The entry receives K's in-value,
// the address of the out slot (K's result form) and, for a class, the
// address of a pin holder into which .NET writes the same handle. After the
// call and the member's own result, the out value is made (as K's result)
// and written into the list: appended to an empty one, else replacing item
// 0. On every other path the list keeps what it had and whatever .NET wrote
// is released (the pinned handle freed unless the value was made).
template <class K>
struct PyShBndByRef {
    using Out = pyshbnd::ResultIo<K>;
    static constexpr bool pinned = pyshbnd::pinned_out<K>::value;

    struct storage {
        PyParamByRef record;
        typename K::storage in;
        typename Out::io_t out;
        PyTrPinHandleStack<1> pin;  // used by pinned kinds only
        bool taken;

        storage() = default;
        storage(const storage&) = delete;
        storage& operator=(const storage&) = delete;
        ~storage() {
            if (taken) return;
            if constexpr (pinned) {
                // the pin holder frees its handle; a different out handle too
                if (out.value && out.value != pin[0]) Out::release(out);
            } else {
                Out::release(out);
            }
        }
    };
    static void preset(storage& s) {
        K::preset(s.in);
        Out::preset(s.out);
        s.record = PyParamByRef{nullptr, &K::convert, &s.in};
        s.taken = false;
    }
    static int convert(PyObject* obj, void* out) {
        return fn_conv_py_parbyref_to_clr_parbyref(obj, &static_cast<storage*>(out)->record);
    }
    static auto args(storage& s) {
        if constexpr (pinned)
            return std::tuple_cat(pyshbnd::entry_args<K>(s.in), std::make_tuple(Out::slot(s.out), s.pin.get_buffer()));
        else
            return std::tuple_cat(pyshbnd::entry_args<K>(s.in), std::make_tuple(Out::slot(s.out)));
    }
    static int finish(storage& s) {
        s.taken = true;
        if constexpr (pinned) ++s.pin;  // the value made below owns the handle (or frees it)
        PyObject* value = Out::to_py(s.out);
        if (!value) return -1;
        return fn_push_parbyref_outvalue(s.record.list, value);
    }
};

namespace pyshbnd {

// Calls the entry in `slot` with the converted arguments and converts the
// result; a Python error pending after the call fails it (NULL). Then each
// parameter finishes (by-reference values are written back); a failure
// there fails the call and drops the result. For a constructor the handle is
// stored in `self` and None is the result.
template <bool Instance, class R, class... P>
PyObject* invoke(void* slot, PyObject* self, typename P::storage&... values) {
    auto head = [self]() {
        if constexpr (Instance)
            return std::tuple<ClrHandle>(fn_clr_object_handle(self));
        else
            return std::tuple<>();
    }();
    if constexpr (std::is_same<R, PyShBndCtor>::value) {
        auto all = std::tuple_cat(entry_args<P>(values)...);
        using F = typename fn_of<ClrHandle, decltype(all)>::type;
        ClrHandle made = std::apply(reinterpret_cast<F>(slot), all);
        if (PyErr_Occurred()) {
            fn_release_clr_handle(made, false, nullptr);
            return nullptr;
        }
        fn_clr_object_store_handle(self, made);
        Py_RETURN_NONE;
    } else {
        using Io = ResultIo<R>;
        typename Io::io_t io;
        Io::preset(io);
        auto all = std::tuple_cat(head, entry_args<P>(values)..., Io::trail(io));
        using F = typename fn_of<typename Io::ret_t, decltype(all)>::type;
        F fn = reinterpret_cast<F>(slot);
        if constexpr (std::is_void<typename Io::ret_t>::value)
            std::apply(fn, all);
        else
            Io::keep(io, std::apply(fn, all));
        if (PyErr_Occurred()) {
            Io::release(io);
            return nullptr;
        }
        PyObject* result = Io::to_py(io);
        if (!result) return nullptr;
        if constexpr (sizeof...(P) > 0) {
            bool ok = true;
            ((ok = ok && finish<P>(values) == 0), ...);
            if (!ok) {
                Py_DECREF(result);
                return nullptr;
            }
        }
        return result;
    }
}

// Python's keyword parser over N "O&" pairs (the converters and their outputs).
template <size_t... I>
int parse(PyObject* args, PyObject* kwds, const char* format, const char* const* keywords,
          const PyShBndConverter* converters, void* const* outputs, std::index_sequence<I...>) {
    PyObject* empty = nullptr;
    if (!args) args = empty = PyTuple_New(0);
    if (!args) return 0;
    auto pairs = std::tuple_cat(std::make_tuple(converters[I], outputs[I])...);
    int ok = std::apply(
        [&](auto... xs) {
            return PyArg_ParseTupleAndKeywords(args, kwds, format, const_cast<char**>(keywords), xs...);
        },
        pairs);
    Py_XDECREF(empty);
    return ok;
}

// The slot, or TypeError with the host's message when it is not bound (an
// object of a type whose host failed cannot normally exist; this keeps a
// null slot from ever being called).
void* checked_slot(void* const* slots, int index, const std::string& (*message)());

}  // namespace pyshbnd

// One overload attempt of a constructor or method: its entry's slot, its
// format ("O&" per parameter) and keywords (null-ended), the runner that the
// generator picks by the attempt's value signature, and the screen of its
// parameter kinds (&PyShBndParams<P...>::screen). An attempt that another
// type's host serves (a base's attempt in a derived type's group, an
// interface's method in a class's table) names that type's access object; its
// slot is one of that host's.
struct PyShBndAttempt;
struct PyShBndTypeAccess;
typedef int (*PyShBndRunner)(const PyShBndAttempt& attempt, void* slot, PyObject* self, PyObject* args,
                             PyObject* kwds, PyObject** result);

// The arguments of one call as the screens read them, taken apart once per
// dispatch: the counts and, when every key is an exact ASCII str without a
// NUL and there are at most kMaxNamed, the named arguments.
struct PyShBndCall {
    static constexpr Py_ssize_t kMaxNamed = 8;
    PyObject* args;
    Py_ssize_t positional;
    Py_ssize_t named;
    bool names_read;  // false: the keywords are left to the parser
    const char* key[kMaxNamed];
    Py_ssize_t key_length[kMaxNamed];
    PyObject* value[kMaxNamed];
};
// What the dispatcher asks of an attempt before parsing: its number of
// parameters, and the test of the arguments against them (see
// PyShBndParams). One per parameter signature, shared by its attempts.
struct PyShBndScreen {
    Py_ssize_t parameters;
    bool (*test)(const PyShBndAttempt& attempt, const PyShBndCall& call);
};
struct PyShBndAttempt {
    int slot;
    const char* format;
    const char* const* keywords;
    PyShBndRunner run;
    const PyShBndScreen* screen;
    const PyShBndTypeAccess* host = nullptr;  // null: the member's own type
};

namespace pyshbnd {

using Refuses = bool (*)(PyObject*);

// A kind's cheap type test, or none (never refused) for a kind without one.
template <class P, class = void>
struct refusal {
    static bool test(PyObject*) { return false; }
};
template <class P>
struct refusal<P, std::void_t<decltype(P::refuses(std::declval<PyObject*>()))>> {
    static bool test(PyObject* obj) { return P::refuses(obj); }
};

// See PyShBndParams; `refuses` holds the tests of the n parameters.
bool screen(const PyShBndCall& call, const char* const* keywords, const Refuses* refuses, Py_ssize_t n);

}  // namespace pyshbnd

// The screen of parameter kinds P...: the arguments may bind such an attempt
// unless the argument parser would certainly refuse them: another number of
// arguments than parameters (every parameter is required; the dispatcher
// compares the counts), a keyword that is not one of the attempt's remaining
// parameters, or an argument that its parameter's kind refuses
// (Kind::refuses). The test raises nothing and runs no Python code; what it
// cannot decide it leaves to the parser.
template <class... P>
struct PyShBndParams {
    static constexpr Py_ssize_t n = static_cast<Py_ssize_t>(sizeof...(P));
    static bool test(const PyShBndAttempt& attempt, const PyShBndCall& call) {
        static constexpr pyshbnd::Refuses refuses[n + 1] = {&pyshbnd::refusal<P>::test..., nullptr};
        return pyshbnd::screen(call, attempt.keywords, refuses, n);
    }
    static constexpr PyShBndScreen screen = {n, &test};
};

// The stream argument that a dispatch took last (its object and what it
// became); each dispatch on a thread has its own, which PyShBndStream's
// converter consults while it runs (a nested dispatch has its own).
struct PyShBndStreamMemo {
    PyObject* obj = nullptr;
    VariantArg arg = {kHandleRefObject, nullptr};
};

// The runner of one value signature. Presets the outputs, parses; 0 when the
// parse failed (its error pending); 1 when the entry was called: *result is
// the converted result, or NULL with the error pending.
template <bool Instance, class R, class... P>
int PyShBnd_Run(const PyShBndAttempt& attempt, void* slot, PyObject* self, PyObject* args, PyObject* kwds,
                PyObject** result) {
    std::tuple<typename P::storage...> values;
    return std::apply(
        [&](auto&... v) {
            (P::preset(v), ...);
            constexpr size_t n = sizeof...(P);
            const PyShBndConverter converters[n + 1] = {&P::convert..., nullptr};
            void* const outputs[n + 1] = {static_cast<void*>(&v)..., nullptr};
            if (!pyshbnd::parse(args, kwds, attempt.format, attempt.keywords, converters, outputs,
                                std::make_index_sequence<n>()))
                return 0;
            *result = pyshbnd::invoke<Instance, R, P...>(slot, self, v...);
            return 1;
        },
        values);
}

// What a member needs of its type: the slots of the host (made on first
// use), the host's message and the validity test.
struct PyShBndTypeAccess {
    void* const* (*slots)();
    const std::string& (*host_message)();
    bool (*invalid)();  // true with TypeError raised when the type is unusable
};

// ============================================================================
// Members
// ============================================================================

// Overload dispatch of a method group or constructor: the attempts in
// order; the first that parses is final. No attempt parses: TypeError whose
// single argument is the list of the attempts' messages; a single attempt
// raises its own parse error instead. `check` (static method groups only)
// tests the validity state first. New reference or NULL.
PyObject* PyShBnd_Dispatch(const PyShBndTypeAccess& type, bool check, PyObject* self, PyObject* args,
                           PyObject* kwds, const PyShBndAttempt* attempts, size_t count);

// The constructor dispatcher (init slot): the same dispatch, 0 or -1.
int PyShBnd_Construct(const PyShBndTypeAccess& type, PyObject* self, PyObject* args, PyObject* kwds,
                      const PyShBndAttempt* attempts, size_t count);

// A method without parameters: no parse; call, check, convert.
template <bool Instance, class R>
PyObject* PyShBnd_CallNoArgs(const PyShBndTypeAccess& type, bool check, PyObject* self, int slot) {
    if (check && type.invalid()) return nullptr;
    void* fn = pyshbnd::checked_slot(type.slots(), slot, type.host_message);
    if (!fn) return nullptr;
    return pyshbnd::invoke<Instance, R>(fn, Instance ? self : nullptr);
}

// A member's row, the closure of its getset record: the access object of
// the type whose host serves it, the slots of its entries (get; set, or -1
// when it has none) and its Python name (what a refused deletion names).
// One getter, setter or static reader per value kind serves every member of
// that kind through its row.
struct PyShBndMember {
    const PyShBndTypeAccess* type;
    int get;
    int set;
    const char* name;
};

// A property record without a closure (no documentation); Python 3.6 wants char*.
#define KAVRIN_BND_GETSET(name, get, set) {const_cast<char*>(name), get, set, nullptr, nullptr}
// A member's record over its row (the closure): name, row, getter, setter
// (the two last may name kinds with commas, hence the variadic tail).
#define KAVRIN_BND_MEMBER(name, row, ...) \
    {const_cast<char*>(name), __VA_ARGS__, nullptr, const_cast<PyShBndMember*>(&(row))}

// Property getter (object, closure): the get entry of the row with the
// object's handle, no validity check.
template <class R>
PyObject* PyShBnd_Get(PyObject* self, void* closure) {
    const PyShBndMember& m = *static_cast<const PyShBndMember*>(closure);
    void* fn = pyshbnd::checked_slot(m.type->slots(), m.get, m.type->host_message);
    if (!fn) return nullptr;
    return pyshbnd::invoke<true, R>(fn, self);
}

// What deleting a writable property raises: AttributeError (as for an
// attribute without a setter) or TypeError; nothing is converted or called.
enum class PyShBndDelete { attribute_error, type_error };
int PyShBnd_RefuseDelete(PyObject* self, const char* name, PyShBndDelete refusal = PyShBndDelete::attribute_error);

// Property setter (object, value, closure): convert (a refusal leaves the
// object as it was), call the row's set entry with the handle and the value;
// 0 or -1. A deletion is refused as Refusal says, naming the row's name.
template <class V, PyShBndDelete Refusal = PyShBndDelete::attribute_error>
int PyShBnd_Set(PyObject* self, PyObject* value, void* closure) {
    const PyShBndMember& m = *static_cast<const PyShBndMember*>(closure);
    if (!value) return PyShBnd_RefuseDelete(self, m.name, Refusal);
    typename V::storage converted;
    V::preset(converted);
    if (!V::convert(value, &converted)) return -1;
    void* fn = pyshbnd::checked_slot(m.type->slots(), m.set, m.type->host_message);
    if (!fn) return -1;
    auto all = std::tuple_cat(std::tuple<ClrHandle>(fn_clr_object_handle(self)), pyshbnd::entry_args<V>(converted));
    std::apply(reinterpret_cast<typename pyshbnd::fn_of<void, decltype(all)>::type>(fn), all);
    return PyErr_Occurred() ? -1 : 0;
}

// Static attribute getter (served by _FieldDescrType with a null object and
// the row): validity test, then the row's getsa_ entry, read anew on every
// access.
template <class R>
PyObject* PyShBnd_StaticGet(PyObject*, void* closure) {
    const PyShBndMember& m = *static_cast<const PyShBndMember*>(closure);
    if (m.type->invalid()) return nullptr;
    void* fn = pyshbnd::checked_slot(m.type->slots(), m.get, m.type->host_message);
    if (!fn) return nullptr;
    return pyshbnd::invoke<false, R>(fn, nullptr);
}

// Static setter method set_<name> (METH_STATIC | METH_O): validity test,
// convert, the setsa_ entry; None or NULL.
template <class V>
PyObject* PyShBnd_StaticSet(const PyShBndTypeAccess& type, PyObject* value, int slot) {
    if (type.invalid()) return nullptr;
    typename V::storage converted;
    V::preset(converted);
    if (!V::convert(value, &converted)) return nullptr;
    void* fn = pyshbnd::checked_slot(type.slots(), slot, type.host_message);
    if (!fn) return nullptr;
    auto all = pyshbnd::entry_args<V>(converted);
    std::apply(reinterpret_cast<typename pyshbnd::fn_of<void, decltype(all)>::type>(fn), all);
    if (PyErr_Occurred()) return nullptr;
    Py_RETURN_NONE;
}

namespace pyshbnd {

// Whether an index fits the indexer's index (Index: int32_t or int64_t); one
// that does not is out of range without a call.
template <class Index>
bool index_fits(Py_ssize_t index) {
    static_assert(std::is_same<Index, int32_t>::value || std::is_same<Index, int64_t>::value,
                  "an indexer takes a 32- or 64-bit index");
    if constexpr (std::is_same<Index, int32_t>::value) return index >= INT32_MIN && index <= INT32_MAX;
    return true;
}

// The outcome of an indexer entry's status: 0 success, 2 IndexError "list
// index out of range", anything else the error .NET raised (RuntimeError
// naming the status when it raised none). True on success.
bool indexer_status(int32_t status);

}  // namespace pyshbnd

// Item read through the type's own indexer (the sequence item slot): the
// "btp_SqGetItem" entry (handle, index, out item) answers 0 with the item, 2
// for an index out of range (IndexError "list index out of range"), anything
// else failure with the error .NET raised. The index reaches .NET as it is
// (nothing adds a length to a negative one); one outside the index's width
// (Index: int32_t or int64_t) is out of range without a call. No validity
// check. R is the item's kind.
template <class R, class Index = int32_t>
PyObject* PyShBnd_SqGetItem(const PyShBndTypeAccess& type, PyObject* self, Py_ssize_t index, int slot) {
    if (!pyshbnd::index_fits<Index>(index)) {
        PyErr_SetString(PyExc_IndexError, "list index out of range");
        return nullptr;
    }
    void* fn = pyshbnd::checked_slot(type.slots(), slot, type.host_message);
    if (!fn) return nullptr;
    typename R::ret_t out;
    R::preset(out);
    using F = int32_t (*)(ClrHandle, Index, typename R::ret_t*);
    const int32_t status = reinterpret_cast<F>(fn)(fn_clr_object_handle(self), static_cast<Index>(index), &out);
    if (PyErr_Occurred() || status != 0) {
        R::release(out);
        pyshbnd::indexer_status(status);
        return nullptr;
    }
    return R::to_py(out);
}

// Item assignment through the type's own indexer (the sequence item
// assignment slot): a deletion is refused with ValueError "elements removing
// not supported" before anything else; the value is converted by its kind V
// (a refusal raises the converter's error); then the "btp_SqSetItem" entry
// (handle, index, value) with the index as it is, its status as for the item
// read. 0 or -1; no validity check.
template <class V, class Index = int32_t>
int PyShBnd_SqSetItem(const PyShBndTypeAccess& type, PyObject* self, Py_ssize_t index, PyObject* value, int slot) {
    if (!value) {
        PyErr_SetString(PyExc_ValueError, "elements removing not supported");
        return -1;
    }
    typename V::storage converted;
    V::preset(converted);
    if (!V::convert(value, &converted)) return -1;
    if (!pyshbnd::index_fits<Index>(index)) {
        PyErr_SetString(PyExc_IndexError, "list index out of range");
        return -1;
    }
    void* fn = pyshbnd::checked_slot(type.slots(), slot, type.host_message);
    if (!fn) return -1;
    using F = int32_t (*)(ClrHandle, Index, typename V::arg_t);
    const int32_t status = reinterpret_cast<F>(fn)(fn_clr_object_handle(self), static_cast<Index>(index),
                                                   V::arg(converted));
    return PyErr_Occurred() || !pyshbnd::indexer_status(status) ? -1 : 0;
}

// The unchecked item read ("btp_SqGetItemNoCheck": handle, int32 index ->
// the item itself, null on error) for an index already known to be in range;
// a pending error after the call fails it. R is the item's kind.
template <class R>
PyObject* PyShBnd_SqGetItemNoCheck(const PyShBndTypeAccess& type, PyObject* self, Py_ssize_t index, int slot) {
    void* fn = pyshbnd::checked_slot(type.slots(), slot, type.host_message);
    if (!fn) return nullptr;
    using F = typename R::ret_t (*)(ClrHandle, int32_t);
    typename R::ret_t item = reinterpret_cast<F>(fn)(fn_clr_object_handle(self), static_cast<int32_t>(index));
    if (PyErr_Occurred()) {
        R::release(item);
        return nullptr;
    }
    return R::to_py(item);
}

// What the subscript of a sized collection uses: its length (the count of
// the collection, -1 with an error), its item read (the sequence item slot)
// and the unchecked item read.
struct PyShBndSubscriptOps {
    Py_ssize_t (*length)(PyObject* self);
    PyObject* (*item)(PyObject* self, Py_ssize_t index);
    PyObject* (*item_nocheck)(PyObject* self, Py_ssize_t index);
};

// The subscript (obj[key]) of a sized collection: the length first; an
// index key (anything with __index__, an overflow IndexError) has the length
// added once when negative and is read through the item read; a slice gives
// a new Python list of the items read unchecked (no .NET call for an empty
// slice); any other key TypeError "list indices must be integers or slices,
// not <type>". No validity check.
PyObject* PyShBnd_MpSubscriptSizable(const PyShBndSubscriptOps& ops, PyObject* self, PyObject* key);

// ============================================================================
// Types
// ============================================================================

// What the shared validity code reads of one class or interface type: its
// host's report (the host is made on first use; making it may throw
// std::bad_alloc), its references, its cast kind (an interface reports its
// own host alone) and where its state is kept once computed.
struct PyShBndTypeRecord {
    bool (*host_not_valid)();
    const std::string& (*host_message)();
    const PyHostNotValidFn* (*refs)();
    size_t ref_count;
    PyShCastKind cast_kind;
    const PyHostState** state;  // null until computed; then kept for the process's life
};

// The state, computed once (null with MemoryError when it could not be).
const PyHostState* PyShBnd_TypeState(const PyShBndTypeRecord& type);
// Check-and-raise: true with TypeError (or MemoryError) raised when unusable.
bool PyShBnd_TypeInvalid(const PyShBndTypeRecord& type);
// Whether the type is unusable, its message copied out (for other states).
// An interface reports its own host alone: the states of the types that
// extend or reuse it add its references themselves.
bool PyShBnd_TypeIsNotValid(const PyShBndTypeRecord& type, std::string& message);

// new slot: validity test, then an object with a null handle.
PyObject* PyShBnd_TypeNew(bool (*invalid)(), PyTypeObject* type);

// Class argument converter ("O&", out ClrHandle*): None gives null; an
// instance of the type or of a subtype its handle; another wrapper of a
// reference object the validity test and .NET's btp_IsAssignable; anything
// else TypeError "can't build <short_name> value from '<tp_name>'".
int PyShBnd_ConvClassArg(PyObject* obj, void* out, PyTypeObject* type, const char* short_name, bool (*invalid)(),
                         int32_t (*is_assignable)(ClrHandle));

// Interface argument converter ("O&", out VariantArg*): None gives kind 0
// and null; an object of exactly the interface type, or a wrapper whose
// type lists the interface in _additional_interfaces, its kind and handle
// without asking .NET; any other wrapper the interface's validity test and
// .NET's btp_IsAssignable; anything else TypeError
// "can't build <short_name> value from '<tp_name>'".
int PyShBnd_ConvInterfaceArg(PyObject* obj, void* out, PyTypeObject* type, const char* short_name,
                             bool (*invalid)(), int32_t (*is_assignable)(const VariantArg*));

// The per-type functions of a class, from its traits T (emitted by the
// generator); the validity state, its test and its report are the shared
// functions above reading the type's record:
//   using Host;                                 the host class
//   static constexpr PyTypeObject* type;        its type object
//   static constexpr const char* short_name;    "ObjectIdentifier"
//   static constexpr PyShCastKind cast_kind; static constexpr bool real_cast_from;
//   static const PyHostNotValidFn* refs(); static constexpr size_t ref_count;
template <class T>
struct PyShBndType {
    using Host = typename T::Host;

    static const Host* host() { return Host::get_instance(); }
    static void* const* slots() { return host()->slots(); }
    static const std::string& host_message() { return host()->error_msg(); }
    static bool host_not_valid() { return host()->is_not_valid(); }

    // The state once computed (null before), and the record that the shared
    // validity code reads.
    static inline const PyHostState* computed_state = nullptr;
    static constexpr PyShBndTypeRecord record = {&host_not_valid, &host_message, &T::refs, T::ref_count,
                                                 T::cast_kind, &computed_state};

    static const PyHostState* state() { return PyShBnd_TypeState(record); }
    static bool invalid() { return PyShBnd_TypeInvalid(record); }
    static bool is_not_valid(std::string& message) { return PyShBnd_TypeIsNotValid(record, message); }

    static constexpr PyShBndTypeAccess access = {&slots, &host_message, &invalid};

    using Casts = PyShCastMethods<Host, T::cast_kind, T::type, &invalid, T::real_cast_from>;

    static PyObject* tp_new(PyTypeObject* type, PyObject*, PyObject*) { return PyShBnd_TypeNew(&invalid, type); }
    static int conv_py_to_clr(PyObject* obj, void* out) {
        if constexpr (T::cast_kind == PyShCastKind::GeneratedInterface)
            return PyShBnd_ConvInterfaceArg(obj, out, T::type, T::short_name, &invalid, &Casts::is_assignable_var_entry);
        else
            return PyShBnd_ConvClassArg(obj, out, T::type, T::short_name, &invalid, &Casts::is_assignable_handle_entry);
    }
    static PyObject* conv_ifc_to_py(const PyObjectOutArg& arg) { return fn_conv_clr_ifcimpl_to_py_ifcimpl(arg, T::type); }
    static PyObject* conv_clr_to_py(ClrHandle handle) { return fn_conv_clr_clsobj_to_py_clsobj(handle, T::type); }

};

// ============================================================================
// Module initialisation
// ============================================================================

// A type that a module readies: the type object and, for a type filled at
// run time, the ClrWrapperTypeSpec record that fills it before its first readying (null: the
// type is filled by its owner already).
// The protocol slots of a type beyond the shared ones (sequence, mapping,
// iteration), set when the type is filled; any may be null.
struct PyShBndSlots {
    PySequenceMethods* sequence;
    PyMappingMethods* mapping;
    getiterfunc iter;
};

struct PyShBndTypeRef {
    PyTypeObject* type;
    const ClrWrapperTypeSpec* spec;
    const PyShBndTypeRef* base;  // the Python base, filled (and readied) first; null for none
    const PyShBndSlots* slots = nullptr;
};

struct PyShBndClassEntry {
    PyShBndTypeRef type;
    const char16_t* dotnet_name;         // the PyWrpTypesMap key
    const char* short_name;              // the module (or enclosing type) attribute
    PyTypeObject* enclosing;             // a nested type's enclosing type, else null
    const PyShBndTypeRef* interfaces;    // the interface set (both markers)
    size_t interface_count;
    int (*installer)();                  // static-member installer, or null
};

struct PyShBndChildEntry {
    const char* name;  // attribute in the parent ("mime")
    PyObject* (*init)();
};

struct PyShBndEnumEntry {
    const char* name;       // attribute ("MailPriority")
    PyObject* (*builder)();
    const char* qualified;  // "kavrin.email.MailPriority", for messages
};

struct PyShBndModuleDesc {
    PyModuleDef* def;
    bool root;  // adds _FieldDescrType and _MixMethodDescrType
    const PyShBndChildEntry* children;
    size_t child_count;
    const PyShBndTypeRef* wrapper_types;  // other modules' interface types, readied first
    size_t wrapper_type_count;
    const PyShBndEnumEntry* enums;
    size_t enum_count;
    const PyShBndClassEntry* classes;  // in registration order
    size_t class_count;
};

// The ClrWrapperTypeSpec record of a class wrapper type (reference kind, .NET ToString as repr);
// `tp_init` null: a type without a constructor.
ClrWrapperTypeSpec PyShBnd_ClassSpec(const char* tp_name, PyTypeObject* base, PyMethodDef* methods,
                                     PyGetSetDef* getset, newfunc tp_new, initproc tp_init);

// Fills a run-time type from its spec once (a type already named is left as
// it is) and readies it; 0, or -1 with the error of PyType_Ready.
int PyShBnd_ReadyType(const PyShBndTypeRef& ref);

// Builds a module by the initialisation scheme: create it, (root) add the
// descriptor types, attach the children, ready the wrapper types and the
// classes, build and add the enumerations, then per class register it under
// its .NET name, set its interface markers (when it has interfaces), its
// host and castable markers, add it and run its installer. A new reference,
// or NULL with the ImportError of the failing step (or the error of a child
// or installer, passed through).
PyObject* PyShBnd_InitModule(const PyShBndModuleDesc& desc);
