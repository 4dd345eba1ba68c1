// Sample .NET objects for the tests of the wrapper object and of result
// wrapping: a small class hierarchy with an interface and a value type whose
// ToString, GetHashCode and Equals can be scripted and are logged in the call
// log of Control, and entries that hand objects to Python through a writer
// callback (the registered static tables, or a given function pointer).
using System;
using System.Runtime.InteropServices;
using Kavrin.WrpGen.Runtime;

namespace Kavrin.WrpGen.Testing
{
    public interface ISample
    {
        int Id { get; }
    }

    // ToString mode: 0 "<ClassName>#<id>", 1 null, 2 throws InvalidOperationException("boom").
    public class SampleBase
    {
        public int Id;
        public int ToStringMode;
        public int? Hash;

        public SampleBase(int id) { Id = id; }

        public override string ToString()
        {
            Control.LogCall(GetType().Name + ".ToString");
            switch (ToStringMode)
            {
                case 1: return null;
                case 2: throw new InvalidOperationException("boom");
                default: return GetType().Name + "#" + Id;
            }
        }

        public override int GetHashCode()
        {
            Control.LogCall(GetType().Name + ".GetHashCode");
            return Hash ?? Id;
        }

        // Equal when of the same class with the same id.
        public override bool Equals(object other)
        {
            Control.LogCall(GetType().Name + ".Equals");
            var that = other as SampleBase;
            return that != null && that.GetType() == GetType() && that.Id == Id;
        }

        public class Nested : SampleBase
        {
            public Nested(int id) : base(id) { }
        }
    }

    public class SampleDerived : SampleBase, ISample
    {
        public SampleDerived(int id) : base(id) { }
        int ISample.Id { get { return Id; } }
    }

    // Implements the interface, registered by no test.
    public class SampleOther : ISample
    {
        public int Id { get; set; }
        public override string ToString() { return "SampleOther#" + Id; }
    }

    // Each instantiation is a distinct .NET type, so that a test can use a
    // type that no earlier test has looked up.
    public class SampleFresh<T>
    {
        public override string ToString() { return "SampleFresh<" + typeof(T).Name + ">"; }
    }

    public struct SampleValue : ISample
    {
        public int Value;
        public SampleValue(int value) { Value = value; }
        public int Id { get { return Value; } }

        public override string ToString()
        {
            Control.LogCall("SampleValue.ToString");
            return "SampleValue#" + Value;
        }

        public override int GetHashCode()
        {
            Control.LogCall("SampleValue.GetHashCode");
            return Value;
        }

        public override bool Equals(object other)
        {
            Control.LogCall("SampleValue.Equals");
            return other is SampleValue && ((SampleValue)other).Value == Value;
        }
    }

    [UnmanagedFunctionPointer(CallingConvention.Cdecl)]
    public delegate IntPtr WriteTpoFn(IntPtr handle, long typeKey);

    [UnmanagedFunctionPointer(CallingConvention.Cdecl)]
    public unsafe delegate int TryWriteTpoFn(IntPtr handle, long typeKey, IntPtr* result);

    public static class Objects
    {
        static readonly Type[] s_freshArgs =
        {
            typeof(byte), typeof(sbyte), typeof(short), typeof(ushort), typeof(int), typeof(uint),
            typeof(long), typeof(ulong), typeof(float), typeof(double), typeof(decimal), typeof(char),
            typeof(bool), typeof(string), typeof(object), typeof(DateTime), typeof(TimeSpan), typeof(Guid),
        };

        static IntPtr s_lastHandle;

        // Sample kinds: 0 SampleBase, 1 SampleDerived, 2 boxed SampleValue,
        // 3 SampleOther, 4 SampleBase+Nested, 100 + i SampleFresh<T> of the
        // i-th type argument (0 to 17).
        static object MakeSample(int kind, int id)
        {
            switch (kind)
            {
                case 0: return new SampleBase(id);
                case 1: return new SampleDerived(id);
                case 2: return new SampleValue(id);
                case 3: return new SampleOther { Id = id };
                case 4: return new SampleBase.Nested(id);
            }
            if (kind >= 100 && kind < 100 + s_freshArgs.Length)
                return Activator.CreateInstance(typeof(SampleFresh<>).MakeGenericType(s_freshArgs[kind - 100]));
            throw new ArgumentOutOfRangeException("kind", kind, "unknown sample kind");
        }

        // The key of a run-time type handed with each object: one per .NET type.
        static long KeyOf(object obj)
        {
            return obj.GetType().TypeHandle.Value.ToInt64();
        }

        public static IntPtr NewSample(int kind, int id)
        {
            try { return Handles.Alloc(MakeSample(kind, id)); }
            catch (Exception e) { PyCallbacks.RaiseClrException(e); return IntPtr.Zero; }
        }

        // Scripts a SampleBase: its hash code (any value) and its ToString mode.
        public static void Script(IntPtr handle, int hash, int toStringMode)
        {
            try
            {
                var sample = Handles.Get(handle) as SampleBase;
                if (sample == null)
                    throw new ArgumentException("not a SampleBase");
                sample.Hash = hash;
                sample.ToStringMode = toStringMode;
            }
            catch (Exception e) { PyCallbacks.RaiseClrException(e); }
        }

        public static long TypeKeyOf(IntPtr handle)
        {
            try
            {
                object obj = Handles.Get(handle);
                if (obj == null)
                    throw new NullReferenceException("TypeKeyOf a null handle");
                return KeyOf(obj);
            }
            catch (Exception e) { PyCallbacks.RaiseClrException(e); return 0; }
        }

        // The handle that the last Write entry handed over.
        public static IntPtr LastHandle()
        {
            return s_lastHandle;
        }

        // A new sample handed to Python through a writer callback
        // (PyObject* fn(handle, type key)); the writer owns the handle.
        // The result is the writer's new reference, handed on to the caller.
        public static IntPtr WriteSampleWith(IntPtr writer, int kind, int id)
        {
            try
            {
                if (writer == IntPtr.Zero)
                    throw new InvalidOperationException("no writer callback");
                var fn = (WriteTpoFn)Marshal.GetDelegateForFunctionPointer(writer, typeof(WriteTpoFn));
                object obj = MakeSample(kind, id);
                IntPtr handle = Handles.Alloc(obj);
                s_lastHandle = handle;
                return fn(handle, KeyOf(obj));
            }
            catch (Exception e) { PyCallbacks.RaiseClrException(e); return IntPtr.Zero; }
        }

        // The same through int fn(handle, type key, PyObject** out).
        public static unsafe int TryWriteSampleWith(IntPtr writer, int kind, int id, IntPtr* result)
        {
            try
            {
                if (writer == IntPtr.Zero)
                    throw new InvalidOperationException("no wrapper-type lookup callback");
                var fn = (TryWriteTpoFn)Marshal.GetDelegateForFunctionPointer(writer, typeof(TryWriteTpoFn));
                object obj = MakeSample(kind, id);
                IntPtr handle = Handles.Alloc(obj);
                s_lastHandle = handle;
                return fn(handle, KeyOf(obj), result);
            }
            catch (Exception e) { PyCallbacks.RaiseClrException(e); return -1; }
        }

        // Through the registered static tables: writers (sub-table 1) entry 0,
        // wrapper-type lookup (sub-table 3) entry 0.
        public static IntPtr WriteSample(int kind, int id)
        {
            try { return WriteSampleWith(PyCallbacks.TableEntry(PyCallbacks.StaticSubTable(1), 0), kind, id); }
            catch (Exception e) { PyCallbacks.RaiseClrException(e); return IntPtr.Zero; }
        }

        public static unsafe int TryWriteSample(int kind, int id, IntPtr* result)
        {
            try { return TryWriteSampleWith(PyCallbacks.TableEntry(PyCallbacks.StaticSubTable(3), 0), kind, id, result); }
            catch (Exception e) { PyCallbacks.RaiseClrException(e); return -1; }
        }
    }
}
