// Kavrin.WrpGen.Interop.SiApiDisposable: the IDisposable protocol (cast
// entries only; Dispose itself goes through ObjectHost.Dispose), and the cast
// entries that the three interface protocols share.
using System;
using Kavrin.WrpGen.Runtime;
using Kavrin.WrpGen.Testing;

namespace Kavrin.WrpGen.Interop
{
    // Casts to an interface, over a VariantArg of the handle numbering (kind 0
    // a reference object or null, kind 1 a value-type object). Every entry logs
    // "<Class>.<entry>(<kind>,<run-time type or null>)", honours the scripted
    // faults and results of the test controls, and reports every exception.
    public static unsafe class InterfaceCasts
    {
        static string Describe(VariantArg* src, out object obj)
        {
            obj = null;
            if (src == null)
                return "(none)";
            if (src->kind == 0 || src->kind == 1)
                obj = Handles.Get(src->value);
            return "(" + src->kind + "," + (obj == null ? "null" : obj.GetType().FullName) + ")";
        }

        // non-zero when the object can be seen as `target`; 0 for null.
        public static int IsAssignable(string entry, Type target, VariantArg* src)
        {
            try
            {
                object obj;
                string what = Describe(src, out obj);
                Control.LogCall(entry + what);
                Control.Enter(entry);
                return obj != null && target.IsInstanceOfType(obj) ? 1 : 0;
            }
            catch (Exception e)
            {
                PyCallbacks.RaiseClrException(e);
                return 0;
            }
        }

        // 1 with *result the handle of the interface's System.Type.
        public static int TypeOf(string entry, Type target, IntPtr* result)
        {
            try
            {
                Control.LogCall(entry);
                Control.Enter(entry);
                if (result == null)
                    throw new ArgumentNullException("result");
                *result = Handles.Alloc(target);
                return 1;
            }
            catch (Exception e)
            {
                PyCallbacks.RaiseClrException(e);
                return 0;
            }
        }

        // An object of the interface gives 1 and a new handle; any other
        // object gives 0. A null object gives 1 (a null result) to CastTo and
        // 0 to CastAs. A failure is reported and gives -1.
        public static int Cast(string entry, Type target, bool strict, VariantArg* src, IntPtr* result)
        {
            try
            {
                object obj;
                string what = Describe(src, out obj);
                Control.LogCall(entry + what);
                Control.Enter(entry);
                if (result == null)
                    throw new ArgumentNullException("result");
                int scripted;
                bool withObject;
                if (Protocols.TakeScriptedCast(entry, out scripted, out withObject))
                {
                    *result = withObject && obj != null ? Handles.Alloc(obj) : IntPtr.Zero;
                    return scripted;
                }
                if (obj == null)
                    return strict ? 1 : 0;
                if (!target.IsInstanceOfType(obj))
                    return 0;
                *result = Handles.Alloc(obj);
                return 1;
            }
            catch (Exception e)
            {
                PyCallbacks.RaiseClrException(e);
                return -1;
            }
        }
    }

    public static unsafe class SiApiDisposable
    {
        const string Name = "SiApiDisposable.";

        public static int btp_IsAssignable(VariantArg* src)
        {
            return InterfaceCasts.IsAssignable(Name + "btp_IsAssignable", typeof(IDisposable), src);
        }

        public static int btp_TypeOf(IntPtr* result)
        {
            return InterfaceCasts.TypeOf(Name + "btp_TypeOf", typeof(IDisposable), result);
        }

        public static int btp_CastTo(VariantArg* src, IntPtr* result)
        {
            return InterfaceCasts.Cast(Name + "btp_CastTo", typeof(IDisposable), true, src, result);
        }

        public static int btp_CastAs(VariantArg* src, IntPtr* result)
        {
            return InterfaceCasts.Cast(Name + "btp_CastAs", typeof(IDisposable), false, src, result);
        }
    }
}
