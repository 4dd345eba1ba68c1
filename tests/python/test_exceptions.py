"""The exception classes of kavrin.email: ordinary wrapper types (not Python
exceptions) with their constructor attempts, read-only properties and cast
methods, through the generated bindings and the stand-in interop classes."""
import unittest

import kavrin.email as email

from support import (BindingTestCase, CAST_METHODS, MISSING, NO_CONSTRUCTOR, NS, PROXY_ERROR, REFERENCED,
                     REFUSED_STATUS, call_log, clear_call_log, expression_cases, fail_next, script, write_new)


smtp = email.clients.smtp
RESULT = "WrpCs_SendMess_DF99325D"  # SendMessagesResult

TYPES = [
    # Python name, Python base, interop class, properties in order
    ("KavrinException", None, "WrpCs_KavrinEx_6E9A0985", ["error_details"]),
    ("KavrinArgumentException", None, "WrpCs_KavrinAr_E5DAFC58", ["error_details"]),
    ("KavrinArgumentNullException", "KavrinArgumentException", "WrpCs_KavrinAr_7E699BD8", []),
    ("KavrinArgumentOutOfRangeException", None, "WrpCs_KavrinAr_D51BA8B2", ["param_name", "error_details"]),
    ("KavrinBadServerResponceException", None, "WrpCs_KavrinBa_470CC5B3", ["error_code", "error_details"]),
    ("KavrinInvalidDataException", None, "WrpCs_KavrinIn_B7003D74", ["error_details"]),
    ("KavrinInvalidEnumArgumentException", None, "WrpCs_KavrinIn_3F39FBD6", ["error_details"]),
    ("KavrinInvalidOperationException", None, "WrpCs_KavrinIn_1ACFD0B0", ["error_details"]),
    ("KavrinNotSupportedException", None, "WrpCs_KavrinNo_D5AB396A", ["error_details"]),
    ("MailException", None, "WrpCs_MailExce_AC9FA4D6", []),
    ("SmtpException", None, "WrpCs_SmtpExce_A70B674E", ["status_code", "operation_details", "error_details"]),
    ("Pop3Exception", None, "WrpCs_Pop3Exce_09D33E3E", ["error_details"]),
    ("ImapException", None, "WrpCs_ImapExce_E08EB822", ["error_details"]),
    ("ExchangeException", None, "WrpCs_Exchange_FEFAB564", ["error_details"]),
    ("GoogleClientException", None, "WrpCs_GoogleCl_45108788", ["error_code", "error_details"]),
    ("SSPIException", None, "WrpCs_SSPIExce_A4869243", ["error_code", "error_details"]),
    ("TimeoutException", None, "WrpCs_TimeoutE_36C1A6F4", ["error_details"]),
    ("FileCorruptedException", None, "WrpCs_FileCorr_DF49F977", ["error_details"]),
    ("FormatNotSupportedException", None, "WrpCs_FormatNo_F56E087C", ["error_details"]),
    ("ElementProcessingException", None, "WrpCs_ElementP_50CC8C2A", ["element_index", "error_details"]),
]
INTEROP = {name: interop for name, _, interop, _ in TYPES}

LIST, SEQ = "<python kind 2>", "<python kind 3>"  # a Python list / sized sequence handed to .NET as Object[]


class ShapeTests(BindingTestCase):
    def test_types_members_and_markers(self):
        for name, base, _, props in TYPES:
            with self.subTest(name):
                cls = getattr(email, name)
                self.assertEqual((cls.__module__, cls.__name__), ("kavrin.email", name))
                self.assertEqual(cls.__bases__, (getattr(email, base) if base else object,))
                self.assertFalse(issubclass(cls, BaseException))
                own = vars(cls)
                self.assertIsNone(own["_kavrin_clr_host"])
                self.assertIsNone(own["_kavrin_clr_castable_obj"])
                self.assertNotIn("_additional_interfaces", own)
                members = [n for n in own if not n.startswith("__") and not n.startswith("_kavrin")]
                self.assertEqual(members, CAST_METHODS + props)
                with self.assertRaises(TypeError):
                    type("Derived", (cls,), {})
                obj = write_new("Kavrin.Email." + name)  # registered under its .NET name
                self.assertIs(type(obj), cls)
                self.assertTrue(repr(obj).startswith("Kavrin.Email.%s: " % name))  # the .NET ToString
                with self.assertRaises(TypeError):
                    raise obj
        del obj
        self.assertHandlesBack()

    def test_element_processing_exception_has_no_constructor(self):
        for args in ((), ("x",)):
            with self.assertRaises(TypeError) as cm:
                email.ElementProcessingException(*args)
            self.assertEqual(str(cm.exception), NO_CONSTRUCTOR)
        self.assertEqual(call_log(), [])


class AttemptTests(BindingTestCase):
    CASES = [
        # type, args, kwargs, the attempt bound and the arguments .NET received
        ("KavrinException", (), {}, "000", ""),
        ("KavrinException", ("m",), {}, "001", "'m'"),
        ("KavrinException", (None,), {}, "001", "null"),
        ("KavrinException", ("f", "s"), {}, "003", "'f','s'"),  # a str is no Object[]: the str attempt binds it
        ("KavrinException", ("f", ("s",)), {}, "002", "'f',%s" % SEQ),
        ("KavrinException", ("f", None), {}, "002", "'f',null"),
        ("KavrinException", ("f", ["a", 1]), {}, "002", "'f',%s" % LIST),
        ("KavrinException", (), {"format": "f", "parameter": "p"}, "003", "'f','p'"),
        ("KavrinArgumentException", ("f", "s"), {}, "002", "'f','s'"),
        ("KavrinArgumentException", ("f", None), {}, "002", "'f',null"),
        ("KavrinArgumentException", ("f", [1]), {}, "003", "'f',%s" % LIST),
        ("KavrinArgumentException", (), {"format": "f", "parameters": (1,)}, "003", "'f',%s" % SEQ),
        ("KavrinInvalidOperationException", ("f", "s"), {}, "002", "'f','s'"),
        ("KavrinInvalidOperationException", ("f", (1, 2)), {}, "003", "'f',%s" % SEQ),
        ("KavrinNotSupportedException", ("f", "s"), {}, "002", "'f','s'"),
        ("KavrinNotSupportedException", ("f", [1]), {}, "003", "'f',%s" % LIST),
        ("KavrinArgumentNullException", ("f", "s"), {}, "002", "'f','s'"),
        ("KavrinArgumentNullException", ("f", (1,)), {}, "003", "'f',%s" % SEQ),
        ("KavrinArgumentNullException", (), {"format": "f", "parameters": [1]}, "003", "'f',%s" % LIST),
        ("KavrinArgumentOutOfRangeException", ("f", 3), {}, "003", "'f',3"),
        ("KavrinArgumentOutOfRangeException", ("a", "b"), {}, "004", "'a','b'"),
        ("KavrinArgumentOutOfRangeException", (), {"message": "m", "param_name": "p"}, "004", "'m','p'"),
        ("KavrinBadServerResponceException", (), {}, "001", ""),
        ("KavrinBadServerResponceException", (None,), {}, "000", "null"),
        ("KavrinInvalidDataException", ("f", None), {}, "002", "'f',null"),
        ("KavrinInvalidEnumArgumentException", ("m",), {}, "001", "'m'"),
        ("MailException", (), {}, "000", ""),
        ("MailException", ("m",), {}, "001", "'m'"),
        ("Pop3Exception", ("f", ("s",)), {}, "002", "'f',%s" % SEQ),
        ("ImapException", ("f", None), {}, "002", "'f',null"),
        ("ExchangeException", ("f", [1]), {}, "002", "'f',%s" % LIST),
        ("GoogleClientException", (), {}, "001", ""),
        ("GoogleClientException", (None,), {}, "000", "null"),
        ("SSPIException", (), {}, "002", ""),
        ("SSPIException", (None,), {}, "000", "null"),
        ("SSPIException", ("f", [1]), {}, "001", "'f',%s" % LIST),
        ("TimeoutException", ("f", 5), {}, "002", "'f',5"),
        ("TimeoutException", ("f", ("c",)), {}, "001", "'f',%s" % SEQ),
        ("TimeoutException", ("f", None), {}, "001", "'f',null"),
        ("TimeoutException", ("f", "c", 5), {}, "003", "'f','c',5"),
        ("TimeoutException", (), {}, "004", ""),
        ("FileCorruptedException", ("m",), {}, "001", "'m'"),
        ("FormatNotSupportedException", (), {}, "000", ""),
    ]

    def test_the_first_attempt_that_parses_is_called(self):
        for name, args, kwargs, attempt, shown in self.CASES:
            with self.subTest(name=name, args=args, kwargs=kwargs):
                clear_call_log()
                obj = getattr(email, name)(*args, **kwargs)
                self.assertIs(type(obj), getattr(email, name))
                self.assertEqual(call_log(), ["%s.ctor_%s_%s(%s)" % (INTEROP[name], attempt, name, shown)])
        del obj
        self.assertHandlesBack()

    def test_smtp_exception_attempts(self):
        S = smtp.SmtpStatusCode
        result = smtp.SendMessagesResult()
        message = email.MailMessage()
        assignable = RESULT + ".btp_IsAssignable(Kavrin.Email.MailMessage)"
        cases = [
            # args, kwargs, the attempt bound, the arguments .NET received, calls before it
            ((S.OK,), {}, "000", "250", []),
            ((), {"status_code": S.GENERAL_FAILURE}, "000", "-1", []),
            ((S.MAILBOX_BUSY, "m"), {}, "001", "450,'m'", []),
            ((S.OK, None), {}, "001", "250,null", []),
            ((), {}, "002", "", []),
            (("m",), {}, "003", "'m'", []),
            ((None,), {}, "003", "null", []),
            ((), {"message": "m"}, "003", "'m'", []),
            (("m", None), {}, "004", "'m',null", []),
            (("m", result), {}, "004", "'m',#Kavrin.Email.Clients.Smtp.SendMessagesResult", []),
            # .NET does not take a message as a result: attempt 5
            (("m", message), {}, "005", "'m',#Kavrin.Email.MailMessage", [assignable]),
            ((), {"message": "m", "mail_message": message}, "005", "'m',#Kavrin.Email.MailMessage", []),
            ((), {"message": None, "mail_message": None}, "005", "null,null", []),
        ]
        for number, (args, kwargs, attempt, shown, before) in enumerate(cases):
            with self.subTest(case=number):
                clear_call_log()
                obj = email.SmtpException(*args, **kwargs)
                self.assertIs(type(obj), email.SmtpException)
                self.assertEqual(call_log(), before + ["%s.ctor_%s_SmtpException(%s)"
                                                       % (INTEROP["SmtpException"], attempt, shown)])
        del obj, result, message, cases, args, kwargs
        self.assertHandlesBack()

    # no attempt parses: TypeError whose one argument lists every attempt's
    # message in order; the converters' own messages at their attempts
    FAILURES = [
        ("KavrinException", (1,), {}, {1: "can't build String from 'int'", 2: "can't build String from 'int'",
                                       3: "can't build String from 'int'"}, 4),
        ("KavrinArgumentOutOfRangeException", ("s", True), {},
         {2: "can't build Array value from 'bool'", 3: "can't build 'Int32' from 'bool'",
          4: "can't build String from 'bool'"}, 5),
        ("KavrinBadServerResponceException", (1,), {}, {0: "can't build String from 'int'"}, 2),
        ("KavrinInvalidDataException", ("a", "b", "c"), {}, {}, 3),
        ("SmtpException", (1,), {}, {0: "can't build SmtpStatusCode value from 'int'",
                                     1: "can't build SmtpStatusCode value from 'int'",
                                     3: "can't build String from 'int'", 4: "can't build String from 'int'",
                                     5: "can't build String from 'int'"}, 6),
        ("SmtpException", (1, "s"), {}, {1: "can't build SmtpStatusCode value from 'int'",
                                         4: "can't build String from 'int'", 5: "can't build String from 'int'"}, 6),
        ("SmtpException", ("m", 5), {}, {1: "can't build SmtpStatusCode value from 'str'",
                                         4: "can't build SendMessagesResult value from 'int'",
                                         5: "can't build MailMessage value from 'int'"}, 6),
        ("SmtpException", (), {"message": "m", "result": None, "mail_message": None}, {}, 6),
        ("SSPIException", (1,), {}, {0: "can't build String from 'int'", 1: "can't build String from 'int'"}, 3),
        ("TimeoutException", ("s", True), {}, {1: "can't build Array value from 'bool'",
                                               2: "can't build 'Int32' from 'bool'",
                                               3: "can't build String from 'bool'"}, 5),
        ("MailException", (), {"format": "f"}, {}, 2),
        ("KavrinException", (), {"message": "m", "parameter": "p"}, {}, 4),
        # a str is no Object[]
        ("Pop3Exception", ("f", "s"), {}, {2: "can't build Array value from 'str'"}, 3),
        ("TimeoutException", ("f", "c"), {}, {1: "can't build Array value from 'str'",
                                              2: "can't build 'Int32' from 'str'"}, 5),
    ]

    def test_no_attempt_parses(self):
        for name, args, kwargs, known, count in self.FAILURES:
            with self.subTest(name=name, args=args, kwargs=kwargs):
                with self.assertRaises(TypeError) as cm:
                    getattr(email, name)(*args, **kwargs)
                self.assertEqual(len(cm.exception.args), 1)
                messages = cm.exception.args[0]
                self.assertIsInstance(messages, list)
                self.assertEqual(len(messages), count)
                self.assertTrue(all(isinstance(m, str) for m in messages))
                for index, message in known.items():
                    self.assertEqual(messages[index], message)
        self.assertEqual(call_log(), [])

    def test_constructor_failing_in_dotnet(self):
        fail_next(INTEROP["TimeoutException"] + ".ctor_002_TimeoutException")
        with self.assertRaises(RuntimeError) as cm:
            email.TimeoutException("f", 5)
        self.assertEqual(str(cm.exception), PROXY_ERROR)
        self.assertEqual(len(call_log()), 1)  # no later attempt is tried
        self.assertHandlesBack()


class PropertyTests(BindingTestCase):
    CASES = [
        # type, property, entry, scripted text, value
        ("KavrinException", "error_details", "get_ErrorDetails", "details", "details"),
        ("KavrinArgumentOutOfRangeException", "param_name", "get_ParamName", "count", "count"),
        ("KavrinBadServerResponceException", "error_code", "get_ErrorCode", "-451", -451),
        ("GoogleClientException", "error_code", "get_ErrorCode", "-1", -1),
        ("SSPIException", "error_code", "get_ErrorCode", "2147483647", 2147483647),
        ("ElementProcessingException", "element_index", "get_ElementIndex", "12", 12),
        ("SmtpException", "error_details", "get_ErrorDetails", "(null)", None),
    ]

    def test_getters_and_read_only(self):
        for name, attr, entry, text, value in self.CASES:
            with self.subTest(name=name, attr=attr):
                obj = write_new("Kavrin.Email." + name)
                clear_call_log()
                script(INTEROP[name] + "." + entry, text)
                self.assertEqual(getattr(obj, attr), value)
                self.assertEqual(call_log(), ["%s.%s()" % (INTEROP[name], entry)])
                for action in (lambda: setattr(obj, attr, value), lambda: delattr(obj, attr)):
                    with self.assertRaises(AttributeError):
                        action()
                self.assertEqual(len(call_log()), 1)
        del obj
        self.assertHandlesBack()

    def test_smtp_exception_status_code(self):
        S = smtp.SmtpStatusCode
        obj = email.SmtpException()
        host = INTEROP["SmtpException"]
        clear_call_log()
        self.assertIs(obj.status_code, S.NOT_DEFINED)  # a new .NET object's 0
        obj.status_code = S.OK
        self.assertIs(obj.status_code, S.OK)  # the value .NET kept
        for text, member in (("-1", S.GENERAL_FAILURE), ("550", S.MAILBOX_UNAVAILABLE)):
            script(host + ".get_StatusCode", text)
            self.assertIs(obj.status_code, member)
        self.assertEqual(call_log(), [host + ".get_StatusCode()", host + ".set_StatusCode(250)"] +
                         [host + ".get_StatusCode()"] * 3)
        clear_call_log()
        for value, shown in ((250, "int"), (None, "NoneType"), (smtp.SmtpDeliveryMethod.NETWORK, "SmtpDeliveryMethod")):
            with self.assertRaises(TypeError) as cm:
                obj.status_code = value
            self.assertEqual(str(cm.exception), "can't build SmtpStatusCode value from '%s'" % shown)
        with self.assertRaises(AttributeError):
            del obj.status_code
        self.assertEqual(call_log(), [])  # .NET was not called
        self.assertIs(obj.status_code, S.OK)
        del obj
        self.assertHandlesBack()

    def test_smtp_exception_operation_details(self):
        obj = email.SmtpException()
        entry = INTEROP["SmtpException"] + ".get_OperationDetails"
        clear_call_log()
        self.assertIsNone(obj.operation_details)  # .NET returns no result object
        script(entry, "new")
        details = obj.operation_details
        self.assertIs(type(details), smtp.SendMessagesResult)
        self.assertEqual(repr(details), "Kavrin.Email.Clients.Smtp.SendMessagesResult")
        self.assertEqual(call_log(), [entry + "()"] * 2)
        for action in (lambda: setattr(obj, "operation_details", details),
                       lambda: delattr(obj, "operation_details")):
            with self.assertRaises(AttributeError):
                action()
        fail_next(entry)
        with self.assertRaises(RuntimeError) as cm:
            obj.operation_details
        self.assertEqual(str(cm.exception), PROXY_ERROR)
        del obj, details
        self.assertHandlesBack()

    def test_inherited_and_absent_properties(self):
        null = email.KavrinArgumentNullException("m")
        clear_call_log()
        self.assertIsInstance(null, email.KavrinArgumentException)
        self.assertIsNone(null.error_details)
        self.assertEqual(call_log(), [INTEROP["KavrinArgumentException"] + ".get_ErrorDetails()"])
        with self.assertRaises(AttributeError):
            email.MailException().error_details

    def test_getter_failing_in_dotnet(self):
        obj = email.Pop3Exception()
        fail_next(INTEROP["Pop3Exception"] + ".get_ErrorDetails")
        with self.assertRaises(RuntimeError) as cm:
            obj.error_details
        self.assertEqual(str(cm.exception), PROXY_ERROR)


class CastTests(BindingTestCase):
    def test_casts(self):
        null = email.KavrinArgumentNullException()
        other = email.ImapException()
        clear_call_log()
        for obj in (null, other):
            for arg in (None, 5, other, "x"):
                result = obj._cast_from(arg)
                self.assertEqual((result.status, result.value), (0, None))
        result = email.KavrinException._cast_as(None)
        self.assertEqual((result.status, result.value), (0, None))
        self.assertIs(email.KavrinException._is_assignable(None), False)
        self.assertEqual(call_log(), [])
        base = INTEROP["KavrinArgumentException"]
        result = email.KavrinArgumentException._cast_to(null)
        self.assertEqual(result.status, 1)
        self.assertIs(type(result.value), email.KavrinArgumentException)  # exactly the type called
        self.assertEqual(result.value, null)
        self.assertEqual(email.KavrinArgumentException._cast_as(other).status, 0)
        self.assertEqual(email.KavrinArgumentException._cast_to(None).status, 1)  # asks .NET with a null handle
        self.assertEqual(call_log(), [base + ".btp_CastTo(Kavrin.Email.KavrinArgumentNullException)",
                                      base + ".btp_CastAs(Kavrin.Email.ImapException)", base + ".btp_CastTo(null)"])
        with self.assertRaises(TypeError) as cm:
            email.KavrinException._reinterpret_obj(5)
        self.assertEqual(str(cm.exception), "_reinterpret_obj() expects a .Net Object argument, got a int object")
        del null, other, result, obj, arg
        self.assertHandlesBack()


class MissingEntryTests(unittest.TestCase):
    def test_one_missing_entry_makes_the_type_unusable(self):
        plain = NS + INTEROP["KavrinException"]
        base = NS + INTEROP["KavrinArgumentException"]
        smtp_exception = NS + INTEROP["SmtpException"]
        cases = expression_cases(self, "%s::get_ErrorDetails=%d;%s::get_ErrorDetails=%d;%s::get_OperationDetails=%d"
                          % (plain, REFUSED_STATUS, base, REFUSED_STATUS, smtp_exception, REFUSED_STATUS), [
            ("construct", "email.KavrinException()"),
            ("smtp", "email.SmtpException()"),
            ("smtp result", "email.clients.smtp.SendMessagesResult()"),
            ("static cast", "email.KavrinException._cast_to(None)"),
            ("cast_from", "email.KavrinException._cast_from"),
            ("derived", "email.KavrinArgumentNullException()"),
            ("other", "email.KavrinInvalidDataException()"),
        ])
        self.assertEqual(cases, {
            "construct": "TypeError|%s|None" % (MISSING % (plain, "get_ErrorDetails", REFUSED_STATUS)),
            "smtp": "TypeError|%s|None" % (MISSING % (smtp_exception, "get_OperationDetails", REFUSED_STATUS)),
            "smtp result": "ok",
            "static cast": "TypeError|%s|None" % (MISSING % (plain, "get_ErrorDetails", REFUSED_STATUS)),
            "cast_from": "ok",
            "derived": "TypeError|%s|%s" % (REFERENCED, MISSING % (base, "get_ErrorDetails", REFUSED_STATUS)),
            "other": "ok",
        })


if __name__ == "__main__":
    unittest.main()
