// Test entries for date, time and duration values. Each entry receives a
// value as a generated interop method would (a DateTime as one int64 of ticks
// and kind, a DateTimeOffset as a pointer to its two words, a TimeSpan as its
// ticks), turns it into the real .NET value and answers with a new Python str
// describing that value. Results go back through the out records (a DateTime
// as two words: value, then the offset of a local time) or through the
// registered writer callbacks; Python values are read through the reader
// callbacks. Every entry reports a .NET exception through the exception
// callback and returns IntPtr.Zero; a reader that fails leaves its Python
// error pending and the entry returns IntPtr.Zero without a .NET exception.
using System;
using System.Globalization;
using System.Runtime.InteropServices;
using Kavrin.WrpGen.Runtime;

namespace Kavrin.WrpGen.Testing
{
    // int reader(PyObject* obj, int64* out): readers 6 to 9 of the static tables
    [UnmanagedFunctionPointer(CallingConvention.Cdecl)]
    public unsafe delegate int ReadTicksFn(IntPtr obj, long* result);

    // PyObject* writer(const int64 record[2]): writers 8 and 9
    [UnmanagedFunctionPointer(CallingConvention.Cdecl)]
    public unsafe delegate IntPtr WriteRecordFn(long* record);

    // PyObject* writer(int64 ticks): writer 10
    [UnmanagedFunctionPointer(CallingConvention.Cdecl)]
    public delegate IntPtr WriteTicksFn(long ticks);

    // PyObject* writer(const char16_t* name, int32 length or -1, int64 offset): writer 11
    [UnmanagedFunctionPointer(CallingConvention.Cdecl)]
    public unsafe delegate IntPtr WriteTimeZoneFn(char* name, int length, long offset);

    public static unsafe class DateTimes
    {
        const long TicksMask = 0x3FFFFFFFFFFFFFFF;
        const string ClockFormat = "yyyy-MM-ddTHH:mm:ss.fffffff";

        // positions in the reader (0) and writer (1) sub-tables
        const int ReadDateTimePos = 6, ReadDatePos = 7, ReadTimePos = 8, ReadTimeSpanPos = 9;
        const int WriteDateTimePos = 8, WriteDateTimeOffsetPos = 9, WriteTimeSpanPos = 10, WriteTimeZonePos = 11;

        static T Callback<T>(int subTable, int position) where T : class
        {
            IntPtr fn = PyCallbacks.TableEntry(PyCallbacks.StaticSubTable(subTable), position);
            if (fn == IntPtr.Zero)
                throw new InvalidOperationException("static callback " + subTable + "/" + position + " is not set");
            return (T)(object)Marshal.GetDelegateForFunctionPointer(fn, typeof(T));
        }

        // ---- the binary forms ----------------------------------------------
        public static DateTime DecodeDateTime(long value)
        {
            int kind = (int)((ulong)value >> 62);
            DateTimeKind k = kind == 0 ? DateTimeKind.Unspecified : kind == 1 ? DateTimeKind.Utc : DateTimeKind.Local;
            return new DateTime(value & TicksMask, k);
        }

        // The two-word record of a DateTime leaving .NET.
        public static void EncodeDateTime(DateTime dt, long* record)
        {
            long kind = dt.Kind == DateTimeKind.Utc ? 1 : dt.Kind == DateTimeKind.Local ? 2 : 0;
            record[0] = dt.Ticks | (kind << 62);
            record[1] = dt.Kind == DateTimeKind.Local ? TimeZoneInfo.Local.GetUtcOffset(dt).Ticks : 0;
        }

        public static void EncodeDateTimeOffset(DateTimeOffset dto, long* record)
        {
            record[0] = dto.Ticks;
            record[1] = dto.Offset.Ticks;
        }

        // ---- descriptions ----------------------------------------------------
        public static string Describe(DateTime dt)
        {
            string text = "DateTime:ticks=" + dt.Ticks.ToString(CultureInfo.InvariantCulture) + ":kind=" + dt.Kind;
            if (dt.Kind == DateTimeKind.Local)
                text += ":offset=" + TimeZoneInfo.Local.GetUtcOffset(dt).Ticks.ToString(CultureInfo.InvariantCulture);
            return text + ":" + dt.ToString(ClockFormat, CultureInfo.InvariantCulture);
        }

        public static string Describe(DateTimeOffset dto)
        {
            return "DateTimeOffset:ticks=" + dto.Ticks.ToString(CultureInfo.InvariantCulture) +
                   ":offset=" + dto.Offset.Ticks.ToString(CultureInfo.InvariantCulture) +
                   ":utc=" + dto.UtcTicks.ToString(CultureInfo.InvariantCulture) + ":" +
                   dto.ToString(ClockFormat + "zzz", CultureInfo.InvariantCulture);
        }

        public static string Describe(TimeSpan ts)
        {
            return "TimeSpan:ticks=" + ts.Ticks.ToString(CultureInfo.InvariantCulture) + ":" +
                   ts.ToString("c", CultureInfo.InvariantCulture);
        }

        // ---- arguments in, results out through the out records ---------------
        // A DateTime argument; the same value comes back in `result`.
        public static IntPtr EchoDateTime(long value, long* result)
        {
            try
            {
                DateTime dt = DecodeDateTime(value);
                EncodeDateTime(dt, result);
                return PyCallbacks.MakePyStr(Describe(dt));
            }
            catch (Exception e)
            {
                PyCallbacks.RaiseClrException(e);
                return IntPtr.Zero;
            }
        }

        // A DateTimeOffset argument (two words: clock ticks, offset ticks).
        public static IntPtr EchoDateTimeOffset(long* record, long* result)
        {
            try
            {
                DateTimeOffset dto = new DateTimeOffset(record[0], new TimeSpan(record[1]));
                EncodeDateTimeOffset(dto, result);
                return PyCallbacks.MakePyStr(Describe(dto));
            }
            catch (Exception e)
            {
                PyCallbacks.RaiseClrException(e);
                return IntPtr.Zero;
            }
        }

        public static IntPtr EchoTimeSpan(long ticks, long* result)
        {
            try
            {
                TimeSpan ts = new TimeSpan(ticks);
                *result = ts.Ticks;
                return PyCallbacks.MakePyStr(Describe(ts));
            }
            catch (Exception e)
            {
                PyCallbacks.RaiseClrException(e);
                return IntPtr.Zero;
            }
        }

        // ---- Python values read through the readers ---------------------------
        // `kind` is the object-value kind: 10 datetime, 11 date, 12 time, 13 timedelta.
        public static IntPtr ReadValue(int kind, IntPtr obj)
        {
            try
            {
                long* r = stackalloc long[2];
                r[0] = 0;
                r[1] = 0;
                int position = kind == 10 ? ReadDateTimePos : kind == 11 ? ReadDatePos
                             : kind == 12 ? ReadTimePos : kind == 13 ? ReadTimeSpanPos : -1;
                if (position < 0)
                    throw new ArgumentException("no date or time reader for kind " + kind);
                int status = Callback<ReadTicksFn>(0, position)(obj, r);
                if (status == 0)
                    return IntPtr.Zero;  // the Python error stays pending
                string text;
                if (kind == 13 && status == 1)
                    text = Describe(new TimeSpan(r[0]));
                else if (status == 1)
                    text = Describe(DecodeDateTime(r[0]));
                else if (status == 2 && (kind == 10 || kind == 12))
                    text = Describe(new DateTimeOffset(r[0], new TimeSpan(r[1])));
                else
                    throw new InvalidOperationException("reader " + position + " answered " + status);
                return PyCallbacks.MakePyStr(text);
            }
            catch (Exception e)
            {
                PyCallbacks.RaiseClrException(e);
                return IntPtr.Zero;
            }
        }

        // ---- Python values made through the writers ----------------------------
        // A .NET DateTime of that value (ticks and kind) handed to writer 8.
        public static IntPtr WriteDateTime(long value)
        {
            try
            {
                long* record = stackalloc long[2];
                EncodeDateTime(DecodeDateTime(value), record);
                return Callback<WriteRecordFn>(1, WriteDateTimePos)(record);
            }
            catch (Exception e)
            {
                PyCallbacks.RaiseClrException(e);
                return IntPtr.Zero;
            }
        }

        // The record exactly as given, handed to writer 8 (no .NET DateTime
        // behind it: for records that no DateTime would make).
        public static IntPtr WriteDateTimeRecord(long value, long offset)
        {
            try
            {
                long* record = stackalloc long[2];
                record[0] = value;
                record[1] = offset;
                return Callback<WriteRecordFn>(1, WriteDateTimePos)(record);
            }
            catch (Exception e)
            {
                PyCallbacks.RaiseClrException(e);
                return IntPtr.Zero;
            }
        }

        public static IntPtr WriteDateTimeOffset(long clockTicks, long offsetTicks)
        {
            try
            {
                long* record = stackalloc long[2];
                EncodeDateTimeOffset(new DateTimeOffset(clockTicks, new TimeSpan(offsetTicks)), record);
                return Callback<WriteRecordFn>(1, WriteDateTimeOffsetPos)(record);
            }
            catch (Exception e)
            {
                PyCallbacks.RaiseClrException(e);
                return IntPtr.Zero;
            }
        }

        public static IntPtr WriteTimeSpan(long ticks)
        {
            try
            {
                return Callback<WriteTicksFn>(1, WriteTimeSpanPos)(new TimeSpan(ticks).Ticks);
            }
            catch (Exception e)
            {
                PyCallbacks.RaiseClrException(e);
                return IntPtr.Zero;
            }
        }

        // A time zone of that offset named by `length` UTF-16 code units at
        // `name` (a null name for a negative length), handed to writer 11.
        public static IntPtr WriteTimeZone(char* name, int length, long offsetTicks)
        {
            try
            {
                string text = length < 0 ? null : length == 0 ? string.Empty : new string(name, 0, length);
                WriteTimeZoneFn fn = Callback<WriteTimeZoneFn>(1, WriteTimeZonePos);
                if (text == null)
                    return fn(null, -1, offsetTicks);
                fixed (char* p = text)
                    return fn(p, text.Length, offsetTicks);
            }
            catch (Exception e)
            {
                PyCallbacks.RaiseClrException(e);
                return IntPtr.Zero;
            }
        }

        // .NET's offset of the local time zone at that unspecified clock time.
        public static long LocalOffset(long ticks)
        {
            try
            {
                return TimeZoneInfo.Local.GetUtcOffset(new DateTime(ticks, DateTimeKind.Local)).Ticks;
            }
            catch (Exception e)
            {
                PyCallbacks.RaiseClrException(e);
                return 0;
            }
        }
    }
}
