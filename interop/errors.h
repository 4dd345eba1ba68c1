// Error bridging between Python and .NET, and the messages of the
// initialisation failures. Every function here runs with the GIL held.
#pragma once

#include <Python.h>

#include "host/forced_unwind.h"
#include "host/interop_abi.h"

extern "C" {
// Registered with .NET: raises RuntimeError "Proxy error(<type>): <message>"
// (RecursionError, a RuntimeError, for System.InsufficientExecutionStackException).
// Takes over both references (either may be null).
void on_clr_exception(PyObject* type_name, PyObject* message);

// Registered with .NET: takes the pending Python error as text. 0 with *out
// holding a new str (described in *text) when an error was taken; -1
// otherwise. The Python error state is always clear on return.
int32_t fn_catch_and_clear_py_error(PyObject** out, PyStringArg* text);
}

// Raises `type` with the formatted message, chained (cause and context) to
// the pending error. Precondition: an error is pending.
void PyShlErr_ChainFormat(PyObject* type, const char* fmt, ...);

// ImportError with the formatted message, chained to the pending error when
// one is pending, plain otherwise.
void PyShlErr_ImportErrorFormat(const char* fmt, ...);

// ImportError "Type initialization internal error (%i) <%s>" / "<%s,%s>",
// chained to the pending error when there is one.
void PyShlErr_TypeInitializationInternalError(int code, const char* name);
void PyShlErr_TypeInitializationInternalError(int code, const char* name1, const char* name2);

// ImportError "Module initialization internal error (%i) <%s>" / "<%s,%s>".
void PyShlErr_ModuleInitializationInternalError(int code, const char* name);
void PyShlErr_ModuleInitializationInternalError(int code, const char* name1, const char* name2);

// ImportError "One or more errors occurred while loading the module '%s' (%i)".
void PyShlErr_ModulePyInitError(const char* module, int code);

// ImportError "can't import capsule '%s'".
void PyShlErr_CapsuleImportError(const char* capsule);

// True (with TypeError set) when `given` lies outside [min_count, max_count].
// `name` may be null ("function").
bool fn_check_args_count_out_of_range(Py_ssize_t given, const char* name, Py_ssize_t min_count,
                                      Py_ssize_t max_count);

// "O&" converter: an object with __index__ to Py_ssize_t. 1 / 0 with an error.
int fn_conv_py_obj_to_ssize_t(PyObject* obj, void* out /* Py_ssize_t* */);

// Element 0 of `args` (a tuple with at least one item) as Py_ssize_t; None
// leaves *out unchanged. True on success, false with an error set.
bool fn_conv_py_optional_to_ssize_t(PyObject* args, Py_ssize_t* out);

// Turns the C++ exception being handled into a Python error (MemoryError for
// std::bad_alloc, RuntimeError with what() otherwise). Call only inside a
// catch block.
void fn_set_py_error_from_cpp_exception() noexcept;

// body()'s result; when body throws, the C++ exception as the Python error
// (as above) and `failure`. A function whose every C++ failure is a Python
// error is written `return fn_guarded<R>(failure, [&] { ... });`.
template <class R, class Body>
inline R fn_guarded(R failure, Body&& body) {
    try {
        return body();
    } KAVRIN_CATCH_ALL {
        fn_set_py_error_from_cpp_exception();
        return failure;
    }
}
