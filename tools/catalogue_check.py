#!/usr/bin/env python3
"""Checks generic/catalogue.toml, the catalogue of generic instantiations.

Prints the figures of the catalogue and verifies them against the fixed
totals below, then checks the catalogue's internal consistency: unique tags
and names, the pairing of Iterable and Iter, the entry lists that follow from
the roles, the Python types of the readying order, and the callback slices.
Exit status 0 when all holds, 1 on any mismatch (every problem is printed),
2 when the file cannot be read.

Usage: catalogue_check.py [path/to/catalogue.toml]

Needs Python 3.11 or newer (tomllib); on an older Python it says so and
exits 0 without checking.
"""
import os
import re
import sys

KINDS = ("Iterable", "Iter", "IList", "ICol", "Array", "List", "RoCol")
ROLES = ("host", "type", "converter")

ELEMENTS = 95
HOSTS = {"Iterable": 90, "Iter": 90, "IList": 52, "ICol": 53, "Array": 33, "List": 17, "RoCol": 1}
TYPES = {"Iterable": 8, "Iter": 90, "IList": 6, "ICol": 4, "Array": 26, "List": 17, "RoCol": 1}
CONVERTERS = {"Iterable": 13, "Iter": 0, "IList": 4, "ICol": 0, "Array": 18, "List": 1, "RoCol": 0}
TOTAL_HOSTS, TOTAL_TYPES, TOTAL_CONVERTERS = 336, 152, 36
SLICES = 53

# how many host classes of a kind carry each entry list (by the names of the
# parts that make it up)
ENTRY_LISTS = {
    "Iterable": {("operations",): 72, ("operations", "check_entries"): 10, ("operations", "cast_entries"): 8},
    "Iter": {("operations", "cast_entries"): 90},
    "IList": {("operations",): 43, ("operations", "cast_entries"): 6, ("operations", "check_entries"): 2,
              ("check_entries",): 1},
    "ICol": {("operations",): 49, ("operations", "cast_entries"): 4},
    "Array": {("operations", "cast_entries"): 26, ("check_entries",): 7},
    "List": {("operations", "cast_entries"): 17},
    "RoCol": {("operations", "cast_entries"): 1},
}

# the instantiations that only check arguments: (kind, element type)
CHECK_ONLY = {
    ("Array", "Kavrin.Email.Tools.Logging.Appender"), ("Array", "Kavrin.Email.Tools.Logging.LogEntry"),
    ("Array", "Kavrin.Email.MailMessage"), ("Array", "System.Guid"), ("Array", "System.Int32"),
    ("Array", "System.IO.Stream"), ("Array", "System.Object"), ("IList", "Kavrin.Email.Tools.Search.MailQuery"),
}

SYSTEM_TAGS = {
    "System.String": "CBE911FC", "System.Int32": "A4A29720", "System.Int64": "E7C32114",
    "System.DateTime": "9F8DCB2C", "System.Object": "F372CE9B", "System.Guid": "59F49626",
    "System.IO.Stream": "D28651D3", "System.Byte[]": "292EBAD0",
}
FORMS = {"class": 85, "interface": 1, "enumeration": 1, "system": 8}

CALLBACK_KINDS = ("iterator", "list", "sequence")
CALLBACK_TABLES = {"iterator": 15, "list": 19, "sequence": 19}
CALLBACK_FUNCTIONS = 85
FULL_TAGS = ("E83D3B68", "9DFA7BB7", "843649AD", "F372CE9B")

TAG_RE = re.compile(r"[0-9A-F]{8}\Z")
TYPE_RE = re.compile(r"_(\w+?)Wrapper_([0-9A-F]{8})\Z")

DEFAULT_PATH = os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, "generic", "catalogue.toml")


class Checker(object):
    def __init__(self):
        self.problems = []

    def fail(self, message):
        self.problems.append(message)

    def expect(self, what, got, want):
        if got != want:
            self.fail("%s: %r, expected %r" % (what, got, want))


def python_type_name(kinds, kind, tag):
    return "_%sWrapper_%s" % (kinds[kind]["python_word"], tag)


def check_kinds(c, kinds):
    c.expect("kinds, in order", list(kinds), list(KINDS))
    for kind in KINDS:
        k = kinds.get(kind)
        if k is None:
            continue
        for key, want in (("host_classes", HOSTS[kind]), ("python_types", TYPES[kind]),
                          ("converters", CONVERTERS[kind])):
            c.expect("kinds.%s.%s" % (kind, key), k.get(key), want)
        cast = k.get("cast_entries", [])
        if not cast or cast[-1] != "btp_IsAssignable":
            c.fail("kinds.%s.cast_entries do not end with btp_IsAssignable" % kind)
        if k.get("check_entries") not in ([], ["btp_IsAssignable"]):
            c.fail("kinds.%s.check_entries: %r" % (kind, k.get("check_entries")))


def check_elements(c, kinds, elements):
    c.expect("element types", len(elements), ELEMENTS)
    tags, names = {}, {}
    for e in elements:
        tag, name = e.get("tag", ""), e.get("dotnet", "")
        if not TAG_RE.match(tag):
            c.fail("%s: tag %r is not eight upper-case hex digits" % (name, tag))
        if tag in tags:
            c.fail("tag %s shared by %s and %s" % (tag, tags[tag], name))
        if name in names:
            c.fail("element type %s listed twice" % name)
        tags[tag], names[name] = name, e
        for key in e:
            if key not in ("dotnet", "tag", "form", "args_only") and key not in KINDS:
                c.fail("%s: unknown key %r" % (name, key))
        for kind in KINDS:
            roles = e.get(kind)
            if roles is None:
                continue
            if [r for r in ROLES if r in roles] != roles or "host" not in roles:
                c.fail("%s: %s roles %r (want a subset of %r, in that order, with host)" % (name, kind, roles, ROLES))
            if "converter" in roles and CONVERTERS[kind] == 0:
                c.fail("%s: the %s kind has no argument converters" % (name, kind))
        for kind in e.get("args_only", []):
            if e.get(kind) != ["host", "converter"]:
                c.fail("%s: args_only %s has roles %r (want host and converter only)" % (name, kind, e.get(kind)))
        has_type = any("type" in e.get(kind, []) for kind in KINDS)
        if ("Iterable" in e) != ("Iter" in e):
            c.fail("%s: Iterable and Iter do not come in a pair" % name)
        if has_type and "Iterable" not in e:
            c.fail("%s: has a Python type but no Iterable instantiation" % name)

    keys = [e.get("dotnet", "").lower() for e in elements]
    if keys != sorted(keys):
        c.fail("element types are not sorted by .NET name")
    for name, tag in sorted(SYSTEM_TAGS.items()):
        got = names.get(name, {}).get("tag")
        c.expect("tag of %s" % name, got, tag)
    forms = {}
    for e in elements:
        forms[e.get("form")] = forms.get(e.get("form"), 0) + 1
    c.expect("element forms", forms, FORMS)
    for name, form in (("Kavrin.Email.Tools.Logging.IAppender", "interface"),
                       ("Kavrin.Email.Calendar.Recurrences.CalendarDay", "enumeration")):
        c.expect("form of %s" % name, names.get(name, {}).get("form"), form)

    counts = {role: {kind: 0 for kind in KINDS} for role in ROLES}
    lists = {kind: {} for kind in KINDS}
    check_only = set()
    for e in elements:
        for kind in KINDS:
            roles = e.get(kind)
            if roles is None:
                continue
            for role in roles:
                if role in counts:
                    counts[role][kind] += 1
            if "type" in roles:
                parts = ("operations", "cast_entries")
            elif kind in e.get("args_only", []):
                parts = ("check_entries",)
                check_only.add((kind, e.get("dotnet")))
            elif "converter" in roles:
                parts = ("operations", "check_entries")
            else:
                parts = ("operations",)
            lists[kind][parts] = lists[kind].get(parts, 0) + 1

    print("element types     %d" % len(elements))
    for role, title, want, total in (("host", "host classes", HOSTS, TOTAL_HOSTS),
                                     ("type", "Python types", TYPES, TOTAL_TYPES),
                                     ("converter", "arg converters", CONVERTERS, TOTAL_CONVERTERS)):
        got = counts[role]
        print("%-17s %d (%s)" % (title, sum(got.values()),
                                 ", ".join("%s %d" % (k, got[k]) for k in KINDS if got[k] or want[k])))
        c.expect(title + " per kind", got, want)
        c.expect(title + " in all", sum(got.values()), total)
        for kind in KINDS:
            if kind in kinds:
                declared = kinds[kind].get({"host": "host_classes", "type": "python_types",
                                            "converter": "converters"}[role])
                c.expect("%s of %s against its kinds table" % (title, kind), got[kind], declared)
    c.expect("instantiations that only check arguments", sorted(check_only), sorted(CHECK_ONLY))
    for kind in KINDS:
        c.expect("entry lists of %s" % kind, lists[kind], ENTRY_LISTS[kind])
    return tags


def check_type_order(c, kinds, elements, order):
    declared = set()
    for e in elements:
        for kind in KINDS:
            if "type" in e.get(kind, []) and kind in kinds:
                declared.add(python_type_name(kinds, kind, e["tag"]))
    c.expect("Python types in the type order", len(order), TOTAL_TYPES)
    seen = set()
    for name in order:
        if name in seen:
            c.fail("type order: %s listed twice" % name)
        seen.add(name)
        if name not in declared:
            c.fail("type order: %s is not a Python type of any element" % name)
    for name in sorted(declared - seen):
        c.fail("type order: %s is missing" % name)
    print("type order        %d" % len(order))


def check_callbacks(c, callbacks, tags):
    slices = callbacks.get("slices", [])
    kinds = callbacks.get("kinds", {})
    c.expect("callback kinds", sorted(kinds), sorted(CALLBACK_KINDS))
    c.expect("full tags", callbacks.get("full_tags"), list(FULL_TAGS))
    c.expect("callback slices", len(slices), SLICES)
    per_kind = {kind: [] for kind in CALLBACK_KINDS}
    functions = 0
    for number, s in enumerate(slices):
        where = "slice %s" % s.get("slice")
        c.expect("number of slice %d" % number, s.get("slice"), number)
        kind, tag = s.get("kind"), s.get("tag")
        if tag not in tags:
            c.fail("%s: unknown tag %r" % (where, tag))
        elif s.get("element") != tags[tag]:
            c.fail("%s: tag %s is %s, not %s" % (where, tag, tags[tag], s.get("element")))
        if kind not in kinds:
            c.fail("%s: unknown kind %r" % (where, kind))
            continue
        per_kind[kind].append(tag)
        table = kinds[kind]
        want = table.get("full_entries", table.get("entries")) if tag in FULL_TAGS else table.get("entries")
        c.expect("%s: entries" % where, s.get("entries"), want)
        functions += len(s.get("entries", []))
    got = {kind: len(per_kind[kind]) for kind in CALLBACK_KINDS}
    print("callback slices   %d (%s; %d functions)"
          % (len(slices), ", ".join("%s %d" % (k, got[k]) for k in CALLBACK_KINDS), functions))
    c.expect("callback tables per kind", got, CALLBACK_TABLES)
    c.expect("callback functions", functions, CALLBACK_FUNCTIONS)
    for kind in CALLBACK_KINDS:
        if len(set(per_kind[kind])) != len(per_kind[kind]):
            c.fail("a tag has two %s tables" % kind)
    split = CALLBACK_TABLES["iterator"] + CALLBACK_TABLES["list"]
    head = [s.get("kind") for s in slices[:split]]
    tail = [s.get("kind") for s in slices[split:]]
    if "sequence" in head or set(tail) - {"sequence"}:
        c.fail("slices 0-%d must hold the iterator and list tables, %d-%d the sequence tables"
               % (split - 1, split, SLICES - 1))
    c.expect("tags of the sequence tables", per_kind["sequence"], per_kind["list"])
    positions = {}
    for number, s in enumerate(slices[:split]):
        positions.setdefault(s.get("tag"), []).append(number)
    for tag, where in sorted(positions.items()):
        if len(where) == 2 and where[1] != where[0] + 1:
            c.fail("the iterator and list tables of %s are not next to each other" % tag)


def main(argv):
    if sys.version_info < (3, 11):
        print("catalogue_check: Python %d.%d has no tomllib; the catalogue needs Python 3.11 or newer to be checked"
              " (not checked)" % sys.version_info[:2])
        return 0
    import tomllib

    path = argv[1] if len(argv) > 1 else DEFAULT_PATH
    try:
        with open(path, "rb") as f:
            data = tomllib.load(f)
    except (OSError, tomllib.TOMLDecodeError) as e:
        print("catalogue_check: cannot read %s: %s" % (path, e))
        return 2

    c = Checker()
    kinds = data.get("kinds", {})
    elements = data.get("element", [])
    check_kinds(c, kinds)
    tags = check_elements(c, kinds, elements)
    check_type_order(c, kinds, elements, data.get("generic_module", {}).get("type_order", []))
    check_callbacks(c, data.get("callbacks", {}), tags)

    if c.problems:
        for problem in c.problems:
            print("MISMATCH: " + problem)
        print("catalogue_check: %d problem(s) in %s" % (len(c.problems), os.path.normpath(path)))
        return 1
    print("catalogue_check: %s is consistent" % os.path.normpath(path))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
