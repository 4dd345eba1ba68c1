// Kavrin.WrpGen.Interop.SiApiEnumerator: a .NET IEnumerator driven from
// Python. Items are handed over as Python objects made by the registered
// builders and writer callbacks.
using System;
using System.Collections;
using System.Runtime.InteropServices;
using Kavrin.WrpGen.Runtime;
using Kavrin.WrpGen.Testing;

namespace Kavrin.WrpGen.Interop
{
    // Makes the Python object of a .NET item: strings through the str
    // builder, Boolean, Int32, Int64 and Double through the writers
    // (sub-table 1, positions 1, 2, 4 and 6), null as None, any other object
    // through the object writer (position 0, which owns the new handle).
    // IntPtr.Zero means that the writer failed and its Python error is pending.
    public static class PyItems
    {
        [UnmanagedFunctionPointer(CallingConvention.Cdecl)]
        delegate IntPtr WriteInt32Fn(int value);

        [UnmanagedFunctionPointer(CallingConvention.Cdecl)]
        delegate IntPtr WriteInt64Fn(long value);

        [UnmanagedFunctionPointer(CallingConvention.Cdecl)]
        delegate IntPtr WriteDoubleFn(double value);

        [UnmanagedFunctionPointer(CallingConvention.Cdecl)]
        delegate IntPtr WriteTpoFn(IntPtr handle, long typeKey);

        static T Writer<T>(int position) where T : class
        {
            IntPtr fn = PyCallbacks.TableEntry(PyCallbacks.StaticSubTable(1), position);
            if (fn == IntPtr.Zero)
                throw new InvalidOperationException("no writer callback at position " + position);
            return (T)(object)Marshal.GetDelegateForFunctionPointer(fn, typeof(T));
        }

        // The key of a run-time type: one per .NET type.
        public static long TypeKeyOf(object obj)
        {
            return obj.GetType().TypeHandle.Value.ToInt64();
        }

        public static IntPtr ToPy(object item)
        {
            if (item == null)
                return PyCallbacks.PyNone();
            string s = item as string;
            if (s != null)
                return PyCallbacks.MakePyStr(s);
            if (item is bool)
                return Writer<WriteInt32Fn>(1)((bool)item ? 1 : 0);
            if (item is int)
                return Writer<WriteInt32Fn>(2)((int)item);
            if (item is long)
                return Writer<WriteInt64Fn>(4)((long)item);
            if (item is double)
                return Writer<WriteDoubleFn>(6)((double)item);
            IntPtr handle = Handles.Alloc(item);
            return Writer<WriteTpoFn>(0)(handle, TypeKeyOf(item));
        }
    }

    public static unsafe class SiApiEnumerator
    {
        const string Name = "SiApiEnumerator.";

        // 0: *item holds the next item (a new reference); 1: exhausted;
        // 2: failure (the exception reported, or the writer's error pending).
        public static int MoveNext(IntPtr handle, IntPtr* item)
        {
            try
            {
                Control.Enter(Name + "MoveNext");
                if (item == null)
                    throw new ArgumentNullException("item");
                object obj = Handles.Get(handle);
                if (obj == null)
                    throw new NullReferenceException("Object reference not set to an instance of an object.");
                var enumerator = (IEnumerator)obj;
                if (!enumerator.MoveNext())
                    return 1;
                IntPtr made = PyItems.ToPy(enumerator.Current);
                if (made == IntPtr.Zero)
                    return 2;
                *item = made;
                return 0;
            }
            catch (Exception e)
            {
                PyCallbacks.RaiseClrException(e);
                return 2;
            }
        }

        public static int btp_IsAssignable(VariantArg* src)
        {
            return InterfaceCasts.IsAssignable(Name + "btp_IsAssignable", typeof(IEnumerator), src);
        }

        public static int btp_TypeOf(IntPtr* result)
        {
            return InterfaceCasts.TypeOf(Name + "btp_TypeOf", typeof(IEnumerator), result);
        }

        public static int btp_CastTo(VariantArg* src, IntPtr* result)
        {
            return InterfaceCasts.Cast(Name + "btp_CastTo", typeof(IEnumerator), true, src, result);
        }

        public static int btp_CastAs(VariantArg* src, IntPtr* result)
        {
            return InterfaceCasts.Cast(Name + "btp_CastAs", typeof(IEnumerator), false, src, result);
        }
    }
}
