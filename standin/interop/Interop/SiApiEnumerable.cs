// Kavrin.WrpGen.Interop.SiApiEnumerable: a .NET IEnumerable iterated from
// Python, and the IEnumerable cast entries.
using System;
using System.Collections;
using System.Runtime.InteropServices;
using Kavrin.WrpGen.Runtime;
using Kavrin.WrpGen.Testing;

namespace Kavrin.WrpGen.Interop
{
    public static unsafe class SiApiEnumerable
    {
        const string Name = "SiApiEnumerable.";

        // A .NET result: its handle and the key of its run-time type.
        [StructLayout(LayoutKind.Sequential)]
        public struct OutArg
        {
            public IntPtr handle;
            public IntPtr typeKey;
        }

        // 0 with the enumerator (null when the enumerable gave none) in
        // *result; -1 when the call failed (exception reported).
        public static int GetEnumerator(IntPtr handle, OutArg* result)
        {
            try
            {
                Control.LogCall(Name + "GetEnumerator");
                Control.Enter(Name + "GetEnumerator");
                if (result == null)
                    throw new ArgumentNullException("result");
                object obj = Handles.Get(handle);
                if (obj == null)
                    throw new NullReferenceException("Object reference not set to an instance of an object.");
                IEnumerator enumerator = ((IEnumerable)obj).GetEnumerator();
                if (enumerator == null)
                    return 0;
                result->typeKey = new IntPtr(PyItems.TypeKeyOf(enumerator));
                result->handle = Handles.Alloc(enumerator);
                return 0;
            }
            catch (Exception e)
            {
                PyCallbacks.RaiseClrException(e);
                return -1;
            }
        }

        // Bound for the protocol to be usable; nothing in the module calls it.
        public static IntPtr CreateInstanceFromPyIterable(IntPtr iterable)
        {
            try
            {
                Control.LogCall(Name + "CreateInstanceFromPyIterable");
                throw new NotSupportedException("CreateInstanceFromPyIterable is not supported");
            }
            catch (Exception e)
            {
                PyCallbacks.RaiseClrException(e);
                return IntPtr.Zero;
            }
        }

        public static int btp_IsAssignable(VariantArg* src)
        {
            return InterfaceCasts.IsAssignable(Name + "btp_IsAssignable", typeof(IEnumerable), src);
        }

        public static int btp_TypeOf(IntPtr* result)
        {
            return InterfaceCasts.TypeOf(Name + "btp_TypeOf", typeof(IEnumerable), result);
        }

        public static int btp_CastTo(VariantArg* src, IntPtr* result)
        {
            return InterfaceCasts.Cast(Name + "btp_CastTo", typeof(IEnumerable), true, src, result);
        }

        public static int btp_CastAs(VariantArg* src, IntPtr* result)
        {
            return InterfaceCasts.Cast(Name + "btp_CastAs", typeof(IEnumerable), false, src, result);
        }
    }
}
