// The generic List<T> wrappers, written once over an instantiation's traits
// (generic_arrays.gen.inc): Host (PyHost_gn_List_<tag>), Element (its form,
// generic/array_elements.h), Iterable (the IEnumerable host of its tag),
// kIsAssignable, type().
//
// The list behaviour is that of interop/collections_algorithms.h over an
// operations table; ListLikeOps (generic/array_common.h) builds that table
// from an entry map (which host and slot serves each operation), so that the
// read-only collection (generic/rocol_wrappers.h) and the array
// (generic/array_wrappers.h) reuse it with their own maps.
#pragma once

#include <Python.h>

#include <cstdint>
#include <string>

#include "generic/array_common.h"

namespace kavrin_generic {

// The entry slots of a List host, in binding order.
enum ListEntry : size_t {
    kLstSqLength, kLstAdd, kLstRemove, kLstClear, kLstSqContains, kLstSqGetItem, kLstSqGetItemNoCheck, kLstSqSetItem,
    kLstSqSetItemNoChek, kLstInsert, kLstRemoveAt, kLstPop, kLstSqInplaceConcat, kLstSqInplaceRepeat, kLstMpSetItems,
    kLstMpRemoveItems, kLstReverse, kLstSort, kLstIndexBy, kLstCountOf, kLstEnsureCapacity, kLstTypeOf, kLstCastTo,
    kLstReInterpretObj, kLstCastAs, kLstIsAssignable,
};

template <class H>
struct ListEntryMap {
    using Length = HostEntry<H, kLstSqLength>;
    using Add = HostEntry<H, kLstAdd>;
    using Remove = HostEntry<H, kLstRemove>;
    using Clear = HostEntry<H, kLstClear>;
    using Contains = HostEntry<H, kLstSqContains>;
    using GetItem = HostEntry<H, kLstSqGetItem>;
    using GetItemNoCheck = HostEntry<H, kLstSqGetItemNoCheck>;
    using SetItem = HostEntry<H, kLstSqSetItem>;
    using SetItemNoCheck = HostEntry<H, kLstSqSetItemNoChek>;
    using Insert = HostEntry<H, kLstInsert>;
    using RemoveAt = HostEntry<H, kLstRemoveAt>;
    using Pop = HostEntry<H, kLstPop>;
    using InplaceConcat = HostEntry<H, kLstSqInplaceConcat>;
    using InplaceRepeat = HostEntry<H, kLstSqInplaceRepeat>;
    using SetItems = HostEntry<H, kLstMpSetItems>;
    using RemoveItems = HostEntry<H, kLstMpRemoveItems>;
    using Reverse = HostEntry<H, kLstReverse>;
    using Sort = HostEntry<H, kLstSort>;
    using IndexBy = HostEntry<H, kLstIndexBy>;
    using CountOf = HostEntry<H, kLstCountOf>;
    using EnsureCapacity = HostEntry<H, kLstEnsureCapacity>;
};

// The validity state: the own host, then the IEnumerable host of the tag.
template <class Inst>
const PyHostState& list_state() {
    static const PyHostState state = generic_host_state<typename Inst::Host, typename Inst::Iterable>();
    return state;
}

template <class Inst>
bool list_invalid() {
    return fn_host_state_invalid<list_state<Inst>>();
}

template <class Inst>
bool list_is_not_valid(std::string& message) {
    return state_is_not_valid<list_state<Inst>>(message);
}

template <class Inst>
int list_converter(PyObject* obj, void* out) {
    return class_kind_converter(obj, static_cast<VariantArg*>(out), Inst::type(), list_invalid<Inst>,
                                &assignable_entry<typename Inst::Host, Inst::kIsAssignable>, "List");
}

template <class Inst>
const PyShListOps& list_ops() {
    return ListLikeOps<typename Inst::Element, ListEntryMap<typename Inst::Host>>::table();
}

template <class Inst>
struct ListSlots : ListLikeSlots<list_ops<Inst>> {
    static PyObject* tp_new(PyTypeObject* type, PyObject* args, PyObject* kwds) {
        return fn_checked_new<list_invalid<Inst>>(type, args, kwds);
    }
};

template <class Inst, PyTypeObject* Type>
struct ListType {
    using S = ListSlots<Inst>;
    using Casts = PyShCastMethods<GenericCastHost<typename Inst::Host, kLstTypeOf>, PyShCastKind::GeneratedClass, Type,
                                  list_invalid<Inst>>;

    static void init(const char* name) {
        static PyMethodDef methods[] = {
            KAVRIN_GENERIC_CAST_METHODS(Casts),
            KAVRIN_GENERIC_METHOD("extend", S::extend, METH_O), KAVRIN_GENERIC_METHOD("append", S::append, METH_O),
            KAVRIN_GENERIC_METHOD("insert", S::insert, METH_VARARGS), KAVRIN_GENERIC_METHOD("remove", S::remove, METH_O),
            KAVRIN_GENERIC_METHOD("pop", S::pop, METH_VARARGS), KAVRIN_GENERIC_METHOD("clear", S::clear, METH_NOARGS),
            KAVRIN_GENERIC_METHOD("index", S::index, METH_VARARGS), KAVRIN_GENERIC_METHOD("count", S::count, METH_O),
            KAVRIN_GENERIC_METHOD("sort", S::sort, METH_VARARGS | METH_KEYWORDS),
            KAVRIN_GENERIC_METHOD("reverse", S::reverse, METH_NOARGS), KAVRIN_GENERIC_METHOD("copy", S::copy, METH_NOARGS),
            KAVRIN_GENERIC_METHOD("contains", S::contains, METH_O), {nullptr, nullptr, 0, nullptr}};
        init_list_like_type<S>(Type, name, nullptr, methods, true);
    }
};

}  // namespace kavrin_generic
