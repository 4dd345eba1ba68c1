/*
 * Exposes C functions and getters as attributes of extension types, and raw memory as a Python
 * buffer. The installers build a descriptor for each definition and write it straight into the
 * type's dictionary, which must exist by then. Reading the attribute enters the descriptor's get
 * slot, which runs a getter or hands out a method object; calling that object takes the path fixed
 * at its creation into invoke, which checks the arguments and runs the C function. Definitions are
 * kept as unowned pointers, so they must outlive the objects made from them. The buffer view
 * counts its exports, so that a lender withdrawing memory learns whether it is still in use.
 */
#include "interop/descriptors.h"

#include "interop/errors.h"

namespace {

// ---- shared helpers -------------------------------------------------------------

// The documentation text of a definition: a str when set and not empty, else None.
PyObject* doc_or_none(const char* doc) {
    if (doc && doc[0]) return PyUnicode_FromString(doc);
    Py_RETURN_NONE;
}

// Readies a type on first use; false with an exception set.
bool ready(PyTypeObject* type) {
    // PyType_Ready sets the flag itself, so after the first success this costs one test. The type
    // objects below are readied here and not at load time.
    return (type->tp_flags & Py_TPFLAGS_READY) || PyType_Ready(type) == 0;
}

// A function's result as Python may see it: a value with an error pending
// fails with that error, a null without an error becomes SystemError.
PyObject* checked_result(PyObject* result, const char* name) {
    if (result) {
        // The interpreter rejects a value returned while an error is pending, so the value's
        // reference is dropped and the error wins.
        if (PyErr_Occurred()) {
            Py_DECREF(result);
            return nullptr;
        }
        return result;
    }
    if (!PyErr_Occurred())
        PyErr_Format(PyExc_SystemError, "%.200s() returned NULL without setting an error", name);
    return nullptr;
}

// An empty dict counts as no keywords, so a call such as f(**{}) still reaches a function that
// takes none.
bool has_keywords(PyObject* kwargs) { return kwargs && PyDict_Check(kwargs) && PyDict_Size(kwargs) != 0; }

// The calling convention of a method definition, without METH_STATIC and
// METH_COEXIST.
int convention(const PyMethodDef* def) { return def->ml_flags & ~(METH_STATIC | METH_COEXIST); }

bool is_static(const PyMethodDef* def) { return (def->ml_flags & METH_STATIC) != 0; }

// False with SystemError when the definition's calling convention is not one
// the method object can call.
bool check_method_def(PyTypeObject* owner, PyMethodDef* def) {
    if (!owner || !def || !def->ml_name || !def->ml_meth) {
        PyErr_SetString(PyExc_SystemError, "descriptor made without an owner type or a method definition");
        return false;
    }
    // Only METH_STATIC and METH_COEXIST are masked out beforehand: METH_O | METH_STATIC arrives
    // here as METH_O and passes, while METH_CLASS or METH_FASTCALL stays in the value and ends in
    // the default case. Because method objects are made only after this test, invoke can treat its
    // own default case as one of the two METH_VARARGS forms.
    switch (convention(def)) {
    case METH_NOARGS:
    case METH_O:
    case METH_VARARGS:
    case METH_VARARGS | METH_KEYWORDS:
        return true;
    default:
        PyErr_Format(PyExc_SystemError, "method '%.200s' of '%.100s' has an unsupported calling convention (flags %d)",
                     def->ml_name, owner->tp_name, def->ml_flags);
        return false;
    }
}

// TypeError "descriptor '%s' for '%.100s' objects doesn't apply to a '%.100s' object"
// unless `obj` is an instance of `owner` or of a subtype.
bool check_applies(const char* name, PyTypeObject* owner, PyObject* obj) {
    if (PyObject_TypeCheck(obj, owner)) return true;
    PyErr_Format(PyExc_TypeError, "descriptor '%s' for '%.100s' objects doesn't apply to a '%.100s' object", name,
                 owner->tp_name, Py_TYPE(obj)->tp_name);
    return false;
}

// The type argument of a get slot: it must be a type, else TypeError
// "descriptor '%s' needs a type, not '%s', as arg 2". A get without a type
// (descr.__get__(obj)) reads through the instance's type, as Python's own
// descriptors do.
bool check_type_arg(const char* name, PyObject* obj, PyObject* type) {
    if (!type && obj) type = reinterpret_cast<PyObject*>(Py_TYPE(obj));
    if (type && PyType_Check(type)) return true;
    // With neither an instance nor a type there is no object to name, so the message says
    // 'NoneType'.
    PyErr_Format(PyExc_TypeError, "descriptor '%s' needs a type, not '%s', as arg 2", name,
                 type ? Py_TYPE(type)->tp_name : Py_TYPE(Py_None)->tp_name);
    return false;
}

// A static type object with the fields every type here shares; the caller
// assigns the rest.
PyTypeObject base_type(const char* name, Py_ssize_t size, bool gc) {
    // The struct can be returned by value because it has not been readied yet. PyType_Ready has to
    // run on the final static object, since instances point to that address. The slots left zero
    // here are filled by the caller or inherited when the type is readied.
    PyTypeObject t = {PyVarObject_HEAD_INIT(&PyType_Type, 0)};
    t.tp_name = name;
    t.tp_basicsize = size;
    t.tp_flags = Py_TPFLAGS_DEFAULT | (gc ? Py_TPFLAGS_HAVE_GC : 0);
    return t;
}

// ---- the method object ----------------------------------------------------------

struct MethodObject;
typedef PyObject* (*MethodCall)(MethodObject*, PyObject* args, PyObject* kwargs);

// Owns references to self and owner, while def is a bare pointer into the definition table. The
// type supports garbage collection because self may be part of a cycle, for example when an
// instance stores its own bound method.
struct MethodObject {
    PyObject_HEAD
    PyMethodDef* def;
    PyObject* self;         // null when unbound or static
    PyObject* weakreflist;
    // Decides which objects an unbound call accepts as self, and gives the type name in the repr
    // of an object without self.
    PyTypeObject* owner;
    MethodCall call;        // chosen at creation from the flags and the binding
};

// Calls the definition's function with `self` and the positional arguments
// from index `first` on, after the checks of its calling convention.
PyObject* invoke(MethodObject* m, PyObject* self, PyObject* args, Py_ssize_t first, PyObject* kwargs) {
    PyMethodDef* def = m->def;
    // The count leaves out an explicit self. For Type.method(obj, a, b) the tuple holds 3 items
    // and first is 1, so given is 2; for obj.method(a, b) the tuple holds 2, first is 0 and given
    // is again 2.
    const Py_ssize_t given = PyTuple_GET_SIZE(args) - first;
    const int conv = convention(def);
    if (conv == METH_NOARGS) {
        if (given != 0) {
            PyErr_Format(PyExc_TypeError, "%.200s() takes no arguments (%zd given)", def->ml_name, given);
            return nullptr;
        }
    } else if (conv == METH_O) {
        if (given != 1) {
            PyErr_Format(PyExc_TypeError, "%.200s() takes exactly one argument (%zd given)", def->ml_name, given);
            return nullptr;
        }
    }
    if (conv != (METH_VARARGS | METH_KEYWORDS) && has_keywords(kwargs)) {
        PyErr_Format(PyExc_TypeError, "%.200s() takes no keyword arguments", def->ml_name);
        return nullptr;
    }

    PyObject* result = nullptr;
    // A C++ exception must not unwind through the interpreter's C frames, so it is stopped here
    // and the call fails with null, as any other failed call does.
    try {
        switch (conv) {
        case METH_NOARGS:
            result = def->ml_meth(self, nullptr);
            break;
        case METH_O:
            // The item is borrowed; the argument tuple keeps it alive for the length of the call.
            result = def->ml_meth(self, PyTuple_GET_ITEM(args, first));
            break;
        default: {
            // Both branches give a new reference, so a single release below fits either: the whole
            // tuple is reused when nothing is cut off, and otherwise a slice without self is made.
            // With 3 items and first 1 the slice covers items 1 and 2.
            PyObject* rest = first == 0 ? (Py_INCREF(args), args) : PyTuple_GetSlice(args, first, first + given);
            if (!rest) return nullptr;
            if (conv == METH_VARARGS)
                result = def->ml_meth(self, rest);
            else
                result = reinterpret_cast<PyCFunctionWithKeywords>(reinterpret_cast<void (*)()>(def->ml_meth))(
                    self, rest, kwargs);
            Py_DECREF(rest);
            break;
        }
        }
    } KAVRIN_CATCH_ALL {
        Py_XDECREF(result);
        fn_set_py_error_from_cpp_exception();
        return nullptr;
    }
    return checked_result(result, def->ml_name);
}

// Serves bound and static methods alike; for a static one m->self is null, and the C function
// receives that null as its self.
PyObject* call_linked(MethodObject* m, PyObject* args, PyObject* kwargs) {
    return invoke(m, m->self, args, 0, kwargs);
}

// Unbound: self is the first positional argument and must be an instance of
// the owner (or of a subtype); the counts in the messages exclude it.
PyObject* call_unbound(MethodObject* m, PyObject* args, PyObject* kwargs) {
    if (PyTuple_GET_SIZE(args) < 1) {
        PyErr_Format(PyExc_TypeError, "unbound method %.200s() needs a 'self' argument", m->def->ml_name);
        return nullptr;
    }
    // Borrowed from args, which outlives the call. The type check must come before invoke, because
    // the C function is handed this object as an instance of the owner.
    PyObject* self = PyTuple_GET_ITEM(args, 0);
    if (!check_applies(m->def->ml_name, m->owner, self)) return nullptr;
    return invoke(m, self, args, 1, kwargs);
}

PyObject* method_call(PyObject* self, PyObject* args, PyObject* kwargs) {
    MethodObject* m = reinterpret_cast<MethodObject*>(self);
    // No test of the binding is needed here, as the creation step already stored the matching
    // function.
    return m->call(m, args, kwargs);
}

void method_dealloc(PyObject* self) {
    MethodObject* m = reinterpret_cast<MethodObject*>(self);
    // Untracking comes first, so that the collector cannot traverse the object while its
    // references are being dropped. Weak references are cleared next, while the fields are still
    // intact, because their callbacks can run Python code.
    PyObject_GC_UnTrack(self);
    if (m->weakreflist) PyObject_ClearWeakRefs(self);
    Py_XDECREF(m->self);
    Py_XDECREF(m->owner);
    PyObject_GC_Del(self);
}

int method_traverse(PyObject* self, visitproc visit, void* arg) {
    MethodObject* m = reinterpret_cast<MethodObject*>(self);
    // Exactly the two owned references are reported, the same two that method_dealloc drops. A new
    // owned field has to be added in both places.
    Py_VISIT(m->self);
    Py_VISIT(m->owner);
    return 0;
}

PyObject* method_repr(PyObject* self) {
    MethodObject* m = reinterpret_cast<MethodObject*>(self);
    // A static method object has a null self too, so it is shown in the unbound form.
    if (m->self)
        return PyUnicode_FromFormat("<extension method %s of %s object at %p>", m->def->ml_name,
                                    Py_TYPE(m->self)->tp_name, m->self);
    return PyUnicode_FromFormat("<extension method %s of %s objects>", m->def->ml_name, m->owner->tp_name);
}

// A pointer as a hash: rotated right by 4 bits (the low bits of an aligned
// pointer are always zero), -1 being reserved for errors.
Py_hash_t pointer_hash(uintptr_t p) {
    uint64_t y = static_cast<uint64_t>(p);
    // An address ending in hex 5670 moves down one hex digit to end in 567, so neighbouring
    // 16-byte aligned objects get consecutive hashes. The four bits shifted out return at the top,
    // and null hashes to 0.
    y = (y >> 4) | (y << 60);
    Py_hash_t x = static_cast<Py_hash_t>(y);
    return x == -1 ? -2 : x;
}

uintptr_t function_address(const PyMethodDef* def) {
    return reinterpret_cast<uintptr_t>(reinterpret_cast<void (*)()>(def->ml_meth));
}

Py_hash_t method_hash(PyObject* self) {
    MethodObject* m = reinterpret_cast<MethodObject*>(self);
    // Built from the same two values that method_richcompare compares, so equal objects hash
    // alike. The address of self is used and not its own hash, which lets methods of unhashable
    // instances serve as dictionary keys. The xor can produce -1 even when neither part is -1,
    // hence the second test.
    Py_hash_t h = pointer_hash(reinterpret_cast<uintptr_t>(m->self)) ^ pointer_hash(function_address(m->def));
    return h == -1 ? -2 : h;
}

PyObject* method_richcompare(PyObject* a, PyObject* b, int op) {
    if ((op != Py_EQ && op != Py_NE) || Py_TYPE(a) != &PyShMethodObject_Type || Py_TYPE(b) != &PyShMethodObject_Type)
        Py_RETURN_NOTIMPLEMENTED;
    MethodObject* x = reinterpret_cast<MethodObject*>(a);
    MethodObject* y = reinterpret_cast<MethodObject*>(b);
    // Each read of an instance method makes a new method object, so obj.m is obj.m is false while
    // obj.m == obj.m is true through this test. self is compared by identity, without calling its
    // __eq__, and two definitions that share one C function count as the same.
    bool equal = x->self == y->self && function_address(x->def) == function_address(y->def);
    // One test covers both operators: for unequal objects and Py_NE both sides are false, which
    // gives True.
    if (equal == (op == Py_EQ)) Py_RETURN_TRUE;
    Py_RETURN_FALSE;
}

PyObject* method_get_doc(PyObject* self, void*) { return doc_or_none(reinterpret_cast<MethodObject*>(self)->def->ml_doc); }

PyGetSetDef method_getset[] = {
    {const_cast<char*>("__doc__"), method_get_doc, nullptr, nullptr, nullptr},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

// ---- the descriptors --------------------------------------------------------------

struct FieldDescr {
    // owner has to stay the first field after the head in all four descriptor structs, because
    // descr_owner reads it through this layout whatever the kind.
    PyObject_HEAD
    PyTypeObject* owner;
    PyGetSetDef* def;
};

// Its def must stay at the same offset as in StaticMethodDescr, since descr_name and descr_get_doc
// read both kinds through this struct.
struct InstanceMethodDescr {
    PyObject_HEAD
    PyTypeObject* owner;
    PyMethodDef* def;
};

struct StaticMethodDescr {
    PyObject_HEAD
    PyTypeObject* owner;
    PyMethodDef* def;
    PyObject* method;  // the prebuilt method object
};

// One attribute name with two C functions behind it: reading it on the class gives the prebuilt
// object, and reading it on an instance binds instance_def.
struct MixMethodDescr {
    PyObject_HEAD
    PyTypeObject* owner;
    PyObject* class_method;  // the prebuilt method object for class access
    PyMethodDef* instance_def;
};

// Every descriptor starts with the owner; the static and mixed ones also hold
// a method object, found through these accessors.
PyTypeObject* descr_owner(PyObject* self) { return reinterpret_cast<FieldDescr*>(self)->owner; }

PyObject** descr_method_slot(PyObject* self) {
    // Exact type comparison is enough, because the descriptor types do not set Py_TPFLAGS_BASETYPE
    // and so cannot be subclassed. Null means that the descriptor owns nothing besides its owner.
    if (Py_TYPE(self) == &PyShStaticMethodDescr_Type) return &reinterpret_cast<StaticMethodDescr*>(self)->method;
    if (Py_TYPE(self) == &PyShMixMethodDescr_Type) return &reinterpret_cast<MixMethodDescr*>(self)->class_method;
    return nullptr;
}

void descr_dealloc(PyObject* self) {
    // Shared by all four kinds. It must leave the collector's list before any reference goes, and
    // it drops the same references that descr_traverse visits.
    PyObject_GC_UnTrack(self);
    Py_XDECREF(descr_owner(self));
    if (PyObject** method = descr_method_slot(self)) Py_XDECREF(*method);
    PyObject_GC_Del(self);
}

int descr_traverse(PyObject* self, visitproc visit, void* arg) {
    Py_VISIT(descr_owner(self));
    if (PyObject** method = descr_method_slot(self)) Py_VISIT(*method);
    return 0;
}

// The name and documentation of each kind of descriptor.
const char* descr_name(PyObject* self) {
    PyTypeObject* t = Py_TYPE(self);
    if (t == &PyShFieldDescr_Type) return reinterpret_cast<FieldDescr*>(self)->def->name;
    // A mixed method goes by its instance definition for both name and documentation; the class
    // definition's name shows only in the prebuilt object.
    if (t == &PyShMixMethodDescr_Type) return reinterpret_cast<MixMethodDescr*>(self)->instance_def->ml_name;
    return reinterpret_cast<InstanceMethodDescr*>(self)->def->ml_name;  // the instance and static layouts agree
}

PyObject* descr_get_doc(PyObject* self, void*) {
    PyTypeObject* t = Py_TYPE(self);
    if (t == &PyShFieldDescr_Type) return doc_or_none(reinterpret_cast<FieldDescr*>(self)->def->doc);
    if (t == &PyShMixMethodDescr_Type) return doc_or_none(reinterpret_cast<MixMethodDescr*>(self)->instance_def->ml_doc);
    return doc_or_none(reinterpret_cast<InstanceMethodDescr*>(self)->def->ml_doc);
}

PyGetSetDef descr_getset[] = {
    {const_cast<char*>("__doc__"), descr_get_doc, nullptr, nullptr, nullptr},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

PyObject* field_repr(PyObject* self) {
    return PyUnicode_FromFormat("<attribute '%s' of '%s' objects>", descr_name(self), descr_owner(self)->tp_name);
}

PyObject* method_descr_repr(PyObject* self) {
    return PyUnicode_FromFormat("<method '%s' of '%s' objects>", descr_name(self), descr_owner(self)->tp_name);
}

PyObject* field_get(PyObject* self, PyObject* obj, PyObject* type) {
    FieldDescr* d = reinterpret_cast<FieldDescr*>(self);
    if (!check_type_arg(d->def->name, obj, type)) return nullptr;
    PyObject* result = nullptr;
    try {
        // The getter receives a null object even when the attribute is read through an instance,
        // so its value can depend only on the closure and on static state. It runs anew at each
        // read and nothing is cached.
        result = d->def->get(nullptr, d->def->closure);
    } KAVRIN_CATCH_ALL {
        Py_XDECREF(result);
        fn_set_py_error_from_cpp_exception();
        return nullptr;
    }
    return checked_result(result, d->def->name);
}

PyObject* static_method_get(PyObject* self, PyObject* obj, PyObject* type) {
    StaticMethodDescr* d = reinterpret_cast<StaticMethodDescr*>(self);
    if (!check_type_arg(d->def->ml_name, obj, type)) return nullptr;
    // Each access gives out the same object, so Type.f is Type.f holds, unlike for instance
    // methods. Only the reference count changes.
    Py_INCREF(d->method);
    return d->method;
}

PyObject* instance_method_get(PyObject* self, PyObject* obj, PyObject* type) {
    InstanceMethodDescr* d = reinterpret_cast<InstanceMethodDescr*>(self);
    // Without an instance the result is an unbound method object, which checks its first argument
    // at call time. With an instance the check happens now and the type argument is ignored.
    if (!obj) {
        if (!check_type_arg(d->def->ml_name, obj, type)) return nullptr;
        return PyShMethod_New(d->def, nullptr, d->owner);
    }
    if (!check_applies(d->def->ml_name, d->owner, obj)) return nullptr;
    return PyShMethod_New(d->def, obj, d->owner);
}

PyObject* mix_method_get(PyObject* self, PyObject* obj, PyObject* type) {
    MixMethodDescr* d = reinterpret_cast<MixMethodDescr*>(self);
    if (!obj) {
        // The type argument is not examined on this path. How the object behaves when called
        // depends on the class definition's flags: with METH_STATIC it runs with a null self,
        // otherwise it expects an instance of the owner as first argument.
        Py_INCREF(d->class_method);
        return d->class_method;
    }
    if (!check_applies(d->instance_def->ml_name, d->owner, obj)) return nullptr;
    return PyShMethod_New(d->instance_def, obj, d->owner);
}

PyTypeObject descr_type(const char* name, Py_ssize_t size, reprfunc repr, descrgetfunc get) {
    // No tp_descr_set is assigned, so these are non-data descriptors: on ordinary lookup an entry
    // of the same name in an instance's dictionary takes precedence.
    PyTypeObject t = base_type(name, size, true);
    t.tp_dealloc = descr_dealloc;
    t.tp_traverse = descr_traverse;
    t.tp_repr = repr;
    t.tp_getset = descr_getset;
    t.tp_descr_get = get;
    return t;
}

// Stores `descr` (a new reference, or null with an error) in the type's own
// dictionary under `name`, consuming the reference. The type's attribute
// cache is told, since the dictionary is written directly (a static type
// refuses setattr).
int store_descriptor(PyTypeObject* type, const char* name, PyObject* descr) {
    if (!descr) return -1;
    // The dictionary takes a reference of its own, so the caller's is released whether or not the
    // insertion worked. tp_dict is null for a type that was never readied.
    int rc = type->tp_dict ? PyDict_SetItemString(type->tp_dict, name, descr) : -1;
    Py_DECREF(descr);
    if (rc < 0) {
        // A missing dictionary fails without a Python error, so one is set here; an error is thus
        // pending in either case when the initialization error is reported.
        if (!PyErr_Occurred()) PyErr_SetString(PyExc_SystemError, "type has no dictionary");
        PyShlErr_TypeInitializationInternalError(-1020, type->tp_name, name);
        return -1;
    }
    PyType_Modified(type);
    return 0;
}

// ---- the buffer view -------------------------------------------------------------

void buffer_view_dealloc(PyObject* self) {
    // block is set only for a view that owns its memory. For lent memory it is null, which
    // PyMem_Free ignores.
    PyMem_Free(reinterpret_cast<PyShlBufferView*>(self)->block);
    PyObject_Del(self);
}

// Pairs with the increment at the end of wrpPye_blpt_shl_buffer_getbuffer; the memory itself is
// not freed here.
void buffer_view_release(PyObject* self, Py_buffer*) { --reinterpret_cast<PyShlBufferView*>(self)->exports; }

PyBufferProcs buffer_view_procs = {wrpPye_blpt_shl_buffer_getbuffer, buffer_view_release};

}  // namespace

// ---- type objects -------------------------------------------------------------------

PyTypeObject PyShMethodObject_Type = [] {
    // With object as base and no tp_new, a static type cannot be instantiated from Python, so
    // PyShMethod_New is the way to get one of these objects.
    PyTypeObject t = base_type("kavrin.email._MethodObjectType", sizeof(MethodObject), true);
    t.tp_dealloc = method_dealloc;
    t.tp_traverse = method_traverse;
    t.tp_repr = method_repr;
    t.tp_hash = method_hash;
    t.tp_call = method_call;
    t.tp_richcompare = method_richcompare;
    // Lets Python code take weak references to method objects; method_dealloc clears the list kept
    // at this offset.
    t.tp_weaklistoffset = offsetof(MethodObject, weakreflist);
    t.tp_getset = method_getset;
    return t;
}();

PyTypeObject PyShFieldDescr_Type =
    descr_type("kavrin.email._FieldDescrType", sizeof(FieldDescr), field_repr, field_get);
PyTypeObject PyShInstanceMethodDescr_Type = descr_type(
    "kavrin.email._InstanceMethodDescrType", sizeof(InstanceMethodDescr), method_descr_repr, instance_method_get);
PyTypeObject PyShStaticMethodDescr_Type = descr_type(
    "kavrin.email._StaticMethodDescrType", sizeof(StaticMethodDescr), method_descr_repr, static_method_get);
PyTypeObject PyShMixMethodDescr_Type =
    descr_type("kavrin.email._MixMethodDescrType", sizeof(MixMethodDescr), method_descr_repr, mix_method_get);

PyTypeObject PyShlBufferView_Type = [] {
    // Created without garbage collection, since the view points to raw memory and its dealloc
    // drops no Python references.
    PyTypeObject t = base_type("kavrin.email._wrpgen._interop._ShlBufferView", sizeof(PyShlBufferView), false);
    t.tp_dealloc = buffer_view_dealloc;
    t.tp_as_buffer = &buffer_view_procs;
    return t;
}();

// ---- constructors ----------------------------------------------------------------------

PyObject* PyShMethod_New(PyMethodDef* method, PyObject* self, PyTypeObject* owner) {
    // The definition is checked at every creation, so a bad table entry gives SystemError here and
    // never reaches invoke.
    if (!check_method_def(owner, method) || !ready(&PyShMethodObject_Type)) return nullptr;
    MethodObject* m = PyObject_GC_New(MethodObject, &PyShMethodObject_Type);
    if (!m) return nullptr;
    // A static definition never keeps an instance, even if the caller passes one, so it is neither
    // held alive nor shown in the repr.
    if (is_static(method)) self = nullptr;
    m->def = method;
    m->self = self;
    Py_XINCREF(self);
    m->weakreflist = nullptr;
    m->owner = owner;
    Py_INCREF(owner);
    // Three cases: a self gives a bound call, a static definition gives the same path with a null
    // self, and anything else must take its self from the arguments.
    m->call = (self || is_static(method)) ? call_linked : call_unbound;
    // Tracking comes last because PyObject_GC_New leaves the fields unset, and a collection would
    // otherwise follow garbage pointers in method_traverse. The descriptor constructors below keep
    // the same order.
    PyObject_GC_Track(m);
    return reinterpret_cast<PyObject*>(m);
}

PyObject* PyShDescr_NewStaticField(PyTypeObject* owner, PyGetSetDef* getter) {
    // Only name and get are required; a set function in the definition is not used by this
    // descriptor.
    if (!owner || !getter || !getter->name || !getter->get) {
        PyErr_SetString(PyExc_SystemError, "field descriptor made without an owner type or a getter");
        return nullptr;
    }
    if (!ready(&PyShFieldDescr_Type)) return nullptr;
    FieldDescr* d = PyObject_GC_New(FieldDescr, &PyShFieldDescr_Type);
    if (!d) return nullptr;
    d->owner = owner;
    Py_INCREF(owner);
    d->def = getter;
    PyObject_GC_Track(d);
    return reinterpret_cast<PyObject*>(d);
}

PyObject* PyShDescr_NewInstanceMethod(PyTypeObject* owner, PyMethodDef* method) {
    if (!check_method_def(owner, method) || !ready(&PyShInstanceMethodDescr_Type)) return nullptr;
    InstanceMethodDescr* d = PyObject_GC_New(InstanceMethodDescr, &PyShInstanceMethodDescr_Type);
    if (!d) return nullptr;
    d->owner = owner;
    Py_INCREF(owner);
    d->def = method;
    PyObject_GC_Track(d);
    return reinterpret_cast<PyObject*>(d);
}

PyObject* PyShDescr_NewStaticMethod(PyTypeObject* owner, PyMethodDef* method) {
    if (!ready(&PyShStaticMethodDescr_Type)) return nullptr;
    // PyShMethod_New also validates the owner and the definition, so no separate check is made
    // here. The reference in prebuilt passes to the descriptor, or is dropped if the descriptor
    // cannot be allocated.
    PyObject* prebuilt = PyShMethod_New(method, nullptr, owner);
    if (!prebuilt) return nullptr;
    StaticMethodDescr* d = PyObject_GC_New(StaticMethodDescr, &PyShStaticMethodDescr_Type);
    if (!d) {
        Py_DECREF(prebuilt);
        return nullptr;
    }
    d->owner = owner;
    Py_INCREF(owner);
    d->def = method;
    d->method = prebuilt;
    PyObject_GC_Track(d);
    return reinterpret_cast<PyObject*>(d);
}

PyObject* PyShDescr_NewMixedMethod(PyTypeObject* owner, PyMethodDef* class_method, PyMethodDef* instance_method) {
    // Checks the instance definition only; the class definition is checked by PyShMethod_New when
    // the prebuilt object is made.
    if (!check_method_def(owner, instance_method) || !ready(&PyShMixMethodDescr_Type)) return nullptr;
    PyObject* prebuilt = PyShMethod_New(class_method, nullptr, owner);
    if (!prebuilt) return nullptr;
    MixMethodDescr* d = PyObject_GC_New(MixMethodDescr, &PyShMixMethodDescr_Type);
    if (!d) {
        Py_DECREF(prebuilt);
        return nullptr;
    }
    d->owner = owner;
    Py_INCREF(owner);
    d->class_method = prebuilt;
    d->instance_def = instance_method;
    PyObject_GC_Track(d);
    return reinterpret_cast<PyObject*>(d);
}

// ---- installers -----------------------------------------------------------------------------

int PyShDescr_InstallStaticFields(PyTypeObject* type, PyGetSetDef* getters) {
    // The table ends at the first entry with a null name, and a null table installs nothing and
    // succeeds. On failure the loop stops at once, and entries stored earlier stay in the
    // dictionary.
    for (PyGetSetDef* g = getters; g && g->name; ++g) {
        PyObject* descr = PyShDescr_NewStaticField(type, g);
        if (!descr) {
            // a descriptor that cannot be made fails the installer like one
            // that cannot be added, chained to the cause (MemoryError)
            PyShlErr_TypeInitializationInternalError(-1020, type ? type->tp_name : "<no type>", g->name);
            return -1;
        }
        if (store_descriptor(type, g->name, descr) < 0) return -1;
    }
    return 0;
}

int PyShDescr_InstallMethods(PyTypeObject* type, PyMethodDef* methods) {
    for (PyMethodDef* m = methods; m && m->ml_name; ++m) {
        PyObject* descr = is_static(m) ? PyShDescr_NewStaticMethod(type, m) : PyShDescr_NewInstanceMethod(type, m);
        // A null descriptor is passed on without a test, since store_descriptor returns -1 for it
        // and leaves the constructor's error in place.
        if (store_descriptor(type, m->ml_name, descr) < 0) return -1;
    }
    return 0;
}

int PyShDescr_InstallMixedMethod(PyTypeObject* type, PyMethodDef* class_method, PyMethodDef* instance_method) {
    PyObject* descr = PyShDescr_NewMixedMethod(type, class_method, instance_method);
    if (!descr) {
        // Either definition may be the invalid one, so the name is looked for in the instance
        // definition, then in the class definition, before a placeholder is used.
        const char* name = instance_method && instance_method->ml_name ? instance_method->ml_name
                           : class_method && class_method->ml_name ? class_method->ml_name
                                                                    : "<unnamed>";
        PyShlErr_TypeInitializationInternalError(-1020, type ? type->tp_name : "<no type>", name);
        return -1;
    }
    // instance_method can be dereferenced here, because a descriptor is only made once
    // check_method_def has found it and its name non-null.
    return store_descriptor(type, instance_method->ml_name, descr);
}

// ---- the buffer view ----------------------------------------------------------------------

PyObject* PyShlBufferView_New(void* data, Py_ssize_t length, bool readonly) {
    // A null pointer is accepted for an empty block, so (null, 0) makes a valid view of length 0
    // while (null, 5) is refused.
    if (length < 0 || (!data && length != 0)) {
        PyErr_SetString(PyExc_SystemError, "buffer view over an invalid memory block");
        return nullptr;
    }
    if (!ready(&PyShlBufferView_Type)) return nullptr;
    PyShlBufferView* v = PyObject_New(PyShlBufferView, &PyShlBufferView_Type);
    if (!v) return nullptr;
    v->data = data;
    v->length = length;
    v->readonly = readonly ? 1 : 0;
    v->released = 0;
    v->exports = 0;
    // Marks the memory as lent: the view will not free it, and the lender has to call
    // PyShlBufferView_Release before the memory goes away.
    v->block = nullptr;
    return reinterpret_cast<PyObject*>(v);
}

PyObject* PyShlBufferView_NewOwned(Py_ssize_t length, bool readonly) {
    if (length < 0) {
        PyErr_SetString(PyExc_SystemError, "buffer view over an invalid memory block");
        return nullptr;
    }
    // The block starts zeroed. A length of 0 still allocates one byte, while the view itself
    // reports the length asked for.
    void* block = PyMem_Calloc(length > 0 ? static_cast<size_t>(length) : 1, 1);
    if (!block) return PyErr_NoMemory();
    PyObject* view = PyShlBufferView_New(block, length, readonly);
    if (!view) {
        PyMem_Free(block);
        return nullptr;
    }
    // Ownership passes to the view only now. Until this point the function frees the block itself
    // on failure, so it is released exactly once on either path.
    reinterpret_cast<PyShlBufferView*>(view)->block = block;
    return view;
}

Py_ssize_t PyShlBufferView_Release(PyObject* view) {
    if (!view || Py_TYPE(view) != &PyShlBufferView_Type) return 0;
    PyShlBufferView* v = reinterpret_cast<PyShlBufferView*>(view);
    // Later buffer requests fail from here on, but a Py_buffer already handed out holds its own
    // copy of the pointer and still reaches the memory. An owned block therefore stays allocated
    // until the view is deallocated.
    v->released = 1;
    v->data = nullptr;
    v->length = 0;
    // Tells the caller how many exported buffers are still open. If the callee kept one memoryview
    // over the view the result is 1; if all were released it is 0, the same as for null or for an
    // object of another type.
    return v->exports;
}

int wrpPye_blpt_shl_buffer_getbuffer(PyObject* self, Py_buffer* view, int flags) {
    PyShlBufferView* v = reinterpret_cast<PyShlBufferView*>(self);
    if (v->released) {
        PyErr_SetString(PyExc_BufferError, "the memory behind this buffer view was only lent for the call");
        // The buffer protocol asks for a null obj on failure, so that the consumer has nothing to
        // release.
        if (view) view->obj = nullptr;
        return -1;
    }
    // PyBuffer_FillInfo honours the request: a writable request on a
    // read-only view fails with BufferError.
    if (PyBuffer_FillInfo(view, self, v->data, v->length, v->readonly, flags) < 0) return -1;
    // Counted only after success, because a failed request gets no matching release call.
    // PyBuffer_FillInfo also stores a new reference to the view in the buffer, so the view lives
    // at least as long as its exports.
    ++v->exports;
    return 0;
}
