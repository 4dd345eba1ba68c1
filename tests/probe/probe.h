// kavrin._probe: a test-only extension module, built into the build tree's
// package and never installed. It links the same runtime core as the module
// and drives its converters, builders and callbacks directly against the test
// entries of the interop assembly, so that each piece of the core is tested
// on the real runtime before any generated type uses it.
#pragma once

#include <Python.h>

#include <initializer_list>
#include <vector>

// The functions of the module, collected from every probe file:
//   static ProbeMethods methods({{"name", fn, METH_VARARGS, nullptr}, ...});
struct ProbeMethods {
    ProbeMethods(std::initializer_list<PyMethodDef> methods);
};
std::vector<PyMethodDef>& probe_methods();

// The entry point of a static method of the interop assembly, or null with
// RuntimeError set. Resolve once and keep the pointer (a function-local static).
void* probe_entry(const char* class_name, const char* method);

// probe_entry for "Kavrin.WrpGen.Testing.<class_name>", cast to the type F.
template <typename F>
F probe_test_entry(const char* class_name, const char* method) {
    static const char prefix[] = "Kavrin.WrpGen.Testing.";
    char full[256];
    PyOS_snprintf(full, sizeof full, "%s%s", prefix, class_name);
    return reinterpret_cast<F>(probe_entry(full, method));
}
