"""Emits the IList<T> and ICollection<T> instantiations whose element type is
bound: per instantiation its element record (generic/ilist.h over
generic/element_record.h), read by the shared list code, with the named
slot functions other types point at, the typed wrapper types, validity
states and cast methods, the argument converters, and the C# interop
classes of the stand-in assembly over the generic cores of
standin/interop/Interop/SiApiGenericLists.cs.

Which element types are bound is data: the system element types of the
value-kind registry (tools/gen/kinds.py) and the library element types whose
classes are bound (tools/gen/library_elements.py)."""

from kinds import LIST_CS_KINDS as CS_KINDS, SYSTEM_ELEMENTS, VALUE_KINDS

# tag -> C# element kind of the system element types
BOUND_ELEMENTS = {e.tag: e.list_kind for e in SYSTEM_ELEMENTS}

MODULE = "kavrin.email._wrpgen._generic"


def element_of(tag, library):
    """(C# element kind, C# .NET type) of a bound tag."""
    if tag in BOUND_ELEMENTS:
        kind = BOUND_ELEMENTS[tag]
        return kind, CS_KINDS.get(kind, (None, None, None))[2]
    return library[tag].list_kind, library[tag].cs


def cs_forms(kind, net):
    """(entry argument type, entry result type, codec) of a C# element kind."""
    if kind == "Class":
        return "IntPtr", "IntPtr", "CodecHandle<%s>" % net
    if kind == "Interface":
        return "VariantArg*", "Kavrin.WrpGen.Testing.ObjectOutArg", "CodecInterface<%s>" % net
    arg, res, _ = CS_KINDS[kind]
    return arg, res, "Codec%s" % kind


def emit_cpp(cat, tags, library):
    """One record per instantiation and its named functions, as the macros of
    generic/ilist.h write them."""
    header = ["// Generated from generic/catalogue.toml; do not edit.\n"
              "// The IList<T> and ICollection<T> instantiations of the bound element types.\n"
              "#pragma once\n\n#include <Python.h>\n\n#include <string>\n\n#include \"generic/ilist.h\"\n\n"]
    definitions = ["// Generated from generic/catalogue.toml; do not edit. Included by generic/ilist.cpp.\n\n"]
    header.append(_method_rows(cat, "IList") + "\n" + _method_rows(cat, "ICol") + "\n")
    types = []
    iters = _weak_iterables(cat, tags, definitions)
    for inst in cat.bound("ICol", tags):
        _icol(inst, iters, header, definitions, types)
    for inst in cat.bound("IList", tags):
        if inst.args_only:
            _args_only_ilist(inst, header, definitions)
        else:
            _ilist(inst, iters, cat.name("validity_query", "ICol", inst.tag), header, definitions, types)

    # the Python types of this family, for the _generic module
    header.append("\n// The Python types of these instantiations: short name and type object.\n"
                  "struct PyGnListTypeEntry {\n    const char* name;\n    PyTypeObject* type;\n};\n"
                  "extern const PyGnListTypeEntry kPyGnListTypes[%d];\n" % len(types))
    definitions.append("\nconst PyGnListTypeEntry kPyGnListTypes[%d] = {\n" % len(types))
    for name, type_object in types:
        definitions.append('    {"%s", &%s},\n' % (name, type_object))
    definitions.append("};\n")
    return "".join(header), "".join(definitions)


def _weak_iterables(cat, tags, definitions):
    """Per bound tag the (iteration slot, validity probe) of its enumerable,
    or two nullptr when it has none; the weak enumerables go to
    `definitions`."""
    iterables = {inst.tag: inst for inst in cat.of_kind("Iterable")}
    iters = {}
    for tag in sorted(tags):
        if tag not in iterables:
            iters[tag] = ("nullptr", "nullptr")
            continue
        definitions.append("KAVRIN_GN_WEAK_ITERABLE(%s)\n" % tag)
        iters[tag] = ("PyGn_IterOrProtocol(%s)" % iterables[tag].slot("iter"), iterables[tag].validity_query)
    definitions.append("\n")
    return iters


def _icol(inst, iters, header, definitions, types):
    tag = inst.tag
    header.append("KAVRIN_GN_ICOL_DECLARE(%s);\n" % tag)
    definitions.append("// ICollection<%s>\nKAVRIN_GN_ICOL(%s, %s)\n" % (inst.element, tag, inst.host_class))
    if inst.python_type:
        iter_slot, probe = iters.get(tag, ("nullptr", "nullptr"))
        header.append("extern PyTypeObject %s;\n" % inst.type_object)
        types.append((inst.python_type, inst.type_object))
        definitions.append("KAVRIN_GN_STATE(%s, icol, %s, %s, nullptr)\n" % (tag, inst.host_class, probe))
        definitions.append("KAVRIN_GN_ICOL_TYPE(%s, %s, \"%s.%s\", %s, %d, %d)\n"
                           % (tag, inst.host_class, MODULE, inst.python_type, iter_slot, *_cast_slots(inst)))


def _cast_slots(inst):
    """The host slots of a typed wrapper's btp_TypeOf (the cast entries
    follow it) and btp_IsAssignable."""
    return inst.entries.index("btp_TypeOf"), inst.entries.index("btp_IsAssignable")


def _method_rows(cat, kind):
    """The Python methods of the kind's typed wrappers (the catalogue's
    python_methods, in table order) as the rows of a macro over the tag T."""
    rows = ["KAVRIN_GN_M(\"%s\", %s, %s)" % (name, cat.name("slot_function", family, "##T##", name), flags)
            for name, family, flags in cat.data["kinds"][kind]["python_methods"]]
    return ("// The Python methods of a typed %s wrapper, in table order.\n#define KAVRIN_GN_%s_METHOD_ROWS(T) \\\n    %s\n"
            % (cat.data["kinds"][kind]["dotnet"], kind.upper(), ", \\\n    ".join(rows)))


def _args_only_ilist(inst, header, definitions):
    tag = inst.tag
    header.append("bool %s(std::string& m);\n"
                  "int %s(PyObject* obj, void* out);\n" % (inst.validity_query, inst.converter))
    definitions.append("// IList<%s>: only checks arguments\n"
                       "bool %s(std::string& m) "
                       "{ return PyGnHost_IsNotValid(&%s::get_base, m); }\n"
                       "KAVRIN_GN_STATE(%s, ilist, %s, nullptr, nullptr)\n"
                       "KAVRIN_GN_ILIST_CONVERTER(%s, nullptr, %s, %d)\n"
                       % (inst.element, inst.validity_query, inst.host_class, tag, inst.host_class, tag,
                          inst.host_class, inst.entries.index("btp_IsAssignable")))


def _ilist(inst, iters, icol_probe, header, definitions, types):
    tag = inst.tag
    typed = inst.python_type is not None
    private = typed and inst.internal_slots
    if not private:
        header.append("KAVRIN_GN_ILIST_DECLARE(%s);\n" % tag)
    header.append("bool %s(std::string& m);\n" % inst.validity_query)
    definitions.append("// IList<%s>\nKAVRIN_GN_ILIST(%s, %s, %s)\n"
                       % (inst.element, tag, inst.host_class, "static" if private else ""))
    if typed:
        iter_slot, probe = iters.get(tag, ("nullptr", "nullptr"))
        header.append("extern PyTypeObject %s;\n" % inst.type_object)
        types.append((inst.python_type, inst.type_object))
        definitions.append("KAVRIN_GN_STATE(%s, ilist, %s, %s, %s)\n" % (tag, inst.host_class, icol_probe, probe))
        definitions.append("KAVRIN_GN_ILIST_TYPE(%s, %s, \"%s.%s\", %s, %d, %d)\n"
                           % (tag, inst.host_class, MODULE, inst.python_type, iter_slot, *_cast_slots(inst)))
    if "converter" in inst.roles:
        header.append("int %s(PyObject* obj, void* out);\n" % inst.converter)
        if not typed:
            definitions.append("KAVRIN_GN_STATE(%s, ilist, %s, %s, nullptr)\n" % (tag, inst.host_class, icol_probe))
        assignable_at = inst.entries.index("btp_IsAssignable")
        definitions.append("KAVRIN_GN_ILIST_CONVERTER(%s, %s, %s, %d)\n"
                           % (tag, "&" + inst.type_object if typed else "nullptr",
                              inst.host_class, assignable_at))


# ---- C# ---------------------------------------------------------------------------------------

def emit_cs(cat, tags, library):
    out = ["// Generated from generic/catalogue.toml; do not edit.\n"
           "// The interop classes of the IList<T> and ICollection<T> instantiations of\n"
           "// the bound element types, over the generic cores of SiApiGenericLists.cs.\n"
           "using System;\nusing Kavrin.WrpGen.Interop;\nusing Kavrin.WrpGen.Runtime;\n\n"
           "namespace Kavrin.WrpGen.Generic\n{\n"]
    for inst in cat.bound("ICol", tags):
        kind, net = element_of(inst.tag, library)
        if kind not in CS_KINDS and kind not in ("Class", "Interface"):
            continue
        arg, res, codec = cs_forms(kind, net)
        cls = inst.interop_class.rsplit(".", 1)[1]
        core = "GenCol<%s, %s>" % (net, codec)
        out.append("    public static unsafe class %s\n    {\n        const string N = \"%s.\";\n" % (cls, cls))
        out.append("        public static int SqLength(IntPtr h) { return %s.Length(N, h); }\n" % core)
        out.append("        public static void Add(IntPtr h, %s v) { %s.Add(N, h, () => %s.In(v)); }\n" % (arg, core, codec))
        out.append("        public static int Remove(IntPtr h, %s v) { return %s.Remove(N, h, () => %s.In(v)); }\n" % (arg, core, codec))
        out.append("        public static void Clear(IntPtr h) { %s.Clear(N, h); }\n" % core)
        out.append("        public static int SqInplaceConcat(IntPtr h, VariantArg* o) { return %s.InplaceConcat(N, h, o); }\n" % core)
        out.append("        public static void SqInplaceRepeat(IntPtr h, int n) { %s.InplaceRepeat(N, h, n); }\n" % core)
        out.append("        public static int SqContains(IntPtr h, %s v) { return %s.Contains(N, h, () => %s.In(v)); }\n" % (arg, core, codec))
        out.append("        public static int CountOf(IntPtr h, %s v) { return %s.CountOf(N, h, () => %s.In(v)); }\n" % (arg, core, codec))
        if "type" in inst.roles:
            out.append(cast_cs("System.Collections.Generic.ICollection<%s>" % net))
        out.append("    }\n\n")
    for inst in cat.bound("IList", tags):
        kind, net = element_of(inst.tag, library)
        if kind not in CS_KINDS and kind not in ("Class", "Interface"):
            continue
        arg, res, k = cs_forms(kind, net)
        cls = inst.interop_class.rsplit(".", 1)[1]
        core = "GenList<%s, %s>" % (net, k)
        out.append("    public static unsafe class %s\n    {\n        const string N = \"%s.\";\n" % (cls, cls))
        out.append("        public static int SqGetItem(IntPtr h, int i, %s* r) { return %s.GetItem(N, h, i, (IntPtr)r); }\n" % (res, core))
        if kind == "Interface" or kind in VALUE_KINDS and VALUE_KINDS[kind].out:
            # an item that is a record comes through a trailing pointer
            out.append("        public static void SqGetItemNoCheck(IntPtr h, int i, %s* r) { %s.GetItemNoCheck(N, h, i, (IntPtr)r); }\n"
                       % (res, core))
        else:
            out.append("        public static %s SqGetItemNoCheck(IntPtr h, int i) { %s r = default(%s); %s.GetItemNoCheck(N, h, i, (IntPtr)(&r)); return r; }\n" % (res, res, res, core))
        out.append("        public static int SqSetItem(IntPtr h, int i, %s v) { return %s.SetItem(N, h, i, () => %s.In(v)); }\n" % (arg, core, k))
        out.append("        public static void SqSetItemNoChek(IntPtr h, int i, %s v) { %s.SetItemNoCheck(N, h, i, () => %s.In(v)); }\n" % (arg, core, k))
        out.append("        public static void Insert(IntPtr h, int i, %s v) { %s.Insert(N, h, i, () => %s.In(v)); }\n" % (arg, core, k))
        out.append("        public static int RemoveAt(IntPtr h, int i) { return %s.RemoveAt(N, h, i); }\n" % core)
        out.append("        public static int Pop(IntPtr h, int has, int i, %s* r) { return %s.Pop(N, h, has, i, (IntPtr)r); }\n" % (res, core))
        out.append("        public static int SqInplaceConcat(IntPtr h, VariantArg* o) { return %s.InplaceConcat(N, h, o); }\n" % core)
        out.append("        public static void SqInplaceRepeat(IntPtr h, int n) { %s.InplaceRepeat(N, h, n); }\n" % core)
        out.append("        public static int MpSetItems(IntPtr h, VariantArg* s, int start, int count, int step) { return %s.SetItems(N, h, s, start, count, step); }\n" % core)
        out.append("        public static void MpRemoveItems(IntPtr h, int start, int count, int step) { %s.RemoveItems(N, h, start, count, step); }\n" % core)
        out.append("        public static void Reverse(IntPtr h) { %s.Reverse(N, h); }\n" % core)
        out.append("        public static void Sort(IntPtr h, int rev) { %s.Sort(N, h, rev); }\n" % core)
        out.append("        public static int IndexBy(IntPtr h, int hs, int start, int ht, int stop, %s v) { return %s.IndexBy(N, h, hs, start, ht, stop, () => %s.In(v)); }\n" % (arg, core, k))
        out.append("        public static int CountOf(IntPtr h, %s v) { return %s.CountOf(N, h, () => %s.In(v)); }\n" % (arg, core, k))
        if "type" in inst.roles:
            out.append(cast_cs("System.Collections.Generic.IList<%s>" % net))
        elif "converter" in inst.roles:
            out.append("        public static int btp_IsAssignable(VariantArg* s) { return InterfaceCasts.IsAssignable(N + \"btp_IsAssignable\", typeof(System.Collections.Generic.IList<%s>), s); }\n" % net)
        out.append("    }\n\n")
    out.append("}\n")
    return "".join(out)


def cast_cs(net_type):
    t = "typeof(%s)" % net_type
    return ("        public static int btp_TypeOf(IntPtr* r) { return InterfaceCasts.TypeOf(N + \"btp_TypeOf\", %s, r); }\n"
            "        public static int btp_CastTo(VariantArg* s, IntPtr* r) { return InterfaceCasts.Cast(N + \"btp_CastTo\", %s, true, s, r); }\n"
            "        public static int btp_CastAs(VariantArg* s, IntPtr* r) { return InterfaceCasts.Cast(N + \"btp_CastAs\", %s, false, s, r); }\n"
            "        public static int btp_IsAssignable(VariantArg* s) { return InterfaceCasts.IsAssignable(N + \"btp_IsAssignable\", %s, s); }\n"
            % (t, t, t, t))


def emit(cat, tags=None, library=None):
    library = library or {}
    tags = (set(BOUND_ELEMENTS) if tags is None else set(tags)) | set(library)
    h, c = emit_cpp(cat, tags, library)
    return {"generic_lists.gen.h": h, "generic_lists.gen.inc": c, "cs/generic_lists.gen.cs": emit_cs(cat, tags, library)}
