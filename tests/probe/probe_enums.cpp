// Probe function over the making of enumeration classes: the runtime's class
// maker run on any pairs, for comparison with what the enum module makes.
#include "tests/probe/probe.h"

#include <cstring>
#include <string>
#include <vector>

#include "interop/enums.h"

namespace {

// make_enum_class(name, module, flag, width, [(NAME, value), ...]) -> the
// class as the runtime makes it (neither kept in a slot nor given built-ins).
// width: "Int32", "Int64" or "Byte".
PyObject* make_enum_class(PyObject*, PyObject* args) {
    const char *name, *module, *width_name;
    int flag;
    PyObject* pairs;
    if (!PyArg_ParseTuple(args, "sspsO", &name, &module, &flag, &width_name, &pairs)) return nullptr;
    PyShEnumWidth width = PyShEnumWidth::Int32;
    if (!std::strcmp(width_name, "Int64"))
        width = PyShEnumWidth::Int64;
    else if (!std::strcmp(width_name, "Byte"))
        width = PyShEnumWidth::UInt8;
    else if (std::strcmp(width_name, "Int32")) {
        PyErr_Format(PyExc_ValueError, "probe: no width %s", width_name);
        return nullptr;
    }
    PyObject* seq = PySequence_Fast(pairs, "pairs must be a sequence");
    if (!seq) return nullptr;
    std::vector<std::string> names;
    std::vector<PyShEnumMember> members;
    const Py_ssize_t n = PySequence_Fast_GET_SIZE(seq);
    names.reserve(static_cast<size_t>(n));
    for (Py_ssize_t i = 0; i < n; ++i) {
        const char* member;
        long long value;
        if (!PyArg_ParseTuple(PySequence_Fast_GET_ITEM(seq, i), "sL", &member, &value)) {
            Py_DECREF(seq);
            return nullptr;
        }
        names.emplace_back(member);
        members.push_back({nullptr, static_cast<int64_t>(value)});
    }
    Py_DECREF(seq);
    for (size_t i = 0; i < members.size(); ++i) members[i].name = names[i].c_str();
    const PyShEnumClassDesc desc = {name, module, flag != 0, width, members.data(), members.size()};
    return PyShEnum_MakeClass(desc);
}

ProbeMethods methods({
    {"make_enum_class", make_enum_class, METH_VARARGS, "make_enum_class(name, module, flag, width, pairs) -> class"},
});

}  // namespace
