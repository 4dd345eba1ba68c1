// Kavrin.WrpGen.Interop.SiApiCntList: the non-generic IList protocol, and
// ListCore, the list entries that the IList, Array and ArrayList protocols
// share. Positions arrive resolved except where Python's list counts from
// the end itself (Insert, Pop, the bounds of IndexBy); out-of-range positions
// answer status 2 without an exception. Every entry logs
// "<Class>.<entry>(<arguments>)" in the call log of the test controls.
using System;
using System.Collections;
using System.Collections.Generic;
using Kavrin.WrpGen.Runtime;
using Kavrin.WrpGen.Testing;

namespace Kavrin.WrpGen.Interop
{
    public static unsafe class ListCore
    {
        static IList Of(IntPtr handle) { return (IList)CollectionItems.Target(handle); }

        static void Enter(string cls, string entry, string arguments) { CollectionItems.Enter(cls, entry, arguments); }

        static string Args(params object[] values) { return "(" + string.Join(",", values) + ")"; }

        public static int Length(string cls, IntPtr handle)
        {
            try
            {
                Enter(cls, "SqLength", "");
                return Of(handle).Count;
            }
            catch (Exception e) { CollectionItems.Report(e); return -1; }
        }

        public static int GetItem(string cls, IntPtr handle, int index, IntPtr* result)
        {
            try
            {
                Enter(cls, "SqGetItem", Args(index));
                IList list = Of(handle);
                if (index < 0 || index >= list.Count) return 2;
                *result = CollectionItems.ToPy(list[index]);
                return 0;
            }
            catch (Exception e) { CollectionItems.Report(e); return -1; }
        }

        public static IntPtr GetItemNoCheck(string cls, IntPtr handle, int index)
        {
            try
            {
                Enter(cls, "SqGetItemNoCheck", Args(index));
                return CollectionItems.ToPy(Of(handle)[index]);
            }
            catch (Exception e) { CollectionItems.Report(e); return IntPtr.Zero; }
        }

        public static int SetItem(string cls, IntPtr handle, int index, VariantArg* value)
        {
            try
            {
                Enter(cls, "SqSetItem", Args(index, value->kind));
                IList list = Of(handle);
                if (index < 0 || index >= list.Count) return 2;
                list[index] = CollectionItems.Decode(value);
                return 0;
            }
            catch (Exception e) { CollectionItems.Report(e); return -1; }
        }

        public static void SetItemNoCheck(string cls, string entry, IntPtr handle, int index, VariantArg* value)
        {
            try
            {
                Enter(cls, entry, Args(index, value->kind));
                Of(handle)[index] = CollectionItems.Decode(value);
            }
            catch (Exception e) { CollectionItems.Report(e); }
        }

        public static void Add(string cls, IntPtr handle, VariantArg* value)
        {
            try
            {
                Enter(cls, "Add", Args(value->kind));
                Of(handle).Add(CollectionItems.Decode(value));
            }
            catch (Exception e) { CollectionItems.Report(e); }
        }

        // Python's insert: a negative index counts from the end, and the
        // position is clamped to the list.
        public static void Insert(string cls, IntPtr handle, int index, VariantArg* value)
        {
            try
            {
                Enter(cls, "Insert", Args(index, value->kind));
                IList list = Of(handle);
                object item = CollectionItems.Decode(value);
                long at = index < 0 ? (long)index + list.Count : index;
                at = Math.Max(0, Math.Min(at, list.Count));
                list.Insert((int)at, item);
            }
            catch (Exception e) { CollectionItems.Report(e); }
        }

        static int Find(IList list, object value, int start, int stop)
        {
            for (int i = start; i < stop && i < list.Count; i++)
                if (CollectionItems.ItemEquals(list[i], value)) return i;
            return -1;
        }

        public static int Remove(string cls, IntPtr handle, VariantArg* value)
        {
            try
            {
                Enter(cls, "Remove", Args(value->kind));
                IList list = Of(handle);
                int at = Find(list, CollectionItems.Decode(value), 0, list.Count);
                if (at < 0) return 0;
                list.RemoveAt(at);
                return 1;
            }
            catch (Exception e) { CollectionItems.Report(e); return 0; }
        }

        public static int RemoveAt(string cls, IntPtr handle, int index)
        {
            try
            {
                Enter(cls, "RemoveAt", Args(index));
                IList list = Of(handle);
                if (index < 0 || index >= list.Count) return 2;
                list.RemoveAt(index);
                return 0;
            }
            catch (Exception e) { CollectionItems.Report(e); return -1; }
        }

        // Python's pop: the last item without an index, a negative index
        // counted from the end. The item is made before it is removed, so a
        // failure leaves the list as it was.
        public static int Pop(string cls, IntPtr handle, int hasIndex, int index, IntPtr* result)
        {
            try
            {
                Enter(cls, "Pop", Args(hasIndex, index));
                IList list = Of(handle);
                if (list.Count == 0) return 1;
                long at = hasIndex == 0 ? list.Count - 1 : (index < 0 ? (long)index + list.Count : index);
                if (at < 0 || at >= list.Count) return 2;
                IntPtr item = CollectionItems.ToPy(list[(int)at]);
                try
                {
                    list.RemoveAt((int)at);
                }
                catch
                {
                    PyCallbacks.DecRef(item);
                    throw;
                }
                *result = item;
                return 0;
            }
            catch (Exception e) { CollectionItems.Report(e); return -1; }
        }

        public static void Clear(string cls, IntPtr handle)
        {
            try
            {
                Enter(cls, "Clear", "");
                Of(handle).Clear();
            }
            catch (Exception e) { CollectionItems.Report(e); }
        }

        // 1 when every item of the other .NET collection was appended; 0
        // (nothing done) for anything that is not a .NET enumerable.
        public static int InplaceConcat(string cls, IntPtr handle, VariantArg* other)
        {
            try
            {
                Enter(cls, "SqInplaceConcat", Args(other->kind));
                IList list = Of(handle);
                IEnumerable source = CollectionItems.SourceOf(other);
                if (source == null) return 0;
                foreach (object item in CollectionItems.Snapshot(source))
                    list.Add(item);
                return 1;
            }
            catch (Exception e) { CollectionItems.Report(e); return 0; }
        }

        public static void InplaceRepeat(string cls, IntPtr handle, int count)
        {
            try
            {
                Enter(cls, "SqInplaceRepeat", Args(count));
                IList list = Of(handle);
                if (count <= 0)
                {
                    list.Clear();
                    return;
                }
                object[] items = CollectionItems.Snapshot(list);
                if (items.Length == 0) return;
                if ((long)items.Length * count > int.MaxValue)
                    throw new OutOfMemoryException("the repeated list would be too long");
                for (int r = 1; r < count; r++)
                    foreach (object item in items)
                        list.Add(item);
            }
            catch (Exception e) { CollectionItems.Report(e); }
        }

        // 1 when the whole slice was assigned from the other .NET collection
        // (read whole first); 0 (nothing done) when its length differs or it
        // is no .NET enumerable.
        public static int SetItems(string cls, IntPtr handle, VariantArg* source, int start, int count, int step)
        {
            try
            {
                Enter(cls, "MpSetItems", Args(source->kind, start, count, step));
                IList list = Of(handle);
                IEnumerable from = CollectionItems.SourceOf(source);
                if (from == null) return 0;
                object[] items = CollectionItems.Snapshot(from);
                if (items.Length != count) return 0;
                for (int k = 0; k < count; k++)
                    list[start + k * step] = items[k];
                return 1;
            }
            catch (Exception e) { CollectionItems.Report(e); return 0; }
        }

        // `start` is the last selected index and `step` negative, so each
        // removal leaves the positions still to be removed in place; with
        // `fromFirst` a step of -1 gives the lowest index of a contiguous run.
        public static void RemoveItems(string cls, IntPtr handle, int start, int count, int step, bool fromFirst)
        {
            try
            {
                Enter(cls, "MpRemoveItems", Args(start, count, step));
                IList list = Of(handle);
                if (fromFirst && step == -1)
                {
                    var arrayList = list as ArrayList;
                    if (arrayList != null)
                    {
                        arrayList.RemoveRange(start, count);
                        return;
                    }
                    for (int k = 0; k < count; k++)
                        list.RemoveAt(start);
                    return;
                }
                for (int k = 0; k < count; k++)
                    list.RemoveAt(start + k * step);
            }
            catch (Exception e) { CollectionItems.Report(e); }
        }

        static void WriteBack(IList list, object[] items)
        {
            for (int i = 0; i < items.Length; i++)
                list[i] = items[i];
        }

        public static void Reverse(string cls, IntPtr handle)
        {
            try
            {
                Enter(cls, "Reverse", "");
                IList list = Of(handle);
                object[] items = CollectionItems.Snapshot(list);
                Array.Reverse(items);
                WriteBack(list, items);
            }
            catch (Exception e) { CollectionItems.Report(e); }
        }

        public static void Sort(string cls, IntPtr handle, int reverse)
        {
            try
            {
                Enter(cls, "Sort", Args(reverse));
                IList list = Of(handle);
                WriteBack(list, CollectionItems.Sorted(CollectionItems.Snapshot(list), reverse != 0));
            }
            catch (Exception e) { CollectionItems.Report(e); }
        }

        // Python's bounds: negative ones count from the end, then clamped.
        static int Bound(int value, int count)
        {
            long v = value < 0 ? (long)value + count : value;
            return (int)Math.Max(0, Math.Min(v, count));
        }

        public static int IndexBy(string cls, IntPtr handle, int hasStart, int start, int hasStop, int stop, VariantArg* value)
        {
            try
            {
                Enter(cls, "IndexBy", Args(hasStart, start, hasStop, stop, value->kind));
                IList list = Of(handle);
                object item = CollectionItems.Decode(value);
                int from = hasStart != 0 ? Bound(start, list.Count) : 0;
                int to = hasStop != 0 ? Bound(stop, list.Count) : list.Count;
                return Find(list, item, from, to);
            }
            catch (Exception e) { CollectionItems.Report(e); return -1; }
        }

        public static int Contains(string cls, IntPtr handle, VariantArg* value)
        {
            try
            {
                Enter(cls, "SqContains", Args(value->kind));
                return CollectionItems.Contains(Of(handle), CollectionItems.Decode(value)) ? 1 : 0;
            }
            catch (Exception e) { CollectionItems.Report(e); return -1; }
        }

        public static int CountOf(string cls, IntPtr handle, VariantArg* value)
        {
            try
            {
                Enter(cls, "CountOf", Args(value->kind));
                return CollectionItems.CountOf(Of(handle), CollectionItems.Decode(value));
            }
            catch (Exception e) { CollectionItems.Report(e); return -1; }
        }
    }

    public static unsafe class SiApiCntList
    {
        const string Name = "SiApiCntList.";

        public static int SqGetItem(IntPtr h, int index, IntPtr* result) { return ListCore.GetItem(Name, h, index, result); }
        public static IntPtr SqGetItemNoCheck(IntPtr h, int index) { return ListCore.GetItemNoCheck(Name, h, index); }
        public static int SqSetItem(IntPtr h, int index, VariantArg* value) { return ListCore.SetItem(Name, h, index, value); }
        public static void SqSetItemNoCheck(IntPtr h, int index, VariantArg* value) { ListCore.SetItemNoCheck(Name, "SqSetItemNoCheck", h, index, value); }
        public static void Add(IntPtr h, VariantArg* value) { ListCore.Add(Name, h, value); }
        public static void Insert(IntPtr h, int index, VariantArg* value) { ListCore.Insert(Name, h, index, value); }
        public static int Remove(IntPtr h, VariantArg* value) { return ListCore.Remove(Name, h, value); }
        public static int RemoveAt(IntPtr h, int index) { return ListCore.RemoveAt(Name, h, index); }
        public static int Pop(IntPtr h, int hasIndex, int index, IntPtr* result) { return ListCore.Pop(Name, h, hasIndex, index, result); }
        public static void Clear(IntPtr h) { ListCore.Clear(Name, h); }
        public static int SqInplaceConcat(IntPtr h, VariantArg* other) { return ListCore.InplaceConcat(Name, h, other); }
        public static void SqInplaceRepeat(IntPtr h, int count) { ListCore.InplaceRepeat(Name, h, count); }
        public static int MpSetItems(IntPtr h, VariantArg* source, int start, int count, int step) { return ListCore.SetItems(Name, h, source, start, count, step); }
        public static void MpRemoveItems(IntPtr h, int start, int count, int step) { ListCore.RemoveItems(Name, h, start, count, step, false); }
        public static void Reverse(IntPtr h) { ListCore.Reverse(Name, h); }
        public static void Sort(IntPtr h, int reverse) { ListCore.Sort(Name, h, reverse); }
        public static int IndexBy(IntPtr h, int hasStart, int start, int hasStop, int stop, VariantArg* value) { return ListCore.IndexBy(Name, h, hasStart, start, hasStop, stop, value); }
        public static int SqContains(IntPtr h, VariantArg* value) { return ListCore.Contains(Name, h, value); }
        public static int CountOf(IntPtr h, VariantArg* value) { return ListCore.CountOf(Name, h, value); }
        public static IntPtr CreateInstanceFromPyList(IntPtr list) { return CollectionItems.NotCreated(Name, "CreateInstanceFromPyList"); }
        public static IntPtr CreateInstanceFromPySequence(IntPtr sequence) { return CollectionItems.NotCreated(Name, "CreateInstanceFromPySequence"); }
        public static int btp_IsAssignable(VariantArg* src) { return InterfaceCasts.IsAssignable(Name + "btp_IsAssignable", typeof(IList), src); }
        public static int btp_TypeOf(IntPtr* result) { return InterfaceCasts.TypeOf(Name + "btp_TypeOf", typeof(IList), result); }
        public static int btp_CastTo(VariantArg* src, IntPtr* result) { return InterfaceCasts.Cast(Name + "btp_CastTo", typeof(IList), true, src, result); }
        public static int btp_CastAs(VariantArg* src, IntPtr* result) { return InterfaceCasts.Cast(Name + "btp_CastAs", typeof(IList), false, src, result); }
    }
}
