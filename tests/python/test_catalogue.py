"""The catalogue of generic instantiations (generic/catalogue.toml): its
figures and consistency, through tools/catalogue_check.py, and that check's
detection of broken catalogues.

The catalogue is TOML and needs tomllib (Python 3.11+): under an older
interpreter the check runs in the newest Python 3.11+ found under pyenv."""
import contextlib
import glob
import importlib.util
import io
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

SOURCE_DIR = os.environ.get("KAVRIN_SOURCE_DIR") or os.path.normpath(
    os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, os.pardir))
CATALOGUE = os.path.join(SOURCE_DIR, "generic", "catalogue.toml")
CHECKER = os.path.join(SOURCE_DIR, "tools", "catalogue_check.py")
PYENV_VERSIONS = "/root/.pyenv/versions"


def newest_python_with_tomllib():
    """The interpreter of the newest pyenv Python >= 3.11, or None."""
    found = []
    for exe in glob.glob(os.path.join(PYENV_VERSIONS, "3.*", "bin", "python3.*")):
        m = re.match(r"(\d+)\.(\d+)\.(\d+)$", os.path.basename(os.path.dirname(os.path.dirname(exe))))
        if m and os.path.basename(exe) == "python%s.%s" % m.group(1, 2) and os.access(exe, os.X_OK):
            version = tuple(int(x) for x in m.groups())
            if version >= (3, 11):
                found.append((version, exe))
    return max(found)[1] if found else None


def run_check(path):
    """Runs the check on the catalogue at `path`: (exit status, output)."""
    if sys.version_info >= (3, 11):
        spec = importlib.util.spec_from_file_location("catalogue_check", CHECKER)
        module = importlib.util.module_from_spec(spec)
        spec.loader.exec_module(module)
        out = io.StringIO()
        with contextlib.redirect_stdout(out):
            status = module.main([CHECKER, path])
        return status, out.getvalue()
    python = newest_python_with_tomllib()
    if python is None:
        raise unittest.SkipTest("no Python 3.11 or newer to read the catalogue with")
    # -I: none of this interpreter's PYTHON* variables reach the other one
    proc = subprocess.Popen([python, "-I", CHECKER, path], stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    out, _ = proc.communicate(timeout=120)
    return proc.returncode, out.decode("utf-8", "replace")


class CatalogueTest(unittest.TestCase):
    def test_catalogue_is_consistent(self):
        status, out = run_check(CATALOGUE)
        self.assertEqual(status, 0, out)
        for line in ("element types     95",
                     "host classes      336 (Iterable 90, Iter 90, IList 52, ICol 53, Array 33, List 17, RoCol 1)",
                     "Python types      152 (Iterable 8, Iter 90, IList 6, ICol 4, Array 26, List 17, RoCol 1)",
                     "arg converters    36 (Iterable 13, IList 4, Array 18, List 1)",
                     "type order        152",
                     "callback slices   53 (iterator 15, list 19, sequence 19; 85 functions)"):
            self.assertIn(line, out.splitlines())

    # (what is broken, text replaced in the catalogue, its replacement, message expected)
    BROKEN = [
        ("two element types share a tag",
         'tag       = "4B61A1AE"', 'tag       = "CF27EED4"',
         "tag CF27EED4 shared by Kavrin.Email.AlternateView and Kavrin.Email.Amp.AmpImage"),
        ("a tag is not upper-case hex",
         'tag       = "0CE54B68"', 'tag       = "0ce54b68"', "is not eight upper-case hex digits"),
        ("a Python type is dropped from an element",
         'tag       = "0C54E233"\nform      = "class"\nIterable  = ["host"]\nIter      = ["host", "type"]',
         'tag       = "0C54E233"\nform      = "class"\nIterable  = ["host"]\nIter      = ["host"]',
         "Python types per kind"),
        ("an Iter instantiation without its Iterable",
         'tag       = "C3139974"\nform      = "class"\nIterable  = ["host"]\n',
         'tag       = "C3139974"\nform      = "class"\n',
         "Kavrin.Email.Attachment: Iterable and Iter do not come in a pair"),
        ("an argument-only instantiation not marked so",
         'IList     = ["host", "converter"]\nargs_only = ["IList"]', 'IList     = ["host", "converter"]',
         "instantiations that only check arguments"),
        ("the type order names an undeclared type",
         '"_IterWrapper_3F93F448",', '"_IterWrapper_3F93F449",',
         "type order: _IterWrapper_3F93F449 is not a Python type of any element"),
        ("the type order lists a type twice",
         '"_IterWrapper_C2048F13",', '"_IterWrapper_3F93F448",',
         "type order: _IterWrapper_3F93F448 listed twice"),
        ("a callback slice names an unknown tag",
         'tag = "734068E4", element', 'tag = "734068E5", element', "slice 6: unknown tag '734068E5'"),
        ("a callback slice names the wrong element type",
         '{ slice = 25, kind = "list",     tag = "59F49626", element = "System.Guid",',
         '{ slice = 25, kind = "list",     tag = "59F49626", element = "System.Int32",',
         "slice 25: tag 59F49626 is System.Guid, not System.Int32"),
        ("a full list table with one entry",
         '"System.Object",                                           entries = ["get_item", "set_item", "add", '
         '"insert", "remove", "contains", "index_of"]',
         '"System.Object",                                           entries = ["get_item"]',
         "slice 29: entries"),
        ("a slice misnumbered",
         '{ slice = 51,', '{ slice = 52,', "number of slice 51"),
        ("a sequence table among the iterator and list tables",
         '{ slice = 33, kind = "list",    ', '{ slice = 33, kind = "sequence",',
         "slices 0-33 must hold the iterator and list tables, 34-52 the sequence tables"),
    ]

    def test_broken_catalogues_are_reported(self):
        with open(CATALOGUE, encoding="utf-8") as f:
            text = f.read()
        folder = tempfile.mkdtemp(prefix="kavrin-catalogue-")
        self.addCleanup(shutil.rmtree, folder)
        for what, old, new, message in self.BROKEN:
            with self.subTest(what):
                self.assertEqual(text.count(old), 1, "the catalogue no longer holds %r once" % old)
                path = os.path.join(folder, "catalogue.toml")
                with open(path, "w", encoding="utf-8") as f:
                    f.write(text.replace(old, new))
                status, out = run_check(path)
                self.assertEqual(status, 1, out)
                self.assertIn(message, out)

    def test_unreadable_catalogue(self):
        folder = tempfile.mkdtemp(prefix="kavrin-catalogue-")
        self.addCleanup(shutil.rmtree, folder)
        path = os.path.join(folder, "catalogue.toml")
        with open(path, "w") as f:
            f.write("[element\n")
        status, out = run_check(path)
        self.assertEqual(status, 2, out)
        self.assertIn("cannot read", out)


if __name__ == "__main__":
    unittest.main()
