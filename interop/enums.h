// The enumeration bindings: every .NET enumeration becomes an IntEnum or
// IntFlag class of Python's enum module, built once by its module's
// initialisation from an ordered table of (NAME, value) pairs: the class the
// enum module's functional form makes of them, made without its per-member
// Python code (PyShEnum_MakeClass).
//
// Unlike the class types, an enumeration has no static type object: its
// class is made at run time and kept in a process-wide class slot, through
// which its converters, its built-ins and the enumeration-typed members of
// other types find it. Values cross to .NET as plain integers of the
// enumeration's underlying width. The eight built-ins (_type_of, _cast_to,
// _cast_from, _reinterpret_obj, _as_uni_enum, _cast_as, _is_assignable,
// get_type) are descriptors in the class dictionary, installed by the
// builder, over the seven entries of the enumeration's host class.
//
// The generator emits per enumeration only its member table, its traits and
// one-line functions over PyShEnumType<Traits>:
//
//   KAVRIN_ENUM_HOST(PyHost_cs_01E75088_MailPriority, int32_t);
//   KAVRIN_TYPE_HOST_DEFINE(PyHost_cs_01E75088_MailPriority, "WrpNs_...", "btp_TypeOf", ...);
//   struct wrpPyEnm_01E75088_MailPriority {
//       using Host = PyHost_cs_01E75088_MailPriority;
//       static constexpr PyObject** slot = &wrpPy_tyds_01E75088_MailPriority_01E75088;
//       static constexpr const char* name = "MailPriority";
//       ...
//   };
//   PyObject* wrpPy_eypi_01E75088_MailPriority() { return PyShEnumType<wrpPyEnm_...>::build(); }
#pragma once

#include <Python.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "host/host_classes.h"
#include "host/interop_abi.h"
#include "interop/host_state.h"

// The underlying integer of an enumeration; it fixes the integer type of its
// converters and host entries.
enum class PyShEnumWidth : int { Int32, Int64, UInt8 };

template <class T>
struct PyShEnumWidthOf;
template <>
struct PyShEnumWidthOf<int32_t> {
    static constexpr PyShEnumWidth value = PyShEnumWidth::Int32;
};
template <>
struct PyShEnumWidthOf<int64_t> {
    static constexpr PyShEnumWidth value = PyShEnumWidth::Int64;
};
template <>
struct PyShEnumWidthOf<uint8_t> {
    static constexpr PyShEnumWidth value = PyShEnumWidth::UInt8;
};

struct PyShEnumMember {
    const char* name;  // upper snake case
    int64_t value;     // as the library declares it (sign-extended)
};

// ---- the host class -----------------------------------------------------------
// Seven entries, slot and binding order: btp_TypeOf, btp_CastTo,
// btp_ReInterpretObj, btp_AsUniEnum, btp_CastAs, btp_IsAssignable, btp_GetType.
template <class T>
class PyShEnumHost : public HostClass<7> {
public:
    using value_t = T;
    static constexpr size_t kEntryCount = 7;

    int32_t btp_TypeOf(ClrHandle* out) const { return slot<int32_t (*)(ClrHandle*)>(0)(out); }
    int32_t btp_CastTo(const VariantArg* src, T* out) const {
        return slot<int32_t (*)(const VariantArg*, T*)>(1)(src, out);
    }
    int32_t btp_ReInterpretObj(ClrHandle src, T* out) const { return slot<int32_t (*)(ClrHandle, T*)>(2)(src, out); }
    int32_t btp_AsUniEnum(T value, ClrHandle* out) const { return slot<int32_t (*)(T, ClrHandle*)>(3)(value, out); }
    int32_t btp_CastAs(ClrHandle src, T* out) const { return slot<int32_t (*)(ClrHandle, T*)>(4)(src, out); }
    int32_t btp_IsAssignable(ClrHandle src) const { return slot<int32_t (*)(ClrHandle)>(5)(src); }
    int32_t btp_GetType(T value, ClrHandle* out) const { return slot<int32_t (*)(T, ClrHandle*)>(6)(value, out); }

protected:
    PyShEnumHost(const char* class_name, const char* const (&names)[7]) : HostClass<7>(class_name, names) {}
};

// Declares an enumeration's host class; KAVRIN_TYPE_HOST_DEFINE (binding.h)
// gives its interop class, its entry names and the singleton.
#define KAVRIN_ENUM_HOST(Name, T)                                        \
    class Name : public PyShEnumHost<T> {                                \
    public:                                                              \
        static const Name* get_instance();                               \
        static const char kInteropClass[];                               \
        static const char* const kEntries[7];                            \
                                                                         \
    private:                                                             \
        Name() : PyShEnumHost<T>(kInteropClass, kEntries) {}             \
    }

// ---- the shared behaviour, width-independent (values widened to int64) ------------

// What the shared functions need of one enumeration.
struct PyShEnumTarget {
    PyObject** slot;    // the built class (null until the builder ran)
    const char* name;   // short name, for messages
    PyShEnumWidth width;
    bool (*invalid)();  // true with TypeError raised when the host is unusable
    int32_t (*type_of)(ClrHandle* out);
    int32_t (*cast_to)(const VariantArg* src, int64_t* out);
    int32_t (*reinterpret)(ClrHandle src, int64_t* out);
    int32_t (*as_uni_enum)(int64_t value, ClrHandle* out);
    int32_t (*cast_as)(ClrHandle src, int64_t* out);
    int32_t (*is_assignable)(ClrHandle src);
    int32_t (*get_type)(int64_t value, ClrHandle* out);
};

struct PyShEnumDesc {
    const char* name;    // the class's own name ("MailPriority")
    const char* module;  // the module that holds it ("kavrin.email"): its __module__
    bool flag;           // IntFlag, else IntEnum
    PyShEnumWidth width;
    const PyShEnumMember* members;
    size_t member_count;
    PyObject** slot;       // receives a strong reference to the class
    PyMethodDef* builtins; // the eight built-ins, in their fixed order, null-ended
};

// What makes an enumeration class: its name, the module that holds it, the
// base (IntFlag or IntEnum), the width of its values and its members.
struct PyShEnumClassDesc {
    const char* name;
    const char* module;
    bool flag;
    PyShEnumWidth width;
    const PyShEnumMember* members;
    size_t member_count;
};

// The class alone (new reference, or NULL with an error): what the enum
// module's functional form makes of the pairs, made without its per-member
// work where the names and the running enum module allow (enums.cpp says how).
PyObject* PyShEnum_MakeClass(const PyShEnumClassDesc& desc);

// Whether PyShEnum_MakeClass makes classes without the enum module's
// per-member work in this process: decided when it first makes a class, by
// comparing a probe class of each base made both ways with each other (the
// enum module may record members otherwise than the release the template
// path follows). 1 yes, 0 no (the enum module makes every class), -1 not
// decided yet.
int PyShEnum_TemplatePath();

// Builds the class from the pairs, stores it in the slot, sets the castable
// marker to Ellipsis and installs the built-ins. A new reference, or NULL
// with an error set (ImportError -1021 / -1020 for the marker / a built-in).
// `through_enum_module`: the class made by the enum module's functional form
// alone, as a measure of what PyShEnum_MakeClass saves.
PyObject* PyShEnum_Build(const PyShEnumDesc& desc, bool through_enum_module = false);

// The argument converter: only the class in the slot or its subclasses (the
// members and, for a flag enumeration, their combinations) pass; TypeError
// "can't build <Name> value from '<type>'" otherwise; a value outside the
// width raises OverflowError. 1 with *out set, or 0.
int PyShEnum_ConvArg(const PyShEnumTarget& target, PyObject* obj, int64_t* out);
// The member of a value (what the class makes of it). New reference or NULL.
PyObject* PyShEnum_FromValue(const PyShEnumTarget& target, int64_t value);

// The built-ins (static ones receive a null self).
PyObject* PyShEnum_TypeOf(const PyShEnumTarget& target);
PyObject* PyShEnum_CastTo(const PyShEnumTarget& target, PyObject* obj);
PyObject* PyShEnum_CastFrom();
PyObject* PyShEnum_ReinterpretObj(const PyShEnumTarget& target, PyObject* obj);
PyObject* PyShEnum_AsUniEnum(const PyShEnumTarget& target, PyObject* self);
PyObject* PyShEnum_CastAs(const PyShEnumTarget& target, PyObject* obj);
PyObject* PyShEnum_IsAssignable(const PyShEnumTarget& target, PyObject* obj);
PyObject* PyShEnum_GetType(const PyShEnumTarget& target, PyObject* self);

// What the shared validity code reads of one enumeration: its host's report
// (the host is made on first use; making it may throw std::bad_alloc) and
// where its state is kept once computed.
struct PyShEnumStateRecord {
    bool (*host_not_valid)();
    const std::string& (*host_message)();
    const PyHostState** state;  // null until computed; then kept for the process's life
};
// The state, computed once (null with MemoryError when it could not be).
const PyHostState* PyShEnum_State(const PyShEnumStateRecord& record);
// Check-and-raise: true with TypeError (or MemoryError) raised when unusable.
bool PyShEnum_Invalid(const PyShEnumStateRecord& record);

// ---- the per-enumeration instantiation ----------------------------------------------
// Traits T (emitted by the generator):
//   using Host;  static constexpr PyObject** slot;  name, module, flag;
//   static constexpr const PyShEnumMember* members;  member_count
template <class T>
struct PyShEnumType {
    using Host = typename T::Host;
    using V = typename Host::value_t;
    static constexpr PyShEnumWidth width = PyShEnumWidthOf<V>::value;

    static const Host* host() { return Host::get_instance(); }

    static bool host_not_valid() { return host()->is_not_valid(); }
    static const std::string& host_message() { return host()->error_msg(); }
    static inline const PyHostState* computed_state = nullptr;
    static constexpr PyShEnumStateRecord record = {&host_not_valid, &host_message, &computed_state};

    static const PyHostState* state() { return PyShEnum_State(record); }
    static bool invalid() { return PyShEnum_Invalid(record); }

    static int32_t type_of_entry(ClrHandle* out) { return host()->btp_TypeOf(out); }
    static int32_t cast_to_entry(const VariantArg* src, int64_t* out) {
        V v = 0;
        int32_t status = host()->btp_CastTo(src, &v);
        *out = static_cast<int64_t>(v);
        return status;
    }
    static int32_t reinterpret_entry(ClrHandle src, int64_t* out) {
        V v = 0;
        int32_t status = host()->btp_ReInterpretObj(src, &v);
        *out = static_cast<int64_t>(v);
        return status;
    }
    static int32_t as_uni_enum_entry(int64_t value, ClrHandle* out) {
        return host()->btp_AsUniEnum(static_cast<V>(value), out);
    }
    static int32_t cast_as_entry(ClrHandle src, int64_t* out) {
        V v = 0;
        int32_t status = host()->btp_CastAs(src, &v);
        *out = static_cast<int64_t>(v);
        return status;
    }
    static int32_t is_assignable_entry(ClrHandle src) { return host()->btp_IsAssignable(src); }
    static int32_t get_type_entry(int64_t value, ClrHandle* out) {
        return host()->btp_GetType(static_cast<V>(value), out);
    }

    static constexpr PyShEnumTarget target = {
        T::slot,          T::name,         width,           &invalid,           &type_of_entry,
        &cast_to_entry,   &reinterpret_entry, &as_uni_enum_entry, &cast_as_entry, &is_assignable_entry,
        &get_type_entry,
    };

    static PyObject* type_of(PyObject*, PyObject*) { return PyShEnum_TypeOf(target); }
    static PyObject* cast_to(PyObject*, PyObject* obj) { return PyShEnum_CastTo(target, obj); }
    static PyObject* cast_from(PyObject*, PyObject*) { return PyShEnum_CastFrom(); }
    static PyObject* reinterpret_obj(PyObject*, PyObject* obj) { return PyShEnum_ReinterpretObj(target, obj); }
    static PyObject* as_uni_enum(PyObject* self, PyObject*) { return PyShEnum_AsUniEnum(target, self); }
    static PyObject* cast_as(PyObject*, PyObject* obj) { return PyShEnum_CastAs(target, obj); }
    static PyObject* is_assignable(PyObject*, PyObject* obj) { return PyShEnum_IsAssignable(target, obj); }
    static PyObject* get_type(PyObject* self, PyObject*) { return PyShEnum_GetType(target, self); }

    // The built-ins in their fixed order, without documentation strings.
    static inline PyMethodDef builtins[] = {
        {"_type_of", (PyCFunction)type_of, METH_STATIC | METH_NOARGS, nullptr},
        {"_cast_to", (PyCFunction)cast_to, METH_STATIC | METH_O, nullptr},
        {"_cast_from", (PyCFunction)cast_from, METH_O, nullptr},
        {"_reinterpret_obj", (PyCFunction)reinterpret_obj, METH_STATIC | METH_O, nullptr},
        {"_as_uni_enum", (PyCFunction)as_uni_enum, METH_NOARGS, nullptr},
        {"_cast_as", (PyCFunction)cast_as, METH_STATIC | METH_O, nullptr},
        {"_is_assignable", (PyCFunction)is_assignable, METH_STATIC | METH_O, nullptr},
        {"get_type", (PyCFunction)get_type, METH_NOARGS, nullptr},
        {nullptr, nullptr, 0, nullptr},
    };

    static PyObject* build() {
        const PyShEnumDesc desc = {T::name, T::module, T::flag, width, T::members, T::member_count, T::slot, builtins};
        return PyShEnum_Build(desc);
    }
    static int conv_py_to_clr(PyObject* obj, void* out) {
        int64_t value = 0;
        if (!PyShEnum_ConvArg(target, obj, &value)) return 0;
        *static_cast<V*>(out) = static_cast<V>(value);
        return 1;
    }
    static PyObject* conv_clr_to_py(V value) { return PyShEnum_FromValue(target, static_cast<int64_t>(value)); }
};

// The value kind of an enumeration-typed parameter, property or result
// (see the kinds of binding.h): the integer of the width both ways, through
// the enumeration's own converters.
template <class V, int (*Conv)(PyObject*, void*), PyObject* (*ToPy)(V)>
struct PyShBndEnum {
    static constexpr bool out_result = false;
    using storage = V;
    using arg_t = V;
    using ret_t = V;
    static void preset(storage& s) { s = 0; }
    static int convert(PyObject* obj, void* out) { return Conv(obj, out); }
    // Members are instances of the enumeration's class, an int subclass:
    // anything else, a plain int or a bool is refused.
    static bool refuses(PyObject* obj) { return !PyLong_Check(obj) || PyLong_CheckExact(obj) || PyBool_Check(obj); }
    static arg_t arg(storage& s) { return s; }
    static PyObject* to_py(ret_t value) { return ToPy(value); }
};
