// The cast methods that every wrapper type carries: get_type, _type_of,
// _cast_to, _cast_from, _reinterpret_obj, _cast_as and _is_assignable.
//
// The behaviour lives once in casts.cpp (functions over a PyShCastTarget);
// a wrapper type gets its methods by instantiating PyShCastMethods with its
// host class, its kind, its type object and its validity test, and copying
// one of the method-table macros below into its own method table:
//
//   bool idisposable_invalid();   // true (TypeError raised) when unusable
//   using DisposableCasts = PyShCastMethods<PyHost_ph_Disposable, PyShCastKind::InterfaceProtocol,
//                                           &PyShIDisposableWrapper_Type, idisposable_invalid>;
//   PyMethodDef methods[] = {..., KAVRIN_PROTOCOL_CAST_METHODS(DisposableCasts), {nullptr}};
//
// What a host class must offer, by kind (const accessors of get_instance();
// every int is int32_t, every out pointer is preset to null by the caller):
//   every kind but StaticClass:
//     btp_TypeOf(ClrHandle* out)
//     btp_CastTo(const VariantArg* src, ClrHandle* out)
//   InterfaceProtocol, GeneratedInterface:
//     btp_IsAssignable(const VariantArg* src)
//     btp_CastAs(const VariantArg* src, ClrHandle* out)
//   ClassProtocol:
//     btp_IsAssignable(ClrHandle src)
//     btp_CastAs(const VariantArg* src, ClrHandle* out)
//     btp_ReInterpretObj(ClrHandle src, ClrHandle* out)
//   GeneratedClass:
//     btp_IsAssignable(ClrHandle src)
//     btp_CastAs(ClrHandle src, ClrHandle* out)
//     btp_ReInterpretObj(ClrHandle src, ClrHandle* out)
//     btp_CastFrom(ClrHandle self, ClrHandle type, ClrHandle* out)  (only with a real _cast_from)
//   StaticClass:
//     btp_TypeOf(ClrHandle* out)
//
// The validity test `Invalid` returns true with TypeError set when the type
// cannot be used (a PyHostState's check_and_raise() has that contract) and
// false otherwise. It is asked by every static cast method that calls .NET;
// the fixed-result methods and _cast_from never ask it.
//
// Results: _cast_to / _cast_as / _cast_from give the cast result of
// kavrin.tessel (PyShCastOpResult_New); objects that a cast makes are always
// of the type whose method was called (made through its tp_new, handle
// stored; a handle no object can be made for is freed at once). A Python
// error pending after any call into .NET fails the method (the out handle is
// freed). A cast status of -1 without a pending error is castable.
//
// Enumerations have their own variant (integer values, enumeration members
// as results, get_type / _as_uni_enum through "btp_GetType" /
// "btp_AsUniEnum") and are not covered here.
#pragma once

#include <Python.h>

#include <cstdint>

#include "host/interop_abi.h"
#include "interop/clr_object.h"

enum class PyShCastKind : int {
    InterfaceProtocol,   // _IDisposableWrapper, _IterWrapper, _IterableWrapper, _IColWrapper, _IListWrapper
    ClassProtocol,       // _ArrayWrapper, _ArrListWrapper, _ColBaseWrapper, _RoColBaseWrapper, _StreamWrapper
    GeneratedInterface,  // the library's interface types
    GeneratedClass,      // the library's class types
    StaticClass,         // .NET static classes (host with "btp_TypeOf" only)
};

// What the shared cast functions need of one wrapper type. Entries that the
// kind does not use are null.
struct PyShCastTarget {
    PyShCastKind kind;
    PyTypeObject* type;
    bool (*invalid)();  // true with TypeError set when the type is unusable
    int32_t (*type_of)(ClrHandle* out);
    int32_t (*cast_to)(const VariantArg* src, ClrHandle* out);
    int32_t (*cast_as_var)(const VariantArg* src, ClrHandle* out);  // protocols, generated interfaces
    int32_t (*cast_as_handle)(ClrHandle src, ClrHandle* out);       // generated classes
    int32_t (*is_assignable_var)(const VariantArg* src);            // interface kinds
    int32_t (*is_assignable_handle)(ClrHandle src);                 // class kinds
    int32_t (*reinterpret)(ClrHandle src, ClrHandle* out);          // class kinds
    int32_t (*cast_from)(ClrHandle self, ClrHandle type, ClrHandle* out);  // the eight real _cast_from classes
};

// ---- the shared behaviour: new reference, or NULL with an error set --------------
PyObject* PyShCast_TypeOf(const PyShCastTarget& target);
PyObject* PyShCast_CastTo(const PyShCastTarget& target, PyObject* obj);
PyObject* PyShCast_CastAs(const PyShCastTarget& target, PyObject* obj);
PyObject* PyShCast_IsAssignable(const PyShCastTarget& target, PyObject* obj);
PyObject* PyShCast_ReinterpretObj(const PyShCastTarget& target, PyObject* obj);
// The real _cast_from (target.cast_from set): a .NET Type argument.
PyObject* PyShCast_CastFromType(const PyShCastTarget& target, PyObject* self, PyObject* obj);
// The fixed results: the cast result (0, none); False; and the TypeError
// "cannot convert from  '%.100s' to '%.100s'" of a type without
// "btp_ReInterpretObj".
// The cast result (status, obj) made by the kavrin.tessel factory; obj may be
// null. The factory keeps its own reference; the caller keeps its own.
PyObject* PyShCast_Result(int status, PyObject* obj);
// After a call into .NET that may have handed out `handle`: true when a
// Python error is pending, the handle then freed.
bool PyShCast_FailedAfterCall(ClrHandle handle);

PyObject* PyShCast_NotCastable();
PyObject* PyShCast_False();
PyObject* PyShCast_CannotReinterpret(PyTypeObject* type, PyObject* obj);

// ---- the per-type instantiation ----------------------------------------------------------
template <class Host, PyShCastKind Kind, PyTypeObject* Type, bool (*Invalid)(), bool RealCastFrom = false>
struct PyShCastMethods {
    static constexpr bool kInterface = Kind == PyShCastKind::InterfaceProtocol || Kind == PyShCastKind::GeneratedInterface;
    static constexpr bool kStatic = Kind == PyShCastKind::StaticClass;

    static const Host* host() { return Host::get_instance(); }

    static int32_t type_of_entry(ClrHandle* out) { return host()->btp_TypeOf(out); }
    static int32_t cast_to_entry(const VariantArg* src, ClrHandle* out) {
        if constexpr (!kStatic) return host()->btp_CastTo(src, out);
        return 0;
    }
    static int32_t cast_as_var_entry(const VariantArg* src, ClrHandle* out) {
        if constexpr (!kStatic && Kind != PyShCastKind::GeneratedClass) return host()->btp_CastAs(src, out);
        return 0;
    }
    static int32_t cast_as_handle_entry(ClrHandle src, ClrHandle* out) {
        if constexpr (Kind == PyShCastKind::GeneratedClass) return host()->btp_CastAs(src, out);
        return 0;
    }
    static int32_t is_assignable_var_entry(const VariantArg* src) {
        if constexpr (kInterface) return host()->btp_IsAssignable(src);
        return 0;
    }
    static int32_t is_assignable_handle_entry(ClrHandle src) {
        if constexpr (!kInterface && !kStatic) return host()->btp_IsAssignable(src);
        return 0;
    }
    static int32_t reinterpret_entry(ClrHandle src, ClrHandle* out) {
        if constexpr (!kInterface && !kStatic) return host()->btp_ReInterpretObj(src, out);
        return 0;
    }
    static int32_t cast_from_entry(ClrHandle self, ClrHandle type, ClrHandle* out) {
        if constexpr (RealCastFrom) return host()->btp_CastFrom(self, type, out);
        return 0;
    }

    static const PyShCastTarget& target() {
        static const PyShCastTarget t = {
            Kind,
            Type,
            Invalid,
            &type_of_entry,
            kStatic ? nullptr : &cast_to_entry,
            (kStatic || Kind == PyShCastKind::GeneratedClass) ? nullptr : &cast_as_var_entry,
            Kind == PyShCastKind::GeneratedClass ? &cast_as_handle_entry : nullptr,
            kInterface ? &is_assignable_var_entry : nullptr,
            (!kInterface && !kStatic) ? &is_assignable_handle_entry : nullptr,
            (!kInterface && !kStatic) ? &reinterpret_entry : nullptr,
            RealCastFrom ? &cast_from_entry : nullptr,
        };
        return t;
    }

    // The Python-facing functions (static ones receive a null self).
    static PyObject* type_of(PyObject*, PyObject*) { return PyShCast_TypeOf(target()); }
    static PyObject* cast_to(PyObject*, PyObject* obj) { return PyShCast_CastTo(target(), obj); }
    static PyObject* cast_as(PyObject*, PyObject* obj) { return PyShCast_CastAs(target(), obj); }
    static PyObject* is_assignable(PyObject*, PyObject* obj) { return PyShCast_IsAssignable(target(), obj); }
    static PyObject* reinterpret_obj(PyObject*, PyObject* obj) { return PyShCast_ReinterpretObj(target(), obj); }
    static PyObject* cast_from(PyObject* self, PyObject* obj) {
        if constexpr (RealCastFrom) return PyShCast_CastFromType(target(), self, obj);
        return PyShCast_NotCastable();
    }
};

// ---- method-table entries, in the order of the type's method table ---------------------
#define KAVRIN_CAST_METHOD_TYPE_OF(M) \
    {"_type_of", (PyCFunction)(M::type_of), METH_NOARGS | METH_STATIC, "_type_of()\n--\n\nThe .NET type object of this type."}
#define KAVRIN_CAST_METHOD_CAST_TO(M) \
    {"_cast_to", (PyCFunction)(M::cast_to), METH_O | METH_STATIC, "_cast_to(obj)\n--\n\nCasts a .NET object to this type."}
#define KAVRIN_CAST_METHOD_CAST_FROM(M) \
    {"_cast_from", (PyCFunction)(M::cast_from), METH_O, "_cast_from(type)\n--\n\nConverts this object to a .NET type."}
#define KAVRIN_CAST_METHOD_IS_ASSIGNABLE(M)                                          \
    {"_is_assignable", (PyCFunction)(M::is_assignable), METH_O | METH_STATIC, \
     "_is_assignable(obj)\n--\n\nWhether the .NET object can be used as this type."}
#define KAVRIN_CAST_METHOD_REINTERPRET_OBJ(M)                                            \
    {"_reinterpret_obj", (PyCFunction)(M::reinterpret_obj), METH_O | METH_STATIC, \
     "_reinterpret_obj(obj)\n--\n\nThe .NET object seen as this type."}
#define KAVRIN_CAST_METHOD_CAST_AS(M) \
    {"_cast_as", (PyCFunction)(M::cast_as), METH_O | METH_STATIC, "_cast_as(obj)\n--\n\nCasts a .NET object to this type, or gives none."}

// Protocol types: get_type, _type_of, _cast_to, _cast_from, _is_assignable,
// _reinterpret_obj, _cast_as.
#define KAVRIN_PROTOCOL_CAST_METHODS(M)                                                          \
    KAVRIN_CLR_GET_TYPE_METHOD, KAVRIN_CAST_METHOD_TYPE_OF(M), KAVRIN_CAST_METHOD_CAST_TO(M),    \
        KAVRIN_CAST_METHOD_CAST_FROM(M), KAVRIN_CAST_METHOD_IS_ASSIGNABLE(M),                    \
        KAVRIN_CAST_METHOD_REINTERPRET_OBJ(M), KAVRIN_CAST_METHOD_CAST_AS(M)

// Generated types: get_type, _type_of, _cast_to, _cast_from,
// _reinterpret_obj, _cast_as, _is_assignable.
#define KAVRIN_GENERATED_CAST_METHODS(M)                                                         \
    KAVRIN_CLR_GET_TYPE_METHOD, KAVRIN_CAST_METHOD_TYPE_OF(M), KAVRIN_CAST_METHOD_CAST_TO(M),    \
        KAVRIN_CAST_METHOD_CAST_FROM(M), KAVRIN_CAST_METHOD_REINTERPRET_OBJ(M),                  \
        KAVRIN_CAST_METHOD_CAST_AS(M), KAVRIN_CAST_METHOD_IS_ASSIGNABLE(M)
