// PyWrpTypesMap: which Python wrapper type represents a .NET type. A map
// from .NET full type names (UTF-16, "Kavrin.Email.MhtTemplateName+Contact"
// for a nested type) to wrapper types, filled by module initialisation, and
// two caches keyed by the run-time type key that .NET hands with each object,
// so that the name lookup through the exchange host happens once per type.
#pragma once

#include <Python.h>

#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "host/interop_abi.h"

struct PyObjectOutArg;

class PyWrpTypesMap {
public:
    static PyWrpTypesMap* get_instance();

    // ---- the name map: written by module initialisation only (no lock) ------
    // Enters or replaces the type under the name. Throws std::bad_alloc.
    void add(const std::u16string& name, PyTypeObject* type);
    void add(const char16_t* name, PyTypeObject* type) { add(std::u16string(name), type); }
    bool find(const std::u16string& name, PyTypeObject** out) const;
    void reserve(int32_t count);
    // True for a type entered under some name (a wrapper type of this module).
    bool is_registered_type(PyTypeObject* type) const;

    // ---- the exact cache: found types only, under its own mutex ---------------
    void add(int64_t key, PyTypeObject* type);
    bool find(int64_t key, PyTypeObject** out);

    // ---- the weak cache: a null type remembers "no wrapper" -----------------------
    void add_weak(int64_t key, PyTypeObject* type);
    bool find_weak(int64_t key, PyTypeObject** out);  // true also for a remembered null

private:
    PyWrpTypesMap();

    std::unordered_map<std::u16string, PyTypeObject*> names_;
    std::unordered_map<int64_t, PyTypeObject*> exact_;
    std::unordered_map<int64_t, PyTypeObject*> weak_;
    std::mutex exact_mutex_;
    std::mutex weak_mutex_;
    std::unordered_set<PyTypeObject*> registered_;
};

// The registered type of the object's run-time .NET type, or null. A miss is
// not cached (the exchange host is asked again next time). Null with a Python
// error set when the name could not be had; never throws.
PyTypeObject* get_py_type_object_by_obj(ClrHandle handle, int64_t key);

// The same through the weak cache, which also remembers misses. A failed
// name lookup (error set) is not remembered.
PyTypeObject* get_py_type_weak_object_by_arg(const PyObjectOutArg& arg);
