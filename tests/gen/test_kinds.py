"""The value-kind registry against what it names elsewhere: the runtime's
kind structs, and the generic catalogue's system element types."""
import os
import re
import unittest

from support import SOURCE_DIR, description

import kinds


class RegistryTests(unittest.TestCase):
    def test_every_kind_has_its_runtime_struct_and_standin_forms(self):
        with open(os.path.join(SOURCE_DIR, "interop", "binding.h"), encoding="utf-8") as f:
            header = f.read()
        for name, k in list(kinds.VALUE_KINDS.items()) + [("ctor", kinds.ValueKind("ctor", kinds.CTOR))]:
            with self.subTest(kind=name):
                self.assertRegex(header, r"(struct|using) %s\b" % re.escape(k.cpp))
                if name in ("void", "ctor"):
                    continue
                self.assertTrue(k.net and k.default, name)
                if k.argument:
                    self.assertTrue(k.param and k.decode, name)
                    self.assertIn("{0}", k.decode)
                self.assertIn("{0}", k.ret)
                if k.byref:
                    self.assertTrue(k.byref[0].endswith("*") and "{0}" in k.byref[1] and "{1}" in k.byref[1], name)
                self.assertIn(k.show, ("Show", "ShowObject"))
        self.assertEqual(description.VALUE_TYPES, tuple(kinds.VALUE_KINDS))

    def test_system_elements_are_the_catalogues(self):
        cat = description.the_catalogue()
        listed = {e["dotnet"]: e for e in cat.elements}
        self.assertEqual(len(kinds.SYSTEM_ELEMENTS), 8)
        # every system type of the catalogue is bound through its kind
        self.assertEqual(sorted(e.dotnet for e in kinds.SYSTEM_ELEMENTS),
                         sorted(d for d, e in listed.items() if e["form"] == "system"))
        for e in kinds.SYSTEM_ELEMENTS:
            with self.subTest(element=e.dotnet):
                self.assertEqual(listed[e.dotnet]["tag"], e.tag)
                self.assertNotEqual(listed[e.dotnet]["form"], "class")


if __name__ == "__main__":
    unittest.main()
