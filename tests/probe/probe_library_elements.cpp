// Probe functions for the generic wrappers over library element types of
// the forms other than a class with both converters, and for the IList of
// MailQuery that only checks arguments: this copy's argument converters of
// their generic instantiations.
#include "tests/probe/probe.h"

#include "generic_arrays.gen.h"
#include "generic_iteration.gen.h"
#include "generic_lists.gen.h"
#include "tests/probe/probe_support.h"

namespace {

// library_element_arg(converter, obj) -> (kind, value) as .NET receives it.
PyObject* library_element_arg(PyObject*, PyObject* args) {
    const char* which;
    PyObject* obj;
    if (!PyArg_ParseTuple(args, "sO", &which, &obj)) return nullptr;
    static const ProbeConverter converters[] = {
        {"array_91518E67", wrpPygn_conv_py_to_clr_array_91518E67},   // CalendarDay[]
        {"array_7B89BA98", wrpPygn_conv_py_to_clr_array_7B89BA98},   // Appender[]
        {"array_42470C9A", wrpPygn_conv_py_to_clr_array_42470C9A},   // LogEntry[]
        {"iterable_5A85320B", wrpPygn_conv_py_to_clr_iterable_5A85320B},  // IEnumerable<IAppender>
        {"ilist_843649AD", wrpPygn_conv_py_to_clr_ilist_843649AD},   // IList<MailQuery>, arguments only
    };
    return probe_converter_arg(converters, which, obj, "probe: unknown library element converter");
}

ProbeMethods methods({
    {"library_element_arg", library_element_arg, METH_VARARGS, "library_element_arg(converter, obj) -> (kind, value)"},
});

}  // namespace
