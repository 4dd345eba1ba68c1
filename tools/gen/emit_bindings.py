"""Emits the C++ bindings of one described module: per class its host class,
traits, member rows and functions (one line each into interop/binding.h),
method and property tables, type spec and converters, then the module's
definition and class table. All behaviour is in the runtime; this writes data."""

import os

from catalogue import the_catalogue
from description import PROTOCOL_TYPES, Enumeration, generic_value
from description_model import generic_wrapper
from kinds import CTOR, VALUE_KINDS

CAST_KIND = {
    "class": "PyShCastKind::GeneratedClass",
    "class_cast_from": "PyShCastKind::GeneratedClass",
    "static_class": "PyShCastKind::StaticClass",
    "interface": "PyShCastKind::GeneratedInterface",
}

# the C++ kind structs of the built-in value types, and the constructor's
SIMPLE_KINDS = dict({name: k.cpp for name, k in VALUE_KINDS.items()}, ctor=CTOR)

# The kinds of the three generic result forms: the collection record (by
# run-time type), "exact" (the declared wrapper type) and "iface" (the
# interface rule).
GENERIC_FORMS = {None: "PyShBndGeneric", "exact": "PyShBndGenericExact", "iface": "PyShBndGenericIface"}


def generic_kind(inst, form=None):
    """The value kind of a generic instantiation, over the roles it has: its
    type object and argument converter (generic/catalogue.toml [names])."""
    type_object = "&" + inst.type_object if "type" in inst.roles else "nullptr"
    conv = "&" + inst.converter if "converter" in inst.roles else "nullptr"
    return "%s<%s, %s>" % (GENERIC_FORMS[form], type_object, conv)


def generic_name(key, kind, tag, op=None):
    """A name of the generic instantiation of `kind` over element `tag`
    (generic/catalogue.toml [names])."""
    return the_catalogue().name(key, kind, tag, op)


def getset_table(name, rows):
    return "PyGetSetDef %s[] = {\n%s    {nullptr, nullptr, nullptr, nullptr, nullptr}};\n" % (
        name, "".join("    %s,\n" % row for row in rows))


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

    def enum_source(self, enum):
        names = EnumNames(enum)
        code = []
        code.append("// ==== %s (%s, %s) ====\n" % (enum.qualified, enum.dotnet, enum.base))
        code.append("PyObject* %s = nullptr;\n\n" % names.slot)
        code.append("KAVRIN_ENUM_HOST(%s, %s);\n" % (names.host, enum.c_type))
        code.append("KAVRIN_TYPE_HOST_DEFINE(%s, %s,\n    %s);\n\n" % (names.host, q(enum.interop_class), ", ".join(q(x) for x in ENUM_ENTRIES)))
        code.append("namespace {\n\n")
        code.append("const PyShEnumMember %s[] = {\n%s};\n" % (names.members, "".join(
            "    {%s, %s},\n" % (q(name), "INT64_MIN" if value == -2 ** 63 else "%dLL" % value)
            for name, value in enum.members)))
        code.append("struct %s {\n" % names.traits)
        code.append("    using Host = %s;\n" % names.host)
        code.append("    static constexpr PyObject** slot = &%s;\n" % names.slot)
        code.append("    static constexpr const char* name = %s;\n" % q(enum.name))
        code.append("    static constexpr const char* module = %s;\n" % q(enum.module.name))
        code.append("    static constexpr bool flag = %s;\n" % ("true" if enum.flag else "false"))
        code.append("    static constexpr const PyShEnumMember* members = %s;\n" % names.members)
        code.append("    static constexpr size_t member_count = %d;\n" % len(enum.members))
        code.append("};\n")
        code.append("using %s = PyShEnumType<%s>;\n\n}  // namespace\n\n" % (names.binding, names.traits))
        code.append("PyObject* %s() { return %s::build(); }\n" % (names.builder, names.binding))
        if "argument" in enum.converters:
            code.append("int %s(PyObject* obj, void* out) { return %s::conv_py_to_clr(obj, out); }\n" % (names.conv_arg, names.binding))
        if "result" in enum.converters:
            code.append("PyObject* %s(%s value) { return %s::conv_clr_to_py(value); }\n" % (names.conv_result, enum.c_type, names.binding))
        code.append("bool %s() { return %s::invalid(); }\n\n" % (names.invalidate, names.binding))
        return "".join(code)

    def class_source(self, cls):
        names = Names(cls)
        code = [self.class_binding(cls, names)]
        if cls.ctors:
            code.append(self.attempt_table(cls, names.ctor_attempts, cls.ctors, instance=False, ctor=True))
        method_rows, installs = self.method_rows(cls, names, code)
        getset_rows, static_rows, setter_rows = self.member_rows(cls, names, code)
        code.append("\n")
        code.append(self.method_table(names, method_rows, setter_rows))
        if getset_rows:
            code.append(getset_table(names.getset, getset_rows))
        if static_rows:
            code.append(getset_table(names.statics, static_rows))
        code.append("\n}  // namespace\n\n")
        code.append(self.type_functions(cls, names, installs))
        slots = self.slot_tables(cls, names, code)
        base = "&" + Names(self.m.by_name[cls.base]).spec if cls.base else "nullptr"
        code.append("static const ClrWrapperTypeSpec %s_spec = PyShBnd_ClassSpec(%s, %s, %s, %s, %s, %s);\n"
                    % (names.spec, q(cls.tp_name),
                       "&" + Names(self.m.by_name[cls.base]).type_object if cls.base else "nullptr",
                       names.methods, names.getset if getset_rows else "nullptr", names.tp_new,
                       names.tp_init if cls.ctors else "nullptr"))
        code.append("extern const PyShBndTypeRef %s = {&%s, &%s_spec, %s, %s};\n\n"
                    % (names.spec, names.type_object, names.spec, base, slots))
        return "".join(code)

    def validity_refs(self, cls):
        """The validity queries of what the class relies on: its base, its
        generic collection or enumerable, its protocols, the types it
        references, and last the interfaces whose member functions its
        tables reuse."""
        refs = []
        if cls.base:
            refs.append("&" + Names(self.m.by_name[cls.base]).is_not_valid)
        if cls.collection:
            tag = cls.collection.tag
            kinds = (["IList"] if cls.collection.variant == "ilist" else []) + ["ICol", "Iterable"]
            refs += ["&" + generic_name("validity_query", kind, tag) for kind in kinds]
        elif cls.iterable:
            refs.append("&" + generic_name("validity_query", "Iterable", cls.iterable))
        elif cls.iter_protocol:
            refs.append("&wrpPye_bltp_iterable_is_not_valid")
        if cls.disposable:
            refs.append("&wrpPye_bltp_idisposable_is_not_valid")
        refs += ["&" + ref for ref in cls.references]
        refs += ["&" + Names(ifc).is_not_valid for ifc in cls.reused_interfaces]
        return refs

    def class_binding(self, cls, names):
        """The type object, the host, and the traits and binding type."""
        real_cast_from = "true" if cls.kind == "class_cast_from" else "false"
        refs = self.validity_refs(cls)
        code = ["// ==== %s (%s) ====\n" % (cls.tp_name, cls.dotnet),
                "PyTypeObject %s = {PyVarObject_HEAD_INIT(nullptr, 0)};\n\n" % names.type_object,
                "KAVRIN_TYPE_HOST(%s, %d, %s, %s);\n" % (names.host, len(cls.entries), CAST_KIND[cls.kind],
                                                         real_cast_from),
                "KAVRIN_TYPE_HOST_DEFINE(%s, %s,\n    %s);\n\n" % (names.host, q(cls.interop_class),
                                                               ",\n    ".join(q(e) for e in cls.entries)),
                "namespace {\n\n"]
        if refs:
            code.append("const PyHostNotValidFn k_refs_%s[] = {%s};\n" % (cls.key, ", ".join(refs)))
        code += ["struct %s {\n" % names.traits,
                 "    using Host = %s;\n" % names.host,
                 "    static constexpr PyTypeObject* type = &%s;\n" % names.type_object,
                 "    static constexpr const char* short_name = %s;\n" % q(cls.name),
                 "    static constexpr PyShCastKind cast_kind = %s;\n" % CAST_KIND[cls.kind],
                 "    static constexpr bool real_cast_from = %s;\n" % real_cast_from,
                 "    static const PyHostNotValidFn* refs() { return %s; }\n"
                 % ("k_refs_" + cls.key if refs else "nullptr"),
                 "    static constexpr size_t ref_count = %d;\n" % len(refs),
                 "};\n",
                 "using %s = PyShBndType<%s>;\n" % (names.binding, names.traits),
                 "constexpr const PyShBndTypeAccess& T_%s = %s::access;\n\n" % (cls.key, names.binding)]
        return "".join(code)

    def method_rows(self, cls, names, code):
        """The method table's rows, a collection's list methods first, then
        __enter__/__exit__, then the class's own; and the installers of its
        mixed members. The member functions go to `code`."""
        rows = []
        if cls.collection:
            tag = cls.collection.tag
            # the list methods of its IList, or ICollection, of the element
            kind = "IList" if cls.collection.variant == "ilist" else "ICol"
            for name, family, flags in the_catalogue().data["kinds"][kind]["python_methods"]:
                rows.append("{%s, (PyCFunction)(void (*)(void))%s, %s, nullptr}"
                            % (q(name), generic_name("slot_function", family, tag, name), flags))
        if cls.disposable:
            rows.append("KAVRIN_IDISPOSABLE_METHODS")
        installs = []
        for method in cls.methods:
            if method.mixed:
                installs.append(self.mixed(cls, names, method, code))
            else:
                rows.append(self.method(cls, names, method, code))
        return rows, installs

    def member_rows(self, cls, names, code):
        """The rows of the properties (a collection's length first), of the
        statics and of the static setter methods. Per property and static a
        record row, the closure read by the one getter, setter or static
        reader of its value kind; the setters and the records go to `code`."""
        getset_rows = []
        if cls.collection:
            getset_rows.append("KAVRIN_BND_GETSET(\"length\", %s, nullptr)"
                               % generic_name("slot_function", "ICol", cls.collection.tag, "length"))
        records = []
        records_name = "k_mb_" + cls.key

        def record(access, get, set_, name=None):
            records.append("    {&%s, %d, %d%s},\n" % (access, get, set_, ", " + q(name) if name else ""))
            return "%s[%d]" % (records_name, len(records) - 1)

        for prop in cls.properties:
            access, owner = self.access(cls, prop.served_by)
            getter = "&" + self.use("PyShBnd_Get", self.kind(prop.type, result=True), [prop.type])
            if prop.set:
                refusal = ", PyShBndDelete::type_error" if cls.property_delete == "TypeError" else ""
                setter = "&" + self.use("PyShBnd_Set", self.kind(prop.type) + refusal, [prop.type])
                row = record(access, owner.slot[prop.get], owner.slot[prop.set], prop.name)
            else:
                setter = "nullptr"  # read-only: Python's own AttributeError
                row = record(access, owner.slot[prop.get], -1)
            getset_rows.append("KAVRIN_BND_MEMBER(%s, %s, %s, %s)" % (q(prop.name), row, getter, setter))
        setter_rows = []
        static_rows = []
        for static in cls.statics:
            kind = self.kind(static.type)
            row = record("T_" + cls.key, cls.slot[static.get], -1)
            static_rows.append("KAVRIN_BND_MEMBER(%s, %s, &%s, nullptr)"
                               % (q(static.name), row, self.use("PyShBnd_StaticGet", kind, [static.type])))
            if static.set:
                setter = names.member("spvg", "set_" + static.name)
                code.append("PyObject* %s(PyObject*, PyObject* v) { return %s(T_%s, v, %d); }\n"
                            % (setter, self.use("PyShBnd_StaticSet", kind, [static.type]), cls.key,
                               cls.slot[static.set]))
                setter_rows.append("{%s, (PyCFunction)%s, METH_STATIC | METH_O, nullptr}"
                                   % (q("set_" + static.name), setter))
        if records:
            code.append("const PyShBndMember %s[] = {\n%s};\n" % (records_name, "".join(records)))
        return getset_rows, static_rows, setter_rows

    @staticmethod
    def method_table(names, method_rows, setter_rows):
        """The method table: the class's methods, then, when it has static
        setters, get_type, the setters and the six cast methods."""
        code = ["PyMethodDef %s[] = {\n" % names.methods]
        code += ["    %s,\n" % row for row in method_rows]
        if setter_rows:
            code.append("    KAVRIN_CLR_GET_TYPE_METHOD,\n")
            code += ["    %s,\n" % row for row in setter_rows]
            casts = "%s::Casts" % names.binding
            code.append("    %s,\n    {nullptr, nullptr, 0, nullptr}};\n" % ", ".join(
                "KAVRIN_CAST_METHOD_%s(%s)" % (cast, casts)
                for cast in ("TYPE_OF", "CAST_TO", "CAST_FROM", "REINTERPRET_OBJ", "CAST_AS", "IS_ASSIGNABLE")))
        else:
            code.append("    KAVRIN_GENERATED_CAST_METHODS(%s::Casts),\n    {nullptr, nullptr, 0, nullptr}};\n"
                        % names.binding)
        return "".join(code)

    @staticmethod
    def type_functions(cls, names, installs):
        """The type's access object, state, validity query, tp_new and
        tp_init, converters and installer."""
        code = ["const PyShBndTypeAccess %s = %s::access;\n" % (names.access, names.binding),
                "void %s() { %s::state(); }\n" % (names.state, names.binding),
                "bool %s(std::string& message) { return %s::is_not_valid(message); }\n"
                % (names.is_not_valid, names.binding),
                "PyObject* %s(PyTypeObject* t, PyObject* a, PyObject* k) { return %s::tp_new(t, a, k); }\n"
                % (names.tp_new, names.binding)]
        if cls.ctors:
            code.append("int %s(PyObject* s, PyObject* a, PyObject* k) "
                        "{ return PyShBnd_Construct(T_%s, s, a, k, %s, %d); }\n"
                        % (names.tp_init, cls.key, names.ctor_attempts, len(cls.ctors)))
        if "argument" in cls.converters:
            code.append("int %s(PyObject* obj, void* out) { return %s::conv_py_to_clr(obj, out); }\n"
                        % (names.conv_arg, names.binding))
        if "result" in cls.converters and cls.kind == "interface":
            code.append("PyObject* %s(const PyObjectOutArg& arg) { return %s::conv_ifc_to_py(arg); }\n"
                        % (names.conv_result, names.binding))
        elif "result" in cls.converters:
            code.append("PyObject* %s(ClrHandle handle) { return %s::conv_clr_to_py(handle); }\n"
                        % (names.conv_result, names.binding))
        if cls.statics:
            installs = ["PyShDescr_InstallStaticFields(&%s, %s)" % (names.type_object, names.statics)] + installs
        if installs:
            code.append("int %s() {\n%s    return 0;\n}\n" % (names.installer, "".join(
                "    if (%s < 0) return -1;\n" % install for install in installs)))
        return "".join(code)

    def slot_tables(self, cls, names, code):
        """The sequence, mapping and iteration slots of an indexed,
        collection or iterable class into `code`; returns the reference to
        its slots record, or nullptr."""
        protocol_iter = "wrpPye_bltp_iterable_iter" if cls.iter_protocol else "nullptr"
        if cls.indexer:
            code.append(self.indexer_slots(cls, names, protocol_iter))
        elif cls.collection:
            tag = cls.collection.tag

            def ilist(op):
                return generic_name("slot_function", "IList", tag, op)
            code.append(self.sequence_table(names.sequence, tag, "IList", ilist("sq_item"), ilist("sq_ssitem")))
            code.append("static PyMappingMethods %s = {%s, %s,\n    %s};\n"
                        % (names.mapping, generic_name("slot_function", "ICol", tag, "sq_length"),
                           ilist("mp_subscript"), ilist("mp_ssubscript")))
            code.append("static const PyShBndSlots %s = {&%s, &%s, %s};\n"
                        % (names.slots, names.sequence, names.mapping,
                           generic_name("slot_function", "Iterable", tag, "iter")))
        elif cls.iterable:
            code.append("static const PyShBndSlots %s = {nullptr, nullptr, %s};\n"
                        % (names.slots, generic_name("slot_function", "Iterable", cls.iterable, "iter")))
        elif cls.iter_protocol:
            code.append("static const PyShBndSlots %s = {nullptr, nullptr, %s};\n" % (names.slots, protocol_iter))
        else:
            return "nullptr"
        return "&" + names.slots

    def indexer_slots(self, cls, names, protocol_iter):
        """The item access of an indexed class, its subscript when it is
        sized, and its sequence table and slots record."""
        index = {"Int32": "int32_t", "Int64": "int64_t"}[cls.indexer.index]
        item_kind = self.kind(cls.indexer.type)
        code = ["PyObject* %s(PyObject* s, Py_ssize_t i) { return PyShBnd_SqGetItem<%s, %s>(T_%s, s, i, %d); }\n"
                % (names.sq_item, item_kind, index, cls.key, cls.slot["btp_SqGetItem"])]
        ass_item = "nullptr"
        if "btp_SqSetItem" in cls.indexer.entries:
            code.append("static int %s(PyObject* s, Py_ssize_t i, PyObject* v) "
                        "{ return PyShBnd_SqSetItem<%s, %s>(T_%s, s, i, v, %d); }\n"
                        % (names.sq_ass_item, item_kind, index, cls.key, cls.slot["btp_SqSetItem"]))
            ass_item = "&" + names.sq_ass_item
        mapping = "nullptr"
        if cls.indexer.length:
            code.append(self.subscript(cls, names))
            mapping = "&" + names.mapping
        if cls.collection:
            # an ICollection of the element: all but item access from its generic functions
            tag = cls.collection.tag
            code.append(self.sequence_table(names.sequence, tag, "ICol", "&" + names.sq_item, ass_item))
            iter_slot = generic_name("slot_function", "Iterable", tag, "iter")
        else:
            code.append("static PySequenceMethods %s = {nullptr, nullptr, nullptr, &%s, nullptr, %s};\n"
                        % (names.sequence, names.sq_item, ass_item))
            iter_slot = protocol_iter
        code.append("static const PyShBndSlots %s = {&%s, %s, %s};\n"
                    % (names.slots, names.sequence, mapping, iter_slot))
        return "".join(code)

    @staticmethod
    def sequence_table(name, tag, family, item, ass_item):
        """The sequence slots of a namespace collection of element `tag`:
        length and membership from its ICollection, concatenation and
        repetition from the generic `family` (IList or ICol), and the given
        item slots."""
        def g(kind, op):
            return generic_name("slot_function", kind, tag, op)
        return ("static PySequenceMethods %s = {\n    %s, %s, %s,\n    %s, nullptr, %s, nullptr, %s,\n    %s, %s};\n"
                % (name, g("ICol", "sq_length"), g(family, "sq_concat"), g(family, "sq_repeat"), item,
                   ass_item, g("ICol", "sq_contains"), g(family, "sq_inplace_concat"),
                   g(family, "sq_inplace_repeat")))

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
                   generic_name("slot_function", "ICol", c.collection.tag, "sq_length") if c.collection else "nullptr",
                   n.mp_subscript))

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

    def mixed(self, c, n, m, code):
        """A mixed member: two method records outside the method table, put
        into the type's dictionary by its installer."""
        class_part = Method_(m, [x for x in m.attempts if not x.instance], True)
        inst_part = Method_(m, [x for x in m.attempts if x.instance], False)
        rows = []
        for part, suffix in ((class_part, "class"), (inst_part, "instance")):
            row = self.method(c, n, part, code, tail="_" + suffix)
            rows.append(row)
        code.append("PyMethodDef %s_mix_class = %s;\n" % (n.member("mtfn", m.name), rows[0]))
        code.append("PyMethodDef %s_mix_instance = %s;\n" % (n.member("mtfn", m.name), rows[1]))
        return "PyShDescr_InstallMixedMethod(&%s, &%s_mix_class, &%s_mix_instance)" % (
            n.type_object, n.member("mtfn", m.name), n.member("mtfn", m.name))

    def method(self, c, n, m, code, tail=""):
        instance = not m.static
        flags_static = " | METH_STATIC" if m.static else ""
        if len(m.attempts) == 1 and not m.attempts[0].params:
            att = m.attempts[0]
            fn = n.member("mtfn", m.name) + tail
            access, owner = self.access(c, att.served_by)
            call = self.use("PyShBnd_CallNoArgs", "%s, %s" % ("true" if instance else "false",
                                                               self.kind(att.result, result=True)), [att.result])
            code.append("PyObject* %s(PyObject* s, PyObject*) { return %s(%s, %s, s, %d); }\n"
                        % (fn, call, access, "true" if m.static else "false", owner.slot[att.entry]))
            return "{%s, (PyCFunction)%s, METH_NOARGS%s, nullptr}" % (q(m.name), fn, flags_static)
        table = "k_att_%s_%s%s" % (c.key, m.name, tail)
        code.append(self.attempt_table(c, table, m.attempts, instance))
        fn = n.member("mgfn" if len(m.attempts) > 1 else "mtfn", m.name) + tail
        code.append("PyObject* %s(PyObject* s, PyObject* a, PyObject* k) "
                    "{ return PyShBnd_Dispatch(T_%s, %s, s, a, k, %s, %d); }\n"
                    % (fn, c.key, "true" if m.static else "false", table, len(m.attempts)))
        return "{%s, (PyCFunction)(void (*)(void))%s, METH_VARARGS | METH_KEYWORDS%s, nullptr}" % (q(m.name), fn, flags_static)

    def module_source(self):
        module = self.m
        code = []
        code.append("// ==== the module %s ====\n" % module.name)
        code.append("static PyMethodDef wrpPy_mlmd_%s_%s[] = {{nullptr, nullptr, 0, nullptr}};\n" % (module.key, module.short))
        code.append("PyModuleDef wrpPy_mlds_%s_%s = {\n    PyModuleDef_HEAD_INIT, %s, nullptr, -1, wrpPy_mlmd_%s_%s, nullptr, nullptr, nullptr, nullptr,\n};\n\n"
                    % (module.key, module.short, q(module.name), module.key, module.short))
        for child in module.children:
            code.append("PyObject* %s();\n" % child["init"])
        code.append("namespace {\n")
        if module.children:
            code.append("const PyShBndChildEntry k_children[] = {\n%s};\n" % "".join(
                "    {%s, &%s},\n" % (q(child["name"]), child["init"]) for child in module.children))
        if module.enums:
            code.append("const PyShBndEnumEntry k_enums[] = {\n%s};\n" % "".join(
                "    {%s, &%s, %s},\n" % (q(enum.name), EnumNames(enum).builder, q(enum.qualified)) for enum in module.enums))
        if module.wrapper_types:
            code.append("const PyShBndTypeRef k_wrapper_types[] = {\n%s};\n" % "".join(
                "    %s,\n" % self.interface_ref(name) for name in module.wrapper_types))
        rows = []
        for cls in module.classes:
            names = Names(cls)
            ifcs = "nullptr, 0"
            if cls.interfaces:
                table = "k_ifc_%s" % cls.key
                code.append("const PyShBndTypeRef %s[] = {%s};\n" % (table, ", ".join(
                    self.interface_ref(ifc) for ifc in cls.interfaces)))
                ifcs = "%s, %d" % (table, len(cls.interfaces))
            enclosing = "&" + Names(self.m.by_name[cls.enclosing]).type_object if cls.enclosing else "nullptr"
            rows.append("    {%s, u%s, %s, %s, %s, %s},\n" % (
                names.spec, q(cls.dotnet), q(cls.name), enclosing, ifcs, "&" + names.installer if cls.has_installer else "nullptr"))
        if rows:
            code.append("const PyShBndClassEntry k_classes[] = {\n%s};\n" % "".join(rows))
        code.append("}  // namespace\n\n")
        code.append("const PyShBndModuleDesc wrpPy_mldc_%s_%s = {\n" % (module.key, module.short))
        code.append("    &wrpPy_mlds_%s_%s, %s,\n" % (module.key, module.short, "true" if module.root else "false"))
        code.append("    %s, %d,\n" % ("k_children" if module.children else "nullptr", len(module.children)))
        code.append("    %s, %d,\n" % ("k_wrapper_types" if module.wrapper_types else "nullptr", len(module.wrapper_types)))
        code.append("    %s, %d,\n" % ("k_enums" if module.enums else "nullptr", len(module.enums)))
        code.append("    %s, %d,\n};\n" % ("k_classes" if module.classes else "nullptr", len(module.classes)))
        if module.init:
            code.append("\nPyObject* wrpPy_mlit_%s_%s() { return PyShBnd_InitModule(wrpPy_mldc_%s_%s); }\n"
                        % (module.key, module.short, module.key, module.short))
        return "".join(code)

    def interface_ref(self, name):
        if name in PROTOCOL_TYPES:
            return "{&%s, nullptr, nullptr}" % PROTOCOL_TYPES[name]
        wrapper = generic_wrapper(name)
        if wrapper and name not in self.m.by_name:
            return "{&%s, nullptr, nullptr}" % generic_name("type_object", *wrapper)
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
