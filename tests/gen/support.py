"""Shared by the generator's unit tests: the generator on the path, and
descriptions written into a scratch folder."""
import os
import shutil
import sys
import tempfile
import textwrap
import unittest

SOURCE_DIR = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(SOURCE_DIR, "tools", "gen"))

import description  # noqa: E402


class ScratchTestCase(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="kavrin-gen-")
        self.addCleanup(shutil.rmtree, self.dir)

    def write(self, rel, text):
        path = os.path.join(self.dir, rel)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w", encoding="utf-8") as f:
            f.write(textwrap.dedent(text))
        return path

    def load(self, *files):
        """The modules of the given (relative path, text) descriptions; the
        stem of each is its file's name."""
        items = [(self.write(rel, text), os.path.splitext(os.path.basename(rel))[0]) for rel, text in files]
        return description.load_all(items)

    def module(self, classes="", enums="", extra=""):
        """One module kavrin.t (namespace Kavrin.T) with these tables."""
        head = '[module]\nname = "kavrin.t"\nkey = "0000AAAA"\nnamespace = "Kavrin.T"\n' + textwrap.dedent(extra)
        return self.load(("t/t.toml", head + textwrap.dedent(enums) + textwrap.dedent(classes)))[0]

    def refused(self, fragment, **kw):
        with self.assertRaises(description.DescriptionError) as cm:
            self.module(**kw)
        self.assertIn(fragment, str(cm.exception))
