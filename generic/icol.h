// The ICollection<T> instantiations: typed access to the entries of a
// PyHost_gn_ICol_<tag> host, the collection operations over the element
// traits of generic/element_kinds.h (length, append, remove, clear,
// membership, count, extension and the in-place forms), and the validity
// probe. Concatenation, repetition and copy read the collection through its
// own iterator (PyShCol_*); the in-place forms and extend reuse the list
// algorithms of interop/collections_algorithms.h.
#pragma once

#include <Python.h>

#include <cstdint>
#include <string>

#include "generic/element_kinds.h"
#include "interop/clr_object.h"
#include "interop/collections_algorithms.h"
#include "interop/errors.h"

// The entry slots of an ICollection host, in binding order.
enum : size_t {
    // These values index the host's slots, from 0 here to 11 for kIColIsAssignable. The host's
    // entry names must be listed in the same order; a value inserted in the middle shifts the
    // later ones and would make accessors call the wrong entry.
    kIColSqLength = 0,
    kIColAdd,
    kIColRemove,
    kIColClear,
    kIColSqInplaceConcat,
    kIColSqInplaceRepeat,
    kIColSqContains,
    kIColCountOf,
    kIColTypeOf,
    kIColCastTo,
    kIColCastAs,
    kIColIsAssignable,
};

// The accessors of one ICollection host: each calls its entry unchanged.
template <class Host, class Elem>
struct PyGnIColHost {
    // The form in which an element is handed to an entry. It is part of the function pointer types
    // below, so it must match what the entry receives.
    typedef typename Elem::Pass Pass;
    const Host* h;

    // Like the accessors after it, this only casts and calls. None of them looks at the Python
    // error state; that is left to PyGnICol and the other callers.
    int32_t sq_length(ClrHandle self) const { return h->template entry<int32_t (*)(ClrHandle)>(kIColSqLength)(self); }
    void add(ClrHandle self, Pass item) const { h->template entry<void (*)(ClrHandle, Pass)>(kIColAdd)(self, item); }
    int32_t remove(ClrHandle self, Pass item) const {
        return h->template entry<int32_t (*)(ClrHandle, Pass)>(kIColRemove)(self, item);
    }
    void clear(ClrHandle self) const { h->template entry<void (*)(ClrHandle)>(kIColClear)(self); }
    int32_t sq_inplace_concat(ClrHandle self, VariantArg* other) const {
        return h->template entry<int32_t (*)(ClrHandle, VariantArg*)>(kIColSqInplaceConcat)(self, other);
    }
    void sq_inplace_repeat(ClrHandle self, int32_t count) const {
        h->template entry<void (*)(ClrHandle, int32_t)>(kIColSqInplaceRepeat)(self, count);
    }
    int32_t sq_contains(ClrHandle self, Pass item) const {
        return h->template entry<int32_t (*)(ClrHandle, Pass)>(kIColSqContains)(self, item);
    }
    int32_t count_of(ClrHandle self, Pass item) const {
        return h->template entry<int32_t (*)(ClrHandle, Pass)>(kIColCountOf)(self, item);
    }
    int32_t btp_TypeOf(ClrHandle* out) const { return h->template entry<int32_t (*)(ClrHandle*)>(kIColTypeOf)(out); }
    int32_t btp_CastTo(const VariantArg* src, ClrHandle* out) const {
        return h->template entry<int32_t (*)(const VariantArg*, ClrHandle*)>(kIColCastTo)(src, out);
    }
    int32_t btp_CastAs(const VariantArg* src, ClrHandle* out) const {
        return h->template entry<int32_t (*)(const VariantArg*, ClrHandle*)>(kIColCastAs)(src, out);
    }
    int32_t btp_IsAssignable(const VariantArg* src) const {
        return h->template entry<int32_t (*)(const VariantArg*)>(kIColIsAssignable)(src);
    }

    // The shape the cast methods of interop/casts.h expect.
    static const PyGnIColHost* get_instance() {
        // Host::get_instance() runs once per instantiation, under the thread-safe initialisation
        // of a local static. If it throws, the static stays uninitialised and the next call tries
        // again.
        static const PyGnIColHost view{Host::get_instance()};
        return &view;
    }
};

// Copies the host's message when it is not valid; never throws.
template <class Host>
bool PyGnHost_IsNotValid(std::string& message) {
    // Asking for the instance may build the host, so the try block covers construction as well as
    // the copy of the message. A failure to build is reported as not valid, with a fixed text in
    // place of the host's own.
    try {
        const Host* host = Host::get_instance();
        if (!host->is_not_valid()) return false;
        message = host->error_msg();
        return true;
    } catch (const std::bad_alloc&) {
        message = "out of memory while the generic host was built";
        return true;
    } catch (abi::__forced_unwind&) {
        // This is the exception with which glibc unwinds a cancelled or exiting thread. It has to
        // be rethrown, since swallowing it aborts the process, and its handler must stand before
        // the catch-all.
        throw;
    } catch (...) {
        message = "the generic host could not be built";
        return true;
    }
}

// The collection operations of one instantiation, in two layers. The first converts elements and
// calls the host; ops() gathers those functions into a table, and the slots and methods below hand
// that table to the shared list algorithms. Elem must supply Arg, Pass, convert() and pass().
template <class Host, class Elem>
struct PyGnICol {
    typedef PyGnIColHost<Host, Elem> Access;
    static const Access* host() { return Access::get_instance(); }
    static ClrHandle handle(PyObject* self) { return fn_clr_object_handle(self); }

    // ---- the operations table -------------------------------------------------
    static Py_ssize_t length(PyObject* self) { return host()->sq_length(handle(self)); }
    static int append(PyObject* self, PyObject* value) {
        typename Elem::Arg arg;
        // A failed conversion returns before the host is called, so the collection is unchanged.
        if (!Elem::convert(value, &arg)) return -1;
        // `arg` stays in scope across the call because the passed form may refer to its storage.
        host()->add(handle(self), Elem::pass(arg));
        // The entry returns void, so a pending Python error is the one sign of failure here.
        return PyErr_Occurred() ? -1 : 0;
    }
    // Gives 1 when an item was removed, 0 when none was, and -1 with an error set. Turning "not
    // found" into an exception, if wanted, is up to the caller.
    static int remove(PyObject* self, PyObject* value) {
        typename Elem::Arg arg;
        if (!Elem::convert(value, &arg)) return -1;
        const int32_t removed = host()->remove(handle(self), Elem::pass(arg));
        // Tested before the result is used: after a failure the returned number means nothing, and
        // a 0 would pass for "not removed".
        if (PyErr_Occurred()) return -1;
        return removed != 0;
    }
    static int clear(PyObject* self) {
        host()->clear(handle(self));
        return PyErr_Occurred() ? -1 : 0;
    }
    static int contains(PyObject* self, PyObject* value) {
        typename Elem::Arg arg;
        if (!Elem::convert(value, &arg)) return -1;
        const int32_t found = host()->sq_contains(handle(self), Elem::pass(arg));
        if (PyErr_Occurred()) return -1;
        // Reduced to 0 or 1, as the contains protocol expects; an entry result of 5 would become
        // 1, and a negative one could not be mistaken for the -1 of an error.
        return found != 0;
    }
    static Py_ssize_t count_of(PyObject* self, PyObject* value) {
        typename Elem::Arg arg;
        if (!Elem::convert(value, &arg)) return -1;
        const int32_t n = host()->count_of(handle(self), Elem::pass(arg));
        if (PyErr_Occurred()) return -1;
        // Widened from int32_t to Py_ssize_t without loss.
        return n;
    }
    // Passes the entry's int32_t on as it is, with no look at the error state, so the list
    // algorithm that calls it has to interpret the result.
    static int extend_clr(PyObject* self, VariantArg* other) { return host()->sq_inplace_concat(handle(self), other); }
    // The count is already an int32_t here; the Py_ssize_t of the Python slot first goes through
    // PyShList_InplaceRepeat.
    static int repeat_in_place(PyObject* self, int32_t count) {
        host()->sq_inplace_repeat(handle(self), count);
        return PyErr_Occurred() ? -1 : 0;
    }

    // Built once per instantiation, on first use, and shared by all its objects; the functions in
    // it take the collection as `self`, so the table holds no per-object state.
    static const PyShListOps& ops() {
        static const PyShListOps table = [] {
            // Starts from an empty table, so an operation that is not assigned below is left
            // unset, not indeterminate.
            PyShListOps o = {};
            o.length = length;
            o.append = append;
            o.remove = remove;
            o.clear = clear;
            o.contains = contains;
            o.count_of = count_of;
            o.extend_clr = extend_clr;
            o.repeat_in_place = repeat_in_place;
            return o;
        }();
        return table;
    }

    // ---- slots and methods ------------------------------------------------------
    static Py_ssize_t sq_length(PyObject* self) { return PyShList_Length(ops(), self); }
    static PyObject* length_get(PyObject* self, void*) { return PyShList_LengthObject(ops(), self); }
    static int sq_contains(PyObject* self, PyObject* v) { return PyShList_Contains(ops(), self, v); }
    static PyObject* m_append(PyObject* self, PyObject* v) { return PyShList_Append(ops(), self, v); }
    static PyObject* m_remove(PyObject* self, PyObject* v) { return PyShList_Remove(ops(), self, v); }
    static PyObject* m_clear(PyObject* self, PyObject*) { return PyShList_Clear(ops(), self); }
    // Unlike sq_contains, which returns the int that the `in` operator needs, this returns an
    // object for the method call.
    static PyObject* m_contains(PyObject* self, PyObject* v) { return PyShList_ContainsMethod(ops(), self, v); }
    static PyObject* m_count(PyObject* self, PyObject* v) { return PyShList_Count(ops(), self, v); }
    static PyObject* m_extend(PyObject* self, PyObject* o) { return PyShList_Extend(ops(), self, o); }
    // A copy is a single repetition: a collection of three items gives those three items once. The
    // PyShCol_* functions take `length` alone, not the operations table, as they do not change the
    // collection through it.
    static PyObject* m_copy(PyObject* self, PyObject*) { return PyShCol_Repeat(length, self, 1); }
    static PyObject* sq_concat(PyObject* self, PyObject* o) { return PyShCol_Concat(length, self, o); }
    static PyObject* sq_repeat(PyObject* self, Py_ssize_t n) { return PyShCol_Repeat(length, self, n); }
    // The in-place forms do change the collection, so they need the full table, including
    // extend_clr and repeat_in_place.
    static PyObject* sq_inplace_concat(PyObject* self, PyObject* o) { return PyShList_InplaceConcat(ops(), self, o); }
    static PyObject* sq_inplace_repeat(PyObject* self, Py_ssize_t n) { return PyShList_InplaceRepeat(ops(), self, n); }

    // Has the signature of PyGnProbeFn, so its address can be used as a probe.
    static bool is_not_valid(std::string& message) { return PyGnHost_IsNotValid<Host>(message); }
};

// A probe of an instantiation owned elsewhere that may not be linked in yet
// (the iteration wrappers): absent counts as usable.
typedef bool (*PyGnProbeFn)(std::string&);
