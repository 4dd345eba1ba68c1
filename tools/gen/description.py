"""An API description (one TOML file per Python module), read into plain
objects and checked: value types known, Python names under the naming rule,
and the host entries that the members yield equal to the transcribed list.
The format is documented at the head of email/email.toml."""
import keyword
import os
import re
import tomllib

KINDS = ("class", "class_cast_from", "interface", "static_class")

# The cast entries that end every host, by kind.
CAST_ENTRIES = {
    "class": ["btp_TypeOf", "btp_CastTo", "btp_ReInterpretObj", "btp_CastAs", "btp_IsAssignable"],
    "class_cast_from": ["btp_TypeOf", "btp_CastTo", "btp_CastFrom", "btp_ReInterpretObj", "btp_CastAs",
                        "btp_IsAssignable"],
    "interface": ["btp_TypeOf", "btp_CastTo", "btp_CastAs", "btp_IsAssignable"],
    "static_class": ["btp_TypeOf"],
}

# Built-in value types (anything else must name a bound class).
VALUE_TYPES = ("void", "String", "Boolean", "Int32", "Int64", "Double", "DateTime", "TimeSpan", "Object", "Stream",
               "Bytes")

# The wrapper types of kavrin.email._wrpgen that an interface set may name:
# the protocol types of _interop by name, and the generic types of _generic
# as "_<Kind>Wrapper_<tag>" (C++: wrpPygn_tyds_<tag>_<Kind>Wrapper).
PROTOCOL_TYPES = {
    "_IDisposableWrapper": "PyShIDisposableWrapper_Type",
    "_IterableWrapper": "PyShIterableWrapper_Type",
    "_IListWrapper": "PyShIListWrapper_Type",
    "_IColWrapper": "PyShIColWrapper_Type",
}
GENERIC_TYPE = r"_(Iterable|Iter|IList|ICol|Array|List|ReadOnlyCol)Wrapper_[0-9A-F]{8}"


# .NET names whose snake-case form is a Python keyword, and their replacements.
KEYWORD_NAMES = {"from": "from_address", "import": "import_from_stream", "or": "either"}


class DescriptionError(Exception):
    pass


# Generic instantiations as value types: "_<Kind>Wrapper_<tag>" names a kind
# of the catalogue (generic/catalogue.toml) closed over the element of that
# tag. An argument crosses through the instantiation's converter, a result
# is wrapped in its Python type; the catalogue says which roles it has.
_CATALOGUE = []


def generic_value(name):
    """The catalogue's instantiation that a generic value type names, or
    None when the name is not of the generic form."""
    g = re.fullmatch(GENERIC_TYPE, name)
    if not g:
        return None
    if not _CATALOGUE:
        import catalogue
        root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
        _CATALOGUE.append(catalogue.load(os.path.join(root, "generic", "catalogue.toml")))
    kind = {"ReadOnlyCol": "RoCol"}.get(g.group(1), g.group(1))
    tag = name.rsplit("_", 1)[1]
    for inst in _CATALOGUE[0].of_kind(kind):
        if inst.tag == tag:
            return inst
    raise DescriptionError("%r names no instantiation of the catalogue" % name)


def snake_case(name, upper=False):
    """The naming rule: breaks before an upper-case letter that follows a
    lower-case letter or a digit, before the last upper-case letter of a run
    that a lower-case letter follows, and before a run of digits that follows
    a lower-case letter when an upper-case letter follows the digits."""
    out = []
    n = len(name)
    for i, ch in enumerate(name):
        if i > 0:
            prev = name[i - 1]
            brk = False
            if ch.isupper() and (prev.islower() or prev.isdigit()):
                brk = True
            elif ch.isupper() and prev.isupper() and i + 1 < n and name[i + 1].islower():
                brk = True
            elif ch.isdigit() and prev.islower():
                j = i
                while j < n and name[j].isdigit():
                    j += 1
                brk = j < n and name[j].isupper()
            if brk and out and out[-1] != "_":
                out.append("_")
        out.append(ch)
    text = "".join(out).lower()
    if upper:
        return text.upper()  # upper-case names are never keywords (FROM stays FROM)
    text = KEYWORD_NAMES.get(text, text)
    if keyword.iskeyword(text):
        raise DescriptionError("the Python name of %r is a keyword without a replacement" % name)
    return text


class Param(object):
    def __init__(self, data, where):
        self.dotnet = data["name"]
        self.keyword = data["keyword"]
        self.type = data["type"]
        # a keyword that the library spells against the naming rule, taken as
        # written (it must then differ from the rule's name, and be usable)
        self.irregular = bool(data.get("irregular", False))
        if self.irregular:
            if snake_case(self.dotnet) == self.keyword:
                raise DescriptionError("%s: keyword %r of parameter %r follows the naming rule; it is not irregular"
                                       % (where, self.keyword, self.dotnet))
            if not self.keyword.isidentifier() or keyword.iskeyword(self.keyword):
                raise DescriptionError("%s: keyword %r of parameter %r is no usable Python name"
                                       % (where, self.keyword, self.dotnet))
        elif snake_case(self.dotnet) != self.keyword:
            raise DescriptionError("%s: keyword %r of parameter %r is not %r"
                                   % (where, self.keyword, self.dotnet, snake_case(self.dotnet)))


class Attempt(object):
    def __init__(self, data, where, result_default):
        self.entry = data["entry"]
        # of a mixed member: the attempt that an object (not the class) calls
        self.instance = bool(data.get("instance", False))
        self.params = [Param(p, "%s %s" % (where, self.entry)) for p in data.get("params", [])]
        self.result = data.get("result", result_default)
        # test equipment: what the stand-in library answers when an argument
        # is one of the static attributes of its type
        self.standin = StandinAnswers(data["standin"], "%s %s" % (where, self.entry)) if "standin" in data else None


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

    def check(self, module, attempt):
        """The parameter is a class-typed one of the attempt, each static an
        object-valued static of that class, each answer a bound class of the
        attempt's result class or derived from it."""
        param = next((p for p in attempt.params if p.dotnet == self.param), None)
        if param is None:
            raise DescriptionError("%s: the stand-in answers name no parameter %r" % (self.where, self.param))
        arg = module.by_name.get(param.type)
        if arg is None or arg.kind not in ("class", "class_cast_from"):
            raise DescriptionError("%s: the stand-in answers' parameter is of no class type" % self.where)
        own = {s.dotnet: s for s in arg.statics}
        result = module.by_name.get(attempt.result)
        if result is None or result.kind not in ("class", "class_cast_from"):
            raise DescriptionError("%s: stand-in answers need a class result" % self.where)
        by_dotnet = {c.dotnet: c for c in module.by_name.values()}
        for static, answer in self.answers:
            if static not in own or own[static].type != param.type:
                raise DescriptionError("%s: %r is no static attribute of %s holding a %s"
                                       % (self.where, static, arg.name, arg.name))
            c = by_dotnet.get(answer)
            while c is not None and c is not result:
                c = c.module.by_name.get(c.base) if c.base else None
            if c is None or by_dotnet[answer].kind not in ("class", "class_cast_from"):
                raise DescriptionError("%s: the answer %r is no bound class of the result type %s"
                                       % (self.where, answer, attempt.result))


class Method(object):
    def __init__(self, data, where):
        self.name = data["name"]
        self.dotnet = data["dotnet"]
        # static: true, false, or "mixed" (a static group read from the class,
        # an instance method read from an object: the attempts marked instance)
        self.mixed = data.get("static") == "mixed"
        self.static = bool(data.get("static", False)) and not self.mixed
        self.attempts = [Attempt(a, where, "void") for a in data["attempt"]]
        if self.mixed and not (any(a.instance for a in self.attempts) and not all(a.instance for a in self.attempts)):
            raise DescriptionError("%s: mixed member %r needs class and instance attempts" % (where, data["name"]))
        if snake_case(self.dotnet) != self.name:
            raise DescriptionError("%s: method %r is not %r" % (where, self.name, snake_case(self.dotnet)))
        if not self.attempts:
            raise DescriptionError("%s: method %r has no attempt" % (where, self.name))


class Member(object):
    """An instance property or a static attribute."""

    def __init__(self, data, where, static):
        self.name = data["name"]
        self.dotnet = data["dotnet"]
        self.type = data["type"]
        self.get = data["get"]
        self.set = data.get("set", "")
        self.static = static
        self.field = bool(data.get("field", False))
        expected = snake_case(self.dotnet, upper=static and self.field)
        if expected != self.name:
            raise DescriptionError("%s: %r is not %r" % (where, self.name, expected))
        prefix = "getsa_" if static else "get_"
        if self.get != prefix + self.dotnet or (self.set and self.set != ("setsa_" if static else "set_") + self.dotnet):
            raise DescriptionError("%s: entries of %r do not follow its .NET name" % (where, self.name))


class InteropNamed(object):
    """The C# namespace and class of a type's interop class name."""

    @property
    def cs_namespace(self):
        return self.interop_class.rsplit(".", 1)[0]

    @property
    def cs_class(self):
        return self.interop_class.rsplit(".", 1)[1]


class ClassType(InteropNamed):
    def __init__(self, module, data):
        self.module = module
        self.name = data["name"]
        self.key = data["key"]
        self.tag = data["tag"]
        self.dotnet = data["dotnet"]
        self.interop_class = data["interop_class"]
        self.kind = data["kind"]
        self.base = data.get("base", "")
        self.dotnet_base = data.get("dotnet_base", "")
        self.interfaces = list(data.get("interfaces", []))
        self.dotnet_interfaces = list(data.get("dotnet_interfaces", []))
        self.references = list(data.get("references", []))
        self.converters = list(data.get("converters", []))
        # a nested type: the Python name of its enclosing class of this module
        self.enclosing = data.get("enclosing", "")
        where = "%s.%s" % (module.name, self.name)
        self.where = where
        if self.kind not in KINDS:
            raise DescriptionError("%s: unknown kind %r" % (where, self.kind))
        for key_name in ("key", "tag"):
            if not re.fullmatch(r"[0-9A-F]{8}", data[key_name]):
                raise DescriptionError("%s: %s %r is not eight upper-case hex digits" % (where, key_name, data[key_name]))
        self.ctors = [Attempt(a, where, "ctor") for a in data.get("ctor", [])]
        self.methods = [Method(m, where) for m in data.get("method", [])]
        self.properties = [Member(p, where, False) for p in data.get("property", [])]
        self.statics = [Member(s, where, True) for s in data.get("static", [])]
        self.indexer = Indexer(data["indexer"], where) if "indexer" in data else None
        self.collection = Collection(data["collection"], where) if "collection" in data else None
        # the iterator slot of the generic enumerable of this element tag
        self.iterable = data.get("iterable", "")
        if self.collection and self.iterable:
            raise DescriptionError("%s: a collection iterates through its element's enumerable" % where)
        if self.collection and (self.collection.variant == "icol") != bool(self.indexer):
            raise DescriptionError("%s: an ICollection-only collection has its own indexer, a list has none" % where)
        # __enter__ and __exit__ (the .NET class implements IDisposable)
        self.disposable = bool(data.get("disposable", False))
        self.transcribed_entries = list(data["entries"])
        self.entries = self._entries()
        if self.entries != self.transcribed_entries:
            raise DescriptionError("%s: the members give the entries %r, the description lists %r"
                                   % (where, self.entries, self.transcribed_entries))
        self.slot = {e: i for i, e in enumerate(self.entries)}
        if len(self.slot) != len(self.entries):
            raise DescriptionError("%s: an entry is listed twice" % where)

    def _entries(self):
        entries = [c.entry for c in self.ctors]
        for m in self.methods:
            entries += [a.entry for a in m.attempts]
        for p in self.properties:
            entries.append(p.get)
            if p.set:
                entries.append(p.set)
        for s in self.statics:
            entries.append(s.get)
            if s.set:
                entries.append(s.set)
        if self.indexer:
            entries += self.indexer.entries
        return entries + CAST_ENTRIES[self.kind]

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
        if self.collection and self.collection.element != "String":
            yield self.collection.element


class Collection(object):
    """A namespace collection: its list behaviour comes from the generic
    IList, ICollection and IEnumerable wrappers of its element type."""

    def __init__(self, data, where):
        self.element = data["element"]
        self.tag = data["tag"]
        self.variant = data.get("variant", "ilist")
        # "icol": only an ICollection of the element (item access through the
        # type's own indexer)
        if self.variant not in ("ilist", "icol"):
            raise DescriptionError("%s: unknown collection variant %r" % (where, self.variant))
        if not re.fullmatch(r"[0-9A-F]{8}", self.tag):
            raise DescriptionError("%s: collection tag %r is not eight upper-case hex digits" % (where, self.tag))


# The indexer entries, in their fixed order; the ones the runtime serves.
INDEXER_ENTRIES = ("btp_SqGetItem", "btp_SqGetItemNoCheck", "btp_SqSetItem")
INDEXER_SERVED = ("btp_SqGetItem", "btp_SqGetItemNoCheck")
# Item types other than bound classes that an indexer may serve.
INDEXER_VALUE_TYPES = ("String",)


class Indexer(object):
    """Item access through the type's own indexer entries."""

    def __init__(self, data, where):
        self.type = data["type"]
        self.entries = list(data["entries"])
        order = [e for e in INDEXER_ENTRIES if e in self.entries]
        if order != self.entries or not self.entries:
            raise DescriptionError("%s: indexer entries %r are not in the order %r" % (where, self.entries, INDEXER_ENTRIES))
        for e in self.entries:
            if e not in INDEXER_SERVED:
                raise DescriptionError("%s: the indexer entry %r has no runtime yet" % (where, e))
        # the subscript (square brackets, slices) of a sized collection: the
        # C++ length function it takes the count from (Py_ssize_t (PyObject*))
        self.length = data.get("length", "")
        if ("btp_SqGetItemNoCheck" in self.entries) != bool(self.length):
            raise DescriptionError("%s: an indexer with btp_SqGetItemNoCheck (the subscript) names its length "
                                   "function, and only such an indexer does" % where)


# The underlying widths of enumerations: description name -> C++ integer.
ENUM_WIDTHS = {"Int32": "int32_t", "Int64": "int64_t", "Byte": "uint8_t"}
ENUM_RANGES = {"Int32": (-2 ** 31, 2 ** 31 - 1), "Int64": (-2 ** 63, 2 ** 63 - 1), "Byte": (0, 255)}


class Enumeration(InteropNamed):
    """An enumeration: an IntEnum or IntFlag class built from its members."""

    def __init__(self, module, data):
        self.module = module
        self.name = data["name"]
        self.key = data["key"]
        self.tag = data["tag"]
        self.dotnet = data["dotnet"]
        self.interop_class = data["interop_class"]
        self.base = data["base"]
        self.width = data["width"]
        self.members = [(str(n), int(v)) for n, v in data["members"]]
        # the converters that exist (other modules' members may use only these)
        self.converters = list(data.get("converters", ["argument", "result"]))
        where = "%s.%s" % (module.name, self.name)
        self.where = where
        for conv in self.converters:
            if conv not in ("argument", "result"):
                raise DescriptionError("%s: unknown converter %r" % (where, conv))
        if self.base not in ("IntEnum", "IntFlag"):
            raise DescriptionError("%s: base %r is neither IntEnum nor IntFlag" % (where, self.base))
        if self.width not in ENUM_WIDTHS:
            raise DescriptionError("%s: unknown width %r" % (where, self.width))
        for key_name in ("key", "tag"):
            if not re.fullmatch(r"[0-9A-F]{8}", data[key_name]):
                raise DescriptionError("%s: %s %r is not eight upper-case hex digits" % (where, key_name, data[key_name]))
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


class Module(object):
    def __init__(self, path, data, parts=()):
        self.path = path
        m = data["module"]
        self.name = m["name"]
        self.key = m["key"]
        self.stem = None  # set by load_all: the stem of the generated files
        self.root = bool(m.get("root", False))
        # a library module gets its initialisation function wrpPy_mlit_<key>_<short>
        self.init = bool(m.get("init", True))
        self.children = list(m.get("children", []))
        if "enumerations" in m:
            raise DescriptionError("[module] enumerations: the enumerations are [[enum]] tables")
        self.wrapper_types = list(m.get("wrapper_types", []))
        # the module's types may be described over several files: [module]
        # parts names the others (beside this one); their [[enum]] and
        # [[class]] tables join this module's
        enum_data = list(data.get("enum", []))
        class_data = list(data.get("class", []))
        for part in parts:
            enum_data += part.get("enum", [])
            class_data += part.get("class", [])
        # [[enum]] tables, in the module's building order
        self.enums = [Enumeration(self, e) for e in enum_data]
        self.classes = [ClassType(self, c) for c in class_data]
        # a fixed order (registration order of the classes, building order of
        # the enumerations) that may name types not described yet
        self.enums = self._ordered(self.enums, m.get("enum_order"), "enumeration")
        self.classes = self._ordered(self.classes, m.get("class_order"), "class")
        self.enum_by_name = {e.name: e for e in self.enums}
        self.by_name = {c.name: c for c in self.classes}
        if len(self.by_name) != len(self.classes) or len(self.enum_by_name) != len(self.enums):
            raise DescriptionError("%s: a type is described twice" % self.name)
        for name in self.enum_by_name:
            if name in self.by_name:
                raise DescriptionError("%s: %r is both an enumeration and a class" % (self.name, name))

    def _ordered(self, items, order, what):
        if order is None:
            return items
        rank = {n: i for i, n in enumerate(order)}
        for it in items:
            if it.name not in rank:
                raise DescriptionError("%s: the %s %r has no place in the module's order" % (self.name, what, it.name))
        return sorted(items, key=lambda it: rank[it.name])

    def resolve(self, modules):
        """Makes the types of the other modules known under their qualified
        Python names ("kavrin.email.mime.HeaderCollection") and checks every
        reference."""
        self.own_classes = dict(self.by_name)
        self.own_enums = dict(self.enum_by_name)
        for other in modules:
            if other is self:
                continue
            for c in other.classes:
                self.by_name[c.qualified] = c
            for e in other.enums:
                self.enum_by_name[e.qualified] = e
        for c in self.classes:
            if c.kind == "interface":
                if c.base or c.interfaces or c.ctors or c.statics:
                    raise DescriptionError("%s: an interface has no base, no interface markers, no constructor "
                                           "and no statics" % c.where)
            if c.base and c.base not in self.by_name:
                raise DescriptionError("%s: base %r is not a bound class" % (c.where, c.base))
            if c.enclosing and c.enclosing not in self.own_classes:
                raise DescriptionError("%s: enclosing type %r is not a class of this module" % (c.where, c.enclosing))
            if c.collection and c.collection.element != "String":
                el = self.by_name.get(c.collection.element)
                if not el or el.kind == "interface" or el.tag != c.collection.tag or \
                        "argument" not in el.converters or "result" not in el.converters:
                    raise DescriptionError("%s: the collection's element %r is not a class of tag %s with both "
                                           "converters" % (c.where, c.collection.element, c.collection.tag))
            for i in c.interfaces:
                if i in PROTOCOL_TYPES or re.fullmatch(GENERIC_TYPE, i):
                    continue  # a wrapper type of kavrin.email._wrpgen
                if i not in self.by_name:
                    raise DescriptionError("%s: interface %r is not an interface type" % (c.where, i))
                if self.by_name[i].kind != "interface":
                    raise DescriptionError("%s: interface %r is not an interface type" % (c.where, i))
            for t in c.value_types():
                if t not in VALUE_TYPES and t not in self.by_name and t not in self.enum_by_name and t != "ctor" \
                        and generic_value(t) is None:
                    raise DescriptionError("%s: unknown value type %r" % (c.where, t))
            self._check_generic_roles(c)
            for m in c.methods:
                for a in m.attempts:
                    if a.standin:
                        a.standin.check(self, a)
            for m in c.methods:
                for a in m.attempts:
                    for p in a.params:
                        if p.type in self.by_name and "argument" not in self.by_name[p.type].converters:
                            raise DescriptionError("%s: %s takes %s, which has no argument converter"
                                                   % (c.where, a.entry, p.type))
            item = c.indexer.type if c.indexer else None
            if item and item not in INDEXER_VALUE_TYPES and (
                    item not in self.by_name or "result" not in self.by_name[item].converters
                    or self.by_name[item].kind == "interface"):
                raise DescriptionError("%s: the indexer's item type %r is not a class with a result converter"
                                       % (c.where, c.indexer.type))
            for p in c.properties + c.statics:
                if p.set and p.type in self.by_name and "argument" not in self.by_name[p.type].converters:
                    raise DescriptionError("%s: %s takes %s, which has no argument converter"
                                           % (c.where, p.set, p.type))
            for entry, t, conv in c.enum_uses():
                if t in self.enum_by_name and conv not in self.enum_by_name[t].converters:
                    raise DescriptionError("%s: %s needs the %s converter of %s, which it does not have"
                                           % (c.where, entry, conv, t))

    def _check_generic_roles(self, c):
        """A generic instantiation taken as an argument needs its converter,
        one returned needs its Python type."""
        taken = [p.type for a in c.ctors for p in a.params]
        taken += [p.type for m in c.methods for a in m.attempts for p in a.params]
        taken += [p.type for p in c.properties + c.statics if p.set]
        given = [a.result for m in c.methods for a in m.attempts] + [p.type for p in c.properties + c.statics]
        for types, role in ((taken, "converter"), (given, "type")):
            for t in types:
                inst = generic_value(t)
                if inst is not None and role not in inst.roles:
                    raise DescriptionError("%s: %s has no %s in the catalogue" % (c.where, t, role))

    def home(self, value_type):
        """The module that describes a bound class or enumeration."""
        t = self.by_name.get(value_type) or self.enum_by_name.get(value_type)
        return t.module

    @property
    def short(self):
        return self.name.rsplit(".", 1)[1]


def _read(path):
    with open(path, "rb") as f:
        return tomllib.load(f)


def load(path):
    """One module (its [module] parts read beside it)."""
    data = _read(path)
    try:
        base = os.path.dirname(path)
        parts = [_read(os.path.join(base, p)) for p in data["module"].get("parts", [])]
        return Module(path, data, parts)
    except KeyError as e:
        raise DescriptionError("%s: missing key %s" % (path, e))


def load_all(items):
    """[(path, stem)] -> the modules, each resolved against all the others."""
    modules = []
    for path, stem in items:
        try:
            m = load(path)
        except DescriptionError as e:
            raise DescriptionError("%s: %s" % (path, e))
        m.stem = stem
        modules.append(m)
    for m in modules:
        try:
            m.resolve(modules)
        except DescriptionError as e:
            raise DescriptionError("%s: %s" % (m.path, e))
    return modules
