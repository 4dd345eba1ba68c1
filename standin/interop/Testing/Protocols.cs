// Test entries for the disposable, enumerator and enumerable protocols:
// sample disposables that count their Dispose calls, sample enumerables and
// enumerators, scripted results of the protocols' cast entries, and an entry
// that reports what .NET received for an IEnumerable argument.
using System;
using System.Collections;
using System.Collections.Generic;
using System.Runtime.InteropServices;
using System.Text;
using Kavrin.WrpGen.Runtime;

namespace Kavrin.WrpGen.Testing
{
    public class RecordingDisposable : IDisposable
    {
        public int DisposeCount;

        public void Dispose()
        {
            Control.LogCall("RecordingDisposable.Dispose");
            DisposeCount++;
        }
    }

    // Yields 1 and 2, then throws InvalidOperationException("enumeration failed").
    public class ThrowingEnumerable : IEnumerable
    {
        public IEnumerator GetEnumerator()
        {
            yield return 1;
            yield return 2;
            throw new InvalidOperationException("enumeration failed");
        }
    }

    // GetEnumerator returns null.
    public class NullEnumerable : IEnumerable
    {
        public IEnumerator GetEnumerator() { return null; }
    }

    public static unsafe class Protocols
    {
        [UnmanagedFunctionPointer(CallingConvention.Cdecl)]
        delegate IntPtr GetEnumeratorFn(IntPtr iterable);                    // ucol 6

        [UnmanagedFunctionPointer(CallingConvention.Cdecl)]
        delegate int IterNextFn(IntPtr iter, IntPtr* item, VariantArg* arg);  // iterator 0

        [UnmanagedFunctionPointer(CallingConvention.Cdecl)]
        delegate int ReadStringFn(IntPtr obj, PyStringArg* arg);             // readers 0

        static readonly object s_lock = new object();
        static readonly Dictionary<string, KeyValuePair<int, bool>> s_casts =
            new Dictionary<string, KeyValuePair<int, bool>>();

        static IntPtr Report(Exception e)
        {
            PyCallbacks.RaiseClrException(e);
            return IntPtr.Zero;
        }

        // ---- scripted cast results ------------------------------------------------
        // The next call of the named cast entry ("SiApiEnumerable.btp_CastTo")
        // returns `status` without an error; withObject != 0 also hands out a
        // new handle of the source object (none for a null source).
        public static void ScriptCast(IntPtr utf8Entry, int status, int withObject)
        {
            try
            {
                string entry = Marshal.PtrToStringAnsi(utf8Entry);
                if (string.IsNullOrEmpty(entry))
                    throw new ArgumentNullException("entry");
                lock (s_lock)
                    s_casts[entry] = new KeyValuePair<int, bool>(status, withObject != 0);
            }
            catch (Exception e) { Report(e); }
        }

        public static void ClearScripts()
        {
            lock (s_lock)
                s_casts.Clear();
        }

        public static bool TakeScriptedCast(string entry, out int status, out bool withObject)
        {
            lock (s_lock)
            {
                KeyValuePair<int, bool> script;
                if (s_casts.TryGetValue(entry, out script))
                {
                    s_casts.Remove(entry);
                    status = script.Key;
                    withObject = script.Value;
                    return true;
                }
            }
            status = 0;
            withObject = false;
            return false;
        }

        // ---- samples ------------------------------------------------------------------
        public static IntPtr NewDisposable()
        {
            try { return Handles.Alloc(new RecordingDisposable()); }
            catch (Exception e) { return Report(e); }
        }

        public static int DisposeCount(IntPtr handle)
        {
            try { return ((RecordingDisposable)Handles.Get(handle)).DisposeCount; }
            catch (Exception e) { Report(e); return -1; }
        }

        // 0 a List<object> of "a", 1, true, 2.5, null, 2^40; 1 ThrowingEnumerable;
        // 2 a List<object> holding a plain System.Object; 3 NullEnumerable;
        // 4 an empty ArrayList.
        static IEnumerable MakeEnumerable(int kind)
        {
            switch (kind)
            {
                case 0: return new List<object> { "a", 1, true, 2.5, null, 1L << 40 };
                case 1: return new ThrowingEnumerable();
                case 2: return new List<object> { new object() };
                case 3: return new NullEnumerable();
                case 4: return new ArrayList();
            }
            throw new ArgumentOutOfRangeException("kind", kind, "unknown enumerable kind");
        }

        public static IntPtr NewEnumerable(int kind)
        {
            try { return Handles.Alloc(MakeEnumerable(kind)); }
            catch (Exception e) { return Report(e); }
        }

        // The enumerator of NewEnumerable(kind) (kinds 0, 1, 2, 4).
        public static IntPtr NewEnumerator(int kind)
        {
            try { return Handles.Alloc(MakeEnumerable(kind).GetEnumerator()); }
            catch (Exception e) { return Report(e); }
        }

        // A new str of the FullName of the System.Type behind the handle.
        public static IntPtr TypeFullName(IntPtr handle)
        {
            try { return PyCallbacks.MakePyStr(((Type)Handles.Get(handle)).FullName); }
            catch (Exception e) { return Report(e); }
        }

        // ---- what .NET received for an IEnumerable argument ---------------------------
        // "kind=<k> null" or "kind=<k> <run-time type>" for a handle value;
        // for a Python object (kind 2): "kind=2 [<item>, ...]" read through the
        // untyped-collection enumerator and the iterator callback, each item
        // as its text when it is a str (object kind 3), else as "#<object kind>".
        public static IntPtr DescribeEnumerable(VariantArg* arg)
        {
            try
            {
                if (arg == null)
                    throw new ArgumentNullException("arg");
                if (arg->kind == 0 || arg->kind == 1)
                {
                    object obj = Handles.Get(arg->value);
                    return PyCallbacks.MakePyStr("kind=" + arg->kind + " " + (obj == null ? "null" : obj.GetType().FullName));
                }
                if (arg->kind != 2)
                    return PyCallbacks.MakePyStr("kind=" + arg->kind);
                return PyCallbacks.MakePyStr("kind=2 " + ReadPyIterable(arg->value));
            }
            catch (Exception e) { return Report(e); }
        }

        static string ReadPyIterable(IntPtr iterable)
        {
            var getEnumerator = (GetEnumeratorFn)Marshal.GetDelegateForFunctionPointer(
                PyCallbacks.TableEntry(PyCallbacks.StaticSubTable(5), 6), typeof(GetEnumeratorFn));
            var next = (IterNextFn)Marshal.GetDelegateForFunctionPointer(
                PyCallbacks.TableEntry(PyCallbacks.StaticSubTable(4), 0), typeof(IterNextFn));
            var readString = (ReadStringFn)Marshal.GetDelegateForFunctionPointer(
                PyCallbacks.TableEntry(PyCallbacks.StaticSubTable(0), 0), typeof(ReadStringFn));
            IntPtr iter = getEnumerator(iterable);
            if (iter == IntPtr.Zero)
                throw new InvalidOperationException("no iterator");
            var items = new List<string>();
            try
            {
                while (true)
                {
                    IntPtr item = IntPtr.Zero;
                    VariantArg itemArg;
                    itemArg.kind = 0;
                    itemArg.value = IntPtr.Zero;
                    int status = next(iter, &item, &itemArg);
                    if (status == 1)
                        break;
                    if (status != 0)
                        throw new InvalidOperationException("iteration failed");
                    try
                    {
                        if (itemArg.kind == 3)
                        {
                            PyStringArg text;
                            text.length = -1;
                            text.width = 0;
                            text.data = IntPtr.Zero;
                            if (readString(item, &text) == 0)
                                throw new InvalidOperationException("unreadable str");
                            items.Add(Records.ReadString(text));
                        }
                        else
                        {
                            items.Add("#" + itemArg.kind);
                        }
                    }
                    finally
                    {
                        PyCallbacks.DecRef(item);
                    }
                }
            }
            finally
            {
                PyCallbacks.DecRef(iter);
            }
            return "[" + string.Join(", ", items.ToArray()) + "]";
        }
    }
}
