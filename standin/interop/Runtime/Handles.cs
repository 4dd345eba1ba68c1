// The process-wide table of the GCHandles handed to native code.
using System;
using System.Collections.Concurrent;
using System.Runtime.InteropServices;

namespace Kavrin.WrpGen.Runtime
{
    public static class Handles
    {
        // handle -> its target, read without a lock on every call
        static readonly ConcurrentDictionary<IntPtr, object> s_live = new ConcurrentDictionary<IntPtr, object>();
        static int s_badFrees;
        static int s_nullFrees;

        // A new handle of the object (IntPtr.Zero for null).
        public static IntPtr Alloc(object obj)
        {
            if (obj == null)
                return IntPtr.Zero;
            IntPtr h = GCHandle.ToIntPtr(GCHandle.Alloc(obj));
            s_live[h] = obj;
            return h;
        }

        // The object behind a handle; null for IntPtr.Zero. An unknown or
        // freed handle raises ArgumentException (it is never dereferenced).
        // The table keeps the target beside the GCHandle, so that a read
        // needs neither a lock nor the handle itself.
        public static object Get(IntPtr handle)
        {
            if (handle == IntPtr.Zero)
                return null;
            object obj;
            if (!s_live.TryGetValue(handle, out obj))
                throw new ArgumentException("unknown or freed .NET handle 0x" + handle.ToInt64().ToString("x"));
            return obj;
        }

        public static bool IsLive(IntPtr handle)
        {
            return s_live.ContainsKey(handle);
        }

        // Frees a handle. IntPtr.Zero is ignored (counted apart); an unknown
        // or already freed handle is not touched and counted as a bad free.
        public static void Free(IntPtr handle)
        {
            if (handle == IntPtr.Zero)
            {
                System.Threading.Interlocked.Increment(ref s_nullFrees);
                return;
            }
            object obj;
            if (!s_live.TryRemove(handle, out obj))
            {
                System.Threading.Interlocked.Increment(ref s_badFrees);
                return;
            }
            GCHandle.FromIntPtr(handle).Free();
        }

        public static int LiveCount
        {
            get { return s_live.Count; }
        }

        public static int BadFreeCount
        {
            get { return s_badFrees; }
        }

        public static int NullFreeCount
        {
            get { return s_nullFrees; }
        }
    }
}
