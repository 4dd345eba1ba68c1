// The signatures of the Python-side callbacks that several test and protocol
// classes call through the static sub-tables, by table and position.
using System;
using System.Runtime.InteropServices;

namespace Kavrin.WrpGen.Runtime
{
    public static unsafe class CallbackSignatures
    {
        [UnmanagedFunctionPointer(CallingConvention.Cdecl)]
        public delegate int ReadStringFn(IntPtr obj, PyStringArg* arg);       // readers 0
        [UnmanagedFunctionPointer(CallingConvention.Cdecl)]
        public delegate byte ReadBoolFn(IntPtr obj);                          // readers 1
        [UnmanagedFunctionPointer(CallingConvention.Cdecl)]
        public delegate int ReadLongFn(IntPtr obj, long* value);              // readers 2, 6-9
        [UnmanagedFunctionPointer(CallingConvention.Cdecl)]
        public delegate int ReadDoubleFn(IntPtr obj, double* value);          // readers 3
        [UnmanagedFunctionPointer(CallingConvention.Cdecl)]
        public delegate int ReadDecimalFn(IntPtr obj, uint* record);          // readers 4, 5
        [UnmanagedFunctionPointer(CallingConvention.Cdecl)]
        public delegate void ReadGuidFn(IntPtr obj, byte* guid);              // readers 10

        [UnmanagedFunctionPointer(CallingConvention.Cdecl)]
        public delegate IntPtr WriteInt32Fn(int value);                       // writers 1, 2
        [UnmanagedFunctionPointer(CallingConvention.Cdecl)]
        public delegate IntPtr WriteUInt32Fn(uint value);                     // writers 3
        [UnmanagedFunctionPointer(CallingConvention.Cdecl)]
        public delegate IntPtr WriteInt64Fn(long value);                      // writers 4
        [UnmanagedFunctionPointer(CallingConvention.Cdecl)]
        public delegate IntPtr WriteUInt64Fn(ulong value);                    // writers 5
        [UnmanagedFunctionPointer(CallingConvention.Cdecl)]
        public delegate IntPtr WriteDoubleFn(double value);                   // writers 6
        [UnmanagedFunctionPointer(CallingConvention.Cdecl)]
        public delegate IntPtr WritePtrFn(void* record);                      // writers 7, 12
        [UnmanagedFunctionPointer(CallingConvention.Cdecl)]
        public delegate IntPtr WriteCharFn(ushort value);                     // writers 13

        [UnmanagedFunctionPointer(CallingConvention.Cdecl)]
        public delegate int BufferSizeFn();                                   // buffer 0
        [UnmanagedFunctionPointer(CallingConvention.Cdecl)]
        public delegate void BufferFn(IntPtr view);                           // buffer 1, 3
        [UnmanagedFunctionPointer(CallingConvention.Cdecl)]
        public delegate int ReadBufferFn(IntPtr obj, IntPtr view, PyBytesArg* info);  // buffer 2
    }
}
