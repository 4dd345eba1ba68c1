"""The grammar of an API description's member lines: a constructor, method,
property or static written in the .NET declaration syntax, read into its
attempts, parameters and value types, with the naming rule that derives the
Python names from the .NET ones. What the lines name is checked against the
other types once the descriptions are linked (description_checks)."""
import keyword
import re

# .NET names whose snake-case form is a Python keyword, and their
# replacements; any other keyword needs a name of the member's own ("as").
KEYWORD_NAMES = {"from": "from_address", "or": "either"}


class DescriptionError(Exception):
    pass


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
