"""The library element types of the generic wrappers that this build binds.

A catalogue element of the "class" form is bound as soon as a description
binds the .NET class of that name as a class (not an interface) with both an
argument and a result converter: its enumerable, enumerator, IList,
ICollection, array, List<T> and read-only collection instantiations are then
emitted like those of the system types, with items crossing as handles
through the class's own converters."""


class LibraryElement(object):
    def __init__(self, tag, cls):
        self.tag = tag
        self.cls = cls
        self.dotnet = cls.dotnet
        self.conv_arg = "wrpPy_conv_py_to_clr_%s_%s" % (cls.key, cls.name)
        self.conv_result = "wrpPy_conv_clr_to_py_%s_%s" % (cls.key, cls.name)
        self.cs = "global::" + cls.dotnet.replace("+", ".")

    @property
    def traits(self):
        return "PyGnElem_Class<&%s, &%s>" % (self.conv_arg, self.conv_result)


# The kinds whose library instantiations are emitted: all seven.
KINDS = ("Iterable", "Iter", "IList", "ICol", "Array", "List", "RoCol")


def find(cat, modules):
    """{tag: LibraryElement} of the bound library element types."""
    classes = {}
    for m in modules:
        if m.stem == "probe_binding":
            continue
        for c in m.classes:
            if c.kind != "interface" and "argument" in c.converters and "result" in c.converters:
                classes[c.dotnet] = c
    out = {}
    for e in cat.elements:
        if e["form"] == "class" and e["dotnet"] in classes:
            out[e["tag"]] = LibraryElement(e["tag"], classes[e["dotnet"]])
    return out


def header(elements, modules):
    """generic_elements.gen.h: the element traits of the library element
    types (PyGnElem_<tag>), over the converters of their bindings."""
    out = ["// Generated; do not edit. The element traits of the bound library element types.\n",
           "#pragma once\n\n#include <Python.h>\n\n#include \"generic/element_kinds.h\"\n#include \"host/interop_abi.h\"\n\n",
           "// The converters of their classes (declared here, not through the modules'\n",
           "// headers, so that this header changes only with the element types).\n"]
    for tag in sorted(elements):
        e = elements[tag]
        out.append("int %s(PyObject* obj, void* out);\n" % e.conv_arg)
        out.append("PyObject* %s(ClrHandle handle);\n" % e.conv_result)
    out.append("\n")
    for tag in sorted(elements):
        e = elements[tag]
        out.append("typedef %s PyGnElem_%s;  // %s\n" % (e.traits, tag, e.dotnet))
    return "".join(out)
