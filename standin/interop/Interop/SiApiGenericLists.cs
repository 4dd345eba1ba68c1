// The generic cores of the IList<T> and ICollection<T> interop classes
// (Kavrin.WrpGen.Generic.SiApiCntList_<tag>, SiApiCntCollection_<tag>, which
// the generator writes as one-line entries per tag). Items cross in the form
// of their element kind: a codec decodes the argument form (through the
// registered readers) and writes the result form (through the registered
// writers). The entries that move no single item (length, clear, in-place
// concatenation and repetition, slice assignment and removal, reverse, sort)
// are those of ListCore, which works on the non-generic face that every
// .NET List<T> and array also has. Every entry logs "<Class>.<entry>(...)"
// and reports any .NET exception through the exception callback.
using System;
using System.Collections;
using System.Collections.Generic;
using Kavrin.WrpGen.Runtime;
using Kavrin.WrpGen.Testing;

namespace Kavrin.WrpGen.Interop
{
    public unsafe interface IItemCodec<T>
    {
        // Writes the result form of one item through slot.
        void Write(T item, IntPtr slot);
        // Releases a result form written by Write (a Python reference).
        void Release(IntPtr slot);
    }

    public unsafe struct CodecString : IItemCodec<string>
    {
        public static string In(PyStringArg* v) { return Records.ReadString(*v); }
        public void Write(string item, IntPtr slot) { *(IntPtr*)slot = item == null ? PyCallbacks.PyNone() : CollectionItems.ToPy(item); }
        public void Release(IntPtr slot) { PyCallbacks.DecRef(*(IntPtr*)slot); *(IntPtr*)slot = IntPtr.Zero; }
    }

    public unsafe struct CodecObject : IItemCodec<object>
    {
        public static object In(VariantArg* v) { return CollectionItems.Decode(v); }
        public void Write(object item, IntPtr slot) { *(IntPtr*)slot = CollectionItems.ToPy(item); }
        public void Release(IntPtr slot) { PyCallbacks.DecRef(*(IntPtr*)slot); *(IntPtr*)slot = IntPtr.Zero; }
    }

    public unsafe struct CodecInt32 : IItemCodec<int>
    {
        public static int In(int v) { return v; }
        public void Write(int item, IntPtr slot) { *(int*)slot = item; }
        public void Release(IntPtr slot) { }
    }

    public unsafe struct CodecInt64 : IItemCodec<long>
    {
        public static long In(long v) { return v; }
        public void Write(long item, IntPtr slot) { *(long*)slot = item; }
        public void Release(IntPtr slot) { }
    }

    public unsafe struct CodecDateTime : IItemCodec<DateTime>
    {
        public static DateTime In(long v) { return DateTimes.DecodeDateTime(v); }
        public void Write(DateTime item, IntPtr slot) { DateTimes.EncodeDateTime(item, (long*)slot); }
        public void Release(IntPtr slot) { }
    }

    // A library class element: a handle both ways. The argument handle is
    // the wrapper's own (only read); a result is a new handle the caller owns.
    public unsafe struct CodecHandle<T> : IItemCodec<T> where T : class
    {
        public static T In(IntPtr v) { return v == IntPtr.Zero ? null : (T)Handles.Get(v); }
        public void Write(T item, IntPtr slot) { *(IntPtr*)slot = item == null ? IntPtr.Zero : Handles.Alloc(item); }
        public void Release(IntPtr slot) { if (*(IntPtr*)slot != IntPtr.Zero) Handles.Free(*(IntPtr*)slot); *(IntPtr*)slot = IntPtr.Zero; }
    }

    static class GenItems
    {
        public static string Args(params object[] values) { return "(" + string.Join(",", values) + ")"; }

        public static bool Same<T>(T a, T b) { return CollectionItems.ItemEquals(a, b); }
    }

    public static unsafe class GenCol<T, C> where C : struct, IItemCodec<T>
    {
        static ICollection<T> Of(IntPtr handle) { return (ICollection<T>)CollectionItems.Target(handle); }

        public static int Length(string cls, IntPtr h) { return ListCore.Length(cls, h); }

        public static void Add(string cls, IntPtr h, Func<T> item)
        {
            try
            {
                CollectionItems.Enter(cls, "Add", "");
                Of(h).Add(item());
            }
            catch (Exception e) { CollectionItems.Report(e); }
        }

        public static int Remove(string cls, IntPtr h, Func<T> item)
        {
            try
            {
                CollectionItems.Enter(cls, "Remove", "");
                ICollection<T> col = Of(h);
                T value = item();
                var list = col as IList<T>;
                if (list != null)
                {
                    for (int i = 0; i < list.Count; i++)
                        if (GenItems.Same(list[i], value)) { list.RemoveAt(i); return 1; }
                    return 0;
                }
                return col.Remove(value) ? 1 : 0;
            }
            catch (Exception e) { CollectionItems.Report(e); return 0; }
        }

        public static void Clear(string cls, IntPtr h) { ListCore.Clear(cls, h); }

        public static int InplaceConcat(string cls, IntPtr h, VariantArg* other)
        {
            try
            {
                CollectionItems.Enter(cls, "SqInplaceConcat", GenItems.Args(other->kind));
                ICollection<T> col = Of(h);
                IEnumerable source = CollectionItems.SourceOf(other);
                if (source == null) return 0;
                object[] items = CollectionItems.Snapshot(source);
                foreach (object o in items) if (!(o is T) && !(o == null && default(T) == null)) return 0;
                foreach (object o in items) col.Add((T)o);
                return 1;
            }
            catch (Exception e) { CollectionItems.Report(e); return 0; }
        }

        public static void InplaceRepeat(string cls, IntPtr h, int count)
        {
            try
            {
                CollectionItems.Enter(cls, "SqInplaceRepeat", GenItems.Args(count));
                ICollection<T> col = Of(h);
                var items = new List<T>(col);
                col.Clear();
                // An empty collection stays empty whatever the count.
                if (items.Count == 0) return;
                for (int i = 0; i < count; i++)
                    foreach (T item in items) col.Add(item);
            }
            catch (Exception e) { CollectionItems.Report(e); }
        }

        public static int Contains(string cls, IntPtr h, Func<T> item)
        {
            try
            {
                CollectionItems.Enter(cls, "SqContains", "");
                T value = item();
                foreach (T x in Of(h)) if (GenItems.Same(x, value)) return 1;
                return 0;
            }
            catch (Exception e) { CollectionItems.Report(e); return 0; }
        }

        public static int CountOf(string cls, IntPtr h, Func<T> item)
        {
            try
            {
                CollectionItems.Enter(cls, "CountOf", "");
                T value = item();
                int n = 0;
                foreach (T x in Of(h)) if (GenItems.Same(x, value)) n++;
                return n;
            }
            catch (Exception e) { CollectionItems.Report(e); return 0; }
        }
    }

    public static unsafe class GenList<T, C> where C : struct, IItemCodec<T>
    {
        static IList<T> Of(IntPtr handle) { return (IList<T>)CollectionItems.Target(handle); }

        public static int GetItem(string cls, IntPtr h, int index, IntPtr result)
        {
            try
            {
                CollectionItems.Enter(cls, "SqGetItem", GenItems.Args(index));
                IList<T> list = Of(h);
                if (index < 0 || index >= list.Count) return 2;
                default(C).Write(list[index], result);
                return 0;
            }
            catch (Exception e) { CollectionItems.Report(e); return -1; }
        }

        public static void GetItemNoCheck(string cls, IntPtr h, int index, IntPtr result)
        {
            try
            {
                CollectionItems.Enter(cls, "SqGetItemNoCheck", GenItems.Args(index));
                default(C).Write(Of(h)[index], result);
            }
            catch (Exception e) { CollectionItems.Report(e); }
        }

        public static int SetItem(string cls, IntPtr h, int index, Func<T> item)
        {
            try
            {
                CollectionItems.Enter(cls, "SqSetItem", GenItems.Args(index));
                IList<T> list = Of(h);
                T value = item();
                if (index < 0 || index >= list.Count) return 2;
                list[index] = value;
                return 0;
            }
            catch (Exception e) { CollectionItems.Report(e); return -1; }
        }

        public static void SetItemNoCheck(string cls, IntPtr h, int index, Func<T> item)
        {
            try
            {
                CollectionItems.Enter(cls, "SqSetItemNoChek", GenItems.Args(index));
                Of(h)[index] = item();
            }
            catch (Exception e) { CollectionItems.Report(e); }
        }

        // Python's insert: a negative index counts from the end; clamped.
        public static void Insert(string cls, IntPtr h, int index, Func<T> item)
        {
            try
            {
                CollectionItems.Enter(cls, "Insert", GenItems.Args(index));
                IList<T> list = Of(h);
                T value = item();
                long at = index < 0 ? (long)index + list.Count : index;
                at = Math.Max(0, Math.Min(at, list.Count));
                list.Insert((int)at, value);
            }
            catch (Exception e) { CollectionItems.Report(e); }
        }

        public static int RemoveAt(string cls, IntPtr h, int index) { return ListCore.RemoveAt(cls, h, index); }

        // Python's pop: the last item without an index, a negative index
        // counted from the end. The item is written before it is removed; a
        // failed removal releases it again.
        public static int Pop(string cls, IntPtr h, int hasIndex, int index, IntPtr result)
        {
            try
            {
                CollectionItems.Enter(cls, "Pop", GenItems.Args(hasIndex, index));
                IList<T> list = Of(h);
                if (list.Count == 0) return 1;
                long at = hasIndex == 0 ? list.Count - 1 : (index < 0 ? (long)index + list.Count : index);
                if (at < 0 || at >= list.Count) return 2;
                default(C).Write(list[(int)at], result);
                try { list.RemoveAt((int)at); }
                catch { default(C).Release(result); throw; }
                return 0;
            }
            catch (Exception e) { CollectionItems.Report(e); return -1; }
        }

        public static int InplaceConcat(string cls, IntPtr h, VariantArg* other) { return GenCol<T, C>.InplaceConcat(cls, h, other); }
        public static void InplaceRepeat(string cls, IntPtr h, int count) { GenCol<T, C>.InplaceRepeat(cls, h, count); }
        public static int SetItems(string cls, IntPtr h, VariantArg* source, int start, int count, int step) { return ListCore.SetItems(cls, h, source, start, count, step); }
        public static void RemoveItems(string cls, IntPtr h, int start, int count, int step) { ListCore.RemoveItems(cls, h, start, count, step, false); }
        public static void Reverse(string cls, IntPtr h) { ListCore.Reverse(cls, h); }
        public static void Sort(string cls, IntPtr h, int reverse) { ListCore.Sort(cls, h, reverse); }

        // Python's index bounds: negative ones count from the end, clamped.
        public static int IndexBy(string cls, IntPtr h, int hasStart, int start, int hasStop, int stop, Func<T> item)
        {
            try
            {
                CollectionItems.Enter(cls, "IndexBy", GenItems.Args(hasStart, start, hasStop, stop));
                IList<T> list = Of(h);
                T value = item();
                int n = list.Count;
                long from = hasStart != 0 ? (start < 0 ? Math.Max(0L, (long)start + n) : start) : 0;
                long to = hasStop != 0 ? (stop < 0 ? Math.Max(0L, (long)stop + n) : Math.Min(stop, n)) : n;
                for (long i = from; i < to; i++)
                    if (GenItems.Same(list[(int)i], value)) return (int)i;
                return -1;
            }
            catch (Exception e) { CollectionItems.Report(e); return -1; }
        }

        public static int CountOf(string cls, IntPtr h, Func<T> item) { return GenCol<T, C>.CountOf(cls, h, item); }
    }
}
