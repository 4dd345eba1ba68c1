"""The first bound class types of kavrin.email: BuildVersionInfo,
ObjectIdentifier and MailboxInfo, through their generated bindings and the
stand-in interop classes, whose entries log
"<interop class>.<entry>(<decoded arguments>)"."""
import datetime
import gc
import unittest

import kavrin.email as email
import kavrin._probe as probe

import support
from support import (CAST_METHODS, MISSING, NO_CONSTRUCTOR, PROXY_ERROR, REFUSED_STATUS, BindingTestCase, call_log,
                     clean_env, clear_call_log, fail_next, run_python, script, write_new)

from root_types import BUILD, HEADER, HEADER_STATICS  # noqa: E402

OBJID = "WrpCs_ObjectId_C437F50E"
MAILBOX = "WrpCs_MailboxI_80284F96"


class TypeShapeTests(BindingTestCase):
    TYPES = [
        # type, .NET full name, instance properties, class attributes
        (email.BuildVersionInfo, "Kavrin.Email.BuildVersionInfo", [],
         ["ASSEMBLY_VERSION", "FILE_VERSION", "PRODUCT", "PRODUCT_MAJOR", "PRODUCT_MINOR", "RELEASE_DATE"]),
        (email.ObjectIdentifier, "Kavrin.Email.ObjectIdentifier", ["ews_id", "web_dav_id", "google_id"], []),
        (email.MailboxInfo, "Kavrin.Email.MailboxInfo", ["sequence_number", "unique_id"], []),
        (email.HeaderType, "Kavrin.Email.HeaderType", [], [name for name, _ in HEADER_STATICS]),
    ]

    def test_names_members_and_markers(self):
        for cls, dotnet, props, statics in self.TYPES:
            with self.subTest(cls=cls.__name__):
                own = vars(cls)
                self.assertEqual(cls.__module__, "kavrin.email")
                self.assertIs(getattr(email, cls.__name__), cls)
                self.assertEqual(cls.__bases__, (object,))
                self.assertIsNone(own["_kavrin_clr_host"])
                self.assertIsNone(own["_kavrin_clr_castable_obj"])
                self.assertNotIn("_additional_interfaces", own)
                self.assertNotIn("_implicit_interfaces", own)
                members = [n for n in own if not n.startswith("__") and not n.startswith("_kavrin")]
                self.assertEqual(sorted(members), sorted(CAST_METHODS + props + statics))
                for name in statics:
                    self.assertIs(type(own[name]), email._FieldDescrType)
                with self.assertRaises(TypeError):
                    type("Derived", (cls,), {})

    def test_registered_under_the_dotnet_name(self):
        # .NET hands over an object of each type: the registry gives its type.
        for cls, dotnet, _, _ in self.TYPES:
            obj = write_new(dotnet)
            self.assertIs(type(obj), cls)
            self.assertEqual(repr(obj), dotnet)  # the .NET ToString
            self.assertEqual(str(obj), dotnet)
        del obj
        self.assertHandlesBack()

    def test_descriptor_types_added_to_the_root(self):
        self.assertEqual(email._FieldDescrType.__name__, "_FieldDescrType")
        self.assertEqual(email._MixMethodDescrType.__name__, "_MixMethodDescrType")


class ConstructionTests(BindingTestCase):
    def test_types_without_constructor(self):
        for cls in (email.BuildVersionInfo, email.MailboxInfo, email.HeaderType):
            with self.assertRaises(TypeError) as cm:
                cls()
            self.assertEqual(str(cm.exception), NO_CONSTRUCTOR)
        self.assertEqual(call_log(), [])

    def test_object_identifier_constructor(self):
        obj = email.ObjectIdentifier()
        self.assertEqual(call_log(), [OBJID + ".ctor_000_ObjectIdentifier()"])
        self.assertIs(type(obj), email.ObjectIdentifier)
        del obj
        self.assertHandlesBack()

    def test_object_identifier_refuses_any_argument_before_dotnet(self):
        for args, kwargs in (((1,), {}), ((None,), {}), ((), {"ews_id": "x"})):
            with self.assertRaises(TypeError) as cm:
                email.ObjectIdentifier(*args, **kwargs)
            self.assertIsInstance(cm.exception.args[0], str)  # the parser's own message, not a list
        self.assertEqual(call_log(), [])

    def test_constructor_failing_in_dotnet(self):
        fail_next(OBJID + ".ctor_000_ObjectIdentifier")
        with self.assertRaises(RuntimeError) as cm:
            email.ObjectIdentifier()
        self.assertEqual(str(cm.exception), PROXY_ERROR)
        self.assertHandlesBack()

    def test_second_init_frees_the_first_handle(self):
        obj = email.ObjectIdentifier()
        obj.__init__()
        gc.collect()
        self.assertEqual(probe.live_handles(), self.live + 1)
        del obj
        self.assertHandlesBack()

    def test_many_objects_free_their_handles(self):
        objs = [email.ObjectIdentifier() for _ in range(50)]
        gc.collect()
        self.assertEqual(probe.live_handles(), self.live + 50)
        del objs
        self.assertHandlesBack()


class StaticAttributeTests(BindingTestCase):
    RELEASE = datetime.datetime(2023, 2, 1, 12, 30, 15, 250000)
    RELEASE_TICKS = (RELEASE - datetime.datetime(1, 1, 1)) // datetime.timedelta(microseconds=1) * 10
    CASES = [
        # attribute, entry, scripted text, value, value of a fresh store
        ("ASSEMBLY_VERSION", "getsa_AssemblyVersion", "23.2.1.0", "23.2.1.0", None),
        ("FILE_VERSION", "getsa_FileVersion", "23.2.1.7", "23.2.1.7", None),
        ("PRODUCT", "getsa_Product", "Mail \u00e9\u20ac\U0001F600", "Mail \u00e9\u20ac\U0001F600", None),
        ("PRODUCT_MAJOR", "getsa_ProductMajor", "23", 23, 0),
        ("PRODUCT_MINOR", "getsa_ProductMinor", "-2", -2, 0),
        ("RELEASE_DATE", "getsa_ReleaseDate", str(RELEASE_TICKS), RELEASE, datetime.datetime(1, 1, 1)),
    ]

    def test_each_read_asks_dotnet_again(self):
        for attr, entry, text, value, fresh in self.CASES:
            with self.subTest(attr=attr):
                clear_call_log()
                script(BUILD + "." + entry, text)
                first = getattr(email.BuildVersionInfo, attr)
                second = getattr(email.BuildVersionInfo, attr)
                self.assertEqual((first, second), (value, fresh))
                self.assertIs(type(first), type(value))
                self.assertEqual(call_log(), [BUILD + "." + entry + "()"] * 2)

    def test_read_through_an_instance(self):
        obj = write_new("Kavrin.Email.BuildVersionInfo")
        clear_call_log()
        script(BUILD + ".getsa_ProductMajor", "7")
        self.assertEqual(obj.PRODUCT_MAJOR, 7)
        self.assertEqual(call_log(), [BUILD + ".getsa_ProductMajor()"])

    def test_attributes_cannot_be_rebound_or_deleted(self):
        for action in (lambda: setattr(email.BuildVersionInfo, "PRODUCT", "x"),
                       lambda: delattr(email.BuildVersionInfo, "PRODUCT")):
            with self.assertRaises(TypeError):
                action()
        self.assertIs(type(vars(email.BuildVersionInfo)["PRODUCT"]), email._FieldDescrType)
        self.assertFalse(hasattr(email.BuildVersionInfo, "set_PRODUCT"))

    def test_dotnet_exception(self):
        fail_next(BUILD + ".getsa_Product")
        with self.assertRaises(RuntimeError) as cm:
            email.BuildVersionInfo.PRODUCT
        self.assertEqual(str(cm.exception), PROXY_ERROR)
        self.assertIsNone(email.BuildVersionInfo.PRODUCT)  # the next read is a new call


class HeaderTypeTests(BindingTestCase):
    def test_each_static_reads_its_entry_and_wraps_a_header_type(self):
        for name, entry in HEADER_STATICS:
            with self.subTest(name=name):
                clear_call_log()
                script(HEADER + "." + entry, "new")
                value = getattr(email.HeaderType, name)
                self.assertIs(type(value), email.HeaderType)
                script(HEADER + "." + entry, "(null)")
                self.assertIsNone(getattr(value, name))  # a null handle gives None
                self.assertEqual(call_log(), [HEADER + "." + entry + "()"] * 2)
        del value
        self.assertHandlesBack()

    def test_each_read_makes_a_new_object(self):
        script(HEADER + ".getsa_Subject", "new")
        first = email.HeaderType.subject
        script(HEADER + ".getsa_Subject", "new")
        second = email.HeaderType.subject
        self.assertIsNot(first, second)
        self.assertNotEqual(first, second)  # two .NET objects

    def test_cast_from(self):
        script(HEADER + ".getsa_To", "new")
        header = email.HeaderType.to
        with self.assertRaises(TypeError) as cm:
            header._cast_from("x")
        self.assertEqual(str(cm.exception), "_cast_from() expects a .Net Type argument, got a str object")
        clear_call_log()
        result = header._cast_from(email.HeaderType._type_of())
        self.assertEqual((result.status, result.value), (0, None))
        self.assertEqual(call_log()[-1], HEADER + ".btp_CastFrom(Kavrin.Email.HeaderType,Kavrin.Email.HeaderType)")


class PropertyTests(BindingTestCase):
    def test_mailbox_info_round_trips(self):
        box = write_new("Kavrin.Email.MailboxInfo")
        self.assertEqual((box.sequence_number, box.unique_id), (0, None))  # a fresh object
        clear_call_log()
        for value in (7, -2**31, 2**31 - 1):
            box.sequence_number = value
            self.assertEqual(box.sequence_number, value)
        for value in ("abc", "", "\u00fc\u20ac\U0001F600", None):
            box.unique_id = value
            self.assertEqual(box.unique_id, value)
        self.assertEqual(call_log()[:2], [MAILBOX + ".set_SequenceNumber(7)", MAILBOX + ".get_SequenceNumber()"])
        self.assertEqual(call_log()[-2:], [MAILBOX + ".set_UniqueId(null)", MAILBOX + ".get_UniqueId()"])
        del box
        self.assertHandlesBack()

    def test_refused_values_leave_the_object_unchanged(self):
        box = write_new("Kavrin.Email.MailboxInfo")
        box.sequence_number = 5
        box.unique_id = "kept"
        cases = [
            ("sequence_number", "1", TypeError, None),
            ("sequence_number", True, TypeError, None),
            ("sequence_number", 1.0, TypeError, None),
            ("sequence_number", 2**31, OverflowError, None),
            ("sequence_number", -2**31 - 1, OverflowError, None),
            ("unique_id", 5, TypeError, "can't build String from 'int'"),
            ("unique_id", b"x", TypeError, "can't build String from 'bytes'"),
        ]
        clear_call_log()
        for attr, value, exc, message in cases:
            with self.subTest(attr=attr, value=value):
                with self.assertRaises(exc) as cm:
                    setattr(box, attr, value)
                if message:
                    self.assertEqual(str(cm.exception), message)
        for attr in ("sequence_number", "unique_id"):
            with self.assertRaises(AttributeError):
                delattr(box, attr)
        self.assertEqual(call_log(), [])  # nothing reached .NET
        self.assertEqual((box.sequence_number, box.unique_id), (5, "kept"))

    def test_object_identifier_properties_are_read_only(self):
        obj = email.ObjectIdentifier()
        clear_call_log()
        for attr, entry in (("ews_id", "get_EWSId"), ("web_dav_id", "get_WebDavId"), ("google_id", "get_GoogleId")):
            self.assertIsNone(getattr(obj, attr))
            self.assertEqual(call_log()[-1], OBJID + "." + entry + "()")
            with self.assertRaises(AttributeError):
                setattr(obj, attr, "x")
            with self.assertRaises(AttributeError):
                delattr(obj, attr)
        self.assertEqual(len(call_log()), 3)

    def test_call_log_keeps_the_latest_calls_only(self):
        # bounded, so that the stand-in does not grow with the number of calls
        box = write_new("Kavrin.Email.MailboxInfo")
        for i in range(12000):
            box.unique_id = str(i)
        log = call_log()
        self.assertLessEqual(len(log), 10000)
        self.assertEqual(log[-2:], [MAILBOX + ".set_UniqueId('11998')", MAILBOX + ".set_UniqueId('11999')"])

    def test_dotnet_exceptions_in_getter_and_setter(self):
        box = write_new("Kavrin.Email.MailboxInfo")
        fail_next(MAILBOX + ".get_UniqueId")
        with self.assertRaises(RuntimeError) as cm:
            box.unique_id
        self.assertEqual(str(cm.exception), PROXY_ERROR)
        fail_next(MAILBOX + ".set_SequenceNumber")
        with self.assertRaises(RuntimeError):
            box.sequence_number = 3
        self.assertEqual(box.sequence_number, 0)


class CastMethodTests(BindingTestCase):
    def test_casts_against_the_type_entries(self):
        ident = email.ObjectIdentifier()
        box = write_new("Kavrin.Email.MailboxInfo")
        clear_call_log()
        self.assertTrue(email.ObjectIdentifier._is_assignable(ident))
        self.assertFalse(email.MailboxInfo._is_assignable(ident))
        self.assertEqual(call_log(), [OBJID + ".btp_IsAssignable(Kavrin.Email.ObjectIdentifier)",
                                      MAILBOX + ".btp_IsAssignable(Kavrin.Email.ObjectIdentifier)"])
        result = email.MailboxInfo._cast_to(box)
        self.assertEqual(result.status, 1)
        self.assertIs(type(result.value), email.MailboxInfo)
        self.assertEqual(email.MailboxInfo._cast_as(ident).status, 0)
        # none of the three has a real _cast_from
        self.assertEqual((ident._cast_from(str).status, ident._cast_from(str).value), (0, None))
        del ident, box, result
        self.assertHandlesBack()


# ---- a fresh process with an interop entry missing ---------------------------------

VALIDITY_SCRIPT = r"""
import ctypes, sys
sys.path.insert(0, %(tests)r)
import kavrin.email as email
after_import = open(%(log)r).read().splitlines()

from support import assembly_entry, outcome
write_new = assembly_entry("Kavrin.WrpGen.Testing.Bindings", "WriteNew", ctypes.py_object, ctypes.c_char_p)
live = assembly_entry("Kavrin.WrpGen.Testing.Control", "LiveHandleCount", ctypes.c_int)
before = live()
cases = [
    ("static", lambda: email.BuildVersionInfo.PRODUCT_MAJOR),
    ("static again", lambda: email.BuildVersionInfo.PRODUCT_MAJOR),
    ("type_of", lambda: email.BuildVersionInfo._type_of()),
    ("construct", lambda: email.ObjectIdentifier()),
    ("construct again", lambda: email.ObjectIdentifier()),
    ("is_assignable", lambda: email.ObjectIdentifier._is_assignable(None)),
    ("wrap result", lambda: write_new(b"Kavrin.Email.ObjectIdentifier")),
    ("usable type", lambda: email.MailboxInfo._is_assignable(write_new(b"Kavrin.Email.MailboxInfo"))),
]
for name, action in cases:
    print("CASE|%%s|%%s" %% (name, outcome(action)))
print("LIVE|%%d" %% (live() - before))
for line in after_import:
    print("IMPORTLOG|" + line)
for line in open(%(log)r).read().splitlines()[len(after_import):]:
    print("LATERLOG|" + line)
"""


class MissingEntryTests(unittest.TestCase):
    def run_case(self, refuse):
        import os
        import tempfile
        fd, log = tempfile.mkstemp(prefix="kavrin-bind-", suffix=".log")
        os.close(fd)
        self.addCleanup(os.unlink, log)
        code = VALIDITY_SCRIPT % {"tests": os.path.dirname(os.path.abspath(__file__)), "log": log}
        result = run_python(code, env=clean_env(KAVRIN_STANDIN_REFUSE=refuse, KAVRIN_STANDIN_LOG=log))
        self.assertEqual(result.returncode, 0, result)
        lines = result.stdout.splitlines()
        cases = dict(l.split("|", 2)[1:] for l in lines if l.startswith("CASE|"))
        live = int([l for l in lines if l.startswith("LIVE|")][0].split("|")[1])
        import_log = [l[len("IMPORTLOG|"):] for l in lines if l.startswith("IMPORTLOG|")]
        later_log = [l[len("LATERLOG|"):] for l in lines if l.startswith("LATERLOG|")]
        return cases, live, import_log, later_log

    def test_missing_entries_make_the_types_unusable_at_first_use(self):
        build = "WrpNs_Kavrin.WrpNs_Email." + BUILD
        objid = "WrpNs_Kavrin.WrpNs_Email." + OBJID
        cases, live, import_log, later_log = self.run_case(
            "%s::getsa_Product=%d;%s::get_WebDavId=%d" % (build, REFUSED_STATUS, objid, REFUSED_STATUS))

        # nothing of the per-type hosts is resolved at import
        bound = {line.split()[2] for line in import_log if line.startswith("create_delegate ")}
        self.assertEqual(bound, {"Kavrin.WrpGen.Interop.ExchangeHost", "Kavrin.WrpGen.Interop.ObjectHost"})

        build_error = "TypeError|" + MISSING % (build, "getsa_Product", REFUSED_STATUS) + "|None"
        objid_error = "TypeError|" + MISSING % (objid, "get_WebDavId", REFUSED_STATUS) + "|None"
        self.assertEqual(cases, {
            "static": build_error, "static again": build_error, "type_of": build_error,
            "construct": objid_error, "construct again": objid_error, "is_assignable": objid_error,
            "wrap result": objid_error, "usable type": "ok",
        })
        self.assertEqual(live, 0)  # the handle of the result that could not be wrapped is freed

        # each host bound once, in slot order, up to its first missing entry
        def binding(cls):
            return [l.split()[3] + " " + l.split()[-1] for l in later_log
                    if l.startswith("create_delegate ") and l.split()[2] == cls]
        self.assertEqual(binding(build), ["getsa_AssemblyVersion 0", "getsa_FileVersion 0",
                                          "getsa_Product %d" % REFUSED_STATUS])
        self.assertEqual(binding(objid), ["ctor_000_ObjectIdentifier 0", "get_EWSId 0",
                                          "get_WebDavId %d" % REFUSED_STATUS])


if __name__ == "__main__":
    unittest.main()
