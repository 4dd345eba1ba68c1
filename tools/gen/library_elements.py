"""The library element types of the generic wrappers that this build binds.

A catalogue element of the library is bound as soon as a description binds
the .NET type of that name in the element's form: a class (not an
interface) with at least one converter, an interface, or an enumeration.
What its converters allow is switched on: an instantiation whose items
come out (an enumerator, and the enumerable whose iterator it makes) needs
the result converter, the per-element callbacks through which .NET reads a
Python list, sequence or iterator need the argument converter, and the
instantiations that move items both ways (IList, ICollection, the typed
array, List<T> and read-only collection) need both; an instantiation that
only checks arguments needs neither. Items cross in the element's form: a
class as handles through its own converters, an interface as a handle
VariantArg in and a PyObjectOutArg out, an enumeration as its int32 value."""
import copy

from catalogue import the_catalogue


class LibraryElement(object):
    def __init__(self, tag, t, form):
        self.tag = tag
        self.form = form  # "class", "interface" or "enumeration"
        self.cls = t
        self.dotnet = t.dotnet
        self.has_argument = "argument" in t.converters
        self.has_result = "result" in t.converters
        self.conv_arg = "wrpPy_conv_py_to_clr_%s_%s" % (t.key, t.name)
        self.conv_result = "wrpPy_conv_clr_to_py_%s_%s" % (t.key, t.name)
        self.type_object = "wrpPy_tyds_%s_%s" % (t.key, t.name)
        self.cs = "global::" + t.dotnet.replace("+", ".")

    @property
    def record(self):
        """The element record (generic/element_record.h) over the converters
        the type has, or None without any."""
        if not (self.has_argument or self.has_result):
            return None
        conv = "&" + self.conv_arg if self.has_argument else "nullptr"
        if self.form == "interface":
            return "KAVRIN_GN_INTERFACE_ELEMENT(%s, %s, &%s)" % (self.tag, conv, self.type_object)
        to_py = "&" + self.conv_result if self.has_result else "nullptr"
        macro = "KAVRIN_GN_CLASS_ELEMENT" if self.form == "class" else "KAVRIN_GN_ENUM_ELEMENT"
        return "%s(%s, %s, %s)" % (macro, self.tag, conv, to_py)

    def serves(self, inst):
        """Whether this build can emit the instantiation over the element."""
        if inst.args_only:
            return True
        if inst.kind in ("Iter", "Iterable"):
            # an enumerable's iterator is the enumerator of its tag
            return self.has_result
        if inst.kind in ("IList", "ICol"):
            return self.has_argument and self.has_result and self.form in ("class", "interface")
        return self.has_argument and self.has_result and self.form in ("class", "enumeration")

    @property
    def iteration(self):
        """The element record the enumerator reads (None without a result
        converter), the one whose argument form the callbacks hand to .NET
        (None without an argument converter), and the C# forms (element
        type, MoveNext slot and method)."""
        if self.form == "class":
            cs_slot, cs_move = "IntPtr", "MoveNextHandle"
        elif self.form == "interface":
            cs_slot, cs_move = "Kavrin.WrpGen.Testing.ObjectOutArg", "MoveNextInterface"
        else:
            cs_slot, cs_move = "int", "MoveNextEnum"
        record = the_catalogue().name("element_record", tag=self.tag)
        return {"slot": "&" + record if self.has_result else None,
                "value": record if self.has_argument else None,
                "cs": self.cs, "cs_slot": cs_slot, "cs_move": cs_move}

    @property
    def array_form(self):
        """(C# entry argument type, C# codec, C# element type) of the array,
        List<T> and read-only collection entries."""
        if self.form == "enumeration":
            return ("int", "GenericEnumCodec<%s>.Instance" % self.cs, self.cs)
        return ("IntPtr", "GenericCodecs.Handle<%s>.Instance" % self.cs, self.cs)

    @property
    def list_kind(self):
        """The C# element kind of the IList and ICollection entries."""
        return "Interface" if self.form == "interface" else "Class"

    def declarations(self):
        """The converters (and the interface's type object) as C++ declares them."""
        out = []
        if self.form == "interface":
            out.append("extern PyTypeObject %s;\n" % self.type_object)
        if self.has_argument:
            out.append("int %s(PyObject* obj, void* out);\n" % self.conv_arg)
        if self.has_result:
            arg = {"class": "ClrHandle handle", "interface": "const PyObjectOutArg& arg"}.get(
                self.form, "%s value" % getattr(self.cls, "c_type", "int32_t"))
            out.append("PyObject* %s(%s);\n" % (self.conv_result, arg))
        return "".join(out)


# The kinds whose library instantiations are emitted: all seven.
KINDS = ("Iterable", "Iter", "IList", "ICol", "Array", "List", "RoCol")


def find(cat, modules):
    """{tag: LibraryElement} of the bound library element types."""
    types = {}
    for m in modules:
        if m.stem == "probe_binding":
            continue
        for c in m.classes:
            if c.kind == "interface":
                types[c.dotnet] = (c, "interface")
            elif c.converters:
                types[c.dotnet] = (c, "class")
        for e in m.enums:
            types[e.dotnet] = (e, "enumeration")
    out = {}
    for e in cat.elements:
        t = types.get(e["dotnet"])
        if t and t[1] == e["form"]:
            out[e["tag"]] = LibraryElement(e["tag"], t[0], t[1])
    return out


def serves(library, inst):
    """Whether an instantiation can be emitted: a system element's always,
    a library element's as its converters allow."""
    return inst.tag not in library or library[inst.tag].serves(inst)


def served(cat, library):
    """The catalogue without the instantiations that the bound library
    element types cannot serve (the emitters see only what they emit)."""
    view = copy.copy(cat)
    view.instantiations = [i for i in cat.instantiations if serves(library, i)]
    return view


def header(elements, modules):
    """generic_elements.gen.h: the element records of the library element
    types (generic/catalogue.toml [names] element_record), over the converters of their bindings."""
    out = ["// Generated; do not edit. The element records of the bound library element types.\n",
           "#pragma once\n\n#include <Python.h>\n\n#include <cstdint>\n\n#include \"generic/element_record.h\"\n"
           "#include \"host/interop_abi.h\"\n#include \"interop/object_values.h\"\n\n",
           "// The converters of their types (declared here, not through the modules'\n",
           "// headers, so that this header changes only with the element types).\n"]
    for tag in sorted(elements):
        out.append(elements[tag].declarations())
    out.append("\n")
    for tag in sorted(elements):
        e = elements[tag]
        if e.record:
            out.append("%s;  // %s\n" % (e.record, e.dotnet))
    return "".join(out)
