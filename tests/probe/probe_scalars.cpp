// Probe functions over the scalar converters, builders and callbacks:
//   echo(kind, value)       the converter of `kind` on `value`, the record
//                           handed to Values.Echo<kind>; returns .NET's
//                           description of the value it received
//   roundtrip(kind, value)  the same with Values.RoundTrip<kind>: the .NET
//                           value made again in Python by the writers/builders
//   read(kind, obj)         Values.Read<kind>(obj): .NET reads the object
//                           through the reader/buffer/collection callbacks
//   make(kind, arg)         Values.Make<kind>: a value made on the .NET side
// A converter's refusal is raised as it is; a Python error pending after the
// call into .NET fails the call, whatever .NET returned.
#include "tests/probe/probe.h"
#include "tests/probe/probe_support.h"

#include <cstring>

#include "interop/bytes.h"
#include "interop/decimal_guid.h"
#include "interop/numbers.h"
#include "interop/strings.h"

namespace {

// One row ties a name to the function that converts its value and to the two .NET entries it
// calls. The entries are stored untyped, so each run function casts to its own signature and must
// agree with the parameter the named .NET method takes.
struct Kind {
    const char* name;
    PyObject* (*run)(void* entry, PyObject* value);
    void* entries[2];  // Echo<name>, RoundTrip<name>, resolved on first use
};

// The converter is a template argument, so each row gets its own plain function that fits the run
// pointer. T sets both the converter's output type and the by-value parameter of the cast entry:
// the Int16 row writes an int16_t and calls the entry with an int16_t.
template <typename T, auto Conv>
PyObject* run_value(void* entry, PyObject* value)
{
    T v{};
    if (!Conv(value, &v)) return nullptr;
    return probe_finish(reinterpret_cast<PyObject* (*)(T)>(entry)(v));
}

// The record lives in this stack frame and is passed by address, so it is valid only until the
// .NET call returns.
PyObject* run_string(void* entry, PyObject* value)
{
    PyStringArg arg{-1, 0, nullptr};
    if (!fn_conv_py_string_to_clr_string(value, &arg)) return nullptr;
    return probe_finish(reinterpret_cast<PyObject* (*)(PyStringArg*)>(entry)(&arg));
}

// The converter fills the builder and .NET gets its record from get_info(). The builder is a local
// so that whatever it holds lasts until the call is over.
PyObject* run_path(void* entry, PyObject* value)
{
    PyEphStrArgBuilder builder;
    if (!fn_conv_py_strorpath_to_clr_string(value, builder.get())) return nullptr;
    return probe_finish(reinterpret_cast<PyObject* (*)(PyStringArg*)>(entry)(builder.get_info()));
}

// Here the converter takes the builder itself. Its destructor runs after probe_finish, so the
// bytes record is not torn down while .NET reads it.
PyObject* run_bytes(void* entry, PyObject* value)
{
    PyBytesArgBuilder builder;
    if (!fn_conv_py_bytes_to_clr_bytes(value, &builder)) return nullptr;
    return probe_finish(reinterpret_cast<PyObject* (*)(PyBytesArg*)>(entry)(builder.get_info()));
}

// The decimal travels as four 32-bit words, passed by pointer and not by value as the other
// numbers are.
PyObject* run_decimal(void* entry, PyObject* value)
{
    uint32_t record[4] = {};
    if (!fn_conv_py_decimal_to_clr_decimal(value, record)) return nullptr;
    return probe_finish(reinterpret_cast<PyObject* (*)(uint32_t*)>(entry)(record));
}

PyObject* run_guid(void* entry, PyObject* value)
{
    uint8_t guid[16] = {};
    if (!fn_conv_py_uuid_to_clr_guid(value, guid)) return nullptr;
    return probe_finish(reinterpret_cast<PyObject* (*)(uint8_t*)>(entry)(guid));
}

// Not const, because resolved entries are cached in the rows. Apart from Path, a row's name is
// also the tail of its .NET method names, so renaming one changes which method is looked up.
// UInt16 and Char share uint16_t but use different converters.
Kind kinds[] = {
    {"SByte", run_value<int8_t, fn_conv_py_long_to_clr_int8>, {}},
    {"Byte", run_value<uint8_t, fn_conv_py_ulong_to_clr_uint8>, {}},
    {"Int16", run_value<int16_t, fn_conv_py_long_to_clr_int16>, {}},
    {"UInt16", run_value<uint16_t, fn_conv_py_ulong_to_clr_uint16>, {}},
    {"Int32", run_value<int32_t, fn_conv_py_long_to_clr_int32>, {}},
    {"UInt32", run_value<uint32_t, fn_conv_py_ulong_to_clr_uint32>, {}},
    {"Int64", run_value<int64_t, fn_conv_py_long_to_clr_int64>, {}},
    {"UInt64", run_value<uint64_t, fn_conv_py_ulong_to_clr_uint64>, {}},
    {"Boolean", run_value<bool, fn_conv_py_bool_to_clr_bool>, {}},
    {"Double", run_value<double, fn_conv_py_float_to_clr_double>, {}},
    {"Single", run_value<float, fn_conv_py_float_to_clr_float>, {}},
    {"Char", run_value<uint16_t, fn_conv_py_string_to_clr_char>, {}},
    {"String", run_string, {}},
    {"Path", run_path, {}},  // the path converter, into the String entries
    {"Bytes", run_bytes, {}},
    {"Decimal", run_decimal, {}},
    {"Guid", run_guid, {}},
};

// The match is exact and case-sensitive. It returns the row itself, not a copy, so that an entry
// cached through the pointer is still there on the next call.
Kind* find_kind(const char* name)
{
    for (Kind& k : kinds)
        if (strcmp(k.name, name) == 0) return &k;
    PyErr_Format(PyExc_ValueError, "probe: unknown value kind '%s'", name);
    return nullptr;
}

// Joins prefix and name, so "Echo" and "Int32" look up EchoInt32, and stores the result in the
// caller's slot. A null result is not remembered as a failure: the next call looks it up again.
void* resolve(void** slot, const char* prefix, const char* name)
{
    if (!*slot) {
        // Callers pass only names already matched against their own lists; the longest result,
        // MakeStringUnraisable, has 20 characters.
        char method[64];
        PyOS_snprintf(method, sizeof method, "%s%s", prefix, name);
        *slot = probe_test_entry<void*>("Values", method);
    }
    return *slot;
}

// `which` selects both the cache slot and the prefix: 0 is Echo, 1 is RoundTrip. The name is
// checked and the entry resolved before the value is converted, so an unknown kind raises
// ValueError whatever the value is.
PyObject* run_kind(PyObject* args, int which)
{
    const char* name;
    PyObject* value;
    if (!PyArg_ParseTuple(args, "sO", &name, &value)) return nullptr;
    Kind* kind = find_kind(name);
    if (!kind) return nullptr;
    // Path keeps its own row and cache slots but resolves to EchoString or RoundTripString.
    const char* target = strcmp(name, "Path") == 0 ? "String" : name;
    void* entry = resolve(&kind->entries[which], which == 0 ? "Echo" : "RoundTrip", target);
    if (!entry) return nullptr;
    return kind->run(entry, value);
}

PyObject* echo(PyObject*, PyObject* args) { return run_kind(args, 0); }
PyObject* roundtrip(PyObject*, PyObject* args) { return run_kind(args, 1); }

// Values.Read<kind>(PyObject*): the object is handed over borrowed.
PyObject* read(PyObject*, PyObject* args)
{
    static const char* const names[] = {"String",  "Bool",         "Integer", "Double",       "Decimal",
                                        "DecimalTuple", "Guid",    "Buffer",  "UnicodeBytes"};
    // Runs parallel to names: the index of a name is the index of its cached entry.
    static void* entries[sizeof names / sizeof names[0]];
    const char* name;
    PyObject* obj;
    if (!PyArg_ParseTuple(args, "sO", &name, &obj)) return nullptr;
    for (size_t i = 0; i < sizeof names / sizeof names[0]; ++i) {
        if (strcmp(names[i], name) != 0) continue;
        void* entry = resolve(&entries[i], "Read", name);
        if (!entry) return nullptr;
        return probe_finish(reinterpret_cast<PyObject* (*)(PyObject*)>(entry)(obj));
    }
    PyErr_Format(PyExc_ValueError, "probe: unknown read kind '%s'", name);
    return nullptr;
}

// make("String" | "StringUnraisable", index) or make("Decimal" | "Guid", text)
PyObject* make(PyObject*, PyObject* args)
{
    // One slot for each name in the chain below; a new name needs a larger array as well as a new
    // index.
    static void* entries[4];
    const char* name;
    PyObject* value;
    if (!PyArg_ParseTuple(args, "sO", &name, &value)) return nullptr;
    // Decides the signature the entry is cast to: int32_t by value for the two string kinds, a
    // PyStringArg pointer for Decimal and Guid.
    const bool by_index = strcmp(name, "String") == 0 || strcmp(name, "StringUnraisable") == 0;
    const int slot = strcmp(name, "String") == 0 ? 0
                     : strcmp(name, "StringUnraisable") == 0 ? 1
                     : strcmp(name, "Decimal") == 0 ? 2
                     : strcmp(name, "Guid") == 0 ? 3 : -1;
    if (slot < 0) {
        PyErr_Format(PyExc_ValueError, "probe: unknown make kind '%s'", name);
        return nullptr;
    }
    void* entry = resolve(&entries[slot], "Make", name);
    if (!entry) return nullptr;
    if (by_index) {
        int32_t index = 0;
        if (!fn_conv_py_long_to_clr_int32(value, &index)) return nullptr;
        return probe_finish(reinterpret_cast<PyObject* (*)(int32_t)>(entry)(index));
    }
    PyStringArg text{-1, 0, nullptr};
    if (!fn_conv_py_string_to_clr_string(value, &text)) return nullptr;
    return probe_finish(reinterpret_cast<PyObject* (*)(PyStringArg*)>(entry)(&text));
}

// The buffer rules on an exporter that hands out a non-contiguous buffer to
// a simple request: a view over every other byte of a bytes object. Returns
// (error text, buffer released) after the builder's scope ends.
struct StridedExporter {
    // The view only points to its shape and strides, so they are kept in the exporter, which the
    // view's reference keeps alive. Views can share them because each export writes the same
    // values.
    PyObject_HEAD
    PyObject* target;
    Py_ssize_t shape;
    Py_ssize_t strides;
    int exports;
};

// The request flags are ignored, so strides are reported even to a consumer that did not ask for
// them. With "abcdef" the view has 3 items at offsets 0, 2 and 4: a, c, e.
int strided_getbuffer(PyObject* self, Py_buffer* view, int)
{
    auto* ex = reinterpret_cast<StridedExporter*>(self);
    view->buf = PyBytes_AS_STRING(ex->target);
    view->obj = self;
    // The view owns this reference; PyBuffer_Release drops it after calling the release hook,
    // which therefore only lowers the count.
    Py_INCREF(self);
    view->len = PyBytes_GET_SIZE(ex->target) / 2;
    view->readonly = 1;
    view->itemsize = 1;
    view->format = nullptr;
    view->ndim = 1;
    ex->shape = view->len;
    ex->strides = 2;
    view->shape = &ex->shape;
    view->strides = &ex->strides;
    view->suboffsets = nullptr;
    view->internal = nullptr;
    ++ex->exports;
    return 0;
}

void strided_releasebuffer(PyObject* self, Py_buffer*) { --reinterpret_cast<StridedExporter*>(self)->exports; }

// The target is null when creating the bytes object failed, hence the null-tolerant decref.
void strided_dealloc(PyObject* self)
{
    Py_XDECREF(reinterpret_cast<StridedExporter*>(self)->target);
    PyObject_Del(self);
}

PyBufferProcs strided_buffer = {strided_getbuffer, strided_releasebuffer};

PyTypeObject StridedExporterType = [] {
    PyTypeObject t = {PyVarObject_HEAD_INIT(nullptr, 0)};
    t.tp_name = "kavrin._probe.StridedExporter";
    t.tp_basicsize = sizeof(StridedExporter);
    t.tp_dealloc = strided_dealloc;
    t.tp_as_buffer = &strided_buffer;
    t.tp_flags = Py_TPFLAGS_DEFAULT;
    return t;
}();

PyObject* strided_bytes(PyObject*, PyObject*)
{
    if (PyType_Ready(&StridedExporterType) < 0) return nullptr;
    auto* ex = PyObject_New(StridedExporter, &StridedExporterType);
    if (!ex) return nullptr;
    // PyObject_New leaves these fields uninitialised, so target must be set before any decref can
    // reach the deallocator.
    ex->target = PyBytes_FromString("abcdef");
    ex->exports = 0;
    if (!ex->target) {
        Py_DECREF(ex);
        return nullptr;
    }
    PyObject* error = nullptr;
    {
        // The inner scope destroys the builder before exports is read below; otherwise a buffer it
        // still held would count as unreleased.
        PyBytesArgBuilder builder;
        if (fn_conv_py_bytes_to_clr_bytes(reinterpret_cast<PyObject*>(ex), &builder)) {
            PyErr_SetString(PyExc_AssertionError, "a non-contiguous buffer was accepted");
        } else {
            PyObject *t, *v, *tb;
            // Fetching clears the pending error, so the tuple can be built without one set, and
            // hands over three references that are dropped below.
            PyErr_Fetch(&t, &v, &tb);
            PyErr_NormalizeException(&t, &v, &tb);
            error = Py_BuildValue("(sO)", t ? reinterpret_cast<PyTypeObject*>(t)->tp_name : "", v ? v : Py_None);
            Py_XDECREF(t);
            Py_XDECREF(v);
            Py_XDECREF(tb);
        }
    }
    // "N" takes over the reference to error. If the buffer was accepted, error is still null and
    // the AssertionError propagates. The count must be read before ex is released.
    PyObject* result = error ? Py_BuildValue("(Ni)", error, ex->exports == 0) : nullptr;
    Py_DECREF(ex);
    return result;
}

ProbeMethods methods({
    {"echo", echo, METH_VARARGS, "echo(kind, value): .NET's description of the converted value"},
    {"roundtrip", roundtrip, METH_VARARGS, "roundtrip(kind, value): the converted value made again by .NET"},
    {"read", read, METH_VARARGS, "read(kind, obj): .NET reads obj through the callbacks"},
    {"make", make, METH_VARARGS, "make(kind, arg): a value made on the .NET side"},
    {"strided_bytes", strided_bytes, METH_NOARGS,
     "the byte[] converter on a non-contiguous exporter: ((type, error), released)"},
});

}  // namespace
