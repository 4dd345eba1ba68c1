"""The one layout of an API description file.

    layout.py [--check] FILE...

Rewrites each file in the canonical layout (or, with --check, lists the files
that are not in it and fails). Comments on lines of their own and table
headers are kept; every key = value is written anew from its parsed value:
on one line when it fits, member declarations one to a line, other long
arrays packed to the width. One blank line precedes each table header and
the comments above it; no line ends in blanks.
"""
import re
import sys
import tomllib

WIDTH = 110
INDENT = "    "
# arrays of member declarations: one line each
LINE_KEYS = ("ctors", "methods", "properties", "statics")


class LayoutError(Exception):
    pass


def string(text):
    out = ['"']
    for ch in text:
        if ch == '"':
            out.append('\\"')
        elif ch == "\\":
            out.append("\\\\")
        elif ch == "\n":
            out.append("\\n")
        elif ch == "\t":
            out.append("\\t")
        elif ord(ch) < 0x20 or ord(ch) == 0x7F:
            out.append("\\u%04X" % ord(ch))
        else:
            out.append(ch)
    out.append('"')
    return "".join(out)


def bare_key(key):
    return key if re.fullmatch(r"[A-Za-z0-9_-]+", key) else string(key)


def inline(value):
    """A value on one line."""
    if isinstance(value, bool):
        return "true" if value else "false"
    if isinstance(value, int):
        return str(value)
    if isinstance(value, str):
        return string(value)
    if isinstance(value, list):
        return "[%s]" % ", ".join(inline(v) for v in value)
    if isinstance(value, dict):
        if not value:
            return "{}"
        return "{ %s }" % ", ".join("%s = %s" % (bare_key(k), inline(v)) for k, v in value.items())
    raise LayoutError("a value of type %s has no layout" % type(value).__name__)


def statement(key, value):
    """`key = value` in the canonical layout (one or more lines)."""
    head = "%s = " % bare_key(key)
    one = head + inline(value)
    if not isinstance(value, list) or not value:
        return one
    if key in LINE_KEYS:
        if len(value) == 1 and len(one) <= WIDTH:
            return one
        return head + "[\n" + "".join("%s%s,\n" % (INDENT, inline(v)) for v in value) + "]"
    if len(one) <= WIDTH:
        return one
    lines, line = [], ""
    for v in value:
        item = inline(v) + ","
        if line and len(INDENT) + len(line) + 1 + len(item) > WIDTH:
            lines.append(line)
            line = ""
        line = item if not line else line + " " + item
    lines.append(line)
    return head + "[\n" + "".join("%s%s\n" % (INDENT, ln) for ln in lines) + "]"


def statements(text, name="<text>"):
    """The file as (kind, text) items: "comment", "blank", "header" and
    "value" (one key = value, possibly over several lines)."""
    items = []
    lines = text.split("\n")
    if lines and lines[-1] == "":
        lines.pop()
    i = 0
    while i < len(lines):
        line = lines[i]
        s = line.strip()
        if not s:
            items.append(("blank", ""))
            i += 1
        elif s.startswith("#"):
            items.append(("comment", s))
            i += 1
        elif s.startswith("["):
            if not re.fullmatch(r"\[\[?[\w.\-]+\]\]?", s):
                raise LayoutError("%s:%d: a table header with more than its name" % (name, i + 1))
            items.append(("header", s))
            i += 1
        else:
            start = i
            depth, i = scan(lines, i, name)
            items.append(("value", "\n".join(lines[start:i])))
    return items


def scan(lines, i, name):
    """The end of the key = value starting on line i: the first line end
    outside strings and brackets. A comment inside a value is refused (it
    would be lost)."""
    depth = 0
    start = i
    while i < len(lines):
        line = lines[i]
        j = 0
        while j < len(line):
            ch = line[j]
            if ch == '"':
                j += 1
                while j < len(line) and line[j] != '"':
                    j += 2 if line[j] == "\\" else 1
            elif ch == "'":
                j = line.index("'", j + 1)
            elif ch in "[{":
                depth += 1
            elif ch in "]}":
                depth -= 1
            elif ch == "#":
                raise LayoutError("%s:%d: a comment after a value; put it on a line of its own above" % (name, i + 1))
            j += 1
        i += 1
        if depth == 0:
            return depth, i
    raise LayoutError("%s:%d: the value does not end" % (name, start + 1))


def format_text(text, name="<text>"):
    out = []
    pending = []  # comments and blanks waiting for the next item

    def flush(before_header):
        # comments keep their place and blank lines collapse to one; a table
        # header, with the comments above it, has one blank line before
        nonlocal pending
        block = []
        for kind, t in pending:
            if kind == "comment":
                block.append(t)
            elif block and block[-1] != "":
                block.append("")
            elif not block and out and out[-1] != "":
                block.append("")
        pending = []
        if before_header:
            while out and out[-1] == "":
                out.pop()
            while block and block[0] == "":
                block.pop(0)
            if out:
                block.insert(0, "")
        out.extend(block)

    for kind, t in statements(text, name):
        if kind in ("blank", "comment"):
            pending.append((kind, t))
        elif kind == "header":
            flush(True)
            out.append(re.sub(r"\s+", "", t))
        else:
            flush(False)
            try:
                parsed = tomllib.loads(t)
            except tomllib.TOMLDecodeError as e:
                raise LayoutError("%s: %s in %r" % (name, e, t[:60]))
            if len(parsed) != 1:
                raise LayoutError("%s: one key = value per statement: %r" % (name, t[:60]))
            (key, value), = parsed.items()
            if isinstance(value, dict) and "." in t.split("=", 1)[0]:
                raise LayoutError("%s: dotted keys have no layout: %r" % (name, t[:60]))
            out.append(statement(key, value))
    while pending and pending[-1][0] == "blank":
        pending.pop()
    flush(False)
    while out and out[-1] == "":
        out.pop()
    result = "\n".join(out) + "\n"
    # the layout keeps the meaning: the file parses to the same data
    if tomllib.loads(result) != tomllib.loads(text):
        raise LayoutError("%s: the layout would change the data" % name)
    return result


def main(argv):
    check = "--check" in argv
    files = [a for a in argv[1:] if a != "--check"]
    bad = []
    for path in files:
        with open(path, encoding="utf-8") as f:
            text = f.read()
        try:
            new = format_text(text, path)
        except LayoutError as e:
            print(e)
            bad.append(path)
            continue
        if new != text:
            if check:
                print("%s: not in the description layout (tools/gen/layout.py rewrites it)" % path)
                bad.append(path)
            else:
                with open(path, "w", encoding="utf-8") as f:
                    f.write(new)
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
