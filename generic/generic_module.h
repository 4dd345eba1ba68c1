// The module kavrin.email._wrpgen._generic and the table of per-element-type
// callback tables handed to .NET.
#pragma once

#include <Python.h>

enum : int { kPyGenericCallbackTables = 53 };

// A new reference to "kavrin.email._wrpgen._generic", or NULL with ImportError set.
PyObject* wrpPygn_mlit_FFFFFFFF_generic_wrappers();

// The 53 per-element-type tables, in the fixed order .NET relies on
// (generic/element_callbacks.h).
void* const* get_all_pygn_generic_callbacks();
