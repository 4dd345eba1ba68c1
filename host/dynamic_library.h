// Owner of one shared library loaded at run time. A copy that is already
// loaded in the process is taken first; only otherwise is the file loaded,
// and is_first_load() tells which of the two happened.
#pragma once

#include <stdexcept>
#include <string>

#include "host/pal.h"

class DynamicLibrary {
public:
    DynamicLibrary() = default;
    ~DynamicLibrary();
    DynamicLibrary(DynamicLibrary&& other) noexcept;
    // Lets go of the library held (unloading it when allowed), then takes the
    // other's handle and first-load flag; this object's can_free stays.
    DynamicLibrary& operator=(DynamicLibrary&& other) noexcept;
    DynamicLibrary(const DynamicLibrary&) = delete;
    DynamicLibrary& operator=(const DynamicLibrary&) = delete;

    // Throws std::runtime_error "DynamicLibrary::load" when the library can be
    // neither found loaded nor loaded.
    static DynamicLibrary load(const std::string& path);
    static bool try_load(const std::string& path, DynamicLibrary& library);

    // Throws std::logic_error "Library was not opened!" without a handle and
    // std::runtime_error "No such symbol: <name>" when the export is missing.
    template <class F>
    F get_symbol(const char* name) const {
        if (handle_ == nullptr) throw std::logic_error("Library was not opened!");
        void* address = pal::get_symbol(handle_, name);
        if (address == nullptr) throw std::runtime_error(std::string("No such symbol: ") + name);
        return reinterpret_cast<F>(address);
    }

    void set_can_free(bool can_free) { can_free_ = can_free; }
    bool is_first_load() const { return first_load_; }
    bool is_loaded() const { return handle_ != nullptr; }

private:
    void release();

    bool can_free_ = true;
    void* handle_ = nullptr;
    bool first_load_ = false;
};
