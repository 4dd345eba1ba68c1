// Probe functions over the date, time and duration converters: each runs a
// converter on a Python value, hands the result to an entry of
// Kavrin.WrpGen.Testing.DateTimes as a generated binding would, and returns
// what .NET reports; results come back through the out records and the
// result makers, or through the writer callbacks that .NET calls.
#include "tests/probe/probe.h"
#include "tests/probe/probe_support.h"

#include "interop/datetime.h"

#include <cstring>

namespace {

// The echo entries give two answers: the returned Python object describes the value received, and
// the pointer parameter takes the value handed back. A DateTime goes in as one 64-bit word but
// comes back as a ClrDateTimeRecord, while a DateTimeOffset uses the same record both ways.
typedef PyObject* (*echo_datetime_t)(int64_t value, ClrDateTimeRecord* result);
typedef PyObject* (*echo_datetimeoffset_t)(const ClrDateTimeOffsetRecord* value, ClrDateTimeOffsetRecord* result);
typedef PyObject* (*echo_timespan_t)(int64_t ticks, int64_t* result);
typedef PyObject* (*read_value_t)(int32_t kind, PyObject* obj);
typedef PyObject* (*write_datetime_t)(int64_t value);
typedef PyObject* (*write_datetime_record_t)(int64_t value, int64_t offset);
typedef PyObject* (*write_pair_t)(int64_t clock, int64_t offset);
typedef PyObject* (*write_timespan_t)(int64_t ticks);
// The text goes as a pointer and a count of UTF-16 units, so a name may hold embedded nulls; a
// null pointer with length -1 stands for a null string.
typedef PyObject* (*write_timezone_t)(const char16_t* name, int32_t length, int64_t offset);
// Unlike the entries above, this one returns a plain number, so a failure shows solely as a
// pending Python error.
typedef int64_t (*local_offset_t)(int64_t ticks);

// Returns 0 on failure with a Python error set. The void pointer hides the output type, so the
// compiler can't catch a converter that is given the wrong storage.
typedef int (*converter_t)(PyObject*, void*);

struct NamedConverter {
    const char* name;
    converter_t fn;
};

// The tables are split by what the converters write: those here fill an int64_t, those of the next
// table a ClrDateTimeOffsetRecord. A row put in the wrong table would compile and then write
// through a pointer to the wrong type. The split also lets "Time" name a different converter in
// each table.
const NamedConverter kDateTimeConverters[] = {
    {"DateTime", fn_conv_py_datetime_to_clr_datetime},
    {"DateTimeEx", fn_conv_py_datetime_ex_to_clr_datetime},
    {"Date", fn_conv_py_date_to_clr_datetime},
    {"Time", fn_conv_py_time_to_clr_datetime},
};
const NamedConverter kDateTimeOffsetConverters[] = {
    {"DateTimeOffset", fn_conv_py_datetime_to_clr_datetimeoffset},
    {"DateTimeOffsetEx", fn_conv_py_datetime_ex_to_clr_datetimeoffset},
    {"Time", fn_conv_py_time_to_clr_datetimeoffset},
};
const NamedConverter kTimeSpanConverters[] = {
    {"TimeSpan", fn_conv_py_datetimedelta_to_clr_timespan},
    {"TimeSpanValue", fn_conv_py_datetimedelta_to_clr_timespan_value},
};

// Taking the table by reference keeps its length N, which the range-for needs; as a plain pointer
// the length would be lost. Names match exactly, case included, and an unknown one sets
// ValueError, so callers just return on null.
template <size_t N>
converter_t find_converter(const NamedConverter (&table)[N], const char* name) {
    for (const NamedConverter& c : table)
        if (std::strcmp(c.name, name) == 0) return c.fn;
    PyErr_Format(PyExc_ValueError, "probe: no converter '%s'", name);
    return nullptr;
}

// (description, value): the entry's answer and the value it gave back.
PyObject* pair(PyObject* description, PyObject* value) {
    if (!description || !value) {
        Py_XDECREF(description);
        Py_XDECREF(value);
        return nullptr;
    }
    // PyTuple_Pack takes references of its own, so the two given up here are released whether or
    // not the tuple was made.
    PyObject* result = PyTuple_Pack(2, description, value);
    Py_DECREF(description);
    Py_DECREF(value);
    return result;
}

// Packs a DateTime into one word: ticks in the low 62 bits, kind in the top two. Ticks 5 with kind
// 1 give 0x4000000000000005; kind 2 gives 0x8000000000000005, which is negative as an int64_t.
// Higher bits of either input are cut off, so kind 6 acts as kind 2. The kind is widened before
// the shift because moving a 32-bit value by 62 places is undefined.
int64_t datetime_value(unsigned long long ticks, unsigned int kind) {
    return static_cast<int64_t>((ticks & 0x3FFFFFFFFFFFFFFFULL) | (static_cast<unsigned long long>(kind & 3) << 62));
}

// ---- arguments ------------------------------------------------------------------

// datetime_arg(converter, obj) -> (description, datetime): the DateTime
// value made by the converter, as .NET received it and as it came back.
PyObject* datetime_arg(PyObject*, PyObject* args) {
    // The entry is looked up on the first call and kept in the static, so later calls go straight
    // to argument parsing. The other functions here do the same.
    static echo_datetime_t echo = probe_test_entry<echo_datetime_t>("DateTimes", "EchoDateTime");
    if (!echo) return nullptr;
    const char* which;
    PyObject* obj;
    if (!PyArg_ParseTuple(args, "sO", &which, &obj)) return nullptr;
    converter_t conv = find_converter(kDateTimeConverters, which);
    if (!conv) return nullptr;
    int64_t value = 0;
    if (!conv(obj, &value)) return nullptr;
    ClrDateTimeRecord out = {0, 0};
    PyObject* description = probe_finish(echo(value, &out));
    // Must come before the conversion below, which would otherwise run with the entry's error
    // still pending and on a record that may not have been filled.
    if (!description) return nullptr;
    // If this conversion fails, pair receives null as the value and releases the description, so
    // nothing needs freeing here.
    return pair(description, fn_conv_clr_datetime_to_py_datetime(&out));
}

// datetimeoffset_arg(converter, obj) -> (description, datetime)
PyObject* datetimeoffset_arg(PyObject*, PyObject* args) {
    static echo_datetimeoffset_t echo = probe_test_entry<echo_datetimeoffset_t>("DateTimes", "EchoDateTimeOffset");
    if (!echo) return nullptr;
    const char* which;
    PyObject* obj;
    if (!PyArg_ParseTuple(args, "sO", &which, &obj)) return nullptr;
    converter_t conv = find_converter(kDateTimeOffsetConverters, which);
    if (!conv) return nullptr;
    // Input and output are separate records, so the returned datetime shows what .NET wrote back
    // and not what the converter left behind. Both live in this frame, which outlasts the call
    // that takes their addresses.
    ClrDateTimeOffsetRecord value = {0, 0};
    if (!conv(obj, &value)) return nullptr;
    ClrDateTimeOffsetRecord out = {0, 0};
    PyObject* description = probe_finish(echo(&value, &out));
    if (!description) return nullptr;
    return pair(description, fn_conv_clr_datetimeoffset_to_py_datetime(&out));
}

// timespan_arg(converter, obj) -> (description, timedelta)
PyObject* timespan_arg(PyObject*, PyObject* args) {
    static echo_timespan_t echo = probe_test_entry<echo_timespan_t>("DateTimes", "EchoTimeSpan");
    if (!echo) return nullptr;
    const char* which;
    PyObject* obj;
    if (!PyArg_ParseTuple(args, "sO", &which, &obj)) return nullptr;
    converter_t conv = find_converter(kTimeSpanConverters, which);
    if (!conv) return nullptr;
    int64_t value = 0;
    if (!conv(obj, &value)) return nullptr;
    int64_t out = 0;
    PyObject* description = probe_finish(echo(value, &out));
    if (!description) return nullptr;
    // A duration is a single tick count, so it is passed by value here where the date makers take
    // a record's address.
    return pair(description, fn_conv_clr_timespan_to_py_datetimedelta(out));
}

// ---- results through the out records ---------------------------------------------

// datetime_result(ticks, kind) -> (description, datetime): a .NET DateTime
// of those ticks and kind, returned through its two-word record.
PyObject* datetime_result(PyObject*, PyObject* args) {
    static echo_datetime_t echo = probe_test_entry<echo_datetime_t>("DateTimes", "EchoDateTime");
    if (!echo) return nullptr;
    unsigned long long ticks;
    unsigned int kind;
    // "K" and "I" do no overflow check: a negative or oversized int wraps instead of raising, and
    // datetime_value then masks it to 62 and 2 bits.
    if (!PyArg_ParseTuple(args, "KI", &ticks, &kind)) return nullptr;
    ClrDateTimeRecord out = {0, 0};
    PyObject* description = probe_finish(echo(datetime_value(ticks, kind), &out));
    if (!description) return nullptr;
    return pair(description, fn_conv_clr_datetime_to_py_datetime(&out));
}

// datetimeoffset_result(clock_ticks, offset_ticks) -> (description, datetime)
PyObject* datetimeoffset_result(PyObject*, PyObject* args) {
    static echo_datetimeoffset_t echo = probe_test_entry<echo_datetimeoffset_t>("DateTimes", "EchoDateTimeOffset");
    if (!echo) return nullptr;
    long long clock, offset;
    if (!PyArg_ParseTuple(args, "LL", &clock, &offset)) return nullptr;
    // The clock time is the first word and the offset the second, both in ticks of 100 ns; an
    // offset of two hours is 72000000000. "L" above is signed, so offsets west of UTC can be
    // given, and it raises OverflowError when a value doesn't fit.
    ClrDateTimeOffsetRecord value = {clock, offset};
    ClrDateTimeOffsetRecord out = {0, 0};
    PyObject* description = probe_finish(echo(&value, &out));
    if (!description) return nullptr;
    return pair(description, fn_conv_clr_datetimeoffset_to_py_datetime(&out));
}

// timespan_result(ticks) -> (description, timedelta)
PyObject* timespan_result(PyObject*, PyObject* args) {
    static echo_timespan_t echo = probe_test_entry<echo_timespan_t>("DateTimes", "EchoTimeSpan");
    if (!echo) return nullptr;
    long long ticks;
    if (!PyArg_ParseTuple(args, "L", &ticks)) return nullptr;
    int64_t out = 0;
    PyObject* description = probe_finish(echo(ticks, &out));
    if (!description) return nullptr;
    return pair(description, fn_conv_clr_timespan_to_py_datetimedelta(out));
}

// ---- readers and writers, called by .NET ----------------------------------------

// read_value(kind, obj) -> description: .NET reads obj (object-value kind
// 10 datetime, 11 date, 12 time, 13 timedelta) through the reader callbacks.
PyObject* read_value(PyObject*, PyObject* args) {
    static read_value_t fn = probe_test_entry<read_value_t>("DateTimes", "ReadValue");
    if (!fn) return nullptr;
    int kind;
    PyObject* obj;
    if (!PyArg_ParseTuple(args, "iO", &kind, &obj)) return nullptr;
    // obj is borrowed from the argument tuple, which keeps it alive while .NET reads it.
    return probe_finish(fn(kind, obj));
}

// write_datetime(ticks, kind): a .NET DateTime made into Python by writer 8.
PyObject* write_datetime(PyObject*, PyObject* args) {
    static write_datetime_t fn = probe_test_entry<write_datetime_t>("DateTimes", "WriteDateTime");
    if (!fn) return nullptr;
    unsigned long long ticks;
    unsigned int kind;
    if (!PyArg_ParseTuple(args, "KI", &ticks, &kind)) return nullptr;
    return probe_finish(fn(datetime_value(ticks, kind)));
}

// write_datetime_record(word0, word1): that record, as is, through writer 8.
PyObject* write_datetime_record(PyObject*, PyObject* args) {
    static write_datetime_record_t fn = probe_test_entry<write_datetime_record_t>("DateTimes", "WriteDateTimeRecord");
    if (!fn) return nullptr;
    unsigned long long value;
    long long offset;
    // The first word is read with "K" so that one with the top bit set, such as
    // 0x8000000000000000, can be given as a positive int; "L" would refuse it. It skips
    // datetime_value, so its bits reach .NET unmasked.
    if (!PyArg_ParseTuple(args, "KL", &value, &offset)) return nullptr;
    return probe_finish(fn(static_cast<int64_t>(value), offset));
}

// Sends the clock time and offset as two plain numbers, without building a record on this side;
// the datetime that comes back is the result.
PyObject* write_datetimeoffset(PyObject*, PyObject* args) {
    static write_pair_t fn = probe_test_entry<write_pair_t>("DateTimes", "WriteDateTimeOffset");
    if (!fn) return nullptr;
    long long clock, offset;
    if (!PyArg_ParseTuple(args, "LL", &clock, &offset)) return nullptr;
    return probe_finish(fn(clock, offset));
}

// Takes signed ticks, so negative durations can be tried as well; 10000000 ticks make one second.
PyObject* write_timespan(PyObject*, PyObject* args) {
    static write_timespan_t fn = probe_test_entry<write_timespan_t>("DateTimes", "WriteTimeSpan");
    if (!fn) return nullptr;
    long long ticks;
    if (!PyArg_ParseTuple(args, "L", &ticks)) return nullptr;
    return probe_finish(fn(ticks));
}

// write_timezone(name or None, offset_ticks): .NET hands the name (a .NET
// string; None is a null string) and the offset to writer 11.
PyObject* write_timezone(PyObject*, PyObject* args) {
    static write_timezone_t fn = probe_test_entry<write_timezone_t>("DateTimes", "WriteTimeZone");
    if (!fn) return nullptr;
    PyObject* name;
    long long offset;
    if (!PyArg_ParseTuple(args, "OL", &name, &offset)) return nullptr;
    // None is kept apart from an empty str, which takes the path below and arrives as a non-null
    // pointer with length 0.
    if (name == Py_None) return probe_finish(fn(nullptr, -1, offset));
    if (!PyUnicode_Check(name)) {
        PyErr_SetString(PyExc_TypeError, "probe: the name must be a str or None");
        return nullptr;
    }
    // lone surrogates pass, as a .NET string may hold them
    PyObject* utf16 = PyUnicode_AsEncodedString(name, "utf-16-le", "surrogatepass");
    // The "-le" codec writes no byte order mark, which would otherwise count as a first character
    // of the name.
    if (!utf16) return nullptr;
    const char16_t* data = reinterpret_cast<const char16_t*>(PyBytes_AS_STRING(utf16));
    // Two bytes make one unit: "UTC" encodes to 6 bytes and gives 3, while a character beyond
    // U+FFFF takes 4 bytes and counts as 2.
    int32_t length = static_cast<int32_t>(PyBytes_GET_SIZE(utf16) / 2);
    PyObject* result = probe_finish(fn(data, length, offset));
    // data points into this bytes object, so it may be released only once the call has returned.
    Py_DECREF(utf16);
    return result;
}

// local_offset(ticks) -> .NET's local UTC offset in ticks at that clock time.
PyObject* local_offset(PyObject*, PyObject* args) {
    static local_offset_t fn = probe_test_entry<local_offset_t>("DateTimes", "LocalOffset");
    if (!fn) return nullptr;
    long long ticks;
    if (!PyArg_ParseTuple(args, "L", &ticks)) return nullptr;
    int64_t offset = fn(ticks);
    // Zero and negative numbers are valid offsets (five hours west is -180000000000), so no return
    // value can signal failure and the error indicator has to be asked.
    if (PyErr_Occurred()) return nullptr;
    return PyLong_FromLongLong(offset);
}

// Functions of one argument are METH_VARARGS too, because they unpack a tuple with
// PyArg_ParseTuple; under METH_O they would get the bare object and the parse would fail.
ProbeMethods methods({
    {"datetime_arg", datetime_arg, METH_VARARGS, "DateTime argument: (converter, obj) -> (description, datetime)"},
    {"datetimeoffset_arg", datetimeoffset_arg, METH_VARARGS,
     "DateTimeOffset argument: (converter, obj) -> (description, datetime)"},
    {"timespan_arg", timespan_arg, METH_VARARGS, "TimeSpan argument: (converter, obj) -> (description, timedelta)"},
    {"datetime_result", datetime_result, METH_VARARGS, "(ticks, kind) -> (description, datetime)"},
    {"datetimeoffset_result", datetimeoffset_result, METH_VARARGS, "(clock, offset) -> (description, datetime)"},
    {"timespan_result", timespan_result, METH_VARARGS, "(ticks) -> (description, timedelta)"},
    {"read_value", read_value, METH_VARARGS, "(kind, obj) -> description of the value .NET read"},
    {"write_datetime", write_datetime, METH_VARARGS, "(ticks, kind) -> datetime made by writer 8"},
    {"write_datetime_record", write_datetime_record, METH_VARARGS, "(word0, word1) -> datetime made by writer 8"},
    {"write_datetimeoffset", write_datetimeoffset, METH_VARARGS, "(clock, offset) -> datetime made by writer 9"},
    {"write_timespan", write_timespan, METH_VARARGS, "(ticks) -> timedelta made by writer 10"},
    {"write_timezone", write_timezone, METH_VARARGS, "(name or None, offset) -> timezone made by writer 11"},
    {"local_offset", local_offset, METH_VARARGS, "(ticks) -> .NET's local offset in ticks"},
});

}  // namespace
