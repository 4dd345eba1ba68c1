// Test entries for the generic wrappers over the library's element types of
// the forms other than a class with both converters: .NET enumerables,
// enumerators and arrays of a named element type of this assembly, and the
// elements of a .NET collection read on the .NET side.
using System;
using System.Collections;
using System.Collections.Generic;
using System.Globalization;
using System.Runtime.InteropServices;
using Kavrin.WrpGen.Runtime;

namespace Kavrin.WrpGen.Testing
{
    public static class LibraryElements
    {
        // An ASCII text (a type name, a list of numbers and words).
        static string Utf8(IntPtr text)
        {
            return text == IntPtr.Zero ? "" : Marshal.PtrToStringAnsi(text);
        }

        static Type TypeOf(IntPtr name)
        {
            return typeof(LibraryElements).Assembly.GetType(Utf8(name), true);
        }

        // The items that `listed` names, ','-separated: "new" a new object of the
        // item type, "null" null, a number an enumeration value.
        static IList Items(Type element, Type item, string listed)
        {
            var list = (IList)Activator.CreateInstance(typeof(List<>).MakeGenericType(element));
            if (listed.Length == 0) return list;
            foreach (string s in listed.Split(','))
            {
                if (s == "null") list.Add(null);
                else if (s == "new") list.Add(Activator.CreateInstance(item));
                else list.Add(Enum.ToObject(element, long.Parse(s, CultureInfo.InvariantCulture)));
            }
            return list;
        }

        // The handle of a .NET collection of the element type holding the
        // items: shape 0 a List<T>, 1 its enumerator, 2 a T[].
        public static IntPtr New(IntPtr elementType, IntPtr itemType, IntPtr listed, int shape)
        {
            try
            {
                Type element = TypeOf(elementType);
                Type item = itemType == IntPtr.Zero ? element : TypeOf(itemType);
                IList list = Items(element, item, Utf8(listed));
                object made = list;
                if (shape == 1)
                    made = ((IEnumerable)list).GetEnumerator();
                else if (shape == 2)
                {
                    Array array = Array.CreateInstance(element, list.Count);
                    list.CopyTo(array, 0);
                    made = array;
                }
                return Handles.Alloc(made);
            }
            catch (Exception e)
            {
                PyCallbacks.RaiseClrException(e);
                return IntPtr.Zero;
            }
        }

        // The items of a .NET collection as .NET holds them: "[a, b]" with the
        // value of an enumeration item, the run-time type name of any other,
        // null for null.
        public static IntPtr Describe(IntPtr handle)
        {
            try
            {
                var parts = new List<string>();
                foreach (object o in (IEnumerable)Handles.Get(handle))
                    parts.Add(o == null ? "null" : o is Enum ? o.ToString() : o.GetType().Name);
                return PyCallbacks.MakePyStr("[" + string.Join(", ", parts) + "]");
            }
            catch (Exception e)
            {
                PyCallbacks.RaiseClrException(e);
                return IntPtr.Zero;
            }
        }
    }
}
