"""The MAPI message types of kavrin.email.mapi: the message, the item base
and the item interface, the conversion options, attachments and recipients
with their collections, the inline-attachment extractor, the reader and the
two exception types, as the module registers and marks them and through
their generated bindings and the stand-in interop classes (entries log
"<interop class>.<entry>(...)")."""
import unittest

import kavrin.email as email

from test_binding_root import CAST_METHODS, BindingTestCase, write_new

mapi = email.mapi
interop = email._wrpgen._interop

NS = "WrpNs_Kavrin.WrpNs_Email.WrpNs_Mapi."
DISPOSABLE = {interop._IDisposableWrapper}
LIST_LIKE = {interop._IterableWrapper, interop._IListWrapper, interop._IColWrapper}

# Python base, interface markers (None: no marker attributes), kind
CLASSES = {
    "FileAccessViolationException": (None, None, "class"),
    "IMapiMessageItem": (None, None, "interface"),
    "InlineAttachmentExtractor": (None, None, "static"),
    "MailConversionOptions": (None, None, "class"),
    "MapiAttachment": ("MapiPropertyContainer", None, "class"),
    "MapiAttachmentCollection": (None, LIST_LIKE, "class"),
    "MapiConversionOptions": (None, None, "class"),
    "MapiMessage": ("MapiMessageItemBase", {"IMapiMessageItem"} | DISPOSABLE, "class"),
    "MapiMessageItemBase": ("MapiPropertyContainer", {"IMapiMessageItem"} | DISPOSABLE, "class"),
    "MapiMessageParseException": (None, None, "class"),
    "MapiMessagePropertyStream": ("MapiPropertyStream", None, "class"),
    "MapiMessageReader": (None, DISPOSABLE, "class"),
    "MapiRecipient": ("MapiPropertyContainer", None, "class"),
    "MapiRecipientCollection": (None, LIST_LIKE, "class"),
}


def marker_set(names):
    return {getattr(mapi, n) if isinstance(n, str) else n for n in names}


class ModuleTests(BindingTestCase):
    def test_registration_order_bases_and_markers(self):
        names = [n for n in vars(mapi) if n in CLASSES]
        self.assertEqual(names, sorted(CLASSES))      # the ordinal order of the namespace's names
        for name, (base, markers, kind) in CLASSES.items():
            cls = getattr(mapi, name)
            with self.subTest(name):
                own = vars(cls)
                self.assertEqual(cls.__module__, "kavrin.email.mapi")
                self.assertEqual(cls.__bases__, (getattr(mapi, base) if base else object,))
                self.assertIsNone(own["_kavrin_clr_host"])
                self.assertIsNone(own["_kavrin_clr_castable_obj"])
                for cast in CAST_METHODS:
                    self.assertIn(cast, own)
                if markers is None:
                    self.assertNotIn("_additional_interfaces", own)
                    self.assertNotIn("_implicit_interfaces", own)
                else:
                    self.assertEqual(own["_additional_interfaces"], marker_set(markers))
                    self.assertEqual(own["_implicit_interfaces"], marker_set(markers))
                with self.assertRaises(TypeError):
                    type("Derived", (cls,), {})

    def test_registered_under_the_dotnet_name(self):
        for name, (_, _, kind) in CLASSES.items():
            if kind != "class":
                continue
            with self.subTest(name):
                obj = write_new("Kavrin.Email.Mapi." + name)
                self.assertIs(type(obj), getattr(mapi, name))
        del obj
        self.assertHandlesBack()

    def test_disposable_types_are_context_managers(self):
        for cls in (mapi.MapiMessage, mapi.MapiMessageItemBase, mapi.MapiMessageReader):
            with self.subTest(cls.__name__):
                self.assertIn("__enter__", vars(cls))
                self.assertIn("__exit__", vars(cls))
        self.assertNotIn("__enter__", vars(mapi.IMapiMessageItem))


if __name__ == "__main__":
    unittest.main()
