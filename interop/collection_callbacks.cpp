/*
 * Lets .NET read and change Python lists, sequences and iterables through plain functions placed
 * at fixed positions in callback tables. A typical call checks the object it was given, guards the
 * container with a PyShLent while Python code may run, performs the operation and returns a
 * status, with the Python error left pending on failure. Functions that receive an item for a list
 * or sequence use up its reference on success and on failure. The status codes differ: item access
 * gives -2 for IndexError and -1 for other errors, while the index_of functions give -1 for an
 * absent item and -2 for an error.
 */
#include "interop/collection_callbacks.h"

#include <limits>

#include "interop/errors.h"
#include "interop/identifiers.h"
#include "interop/object_values.h"
#include "interop/siblings.h"
#include "interop/static_callbacks.h"

namespace {

const char kNoIterator[] = "No iterator in '%.200s'";
const char kItemIsNull[] = "item is null";

// An object .NET handed in must exist; a null one is a fault of the caller.
bool check_passed_object(PyObject* obj) {
    if (obj) return true;
    PyErr_SetString(PyExc_SystemError, "a null object was passed from .NET");
    return false;
}

// A length as the 32-bit result: -1 stays -1 (its error pending); a length
// above Int32 raises OverflowError.
int32_t length_as_int32(Py_ssize_t length) {
    if (length < 0) return -1;
    // 2147483647 still passes; 2147483648 raises instead of wrapping to a negative length.
    if (length > std::numeric_limits<int32_t>::max()) {
        PyErr_SetString(PyExc_OverflowError, "length too big to convert to 'Int32'");
        return -1;
    }
    return static_cast<int32_t>(length);
}

// A position as Int32, or false with IndexError.
bool position_as_int32(Py_ssize_t position, int32_t* out) {
    if (position < std::numeric_limits<int32_t>::min()) {
        PyErr_Format(PyExc_IndexError, "%s too small to convert to '%s'", "index", "Int32");
        return false;
    }
    if (position > std::numeric_limits<int32_t>::max()) {
        PyErr_Format(PyExc_IndexError, "%s too big to convert to '%s'", "index", "Int32");
        return false;
    }
    *out = static_cast<int32_t>(position);
    return true;
}

// Item-access status of a failure: -2 for IndexError, -1 for anything else.
int32_t access_failure() { return PyErr_ExceptionMatches(PyExc_IndexError) ? -2 : -1; }

// enum.Flag, for the refusal of flag members as enumerables.
int is_flag_member(PyObject* obj) { return PyShEnum_IsFlagMember(obj); }

// list.index(obj) for contains and index_of: the result (new reference), or
// null with the error; `absent` tells a ValueError, which is cleared.
PyObject* call_list_index(PyObject* list, PyObject* obj, bool* absent) {
    *absent = false;
    PyObject* result = PyObject_CallMethodObjArgs(list, PyWrpIdList_Index, obj, nullptr);
    // list.index reports a missing item by ValueError. For a search that is an answer, so the
    // error must not stay pending when control returns to .NET.
    if (!result && PyErr_ExceptionMatches(PyExc_ValueError)) {
        PyErr_Clear();
        *absent = true;
    }
    return result;
}

// The equality scan of contains and index_of: the position of the first
// item equal to `obj`, -1 when none is, -2 with an error.
Py_ssize_t scan_sequence(PyObject* sequence, PyObject* obj) {
    for (Py_ssize_t i = 0;; ++i) {
        // The length is asked for again in each round, because an item's __eq__ may shrink or grow
        // the sequence. Searching [a, b] for b compares at 0 and 1 and returns 1; for an absent
        // item, i reaches 2 and the result is -1.
        const Py_ssize_t length = PySequence_Size(sequence);
        if (length < 0) return -2;
        if (i >= length) return -1;
        PyObject* item = PySequence_GetItem(sequence, i);
        if (!item) {
            if (!PyErr_Occurred()) PyErr_SetString(PyExc_IndexError, kItemIsNull);
            return -2;
        }
        // The reference from PySequence_GetItem keeps the item alive even if its __eq__ removes it
        // from the sequence. Identity counts as equality here, so a NaN object finds itself.
        const int equal = PyObject_RichCompareBool(item, obj, Py_EQ);
        Py_DECREF(item);
        if (equal < 0) return -2;
        if (equal) return i;
    }
}

PyObject** create_fast_list(Py_ssize_t count, PyObject** list) {
    *list = nullptr;
    // A new list has null slots, which Python code must not meet. Filling them with None makes the
    // list valid even if .NET sets only some items. A negative count fails here with an error.
    PyObject* made = PyList_New(count);
    if (!made) return nullptr;
    PyObject** items = reinterpret_cast<PyListObject*>(made)->ob_item;
    for (Py_ssize_t i = 0; i < count; ++i) {
        Py_INCREF(Py_None);
        items[i] = Py_None;
    }
    *list = made;
    // The pointer is good only while the list is not resized. For a count of 0 the list has no
    // item array and the pointer is null too, so success shows in `list` and not in the result.
    return items;
}

}  // namespace

bool fn_list_still_holds(PyObject* list, Py_ssize_t index, PyObject* item) {
    // The size is tested first because PyList_GET_ITEM checks no bounds; the index must not be
    // negative. Only pointers are compared, so no Python code runs.
    if (index < PyList_GET_SIZE(list) && PyList_GET_ITEM(list, index) == item) return true;
    PyErr_SetString(PyExc_RuntimeError, "the list was changed while .NET was reading it");
    return false;
}

// ---- iterator ------------------------------------------------------------------------

int32_t fn_clbk_iter_next(PyObject* iter, PyObject** item, VariantArg* arg) {
    // The stepping is shared; only the conversion is given here, and it describes the item as a
    // variant of whatever kind fits its value.
    return PyShIter_NextDescribed(iter, item, arg, [](PyObject* next, VariantArg* out) {
        return fn_conv_py_variant_to_clr_variant(next, out) != 0;
    });
}

// ---- untyped collection --------------------------------------------------------------

int32_t fn_clbk_ucol_list_length(PyObject* list) { return length_as_int32(PyList_Size(list)); }

// No Int32 limit here: a length of 2147483648 is returned as it is, and -1 means an error is
// pending.
int64_t fn_clbk_ucol_list_longlength(PyObject* list) { return PyList_Size(list); }

int32_t fn_clbk_ucol_sequence_length(PyObject* sequence) {
    PyShLent lent(sequence, "sequence");
    // The length is computed before status is entered, so the guard is asked after a Python
    // __len__ has finished.
    return lent.status(length_as_int32(PySequence_Size(sequence)), -1);
}

int64_t fn_clbk_ucol_sequence_longlength(PyObject* sequence) {
    PyShLent lent(sequence, "sequence");
    // The type is spelled out because the length and the literal -1 have different types.
    return lent.status<int64_t>(PySequence_Size(sequence), -1);
}

int32_t fn_clbk_ucol_object_length(PyObject* obj) {
    PyShLent lent(obj, "collection");
    return lent.status(length_as_int32(PyObject_Size(obj)), -1);
}

int32_t fn_clbk_ucol_remove_at(PyObject* list, int32_t index) {
    // pop would count a negative index from the end: that is no position
    if (index < 0) {
        PyErr_SetString(PyExc_IndexError, "pop index out of range");
        return -2;
    }
    PyObject* position = PyLong_FromLong(index);
    if (!position) return -1;
    PyShLent lent(list, "list");
    // Goes through the method, so a list subclass with its own pop is respected. The position is
    // released before the result is tested, which covers both outcomes.
    PyObject* removed = PyObject_CallMethodObjArgs(list, PyWrpIdList_Pop, position, nullptr);
    Py_DECREF(position);
    if (!removed) return access_failure();
    Py_DECREF(removed);  // its finaliser may run
    return lent.status(0, -1);
}

int32_t fn_clbk_ucol_clear(PyObject* list) {
    PyShLent lent(list, "list");
    PyObject* result = PyObject_CallMethodObjArgs(list, PyWrpIdList_Clear, nullptr);
    if (!result) return -1;
    Py_DECREF(result);
    return lent.status(0, -1);
}

PyObject* fn_clbk_ucol_get_enumerator(PyObject* iterable) {
    // A flag member can be iterable in Python but is refused here: no iterator is made, and the
    // TypeError below is raised. A negative answer means the test itself failed.
    const int flag = is_flag_member(iterable);
    if (flag < 0) return nullptr;
    PyShLent lent(iterable, "iterable");
    PyObject* iter = flag ? nullptr : PyObject_GetIter(iterable);
    if (iter && !PyIter_Check(iter)) Py_CLEAR(iter);
    // Raised only when nothing is pending, so an error from the object's own __iter__ keeps its
    // type and text.
    if (!iter && !PyErr_Occurred())
        PyErr_Format(PyExc_TypeError, kNoIterator, Py_TYPE(iterable)->tp_name);
    if (iter && !lent.kept()) Py_CLEAR(iter);
    return iter;
}

PyObject** fn_clbk_ucol_create_fast_list(int32_t count, PyObject** list) { return create_fast_list(count, list); }

PyObject** fn_clbk_ucol_create_fast_longlist(int64_t count, PyObject** list) {
    // Matters where Py_ssize_t has 32 bits: the cast below would cut off a larger count. The out
    // pointer is nulled here because create_fast_list is not reached.
    if (count > PY_SSIZE_T_MAX) {
        *list = nullptr;
        PyErr_NoMemory();
        return nullptr;
    }
    return create_fast_list(static_cast<Py_ssize_t>(count), list);
}

// ---- object list ---------------------------------------------------------------------

int32_t fn_clbk_olist_get_item(PyObject* list, int32_t index, VariantArg* arg) {
    return PyShList_GetItemFor(list, index, [arg](PyObject* item) {
        return fn_conv_py_variant_to_clr_variant(item, arg) != 0;
    });
}

int32_t fn_clbk_olist_set_item(PyObject* list, int32_t index, PyObject* obj) {
    if (!check_passed_object(obj)) return -1;
    PyShLent lent(list, "list");  // the replaced item's finaliser may run
    // PyList_SetItem takes over the reference to obj even when it fails, so no release follows as
    // it does in add and insert. A negative index is out of range and gives -2.
    if (PyList_SetItem(list, index, obj) < 0) return access_failure();
    return lent.status(0, -1);
}

int32_t fn_clbk_olist_add(PyObject* list, PyObject* obj) {
    if (!check_passed_object(obj)) return -1;
    const int appended = PyList_Append(list, obj);
    // The list took a reference of its own, so the one handed in is dropped whether or not the
    // append worked.
    Py_DECREF(obj);
    if (appended < 0) return -1;
    // The result is the new length: adding to a list of three gives 4.
    return length_as_int32(PyList_Size(list));
}

int32_t fn_clbk_olist_insert(PyObject* list, int32_t index, PyObject* obj) {
    if (!check_passed_object(obj)) return -1;
    // PyList_Insert does not refuse an index outside the list: in a list of three, 10 appends and
    // -1 inserts before the last item.
    const int inserted = PyList_Insert(list, index, obj);
    Py_DECREF(obj);
    if (inserted < 0) return access_failure();
    return 0;
}

int32_t fn_clbk_olist_remove(PyObject* list, PyObject* obj) {
    if (!check_passed_object(obj)) return -1;
    PyShLent lent(list, "list");
    // Removes the first equal item. An absent one is a failure here, unlike in contains: the
    // ValueError stays pending and the result is -1.
    PyObject* result = PyObject_CallMethodObjArgs(list, PyWrpIdList_Remove, obj, nullptr);
    Py_DECREF(obj);
    if (!result) return -1;
    Py_DECREF(result);
    return lent.status(0, -1);
}

int32_t fn_clbk_olist_contains(PyObject* list, PyObject* obj) {
    if (!check_passed_object(obj)) return -1;
    PyShLent lent(list, "list");
    bool absent;
    PyObject* result = call_list_index(list, obj, &absent);
    Py_DECREF(obj);
    // No result has two meanings: 0 when the item is absent and nothing is pending, -1 when the
    // search failed.
    if (!result) return lent.status(absent ? 0 : -1, -1);
    Py_DECREF(result);
    return lent.status(1, -1);
}

int32_t fn_clbk_olist_index_of(PyObject* list, PyObject* obj) {
    if (!check_passed_object(obj)) return -2;
    PyShLent lent(list, "list");
    bool absent;
    PyObject* result = call_list_index(list, obj, &absent);
    Py_DECREF(obj);
    // Since -1 already says absent, errors and a failed guard are reported as -2.
    if (!result) return lent.status(absent ? -1 : -2, -2);
    Py_ssize_t position = 0;
    const int converted = fn_conv_py_obj_to_ssize_t(result, &position);
    Py_DECREF(result);
    int32_t index;
    // A position beyond Int32 is refused with IndexError rather than cut to a wrong one.
    if (!converted || !position_as_int32(position, &index)) return -2;
    return lent.status(index, -2);
}

void fn_clbk_olist_set_fast_item(PyObject** items, int32_t index, PyObject* obj) {
    if (!obj) {
        // a slot never holds a null item
        Py_INCREF(Py_None);
        obj = Py_None;
    }
    // The new item is in place before the old one is released, as a finaliser may look at the
    // list. The index is not checked: it must be below the count the list was created with. The
    // reference to obj passes to the slot.
    PyObject* old = items[index];
    items[index] = obj;
    Py_XDECREF(old);
}

// ---- object sequence -------------------------------------------------------------------

int32_t fn_clbk_oseq_get_item(PyObject* sequence, int32_t index, VariantArg* arg) {
    // PySequence_GetItem would count a negative index from the end
    if (index < 0) {
        PyErr_SetString(PyExc_IndexError, "sequence index out of range");
        return -2;
    }
    PyShLent lent(sequence, "sequence");
    PyObject* item = PySequence_GetItem(sequence, index);
    if (!item) {
        if (!PyErr_Occurred()) {
            // A null item without an error is kept apart from a bad index: the exception is an
            // IndexError, but the status is -1 and not -2.
            PyErr_SetString(PyExc_IndexError, kItemIsNull);
            return -1;
        }
        return access_failure();
    }
    // The guard is asked after the conversion. On failure .NET gets nothing to release, so the
    // item is dropped here.
    if (!fn_conv_py_variant_to_clr_variant(item, arg) || !lent.kept()) {
        Py_DECREF(item);
        return -1;
    }
    // A wrapper item reaches .NET as its handle, so .NET could never release
    // the item. The handle stays valid while the sequence holds the item; an
    // item made afresh by the sequence is kept alive with its handle.
    if ((arg->kind == kVariantClrObject || arg->kind == kVariantClrStruct) && Py_REFCNT(item) > 1) Py_DECREF(item);
    // A wrapper held by a list has a count of at least 2 above, the list's and ours, so ours is
    // dropped. A count of 1 means ours is the last, and dropping it would free the handle just
    // given out. For other kinds the reference is kept as well.
    return 0;
}

int32_t fn_clbk_oseq_contains(PyObject* sequence, PyObject* obj) {
    if (!check_passed_object(obj)) return -1;
    PyShLent lent(sequence, "sequence");
    const Py_ssize_t position = scan_sequence(sequence, obj);
    // Released before the result is examined, so the error path needs no release of its own.
    Py_DECREF(obj);
    if (position == -2) return -1;
    return lent.status(position >= 0 ? 1 : 0, -1);
}

int32_t fn_clbk_oseq_index_of(PyObject* sequence, PyObject* obj) {
    if (!check_passed_object(obj)) return -2;
    PyShLent lent(sequence, "sequence");
    const Py_ssize_t position = scan_sequence(sequence, obj);
    Py_DECREF(obj);
    if (position == -2) return -2;
    // Stays -1 when the scan finds nothing; a hit at position 5 gives 5, and only a hit needs the
    // range test.
    int32_t index = -1;
    if (position >= 0 && !position_as_int32(position, &index)) return -2;
    return lent.status(index, -2);
}

// ---- placement ---------------------------------------------------------------------------

KAVRIN_STATIC_CALLBACK(m_py_iter_callbacks, 0, fn_clbk_iter_next);

// The number is the function's position in its table and must agree with what .NET expects there.
// It does not follow the order of the definitions above, so moving a function must not change its
// number.
KAVRIN_STATIC_CALLBACK(m_py_ucol_callbacks, 0, fn_clbk_ucol_list_length);
KAVRIN_STATIC_CALLBACK(m_py_ucol_callbacks, 1, fn_clbk_ucol_list_longlength);
KAVRIN_STATIC_CALLBACK(m_py_ucol_callbacks, 2, fn_clbk_ucol_remove_at);
KAVRIN_STATIC_CALLBACK(m_py_ucol_callbacks, 3, fn_clbk_ucol_clear);
KAVRIN_STATIC_CALLBACK(m_py_ucol_callbacks, 4, fn_clbk_ucol_sequence_length);
KAVRIN_STATIC_CALLBACK(m_py_ucol_callbacks, 5, fn_clbk_ucol_sequence_longlength);
KAVRIN_STATIC_CALLBACK(m_py_ucol_callbacks, 6, fn_clbk_ucol_get_enumerator);
KAVRIN_STATIC_CALLBACK(m_py_ucol_callbacks, 7, fn_clbk_ucol_object_length);
KAVRIN_STATIC_CALLBACK(m_py_ucol_callbacks, 8, fn_clbk_ucol_create_fast_list);
KAVRIN_STATIC_CALLBACK(m_py_ucol_callbacks, 9, fn_clbk_ucol_create_fast_longlist);

// Positions start again at 0 in each table; two functions must not share one within a table.
KAVRIN_STATIC_CALLBACK(m_py_olist_callbacks, 0, fn_clbk_olist_get_item);
KAVRIN_STATIC_CALLBACK(m_py_olist_callbacks, 1, fn_clbk_olist_set_item);
KAVRIN_STATIC_CALLBACK(m_py_olist_callbacks, 2, fn_clbk_olist_add);
KAVRIN_STATIC_CALLBACK(m_py_olist_callbacks, 3, fn_clbk_olist_insert);
KAVRIN_STATIC_CALLBACK(m_py_olist_callbacks, 4, fn_clbk_olist_remove);
KAVRIN_STATIC_CALLBACK(m_py_olist_callbacks, 5, fn_clbk_olist_contains);
KAVRIN_STATIC_CALLBACK(m_py_olist_callbacks, 6, fn_clbk_olist_index_of);
KAVRIN_STATIC_CALLBACK(m_py_olist_callbacks, 7, fn_clbk_olist_set_fast_item);

// Sequences get only reading functions: item access and the two searches.
KAVRIN_STATIC_CALLBACK(m_py_oseq_callbacks, 0, fn_clbk_oseq_get_item);
KAVRIN_STATIC_CALLBACK(m_py_oseq_callbacks, 1, fn_clbk_oseq_contains);
KAVRIN_STATIC_CALLBACK(m_py_oseq_callbacks, 2, fn_clbk_oseq_index_of);
