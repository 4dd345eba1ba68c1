// The generic array, List<T> and read-only collection wrappers: the slot
// and method functions over a record and the class-kind converter, shared
// by every instantiation, then the generated records and types
// (build/generated/generic_arrays.gen.inc).
#include "generic/array_common.h"

#include "interop/errors.h"

namespace kavrin_generic {

namespace {

bool has_sequence_length(PyObject* obj) {
    PyTypeObject* type = Py_TYPE(obj);
    return PySequence_Check(obj) && type->tp_as_sequence && type->tp_as_sequence->sq_length;
}

// No C++ exception leaves a slot: bad_alloc becomes MemoryError, anything
// else RuntimeError.
template <class R, class F>
R guarded(R failure, F&& body) {
    try {
        return body();
    } catch (abi::__forced_unwind&) {
        throw;
    } catch (...) {
        fn_set_py_error_from_cpp_exception();
        return failure;
    }
}
template <class F>
PyObject* guarded_obj(F&& body) {
    return guarded<PyObject*>(nullptr, body);
}

PyObject* iterate_by_position(PyObject* self) { return PySeqIter_New(self); }

}  // namespace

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
        if (PyGn_StateInvalid(state)) return 0;
        const int32_t ok = PyGn_IsAssignableHandle(assignable.host, assignable.slot, handle);
        if (PyErr_Occurred()) return 0;
        if (ok) return 1;
        PyErr_Format(PyExc_TypeError, "can't build %s value from '%s'", what, Py_TYPE(obj)->tp_name);
        return 0;
    }
    if (PyErr_Occurred()) return 0;
    const int refused = PyShList_IsNoCollection(obj);
    if (refused < 0) return 0;
    if (refused) {
        PyErr_Format(PyExc_TypeError, "can't build %s value from '%s'", what, Py_TYPE(obj)->tp_name);
        return 0;
    }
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

Py_ssize_t seq_sq_length(const PyGnSeqRecord& r, PyObject* self) {
    return guarded(Py_ssize_t(-1), [&] { return PyShList_Length(r.ops, self); });
}
PyObject* seq_length(const PyGnSeqRecord& r, PyObject* self) {
    return guarded_obj([&] { return PyShList_LengthObject(r.ops, self); });
}
PyObject* seq_sq_concat(const PyGnSeqRecord& r, PyObject* self, PyObject* o) {
    return guarded_obj([&] { return PyShList_Concat(r.ops, self, o); });
}
PyObject* seq_sq_repeat(const PyGnSeqRecord& r, PyObject* self, Py_ssize_t n) {
    return guarded_obj([&] { return PyShList_Repeat(r.ops, self, n); });
}
PyObject* seq_array_repeat(const PyGnSeqRecord& r, bool zero_reads, PyObject* self, Py_ssize_t count) {
    return guarded_obj([&]() -> PyObject* {
        if (!zero_reads && count <= 0) {
            // nothing to copy: the length is asked, no element is read
            if (PyShList_Length(r.ops, self) < 0) return nullptr;
            return PyList_New(0);
        }
        return PyShList_Repeat(r.ops, self, count);
    });
}
PyObject* seq_sq_item(const PyGnSeqRecord& r, PyObject* self, Py_ssize_t i) {
    return guarded_obj([&] { return PyShList_Item(r.ops, self, i); });
}
int seq_sq_ssitem(const PyGnSeqRecord& r, PyObject* self, Py_ssize_t i, PyObject* v) {
    return guarded(-1, [&] { return PyShList_AssItem(r.ops, self, i, v); });
}
int seq_sq_contains(const PyGnSeqRecord& r, PyObject* self, PyObject* v) {
    return guarded(-1, [&] { return PyShList_Contains(r.ops, self, v); });
}
PyObject* seq_sq_inplace_concat(const PyGnSeqRecord& r, PyObject* self, PyObject* o) {
    return guarded_obj([&] { return PyShList_InplaceConcat(r.ops, self, o); });
}
PyObject* seq_sq_inplace_repeat(const PyGnSeqRecord& r, PyObject* self, Py_ssize_t n) {
    return guarded_obj([&] { return PyShList_InplaceRepeat(r.ops, self, n); });
}
PyObject* seq_mp_subscript(const PyGnSeqRecord& r, PyObject* self, PyObject* key) {
    return guarded_obj([&] { return PyShList_Subscript(r.ops, self, key); });
}
int seq_mp_ssubscript(const PyGnSeqRecord& r, PyObject* self, PyObject* key, PyObject* v) {
    return guarded(-1, [&] { return PyShList_AssSubscript(r.ops, self, key, v); });
}
PyObject* seq_extend(const PyGnSeqRecord& r, PyObject* self, PyObject* o) {
    return guarded_obj([&] { return PyShList_Extend(r.ops, self, o); });
}
PyObject* seq_append(const PyGnSeqRecord& r, PyObject* self, PyObject* v) {
    return guarded_obj([&] { return PyShList_Append(r.ops, self, v); });
}
PyObject* seq_insert(const PyGnSeqRecord& r, PyObject* self, PyObject* a) {
    return guarded_obj([&] { return PyShList_Insert(r.ops, self, a); });
}
PyObject* seq_remove(const PyGnSeqRecord& r, PyObject* self, PyObject* v) {
    return guarded_obj([&] { return PyShList_Remove(r.ops, self, v); });
}
PyObject* seq_pop(const PyGnSeqRecord& r, PyObject* self, PyObject* a) {
    return guarded_obj([&] { return PyShList_Pop(r.ops, self, a); });
}
PyObject* seq_clear(const PyGnSeqRecord& r, PyObject* self) {
    return guarded_obj([&] { return PyShList_Clear(r.ops, self); });
}
PyObject* seq_index(const PyGnSeqRecord& r, PyObject* self, PyObject* a) {
    return guarded_obj([&] { return PyShList_Index(r.ops, self, a); });
}
PyObject* seq_count(const PyGnSeqRecord& r, PyObject* self, PyObject* v) {
    return guarded_obj([&] { return PyShList_Count(r.ops, self, v); });
}
PyObject* seq_sort(const PyGnSeqRecord& r, PyObject* self, PyObject* a, PyObject* k) {
    return guarded_obj([&] { return PyShList_Sort(r.ops, self, a, k); });
}
PyObject* seq_reverse(const PyGnSeqRecord& r, PyObject* self) {
    return guarded_obj([&] { return PyShList_Reverse(r.ops, self); });
}
PyObject* seq_copy(const PyGnSeqRecord& r, PyObject* self) {
    return guarded_obj([&] { return PyShList_Copy(r.ops, self); });
}
PyObject* seq_contains(const PyGnSeqRecord& r, PyObject* self, PyObject* v) {
    return guarded_obj([&] { return PyShList_ContainsMethod(r.ops, self, v); });
}

void init_list_like_type(PyTypeObject* type, const char* name, PyTypeObject* base, newfunc tp_new,
                         PyMethodDef* methods, PyGetSetDef* getset, PySequenceMethods* sequence,
                         PyMappingMethods* mapping, const SeqSlots& s) {
    getset[0].get = s.length;
    sequence->sq_length = s.sq_length;
    mapping->mp_length = s.sq_length;
    sequence->sq_concat = s.sq_concat;
    sequence->sq_repeat = s.sq_repeat;
    sequence->sq_item = s.sq_item;
    sequence->sq_ass_item = s.sq_ssitem;
    sequence->sq_contains = s.sq_contains;
    sequence->sq_inplace_concat = s.sq_inplace_concat;
    sequence->sq_inplace_repeat = s.sq_inplace_repeat;
    mapping->mp_subscript = s.mp_subscript;
    mapping->mp_ass_subscript = s.mp_ssubscript;
    fn_init_collection_wrapper_type(type, name, base, tp_new, methods, getset, sequence, mapping, iterate_by_position);
}

}  // namespace kavrin_generic

#include "generic_arrays.gen.inc"
