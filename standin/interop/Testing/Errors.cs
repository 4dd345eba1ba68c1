// Test entries over the error bridge: .NET taking a pending Python error as
// text through the registered catch-and-clear callback.
using System;
using Kavrin.WrpGen.Runtime;

namespace Kavrin.WrpGen.Testing
{
    public static class Errors
    {
        // The text of the pending Python error (None when there is none), as
        // .NET receives it; the callback leaves no error pending.
        public static IntPtr TakeErrorText()
        {
            try
            {
                string text = PyCallbacks.TakePyError();
                return text == null ? PyCallbacks.PyNone() : PyCallbacks.MakePyStr(text);
            }
            catch (Exception e)
            {
                PyCallbacks.RaiseClrException(e);
                return IntPtr.Zero;
            }
        }
    }
}
