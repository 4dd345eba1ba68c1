// Test controls of the stand-in interop assembly. Tests reach the static
// entries of Kavrin.WrpGen.Testing.Control through the host library's
// pellastrine_create_delegate and ctypes (with ctypes.PYFUNCTYPE: entries
// that build Python objects call back into Python and need the interpreter
// lock held during the call).
//
// Environment (read once, at the first use of this class):
//   KAVRIN_STANDIN_THROW="ExchangeHost.InitServices=0;ObjectHost.Dispose=2"
//     every call of that entry ("<class>.<method>", the class's own name)
//     throws the exception of that kind (see MakeException) before it does
//     anything else.
using System;
using System.Collections.Generic;
using System.Runtime.InteropServices;
using System.Text;
using Kavrin.WrpGen.Runtime;

namespace Kavrin.WrpGen.Testing
{
    // An exception type of the stand-in, for tests of the reported type name.
    public class ScriptedException : Exception
    {
        public ScriptedException(string message) : base(message) { }
    }

    // ToString returns null.
    public class NullToStringSample
    {
        public override string ToString() { return null; }
    }

    // ToString throws InvalidOperationException("boom").
    public class ThrowingToStringSample
    {
        public override string ToString() { throw new InvalidOperationException("boom"); }
    }

    public static class Control
    {
        static readonly object s_lock = new object();
        // The call log keeps the latest entries only, at most LogLimit of them
        // and LogCharLimit characters (the latest entry always), so that a
        // long run does not grow with the number of calls. Past a limit the
        // oldest quarter goes at once.
        public const int LogLimit = 10000;
        public const int LogCharLimit = 1 << 22;
        static readonly List<string> s_log = new List<string>();
        static long s_logChars;
        static readonly Dictionary<string, int> s_always = new Dictionary<string, int>();
        static readonly Dictionary<string, int> s_next = new Dictionary<string, int>();
        static volatile bool s_anyFault;
        static int s_initServices;

        static Control()
        {
            try
            {
                string spec = Environment.GetEnvironmentVariable("KAVRIN_STANDIN_THROW");
                if (!string.IsNullOrEmpty(spec))
                {
                    foreach (string raw in spec.Split(';'))
                    {
                        string item = raw.Trim();
                        int eq = item.LastIndexOf('=');
                        int kind;
                        if (eq <= 0 || !int.TryParse(item.Substring(eq + 1).Trim(), out kind))
                            continue;
                        s_always[item.Substring(0, eq).Trim()] = kind;
                    }
                }
                s_anyFault = s_always.Count > 0;
            }
            catch (Exception)
            {
            }
        }

        // ---- helpers used by the entries ------------------------------------
        public static void LogCall(string entry)
        {
            lock (s_lock)
            {
                s_log.Add(entry);
                s_logChars += entry.Length;
                if (s_log.Count > LogLimit || s_logChars > LogCharLimit)
                {
                    int drop = 0;
                    while (drop < s_log.Count - 1 &&
                           (s_log.Count - drop > LogLimit * 3 / 4 || s_logChars > LogCharLimit * 3L / 4))
                        s_logChars -= s_log[drop++].Length;
                    s_log.RemoveRange(0, drop);
                }
            }
        }

        // Called first by every entry: gives back the Python references of
        // collected objects (the entry holds the interpreter lock), then
        // throws the scripted exception, if any.
        public static void Enter(string entry)
        {
            if (PyCallbacks.AnyDeferred)
                PyCallbacks.DecRefDeferred();
            if (!s_anyFault)
                return;
            int kind;
            lock (s_lock)
            {
                if (s_next.TryGetValue(entry, out kind))
                {
                    s_next.Remove(entry);
                    s_anyFault = s_always.Count > 0 || s_next.Count > 0;
                }
                else if (!s_always.TryGetValue(entry, out kind))
                {
                    return;
                }
            }
            throw MakeException(kind);
        }

        internal static void NoteInitServices()
        {
            System.Threading.Interlocked.Increment(ref s_initServices);
        }

        // The exceptions of the controls, by kind.
        public static Exception MakeException(int kind)
        {
            switch (kind)
            {
                case 0: return new InvalidOperationException("scripted failure");
                case 1: return new ArgumentException("scripted failure");
                case 2: return new InvalidCastException("scripted failure");
                case 3: return new NullReferenceException("scripted failure");
                case 4: return new ScriptedException("scripted failure");
                case 5: return new InvalidOperationException("bad \ud800 text");  // lone surrogate
                case 6: return new OutOfMemoryException("scripted failure");
                default: return new NotSupportedException("unknown exception kind " + kind);
            }
        }

        // ---- entries (blittable, called from tests through ctypes) -----------
        public static int LiveHandleCount()
        {
            try { return Handles.LiveCount; }
            catch (Exception e) { PyCallbacks.RaiseClrException(e); return -1; }
        }

        public static int BadFreeCount()
        {
            try { return Handles.BadFreeCount; }
            catch (Exception e) { PyCallbacks.RaiseClrException(e); return -1; }
        }

        public static int NullFreeCount()
        {
            try { return Handles.NullFreeCount; }
            catch (Exception e) { PyCallbacks.RaiseClrException(e); return -1; }
        }

        // A full .NET collection with its finalizers run; the Python references
        // that collected objects held are given back before it returns.
        public static void CollectGarbage()
        {
            try
            {
                GC.Collect();
                GC.WaitForPendingFinalizers();
                GC.Collect();
                PyCallbacks.DecRefDeferred();
            }
            catch (Exception e) { PyCallbacks.RaiseClrException(e); }
        }

        // The bytes the .NET heap holds after a full collection.
        public static long ManagedMemory()
        {
            try { return GC.GetTotalMemory(true); }
            catch (Exception e) { PyCallbacks.RaiseClrException(e); return -1; }
        }

        public static int InitServicesCount()
        {
            return s_initServices;
        }

        // .NET exceptions that could not be reported (no callback registered).
        public static int UnreportedExceptionCount()
        {
            return PyCallbacks.UnreportedCount;
        }

        // A new handle of a sample object: 0 StringBuilder("sample"),
        // 1 MemoryStream, 2 boxed int 42, 3 NullToStringSample,
        // 4 ThrowingToStringSample, 5 a plain System.Object, 6 the string
        // "sample", 7 the System.Type of System.String. Other kinds:
        // ArgumentOutOfRangeException reported, IntPtr.Zero.
        public static IntPtr NewObject(int kind)
        {
            try
            {
                object obj;
                switch (kind)
                {
                    case 0: obj = new StringBuilder("sample"); break;
                    case 1: obj = new System.IO.MemoryStream(); break;
                    case 2: obj = 42; break;
                    case 3: obj = new NullToStringSample(); break;
                    case 4: obj = new ThrowingToStringSample(); break;
                    case 5: obj = new object(); break;
                    case 6: obj = "sample"; break;
                    case 7: obj = typeof(string); break;
                    default: throw new ArgumentOutOfRangeException("kind", kind, "unknown sample kind");
                }
                return Handles.Alloc(obj);
            }
            catch (Exception e)
            {
                PyCallbacks.RaiseClrException(e);
                return IntPtr.Zero;
            }
        }

        // Throws the exception of that kind, reported like any entry's.
        public static void Throw(int kind)
        {
            try
            {
                throw MakeException(kind);
            }
            catch (Exception e)
            {
                PyCallbacks.RaiseClrException(e);
            }
        }

        // The next call of the entry named by the UTF-8 string (for example
        // "ObjectHost.GetHashOfObj") throws the exception of that kind.
        public static void FailNext(IntPtr utf8Entry, int kind)
        {
            try
            {
                string entry = Marshal.PtrToStringAnsi(utf8Entry);
                if (string.IsNullOrEmpty(entry))
                    throw new ArgumentNullException("entry");
                lock (s_lock)
                {
                    s_next[entry] = kind;
                    s_anyFault = true;
                }
            }
            catch (Exception e)
            {
                PyCallbacks.RaiseClrException(e);
            }
        }

        // Forgets every scripted failure (those of KAVRIN_STANDIN_THROW too).
        public static void ClearFaults()
        {
            lock (s_lock)
            {
                s_next.Clear();
                s_always.Clear();
                s_anyFault = false;
            }
        }

        // The call log as a new Python str: the entries kept, in call order,
        // joined by "\n" (no trailing line feed; "" when empty).
        public static IntPtr CallLog()
        {
            try
            {
                string text;
                lock (s_lock)
                    text = string.Join("\n", s_log.ToArray());
                return PyCallbacks.MakePyStr(text);
            }
            catch (Exception e)
            {
                PyCallbacks.RaiseClrException(e);
                return IntPtr.Zero;
            }
        }

        public static void ClearCallLog()
        {
            lock (s_lock)
            {
                s_log.Clear();
                s_logChars = 0;
            }
        }

        // A registered pointer, as .NET holds it: 0 exception callback,
        // 1 catch-and-clear, 2 UTF-16 builder, 3 str builder, 4 unraisable str
        // builder, 5 bytes builder, 6 object API table, 7 static tables,
        // 8 generic tables. IntPtr.Zero when not registered.
        public static IntPtr Registered(int which)
        {
            switch (which)
            {
                case 0: return PyCallbacks.ExceptionCallbackPtr;
                case 1: return PyCallbacks.CatchAndClearPtr;
                case 2: return PyCallbacks.U16BuilderPtr;
                case 3: return PyCallbacks.StrBuilderPtr;
                case 4: return PyCallbacks.UnraisableStrBuilderPtr;
                case 5: return PyCallbacks.BytesBuilderPtr;
                case 6: return PyCallbacks.ObjApiTable;
                case 7: return PyCallbacks.StaticTable;
                case 8: return PyCallbacks.GenericTable;
                default: return IntPtr.Zero;
            }
        }

        // The object API table, called from .NET: a new reference to None.
        public static IntPtr ObjApiGetNone()
        {
            try { return PyCallbacks.PyNone(); }
            catch (Exception e) { PyCallbacks.RaiseClrException(e); return IntPtr.Zero; }
        }

        public static void ObjApiIncRef(IntPtr obj)
        {
            try { PyCallbacks.IncRef(obj); }
            catch (Exception e) { PyCallbacks.RaiseClrException(e); }
        }

        public static void ObjApiDecRef(IntPtr obj)
        {
            try { PyCallbacks.DecRef(obj); }
            catch (Exception e) { PyCallbacks.RaiseClrException(e); }
        }

        // A new Python str of the full name of the handle's run-time type.
        public static IntPtr TypeNameOf(IntPtr handle)
        {
            try
            {
                object obj = Handles.Get(handle);
                if (obj == null)
                    throw new NullReferenceException("TypeNameOf a null handle");
                return PyCallbacks.MakePyStr(obj.GetType().FullName);
            }
            catch (Exception e)
            {
                PyCallbacks.RaiseClrException(e);
                return IntPtr.Zero;
            }
        }

        // 1 when the handle is live (allocated and not freed), else 0.
        public static int IsLiveHandle(IntPtr handle)
        {
            return Handles.IsLive(handle) ? 1 : 0;
        }

        // 1 when the handle's object is a System.IO.Stream that was disposed
        // (it can neither read, write nor seek), 0 otherwise.
        public static int IsDisposed(IntPtr handle)
        {
            try
            {
                var s = Handles.Get(handle) as System.IO.Stream;
                return s != null && !s.CanRead && !s.CanWrite && !s.CanSeek ? 1 : 0;
            }
            catch (Exception e)
            {
                PyCallbacks.RaiseClrException(e);
                return 0;
            }
        }
    }
}
