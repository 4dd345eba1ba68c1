"""The description layout: one canonical text for the same data, comments
kept, and every description of the tree in it."""
import glob
import os
import unittest

from support import SOURCE_DIR

import layout

MESSY = '''# head comment

[module]
name="kavrin.x"   
key = "0000AAAA"
children = [ "a",
  "b" ]



# the first class
[[class]]
name = "C"
methods = ["void A()", "void B()"]
members = [["NONE", 0], ["ONE", 1], ["TWO", 2], ["THREE", 3], ["FOUR", 4], ["FIVE", 5], ["SIX", 6], ["SEVEN", 7], ["EIGHT", 8]]
[class.indexer]
type = "String"
'''

CANONICAL = '''# head comment

[module]
name = "kavrin.x"
key = "0000AAAA"
children = ["a", "b"]

# the first class
[[class]]
name = "C"
methods = [
    "void A()",
    "void B()",
]
members = [
    ["NONE", 0], ["ONE", 1], ["TWO", 2], ["THREE", 3], ["FOUR", 4], ["FIVE", 5], ["SIX", 6], ["SEVEN", 7],
    ["EIGHT", 8],
]

[class.indexer]
type = "String"
'''


class LayoutTests(unittest.TestCase):
    def test_canonical_and_stable(self):
        self.assertEqual(layout.format_text(MESSY), CANONICAL)
        self.assertEqual(layout.format_text(CANONICAL), CANONICAL)

    def test_refusals(self):
        for text, fragment in [('a = [1, # one\n 2]\n', "a comment after a value"),
                               ('a = 1 # one\n', "a comment after a value"),
                               ('a = [1,\n', "does not end"),
                               ('[t] # x\n', "a table header with more than its name")]:
            with self.subTest(text=text):
                with self.assertRaisesRegex(layout.LayoutError, fragment):
                    layout.format_text(text)

    def test_descriptions_of_the_tree_are_in_the_layout(self):
        files = glob.glob(os.path.join(SOURCE_DIR, "email", "**", "*.toml"), recursive=True)
        files.append(os.path.join(SOURCE_DIR, "tests", "probe", "probe_binding.toml"))
        self.assertGreater(len(files), 25)
        for path in files:
            with open(path, encoding="utf-8") as f:
                text = f.read()
            with self.subTest(path=os.path.relpath(path, SOURCE_DIR)):
                self.assertEqual(layout.format_text(text, path), text,
                                 "not in the description layout: run tools/gen/layout.py on it")


if __name__ == "__main__":
    unittest.main()
