/*
 * Moves errors across the boundary between Python, C++ and .NET. One path takes the pending Python
 * error, turns it into text through the traceback module or, failing that, by hand, and hands that
 * text over with the error cleared. The other path raises Python errors: from a .NET exception's
 * type name and message, from the C++ exception being handled, or from a printf-style format.
 * Import failures go through a shared formatter that chains an already pending error as the cause
 * of the new one. The last functions check argument counts and convert index arguments, raising on
 * bad input. All of them work on the calling thread's Python error indicator, so the caller must
 * hold the GIL.
 */
#include "interop/errors.h"

#include <cstdarg>
#include <exception>
#include <new>

#include "interop/identifiers.h"
#include "interop/strings.h"

namespace {

// An interned identifier, or a fresh str when start-up has not interned it
// (new reference either way; NULL with an error on memory shortage).
PyObject* identifier(PyObject* interned, const char* text)
{
    if (interned) {
        Py_INCREF(interned);
        return interned;
    }
    return PyUnicode_FromString(text);
}

// Reports the pending error through Python's unraisable hook, which also clears it. It is for
// errors that have no Python caller left to receive them.
void write_unraisable()
{
    PyObject* context = identifier(PyWrpIdTraceBack_FormatExceptionWarning, "FormatCallbackException");
    if (!context) {
        // Keep the original error for the report; the context is only a label.
        PyObject *t, *v, *tb;
        PyErr_Fetch(&t, &v, &tb);
        PyErr_Clear();
        PyErr_Restore(t, v, tb);
    }
    // None stands in when the label could not be made, so the report still goes out.
    PyErr_WriteUnraisable(context ? context : Py_None);
    Py_XDECREF(context);
}

// The text of a pending error through the traceback module; NULL with an
// error set when any step fails.
PyObject* format_with_traceback_module(PyObject* type, PyObject* value, PyObject* tb)
{
    PyObject* module = PyImport_ImportModule("traceback");
    if (!module) {
        if (!PyErr_Occurred())
            PyErr_Format(PyExc_ImportError,
                         "Unable to import the specified module %s. The module not found or errors "
                         "occurred while initializing it.",
                         "traceback");
        return nullptr;
    }
    // Without a traceback, format_exception_only(type, value) is called, so the later call passes
    // two arguments instead of three. Both functions return a list of strings, which is joined
    // into one below.
    PyObject* name = tb ? identifier(PyWrpIdTraceBack_FormatException, "format_exception")
                        : identifier(PyWrpIdTraceBack_FormatExceptionOnly, "format_exception_only");
    PyObject* func = name ? PyObject_GetAttr(module, name) : nullptr;
    Py_XDECREF(name);
    Py_DECREF(module);
    if (!func) return nullptr;
    if (!PyCallable_Check(func)) {
        PyErr_Format(PyExc_TypeError, "'%.200s' object is not callable", Py_TYPE(func)->tp_name);
        Py_DECREF(func);
        return nullptr;
    }
    PyObject* lines = tb ? PyObject_CallFunctionObjArgs(func, type, value, tb, nullptr)
                         : PyObject_CallFunctionObjArgs(func, type, value, nullptr);
    Py_DECREF(func);
    if (!lines) return nullptr;
    PyObject* empty = identifier(PyWrpIdStr_Empty, "");
    PyObject* text = empty ? PyUnicode_Join(empty, lines) : nullptr;
    Py_XDECREF(empty);
    Py_DECREF(lines);
    return text;
}

// The text built by hand: "<qualname>: <str(value)>" plus the traceback's
// str() on a new line. NULL with an error set when a part cannot be made.
PyObject* format_by_hand(PyObject* type, PyObject* value, PyObject* tb)
{
    PyObject* name = nullptr;
    if (type) {
        PyObject* qualname_id = identifier(PyWrpIdType_Qualname, "__qualname__");
        if (!qualname_id) return nullptr;
        PyObject* qualname = PyObject_GetAttr(type, qualname_id);
        Py_DECREF(qualname_id);
        if (qualname && PyUnicode_Check(qualname)) {
            name = qualname;
        } else {
            Py_XDECREF(qualname);
            // A failed lookup leaves an error pending, and it must be gone before str(type) runs
            // as the fallback.
            PyErr_Clear();
            name = PyObject_Str(type);
            if (!name) return nullptr;
        }
    } else {
        name = identifier(PyWrpIdTraceBack_Unknown, "<unknown>");
        if (!name) return nullptr;
    }

    PyObject* text = nullptr;
    if (value) {
        PyObject* value_text = PyObject_Str(value);
        if (!value_text) {
            Py_DECREF(name);
            return nullptr;
        }
        // For ValueError("bad") this gives "ValueError: bad"; without a value only "ValueError:"
        // remains.
        text = PyUnicode_FromFormat("%U: %U", name, value_text);
        Py_DECREF(value_text);
    } else {
        text = PyUnicode_FromFormat("%U:", name);
    }
    Py_DECREF(name);
    if (!text || !tb) return text;

    PyObject* tb_text = PyObject_Str(tb);
    if (!tb_text) {
        Py_DECREF(text);
        return nullptr;
    }
    // A traceback whose str() is empty adds no line, so the text does not end in a bare newline.
    if (PyUnicode_GET_LENGTH(tb_text) > 0) {
        PyObject* full = PyUnicode_FromFormat("%U\n%U", text, tb_text);
        Py_DECREF(text);
        text = full;
    }
    Py_DECREF(tb_text);
    return text;
}

// Returns 0 with *out holding a new reference to the text that the caller must release, or -1 with
// *out untouched. With no error pending it returns -1 at once.
int32_t catch_and_clear(PyObject** out, PyStringArg* text_arg)
{
    if (!PyErr_Occurred()) return -1;

    PyObject *type, *value, *tb;
    // Fetching takes ownership of the three references and clears the indicator, so the formatting
    // code below can run Python calls without an old error in the way.
    PyErr_Fetch(&type, &value, &tb);
    PyErr_NormalizeException(&type, &value, &tb);

    PyObject* text = nullptr;
    PyObject *aside_type = nullptr, *aside_value = nullptr, *aside_tb = nullptr;
    if (value) text = format_with_traceback_module(type, value, tb);
    if (!text) {
        // The traceback module's own failure is set aside here, both to let the fallback start
        // with a clear indicator and to report it at the end.
        PyErr_Fetch(&aside_type, &aside_value, &aside_tb);
        text = format_by_hand(type, value, tb);
    }
    Py_XDECREF(type);
    Py_XDECREF(value);
    Py_XDECREF(tb);

    int32_t result = -1;
    if (text) {
        if (PyUnicode_Check(text) && fn_conv_py_string_to_clr_string_value(text, text_arg)) {
            *out = text;
            result = 0;
        } else {
            Py_DECREF(text);
        }
    }

    if (aside_type || aside_value || aside_tb) {
        // Only one error can be pending, so a newer failure from the fallback or the conversion
        // wins and the one set aside is dropped.
        if (!PyErr_Occurred()) {
            PyErr_Restore(aside_type, aside_value, aside_tb);
        } else {
            Py_XDECREF(aside_type);
            Py_XDECREF(aside_value);
            Py_XDECREF(aside_tb);
        }
    }
    // Whatever is still pending is reported here, even when the result is 0, so a failed traceback
    // import is visible although the fallback text succeeded.
    if (PyErr_Occurred()) write_unraisable();
    return result;
}

// Raises `type` with the message, making the pending error (normalised,
// its traceback attached) both the cause and the context of the new one.
void chain_formatv(PyObject* type, const char* fmt, va_list args)
{
    PyObject *t, *v, *tb;
    PyErr_Fetch(&t, &v, &tb);
    PyErr_NormalizeException(&t, &v, &tb);
    // The fetched traceback is separate from the exception object; without this step it would be
    // lost when tb is released and the chained cause would show none.
    if (v && tb) PyException_SetTraceback(v, tb);
    Py_XDECREF(t);
    Py_XDECREF(tb);

    PyErr_FormatV(type, fmt, args);

    PyObject *nt, *nv, *ntb;
    // The new error is fetched and normalised because cause and context can only be set on an
    // exception instance, not on a type with a bare message.
    PyErr_Fetch(&nt, &nv, &ntb);
    PyErr_NormalizeException(&nt, &nv, &ntb);
    if (nv && v && PyExceptionInstance_Check(nv) && PyExceptionInstance_Check(v)) {
        // Each of the two setters takes over one reference: the fetch supplied the first, and this
        // adds the second.
        Py_INCREF(v);
        PyException_SetCause(nv, v);    // steals
        PyException_SetContext(nv, v);  // steals
    } else {
        Py_XDECREF(v);
    }
    PyErr_Restore(nt, nv, ntb);
}

}  // namespace

void PyShlErr_ImportErrorFormat(const char* fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    if (PyErr_Occurred())
        chain_formatv(PyExc_ImportError, fmt, args);
    else
        PyErr_FormatV(PyExc_ImportError, fmt, args);
    va_end(args);
}

// Must be called from inside a catch handler: the bare throw re-raises the exception being
// handled, and with none active it ends the process.
void fn_set_py_error_from_cpp_exception() noexcept
{
    try {
        // std::bad_alloc derives from std::exception, so its handler has to come first to give
        // MemoryError rather than RuntimeError.
        throw;
    } catch (const std::bad_alloc&) {
        PyErr_NoMemory();
    } catch (const std::exception& e) {
        PyErr_SetString(PyExc_RuntimeError, e.what());
    } catch (...) {
        PyErr_SetString(PyExc_RuntimeError, "unknown C++ exception");
    }
}

// Takes over the references to both arguments and releases them at the end. Either may be null,
// and one placeholder then serves for whichever is absent; if the placeholder cannot be made, its
// own error stays pending instead.
extern "C" void on_clr_exception(PyObject* type_name, PyObject* message)
{
    try {
        PyObject* unknown = nullptr;
        if (!type_name || !message) unknown = identifier(PyWrpIdTraceBack_Unknown, "<unknown>");
        PyObject* t = type_name ? type_name : unknown;
        PyObject* m = message ? message : unknown;
        if (t && m) {
            // .NET's refusal to go deeper (a value nested without end) is
            // Python's RecursionError, a RuntimeError like every other.
            PyObject* type = PyUnicode_Check(t) &&
                                     PyUnicode_CompareWithASCIIString(t, "System.InsufficientExecutionStackException") == 0
                                 ? PyExc_RecursionError
                                 : PyExc_RuntimeError;
            // %S gives the same text as %U for a str and stays safe for
            // anything else .NET might hand over.
            PyErr_Clear();
            PyErr_Format(type, "Proxy error(%S): %S", t, m);
        }
        Py_XDECREF(unknown);
    } KAVRIN_CATCH_ALL {
        fn_set_py_error_from_cpp_exception();
    }
    Py_XDECREF(type_name);
    Py_XDECREF(message);
}

extern "C" int32_t fn_catch_and_clear_py_error(PyObject** out, PyStringArg* text)
{
    try {
        return catch_and_clear(out, text);
    } KAVRIN_CATCH_ALL {
        fn_set_py_error_from_cpp_exception();
        write_unraisable();
        return -1;
    }
}

void PyShlErr_ChainFormat(PyObject* type, const char* fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    chain_formatv(type, fmt, args);
    va_end(args);
}

void PyShlErr_TypeInitializationInternalError(int code, const char* name)
{
    PyShlErr_ImportErrorFormat("Type initialization internal error (%i) <%s>", code, name);
}

void PyShlErr_TypeInitializationInternalError(int code, const char* name1, const char* name2)
{
    PyShlErr_ImportErrorFormat("Type initialization internal error (%i) <%s,%s>", code, name1, name2);
}

void PyShlErr_ModuleInitializationInternalError(int code, const char* name)
{
    PyShlErr_ImportErrorFormat("Module initialization internal error (%i) <%s>", code, name);
}

void PyShlErr_ModuleInitializationInternalError(int code, const char* name1, const char* name2)
{
    PyShlErr_ImportErrorFormat("Module initialization internal error (%i) <%s,%s>", code, name1, name2);
}

void PyShlErr_ModulePyInitError(const char* module, int code)
{
    PyShlErr_ImportErrorFormat("One or more errors occurred while loading the module '%s' (%i)", module, code);
}

void PyShlErr_CapsuleImportError(const char* capsule)
{
    PyShlErr_ImportErrorFormat("can't import capsule '%s'", capsule);
}

// Returns true with TypeError raised when the count lies outside the inclusive range. With bounds
// 1 and 2 and 3 given, the message reads "takes at most 2 arguments (3 given)"; with both bounds 1
// and none given, "takes exactly 1 argument (0 given)".
bool fn_check_args_count_out_of_range(Py_ssize_t given, const char* name, Py_ssize_t min_count,
                                      Py_ssize_t max_count)
{
    if (given >= min_count && given <= max_count) return false;
    const char* how = min_count == max_count ? "exactly" : (given < min_count ? "at least" : "at most");
    const Py_ssize_t bound = given < min_count ? min_count : max_count;
    PyErr_Format(PyExc_TypeError, "%.150s%s takes %s %d argument%s (%zd given)", name ? name : "function",
                 name ? "()" : "", how, static_cast<int>(bound), bound == 1 ? "" : "s", given);
    return true;
}

int fn_conv_py_obj_to_ssize_t(PyObject* obj, void* out)
{
    if (!PyIndex_Check(obj)) {
        PyErr_Format(PyExc_TypeError, "argument should be integer or None, not '%.200s'", Py_TYPE(obj)->tp_name);
        return 0;
    }
    // Passing OverflowError makes an integer too large for Py_ssize_t raise; with a null there it
    // would be clipped silently.
    const Py_ssize_t value = PyNumber_AsSsize_t(obj, PyExc_OverflowError);
    // -1 is also a legitimate value, so only a pending error marks it as a failure.
    if (value == -1 && PyErr_Occurred()) return 0;
    *static_cast<Py_ssize_t*>(out) = value;
    return 1;
}

// Reads the first item unchecked, so args must be a tuple with at least one element. None leaves
// *out as it was, which lets the caller put a default there beforehand.
bool fn_conv_py_optional_to_ssize_t(PyObject* args, Py_ssize_t* out)
{
    PyObject* obj = PyTuple_GET_ITEM(args, 0);
    if (obj == Py_None) return true;
    return fn_conv_py_obj_to_ssize_t(obj, out) != 0;
}
