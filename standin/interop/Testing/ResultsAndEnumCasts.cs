// Test equipment shared by the generated interop classes: the result
// records of interface and generic collection results, the cast entries
// of enumerations (values of the underlying width) and EnumBoxes.
using System;
using Kavrin.WrpGen.Runtime;

namespace Kavrin.WrpGen.Testing
{
    // An interface result: the handle and the key of its run-time type.
    public struct ObjectOutArg
    {
        public IntPtr handle;
        public IntPtr typeKey;
    }

    // A generic collection result (PyCollectionArg): kind 1 asks the module
    // to wrap the object by its run-time type where one is registered.
    public struct CollectionOutArg
    {
        public int kind;
        public IntPtr handle;
        public IntPtr typeKey;
    }

    public static unsafe class CollectionResults
    {
        public static void Write(object value, CollectionOutArg* result)
        {
            if (result == null)
                throw new ArgumentNullException("result");
            result->kind = 1;
            result->handle = value == null ? IntPtr.Zero : Handles.Alloc(value);
            result->typeKey = value == null ? IntPtr.Zero : value.GetType().TypeHandle.Value;
        }
    }

    public static unsafe class InterfaceResults
    {
        // An interface argument (the handle numbering: 0 a reference object
        // or null, 1 a value-type object).
        public static object Read(VariantArg* arg)
        {
            if (arg == null)
                throw new ArgumentNullException("arg");
            if (arg->kind == 0 || arg->kind == 1)
                return Handles.Get(arg->value);
            throw new ArgumentException("an interface argument of kind " + arg->kind);
        }

        // A stream result: a stream over a Python io object gives that
        // object back (kind 2), any other stream its handle (kind 1).
        public static void WriteStream(System.IO.Stream value, CollectionOutArg* result)
        {
            if (result == null)
                throw new ArgumentNullException("result");
            var py = value as PyRawIoStream;
            if (py != null)
            {
                result->kind = 2;
                result->handle = py.PythonObject;
                result->typeKey = IntPtr.Zero;
                return;
            }
            CollectionResults.Write(value, result);
        }

        // A generic result of the interface rule: a Python object handed in
        // for the call comes back as itself (kind 2), a .NET object as its
        // handle (kind 0, 1 for a value type) with its run-time type key.
        public static void WriteCollection(object value, CollectionOutArg* result)
        {
            if (result == null)
                throw new ArgumentNullException("result");
            var py = value as PyValue;
            if (py != null && py.Kind == 2)
            {
                result->kind = 2;
                result->handle = py.Pointer;
                result->typeKey = IntPtr.Zero;
                return;
            }
            result->kind = value != null && value.GetType().IsValueType ? 1 : 0;
            result->handle = value == null ? IntPtr.Zero : Handles.Alloc(value);
            result->typeKey = value == null ? IntPtr.Zero : value.GetType().TypeHandle.Value;
        }

        public static void Write(object value, ObjectOutArg* result)
        {
            if (result == null)
                throw new ArgumentNullException("result");
            result->handle = value == null ? IntPtr.Zero : Handles.Alloc(value);
            result->typeKey = value == null ? IntPtr.Zero : value.GetType().TypeHandle.Value;
        }
    }

    // The cast entries of an enumeration, over its values widened to long.
    // Each logs "<class>.<entry>(<argument>)" and honours the scripted faults.
    public static unsafe class EnumCasts
    {
        static string Name(object o)
        {
            return o == null ? "null" : o.GetType().FullName;
        }

        static long Value(object boxed)
        {
            return Convert.ToInt64(boxed, System.Globalization.CultureInfo.InvariantCulture);
        }

        // 1 and the value when the handle's object is a boxed value of the
        // enumeration; 0 otherwise (also for null); -1 on a failure, an
        // unknown handle among them (reported like any other).
        public static int Cast(string entry, Type target, IntPtr src, out long value)
        {
            value = 0;
            try
            {
                object obj = Handles.Get(src);
                Control.LogCall(entry + "(" + Name(obj) + ")");
                Control.Enter(entry);
                if (obj == null || obj.GetType() != target)
                    return 0;
                value = Value(obj);
                return 1;
            }
            catch (Exception e)
            {
                PyCallbacks.RaiseClrException(e);
                return -1;
            }
        }

        // A variant other than a handle of an object or boxed value casts null.
        public static int CastTo(string entry, Type target, VariantArg* src, out long value)
        {
            IntPtr handle = src == null || (src->kind != 0 && src->kind != 1) ? IntPtr.Zero : src->value;
            return Cast(entry, target, handle, out value);
        }

        // A boxed value of another type raises InvalidCastException (0).
        public static int ReInterpret(string entry, Type target, IntPtr src, out long value)
        {
            value = 0;
            try
            {
                object obj = Handles.Get(src);
                Control.LogCall(entry + "(" + Name(obj) + ")");
                Control.Enter(entry);
                if (obj == null || obj.GetType() != target)
                    throw new InvalidCastException("Unable to cast object of type '" + Name(obj) +
                                                   "' to type '" + target.FullName + "'.");
                value = Value(obj);
                return 1;
            }
            catch (Exception e)
            {
                PyCallbacks.RaiseClrException(e);
                return 0;
            }
        }

        public static int IsAssignable(string entry, Type target, IntPtr src)
        {
            try
            {
                object obj = Handles.Get(src);
                Control.LogCall(entry + "(" + Name(obj) + ")");
                Control.Enter(entry);
                return obj != null && obj.GetType() == target ? 1 : 0;
            }
            catch (Exception e)
            {
                PyCallbacks.RaiseClrException(e);
                return 0;
            }
        }

        // 1 with a handle of the boxed value (AsUniEnum) or of its type (GetType).
        public static int Boxed(string entry, Type target, long value, bool typeOnly, IntPtr* result)
        {
            try
            {
                Control.LogCall(entry + "(" + value.ToString(System.Globalization.CultureInfo.InvariantCulture) + ")");
                Control.Enter(entry);
                if (result == null)
                    throw new ArgumentNullException("result");
                object boxed = Enum.ToObject(target, value);
                *result = Handles.Alloc(typeOnly ? (object)boxed.GetType() : boxed);
                return 1;
            }
            catch (Exception e)
            {
                PyCallbacks.RaiseClrException(e);
                return 0;
            }
        }
    }

    // Test entry: a handle of a boxed value of the named enumeration.
    public static class EnumBoxes
    {
        public static IntPtr Box(IntPtr utf8TypeName, long value)
        {
            try
            {
                int n = 0;
                while (System.Runtime.InteropServices.Marshal.ReadByte(utf8TypeName, n) != 0) n++;
                byte[] bytes = new byte[n];
                System.Runtime.InteropServices.Marshal.Copy(utf8TypeName, bytes, 0, n);
                Type type = typeof(EnumBoxes).Assembly.GetType(System.Text.Encoding.UTF8.GetString(bytes), true);
                return Handles.Alloc(Enum.ToObject(type, value));
            }
            catch (Exception e)
            {
                PyCallbacks.RaiseClrException(e);
                return IntPtr.Zero;
            }
        }
    }
}
