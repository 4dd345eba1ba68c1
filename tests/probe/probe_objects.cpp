// Probe functions over the wrapper object, the marker attributes, the type
// registry and result wrapping: sample wrapper types made with the runtime
// core's type helper, registered in this module's own copy of the registry
// under the .NET full names of the interop assembly's sample classes.
//
// The writer callbacks that .NET holds are those of kavrin.email (with its
// own, still empty, registry); `write(kind, id, 1)` hands .NET this copy's
// writer instead, so that run-time wrapping by a registered type is driven
// from .NET all the same.
#include "tests/probe/probe.h"

#include <string>

#include "host/host_classes.h"
#include "interop/clr_object.h"
#include "interop/host_state.h"
#include "interop/markers.h"
#include "interop/object_values.h"
#include "interop/type_registry.h"

namespace {

// ---- .NET test entries -------------------------------------------------------

typedef void* (*new_sample_t)(int, int);
// These signatures have to agree with the .NET methods of the same purpose. The methods are looked
// up by a string, so the compiler cannot notice a mismatch.
typedef void (*script_t)(void*, int, int);
typedef long long (*type_key_t)(void*);
typedef void* (*last_handle_t)();
typedef PyObject* (*write_with_t)(void*, int, int);
// The try forms return a status and place the object through the last pointer, while the plain
// write forms return the object itself.
typedef int (*try_write_with_t)(void*, int, int, PyObject**);
typedef PyObject* (*write_t)(int, int);
typedef int (*try_write_t)(int, int, PyObject**);

// Fixes the .NET class to "Objects". Callers keep the pointer in a function-local static, so the
// lookup is made on the first call of each place that uses it.
template <typename F>
F objects_entry(const char* method) {
    return probe_test_entry<F>("Objects", method);
}

// Returns a handle, or null with a Python error set, so callers need only test for null.
void* new_sample_handle(int kind, int id) {
    static new_sample_t fn = objects_entry<new_sample_t>("NewSample");
    if (!fn) return nullptr;
    void* handle = fn(kind, id);
    // .NET can leave an error and still have returned a handle. The handle is released here
    // because the caller will see only null.
    if (PyErr_Occurred()) {
        fn_release_clr_handle(handle, false, nullptr);
        return nullptr;
    }
    // A null handle without an error becomes a RuntimeError; otherwise the caller would return
    // null to Python with no exception set.
    if (!handle) PyErr_SetString(PyExc_RuntimeError, "probe: no sample handle");
    return handle;
}

// Success is told by the error indicator and not by the pointer, because the int 0 is a valid
// argument that gives a null handle. No error may be pending on entry, or a good argument would be
// refused.
bool handle_arg(PyObject* obj, void** out) {
    *out = PyLong_AsVoidPtr(obj);
    return !(PyErr_Occurred());
}

// ---- sample wrapper types ------------------------------------------------------

PyTypeObject SampleBase_Type = {PyVarObject_HEAD_INIT(nullptr, 0)};
// Like the other sample types, this has only its object header until ready_types() fills in the
// rest, so object_types() has to run before the type is used.
PyTypeObject SampleDerived_Type = {PyVarObject_HEAD_INIT(nullptr, 0)};
PyTypeObject SampleNested_Type = {PyVarObject_HEAD_INIT(nullptr, 0)};
PyTypeObject ISample_Type = {PyVarObject_HEAD_INIT(nullptr, 0)};
PyTypeObject SampleValue_Type = {PyVarObject_HEAD_INIT(nullptr, 0)};
PyTypeObject SampleProtocol_Type = {PyVarObject_HEAD_INIT(nullptr, 0)};

// __init__(id=0): a new .NET sample of the type's kind; a second call
// replaces (and frees) the handle made by the first.
int sample_init(PyObject* self, PyObject* args, PyObject* kwds, int kind) {
    static const char* keywords[] = {"id", nullptr};
    int id = 0;
    if (!PyArg_ParseTupleAndKeywords(args, kwds, "|i", const_cast<char**>(keywords), &id)) return -1;
    // The new handle is made before the old one is touched, so when a second __init__ fails the
    // object keeps the handle it had.
    void* handle = new_sample_handle(kind, id);
    if (!handle) return -1;
    fn_clr_object_store_handle(self, handle);
    return 0;
}

// An init slot has no parameter for the kind, so each type gets a small function that fixes it: 0
// for SampleBase, 1 for SampleDerived, 2 for SampleValue.
int base_init(PyObject* self, PyObject* args, PyObject* kwds) { return sample_init(self, args, kwds, 0); }
int derived_init(PyObject* self, PyObject* args, PyObject* kwds) { return sample_init(self, args, kwds, 1); }
int value_init(PyObject* self, PyObject* args, PyObject* kwds) { return sample_init(self, args, kwds, 2); }

// Sets the sample types up on the first call in a fixed order: fill the type objects, ready and
// register them, then set the markers. Every call returns a new dict over the same type objects.
PyObject* ready_types() {
    static bool ready = false;
    struct Entry {
        PyTypeObject* type;
        const char* key;
        const char16_t* clr_name;
    };
    // key is the name in the returned dict and clr_name the name in the registry. The registry
    // names are .NET full names, which put a plus sign before a nested class. A null clr_name, as
    // for SampleProtocol, keeps the type out of the registry.
    static const Entry entries[] = {
        {&SampleBase_Type, "SampleBase", u"Kavrin.WrpGen.Testing.SampleBase"},
        {&SampleDerived_Type, "SampleDerived", u"Kavrin.WrpGen.Testing.SampleDerived"},
        {&SampleNested_Type, "SampleNested", u"Kavrin.WrpGen.Testing.SampleBase+Nested"},
        {&ISample_Type, "ISample", u"Kavrin.WrpGen.Testing.ISample"},
        {&SampleValue_Type, "SampleValue", u"Kavrin.WrpGen.Testing.SampleValue"},
        {&SampleProtocol_Type, "SampleProtocol", nullptr},
    };
    if (!ready) {
        ClrWrapperTypeSpec spec;
        spec.name = "kavrin._probe.SampleBase";
        spec.has_constructor = true;
        spec.tp_init = base_init;
        fn_init_clr_wrapper_type(&SampleBase_Type, spec);

        // The spec of SampleBase is reused here, so has_constructor stays true and only the name,
        // the base and the init function change.
        spec.name = "kavrin._probe.SampleDerived";
        spec.base = &SampleBase_Type;
        spec.tp_init = derived_init;
        fn_init_clr_wrapper_type(&SampleDerived_Type, spec);

        // Starts from a fresh spec, so that the constructor and init function set for
        // SampleDerived are not passed on to a type that sets neither.
        spec = ClrWrapperTypeSpec();
        spec.name = "kavrin._probe.SampleNested";
        spec.base = &SampleBase_Type;
        fn_init_clr_wrapper_type(&SampleNested_Type, spec);

        spec = ClrWrapperTypeSpec();
        spec.name = "kavrin._probe.ISample";
        fn_init_clr_wrapper_type(&ISample_Type, spec);

        // Here the fresh spec is followed by a constructor and an init function of its own, and
        // value_type marks this as the one value type among the samples.
        spec = ClrWrapperTypeSpec();
        spec.name = "kavrin._probe.SampleValue";
        spec.value_type = true;
        spec.has_constructor = true;
        spec.tp_init = value_init;
        fn_init_clr_wrapper_type(&SampleValue_Type, spec);

        // as the protocol wrapper types: Python's default string form
        spec = ClrWrapperTypeSpec();
        spec.name = "kavrin._probe.SampleProtocol";
        spec.str_slot = false;
        fn_init_clr_wrapper_type(&SampleProtocol_Type, spec);

        PyWrpTypesMap* map = PyWrpTypesMap::get_instance();
        // Growing the map can throw, and a C++ exception must not pass through the interpreter's C
        // frames, so it is turned into a MemoryError.
        try {
            map->reserve(8);
            for (const Entry& e : entries) {
                if (PyType_Ready(e.type) < 0) return nullptr;
                if (e.clr_name) map->add(e.clr_name, e.type);
            }
        } KAVRIN_CATCH_ALL {
            PyErr_NoMemory();
            return nullptr;
        }
        // The markers are set in a second loop, when every type has been through PyType_Ready.
        for (const Entry& e : entries) {
            if (!fn_set_obj_type_host_markattr(e.type) || !fn_set_castable_type_markattr(e.type, Py_None))
                return nullptr;
        }
        // SampleDerived gets ISample in both its additional and its implicit set, SampleValue in
        // the additional set only. This gives marker_tests a type for which the two answers can
        // differ.
        if (!fn_set_additional_ifcs_markattr(&SampleDerived_Type, 1, &ISample_Type) ||
            !fn_set_implicit_ifcs_markattr(&SampleDerived_Type, 1, &ISample_Type) ||
            !fn_set_additional_ifcs_markattr(&SampleValue_Type, 1, &ISample_Type))
            return nullptr;
        // Set only after the last step has succeeded, so an earlier failure is never taken for a
        // finished setup.
        ready = true;
    }
    PyObject* dict = PyDict_New();
    if (!dict) return nullptr;
    for (const Entry& e : entries) {
        if (PyDict_SetItemString(dict, e.key, reinterpret_cast<PyObject*>(e.type)) < 0) {
            Py_DECREF(dict);
            return nullptr;
        }
    }
    return dict;
}

PyObject* object_types(PyObject*, PyObject*) { return ready_types(); }

// ---- samples and wrapping -------------------------------------------------------------

PyObject* new_sample(PyObject*, PyObject* args) {
    int kind, id = 0;
    if (!PyArg_ParseTuple(args, "i|i", &kind, &id)) return nullptr;
    void* handle = new_sample_handle(kind, id);
    return handle ? PyLong_FromVoidPtr(handle) : nullptr;
}

PyObject* script(PyObject*, PyObject* args) {
    PyObject* h;
    int hash, mode;
    void* handle;
    if (!PyArg_ParseTuple(args, "Oii", &h, &hash, &mode) || !handle_arg(h, &handle)) return nullptr;
    static script_t fn = objects_entry<script_t>("Script");
    if (!fn) return nullptr;
    fn(handle, hash, mode);
    // The entry returns nothing, so the error indicator is the one sign that the call failed.
    if (PyErr_Occurred()) return nullptr;
    Py_RETURN_NONE;
}

// Gives the same key that wrap_as and lookup work out for themselves from a handle.
PyObject* type_key(PyObject*, PyObject* arg) {
    void* handle;
    if (!handle_arg(arg, &handle)) return nullptr;
    static type_key_t fn = objects_entry<type_key_t>("TypeKeyOf");
    if (!fn) return nullptr;
    long long key = fn(handle);
    if (PyErr_Occurred()) return nullptr;
    return PyLong_FromLongLong(key);
}

// The int does not keep the wrapper alive. Since deallocating a wrapper frees its handle, the
// number is good only as long as the wrapper exists.
PyObject* handle_of(PyObject*, PyObject* obj) {
    int kind = 0;
    if (!fn_is_clr_wrapper(obj, &kind)) {
        PyErr_SetString(PyExc_TypeError, "probe: not a wrapper");
        return nullptr;
    }
    return PyLong_FromVoidPtr(fn_clr_object_handle(obj));
}

// Returns the same object as a borrowed type pointer, or null with a TypeError. Callers that give
// the type back to Python have to take a reference first.
PyTypeObject* type_arg(PyObject* obj) {
    if (!PyType_Check(obj)) {
        PyErr_SetString(PyExc_TypeError, "probe: a type is required");
        return nullptr;
    }
    return reinterpret_cast<PyTypeObject*>(obj);
}

// wrap(handle, type): a class result of exactly that type.
PyObject* wrap(PyObject*, PyObject* args) {
    PyObject *h, *t;
    void* handle;
    // The order matters: handle_arg reads h, which is set only once the tuple has been parsed.
    if (!PyArg_ParseTuple(args, "OO", &h, &t) || !handle_arg(h, &handle)) return nullptr;
    PyTypeObject* type = type_arg(t);
    if (!type) return nullptr;
    return fn_conv_clr_clsobj_to_py_clsobj(handle, type);
}

// wrap_as(how, kind, value, type[, second]): the result makers by record.
// how: "ifc", "ifc_wps", "btp", "abs", "vlarr"; value: a handle (int) or,
// for kind 2, any Python object.
PyObject* wrap_as(PyObject*, PyObject* args) {
    const char* how;
    int kind;
    PyObject *value, *t, *t2 = nullptr;
    if (!PyArg_ParseTuple(args, "siOO|O", &how, &kind, &value, &t, &t2)) return nullptr;
    PyTypeObject* type = type_arg(t);
    if (!type) return nullptr;
    // Starts with a null handle and type key 0. The key stays 0 for a Python-driven value and for
    // a null handle, as neither has a .NET object to ask.
    PyCollectionArg arg = {kind, {nullptr, 0}};
    // In this case the handle field carries the Python object itself, so it is neither read as an
    // int nor given a type key.
    if (kind == kHandlePyDriven) {
        arg.value.handle = value;
    } else {
        if (!handle_arg(value, &arg.value.handle)) return nullptr;
        if (arg.value.handle) {
            // The key is asked from .NET for the object at hand, so the result maker gets the
            // run-time type and not just the type passed in.
            static type_key_t key_of = objects_entry<type_key_t>("TypeKeyOf");
            if (!key_of) return nullptr;
            arg.value.type_key = static_cast<intptr_t>(key_of(arg.value.handle));
            if (PyErr_Occurred()) return nullptr;
        }
    }
    std::string which(how);
    // This maker takes only the handle and key, so the kind argument has no effect for "ifc". The
    // next three take the whole record.
    if (which == "ifc") return fn_conv_clr_ifcimpl_to_py_ifcimpl(arg.value, type);
    if (which == "ifc_wps") return fn_conv_clr_ifcimpl_to_py_ifcimpl_wps(arg, type);
    if (which == "btp") return fn_conv_clr_btpobj_to_py_btpobj(arg, type);
    if (which == "abs") return fn_conv_clr_absobj_to_py_absobj(arg, type);
    if (which == "vlarr") {
        PyTypeObject* second = t2 ? type_arg(t2) : nullptr;
        if (!second) return nullptr;
        // This maker takes a kind and a handle without a type key, and chooses between two types,
        // which is why "vlarr" needs the fifth argument.
        VariantArg v = {kind, arg.value.handle};
        return fn_conv_clr_vlarr_to_py_vlarr(v, type, second);
    }
    PyErr_SetString(PyExc_ValueError, "probe: unknown result maker");
    return nullptr;
}

// write(kind, id, via): .NET makes a sample and hands it over through a writer
// callback: via 0 the registered table of kavrin.email, via 1 this module's.
PyObject* write(PyObject*, PyObject* args) {
    int kind, id, via;
    if (!PyArg_ParseTuple(args, "iii", &kind, &id, &via)) return nullptr;
    PyObject* result;
    if (via == 0) {
        static write_t fn = objects_entry<write_t>("WriteSample");
        if (!fn) return nullptr;
        result = fn(kind, id);
    } else {
        static write_with_t fn = objects_entry<write_with_t>("WriteSampleWith");
        if (!fn) return nullptr;
        // The address of this module's writer goes to .NET as a plain pointer, and .NET calls back
        // through it. The wrapping then uses the registry filled by ready_types().
        result = fn(reinterpret_cast<void*>(&fn_write_py_tpo), kind, id);
    }
    // Checked for both routes. An object returned along with an error is released, because the
    // caller will receive only the exception.
    if (PyErr_Occurred()) {
        Py_XDECREF(result);
        return nullptr;
    }
    if (!result) PyErr_SetString(PyExc_SystemError, "probe: the writer gave NULL without an error");
    return result;
}

// try_write(kind, id, via) -> (status, object or None).
PyObject* try_write(PyObject*, PyObject* args) {
    int kind, id, via;
    if (!PyArg_ParseTuple(args, "iii", &kind, &id, &via)) return nullptr;
    // Starts as null so that a call which stores nothing can be told apart and reported as None.
    PyObject* out = nullptr;
    int status;
    if (via == 0) {
        static try_write_t fn = objects_entry<try_write_t>("TryWriteSample");
        if (!fn) return nullptr;
        status = fn(kind, id, &out);
    } else {
        static try_write_with_t fn = objects_entry<try_write_with_t>("TryWriteSampleWith");
        if (!fn) return nullptr;
        status = fn(reinterpret_cast<void*>(&fn_try_write_py_tpo), kind, id, &out);
    }
    if (PyErr_Occurred()) {
        Py_XDECREF(out);
        return nullptr;
    }
    // N takes over the reference in out. None is given an extra reference first, so that both
    // branches hand over one that is owned.
    return Py_BuildValue("(iN)", status, out ? out : (Py_INCREF(Py_None), Py_None));
}

PyObject* last_handle(PyObject*, PyObject*) {
    static last_handle_t fn = objects_entry<last_handle_t>("LastHandle");
    if (!fn) return nullptr;
    return PyLong_FromVoidPtr(fn());
}

// ---- slots with an error pending ------------------------------------------------------------

// The error pending now, taken: (type, str(value)).
PyObject* take_error() {
    PyObject *type, *value, *tb;
    PyErr_Fetch(&type, &value, &tb);
    if (!type) Py_RETURN_NONE;
    // A fetched error may still hold a bare message or null in place of an exception object.
    // Normalizing makes value an instance, so that str() gives its message.
    PyErr_NormalizeException(&type, &value, &tb);
    PyObject* text = value ? PyObject_Str(value) : nullptr;
    PyObject* result = text ? Py_BuildValue("(ON)", type, text) : nullptr;
    Py_XDECREF(type);
    Py_XDECREF(value);
    Py_XDECREF(tb);
    return result;
}

// repr_with_error_pending(obj) -> (result or None, pending error after the slot)
PyObject* repr_with_error_pending(PyObject*, PyObject* obj) {
    // The slot is called directly and not through PyObject_Repr, which expects that no error is
    // pending when it is entered.
    reprfunc slot = Py_TYPE(obj)->tp_repr;
    PyErr_SetString(PyExc_ValueError, "kept");
    PyObject* result = slot(obj);
    // Taken before the tuple is built. If the slot replaced or cleared the error, the report shows
    // that in place of (ValueError, "kept").
    PyObject* error = take_error();
    if (!error) {
        Py_XDECREF(result);
        return nullptr;
    }
    return Py_BuildValue("(NN)", result ? result : (Py_INCREF(Py_None), Py_None), error);
}

// drop_with_error_pending(handle, type): wraps the handle, raises ValueError
// "kept" and drops the wrapper (its deallocation frees the handle); returns
// the error pending afterwards.
PyObject* drop_with_error_pending(PyObject*, PyObject* args) {
    PyObject *h, *t;
    void* handle;
    if (!PyArg_ParseTuple(args, "OO", &h, &t) || !handle_arg(h, &handle)) return nullptr;
    PyTypeObject* type = type_arg(t);
    if (!type) return nullptr;
    // Wrapping comes before the error is set, so that the deallocation is the step that runs with
    // an error pending.
    PyObject* obj = fn_conv_clr_clsobj_to_py_clsobj(handle, type);
    if (!obj) return nullptr;
    PyErr_SetString(PyExc_ValueError, "kept");
    // Drops the reference this function holds. If the deallocation disturbed the error, take_error
    // reports something other than (ValueError, "kept").
    Py_DECREF(obj);
    return take_error();
}

// ---- markers --------------------------------------------------------------------------------------

PyObject* set_host_marker(PyObject*, PyObject* t) {
    PyTypeObject* type = type_arg(t);
    if (!type || !fn_set_obj_type_host_markattr(type)) return nullptr;
    Py_RETURN_NONE;
}

// The value goes to the setter as it is, None included; only the first argument is checked here.
PyObject* set_castable_marker(PyObject*, PyObject* args) {
    PyObject *t, *value;
    if (!PyArg_ParseTuple(args, "OO", &t, &value)) return nullptr;
    PyTypeObject* type = type_arg(t);
    if (!type || !fn_set_castable_type_markattr(type, value)) return nullptr;
    Py_RETURN_NONE;
}

// set_interfaces(type, "additional" | "implicit", *interfaces) (up to 3),
// through the variadic setters.
PyObject* set_interfaces(PyObject*, PyObject* args) {
    Py_ssize_t n = PyTuple_GET_SIZE(args);
    // Two fixed arguments plus at most three interfaces, which is the size of the array below.
    if (n < 2 || n > 5) {
        PyErr_SetString(PyExc_TypeError, "probe: set_interfaces(type, which, *up_to_3)");
        return nullptr;
    }
    PyTypeObject* type = type_arg(PyTuple_GET_ITEM(args, 0));
    if (!type) return nullptr;
    PyObject* which = PyTuple_GET_ITEM(args, 1);
    // Only the str "implicit" selects the implicit setter; any other value leads to the additional
    // one.
    bool implicit = PyUnicode_Check(which) && PyUnicode_CompareWithASCIIString(which, "implicit") == 0;
    PyTypeObject* ifc[3] = {};
    int count = static_cast<int>(n - 2);
    for (int i = 0; i < count; ++i) ifc[i] = reinterpret_cast<PyTypeObject*>(PyTuple_GET_ITEM(args, i + 2));
    // The pointer type keeps the three dots, because a variadic function has to be called through
    // a variadic signature.
    bool (*setter)(PyTypeObject*, int, ...) = implicit ? fn_set_implicit_ifcs_markattr : fn_set_additional_ifcs_markattr;
    // An array cannot be spread into variadic arguments, so each count has its own call. With four
    // arguments, count is 2 and the setter receives ifc[0] and ifc[1], which are arguments 2 and 3
    // of the tuple.
    bool ok = count == 0 ? setter(type, 0)
              : count == 1 ? setter(type, 1, ifc[0])
              : count == 2 ? setter(type, 2, ifc[0], ifc[1])
                           : setter(type, 3, ifc[0], ifc[1], ifc[2]);
    if (!ok) return nullptr;
    Py_RETURN_NONE;
}

// marker_tests(obj, interface) -> (host kind or None, refobj, additional, implicit-of-obj-as-type)
PyObject* marker_tests(PyObject*, PyObject* args) {
    PyObject *obj, *ifc;
    if (!PyArg_ParseTuple(args, "OO", &obj, &ifc)) return nullptr;
    // The -1 never reaches Python when the host test fails, as None is reported then. If it does
    // show up, the test succeeded without writing a kind.
    int kind = -1;
    bool host = fn_is_instance_has_host_markattr(obj, &kind);
    bool refobj = fn_is_refobj_has_host_markattr(obj);
    PyTypeObject* ifc_type = reinterpret_cast<PyTypeObject*>(ifc);
    bool additional = fn_contains_additional_ifc_markattr(obj, ifc_type);
    // The type check comes first because the cast is valid only for a type object. For an instance
    // the answer is False and the implicit test is not run.
    bool implicit = PyType_Check(obj) && fn_contains_implicit_ifc_markattr(reinterpret_cast<PyTypeObject*>(obj), ifc_type);
    if (PyErr_Occurred()) return nullptr;  // the tests never raise
    PyObject* host_kind = host ? PyLong_FromLong(kind) : (Py_INCREF(Py_None), Py_None);
    return Py_BuildValue("(NOOO)", host_kind, refobj ? Py_True : Py_False, additional ? Py_True : Py_False,
                         implicit ? Py_True : Py_False);
}

// ---- handle converters and object values ---------------------------------------------------

// convert(which, obj) -> (status, kind, handle or None); which: "ref", "gen",
// "gen_not_null". The kind is preset to 7 to show what the converter leaves.
PyObject* convert(PyObject*, PyObject* args) {
    const char* which;
    PyObject* obj;
    if (!PyArg_ParseTuple(args, "sO", &which, &obj)) return nullptr;
    std::string w(which);
    // The handle is preset as well, to address 1, so a converter that reports success without
    // storing a handle shows up as 1.
    VariantArg arg = {7, reinterpret_cast<void*>(1)};
    int status;
    if (w == "ref") {
        // This converter receives only the handle field, so a successful "ref" always reports kind
        // 7.
        status = fn_conv_py_obj_to_clr_refobj_not_null_handle(obj, &arg.value);
    } else if (w == "gen") {
        status = fn_conv_py_obj_to_clr_gen_handle(obj, &arg);
    } else if (w == "gen_not_null") {
        status = fn_conv_py_obj_to_clr_gen_not_null_handle(obj, &arg);
    } else {
        PyErr_SetString(PyExc_ValueError, "probe: unknown converter");
        return nullptr;
    }
    if (PyErr_Occurred()) return nullptr;  // the handle converters never raise
    // On failure the preset kind and handle are left out, and the result is (0, None, None).
    if (!status) return Py_BuildValue("(iOO)", 0, Py_None, Py_None);
    return Py_BuildValue("(iiN)", status, arg.kind, PyLong_FromVoidPtr(arg.value));
}

// classify(obj) -> (kind, handle) for wrappers, (kind, value is obj) otherwise.
PyObject* classify(PyObject*, PyObject* obj) {
    VariantArg arg = {-1, nullptr};
    if (!fn_conv_py_variant_to_clr_variant(obj, &arg)) return nullptr;
    if (PyErr_Occurred()) return nullptr;
    // For these two kinds the value is a .NET handle and is shown as a number. For the others it
    // is compared with obj by address, which tells whether the same object was passed on.
    if (arg.kind == kVariantClrObject || arg.kind == kVariantClrStruct)
        return Py_BuildValue("(iN)", arg.kind, PyLong_FromVoidPtr(arg.value));
    return Py_BuildValue("(iO)", arg.kind, arg.value == obj ? Py_True : Py_False);
}

// An element converter for the by-reference and nullable probes: an int.
int int_element(PyObject* obj, void* out) {
    // The exact check refuses subclasses, so True gives a TypeError here and is not taken as 1.
    if (!PyLong_CheckExact(obj)) {
        PyErr_Format(PyExc_TypeError, "can't build Int32 from '%s'", Py_TYPE(obj)->tp_name);
        return 0;
    }
    // PyLong_AsLong returns -1 both for the number -1 and for an overflow; the error indicator
    // tells them apart. On failure out is left unwritten, which by_ref and nullable rely on for
    // their preset values.
    long value = PyLong_AsLong(obj);
    if (value == -1 && PyErr_Occurred()) return 0;
    *static_cast<long*>(out) = value;
    return 1;
}

// by_ref(obj, output) -> the list after the call: the argument is converted,
// then `output` is pushed back as the .NET out value; (value passed in, list).
PyObject* by_ref(PyObject*, PyObject* args) {
    PyObject *obj, *output;
    if (!PyArg_ParseTuple(args, "OO", &obj, &output)) return nullptr;
    // A mark for "not converted": if int_element stores nothing, the value is still -12345 and the
    // first result is None. With 5 stored, the first result is 5.
    long value = -12345;
    // Holds the list, the element converter and where the converter writes. The list starts as
    // null and is read from the record after the conversion.
    PyParamByRef param = {nullptr, int_element, &value};
    if (!fn_conv_py_parbyref_to_clr_parbyref(obj, &param)) return nullptr;
    PyObject* passed = value == -12345 ? (Py_INCREF(Py_None), Py_None) : PyLong_FromLong(value);
    // output is only borrowed from the argument tuple, so a reference is added before it is handed
    // on to the push.
    Py_INCREF(output);
    if (fn_push_parbyref_outvalue(param.list, output) < 0) {
        Py_DECREF(passed);
        return nullptr;
    }
    // N gives away the reference in passed, while O adds one for the list.
    return Py_BuildValue("(NO)", passed, param.list);
}

PyObject* nullable(PyObject*, PyObject* obj) {
    // Preset to 0, so when the element converter does not run, the second number of the result is
    // 0.
    long value = 0;
    PyNullableArg arg = {0, int_element, &value};
    if (!fn_conv_py_nullable_to_clr_nullable(obj, &arg)) return nullptr;
    return Py_BuildValue("(il)", arg.has_value, value);
}

// version(obj) -> the tuple made back from the converted record (round trip)
PyObject* version(PyObject*, PyObject* obj) {
    // Zeroed first, so a part that the converter does not fill goes into the way back as 0 and not
    // as an undefined number.
    PySysVersionArg v = {0, {0, 0, 0, 0}};
    if (!fn_conv_py_tuple_to_clr_version(obj, &v)) return nullptr;
    return fn_conv_clr_version_to_py_tuple(v);
}

// ---- registry ------------------------------------------------------------------------------------

bool u16_arg(PyObject* obj, std::u16string* out) {
    // The byte order is named because plain "utf-16" would put a byte order mark in front, which
    // would become part of the key and never match a registered name.
    PyObject* bytes = PyUnicode_AsEncodedString(obj, "utf-16-le", "strict");
    if (!bytes) return false;
    const char* data = PyBytes_AS_STRING(bytes);
    // Two bytes make one unit: "ISample" encodes to 14 bytes and gives 7 units. A character
    // outside the basic plane takes 4 bytes and gives 2.
    out->assign(reinterpret_cast<const char16_t*>(data), static_cast<size_t>(PyBytes_GET_SIZE(bytes) / 2));
    Py_DECREF(bytes);
    return true;
}

PyObject* registry_add(PyObject*, PyObject* args) {
    PyObject *name, *t;
    if (!PyArg_ParseTuple(args, "UO", &name, &t)) return nullptr;
    PyTypeObject* type = type_arg(t);
    std::u16string key;
    if (!type || !u16_arg(name, &key)) return nullptr;
    // As in ready_types, an exception from the map ends here as a MemoryError and does not reach
    // the interpreter.
    try {
        PyWrpTypesMap::get_instance()->add(key, type);
    } KAVRIN_CATCH_ALL {
        PyErr_NoMemory();
        return nullptr;
    }
    Py_RETURN_NONE;
}

PyObject* registry_find(PyObject*, PyObject* name) {
    std::u16string key;
    if (!PyUnicode_Check(name) || !u16_arg(name, &key)) {
        // A failed encoding has already set its own error, which is kept. The TypeError is for an
        // argument that is not a str.
        if (!PyErr_Occurred()) PyErr_SetString(PyExc_TypeError, "probe: a str is required");
        return nullptr;
    }
    PyTypeObject* type = nullptr;
    if (!PyWrpTypesMap::get_instance()->find(key, &type)) Py_RETURN_NONE;
    // The map hands out a bare pointer, so a reference is added for the caller.
    Py_INCREF(type);
    return reinterpret_cast<PyObject*>(type);
}

// lookup(handle, "exact" | "weak") -> the registered type of the run-time type, or None
PyObject* lookup(PyObject*, PyObject* args) {
    PyObject* h;
    const char* how;
    void* handle;
    if (!PyArg_ParseTuple(args, "Os", &h, &how) || !handle_arg(h, &handle)) return nullptr;
    static type_key_t key_of = objects_entry<type_key_t>("TypeKeyOf");
    if (!key_of) return nullptr;
    // Both kinds of lookup use this key, so their results differ by the search alone and not by
    // the input.
    long long key = key_of(handle);
    if (PyErr_Occurred()) return nullptr;
    PyTypeObject* type;
    // Only "exact" selects the exact search; any other word leads to the weak one.
    if (std::string(how) == "exact") {
        type = get_py_type_object_by_obj(handle, key);
    } else {
        PyObjectOutArg arg = {handle, static_cast<intptr_t>(key)};
        type = get_py_type_weak_object_by_arg(arg);
    }
    // Tested before the null check, so that a failed lookup raises and is not reported as None,
    // which means that no type was found.
    if (PyErr_Occurred()) return nullptr;
    if (!type) Py_RETURN_NONE;
    Py_INCREF(type);
    return reinterpret_cast<PyObject*>(type);
}

// host_state(invalid, referenced, message): check-and-raise of such a state
PyObject* host_state(PyObject*, PyObject* args) {
    int invalid, referenced;
    const char* message;
    if (!PyArg_ParseTuple(args, "pps", &invalid, &referenced, &message)) return nullptr;
    PyHostState state;
    // referenced and message matter only when invalid is true; otherwise the state is checked just
    // as it was constructed.
    if (invalid) state.set_invalid(message, referenced != 0);
    // A true result means that the Python error is already set, so null is returned without adding
    // another.
    if (state.check_and_raise()) return nullptr;
    Py_RETURN_NONE;
}

// The flag of each entry has to fit how its function reads the second parameter: with METH_O it is
// the argument itself, as in handle_of, and with METH_VARARGS a tuple to be parsed, as in wrap.
ProbeMethods methods({
    {"object_types", object_types, METH_NOARGS, "the sample wrapper types (readied and registered once)"},
    {"new_sample", new_sample, METH_VARARGS, "new_sample(kind, id=0): a handle of a new .NET sample"},
    {"script", script, METH_VARARGS, "script(handle, hash, tostring_mode) of a SampleBase"},
    {"type_key", type_key, METH_O, "the run-time type key of a handle"},
    {"handle_of", handle_of, METH_O, "the handle held by a wrapper"},
    {"wrap", wrap, METH_VARARGS, "wrap(handle, type): a class result"},
    {"wrap_as", wrap_as, METH_VARARGS, "wrap_as(how, kind, value, type[, second]): the result makers"},
    {"write", write, METH_VARARGS, "write(kind, id, via): .NET hands a sample through a writer callback"},
    {"try_write", try_write, METH_VARARGS, "try_write(kind, id, via) -> (status, object)"},
    {"last_handle", last_handle, METH_NOARGS, "the handle the last write handed over"},
    {"repr_with_error_pending", repr_with_error_pending, METH_O, "the repr slot called with an error pending"},
    {"drop_with_error_pending", drop_with_error_pending, METH_VARARGS, "deallocation with an error pending"},
    {"set_host_marker", set_host_marker, METH_O, "fn_set_obj_type_host_markattr"},
    {"set_castable_marker", set_castable_marker, METH_VARARGS, "fn_set_castable_type_markattr"},
    {"set_interfaces", set_interfaces, METH_VARARGS, "the interface marker setters"},
    {"marker_tests", marker_tests, METH_VARARGS, "the four marker tests"},
    {"convert", convert, METH_VARARGS, "the handle converters"},
    {"classify", classify, METH_O, "the object-value classification"},
    {"by_ref", by_ref, METH_VARARGS, "a by-reference parameter round trip"},
    {"nullable", nullable, METH_O, "a nullable parameter"},
    {"version", version, METH_O, "a version tuple round trip"},
    {"registry_add", registry_add, METH_VARARGS, "PyWrpTypesMap::add(name, type)"},
    {"registry_find", registry_find, METH_O, "PyWrpTypesMap::find(name)"},
    {"lookup", lookup, METH_VARARGS, "lookup(handle, 'exact' | 'weak')"},
    {"host_state", host_state, METH_VARARGS, "check-and-raise of a validity state"},
});

}  // namespace
