"""kavrin.email.MailAddress through its generated binding and the stand-in
interop class "WrpCs_MailAddr_2DA0B2FA", whose entries log
"<interop class>.<entry>(<decoded arguments>)"."""
import ctypes
import unittest

import kavrin.email as email
import kavrin._probe as probe

from support import (BindingTestCase, PROXY_ERROR, assembly_entry, call_log, clear_call_log, fail_next, handle_of,
                     script, write_new)


ADDR = "WrpCs_MailAddr_2DA0B2FA"
_store_int32 = assembly_entry("Kavrin.WrpGen.Testing.Bindings", "StoreInt32", None, ctypes.c_void_p, ctypes.c_char_p,
                        ctypes.c_int)


def set_count(address, count):
    """Makes the .NET object behind `address` serve `count` items."""
    _store_int32(handle_of(address), b"Count", count)


def entries():
    return [line for line in call_log() if line.startswith(ADDR + ".")]


class ShapeTests(BindingTestCase):
    def test_type_and_markers(self):
        T = email.MailAddress
        self.assertEqual(T.__module__ + "." + T.__name__, "kavrin.email.MailAddress")
        self.assertEqual(set(T._additional_interfaces), {email.IMailAddress})
        self.assertEqual(set(T._implicit_interfaces), {email.IMailAddress})
        self.assertIsNone(T._kavrin_clr_castable_obj)
        self.assertIs(T.__base__, object)
        for name in ["display_name", "user", "host", "address", "original_address_string", "count",
                     "participation_status", "id", "get_type", "_type_of", "_cast_to", "_cast_from",
                     "_reinterpret_obj", "_cast_as", "_is_assignable"]:
            self.assertTrue(hasattr(T, name), name)
        self.assertFalse(hasattr(T, "__len__"))
        self.assertFalse(hasattr(T, "__enter__"))

    def test_registered_under_its_dotnet_name(self):
        obj = write_new("Kavrin.Email.MailAddress")
        self.assertIs(type(obj), email.MailAddress)
        self.assertEqual(repr(obj), "Kavrin.Email.MailAddress")
        del obj
        self.assertHandlesBack()


class ConstructorTests(BindingTestCase):
    S, N, E = "u@example.org", "Name", "utf-8"
    CASES = [
        # arguments, keywords, attempt entry, decoded arguments
        ((S,), {}, "ctor_004_MailAddress", "('u@example.org')"),
        ((S, N), {}, "ctor_005_MailAddress", "('u@example.org','Name')"),
        ((S, True), {}, "ctor_000_MailAddress", "('u@example.org',true)"),
        ((S, N, True), {}, "ctor_001_MailAddress", "('u@example.org','Name',true)"),
        ((S, N, E), {}, "ctor_002_MailAddress", "('u@example.org','Name','utf-8')"),
        ((S, N, E, False), {}, "ctor_003_MailAddress", "('u@example.org','Name','utf-8',false)"),
        ((), {"address": S, "display_name": N}, "ctor_005_MailAddress", "('u@example.org','Name')"),
        ((), {"address": S, "ignore_smtp_check": False}, "ctor_000_MailAddress", "('u@example.org',false)"),
        ((None,), {}, "ctor_004_MailAddress", "(null)"),
    ]

    def test_attempt_order(self):
        for args, kwargs, entry, shown in self.CASES:
            with self.subTest(args=args, kwargs=kwargs):
                clear_call_log()
                a = email.MailAddress(*args, **kwargs)
                self.assertEqual(entries(), ["%s.%s%s" % (ADDR, entry, shown)])
                self.assertIsNotNone(handle_of(a))
        del a
        self.assertHandlesBack()

    def test_no_attempt_parses(self):
        with self.assertRaises(TypeError) as cm:
            email.MailAddress(self.S, 1)
        (messages,) = cm.exception.args
        self.assertEqual(len(messages), 6)
        self.assertEqual(messages[0], "can't build bool from 'int'")
        for i in (1, 2, 3, 5):
            self.assertEqual(messages[i], "can't build String from 'int'")
        # a keyword that no attempt lists fails all six
        with self.assertRaises(TypeError) as cm:
            email.MailAddress(self.S, name=self.N)
        self.assertEqual(len(cm.exception.args[0]), 6)
        self.assertEqual(entries(), [])
        self.assertHandlesBack()

    def test_dotnet_failure_fails_the_construction(self):
        fail_next(ADDR + ".ctor_004_MailAddress")
        with self.assertRaises(RuntimeError) as cm:
            email.MailAddress(self.S)
        self.assertEqual(str(cm.exception), PROXY_ERROR)
        self.assertHandlesBack()


class PropertyTests(BindingTestCase):
    def setUp(self):
        super().setUp()
        self.a = email.MailAddress("u@example.org")
        clear_call_log()

    def tearDown(self):
        del self.a
        self.assertHandlesBack()
        super().tearDown()

    def test_string_properties(self):
        for name, dotnet in [("display_name", "DisplayName"), ("address", "Address")]:
            with self.subTest(name):
                clear_call_log()
                setattr(self.a, name, "Ann")
                self.assertEqual(getattr(self.a, name), "Ann")
                setattr(self.a, name, None)
                self.assertIsNone(getattr(self.a, name))
                self.assertEqual(entries(), ["%s.set_%s('Ann')" % (ADDR, dotnet), "%s.get_%s()" % (ADDR, dotnet),
                                             "%s.set_%s(null)" % (ADDR, dotnet), "%s.get_%s()" % (ADDR, dotnet)])
                with self.assertRaises(TypeError) as cm:
                    setattr(self.a, name, 5)
                self.assertEqual(str(cm.exception), "can't build String from 'int'")
        for name, dotnet in [("user", "User"), ("host", "Host"), ("original_address_string", "OriginalAddressString")]:
            with self.subTest(name):
                script("%s.get_%s" % (ADDR, dotnet), "text")
                self.assertEqual(getattr(self.a, name), "text")
                with self.assertRaises(AttributeError):
                    setattr(self.a, name, "x")

    def test_deleting_a_writable_property_changes_nothing(self):
        self.a.display_name = "Ann"
        clear_call_log()
        for name in ("display_name", "address", "participation_status"):
            with self.assertRaises(AttributeError):
                delattr(self.a, name)
        self.assertEqual(entries(), [])
        self.assertEqual(self.a.display_name, "Ann")

    def test_count(self):
        self.assertEqual(self.a.count, 0)
        set_count(self.a, 3)
        self.assertEqual(self.a.count, 3)
        script(ADDR + ".get_Count", "-7")
        self.assertEqual(self.a.count, -7)

    def test_participation_status(self):
        status = self.a.participation_status
        self.assertIs(type(status), email.ParticipationStatus)
        self.assertIs(status, email.ParticipationStatus.NEEDS_ACTION)
        self.a.participation_status = email.ParticipationStatus.DELEGATED
        self.assertIs(self.a.participation_status, email.ParticipationStatus.DELEGATED)
        self.assertIn(ADDR + ".set_ParticipationStatus(4)", entries())
        clear_call_log()
        for bad in (1, True, 1.0, "ACCEPTED", None, email.MailPriority.LOW):
            with self.subTest(bad=bad):
                with self.assertRaises(TypeError) as cm:
                    self.a.participation_status = bad
                self.assertEqual(str(cm.exception),
                                 "can't build ParticipationStatus value from '%s'" % type(bad).__name__)
        self.assertEqual(entries(), [])
        self.assertIs(self.a.participation_status, email.ParticipationStatus.DELEGATED)

    def test_id(self):
        self.assertIsNone(self.a.id)
        script(ADDR + ".get_Id", "new")
        ident = self.a.id
        self.assertIs(type(ident), email.ObjectIdentifier)
        del ident

    def test_dotnet_failure_fails_the_member(self):
        for name, entry in [("display_name", "get_DisplayName"), ("count", "get_Count"),
                            ("participation_status", "get_ParticipationStatus"), ("id", "get_Id")]:
            with self.subTest(name):
                fail_next("%s.%s" % (ADDR, entry))
                with self.assertRaises(RuntimeError) as cm:
                    getattr(self.a, name)
                self.assertEqual(str(cm.exception), PROXY_ERROR)
        fail_next(ADDR + ".set_Address")
        with self.assertRaises(RuntimeError):
            self.a.address = "v@example.org"


class ItemAccessTests(BindingTestCase):
    def setUp(self):
        super().setUp()
        self.a = email.MailAddress("u@example.org")
        set_count(self.a, 2)
        clear_call_log()

    def tearDown(self):
        del self.a
        self.assertHandlesBack()
        super().tearDown()

    def test_items_are_new_mail_address_wrappers(self):
        first = self.a[0]
        self.assertIs(type(first), email.MailAddress)
        self.assertIsNot(first, self.a)
        self.assertEqual(first, self.a[0])  # the same .NET object, a new wrapper
        self.assertNotEqual(first, self.a[1])
        self.assertEqual(entries(), [ADDR + ".btp_SqGetItem(0)", ADDR + ".btp_SqGetItem(0)",
                                     ADDR + ".btp_SqGetItem(1)"])
        del first

    def test_out_of_range(self):
        for index in (2, -1, 2 ** 31 - 1, -2 ** 31):
            with self.subTest(index=index):
                clear_call_log()
                with self.assertRaises(IndexError) as cm:
                    self.a[index]
                self.assertEqual(str(cm.exception), "list index out of range")
                # the index reaches .NET unchanged: nothing adds a length to it
                self.assertEqual(entries(), [ADDR + ".btp_SqGetItem(%d)" % index])
        for index in (2 ** 31, -2 ** 31 - 1, 2 ** 40):
            with self.subTest(index=index):
                clear_call_log()
                with self.assertRaises(IndexError):
                    self.a[index]
                self.assertEqual(entries(), [])  # never cut to 32 bits

    def test_sequence_fallbacks(self):
        with self.assertRaises(TypeError):
            len(self.a)
        items = list(self.a)
        self.assertEqual(len(items), 2)
        self.assertTrue(all(type(i) is email.MailAddress for i in items))
        self.assertIn(items[1], self.a)
        self.assertNotIn(email.MailAddress("v@example.org"), self.a)
        del items
        with self.assertRaises(TypeError):
            self.a["0"]

    def test_dotnet_failure(self):
        fail_next(ADDR + ".btp_SqGetItem")
        with self.assertRaises(RuntimeError) as cm:
            self.a[0]
        self.assertEqual(str(cm.exception), PROXY_ERROR)


class InterfaceTests(BindingTestCase):
    def test_interface_view_and_casts(self):
        a = email.MailAddress("u@example.org", "Ann")
        self.assertEqual(a._is_assignable(a), True)
        view = email.IMailAddress._cast_to(a).value
        self.assertIs(type(view), email.IMailAddress)
        view.display_name = "Bea"
        self.assertEqual(a.display_name, "Bea")
        back = email.MailAddress._cast_to(view).value
        self.assertIs(type(back), email.MailAddress)
        self.assertEqual(back, a)
        del a, view, back
        self.assertHandlesBack()


if __name__ == "__main__":
    unittest.main()
