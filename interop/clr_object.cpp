/*
 * Gives Python wrappers of .NET objects their lifetime, hash, equality, string form and get_type,
 * in one flavour for reference objects and one for value types. The slots are thin: they pass a
 * value_type flag to a shared helper, which reads the handle from the object and picks the
 * matching host entry. A handle enters through fn_clr_object_store_handle and is freed through
 * fn_release_clr_handle, which keeps a pending Python error intact. The deallocation slot set by
 * fn_init_clr_wrapper_type doubles as the mark by which a wrapper and its kind are recognised
 * later.
 */
#include "interop/clr_object.h"

#include "host/host_classes.h"
#include "interop/errors.h"
#include "interop/identifiers.h"
#include "interop/markers.h"
#include "interop/object_values.h"
#include "interop/siblings.h"
#include "interop/type_registry.h"

namespace {

// The object host, or null with TypeError (its binding message) set.
const ObjectHost* object_host() {
    const ObjectHost* host = ObjectHost::get_instance();
    if (host->is_not_valid()) {
        PyErr_SetString(PyExc_TypeError, host->error_msg().c_str());
        return nullptr;
    }
    return host;
}

void dealloc(PyObject* self, bool value_type) {
    PyClrObject* obj = reinterpret_cast<PyClrObject*>(self);
    ClrHandle handle = obj->handle;
    // Cleared before the release, so code that reaches this object while .NET runs finds no handle
    // instead of one being freed.
    obj->handle = nullptr;
    // The object is being destroyed: its type is the context of a report.
    fn_release_clr_handle(handle, value_type, reinterpret_cast<PyObject*>(Py_TYPE(self)));
    Py_TYPE(self)->tp_free(self);
}

Py_hash_t hash_of(PyObject* self, bool value_type) {
    const ObjectHost* host = object_host();
    if (!host) return -1;
    ClrHandle handle = fn_clr_object_handle(self);
    int32_t code = value_type ? host->get_hash_code_of_stc(handle) : host->get_hash_code_of_obj(handle);
    // Asked before the code is looked at: with an error pending the returned number means nothing.
    if (PyErr_Occurred()) return -1;
    // Python reserves -1 as the error result of a hash slot, so a .NET hash of -1 becomes -2.
    // Other values pass unchanged, negative ones too: -5 stays -5.
    return code == -1 ? -2 : static_cast<Py_hash_t>(code);
}

PyObject* compare(PyObject* self, PyObject* other, int op, bool value_type) {
    // Ordering is left to the other operand; when that declines too, Python raises TypeError.
    if (op != Py_EQ && op != Py_NE) Py_RETURN_NOTIMPLEMENTED;
    // Identity is settled without .NET, so even a wrapper with a null handle equals itself.
    if (other == self) return PyBool_FromLong(op == Py_EQ);
    VariantArg arg = {0, nullptr};
    if (!fn_conv_py_obj_to_clr_gen_handle(other, &arg)) {
        PyErr_Clear();  // an empty wrapper is only compared by identity
        Py_RETURN_NOTIMPLEMENTED;
    }
    const ObjectHost* host = object_host();
    if (!host) return nullptr;
    ClrHandle handle = fn_clr_object_handle(self);
    bool equal = value_type ? host->equals_of_stc(handle, &arg) : host->equals_of_obj(handle, &arg);
    // A failing Equals must surface as its error, so the flag is used only when nothing is
    // pending. For != it is inverted: equal objects give False.
    if (PyErr_Occurred()) return nullptr;
    return PyBool_FromLong(op == Py_EQ ? equal : !equal);
}

PyObject* string_form(PyObject* self, bool value_type) {
    // The string form is also asked for while an error is being reported;
    // that error is kept aside and survives whatever .NET does.
    PyObject *saved_type = nullptr, *saved_value = nullptr, *saved_tb = nullptr;
    const bool saved = PyErr_Occurred() != nullptr;
    if (saved) PyErr_Fetch(&saved_type, &saved_value, &saved_tb);

    PyObject* result = nullptr;
    const ObjectHost* host = object_host();
    if (host) {
        PyObjectPtr text = nullptr;
        ClrHandle handle = fn_clr_object_handle(self);
        int32_t status = value_type ? host->to_string_of_stc(handle, &text) : host->to_string_of_obj(handle, &text);
        // Only status 1 together with a text counts as success, and an error left pending still
        // overrules it: the text is dropped, since a slot must not return a value with an error
        // set.
        if (status == 1 && text) {
            result = static_cast<PyObject*>(text);
            if (PyErr_Occurred()) Py_CLEAR(result);
        } else {
            // A text may come with another status and is then released. Without an error the
            // fallback names the type and the address, so the caller still gets a string.
            Py_XDECREF(static_cast<PyObject*>(text));
            if (!PyErr_Occurred()) result = PyUnicode_FromFormat("<%s object at %p>", Py_TYPE(self)->tp_name, self);
        }
    }

    if (saved) {
        // Restoring the saved error would silently discard a new one, so the new one is reported
        // first.
        if (PyErr_Occurred())
            PyErr_WriteUnraisable(PyWrpIdTraceBack_FormatExceptionWarning ? PyWrpIdTraceBack_FormatExceptionWarning
                                                                          : Py_None);
        PyErr_Restore(saved_type, saved_value, saved_tb);
    }
    return result;
}

PyMethodDef default_methods[] = {
    KAVRIN_CLR_GET_TYPE_METHOD,
    {nullptr, nullptr, 0, nullptr},
};

}  // namespace

// A Python error pending on entry is kept aside during the call and put back;
// an error that the release itself raises cannot go anywhere (deallocation
// and the result makers have their own outcome) and is reported as unraisable.
void fn_release_clr_handle(ClrHandle handle, bool value_type, PyObject* context) {
    if (!handle) return;
    PyObject *type, *value, *tb;
    // The fetch also clears the indicator, so the test after the call sees only what the release
    // raised.
    PyErr_Fetch(&type, &value, &tb);
    const ExchangeHost* exchange = ExchangeHost::get_instance();
    if (value_type)
        exchange->free_struct(handle);
    else
        exchange->free_instance(handle);
    if (PyErr_Occurred()) PyErr_WriteUnraisable(context);
    PyErr_Restore(type, value, tb);
}

void wrapClrObject_tp_dealloc(PyObject* self) { dealloc(self, false); }
void wrapClrStruct_tp_dealloc(PyObject* self) { dealloc(self, true); }

Py_hash_t wrapClrObject_hash(PyObject* self) { return hash_of(self, false); }
Py_hash_t wrapClrStruct_hash(PyObject* self) { return hash_of(self, true); }

PyObject* wrapClrObject_tp_richcompare(PyObject* self, PyObject* other, int op) {
    return compare(self, other, op, false);
}
PyObject* wrapClrStruct_tp_richcompare(PyObject* self, PyObject* other, int op) {
    return compare(self, other, op, true);
}

PyObject* wrapClrObject_str(PyObject* self) { return string_form(self, false); }
PyObject* wrapClrStruct_str(PyObject* self) { return string_form(self, true); }

int wrapClrObject_tp_init_fault(PyObject*, PyObject*, PyObject*) {
    PyErr_SetString(PyExc_TypeError, "type has no available constructor");
    return -1;
}

PyObject* wrapClrObject_get_type(PyObject* self, PyObject*) {
    const ObjectHost* host = object_host();
    if (!host) return nullptr;
    ClrHandle type_handle = nullptr;
    host->get_obj_type(fn_clr_object_handle(self), &type_handle);
    if (PyErr_Occurred()) {
        // The host may have filled the handle before it failed. The release keeps the pending
        // error, so the caller still sees it.
        fn_release_clr_handle(type_handle, false, self);
        return nullptr;
    }
    if (!type_handle) Py_RETURN_NONE;
    if (!wrpPyl_convcaps_clr_to_py_C08ECFAB_Type) {
        fn_release_clr_handle(type_handle, false, self);
        PyErr_SetString(PyExc_RuntimeError, "the Type converter of kavrin.morrow is not available");
        return nullptr;
    }
    // The handle is freed here only when the converter fails; after a success this method no
    // longer touches it.
    PyObject* result = wrpPyl_convcaps_clr_to_py_C08ECFAB_Type(type_handle);
    if (!result) {
        fn_release_clr_handle(type_handle, false, self);
        if (!PyErr_Occurred()) PyErr_SetString(PyExc_RuntimeError, "the Type converter of kavrin.morrow failed");
    }
    return result;
}

bool fn_is_this_module_clr_instance(PyObject* obj, int* kind) {
    if (!obj) return false;
    // Only the type's own slot is compared, which runs no Python code and cannot raise. A type
    // with a different deallocator does not match, whatever its base is.
    destructor dealloc_slot = Py_TYPE(obj)->tp_dealloc;
    if (dealloc_slot == wrapClrObject_tp_dealloc) {
        if (kind) *kind = 0;
        return true;
    }
    if (dealloc_slot == wrapClrStruct_tp_dealloc) {
        if (kind) *kind = 1;
        return true;
    }
    return false;
}

bool fn_is_clr_wrapper(PyObject* obj, int* kind) {
    if (fn_is_this_module_clr_instance(obj, kind)) return true;
    if (!obj) return false;
    PyTypeObject* type = Py_TYPE(obj);
    // The size test makes sure that the handle field lies within the instance. With 8-byte
    // pointers and the usual 16-byte header, a wrapper needs 24 bytes, so a bare object of 16 is
    // refused.
    if (type->tp_basicsize < static_cast<Py_ssize_t>(sizeof(PyClrObject)) ||
        !PyWrpTypesMap::get_instance()->is_registered_type(type))
        return false;
    int marker_kind = 0;
    // A type without the marker counts as a reference wrapper, kind 0.
    if (!fn_is_instance_has_host_markattr(obj, &marker_kind)) marker_kind = 0;
    if (kind) *kind = marker_kind;
    return true;
}

void fn_clr_object_store_handle(PyObject* self, ClrHandle handle) {
    PyClrObject* obj = reinterpret_cast<PyClrObject*>(self);
    ClrHandle old = obj->handle;
    obj->handle = handle;
    // Storing the same handle again must not free it, as the wrapper would then hold a dead one.
    if (old && old != handle) {
        // Kind stays 0 if the object is not recognised, so the old handle then goes through the
        // reference release.
        int kind = 0;
        fn_is_clr_wrapper(self, &kind);
        fn_release_clr_handle(old, kind == 1, self);
    }
}

void fn_init_clr_wrapper_type(PyTypeObject* type, const ClrWrapperTypeSpec& spec) {
    const bool vt = spec.value_type;
    type->tp_name = spec.name;
    type->tp_doc = spec.doc;
    type->tp_basicsize = spec.basicsize > 0 ? spec.basicsize : static_cast<Py_ssize_t>(sizeof(PyClrObject));
    type->tp_itemsize = 0;
    type->tp_flags = Py_TPFLAGS_DEFAULT;
    type->tp_dealloc = vt ? wrapClrStruct_tp_dealloc : wrapClrObject_tp_dealloc;
    // Hash and comparison are set as a pair: PyType_Ready inherits them from the base only when
    // both are null.
    type->tp_hash = vt ? wrapClrStruct_hash : wrapClrObject_hash;
    type->tp_richcompare = vt ? wrapClrStruct_tp_richcompare : wrapClrObject_tp_richcompare;
    // tp_str is not set; object's own str falls back to repr and so ends here. A null repr is
    // inherited from the base when the type is readied.
    type->tp_repr = spec.str_slot ? (vt ? wrapClrStruct_str : wrapClrObject_str) : nullptr;
    type->tp_methods = spec.methods ? spec.methods : default_methods;
    type->tp_getset = spec.getset;
    type->tp_base = spec.base;
    // PyType_GenericNew gives zeroed memory, so the handle starts as null until an init stores
    // one.
    type->tp_new = spec.tp_new ? spec.tp_new : PyType_GenericNew;
    type->tp_init = spec.has_constructor ? spec.tp_init : wrapClrObject_tp_init_fault;
}

bool fn_clr_arg_handle(PyObject* obj, ClrHandle* out) {
    *out = fn_clr_object_handle(obj);
    if (*out) return true;
    PyErr_Format(PyExc_TypeError, "'%.200s' object holds no .NET object (it was not initialized)",
                 Py_TYPE(obj)->tp_name);
    return false;
}

bool fn_dispose_clr_object(ClrHandle handle) {
    // Making the host can throw, and a C++ exception must not travel on into the Python caller;
    // the guard turns it into a Python error and a null host.
    const ObjectHost* host = fn_guarded<const ObjectHost*>(nullptr, [] { return ObjectHost::get_instance(); });
    if (!host) return false;
    if (host->is_not_valid()) {
        PyErr_SetString(PyExc_TypeError, host->error_msg().c_str());
        return false;
    }
    // True means only that dispose was called, so the caller must still look for a pending error.
    host->dispose(handle);
    return true;
}
