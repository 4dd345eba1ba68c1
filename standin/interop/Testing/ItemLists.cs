// The items of a stand-in object whose indexer takes a 64-bit index or has a
// write entry, and of one that .NET enumerates through the non-generic
// IEnumerable: a list kept with the object ("$items" in the property store).
// Reads and writes see one list, so that what an item assignment stored is
// what the item read and the enumerator give back.
using System;
using System.Collections;
using System.Collections.Generic;
using System.Globalization;
using Kavrin.WrpGen.Runtime;

namespace Kavrin.WrpGen.Testing
{
    public static unsafe class ItemLists
    {
        public static List<object> Of(object owner)
        {
            return Store.GetOrNew<List<object>>(owner, "$items");
        }

        // The non-generic enumerator of a stand-in object: its items.
        public static IEnumerator Enumerate(object owner)
        {
            return Of(owner).GetEnumerator();
        }

        static string Show(long index)
        {
            return index.ToString(CultureInfo.InvariantCulture);
        }

        // "btp_SqGetItem": 0 with item `index` (a ready str for a string item,
        // else its handle, null for a null item), 2 for an index outside
        // 0 .. Count-1, 1 on a failure (the exception reported).
        public static int Get(string entry, IntPtr self, long index, IntPtr* result, bool asString)
        {
            try
            {
                Control.LogCall(entry + "(" + Show(index) + ")");
                Control.Enter(entry);
                if (result == null)
                    throw new ArgumentNullException("result");
                List<object> items = Of(Bindings.Self<object>(self));
                if (index < 0 || index >= items.Count)
                    return 2;
                object item = items[(int)index];
                if (asString)
                    *result = Bindings.Str((string)item);
                else
                    *result = item == null ? IntPtr.Zero : Handles.Alloc(item);
                return 0;
            }
            catch (Exception e)
            {
                PyCallbacks.RaiseClrException(e);
                return 1;
            }
        }

        // "btp_SqSetItem": 0 after item `index` was replaced (an index equal
        // to Count appends), 2 for any other index, 1 on a failure.
        static int Put(string entry, IntPtr self, long index, object value)
        {
            Control.LogCall(entry + "(" + Show(index) + "," + Bindings.ShowObject(value) + ")");
            Control.Enter(entry);
            List<object> items = Of(Bindings.Self<object>(self));
            if (index < 0 || index > items.Count)
                return 2;
            if (index == items.Count)
                items.Add(value);
            else
                items[(int)index] = value;
            return 0;
        }

        public static int SetString(string entry, IntPtr self, long index, PyStringArg* value)
        {
            try
            {
                return Put(entry, self, index, Bindings.ReadString(value));
            }
            catch (Exception e)
            {
                PyCallbacks.RaiseClrException(e);
                return 1;
            }
        }

        public static int SetObject(string entry, IntPtr self, long index, IntPtr value)
        {
            try
            {
                return Put(entry, self, index, Handles.Get(value));
            }
            catch (Exception e)
            {
                PyCallbacks.RaiseClrException(e);
                return 1;
            }
        }
    }
}
