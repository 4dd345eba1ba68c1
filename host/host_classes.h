// Host classes: process-wide objects that resolve the entry points of one
// interop class of the interop assembly, in a fixed order, into a slot array,
// and forward calls through the slots. The first entry point that cannot be
// resolved marks the host not valid, keeps the message to raise, and leaves
// its slot and every later slot null.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "host/host_environment.h"
#include "host/interop_abi.h"

// "While initializing the host for the '<class> (Assembly=<assembly>)' type,
// an error occurred - Method '<method>' not found (error=<status>)".
std::string missing_method_error_message(const char* assembly, const char* class_name, const char* method,
                                         int status);

// What every host class keeps besides its slots.
struct HostClassState {
    const char* assembly = nullptr;  // the interop assembly's name, never copied
    bool not_valid = false;
    std::string message;
};

// Binds `count` entries: names[i] is the interop method of slots[i]; `order`
// lists the slot indices in binding order (null: slot order). Clears every
// slot and the state's failure first, so a host can be bound again. On the
// first non-zero status sets not_valid and the message and returns false.
bool bind_entries(const HostEnvironment& env, HostClassState& state, const char* class_name,
                  const char* const* names, const int* order, void** slots, size_t count);

// The same through the process-wide host; a host start that fails is
// recorded as the host's failure (its text as the message), not thrown.
bool bind_entries(HostClassState& state, const char* class_name, const char* const* names, const int* order,
                  void** slots, size_t count);

// Base of the host classes bound once, when they are made: N slots bound
// from a table of entry names, for the assembly of the exchange host.
template <size_t N>
class HostClass {
public:
    bool is_not_valid() const { return state_.not_valid; }
    const std::string& error_msg() const { return state_.message; }

protected:
    HostClass(const char* class_name, const char* const (&names)[N], const int* order = nullptr);
    HostClass(const HostEnvironment& env, const char* assembly, const char* class_name,
              const char* const (&names)[N], const int* order = nullptr) {
        state_.assembly = assembly;
        bind_entries(env, state_, class_name, names, order, slots_, N);
    }

    template <class F>
    F slot(size_t index) const {
        return reinterpret_cast<F>(slots_[index]);
    }

    void* slots_[N] = {};
    HostClassState state_;
};

// Base of the hand-written protocol host classes, which all take one form:
//
//     class Name : public ProtocolHost<Name, N> {
//     public:
//         static const char kClassName[];           // the interop class
//         static const char* const kEntryNames[N];  // per slot
//         static const int kBindOrder[N];           // only where binding order differs
//         ... the typed entries, each over slot<F>(index) ...
//     private:
//         friend ProtocolHost;
//         Name() = default;
//     };
//
// The singleton is made, and its entries bound, on first use; making it may
// throw std::bad_alloc.
template <class Self, size_t N>
class ProtocolHost : public HostClass<N> {
public:
    static const Self* get_instance() {
        static const Self host;
        return &host;
    }

protected:
    static constexpr const int* kBindOrder = nullptr;  // slot order
    ProtocolHost() : HostClass<N>(Self::kClassName, Self::kEntryNames, Self::kBindOrder) {}
};

// Kavrin.WrpGen.Interop.ExchangeHost: callback registration and handle release.
// Made unbound; bound by initialize() at each host start.
class ExchangeHost {
public:
    static constexpr size_t kEntryCount = 15;
    static const char kClassName[];
    static const char* const kEntryNames[kEntryCount];  // per slot
    static const int kBindOrder[kEntryCount];           // slots 0-3, 5, 4, 6-14

    static ExchangeHost* get_instance();

    // Keeps the assembly name (static lifetime) and binds every slot again.
    bool initialize(const char* assembly);
    bool initialize(const char* assembly, const HostEnvironment& env);

    const std::string& error_msg() const { return state_.message; }
    const char* get_assembly_name() const { return state_.assembly; }

    void* get_type_name(ClrHandle handle) const;
    void set_exception_callback(fn_on_clr_exception_t callback) const;
    void set_catch_and_clear_error_callback(fn_catch_and_clear_t callback) const;
    void set_u16_bytes_builder_callback(fn_create_u16_buffer_t callback) const;
    void set_py_str_builder_callback(fn_clr_string_to_py_t callback) const;
    void set_py_unraisable_str_builder(fn_clr_string_to_py_t callback) const;
    void set_py_bytes_builder_callback(fn_clr_bytes_to_py_t callback) const;
    void set_py_obj_api_callbacks(void* const* table) const;
    void set_py_static_callbacks(void* const* table) const;
    void set_py_generic_callbacks(void* const* table) const;
    void free_pending_args(VariantArg* args, int32_t count) const;
    void free_instance(ClrHandle handle) const;
    void free_struct(ClrHandle handle) const;
    void init_services() const;
    ClrHandle box_stc_target(ClrHandle handle) const;

private:
    ExchangeHost() = default;
    template <class F>
    F slot(size_t index) const {
        return reinterpret_cast<F>(slots_[index]);
    }

    void* slots_[kEntryCount] = {};
    HostClassState state_;
};

// Kavrin.WrpGen.Interop.ObjectHost: the object protocol of every wrapper.
class ObjectHost : public HostClass<11> {
public:
    static const char kClassName[];
    static const char* const kEntryNames[11];

    static ObjectHost* get_instance();

    // A host bound through `env` for `assembly` (the process-wide one is get_instance()).
    ObjectHost(const HostEnvironment& env, const char* assembly);

    int32_t to_string_of_obj(ClrHandle handle, PyObjectPtr* out) const;
    int32_t to_string_of_stc(ClrHandle handle, PyObjectPtr* out) const;
    int32_t get_hash_code_of_obj(ClrHandle handle) const;
    int32_t get_hash_code_of_stc(ClrHandle handle) const;
    bool equals_of_obj(ClrHandle handle, const VariantArg* other) const;
    bool equals_of_stc(ClrHandle handle, const VariantArg* other) const;
    int32_t is_type_of(ClrHandle handle, const VariantArg* type) const;
    int32_t get_type_name(const VariantArg* value, PyObjectPtr* out) const;
    int32_t get_obj_type(ClrHandle handle, ClrHandle* out) const;
    int32_t get_stc_type(ClrHandle handle, ClrHandle* out) const;
    void dispose(ClrHandle handle) const;

private:
    ObjectHost();
};

template <size_t N>
HostClass<N>::HostClass(const char* class_name, const char* const (&names)[N], const int* order) {
    state_.assembly = ExchangeHost::get_instance()->get_assembly_name();
    bind_entries(state_, class_name, names, order, slots_, N);
}
