/* Stand-in for the sibling module kavrin.morrow: the version attributes and
 * the three converter capsules _C_APIT_Enum, _C_APIT_Object, _C_APIT_Type.
 *
 * The converters are placeholders until the platform's bridging objects are
 * modelled: a .NET handle becomes a ClrHandleStandin holding its kind and
 * value; the reverse converters accept only such objects of their own kind
 * (the Enum one fills a value and an interim object, as the module's does).
 * A ClrHandleStandin owns its handle and frees it when it dies, through the
 * interop assembly's release entry, as the module's own wrappers do. */
#define STANDIN_NAME "morrow"
#define STANDIN_ENV "KAVRIN_STANDIN_MORROW"
#include "standin_sibling.h"

#include <dlfcn.h>

typedef int (*create_delegate_fn)(const char *assembly, const char *type_name, const char *method, void **out);
typedef void (*free_instance_fn)(void *handle);

/* The release entry, bound at the first handle made: by then kavrin.email has
 * loaded the host library (into the global namespace) and started .NET. */
static free_instance_fn free_instance;

static int bind_free_instance(void)
{
    create_delegate_fn create_delegate;
    void *entry = NULL;
    int status;
    if (free_instance)
        return 1;
    create_delegate = (create_delegate_fn)dlsym(RTLD_DEFAULT, "pellastrine_create_delegate");
    if (!create_delegate) {
        PyErr_SetString(PyExc_RuntimeError, "kavrin.morrow stand-in: the host library is not loaded");
        return 0;
    }
    status = create_delegate("WrpInterop.Kavrin.Email", "Kavrin.WrpGen.Interop.ExchangeHost", "FreeInstance", &entry);
    if (status != 0 || !entry) {
        PyErr_Format(PyExc_RuntimeError, "kavrin.morrow stand-in: no release entry (status %d)", status);
        return 0;
    }
    free_instance = (free_instance_fn)entry;
    return 1;
}

typedef struct {
    PyObject_HEAD
    const char *kind; /* "Enum", "Object" or "Type" (static strings) */
    void *handle;
} HandleObject;

static PyObject *handle_get_kind(PyObject *self, void *closure)
{
    return PyUnicode_FromString(((HandleObject *)self)->kind);
}

static PyObject *handle_get_handle(PyObject *self, void *closure)
{
    return PyLong_FromVoidPtr(((HandleObject *)self)->handle);
}

static PyObject *handle_repr(PyObject *self)
{
    HandleObject *h = (HandleObject *)self;
    return PyUnicode_FromFormat("<kavrin.morrow.ClrHandleStandin %s %p>", h->kind, h->handle);
}

static PyGetSetDef handle_getset[] = {
    {"kind", handle_get_kind, NULL, NULL, NULL},
    {"handle", handle_get_handle, NULL, NULL, NULL},
    {NULL, NULL, NULL, NULL, NULL},
};

/* A failure that .NET reports while freeing cannot go anywhere and is
 * reported as unraisable; an error pending on entry is kept aside. */
static void handle_dealloc(PyObject *self)
{
    HandleObject *h = (HandleObject *)self;
    if (h->handle) {
        PyObject *type, *value, *tb;
        PyErr_Fetch(&type, &value, &tb);
        free_instance(h->handle);
        if (PyErr_Occurred())
            PyErr_WriteUnraisable((PyObject *)Py_TYPE(self));
        PyErr_Restore(type, value, tb);
    }
    PyObject_Del(self);
}

static PyTypeObject Handle_Type = {
    PyVarObject_HEAD_INIT(NULL, 0)
    .tp_name = "kavrin.morrow.ClrHandleStandin",
    .tp_basicsize = sizeof(HandleObject),
    .tp_dealloc = handle_dealloc,
    .tp_repr = handle_repr,
    .tp_flags = Py_TPFLAGS_DEFAULT,
    .tp_getset = handle_getset,
};

/* A new stand-in that owns `handle`; on failure the handle stays the
 * caller's, as the converters' contract says. */
static PyObject *make_handle(const char *kind, void *handle)
{
    HandleObject *self;
    if (handle && !bind_free_instance())
        return NULL;
    self = PyObject_New(HandleObject, &Handle_Type);
    if (!self)
        return NULL;
    self->kind = kind;
    self->handle = handle;
    return (PyObject *)self;
}

/* 1 with *out set when `obj` is a stand-in handle of `kind`; 0 otherwise. */
static int take_handle(PyObject *obj, const char *kind, void **out)
{
    if (!obj || Py_TYPE(obj) != &Handle_Type || strcmp(((HandleObject *)obj)->kind, kind) != 0)
        return 0;
    if (out)
        *out = ((HandleObject *)obj)->handle;
    return 1;
}

/* What the module's "O&" converter of System.Enum values fills: the
 * pointer-sized value handed to .NET and an interim object the caller
 * releases after the call. */
typedef struct {
    void *value;
    PyObject *interim;
} InterimArg;

/* "O&" converter of System.Enum values: a stand-in handle of kind "Enum"
 * (as `_as_uni_enum` gives it) passes its .NET handle and is kept as the
 * interim object for the call; anything else is refused. */
static int enum_py_to_clr(PyObject *obj, void *arg)
{
    InterimArg *out = (InterimArg *)arg;
    void *handle = NULL;
    PyObject *old;
    if (!take_handle(obj, "Enum", &handle)) {
        PyErr_Format(PyExc_TypeError, "can't build Enum value from '%.200s'", Py_TYPE(obj)->tp_name);
        return 0;
    }
    out->value = handle;
    old = out->interim;
    Py_INCREF(obj);
    out->interim = obj;
    Py_XDECREF(old);
    return 1;
}

/* Slot 0 of the Object and Type tables: not used by the family. */
static int unused_py_to_clr(PyObject *obj, void *arg)
{
    PyErr_SetString(PyExc_NotImplementedError, "kavrin.morrow stand-in: no such converter");
    return 0;
}

static PyObject *enum_clr_to_py(void *handle) { return make_handle("Enum", handle); }
static PyObject *object_clr_to_py(void *handle) { return make_handle("Object", handle); }
static PyObject *type_clr_to_py(void *handle) { return make_handle("Type", handle); }
static int object_py_to_clr(PyObject *obj, void **out) { return take_handle(obj, "Object", out); }
static int type_py_to_clr(PyObject *obj, void **out) { return take_handle(obj, "Type", out); }

/* Slot 0 of the Object and Type tables is not used by the family; it holds
 * the refusing converter so that a call by mistake fails cleanly. */
static void *enum_api[3] = {(void *)enum_py_to_clr, (void *)enum_clr_to_py, NULL};
static void *object_api[3] = {(void *)unused_py_to_clr, (void *)object_clr_to_py, (void *)object_py_to_clr};
static void *type_api[3] = {(void *)unused_py_to_clr, (void *)type_clr_to_py, (void *)type_py_to_clr};

static PyModuleDef morrow_def = {
    PyModuleDef_HEAD_INIT,
    .m_name = "kavrin.morrow",
    .m_doc = "Stand-in for the kavrin.morrow sibling module (test equipment).",
    .m_size = -1,
};

STANDIN_INIT_FUNC PyInit_morrow(void)
{
    PyObject *module;
    if (PyType_Ready(&Handle_Type) < 0)
        return NULL;
    module = standin_create_module(&morrow_def);
    if (!module)
        return NULL;
    Py_INCREF(&Handle_Type);
    if (PyModule_AddObject(module, "ClrHandleStandin", (PyObject *)&Handle_Type) < 0) {
        Py_DECREF(&Handle_Type);
        goto fail;
    }
    if (standin_add_capsule(module, "_C_APIT_Enum", "kavrin.morrow._C_APIT_Enum", enum_api) < 0 ||
        standin_add_capsule(module, "_C_APIT_Object", "kavrin.morrow._C_APIT_Object", object_api) < 0 ||
        standin_add_capsule(module, "_C_APIT_Type", "kavrin.morrow._C_APIT_Type", type_api) < 0)
        goto fail;
    return module;
fail:
    Py_DECREF(module);
    return NULL;
}
