// Probe functions over the stream wrapper and the Stream argument: .NET
// streams made by Kavrin.WrpGen.Testing.Streams wrapped in this copy's
// `_StreamWrapper`, and objects converted by the Stream argument converter
// and handed to a .NET entry that drives them as a Stream (a Python stream
// through the raw-io callbacks that kavrin.email registered).
#include "tests/probe/probe.h"

#include "interop/clr_object.h"
#include "interop/object_values.h"
#include "interop/stream.h"

namespace {

typedef void* (*new_stream_t)(const void*, int, int, int, int);
typedef PyObject* (*contents_t)(void*);
typedef int (*is_closed_t)(void*);
typedef PyObject* (*drive_t)(const VariantArg*, const char*);

template <typename F>
F streams_entry(const char* method) {
    return probe_test_entry<F>("Streams", method);
}

bool ready_stream_type() {
    if (PyType_Ready(&PyShStreamWrapper_Type) < 0) return false;
    return true;
}

PyObject* stream_type(PyObject*, PyObject*) {
    if (!ready_stream_type()) return nullptr;
    Py_INCREF(&PyShStreamWrapper_Type);
    return reinterpret_cast<PyObject*>(&PyShStreamWrapper_Type);
}

// A handle of a new .NET stream (see Streams.NewStream), or null with an error.
void* make_stream(PyObject* args) {
    Py_buffer data;
    int flags = 0, fail_after = -1, chunk = 0;
    if (!PyArg_ParseTuple(args, "y*|iii", &data, &flags, &fail_after, &chunk)) return nullptr;
    static new_stream_t fn = streams_entry<new_stream_t>("NewStream");
    void* handle = fn ? fn(data.buf, static_cast<int>(data.len), flags, fail_after, chunk) : nullptr;
    PyBuffer_Release(&data);
    if (PyErr_Occurred()) {
        fn_release_clr_handle(handle, false, nullptr);
        return nullptr;
    }
    if (!handle) PyErr_SetString(PyExc_RuntimeError, "probe: no stream handle");
    return handle;
}

PyObject* new_stream_handle(PyObject*, PyObject* args) {
    void* handle = make_stream(args);
    return handle ? PyLong_FromVoidPtr(handle) : nullptr;
}

// new_stream(data, flags=0, fail_after=-1, chunk=0): a _StreamWrapper over it.
PyObject* new_stream(PyObject*, PyObject* args) {
    if (!ready_stream_type()) return nullptr;
    void* handle = make_stream(args);
    return handle ? fn_conv_clr_clsobj_to_py_clsobj(handle, &PyShStreamWrapper_Type) : nullptr;
}

bool wrapper_handle(PyObject* obj, void** out) {
    int kind = 0;
    if (!fn_is_clr_wrapper(obj, &kind)) {
        PyErr_SetString(PyExc_TypeError, "probe: a wrapper is required");
        return false;
    }
    *out = fn_clr_object_handle(obj);
    return true;
}

PyObject* stream_contents(PyObject*, PyObject* obj) {
    void* handle;
    if (!wrapper_handle(obj, &handle)) return nullptr;
    static contents_t fn = streams_entry<contents_t>("Contents");
    if (!fn) return nullptr;
    PyObject* result = fn(handle);
    if (PyErr_Occurred()) {
        Py_XDECREF(result);
        return nullptr;
    }
    PyObject* bytes = PyBytes_FromObject(result);
    Py_DECREF(result);
    return bytes;
}

PyObject* stream_is_closed(PyObject*, PyObject* obj) {
    void* handle;
    if (!wrapper_handle(obj, &handle)) return nullptr;
    static is_closed_t fn = streams_entry<is_closed_t>("IsClosed");
    if (!fn) return nullptr;
    const int closed = fn(handle);
    if (PyErr_Occurred()) return nullptr;
    return PyBool_FromLong(closed);
}

// stream_arg(obj) -> (kind, handle or None) for kind 0, (kind, value is obj) otherwise.
PyObject* stream_arg(PyObject*, PyObject* obj) {
    VariantArg arg = {-1, nullptr};
    if (!wrpPye_conv_py_to_clr_stream(obj, &arg)) return nullptr;
    if (PyErr_Occurred()) return nullptr;
    if (arg.kind == kHandleRefObject)
        return Py_BuildValue("(iN)", arg.kind, arg.value ? PyLong_FromVoidPtr(arg.value) : (Py_INCREF(Py_None), Py_None));
    return Py_BuildValue("(iO)", arg.kind, arg.value == obj ? Py_True : Py_False);
}

// drive_stream(obj, script): obj as a Stream argument, run by .NET (Streams.DriveStream).
PyObject* drive_stream(PyObject*, PyObject* args) {
    PyObject* obj;
    const char* script;
    if (!PyArg_ParseTuple(args, "Os", &obj, &script)) return nullptr;
    VariantArg arg = {0, nullptr};
    if (!wrpPye_conv_py_to_clr_stream(obj, &arg)) return nullptr;
    static drive_t fn = streams_entry<drive_t>("DriveStream");
    if (!fn) return nullptr;
    PyObject* report = fn(&arg, script);
    if (PyErr_Occurred()) {
        Py_XDECREF(report);
        return nullptr;
    }
    if (!report) PyErr_SetString(PyExc_SystemError, "probe: DriveStream gave NULL without an error");
    return report;
}

// stream_state() -> (invalid, message) of the stream protocol's validity state.
PyObject* stream_state(PyObject*, PyObject*) {
    std::string message;
    const bool invalid = wrpPye_bltp_stream_is_not_valid(&message);
    return Py_BuildValue("(Os)", invalid ? Py_True : Py_False, message.c_str());
}

ProbeMethods methods({
    {"stream_type", stream_type, METH_NOARGS, "this copy's _StreamWrapper type (readied)"},
    {"new_stream_handle", new_stream_handle, METH_VARARGS,
     "new_stream_handle(data, flags=0, fail_after=-1, chunk=0): a handle of a new .NET stream"},
    {"new_stream", new_stream, METH_VARARGS, "new_stream(data, flags=0, fail_after=-1, chunk=0): a _StreamWrapper"},
    {"stream_contents", stream_contents, METH_O, "the bytes a .NET test stream holds"},
    {"stream_is_closed", stream_is_closed, METH_O, "whether .NET sees the stream closed"},
    {"stream_arg", stream_arg, METH_O, "the Stream argument converter"},
    {"drive_stream", drive_stream, METH_VARARGS, "drive_stream(obj, script): .NET runs the script on obj as a Stream"},
    {"stream_state", stream_state, METH_NOARGS, "the stream protocol's validity state"},
});

}  // namespace
