"""Emits the C++ bindings of one described module: per class its host class,
traits, member rows and functions (one line each into interop/binding.h),
method and property tables, type spec and converters, then the module's
definition and class table. All behaviour is in the runtime; this writes data."""

import os
import re

from description import PROTOCOL_TYPES, Enumeration, generic_value
from kinds import CTOR, VALUE_KINDS

CAST_KIND = {
    "class": "PyShCastKind::GeneratedClass",
    "class_cast_from": "PyShCastKind::GeneratedClass",
    "static_class": "PyShCastKind::StaticClass",
    "interface": "PyShCastKind::GeneratedInterface",
}

# the C++ kind structs of the built-in value types, and the constructor's
SIMPLE_KINDS = dict({name: k.cpp for name, k in VALUE_KINDS.items()}, ctor=CTOR)

# The C-level words of the generic kinds: the argument converter
# wrpPygn_conv_py_to_clr_<function word>_<tag> and the type object
# wrpPygn_tyds_<tag>_<Python word>Wrapper (generic/catalogue.toml [names]).
GENERIC_WORDS = {
    "Iterable": ("iterable", "Iterable"), "Iter": ("iter", "Iter"), "IList": ("ilist", "IList"),
    "ICol": ("icol", "ICol"), "Array": ("array", "Array"), "List": ("list", "List"),
    "RoCol": ("rocol", "ReadOnlyCol"),
}


# The kinds of the three generic result forms: the collection record (by
# run-time type), "exact" (the declared wrapper type) and "iface" (the
# interface rule).
GENERIC_FORMS = {None: "PyShBndGeneric", "exact": "PyShBndGenericExact", "iface": "PyShBndGenericIface"}


def generic_kind(inst, form=None):
    """The value kind of a generic instantiation, over the roles it has."""
    function, word = GENERIC_WORDS[inst.kind]
    type_object = "&wrpPygn_tyds_%s_%sWrapper" % (inst.tag, word) if "type" in inst.roles else "nullptr"
    conv = "&wrpPygn_conv_py_to_clr_%s_%s" % (function, inst.tag) if "converter" in inst.roles else "nullptr"
    return "%s<%s, %s>" % (GENERIC_FORMS[form], type_object, conv)


def q(text):
    return '"%s"' % text.replace("\\", "\\\\").replace('"', '\\"')


class Names(object):
    """The C-level names of one class."""

    def __init__(self, c):
        k, t = c.key, c.name
        self.type_object = "wrpPy_tyds_%s_%s" % (k, t)
        self.host = "PyHost_cs_%s_%s" % (k, t)
        self.traits = "wrpPyBnd_%s_%s" % (k, t)
        self.binding = "wrpPyB_%s_%s" % (k, t)
        self.methods = "wrpPy_tymd_%s_%s_%s" % (k, t, k)
        self.getset = "wrpPy_typd_%s_%s_%s" % (k, t, k)
        self.statics = "wrpPy_sgsf_%s_%s_%s" % (k, t, k)
        self.spec = "wrpPy_tysp_%s_%s" % (k, t)
        self.installer = "wrpPy_eypi_%s_%s" % (k, t)
        self.state = "wrpPy_uafn_%s_%s_get_aggregate_host_state_%s" % (k, t, k)
        self.is_not_valid = "wrpPy_bltp_%s_%s_is_not_valid" % (k, t)
        self.tp_new = "wrpPy_tpsb_%s_%s_tp_new_%s" % (k, t, k)
        self.tp_init = "wrpPy_tpsb_%s_%s_tp_init_%s" % (k, t, k)
        self.conv_arg = "wrpPy_conv_py_to_clr_%s_%s" % (k, t)
        self.conv_result = "wrpPy_conv_clr_to_py_%s_%s" % (k, t)
        self.ctor_attempts = "wrpPy_tyca_%s_%s_%s" % (k, t, k)
        self.sq_item = "wrpPy_blts_%s_%s_sq_item" % (k, t)
        self.sq_ass_item = "wrpPy_blts_%s_%s_sq_ssitem_%s" % (k, t, k)
        # what a member needs of the type (its host's slots and message, its
        # validity test): exported, for the members of other types (derived
        # ones, in any module) that its host serves
        self.access = "wrpPy_tyac_%s_%s" % (k, t)
        self.sequence = "wrpPy_tysd_%s_%s_%s" % (k, t, k)
        self.mapping = "wrpPy_tygd_%s_%s_%s" % (k, t, k)
        self.sq_item_nocheck = "wrpPy_bltp_%s_%s_sq_item_nocheck_%s" % (k, t, k)
        self.mp_subscript = "wrpPy_bltp_%s_%s_mp_subscript_sizable_%s" % (k, t, k)
        self.slots = "wrpPy_tysl_%s_%s_%s" % (k, t, k)
        self.key, self.type = k, t

    def member(self, family, member, index="000", tail=True):
        name = "wrpPy_%s_%s_%s_%s_%s" % (family, self.key, self.type, index, member)
        return name + "_" + self.key if tail else name


class EnumNames(object):
    """The C-level names of one enumeration."""

    def __init__(self, e):
        k, t = e.key, e.name
        self.slot = "wrpPy_tyds_%s_%s_%s" % (k, t, k)
        self.host = "PyHost_cs_%s_%s" % (k, t)
        self.traits = "wrpPyEnm_%s_%s" % (k, t)
        self.binding = "wrpPyE_%s_%s" % (k, t)
        self.members = "wrpPy_enmb_%s_%s_%s" % (k, t, k)
        self.builder = "wrpPy_eypi_%s_%s" % (k, t)
        self.conv_arg = "wrpPy_conv_py_to_clr_%s_%s" % (k, t)
        self.conv_result = "wrpPy_conv_clr_to_py_%s_%s" % (k, t)
        self.invalidate = "wrpPy_uafn_%s_%s_invalidate_%s" % (k, t, k)


# The list methods of a namespace collection, first in its method table:
# (name, generic family of the element tag, calling convention).
COLLECTION_METHODS = [
    ("extend", "ilist", "METH_O"), ("insert", "ilist", "METH_VARARGS"), ("pop", "ilist", "METH_VARARGS"),
    ("index", "ilist", "METH_VARARGS"), ("count", "ilist", "METH_O"), ("sort", "ilist", "METH_VARARGS | METH_KEYWORDS"),
    ("reverse", "ilist", "METH_NOARGS"), ("copy", "ilist", "METH_NOARGS"), ("append", "icol", "METH_O"),
    ("remove", "icol", "METH_O"), ("clear", "icol", "METH_NOARGS"), ("contains", "icol", "METH_O"),
]

# The same for a collection that is only an ICollection of its element.
ICOL_METHODS = [
    ("append", "icol", "METH_O"), ("remove", "icol", "METH_O"), ("clear", "icol", "METH_NOARGS"),
    ("extend", "icol", "METH_O"), ("contains", "icol", "METH_O"), ("count", "icol", "METH_O"),
    ("copy", "icol", "METH_NOARGS"),
]

# What the declarations of a module's types need (its header, the instances unit).
DECLARATIONS_PRELUDE = ("#include <Python.h>\n\n#include <cstdint>\n#include <string>\n\n#include \"host/interop_abi.h\"\n\n"
                        "struct PyObjectOutArg;\nstruct PyShBndTypeRef;\nstruct PyShBndTypeAccess;\n\n")

ENUM_ENTRIES = ["btp_TypeOf", "btp_CastTo", "btp_ReInterpretObj", "btp_AsUniEnum", "btp_CastAs",
                "btp_IsAssignable", "btp_GetType"]


class Emitter(object):
    def __init__(self, module, source_name, shared=()):
        self.m = module
        self.source_name = source_name
        # the instances of the member templates that the unit uses (their
        # explicit instantiations) with the classes and enumerations they
        # name; those in `shared` are compiled once in the instances unit
        self.instances = {}
        self.shared = shared

    def use(self, template, args, value_types):
        """`template<args>`, an instance that the unit uses, whose kinds are
        those of value_types."""
        self.instances.setdefault(instantiation(template, args), self.value_objects(value_types))
        return "%s<%s>" % (template, args)

    def value_objects(self, value_types):
        """The classes and enumerations that the kinds of value types name."""
        out = []
        for t in value_types:
            obj = self.m.by_name.get(t) or self.m.enum_by_name.get(t)
            if obj is not None and obj not in out:
                out.append(obj)
        return out

    def kind(self, value_type, result=False):
        """The C++ kind of a value type, with its modifiers (a nullable or
        by-reference value wraps its kind)."""
        kind = self._kind(value_type, result)
        if getattr(value_type, "nullable", False):
            return "PyShBndNullable<%s>" % kind
        if getattr(value_type, "byref", None):
            return "PyShBndByRef<%s>" % kind
        return kind

    def _kind(self, value_type, result=False):
        if value_type in SIMPLE_KINDS:
            return SIMPLE_KINDS[value_type]
        inst = generic_value(value_type)
        if inst is not None:
            return generic_kind(inst, getattr(value_type, "form", None))
        if value_type in self.m.enum_by_name:
            e = self.m.enum_by_name[value_type]
            en = EnumNames(e)
            # a converter that the enumeration lacks is never called (the
            # description refuses a member that would need it)
            return "PyShBndEnum<%s, %s, %s>" % (e.c_type,
                                                "&" + en.conv_arg if "argument" in e.converters else "nullptr",
                                                "&" + en.conv_result if "result" in e.converters else "nullptr")
        c = self.m.by_name[value_type]
        n = Names(c)
        if c.kind == "interface":
            # a result-only interface has no argument converter (never called)
            conv = "&" + n.conv_arg if "argument" in c.converters else "nullptr"
            return "PyShBndInterface<&%s, %s>" % (n.type_object, conv)
        # the exported converter (declared in the header): a class may take a
        # type whose section follows its own
        conv = ", &%s" % n.conv_arg if "argument" in c.converters else ""
        return "PyShBndClass<&%s%s>" % (n.type_object, conv)

    # ---- the header: what other modules may use ---------------------------------
    @staticmethod
    def declare_enum(e):
        """The external names of an enumeration (its module's header, and the
        units of other modules that use it)."""
        en = EnumNames(e)
        out = ["// %s (%s)\n" % (e.qualified, e.base), "extern PyObject* %s;\n" % en.slot,
               "PyObject* %s();\n" % en.builder]
        if "argument" in e.converters:
            out.append("int %s(PyObject* obj, void* out);\n" % en.conv_arg)
        if "result" in e.converters:
            out.append("PyObject* %s(%s value);\n" % (en.conv_result, e.c_type))
        out.append("bool %s();\n" % en.invalidate)
        return "".join(out)

    @staticmethod
    def declare_class(c):
        """The external names of a class type."""
        n = Names(c)
        out = ["// %s\n" % c.tp_name, "extern PyTypeObject %s;\n" % n.type_object,
               "extern const PyShBndTypeRef %s;\n" % n.spec, "bool %s(std::string& message);\n" % n.is_not_valid,
               "extern const PyShBndTypeAccess %s;\n" % n.access]
        if "argument" in c.converters:
            out.append("int %s(PyObject* obj, void* out);\n" % n.conv_arg)
        if "result" in c.converters:
            out.append("PyObject* %s(%s);\n" % (n.conv_result, "const PyObjectOutArg& arg" if c.kind == "interface"
                                                  else "ClrHandle handle"))
        if c.has_installer:
            out.append("int %s();\n" % n.installer)
        if c.indexer:
            out.append("PyObject* %s(PyObject* self, Py_ssize_t index);\n" % n.sq_item)
        if c.indexer and c.indexer.length:
            out.append("PyObject* %s(PyObject* self, PyObject* key);\n" % n.mp_subscript)
        return "".join(out)

    def header(self):
        out = ["// Generated from %s; do not edit.\n" % self.source_name,
               "// The types of %s: type objects, validity tests and converters.\n" % self.m.name,
               "#pragma once\n\n", DECLARATIONS_PRELUDE]
        for e in self.m.enums:
            out.append(self.declare_enum(e))
        for c in self.m.classes:
            out.append(self.declare_class(c))
        out.append("\n// The module %s (its initialisation is in the module's own source).\n" % self.m.name)
        out.append("extern PyModuleDef wrpPy_mlds_%s_%s;\n" % (self.m.key, self.m.short))
        out.append("struct PyShBndModuleDesc;\n")
        out.append("extern const PyShBndModuleDesc wrpPy_mldc_%s_%s;\n" % (self.m.key, self.m.short))
        if self.m.init:
            out.append("// A new reference to the module with its children and types, or NULL with an exception set.\n")
            out.append("PyObject* wrpPy_mlit_%s_%s();\n" % (self.m.key, self.m.short))
        return "".join(out)

    def foreign(self, classes, module_tables):
        """Declarations of the other modules' types that a unit's code names
        (instead of their headers: a unit is rebuilt only when what it uses
        changes)."""
        names = []
        for c in classes:
            names += list(c.value_types()) + ([c.base] if c.base else []) + list(c.interfaces)
            # the types whose hosts serve its members, and the interfaces it reuses
            names += [t.qualified for t in self.serving_types(c)]
        if module_tables:
            names += list(self.m.wrapper_types)
            for c in self.m.classes:
                names += list(c.interfaces)
        seen = []
        for t in names:
            if t in self.m.by_name or t in self.m.enum_by_name:
                home = self.m.home(t)
                obj = self.m.by_name.get(t) or self.m.enum_by_name.get(t)
                if home is not self.m and obj not in seen:
                    seen.append(obj)
        if not seen:
            return ""
        out = ["// What this unit uses of other modules.\n"]
        for obj in seen:
            out.append(self.declare_enum(obj) if isinstance(obj, Enumeration) else self.declare_class(obj))
        return "".join(out) + "\n"

    @staticmethod
    def serving_types(c):
        """The other types whose hosts serve members of `c`: the owners of its
        served attempts and reused properties, and its reused interfaces."""
        out = []
        for t in [a.served_by for m in c.methods for a in m.attempts] + [p.served_by for p in c.properties] + \
                list(c.reused_interfaces):
            if t is not None and t is not c and t not in out:
                out.append(t)
        return out

    @staticmethod
    def access(c, served):
        """The access object and the owner of a member of `c` whose entry the
        host of `served` holds (None: its own)."""
        if served is None or served is c:
            return "T_" + c.key, c
        return Names(served).access, served

    # ---- the sources: one unit per description file ------------------------------
    def source(self, header_name, path):
        """The unit of one description file: its types, and the module's
        tables in the unit of the module's own description."""
        main = path == self.m.path
        enums = [e for e in self.m.enums if e.source == path]
        classes = [c for c in self.m.classes if c.source == path]
        body = [self.enum_source(e) for e in enums] + [self.class_source(c) for c in classes]
        if main:
            body.append(self.module_source())
        shared = [i for i in self.instances if i in self.shared]
        externs = ""
        if shared:
            externs = "// What other units use too, compiled once (%s).\n%s\n" % (
                INSTANCES_UNIT, "".join("extern %s\n" % i for i in shared))
        return "".join(["// Generated from %s; do not edit.\n" % self.source_name,
                        "#include \"%s\"\n\n%s\n" % (header_name, UNIT_INCLUDES), self.foreign(classes, main),
                        externs] + body)

    def enum_source(self, e):
        n = EnumNames(e)
        w = []
        a = w.append
        a("// ==== %s (%s, %s) ====\n" % (e.qualified, e.dotnet, e.base))
        a("PyObject* %s = nullptr;\n\n" % n.slot)
        a("KAVRIN_ENUM_HOST(%s, %s);\n" % (n.host, e.c_type))
        a("KAVRIN_TYPE_HOST_DEFINE(%s, %s,\n    %s);\n\n" % (n.host, q(e.interop_class), ", ".join(q(x) for x in ENUM_ENTRIES)))
        a("namespace {\n\n")
        a("const PyShEnumMember %s[] = {\n%s};\n" % (n.members, "".join(
            "    {%s, %s},\n" % (q(name), "INT64_MIN" if value == -2 ** 63 else "%dLL" % value)
            for name, value in e.members)))
        a("struct %s {\n" % n.traits)
        a("    using Host = %s;\n" % n.host)
        a("    static constexpr PyObject** slot = &%s;\n" % n.slot)
        a("    static constexpr const char* name = %s;\n" % q(e.name))
        a("    static constexpr const char* module = %s;\n" % q(e.module.name))
        a("    static constexpr bool flag = %s;\n" % ("true" if e.flag else "false"))
        a("    static constexpr const PyShEnumMember* members = %s;\n" % n.members)
        a("    static constexpr size_t member_count = %d;\n" % len(e.members))
        a("};\n")
        a("using %s = PyShEnumType<%s>;\n\n}  // namespace\n\n" % (n.binding, n.traits))
        a("PyObject* %s() { return %s::build(); }\n" % (n.builder, n.binding))
        if "argument" in e.converters:
            a("int %s(PyObject* obj, void* out) { return %s::conv_py_to_clr(obj, out); }\n" % (n.conv_arg, n.binding))
        if "result" in e.converters:
            a("PyObject* %s(%s value) { return %s::conv_clr_to_py(value); }\n" % (n.conv_result, e.c_type, n.binding))
        a("bool %s() { return %s::invalid(); }\n\n" % (n.invalidate, n.binding))
        return "".join(w)

    def class_source(self, c):
        n = Names(c)
        w = []
        a = w.append
        a("// ==== %s (%s) ====\n" % (c.tp_name, c.dotnet))
        a("PyTypeObject %s = {PyVarObject_HEAD_INIT(nullptr, 0)};\n\n" % n.type_object)
        a("KAVRIN_TYPE_HOST(%s, %d, %s, %s);\n" % (n.host, len(c.entries), CAST_KIND[c.kind],
                                                   "true" if c.kind == "class_cast_from" else "false"))
        a("KAVRIN_TYPE_HOST_DEFINE(%s, %s,\n    %s);\n\n" % (n.host, q(c.interop_class),
                                                       ",\n    ".join(q(e) for e in c.entries)))
        refs = []
        if c.base:
            refs.append("&" + Names(self.m.by_name[c.base]).is_not_valid)
        if c.collection:
            t = c.collection.tag
            if c.collection.variant == "ilist":
                refs.append("&wrpPygn_bltp_%s_ilist_is_not_valid" % t)
            refs += ["&wrpPygn_bltp_%s_icol_is_not_valid" % t, "&wrpPygn_bltp_%s_iterable_is_not_valid" % t]
        elif c.iterable:
            refs.append("&wrpPygn_bltp_%s_iterable_is_not_valid" % c.iterable)
        elif c.iter_protocol:
            refs.append("&wrpPye_bltp_iterable_is_not_valid")
        if c.disposable:
            refs.append("&wrpPye_bltp_idisposable_is_not_valid")
        refs += ["&" + r for r in c.references]
        # the interfaces whose member functions its tables reuse, last
        refs += ["&" + Names(i).is_not_valid for i in c.reused_interfaces]
        a("namespace {\n\n")
        if refs:
            a("const PyHostNotValidFn k_refs_%s[] = {%s};\n" % (c.key, ", ".join(refs)))
        a("struct %s {\n" % n.traits)
        a("    using Host = %s;\n" % n.host)
        a("    static constexpr PyTypeObject* type = &%s;\n" % n.type_object)
        a("    static constexpr const char* short_name = %s;\n" % q(c.name))
        a("    static constexpr PyShCastKind cast_kind = %s;\n" % CAST_KIND[c.kind])
        a("    static constexpr bool real_cast_from = %s;\n" % ("true" if c.kind == "class_cast_from" else "false"))
        a("    static const PyHostNotValidFn* refs() { return %s; }\n" % ("k_refs_" + c.key if refs else "nullptr"))
        a("    static constexpr size_t ref_count = %d;\n" % len(refs))
        a("};\n")
        a("using %s = PyShBndType<%s>;\n" % (n.binding, n.traits))
        a("constexpr const PyShBndTypeAccess& T_%s = %s::access;\n\n" % (c.key, n.binding))

        # constructors
        if c.ctors:
            a(self.attempt_table(c, n.ctor_attempts, c.ctors, instance=False, ctor=True))
        # methods: a collection's list methods first, then __enter__/__exit__
        method_rows = []
        if c.collection:
            t = c.collection.tag
            table = COLLECTION_METHODS if c.collection.variant == "ilist" else ICOL_METHODS
            for name, fam, flags in table:
                method_rows.append("{%s, (PyCFunction)(void (*)(void))wrpPygn_bltp_%s_%s_%s, %s, nullptr}"
                                   % (q(name), t, fam, name, flags))
        if c.disposable:
            method_rows.append("KAVRIN_IDISPOSABLE_METHODS")
        installs = []
        for m in c.methods:
            if m.mixed:
                installs.append(self.mixed(c, n, m, a))
            else:
                method_rows.append(self.method(c, n, m, a))
        # properties: a collection's length first
        getset_rows = []
        if c.collection:
            getset_rows.append("KAVRIN_BND_GETSET(\"length\", wrpPygn_bltp_%s_icol_length, nullptr)" % c.collection.tag)
        # per property and static a row, the closure of its record, read by
        # the one getter, setter or static reader of its value kind
        member_rows = []
        rows = "k_mb_" + c.key

        def member(access, get, set_, name=None):
            member_rows.append("    {&%s, %d, %d%s},\n" % (access, get, set_, ", " + q(name) if name else ""))
            return "%s[%d]" % (rows, len(member_rows) - 1)

        for p in c.properties:
            access, owner = self.access(c, p.served_by)
            getter = "&" + self.use("PyShBnd_Get", self.kind(p.type, result=True), [p.type])
            if p.set:
                refusal = ", PyShBndDelete::type_error" if c.property_delete == "TypeError" else ""
                setter = "&" + self.use("PyShBnd_Set", self.kind(p.type) + refusal, [p.type])
                row = member(access, owner.slot[p.get], owner.slot[p.set], p.name)
            else:
                setter = "nullptr"  # read-only: Python's own AttributeError
                row = member(access, owner.slot[p.get], -1)
            getset_rows.append("KAVRIN_BND_MEMBER(%s, %s, %s, %s)" % (q(p.name), row, getter, setter))
        # statics (the set_ methods of writable ones follow get_type)
        setter_rows = []
        static_rows = []
        for s in c.statics:
            kind = self.kind(s.type)
            row = member("T_" + c.key, c.slot[s.get], -1)
            static_rows.append("KAVRIN_BND_MEMBER(%s, %s, &%s, nullptr)"
                               % (q(s.name), row, self.use("PyShBnd_StaticGet", kind, [s.type])))
            if s.set:
                setter = n.member("spvg", "set_" + s.name)
                a("PyObject* %s(PyObject*, PyObject* v) { return %s(T_%s, v, %d); }\n"
                  % (setter, self.use("PyShBnd_StaticSet", kind, [s.type]), c.key, c.slot[s.set]))
                setter_rows.append("{%s, (PyCFunction)%s, METH_STATIC | METH_O, nullptr}" % (q("set_" + s.name), setter))
        if member_rows:
            a("const PyShBndMember %s[] = {\n%s};\n" % (rows, "".join(member_rows)))
        a("\n")
        # tables
        a("PyMethodDef %s[] = {\n" % n.methods)
        for row in method_rows:
            a("    %s,\n" % row)
        if setter_rows:
            # own methods, get_type, the static setters, then the six cast methods
            a("    KAVRIN_CLR_GET_TYPE_METHOD,\n")
            for row in setter_rows:
                a("    %s,\n" % row)
            casts = "%s::Casts" % n.binding
            a("    %s,\n    {nullptr, nullptr, 0, nullptr}};\n" % ", ".join(
                "KAVRIN_CAST_METHOD_%s(%s)" % (m, casts)
                for m in ("TYPE_OF", "CAST_TO", "CAST_FROM", "REINTERPRET_OBJ", "CAST_AS", "IS_ASSIGNABLE")))
        else:
            a("    KAVRIN_GENERATED_CAST_METHODS(%s::Casts),\n    {nullptr, nullptr, 0, nullptr}};\n" % n.binding)
        if getset_rows:
            a("PyGetSetDef %s[] = {\n" % n.getset)
            for row in getset_rows:
                a("    %s,\n" % row)
            a("    {nullptr, nullptr, nullptr, nullptr, nullptr}};\n")
        if static_rows:
            a("PyGetSetDef %s[] = {\n" % n.statics)
            for row in static_rows:
                a("    %s,\n" % row)
            a("    {nullptr, nullptr, nullptr, nullptr, nullptr}};\n")
        a("\n}  // namespace\n\n")

        # per-type functions
        a("const PyShBndTypeAccess %s = %s::access;\n" % (n.access, n.binding))
        a("void %s() { %s::state(); }\n" % (n.state, n.binding))
        a("bool %s(std::string& message) { return %s::is_not_valid(message); }\n" % (n.is_not_valid, n.binding))
        a("PyObject* %s(PyTypeObject* t, PyObject* a, PyObject* k) { return %s::tp_new(t, a, k); }\n"
          % (n.tp_new, n.binding))
        if c.ctors:
            a("int %s(PyObject* s, PyObject* a, PyObject* k) { return PyShBnd_Construct(T_%s, s, a, k, %s, %d); }\n"
              % (n.tp_init, c.key, n.ctor_attempts, len(c.ctors)))
        if "argument" in c.converters:
            a("int %s(PyObject* obj, void* out) { return %s::conv_py_to_clr(obj, out); }\n" % (n.conv_arg, n.binding))
        if "result" in c.converters and c.kind == "interface":
            a("PyObject* %s(const PyObjectOutArg& arg) { return %s::conv_ifc_to_py(arg); }\n" % (n.conv_result, n.binding))
        elif "result" in c.converters:
            a("PyObject* %s(ClrHandle handle) { return %s::conv_clr_to_py(handle); }\n" % (n.conv_result, n.binding))
        if c.statics:
            installs.insert(0, "PyShDescr_InstallStaticFields(&%s, %s)" % (n.type_object, n.statics))
        if installs:
            a("int %s() {\n%s    return 0;\n}\n" % (n.installer, "".join(
                "    if (%s < 0) return -1;\n" % i for i in installs)))
        slots = "nullptr"
        protocol_iter = "wrpPye_bltp_iterable_iter" if c.iter_protocol else "nullptr"
        if c.indexer:
            index = {"Int32": "int32_t", "Int64": "int64_t"}[c.indexer.index]
            a("PyObject* %s(PyObject* s, Py_ssize_t i) { return PyShBnd_SqGetItem<%s, %s>(T_%s, s, i, %d); }\n"
              % (n.sq_item, self.kind(c.indexer.type), index, c.key, c.slot["btp_SqGetItem"]))
            ass_item = "nullptr"
            if "btp_SqSetItem" in c.indexer.entries:
                a("static int %s(PyObject* s, Py_ssize_t i, PyObject* v) { return PyShBnd_SqSetItem<%s, %s>(T_%s, s, i, v, %d); }\n"
                  % (n.sq_ass_item, self.kind(c.indexer.type), index, c.key, c.slot["btp_SqSetItem"]))
                ass_item = "&" + n.sq_ass_item
            mapping = "nullptr"
            if c.indexer.length:
                a(self.subscript(c, n))
                mapping = "&" + n.mapping
            if c.collection:
                # an ICollection of the element: all but item access from its generic functions
                t = c.collection.tag
                a(self.sequence_table(n.sequence, t, "icol", "&" + n.sq_item, ass_item))
                iter_slot = "wrpPygn_bltp_%s_iterable_iter" % t
            else:
                a("static PySequenceMethods %s = {nullptr, nullptr, nullptr, &%s, nullptr, %s};\n"
                  % (n.sequence, n.sq_item, ass_item))
                iter_slot = protocol_iter
            a("static const PyShBndSlots %s = {&%s, %s, %s};\n" % (n.slots, n.sequence, mapping, iter_slot))
            slots = "&" + n.slots
        elif c.collection:
            t = c.collection.tag
            a(self.sequence_table(n.sequence, t, "ilist", "wrpPygn_bltp_%s_ilist_sq_item" % t,
                                  "wrpPygn_bltp_%s_ilist_sq_ssitem" % t))
            a("static PyMappingMethods %s = {wrpPygn_bltp_%s_icol_sq_length, wrpPygn_bltp_%s_ilist_mp_subscript,\n"
              "    wrpPygn_bltp_%s_ilist_mp_ssubscript};\n" % (n.mapping, t, t, t))
            a("static const PyShBndSlots %s = {&%s, &%s, wrpPygn_bltp_%s_iterable_iter};\n"
              % (n.slots, n.sequence, n.mapping, t))
            slots = "&" + n.slots
        elif c.iterable:
            a("static const PyShBndSlots %s = {nullptr, nullptr, wrpPygn_bltp_%s_iterable_iter};\n" % (n.slots, c.iterable))
            slots = "&" + n.slots
        elif c.iter_protocol:
            a("static const PyShBndSlots %s = {nullptr, nullptr, %s};\n" % (n.slots, protocol_iter))
            slots = "&" + n.slots
        base = "&" + Names(self.m.by_name[c.base]).spec if c.base else "nullptr"
        a("static const ClrWrapperTypeSpec %s_spec = PyShBnd_ClassSpec(%s, %s, %s, %s, %s, %s);\n"
          % (n.spec, q(c.tp_name), "&" + Names(self.m.by_name[c.base]).type_object if c.base else "nullptr",
             n.methods, n.getset if getset_rows else "nullptr", n.tp_new, n.tp_init if c.ctors else "nullptr"))
        a("extern const PyShBndTypeRef %s = {&%s, &%s_spec, %s, %s};\n\n" % (n.spec, n.type_object, n.spec, base, slots))
        return "".join(w)

    @staticmethod
    def sequence_table(name, tag, family, item, ass_item):
        """The sequence slots of a namespace collection of element `tag`:
        length and membership from its ICollection, concatenation and
        repetition from the generic `family` (ilist or icol), and the given
        item slots."""
        g = "wrpPygn_bltp_%s_%%s_%%s" % tag
        return ("static PySequenceMethods %s = {\n    %s, %s, %s,\n    %s, nullptr, %s, nullptr, %s,\n    %s, %s};\n"
                % (name, g % ("icol", "sq_length"), g % (family, "sq_concat"), g % (family, "sq_repeat"), item,
                   ass_item, g % ("icol", "sq_contains"), g % (family, "sq_inplace_concat"),
                   g % (family, "sq_inplace_repeat")))

    def subscript(self, c, n):
        """The subscript of a sized collection: the unchecked item read and
        the mapping slot over PyShBnd_MpSubscriptSizable."""
        return ("static PyObject* %s(PyObject* s, Py_ssize_t i) { return PyShBnd_SqGetItemNoCheck<%s>(T_%s, s, i, %d); }\n"
                "static const PyShBndSubscriptOps k_subscript_%s = {&%s, &%s, &%s};\n"
                "PyObject* %s(PyObject* s, PyObject* k) { return PyShBnd_MpSubscriptSizable(k_subscript_%s, s, k); }\n"
                "static PyMappingMethods %s = {%s, &%s, nullptr};\n"
                % (n.sq_item_nocheck, self.kind(c.indexer.type), c.key, c.slot["btp_SqGetItemNoCheck"],
                   c.key, c.indexer.length, n.sq_item, n.sq_item_nocheck,
                   n.mp_subscript, c.key, n.mapping,
                   "wrpPygn_bltp_%s_icol_sq_length" % c.collection.tag if c.collection else "nullptr", n.mp_subscript))

    def attempt_table(self, c, name, attempts, instance, ctor=False):
        w = []
        rows = []
        for i, att in enumerate(attempts):
            access, owner = self.access(c, att.served_by)
            kw = "k_kw_%s_%s" % (c.key, att.entry) if owner is c else "k_kw_%s_%s_%s" % (c.key, owner.key, att.entry)
            w.append("const char* const %s[] = {%s};\n" % (kw, "".join(q(p.keyword) + ", " for p in att.params) + "nullptr"))
            params = [self.kind(p.type) for p in att.params]
            kinds = [self.kind("ctor" if ctor else att.result, result=True)] + params
            # an attempt that another type's host serves names that type's access object
            served = "" if owner is c else ", &" + access
            runner = self.use("PyShBnd_Run", "%s, %s" % ("true" if instance else "false", ", ".join(kinds)),
                              [p.type for p in att.params] + [att.result])
            rows.append("    {%d, %s, %s, &%s, &PyShBndParams<%s>::screen%s},\n" % (
                owner.slot[att.entry], q("O&" * len(att.params)), kw, runner, ", ".join(params), served))
        w.append("const PyShBndAttempt %s[] = {\n%s};\n" % (name, "".join(rows)))
        return "".join(w)

    def mixed(self, c, n, m, a):
        """A mixed member: two method records outside the method table, put
        into the type's dictionary by its installer."""
        class_part = Method_(m, [x for x in m.attempts if not x.instance], True)
        inst_part = Method_(m, [x for x in m.attempts if x.instance], False)
        rows = []
        for part, suffix in ((class_part, "class"), (inst_part, "instance")):
            row = self.method(c, n, part, a, tail="_" + suffix)
            rows.append(row)
        a("PyMethodDef %s_mix_class = %s;\n" % (n.member("mtfn", m.name), rows[0]))
        a("PyMethodDef %s_mix_instance = %s;\n" % (n.member("mtfn", m.name), rows[1]))
        return "PyShDescr_InstallMixedMethod(&%s, &%s_mix_class, &%s_mix_instance)" % (
            n.type_object, n.member("mtfn", m.name), n.member("mtfn", m.name))

    def method(self, c, n, m, a, tail=""):
        instance = not m.static
        flags_static = " | METH_STATIC" if m.static else ""
        if len(m.attempts) == 1 and not m.attempts[0].params:
            att = m.attempts[0]
            fn = n.member("mtfn", m.name) + tail
            access, owner = self.access(c, att.served_by)
            call = self.use("PyShBnd_CallNoArgs", "%s, %s" % ("true" if instance else "false",
                                                               self.kind(att.result, result=True)), [att.result])
            a("PyObject* %s(PyObject* s, PyObject*) { return %s(%s, %s, s, %d); }\n"
              % (fn, call, access, "true" if m.static else "false", owner.slot[att.entry]))
            return "{%s, (PyCFunction)%s, METH_NOARGS%s, nullptr}" % (q(m.name), fn, flags_static)
        table = "k_att_%s_%s%s" % (c.key, m.name, tail)
        a(self.attempt_table(c, table, m.attempts, instance))
        fn = n.member("mgfn" if len(m.attempts) > 1 else "mtfn", m.name) + tail
        a("PyObject* %s(PyObject* s, PyObject* a, PyObject* k) { return PyShBnd_Dispatch(T_%s, %s, s, a, k, %s, %d); }\n"
          % (fn, c.key, "true" if m.static else "false", table, len(m.attempts)))
        return "{%s, (PyCFunction)(void (*)(void))%s, METH_VARARGS | METH_KEYWORDS%s, nullptr}" % (q(m.name), fn, flags_static)

    def module_source(self):
        m = self.m
        w = []
        a = w.append
        a("// ==== the module %s ====\n" % m.name)
        a("static PyMethodDef wrpPy_mlmd_%s_%s[] = {{nullptr, nullptr, 0, nullptr}};\n" % (m.key, m.short))
        a("PyModuleDef wrpPy_mlds_%s_%s = {\n    PyModuleDef_HEAD_INIT, %s, nullptr, -1, wrpPy_mlmd_%s_%s, nullptr, nullptr, nullptr, nullptr,\n};\n\n"
          % (m.key, m.short, q(m.name), m.key, m.short))
        for child in m.children:
            a("PyObject* %s();\n" % child["init"])
        a("namespace {\n")
        if m.children:
            a("const PyShBndChildEntry k_children[] = {\n%s};\n" % "".join(
                "    {%s, &%s},\n" % (q(ch["name"]), ch["init"]) for ch in m.children))
        if m.enums:
            a("const PyShBndEnumEntry k_enums[] = {\n%s};\n" % "".join(
                "    {%s, &%s, %s},\n" % (q(e.name), EnumNames(e).builder, q(e.qualified)) for e in m.enums))
        if m.wrapper_types:
            a("const PyShBndTypeRef k_wrapper_types[] = {\n%s};\n" % "".join(
                "    %s,\n" % self.interface_ref(t) for t in m.wrapper_types))
        rows = []
        for c in m.classes:
            n = Names(c)
            ifcs = "nullptr, 0"
            if c.interfaces:
                table = "k_ifc_%s" % c.key
                a("const PyShBndTypeRef %s[] = {%s};\n" % (table, ", ".join(
                    self.interface_ref(i) for i in c.interfaces)))
                ifcs = "%s, %d" % (table, len(c.interfaces))
            enclosing = "&" + Names(self.m.by_name[c.enclosing]).type_object if c.enclosing else "nullptr"
            rows.append("    {%s, u%s, %s, %s, %s, %s},\n" % (
                n.spec, q(c.dotnet), q(c.name), enclosing, ifcs, "&" + n.installer if c.has_installer else "nullptr"))
        if rows:
            a("const PyShBndClassEntry k_classes[] = {\n%s};\n" % "".join(rows))
        a("}  // namespace\n\n")
        a("const PyShBndModuleDesc wrpPy_mldc_%s_%s = {\n" % (m.key, m.short))
        a("    &wrpPy_mlds_%s_%s, %s,\n" % (m.key, m.short, "true" if m.root else "false"))
        a("    %s, %d,\n" % ("k_children" if m.children else "nullptr", len(m.children)))
        a("    %s, %d,\n" % ("k_wrapper_types" if m.wrapper_types else "nullptr", len(m.wrapper_types)))
        a("    %s, %d,\n" % ("k_enums" if m.enums else "nullptr", len(m.enums)))
        a("    %s, %d,\n};\n" % ("k_classes" if m.classes else "nullptr", len(m.classes)))
        if m.init:
            a("\nPyObject* wrpPy_mlit_%s_%s() { return PyShBnd_InitModule(wrpPy_mldc_%s_%s); }\n"
              % (m.key, m.short, m.key, m.short))
        return "".join(w)

    def interface_ref(self, name):
        if name in PROTOCOL_TYPES:
            return "{&%s, nullptr, nullptr}" % PROTOCOL_TYPES[name]
        g = re.fullmatch(r"_(\w+)Wrapper_([0-9A-F]{8})", name)
        if g and name not in self.m.by_name:
            return "{&wrpPygn_tyds_%s_%sWrapper, nullptr, nullptr}" % (g.group(2), g.group(1))
        return Names(self.m.by_name[name]).spec


class Method_(object):
    """One side of a mixed member, as a plain method."""

    def __init__(self, m, attempts, static):
        self.name, self.dotnet, self.attempts, self.static, self.mixed = m.name, m.dotnet, attempts, static, False


def unit_name(module, path, stem):
    """The generated unit of one description file: bindings/<stem>.gen.cpp
    for the module's own, bindings/<stem>.<part>.gen.cpp for a part."""
    if path == module.path:
        return "bindings/%s.gen.cpp" % stem
    return "bindings/%s.%s.gen.cpp" % (stem, os.path.splitext(os.path.basename(path))[0])


def emit(module, source_name, stem, source_dir, shared=()):
    """{path: text} of a module's header and units; the instances in
    `shared` are declared extern (compiled in the instances unit)."""
    return emit_units(module, source_name, stem, source_dir, shared)[0]


def emit_units(module, source_name, stem, source_dir, shared=()):
    """emit()'s files, and per unit the instances it uses ({explicit
    instantiation: the classes and enumerations it names})."""
    header = "bindings/%s.gen.h" % stem
    out = {}
    uses = {}
    for path in [module.path] + module.parts:
        e = Emitter(module, os.path.relpath(path, source_dir), shared)
        name = unit_name(module, path, stem)
        out[name] = e.source(header, path)
        uses[name] = e.instances
    out[header] = Emitter(module, source_name).header()
    return out, uses


# What every generated unit includes after its module's header (the build
# precompiles these for the units of the runtime core).
UNIT_INCLUDES = "".join('#include "%s"\n' % h for h in (
    "interop/binding.h", "interop/descriptors.h", "interop/enums.h", "interop/protocols.h", "interop/collections.h",
    "generic_iteration.gen.h", "generic_lists.gen.h", "generic_arrays.gen.h"))

# The unit of the template instances that several units of the runtime core use.
INSTANCES_UNIT = "bindings/instances.gen.cpp"

# The member templates of interop/binding.h that the units instantiate: the
# attempt runners and the functions of the members without a dispatch
# (result type, parameters).
TEMPLATES = {
    "PyShBnd_Run": ("int", "const PyShBndAttempt&, void*, PyObject*, PyObject*, PyObject*, PyObject**"),
    "PyShBnd_CallNoArgs": ("PyObject*", "const PyShBndTypeAccess&, bool, PyObject*, int"),
    "PyShBnd_Get": ("PyObject*", "PyObject*, void*"),
    "PyShBnd_Set": ("int", "PyObject*, PyObject*, void*"),
    "PyShBnd_StaticGet": ("PyObject*", "PyObject*, void*"),
    "PyShBnd_StaticSet": ("PyObject*", "const PyShBndTypeAccess&, PyObject*, int"),
}


def instantiation(template, args):
    """The explicit instantiation of template<args>."""
    result, params = TEMPLATES[template]
    return "template %s %s<%s>(%s);" % (result, template, args, params)


def shared_instances(uses):
    """The instances that more than one unit uses, from {unit: {instance:
    objects}}: {instance: the classes and enumerations it names}."""
    count = {}
    objects = {}
    for unit_uses in uses.values():
        for inst, objs in unit_uses.items():
            count[inst] = count.get(inst, 0) + 1
            objects.setdefault(inst, objs)
    return {i: objects[i] for i in sorted(count) if count[i] > 1}


def instances_unit(shared):
    """The unit that compiles each shared instance once, with the
    declarations of the types that their kinds name."""
    seen = []
    for objs in shared.values():
        seen += [o for o in objs if o not in seen]
    decls = "".join(Emitter.declare_enum(o) if isinstance(o, Enumeration) else Emitter.declare_class(o) for o in seen)
    return ("// Generated; do not edit.\n"
            "// The member template instances that several units use, compiled once here (the units declare them\n"
            "// extern).\n"
            "%s%s\n%s\n%s" % (DECLARATIONS_PRELUDE, UNIT_INCLUDES, decls, "".join(i + "\n" for i in shared)))
