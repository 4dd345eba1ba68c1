"""The module kavrin.email.tools: its four children, the enumeration
OriginalMessageAdditionMode, the static class FileFormatUtil and the reply
and forward builders, through the generated bindings and the stand-in
interop classes, whose entries log "<interop class>.<entry>(<arguments>)"."""
import enum
import io
import sys
import unittest

import kavrin.email as email

from support import (BUILTINS, BindingTestCase, CAST_METHODS, MISSING, NO_CONSTRUCTOR, PROXY_ERROR, REFERENCED,
                     REFUSED_STATUS, call_log, clear_call_log, fail_next, own_members, run_cases, script, write_new)

tools = email.tools
NS = "WrpNs_Kavrin.WrpNs_Email.WrpNs_Tools."
MODE = "WrpCs_Original_3A59723B"
UTIL = "WrpCs_FileForm_8628D9F7"
RESPONSE = "WrpCs_Response_EE559E56"
FORWARD = "WrpCs_ForwardM_F69FF09B"
REPLY = "WrpCs_ReplyMes_DFBB7B79"

CLASSES = [
    # Python name, base, own members (after the cast methods), constructible
    ("FileFormatUtil", None, ["detect_file_format"], False),
    ("ForwardMessageBuilder", "ResponseMessageBuilder", ["build_response"], True),
    ("ReplyMessageBuilder", "ResponseMessageBuilder", ["build_response", "reply_all"], True),
    ("ResponseMessageBuilder", None, ["build_response", "addition_mode", "sender", "response_text"], False),
]


class ModuleTests(BindingTestCase):
    def test_children_first_then_the_enumeration_and_the_classes(self):
        self.assertEqual(tools.__name__, "kavrin.email.tools")
        self.assertNotIn("kavrin.email.tools", sys.modules)
        self.assertEqual([n for n in vars(tools) if not n.startswith("__")],
                         ["logging", "merging", "search", "verifications", "OriginalMessageAdditionMode",
                          "FileFormatUtil", "ForwardMessageBuilder", "ReplyMessageBuilder", "ResponseMessageBuilder"])
        for child in ("logging", "merging", "search", "verifications"):
            self.assertEqual(getattr(tools, child).__name__, "kavrin.email.tools." + child)

    def test_classes_markers_and_registration(self):
        for name, base, members, _ in CLASSES:
            with self.subTest(name):
                cls = getattr(tools, name)
                own = vars(cls)
                self.assertEqual((cls.__module__, cls.__name__), ("kavrin.email.tools", name))
                self.assertEqual(cls.__bases__, (getattr(tools, base) if base else object,))
                self.assertIsNone(own["_kavrin_clr_host"])
                self.assertIsNone(own["_kavrin_clr_castable_obj"])
                self.assertNotIn("_additional_interfaces", own)
                self.assertNotIn("_implicit_interfaces", own)
                self.assertNotIn("__enter__", own)
                self.assertEqual(own_members(cls), members[:1] + CAST_METHODS + members[1:])
                with self.assertRaises(TypeError):
                    type("Derived", (cls,), {})
                if name != "FileFormatUtil":
                    obj = write_new("Kavrin.Email.Tools." + name)
                    self.assertIs(type(obj), cls)
                    self.assertEqual(repr(obj), "Kavrin.Email.Tools." + name)
                    del obj
        self.assertHandlesBack()

    def test_types_without_constructor(self):
        for cls in (tools.FileFormatUtil, tools.ResponseMessageBuilder):
            with self.assertRaises(TypeError) as cm:
                cls()
            self.assertEqual(str(cm.exception), NO_CONSTRUCTOR)
        self.assertEqual(call_log(), [])


class AdditionModeTests(BindingTestCase):
    def test_members_and_builtins(self):
        M = tools.OriginalMessageAdditionMode
        self.assertEqual(M.__bases__, (enum.IntEnum,))
        self.assertEqual(M.__module__, "kavrin.email.tools")
        self.assertEqual([(n, int(m)) for n, m in M.__members__.items()], [("NONE", 0), ("ATTACHMENT", 1),
                                                                         ("TEXTPART", 2)])
        self.assertIs(M(1), M.ATTACHMENT)
        self.assertEqual(M.TEXTPART, 2)
        own = vars(M)
        self.assertIs(own["_kavrin_clr_castable_obj"], Ellipsis)
        self.assertEqual([k for k in own if k in BUILTINS], BUILTINS)
        M.TEXTPART.get_type()
        M._type_of()
        self.assertEqual(call_log(), [MODE + ".btp_GetType(2)", MODE + ".btp_TypeOf()"])
        with self.assertRaises(TypeError) as cm:
            write_new("Kavrin.Email.Tools.OriginalMessageAdditionMode")
        self.assertEqual(str(cm.exception), "unknown wrapper type")  # enumerations are not registered


class FileFormatUtilTests(BindingTestCase):
    def test_dispatch(self):
        detect = tools.FileFormatUtil.detect_file_format
        stream = io.BytesIO(b"From: a")
        cases = [
            # arguments, keywords, entry called
            ((None,), {}, "call_000_DetectFileFormat(null)"),
            (("x",), {}, "call_001_DetectFileFormat('x')"),
            ((), {"file_path": "x"}, "call_001_DetectFileFormat('x')"),   # attempt 0 lacks its stream
            ((), {"stream": None}, "call_000_DetectFileFormat(null)"),
            ((stream,), {}, None),
        ]
        for args, kwargs, entry in cases:
            with self.subTest(case=repr((args, kwargs))):
                clear_call_log()
                self.assertIsNone(detect(*args, **kwargs))  # the library detects nothing
                log = call_log()
                self.assertEqual(len(log), 1)
                if entry:
                    self.assertEqual(log[0], UTIL + "." + entry)
                else:
                    self.assertTrue(log[0].startswith(UTIL + ".call_000_DetectFileFormat("), log)
        clear_call_log()
        for bad, name in ((1, "int"), (b"x", "bytes")):
            with self.subTest(case=repr(bad)):
                with self.assertRaises(TypeError) as cm:
                    detect(bad)
                self.assertEqual(cm.exception.args, (["can't build Stream from '%s'" % name,
                                                      "can't build String from '%s'" % name],))
        with self.assertRaises(TypeError) as cm:
            detect(stream="x")  # a keyword the second attempt does not list
        self.assertEqual(len(cm.exception.args[0]), 2)
        self.assertEqual(call_log(), [])

    def test_result_is_exactly_file_format_info(self):
        script(UTIL + ".call_001_DetectFileFormat", "new")
        info = tools.FileFormatUtil.detect_file_format("a.eml")
        self.assertIs(type(info), email.FileFormatInfo)
        fail_next(UTIL + ".call_001_DetectFileFormat")
        with self.assertRaises(RuntimeError) as cm:
            tools.FileFormatUtil.detect_file_format("a.eml")
        self.assertEqual(str(cm.exception), PROXY_ERROR)
        del info
        self.assertHandlesBack()

    def test_static_class_casts(self):
        U = tools.FileFormatUtil
        obj = tools.ForwardMessageBuilder()
        clear_call_log()
        for value in (5, obj, None):
            self.assertEqual((U._cast_to(value).status, U._cast_as(value).status), (0, 0))
            self.assertIs(U._is_assignable(value), False)
        with self.assertRaises(TypeError) as cm:
            U._reinterpret_obj(1)
        self.assertEqual(str(cm.exception), "cannot convert from  'int' to 'kavrin.email.tools.FileFormatUtil'")
        self.assertEqual(call_log(), [])
        del obj
        self.assertHandlesBack()
        self.assertEqual(U._type_of().kind, "Type")
        self.assertEqual(call_log(), [UTIL + ".btp_TypeOf()"])


class BuilderTests(BindingTestCase):
    BUILDERS = [(tools.ForwardMessageBuilder, FORWARD), (tools.ReplyMessageBuilder, REPLY)]

    def test_construction(self):
        for cls, interop in self.BUILDERS:
            with self.subTest(cls.__name__):
                clear_call_log()
                obj = cls()
                self.assertEqual(call_log(), ["%s.ctor_000_%s()" % (interop, cls.__name__)])
                for args, kwargs in (((None,), {}), ((), {"msg": None})):
                    with self.assertRaises(TypeError) as cm:
                        cls(*args, **kwargs)
                    self.assertIsInstance(cm.exception.args[0], str)  # the parser's own message
                self.assertEqual(len(call_log()), 1)
        del obj
        self.assertHandlesBack()

    def test_build_response_calls_the_objects_own_host(self):
        msg = email.MailMessage()
        for cls, interop in self.BUILDERS:
            with self.subTest(cls.__name__):
                obj = cls()
                clear_call_log()
                self.assertIsNone(obj.build_response(msg))
                self.assertIsNone(obj.build_response(msg=None))
                self.assertEqual(call_log(), [interop + ".call_000_BuildResponse(#Kavrin.Email.MailMessage)",
                                              interop + ".call_000_BuildResponse(null)"])
                script(interop + ".call_000_BuildResponse", "new:Kavrin.WrpGen.Testing.DerivedMailMessage")
                reply = obj.build_response(msg)
                self.assertIs(type(reply), email.MailMessage)  # the declared type
                with self.assertRaises(TypeError) as cm:
                    obj.build_response("a@b.c")
                self.assertIn("can't build MailMessage value from 'str'", str(cm.exception))
        # the base's method on a derived object: the base's entry with that object's handle
        clear_call_log()
        tools.ResponseMessageBuilder.build_response(obj, msg)
        self.assertEqual(call_log(), [RESPONSE + ".call_000_BuildResponse(#Kavrin.Email.MailMessage)"])
        del msg, obj, reply
        self.assertHandlesBack()

    def test_build_response_dispatch(self):
        # attempt 0 takes a MailMessage (or None), attempt 1 a MapiMessage,
        # which the MailMessage converter hands to .NET and .NET refuses
        mail, mapi_msg = email.MailMessage(), email.mapi.MapiMessage()
        for cls, interop in self.BUILDERS + [(tools.ResponseMessageBuilder, RESPONSE)]:
            with self.subTest(cls.__name__):
                obj = cls() if cls is not tools.ResponseMessageBuilder else write_new(
                    "Kavrin.Email.Tools.ResponseMessageBuilder")
                clear_call_log()
                obj.build_response(mail)
                self.assertIsNone(obj.build_response(msg=mapi_msg))
                script(interop + ".call_001_BuildResponse", "new:Kavrin.Email.Mapi.MapiMessage")
                reply = obj.build_response(mapi_msg)
                self.assertIs(type(reply), email.mapi.MapiMessage)
                self.assertEqual([l for l in call_log() if l.startswith(interop)], [
                    interop + ".call_000_BuildResponse(#Kavrin.Email.MailMessage)",
                    interop + ".call_001_BuildResponse(#Kavrin.Email.Mapi.MapiMessage)",
                    interop + ".call_001_BuildResponse(#Kavrin.Email.Mapi.MapiMessage)"])
                with self.assertRaises(TypeError) as cm:
                    obj.build_response(5)
                self.assertEqual(cm.exception.args[0], ["can't build MailMessage value from 'int'",
                                                        "can't build MapiMessage value from 'int'"])
        del mail, mapi_msg, obj, reply, cm
        self.assertHandlesBack()

    def test_inherited_properties_use_the_base_host(self):
        M = tools.OriginalMessageAdditionMode
        for cls, _ in self.BUILDERS:
            with self.subTest(cls.__name__):
                obj = cls()
                clear_call_log()
                self.assertIsNone(obj.sender)  # a null sender reads as None
                self.assertEqual((obj.addition_mode, obj.response_text), (M.NONE, None))
                address = email.MailAddress("a@b.c")
                obj.sender = address
                obj.addition_mode = M.TEXTPART
                obj.response_text = "See below"
                self.assertIs(type(obj.sender), email.MailAddress)
                self.assertIs(obj.addition_mode, M.TEXTPART)
                self.assertEqual(obj.response_text, "See below")
                log = [line.split("(")[0] for line in call_log() if not line.startswith("WrpCs_MailAddr")]
                self.assertEqual(log, [RESPONSE + "." + e for e in (
                    "get_Sender", "get_AdditionMode", "get_ResponseText", "set_Sender", "set_AdditionMode",
                    "set_ResponseText", "get_Sender", "get_AdditionMode", "get_ResponseText")])
                obj.sender = None
                self.assertIsNone(obj.sender)
        del obj, address
        self.assertHandlesBack()

    def test_refused_property_values(self):
        obj = tools.ReplyMessageBuilder()
        obj.addition_mode = tools.OriginalMessageAdditionMode.ATTACHMENT
        obj.reply_all = True
        clear_call_log()
        for name, value, message in [
                ("addition_mode", 1, "can't build OriginalMessageAdditionMode value from 'int'"),
                ("addition_mode", email.MailPriority.LOW, "can't build OriginalMessageAdditionMode value from "
                                                         "'MailPriority'"),
                ("reply_all", 1, "can't build bool from 'int'"),
                ("reply_all", None, "can't build bool from 'NoneType'"),
                ("sender", "a@b.c", "can't build MailAddress value from 'str'"),
                ("response_text", 5, "can't build String from 'int'")]:
            with self.subTest(name=name, value=value):
                with self.assertRaises(TypeError) as cm:
                    setattr(obj, name, value)
                self.assertEqual(str(cm.exception), message)
        for name in ("addition_mode", "reply_all", "sender"):
            with self.assertRaises(Exception):
                delattr(obj, name)
        self.assertEqual(call_log(), [])  # nothing reached .NET
        self.assertIs(obj.addition_mode, tools.OriginalMessageAdditionMode.ATTACHMENT)
        self.assertIs(obj.reply_all, True)
        self.assertEqual(call_log()[-1], REPLY + ".get_ReplyAll()")
        del obj
        self.assertHandlesBack()

    def test_casts_give_exactly_the_type(self):
        reply = tools.ReplyMessageBuilder()
        clear_call_log()
        self.assertEqual((tools.ReplyMessageBuilder._cast_to(5).status, tools.ReplyMessageBuilder._cast_to(5).value),
                         (0, None))
        self.assertIs(tools.ResponseMessageBuilder._is_assignable(None), False)
        self.assertEqual(call_log(), [])  # neither reached .NET
        for cls in (tools.ResponseMessageBuilder, tools.ReplyMessageBuilder):
            for builtin in ("_cast_to", "_cast_as"):
                result = getattr(cls, builtin)(reply)
                self.assertEqual(result.status, 1)
                self.assertIs(type(result.value), cls)
        self.assertEqual(tools.ForwardMessageBuilder._cast_as(reply).status, 0)
        self.assertIs(tools.ForwardMessageBuilder._is_assignable(reply), False)
        self.assertIs(tools.ResponseMessageBuilder._is_assignable(reply), True)
        self.assertEqual(reply._cast_from(reply).status, 0)
        del reply, result
        self.assertHandlesBack()


REFUSED_CASES = r"""
import kavrin.email as email
tools = email.tools
report([("forward", lambda: tools.ForwardMessageBuilder()),
        ("reply cast", lambda: tools.ReplyMessageBuilder._type_of()),
        ("detect", lambda: tools.FileFormatUtil.detect_file_format("x")),
        ("util type", lambda: tools.FileFormatUtil._type_of()),
        ("mode", lambda: tools.OriginalMessageAdditionMode.NONE.get_type())])
"""


class MissingEntryTests(unittest.TestCase):
    def test_unusable_hosts(self):
        refuse = ";".join("%s%s::%s=%d" % (NS, cls, entry, REFUSED_STATUS) for cls, entry in (
            (RESPONSE, "get_Sender"), (UTIL, "btp_TypeOf")))
        cases, _ = run_cases(REFUSED_CASES, refuse)
        response = MISSING % (NS + RESPONSE, "get_Sender", REFUSED_STATUS)
        util = MISSING % (NS + UTIL, "btp_TypeOf", REFUSED_STATUS)
        self.assertEqual(cases, {
            # a builder whose base is unusable: the chained TypeError over the base's message
            "forward": "TypeError|%s|%s" % (REFERENCED, response),
            "reply cast": "TypeError|%s|%s" % (REFERENCED, response),
            "detect": "TypeError|%s|None" % util,
            "util type": "TypeError|%s|None" % util,
            "mode": "ok",
        })


if __name__ == "__main__":
    unittest.main()
