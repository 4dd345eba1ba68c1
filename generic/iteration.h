// The IEnumerable<T> and IEnumerator<T> instantiations: the enumerator
// wrappers `_IterWrapper_<tag>` (a Python iterator whose elements arrive in
// the element slot form of their type), the enumerable wrappers
// `_IterableWrapper_<tag>`, the iteration slot that every enumerable type of
// one element tag carries, the enumerable argument converters, the validity
// records and queries, and the cast methods of both kinds.
//
// The behaviour is written once here, as templates over the generic host
// class of the instantiation and its element trait; the generator
// instantiates them per bound element tag (generic_iteration.gen.inc) and
// declares what other code uses (generic_iteration.gen.h, included below).
#pragma once

#include <Python.h>

#include <cstdint>
#include <string>

#include "generic/iteration_elements.h"
#include "generic_hosts.gen.h"
#include "host/interop_abi.h"
#include "interop/casts.h"
#include "interop/clr_object.h"
#include "interop/collections_algorithms.h"
#include "interop/errors.h"
#include "interop/host_state.h"
#include "interop/markers.h"
#include "interop/object_values.h"
#include "interop/protocols.h"

#include "generic_iteration.gen.h"

namespace gn_iteration {

typedef int32_t (*type_of_t)(ClrHandle* out);
typedef int32_t (*cast_t)(const VariantArg* src, ClrHandle* out);
typedef int32_t (*is_assignable_t)(const VariantArg* src);
typedef int32_t (*get_enumerator_t)(ClrHandle enumerable, PyObjectOutArg* out);

// The host singleton, or null with the C++ failure as a Python error.
template <class Host>
const Host* host_or_error() {
    try {
        return Host::get_instance();
    } catch (abi::__forced_unwind&) {
        throw;
    } catch (...) {
        fn_set_py_error_from_cpp_exception();
        return nullptr;
    }
}

// A validity query: the host alone. Its message replaces `message` when the
// host is not valid; a host that cannot be made counts as not valid.
template <class Host>
bool host_is_not_valid(std::string& message) {
    try {
        const Host* host = Host::get_instance();
        if (!host->is_not_valid()) return false;
        message = host->error_msg();
        return true;
    } catch (abi::__forced_unwind&) {
        throw;
    } catch (...) {
        try {
            message = "the generic host could not be made";
        } catch (...) {
        }
        return true;
    }
}

// The validity record of a type: built once from its own host and, for the
// enumerator types, the disposable protocol host it refers to. A build that
// throws leaves nothing behind and is tried again by the next call.
template <class Host, bool kRefersToDisposable>
const PyHostState* host_state() {
    try {
        static const PyHostState state = [] {
            PyHostState s;
            const Host* host = Host::get_instance();
            if (host->is_not_valid()) {
                s.set_invalid(host->error_msg(), false);
            } else if (kRefersToDisposable) {
                std::string message;
                if (wrpPye_bltp_idisposable_is_not_valid(message)) s.set_invalid(message, true);
            }
            return s;
        }();
        return &state;
    } catch (abi::__forced_unwind&) {
        throw;
    } catch (...) {
        fn_set_py_error_from_cpp_exception();
        return nullptr;
    }
}

// true with TypeError pending when the type must not be used.
template <class Host, bool kRefersToDisposable>
bool invalidate() {
    const PyHostState* state = host_state<Host, kRefersToDisposable>();
    return !state || state->check_and_raise();
}

// A failed .NET call whose entry left no error would pass as a result.
inline PyObject* fail_without_error(const char* what, int32_t status) {
    if (!PyErr_Occurred()) PyErr_Format(PyExc_RuntimeError, "%s (status %d)", what, static_cast<int>(status));
    return nullptr;
}

inline int refuse_enumerable(PyObject* obj) {
    PyErr_Format(PyExc_TypeError, "can't build IEnumerable value from '%s'", Py_TYPE(obj)->tp_name);
    return 0;
}

// The cast entries of a generic host, at their slots, in the form the cast
// methods of interop/casts.h call them.
template <class Host, int kTypeOf, int kCastTo, int kCastAs, int kIsAssignable>
struct CastAccess {
    static const CastAccess* get_instance() {
        static const CastAccess access;
        return &access;
    }
    static const Host* host() { return Host::get_instance(); }
    int32_t btp_TypeOf(ClrHandle* out) const { return host()->template entry<type_of_t>(kTypeOf)(out); }
    int32_t btp_CastTo(const VariantArg* src, ClrHandle* out) const {
        return host()->template entry<cast_t>(kCastTo)(src, out);
    }
    int32_t btp_CastAs(const VariantArg* src, ClrHandle* out) const {
        return host()->template entry<cast_t>(kCastAs)(src, out);
    }
    int32_t btp_IsAssignable(const VariantArg* src) const {
        return host()->template entry<is_assignable_t>(kIsAssignable)(src);
    }
};

// ---- IEnumerator<T> ------------------------------------------------------------------
// Entries: "MoveNext", "btp_TypeOf", "btp_CastTo", "btp_CastAs", "btp_IsAssignable".
template <class Host, class Element, PyTypeObject* Type>
struct Enumerator {
    using Slot = typename Element::Slot;
    typedef int32_t (*move_next_t)(ClrHandle enumerator, Slot* element);

    static bool invalidate() { return gn_iteration::invalidate<Host, true>(); }
    static bool is_not_valid(std::string& message) { return host_is_not_valid<Host>(message); }

    static PyObject* tp_new(PyTypeObject* type, PyObject*, PyObject*) {
        if (invalidate()) return nullptr;
        // zero-filled: the handle is null until a converter stores one
        return PyType_GenericNew(type, nullptr, nullptr);
    }

    static PyObject* iter(PyObject* self) {
        Py_INCREF(self);
        return self;
    }

    // Every object was made through tp_new, whose check bound the host.
    static PyObject* iternext(PyObject* self) {
        const Host* host = host_or_error<Host>();
        if (!host) return nullptr;
        Slot element;
        Element::preset(element);
        const int32_t status = host->template entry<move_next_t>(0)(fn_clr_object_handle(self), &element);
        if (PyErr_Occurred()) {
            if (status == 0) Element::discard(element);
            return nullptr;
        }
        if (status == 0) return Element::to_py(element);
        if (status == 1) {
            PyErr_SetNone(PyExc_StopIteration);
            return nullptr;
        }
        return fail_without_error("the .NET enumerator failed", status);
    }

    using Casts = PyShCastMethods<CastAccess<Host, 1, 2, 3, 4>, PyShCastKind::InterfaceProtocol, Type, invalidate>;

    static PyMethodDef methods[];

    static void fill(const char* name) {
        ClrWrapperTypeSpec spec;
        spec.name = name;
        spec.str_slot = false;
        spec.methods = methods;
        spec.tp_new = tp_new;
        fn_init_clr_wrapper_type(Type, spec);
        Type->tp_iter = iter;
        Type->tp_iternext = iternext;
    }
};

template <class Host, class Element, PyTypeObject* Type>
PyMethodDef Enumerator<Host, Element, Type>::methods[] = {
    KAVRIN_CAST_METHOD_TYPE_OF(Casts),
    KAVRIN_CAST_METHOD_CAST_TO(Casts),
    KAVRIN_CAST_METHOD_CAST_FROM(Casts),
    KAVRIN_CAST_METHOD_REINTERPRET_OBJ(Casts),
    KAVRIN_CAST_METHOD_CAST_AS(Casts),
    KAVRIN_CAST_METHOD_IS_ASSIGNABLE(Casts),
    KAVRIN_CLR_GET_TYPE_METHOD,
    KAVRIN_IDISPOSABLE_METHODS,
    {nullptr, nullptr, 0, nullptr},
};

// ---- IEnumerable<T> ------------------------------------------------------------------
// Entries: "GetEnumerator", then "btp_IsAssignable" at kIsAssignable (the
// assignable and full instantiations; -1 for none), and for the full ones
// the cast entries in slots 1 to 4.
template <class Host, int kIsAssignable, PyTypeObject* IterType>
struct Enumerable {
    static bool invalidate() { return gn_iteration::invalidate<Host, false>(); }
    static bool is_not_valid(std::string& message) { return host_is_not_valid<Host>(message); }

    // The iteration slot: a new enumerator from .NET, as `_IterWrapper_<tag>`
    // (or the registered type of its run-time class when that lists it among
    // its implicit interfaces); None for a null enumerator.
    static PyObject* iter(PyObject* self) {
        const Host* host = host_or_error<Host>();
        if (!host) return nullptr;
        PyObjectOutArg out = {nullptr, 0};
        const int32_t status = host->template entry<get_enumerator_t>(0)(fn_clr_object_handle(self), &out);
        if (PyErr_Occurred() || status < 0) {
            fn_release_clr_handle(out.handle, false, nullptr);
            return fail_without_error("the .NET enumerable gave no enumerator", status);
        }
        return fn_conv_clr_ifcimpl_to_py_ifcimpl(out, IterType);
    }

    static int32_t is_assignable(const VariantArg* arg) {
        return Host::get_instance()->template entry<is_assignable_t>(kIsAssignable)(arg);
    }

    // The path of a wrapped .NET object: only .NET's assignability answer decides.
    static int convert_wrapper(PyObject* obj, const VariantArg& wrapped, VariantArg* arg) {
        if (invalidate()) return 0;
        const int32_t assignable = is_assignable(&wrapped);
        if (PyErr_Occurred()) return 0;
        if (!assignable) return refuse_enumerable(obj);
        *arg = wrapped;
        return 1;
    }

    // Any other iterable crosses as itself (kind 2); a str or an enum.Flag
    // member does not.
    static int convert_iterable(PyObject* obj, VariantArg* arg) {
        const int refused = PyShList_IsNoCollection(obj);
        if (refused < 0) return 0;
        if (refused || !PyShlObject_HasIter(obj)) return refuse_enumerable(obj);
        arg->kind = kHandlePyDriven;
        arg->value = obj;
        return 1;
    }

    // The converter of the element types without a Python type of their own.
    static int convert_plain(PyObject* obj, void* out) {
        VariantArg* arg = static_cast<VariantArg*>(out);
        if (obj == Py_None) {
            arg->kind = kHandleRefObject;
            arg->value = nullptr;
            return 1;
        }
        VariantArg wrapped = {kHandleRefObject, nullptr};
        if (fn_conv_py_obj_to_clr_gen_not_null_handle(obj, &wrapped)) return convert_wrapper(obj, wrapped, arg);
        if (PyErr_Occurred()) return 0;
        return convert_iterable(obj, arg);
    }

    // The converter of the element types with `_IterableWrapper_<tag>`
    // (`Type`): its objects, and this module's wrappers that list it in
    // their interface set, pass without asking .NET.
    template <PyTypeObject* Type>
    static int convert_typed(PyObject* obj, void* out) {
        VariantArg* arg = static_cast<VariantArg*>(out);
        if (obj == Py_None) {
            arg->kind = kHandleRefObject;
            arg->value = nullptr;
            return 1;
        }
        if (Py_TYPE(obj) == Type) {
            arg->kind = kHandleRefObject;
            return fn_clr_arg_handle(obj, &arg->value) ? 1 : 0;
        }
        int kind = 0;
        if (fn_is_this_module_clr_instance(obj, &kind) && fn_contains_additional_ifc_markattr(obj, Type)) {
            arg->kind = kind == 1 ? kHandleStruct : kHandleRefObject;
            return fn_clr_arg_handle(obj, &arg->value) ? 1 : 0;
        }
        VariantArg wrapped = {kHandleRefObject, nullptr};
        if (fn_conv_py_obj_to_clr_gen_not_null_handle(obj, &wrapped)) return convert_wrapper(obj, wrapped, arg);
        if (PyErr_Occurred()) return 0;
        return convert_iterable(obj, arg);
    }
};

// `_IterableWrapper_<tag>`: the full instantiations (cast entries in slots 1 to 4).
template <class Host, PyTypeObject* Type, PyObject* (*IterSlot)(PyObject*), PyTypeObject* IterType>
struct EnumerableWrapper {
    using Base = Enumerable<Host, 4, IterType>;

    static PyObject* tp_new(PyTypeObject* type, PyObject*, PyObject*) {
        if (Base::invalidate()) return nullptr;
        return PyType_GenericNew(type, nullptr, nullptr);
    }

    using Casts =
        PyShCastMethods<CastAccess<Host, 1, 2, 3, 4>, PyShCastKind::InterfaceProtocol, Type, Base::invalidate>;

    static PyMethodDef methods[];

    static void fill(const char* name) {
        ClrWrapperTypeSpec spec;
        spec.name = name;
        spec.str_slot = false;
        spec.methods = methods;
        spec.tp_new = tp_new;
        fn_init_clr_wrapper_type(Type, spec);
        Type->tp_iter = IterSlot;
    }
};

template <class Host, PyTypeObject* Type, PyObject* (*IterSlot)(PyObject*), PyTypeObject* IterType>
PyMethodDef EnumerableWrapper<Host, Type, IterSlot, IterType>::methods[] = {
    KAVRIN_CAST_METHOD_TYPE_OF(Casts),
    KAVRIN_CAST_METHOD_CAST_TO(Casts),
    KAVRIN_CAST_METHOD_CAST_FROM(Casts),
    KAVRIN_CAST_METHOD_REINTERPRET_OBJ(Casts),
    KAVRIN_CAST_METHOD_CAST_AS(Casts),
    KAVRIN_CAST_METHOD_IS_ASSIGNABLE(Casts),
    KAVRIN_CLR_GET_TYPE_METHOD,
    {nullptr, nullptr, 0, nullptr},
};

// Runs a type filler when the library is loaded, so that the type objects
// are complete before any module readies them.
struct TypeFiller {
    TypeFiller(void (*fill)(const char*), const char* name) { fill(name); }
};

}  // namespace gn_iteration
