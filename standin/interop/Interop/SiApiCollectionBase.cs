// Kavrin.WrpGen.Interop.SiApiCollectionBase: the cast entries of the CollectionBase
// protocol. Its items are reached through the IList protocol.
using System;
using System.Collections;
using Kavrin.WrpGen.Runtime;

namespace Kavrin.WrpGen.Interop
{
    public static unsafe class SiApiCollectionBase
    {
        const string Name = "SiApiCollectionBase.";

        public static int btp_IsAssignable(IntPtr handle) { return ClassCasts.IsAssignable(Name + "btp_IsAssignable", typeof(CollectionBase), handle); }
        public static IntPtr CreateInstanceFromPyList(IntPtr list) { return CollectionItems.NotCreated(Name, "CreateInstanceFromPyList"); }
        public static IntPtr CreateInstanceFromPySequence(IntPtr sequence) { return CollectionItems.NotCreated(Name, "CreateInstanceFromPySequence"); }
        public static int btp_TypeOf(IntPtr* result) { return InterfaceCasts.TypeOf(Name + "btp_TypeOf", typeof(CollectionBase), result); }
        public static int btp_CastTo(VariantArg* src, IntPtr* result) { return InterfaceCasts.Cast(Name + "btp_CastTo", typeof(CollectionBase), true, src, result); }
        public static int btp_ReInterpretObj(IntPtr handle, IntPtr* result) { return ClassCasts.ReInterpret(Name + "btp_ReInterpretObj", typeof(CollectionBase), handle, result); }
        public static int btp_CastAs(VariantArg* src, IntPtr* result) { return InterfaceCasts.Cast(Name + "btp_CastAs", typeof(CollectionBase), false, src, result); }
    }
}
