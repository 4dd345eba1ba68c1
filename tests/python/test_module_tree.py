"""The module tree below kavrin.email: the twelve child modules the root
creates before its own types and the client sub-modules below
kavrin.email.clients, attached as attributes only."""
import importlib
import pickle
import sys
import types
import unittest

import kavrin.email as email

# attribute, full module name, in the order the root attaches them
CHILDREN = [(name, "kavrin.email." + name) for name in (
    "amp", "antispam", "bounce", "calendar", "clients", "common", "exceptions", "mapi", "mime",
    "personalinfo", "storage", "tools")]

# every module below the root and its children in attaching order (39
# modules with the root)
TREE = {
    "calendar": ["recurrences"],
    "clients": ["activity", "base", "deliveryservice", "google", "graph", "imap", "pop3", "smtp"],
    "clients.deliveryservice": ["mailgun", "sendgrid"],
    "clients.imap": ["models"], "clients.pop3": ["models"], "clients.smtp": ["models"],
    "common": ["delegate"],
    "mapi": ["msg"],
    "personalinfo": ["vcard"],
    "storage": ["mbox", "nsf", "olm", "pst", "zimbra"],
    "tools": ["logging", "merging", "search", "verifications"],
}


def all_modules():
    out = [name for name, _ in CHILDREN]
    for parent in TREE:
        out += ["%s.%s" % (parent, child) for child in TREE[parent]]
    return out


# modules whose types are not bound yet: nothing but the module's own names
# (and their children)
BOUND = ["amp", "antispam", "bounce", "calendar", "calendar.recurrences", "mapi", "mapi.msg", "mime", "clients", "clients.base",
         "clients.pop3", "clients.pop3.models", "clients.smtp", "clients.smtp.models", "common.delegate",
         "exceptions", "storage.mbox", "tools", "tools.logging", "tools.merging", "tools.search",
         "tools.verifications", "storage", "storage.nsf", "storage.olm", "storage.pst", "storage.zimbra",
         "personalinfo", "clients.imap", "clients.imap.models",
         "clients.deliveryservice", "clients.deliveryservice.mailgun", "clients.deliveryservice.sendgrid",
         "clients.google", "personalinfo.vcard"]
BOUND += ["clients.activity", "clients.graph"]
EMPTY = [name for name in all_modules() if name not in BOUND]


def module_at(path):
    module = email
    for part in path.split("."):
        module = getattr(module, part)
    return module


def child_modules(module):
    return [(name, value.__name__) for name, value in vars(module).items() if isinstance(value, types.ModuleType)]


class ModuleTreeTests(unittest.TestCase):
    def test_children_are_attributes_in_their_fixed_order(self):
        attached = [(name, value.__name__) for name, value in vars(email).items()
                    if isinstance(value, types.ModuleType) and name != "_wrpgen"]
        self.assertEqual(attached, CHILDREN)

    def test_the_whole_tree(self):
        self.assertEqual(len(all_modules()) + 1, 39)
        for name in all_modules():
            with self.subTest(module=name):
                module = module_at(name)
                self.assertEqual(module.__name__, "kavrin.email." + name)
                self.assertEqual(child_modules(module), [(c, module.__name__ + "." + c) for c in TREE.get(name, [])])
                self.assertNotIn(module.__name__, sys.modules)

    def test_children_are_not_in_sys_modules(self):
        for name, full in CHILDREN:
            with self.subTest(module=full):
                self.assertNotIn(full, sys.modules)
                self.assertIs(getattr(email, name), getattr(email, name))  # one module object
                with self.assertRaises(ImportError):
                    importlib.import_module(full)

    def test_child_modules_reached_only_through_their_parent(self):
        # the import system finds no child module, and neither does pickle,
        # which names an enumeration member by its class's module
        for statement in ("import kavrin.email.mapi", "from kavrin.email.mapi import MapiMessage"):
            with self.subTest(statement), self.assertRaises(ModuleNotFoundError) as cm:
                exec(statement, {})
            self.assertEqual(cm.exception.name, "kavrin.email.mapi")
        with self.assertRaises(pickle.PicklingError):
            pickle.dumps(email.mapi.MapiItemType.MESSAGE)
        self.assertEqual(type(email.mapi.MapiMessage()).__name__, "MapiMessage")

    def test_modules_not_built_yet_are_empty(self):
        for name in EMPTY:
            with self.subTest(module=name):
                module = module_at(name)
                own = [n for n in vars(module) if not n.startswith("__")]
                self.assertEqual(own, [n for n, _ in child_modules(module)])

    def test_descriptor_types_only_in_the_root(self):
        for name, _ in CHILDREN:
            child = getattr(email, name)
            self.assertFalse(hasattr(child, "_FieldDescrType"), name)
            self.assertFalse(hasattr(child, "_MixMethodDescrType"), name)
        self.assertTrue(hasattr(email, "_FieldDescrType"))

    def test_bound_children_carry_their_types(self):
        self.assertEqual(sorted(n for n in vars(email.mime) if not n.startswith("__")), [
            "ContentDisposition", "ContentType", "DispositionTypeNames", "HeaderCollection", "MediaTypeNames",
            "MimeException", "MimeHeader", "TrackingStringDictionary", "TransferEncoding"])
        self.assertEqual(sorted(n for n in vars(email.bounce) if not n.startswith("__")),
                         ["BounceResult", "DSNAction"])
        self.assertEqual(sorted(n for n in vars(email.clients.smtp.models) if not n.startswith("__")),
                         ["SmtpForward", "SmtpSend"])


if __name__ == "__main__":
    unittest.main()
