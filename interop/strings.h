// Describing Python str objects to .NET without copying.
#pragma once

#include <Python.h>

#include "host/interop_abi.h"

// Fills `arg` with the canonical storage of `str` (which must be a str or a
// subclass): code points, width 1/2/4 and a pointer into the str's own data.
// 1 on success; 0 with TypeError (not ready / unknown kind) or OverflowError
// (2^31 code points or more) set.
int fn_conv_py_string_to_clr_string_value(PyObject* str, PyStringArg* arg);
