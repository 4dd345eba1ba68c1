// Records that cross the boundary between the module and the interop
// assembly (host/interop_abi.h). All blittable, laid out as the C structs.
using System;
using System.Runtime.InteropServices;

namespace Kavrin.WrpGen.Runtime
{
    // A tagged value: a 32-bit kind and a pointer-sized value (16 bytes).
    // Handle numbering (filled by the handle converters): 0 a
    // reference object or null (value: the handle), 1 a value-type object
    // (value: the handle), 2 a Python object driven through the callback
    // tables, 3 a Python sequence with a length.
    [StructLayout(LayoutKind.Sequential)]
    public struct VariantArg
    {
        public int kind;
        public IntPtr value;
    }

    // A Python str described without a copy: code points, width 1/2/4, data.
    // length -1 means null.
    [StructLayout(LayoutKind.Sequential)]
    public struct PyStringArg
    {
        public int length;
        public int width;
        public IntPtr data;
    }

    // A borrowed Python buffer: release flag, length (-1: null), data.
    [StructLayout(LayoutKind.Sequential)]
    public struct PyBytesArg
    {
        public uint release;
        public int length;
        public IntPtr data;
    }

    public static class Records
    {
        // The text of a described Python str (null for length -1).
        public static unsafe string ReadString(PyStringArg arg)
        {
            if (arg.length < 0 || (arg.data == IntPtr.Zero && arg.length > 0))
                return null;
            int n = arg.length;
            switch (arg.width)
            {
                case 1:
                {
                    byte* p = (byte*)arg.data;
                    char[] chars = new char[n];
                    for (int i = 0; i < n; i++) chars[i] = (char)p[i];
                    return new string(chars);
                }
                case 2:
                    return n == 0 ? string.Empty : new string((char*)arg.data, 0, n);
                case 4:
                {
                    uint* p = (uint*)arg.data;
                    var sb = new System.Text.StringBuilder(n);
                    for (int i = 0; i < n; i++)
                    {
                        uint cp = p[i];
                        if (cp >= 0x10000 && cp <= 0x10FFFF)
                        {
                            cp -= 0x10000;
                            sb.Append((char)(0xD800 + (cp >> 10)));
                            sb.Append((char)(0xDC00 + (cp & 0x3FF)));
                        }
                        else
                        {
                            sb.Append((char)cp);
                        }
                    }
                    return sb.ToString();
                }
                default:
                    throw new ArgumentException("unknown str width " + arg.width);
            }
        }
    }
}
