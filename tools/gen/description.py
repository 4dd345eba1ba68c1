"""An API description (one TOML file per Python module), read into plain
objects and checked. A member is one line in the .NET declaration syntax;
Python names, entry names and entry lists, .NET full names and interop class
names are derived by their rules and written only where a type or member is
irregular. The format is documented at the head of email/email.toml."""
import copy
import keyword
import os
import re
import tomllib

# Built-in value types (anything else must name a bound type): the registry's
from kinds import SYSTEM_BY_DOTNET, VALUE_KINDS, VALUE_TYPES  # noqa: E402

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
# as "_<Kind>Wrapper_<tag>" (C++: wrpPygn_tyds_<tag>_<Kind>Wrapper).
PROTOCOL_TYPES = {
    "_IDisposableWrapper": "PyShIDisposableWrapper_Type",
    "_IterableWrapper": "PyShIterableWrapper_Type",
    "_IListWrapper": "PyShIListWrapper_Type",
    "_IColWrapper": "PyShIColWrapper_Type",
}
GENERIC_TYPE = r"_(Iterable|Iter|IList|ICol|Array|List|ReadOnlyCol)Wrapper_[0-9A-F]{8}"

# The .NET interfaces that the wrapper types of an interface set stand for
# in the stand-in library (the generic ones over the element of their tag).
WRAPPER_INTERFACES = {
    "_IDisposableWrapper": "System.IDisposable",
    "Iterable": "System.Collections.Generic.IEnumerable<%s>",
    "IList": "System.Collections.Generic.IList<%s>",
    "ICol": "System.Collections.Generic.ICollection<%s>",
}

# .NET names whose snake-case form is a Python keyword, and their
# replacements; any other keyword needs a name of the member's own ("as").
KEYWORD_NAMES = {"from": "from_address", "or": "either"}

HEX8 = r"[0-9A-F]{8}"

# .NET names that C# writes by its own keyword in the stand-in library
CS_NAMES = {"System.String": "string"}


class DescriptionError(Exception):
    pass


# Generic instantiations as value types: "_<Kind>Wrapper_<tag>" names a kind
# of the catalogue (generic/catalogue.toml) closed over the element of that
# tag. An argument crosses through the instantiation's converter, a result
# is wrapped in its Python type; the catalogue says which roles it has.
_CATALOGUE = []


def the_catalogue():
    if not _CATALOGUE:
        import catalogue
        root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
        _CATALOGUE.append(catalogue.load(os.path.join(root, "generic", "catalogue.toml")))
    return _CATALOGUE[0]


def generic_value(name):
    """The catalogue's instantiation that a generic value type names, or
    None when the name is not of the generic form."""
    g = re.fullmatch(GENERIC_TYPE, name)
    if not g:
        return None
    kind = {"ReadOnlyCol": "RoCol"}.get(g.group(1), g.group(1))
    tag = name.rsplit("_", 1)[1]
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
    return "_%sWrapper_%s" % (the_catalogue().data["kinds"][inst.kind]["python_word"], inst.tag)


def dotnet_generic(inst):
    """An instantiation in the .NET syntax of the member lines."""
    system = SYSTEM_BY_DOTNET.get(inst.element)
    element = next((n for n in VALUE_TYPES if system_element(n) is system), None) if system else None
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
    return KEYWORD_NAMES.get(text, text)


def python_name(dotnet, given, where, what, upper=False, rule=None):
    """The Python name of a member or parameter: the naming rule's (or a
    per-class rule's), or the one written after "as", which must differ from
    the rule's and be usable."""
    derived = rule(dotnet, given is not None) if rule else snake_case(dotnet, upper)
    if derived is None:
        # outside the class's own rule (a field without its prefix): the
        # name written after "as"
        return given
    if given is None:
        if keyword.iskeyword(derived):
            raise DescriptionError("%s: the Python name of %s %r is a keyword; give one with \"as\""
                                   % (where, what, dotnet))
        return derived
    if given == derived:
        raise DescriptionError("%s: %s %r: %r follows the naming rule; drop the \"as\"" % (where, what, dotnet, given))
    if upper and rule is None and not given.isidentifier():
        raise DescriptionError("%s: %s %r: %r is no Python name" % (where, what, dotnet, given))
    if not upper and (not given.isidentifier() or keyword.iskeyword(given)):
        raise DescriptionError("%s: %s %r: %r is no usable Python name" % (where, what, dotnet, given))
    return given


# ---- member lines ------------------------------------------------------------------
TYPE = r"[A-Za-z_][\w.]*"
# a value type as written: a generic instantiation in the .NET syntax
# ("IEnumerable<String>", "String[]"); a nullable one ends in "?" ("DateTime?")
VTYPE = r"%s(?:<%s>|\[\])?\??" % (TYPE, TYPE)
NAME = r"[A-Za-z_]\w*"
AS = r"(?:\s+as\s+(\S+))?"
GAP = r"(?:#(\d+)\s+)?"
# the result form of a generic result other than the collection record:
# "exact" (a handle wrapped as exactly the declared wrapper type) or "iface"
# (the interface rule); before the result type
FORM = r"(?:(exact|iface)\s+)?"
# an attempt served by another type's host: " from <Type>.<entry>"
FROM = r"(?:\s+from\s+(%s)\.(call_\d{3}_\w+))?" % TYPE
CTOR_LINE = re.compile(r"%s\((.*)\)$" % GAP)
METHOD_LINE = re.compile(r"%s(static\s+)?%s(%s)\s+(%s)\((.*)\)%s%s$" % (GAP, FORM, VTYPE, NAME, AS, FROM))
# a method of an interface that the class implements, in the class's own table
REUSE_LINE = re.compile(r"(%s)\s+from\s+(%s)$" % (NAME, TYPE))
PROPERTY_LINE = re.compile(r"%s(%s)\s+(%s)\s*\{\s*get;\s*(set;\s*)?\}%s$" % (FORM, VTYPE, NAME, AS))
FIELD_LINE = re.compile(r"%s(%s)\s+(%s);%s$" % (FORM, VTYPE, NAME, AS))
# "out T name" / "ref T name": a by-reference parameter (the out-list form)
PARAM = re.compile(r"(?:(out|ref)\s+)?(%s)\s+(%s)%s$" % (VTYPE, NAME, AS))


class ValueType(str):
    """A value type as a member line writes it: the type's name (the str
    itself, so that every lookup by name works) and its modifiers. A generic
    instantiation written in the .NET syntax keeps its kind and element as
    written (`generic`) until the module names it by its wrapper type
    ("_ListWrapper_CBE911FC"), once every module's types are known."""

    def __new__(cls, written, form=None, byref=None):
        self = str.__new__(cls, written[:-1] if written.endswith("?") else written)
        self.nullable = written.endswith("?")
        self.form = form  # None (the collection record), "exact" or "iface"
        self.byref = byref  # None, "out" or "ref"
        g = re.fullmatch(r"(\w+)<(.+)>|(.+)\[\]", str(self)) if "<" in self or "[" in self else None
        self.generic = (g.group(1) or "[]", g.group(2) or g.group(3)) if g else None
        return self

    def named(self, name):
        """The same value type under another name, its modifiers kept."""
        return ValueType(name + ("?" if self.nullable else ""), form=self.form, byref=self.byref)


class Param(object):
    def __init__(self, text, where):
        g = PARAM.fullmatch(text.strip())
        if not g:
            raise DescriptionError("%s: parameter %r is not \"Type name\" or \"Type name as keyword\"" % (where, text))
        self.type, self.dotnet = ValueType(g.group(2), byref=g.group(1)), g.group(3)
        # a keyword that the library spells against the naming rule
        self.irregular = g.group(4) is not None
        self.keyword = python_name(self.dotnet, g.group(4), where, "parameter")


def parse_params(text, where):
    text = text.strip()
    return [Param(p, where) for p in text.split(",")] if text else []


class Attempt(object):
    def __init__(self, entry, params, result, instance=False, served=None):
        self.entry = entry
        # of a mixed member: the attempt that an object (not the class) calls
        self.instance = instance
        self.params = params
        self.result = result
        # test equipment: what the stand-in library answers when an argument
        # is one of the static attributes of its type
        self.standin = None
        # test equipment: the stream parameter that the stand-in keeps with
        # the new object (a constructor), the kept stream that the stand-in
        # library's method reads to its end (a method)
        self.keeps = None
        self.reads = None
        # an attempt served by another type's host: the type as written, and
        # (once resolved) that type, whose host holds `entry`
        self.served_name = served
        self.served_by = None
        # the member line as written (named in the loader's messages)
        self.line = None


class Numbering(object):
    """The NNN of a group's attempts: 0, 1, 2, ... where "#N" sets the next
    number (a gap in the numbering, as the library's overloads have)."""

    def __init__(self, where):
        self.where = where
        self.next = 0

    def take(self, gap):
        if gap is not None:
            n = int(gap)
            if n < self.next:
                raise DescriptionError("%s: #%d does not follow attempt %03d" % (self.where, n, self.next - 1))
            self.next = n
        n = self.next
        self.next += 1
        return "%03d" % n


def parse_ctors(lines, class_name, where):
    numbers = Numbering(where + " constructors")
    out = []
    for line in lines:
        g = CTOR_LINE.fullmatch(line.strip())
        if not g:
            raise DescriptionError("%s: constructor %r is not \"(parameters)\"" % (where, line))
        out.append(Attempt("ctor_%s_%s" % (numbers.take(g.group(1)), class_name), parse_params(g.group(2), where),
                           "ctor"))
        out[-1].line = line.strip()
    return out


class Method(object):
    """A Python method: the adjacent lines of one .NET name, its attempts."""

    def __init__(self, dotnet, name, rows, where):
        self.dotnet = dotnet
        self.name = name
        statics = [r[0] for r in rows]
        # static, instance, or "mixed" (a static group read from the class, an
        # instance method read from an object: the lines without "static")
        self.mixed = any(statics) and not all(statics)
        self.static = all(statics)
        self.attempts = [Attempt(entry, params, result, instance=self.mixed and not st, served=served)
                         for st, entry, params, result, served, _ in rows]
        for a, row in zip(self.attempts, rows):
            a.line = row[5]
        # a method that is another type's (an interface's): the type as
        # written; its attempts are filled in when the descriptions are linked
        self.reused_name = None
        self.reused_from = None
        served = [a for a in self.attempts if a.served_name]
        if served and (self.mixed or self.static):
            raise DescriptionError("%s: the attempts of %s served by another type's host are instance attempts"
                                   % (where, dotnet))
        if served and len(served) == len(self.attempts):
            raise DescriptionError("%s: every attempt of %s is another type's: the method is that type's "
                                   "(inherited), not one of its own" % (where, dotnet))

    @classmethod
    def reused(cls, dotnet, type_name):
        m = cls(dotnet, None, [], "")
        m.reused_name = type_name
        return m

    @property
    def own(self):
        """Whether the method is the type's own (not another type's served
        through its host)."""
        return self.reused_from is None and not self.reused_name


def parse_methods(lines, where):
    groups = []  # [dotnet, given name, rows, numbering] or a reused Method
    seen = set()
    for line in lines:
        text = line.strip()
        r = REUSE_LINE.fullmatch(text)
        if r:
            if r.group(1) in seen:
                raise DescriptionError("%s: %s is given twice" % (where, r.group(1)))
            seen.add(r.group(1))
            groups.append(Method.reused(r.group(1), r.group(2)))
            continue
        g = METHOD_LINE.fullmatch(text)
        if not g:
            raise DescriptionError("%s: method %r is not \"[static] Result Name(parameters)\", optionally with "
                                   "\" from Type.entry\", or \"Name from Interface\"" % (where, line))
        gap, static, form, result, dotnet, params, given, served, served_entry = g.groups()
        result = ValueType(result, form=form)
        if not groups or isinstance(groups[-1], Method) or groups[-1][0] != dotnet:
            if dotnet in seen:
                raise DescriptionError("%s: the attempts of %s are not adjacent" % (where, dotnet))
            seen.add(dotnet)
            groups.append([dotnet, given, [], Numbering("%s %s" % (where, dotnet))])
        group = groups[-1]
        if given is not None and given != group[1]:
            raise DescriptionError("%s: the attempts of %s give different Python names" % (where, dotnet))
        if served:
            # another type's attempt: its entry is that type's, not numbered here
            if gap is not None:
                raise DescriptionError("%s: an attempt served by %s takes no number of its own" % (where, served))
            if not served_entry.endswith("_" + dotnet):
                raise DescriptionError("%s: %s is no attempt of %s" % (where, served_entry, dotnet))
            entry = served_entry
        else:
            entry = "call_%s_%s" % (group[3].take(gap), dotnet)
        group[2].append((bool(static), entry, parse_params(params, "%s %s" % (where, entry)), result, served, text))
    return [g if isinstance(g, Method) else Method(g[0], python_name(g[0], g[1], where, "method"), g[2], where)
            for g in groups]


class Member(object):
    """An instance property or a static attribute."""

    def __init__(self, line, where, static, rule=None):
        text = line.strip()
        self.line = text
        g = PROPERTY_LINE.fullmatch(text)
        self.field = False
        if g:
            form, self.type, self.dotnet, writable, given = g.groups()
        else:
            g = FIELD_LINE.fullmatch(text) if static else None
            if not g:
                raise DescriptionError("%s: %r is not \"Type Name { get; }\", \"Type Name { get; set; }\"%s"
                                       % (where, line, " or \"Type Name;\"" if static else ""))
            form, self.type, self.dotnet, given = g.groups()
            writable = None
            self.field = True
        self.type = ValueType(self.type, form=form)
        self.static = static
        # static fields: upper snake case (never replaced as keywords: FROM)
        self.name = python_name(self.dotnet, given, where, "static" if static else "property",
                                upper=self.field, rule=rule if self.field else None)
        prefix = "sa_" if static else "_"
        self.get = "get%s%s" % (prefix, self.dotnet)
        self.set = "set%s%s" % (prefix, self.dotnet) if writable else ""
        # a property of an extended interface: that interface, whose host
        # holds the accessors
        self.served_by = None


def static_rule(data, where):
    """A class's own naming rule of its static fields: the .NET name as it
    is, without a prefix that every field has (constants already named in
    upper case, some not identifiers: "7BIT_DISPLAY_NAME")."""
    if not data:
        return None
    unknown = set(data) - {"strip_prefix"}
    if unknown:
        raise DescriptionError("%s: unknown static_names keys %s" % (where, sorted(unknown)))
    prefix = data["strip_prefix"]

    def rule(dotnet, named):
        """The field's name by the rule; None for a field without the
        prefix whose name is written with "as" (named), which the rule
        does not cover."""
        if not dotnet.startswith(prefix):
            if named:
                return None
            raise DescriptionError("%s: the static %r lacks the prefix %r; give its name with \"as\""
                                   % (where, dotnet, prefix))
        return dotnet[len(prefix):]
    return rule


def is_static_attempt(m, a):
    """Whether attempt `a` of method `m` is a static .NET method (the class
    side of a mixed member is)."""
    return m.static or (m.mixed and not a.instance)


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
        # written (resolve() fills them in for nested types)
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
        # by default a static class has none (no object of it crosses)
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
        self.ctors = parse_ctors(data.get("ctors", []), self.name, where)
        self.methods = parse_methods(data.get("methods", []), where)
        self.properties = [Member(p, where, False) for p in data.get("properties", [])]
        rule = static_rule(data.get("static_names"), where)
        self.statics = [Member(s, where, True, rule) for s in data.get("statics", [])]
        self.indexer = Indexer(data["indexer"], where) if "indexer" in data else None
        self.collection = Collection(data["collection"], where) if "collection" in data else None
        # the iterator slot of the generic enumerable of this element tag (a
        # collection iterates through its element's enumerable)
        enumerables = [i.rsplit("_", 1)[1] for i in self.interfaces if re.fullmatch(r"_IterableWrapper_" + HEX8, i)]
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
        self.entries = self._entries()
        self.slot = {e: i for i, e in enumerate(self.entries)}
        if len(self.slot) != len(self.entries):
            raise DescriptionError("%s: an entry is given twice" % where)
        if "entry_count" in data and data["entry_count"] != len(self.entries):
            raise DescriptionError("%s: the members give %d host entries, not %d"
                                   % (where, len(self.entries), data["entry_count"]))
        for st in data.get("standin", []):
            self._standin(st)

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
            g = re.fullmatch(r"_(\w+)Wrapper_(%s)" % HEX8, i)
            if i in WRAPPER_INTERFACES:
                out.append(WRAPPER_INTERFACES[i])
            elif i in module.by_name and module.by_name[i].kind == "interface":
                out.append(module.by_name[i].dotnet)
            elif g and g.group(1) in WRAPPER_INTERFACES:
                out.append(WRAPPER_INTERFACES[g.group(1)] % elements[g.group(2)])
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
    dotnet = {"Bytes": "System.Byte[]", "Stream": "System.IO.Stream"}.get(value_type, "System." + value_type)
    return SYSTEM_BY_DOTNET.get(dotnet)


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

    def resolve(self):
        """Checks every reference."""
        for c in self.classes:
            if c.kind == "interface":
                if c.base or c.ctors or c.statics or c.indexer or c.collection:
                    raise DescriptionError("%s: an interface has no base, no constructor, no statics and no item "
                                           "access" % c.where)
                for i in c.interfaces:
                    if i != "_IDisposableWrapper" and (i in PROTOCOL_TYPES or re.fullmatch(GENERIC_TYPE, i)):
                        raise DescriptionError("%s: an interface's set holds _IDisposableWrapper and the interfaces "
                                               "it extends, not %r" % (c.where, i))
            for i in c.interfaces:
                t = self.by_name.get(i)
                if t is not None and t.kind == "interface" and t.disposable and "_IDisposableWrapper" not in \
                        c.interfaces:
                    raise DescriptionError("%s: %s extends IDisposable: the interface set lists "
                                           "_IDisposableWrapper too" % (c.where, i))
            if c.base and c.base not in self.by_name:
                raise DescriptionError("%s: base %r is not a bound class" % (c.where, c.base))
            if c.collection and c.collection.element not in VALUE_TYPES:
                # a class or an interface (the generic functions of an
                # interface element wrap its items by their run-time type)
                el = self.by_name[c.collection.element]
                if el.kind == "static_class" or "argument" not in el.converters or "result" not in el.converters:
                    raise DescriptionError("%s: the collection's element %r is not a class or interface with both "
                                           "converters" % (At(c, "collection = ", c.where), c.collection.element))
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
            self._check_modifiers(c)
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
            if item and "btp_SqSetItem" in c.indexer.entries and item in self.by_name and \
                    "argument" not in self.by_name[item].converters:
                raise DescriptionError("%s: the indexer writes %s items, which have no argument converter"
                                       % (c.where, item))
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

    def _check_modifiers(self, c):
        """Nullable values are value kinds or enumerations; by-reference
        values are method parameters of a kind with an out slot, an
        enumeration or a class with an argument converter; a result form is
        given only to a generic result that has a Python type; a kind is used
        only in the roles it has."""
        params = [(a.entry, p.type) for m in c.methods for a in m.attempts for p in a.params]
        params += [(a.entry, p.type) for a in c.ctors for p in a.params]
        params += [(p.set, p.type) for p in c.properties + c.statics if p.set]
        results = [(a.entry, a.result) for m in c.methods for a in m.attempts]
        results += [(p.get, p.type) for p in c.properties + c.statics]
        for entry, t in params + results:
            kind = VALUE_KINDS.get(t)
            if t.nullable and not ((kind and kind.nullable) or t in self.enum_by_name):
                raise DescriptionError("%s: %s: %r cannot be nullable" % (c.where, entry, str(t)))
            if t.form and (generic_value(t) is None or "type" not in generic_value(t).roles):
                raise DescriptionError("%s: %s: the result form %r needs a generic result with a Python type"
                                       % (c.where, entry, t.form))
        for entry, t in params:
            kind = VALUE_KINDS.get(t)
            if kind and not kind.argument:
                raise DescriptionError("%s: %s: %s is never an argument" % (c.where, entry, t))
            if t.byref:
                cls = self.by_name.get(t)
                if entry.startswith("ctor_") or entry.startswith("set"):
                    raise DescriptionError("%s: %s: only a method parameter is by reference" % (c.where, entry))
                if t.nullable or not ((kind and kind.byref) or t in self.enum_by_name or (
                        cls and cls.kind in ("class", "class_cast_from") and "argument" in cls.converters)):
                    raise DescriptionError("%s: %s: %r cannot be by reference" % (c.where, entry, str(t)))
        for entry, t in results:
            kind = VALUE_KINDS.get(t)
            if kind and not kind.results:
                raise DescriptionError("%s: %s: %s is never a result" % (c.where, entry, t))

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


def load(path, name=None):
    """One module: its description file and its parts, the other .toml
    files beside it (in ordinal order), each a unit of its own. `name`: the
    module's name where its folder gives it."""
    data = _read(path)
    try:
        base = os.path.dirname(path)
        if "parts" in data["module"]:
            raise DescriptionError("[module]: the parts are the other description files beside it: drop parts")
        beside = sorted(f for f in os.listdir(base) if f.endswith(".toml") and f != os.path.basename(path))
        parts = [(os.path.join(base, p), _read(os.path.join(base, p))) for p in beside]
        return Module(path, data, parts, name)
    except KeyError as e:
        raise DescriptionError("%s: missing key %s" % (path, e))


# The folders of the API descriptions under the source tree: (folder, the
# Python module that the folder's own description describes, or None where
# each description names its module; the extension its modules belong to:
# "email" is compiled into kavrin.email, "probe" is the test probe's
# fixture; the prefix of the stems of their generated files).
ROOTS = (("email", "kavrin.email", "email", ""), ("tests/probe", None, "probe", "probe_"))


def find_descriptions(source):
    """The API descriptions, one per Python module: [(file, stem, module
    name or None, extension)], each folder before the folders inside it,
    these in ordinal order. The description of a folder is its .toml file
    with a [module] table; the folder's other .toml files are its parts.
    Under a root with a module, a folder's path names the module
    (email/clients/imap: kavrin.email.clients.imap). A stem is the root's
    prefix and the module's short name, preceded by its parent's short name
    where another module has that short name (imap_models)."""
    found = []
    for folder, package, extension, prefix in ROOTS:
        top = os.path.join(source, folder)
        for here, dirs, files in os.walk(top):
            dirs.sort()
            tomls = sorted(f for f in files if f.endswith(".toml"))
            if not tomls:
                continue
            heads = []
            for f in tomls:
                with open(os.path.join(here, f), encoding="utf-8") as text:
                    if re.search(r"^\[module\]\s*$", text.read(), re.M):
                        heads.append(f)
            if len(heads) != 1:
                raise DescriptionError("%s: %d of the description files %s have a [module] table, not one"
                                       % (here, len(heads), tomls))
            path = os.path.join(here, heads[0])
            rel = os.path.relpath(here, top)
            name = package if rel == "." else package + "." + rel.replace(os.sep, ".") if package else None
            written = name or _read(path)["module"]["name"]
            found.append([path, prefix, name, extension, written.split(".")])
    shorts = [f[4][-1] for f in found]
    out = []
    for path, prefix, name, extension, parts in found:
        short = parts[-1] if shorts.count(parts[-1]) == 1 else "_".join(parts[-2:])
        out.append((path, prefix + short, name, extension))
    return out


def check_unique(modules):
    """Keys are unique across all descriptions, and so are element tags; a
    type that the generic catalogue lists as an element has its tag."""
    keys, tags = {}, {}
    for m in modules:
        for what, key in [("module " + m.name, m.key)] + [(t.where, t.key) for t in m.classes + m.enums]:
            if key in keys:
                raise DescriptionError("%s and %s share the key %s" % (keys[key], what, key))
            keys[key] = what
        for t in m.classes + m.enums:
            if t.tag in tags:
                raise DescriptionError("%s and %s share the tag %s" % (tags[t.tag], t.where, t.tag))
            tags[t.tag] = t.where
    listed = {e["dotnet"]: e["tag"] for e in the_catalogue().elements}
    for m in modules:
        for t in m.classes + m.enums:
            if t.dotnet in listed and listed[t.dotnet] != t.tag:
                raise DescriptionError("%s: tag %s, but the generic catalogue lists %s with %s"
                                       % (t.where, t.tag, t.dotnet, listed[t.dotnet]))


def in_file(path, e):
    """The error named by the description file, unless a file of its folder
    already names it (a part's member line)."""
    if str(e).startswith(os.path.dirname(path) + os.sep):
        return e
    return DescriptionError("%s: %s" % (path, e))


def load_all(items):
    """[(path, stem) or (path, stem, module name or None, ...)] -> the
    modules, each resolved against all the others."""
    modules = []
    for path, stem, *name in items:
        try:
            m = load(path, name[0] if name else None)
        except DescriptionError as e:
            raise DescriptionError("%s: %s" % (path, e))
        m.stem = stem
        modules.append(m)
    for step in ("link", "names", "interfaces", "reuse", "resolve"):
        for m in modules:
            try:
                if step == "link":
                    m.link(modules)
                elif step == "names":
                    m.name_types()
                elif step == "interfaces":
                    for c in m.classes:
                        c.stand_in_interfaces()
                elif step == "reuse":
                    for c in m.classes:
                        c.link_reuse()
                else:
                    m.resolve()
            except DescriptionError as e:
                raise in_file(m.path, e)
    check_unique(modules)
    return modules
