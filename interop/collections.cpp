// The six non-generic collection wrapper types: their operations tables
// over the protocol hosts, slots, methods, validity states, argument
// converters and the object-list callbacks 8 to 10.
#include "interop/collections.h"

#include "interop/casts.h"
#include "interop/clr_object.h"
#include "interop/collections_algorithms.h"
#include "interop/errors.h"
#include "interop/markers.h"
#include "interop/object_values.h"
#include "interop/protocols.h"
#include "interop/static_callbacks.h"

// Wraps .NET ICollection, IList, Array, ArrayList and the two collection base classes as list-like
// Python types. A Python slot or method usually enters a ListSlots function, which hands an
// operations table to a shared PyShList_ algorithm; the table's entries convert the value and call
// the protocol host. ICollection objects have a smaller path with PyShCol_ functions. The argument
// converters work in the other direction and turn Python values into .NET arguments. Static
// objects fill the tables and types while the library loads, and fn_ready_collection_wrapper_types
// has to succeed before Python uses the types.
PyTypeObject PyShIColWrapper_Type = {PyVarObject_HEAD_INIT(nullptr, 0)};
PyTypeObject PyShIListWrapper_Type = {PyVarObject_HEAD_INIT(nullptr, 0)};
PyTypeObject PyShRoColBaseWrapper_Type = {PyVarObject_HEAD_INIT(nullptr, 0)};
PyTypeObject PyShColBaseWrapper_Type = {PyVarObject_HEAD_INIT(nullptr, 0)};
PyTypeObject PyShArrayWrapper_Type = {PyVarObject_HEAD_INIT(nullptr, 0)};
PyTypeObject PyShArrListWrapper_Type = {PyVarObject_HEAD_INIT(nullptr, 0)};

namespace {

ClrHandle handle_of(PyObject* self) { return fn_clr_object_handle(self); }

// The host is asked for at each call and not kept in a global, so the operations tables below can
// be built at library load without touching a host.
const PyHost_ph_ICol* icol() { return PyHost_ph_ICol::get_instance(); }
const PyHost_ph_IList* ilist() { return PyHost_ph_IList::get_instance(); }
const PyHost_ph_ArrList* arrlist() { return PyHost_ph_ArrList::get_instance(); }

// A value handed to .NET, converted as an argument of type Object.
struct ObjectValue {
    // The variant lives inside the local ObjectValue, so the pointer given to a host entry is good
    // for that call only and .NET must not keep it.
    VariantArg arg = {kVariantNone, nullptr};
    // On false the callers return their own failure value at once and raise nothing themselves, so
    // they rely on the conversion having set the Python error.
    bool convert(PyObject* value) { return fn_conv_py_variant_to_clr_variant(value, &arg) != 0; }
};

// ---- validity states ----------------------------------------------------------------------------

// The report of one host alone: true with its message when unusable.
template <class Host>
bool host_is_not_valid(std::string& message) {
    // Looks at this one host and leaves message untouched when it is usable. The hosts it depends
    // on are not included; the aggregate states list them one by one.
    const Host* host = Host::get_instance();
    if (!host->is_not_valid()) return false;
    message = host->error_msg();
    return true;
}

const PyHostState& icol_state() {
    // Built on the first call. The iterable report is part of it because the wrappers get tp_iter
    // from wrpPye_bltp_iterable_iter and not from the ICollection host.
    static const PyHostState state = fn_make_host_state<PyHost_ph_ICol>({wrpPye_bltp_iterable_is_not_valid});
    return state;
}

const PyHostState& ilist_state() {
    // An IList wrapper works through three protocols: its own for the items, ICollection for the
    // length (icol_length) and the iterable one for tp_iter. The state has to cover all three.
    static const PyHostState state =
        fn_make_host_state<PyHost_ph_IList>({wrpPye_bltp_icollection_is_not_valid, wrpPye_bltp_iterable_is_not_valid});
    return state;
}

// Plain functions, so that a check can be a function pointer for the converters and a template
// argument for fn_checked_new and the cast methods. The converters return 0 on true without a
// message of their own, so the Python error must be set by then.
bool icol_invalid() { return fn_host_state_invalid<icol_state>(); }
bool ilist_invalid() { return fn_host_state_invalid<ilist_state>(); }
bool array_invalid() { return fn_host_state_invalid<wrpPye_aufn_array_get_aggregate_host_state>(); }
bool arrlist_invalid() { return fn_host_state_invalid<wrpPye_uafn_arrlist_get_aggregate_host_state>(); }
bool colbase_invalid() { return fn_host_state_invalid<wrpPye_uafn_colbase_get_aggregate_host_state>(); }
bool rocolbase_invalid() { return fn_host_state_invalid<wrpPye_uafn_rocolbase_get_aggregate_host_state>(); }

// ---- operations of the ICollection protocol ------------------------------------------------------

Py_ssize_t icol_length(const PyShListOps&, PyObject* self) { return icol()->sq_length(handle_of(self)); }

// The table of a collection read through its iterator: its length only.
PyShListOps make_icol_ops() {
    // ICollection has no access by index, so the other entries stay null. The table may go only to
    // algorithms that need no more than the length, such as PyShList_Length, PyShCol_Repeat and
    // PyShCol_Concat.
    PyShListOps ops = {};
    ops.length = icol_length;
    return ops;
}
const PyShListOps kIColOps = make_icol_ops();

// ---- operations shared by the protocol hosts ------------------------------------------------------
// The IList, Array and ArrayList hosts name their searching and ordering
// entries alike, and the IList and ArrayList hosts their growing and
// shrinking ones: one set of functions serves each group through the
// accessor of the host.

template <class Host>
struct SearchOps {
    static const Host* host() { return Host::get_instance(); }
    // Returns -2 when the value cannot be converted, since -1 already means not found. Negative
    // answers of the host are folded into -1: 3 stays 3, while -1 and -5 both come back as -1.
    static Py_ssize_t index_of(const PyShListOps&, PyObject* self, bool has_start, int32_t start, bool has_stop, int32_t stop,
                               PyObject* value) {
        ObjectValue v;
        if (!v.convert(value)) return -2;
        const int32_t at = host()->index_by(handle_of(self), has_start, start, has_stop, stop, &v.arg);
        return at < 0 ? -1 : at;
    }
    static Py_ssize_t count_of(const PyShListOps&, PyObject* self, PyObject* value) {
        ObjectValue v;
        if (!v.convert(value)) return -1;
        return host()->count_of(handle_of(self), &v.arg);
    }
    // Gives 1 or 0 once the value is converted, and -1 only for a failed conversion. An error
    // raised in .NET is not visible in this number; it has to be looked up with PyErr_Occurred.
    static int contains(const PyShListOps&, PyObject* self, PyObject* value) {
        ObjectValue v;
        if (!v.convert(value)) return -1;
        return host()->sq_contains(handle_of(self), &v.arg) != 0;
    }
    static int reverse(const PyShListOps&, PyObject* self) {
        host()->reverse(handle_of(self));
        return 0;
    }
    // No status is taken from the host, so 0 means just that the call was made. The flag crosses
    // to .NET as an int, 1 for reversed order.
    static int sort(const PyShListOps&, PyObject* self, bool reverse) {
        host()->sort(handle_of(self), reverse ? 1 : 0);
        return 0;
    }

    // Writes five entries and leaves the rest alone. ChangeOps::fill writes six different ones, so
    // both can be applied to one table in either order.
    static void fill(PyShListOps& ops) {
        ops.index_of = index_of;
        ops.count_of = count_of;
        ops.contains = contains;
        ops.reverse = reverse;
        ops.sort = sort;
    }
};

template <class Host>
struct ChangeOps {
    static const Host* host() { return Host::get_instance(); }
    // The value is converted before .NET is called, so one that cannot be passed leaves the list
    // unchanged. The other operations that take a value keep the same order.
    static int append(const PyShListOps&, PyObject* self, PyObject* value) {
        ObjectValue v;
        if (!v.convert(value)) return -1;
        host()->add(handle_of(self), &v.arg);
        return 0;
    }
    static int insert(const PyShListOps&, PyObject* self, int32_t index, PyObject* value) {
        ObjectValue v;
        if (!v.convert(value)) return -1;
        host()->insert(handle_of(self), index, &v.arg);
        return 0;
    }
    // A missing item is a result here and not an error: the host's zero gives 0, nonzero gives 1,
    // and -1 means that the value could not be converted.
    static int remove(const PyShListOps&, PyObject* self, PyObject* value) {
        ObjectValue v;
        if (!v.convert(value)) return -1;
        return host()->remove(handle_of(self), &v.arg) != 0;
    }
    static int remove_at(const PyShListOps&, PyObject* self, int32_t index) { return host()->remove_at(handle_of(self), index); }
    // The item comes back through *out because the return value is taken by the status. has_index
    // travels beside index, so a pop without an index needs no special number.
    static int pop(const PyShListOps&, PyObject* self, bool has_index, int32_t index, PyObject** out) {
        return host()->pop(handle_of(self), has_index ? 1 : 0, index, out);
    }
    static int clear(const PyShListOps&, PyObject* self) {
        host()->clear(handle_of(self));
        return 0;
    }

    static void fill(PyShListOps& ops) {
        ops.append = append;
        ops.insert = insert;
        ops.remove = remove;
        ops.remove_at = remove_at;
        ops.pop = pop;
        ops.clear = clear;
    }
};

// ---- operations of the IList protocol (length through ICollection) -------------------------------

int ilist_get(const PyShListOps&, PyObject* self, int32_t index, PyObject** out) { return ilist()->sq_getitem(handle_of(self), index, out); }
PyObject* ilist_get_nocheck(const PyShListOps&, PyObject* self, int32_t index) { return ilist()->sq_getitem_nocheck(handle_of(self), index); }
int ilist_set(const PyShListOps&, PyObject* self, int32_t index, PyObject* value) {
    ObjectValue v;
    if (!v.convert(value)) return -1;
    return ilist()->sq_setitem(handle_of(self), index, &v.arg);
}
// Can still return -1 although no status is taken from the host entry: the value has to be
// converted first, and that can fail whatever the index is.
int ilist_set_nocheck(const PyShListOps&, PyObject* self, int32_t index, PyObject* value) {
    ObjectValue v;
    if (!v.convert(value)) return -1;
    ilist()->sq_setitem_nocheck(handle_of(self), index, &v.arg);
    return 0;
}
// The caller has already made source a VariantArg, so a whole run of items crosses to .NET in one
// call and no item is converted here.
int ilist_set_items(const PyShListOps&, PyObject* self, VariantArg* source, int32_t start, int32_t count, int32_t step) {
    return ilist()->mp_set_items(handle_of(self), source, start, count, step);
}
int ilist_remove_items(const PyShListOps&, PyObject* self, int32_t start, int32_t count, int32_t step) {
    ilist()->mp_remove_items(handle_of(self), start, count, step);
    return 0;
}
int ilist_extend_clr(const PyShListOps&, PyObject* self, VariantArg* other) { return ilist()->sq_inplaceconcat(handle_of(self), other); }
int ilist_repeat_in_place(const PyShListOps&, PyObject* self, int32_t count) {
    ilist()->sq_inplacerepeat(handle_of(self), count);
    return 0;
}

PyShListOps make_ilist_ops() {
    PyShListOps ops = {};
    // The .NET IList interface inherits its Count from ICollection, so the length is read through
    // that host. This is why ilist_state includes the ICollection report.
    ops.length = icol_length;
    ops.get_item = ilist_get;
    ops.get_item_nocheck = ilist_get_nocheck;
    ops.set_item = ilist_set;
    ops.set_item_nocheck = ilist_set_nocheck;
    ops.set_items_clr = ilist_set_items;
    ChangeOps<PyHost_ph_IList>::fill(ops);
    ops.remove_items = ilist_remove_items;
    ops.extend_clr = ilist_extend_clr;
    ops.repeat_in_place = ilist_repeat_in_place;
    SearchOps<PyHost_ph_IList>::fill(ops);
    return ops;
}
// ListSlots refers to this table by address, so it needs static storage. It is ready before
// collection_types_init runs, because static objects of one source file are initialised in the
// order they are written.
const PyShListOps kIListOps = make_ilist_ops();

// ---- operations of the Array and ArrayList protocols ------------------------------------------------
// The two hosts name their entries alike apart from the list-only ones, so
// one set of functions serves both through the accessor of the host.

template <class Host>
struct SeqOps {
    static const Host* host() { return Host::get_instance(); }
    // Both hosts have a length entry of their own, unlike IList, so their aggregate states do not
    // need the ICollection report.
    static Py_ssize_t length(const PyShListOps&, PyObject* self) { return host()->sq_length(handle_of(self)); }
    static int get(const PyShListOps&, PyObject* self, int32_t index, PyObject** out) { return host()->sq_item(handle_of(self), index, out); }
    static PyObject* get_nocheck(const PyShListOps&, PyObject* self, int32_t index) { return host()->sq_item_nocheck(handle_of(self), index); }
    static int set(const PyShListOps&, PyObject* self, int32_t index, PyObject* value) {
        ObjectValue v;
        if (!v.convert(value)) return -1;
        return host()->sq_ssitem(handle_of(self), index, &v.arg);
    }
    static int set_nocheck(const PyShListOps&, PyObject* self, int32_t index, PyObject* value) {
        ObjectValue v;
        if (!v.convert(value)) return -1;
        host()->sq_ssitem_nocheck(handle_of(self), index, &v.arg);
        return 0;
    }
    static int set_items(const PyShListOps&, PyObject* self, VariantArg* source, int32_t start, int32_t count, int32_t step) {
        return host()->mp_subscript(handle_of(self), source, start, count, step);
    }

    static void fill(PyShListOps& ops) {
        ops.length = length;
        ops.get_item = get;
        ops.get_item_nocheck = get_nocheck;
        ops.set_item = set;
        ops.set_item_nocheck = set_nocheck;
        ops.set_items_clr = set_items;
        // Brings the searching and ordering entries along, so a table filled by SeqOps needs no
        // SearchOps::fill of its own; only make_ilist_ops calls that directly.
        SearchOps<Host>::fill(ops);
    }
};

PyShListOps make_array_ops() {
    PyShListOps ops = {};
    SeqOps<PyHost_ph_Array>::fill(ops);
    // The length of a .NET array is fixed, so the growing and shrinking entries, from append to
    // repeat_in_place, stay null in this table. The text carries the reason for refusing a
    // removal.
    ops.removal_refused = "elements removing not supported";
    return ops;
}
const PyShListOps kArrayOps = make_array_ops();

// The list-only entries of the ArrayList host whose names are its own.
struct ArrListOps {
    static ClrHandle h(PyObject* self) { return handle_of(self); }
    static int remove_items(const PyShListOps&, PyObject* self, int32_t start, int32_t count, int32_t step) {
        arrlist()->mp_remove(h(self), start, count, step);
        return 0;
    }
    static int extend_clr(const PyShListOps&, PyObject* self, VariantArg* other) { return arrlist()->sq_inplace_concat(h(self), other); }
    static int repeat_in_place(const PyShListOps&, PyObject* self, int32_t count) {
        arrlist()->sq_inplace_repeat(h(self), count);
        return 0;
    }
    // Only the ArrayList table sets this entry, as capacity is a notion of ArrayList and not of
    // IList or Array. Code that works on any table has to allow for null here.
    static int ensure_capacity(const PyShListOps&, PyObject* self, int32_t count) {
        arrlist()->ensure_capacity(h(self), count);
        return 0;
    }
};

PyShListOps make_arrlist_ops() {
    PyShListOps ops = {};
    SeqOps<PyHost_ph_ArrList>::fill(ops);
    ChangeOps<PyHost_ph_ArrList>::fill(ops);
    ops.remove_items = ArrListOps::remove_items;
    ops.extend_clr = ArrListOps::extend_clr;
    ops.repeat_in_place = ArrListOps::repeat_in_place;
    ops.ensure_capacity = ArrListOps::ensure_capacity;
    ops.remove_from_first = true;
    return ops;
}
const PyShListOps kArrListOps = make_arrlist_ops();

// ---- slot and method functions, one set per operations table ----------------------------------------

template <const PyShListOps& Ops>
struct ListSlots {
    // Python passes a slot function nothing that could tell which table to use, so the table is a
    // template parameter and each instantiation has its own functions. Array::append can thus be
    // written in the template although no Array method table names it.
    static Py_ssize_t sq_length(PyObject* self) { return PyShList_Length(Ops, self); }
    static PyObject* length(PyObject* self, void*) { return PyShList_LengthObject(Ops, self); }
    static PyObject* sq_concat(PyObject* self, PyObject* other) { return PyShList_Concat(Ops, self, other); }
    static PyObject* sq_repeat(PyObject* self, Py_ssize_t n) { return PyShList_Repeat(Ops, self, n); }
    static PyObject* sq_item(PyObject* self, Py_ssize_t i) { return PyShList_Item(Ops, self, i); }
    static int sq_ssitem(PyObject* self, Py_ssize_t i, PyObject* v) { return PyShList_AssItem(Ops, self, i, v); }
    static int sq_contains(PyObject* self, PyObject* v) { return PyShList_Contains(Ops, self, v); }
    static PyObject* sq_inplace_concat(PyObject* self, PyObject* o) { return PyShList_InplaceConcat(Ops, self, o); }
    static PyObject* sq_inplace_repeat(PyObject* self, Py_ssize_t n) { return PyShList_InplaceRepeat(Ops, self, n); }
    static PyObject* mp_subscript(PyObject* self, PyObject* key) { return PyShList_Subscript(Ops, self, key); }
    static int mp_ssubscript(PyObject* self, PyObject* key, PyObject* v) { return PyShList_AssSubscript(Ops, self, key, v); }

    static PyObject* append(PyObject* self, PyObject* v) { return PyShList_Append(Ops, self, v); }
    static PyObject* insert(PyObject* self, PyObject* args) { return PyShList_Insert(Ops, self, args); }
    static PyObject* extend(PyObject* self, PyObject* o) { return PyShList_Extend(Ops, self, o); }
    static PyObject* remove(PyObject* self, PyObject* v) { return PyShList_Remove(Ops, self, v); }
    static PyObject* pop(PyObject* self, PyObject* args) { return PyShList_Pop(Ops, self, args); }
    // clear, reverse and copy are METH_NOARGS functions. Python still calls them with two
    // arguments, the second one NULL, so the unnamed parameter has to stay.
    static PyObject* clear(PyObject* self, PyObject*) { return PyShList_Clear(Ops, self); }
    static PyObject* index_by(PyObject* self, PyObject* args) { return PyShList_Index(Ops, self, args); }
    static PyObject* count(PyObject* self, PyObject* v) { return PyShList_Count(Ops, self, v); }
    static PyObject* contains(PyObject* self, PyObject* v) { return PyShList_ContainsMethod(Ops, self, v); }
    static PyObject* sort(PyObject* self, PyObject* args, PyObject* kwds) { return PyShList_Sort(Ops, self, args, kwds); }
    static PyObject* reverse(PyObject* self, PyObject*) { return PyShList_Reverse(Ops, self); }
    static PyObject* copy(PyObject* self, PyObject*) { return PyShList_Copy(Ops, self); }
};

using IList = ListSlots<kIListOps>;
using Array = ListSlots<kArrayOps>;
using ArrList = ListSlots<kArrListOps>;

}  // namespace

// ---- the named slot functions -------------------------------------------------------------------------

Py_ssize_t wrpPye_bltp_icol_sq_length(PyObject* self) { return PyShList_Length(kIColOps, self); }
// A negative length is an error and has to become NULL; passed on as a number it would reach
// Python as the int -1.
PyObject* wrpPye_bltp_icol_length(PyObject* self, void*) {
    const Py_ssize_t n = wrpPye_bltp_icol_sq_length(self);
    return n < 0 ? nullptr : PyLong_FromSsize_t(n);
}
// Repeating and joining use the PyShCol_ algorithms and not the PyShList_ ones, as kIColOps has no
// get_item to read items by index.
PyObject* wrpPye_bltp_icol_sq_repeat(PyObject* self, Py_ssize_t n) { return PyShCol_Repeat(kIColOps, self, n); }
PyObject* wrpPye_bltp_icol_sq_concat(PyObject* self, PyObject* other) { return PyShCol_Concat(kIColOps, self, other); }
// One repetition is a plain copy: a collection of 4, 5, 6 repeated once gives a new list with the
// same three items.
PyObject* wrpPye_bltp_icol_copy(PyObject* self, PyObject*) { return PyShCol_Repeat(kIColOps, self, 1); }

namespace {
// Membership and counting of the ICollection protocol.
int icol_contains_value(PyObject* self, PyObject* value) {
    ObjectValue v;
    if (!v.convert(value)) return -1;
    const int32_t found = icol()->sq_contains(handle_of(self), &v.arg);
    // The error state is asked before the number is used. Without this test an error raised in
    // .NET would come out as an ordinary yes or no with an error still pending, which CPython
    // turns into a SystemError for a method call.
    if (PyErr_Occurred()) return -1;
    return found != 0;
}
}  // namespace

int wrpPye_bltp_icol_sq_contains(PyObject* self, PyObject* value) { return icol_contains_value(self, value); }
// Shares its path with the in operator, so the two cannot disagree. Only the form of the result
// differs: -1 has to become NULL here.
PyObject* wrpPye_bltp_icol_contains(PyObject* self, PyObject* value) {
    const int found = icol_contains_value(self, value);
    return found < 0 ? nullptr : PyBool_FromLong(found);
}
PyObject* wrpPye_bltp_icol_count(PyObject* self, PyObject* value) {
    ObjectValue v;
    if (!v.convert(value)) return nullptr;
    const int32_t count = icol()->count_of(handle_of(self), &v.arg);
    // A count cannot show that the call failed, so the pending error decides and the number is
    // dropped.
    if (PyErr_Occurred()) return nullptr;
    return PyLong_FromLong(count);
}

// ---- validity ----------------------------------------------------------------------------------------------

bool wrpPye_uafn_icol_invalidate() { return icol_invalid(); }
bool wrpPye_uafn_ilist_invalidate() { return ilist_invalid(); }

// This report and the next cover one host alone, so that they can serve as parts of the aggregate
// states. A state that names IList must therefore name ICollection and the iterable report as
// well.
bool wrpPye_bltp_icollection_is_not_valid(std::string& message) { return host_is_not_valid<PyHost_ph_ICol>(message); }
bool wrpPye_bltp_ilist_is_not_valid(std::string& message) { return host_is_not_valid<PyHost_ph_IList>(message); }

const PyHostState& wrpPye_aufn_array_get_aggregate_host_state() {
    static const PyHostState state = fn_make_host_state<PyHost_ph_Array>({wrpPye_bltp_iterable_is_not_valid});
    return state;
}

const PyHostState& wrpPye_uafn_arrlist_get_aggregate_host_state() {
    static const PyHostState state = fn_make_host_state<PyHost_ph_ArrList>({wrpPye_bltp_iterable_is_not_valid});
    return state;
}

const PyHostState& wrpPye_uafn_colbase_get_aggregate_host_state() {
    // A CollectionBase wrapper does its list work through the IList functions. Its own host serves
    // the casts and the assignability question, while the three listed reports stand for the hosts
    // that give it items, length and iteration.
    static const PyHostState state = fn_make_host_state<PyHost_ph_ColBase>(
        {wrpPye_bltp_ilist_is_not_valid, wrpPye_bltp_icollection_is_not_valid, wrpPye_bltp_iterable_is_not_valid});
    return state;
}

const PyHostState& wrpPye_uafn_rocolbase_get_aggregate_host_state() {
    // No IList report is needed: this type uses the ICollection slots and methods and has no
    // access by index.
    static const PyHostState state =
        fn_make_host_state<PyHost_ph_RoColBase>({wrpPye_bltp_icollection_is_not_valid, wrpPye_bltp_iterable_is_not_valid});
    return state;
}

// From here on the reports cover the aggregate state, the host together with its listed
// dependencies, unlike the two single-host reports above.
bool wrpPye_bltp_array_is_not_valid(std::string& m) { return fn_report_host_state(wrpPye_aufn_array_get_aggregate_host_state(), m); }
bool wrpPye_bltp_arrlist_is_not_valid(std::string& m) { return fn_report_host_state(wrpPye_uafn_arrlist_get_aggregate_host_state(), m); }
bool wrpPye_bltp_colbase_is_not_valid(std::string& m) { return fn_report_host_state(wrpPye_uafn_colbase_get_aggregate_host_state(), m); }
bool wrpPye_bltp_rocolbase_is_not_valid(std::string& m) { return fn_report_host_state(wrpPye_uafn_rocolbase_get_aggregate_host_state(), m); }

// ---- argument converters ---------------------------------------------------------------------------------

namespace {

// Returns 0, the failure result of a converter, so that callers can return it directly. An int
// passed as an Array gives "can't build Array value from 'int'".
int refuse(const char* what, PyObject* obj) {
    PyErr_Format(PyExc_TypeError, "can't build %s value from '%s'", what, Py_TYPE(obj)->tp_name);
    return 0;
}

// Reads the type's slots and calls nothing, so no Python code runs and no error can arise. Both
// tables are tried because a dict, for one, has its length in the mapping table only; each table
// may also be null.
bool has_length_slot(PyObject* obj) {
    PyTypeObject* type = Py_TYPE(obj);
    return (type->tp_as_sequence && type->tp_as_sequence->sq_length) ||
           (type->tp_as_mapping && type->tp_as_mapping->mp_length);
}

// A Python list (kind 2) or a sized sequence (kind 3), as the list kinds
// take them: true with `out` filled.
bool python_list_form(PyObject* obj, VariantArg* out) {
    // A list, subclasses included, is taken before the general sequence test, which would give it
    // another kind. The value is a borrowed reference in both cases: no count is added, so the
    // object must outlive the .NET call.
    if (PyList_Check(obj)) {
        out->kind = kHandlePyDriven;
        out->value = obj;
        return true;
    }
    if (PyShList_IsSizedSequence(obj)) {
        out->kind = kHandlePySequence;
        out->value = obj;
        return true;
    }
    // Raises nothing itself, so the caller can go on to refuse the object with its own type name
    // in the message.
    return false;
}

template <class Host>
int32_t interface_assignable(const VariantArg* candidate) {
    // One plain function for each host, so that the converter below, which is no template, can
    // take it as a pointer.
    return Host::get_instance()->btp_IsAssignable(candidate);
}

}  // namespace

// Tries the accepted forms in a fixed order and returns 1 with out filled, or 0 with an error.
// After 0, out may be partly written and must not be used. protocol may be null, which skips the
// exact-type and marker tests.
int fn_conv_py_to_clr_interface_kind(PyObject* obj, VariantArg* out, PyTypeObject* protocol, bool (*invalid)(),
                                     int32_t (*is_assignable)(const VariantArg*), const char* what, bool list_kinds) {
    if (obj == Py_None) {
        out->kind = kHandleRefObject;
        out->value = nullptr;
        return 1;
    }
    // Only the exact type passes here. An instance of a subclass goes on and is settled by the
    // marker on its class or by .NET.
    if (protocol && Py_TYPE(obj) == protocol) {
        out->kind = kHandleRefObject;
        return fn_clr_arg_handle(obj, &out->value) ? 1 : 0;
    }
    int kind = 0;
    // The class itself lists the protocol, so .NET is not asked and the host need not be valid.
    // Kind 1 goes out as a struct, because a .NET value type can implement an interface too.
    if (protocol && fn_is_this_module_clr_instance(obj, &kind) && fn_contains_additional_ifc_markattr(obj, protocol)) {
        out->kind = kind == 1 ? kHandleStruct : kHandleRefObject;
        return fn_clr_arg_handle(obj, &out->value) ? 1 : 0;
    }
    if (fn_is_clr_wrapper(obj, &kind)) {
        // Kept apart from *out, so that this branch writes the output only after .NET has accepted
        // the object.
        VariantArg candidate = {kind == 1 ? kHandleStruct : kHandleRefObject, nullptr};
        if (!fn_clr_arg_handle(obj, &candidate.value)) return 0;
        // The next call goes into the host, so its validity has to be settled first. The branches
        // above do not use the host and need no such test.
        if (invalid()) return 0;
        const int32_t assignable = is_assignable(&candidate);
        // Asked before the answer is read; otherwise a failed call would count as a plain no, and
        // refuse would replace its error with a TypeError.
        if (PyErr_Occurred()) return 0;
        // A wrapper that .NET turns down is refused at once. It does not go on to the Python
        // forms, even if it has a length and can be iterated.
        if (!assignable) return refuse(what, obj);
        *out = candidate;
        return 1;
    }
    // Negative means an error is already set, positive refuses the object, and 0 lets it go on. It
    // comes before the form tests, as those might accept such an object.
    const int refused = PyShList_IsNoCollection(obj);
    if (refused < 0) return 0;
    if (refused) return refuse(what, obj);
    // The list kinds take a list or a sized sequence. The other branch asks only for a length and
    // an iterator, so a set can meet its tests although it has no order or index.
    if (list_kinds) {
        if (python_list_form(obj, out)) return 1;
    } else if (has_length_slot(obj) && PyShlObject_HasIter(obj)) {
        out->kind = kHandlePyDriven;
        out->value = obj;
        return 1;
    }
    return refuse(what, obj);
}

namespace {

// The interface-kind converters (ICollection, IList): an exact instance;
// a wrapper whose type lists the protocol; any other wrapper that .NET
// reports as assignable; then the Python forms.
template <class Host>
int interface_converter(PyObject* obj, VariantArg* out, PyTypeObject* protocol, bool (*invalid)(), bool list_kinds) {
    return fn_conv_py_to_clr_interface_kind(obj, out, protocol, invalid, interface_assignable<Host>, "List",
                                            list_kinds);
}

// The class-kind converters (Array, ArrayList, the collection bases).
template <class Host>
int class_converter(PyObject* obj, VariantArg* out, PyTypeObject* protocol, bool (*invalid)(), const char* what) {
    if (obj == Py_None) {
        out->kind = kHandleRefObject;
        out->value = nullptr;
        return 1;
    }
    // Instances of derived types are accepted here, unlike in the interface converter, which
    // compares the exact type.
    if (PyObject_TypeCheck(obj, protocol)) {
        out->kind = kHandleRefObject;
        return fn_clr_arg_handle(obj, &out->value) ? 1 : 0;
    }
    ClrHandle handle = nullptr;
    // False has two meanings: the object holds no .NET reference, or the conversion failed. The
    // PyErr_Occurred test after this block separates them, and only the first case goes on to the
    // Python forms.
    if (fn_conv_py_obj_to_clr_refobj_not_null_handle(obj, &handle)) {
        if (invalid()) return 0;
        const int32_t assignable = Host::get_instance()->btp_IsAssignable(handle);
        if (PyErr_Occurred()) return 0;
        // An ArrayList wrapper passed for an Array ends here, for example, since the .NET
        // ArrayList does not derive from Array.
        if (!assignable) return refuse(what, obj);
        // The kind is fixed because these protocols are classes; the struct case of the interface
        // converter cannot arise.
        out->kind = kHandleRefObject;
        out->value = handle;
        return 1;
    }
    if (PyErr_Occurred()) return 0;
    const int refused = PyShList_IsNoCollection(obj);
    if (refused < 0) return 0;
    // An object that is no collection skips the form test and falls to the TypeError below.
    if (refused == 0 && python_list_form(obj, out)) return 1;
    return refuse(what, obj);
}

}  // namespace

// The six converters have the signature that "O&" in PyArg_ParseTuple expects, returning 1 or 0.
// out must point at a VariantArg, which the cast cannot check. The final false selects the sized
// iterable form in place of the list forms.
int wrpPye_conv_py_to_clr_icollection(PyObject* obj, void* out) {
    return interface_converter<PyHost_ph_ICol>(obj, static_cast<VariantArg*>(out), &PyShIColWrapper_Type, icol_invalid,
                                               false);
}
int wrpPye_conv_py_to_clr_ilist(PyObject* obj, void* out) {
    return interface_converter<PyHost_ph_IList>(obj, static_cast<VariantArg*>(out), &PyShIListWrapper_Type,
                                                ilist_invalid, true);
}
int wrpPye_conv_py_to_clr_array(PyObject* obj, void* out) {
    return class_converter<PyHost_ph_Array>(obj, static_cast<VariantArg*>(out), &PyShArrayWrapper_Type, array_invalid,
                                            "Array");
}
int wrpPye_conv_py_to_clr_arrlist(PyObject* obj, void* out) {
    return class_converter<PyHost_ph_ArrList>(obj, static_cast<VariantArg*>(out), &PyShArrListWrapper_Type,
                                              arrlist_invalid, "ArrayList");
}
int wrpPye_conv_py_to_clr_colbase(PyObject* obj, void* out) {
    return class_converter<PyHost_ph_ColBase>(obj, static_cast<VariantArg*>(out), &PyShColBaseWrapper_Type,
                                              colbase_invalid, "CollectionBase");
}
int wrpPye_conv_py_to_clr_rocolbase(PyObject* obj, void* out) {
    return class_converter<PyHost_ph_RoColBase>(obj, static_cast<VariantArg*>(out), &PyShRoColBaseWrapper_Type,
                                                rocolbase_invalid, "ReadOnlyCollectionBase");
}

// ---- object-list callbacks -----------------------------------------------------------------------------------

extern "C" {
PyObject* fn_clbk_olist_write_clr_ilist(ClrHandle handle) {
    return fn_conv_clr_clsobj_to_py_clsobj(handle, &PyShIListWrapper_Type);
}
PyObject* fn_clbk_olist_write_clr_arrlist(ClrHandle handle) {
    return fn_conv_clr_clsobj_to_py_clsobj(handle, &PyShArrListWrapper_Type);
}
PyObject* fn_clbk_olist_write_clr_array(ClrHandle handle) {
    return fn_conv_clr_clsobj_to_py_clsobj(handle, &PyShArrayWrapper_Type);
}
}

// The number is the position at which .NET finds the callback, so it must stay in step with the
// .NET side. Positions 0 to 7 belong to the callbacks that work on Python lists.
KAVRIN_STATIC_CALLBACK(m_py_olist_callbacks, 8, fn_clbk_olist_write_clr_ilist);
KAVRIN_STATIC_CALLBACK(m_py_olist_callbacks, 9, fn_clbk_olist_write_clr_arrlist);
KAVRIN_STATIC_CALLBACK(m_py_olist_callbacks, 10, fn_clbk_olist_write_clr_array);

// ---- the type objects ------------------------------------------------------------------------------------------

namespace {

using IColCasts = PyShCastMethods<PyHost_ph_ICol, PyShCastKind::InterfaceProtocol, &PyShIColWrapper_Type, icol_invalid>;
using IListCasts = PyShCastMethods<PyHost_ph_IList, PyShCastKind::InterfaceProtocol, &PyShIListWrapper_Type, ilist_invalid>;
using ArrayCasts = PyShCastMethods<PyHost_ph_Array, PyShCastKind::ClassProtocol, &PyShArrayWrapper_Type, array_invalid>;
using ArrListCasts = PyShCastMethods<PyHost_ph_ArrList, PyShCastKind::ClassProtocol, &PyShArrListWrapper_Type, arrlist_invalid>;
using ColBaseCasts = PyShCastMethods<PyHost_ph_ColBase, PyShCastKind::ClassProtocol, &PyShColBaseWrapper_Type, colbase_invalid>;
using RoColBaseCasts =
    PyShCastMethods<PyHost_ph_RoColBase, PyShCastKind::ClassProtocol, &PyShRoColBaseWrapper_Type, rocolbase_invalid>;

#define KAVRIN_ICOL_METHODS                                                                  \
    {"count", (PyCFunction)wrpPye_bltp_icol_count, METH_O, "count(value)\n--\n\nThe number of equal items."}, \
        {"copy", (PyCFunction)wrpPye_bltp_icol_copy, METH_NOARGS, "copy()\n--\n\nA new list of the items."},     \
        {"contains", (PyCFunction)wrpPye_bltp_icol_contains, METH_O, "contains(value)\n--\n\nWhether an equal item is held."}

PyMethodDef icol_methods[] = {KAVRIN_ICOL_METHODS, KAVRIN_PROTOCOL_CAST_METHODS(IColCasts), {nullptr, nullptr, 0, nullptr}};
PyMethodDef rocolbase_methods[] = {KAVRIN_ICOL_METHODS, KAVRIN_PROTOCOL_CAST_METHODS(RoColBaseCasts),
                                   {nullptr, nullptr, 0, nullptr}};

// sort takes three arguments, so its type differs from PyCFunction; the step through void
// (*)(void) keeps compilers from warning about the cast. The flags must match the real signature,
// because Python chooses the form of the call from them alone.
#define KAVRIN_LIST_METHOD(S, name, fn, flags) {name, (PyCFunction)(void (*)(void))S::fn, flags, nullptr}

#define KAVRIN_ILIST_METHODS(S)                                                                                     \
    KAVRIN_LIST_METHOD(S, "append", append, METH_O), KAVRIN_LIST_METHOD(S, "insert", insert, METH_VARARGS),        \
        KAVRIN_LIST_METHOD(S, "extend", extend, METH_O), KAVRIN_LIST_METHOD(S, "remove", remove, METH_O),          \
        KAVRIN_LIST_METHOD(S, "pop", pop, METH_VARARGS), KAVRIN_LIST_METHOD(S, "clear", clear, METH_NOARGS),       \
        KAVRIN_LIST_METHOD(S, "index", index_by, METH_VARARGS), KAVRIN_LIST_METHOD(S, "count", count, METH_O),     \
        KAVRIN_LIST_METHOD(S, "contains", contains, METH_O),                                                        \
        KAVRIN_LIST_METHOD(S, "sort", sort, METH_VARARGS | METH_KEYWORDS),                                          \
        KAVRIN_LIST_METHOD(S, "reverse", reverse, METH_NOARGS), KAVRIN_LIST_METHOD(S, "copy", copy, METH_NOARGS)

PyMethodDef ilist_methods[] = {KAVRIN_ILIST_METHODS(IList), KAVRIN_PROTOCOL_CAST_METHODS(IListCasts),
                               {nullptr, nullptr, 0, nullptr}};
// The .NET CollectionBase implements IList, so the wrapper takes the IList functions unchanged and
// only the cast methods are its own.
PyMethodDef colbase_methods[] = {KAVRIN_ILIST_METHODS(IList), KAVRIN_PROTOCOL_CAST_METHODS(ColBaseCasts),
                                 {nullptr, nullptr, 0, nullptr}};
// append, insert, extend, remove, pop and clear are left out to match the null entries of
// kArrayOps.
PyMethodDef array_methods[] = {
    KAVRIN_LIST_METHOD(Array, "index", index_by, METH_VARARGS), KAVRIN_LIST_METHOD(Array, "count", count, METH_O),
    KAVRIN_LIST_METHOD(Array, "sort", sort, METH_VARARGS | METH_KEYWORDS),
    KAVRIN_LIST_METHOD(Array, "reverse", reverse, METH_NOARGS), KAVRIN_LIST_METHOD(Array, "copy", copy, METH_NOARGS),
    KAVRIN_LIST_METHOD(Array, "contains", contains, METH_O), KAVRIN_PROTOCOL_CAST_METHODS(ArrayCasts),
    {nullptr, nullptr, 0, nullptr}};
PyMethodDef arrlist_methods[] = {
    KAVRIN_LIST_METHOD(ArrList, "extend", extend, METH_O), KAVRIN_LIST_METHOD(ArrList, "append", append, METH_O),
    KAVRIN_LIST_METHOD(ArrList, "insert", insert, METH_VARARGS), KAVRIN_LIST_METHOD(ArrList, "remove", remove, METH_O),
    KAVRIN_LIST_METHOD(ArrList, "pop", pop, METH_VARARGS), KAVRIN_LIST_METHOD(ArrList, "clear", clear, METH_NOARGS),
    KAVRIN_LIST_METHOD(ArrList, "index", index_by, METH_VARARGS), KAVRIN_LIST_METHOD(ArrList, "count", count, METH_O),
    KAVRIN_LIST_METHOD(ArrList, "sort", sort, METH_VARARGS | METH_KEYWORDS),
    KAVRIN_LIST_METHOD(ArrList, "reverse", reverse, METH_NOARGS),
    KAVRIN_LIST_METHOD(ArrList, "copy", copy, METH_NOARGS), KAVRIN_LIST_METHOD(ArrList, "contains", contains, METH_O),
    KAVRIN_PROTOCOL_CAST_METHODS(ArrListCasts), {nullptr, nullptr, 0, nullptr}};

// Serves four types, since IList and both collection bases also read their length through the
// ICollection host.
PyGetSetDef icol_getset[] = {{const_cast<char*>("length"), wrpPye_bltp_icol_length, nullptr, const_cast<char*>("The number of items."), nullptr},
                             {nullptr, nullptr, nullptr, nullptr, nullptr}};
PyGetSetDef array_getset[] = {{const_cast<char*>("length"), Array::length, nullptr, const_cast<char*>("The number of items."), nullptr},
                              {nullptr, nullptr, nullptr, nullptr, nullptr}};
PyGetSetDef arrlist_getset[] = {{const_cast<char*>("length"), ArrList::length, nullptr, const_cast<char*>("The number of items."), nullptr},
                                {nullptr, nullptr, nullptr, nullptr, nullptr}};

// The types keep the addresses of these tables, so they need static storage. _IColWrapper and
// _RoColBaseWrapper share the first one, _IListWrapper and _ColBaseWrapper the IList pair; a slot
// changed for one type changes for its partner too.
PySequenceMethods icol_sequence = {};
PySequenceMethods ilist_sequence = {};
PySequenceMethods array_sequence = {};
PySequenceMethods arrlist_sequence = {};
PyMappingMethods ilist_mapping = {};
PyMappingMethods array_mapping = {};
PyMappingMethods arrlist_mapping = {};

void init_type(PyTypeObject* type, const char* name, newfunc tp_new, PyMethodDef* methods, PyGetSetDef* getset,
               PySequenceMethods* sequence, PyMappingMethods* mapping) {
    fn_init_collection_wrapper_type(type, name, nullptr, tp_new, methods, getset, sequence, mapping,
                                    wrpPye_bltp_iterable_iter);
}

// Filled when the library is loaded, so that the types are complete
// whenever any code sees them.
struct CollectionTypesInit {
    // PyType_Ready is not called here, as it needs a running interpreter. The object has to stay
    // below the tables and method lists it uses, so that they are initialised first.
    CollectionTypesInit() {
        icol_sequence.sq_length = wrpPye_bltp_icol_sq_length;
        icol_sequence.sq_concat = wrpPye_bltp_icol_sq_concat;
        icol_sequence.sq_repeat = wrpPye_bltp_icol_sq_repeat;
        icol_sequence.sq_contains = wrpPye_bltp_icol_sq_contains;

        ilist_sequence.sq_length = wrpPye_bltp_icol_sq_length;
        // len() and the mapping protocol get the same length function. With sq_length set,
        // PySequence_GetItem adds the length to a negative index before it calls sq_item: with 5
        // items, -1 arrives as 4.
        ilist_mapping.mp_length = wrpPye_bltp_icol_sq_length;
        PyShList_FillSlots<IList>(ilist_sequence, ilist_mapping, true);
        array_sequence.sq_length = Array::sq_length;
        array_mapping.mp_length = Array::sq_length;
        // The last argument is false for Array, whose length is fixed, and true for the two tables
        // with growing and shrinking operations.
        PyShList_FillSlots<Array>(array_sequence, array_mapping, false);
        arrlist_sequence.sq_length = ArrList::sq_length;
        arrlist_mapping.mp_length = ArrList::sq_length;
        PyShList_FillSlots<ArrList>(arrlist_sequence, arrlist_mapping, true);

        // The null mapping table, together with the absence of sq_item in icol_sequence, gives
        // this type no access by index.
        init_type(&PyShIColWrapper_Type, "kavrin.email._wrpgen._interop._IColWrapper", fn_checked_new<icol_invalid>,
                  icol_methods, icol_getset, &icol_sequence, nullptr);
        init_type(&PyShRoColBaseWrapper_Type, "kavrin.email._wrpgen._interop._RoColBaseWrapper",
                  fn_checked_new<rocolbase_invalid>, rocolbase_methods, icol_getset, &icol_sequence, nullptr);
        init_type(&PyShIListWrapper_Type, "kavrin.email._wrpgen._interop._IListWrapper", fn_checked_new<ilist_invalid>,
                  ilist_methods, icol_getset, &ilist_sequence, &ilist_mapping);
        init_type(&PyShColBaseWrapper_Type, "kavrin.email._wrpgen._interop._ColBaseWrapper",
                  fn_checked_new<colbase_invalid>, colbase_methods, icol_getset, &ilist_sequence, &ilist_mapping);
        init_type(&PyShArrayWrapper_Type, "kavrin.email._wrpgen._interop._ArrayWrapper", fn_checked_new<array_invalid>,
                  array_methods, array_getset, &array_sequence, &array_mapping);
        init_type(&PyShArrListWrapper_Type, "kavrin.email._wrpgen._interop._ArrListWrapper",
                  fn_checked_new<arrlist_invalid>, arrlist_methods, arrlist_getset, &arrlist_sequence, &arrlist_mapping);
    }
} collection_types_init;

}  // namespace

void fn_init_collection_wrapper_type(PyTypeObject* type, const char* name, PyTypeObject* base, newfunc tp_new,
                                     PyMethodDef* methods, PyGetSetDef* getset, PySequenceMethods* sequence,
                                     PyMappingMethods* mapping, getiterfunc iter) {
    ClrWrapperTypeSpec spec;
    spec.name = name;
    spec.str_slot = false;
    spec.base = base;
    spec.methods = methods;
    spec.getset = getset;
    spec.tp_new = tp_new;
    fn_init_clr_wrapper_type(type, spec);
    // Set before PyType_Ready runs, which makes methods such as __iter__ and __len__ from the
    // slots it finds. The two tables are kept by address and not copied, so they must live as long
    // as the type.
    type->tp_iter = iter;
    type->tp_as_sequence = sequence;
    type->tp_as_mapping = mapping;
}

// Stops at the first type that fails and returns false with the Python error set; the types before
// it stay ready. Calling it again does no harm, as PyType_Ready returns at once for a finished
// type.
bool fn_ready_collection_wrapper_types() {
    PyTypeObject* types[] = {&PyShIColWrapper_Type,   &PyShIListWrapper_Type, &PyShRoColBaseWrapper_Type,
                             &PyShColBaseWrapper_Type, &PyShArrayWrapper_Type, &PyShArrListWrapper_Type};
    for (PyTypeObject* type : types)
        if (PyType_Ready(type) < 0) return false;
    return true;
}
