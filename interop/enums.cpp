#include "interop/enums.h"

#include <cctype>
#include <climits>
#include <cstring>

#include "interop/casts.h"
#include "interop/clr_object.h"
#include "interop/descriptors.h"
#include "interop/errors.h"
#include "interop/identifiers.h"
#include "interop/markers.h"
#include "interop/object_values.h"
#include "interop/siblings.h"

namespace {

const char* width_name(PyShEnumWidth width) {
    switch (width) {
        case PyShEnumWidth::Int64: return "Int64";
        case PyShEnumWidth::UInt8: return "Byte";
        default: return "Int32";
    }
}

PyObject* value_to_int(PyShEnumWidth width, int64_t value) {
    // The widening casts have already sign-extended (Int32, Int64) or
    // zero-extended (Byte) the .NET value.
    if (width == PyShEnumWidth::UInt8) return PyLong_FromUnsignedLong(static_cast<unsigned long>(value & 0xFF));
    return PyLong_FromLongLong(static_cast<long long>(value));
}

// The integer of an enumeration member, in the width's range (OverflowError
// outside it: nothing is cut to the width). 1 or 0.
int int_to_value(PyShEnumWidth width, PyObject* obj, int64_t* out) {
    int overflow = 0;
    const long long v = PyLong_AsLongLongAndOverflow(obj, &overflow);
    if (v == -1 && PyErr_Occurred()) return 0;
    long long low = LLONG_MIN, high = LLONG_MAX;
    if (width == PyShEnumWidth::Int32) {
        low = INT32_MIN;
        high = INT32_MAX;
    } else if (width == PyShEnumWidth::UInt8) {
        low = 0;
        high = 255;
    }
    if (overflow > 0 || (!overflow && v > high)) {
        PyErr_Format(PyExc_OverflowError, "value too big to convert to '%s'", width_name(width));
        return 0;
    }
    if (overflow < 0 || v < low) {
        PyErr_Format(PyExc_OverflowError, "value too small to convert to '%s'", width_name(width));
        return 0;
    }
    *out = v;
    return 1;
}

PyObject* enum_class(const PyShEnumTarget& t) {
    if (*t.slot) return *t.slot;
    PyErr_Format(PyExc_RuntimeError, "the enumeration %s is not built", t.name);
    return nullptr;
}

// A handle made into a Python object by one of the kavrin.morrow converters;
// the handle is freed when no object is made.
PyObject* through_converter(PyShConvCapsClrToPy_t conv, const char* what, ClrHandle handle) {
    if (!conv) {
        fn_release_clr_handle(handle, false, nullptr);
        PyErr_Format(PyExc_RuntimeError, "the %s converter of kavrin.morrow is not available", what);
        return nullptr;
    }
    PyObject* result = conv(handle);
    if (!result) {
        fn_release_clr_handle(handle, false, nullptr);
        if (!PyErr_Occurred()) PyErr_Format(PyExc_RuntimeError, "the %s converter of kavrin.morrow failed", what);
    }
    return result;
}

// Tail of _cast_to and _cast_as after the entry.
PyObject* finish_cast(const PyShEnumTarget& t, int32_t status, int64_t value) {
    if (PyErr_Occurred()) return nullptr;
    if (status == 0) return PyShCast_Result(0, nullptr);
    PyObject* member = PyShEnum_FromValue(t, value);
    if (!member) {
        if (PyErr_Occurred()) return nullptr;
        return PyShCast_Result(status, nullptr);
    }
    PyObject* result = PyShCast_Result(status, member);
    Py_DECREF(member);
    return result;
}

// Python 3.11's IntFlag makes every negative value positive (it adds the
// class's bit mask plus one), so a .NET value with its top bit set would not
// come back as itself. The classes of flag enumerations get this _missing_,
// which keeps a negative value as it is and leaves all others to IntFlag
// (keep_negative makes it; the class's setattr would do nothing more than
// type's for this name, so it is stored through type's).
const char kKeepNegativeSource[] =
    "def keep_negative(cls):\n"
    "    stock = cls._missing_\n"
    "    def _missing_(cls, value):\n"
    "        if isinstance(value, int) and value < 0:\n"
    "            names = [n for n, m in cls._member_map_.items()\n"
    "                     if m._name_ == n and m._value_ and m._value_ & value == m._value_]\n"
    "            pseudo = int.__new__(cls, value)\n"
    "            pseudo._value_ = value\n"
    "            pseudo._name_ = '|'.join(names) or None\n"
    "            return cls._value2member_map_.setdefault(value, pseudo)\n"
    "        return stock(value)\n"
    "    return classmethod(_missing_)\n";

int keep_negative_flags(PyObject* cls) {
    if (PY_VERSION_HEX < 0x030B0000) return 0;
    static PyObject* fn = nullptr;
    if (!fn) {
        PyObject* globals = PyDict_New();
        if (!globals) return -1;
        if (PyDict_SetItemString(globals, "__builtins__", PyEval_GetBuiltins()) < 0) {
            Py_DECREF(globals);
            return -1;
        }
        PyObject* done = PyRun_String(kKeepNegativeSource, Py_file_input, globals, globals);
        if (!done) {
            Py_DECREF(globals);
            return -1;
        }
        Py_DECREF(done);
        fn = PyDict_GetItemString(globals, "keep_negative");
        Py_XINCREF(fn);
        Py_DECREF(globals);
        if (!fn) {
            PyErr_SetString(PyExc_SystemError, "the flag value fix could not be made");
            return -1;
        }
    }
    PyObject* missing = PyObject_CallFunctionObjArgs(fn, cls, nullptr);
    if (!missing) return -1;
    static PyObject* name = PyUnicode_InternFromString("_missing_");
    const int rc = name ? PyType_Type.tp_setattro(cls, name, missing) : -1;
    Py_DECREF(missing);
    return rc;
}

// The class through the functional form of the enum module, told the module
// that will hold it (so that repr, pickle and help find it).
PyObject* make_class_by_api(const PyShEnumClassDesc& d) {
    PyObject* base = PyShImport_ImportType("enum", d.flag ? PyWrpIdTypeName_IntFlag : PyWrpIdTypeName_IntEnum);
    if (!base) return nullptr;
    PyObject* pairs = PyTuple_New(static_cast<Py_ssize_t>(d.member_count));
    if (!pairs) {
        Py_DECREF(base);
        return nullptr;
    }
    for (size_t i = 0; i < d.member_count; ++i) {
        PyObject* pair = Py_BuildValue("(NN)", PyUnicode_FromString(d.members[i].name),
                                       value_to_int(d.width, d.members[i].value));
        if (!pair) {
            Py_DECREF(pairs);
            Py_DECREF(base);
            return nullptr;
        }
        PyTuple_SET_ITEM(pairs, static_cast<Py_ssize_t>(i), pair);
    }
    PyObject* args = Py_BuildValue("(sN)", d.name, pairs);
    PyObject* kwargs = args ? Py_BuildValue("{ss}", "module", d.module) : nullptr;
    PyObject* cls = kwargs ? PyObject_Call(base, args, kwargs) : nullptr;
    Py_XDECREF(kwargs);
    Py_XDECREF(args);
    Py_DECREF(base);
    return cls;
}

// ---- the same class without the enum module's per-member work ----------------------
//
// The enum module builds a class in Python code, tens of microseconds per
// member. What it leaves in a class of IntEnum or IntFlag is, apart from the
// members, the same for every class of that base: so a class without
// members is made through the enum module once per base (the template), and
// each enumeration is a new class of the template's metaclass over a copy of
// the template's namespace, whose members are then made and recorded as the
// enum module of this Python version records them: each member an instance
// of the class made by int.__new__ with _value_, _name_ and __objclass__ (and
// _sort_order_ on 3.11) set, an alias the earlier member of its value, the
// class attribute, _member_map_, _member_names_ and _value2member_map_ (and
// on 3.11 the flag masks and the iteration order of flag classes). Names
// that the enum module treats apart (private, sunder, dunder, "mro", a name
// a base defines, a repeated name) leave the class to the enum module.

// Interned names, made once (null: not made; the caller then uses the enum module).
struct EnumNames {
    PyObject* value = nullptr;         // "_value_"
    PyObject* name = nullptr;          // "_name_"
    PyObject* objclass = nullptr;      // "__objclass__"
    PyObject* sort_order = nullptr;    // "_sort_order_"
    PyObject* member_map = nullptr;    // "_member_map_"
    PyObject* member_names = nullptr;  // "_member_names_"
    PyObject* value_map = nullptr;     // "_value2member_map_"
    PyObject* unhashable = nullptr;    // "_unhashable_values_"
    PyObject* flag_mask = nullptr;     // "_flag_mask_"
    PyObject* singles_mask = nullptr;  // "_singles_mask_"
    PyObject* all_bits = nullptr;      // "_all_bits_"
    PyObject* iter_member = nullptr;   // "_iter_member_"
    PyObject* iter_by_def = nullptr;   // "_iter_member_by_def_"
    PyObject* module = nullptr;        // "__module__"
    PyObject* qualname = nullptr;      // "__qualname__"
    PyObject* member_type = nullptr;   // "_member_type_"
    PyObject* dict = nullptr;          // "__dict__"
    bool made = false;
};

const EnumNames* enum_names() {
    static EnumNames n;
    if (n.made) return &n;
    struct {
        PyObject** slot;
        const char* text;
    } const all[] = {
        {&n.value, "_value_"}, {&n.name, "_name_"}, {&n.objclass, "__objclass__"}, {&n.sort_order, "_sort_order_"},
        {&n.member_map, "_member_map_"}, {&n.member_names, "_member_names_"},
        {&n.value_map, "_value2member_map_"}, {&n.unhashable, "_unhashable_values_"},
        {&n.flag_mask, "_flag_mask_"}, {&n.singles_mask, "_singles_mask_"}, {&n.all_bits, "_all_bits_"},
        {&n.iter_member, "_iter_member_"}, {&n.iter_by_def, "_iter_member_by_def_"}, {&n.module, "__module__"},
        {&n.qualname, "__qualname__"}, {&n.member_type, "_member_type_"}, {&n.dict, "__dict__"},
    };
    for (const auto& entry : all) {
        if (!*entry.slot) *entry.slot = PyUnicode_InternFromString(entry.text);
        if (!*entry.slot) return nullptr;
    }
    n.made = true;
    return &n;
}

// The template of a base (borrowed; kept for the process), or null with an error.
PyObject* template_class(bool flag) {
    static PyObject* templates[2] = {nullptr, nullptr};
    PyObject*& t = templates[flag ? 1 : 0];
    if (!t) {
        const PyShEnumClassDesc empty = {"_KavrinEnumTemplate", "enum", flag, PyShEnumWidth::Int32, nullptr, 0};
        t = make_class_by_api(empty);
    }
    return t;
}

// Keys of the template's namespace not copied as they are: the name-giving
// ones, the per-class containers (made anew), and those that type() would
// wrap when given in a namespace (set on the class afterwards).
bool is_wrapped_by_type(PyObject* key) {
    return PyUnicode_CompareWithASCIIString(key, "__new__") == 0 ||
           PyUnicode_CompareWithASCIIString(key, "__init_subclass__") == 0 ||
           PyUnicode_CompareWithASCIIString(key, "__class_getitem__") == 0;
}

bool is_own_attribute(PyObject* key) {
    return PyUnicode_CompareWithASCIIString(key, "__dict__") == 0 ||
           PyUnicode_CompareWithASCIIString(key, "__weakref__") == 0;
}

// A member name the enum module takes without special treatment: a letter
// first, letters, digits and underscores, no underscore last, not "mro".
bool plain_member_name(const char* name) {
    const size_t n = std::strlen(name);
    if (n == 0 || !std::isalpha(static_cast<unsigned char>(name[0])) || name[n - 1] == '_') return false;
    for (size_t i = 1; i < n; ++i)
        if (!std::isalnum(static_cast<unsigned char>(name[i])) && name[i] != '_') return false;
    return std::strcmp(name, "mro") != 0;
}

#if PY_VERSION_HEX >= 0x030B0000
// The flag bookkeeping that 3.11's enum module keeps on a flag class.
bool single_bit(int64_t v) { return v > 0 && (v & (v - 1)) == 0; }

// 2 ** bit_length(mask) - 1, as Python computes it for any int.
PyObject* all_bits_of(int64_t mask) {
    const uint64_t magnitude = mask < 0 ? uint64_t{0} - static_cast<uint64_t>(mask) : static_cast<uint64_t>(mask);
    const int bits = magnitude ? 64 - __builtin_clzll(magnitude) : 0;
    return PyLong_FromUnsignedLongLong(bits == 64 ? UINT64_MAX : (uint64_t{1} << bits) - 1);
}

int set_int_attr(PyObject* dict, PyObject* name, PyObject* value) {
    if (!value) return -1;
    const int rc = PyDict_SetItem(dict, name, value);
    Py_DECREF(value);
    return rc;
}
#endif

// The class without members over the template's namespace, or null (an
// error set).
PyObject* new_class_from_template(PyObject* tmpl, const EnumNames& n, PyObject* name, PyObject* module,
                                  PyObject** wrapped) {
    PyTypeObject* t = reinterpret_cast<PyTypeObject*>(tmpl);
    PyObject* ns = PyDict_New();
    if (!ns) return nullptr;
    *wrapped = PyDict_New();
    bool ok = *wrapped != nullptr;
    Py_ssize_t pos = 0;
    PyObject *key, *value;
    while (ok && PyDict_Next(t->tp_dict, &pos, &key, &value)) {
        if (!PyUnicode_Check(key) || is_own_attribute(key)) continue;
        if (is_wrapped_by_type(key)) {
            ok = PyDict_SetItem(*wrapped, key, value) == 0;
        } else if (key == n.member_map || key == n.member_names || key == n.value_map || key == n.unhashable) {
            PyObject* fresh = PyObject_CallObject(reinterpret_cast<PyObject*>(Py_TYPE(value)), nullptr);
            ok = fresh && PyDict_SetItem(ns, key, fresh) == 0;
            Py_XDECREF(fresh);
        } else {
            ok = PyDict_SetItem(ns, key, value) == 0;
        }
    }
    ok = ok && PyDict_SetItem(ns, n.module, module) == 0 && PyDict_SetItem(ns, n.qualname, name) == 0;
    PyObject* args = ok ? Py_BuildValue("(O(O)O)", name, PyTuple_GET_ITEM(t->tp_bases, 0), ns) : nullptr;
    Py_DECREF(ns);
    if (!args) return nullptr;
    PyObject* cls = PyType_Type.tp_new(Py_TYPE(tmpl), args, nullptr);
    Py_DECREF(args);
    if (!cls) return nullptr;
    pos = 0;
    while (PyDict_Next(*wrapped, &pos, &key, &value)) {
        if (PyType_Type.tp_setattro(cls, key, value) < 0) {
            Py_DECREF(cls);
            return nullptr;
        }
    }
    return cls;
}

// Makes and records the members. 1 done, 0 a name the enum module must
// judge (nothing raised), -1 error.
int add_members(PyObject* cls, const EnumNames& n, const PyShEnumClassDesc& d) {
    PyObject* dict = reinterpret_cast<PyTypeObject*>(cls)->tp_dict;
    PyObject* member_map = PyDict_GetItem(dict, n.member_map);
    PyObject* member_names = PyDict_GetItem(dict, n.member_names);
    PyObject* value_map = PyDict_GetItem(dict, n.value_map);
    if (!member_map || !member_names || !PyList_Check(member_names) || !value_map || !PyDict_Check(value_map)) {
        PyErr_SetString(PyExc_SystemError, "the enumeration template lacks its member tables");
        return -1;
    }
    int64_t flag_mask = 0, singles_mask = 0, last = INT64_MIN;
    bool sorted = true;
    for (size_t i = 0; i < d.member_count; ++i) {
        const PyShEnumMember& m = d.members[i];
        PyObject* name = PyUnicode_InternFromString(m.name);
        if (!name) return -1;
        const int known = PyDict_Contains(member_map, name);
        if (known != 0) {  // a repeated name: the enum module's error
            Py_DECREF(name);
            return known < 0 ? -1 : 0;
        }
        PyObject* value = value_to_int(d.width, m.value);
        PyObject* args = value ? PyTuple_Pack(1, value) : nullptr;
        PyObject* member = args ? PyLong_Type.tp_new(reinterpret_cast<PyTypeObject*>(cls), args, nullptr) : nullptr;
        Py_XDECREF(args);
        bool ok = member && PyObject_SetAttr(member, n.value, value) == 0 && PyObject_SetAttr(member, n.name, name) == 0 &&
                  PyObject_SetAttr(member, n.objclass, cls) == 0;
#if PY_VERSION_HEX >= 0x030B0000
        if (ok) {
            PyObject* order = PyLong_FromSsize_t(PyList_GET_SIZE(member_names));
            ok = order && PyObject_SetAttr(member, n.sort_order, order) == 0;
            Py_XDECREF(order);
        }
        if (d.flag) {
            flag_mask |= m.value;
            if (single_bit(m.value)) singles_mask |= m.value;
        }
#endif
        if (ok) {
            PyObject* canonical = PyDict_GetItem(value_map, value);  // borrowed
            if (canonical) {
                Py_INCREF(canonical);
                Py_SETREF(member, canonical);
            } else {
#if PY_VERSION_HEX >= 0x030B0000
                // 3.11 lists a flag class's multi-bit values and zero as aliases
                const bool listed = !d.flag || single_bit(m.value);
#else
                const bool listed = true;
#endif
                ok = !listed || PyList_Append(member_names, name) == 0;
                if (listed) {
                    if (m.value < last) sorted = false;
                    last = m.value;
                }
            }
        }
        ok = ok && PyDict_SetItem(dict, name, member) == 0 && PyObject_SetItem(member_map, name, member) == 0 &&
             (PyDict_GetItem(value_map, value) || PyDict_SetItem(value_map, value, member) == 0);
        Py_XDECREF(member);
        Py_XDECREF(value);
        Py_DECREF(name);
        if (!ok) return -1;
    }
#if PY_VERSION_HEX >= 0x030B0000
    if (d.flag) {
        if (set_int_attr(dict, n.flag_mask, PyLong_FromLongLong(flag_mask)) < 0 ||
            set_int_attr(dict, n.singles_mask, PyLong_FromLongLong(singles_mask)) < 0 ||
            set_int_attr(dict, n.all_bits, all_bits_of(flag_mask)) < 0)
            return -1;
        if (!sorted) {
            PyObject* by_definition = PyObject_GetAttr(cls, n.iter_by_def);
            if (!by_definition) return -1;
            const int rc = PyDict_SetItem(dict, n.iter_member, by_definition);
            Py_DECREF(by_definition);
            if (rc < 0) return -1;
        }
    }
#else
    (void)flag_mask;
    (void)singles_mask;
    (void)sorted;
#endif
    PyType_Modified(reinterpret_cast<PyTypeObject*>(cls));
    return 1;
}

// The class made from the template; null with an error, or null without
// one when the enum module must make it.
PyObject* make_class_from_template(const PyShEnumClassDesc& d) {
    const EnumNames* n = enum_names();
    if (!n) return nullptr;
    PyObject* tmpl = template_class(d.flag);
    if (!tmpl) return nullptr;
    PyTypeObject* t = reinterpret_cast<PyTypeObject*>(tmpl);
    if (!PyTuple_Check(t->tp_bases) || PyTuple_GET_SIZE(t->tp_bases) != 1 ||
        PyDict_GetItem(t->tp_dict, n->member_type) != reinterpret_cast<PyObject*>(&PyLong_Type))
        return nullptr;
    PyTypeObject* base = reinterpret_cast<PyTypeObject*>(PyTuple_GET_ITEM(t->tp_bases, 0));
    for (size_t i = 0; i < d.member_count; ++i) {
        if (!plain_member_name(d.members[i].name)) return nullptr;
        PyObject* name = PyUnicode_InternFromString(d.members[i].name);
        if (!name) return nullptr;
        const bool defined = _PyType_Lookup(base, name) != nullptr;  // a name the bases define
        Py_DECREF(name);
        if (defined) return nullptr;
    }
    PyObject* name = PyUnicode_FromString(d.name);
    PyObject* module = name ? PyUnicode_FromString(d.module) : nullptr;
    PyObject* wrapped = nullptr;
    PyObject* cls = module ? new_class_from_template(tmpl, *n, name, module, &wrapped) : nullptr;
    Py_XDECREF(wrapped);
    Py_XDECREF(module);
    Py_XDECREF(name);
    if (!cls) return nullptr;
    const int added = add_members(cls, *n, d);
    if (added <= 0) Py_CLEAR(cls);
    return cls;
}

// ---- whether the template path makes what this interpreter's enum module makes ----
//
// What add_members records is modelled on one enum module per minor version,
// but the enum module has changed between patch releases (3.11's flag masks,
// for one), and the headers a module is built against do not tell which
// release runs it. So before the first class is made from a template, one
// probe class of each base is made both ways and compared: the class
// dictionary's keys and its entries (members by value and name, containers
// item by item, functions by identity, anything else by equality), the member
// tables in their order, and every member's own dictionary. Any difference
// leaves every class of the process to the enum module.

enum class TemplatePath { Unknown, Probing, On, Off };
TemplatePath g_template_path = TemplatePath::Unknown;

// The flag probe has a zero, single bits, multi-bit values (one of bits no
// member has alone), an alias and a negative value, not in value order: each
// changes what a flag class records; the IntEnum probe an alias and values
// not in order. They are small, as the functional form takes some 20 us a
// member.
const PyShEnumMember kFlagProbe[] = {{"ZERO", 0}, {"TWO", 2}, {"ONE", 1}, {"THREE", 3},
                                     {"HIGH", 48}, {"UNO", 1}, {"TOP", INT32_MIN}};
const PyShEnumMember kIntProbe[] = {{"TWO", 2}, {"ONE", 1}, {"UNO", 1}};

struct ProbePair {
    PyObject* ours;       // made from the template
    PyObject* reference;  // made by the enum module
};

int values_agree(const ProbePair& cls, const EnumNames& n, PyObject* a, PyObject* b);

// 1 when the dictionaries hold the same keys with agreeing values (in the
// same order when `ordered`), 0 when not, -1 on error.
int dicts_agree(const ProbePair& cls, const EnumNames& n, PyObject* a, PyObject* b, bool ordered) {
    if (PyDict_Size(a) != PyDict_Size(b)) return 0;
    Py_ssize_t pos = 0, other_pos = 0;
    PyObject *key, *value, *other_key, *other;
    while (PyDict_Next(a, &pos, &key, &value)) {
        if (ordered) {
            if (!PyDict_Next(b, &other_pos, &other_key, &other)) return 0;
            const int same = values_agree(cls, n, key, other_key);
            if (same <= 0) return same;
        } else {
            other = PyDict_GetItemWithError(b, key);
            if (!other) return PyErr_Occurred() ? -1 : 0;
        }
        // each class's own descriptors of its instances' dict and weak references
        if (PyUnicode_Check(key) && is_own_attribute(key)) continue;
        const int same = values_agree(cls, n, value, other);
        if (same <= 0) return same;
    }
    return 1;
}

int member_names_agree(const EnumNames& n, PyObject* a, PyObject* b) {
    PyObject* name = PyObject_GetAttr(a, n.name);
    PyObject* other = name ? PyObject_GetAttr(b, n.name) : nullptr;
    const int same = other ? PyObject_RichCompareBool(name, other, Py_EQ) : -1;
    Py_XDECREF(other);
    Py_XDECREF(name);
    return same;
}

// 1 when a (of the class made from the template) stands where b (of the
// enum module's) does, 0 when not, -1 on error.
int values_agree(const ProbePair& cls, const EnumNames& n, PyObject* a, PyObject* b) {
    if (a == cls.ours || b == cls.reference) return a == cls.ours && b == cls.reference;
    const bool member_a = Py_TYPE(a) == reinterpret_cast<PyTypeObject*>(cls.ours);
    const bool member_b = Py_TYPE(b) == reinterpret_cast<PyTypeObject*>(cls.reference);
    if (member_a || member_b) {
        if (!member_a || !member_b) return 0;
        PyObject* eq = PyLong_Type.tp_richcompare(a, b, Py_EQ);  // the values, as int compares them
        if (!eq) return -1;
        const bool same_value = eq == Py_True;
        Py_DECREF(eq);
        return same_value ? member_names_agree(n, a, b) : 0;
    }
    if (Py_TYPE(a) != Py_TYPE(b)) return 0;
    if (a == b) return 1;
    if (PyDict_Check(a)) return dicts_agree(cls, n, a, b, true);
    if (PyList_Check(a)) {
        const Py_ssize_t size = PyList_GET_SIZE(a);
        if (PyList_GET_SIZE(b) != size) return 0;
        for (Py_ssize_t i = 0; i < size; ++i) {
            const int same = values_agree(cls, n, PyList_GET_ITEM(a, i), PyList_GET_ITEM(b, i));
            if (same <= 0) return same;
        }
        return 1;
    }
    if (PyMethod_Check(a)) {
        const int same = values_agree(cls, n, PyMethod_GET_FUNCTION(a), PyMethod_GET_FUNCTION(b));
        return same <= 0 ? same : values_agree(cls, n, PyMethod_GET_SELF(a), PyMethod_GET_SELF(b));
    }
    if (PyFunction_Check(a)) return 0;  // not the same function
    return PyObject_RichCompareBool(a, b, Py_EQ);
}

int classes_agree(const ProbePair& cls, const EnumNames& n) {
    PyTypeObject* a = reinterpret_cast<PyTypeObject*>(cls.ours);
    PyTypeObject* b = reinterpret_cast<PyTypeObject*>(cls.reference);
    if (!PyType_Check(cls.reference) || !PyType_HasFeature(b, Py_TPFLAGS_HEAPTYPE) || Py_TYPE(a) != Py_TYPE(b) ||
        std::strcmp(a->tp_name, b->tp_name) != 0)
        return 0;
    int same = PyObject_RichCompareBool(a->tp_bases, b->tp_bases, Py_EQ);
    if (same > 0)
        same = PyObject_RichCompareBool(reinterpret_cast<PyHeapTypeObject*>(a)->ht_qualname,
                                        reinterpret_cast<PyHeapTypeObject*>(b)->ht_qualname, Py_EQ);
    if (same > 0) same = dicts_agree(cls, n, a->tp_dict, b->tp_dict, false);
    if (same <= 0) return same;
    // the members' own attributes (_value_, _name_, __objclass__, ...), the
    // tables already compared in order
    PyObject* members = PyDict_GetItemWithError(a->tp_dict, n.member_map);
    PyObject* other_members = members ? PyDict_GetItemWithError(b->tp_dict, n.member_map) : nullptr;
    if (!other_members) return PyErr_Occurred() ? -1 : 0;
    if (!PyDict_Check(members) || !PyDict_Check(other_members)) return 0;
    Py_ssize_t pos = 0, other_pos = 0;
    PyObject *key, *member, *other_key, *other;
    while (same > 0 && PyDict_Next(members, &pos, &key, &member) &&
           PyDict_Next(other_members, &other_pos, &other_key, &other)) {
        PyObject* own = PyObject_GetAttr(member, n.dict);
        PyObject* other_own = own ? PyObject_GetAttr(other, n.dict) : nullptr;
        if (!other_own)
            same = -1;
        else
            same = PyDict_Check(own) && PyDict_Check(other_own) ? dicts_agree(cls, n, own, other_own, false) : 0;
        Py_XDECREF(other_own);
        Py_XDECREF(own);
    }
    return same;
}

// The probe class of a base made both ways and compared: 1 alike, 0 not, -1 error.
int probe_agrees(const EnumNames& n, bool flag) {
    const size_t count = flag ? sizeof kFlagProbe / sizeof kFlagProbe[0] : sizeof kIntProbe / sizeof kIntProbe[0];
    const PyShEnumClassDesc d = {"_KavrinEnumProbe", "enum", flag, PyShEnumWidth::Int32,
                                 flag ? kFlagProbe : kIntProbe, count};
    ProbePair cls = {make_class_from_template(d), nullptr};
    if (!cls.ours) return PyErr_Occurred() ? -1 : 0;
    cls.reference = make_class_by_api(d);
    const int same = cls.reference ? classes_agree(cls, n) : -1;
    Py_XDECREF(cls.reference);
    Py_DECREF(cls.ours);
    return same;
}

// 1 when classes are made from the templates, 0 when by the enum module
// (also while the probe runs), -1 on error (decided again on the next call).
int template_path_on() {
    if (g_template_path != TemplatePath::Unknown) return g_template_path == TemplatePath::On;
    const EnumNames* n = enum_names();
    if (!n) return -1;
    g_template_path = TemplatePath::Probing;
    int same = probe_agrees(*n, false);
    if (same > 0) same = probe_agrees(*n, true);
    g_template_path = same < 0 ? TemplatePath::Unknown : same ? TemplatePath::On : TemplatePath::Off;
    return same;
}

PyObject* make_class(const PyShEnumClassDesc& d) {
    const int fast = template_path_on();
    if (fast < 0) return nullptr;
    PyObject* cls = fast ? make_class_from_template(d) : nullptr;
    if (cls || PyErr_Occurred()) return cls;
    return make_class_by_api(d);
}

PyObject* build(const PyShEnumDesc& d, bool through_enum_module) {
    const PyShEnumClassDesc c = {d.name, d.module, d.flag, d.width, d.members, d.member_count};
    PyObject* cls = through_enum_module ? make_class_by_api(c) : make_class(c);
    if (!cls) return nullptr;
    if (!PyType_Check(cls)) {
        Py_DECREF(cls);
        PyErr_Format(PyExc_TypeError, "the enum module did not make a class for %s", d.name);
        return nullptr;
    }
    if (d.flag && keep_negative_flags(cls) < 0) {
        Py_DECREF(cls);
        return nullptr;
    }
    PyTypeObject* type = reinterpret_cast<PyTypeObject*>(cls);
    if (!fn_set_castable_type_markattr(type, Py_Ellipsis)) {
        PyShlErr_TypeInitializationInternalError(-1021, type->tp_name);
        Py_DECREF(cls);
        return nullptr;
    }
    if (PyShDescr_InstallMethods(type, d.builtins) < 0) {
        Py_DECREF(cls);
        return nullptr;
    }
    // Only a complete class enters the slot, which keeps its own reference.
    Py_INCREF(cls);
    PyObject* old = *d.slot;
    *d.slot = cls;
    Py_XDECREF(old);
    return cls;
}

}  // namespace

const PyHostState* PyShEnum_State(const PyShEnumStateRecord& record) {
    if (*record.state) return *record.state;
    try {
        // an enumeration's state is its own host's alone
        *record.state = new PyHostState(fn_make_host_state(record.host_not_valid(), record.host_message()));
        return *record.state;
    } KAVRIN_CATCH_ALL {
        PyErr_NoMemory();
        return nullptr;
    }
}

bool PyShEnum_Invalid(const PyShEnumStateRecord& record) {
    const PyHostState* s = PyShEnum_State(record);
    return !s || s->check_and_raise();
}

PyObject* PyShEnum_MakeClass(const PyShEnumClassDesc& desc) {
    return fn_guarded<PyObject*>(nullptr, [&] { return make_class(desc); });
}

int PyShEnum_TemplatePath() {
    switch (g_template_path) {
        case TemplatePath::On: return 1;
        case TemplatePath::Off: return 0;
        default: return -1;
    }
}

PyObject* PyShEnum_Build(const PyShEnumDesc& desc, bool through_enum_module) {
    return fn_guarded<PyObject*>(nullptr, [&] { return build(desc, through_enum_module); });
}

int PyShEnum_ConvArg(const PyShEnumTarget& t, PyObject* obj, int64_t* out) {
    PyObject* cls = enum_class(t);
    if (!cls) return 0;
    if (!PyObject_TypeCheck(obj, reinterpret_cast<PyTypeObject*>(cls))) {
        PyErr_Format(PyExc_TypeError, "can't build %s value from '%s'", t.name, Py_TYPE(obj)->tp_name);
        return 0;
    }
    return int_to_value(t.width, obj, out);
}

PyObject* PyShEnum_FromValue(const PyShEnumTarget& t, int64_t value) {
    PyObject* cls = enum_class(t);
    if (!cls) return nullptr;
    PyObject* number = value_to_int(t.width, value);
    if (!number) return nullptr;
    PyObject* member = PyObject_CallFunctionObjArgs(cls, number, nullptr);
    Py_DECREF(number);
    return member;
}

PyObject* PyShEnum_TypeOf(const PyShEnumTarget& t) {
    if (t.invalid()) return nullptr;
    ClrHandle out = nullptr;
    t.type_of(&out);
    if (PyShCast_FailedAfterCall(out)) return nullptr;
    return through_converter(wrpPyl_convcaps_clr_to_py_C08ECFAB_Type, "Type", out);
}

PyObject* PyShEnum_CastTo(const PyShEnumTarget& t, PyObject* obj) {
    if (t.invalid()) return nullptr;
    VariantArg arg = {kHandleRefObject, nullptr};
    if (!fn_conv_py_obj_to_clr_gen_handle(obj, &arg)) {
        if (PyErr_Occurred()) return nullptr;
        return PyShCast_Result(0, nullptr);
    }
    int64_t value = 0;
    const int32_t status = t.cast_to(&arg, &value);
    return finish_cast(t, status, value);
}

PyObject* PyShEnum_CastFrom() { return PyShCast_Result(0, nullptr); }

PyObject* PyShEnum_ReinterpretObj(const PyShEnumTarget& t, PyObject* obj) {
    if (t.invalid()) return nullptr;
    void* src = nullptr;
    if (!wrpPyl_trancaps_py_to_clr_359C4ED8_Object || !wrpPyl_trancaps_py_to_clr_359C4ED8_Object(obj, &src)) {
        if (PyErr_Occurred()) return nullptr;
        PyErr_Format(PyExc_TypeError, "_reinterpret_obj() expects a .Net Object argument, got a %.100s object",
                     Py_TYPE(obj)->tp_name);
        return nullptr;
    }
    int64_t value = 0;
    t.reinterpret(static_cast<ClrHandle>(src), &value);
    if (PyErr_Occurred()) return nullptr;
    return PyShEnum_FromValue(t, value);
}

PyObject* PyShEnum_AsUniEnum(const PyShEnumTarget& t, PyObject* self) {
    if (t.invalid()) return nullptr;
    int64_t value = 0;
    if (!int_to_value(t.width, self, &value)) return nullptr;
    ClrHandle out = nullptr;
    t.as_uni_enum(value, &out);
    if (PyShCast_FailedAfterCall(out)) return nullptr;
    return through_converter(wrpPyl_convcaps_clr_to_py_738AFABA_Enum, "Enum", out);
}

PyObject* PyShEnum_CastAs(const PyShEnumTarget& t, PyObject* obj) {
    if (t.invalid()) return nullptr;
    ClrHandle src = nullptr;
    if (!fn_conv_py_obj_to_clr_refobj_not_null_handle(obj, &src)) {
        if (PyErr_Occurred()) return nullptr;
        return PyShCast_Result(0, nullptr);
    }
    int64_t value = 0;
    const int32_t status = t.cast_as(src, &value);
    return finish_cast(t, status, value);
}

PyObject* PyShEnum_IsAssignable(const PyShEnumTarget& t, PyObject* obj) {
    if (t.invalid()) return nullptr;
    ClrHandle src = nullptr;
    if (!fn_conv_py_obj_to_clr_refobj_not_null_handle(obj, &src)) {
        if (PyErr_Occurred()) return nullptr;
        Py_RETURN_FALSE;
    }
    const int32_t answer = t.is_assignable(src);
    if (PyErr_Occurred()) return nullptr;
    return PyBool_FromLong(answer != 0);
}

PyObject* PyShEnum_GetType(const PyShEnumTarget& t, PyObject* self) {
    if (t.invalid()) return nullptr;
    int64_t value = 0;
    if (!int_to_value(t.width, self, &value)) return nullptr;
    ClrHandle out = nullptr;
    t.get_type(value, &out);
    if (PyShCast_FailedAfterCall(out)) return nullptr;
    return through_converter(wrpPyl_convcaps_clr_to_py_C08ECFAB_Type, "Type", out);
}
