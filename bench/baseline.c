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
 * calls. View objects (View(wrapper), ListView(wrapper, kind[, item type]))
 * read the handle of the wrapper they hold and offer the same members
 * through the same slots (getset, mapping, iteration), so that attribute,
 * len(), [] and for-loop syntax is compared with the same syntax. */
#define PY_SSIZE_T_CLEAN
#include <Python.h>
#include <datetime.h>

#include <dlfcn.h>
#include <stdint.h>
#include <string.h>

/* The records of the calling contract (host/interop_abi.h, written again
 * here in C; the layouts are fixed by the interop assembly). */
typedef struct {
    /* Counts characters, not bytes: string_arg fills it from PyUnicode_GET_LENGTH, so the data
       spans length * width bytes. */
    int32_t length; /* -1: null */
    int32_t width;  /* 1, 2 or 4 */
    /* Borrowed from the str that string_arg was given; valid only while that str is alive, which
       the caller's argument tuple or dict sees to during a call. */
    const void* data;
} PyStringArg;

typedef struct {
    uint32_t release;
    int32_t length;
    /* Points into the caller's buffer without a copy; encrypt keeps the Py_buffer open until the
       entry has returned. */
    const void* data;
} PyBytesArg;

typedef struct {
    /* The enumerator's handle. listview_iter hands it to a ListIter, which frees it when it is
       deallocated. */
    void* handle;
    void* type_key;
} EnumeratorOut;

/* A tagged value; kind 0: a .NET reference object (value: its handle),
 * kind 2: a Python object driven by .NET through the raw-io callbacks. */
typedef struct {
    int32_t kind;
    /* Borrowed for both kinds: the records are built on the stack, and the wrapper or Python
       object behind them is held by the arguments of the running call. */
    void* value;
} VariantArg;

/* Every .NET wrapper: the header, then the handle. */
typedef struct {
    PyObject_HEAD
    void* handle;
} Wrapper;

/* Expands to an lvalue, so wrap() stores a handle with the same macro that the other functions
   read it with. The object must have the Wrapper layout, as the cast reads the field at a fixed
   offset. */
#define HANDLE(o) (((Wrapper*)(o))->handle)

/* Takes the assembly, type and method names and writes the function pointer through the last
   argument. A result of 0 together with a non-null pointer counts as success here. */
typedef int (*create_delegate_fn)(const char*, const char*, const char*, void**);

/* ---- the entries ------------------------------------------------------- */

static const char kAssembly[] = "WrpInterop.Kavrin.Email";
#define MAIL_MESSAGE "WrpNs_Kavrin.WrpNs_Email.WrpCs_MailMess_B80952C0"
#define SAMPLE "WrpNs_Kavrin.WrpNs_WrpGen.WrpNs_Testing.WrpCs_Overload_5A3B1E02"
/* A prefix: adjacent string literals are joined by the compiler, so GENERIC "SiApiList_CBE911FC"
   becomes one full type name. */
#define GENERIC "Kavrin.WrpGen.Generic."
#define GROUP "WrpNs_Kavrin.WrpNs_WrpGen.WrpNs_Testing.WrpCs_GroupSam_5A3B1E71"
#define CATALOGUE "WrpNs_Kavrin.WrpNs_WrpGen.WrpNs_Testing.WrpCs_Catalogu_5A3B1E51"
#define VALUES "Kavrin.WrpGen.Testing.Values"
#define IMAP "WrpNs_Kavrin.WrpNs_Email.WrpNs_Clients.WrpNs_Imap.WrpCs_ImapClie_014850D2"

/* Indexes into both kEntries and g_entry. The order must be the order of the rows in kEntries:
   E_FREE_INSTANCE is 0 and row 0 is FreeInstance, E_V_ROUND_TRIP_INT32 is 30 and row 30 is
   RoundTripInt32. E_COUNT (31) must stay last, since it sizes both arrays and bounds the loop in
   bind(). */
enum {
    E_FREE_INSTANCE,
    E_CLEAR_CALL_LOG,
    E_MM_GET_SUBJECT,
    E_MM_SET_SUBJECT,
    E_MM_SET_BODY,
    E_MM_GET_HTML_BODY_TEXT,
    E_MM_SAVE_FILE,
    E_MM_SAVE_STREAM,
    E_MM_GET_FROM,
    E_MM_ENCRYPT,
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
    E_ADDRS_LENGTH,
    E_ADDRS_GET_ITEM,
    E_ADDRS_GET_ENUMERATOR,
    E_ADDRS_MOVE_NEXT,
    E_G_CTOR_016,
    E_G_ADD_FLAGS_027,
    E_G_MARK_FLAGS,
    E_I_ADD_FLAGS_027,
    E_V_ECHO_GUID,
    E_V_ECHO_INT32,
    E_V_ROUND_TRIP_INT32,
    E_COUNT
};

/* Pairs of type name and method name, matched to the enum by position alone. Insert a row and its
   constant at the same place: a row out of order still resolves, but ENTRY would then call it with
   another entry's signature. A row left out would leave a null pair at the end, because the size
   is fixed by E_COUNT. */
static const char* const kEntries[E_COUNT][2] = {
    {"Kavrin.WrpGen.Interop.ExchangeHost", "FreeInstance"},
    {"Kavrin.WrpGen.Testing.Control", "ClearCallLog"},
    {MAIL_MESSAGE, "get_Subject"},
    {MAIL_MESSAGE, "set_Subject"},
    {MAIL_MESSAGE, "set_Body"},
    {MAIL_MESSAGE, "call_000_GetHtmlBodyText"},
    {MAIL_MESSAGE, "call_000_Save"},
    {MAIL_MESSAGE, "call_003_Save"},
    {MAIL_MESSAGE, "get_From"},
    {MAIL_MESSAGE, "call_000_Encrypt"},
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
    {GENERIC "SiApiCntCollection_2DA0B2FA", "SqLength"},
    {GENERIC "SiApiCntList_2DA0B2FA", "SqGetItem"},
    {GENERIC "SiApiEnumerable_2DA0B2FA", "GetEnumerator"},
    {GENERIC "SiApiEnumerator_2DA0B2FA", "MoveNext"},
    {GROUP, "ctor_016_GroupSample"},
    {GROUP, "call_027_AddFlags"},
    {GROUP, "call_000_MarkFlags"},
    {IMAP, "call_027_AddMessageFlags"},
    {VALUES, "EchoGuid"},
    {VALUES, "EchoInt32"},
    {VALUES, "RoundTripInt32"},
};

/* Filled by bind() and null until then, so bind() has to succeed before any function that goes
   through ENTRY is called. first_static resolves its own entry and does not use this table. */
static void* g_entry[E_COUNT];

/* The signatures of the entries. ENTRY casts an untyped pointer to one of them, so the compiler
   cannot notice a wrong choice: argument widths and the result type have to agree with the .NET
   method. Entries of the same shape share a type, as set_str_t does for the subject, the body and
   saving to a file. */
typedef void (*free_instance_t)(void*);
typedef void (*void_t)(void);
typedef PyObject* (*get_str_t)(void*);
typedef void (*set_str_t)(void*, const PyStringArg*);
typedef PyObject* (*str_of_str_t)(void*, const PyStringArg*);
typedef PyObject* (*str_of_bool_t)(void*, uint8_t);
typedef PyObject* (*describe_when_t)(void*, int64_t, int64_t);
typedef void (*void_of_variant_t)(void*, const VariantArg*);
typedef void* (*obj_of_bytes_t)(void*, const PyBytesArg*);
typedef uint8_t (*stamp_t)(double);
typedef void* (*get_obj_t)(void*);
typedef int32_t (*length_t)(void*);
/* Returns a status and gives the item through the last argument: 0 means an item was delivered,
   and listiter_next takes 2 as an index past the end. */
typedef int32_t (*get_item_t)(void*, int32_t, PyObject**);
typedef int32_t (*get_handle_item_t)(void*, int32_t, void**);
typedef int32_t (*get_enumerator_t)(void*, EnumeratorOut*);
/* Also a status with an out argument, but with its own codes: 0 is an item and 1 is the end of the
   enumeration, unlike the 2 that ends iteration by index. */
typedef int32_t (*move_next_t)(void*, PyObject**);
typedef int32_t (*move_next_handle_t)(void*, void**);
typedef void* (*group_ctor_t)(const PyStringArg*, int32_t, const PyStringArg*, const VariantArg*, int32_t);
typedef void (*flags_t)(void*, const VariantArg*, const VariantArg*, void*, int64_t);
typedef PyObject* (*echo_guid_t)(const uint8_t*);
typedef PyObject* (*echo_int32_t)(int32_t);
typedef int32_t (*static_int32_t)(void);

/* No check for a null entry; T must be the signature that belongs to index i. */
#define ENTRY(T, i) ((T)g_entry[i])

/* The types the arguments are checked against, set by bind() and
 * bind_fixture(). */
static PyTypeObject* g_stream_type;   /* kavrin.email's _StreamWrapper */
/* Kept as a tuple because PyObject_IsInstance accepts one and then tests against each member. */
static PyObject* g_io_bases;          /* (io.RawIOBase, io.BufferedIOBase) */
static PyTypeObject* g_sample_type;   /* the fixture's OverloadSample (an ISampleMarked) */
static PyTypeObject* g_flags_type;    /* the fixture's SampleFlags */
static PyObject* g_uuid_type;         /* uuid.UUID */
/* Interned once in bind_fixture, so that echo_guid does not build the attribute name on each call. */
static PyObject* g_bytes_le;          /* "bytes_le" */
/* Null until bind_imap has run; flags_call tests for that before it parses. */
static PyTypeObject* g_connection_type;   /* kavrin.email.clients.IConnection */
static PyTypeObject* g_imap_flags_type;   /* kavrin.email.clients.imap.ImapMessageFlags */

/* Resolves all entries first and stores the types after that. If one entry fails, the exception
   names it, the entries before it stay in g_entry and the two types keep their former values. It
   may be called again: Py_XSETREF drops the reference to the previous type or tuple. */
static PyObject* bind(PyObject* self, PyObject* args) {
    PyObject *stream_type, *io_bases;
    if (!PyArg_ParseTuple(args, "O!O!", &PyType_Type, &stream_type, &PyTuple_Type, &io_bases)) return NULL;
    /* RTLD_DEFAULT searches the symbols already loaded globally into the process, so the host
       library needs no path or link-time dependency here. */
    create_delegate_fn create = (create_delegate_fn)dlsym(RTLD_DEFAULT, "pellastrine_create_delegate");
    if (!create) {
        PyErr_SetString(PyExc_RuntimeError, "pellastrine_create_delegate is not loaded (import kavrin.email first)");
        return NULL;
    }
    for (int i = 0; i < E_COUNT; ++i) {
        void* fn = NULL;
        int status = create(kAssembly, kEntries[i][0], kEntries[i][1], &fn);
        /* Either sign of failure is enough: a non-zero status or a pointer left null. The pointer
           is reset for each round so that a stale one cannot pass the test. */
        if (status != 0 || !fn) {
            PyErr_Format(PyExc_RuntimeError, "%s::%s: status 0x%x", kEntries[i][0], kEntries[i][1], (unsigned)status);
            return NULL;
        }
        g_entry[i] = fn;
    }
    /* The parsed objects are borrowed from args, so a reference is taken before the global is
       replaced. Taking it first also keeps the object alive when the same type is bound again. */
    Py_INCREF(stream_type);
    Py_XSETREF(g_stream_type, (PyTypeObject*)stream_type);
    Py_INCREF(io_bases);
    Py_XSETREF(g_io_bases, io_bases);
    Py_RETURN_NONE;
}

static PyObject* bind_fixture(PyObject* self, PyObject* args) {
    PyObject *sample, *flags, *uuid_type;
    if (!PyArg_ParseTuple(args, "O!O!O!", &PyType_Type, &sample, &PyType_Type, &flags, &PyType_Type, &uuid_type))
        return NULL;
    /* The only step that can fail after parsing, so it comes before the first global is changed:
       on an error the former binding stays whole. */
    PyObject* name = PyUnicode_InternFromString("bytes_le");
    if (!name) return NULL;
    Py_XSETREF(g_bytes_le, name);
    Py_INCREF(sample);
    Py_XSETREF(g_sample_type, (PyTypeObject*)sample);
    Py_INCREF(flags);
    Py_XSETREF(g_flags_type, (PyTypeObject*)flags);
    Py_INCREF(uuid_type);
    Py_XSETREF(g_uuid_type, uuid_type);
    Py_RETURN_NONE;
}

/* Separate from bind(), as only imap_add_flags needs these types; without this call that function
   raises a RuntimeError, while the others work. */
static PyObject* bind_imap(PyObject* self, PyObject* args) {
    PyObject *connection, *flags;
    if (!PyArg_ParseTuple(args, "O!O!", &PyType_Type, &connection, &PyType_Type, &flags)) return NULL;
    Py_INCREF(connection);
    Py_XSETREF(g_connection_type, (PyTypeObject*)connection);
    Py_INCREF(flags);
    Py_XSETREF(g_imap_flags_type, (PyTypeObject*)flags);
    Py_RETURN_NONE;
}

static PyObject* clear_call_log(PyObject* self, PyObject* unused) {
    ENTRY(void_t, E_CLEAR_CALL_LOG)();
    Py_RETURN_NONE;
}

/* ---- values ------------------------------------------------------------ */

static int string_arg(PyObject* str, PyStringArg* arg) {
    /* Describes the str in place, with no encoding and no copy. PyUnicode_KIND is the number of
       bytes per character, set by the widest one: "ab" gives length 2 and width 1, "a€" gives
       length 2 and width 2. The argument must already be known to be a str, because these macros
       do not check it. */
    Py_ssize_t n = PyUnicode_GET_LENGTH(str);
    /* The record holds a 32-bit length, so a longer str is refused before the narrowing below. */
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
    /* Takes over the reference in r. A pending exception wins over a result: r is then released
       and NULL returned, since Python does not accept a value together with an exception. */
    if (PyErr_Occurred()) {
        Py_XDECREF(r);
        return NULL;
    }
    /* NULL without an exception would make Python raise a SystemError, so a .NET null has to
       become None here. The function does not look at the type of r, which is why the integer
       entries use it too. */
    if (!r) Py_RETURN_NONE;
    return r;
}

static PyObject* void_result(void) {
    /* The entry has no result of its own to report failure with, so the Python error state is the
       only sign. */
    if (PyErr_Occurred()) return NULL;
    Py_RETURN_NONE;
}

/* Indexed by the month from 1 to 12, with slot 0 as padding. The sums are those of a common year;
   datetime_ticks adds the leap day itself. */
static const int kDaysBeforeMonth[] = {0, 0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};

/* Ticks since 0001-01-01 of a naive datetime (kind bits 0: unspecified). */
static int64_t datetime_ticks(PyObject* dt) {
    /* Counts whole days before the date, then adds the time of day. For 2000-03-01: py = 1999, so
       1999 * 365 + 499 - 19 + 4 = 730119 days before the year, plus 59 before March, plus 1 - 1,
       plus 1 for the leap day, which makes 730179 days or 630874656000000000 ticks. The tzinfo is
       not looked at, so callers must pass naive values. */
    int y = PyDateTime_GET_YEAR(dt), m = PyDateTime_GET_MONTH(dt), d = PyDateTime_GET_DAY(dt);
    int64_t py = y - 1;
    int64_t days = py * 365 + py / 4 - py / 100 + py / 400 + kDaysBeforeMonth[m] + d - 1;
    /* Only from March on: in January and February the leap day of the current year has not passed
       yet. Those of earlier years are already in py / 4 - py / 100 + py / 400. */
    if (m > 2 && (y % 4 == 0 && (y % 100 != 0 || y % 400 == 0))) days += 1;
    int64_t seconds = PyDateTime_DATE_GET_HOUR(dt) * 3600 + PyDateTime_DATE_GET_MINUTE(dt) * 60 +
                      PyDateTime_DATE_GET_SECOND(dt);
    /* A tick is 100 ns, so there are 10 to a microsecond, 10,000,000 to a second and
       864,000,000,000 to a day. */
    return days * 864000000000LL + seconds * 10000000LL + PyDateTime_DATE_GET_MICROSECOND(dt) * 10LL;
}

static int64_t timedelta_ticks(PyObject* td) {
    /* Needs no case for negative spans. Python keeps seconds and microseconds non-negative and
       puts the sign in the days: minus one second is stored as -1 day and 86399 seconds, and
       -864000000000 + 863990000000 gives -10000000 ticks. */
    return (int64_t)PyDateTime_DELTA_GET_DAYS(td) * 864000000000LL +
           (int64_t)PyDateTime_DELTA_GET_SECONDS(td) * 10000000LL +
           (int64_t)PyDateTime_DELTA_GET_MICROSECONDS(td) * 10LL;
}

/* A wrapper of `type` owning `handle` (None for null). */
static PyObject* wrap(void* handle, PyTypeObject* type) {
    /* The handle belongs to this function from here on, so each path that does not store it in an
       object has to free it. An entry may have left both a handle and an exception; the exception
       is what the caller gets. */
    if (PyErr_Occurred()) {
        if (handle) ENTRY(free_instance_t, E_FREE_INSTANCE)(handle);
        return NULL;
    }
    if (!handle) Py_RETURN_NONE;
    /* Allocates directly, so neither tp_new nor tp_init of the type runs: a constructor would try
       to make a second .NET object. tp_alloc returns zeroed memory, so fields after the handle
       start as zero. The type must have the Wrapper layout. */
    PyObject* obj = type->tp_alloc(type, 0);
    if (!obj) {
        ENTRY(free_instance_t, E_FREE_INSTANCE)(handle);
        return NULL;
    }
    HANDLE(obj) = handle;
    return obj;
}

/* ---- module functions ---------------------------------------------------- */

static PyObject* get_subject(PyObject* m, PyObject* obj) {
    return str_result(ENTRY(get_str_t, E_MM_GET_SUBJECT)(HANDLE(obj)));
}

static PyObject* set_subject(PyObject* m, PyObject* args, PyObject* kwds) {
    static char* kw[] = {"self", "value", NULL};
    PyObject *obj, *value;
    PyStringArg arg;
    /* "U" admits only str, not None, which is what string_arg relies on. The objects are borrowed
       from args and kwds, so nothing has to be released on the way out. */
    if (!PyArg_ParseTupleAndKeywords(args, kwds, "OU", kw, &obj, &value)) return NULL;
    if (!string_arg(value, &arg)) return NULL;
    ENTRY(set_str_t, E_MM_SET_SUBJECT)(HANDLE(obj), &arg);
    return void_result();
}

static PyObject* get_html_body_text(PyObject* m, PyObject* args, PyObject* kwds) {
    static char* kw[] = {"self", "show_url", NULL};
    PyObject *obj, *flag;
    /* "O!" with PyBool_Type refuses 1, 0 and other truthy or falsy objects. As True and False are
       singletons, the comparison with Py_True below yields exactly 1 or 0 for the uint8_t
       argument. */
    if (!PyArg_ParseTupleAndKeywords(args, kwds, "OO!", kw, &obj, &PyBool_Type, &flag)) return NULL;
    return str_result(ENTRY(str_of_bool_t, E_MM_GET_HTML_BODY_TEXT)(HANDLE(obj), flag == Py_True));
}

static PyObject* save_file(PyObject* m, PyObject* args, PyObject* kwds) {
    static char* kw[] = {"self", "file_name", NULL};
    PyObject *obj, *name;
    PyStringArg arg;
    if (!PyArg_ParseTupleAndKeywords(args, kwds, "OU", kw, &obj, &name)) return NULL;
    if (!string_arg(name, &arg)) return NULL;
    ENTRY(set_str_t, E_MM_SAVE_FILE)(HANDLE(obj), &arg);
    return void_result();
}

/* save(stream) with a .NET stream wrapper: the wrapper's handle, kind 0. */
static PyObject* save_stream(PyObject* m, PyObject* args, PyObject* kwds) {
    static char* kw[] = {"self", "stream", NULL};
    PyObject *obj, *stream;
    /* "O!" reads g_stream_type, so bind() must have run. It also accepts instances of subclasses,
       which have the handle at the same offset. */
    if (!PyArg_ParseTupleAndKeywords(args, kwds, "OO!", kw, &obj, g_stream_type, &stream)) return NULL;
    VariantArg arg = {0, HANDLE(stream)};
    ENTRY(void_of_variant_t, E_MM_SAVE_STREAM)(HANDLE(obj), &arg);
    return void_result();
}

/* save(stream) with a Python binary stream: the object itself, kind 2. */
static PyObject* save_pystream(PyObject* m, PyObject* args, PyObject* kwds) {
    static char* kw[] = {"self", "stream", NULL};
    PyObject *obj, *stream;
    if (!PyArg_ParseTupleAndKeywords(args, kwds, "OO", kw, &obj, &stream)) return NULL;
    /* Can run Python code through __instancecheck__ and so has three results: -1 is an exception
       that must be passed on, not taken for a yes. */
    int is_stream = PyObject_IsInstance(stream, g_io_bases);
    if (is_stream < 0) return NULL;
    if (!is_stream) {
        PyErr_SetString(PyExc_TypeError, "a binary stream is required");
        return NULL;
    }
    /* No reference is added: the stream is held by the arguments until this function returns. */
    VariantArg arg = {2, stream};
    ENTRY(void_of_variant_t, E_MM_SAVE_STREAM)(HANDLE(obj), &arg);
    return void_result();
}

/* encrypt(certificate) with a bytes-like object, lent for the call. */
static PyObject* encrypt(PyObject* m, PyObject* args, PyObject* kwds) {
    static char* kw[] = {"self", "certificate", NULL};
    PyObject* obj;
    Py_buffer view;
    /* "y*" takes any contiguous bytes-like object and locks its buffer, so that a bytearray, for
       example, cannot be resized while .NET reads it. From here on each way out has to release the
       view. */
    if (!PyArg_ParseTupleAndKeywords(args, kwds, "Oy*", kw, &obj, &view)) return NULL;
    if (view.len > INT32_MAX) {
        PyBuffer_Release(&view);
        PyErr_SetString(PyExc_OverflowError, "buffer is too long");
        return NULL;
    }
    PyBytesArg arg = {1, (int32_t)view.len, view.buf};
    void* handle = ENTRY(obj_of_bytes_t, E_MM_ENCRYPT)(HANDLE(obj), &arg);
    /* Only after the entry has returned, since the record points straight into this buffer. wrap()
       looks at the error state afterwards and frees the handle if the call failed. */
    PyBuffer_Release(&view);
    /* The result gets the type of the message it came from, so no type has to be bound or passed
       for it. */
    return wrap(handle, Py_TYPE(obj));
}

static PyObject* describe_text(PyObject* m, PyObject* args, PyObject* kwds) {
    static char* kw[] = {"self", "text", NULL};
    PyObject *obj, *text;
    PyStringArg arg;
    if (!PyArg_ParseTupleAndKeywords(args, kwds, "OU", kw, &obj, &text)) return NULL;
    if (!string_arg(text, &arg)) return NULL;
    return str_result(ENTRY(str_of_str_t, E_S_DESCRIBE_TEXT)(HANDLE(obj), &arg));
}

static PyObject* describe_when(PyObject* m, PyObject* args, PyObject* kwds) {
    static char* kw[] = {"self", "when", "span", NULL};
    PyObject *obj, *when, *span;
    /* PyDateTimeAPI is set once, when the module is initialised; the type checks here make the
       field macros in the two tick functions valid. */
    if (!PyArg_ParseTupleAndKeywords(args, kwds, "OO!O!", kw, &obj, PyDateTimeAPI->DateTimeType, &when,
                                     PyDateTimeAPI->DeltaType, &span))
        return NULL;
    /* datetime_ticks reads only the calendar and clock fields, so an aware datetime would lose its
       offset without notice. The flag is in the common header of datetime objects. */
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
    /* A static entry: it takes the number alone, without a handle. The result means nothing if an
       exception is pending, hence the check before it is converted. */
    uint8_t r = ENTRY(stamp_t, E_S_STAMP)(ratio);
    if (PyErr_Occurred()) return NULL;
    return PyBool_FromLong(r != 0);
}

/* The sender address of a message, wrapped in the given type. */
static PyObject* get_from(PyObject* m, PyObject* args) {
    PyObject *obj, *type;
    if (!PyArg_ParseTuple(args, "OO!", &obj, &PyType_Type, &type)) return NULL;
    /* The entry is called while the argument is evaluated, so wrap() sees any exception it raised.
       The type comes from the caller because the address is not of the message's own type. */
    return wrap(ENTRY(get_obj_t, E_MM_GET_FROM)(HANDLE(obj)), (PyTypeObject*)type);
}

/* The partner, wrapped in the type of the object asked. */
static PyObject* get_partner(PyObject* m, PyObject* obj) {
    return wrap(ENTRY(get_obj_t, E_S_GET_PARTNER)(HANDLE(obj)), Py_TYPE(obj));
}

/* The last of the 17 constructors of the fixture's GroupSample (host,
 * port, username, token provider, security options), an object of `type`. */
static PyObject* group_new(PyObject* m, PyObject* args, PyObject* kwds) {
    static char* kw[] = {"type", "host", "port", "username", "token_provider", "security_options", NULL};
    PyObject *type, *host, *user, *token, *security;
    int port;
    PyStringArg h, u;
    /* "i" also checks the range of a C int, so a port outside it raises an OverflowError here. The
       two "O!" types are set by bind_fixture, which must have run before. */
    if (!PyArg_ParseTupleAndKeywords(args, kwds, "O!UiUO!O!", kw, &PyType_Type, &type, &host, &port, &user,
                                     g_sample_type, &token, g_flags_type, &security))
        return NULL;
    if (!string_arg(host, &h) || !string_arg(user, &u)) return NULL;
    /* -1 is both a valid value and the error sign of PyLong_AsLong, so the error state decides
       between them. */
    long sec = PyLong_AsLong(security);
    if (sec == -1 && PyErr_Occurred()) return NULL;
    /* long has 64 bits on common 64-bit Unix systems, so a value can convert without an error and
       still not fit the int32_t that the constructor takes. */
    if (sec < INT32_MIN || sec > INT32_MAX) {
        PyErr_SetString(PyExc_OverflowError, "security options out of range");
        return NULL;
    }
    VariantArg t = {0, HANDLE(token)};
    return wrap(ENTRY(group_ctor_t, E_G_CTOR_016)(&h, port, &u, &t, (int32_t)sec), (PyTypeObject*)type);
}

/* (connection, message_info_set, flags, modification_sequence) to `entry`:
 * the connection's handle, the set as the Python iterable itself (kind 2). */
static PyObject* flags_call(PyObject* args, PyObject* kwds, int entry, PyTypeObject* connection_type,
                            PyTypeObject* flags_type) {
    static char* kw[] = {"self", "connection", "message_info_set", "flags", "modification_sequence", NULL};
    PyObject *obj, *connection, *infos, *flags;
    long long sequence;
    /* Tested before parsing because "O!" would read through a null type. The caller gets a Python
       exception if the bind function for these types was not called. */
    if (!connection_type || !flags_type) {
        PyErr_SetString(PyExc_RuntimeError, "the argument types are not bound");
        return NULL;
    }
    /* "L" converts to long long and raises an OverflowError beyond 64 bits, so the value fits the
       int64_t parameter. */
    if (!PyArg_ParseTupleAndKeywords(args, kwds, "OO!OO!L", kw, &obj, connection_type, &connection, &infos,
                                     flags_type, &flags, &sequence))
        return NULL;
    /* The same two ways that iter() accepts: a type with __iter__, or one that only offers
       indexing. The object is not iterated here; that is left to the .NET side, and a wrong type
       is refused before the call. */
    if (!Py_TYPE(infos)->tp_iter && !PySequence_Check(infos)) {
        PyErr_SetString(PyExc_TypeError, "an iterable is required");
        return NULL;
    }
    VariantArg c = {0, HANDLE(connection)}, set = {2, infos};
    /* The connection and the set go as tagged records, but the flags as a bare handle, as flags_t
       lays down. */
    ENTRY(flags_t, entry)(HANDLE(obj), &c, &set, HANDLE(flags), sequence);
    return void_result();
}

static PyObject* add_flags(PyObject* m, PyObject* args, PyObject* kwds) {
    /* The same bound type stands for the connection and for the flags: both arguments must be
       instances of g_sample_type. */
    return flags_call(args, kwds, E_G_ADD_FLAGS_027, g_sample_type, g_sample_type);
}

static PyObject* mark_flags(PyObject* m, PyObject* args, PyObject* kwds) {
    return flags_call(args, kwds, E_G_MARK_FLAGS, g_sample_type, g_sample_type);
}

/* The last of ImapClient's 28 add_message_flags attempts. */
static PyObject* imap_add_flags(PyObject* m, PyObject* args, PyObject* kwds) {
    return flags_call(args, kwds, E_I_ADD_FLAGS_027, g_connection_type, g_imap_flags_type);
}

/* A uuid.UUID as its 16 bytes_le bytes. */
static PyObject* echo_guid(PyObject* m, PyObject* obj) {
    int is = PyObject_IsInstance(obj, g_uuid_type);
    if (is < 0) return NULL;
    if (!is) {
        PyErr_SetString(PyExc_TypeError, "a UUID is required");
        return NULL;
    }
    /* bytes_le has the first three fields of the UUID in little-endian order, as a .NET Guid has
       them in memory on such machines. 00112233-4455-6677-8899-aabbccddeeff becomes 33 22 11 00 55
       44 77 66 and then 88 99 aa to ff unchanged. */
    PyObject* bytes = PyObject_GetAttr(obj, g_bytes_le);
    if (!bytes) return NULL;
    /* The attribute can be overridden in a subclass, so type and size are confirmed before 16
       bytes are copied. */
    if (!PyBytes_Check(bytes) || PyBytes_GET_SIZE(bytes) != 16) {
        Py_DECREF(bytes);
        PyErr_SetString(PyExc_ValueError, "bytes_le must be 16 bytes");
        return NULL;
    }
    /* A copy on the stack lets the bytes object be released before the call, so there is nothing
       left to clean up whatever the entry does. */
    uint8_t guid[16];
    memcpy(guid, PyBytes_AS_STRING(bytes), 16);
    Py_DECREF(bytes);
    return str_result(ENTRY(echo_guid_t, E_V_ECHO_GUID)(guid));
}

/* An int as Int32 (a bool refused); 1 or 0. */
static int int32_arg(PyObject* obj, int32_t* out) {
    /* bool is a subclass of int and passes PyLong_Check, so it needs a test of its own. On failure
       an exception is set and *out is left as it was. */
    if (!PyLong_Check(obj) || PyBool_Check(obj)) {
        PyErr_SetString(PyExc_TypeError, "an int is required");
        return 0;
    }
    long v = PyLong_AsLong(obj);
    if (v == -1 && PyErr_Occurred()) return 0;
    if (v < INT32_MIN || v > INT32_MAX) {
        PyErr_SetString(PyExc_OverflowError, "out of the Int32 range");
        return 0;
    }
    *out = (int32_t)v;
    return 1;
}

/* A Nullable<Int32>: None without a call, else the value. */
static PyObject* echo_nullable(PyObject* m, PyObject* obj) {
    int32_t v;
    /* Handled before int32_arg, which would refuse None with a TypeError. */
    if (obj == Py_None) Py_RETURN_NONE;
    if (!int32_arg(obj, &v)) return NULL;
    return str_result(ENTRY(echo_int32_t, E_V_ECHO_INT32)(v));
}

/* A by-reference Int32 in a list: item 0 (none or None: 0) in, the int that
 * .NET makes of it back as item 0. */
static PyObject* echo_by_ref(PyObject* m, PyObject* list) {
    /* The value sent for an empty list and for [None], the two cases in which int32_arg is not
       run. */
    int32_t v = 0;
    if (!PyList_CheckExact(list)) {
        PyErr_SetString(PyExc_TypeError, "a list is required");
        return NULL;
    }
    /* The order matters: the size is tested before item 0 is read, and None before int32_arg sees
       it. With [7], v becomes 7; with ["x"], int32_arg sets the exception and the list is
       unchanged. */
    if (PyList_GET_SIZE(list) > 0 && PyList_GET_ITEM(list, 0) != Py_None && !int32_arg(PyList_GET_ITEM(list, 0), &v))
        return NULL;
    PyObject* out = str_result(ENTRY(echo_int32_t, E_V_ROUND_TRIP_INT32)(v));
    if (!out) return NULL;
    /* The two branches own the reference differently. PyList_Append takes its own, so ours is
       dropped; PyList_SetItem takes over ours even when it fails, so a Py_DECREF in that branch
       would release it twice. */
    if (PyList_GET_SIZE(list) == 0) {
        int rc = PyList_Append(list, out);
        Py_DECREF(out);
        if (rc < 0) return NULL;
    } else if (PyList_SetItem(list, 0, out) < 0) {
        return NULL;
    }
    Py_RETURN_NONE;
}

/* The first use of a static field of the fixture's 2,000-field catalogue
 * class: its one entry resolved, then called (meant for a fresh process). */
static PyObject* first_static(PyObject* m, PyObject* unused) {
    /* Looked up on each call and not kept, so the cost of resolving is part of what a caller
       measures. It does not depend on bind(), only on the host library being loaded. */
    create_delegate_fn create = (create_delegate_fn)dlsym(RTLD_DEFAULT, "pellastrine_create_delegate");
    void* fn = NULL;
    if (!create || create(kAssembly, CATALOGUE, "getsa_Tag1999", &fn) != 0 || !fn) {
        PyErr_SetString(PyExc_RuntimeError, "getsa_Tag1999 not resolved");
        return NULL;
    }
    int32_t value = ((static_int32_t)fn)();
    /* Any int32_t is a possible value, so only the error state can tell a failure from a result. */
    if (PyErr_Occurred()) return NULL;
    return PyLong_FromLong(value);
}

/* ---- View(wrapper[, type]): the properties through getset slots ------------
 * `type` is the type an object result is wrapped in (the wrapper's own type
 * when left out). */

typedef struct {
    PyObject_HEAD
    PyObject* target;
    PyObject* result_type;
} View;

static int view_init(View* self, PyObject* args, PyObject* kwds) {
    PyObject *target, *type = NULL;
    /* Everything is parsed before a field is touched, so a failed call leaves the view as it was.
       __init__ may run more than once on an object, which is why the old references are released
       through Py_XSETREF. */
    if (!PyArg_ParseTuple(args, "O|O!", &target, &PyType_Type, &type)) return -1;
    /* The default suits partner, which the module function get_partner wraps in the same way, in
       the type of the object asked. */
    if (!type) type = (PyObject*)Py_TYPE(target);
    Py_INCREF(target);
    Py_XSETREF(self->target, target);
    Py_INCREF(type);
    Py_XSETREF(self->result_type, type);
    return 0;
}

static void view_dealloc(View* self) {
    /* The fields are null if __init__ failed or never ran, since the allocation is zeroed; hence
       the X forms. */
    Py_XDECREF(self->target);
    Py_XDECREF(self->result_type);
    Py_TYPE(self)->tp_free((PyObject*)self);
}

static int set_string(void* handle, PyObject* value, int entry) {
    PyStringArg arg;
    /* A null value is how Python asks a setter to delete the attribute, so del view.subject ends
       here as a TypeError. The type check does the work that "U" does in the module functions. */
    if (!value || !PyUnicode_Check(value)) {
        PyErr_SetString(PyExc_TypeError, "a str is required");
        return -1;
    }
    if (!string_arg(value, &arg)) return -1;
    ENTRY(set_str_t, entry)(handle, &arg);
    /* Setters report through 0 or -1, not through an object, so void_result cannot be used. */
    return PyErr_Occurred() ? -1 : 0;
}

static PyObject* view_get_subject(View* self, void* c) {
    return str_result(ENTRY(get_str_t, E_MM_GET_SUBJECT)(HANDLE(self->target)));
}

static int view_set_subject(View* self, PyObject* value, void* c) {
    return set_string(HANDLE(self->target), value, E_MM_SET_SUBJECT);
}

static int view_set_body(View* self, PyObject* value, void* c) {
    return set_string(HANDLE(self->target), value, E_MM_SET_BODY);
}

static PyObject* view_get_from(View* self, void* c) {
    return wrap(ENTRY(get_obj_t, E_MM_GET_FROM)(HANDLE(self->target)), (PyTypeObject*)self->result_type);
}

static PyObject* view_get_partner(View* self, void* c) {
    return wrap(ENTRY(get_obj_t, E_S_GET_PARTNER)(HANDLE(self->target)), (PyTypeObject*)self->result_type);
}

/* A null getter or setter limits the access: body can be written but not read, while from_address
   and partner can only be read. Python raises an AttributeError for the other direction. */
static PyGetSetDef view_getset[] = {
    {"subject", (getter)view_get_subject, (setter)view_set_subject, NULL, NULL},
    {"body", NULL, (setter)view_set_body, NULL, NULL},
    {"from_address", (getter)view_get_from, NULL, NULL, NULL},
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

/* ---- ListView(wrapper, kind[, item type]): len, [] and iteration ------------
 * kind 0: an IList<String>          (length, item, enumerator)
 * kind 1: a List<String>            (length, item; iteration by index)
 * kind 2: a MailAddressCollection   (ICollection/IList<MailAddress>: length,
 *         item, enumerator; items wrapped in `item type`) */

typedef struct {
    PyObject_HEAD
    PyObject* target;
    /* Null unless a type was given; required for kind 2, whose items arrive as handles and go
       through wrap(). The string kinds get finished Python objects. */
    PyObject* item_type;
    /* Chooses the entries: listview_length uses it as an array index, the other functions branch
       on it. */
    int kind;
} ListView;

typedef struct {
    PyObject_HEAD
    void* handle;   /* kinds 0, 2: the enumerator; kind 1: the list (borrowed from target) */
    /* Set for kind 1 only, to keep the list alive whose handle is borrowed. An enumerator has a
       handle of its own, so this stays null for kinds 0 and 2. */
    PyObject* target;
    PyObject* item_type;
    /* The next position to ask for; used by kind 1 alone, as the enumerators keep their own
       position. */
    int32_t index;
    int kind;
} ListIter;

/* A tentative definition, so that listview_iter can name the type; the initialised one follows
   after the functions it refers to. */
static PyTypeObject ListIter_Type;

static int listview_init(ListView* self, PyObject* args, PyObject* kwds) {
    PyObject *target, *type = NULL;
    int kind;
    if (!PyArg_ParseTuple(args, "Oi|O!", &target, &kind, &PyType_Type, &type)) return -1;
    /* wrap() allocates through the item type, so kind 2 cannot work without one. */
    if (kind == 2 && !type) {
        PyErr_SetString(PyExc_TypeError, "kind 2 needs the item type");
        return -1;
    }
    Py_INCREF(target);
    Py_XSETREF(self->target, target);
    Py_XINCREF(type);
    Py_XSETREF(self->item_type, type);
    self->kind = kind;
    return 0;
}

static void listview_dealloc(ListView* self) {
    Py_XDECREF(self->target);
    Py_XDECREF(self->item_type);
    Py_TYPE(self)->tp_free((PyObject*)self);
}

static Py_ssize_t listview_length(ListView* self) {
    /* In the order of kind: 0, 1, 2. */
    static const int entries[] = {E_ICOL_LENGTH, E_LIST_LENGTH, E_ADDRS_LENGTH};
    int32_t n = ENTRY(length_t, entries[self->kind])(HANDLE(self->target));
    /* An exception must be reported as -1, the error value of the length slot. */
    if (PyErr_Occurred()) return -1;
    return n;
}

static PyObject* item_at(ListView* self, Py_ssize_t i) {
    /* Checked before the cast to int32_t: on a 64-bit system an index of 4294967296 would
       otherwise turn into 0 and return the first item. A negative index within the range is passed
       on as it is, with no length added. */
    if (i < INT32_MIN || i > INT32_MAX) {
        PyErr_SetString(PyExc_IndexError, "list index out of range");
        return NULL;
    }
    void* h = HANDLE(self->target);
    int32_t status;
    if (self->kind == 2) {
        void* item = NULL;
        status = ENTRY(get_handle_item_t, E_ADDRS_GET_ITEM)(h, (int32_t)i, &item);
        /* Only a failure without an exception becomes an IndexError here. If the entry did set an
           exception, control goes on to wrap(), which frees a handle if there is one and returns
           NULL. */
        if (status != 0 && !PyErr_Occurred()) {
            PyErr_SetString(PyExc_IndexError, "list index out of range");
            return NULL;
        }
        return wrap(item, (PyTypeObject*)self->item_type);
    }
    PyObject* out = NULL;
    status = self->kind == 0 ? ENTRY(get_item_t, E_ILIST_GET_ITEM)(h, (int32_t)i, &out)
                             : ENTRY(get_item_t, E_LIST_GET_ITEM)(h, (int32_t)i, &out);
    /* Unlike the branch above, the item is a Python reference, so it is released with Py_XDECREF
       and not through the FreeInstance entry. An exception already set by the entry is kept. */
    if (PyErr_Occurred() || status != 0) {
        Py_XDECREF(out);
        if (!PyErr_Occurred()) PyErr_SetString(PyExc_IndexError, "list index out of range");
        return NULL;
    }
    if (!out) Py_RETURN_NONE;
    return out;
}

static PyObject* listview_subscript(ListView* self, PyObject* key) {
    /* Takes any object with __index__ and raises an IndexError for an int too large for
       Py_ssize_t; a slice is refused with a TypeError. As -1 is also a legal key, the error state
       has to be asked. */
    Py_ssize_t i = PyNumber_AsSsize_t(key, PyExc_IndexError);
    if (i == -1 && PyErr_Occurred()) return NULL;
    return item_at(self, i);
}

static PyObject* listview_iter(ListView* self) {
    ListIter* it = PyObject_New(ListIter, &ListIter_Type);
    if (!it) return NULL;
    /* PyObject_New does not clear the memory, so each field that listiter_dealloc reads must be
       set before the first Py_DECREF(it) can happen. */
    it->kind = self->kind;
    it->index = 0;
    it->target = NULL;
    it->item_type = NULL;
    it->handle = NULL;
    /* No .NET call is made to start this kind: the iterator holds the list itself and counts up
       from index 0. */
    if (self->kind == 1) {
        Py_INCREF(self->target);
        it->target = self->target;
        it->handle = HANDLE(self->target);
        return (PyObject*)it;
    }
    EnumeratorOut out = {NULL, NULL};
    int32_t status = ENTRY(get_enumerator_t, self->kind == 0 ? E_IENUM_GET_ENUMERATOR : E_ADDRS_GET_ENUMERATOR)(
        HANDLE(self->target), &out);
    /* Stored before the status is examined, so that if the call failed after all, Py_DECREF(it)
       frees whatever handle it delivered. */
    it->handle = out.handle;
    if (PyErr_Occurred() || status != 0) {
        Py_DECREF(it);
        if (!PyErr_Occurred()) PyErr_SetString(PyExc_RuntimeError, "GetEnumerator failed");
        return NULL;
    }
    Py_XINCREF(self->item_type);
    it->item_type = self->item_type;
    return (PyObject*)it;
}

static void listiter_dealloc(ListIter* self) {
    /* For kind 1 the handle belongs to the wrapper in target, and freeing it here would leave that
       wrapper with a dead handle. */
    if (self->kind != 1 && self->handle) ENTRY(free_instance_t, E_FREE_INSTANCE)(self->handle);
    Py_XDECREF(self->target);
    Py_XDECREF(self->item_type);
    /* The counterpart of PyObject_New in listview_iter. */
    PyObject_Free(self);
}

static PyObject* listiter_next(ListIter* self) {
    if (self->kind == 2) {
        void* item = NULL;
        int32_t status = ENTRY(move_next_handle_t, E_ADDRS_MOVE_NEXT)(self->handle, &item);
        /* NULL without an exception is how tp_iternext reports the end, so a for loop stops
           normally here. The later ends of iteration work the same way. */
        if (status == 1 && !PyErr_Occurred()) return NULL;
        if (status != 0 && !PyErr_Occurred()) {
            PyErr_SetString(PyExc_RuntimeError, "MoveNext failed");
            return NULL;
        }
        /* Reached with an item or with a pending exception; wrap() sorts out both, and yields None
           for a null item. */
        return wrap(item, (PyTypeObject*)self->item_type);
    }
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
        /* A null string is an element like others and must come out as None: returning the NULL
           itself would end the loop early. */
        if (!item) Py_RETURN_NONE;
        return item;
    }
    int32_t status = ENTRY(get_item_t, E_LIST_GET_ITEM)(self->handle, self->index, &item);
    if (PyErr_Occurred()) {
        Py_XDECREF(item);
        return NULL;
    }
    /* The end is found by asking one index too far. For a list of two, indexes 0 and 1 give items
       and index 2 gives status 2, so the length is never fetched. */
    if (status == 2) return NULL;
    if (status != 0) {
        PyErr_SetString(PyExc_RuntimeError, "SqGetItem failed");
        return NULL;
    }
    /* Advanced only after a successful call, so an error leaves the position where it was. */
    self->index++;
    if (!item) Py_RETURN_NONE;
    return item;
}

/* The mapping slots, not the sequence ones: Python then hands over the key as it was written,
   without adding the length to a negative index first. */
static PyMappingMethods listview_mapping = {
    .mp_length = (lenfunc)listview_length,
    .mp_subscript = (binaryfunc)listview_subscript,
};

/* Without Py_TPFLAGS_BASETYPE the type cannot be subclassed, so the slots above always get a plain
   ListView. */
static PyTypeObject ListView_Type = {
    PyVarObject_HEAD_INIT(NULL, 0)
    .tp_name = "_kavrin_bench_baseline.ListView",
    .tp_basicsize = sizeof(ListView),
    .tp_dealloc = (destructor)listview_dealloc,
    .tp_as_mapping = &listview_mapping,
    .tp_flags = Py_TPFLAGS_DEFAULT,
    .tp_iter = (getiterfunc)listview_iter,
    .tp_init = (initproc)listview_init,
    .tp_new = PyType_GenericNew,
};

/* Has no tp_new, and a static type does not inherit it from object, so Python code cannot create
   one; listview_iter is the only source and sets the fields. PyObject_SelfIter makes iter() of an
   iterator return the iterator itself. */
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
/* Functions that take keywords have three parameters, one more than PyCFunction; the cast through
   void (*)(void) avoids a compiler warning about it, and METH_KEYWORDS tells Python to pass the
   third. The empty row ends the table. */
static PyMethodDef methods[] = {
    {"bind", bind, METH_VARARGS,
     "bind(stream type, io bases): resolve the entries (after import kavrin.email)"},
    {"bind_imap", bind_imap, METH_VARARGS,
     "bind_imap(IConnection, ImapMessageFlags): the IMAP client's argument types"},
    {"bind_fixture", bind_fixture, METH_VARARGS,
     "bind_fixture(OverloadSample, SampleFlags, uuid.UUID): the fixture's types the arguments are checked against"},
    {"clear_call_log", clear_call_log, METH_NOARGS, "empty the stand-in's call log"},
    {"get_subject", get_subject, METH_O, NULL},
    {"set_subject", (PyCFunction)(void (*)(void))set_subject, KW, NULL},
    {"get_html_body_text", (PyCFunction)(void (*)(void))get_html_body_text, KW, NULL},
    {"save_file", (PyCFunction)(void (*)(void))save_file, KW, NULL},
    {"save_stream", (PyCFunction)(void (*)(void))save_stream, KW, NULL},
    {"save_pystream", (PyCFunction)(void (*)(void))save_pystream, KW, NULL},
    {"encrypt", (PyCFunction)(void (*)(void))encrypt, KW, NULL},
    {"describe_text", (PyCFunction)(void (*)(void))describe_text, KW, NULL},
    {"describe_when", (PyCFunction)(void (*)(void))describe_when, KW, NULL},
    {"stamp", (PyCFunction)(void (*)(void))stamp, KW, NULL},
    {"get_from", get_from, METH_VARARGS, NULL},
    {"get_partner", get_partner, METH_O, NULL},
    {"group_new", (PyCFunction)(void (*)(void))group_new, KW, NULL},
    {"add_flags", (PyCFunction)(void (*)(void))add_flags, KW, NULL},
    {"mark_flags", (PyCFunction)(void (*)(void))mark_flags, KW, NULL},
    {"imap_add_flags", (PyCFunction)(void (*)(void))imap_add_flags, KW, NULL},
    {"echo_guid", echo_guid, METH_O, NULL},
    {"echo_nullable", echo_nullable, METH_O, NULL},
    {"echo_by_ref", echo_by_ref, METH_O, NULL},
    {"first_static", first_static, METH_NOARGS, NULL},
    {NULL},
};

/* The -1 says that the state is kept in C globals (g_entry and the bound types), so the module
   does not support several instances of itself. */
static struct PyModuleDef module_def = {
    PyModuleDef_HEAD_INIT, "_kavrin_bench_baseline", "hand-written baseline of the benchmark", -1, methods,
};

PyMODINIT_FUNC PyInit__kavrin_bench_baseline(void) {
    /* Loads the C API of datetime into PyDateTimeAPI. describe_when takes its argument types from
       there, so the module must not load without it. */
    PyDateTime_IMPORT;
    if (!PyDateTimeAPI) return NULL;
    /* Readied before use: this fills in inherited slots. ListIter_Type is included although it is
       not added to the module, because listview_iter creates objects of it. */
    if (PyType_Ready(&View_Type) < 0 || PyType_Ready(&ListView_Type) < 0 || PyType_Ready(&ListIter_Type) < 0)
        return NULL;
    PyObject* m = PyModule_Create(&module_def);
    if (!m) return NULL;
    /* PyModule_AddObject takes over a reference when it succeeds, so each static type gets one
       more for the module to own. */
    Py_INCREF(&View_Type);
    Py_INCREF(&ListView_Type);
    if (PyModule_AddObject(m, "View", (PyObject*)&View_Type) < 0 ||
        PyModule_AddObject(m, "ListView", (PyObject*)&ListView_Type) < 0) {
        Py_DECREF(m);
        return NULL;
    }
    return m;
}
