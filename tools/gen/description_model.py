"""The model of the API descriptions: modules, their classes and
enumerations, with the names derived by their rules (.NET full names,
interop classes, entries) and what a type takes from other types' hosts;
the generic instantiations that value types name, from the catalogue.
Member lines are read by member_lines; the references between types are
checked by description_checks."""
import copy
import re

from catalogue import the_catalogue
from member_lines import (DescriptionError, Attempt, Member, Method, ValueType, is_static_attempt, parse_ctors,
                          parse_methods, static_rule)
# the built-in value types (anything else names a bound type), from the registry
from kinds import SYSTEM_BY_DOTNET, VALUE_KINDS, VALUE_TYPES

KINDS = ("class", "class_cast_from", "interface", "static_class")

# The cast entries that end every host, by kind.
CAST_ENTRIES = {
    "class": ["btp_TypeOf", "btp_CastTo", "btp_ReInterpretObj", "btp_CastAs", "btp_IsAssignable"],
    "class_cast_from": ["btp_TypeOf", "btp_CastTo", "btp_CastFrom", "btp_ReInterpretObj", "btp_CastAs",
                        "btp_IsAssignable"],
    "interface": ["btp_TypeOf", "btp_CastTo", "btp_CastAs", "btp_IsAssignable"],
    "static_class": ["btp_TypeOf"],
}

# The wrapper types of kavrin.email._wrpgen that an interface set may name:
# the protocol types of _interop by name, and the generic types of _generic
# by their python_type names of generic/catalogue.toml [names].
PROTOCOL_TYPES = {
    "_IDisposableWrapper": "PyShIDisposableWrapper_Type",
    "_IterableWrapper": "PyShIterableWrapper_Type",
    "_IListWrapper": "PyShIListWrapper_Type",
    "_IColWrapper": "PyShIColWrapper_Type",
}
HEX8 = r"[0-9A-F]{8}"


def _generic_type():
    """The pattern of a generic wrapper type's name, its Python word and tag
    as groups."""
    words = "|".join(the_catalogue().data["kinds"][k]["python_word"] for k in the_catalogue().kinds)
    return the_catalogue().name("python_type").replace("<Word>", "(%s)" % words).replace("<tag>", "(%s)" % HEX8)


GENERIC_TYPE = _generic_type()

# The .NET interfaces that the wrapper types of an interface set stand for
# in the stand-in library (the generic ones over the element of their tag).
WRAPPER_INTERFACES = {
    "_IDisposableWrapper": "System.IDisposable",
    "Iterable": "System.Collections.Generic.IEnumerable<%s>",
    "IList": "System.Collections.Generic.IList<%s>",
    "ICol": "System.Collections.Generic.ICollection<%s>",
}

# .NET names that C# writes by its own keyword in the stand-in library
CS_NAMES = {"System.String": "string"}

# Generic instantiations as value types: "_<Kind>Wrapper_<tag>" names a kind
# of the catalogue (generic/catalogue.toml) closed over the element of that
# tag. An argument crosses through the instantiation's converter, a result
# is wrapped in its Python type; the catalogue says which roles it has.
def generic_wrapper(name):
    """(kind, tag) of a generic wrapper type's name, or None when the name is
    not of that form."""
    g = re.fullmatch(GENERIC_TYPE, name)
    return (the_catalogue().kind_of_word[g.group(1)], g.group(2)) if g else None


def generic_value(name):
    """The catalogue's instantiation that a generic value type names, or
    None when the name is not of the generic form."""
    if not generic_wrapper(name):
        return None
    kind, tag = generic_wrapper(name)
    for inst in the_catalogue().of_kind(kind):
        if inst.tag == tag:
            return inst
    raise DescriptionError("%r names no instantiation of the catalogue" % name)


_GENERIC_KINDS = {}
_INSTANTIATIONS = {}


def generic_kinds():
    """The catalogue's kinds by the .NET generic type that names them in a
    member line: "IEnumerable" (IEnumerable<T>), ..., "[]" (T[])."""
    if not _GENERIC_KINDS:
        kinds = the_catalogue().data["kinds"]
        _GENERIC_KINDS.update((kinds[k]["dotnet"].replace("<T>", "").replace("T[]", "[]"), k)
                              for k in the_catalogue().kinds)
    return _GENERIC_KINDS


def instantiation(kind, tag):
    """The catalogue's instantiation of a kind over the element of a tag, or
    None."""
    if not _INSTANTIATIONS:
        _INSTANTIATIONS.update(((i.kind, i.tag), i) for i in the_catalogue().instantiations)
    return _INSTANTIATIONS.get((kind, tag))


def wrapper_name(inst):
    """The Python wrapper type of an instantiation, "_<Word>Wrapper_<tag>",
    by which the generator names the value type."""
    return inst.name("python_type")


def dotnet_generic(inst):
    """An instantiation in the .NET syntax of the member lines."""
    system = SYSTEM_BY_DOTNET.get(inst.element)
    element = system.kind.name if system else None
    element = element or re.split(r"[.+]", inst.element)[-1]
    written = the_catalogue().data["kinds"][inst.kind]["dotnet"]
    return element + "[]" if written == "T[]" else written.replace("<T>", "<%s>" % element)


def locate(path, table, text):
    """"path:N", where line N of the description file is the first after the
    line `table` (a class's `name = "..."`) that holds `text`, or the path
    alone. Read only for a message."""
    with open(path, encoding="utf-8") as f:
        lines = f.read().split("\n")
    start = next((i for i, ln in enumerate(lines) if ln.strip() == table), 0)
    n = next((i for i in range(start, len(lines)) if text in lines[i]), None)
    return path if n is None else "%s:%d" % (path, n + 1)


class At(object):
    """Where a line of a class's table is, for a message: the file and the
    line number (found only when a message is written), and what it is. The
    line is a member line as written, or the start of a key ("base = ")."""

    def __init__(self, cls, line, what):
        self.cls, self.line, self.what = cls, line, what

    def __str__(self):
        text = self.line if self.line.endswith("= ") else '"%s"' % self.line
        return "%s: %s" % (locate(self.cls.source, 'name = "%s"' % self.cls.name, text), self.what)


class StandinAnswers(object):
    """The stand-in library's answer by argument: when the parameter `param`
    (its .NET name) receives the object of one of its type's static
    attributes, a new object of the .NET class paired with that attribute."""

    def __init__(self, data, where):
        self.where = where
        self.param = data["param"]
        self.answers = [(str(s), str(c)) for s, c in data["answers"]]
        statics = [s for s, _ in self.answers]
        if not self.answers or len(set(statics)) != len(statics):
            raise DescriptionError("%s: the stand-in answers name no static attribute, or one twice" % where)


class InteropNamed(object):
    """The C# namespace and class of a type's interop class name."""

    @property
    def cs_namespace(self):
        return self.interop_class.rsplit(".", 1)[0]

    @property
    def cs_class(self):
        return self.interop_class.rsplit(".", 1)[1]


def interop_class_name(dotnet, name, tag):
    """The rule of interop class names: each namespace segment of the .NET
    name prefixed WrpNs_, the class WrpCs_ with the first eight letters of
    the type's name and its element tag (a nested type's class sits in the
    namespace of its enclosing type)."""
    namespace = dotnet.split("+", 1)[0].rsplit(".", 1)[0]
    return "%s.WrpCs_%s_%s" % (".".join("WrpNs_" + s for s in namespace.split(".")), name[:8], tag)


def check_keys(where, data, *names):
    for key_name in names:
        if not re.fullmatch(HEX8, data[key_name]):
            raise DescriptionError("%s: %s %r is not eight upper-case hex digits" % (where, key_name, data[key_name]))


CLASS_KEYS = {"name", "key", "tag", "kind", "base", "dotnet", "interop_class", "interfaces", "dotnet_base",
              "dotnet_interfaces", "references", "converters", "enclosing", "entry_count", "static_names", "ctors",
              "methods", "properties", "statics", "indexer", "collection", "standin", "property_delete"}
# what deleting a writable property raises (the setter called without a value)
PROPERTY_DELETE = ("AttributeError", "TypeError")


class ClassType(InteropNamed):
    def __init__(self, module, data):
        self.module = module
        self.name = data["name"]
        where = "%s.%s" % (module.name, self.name)
        self.where = where
        unknown = set(data) - CLASS_KEYS
        if unknown:
            raise DescriptionError("%s: unknown keys %s" % (where, sorted(unknown)))
        self.key = data["key"]
        self.tag = data["tag"]
        check_keys(where, data, "key", "tag")
        self.kind = data.get("kind", "class")
        if self.kind not in KINDS:
            raise DescriptionError("%s: unknown kind %r" % (where, self.kind))
        self.base = data.get("base", "")
        # a nested type: the Python name of its enclosing class of this module
        self.enclosing = data.get("enclosing", "")
        # the .NET full name and the interop class: by their rules unless
        # written (name_types() fills them in for nested types)
        self.given_dotnet = data.get("dotnet")
        self.given_interop_class = data.get("interop_class")
        self.dotnet = self.given_dotnet or ("" if self.enclosing else "%s.%s" % (module.namespace, self.name))
        self.interop_class = ""
        self.given_dotnet_base = data.get("dotnet_base", "")
        self.dotnet_base = self.given_dotnet_base
        self.interfaces = list(data.get("interfaces", []))
        self.given_dotnet_interfaces = data.get("dotnet_interfaces")
        self.dotnet_interfaces = []
        self._interfaces_done = False
        self.references = list(data.get("references", []))
        self._read_converters(data)
        self._read_members(data)
        # the iterator slot of the generic enumerable of this element tag (a
        # collection iterates through its element's enumerable)
        wrappers = [generic_wrapper(i) for i in self.interfaces]
        enumerables = [w[1] for w in wrappers if w and w[0] == "Iterable"]
        self.iterable = enumerables[0] if enumerables and not self.collection else ""
        # iterated through the non-generic IEnumerable protocol: enumerable,
        # but neither a collection nor an enumerable of one element tag
        self.iter_protocol = "_IterableWrapper" in self.interfaces and not self.iterable and not self.collection
        # the interfaces whose member functions the type's tables reuse (the
        # interfaces an interface extends; the interfaces of "Name from I"
        # lines), last in its validity references; set when linked
        self.reused_interfaces = []
        self._reuse_done = False
        if self.collection and (self.collection.variant == "icol") != bool(self.indexer):
            raise DescriptionError("%s: an ICollection-only collection has its own indexer, a list has none" % where)
        # __enter__ and __exit__ (the .NET class implements IDisposable)
        self.disposable = "_IDisposableWrapper" in self.interfaces
        self._number_entries(data.get("entry_count"))
        for st in data.get("standin", []):
            self._standin(st)

    def _read_converters(self, data):
        """The converters that exist (by default both, none for a static
        class: no object of it crosses) and what deleting a writable property
        raises."""
        where = self.where
        default = [] if self.kind == "static_class" else ["argument", "result"]
        self.converters = list(data.get("converters", default))
        if "converters" in data and self.converters == default:
            raise DescriptionError("%s: converters = %s is the default of its kind: drop it" % (where, default))
        for conv in self.converters:
            if conv not in ("argument", "result"):
                raise DescriptionError("%s: unknown converter %r" % (where, conv))
        self.property_delete = data.get("property_delete", "AttributeError")
        if self.property_delete not in PROPERTY_DELETE:
            raise DescriptionError("%s: property_delete %r is not one of %s"
                                   % (where, self.property_delete, ", ".join(PROPERTY_DELETE)))

    def _read_members(self, data):
        """The member lines and the item access of the class's table."""
        where = self.where
        self.ctors = parse_ctors(data.get("ctors", []), self.name, where)
        self.methods = parse_methods(data.get("methods", []), where)
        self.properties = [Member(p, where, False) for p in data.get("properties", [])]
        rule = static_rule(data.get("static_names"), where)
        self.statics = [Member(s, where, True, rule) for s in data.get("statics", [])]
        self.indexer = Indexer(data["indexer"], where) if "indexer" in data else None
        self.collection = Collection(data["collection"], where) if "collection" in data else None

    def _number_entries(self, count):
        """The host's entries in their order and each one's slot; `count`:
        the number of entries where the table states it."""
        self.entries = self._entries()
        self.slot = {e: i for i, e in enumerate(self.entries)}
        if len(self.slot) != len(self.entries):
            raise DescriptionError("%s: an entry is given twice" % self.where)
        if count is not None and count != len(self.entries):
            raise DescriptionError("%s: the members give %d host entries, not %d"
                                   % (self.where, len(self.entries), count))

    def _standin(self, data):
        entry = data["entry"]
        if "keeps" in data or "reads" in data:
            self._standin_stream(data, entry)
            return
        for m in self.methods:
            for a in m.attempts:
                if a.entry == entry:
                    a.standin = StandinAnswers(data, "%s %s" % (self.where, entry))
                    return
        raise DescriptionError("%s: stand-in answers for %r, which is no method attempt" % (self.where, entry))

    def _standin_stream(self, data, entry):
        """A constructor that keeps its Stream parameter `keeps` with the new
        object (the stand-in's store owns the Python stream behind it, as a
        library does), or a method that reads the kept stream `reads`."""
        where = "%s %s" % (self.where, entry)
        unknown = set(data) - {"entry", "keeps", "reads"}
        if unknown or ("keeps" in data) == ("reads" in data):
            raise DescriptionError("%s: a stand-in stream table has `entry` and one of `keeps`, `reads`" % where)
        if "keeps" in data:
            a = next((a for a in self.ctors if a.entry == entry), None)
            if a is None or not any(p.dotnet == data["keeps"] and p.type == "Stream" for p in a.params):
                raise DescriptionError("%s: keeps no Stream parameter %r of a constructor" % (where, data["keeps"]))
            a.keeps = data["keeps"]
            return
        a = next((a for m in self.methods for a in m.attempts
                  if a.entry == entry and not a.served_name and not is_static_attempt(m, a)), None)
        kept = {c.keeps for c in self.ctors if c.keeps}
        if a is None or data["reads"] not in kept:
            raise DescriptionError("%s: reads %r, which no constructor keeps, or is no instance method attempt"
                                   % (where, data["reads"]))
        a.reads = data["reads"]

    def _entries(self):
        entries = [c.entry for c in self.ctors]
        for m in self.methods:
            entries += [a.entry for a in m.attempts if not a.served_name]
        for p in self.properties + self.statics:
            entries.append(p.get)
            if p.set:
                entries.append(p.set)
        if self.indexer:
            entries += self.indexer.entries
        return entries + CAST_ENTRIES[self.kind]

    def name_types(self, module):
        """The names that need the other types of the module: a nested
        type's .NET name, the interop class, the stand-in's interfaces."""
        if not self.dotnet:
            outer = module.own_classes.get(self.enclosing)
            if outer is None:
                raise DescriptionError("%s: enclosing type %r is not a class of this module"
                                       % (self.where, self.enclosing))
            outer.name_types(module)
            self.dotnet = "%s+%s" % (outer.dotnet, self.name)
        self.interop_class = self.given_interop_class or interop_class_name(self.dotnet, self.name, self.tag)

    def stand_in_interfaces(self):
        """The .NET interfaces of the stand-in type: those the interface set
        stands for, less those the .NET base has already (IDisposable is
        listed again by a disposable class, which logs its own Dispose)."""
        if self._interfaces_done:
            return self.dotnet_interfaces
        self._interfaces_done = True
        module = self.module
        if self.given_dotnet_interfaces is not None:
            self.dotnet_interfaces = list(self.given_dotnet_interfaces)
            return self.dotnet_interfaces
        elements = {e["tag"]: e["dotnet"] for e in the_catalogue().elements}
        out = []
        for i in self.interfaces:
            g = generic_wrapper(i)
            if i in WRAPPER_INTERFACES:
                out.append(WRAPPER_INTERFACES[i])
            elif i in module.by_name and module.by_name[i].kind == "interface":
                out.append(module.by_name[i].dotnet)
            elif g and g[0] in WRAPPER_INTERFACES:
                out.append(WRAPPER_INTERFACES[g[0]] % elements[g[1]])
        inherited = set(self._inherited_interfaces())
        inherited.discard(WRAPPER_INTERFACES["_IDisposableWrapper"])
        self.dotnet_interfaces = [i for i in out if i not in inherited]
        return self.dotnet_interfaces

    def _inherited_interfaces(self):
        if self.base:
            b = self.module.by_name[self.base]
            return b.stand_in_interfaces() + b._inherited_interfaces()
        g = re.fullmatch(r"System\.Collections\.Generic\.List<(.+)>", self.dotnet_base)
        if g:
            el = {cs: dotnet for dotnet, cs in CS_NAMES.items()}.get(g.group(1), g.group(1))
            return [WRAPPER_INTERFACES[k] % el for k in ("Iterable", "IList", "ICol")]
        return []

    def name_types_written(self):
        """Names the types that the class's lines and keys write as the
        module names them (Module.type_name, Module.value_type)."""
        mod = self.module
        for a in self.ctors:
            at = At(self, a.line, "%s %s" % (self.where, a.entry))
            for p in a.params:
                p.type = mod.value_type(p.type, at)
        for m in self.methods:
            if m.reused_name:
                m.reused_name = mod.type_name(m.reused_name, At(self, "methods = ", self.where), strict=False)
            for a in m.attempts:
                at = At(self, a.line, "%s %s" % (self.where, a.entry))
                a.result = mod.value_type(a.result, at)
                for p in a.params:
                    p.type = mod.value_type(p.type, at)
                if a.served_name:
                    a.served_name = mod.type_name(a.served_name, at, strict=False)
        for p in self.properties + self.statics:
            p.type = mod.value_type(p.type, At(self, p.line, "%s %s" % (self.where, p.get)))
        if self.base:
            self.base = mod.type_name(self.base, At(self, "base = ", self.where), strict=False)
        at = At(self, "interfaces = ", self.where)
        self.interfaces = [mod.type_name(i, at, strict=False) for i in self.interfaces]
        if self.indexer:
            self.indexer.type = mod.type_name(self.indexer.type, At(self, "type = ", self.where), strict=False)
        if self.collection:
            self._name_collection(At(self, "collection = ", self.where))

    def _name_collection(self, at):
        """The collection's element named as the module names it, its tag the
        element's, and the stand-in's .NET base (without a Python base) the
        List<T> of the element."""
        element = self.collection.element
        if element in VALUE_TYPES:
            el = system_element(element)
            if el is None:
                raise DescriptionError("%s: the collection's element %r is no system element type" % (at, element))
            dotnet = el.dotnet
        else:
            element = self.module.type_name(element, at)
            el = self.module.by_name.get(element)
            if el is None:
                raise DescriptionError("%s: the collection's element %r is not a class or interface" % (at, element))
            dotnet = el.dotnet
        self.collection.element, self.collection.tag = element, el.tag
        if self.given_dotnet_base:
            raise DescriptionError("%s: a collection's .NET base is the List<T> of its element: drop dotnet_base" % at)
        if not self.base:
            self.dotnet_base = "System.Collections.Generic.List<%s>" % CS_NAMES.get(dotnet, dotnet)

    # ---- what the type takes from other types' hosts ------------------------------
    def link_reuse(self):
        """Fills in what the type's tables take from other types' hosts: the
        attempts served by a base's host ("... from Base.call_NNN_Name"), the
        methods of an interface it implements ("Name from IThing", at that
        place), and, for an interface, the methods and properties of the
        interfaces it extends (after its own; an own member of the same name
        comes first). Runs once the descriptions are linked."""
        if self._reuse_done:
            return
        self._reuse_done = True
        for m in self.methods:
            for a in m.attempts:
                if a.served_name:
                    self._serve(m, a)
        methods = []
        for m in self.methods:
            if not m.reused_name:
                methods.append(m)
                continue
            ifc = self.module.by_name.get(m.reused_name)
            if ifc is None or ifc.kind != "interface" or m.reused_name not in self.interfaces:
                raise DescriptionError("%s: %s is taken from %r, which is no interface of its interface set"
                                       % (self.where, m.dotnet, m.reused_name))
            ifc.link_reuse()
            src = next((x for x in ifc.methods if x.dotnet == m.dotnet), None)
            if src is None:
                raise DescriptionError("%s: %s has no method %s" % (self.where, ifc.name, m.dotnet))
            methods.append(self._copy_method(src, ifc))
            self._reuses(ifc)
        if self.kind == "interface":
            names = {m.name for m in methods}
            props = {p.name for p in self.properties}
            for i in self.interfaces:
                if i in PROTOCOL_TYPES:
                    continue
                ifc = self.module.by_name.get(i)
                if ifc is None or ifc.kind != "interface":
                    raise DescriptionError("%s: interface %r is not an interface type" % (self.where, i))
                ifc.link_reuse()
                for src in ifc.methods:
                    if src.name not in names:
                        names.add(src.name)
                        methods.append(self._copy_method(src, ifc))
                for p in ifc.properties:
                    if p.name not in props:
                        props.add(p.name)
                        q = copy.copy(p)
                        q.type = self.module.local_name(ifc.module, p.type)
                        q.served_by = p.served_by or ifc
                        self.properties.append(q)
                self._reuses(ifc)
        self.methods = methods

    def _reuses(self, ifc):
        if ifc not in self.reused_interfaces:
            self.reused_interfaces.append(ifc)

    def _serve(self, m, a):
        """An attempt served by a base's host: the base has that attempt as its
        own, with the same parameters (types and keywords) and result."""
        where = "%s %s" % (self.where, a.entry)
        served = self.module.by_name.get(a.served_name)
        if served is None or served.kind == "interface":
            raise DescriptionError("%s: %r is not a bound class" % (where, a.served_name))
        b = self
        while b is not served:
            if not b.base:
                raise DescriptionError("%s: %s is no base of %s" % (where, served.name, self.name))
            nxt = b.module.by_name.get(b.base)
            if nxt is None:
                raise DescriptionError("%s: base %r is not a bound class" % (b.where, b.base))
            b = nxt
        src = next((x for sm in served.methods for x in sm.attempts if x.entry == a.entry and not x.served_name),
                   None)
        if src is None:
            raise DescriptionError("%s: %s has no attempt %s of its own" % (where, served.name, a.entry))
        mine = [(p.keyword, p.type) for p in a.params]
        theirs = [(p.keyword, self.module.local_name(served.module, p.type)) for p in src.params]
        if mine != theirs or a.result != self.module.local_name(served.module, src.result):
            raise DescriptionError("%s: the attempt differs from %s's (parameters %s, result %s)"
                                   % (where, served.name, theirs, src.result))
        a.served_by = served

    def _copy_method(self, src, owner):
        """The method `src` of the interface `owner` in this type's table: its
        attempts served by the host that holds each, its value types named as
        this module names them."""
        if src.static or src.mixed:
            raise DescriptionError("%s: the static method %s of %s is not reused" % (self.where, src.dotnet,
                                                                                      owner.name))
        m = Method(src.dotnet, src.name, [], self.where)
        m.static = m.mixed = False
        m.reused_from = owner
        local = lambda t: self.module.local_name(owner.module, t)  # noqa: E731
        for a in src.attempts:
            params = []
            for p in a.params:
                q = copy.copy(p)
                q.type = local(p.type)
                params.append(q)
            c = Attempt(a.entry, params, local(a.result))
            c.served_by = a.served_by or owner
            c.served_name = c.served_by.qualified
            m.attempts.append(c)
        return m

    @property
    def has_installer(self):
        return bool(self.statics) or any(m.mixed for m in self.methods)

    @property
    def tp_name(self):
        if self.enclosing:
            return "%s.%s.%s" % (self.module.name, self.enclosing, self.name)
        return "%s.%s" % (self.module.name, self.name)

    @property
    def qualified(self):
        return self.tp_name

    def enum_uses(self):
        """(entry, value type, converter the entry needs): arguments need the
        argument converter, results the result converter."""
        for a in self.ctors:
            for p in a.params:
                yield a.entry, p.type, "argument"
        for m in self.methods:
            for a in m.attempts:
                yield a.entry, a.result, "result"
                for p in a.params:
                    yield a.entry, p.type, "argument"
                    if p.type.byref:
                        yield a.entry, p.type, "result"  # the out value
        for p in self.properties + self.statics:
            yield p.get, p.type, "result"
            if p.set:
                yield p.set, p.type, "argument"

    def value_types(self):
        for c in self.ctors:
            for p in c.params:
                yield p.type
        for m in self.methods:
            for a in m.attempts:
                yield a.result
                for p in a.params:
                    yield p.type
        for p in self.properties + self.statics:
            yield p.type
        if self.indexer:
            yield self.indexer.type
        if self.collection:
            yield self.collection.element


def system_element(value_type):
    """The system element type of the generic wrappers that a built-in value
    type names ("Int32": System.Int32), or None."""
    kind = VALUE_KINDS.get(value_type)
    return kind.element if kind else None


class Collection(object):
    """A namespace collection: its list behaviour comes from the generic
    IList, ICollection and IEnumerable wrappers of its element type.
    Written as its element ("Attachment"), or as a table of the element and
    its variant; the tag is the element's (set when the module names its
    types)."""

    def __init__(self, data, where):
        if isinstance(data, str):
            data = {"element": data}
        unknown = set(data) - {"element", "variant"}
        if unknown:
            raise DescriptionError("%s: unknown collection keys %s (its tag is its element's)" % (where, sorted(unknown)))
        self.element = data["element"]
        self.tag = ""
        self.variant = data.get("variant", "ilist")
        # "icol": only an ICollection of the element (item access through the
        # type's own indexer)
        if self.variant not in ("ilist", "icol"):
            raise DescriptionError("%s: unknown collection variant %r" % (where, self.variant))


# The indexer entries, in their fixed order; the ones the runtime serves.
# The widths of an indexer's index as its entries take it.
INDEXER_INDEX = ("Int32", "Int64")
# Item types other than bound classes that an indexer may serve.
INDEXER_VALUE_TYPES = ("String",)


class Indexer(object):
    """Item access through the type's own indexer entries, in their fixed
    order: the item read btp_SqGetItem; the unchecked read
    btp_SqGetItemNoCheck of a sized collection (one that names its length
    function); the item write btp_SqSetItem of a writable indexer."""

    def __init__(self, data, where):
        unknown = set(data) - {"type", "writable", "length", "index"}
        if unknown:
            raise DescriptionError("%s: unknown indexer keys %s" % (where, sorted(unknown)))
        self.type = data["type"]
        # the subscript (square brackets, slices) of a sized collection: the
        # C++ length function it takes the count from (Py_ssize_t (PyObject*))
        self.length = data.get("length", "")
        self.writable = bool(data.get("writable", False))
        self.entries = ["btp_SqGetItem"] + (["btp_SqGetItemNoCheck"] if self.length else []) + \
            (["btp_SqSetItem"] if self.writable else [])
        # the index as the entries take it: "Int32" (an index beyond 32 bits is
        # out of range without a call) or "Int64"
        self.index = data.get("index", "Int32")
        if self.index not in INDEXER_INDEX:
            raise DescriptionError("%s: the indexer's index %r is none of %s" % (where, self.index, INDEXER_INDEX))
        if self.index != "Int32" and self.length:
            raise DescriptionError("%s: the unchecked read of a sized indexer takes a 32-bit index" % where)


# The underlying widths of enumerations: description name -> C++ integer.
ENUM_WIDTHS = {"Int32": "int32_t", "Int64": "int64_t", "Byte": "uint8_t"}
ENUM_RANGES = {"Int32": (-2 ** 31, 2 ** 31 - 1), "Int64": (-2 ** 63, 2 ** 63 - 1), "Byte": (0, 255)}

ENUM_KEYS = {"name", "key", "tag", "dotnet", "interop_class", "base", "width", "converters", "members"}


class Enumeration(InteropNamed):
    """An enumeration: an IntEnum or IntFlag class built from its members."""

    def __init__(self, module, data):
        self.module = module
        self.name = data["name"]
        where = "%s.%s" % (module.name, self.name)
        self.where = where
        unknown = set(data) - ENUM_KEYS
        if unknown:
            raise DescriptionError("%s: unknown keys %s" % (where, sorted(unknown)))
        self.key = data["key"]
        self.tag = data["tag"]
        check_keys(where, data, "key", "tag")
        self.dotnet = data.get("dotnet", "%s.%s" % (module.namespace, self.name))
        self.interop_class = data.get("interop_class", interop_class_name(self.dotnet, self.name, self.tag))
        self.base = data.get("base", "IntEnum")
        self.width = data.get("width", "Int32")
        self.members = [(str(n), int(v)) for n, v in data["members"]]
        # the converters that exist (other modules' members may use only these)
        self.converters = list(data.get("converters", ["argument", "result"]))
        for conv in self.converters:
            if conv not in ("argument", "result"):
                raise DescriptionError("%s: unknown converter %r" % (where, conv))
        if self.base not in ("IntEnum", "IntFlag"):
            raise DescriptionError("%s: base %r is neither IntEnum nor IntFlag" % (where, self.base))
        if self.width not in ENUM_WIDTHS:
            raise DescriptionError("%s: unknown width %r" % (where, self.width))
        if not self.interop_class.rsplit(".", 1)[-1].endswith("_" + self.tag):
            raise DescriptionError("%s: the interop class does not end with the element tag" % where)
        if not self.members:
            raise DescriptionError("%s: an enumeration without members" % where)
        low, high = ENUM_RANGES[self.width]
        seen = set()
        for n, v in self.members:
            if not re.fullmatch(r"[A-Z][A-Z0-9_]*", n):
                raise DescriptionError("%s: member %r is not upper snake case" % (where, n))
            if n in seen:
                raise DescriptionError("%s: member %r is listed twice" % (where, n))
            seen.add(n)
            if not low <= v <= high:
                raise DescriptionError("%s: the value of %r does not fit %s" % (where, n, self.width))

    @property
    def flag(self):
        return self.base == "IntFlag"

    @property
    def c_type(self):
        return ENUM_WIDTHS[self.width]

    @property
    def qualified(self):
        return "%s.%s" % (self.module.name, self.name)


MODULE_KEYS = {"name", "key", "namespace", "root", "init", "children", "wrapper_types", "parts", "class_order",
               "enum_order"}


def ordinal(text):
    """The ordinal order of .NET names (UTF-16 code units)."""
    return text.encode("utf-16-be")


class Module(object):
    def __init__(self, path, data, parts=(), name=None):
        self.path = path
        m = data["module"]
        unknown = set(m) - MODULE_KEYS
        if unknown:
            raise DescriptionError("[module]: unknown keys %s" % sorted(unknown))
        # the name its folder gives, or the one written
        if name is not None and "name" in m:
            raise DescriptionError("[module]: the folder names the module %s: drop name" % name)
        self.name = name or m["name"]
        self.key = m["key"]
        if not re.fullmatch(HEX8, self.key):
            raise DescriptionError("[module]: key %r is not eight upper-case hex digits" % self.key)
        # the .NET namespace of the module's types (their full names follow)
        self.namespace = m.get("namespace", "")
        self.stem = None  # set by load_all: the stem of the generated files
        self.root = bool(m.get("root", False))
        # a library module gets its initialisation function wrpPy_mlit_<key>_<short>
        self.init = bool(m.get("init", True))
        # the child modules by name, in attaching order; load_all names their
        # initialisation functions from their own descriptions
        self.child_names = list(m.get("children", []))
        self.children = []
        self.wrapper_types = list(m.get("wrapper_types", []))
        # the module's types may be described over several files: its parts
        # (beside this one); their [[enum]] and [[class]] tables join this
        # module's
        # (the file of each type: each file of a module is a translation unit)
        self.parts = [p for p, _ in parts]
        files = [(path, data)] + list(parts)
        enum_data = [(e, f) for f, d in files for e in d.get("enum", [])]
        # a file's property_delete is the default of its classes
        class_data = [(dict({k: d[k] for k in ("property_delete",) if k in d}, **c), f)
                      for f, d in files for c in d.get("class", [])]
        for f, part in parts:
            if "module" in part:
                raise DescriptionError("%s: a part of %s has a [module] table" % (f, self.name))
        if (enum_data or class_data) and not self.namespace:
            raise DescriptionError("%s: a module with types names its .NET namespace" % self.name)
        self.enums = [Enumeration(self, e) for e, _ in enum_data]
        self.classes = [ClassType(self, c) for c, _ in class_data]
        for t, (_, f) in zip(self.enums + self.classes, enum_data + class_data):
            t.source = f
        self.by_name = {c.name: c for c in self.classes}
        self.own_classes = dict(self.by_name)
        for c in self.classes:
            c.name_types(self)
        # a fixed order (registration order of the classes, building order of
        # the enumerations) that may name types not described yet; without
        # one, the ordinal order of the .NET names
        self.enums = self._ordered(self.enums, m.get("enum_order"), "enumeration")
        self.classes = self._ordered(self.classes, m.get("class_order"), "class")
        self.enum_by_name = {e.name: e for e in self.enums}
        self.own_enums = dict(self.enum_by_name)
        if len(self.by_name) != len(self.classes) or len(self.enum_by_name) != len(self.enums):
            raise DescriptionError("%s: a type is described twice" % self.name)
        for name in self.enum_by_name:
            if name in self.by_name:
                raise DescriptionError("%s: %r is both an enumeration and a class" % (self.name, name))

    def _ordered(self, items, order, what):
        if order is None:
            return sorted(items, key=lambda it: ordinal(it.dotnet))
        rank = {n: i for i, n in enumerate(order)}
        if len(rank) != len(order):
            raise DescriptionError("%s: the %s order names a type twice" % (self.name, what))
        for it in items:
            if it.name not in rank:
                raise DescriptionError("%s: the %s %r has no place in the module's order" % (self.name, what, it.name))
        return sorted(items, key=lambda it: rank[it.name])

    def link(self, modules):
        """Makes the types of the other modules known under their qualified
        Python names ("kavrin.email.mime.HeaderCollection"), and under their
        short names those whose short name no other module's type has, and
        names the children's initialisation functions."""
        by_module = {m.name: m for m in modules}
        # short name -> the qualified names of the other modules' types
        self.elsewhere = {}
        for other in modules:
            if other is self:
                continue
            for c in other.classes:
                q = c.qualified
                self.by_name[q] = c
                self.elsewhere.setdefault(c.name, []).append(q)
            for e in other.enums:
                q = e.qualified
                self.enum_by_name[q] = e
                self.elsewhere.setdefault(e.name, []).append(q)
        for child in self.child_names:
            full = "%s.%s" % (self.name, child)
            if full not in by_module:
                raise DescriptionError("%s: no description of the child module %s" % (self.name, full))
            sub = by_module[full]
            self.children.append({"name": child, "init": "wrpPy_mlit_%s_%s" % (sub.key, sub.short)})

    def type_name(self, name, where, strict=True):
        """A type as the generator names it in this module, from a name as a
        description writes it: its own types and built-in value types as
        they are, another module's type by its qualified name (written short
        where no other module's type shares the short name)."""
        if name in self.own_classes or name in self.own_enums or name in VALUE_TYPES or "." not in name and (
                name in PROTOCOL_TYPES or re.fullmatch(GENERIC_TYPE, name)):
            return name
        if name in self.by_name or name in self.enum_by_name:
            t = self.by_name.get(name) or self.enum_by_name[name]
            if len(self.elsewhere.get(t.name, ())) == 1 and t.name not in self.own_classes and \
                    t.name not in self.own_enums:
                raise DescriptionError("%s: %s is the only type of that name: write %s" % (where, name, t.name))
            return name
        found = self.elsewhere.get(name, [])
        if len(found) > 1:
            raise DescriptionError("%s: %r is a type of several modules: write one of %s"
                                   % (where, name, ", ".join(sorted(found))))
        if not found:
            if not strict:
                return name  # refused by the check of its use
            raise DescriptionError("%s: unknown value type %r" % (where, name))
        return found[0]

    def value_type(self, t, where):
        """A member's value type named as the generator names it: a generic
        instantiation in the .NET syntax by its wrapper type, the catalogue's
        instantiation of that kind over the element's tag."""
        if t in ("ctor", "void"):
            return t
        if t.generic is None:
            if re.fullmatch(GENERIC_TYPE, t):
                inst = generic_value(t)
                raise DescriptionError("%s: write %s in the .NET syntax, %s" % (where, t, dotnet_generic(inst)))
            return t.named(self.type_name(t, where))
        word, element = t.generic
        kind = generic_kinds().get(word)
        if kind is None:
            raise DescriptionError("%s: %s is no generic kind of the catalogue (%s)"
                                   % (where, t, ", ".join(the_catalogue().data["kinds"][k]["dotnet"]
                                                         for k in the_catalogue().kinds)))
        if element in VALUE_TYPES:
            el = system_element(element)
            tag = el.tag if el else None
        else:
            named = self.type_name(element, where)
            tag = (self.by_name.get(named) or self.enum_by_name.get(named)).tag
        inst = instantiation(kind, tag)
        if inst is None:
            raise DescriptionError("%s: %s is no instantiation of the generic catalogue" % (where, t))
        return t.named(wrapper_name(inst))

    def name_types(self):
        """Names every type that the module's descriptions write (value types,
        bases, interfaces, the types that serve attempts and methods) as the
        generator names it; a refusal names the file and the line."""
        self.wrapper_types = [self.type_name(t, "%s: wrapper_types" % self.path) for t in self.wrapper_types]
        for c in self.classes:
            c.name_types_written()


    def local_name(self, other, name):
        """A value type as the module `other` names it, named as this module
        names it (a bound type of another module by its qualified name)."""
        t = other.by_name.get(name) or other.enum_by_name.get(name)
        if t is None:
            return name if isinstance(name, ValueType) else ValueType(name)
        local = t.name if t.module is self else t.qualified
        if isinstance(name, ValueType):
            # the modifiers stay what the other module wrote
            return ValueType(local + ("?" if name.nullable else ""), form=name.form, byref=name.byref)
        return ValueType(local)


    def home(self, value_type):
        """The module that describes a bound class or enumeration."""
        t = self.by_name.get(value_type) or self.enum_by_name.get(value_type)
        return t.module

    @property
    def short(self):
        return self.name.rsplit(".", 1)[1]
