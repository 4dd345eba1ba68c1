// Date, time and duration values between Python's datetime module and .NET
// DateTime, DateTimeOffset and TimeSpan.
//
// .NET forms:
//   DateTime value   int64: ticks (100 ns since 0001-01-01 00:00:00) in the
//                    low 62 bits, the kind in the top two (0 unspecified,
//                    1 UTC, 2 local; 3 is read as local).
//   DateTime record  two int64: the DateTime value, then the UTC offset in
//                    ticks of a local time (0 otherwise). Every DateTime that
//                    leaves .NET (results, out parameters, element slots)
//                    comes as this record.
//   DateTimeOffset   two int64: the clock time in ticks (kind bits 0), then
//                    the offset in ticks.
//   TimeSpan         int64 signed ticks.
//
// Every function that touches a datetime-module type needs the module's C
// interface capsule: imported on first use and kept; until it is imported, a
// failed import fails the call with the import error. Everything runs with
// the interpreter lock held, and nothing here throws a C++ exception.
#pragma once

#include <Python.h>

#include <cstdint>

extern "C" {

struct ClrDateTimeRecord {
    int64_t value;   // ticks | kind << 62
    int64_t offset;  // offset ticks of a local kind
};

struct ClrDateTimeOffsetRecord {
    int64_t clock_ticks;   // the date and time as shown at the offset
    int64_t offset_ticks;  // the offset from UTC
};

}  // extern "C"

enum : int64_t {
    kClrTicksPerMicrosecond = 10,
    kClrTicksPerSecond = 10000000,
    kClrTicksPerMinute = 600000000,
    kClrTicksPerHour = 36000000000,
    kClrTicksPerDay = 864000000000,
    kClrMaxDateTimeTicks = 3155378975999999999,  // 9999-12-31 23:59:59.9999999
};

enum : uint32_t {
    kClrDateTimeKindUnspecified = 0,
    kClrDateTimeKindUtc = 1,
    kClrDateTimeKindLocal = 2,
};

// The calendar fields of a .NET DateTime, in both directions.
class DateTimeArgBuilder {
public:
    uint32_t kind = kClrDateTimeKindUnspecified;
    int32_t year = 1;
    int32_t month = 1;
    int32_t day = 1;
    int32_t hour = 0;
    int32_t minute = 0;
    int32_t second = 0;
    int32_t microsecond = 0;

    static const int32_t m_days_to_month365[13];
    static const int32_t m_days_to_month366[13];

    DateTimeArgBuilder() = default;
    explicit DateTimeArgBuilder(int64_t value) { from_ticks(value); }

    // Splits a DateTime value (kind bits included) into kind and fields.
    void from_ticks(int64_t value);
    // The DateTime value of the fields with the builder's kind; false when
    // the fields are invalid or the ticks exceed the maximum.
    bool to_ticks(int64_t* out) const;
    // The same without the kind bits.
    bool to_ticks_non_kind(int64_t* out) const;
    // The fields as a clock time at `offset` ticks east of UTC, converted to
    // UTC, with the kind; false when the fields are invalid or the clock or
    // the UTC time lies outside 0 to the maximum.
    bool to_utc_ticks(int64_t offset, int64_t* out) const;
    // The time of day of the fields shifted to UTC and wrapped into one day,
    // with the kind.
    void to_time_ticks(int64_t offset, int64_t* out) const;
    bool is_leap_year() const;
    // ORs the kind into the top two bits of *value.
    void add_shift(int64_t* value) const;
};

// The fields of a Python timedelta: each carries the sign of the whole value
// once normalised.
class TimeSpanArgBuilder {
public:
    int32_t days = 0;
    int32_t seconds = 0;
    int32_t microseconds = 0;

    TimeSpanArgBuilder() = default;
    explicit TimeSpanArgBuilder(int64_t ticks) { from_ticks(ticks); }

    // Fields by truncating division; the last tick digit is dropped.
    void from_ticks(int64_t ticks);
    // The ticks of the fields; false when they lie outside TimeSpan's range.
    bool to_ticks(int64_t* out) const;
    // Moves one day out of the days field into seconds and microseconds.
    void normalize();
    // True when total seconds and microseconds lie outside TimeSpan's range.
    static bool is_overflow(int64_t total_seconds, int32_t microseconds);
};

// Copy the fields of a Python object (of the right type) into a builder.
void copy_py_date(PyObject* date, DateTimeArgBuilder* builder);
void copy_py_time(PyObject* time, DateTimeArgBuilder* builder);
void copy_py_datetime(PyObject* datetime, DateTimeArgBuilder* builder);
void copy_py_datetimedelta(PyObject* delta, TimeSpanArgBuilder* builder);

// The UTC offset of a datetime or time, through its tzinfo's utcoffset:
// 1 with *offset set, 0 when it has none, -1 with an error set.
int get_utc_offset(PyObject* obj, int64_t* offset);

// The cheap type tests of the overload dispatch: true only when the DateTime
// (a datetime, date or time) or the TimeSpan converter (a timedelta) would
// refuse the object; false while the C interface is not imported yet.
bool fn_refuses_py_datetime(PyObject* obj);
bool fn_refuses_py_timedelta(PyObject* obj);

// ---- argument converters ("O&": 1 success, 0 failure with an error) ----------
// DateTime value (int64*) from a datetime, date or time.
int fn_conv_py_datetime_to_clr_datetime(PyObject* obj, void* out /* int64_t* */);
int fn_conv_py_datetime_ex_to_clr_datetime(PyObject* obj, void* out /* int64_t* */);
int fn_conv_py_date_to_clr_datetime(PyObject* obj, void* out /* int64_t* */);
int fn_conv_py_time_to_clr_datetime(PyObject* obj, void* out /* int64_t* */);
// DateTimeOffset record from an aware datetime or time.
int fn_conv_py_datetime_to_clr_datetimeoffset(PyObject* obj, void* out /* ClrDateTimeOffsetRecord* */);
int fn_conv_py_datetime_ex_to_clr_datetimeoffset(PyObject* obj, void* out /* ClrDateTimeOffsetRecord* */);
int fn_conv_py_time_to_clr_datetimeoffset(PyObject* obj, void* out /* ClrDateTimeOffsetRecord* */);
// TimeSpan ticks (int64*) from a timedelta.
int fn_conv_py_datetimedelta_to_clr_timespan(PyObject* obj, void* out /* int64_t* */);
int fn_conv_py_datetimedelta_to_clr_timespan_value(PyObject* obj, void* out /* int64_t* */);

// ---- result makers (new reference, or NULL with an error) ----------------------
// Unspecified kind: naive; UTC: tzinfo timezone.utc; local: a fixed-offset
// timezone of the record's offset.
PyObject* fn_conv_clr_datetime_to_py_datetime(const ClrDateTimeRecord* record);
// The clock time with a fixed-offset timezone of the offset.
PyObject* fn_conv_clr_datetimeoffset_to_py_datetime(const ClrDateTimeOffsetRecord* record);
PyObject* fn_conv_clr_timespan_to_py_datetimedelta(int64_t ticks);

extern "C" {
// ---- reader callbacks: static readers 6 to 9 -----------------------------------
// The datetime and time readers hold the value while its utcoffset runs and
// fail with RuntimeError when their own reference is left the last one.
// datetime: 1 naive (out[0] clock ticks, kind unspecified), 2 aware (out[0]
// clock ticks, out[1] offset: a DateTimeOffset), 0 with an error.
int32_t fn_read_py_vers_datetime(PyObject* obj, int64_t* out /* [2] */);
// date: 1 with the ticks of its midnight, 0 with an error.
int32_t fn_read_py_vers_date(PyObject* obj, int64_t* out);
// time: 1 naive (out[0] time-of-day ticks on 0001-01-01), 2 aware (also
// out[1] the offset), 0 with an error.
int32_t fn_read_py_vers_time(PyObject* obj, int64_t* out /* [2] */);
// timedelta: 1 with the ticks, 0 with an error.
int32_t fn_read_py_datetimedelta(PyObject* obj, int64_t* out);

// ---- writer callbacks: static writers 8 to 11 ----------------------------------
PyObject* fn_write_py_date_time(const ClrDateTimeRecord* record);
PyObject* fn_write_py_date_time_offset(const ClrDateTimeOffsetRecord* record);
PyObject* fn_write_py_datetimedelta(int64_t ticks);
// A timezone of `offset` ticks named by `length` UTF-16 code units of `name`;
// length -1 (any negative length) makes it from the offset alone.
PyObject* fn_write_py_timezone(const char16_t* name, int32_t length, int64_t offset);
}
