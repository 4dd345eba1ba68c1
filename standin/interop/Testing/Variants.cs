// Test entries for object values and for the collection callbacks.
//
// Describe decodes a VariantArg exactly as a generated interop method does
// for a parameter of type Object: kinds 1 and 2 are objects of the handle
// table, kinds 3 to 14 are read through the registered readers and buffer
// callbacks by position, a list (15) through the untyped-collection and
// object-list callbacks and a tuple (16) through the object-sequence ones,
// each into a List<object> of decoded items (nested at most MaxNesting deep:
// deeper, InsufficientExecutionStackException is reported). It answers with a new str of
// the .NET type and value it made.
//
// Drive calls one iterator, untyped-collection, object-list or
// object-sequence callback by its table and position on a Python object and
// answers its status; an item read out is decoded and described, and every
// Python reference handed to .NET is released through the object API, as
// the real assembly does. An object passed in for storing or comparing is
// handed over as a new reference.
//
// Each entry takes a table of the nine static sub-tables to call through;
// null means the registered one (kavrin.email's). The probe may hand its own
// copy, whose classification knows the probe's sample wrapper types.
//
// A callback that fails leaves its Python error pending: the entries then
// stop, report no .NET exception and let the caller find the error.
using System;
using System.Collections.Generic;
using System.Globalization;
using System.Runtime.InteropServices;
using System.Text;
using Kavrin.WrpGen.Runtime;
using static Kavrin.WrpGen.Runtime.CallbackSignatures;

namespace Kavrin.WrpGen.Testing
{
    public static unsafe class Variants
    {
        // ---- callback signatures --------------------------------------------------
        // (the shared reader, writer and buffer ones: Runtime/CallbackSignatures.cs)
        [UnmanagedFunctionPointer(CallingConvention.Cdecl)]
        delegate int IterNextFn(IntPtr iter, IntPtr* item, VariantArg* arg);  // iterator 0
        [UnmanagedFunctionPointer(CallingConvention.Cdecl)]
        delegate int LengthFn(IntPtr obj);                                    // ucol 0, 3, 4, 7
        [UnmanagedFunctionPointer(CallingConvention.Cdecl)]
        delegate long LongLengthFn(IntPtr obj);                               // ucol 1, 5
        [UnmanagedFunctionPointer(CallingConvention.Cdecl)]
        delegate int RemoveAtFn(IntPtr list, int index);                      // ucol 2
        [UnmanagedFunctionPointer(CallingConvention.Cdecl)]
        delegate IntPtr GetEnumeratorFn(IntPtr iterable);                     // ucol 6
        [UnmanagedFunctionPointer(CallingConvention.Cdecl)]
        delegate IntPtr FastListFn(int count, IntPtr* list);                  // ucol 8
        [UnmanagedFunctionPointer(CallingConvention.Cdecl)]
        delegate IntPtr FastLongListFn(long count, IntPtr* list);             // ucol 9
        [UnmanagedFunctionPointer(CallingConvention.Cdecl)]
        delegate int GetItemFn(IntPtr target, int index, VariantArg* arg);    // olist 0, oseq 0
        [UnmanagedFunctionPointer(CallingConvention.Cdecl)]
        delegate int StoreAtFn(IntPtr list, int index, IntPtr obj);           // olist 1, 3
        [UnmanagedFunctionPointer(CallingConvention.Cdecl)]
        delegate int ObjectFn(IntPtr target, IntPtr obj);                     // olist 2, 4-6, oseq 1, 2
        [UnmanagedFunctionPointer(CallingConvention.Cdecl)]
        delegate void SetFastItemFn(IntPtr items, int index, IntPtr obj);     // olist 7

        const int Readers = 0, Writers = 1, Buffer = 2, Iter = 4, Ucol = 5, Olist = 6, Oseq = 7;

        // The table of sub-tables an entry was given; the registered one when null.
        static IntPtr s_tables;

        static IntPtr SubTable(int table)
        {
            if (s_tables == IntPtr.Zero) return PyCallbacks.StaticSubTable(table);
            return PyCallbacks.TableEntry(s_tables, table);
        }

        static T Callback<T>(int table, int position) where T : class
        {
            return ObjectReaders.Callback<T>(SubTable(table), table, position);
        }

        static readonly CultureInfo Inv = CultureInfo.InvariantCulture;

        // A callback failed: its Python error is pending and nothing is reported.
        sealed class PythonErrorPending : Exception { }

        static IntPtr Report(Exception e)
        {
            if (!(e is PythonErrorPending)) PyCallbacks.RaiseClrException(e);
            return IntPtr.Zero;
        }

        // ---- decoding an object value ---------------------------------------------
        // Lists and tuples nest at most this deep: a deeper value (a list that
        // contains itself) would otherwise overflow .NET's stack, which ends
        // the process. The refusal is reported as InsufficientExecutionStackException.
        public const int MaxNesting = 100;

        static object Decode(VariantArg* arg, int depth = 0)
        {
            IntPtr obj = arg->value;
            switch (arg->kind)
            {
                case 0: return null;
                case 1:
                case 2: return Handles.Get(obj);
                case 3:
                case 5:
                case 6:
                case 7:
                case 8:
                case 9:
                {
                    object value;
                    if (!ObjectReaders.TryRead(arg->kind, obj, SubTable(Readers), out value))
                        throw new PythonErrorPending();
                    return value;
                }
                case 4: return ReadBytes(obj);
                case 10:
                case 11:
                case 12:
                case 13:
                {
                    long* r = stackalloc long[2];
                    r[0] = 0;
                    r[1] = 0;
                    int status = Callback<ReadLongFn>(Readers, arg->kind - 4)(obj, r);
                    if (status == 0) throw new PythonErrorPending();
                    if (arg->kind == 13) return new TimeSpan(r[0]);
                    if (status == 2 && arg->kind != 11) return new DateTimeOffset(r[0], new TimeSpan(r[1]));
                    return DateTimes.DecodeDateTime(r[0]);
                }
                case 14:
                {
                    // the reader has no result: a failure is the pending error
                    byte[] g = new byte[16];
                    fixed (byte* p = g)
                        Callback<ReadGuidFn>(Readers, 10)(obj, p);
                    return new Guid(g);
                }
                case 15:
                case 16:
                    if (depth >= MaxNesting)
                        throw new InsufficientExecutionStackException(
                            "the object value is nested more than " + MaxNesting + " lists or tuples deep");
                    // a nested list or tuple is only lent by the one that holds
                    // it, and Python code run while its items are read may let
                    // that one go: hold it for the read
                    PyCallbacks.IncRef(obj);
                    try
                    {
                        return arg->kind == 15 ? ReadList(obj, depth + 1) : ReadSequence(obj, depth + 1);
                    }
                    finally
                    {
                        PyCallbacks.DecRef(obj);
                    }
                default: throw new ArgumentException("unknown object value kind " + arg->kind);
            }
        }

        static byte[] ReadBytes(IntPtr obj)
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
                    if (ok == 0) throw new PythonErrorPending();
                    var data = new byte[Math.Max(info.length, 0)];
                    if (data.Length > 0) Marshal.Copy(info.data, data, 0, data.Length);
                    return data;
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

        // A list: its length (ucol 0), then each item (olist 0, borrowed),
        // decoded at `depth`.
        static List<object> ReadList(IntPtr list, int depth)
        {
            int count = Callback<LengthFn>(Ucol, 0)(list);
            if (count < 0) throw new PythonErrorPending();
            var getItem = Callback<GetItemFn>(Olist, 0);
            var items = new List<object>(count);
            for (int i = 0; i < count; i++)
            {
                VariantArg item;
                item.kind = 0;
                item.value = IntPtr.Zero;
                if (getItem(list, i, &item) != 0) throw new PythonErrorPending();
                items.Add(Decode(&item, depth));
            }
            return items;
        }

        // A sequence: its length (ucol 4), then each item (oseq 0), whose
        // reference is released once it is decoded.
        static List<object> ReadSequence(IntPtr sequence, int depth)
        {
            int count = Callback<LengthFn>(Ucol, 4)(sequence);
            if (count < 0) throw new PythonErrorPending();
            var items = new List<object>(count);
            for (int i = 0; i < count; i++)
                items.Add(ReadSequenceItem(sequence, i, depth));
            return items;
        }

        static object ReadSequenceItem(IntPtr sequence, int index, int depth)
        {
            VariantArg item;
            item.kind = 0;
            item.value = IntPtr.Zero;
            if (Callback<GetItemFn>(Oseq, 0)(sequence, index, &item) != 0) throw new PythonErrorPending();
            try
            {
                return Decode(&item, depth);
            }
            finally
            {
                ReleaseItem(&item);
            }
        }

        // The reference of a sequence item given out; a wrapper item came as
        // its handle and holds nothing of Python's.
        static void ReleaseItem(VariantArg* item)
        {
            if (item->kind != 1 && item->kind != 2) PyCallbacks.DecRef(item->value);
        }

        // ---- describing a .NET value ------------------------------------------------
        static string DescribeValue(object value)
        {
            if (value == null) return "null";
            string name = value.GetType().ToString();
            var list = value as List<object>;
            if (list != null)
            {
                var parts = new List<string>();
                foreach (object item in list) parts.Add(DescribeValue(item));
                return name + ":[" + string.Join(", ", parts) + "]";
            }
            return name + ":" + Text(value);
        }

        static string Text(object value)
        {
            if (value is byte[]) return BitConverter.ToString((byte[])value).Replace("-", "");
            if (value is double) return ((double)value).ToString("R", Inv);
            if (value is DateTime)
            {
                var dt = (DateTime)value;
                return "ticks=" + dt.Ticks.ToString(Inv) + ":kind=" + dt.Kind;
            }
            if (value is DateTimeOffset)
            {
                var dto = (DateTimeOffset)value;
                return "ticks=" + dto.Ticks.ToString(Inv) + ":offset=" + dto.Offset.Ticks.ToString(Inv);
            }
            if (value is TimeSpan) return "ticks=" + ((TimeSpan)value).Ticks.ToString(Inv);
            if (value is Guid) return ((Guid)value).ToString("D");
            var formattable = value as IFormattable;
            return formattable != null ? formattable.ToString(null, Inv) : value.ToString();
        }

        static IntPtr Str(string s) { return PyCallbacks.MakePyStr(s); }

        // ---- entries -------------------------------------------------------------------
        // The .NET value of an Object argument: "<type full name>:<value>", or
        // "null"; a list or tuple as "<List type>:[<item>, ...]".
        public static IntPtr Describe(VariantArg* arg, IntPtr tables)
        {
            s_tables = tables;
            try { return Str(DescribeValue(Decode(arg))); }
            catch (Exception e) { return Report(e); }
            finally { s_tables = IntPtr.Zero; }
        }

        // Iterates `iterable` as a .NET enumerator does: get_enumerator (ucol
        // 6), then iterator 0 until it answers 1 or 2. Answers the items'
        // descriptions joined by " | ", or IntPtr.Zero when a callback failed.
        public static IntPtr Enumerate(IntPtr iterable, IntPtr tables)
        {
            s_tables = tables;
            try
            {
                IntPtr iter = Callback<GetEnumeratorFn>(Ucol, 6)(iterable);
                if (iter == IntPtr.Zero) return IntPtr.Zero;
                try
                {
                    var next = Callback<IterNextFn>(Iter, 0);
                    var parts = new List<string>();
                    while (true)
                    {
                        IntPtr item = IntPtr.Zero;
                        VariantArg arg;
                        arg.kind = 0;
                        arg.value = IntPtr.Zero;
                        int status = next(iter, &item, &arg);
                        if (status == 1) break;
                        if (status != 0) throw new PythonErrorPending();
                        try { parts.Add(DescribeValue(Decode(&arg))); }
                        finally { PyCallbacks.DecRef(item); }
                    }
                    return Str(string.Join(" | ", parts));
                }
                finally
                {
                    PyCallbacks.DecRef(iter);
                }
            }
            catch (Exception e) { return Report(e); }
            finally { s_tables = IntPtr.Zero; }
        }

        // One callback by table and position on `target`: its status (a length
        // for the lengths, 1 for an iterator made by get_enumerator), with
        // *result a description of the item read (iterator 0, olist 0, oseq
        // 0) or the iterator made (ucol 6). `obj` is handed over as a new
        // reference where the callback consumes one.
        public static long Drive(int table, int position, IntPtr target, int index, IntPtr obj, IntPtr* result,
                                 IntPtr tables)
        {
            *result = IntPtr.Zero;
            s_tables = tables;
            try
            {
                switch (table * 100 + position)  // table and position, as 100 * table + position
                {
                    case 400:
                    {
                        IntPtr item = IntPtr.Zero;
                        VariantArg arg;
                        arg.kind = 0;
                        arg.value = IntPtr.Zero;
                        int status = Callback<IterNextFn>(Iter, 0)(target, &item, &arg);
                        if (status == 0)
                        {
                            try { *result = Str(DescribeValue(Decode(&arg))); }
                            finally { PyCallbacks.DecRef(item); }
                        }
                        else if (item != IntPtr.Zero)
                        {
                            throw new InvalidOperationException("an item came with status " + status);
                        }
                        return status;
                    }
                    case 500:
                    case 503:
                    case 504:
                    case 507:
                        return Callback<LengthFn>(Ucol, position)(target);
                    case 501:
                    case 505:
                        return Callback<LongLengthFn>(Ucol, position)(target);
                    case 502:
                        return Callback<RemoveAtFn>(Ucol, 2)(target, index);
                    case 506:
                        *result = Callback<GetEnumeratorFn>(Ucol, 6)(target);
                        return *result != IntPtr.Zero ? 1 : 0;
                    case 600:
                    case 700:
                    {
                        VariantArg arg;
                        arg.kind = 0;
                        arg.value = IntPtr.Zero;
                        int status = Callback<GetItemFn>(table, 0)(target, index, &arg);
                        if (status == 0)
                        {
                            try { *result = Str(DescribeValue(Decode(&arg))); }
                            finally { if (table == Oseq) ReleaseItem(&arg); }
                        }
                        return status;
                    }
                    case 601:
                    case 603:
                        PyCallbacks.IncRef(obj);
                        return Callback<StoreAtFn>(Olist, position)(target, index, obj);
                    case 602:
                    case 604:
                    case 605:
                    case 606:
                    case 701:
                    case 702:
                        PyCallbacks.IncRef(obj);
                        return Callback<ObjectFn>(table, position)(target, obj);
                    default:
                        throw new ArgumentException("no driver for callback " + table + "/" + position);
                }
            }
            catch (Exception e)
            {
                Report(e);
                return long.MinValue;
            }
            finally
            {
                s_tables = IntPtr.Zero;
            }
        }

        // A list made through ucol 8 (position 8, 32-bit count) or 9 (64-bit),
        // whose first `filled` slots .NET fills with the ints 0, 1, ... (writer
        // 4, olist 7). 1 with the list's reference in *list; 0 when the list
        // could not be made (the error pending, *list null).
        public static int FastList(int position, long count, int filled, IntPtr* list)
        {
            *list = IntPtr.Zero;
            try
            {
                IntPtr items = position == 8 ? Callback<FastListFn>(Ucol, 8)(checked((int)count), list)
                                             : Callback<FastLongListFn>(Ucol, 9)(count, list);
                if (*list == IntPtr.Zero) return 0;
                var write = Callback<WriteInt64Fn>(Writers, 4);
                var store = Callback<SetFastItemFn>(Olist, 7);
                for (int i = 0; i < filled; i++)
                {
                    IntPtr value = write(i);
                    if (value == IntPtr.Zero) throw new PythonErrorPending();
                    store(items, i, value);
                }
                return 1;
            }
            catch (Exception e)
            {
                Report(e);
                return 0;
            }
        }
    }
}
