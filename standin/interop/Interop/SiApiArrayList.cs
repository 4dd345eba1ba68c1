// Kavrin.WrpGen.Interop.SiApiArrayList: the ArrayList protocol. A
// contiguous run to delete arrives as (lowest index, count, -1) and is one
// RemoveRange; EnsureCapacity is told the number of items about to be added.
using System;
using System.Collections;
using Kavrin.WrpGen.Runtime;

namespace Kavrin.WrpGen.Interop
{
    public static unsafe class SiApiArrayList
    {
        const string Name = "SiApiArrayList.";

        public static int SqLength(IntPtr h) { return ListCore.Length(Name, h); }
        public static void Add(IntPtr h, VariantArg* value) { ListCore.Add(Name, h, value); }
        public static int Remove(IntPtr h, VariantArg* value) { return ListCore.Remove(Name, h, value); }
        public static void Clear(IntPtr h) { ListCore.Clear(Name, h); }
        public static int SqContains(IntPtr h, VariantArg* value) { return ListCore.Contains(Name, h, value); }
        public static int SqGetItem(IntPtr h, int index, IntPtr* result) { return ListCore.GetItem(Name, h, index, result); }
        public static IntPtr SqGetItemNoCheck(IntPtr h, int index) { return ListCore.GetItemNoCheck(Name, h, index); }
        public static int SqSetItem(IntPtr h, int index, VariantArg* value) { return ListCore.SetItem(Name, h, index, value); }
        public static void SqSetItemNoChek(IntPtr h, int index, VariantArg* value) { ListCore.SetItemNoCheck(Name, "SqSetItemNoChek", h, index, value); }
        public static void Insert(IntPtr h, int index, VariantArg* value) { ListCore.Insert(Name, h, index, value); }
        public static int RemoveAt(IntPtr h, int index) { return ListCore.RemoveAt(Name, h, index); }
        public static int Pop(IntPtr h, int hasIndex, int index, IntPtr* result) { return ListCore.Pop(Name, h, hasIndex, index, result); }
        public static int SqInplaceConcat(IntPtr h, VariantArg* other) { return ListCore.InplaceConcat(Name, h, other); }
        public static void SqInplaceRepeat(IntPtr h, int count) { ListCore.InplaceRepeat(Name, h, count); }
        public static int MpSetItems(IntPtr h, VariantArg* source, int start, int count, int step) { return ListCore.SetItems(Name, h, source, start, count, step); }
        public static void MpRemoveItems(IntPtr h, int start, int count, int step) { ListCore.RemoveItems(Name, h, start, count, step, true); }
        public static void Reverse(IntPtr h) { ListCore.Reverse(Name, h); }
        public static void Sort(IntPtr h, int reverse) { ListCore.Sort(Name, h, reverse); }
        public static int IndexBy(IntPtr h, int hasStart, int start, int hasStop, int stop, VariantArg* value) { return ListCore.IndexBy(Name, h, hasStart, start, hasStop, stop, value); }
        public static int CountOf(IntPtr h, VariantArg* value) { return ListCore.CountOf(Name, h, value); }

        public static void EnsureCapacity(IntPtr h, int count)
        {
            try
            {
                CollectionItems.Enter(Name, "EnsureCapacity", "(" + count + ")");
                var list = (ArrayList)CollectionItems.Target(h);
                long wanted = (long)list.Count + count;
                if (wanted > list.Capacity)
                    list.Capacity = (int)Math.Min(wanted, int.MaxValue);
            }
            catch (Exception e) { CollectionItems.Report(e); }
        }

        public static IntPtr CreateInstanceFromPyList(IntPtr list) { return CollectionItems.NotCreated(Name, "CreateInstanceFromPyList"); }
        public static IntPtr CreateInstanceFromPySequence(IntPtr sequence) { return CollectionItems.NotCreated(Name, "CreateInstanceFromPySequence"); }
        public static int btp_IsAssignable(IntPtr handle) { return ClassCasts.IsAssignable(Name + "btp_IsAssignable", typeof(ArrayList), handle); }
        public static int btp_TypeOf(IntPtr* result) { return InterfaceCasts.TypeOf(Name + "btp_TypeOf", typeof(ArrayList), result); }
        public static int btp_CastTo(VariantArg* src, IntPtr* result) { return InterfaceCasts.Cast(Name + "btp_CastTo", typeof(ArrayList), true, src, result); }
        public static int btp_ReInterpretObj(IntPtr handle, IntPtr* result) { return ClassCasts.ReInterpret(Name + "btp_ReInterpretObj", typeof(ArrayList), handle, result); }
        public static int btp_CastAs(VariantArg* src, IntPtr* result) { return InterfaceCasts.Cast(Name + "btp_CastAs", typeof(ArrayList), false, src, result); }
    }
}
