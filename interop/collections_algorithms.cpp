/*
 * Implements Python list semantics once, over a table of function pointers that does the actual
 * work on the .NET side. A key or slice is first turned into plain positions using the reported
 * length, then the table functions fetch, store or remove items, and their status is translated
 * into a Python result or exception. Nothing is cached between calls: the length is asked for
 * again by each operation that needs it. Results built here are ordinary Python lists allocated at
 * full size and filled slot by slot, so the size measured at the start must still hold while the
 * items are read.
 */
#include "interop/collections_algorithms.h"

#include <climits>

#include "interop/clr_object.h"
#include "interop/errors.h"
#include "interop/object_values.h"
#include "interop/siblings.h"

namespace {

const char kIndexOutOfRange[] = "list index out of range";
const char kModified[] = "the collection was modified during the operation";
const char kNotIterableOrSequence[] = "argument must be iterable or sequence";
const char kNotIterable[] = "argument must be iterable";

// The handle value of a wrapped .NET object for the entries that take
// another collection; false for anything else, and with TypeError set for a
// wrapper that holds no .NET object.
bool clr_source(PyObject* obj, VariantArg* out) {
    return fn_conv_py_obj_to_clr_gen_not_null_handle(obj, out) != 0;
}

bool is_iterable_or_sequence(PyObject* obj) { return Py_TYPE(obj)->tp_iter != nullptr || PySequence_Check(obj); }

// A step for an entry: a step beyond 32 bits selects at most one item, so
// only its direction matters.
int32_t step32(Py_ssize_t step) {
    // Returning 1 or -1 keeps the direction, which delete_slice and the .NET side still need. A
    // plain cast could instead give 0 or flip the sign: 2^32 would become 0.
    if (step > INT32_MAX) return 1;
    if (step < INT32_MIN) return -1;
    return static_cast<int32_t>(step);
}

// The result of an item entry: the item, or the error its status means.
PyObject* item_result(int status, PyObject* item, const char* range_message) {
    // A pending Python error wins over the status, even a status of 0. This function owns the item
    // it is given, so each failing path must release it, while the success path hands the
    // reference to the caller.
    if (PyErr_Occurred()) {
        Py_XDECREF(item);
        return nullptr;
    }
    if (status == 0) {
        if (!item) Py_RETURN_NONE;
        return item;
    }
    Py_XDECREF(item);
    if (status == 2)
        PyErr_SetString(PyExc_IndexError, range_message);
    else
        PyShList_SetUnexplainedFailure();
    return nullptr;
}

// The counterpart of item_result for slots that answer with an int: 0 on success, -1 with an
// exception set. It tests the error state first for the same reason, so a specific exception is
// not replaced by a general one.
int status_result(int status, const char* range_message) {
    if (PyErr_Occurred()) return -1;
    if (status == 0) return 0;
    if (status == 2)
        PyErr_SetString(PyExc_IndexError, range_message);
    else
        PyShList_SetUnexplainedFailure();
    return -1;
}

// An integer key resolved against the length: counted from the end once,
// then clamped to 32 bits (a clamped index is out of range for .NET too).
// The length is read only for a negative key.
bool resolve_index(const PyShListOps& ops, PyObject* self, Py_ssize_t index, int32_t* out) {
    // With length 5, -1 becomes 4, while -7 becomes -2 and is not counted from the end again. That
    // -2 is passed on as it is, and the table function reports it as out of range.
    if (index < 0) {
        const Py_ssize_t length = PyShList_Length(ops, self);
        if (length < 0) return false;
        index += length;
    }
    *out = PyShList_Clamp32(index);
    return true;
}

bool resolve_key(const PyShListOps& ops, PyObject* self, PyObject* key, int32_t* out) {
    // An integer too large for Py_ssize_t raises IndexError here instead of being clipped. Since
    // -1 is also a legal key, only the error state tells the two apart.
    const Py_ssize_t index = PyNumber_AsSsize_t(key, PyExc_IndexError);
    if (index == -1 && PyErr_Occurred()) return false;
    return resolve_index(ops, self, index, out);
}

// The k-th selected position is start + k * step for k from 0 to count - 1. For [8:2:-2] on ten
// items this holds start 8, step -2 and count 3, which selects 8, 6 and 4.
struct SliceSpan {
    Py_ssize_t start, step, count;
};

bool resolve_slice(const PyShListOps& ops, PyObject* self, PyObject* key, SliceSpan* span) {
    const Py_ssize_t length = PyShList_Length(ops, self);
    if (length < 0) return false;
    Py_ssize_t stop;
    // A step of zero or a bound that is no integer fails here with the exception already set. The
    // stop value is dropped because count says the same thing without depending on the direction.
    return PySlice_GetIndicesEx(key, length, &span->start, &stop, &span->step, &span->count) == 0;
}

void refuse_key(PyObject* key) {
    PyErr_Format(PyExc_TypeError, "list indices must be integers or slices, not %.200s", Py_TYPE(key)->tp_name);
}

// Reads items 0 .. count-1 by position into list slots offset .. offset+count-1.
bool read_by_position(const PyShListOps& ops, PyObject* self, PyObject* list, Py_ssize_t offset, Py_ssize_t count) {
    // PyList_SET_ITEM takes over the reference and does not release what the slot held, so the
    // target slots must still be empty. On failure the remaining slots stay null, which list
    // deallocation tolerates, so the caller can simply drop the list.
    for (Py_ssize_t i = 0; i < count; ++i) {
        PyObject* item = ops.get_item_nocheck(ops, self, static_cast<int32_t>(i));
        if (PyErr_Occurred()) {
            Py_XDECREF(item);
            return false;
        }
        if (!item) {
            Py_INCREF(Py_None);
            item = Py_None;
        }
        PyList_SET_ITEM(list, offset + i, item);
    }
    return true;
}

// A list of the items of a sequence, fetched by position.
PyObject* snapshot_by_position(PyObject* sequence, Py_ssize_t count) {
    PyObject* list = PyList_New(count);
    if (!list) return nullptr;
    for (Py_ssize_t k = 0; k < count; ++k) {
        PyObject* item = PySequence_GetItem(sequence, k);
        if (!item) {
            Py_DECREF(list);
            return nullptr;
        }
        PyList_SET_ITEM(list, k, item);
    }
    return list;
}

// Copies the items of a list or tuple whose size was `count` when the
// operation began into list slots from `offset`.
bool copy_fast_items(PyObject* source, Py_ssize_t count, PyObject* list, Py_ssize_t offset) {
    // The wrapper's own items are read between measuring the source and this call, and that may
    // run Python code which resizes a list. A shorter source would be read past its end, and a
    // longer one would be cut off silently.
    if (Py_SIZE(source) != count) {
        PyErr_SetString(PyExc_ValueError, kModified);
        return false;
    }
    PyObject** items = PySequence_Fast_ITEMS(source);
    for (Py_ssize_t k = 0; k < count; ++k) {
        // The source keeps its own references, so each copied item needs one more for the new
        // list. Nothing in this loop runs Python code, so the size checked above stays valid until
        // the end.
        Py_INCREF(items[k]);
        PyList_SET_ITEM(list, offset + k, items[k]);
    }
    return true;
}

bool append_one(const PyShListOps& ops, PyObject* self, PyObject* item) {
    const int rc = ops.append(ops, self, item);
    return rc >= 0 && !PyErr_Occurred();
}

int delete_slice(const PyShListOps& ops, PyObject* self, const SliceSpan& span) {
    // The walk always reaches .NET backwards, from the last selected index,
    // so that removing one item never moves the ones still to be removed.
    Py_ssize_t start = span.start, step = span.step;
    // Turns a forward slice round. For [2:8:2] on ten items, start 2, step 2 and count 3 become
    // start 6 and step -2, so the walk visits 6, 4 and 2.
    if (step > 0) {
        start += (span.count - 1) * step;
        step = -step;
    }
    const int32_t step_arg = step32(step);
    // For [2:5] the turned walk starts at 4 with step -1 and count 3, and 4 - 3 + 1 gives back 2,
    // the lowest index of the run. Other steps keep the last selected index as their start.
    if (ops.remove_from_first && step_arg == -1) start = start - span.count + 1;
    // Only an empty selection can get below zero: [0:0] has count 0, so turning it round gives
    // start -1. The table function is still called, with a count of 0.
    if (start < 0) start = 0;
    ops.remove_items(ops, self, PyShList_Clamp32(start), static_cast<int32_t>(span.count), step_arg);
    return PyErr_Occurred() ? -1 : 0;
}

int assign_slice(const PyShListOps& ops, PyObject* self, const SliceSpan& span, PyObject* value) {
    Py_ssize_t size;
    PyObject* source;  // a new reference, read by position
    if (PyList_CheckExact(value) || PyTuple_CheckExact(value)) {
        size = Py_SIZE(value);
        // The sizes must match for every slice, including one with step 1, so a slice assignment
        // here never grows or shrinks the collection as it could with a Python list.
        if (size != span.count) goto size_mismatch;
        Py_INCREF(value);
        source = value;
    } else if (PyShList_IsSizedSequence(value)) {
        size = PyObject_Size(value);
        if (size < 0 && PyErr_Occurred()) return -1;
        if (size != span.count) goto size_mismatch;
        VariantArg clr;
        if (clr_source(value, &clr)) {
            if (ops.set_items_clr) {
                // The whole assignment is offered to .NET first. An error ends the operation, 1
                // means it is finished, and any other answer falls through to assigning item by
                // item.
                const int done = ops.set_items_clr(ops, self, &clr, PyShList_Clamp32(span.start),
                                                   static_cast<int32_t>(span.count), step32(span.step));
                if (PyErr_Occurred()) return -1;
                if (done == 1) return 0;
            }
            // A .NET source (this very collection included) is read whole
            // before the first item is assigned.
            source = snapshot_by_position(value, size);
            if (!source) return -1;
        } else {
            // clr_source answers false both for an ordinary Python object and for a failed
            // conversion. The error state separates them, and only the ordinary object goes on to
            // be read directly.
            if (PyErr_Occurred()) return -1;
            Py_INCREF(value);
            source = value;
        }
    } else {
        PyErr_SetString(PyExc_TypeError, "must assign iterable to extended slice");
        return -1;
    }
    for (Py_ssize_t k = 0; k < span.count; ++k) {
        // PySequence_GetItem checks the bounds on each round, so a source that shrinks while
        // values are being converted ends in an exception. Items assigned before a failure stay
        // assigned.
        PyObject* item = PySequence_GetItem(source, k);
        if (!item) {
            Py_DECREF(source);
            return -1;
        }
        const int rc = ops.set_item_nocheck(ops, self, static_cast<int32_t>(span.start + k * span.step), item);
        Py_DECREF(item);
        if (rc < 0 || PyErr_Occurred()) {
            Py_DECREF(source);
            return -1;
        }
    }
    Py_DECREF(source);
    return 0;

size_mismatch:
    PyErr_Format(PyExc_ValueError, "attempt to assign sequence of size %zd to extended slice of size %zd", size,
                 span.count);
    return -1;
}

int assign_at(const PyShListOps& ops, PyObject* self, int32_t index, PyObject* value) {
    // CPython calls the assignment slots with a null value to mean deletion. A collection that
    // refuses removal is answered before the index is judged, so even an out-of-range index gets
    // ValueError there.
    if (!value) {
        if (ops.removal_refused) {
            PyErr_SetString(PyExc_ValueError, ops.removal_refused);
            return -1;
        }
        return status_result(ops.remove_at(ops, self, index), kIndexOutOfRange);
    }
    return status_result(ops.set_item(ops, self, index, value), kIndexOutOfRange);
}

// A start or stop of index(): any integer, clipped as Python clips slice
// bounds, then to 32 bits (the .NET side counts a negative bound from the end).
bool search_bound(PyObject* obj, int32_t* out) {
    if (!PyIndex_Check(obj)) {
        PyErr_SetString(PyExc_TypeError, "slice indices must be integers or have an __index__ method");
        return false;
    }
    // Passing null instead of an exception type makes an oversized integer clip rather than raise.
    // A bound of 10**30 becomes the largest Py_ssize_t and then INT32_MAX.
    const Py_ssize_t value = PyNumber_AsSsize_t(obj, nullptr);
    if (value == -1 && PyErr_Occurred()) return false;
    *out = PyShList_Clamp32(value);
    return true;
}

// Reads exactly `length` items through the collection's own iterator;
// put(k, item) takes over each item's reference.
template <class Put>
bool read_through_iterator(PyObject* self, Py_ssize_t length, Put put) {
    PyObject* iterator = PyObject_GetIter(self);
    if (!iterator) {
        if (!PyErr_Occurred()) PyErr_SetString(PyExc_ValueError, kNotIterableOrSequence);
        return false;
    }
    Py_ssize_t k = 0;
    while (PyObject* item = PyIter_Next(iterator)) {
        // The target has room for `length` items only, so a surplus item must be caught before put
        // would write past the end. It was never handed over and is released here.
        if (k >= length) {
            Py_DECREF(item);
            PyErr_SetString(PyExc_ValueError, kModified);
            break;
        }
        put(k++, item);
    }
    Py_DECREF(iterator);
    // PyIter_Next returns null both at the end and on an exception, so the error state has to be
    // tested before a short count is blamed on a modification. The surplus case above also leaves
    // through this line.
    if (PyErr_Occurred()) return false;
    if (k < length) {
        PyErr_SetString(PyExc_ValueError, kModified);
        return false;
    }
    return true;
}

bool read_col_into(PyObject* self, Py_ssize_t length, PyObject* list) {
    return read_through_iterator(self, length, [list](Py_ssize_t k, PyObject* item) { PyList_SET_ITEM(list, k, item); });
}

}  // namespace

// ---- helpers ----------------------------------------------------------------------------------------

int32_t PyShList_Clamp32(Py_ssize_t value) {
    if (value > INT32_MAX) return INT32_MAX;
    if (value < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(value);
}

bool PyShList_IsSizedSequence(PyObject* obj) {
    // Both length slots are accepted because PyObject_Size falls back from the sequence slot to
    // the mapping slot. A type with __getitem__ but no length fails this test and is read through
    // its iterator instead.
    if (!PySequence_Check(obj)) return false;
    PyTypeObject* type = Py_TYPE(obj);
    return (type->tp_as_sequence && type->tp_as_sequence->sq_length) ||
           (type->tp_as_mapping && type->tp_as_mapping->mp_length);
}

int PyShList_IsNoCollection(PyObject* obj) {
    if (PyUnicode_Check(obj)) return 1;
    return PyShEnum_IsFlagMember(obj);
}

void PyShList_SetUnexplainedFailure() {
    // An exception that is already set is kept, so callers can call this on any failing path
    // without losing the more precise error.
    if (!PyErr_Occurred()) PyErr_SetString(PyExc_RuntimeError, "the .NET collection operation failed");
}

// ---- slots --------------------------------------------------------------------------------------------

Py_ssize_t PyShList_Length(const PyShListOps& ops, PyObject* self) {
    const Py_ssize_t length = ops.length(ops, self);
    // The error state is tested before the value, so an exception raised by the table function is
    // reported instead of the negative-length message. After this, -1 means failure and nothing
    // else.
    if (PyErr_Occurred()) return -1;
    if (length < 0) {
        PyErr_SetString(PyExc_RuntimeError, "the .NET collection reported a negative length");
        return -1;
    }
    return length;
}

PyObject* PyShList_LengthObject(const PyShListOps& ops, PyObject* self) {
    const Py_ssize_t length = PyShList_Length(ops, self);
    return length < 0 ? nullptr : PyLong_FromSsize_t(length);
}

PyObject* PyShList_Item(const PyShListOps& ops, PyObject* self, Py_ssize_t index) {
    PyObject* item = nullptr;
    // The index is clamped but not counted from the end here, since that has happened already.
    // Counting again would turn an out-of-range negative index into a valid one.
    const int status = ops.get_item(ops, self, PyShList_Clamp32(index), &item);
    return item_result(status, item, kIndexOutOfRange);
}

int PyShList_AssItem(const PyShListOps& ops, PyObject* self, Py_ssize_t index, PyObject* value) {
    return assign_at(ops, self, PyShList_Clamp32(index), value);
}

PyObject* PyShList_Subscript(const PyShListOps& ops, PyObject* self, PyObject* key) {
    if (PyIndex_Check(key)) {
        int32_t index;
        if (!resolve_key(ops, self, key, &index)) return nullptr;
        PyObject* item = nullptr;
        const int status = ops.get_item(ops, self, index, &item);
        return item_result(status, item, kIndexOutOfRange);
    }
    if (PySlice_Check(key)) {
        SliceSpan span;
        if (!resolve_slice(ops, self, key, &span)) return nullptr;
        if (span.count <= 0) return PyList_New(0);
        PyObject* list = PyList_New(span.count);
        if (!list) return nullptr;
        for (Py_ssize_t k = 0; k < span.count; ++k) {
            // Slice positions were computed from the length just read, so the unchecked accessor
            // is used and no status has to be translated. A null without an error stands for None,
            // because a list slot must not stay empty.
            PyObject* item = ops.get_item_nocheck(ops, self, static_cast<int32_t>(span.start + k * span.step));
            if (PyErr_Occurred()) {
                Py_XDECREF(item);
                Py_DECREF(list);
                return nullptr;
            }
            if (!item) {
                Py_INCREF(Py_None);
                item = Py_None;
            }
            PyList_SET_ITEM(list, k, item);
        }
        return list;
    }
    refuse_key(key);
    return nullptr;
}

int PyShList_AssSubscript(const PyShListOps& ops, PyObject* self, PyObject* key, PyObject* value) {
    if (PyIndex_Check(key)) {
        // Refusing before the key is resolved means that neither the key's __index__ nor the
        // collection's length is consulted for a deletion that cannot happen. assign_at tests
        // again because PyShList_AssItem reaches it directly.
        if (!value && ops.removal_refused) {
            PyErr_SetString(PyExc_ValueError, ops.removal_refused);
            return -1;
        }
        int32_t index;
        if (!resolve_key(ops, self, key, &index)) return -1;
        return assign_at(ops, self, index, value);
    }
    if (PySlice_Check(key)) {
        SliceSpan span;
        if (!resolve_slice(ops, self, key, &span)) return -1;
        if (value) return assign_slice(ops, self, span, value);
        if (ops.removal_refused) {
            PyErr_SetString(PyExc_ValueError, ops.removal_refused);
            return -1;
        }
        return delete_slice(ops, self, span);
    }
    refuse_key(key);
    return -1;
}

int PyShList_Contains(const PyShListOps& ops, PyObject* self, PyObject* value) {
    const int found = ops.contains(ops, self, value);
    if (PyErr_Occurred()) return -1;
    if (found < 0) {
        PyShList_SetUnexplainedFailure();
        return -1;
    }
    // Reduces any positive answer to 1, as the sq_contains slot expects 0, 1 or -1.
    return found != 0;
}

namespace {

// The result of a changing operation that answers None: None, or null with
// the error (an unexplained failure when the operation failed without one).
PyObject* done_result(int rc) {
    if (rc < 0 || PyErr_Occurred()) {
        PyShList_SetUnexplainedFailure();
        return nullptr;
    }
    Py_RETURN_NONE;
}

// A new list of the wrapper's items, then those of `other` (a list or tuple,
// a sized sequence, or any iterable); the wrapper's `length` items are
// placed by `read_own(result, length)`.
template <class ReadOwn>
PyObject* concat_into_list(const PyShListOps& ops, PyObject* self, PyObject* other, ReadOwn read_own) {
    const bool fast = PyList_CheckExact(other) || PyTuple_CheckExact(other);
    const bool sized = !fast && PyShList_IsSizedSequence(other);
    // The other operand is judged before the wrapper is touched, so an unsuitable argument fails
    // without a call into .NET.
    if (!fast && !sized && !is_iterable_or_sequence(other)) {
        PyErr_SetString(PyExc_ValueError, kNotIterableOrSequence);
        return nullptr;
    }
    const Py_ssize_t length = PyShList_Length(ops, self);
    if (length < 0) return nullptr;
    Py_ssize_t extra = 0;
    if (fast) {
        extra = Py_SIZE(other);
    } else if (sized) {
        extra = PyObject_Size(other);
        if (extra < 0) return nullptr;
    }
    // Checked by subtraction because the sum itself could overflow. An operand of unknown size
    // leaves extra at 0 and its items are appended later.
    if (extra > PY_SSIZE_T_MAX - length) return PyErr_NoMemory();
    PyObject* result = PyList_New(length + extra);
    if (!result) return nullptr;
    // The wrapper's items go in first. With three own items and a list of two, they fill slots 0
    // to 2 and the others slots 3 and 4. For the iterator case all slots must be filled by now,
    // because PyList_Append grows the list behind them.
    bool ok = read_own(result, length);
    if (ok && fast) {
        ok = copy_fast_items(other, extra, result, length);
    } else if (ok && sized) {
        for (Py_ssize_t k = 0; ok && k < extra; ++k) {
            PyObject* item = PySequence_GetItem(other, k);
            if (!item)
                ok = false;
            else
                PyList_SET_ITEM(result, length + k, item);
        }
    } else if (ok) {
        PyObject* iterator = PyObject_GetIter(other);
        if (!iterator) {
            if (!PyErr_Occurred()) PyErr_SetString(PyExc_ValueError, kNotIterable);
            ok = false;
        } else {
            while (PyObject* item = PyIter_Next(iterator)) {
                const int rc = PyList_Append(result, item);
                Py_DECREF(item);
                if (rc < 0) break;
            }
            Py_DECREF(iterator);
            // The loop ends on exhaustion, on an iterator error or on a failed append, and the
            // last two leave an exception set, so one test covers all three.
            ok = !PyErr_Occurred();
        }
    }
    if (!ok) {
        Py_DECREF(result);
        return nullptr;
    }
    return result;
}

}  // namespace

PyObject* PyShList_Concat(const PyShListOps& ops, PyObject* self, PyObject* other) {
    return concat_into_list(ops, self, other, [&ops, self](PyObject* result, Py_ssize_t length) {
        return read_by_position(ops, self, result, 0, length);
    });
}

PyObject* PyShList_Repeat(const PyShListOps& ops, PyObject* self, Py_ssize_t count) {
    const Py_ssize_t length = PyShList_Length(ops, self);
    if (length < 0) return nullptr;
    if (length == 0) return PyList_New(0);
    const Py_ssize_t times = count < 0 ? 0 : count;
    // Dividing avoids overflowing the product. The test on times also keeps the division away from
    // zero.
    if (times > 0 && length > PY_SSIZE_T_MAX / times) return PyErr_NoMemory();
    // With no copies the items are still read once (into a scratch list).
    PyObject* result = PyList_New(times == 0 ? length : length * times);
    if (!result) return nullptr;
    if (!read_by_position(ops, self, result, 0, length)) {
        Py_DECREF(result);
        return nullptr;
    }
    if (times == 0) {
        Py_DECREF(result);
        return PyList_New(0);
    }
    PyObject** items = PySequence_Fast_ITEMS(result);
    for (Py_ssize_t r = 1; r < times; ++r) {
        for (Py_ssize_t i = 0; i < length; ++i) {
            // The first run of slots owns the references that came from the reads, and each
            // further copy needs its own. With length 3, item 1 is repeated in slots 4, 7 and so
            // on. The objects are shared, not copied, as with a Python list.
            Py_INCREF(items[i]);
            items[r * length + i] = items[i];
        }
    }
    return result;
}

PyObject* PyShList_InplaceConcat(const PyShListOps& ops, PyObject* self, PyObject* other) {
    PyObject* done = PyShList_Extend(ops, self, other);
    if (!done) return nullptr;
    Py_DECREF(done);
    // Python stores the result of += back into the variable, so the wrapper itself must be
    // returned with a new reference, not the None that PyShList_Extend gives.
    Py_INCREF(self);
    return self;
}

PyObject* PyShList_InplaceRepeat(const PyShListOps& ops, PyObject* self, Py_ssize_t count) {
    // .NET holds at most 2^31 - 1 items: a result beyond that is refused as
    // a Python list refuses one beyond memory. Every count that does not fit
    // 32 bits is then equivalent to a clamped one (an empty list stays
    // empty; a negative count clears).
    if (count > 1) {
        const Py_ssize_t length = PyShList_Length(ops, self);
        if (length < 0) return nullptr;
        // For a count above INT32_MAX the quotient is 0, so any non-empty collection is refused.
        // Three items times 2^30 fail as well, since the quotient is then 1.
        if (length > 0 && length > INT32_MAX / count) return PyErr_NoMemory();
    }
    const int rc = ops.repeat_in_place(ops, self, PyShList_Clamp32(count));
    if (rc < 0 || PyErr_Occurred()) {
        PyShList_SetUnexplainedFailure();
        return nullptr;
    }
    Py_INCREF(self);
    return self;
}

// ---- methods ---------------------------------------------------------------------------------------------

PyObject* PyShList_Append(const PyShListOps& ops, PyObject* self, PyObject* value) {
    if (!append_one(ops, self, value)) {
        PyShList_SetUnexplainedFailure();
        return nullptr;
    }
    Py_RETURN_NONE;
}

PyObject* PyShList_Insert(const PyShListOps& ops, PyObject* self, PyObject* args) {
    Py_ssize_t index;
    PyObject* value;
    if (!PyArg_ParseTuple(args, "nO:insert", &index, &value)) return nullptr;
    // Clamping keeps Python's meaning: an index beyond either end of the
    // 32-bit range inserts at that end.
    return done_result(ops.insert(ops, self, PyShList_Clamp32(index), value));
}

PyObject* PyShList_Extend(const PyShListOps& ops, PyObject* self, PyObject* other) {
    VariantArg clr;
    PyObject* snapshot = nullptr;
    // Three outcomes: a wrapped .NET object is offered to the table as a whole, any other object
    // is read from Python below, and a failed conversion ends the call.
    if (clr_source(other, &clr)) {
        if (ops.extend_clr) {
            const int done = ops.extend_clr(ops, self, &clr);
            if (PyErr_Occurred()) return nullptr;
            if (done == 1) Py_RETURN_NONE;
        }
        // Declined: the items of the .NET source are read whole first, so
        // that extending a collection by itself doubles it.
        snapshot = PySequence_List(other);
        if (!snapshot) return nullptr;
        other = snapshot;
    } else if (PyErr_Occurred()) {
        return nullptr;
    }
    bool ok = true;
    if (PyList_CheckExact(other) || PyTuple_CheckExact(other) || PyShList_IsSizedSequence(other)) {
        const bool fast = PyList_CheckExact(other) || PyTuple_CheckExact(other);
        // The size is fixed before the first append. PySequence_GetItem still checks each
        // position, so a source that shrinks while its items are converted raises instead of being
        // read past its end.
        Py_ssize_t size = fast ? Py_SIZE(other) : PyObject_Size(other);
        if (size < 0) {
            ok = !PyErr_Occurred();
            size = 0;
        }
        if (ok && ops.ensure_capacity && size > 0) {
            if (size > INT32_MAX) {
                PyErr_SetString(PyExc_OverflowError, "capacity too big to convert to 'Int32'");
                ok = false;
            } else {
                // The return value is not used; only a pending error stops the extension. The call
                // comes before the first append, so a refusal here leaves the items unchanged by
                // the loop.
                ops.ensure_capacity(ops, self, static_cast<int32_t>(size));
                ok = !PyErr_Occurred();
            }
        }
        for (Py_ssize_t k = 0; ok && k < size; ++k) {
            PyObject* item = PySequence_GetItem(other, k);
            if (!item) {
                ok = false;
                break;
            }
            // Items are added one at a time, and those added before a failure remain in the
            // collection.
            ok = append_one(ops, self, item);
            Py_DECREF(item);
        }
    } else if (!is_iterable_or_sequence(other)) {
        PyErr_SetString(PyExc_ValueError, kNotIterableOrSequence);
        ok = false;
    } else {
        PyObject* iterator = PyObject_GetIter(other);
        if (!iterator) {
            if (!PyErr_Occurred()) PyErr_SetString(PyExc_ValueError, kNotIterable);
            ok = false;
        } else {
            while (PyObject* item = PyIter_Next(iterator)) {
                ok = append_one(ops, self, item);
                Py_DECREF(item);
                if (!ok) break;
            }
            Py_DECREF(iterator);
            // Covers an iterator that raised: PyIter_Next then ends the loop with ok still true.
            ok = ok && !PyErr_Occurred();
        }
    }
    Py_XDECREF(snapshot);
    if (!ok) {
        PyShList_SetUnexplainedFailure();
        return nullptr;
    }
    Py_RETURN_NONE;
}

PyObject* PyShList_Remove(const PyShListOps& ops, PyObject* self, PyObject* value) {
    const int removed = ops.remove(ops, self, value);
    if (PyErr_Occurred()) return nullptr;
    if (removed < 0) {
        PyShList_SetUnexplainedFailure();
        return nullptr;
    }
    if (!removed) {
        PyErr_SetString(PyExc_ValueError, "list.remove(x): x not in list");
        return nullptr;
    }
    Py_RETURN_NONE;
}

PyObject* PyShList_Pop(const PyShListOps& ops, PyObject* self, PyObject* args) {
    const Py_ssize_t given = PyTuple_GET_SIZE(args);
    if (fn_check_args_count_out_of_range(given, "pop", 0, 1)) return nullptr;
    Py_ssize_t index = 0;  // None leaves it at 0: pop(None) takes the first item
    if (given == 1 && !fn_conv_py_optional_to_ssize_t(args, &index)) return nullptr;
    PyObject* item = nullptr;
    const int status = ops.pop(ops, self, given == 1, PyShList_Clamp32(index), &item);
    // Status 1 is special to pop. item_result would report it as an unexplained failure, so the
    // empty collection gets its own IndexError first.
    if (status == 1 && !PyErr_Occurred()) {
        Py_XDECREF(item);
        PyErr_SetString(PyExc_IndexError, "pop from empty list");
        return nullptr;
    }
    return item_result(status, item, "pop index out of range");
}

PyObject* PyShList_Clear(const PyShListOps& ops, PyObject* self) {
    return done_result(ops.clear(ops, self));
}

PyObject* PyShList_Index(const PyShListOps& ops, PyObject* self, PyObject* args) {
    const Py_ssize_t given = PyTuple_GET_SIZE(args);
    if (fn_check_args_count_out_of_range(given, "index", 1, 3)) return nullptr;
    int32_t start = 0, stop = 0;
    if (given >= 2 && !search_bound(PyTuple_GET_ITEM(args, 1), &start)) return nullptr;
    if (given >= 3 && !search_bound(PyTuple_GET_ITEM(args, 2), &stop)) return nullptr;
    // The two flags tell an omitted bound from an explicit 0: index(x) and index(x, 0, 0) pass the
    // same numbers, but only the second has its flags set.
    const Py_ssize_t position = ops.index_of(ops, self, given >= 2, start, given >= 3, stop, PyTuple_GET_ITEM(args, 0));
    if (PyErr_Occurred()) return nullptr;
    if (position >= 0) return PyLong_FromSsize_t(position);
    // Only -1 means absent. A lower value without an exception is a failure and must not be
    // reported as a missing value.
    if (position == -1) {
        PyErr_SetString(PyExc_ValueError, "value is not in list");
        return nullptr;
    }
    PyShList_SetUnexplainedFailure();
    return nullptr;
}

PyObject* PyShList_Count(const PyShListOps& ops, PyObject* self, PyObject* value) {
    const Py_ssize_t count = ops.count_of(ops, self, value);
    if (PyErr_Occurred()) return nullptr;
    if (count < 0) {
        PyShList_SetUnexplainedFailure();
        return nullptr;
    }
    return PyLong_FromSsize_t(count);
}

PyObject* PyShList_ContainsMethod(const PyShListOps& ops, PyObject* self, PyObject* value) {
    const int found = PyShList_Contains(ops, self, value);
    if (found < 0) return nullptr;
    return PyBool_FromLong(found);
}

PyObject* PyShList_Sort(const PyShListOps& ops, PyObject* self, PyObject* args, PyObject* kwds) {
    static const char* keywords[] = {"key", "reverse", nullptr};
    PyObject* key = nullptr;
    int reverse = 0;
    if (!PyArg_ParseTupleAndKeywords(args, kwds, "|Op:sort", const_cast<char**>(keywords), &key, &reverse))
        return nullptr;
    // An explicit key=None is accepted like an omitted key, as in Python's own sort.
    if (key && key != Py_None) {
        PyErr_SetString(PyExc_ValueError, "custom sorting key is not supported");
        return nullptr;
    }
    return done_result(ops.sort(ops, self, reverse != 0));
}

PyObject* PyShList_Reverse(const PyShListOps& ops, PyObject* self) {
    return done_result(ops.reverse(ops, self));
}

// Repeating once yields a new plain Python list rather than another wrapper, so changing the
// copy's length or slots does not touch the .NET collection.
PyObject* PyShList_Copy(const PyShListOps& ops, PyObject* self) { return PyShList_Repeat(ops, self, 1); }

// ---- collections read through their iterator -------------------------------------------------------------

PyObject* PyShCol_Repeat(const PyShListOps& ops, PyObject* self, Py_ssize_t count) {
    const Py_ssize_t length = PyShList_Length(ops, self);
    if (length < 0) return nullptr;
    const Py_ssize_t times = count < 0 ? 0 : count;
    if (times > 0 && length > PY_SSIZE_T_MAX / times) return PyErr_NoMemory();
    PyObject* result = PyList_New(length * times);
    if (!result) return nullptr;
    // Each item is read once and placed in all its slots in the same pass.
    const bool ok = read_through_iterator(self, length, [result, length, times](Py_ssize_t k, PyObject* item) {
        if (times == 0) {
            Py_DECREF(item);
            return;
        }
        PyList_SET_ITEM(result, k, item);
        for (Py_ssize_t r = 1; r < times; ++r) {
            // Slot k took over the reference from the iterator, so every further slot needs one of
            // its own. With length 3 and two copies, item 1 lands in slots 1 and 4.
            Py_INCREF(item);
            PyList_SET_ITEM(result, k + r * length, item);
        }
    });
    if (!ok) {
        Py_DECREF(result);
        return nullptr;
    }
    return result;
}

PyObject* PyShCol_Concat(const PyShListOps& ops, PyObject* self, PyObject* other) {
    return concat_into_list(ops, self, other,
                            [self](PyObject* result, Py_ssize_t length) { return read_col_into(self, length, result); });
}
