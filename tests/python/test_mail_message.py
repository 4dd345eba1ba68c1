"""kavrin.email.MailMessage, MailMessageCollection, MailAddressCollection and
IMessage through their generated bindings and the stand-in interop classes,
whose entries log "<interop class>.<entry>(<decoded arguments>)"."""
import datetime
import io
import os
import tempfile
import unittest

import kavrin.email as email

from support import (BindingTestCase, CASES_HEAD, MISSING, PROXY_ERROR, REFUSED_STATUS, call_log, check_dispatch_table,
                     clean_env, clear_call_log, fail_next, run_python, script)

MSG = "WrpCs_MailMess_B80952C0"
COLL = "WrpCs_MailMess_C658F7B1"
ADDRS = "WrpCs_MailAddr_F3E77605"
IMSG = "WrpCs_IMessage_88EFB668"
RAW_STREAM = "#Kavrin.WrpGen.Testing.PyRawIoStream"
ADDRESS = "#Kavrin.Email.MailAddress"


def entries(cls=MSG):
    return [line[len(cls) + 1:] for line in call_log() if line.startswith(cls + ".")]


class DispatchTests(BindingTestCase):
    def setUp(self):
        super().setUp()
        self.m = email.MailMessage()
        clear_call_log()

    def tearDown(self):
        del self.m
        self.assertHandlesBack()
        super().tearDown()

    def check_table(self, call, cases):
        check_dispatch_table(self, call, cases, entries)

    def test_constructor(self):
        a, b = email.MailAddress("a@x"), email.MailAddress("b@x")
        self.check_table(email.MailMessage, [
            (("a@x", "b@x"), {}, "ctor_000_MailMessage('a@x','b@x')"),
            ((), {}, "ctor_001_MailMessage()"),
            (("a", "b", "s", "t"), {}, "ctor_003_MailMessage('a','b','s','t')"),
            ((), {"from_address": "a", "to": "b", "subject": "s", "body": "t"}, "ctor_003_MailMessage('a','b','s','t')"),
            ((a, b), {}, "ctor_004_MailMessage(%s,%s)" % (ADDRESS, ADDRESS)),
            ((1,), {}, 4),
            (("a@x", b), {}, 4),
        ])
        with self.assertRaises(TypeError) as cm:
            email.MailMessage(1)
        self.assertEqual(cm.exception.args[0][0], "can't build String from 'int'")
        self.assertEqual(cm.exception.args[0][3], "can't build MailAddress value from 'int'")
        del a, b

    def test_save_and_load(self):
        self.check_table(self.m.save, [
            (("f.eml",), {}, "call_000_Save('f.eml')"),
            ((io.BytesIO(),), {}, "call_003_Save(%s)" % RAW_STREAM),
            ((), {"stream": io.BytesIO()}, "call_003_Save(%s)" % RAW_STREAM),
            ((1,), {}, 4),
        ])
        self.check_table(email.MailMessage.load, [
            (("f.eml",), {}, "call_000_Load('f.eml')"),
            ((io.BytesIO(b"x"),), {}, "call_001_Load(%s)" % RAW_STREAM),
            ((None,), {}, "call_000_Load(null)"),
            ((1,), {}, 4),
        ])

    def test_signatures_and_encryption(self):
        m = self.m
        self.check_table(m.attach_signature, [
            ((b"cert", True), {}, "call_000_AttachSignature(bytes(63-65-72-74),true)"),
            ((b"cert",), {}, "call_001_AttachSignature(bytes(63-65-72-74))"),
            ((bytearray(b"c"),), {}, "call_001_AttachSignature(bytes(63))"),
            (("cert",), {}, 2),
        ])
        self.check_table(m.decrypt, [
            ((), {}, "call_000_Decrypt()"),
            ((b"k",), {}, "call_001_Decrypt(bytes(6B))"),
            ((1,), {}, 2),
        ])
        self.check_table(m.encrypt, [
            ((b"k",), {}, "call_000_Encrypt(bytes(6B))"),
            ((memoryview(b"k"),), {}, "call_000_Encrypt(bytes(6B))"),
            (([b"a", b"b"],), {}, "call_001_Encrypt(<python kind 2>)"),
            ((1,), {}, 2),
        ])

    def test_check_signature_is_a_static_group_and_an_instance_method(self):
        self.check_table(email.MailMessage.check_signature, [
            (("f.eml",), {}, "call_000_CheckSignature('f.eml')"),
            ((io.BytesIO(),), {}, "call_001_CheckSignature(%s)" % RAW_STREAM),
            ((), {}, 2),
        ])
        script(MSG + ".call_000_CheckSignature", "true")
        self.assertIs(email.MailMessage.check_signature("f"), True)
        clear_call_log()
        self.assertIsNone(self.m.check_signature())
        self.assertEqual(entries(), ["call_002_CheckSignature()"])
        with self.assertRaises(TypeError):
            self.m.check_signature("f.eml")

    def test_single_attempt_methods_raise_their_own_error(self):
        for call in (lambda: self.m.import_from_stream(1), lambda: self.m.get_html_body_text("x"),
                     lambda: self.m.set_html_body(1, True)):
            with self.assertRaises(TypeError) as cm:
                call()
            self.assertIsInstance(cm.exception.args[0], str)
        self.m.set_html_body("<p/>", detect_encoding=False)
        self.m.create_read_receipt("a@x", "read")
        self.assertEqual(entries(), ["call_000_SetHtmlBody('<p/>',false)",
                                     "call_000_CreateReadReceipt('a@x','read')"])

    def test_a_dotnet_failure_ends_the_dispatch(self):
        # the first attempt parses and fails in .NET: no later attempt runs
        fail_next(MSG + ".call_000_Save")
        with self.assertRaises(RuntimeError) as cm:
            self.m.save("f.eml")
        self.assertEqual(str(cm.exception), PROXY_ERROR)
        self.assertEqual(entries(), ["call_000_Save('f.eml')"])

    def test_results_are_exactly_the_declared_type(self):
        script(MSG + ".call_000_Load", "new:Kavrin.WrpGen.Testing.DerivedMailMessage")
        loaded = email.MailMessage.load("f.eml")
        self.assertIs(type(loaded), email.MailMessage)
        self.assertEqual(repr(loaded), "Kavrin.WrpGen.Testing.DerivedMailMessage")
        script(MSG + ".call_000_Clone", "new")
        self.assertIs(type(self.m.clone()), email.MailMessage)
        self.assertIsNone(self.m.clone())
        del loaded


class PropertyTests(BindingTestCase):
    def setUp(self):
        super().setUp()
        self.m = email.MailMessage()
        clear_call_log()

    def tearDown(self):
        del self.m
        self.assertHandlesBack()
        super().tearDown()

    def test_values_round_trip_through_dotnet(self):
        when = datetime.datetime(2024, 5, 6, 7, 8, 9)
        for name, value in [("subject", "Hello"), ("body", "text"), ("html_body", "<p/>"), ("preamble", "pre"),
                            ("message_id", "<id@x>"), ("is_body_html", True), ("is_draft", False),
                            ("time_zone_offset", datetime.timedelta(hours=2)), ("date", when),
                            ("priority", email.MailPriority.HIGH), ("sensitivity", email.MailSensitivity.PRIVATE),
                            ("delivery_notification_options",
                             email.DeliveryNotificationOptions.ON_SUCCESS | email.DeliveryNotificationOptions.DELAY)]:
            with self.subTest(name):
                setattr(self.m, name, value)
                got = getattr(self.m, name)
                self.assertEqual(got, value)
                self.assertIs(type(got), type(value))
        self.m.subject = None
        self.assertIsNone(self.m.subject)

    def test_unpaired_surrogates_round_trip(self):
        a = email.MailAddress("a@example.org")
        for text in ("\ud800", "x\udc00y", "\udfff\U0001F600\ud800"):
            with self.subTest(ascii(text)):
                self.m.subject = text
                a.display_name = text
                self.assertEqual((self.m.subject, a.display_name), (text, text))
        del a

    def test_body_type_is_a_member_of_the_mapi_enumeration(self):
        script(MSG + ".get_BodyType", "2")
        self.assertIs(self.m.body_type, email.mapi.BodyContentType.RTF)
        self.assertIs(self.m.body_type, email.mapi.BodyContentType.PLAIN_TEXT)
        with self.assertRaises(AttributeError):
            self.m.body_type = email.mapi.BodyContentType.HTML

    def test_address_and_collection_properties(self):
        self.assertIsNone(self.m.from_address)
        self.m.from_address = email.MailAddress("a@x")
        self.assertIs(type(self.m.from_address), email.MailAddress)
        # a fresh message answers empty collections, the same .NET object each time
        to = self.m.to
        self.assertIs(type(to), email.MailAddressCollection)
        self.assertEqual(len(to), 0)
        to.append(email.MailAddress("b@x"))
        self.assertEqual(len(self.m.to), 1)
        self.assertIs(type(self.m.to[0]), email.MailAddress)
        self.m.cc = None
        self.assertIsNone(self.m.cc)
        self.assertIs(type(self.m.headers), email.mime.HeaderCollection)
        with self.assertRaises(AttributeError):
            self.m.headers = email.mime.HeaderCollection()
        script(MSG + ".call_000_CheckBounced", "new")
        self.assertIs(type(self.m.check_bounced()), email.bounce.BounceResult)
        self.assertIs(type(self.m.item_id), type(None))
        del to

    def test_attachments_views_and_resources(self):
        for name, cls in [("attachments", email.AttachmentCollection), ("alternate_views", email.AlternateViewCollection),
                          ("linked_resources", email.LinkedResourceCollection)]:
            with self.subTest(name):
                got = getattr(self.m, name)
                self.assertIs(type(got), cls)
                self.assertEqual(len(got), 0)
                with self.assertRaises(AttributeError):
                    setattr(self.m, name, got)
        clear_call_log()
        attachment = email.Attachment(io.BytesIO(b"data"), "a.txt")
        view = email.AlternateView(io.BytesIO(b"<p/>"))
        self.m.add_attachment(attachment)
        self.m.add_alternate_view(view)
        self.assertEqual(entries(), ["call_000_AddAttachment(#Kavrin.Email.Attachment)",
                                     "call_000_AddAlternateView(#Kavrin.Email.AlternateView)"])
        with self.assertRaises(TypeError) as cm:
            self.m.add_attachment(view)
        self.assertEqual(str(cm.exception), "can't build Attachment value from 'kavrin.email.AlternateView'")
        self.m.attachments.append(attachment)
        self.assertIs(type(self.m.attachments[0]), email.Attachment)
        # the message as IMessage: its attachments as the generic ICollection, or the registered type
        view_ = email.IMessage._cast_as(self.m).value
        self.assertIs(type(view_.attachments), email.AttachmentCollection)
        del attachment, view, view_, cm

    def test_refusals_leave_the_message_unchanged(self):
        self.m.priority = email.MailPriority.LOW
        self.m.subject = "kept"
        clear_call_log()
        for name, value, error, message in [
                ("priority", 1, TypeError, "can't build MailPriority value from 'int'"),
                ("priority", email.MailSensitivity.PRIVATE, TypeError, "can't build MailPriority value from 'MailSensitivity'"),
                ("subject", 5, TypeError, "can't build String from 'int'"),
                ("from_address", "a@x", TypeError, "can't build MailAddress value from 'str'"),
                ("to", [], TypeError, "can't build MailAddressCollection value from 'list'"),
                ("is_signed", True, AttributeError, None),
                ("html_body_text", "x", AttributeError, None)]:
            with self.subTest(name=name, value=value):
                with self.assertRaises(error) as cm:
                    setattr(self.m, name, value)
                if message:
                    self.assertEqual(str(cm.exception), message)
        for name in ("subject", "priority", "to"):
            with self.assertRaises(AttributeError):
                delattr(self.m, name)
        self.assertEqual(entries(), [])
        self.assertEqual((self.m.priority, self.m.subject), (email.MailPriority.LOW, "kept"))

    def test_context_manager_and_iteration(self):
        with email.MailMessage() as m:
            self.assertIs(type(m), email.MailMessage)
        self.assertIn("Kavrin.Email.MailMessage.Dispose()", call_log())
        self.assertEqual(list(self.m), [])
        del m


class EmptyWrapperTests(BindingTestCase):
    """A wrapper made by __new__ without __init__ holds no .NET object: as an
    argument it is refused, never passed as null."""

    def test_refused_wherever_a_wrapper_is_read(self):
        import kavrin._probe as probe
        m = email.MailMessage()
        a = email.MailAddress("a@example.org")
        m.from_address = a
        sample = probe.object_types()["SampleBase"]
        fixture = probe.binding_module().OverloadSample()
        cases = [
            ("class property", lambda x: setattr(m, "from_address", x), email.MailAddress),
            ("collection property", lambda x: setattr(m, "cc", x), email.MailAddressCollection),
            ("collection item", m.to.append, email.MailAddress),
            ("collection source", m.to.extend, email.MailAddressCollection),
            ("stream", m.save, email._wrpgen._interop._StreamWrapper),
            ("Object", fixture.describe, sample),
            ("_cast_to", email.IMessage._cast_to, email.MailMessage),
            ("_cast_as", email.MailAddress._cast_as, email.MailAddress),
            ("_is_assignable", email.IMessage._is_assignable, email.MailMessage),
            ("enumeration _cast_to", email.MailPriority._cast_to, email.MailAddress),
        ]
        clear_call_log()
        for what, fn, T in cases:
            with self.subTest(what):
                with self.assertRaises(TypeError) as cm:
                    fn(T.__new__(T))
                message = "'%s.%s' object holds no .NET object (it was not initialized)" % (T.__module__, T.__name__)
                messages = cm.exception.args[0]  # a list, one message per overload tried
                self.assertIn(message, messages if isinstance(messages, list) else [messages])
        self.assertEqual([e for e in call_log() if ".set_" in e or ".call_" in e or "btp_" in e], [])
        self.assertEqual((m.from_address, len(m.to)), (a, 0))


class CollectionTests(BindingTestCase):
    def test_message_collection_is_a_list_of_messages(self):
        c = email.MailMessageCollection()
        m = email.MailMessage()
        c.append(m)
        self.assertEqual((len(c), c.length), (1, 1))
        self.assertIs(type(c[0]), email.MailMessage)
        self.assertIs(type(c[-1]), email.MailMessage)
        self.assertEqual(c[0], m)
        with self.assertRaises(IndexError) as cm:
            c[1]
        self.assertEqual(str(cm.exception), "list index out of range")
        self.assertEqual(type(c[0:1]), list)
        self.assertIs(type(c[0:1][0]), email.MailMessage)
        with self.assertRaises(TypeError) as cm:
            c.append("x")
        self.assertEqual(str(cm.exception), "can't build MailMessage value from 'str'")
        with self.assertRaises(ValueError) as cm:
            c.sort(key=len)
        self.assertEqual(str(cm.exception), "custom sorting key is not supported")
        self.assertIn(m, c)
        self.assertEqual([type(x) for x in c], [email.MailMessage])
        with self.assertRaises(TypeError):
            email.MailMessageCollection(1)
        del c, m
        self.assertHandlesBack()

    def test_address_collection_add_range_and_add(self):
        c, d = email.MailAddressCollection(), email.MailAddressCollection()
        clear_call_log()
        c.add_range(d)
        c.add_range([email.MailAddress("a@x")])
        c.add_range(None)
        c.add("a@x, b@x")
        self.assertEqual(entries(ADDRS), [
            "call_000_AddRange(#Kavrin.Email.MailAddressCollection)",
            "call_001_AddRange(<python kind 2>)",
            "call_000_AddRange(null)",
            "call_000_Add('a@x, b@x')"])
        with self.assertRaises(TypeError) as cm:
            c.add_range(5)
        self.assertEqual(len(cm.exception.args[0]), 2)
        with self.assertRaises(TypeError) as cm:
            c.add(5)
        self.assertEqual(str(cm.exception), "can't build String from 'int'")
        # the list behaviour, with MailAddress items
        c.extend([email.MailAddress("b@x"), email.MailAddress("c@x")])
        self.assertEqual(len(c), 2)
        c[0] = email.MailAddress("d@x")
        del c[1]
        self.assertEqual(len(c), 1)
        self.assertIs(type(c.pop()), email.MailAddress)
        del c, d
        self.assertHandlesBack()


class IMessageTests(BindingTestCase):
    def test_interface_members(self):
        m = email.MailMessage()
        m.from_address = email.MailAddress("a@x")
        m.subject = "s"
        view = email.IMessage._cast_as(m).value
        self.assertIs(type(view), email.IMessage)
        self.assertEqual(view.subject, "s")
        view.body = "b"
        self.assertEqual(m.body, "b")
        # an address of a registered type that lists IMailAddress comes back as that type
        self.assertIs(type(view.from_address), email.MailAddress)
        # a collection of a registered type that lists the generic ICollection
        # of MailAddress comes back as that type
        self.assertIs(type(view.to), email.MailAddressCollection)
        clear_call_log()
        view.save("f.eml")
        view.save(io.BytesIO())
        self.assertEqual(entries(IMSG), ["call_000_Save('f.eml')", "call_001_Save(%s)" % RAW_STREAM])
        with self.assertRaises(TypeError) as cm:
            view.save(1)
        self.assertEqual(len(cm.exception.args[0]), 2)
        with self.assertRaises(TypeError) as cm:
            email.IMessage()
        self.assertEqual(str(cm.exception), "type has no available constructor")
        del m, view
        self.assertHandlesBack()


class ShapeTests(unittest.TestCase):
    def test_markers(self):
        g, i = email._wrpgen._generic, email._wrpgen._interop
        for cls, members in [
                (email.MailMessage, {email.IPreferredTextEncodingProvider, email.IMessage, i._IDisposableWrapper,
                                     g._IterableWrapper_B80952C0, i._IterableWrapper}),
                (email.MailMessageCollection, {g._IListWrapper_B80952C0, g._IterableWrapper_B80952C0,
                                               i._IterableWrapper, i._IListWrapper, i._IColWrapper}),
                (email.MailAddressCollection, {g._IColWrapper_2DA0B2FA, i._IterableWrapper, i._IListWrapper,
                                               i._IColWrapper})]:
            with self.subTest(cls.__name__):
                self.assertEqual(vars(cls)["_additional_interfaces"], members)
                self.assertEqual(vars(cls)["_implicit_interfaces"], members)
                self.assertIsNone(vars(cls)["_kavrin_clr_host"])
        for cls in (email.IMessage, email.IMessageFormatter):
            self.assertNotIn("_additional_interfaces", vars(cls))
        self.assertEqual([n for n in vars(email.MailAddressCollection) if not n.startswith("_")][:12],
                         ["extend", "insert", "pop", "index", "count", "sort", "reverse", "copy", "append",
                          "remove", "clear", "contains"])


VALIDITY = r"""
import kavrin.email as email
print("CTOR|" + outcome(lambda: email.MailMessage()))
print("LOAD|" + outcome(lambda: email.MailMessage.load("f")))
print("COLL|" + outcome(lambda: email.MailMessageCollection()))
print("ADDR|" + outcome(lambda: email.MailAddressCollection()))
"""


class ValidityTests(unittest.TestCase):
    def run_case(self, refuse):
        result = run_python(CASES_HEAD + VALIDITY, env=clean_env(KAVRIN_STANDIN_REFUSE=refuse))
        self.assertEqual(result.returncode, 0, result)
        return dict(l.split("|", 1) for l in result.stdout.splitlines())

    def test_a_missing_generic_host_makes_the_message_types_unusable(self):
        enumerable = "Kavrin.WrpGen.Generic.SiApiEnumerable_B80952C0"
        got = self.run_case("%s::GetEnumerator=%d" % (enumerable, REFUSED_STATUS))
        message = MISSING % (enumerable, "GetEnumerator", REFUSED_STATUS)
        for key in ("CTOR", "LOAD", "COLL"):
            with self.subTest(key):
                kind, text, cause = got[key].split("|")
                self.assertEqual(kind, "TypeError")
                self.assertEqual(text, "one or more refereced type is not initialized")
                self.assertEqual(cause, message)
        self.assertEqual(got["ADDR"], "ok")

    def test_a_missing_own_entry(self):
        cls = "WrpNs_Kavrin.WrpNs_Email." + MSG
        got = self.run_case("%s::get_Subject=%d" % (cls, REFUSED_STATUS))
        message = MISSING % (cls, "get_Subject", REFUSED_STATUS)
        self.assertEqual(got["CTOR"], "TypeError|%s|None" % message)
        self.assertEqual(got["LOAD"], "TypeError|%s|None" % message)
        self.assertEqual(got["COLL"], "ok")


if __name__ == "__main__":
    unittest.main()
