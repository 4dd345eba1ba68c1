/*
 * Finds the Python wrapper type for a .NET object, first by type key in a cache, then by type name
 * in a process-wide map. Both lookup functions at the end share the by-name path and differ in
 * which cache they use and what they store there. The name map has no lock and must be filled
 * before lookups run beside it, while each cache has its own mutex. Types are stored without
 * taking a reference, so they must outlive their entries.
 */
#include "interop/type_registry.h"

#include <new>

#include "host/host_classes.h"
#include "interop/errors.h"
#include "interop/object_values.h"
#include "interop/string_builders.h"

PyWrpTypesMap::PyWrpTypesMap() {
    names_.max_load_factor(1.0f);
    exact_.max_load_factor(1.0f);
    weak_.max_load_factor(1.0f);
}

PyWrpTypesMap* PyWrpTypesMap::get_instance() {
    static PyWrpTypesMap instance;
    return &instance;
}

// Entering another type under the same name redirects the name, but the earlier type stays in
// `registered_` and still counts as registered.
void PyWrpTypesMap::add(const std::u16string& name, PyTypeObject* type) {
    names_[name] = type;
    registered_.insert(type);
}

bool PyWrpTypesMap::find(const std::u16string& name, PyTypeObject** out) const {
    auto it = names_.find(name);
    if (it == names_.end()) return false;
    if (out) *out = it->second;
    return true;
}

void PyWrpTypesMap::reserve(int32_t count) {
    if (count > 0) names_.reserve(static_cast<size_t>(count));
}

bool PyWrpTypesMap::is_registered_type(PyTypeObject* type) const {
    return type && registered_.find(type) != registered_.end();
}

void PyWrpTypesMap::add(int64_t key, PyTypeObject* type) {
    std::lock_guard<std::mutex> lock(exact_mutex_);
    exact_[key] = type;
}

bool PyWrpTypesMap::find(int64_t key, PyTypeObject** out) {
    std::lock_guard<std::mutex> lock(exact_mutex_);
    auto it = exact_.find(key);
    if (it == exact_.end()) return false;
    if (out) *out = it->second;
    return true;
}

void PyWrpTypesMap::add_weak(int64_t key, PyTypeObject* type) {
    std::lock_guard<std::mutex> lock(weak_mutex_);
    weak_[key] = type;
}

bool PyWrpTypesMap::find_weak(int64_t key, PyTypeObject** out) {
    std::lock_guard<std::mutex> lock(weak_mutex_);
    auto it = weak_.find(key);
    if (it == weak_.end()) return false;
    if (out) *out = it->second;
    return true;
}

namespace {

// Asks the exchange host for the name of the handle's run-time type and looks
// it up. *failed is set when no name could be had (a Python error is then
// pending); no lock is held during the call into .NET.
PyTypeObject* lookup_by_name(PyWrpTypesMap* map, ClrHandle handle, bool* failed) {
    *failed = false;
    // Only a cache miss gets this far, so a null handle whose key is already cached never raises
    // this error.
    if (!handle) {
        PyErr_SetString(PyExc_TypeError, "no .NET object to look the wrapper type up for");
        *failed = true;
        return nullptr;
    }
    void* name = ExchangeHost::get_instance()->get_type_name(handle);
    // A pending Python error counts as failure even when a name came back, so callers must enter
    // with no exception set. The name is owned here and is released on both paths.
    if (!name || PyErr_Occurred()) {
        if (name) fn_release_u16_buffer(name);
        if (!PyErr_Occurred()) PyErr_SetString(PyExc_RuntimeError, "the .NET type name is not available");
        *failed = true;
        return nullptr;
    }
    PyTypeObject* type = nullptr;
    if (!map->find(*static_cast<std::u16string*>(name), &type)) type = nullptr;
    fn_release_u16_buffer(name);
    return type;
}

}  // namespace

PyTypeObject* get_py_type_object_by_obj(ClrHandle handle, int64_t key) {
    return fn_guarded<PyTypeObject*>(nullptr, [&]() -> PyTypeObject* {
        PyWrpTypesMap* map = PyWrpTypesMap::get_instance();
        PyTypeObject* type = nullptr;
        if (map->find(key, &type)) return type;
        bool failed;
        type = lookup_by_name(map, handle, &failed);
        // The lock was released after the search, so two threads may both miss and both store; the
        // later store simply overwrites the earlier one.
        if (type) map->add(key, type);
        return type;
    });
}

PyTypeObject* get_py_type_weak_object_by_arg(const PyObjectOutArg& arg) {
    return fn_guarded<PyTypeObject*>(nullptr, [&]() -> PyTypeObject* {
        PyWrpTypesMap* map = PyWrpTypesMap::get_instance();
        const int64_t key = static_cast<int64_t>(arg.type_key);
        PyTypeObject* type = nullptr;
        if (map->find_weak(key, &type)) return type;
        bool failed;
        type = lookup_by_name(map, arg.handle, &failed);
        // A null type with `failed` false means that the name is known but has no wrapper, and it
        // is stored as such. A type registered under that name later is not seen for this key,
        // since the cached null answers first.
        if (!failed) map->add_weak(key, type);
        return type;
    });
}
