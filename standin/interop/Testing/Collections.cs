// Test entries for the non-generic collection protocols: .NET collections
// of every kind made from given items, their contents read back as text on
// the .NET side, a list whose count and mutations can be scripted, and the
// hand-over of a collection through the object-list callbacks 8 to 10.
using System;
using System.Collections;
using System.Globalization;
using System.Runtime.InteropServices;
using System.Text;
using Kavrin.WrpGen.Interop;
using Kavrin.WrpGen.Runtime;

namespace Kavrin.WrpGen.Testing
{
    public class SampleCollection : CollectionBase
    {
        public SampleCollection(IEnumerable items)
        {
            foreach (object item in items) List.Add(item);
        }

        // Null items are allowed, as in the other test collections.
        protected override void OnValidate(object value) { }
    }

    public class SampleReadOnlyCollection : ReadOnlyCollectionBase
    {
        public SampleReadOnlyCollection(IEnumerable items)
        {
            foreach (object item in items) InnerList.Add(item);
        }
    }

    // An IList whose Count can report more or fewer items than it holds
    // (its enumerator yields what it holds), and whose mutations throw
    // InvalidOperationException("scripted failure") once `FailAfter` of them
    // have succeeded (-1: never).
    public class ScriptedList : IList
    {
        readonly ArrayList m_items;
        public int CountDelta;
        public int FailAfter = -1;

        public ScriptedList(IEnumerable items) { m_items = new ArrayList(); foreach (object o in items) m_items.Add(o); }

        public ArrayList Items { get { return m_items; } }

        void Mutating()
        {
            if (FailAfter == 0) throw new InvalidOperationException("scripted failure");
            if (FailAfter > 0) FailAfter--;
        }

        public object this[int index]
        {
            get { return m_items[index]; }
            set { Mutating(); m_items[index] = value; }
        }
        public bool IsReadOnly { get { return false; } }
        public bool IsFixedSize { get { return false; } }
        public int Add(object value) { Mutating(); return m_items.Add(value); }
        public void Clear() { Mutating(); m_items.Clear(); }
        public bool Contains(object value) { return m_items.Contains(value); }
        public int IndexOf(object value) { return m_items.IndexOf(value); }
        public void Insert(int index, object value) { Mutating(); m_items.Insert(index, value); }
        public void Remove(object value) { Mutating(); m_items.Remove(value); }
        public void RemoveAt(int index) { Mutating(); m_items.RemoveAt(index); }
        public int Count { get { return m_items.Count + CountDelta; } }
        public bool IsSynchronized { get { return false; } }
        public object SyncRoot { get { return this; } }
        public void CopyTo(Array array, int index) { m_items.CopyTo(array, index); }
        public IEnumerator GetEnumerator() { return m_items.GetEnumerator(); }
    }

    public static unsafe class Collections
    {
        [UnmanagedFunctionPointer(CallingConvention.Cdecl)]
        delegate IntPtr WriteClrListFn(IntPtr handle);

        static IntPtr Report(Exception e)
        {
            CollectionItems.Report(e);
            return IntPtr.Zero;
        }

        // Kinds: 0 ArrayList, 1 object[], 2 int[], 3 List<object>,
        // 4 SampleCollection (CollectionBase), 5 SampleReadOnlyCollection
        // (ReadOnlyCollectionBase), 6 Queue (an ICollection only),
        // 7 ScriptedList, 8 string[]. The items are object values
        // (kinds 0 to 9 of the object numbering).
        public static IntPtr Make(int kind, VariantArg* items, int count)
        {
            try
            {
                var values = new ArrayList();
                for (int i = 0; i < count; i++) values.Add(CollectionItems.Decode(items + i));
                object made;
                switch (kind)
                {
                    case 0: made = values; break;
                    case 1: made = values.ToArray(); break;
                    case 2: made = values.ToArray(typeof(int)); break;
                    case 3: made = new System.Collections.Generic.List<object>(values.ToArray()); break;
                    case 4: made = new SampleCollection(values); break;
                    case 5: made = new SampleReadOnlyCollection(values); break;
                    case 6: made = new Queue(values); break;
                    case 7: made = new ScriptedList(values); break;
                    case 8: made = values.ToArray(typeof(string)); break;
                    default: throw new ArgumentOutOfRangeException("kind", kind, "unknown collection kind");
                }
                return Handles.Alloc(made);
            }
            catch (Exception e) { return Report(e); }
        }

        static string Text(object value)
        {
            if (value == null) return "None";
            if (value is string) return "'" + value + "'";
            if (value is bool) return (bool)value ? "True" : "False";
            if (value is double)
            {
                string s = ((double)value).ToString("R", CultureInfo.InvariantCulture);
                return s.IndexOfAny(new[] { '.', 'E', 'N', 'I' }) < 0 ? s + ".0" : s;
            }
            if (value is IFormattable) return ((IFormattable)value).ToString(null, CultureInfo.InvariantCulture);
            var scripted = value as ScriptedList;
            if (scripted != null) return Text(scripted.Items);
            if (value is IEnumerable)
            {
                var sb = new StringBuilder("[");
                bool first = true;
                foreach (object item in (IEnumerable)value)
                {
                    if (!first) sb.Append(", ");
                    sb.Append(Text(item));
                    first = false;
                }
                return sb.Append("]").ToString();
            }
            return value.ToString();
        }

        // The items as the .NET side holds them, in Python's list notation
        // ("[1, 'a', None]"); the items of a ScriptedList whatever its Count says.
        public static IntPtr Describe(IntPtr handle)
        {
            try { return PyCallbacks.MakePyStr(Text(Handles.Get(handle))); }
            catch (Exception e) { return Report(e); }
        }

        public static void Script(IntPtr handle, int countDelta, int failAfter)
        {
            try
            {
                var list = (ScriptedList)Handles.Get(handle);
                list.CountDelta = countDelta;
                list.FailAfter = failAfter;
            }
            catch (Exception e) { Report(e); }
        }

        // The collection handed to Python through object-list callback 8
        // (IList), 9 (ArrayList) or 10 (array), under a new handle.
        public static IntPtr WriteAs(IntPtr handle, int position)
        {
            try
            {
                if (position < 8 || position > 10)
                    throw new ArgumentOutOfRangeException("position", position, "not a collection writer");
                IntPtr fn = PyCallbacks.TableEntry(PyCallbacks.StaticSubTable(6), position);
                if (fn == IntPtr.Zero)
                    throw new InvalidOperationException("no object-list callback at " + position);
                var write = (WriteClrListFn)Marshal.GetDelegateForFunctionPointer(fn, typeof(WriteClrListFn));
                return write(Handles.Alloc(Handles.Get(handle)));
            }
            catch (Exception e) { return Report(e); }
        }
    }
}
