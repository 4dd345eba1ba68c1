// Kavrin.WrpGen.Interop.SiApiArray: the Array protocol, over any .NET
// array (its IList face, so a typed array refuses items of another type).
using System;
using System.Collections;
using Kavrin.WrpGen.Runtime;

namespace Kavrin.WrpGen.Interop
{
    public static unsafe class SiApiArray
    {
        const string Name = "SiApiArray.";

        public static int SqLength(IntPtr h) { return ListCore.Length(Name, h); }
        public static int SqContains(IntPtr h, VariantArg* value) { return ListCore.Contains(Name, h, value); }
        public static int SqGetItem(IntPtr h, int index, IntPtr* result) { return ListCore.GetItem(Name, h, index, result); }
        public static IntPtr SqGetItemNoCheck(IntPtr h, int index) { return ListCore.GetItemNoCheck(Name, h, index); }
        public static int SqSetItem(IntPtr h, int index, VariantArg* value) { return ListCore.SetItem(Name, h, index, value); }
        public static void SqSetItemNoChek(IntPtr h, int index, VariantArg* value) { ListCore.SetItemNoCheck(Name, "SqSetItemNoChek", h, index, value); }
        public static int MpSetItems(IntPtr h, VariantArg* source, int start, int count, int step) { return ListCore.SetItems(Name, h, source, start, count, step); }
        public static void Reverse(IntPtr h) { ListCore.Reverse(Name, h); }
        public static void Sort(IntPtr h, int reverse) { ListCore.Sort(Name, h, reverse); }
        public static int IndexBy(IntPtr h, int hasStart, int start, int hasStop, int stop, VariantArg* value) { return ListCore.IndexBy(Name, h, hasStart, start, hasStop, stop, value); }
        public static int CountOf(IntPtr h, VariantArg* value) { return ListCore.CountOf(Name, h, value); }
        public static IntPtr CreateInstanceFromPyList(IntPtr list) { return CollectionItems.NotCreated(Name, "CreateInstanceFromPyList"); }
        public static IntPtr CreateInstanceFromPySequence(IntPtr sequence) { return CollectionItems.NotCreated(Name, "CreateInstanceFromPySequence"); }
        public static int btp_IsAssignable(IntPtr handle) { return ClassCasts.IsAssignable(Name + "btp_IsAssignable", typeof(Array), handle); }
        public static int btp_TypeOf(IntPtr* result) { return InterfaceCasts.TypeOf(Name + "btp_TypeOf", typeof(Array), result); }
        public static int btp_CastTo(VariantArg* src, IntPtr* result) { return InterfaceCasts.Cast(Name + "btp_CastTo", typeof(Array), true, src, result); }
        public static int btp_ReInterpretObj(IntPtr handle, IntPtr* result) { return ClassCasts.ReInterpret(Name + "btp_ReInterpretObj", typeof(Array), handle, result); }
        public static int btp_CastAs(VariantArg* src, IntPtr* result) { return InterfaceCasts.Cast(Name + "btp_CastAs", typeof(Array), false, src, result); }
    }
}
