"""Import of the sibling modules (version checks, capsules), the version
attribute type, and the stand-in sibling modules themselves."""
import json
import os
import shutil
import tempfile
import unittest

import kavrin
import support
from support import clean_env, run_python

PKG_DIR = os.path.dirname(os.path.abspath(kavrin.__file__))

DEP = "Unable to import module dependencies. Cannot import the %s module. "
NOT_FOUND = DEP + "The module not found or errors occurred while initializing it."
NO_VERSION = DEP + "The %s module found does not have 'VERSION' attribute to check version compatibility."
NO_THRESHOLD = (DEP + "The %s module found does not have 'BACKWARD_COMPATIBILITY_THRESHOLD' attribute "
                "to check version compatibility.")
TOO_LOW = (DEP + "The %s module found has a version ('%s') that is lower than the referenced version of "
           "that module ('23.5.0.0').")
NOT_COMPATIBLE = (DEP + "The installed version of the module ('%s') is not compatible with the referenced vesion "
                  "of the module ('23.5.0.0'). The installed version of the module is not compatible with the "
                  "module versions < '%s'. Update dendend module 'kavrin.email' to a latest version.")
INIT_ERROR = "One or more errors occurred while loading the module 'kavrin.email' (%d)"
MORROW, TESSEL = "kavrin.morrow", "kavrin.tessel"

# Imports kavrin.email (after `pre`) and prints the exception chain as JSON:
# [type name, message, cause is context] for the error and each __cause__.
IMPORT_CHAIN = r"""
import json
%s
try:
    import kavrin.email
except BaseException as e:
    chain = []
    while e is not None:
        chain.append([type(e).__name__, str(e), e.__cause__ is e.__context__])
        e = e.__cause__
    print(json.dumps(chain))
else:
    print(json.dumps("imported"))
"""


def import_chain(env, pre=""):
    """The exception chain of `import kavrin.email` in a fresh interpreter, and
    the host library's request log of that run."""
    fd, log_path = tempfile.mkstemp(prefix="kavrin-host-log-")
    os.close(fd)
    try:
        result = run_python(IMPORT_CHAIN % pre, env=clean_env(KAVRIN_STANDIN_LOG=log_path, **env))
        with open(log_path) as f:
            log = f.read()
    finally:
        os.unlink(log_path)
    lines = result.stdout.strip().splitlines()
    if result.returncode != 0 or not lines:
        raise AssertionError(result)
    return json.loads(lines[-1]), log


@unittest.skipUnless(os.path.exists(os.path.join(support.SOURCE_DIR, "email")), "no kavrin.email")
class SiblingImportFailures(unittest.TestCase):
    """Every refused sibling fails the import with one ImportError naming the
    code, caused by the sibling error, before the .NET host is touched."""

    LOOKALIKE = ("import kavrin.morrow as m\n"
                 "m.VERSION = type('kavrin.morrow._ModuleVersionType', (), {})()")

    # (environment, code run before the import, code, [ImportError text of the
    #  cause, then (type, text) of the cause's cause or None])
    CASES = [
        ({"KAVRIN_STANDIN_MORROW": "version=23.4.9.9"}, "", -1009,
         [TOO_LOW % (MORROW, MORROW, "23.4.9.9"), None]),
        ({"KAVRIN_STANDIN_MORROW": "threshold=23.5.0.1"}, "", -1009,
         [NOT_COMPATIBLE % (MORROW, "23.5.0.0", "23.5.0.1"), None]),
        ({"KAVRIN_STANDIN_MORROW": "no_version"}, "", -1009, [NO_VERSION % (MORROW, MORROW), None]),
        ({"KAVRIN_STANDIN_MORROW": "no_threshold,version=99.0.0.0"}, "", -1009,
         [NO_THRESHOLD % (MORROW, MORROW), None]),
        # attributes that are not version objects count as missing (not read)
        ({"KAVRIN_STANDIN_MORROW": "version_not_object"}, "", -1009, [NO_VERSION % (MORROW, MORROW), None]),
        ({"KAVRIN_STANDIN_MORROW": "threshold_not_object"}, "", -1009, [NO_THRESHOLD % (MORROW, MORROW), None]),
        ({}, LOOKALIKE, -1009, [NO_VERSION % (MORROW, MORROW), None]),
        ({"KAVRIN_STANDIN_MORROW": "fail"}, "", -1009,
         [NOT_FOUND % MORROW, ["ImportError", "kavrin.morrow stand-in asked to fail"]]),
        ({"KAVRIN_STANDIN_MORROW": "no_capsule=kavrin.morrow._C_APIT_Enum"}, "", -1009,
         ["can't import capsule 'kavrin.morrow._C_APIT_Enum'", None]),
        ({"KAVRIN_STANDIN_MORROW": "no_capsule=kavrin.morrow._C_APIT_Object"}, "", -1009,
         ["can't import capsule 'kavrin.morrow._C_APIT_Object'", None]),
        ({"KAVRIN_STANDIN_MORROW": "no_capsule=kavrin.morrow._C_APIT_Type"}, "", -1009,
         ["can't import capsule 'kavrin.morrow._C_APIT_Type'", None]),
        ({"KAVRIN_STANDIN_TESSEL": "version=23.4.9.9"}, "", -1008,
         [TOO_LOW % (TESSEL, TESSEL, "23.4.9.9"), None]),
        ({"KAVRIN_STANDIN_TESSEL": "fail"}, "", -1008,
         [NOT_FOUND % TESSEL, ["ImportError", "kavrin.tessel stand-in asked to fail"]]),
        ({"KAVRIN_STANDIN_TESSEL": "no_capsule=kavrin.tessel._C_APIF"}, "", -1008,
         ["can't import capsule 'kavrin.tessel._C_APIF'", None]),
    ]

    def check_chain(self, chain, code, cause_text, inner):
        self.assertEqual(chain[0], ["ImportError", INIT_ERROR % code, True])
        self.assertEqual(chain[1][:2], ["ImportError", cause_text])
        self.assertTrue(chain[1][2], "cause is also the context")
        if inner is None:
            # a missing capsule is chained to the attribute error; a version
            # refusal replaces the attribute error and stands alone
            if "capsule" in cause_text:
                self.assertEqual(chain[2][0], "AttributeError")
            else:
                self.assertEqual(len(chain), 2, chain)
        else:
            self.assertEqual(chain[2][:2], inner)

    def test_refused_siblings(self):
        for env, pre, code, (cause_text, inner) in self.CASES:
            with self.subTest(env=env, pre=pre):
                chain, log = import_chain(env, pre)
                self.check_chain(chain, code, cause_text, inner)
                self.assertNotIn("load", log.split(), "the host was started")

    def test_missing_morrow(self):
        tmp = tempfile.mkdtemp(prefix="kavrin-nomorrow-")
        try:
            pkg = os.path.join(tmp, "kavrin")
            os.mkdir(pkg)
            for entry in os.listdir(PKG_DIR):
                if not entry.startswith("morrow.") and entry != "__pycache__":
                    os.symlink(os.path.join(PKG_DIR, entry), os.path.join(pkg, entry))
            chain, log = import_chain({"PYTHONPATH": tmp})
        finally:
            shutil.rmtree(tmp)
        self.check_chain(chain, -1009, NOT_FOUND % MORROW,
                         ["ModuleNotFoundError", "No module named 'kavrin.morrow'"])
        self.assertNotIn("load", log.split())

    def test_bounds_are_inclusive(self):
        chain, _ = import_chain({"KAVRIN_STANDIN_MORROW": "version=23.5.0.0,threshold=23.5.0.0",
                                 "KAVRIN_STANDIN_TESSEL": "version=23.5.0.0,threshold=23.5.0.0"})
        self.assertEqual(chain, "imported")


VERSION_PROBE = r"""
import json, kavrin.email as m
V, T, VT = m.VERSION, m._BACKWARD_COMPATIBILITY_THRESHOLD, m._ModuleVersionType
out = {
    "types": [type(V) is VT, type(T) is VT, VT.__module__ + "." + VT.__name__],
    "str": [str(V), str(T)], "repr": repr(V),
    "fields": [V.major, V.minor, V.patch, V.sub, V.view, T.major, T.minor],
    "order": [V > T, T < V, V >= V, V <= V, V == V, V != T, T >= V],
    "tuple": [V == (23, 2, 1, 0), V != (23, 2, 1, 0), V.__eq__((23, 2, 1, 0)) is NotImplemented],
    "hash": [hash(V), hash(T)],
}
def raises(fn):
    try:
        fn()
    except TypeError:
        return True
    return False
def subclass():
    class Sub(VT):
        pass
out["refused"] = [raises(lambda: V < (23,)), raises(VT), raises(subclass)]
try:
    V.major = 1
except AttributeError:
    out["readonly"] = True
print(json.dumps(out))
"""


def fnv1a(*parts):
    h = 2166136261
    for part in parts:
        for byte in (part & 0xFFFFFFFF).to_bytes(4, "little"):
            h = ((h ^ byte) * 16777619) & 0xFFFFFFFF
    h = h - (1 << 32) if h >= 1 << 31 else h
    return -2 if h == -1 else h


@unittest.skipUnless(os.path.exists(os.path.join(support.SOURCE_DIR, "email")), "no kavrin.email")
class VersionAttributes(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        result = run_python(VERSION_PROBE)
        if result.returncode != 0:
            raise AssertionError(result)
        cls.out = json.loads(result.stdout.strip().splitlines()[-1])

    def test_attributes_and_text(self):
        self.assertEqual(self.out["types"], [True, True, "kavrin.email._ModuleVersionType"])
        self.assertEqual(self.out["str"], ["23.2.1.0", "22.6.0.0"])
        self.assertEqual(self.out["repr"], "<kavrin.email._ModuleVersionType: 23.2.1.0>")
        self.assertEqual(self.out["fields"], [23, 2, 1, 0, "23.2.1.0", 22, 6])
        self.assertTrue(self.out["readonly"])

    def test_comparison_and_hash(self):
        self.assertEqual(self.out["order"], [True, True, True, True, True, True, False])
        # foreign operands: NotImplemented, so == is False and ordering raises
        self.assertEqual(self.out["tuple"], [False, True, True])
        self.assertEqual(self.out["hash"], [fnv1a(23, 2, 1, 0), fnv1a(22, 6, 0, 0)])

    def test_not_constructible_nor_subclassable(self):
        self.assertEqual(self.out["refused"], [True, True, True])


STANDIN_PROBE = r"""
import json, io, kavrin.morrow as mo, kavrin.tessel as te, kavrin.quillon as qu
out = {}
for m in (mo, te, qu):
    out[m.__name__] = [type(m.VERSION).__name__, repr(m.VERSION), str(m._BACKWARD_COMPATIBILITY_THRESHOLD)]
out["capsules"] = [repr(mo._C_APIT_Enum).split('"')[1], repr(mo._C_APIT_Object).split('"')[1],
                   repr(mo._C_APIT_Type).split('"')[1], repr(te._C_APIF).split('"')[1]]
item = object()
r = te._make_cast_result(5, item)
del item
out["cast"] = [r.status, type(r.value).__name__, te._make_cast_result(0).value is None, type(r).__name__]
b = qu.BytesAsStream(b"abc")
out["stream"] = [isinstance(b, io.BufferedIOBase), b.read().decode(), qu.BytesAsStream.__module__]
print(json.dumps(out))
"""


class StandinSiblings(unittest.TestCase):
    def probe(self, **env):
        result = run_python(STANDIN_PROBE, env=clean_env(**env))
        if result.returncode != 0:
            raise AssertionError(result)
        return json.loads(result.stdout.strip().splitlines()[-1])

    def test_defaults(self):
        out = self.probe()
        for name in ("morrow", "tessel", "quillon"):
            self.assertEqual(out["kavrin." + name], ["_ModuleVersionType",
                                                     "<kavrin.%s._ModuleVersionType: 23.5.0.0>" % name, "22.6.0.0"])
        self.assertEqual(out["capsules"], ["kavrin.morrow._C_APIT_Enum", "kavrin.morrow._C_APIT_Object",
                                           "kavrin.morrow._C_APIT_Type", "kavrin.tessel._C_APIF"])
        # the cast result keeps its own reference to the value
        self.assertEqual(out["cast"], [5, "object", True, "CastOpResult"])
        self.assertEqual(out["stream"], [True, "abc", "kavrin.quillon"])

    def test_controls(self):
        code = ("import kavrin.quillon as q\n"
                "print(q.VERSION, getattr(q, '_BACKWARD_COMPATIBILITY_THRESHOLD', None))")
        result = run_python(code, env=clean_env(KAVRIN_STANDIN_QUILLON="version=24.1.2.3, no_threshold"))
        self.assertEqual(result.stdout.split(), ["24.1.2.3", "None"], result)
        result = run_python("import kavrin.quillon", env=clean_env(KAVRIN_STANDIN_QUILLON="version=1.2"))
        self.assertIn("ValueError: kavrin.quillon stand-in: bad version setting '1.2'", result.stderr)


class MorrowValuesOwnTheirHandles(support.HandleChecks, unittest.TestCase):
    def test_each_value_frees_its_handle(self):
        import kavrin.email as email
        import kavrin._probe as probe
        message = email.mapi.MapiMessage()
        iterable = probe.adopt(probe.new_enumerable(0), email._wrpgen._interop._IterableWrapper)
        strings = probe.wrap_collection(probe.new_generic_collection(0, []),
                                        probe.generic_list_types()["_IListWrapper_CBE911FC"])
        cases = [("get_type of a class instance", message.get_type, "Type"),
                 ("_type_of of a class", email.mapi.MapiMessage._type_of, "Type"),
                 ("get_type of a protocol wrapper", iterable.get_type, "Type"),
                 ("_type_of of a protocol type", type(iterable)._type_of, "Type"),
                 ("get_type of a generic wrapper", strings.get_type, "Type"),
                 ("get_type of an enumeration member", email.MailPriority.HIGH.get_type, "Type"),
                 ("_type_of of an enumeration", email.MailPriority._type_of, "Type"),
                 ("_as_uni_enum", email.MailPriority.HIGH._as_uni_enum, "Enum")]
        self.note_handles()
        for name, call, kind in cases:
            with self.subTest(name):
                values = [call() for _ in range(3)]
                self.assertEqual([v.kind for v in values], [kind] * 3)
                self.assertEqual(probe.live_handles(), self.live + 3)
                del values
                self.assertHandlesBack()


if __name__ == "__main__":
    unittest.main()
