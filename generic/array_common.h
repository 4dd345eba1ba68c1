// What the generic array, list and read-only collection wrappers share:
// validity states built from generic hosts, the class-kind argument
// converter, creation through the validity state, the C++ exception guard of
// every slot, the operations table over an entry map and the slot functions
// over such a table, the cast host over consecutive btp_ entries, and the
// filling of a generic wrapper type object.
#pragma once

#include <Python.h>

#include <cstdint>
#include <string>
#include <type_traits>

#include "host/interop_abi.h"
#include "generic/array_elements.h"
#include "interop/casts.h"
#include "interop/clr_object.h"
#include "interop/collections.h"
#include "interop/collections_algorithms.h"
#include "interop/errors.h"
#include "interop/host_state.h"
#include "interop/object_values.h"

namespace kavrin_generic {

inline ClrHandle handle_of(PyObject* self) { return fn_clr_object_handle(self); }

// Folds a generic host into a state being built: when the host is unusable
// (and the state still usable), the state takes its message.
template <class Host>
void host_into_state(PyHostState& state, bool referenced) {
    if (state.invalid) return;
    const Host* host = Host::get_instance();
    if (host->is_not_valid()) state.set_invalid(host->error_msg(), referenced);
}

// A state from generic hosts: the own host `Own`, then the hosts it relies
// on, in order (referenced); the first unusable one decides.
template <class Own, class... Referenced>
PyHostState generic_host_state() {
    PyHostState s;
    host_into_state<Own>(s, false);
    (host_into_state<Referenced>(s, true), ...);
    return s;
}

// The reporting validity test of a wrapper (`*_is_not_valid`): true with the
// message copied when the state says unusable.
template <const PyHostState& (*State)()>
bool state_is_not_valid(std::string& message) {
    try {
        return fn_report_host_state(State(), message);
    } catch (abi::__forced_unwind&) {
        throw;
    } catch (...) {
        // the state could not be built (memory): unusable for this call
        fn_set_py_error_from_cpp_exception();
        return true;
    }
}

// "btp_IsAssignable" of a host, by its slot.
template <class Host, size_t Slot>
int32_t assignable_entry(ClrHandle handle) {
    return Host::get_instance()->template entry<int32_t (*)(ClrHandle)>(Slot)(handle);
}

inline bool has_sequence_length(PyObject* obj) {
    PyTypeObject* type = Py_TYPE(obj);
    return PySequence_Check(obj) && type->tp_as_sequence && type->tp_as_sequence->sq_length;
}

// The converter of a class-kind collection argument (T[], List<T>): None;
// an instance of the own type (`own`, may be null) by its handle, without a
// call; any other .NET reference object when the state is usable and .NET
// reports it assignable; a Python list (kind 2); a sequence with a length
// slot (kind 3); otherwise TypeError "can't build <what> value from '%s'".
inline int class_kind_converter(PyObject* obj, VariantArg* out, PyTypeObject* own, bool (*invalid)(),
                                int32_t (*is_assignable)(ClrHandle), const char* what) {
    if (obj == Py_None) {
        out->kind = kHandleRefObject;
        out->value = nullptr;
        return 1;
    }
    if (own && PyObject_TypeCheck(obj, own)) {
        out->kind = kHandleRefObject;
        return fn_clr_arg_handle(obj, &out->value) ? 1 : 0;
    }
    ClrHandle handle = nullptr;
    if (fn_conv_py_obj_to_clr_refobj_not_null_handle(obj, &handle)) {
        out->kind = kHandleRefObject;
        out->value = handle;
        if (invalid()) return 0;
        const int32_t assignable = is_assignable(handle);
        if (PyErr_Occurred()) return 0;
        if (assignable) return 1;
        PyErr_Format(PyExc_TypeError, "can't build %s value from '%s'", what, Py_TYPE(obj)->tp_name);
        return 0;
    }
    if (PyErr_Occurred()) return 0;
    const int refused = PyShList_IsNoCollection(obj);
    if (refused < 0) return 0;
    if (refused) {
        PyErr_Format(PyExc_TypeError, "can't build %s value from '%s'", what, Py_TYPE(obj)->tp_name);
        return 0;
    }
    if (PyList_Check(obj)) {
        out->kind = kHandlePyDriven;
        out->value = obj;
        return 1;
    }
    if (has_sequence_length(obj)) {
        out->kind = kHandlePySequence;
        out->value = obj;
        return 1;
    }
    PyErr_Format(PyExc_TypeError, "can't build %s value from '%s'", what, Py_TYPE(obj)->tp_name);
    return 0;
}

// No C++ exception leaves a slot: bad_alloc becomes MemoryError, anything
// else RuntimeError.
template <class R, class F>
R guarded(R failure, F&& body) {
    try {
        return body();
    } catch (abi::__forced_unwind&) {
        throw;
    } catch (...) {
        fn_set_py_error_from_cpp_exception();
        return failure;
    }
}
template <class F>
PyObject* guarded_obj(F&& body) {
    return guarded<PyObject*>(nullptr, body);
}

#define KAVRIN_GENERIC_METHOD(name, fn, flags) {name, (PyCFunction)(void (*)(void))(fn), flags, nullptr}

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
// Reverse, Sort, IndexBy, CountOf, EnsureCapacity; NoEntry for none). An
// operation is only instantiated where a table uses it, so a map for a
// fixed-size kind (the array) names the reading half only.
template <class E, class M>
struct ListLikeOps {
    typedef typename E::arg_t arg_t;
    typedef typename E::out_t out_t;

    static Py_ssize_t length(const PyShListOps&, PyObject* self) {
        return M::Length::template get<int32_t (*)(ClrHandle)>()(handle_of(self));
    }
    static int get(const PyShListOps&, PyObject* self, int32_t index, PyObject** out) {
        out_t element{};
        const int32_t status =
            M::GetItem::template get<int32_t (*)(ClrHandle, int32_t, out_t*)>()(handle_of(self), index, &element);
        if (status == 0) *out = E::to_py(element);
        else E::release(element);
        return status;
    }
    static PyObject* get_nocheck(const PyShListOps&, PyObject* self, int32_t index) {
        return E::to_py(M::GetItemNoCheck::template get<out_t (*)(ClrHandle, int32_t)>()(handle_of(self), index));
    }
    static int set(const PyShListOps&, PyObject* self, int32_t index, PyObject* value) {
        typename E::Value v;
        if (!v.convert(value)) return -1;
        return M::SetItem::template get<int32_t (*)(ClrHandle, int32_t, arg_t)>()(handle_of(self), index, v.arg());
    }
    static int set_nocheck(const PyShListOps&, PyObject* self, int32_t index, PyObject* value) {
        typename E::Value v;
        if (!v.convert(value)) return -1;
        M::SetItemNoCheck::template get<void (*)(ClrHandle, int32_t, arg_t)>()(handle_of(self), index, v.arg());
        return 0;
    }
    static int set_items(const PyShListOps&, PyObject* self, VariantArg* source, int32_t start, int32_t count, int32_t step) {
        return M::SetItems::template get<int32_t (*)(ClrHandle, VariantArg*, int32_t, int32_t, int32_t)>()(
            handle_of(self), source, start, count, step);
    }
    static int append(const PyShListOps&, PyObject* self, PyObject* value) {
        typename E::Value v;
        if (!v.convert(value)) return -1;
        M::Add::template get<void (*)(ClrHandle, arg_t)>()(handle_of(self), v.arg());
        return 0;
    }
    static int insert(const PyShListOps&, PyObject* self, int32_t index, PyObject* value) {
        typename E::Value v;
        if (!v.convert(value)) return -1;
        M::Insert::template get<void (*)(ClrHandle, int32_t, arg_t)>()(handle_of(self), index, v.arg());
        return 0;
    }
    static int remove(const PyShListOps&, PyObject* self, PyObject* value) {
        typename E::Value v;
        if (!v.convert(value)) return -1;
        return M::Remove::template get<int32_t (*)(ClrHandle, arg_t)>()(handle_of(self), v.arg()) != 0;
    }
    static int remove_at(const PyShListOps&, PyObject* self, int32_t index) {
        return M::RemoveAt::template get<int32_t (*)(ClrHandle, int32_t)>()(handle_of(self), index);
    }
    static int pop(const PyShListOps&, PyObject* self, bool has_index, int32_t index, PyObject** out) {
        out_t element{};
        const int32_t status = M::Pop::template get<int32_t (*)(ClrHandle, int32_t, int32_t, out_t*)>()(
            handle_of(self), has_index ? 1 : 0, index, &element);
        if (status == 0) *out = E::to_py(element);
        else E::release(element);
        return status;
    }
    static int clear(const PyShListOps&, PyObject* self) {
        M::Clear::template get<void (*)(ClrHandle)>()(handle_of(self));
        return 0;
    }
    static int remove_items(const PyShListOps&, PyObject* self, int32_t start, int32_t count, int32_t step) {
        M::RemoveItems::template get<void (*)(ClrHandle, int32_t, int32_t, int32_t)>()(handle_of(self), start, count,
                                                                                        step);
        return 0;
    }
    static int extend_clr(const PyShListOps&, PyObject* self, VariantArg* other) {
        return M::InplaceConcat::template get<int32_t (*)(ClrHandle, VariantArg*)>()(handle_of(self), other);
    }
    static int repeat_in_place(const PyShListOps&, PyObject* self, int32_t count) {
        M::InplaceRepeat::template get<void (*)(ClrHandle, int32_t)>()(handle_of(self), count);
        return 0;
    }
    static int ensure_capacity(const PyShListOps&, PyObject* self, int32_t count) {
        M::EnsureCapacity::template get<void (*)(ClrHandle, int32_t)>()(handle_of(self), count);
        return 0;
    }
    static Py_ssize_t index_of(const PyShListOps&, PyObject* self, bool has_start, int32_t start, bool has_stop, int32_t stop,
                               PyObject* value) {
        typename E::Value v;
        if (!v.convert(value)) return -2;
        const int32_t found = M::IndexBy::template get<int32_t (*)(ClrHandle, int32_t, int32_t, int32_t, int32_t, arg_t)>()(
            handle_of(self), has_start ? 1 : 0, start, has_stop ? 1 : 0, stop, v.arg());
        return found < 0 ? -1 : found;
    }
    static Py_ssize_t count_of(const PyShListOps&, PyObject* self, PyObject* value) {
        typename E::Value v;
        if (!v.convert(value)) return -1;
        return M::CountOf::template get<int32_t (*)(ClrHandle, arg_t)>()(handle_of(self), v.arg());
    }
    static int contains(const PyShListOps&, PyObject* self, PyObject* value) {
        typename E::Value v;
        if (!v.convert(value)) return -1;
        return M::Contains::template get<int32_t (*)(ClrHandle, arg_t)>()(handle_of(self), v.arg()) != 0;
    }
    static int reverse(const PyShListOps&, PyObject* self) {
        M::Reverse::template get<void (*)(ClrHandle)>()(handle_of(self));
        return 0;
    }
    static int sort(const PyShListOps&, PyObject* self, bool reverse) {
        M::Sort::template get<void (*)(ClrHandle, int32_t)>()(handle_of(self), reverse ? 1 : 0);
        return 0;
    }

    // The reading, assigning, searching and ordering operations: all an
    // array has.
    static void fill_sequence(PyShListOps& ops) {
        ops.length = length;
        ops.get_item = get;
        ops.get_item_nocheck = get_nocheck;
        ops.set_item = set;
        ops.set_item_nocheck = set_nocheck;
        ops.set_items_clr = set_items;
        ops.index_of = index_of;
        ops.count_of = count_of;
        ops.contains = contains;
        ops.reverse = reverse;
        ops.sort = sort;
    }
    static PyShListOps make() {
        PyShListOps ops = {};
        fill_sequence(ops);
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
        // a contiguous run deleted downwards reaches .NET as its lowest index
        ops.remove_from_first = true;
        return ops;
    }
    static const PyShListOps& table() {
        static const PyShListOps ops = make();
        return ops;
    }
};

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

// The cast methods of a generic wrapper type, in table order: _type_of,
// _cast_to, _cast_from, _reinterpret_obj, _cast_as, _is_assignable, get_type.
#define KAVRIN_GENERIC_CAST_METHODS(Casts)                                                                          \
    KAVRIN_CAST_METHOD_TYPE_OF(Casts), KAVRIN_CAST_METHOD_CAST_TO(Casts), KAVRIN_CAST_METHOD_CAST_FROM(Casts),     \
        KAVRIN_CAST_METHOD_REINTERPRET_OBJ(Casts), KAVRIN_CAST_METHOD_CAST_AS(Casts),                               \
        KAVRIN_CAST_METHOD_IS_ASSIGNABLE(Casts), KAVRIN_CLR_GET_TYPE_METHOD

// The sequence and mapping slots of a list-like wrapper type from its slot
// functions `S`; the in-place ones only for a kind that changes its length.
template <class S>
void fill_generic_list_slots(PySequenceMethods& sequence, PyMappingMethods& mapping, bool in_place) {
    sequence.sq_length = S::sq_length;
    mapping.mp_length = S::sq_length;
    PyShList_FillSlots<S>(sequence, mapping, in_place);
}

// Iteration by position, until the module that readies the type puts the
// IEnumerable function of its tag in the iteration slot (never the slot of
// the base type).
inline PyObject* iterate_by_position(PyObject* self) { return PySeqIter_New(self); }

// A generic wrapper type: Python's default repr and str, the core's
// deallocator, hash and comparison, the constructor fault as init, not
// subclassable. Its iteration slot is the IEnumerable function of its tag,
// set by the module that readies it.
inline void init_generic_type(PyTypeObject* type, const char* name, PyTypeObject* base, newfunc tp_new,
                              PyMethodDef* methods, PyGetSetDef* getset, PySequenceMethods* sequence,
                              PyMappingMethods* mapping) {
    fn_init_collection_wrapper_type(type, name, base, tp_new, methods, getset, sequence, mapping, iterate_by_position);
}

// One generic wrapper type of this subsystem, as the module readies and adds
// it: the attribute name, the type object, and whether its interface sets
// hold the String interfaces (_IListWrapper_CBE911FC, _IterableWrapper_CBE911FC)
// besides _IListWrapper, _IColWrapper and _IterableWrapper.
struct GenericCollectionTypeEntry {
    const char* short_name;
    PyTypeObject* type;
    bool string_interfaces;
};

// Fills the type object of a list-like generic wrapper (at load time, before
// any code can see it) from its slot functions `S` (one set per type): the
// "length" attribute, the sequence and mapping slots (the in-place ones with
// `in_place`), and `methods`.
template <class S>
void init_list_like_type(PyTypeObject* type, const char* name, PyTypeObject* base, PyMethodDef* methods,
                         bool in_place) {
    static PyGetSetDef getset[] = {{const_cast<char*>("length"), S::length, nullptr, nullptr, nullptr},
                                   {nullptr, nullptr, nullptr, nullptr, nullptr}};
    static PySequenceMethods sequence = {};
    static PyMappingMethods mapping = {};
    fill_generic_list_slots<S>(sequence, mapping, in_place);
    init_generic_type(type, name, base, S::tp_new, methods, getset, &sequence, &mapping);
}

}  // namespace kavrin_generic
