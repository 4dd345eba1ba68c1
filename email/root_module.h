// The root module kavrin.email.
#pragma once

#include <Python.h>

#include "bindings/email.gen.h"

// A new reference to the root module with its child modules and types, or
// NULL with an exception set.
PyObject* wrpPy_mlit_B48B5666_email();
