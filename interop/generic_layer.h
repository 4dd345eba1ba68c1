// The generic wrapper layer as the module start sees it. The layer lies
// above this one and registers itself when the module is loaded (a static
// initialiser in generic/), so nothing here names it: the host start hands
// .NET its callback tables, and _wrpgen attaches its module as _generic.
#pragma once

#include <Python.h>

struct PyShGenericLayer {
    // The per-element-type callback tables, in the fixed order .NET relies on.
    void* const* (*callback_tables)();
    // A new reference to "kavrin.email._wrpgen._generic", or NULL with ImportError set.
    PyObject* (*make_module)();
};

// Records the layer; returns true (for the initialiser that calls it).
bool fn_register_generic_layer(const PyShGenericLayer& layer);

// The registered layer.
const PyShGenericLayer& fn_generic_layer();
