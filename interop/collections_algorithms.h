// The Python list behaviour of .NET collections, written once: indices and
// slices, item and slice assignment and deletion, concatenation,
// repetition, extend, pop, index, count, membership, sort and reverse.
//
// A protocol describes itself by a PyShListOps table of small functions
// over the wrapper object (they call its .NET entries and convert values as
// that protocol needs); the slot functions of a wrapper type are one-line
// calls of the functions below with its table. The generic list and array
// wrappers reuse them with tables of their own.
//
// Conventions of the table functions: positions are already resolved (never
// counted from the end) and fit 32 bits; "status" results are 0 success,
// 2 out of range, anything else failure. After every call the algorithms
// test the Python error state: a pending error fails the operation whatever
// the function returned. A null entry means the protocol has no such
// operation.
#pragma once

#include <Python.h>

#include <cstdint>

#include "host/interop_abi.h"

struct PyShListOps {
    // Every function receives the table it was called through, so that a
    // table embedded in a larger record can reach that record.
    // The number of items as .NET reports it (a negative value without an
    // error is refused by the algorithms).
    Py_ssize_t (*length)(const PyShListOps& ops, PyObject* self);

    // Item access: status, *out a new reference (null counts as None).
    int (*get_item)(const PyShListOps& ops, PyObject* self, int32_t index, PyObject** out);
    // The item at a position known to be valid: a new reference, or null
    // (None when no error is pending).
    PyObject* (*get_item_nocheck)(const PyShListOps& ops, PyObject* self, int32_t index);
    // Item assignment with its conversion: status (-1 when the value is refused).
    int (*set_item)(const PyShListOps& ops, PyObject* self, int32_t index, PyObject* value);
    // The same at a valid position: 0, or -1.
    int (*set_item_nocheck)(const PyShListOps& ops, PyObject* self, int32_t index, PyObject* value);
    // Offers a whole slice assignment from another .NET object: 1 done,
    // anything else declined (the items are then assigned one by one).
    int (*set_items_clr)(const PyShListOps& ops, PyObject* self, VariantArg* source, int32_t start, int32_t count, int32_t step);

    // Growing and shrinking (null for fixed-length collections).
    int (*append)(const PyShListOps& ops, PyObject* self, PyObject* value);                    // 0 / -1
    int (*insert)(const PyShListOps& ops, PyObject* self, int32_t index, PyObject* value);     // 0 / -1; index as given
    int (*remove)(const PyShListOps& ops, PyObject* self, PyObject* value);                    // 1 removed, 0 absent, -1
    int (*remove_at)(const PyShListOps& ops, PyObject* self, int32_t index);                   // status
    // 0 the item in *out; 1 the list is empty; 2 out of range; other failure.
    int (*pop)(const PyShListOps& ops, PyObject* self, bool has_index, int32_t index, PyObject** out);
    int (*clear)(const PyShListOps& ops, PyObject* self);                                      // 0 / -1
    // Removes `count` items from `start` by `step` (see remove_from_first).
    int (*remove_items)(const PyShListOps& ops, PyObject* self, int32_t start, int32_t count, int32_t step);
    // Offers the extension by another .NET object: 1 done, else declined.
    int (*extend_clr)(const PyShListOps& ops, PyObject* self, VariantArg* other);
    int (*repeat_in_place)(const PyShListOps& ops, PyObject* self, int32_t count);             // 0 / -1
    // Told the number of items about to be appended (null: not told).
    int (*ensure_capacity)(const PyShListOps& ops, PyObject* self, int32_t count);             // 0 / -1

    // Searching and ordering.
    // The position (>= 0), -1 when absent, -2 on failure.
    Py_ssize_t (*index_of)(const PyShListOps& ops, PyObject* self, bool has_start, int32_t start, bool has_stop, int32_t stop,
                           PyObject* value);
    Py_ssize_t (*count_of)(const PyShListOps& ops, PyObject* self, PyObject* value);           // >= 0, or -1
    int (*contains)(const PyShListOps& ops, PyObject* self, PyObject* value);                  // 1 / 0 / -1
    int (*reverse)(const PyShListOps& ops, PyObject* self);                                    // 0 / -1
    int (*sort)(const PyShListOps& ops, PyObject* self, bool reverse);                         // 0 / -1

    // A contiguous run (step -1 after the walk is turned backwards) reaches
    // remove_items as its lowest index instead of its last selected one.
    bool remove_from_first;
    // Deletion is refused with ValueError of this text (fixed-length
    // collections); null when items can be deleted.
    const char* removal_refused;
};

// ---- the sequence and mapping slots ---------------------------------------------------------
// The length, with RuntimeError "the .NET collection reported a negative
// length" for a negative length without an error.
Py_ssize_t PyShList_Length(const PyShListOps& ops, PyObject* self);
PyObject* PyShList_LengthObject(const PyShListOps& ops, PyObject* self);
// sq_item / sq_ass_item: the index as Python hands it (already counted from
// the end once).
PyObject* PyShList_Item(const PyShListOps& ops, PyObject* self, Py_ssize_t index);
int PyShList_AssItem(const PyShListOps& ops, PyObject* self, Py_ssize_t index, PyObject* value);
PyObject* PyShList_Subscript(const PyShListOps& ops, PyObject* self, PyObject* key);
int PyShList_AssSubscript(const PyShListOps& ops, PyObject* self, PyObject* key, PyObject* value);
int PyShList_Contains(const PyShListOps& ops, PyObject* self, PyObject* value);
// New Python lists, read by position.
PyObject* PyShList_Concat(const PyShListOps& ops, PyObject* self, PyObject* other);
PyObject* PyShList_Repeat(const PyShListOps& ops, PyObject* self, Py_ssize_t count);
// In place: the wrapper itself (a new reference).
PyObject* PyShList_InplaceConcat(const PyShListOps& ops, PyObject* self, PyObject* other);
PyObject* PyShList_InplaceRepeat(const PyShListOps& ops, PyObject* self, Py_ssize_t count);

// ---- the methods (argument forms of a Python list) -----------------------------------------------
PyObject* PyShList_Append(const PyShListOps& ops, PyObject* self, PyObject* value);          // METH_O
PyObject* PyShList_Insert(const PyShListOps& ops, PyObject* self, PyObject* args);           // METH_VARARGS
PyObject* PyShList_Extend(const PyShListOps& ops, PyObject* self, PyObject* other);          // METH_O
PyObject* PyShList_Remove(const PyShListOps& ops, PyObject* self, PyObject* value);          // METH_O
PyObject* PyShList_Pop(const PyShListOps& ops, PyObject* self, PyObject* args);              // METH_VARARGS
PyObject* PyShList_Clear(const PyShListOps& ops, PyObject* self);                            // METH_NOARGS
PyObject* PyShList_Index(const PyShListOps& ops, PyObject* self, PyObject* args);            // METH_VARARGS
PyObject* PyShList_Count(const PyShListOps& ops, PyObject* self, PyObject* value);           // METH_O
PyObject* PyShList_ContainsMethod(const PyShListOps& ops, PyObject* self, PyObject* value);  // METH_O
PyObject* PyShList_Sort(const PyShListOps& ops, PyObject* self, PyObject* args, PyObject* kwds);
PyObject* PyShList_Reverse(const PyShListOps& ops, PyObject* self);                          // METH_NOARGS
PyObject* PyShList_Copy(const PyShListOps& ops, PyObject* self);                             // METH_NOARGS

// ---- collections without positions (read through their own iterator) ------------------------------
// The table's `length` only. Each operation reads the collection once and
// raises ValueError "the collection was modified during the operation" when
// the iterator yields more or fewer items than the length said.
PyObject* PyShCol_Repeat(const PyShListOps& ops, PyObject* self, Py_ssize_t count);
PyObject* PyShCol_Concat(const PyShListOps& ops, PyObject* self, PyObject* other);

// ---- helpers shared with the typed collection wrappers ----------------------------------------------
// A value clamped to the 32-bit range. Used for positions that .NET judges
// itself: every clamped value is out of range for any .NET collection, so
// clamping keeps the answer (never a truncation to another position).
int32_t PyShList_Clamp32(Py_ssize_t value);
// True when `obj` is a sequence whose type has a length slot.
bool PyShList_IsSizedSequence(PyObject* obj);
// Whether a collection argument converter refuses `obj` although it is
// iterable: a str (its characters are not the items meant, so an overload
// with a str parameter binds it) and an enum.Flag member (iterable on 3.11,
// yet no collection). 1 refused, 0 not, -1 with an error.
int PyShList_IsNoCollection(PyObject* obj);
// The failure of a status that came without a Python error.
void PyShList_SetUnexplainedFailure();

// The sequence and mapping slots of a list wrapper type from its slot
// functions `S` (sq_concat, sq_repeat, sq_item, sq_ssitem, sq_contains,
// mp_subscript, mp_ssubscript; with `in_place` also sq_inplace_concat and
// sq_inplace_repeat). The length slots are the caller's.
template <class S>
void PyShList_FillSlots(PySequenceMethods& sq, PyMappingMethods& mp, bool in_place) {
    sq.sq_concat = S::sq_concat;
    sq.sq_repeat = S::sq_repeat;
    sq.sq_item = S::sq_item;
    sq.sq_ass_item = S::sq_ssitem;
    sq.sq_contains = S::sq_contains;
    if (in_place) {
        sq.sq_inplace_concat = S::sq_inplace_concat;
        sq.sq_inplace_repeat = S::sq_inplace_repeat;
    }
    mp.mp_subscript = S::mp_subscript;
    mp.mp_ass_subscript = S::mp_ssubscript;
}
