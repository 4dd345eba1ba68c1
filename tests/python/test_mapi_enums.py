"""The module kavrin.email.mapi and its 37 enumerations: the module (an
attribute of kavrin.email with its child msg), the IntEnum / IntFlag classes
with their members, the eight built-ins over the stand-in interop classes
(which log "<interop class>.<entry>(<argument>)"), values that cross in the
enumeration's width both ways, and the failure paths of a fresh process."""
import enum
import os
import sys
import unittest

import kavrin.email as email
import kavrin._probe as probe

from support import (BUILTINS, BindingTestCase, MISSING, PROXY_ERROR, REFUSED_STATUS, call_log, check_enum_casts,
                     clean_env, clear_call_log, enum_box, fail_next, run_python, to_object, write_new)

mapi = email.mapi

IntEnum, IntFlag = "IntEnum", "IntFlag"
INTEROP_NS = "WrpNs_Kavrin.WrpNs_Email.WrpNs_Mapi."

# In building order: name, base, interop class (after "WrpCs_"), member
# count, the last member with its value.
ENUMS = [
    ("BodyContentType", IntFlag, "BodyCont_50F6F6E6", 3, ("RTF", 2)),
    ("ContactSaveFormat", IntEnum, "ContactS_7350E6A1", 3, ("MSG", 2)),
    ("MapiCalendarBusyStatus", IntEnum, "MapiCale_AFD4CF1F", 5, ("OUT_OF_OFFICE", 3)),
    ("MapiCalendarClientIntent", IntFlag, "MapiCale_2BE8A5CC", 13, ("EXCEPTION_CANCELED", 4096)),
    ("MapiCalendarDayOfWeek", IntFlag, "MapiCale_1F30A455", 7, ("SUNDAY", 1)),
    ("MapiCalendarOverrideFlags", IntFlag, "MapiCale_E563639B", 10, ("EXCEPTIONAL_BODY", 512)),
    ("MapiCalendarRecurrenceCalendarType", IntEnum, "MapiCale_D0456B14", 21, ("UMALQURA", 23)),
    ("MapiCalendarRecurrenceEndType", IntFlag, "MapiCale_652FCE9C", 4, ("NEVER_END", 8227)),
    ("MapiCalendarRecurrenceFrequency", IntFlag, "MapiCale_66199627", 5, ("YEARLY", 8205)),
    ("MapiCalendarRecurrencePatternType", IntFlag, "MapiCale_82A10C67", 8, ("HJ_MONTH_END", 12)),
    ("MapiCalendarState", IntFlag, "MapiCale_71C95CAD", 3, ("CANCELED", 4)),
    ("MapiCalendarTimeZoneFlags", IntFlag, "MapiCale_E217B6D9", 2, ("TZRULE_FLAG_EFFECTIVE_TZREG", 2)),
    ("MapiContactGender", IntFlag, "MapiCont_8B3DA485", 3, ("MALE", 2)),
    ("MapiContactPhotoImageFormat", IntFlag, "MapiCont_9C705748", 6, ("TIFF", 4)),
    ("MapiDistributionListContactAddressType", IntFlag, "MapiDist_FAB7102C", 7, ("NONE", 3)),
    ("MapiDistributionListEntryIdType", IntFlag, "MapiDist_BD97F7C0", 5, ("GAL_DISTRIBUTION_LIST", 6)),
    ("MapiItemType", IntEnum, "MapiItem_D9B7BABD", 8, ("TASK", 7)),
    ("MapiJournalDocumentStatus", IntFlag, "MapiJour_2E3F6A8E", 5, ("POSTED", 8)),
    ("MapiJournalFlags", IntFlag, "MapiJour_A2EB2F20", 2, ("HAS_ATTACHMENT", 1073741824)),
    ("MapiMessageFlags", IntFlag, "MapiMess_70B8D4BD", 15, ("ORIGIN_MISC_EXT", 32768)),
    ("MapiObjectType", IntEnum, "MapiObje_793ED736", 13, ("NONE", 0)),
    ("MapiPropertyType", IntEnum, "MapiProp_EB47368F", 33, ("MV_LONG", 4099)),
    ("MapiRecipientTrackStatus", IntFlag, "MapiReci_7C98595B", 4, ("DECLINED", 3)),
    ("MapiRecipientType", IntFlag, "MapiReci_EFC1E57B", 6, ("UNKNOWN", -1)),
    ("MapiTaskAcceptanceState", IntFlag, "MapiTask_EF8CE34B", 4, ("REJECTED", 3)),
    ("MapiTaskFlags", IntFlag, "MapiTask_466E5250", 7, ("RESET_REMINDER", 64)),
    ("MapiTaskHistory", IntFlag, "MapiTask_D3C68A7C", 6, ("NO_CHANGES", 0)),
    ("MapiTaskMode", IntFlag, "MapiTask_4240FDAB", 6, ("ASSIGNED", 5)),
    ("MapiTaskOwnership", IntFlag, "MapiTask_922BEF74", 3, ("ASSIGNEES_COPY", 2)),
    ("MapiTaskPriority", IntFlag, "MapiTask_1BE243EA", 3, ("HIGH", 1)),
    ("MapiTaskState", IntFlag, "MapiTask_36AC5C63", 5, ("EMBEDDED_IN_TASK_REJECTION", 0)),
    ("MapiTaskStatus", IntFlag, "MapiTask_3D2E1AC4", 5, ("DEFERRED", 4)),
    ("NoteColor", IntEnum, "NoteColo_04F428E4", 5, ("WHITE", 4)),
    ("NoteSaveFormat", IntEnum, "NoteSave_BBAE940A", 1, ("MSG", 0)),
    ("OutlookMessageFormat", IntFlag, "OutlookM_98469A25", 2, ("UNICODE", 1)),
    ("PropertyDataType", IntFlag, "Property_1EC9EF1A", 33, ("OBJECT", 13)),
    ("TaskSaveFormat", IntEnum, "TaskSave_06001F7B", 1, ("MSG", 0)),
]

# Full member lists, in declaration order (names as .NET declares them; an
# alias stays in __members__ under its own name).
FULL = {
    "BodyContentType": [("PLAIN_TEXT", 0), ("HTML", 1), ("RTF", 2)],
    "MapiCalendarBusyStatus": [("NOT_DEFINED", -1), ("FREE", 0), ("TENTATIVE", 1), ("BUSY", 2), ("OUT_OF_OFFICE", 3)],
    "MapiCalendarDayOfWeek": [("SATURDAY", 64), ("FRIDAY", 32), ("THURSDAY", 16), ("WEDNESDAY", 8), ("TUESDAY", 4),
                              ("MONDAY", 2), ("SUNDAY", 1)],
    "MapiCalendarRecurrenceEndType": [("NONE", 0), ("END_AFTER_DATE", 8225), ("END_AFTER_N_OCCURRENCES", 8226),
                                      ("NEVER_END", 8227)],
    "MapiContactPhotoImageFormat": [("UNDEFINED", -1), ("JPEG", 0), ("GIF", 1), ("WMF", 2), ("BMP", 3), ("TIFF", 4)],
    "MapiMessageFlags": [("ZERO", 0), ("READ", 1), ("UNMODIFIED", 2), ("SUBMIT", 4), ("UNSENT", 8), ("HASATTACH", 16),
                         ("FROMME", 32), ("ASSOCIATED", 64), ("RESEND", 128), ("NOTIFYREAD", 256),
                         ("NOTIFYUNREAD", 512), ("EVERREAD", 1024), ("ORIGIN_X400", 4096),
                         ("ORIGIN_INTERNET", 8192), ("ORIGIN_MISC_EXT", 32768)],
    "MapiObjectType": [("ABCONT", 4), ("ADDRBOOK", 2), ("ATTACH", 7), ("DISTLIST", 8), ("FOLDER", 3), ("FORMINFO", 12),
                       ("MAILUSER", 6), ("MESSAGE", 5), ("PROFSECT", 9), ("SESSION", 11), ("STATUS", 10),
                       ("STORE", 1), ("NONE", 0)],
    "MapiPropertyType": [("NONE", 0), ("SHORT", 2), ("LONG", 3), ("ERROR", 10), ("BOOLEAN", 11), ("OBJECT", 13),
                         ("LONGLONG", 20), ("STRING8", 30), ("UNICODE", 31), ("SYSTIME", 64), ("CLSID", 72),
                         ("SRESTRICTION", 253), ("ACTIONS", 254), ("BINARY", 258), ("MV_XXX", 4096),
                         ("MV_STRING8", 4126), ("MV_UNICODE", 4127), ("MV_BINARY", 4354), ("DOUBLE", 5),
                         ("FLOAT", 4), ("MV_FLOAT", 4100), ("MV_DOUBLE", 4101), ("MV_CURRENCY", 4102),
                         ("MV_APPTIME", 4103), ("MV_LONGLONG", 4116), ("MV_CLSID", 4168), ("MV_SHORT", 4098),
                         ("MV_SYSTIME", 4160), ("MV_BOOLEAN", 4107), ("SVREID", 251), ("UNSPECIFIED", 0),
                         ("NULL", 1), ("MV_LONG", 4099)],
    "MapiRecipientType": [("BCC", 3), ("CC", 2), ("P1", 268435456), ("SUBMITTED", -2147483648), ("TO", 1),
                          ("UNKNOWN", -1)],
    "MapiTaskHistory": [("DUE_DATE_CHANGED", 4), ("ANOTHER_PROPERTY_CHANGED", 3), ("ACCEPTED", 1), ("REJECTED", 2),
                        ("ASSIGNED", 5), ("NO_CHANGES", 0)],
    "MapiTaskPriority": [("LOW", -1), ("NORMAL", 0), ("HIGH", 1)],
    "PropertyDataType": [("UNSPECIFIED", 0), ("NULL", 1), ("INTEGER16", 2), ("INTEGER32", 3), ("FLOATING32", 4),
                         ("FLOATING64", 5), ("CURRENCY", 6), ("FLOATING_TIME", 7), ("ERROR_CODE", 10),
                         ("BOOLEAN", 11), ("INTEGER64", 20), ("STRING", 31), ("STRING8", 30), ("TIME", 64),
                         ("GUID", 72), ("SERVER_ID", 251), ("RESTRICTION", 253), ("RULE_ACTION", 254),
                         ("BINARY", 258), ("MULTIPLE_INTEGER16", 4098), ("MULTIPLE_INTEGER32", 4099),
                         ("MULTIPLE_FLOATING32", 4100), ("MULTIPLE_FLOATING64", 4101), ("MULTIPLE_CURRENCY", 4102),
                         ("MULTIPLE_FLOATING_TIME", 4103), ("MULTIPLE_BOOLEAN", 4107), ("MULTIPLE_INTEGER64", 4116),
                         ("MULTIPLE_STRING", 4127), ("MULTIPLE_STRING8", 4126), ("MULTIPLE_TIME", 4160),
                         ("MULTIPLE_GUID", 4168), ("MULTIPLE_BINARY", 4354), ("OBJECT", 13)],
    "NoteSaveFormat": [("MSG", 0)],
}

RECIPIENT = "WrpCs_MapiReci_EFC1E57B"
FLAGS64 = "WrpCs_MapiMess_70B8D4BD"
BODY = "WrpCs_BodyCont_50F6F6E6"


def boxed(enum_name, value):
    """A boxed value of the .NET enumeration Kavrin.Email.Mapi.<enum_name>:
    a wrapper of this module (a MailboxInfo object) and an equal boxed value
    as a System.Object argument, each owning its own handle."""
    name = ("Kavrin.Email.Mapi." + enum_name).encode()
    return probe.adopt(enum_box(name, value), email.MailboxInfo), to_object(enum_box(name, value))


class ModuleTests(BindingTestCase):
    def test_mapi_and_msg_are_attributes_only(self):
        self.assertEqual(type(mapi).__name__, "module")
        self.assertEqual(mapi.__name__, "kavrin.email.mapi")
        self.assertEqual(mapi.msg.__name__, "kavrin.email.mapi.msg")
        self.assertIsNone(mapi.__doc__)
        self.assertNotIn("kavrin.email.mapi", sys.modules)
        self.assertNotIn("kavrin.email.mapi.msg", sys.modules)
        # msg first, then the enumerations in their building order (the
        # classes follow them)
        names = [n for n in vars(mapi) if not n.startswith("__")]
        self.assertEqual(names[:38], ["msg"] + [e[0] for e in ENUMS])

    def test_enumerations_are_not_registered(self):
        with self.assertRaises(TypeError) as cm:
            write_new("Kavrin.Email.Mapi.MapiRecipientType")
        self.assertEqual(str(cm.exception), "unknown wrapper type")
        self.assertHandlesBack()


class MemberTests(BindingTestCase):
    def test_classes_bases_and_dictionaries(self):
        for name, base, _, count, (last, value) in ENUMS:
            with self.subTest(name):
                cls = getattr(mapi, name)
                self.assertIsInstance(cls, enum.EnumMeta)
                self.assertEqual(cls.__bases__, (getattr(enum, base),))
                self.assertEqual((cls.__name__, cls.__qualname__, cls.__module__), (name, name, "kavrin.email.mapi"))
                self.assertEqual(len(cls.__members__), count)
                self.assertEqual(list(cls.__members__)[-1], last)
                self.assertEqual(int(cls.__members__[last]), value)
                own = vars(cls)
                self.assertIs(own["_kavrin_clr_castable_obj"], Ellipsis)
                self.assertNotIn("_kavrin_clr_host", own)
                self.assertEqual([k for k in own if k in BUILTINS], BUILTINS)

    def test_each_enumeration_reaches_its_interop_class(self):
        for name, _, interop, _, (last, value) in ENUMS:
            with self.subTest(name):
                cls = getattr(mapi, name)
                clear_call_log()
                self.assertEqual(cls._type_of().kind, "Type")
                self.assertEqual(cls.__members__[last].get_type().kind, "Type")
                self.assertEqual(call_log(), ["WrpCs_%s.btp_TypeOf()" % interop,
                                              "WrpCs_%s.btp_GetType(%d)" % (interop, value)])

    def test_full_member_lists(self):
        for name, members in FULL.items():
            with self.subTest(name):
                cls = getattr(mapi, name)
                self.assertEqual([(n, int(m)) for n, m in cls.__members__.items()], members)

    def test_aliases_iteration_order_and_values(self):
        P = mapi.MapiPropertyType
        self.assertIs(P.UNSPECIFIED, P.NONE)
        self.assertEqual((P.UNSPECIFIED.name, len(P)), ("NONE", 32))
        self.assertEqual([m.name for m in mapi.MapiCalendarDayOfWeek],
                         ["SATURDAY", "FRIDAY", "THURSDAY", "WEDNESDAY", "TUESDAY", "MONDAY", "SUNDAY"])
        E = mapi.MapiCalendarRecurrenceEndType
        self.assertIs(E.END_AFTER_DATE | E.END_AFTER_N_OCCURRENCES, E.NEVER_END)
        B = mapi.BodyContentType
        self.assertIsInstance(B.HTML | B.RTF, B)
        self.assertEqual(int(B.HTML | B.RTF), 3)
        self.assertEqual(repr(mapi.MapiRecipientType.SUBMITTED), "<MapiRecipientType.SUBMITTED: -2147483648>")


class BuiltinTests(BindingTestCase):
    def test_value_builtins_pass_the_value_in_the_enumerations_width(self):
        F, R = mapi.MapiMessageFlags, mapi.MapiRecipientType
        wide = F(2 ** 40 | 1)
        self.assertEqual(wide.get_type().kind, "Type")
        self.assertEqual(wide._as_uni_enum().kind, "Enum")
        self.assertEqual(R.SUBMITTED.get_type().kind, "Type")
        self.assertEqual(R.UNKNOWN._as_uni_enum().kind, "Enum")
        self.assertEqual(mapi.MapiTaskPriority._type_of().kind, "Type")
        self.assertEqual(call_log(), [FLAGS64 + ".btp_GetType(1099511627777)", FLAGS64 + ".btp_AsUniEnum(1099511627777)",
                                      RECIPIENT + ".btp_GetType(-2147483648)", RECIPIENT + ".btp_AsUniEnum(-1)",
                                      "WrpCs_MapiTask_1BE243EA.btp_TypeOf()"])

    def test_a_32_bit_value_beyond_the_width_is_not_cut(self):
        for member in (mapi.BodyContentType(2 ** 32 | 1), mapi.MapiJournalFlags(2 ** 40)):
            for builtin in ("get_type", "_as_uni_enum"):
                with self.subTest(member=int(member), builtin=builtin):
                    with self.assertRaises(OverflowError):
                        getattr(member, builtin)()
        self.assertEqual(call_log(), [])

    def test_dotnet_values_come_back_as_themselves(self):
        # int(result) is the .NET value on every Python, named or not, bit 31 included
        cases = [("MapiRecipientType", v) for v in (-2147483648, -1, -2147483647, 268435457, 5, 2147483647)]
        cases += [("MapiMessageFlags", v) for v in (2 ** 40 | 1, 2 ** 63 - 1, 32768)]
        cases += [("MapiContactPhotoImageFormat", -1), ("MapiTaskPriority", -1), ("MapiJournalFlags", 0x40000001),
                  ("BodyContentType", 3), ("NoteColor", 4), ("MapiCalendarBusyStatus", -1)]
        for name, value in cases:
            with self.subTest(name=name, value=value):
                cls = getattr(mapi, name)
                obj, as_object = boxed(name, value)
                check_enum_casts(self, cls, obj, as_object, value)
                member = cls._reinterpret_obj(as_object)
                self.assertIs(type(member), cls)
                self.assertEqual(int(member), value)
                self.assertIs(cls._is_assignable(obj), True)
        self.assertIs(mapi.MapiRecipientType._cast_to(boxed("MapiRecipientType", -2147483648)[0]).value,
                      mapi.MapiRecipientType.SUBMITTED)
        del obj, as_object, member
        self.assertHandlesBack()

    def test_cast_entries_and_their_log(self):
        R = mapi.MapiRecipientType
        (mine, mine_object), (other, other_object) = boxed("MapiRecipientType", 2), boxed("MapiTaskMode", 2)
        clear_call_log()
        for result in (R._cast_to(other), R._cast_as(other), R._cast_to(None)):  # None does reach .NET
            self.assertEqual((result.status, result.value), (0, None))
        self.assertIs(R._is_assignable(other), False)
        with self.assertRaises(RuntimeError) as cm:
            R._reinterpret_obj(other_object)
        self.assertIn("InvalidCastException", str(cm.exception))
        self.assertIs(R._reinterpret_obj(mine_object), R.CC)
        with self.assertRaises(TypeError):  # a wrapper is not a System.Object argument
            R._reinterpret_obj(mine)
        other_name = "(Kavrin.Email.Mapi.MapiTaskMode)"
        self.assertEqual(call_log(), [
            RECIPIENT + ".btp_CastTo" + other_name, RECIPIENT + ".btp_CastAs" + other_name,
            RECIPIENT + ".btp_CastTo(null)", RECIPIENT + ".btp_IsAssignable" + other_name,
            RECIPIENT + ".btp_ReInterpretObj" + other_name,
            RECIPIENT + ".btp_ReInterpretObj(Kavrin.Email.Mapi.MapiRecipientType)"])
        del mine, other, mine_object, other_object
        self.assertHandlesBack()

    def test_values_without_a_member_raise_the_enum_modules_error(self):
        for name, value in (("NoteColor", 7), ("NoteColor", 5), ("MapiCalendarBusyStatus", 4),
                            ("MapiCalendarRecurrenceCalendarType", 13), ("MapiCalendarRecurrenceCalendarType", 22)):
            with self.subTest(name=name, value=value):
                cls, (obj, as_object) = getattr(mapi, name), boxed(name, value)
                for builtin, arg in ((cls._cast_to, obj), (cls._cast_as, obj), (cls._reinterpret_obj, as_object)):
                    with self.assertRaises(ValueError):
                        builtin(arg)
        del obj, as_object, arg
        self.assertHandlesBack()

    def test_refusals_without_dotnet(self):
        B = mapi.BodyContentType
        for result in (B._cast_to(1), B._cast_to(B.HTML), B._cast_to(mapi.MapiItemType.MESSAGE), B._cast_to("x"),
                       B._cast_as(None), B._cast_as(2), B._cast_as(B.RTF), B.HTML._cast_from(None),
                       B.RTF._cast_from(email.MailPriority)):
            self.assertEqual((result.status, result.value), (0, None))
        self.assertIs(B._is_assignable(None), False)
        self.assertIs(B._is_assignable(B.HTML), False)
        for arg, shown in ((5, "int"), (B.HTML, "BodyContentType"), ("x" * 120, "str")):
            with self.assertRaises(TypeError) as cm:
                B._reinterpret_obj(arg)
            self.assertEqual(str(cm.exception),
                             "_reinterpret_obj() expects a .Net Object argument, got a %s object" % shown)
        self.assertEqual(call_log(), [])

    def test_dotnet_failures(self):
        R = mapi.MapiRecipientType
        obj, as_object = boxed("MapiRecipientType", 1)
        for entry, action in (("btp_GetType", lambda: R.TO.get_type()), ("btp_AsUniEnum", lambda: R.TO._as_uni_enum()),
                              ("btp_TypeOf", R._type_of), ("btp_CastTo", lambda: R._cast_to(obj)),
                              ("btp_CastAs", lambda: R._cast_as(obj)), ("btp_ReInterpretObj", lambda: R._reinterpret_obj(as_object)),
                              ("btp_IsAssignable", lambda: R._is_assignable(obj))):
            with self.subTest(entry):
                fail_next(RECIPIENT + "." + entry)
                with self.assertRaises(RuntimeError) as cm:
                    action()
                self.assertEqual(str(cm.exception), PROXY_ERROR)
        del obj, as_object
        self.assertHandlesBack()


# ---- fresh processes ---------------------------------------------------------------

MISSING_SCRIPT = r"""
import sys
sys.path.insert(0, %(tests)r)
import kavrin.email as email
m = email.mapi
after_import = open(%(log)r).read().splitlines()
from support import outcome
for name, action in [("type_of", lambda: m.BodyContentType._type_of()),
                     ("type_of again", lambda: m.BodyContentType._type_of()),
                     ("get_type", lambda: m.BodyContentType.HTML.get_type()),
                     ("is_assignable", lambda: m.BodyContentType._is_assignable(None)),
                     ("cast_from", lambda: m.BodyContentType.HTML._cast_from(None)),
                     ("member", lambda: int(m.BodyContentType.HTML | m.BodyContentType.RTF)),
                     ("wide", lambda: m.MapiMessageFlags.READ._as_uni_enum()),
                     ("other", lambda: m.MapiRecipientType.TO.get_type().kind)]:
    print("CASE|%%s|%%s" %% (name, outcome(action, value=True, context=True)))
for line in after_import:
    print("IMPORTLOG|" + line)
for line in open(%(log)r).read().splitlines()[len(after_import):]:
    print("LATERLOG|" + line)
"""

NO_INTFLAG_SCRIPT = r"""
import enum, sys, types
fake = types.ModuleType("enum")
fake.IntEnum = enum.IntEnum
sys.modules["enum"] = fake
try:
    import kavrin.email
except ImportError as e:
    chain = e
    while chain is not None:
        print("CHAIN|%s|%s" % (type(chain).__name__, chain))
        chain = chain.__cause__
print("LOADED|%s" % ("kavrin.email" in sys.modules))
"""


class FreshProcessTests(unittest.TestCase):
    def test_unresolved_entries_make_only_the_builtins_fail(self):
        import tempfile
        fd, log = tempfile.mkstemp(prefix="kavrin-mapi-", suffix=".log")
        os.close(fd)
        self.addCleanup(os.unlink, log)
        body, flags = INTEROP_NS + BODY, INTEROP_NS + FLAGS64
        code = MISSING_SCRIPT % {"tests": os.path.dirname(os.path.abspath(__file__)), "log": log}
        refuse = "%s::btp_ReInterpretObj=%d;%s::btp_TypeOf=%d" % (body, REFUSED_STATUS, flags, REFUSED_STATUS)
        result = run_python(code, env=clean_env(KAVRIN_STANDIN_REFUSE=refuse, KAVRIN_STANDIN_LOG=log))
        self.assertEqual(result.returncode, 0, result)
        lines = result.stdout.splitlines()
        cases = dict(l.split("|", 2)[1:] for l in lines if l.startswith("CASE|"))
        error = "TypeError|%s|None|None" % (MISSING % (body, "btp_ReInterpretObj", REFUSED_STATUS))
        self.assertEqual(cases, {
            "type_of": error, "type_of again": error, "get_type": error, "is_assignable": error,
            "cast_from": "ok:(0, None)", "member": "ok:3",
            "wide": "TypeError|%s|None|None" % (MISSING % (flags, "btp_TypeOf", REFUSED_STATUS)),
            "other": "ok:'Type'"})
        # no enumeration host is bound at import; a host is bound once, in
        # slot order, up to its first unresolved entry
        import_log = [l[len("IMPORTLOG|"):] for l in lines if l.startswith("IMPORTLOG|")]
        later_log = [l[len("LATERLOG|"):] for l in lines if l.startswith("LATERLOG|")]
        self.assertEqual([l for l in import_log if INTEROP_NS in l], [])

        def binding(cls):
            return [l.split()[3] + " " + l.split()[-1] for l in later_log
                    if l.startswith("create_delegate ") and l.split()[2] == cls]
        self.assertEqual(binding(body), ["btp_TypeOf 0", "btp_CastTo 0", "btp_ReInterpretObj %d" % REFUSED_STATUS])
        self.assertEqual(binding(flags), ["btp_TypeOf %d" % REFUSED_STATUS])
        self.assertEqual(binding(INTEROP_NS + RECIPIENT),
                         [e + " 0" for e in ("btp_TypeOf", "btp_CastTo", "btp_ReInterpretObj", "btp_AsUniEnum",
                                             "btp_CastAs", "btp_IsAssignable", "btp_GetType")])

    def test_an_enum_module_without_intflag_fails_the_import_at_the_first_flag_class(self):
        result = run_python(NO_INTFLAG_SCRIPT)
        self.assertEqual(result.returncode, 0, result)
        chain = [l.split("|", 2)[1:] for l in result.stdout.splitlines() if l.startswith("CHAIN|")]
        self.assertEqual(chain, [
            ["ImportError", "One or more errors occurred while loading the module 'kavrin.email' (-1006)"],
            # the first flag class built: the amp module (the first child) has one
            ["ImportError", "Type initialization internal error (-1013) <kavrin.email.amp.CarouselType>"],
            ["ImportError", "Unable to import the specified type IntFlag from the module enum. The type not found "
                            "or errors occurred while initializing it."],
            ["AttributeError", "module 'enum' has no attribute 'IntFlag'"]])
        self.assertIn("LOADED|False", result.stdout)


if __name__ == "__main__":
    unittest.main()
