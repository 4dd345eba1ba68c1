"""The generic instantiation catalogue, read into plain objects."""
import os
import tomllib


def fill(pattern, spec=None, kind=None, tag=None, op=None):
    """A name pattern of [names] with the words of a kind (its spec), the
    element tag and the operation put in."""
    if spec is not None:
        pattern = (pattern.replace("<Kind>", kind).replace("<kind>", spec["function_word"])
                   .replace("<word>", spec["interop_word"]).replace("<Word>", spec["python_word"]))
    if tag is not None:
        pattern = pattern.replace("<tag>", tag)
    if op is not None:
        pattern = pattern.replace("<op>", op)
    return pattern


class Instantiation(object):
    """One kind closed over one element type."""

    def __init__(self, kind, kind_spec, element, roles, args_only, patterns):
        self.kind = kind
        self._spec = kind_spec
        self._patterns = patterns
        self.tag = element["tag"]
        self.element = element["dotnet"]
        self.form = element["form"]
        self.python_word = kind_spec["python_word"]  # of the type object and Python type names
        self.function_word = kind_spec["function_word"]  # of the function names
        self.roles = roles
        self.args_only = args_only
        self.host_class = self.name("host_class")
        self.interop_class = self.name("interop_class")
        self.python_type = self.name("python_type") if "type" in roles else None
        self.entries = self._entries(kind_spec)
        self.internal_slots = self.tag in kind_spec.get("internal_slots", ())
        self.own_iter_slot = self.tag in kind_spec.get("own_iter_slot", ())

    def name(self, key, op=None):
        """The name of this instantiation that [names] pattern `key` gives."""
        return fill(self._patterns[key], self._spec, self.kind, self.tag, op)

    @property
    def type_object(self):
        return self.name("type_object")

    @property
    def converter(self):
        return self.name("converter")

    @property
    def validity_query(self):
        return self.name("validity_query")

    @property
    def element_record(self):
        return self.name("element_record")

    def slot(self, op):
        return self.name("slot_function", op)

    def _entries(self, spec):
        # The operations unless the instantiation only checks arguments; then
        # the cast entries when it has a Python type, else the assignability
        # check when it has an argument converter.
        entries = [] if self.args_only else list(spec["operations"])
        if "type" in self.roles:
            entries += spec["cast_entries"]
        elif "converter" in self.roles or self.args_only:
            entries += spec["check_entries"]
        return entries


class Catalogue(object):
    def __init__(self, data):
        self.data = data
        self.kinds = list(data["kinds"])  # the fixed order of the kinds
        self.elements = data["element"]
        self.patterns = data["names"]
        self.kind_of_word = {spec["python_word"]: kind for kind, spec in data["kinds"].items()}
        self.instantiations = []
        for kind in self.kinds:
            spec = data["kinds"][kind]
            for element in self.elements:
                roles = element.get(kind)
                if roles:
                    self.instantiations.append(
                        Instantiation(kind, spec, element, roles, kind in element.get("args_only", []),
                                      self.patterns))

    def name(self, key, kind=None, tag=None, op=None):
        """The name that [names] pattern `key` gives for a kind (by name) and
        element tag, whether or not the catalogue instantiates them."""
        spec = self.data["kinds"][kind] if kind else None
        return fill(self.patterns[key], spec, kind, tag, op)

    def of_kind(self, kind):
        return [i for i in self.instantiations if i.kind == kind]

    def bound(self, kind, tags):
        """The instantiations of `kind` whose element type's tag is in `tags`."""
        return [i for i in self.of_kind(kind) if i.tag in tags]


_LOADED = {}


def load(path):
    """The catalogue read from `path`, once per path."""
    path = os.path.abspath(path)
    if path not in _LOADED:
        with open(path, "rb") as f:
            _LOADED[path] = Catalogue(tomllib.load(f))
    return _LOADED[path]


def the_catalogue():
    """The catalogue of this source tree (generic/catalogue.toml)."""
    root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    return load(os.path.join(root, "generic", "catalogue.toml"))
