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
    return state_invalid<array_state<Inst>>();
}

template <class Inst>
bool array_is_not_valid(std::string& message) {
    try {
        return report_state(array_state<Inst>(), message);
    } catch (...) {
        // the state could not be built (memory): unusable for this call
        fn_set_py_error_from_cpp_exception();
        return true;
    }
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

// The operations table of a typed array over its entries.
template <class Inst>
struct ArrayOps {
    using Host = typename Inst::Host;
    using E = typename Inst::Element;
    typedef typename E::arg_t arg_t;
    typedef typename E::out_t out_t;
    static const Host* host() { return Host::get_instance(); }
    template <class F>
    static F at(size_t slot) {
        return host()->template entry<F>(slot);
    }

    static Py_ssize_t length(PyObject* self) { return at<int32_t (*)(ClrHandle)>(kArrSqLength)(handle_of(self)); }
    static int get(PyObject* self, int32_t index, PyObject** out) {
        out_t element{};
        const int32_t status = at<int32_t (*)(ClrHandle, int32_t, out_t*)>(kArrSqGetItem)(handle_of(self), index, &element);
        if (status == 0) *out = E::to_py(element);
        return status;
    }
    static PyObject* get_nocheck(PyObject* self, int32_t index) {
        return E::to_py(at<out_t (*)(ClrHandle, int32_t)>(kArrSqGetItemNoCheck)(handle_of(self), index));
    }
    static int set(PyObject* self, int32_t index, PyObject* value) {
        typename E::Value v;
        if (!v.convert(value)) return -1;
        return at<int32_t (*)(ClrHandle, int32_t, arg_t)>(kArrSqSetItem)(handle_of(self), index, v.arg());
    }
    static int set_nocheck(PyObject* self, int32_t index, PyObject* value) {
        typename E::Value v;
        if (!v.convert(value)) return -1;
        at<void (*)(ClrHandle, int32_t, arg_t)>(kArrSqSetItemNoChek)(handle_of(self), index, v.arg());
        return 0;
    }
    static int set_items(PyObject* self, VariantArg* source, int32_t start, int32_t count, int32_t step) {
        return at<int32_t (*)(ClrHandle, VariantArg*, int32_t, int32_t, int32_t)>(kArrMpSetItems)(
            handle_of(self), source, start, count, step);
    }
    static Py_ssize_t index_of(PyObject* self, bool has_start, int32_t start, bool has_stop, int32_t stop,
                               PyObject* value) {
        typename E::Value v;
        if (!v.convert(value)) return -2;
        const int32_t found = at<int32_t (*)(ClrHandle, int32_t, int32_t, int32_t, int32_t, arg_t)>(kArrIndexBy)(
            handle_of(self), has_start ? 1 : 0, start, has_stop ? 1 : 0, stop, v.arg());
        return found < 0 ? -1 : found;
    }
    static Py_ssize_t count_of(PyObject* self, PyObject* value) {
        typename E::Value v;
        if (!v.convert(value)) return -1;
        return at<int32_t (*)(ClrHandle, arg_t)>(kArrCountOf)(handle_of(self), v.arg());
    }
    static int contains(PyObject* self, PyObject* value) {
        typename E::Value v;
        if (!v.convert(value)) return -1;
        const int32_t found = at<int32_t (*)(ClrHandle, arg_t)>(kArrSqContains)(handle_of(self), v.arg());
        return found != 0;
    }
    static int reverse(PyObject* self) {
        at<void (*)(ClrHandle)>(kArrReverse)(handle_of(self));
        return 0;
    }
    static int sort(PyObject* self, bool reverse) {
        at<void (*)(ClrHandle, int32_t)>(kArrSort)(handle_of(self), reverse ? 1 : 0);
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
        ops.index_of = index_of;
        ops.count_of = count_of;
        ops.contains = contains;
        ops.reverse = reverse;
        ops.sort = sort;
        ops.removal_refused = "elements removing not supported";
        return ops;
    }
    static const PyShListOps& table() {
        static const PyShListOps ops = make();
        return ops;
    }
};

// The slot and method functions of one typed array type.
template <class Inst>
struct ArraySlots {
    static const PyShListOps& ops() { return ArrayOps<Inst>::table(); }

    static Py_ssize_t sq_length(PyObject* self) { return guarded(-1, [&] { return PyShList_Length(ops(), self); }); }
    static PyObject* length(PyObject* self, void*) { return guarded_obj([&] { return PyShList_LengthObject(ops(), self); }); }
    static PyObject* sq_concat(PyObject* self, PyObject* other) {
        return guarded_obj([&] { return PyShList_Concat(ops(), self, other); });
    }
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
    static PyObject* sq_item(PyObject* self, Py_ssize_t i) { return guarded_obj([&] { return PyShList_Item(ops(), self, i); }); }
    static int sq_ssitem(PyObject* self, Py_ssize_t i, PyObject* v) {
        return guarded(-1, [&] { return PyShList_AssItem(ops(), self, i, v); });
    }
    static int sq_contains(PyObject* self, PyObject* v) { return guarded(-1, [&] { return PyShList_Contains(ops(), self, v); }); }
    static PyObject* mp_subscript(PyObject* self, PyObject* key) {
        return guarded_obj([&] { return PyShList_Subscript(ops(), self, key); });
    }
    static int mp_ssubscript(PyObject* self, PyObject* key, PyObject* v) {
        return guarded(-1, [&] { return PyShList_AssSubscript(ops(), self, key, v); });
    }
    static PyObject* index(PyObject* self, PyObject* args) { return guarded_obj([&] { return PyShList_Index(ops(), self, args); }); }
    static PyObject* count(PyObject* self, PyObject* v) { return guarded_obj([&] { return PyShList_Count(ops(), self, v); }); }
    static PyObject* contains(PyObject* self, PyObject* v) {
        return guarded_obj([&] { return PyShList_ContainsMethod(ops(), self, v); });
    }
    static PyObject* sort(PyObject* self, PyObject* args, PyObject* kwds) {
        return guarded_obj([&] { return PyShList_Sort(ops(), self, args, kwds); });
    }
    static PyObject* reverse(PyObject* self, PyObject*) { return guarded_obj([&] { return PyShList_Reverse(ops(), self); }); }
    // a repetition by one
    static PyObject* copy(PyObject* self, PyObject*) { return sq_repeat(self, 1); }

    static PyObject* tp_new(PyTypeObject* type, PyObject* args, PyObject* kwds) {
        return checked_new<array_invalid<Inst>>(type, args, kwds);
    }
};

// The cast methods: a class kind over the host's btp_ entries.
template <class Inst>
struct ArrayCastHost {
    using Host = typename Inst::Host;
    static const ArrayCastHost* get_instance() {
        static const ArrayCastHost adapter;
        return &adapter;
    }
    template <class F>
    static F at(size_t slot) {
        return Host::get_instance()->template entry<F>(slot);
    }
    int32_t btp_TypeOf(ClrHandle* out) const { return at<int32_t (*)(ClrHandle*)>(kArrTypeOf)(out); }
    int32_t btp_CastTo(const VariantArg* src, ClrHandle* out) const {
        return at<int32_t (*)(const VariantArg*, ClrHandle*)>(kArrCastTo)(src, out);
    }
    int32_t btp_ReInterpretObj(ClrHandle src, ClrHandle* out) const {
        return at<int32_t (*)(ClrHandle, ClrHandle*)>(kArrReInterpretObj)(src, out);
    }
    int32_t btp_CastAs(ClrHandle src, ClrHandle* out) const {
        return at<int32_t (*)(ClrHandle, ClrHandle*)>(kArrCastAs)(src, out);
    }
    int32_t btp_IsAssignable(ClrHandle src) const { return at<int32_t (*)(ClrHandle)>(kArrIsAssignable)(src); }
};

// Fills the type object of a typed array (at load time, before any code can
// see it).
template <class Inst, PyTypeObject* Type>
struct ArrayType {
    using S = ArraySlots<Inst>;
    using Casts = PyShCastMethods<ArrayCastHost<Inst>, PyShCastKind::GeneratedClass, Type, array_invalid<Inst>>;

    static PyMethodDef* methods() {
        static PyMethodDef table[] = {
            KAVRIN_CAST_METHOD_TYPE_OF(Casts), KAVRIN_CAST_METHOD_CAST_TO(Casts), KAVRIN_CAST_METHOD_CAST_FROM(Casts),
            KAVRIN_CAST_METHOD_REINTERPRET_OBJ(Casts), KAVRIN_CAST_METHOD_CAST_AS(Casts),
            KAVRIN_CAST_METHOD_IS_ASSIGNABLE(Casts), KAVRIN_CLR_GET_TYPE_METHOD,
            KAVRIN_GENERIC_METHOD("index", S::index, METH_VARARGS), KAVRIN_GENERIC_METHOD("count", S::count, METH_O),
            KAVRIN_GENERIC_METHOD("sort", S::sort, METH_VARARGS | METH_KEYWORDS),
            KAVRIN_GENERIC_METHOD("reverse", S::reverse, METH_NOARGS), KAVRIN_GENERIC_METHOD("copy", S::copy, METH_NOARGS),
            KAVRIN_GENERIC_METHOD("contains", S::contains, METH_O), {nullptr, nullptr, 0, nullptr}};
        return table;
    }

    static void init(const char* name) {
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
        mapping.mp_length = S::sq_length;
        mapping.mp_subscript = S::mp_subscript;
        mapping.mp_ass_subscript = S::mp_ssubscript;
        init_generic_type(Type, name, &PyShArrayWrapper_Type, S::tp_new, methods(), getset, &sequence, &mapping);
    }
};

}  // namespace kavrin_generic
