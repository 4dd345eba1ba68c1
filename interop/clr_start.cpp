/*
 * Starts the .NET host and hands it the Python side's callbacks. initialize_clr_host wraps
 * bind_and_register so that a C++ exception ends as a Python error and -1. The inner function sets
 * up the environment, binds the exchange host, registers the callbacks, starts the services and
 * finally checks that the object host is usable.
 */
#include "interop/clr_start.h"

#include "host/host_classes.h"
#include "host/host_environment.h"
#include "interop/errors.h"
#include "interop/generic_layer.h"
#include "interop/static_callbacks.h"
#include "interop/string_builders.h"

#include <exception>
#include <new>

namespace {

// Object API callbacks: .NET takes None and manages the references it holds.
PyObject* fn_get_py_none() {
    // The caller receives a reference of its own, to be given back through fn_xdec_ref.
    Py_INCREF(Py_None);
    return Py_None;
}

void fn_xinc_ref(PyObject* obj) { Py_XINCREF(obj); }

void fn_xdec_ref(PyObject* obj) { Py_XDECREF(obj); }

template <typename F>
void* fn_ptr(F f) {
    // A function pointer has no implicit conversion to void*, hence the cast.
    return reinterpret_cast<void*>(f);
}

// The callbacks take PyObject* where the boundary contract says an opaque
// pointer; the representation is the same.
template <typename To, typename From>
To as_callback(From f) {
    return reinterpret_cast<To>(f);
}

int bind_and_register(const char* assembly_name, bool debug, const char* product) {
    // Called for its effect; the arguments set up the environment before the exchange host is
    // bound.
    HostEnvironment::instance(debug, product);

    ExchangeHost* exchange = ExchangeHost::get_instance();
    if (!exchange->initialize(assembly_name)) {
        PyErr_SetString(PyExc_TypeError, exchange->error_msg().c_str());
        return -1;
    }
    exchange->set_exception_callback(as_callback<fn_on_clr_exception_t>(&on_clr_exception));
    exchange->set_catch_and_clear_error_callback(as_callback<fn_catch_and_clear_t>(&fn_catch_and_clear_py_error));
    exchange->set_u16_bytes_builder_callback(as_callback<fn_create_u16_buffer_t>(&fn_create_u16_buffer));
    exchange->set_py_str_builder_callback(as_callback<fn_clr_string_to_py_t>(&fn_conv_clr_string_to_py_string));
    exchange->set_py_unraisable_str_builder(as_callback<fn_clr_string_to_py_t>(&fn_conv_clr_string_to_py_unraisable));
    exchange->set_py_obj_api_callbacks(m_py_obj_api_callbacks);
    exchange->set_py_static_callbacks(get_all_py_wrapper_callbacks());
    exchange->set_py_generic_callbacks(fn_generic_layer().callback_tables());
    exchange->set_py_bytes_builder_callback(as_callback<fn_clr_bytes_to_py_t>(&fn_conv_clr_bytes_to_py_bytes));
    // Comes after all the setters, so a callback made while the services start finds its function
    // registered.
    exchange->init_services();
    // The setters are not checked one by one; an error left by them or by the service start is
    // caught here.
    if (PyErr_Occurred()) return -1;

    ObjectHost* object_host = ObjectHost::get_instance();
    if (object_host->is_not_valid()) {
        PyErr_SetString(PyExc_TypeError, object_host->error_msg().c_str());
        return -1;
    }
    return 0;
}

}  // namespace

void* m_py_obj_api_callbacks[4] = {
    fn_ptr(&fn_get_py_none),
    fn_ptr(&fn_xinc_ref),
    fn_ptr(&fn_xdec_ref),
    nullptr,
};

int initialize_clr_host(const char* assembly_name, bool debug, const char* product) {
    // The hosting layer reports a failed start by C++ exceptions; each becomes
    // a Python exception with the same text.
    try {
        return bind_and_register(assembly_name, debug, product);
    } catch (const std::bad_alloc&) {
        // bad_alloc derives from std::exception, so it must be caught first to become MemoryError
        // rather than RuntimeError.
        PyErr_NoMemory();
    } catch (const std::exception& e) {
        PyErr_SetString(PyExc_RuntimeError, e.what());
    } KAVRIN_CATCH_ALL {
        PyErr_SetString(PyExc_RuntimeError, "unknown failure of the .NET host start");
    }
    return -1;
}
