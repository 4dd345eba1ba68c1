/*
 * Finds or loads a shared library and passes its handle from owner to owner. try_load() empties
 * the target, asks the process for the module and turns to the file only if that fails; load()
 * wraps it and throws instead of returning false. The moves and release() keep the handle and
 * first-load flag in step.
 */
#include "host/dynamic_library.h"

#include "host/trace.h"

DynamicLibrary::~DynamicLibrary() { release(); }

DynamicLibrary::DynamicLibrary(DynamicLibrary&& other) noexcept
    : can_free_(other.can_free_), handle_(other.handle_), first_load_(other.first_load_) {
    // Leaves the source without a handle, so its destructor has nothing to free.
    other.handle_ = nullptr;
    other.first_load_ = false;
}

DynamicLibrary& DynamicLibrary::operator=(DynamicLibrary&& other) noexcept {
    // Without this test a self-assignment would lose the very handle it should keep.
    if (this != &other) {
        release();
        handle_ = other.handle_;
        first_load_ = other.first_load_;
        other.handle_ = nullptr;
        other.first_load_ = false;
    }
    return *this;
}

void DynamicLibrary::release() {
    if (handle_ != nullptr && can_free_) {
        pal::free_library(handle_);
        handle_ = nullptr;
        first_load_ = false;
    }
}

DynamicLibrary DynamicLibrary::load(const std::string& path) {
    DynamicLibrary library;
    if (!try_load(path, library)) throw std::runtime_error("DynamicLibrary::load");
    return library;
}

bool DynamicLibrary::try_load(const std::string& path, DynamicLibrary& library) {
    library.release();
    trace::info("Try get module...");
    void* handle = nullptr;
    if (pal::get_module(path, &handle)) {
        library.handle_ = handle;
        library.first_load_ = false;
        trace::info("Using existed module...");
        return true;
    }
    trace::info("No existed module...");
    handle = pal::load_library(path);
    if (handle != nullptr) {
        library.handle_ = handle;
        library.first_load_ = true;
        return true;
    }
    trace::info("No module...");
    trace::verbose("No: '%s'", path.c_str());
    return false;
}
