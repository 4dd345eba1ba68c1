/* Stand-in for the sibling module kavrin.quillon: the version attributes and
 * the stream type BytesAsStream, a subclass of io.BytesIO, so that its
 * objects offer the binary io methods that .NET drives (readinto, write,
 * seek, tell, flush, close, readable, writable, seekable, closed). */
#define STANDIN_NAME "quillon"
#define STANDIN_ENV "KAVRIN_STANDIN_QUILLON"
#include "standin_sibling.h"

static PyModuleDef quillon_def = {
    PyModuleDef_HEAD_INIT,
    .m_name = "kavrin.quillon",
    .m_doc = "Stand-in for the kavrin.quillon sibling module (test equipment).",
    .m_size = -1,
};

static PyObject *make_bytes_as_stream(void)
{
    PyObject *io, *bytes_io, *type;
    io = PyImport_ImportModule("io");
    if (!io)
        return NULL;
    bytes_io = PyObject_GetAttrString(io, "BytesIO");
    Py_DECREF(io);
    if (!bytes_io)
        return NULL;
    type = PyObject_CallFunction((PyObject *)&PyType_Type, "s(O){ssss}", "BytesAsStream", bytes_io, "__module__",
                                 "kavrin.quillon", "__qualname__", "BytesAsStream");
    Py_DECREF(bytes_io);
    return type;
}

STANDIN_INIT_FUNC PyInit_quillon(void)
{
    PyObject *type, *module = standin_create_module(&quillon_def);
    if (!module)
        return NULL;
    type = make_bytes_as_stream();
    if (!type || PyModule_AddObject(module, "BytesAsStream", type) < 0) {
        Py_XDECREF(type);
        Py_DECREF(module);
        return NULL;
    }
    return module;
}
