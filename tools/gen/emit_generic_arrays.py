"""Emits the tables of the generic array, List<T> and read-only collection
wrappers: per instantiation its record (host entries and element record,
generic/array_common.h), its validity state over the hosts it folds in, its
converter and type as one-line entries of the shared code, the type objects
with their readying order, and the C# interop classes over real T[],
List<T> and ReadOnlyCollection<T>.

Only instantiations whose element type is "bound" are emitted; the others
stay in the catalogue until their element types are bound (adding a tag to
the value-kind registry's system elements is all it takes once its element
form exists). The bound
library element types (tools/gen/library_elements.py) join with the class
element form: items cross as handles through the element class's own
argument and result converters."""

from kinds import SYSTEM_ELEMENT_TAGS as BOUND_ELEMENT_TAGS, SYSTEM_ELEMENTS

# Element forms other than a library element's: C++ form, C# entry argument
# type, C# codec and element type.
ELEMENT_FORMS = {e.dotnet: e.array_form for e in SYSTEM_ELEMENTS if e.array_form}

# The array wrapper types of the second element group: a repetition by 0 or
# less reads no element.
SECOND_ARRAY_GROUP = ("B624088E", "5889DEF1", "91518E67", "9DFA7BB7", "9CA51CC5", "F1A3EFF1", "3429DC19",
                      "FA34FE0D", "7E180FDA", "292EBAD0", "CD2ADAF8", "C2048F13", "3F93F448")

PY_MODULE = "kavrin.email._wrpgen._generic"


def _element_form(inst, library):
    """(C# entry argument type, C# codec, C# element type) of the element
    type of a typed or operating instantiation."""
    if inst.element in ELEMENT_FORMS:
        return ELEMENT_FORMS[inst.element]
    return library[inst.tag].array_form


def emit_cpp(cat, bound, library):
    insts = cat.bound("Array", bound) + cat.bound("List", bound) + cat.bound("RoCol", bound)
    typed = [inst for inst in insts if inst.python_type]
    # definitions, included by generic/array_wrappers.cpp: per instantiation
    # its record, state, converter and type, as the macros of
    # generic/array_common.h write them
    definitions = ["// Generated from generic/catalogue.toml; do not edit.\n",
                   '#include "generic_arrays.gen.h"\n#include "generic_elements.gen.h"\n'
                   '#include "generic_hosts.gen.h"\n\n'
                   "using namespace kavrin_generic;\n\n"]
    definitions += [_definitions(inst) for inst in insts]
    definitions.append(_type_table(cat, typed))
    return {"generic_arrays.gen.h": _header(insts, typed), "generic_arrays.gen.inc": "".join(definitions)}


def _header(insts, typed):
    code = ["// Generated from generic/catalogue.toml; do not edit.\n",
            "// The generic array, List<T> and read-only collection instantiations of the\n",
            "// bound element types: type objects, converters, validity queries.\n",
            "#pragma once\n\n#include <Python.h>\n\n#include <string>\n\n",
            '#include "generic/array_common.h"\n\n']
    code += ["extern PyTypeObject %s;\n" % inst.type_object for inst in typed]
    code.append("\n")
    for inst in insts:
        code.append("bool %s(std::string& message);\n" % inst.validity_query)
        if "converter" in inst.roles:
            code.append("int %s(PyObject* obj, void* out);\n" % inst.converter)
    code.append("\n// The wrapper types in the order in which the module readies and adds them.\n")
    code.append("extern const kavrin_generic::GenericCollectionTypeEntry kGenericArrayListTypes[];\n")
    code.append("extern const size_t kGenericArrayListTypeCount;\n")
    return "".join(code)


def _validity_refs(inst):
    """The three hosts or probes whose validity the instantiation's state
    folds in."""
    refs = ["KAVRIN_GN_REF_NONE"] * 3
    if inst.python_type:
        iterable = "KAVRIN_GN_REF_HOST(PyHost_gn_Iterable_%s)" % inst.tag
        if inst.kind == "Array":
            refs[:2] = ["KAVRIN_GN_REF_PROBE(wrpPye_bltp_array_is_not_valid)", iterable]
        elif inst.kind == "List":
            refs[0] = iterable
        else:
            refs = ["KAVRIN_GN_REF_HOST(PyHost_gn_IList_%s)" % inst.tag,
                    "KAVRIN_GN_REF_HOST(PyHost_gn_ICol_%s)" % inst.tag, iterable]
    return refs


def _definitions(inst):
    """The state, converter, record and type of one instantiation."""
    tag, host = inst.tag, inst.host_class
    word = inst.function_word
    code = ["// %s of %s\nKAVRIN_GN_SEQ_STATE(%s, %s, %s, %s)\n"
            % (inst.kind, inst.element, tag, word, host, ", ".join(_validity_refs(inst)))]
    if "converter" in inst.roles:
        own = "&" + inst.type_object if inst.python_type else "nullptr"
        code.append('KAVRIN_GN_SEQ_CONVERTER(%s, %s, %s, %s, %d, "%s")\n'
                    % (tag, word, host, own, inst.entries.index("btp_IsAssignable"), inst.kind))
    if inst.python_type:
        name = '"%s.%s"' % (PY_MODULE, inst.python_type)
        elem = "&" + inst.element_record
        if inst.kind == "Array":
            code.append("KAVRIN_GN_ARRAY_RECORD(%s, %s, %s)\nKAVRIN_GN_ARRAY_TYPE(%s, %s, %s, %s)\n"
                        % (tag, host, elem, tag, host, name, "false" if tag in SECOND_ARRAY_GROUP else "true"))
        elif inst.kind == "List":
            code.append("KAVRIN_GN_LIST_RECORD(%s, %s, %s)\nKAVRIN_GN_LIST_TYPE(%s, %s, %s)\n"
                        % (tag, host, elem, tag, host, name))
        else:
            code.append("KAVRIN_GN_ROCOL_RECORD(%s, %s, PyHost_gn_IList_%s, PyHost_gn_ICol_%s, %s)\n"
                        "KAVRIN_GN_ROCOL_TYPE(%s, %s, %s)\n" % (tag, host, tag, tag, elem, tag, host, name))
    return "".join(code)


def _type_table(cat, typed):
    """The wrapper types in the module's readying order."""
    by_name = {inst.python_type: inst for inst in typed}
    code = ["\nconst kavrin_generic::GenericCollectionTypeEntry kGenericArrayListTypes[] = {\n"]
    for name in cat.data["generic_module"]["type_order"]:
        if name in by_name:
            inst = by_name[name]
            code.append('    {"%s", &%s, %s},\n' % (name, inst.type_object, "true" if inst.tag == "CBE911FC" else "false"))
    code.append("};\nconst size_t kGenericArrayListTypeCount = sizeof kGenericArrayListTypes / "
                "sizeof kGenericArrayListTypes[0];\n")
    return "".join(code)


CS_HEAD = """// Generated from generic/catalogue.toml; do not edit.
// The generic interop classes of T[], List<T> and ReadOnlyCollection<T> over
// the bound element types; the work is done by GenericArrayCore,
// GenericListCore and GenericCasts (standin/interop/Testing/GenericArrays.cs).
using System;
using System.Collections.Generic;
using System.Collections.ObjectModel;
using Kavrin.WrpGen.Runtime;

namespace Kavrin.WrpGen.Generic
{
"""


def _cs_class(inst, library):
    t = inst.tag
    cls = inst.interop_class.rsplit(".", 1)[1]
    dotnet = library[inst.tag].cs if inst.tag in library else inst.element
    if inst.kind == "Array":
        target = "%s[]" % dotnet
    elif inst.kind == "List":
        target = "List<%s>" % dotnet
    else:
        target = "ReadOnlyCollection<%s>" % dotnet
    out = ["    public static unsafe class %s\n    {\n" % cls,
           '        const string Name = "%s.";\n' % cls,
           "        static readonly Type Target = typeof(%s);\n" % target]
    if inst.entries == ["btp_IsAssignable"]:
        out.append("        public static int btp_IsAssignable(IntPtr h) { return GenericCasts.IsAssignable(Name, Target, h); }\n")
        out.append("    }\n\n")
        return "".join(out)
    arg, codec, elem = _element_form(inst, library)
    core = {"Array": "GenericArrayCore", "List": "GenericListCore", "RoCol": "GenericListCore"}[inst.kind]
    out.append("        static readonly %s<%s> C = new %s<%s>(Name, %s);\n" % (core, elem, core, elem, codec))
    E = {
        "SqLength": "public static int SqLength(IntPtr h) { return C.Length(h); }",
        "Add": "public static void Add(IntPtr h, %s v) { C.Add(h, (IntPtr)v); }" % arg,
        "Remove": "public static int Remove(IntPtr h, %s v) { return C.Remove(h, (IntPtr)v); }" % arg,
        "Clear": "public static void Clear(IntPtr h) { C.Clear(h); }",
        "SqContains": "public static int SqContains(IntPtr h, %s v) { return C.Contains(h, (IntPtr)v); }" % arg,
        "SqGetItem": "public static int SqGetItem(IntPtr h, int i, IntPtr* o) { return C.GetItem(h, i, o); }",
        "SqGetItemNoCheck": "public static IntPtr SqGetItemNoCheck(IntPtr h, int i) { return C.GetItemNoCheck(h, i); }",
        "SqSetItem": "public static int SqSetItem(IntPtr h, int i, %s v) { return C.SetItem(h, i, (IntPtr)v); }" % arg,
        "SqSetItemNoChek": "public static void SqSetItemNoChek(IntPtr h, int i, %s v) { C.SetItemNoCheck(h, i, (IntPtr)v); }" % arg,
        "Insert": "public static void Insert(IntPtr h, int i, %s v) { C.Insert(h, i, (IntPtr)v); }" % arg,
        "RemoveAt": "public static int RemoveAt(IntPtr h, int i) { return C.RemoveAt(h, i); }",
        "Pop": "public static int Pop(IntPtr h, int has, int i, IntPtr* o) { return C.Pop(h, has, i, o); }",
        "SqInplaceConcat": "public static int SqInplaceConcat(IntPtr h, VariantArg* s) { return C.InplaceConcat(h, s); }",
        "SqInplaceRepeat": "public static void SqInplaceRepeat(IntPtr h, int n) { C.InplaceRepeat(h, n); }",
        "MpSetItems": "public static int MpSetItems(IntPtr h, VariantArg* s, int start, int count, int step) { return C.SetItems(h, s, start, count, step); }",
        "MpRemoveItems": "public static void MpRemoveItems(IntPtr h, int start, int count, int step) { C.RemoveItems(h, start, count, step); }",
        "Reverse": "public static void Reverse(IntPtr h) { C.Reverse(h); }",
        "Sort": "public static void Sort(IntPtr h, int rev) { C.Sort(h, rev); }",
        "IndexBy": "public static int IndexBy(IntPtr h, int hs, int start, int hp, int stop, %s v) { return C.IndexBy(h, hs, start, hp, stop, (IntPtr)v); }" % arg,
        "CountOf": "public static int CountOf(IntPtr h, %s v) { return C.CountOf(h, (IntPtr)v); }" % arg,
        "EnsureCapacity": "public static void EnsureCapacity(IntPtr h, int n) { C.EnsureCapacity(h, n); }",
        "btp_TypeOf": "public static int btp_TypeOf(IntPtr* o) { return GenericCasts.TypeOf(Name, Target, o); }",
        "btp_CastTo": "public static int btp_CastTo(VariantArg* s, IntPtr* o) { return GenericCasts.CastTo(Name, Target, s, o); }",
        "btp_ReInterpretObj": "public static int btp_ReInterpretObj(IntPtr s, IntPtr* o) { return GenericCasts.ReInterpret(Name, Target, s, o); }",
        "btp_CastAs": "public static int btp_CastAs(IntPtr s, IntPtr* o) { return GenericCasts.CastAs(Name, Target, s, o); }",
        "btp_IsAssignable": "public static int btp_IsAssignable(IntPtr h) { return GenericCasts.IsAssignable(Name, Target, h); }",
    }
    if arg == "int":
        # a 32-bit element (an enumeration value): the core's pointer-sized
        # result narrowed at the entry
        E["SqGetItem"] = "public static int SqGetItem(IntPtr h, int i, int* o) { IntPtr v; int s = C.GetItem(h, i, &v); *o = (int)v; return s; }"
        E["SqGetItemNoCheck"] = "public static int SqGetItemNoCheck(IntPtr h, int i) { return (int)C.GetItemNoCheck(h, i); }"
        E["Pop"] = "public static int Pop(IntPtr h, int has, int i, int* o) { IntPtr v; int s = C.Pop(h, has, i, &v); *o = (int)v; return s; }"
    for entry in inst.entries:
        out.append("        " + E[entry] + "\n")
    out.append("    }\n\n")
    return "".join(out)


def emit_cs(cat, bound, library):
    parts = [CS_HEAD]
    for kind in ("Array", "List", "RoCol"):
        for inst in cat.bound(kind, bound):
            parts.append(_cs_class(inst, library))
    parts.append("}\n")
    return {"cs/GenericArrays.gen.cs": "".join(parts)}


def emit(cat, bound=BOUND_ELEMENT_TAGS, library=None):
    """The tables over the system element types of `bound` and the bound
    library element types ({tag: LibraryElement})."""
    library = library or {}
    tags = set(bound) | set(library)
    out = emit_cpp(cat, tags, library)
    out.update(emit_cs(cat, tags, library))
    return out
