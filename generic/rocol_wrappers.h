// The read-only collection wrapper (ReadOnlyCollection<T>), written once over
// an instantiation's traits (generic_arrays.gen.inc): Host
// (PyHost_gn_RoCol_<tag>), Element, IList, ICol and Iterable (the
// IList<T>, ICollection<T> and IEnumerable<T> hosts of its tag), type().
//
// The reading half runs on its own interop class; the changing half is
// handed to the IList<T> and ICollection<T> entries of the same tag with the
// collection's handle (what .NET makes of a change to a read-only collection
// is its own affair). Both halves run through the list algorithms with one
// operations table.
#pragma once

#include "generic/list_wrappers.h"

namespace kavrin_generic {

enum RocolEntry : size_t {
    kRoSqLength, kRoSqContains, kRoSqGetItem, kRoSqGetItemNoCheck, kRoIndexBy, kRoCountOf, kRoTypeOf,
};
// The slots of the IList<T> and ICollection<T> hosts used for the changes.
enum : size_t {
    kIlSqSetItem = 2, kIlSqSetItemNoChek = 3, kIlInsert = 4, kIlRemoveAt = 5, kIlPop = 6, kIlSqInplaceConcat = 7,
    kIlSqInplaceRepeat = 8, kIlMpSetItems = 9, kIlMpRemoveItems = 10, kIlReverse = 11, kIlSort = 12,
    kIcAdd = 1, kIcRemove = 2, kIcClear = 3,
};

template <class Inst>
struct RocolEntryMap {
    using R = typename Inst::Host;
    using L = typename Inst::IList;
    using C = typename Inst::ICol;
    using Length = HostEntry<R, kRoSqLength>;
    using Contains = HostEntry<R, kRoSqContains>;
    using GetItem = HostEntry<R, kRoSqGetItem>;
    using GetItemNoCheck = HostEntry<R, kRoSqGetItemNoCheck>;
    using IndexBy = HostEntry<R, kRoIndexBy>;
    using CountOf = HostEntry<R, kRoCountOf>;
    using Add = HostEntry<C, kIcAdd>;
    using Remove = HostEntry<C, kIcRemove>;
    using Clear = HostEntry<C, kIcClear>;
    using SetItem = HostEntry<L, kIlSqSetItem>;
    using SetItemNoCheck = HostEntry<L, kIlSqSetItemNoChek>;
    using Insert = HostEntry<L, kIlInsert>;
    using RemoveAt = HostEntry<L, kIlRemoveAt>;
    using Pop = HostEntry<L, kIlPop>;
    using InplaceConcat = HostEntry<L, kIlSqInplaceConcat>;
    using InplaceRepeat = HostEntry<L, kIlSqInplaceRepeat>;
    using SetItems = HostEntry<L, kIlMpSetItems>;
    using RemoveItems = HostEntry<L, kIlMpRemoveItems>;
    using Reverse = HostEntry<L, kIlReverse>;
    using Sort = HostEntry<L, kIlSort>;
    using EnsureCapacity = NoEntry;
};

// The validity state: the own host; then the IList<T>, ICollection<T> and
// IEnumerable<T> hosts of the tag (referenced).
template <class Inst>
const PyHostState& rocol_state() {
    static const PyHostState state = generic_host_state<typename Inst::Host, typename Inst::IList,
                                                        typename Inst::ICol, typename Inst::Iterable>();
    return state;
}

template <class Inst>
bool rocol_invalid() {
    return fn_host_state_invalid<rocol_state<Inst>>();
}

template <class Inst>
bool rocol_is_not_valid(std::string& message) {
    return state_is_not_valid<rocol_state<Inst>>(message);
}

template <class Inst>
const PyShListOps& rocol_ops() {
    return ListLikeOps<typename Inst::Element, RocolEntryMap<Inst>>::table();
}

template <class Inst>
struct RocolSlots : ListLikeSlots<rocol_ops<Inst>> {
    static PyObject* tp_new(PyTypeObject* type, PyObject* args, PyObject* kwds) {
        return fn_checked_new<rocol_invalid<Inst>>(type, args, kwds);
    }
};

template <class Inst, PyTypeObject* Type>
struct RocolType {
    using S = RocolSlots<Inst>;
    using Casts = PyShCastMethods<GenericCastHost<typename Inst::Host, kRoTypeOf>, PyShCastKind::GeneratedClass, Type,
                                  rocol_invalid<Inst>>;

    static void init(const char* name) {
        static PyMethodDef methods[] = {
            KAVRIN_GENERIC_CAST_METHODS(Casts),
            KAVRIN_GENERIC_METHOD("index", S::index, METH_VARARGS), KAVRIN_GENERIC_METHOD("count", S::count, METH_O),
            KAVRIN_GENERIC_METHOD("copy", S::copy, METH_NOARGS), KAVRIN_GENERIC_METHOD("contains", S::contains, METH_O),
            KAVRIN_GENERIC_METHOD("extend", S::extend, METH_O), KAVRIN_GENERIC_METHOD("insert", S::insert, METH_VARARGS),
            KAVRIN_GENERIC_METHOD("pop", S::pop, METH_VARARGS),
            KAVRIN_GENERIC_METHOD("sort", S::sort, METH_VARARGS | METH_KEYWORDS),
            KAVRIN_GENERIC_METHOD("reverse", S::reverse, METH_NOARGS), KAVRIN_GENERIC_METHOD("append", S::append, METH_O),
            KAVRIN_GENERIC_METHOD("remove", S::remove, METH_O), KAVRIN_GENERIC_METHOD("clear", S::clear, METH_NOARGS),
            {nullptr, nullptr, 0, nullptr}};
        init_list_like_type<S>(Type, name, nullptr, methods, true);
    }
};

}  // namespace kavrin_generic
