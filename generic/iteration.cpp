// The IEnumerable<T> and IEnumerator<T> instantiations of the bound element
// types: the behaviour over a record, then the records
// (generic_iteration.gen.inc names each one with the macros below).
#include "generic/iteration.h"

#include "generic_elements.gen.h"
#include "interop/clr_object.h"
#include "interop/collections_algorithms.h"
#include "interop/errors.h"
#include "interop/markers.h"
#include "interop/object_values.h"
#include "interop/protocols.h"
#include "interop/siblings.h"

namespace gn_iteration {

namespace {

// Drives Python iteration over .NET sequences and turns Python values into enumerable arguments.
// An enumerable's iteration slot calls entry 0 of its host and wraps the resulting handle as the
// record's iterator type; the next slot of that type calls entry 0 of its own host for one element
// at a time and reads it in the record's element form. In the other direction, convert fills a
// VariantArg from None, a .NET wrapper or a plain iterable. The functions get what differs between
// element types from a Record, and the macros at the end create the records, type objects and
// method tables. Hosts are built on demand, so the tp_new functions test the record's state before
// an object exists.
typedef int32_t (*get_enumerator_t)(ClrHandle enumerable, PyObjectOutArg* out);
// The element pointer is untyped because its layout depends on the record's element form. The
// entry answers 0 for an element written and 1 for the end; enumerator_next treats other values as
// failures.
typedef int32_t (*move_next_t)(ClrHandle enumerator, void* element);

// The host, or null with the C++ failure as a Python error.
const GenericHostBase* host_or_error(const Record& r) {
    // The host function may throw while it builds the host, and a C++ exception must not unwind
    // through the Python slots that call this. Callers only test for null and return.
    return fn_guarded<const GenericHostBase*>(nullptr, [&r] { return r.host(); });
}

// A failed .NET call whose entry left no error would pass as a result.
PyObject* fail_without_error(const char* what, int32_t status) {
    // An error raised by the entry itself is kept, since it says more than a number. Without one,
    // status 5 from MoveNext gives "the .NET enumerator failed (status 5)".
    if (!PyErr_Occurred()) PyErr_Format(PyExc_RuntimeError, "%s (status %d)", what, static_cast<int>(status));
    return nullptr;
}

// Returns 0, the failure result of an argument converter, so that a caller can raise and return in
// one statement.
int refuse_enumerable(PyObject* obj) {
    PyErr_Format(PyExc_TypeError, "can't build IEnumerable value from '%s'", Py_TYPE(obj)->tp_name);
    return 0;
}

// The path of a wrapped .NET object: only .NET's assignability answer decides.
int convert_wrapper(const Record& r, PyObject* obj, const VariantArg& wrapped, VariantArg* arg) {
    // PyGn_IsAssignable calls the host function without a guard of its own, so an unusable host
    // has to be stopped here, before its entry address is asked for.
    if (PyGn_StateInvalid(*r.state)) return 0;
    const int32_t assignable = PyGn_IsAssignable(r.host, r.is_assignable, &wrapped);
    // The answer means nothing once the entry has raised. Testing it first would replace the .NET
    // error with the TypeError of the refusal below.
    if (PyErr_Occurred()) return 0;
    if (!assignable) return refuse_enumerable(obj);
    *arg = wrapped;
    // arg is written only after acceptance, so a refused object leaves it as it was.
    return 1;
}

// Any other iterable crosses as itself (kind 2); a str or an enum.Flag
// member does not.
int convert_iterable(PyObject* obj, VariantArg* arg) {
    // Three outcomes: negative is a failure with its error already set, positive means the object
    // is refused, and 0 lets it go on to the test for iteration.
    const int refused = PyShList_IsNoCollection(obj);
    if (refused < 0) return 0;
    if (refused || !PyShlObject_HasIter(obj)) return refuse_enumerable(obj);
    arg->kind = kHandlePyDriven;
    // No reference is taken here, so obj has to stay alive for as long as arg is in use.
    arg->value = obj;
    return 1;
}

// Python expects iter() on an iterator to return that same iterator. The caller owns the result,
// hence the added reference.
PyObject* self_iter(PyObject* self) {
    Py_INCREF(self);
    return self;
}

}  // namespace

namespace {

// The cast holds only for a type object that is the first member of an IterTypeBox, where both
// share one address. Any other type would have unrelated memory read as its record.
const IterTypeBox& box_of_type(PyObject* type) { return *reinterpret_cast<const IterTypeBox*>(type); }

PyObject* enumerator_new(PyTypeObject* type, PyObject*, PyObject*) {
    // Reached for any call of the type; the constructor arguments are ignored, not refused. An
    // invalid state has raised its error by the time null is returned.
    if (PyGn_StateInvalid(*box_of_type(reinterpret_cast<PyObject*>(type)).record->state)) return nullptr;
    // zero-filled: the handle is null until a converter stores one
    return PyType_GenericNew(type, nullptr, nullptr);
}

// Every object was made through tp_new, whose check bound the host.
PyObject* enumerator_next(PyObject* self) {
    // The type of the object leads to the box and so to the record, which is how one function
    // serves the enumerators of different element types.
    const Record& r = *box_of_type(reinterpret_cast<PyObject*>(Py_TYPE(self))).record;
    const GenericHostBase* host = host_or_error(r);
    if (!host) return nullptr;
    // Room for one element in the record's form. The entry writes into it through address(), and
    // take() makes the Python value from it.
    PyGnSlot element(*r.element);
    const int32_t status =
        reinterpret_cast<move_next_t>(host->entry_address(0))(fn_clr_object_handle(self), element.address());
    // A pending Python error outranks the status: returning a value while an error is set would
    // break the C API's contract.
    if (PyErr_Occurred()) {
        // With status 0 an element was written that nobody will take, so what it holds has to be
        // given back here.
        if (status == 0) element.release();
        return nullptr;
    }
    if (status == 0) return element.take();
    // The normal end of the sequence. A for loop swallows StopIteration, while a direct next()
    // call shows it to the user.
    if (status == 1) {
        PyErr_SetNone(PyExc_StopIteration);
        return nullptr;
    }
    // Reached with a status other than 0 or 1 and no error set, so a RuntimeError is made from the
    // number.
    return fail_without_error("the .NET enumerator failed", status);
}

}  // namespace

// The two iteration slots are the same functions for each box passed in; only the name, the method
// table and the record inside the box differ. The box must already hold its record before
// iteration starts, because enumerator_next reads it from there.
void fill_enumerator(IterTypeBox& box, const char* name, PyMethodDef* methods) {
    ClrWrapperTypeSpec spec;
    spec.name = name;
    spec.str_slot = false;
    spec.methods = methods;
    spec.tp_new = enumerator_new;
    fn_init_clr_wrapper_type(&box.type, spec);
    // Lets an enumerator stand directly in a for loop, not only the enumerable that produced it.
    box.type.tp_iter = self_iter;
    box.type.tp_iternext = enumerator_next;
}

PyObject* enumerable_iter(const Record& r, PyObject* self) {
    const GenericHostBase* host = host_or_error(r);
    if (!host) return nullptr;
    // Starts with a null handle, so the failure path below has a defined value to release even if
    // the entry wrote nothing.
    PyObjectOutArg out = {nullptr, 0};
    const int32_t status = reinterpret_cast<get_enumerator_t>(host->entry_address(0))(fn_clr_object_handle(self), &out);
    // Only a negative status is a failure here, unlike in enumerator_next, where 1 and above have
    // meanings of their own. A status of 0 or more with no error set goes on to the wrapping.
    if (PyErr_Occurred() || status < 0) {
        // The entry may have stored a handle before it failed. No wrapper will own it, so it is
        // released before the error is returned.
        fn_release_clr_handle(out.handle, false, nullptr);
        return fail_without_error("the .NET enumerable gave no enumerator", status);
    }
    // The handle is handed over with this call; nothing here releases it afterwards.
    return fn_conv_clr_ifcimpl_to_py_ifcimpl(out, r.iter_type);
}

// Takes the record as a parameter because an enumerable type has no box around it from which the
// record could be found. The per-tag function made by KAVRIN_GN_ITERABLE_WRAPPER supplies it and
// drops the constructor arguments.
PyObject* enumerable_new(const Record& r, PyTypeObject* type) {
    if (PyGn_StateInvalid(*r.state)) return nullptr;
    return PyType_GenericNew(type, nullptr, nullptr);
}

// tp_new and iter come from the caller, since each is a per-tag function bound to one record. This
// differs from fill_enumerator, whose shared functions look the record up.
void fill_enumerable(PyTypeObject* type, const char* name, newfunc tp_new, getiterfunc iter, PyMethodDef* methods) {
    ClrWrapperTypeSpec spec;
    spec.name = name;
    spec.str_slot = false;
    spec.methods = methods;
    spec.tp_new = tp_new;
    fn_init_clr_wrapper_type(type, spec);
    type->tp_iter = iter;
}

// Returns 1 with the VariantArg filled, or 0 with a Python error, as PyArg_Parse expects of an
// "O&" converter. The cheap tests come first, then any other .NET object, and a plain Python
// iterable last.
int convert(const Record& r, PyTypeObject* typed, PyObject* obj, void* out) {
    VariantArg* arg = static_cast<VariantArg*>(out);
    // None becomes a null object reference at once, without a state check or a question to .NET.
    if (obj == Py_None) {
        arg->kind = kHandleRefObject;
        arg->value = nullptr;
        return 1;
    }
    if (typed) {
        // Comparing the exact type is enough because these wrapper types cannot be subclassed.
        if (Py_TYPE(obj) == typed) {
            arg->kind = kHandleRefObject;
            return fn_clr_arg_handle(obj, &arg->value) ? 1 : 0;
        }
        int kind = 0;
        // Both conditions are needed: the object wraps a .NET instance of this module, and its
        // class lists the typed interface. The first call also fills in kind, which selects how
        // the handle crosses below.
        if (fn_is_this_module_clr_instance(obj, &kind) && fn_contains_additional_ifc_markattr(obj, typed)) {
            arg->kind = kind == 1 ? kHandleStruct : kHandleRefObject;
            return fn_clr_arg_handle(obj, &arg->value) ? 1 : 0;
        }
    }
    // A local copy keeps arg untouched until convert_wrapper has the assignability answer.
    VariantArg wrapped = {kHandleRefObject, nullptr};
    // Has to come before the iterable test: a .NET wrapper may also be iterable in Python and
    // would then cross as a Python object, skipping the assignability check.
    if (fn_conv_py_obj_to_clr_gen_not_null_handle(obj, &wrapped)) return convert_wrapper(r, obj, wrapped, arg);
    // A false result alone means that obj is no .NET object. With an error set the conversion
    // itself failed, and trying obj as an iterable would hide that.
    if (PyErr_Occurred()) return 0;
    return convert_iterable(obj, arg);
}

}  // namespace gn_iteration

// Adjacent string literals join into one name, so word must be a literal: "Iter" with the tag Foo
// gives "kavrin.email._wrpgen._generic._IterWrapper_Foo".
#define KAVRIN_GN_TYPE_NAME(word, tag) "kavrin.email._wrpgen._generic._" word "Wrapper_" #tag

// The cast methods of an instantiation's type (cast entries in slots 1 to 4).
#define KAVRIN_GN_ITER_CASTS(X, host, type)                                                       \
    bool X##_invalid() { return PyGn_StateInvalid(X##_state); }                                   \
    const PyGnCasts X##_cast_entries = {PyShCastKind::InterfaceProtocol, type, X##_invalid, &host::get_base, 1, 4, \
                                        false, {}};                                               \
    KAVRIN_GN_CASTS(X##_Casts, X##_cast_entries, InterfaceProtocol)

// An enumerator instantiation: its record, its type object (under the
// exported name of the type object), its validity query and the filling of
// its type object.
#define KAVRIN_GN_ITER(tag, element)                                                                \
    extern PyTypeObject wrpPygn_tyds_##tag##_IterWrapper;                                          \
    namespace {                                                                                     \
    PyGnState iter_##tag##_state = {&PyHost_gn_Iter_##tag::get_base,                                \
                                    {{nullptr, wrpPye_bltp_idisposable_is_not_valid}, {}, {}}, false, {}}; \
    const gn_iteration::Record iter_##tag = {element, &PyHost_gn_Iter_##tag::get_base, &wrpPygn_tyds_##tag##_IterWrapper, \
                                             0, &iter_##tag##_state};                               \
    }                                                                                               \
    namespace {                                                                                     \
    bool iter_##tag##_invalid() { return PyGn_StateInvalid(iter_##tag##_state); }                   \
    }                                                                                               \
    gn_iteration::IterTypeBox wrpPygn_tybx_##tag##_iter = {                                         \
        {PyVarObject_HEAD_INIT(nullptr, 0)}, &iter_##tag,                                           \
        {PyShCastKind::InterfaceProtocol, &wrpPygn_tybx_##tag##_iter.type, iter_##tag##_invalid,    \
         &PyHost_gn_Iter_##tag::get_base, 1, 4, false, {}}};                                        \
    KAVRIN_GN_EXPORT_TYPE(wrpPygn_tyds_##tag##_IterWrapper, wrpPygn_tybx_##tag##_iter)              \
    namespace {                                                                                     \
    KAVRIN_GN_CASTS(iter_##tag##_Casts, wrpPygn_tybx_##tag##_iter.casts, InterfaceProtocol)         \
    PyMethodDef iter_##tag##_methods[] = {KAVRIN_CAST_METHOD_TYPE_OF(iter_##tag##_Casts),         \
                                          KAVRIN_CAST_METHOD_CAST_TO(iter_##tag##_Casts),           \
                                          KAVRIN_CAST_METHOD_CAST_FROM(iter_##tag##_Casts),         \
                                          KAVRIN_CAST_METHOD_REINTERPRET_OBJ(iter_##tag##_Casts),   \
                                          KAVRIN_CAST_METHOD_CAST_AS(iter_##tag##_Casts),           \
                                          KAVRIN_CAST_METHOD_IS_ASSIGNABLE(iter_##tag##_Casts),     \
                                          KAVRIN_CLR_GET_TYPE_METHOD,                               \
                                          KAVRIN_IDISPOSABLE_METHODS,                               \
                                          {nullptr, nullptr, 0, nullptr}};                          \
    struct iter_##tag##_fill {                                                                      \
        iter_##tag##_fill() {                                                                       \
            gn_iteration::fill_enumerator(wrpPygn_tybx_##tag##_iter, KAVRIN_GN_TYPE_NAME("Iter", tag), iter_##tag##_methods); \
        }                                                                                           \
    } iter_##tag##_filled;                                                                          \
    }                                                                                               \
    bool wrpPygn_bltp_##tag##_iter_is_not_valid(std::string& message) {                             \
        return PyGnHost_IsNotValid(&PyHost_gn_Iter_##tag::get_base, message);                       \
    }

// An enumerable instantiation: its record, iteration slot and validity query.
#define KAVRIN_GN_ITERABLE(tag, slot_function, is_assignable_slot)                                  \
    namespace {                                                                                     \
    PyGnState iterable_##tag##_state = {&PyHost_gn_Iterable_##tag::get_base, {}, false, {}};        \
    const gn_iteration::Record iterable_##tag = {nullptr, &PyHost_gn_Iterable_##tag::get_base,      \
                                                 &wrpPygn_tyds_##tag##_IterWrapper, size_t(is_assignable_slot), \
                                                 &iterable_##tag##_state};                          \
    }                                                                                               \
    PyObject* slot_function(PyObject* self) { return gn_iteration::enumerable_iter(iterable_##tag, self); } \
    bool wrpPygn_bltp_##tag##_iterable_is_not_valid(std::string& message) {                         \
        return PyGnHost_IsNotValid(&PyHost_gn_Iterable_##tag::get_base, message);                   \
    }

// `_IterableWrapper_<tag>` (after KAVRIN_GN_ITERABLE of the same tag).
#define KAVRIN_GN_ITERABLE_WRAPPER(tag, slot_function)                                              \
    PyTypeObject wrpPygn_tyds_##tag##_IterableWrapper = {PyVarObject_HEAD_INIT(nullptr, 0)};       \
    namespace {                                                                                     \
    PyGnState& iterable_##tag##_w_state = iterable_##tag##_state;                                   \
    KAVRIN_GN_ITER_CASTS(iterable_##tag##_w, PyHost_gn_Iterable_##tag, &wrpPygn_tyds_##tag##_IterableWrapper) \
    PyObject* iterable_##tag##_new(PyTypeObject* t, PyObject*, PyObject*) {                          \
        return gn_iteration::enumerable_new(iterable_##tag, t);                                     \
    }                                                                                               \
    PyMethodDef iterable_##tag##_methods[] = {KAVRIN_CAST_METHOD_TYPE_OF(iterable_##tag##_w_Casts), \
                                              KAVRIN_CAST_METHOD_CAST_TO(iterable_##tag##_w_Casts), \
                                              KAVRIN_CAST_METHOD_CAST_FROM(iterable_##tag##_w_Casts), \
                                              KAVRIN_CAST_METHOD_REINTERPRET_OBJ(iterable_##tag##_w_Casts), \
                                              KAVRIN_CAST_METHOD_CAST_AS(iterable_##tag##_w_Casts), \
                                              KAVRIN_CAST_METHOD_IS_ASSIGNABLE(iterable_##tag##_w_Casts), \
                                              KAVRIN_CLR_GET_TYPE_METHOD,                           \
                                              {nullptr, nullptr, 0, nullptr}};                      \
    struct iterable_##tag##_fill {                                                                  \
        iterable_##tag##_fill() {                                                                   \
            gn_iteration::fill_enumerable(&wrpPygn_tyds_##tag##_IterableWrapper, KAVRIN_GN_TYPE_NAME("Iterable", tag), \
                                          iterable_##tag##_new, slot_function, iterable_##tag##_methods); \
        }                                                                                           \
    } iterable_##tag##_filled;                                                                      \
    }

// Must follow KAVRIN_GN_ITERABLE of the same tag in this translation unit, since the record it
// names has internal linkage. That record's is_assignable slot must be the real one: slot 0 is
// GetEnumerator, which has another signature.
#define KAVRIN_GN_ITERABLE_CONVERTER_TYPED(tag)                                                     \
    int wrpPygn_conv_py_to_clr_iterable_##tag(PyObject* obj, void* out) {                           \
        return gn_iteration::convert(iterable_##tag, &wrpPygn_tyds_##tag##_IterableWrapper, obj, out); \
    }

// With a null type the two shortcuts in convert are skipped, so a .NET object other than None is
// decided by the assignability entry. The same record and slot rules hold as for the typed form.
#define KAVRIN_GN_ITERABLE_CONVERTER_PLAIN(tag)                                                     \
    int wrpPygn_conv_py_to_clr_iterable_##tag(PyObject* obj, void* out) {                           \
        return gn_iteration::convert(iterable_##tag, nullptr, obj, out);                            \
    }

#include "generic_iteration.gen.inc"
