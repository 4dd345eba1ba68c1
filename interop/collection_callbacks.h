// The callbacks through which .NET drives Python iterators, lists, tuples
// and other sequences as if they were .NET enumerators and lists of Object:
// the iterator, untyped collection, object list and object sequence entries
// of the static callback tables, each placed at its position.
//
// Conventions shared by all of them:
// - the first argument is a Python object that .NET received earlier (an
//   object value of kind 15 or 16, or an iterable, list or sequence handed
//   over as a driven handle value); it is borrowed, and a callback that runs
//   Python code holds it for its length (PyShLent: when only that reference
//   is left, the callback fails with RuntimeError);
// - an object that .NET passes in for storing or comparing is a new
//   reference, consumed by the callback on every path (a null object is
//   refused with SystemError);
// - an item read out is described in a VariantArg by the object-value
//   classification (fn_conv_py_variant_to_clr_variant);
// - an error status always comes with a Python error set, which stays
//   pending for the binding that called into .NET;
// - indexes coming from .NET are positions, never counted from the end: a
//   negative index is out of range.
// They run on the thread that called into .NET, with the interpreter lock
// held, and never let a C++ exception out.
#pragma once

#include <Python.h>

#include <cstdint>

#include "host/interop_abi.h"
#include "interop/lent.h"

extern "C" {

// ---- iterator (position 0) ---------------------------------------------------------
// The next item of `iter`: 0 with the item's new reference in *item (.NET
// releases it) and its description in *arg; 1 when exhausted; 2 on an error
// (the iterator's own, or a classification failure: the item is released).
// *item is null unless 0 is returned.
int32_t fn_clbk_iter_next(PyObject* iter, PyObject** item, VariantArg* arg);

// ---- untyped collection (positions 0 to 9) -------------------------------------------
// Lengths: the length, or -1 with an error. A length that does not fit the
// 32-bit result raises OverflowError "length too big to convert to 'Int32'".
int32_t fn_clbk_ucol_list_length(PyObject* list);           // PyList_Size
int64_t fn_clbk_ucol_list_longlength(PyObject* list);
int32_t fn_clbk_ucol_sequence_length(PyObject* sequence);   // PySequence_Size
int64_t fn_clbk_ucol_sequence_longlength(PyObject* sequence);
int32_t fn_clbk_ucol_object_length(PyObject* obj);          // PyObject_Size

// list.pop(index), its result dropped: 0; -2 with IndexError; -1 otherwise.
int32_t fn_clbk_ucol_remove_at(PyObject* list, int32_t index);
// list.clear(): 0, or -1.
int32_t fn_clbk_ucol_clear(PyObject* list);

// A new iterator of `iterable`, or NULL with an error; TypeError
// "No iterator in '<type>'" when no iterator comes back without an error,
// when the result is not an iterator, and for an enum.Flag member (an
// enumeration member is not an enumerable, on every Python version).
PyObject* fn_clbk_ucol_get_enumerator(PyObject* iterable);

// A new list of `count` slots (.NET owns the reference stored in *list) and
// the address of its item array, which .NET fills through
// fn_clbk_olist_set_fast_item. Every slot starts as None, so that a slot
// .NET leaves unfilled is never a null item. For count 0 the list is made
// and the result is null without an error. When the list cannot be made:
// *list null, NULL with the error.
PyObject** fn_clbk_ucol_create_fast_list(int32_t count, PyObject** list);
PyObject** fn_clbk_ucol_create_fast_longlist(int64_t count, PyObject** list);

// ---- object list (positions 0 to 7) ------------------------------------------------
// Item `index` described in *arg (PyShList_GetItemFor): 0; -2 with
// IndexError; -1 when the item cannot be classified or the list changed.
int32_t fn_clbk_olist_get_item(PyObject* list, int32_t index, VariantArg* arg);
// Stores `obj` at `index` (the list takes the reference): 0; -2 with
// IndexError; -1 otherwise.
int32_t fn_clbk_olist_set_item(PyObject* list, int32_t index, PyObject* obj);
// Appends `obj`: the new length, or -1.
int32_t fn_clbk_olist_add(PyObject* list, PyObject* obj);
// Inserts `obj` before `index` (clamped as PyList_Insert does): 0; -2 with
// IndexError; -1 otherwise.
int32_t fn_clbk_olist_insert(PyObject* list, int32_t index, PyObject* obj);
// list.remove(obj): 0; -1 on any error (a missing item's ValueError included).
int32_t fn_clbk_olist_remove(PyObject* list, PyObject* obj);
// list.index(obj): 1 found; 0 absent (its ValueError cleared); -1 on another error.
int32_t fn_clbk_olist_contains(PyObject* list, PyObject* obj);
// list.index(obj): the position; -1 absent (cleared); -2 on another error, a
// failed conversion, or a position outside Int32 (IndexError
// "index too big to convert to 'Int32'" / "... too small ...").
int32_t fn_clbk_olist_index_of(PyObject* list, PyObject* obj);
// Stores `obj` into slot `index` of an item array made by
// fn_clbk_ucol_create_fast_list (the slot takes the reference; the None it
// held is released).
void fn_clbk_olist_set_fast_item(PyObject** items, int32_t index, PyObject* obj);

// ---- object sequence (positions 0 to 2) ----------------------------------------------
// Item `index` (PySequence_GetItem) described in *arg: 0; -2 when getting it
// raised IndexError; -1 on any other failure (a classification failure
// releases the item). On 0 the item's reference is kept for .NET, which
// releases the object in arg->value; for a wrapper item (kinds 1 and 2, whose
// value is the .NET handle) the callback releases it itself whenever the
// sequence still holds the item, so that nothing is left for .NET to release.
int32_t fn_clbk_oseq_get_item(PyObject* sequence, int32_t index, VariantArg* arg);
// Scans the items in order (the length read again before each step) for
// one equal to `obj`: 1 found, 0 not found, -1 on an error. An item that
// reads as nothing without an error raises IndexError "item is null".
int32_t fn_clbk_oseq_contains(PyObject* sequence, PyObject* obj);
// The same scan: the position; -1 not found; -2 on an error; a position of
// 2^31 or more raises IndexError "index too big to convert to 'Int32'".
int32_t fn_clbk_oseq_index_of(PyObject* sequence, PyObject* obj);

}  // extern "C"

// The body of an iterator callback (fn_clbk_iter_next and its per-element
// forms): the next item of `iter`, described by `describe(next, out)` (false
// with an error set), with the statuses of fn_clbk_iter_next.
template <class Out, class Describe>
int32_t PyShIter_NextDescribed(PyObject* iter, PyObject** item, Out* out, Describe describe) {
    *item = nullptr;
    if (!iter || !PyIter_Check(iter)) {
        PyErr_Format(PyExc_TypeError, "'%.200s' object is not an iterator", iter ? Py_TYPE(iter)->tp_name : "NULL");
        return 2;
    }
    PyObject* next = PyIter_Next(iter);
    if (PyErr_Occurred()) {
        Py_XDECREF(next);
        return 2;
    }
    if (!next) return 1;
    if (!describe(next, out)) {
        Py_DECREF(next);
        return 2;
    }
    *item = next;
    return 0;
}

// True when `list` still holds `item` at `index`; else false with
// RuntimeError "the list was changed while .NET was reading it".
bool fn_list_still_holds(PyObject* list, Py_ssize_t index, PyObject* item);

// The body of a list get_item callback (fn_clbk_olist_get_item and its
// per-element forms): item `index` of `list`, converted by `convert(item)`
// (false with an error set), the list and the item held meanwhile. The value
// handed to .NET may point at the item, which .NET reads after the call, when
// only the list holds it: unless the list still holds the item at `index` and
// someone besides the callback holds the list, the callback fails with
// RuntimeError. An error pending on entry fails the call at once (-1): an
// earlier callback without a status (the Guid reader) failed, and the list
// may be gone with the value it read. 0; -2 with IndexError (a negative
// index included); -1 otherwise.
template <class Convert>
int32_t PyShList_GetItemFor(PyObject* list, int32_t index, Convert convert) {
    if (PyErr_Occurred()) return -1;
    PyObject* item = PyList_GetItem(list, index);
    if (!item) return PyErr_ExceptionMatches(PyExc_IndexError) ? -2 : -1;
    PyShLent lent(list, "list");
    Py_INCREF(item);
    const bool done = convert(item) && fn_list_still_holds(list, index, item) && lent.kept();
    Py_DECREF(item);
    return done ? 0 : -1;
}
