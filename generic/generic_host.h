// The generic host classes: one process-wide object per generic
// instantiation (kind and element tag) that binds the entry points of its
// interop class "Kavrin.WrpGen.Generic.SiApi<word>_<tag>" on first use. The
// generator declares each class with KAVRIN_GENERIC_HOST and defines it with
// KAVRIN_GENERIC_HOST_DEFINE from the catalogue; the work is done here once.
#pragma once

#include "host/host_classes.h"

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

// A generic host by its C++ name, for tests and diagnostics.
struct GenericHostEntry {
    const char* name;
    const GenericHostBase* (*get)();
};

#define KAVRIN_GENERIC_HOST(Name, Count)                                          \
    class Name : public GenericHostBase {                                        \
    public:                                                                      \
        static const Name* get_instance();                                       \
        static const GenericHostBase* get_base() { return get_instance(); }     \
        static const char kInteropClass[];                                       \
        static const char* const kEntries[Count];                                \
        template <class F>                                                       \
        F entry(size_t index) const {                                            \
            return slot<F>(index);                                               \
        }                                                                        \
                                                                                 \
    private:                                                                     \
        Name() : GenericHostBase(kInteropClass, kEntries, slots_storage_, Count) { \
            bind();                                                              \
        }                                                                        \
        void* slots_storage_[Count] = {};                                        \
    }

#define KAVRIN_GENERIC_HOST_DEFINE(Name, InteropClass, ...) \
    const char Name::kInteropClass[] = InteropClass;        \
    const char* const Name::kEntries[] = {__VA_ARGS__};     \
    const Name* Name::get_instance() {                      \
        static const Name host;                             \
        return &host;                                       \
    }
