"""kavrin.email.personalinfo: the contact, its photo, its entries, their
categories and lists, and the four enumerations, through their generated
bindings and the stand-in interop classes, whose entries log
"<interop class>.<entry>(<decoded arguments>)"."""
import enum
import sys
import unittest

import kavrin.email as email

from test_binding_root import CAST_METHODS, BindingTestCase, write_new

pi = email.personalinfo
interop = email._wrpgen._interop

ENUMS = [
    # name, members in order (all IntEnum)
    ("ContactLoadFormat", [("V_CARD", 0), ("WEB_DAV", 1), ("MSG", 2)]),
    ("FileAsMapping", [
        ("EMPTY", 0), ("DISPLAY_NAME", 0x3001), ("FIRST_NAME", 0x3A06), ("LAST_NAME", 0x3A11),
        ("ORGANIZATION", 0x3A16), ("FIRST_MIDDLE_LAST_GEN", 0x8037), ("LAST_FIRST_MIDDLE", 0x8017),
        ("LAST_FIRST_MIDDLE2", 0x8030), ("LAST_FIRST_MIDDLE3", 0x8031), ("ORG_LAST_FIRST_MIDDLE", 0x8018),
        ("ORG_LAST_FIRST_MIDDLE2", 0x8032), ("ORG_LAST_FIRST_MIDDLE3", 0x8033), ("LAST_FIRST_MIDDLE_ORG", 0x8019),
        ("LAST_FIRST_MIDDLE_ORG2", 0x8034), ("LAST_FIRST_MIDDLE_ORG3", 0x8035), ("LAST_FIRST_MIDDLE_GEN", 0x8036),
        ("LAST_FIRST_MIDDLE_GEN2", 0x8038), ("BEST_MATCH", 2 ** 32 - 3), ("ACCORDING_TO_LOCALE", 2 ** 32 - 2),
        ("NONE", 2 ** 32 - 1)]),
    ("Gender", [("UNSPECIFIED", 0), ("FEMALE", 1), ("MALE", 2)]),
    ("TextFormat", [("TEXT", 0), ("HTML", 1)]),
]
LIST_METHODS = ["extend", "insert", "pop", "index", "count", "sort", "reverse", "copy", "append", "remove", "clear",
                "contains"]
LIST_SLOTS = ["__len__", "__getitem__", "__setitem__", "__delitem__", "__contains__", "__add__", "__mul__",
              "__rmul__", "__iadd__", "__imul__", "__iter__"]
LIST = LIST_METHODS + LIST_SLOTS + ["length"]
CLASSES = [
    # name, Python base, own members besides the cast built-ins, in module order
    ("AssociatedPerson", None, []),
    ("AssociatedPersonCategory", None, []),
    ("AssociatedPersonsList", None, LIST),
    ("Contact", None, []),
    ("ContactPhoto", None, []),
    ("CustomerEvent", None, []),
    ("EmailAddress", email.MailAddress, []),
    ("EmailAddressCategory", None, []),
    ("EmailAddressList", None, LIST),
    ("EventCategory", None, []),
    ("EventList", None, LIST),
    ("InstantMessengerAddress", None, []),
    ("InstantMessengerCategory", None, []),
    ("InstantMessengerList", None, LIST),
    ("PhoneNumber", None, []),
    ("PhoneNumberCategory", None, []),
    ("PhoneNumberList", None, LIST),
    ("PostalAddress", None, []),
    ("PostalAddressCategory", None, []),
    ("PostalAddressList", None, LIST),
    ("Url", None, []),
    ("UrlCategory", None, []),
    ("UrlList", None, LIST),
]
MARKED = {
    "Contact": {email.IPreferredTextEncodingProvider},
    "EmailAddress": {email.IMailAddress},
}
MARKED.update((name, {interop._IterableWrapper}) for name, _, members in CLASSES if members is LIST)
MARKERS = ("_kavrin_clr_host", "_kavrin_clr_castable_obj", "_additional_interfaces", "_implicit_interfaces")
SLOTS = ("__doc__", "__new__", "__init__", "__repr__", "__hash__", "__eq__", "__ne__", "__lt__", "__le__", "__gt__",
         "__ge__", "__module__")


class ModuleTests(BindingTestCase):
    def test_contents_in_their_order(self):
        self.assertEqual([n for n in vars(pi) if not n.startswith("__")],
                         ["vcard"] + [n for n, _ in ENUMS] + [n for n, _, _ in CLASSES])
        self.assertIs(pi.vcard, vars(pi)["vcard"])
        self.assertEqual(pi.vcard.__name__, "kavrin.email.personalinfo.vcard")
        self.assertNotIn("kavrin.email.personalinfo", sys.modules)

    def test_classes_bases_members_and_markers(self):
        for name, base, members in CLASSES:
            with self.subTest(name):
                cls = getattr(pi, name)
                own = vars(cls)
                self.assertEqual((cls.__module__, cls.__name__), ("kavrin.email.personalinfo", name))
                self.assertEqual(cls.__bases__, (base or object,))
                self.assertIsNone(own["_kavrin_clr_host"])
                self.assertIsNone(own["_kavrin_clr_castable_obj"])
                names = [n for n in own if n not in MARKERS and n not in SLOTS]
                self.assertEqual(sorted(names), sorted(CAST_METHODS + members))
                with self.assertRaises(TypeError):
                    type("Derived", (cls,), {})
                if name in MARKED:
                    self.assertEqual(set(own["_additional_interfaces"]), MARKED[name])
                    self.assertEqual(set(own["_implicit_interfaces"]), MARKED[name])
                else:
                    self.assertNotIn("_additional_interfaces", own)
                    self.assertNotIn("_implicit_interfaces", own)

    def test_registered_under_the_dotnet_names(self):
        for name, _, _ in CLASSES:
            with self.subTest(name):
                obj = write_new("Kavrin.Email.PersonalInfo." + name)
                self.assertIs(type(obj), getattr(pi, name))
        del obj
        for name, _ in ENUMS:
            with self.assertRaises(TypeError):
                write_new("Kavrin.Email.PersonalInfo." + name)
        self.assertHandlesBack()


class EnumerationTests(BindingTestCase):
    def test_classes_and_members(self):
        for name, members in ENUMS:
            with self.subTest(name):
                cls = getattr(pi, name)
                self.assertEqual(cls.__bases__, (enum.IntEnum,))
                self.assertEqual((cls.__name__, cls.__module__), (name, "kavrin.email.personalinfo"))
                self.assertEqual([(n, int(m)) for n, m in cls.__members__.items()], members)
                self.assertIs(vars(cls)["_kavrin_clr_castable_obj"], Ellipsis)
                self.assertNotIn("_kavrin_clr_host", vars(cls))
        self.assertIs(pi.Gender(1), pi.Gender.FEMALE)
        self.assertEqual(pi.FileAsMapping.NONE, 4294967295)


if __name__ == "__main__":
    unittest.main()
