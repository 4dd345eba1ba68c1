/* Stand-in for the sibling module kavrin.tessel: the version attributes and
 * the capsule _C_APIF whose slot 0 is the cast-result factory. */
#define STANDIN_NAME "tessel"
#define STANDIN_ENV "KAVRIN_STANDIN_TESSEL"
#include "standin_sibling.h"

/* The result of a cast: the status handed by .NET and the object made (None
 * when there is none). It holds its own reference to the object. */
typedef struct {
    PyObject_HEAD
    int status;
    PyObject *value;
} CastOpResultObject;

static int cast_result_traverse(PyObject *self, visitproc visit, void *arg)
{
    Py_VISIT(((CastOpResultObject *)self)->value);
    return 0;
}

static int cast_result_clear(PyObject *self)
{
    Py_CLEAR(((CastOpResultObject *)self)->value);
    return 0;
}

static void cast_result_dealloc(PyObject *self)
{
    PyObject_GC_UnTrack(self);
    cast_result_clear(self);
    Py_TYPE(self)->tp_free(self);
}

static PyObject *cast_result_repr(PyObject *self)
{
    CastOpResultObject *r = (CastOpResultObject *)self;
    return PyUnicode_FromFormat("<kavrin.tessel.CastOpResult status=%d value=%R>", r->status, r->value);
}

static PyMemberDef cast_result_members[] = {
    {"status", T_INT, offsetof(CastOpResultObject, status), READONLY, NULL},
    {"value", T_OBJECT, offsetof(CastOpResultObject, value), READONLY, NULL},
    {NULL, 0, 0, 0, NULL},
};

static PyTypeObject CastOpResult_Type = {
    PyVarObject_HEAD_INIT(NULL, 0)
    .tp_name = "kavrin.tessel.CastOpResult",
    .tp_basicsize = sizeof(CastOpResultObject),
    .tp_dealloc = cast_result_dealloc,
    .tp_repr = cast_result_repr,
    .tp_flags = Py_TPFLAGS_DEFAULT | Py_TPFLAGS_HAVE_GC,
    .tp_traverse = cast_result_traverse,
    .tp_clear = cast_result_clear,
    .tp_members = cast_result_members,
};

/* The factory: status and an object (borrowed; null for none) -> new result. */
static PyObject *cast_op_result_new(int status, PyObject *obj)
{
    CastOpResultObject *self = PyObject_GC_New(CastOpResultObject, &CastOpResult_Type);
    if (!self)
        return NULL;
    self->status = status;
    self->value = obj ? obj : Py_None;
    Py_INCREF(self->value);
    PyObject_GC_Track((PyObject *)self);
    return (PyObject *)self;
}

static void *c_apif[1] = {(void *)cast_op_result_new};

/* Lets tests make a cast result as the binding would: _make_cast_result(status, obj=None). */
static PyObject *make_cast_result(PyObject *module, PyObject *args)
{
    int status;
    PyObject *obj = NULL;
    if (!PyArg_ParseTuple(args, "i|O:_make_cast_result", &status, &obj))
        return NULL;
    return cast_op_result_new(status, obj == Py_None ? NULL : obj);
}

static PyMethodDef tessel_methods[] = {
    {"_make_cast_result", make_cast_result, METH_VARARGS, NULL},
    {NULL, NULL, 0, NULL},
};

static PyModuleDef tessel_def = {
    PyModuleDef_HEAD_INIT,
    .m_name = "kavrin.tessel",
    .m_doc = "Stand-in for the kavrin.tessel sibling module (test equipment).",
    .m_size = -1,
    .m_methods = tessel_methods,
};

STANDIN_INIT_FUNC PyInit_tessel(void)
{
    PyObject *module;
    if (PyType_Ready(&CastOpResult_Type) < 0)
        return NULL;
    module = standin_create_module(&tessel_def);
    if (!module)
        return NULL;
    Py_INCREF(&CastOpResult_Type);
    if (PyModule_AddObject(module, "CastOpResult", (PyObject *)&CastOpResult_Type) < 0) {
        Py_DECREF(&CastOpResult_Type);
        goto fail;
    }
    if (standin_add_capsule(module, "_C_APIF", "kavrin.tessel._C_APIF", c_apif) < 0)
        goto fail;
    return module;
fail:
    Py_DECREF(module);
    return NULL;
}
