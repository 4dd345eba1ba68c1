"""The module kavrin.email.tools.verifications: EmailValidator with the
ValidationResult it hands back through the caller's list, the two
enumerations and the three validation event-argument types, through the
generated bindings and the stand-in interop classes."""
import enum
import unittest

import kavrin.email as email

import support
from support import (BUILTINS, BindingTestCase, CAST_METHODS, MISSING, PROXY_ERROR, REFERENCED, REFUSED_STATUS,
                     call_log, clear_call_log, fail_next, own_members, run_cases, script, write_new)

v = email.tools.verifications
NS = "WrpNs_Kavrin.WrpNs_Email.WrpNs_Tools.WrpNs_Verifications."
VALIDATOR = "WrpCs_EmailVal_596E04A4"
RESULT = "WrpCs_Validati_99B2F9F7"
SYNTAX = "WrpCs_SyntaxVa_AA41811E"
DOMAIN = "WrpCs_DomainVa_A3E3132B"
SERVER = "WrpCs_MailServ_1FF79144"
BYREF = "argument should be empty list or list contains default value, not '%s'"
STRINGS = email._wrpgen._generic._ArrayWrapper_CBE911FC

class ModuleTests(BindingTestCase):
    CLASSES = [
        # name, base, own members after the cast methods
        ("DomainValidatingEventArgs", "SyntaxValidatingEventArgs", ["domain", "mail_address"]),
        ("EmailValidator", None, ["validate", "dns_servers", "timeout"]),
        ("MailServerValidatingEventArgs", "DomainValidatingEventArgs", ["mail_exchange_servers"]),
        ("SyntaxValidatingEventArgs", None, ["mail", "skip", "result"]),
        ("ValidationResult", None, ["return_code", "message"]),
    ]

    def test_contents_markers_and_registration(self):
        self.assertEqual([n for n in vars(v) if not n.startswith("__")],
                         ["ValidationPolicy", "ValidationResponseCode"] + [c[0] for c in self.CLASSES])
        for name, base, members in self.CLASSES:
            with self.subTest(name):
                cls = getattr(v, name)
                own = vars(cls)
                self.assertEqual(cls.__bases__, (getattr(v, base) if base else object,))
                self.assertIsNone(own["_kavrin_clr_host"])
                self.assertIsNone(own["_kavrin_clr_castable_obj"])
                self.assertNotIn("_additional_interfaces", own)
                methods = [m for m in members if m == "validate"]
                self.assertEqual(own_members(cls), methods + CAST_METHODS + [m for m in members if m not in methods])
                obj = write_new("Kavrin.Email.Tools.Verifications." + name)
                self.assertIs(type(obj), cls)
                del obj
        self.assertHandlesBack()

    def test_enumerations(self):
        cases = [(v.ValidationPolicy, [("SYNTAX_ONLY", 0), ("SYNTAX_AND_DOMAIN", 1)]),
                 (v.ValidationResponseCode, [("VALIDATION_SUCCESS", 0), ("SYNTAX_VALIDATION_FAILED", -1),
                                             ("DOMAIN_VALIDATION_FAILED", -2), ("MAIL_SERVER_VALIDATION_ERROR", -3)])]
        for cls, members in cases:
            with self.subTest(cls.__name__):
                self.assertEqual(cls.__bases__, (enum.IntEnum,))
                self.assertEqual(cls.__module__, "kavrin.email.tools.verifications")
                self.assertEqual([(m.name, int(m)) for m in cls], members)
                own = vars(cls)
                self.assertIs(own["_kavrin_clr_castable_obj"], Ellipsis)
                self.assertEqual([k for k in own if k in BUILTINS], BUILTINS)
        self.assertIs(v.ValidationResponseCode(-3), v.ValidationResponseCode.MAIL_SERVER_VALIDATION_ERROR)
        v.ValidationResponseCode.DOMAIN_VALIDATION_FAILED.get_type()
        self.assertEqual(call_log(), ["WrpCs_Validati_BE86C643.btp_GetType(-2)"])


class ValidateTests(BindingTestCase):
    def setUp(self):
        self.validator = v.EmailValidator()
        super().setUp()

    def tearDown(self):
        del self.validator
        super().tearDown()

    def test_dispatch(self):
        P = v.ValidationPolicy
        existing = v.ValidationResult()
        clear_call_log()
        cases = [
            # arguments, keywords, entry (with the input value)
            (("a@b.c", P.SYNTAX_ONLY, []), {}, "call_000_Validate('a@b.c',0,null)"),
            (("a@b.c", P.SYNTAX_AND_DOMAIN, [None]), {}, "call_000_Validate('a@b.c',1,null)"),
            (("a@b.c", []), {}, "call_001_Validate('a@b.c',null)"),
            ((), {"mail_address": "a@b.c", "result": []}, "call_001_Validate('a@b.c',null)"),
            ((None, [existing]), {}, "call_001_Validate(null,#Kavrin.Email.Tools.Verifications.ValidationResult)"),
            ((), {"mail_address": "x", "policy": P.SYNTAX_ONLY, "result": []}, "call_000_Validate('x',0,null)"),
        ]
        for args, kwargs, entry in cases:
            with self.subTest(case=repr((args, kwargs))):
                clear_call_log()
                self.assertIsNone(self.validator.validate(*args, **kwargs))
                self.assertEqual(call_log(), [VALIDATOR + "." + entry])
        clear_call_log()
        failures = [
            # arguments, the two attempts' messages
            (("a@b.c", 1, []), ["can't build ValidationPolicy value from 'int'", None]),
            (("a@b.c", P.SYNTAX_ONLY, ()), [BYREF % "tuple", None]),
            (("a@b.c", P.SYNTAX_ONLY, support.Text("x")), [BYREF % "Text", None]),
            (("a@b.c", ["not a result"]), [None, "can't build ValidationResult value from 'str'"]),
            (("a@b.c", type("Sub", (list,), {})()), [None, BYREF % "Sub"]),
        ]
        for args, messages in failures:
            with self.subTest(case=repr(args)):
                with self.assertRaises(TypeError) as cm:
                    self.validator.validate(*args)
                got = cm.exception.args[0]
                self.assertEqual(len(got), 2)
                for text, want in zip(got, messages):
                    if want is not None:
                        self.assertEqual(text, want)
        self.assertEqual(call_log(), [])
        del existing, cases, args
        self.assertHandlesBack()

    def test_the_result_goes_into_the_list(self):
        # an empty list: the result appended
        script(VALIDATOR + ".call_000_Validate/result", "new")
        lst = []
        self.validator.validate("a@b.c", v.ValidationPolicy.SYNTAX_ONLY, lst)
        self.assertEqual(len(lst), 1)
        self.assertIs(type(lst[0]), v.ValidationResult)
        # a list holding a result and more: the result goes in, a new wrapper replaces item 0
        first = lst[0]
        lst.append("rest")
        script(VALIDATOR + ".call_001_Validate/result", "new")
        self.validator.validate("a@b.c", lst)
        self.assertEqual(call_log()[-1],
                         VALIDATOR + ".call_001_Validate('a@b.c',#Kavrin.Email.Tools.Verifications.ValidationResult)")
        self.assertIs(type(lst[0]), v.ValidationResult)
        self.assertIsNot(lst[0], first)
        self.assertEqual(lst[1], "rest")
        # a list holding None: no input value, the result in None's place
        holder = [None]
        script(VALIDATOR + ".call_000_Validate/result", "new")
        self.validator.validate("a@b.c", v.ValidationPolicy.SYNTAX_AND_DOMAIN, holder)
        self.assertEqual(call_log()[-1], VALIDATOR + ".call_000_Validate('a@b.c',1,null)")
        self.assertEqual(len(holder), 1)
        self.assertIs(type(holder[0]), v.ValidationResult)
        # a null result: None in place of item 0
        script(VALIDATOR + ".call_001_Validate/result", "(null)")
        self.validator.validate("a@b.c", lst)
        self.assertEqual(lst, [None, "rest"])
        del lst, first, holder
        self.assertHandlesBack()

    def test_a_dotnet_failure_leaves_the_list_as_it_was(self):
        existing = v.ValidationResult()
        lst = [existing]
        script(VALIDATOR + ".call_000_Validate/result", "new")
        fail_next(VALIDATOR + ".call_000_Validate")
        with self.assertRaises(RuntimeError) as cm:
            self.validator.validate("a@b.c", v.ValidationPolicy.SYNTAX_AND_DOMAIN, lst)
        self.assertEqual(str(cm.exception), PROXY_ERROR)
        self.assertEqual(lst, [existing])
        self.assertIs(lst[0], existing)
        del lst, existing
        self.assertHandlesBack()

    def test_properties(self):
        ev = self.validator
        self.assertIsNone(ev.dns_servers)  # a null array
        script(VALIDATOR + ".get_DnsServers", "8.8.8.8|1.1.1.1")
        servers = ev.dns_servers
        self.assertIs(type(servers), STRINGS)
        self.assertEqual(list(servers), ["8.8.8.8", "1.1.1.1"])
        clear_call_log()
        ev.dns_servers = ["8.8.8.8"]        # the list itself
        ev.dns_servers = ("8.8.8.8",)       # a sequence with a length
        ev.dns_servers = None
        ev.dns_servers = servers            # a .NET string array
        self.assertEqual(call_log(), [VALIDATOR + ".set_DnsServers(%s)" % a for a in (
            "<python kind 2>", "<python kind 3>", "null", "#System.String[]")])
        clear_call_log()
        for value, name in ((1, "int"), ("8.8.8.8", "str")):  # a str is no collection
            with self.assertRaises(TypeError) as cm:
                ev.dns_servers = value
            self.assertEqual(str(cm.exception), "can't build Array value from '%s'" % name)
        ev.timeout = 30
        self.assertEqual(ev.timeout, 30)
        for value, error in ((True, TypeError), (1.5, TypeError), (2 ** 31, OverflowError)):
            with self.assertRaises(error):
                ev.timeout = value
        with self.assertRaises(Exception):
            del ev.timeout
        self.assertEqual(ev.timeout, 30)
        self.assertEqual(call_log(), [VALIDATOR + e for e in (".set_Timeout(30)", ".get_Timeout()", ".get_Timeout()")])
        del servers
        self.assertHandlesBack()

    def test_constructor_takes_no_argument(self):
        for args, kwargs in (((None,), {}), ((), {"timeout": 1})):
            with self.assertRaises(TypeError) as cm:
                v.EmailValidator(*args, **kwargs)
            self.assertIsInstance(cm.exception.args[0], str)
        self.assertEqual(call_log(), [])


class ValidationResultTests(BindingTestCase):
    def test_construction_and_return_code(self):
        C = v.ValidationResponseCode
        empty = v.ValidationResult()
        coded = v.ValidationResult(C.DOMAIN_VALIDATION_FAILED)
        by_keyword = v.ValidationResult(response_code=C.VALIDATION_SUCCESS)
        self.assertEqual(call_log(), [RESULT + ".ctor_000_ValidationResult()", RESULT + ".ctor_001_ValidationResult(-2)",
                                      RESULT + ".ctor_001_ValidationResult(0)"])
        with self.assertRaises(TypeError) as cm:
            v.ValidationResult(-2)
        self.assertEqual(len(cm.exception.args[0]), 2)
        self.assertEqual(cm.exception.args[0][1], "can't build ValidationResponseCode value from 'int'")
        self.assertIs(empty.return_code, C.VALIDATION_SUCCESS)
        empty.return_code = C.MAIL_SERVER_VALIDATION_ERROR
        self.assertIs(empty.return_code, C.MAIL_SERVER_VALIDATION_ERROR)
        script(RESULT + ".get_ReturnCode", "-1")
        self.assertIs(coded.return_code, C.SYNTAX_VALIDATION_FAILED)
        script(RESULT + ".get_ReturnCode", "7")
        with self.assertRaises(ValueError):  # no member: the enumeration's own error
            coded.return_code
        clear_call_log()
        with self.assertRaises(TypeError) as cm:
            empty.return_code = -3
        self.assertEqual(str(cm.exception), "can't build ValidationResponseCode value from 'int'")
        self.assertIsNone(empty.message)
        script(RESULT + ".get_Message", "mailbox unavailable")
        self.assertEqual(empty.message, "mailbox unavailable")
        with self.assertRaises(AttributeError):
            empty.message = "x"
        self.assertEqual(call_log(), [RESULT + ".get_Message()"] * 2)
        del empty, coded, by_keyword
        self.assertHandlesBack()


class EventArgsTests(BindingTestCase):
    def test_construction(self):
        address = email.MailAddress("a@b.c")
        clear_call_log()
        cases = [
            (v.SyntaxValidatingEventArgs, ("a@b.c",), {}, SYNTAX + ".ctor_000_SyntaxValidatingEventArgs('a@b.c')"),
            (v.SyntaxValidatingEventArgs, (None,), {}, SYNTAX + ".ctor_000_SyntaxValidatingEventArgs(null)"),
            (v.DomainValidatingEventArgs, ("a@b.c", address), {},
             DOMAIN + ".ctor_000_DomainValidatingEventArgs('a@b.c',#Kavrin.Email.MailAddress)"),
            (v.DomainValidatingEventArgs, (), {"mail": "a@b.c", "mailaddress": None},
             DOMAIN + ".ctor_000_DomainValidatingEventArgs('a@b.c',null)"),
            (v.MailServerValidatingEventArgs, ("a@b.c", address, ["mx1"]), {},
             SERVER + ".ctor_000_MailServerValidatingEventArgs('a@b.c',#Kavrin.Email.MailAddress,<python kind 2>)"),
            (v.MailServerValidatingEventArgs, ("a@b.c", None), {"mail_exchange_list": None},
             SERVER + ".ctor_000_MailServerValidatingEventArgs('a@b.c',null,null)"),
        ]
        for cls, args, kwargs, entry in cases:
            with self.subTest(case=repr((cls.__name__, args))):
                clear_call_log()
                obj = cls(*args, **kwargs)
                self.assertEqual(call_log(), [entry])
        clear_call_log()
        for cls, args, kwargs, message in [
                (v.SyntaxValidatingEventArgs, (1,), {}, "can't build String from 'int'"),
                (v.DomainValidatingEventArgs, ("a", "b"), {}, "can't build MailAddress value from 'str'"),
                (v.MailServerValidatingEventArgs, ("a", None, 5), {}, "can't build Array value from 'int'"),
                (v.MailServerValidatingEventArgs, ("a", None, "mx"), {}, "can't build Array value from 'str'"),
                (v.DomainValidatingEventArgs, ("a",), {"mail_address": None}, None)]:
            with self.subTest(case=repr((cls.__name__, args, kwargs))):
                with self.assertRaises(TypeError) as cm:
                    cls(*args, **kwargs)
                self.assertIsInstance(cm.exception.args[0], str)  # one attempt: no list
                if message:
                    self.assertEqual(str(cm.exception), message)
        self.assertEqual(call_log(), [])
        del address, obj, cases
        self.assertHandlesBack()

    def test_properties_through_the_chain(self):
        obj = v.MailServerValidatingEventArgs("a@b.c", None, None)
        self.assertIsInstance(obj, v.DomainValidatingEventArgs)
        self.assertIsInstance(obj, v.SyntaxValidatingEventArgs)
        clear_call_log()
        self.assertEqual((obj.mail, obj.skip, obj.result, obj.domain, obj.mail_address, obj.mail_exchange_servers),
                         (None, False, None, None, None, None))
        self.assertEqual(call_log(), [SYNTAX + ".get_Mail()", SYNTAX + ".get_Skip()", SYNTAX + ".get_Result()",
                                      DOMAIN + ".get_Domain()", DOMAIN + ".get_MailAddress()",
                                      SERVER + ".get_MailExchangeServers()"])
        script(SERVER + ".get_MailExchangeServers", "mx1|mx2")
        self.assertIs(type(obj.mail_exchange_servers), STRINGS)
        script(DOMAIN + ".get_MailAddress", "new")
        self.assertIs(type(obj.mail_address), email.MailAddress)
        result = v.ValidationResult()
        obj.skip = True
        obj.result = result
        self.assertIs(obj.skip, True)
        self.assertIs(type(obj.result), v.ValidationResult)
        obj.result = None
        self.assertIsNone(obj.result)
        clear_call_log()
        for name, value, message in (("skip", 1, "can't build bool from 'int'"),
                                     ("result", "x", "can't build ValidationResult value from 'str'")):
            with self.assertRaises(TypeError) as cm:
                setattr(obj, name, value)
            self.assertEqual(str(cm.exception), message)
        for name in ("mail", "domain", "mail_address", "mail_exchange_servers"):
            with self.assertRaises(AttributeError):
                setattr(obj, name, None)
        self.assertEqual(call_log(), [])
        del obj, result
        self.assertHandlesBack()


REFUSED_CASES = r"""
import kavrin.email as email
v = email.tools.verifications
report([("syntax", lambda: v.SyntaxValidatingEventArgs("a")),
        ("domain", lambda: v.DomainValidatingEventArgs("a", None)),
        ("server", lambda: v.MailServerValidatingEventArgs("a", None, None)),
        ("validator", lambda: v.EmailValidator().validate("a", []))])
"""


class MissingEntryTests(unittest.TestCase):
    def test_an_unusable_base_makes_the_derived_types_unusable(self):
        cases, _ = run_cases(REFUSED_CASES, "%s%s::set_Result=%d" % (NS, SYNTAX, REFUSED_STATUS))
        own = MISSING % (NS + SYNTAX, "set_Result", REFUSED_STATUS)
        self.assertEqual(cases, {"syntax": "TypeError|%s|None" % own,
                                 "domain": "TypeError|%s|%s" % (REFERENCED, own),
                                 "server": "TypeError|%s|%s" % (REFERENCED, own),
                                 "validator": "ok"})


if __name__ == "__main__":
    unittest.main()
