// The IList<T> instantiations: typed access to the entries of a
// PyHost_gn_IList_<tag> host, the list operations of one element kind as a
// PyShListOps table (the algorithms themselves are those of
// interop/collections_algorithms.h), the typed wrapper types, their
// validity states and cast methods, and the IList argument converters.
// Generated code names one PyGnIList<...> per instantiation and points its
// tables at the static members below.
#pragma once

#include <Python.h>

#include <cstdint>
#include <initializer_list>
#include <string>

#include "generic/element_kinds.h"
#include "generic/icol.h"
#include "interop/casts.h"
#include "interop/host_state.h"
#include "interop/markers.h"
#include "interop/protocols.h"

// The entry slots of an IList host, in binding order; the cast entries
// follow at CastBase (15 for the typed hosts).
enum : size_t {
    kIListSqGetItem = 0,
    kIListSqGetItemNoCheck,
    kIListSqSetItem,
    kIListSqSetItemNoChek,
    kIListInsert,
    kIListRemoveAt,
    kIListPop,
    kIListSqInplaceConcat,
    kIListSqInplaceRepeat,
    kIListMpSetItems,
    kIListMpRemoveItems,
    kIListReverse,
    kIListSort,
    kIListIndexBy,
    kIListCountOf,
    kIListOperations,
};

// The accessors of one IList host: each calls its entry unchanged.
// IsAssignableAt: the slot of "btp_IsAssignable"; TypeOfAt: that of
// "btp_TypeOf" (the cast entries follow it), or SIZE_MAX when not bound.
template <class Host, class Elem, size_t TypeOfAt, size_t IsAssignableAt>
struct PyGnIListHost {
    typedef typename Elem::Pass Pass;
    typedef typename Elem::Out Out;
    const Host* h;
    template <class F>
    F at(size_t i) const { return h->template entry<F>(i); }

    int32_t sq_item(ClrHandle s, int32_t i, Out* out) const {
        return at<int32_t (*)(ClrHandle, int32_t, Out*)>(kIListSqGetItem)(s, i, out);
    }
    typename Elem::NoCheckFn sq_item_nocheck_fn() const { return at<typename Elem::NoCheckFn>(kIListSqGetItemNoCheck); }
    int32_t sq_ssitem(ClrHandle s, int32_t i, Pass v) const {
        return at<int32_t (*)(ClrHandle, int32_t, Pass)>(kIListSqSetItem)(s, i, v);
    }
    void sq_ssitem_nocheck(ClrHandle s, int32_t i, Pass v) const {
        at<void (*)(ClrHandle, int32_t, Pass)>(kIListSqSetItemNoChek)(s, i, v);
    }
    void insert(ClrHandle s, int32_t i, Pass v) const { at<void (*)(ClrHandle, int32_t, Pass)>(kIListInsert)(s, i, v); }
    int32_t remove_at(ClrHandle s, int32_t i) const { return at<int32_t (*)(ClrHandle, int32_t)>(kIListRemoveAt)(s, i); }
    int32_t pop(ClrHandle s, int32_t has, int32_t i, Out* out) const {
        return at<int32_t (*)(ClrHandle, int32_t, int32_t, Out*)>(kIListPop)(s, has, i, out);
    }
    int32_t sq_inplace_concat(ClrHandle s, VariantArg* o) const {
        return at<int32_t (*)(ClrHandle, VariantArg*)>(kIListSqInplaceConcat)(s, o);
    }
    void sq_inplace_repeat(ClrHandle s, int32_t n) const { at<void (*)(ClrHandle, int32_t)>(kIListSqInplaceRepeat)(s, n); }
    int32_t mp_subscript(ClrHandle s, VariantArg* src, int32_t start, int32_t count, int32_t step) const {
        return at<int32_t (*)(ClrHandle, VariantArg*, int32_t, int32_t, int32_t)>(kIListMpSetItems)(s, src, start, count,
                                                                                                   step);
    }
    void mp_remove(ClrHandle s, int32_t start, int32_t count, int32_t step) const {
        at<void (*)(ClrHandle, int32_t, int32_t, int32_t)>(kIListMpRemoveItems)(s, start, count, step);
    }
    void reverse(ClrHandle s) const { at<void (*)(ClrHandle)>(kIListReverse)(s); }
    void sort(ClrHandle s, int32_t rev) const { at<void (*)(ClrHandle, int32_t)>(kIListSort)(s, rev); }
    int32_t index_by(ClrHandle s, int32_t hs, int32_t start, int32_t ht, int32_t stop, Pass v) const {
        return at<int32_t (*)(ClrHandle, int32_t, int32_t, int32_t, int32_t, Pass)>(kIListIndexBy)(s, hs, start, ht, stop,
                                                                                                   v);
    }
    int32_t count_of(ClrHandle s, Pass v) const { return at<int32_t (*)(ClrHandle, Pass)>(kIListCountOf)(s, v); }

    int32_t btp_TypeOf(ClrHandle* out) const { return at<int32_t (*)(ClrHandle*)>(TypeOfAt)(out); }
    int32_t btp_CastTo(const VariantArg* src, ClrHandle* out) const {
        return at<int32_t (*)(const VariantArg*, ClrHandle*)>(TypeOfAt + 1)(src, out);
    }
    int32_t btp_CastAs(const VariantArg* src, ClrHandle* out) const {
        return at<int32_t (*)(const VariantArg*, ClrHandle*)>(TypeOfAt + 2)(src, out);
    }
    int32_t btp_IsAssignable(const VariantArg* src) const {
        return at<int32_t (*)(const VariantArg*)>(IsAssignableAt)(src);
    }

    static const PyGnIListHost* get_instance() {
        static const PyGnIListHost view{Host::get_instance()};
        return &view;
    }
};

// ---- validity states --------------------------------------------------------------------
// The state of a type or converter: its own IList host first, then the probes
// of the hosts it relies on (null probes are skipped). Built once; a failure
// while it is built (memory) is raised and the state is built again next time.
template <class Host>
struct PyGnState {
    static PyHostState build(std::initializer_list<PyGnProbeFn> probes) {
        PyHostState s;
        std::string message;
        if (PyGnHost_IsNotValid<Host>(message)) {
            s.set_invalid(message, false);
            return s;
        }
        for (PyGnProbeFn probe : probes) {
            if (!probe) continue;
            std::string m;
            if (probe(m)) {
                s.set_invalid(m, true);
                break;
            }
        }
        return s;
    }
};

// True with TypeError raised when the state says unusable.
template <const PyHostState& (*State)()>
bool PyGn_StateInvalid() {
    try {
        return State().check_and_raise();
    } catch (abi::__forced_unwind&) {
        throw;
    } catch (...) {
        fn_set_py_error_from_cpp_exception();
        return true;
    }
}

// ---- the list operations ------------------------------------------------------------------
template <class Host, class IColHost, class Elem, size_t TypeOfAt, size_t IsAssignableAt>
struct PyGnIList {
    typedef PyGnIListHost<Host, Elem, TypeOfAt, IsAssignableAt> Access;
    typedef PyGnICol<IColHost, Elem> Col;
    typedef typename Elem::Arg Arg;
    typedef typename Elem::Out Out;

    static const Access* host() { return Access::get_instance(); }
    static ClrHandle handle(PyObject* self) { return fn_clr_object_handle(self); }

    // A status entry that wrote a result form: the item on 0, the form left
    // unread otherwise (a form written by a failed entry is released).
    static int take(int32_t status, Out& out, PyObject** result) {
        if (status != 0) {
            if (PyErr_Occurred()) Elem::release(out);
            return status;
        }
        if (PyErr_Occurred()) {
            Elem::release(out);
            return -1;
        }
        *result = Elem::to_py(out);
        return *result ? 0 : -1;
    }

    static int get_item(PyObject* self, int32_t index, PyObject** result) {
        Out out;
        Elem::preset(&out);
        const int32_t status = host()->sq_item(handle(self), index, &out);
        return take(status, out, result);
    }
    static PyObject* get_item_nocheck(PyObject* self, int32_t index) {
        return Elem::read_nocheck(host()->sq_item_nocheck_fn(), handle(self), index);
    }
    static int set_item(PyObject* self, int32_t index, PyObject* value) {
        Arg arg;
        if (!Elem::convert(value, &arg)) return -1;
        return host()->sq_ssitem(handle(self), index, Elem::pass(arg));
    }
    static int set_item_nocheck(PyObject* self, int32_t index, PyObject* value) {
        Arg arg;
        if (!Elem::convert(value, &arg)) return -1;
        host()->sq_ssitem_nocheck(handle(self), index, Elem::pass(arg));
        return PyErr_Occurred() ? -1 : 0;
    }
    static int set_items_clr(PyObject* self, VariantArg* source, int32_t start, int32_t count, int32_t step) {
        return host()->mp_subscript(handle(self), source, start, count, step);
    }
    static int insert(PyObject* self, int32_t index, PyObject* value) {
        Arg arg;
        if (!Elem::convert(value, &arg)) return -1;
        host()->insert(handle(self), index, Elem::pass(arg));
        return PyErr_Occurred() ? -1 : 0;
    }
    static int remove_at(PyObject* self, int32_t index) { return host()->remove_at(handle(self), index); }
    static int pop(PyObject* self, bool has_index, int32_t index, PyObject** result) {
        Out out;
        Elem::preset(&out);
        const int32_t status = host()->pop(handle(self), has_index ? 1 : 0, index, &out);
        return take(status, out, result);
    }
    static int remove_items(PyObject* self, int32_t start, int32_t count, int32_t step) {
        host()->mp_remove(handle(self), start < 0 ? 0 : start, count, step);
        return PyErr_Occurred() ? -1 : 0;
    }
    static int extend_clr(PyObject* self, VariantArg* other) { return host()->sq_inplace_concat(handle(self), other); }
    static int repeat_in_place(PyObject* self, int32_t count) {
        host()->sq_inplace_repeat(handle(self), count);
        return PyErr_Occurred() ? -1 : 0;
    }
    static Py_ssize_t index_of(PyObject* self, bool has_start, int32_t start, bool has_stop, int32_t stop,
                               PyObject* value) {
        Arg arg;
        if (!Elem::convert(value, &arg)) return -2;
        const int32_t at = host()->index_by(handle(self), has_start ? 1 : 0, has_start ? start : 0, has_stop ? 1 : 0,
                                            has_stop ? stop : 0, Elem::pass(arg));
        if (PyErr_Occurred()) return -2;
        return at < 0 ? -1 : at;
    }
    static Py_ssize_t count_of(PyObject* self, PyObject* value) {
        Arg arg;
        if (!Elem::convert(value, &arg)) return -1;
        const int32_t n = host()->count_of(handle(self), Elem::pass(arg));
        if (PyErr_Occurred()) return -1;
        return n;
    }
    static int reverse(PyObject* self) {
        host()->reverse(handle(self));
        return PyErr_Occurred() ? -1 : 0;
    }
    static int sort(PyObject* self, bool rev) {
        host()->sort(handle(self), rev ? 1 : 0);
        return PyErr_Occurred() ? -1 : 0;
    }

    static const PyShListOps& ops() {
        static const PyShListOps table = [] {
            PyShListOps o = {};
            o.length = Col::length;
            o.get_item = get_item;
            o.get_item_nocheck = get_item_nocheck;
            o.set_item = set_item;
            o.set_item_nocheck = set_item_nocheck;
            o.set_items_clr = set_items_clr;
            o.append = Col::append;
            o.insert = insert;
            o.remove = Col::remove;
            o.remove_at = remove_at;
            o.pop = pop;
            o.clear = Col::clear;
            o.remove_items = remove_items;
            o.extend_clr = extend_clr;
            o.repeat_in_place = repeat_in_place;
            o.index_of = index_of;
            o.count_of = count_of;
            o.contains = Col::contains;
            o.reverse = reverse;
            o.sort = sort;
            return o;
        }();
        return table;
    }

    // ---- the IList face ---------------------------------------------------------------
    static PyObject* sq_concat(PyObject* s, PyObject* o) { return PyShList_Concat(ops(), s, o); }
    static PyObject* sq_repeat(PyObject* s, Py_ssize_t n) { return PyShList_Repeat(ops(), s, n); }
    static PyObject* sq_item(PyObject* s, Py_ssize_t i) { return PyShList_Item(ops(), s, i); }
    static int sq_ssitem(PyObject* s, Py_ssize_t i, PyObject* v) { return PyShList_AssItem(ops(), s, i, v); }
    static PyObject* sq_inplace_concat(PyObject* s, PyObject* o) { return PyShList_InplaceConcat(ops(), s, o); }
    static PyObject* sq_inplace_repeat(PyObject* s, Py_ssize_t n) { return PyShList_InplaceRepeat(ops(), s, n); }
    static PyObject* mp_subscript(PyObject* s, PyObject* k) { return PyShList_Subscript(ops(), s, k); }
    static int mp_ssubscript(PyObject* s, PyObject* k, PyObject* v) { return PyShList_AssSubscript(ops(), s, k, v); }
    static PyObject* extend(PyObject* s, PyObject* o) { return PyShList_Extend(ops(), s, o); }
    static PyObject* insert_m(PyObject* s, PyObject* a) { return PyShList_Insert(ops(), s, a); }
    static PyObject* pop_m(PyObject* s, PyObject* a) { return PyShList_Pop(ops(), s, a); }
    static PyObject* index_m(PyObject* s, PyObject* a) { return PyShList_Index(ops(), s, a); }
    static PyObject* count_m(PyObject* s, PyObject* v) { return PyShList_Count(ops(), s, v); }
    static PyObject* sort_m(PyObject* s, PyObject* a, PyObject* k) { return PyShList_Sort(ops(), s, a, k); }
    static PyObject* reverse_m(PyObject* s, PyObject*) { return PyShList_Reverse(ops(), s); }
    static PyObject* copy_m(PyObject* s, PyObject*) { return PyShList_Copy(ops(), s); }

    static bool is_not_valid(std::string& message) { return PyGnHost_IsNotValid<Host>(message); }
};

// ---- object creation ----------------------------------------------------------------------
template <bool (*Invalid)()>
PyObject* PyGn_CheckedNew(PyTypeObject* type, PyObject* args, PyObject* kwds) {
    if (Invalid()) return nullptr;
    return PyType_GenericNew(type, args, kwds);
}

// ---- the IList argument converters ----------------------------------------------------------
// None; the typed type itself; a wrapper whose type lists the typed type;
// any other .NET wrapper that .NET reports assignable (after the validity
// check); a list or list subclass (kind 2); a sequence with a length (kind 3).
// Everything else: TypeError "can't build IList value from '%s'".
// Typed may be null (no typed type). Enumeration flag members are refused as
// sequences would be refused: they are not lists.
int PyGn_ConvertIList(PyObject* obj, VariantArg* out, PyTypeObject* typed, bool (*invalid)(),
                      int32_t (*is_assignable)(const VariantArg*));

// The wrapper types: PyClrObject, no repr/str, no constructor.
void PyGn_InitWrapperType(PyTypeObject* type, const char* name, newfunc tp_new, PyMethodDef* methods,
                          PyGetSetDef* getset, PySequenceMethods* sequence, PyMappingMethods* mapping, getiterfunc iter);

// The tp_iter of a generic collection type: the IEnumerable function of the
// tag when it is linked in, else the protocol iteration.
inline getiterfunc PyGn_IterOrProtocol(getiterfunc tagged) { return tagged ? tagged : wrpPye_bltp_iterable_iter; }

// ---- method-table entries ---------------------------------------------------------------------
#define KAVRIN_GN_M(name, fn, flags) {name, (PyCFunction)(void (*)(void))(fn), flags, nullptr}

// The twelve generic entries of the IList face, in their order.
#define KAVRIN_GN_ILIST_METHODS(L)                                                                              \
    KAVRIN_GN_M("extend", L::extend, METH_O), KAVRIN_GN_M("insert", L::insert_m, METH_VARARGS),                   \
        KAVRIN_GN_M("pop", L::pop_m, METH_VARARGS), KAVRIN_GN_M("index", L::index_m, METH_VARARGS),               \
        KAVRIN_GN_M("count", L::count_m, METH_O), KAVRIN_GN_M("sort", L::sort_m, METH_VARARGS | METH_KEYWORDS),   \
        KAVRIN_GN_M("reverse", L::reverse_m, METH_NOARGS), KAVRIN_GN_M("copy", L::copy_m, METH_NOARGS),           \
        KAVRIN_GN_M("append", L::Col::m_append, METH_O), KAVRIN_GN_M("remove", L::Col::m_remove, METH_O),         \
        KAVRIN_GN_M("clear", L::Col::m_clear, METH_NOARGS), KAVRIN_GN_M("contains", L::Col::m_contains, METH_O)

// The cast methods of a typed generic type, in their order, then get_type.
#define KAVRIN_GN_CAST_METHODS(M)                                                                        \
    KAVRIN_CAST_METHOD_TYPE_OF(M), KAVRIN_CAST_METHOD_CAST_TO(M), KAVRIN_CAST_METHOD_CAST_FROM(M),         \
        KAVRIN_CAST_METHOD_REINTERPRET_OBJ(M), KAVRIN_CAST_METHOD_CAST_AS(M),                              \
        KAVRIN_CAST_METHOD_IS_ASSIGNABLE(M),                                                               \
        {"get_type", (PyCFunction)wrapClrObject_get_type, METH_NOARGS, "get_type()\n--\n\nThe .NET type."}

// The sequence and mapping tables of the IList face.
template <class L>
void PyGn_FillIListSlots(PySequenceMethods& sq, PyMappingMethods& mp) {
    sq.sq_length = L::Col::sq_length;
    sq.sq_concat = L::sq_concat;
    sq.sq_repeat = L::sq_repeat;
    sq.sq_item = L::sq_item;
    sq.sq_ass_item = L::sq_ssitem;
    sq.sq_contains = L::Col::sq_contains;
    sq.sq_inplace_concat = L::sq_inplace_concat;
    sq.sq_inplace_repeat = L::sq_inplace_repeat;
    mp.mp_length = L::Col::sq_length;
    mp.mp_subscript = L::mp_subscript;
    mp.mp_ass_subscript = L::mp_ssubscript;
}

template <class C>
void PyGn_FillIColSlots(PySequenceMethods& sq) {
    sq.sq_length = C::sq_length;
    sq.sq_concat = C::sq_concat;
    sq.sq_repeat = C::sq_repeat;
    sq.sq_contains = C::sq_contains;
    sq.sq_inplace_concat = C::sq_inplace_concat;
    sq.sq_inplace_repeat = C::sq_inplace_repeat;
}
