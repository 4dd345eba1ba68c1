#include "interop/datetime.h"

#include <datetime.h>

#include "interop/identifiers.h"
#include "interop/lent.h"
#include "interop/static_callbacks.h"
#include "interop/string_builders.h"

namespace {

const int64_t kTicksMask = 0x3FFFFFFFFFFFFFFF;
const int64_t kDaysPer400Years = 146097;
const int64_t kDaysPer100Years = 36524;
const int64_t kDaysPer4Years = 1461;
const int64_t kDaysPerYear = 365;

// TimeSpan.MaxValue is 922337203685.4775807 seconds (and MinValue its negation
// plus one tick); at microsecond resolution the bounds are these.
const int64_t kTimeSpanMaxSeconds = 922337203685;
const int32_t kTimeSpanMaxMicroseconds = 477580;

const char kDateTimeTypeError[] = "can't build DateTime from '%s'";
const char kTimeSpanTypeError[] = "can't build TimeSpan from '%s'";
const char kDateTimeOverflow[] = "value too large or too small for .Net DateTime";
const char kDateTimeOffsetOverflow[] = "value too large or too small for .Net DateTimeOffSet";
const char kTimeSpanOverflow[] = "value too large or too small for .Net TimeSpan";

// The datetime C interface, for every conversion: imported on first use and
// kept (the table lives in the datetime extension, which is never unloaded).
// Until an import succeeds each conversion tries it again and fails with its
// ImportError.
bool import_datetime_api() {
    if (PyDateTimeAPI) return true;
    PyDateTimeAPI = static_cast<PyDateTime_CAPI*>(PyCapsule_Import(PyDateTime_CAPSULE_NAME, 0));
    return PyDateTimeAPI != nullptr;
}

PyObject* get_attr(PyObject* obj, PyObject* interned, const char* name) {
    return interned ? PyObject_GetAttr(obj, interned) : PyObject_GetAttrString(obj, name);
}

int type_error(const char* format, PyObject* obj) {
    PyErr_Format(PyExc_TypeError, format, Py_TYPE(obj)->tp_name);
    return 0;
}

int overflow_error(const char* message) {
    PyErr_SetString(PyExc_OverflowError, message);
    return 0;
}

#if PY_VERSION_HEX < 0x03070000
// Python 3.6 has no C interface for timezone objects: they come through the
// module's `timezone` type.
PyObject* get_timezone_type() {
    PyObject* module = PyImport_ImportModule("datetime");
    if (!module) return nullptr;
    PyObject* type = get_attr(module, PyWrpIdTypeName_TimeZone, "timezone");
    Py_DECREF(module);
    return type;
}
#endif

// A new reference to timezone.utc.
PyObject* get_timezone_utc() {
#if PY_VERSION_HEX >= 0x03070000
    Py_INCREF(PyDateTime_TimeZone_UTC);
    return PyDateTime_TimeZone_UTC;
#else
    PyObject* type = get_timezone_type();
    if (!type) return nullptr;
    PyObject* utc = get_attr(type, PyWrpIdDateTime_Utc, "utc");
    Py_DECREF(type);
    return utc;
#endif
}

// A new fixed-offset timezone of `offset` ticks, named when `name` is not null.
PyObject* make_timezone(int64_t offset, PyObject* name) {
    PyObject* delta = fn_conv_clr_timespan_to_py_datetimedelta(offset);
    if (!delta) return nullptr;
#if PY_VERSION_HEX >= 0x03070000
    PyObject* tz = name ? PyTimeZone_FromOffsetAndName(delta, name) : PyTimeZone_FromOffset(delta);
#else
    PyObject* tz = nullptr;
    PyObject* type = get_timezone_type();
    if (type) {
        tz = PyObject_CallFunctionObjArgs(type, delta, name, nullptr);
        Py_DECREF(type);
    }
#endif
    Py_DECREF(delta);
    return tz;
}

// A datetime of the fields with the given tzinfo (a new reference is made).
PyObject* make_datetime(const DateTimeArgBuilder& b, PyObject* tzinfo) {
    return PyDateTimeAPI->DateTime_FromDateAndTime(b.year, b.month, b.day, b.hour, b.minute, b.second,
                                                   b.microsecond, tzinfo, PyDateTimeAPI->DateTimeType);
}

// clock - offset as UTC ticks; false when it leaves the DateTime range (or
// the subtraction itself overflows, for offsets far beyond any time zone).
bool clock_to_utc(int64_t clock, int64_t offset, int64_t* utc) {
    int64_t value;
    if (__builtin_sub_overflow(clock, offset, &value)) return false;
    if (value < 0 || value > kClrMaxDateTimeTicks) return false;
    *utc = value;
    return true;
}

// DateTime value of a datetime: naive as unspecified clock time, aware as UTC.
int datetime_to_ticks(PyObject* obj, int64_t* out) {
    int64_t offset = 0;
    int has_offset = get_utc_offset(obj, &offset);
    if (has_offset < 0) return 0;
    DateTimeArgBuilder b;
    copy_py_datetime(obj, &b);
    bool ok;
    if (has_offset) {
        b.kind = kClrDateTimeKindUtc;
        ok = b.to_utc_ticks(offset, out);
    } else {
        ok = b.to_ticks(out);
    }
    return ok ? 1 : overflow_error(kDateTimeOverflow);
}

int date_to_ticks(PyObject* obj, int64_t* out) {
    DateTimeArgBuilder b;
    copy_py_date(obj, &b);
    return b.to_ticks(out) ? 1 : overflow_error(kDateTimeOverflow);
}

// DateTime value of a time on 0001-01-01: naive as unspecified, aware as the
// UTC time of day (wrapped around midnight).
int time_to_ticks(PyObject* obj, int64_t* out) {
    int64_t offset = 0;
    int has_offset = get_utc_offset(obj, &offset);
    if (has_offset < 0) return 0;
    DateTimeArgBuilder b;
    copy_py_time(obj, &b);
    if (has_offset) {
        b.kind = kClrDateTimeKindUtc;
        b.to_time_ticks(offset, out);
        return 1;
    }
    return b.to_ticks(out) ? 1 : overflow_error(kDateTimeOverflow);
}

// Clock ticks and offset of an aware datetime. 1, 0 when it is naive, -1
// with an error (`overflow` is the message for a value out of range).
int datetime_to_offset_record(PyObject* obj, ClrDateTimeOffsetRecord* out, const char* overflow) {
    int64_t offset = 0;
    int has_offset = get_utc_offset(obj, &offset);
    if (has_offset <= 0) return has_offset;
    DateTimeArgBuilder b;
    copy_py_datetime(obj, &b);
    int64_t clock, utc;
    if (!b.to_ticks_non_kind(&clock) || !clock_to_utc(clock, offset, &utc)) {
        overflow_error(overflow);
        return -1;
    }
    out->clock_ticks = clock;
    out->offset_ticks = offset;
    return 1;
}

// Time-of-day ticks on 0001-01-01 and offset of a time. 1 aware, 0 naive, -1 error.
int time_to_offset_record(PyObject* obj, ClrDateTimeOffsetRecord* out) {
    int64_t offset = 0;
    int has_offset = get_utc_offset(obj, &offset);
    if (has_offset < 0) return -1;
    DateTimeArgBuilder b;
    copy_py_time(obj, &b);
    int64_t clock = 0;
    b.to_ticks_non_kind(&clock);  // a time's fields are always valid on 0001-01-01
    out->clock_ticks = clock;
    out->offset_ticks = has_offset ? offset : 0;
    return has_offset;
}

int timedelta_to_ticks(PyObject* obj, int64_t* out) {
    TimeSpanArgBuilder b;
    copy_py_datetimedelta(obj, &b);
    return b.to_ticks(out) ? 1 : overflow_error(kTimeSpanOverflow);
}

}  // namespace

// ---- DateTimeArgBuilder ---------------------------------------------------------

const int32_t DateTimeArgBuilder::m_days_to_month365[13] = {0,   31,  59,  90,  120, 151, 181,
                                                            212, 243, 273, 304, 334, 365};
const int32_t DateTimeArgBuilder::m_days_to_month366[13] = {0,   31,  60,  91,  121, 152, 182,
                                                            213, 244, 274, 305, 335, 366};

bool DateTimeArgBuilder::is_leap_year() const {
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

void DateTimeArgBuilder::add_shift(int64_t* value) const {
    *value = static_cast<int64_t>(static_cast<uint64_t>(*value) | (static_cast<uint64_t>(kind & 3) << 62));
}

bool DateTimeArgBuilder::to_ticks_non_kind(int64_t* out) const {
    if (year < 1 || year > 9999 || month < 1 || month > 12) return false;
    const int32_t* days_to_month = is_leap_year() ? m_days_to_month366 : m_days_to_month365;
    if (day < 1 || day > days_to_month[month] - days_to_month[month - 1]) return false;
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || microsecond < 0 ||
        microsecond > 999999)
        return false;
    int64_t y = year - 1;
    int64_t days = y * 365 + y / 4 - y / 100 + y / 400 + days_to_month[month - 1] + day - 1;
    int64_t ticks = days * kClrTicksPerDay + hour * kClrTicksPerHour + minute * kClrTicksPerMinute +
                    second * kClrTicksPerSecond + microsecond * kClrTicksPerMicrosecond;
    if (ticks > kClrMaxDateTimeTicks) return false;
    *out = ticks;
    return true;
}

bool DateTimeArgBuilder::to_ticks(int64_t* out) const {
    int64_t ticks;
    if (!to_ticks_non_kind(&ticks)) return false;
    add_shift(&ticks);
    *out = ticks;
    return true;
}

bool DateTimeArgBuilder::to_utc_ticks(int64_t offset, int64_t* out) const {
    int64_t clock, utc;
    if (!to_ticks_non_kind(&clock) || !clock_to_utc(clock, offset, &utc)) return false;
    add_shift(&utc);
    *out = utc;
    return true;
}

void DateTimeArgBuilder::to_time_ticks(int64_t offset, int64_t* out) const {
    // Only the time of day matters after the wrap, so the date is left out.
    int64_t t = hour * kClrTicksPerHour + minute * kClrTicksPerMinute + second * kClrTicksPerSecond +
                microsecond * kClrTicksPerMicrosecond;
    t %= kClrTicksPerDay;
    int64_t ticks = (t - offset % kClrTicksPerDay + kClrTicksPerDay) % kClrTicksPerDay;
    add_shift(&ticks);
    *out = ticks;
}

void DateTimeArgBuilder::from_ticks(int64_t value) {
    kind = static_cast<uint32_t>(static_cast<uint64_t>(value) >> 62);
    int64_t ticks = value & kTicksMask;
    int64_t n = ticks / kClrTicksPerDay;
    int64_t y400 = n / kDaysPer400Years;
    n -= y400 * kDaysPer400Years;
    int64_t y100 = n / kDaysPer100Years;
    if (y100 == 4) y100 = 3;  // the last day of a 400-year cycle
    n -= y100 * kDaysPer100Years;
    int64_t y4 = n / kDaysPer4Years;
    n -= y4 * kDaysPer4Years;
    int64_t y1 = n / kDaysPerYear;
    if (y1 == 4) y1 = 3;  // the last day of a 4-year period
    year = static_cast<int32_t>(y400 * 400 + y100 * 100 + y4 * 4 + y1 + 1);
    n -= y1 * kDaysPerYear;  // day of the year, from 0
    bool leap = y1 == 3 && (y4 != 24 || y100 == 3);
    const int32_t* days_to_month = leap ? m_days_to_month366 : m_days_to_month365;
    int m = static_cast<int>(n >> 5) + 1;
    while (m < 12 && n >= days_to_month[m]) ++m;
    month = m;
    day = static_cast<int32_t>(n - days_to_month[m - 1] + 1);
    hour = static_cast<int32_t>((ticks / kClrTicksPerHour) % 24);
    minute = static_cast<int32_t>((ticks / kClrTicksPerMinute) % 60);
    second = static_cast<int32_t>((ticks / kClrTicksPerSecond) % 60);
    microsecond = static_cast<int32_t>((ticks / kClrTicksPerMicrosecond) % 1000000);
}

// ---- TimeSpanArgBuilder -----------------------------------------------------------

void TimeSpanArgBuilder::from_ticks(int64_t ticks) {
    days = static_cast<int32_t>(ticks / kClrTicksPerDay);
    seconds = static_cast<int32_t>(ticks / kClrTicksPerSecond - static_cast<int64_t>(days) * 86400);
    microseconds = static_cast<int32_t>(ticks / kClrTicksPerMicrosecond - (ticks / kClrTicksPerSecond) * 1000000);
}

void TimeSpanArgBuilder::normalize() {
    days += 1;
    int64_t total = static_cast<int64_t>(seconds) * 1000000 + microseconds - 86400000000LL;
    seconds = static_cast<int32_t>(total / 1000000);
    microseconds = static_cast<int32_t>(total % 1000000);
}

bool TimeSpanArgBuilder::is_overflow(int64_t total_seconds, int32_t us) {
    if (total_seconds < -kTimeSpanMaxSeconds || total_seconds > kTimeSpanMaxSeconds) return true;
    if ((total_seconds == -kTimeSpanMaxSeconds || total_seconds == kTimeSpanMaxSeconds) &&
        (us < -kTimeSpanMaxMicroseconds || us > kTimeSpanMaxMicroseconds))
        return true;
    return false;
}

bool TimeSpanArgBuilder::to_ticks(int64_t* out) const {
    TimeSpanArgBuilder b = *this;
    if (b.days < 0) b.normalize();
    int64_t total = static_cast<int64_t>(b.days) * 86400 + b.seconds;
    if (is_overflow(total, b.microseconds)) return false;
    *out = (total * 1000000 + b.microseconds) * kClrTicksPerMicrosecond;
    return true;
}

// ---- fields of Python objects (the datetime interface must be imported) --------

void copy_py_date(PyObject* date, DateTimeArgBuilder* b) {
    b->year = PyDateTime_GET_YEAR(date);
    b->month = PyDateTime_GET_MONTH(date);
    b->day = PyDateTime_GET_DAY(date);
}

void copy_py_time(PyObject* time, DateTimeArgBuilder* b) {
    b->hour = PyDateTime_TIME_GET_HOUR(time);
    b->minute = PyDateTime_TIME_GET_MINUTE(time);
    b->second = PyDateTime_TIME_GET_SECOND(time);
    b->microsecond = PyDateTime_TIME_GET_MICROSECOND(time);
}

void copy_py_datetime(PyObject* datetime, DateTimeArgBuilder* b) {
    copy_py_date(datetime, b);
    b->hour = PyDateTime_DATE_GET_HOUR(datetime);
    b->minute = PyDateTime_DATE_GET_MINUTE(datetime);
    b->second = PyDateTime_DATE_GET_SECOND(datetime);
    b->microsecond = PyDateTime_DATE_GET_MICROSECOND(datetime);
}

void copy_py_datetimedelta(PyObject* delta, TimeSpanArgBuilder* b) {
    b->days = PyDateTime_DELTA_GET_DAYS(delta);
    b->seconds = PyDateTime_DELTA_GET_SECONDS(delta);
    b->microseconds = PyDateTime_DELTA_GET_MICROSECONDS(delta);
}

int get_utc_offset(PyObject* obj, int64_t* offset) {
    // The tzinfo field of the object (a datetime or a time, both with the
    // same header); None without one.
    if (!reinterpret_cast<_PyDateTime_BaseTZInfo*>(obj)->hastzinfo) return 0;
    const bool is_datetime = PyDateTime_Check(obj);
    PyObject* tzinfo = is_datetime ? reinterpret_cast<PyDateTime_DateTime*>(obj)->tzinfo
                                   : reinterpret_cast<PyDateTime_Time*>(obj)->tzinfo;
    if (tzinfo == Py_None) return 0;
#if PY_VERSION_HEX >= 0x03070000
    // timezone.utc (its type is final and written in C) has offset zero.
    if (tzinfo == PyDateTime_TimeZone_UTC) {
        *offset = 0;
        return 1;
    }
#endif
    // As Python itself asks: a datetime passes itself, a time passes None.
    PyObject* method = get_attr(tzinfo, PyWrpIdDateTime_UtcOffset, "utcoffset");
    if (!method) return -1;
    PyObject* result = PyObject_CallFunctionObjArgs(method, is_datetime ? obj : Py_None, nullptr);
    Py_DECREF(method);
    if (!result) return -1;
    int status;
    if (result == Py_None) {
        status = 0;
    } else if (!PyDelta_Check(result)) {
        PyErr_SetString(PyExc_TypeError, "instance utcoffset() return wrong value");
        status = -1;
    } else {
        TimeSpanArgBuilder b;
        copy_py_datetimedelta(result, &b);
        if (b.to_ticks(offset)) {
            status = 1;
        } else {
            PyErr_SetString(PyExc_OverflowError, "value too large or too small utc offset");
            status = -1;
        }
    }
    Py_DECREF(result);
    return status;
}

bool fn_refuses_py_datetime(PyObject* obj) { return PyDateTimeAPI && !PyDate_Check(obj) && !PyTime_Check(obj); }

bool fn_refuses_py_timedelta(PyObject* obj) { return PyDateTimeAPI && !PyDelta_Check(obj); }

// ---- argument converters ---------------------------------------------------------

int fn_conv_py_datetime_to_clr_datetime(PyObject* obj, void* out) {
    if (!import_datetime_api()) return 0;
    int64_t* ticks = static_cast<int64_t*>(out);
    if (PyDateTime_Check(obj)) return datetime_to_ticks(obj, ticks);
    if (PyDate_Check(obj)) return date_to_ticks(obj, ticks);
    if (PyTime_Check(obj)) return time_to_ticks(obj, ticks);
    return type_error(kDateTimeTypeError, obj);
}

// The single-branch converters still test the type: handed another object
// they would read memory that is not a datetime's.
int fn_conv_py_datetime_ex_to_clr_datetime(PyObject* obj, void* out) {
    if (!import_datetime_api()) return 0;
    if (!PyDateTime_Check(obj)) return type_error(kDateTimeTypeError, obj);
    return datetime_to_ticks(obj, static_cast<int64_t*>(out));
}

int fn_conv_py_date_to_clr_datetime(PyObject* obj, void* out) {
    if (!import_datetime_api()) return 0;
    if (!PyDate_Check(obj)) return type_error(kDateTimeTypeError, obj);
    return date_to_ticks(obj, static_cast<int64_t*>(out));
}

int fn_conv_py_time_to_clr_datetime(PyObject* obj, void* out) {
    if (!import_datetime_api()) return 0;
    if (!PyTime_Check(obj)) return type_error(kDateTimeTypeError, obj);
    return time_to_ticks(obj, static_cast<int64_t*>(out));
}

int fn_conv_py_datetime_ex_to_clr_datetimeoffset(PyObject* obj, void* out) {
    if (!import_datetime_api()) return 0;
    if (!PyDateTime_Check(obj)) return type_error(kDateTimeTypeError, obj);
    int status = datetime_to_offset_record(obj, static_cast<ClrDateTimeOffsetRecord*>(out), kDateTimeOverflow);
    if (status == 0) PyErr_SetString(PyExc_ValueError, "The tzinfo property of a given datetime should not be None");
    return status > 0 ? 1 : 0;
}

int fn_conv_py_time_to_clr_datetimeoffset(PyObject* obj, void* out) {
    if (!import_datetime_api()) return 0;
    if (!PyTime_Check(obj)) return type_error(kDateTimeTypeError, obj);
    int status = time_to_offset_record(obj, static_cast<ClrDateTimeOffsetRecord*>(out));
    if (status == 0) PyErr_SetString(PyExc_ValueError, "The tzinfo property of a given time should not be None");
    return status > 0 ? 1 : 0;
}

int fn_conv_py_datetime_to_clr_datetimeoffset(PyObject* obj, void* out) {
    if (!import_datetime_api()) return 0;
    if (PyDateTime_Check(obj)) return fn_conv_py_datetime_ex_to_clr_datetimeoffset(obj, out);
    if (PyTime_Check(obj)) return fn_conv_py_time_to_clr_datetimeoffset(obj, out);
    return type_error(kDateTimeTypeError, obj);
}

int fn_conv_py_datetimedelta_to_clr_timespan(PyObject* obj, void* out) {
    if (!import_datetime_api()) return 0;
    if (!PyDelta_Check(obj)) return type_error(kTimeSpanTypeError, obj);
    return timedelta_to_ticks(obj, static_cast<int64_t*>(out));
}

int fn_conv_py_datetimedelta_to_clr_timespan_value(PyObject* obj, void* out) {
    // Meant for a value already known to be a timedelta; the test is kept so
    // that anything else is refused rather than read as one.
    return fn_conv_py_datetimedelta_to_clr_timespan(obj, out);
}

// ---- result makers -----------------------------------------------------------------

PyObject* fn_conv_clr_datetime_to_py_datetime(const ClrDateTimeRecord* record) {
    if (!import_datetime_api()) return nullptr;
    DateTimeArgBuilder b(record->value);
    if (b.kind == kClrDateTimeKindUnspecified) return make_datetime(b, Py_None);
    PyObject* tz = b.kind == kClrDateTimeKindUtc ? get_timezone_utc() : make_timezone(record->offset, nullptr);
    if (!tz) return nullptr;
    PyObject* result = make_datetime(b, tz);
    Py_DECREF(tz);
    return result;
}

PyObject* fn_conv_clr_datetimeoffset_to_py_datetime(const ClrDateTimeOffsetRecord* record) {
    if (!import_datetime_api()) return nullptr;
    // The clock time carries no kind; stray kind bits are not part of it.
    DateTimeArgBuilder b(record->clock_ticks & kTicksMask);
    PyObject* tz = make_timezone(record->offset_ticks, nullptr);
    if (!tz) return nullptr;
    PyObject* result = make_datetime(b, tz);
    Py_DECREF(tz);
    return result;
}

PyObject* fn_conv_clr_timespan_to_py_datetimedelta(int64_t ticks) {
    if (!import_datetime_api()) return nullptr;
    TimeSpanArgBuilder b(ticks);
    return PyDelta_FromDSU(b.days, b.seconds, b.microseconds);
}

// ---- reader callbacks ----------------------------------------------------------------
// The value is one that .NET holds borrowed (a list item, say): a tzinfo's
// utcoffset may drop every other reference, and with them the list .NET is
// reading, so the reader holds the value meanwhile and fails when its own
// reference is left the last one (PyShLent).

extern "C" int32_t fn_read_py_vers_datetime(PyObject* obj, int64_t* out) {
    if (!import_datetime_api()) return 0;
    if (!PyDateTime_Check(obj)) return type_error(kDateTimeTypeError, obj);
    PyShLent lent(obj, "value");
    ClrDateTimeOffsetRecord record = {0, 0};
    int status = datetime_to_offset_record(obj, &record, kDateTimeOffsetOverflow);
    if (status < 0 || !lent.kept()) return 0;
    if (status > 0) {
        out[0] = record.clock_ticks;
        out[1] = record.offset_ticks;
        return 2;
    }
    DateTimeArgBuilder b;
    copy_py_datetime(obj, &b);
    if (!b.to_ticks(&out[0])) return overflow_error(kDateTimeOverflow);
    out[1] = 0;
    return 1;
}

extern "C" int32_t fn_read_py_vers_date(PyObject* obj, int64_t* out) {
    if (!import_datetime_api()) return 0;
    if (!PyDate_Check(obj)) return type_error(kDateTimeTypeError, obj);
    return date_to_ticks(obj, out);
}

extern "C" int32_t fn_read_py_vers_time(PyObject* obj, int64_t* out) {
    if (!import_datetime_api()) return 0;
    if (!PyTime_Check(obj)) return type_error(kDateTimeTypeError, obj);
    PyShLent lent(obj, "value");
    ClrDateTimeOffsetRecord record = {0, 0};
    int status = time_to_offset_record(obj, &record);
    if (status < 0 || !lent.kept()) return 0;
    out[0] = record.clock_ticks;
    out[1] = record.offset_ticks;
    return status > 0 ? 2 : 1;
}

extern "C" int32_t fn_read_py_datetimedelta(PyObject* obj, int64_t* out) {
    if (!import_datetime_api()) return 0;
    if (!PyDelta_Check(obj)) return type_error(kTimeSpanTypeError, obj);
    return timedelta_to_ticks(obj, out);
}

// ---- writer callbacks ------------------------------------------------------------------

extern "C" PyObject* fn_write_py_date_time(const ClrDateTimeRecord* record) {
    return fn_conv_clr_datetime_to_py_datetime(record);
}

extern "C" PyObject* fn_write_py_date_time_offset(const ClrDateTimeOffsetRecord* record) {
    return fn_conv_clr_datetimeoffset_to_py_datetime(record);
}

extern "C" PyObject* fn_write_py_datetimedelta(int64_t ticks) { return fn_conv_clr_timespan_to_py_datetimedelta(ticks); }

extern "C" PyObject* fn_write_py_timezone(const char16_t* name, int32_t length, int64_t offset) {
    if (!import_datetime_api()) return nullptr;
    if (length < 0) return make_timezone(offset, nullptr);
    if (!name && length > 0) {
        PyErr_SetString(PyExc_ValueError, "the time zone name is null");
        return nullptr;
    }
    PyObject* text = fn_conv_clr_string_to_py_string_value(name, length);
    if (!text) return nullptr;
    PyObject* tz = make_timezone(offset, text);
    Py_DECREF(text);
    return tz;
}

KAVRIN_STATIC_CALLBACK(m_py_read_callbacks, 6, fn_read_py_vers_datetime);
KAVRIN_STATIC_CALLBACK(m_py_read_callbacks, 7, fn_read_py_vers_date);
KAVRIN_STATIC_CALLBACK(m_py_read_callbacks, 8, fn_read_py_vers_time);
KAVRIN_STATIC_CALLBACK(m_py_read_callbacks, 9, fn_read_py_datetimedelta);

KAVRIN_STATIC_CALLBACK(m_py_write_callbacks, 8, fn_write_py_date_time);
KAVRIN_STATIC_CALLBACK(m_py_write_callbacks, 9, fn_write_py_date_time_offset);
KAVRIN_STATIC_CALLBACK(m_py_write_callbacks, 10, fn_write_py_datetimedelta);
KAVRIN_STATIC_CALLBACK(m_py_write_callbacks, 11, fn_write_py_timezone);
