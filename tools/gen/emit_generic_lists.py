"""Emits the IList<T> and ICollection<T> instantiations whose element type is
bound: per instantiation one PyGnIList / PyGnICol over its element traits
(generic/ilist.h, generic/icol.h, generic/element_kinds.h), the named slot
functions other types point at, the typed wrapper types with their tables,
validity states and cast methods, the argument converters, and the C# interop
classes of the stand-in assembly over the generic cores of
standin/interop/Interop/SiApiGenericLists.cs.

Which element types are bound is data: the system element types of the
value-kind registry (tools/gen/kinds.py) and the library element types whose
classes are bound (tools/gen/library_elements.py)."""

from kinds import LIST_CS_KINDS as CS_KINDS, SYSTEM_ELEMENTS

# tag -> (C++ element traits, C# element kind) of the system element types
BOUND_ELEMENTS = {e.tag: (e.traits, e.list_kind) for e in SYSTEM_ELEMENTS}

MODULE = "kavrin.email._wrpgen._generic"
NPOS = "static_cast<size_t>(-1)"

def bound(cat, kind, tags):
    return [i for i in cat.of_kind(kind) if i.tag in tags]


def ilist_indices(inst):
    if "type" in inst.roles:
        return "15", "18"
    if "converter" in inst.roles:
        return NPOS, "15"
    return NPOS, NPOS


def element_of(tag, library):
    """(C++ element traits, C# element kind, C# .NET type) of a bound tag."""
    if tag in BOUND_ELEMENTS:
        traits, kind = BOUND_ELEMENTS[tag]
        return traits, kind, CS_KINDS.get(kind, (None, None, None))[2]
    return "PyGnElem_%s" % tag, library[tag].list_kind, library[tag].cs


def cs_forms(kind, net):
    """(entry argument type, entry result type, codec) of a C# element kind."""
    if kind == "Class":
        return "IntPtr", "IntPtr", "CodecHandle<%s>" % net
    if kind == "Interface":
        return "VariantArg*", "Kavrin.WrpGen.Testing.ObjectOutArg", "CodecInterface<%s>" % net
    arg, res, _ = CS_KINDS[kind]
    return arg, res, "Codec%s" % kind


def emit_cpp(cat, tags, library):
    h = ["// Generated from generic/catalogue.toml; do not edit.\n"
         "// The IList<T> and ICollection<T> instantiations of the bound element types.\n"
         "#pragma once\n\n#include <Python.h>\n\n#include <string>\n\n#include \"host/interop_abi.h\"\n\n"]
    c = ["// Generated from generic/catalogue.toml; do not edit. Included by generic/ilist.cpp.\n\n"]
    types = []
    iter_tags = set(i.tag for i in cat.of_kind("Iterable"))

    def weak_iter(tag):
        if tag not in iter_tags:
            return "nullptr", "nullptr"
        c.append("PyObject* wrpPygn_bltp_%s_iterable_iter(PyObject*) __attribute__((weak));\n"
                 "bool wrpPygn_bltp_%s_iterable_is_not_valid(std::string&) __attribute__((weak));\n" % (tag, tag))
        return ("PyGn_IterOrProtocol(wrpPygn_bltp_%s_iterable_iter)" % tag,
                "wrpPygn_bltp_%s_iterable_is_not_valid" % tag)

    iters = {}
    for tag in sorted(tags):
        iters[tag] = weak_iter(tag)
    c.append("\n")

    for inst in bound(cat, "ICol", tags):
        t, elem = inst.tag, element_of(inst.tag, library)[0]
        C = "PyGnIColOf_%s" % t
        p = "wrpPygn_bltp_%s_icol_" % t
        c.append("// ICollection<%s>\nusing %s = PyGnICol<%s, %s>;\n" % (inst.element, C, inst.host_class, elem))
        decl = [
            ("Py_ssize_t", "sq_length", "PyObject* s", "sq_length(s)"),
            ("PyObject*", "length", "PyObject* s, void* c", "length_get(s, c)"),
            ("int", "sq_contains", "PyObject* s, PyObject* v", "sq_contains(s, v)"),
            ("PyObject*", "append", "PyObject* s, PyObject* v", "m_append(s, v)"),
            ("PyObject*", "remove", "PyObject* s, PyObject* v", "m_remove(s, v)"),
            ("PyObject*", "clear", "PyObject* s, PyObject* u", "m_clear(s, u)"),
            ("PyObject*", "contains", "PyObject* s, PyObject* v", "m_contains(s, v)"),
            ("PyObject*", "extend", "PyObject* s, PyObject* o", "m_extend(s, o)"),
            ("PyObject*", "count", "PyObject* s, PyObject* v", "m_count(s, v)"),
            ("PyObject*", "copy", "PyObject* s, PyObject* u", "m_copy(s, u)"),
            ("PyObject*", "sq_concat", "PyObject* s, PyObject* o", "sq_concat(s, o)"),
            ("PyObject*", "sq_repeat", "PyObject* s, Py_ssize_t n", "sq_repeat(s, n)"),
            ("PyObject*", "sq_inplace_concat", "PyObject* s, PyObject* o", "sq_inplace_concat(s, o)"),
            ("PyObject*", "sq_inplace_repeat", "PyObject* s, Py_ssize_t n", "sq_inplace_repeat(s, n)"),
            ("bool", "is_not_valid", "std::string& m", "is_not_valid(m)"),
        ]
        for ret, op, params, call in decl:
            h.append("%s %s%s(%s);\n" % (ret, p, op, params))
            c.append("%s %s%s(%s) { return %s::%s; }\n" % (ret, p, op, params, C, call))
        if inst.python_type:
            it, probe = iters.get(t, ("nullptr", "nullptr"))
            ty = "wrpPygn_tyds_%s_IColWrapper" % t
            h.append("extern PyTypeObject %s;\n" % ty)
            types.append((inst.python_type, ty))
            c.append(
                "PyTypeObject %(ty)s = {PyVarObject_HEAD_INIT(nullptr, 0)};\n"
                "namespace {\n"
                "const PyHostState& wrpPygn_uafn_%(t)s_icol_get_aggregate_host_state_%(t)s() {\n"
                "    static const PyHostState host_state = PyGnState<%(host)s>::build({%(probe)s});\n"
                "    return host_state;\n}\n"
                "bool wrpPygn_uafn_%(t)s_icol_invalidate_%(t)s() {\n"
                "    return PyGn_StateInvalid<wrpPygn_uafn_%(t)s_icol_get_aggregate_host_state_%(t)s>();\n}\n"
                "using %(C)sCasts = PyShCastMethods<%(C)s::Access, PyShCastKind::InterfaceProtocol, &%(ty)s,\n"
                "                                   wrpPygn_uafn_%(t)s_icol_invalidate_%(t)s>;\n"
                "PyMethodDef wrpPygn_tymd_%(t)s_IColWrapper_%(t)s[] = {\n"
                "    KAVRIN_GN_CAST_METHODS(%(C)sCasts),\n"
                "    KAVRIN_GN_M(\"append\", %(C)s::m_append, METH_O), KAVRIN_GN_M(\"remove\", %(C)s::m_remove, METH_O),\n"
                "    KAVRIN_GN_M(\"clear\", %(C)s::m_clear, METH_NOARGS), KAVRIN_GN_M(\"extend\", %(C)s::m_extend, METH_O),\n"
                "    KAVRIN_GN_M(\"contains\", %(C)s::m_contains, METH_O), KAVRIN_GN_M(\"count\", %(C)s::m_count, METH_O),\n"
                "    KAVRIN_GN_M(\"copy\", %(C)s::m_copy, METH_NOARGS), {nullptr, nullptr, 0, nullptr}};\n"
                "PyGetSetDef wrpPygn_typd_%(t)s_IColWrapper_%(t)s[] = {\n"
                "    {const_cast<char*>(\"length\"), %(C)s::length_get, nullptr, nullptr, nullptr},\n"
                "    {nullptr, nullptr, nullptr, nullptr, nullptr}};\n"
                "PySequenceMethods wrpPygn_tysd_%(t)s_IColWrapper_%(t)s = {};\n"
                "struct %(C)sTypeInit {\n"
                "    %(C)sTypeInit() {\n"
                "        PyGn_FillIColSlots<%(C)s>(wrpPygn_tysd_%(t)s_IColWrapper_%(t)s);\n"
                "        PyGn_InitWrapperType(&%(ty)s, \"%(mod)s.%(pt)s\",\n"
                "                             PyGn_CheckedNew<wrpPygn_uafn_%(t)s_icol_invalidate_%(t)s>,\n"
                "                             wrpPygn_tymd_%(t)s_IColWrapper_%(t)s, wrpPygn_typd_%(t)s_IColWrapper_%(t)s,\n"
                "                             &wrpPygn_tysd_%(t)s_IColWrapper_%(t)s, nullptr, %(it)s);\n"
                "    }\n} %(C)s_type_init;\n"
                "}  // namespace\n"
                % dict(t=t, ty=ty, C=C, host=inst.host_class, probe=probe, mod=MODULE, pt=inst.python_type, it=it))
        c.append("\n")

    for inst in bound(cat, "IList", tags):
        if inst.args_only:
            h.append(ilist_args_only(inst, c))
            continue
        t, elem = inst.tag, element_of(inst.tag, library)[0]
        L = "PyGnIListOf_%s" % t
        type_of_at, assignable_at = ilist_indices(inst)
        typed = inst.python_type is not None
        private = typed and t in ("47F42706", "F372CE9B", "50CC8C2A")
        p = "wrpPygn_bltp_%s_ilist_" % t
        c.append("// IList<%s>\nusing %s = PyGnIList<%s, PyHost_gn_ICol_%s, %s, %s, %s>;\n"
                 % (inst.element, L, inst.host_class, t, elem, type_of_at, assignable_at))
        ops = [
            ("PyObject*", "sq_item", "PyObject* s, Py_ssize_t i", "sq_item(s, i)"),
            ("int", "sq_ssitem", "PyObject* s, Py_ssize_t i, PyObject* v", "sq_ssitem(s, i, v)"),
            ("PyObject*", "insert", "PyObject* s, PyObject* a", "insert_m(s, a)"),
            ("PyObject*", "pop", "PyObject* s, PyObject* a", "pop_m(s, a)"),
            ("PyObject*", "mp_subscript", "PyObject* s, PyObject* k", "mp_subscript(s, k)"),
            ("int", "mp_ssubscript", "PyObject* s, PyObject* k, PyObject* v", "mp_ssubscript(s, k, v)"),
            ("PyObject*", "sq_concat", "PyObject* s, PyObject* o", "sq_concat(s, o)"),
            ("PyObject*", "sq_repeat", "PyObject* s, Py_ssize_t n", "sq_repeat(s, n)"),
            ("PyObject*", "sort", "PyObject* s, PyObject* a, PyObject* k", "sort_m(s, a, k)"),
            ("PyObject*", "reverse", "PyObject* s, PyObject* u", "reverse_m(s, u)"),
            ("PyObject*", "index", "PyObject* s, PyObject* a", "index_m(s, a)"),
            ("PyObject*", "copy", "PyObject* s, PyObject* u", "copy_m(s, u)"),
            ("PyObject*", "extend", "PyObject* s, PyObject* o", "extend(s, o)"),
            ("PyObject*", "sq_inplace_repeat", "PyObject* s, Py_ssize_t n", "sq_inplace_repeat(s, n)"),
            ("PyObject*", "sq_inplace_concat", "PyObject* s, PyObject* o", "sq_inplace_concat(s, o)"),
            ("PyObject*", "count", "PyObject* s, PyObject* v", "count_m(s, v)"),
        ]
        suffix = "_" + t if private else ""
        for ret, op, params, call in ops:
            if not private:
                h.append("%s %s%s(%s);\n" % (ret, p, op, params))
            c.append("%s%s %s%s%s(%s) { return %s::%s; }\n"
                     % ("[[maybe_unused]] static " if private else "", ret, p, op, suffix, params, L, call))
        h.append("bool %sis_not_valid(std::string& m);\n" % p)
        c.append("bool %sis_not_valid(std::string& m) { return %s::is_not_valid(m); }\n" % (p, L))
        if typed:
            it, probe = iters.get(t, ("nullptr", "nullptr"))
            ty = "wrpPygn_tyds_%s_IListWrapper" % t
            h.append("extern PyTypeObject %s;\n" % ty)
            types.append((inst.python_type, ty))
            c.append(
                "PyTypeObject %(ty)s = {PyVarObject_HEAD_INIT(nullptr, 0)};\n"
                "const PyHostState& wrpPygn_uafn_%(t)s_ilist_get_aggregate_host_state_%(t)s() {\n"
                "    static const PyHostState host_state =\n"
                "        PyGnState<%(host)s>::build({wrpPygn_bltp_%(t)s_icol_is_not_valid, %(probe)s});\n"
                "    return host_state;\n}\n"
                "bool wrpPygn_uafn_%(t)s_ilist_invalidate_%(t)s() {\n"
                "    return PyGn_StateInvalid<wrpPygn_uafn_%(t)s_ilist_get_aggregate_host_state_%(t)s>();\n}\n"
                "PyObject* wrpPygn_tpsb_%(t)s_ilist_tp_new_%(t)s(PyTypeObject* t, PyObject* a, PyObject* k) {\n"
                "    return PyGn_CheckedNew<wrpPygn_uafn_%(t)s_ilist_invalidate_%(t)s>(t, a, k);\n}\n"
                "namespace {\n"
                "using %(L)sCasts = PyShCastMethods<%(L)s::Access, PyShCastKind::InterfaceProtocol, &%(ty)s,\n"
                "                                   wrpPygn_uafn_%(t)s_ilist_invalidate_%(t)s>;\n"
                "PyMethodDef wrpPygn_tymd_%(t)s_IListWrapper_%(t)s[] = {\n"
                "    KAVRIN_GN_CAST_METHODS(%(L)sCasts), KAVRIN_GN_ILIST_METHODS(%(L)s), {nullptr, nullptr, 0, nullptr}};\n"
                "PyGetSetDef wrpPygn_typd_%(t)s_IListWrapper_%(t)s[] = {\n"
                "    {const_cast<char*>(\"length\"), %(L)s::Col::length_get, nullptr, nullptr, nullptr},\n"
                "    {nullptr, nullptr, nullptr, nullptr, nullptr}};\n"
                "PySequenceMethods wrpPygn_tysd_%(t)s_IListWrapper_%(t)s = {};\n"
                "PyMappingMethods wrpPygn_tygd_%(t)s_IListWrapper_%(t)s = {};\n"
                "struct %(L)sTypeInit {\n"
                "    %(L)sTypeInit() {\n"
                "        PyGn_FillIListSlots<%(L)s>(wrpPygn_tysd_%(t)s_IListWrapper_%(t)s, wrpPygn_tygd_%(t)s_IListWrapper_%(t)s);\n"
                "        PyGn_InitWrapperType(&%(ty)s, \"%(mod)s.%(pt)s\", wrpPygn_tpsb_%(t)s_ilist_tp_new_%(t)s,\n"
                "                             wrpPygn_tymd_%(t)s_IListWrapper_%(t)s, wrpPygn_typd_%(t)s_IListWrapper_%(t)s,\n"
                "                             &wrpPygn_tysd_%(t)s_IListWrapper_%(t)s, &wrpPygn_tygd_%(t)s_IListWrapper_%(t)s, %(it)s);\n"
                "    }\n} %(L)s_type_init;\n"
                "}  // namespace\n"
                % dict(t=t, ty=ty, L=L, host=inst.host_class, probe=probe, mod=MODULE, pt=inst.python_type, it=it))
        if "converter" in inst.roles:
            conv = "wrpPygn_conv_py_to_clr_ilist_%s" % t
            h.append("int %s(PyObject* obj, void* out);\n" % conv)
            if typed:
                typed_ref, invalid = "&wrpPygn_tyds_%s_IListWrapper" % t, "wrpPygn_uafn_%s_ilist_invalidate_%s" % (t, t)
            else:
                typed_ref, invalid = "nullptr", "wrpPygn_uafn_%s_ilist_invalidate_%s" % (t, t)
                c.append(
                    "namespace {\nconst PyHostState& wrpPygn_uafn_%(t)s_ilist_get_aggregate_host_state_%(t)s() {\n"
                    "    static const PyHostState host_state = PyGnState<%(host)s>::build({wrpPygn_bltp_%(t)s_icol_is_not_valid});\n"
                    "    return host_state;\n}\n"
                    "bool %(inv)s() { return PyGn_StateInvalid<wrpPygn_uafn_%(t)s_ilist_get_aggregate_host_state_%(t)s>(); }\n"
                    "}  // namespace\n" % dict(t=t, host=inst.host_class, inv=invalid))
            c.append("int %s(PyObject* obj, void* out) {\n"
                     "    return PyGn_ConvertIList(obj, static_cast<VariantArg*>(out), %s, %s,\n"
                     "                             [](const VariantArg* v) { return %s::host()->btp_IsAssignable(v); });\n}\n"
                     % (conv, typed_ref, invalid, L))
        c.append("\n")

    # the Python types of this family, for the _generic module
    h.append("\n// The Python types of these instantiations: short name and type object.\n"
             "struct PyGnListTypeEntry {\n    const char* name;\n    PyTypeObject* type;\n};\n"
             "extern const PyGnListTypeEntry kPyGnListTypes[%d];\n" % len(types))
    c.append("const PyGnListTypeEntry kPyGnListTypes[%d] = {\n" % len(types))
    for name, ty in types:
        c.append('    {"%s", &%s},\n' % (name, ty))
    c.append("};\n")
    return "".join(h), "".join(c)


def ilist_args_only(inst, c):
    """An IList instantiation that only checks arguments: its host binds
    btp_IsAssignable alone, its state is that host's, its converter takes
    Python lists and sequences and the .NET objects the host accepts.
    Appends the definitions to `c`; returns the declarations."""
    c.append(
        "// IList<%(el)s>: only checks arguments\n"
        "bool wrpPygn_bltp_%(t)s_ilist_is_not_valid(std::string& m) { return PyGnHost_IsNotValid<%(host)s>(m); }\n"
        "namespace {\nconst PyHostState& wrpPygn_uafn_%(t)s_ilist_get_aggregate_host_state_%(t)s() {\n"
        "    static const PyHostState host_state = PyGnState<%(host)s>::build({});\n"
        "    return host_state;\n}\n"
        "bool wrpPygn_uafn_%(t)s_ilist_invalidate_%(t)s() {\n"
        "    return PyGn_StateInvalid<wrpPygn_uafn_%(t)s_ilist_get_aggregate_host_state_%(t)s>();\n}\n"
        "}  // namespace\n"
        "int wrpPygn_conv_py_to_clr_ilist_%(t)s(PyObject* obj, void* out) {\n"
        "    return PyGn_ConvertIList(obj, static_cast<VariantArg*>(out), nullptr, wrpPygn_uafn_%(t)s_ilist_invalidate_%(t)s,\n"
        "                             [](const VariantArg* v) {\n"
        "                                 return %(host)s::get_instance()->entry<int32_t (*)(const VariantArg*)>(0)(v);\n"
        "                             });\n}\n\n" % dict(t=inst.tag, el=inst.element, host=inst.host_class))
    return ("bool wrpPygn_bltp_%s_ilist_is_not_valid(std::string& m);\n"
            "int wrpPygn_conv_py_to_clr_ilist_%s(PyObject* obj, void* out);\n" % (inst.tag, inst.tag))


# ---- C# ---------------------------------------------------------------------------------------

def emit_cs(cat, tags, library):
    out = ["// Generated from generic/catalogue.toml; do not edit.\n"
           "// The interop classes of the IList<T> and ICollection<T> instantiations of\n"
           "// the bound element types, over the generic cores of SiApiGenericLists.cs.\n"
           "using System;\nusing Kavrin.WrpGen.Interop;\nusing Kavrin.WrpGen.Runtime;\n\n"
           "namespace Kavrin.WrpGen.Generic\n{\n"]
    for inst in bound(cat, "ICol", tags):
        _, kind, net = element_of(inst.tag, library)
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
    for inst in bound(cat, "IList", tags):
        _, kind, net = element_of(inst.tag, library)
        if kind not in CS_KINDS and kind not in ("Class", "Interface"):
            continue
        arg, res, k = cs_forms(kind, net)
        cls = inst.interop_class.rsplit(".", 1)[1]
        core = "GenList<%s, %s>" % (net, k)
        out.append("    public static unsafe class %s\n    {\n        const string N = \"%s.\";\n" % (cls, cls))
        out.append("        public static int SqGetItem(IntPtr h, int i, %s* r) { return %s.GetItem(N, h, i, (IntPtr)r); }\n" % (res, core))
        if kind in ("DateTime", "Interface"):
            out.append("        public static void SqGetItemNoCheck(IntPtr h, int i, %s* r) { %s.GetItemNoCheck(N, h, i, (IntPtr)r); }\n"
                       % ("long" if kind == "DateTime" else res, core))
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
