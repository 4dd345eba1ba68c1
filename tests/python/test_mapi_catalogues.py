"""The property catalogues of kavrin.email.mapi through their generated
bindings and the stand-in interop classes (entries log "<interop
class>.<entry>(...)"): KnownPropertyList (a list of property descriptors
with 1,978 class attributes and its lookup methods), KnownPropertySets (18
GUID class attributes of a static class) and MapiPropertyTag (2,036 Int64
constants named without their prefix, get_property_name); in fresh
processes the binding of their hosts at first use and a refused entry."""
import os
import tempfile
import unittest
import uuid

import kavrin.email as email

from support import (BindingTestCase, CAST_METHODS, MISSING, NO_CONSTRUCTOR, REFUSED_STATUS, call_log, clean_env,
                     clear_call_log, run_cases, run_python, script, write_new)

mapi = email.mapi
interop = email._wrpgen._interop
DT = mapi.PropertyDataType

NS = "WrpNs_Kavrin.WrpNs_Email.WrpNs_Mapi."
KPL, KPS, MPT = "WrpCs_KnownPro_F719EBD1", "WrpCs_KnownPro_BCD07FA0", "WrpCs_MapiProp_B17A2F13"
LID_HOST = "WrpCs_PidLidPr_19C45251"
GUID = uuid.UUID("00112233-4455-6677-8899-aabbccddeeff")   # asymmetric: a wrong byte order would show
G = "Guid(%s)" % GUID


def statics(cls):
    """The static-field attributes of a type's own dictionary, in order."""
    return [n for n, v in vars(cls).items() if type(v) is email._FieldDescrType]


# KnownPropertyList: (position from 1, attribute, .NET name)
KPL_ROWS = [
    (1, "values", "Values"), (2, "MILEAGE", "Mileage"), (3, "OBJECT_URI", "ObjectUri"),
    (4, "G_DATA_CONTACT_VERSION", "GDataContactVersion"), (5, "G_DATA_PHOTO_VERSION", "GDataPhotoVersion"),
    (6, "ADDRESS_BOOK_PROVIDER_ARRAY_TYPE", "AddressBookProviderArrayType"),
    (81, "CONTACT_LINK_SMTP_ADDRESS_CACHE", "ContactLinkSMTPAddressCache"),
    (83, "CONTACT_USER_FIELD1", "ContactUserField1"), (105, "EMAIL_1_ADDRESS_TYPE", "Email1AddressType"),
    (370, "YOMI_LAST_NAME", "YomiLastName"), (371, "ACCEPT_LANGUAGE", "AcceptLanguage"), (440, "FROM", "From"),
    (459, "OMS_ACCOUNT_GUID", "OMSAccountGuid"), (500, "X_VOICE_MESSAGE_SENDER_NAME", "XVoiceMessageSenderName"),
    (501, "ACCESS", "Access"), (571, "ADDRESS_BOOK_X509_CERTIFICATE", "AddressBookX509Certificate"),
    (741, "INST_ID", "InstID"), (1074, "WLINK_TYPE", "WlinkType"), (1075, "ABSTRACT", "Abstract"),
    (1313, "EMS_AB_HELP_DATA16", "EmsAbHelpData16"), (1697, "P1_CONTENT", "P1Content"),
    (1773, "X400_ENVELOPE_TYPE", "X400EnvelopeType"), (1774, "AB_DEFAULT_DIR", "AbDefaultDir"),
    (1974, "VIEWS_ENTRYID", "ViewsEntryid"), (1978, "YPOS", "Ypos"),
]
# result type by positions (first, last)
KPL_GROUPS = [(1, 1, "KnownPropertyList"), (2, 2, "PidLidPropertyDescriptor"), (3, 5, "PidTagPropertyDescriptor"),
              (6, 370, "PidLidPropertyDescriptor"), (371, 500, "PidNamePropertyDescriptor"),
              (501, 1978, "PidTagPropertyDescriptor")]
# names whose breaks are telling, beside names that break them elsewhere (absent)
KPL_PRESENT = ["EMAIL_3_DISPLAY_NAME", "FAX_1_ADDRESS_TYPE", "F_INVITED", "INBOUND_I_CAL_STREAM", "SINGLE_BODY_I_CAL",
               "TASK_F_FIX_OFFLINE", "CALENDAR_BUSYSTATUS", "X_SHARING_EXENDED_CAPS", "EXCH_DATABASE_SCHEMA",
               "CDO_RECURRENCEID", "HOME_2_TELEPHONE_NUMBERS", "I_CALENDAR_START_TIME", "TAG_SUBJECT", "TAG_HTML",
               "USER_X509_CERTIFICATE", "WLINK_RO_GROUP_TYPE", "TEMPLATEID", "EMS_AB_X121_ADDRESS",
               "EMS_AB_X25_CALL_USER_DATA_INCOMING", "P1_CONTENT_TYPE", "ATTACHMENT_X400_PARAMETERS",
               "EMS_AB_CERTIFICATE_CHAIN_V3", "ASSOC_MSG_W_ATTACH_COUNT", "EMS_AB_N_ADDRESS", "ACTIVE_USER_ENTRYID",
               "DELTAX", "SUBJECT", "TITLE"]
KPL_ABSENT = ["VALUES", "Mileage", "from_address", "EMAIL1_ADDRESS_TYPE", "CONTACT_LINK_SMTPADDRESS_CACHE",
              "CONTACT_USER_FIELD_1", "ACTIVE_USER_ENTRY_ID", "EMS_AB_X_121_ADDRESS", "FINVITED"]

# MapiPropertyTag: (position from 1, attribute)
MPT_ROWS = [(1, "IPM_APPOINTMENT_ENTRYID"), (2, "IPM_CONTACT_ENTRYID"), (9, "ATTACH_CONTENT_ID"),
            (12, "7BIT_DISPLAY_NAME"), (13, "7BIT_DISPLAY_NAME_A"), (14, "7BIT_DISPLAY_NAME_W"), (821, "YPOS"),
            (822, "ABSTRACT"), (2009, "ORG_EMAIL_ADDR_A"), (2010, "ORG_EMAIL_ADDR_W"), (2011, "ORG_EMAIL_ADDR"),
            (2012, "HTML"), (2020, "IN_REPLY_TO_ID_A"), (2022, "IN_REPLY_TO_ID"), (2030, "ATTACHMENT_HIDDEN"),
            (2031, "PID_TAG_URL_NAME"), (2032, "EXCEPTION_ENDTIME"), (2035, "SMTP_ADDRESS"), (2036, "SMTP_ADDRESS_W")]

KPS_NAMES = [("MEETING", "Meeting"), ("APPOINTMENT", "Appointment"), ("COMMON", "Common"),
             ("PUBLIC_STRINGS", "PublicStrings"), ("ADDRESS", "Address"), ("INTERNET_HEADERS", "InternetHeaders"),
             ("CALENDAR_ASSISTANT", "CalendarAssistant"), ("UNIFIED_MESSAGING", "UnifiedMessaging"),
             ("TASK", "Task"), ("SHARING", "Sharing"), ("LOG", "Log"), ("MESSAGING", "Messaging"), ("NOTE", "Note"),
             ("POST_RSS", "PostRss"), ("MAPI", "Mapi"), ("AIR_SYNC", "AirSync"), ("ENTITIES", "Entities"),
             ("ATTACHMENT", "Attachment")]


class ModuleTests(BindingTestCase):
    def test_types_markers_and_methods(self):
        for cls in (mapi.KnownPropertyList, mapi.KnownPropertySets, mapi.MapiPropertyTag):
            with self.subTest(cls.__name__):
                own = vars(cls)
                self.assertEqual(cls.__module__, "kavrin.email.mapi")
                self.assertEqual(cls.__bases__, (object,))
                self.assertIsNone(own["_kavrin_clr_host"])
                self.assertIsNone(own["_kavrin_clr_castable_obj"])
                with self.assertRaises(TypeError):
                    type("Derived", (cls,), {})
                with self.assertRaises(TypeError) as cm:
                    cls()
                self.assertEqual(str(cm.exception), NO_CONSTRUCTOR)
        own = vars(mapi.KnownPropertyList)
        self.assertEqual(own["_additional_interfaces"], {interop._IterableWrapper})
        self.assertEqual(own["_implicit_interfaces"], {interop._IterableWrapper})
        for cls in (mapi.KnownPropertySets, mapi.MapiPropertyTag):
            self.assertNotIn("_additional_interfaces", vars(cls))
        # the list methods first, then the lookup methods, get_type and the casts
        methods = [n for n, v in own.items() if callable(v) or isinstance(v, (staticmethod, classmethod))
                   or type(v).__name__ in ("method_descriptor", "builtin_function_or_method")]
        names = [n for n in methods if not n.startswith("__")]
        self.assertEqual(names[:12], ["extend", "insert", "pop", "index", "count", "sort", "reverse", "copy",
                                      "append", "remove", "clear", "contains"])
        self.assertEqual(names[12:], ["find", "get_values", "index_of", "find_or_get_current"] + CAST_METHODS)
        self.assertEqual([n for n in vars(mapi.MapiPropertyTag) if n in ["get_property_name"] + CAST_METHODS],
                         ["get_property_name"] + CAST_METHODS)
        self.assertEqual([n for n in vars(mapi.KnownPropertySets) if n in CAST_METHODS], CAST_METHODS)
        self.assertEqual(call_log(), [])


class KnownPropertyListAttributeTests(BindingTestCase):
    def test_attributes_in_catalogue_order(self):
        names = statics(mapi.KnownPropertyList)
        self.assertEqual(len(names), 1978)
        self.assertEqual(len(set(names)), 1978)
        for position, name, _ in KPL_ROWS:
            self.assertEqual(names[position - 1], name)
        for name in KPL_PRESENT:
            self.assertIn(name, names)
        for name in KPL_ABSENT:
            with self.subTest(name):
                self.assertNotIn(name, names)
                with self.assertRaises(AttributeError):
                    getattr(mapi.KnownPropertyList, name)

    def test_each_read_calls_its_entry_and_wraps_the_declared_type(self):
        names = statics(mapi.KnownPropertyList)
        clear_call_log()
        for position, name, dotnet in KPL_ROWS:
            with self.subTest(name):
                getattr(mapi.KnownPropertyList, name)
                self.assertEqual(call_log()[-1], "%s.getsa_%s()" % (KPL, dotnet))
        for first, last, type_name in KPL_GROUPS:
            for name in names[first - 1:last]:
                self.assertIs(type(getattr(mapi.KnownPropertyList, name)), getattr(mapi, type_name), name)
        a, b = mapi.KnownPropertyList.MILEAGE, mapi.KnownPropertyList.MILEAGE
        self.assertIsNot(a, b)                  # nothing cached: a new wrapper per read
        self.assertEqual(a, b)                  # of the one .NET object the stand-in keeps
        del a, b
        self.assertHandlesBack()

    def test_read_through_an_instance_none_and_read_only(self):
        kpl = mapi.KnownPropertyList.values
        self.assertIs(type(kpl), mapi.KnownPropertyList)
        self.assertIs(type(kpl.ACCESS), mapi.PidTagPropertyDescriptor)
        self.assertIs(type(kpl.values), mapi.KnownPropertyList)
        script(KPL + ".getsa_Abstract", "null")
        self.assertIsNone(mapi.KnownPropertyList.ABSTRACT)
        with self.assertRaises(TypeError):
            mapi.KnownPropertyList.ABSTRACT = None
        with self.assertRaises(TypeError):
            del mapi.KnownPropertyList.FROM
        with self.assertRaises(AttributeError):
            kpl.ABSTRACT = None
        with self.assertRaises(AttributeError):
            del kpl.FROM
        self.assertIs(type(mapi.KnownPropertyList.FROM), mapi.PidNamePropertyDescriptor)
        del kpl
        self.assertHandlesBack()

    def test_dotnet_exception_in_a_getter(self):
        from support import fail_next
        fail_next(KPL + ".getsa_Mileage")
        with self.assertRaises(RuntimeError):
            mapi.KnownPropertyList.MILEAGE
        self.assertHandlesBack()


class KnownPropertyListMethodTests(BindingTestCase):
    def setUp(self):
        self.kpl = write_new("Kavrin.Email.Mapi.KnownPropertyList")
        super().setUp()

    def tearDown(self):
        del self.kpl
        super().tearDown()

    def test_find_dispatch(self):
        k = self.kpl
        cases = [
            ((None,), {}, "call_000_Find(null)"),
            # the array crosses as the Python list or sequence itself
            (([GUID],), {}, "call_000_Find(<python kind 2>)"),
            (((GUID, GUID),), {}, "call_000_Find(<python kind 3>)"),
            (([],), {}, "call_000_Find(<python kind 2>)"),
            ((), {"property_sets": [GUID]}, "call_000_Find(<python kind 2>)"),
            # a str is no collection: the name attempt binds it
            (("x",), {}, "call_001_Find('x')"),
            ((), {"name": "x"}, "call_001_Find('x')"),
            ((), {"name": None}, "call_001_Find(null)"),
            ((7, DT.STRING), {}, "call_002_Find(7,31)"),
            ((), {"id": 7, "type": DT.BOOLEAN}, "call_002_Find(7,11)"),
            ((7,), {}, "call_003_Find(7)"),
            ((-2 ** 31,), {}, "call_003_Find(-2147483648)"),
            ((2 ** 31,), {}, "call_004_Find(2147483648)"),
            ((), {"tag": 7}, "call_004_Find(7)"),
            (("x", DT.STRING, GUID), {}, "call_005_Find('x',31,%s)" % G),
            (("x", GUID), {}, "call_006_Find('x',%s)" % G),
            ((7, DT.STRING, GUID), {}, "call_007_Find(7,31,%s)" % G),
            ((), {"lid": 2 ** 40, "type": DT.STRING, "property_set": GUID},
             "call_007_Find(1099511627776,31,%s)" % G),
            ((7, GUID), {}, "call_008_Find(7,%s)" % G),
        ]
        for args, kwargs, line in cases:
            with self.subTest(line=line, args=args, kwargs=kwargs):
                clear_call_log()
                k.find(*args, **kwargs)
                self.assertEqual(call_log(), ["%s.%s" % (KPL, line)])
        self.assertHandlesBack()

    def test_find_results_as_the_declared_types(self):
        k = self.kpl
        script(KPL + ".call_001_Find", "new:Kavrin.Email.Mapi.PidTagPropertyDescriptor")
        self.assertIs(type(k.find(name="x")), mapi.PropertyDescriptor)
        script(KPL + ".call_002_Find", "null")
        self.assertIsNone(k.find(1, DT.STRING))
        for args, cls in [((1, DT.STRING), mapi.PidTagPropertyDescriptor), ((2 ** 32,), mapi.PidTagPropertyDescriptor),
                          (("x", GUID), mapi.PidNamePropertyDescriptor), ((1, GUID), mapi.PidLidPropertyDescriptor)]:
            with self.subTest(args=args):
                script(KPL + ".call_00%d_Find" % {(1, DT.STRING): 2, (2 ** 32,): 4, ("x", GUID): 6,
                                                  (1, GUID): 8}[args], "new:" + "Kavrin.Email.Mapi." + cls.__name__)
                self.assertIs(type(k.find(*args)), cls)
        arrays = email._wrpgen._generic
        script(KPL + ".call_000_Find", "new")
        script(KPL + ".call_003_Find", "new")
        self.assertIs(type(k.find([GUID])), arrays._ArrayWrapper_CD2ADAF8)
        self.assertIs(type(k.find(5)), arrays._ArrayWrapper_C2048F13)
        self.assertHandlesBack()

    def test_find_binds_no_attempt(self):
        k = self.kpl
        cases = [
            ((7, 8), {}, {2: "can't build PropertyDataType value from 'int'",
                          7: "can't build PropertyDataType value from 'int'", 8: "can't build Guid from 'int'"}),
            ((True,), {}, {3: "can't build 'Int32' from 'bool'", 4: "can't build 'Int64' from 'bool'"}),
            ((2 ** 64,), {}, {}),
            ((), {}, {}),
            ((), {"name": "x", "other": 1}, {}),
            (({GUID},), {}, {}),
            ((7, str(GUID)), {}, {8: "can't build Guid from 'str'"}),
            ((None, None), {}, {6: "can't build Guid from 'NoneType'"}),
        ]
        for args, kwargs, known in cases:
            with self.subTest(args=args, kwargs=kwargs):
                with self.assertRaises(TypeError) as cm:
                    k.find(*args, **kwargs)
                messages = cm.exception.args[0]
                self.assertIsInstance(messages, list)
                self.assertEqual(len(messages), 9)
                for i, text in known.items():
                    self.assertEqual(messages[i], text)
        self.assertEqual(call_log(), [])

    def test_other_lookup_methods(self):
        k = self.kpl
        d = mapi.PidTagPropertyDescriptor(0x37, DT.STRING)
        clear_call_log()
        script(KPL + ".call_000_GetValues", "new:Kavrin.Email.Mapi.KnownPropertyList")
        self.assertIs(type(mapi.KnownPropertyList.get_values()), mapi.KnownPropertyList)
        self.assertIsNone(k.get_values())
        script(KPL + ".call_000_IndexOf", "-5")
        self.assertEqual(k.index_of("n"), -5)
        self.assertEqual(k.index_of(name=None), 0)
        script(KPL + ".call_000_FindOrGetCurrent", "new:Kavrin.Email.Mapi.PidLidPropertyDescriptor")
        self.assertIs(type(k.find_or_get_current(d)), mapi.PropertyDescriptor)
        k.find_or_get_current(item=None)
        self.assertEqual(call_log(), [KPL + ".call_000_GetValues()", KPL + ".call_000_GetValues()",
                                      KPL + ".call_000_IndexOf('n')", KPL + ".call_000_IndexOf(null)",
                                      KPL + ".call_000_FindOrGetCurrent(#Kavrin.Email.Mapi.PidTagPropertyDescriptor)",
                                      KPL + ".call_000_FindOrGetCurrent(null)"])
        with self.assertRaises(TypeError):
            k.index_of(5)
        with self.assertRaises(TypeError):
            k.find_or_get_current(5)
        with self.assertRaises(TypeError):
            mapi.KnownPropertyList.get_values(1)
        self.assertEqual(len(call_log()), 6)
        del d
        self.assertHandlesBack()

    def test_list_of_descriptors(self):
        k = write_new("Kavrin.Email.Mapi.KnownPropertyList")
        self.assertIs(type(k), mapi.KnownPropertyList)
        d = mapi.PidTagPropertyDescriptor(0x37, DT.STRING)
        k.append(d)
        k.append(mapi.PidLidPropertyDescriptor(0x8005, DT.BOOLEAN, GUID))
        self.assertEqual(len(k), 2)
        self.assertEqual(k.length, 2)
        self.assertEqual(k[0], d)
        self.assertEqual([type(x) for x in k], [mapi.PropertyDescriptor] * 2)     # items as the element type
        self.assertIn(d, k)
        with self.assertRaises(TypeError):
            k.append(5)
        del k[0]
        self.assertEqual(len(k), 1)
        del k, d
        self.assertHandlesBack()

    def test_casts(self):
        k = self.kpl
        clear_call_log()
        self.assertTrue(mapi.KnownPropertyList._is_assignable(k))
        self.assertEqual(mapi.KnownPropertyList._cast_to(k).status, 1)
        self.assertIs(type(mapi.KnownPropertyList._cast_to(k).value), mapi.KnownPropertyList)
        self.assertEqual((k._cast_from(k).status, k._cast_from(k).value), (0, None))
        self.assertEqual(call_log(), [KPL + ".btp_IsAssignable(Kavrin.Email.Mapi.KnownPropertyList)",
                                      KPL + ".btp_CastTo(Kavrin.Email.Mapi.KnownPropertyList)",
                                      KPL + ".btp_CastTo(Kavrin.Email.Mapi.KnownPropertyList)"])
        self.assertHandlesBack()


class KnownPropertySetsTests(BindingTestCase):
    def test_guid_attributes(self):
        S = mapi.KnownPropertySets
        self.assertEqual(statics(S), [n for n, _ in KPS_NAMES])
        clear_call_log()
        for name, dotnet in KPS_NAMES:
            self.assertIsInstance(getattr(S, name), uuid.UUID)
        self.assertEqual(call_log(), ["%s.getsa_%s()" % (KPS, d) for _, d in KPS_NAMES])
        script(KPS + ".getsa_Meeting", str(GUID))
        self.assertEqual(str(S.MEETING), "00112233-4455-6677-8899-aabbccddeeff")
        script(KPS + ".getsa_Note", str(GUID))
        a = S.NOTE
        script(KPS + ".getsa_Note", str(GUID))
        b = S.NOTE
        self.assertEqual(a, b)
        self.assertIsNot(a, b)
        with self.assertRaises(TypeError):
            S.MEETING = GUID

    def test_fixed_cast_answers(self):
        S = mapi.KnownPropertySets
        clear_call_log()
        for arg in (None, 5, S):
            self.assertEqual((S._cast_to(arg).status, S._cast_to(arg).value), (0, None))
            self.assertEqual((S._cast_as(arg).status, S._cast_as(arg).value), (0, None))
            self.assertIs(S._is_assignable(arg), False)
        with self.assertRaises(TypeError) as cm:
            S._reinterpret_obj(5)
        self.assertEqual(str(cm.exception), "cannot convert from  'int' to 'kavrin.email.mapi.KnownPropertySets'")
        self.assertEqual(call_log(), [])
        S._type_of()
        self.assertEqual(call_log(), [KPS + ".btp_TypeOf()"])


class MapiPropertyTagTests(BindingTestCase):
    def test_constants_in_catalogue_order(self):
        T = mapi.MapiPropertyTag
        names = statics(T)
        self.assertEqual(len(names), 2036)
        self.assertEqual(len(set(names)), 2036)
        for position, name in MPT_ROWS:
            self.assertEqual(names[position - 1], name)
        self.assertEqual(sum(n.startswith("EMS_AB_") for n in names), 847)
        self.assertTrue(all(n.startswith("EMS_AB_") for n in names[877:1724]))
        for name in ("PR_SUBJECT", "PR_7BIT_DISPLAY_NAME", "PidTagUrlName", "subject"):
            with self.assertRaises(AttributeError):
                getattr(T, name)

    def test_each_read_calls_its_entry(self):
        T = mapi.MapiPropertyTag
        names = statics(T)
        clear_call_log()
        values = [getattr(T, n) for n in names]
        self.assertTrue(all(type(v) is int for v in values))
        expected = ["%s.getsa_PR_%s()" % (MPT, n) for n in names]
        expected[2030] = MPT + ".getsa_PidTagUrlName()"
        self.assertEqual(call_log(), expected)
        clear_call_log()
        self.assertIsInstance(getattr(T, "7BIT_DISPLAY_NAME"), int)
        T.PID_TAG_URL_NAME
        T.SUBJECT
        self.assertEqual(call_log(), [MPT + ".getsa_PR_7BIT_DISPLAY_NAME()", MPT + ".getsa_PidTagUrlName()",
                                      MPT + ".getsa_PR_SUBJECT()"])
        for value in (2 ** 40, -1, -2 ** 63, 2 ** 63 - 1, 0):
            with self.subTest(value=value):
                script(MPT + ".getsa_PR_SUBJECT", str(value))
                self.assertEqual(T.SUBJECT, value)
        with self.assertRaises(TypeError):
            T.SUBJECT = 1
        with self.assertRaises(TypeError):
            delattr(T, "7BIT_DISPLAY_NAME")

    def test_get_property_name_and_casts(self):
        T = mapi.MapiPropertyTag
        clear_call_log()
        script(MPT + ".call_000_GetPropertyName", "PR_SUBJECT")
        self.assertEqual(T.get_property_name(0x0037001F), "PR_SUBJECT")
        self.assertIsNone(T.get_property_name(tag=-1))
        self.assertEqual(call_log(), [MPT + ".call_000_GetPropertyName(3604511)",
                                      MPT + ".call_000_GetPropertyName(-1)"])
        for args, exc in [((True,), TypeError), ((2 ** 63,), OverflowError), (("x",), TypeError), ((), TypeError),
                          ((1, 2), TypeError)]:
            with self.subTest(args=args):
                with self.assertRaises(exc):
                    T.get_property_name(*args)
        self.assertEqual(len(call_log()), 2)
        self.assertEqual((T._cast_to(5).status, T._cast_as(None).value), (0, None))
        self.assertIs(T._is_assignable(T), False)
        with self.assertRaises(TypeError) as cm:
            T._reinterpret_obj(5)
        self.assertEqual(str(cm.exception), "cannot convert from  'int' to 'kavrin.email.mapi.MapiPropertyTag'")
        T._type_of()
        self.assertEqual(call_log()[2:], [MPT + ".btp_TypeOf()"])


# ---- fresh processes: the hosts bound at first use, a refused entry -----------------------

FIRST_USE = r"""
import sys
import kavrin.email as email
mapi = email.mapi
log = %(log)r
def entries():
    lines = [l.split() for l in open(log).read().splitlines() if l.startswith("create_delegate ")]
    return [(l[2].rsplit(".", 1)[1], l[3], l[-1]) for l in lines]
n = len(entries())
print("IMPORT|%%d" %% len([e for e in entries() if e[0].startswith(("WrpCs_KnownPro", "WrpCs_MapiProp_B17"))]))
K, T, S = mapi.KnownPropertyList, mapi.MapiPropertyTag, mapi.KnownPropertySets
for step, action in [("kpl", lambda: K.MILEAGE), ("kpl2", lambda: K.YPOS), ("mpt", lambda: T.SUBJECT),
                     ("mpt2", lambda: T.get_property_name(1)), ("kps", lambda: S.MEETING),
                     ("kps2", lambda: S._type_of())]:
    action()
    now = entries()
    for cls, entry, status in now[n:]:
        print("BIND|%%s|%%s|%%s|%%s" %% (step, cls, entry, status))
    n = len(now)
"""


class FirstUseTests(unittest.TestCase):
    def test_hosts_bound_once_at_first_use_in_slot_order(self):
        fd, log = tempfile.mkstemp(prefix="kavrin-catalogue-", suffix=".log")
        os.close(fd)
        self.addCleanup(os.unlink, log)
        result = run_python(FIRST_USE % {"log": log}, env=clean_env(KAVRIN_STANDIN_LOG=log))
        self.assertEqual(result.returncode, 0, result)
        lines = result.stdout.splitlines()
        self.assertIn("IMPORT|0", lines)
        binds = [l.split("|")[1:] for l in lines if l.startswith("BIND|")]

        def bound(step, cls):
            return [entry for s, c, entry, status in binds if s == step and c == cls and status == "0"]
        self.assertEqual(len([b for b in binds if b[3] != "0"]), 0)
        kpl = bound("kpl", KPL)
        self.assertEqual(len(kpl), 1995)
        self.assertEqual(kpl[:13], ["call_00%d_Find" % i for i in range(9)] + [
            "call_000_GetValues", "call_000_IndexOf", "call_000_FindOrGetCurrent", "getsa_Values"])
        self.assertEqual(kpl[13], "getsa_Mileage")
        for position, _, dotnet in KPL_ROWS:
            self.assertEqual(kpl[11 + position], "getsa_" + dotnet)
        self.assertEqual(kpl[1990:], ["btp_TypeOf", "btp_CastTo", "btp_ReInterpretObj", "btp_CastAs",
                                      "btp_IsAssignable"])
        mpt = bound("mpt", MPT)
        self.assertEqual(len(mpt), 2038)
        self.assertEqual((mpt[0], mpt[1], mpt[12], mpt[2031], mpt[2036], mpt[2037]),
                         ("call_000_GetPropertyName", "getsa_PR_IPM_APPOINTMENT_ENTRYID", "getsa_PR_7BIT_DISPLAY_NAME",
                          "getsa_PidTagUrlName", "getsa_PR_SMTP_ADDRESS_W", "btp_TypeOf"))
        self.assertEqual(bound("kps", KPS), ["getsa_" + d for _, d in KPS_NAMES] + ["btp_TypeOf"])
        for step in ("kpl2", "mpt2", "kps2"):
            self.assertEqual([b for b in binds if b[0] == step and b[1] in (KPL, MPT, KPS)], [])


REFUSED = r"""
import kavrin.email as email
from support import call_log
mapi = email.mapi
cases = [
    ("kpl first", lambda: mapi.KnownPropertyList.values), ("kpl mileage", lambda: mapi.KnownPropertyList.MILEAGE),
    ("kpl last", lambda: mapi.KnownPropertyList.YPOS), ("kpl get_values", lambda: mapi.KnownPropertyList.get_values()),
    ("kpl new", lambda: mapi.KnownPropertyList()), ("kpl type_of", lambda: mapi.KnownPropertyList._type_of()),
    ("kpl is_assignable", lambda: mapi.KnownPropertyList._is_assignable(None)),
    ("mpt first", lambda: mapi.MapiPropertyTag.IPM_APPOINTMENT_ENTRYID),
    ("mpt digit", lambda: getattr(mapi.MapiPropertyTag, "7BIT_DISPLAY_NAME")),
    ("mpt last", lambda: mapi.MapiPropertyTag.SMTP_ADDRESS_W),
    ("mpt name", lambda: mapi.MapiPropertyTag.get_property_name(1)),
    ("mpt name unparsed", lambda: mapi.MapiPropertyTag.get_property_name("x")),
    ("mpt type_of", lambda: mapi.MapiPropertyTag._type_of()),
    ("mpt is_assignable", lambda: mapi.MapiPropertyTag._is_assignable(None)),
    ("kps meeting", lambda: mapi.KnownPropertySets.MEETING),
    ("kps attachment", lambda: mapi.KnownPropertySets.ATTACHMENT),
    ("kps type_of", lambda: mapi.KnownPropertySets._type_of()),
    ("kps cast_to", lambda: mapi.KnownPropertySets._cast_to(None)),
    ("kps new", lambda: mapi.KnownPropertySets()), ("mpt new", lambda: mapi.MapiPropertyTag()),
]
report(cases)
print(len([l for l in call_log() if l.startswith(("WrpCs_KnownPro", "WrpCs_MapiProp_B17A"))]))
"""


class RefusedEntryTests(unittest.TestCase):
    def run_case(self, refuse):
        cases, rest = run_cases(REFUSED, ";".join("%s::%s=%d" % (cls if "." in cls else NS + cls, entry, REFUSED_STATUS)
                                                  for cls, entry in refuse))
        return cases, int(rest[-1])     # calls that reached the catalogues' entries

    def test_one_refused_entry_makes_the_whole_type_unusable(self):
        cases, calls = self.run_case([(KPL, "call_002_Find"), (MPT, "getsa_PR_IPM_CONTACT_ENTRYID"),
                                      (KPS, "getsa_Note")])
        kpl = "TypeError|" + MISSING % (NS + KPL, "call_002_Find", REFUSED_STATUS) + "|None"
        mpt = "TypeError|" + MISSING % (NS + MPT, "getsa_PR_IPM_CONTACT_ENTRYID", REFUSED_STATUS) + "|None"
        kps = "TypeError|" + MISSING % (NS + KPS, "getsa_Note", REFUSED_STATUS) + "|None"
        self.assertEqual(cases, {
            "kpl first": kpl, "kpl mileage": kpl, "kpl last": kpl, "kpl get_values": kpl, "kpl new": kpl,
            "kpl type_of": kpl, "kpl is_assignable": kpl,
            "mpt first": mpt, "mpt digit": mpt, "mpt last": mpt, "mpt name": mpt, "mpt name unparsed": mpt,
            "mpt type_of": mpt, "mpt is_assignable": "ok",
            "kps meeting": kps, "kps attachment": kps, "kps type_of": kps, "kps cast_to": "ok", "kps new": kps,
            "mpt new": mpt,
        })
        self.assertEqual(calls, 0)       # nothing reaches .NET

    def test_unusable_result_type(self):
        cases, calls = self.run_case([(LID_HOST, "get_LongId")])
        lid = "TypeError|" + MISSING % (NS + LID_HOST, "get_LongId", REFUSED_STATUS) + "|None"
        self.assertEqual((cases["kpl mileage"], cases["kpl first"], cases["kpl last"]), (lid, "ok", "ok"))

    def test_unusable_generic_host_of_the_element(self):
        host = "Kavrin.WrpGen.Generic.SiApiEnumerable_CD2ADAF8"
        cases, calls = self.run_case([(host, "GetEnumerator")])
        chained = ("TypeError|one or more refereced type is not initialized|"
                   + MISSING % (host, "GetEnumerator", REFUSED_STATUS))
        for name in ("kpl first", "kpl mileage", "kpl get_values", "kpl new", "kpl type_of"):
            self.assertEqual(cases[name], chained, name)
        self.assertEqual((cases["mpt first"], cases["kps meeting"]), ("ok", "ok"))


if __name__ == "__main__":
    unittest.main()
