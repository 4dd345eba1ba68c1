/* The benchmark's baseline: the least a hand-written C extension does to
 * reach the same interop entries as kavrin.email, on the same runtime.
 *
 * It shares no code with the module. It resolves its entries itself through
 * the host library's pellastrine_create_delegate (already loaded, with global
 * symbols, once kavrin.email is imported), reads a wrapper's handle from the
 * object layout (the first field after PyObject_HEAD) and builds the argument
 * records by hand. Nothing is checked beyond what a careful hand-written
 * function must: the Python error state after every call into .NET.
 *
 * Module functions (METH_O without arguments, METH_VARARGS | METH_KEYWORDS
 * with PyArg_ParseTupleAndKeywords otherwise) are the baseline of method
 * calls. View objects (View(wrapper), ListView(wrapper, kind)) read the
 * handle of the wrapper they hold and offer the same members through the
 * same slots (getset, mapping, sequence, iteration), so that attribute,
 * len(), [] and for-loop syntax is compared with the same syntax. */
#define PY_SSIZE_T_CLEAN
#include <Python.h>
#include <datetime.h>

#include <dlfcn.h>
#include <stdint.h>

/* The records of the calling contract (host/interop_abi.h, written again
 * here in C; the layouts are fixed by the interop assembly). */
typedef struct {
    int32_t length; /* -1: null */
    int32_t width;  /* 1, 2 or 4 */
    const void* data;
} PyStringArg;

typedef struct {
    uint32_t release;
    int32_t length;
    const void* data;
} PyBytesArg;

typedef struct {
    void* handle;
    void* type_key;
} EnumeratorOut;

/* Every .NET wrapper: the header, then the handle. */
typedef struct {
    PyObject_HEAD
    void* handle;
} Wrapper;

#define HANDLE(o) (((Wrapper*)(o))->handle)

typedef int (*create_delegate_fn)(const char*, const char*, const char*, void**);

/* ---- the entries ------------------------------------------------------- */

static const char kAssembly[] = "WrpInterop.Kavrin.Email";
#define MAIL_ADDRESS "WrpNs_Kavrin.WrpNs_Email.WrpCs_MailAddr_2DA0B2FA"
#define SAMPLE "WrpNs_Kavrin.WrpNs_WrpGen.WrpNs_Testing.WrpCs_Overload_5A3B1E02"
#define GENERIC "Kavrin.WrpGen.Generic."

enum {
    E_FREE_INSTANCE,
    E_CLEAR_CALL_LOG,
    E_MA_GET_DISPLAY_NAME,
    E_MA_SET_DISPLAY_NAME,
    E_S_DESCRIBE_TEXT,
    E_S_DESCRIBE_WHEN,
    E_S_STAMP,
    E_S_GET_PARTNER,
    E_ICOL_LENGTH,
    E_ILIST_GET_ITEM,
    E_IENUM_GET_ENUMERATOR,
    E_IENUM_MOVE_NEXT,
    E_LIST_LENGTH,
    E_LIST_GET_ITEM,
    E_BYTES_ARRAY_CONTAINS,
    E_COUNT
};

static const char* const kEntries[E_COUNT][2] = {
    {"Kavrin.WrpGen.Interop.ExchangeHost", "FreeInstance"},
    {"Kavrin.WrpGen.Testing.Control", "ClearCallLog"},
    {MAIL_ADDRESS, "get_DisplayName"},
    {MAIL_ADDRESS, "set_DisplayName"},
    {SAMPLE, "call_000_Describe"},
    {SAMPLE, "call_003_Describe"},
    {SAMPLE, "call_000_Stamp"},
    {SAMPLE, "get_Partner"},
    {GENERIC "SiApiCntCollection_CBE911FC", "SqLength"},
    {GENERIC "SiApiCntList_CBE911FC", "SqGetItem"},
    {GENERIC "SiApiEnumerable_CBE911FC", "GetEnumerator"},
    {GENERIC "SiApiEnumerator_CBE911FC", "MoveNext"},
    {GENERIC "SiApiList_CBE911FC", "SqLength"},
    {GENERIC "SiApiList_CBE911FC", "SqGetItem"},
    {GENERIC "SiApiArray_292EBAD0", "SqContains"},
};

static void* g_entry[E_COUNT];

typedef void (*free_instance_t)(void*);
typedef void (*void_t)(void);
typedef PyObject* (*get_str_t)(void*);
typedef void (*set_str_t)(void*, const PyStringArg*);
typedef PyObject* (*describe_text_t)(void*, const PyStringArg*);
typedef PyObject* (*describe_when_t)(void*, int64_t, int64_t);
typedef uint8_t (*stamp_t)(double);
typedef void* (*get_obj_t)(void*);
typedef int32_t (*length_t)(void*);
typedef int32_t (*get_item_t)(void*, int32_t, PyObject**);
typedef int32_t (*get_enumerator_t)(void*, EnumeratorOut*);
typedef int32_t (*move_next_t)(void*, PyObject**);
typedef int32_t (*bytes_contains_t)(void*, const PyBytesArg*);

#define ENTRY(T, i) ((T)g_entry[i])

static PyObject* bind(PyObject* self, PyObject* unused) {
    create_delegate_fn create = (create_delegate_fn)dlsym(RTLD_DEFAULT, "pellastrine_create_delegate");
    if (!create) {
        PyErr_SetString(PyExc_RuntimeError, "pellastrine_create_delegate is not loaded (import kavrin.email first)");
        return NULL;
    }
    for (int i = 0; i < E_COUNT; ++i) {
        void* fn = NULL;
        int status = create(kAssembly, kEntries[i][0], kEntries[i][1], &fn);
        if (status != 0 || !fn) {
            PyErr_Format(PyExc_RuntimeError, "%s::%s: status 0x%x", kEntries[i][0], kEntries[i][1], (unsigned)status);
            return NULL;
        }
        g_entry[i] = fn;
    }
    Py_RETURN_NONE;
}

static PyObject* clear_call_log(PyObject* self, PyObject* unused) {
    ENTRY(void_t, E_CLEAR_CALL_LOG)();
    Py_RETURN_NONE;
}

/* ---- values ------------------------------------------------------------ */

static int string_arg(PyObject* str, PyStringArg* arg) {
    Py_ssize_t n = PyUnicode_GET_LENGTH(str);
    if (n > INT32_MAX) {
        PyErr_SetString(PyExc_OverflowError, "string is too long");
        return 0;
    }
    arg->length = (int32_t)n;
    arg->width = PyUnicode_KIND(str);
    arg->data = PyUnicode_DATA(str);
    return 1;
}

/* A str made by .NET (null without an error: None). */
static PyObject* str_result(PyObject* r) {
    if (PyErr_Occurred()) {
        Py_XDECREF(r);
        return NULL;
    }
    if (!r) Py_RETURN_NONE;
    return r;
}

static const int kDaysBeforeMonth[] = {0, 0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};

/* Ticks since 0001-01-01 of a naive datetime (kind bits 0: unspecified). */
static int64_t datetime_ticks(PyObject* dt) {
    int y = PyDateTime_GET_YEAR(dt), m = PyDateTime_GET_MONTH(dt), d = PyDateTime_GET_DAY(dt);
    int64_t py = y - 1;
    int64_t days = py * 365 + py / 4 - py / 100 + py / 400 + kDaysBeforeMonth[m] + d - 1;
    if (m > 2 && (y % 4 == 0 && (y % 100 != 0 || y % 400 == 0))) days += 1;
    int64_t seconds = PyDateTime_DATE_GET_HOUR(dt) * 3600 + PyDateTime_DATE_GET_MINUTE(dt) * 60 +
                      PyDateTime_DATE_GET_SECOND(dt);
    return days * 864000000000LL + seconds * 10000000LL + PyDateTime_DATE_GET_MICROSECOND(dt) * 10LL;
}

static int64_t timedelta_ticks(PyObject* td) {
    return (int64_t)PyDateTime_DELTA_GET_DAYS(td) * 864000000000LL +
           (int64_t)PyDateTime_DELTA_GET_SECONDS(td) * 10000000LL +
           (int64_t)PyDateTime_DELTA_GET_MICROSECONDS(td) * 10LL;
}

/* A wrapper of `type` owning `handle` (None for null). */
static PyObject* wrap(void* handle, PyTypeObject* type) {
    if (PyErr_Occurred()) {
        if (handle) ENTRY(free_instance_t, E_FREE_INSTANCE)(handle);
        return NULL;
    }
    if (!handle) Py_RETURN_NONE;
    PyObject* obj = type->tp_alloc(type, 0);
    if (!obj) {
        ENTRY(free_instance_t, E_FREE_INSTANCE)(handle);
        return NULL;
    }
    HANDLE(obj) = handle;
    return obj;
}

/* ---- module functions ---------------------------------------------------- */

static PyObject* get_display_name(PyObject* m, PyObject* obj) {
    return str_result(ENTRY(get_str_t, E_MA_GET_DISPLAY_NAME)(HANDLE(obj)));
}

static PyObject* set_display_name(PyObject* m, PyObject* args, PyObject* kwds) {
    static char* kw[] = {"self", "value", NULL};
    PyObject *obj, *value;
    PyStringArg arg;
    if (!PyArg_ParseTupleAndKeywords(args, kwds, "OU", kw, &obj, &value)) return NULL;
    if (!string_arg(value, &arg)) return NULL;
    ENTRY(set_str_t, E_MA_SET_DISPLAY_NAME)(HANDLE(obj), &arg);
    if (PyErr_Occurred()) return NULL;
    Py_RETURN_NONE;
}

static PyObject* describe_text(PyObject* m, PyObject* args, PyObject* kwds) {
    static char* kw[] = {"self", "text", NULL};
    PyObject *obj, *text;
    PyStringArg arg;
    if (!PyArg_ParseTupleAndKeywords(args, kwds, "OU", kw, &obj, &text)) return NULL;
    if (!string_arg(text, &arg)) return NULL;
    return str_result(ENTRY(describe_text_t, E_S_DESCRIBE_TEXT)(HANDLE(obj), &arg));
}

static PyObject* describe_when(PyObject* m, PyObject* args, PyObject* kwds) {
    static char* kw[] = {"self", "when", "span", NULL};
    PyObject *obj, *when, *span;
    if (!PyArg_ParseTupleAndKeywords(args, kwds, "OO!O!", kw, &obj, PyDateTimeAPI->DateTimeType, &when,
                                     PyDateTimeAPI->DeltaType, &span))
        return NULL;
    if (((_PyDateTime_BaseTZInfo*)when)->hastzinfo) {
        PyErr_SetString(PyExc_ValueError, "the baseline takes naive datetimes only");
        return NULL;
    }
    return str_result(
        ENTRY(describe_when_t, E_S_DESCRIBE_WHEN)(HANDLE(obj), datetime_ticks(when), timedelta_ticks(span)));
}

static PyObject* stamp(PyObject* m, PyObject* args, PyObject* kwds) {
    static char* kw[] = {"ratio", NULL};
    double ratio;
    if (!PyArg_ParseTupleAndKeywords(args, kwds, "d", kw, &ratio)) return NULL;
    uint8_t r = ENTRY(stamp_t, E_S_STAMP)(ratio);
    if (PyErr_Occurred()) return NULL;
    return PyBool_FromLong(r != 0);
}

/* The partner, wrapped in the type of the object asked. */
static PyObject* get_partner(PyObject* m, PyObject* obj) {
    return wrap(ENTRY(get_obj_t, E_S_GET_PARTNER)(HANDLE(obj)), Py_TYPE(obj));
}

/* ---- View(wrapper): the properties through getset slots ------------------- */

typedef struct {
    PyObject_HEAD
    PyObject* target;
} View;

static int view_init(View* self, PyObject* args, PyObject* kwds) {
    PyObject* target;
    if (!PyArg_ParseTuple(args, "O", &target)) return -1;
    Py_INCREF(target);
    Py_XSETREF(self->target, target);
    return 0;
}

static void view_dealloc(View* self) {
    Py_XDECREF(self->target);
    Py_TYPE(self)->tp_free((PyObject*)self);
}

static PyObject* view_get_display_name(View* self, void* c) {
    return str_result(ENTRY(get_str_t, E_MA_GET_DISPLAY_NAME)(HANDLE(self->target)));
}

static int view_set_display_name(View* self, PyObject* value, void* c) {
    PyStringArg arg;
    if (!value || !PyUnicode_Check(value)) {
        PyErr_SetString(PyExc_TypeError, "a str is required");
        return -1;
    }
    if (!string_arg(value, &arg)) return -1;
    ENTRY(set_str_t, E_MA_SET_DISPLAY_NAME)(HANDLE(self->target), &arg);
    return PyErr_Occurred() ? -1 : 0;
}

static PyObject* view_get_partner(View* self, void* c) {
    return wrap(ENTRY(get_obj_t, E_S_GET_PARTNER)(HANDLE(self->target)), Py_TYPE(self->target));
}

static PyGetSetDef view_getset[] = {
    {"display_name", (getter)view_get_display_name, (setter)view_set_display_name, NULL, NULL},
    {"partner", (getter)view_get_partner, NULL, NULL, NULL},
    {NULL},
};

static PyTypeObject View_Type = {
    PyVarObject_HEAD_INIT(NULL, 0)
    .tp_name = "_kavrin_bench_baseline.View",
    .tp_basicsize = sizeof(View),
    .tp_dealloc = (destructor)view_dealloc,
    .tp_flags = Py_TPFLAGS_DEFAULT,
    .tp_getset = view_getset,
    .tp_init = (initproc)view_init,
    .tp_new = PyType_GenericNew,
};

/* ---- ListView(wrapper, kind): len, [] and iteration ------------------------
 * kind 0: an IList<String> (length, item, enumerator)
 * kind 1: a List<String>   (length, item; iteration by index)
 * kind 2: a Byte[][]       (contains) */

typedef struct {
    PyObject_HEAD
    PyObject* target;
    int kind;
} ListView;

typedef struct {
    PyObject_HEAD
    void* handle;   /* kind 0: the enumerator; kind 1: the list (borrowed from target) */
    PyObject* target;
    int32_t index;
    int kind;
} ListIter;

static PyTypeObject ListIter_Type;

static int listview_init(ListView* self, PyObject* args, PyObject* kwds) {
    PyObject* target;
    int kind;
    if (!PyArg_ParseTuple(args, "Oi", &target, &kind)) return -1;
    Py_INCREF(target);
    Py_XSETREF(self->target, target);
    self->kind = kind;
    return 0;
}

static void listview_dealloc(ListView* self) {
    Py_XDECREF(self->target);
    Py_TYPE(self)->tp_free((PyObject*)self);
}

static Py_ssize_t listview_length(ListView* self) {
    int32_t n = self->kind == 0 ? ENTRY(length_t, E_ICOL_LENGTH)(HANDLE(self->target))
                                : ENTRY(length_t, E_LIST_LENGTH)(HANDLE(self->target));
    if (PyErr_Occurred()) return -1;
    return n;
}

static PyObject* item_at(void* handle, int kind, Py_ssize_t i) {
    PyObject* out = NULL;
    if (i < INT32_MIN || i > INT32_MAX) {
        PyErr_SetString(PyExc_IndexError, "list index out of range");
        return NULL;
    }
    int32_t status = kind == 0 ? ENTRY(get_item_t, E_ILIST_GET_ITEM)(handle, (int32_t)i, &out)
                               : ENTRY(get_item_t, E_LIST_GET_ITEM)(handle, (int32_t)i, &out);
    if (PyErr_Occurred() || status != 0) {
        Py_XDECREF(out);
        if (!PyErr_Occurred()) PyErr_SetString(PyExc_IndexError, "list index out of range");
        return NULL;
    }
    if (!out) Py_RETURN_NONE;
    return out;
}

static PyObject* listview_subscript(ListView* self, PyObject* key) {
    Py_ssize_t i = PyNumber_AsSsize_t(key, PyExc_IndexError);
    if (i == -1 && PyErr_Occurred()) return NULL;
    return item_at(HANDLE(self->target), self->kind, i);
}

static int listview_contains(ListView* self, PyObject* value) {
    Py_buffer view;
    if (PyObject_GetBuffer(value, &view, PyBUF_SIMPLE) < 0) return -1;
    PyBytesArg arg = {1, (int32_t)view.len, view.buf};
    int32_t r = ENTRY(bytes_contains_t, E_BYTES_ARRAY_CONTAINS)(HANDLE(self->target), &arg);
    PyBuffer_Release(&view);
    if (PyErr_Occurred()) return -1;
    return r != 0;
}

static PyObject* listview_iter(ListView* self) {
    ListIter* it = PyObject_New(ListIter, &ListIter_Type);
    if (!it) return NULL;
    it->kind = self->kind;
    it->index = 0;
    it->target = NULL;
    it->handle = NULL;
    if (self->kind == 0) {
        EnumeratorOut out = {NULL, NULL};
        int32_t status = ENTRY(get_enumerator_t, E_IENUM_GET_ENUMERATOR)(HANDLE(self->target), &out);
        it->handle = out.handle;
        if (PyErr_Occurred() || status != 0) {
            Py_DECREF(it);
            if (!PyErr_Occurred()) PyErr_SetString(PyExc_RuntimeError, "GetEnumerator failed");
            return NULL;
        }
    } else {
        Py_INCREF(self->target);
        it->target = self->target;
        it->handle = HANDLE(self->target);
    }
    return (PyObject*)it;
}

static void listiter_dealloc(ListIter* self) {
    if (self->kind == 0 && self->handle) ENTRY(free_instance_t, E_FREE_INSTANCE)(self->handle);
    Py_XDECREF(self->target);
    PyObject_Free(self);
}

static PyObject* listiter_next(ListIter* self) {
    PyObject* item = NULL;
    if (self->kind == 0) {
        int32_t status = ENTRY(move_next_t, E_IENUM_MOVE_NEXT)(self->handle, &item);
        if (PyErr_Occurred()) {
            Py_XDECREF(item);
            return NULL;
        }
        if (status == 1) return NULL;
        if (status != 0) {
            PyErr_SetString(PyExc_RuntimeError, "MoveNext failed");
            return NULL;
        }
        if (!item) Py_RETURN_NONE;
        return item;
    }
    int32_t status = ENTRY(get_item_t, E_LIST_GET_ITEM)(self->handle, self->index, &item);
    if (PyErr_Occurred()) {
        Py_XDECREF(item);
        return NULL;
    }
    if (status == 2) return NULL;
    if (status != 0) {
        PyErr_SetString(PyExc_RuntimeError, "SqGetItem failed");
        return NULL;
    }
    self->index++;
    if (!item) Py_RETURN_NONE;
    return item;
}

static PyMappingMethods listview_mapping = {
    .mp_length = (lenfunc)listview_length,
    .mp_subscript = (binaryfunc)listview_subscript,
};

static PySequenceMethods listview_sequence = {
    .sq_contains = (objobjproc)listview_contains,
};

static PyTypeObject ListView_Type = {
    PyVarObject_HEAD_INIT(NULL, 0)
    .tp_name = "_kavrin_bench_baseline.ListView",
    .tp_basicsize = sizeof(ListView),
    .tp_dealloc = (destructor)listview_dealloc,
    .tp_as_sequence = &listview_sequence,
    .tp_as_mapping = &listview_mapping,
    .tp_flags = Py_TPFLAGS_DEFAULT,
    .tp_iter = (getiterfunc)listview_iter,
    .tp_init = (initproc)listview_init,
    .tp_new = PyType_GenericNew,
};

static PyTypeObject ListIter_Type = {
    PyVarObject_HEAD_INIT(NULL, 0)
    .tp_name = "_kavrin_bench_baseline.ListIter",
    .tp_basicsize = sizeof(ListIter),
    .tp_dealloc = (destructor)listiter_dealloc,
    .tp_flags = Py_TPFLAGS_DEFAULT,
    .tp_iter = PyObject_SelfIter,
    .tp_iternext = (iternextfunc)listiter_next,
};

/* ---- the module ------------------------------------------------------------ */

#define KW METH_VARARGS | METH_KEYWORDS
static PyMethodDef methods[] = {
    {"bind", bind, METH_NOARGS, "resolve the entries (after import kavrin.email)"},
    {"clear_call_log", clear_call_log, METH_NOARGS, "empty the stand-in's call log"},
    {"get_display_name", get_display_name, METH_O, NULL},
    {"set_display_name", (PyCFunction)(void (*)(void))set_display_name, KW, NULL},
    {"describe_text", (PyCFunction)(void (*)(void))describe_text, KW, NULL},
    {"describe_when", (PyCFunction)(void (*)(void))describe_when, KW, NULL},
    {"stamp", (PyCFunction)(void (*)(void))stamp, KW, NULL},
    {"get_partner", get_partner, METH_O, NULL},
    {NULL},
};

static struct PyModuleDef module_def = {
    PyModuleDef_HEAD_INIT, "_kavrin_bench_baseline", "hand-written baseline of the benchmark", -1, methods,
};

PyMODINIT_FUNC PyInit__kavrin_bench_baseline(void) {
    PyDateTime_IMPORT;
    if (!PyDateTimeAPI) return NULL;
    if (PyType_Ready(&View_Type) < 0 || PyType_Ready(&ListView_Type) < 0 || PyType_Ready(&ListIter_Type) < 0)
        return NULL;
    PyObject* m = PyModule_Create(&module_def);
    if (!m) return NULL;
    Py_INCREF(&View_Type);
    Py_INCREF(&ListView_Type);
    if (PyModule_AddObject(m, "View", (PyObject*)&View_Type) < 0 ||
        PyModule_AddObject(m, "ListView", (PyObject*)&ListView_Type) < 0) {
        Py_DECREF(m);
        return NULL;
    }
    return m;
}
