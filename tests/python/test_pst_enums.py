"""The ten enumerations of kavrin.email.storage.pst: the IntEnum / IntFlag
classes with their members in order, their built-ins over the stand-in
interop classes (which log "<interop class>.<entry>(<argument>)"), and the
module holding them."""
import enum
import sys
import unittest

import kavrin.email as email

from support import BUILTINS, BindingTestCase, call_log, clear_call_log

pst = email.storage.pst
INTEROP_NS = "WrpNs_Kavrin.WrpNs_Email.WrpNs_Storage.WrpNs_Pst."

# In building order: name, base, interop class (after "WrpCs_"), members
ENUMS = [
    ("BackupOptions", enum.IntFlag, "BackupOp_D2E65D8F", [("NONE", 0), ("RECURSIVE", 1)]),
    ("FileFormat", enum.IntFlag, "FileForm_31166CF1", [("PST", 0), ("OST", 1)]),
    ("FileFormatVersion", enum.IntEnum, "FileForm_0B452EE5", [("UNICODE", 0), ("ANSI", 1)]),
    ("FolderKind", enum.IntFlag, "FolderKi_9A8C4A21", [("NORMAL", 1), ("SEARCH", 2)]),
    ("MapiImportance", enum.IntEnum, "MapiImpo_7DF95F11", [("LOW", 0), ("NORMAL", 1), ("HIGH", 2)]),
    ("MapiSensitivity", enum.IntEnum, "MapiSens_7C37FFCB",
     [("NONE", 0), ("PERSONAL", 1), ("PRIVATE", 2), ("COMPANY_CONFIDENTIAL", 3)]),
    ("MessageKind", enum.IntFlag, "MessageK_9F9C493B", [("NORMAL", 1), ("FOLDER_ASSOCIATED_INFORMATION", 2)]),
    ("RestoreOptions", enum.IntFlag, "RestoreO_6C2F7300",
     [("NONE", 0), ("RECURSIVE", 1), ("REMOVE_NONEXISTENT_FOLDERS", 2), ("REMOVE_NONEXISTENT_ITEMS", 4)]),
    ("SaveStatus", enum.IntEnum, "SaveStat_094F165D", [("SUCCESS", 0), ("PARTIALLY_SAVED", 1), ("CORRUPTED", 2)]),
    ("StandardIpmFolder", enum.IntFlag, "Standard_E5204CCB",
     [("INBOX", 0), ("DELETED_ITEMS", 1), ("OUTBOX", 2), ("SENT_ITEMS", 3), ("APPOINTMENTS", 4), ("CONTACTS", 5),
      ("DRAFTS", 6), ("JOURNAL", 7), ("NOTES", 8), ("TASKS", 9), ("SYNC_ISSUES", 10), ("JUNK_EMAIL", 11),
      ("UNSPECIFIED", 12), ("RSS_FEEDS", 13)]),
]


class PstEnumerationTests(BindingTestCase):
    def test_module_holds_the_enumerations_first_in_building_order(self):
        self.assertEqual(pst.__name__, "kavrin.email.storage.pst")
        self.assertNotIn("kavrin.email.storage.pst", sys.modules)
        names = [n for n in vars(pst) if not n.startswith("__")]
        # the module's classes follow its enumerations
        self.assertEqual(names[:len(ENUMS)], [e[0] for e in ENUMS])
        self.assertFalse([n for n in names[len(ENUMS):] if hasattr(getattr(pst, n), "__members__")])

    def test_classes_and_members(self):
        for name, base, _, members in ENUMS:
            with self.subTest(name):
                cls = getattr(pst, name)
                self.assertEqual(cls.__bases__, (base,))
                self.assertEqual((cls.__name__, cls.__qualname__, cls.__module__),
                                 (name, name, "kavrin.email.storage.pst"))
                self.assertEqual([(k, int(v)) for k, v in cls.__members__.items()], members)
                own = vars(cls)
                self.assertIs(own["_kavrin_clr_castable_obj"], Ellipsis)
                self.assertNotIn("_kavrin_clr_host", own)
                self.assertEqual([k for k in own if k in BUILTINS], BUILTINS)

    def test_each_enumeration_reaches_its_interop_class(self):
        for name, _, interop, members in ENUMS:
            with self.subTest(name):
                cls = getattr(pst, name)
                last, value = members[-1]
                clear_call_log()
                self.assertEqual(cls._type_of().kind, "Type")
                self.assertEqual(cls.__members__[last].get_type().kind, "Type")
                cls.__members__[last]._cast_from(None)         # never reaches .NET
                self.assertEqual(call_log(), ["WrpCs_%s.btp_TypeOf()" % interop,
                                              "WrpCs_%s.btp_GetType(%d)" % (interop, value)])

    def test_builtins_that_do_not_reach_dotnet(self):
        clear_call_log()
        self.assertEqual((pst.SaveStatus._cast_as(None).status, pst.SaveStatus._is_assignable(None)), (0, False))
        self.assertEqual(pst.FileFormat.PST._cast_from(5).status, 0)
        self.assertEqual(call_log(), [])
        pst.SaveStatus._cast_to(None)                                 # a null reference reaches .NET
        self.assertEqual(call_log(), ["WrpCs_SaveStat_094F165D.btp_CastTo(null)"])

    def test_flag_combinations_and_enum_refusals(self):
        combined = pst.RestoreOptions.RECURSIVE | pst.RestoreOptions.REMOVE_NONEXISTENT_ITEMS
        self.assertIsInstance(combined, pst.RestoreOptions)
        self.assertEqual(int(combined), 5)
        self.assertNotIsInstance(pst.MapiImportance.LOW | pst.MapiImportance.HIGH, pst.MapiImportance)
        with self.assertRaises(ValueError):
            pst.SaveStatus(3)


if __name__ == "__main__":
    unittest.main()
