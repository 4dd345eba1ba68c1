// The generic array wrappers (T[]), written once over an instantiation's
// traits; generic_arrays.gen.h holds the per-instantiation tables.
//
// An instantiation's traits (emitted from generic/catalogue.toml):
//   Host                    its PyHost_gn_Array_<tag> class
//   Element                 its element form (generic/array_elements.h); typed tags only
//   Iterable                the IEnumerable host of the same tag (typed tags only)
//   kTyped                  whether it has a Python type _ArrayWrapper_<tag>
//   kIsAssignable           the slot of "btp_IsAssignable" in Host
//   kRepeatZeroReads        a repetition by 0 or less still reads every element
//   type()                  its type object (typed tags only)
//
// The list behaviour (indices, slices, +, *, search and ordering) is that of
// interop/collections_algorithms.h: the array supplies an operations table
// over its entries. The cast methods are those of interop/casts.h.
#pragma once

#include <Python.h>

#include <cstdint>
#include <string>

#include "generic/array_common.h"

namespace kavrin_generic {

// The entry slots of a full array host, in binding order.
enum ArrayEntry : size_t {
    kArrSqLength, kArrSqContains, kArrSqGetItem, kArrSqGetItemNoCheck, kArrSqSetItem, kArrSqSetItemNoChek,
    kArrMpSetItems, kArrReverse, kArrSort, kArrIndexBy, kArrCountOf, kArrTypeOf, kArrCastTo, kArrReInterpretObj,
    kArrCastAs, kArrIsAssignable,
};

// The validity state: the own host; a typed tag also the array protocol and
// the IEnumerable host of its tag (both counted as referenced).
template <class Inst>
const PyHostState& array_state() {
    static const PyHostState state = [] {
        PyHostState s;
        host_into_state<typename Inst::Host>(s, false);
        if constexpr (Inst::kTyped) {
            if (!s.invalid) {
                std::string message;
                if (wrpPye_bltp_array_is_not_valid(message))
                    s.set_invalid(message, true);
                else
                    host_into_state<typename Inst::Iterable>(s, true);
            }
        }
        return s;
    }();
    return state;
}

template <class Inst>
bool array_invalid() {
    return fn_host_state_invalid<array_state<Inst>>();
}

template <class Inst>
bool array_is_not_valid(std::string& message) {
    return state_is_not_valid<array_state<Inst>>(message);
}

// The argument converter of T[]: None; a typed tag's own wrapper (its handle
// as it is); any other .NET reference object that .NET reports assignable;
// a Python list (kind 2); a sized sequence (kind 3).
template <class Inst>
int array_converter(PyObject* obj, void* out) {
    PyTypeObject* own = nullptr;
    if constexpr (Inst::kTyped) own = Inst::type();
    return class_kind_converter(obj, static_cast<VariantArg*>(out), own, array_invalid<Inst>,
                                &assignable_entry<typename Inst::Host, Inst::kIsAssignable>, "Array");
}

// The entries of a typed array, as an entry map of the list operations
// (the reading half only: an array neither grows nor shrinks).
template <class H>
struct ArrayEntryMap {
    using Length = HostEntry<H, kArrSqLength>;
    using Contains = HostEntry<H, kArrSqContains>;
    using GetItem = HostEntry<H, kArrSqGetItem>;
    using GetItemNoCheck = HostEntry<H, kArrSqGetItemNoCheck>;
    using SetItem = HostEntry<H, kArrSqSetItem>;
    using SetItemNoCheck = HostEntry<H, kArrSqSetItemNoChek>;
    using SetItems = HostEntry<H, kArrMpSetItems>;
    using Reverse = HostEntry<H, kArrReverse>;
    using Sort = HostEntry<H, kArrSort>;
    using IndexBy = HostEntry<H, kArrIndexBy>;
    using CountOf = HostEntry<H, kArrCountOf>;
};

// The operations table of a typed array over its entries.
template <class Inst>
struct ArrayOps : ListLikeOps<typename Inst::Element, ArrayEntryMap<typename Inst::Host>> {
    using Base = ListLikeOps<typename Inst::Element, ArrayEntryMap<typename Inst::Host>>;
    static PyShListOps make() {
        PyShListOps ops = {};
        Base::fill_sequence(ops);
        ops.removal_refused = "elements removing not supported";
        return ops;
    }
    static const PyShListOps& table() {
        static const PyShListOps ops = make();
        return ops;
    }
};

// The slot and method functions of one typed array type: those of the list
// kinds, but for the repetition (and the copy, a repetition by one).
template <class Inst>
struct ArraySlots : ListLikeSlots<ArrayOps<Inst>::table> {
    static const PyShListOps& ops() { return ArrayOps<Inst>::table(); }

    static PyObject* sq_repeat(PyObject* self, Py_ssize_t count) {
        return guarded_obj([&]() -> PyObject* {
            if (!Inst::kRepeatZeroReads && count <= 0) {
                // nothing to copy: the length is asked, no element is read
                if (PyShList_Length(ops(), self) < 0) return nullptr;
                return PyList_New(0);
            }
            return PyShList_Repeat(ops(), self, count);
        });
    }
    // a repetition by one
    static PyObject* copy(PyObject* self, PyObject*) { return sq_repeat(self, 1); }

    static PyObject* tp_new(PyTypeObject* type, PyObject* args, PyObject* kwds) {
        return fn_checked_new<array_invalid<Inst>>(type, args, kwds);
    }
};

// The cast methods: a class kind over the host's btp_ entries.
template <class Inst>
using ArrayCastHost = GenericCastHost<typename Inst::Host, kArrTypeOf>;

// Fills the type object of a typed array (at load time, before any code can
// see it).
template <class Inst, PyTypeObject* Type>
struct ArrayType {
    using S = ArraySlots<Inst>;
    using Casts = PyShCastMethods<ArrayCastHost<Inst>, PyShCastKind::GeneratedClass, Type, array_invalid<Inst>>;

    static PyMethodDef* methods() {
        static PyMethodDef table[] = {
            KAVRIN_GENERIC_CAST_METHODS(Casts),
            KAVRIN_GENERIC_METHOD("index", S::index, METH_VARARGS), KAVRIN_GENERIC_METHOD("count", S::count, METH_O),
            KAVRIN_GENERIC_METHOD("sort", S::sort, METH_VARARGS | METH_KEYWORDS),
            KAVRIN_GENERIC_METHOD("reverse", S::reverse, METH_NOARGS), KAVRIN_GENERIC_METHOD("copy", S::copy, METH_NOARGS),
            KAVRIN_GENERIC_METHOD("contains", S::contains, METH_O), {nullptr, nullptr, 0, nullptr}};
        return table;
    }

    static void init(const char* name) { init_list_like_type<S>(Type, name, &PyShArrayWrapper_Type, methods(), false); }
};

}  // namespace kavrin_generic
