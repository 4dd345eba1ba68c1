// The value kinds of the generated entries beyond the plain ones: Guid and
// Decimal records, ready Python objects made through the registered writers,
// nullable values, and the scripted results and call-log texts of these
// kinds. Part of Bindings (Bindings.cs).
using System;
using System.Collections.Generic;
using System.Globalization;
using System.Runtime.InteropServices;
using Kavrin.WrpGen.Runtime;
using static Kavrin.WrpGen.Runtime.CallbackSignatures;

namespace Kavrin.WrpGen.Testing
{
    public static unsafe partial class Bindings
    {
        [UnmanagedFunctionPointer(CallingConvention.Cdecl)]
        delegate IntPtr WriteTpoFn(IntPtr handle, long typeKey);                 // writers 0
        [UnmanagedFunctionPointer(CallingConvention.Cdecl)]
        delegate IntPtr WriteTicksFn(long ticks);                                // writers 10

        const int Writers = 1;

        static T Writer<T>(int position) where T : class
        {
            return ObjectReaders.Callback<T>(PyCallbacks.StaticSubTable(Writers), Writers, position);
        }

        // ---- records ------------------------------------------------------------
        public static Guid ReadGuid(byte* g)
        {
            if (g == null)
                throw new ArgumentNullException("guid");
            var bytes = new byte[16];
            Marshal.Copy((IntPtr)g, bytes, 0, 16);
            return new Guid(bytes);
        }

        // The 16 bytes of .NET's own order (that of UUID.bytes_le).
        public static void WriteGuid(Guid value, byte* result)
        {
            if (result == null)
                throw new ArgumentNullException("result");
            byte[] bytes = value.ToByteArray();
            Marshal.Copy(bytes, 0, (IntPtr)result, 16);
        }

        public static decimal ReadDecimal(uint* record)
        {
            if (record == null)
                throw new ArgumentNullException("record");
            return new decimal(new int[] { (int)record[0], (int)record[1], (int)record[2], (int)record[3] });
        }

        public static void WriteDecimal(decimal value, uint* result)
        {
            if (result == null)
                throw new ArgumentNullException("result");
            int[] bits = decimal.GetBits(value);
            for (int i = 0; i < 4; i++)
                result[i] = (uint)bits[i];
        }

        // ---- ready Python objects --------------------------------------------------
        // The Python object of a .NET value, made through the registered
        // builders and writers (IntPtr.Zero for null, which Python takes as
        // None): strings, byte arrays (a bytearray), Booleans, the integer and
        // floating types, Decimal, DateTime, DateTimeOffset, TimeSpan, Guid,
        // Char; any other object through the wrapper writer, by its run-time
        // type.
        public static IntPtr Ready(object value)
        {
            if (value == null)
                return IntPtr.Zero;
            var s = value as string;
            if (s != null)
                return Str(s);
            var b = value as byte[];
            if (b != null)
                return PyCallbacks.MakePyBytes(b);
            if (value is bool)
                return Writer<WriteInt32Fn>(1)((bool)value ? 1 : 0);
            if (value is int || value is short || value is sbyte)
                return Writer<WriteInt32Fn>(2)(Convert.ToInt32(value, CultureInfo.InvariantCulture));
            if (value is uint || value is ushort || value is byte)
                return Writer<WriteUInt32Fn>(3)(Convert.ToUInt32(value, CultureInfo.InvariantCulture));
            if (value is long)
                return Writer<WriteInt64Fn>(4)((long)value);
            if (value is ulong)
                return Writer<WriteUInt64Fn>(5)((ulong)value);
            if (value is double || value is float)
                return Writer<WriteDoubleFn>(6)(Convert.ToDouble(value, CultureInfo.InvariantCulture));
            if (value is decimal)
            {
                uint* record = stackalloc uint[4];
                WriteDecimal((decimal)value, record);
                return Writer<WritePtrFn>(7)(record);
            }
            if (value is DateTime)
            {
                long* record = stackalloc long[2];
                DateTimes.EncodeDateTime((DateTime)value, record);
                return Writer<WritePtrFn>(8)(record);
            }
            if (value is DateTimeOffset)
            {
                long* record = stackalloc long[2];
                DateTimes.EncodeDateTimeOffset((DateTimeOffset)value, record);
                return Writer<WritePtrFn>(9)(record);
            }
            if (value is TimeSpan)
                return Writer<WriteTicksFn>(10)(((TimeSpan)value).Ticks);
            if (value is Guid)
            {
                byte* g = stackalloc byte[16];
                WriteGuid((Guid)value, g);
                return Writer<WritePtrFn>(12)(g);
            }
            if (value is char)
                return Writer<WriteCharFn>(13)((ushort)(char)value);
            return Writer<WriteTpoFn>(0)(Handles.Alloc(value), value.GetType().TypeHandle.Value.ToInt64());
        }

        // ---- scripted results -------------------------------------------------------
        // A value of T from its text: numbers in invariant form, "true" /
        // "false", a Guid in any form Guid.Parse reads, a DateTime as its value
        // word (ticks and kind), a TimeSpan or DateTimeOffset as ticks (the
        // latter "<ticks>@<offset ticks>"), an enumeration value as a number.
        static object ParseValue(Type type, string text)
        {
            if (type == typeof(bool))
                return bool.Parse(text);
            if (type == typeof(Guid))
                return Guid.Parse(text);
            if (type == typeof(DateTime))
                return DateTimes.DecodeDateTime(long.Parse(text, CultureInfo.InvariantCulture));
            if (type == typeof(TimeSpan))
                return new TimeSpan(long.Parse(text, CultureInfo.InvariantCulture));
            if (type == typeof(DateTimeOffset))
            {
                string[] parts = text.Split('@');
                return new DateTimeOffset(long.Parse(parts[0], CultureInfo.InvariantCulture),
                                          new TimeSpan(long.Parse(parts[1], CultureInfo.InvariantCulture)));
            }
            if (type.IsEnum)
                return Enum.ToObject(type, long.Parse(text, CultureInfo.InvariantCulture));
            return Convert.ChangeType(text, type, CultureInfo.InvariantCulture);
        }

        // The scripted value of a value-type result (Single, Int16, UInt16,
        // UInt32, Guid, Decimal, DateTimeOffset), else `fallback`.
        public static T Result<T>(string entry, T fallback) where T : struct
        {
            string text;
            return Take(entry, out text) ? (T)ParseValue(typeof(T), text) : fallback;
        }

        // A nullable result: "(null)" has no value.
        public static T? ResultNullable<T>(string entry, T? fallback) where T : struct
        {
            string text;
            if (!Take(entry, out text))
                return fallback;
            return text == "(null)" ? (T?)null : (T)ParseValue(typeof(T), text);
        }

        // An Object result: "<type>:<text>" with the types int, uint, long,
        // short, double, float, bool, str, bytes (hex pairs), decimal, guid,
        // datetime (the value word), char, or "new:<.NET full name>" (an
        // object of a type of this assembly); "(null)" is null.
        public static object ResultValue(string entry, object fallback)
        {
            string text;
            if (!Take(entry, out text))
                return fallback;
            if (text == "(null)")
                return null;
            int colon = text.IndexOf(':');
            string kind = colon < 0 ? text : text.Substring(0, colon);
            string rest = colon < 0 ? "" : text.Substring(colon + 1);
            switch (kind)
            {
                case "int": return int.Parse(rest, CultureInfo.InvariantCulture);
                case "uint": return uint.Parse(rest, CultureInfo.InvariantCulture);
                case "long": return long.Parse(rest, CultureInfo.InvariantCulture);
                case "short": return short.Parse(rest, CultureInfo.InvariantCulture);
                case "double": return double.Parse(rest, CultureInfo.InvariantCulture);
                case "float": return float.Parse(rest, CultureInfo.InvariantCulture);
                case "bool": return bool.Parse(rest);
                case "str": return rest;
                case "bytes": return HexBytes(rest);
                case "decimal": return decimal.Parse(rest, NumberStyles.Float, CultureInfo.InvariantCulture);
                case "guid": return Guid.Parse(rest);
                case "datetime": return DateTimes.DecodeDateTime(long.Parse(rest, CultureInfo.InvariantCulture));
                case "char": return rest[0];
                case "new": return Activator.CreateInstance(typeof(Bindings).Assembly.GetType(rest, true));
            }
            throw new ArgumentException("no scripted object form " + kind);
        }

        // A generic result of the interface rule: the text "argument" gives
        // back what the entry's collection argument crossed as (a Python
        // object as itself); any other text as ResultCollection.
        public static object ResultCrossed<T>(string entry, T fallback, object crossed) where T : class
        {
            string text;
            lock (s_lock)
            {
                if (s_results.TryGetValue(entry, out text) && text == "argument")
                {
                    s_results.Remove(entry);
                    return crossed;
                }
            }
            return ResultCollection<T>(entry, fallback);
        }

        // A Byte[] result: hex pairs ("01-FF", "" for an empty array), "(null)".
        public static byte[] ResultBytes(string entry, byte[] fallback)
        {
            string text;
            if (!Take(entry, out text))
                return fallback;
            return text == "(null)" ? null : HexBytes(text);
        }

        static byte[] HexBytes(string text)
        {
            if (text.Length == 0)
                return new byte[0];
            string[] pairs = text.Split('-');
            var bytes = new byte[pairs.Length];
            for (int i = 0; i < pairs.Length; i++)
                bytes[i] = byte.Parse(pairs[i], NumberStyles.HexNumber, CultureInfo.InvariantCulture);
            return bytes;
        }

        // ---- decoded arguments -----------------------------------------------------------
        public static string Show(float v) { return "Single(" + v.ToString("R", CultureInfo.InvariantCulture) + ")"; }
        public static string Show(short v) { return v.ToString(CultureInfo.InvariantCulture); }
        public static string Show(ushort v) { return v.ToString(CultureInfo.InvariantCulture); }
        public static string Show(uint v) { return v.ToString(CultureInfo.InvariantCulture); }
        public static string Show(Guid v) { return "Guid(" + v.ToString("D") + ")"; }
        public static string Show(decimal v) { return "Decimal(" + v.ToString(CultureInfo.InvariantCulture) + ")"; }
        public static string Show(DateTimeOffset v)
        {
            return "DateTimeOffset(" + v.Ticks.ToString(CultureInfo.InvariantCulture) + "," +
                   v.Offset.Ticks.ToString(CultureInfo.InvariantCulture) + ")";
        }

        public static string Show(Enum v)
        {
            return v == null ? "null" : "Enum(" + v.GetType().FullName + "." + v + ")";
        }

        // A value of any of the kinds (a nullable one: null without a value).
        public static string ShowValue(object v)
        {
            if (v == null) return "null";
            if (v is string) return Show((string)v);
            if (v is bool) return Show((bool)v);
            if (v is int) return Show((int)v);
            if (v is long) return Show((long)v);
            if (v is short) return Show((short)v);
            if (v is ushort) return Show((ushort)v);
            if (v is uint) return Show((uint)v);
            if (v is float) return Show((float)v);
            if (v is double) return Show((double)v);
            if (v is decimal) return Show((decimal)v);
            if (v is Guid) return Show((Guid)v);
            if (v is DateTime) return Show((DateTime)v);
            if (v is DateTimeOffset) return Show((DateTimeOffset)v);
            if (v is TimeSpan) return Show((TimeSpan)v);
            if (v is Enum) return Show(Convert.ToInt64(v, CultureInfo.InvariantCulture));
            return ShowObject(v);
        }
    }
}
