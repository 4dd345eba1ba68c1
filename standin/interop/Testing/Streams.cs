// Test entries for the stream protocol: .NET streams to wrap in
// _StreamWrapper, and a .NET Stream over a Python stream handed in as a
// Stream argument (handle kind 2), driven through the raw-io callbacks of the
// static tables as an interop assembly drives one.
using System;
using System.Collections.Generic;
using System.IO;
using System.Runtime.InteropServices;
using System.Text;
using Kavrin.WrpGen.Runtime;

namespace Kavrin.WrpGen.Testing
{
    // A stream over a MemoryStream that can refuse seeking or writing, hand
    // out at most `chunk` bytes per Read, and fail with IOException("scripted
    // stream failure") once `failAfter` bytes were read or written.
    public class ScriptedStream : Stream
    {
        public readonly MemoryStream Inner;
        readonly bool m_seekable, m_writable;
        readonly int m_failAfter, m_chunk;
        long m_moved;
        public bool Closed;

        public ScriptedStream(byte[] data, bool seekable, bool writable, int failAfter, int chunk)
        {
            Inner = new MemoryStream();
            Inner.Write(data, 0, data.Length);
            Inner.Position = 0;
            m_seekable = seekable;
            m_writable = writable;
            m_failAfter = failAfter;
            m_chunk = chunk;
        }

        void Open()
        {
            if (Closed)
                throw new ObjectDisposedException("ScriptedStream", "Cannot access a closed Stream.");
        }

        void Moved(int count)
        {
            m_moved += count;
            if (m_failAfter >= 0 && m_moved > m_failAfter)
                throw new IOException("scripted stream failure");
        }

        void NeedSeek()
        {
            Open();
            if (!m_seekable)
                throw new NotSupportedException("Stream does not support seeking.");
        }

        public override bool CanRead { get { return !Closed; } }
        public override bool CanSeek { get { return !Closed && m_seekable; } }
        public override bool CanWrite { get { return !Closed && m_writable; } }
        public override long Length { get { NeedSeek(); return Inner.Length; } }

        public override long Position
        {
            get { NeedSeek(); return Inner.Position; }
            set { NeedSeek(); Inner.Position = value; }
        }

        public override void Flush() { Open(); }

        public override int Read(byte[] buffer, int offset, int count)
        {
            Open();
            if (m_chunk > 0 && count > m_chunk)
                count = m_chunk;
            int n = Inner.Read(buffer, offset, count);
            Moved(n);
            return n;
        }

        public override long Seek(long offset, SeekOrigin origin)
        {
            NeedSeek();
            return Inner.Seek(offset, origin);
        }

        public override void SetLength(long value)
        {
            NeedSeek();
            if (!m_writable)
                throw new NotSupportedException("Stream does not support writing.");
            Inner.SetLength(value);
        }

        public override void Write(byte[] buffer, int offset, int count)
        {
            Open();
            if (!m_writable)
                throw new NotSupportedException("Stream does not support writing.");
            Moved(count);
            Inner.Write(buffer, offset, count);
        }

        protected override void Dispose(bool disposing)
        {
            Closed = true;
            base.Dispose(disposing);
        }
    }

    // Raised inside the adapter when a raw-io callback failed: the Python
    // error is pending already and is left as it is for the caller.
    public class PyErrorPendingException : Exception
    {
        public PyErrorPendingException(string callback) : base("the raw-io callback '" + callback + "' failed") { }
    }

    [UnmanagedFunctionPointer(CallingConvention.Cdecl)]
    public unsafe delegate int RawIoWriteFn(IntPtr stream, byte* data, int count);
    [UnmanagedFunctionPointer(CallingConvention.Cdecl)]
    public delegate int RawIoWriteByteFn(IntPtr stream, byte value);
    [UnmanagedFunctionPointer(CallingConvention.Cdecl)]
    public unsafe delegate int RawIoReadFn(IntPtr stream, byte* buffer, int size);
    [UnmanagedFunctionPointer(CallingConvention.Cdecl)]
    public delegate long RawIoSeekFn(IntPtr stream, long offset, int origin);
    [UnmanagedFunctionPointer(CallingConvention.Cdecl)]
    public delegate int RawIoIntFn(IntPtr stream);
    [UnmanagedFunctionPointer(CallingConvention.Cdecl)]
    public delegate long RawIoLongFn(IntPtr stream);
    [UnmanagedFunctionPointer(CallingConvention.Cdecl)]
    public delegate void RawIoCloseFn(IntPtr stream);

    // A .NET Stream over a Python binary stream (borrowed for the call that
    // handed it in; the property store takes its own reference of one it
    // keeps), through the raw-io sub-table (static table 8):
    // 0 write, 1 write_byte, 2 read, 3 readbyte, 4 seek, 5 flush, 6 close,
    // 7 readable, 8 writable, 9 seekable, 10 tell, 11 length.
    public unsafe class PyRawIoStream : Stream
    {
        readonly IntPtr m_py;
        readonly RawIoWriteFn m_write;
        readonly RawIoWriteByteFn m_writeByte;
        readonly RawIoReadFn m_read;
        readonly RawIoIntFn m_readByte, m_flush, m_readable, m_writable, m_seekable;
        readonly RawIoSeekFn m_seek;
        readonly RawIoCloseFn m_close;
        readonly RawIoLongFn m_tell, m_length;
        bool m_closed;

        static T Entry<T>(IntPtr table, int index) where T : class
        {
            IntPtr fn = PyCallbacks.TableEntry(table, index);
            if (fn == IntPtr.Zero)
                throw new InvalidOperationException("raw-io callback " + index + " is not registered");
            return (T)(object)Marshal.GetDelegateForFunctionPointer(fn, typeof(T));
        }

        // The Python io object that this stream drives (borrowed).
        public IntPtr PythonObject { get { return m_py; } }

        public PyRawIoStream(IntPtr py)
        {
            m_py = py;
            IntPtr t = PyCallbacks.StaticSubTable(8);
            m_write = Entry<RawIoWriteFn>(t, 0);
            m_writeByte = Entry<RawIoWriteByteFn>(t, 1);
            m_read = Entry<RawIoReadFn>(t, 2);
            m_readByte = Entry<RawIoIntFn>(t, 3);
            m_seek = Entry<RawIoSeekFn>(t, 4);
            m_flush = Entry<RawIoIntFn>(t, 5);
            m_close = Entry<RawIoCloseFn>(t, 6);
            m_readable = Entry<RawIoIntFn>(t, 7);
            m_writable = Entry<RawIoIntFn>(t, 8);
            m_seekable = Entry<RawIoIntFn>(t, 9);
            m_tell = Entry<RawIoLongFn>(t, 10);
            m_length = Entry<RawIoLongFn>(t, 11);
        }

        static bool Flag(int status, string callback)
        {
            if (status < 0)
                throw new PyErrorPendingException(callback);
            return status != 0;
        }

        public override bool CanRead { get { return Flag(m_readable(m_py), "readable"); } }
        public override bool CanWrite { get { return Flag(m_writable(m_py), "writable"); } }
        public override bool CanSeek { get { return Flag(m_seekable(m_py), "seekable"); } }

        public override long Length
        {
            get
            {
                long n = m_length(m_py);
                if (n == -3)
                    throw new ObjectDisposedException("PyRawIoStream", "Cannot access a closed Stream.");
                if (n == -2)
                    throw new NotSupportedException("Stream does not support seeking.");
                if (n < 0)
                    throw new PyErrorPendingException("length");
                return n;
            }
        }

        public override long Position
        {
            get
            {
                long n = m_tell(m_py);
                if (n < 0)
                    throw new PyErrorPendingException("tell");
                return n;
            }
            set { Seek(value, SeekOrigin.Begin); }
        }

        public override void Flush()
        {
            if (m_flush(m_py) < 0)
                throw new PyErrorPendingException("flush");
        }

        public override int Read(byte[] buffer, int offset, int count)
        {
            if (buffer == null || offset < 0 || count < 0 || offset + count > buffer.Length)
                throw new ArgumentOutOfRangeException("count");
            int n;
            fixed (byte* p = buffer)
                n = m_read(m_py, p + offset, count);
            if (n < 0)
                throw new PyErrorPendingException("read");
            return n;
        }

        public override int ReadByte()
        {
            int b = m_readByte(m_py);
            if (b == -2)
                throw new PyErrorPendingException("readbyte");
            return b;
        }

        public override long Seek(long offset, SeekOrigin origin)
        {
            long n = m_seek(m_py, offset, (int)origin);
            if (n < 0)
                throw new PyErrorPendingException("seek");
            return n;
        }

        public override void SetLength(long value)
        {
            throw new NotSupportedException("a Python stream's length is not set through this adapter");
        }

        public override void Write(byte[] buffer, int offset, int count)
        {
            if (buffer == null || offset < 0 || count < 0 || offset + count > buffer.Length)
                throw new ArgumentOutOfRangeException("count");
            int n;
            fixed (byte* p = buffer)
                n = m_write(m_py, p + offset, count);
            if (n < 0)
                throw new PyErrorPendingException("write");
            if (n != count)
                throw new IOException("the Python stream took " + n + " of " + count + " bytes");
        }

        public override void WriteByte(byte value)
        {
            if (m_writeByte(m_py, value) < 0)
                throw new PyErrorPendingException("write_byte");
        }

        protected override void Dispose(bool disposing)
        {
            if (disposing && !m_closed)
            {
                m_closed = true;
                m_close(m_py);
            }
            base.Dispose(disposing);
        }
    }

    public static unsafe class Streams
    {
        static byte[] Copy(byte* data, int length)
        {
            byte[] bytes = new byte[length < 0 ? 0 : length];
            if (length > 0)
                Marshal.Copy((IntPtr)data, bytes, 0, length);
            return bytes;
        }

        // A new stream holding the bytes, positioned at 0. flags: 1 not
        // seekable, 2 read-only. With no flag, no failure (failAfter < 0) and
        // no chunk limit it is a plain expandable MemoryStream; read-only
        // alone is a MemoryStream over the bytes with writable false; anything
        // else a ScriptedStream.
        public static IntPtr NewStream(byte* data, int length, int flags, int failAfter, int chunk)
        {
            try
            {
                byte[] bytes = Copy(data, length);
                Stream s;
                if (failAfter < 0 && chunk <= 0 && flags == 0)
                {
                    var m = new MemoryStream();
                    m.Write(bytes, 0, bytes.Length);
                    m.Position = 0;
                    s = m;
                }
                else if (failAfter < 0 && chunk <= 0 && flags == 2)
                {
                    s = new MemoryStream(bytes, false);
                }
                else
                {
                    s = new ScriptedStream(bytes, (flags & 1) == 0, (flags & 2) == 0, failAfter, chunk);
                }
                return Handles.Alloc(s);
            }
            catch (Exception e) { PyCallbacks.RaiseClrException(e); return IntPtr.Zero; }
        }

        // A new bytearray of everything the stream holds (also once closed).
        public static IntPtr Contents(IntPtr handle)
        {
            try
            {
                object obj = Handles.Get(handle);
                var scripted = obj as ScriptedStream;
                var memory = scripted != null ? scripted.Inner : obj as MemoryStream;
                if (memory == null)
                    throw new ArgumentException("not a stream made by Streams.NewStream");
                return PyCallbacks.MakePyBytes(memory.ToArray());
            }
            catch (Exception e) { PyCallbacks.RaiseClrException(e); return IntPtr.Zero; }
        }

        // 1 once the stream was closed or disposed.
        public static int IsClosed(IntPtr handle)
        {
            try
            {
                object obj = Handles.Get(handle);
                var scripted = obj as ScriptedStream;
                if (scripted != null)
                    return scripted.Closed ? 1 : 0;
                var s = obj as Stream;
                if (s == null)
                    throw new ArgumentException("not a stream");
                return !s.CanRead && !s.CanWrite && !s.CanSeek ? 1 : 0;
            }
            catch (Exception e) { PyCallbacks.RaiseClrException(e); return -1; }
        }

        static string Hex(byte[] data, int count)
        {
            var sb = new StringBuilder(count * 2);
            for (int i = 0; i < count; i++)
                sb.Append(data[i].ToString("x2"));
            return sb.ToString();
        }

        static byte[] Unhex(string text)
        {
            byte[] bytes = new byte[text.Length / 2];
            for (int i = 0; i < bytes.Length; i++)
                bytes[i] = Convert.ToByte(text.Substring(2 * i, 2), 16);
            return bytes;
        }

        static string Run(Stream s, string op)
        {
            string[] p = op.Split(':');
            switch (p[0])
            {
                case "canread": return s.CanRead ? "True" : "False";
                case "canwrite": return s.CanWrite ? "True" : "False";
                case "canseek": return s.CanSeek ? "True" : "False";
                case "length": return s.Length.ToString();
                case "position": return s.Position.ToString();
                case "setpos": s.Position = long.Parse(p[1]); return "ok";
                case "read":
                {
                    byte[] buffer = new byte[int.Parse(p[1])];
                    int n = s.Read(buffer, 0, buffer.Length);
                    return Hex(buffer, n);
                }
                case "readall":  // Read in pieces of p[1] bytes until the end
                {
                    byte[] buffer = new byte[int.Parse(p[1])];
                    var all = new MemoryStream();
                    int n;
                    while ((n = s.Read(buffer, 0, buffer.Length)) > 0)
                        all.Write(buffer, 0, n);
                    return Hex(all.ToArray(), (int)all.Length);
                }
                case "copyto":
                {
                    var all = new MemoryStream();
                    s.CopyTo(all);
                    return Hex(all.ToArray(), (int)all.Length);
                }
                case "readbyte": return s.ReadByte().ToString();
                case "write":
                {
                    byte[] data = Unhex(p.Length > 1 ? p[1] : "");
                    s.Write(data, 0, data.Length);
                    return "ok";
                }
                case "writebyte": s.WriteByte(byte.Parse(p[1])); return "ok";
                case "seek": return s.Seek(long.Parse(p[1]), (SeekOrigin)int.Parse(p[2])).ToString();
                case "flush": s.Flush(); return "ok";
                case "close": s.Close(); return "ok";
                default: throw new ArgumentException("unknown stream operation '" + op + "'");
            }
        }

        // Runs a script of stream operations (";"-separated: canread,
        // canwrite, canseek, length, position, setpos:N, read:N, readall:N,
        // copyto, readbyte, write:HEX, writebyte:N, seek:OFFSET:ORIGIN, flush,
        // close) on the Stream argument `arg` as .NET receives it: kind 0 a
        // .NET stream handle (null: the report "null"), kind 2 a Python
        // stream through the raw-io callbacks. The result is a new str of the
        // results joined by ";" (bytes as hex). A failing callback leaves its
        // Python error pending; any other exception is reported.
        public static IntPtr DriveStream(VariantArg* arg, IntPtr utf8Script)
        {
            try
            {
                string script = Marshal.PtrToStringAnsi(utf8Script) ?? "";
                if (arg == null)
                    throw new ArgumentNullException("arg");
                Stream s;
                if (arg->kind == 0)
                {
                    object obj = Handles.Get(arg->value);
                    if (obj == null)
                        return PyCallbacks.MakePyStr("null");
                    s = (Stream)obj;
                }
                else if (arg->kind == 2)
                {
                    s = new PyRawIoStream(arg->value);
                }
                else
                {
                    throw new ArgumentException("a Stream argument of kind " + arg->kind);
                }
                var results = new List<string>();
                foreach (string op in script.Split(';'))
                    if (op.Length > 0)
                        results.Add(Run(s, op));
                return PyCallbacks.MakePyStr(string.Join(";", results));
            }
            catch (PyErrorPendingException)
            {
                return IntPtr.Zero;
            }
            catch (Exception e)
            {
                PyCallbacks.RaiseClrException(e);
                return IntPtr.Zero;
            }
        }
    }
}
