// The private module tree kavrin.email._wrpgen with its children _interop
// (the protocol wrapper types) and _generic (the generic wrapper types).
#pragma once

#include <Python.h>

// Builds _wrpgen below `root`; a borrowed reference (the root holds it), or
// NULL with ImportError set.
PyObject* wrpPye_mlit_FFFFFFFF_common_wrappers(PyObject* root);

// A new reference to "kavrin.email._wrpgen._interop", or NULL with ImportError set.
PyObject* wrpPye_mlit_FFFFFFFF_interop_wrappers();
