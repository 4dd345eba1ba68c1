// The generic hosts: one process-wide object per generic instantiation
// (kind and element tag) that binds the entry points of its interop class
// "Kavrin.WrpGen.Generic.SiApi<word>_<tag>" on first use. The generator
// declares each with KAVRIN_GENERIC_HOST and defines it with
// KAVRIN_GENERIC_HOST_DEFINE from the catalogue: a spec and the cell that
// makes the host from it; the work is done here once.
#pragma once

#include "host/host_classes.h"

#include <atomic>
#include <cstddef>
#include <string>

class GenericHostBase {
public:
    bool is_not_valid() const { return state_.not_valid; }
    const std::string& error_msg() const { return state_.message; }

    // Binds one entry of this class's interop class into `slot`. A failure
    // replaces the message and sets the flag; a success changes neither, so
    // an earlier failure stays recorded.
    bool set_method_ptr(const HostEnvironment& env, const char* name, void** slot);

    const char* interop_class() const { return interop_class_; }
    size_t entry_count() const { return count_; }
    const char* entry_name(size_t index) const { return names_[index]; }
    bool slot_bound(size_t index) const { return slots_[index] != nullptr; }
    // The address of entry `index` (null when it is not bound), for the
    // shared code that calls it by the form its caller knows.
    void* entry_address(size_t index) const { return slots_[index]; }

protected:
    GenericHostBase(const char* interop_class, const char* const* names, void** slots, size_t count)
        : interop_class_(interop_class), names_(names), slots_(slots), count_(count) {}
    GenericHostBase(const GenericHostBase&) = delete;
    GenericHostBase& operator=(const GenericHostBase&) = delete;

    // Binds every entry in order; the first failure stops the binding.
    void bind();

    template <class F>
    F slot(size_t index) const {
        return reinterpret_cast<F>(slots_[index]);
    }

private:
    const char* interop_class_;
    const char* const* names_;
    void** slots_;
    size_t count_;
    HostClassState state_;
};

// The definition of one generic host: its C++ name, interop class and entry
// names in slot order.
struct GenericHostSpec {
    const char* name;
    const char* interop_class;
    const char* const* entries;
    size_t count;
};

// The host of one spec, made and bound on first use and kept for the life
// of the process. Every cell joins, in definition order, the list that tests
// and diagnostics walk.
class GenericHostCell {
public:
    explicit GenericHostCell(const GenericHostSpec& spec);
    GenericHostCell(const GenericHostCell&) = delete;
    GenericHostCell& operator=(const GenericHostCell&) = delete;

    const GenericHostBase* get() const;
    const GenericHostSpec& spec() const { return spec_; }
    const GenericHostCell* next() const { return next_; }
    static const GenericHostCell* first();

private:
    const GenericHostSpec& spec_;
    mutable std::atomic<const GenericHostBase*> host_{nullptr};
    const GenericHostCell* next_ = nullptr;
};

// Declares a generic host class; KAVRIN_GENERIC_HOST_DEFINE gives its
// interop class and entry names (slot order).
#define KAVRIN_GENERIC_HOST(Name, Count)                                        \
    struct Name {                                                              \
        static const GenericHostBase* get_base();                              \
        static const GenericHostBase* get_instance() { return get_base(); }    \
    }

#define KAVRIN_GENERIC_HOST_DEFINE(Name, InteropClass, ...)                                            \
    namespace {                                                                                       \
    const char* const Name##_entries[] = {__VA_ARGS__};                                               \
    const GenericHostSpec Name##_spec = {#Name, InteropClass, Name##_entries,                         \
                                         sizeof Name##_entries / sizeof Name##_entries[0]};           \
    GenericHostCell Name##_cell(Name##_spec);                                                         \
    }                                                                                                 \
    const GenericHostBase* Name::get_base() { return Name##_cell.get(); }
