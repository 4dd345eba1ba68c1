"""The generic instantiation catalogue, read into plain objects."""
import tomllib


class Instantiation(object):
    """One kind closed over one element type."""

    def __init__(self, kind, kind_spec, element, roles, args_only):
        self.kind = kind
        self.tag = element["tag"]
        self.element = element["dotnet"]
        self.form = element["form"]
        self.python_word = kind_spec["python_word"]  # of the type object and Python type names
        self.function_word = kind_spec["function_word"]  # of the function names
        self.roles = roles
        self.args_only = args_only
        self.host_class = kind_spec["host_class"].replace("<tag>", self.tag)
        self.interop_class = "Kavrin.WrpGen.Generic.SiApi%s_%s" % (kind_spec["interop_word"], self.tag)
        self.python_type = kind_spec["python_type"].replace("<tag>", self.tag) if "type" in roles else None
        self.entries = self._entries(kind_spec)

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
        self.kind_of_word = {spec["python_word"]: kind for kind, spec in data["kinds"].items()}
        self.instantiations = []
        for kind in self.kinds:
            spec = data["kinds"][kind]
            for element in self.elements:
                roles = element.get(kind)
                if roles:
                    self.instantiations.append(
                        Instantiation(kind, spec, element, roles, kind in element.get("args_only", [])))

    def of_kind(self, kind):
        return [i for i in self.instantiations if i.kind == kind]

    def bound(self, kind, tags):
        """The instantiations of `kind` whose element type's tag is in `tags`."""
        return [i for i in self.of_kind(kind) if i.tag in tags]


def load(path):
    with open(path, "rb") as f:
        return Catalogue(tomllib.load(f))
