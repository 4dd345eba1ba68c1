// What the generic array, list and read-only collection wrappers share:
// validity states built from generic hosts, the class-kind argument
// converter, creation through the validity state, the C++ exception guard of
// every slot, and the filling of a generic wrapper type object.
#pragma once

#include <Python.h>

#include <cstdint>
#include <string>

#include "host/interop_abi.h"
#include "generic/array_elements.h"
#include "interop/casts.h"
#include "interop/clr_object.h"
#include "interop/collections.h"
#include "interop/collections_algorithms.h"
#include "interop/errors.h"
#include "interop/host_state.h"
#include "interop/object_values.h"

namespace kavrin_generic {

inline ClrHandle handle_of(PyObject* self) { return fn_clr_object_handle(self); }

// Folds a generic host into a state being built: when the host is unusable
// (and the state still usable), the state takes its message.
template <class Host>
void host_into_state(PyHostState& state, bool referenced) {
    if (state.invalid) return;
    const Host* host = Host::get_instance();
    if (host->is_not_valid()) state.set_invalid(host->error_msg(), referenced);
}

inline bool report_state(const PyHostState& state, std::string& message) {
    if (!state.invalid) return false;
    message = state.message;
    return true;
}

// True with TypeError raised when the state says unusable; building the
// state (once) copies messages, and a failure there is a Python error.
template <const PyHostState& (*State)()>
bool state_invalid() {
    try {
        return State().check_and_raise();
    } catch (...) {
        fn_set_py_error_from_cpp_exception();
        return true;
    }
}

template <bool (*Invalid)()>
PyObject* checked_new(PyTypeObject* type, PyObject* args, PyObject* kwds) {
    if (Invalid()) return nullptr;
    return PyType_GenericNew(type, args, kwds);
}

// "btp_IsAssignable" of a host, by its slot.
template <class Host, size_t Slot>
int32_t assignable_entry(ClrHandle handle) {
    return Host::get_instance()->template entry<int32_t (*)(ClrHandle)>(Slot)(handle);
}

inline bool has_sequence_length(PyObject* obj) {
    PyTypeObject* type = Py_TYPE(obj);
    return PySequence_Check(obj) && type->tp_as_sequence && type->tp_as_sequence->sq_length;
}

// The converter of a class-kind collection argument (T[], List<T>): None;
// an instance of the own type (`own`, may be null) by its handle, without a
// call; any other .NET reference object when the state is usable and .NET
// reports it assignable; a Python list (kind 2); a sequence with a length
// slot (kind 3); otherwise TypeError "can't build <what> value from '%s'".
inline int class_kind_converter(PyObject* obj, VariantArg* out, PyTypeObject* own, bool (*invalid)(),
                                int32_t (*is_assignable)(ClrHandle), const char* what) {
    if (obj == Py_None) {
        out->kind = kHandleRefObject;
        out->value = nullptr;
        return 1;
    }
    if (own && PyObject_TypeCheck(obj, own)) {
        out->kind = kHandleRefObject;
        out->value = handle_of(obj);
        return 1;
    }
    ClrHandle handle = nullptr;
    if (fn_conv_py_obj_to_clr_refobj_not_null_handle(obj, &handle)) {
        out->kind = kHandleRefObject;
        out->value = handle;
        if (invalid()) return 0;
        const int32_t assignable = is_assignable(handle);
        if (PyErr_Occurred()) return 0;
        if (assignable) return 1;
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

// No C++ exception leaves a slot: bad_alloc becomes MemoryError, anything
// else RuntimeError.
template <class R, class F>
R guarded(R failure, F&& body) {
    try {
        return body();
    } catch (...) {
        fn_set_py_error_from_cpp_exception();
        return failure;
    }
}
template <class F>
PyObject* guarded_obj(F&& body) {
    return guarded<PyObject*>(nullptr, body);
}

#define KAVRIN_GENERIC_METHOD(name, fn, flags) {name, (PyCFunction)(void (*)(void))(fn), flags, nullptr}

// Iteration by position, until the module that readies the type puts the
// IEnumerable function of its tag in the iteration slot (never the slot of
// the base type).
inline PyObject* iterate_by_position(PyObject* self) { return PySeqIter_New(self); }

// A generic wrapper type: Python's default repr and str, the core's
// deallocator, hash and comparison, the constructor fault as init, not
// subclassable. Its iteration slot is the IEnumerable function of its tag,
// set by the module that readies it.
inline void init_generic_type(PyTypeObject* type, const char* name, PyTypeObject* base, newfunc tp_new,
                              PyMethodDef* methods, PyGetSetDef* getset, PySequenceMethods* sequence,
                              PyMappingMethods* mapping) {
    ClrWrapperTypeSpec spec;
    spec.name = name;
    spec.str_slot = false;
    spec.base = base;
    spec.methods = methods;
    spec.getset = getset;
    spec.tp_new = tp_new;
    fn_init_clr_wrapper_type(type, spec);
    type->tp_as_sequence = sequence;
    type->tp_as_mapping = mapping;
    type->tp_iter = iterate_by_position;
}

// One generic wrapper type of this subsystem, as the module readies and adds
// it: the attribute name, the type object, and whether its interface sets
// hold the String interfaces (_IListWrapper_CBE911FC, _IterableWrapper_CBE911FC)
// besides _IListWrapper, _IColWrapper and _IterableWrapper.
struct GenericCollectionTypeEntry {
    const char* short_name;
    PyTypeObject* type;
    bool string_interfaces;
};

}  // namespace kavrin_generic
