// Start of the .NET host from the module entry: starts or joins the runtime,
// binds the exchange host and hands .NET every Python-side callback table.
#pragma once

#include <Python.h>

// 0 when the host is ready; -1 with a Python exception set otherwise.
int initialize_clr_host(const char* assembly_name, bool debug, const char* product);

// The object API table handed to .NET: None, incref, decref, then null.
extern void* m_py_obj_api_callbacks[4];
