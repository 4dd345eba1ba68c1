// Kavrin.WrpGen.Interop.SiApiCntCollection: the non-generic ICollection
// protocol, and what the collection protocols share: decoding the object
// values that Python hands in (through the registered readers), making the
// Python objects of .NET items (through the registered writers and the
// object-list callbacks 8 to 10), Python's equality and ordering of items,
// and the cast entries of the class-kind protocols.
using System;
using System.Collections;
using System.Collections.Generic;
using System.Runtime.InteropServices;
using Kavrin.WrpGen.Runtime;
using static Kavrin.WrpGen.Runtime.CallbackSignatures;
using Kavrin.WrpGen.Testing;

namespace Kavrin.WrpGen.Interop
{
    // A reader or writer failed: its Python error is pending, so nothing is
    // reported; the entry answers with its failure value.
    public sealed class CollectionPyErrorPending : Exception { }

    public static unsafe class CollectionItems
    {
        [UnmanagedFunctionPointer(CallingConvention.Cdecl)]
        delegate IntPtr WriteTpoFn(IntPtr handle, long typeKey);       // writers 0
        [UnmanagedFunctionPointer(CallingConvention.Cdecl)]
        delegate IntPtr WriteClrListFn(IntPtr handle);                 // olist 8, 9, 10

        const int Readers = 0, Writers = 1, Olist = 6;

        static T Callback<T>(int table, int position) where T : class
        {
            return ObjectReaders.Callback<T>(PyCallbacks.StaticSubTable(table), table, position);
        }

        // ---- Python values to .NET ----------------------------------------------
        // An object value (kinds 0 to 9 of the object numbering).
        public static object Decode(VariantArg* arg)
        {
            if (arg == null)
                throw new ArgumentNullException("value");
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
                    if (!ObjectReaders.TryRead(arg->kind, obj, PyCallbacks.StaticSubTable(Readers), out value))
                        throw new CollectionPyErrorPending();
                    return value;
                }
                default:
                    throw new NotSupportedException("an item of object value kind " + arg->kind + " is not supported here");
            }
        }

        // Another collection handed over as a handle value (kind 0 or 1); null
        // for anything else.
        public static IEnumerable SourceOf(VariantArg* arg)
        {
            if (arg == null || (arg->kind != 0 && arg->kind != 1))
                return null;
            return Handles.Get(arg->value) as IEnumerable;
        }

        // The items of an enumerable, read whole (so that a collection can be
        // combined with itself).
        public static object[] Snapshot(IEnumerable source)
        {
            var items = new List<object>();
            foreach (object item in source)
                items.Add(item);
            return items.ToArray();
        }

        // ---- .NET items to Python -------------------------------------------------
        // A new reference; CollectionPyErrorPending when a writer failed.
        public static IntPtr ToPy(object item)
        {
            IntPtr result = MakePy(item);
            if (result == IntPtr.Zero)
                throw new CollectionPyErrorPending();
            return result;
        }

        static IntPtr MakePy(object item)
        {
            if (item == null)
                return PyCallbacks.PyNone();
            string s = item as string;
            if (s != null)
                return PyCallbacks.MakePyStr(s);
            if (item is bool) return Callback<WriteInt32Fn>(Writers, 1)((bool)item ? 1 : 0);
            if (item is int) return Callback<WriteInt32Fn>(Writers, 2)((int)item);
            if (item is short) return Callback<WriteInt32Fn>(Writers, 2)((short)item);
            if (item is sbyte) return Callback<WriteInt32Fn>(Writers, 2)((sbyte)item);
            if (item is byte) return Callback<WriteUInt32Fn>(Writers, 3)((byte)item);
            if (item is ushort) return Callback<WriteUInt32Fn>(Writers, 3)((ushort)item);
            if (item is uint) return Callback<WriteUInt32Fn>(Writers, 3)((uint)item);
            if (item is long) return Callback<WriteInt64Fn>(Writers, 4)((long)item);
            if (item is ulong) return Callback<WriteUInt64Fn>(Writers, 5)((ulong)item);
            if (item is double) return Callback<WriteDoubleFn>(Writers, 6)((double)item);
            if (item is float) return Callback<WriteDoubleFn>(Writers, 6)((float)item);
            if (item is char) return Callback<WriteCharFn>(Writers, 13)((char)item);
            if (item is decimal)
            {
                int[] bits = decimal.GetBits((decimal)item);
                uint* record = stackalloc uint[4];
                for (int i = 0; i < 4; i++) record[i] = (uint)bits[i];
                return Callback<WritePtrFn>(Writers, 7)(record);
            }
            // Nested collections become the list, array-list or array
            // wrappers; the callback owns the new handle.
            if (item is Array) return Callback<WriteClrListFn>(Olist, 10)(Handles.Alloc(item));
            if (item is ArrayList) return Callback<WriteClrListFn>(Olist, 9)(Handles.Alloc(item));
            if (item is IList) return Callback<WriteClrListFn>(Olist, 8)(Handles.Alloc(item));
            return Callback<WriteTpoFn>(Writers, 0)(Handles.Alloc(item), item.GetType().TypeHandle.Value.ToInt64());
        }

        // ---- Python's equality and ordering of items ---------------------------------
        static bool IsIntegral(object o)
        {
            return o is int || o is long || o is short || o is sbyte || o is byte || o is ushort || o is uint
                || o is ulong || o is bool || o is char;
        }

        static bool IsNumber(object o)
        {
            return IsIntegral(o) || o is double || o is float || o is decimal;
        }

        static decimal AsDecimal(object o)
        {
            if (o is bool) return (bool)o ? 1m : 0m;
            if (o is char) return (char)o;
            return Convert.ToDecimal(o, System.Globalization.CultureInfo.InvariantCulture);
        }

        static double AsDouble(object o)
        {
            if (o is bool) return (bool)o ? 1.0 : 0.0;
            if (o is char) return (char)o;
            return Convert.ToDouble(o, System.Globalization.CultureInfo.InvariantCulture);
        }

        // Numbers compare by value across their .NET types (1 == 1L == 1.0 ==
        // True), as Python's do; everything else by .NET Equals.
        public static bool ItemEquals(object a, object b)
        {
            if (a == null || b == null)
                return a == null && b == null;
            if (IsNumber(a) && IsNumber(b))
            {
                if (a is double || a is float || b is double || b is float)
                    return AsDouble(a) == AsDouble(b);
                return AsDecimal(a) == AsDecimal(b);
            }
            return a.Equals(b);
        }

        public static int Compare(object a, object b)
        {
            if (IsNumber(a) && IsNumber(b))
            {
                if (a is double || a is float || b is double || b is float)
                    return AsDouble(a).CompareTo(AsDouble(b));
                return AsDecimal(a).CompareTo(AsDecimal(b));
            }
            string sa = a as string, sb = b as string;
            if (sa != null && sb != null)
                return string.CompareOrdinal(sa, sb);
            if (a != null && b != null && a.GetType() == b.GetType() && a is IComparable)
                return ((IComparable)a).CompareTo(b);
            throw new InvalidOperationException("items of types " + TypeName(a) + " and " + TypeName(b) + " cannot be ordered");
        }

        static string TypeName(object o) { return o == null ? "null" : o.GetType().FullName; }

        // A stable sort (equal items keep their order, also when reversed).
        public static object[] Sorted(object[] items, bool reverse)
        {
            var keyed = new KeyValuePair<object, int>[items.Length];
            for (int i = 0; i < items.Length; i++) keyed[i] = new KeyValuePair<object, int>(items[i], i);
            Array.Sort(keyed, (x, y) =>
            {
                int c = Compare(x.Key, y.Key);
                if (reverse) c = -c;
                return c != 0 ? c : x.Value.CompareTo(y.Value);
            });
            var result = new object[items.Length];
            for (int i = 0; i < items.Length; i++) result[i] = keyed[i].Key;
            return result;
        }

        public static bool Contains(IEnumerable items, object value)
        {
            foreach (object item in items)
                if (ItemEquals(item, value)) return true;
            return false;
        }

        public static int CountOf(IEnumerable items, object value)
        {
            int n = 0;
            foreach (object item in items)
                if (ItemEquals(item, value)) n++;
            return n;
        }

        // ---- reporting ---------------------------------------------------------------
        public static void Report(Exception e)
        {
            if (!(e is CollectionPyErrorPending))
                PyCallbacks.RaiseClrException(e);
        }

        // Logs "<Class>.<entry><arguments>" and honours the scripted faults.
        public static void Enter(string cls, string entry, string arguments)
        {
            Control.LogCall(cls + entry + arguments);
            Control.Enter(cls + entry);
        }

        public static object Target(IntPtr handle)
        {
            object obj = Handles.Get(handle);
            if (obj == null)
                throw new NullReferenceException("Object reference not set to an instance of an object.");
            return obj;
        }

        // Bound by every collection protocol; nothing in the module calls them.
        public static IntPtr NotCreated(string cls, string entry)
        {
            try
            {
                Enter(cls, entry, "");
                throw new NotSupportedException(entry + " is not supported");
            }
            catch (Exception e)
            {
                Report(e);
                return IntPtr.Zero;
            }
        }
    }

    // Casts to a class (Array, ArrayList, CollectionBase,
    // ReadOnlyCollectionBase): the assignability test and the reinterpretation
    // take the bare handle; the casts take a handle value.
    public static unsafe class ClassCasts
    {
        public static int IsAssignable(string entry, Type target, IntPtr handle)
        {
            try
            {
                object obj = Handles.Get(handle);
                Control.LogCall(entry + "(" + (obj == null ? "null" : obj.GetType().FullName) + ")");
                Control.Enter(entry);
                return obj != null && target.IsInstanceOfType(obj) ? 1 : 0;
            }
            catch (Exception e)
            {
                PyCallbacks.RaiseClrException(e);
                return 0;
            }
        }

        // 1 with a new handle of the object (none for null); an object of
        // another class raises InvalidCastException and gives 0.
        public static int ReInterpret(string entry, Type target, IntPtr handle, IntPtr* result)
        {
            try
            {
                object obj = Handles.Get(handle);
                Control.LogCall(entry + "(" + (obj == null ? "null" : obj.GetType().FullName) + ")");
                Control.Enter(entry);
                if (result == null)
                    throw new ArgumentNullException("result");
                if (obj != null && !target.IsInstanceOfType(obj))
                    throw new InvalidCastException("Unable to cast object of type '" + obj.GetType().FullName
                                                   + "' to type '" + target.FullName + "'.");
                *result = Handles.Alloc(obj);
                return 1;
            }
            catch (Exception e)
            {
                PyCallbacks.RaiseClrException(e);
                return 0;
            }
        }
    }

    public static unsafe class SiApiCntCollection
    {
        const string Name = "SiApiCntCollection.";

        static ICollection Of(IntPtr handle) { return (ICollection)CollectionItems.Target(handle); }

        public static int SqLength(IntPtr handle)
        {
            try
            {
                CollectionItems.Enter(Name, "SqLength", "");
                return Of(handle).Count;
            }
            catch (Exception e) { CollectionItems.Report(e); return -1; }
        }

        public static int SqContains(IntPtr handle, VariantArg* value)
        {
            try
            {
                CollectionItems.Enter(Name, "SqContains", "(" + value->kind + ")");
                return CollectionItems.Contains(Of(handle), CollectionItems.Decode(value)) ? 1 : 0;
            }
            catch (Exception e) { CollectionItems.Report(e); return -1; }
        }

        public static int CountOf(IntPtr handle, VariantArg* value)
        {
            try
            {
                CollectionItems.Enter(Name, "CountOf", "(" + value->kind + ")");
                return CollectionItems.CountOf(Of(handle), CollectionItems.Decode(value));
            }
            catch (Exception e) { CollectionItems.Report(e); return -1; }
        }

        public static IntPtr CreateInstanceFromPyList(IntPtr list) { return CollectionItems.NotCreated(Name, "CreateInstanceFromPyList"); }
        public static IntPtr CreateInstanceFromPyIterable(IntPtr iterable) { return CollectionItems.NotCreated(Name, "CreateInstanceFromPyIterable"); }

        public static int btp_IsAssignable(VariantArg* src) { return InterfaceCasts.IsAssignable(Name + "btp_IsAssignable", typeof(ICollection), src); }
        public static int btp_TypeOf(IntPtr* result) { return InterfaceCasts.TypeOf(Name + "btp_TypeOf", typeof(ICollection), result); }
        public static int btp_CastTo(VariantArg* src, IntPtr* result) { return InterfaceCasts.Cast(Name + "btp_CastTo", typeof(ICollection), true, src, result); }
        public static int btp_CastAs(VariantArg* src, IntPtr* result) { return InterfaceCasts.Cast(Name + "btp_CastAs", typeof(ICollection), false, src, result); }
    }
}
