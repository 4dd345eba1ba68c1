// The generic array, List<T> and read-only collection wrappers: the slot
// and method functions over a record and the class-kind converter, shared
// by every instantiation, then the generated records and types
// (build/generated/generic_arrays.gen.inc).
#include "generic/array_common.h"

#include "interop/errors.h"

namespace kavrin_generic {

namespace {

// Implements the Python-facing behaviour shared by the typed array, List<T> and read-only
// collection wrappers. A slot or method function finds its SeqTypeBox through the type of the
// object it is called on, takes the operation table from the box's record and calls a PyShList_
// routine inside an exception guard. init_seq_type installs these functions in a type object,
// while class_kind_converter turns a Python argument into a kind and value pair for .NET.
bool has_sequence_length(PyObject* obj) {
    PyTypeObject* type = Py_TYPE(obj);
    return PySequence_Check(obj) && type->tp_as_sequence && type->tp_as_sequence->sq_length;
}

// No C++ exception leaves a slot: bad_alloc becomes MemoryError, anything
// else RuntimeError.
template <class F>
PyObject* guarded_obj(F&& body) {
    return fn_guarded<PyObject*>(nullptr, body);
}

// PySeqIter_New asks for items 0, 1, 2 and so on until an IndexError ends the loop, so it relies
// on sq_item raising one past the end.
PyObject* iterate_by_position(PyObject* self) { return PySeqIter_New(self); }

}  // namespace

// Returns 1 with the record filled, or 0 with an exception set; after a 0 the record may already
// be partly written and must not be used. Lists and sequences are stored as borrowed pointers, so
// the caller has to keep obj alive for as long as it uses the record.
int class_kind_converter(PyObject* obj, void* out_arg, PyTypeObject* own, PyGnState& state, PyGnEntry assignable,
                         const char* what) {
    VariantArg* out = static_cast<VariantArg*>(out_arg);
    if (obj == Py_None) {
        out->kind = kHandleRefObject;
        out->value = nullptr;
        return 1;
    }
    if (own && PyObject_TypeCheck(obj, own)) {
        out->kind = kHandleRefObject;
        return fn_clr_arg_handle(obj, &out->value) ? 1 : 0;
    }
    ClrHandle handle = nullptr;
    if (fn_conv_py_obj_to_clr_refobj_not_null_handle(obj, &handle)) {
        out->kind = kHandleRefObject;
        out->value = handle;
        // The state is tested before the assignable entry is called, since that entry belongs to
        // the host the state covers.
        if (PyGn_StateInvalid(state)) return 0;
        const int32_t ok = PyGn_IsAssignableHandle(assignable.host, assignable.slot, handle);
        // Tested before the result is read: the number alone cannot tell a failed call from a
        // plain "not assignable".
        if (PyErr_Occurred()) return 0;
        if (ok) return 1;
        PyErr_Format(PyExc_TypeError, "can't build %s value from '%s'", what, Py_TYPE(obj)->tp_name);
        return 0;
    }
    // The handle converter gives 0 both for an object that is not a .NET one and for a real
    // failure; only a pending exception tells them apart.
    if (PyErr_Occurred()) return 0;
    // Three outcomes: negative is an error already set, positive refuses the object, and zero lets
    // the list and sequence tests go on.
    const int refused = PyShList_IsNoCollection(obj);
    if (refused < 0) return 0;
    if (refused) {
        PyErr_Format(PyExc_TypeError, "can't build %s value from '%s'", what, Py_TYPE(obj)->tp_name);
        return 0;
    }
    // Must come before the sequence test, which a list would also pass and then be sent as
    // kHandlePySequence.
    if (PyList_Check(obj)) {
        out->kind = kHandlePyDriven;
        out->value = obj;
        return 1;
    }
    if (has_sequence_length(obj)) {
        out->kind = kHandlePySequence;
        out->value = obj;
        return 1;
    }
    PyErr_Format(PyExc_TypeError, "can't build %s value from '%s'", what, Py_TYPE(obj)->tp_name);
    return 0;
}

namespace {

// The cast works because the type object is the first member of SeqTypeBox, so both share one
// address. It holds only for types embedded in a box; for another type object, record and state
// would be read from unrelated memory.
const SeqTypeBox& box_of_type(PyObject* type) { return *reinterpret_cast<const SeqTypeBox*>(type); }
const SeqTypeBox& box_of(PyObject* self) { return box_of_type(reinterpret_cast<PyObject*>(Py_TYPE(self))); }
const PyShListOps& ops_of(PyObject* self) { return box_of(self).record->ops; }

// ---- the slot and method functions, for every typed type ---------------------------------------
Py_ssize_t sq_length(PyObject* self) { return fn_guarded(Py_ssize_t(-1), [&] { return PyShList_Length(ops_of(self), self); }); }
PyObject* length(PyObject* self, void*) { return guarded_obj([&] { return PyShList_LengthObject(ops_of(self), self); }); }
PyObject* sq_concat(PyObject* self, PyObject* o) { return guarded_obj([&] { return PyShList_Concat(ops_of(self), self, o); }); }
PyObject* sq_repeat(PyObject* self, Py_ssize_t n) { return guarded_obj([&] { return PyShList_Repeat(ops_of(self), self, n); }); }
// An array's repetition: by 0 or less it reads no element unless the type
// says so (then only the length is asked).
PyObject* array_repeat(PyObject* self, Py_ssize_t count) {
    return guarded_obj([&]() -> PyObject* {
        const PyShListOps& ops = ops_of(self);
        // With zero_reads false, a count of -2 checks the length and gives a new empty Python
        // list; a count of 3, or a true zero_reads, goes on to PyShList_Repeat.
        if (!box_of(self).zero_reads && count <= 0) {
            // nothing to copy: the length is asked, no element is read
            if (PyShList_Length(ops, self) < 0) return nullptr;
            return PyList_New(0);
        }
        return PyShList_Repeat(ops, self, count);
    });
}
PyObject* sq_item(PyObject* self, Py_ssize_t i) { return guarded_obj([&] { return PyShList_Item(ops_of(self), self, i); }); }
// CPython uses this slot for deletion too, with a null v, which is passed on unchanged.
int sq_ssitem(PyObject* self, Py_ssize_t i, PyObject* v) {
    return fn_guarded(-1, [&] { return PyShList_AssItem(ops_of(self), self, i, v); });
}
int sq_contains(PyObject* self, PyObject* v) { return fn_guarded(-1, [&] { return PyShList_Contains(ops_of(self), self, v); }); }
PyObject* sq_inplace_concat(PyObject* self, PyObject* o) {
    return guarded_obj([&] { return PyShList_InplaceConcat(ops_of(self), self, o); });
}
PyObject* sq_inplace_repeat(PyObject* self, Py_ssize_t n) {
    return guarded_obj([&] { return PyShList_InplaceRepeat(ops_of(self), self, n); });
}
PyObject* mp_subscript(PyObject* self, PyObject* key) {
    return guarded_obj([&] { return PyShList_Subscript(ops_of(self), self, key); });
}
int mp_ssubscript(PyObject* self, PyObject* key, PyObject* v) {
    return fn_guarded(-1, [&] { return PyShList_AssSubscript(ops_of(self), self, key, v); });
}
}  // namespace

// Copying an array is repeating it once; a count of 1 never takes the empty-list shortcut.
PyObject* seq_array_copy(PyObject* self, PyObject*) { return array_repeat(self, 1); }
PyObject* seq_extend(PyObject* self, PyObject* o) { return guarded_obj([&] { return PyShList_Extend(ops_of(self), self, o); }); }
PyObject* seq_append(PyObject* self, PyObject* v) { return guarded_obj([&] { return PyShList_Append(ops_of(self), self, v); }); }
PyObject* seq_insert(PyObject* self, PyObject* a) { return guarded_obj([&] { return PyShList_Insert(ops_of(self), self, a); }); }
PyObject* seq_remove(PyObject* self, PyObject* v) { return guarded_obj([&] { return PyShList_Remove(ops_of(self), self, v); }); }
PyObject* seq_pop(PyObject* self, PyObject* a) { return guarded_obj([&] { return PyShList_Pop(ops_of(self), self, a); }); }
PyObject* seq_clear(PyObject* self, PyObject*) { return guarded_obj([&] { return PyShList_Clear(ops_of(self), self); }); }
PyObject* seq_index(PyObject* self, PyObject* a) { return guarded_obj([&] { return PyShList_Index(ops_of(self), self, a); }); }
PyObject* seq_count(PyObject* self, PyObject* v) { return guarded_obj([&] { return PyShList_Count(ops_of(self), self, v); }); }
PyObject* seq_sort(PyObject* self, PyObject* a, PyObject* k) {
    return guarded_obj([&] { return PyShList_Sort(ops_of(self), self, a, k); });
}
PyObject* seq_reverse(PyObject* self, PyObject*) { return guarded_obj([&] { return PyShList_Reverse(ops_of(self), self); }); }
PyObject* seq_copy(PyObject* self, PyObject*) { return guarded_obj([&] { return PyShList_Copy(ops_of(self), self); }); }
// Separate from sq_contains because a method returns a Python object, while the slot returns 1, 0
// or -1.
PyObject* seq_contains(PyObject* self, PyObject* v) {
    return guarded_obj([&] { return PyShList_ContainsMethod(ops_of(self), self, v); });
}

namespace {

// No instance exists yet, so the box comes from the type argument; its state goes to
// PyGn_CheckedNew along with the constructor arguments.
PyObject* tp_new(PyTypeObject* type, PyObject* args, PyObject* kwds) {
    return PyGn_CheckedNew(*box_of_type(reinterpret_cast<PyObject*>(type)).state, type, args, kwds);
}

PyGetSetDef getset[] = {{const_cast<char*>("length"), length, nullptr, nullptr, nullptr},
                        {nullptr, nullptr, nullptr, nullptr, nullptr}};
// The last two entries, the in-place ones, are null, so += and *= on an array fall back to
// sq_concat and array_repeat and rebind the name to the result.
PySequenceMethods array_sequence = {sq_length, sq_concat, array_repeat, sq_item, nullptr, sq_ssitem, nullptr, sq_contains,
                                    nullptr, nullptr};
PySequenceMethods list_sequence = {sq_length, sq_concat, sq_repeat, sq_item, nullptr, sq_ssitem, nullptr, sq_contains,
                                   sq_inplace_concat, sq_inplace_repeat};
// Python's x[key] tries the mapping slots first, so integers and slices arrive at mp_subscript;
// sq_item serves callers of PySequence_GetItem, such as the position iterator.
PyMappingMethods mapping = {sq_length, mp_subscript, mp_ssubscript};

}  // namespace

// Only arrays get a base type. The read-only kind shares list_sequence, so its in-place operators
// are present and run through the record's own entries.
void init_seq_type(SeqTypeBox& box, SeqKind kind, const char* name, PyMethodDef* methods) {
    PyTypeObject* base = kind == SeqKind::Array ? &PyShArrayWrapper_Type : nullptr;
    fn_init_collection_wrapper_type(&box.type, name, base, tp_new, methods, getset,
                                    kind == SeqKind::Array ? &array_sequence : &list_sequence, &mapping,
                                    iterate_by_position);
}

}  // namespace kavrin_generic

#include "generic_arrays.gen.inc"
