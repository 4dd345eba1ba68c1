// Kavrin.WrpGen.Interop.ObjectHost: the object protocol of every
// wrapper. Entries ending in Obj take the handle of a reference object, those
// ending in Stc that of a boxed value-type object. Every entry catches every
// .NET exception and reports it through the exception callback.
using System;
using Kavrin.WrpGen.Runtime;
using Kavrin.WrpGen.Testing;

namespace Kavrin.WrpGen.Interop
{
    public static class ObjectHost
    {
        static unsafe int ToStringOf(string entry, IntPtr handle, IntPtr* result)
        {
            try
            {
                Control.Enter(entry);
                object obj = Handles.Get(handle);
                if (obj == null)
                    throw new NullReferenceException("Object reference not set to an instance of an object.");
                string text = obj.ToString();
                if (text == null)
                    return 0;
                IntPtr str = PyCallbacks.MakePyStr(text);
                if (str == IntPtr.Zero)
                    return 0;  // the builder failed; its Python error is pending
                if (result != null)
                    *result = str;
                else
                    PyCallbacks.DecRef(str);
                return 1;
            }
            catch (Exception e)
            {
                PyCallbacks.RaiseClrException(e);
                return 0;
            }
        }

        // 1: *result holds a new str of obj.ToString(); 0: no string (a null
        // ToString, or a failure reported as a pending Python error).
        public static unsafe int ToStringOfObj(IntPtr handle, IntPtr* result)
        {
            return ToStringOf("ObjectHost.ToStringOfObj", handle, result);
        }

        public static unsafe int ToStringOfStc(IntPtr handle, IntPtr* result)
        {
            return ToStringOf("ObjectHost.ToStringOfStc", handle, result);
        }

        static int GetHashOf(string entry, IntPtr handle)
        {
            try
            {
                Control.Enter(entry);
                object obj = Handles.Get(handle);
                if (obj == null)
                    throw new NullReferenceException("Object reference not set to an instance of an object.");
                return obj.GetHashCode();
            }
            catch (Exception e)
            {
                PyCallbacks.RaiseClrException(e);
                return 0;
            }
        }

        public static int GetHashOfObj(IntPtr handle)
        {
            return GetHashOf("ObjectHost.GetHashOfObj", handle);
        }

        public static int GetHashOfStc(IntPtr handle)
        {
            return GetHashOf("ObjectHost.GetHashOfStc", handle);
        }

        // The object behind a VariantArg that holds a handle: kind 0 (a
        // reference object or null) or 1 (a value-type object) of the handle
        // numbering, and kind 2 when it holds a live handle. `found` is false
        // for any other value.
        static unsafe object HandleValue(VariantArg* arg, out bool found)
        {
            found = false;
            if (arg == null)
                return null;
            switch (arg->kind)
            {
                case 0:
                case 1:
                    found = true;
                    return Handles.Get(arg->value);
                case 2:
                    if (arg->value != IntPtr.Zero && Handles.IsLive(arg->value))
                    {
                        found = true;
                        return Handles.Get(arg->value);
                    }
                    return null;
                default:
                    return null;
            }
        }

        static unsafe int IsEqualsOf(string entry, IntPtr handle, VariantArg* other)
        {
            try
            {
                Control.Enter(entry);
                object obj = Handles.Get(handle);
                bool found;
                object that = HandleValue(other, out found);
                if (!found)
                    return 0;
                return object.Equals(obj, that) ? 1 : 0;
            }
            catch (Exception e)
            {
                PyCallbacks.RaiseClrException(e);
                return 0;
            }
        }

        // non-zero: .NET Equals of the object with the other handle's object
        public static unsafe int IsEqualsOfObj(IntPtr handle, VariantArg* other)
        {
            return IsEqualsOf("ObjectHost.IsEqualsOfObj", handle, other);
        }

        public static unsafe int IsEqualsOfStc(IntPtr handle, VariantArg* other)
        {
            return IsEqualsOf("ObjectHost.IsEqualsOfStc", handle, other);
        }

        // Bound, not called by the module: 1 when the object is an instance of
        // the System.Type behind the VariantArg's handle.
        public static unsafe int IsTypeOf(IntPtr handle, VariantArg* type)
        {
            try
            {
                Control.Enter("ObjectHost.IsTypeOf");
                object obj = Handles.Get(handle);
                bool found;
                Type t = HandleValue(type, out found) as Type;
                return t != null && t.IsInstanceOfType(obj) ? 1 : 0;
            }
            catch (Exception e)
            {
                PyCallbacks.RaiseClrException(e);
                return 0;
            }
        }

        // Bound, not called by the module: 1 and a new str of the full type
        // name of the object behind the VariantArg's handle; 0 otherwise.
        public static unsafe int GetTypeName(VariantArg* value, IntPtr* result)
        {
            try
            {
                Control.Enter("ObjectHost.GetTypeName");
                bool found;
                object obj = HandleValue(value, out found);
                if (obj == null || result == null)
                    return 0;
                IntPtr str = PyCallbacks.MakePyStr(obj.GetType().FullName);
                if (str == IntPtr.Zero)
                    return 0;
                *result = str;
                return 1;
            }
            catch (Exception e)
            {
                PyCallbacks.RaiseClrException(e);
                return 0;
            }
        }

        static unsafe int GetTypeOf(string entry, IntPtr handle, IntPtr* result)
        {
            try
            {
                Control.Enter(entry);
                object obj = Handles.Get(handle);
                if (obj == null)
                    throw new NullReferenceException("Object reference not set to an instance of an object.");
                if (result == null)
                    throw new ArgumentNullException("result");
                *result = Handles.Alloc(obj.GetType());
                return 1;
            }
            catch (Exception e)
            {
                PyCallbacks.RaiseClrException(e);
                return 0;
            }
        }

        // 1: *result holds a new handle of the object's System.Type
        public static unsafe int GetObjType(IntPtr handle, IntPtr* result)
        {
            return GetTypeOf("ObjectHost.GetObjType", handle, result);
        }

        public static unsafe int GetStcType(IntPtr handle, IntPtr* result)
        {
            return GetTypeOf("ObjectHost.GetStcType", handle, result);
        }

#if !KAVRIN_OMIT_OBJECTHOST_DISPOSE
        // IDisposable.Dispose of the object; an object that is not disposable
        // raises InvalidCastException (reported like every failure).
        public static void Dispose(IntPtr handle)
        {
            try
            {
                Control.Enter("ObjectHost.Dispose");
                object obj = Handles.Get(handle);
                if (obj == null)
                    throw new NullReferenceException("Object reference not set to an instance of an object.");
                ((IDisposable)obj).Dispose();
            }
            catch (Exception e)
            {
                PyCallbacks.RaiseClrException(e);
            }
        }
#endif
    }
}
