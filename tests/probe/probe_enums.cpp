// Probe functions over the making of enumeration classes: the runtime's class
// maker run on any pairs, for comparison with what the enum module makes,
// whether it makes them from the templates, and the whole build of a class
// (class, markers, built-ins) for its timing.
#include "tests/probe/probe.h"

#include <cstring>
#include <string>
#include <vector>

#include "interop/enums.h"

namespace {

// The pairs of a class, as the generated tables hold them.
struct Pairs {
    std::vector<std::string> names;
    std::vector<PyShEnumMember> members;
};

// (name, module, flag, width, pairs) of the arguments; false with an error.
// width: "Int32", "Int64" or "Byte".
bool read_class(PyObject* args, PyShEnumClassDesc* desc, Pairs* pairs, int* extra) {
    const char* width_name;
    int flag;
    PyObject* seq;
    if (!PyArg_ParseTuple(args, extra ? "sspsOp" : "sspsO", &desc->name, &desc->module, &flag, &width_name, &seq,
                          extra))
        return false;
    desc->flag = flag != 0;
    desc->width = PyShEnumWidth::Int32;
    if (!std::strcmp(width_name, "Int64")) {
        desc->width = PyShEnumWidth::Int64;
    } else if (!std::strcmp(width_name, "Byte")) {
        desc->width = PyShEnumWidth::UInt8;
    } else if (std::strcmp(width_name, "Int32")) {
        PyErr_Format(PyExc_ValueError, "probe: no width %s", width_name);
        return false;
    }
    PyObject* items = PySequence_Fast(seq, "pairs must be a sequence");
    if (!items) return false;
    const Py_ssize_t n = PySequence_Fast_GET_SIZE(items);
    for (Py_ssize_t i = 0; i < n; ++i) {
        const char* member;
        long long value;
        if (!PyArg_ParseTuple(PySequence_Fast_GET_ITEM(items, i), "sL", &member, &value)) {
            Py_DECREF(items);
            return false;
        }
        pairs->names.emplace_back(member);
        pairs->members.push_back({nullptr, static_cast<int64_t>(value)});
    }
    Py_DECREF(items);
    for (size_t i = 0; i < pairs->members.size(); ++i) pairs->members[i].name = pairs->names[i].c_str();
    desc->members = pairs->members.data();
    desc->member_count = pairs->members.size();
    return true;
}

// make_enum_class(name, module, flag, width, pairs) -> the class as the
// runtime makes it (neither kept in a slot nor given built-ins).
PyObject* make_enum_class(PyObject*, PyObject* args) {
    PyShEnumClassDesc desc;
    Pairs pairs;
    if (!read_class(args, &desc, &pairs, nullptr)) return nullptr;
    return PyShEnum_MakeClass(desc);
}

// enum_template_path() -> True when the classes of this process are made
// from the templates, False when by the enum module, None before the first.
PyObject* enum_template_path(PyObject*, PyObject*) {
    const int on = PyShEnum_TemplatePath();
    if (on < 0) Py_RETURN_NONE;
    return PyBool_FromLong(on);
}

PyObject* no_builtin(PyObject*, PyObject*) { Py_RETURN_NONE; }

// Eight built-ins of the flags the real ones have.
PyMethodDef kBuiltins[] = {
    {"_type_of", no_builtin, METH_STATIC | METH_NOARGS, nullptr},
    {"_cast_to", no_builtin, METH_STATIC | METH_O, nullptr},
    {"_cast_from", no_builtin, METH_O, nullptr},
    {"_reinterpret_obj", no_builtin, METH_STATIC | METH_O, nullptr},
    {"_as_uni_enum", no_builtin, METH_NOARGS, nullptr},
    {"_cast_as", no_builtin, METH_STATIC | METH_O, nullptr},
    {"_is_assignable", no_builtin, METH_STATIC | METH_O, nullptr},
    {"get_type", no_builtin, METH_NOARGS, nullptr},
    {nullptr, nullptr, 0, nullptr},
};

PyObject* g_scratch_slot = nullptr;

// build_enum(name, module, flag, width, pairs, through_enum_module) -> the
// class built as a module builds its enumerations (into a scratch slot),
// its class made by the runtime or by the enum module.
PyObject* build_enum(PyObject*, PyObject* args) {
    PyShEnumClassDesc c;
    Pairs pairs;
    int through_enum_module = 0;
    if (!read_class(args, &c, &pairs, &through_enum_module)) return nullptr;
    const PyShEnumDesc desc = {c.name,  c.module, c.flag, c.width, c.members, c.member_count, &g_scratch_slot,
                               kBuiltins};
    return PyShEnum_Build(desc, through_enum_module != 0);
}

ProbeMethods methods({
    {"make_enum_class", make_enum_class, METH_VARARGS, "make_enum_class(name, module, flag, width, pairs) -> class"},
    {"enum_template_path", enum_template_path, METH_NOARGS,
     "enum_template_path() -> whether enumeration classes are made from the templates (None: none made yet)"},
    {"build_enum", build_enum, METH_VARARGS,
     "build_enum(name, module, flag, width, pairs, through_enum_module) -> class built as a module builds it"},
});

}  // namespace
