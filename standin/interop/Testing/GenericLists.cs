// Test entries of the generic list and collection wrappers: .NET IList<T> and
// ICollection<T> instances of the system element types made from Python
// items, and their contents read on the .NET side.
using System;
using System.Collections;
using System.Collections.Generic;
using System.Globalization;
using Kavrin.WrpGen.Interop;
using Kavrin.WrpGen.Runtime;

namespace Kavrin.WrpGen.Testing
{
    public static unsafe class GenericLists
    {
        // Kinds: 0 List<string>, 1 List<int>, 2 List<DateTime>, 3 List<object>,
        // 4 List<long>, 5 HashSet<string> (an ICollection<string> only). The
        // items are object values of the object numbering; a DateTime item is
        // given as its 64-bit value (ticks | kind << 62).
        public static IntPtr Make(int kind, VariantArg* items, int count)
        {
            try
            {
                var values = new List<object>();
                for (int i = 0; i < count; i++) values.Add(CollectionItems.Decode(items + i));
                object made;
                switch (kind)
                {
                    case 0: made = values.ConvertAll(v => (string)v); break;
                    case 1: made = values.ConvertAll(v => Convert.ToInt32(v)); break;
                    case 2: made = values.ConvertAll(v => DateTimes.DecodeDateTime(Convert.ToInt64(v))); break;
                    case 3: made = values; break;
                    case 4: made = values.ConvertAll(v => Convert.ToInt64(v)); break;
                    case 5: made = new HashSet<string>(values.ConvertAll(v => (string)v)); break;
                    default: throw new ArgumentOutOfRangeException("kind", kind, "unknown generic collection kind");
                }
                return Handles.Alloc(made);
            }
            catch (Exception e)
            {
                CollectionItems.Report(e);
                return IntPtr.Zero;
            }
        }

        // The items in Python's list notation; a DateTime as
        // "yyyy-MM-ddTHH:mm:ss.fffffff/<kind>" (Unspecified, Utc, Local).
        public static IntPtr Describe(IntPtr handle)
        {
            try
            {
                var parts = new List<string>();
                foreach (object item in (IEnumerable)Handles.Get(handle))
                {
                    if (item == null) parts.Add("None");
                    else if (item is string) parts.Add("'" + item + "'");
                    else if (item is DateTime)
                    {
                        var dt = (DateTime)item;
                        parts.Add(dt.ToString("yyyy-MM-ddTHH:mm:ss.fffffff", CultureInfo.InvariantCulture) + "/" + dt.Kind);
                    }
                    else if (item is IFormattable) parts.Add(((IFormattable)item).ToString(null, CultureInfo.InvariantCulture));
                    else parts.Add(item.ToString());
                }
                return PyCallbacks.MakePyStr("[" + string.Join(", ", parts) + "]");
            }
            catch (Exception e)
            {
                CollectionItems.Report(e);
                return IntPtr.Zero;
            }
        }
    }
}
