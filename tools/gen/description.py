"""An API description (one TOML file per Python module), read into plain
objects and checked. A member is one line in the .NET declaration syntax;
Python names, entry names and entry lists, .NET full names and interop class
names are derived by their rules and written only where a type or member is
irregular. The format is documented at the head of email/email.toml.

This module finds the descriptions in the folder tree and loads them: the
member lines are read by member_lines, the modules and their types are
description_model's, the checks across them description_checks'. The names
that the emitters and tests use are importable from here."""
import os
import re
import tomllib

from description_checks import check_module, check_unique
from description_model import (PROTOCOL_TYPES, Enumeration, Module, generic_value,  # noqa: F401
                               interop_class_name, the_catalogue)
from kinds import VALUE_TYPES  # noqa: F401
from member_lines import DescriptionError, is_static_attempt, snake_case  # noqa: F401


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
    for step in ("link", "names", "interfaces", "reuse", "check"):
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
                    check_module(m)
            except DescriptionError as e:
                raise in_file(m.path, e)
    check_unique(modules)
    return modules
