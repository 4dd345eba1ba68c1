// The generic collection cores behind the generated interop classes
// Kavrin.WrpGen.Generic.SiApiArray_<tag>, SiApiList_<tag> and
// SiApiReadOnlyCollection_<tag> (cs/GenericArrays.gen.cs): the element codecs
// of the element forms, the list entries over a real T[], List<T> or
// ReadOnlyCollection<T>, and the cast entries; and the test entries
// Kavrin.WrpGen.Testing.GenericArrays that make such collections.
//
// Every entry logs "<Class>.<entry>(<arguments>)" in the call log, honours
// the scripted faults of the test controls, and reports every exception
// through the exception callback. Positions arrive resolved except where
// Python's list counts from the end itself (Insert, Pop, the bounds of
// IndexBy); out-of-range positions answer status 2 without an exception.
using System;
using System.Collections;
using System.Collections.Generic;
using System.Collections.ObjectModel;
using System.IO;
using System.Runtime.InteropServices;
using System.Text;
using Kavrin.WrpGen.Interop;
using Kavrin.WrpGen.Runtime;

namespace Kavrin.WrpGen.Generic
{
    // How one element form crosses: the entry's value record to .NET, an
    // element to a ready Python object, and Python's equality and ordering.
    public abstract class GenericCodec<T>
    {
        public abstract T Decode(IntPtr record);
        public abstract IntPtr Encode(T value);
        public abstract bool Same(T a, T b);
        public abstract int Compare(T a, T b);
        public abstract string Text(IntPtr record);
    }

    public static class GenericCodecs
    {
        public static readonly GenericCodec<string> String = new StringCodec();
        public static readonly GenericCodec<byte[]> Bytes = new BytesCodec();

        sealed unsafe class StringCodec : GenericCodec<string>
        {
            public override string Decode(IntPtr record) { return Records.ReadString(*(PyStringArg*)record); }
            public override IntPtr Encode(string value) { return PyCallbacks.MakePyStr(value); }
            public override bool Same(string a, string b) { return string.Equals(a, b, StringComparison.Ordinal); }
            public override int Compare(string a, string b) { return string.CompareOrdinal(a, b); }
            public override string Text(IntPtr record)
            {
                string s = Decode(record);
                return s == null ? "null" : "'" + s + "'";
            }
        }

        // A library class element: the entry's value is the element's handle
        // (the wrapper's own, only read; zero for null) and an element goes
        // back as a new handle that the caller owns. Equality is that of the
        // IList<T> cores; the ordering is .NET's default one.
        public sealed class Handle<T> : GenericCodec<T> where T : class
        {
            public static readonly Handle<T> Instance = new Handle<T>();

            public override T Decode(IntPtr record) { return record == IntPtr.Zero ? null : (T)Handles.Get(record); }
            public override IntPtr Encode(T value) { return value == null ? IntPtr.Zero : Handles.Alloc(value); }
            public override bool Same(T a, T b) { return CollectionItems.ItemEquals(a, b); }
            public override int Compare(T a, T b) { return Comparer<T>.Default.Compare(a, b); }
            public override string Text(IntPtr record)
            {
                T v = Decode(record);
                return v == null ? "null" : v.GetType().Name;
            }
        }

        sealed unsafe class BytesCodec : GenericCodec<byte[]>
        {
            public override byte[] Decode(IntPtr record)
            {
                PyBytesArg* arg = (PyBytesArg*)record;
                if (arg->length < 0) return null;
                var data = new byte[arg->length];
                if (arg->length > 0) Marshal.Copy(arg->data, data, 0, arg->length);
                return data;
            }
            public override IntPtr Encode(byte[] value) { return PyCallbacks.MakePyBytes(value); }
            public override bool Same(byte[] a, byte[] b)
            {
                if (a == null || b == null) return a == b;
                if (a.Length != b.Length) return false;
                for (int i = 0; i < a.Length; i++)
                    if (a[i] != b[i]) return false;
                return true;
            }
            public override int Compare(byte[] a, byte[] b)
            {
                if (a == null || b == null) return a == null ? (b == null ? 0 : -1) : 1;
                for (int i = 0; i < a.Length && i < b.Length; i++)
                    if (a[i] != b[i]) return a[i].CompareTo(b[i]);
                return a.Length.CompareTo(b.Length);
            }
            public override string Text(IntPtr record)
            {
                byte[] b = Decode(record);
                return b == null ? "null" : "b" + b.Length;
            }
        }
    }

    // The list entries over any IList<T>; arrays use the fixed-length subset.
    public unsafe class GenericListCore<T>
    {
        readonly string cls;
        readonly GenericCodec<T> codec;

        public GenericListCore(string cls, GenericCodec<T> codec)
        {
            this.cls = cls;
            this.codec = codec;
        }

        static IList<T> Of(IntPtr handle)
        {
            object obj = Handles.Get(handle);
            if (obj == null) throw new NullReferenceException("Object reference not set to an instance of an object.");
            return (IList<T>)obj;
        }

        void Enter(string entry, params object[] args)
        {
            CollectionItems.Enter(cls, entry, "(" + string.Join(",", args) + ")");
        }

        static void Report(Exception e) { CollectionItems.Report(e); }

        int Find(IList<T> list, T value, int start, int stop)
        {
            for (int i = Math.Max(start, 0); i < stop && i < list.Count; i++)
                if (codec.Same(list[i], value)) return i;
            return -1;
        }

        public int Length(IntPtr h)
        {
            try { Enter("SqLength"); return Of(h).Count; }
            catch (Exception e) { Report(e); return -1; }
        }

        public int Contains(IntPtr h, IntPtr v)
        {
            try
            {
                Enter("SqContains", codec.Text(v));
                IList<T> list = Of(h);
                return Find(list, codec.Decode(v), 0, list.Count) >= 0 ? 1 : 0;
            }
            catch (Exception e) { Report(e); return 0; }
        }

        public int GetItem(IntPtr h, int index, IntPtr* result)
        {
            try
            {
                Enter("SqGetItem", index);
                IList<T> list = Of(h);
                if (index < 0 || index >= list.Count) return 2;
                *result = codec.Encode(list[index]);
                return 0;
            }
            catch (Exception e) { Report(e); return -1; }
        }

        public IntPtr GetItemNoCheck(IntPtr h, int index)
        {
            try { Enter("SqGetItemNoCheck", index); return codec.Encode(Of(h)[index]); }
            catch (Exception e) { Report(e); return IntPtr.Zero; }
        }

        public int SetItem(IntPtr h, int index, IntPtr v)
        {
            try
            {
                Enter("SqSetItem", index, codec.Text(v));
                IList<T> list = Of(h);
                if (index < 0 || index >= list.Count) return 2;
                list[index] = codec.Decode(v);
                return 0;
            }
            catch (Exception e) { Report(e); return -1; }
        }

        public void SetItemNoCheck(IntPtr h, int index, IntPtr v)
        {
            try { Enter("SqSetItemNoChek", index, codec.Text(v)); Of(h)[index] = codec.Decode(v); }
            catch (Exception e) { Report(e); }
        }

        // Another collection of the same element type, copied first (so that
        // a collection assigned into itself reads its old items); null when
        // the source is not one.
        static List<T> SourceItems(VariantArg* source)
        {
            if (source == null || (source->kind != 0 && source->kind != 1)) return null;
            var items = Handles.Get(source->value) as IEnumerable<T>;
            return items == null ? null : new List<T>(items);
        }

        public int SetItems(IntPtr h, VariantArg* source, int start, int count, int step)
        {
            try
            {
                Enter("MpSetItems", source == null ? -1 : source->kind, start, count, step);
                IList<T> list = Of(h);
                List<T> items = SourceItems(source);
                if (items == null || items.Count != count) return 0;
                for (int k = 0; k < count; k++) list[start + k * step] = items[k];
                return 1;
            }
            catch (Exception e) { Report(e); return 0; }
        }

        public void Reverse(IntPtr h)
        {
            try
            {
                Enter("Reverse");
                IList<T> list = Of(h);
                for (int i = 0, j = list.Count - 1; i < j; i++, j--)
                {
                    T t = list[i];
                    list[i] = list[j];
                    list[j] = t;
                }
            }
            catch (Exception e) { Report(e); }
        }

        public void Sort(IntPtr h, int reverse)
        {
            try
            {
                Enter("Sort", reverse);
                IList<T> list = Of(h);
                var items = new List<T>(list);
                // a stable sort, as Python's
                var order = new List<int>();
                for (int i = 0; i < items.Count; i++) order.Add(i);
                order.Sort((a, b) =>
                {
                    int c = codec.Compare(items[a], items[b]);
                    if (reverse != 0) c = -c;
                    return c != 0 ? c : a.CompareTo(b);
                });
                for (int i = 0; i < items.Count; i++) list[i] = items[order[i]];
            }
            catch (Exception e) { Report(e); }
        }

        // Python's bounds: negative values count from the end; both clamped.
        public int IndexBy(IntPtr h, int hasStart, int start, int hasStop, int stop, IntPtr v)
        {
            try
            {
                Enter("IndexBy", hasStart, start, hasStop, stop, codec.Text(v));
                IList<T> list = Of(h);
                int n = list.Count;
                long from = hasStart != 0 ? start : 0, to = hasStop != 0 ? stop : n;
                if (from < 0) from = Math.Max(0, from + n);
                if (to < 0) to = Math.Max(0, to + n);
                return Find(list, codec.Decode(v), (int)Math.Min(from, n), (int)Math.Min(to, n));
            }
            catch (Exception e) { Report(e); return -1; }
        }

        public int CountOf(IntPtr h, IntPtr v)
        {
            try
            {
                Enter("CountOf", codec.Text(v));
                T value = codec.Decode(v);
                int count = 0;
                foreach (T item in Of(h))
                    if (codec.Same(item, value)) count++;
                return count;
            }
            catch (Exception e) { Report(e); return -1; }
        }

        public void Add(IntPtr h, IntPtr v)
        {
            try { Enter("Add", codec.Text(v)); Of(h).Add(codec.Decode(v)); }
            catch (Exception e) { Report(e); }
        }

        public int Remove(IntPtr h, IntPtr v)
        {
            try
            {
                Enter("Remove", codec.Text(v));
                IList<T> list = Of(h);
                int at = Find(list, codec.Decode(v), 0, list.Count);
                if (at < 0) return 0;
                list.RemoveAt(at);
                return 1;
            }
            catch (Exception e) { Report(e); return 0; }
        }

        public void Clear(IntPtr h)
        {
            try { Enter("Clear"); Of(h).Clear(); }
            catch (Exception e) { Report(e); }
        }

        public void Insert(IntPtr h, int index, IntPtr v)
        {
            try
            {
                Enter("Insert", index, codec.Text(v));
                IList<T> list = Of(h);
                T item = codec.Decode(v);
                long at = index < 0 ? (long)index + list.Count : index;
                list.Insert((int)Math.Max(0, Math.Min(at, list.Count)), item);
            }
            catch (Exception e) { Report(e); }
        }

        public int RemoveAt(IntPtr h, int index)
        {
            try
            {
                Enter("RemoveAt", index);
                IList<T> list = Of(h);
                if (index < 0 || index >= list.Count) return 2;
                list.RemoveAt(index);
                return 0;
            }
            catch (Exception e) { Report(e); return -1; }
        }

        public int Pop(IntPtr h, int hasIndex, int index, IntPtr* result)
        {
            try
            {
                Enter("Pop", hasIndex, index);
                IList<T> list = Of(h);
                if (list.Count == 0) return 1;
                long at = hasIndex != 0 ? index : list.Count - 1;
                if (at < 0) at += list.Count;
                if (at < 0 || at >= list.Count) return 2;
                // removed first, so that a failed removal leaves no element
                // form (a new handle or reference) behind
                T item = list[(int)at];
                list.RemoveAt((int)at);
                *result = codec.Encode(item);
                return 0;
            }
            catch (Exception e) { Report(e); return -1; }
        }

        public int InplaceConcat(IntPtr h, VariantArg* source)
        {
            try
            {
                Enter("SqInplaceConcat", source == null ? -1 : source->kind);
                List<T> items = SourceItems(source);
                if (items == null) return 0;
                IList<T> list = Of(h);
                foreach (T item in items) list.Add(item);
                return 1;
            }
            catch (Exception e) { Report(e); return 0; }
        }

        public void InplaceRepeat(IntPtr h, int count)
        {
            try
            {
                Enter("SqInplaceRepeat", count);
                IList<T> list = Of(h);
                if (count <= 0) { list.Clear(); return; }
                if (list.Count == 0) return;
                var items = new List<T>(list);
                for (int r = 1; r < count; r++)
                    foreach (T item in items) list.Add(item);
            }
            catch (Exception e) { Report(e); }
        }

        // A contiguous run (step -1) arrives as its lowest index; any other
        // step as the highest selected index, walking down.
        public void RemoveItems(IntPtr h, int start, int count, int step)
        {
            try
            {
                Enter("MpRemoveItems", start, count, step);
                IList<T> list = Of(h);
                if (step == -1)
                {
                    for (int k = 0; k < count; k++) list.RemoveAt(start);
                    return;
                }
                for (int k = 0; k < count; k++) list.RemoveAt(start + k * step);
            }
            catch (Exception e) { Report(e); }
        }

        public void EnsureCapacity(IntPtr h, int count)
        {
            try
            {
                Enter("EnsureCapacity", count);
                var list = Of(h) as List<T>;
                if (list != null && count > 0 && list.Count + (long)count > list.Capacity)
                    list.Capacity = list.Count + count;
            }
            catch (Exception e) { Report(e); }
        }
    }

    public unsafe class GenericArrayCore<T> : GenericListCore<T>
    {
        public GenericArrayCore(string cls, GenericCodec<T> codec) : base(cls, codec) { }
    }

    // The cast entries of a generic collection class; the cast as takes a
    // bare reference-object handle.
    public static unsafe class GenericCasts
    {
        public static int TypeOf(string cls, Type target, IntPtr* result)
        {
            return InterfaceCasts.TypeOf(cls + "btp_TypeOf", target, result);
        }
        public static int CastTo(string cls, Type target, VariantArg* src, IntPtr* result)
        {
            return InterfaceCasts.Cast(cls + "btp_CastTo", target, true, src, result);
        }
        public static int CastAs(string cls, Type target, IntPtr src, IntPtr* result)
        {
            VariantArg arg;
            arg.kind = 0;
            arg.value = src;
            return InterfaceCasts.Cast(cls + "btp_CastAs", target, false, &arg, result);
        }
        public static int ReInterpret(string cls, Type target, IntPtr src, IntPtr* result)
        {
            return ClassCasts.ReInterpret(cls + "btp_ReInterpretObj", target, src, result);
        }
        public static int IsAssignable(string cls, Type target, IntPtr handle)
        {
            return ClassCasts.IsAssignable(cls + "btp_IsAssignable", target, handle);
        }
    }
}

namespace Kavrin.WrpGen.Testing
{
    public static unsafe class GenericArrays
    {
        static byte[] Latin1(string s)
        {
            if (s == null) return null;
            var b = new byte[s.Length];
            for (int i = 0; i < s.Length; i++) b[i] = (byte)s[i];
            return b;
        }

        // Kinds: 0 string[], 1 byte[][] (items as latin-1 str), 2 int[],
        // 3 Guid[] (items as str), 4 object[], 5 Stream[] (MemoryStreams of
        // latin-1 str), 6 List<string>, 7 ReadOnlyCollection<string>,
        // 8 List<int>, 9 List<MailMessage> (a new message per item, the
        // item its subject; None a null item). Items are object values, as
        // for Collections.Make.
        public static IntPtr Make(int kind, VariantArg* items, int count)
        {
            try
            {
                var values = new List<object>();
                for (int i = 0; i < count; i++) values.Add(CollectionItems.Decode(items + i));
                object made;
                switch (kind)
                {
                    case 0: made = values.ConvertAll(v => (string)v).ToArray(); break;
                    case 1: made = values.ConvertAll(v => Latin1((string)v)).ToArray(); break;
                    case 2: made = values.ConvertAll(v => Convert.ToInt32(v)).ToArray(); break;
                    case 3: made = values.ConvertAll(v => new Guid((string)v)).ToArray(); break;
                    case 4: made = values.ToArray(); break;
                    case 5: made = values.ConvertAll(v => (Stream)new MemoryStream(Latin1((string)v))).ToArray(); break;
                    case 6: made = values.ConvertAll(v => (string)v); break;
                    case 7: made = new ReadOnlyCollection<string>(values.ConvertAll(v => (string)v)); break;
                    case 8: made = values.ConvertAll(v => Convert.ToInt32(v)); break;
                    case 9:
                        made = values.ConvertAll(v => v == null ? null : new global::Kavrin.Email.MailMessage { Subject = (string)v });
                        break;
                    default: throw new ArgumentOutOfRangeException("kind", kind, "unknown generic collection kind");
                }
                return Handles.Alloc(made);
            }
            catch (Exception e)
            {
                CollectionItems.Report(e);
                return IntPtr.Zero;
            }
        }

        // The subjects of the messages of a message collection, in Python's
        // list notation ("['a', None]"); a null item is "null".
        public static IntPtr Subjects(IntPtr handle)
        {
            try
            {
                var parts = new List<string>();
                foreach (global::Kavrin.Email.MailMessage m in (IEnumerable<global::Kavrin.Email.MailMessage>)Handles.Get(handle))
                    parts.Add(m == null ? "null" : m.Subject == null ? "None" : "'" + m.Subject + "'");
                return PyCallbacks.MakePyStr("[" + string.Join(", ", parts) + "]");
            }
            catch (Exception e)
            {
                CollectionItems.Report(e);
                return IntPtr.Zero;
            }
        }
    }
}
