// IEnumerable<T> / IEnumerator<T> over real .NET collections, and test
// entries for them.
//
// Kavrin.WrpGen.Generic.GnEnumerations does the work of the generated
// interop classes SiApiEnumerable_<tag> / SiApiEnumerator_<tag>: elements
// cross in the form of their element type (a ready Python object for String,
// Object and Byte[]; the value for Int32 and Int64; the two-word record for
// DateTime).
//
// Kavrin.WrpGen.Testing.GenericIteration makes enumerables and enumerators
// of given items (one that throws part-way), and drives the registered
// per-element callback tables by position on a Python object handed in,
// reporting what .NET received. Items are given as UTF-8 text: items split
// by \x1f, "\x1e" alone for a null item; per element form:
//   String    the text
//   Int32, Int64   decimal
//   DateTime  "<ticks>,<kind>" (kind 0 unspecified, 1 UTC, 2 local)
//   Object    "i:<int32>", "l:<int64>", "s:<text>", "b:<0|1>", "d:<double>", "o" (a plain object)
//   Bytes     hexadecimal
using System;
using System.Collections.Generic;
using System.Globalization;
using System.Runtime.InteropServices;
using System.Text;
using Kavrin.WrpGen.Interop;
using Kavrin.WrpGen.Runtime;
using Kavrin.WrpGen.Testing;

namespace Kavrin.WrpGen.Generic
{
    public static unsafe class GnEnumerations
    {
        // A .NET result: its handle and the key of its run-time type.
        [StructLayout(LayoutKind.Sequential)]
        public struct OutArg
        {
            public IntPtr handle;
            public IntPtr typeKey;
        }

        static object Target(IntPtr handle)
        {
            object obj = Handles.Get(handle);
            if (obj == null)
                throw new NullReferenceException("Object reference not set to an instance of an object.");
            return obj;
        }

        // 0 with the enumerator (null when none) in *result; -1 when it failed.
        public static int GetEnumerator<T>(string entry, IntPtr handle, OutArg* result)
        {
            try
            {
                Control.LogCall(entry);
                Control.Enter(entry);
                if (result == null)
                    throw new ArgumentNullException("result");
                IEnumerator<T> enumerator = ((IEnumerable<T>)Target(handle)).GetEnumerator();
                if (enumerator == null)
                    return 0;
                result->typeKey = new IntPtr(PyItems.TypeKeyOf(enumerator));
                result->handle = Handles.Alloc(enumerator);
                return 0;
            }
            catch (Exception e)
            {
                PyCallbacks.RaiseClrException(e);
                return -1;
            }
        }

        // The MoveNext entries: 0 with the element written, 1 at the end,
        // 2 when it failed (exception reported).
        static int Step<T>(string entry, IntPtr handle, out T current)
        {
            Control.Enter(entry);
            var enumerator = (IEnumerator<T>)Target(handle);
            if (!enumerator.MoveNext())
            {
                current = default(T);
                return 1;
            }
            current = enumerator.Current;
            return 0;
        }

        // The Python object of an element: null for a null String / Byte[]
        // element (the module makes it None), the builders' objects otherwise.
        static IntPtr Ready(object item)
        {
            if (item == null)
                return IntPtr.Zero;
            string s = item as string;
            if (s != null)
                return PyCallbacks.MakePyStr(s);
            byte[] b = item as byte[];
            if (b != null)
                return PyCallbacks.MakePyBytes(b);
            return PyItems.ToPy(item);
        }

        // One step of an enumerator: on an item (status 0) `write` puts it
        // into the caller's slot; a .NET exception is reported (status 2).
        static int Move<T>(string entry, IntPtr handle, IntPtr slot, Action<IntPtr, T> write)
        {
            try
            {
                T current;
                int status = Step(entry, handle, out current);
                if (status == 0)
                    write(slot, current);
                return status;
            }
            catch (Exception e)
            {
                PyCallbacks.RaiseClrException(e);
                return 2;
            }
        }

        // A library class element: a new handle of the item (zero for null),
        // which the caller owns.
        public static int MoveNextHandle<T>(string entry, IntPtr handle, IntPtr* item)
        {
            return Move<T>(entry, handle, (IntPtr)item,
                           (slot, v) => *(IntPtr*)slot = v == null ? IntPtr.Zero : Handles.Alloc(v));
        }

        public static int MoveNextReady<T>(string entry, IntPtr handle, IntPtr* item)
        {
            return Move<T>(entry, handle, (IntPtr)item, (slot, v) => *(IntPtr*)slot = Ready(v));
        }

        public static int MoveNextInt32<T>(string entry, IntPtr handle, int* item)
        {
            return Move<T>(entry, handle, (IntPtr)item, (slot, v) => *(int*)slot = (int)(object)v);
        }

        public static int MoveNextInt64<T>(string entry, IntPtr handle, long* item)
        {
            return Move<T>(entry, handle, (IntPtr)item, (slot, v) => *(long*)slot = (long)(object)v);
        }

        // Two words: the ticks with the kind on top, then a local time's offset.
        public static int MoveNextDateTime<T>(string entry, IntPtr handle, long* item)
        {
            return Move<T>(entry, handle, (IntPtr)item,
                           (slot, v) => Kavrin.WrpGen.Testing.DateTimes.EncodeDateTime((DateTime)(object)v, (long*)slot));
        }

        // A library enumeration element: its value as an int.
        public static int MoveNextEnum<T>(string entry, IntPtr handle, int* item)
        {
            return Move<T>(entry, handle, (IntPtr)item,
                           (slot, v) => *(int*)slot = Convert.ToInt32(v, CultureInfo.InvariantCulture));
        }

        // A library interface element: a new handle of the item (zero for
        // null) with the key of its run-time type.
        public static int MoveNextInterface<T>(string entry, IntPtr handle, ObjectOutArg* item)
        {
            return Move<T>(entry, handle, (IntPtr)item, (slot, v) => InterfaceResults.Write(v, (ObjectOutArg*)slot));
        }
    }
}

namespace Kavrin.WrpGen.Testing
{
    public static unsafe class GenericIteration
    {
        static readonly CultureInfo Inv = CultureInfo.InvariantCulture;

        static IntPtr Report(Exception e)
        {
            PyCallbacks.RaiseClrException(e);
            return IntPtr.Zero;
        }

        static string Utf8(IntPtr text)
        {
            if (text == IntPtr.Zero) return "";
            int n = 0;
            while (Marshal.ReadByte(text, n) != 0) n++;
            var bytes = new byte[n];
            Marshal.Copy(text, bytes, 0, n);
            return Encoding.UTF8.GetString(bytes);
        }

        static byte[] FromHex(string hex)
        {
            var data = new byte[hex.Length / 2];
            for (int i = 0; i < data.Length; i++)
                data[i] = byte.Parse(hex.Substring(2 * i, 2), NumberStyles.HexNumber, Inv);
            return data;
        }

        static object ParseObject(string item)
        {
            if (item == "o") return new object();
            string v = item.Substring(2);
            switch (item[0])
            {
                case 'i': return int.Parse(v, Inv);
                case 'l': return long.Parse(v, Inv);
                case 's': return v;
                case 'b': return v == "1";
                case 'd': return double.Parse(v, Inv);
            }
            throw new ArgumentException("unknown object item " + item);
        }

        static List<T> Parse<T>(string spec, Func<string, T> parse)
        {
            var items = new List<T>();
            if (spec.Length == 0) return items;
            foreach (string item in spec.Split('\x1f'))
                items.Add(item == "\x1e" ? default(T) : parse(item));
            return items;
        }

        static DateTime ParseDateTime(string item)
        {
            string[] p = item.Split(',');
            int kind = int.Parse(p[1], Inv);
            return new DateTime(long.Parse(p[0], Inv),
                kind == 1 ? DateTimeKind.Utc : kind == 2 ? DateTimeKind.Local : DateTimeKind.Unspecified);
        }

        // The elements, yielded one by one; throws InvalidOperationException
        // "enumeration failed" when it reaches position `throwAt` (-1: never).
        static IEnumerable<T> Yield<T>(List<T> items, int throwAt)
        {
            for (int i = 0; i < items.Count; i++)
            {
                if (i == throwAt) throw new InvalidOperationException("enumeration failed");
                yield return items[i];
            }
            if (throwAt == items.Count) throw new InvalidOperationException("enumeration failed");
        }

        static object Make(string form, string spec, int throwAt, bool enumerator)
        {
            switch (form)
            {
                case "String": return Shape(Parse(spec, s => s), throwAt, enumerator);
                case "Int32": return Shape(Parse(spec, s => int.Parse(s, Inv)), throwAt, enumerator);
                case "Int64": return Shape(Parse(spec, s => long.Parse(s, Inv)), throwAt, enumerator);
                case "DateTime": return Shape(Parse(spec, ParseDateTime), throwAt, enumerator);
                case "Object": return Shape(Parse(spec, ParseObject), throwAt, enumerator);
                case "Bytes": return Shape(Parse(spec, FromHex), throwAt, enumerator);
            }
            throw new ArgumentException("unknown element form " + form);
        }

        // A List<T> (or, when it is to throw, an iterator) as the enumerable;
        // the enumerator is the enumerable's own.
        static object Shape<T>(List<T> items, int throwAt, bool enumerator)
        {
            IEnumerable<T> source = throwAt < 0 ? (IEnumerable<T>)items : Yield(items, throwAt);
            return enumerator ? (object)source.GetEnumerator() : source;
        }

        // The handle of an IEnumerable<T> of the items.
        public static IntPtr NewEnumerable(IntPtr form, IntPtr spec, int throwAt)
        {
            try { return Handles.Alloc(Make(Utf8(form), Utf8(spec), throwAt, false)); }
            catch (Exception e) { return Report(e); }
        }

        // The handle of an IEnumerator<T> of the items.
        public static IntPtr NewEnumerator(IntPtr form, IntPtr spec, int throwAt)
        {
            try { return Handles.Alloc(Make(Utf8(form), Utf8(spec), throwAt, true)); }
            catch (Exception e) { return Report(e); }
        }

        // ---- driving the per-element callbacks ----------------------------------------------
        [UnmanagedFunctionPointer(CallingConvention.Cdecl)]
        delegate int IterNextFn(IntPtr iter, IntPtr* item, void* value);
        [UnmanagedFunctionPointer(CallingConvention.Cdecl)]
        delegate int ListGetFn(IntPtr list, int index, void* value);
        [UnmanagedFunctionPointer(CallingConvention.Cdecl)]
        delegate int SeqGetFn(IntPtr seq, int index, IntPtr* item, void* value);
        [UnmanagedFunctionPointer(CallingConvention.Cdecl)]
        delegate int BytesListGetFn(IntPtr list, int index, IntPtr view, PyBytesArg* info);
        [UnmanagedFunctionPointer(CallingConvention.Cdecl)]
        delegate int BytesSeqGetFn(IntPtr seq, int index, IntPtr* item, IntPtr view, PyBytesArg* info);
        [UnmanagedFunctionPointer(CallingConvention.Cdecl)]
        delegate int WithIndexFn(IntPtr list, int index, IntPtr obj);
        [UnmanagedFunctionPointer(CallingConvention.Cdecl)]
        delegate int WithObjectFn(IntPtr list, IntPtr obj);
        [UnmanagedFunctionPointer(CallingConvention.Cdecl)]
        delegate int BufferSizeFn();
        [UnmanagedFunctionPointer(CallingConvention.Cdecl)]
        delegate void BufferFn(IntPtr view);

        static T Entry<T>(int slice, int position) where T : class
        {
            IntPtr fn = PyCallbacks.TableEntry(PyCallbacks.GenericSubTable(slice), position);
            if (fn == IntPtr.Zero)
                throw new InvalidOperationException("no generic callback at " + slice + "/" + position);
            return (T)(object)Marshal.GetDelegateForFunctionPointer(fn, typeof(T));
        }

        static T Buffer<T>(int position) where T : class
        {
            IntPtr fn = PyCallbacks.TableEntry(PyCallbacks.StaticSubTable(2), position);
            return (T)(object)Marshal.GetDelegateForFunctionPointer(fn, typeof(T));
        }

        // A value as .NET received it, by element form.
        static string Describe(string form, byte* value)
        {
            switch (form)
            {
                case "Int32": return "i:" + (*(int*)value).ToString(Inv);
                case "Guid":
                {
                    var g = new byte[16];
                    Marshal.Copy((IntPtr)value, g, 0, 16);
                    return "g:" + new Guid(g).ToString();
                }
                case "String":
                {
                    string s = Records.ReadString(*(PyStringArg*)value);
                    return s == null ? "s:null" : "s:" + s;
                }
                case "Handle":
                {
                    IntPtr h = *(IntPtr*)value;
                    return h == IntPtr.Zero ? "h:null" : "h:" + Handles.Get(h).GetType().FullName;
                }
                case "Object":
                case "Stream":
                {
                    var v = (VariantArg*)value;
                    return "k" + v->kind + ":" + v->value.ToInt64().ToString(Inv);
                }
            }
            throw new ArgumentException("unknown value form " + form);
        }

        // The pending Python error, taken: "!<type>: <message>" (empty when none).
        static string Error()
        {
            string e = PyCallbacks.TakePyError();
            return e == null ? "" : "!" + e.TrimEnd('\n');
        }

        // Every step of an iterator through the iterator table at `slice`:
        // "0:<value>|...|<final status>[!<error>]". Each item reference is
        // released after reading, as .NET does.
        public static IntPtr DriveIterator(IntPtr iter, int slice, IntPtr form)
        {
            try
            {
                string f = Utf8(form);
                var next = Entry<IterNextFn>(slice, 0);
                var sb = new StringBuilder();
                byte* value = stackalloc byte[32];
                for (int n = 0; n < 1000; n++)
                {
                    IntPtr item = IntPtr.Zero;
                    int status = next(iter, &item, value);
                    if (status != 0)
                    {
                        if (item != IntPtr.Zero) throw new InvalidOperationException("an item came with status " + status);
                        sb.Append(status).Append(Error());
                        break;
                    }
                    sb.Append("0:").Append(Describe(f, value)).Append('|');
                    PyCallbacks.DecRef(item);
                }
                return PyCallbacks.MakePyStr(sb.ToString());
            }
            catch (Exception e) { return Report(e); }
        }

        // One list get_item (position 0 of the list table at `slice`):
        // "<status>[:<value>][!<error>]".
        public static IntPtr DriveListGet(IntPtr list, int slice, IntPtr form, int index)
        {
            try
            {
                string f = Utf8(form);
                if (f == "Bytes") return PyCallbacks.MakePyStr(BytesGet(list, slice, index, false));
                byte* value = stackalloc byte[32];
                int status = Entry<ListGetFn>(slice, 0)(list, index, value);
                return PyCallbacks.MakePyStr(status + (status == 0 ? ":" + Describe(f, value) : "") + Error());
            }
            catch (Exception e) { return Report(e); }
        }

        // One sequence get_item (position 0 of the sequence table at `slice`);
        // the item reference is released after reading.
        public static IntPtr DriveSeqGet(IntPtr seq, int slice, IntPtr form, int index)
        {
            try
            {
                string f = Utf8(form);
                if (f == "Bytes") return PyCallbacks.MakePyStr(BytesGet(seq, slice, index, true));
                byte* value = stackalloc byte[32];
                IntPtr item = IntPtr.Zero;
                int status = Entry<SeqGetFn>(slice, 0)(seq, index, &item, value);
                string text = status + (status == 0 ? ":" + Describe(f, value) : "") + Error();
                if (status == 0) PyCallbacks.DecRef(item);
                else if (item != IntPtr.Zero) throw new InvalidOperationException("an item came with status " + status);
                return PyCallbacks.MakePyStr(text);
            }
            catch (Exception e) { return Report(e); }
        }

        // Byte[] through the buffer descriptor: "<status>[:<hex>|null][!<error>]";
        // the buffer is released through the buffer callbacks.
        static string BytesGet(IntPtr obj, int slice, int index, bool sequence)
        {
            int size = Buffer<BufferSizeFn>(0)();
            IntPtr view = Marshal.AllocHGlobal(size);
            try
            {
                Buffer<BufferFn>(1)(view);
                PyBytesArg info;
                info.release = 0;
                info.length = -1;
                info.data = IntPtr.Zero;
                IntPtr item = IntPtr.Zero;
                int status = sequence ? Entry<BytesSeqGetFn>(slice, 0)(obj, index, &item, view, &info)
                                      : Entry<BytesListGetFn>(slice, 0)(obj, index, view, &info);
                string text = status.ToString(Inv);
                if (status == 0)
                {
                    if (info.length < 0) text += ":null";
                    else
                    {
                        var data = new byte[info.length];
                        if (info.length > 0) Marshal.Copy(info.data, data, 0, info.length);
                        text += ":" + BitConverter.ToString(data).Replace("-", "");
                    }
                }
                text += Error();
                if (info.release != 0) Buffer<BufferFn>(3)(view);
                if (item != IntPtr.Zero) PyCallbacks.DecRef(item);
                return text;
            }
            finally
            {
                Marshal.FreeHGlobal(view);
            }
        }

        // An entry of the System.Object list or sequence tables that takes a
        // Python object: .NET hands in a new reference of `obj` (taken here),
        // which the callback consumes. "<status>[!<error>]". With `withIndex`
        // the entry takes an index before the object (list set_item, insert).
        public static IntPtr DriveObjectEntry(IntPtr target, int slice, int position, int withIndex, int index, IntPtr obj)
        {
            try
            {
                PyCallbacks.IncRef(obj);
                return PyCallbacks.MakePyStr(CallWithValue(target, slice, position, withIndex, index, obj).ToString(Inv)
                                             + Error());
            }
            catch (Exception e) { return Report(e); }
        }

        // An entry of a library class element's full list or sequence table
        // that takes a value: .NET hands in a new handle of the object that
        // `handle` holds (null for null), which the callback owns.
        // "<status>[!<error>]". With `withIndex` as DriveObjectEntry.
        public static IntPtr DriveHandleEntry(IntPtr target, int slice, int position, int withIndex, int index, IntPtr handle)
        {
            try
            {
                IntPtr value = handle == IntPtr.Zero ? IntPtr.Zero : Handles.Alloc(Handles.Get(handle));
                return PyCallbacks.MakePyStr(CallWithValue(target, slice, position, withIndex, index, value).ToString(Inv)
                                             + Error());
            }
            catch (Exception e) { return Report(e); }
        }

        static int CallWithValue(IntPtr target, int slice, int position, int withIndex, int index, IntPtr value)
        {
            return withIndex != 0 ? Entry<WithIndexFn>(slice, position)(target, index, value)
                                  : Entry<WithObjectFn>(slice, position)(target, value);
        }

        // A call of an unbound table's entry at (slice, position) with null
        // values: "<status>[!<error>]".
        public static IntPtr DriveUnbound(IntPtr target, int slice, int position, int kind)
        {
            try
            {
                byte* value = stackalloc byte[32];
                IntPtr item = IntPtr.Zero;
                int status;
                if (kind == 0) status = Entry<IterNextFn>(slice, position)(target, &item, value);
                else if (kind == 1) status = Entry<ListGetFn>(slice, position)(target, 0, value);
                else if (kind == 2) status = Entry<SeqGetFn>(slice, position)(target, 0, &item, value);
                else status = Entry<WithObjectFn>(slice, position)(target, IntPtr.Zero);
                return PyCallbacks.MakePyStr(status.ToString(Inv) + Error());
            }
            catch (Exception e) { return Report(e); }
        }
    }
}
