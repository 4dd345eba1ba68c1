"""Emits the generic hosts: one per instantiation, made and bound on first
use from its spec of entry names (generic/generic_host.h does the work)."""

HEADER = """// Generated from generic/catalogue.toml; do not edit.
// The generic host classes: one per instantiation (kind and element tag).
#pragma once

#include "generic/generic_host.h"

"""


def host_line(inst):
    return "KAVRIN_GENERIC_HOST(%s, %d);" % (inst.host_class, len(inst.entries))


def emit(cat):
    h = [HEADER]
    cpp = ['// Generated from generic/catalogue.toml; do not edit.\n',
           '#include "generic_hosts.gen.h"\n\n']
    for kind in cat.kinds:
        h.append("// %s\n" % kind)
        for inst in cat.of_kind(kind):
            h.append(host_line(inst) + "\n")
            names = ", ".join('"%s"' % e for e in inst.entries)
            cpp.append('KAVRIN_GENERIC_HOST_DEFINE(%s, "%s", %s);\n' % (inst.host_class, inst.interop_class, names))
        h.append("\n")
    return {"generic_hosts.gen.h": "".join(h), "generic_hosts.gen.cpp": "".join(cpp)}
