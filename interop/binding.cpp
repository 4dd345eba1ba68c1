/*
 * Holds the shared, non-template half of the bindings, which the generated tables and the thin
 * templates call into. A member call goes through dispatch(), which screens the overload attempts,
 * parses the likely ones in order and turns the collected refusals into one TypeError. Stream
 * arguments share a per-thread memo while a dispatch with several attempts runs. Argument
 * converters and validity tests read per-type records, whose state is computed once and then kept.
 * Module setup fills and readies every type before the first class is completed, because
 * completing a class writes into type dictionaries that must already exist.
 */
#include "interop/binding.h"

#include <cstring>
#include <exception>
#include <new>

#include "interop/descriptors.h"
#include "interop/errors.h"
#include "interop/identifiers.h"
#include "interop/markers.h"
#include "interop/siblings.h"
#include "interop/type_registry.h"

// The pending Python error is tested before the status, so an exception raised by .NET is kept as
// it is, and even status 0 counts as a failure while an error is pending.
bool pyshbnd::indexer_status(int32_t status) {
    if (PyErr_Occurred()) return false;
    if (status == 0) return true;
    if (status == 2)
        PyErr_SetString(PyExc_IndexError, "list index out of range");
    else
        PyErr_Format(PyExc_RuntimeError, "the .NET indexer failed with status %d", static_cast<int>(status));
    return false;
}

// The message is passed as a function so that it is fetched only when the slot is null. The index
// is not range-checked: the -1 that a member row uses for a missing entry must not reach this
// point.
void* pyshbnd::checked_slot(void* const* slots, int index, const std::string& (*message)()) {
    void* fn = slots[index];
    if (fn) return fn;
    const std::string& text = message();
    PyErr_SetString(PyExc_TypeError, text.empty() ? "the interop entry of this member is not bound" : text.c_str());
    return nullptr;
}

// ---- overload dispatch -----------------------------------------------------------

namespace {

// The error values of the attempts that did not parse, released at the end.
class KeptErrors {
public:
    // The storage is borrowed and must have room for one entry per attempt. The destructor drops
    // the references but does not free the array, so the array has to outlive this object.
    explicit KeptErrors(PyObject** storage) : values_(storage) {}
    KeptErrors(const KeptErrors&) = delete;
    KeptErrors& operator=(const KeptErrors&) = delete;
    ~KeptErrors() {
        for (size_t i = 0; i < count_; ++i) Py_XDECREF(values_[i]);
    }
    // Takes over the caller's reference. Null is allowed and marks an attempt that was passed
    // over, which is why the destructor uses Py_XDECREF.
    void keep(PyObject* value) { values_[count_++] = value; }
    size_t count() const { return count_; }
    PyObject* at(size_t i) const { return values_[i]; }
    // Overwrites without releasing the old entry, so it may be used only on an entry that is still
    // null.
    void set(size_t i, PyObject* value) { values_[i] = value; }

private:
    PyObject** values_;
    size_t count_ = 0;
};

// The position of the keyword `text` (`length` bytes, no NUL) among
// keywords[from, n), or -1.
Py_ssize_t keyword_index(const char* text, Py_ssize_t length, const char* const* keywords, Py_ssize_t from,
                         Py_ssize_t n) {
    for (Py_ssize_t i = from; i < n; ++i) {
        // compared up to the keyword's end, which the text (no NUL) never matches
        const char* keyword = keywords[i];
        Py_ssize_t k = 0;
        while (k < length && keyword[k] == text[k]) ++k;
        // Both ends must agree. For the text "name", the keyword "names" matches four characters
        // but goes on with 's', and the keyword "na" stops the loop at k = 2; neither is accepted.
        if (k == length && keyword[k] == '\0') return i;
    }
    return -1;
}

// The call taken apart for the screens.
void read_call(PyObject* args, PyObject* kwds, PyShBndCall& call) {
    // Everything stored in the call is borrowed from args and kwds, so the record is usable only
    // while the caller holds those two.
    call.args = args;
    call.positional = args ? PyTuple_GET_SIZE(args) : 0;
    call.named = 0;
    call.names_read = true;
    if (!kwds) return;
    if (!PyDict_Check(kwds)) {  // the parser reports it
        call.names_read = false;
        return;
    }
    call.named = PyDict_Size(kwds);
    // Checked before the loop because the arrays have kMaxNamed entries. The true count stays in
    // `named`, so the comparison of argument counts still works when the names are left to the
    // parser.
    if (call.named > PyShBndCall::kMaxNamed) {
        call.names_read = false;
        return;
    }
    Py_ssize_t pos = 0, i = 0;
    PyObject *key, *value;
    while (PyDict_Next(kwds, &pos, &key, &value)) {
        // A compact ASCII str keeps its characters as plain bytes inside the object, so the key
        // can be read in place without encoding, allocating or raising.
        if (!PyUnicode_CheckExact(key) || !PyUnicode_IS_COMPACT_ASCII(key)) {
            call.names_read = false;
            return;
        }
        const char* text = static_cast<const char*>(PyUnicode_DATA(key));
        const Py_ssize_t length = PyUnicode_GET_LENGTH(key);
        // A NUL inside the key would make strlen shorter than the length: "a\0b" gives 1 against
        // 3. keyword_index relies on the absence of NULs to stop at the end of a keyword, so such
        // keys go to the parser.
        if (length == 0 || std::strlen(text) != static_cast<size_t>(length)) {
            call.names_read = false;
            return;
        }
        call.key[i] = text;
        call.key_length[i] = length;
        call.value[i] = value;
        ++i;
    }
}

// False when the attempt's screen finds that the call cannot bind it.
bool may_bind(const PyShBndAttempt& attempt, const PyShBndCall& call) {
    // Each parameter is required, so the total must match exactly: two positional and one named
    // argument suit only a screen of three parameters. The count is compared first because the
    // test indexes its table by argument position.
    const PyShBndScreen* screen = attempt.screen;
    if (!screen) return true;
    return screen->parameters == call.positional + call.named && screen->test(attempt, call);
}

// Points at a local variable of a running dispatch() and is null on a thread where none with
// several attempts is active.
thread_local PyShBndStreamMemo* t_stream_memo = nullptr;

// Makes `memo` the current stream memo for the scope of one dispatch.
class StreamMemoScope {
public:
    // Remembers the outer memo instead of resetting to null, because converting an argument can
    // run Python code that starts another dispatch on the same thread.
    explicit StreamMemoScope(PyShBndStreamMemo* memo) : outer_(t_stream_memo) { t_stream_memo = memo; }
    ~StreamMemoScope() { t_stream_memo = outer_; }
    StreamMemoScope(const StreamMemoScope&) = delete;
    StreamMemoScope& operator=(const StreamMemoScope&) = delete;

private:
    PyShBndStreamMemo* outer_;
};

// The error value of an attempt that does not parse (a new reference), or
// NULL with the error that ends the dispatch; *matched when it did parse.
PyObject* attempt_error(const PyShBndAttempt& attempt, void* fn, PyObject* self, PyObject* args, PyObject* kwds,
                        PyObject** result, bool* matched) {
    *matched = false;
    // A non-zero return means the arguments parsed and the entry was called, even if that call
    // failed and *result is NULL. Such a failure counts as a match, so no later overload is tried
    // after .NET code has run.
    if (attempt.run(attempt, fn, self, args, kwds, result)) {
        *matched = true;
        return nullptr;
    }
    // Fetching clears the error indicator, so the next attempt starts without a pending error, and
    // it hands over three references. The value need not be an exception instance; only its str()
    // is used later.
    PyObject *etype, *evalue, *etb;
    PyErr_Fetch(&etype, &evalue, &etb);
    if (!evalue) {
        // No value to report: this error ends the dispatch as it is.
        PyErr_Restore(etype, evalue, etb);
        // Restoring three nulls leaves no error set, and returning NULL to Python without one is
        // not allowed, hence the SystemError.
        if (!PyErr_Occurred()) PyErr_SetString(PyExc_SystemError, "an argument parse failed without an error");
        return nullptr;
    }
    Py_XDECREF(etype);
    Py_XDECREF(etb);
    return evalue;
}

// The entry of an attempt: in the slots of its own type's host (`own`), or
// of the host that serves it; TypeError with that host's message when the
// slot is not bound.
void* attempt_entry(const PyShBndTypeAccess& type, void* const* own, const PyShBndAttempt& attempt) {
    // `own` was fetched once by dispatch(), so attempts of the member's own type do not ask for
    // the host's slots again.
    if (!attempt.host) return pyshbnd::checked_slot(own, attempt.slot, type.host_message);
    return pyshbnd::checked_slot(attempt.host->slots(), attempt.slot, attempt.host->host_message);
}

// Runs the attempts; NULL with an error, or the result (None for a
// constructor).
PyObject* dispatch(const PyShBndTypeAccess& type, PyObject* self, PyObject* args, PyObject* kwds,
                   const PyShBndAttempt* attempts, size_t count) {
    if (count == 1) {
        // A single form raises its own parser's or converter's error.
        void* fn = attempt_entry(type, type.slots(), attempts[0]);
        if (!fn) return nullptr;
        PyObject* result = nullptr;
        // Zero leaves the parser's error pending. When the entry itself failed, run gives 1 with a
        // NULL result, which the next return passes on with its error.
        if (!attempts[0].run(attempts[0], fn, self, args, kwds, &result)) return nullptr;
        return result;
    }
    // Up to 32 attempts need no allocation; the 33rd moves the whole array to the heap.
    PyObject* stack_values[32];
    PyObject** storage = stack_values;
    PyObject** heap = nullptr;
    if (count > 32) {
        heap = static_cast<PyObject**>(PyMem_Malloc(count * sizeof(PyObject*)));
        if (!heap) return PyErr_NoMemory();
        storage = heap;
    }
    // Declared before `kept` on purpose: locals are destroyed in reverse order, so the error
    // values are released while the array still exists. Freeing a null pointer does nothing, which
    // covers the stack case.
    struct HeapGuard {
        PyObject** p;
        ~HeapGuard() { PyMem_Free(p); }
    } guard{heap};
    KeptErrors kept(storage);
    // Declared before its scope object, so the thread's pointer is put back before the memo itself
    // goes away.
    PyShBndStreamMemo memo;
    StreamMemoScope memo_scope(&memo);
    PyShBndCall call;
    read_call(args, kwds, call);
    void* const* slots = type.slots();
    bool passed_over = false;
    for (size_t i = 0; i < count; ++i) {
        // Looked up before the screen, so an unbound entry ends the call with the host's message
        // even if this attempt would have been passed over.
        void* fn = attempt_entry(type, slots, attempts[i]);
        if (!fn) return nullptr;
        if (!may_bind(attempts[i], call)) {
            // The null keeps position i in `kept` equal to attempt i. With three attempts and the
            // second screened out, the array is {error, null, error}, and the second pass fills
            // only the middle one.
            kept.keep(nullptr);  // its message is made below, if needed
            passed_over = true;
            continue;
        }
        PyObject* result = nullptr;
        bool matched = false;
        PyObject* error = attempt_error(attempts[i], fn, self, args, kwds, &result, &matched);
        if (matched) return result;  // final either way
        if (!error) return nullptr;
        kept.keep(error);
    }
    if (passed_over) {
        // No attempt matched: the messages of those passed over, from the
        // parser itself, in their places (the same as if each had been
        // parsed in its turn: the parser and the converters change nothing
        // when they refuse).
        for (size_t i = 0; i < count; ++i) {
            if (kept.at(i)) continue;
            PyObject* result = nullptr;
            bool matched = false;
            void* fn = attempt_entry(type, slots, attempts[i]);
            if (!fn) return nullptr;
            PyObject* error = attempt_error(attempts[i], fn, self, args, kwds, &result, &matched);
            // If an attempt that was screened out parses after all, its result is used; the only
            // difference is that later overloads were tried before it.
            if (matched) return result;
            if (!error) return nullptr;
            kept.set(i, error);
        }
    }
    PyObject* messages = PyList_New(static_cast<Py_ssize_t>(kept.count()));
    if (!messages) return nullptr;
    for (size_t i = 0; i < kept.count(); ++i) {
        // No entry is null here: each one was filled either in the first loop or in the pass
        // above.
        PyObject* text = PyObject_Str(kept.at(i));
        if (!text) {
            Py_DECREF(messages);
            return nullptr;
        }
        // Hands the reference to the list. Positions not yet filled stay null, which the list's
        // deallocation accepts, so the early return above can simply drop the list.
        PyList_SET_ITEM(messages, static_cast<Py_ssize_t>(i), text);
    }
    // A one-element argument tuple, so that a list is never taken as the
    // argument tuple itself.
    PyObject* exc_args = PyTuple_Pack(1, messages);
    // The tuple holds its own reference to the list, so this one is dropped before the tuple is
    // tested, whichever way that turns out.
    Py_DECREF(messages);
    if (!exc_args) return nullptr;
    PyErr_SetObject(PyExc_TypeError, exc_args);
    Py_DECREF(exc_args);
    return nullptr;
}

}  // namespace

// may_bind has already matched the counts, so `positional` is at most n and the table access stays
// in range.
bool pyshbnd::screen(const PyShBndCall& call, const char* const* keywords, const Refuses* refuses, Py_ssize_t n) {
    for (Py_ssize_t i = 0; i < call.positional; ++i)
        if (refuses[i](PyTuple_GET_ITEM(call.args, i))) return false;
    if (!call.named || !keywords || !call.names_read) return true;
    // The named arguments must be exactly the parameters after the
    // positional ones (the counts agree, so each key names a different one).
    for (Py_ssize_t k = 0; k < call.named; ++k) {
        // The search starts after the positional parameters. For parameters (a, b) called with one
        // positional argument and a=1, it looks only at "b", finds nothing and refuses the
        // attempt, as the parser would for an argument given twice.
        const Py_ssize_t i = keyword_index(call.key[k], call.key_length[k], keywords, call.positional, n);
        if (i < 0 || refuses[i](call.value[k])) return false;
    }
    return true;
}

// Compares by identity, and an empty memo cannot match because its object is null. The remembered
// object is borrowed; the call's arguments keep it alive during the dispatch. A refusal is not
// remembered, so the next attempt converts the object again and raises its own error.
int PyShBndStream::convert(PyObject* obj, void* out) {
    PyShBndStreamMemo* memo = t_stream_memo;
    if (memo && memo->obj == obj) {
        *static_cast<VariantArg*>(out) = memo->arg;
        return 1;
    }
    if (!wrpPye_conv_py_to_clr_stream(obj, out)) return 0;
    if (memo) {
        memo->obj = obj;
        memo->arg = *static_cast<VariantArg*>(out);
    }
    return 1;
}

// The validity test and the slot lookup run inside the guard because either may create a host on
// first use, which can throw.
PyObject* PyShBnd_Dispatch(const PyShBndTypeAccess& type, bool check, PyObject* self, PyObject* args,
                           PyObject* kwds, const PyShBndAttempt* attempts, size_t count) {
    return fn_guarded<PyObject*>(nullptr, [&]() -> PyObject* {
        if (check && type.invalid()) return nullptr;
        return dispatch(type, self, args, kwds, attempts, count);
    });
}

// Makes no validity test of its own, since PyShBnd_TypeNew has already made it before the object
// existed. The None that a successful constructor attempt yields is dropped and becomes 0.
int PyShBnd_Construct(const PyShBndTypeAccess& type, PyObject* self, PyObject* args, PyObject* kwds,
                      const PyShBndAttempt* attempts, size_t count) {
    return fn_guarded(-1, [&] {
        PyObject* result = dispatch(type, self, args, kwds, attempts, count);
        if (!result) return -1;
        Py_DECREF(result);
        return 0;
    });
}

// Gives -1 in every case, so a setter can return the call directly.
int PyShBnd_RefuseDelete(PyObject* self, const char* name, PyShBndDelete refusal) {
    PyErr_Format(refusal == PyShBndDelete::type_error ? PyExc_TypeError : PyExc_AttributeError,
                 "can't delete attribute '%s' of '%.100s' objects", name, Py_TYPE(self)->tp_name);
    return -1;
}

// ---- the subscript of a sized collection ------------------------------------------

namespace {

PyObject* subscript_slice(const PyShBndSubscriptOps& ops, PyObject* self, PyObject* key, Py_ssize_t length) {
    Py_ssize_t start, stop, step;
    // Raises for a zero step or for bounds that are not integers, before anything is read from the
    // collection.
    if (PySlice_Unpack(key, &start, &stop, &step) < 0) return nullptr;
    // Clips the bounds to the length and counts the items. For length 5 and [::-2], start becomes
    // 4, stop -1 and the count 3, so the loop reads the indexes 4, 2 and 0.
    const Py_ssize_t count = PySlice_AdjustIndices(length, &start, &stop, step);
    if (count <= 0) return PyList_New(0);
    PyObject* list = PyList_New(count);
    if (!list) return nullptr;
    for (Py_ssize_t k = 0, index = start; k < count; ++k, index += step) {
        PyObject* item = ops.item_nocheck(self, index);
        // A pending error fails the slice even when an item came back, and that item must then be
        // released. A null without an error gets a SystemError, so NULL is not returned silently.
        if (!item || PyErr_Occurred()) {
            Py_XDECREF(item);
            Py_DECREF(list);
            if (!PyErr_Occurred()) PyErr_SetString(PyExc_SystemError, "the .NET collection returned no item");
            return nullptr;
        }
        PyList_SET_ITEM(list, k, item);
    }
    return list;
}

}  // namespace

PyObject* PyShBnd_MpSubscriptSizable(const PyShBndSubscriptOps& ops, PyObject* self, PyObject* key) {
    return fn_guarded<PyObject*>(nullptr, [&]() -> PyObject* {
        // Read before the key is looked at, so a failing count is reported whatever the key is.
        const Py_ssize_t length = ops.length(self);
        if (length < 0) {
            if (!PyErr_Occurred())
                PyErr_SetString(PyExc_RuntimeError, "the .NET collection reported a negative length");
            return nullptr;
        }
        // Catches an error left pending beside a length that looks valid.
        if (PyErr_Occurred()) return nullptr;
        if (PyIndex_Check(key)) {
            Py_ssize_t index = PyNumber_AsSsize_t(key, PyExc_IndexError);
            // -1 is also a valid index, so only a pending error tells a failed conversion apart
            // from obj[-1].
            if (index == -1 && PyErr_Occurred()) return nullptr;
            // Added only once: with length 5, -1 becomes 4, while -7 becomes -2 and is passed on
            // still negative for the item read to judge.
            if (index < 0) index += length;
            return ops.item(self, index);
        }
        if (PySlice_Check(key)) return subscript_slice(ops, self, key, length);
        PyErr_Format(PyExc_TypeError, "list indices must be integers or slices, not %.200s", Py_TYPE(key)->tp_name);
        return nullptr;
    });
}

// ---- types -------------------------------------------------------------------------

const PyHostState* PyShBnd_TypeState(const PyShBndTypeRecord& type) {
    // Once the state exists, this returns without entering the guard. The pointer stays the same
    // for the life of the process, so callers may keep it.
    if (*type.state) return *type.state;
    return fn_guarded<const PyHostState*>(nullptr, [&type]() -> const PyHostState* {
        const PyHostState* state =
            new PyHostState(fn_make_host_state(type.host_not_valid(), type.host_message(), type.refs(), type.ref_count));
        // a reference that led back here may have stored the same state already
        if (*type.state) {
            // The state stored first wins, because the code that led back here may already hold
            // its pointer; the newer one has no users yet.
            delete state;
            return *type.state;
        }
        *type.state = state;
        return state;
    });
}

// A missing state counts as unusable. Its error is already pending, so a true answer comes with an
// exception in both cases.
bool PyShBnd_TypeInvalid(const PyShBndTypeRecord& type) {
    const PyHostState* s = PyShBnd_TypeState(type);
    return !s || s->check_and_raise();
}

bool PyShBnd_TypeIsNotValid(const PyShBndTypeRecord& type, std::string& message) {
    // Bypasses the cached state, which would also take in the interface's references. The host may
    // be made here and may throw, hence the local catch that reports through the message.
    if (type.cast_kind == PyShCastKind::GeneratedInterface) {
        try {
            bool not_valid = type.host_not_valid();
            if (not_valid) message = type.host_message();
            return not_valid;
        } KAVRIN_CATCH_ALL {
            message = "out of memory while making a host";
            return true;
        }
    }
    const PyHostState* s = PyShBnd_TypeState(type);
    if (!s) {
        // The failure is reported through `message`, so the Python error must not stay pending and
        // surface in an unrelated call.
        PyErr_Clear();
        message = "out of memory while computing a validity state";
        return true;
    }
    // The caller's string is left untouched when the type is usable.
    if (s->invalid) message = s->message;
    return s->invalid;
}

PyObject* PyShBnd_TypeNew(bool (*invalid)(), PyTypeObject* type) {
    if (invalid()) return nullptr;
    PyObject* self = type->tp_alloc(type, 0);
    if (!self) return nullptr;
    // Stays null until the constructor's entry has succeeded and invoke() stores the new handle.
    reinterpret_cast<PyClrObject*>(self)->handle = nullptr;
    return self;
}

int PyShBnd_ConvClassArg(PyObject* obj, void* out, PyTypeObject* type, const char* short_name, bool (*invalid)(),
                         int32_t (*is_assignable)(ClrHandle)) {
    ClrHandle* handle = static_cast<ClrHandle*>(out);
    if (obj == Py_None) {
        *handle = nullptr;
        return 1;
    }
    // Subtypes are accepted here without asking .NET, unlike the interface converter, which
    // compares the exact type.
    if (PyObject_TypeCheck(obj, type)) return fn_clr_arg_handle(obj, handle) ? 1 : 0;
    ClrHandle other = nullptr;
    if (fn_conv_py_obj_to_clr_refobj_not_null_handle(obj, &other)) {
        if (invalid()) return 0;
        int32_t answer = is_assignable(other);
        // The error is tested before the answer, because the returned number means nothing when
        // the call failed.
        if (PyErr_Occurred()) return 0;
        if (answer) {
            *handle = other;
            return 1;
        }
    } else if (PyErr_Occurred()) {
        return 0;
    }
    // Reached by objects that are no suitable wrapper and by wrappers for which .NET answered no.
    PyErr_Format(PyExc_TypeError, "can't build %s value from '%s'", short_name, Py_TYPE(obj)->tp_name);
    return 0;
}

int PyShBnd_ConvInterfaceArg(PyObject* obj, void* out, PyTypeObject* type, const char* short_name,
                             bool (*invalid)(), int32_t (*is_assignable)(const VariantArg*)) {
    VariantArg* arg = static_cast<VariantArg*>(out);
    if (obj == Py_None) {
        *arg = VariantArg{kHandleRefObject, nullptr};
        return 1;
    }
    // An exact comparison: a wrapper of a Python subtype goes on to the marker test and, failing
    // that, to .NET.
    if (Py_TYPE(obj) == type) {
        *arg = VariantArg{kHandleRefObject, nullptr};
        return fn_clr_arg_handle(obj, &arg->value) ? 1 : 0;
    }
    VariantArg other = {kHandleRefObject, nullptr};
    if (fn_conv_py_obj_to_clr_gen_not_null_handle(obj, &other)) {
        // Reads the marker that complete_class sets from the class's interface set. A hit avoids
        // both the validity test and the call into .NET.
        if (fn_contains_additional_ifc_markattr(obj, type)) {
            *arg = other;
            return 1;
        }
        if (invalid()) return 0;
        const int32_t answer = is_assignable(&other);
        if (PyErr_Occurred()) return 0;
        if (answer) {
            *arg = other;
            return 1;
        }
    } else if (PyErr_Occurred()) {
        return 0;
    }
    PyErr_Format(PyExc_TypeError, "can't build %s value from '%s'", short_name, Py_TYPE(obj)->tp_name);
    return 0;
}

// ---- module initialisation -------------------------------------------------------------

ClrWrapperTypeSpec PyShBnd_ClassSpec(const char* tp_name, PyTypeObject* base, PyMethodDef* methods,
                                     PyGetSetDef* getset, newfunc tp_new, initproc tp_init) {
    ClrWrapperTypeSpec spec;
    spec.name = tp_name;
    spec.base = base;
    spec.methods = methods;
    spec.getset = getset;
    spec.tp_new = tp_new;
    // Derived from tp_init, so the flag and the function pointer cannot disagree.
    spec.has_constructor = tp_init != nullptr;
    spec.tp_init = tp_init;
    return spec;
}

namespace {

// Fills the type (and first its bases) from their specs, once.
void fill_type(const PyShBndTypeRef& ref) {
    // Goes up the chain first, so a base has its name and slots before a type derived from it is
    // filled.
    if (ref.base) fill_type(*ref.base);
    // A null tp_name marks a type not filled yet. A type listed by several modules is therefore
    // filled by the first one and left alone by the others.
    if (ref.spec && !ref.type->tp_name) {
        fn_init_clr_wrapper_type(ref.type, *ref.spec);
        // Set after the fill and before PyType_Ready, which builds methods such as __getitem__ and
        // __iter__ from these slots.
        if (ref.slots) {
            ref.type->tp_as_sequence = ref.slots->sequence;
            ref.type->tp_as_mapping = ref.slots->mapping;
            ref.type->tp_iter = ref.slots->iter;
        }
    }
}

}  // namespace

// Safe to repeat for the same type: the fill is skipped once the type has a name, and PyType_Ready
// returns at once for a type that is ready.
int PyShBnd_ReadyType(const PyShBndTypeRef& ref) {
    fill_type(ref);
    return PyType_Ready(ref.type);
}

namespace {

// Used for error texts only, so a module without a definition gets a placeholder instead of a
// failure.
const char* module_name(PyObject* module) {
    PyModuleDef* def = PyModule_GetDef(module);
    return def && def->m_name ? def->m_name : "<unknown>";
}

// Registers, marks, adds and completes one class (step 6); 0 or -1.
int complete_class(PyObject* module, const char* module_full_name, const PyShBndClassEntry& c) {
    PyTypeObject* type = c.type.type;
    try {
        PyWrpTypesMap::get_instance()->add(c.dotnet_name, type);
    } KAVRIN_CATCH_ALL {
        fn_set_py_error_from_cpp_exception();
        PyShlErr_TypeInitializationInternalError(-1015, type->tp_name);
        return -1;
    }
    if (c.interface_count) {
        PyTypeObject* interfaces[32];
        // The local array holds 32 entries, so a set of 33 is refused here before the copy loop
        // could write past its end.
        if (c.interface_count > sizeof interfaces / sizeof interfaces[0]) {
            PyErr_SetString(PyExc_SystemError, "too many interfaces in one interface set");
            PyShlErr_TypeInitializationInternalError(-1017, type->tp_name);
            return -1;
        }
        for (size_t i = 0; i < c.interface_count; ++i) interfaces[i] = c.interfaces[i].type;
        const int n = static_cast<int>(c.interface_count);
        // The same set goes into two markers with different readers: this one lets a wrapper pass
        // as an interface argument, the next one lets an interface result keep its run-time type.
        if (!fn_set_ifcs_markattr(type, PyWrpIdMarkattr_AdditionalInterfaces, n, interfaces)) {
            PyShlErr_TypeInitializationInternalError(-1017, type->tp_name);
            return -1;
        }
        if (!fn_set_ifcs_markattr(type, PyWrpIdMarkattr_ImplicitInterfaces, n, interfaces)) {
            PyShlErr_TypeInitializationInternalError(-1018, type->tp_name);
            return -1;
        }
    }
    if (!fn_set_obj_type_host_markattr(type)) {
        PyShlErr_TypeInitializationInternalError(-1016, type->tp_name);
        return -1;
    }
    if (!fn_set_castable_type_markattr(type, Py_None)) {
        PyShlErr_TypeInitializationInternalError(-1021, type->tp_name);
        return -1;
    }
    PyObject* as_object = reinterpret_cast<PyObject*>(type);
    if (c.enclosing) {
        // Writes straight into the type's dictionary, which PyType_Ready has created by now. The
        // dictionary takes its own reference, so no Py_INCREF is needed as in the module branch.
        if (PyDict_SetItemString(c.enclosing->tp_dict, c.short_name, as_object) < 0) {
            PyShlErr_TypeInitializationInternalError(-1014, c.enclosing->tp_name, type->tp_name);
            return -1;
        }
        // Python caches attribute lookups per type; a direct write to tp_dict has to be announced,
        // or a stale lookup could miss the nested type.
        PyType_Modified(c.enclosing);
    } else {
        // PyModule_AddObject takes over a reference only when it succeeds, so one is added first
        // and dropped again on failure.
        Py_INCREF(as_object);
        if (PyModule_AddObject(module, c.short_name, as_object) < 0) {
            Py_DECREF(as_object);
            PyShlErr_TypeInitializationInternalError(-1014, module_full_name, type->tp_name);
            return -1;
        }
    }
    // Runs last, when the type is registered, marked and reachable. An error it raises is passed
    // on unchanged.
    if (c.installer && c.installer() < 0) return -1;
    return 0;
}

PyObject* init_module(const PyShBndModuleDesc& d) {
    PyObject* module = PyModule_Create2(d.def, 1013);
    if (!module) {
        PyShlErr_ModuleInitializationInternalError(-1003, d.def->m_name);
        return nullptr;
    }
    // Dropping the module also releases the children, enumerations and types already attached to
    // it, so each failing step has to release only what it still holds itself.
    auto fail = [&]() -> PyObject* {
        Py_DECREF(module);
        return nullptr;
    };
    if (d.root) {
        if (PyShModule_AddType(module, &PyShFieldDescr_Type, "_FieldDescrType") < 0 ||
            PyShModule_AddType(module, &PyShMixMethodDescr_Type, "_MixMethodDescrType") < 0)
            return fail();
    }
    for (size_t i = 0; i < d.child_count; ++i) {
        PyObject* child = d.children[i].init();
        if (!child) return fail();
        if (PyModule_AddObject(module, d.children[i].name, child) < 0) {
            // The child's name is read for the message before the reference is dropped, since that
            // may be the last one.
            PyShlErr_ModuleInitializationInternalError(-1002, module_name(module), module_name(child));
            Py_DECREF(child);
            return fail();
        }
    }
    for (size_t i = 0; i < d.wrapper_type_count; ++i) {
        if (PyShBnd_ReadyType(d.wrapper_types[i]) < 0) {
            PyShlErr_TypeInitializationInternalError(-1015, d.wrapper_types[i].type->tp_name);
            return fail();
        }
    }
    // All classes are readied before any is completed: complete_class may write into an enclosing
    // type's dictionary or name other types as interfaces, whatever their order in the table.
    for (size_t i = 0; i < d.class_count; ++i) {
        if (PyShBnd_ReadyType(d.classes[i].type) < 0) {
            PyShlErr_TypeInitializationInternalError(-1015, d.classes[i].type.type->tp_name);
            return fail();
        }
    }
    for (size_t i = 0; i < d.enum_count; ++i) {
        PyObject* cls = d.enums[i].builder();
        if (!cls) {
            PyShlErr_TypeInitializationInternalError(-1013, d.enums[i].qualified);
            return fail();
        }
        if (PyModule_AddObject(module, d.enums[i].name, cls) < 0) {
            PyShlErr_TypeInitializationInternalError(-1014, d.def->m_name, d.enums[i].qualified);
            // The enumeration class was not taken over by the module, so the builder's reference
            // is released here.
            Py_DECREF(cls);
            return fail();
        }
    }
    // Table order matters from here on, because an installer runs as soon as its own class is
    // complete and before the later classes are added.
    for (size_t i = 0; i < d.class_count; ++i) {
        if (complete_class(module, d.def->m_name, d.classes[i]) < 0) return fail();
    }
    return module;
}

}  // namespace

PyObject* PyShBnd_InitModule(const PyShBndModuleDesc& desc) {
    return fn_guarded<PyObject*>(nullptr, [&] { return init_module(desc); });
}
