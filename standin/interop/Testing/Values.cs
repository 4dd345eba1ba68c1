// Test entries for the scalar values that cross between Python and .NET.
//
// The Echo entries receive a value exactly as a generated interop method
// does (a PyStringArg*, a PyBytesArg*, a 4-word decimal record, 16 Guid
// bytes, a plain integer or float), make the real .NET value of it and
// describe that value in a new Python str. The RoundTrip entries make the
// .NET value and hand it back through the registered builders and the writer
// callbacks (by their positions). The Read entries read a Python object
// through the reader, buffer and collection callbacks, as .NET does with an
// object value. Every entry reports its exceptions through the exception
// callback and then returns IntPtr.Zero.
using System;
using System.Globalization;
using System.Runtime.InteropServices;
using System.Text;
using Kavrin.WrpGen.Runtime;
using static Kavrin.WrpGen.Runtime.CallbackSignatures;

namespace Kavrin.WrpGen.Testing
{
    public static unsafe class Values
    {
        // ---- callback signatures, by table and position -----------------------
        // (the shared reader, writer and buffer ones: Runtime/CallbackSignatures.cs)
        [UnmanagedFunctionPointer(CallingConvention.Cdecl)]
        delegate int UnicodeBytesFn(IntPtr obj, IntPtr* bytes, int* count, IntPtr* data);  // ucol 10

        const int Readers = 0, Writers = 1, Buffer = 2, Ucol = 5;

        static T Callback<T>(int table, int position) where T : class
        {
            return ObjectReaders.Callback<T>(PyCallbacks.StaticSubTable(table), table, position);
        }

        static readonly CultureInfo Inv = CultureInfo.InvariantCulture;

        static IntPtr Str(string s) { return PyCallbacks.MakePyStr(s); }

        static IntPtr Report(Exception e)
        {
            PyCallbacks.RaiseClrException(e);
            return IntPtr.Zero;
        }

        // ---- .NET values of the records -------------------------------------------
        static string DescribeString(string s)
        {
            if (s == null) return "String:null";
            var sb = new StringBuilder();
            foreach (char c in s) sb.Append(((int)c).ToString("X4"));
            return "String:len=" + s.Length + ":" + sb;
        }

        static byte[] BytesOf(PyBytesArg* arg)
        {
            if (arg->length < 0) return null;
            var data = new byte[arg->length];
            if (arg->length > 0) Marshal.Copy(arg->data, data, 0, arg->length);
            return data;
        }

        static string DescribeBytes(byte[] data)
        {
            if (data == null) return "Bytes:null";
            return "Bytes:len=" + data.Length + ":" + BitConverter.ToString(data).Replace("-", "");
        }

        static decimal DecimalOf(uint* r)
        {
            // The constructor refuses a flags word that .NET does not accept.
            return new decimal(new int[] { (int)r[0], (int)r[1], (int)r[2], (int)r[3] });
        }

        // "<value>|<scale>|<sign>" of a .NET decimal
        static string DescribeDecimal(decimal d)
        {
            int flags = decimal.GetBits(d)[3];
            return d.ToString(Inv) + "|" + ((flags >> 16) & 0xFF) + "|" + ((flags >> 31) & 1);
        }

        static Guid GuidOf(byte* g)
        {
            var bytes = new byte[16];
            Marshal.Copy((IntPtr)g, bytes, 0, 16);
            return new Guid(bytes);
        }

        static IntPtr WriteDecimal(decimal d)
        {
            int[] bits = decimal.GetBits(d);
            uint* record = stackalloc uint[4];
            for (int i = 0; i < 4; i++) record[i] = (uint)bits[i];
            return Callback<WritePtrFn>(Writers, 7)(record);
        }

        static IntPtr WriteGuid(Guid g)
        {
            byte[] bytes = g.ToByteArray();
            fixed (byte* p = bytes)
                return Callback<WritePtrFn>(Writers, 12)(p);
        }

        // ---- Echo: the .NET value received, described ---------------------------
        public static IntPtr EchoSByte(sbyte v) { try { return Str(v.ToString(Inv)); } catch (Exception e) { return Report(e); } }
        public static IntPtr EchoByte(byte v) { try { return Str(v.ToString(Inv)); } catch (Exception e) { return Report(e); } }
        public static IntPtr EchoInt16(short v) { try { return Str(v.ToString(Inv)); } catch (Exception e) { return Report(e); } }
        public static IntPtr EchoUInt16(ushort v) { try { return Str(v.ToString(Inv)); } catch (Exception e) { return Report(e); } }
        public static IntPtr EchoInt32(int v) { try { return Str(v.ToString(Inv)); } catch (Exception e) { return Report(e); } }
        public static IntPtr EchoUInt32(uint v) { try { return Str(v.ToString(Inv)); } catch (Exception e) { return Report(e); } }
        public static IntPtr EchoInt64(long v) { try { return Str(v.ToString(Inv)); } catch (Exception e) { return Report(e); } }
        public static IntPtr EchoUInt64(ulong v) { try { return Str(v.ToString(Inv)); } catch (Exception e) { return Report(e); } }

        // the raw byte: "1" for true, "0" for false
        public static IntPtr EchoBoolean(byte v) { try { return Str(v.ToString(Inv)); } catch (Exception e) { return Report(e); } }

        // the IEEE bits as hexadecimal
        public static IntPtr EchoDouble(double v)
        {
            try { return Str(BitConverter.DoubleToInt64Bits(v).ToString("X16")); }
            catch (Exception e) { return Report(e); }
        }

        public static IntPtr EchoSingle(float v)
        {
            try { return Str((*(uint*)&v).ToString("X8")); }
            catch (Exception e) { return Report(e); }
        }

        public static IntPtr EchoChar(ushort v)
        {
            try { return Str("Char:" + ((int)(char)v).ToString("X4")); }
            catch (Exception e) { return Report(e); }
        }

        // "String:null", or "String:len=<UTF-16 length>:<code units in hex>";
        // the width of the record is checked against its length.
        public static IntPtr EchoString(PyStringArg* arg)
        {
            try
            {
                if (arg->length >= 0 && arg->width != 1 && arg->width != 2 && arg->width != 4)
                    throw new ArgumentException("bad width " + arg->width);
                return Str(DescribeString(Records.ReadString(*arg)) + (arg->length >= 0 ? ":w" + arg->width : ""));
            }
            catch (Exception e) { return Report(e); }
        }

        public static IntPtr EchoBytes(PyBytesArg* arg)
        {
            try { return Str(DescribeBytes(BytesOf(arg))); }
            catch (Exception e) { return Report(e); }
        }

        public static IntPtr EchoDecimal(uint* record)
        {
            try { return Str(DescribeDecimal(DecimalOf(record))); }
            catch (Exception e) { return Report(e); }
        }

        public static IntPtr EchoGuid(byte* guid)
        {
            try { return Str(GuidOf(guid).ToString("D")); }
            catch (Exception e) { return Report(e); }
        }

        // ---- RoundTrip: the .NET value made again in Python ---------------------
        public static IntPtr RoundTripSByte(sbyte v) { try { return Callback<WriteInt32Fn>(Writers, 2)(v); } catch (Exception e) { return Report(e); } }
        public static IntPtr RoundTripByte(byte v) { try { return Callback<WriteUInt32Fn>(Writers, 3)(v); } catch (Exception e) { return Report(e); } }
        public static IntPtr RoundTripInt16(short v) { try { return Callback<WriteInt32Fn>(Writers, 2)(v); } catch (Exception e) { return Report(e); } }
        public static IntPtr RoundTripUInt16(ushort v) { try { return Callback<WriteUInt32Fn>(Writers, 3)(v); } catch (Exception e) { return Report(e); } }
        public static IntPtr RoundTripInt32(int v) { try { return Callback<WriteInt32Fn>(Writers, 2)(v); } catch (Exception e) { return Report(e); } }
        public static IntPtr RoundTripUInt32(uint v) { try { return Callback<WriteUInt32Fn>(Writers, 3)(v); } catch (Exception e) { return Report(e); } }
        public static IntPtr RoundTripInt64(long v) { try { return Callback<WriteInt64Fn>(Writers, 4)(v); } catch (Exception e) { return Report(e); } }
        public static IntPtr RoundTripUInt64(ulong v) { try { return Callback<WriteUInt64Fn>(Writers, 5)(v); } catch (Exception e) { return Report(e); } }
        public static IntPtr RoundTripBoolean(byte v) { try { return Callback<WriteInt32Fn>(Writers, 1)(v); } catch (Exception e) { return Report(e); } }
        public static IntPtr RoundTripDouble(double v) { try { return Callback<WriteDoubleFn>(Writers, 6)(v); } catch (Exception e) { return Report(e); } }
        public static IntPtr RoundTripSingle(float v) { try { return Callback<WriteDoubleFn>(Writers, 6)(v); } catch (Exception e) { return Report(e); } }
        public static IntPtr RoundTripChar(ushort v) { try { return Callback<WriteCharFn>(Writers, 13)(v); } catch (Exception e) { return Report(e); } }

        // through the str builder; a null string comes back as no object
        public static IntPtr RoundTripString(PyStringArg* arg)
        {
            try { return Str(Records.ReadString(*arg)); }
            catch (Exception e) { return Report(e); }
        }

        // through the bytes builder (a bytearray)
        public static IntPtr RoundTripBytes(PyBytesArg* arg)
        {
            try { return PyCallbacks.MakePyBytes(BytesOf(arg)); }
            catch (Exception e) { return Report(e); }
        }

        public static IntPtr RoundTripDecimal(uint* record)
        {
            try { return WriteDecimal(DecimalOf(record)); }
            catch (Exception e) { return Report(e); }
        }

        public static IntPtr RoundTripGuid(byte* guid)
        {
            try { return WriteGuid(GuidOf(guid)); }
            catch (Exception e) { return Report(e); }
        }

        // ---- Make: values made on the .NET side ------------------------------------
        static readonly string[] s_strings = {
            "", "abc", "bad \ud800 text", "\ufeffmark", "smile \ud83d\ude00", null, "caf\u00e9",
        };

        // A str through the str builder of the sample string `which`.
        public static IntPtr MakeString(int which)
        {
            try { return Str(s_strings[which]); }
            catch (Exception e) { return Report(e); }
        }

        // The same through the unraisable str builder.
        public static IntPtr MakeStringUnraisable(int which)
        {
            try { return PyCallbacks.MakePyStrUnraisable(s_strings[which]); }
            catch (Exception e) { return Report(e); }
        }

        // The decimal parsed from the text (invariant culture) through writer 7.
        public static IntPtr MakeDecimal(PyStringArg* text)
        {
            try { return WriteDecimal(decimal.Parse(Records.ReadString(*text), NumberStyles.Float, Inv)); }
            catch (Exception e) { return Report(e); }
        }

        // The Guid parsed from the text through writer 12.
        public static IntPtr MakeGuid(PyStringArg* text)
        {
            try { return WriteGuid(Guid.Parse(Records.ReadString(*text))); }
            catch (Exception e) { return Report(e); }
        }

        // ---- Read: Python objects read through the callbacks ----------------------
        public static IntPtr ReadString(IntPtr obj)
        {
            try
            {
                PyStringArg arg;
                arg.length = -1;
                arg.width = 0;
                arg.data = IntPtr.Zero;
                if (Callback<ReadStringFn>(Readers, 0)(obj, &arg) == 0) return IntPtr.Zero;
                return Str(DescribeString(Records.ReadString(arg)) + ":w" + arg.width);
            }
            catch (Exception e) { return Report(e); }
        }

        public static IntPtr ReadBool(IntPtr obj)
        {
            try { return Str(Callback<ReadBoolFn>(Readers, 1)(obj) != 0 ? "True" : "False"); }
            catch (Exception e) { return Report(e); }
        }

        // "Int32:<v>", "Int64:<v>" or "UInt64:<v>", after the kind the reader reports
        public static IntPtr ReadInteger(IntPtr obj)
        {
            try
            {
                long v = 0;
                int kind = Callback<ReadLongFn>(Readers, 2)(obj, &v);
                switch (kind)
                {
                    case 0: return IntPtr.Zero;
                    case 1: return Str("Int32:" + checked((int)v).ToString(Inv));
                    case 2: return Str("Int64:" + v.ToString(Inv));
                    case 3: return Str("UInt64:" + ((ulong)v).ToString(Inv));
                    default: throw new InvalidOperationException("unknown integer kind " + kind);
                }
            }
            catch (Exception e) { return Report(e); }
        }

        public static IntPtr ReadDouble(IntPtr obj)
        {
            try
            {
                double v = 0;
                if (Callback<ReadDoubleFn>(Readers, 3)(obj, &v) == 0) return IntPtr.Zero;
                return Str(BitConverter.DoubleToInt64Bits(v).ToString("X16"));
            }
            catch (Exception e) { return Report(e); }
        }

        static IntPtr ReadDecimalAt(IntPtr obj, int position)
        {
            uint* record = stackalloc uint[4];
            if (Callback<ReadDecimalFn>(Readers, position)(obj, record) == 0) return IntPtr.Zero;
            return Str(DescribeDecimal(DecimalOf(record)));
        }

        public static IntPtr ReadDecimal(IntPtr obj)
        {
            try { return ReadDecimalAt(obj, 4); }
            catch (Exception e) { return Report(e); }
        }

        public static IntPtr ReadDecimalTuple(IntPtr obj)
        {
            try { return ReadDecimalAt(obj, 5); }
            catch (Exception e) { return Report(e); }
        }

        // The reader has no result: a failure is the Python error left pending,
        // which the caller finds after the call.
        public static IntPtr ReadGuid(IntPtr obj)
        {
            try
            {
                byte* guid = stackalloc byte[16];
                Callback<ReadGuidFn>(Readers, 10)(obj, guid);
                return Str(GuidOf(guid).ToString("D"));
            }
            catch (Exception e) { return Report(e); }
        }

        // "<descriptor size>:<Bytes description>", through the four buffer
        // callbacks; the buffer is released whenever its release flag is set.
        public static IntPtr ReadBuffer(IntPtr obj)
        {
            try
            {
                int size = Callback<BufferSizeFn>(Buffer, 0)();
                IntPtr view = Marshal.AllocHGlobal(size);
                try
                {
                    Callback<BufferFn>(Buffer, 1)(view);
                    PyBytesArg info;
                    info.release = 0;
                    info.length = -1;
                    info.data = IntPtr.Zero;
                    int ok = Callback<ReadBufferFn>(Buffer, 2)(obj, view, &info);
                    try
                    {
                        if (ok == 0) return IntPtr.Zero;
                        return Str(size + ":" + DescribeBytes(BytesOf(&info)));
                    }
                    finally
                    {
                        if (info.release != 0) Callback<BufferFn>(Buffer, 3)(view);
                    }
                }
                finally
                {
                    Marshal.FreeHGlobal(view);
                }
            }
            catch (Exception e) { return Report(e); }
        }

        // "count=<n>:<code units in hex>" through ucol 10; the encoded bytes
        // object is released through the object API.
        public static IntPtr ReadUnicodeBytes(IntPtr obj)
        {
            try
            {
                IntPtr bytes = IntPtr.Zero, data = IntPtr.Zero;
                int count = -1;
                if (Callback<UnicodeBytesFn>(Ucol, 10)(obj, &bytes, &count, &data) == 0)
                {
                    if (bytes != IntPtr.Zero) PyCallbacks.DecRef(bytes);
                    return IntPtr.Zero;
                }
                try
                {
                    var sb = new StringBuilder("count=" + count + ":");
                    char* p = (char*)data;
                    for (int i = 0; i < count; i++) sb.Append(((int)p[i]).ToString("X4"));
                    return Str(sb.ToString());
                }
                finally
                {
                    PyCallbacks.DecRef(bytes);
                }
            }
            catch (Exception e) { return Report(e); }
        }
    }
}
