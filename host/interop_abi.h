// The C calling contract between this module and the interop assembly
// WrpInterop.Kavrin.Email: the records that cross the boundary and the
// signatures of the entry points and callbacks of the hosting layer.
// This header includes no Python header; Python objects appear as
// `PyObjectPtr` (an opaque pointer) so that the hosting layer is built once.
#pragma once

#include <cstdint>

extern "C" {

typedef void* PyObjectPtr;  // PyObject* on the Python side
typedef void* ClrHandle;    // GCHandle of a .NET object (reference or boxed value)

// A tagged value: a 32-bit kind and a pointer-sized value.
struct VariantArg {
    int32_t kind;
    void* value;
};

// A string handed to .NET without a copy: code points, width 1/2/4, data.
// length -1 means null.
struct PyStringArg {
    int32_t length;
    int32_t width;
    const void* data;
};

// ---- callbacks registered with the exchange host -------------------------
typedef void (*fn_on_clr_exception_t)(PyObjectPtr type_name, PyObjectPtr message);
typedef int32_t (*fn_catch_and_clear_t)(PyObjectPtr* out, PyStringArg* text);
typedef void* (*fn_create_u16_buffer_t)(const char16_t* data, int32_t count);
typedef PyObjectPtr (*fn_clr_string_to_py_t)(const char16_t* data, int32_t count);
typedef PyObjectPtr (*fn_clr_bytes_to_py_t)(const void* data, int32_t length);
typedef PyObjectPtr (*fn_get_py_none_t)();
typedef void (*fn_xref_t)(PyObjectPtr obj);

// ---- Kavrin.WrpGen.Interop.ExchangeHost -----------------------------------
typedef void* (*exh_get_type_name_t)(ClrHandle handle);  // -> std::u16string* made by the u16 builder
typedef void (*exh_set_callback_t)(void* callback);
typedef void (*exh_set_table_t)(void* const* table);
typedef void (*exh_free_pending_args_t)(VariantArg* args, int32_t count);
typedef void (*exh_free_instance_t)(ClrHandle handle);
typedef void (*exh_init_services_t)();
typedef ClrHandle (*exh_box_stc_target_t)(ClrHandle handle);

// ---- Kavrin.WrpGen.Interop.ObjectHost -------------------------------------
typedef int32_t (*obh_to_string_t)(ClrHandle handle, PyObjectPtr* out);  // 1: *out holds a new str
typedef int32_t (*obh_get_hash_t)(ClrHandle handle);
typedef int32_t (*obh_equals_t)(ClrHandle handle, const VariantArg* other);  // non-zero: equal
typedef int32_t (*obh_is_type_of_t)(ClrHandle handle, const VariantArg* type);
typedef int32_t (*obh_get_type_name_t)(const VariantArg* value, PyObjectPtr* out);
typedef int32_t (*obh_get_obj_type_t)(ClrHandle handle, ClrHandle* out);  // *out: System.Type handle
typedef void (*obh_dispose_t)(ClrHandle handle);

// ---- the host library's exports ----------------------------------------------
typedef int (*pellastrine_load_fn)(const char* coreclr_path);
typedef int (*pellastrine_initialize_fn)(const char* exe_path, const char* domain_name, int property_count,
                                         const char** keys, const char** values);
typedef int (*pellastrine_create_delegate_fn)(const char* assembly, const char* type_name,
                                              const char* method, void** delegate);
typedef int (*pellastrine_shutdown_fn)();
typedef int (*pellastrine_is_domain_initialized_fn)();
}
