/*
 * Gives .NET disposables, enumerators and enumerables the matching Python behaviour: context
 * manager, iterator and iterable. Each of the three wrapper types has a host class whose validity
 * is checked before its entries are called with the wrapper's handle. Iterating a wrapped
 * enumerable asks .NET for an enumerator, wraps it, and then calls MoveNext once per item until
 * the end is reported. The argument converter at the end works the other way and lets .NET receive
 * either a wrapped enumerable or a plain Python iterable. The type objects are filled while the
 * library loads.
 */
#include "interop/protocols.h"

#include <exception>

#include "interop/casts.h"
#include "interop/collections_algorithms.h"
#include "interop/errors.h"
#include "interop/host_state.h"
#include "interop/markers.h"
#include "interop/siblings.h"
#include "interop/type_registry.h"

// ---- host classes --------------------------------------------------------------------

const char PyHost_ph_Disposable::kClassName[] = "Kavrin.WrpGen.Interop.SiApiDisposable";
const char* const PyHost_ph_Disposable::kEntryNames[4] = {"btp_IsAssignable", "btp_TypeOf", "btp_CastTo",
                                                          "btp_CastAs"};

const char PyHost_ph_Iter::kClassName[] = "Kavrin.WrpGen.Interop.SiApiEnumerator";
const char* const PyHost_ph_Iter::kEntryNames[5] = {"MoveNext", "btp_IsAssignable", "btp_TypeOf", "btp_CastTo",
                                                    "btp_CastAs"};

const char PyHost_ph_Iterable::kClassName[] = "Kavrin.WrpGen.Interop.SiApiEnumerable";
const char* const PyHost_ph_Iterable::kEntryNames[6] = {
    "GetEnumerator", "CreateInstanceFromPyIterable", "btp_IsAssignable", "btp_TypeOf", "btp_CastTo", "btp_CastAs",
};

namespace {

// The validity state of a protocol: its own host only. Made once; a host
// whose construction throws (no memory) is reported, and asked again next time.
template <class Host>
const PyHostState* protocol_state() {
    return fn_guarded<const PyHostState*>(nullptr, [] {
        static const PyHostState state = fn_make_host_state<Host>();
        return &state;
    });
}

// True means unusable, so callers return at once and leave the error to Python. A null state
// counts as unusable too: the guard returns it when building the state threw.
template <class Host>
bool invalidate() {
    const PyHostState* state = protocol_state<Host>();
    return !state || state->check_and_raise();
}

// The counterpart of invalidate for callers that want the reason as text: message is written only
// when true is returned. A host that cannot be constructed counts as not valid instead of letting
// the exception out.
template <class Host>
bool is_not_valid(std::string& message) {
    try {
        const Host* host = Host::get_instance();
        if (!host->is_not_valid()) return false;
        message = host->error_msg();
        return true;
    } KAVRIN_CATCH_ALL {
        message = "the protocol host could not be made";
        return true;
    }
}

// The host, or null with TypeError (its message) when it is unusable.
template <class Host>
const Host* usable_host() {
    if (invalidate<Host>()) return nullptr;
    return Host::get_instance();
}

template <class Host>
PyObject* protocol_new(PyTypeObject* type) {
    // make_wrapper calls tp_new as well, so an unusable host stops the wrapping of .NET results
    // and not just construction from Python.
    if (invalidate<Host>()) return nullptr;
    // Generic allocation zero-fills: the handle is null until one is stored.
    return PyType_GenericNew(type, nullptr, nullptr);
}

PyObject* idisposable_tp_new(PyTypeObject* type, PyObject*, PyObject*) {
    return protocol_new<PyHost_ph_Disposable>(type);
}
PyObject* iter_tp_new(PyTypeObject* type, PyObject*, PyObject*) { return protocol_new<PyHost_ph_Iter>(type); }
PyObject* iterable_tp_new(PyTypeObject* type, PyObject*, PyObject*) {
    return protocol_new<PyHost_ph_Iterable>(type);
}

int refuse_iterable(PyObject* obj) {
    PyErr_Format(PyExc_TypeError, "can't build IEnumerable value from '%s'", Py_TYPE(obj)->tp_name);
    return 0;
}

// ---- the wrapper types ----------------------------------------------------------------

using DisposableCasts = PyShCastMethods<PyHost_ph_Disposable, PyShCastKind::InterfaceProtocol,
                                        &PyShIDisposableWrapper_Type, wrpPye_uafn_idisposable_invalidate>;
using IterCasts =
    PyShCastMethods<PyHost_ph_Iter, PyShCastKind::InterfaceProtocol, &PyShIterWrapper_Type, wrpPye_uafn_iter_invalidate>;
using IterableCasts = PyShCastMethods<PyHost_ph_Iterable, PyShCastKind::InterfaceProtocol,
                                      &PyShIterableWrapper_Type, wrpPye_uafn_iterable_invalidate>;

// A type object keeps pointing at its method table, so these tables need static storage; the null
// entry marks the end.
PyMethodDef idisposable_methods[] = {
    KAVRIN_IDISPOSABLE_METHODS,
    KAVRIN_PROTOCOL_CAST_METHODS(DisposableCasts),
    {nullptr, nullptr, 0, nullptr},
};

PyMethodDef iter_methods[] = {
    KAVRIN_PROTOCOL_CAST_METHODS(IterCasts),
    {nullptr, nullptr, 0, nullptr},
};

PyMethodDef iterable_methods[] = {
    KAVRIN_PROTOCOL_CAST_METHODS(IterableCasts),
    {nullptr, nullptr, 0, nullptr},
};

// Fills the three type objects when the library is loaded, so that they are
// complete before any module initialisation readies them.
struct FillProtocolTypes {
    FillProtocolTypes() {
        // One spec serves all three types. str_slot keeps its value throughout, while name,
        // methods and tp_new must be replaced before each call, or a type would get those of the
        // previous one.
        ClrWrapperTypeSpec spec;
        spec.str_slot = false;  // Python's default representation

        spec.name = "kavrin.email._wrpgen._interop._IDisposableWrapper";
        spec.methods = idisposable_methods;
        spec.tp_new = idisposable_tp_new;
        fn_init_clr_wrapper_type(&PyShIDisposableWrapper_Type, spec);

        spec.name = "kavrin.email._wrpgen._interop._IterWrapper";
        spec.methods = iter_methods;
        spec.tp_new = iter_tp_new;
        fn_init_clr_wrapper_type(&PyShIterWrapper_Type, spec);
        // iter() accepts only an object with tp_iternext, and tp_iter lets the iterator itself
        // stand in a for loop, so both slots are needed. The iterable type below gets tp_iter
        // alone, and each loop over it asks for an enumerator.
        PyShIterWrapper_Type.tp_iter = wrpPye_bltp_iter_iter;
        PyShIterWrapper_Type.tp_iternext = wrpPye_bltp_iter_iternext;

        spec.name = "kavrin.email._wrpgen._interop._IterableWrapper";
        spec.methods = iterable_methods;
        spec.tp_new = iterable_tp_new;
        fn_init_clr_wrapper_type(&PyShIterableWrapper_Type, spec);
        PyShIterableWrapper_Type.tp_iter = wrpPye_bltp_iterable_iter;
    }
};

}  // namespace

PyTypeObject PyShIDisposableWrapper_Type = {PyVarObject_HEAD_INIT(nullptr, 0)};
PyTypeObject PyShIterWrapper_Type = {PyVarObject_HEAD_INIT(nullptr, 0)};
PyTypeObject PyShIterableWrapper_Type = {PyVarObject_HEAD_INIT(nullptr, 0)};

namespace {
// The constructor runs during dynamic initialisation, when the constant-initialised type objects
// above already have their headers. Keep this below the method tables: definitions in one source
// file are initialised from top to bottom.
const FillProtocolTypes fill_protocol_types;
}

// ---- validity -------------------------------------------------------------------------

bool wrpPye_uafn_idisposable_invalidate() { return invalidate<PyHost_ph_Disposable>(); }
bool wrpPye_uafn_iter_invalidate() { return invalidate<PyHost_ph_Iter>(); }
bool wrpPye_uafn_iterable_invalidate() { return invalidate<PyHost_ph_Iterable>(); }

bool wrpPye_bltp_idisposable_is_not_valid(std::string& message) { return is_not_valid<PyHost_ph_Disposable>(message); }
bool wrpPye_bltp_iter_is_not_valid(std::string& message) { return is_not_valid<PyHost_ph_Iter>(message); }
bool wrpPye_bltp_iterable_is_not_valid(std::string& message) { return is_not_valid<PyHost_ph_Iterable>(message); }

// ---- context manager ------------------------------------------------------------------

PyObject* wrpPye_bltp_idisposable_enter(PyObject* self, PyObject*) {
    Py_INCREF(self);
    return self;
}

PyObject* wrpPye_bltp_idisposable_exit(PyObject* self, PyObject*) {
    // An error raised here takes the place of an exception from the with-body. The second test
    // catches a dispose that reported success but left a Python error pending.
    if (!fn_dispose_clr_object(fn_clr_object_handle(self))) return nullptr;
    if (PyErr_Occurred()) return nullptr;
    // Never True: an exception of the with-body propagates.
    Py_RETURN_NONE;
}

// ---- iteration ---------------------------------------------------------------------------

PyObject* wrpPye_bltp_iter_iter(PyObject* self) {
    Py_INCREF(self);
    return self;
}

PyObject* wrpPye_bltp_iter_iternext(PyObject* self) {
    const PyHost_ph_Iter* host = usable_host<PyHost_ph_Iter>();
    if (!host) return nullptr;
    PyObject* item = nullptr;
    // One call both advances and delivers: status 0 brings an item, 1 means the end, anything else
    // a failure. Two items give 0, 0, 1, so the third call raises StopIteration.
    int32_t status = host->MoveNext(fn_clr_object_handle(self), &item);
    // A pending error outranks the status, and an item delivered along with it has to be dropped.
    if (PyErr_Occurred()) {
        Py_XDECREF(item);
        return nullptr;
    }
    if (status == 0) {
        // A null return without an error would tell Python that the iteration is over, so the rest
        // of the items would be missed.
        if (!item) Py_RETURN_NONE;  // a null item is None
        return item;
    }
    Py_XDECREF(item);
    if (status == 1) {
        PyErr_SetNone(PyExc_StopIteration);
        return nullptr;
    }
    // A failure without an error would end the iteration silently.
    PyErr_Format(PyExc_RuntimeError, "the .NET enumerator failed (status %d)", static_cast<int>(status));
    return nullptr;
}

PyObject* wrpPye_bltp_iterable_iter(PyObject* self) {
    const PyHost_ph_Iterable* host = usable_host<PyHost_ph_Iterable>();
    if (!host) return nullptr;
    PyObjectOutArg out = {nullptr, 0};
    int32_t status = host->GetEnumerator(fn_clr_object_handle(self), &out);
    // A handle may have been delivered despite the failure, so it is released. An error already
    // pending is kept, and the RuntimeError is set only when there is none.
    if (PyErr_Occurred() || status < 0) {
        fn_release_clr_handle(out.handle, false, nullptr);
        if (!PyErr_Occurred())
            PyErr_Format(PyExc_RuntimeError, "the .NET enumerable gave no enumerator (status %d)",
                         static_cast<int>(status));
        return nullptr;
    }
    if (!out.handle) Py_RETURN_NONE;
    PyTypeObject* type = get_py_type_weak_object_by_arg(out);
    if (!type && PyErr_Occurred()) {
        fn_release_clr_handle(out.handle, false, nullptr);
        return nullptr;
    }
    // A registered run-time type is used only when it lists the iterator interface; otherwise the
    // plain iterator wrapper, with its two slots set above, takes the handle.
    if (!type || !fn_contains_implicit_ifc_markattr(type, &PyShIterWrapper_Type)) type = &PyShIterWrapper_Type;
    return fn_conv_clr_clsobj_to_py_clsobj(out.handle, type);
}

// ---- arguments -----------------------------------------------------------------------

bool PyShlObject_HasIter(PyObject* obj) { return Py_TYPE(obj)->tp_iter != nullptr || PySequence_Check(obj); }

int wrpPye_conv_py_to_clr_iterable(PyObject* obj, void* out) {
    VariantArg* arg = static_cast<VariantArg*>(out);
    if (obj == Py_None) {
        arg->kind = kHandleRefObject;
        arg->value = nullptr;
        return 1;
    }
    // The match is exact, so an instance of a subclass goes on to the tests below.
    if (Py_TYPE(obj) == &PyShIterableWrapper_Type) {
        arg->kind = kHandleRefObject;
        return fn_clr_arg_handle(obj, &arg->value) ? 1 : 0;
    }
    int kind = 0;
    if (fn_is_this_module_clr_instance(obj, &kind) && fn_contains_additional_ifc_markattr(obj, &PyShIterableWrapper_Type)) {
        arg->kind = kind == 1 ? kHandleStruct : kHandleRefObject;
        return fn_clr_arg_handle(obj, &arg->value) ? 1 : 0;
    }
    // A separate record leaves the caller's one untouched until .NET has confirmed that the
    // wrapped object is assignable to the enumerable interface.
    VariantArg wrapped = {kHandleRefObject, nullptr};
    if (fn_conv_py_obj_to_clr_gen_not_null_handle(obj, &wrapped)) {
        const PyHost_ph_Iterable* host = usable_host<PyHost_ph_Iterable>();
        if (!host) return 0;
        int32_t assignable = host->btp_IsAssignable(&wrapped);
        if (PyErr_Occurred()) return 0;
        if (!assignable) return refuse_iterable(obj);
        *arg = wrapped;
        return 1;
    }
    // The 0 above has two meanings: no wrapper at all, or a wrapper without a .NET object. Only
    // the second sets an error, and it must not go on to be tried as a Python iterable.
    if (PyErr_Occurred()) return 0;
    const int refused = PyShList_IsNoCollection(obj);
    if (refused < 0) return 0;
    if (refused == 0 && PyShlObject_HasIter(obj)) {
        // The kind says that value is a Python object and not a .NET handle. It is borrowed, so
        // the caller must keep it alive while .NET iterates. A generator has tp_iter and, unless
        // refused above, is passed this way.
        arg->kind = kHandlePyDriven;
        arg->value = obj;
        return 1;
    }
    return refuse_iterable(obj);
}
