// Kavrin.WrpGen.Interop.ExchangeHost: callback registration and
// handle release. Every entry catches every .NET exception and reports it
// through the registered exception callback, then returns a neutral value.
using System;
using Kavrin.WrpGen.Runtime;
using Kavrin.WrpGen.Testing;

namespace Kavrin.WrpGen.Interop
{
    public static class ExchangeHost
    {
        // handle -> std::u16string* (made by the UTF-16 builder) of the full
        // name of the object's run-time type; IntPtr.Zero on failure.
        public static IntPtr GetTypeName(IntPtr handle)
        {
            try
            {
                Control.Enter("ExchangeHost.GetTypeName");
                object obj = Handles.Get(handle);
                if (obj == null)
                    throw new NullReferenceException("GetTypeName of a null handle");
                return PyCallbacks.MakeU16(obj.GetType().FullName);
            }
            catch (Exception e)
            {
                PyCallbacks.RaiseClrException(e);
                return IntPtr.Zero;
            }
        }

        public static void SetExceptionCallback(IntPtr callback)
        {
            try
            {
                Control.LogCall("ExchangeHost.SetExceptionCallback");
                Control.Enter("ExchangeHost.SetExceptionCallback");
                PyCallbacks.SetExceptionCallback(callback);
            }
            catch (Exception e) { PyCallbacks.RaiseClrException(e); }
        }

        public static void SetCatchAndClearErrorCallback(IntPtr callback)
        {
            try
            {
                Control.LogCall("ExchangeHost.SetCatchAndClearErrorCallback");
                Control.Enter("ExchangeHost.SetCatchAndClearErrorCallback");
                PyCallbacks.SetCatchAndClear(callback);
            }
            catch (Exception e) { PyCallbacks.RaiseClrException(e); }
        }

        public static void SetU16StrBuilderCallback(IntPtr callback)
        {
            try
            {
                Control.LogCall("ExchangeHost.SetU16StrBuilderCallback");
                Control.Enter("ExchangeHost.SetU16StrBuilderCallback");
                PyCallbacks.SetU16Builder(callback);
            }
            catch (Exception e) { PyCallbacks.RaiseClrException(e); }
        }

        public static void SetPyStrBuilderCallback(IntPtr callback)
        {
            try
            {
                Control.LogCall("ExchangeHost.SetPyStrBuilderCallback");
                Control.Enter("ExchangeHost.SetPyStrBuilderCallback");
                PyCallbacks.SetStrBuilder(callback);
            }
            catch (Exception e) { PyCallbacks.RaiseClrException(e); }
        }

        public static void SetPyUnraisableStrBuilderCallback(IntPtr callback)
        {
            try
            {
                Control.LogCall("ExchangeHost.SetPyUnraisableStrBuilderCallback");
                Control.Enter("ExchangeHost.SetPyUnraisableStrBuilderCallback");
                PyCallbacks.SetUnraisableStrBuilder(callback);
            }
            catch (Exception e) { PyCallbacks.RaiseClrException(e); }
        }

        public static void SetPyBytesBuilderCallback(IntPtr callback)
        {
            try
            {
                Control.LogCall("ExchangeHost.SetPyBytesBuilderCallback");
                Control.Enter("ExchangeHost.SetPyBytesBuilderCallback");
                PyCallbacks.SetBytesBuilder(callback);
            }
            catch (Exception e) { PyCallbacks.RaiseClrException(e); }
        }

        // table: get_none, xincref, xdecref, null
        public static void SetPyObjApiCallbacks(IntPtr table)
        {
            try
            {
                Control.LogCall("ExchangeHost.SetPyObjApiCallbacks");
                Control.Enter("ExchangeHost.SetPyObjApiCallbacks");
                PyCallbacks.SetObjApiTable(table);
            }
            catch (Exception e) { PyCallbacks.RaiseClrException(e); }
        }

        // table: 9 sub-table pointers, then null
        public static void SetPyStaticCallbacks(IntPtr table)
        {
            try
            {
                Control.LogCall("ExchangeHost.SetPyStaticCallbacks");
                Control.Enter("ExchangeHost.SetPyStaticCallbacks");
                PyCallbacks.SetStaticTable(table);
            }
            catch (Exception e) { PyCallbacks.RaiseClrException(e); }
        }

        // table: 53 sub-table pointers
        public static void SetPyGenericCallbacks(IntPtr table)
        {
            try
            {
                Control.LogCall("ExchangeHost.SetPyGenericCallbacks");
                Control.Enter("ExchangeHost.SetPyGenericCallbacks");
                PyCallbacks.SetGenericTable(table);
            }
            catch (Exception e) { PyCallbacks.RaiseClrException(e); }
        }

        // Bound but never called by the module; releases nothing.
        public static unsafe void FreePendingArgs(VariantArg* args, int count)
        {
            try
            {
                Control.Enter("ExchangeHost.FreePendingArgs");
            }
            catch (Exception e) { PyCallbacks.RaiseClrException(e); }
        }

        // Releases a reference or value-type handle (slots 11 and 12).
        public static void FreeInstance(IntPtr handle)
        {
            try
            {
                Control.Enter("ExchangeHost.FreeInstance");
                Handles.Free(handle);
            }
            catch (Exception e) { PyCallbacks.RaiseClrException(e); }
        }

        public static void InitServices()
        {
            try
            {
                Control.LogCall("ExchangeHost.InitServices");
                Control.Enter("ExchangeHost.InitServices");
                Control.NoteInitServices();
            }
            catch (Exception e) { PyCallbacks.RaiseClrException(e); }
        }

        // A new handle of the same boxed value-type object.
        public static IntPtr BoxStcTarget(IntPtr handle)
        {
            try
            {
                Control.Enter("ExchangeHost.BoxStcTarget");
                object obj = Handles.Get(handle);
                if (obj == null)
                    throw new NullReferenceException("BoxStcTarget of a null handle");
                return Handles.Alloc(obj);
            }
            catch (Exception e)
            {
                PyCallbacks.RaiseClrException(e);
                return IntPtr.Zero;
            }
        }
    }
}
