// Kavrin.WrpGen.Interop.SiApiStream: the Stream protocol behind the Python
// _StreamWrapper, over real System.IO.Stream objects. Every entry logs
// "SiApiStream.<entry>" (with its counts and offsets where it has them),
// honours the scripted faults of the test controls and reports every .NET
// exception through the exception callback, then returns a neutral value.
using System;
using System.IO;
using System.Runtime.InteropServices;
using Kavrin.WrpGen.Runtime;
using Kavrin.WrpGen.Testing;

namespace Kavrin.WrpGen.Interop
{
    public static unsafe class SiApiStream
    {
        const string Name = "SiApiStream.";
        const int Piece = 81920;

        // The stream behind a handle: NullReferenceException for a null
        // handle, InvalidCastException for an object that is not a stream.
        static Stream StreamOf(IntPtr handle)
        {
            object obj = Handles.Get(handle);
            if (obj == null)
                throw new NullReferenceException("Object reference not set to an instance of an object.");
            Stream s = obj as Stream;
            if (s == null)
                throw new InvalidCastException("Unable to cast object of type '" + obj.GetType().FullName +
                                               "' to type 'System.IO.Stream'.");
            return s;
        }

        static void Enter(string entry, string args)
        {
            Control.LogCall(Name + entry + args);
            Control.Enter(Name + entry);
        }

        public static int CanRead(IntPtr handle)
        {
            try { Enter("CanRead", ""); return StreamOf(handle).CanRead ? 1 : 0; }
            catch (Exception e) { PyCallbacks.RaiseClrException(e); return 0; }
        }

        public static int CanSeek(IntPtr handle)
        {
            try { Enter("CanSeek", ""); return StreamOf(handle).CanSeek ? 1 : 0; }
            catch (Exception e) { PyCallbacks.RaiseClrException(e); return 0; }
        }

        public static int CanWrite(IntPtr handle)
        {
            try { Enter("CanWrite", ""); return StreamOf(handle).CanWrite ? 1 : 0; }
            catch (Exception e) { PyCallbacks.RaiseClrException(e); return 0; }
        }

        public static long Length(IntPtr handle)
        {
            try { Enter("Length", ""); return StreamOf(handle).Length; }
            catch (Exception e) { PyCallbacks.RaiseClrException(e); return 0; }
        }

        public static long Position(IntPtr handle)
        {
            try { Enter("Position", ""); return StreamOf(handle).Position; }
            catch (Exception e) { PyCallbacks.RaiseClrException(e); return 0; }
        }

        public static void Close(IntPtr handle)
        {
            try { Enter("Close", ""); StreamOf(handle).Close(); }
            catch (Exception e) { PyCallbacks.RaiseClrException(e); }
        }

        public static void Flush(IntPtr handle)
        {
            try { Enter("Flush", ""); StreamOf(handle).Flush(); }
            catch (Exception e) { PyCallbacks.RaiseClrException(e); }
        }

        // Reads at most `count` bytes into the native buffer: the number read, 0 at the end.
        public static int Read(IntPtr handle, byte* buffer, int count)
        {
            try
            {
                Enter("Read", "(" + count + ")");
                Stream s = StreamOf(handle);
                if (count < 0 || (buffer == null && count > 0))
                    throw new ArgumentOutOfRangeException("count");
                // through a bounded managed buffer, so that a large request
                // does not need a managed copy of its whole size
                byte[] data = new byte[Math.Min(count, Piece)];
                int total = 0;
                while (total < count)
                {
                    int want = Math.Min(data.Length, count - total);
                    int n = s.Read(data, 0, want);
                    if (n <= 0)
                        break;
                    Marshal.Copy(data, 0, (IntPtr)(buffer + total), n);
                    total += n;
                    if (n < want)
                        break;
                }
                return total;
            }
            catch (Exception e) { PyCallbacks.RaiseClrException(e); return 0; }
        }

        public static long Seek(IntPtr handle, long offset, int origin)
        {
            try
            {
                Enter("Seek", "(" + offset + "," + origin + ")");
                return StreamOf(handle).Seek(offset, (SeekOrigin)origin);
            }
            catch (Exception e) { PyCallbacks.RaiseClrException(e); return 0; }
        }

        // flag 1: truncates at the current position (length ignored). The resulting length.
        public static long SetLength(IntPtr handle, int flag, long length)
        {
            try
            {
                Enter("SetLength", "(" + flag + "," + length + ")");
                Stream s = StreamOf(handle);
                s.SetLength(flag == 1 ? s.Position : length);
                return s.Length;
            }
            catch (Exception e) { PyCallbacks.RaiseClrException(e); return 0; }
        }

        public static void Write(IntPtr handle, byte* buffer, int count)
        {
            try
            {
                Enter("Write", "(" + count + ")");
                Stream s = StreamOf(handle);
                if (count < 0 || (buffer == null && count > 0))
                    throw new ArgumentOutOfRangeException("count");
                byte[] data = new byte[Math.Min(count, Piece)];
                int done = 0;
                do
                {
                    int n = Math.Min(data.Length, count - done);
                    if (n > 0)
                        Marshal.Copy((IntPtr)(buffer + done), data, 0, n);
                    s.Write(data, 0, n);
                    done += n;
                } while (done < count);
            }
            catch (Exception e) { PyCallbacks.RaiseClrException(e); }
        }

        // ---- cast entries (class kind: the bare handle where one object is tested) ----

        public static int btp_IsAssignable(IntPtr handle)
        {
            try { Enter("btp_IsAssignable", ""); return Handles.Get(handle) is Stream ? 1 : 0; }
            catch (Exception e) { PyCallbacks.RaiseClrException(e); return 0; }
        }

        public static int btp_TypeOf(IntPtr* result)
        {
            try
            {
                Enter("btp_TypeOf", "");
                if (result == null)
                    throw new ArgumentNullException("result");
                *result = Handles.Alloc(typeof(Stream));
                return 1;
            }
            catch (Exception e) { PyCallbacks.RaiseClrException(e); return 0; }
        }

        static object ObjectOf(VariantArg* src)
        {
            if (src == null || (src->kind != 0 && src->kind != 1))
                return null;
            return Handles.Get(src->value);
        }

        // null casts (1, null); a stream gives 1 and a new handle; anything
        // else raises InvalidCastException (-1 with the error pending).
        public static int btp_CastTo(VariantArg* src, IntPtr* result)
        {
            try
            {
                Enter("btp_CastTo", "");
                if (result == null)
                    throw new ArgumentNullException("result");
                object obj = ObjectOf(src);
                if (obj == null)
                    return 1;
                if (!(obj is Stream))
                    throw new InvalidCastException("Unable to cast object of type '" + obj.GetType().FullName +
                                                   "' to type 'System.IO.Stream'.");
                *result = Handles.Alloc(obj);
                return 1;
            }
            catch (Exception e) { PyCallbacks.RaiseClrException(e); return -1; }
        }

        // A stream gives 1 and a new handle; null and anything else give 0.
        public static int btp_CastAs(VariantArg* src, IntPtr* result)
        {
            try
            {
                Enter("btp_CastAs", "");
                if (result == null)
                    throw new ArgumentNullException("result");
                Stream s = ObjectOf(src) as Stream;
                if (s == null)
                    return 0;
                *result = Handles.Alloc(s);
                return 1;
            }
            catch (Exception e) { PyCallbacks.RaiseClrException(e); return -1; }
        }

        // 1 and a new handle of the same stream; InvalidCastException otherwise.
        public static int btp_ReInterpretObj(IntPtr handle, IntPtr* result)
        {
            try
            {
                Enter("btp_ReInterpretObj", "");
                if (result == null)
                    throw new ArgumentNullException("result");
                object obj = Handles.Get(handle);
                if (obj == null)
                    return 1;
                *result = Handles.Alloc(StreamOf(handle));
                return 1;
            }
            catch (Exception e) { PyCallbacks.RaiseClrException(e); return 0; }
        }
    }
}
