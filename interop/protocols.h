// The Python faces of three .NET interfaces: IDisposable (a context
// manager), IEnumerator (a Python iterator) and IEnumerable (a Python
// iterable, and the argument converter that lets any Python iterable stand
// where .NET expects an IEnumerable). Each has a protocol host class, a
// validity state made once on first use, and a wrapper type of
// kavrin.email._wrpgen._interop carrying the cast methods of the interface
// kind (interop/casts.h).
//
// The context-manager methods and the iterable's iteration slot are shared
// with every type that implements the interface (generated types, the
// collection protocols).
#pragma once

#include <Python.h>

#include <cstdint>
#include <string>

#include "host/host_classes.h"
#include "interop/object_values.h"

// ---- host classes --------------------------------------------------------------------

typedef int32_t (*php_is_assignable_t)(const VariantArg* src);
typedef int32_t (*php_type_of_t)(ClrHandle* out);
typedef int32_t (*php_cast_t)(const VariantArg* src, ClrHandle* out);
typedef int32_t (*php_move_next_t)(ClrHandle enumerator, PyObject** out);
typedef int32_t (*php_get_enumerator_t)(ClrHandle enumerable, PyObjectOutArg* out);
typedef ClrHandle (*php_create_from_py_t)(PyObject* source);

// Kavrin.WrpGen.Interop.SiApiDisposable.
class PyHost_ph_Disposable : public ProtocolHost<PyHost_ph_Disposable, 4> {
public:
    static const char kClassName[];
    static const char* const kEntryNames[4];

    int32_t btp_IsAssignable(const VariantArg* src) const { return slot<php_is_assignable_t>(0)(src); }
    int32_t btp_TypeOf(ClrHandle* out) const { return slot<php_type_of_t>(1)(out); }
    int32_t btp_CastTo(const VariantArg* src, ClrHandle* out) const { return slot<php_cast_t>(2)(src, out); }
    int32_t btp_CastAs(const VariantArg* src, ClrHandle* out) const { return slot<php_cast_t>(3)(src, out); }

private:
    friend ProtocolHost;
    PyHost_ph_Disposable() = default;
};

// Kavrin.WrpGen.Interop.SiApiEnumerator.
class PyHost_ph_Iter : public ProtocolHost<PyHost_ph_Iter, 5> {
public:
    static const char kClassName[];
    static const char* const kEntryNames[5];

    // 0: *out holds the next item (new reference); 1: exhausted; other: failure (error pending).
    int32_t MoveNext(ClrHandle enumerator, PyObject** out) const { return slot<php_move_next_t>(0)(enumerator, out); }
    int32_t btp_IsAssignable(const VariantArg* src) const { return slot<php_is_assignable_t>(1)(src); }
    int32_t btp_TypeOf(ClrHandle* out) const { return slot<php_type_of_t>(2)(out); }
    int32_t btp_CastTo(const VariantArg* src, ClrHandle* out) const { return slot<php_cast_t>(3)(src, out); }
    int32_t btp_CastAs(const VariantArg* src, ClrHandle* out) const { return slot<php_cast_t>(4)(src, out); }

private:
    friend ProtocolHost;
    PyHost_ph_Iter() = default;
};

// Kavrin.WrpGen.Interop.SiApiEnumerable.
class PyHost_ph_Iterable : public ProtocolHost<PyHost_ph_Iterable, 6> {
public:
    static const char kClassName[];
    static const char* const kEntryNames[6];

    // Negative: failure (error pending); otherwise *out holds the enumerator
    // (null when .NET gave none) and the key of its run-time type.
    int32_t GetEnumerator(ClrHandle enumerable, PyObjectOutArg* out) const {
        return slot<php_get_enumerator_t>(0)(enumerable, out);
    }
    // Bound for the host to be usable; nothing calls it.
    ClrHandle CreateInstanceFromPyIterable(PyObject* source) const { return slot<php_create_from_py_t>(1)(source); }
    int32_t btp_IsAssignable(const VariantArg* src) const { return slot<php_is_assignable_t>(2)(src); }
    int32_t btp_TypeOf(ClrHandle* out) const { return slot<php_type_of_t>(3)(out); }
    int32_t btp_CastTo(const VariantArg* src, ClrHandle* out) const { return slot<php_cast_t>(4)(src, out); }
    int32_t btp_CastAs(const VariantArg* src, ClrHandle* out) const { return slot<php_cast_t>(5)(src, out); }

private:
    friend ProtocolHost;
    PyHost_ph_Iterable() = default;
};

// ---- the wrapper types (complete once this library is loaded; readied by
// the _interop module) ------------------------------------------------------------------
extern PyTypeObject PyShIDisposableWrapper_Type;  // "kavrin.email._wrpgen._interop._IDisposableWrapper"
extern PyTypeObject PyShIterWrapper_Type;         // "kavrin.email._wrpgen._interop._IterWrapper"
extern PyTypeObject PyShIterableWrapper_Type;     // "kavrin.email._wrpgen._interop._IterableWrapper"

// ---- validity -------------------------------------------------------------------------
// True with TypeError (the host's message) raised when the protocol is unusable.
bool wrpPye_uafn_idisposable_invalidate();
bool wrpPye_uafn_iter_invalidate();
bool wrpPye_uafn_iterable_invalidate();
// True with the host's message copied into `message` when the host is not
// valid; for the validity states of the types that implement the interface.
bool wrpPye_bltp_idisposable_is_not_valid(std::string& message);
bool wrpPye_bltp_iter_is_not_valid(std::string& message);
bool wrpPye_bltp_iterable_is_not_valid(std::string& message);

// ---- shared slots and methods -----------------------------------------------------------
// __enter__ (METH_NOARGS): the object itself.
PyObject* wrpPye_bltp_idisposable_enter(PyObject* self, PyObject* unused);
// __exit__ (METH_VARARGS, arguments ignored): .NET Dispose; None, so an
// exception of the with-body always propagates; NULL when Dispose failed.
PyObject* wrpPye_bltp_idisposable_exit(PyObject* self, PyObject* args);
PyObject* wrpPye_bltp_iter_iter(PyObject* self);
PyObject* wrpPye_bltp_iter_iternext(PyObject* self);
// tp_iter of every enumerable wrapper: the .NET enumerator wrapped as the
// registered type of its run-time class when that lists _IterWrapper in
// "_implicit_interfaces", else as _IterWrapper; None for a null enumerator.
PyObject* wrpPye_bltp_iterable_iter(PyObject* self);

// The method-table entries of __enter__ and __exit__, for types that implement IDisposable.
#define KAVRIN_IDISPOSABLE_METHODS                                                    \
    {"__enter__", (PyCFunction)wrpPye_bltp_idisposable_enter, METH_NOARGS, nullptr}, \
        {"__exit__", (PyCFunction)wrpPye_bltp_idisposable_exit, METH_VARARGS, nullptr}

// ---- arguments -----------------------------------------------------------------------
// "O&" converter of IEnumerable parameters (`out` is a VariantArg*, handle
// numbering): None; a wrapper of an enumerable .NET object; any other Python
// iterable (kind 2, the object borrowed for the call). An enumeration member
// is refused. TypeError "can't build IEnumerable value from '%s'" otherwise.
int wrpPye_conv_py_to_clr_iterable(PyObject* obj, void* out);

// True when the object's type has an iteration slot or the sequence protocol.
bool PyShlObject_HasIter(PyObject* obj);
