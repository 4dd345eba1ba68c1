// The Python-side callbacks and tables registered through the exchange host
//, and the C#-side helpers that call them. Every call back into
// Python happens during a call that Python made into .NET, on that thread,
// with the interpreter lock held.
using System;
using System.Runtime.InteropServices;

namespace Kavrin.WrpGen.Runtime
{
    // void on_clr_exception(PyObject* type_name, PyObject* message): takes both references
    [UnmanagedFunctionPointer(CallingConvention.Cdecl)]
    public delegate void ExceptionCallbackFn(IntPtr typeName, IntPtr message);

    // int fn_catch_and_clear_py_error(PyObject** out, PyStringArg* text): 0 taken, -1 none
    [UnmanagedFunctionPointer(CallingConvention.Cdecl)]
    public unsafe delegate int CatchAndClearFn(IntPtr* outObj, PyStringArg* text);

    // void* fn_create_u16_buffer(const char16_t* data, int32 count): new std::u16string*
    [UnmanagedFunctionPointer(CallingConvention.Cdecl)]
    public unsafe delegate IntPtr U16BuilderFn(char* data, int count);

    // PyObject* fn_conv_clr_string_to_py_string(const char16_t* data, int32 count): new str or NULL
    [UnmanagedFunctionPointer(CallingConvention.Cdecl)]
    public unsafe delegate IntPtr StrBuilderFn(char* data, int count);

    // PyObject* fn_conv_clr_bytes_to_py_bytes(const void* data, int32 length): new bytearray or NULL
    [UnmanagedFunctionPointer(CallingConvention.Cdecl)]
    public unsafe delegate IntPtr BytesBuilderFn(byte* data, int length);

    // object API table: PyObject* get_none(); void xincref(PyObject*); void xdecref(PyObject*)
    [UnmanagedFunctionPointer(CallingConvention.Cdecl)]
    public delegate IntPtr GetNoneFn();

    [UnmanagedFunctionPointer(CallingConvention.Cdecl)]
    public delegate void XRefFn(IntPtr obj);

    public static class PyCallbacks
    {
        // Raw pointers as registered (IntPtr.Zero until registered).
        public static IntPtr ExceptionCallbackPtr, CatchAndClearPtr, U16BuilderPtr, StrBuilderPtr,
            UnraisableStrBuilderPtr, BytesBuilderPtr, ObjApiTable, StaticTable, GenericTable;

        // Number of sub-table pointers in the two tables of tables.
        public const int StaticTableCount = 9;    // followed by a null
        public const int GenericTableCount = 53;

        static ExceptionCallbackFn s_exception;
        static CatchAndClearFn s_catchAndClear;
        static U16BuilderFn s_u16;
        static StrBuilderFn s_str;
        static StrBuilderFn s_unraisableStr;
        static BytesBuilderFn s_bytes;
        static GetNoneFn s_none;
        static XRefFn s_incref;
        static XRefFn s_decref;
        static int s_unreported;

        static T ToDelegate<T>(IntPtr fn) where T : class
        {
            return fn == IntPtr.Zero ? null : (T)(object)Marshal.GetDelegateForFunctionPointer(fn, typeof(T));
        }

        // ---- registration (called by the ExchangeHost setters) --------------
        public static void SetExceptionCallback(IntPtr fn)
        {
            s_exception = ToDelegate<ExceptionCallbackFn>(fn);
            ExceptionCallbackPtr = fn;
        }

        public static void SetCatchAndClear(IntPtr fn)
        {
            s_catchAndClear = ToDelegate<CatchAndClearFn>(fn);
            CatchAndClearPtr = fn;
        }

        public static void SetU16Builder(IntPtr fn)
        {
            s_u16 = ToDelegate<U16BuilderFn>(fn);
            U16BuilderPtr = fn;
        }

        public static void SetStrBuilder(IntPtr fn)
        {
            s_str = ToDelegate<StrBuilderFn>(fn);
            StrBuilderPtr = fn;
        }

        public static void SetUnraisableStrBuilder(IntPtr fn)
        {
            s_unraisableStr = ToDelegate<StrBuilderFn>(fn);
            UnraisableStrBuilderPtr = fn;
        }

        public static void SetBytesBuilder(IntPtr fn)
        {
            s_bytes = ToDelegate<BytesBuilderFn>(fn);
            BytesBuilderPtr = fn;
        }

        // The object API table: get_none, xincref, xdecref, then a null.
        public static void SetObjApiTable(IntPtr table)
        {
            IntPtr none = IntPtr.Zero, inc = IntPtr.Zero, dec = IntPtr.Zero;
            if (table != IntPtr.Zero)
            {
                none = Marshal.ReadIntPtr(table, 0);
                if (none != IntPtr.Zero) inc = Marshal.ReadIntPtr(table, IntPtr.Size);
                if (inc != IntPtr.Zero) dec = Marshal.ReadIntPtr(table, 2 * IntPtr.Size);
            }
            s_none = ToDelegate<GetNoneFn>(none);
            s_incref = ToDelegate<XRefFn>(inc);
            s_decref = ToDelegate<XRefFn>(dec);
            ObjApiTable = table;
        }

        public static void SetStaticTable(IntPtr table) { StaticTable = table; }
        public static void SetGenericTable(IntPtr table) { GenericTable = table; }

        // Sub-table `index` of the static tables (0..8) or of the generic tables (0..52).
        public static IntPtr StaticSubTable(int index)
        {
            if (StaticTable == IntPtr.Zero || index < 0 || index >= StaticTableCount)
                throw new InvalidOperationException("no static callback table " + index);
            return Marshal.ReadIntPtr(StaticTable, index * IntPtr.Size);
        }

        public static IntPtr GenericSubTable(int index)
        {
            if (GenericTable == IntPtr.Zero || index < 0 || index >= GenericTableCount)
                throw new InvalidOperationException("no generic callback table " + index);
            return Marshal.ReadIntPtr(GenericTable, index * IntPtr.Size);
        }

        // Entry `index` of a null-terminated or fixed table of function pointers.
        public static IntPtr TableEntry(IntPtr table, int index)
        {
            return Marshal.ReadIntPtr(table, index * IntPtr.Size);
        }

        // ---- builders -------------------------------------------------------
        static InvalidOperationException NotRegistered(string what)
        {
            return new InvalidOperationException("the " + what + " callback is not registered");
        }

        // A new Python str (IntPtr.Zero for a null string, or when the builder
        // failed: then a Python error is pending).
        public static unsafe IntPtr MakePyStr(string s)
        {
            if (s == null) return IntPtr.Zero;
            StrBuilderFn fn = s_str;
            if (fn == null) throw NotRegistered("str builder");
            fixed (char* p = s)
                return fn(p, s.Length);
        }

        // The same through the unraisable str builder (no error left pending).
        public static unsafe IntPtr MakePyStrUnraisable(string s)
        {
            if (s == null) return IntPtr.Zero;
            StrBuilderFn fn = s_unraisableStr;
            if (fn == null) throw NotRegistered("unraisable str builder");
            fixed (char* p = s)
                return fn(p, s.Length);
        }

        // A new UTF-16 string object (std::u16string*) for the native side.
        public static unsafe IntPtr MakeU16(string s)
        {
            if (s == null) return IntPtr.Zero;
            U16BuilderFn fn = s_u16;
            if (fn == null) throw NotRegistered("UTF-16 builder");
            fixed (char* p = s)
                return fn(p, s.Length);
        }

        // A new Python bytearray holding a copy of the bytes.
        public static unsafe IntPtr MakePyBytes(byte[] data)
        {
            if (data == null) return IntPtr.Zero;
            BytesBuilderFn fn = s_bytes;
            if (fn == null) throw NotRegistered("bytes builder");
            if (data.Length == 0)
            {
                byte dummy = 0;
                return fn(&dummy, 0);
            }
            fixed (byte* p = data)
                return fn(p, data.Length);
        }

        // ---- object API -----------------------------------------------------
        public static IntPtr PyNone()
        {
            GetNoneFn fn = s_none;
            if (fn == null) throw NotRegistered("object API (get None)");
            return fn();
        }

        public static void IncRef(IntPtr obj)
        {
            XRefFn fn = s_incref;
            if (fn == null) throw NotRegistered("object API (incref)");
            fn(obj);
        }

        public static void DecRef(IntPtr obj)
        {
            XRefFn fn = s_decref;
            if (fn == null) throw NotRegistered("object API (decref)");
            fn(obj);
        }

        // References whose holder was collected: a finalizer runs on a .NET
        // thread without the interpreter lock, so it only queues them, and
        // the next entry called from Python gives them back.
        static readonly System.Collections.Concurrent.ConcurrentQueue<IntPtr> s_deferred =
            new System.Collections.Concurrent.ConcurrentQueue<IntPtr>();

        public static void DecRefLater(IntPtr obj)
        {
            if (obj != IntPtr.Zero)
                s_deferred.Enqueue(obj);
        }

        // Gives back the queued references; called with the interpreter lock held.
        public static void DecRefDeferred()
        {
            IntPtr obj;
            while (s_deferred.TryDequeue(out obj))
                DecRef(obj);
        }

        public static bool AnyDeferred
        {
            get { return !s_deferred.IsEmpty; }
        }

        // ---- errors ---------------------------------------------------------
        // Reports a .NET exception to Python: the exception callback gets new
        // strs of the type's full name and the message (either may be null
        // when it cannot be built) and takes both references. Never throws.
        public static void RaiseClrException(Exception e)
        {
            try
            {
                ExceptionCallbackFn cb = s_exception;
                if (cb == null || e == null)
                {
                    System.Threading.Interlocked.Increment(ref s_unreported);
                    return;
                }
                IntPtr type = IntPtr.Zero, message = IntPtr.Zero;
                if (s_str != null)
                {
                    type = MakePyStr(e.GetType().FullName);
                    message = MakePyStr(e.Message);
                }
                cb(type, message);
            }
            catch (Exception)
            {
                System.Threading.Interlocked.Increment(ref s_unreported);
            }
        }

        // Exceptions that could not be reported (no callback registered yet).
        public static int UnreportedCount
        {
            get { return s_unreported; }
        }

        // Takes the pending Python error as text (null when none is pending).
        public static unsafe string TakePyError()
        {
            CatchAndClearFn fn = s_catchAndClear;
            if (fn == null) throw NotRegistered("catch-and-clear");
            IntPtr obj = IntPtr.Zero;
            PyStringArg text;
            text.length = -1;
            text.width = 0;
            text.data = IntPtr.Zero;
            if (fn(&obj, &text) != 0)
                return null;
            try
            {
                return Records.ReadString(text);
            }
            finally
            {
                if (obj != IntPtr.Zero && s_decref != null)
                    s_decref(obj);
            }
        }
    }
}
