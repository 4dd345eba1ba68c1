// The operations of every collection record, validity states of generic
// instantiations, and the assignability entries.
#include "generic/sequence.h"

#include "interop/clr_object.h"
#include "interop/errors.h"

// Calls .NET collection entries by slot address and reports their outcome in C API terms. A state
// cell is built on first use from its own host and its references, then kept; object creation and
// cast lookup consult it before they touch a host. The functions in pygn_ops recover their record
// from the operations table they are given, convert a Python value to the element form where they
// take one, call the entry and turn its answer into a status. A host that reports itself invalid
// and one whose construction throws are both answered with true and a message here.
bool PyGnHost_IsNotValid(PyGnHostFn host_fn, std::string& message) {
    try {
        const GenericHostBase* host = host_fn();
        if (!host->is_not_valid()) return false;
        // message is written only on the true paths; a valid host leaves it unchanged.
        message = host->error_msg();
        return true;
    } catch (const std::bad_alloc&) {
        message = "out of memory while the generic host was built";
        return true;
    } KAVRIN_CATCH_ALL {
        message = "the generic host could not be built";
        return true;
    }
}

namespace {

// The own host is tested first and the references through the callback. Nothing is stored in the
// cell here, so a throw leaves it as it was.
PyHostState build_state(const PyGnState& cell) {
    std::string message;
    const bool own = PyGnHost_IsNotValid(cell.host, message);
    // a reference is a generic host or the report of a host owned elsewhere
    return fn_make_host_state(own, message, sizeof cell.refs / sizeof cell.refs[0], [&cell](size_t i, std::string& m) {
        const PyGnReference& ref = cell.refs[i];
        // A generic host takes precedence over a probe, and an empty place answers false, meaning
        // nothing is wrong. The enumerator cells in iteration.cpp, for example, set one probe and
        // leave the other places empty.
        return ref.host ? PyGnHost_IsNotValid(ref.host, m) : ref.probe && ref.probe(m);
    });
}

// The result is kept whether it is good or bad, so an invalid host is reported again later without
// being rebuilt.
const PyHostState& state_of(PyGnState& cell) {
    if (!cell.built) {
        cell.state = build_state(cell);
        // Set only after the state is stored: if build_state throws, the cell stays unbuilt and
        // the next call tries again.
        cell.built = true;
    }
    return cell.state;
}

}  // namespace

// A state that cannot be built counts as invalid, because the guard's fallback is true. Callers
// can therefore return their failure value at once on true.
bool PyGn_StateInvalid(PyGnState& cell) {
    return fn_guarded(true, [&cell] { return state_of(cell).check_and_raise(); });
}

bool PyGn_StateReport(PyGnState& cell, std::string& message) {
    // a state that could not be built (memory) is unusable for this call
    return fn_guarded(true, [&] { return fn_report_host_state(state_of(cell), message); });
}

PyObject* PyGn_CheckedNew(PyGnState& state, PyTypeObject* type, PyObject* args, PyObject* kwds) {
    // Tested before allocation, so an unusable host yields an error and no object.
    if (PyGn_StateInvalid(state)) return nullptr;
    return PyType_GenericNew(type, args, kwds);
}

// Has no guard and no error test. The caller checks the state beforehand and PyErr_Occurred
// afterwards, as convert_wrapper does, because 0 alone does not tell a refusal from a failure.
int32_t PyGn_IsAssignable(PyGnHostFn host, size_t at, const VariantArg* value) {
    return reinterpret_cast<int32_t (*)(const VariantArg*)>(host()->entry_address(at))(value);
}

// For entries that take a bare handle. The cast is unchecked, so the slot must really have this
// signature.
int32_t PyGn_IsAssignableHandle(PyGnHostFn host, size_t at, ClrHandle value) {
    return reinterpret_cast<int32_t (*)(ClrHandle)>(host()->entry_address(at))(value);
}

// Builds the table of cast entries on first use and returns the cached one afterwards. The pointer
// refers into c, so c has to outlive its use.
const PyShCastTarget* PyGn_CastTarget(const PyGnCasts& c) {
    if (c.made) return &c.target;
    try {
        const GenericHostBase* host = c.host();
        auto at = [host](size_t slot) { return host->entry_address(slot); };
        // Zeroed, so the entries that belong to the other kind stay null.
        PyShCastTarget t = {};
        t.kind = c.kind;
        t.type = c.type;
        t.type_of = reinterpret_cast<int32_t (*)(ClrHandle*)>(at(c.first));
        t.cast_to = reinterpret_cast<int32_t (*)(const VariantArg*, ClrHandle*)>(at(c.first + 1));
        // A generated class has five entries in a row from first, all on bare handles after
        // cast_to. The other kinds have no reinterpret entry, and their assignability slot is
        // given separately: with first 1 and assignable 4, the slots used are 1, 2, 3 and 4.
        if (c.kind == PyShCastKind::GeneratedClass) {
            t.reinterpret = reinterpret_cast<int32_t (*)(ClrHandle, ClrHandle*)>(at(c.first + 2));
            t.cast_as_handle = reinterpret_cast<int32_t (*)(ClrHandle, ClrHandle*)>(at(c.first + 3));
            t.is_assignable_handle = reinterpret_cast<int32_t (*)(ClrHandle)>(at(c.first + 4));
        } else {
            t.cast_as_var = reinterpret_cast<int32_t (*)(const VariantArg*, ClrHandle*)>(at(c.first + 2));
            t.is_assignable_var = reinterpret_cast<int32_t (*)(const VariantArg*)>(at(c.assignable));
        }
        c.target = t;
        // Marked last, so an exception while the addresses are fetched leaves nothing half-filled
        // in use and the next call starts over.
        c.made = true;
        return &c.target;
    } KAVRIN_CATCH_ALL {
        fn_set_py_error_from_cpp_exception();
        return nullptr;
    }
}

const PyShCastTarget* PyGn_UsableCastTarget(const PyGnCasts& c) {
    // The check is optional: with a null invalid function the lookup goes straight to the host.
    if (c.invalid && c.invalid()) return nullptr;
    return PyGn_CastTarget(c);
}

// ---- the operations, over a record ---------------------------------------------------------------
namespace {

// Valid only when ops is the start of a PyGnSeqRecord; a free-standing operations table must not
// be passed to these functions.
const PyGnSeqRecord& rec(const PyShListOps& ops) { return reinterpret_cast<const PyGnSeqRecord&>(ops); }
ClrHandle handle(PyObject* self) { return fn_clr_object_handle(self); }
void* at(const PyGnEntry& e) { return e.host()->entry_address(e.slot); }
template <class F>
F at_as(const PyGnEntry& e) {
    // Nothing compares F with the entry behind the slot, so each call site must spell out the
    // exact .NET signature.
    return reinterpret_cast<F>(at(e));
}
// Entries that return nothing can report a failure only through the pending Python error, which is
// turned into -1 here.
int done(int status) { return PyErr_Occurred() ? -1 : status; }

// A status entry that wrote a result slot: the item on 0; otherwise the
// slot is released and the status stays.
int take(int32_t status, PyGnSlot& slot, PyObject** result) {
    if (status != 0) {
        slot.release();
        return status;
    }
    *result = slot.take();
    // A status of 0 still fails if the element cannot be made into a Python object.
    return *result ? 0 : -1;
}

}  // namespace

namespace pygn_ops {

// Widening keeps the sign, so a negative answer stays negative.
Py_ssize_t length(const PyShListOps& ops, PyObject* self) { return at_as<int32_t (*)(ClrHandle)>(rec(ops).length)(handle(self)); }

int get_item(const PyShListOps& ops, PyObject* self, int32_t index, PyObject** result) {
    const PyGnSeqRecord& r = rec(ops);
    PyGnSlot slot(*r.element);
    const int32_t status = at_as<int32_t (*)(ClrHandle, int32_t, void*)>(r.get_item)(handle(self), index, slot.address());
    return take(status, slot, result);
}
PyObject* get_item_nocheck(const PyShListOps& ops, PyObject* self, int32_t index) {
    const PyGnSeqRecord& r = rec(ops);
    return PyGn_ReadNoCheck(*r.element, at(r.get_item_nocheck), handle(self), index);
}
int set_item(const PyShListOps& ops, PyObject* self, int32_t index, PyObject* value) {
    const PyGnSeqRecord& r = rec(ops);
    PyGnArgument v(*r.element);
    // Conversion comes before the call, so a value of the wrong type leaves the collection
    // unchanged. The other operations that take a value follow the same order.
    if (!v.convert(value)) return -1;
    return PyGn_CallWithValue<int32_t>(at(r.set_item), v, handle(self), index);
}
int set_item_nocheck(const PyShListOps& ops, PyObject* self, int32_t index, PyObject* value) {
    const PyGnSeqRecord& r = rec(ops);
    PyGnArgument v(*r.element);
    if (!v.convert(value)) return -1;
    PyGn_CallWithValue<void>(at(r.set_item_nocheck), v, handle(self), index);
    return done(0);
}
int set_items(const PyShListOps& ops, PyObject* self, VariantArg* source, int32_t start, int32_t count, int32_t step) {
    return at_as<int32_t (*)(ClrHandle, VariantArg*, int32_t, int32_t, int32_t)>(rec(ops).set_items)(
        handle(self), source, start, count, step);
}
int append(const PyShListOps& ops, PyObject* self, PyObject* value) {
    const PyGnSeqRecord& r = rec(ops);
    PyGnArgument v(*r.element);
    if (!v.convert(value)) return -1;
    PyGn_CallWithValue<void>(at(r.add), v, handle(self));
    return done(0);
}
int insert(const PyShListOps& ops, PyObject* self, int32_t index, PyObject* value) {
    const PyGnSeqRecord& r = rec(ops);
    PyGnArgument v(*r.element);
    if (!v.convert(value)) return -1;
    PyGn_CallWithValue<void>(at(r.insert), v, handle(self), index);
    return done(0);
}
int remove(const PyShListOps& ops, PyObject* self, PyObject* value) {
    const PyGnSeqRecord& r = rec(ops);
    PyGnArgument v(*r.element);
    if (!v.convert(value)) return -1;
    const int32_t removed = PyGn_CallWithValue<int32_t>(at(r.remove), v, handle(self));
    // Any nonzero answer becomes 1, which keeps a raw -1 from being read as an error: the result
    // is 1 for removed, 0 for not found and -1 for a failure.
    return done(removed != 0);
}
int remove_at(const PyShListOps& ops, PyObject* self, int32_t index) {
    return at_as<int32_t (*)(ClrHandle, int32_t)>(rec(ops).remove_at)(handle(self), index);
}
int pop(const PyShListOps& ops, PyObject* self, bool has_index, int32_t index, PyObject** result) {
    const PyGnSeqRecord& r = rec(ops);
    PyGnSlot slot(*r.element);
    // The flag travels beside the index because no int32 value could stand for "no index given"; 0
    // and -1 may both be real arguments.
    const int32_t status = at_as<int32_t (*)(ClrHandle, int32_t, int32_t, void*)>(r.pop)(
        handle(self), has_index ? 1 : 0, index, slot.address());
    return take(status, slot, result);
}
int clear(const PyShListOps& ops, PyObject* self) {
    at_as<void (*)(ClrHandle)>(rec(ops).clear)(handle(self));
    return done(0);
}
int remove_items(const PyShListOps& ops, PyObject* self, int32_t start, int32_t count, int32_t step) {
    at_as<void (*)(ClrHandle, int32_t, int32_t, int32_t)>(rec(ops).remove_items)(handle(self), start, count, step);
    return done(0);
}
int extend_clr(const PyShListOps& ops, PyObject* self, VariantArg* other) {
    return at_as<int32_t (*)(ClrHandle, VariantArg*)>(rec(ops).inplace_concat)(handle(self), other);
}
int repeat_in_place(const PyShListOps& ops, PyObject* self, int32_t count) {
    at_as<void (*)(ClrHandle, int32_t)>(rec(ops).inplace_repeat)(handle(self), count);
    return done(0);
}
int ensure_capacity(const PyShListOps& ops, PyObject* self, int32_t count) {
    at_as<void (*)(ClrHandle, int32_t)>(rec(ops).ensure_capacity)(handle(self), count);
    return done(0);
}
// Returns the position, -1 if the value is not found and -2 on an error, so the two negative
// results stay distinct.
Py_ssize_t index_of(const PyShListOps& ops, PyObject* self, bool has_start, int32_t start, bool has_stop, int32_t stop,
                    PyObject* value) {
    const PyGnSeqRecord& r = rec(ops);
    PyGnArgument v(*r.element);
    if (!v.convert(value)) return -2;
    // A bound that was not given is sent as flag 0 with value 0, so whatever the caller left in
    // start or stop does not reach .NET.
    const int32_t found = PyGn_CallWithValue<int32_t>(at(r.index_by), v, handle(self), int32_t(has_start ? 1 : 0),
                                                      int32_t(has_start ? start : 0), int32_t(has_stop ? 1 : 0),
                                                      int32_t(has_stop ? stop : 0));
    if (PyErr_Occurred()) return -2;
    // Any negative answer is folded into -1, so an entry result of -2 cannot pass for an error.
    return found < 0 ? -1 : found;
}
Py_ssize_t count_of(const PyShListOps& ops, PyObject* self, PyObject* value) {
    const PyGnSeqRecord& r = rec(ops);
    PyGnArgument v(*r.element);
    if (!v.convert(value)) return -1;
    const int32_t n = PyGn_CallWithValue<int32_t>(at(r.count_of), v, handle(self));
    return PyErr_Occurred() ? -1 : n;
}
int contains(const PyShListOps& ops, PyObject* self, PyObject* value) {
    const PyGnSeqRecord& r = rec(ops);
    PyGnArgument v(*r.element);
    if (!v.convert(value)) return -1;
    const int32_t found = PyGn_CallWithValue<int32_t>(at(r.contains), v, handle(self));
    return done(found != 0);
}
int reverse(const PyShListOps& ops, PyObject* self) {
    at_as<void (*)(ClrHandle)>(rec(ops).reverse)(handle(self));
    return done(0);
}
int sort(const PyShListOps& ops, PyObject* self, bool rev) {
    // The entry takes a 32-bit integer, so the bool is spelled out as 1 or 0.
    at_as<void (*)(ClrHandle, int32_t)>(rec(ops).sort)(handle(self), rev ? 1 : 0);
    return done(0);
}

}  // namespace pygn_ops
