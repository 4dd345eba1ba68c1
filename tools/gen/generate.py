"""The binding generator: reads the API descriptions and writes the C++ and
C# that the build compiles. Run by the build, never by hand; its output goes
to the build tree and is not committed.

    generate.py SOURCE_DIR OUT_DIR
    generate.py --list SOURCE_DIR

Writes only files whose text changed, so an unchanged description rebuilds
nothing. Emitters return {relative path: text}; C# files go under cs/ and are
listed in cs_sources.rsp for the interop assembly's compiler. With --list,
prints the API descriptions that the folder tree holds, one a line (file
under the source tree, stem of its generated files, extension), for the
build.
"""
import os
import sys

if sys.version_info < (3, 11):
    sys.exit("the generator needs Python 3.11 or newer (tomllib)")

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import catalogue  # noqa: E402
import description  # noqa: E402
import emit_bindings  # noqa: E402
import emit_generic_arrays  # noqa: E402
import emit_generic_hosts  # noqa: E402
import emit_generic_iteration  # noqa: E402
import emit_generic_lists  # noqa: E402
import emit_standin  # noqa: E402
import library_elements  # noqa: E402



def write_if_changed(path, text):
    try:
        with open(path, encoding="utf-8") as f:
            if f.read() == text:
                return False
    except FileNotFoundError:
        pass
    os.makedirs(os.path.dirname(path), exist_ok=True)
    # A name of this process's own: two runs of the generator (two build
    # targets asking for the same outputs) never write one temporary file.
    tmp = "%s.%d.tmp" % (path, os.getpid())
    with open(tmp, "w", encoding="utf-8") as f:
        f.write(text)
    os.replace(tmp, path)
    return True


def main(argv):
    if len(argv) != 3:
        sys.exit(__doc__)
    if argv[1] == "--list":
        try:
            found = description.find_descriptions(argv[2])
        except description.DescriptionError as e:
            sys.exit(str(e))
        for path, stem, _, extension in found:
            print(os.path.relpath(path, argv[2]).replace(os.sep, "/"), stem, extension)
        return 0
    source, out = argv[1], argv[2]
    cat = catalogue.load(os.path.join(source, "generic", "catalogue.toml"))
    try:
        items = description.find_descriptions(source)
        modules = description.load_all(items)
    except description.DescriptionError as e:
        sys.exit(str(e))
    # the library element types whose classes the descriptions bind
    library = library_elements.find(cat, modules)
    outputs = {"generic_elements.gen.h": library_elements.header(library, modules)}
    # the generic emitters see the instantiations the bound element types serve
    cat = library_elements.served(cat, library)
    outputs.update(emit_generic_hosts.emit(cat))
    outputs.update(emit_generic_iteration.emit(cat, library=library))
    outputs.update(emit_generic_arrays.emit(cat, library=library))
    outputs.update(emit_generic_lists.emit(cat, library=library))
    # The member template instances that several units of the runtime core
    # (the modules of kavrin.email) use are compiled once, in the instances
    # unit; the first pass finds them.
    core = [m for m, (_, _, _, extension) in zip(modules, items) if extension == "email"]
    uses = {}
    for module in core:
        uses.update(emit_bindings.emit_units(module, os.path.relpath(module.path, source), module.stem, source)[1])
    shared = emit_bindings.shared_instances(uses)
    outputs[emit_bindings.INSTANCES_UNIT] = emit_bindings.instances_unit(shared)
    for module in modules:
        rel = os.path.relpath(module.path, source)
        outputs.update(emit_bindings.emit(module, rel, module.stem, source, shared if module in core else ()))
        outputs.update(emit_standin.emit(module, rel, module.stem, cat))
    for name, text in outputs.items():
        write_if_changed(os.path.join(out, name), text)
    # The C# files (cs/...) are compiled into the interop assembly through
    # this response file.
    cs = sorted(os.path.join(out, name) for name in outputs if name.endswith(".cs"))
    write_if_changed(os.path.join(out, "cs_sources.rsp"), "".join('"%s"\n' % path for path in cs))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
