// How .NET reads the scalar kinds of an object value with the registered
// readers (static sub-table 0); and the lookup of one callback of a static
// sub-table as a delegate, which every caller of the tables shares.
using System;
using System.Runtime.InteropServices;
using static Kavrin.WrpGen.Runtime.CallbackSignatures;

namespace Kavrin.WrpGen.Runtime
{
    public static unsafe class ObjectReaders
    {
        public const int Readers = 0;

        // The callback at `position` of the sub-table at `subTable` (number
        // `table`, for the message), as a delegate of type T.
        public static T Callback<T>(IntPtr subTable, int table, int position) where T : class
        {
            IntPtr fn = PyCallbacks.TableEntry(subTable, position);
            if (fn == IntPtr.Zero)
                throw new InvalidOperationException("no callback at " + table + "/" + position);
            return (T)(object)Marshal.GetDelegateForFunctionPointer(fn, typeof(T));
        }

        // Reads the object value `obj` of a scalar kind (3 str, 5 bool, 6 int,
        // 7 float, 8 and 9 decimal) through the readers at `readers`: true with its .NET value; false when the
        // reader failed (its Python error is pending).
        public static bool TryRead(int kind, IntPtr obj, IntPtr readers, out object value)
        {
            value = null;
            switch (kind)
            {
                case 3:
                {
                    PyStringArg s;
                    s.length = -1;
                    s.width = 0;
                    s.data = IntPtr.Zero;
                    if (Callback<ReadStringFn>(readers, Readers, 0)(obj, &s) == 0) return false;
                    value = Records.ReadString(s);
                    return true;
                }
                case 5:
                    value = Callback<ReadBoolFn>(readers, Readers, 1)(obj) != 0;
                    return true;
                case 6:
                {
                    long v = 0;
                    switch (Callback<ReadLongFn>(readers, Readers, 2)(obj, &v))
                    {
                        case 1: value = checked((int)v); return true;
                        case 2: value = v; return true;
                        case 3: value = (ulong)v; return true;
                        default: return false;
                    }
                }
                case 7:
                {
                    double v = 0;
                    if (Callback<ReadDoubleFn>(readers, Readers, 3)(obj, &v) == 0) return false;
                    value = v;
                    return true;
                }
                case 8:
                case 9:
                {
                    uint* r = stackalloc uint[4];
                    if (Callback<ReadDecimalFn>(readers, Readers, kind == 8 ? 4 : 5)(obj, r) == 0) return false;
                    value = new decimal(new int[] { (int)r[0], (int)r[1], (int)r[2], (int)r[3] });
                    return true;
                }
                default:
                    throw new ArgumentException("object value kind " + kind + " is not a scalar kind");
            }
        }
    }
}
