/*
 * Supplies the functions .NET calls to pull items out of Python iterators, lists and sequences,
 * and gathers their addresses into position-indexed tables. A read goes from a table slot to a
 * Callbacks function, which fetches the item, lets the element form's from_py fill the out record
 * that .NET supplied, and turns the outcome into a status. Writes and searches start from a value
 * .NET made: for a library class, ClassWrites wraps the handle first and then runs the same
 * function that serves System.Object. Element types without a binding get Unbound functions, which
 * fit the same slots but raise. The macros near the end build the tables, and the last function
 * returns the address of the outer one.
 */
#include "generic/element_callbacks.h"

#include <type_traits>

#include "generic/generic_module.h"
#include "generic_elements.gen.h"
#include "interop/clr_object.h"
#include "interop/collection_callbacks.h"
#include "interop/decimal_guid.h"
#include "interop/identifiers.h"
#include "interop/numbers.h"
#include "interop/object_values.h"
#include "interop/stream.h"
#include "interop/strings.h"

// ---- value forms --------------------------------------------------------------------------

int GnInt32Value::from_py(PyObject* obj, Value* out) { return fn_conv_py_long_to_clr_int32(obj, out); }
// The out pointer is the first of 16 bytes although Value is a single uint8_t, so sizeof(Value)
// must not be used to size the caller's record.
int GnGuidValue::from_py(PyObject* obj, Value* out) { return fn_conv_py_uuid_to_clr_guid(obj, out); }
// The record points into the str's own storage, so it is usable only while the item lives;
// iterator and sequence reads pass the item's reference along with it.
int GnStringValue::from_py(PyObject* obj, Value* out) { return fn_conv_py_string_to_clr_string(obj, out); }
int GnStreamValue::from_py(PyObject* obj, Value* out) { return wrpPye_conv_py_to_clr_stream(obj, out); }
int GnObjectValue::from_py(PyObject* obj, Value* out) { return fn_conv_py_variant_to_clr_variant(obj, out); }

namespace {

// Item-access status of a failure: -2 for IndexError, -1 for anything else.
int32_t access_failure() { return PyErr_ExceptionMatches(PyExc_IndexError) ? -2 : -1; }

// A sequence item at a position (a new reference), or null with the error;
// a negative index would count from the end, and a null item without an
// error is refused.
PyObject* sequence_item(PyObject* sequence, int32_t index) {
    if (index < 0) {
        PyErr_SetString(PyExc_IndexError, "sequence index out of range");
        return nullptr;
    }
    // PySequence_GetItem adds the length to a negative index: with three items, -1 would quietly
    // read item 2, hence the check above.
    PyObject* item = PySequence_GetItem(sequence, index);
    // access_failure looks at the pending error, so one must exist here; being an IndexError, it
    // becomes status -2.
    if (!item && !PyErr_Occurred()) PyErr_SetString(PyExc_IndexError, "item is null");
    return item;
}

// ---- the per-element functions over one value form -------------------------------------------
template <class V>
struct Callbacks {
    using Value = typename V::Value;

    // The out record travels as an argument, so this lambda captures nothing, unlike the one in
    // list_get_item.
    static int32_t iter_next(PyObject* iter, PyObject** item, Value* out) {
        return PyShIter_NextDescribed(iter, item, out, [](PyObject* next, Value* v) { return V::from_py(next, v); });
    }

    // No item pointer is handed out here, so .NET gets no reference to drop, in contrast to
    // seq_get_item.
    static int32_t list_get_item(PyObject* list, int32_t index, Value* out) {
        return PyShList_GetItemFor(list, index, [out](PyObject* item) { return V::from_py(item, out) != 0; });
    }

    // *item is nulled first and set only on success, so .NET owns a reference exactly when the
    // status is 0.
    static int32_t seq_get_item(PyObject* sequence, int32_t index, PyObject** item, Value* out) {
        *item = nullptr;
        PyShLent lent(sequence, "sequence");
        PyObject* got = sequence_item(sequence, index);
        if (!got) return access_failure();
        // Only a failed fetch goes through access_failure. An IndexError raised inside the
        // conversion therefore gives -1, not -2, and is not mistaken for the end of the sequence.
        // kept() is asked only after a successful conversion, and a false answer fails the call
        // even though the record is already filled.
        if (!V::from_py(got, out) || !lent.kept()) {
            Py_DECREF(got);
            return -1;
        }
        *item = got;
        return 0;
    }
};

// System.Byte[]: the buffer descriptor .NET supplies, then its PyBytesArg.
struct BytesCallbacks {
    // Two records are filled per item, which the one-record template cannot express; hence a
    // separate struct that the specialization below plugs in.
    static int32_t list_get_item(PyObject* list, int32_t index, Py_buffer* view, PyBytesArg* info) {
        return PyShList_GetItemFor(list, index, [view, info](PyObject* item) {
            return fn_conv_py_bytes_to_clr_bytes_value(item, view, info) != 0;
        });
    }

    static int32_t seq_get_item(PyObject* sequence, int32_t index, PyObject** item, Py_buffer* view,
                                PyBytesArg* info) {
        *item = nullptr;
        PyShLent lent(sequence, "sequence");
        PyObject* got = sequence_item(sequence, index);
        if (!got) return access_failure();
        if (!fn_conv_py_bytes_to_clr_bytes_value(got, view, info) || !lent.kept()) {
            // a buffer taken before a later rule failed is .NET's to release
            Py_DECREF(got);
            return -1;
        }
        *item = got;
        return 0;
    }
};

// Byte[] has list and sequence tables only.
template <>
struct Callbacks<GnBytesValue> : BytesCallbacks {};

// System.Object: the list and sequence functions that take a Python object
// made by .NET (consumed on every path).
bool check_passed_object(PyObject* obj) {
    // Callers return at once when this fails, before their Py_DECREF, which would crash on null.
    if (obj) return true;
    PyErr_SetString(PyExc_SystemError, "a null object was passed from .NET");
    return false;
}

// PyList_Append takes a reference of its own, so the one received is dropped whether or not the
// append worked. It also bypasses an append overridden in a list subclass, while
// object_list_remove looks its method up by name and so runs an override.
int32_t object_list_add(PyObject* list, PyObject* obj) {
    if (!check_passed_object(obj)) return -1;
    const int appended = PyList_Append(list, obj);
    Py_DECREF(obj);
    return appended < 0 ? -1 : 0;
}

int32_t object_list_remove(PyObject* list, PyObject* obj) {
    if (!check_passed_object(obj)) return -1;
    PyShLent lent(list, "list");
    PyObject* result = PyObject_CallMethodObjArgs(list, PyWrpIdList_Remove, obj, nullptr);
    // Dropped before the result is examined, so that all three exits below have consumed the
    // object.
    Py_DECREF(obj);
    if (!result) {
        if (!PyErr_ExceptionMatches(PyExc_ValueError)) return -1;
        // Absence is an ordinary answer: status 0 must not reach .NET with the ValueError still
        // pending.
        PyErr_Clear();
        return lent.status(0, -1);
    }
    Py_DECREF(result);
    return lent.status(1, -1);
}

// A library class element of a full table: the list and sequence functions
// that take a value receive a handle that .NET made for the callee. The
// element's result converter wraps it (a null handle is None; the handle is
// the wrapper's, or freed when none can be made), then the System.Object
// function of the same position does the work on the wrapper.
template <PyObject* (*Wrap)(ClrHandle)>
struct ClassWrites {
    // Failure is the status for a value that could not be wrapped, and must be the error status of
    // Op. The default -1 suits add, remove and contains; index_of needs -2, because its -1 means
    // absent.
    template <int32_t (*Op)(PyObject*, PyObject*), int32_t Failure = -1>
    static int32_t with_value(PyObject* target, ClrHandle value) {
        PyObject* obj = Wrap(value);
        return obj ? Op(target, obj) : Failure;
    }
    // The value is wrapped before Op looks at the index, so a bad index still costs a wrapper,
    // which Op consumes. A failed wrap gives -1, since -2 is reserved for IndexError.
    template <int32_t (*Op)(PyObject*, int32_t, PyObject*)>
    static int32_t at_index(PyObject* list, int32_t index, ClrHandle value) {
        PyObject* obj = Wrap(value);
        return obj ? Op(list, index, obj) : -1;
    }
};

// ---- element types not bound in this build ------------------------------------------------------
template <const char* Element>
struct Unbound {
    static void raise() {
        PyErr_Format(PyExc_NotImplementedError,
                     "the .NET element type '%s' has no Python binding in this build", Element);
    }
    // A .NET value handed in is a handle owned by the callee: released.
    static void release(void* handle) { fn_release_clr_handle(handle, false, nullptr); }

    static int32_t iter_next(PyObject*, PyObject** item, void*) {
        if (item) *item = nullptr;
        raise();
        // Status 1 would look like a normal end, and the iterator would seem empty instead of
        // failing.
        return 2;
    }
    static int32_t list_get_item(PyObject*, int32_t, void*) {
        raise();
        return -1;
    }
    static int32_t seq_get_item(PyObject*, int32_t, PyObject** item, void*) {
        if (item) *item = nullptr;
        raise();
        return -1;
    }
    static int32_t set_item(PyObject*, int32_t, void* value) {
        // Releasing first leaves the NotImplementedError as the last error set before returning.
        release(value);
        raise();
        return -1;
    }
    static int32_t add(PyObject*, void* value) {
        release(value);
        raise();
        return -1;
    }
    // set_item uses nothing but the value, so the null list and index 0 are mere placeholders.
    static int32_t insert(PyObject*, int32_t, void* value) { return set_item(nullptr, 0, value); }
    static int32_t remove(PyObject* list, void* value) { return add(list, value); }
    static int32_t contains(PyObject* list, void* value) { return add(list, value); }
    // add is called for its release and error; its -1 is discarded because here it would read as
    // absent.
    static int32_t index_of(PyObject* list, void* value) {
        add(list, value);
        return -2;
    }
};

// The cast erases the signature, so the compiler cannot notice a function placed in the wrong
// slot; only the order in the macros below guards that.
template <class F>
void* entry(F fn) {
    return reinterpret_cast<void*>(fn);
}

}  // namespace

// Using this with GnBytesValue does not compile, as BytesCallbacks has no iter_next.
#define KAVRIN_GN_CB_ITER(table, value) void* const table[] = {entry(&Callbacks<value>::iter_next)};
#define KAVRIN_GN_CB_LIST(table, value) void* const table[] = {entry(&Callbacks<value>::list_get_item)};
#define KAVRIN_GN_CB_SEQ(table, value) void* const table[] = {entry(&Callbacks<value>::seq_get_item)};

// The full tables of System.Object.
#define KAVRIN_GN_CB_LIST_FULL(table, form)                                                               \
    static_assert(std::is_same<form, GnObjectValue>::value,                                                \
                  "the full list table is written for System.Object");                                      \
    void* const table[] = {entry(&Callbacks<form>::list_get_item), entry(&fn_clbk_olist_set_item),        \
                           entry(&object_list_add),                entry(&fn_clbk_olist_insert),          \
                           entry(&object_list_remove),             entry(&fn_clbk_olist_contains),        \
                           entry(&fn_clbk_olist_index_of)};
// Only the first slot depends on the form; the other two take a ready Python object.
#define KAVRIN_GN_CB_SEQ_FULL(table, form)                                                                \
    void* const table[] = {entry(&Callbacks<form>::seq_get_item), entry(&fn_clbk_oseq_contains) ,          \
                           entry(&fn_clbk_oseq_index_of)};
// The full tables of a library class element: its argument converter's
// form reads items, its result converter wraps the values .NET hands in.
#define KAVRIN_GN_CB_LIST_FULL_CLASS(table, form, wrap)                                                   \
    void* const table[] = {entry(&Callbacks<form>::list_get_item),                                        \
                           entry(&ClassWrites<wrap>::at_index<&fn_clbk_olist_set_item>),                  \
                           entry(&ClassWrites<wrap>::with_value<&object_list_add>),                       \
                           entry(&ClassWrites<wrap>::at_index<&fn_clbk_olist_insert>),                    \
                           entry(&ClassWrites<wrap>::with_value<&object_list_remove>),                    \
                           entry(&ClassWrites<wrap>::with_value<&fn_clbk_olist_contains>),                \
                           entry(&ClassWrites<wrap>::with_value<&fn_clbk_olist_index_of, -2>)};
#define KAVRIN_GN_CB_SEQ_FULL_CLASS(table, form, wrap)                                                    \
    void* const table[] = {entry(&Callbacks<form>::seq_get_item),                                         \
                           entry(&ClassWrites<wrap>::with_value<&fn_clbk_oseq_contains>),                 \
                           entry(&ClassWrites<wrap>::with_value<&fn_clbk_oseq_index_of, -2>)};

#define KAVRIN_GN_UNBOUND_NAME(table) table##_element
// A string literal cannot be a template argument, so the name is first stored in a constexpr
// array. For a table T and element "X" this yields T_element holding "X", T_unbound as
// Unbound<T_element>, and T itself. The macros below paste the same _unbound suffix, so both
// places must change together.
#define KAVRIN_GN_CB_UNBOUND(table, element, ...)                   \
    namespace {                                                     \
    constexpr char KAVRIN_GN_UNBOUND_NAME(table)[] = element;       \
    using table##_unbound = Unbound<KAVRIN_GN_UNBOUND_NAME(table)>; \
    }                                                               \
    void* const table[] = {__VA_ARGS__};
#define KAVRIN_GN_CB_UNBOUND_ITER(table, element) \
    KAVRIN_GN_CB_UNBOUND(table, element, entry(&table##_unbound::iter_next))
#define KAVRIN_GN_CB_UNBOUND_LIST(table, element) \
    KAVRIN_GN_CB_UNBOUND(table, element, entry(&table##_unbound::list_get_item))
#define KAVRIN_GN_CB_UNBOUND_SEQ(table, element) \
    KAVRIN_GN_CB_UNBOUND(table, element, entry(&table##_unbound::seq_get_item))
// The slot order must equal that of KAVRIN_GN_CB_LIST_FULL: get, set, add, insert, remove,
// contains, index_of.
#define KAVRIN_GN_CB_UNBOUND_LIST_FULL(table, element)                                                    \
    KAVRIN_GN_CB_UNBOUND(table, element, entry(&table##_unbound::list_get_item),                          \
                         entry(&table##_unbound::set_item), entry(&table##_unbound::add),                 \
                         entry(&table##_unbound::insert), entry(&table##_unbound::remove),                \
                         entry(&table##_unbound::contains), entry(&table##_unbound::index_of))
#define KAVRIN_GN_CB_UNBOUND_SEQ_FULL(table, element)                                                     \
    KAVRIN_GN_CB_UNBOUND(table, element, entry(&table##_unbound::seq_get_item),                           \
                         entry(&table##_unbound::contains), entry(&table##_unbound::index_of))

namespace {
#include "generic_callbacks.gen.inc"

// A missing or surplus row stops the build here; two swapped rows would pass unnoticed.
static_assert(sizeof m_all_py_generic_callbacks / sizeof m_all_py_generic_callbacks[0] == kPyGenericCallbackTables,
              "the generic callback table has 53 slices");
}  // namespace

// The array has static storage, so the address stays valid while the module is loaded and is not
// the caller's to free.
void* const* get_all_pygn_generic_callbacks() {
    return reinterpret_cast<void* const*>(static_cast<const void*>(m_all_py_generic_callbacks));
}
