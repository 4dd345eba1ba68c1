// The generic List<T> wrappers, written once over an instantiation's traits
// (generic_arrays.gen.inc): Host (PyHost_gn_List_<tag>), Element (its form,
// generic/array_elements.h), Iterable (the IEnumerable host of its tag),
// kIsAssignable, type().
//
// The list behaviour is that of interop/collections_algorithms.h over an
// operations table; ListLikeOps builds that table from an entry map (which
// host and slot serves each operation), so that the read-only collection
// (generic/rocol_wrappers.h) reuses it with its own map.
#pragma once

#include <Python.h>

#include <cstdint>
#include <string>

#include "generic/array_common.h"

namespace kavrin_generic {

// One entry: a slot of a generic host.
template <class Host, size_t Slot>
struct HostEntry {
    template <class F>
    static F get() {
        return Host::get_instance()->template entry<F>(Slot);
    }
};
// An operation the map does not offer.
struct NoEntry {};

// The operations table over an entry map `M` (types Length, Add, Remove,
// Clear, Contains, GetItem, GetItemNoCheck, SetItem, SetItemNoCheck, Insert,
// RemoveAt, Pop, InplaceConcat, InplaceRepeat, SetItems, RemoveItems,
// Reverse, Sort, IndexBy, CountOf, EnsureCapacity; NoEntry for none).
template <class E, class M>
struct ListLikeOps {
    typedef typename E::arg_t arg_t;
    typedef typename E::out_t out_t;

    static Py_ssize_t length(PyObject* self) {
        return M::Length::template get<int32_t (*)(ClrHandle)>()(handle_of(self));
    }
    static int get(PyObject* self, int32_t index, PyObject** out) {
        out_t element{};
        const int32_t status =
            M::GetItem::template get<int32_t (*)(ClrHandle, int32_t, out_t*)>()(handle_of(self), index, &element);
        if (status == 0) *out = E::to_py(element);
        return status;
    }
    static PyObject* get_nocheck(PyObject* self, int32_t index) {
        return E::to_py(M::GetItemNoCheck::template get<out_t (*)(ClrHandle, int32_t)>()(handle_of(self), index));
    }
    static int set(PyObject* self, int32_t index, PyObject* value) {
        typename E::Value v;
        if (!v.convert(value)) return -1;
        return M::SetItem::template get<int32_t (*)(ClrHandle, int32_t, arg_t)>()(handle_of(self), index, v.arg());
    }
    static int set_nocheck(PyObject* self, int32_t index, PyObject* value) {
        typename E::Value v;
        if (!v.convert(value)) return -1;
        M::SetItemNoCheck::template get<void (*)(ClrHandle, int32_t, arg_t)>()(handle_of(self), index, v.arg());
        return 0;
    }
    static int set_items(PyObject* self, VariantArg* source, int32_t start, int32_t count, int32_t step) {
        return M::SetItems::template get<int32_t (*)(ClrHandle, VariantArg*, int32_t, int32_t, int32_t)>()(
            handle_of(self), source, start, count, step);
    }
    static int append(PyObject* self, PyObject* value) {
        typename E::Value v;
        if (!v.convert(value)) return -1;
        M::Add::template get<void (*)(ClrHandle, arg_t)>()(handle_of(self), v.arg());
        return 0;
    }
    static int insert(PyObject* self, int32_t index, PyObject* value) {
        typename E::Value v;
        if (!v.convert(value)) return -1;
        M::Insert::template get<void (*)(ClrHandle, int32_t, arg_t)>()(handle_of(self), index, v.arg());
        return 0;
    }
    static int remove(PyObject* self, PyObject* value) {
        typename E::Value v;
        if (!v.convert(value)) return -1;
        return M::Remove::template get<int32_t (*)(ClrHandle, arg_t)>()(handle_of(self), v.arg()) != 0;
    }
    static int remove_at(PyObject* self, int32_t index) {
        return M::RemoveAt::template get<int32_t (*)(ClrHandle, int32_t)>()(handle_of(self), index);
    }
    static int pop(PyObject* self, bool has_index, int32_t index, PyObject** out) {
        out_t element{};
        const int32_t status = M::Pop::template get<int32_t (*)(ClrHandle, int32_t, int32_t, out_t*)>()(
            handle_of(self), has_index ? 1 : 0, index, &element);
        if (status == 0) *out = E::to_py(element);
        return status;
    }
    static int clear(PyObject* self) {
        M::Clear::template get<void (*)(ClrHandle)>()(handle_of(self));
        return 0;
    }
    static int remove_items(PyObject* self, int32_t start, int32_t count, int32_t step) {
        M::RemoveItems::template get<void (*)(ClrHandle, int32_t, int32_t, int32_t)>()(handle_of(self), start, count,
                                                                                        step);
        return 0;
    }
    static int extend_clr(PyObject* self, VariantArg* other) {
        return M::InplaceConcat::template get<int32_t (*)(ClrHandle, VariantArg*)>()(handle_of(self), other);
    }
    static int repeat_in_place(PyObject* self, int32_t count) {
        M::InplaceRepeat::template get<void (*)(ClrHandle, int32_t)>()(handle_of(self), count);
        return 0;
    }
    static int ensure_capacity(PyObject* self, int32_t count) {
        M::EnsureCapacity::template get<void (*)(ClrHandle, int32_t)>()(handle_of(self), count);
        return 0;
    }
    static Py_ssize_t index_of(PyObject* self, bool has_start, int32_t start, bool has_stop, int32_t stop,
                               PyObject* value) {
        typename E::Value v;
        if (!v.convert(value)) return -2;
        const int32_t found = M::IndexBy::template get<int32_t (*)(ClrHandle, int32_t, int32_t, int32_t, int32_t, arg_t)>()(
            handle_of(self), has_start ? 1 : 0, start, has_stop ? 1 : 0, stop, v.arg());
        return found < 0 ? -1 : found;
    }
    static Py_ssize_t count_of(PyObject* self, PyObject* value) {
        typename E::Value v;
        if (!v.convert(value)) return -1;
        return M::CountOf::template get<int32_t (*)(ClrHandle, arg_t)>()(handle_of(self), v.arg());
    }
    static int contains(PyObject* self, PyObject* value) {
        typename E::Value v;
        if (!v.convert(value)) return -1;
        return M::Contains::template get<int32_t (*)(ClrHandle, arg_t)>()(handle_of(self), v.arg()) != 0;
    }
    static int reverse(PyObject* self) {
        M::Reverse::template get<void (*)(ClrHandle)>()(handle_of(self));
        return 0;
    }
    static int sort(PyObject* self, bool reverse) {
        M::Sort::template get<void (*)(ClrHandle, int32_t)>()(handle_of(self), reverse ? 1 : 0);
        return 0;
    }

    static PyShListOps make() {
        PyShListOps ops = {};
        ops.length = length;
        ops.get_item = get;
        ops.get_item_nocheck = get_nocheck;
        ops.set_item = set;
        ops.set_item_nocheck = set_nocheck;
        ops.set_items_clr = set_items;
        ops.append = append;
        ops.insert = insert;
        ops.remove = remove;
        ops.remove_at = remove_at;
        ops.pop = pop;
        ops.clear = clear;
        ops.remove_items = remove_items;
        ops.extend_clr = extend_clr;
        ops.repeat_in_place = repeat_in_place;
        if constexpr (!std::is_same<typename M::EnsureCapacity, NoEntry>::value) ops.ensure_capacity = ensure_capacity;
        ops.index_of = index_of;
        ops.count_of = count_of;
        ops.contains = contains;
        ops.reverse = reverse;
        ops.sort = sort;
        // a contiguous run deleted downwards reaches .NET as its lowest index
        ops.remove_from_first = true;
        return ops;
    }
    static const PyShListOps& table() {
        static const PyShListOps ops = make();
        return ops;
    }
};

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
    static const PyHostState state = [] {
        PyHostState s;
        host_into_state<typename Inst::Host>(s, false);
        host_into_state<typename Inst::Iterable>(s, true);
        return s;
    }();
    return state;
}

template <class Inst>
bool list_invalid() {
    return state_invalid<list_state<Inst>>();
}

template <class Inst>
bool list_is_not_valid(std::string& message) {
    try {
        return report_state(list_state<Inst>(), message);
    } catch (...) {
        fn_set_py_error_from_cpp_exception();
        return true;
    }
}

template <class Inst>
int list_converter(PyObject* obj, void* out) {
    return class_kind_converter(obj, static_cast<VariantArg*>(out), Inst::type(), list_invalid<Inst>,
                                &assignable_entry<typename Inst::Host, Inst::kIsAssignable>, "List");
}

// The slot and method functions over an operations table.
template <const PyShListOps& (*Ops)()>
struct ListLikeSlots {
    static Py_ssize_t sq_length(PyObject* self) { return guarded(Py_ssize_t(-1), [&] { return PyShList_Length(Ops(), self); }); }
    static PyObject* length(PyObject* self, void*) { return guarded_obj([&] { return PyShList_LengthObject(Ops(), self); }); }
    static PyObject* sq_concat(PyObject* self, PyObject* o) { return guarded_obj([&] { return PyShList_Concat(Ops(), self, o); }); }
    static PyObject* sq_repeat(PyObject* self, Py_ssize_t n) { return guarded_obj([&] { return PyShList_Repeat(Ops(), self, n); }); }
    static PyObject* sq_item(PyObject* self, Py_ssize_t i) { return guarded_obj([&] { return PyShList_Item(Ops(), self, i); }); }
    static int sq_ssitem(PyObject* self, Py_ssize_t i, PyObject* v) {
        return guarded(-1, [&] { return PyShList_AssItem(Ops(), self, i, v); });
    }
    static int sq_contains(PyObject* self, PyObject* v) { return guarded(-1, [&] { return PyShList_Contains(Ops(), self, v); }); }
    static PyObject* sq_inplace_concat(PyObject* self, PyObject* o) {
        return guarded_obj([&] { return PyShList_InplaceConcat(Ops(), self, o); });
    }
    static PyObject* sq_inplace_repeat(PyObject* self, Py_ssize_t n) {
        return guarded_obj([&] { return PyShList_InplaceRepeat(Ops(), self, n); });
    }
    static PyObject* mp_subscript(PyObject* self, PyObject* key) {
        return guarded_obj([&] { return PyShList_Subscript(Ops(), self, key); });
    }
    static int mp_ssubscript(PyObject* self, PyObject* key, PyObject* v) {
        return guarded(-1, [&] { return PyShList_AssSubscript(Ops(), self, key, v); });
    }
    static PyObject* extend(PyObject* self, PyObject* o) { return guarded_obj([&] { return PyShList_Extend(Ops(), self, o); }); }
    static PyObject* append(PyObject* self, PyObject* v) { return guarded_obj([&] { return PyShList_Append(Ops(), self, v); }); }
    static PyObject* insert(PyObject* self, PyObject* a) { return guarded_obj([&] { return PyShList_Insert(Ops(), self, a); }); }
    static PyObject* remove(PyObject* self, PyObject* v) { return guarded_obj([&] { return PyShList_Remove(Ops(), self, v); }); }
    static PyObject* pop(PyObject* self, PyObject* a) { return guarded_obj([&] { return PyShList_Pop(Ops(), self, a); }); }
    static PyObject* clear(PyObject* self, PyObject*) { return guarded_obj([&] { return PyShList_Clear(Ops(), self); }); }
    static PyObject* index(PyObject* self, PyObject* a) { return guarded_obj([&] { return PyShList_Index(Ops(), self, a); }); }
    static PyObject* count(PyObject* self, PyObject* v) { return guarded_obj([&] { return PyShList_Count(Ops(), self, v); }); }
    static PyObject* sort(PyObject* self, PyObject* a, PyObject* k) {
        return guarded_obj([&] { return PyShList_Sort(Ops(), self, a, k); });
    }
    static PyObject* reverse(PyObject* self, PyObject*) { return guarded_obj([&] { return PyShList_Reverse(Ops(), self); }); }
    static PyObject* copy(PyObject* self, PyObject*) { return guarded_obj([&] { return PyShList_Copy(Ops(), self); }); }
    static PyObject* contains(PyObject* self, PyObject* v) {
        return guarded_obj([&] { return PyShList_ContainsMethod(Ops(), self, v); });
    }
};

template <class Inst>
const PyShListOps& list_ops() {
    return ListLikeOps<typename Inst::Element, ListEntryMap<typename Inst::Host>>::table();
}

template <class Inst>
struct ListSlots : ListLikeSlots<list_ops<Inst>> {
    static PyObject* tp_new(PyTypeObject* type, PyObject* args, PyObject* kwds) {
        return checked_new<list_invalid<Inst>>(type, args, kwds);
    }
};

// The cast methods: a class kind over the host's btp_ entries at `First`
// (btp_TypeOf, btp_CastTo, btp_ReInterpretObj, btp_CastAs, btp_IsAssignable).
template <class Host, size_t First>
struct GenericCastHost {
    static const GenericCastHost* get_instance() {
        static const GenericCastHost adapter;
        return &adapter;
    }
    template <class F>
    static F at(size_t slot) {
        return Host::get_instance()->template entry<F>(slot);
    }
    int32_t btp_TypeOf(ClrHandle* out) const { return at<int32_t (*)(ClrHandle*)>(First)(out); }
    int32_t btp_CastTo(const VariantArg* src, ClrHandle* out) const {
        return at<int32_t (*)(const VariantArg*, ClrHandle*)>(First + 1)(src, out);
    }
    int32_t btp_ReInterpretObj(ClrHandle src, ClrHandle* out) const {
        return at<int32_t (*)(ClrHandle, ClrHandle*)>(First + 2)(src, out);
    }
    int32_t btp_CastAs(ClrHandle src, ClrHandle* out) const { return at<int32_t (*)(ClrHandle, ClrHandle*)>(First + 3)(src, out); }
    int32_t btp_IsAssignable(ClrHandle src) const { return at<int32_t (*)(ClrHandle)>(First + 4)(src); }
};

template <class Inst, PyTypeObject* Type>
struct ListType {
    using S = ListSlots<Inst>;
    using Casts = PyShCastMethods<GenericCastHost<typename Inst::Host, kLstTypeOf>, PyShCastKind::GeneratedClass, Type,
                                  list_invalid<Inst>>;

    static void init(const char* name) {
        static PyMethodDef methods[] = {
            KAVRIN_CAST_METHOD_TYPE_OF(Casts), KAVRIN_CAST_METHOD_CAST_TO(Casts), KAVRIN_CAST_METHOD_CAST_FROM(Casts),
            KAVRIN_CAST_METHOD_REINTERPRET_OBJ(Casts), KAVRIN_CAST_METHOD_CAST_AS(Casts),
            KAVRIN_CAST_METHOD_IS_ASSIGNABLE(Casts), KAVRIN_CLR_GET_TYPE_METHOD,
            KAVRIN_GENERIC_METHOD("extend", S::extend, METH_O), KAVRIN_GENERIC_METHOD("append", S::append, METH_O),
            KAVRIN_GENERIC_METHOD("insert", S::insert, METH_VARARGS), KAVRIN_GENERIC_METHOD("remove", S::remove, METH_O),
            KAVRIN_GENERIC_METHOD("pop", S::pop, METH_VARARGS), KAVRIN_GENERIC_METHOD("clear", S::clear, METH_NOARGS),
            KAVRIN_GENERIC_METHOD("index", S::index, METH_VARARGS), KAVRIN_GENERIC_METHOD("count", S::count, METH_O),
            KAVRIN_GENERIC_METHOD("sort", S::sort, METH_VARARGS | METH_KEYWORDS),
            KAVRIN_GENERIC_METHOD("reverse", S::reverse, METH_NOARGS), KAVRIN_GENERIC_METHOD("copy", S::copy, METH_NOARGS),
            KAVRIN_GENERIC_METHOD("contains", S::contains, METH_O), {nullptr, nullptr, 0, nullptr}};
        static PyGetSetDef getset[] = {{const_cast<char*>("length"), S::length, nullptr, nullptr, nullptr},
                                       {nullptr, nullptr, nullptr, nullptr, nullptr}};
        static PySequenceMethods sequence = {};
        static PyMappingMethods mapping = {};
        sequence.sq_length = S::sq_length;
        sequence.sq_concat = S::sq_concat;
        sequence.sq_repeat = S::sq_repeat;
        sequence.sq_item = S::sq_item;
        sequence.sq_ass_item = S::sq_ssitem;
        sequence.sq_contains = S::sq_contains;
        sequence.sq_inplace_concat = S::sq_inplace_concat;
        sequence.sq_inplace_repeat = S::sq_inplace_repeat;
        mapping.mp_length = S::sq_length;
        mapping.mp_subscript = S::mp_subscript;
        mapping.mp_ass_subscript = S::mp_ssubscript;
        init_generic_type(Type, name, nullptr, S::tp_new, methods, getset, &sequence, &mapping);
    }
};

}  // namespace kavrin_generic
