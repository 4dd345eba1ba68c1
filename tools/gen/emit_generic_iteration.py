"""Emits the IEnumerable<T> / IEnumerator<T> instantiations, the module
kavrin.email._wrpgen._generic's type table and the 53 per-element callback
tables, for the element types that are bound in this build.

Everything emitted is a table or a one-line macro use; the behaviour lives
in generic/iteration.h, generic/element_callbacks.h and generic_module.cpp
(C++) and in standin/interop/Testing/GenericIteration.cs (the C# helpers of
the stand-in interop classes).

Outputs:
  generic_iteration.gen.h    declarations other code uses (iteration slots,
                             validity queries, type objects, converters)
  generic_iteration.gen.inc  the instantiations (included by generic/iteration.cpp)
  generic_module.gen.inc     the module's types in readying order with their
                             interface sets (included by generic/generic_module.cpp)
  generic_callbacks.gen.inc  the 53 per-element tables (included by
                             generic/element_callbacks.cpp)
  cs/generic_iteration.gen.cs  the stand-in interop classes
"""

from kinds import SYSTEM_ELEMENT_TAGS, SYSTEM_ELEMENTS

# The element types whose instantiations are switched on: the system element
# types of the value-kind registry (tools/gen/kinds.py), with the forms of
# their enumerator slot, the value the callbacks hand to .NET and the C#
# stand-in; library element types join through their classes.
BOUND_ELEMENT_TAGS = frozenset(SYSTEM_ELEMENT_TAGS)
ELEMENT_FORMS = {e.dotnet: e.iteration for e in SYSTEM_ELEMENTS}

# The members of `_additional_interfaces` / `_implicit_interfaces` by kind:
# the protocol types of _interop, then the generic types of the same element
# tag (of these kinds) that the type also stands for, where they exist.
INTERFACES = {
    "Iterable": (["PyShIterableWrapper_Type"], []),
    "Iter":     (["PyShIterWrapper_Type", "PyShIDisposableWrapper_Type"], []),
    "ICol":     (["PyShIterableWrapper_Type"], []),
    "IList":    (["PyShIterableWrapper_Type"], ["Iterable"]),
    "Array":    (["PyShIListWrapper_Type", "PyShIColWrapper_Type", "PyShIterableWrapper_Type"], ["IList", "Iterable"]),
    "List":     (["PyShIListWrapper_Type", "PyShIColWrapper_Type", "PyShIterableWrapper_Type"], ["IList", "Iterable"]),
    "RoCol":    (["PyShIListWrapper_Type", "PyShIColWrapper_Type", "PyShIterableWrapper_Type"], ["IList", "Iterable"]),
}

GENERATED = "// Generated from generic/catalogue.toml by tools/gen/emit_generic_iteration.py; do not edit.\n"


def _form(inst_element, library):
    """The element forms of an element type (by .NET name)."""
    if inst_element in ELEMENT_FORMS:
        return ELEMENT_FORMS[inst_element]
    for e in library.values():
        if e.dotnet == inst_element:
            return e.iteration
    raise KeyError(inst_element)


def _element(cat, tag):
    for e in cat.elements:
        if e["tag"] == tag:
            return e
    raise KeyError(tag)


def _iter_slot_function(inst):
    return inst.slot("iter_" + inst.tag if inst.own_iter_slot else "iter")


def _type_object(cat, kind, tag):
    return cat.name("type_object", kind, tag)


def _python_types(cat):
    """{short name: (kind, tag)} of every Python type in the catalogue."""
    out = {}
    for inst in cat.instantiations:
        if inst.python_type:
            out[inst.python_type] = (inst.kind, inst.tag)
    return out


def emit_decls(cat, bound):
    out = [GENERATED, "#pragma once\n\n#include <Python.h>\n\n#include <string>\n\n"]
    out.append("// IEnumerable<T>: iteration slots and validity queries\n")
    for inst in cat.bound("Iterable", bound):
        out.append("PyObject* %s(PyObject* self);\n" % _iter_slot_function(inst))
        out.append("bool %s(std::string& message);\n" % inst.validity_query)
        if inst.python_type:
            out.append("extern PyTypeObject %s;\n" % inst.type_object)
        if "converter" in inst.roles:
            out.append("int %s(PyObject* obj, void* out);\n" % inst.converter)
    out.append("\n// IEnumerator<T>: type objects and validity queries\n")
    for inst in cat.bound("Iter", bound):
        out.append("extern PyTypeObject %s;\n" % inst.type_object)
        out.append("bool %s(std::string& message);\n" % inst.validity_query)
    return "".join(out)


def emit_instantiations(cat, bound, library):
    out = [GENERATED, "// Included by generic/iteration.cpp.\n\n"]
    for inst in cat.bound("Iter", bound):
        form = _form(inst.element, library)["slot"]
        out.append("KAVRIN_GN_ITER(%s, %s)\n" % (inst.tag, form))
    out.append("\n")
    for inst in cat.bound("Iterable", bound):
        assignable = inst.entries.index("btp_IsAssignable") if "btp_IsAssignable" in inst.entries else -1
        out.append("KAVRIN_GN_ITERABLE(%s, %s, %d)\n" % (inst.tag, _iter_slot_function(inst), assignable))
        if inst.python_type:
            out.append("KAVRIN_GN_ITERABLE_WRAPPER(%s, %s)\n" % (inst.tag, _iter_slot_function(inst)))
        if "converter" in inst.roles:
            variant = "TYPED" if inst.python_type else "PLAIN"
            out.append("KAVRIN_GN_ITERABLE_CONVERTER_%s(%s)\n" % (variant, inst.tag))
    return "".join(out)


def emit_module(cat, bound):
    types = _python_types(cat)
    out = [GENERATED, "// Included by generic/generic_module.cpp: the module's types in readying order.\n\n"]
    order = [name for name in cat.data["generic_module"]["type_order"] if name in types and types[name][1] in bound]
    # Every type is declared weak: a kind whose types are not built yet leaves
    # a null address, and the type is simply not in the module.
    for name in order:
        kind, tag = types[name]
        out.append("KAVRIN_GN_MODULE_TYPE_DECL(%s)\n" % _type_object(cat, kind, tag))
    out.append("\nconst GnModuleType kGnModuleTypes[] = {\n")
    for name in order:
        kind, tag = types[name]
        protocols, same_tag = INTERFACES[kind]
        members = ["&" + p for p in protocols]
        for other in same_tag:
            other_name = cat.name("python_type", other, tag)
            if other_name in types:
                members.insert(0, "&" + _type_object(cat, other, tag))
        members += ["nullptr"] * (5 - len(members))
        out.append("    {&%s, {%s}},\n" % (_type_object(cat, kind, tag), ", ".join(members)))
    out.append("};\n")
    return "".join(out)


def emit_callbacks(cat, bound, library):
    cb = cat.data["callbacks"]
    full = set(cb["full_tags"])
    out = [GENERATED, "// Included by generic/element_callbacks.cpp: the 53 per-element tables.\n\n"]
    names = []
    for s in cb["slices"]:
        kind, tag = s["kind"], s["tag"]
        table = cb["kinds"][kind]["table"].replace("<tag>", tag)
        names.append(table)
        macro = {"iterator": "ITER", "list": "LIST", "sequence": "SEQ"}[kind]
        if kind != "iterator" and tag in full:
            macro += "_FULL"
        value = _form(_element(cat, tag)["dotnet"], library)["value"] if tag in bound else None
        if value and macro.endswith("_FULL") and tag != cb["python_object_tag"]:
            # a library class element: its result converter wraps the values .NET hands in
            element = library.get(tag)
            if element is None or element.form != "class" or not element.has_result:
                raise ValueError("the full %s table of %s needs a class element with both converters" % (kind, tag))
            out.append("KAVRIN_GN_CB_%s_CLASS(%s, %s, &%s)\n" % (macro, table, value, element.conv_result))
        elif value:
            out.append("KAVRIN_GN_CB_%s(%s, %s)\n" % (macro, table, value))
        else:
            out.append('KAVRIN_GN_CB_UNBOUND_%s(%s, "%s")\n' % (macro, table, s["element"]))
    out.append("\nvoid* const* const %s[] = {\n" % cb["array"])
    for table in names:
        out.append("    %s,\n" % table)
    out.append("};\n")
    return "".join(out)


CS_HEADER = GENERATED.replace("//", "//", 1) + """// The stand-in interop classes of IEnumerable<T> and IEnumerator<T> over
// the bound element types; the work is done by Kavrin.WrpGen.Generic.GnEnumerations.
using System;
using System.Collections.Generic;
using Kavrin.WrpGen.Interop;
using Kavrin.WrpGen.Runtime;

namespace Kavrin.WrpGen.Generic
{
"""


def _cs_casts(cls, target, entries):
    out = []
    if "btp_TypeOf" in entries:
        out.append("        public static int btp_TypeOf(IntPtr* result) { return InterfaceCasts.TypeOf(N + \"btp_TypeOf\", typeof(%s), result); }\n" % target)
    if "btp_CastTo" in entries:
        out.append("        public static int btp_CastTo(VariantArg* src, IntPtr* result) { return InterfaceCasts.Cast(N + \"btp_CastTo\", typeof(%s), true, src, result); }\n" % target)
    if "btp_CastAs" in entries:
        out.append("        public static int btp_CastAs(VariantArg* src, IntPtr* result) { return InterfaceCasts.Cast(N + \"btp_CastAs\", typeof(%s), false, src, result); }\n" % target)
    if "btp_IsAssignable" in entries:
        out.append("        public static int btp_IsAssignable(VariantArg* src) { return InterfaceCasts.IsAssignable(N + \"btp_IsAssignable\", typeof(%s), src); }\n" % target)
    return "".join(out)


def emit_cs(cat, bound, library):
    out = [CS_HEADER]
    for inst in cat.bound("Iterable", bound):
        form = _form(inst.element, library)
        cls = inst.interop_class.rsplit(".", 1)[1]
        target = "IEnumerable<%s>" % form["cs"]
        out.append("    public static unsafe class %s\n    {\n        const string N = \"%s.\";\n" % (cls, cls))
        out.append("        public static int GetEnumerator(IntPtr handle, GnEnumerations.OutArg* result) "
                   "{ return GnEnumerations.GetEnumerator<%s>(N + \"GetEnumerator\", handle, result); }\n" % form["cs"])
        out.append(_cs_casts(cls, target, inst.entries))
        out.append("    }\n\n")
    for inst in cat.bound("Iter", bound):
        form = _form(inst.element, library)
        cls = inst.interop_class.rsplit(".", 1)[1]
        target = "IEnumerator<%s>" % form["cs"]
        out.append("    public static unsafe class %s\n    {\n        const string N = \"%s.\";\n" % (cls, cls))
        out.append("        public static int MoveNext(IntPtr handle, %s* item) "
                   "{ return GnEnumerations.%s<%s>(N + \"MoveNext\", handle, item); }\n" % (form["cs_slot"], form["cs_move"], form["cs"]))
        out.append(_cs_casts(cls, target, inst.entries))
        out.append("    }\n\n")
    out.append("}\n")
    return "".join(out)


def emit(cat, bound=BOUND_ELEMENT_TAGS, library=None):
    library = library or {}
    bound = frozenset(bound) | frozenset(library)
    return {
        "generic_iteration.gen.h": emit_decls(cat, bound),
        "generic_iteration.gen.inc": emit_instantiations(cat, bound, library),
        "generic_module.gen.inc": emit_module(cat, bound),
        "generic_callbacks.gen.inc": emit_callbacks(cat, bound, library),
        "cs/generic_iteration.gen.cs": emit_cs(cat, bound, library),
    }
