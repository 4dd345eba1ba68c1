"""The module kavrin.email.clients.smtp: an attribute of kavrin.email.clients
with its child models, its three enumerations (members, built-ins over the
stand-in interop classes, values crossing in each enumeration's width) and
SendMessagesResult."""
import enum
import sys
import unittest

import kavrin.email as email
import kavrin._probe as probe

from support import (BindingTestCase, CAST_METHODS, assert_enumerations, call_log, check_enum_casts, clear_call_log,
                     enum_box, to_object, write_new)

smtp = email.clients.smtp
DELIVERY = "WrpCs_SmtpDeli_83BC12B9"
AUTH = "WrpCs_SmtpKnow_B35457F4"
STATUS = "WrpCs_SmtpStat_A9E5A48E"
RESULT = "WrpCs_SendMess_DF99325D"

ENUMS = [
    # name, base, interop class, members in order
    ("SmtpDeliveryMethod", enum.IntEnum, DELIVERY,
     [("NETWORK", 0), ("SPECIFIED_PICKUP_DIRECTORY", 1), ("PICKUP_DIRECTORY_FROM_IIS", 2)]),
    ("SmtpKnownAuthenticationType", enum.IntFlag, AUTH,
     [("NONE", 0)] + [(name, 1 << bit) for bit, name in enumerate([
         "LOGIN", "OAUTH2", "NTLM", "PLAIN", "GSSAPI", "CRAM_MD5", "EXTERNAL", "KERBEROS_V4", "ANONYMOUS",
         "DIGEST_MD5", "GSSSPNEGO", "OTP_MD4", "OTP_MD5", "OTP_SHA1", "SKEY", "PASS_DSS_SHA_3_DES_1", "SCRAM_SHA1",
         "SCRAM_SHA_1_PLUS", "SCRAM_SHA224", "SCRAM_SHA_224_PLUS", "SCRAM_SHA256", "SCRAM_SHA_256_PLUS",
         "SCRAM_SHA384", "SCRAM_SHA_384_PLUS", "SCRAM_SHA512", "SCRAM_SHA_512_PLUS"])]),
    ("SmtpStatusCode", enum.IntFlag, STATUS,
     [("NOT_DEFINED", 0), ("GENERAL_FAILURE", -1), ("SYSTEM_STATUS", 211), ("HELP_MESSAGE", 214),
      ("SERVICE_READY", 220), ("SERVICE_CLOSING_TRANSMISSION_CHANNEL", 221), ("AUTHENTICATION_SUCCEEDED", 235),
      ("OK", 250), ("USER_NOT_LOCAL_WILL_FORWARD", 251), ("CANNOT_VERIFY_USER_WILL_ATTEMPT_DELIVERY", 252),
      ("BASE_64_RESPONSE", 334), ("START_MAIL_INPUT", 354), ("SERVICE_NOT_AVAILABLE", 421),
      ("PASSWORD_TRANSITION_NEEDED", 432), ("MAILBOX_BUSY", 450), ("LOCAL_ERROR_IN_PROCESSING", 451),
      ("INSUFFICIENT_STORAGE", 452), ("CLIENT_NOT_PERMITTED", 454), ("COMMAND_UNRECOGNIZED", 500),
      ("SYNTAX_ERROR", 501), ("COMMAND_NOT_IMPLEMENTED", 502), ("COMMAND_NOT_PERMITTED", 503),
      ("UNRECOGNIZED_AUTHENTICATION_TYPE", 504), ("AUTHENTICATION_REQUIRED", 530),
      ("AUTHENTICATION_MECHANISM_IS_TO_WEAK", 534), ("CREDENTIALS_INVALID", 535),
      ("ENCRYPTION_REQUIRED_REQUESTED_MECHANISM", 538), ("MAILBOX_UNAVAILABLE", 550),
      ("USER_NOT_LOCAL_TRY_ALTERNATE_PATH", 551), ("EXCEEDED_STORAGE_ALLOCATION", 552),
      ("MAILBOX_NAME_NOT_ALLOWED", 553), ("TRANSACTION_FAILED", 554)]),
]


def boxed(enum_name, value):
    """A boxed value of the .NET enumeration Kavrin.Email.Clients.Smtp.<enum_name>
    as a wrapper that owns its handle, and as a System.Object argument."""
    handle = enum_box(("Kavrin.Email.Clients.Smtp." + enum_name).encode(), value)
    return probe.adopt(handle, email.MailboxInfo), to_object(handle)


class ModuleTests(BindingTestCase):
    def test_smtp_and_models_are_attributes_only(self):
        self.assertEqual((smtp.__name__, smtp.models.__name__),
                         ("kavrin.email.clients.smtp", "kavrin.email.clients.smtp.models"))
        for name in ("kavrin.email.clients.smtp", "kavrin.email.clients.smtp.models"):
            self.assertNotIn(name, sys.modules)
        # the child first, then the enumerations in building order, then the classes
        self.assertEqual([n for n in vars(smtp) if not n.startswith("__")],
                         ["models", "SmtpDeliveryMethod", "SmtpKnownAuthenticationType", "SmtpStatusCode",
                          "FailedMailMessageEventArgs", "IAsyncSmtpClient", "IMailTransferAgent",
                          "MailMessageEventArgs", "SendMessagesResult", "SmtpClient", "SmtpFailedRecipientException",
                          "SmtpFailedRecipientsException"])
        self.assertEqual([n for n in vars(smtp.models) if not n.startswith("__")], ["SmtpForward", "SmtpSend"])

    def test_enumerations_are_not_registered(self):
        for name, *_ in ENUMS:
            with self.assertRaises(TypeError) as cm:
                write_new("Kavrin.Email.Clients.Smtp." + name)
            self.assertEqual(str(cm.exception), "unknown wrapper type")
        self.assertHandlesBack()


class EnumerationTests(BindingTestCase):
    def test_classes_members_and_builtins(self):
        assert_enumerations(self, smtp, ENUMS)

    def test_values_cross_in_the_enumerations_width(self):
        A, S, D = smtp.SmtpKnownAuthenticationType, smtp.SmtpStatusCode, smtp.SmtpDeliveryMethod
        combined = A.LOGIN | A.PLAIN
        self.assertIsInstance(combined, A)
        combined.get_type()
        S.GENERAL_FAILURE.get_type()
        S.OK._as_uni_enum()
        D.PICKUP_DIRECTORY_FROM_IIS.get_type()
        A(2 ** 40 | 1).get_type()  # 64 bits wide
        self.assertEqual(call_log(), [AUTH + ".btp_GetType(9)", STATUS + ".btp_GetType(-1)",
                                      STATUS + ".btp_AsUniEnum(250)", DELIVERY + ".btp_GetType(2)",
                                      AUTH + ".btp_GetType(1099511627777)"])
        with self.assertRaises(OverflowError):
            S(2 ** 32 | 250).get_type()  # 32 bits wide

    def test_dotnet_values_come_back_in_the_width(self):
        cases = [("SmtpStatusCode", -1, smtp.SmtpStatusCode.GENERAL_FAILURE),
                 ("SmtpStatusCode", 550, smtp.SmtpStatusCode.MAILBOX_UNAVAILABLE),
                 ("SmtpKnownAuthenticationType", 2 ** 40 | 8, None),
                 ("SmtpDeliveryMethod", 1, smtp.SmtpDeliveryMethod.SPECIFIED_PICKUP_DIRECTORY)]
        for number, (name, value, member) in enumerate(cases):
            with self.subTest(case=number):
                cls = getattr(smtp, name)
                obj, as_object = boxed(name, value)
                check_enum_casts(self, cls, obj, as_object, value, member)
        # an IntEnum has no member for 3: the class call's ValueError
        obj, _ = boxed("SmtpDeliveryMethod", 3)
        with self.assertRaises(ValueError):
            smtp.SmtpDeliveryMethod._cast_to(obj)
        del obj, as_object
        self.assertHandlesBack()


class SendMessagesResultTests(BindingTestCase):
    def test_shape_and_registration(self):
        cls = smtp.SendMessagesResult
        self.assertEqual((cls.__module__, cls.__name__, cls.__bases__),
                         ("kavrin.email.clients.smtp", "SendMessagesResult", (object,)))
        own = vars(cls)
        self.assertIsNone(own["_kavrin_clr_host"])
        self.assertIsNone(own["_kavrin_clr_castable_obj"])
        self.assertNotIn("_additional_interfaces", own)
        self.assertNotIn("_implicit_interfaces", own)
        self.assertEqual([n for n in own if not n.startswith("__") and not n.startswith("_kavrin")],
                         CAST_METHODS + ["succeeded", "not_handled"])
        with self.assertRaises(TypeError):
            type("Derived", (cls,), {})
        obj = write_new("Kavrin.Email.Clients.Smtp.SendMessagesResult")
        self.assertIs(type(obj), cls)
        self.assertEqual(repr(obj), "Kavrin.Email.Clients.Smtp.SendMessagesResult")
        del obj
        self.assertHandlesBack()

    def test_message_lists(self):
        result = smtp.SendMessagesResult()
        lists = email._wrpgen._generic
        for name, entry in (("succeeded", "get_Succeeded"), ("not_handled", "get_NotHandled")):
            with self.subTest(name):
                clear_call_log()
                got = getattr(result, name)
                self.assertIs(type(got), lists._ListWrapper_B80952C0)
                got.append(email.MailMessage())
                self.assertIs(type(getattr(result, name)[0]), email.MailMessage)
                self.assertEqual(call_log()[0], RESULT + "." + entry + "()")
                with self.assertRaises(AttributeError):
                    setattr(result, name, got)
        del result, got
        self.assertHandlesBack()

    def test_construction_and_casts(self):
        result = smtp.SendMessagesResult()
        self.assertEqual(call_log(), [RESULT + ".ctor_000_SendMessagesResult()"])
        for args, kwargs in (((None,), {}), (("x",), {}), ((), {"message": "m"})):
            with self.assertRaises(TypeError) as cm:
                smtp.SendMessagesResult(*args, **kwargs)
            self.assertIsInstance(cm.exception.args[0], str)  # the parser's own message, not a list
        self.assertEqual(len(call_log()), 1)
        cast = smtp.SendMessagesResult._cast_to(result)
        self.assertEqual(cast.status, 1)
        self.assertIs(type(cast.value), smtp.SendMessagesResult)
        self.assertEqual(cast.value, result)
        self.assertFalse(smtp.SendMessagesResult._is_assignable(email.SmtpException()))
        del result, cast
        self.assertHandlesBack()


if __name__ == "__main__":
    unittest.main()
