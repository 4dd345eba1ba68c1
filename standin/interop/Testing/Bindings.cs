// What the generated per-type interop classes of the stand-in assembly share:
// the property store behind the stand-in library's objects, the scripted
// results of entries, the text of decoded arguments in the call log, and the
// cast entries of class types.
//
// A generated entry logs "<interop class short name>.<entry>(<arguments>)"
// with its decoded arguments (strings quoted, null as null, numbers in
// invariant form, DateTime as its ticks and kind, objects as their run-time
// type name), honours the scripted faults of Control ("<short name>.<entry>"),
// takes a scripted result if one is set, else answers from the store.
using System;
using System.Collections.Generic;
using System.Globalization;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;
using Kavrin.WrpGen.Runtime;

namespace Kavrin.WrpGen.Testing
{
    // The properties of the stand-in library's objects, by owner and name.
    //
    // A value that is a Python object (a Python stream behind a
    // PyRawIoStream) is owned by the store: it takes a reference through the
    // object API table when it stores the value and gives it back when it
    // lets the value go: replaced, the owner disposed, or the owner
    // collected. The first two happen inside an entry, with the interpreter
    // lock held; a collected owner's references are queued by its slots'
    // finalizer and given back by the next entry (Control.Enter).
    public static class Store
    {
        sealed class Slots : Dictionary<string, object>
        {
            ~Slots()
            {
                foreach (object value in Values)
                    PyCallbacks.DecRefLater(PythonObjectOf(value));
            }
        }

        // The slots by owner. A ConditionalWeakTable whose entries come and go
        // while some stay alive keeps the storage of the containers it has
        // outgrown, so it grows with every object ever stored. The table is
        // therefore replaced by a fresh one, which takes over the live owners
        // (known through weak references), once it has made as many slots
        // as twice the owners alive at the last replacement.
        const int MinRenewal = 4096;
        static ConditionalWeakTable<object, Slots> s_objects = new ConditionalWeakTable<object, Slots>();
        static readonly List<WeakReference> s_owners = new List<WeakReference>();
        static int s_renewAt = MinRenewal;
        static readonly object s_lock = new object();

        // Called with s_lock held.
        static Slots Of(object owner)
        {
            Slots slots;
            if (s_objects.TryGetValue(owner, out slots))
                return slots;
            if (s_owners.Count >= s_renewAt)
                Renew();
            slots = new Slots();
            s_objects.Add(owner, slots);
            s_owners.Add(new WeakReference(owner));
            return slots;
        }

        static void Renew()
        {
            var fresh = new ConditionalWeakTable<object, Slots>();
            int kept = 0;
            for (int i = 0; i < s_owners.Count; i++)
            {
                WeakReference reference = s_owners[i];
                object owner = reference.Target;
                Slots slots;
                if (owner == null || !s_objects.TryGetValue(owner, out slots))
                    continue;
                fresh.Add(owner, slots);
                s_owners[kept++] = reference;
            }
            s_owners.RemoveRange(kept, s_owners.Count - kept);
            s_objects = fresh;
            s_renewAt = Math.Max(MinRenewal, 2 * kept);
        }

        // The Python object a stored value stands for (IntPtr.Zero for a .NET value).
        static IntPtr PythonObjectOf(object value)
        {
            var py = value as PyRawIoStream;
            return py == null ? IntPtr.Zero : py.PythonObject;
        }

        // The stored value, or the default of T (a fresh object answers null / 0).
        public static T Get<T>(object owner, string name)
        {
            lock (s_lock)
            {
                object v;
                return Of(owner).TryGetValue(name, out v) ? (T)v : default(T);
            }
        }

        // The stored value; a new T stored first when there is none.
        public static T GetOrNew<T>(object owner, string name) where T : new()
        {
            lock (s_lock)
            {
                object v;
                var d = Of(owner);
                if (!d.TryGetValue(name, out v))
                    d[name] = v = new T();
                return (T)v;
            }
        }

        public static void Set(object owner, string name, object value)
        {
            IntPtr kept = PythonObjectOf(value);
            if (kept != IntPtr.Zero)
                PyCallbacks.IncRef(kept);
            object old;
            lock (s_lock)
            {
                var d = Of(owner);
                d.TryGetValue(name, out old);
                d[name] = value;
            }
            // outside the lock: the last reference may run Python code
            IntPtr released = PythonObjectOf(old);
            if (released != IntPtr.Zero)
                PyCallbacks.DecRef(released);
        }

        // Dispose of a stand-in object: remembered as "$disposed"; the Python
        // objects it kept are let go.
        public static void Dispose(object owner)
        {
            var released = new List<IntPtr>();
            lock (s_lock)
            {
                var d = Of(owner);
                foreach (string name in new List<string>(d.Keys))
                {
                    IntPtr py = PythonObjectOf(d[name]);
                    if (py == IntPtr.Zero)
                        continue;
                    released.Add(py);
                    d[name] = null;
                }
                d["$disposed"] = true;
            }
            foreach (IntPtr py in released)
                PyCallbacks.DecRef(py);
        }
    }

    public static unsafe partial class Bindings
    {
        static readonly object s_lock = new object();
        static readonly Dictionary<string, string> s_results = new Dictionary<string, string>();

        // ---- test entries ------------------------------------------------------
        // The next call of the entry ("WrpCs_BuildVer_60E9EC68.getsa_ProductMajor")
        // answers the value that the text gives, in the entry's result type:
        // a string as it stands (the text "(null)" is null), a number in
        // invariant form, "true" / "false", a DateTime as its ticks, and for
        // a class result "new" (a fresh object) or "(null)", and for an
        // interface result "new:<.NET full name>" or "(null)".
        public static void ScriptResult(IntPtr utf8Entry, IntPtr utf8Value)
        {
            try
            {
                string entry = PtrToUtf8(utf8Entry);
                if (string.IsNullOrEmpty(entry))
                    throw new ArgumentNullException("entry");
                lock (s_lock)
                    s_results[entry] = PtrToUtf8(utf8Value);
            }
            catch (Exception e)
            {
                PyCallbacks.RaiseClrException(e);
            }
        }

        // A new object of the named .NET type of this assembly (its
        // parameterless constructor), handed to Python through the registered
        // writer callback (static writers, position 0), which wraps it by
        // its run-time type.
        public static IntPtr WriteNew(IntPtr utf8TypeName)
        {
            try
            {
                string name = PtrToUtf8(utf8TypeName);
                Type type = typeof(Bindings).Assembly.GetType(name, true);
                object obj = Activator.CreateInstance(type);
                var fn = (WriteTpoFn)Marshal.GetDelegateForFunctionPointer(
                    PyCallbacks.TableEntry(PyCallbacks.StaticSubTable(1), 0), typeof(WriteTpoFn));
                return fn(Handles.Alloc(obj), type.TypeHandle.Value.ToInt64());
            }
            catch (Exception e)
            {
                PyCallbacks.RaiseClrException(e);
                return IntPtr.Zero;
            }
        }

        // Stores an Int32 in the property store of the object behind a
        // handle ("Count" of an indexed object: how many items it serves).
        public static void StoreInt32(IntPtr handle, IntPtr utf8Name, int value)
        {
            try
            {
                object owner = Handles.Get(handle);
                if (owner == null)
                    throw new ArgumentNullException("handle");
                Store.Set(owner, PtrToUtf8(utf8Name), value);
            }
            catch (Exception e)
            {
                PyCallbacks.RaiseClrException(e);
            }
        }

        // ---- indexers ---------------------------------------------------------------
        // "btp_SqGetItem" of an indexed stand-in: items 0 .. Count-1 (Count
        // from the store) are objects of the item type kept in the store, so
        // that every read of one index gives the same .NET object; any other
        // index answers 2; a failure 1 with the exception reported.
        public static int SqGetItem<TOwner, TItem>(string entry, IntPtr self, int index, IntPtr* result)
            where TOwner : class where TItem : class, new()
        {
            try
            {
                Control.LogCall(entry + "(" + Show(index) + ")");
                Control.Enter(entry);
                TOwner owner = Self<TOwner>(self);
                if (result == null)
                    throw new ArgumentNullException("result");
                if (index < 0 || index >= Store.Get<int>(owner, "Count"))
                    return 2;
                string key = "Item[" + index.ToString(CultureInfo.InvariantCulture) + "]";
                TItem item = Store.Get<TItem>(owner, key);
                if (item == null)
                {
                    item = new TItem();
                    Store.Set(owner, key, item);
                }
                *result = Handles.Alloc(item);
                return 0;
            }
            catch (Exception e)
            {
                PyCallbacks.RaiseClrException(e);
                return 1;
            }
        }

        // "btp_SqGetItem" of a stand-in that is a .NET IList<string>: its items;
        // an index outside 0 .. Count-1 answers 2; a failure 1.
        public static int SqGetItemString<TOwner>(string entry, IntPtr self, int index, IntPtr* result)
            where TOwner : class
        {
            try
            {
                Control.LogCall(entry + "(" + Show(index) + ")");
                Control.Enter(entry);
                var items = (IList<string>)Self<TOwner>(self);
                if (result == null)
                    throw new ArgumentNullException("result");
                if (index < 0 || index >= items.Count)
                    return 2;
                *result = Str(items[index]);
                return 0;
            }
            catch (Exception e)
            {
                PyCallbacks.RaiseClrException(e);
                return 1;
            }
        }

        // "btp_SqGetItemNoCheck": the item itself (an index out of range
        // raises .NET's ArgumentOutOfRangeException).
        public static IntPtr SqGetItemNoCheckString<TOwner>(string entry, IntPtr self, int index) where TOwner : class
        {
            try
            {
                Control.LogCall(entry + "(" + Show(index) + ")");
                Control.Enter(entry);
                var items = (IList<string>)Self<TOwner>(self);
                return Str(items[index]);
            }
            catch (Exception e)
            {
                PyCallbacks.RaiseClrException(e);
                return IntPtr.Zero;
            }
        }

        // Test entry: replaces the items of the IList<string> behind a handle
        // with the lines of the text (a null text leaves it empty).
        public static void StoreStrings(IntPtr handle, IntPtr utf8Lines)
        {
            try
            {
                var items = (IList<string>)Handles.Get(handle);
                if (items == null)
                    throw new ArgumentNullException("handle");
                items.Clear();
                string text = PtrToUtf8(utf8Lines);
                if (text != null)
                    foreach (string line in text.Split('\n'))
                        items.Add(line);
            }
            catch (Exception e)
            {
                PyCallbacks.RaiseClrException(e);
            }
        }

        public static void ClearResults()
        {
            lock (s_lock)
                s_results.Clear();
        }

        static string PtrToUtf8(IntPtr p)
        {
            if (p == IntPtr.Zero)
                return null;
            int n = 0;
            while (Marshal.ReadByte(p, n) != 0) n++;
            byte[] bytes = new byte[n];
            Marshal.Copy(p, bytes, 0, n);
            return System.Text.Encoding.UTF8.GetString(bytes);
        }

        // ---- scripted results ----------------------------------------------------
        public static bool Take(string entry, out string text)
        {
            lock (s_lock)
            {
                if (s_results.TryGetValue(entry, out text))
                {
                    s_results.Remove(entry);
                    return true;
                }
            }
            return false;
        }

        public static string Result(string entry, string fallback)
        {
            string text;
            if (!Take(entry, out text))
                return fallback;
            return text == "(null)" ? null : text;
        }

        public static int Result(string entry, int fallback)
        {
            string text;
            return Take(entry, out text) ? int.Parse(text, CultureInfo.InvariantCulture) : fallback;
        }

        public static long Result(string entry, long fallback)
        {
            string text;
            return Take(entry, out text) ? long.Parse(text, CultureInfo.InvariantCulture) : fallback;
        }

        public static double Result(string entry, double fallback)
        {
            string text;
            return Take(entry, out text) ? double.Parse(text, CultureInfo.InvariantCulture) : fallback;
        }

        public static bool Result(string entry, bool fallback)
        {
            string text;
            return Take(entry, out text) ? bool.Parse(text) : fallback;
        }

        public static DateTime Result(string entry, DateTime fallback)
        {
            string text;
            return Take(entry, out text) ? DateTimes.DecodeDateTime(long.Parse(text, CultureInfo.InvariantCulture)) : fallback;
        }

        public static TimeSpan Result(string entry, TimeSpan fallback)
        {
            string text;
            return Take(entry, out text) ? new TimeSpan(long.Parse(text, CultureInfo.InvariantCulture)) : fallback;
        }

        // A class result: "new" makes a fresh object, "new:<.NET full name>" a
        // fresh object of that type of this assembly (one the entry's result
        // type admits: a derived class), "(null)" gives null.
        public static T ResultObject<T>(string entry, T fallback) where T : class, new()
        {
            string text;
            if (!Take(entry, out text))
                return fallback;
            if (text.StartsWith("new:", StringComparison.Ordinal))
            {
                // an object of a named type derived from T (a run-time type
                // other than the declared one)
                Type t = typeof(Bindings).Assembly.GetType(text.Substring(4), true);
                return (T)Activator.CreateInstance(t);
            }
            return text == "new" ? new T() : null;
        }

        // An interface result: "new:<.NET full name>" a fresh object of that
        // type of this assembly (one that implements the interface), "(null)"
        // gives null.
        public static T ResultInterface<T>(string entry, T fallback) where T : class
        {
            string text;
            if (!Take(entry, out text))
                return fallback;
            if (!text.StartsWith("new:", StringComparison.Ordinal))
                return null;
            Type t = typeof(Bindings).Assembly.GetType(text.Substring(4), true);
            return (T)Activator.CreateInstance(t);
        }

        // A generic collection result: "new" makes an empty collection of the
        // type, "(null)" gives null, any other text (for collections of
        // strings) a collection of its items separated by '|'.
        public static T ResultCollection<T>(string entry, T fallback) where T : class
        {
            string text;
            if (!Take(entry, out text))
                return fallback;
            if (text == "(null)")
                return null;
            if (text.StartsWith("new:", StringComparison.Ordinal))
                // a collection of a named type of this assembly (a run-time type
                // other than the declared one)
                return (T)Activator.CreateInstance(typeof(Bindings).Assembly.GetType(text.Substring(4), true));
            string[] items = text == "new" ? new string[0] : text.Split('|');
            Type type = typeof(T);
            if (type.IsArray)
            {
                Array array = Array.CreateInstance(type.GetElementType(), items.Length);
                for (int i = 0; i < items.Length; i++)
                    array.SetValue(items[i], i);
                return (T)(object)array;
            }
            if (type.IsInterface)
                type = typeof(List<>).MakeGenericType(type.GetGenericArguments());
            object made = items.Length == 0 && type.GetConstructor(Type.EmptyTypes) != null
                ? Activator.CreateInstance(type)
                : Activator.CreateInstance(type, new object[] { new List<string>(items) });
            return (T)made;
        }

        // ---- decoded arguments ---------------------------------------------------------
        public static string Show(string s)
        {
            return s == null ? "null" : "'" + s + "'";
        }

        public static string Show(int v) { return v.ToString(CultureInfo.InvariantCulture); }
        public static string Show(long v) { return v.ToString(CultureInfo.InvariantCulture); }
        public static string Show(double v) { return v.ToString("R", CultureInfo.InvariantCulture); }
        public static string Show(bool v) { return v ? "true" : "false"; }
        public static string Show(DateTime v) { return "DateTime(" + v.Ticks.ToString(CultureInfo.InvariantCulture) + "," + v.Kind + ")"; }
        public static string Show(TimeSpan v) { return "TimeSpan(" + v.Ticks.ToString(CultureInfo.InvariantCulture) + ")"; }

        public static string ShowObject(object o)
        {
            if (o == null)
                return "null";
            var s = o as string;
            if (s != null)
                return Show(s);
            if (o is PyValue)
                return o.ToString();
            return "#" + o.GetType().FullName;
        }

        // ---- argument decoding -------------------------------------------------------------
        public static string ReadString(PyStringArg* arg)
        {
            if (arg == null)
                throw new ArgumentNullException("arg");
            return Records.ReadString(*arg);
        }

        public static object ReadObject(VariantArg* arg)
        {
            if (arg == null)
                throw new ArgumentNullException("arg");
            if (arg->kind == 1 || arg->kind == 2)
                return Handles.Get(arg->value);
            if (arg->kind == 0)
                return null;
            return new PyValue(arg->kind);
        }

        // A Stream argument: a .NET stream's handle, or a Python io object
        // driven through the raw-io callbacks.
        public static System.IO.Stream ReadStream(VariantArg* arg)
        {
            if (arg == null)
                throw new ArgumentNullException("arg");
            if (arg->kind == 0)
                return (System.IO.Stream)Handles.Get(arg->value);
            if (arg->kind == 2)
                return new PyRawIoStream(arg->value);
            throw new ArgumentException("a Stream argument of kind " + arg->kind);
        }

        // A Byte[] argument: a copy of the lent buffer (null for length -1).
        public static byte[] ReadBytes(PyBytesArg* arg)
        {
            if (arg == null)
                throw new ArgumentNullException("arg");
            if (arg->length < 0)
                return null;
            var bytes = new byte[arg->length];
            if (arg->length > 0)
                System.Runtime.InteropServices.Marshal.Copy(arg->data, bytes, 0, arg->length);
            return bytes;
        }

        // A collection argument of the handle numbering: the .NET object of
        // a handle, or the kind of a Python object that .NET would drive.
        public static object ReadHandleArg(VariantArg* arg)
        {
            if (arg == null)
                throw new ArgumentNullException("arg");
            if (arg->kind == 0 || arg->kind == 1)
                return Handles.Get(arg->value);
            return new PyValue(arg->kind, arg->value);
        }

        // The same, for the collection arguments of the generic wrappers.
        public static object ReadCollection(VariantArg* arg)
        {
            return ReadHandleArg(arg);
        }

        public static string Show(byte[] b)
        {
            return b == null ? "null" : "bytes(" + BitConverter.ToString(b) + ")";
        }

        public static T Self<T>(IntPtr handle) where T : class
        {
            object obj = Handles.Get(handle);
            if (obj == null)
                throw new NullReferenceException("Object reference not set to an instance of an object.");
            return (T)obj;
        }

        public static T Arg<T>(IntPtr handle) where T : class
        {
            return (T)Handles.Get(handle);
        }

        public static IntPtr Str(string s)
        {
            return PyCallbacks.MakePyStr(s);
        }
    }

    // An Object argument that Python keeps (a str, number, list ...): only its
    // object-value kind is shown.
    public sealed class PyValue
    {
        public readonly int Kind;
        // the Python object of a collection argument, borrowed for the call
        public readonly IntPtr Pointer;
        public PyValue(int kind) { Kind = kind; }
        public PyValue(int kind, IntPtr pointer) { Kind = kind; Pointer = pointer; }
        public override string ToString() { return "<python kind " + Kind + ">"; }
    }

    // The cast entries of a class type (handles of reference objects).
    public static unsafe class ClassCasts
    {
        static string Name(object o)
        {
            return o == null ? "null" : o.GetType().FullName;
        }

        public static int TypeOf(string entry, Type target, IntPtr* result)
        {
            try
            {
                Control.LogCall(entry + "()");
                Control.Enter(entry);
                *result = Handles.Alloc(target);
                return 1;
            }
            catch (Exception e)
            {
                PyCallbacks.RaiseClrException(e);
                return 0;
            }
        }

        // 1 and a new handle for an object of the target (1 and null for a
        // null source); 0 otherwise; -1 on a failure.
        public static int CastTo(string entry, Type target, VariantArg* src, IntPtr* result)
        {
            try
            {
                object obj = src == null ? null : Handles.Get(src->value);
                Control.LogCall(entry + "(" + Name(obj) + ")");
                Control.Enter(entry);
                if (obj == null)
                    return 1;
                if (!target.IsInstanceOfType(obj))
                    return 0;
                *result = Handles.Alloc(obj);
                return 1;
            }
            catch (Exception e)
            {
                PyCallbacks.RaiseClrException(e);
                return -1;
            }
        }

        public static int CastAs(string entry, Type target, IntPtr src, IntPtr* result)
        {
            try
            {
                object obj = Handles.Get(src);
                Control.LogCall(entry + "(" + Name(obj) + ")");
                Control.Enter(entry);
                if (obj == null || !target.IsInstanceOfType(obj))
                    return 0;
                *result = Handles.Alloc(obj);
                return 1;
            }
            catch (Exception e)
            {
                PyCallbacks.RaiseClrException(e);
                return -1;
            }
        }

        public static int ReInterpretObj(string entry, Type target, IntPtr src, IntPtr* result)
        {
            try
            {
                object obj = Handles.Get(src);
                Control.LogCall(entry + "(" + Name(obj) + ")");
                Control.Enter(entry);
                if (obj != null && !target.IsInstanceOfType(obj))
                    throw new InvalidCastException("Unable to cast object of type '" + obj.GetType().FullName +
                                                   "' to type '" + target.FullName + "'.");
                *result = Handles.Alloc(obj);
                return 1;
            }
            catch (Exception e)
            {
                PyCallbacks.RaiseClrException(e);
                return 0;
            }
        }

        public static int IsAssignable(string entry, Type target, IntPtr src)
        {
            try
            {
                object obj = Handles.Get(src);
                Control.LogCall(entry + "(" + Name(obj) + ")");
                Control.Enter(entry);
                return obj != null && target.IsInstanceOfType(obj) ? 1 : 0;
            }
            catch (Exception e)
            {
                PyCallbacks.RaiseClrException(e);
                return 0;
            }
        }

        // The stand-in library has no conversions: 0 (not convertible).
        public static int CastFrom(string entry, Type target, IntPtr self, IntPtr type, IntPtr* result)
        {
            try
            {
                object obj = Handles.Get(self);
                var t = Handles.Get(type) as Type;
                Control.LogCall(entry + "(" + Name(obj) + "," + (t == null ? "null" : t.FullName) + ")");
                Control.Enter(entry);
                return 0;
            }
            catch (Exception e)
            {
                PyCallbacks.RaiseClrException(e);
                return -1;
            }
        }
    }
}
