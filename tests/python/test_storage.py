"""kavrin.email.storage and its five storage modules mbox, nsf, olm, pst and
zimbra: the modules' contents, the types' markers, bases and registration,
through their generated bindings and the stand-in interop classes, which log
"<interop class>.<entry>(<decoded arguments>)"."""
import sys
import unittest

import kavrin.email as email

from test_binding_root import NO_CONSTRUCTOR, BindingTestCase, write_new
from test_protocols import call_log, clear_call_log

storage = email.storage
mbox, nsf, olm, pst, zimbra = storage.mbox, storage.nsf, storage.olm, storage.pst, storage.zimbra

# the classes of each module, in the order they are registered and added,
# with their interface sets ("disposable": {_IDisposableWrapper})
CLASSES = {
    mbox: [("MboxLoadOptions", None), ("MboxMessageInfo", None), ("MboxStorageReader", "disposable"),
           ("MboxStorageWriter", "disposable"), ("MboxoStorageReader", "disposable"),
           ("MboxrdStorageReader", "disposable"), ("MboxrdStorageWriter", "disposable")],
    nsf: [("NotesStorageFacility", "disposable"), ("NsfLoadOptions", None)],
    olm: [("OlmFolder", None), ("OlmMessageInfo", None), ("OlmStorage", "disposable")],
    pst: [("FolderInfo", None),
          ("FolderInfoCollection", ["_IterableWrapper_CC81B548", "_IterableWrapper", "_IListWrapper", "_IColWrapper"]),
          ("ItemMovedEventArgs", None), ("MessageAddedEventArgs", None), ("MessageInfo", None),
          ("MessageInfoCollection", ["_IterableWrapper_19DD6FC8", "_IterableWrapper", "_IListWrapper", "_IColWrapper"]),
          ("MessageStore", None), ("PersonalStorage", "disposable"), ("PersonalStorageLoadOptions", None),
          ("PersonalStorageQueryBuilder", None), ("SaveResult", None), ("StorageProcessedEventArgs", None)],
    zimbra: [("TgzReader", "disposable")],
}
STATIC_CLASSES = ["MailStorageConverter", "MailboxConverter"]


def classes(module):
    return [n for n in vars(module) if not n.startswith("__") and isinstance(vars(module)[n], type)
            and not hasattr(vars(module)[n], "__members__")]


class ModuleTests(BindingTestCase):
    def test_storage_contents_in_order(self):
        self.assertEqual([n for n in vars(storage) if not n.startswith("__")],
                         ["mbox", "nsf", "olm", "pst", "zimbra"] + STATIC_CLASSES)
        self.assertEqual(storage.mbox.__name__, "kavrin.email.storage.mbox")
        for child in ("mbox", "nsf", "olm", "pst", "zimbra"):
            self.assertNotIn("kavrin.email.storage." + child, sys.modules)

    def test_module_classes_in_order(self):
        for module, expected in CLASSES.items():
            with self.subTest(module=module.__name__):
                self.assertEqual(classes(module), [n for n, _ in expected])
        for module in (mbox, nsf, olm, zimbra):
            self.assertEqual([n for n in vars(module) if not n.startswith("__")], classes(module))

    def test_markers_and_interface_sets(self):
        for module, expected in CLASSES.items():
            for name, interfaces in expected:
                with self.subTest(type=name):
                    T = getattr(module, name)
                    self.assertEqual(T.__module__ + "." + T.__name__, module.__name__ + "." + name)
                    self.assertIsNone(vars(T)["_kavrin_clr_host"])
                    self.assertIsNone(vars(T)["_kavrin_clr_castable_obj"])
                    if interfaces is None:
                        self.assertNotIn("_additional_interfaces", vars(T))
                        self.assertNotIn("_implicit_interfaces", vars(T))
                        continue
                    if interfaces == "disposable":
                        interfaces = ["_IDisposableWrapper"]
                    self.assertEqual(sorted(t.__name__ for t in vars(T)["_additional_interfaces"]),
                                     sorted(interfaces))
                    self.assertEqual(vars(T)["_implicit_interfaces"], vars(T)["_additional_interfaces"])
                    self.assertEqual("_IDisposableWrapper" in interfaces, hasattr(T, "__enter__"))
        for name in STATIC_CLASSES:
            T = getattr(storage, name)
            self.assertIsNone(vars(T)["_kavrin_clr_host"])
            self.assertIsNone(vars(T)["_kavrin_clr_castable_obj"])
            self.assertNotIn("_additional_interfaces", vars(T))

    def test_bases(self):
        self.assertEqual(mbox.MboxoStorageReader.__bases__, (mbox.MboxStorageReader,))
        self.assertEqual(mbox.MboxrdStorageReader.__bases__, (mbox.MboxStorageReader,))
        self.assertEqual(mbox.MboxrdStorageWriter.__bases__, (mbox.MboxStorageWriter,))
        # its base belongs to a module initialised after this one
        self.assertEqual(pst.PersonalStorageQueryBuilder.__bases__, (email.tools.search.MailQueryBuilder,))
        for module, expected in CLASSES.items():
            for name, _ in expected:
                T = getattr(module, name)
                if T not in (mbox.MboxoStorageReader, mbox.MboxrdStorageReader, mbox.MboxrdStorageWriter,
                             pst.PersonalStorageQueryBuilder):
                    self.assertEqual(T.__bases__, (object,), name)
                with self.assertRaises(TypeError):
                    type("Derived", (T,), {})

    def test_registered_by_dotnet_name(self):
        for module, expected in CLASSES.items():
            namespace = "Kavrin.Email.Storage." + module.__name__.rsplit(".", 1)[1].capitalize()
            for name, _ in expected:
                with self.subTest(type=name):
                    obj = write_new(namespace + "." + name)
                    self.assertIs(type(obj), getattr(module, name))
                    del obj
        self.assertHandlesBack()


class StaticClassTests(BindingTestCase):
    def test_fixed_cast_answers(self):
        folder = pst.FolderInfo.__new__(pst.FolderInfo)
        for name, interop in (("MailStorageConverter", "WrpCs_MailStor_85813ED3"),
                              ("MailboxConverter", "WrpCs_MailboxC_69B08E81")):
            with self.subTest(type=name):
                T = getattr(storage, name)
                with self.assertRaises(TypeError) as cm:
                    T()
                self.assertEqual(str(cm.exception), NO_CONSTRUCTOR)
                clear_call_log()
                for arg in (folder, None, 5):
                    for cast in (T._cast_to, T._cast_as, T.__new__(T)._cast_from):
                        result = cast(arg)
                        self.assertEqual((result.status, result.value), (0, None))
                    self.assertIs(T._is_assignable(arg), False)
                    with self.assertRaises(TypeError) as cm:
                        T._reinterpret_obj(arg)
                    shown = "kavrin.email.storage.pst.FolderInfo" if arg is folder else type(arg).__name__
                    self.assertEqual(str(cm.exception), "cannot convert from  '%s' to 'kavrin.email.storage.%s'"
                                     % (shown, name))
                self.assertEqual(call_log(), [])
                T._type_of()
                self.assertEqual(call_log(), [interop + ".btp_TypeOf()"])


if __name__ == "__main__":
    unittest.main()
