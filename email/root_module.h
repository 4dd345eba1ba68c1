// The root module kavrin.email.
#pragma once

#include <Python.h>

// A new reference to the root module with its child modules and types, or
// NULL with an exception set.
PyObject* wrpPy_mlit_B48B5666_email();

extern PyModuleDef wrpPy_mlds_B48B5666_email;
