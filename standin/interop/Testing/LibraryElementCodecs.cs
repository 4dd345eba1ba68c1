// The item codecs of the generic interop classes over the library's
// enumeration and interface element types (the class ones are
// GenericCodecs.Handle<T> and CodecHandle<T>).
using System;
using System.Collections.Generic;
using System.Globalization;
using Kavrin.WrpGen.Generic;
using Kavrin.WrpGen.Runtime;
using Kavrin.WrpGen.Testing;

namespace Kavrin.WrpGen.Generic
{
    // An enumeration element of an array, List<T> or read-only collection: the
    // entry's value is the int32 value (widened into the record word), and an
    // element goes back as its value; Python's ordering is that of the values.
    public sealed class GenericEnumCodec<T> : GenericCodec<T> where T : struct
    {
        public static readonly GenericEnumCodec<T> Instance = new GenericEnumCodec<T>();

        public override T Decode(IntPtr record) { return (T)Enum.ToObject(typeof(T), record.ToInt32()); }
        public override IntPtr Encode(T value) { return (IntPtr)Convert.ToInt32(value, CultureInfo.InvariantCulture); }
        public override bool Same(T a, T b) { return EqualityComparer<T>.Default.Equals(a, b); }
        public override int Compare(T a, T b)
        {
            return Convert.ToInt64(a, CultureInfo.InvariantCulture).CompareTo(Convert.ToInt64(b, CultureInfo.InvariantCulture));
        }
        public override string Text(IntPtr record) { return Decode(record).ToString(); }
    }
}

namespace Kavrin.WrpGen.Interop
{
    // An interface element of an IList<T> or ICollection<T>: the argument is
    // a handle VariantArg (the wrapper's own handle, only read); a result is a
    // new handle, which the caller owns, with its run-time type key.
    public unsafe struct CodecInterface<T> : IItemCodec<T> where T : class
    {
        public static T In(VariantArg* v) { return v == null ? null : (T)Handles.Get(v->value); }
        public void Write(T item, IntPtr slot) { InterfaceResults.Write(item, (ObjectOutArg*)slot); }
        public void Release(IntPtr slot)
        {
            var r = (ObjectOutArg*)slot;
            if (r->handle != IntPtr.Zero) Handles.Free(r->handle);
            r->handle = IntPtr.Zero;
            r->typeKey = IntPtr.Zero;
        }
    }
}
