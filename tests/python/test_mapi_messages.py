"""The MAPI message types of kavrin.email.mapi: the message, the item base
and the item interface, the conversion options, attachments and recipients
with their collections, the inline-attachment extractor, the reader and the
two exception types, as the module registers and marks them and through
their generated bindings and the stand-in interop classes (entries log
"<interop class>.<entry>(...)")."""
import datetime
import gc
import io
import sys
import unittest
import weakref

import kavrin.email as email
import kavrin._probe as probe

from support import (BindingTestCase, CLASS_CASTS, MISSING, NO_CONSTRUCTOR, PROXY_ERROR, REFUSED_STATUS, call_log,
                     clear_call_log, entries, fail_next, lines, run_cases, run_logged, run_python, script, ticks,
                     write_new)

mapi = email.mapi
pst = email.storage.pst
interop = email._wrpgen._interop
generic = email._wrpgen._generic

NS = "WrpNs_Kavrin.WrpNs_Email.WrpNs_Mapi."
MSG, BASE, IFACE = "WrpCs_MapiMess_67CDACFC", "WrpCs_MapiMess_8F163001", "WrpCs_IMapiMes_DBCBC9B7"
CONT, MCO, MAILCO = "WrpCs_MapiProp_0C8489EC", "WrpCs_MapiConv_3CEEE91C", "WrpCs_MailConv_18A0D44A"
ATT, ATTS, EXTRACTOR = "WrpCs_MapiAtta_95BB7CF6", "WrpCs_MapiAtta_1BF827B5", "WrpCs_InlineAt_910579D9"
REC, RECS = "WrpCs_MapiReci_97F7A1E4", "WrpCs_MapiReci_19B3FE0A"
READER, PARSE, ACCESS = "WrpCs_MapiMess_AA10FDE7", "WrpCs_MapiMess_2D3B6585", "WrpCs_FileAcce_FDEC950C"
MSTREAM, OBJECT = "WrpCs_MapiMess_C453A629", "WrpCs_MapiObje_3EA289DC"
RAW_STREAM = "#Kavrin.WrpGen.Testing.PyRawIoStream"
HMSG = "#Kavrin.Email.Mapi.MapiMessage"
F = mapi.OutlookMessageFormat


def messages(call):
    """The list of per-attempt messages of a call that no attempt takes."""
    try:
        call()
    except TypeError as e:
        return e.args[0]
    raise AssertionError("no TypeError")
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
                self.assertWrapperShape(cls, "kavrin.email.mapi", getattr(mapi, base) if base else None,
                                        None if markers is None else marker_set(markers))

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


class MessageConstructionTests(BindingTestCase):
    def test_constructor_attempts(self):
        cases = [
            ((), {}, "ctor_000_MapiMessage()"),
            ((F.UNICODE,), {}, "ctor_001_MapiMessage(1)"),
            ((), {"format": F.ASCII}, "ctor_001_MapiMessage(0)"),
            (("f@x", "t@x", "s", "b"), {}, "ctor_003_MapiMessage('f@x','t@x','s','b')"),
            ((None, None, None, None), {}, "ctor_003_MapiMessage(null,null,null,null)"),
            ((), {"from_address": "f", "to": "t", "subject": "s", "body": "b", "format": F.UNICODE},
             "ctor_002_MapiMessage('f','t','s','b',1)"),
            (("f", "t", "s", "b", F.ASCII), {}, "ctor_002_MapiMessage('f','t','s','b',0)"),
        ]
        for args, kwargs, line in cases:
            with self.subTest(line=line):
                clear_call_log()
                self.assertIs(type(mapi.MapiMessage(*args, **kwargs)), mapi.MapiMessage)
                self.assertEqual(entries(MSG), [MSG + "." + line])
        self.assertHandlesBack()

    def test_no_constructor_attempt_parses(self):
        got = messages(lambda: mapi.MapiMessage(1))       # a plain int is no OutlookMessageFormat member
        self.assertEqual(len(got), 4)
        self.assertIn("at most 0 arguments (1 given)", got[0])
        self.assertEqual(got[1], "can't build OutlookMessageFormat value from 'int'")
        got = messages(lambda: mapi.MapiMessage("f", "t", "s", 4))
        self.assertEqual(got[3], "can't build String from 'int'")
        self.assertEqual(entries(MSG), [])

    def test_types_without_constructor(self):
        for cls in (mapi.MapiMessageItemBase, mapi.IMapiMessageItem, mapi.MapiAttachment, mapi.MapiRecipient,
                    mapi.InlineAttachmentExtractor):
            with self.subTest(cls.__name__):
                for args in ((), (1,)):
                    with self.assertRaises(TypeError) as cm:
                        cls(*args)
                    self.assertEqual(str(cm.exception), NO_CONSTRUCTOR)
        self.assertEqual(call_log(), [])


class MessageMethodTests(BindingTestCase):
    def setUp(self):
        super().setUp()
        self.m = mapi.MapiMessage()
        self.mail = email.MailMessage()
        clear_call_log()

    def tearDown(self):
        del self.m, self.mail
        self.assertHandlesBack()
        super().tearDown()

    def run_cases(self, cases):
        for call, line in cases:
            with self.subTest(line=line):
                clear_call_log()
                call()
                self.assertEqual(entries(MSG), [MSG + "." + line])

    def test_static_groups(self):
        M = mapi.MapiMessage
        load = email.EmlLoadOptions()
        conv = mapi.MapiConversionOptions()
        mail = self.mail
        clear_call_log()
        self.run_cases([
            (lambda: M.load("a.msg"), "call_000_Load('a.msg')"),
            (lambda: M.load(io.BytesIO()), "call_001_Load(%s)" % RAW_STREAM),
            (lambda: M.load("a.msg", load), "call_003_Load('a.msg',#Kavrin.Email.EmlLoadOptions)"),
            (lambda: M.load(file_name="a.msg", options=None), "call_003_Load('a.msg',null)"),
            (lambda: M.load(stream=io.BytesIO(), options=load),
             "call_002_Load(%s,#Kavrin.Email.EmlLoadOptions)" % RAW_STREAM),
            (lambda: M.load(None), "call_000_Load(null)"),
            (lambda: self.m.load("a.msg"), "call_000_Load('a.msg')"),     # through an instance, as on the type
            (lambda: M.from_mail_message("a.eml"), "call_000_FromMailMessage('a.eml')"),
            (lambda: M.from_mail_message(mail), "call_001_FromMailMessage(#Kavrin.Email.MailMessage)"),
            (lambda: M.from_mail_message(mail, conv),
             "call_002_FromMailMessage(#Kavrin.Email.MailMessage,#Kavrin.Email.Mapi.MapiConversionOptions)"),
            (lambda: M.from_mail_message(message=mail, options=None),
             "call_002_FromMailMessage(#Kavrin.Email.MailMessage,null)"),
            (lambda: M.load_from_tnef(io.BytesIO()), "call_000_LoadFromTnef(%s)" % RAW_STREAM),
            (lambda: M.load_from_tnef("w.dat"), "call_001_LoadFromTnef('w.dat')"),
            (lambda: M.is_msg_format("a.msg"), "call_000_IsMsgFormat('a.msg')"),
            (lambda: M.is_msg_format(stream=io.BytesIO()), "call_001_IsMsgFormat(%s)" % RAW_STREAM),
        ])
        clear_call_log()
        got = messages(lambda: M.load(1))
        self.assertEqual(len(got), 4)
        self.assertEqual(got[:2], ["can't build String from 'int'", "can't build Stream from 'int'"])
        got = messages(lambda: M.from_mail_message(mail, 1))
        self.assertEqual(len(got), 3)
        self.assertEqual(got[2], "can't build MapiConversionOptions value from 'int'")
        self.assertEqual(entries(MSG), [])
        script(MSG + ".call_000_IsMsgFormat", "true")
        self.assertIs(M.is_msg_format("a.msg"), True)
        self.assertIs(M.is_msg_format(io.BytesIO()), False)
        script(MSG + ".call_000_Load", "new:Kavrin.Email.Mapi.MapiMessage")
        self.assertIs(type(M.load("a.msg")), mapi.MapiMessage)
        self.assertIsNone(M.load("a.msg"))
        del load, conv, mail

    def test_instance_groups(self):
        m, save = self.m, email.SaveOptions.default_msg_unicode
        prop = mapi.MapiProperty(1)
        clear_call_log()
        self.run_cases([
            (lambda: m.decrypt(), "call_000_Decrypt()"),
            (lambda: m.decrypt(b"cert"), "call_001_Decrypt(bytes(63-65-72-74))"),
            (lambda: m.decrypt(None), "call_001_Decrypt(null)"),
            (lambda: m.decrypt(certificate=bytearray(b"\x01")), "call_001_Decrypt(bytes(01))"),
            (lambda: m.add_custom_property(prop, "n"),
             "call_000_AddCustomProperty(#Kavrin.Email.Mapi.MapiProperty,'n')"),
            (lambda: m.add_custom_property(mapi.MapiPropertyType.BINARY, b"ab", "n"),
             "call_001_AddCustomProperty(258,bytes(61-62),'n')"),
            (lambda: m.add_custom_property(type=mapi.MapiPropertyType.LONG, data=None, string_name_id=None),
             "call_001_AddCustomProperty(3,null,null)"),
            (lambda: m.save("a.msg"), "call_002_Save('a.msg')"),
            (lambda: m.save(io.BytesIO()), "call_003_Save(%s)" % RAW_STREAM),
            (lambda: m.save("a.msg", None), "call_000_Save('a.msg',null)"),
            (lambda: m.save("a.msg", save), "call_000_Save('a.msg',#Kavrin.Email.MsgSaveOptions)"),
            (lambda: m.save(io.BytesIO(), save), "call_001_Save(%s,#Kavrin.Email.MsgSaveOptions)" % RAW_STREAM),
            (lambda: m.save(None), "call_002_Save(null)"),
            (lambda: m.save_as_tnef(io.BytesIO()), "call_000_SaveAsTnef(%s)" % RAW_STREAM),
            (lambda: m.save_as_tnef(file_name="w.dat"), "call_001_SaveAsTnef('w.dat')"),
            (lambda: m.save_as_template("t.oft"), "call_000_SaveAsTemplate('t.oft')"),
            (lambda: m.save_as_template(io.BytesIO()), "call_001_SaveAsTemplate(%s)" % RAW_STREAM),
        ])
        clear_call_log()
        got = messages(lambda: m.add_custom_property(3, b"", "n"))     # a plain int is no MapiPropertyType
        self.assertEqual(len(got), 2)
        self.assertIn("at most 2 arguments (3 given)", got[0])
        self.assertEqual(got[1], "can't build MapiPropertyType value from 'int'")
        self.assertEqual(messages(lambda: m.add_custom_property(3, "n"))[0],
                         "can't build MapiProperty value from 'int'")
        got = messages(lambda: m.save(123))
        self.assertEqual(len(got), 4)
        self.assertEqual(got[2:], ["can't build String from 'int'", "can't build Stream from 'int'"])
        got = messages(lambda: m.decrypt("cert"))
        self.assertEqual(len(got), 2)
        self.assertEqual(got[1], "can't build byte[] from 'str'")
        self.assertEqual(entries(MSG), [])
        del prop, save

    def test_two_attempt_groups_that_none_takes(self):
        M, m = mapi.MapiMessage, self.m
        cases = [(M.load_from_tnef, ["can't build Stream from 'int'", "can't build String from 'int'"]),
                 (M.is_msg_format, ["can't build String from 'int'", "can't build Stream from 'int'"]),
                 (m.save_as_tnef, ["can't build Stream from 'int'", "can't build String from 'int'"]),
                 (m.save_as_template, ["can't build String from 'int'", "can't build Stream from 'int'"])]
        for method, expected in cases:
            with self.subTest(method.__name__):
                self.assertEqual(messages(lambda: method(5)), expected)
        self.assertEqual(entries(MSG), [])

    def test_one_attempt_methods(self):
        M, m = mapi.MapiMessage, self.m
        coll = mapi.MapiPropertyCollection()
        clear_call_log()
        self.run_cases([
            (lambda: m.remove_signature(), "call_000_RemoveSignature()"),
            (lambda: M.from_file("a.msg"), "call_000_FromFile('a.msg')"),
            (lambda: M.from_stream(io.BytesIO()), "call_000_FromStream(%s)" % RAW_STREAM),
            (lambda: M.from_properties(coll), "call_000_FromProperties(#Kavrin.Email.Mapi.MapiPropertyCollection)"),
            (lambda: M.remove_attachments(path="a.msg"), "call_000_RemoveAttachments('a.msg')"),
            (lambda: M.destroy_attachments("a.msg"), "call_000_DestroyAttachments('a.msg')"),
            (lambda: m.set_string_property_value(0x0037001F, "s"), "call_000_SetStringPropertyValue(3604511,'s')"),
            (lambda: m.get_custom_properties(), "call_000_GetCustomProperties()"),
            (lambda: m.to_mapi_message_item(), "call_000_ToMapiMessageItem()"),
            (lambda: m.to_mail_message(None), "call_000_ToMailMessage(null)"),
            (lambda: m.check_bounced(), "call_000_CheckBounced()"),
            (lambda: m.clone(), "call_000_Clone()"),
        ])
        self.assertIsNone(M.destroy_attachments("a.msg"))
        script(MSG + ".call_000_RemoveAttachments", "new")
        self.assertIs(type(M.remove_attachments("a.msg")), mapi.MapiAttachmentCollection)
        script(MSG + ".call_000_Clone", "new:Kavrin.Email.Mapi.MapiMessage")
        self.assertIs(type(m.clone()), mapi.MapiMessage)
        script(MSG + ".call_000_GetCustomProperties", "new")
        self.assertIs(type(m.get_custom_properties()), mapi.MapiPropertyCollection)
        script(MSG + ".call_000_ToMailMessage", "new")
        self.assertIs(type(m.to_mail_message(mapi.MailConversionOptions())), email.MailMessage)
        script(MSG + ".call_000_CheckBounced", "new")
        self.assertIs(type(m.check_bounced()), email.bounce.BounceResult)
        with self.assertRaises(TypeError) as cm:
            m.to_mail_message(mapi.MapiConversionOptions())
        self.assertEqual(str(cm.exception), "can't build MailConversionOptions value from "
                                            "'kavrin.email.mapi.MapiConversionOptions'")
        with self.assertRaises(TypeError) as cm:
            M.remove_attachments(m)                              # a path, not a message object
        self.assertEqual(str(cm.exception), "can't build String from 'kavrin.email.mapi.MapiMessage'")
        with self.assertRaises(TypeError):
            m.clone(1)
        del coll

    def test_item_results_by_run_time_type(self):
        m = self.m
        self.assertIsNone(m.to_mapi_message_item())
        for made, cls in (("new:Kavrin.Email.Mapi.MapiMessage", mapi.MapiMessage),
                          ("new:Kavrin.Email.Mapi.MapiMessageItemBase", mapi.MapiMessageItemBase)):
            script(MSG + ".call_000_ToMapiMessageItem", made)
            self.assertIs(type(m.to_mapi_message_item()), cls)

    def test_failure_in_dotnet(self):
        fail_next(MSG + ".call_000_Clone")
        with self.assertRaises(RuntimeError) as cm:
            self.m.clone()
        self.assertEqual(str(cm.exception), PROXY_ERROR)
        fail_next(MSG + ".call_001_Load")
        with self.assertRaises(RuntimeError):
            mapi.MapiMessage.load(io.BytesIO())
        self.assertEqual(entries(MSG), lines(MSG, "call_000_Clone()", "call_001_Load(%s)" % RAW_STREAM))


class MessagePropertyTests(BindingTestCase):
    TEXTS = [("body", "Body"), ("reply_to", "ReplyTo"), ("sender_email_address", "SenderEmailAddress"),
             ("sender_smtp_address", "SenderSmtpAddress"), ("sender_name", "SenderName"),
             ("sent_representing_email_address", "SentRepresentingEmailAddress"),
             ("sent_representing_name", "SentRepresentingName")]
    READ_ONLY = [("normalized_subject", "NormalizedSubject"), ("display_to", "DisplayTo"),
                 ("display_name_prefix", "DisplayNamePrefix"), ("display_name", "DisplayName"),
                 ("display_cc", "DisplayCc"), ("display_bcc", "DisplayBcc"),
                 ("sender_address_type", "SenderAddressType"), ("transport_message_headers", "TransportMessageHeaders"),
                 ("internet_message_id", "InternetMessageId"), ("conversation_topic", "ConversationTopic"),
                 ("sent_representing_smtp_address", "SentRepresentingSmtpAddress"),
                 ("sent_representing_address_type", "SentRepresentingAddressType")]

    def test_attribute_table(self):
        own = [n for n, v in vars(mapi.MapiMessage).items() if type(v).__name__ == "getset_descriptor"
               and not n.startswith("_")]
        self.assertEqual(own, ["is_signed", "is_encrypted", "body", "reply_to", "normalized_subject", "display_to",
                               "display_name_prefix", "display_name", "display_cc", "display_bcc",
                               "sender_email_address", "sender_smtp_address", "sender_address_type", "sender_name",
                               "transport_message_headers", "internet_message_id", "conversation_topic",
                               "sent_representing_email_address", "sent_representing_smtp_address",
                               "sent_representing_address_type", "sent_representing_name", "client_submit_time",
                               "delivery_time", "headers", "flags", "read_receipt_requested", "message_format"])
        methods = [n for n in vars(mapi.MapiMessage) if not n.startswith("_") or n in ("__enter__", "__exit__")]
        self.assertEqual(methods[:23], [
            "__enter__", "__exit__", "decrypt", "load", "from_mail_message", "load_from_tnef", "is_msg_format",
            "add_custom_property", "save", "save_as_tnef", "save_as_template", "remove_signature", "from_file",
            "from_stream", "from_properties", "remove_attachments", "destroy_attachments",
            "set_string_property_value", "get_custom_properties", "to_mapi_message_item", "to_mail_message",
            "check_bounced", "clone"])

    def test_texts(self):
        m = mapi.MapiMessage()
        clear_call_log()
        for attr, dotnet in self.TEXTS:
            with self.subTest(attr):
                setattr(m, attr, "v")
                self.assertEqual(getattr(m, attr), "v")
                setattr(m, attr, None)
                self.assertIsNone(getattr(m, attr))
                with self.assertRaises(TypeError) as cm:
                    setattr(m, attr, 5)
                self.assertEqual(str(cm.exception), "can't build String from 'int'")
        for attr, dotnet in self.READ_ONLY:
            with self.subTest(attr):
                script("%s.get_%s" % (MSG, dotnet), "t")
                self.assertEqual(getattr(m, attr), "t")
                with self.assertRaises(AttributeError):
                    setattr(m, attr, "x")
        self.assertEqual(entries(MSG)[:4], lines(MSG, "set_Body('v')", "get_Body()", "set_Body(null)", "get_Body()"))
        m.body = "kept"
        with self.assertRaises(TypeError):
            del m.body
        self.assertEqual(m.body, "kept")
        del m
        self.assertHandlesBack()

    def test_other_kinds(self):
        m = mapi.MapiMessage()
        when = datetime.datetime(2021, 3, 4, 5, 6, 7, 890000)
        m.client_submit_time = when
        self.assertEqual(m.client_submit_time, when)
        m.delivery_time = when.replace(tzinfo=datetime.timezone.utc)
        self.assertEqual(m.delivery_time.utcoffset(), datetime.timedelta(0))
        with self.assertRaises(TypeError):
            m.delivery_time = "2021-03-04"
        self.assertIn(MSG + ".set_ClientSubmitTime(DateTime(%d,Unspecified))" % ticks(when), call_log())
        m.headers = None
        headers = email.mime.HeaderCollection()
        m.headers = headers
        self.assertIs(type(m.headers), email.mime.HeaderCollection)
        with self.assertRaises(TypeError):
            m.headers = "To: x"
        script(MSG + ".get_Flags", str(2 ** 40 | 17))
        flags = m.flags
        self.assertIsInstance(flags, mapi.MapiMessageFlags)
        self.assertEqual(int(flags), 2 ** 40 | 17)
        script(MSG + ".get_MessageFormat", "1")
        self.assertIs(m.message_format, F.UNICODE)
        self.assertIs(m.is_signed, False)
        script(MSG + ".get_IsEncrypted", "true")
        self.assertIs(m.is_encrypted, True)
        m.read_receipt_requested = True
        self.assertIs(m.read_receipt_requested, True)
        with self.assertRaises(TypeError) as cm:
            m.read_receipt_requested = 1
        self.assertEqual(str(cm.exception), "can't build bool from 'int'")
        self.assertIs(m.read_receipt_requested, True)
        for attr in ("is_signed", "is_encrypted", "flags", "message_format"):
            with self.assertRaises(AttributeError):
                setattr(m, attr, None)
        del m, headers, flags
        self.assertHandlesBack()


class ItemBaseTests(BindingTestCase):
    """The members of the item base, reached through a message object: the
    item base's host with the message's handle, one attempt of
    set_property served by the container's host."""

    def setUp(self):
        super().setUp()
        self.m = mapi.MapiMessage()
        self.pd = mapi.PidTagPropertyDescriptor(0x0037001F)
        clear_call_log()

    def tearDown(self):
        del self.m, self.pd
        self.assertHandlesBack()
        super().tearDown()

    def test_method_table(self):
        own = [n for n in vars(mapi.MapiMessageItemBase) if not n.startswith("_") or n in ("__enter__", "__exit__")]
        self.assertEqual(own[:9], ["__enter__", "__exit__", "set_property", "set_body_content", "get_property",
                                   "set_body_rtf", "set_message_flags", "remove_property", "get_type"])

    def test_set_property_attempts(self):
        m, prop = self.m, mapi.MapiProperty(1)
        clear_call_log()
        m.set_property(self.pd, 7)
        m.set_property(prop)
        m.set_property(value=None)
        m.set_property(pd=None, value="x")
        self.assertEqual(entries(BASE, CONT, MSG), [
            BASE + ".call_000_SetProperty(#Kavrin.Email.Mapi.PidTagPropertyDescriptor,<python kind 6>)",
            CONT + ".call_001_SetProperty(#Kavrin.Email.Mapi.MapiProperty)",
            CONT + ".call_001_SetProperty(null)",
            BASE + ".call_000_SetProperty(null,<python kind 3>)"])
        got = messages(lambda: m.set_property(5))
        self.assertEqual(len(got), 2)
        self.assertEqual(got[1], "can't build MapiProperty value from 'int'")
        del prop

    def test_set_body_content_attempts(self):
        m, B = self.m, mapi.BodyContentType
        m.set_body_content("x", B.HTML)
        m.set_body_content("x", B.RTF, True)
        m.set_body_content(content=None, content_type=B.PLAIN_TEXT, compression=False)
        self.assertEqual(entries(BASE), lines(BASE, "call_000_SetBodyContent('x',1)",
                                              "call_001_SetBodyContent('x',2,true)",
                                              "call_001_SetBodyContent(null,0,false)"))
        got = messages(lambda: m.set_body_content("x", 1))
        self.assertEqual(got, ["can't build BodyContentType value from 'int'"] * 2)
        got = messages(lambda: m.set_body_content("x", B.HTML, 1))
        self.assertIn("at most 2 arguments (3 given)", got[0])
        self.assertEqual(got[1], "can't build bool from 'int'")
        self.assertEqual(len(entries(BASE)), 3)

    def test_one_attempt_methods(self):
        m, Fl = self.m, mapi.MapiMessageFlags
        script(BASE + ".call_000_GetProperty", "new:Kavrin.Email.Mapi.MapiNamedProperty")
        self.assertIs(type(m.get_property(self.pd)), mapi.MapiProperty)      # the declared type
        m.set_body_rtf("{\\\\rtf1}", True)
        m.set_message_flags(Fl.READ | Fl.UNSENT)
        m.set_message_flags(flags=Fl.ZERO)
        m.remove_property(tag=2 ** 40)
        self.assertEqual(entries(BASE), lines(
            BASE, "call_000_GetProperty(#Kavrin.Email.Mapi.PidTagPropertyDescriptor)",
            "call_000_SetBodyRtf('{\\\\rtf1}',true)", "call_000_SetMessageFlags(9)", "call_000_SetMessageFlags(0)",
            "call_000_RemoveProperty(1099511627776)"))
        for call, message in ((lambda: m.set_message_flags(9), "can't build MapiMessageFlags value from 'int'"),
                              (lambda: m.set_body_rtf("x", 1), "can't build bool from 'int'"),
                              (lambda: m.get_property(5), "can't build PropertyDescriptor value from 'int'")):
            with self.assertRaises(TypeError) as cm:
                call()
            self.assertEqual(str(cm.exception), message)
        self.assertEqual(len(entries(BASE)), 5)

    def test_properties(self):
        m = self.m
        for attr, dotnet in (("body_rtf", "BodyRtf"), ("mileage", "Mileage"), ("billing", "Billing"),
                             ("message_class", "MessageClass"), ("subject", "Subject")):
            with self.subTest(attr):
                setattr(m, attr, "v")
                setattr(m, attr, None)
                self.assertEqual(entries(BASE)[-2:], lines(BASE, "set_%s('v')" % dotnet, "set_%s(null)" % dotnet))
                with self.assertRaises(TypeError):
                    setattr(m, attr, 1)
        for attr, dotnet in (("item_id", "ItemId"), ("subject_prefix", "SubjectPrefix"), ("body_html", "BodyHtml")):
            script("%s.get_%s" % (BASE, dotnet), "t")
            self.assertEqual(getattr(m, attr), "t")
            with self.assertRaises(AttributeError):
                setattr(m, attr, "t")
        # the message's own body hides the item base's
        m.body = "b"
        self.assertEqual(call_log()[-1], MSG + ".set_Body('b')")
        mapi.MapiMessageItemBase.body.__set__(m, "c")
        self.assertEqual(call_log()[-1], BASE + ".set_Body('c')")
        script(BASE + ".get_BodyType", "2")
        self.assertIs(m.body_type, mapi.BodyContentType.RTF)
        script(BASE + ".get_SupportedType", "1")
        self.assertIs(m.supported_type, mapi.MapiItemType.MESSAGE)
        script(BASE + ".get_Sensitivity", "3")
        self.assertIs(m.sensitivity, pst.MapiSensitivity.COMPANY_CONFIDENTIAL)
        m.sensitivity = pst.MapiSensitivity.PRIVATE
        self.assertEqual(call_log()[-1], BASE + ".set_Sensitivity(2)")
        with self.assertRaises(TypeError) as cm:
            m.sensitivity = 2
        self.assertEqual(str(cm.exception), "can't build MapiSensitivity value from 'int'")

    def test_object_properties(self):
        m = self.m
        cases = [("attachments", "Attachments", mapi.MapiAttachmentCollection),
                 ("property_stream", "PropertyStream", mapi.MapiPropertyStream),
                 ("named_properties", "NamedProperties", mapi.MapiPropertyCollection),
                 ("recipients", "Recipients", mapi.MapiRecipientCollection),
                 ("sub_storages", "SubStorages", mapi.MapiPropertyCollection),
                 ("named_property_mapping", "NamedPropertyMapping", mapi.MapiNamedPropertyMappingStorage)]
        for attr, dotnet, cls in cases:
            with self.subTest(attr):
                script("%s.get_%s" % (BASE, dotnet), "(null)")
                self.assertIsNone(getattr(m, attr))
                script("%s.get_%s" % (BASE, dotnet), "new")
                first = getattr(m, attr)
                self.assertIs(type(first), cls)
                script("%s.get_%s" % (BASE, dotnet), "new")
                self.assertIsNot(getattr(m, attr), first)       # a new wrapper each read
        script(BASE + ".get_PropertyStream", "new:Kavrin.Email.Mapi.MapiMessagePropertyStream")
        self.assertIs(type(m.property_stream), mapi.MapiPropertyStream)    # the declared type
        recipients = mapi.MapiRecipientCollection()
        m.recipients = recipients
        m.recipients = None
        self.assertEqual(entries(BASE)[-2:], lines(BASE, "set_Recipients(#Kavrin.Email.Mapi.MapiRecipientCollection)",
                                                   "set_Recipients(null)"))
        with self.assertRaises(TypeError) as cm:
            m.recipients = []
        self.assertEqual(str(cm.exception), "can't build MapiRecipientCollection value from 'list'")
        with self.assertRaises(AttributeError):
            m.attachments = None
        del first, recipients

    def test_string_arrays(self):
        m = self.m
        m.companies = ["a", "b"]
        m.categories = ("c",)
        m.companies = None
        self.assertEqual(entries(BASE), lines(BASE, "set_Companies(<python kind 2>)", "set_Categories(<python kind 3>)",
                                              "set_Companies(null)"))
        script(BASE + ".get_Companies", "new")
        self.assertIs(type(m.companies), generic._ArrayWrapper_CBE911FC)
        with self.assertRaises(TypeError) as cm:
            m.categories = "abc"                 # a str is no collection
        self.assertIn("from 'str'", str(cm.exception))

    def test_context_manager(self):
        with self.m as target:
            self.assertIs(target, self.m)
        with self.assertRaises(KeyError):
            with self.m:
                raise KeyError("propagates")
        self.assertEqual([l for l in call_log() if "Dispose" in l], ["Kavrin.Email.Mapi.MapiMessage.Dispose()"] * 2)


class ItemInterfaceTests(BindingTestCase):
    def test_members_through_a_cast_object(self):
        m = mapi.MapiMessage()
        clear_call_log()
        result = mapi.IMapiMessageItem._cast_to(m)
        self.assertEqual(result.status, 1)
        item = result.value
        self.assertIs(type(item), mapi.IMapiMessageItem)         # the declared interface type
        own = [n for n in vars(mapi.IMapiMessageItem) if not n.startswith("__")]
        self.assertEqual([n for n in own if not n.startswith("_")], ["get_type", "message_class", "supported_type",
                                                                     "body", "subject"])
        item.subject = "s"
        item.body = None
        script(IFACE + ".get_MessageClass", "IPM.Note")
        self.assertEqual(item.message_class, "IPM.Note")
        script(IFACE + ".get_SupportedType", "1")
        self.assertIs(item.supported_type, mapi.MapiItemType.MESSAGE)
        self.assertEqual(entries(IFACE), lines(IFACE, "btp_CastTo(0,Kavrin.Email.Mapi.MapiMessage)", "set_Subject('s')",
                                               "set_Body(null)",
                                               "get_MessageClass()", "get_SupportedType()"))
        with self.assertRaises(TypeError) as cm:
            item.subject = 1
        self.assertEqual(str(cm.exception), "can't build String from 'int'")
        for attr in ("message_class", "supported_type"):
            with self.assertRaises(AttributeError):
                setattr(item, attr, None)
        with self.assertRaises(TypeError):
            del item.body
        del m, result, item
        self.assertHandlesBack()

    def test_casts(self):
        m = mapi.MapiMessage()
        clear_call_log()
        with self.assertRaises(TypeError) as cm:
            mapi.IMapiMessageItem._reinterpret_obj(m)
        self.assertEqual(str(cm.exception), "cannot convert from  'kavrin.email.mapi.MapiMessage' to "
                                            "'kavrin.email.mapi.IMapiMessageItem'")
        self.assertIs(mapi.IMapiMessageItem._is_assignable(42), False)
        self.assertEqual(mapi.IMapiMessageItem._cast_as(None).status, 0)
        self.assertIs(mapi.IMapiMessageItem._is_assignable(m), True)
        self.assertEqual(entries(IFACE), [IFACE + ".btp_IsAssignable(0,Kavrin.Email.Mapi.MapiMessage)"])
        del m
        self.assertHandlesBack()


class ConversionOptionsTests(BindingTestCase):
    BOOLS = [("preserve_signature", "PreserveSignature"), ("use_body_compression", "UseBodyCompression"),
             ("preserve_original_dates", "PreserveOriginalDates"),
             ("preserve_original_addresses", "PreserveOriginalAddresses"),
             ("preserve_embedded_message_format", "PreserveEmbeddedMessageFormat"),
             ("forced_rtf_body_for_appointment", "ForcedRtfBodyForAppointment")]
    MAIL_BOOLS = [("convert_as_tnef", "ConvertAsTnef"),
                  ("preserve_embedded_message_format", "PreserveEmbeddedMessageFormat"),
                  ("keep_original_email_addresses", "KeepOriginalEmailAddresses"),
                  ("preserve_rtf_content", "PreserveRtfContent")]

    def test_constructors(self):
        mapi.MapiConversionOptions()
        mapi.MapiConversionOptions(F.UNICODE)
        mapi.MapiConversionOptions(format=F.ASCII)
        mapi.MailConversionOptions()
        self.assertEqual(entries(MCO, MAILCO), lines(MCO, "ctor_000_MapiConversionOptions()",
                                                     "ctor_001_MapiConversionOptions(1)",
                                                     "ctor_001_MapiConversionOptions(0)")
                         + [MAILCO + ".ctor_000_MailConversionOptions()"])
        got = messages(lambda: mapi.MapiConversionOptions(1))
        self.assertEqual(len(got), 2)
        self.assertIn("at most 0 arguments (1 given)", got[0])
        self.assertEqual(got[1], "can't build OutlookMessageFormat value from 'int'")
        with self.assertRaises(TypeError) as cm:
            mapi.MailConversionOptions(True)
        self.assertIsInstance(cm.exception.args[0], str)      # the parser's own message, not a list
        self.assertEqual(len(entries(MCO, MAILCO)), 4)
        self.assertHandlesBack()

    def test_properties(self):
        o, mail = mapi.MapiConversionOptions(), mapi.MailConversionOptions()
        for obj, table in ((o, self.BOOLS), (mail, self.MAIL_BOOLS)):
            for attr, _ in table:
                with self.subTest(attr):
                    self.assertIs(getattr(obj, attr), False)
                    setattr(obj, attr, True)
                    self.assertIs(getattr(obj, attr), True)
                    with self.assertRaises(TypeError) as cm:
                        setattr(obj, attr, 1)
                    self.assertEqual(str(cm.exception), "can't build bool from 'int'")
        self.assertEqual([(a, getattr(o, a)) for a, _ in self.BOOLS][:1], [("preserve_signature", True)])
        self.assertIs(o.format, F.ASCII)
        o.format = F.UNICODE
        self.assertIs(o.format, F.UNICODE)
        with self.assertRaises(TypeError) as cm:
            o.format = 0
        self.assertEqual(str(cm.exception), "can't build OutlookMessageFormat value from 'int'")
        self.assertIn(MCO + ".set_Format(1)", call_log())
        with self.assertRaises(TypeError):
            del o.format
        del o, mail, obj
        self.assertHandlesBack()

    def test_static_presets(self):
        O = mapi.MapiConversionOptions
        for attr, dotnet in (("ascii_format", "ASCIIFormat"), ("unicode_format", "UnicodeFormat")):
            with self.subTest(attr):
                clear_call_log()
                self.assertIs(type(vars(O)[attr]), email._FieldDescrType)
                first = getattr(O, attr)
                second = getattr(O(), attr)             # through an instance too
                self.assertIs(type(first), O)
                self.assertIsNot(first, second)         # a new wrapper on every read
                self.assertEqual(entries(MCO)[::2], lines(MCO, "getsa_%s()" % dotnet, "getsa_%s()" % dotnet))
                with self.assertRaises((TypeError, AttributeError)):
                    setattr(O, attr, None)
                self.assertFalse(hasattr(O, "set_" + attr))
        del first, second
        self.assertHandlesBack()


LIST_METHODS = ["extend", "insert", "pop", "index", "count", "sort", "reverse", "copy", "append", "remove", "clear",
                "contains"]


class AttachmentTests(BindingTestCase):
    def setUp(self):
        super().setUp()
        self.a = write_new("Kavrin.Email.Mapi.MapiAttachment")
        clear_call_log()

    def tearDown(self):
        del self.a
        self.assertHandlesBack()
        super().tearDown()

    def test_methods(self):
        a, pd, prop = self.a, mapi.PidTagPropertyDescriptor(1), mapi.MapiProperty(1)
        clear_call_log()
        a.save(None)
        a.save(io.BytesIO())
        a.save(filename="a.bin")
        a.set_property(None)
        a.set_property(prop)
        a.set_property(pd, 7)
        a.remove_property(-1)
        a.get_property(pd=None)
        self.assertEqual(entries(ATT), lines(
            ATT, "call_000_Save(null)", "call_001_Save(%s)" % RAW_STREAM, "call_000_Save('a.bin')",
            "call_000_SetProperty(null)", "call_000_SetProperty(#Kavrin.Email.Mapi.MapiProperty)",
            "call_001_SetProperty(#Kavrin.Email.Mapi.PidTagPropertyDescriptor,<python kind 6>)",
            "call_000_RemoveProperty(-1)", "call_000_GetProperty(null)"))
        self.assertEqual(messages(lambda: a.save(123)), ["can't build String from 'int'",
                                                         "can't build Stream from 'int'"])
        got = messages(lambda: a.set_property(pd, object()))
        self.assertEqual(got[1], "unknown variant type")
        with self.assertRaises(TypeError) as cm:
            a.remove_property("x")
        self.assertIsInstance(cm.exception.args[0], str)         # one attempt: its own message
        self.assertEqual(len(entries(ATT)), 8)
        del pd, prop

    def test_properties(self):
        a = self.a
        own = [n for n, v in vars(mapi.MapiAttachment).items() if type(v).__name__ == "getset_descriptor"
               and not n.startswith("_")]
        self.assertEqual(own, ["item_id", "is_inline", "extension", "property_stream", "sub_storages", "file_name",
                               "long_file_name", "display_name", "mime_tag", "binary_data", "content", "object_data",
                               "named_properties"])
        for attr, dotnet in (("item_id", "ItemId"), ("extension", "Extension"), ("file_name", "FileName"),
                             ("long_file_name", "LongFileName"), ("mime_tag", "MimeTag")):
            script("%s.get_%s" % (ATT, dotnet), "v")
            self.assertEqual(getattr(a, attr), "v")
        script(ATT + ".get_IsInline", "true")
        self.assertIs(a.is_inline, True)
        script(ATT + ".get_Content", "00-01")
        self.assertEqual(a.content, bytearray(b"\x00\x01"))
        for attr, dotnet, cls in (("property_stream", "PropertyStream", mapi.MapiPropertyStream),
                                  ("sub_storages", "SubStorages", mapi.MapiPropertyCollection),
                                  ("object_data", "ObjectData", mapi.MapiObjectProperty),
                                  ("named_properties", "NamedProperties", mapi.MapiPropertyCollection)):
            self.assertIsNone(getattr(a, attr))
            script("%s.get_%s" % (ATT, dotnet), "new")
            self.assertIs(type(getattr(a, attr)), cls)
        script(ATT + ".get_PropertyStream", "new:Kavrin.Email.Mapi.MapiAttachmentPropertyStream")
        stream = a.property_stream
        self.assertIs(type(stream), mapi.MapiPropertyStream)                   # the declared type
        self.assertIs(type(mapi.MapiAttachmentPropertyStream._cast_as(stream).value), mapi.MapiAttachmentPropertyStream)
        a.display_name = "d"
        a.display_name = None
        a.binary_data = b"abc"
        a.binary_data = None
        self.assertEqual(entries(ATT)[-4:], lines(ATT, "set_DisplayName('d')", "set_DisplayName(null)",
                                                  "set_BinaryData(bytes(61-62-63))", "set_BinaryData(null)"))
        with self.assertRaises(TypeError) as cm:
            a.display_name = 5
        self.assertEqual(str(cm.exception), "can't build String from 'int'")
        with self.assertRaises(BufferError) as cm:
            a.binary_data = memoryview(b"abcdef")[::2]
        self.assertEqual(str(cm.exception), "can't get internal buffer")
        for attr in ("display_name", "binary_data"):
            with self.assertRaises(TypeError):
                delattr(a, attr)
        with self.assertRaises(AttributeError):
            a.file_name = "x"
        self.assertEqual(len(entries(ATT)), 4 + 5 + 1 + 1 + 4 + 4 + 1)
        del stream


class AttachmentCollectionTests(BindingTestCase):
    def test_shape(self):
        own = [n for n in vars(mapi.MapiAttachmentCollection) if not n.startswith("_")]
        self.assertEqual(own, LIST_METHODS + ["add", "replace", "get_type", "length"])
        self.assertEqual([n for n in vars(mapi.MapiRecipientCollection) if not n.startswith("_")],
                         LIST_METHODS + ["add", "get_type", "length"])

    def test_constructors(self):
        m = mapi.MapiMessage()
        clear_call_log()
        for args in ((), (m,), (None,)):
            self.assertIs(type(mapi.MapiAttachmentCollection(*args)), mapi.MapiAttachmentCollection)
        mapi.MapiAttachmentCollection(owner=m)
        self.assertEqual(entries(ATTS), lines(ATTS, "ctor_000_MapiAttachmentCollection()",
                                              "ctor_001_MapiAttachmentCollection(%s)" % HMSG,
                                              "ctor_001_MapiAttachmentCollection(null)",
                                              "ctor_001_MapiAttachmentCollection(%s)" % HMSG))
        got = messages(lambda: mapi.MapiAttachmentCollection(1))
        self.assertEqual(len(got), 2)
        self.assertIn("at most 0 arguments (1 given)", got[0])
        self.assertEqual(got[1], "can't build MapiMessageItemBase value from 'int'")
        del m
        self.assertHandlesBack()

    def test_add_and_replace(self):
        c, m = mapi.MapiAttachmentCollection(), mapi.MapiMessage()
        clear_call_log()
        c.add("n", b"abc")
        c.add("n", None)
        c.add("n", m)
        c.add(name="n", data=bytearray(b"abc"))
        c.replace(0, "r", m)
        c.replace(index=-1, name=None, msg=None)
        self.assertEqual(entries(ATTS), lines(ATTS, "call_001_Add('n',bytes(61-62-63))", "call_000_Add('n',null)",
                                              "call_000_Add('n',%s)" % HMSG, "call_001_Add('n',bytes(61-62-63))",
                                              "call_000_Replace(0,'r',%s)" % HMSG, "call_000_Replace(-1,null,null)"))
        self.assertEqual(messages(lambda: c.add("n", 5)), ["can't build MapiMessage value from 'int'",
                                                           "can't build byte[] from 'int'"])
        with self.assertRaises(TypeError) as cm:
            c.replace(0, "r", b"abc")
        self.assertEqual(str(cm.exception), "can't build MapiMessage value from 'bytes'")
        self.assertEqual(len(entries(ATTS)), 6)
        del c, m
        self.assertHandlesBack()

    def test_list_behaviour(self):
        for cls, item_name, tag in ((mapi.MapiAttachmentCollection, "MapiAttachment", "95BB7CF6"),
                                    (mapi.MapiRecipientCollection, "MapiRecipient", "97F7A1E4")):
            with self.subTest(cls.__name__):
                item_cls = getattr(mapi, item_name)
                c = cls()
                a, b = write_new("Kavrin.Email.Mapi." + item_name), write_new("Kavrin.Email.Mapi." + item_name)
                c.append(a)
                c.extend([b, None])
                self.assertEqual((len(c), c.length), (3, 3))
                self.assertEqual((c[0], c[-2], c[2], c[0:0]), (a, b, None, []))
                self.assertIs(type(c[-2]), item_cls)
                self.assertIs(type(iter(c)), getattr(generic, "_IterWrapper_" + tag))
                self.assertEqual(list(c), [a, b, None])
                self.assertTrue(b in c and c.contains(a))
                self.assertEqual(c.copy(), [a, b, None])
                self.assertEqual(c * 1, [a, b, None])
                with self.assertRaises(IndexError) as cm:
                    c[3]
                self.assertEqual(str(cm.exception), "list index out of range")
                with self.assertRaises(ValueError) as cm:
                    c.sort(key=len)
                self.assertEqual(str(cm.exception), "custom sorting key is not supported")
                for call in (lambda: 5 in c, lambda: c.count(5), lambda: c.remove(5), lambda: c.append("x")):
                    with self.assertRaises(TypeError) as cm:
                        call()
                    self.assertRegex(str(cm.exception), r"^can't build %s value from '(int|str)'$" % item_name)
                c.clear()
                self.assertEqual(len(c), 0)
                c.sort(reverse=True)
                del c, a, b, cm, item_cls, call
        self.assertHandlesBack()


class RecipientTests(BindingTestCase):
    def test_properties(self):
        r = write_new("Kavrin.Email.Mapi.MapiRecipient")
        self.assertEqual(mapi.MapiRecipient.__bases__, (mapi.MapiPropertyContainer,))
        own = [n for n, v in vars(mapi.MapiRecipient).items() if type(v).__name__ == "getset_descriptor"
               and not n.startswith("_")]
        self.assertEqual(own, ["display_name", "address_type", "email_address", "organization_email_address",
                               "recipient_type", "recipient_class", "property_stream", "sub_storages", "content",
                               "recipient_track_status", "named_properties"])
        clear_call_log()
        r.display_name = "D"
        r.email_address = None
        r.recipient_track_status = mapi.MapiRecipientTrackStatus.ACCEPTED
        self.assertEqual(entries(REC), lines(REC, "set_DisplayName('D')", "set_EmailAddress(null)",
                                             "set_RecipientTrackStatus(2)"))
        script(REC + ".get_RecipientType", "-2147483648")
        self.assertIs(r.recipient_type, mapi.MapiRecipientType.SUBMITTED)
        script(REC + ".get_RecipientClass", "6")
        self.assertIs(r.recipient_class, mapi.MapiObjectType.MAILUSER)
        self.assertIs(r.recipient_track_status, mapi.MapiRecipientTrackStatus.ACCEPTED)
        for attr, dotnet in (("address_type", "AddressType"),
                             ("organization_email_address", "OrganizationEmailAddress")):
            script("%s.get_%s" % (REC, dotnet), "SMTP")
            self.assertEqual(getattr(r, attr), "SMTP")
        script(REC + ".get_PropertyStream", "new:Kavrin.Email.Mapi.MapiRecipientPropertyStream")
        self.assertIs(type(r.property_stream), mapi.MapiPropertyStream)
        for attr, value, message in (("display_name", 5, "can't build String from 'int'"),
                                     ("recipient_track_status", 2,
                                      "can't build MapiRecipientTrackStatus value from 'int'")):
            with self.assertRaises(TypeError) as cm:
                setattr(r, attr, value)
            self.assertEqual(str(cm.exception), message)
        for attr in ("address_type", "recipient_type", "named_properties", "content"):
            with self.assertRaises(AttributeError):
                setattr(r, attr, None)
        del r
        self.assertHandlesBack()

    def test_collection_constructor_and_add(self):
        R = mapi.MapiRecipientType
        c = mapi.MapiRecipientCollection()
        self.assertEqual((len(c), c.length), (0, 0))
        with self.assertRaises(TypeError) as cm:
            mapi.MapiRecipientCollection(None)
        self.assertIsInstance(cm.exception.args[0], str)          # the parser's own message, not a list
        clear_call_log()
        c.add("a@x", "A", R.TO)
        c.add("a@x", "SMTP", "A", R.CC)
        c.add(address="a@x", address_type=None, display_name="A", recipient_type=R.BCC)
        c.add(address=None, display_name=None, recipient_type=R.TO | R.CC)
        self.assertEqual(entries(RECS), lines(RECS, "call_000_Add('a@x','A',1)", "call_001_Add('a@x','SMTP','A',2)",
                                              "call_001_Add('a@x',null,'A',3)", "call_000_Add(null,null,3)"))
        got = messages(lambda: c.add("a@x", "A", 1))
        self.assertEqual(got[0], "can't build MapiRecipientType value from 'int'")
        self.assertEqual(len(got), 2)
        self.assertEqual(len(entries(RECS)), 4)
        del c
        self.assertHandlesBack()


class ReaderTests(BindingTestCase):
    def test_constructor_attempts(self):
        for args, kwargs, line in (((b"x" and "a.msg",), {}, "ctor_000_MapiMessageReader('a.msg')"),
                                   ((None,), {}, "ctor_000_MapiMessageReader(null)"),
                                   ((io.BytesIO(b"m"),), {}, "ctor_001_MapiMessageReader(%s)" % RAW_STREAM),
                                   ((), {"stream": io.BufferedReader(io.BytesIO(b"m"))},
                                    "ctor_001_MapiMessageReader(%s)" % RAW_STREAM)):
            with self.subTest(line=line):
                clear_call_log()
                self.assertIs(type(mapi.MapiMessageReader(*args, **kwargs)), mapi.MapiMessageReader)
                self.assertEqual(entries(READER), [READER + "." + line])
        clear_call_log()
        for value, name in ((5, "int"), (b"a.msg", "bytes"), (io.StringIO(), "_io.StringIO")):
            with self.subTest(name):
                self.assertEqual(messages(lambda: mapi.MapiMessageReader(value)),
                                 ["can't build String from '%s'" % name, "can't build Stream from '%s'" % name])
        got = messages(lambda: mapi.MapiMessageReader())
        self.assertEqual(len(got), 2)
        self.assertEqual(entries(READER), [])
        fail_next(READER + ".ctor_000_MapiMessageReader")
        with self.assertRaises(RuntimeError):
            mapi.MapiMessageReader("broken.msg")
        self.assertHandlesBack()

    def test_reading_and_disposing(self):
        r = mapi.MapiMessageReader("a.msg")
        clear_call_log()
        with r as target:
            self.assertIs(target, r)
            self.assertIsNone(target.read_message())
            script(READER + ".call_000_ReadMessage", "new:Kavrin.Email.Mapi.MapiMessage")
            self.assertIs(type(r.read_message()), mapi.MapiMessage)
            script(READER + ".call_000_ReadAttachments", "new")
            self.assertIs(type(r.read_attachments()), mapi.MapiAttachmentCollection)
        with self.assertRaises(KeyError):
            with r:
                raise KeyError("propagates")
        self.assertEqual(call_log(), lines(READER, "call_000_ReadMessage()", "call_000_ReadMessage()",
                                           "call_000_ReadAttachments()")
                         + ["Kavrin.Email.Mapi.MapiMessageReader.Dispose()"] * 2)
        with self.assertRaises(TypeError):
            r.read_message(1)
        self.assertEqual([n for n in vars(mapi.MapiMessageReader) if not n.startswith("_")
                          or n in ("__enter__", "__exit__")], ["__enter__", "__exit__", "read_message",
                                                               "read_attachments", "get_type"])
        del r, target
        self.assertHandlesBack()

    def test_the_reader_keeps_its_stream(self):
        data = b"message data" * 100
        stream = io.BytesIO(data)
        alive = weakref.ref(stream)
        before = sys.getrefcount(stream)
        r = mapi.MapiMessageReader(stream)
        self.assertEqual(sys.getrefcount(stream), before + 1)       # .NET holds one reference
        del stream
        gc.collect()
        self.assertIsNotNone(alive())
        r.read_message()                                             # reads the kept stream to its end
        self.assertEqual(alive().tell(), len(data))
        with r:
            pass                                                     # disposing lets it go
        gc.collect()
        self.assertIsNone(alive())
        del r
        self.assertHandlesBack()

    KEPT_STREAM = r"""
import gc, io
import kavrin.email as email
reader = email.mapi.MapiMessageReader(io.BytesIO(b"data" * 1000))
gc.collect()
others = [io.BytesIO(b"other") for _ in range(1000)]
print(reader.read_message())
reader = None
gc.collect()
print("done")
"""

    def test_a_kept_stream_with_no_other_reference(self):
        result = run_python(self.KEPT_STREAM)
        self.assertEqual(result.returncode, 0, result)
        self.assertEqual(result.stdout.split(), ["None", "done"])

    # The reader is disposed (letting its stream go) from inside the
    # stream's own readinto, while .NET is still reading it.
    DISPOSED_WHILE_READ = r"""
import gc, io, weakref
import kavrin.email as email
import kavrin._probe as probe

class Source(io.RawIOBase):
    def __init__(self):
        self.left, self.reads = 300000, 0

    def readable(self):
        return True

    def readinto(self, b):
        self.reads += 1
        if self.reads == 2:
            reader.__exit__(None, None, None)
            gc.collect()
            junk = [io.BytesIO(b"x" * 64) for _ in range(2000)]
        n = min(len(b), self.left)
        b[:n] = b"m" * n
        self.left -= n
        return n

gc.collect()
live = probe.live_handles()
source = Source()
alive = weakref.ref(source)
reader = email.mapi.MapiMessageReader(source)
del source
gc.collect()
try:
    print(reader.read_message())
except RuntimeError as e:
    print("RuntimeError")
reader = None
gc.collect()
junk = [io.BytesIO(b"x" * 64) for _ in range(2000)]
print(alive() is None, probe.live_handles() - live)
"""

    def test_a_kept_stream_let_go_while_dotnet_reads_it(self):
        result = run_python(self.DISPOSED_WHILE_READ)
        self.assertEqual(result.returncode, 0, result)  # the process lives
        # the read stops with an error: the stream is gone
        self.assertEqual(result.stdout.split(), ["RuntimeError", "True", "0"])


class ExceptionAndExtractorTests(BindingTestCase):
    def test_exception_constructors(self):
        for cls, interop_class in ((mapi.MapiMessageParseException, PARSE),
                                   (mapi.FileAccessViolationException, ACCESS)):
            with self.subTest(cls.__name__):
                clear_call_log()
                name = cls.__name__
                for args, kwargs in (((), {}), (("m",), {}), ((), {"message": None})):
                    e = cls(*args, **kwargs)
                    self.assertIs(type(e), cls)
                self.assertEqual(entries(interop_class), lines(interop_class, "ctor_000_%s()" % name,
                                                               "ctor_001_%s('m')" % name, "ctor_001_%s(null)" % name))
                got = messages(lambda: cls(5))
                self.assertEqual(len(got), 2)
                self.assertEqual(got[1], "can't build String from 'int'")
                self.assertNotIsInstance(e, BaseException)
                with self.assertRaises(TypeError):
                    raise e
                self.assertEqual([n for n in vars(cls) if not n.startswith("_")], ["get_type"])
                del e
        self.assertHandlesBack()

    def test_inline_attachment_extractor(self):
        X = mapi.InlineAttachmentExtractor
        self.assertEqual(X._type_of().kind, "Type")
        self.assertEqual(entries(EXTRACTOR), [EXTRACTOR + ".btp_TypeOf()"])
        clear_call_log()
        for value in (None, 5, mapi.MapiMessage()):
            self.assertIs(X._is_assignable(value), False)
            self.assertEqual((X._cast_to(value).status, X._cast_to(value).value), (0, None))
            self.assertEqual(X._cast_as(value).status, 0)
        with self.assertRaises(TypeError) as cm:
            X._reinterpret_obj(5)
        self.assertEqual(str(cm.exception),
                         "cannot convert from  'int' to 'kavrin.email.mapi.InlineAttachmentExtractor'")
        self.assertEqual(entries(EXTRACTOR), [])
        del value
        self.assertHandlesBack()


class PropertyModelTests(BindingTestCase):
    def test_message_property_stream(self):
        m = mapi.MapiMessage()
        clear_call_log()
        s = mapi.MapiMessagePropertyStream(m)
        mapi.MapiMessagePropertyStream(parent=None)
        self.assertEqual(entries(MSTREAM), lines(MSTREAM, "ctor_000_MapiMessagePropertyStream(%s)" % HMSG,
                                                 "ctor_000_MapiMessagePropertyStream(null)"))
        for value, name in ((1, "int"), (email.MailMessage(), "kavrin.email.MailMessage")):
            with self.assertRaises(TypeError) as cm:
                mapi.MapiMessagePropertyStream(value)
            self.assertEqual(str(cm.exception), "can't build MapiMessageItemBase value from '%s'" % name)
        del value, cm
        s.get_property_string(1)                                   # the container's member, on its host
        self.assertEqual(call_log()[-1], CONT + ".call_001_GetPropertyString(1)")
        self.assertIsNone(s.name)
        self.assertEqual([n for n in vars(mapi.MapiMessagePropertyStream) if not n.startswith("_")], ["get_type"])
        del m, s
        self.assertHandlesBack()

    def test_object_property_to_mapi_message(self):
        p = write_new("Kavrin.Email.Mapi.MapiObjectProperty")
        clear_call_log()
        self.assertIsNone(p.to_mapi_message())
        script(OBJECT + ".call_000_ToMapiMessage", "new:Kavrin.Email.Mapi.MapiMessage")
        self.assertIs(type(p.to_mapi_message()), mapi.MapiMessage)
        self.assertEqual(entries(OBJECT), lines(OBJECT, "call_000_ToMapiMessage()", "call_000_ToMapiMessage()"))
        with self.assertRaises(TypeError):
            p.to_mapi_message(1)
        self.assertEqual([n for n in vars(mapi.MapiObjectProperty) if not n.startswith("_")][:2],
                         ["to_mapi_message", "get_type"])
        del p
        self.assertHandlesBack()


# ---- fresh processes: the host entries in binding order, refused entries ----------------

# The entry-point contract: every host's own entries in binding order (a
# class's five cast entries follow them; the interface's four, the static
# class's one)
HOSTS = {
    "MapiMessage": (MSG, [
        "ctor_000_MapiMessage", "ctor_001_MapiMessage", "ctor_002_MapiMessage", "ctor_003_MapiMessage",
        "call_000_Decrypt", "call_001_Decrypt", "call_000_Load", "call_001_Load", "call_002_Load", "call_003_Load",
        "call_000_FromMailMessage", "call_001_FromMailMessage", "call_002_FromMailMessage", "call_000_LoadFromTnef",
        "call_001_LoadFromTnef", "call_000_IsMsgFormat", "call_001_IsMsgFormat", "call_000_AddCustomProperty",
        "call_001_AddCustomProperty", "call_000_Save", "call_001_Save", "call_002_Save", "call_003_Save",
        "call_000_SaveAsTnef", "call_001_SaveAsTnef", "call_000_SaveAsTemplate", "call_001_SaveAsTemplate",
        "call_000_RemoveSignature", "call_000_FromFile", "call_000_FromStream", "call_000_FromProperties",
        "call_000_RemoveAttachments", "call_000_DestroyAttachments", "call_000_SetStringPropertyValue",
        "call_000_GetCustomProperties", "call_000_ToMapiMessageItem", "call_000_ToMailMessage",
        "call_000_CheckBounced", "call_000_Clone", "get_IsSigned", "get_IsEncrypted", "get_Body", "set_Body",
        "get_ReplyTo", "set_ReplyTo", "get_NormalizedSubject", "get_DisplayTo", "get_DisplayNamePrefix",
        "get_DisplayName", "get_DisplayCc", "get_DisplayBcc", "get_SenderEmailAddress", "set_SenderEmailAddress",
        "get_SenderSmtpAddress", "set_SenderSmtpAddress", "get_SenderAddressType", "get_SenderName",
        "set_SenderName", "get_TransportMessageHeaders", "get_InternetMessageId", "get_ConversationTopic",
        "get_SentRepresentingEmailAddress", "set_SentRepresentingEmailAddress", "get_SentRepresentingSmtpAddress",
        "get_SentRepresentingAddressType", "get_SentRepresentingName", "set_SentRepresentingName",
        "get_ClientSubmitTime", "set_ClientSubmitTime", "get_DeliveryTime", "set_DeliveryTime", "get_Headers",
        "set_Headers", "get_Flags", "get_ReadReceiptRequested", "set_ReadReceiptRequested", "get_MessageFormat"]),
    "MapiMessageItemBase": (BASE, [
        "call_000_SetProperty", "call_000_SetBodyContent", "call_001_SetBodyContent", "call_000_GetProperty",
        "call_000_SetBodyRtf", "call_000_SetMessageFlags", "call_000_RemoveProperty", "get_ItemId",
        "get_Attachments", "get_PropertyStream", "get_NamedProperties", "get_Recipients", "set_Recipients",
        "get_SubStorages", "get_NamedPropertyMapping", "get_SubjectPrefix", "get_BodyType", "get_BodyRtf",
        "set_BodyRtf", "get_BodyHtml", "get_Companies", "set_Companies", "get_Categories", "set_Categories",
        "get_Mileage", "set_Mileage", "get_Billing", "set_Billing", "get_Sensitivity", "set_Sensitivity",
        "get_MessageClass", "set_MessageClass", "get_SupportedType", "get_Body", "set_Body", "get_Subject",
        "set_Subject"]),
    "MapiConversionOptions": (MCO, [
        "ctor_000_MapiConversionOptions", "ctor_001_MapiConversionOptions", "get_Format", "set_Format",
        "get_PreserveSignature", "set_PreserveSignature", "get_UseBodyCompression", "set_UseBodyCompression",
        "get_PreserveOriginalDates", "set_PreserveOriginalDates", "get_PreserveOriginalAddresses",
        "set_PreserveOriginalAddresses", "get_PreserveEmbeddedMessageFormat", "set_PreserveEmbeddedMessageFormat",
        "get_ForcedRtfBodyForAppointment", "set_ForcedRtfBodyForAppointment", "getsa_ASCIIFormat",
        "getsa_UnicodeFormat"]),
    "MailConversionOptions": (MAILCO, [
        "ctor_000_MailConversionOptions", "get_ConvertAsTnef", "set_ConvertAsTnef",
        "get_PreserveEmbeddedMessageFormat", "set_PreserveEmbeddedMessageFormat", "get_KeepOriginalEmailAddresses",
        "set_KeepOriginalEmailAddresses", "get_PreserveRtfContent", "set_PreserveRtfContent"]),
    "MapiAttachment": (ATT, [
        "call_000_Save", "call_001_Save", "call_000_SetProperty", "call_001_SetProperty", "call_000_RemoveProperty",
        "call_000_GetProperty", "get_ItemId", "get_IsInline", "get_Extension", "get_PropertyStream",
        "get_SubStorages", "get_FileName", "get_LongFileName", "get_DisplayName", "set_DisplayName", "get_MimeTag",
        "get_BinaryData", "set_BinaryData", "get_Content", "get_ObjectData", "get_NamedProperties"]),
    "MapiAttachmentCollection": (ATTS, [
        "ctor_000_MapiAttachmentCollection", "ctor_001_MapiAttachmentCollection", "call_000_Add", "call_001_Add",
        "call_000_Replace"]),
    "MapiRecipient": (REC, [
        "get_DisplayName", "set_DisplayName", "get_AddressType", "get_EmailAddress", "set_EmailAddress",
        "get_OrganizationEmailAddress", "get_RecipientType", "get_RecipientClass", "get_PropertyStream",
        "get_SubStorages", "get_Content", "get_RecipientTrackStatus", "set_RecipientTrackStatus",
        "get_NamedProperties"]),
    "MapiRecipientCollection": (RECS, ["ctor_000_MapiRecipientCollection", "call_000_Add", "call_001_Add"]),
    "MapiMessageReader": (READER, [
        "ctor_000_MapiMessageReader", "ctor_001_MapiMessageReader", "call_000_ReadMessage",
        "call_000_ReadAttachments"]),
    "MapiMessageParseException": (PARSE, ["ctor_000_MapiMessageParseException",
                                          "ctor_001_MapiMessageParseException"]),
    "FileAccessViolationException": (ACCESS, ["ctor_000_FileAccessViolationException",
                                              "ctor_001_FileAccessViolationException"]),
    "MapiMessagePropertyStream": (MSTREAM, ["ctor_000_MapiMessagePropertyStream"]),
}
OTHER_HOSTS = {
    IFACE: ["get_MessageClass", "get_SupportedType", "get_Body", "set_Body", "get_Subject", "set_Subject",
            "btp_TypeOf", "btp_CastTo", "btp_CastAs", "btp_IsAssignable"],
    EXTRACTOR: ["btp_TypeOf"],
}

BINDING_SCRIPT = r"""
import kavrin.email as email
for name in %r:
    getattr(email.mapi, name)._type_of()
"""

UNUSABLE_SCRIPT = r"""
import io
import kavrin.email as email
mapi = email.mapi

report([
        ("message", lambda: mapi.MapiMessage()),
        ("load", lambda: mapi.MapiMessage.load(io.BytesIO())),
        ("item base", lambda: mapi.MapiMessageItemBase._type_of()),
        ("interface", lambda: mapi.IMapiMessageItem._type_of()),
        ("attachment", lambda: mapi.MapiAttachment._type_of()),
        ("attachments", lambda: mapi.MapiAttachmentCollection()),
        ("recipients", lambda: mapi.MapiRecipientCollection()),
        ("reader", lambda: mapi.MapiMessageReader("a.msg")),
        ("options", lambda: mapi.MapiConversionOptions.ascii_format),
        ("stream", lambda: mapi.MapiMessagePropertyStream(None))])
"""


class HostBindingTests(unittest.TestCase):
    def test_every_host_binds_its_entries_in_order(self):
        result, log = run_logged(BINDING_SCRIPT % (sorted(HOSTS) + ["IMapiMessageItem", "InlineAttachmentExtractor"],))
        self.assertEqual(result.returncode, 0, result)
        bound = {}
        for line in log:
            words = line.split()
            if words[:1] == ["create_delegate"] and words[2].startswith(NS):
                bound.setdefault(words[2][len(NS):], []).append(words[3])
        for name, (interop_class, own) in HOSTS.items():
            with self.subTest(name):
                self.assertEqual(bound[interop_class], own + CLASS_CASTS)
        for interop_class, own in OTHER_HOSTS.items():
            self.assertEqual(bound[interop_class], own)


class UnusableTests(unittest.TestCase):
    def run_case(self, refused):
        return run_cases(UNUSABLE_SCRIPT, ";".join("%s::%s=%d" % (c, e, REFUSED_STATUS) for c, e in refused))[0]

    @staticmethod
    def own(interop_class, entry):
        return "TypeError|%s|None" % MISSING % (interop_class, entry, REFUSED_STATUS)

    @staticmethod
    def chained(interop_class, entry):
        return "TypeError|one or more refereced type is not initialized|" + MISSING % (interop_class, entry,
                                                                                         REFUSED_STATUS)

    def test_the_item_base_makes_the_message_unusable(self):
        refused = (NS + BASE, "get_Subject")
        cases = self.run_case([refused])
        self.assertEqual(cases["item base"], self.own(*refused))
        self.assertEqual(cases["message"], self.chained(*refused))
        self.assertEqual(cases["load"], self.chained(*refused))       # before the stream is examined
        self.assertEqual(cases["stream"], "ok")                       # its converter asks nothing of the base
        for name in ("interface", "attachment", "attachments", "recipients", "reader", "options"):
            self.assertEqual(cases[name], "ok", name)

    def test_own_hosts_and_the_interface(self):
        cases = self.run_case([(NS + MSG, "get_MessageFormat"), (NS + IFACE, "btp_CastAs"),
                               (NS + MCO, "getsa_UnicodeFormat")])
        self.assertEqual(cases["message"], self.own(NS + MSG, "get_MessageFormat"))
        self.assertEqual(cases["load"], self.own(NS + MSG, "get_MessageFormat"))
        self.assertEqual(cases["interface"], self.own(NS + IFACE, "btp_CastAs"))
        self.assertEqual(cases["item base"], "ok")                    # the interface is no dependency
        self.assertEqual(cases["options"], self.own(NS + MCO, "getsa_UnicodeFormat"))

    def test_the_container_and_the_generic_hosts(self):
        cont = (NS + CONT, "get_CodePage")
        cases = self.run_case([cont, ("Kavrin.WrpGen.Generic.SiApiEnumerable_97F7A1E4", "GetEnumerator")])
        for name in ("attachment", "item base", "message"):
            self.assertEqual(cases[name], self.chained(*cont), name)
        self.assertEqual(cases["attachments"], "ok")                  # not the attachments' element state
        self.assertEqual(cases["recipients"], self.chained("Kavrin.WrpGen.Generic.SiApiEnumerable_97F7A1E4",
                                                           "GetEnumerator"))

    def test_the_reader_and_the_disposable_protocol(self):
        cases = self.run_case([("Kavrin.WrpGen.Interop.SiApiDisposable", "btp_IsAssignable")])
        for name in ("reader", "message", "item base"):
            self.assertEqual(cases[name], self.chained("Kavrin.WrpGen.Interop.SiApiDisposable", "btp_IsAssignable"),
                             name)
        self.assertEqual(cases["attachments"], "ok")



# The writable properties of the MAPI message and property classes (their
# own and inherited ones); every other property of these classes is
# read-only. Deleting a writable one raises TypeError.
ITEM_BASE_WRITABLE = ["recipients", "body_rtf", "companies", "categories", "mileage", "billing", "sensitivity",
                      "message_class", "body", "subject"]
PROPERTY_WRITABLE = ["is_signed"]
WRITABLE = {
    "MapiMessage": ["reply_to", "sender_email_address", "sender_smtp_address", "sender_name",
                    "sent_representing_email_address", "sent_representing_name", "client_submit_time",
                    "delivery_time", "headers", "read_receipt_requested"] + ITEM_BASE_WRITABLE,
    "MapiMessageItemBase": ITEM_BASE_WRITABLE,
    "MailConversionOptions": ["convert_as_tnef", "preserve_embedded_message_format",
                              "keep_original_email_addresses", "preserve_rtf_content"],
    "MapiConversionOptions": ["format", "preserve_signature", "use_body_compression", "preserve_original_dates",
                              "preserve_original_addresses", "preserve_embedded_message_format",
                              "forced_rtf_body_for_appointment"],
    "MapiMessageReader": [], "MapiMessageParseException": [], "FileAccessViolationException": [],
    "MapiAttachment": ["display_name", "binary_data"],
    "MapiAttachmentCollection": [],
    "MapiRecipient": ["display_name", "email_address", "recipient_track_status"],
    "MapiRecipientCollection": [],
    "FollowUpOptions": ["flag_request", "start_date", "due_date", "reminder_time", "recipients_flag_request",
                        "recipients_reminder_time", "categories", "voting_buttons", "code_page"],
    "MapiProperty": PROPERTY_WRITABLE, "MapiObjectProperty": PROPERTY_WRITABLE,
    "MapiNamedProperty": PROPERTY_WRITABLE,
    "MapiPropertyCollection": [], "MapiPropertyContainer": [], "MapiPropertyStream": [],
    "MapiMessagePropertyStream": [], "MapiAttachmentPropertyStream": [], "MapiRecipientPropertyStream": [],
    "MapiNamedPropertyMappingStorage": [],
    "PropertyDescriptor": [], "PidLidPropertyDescriptor": [], "PidNamePropertyDescriptor": [],
    "PidTagPropertyDescriptor": [], "OleDocumentFormat": [],
}


def properties_of(obj):
    """The names of the properties of the object's type and its bases."""
    return {name for cls in type(obj).__mro__ for name, value in vars(cls).items()
            if type(value).__name__ == "getset_descriptor" and not name.startswith("__")}


class PropertyDeletionTests(BindingTestCase):
    def check_properties(self, obj, writable):
        for name in sorted(properties_of(obj)):
            with self.subTest(type=type(obj).__name__, property=name):
                before = getattr(obj, name)
                clear_call_log()
                expected = TypeError if name in writable else AttributeError
                with self.assertRaises(expected):
                    delattr(obj, name)
                if name not in writable:
                    with self.assertRaises(AttributeError):
                        setattr(obj, name, before)
                self.assertEqual(call_log(), [])  # .NET is not called
                self.assertEqual(getattr(obj, name), before)
        self.assertTrue(set(writable) <= properties_of(obj))

    def test_writable_properties_refuse_deletion_with_type_error(self):
        for name, writable in WRITABLE.items():
            obj = write_new("Kavrin.Email.Mapi." + name)
            self.assertIs(type(obj), getattr(mapi, name))
            self.check_properties(obj, writable)

    def test_through_the_item_interface(self):
        message = mapi.MapiMessage()
        message.body = "kept"
        item = mapi.IMapiMessageItem._cast_to(message).value
        self.assertIs(type(item), mapi.IMapiMessageItem)
        self.check_properties(item, ["body", "subject"])
        self.assertEqual(message.body, "kept")


if __name__ == "__main__":
    unittest.main()
