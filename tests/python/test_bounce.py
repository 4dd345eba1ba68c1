"""kavrin.email.bounce: BounceResult and DSNAction through their generated
bindings and the stand-in interop class "WrpCs_BounceRe_4D7C0413"."""
import enum
import unittest

import kavrin.email as email

from support import (BindingTestCase, CAST_METHODS, MISSING, REFUSED_STATUS, call_log, clear_call_log, refused_cases,
                     script, write_new)

bounce = email.bounce
RESULT = "WrpCs_BounceRe_4D7C0413"
ACTION = "WrpCs_DSNActio_13DD1A9C"
NS = "WrpNs_Kavrin.WrpNs_Email.WrpNs_Bounce."


def entries():
    return [line for line in call_log() if line.startswith(RESULT + ".")]


class BounceResultTests(BindingTestCase):
    def test_shape_and_markers(self):
        T = bounce.BounceResult
        own = vars(T)
        self.assertEqual(T.__module__ + "." + T.__name__, "kavrin.email.bounce.BounceResult")
        self.assertIsNone(own["_kavrin_clr_host"])
        self.assertIsNone(own["_kavrin_clr_castable_obj"])
        self.assertNotIn("_additional_interfaces", own)
        members = [n for n in own if not n.startswith("__") and not n.startswith("_kavrin")]
        self.assertEqual(sorted(members), sorted(CAST_METHODS + ["is_bounced", "action", "reason", "recipient",
                                                                 "status", "original_message"]))
        obj = write_new("Kavrin.Email.Bounce.BounceResult")
        self.assertIs(type(obj), T)
        del obj
        self.assertHandlesBack()

    def test_constructor_takes_no_argument(self):
        for args, kwargs in (((1,), {}), ((None,), {}), ((), {"reason": "x"})):
            with self.assertRaises(TypeError) as cm:
                bounce.BounceResult(*args, **kwargs)
            self.assertIsInstance(cm.exception.args[0], str)
        self.assertEqual(entries(), [])
        obj = bounce.BounceResult()
        self.assertEqual(entries(), [RESULT + ".ctor_000_BounceResult()"])
        del obj
        self.assertHandlesBack()

    def test_properties(self):
        obj = bounce.BounceResult()
        self.assertEqual((obj.is_bounced, obj.action, obj.reason, obj.recipient, obj.status),
                         (False, bounce.DSNAction.NONE, None, None, None))
        for value, member in (("3", bounce.DSNAction.EXPANDED), ("5", bounce.DSNAction.RELAYED)):
            script(RESULT + ".get_Action", value)
            self.assertIs(obj.action, member)
        script(RESULT + ".get_IsBounced", "true")
        self.assertIs(obj.is_bounced, True)
        for name, dotnet in (("reason", "Reason"), ("recipient", "Recipient"), ("status", "Status")):
            script("%s.get_%s" % (RESULT, dotnet), "5.1.1 " + name)
            self.assertEqual(getattr(obj, name), "5.1.1 " + name)
        for name in ("is_bounced", "action", "reason", "original_message"):
            with self.assertRaises(AttributeError):
                setattr(obj, name, None)
            with self.assertRaises(AttributeError):
                delattr(obj, name)
        self.assertIs(obj.is_bounced, False)
        del obj
        self.assertHandlesBack()

    def test_original_message_is_exactly_a_mail_message(self):
        obj = bounce.BounceResult()
        clear_call_log()
        self.assertIsNone(obj.original_message)  # the library reports none
        self.assertEqual(entries(), [RESULT + ".get_OriginalMessage()"])
        script(RESULT + ".get_OriginalMessage", "new")
        first = obj.original_message
        self.assertIs(type(first), email.MailMessage)
        # a subclass on the .NET side is still wrapped as the declared type
        script(RESULT + ".get_OriginalMessage", "new:Kavrin.WrpGen.Testing.DerivedMailMessage")
        derived = obj.original_message
        self.assertIs(type(derived), email.MailMessage)
        self.assertEqual(repr(derived), "Kavrin.WrpGen.Testing.DerivedMailMessage")
        with self.assertRaises(AttributeError):
            obj.original_message = first
        del obj, first, derived
        self.assertHandlesBack()

    def test_casts(self):
        clear_call_log()
        result = bounce.BounceResult._cast_to(1)
        self.assertEqual((result.status, result.value), (0, None))
        self.assertIs(bounce.BounceResult._is_assignable(None), False)
        self.assertEqual(entries(), [])
        obj = write_new("Kavrin.Email.Bounce.BounceResult")
        result = bounce.BounceResult._cast_as(obj)
        self.assertEqual(result.status, 1)
        self.assertIs(type(result.value), bounce.BounceResult)
        del obj, result
        self.assertHandlesBack()


class DSNActionTests(BindingTestCase):
    def test_members(self):
        D = bounce.DSNAction
        self.assertTrue(issubclass(D, enum.IntFlag))
        self.assertEqual(D.__module__, "kavrin.email.bounce")
        self.assertEqual([(n, int(m)) for n, m in D.__members__.items()], [
            ("NONE", 0), ("DELAYED", 1), ("DELIVERED", 2), ("EXPANDED", 3), ("FAILED", 4), ("RELAYED", 5)])

    def test_markers_and_builtins(self):
        own = vars(bounce.DSNAction)
        self.assertIs(own["_kavrin_clr_castable_obj"], Ellipsis)
        self.assertNotIn("_kavrin_clr_host", own)
        for name in CAST_METHODS + ["_as_uni_enum"]:
            self.assertIn(name, own)
        for member in bounce.DSNAction:
            result = member._cast_from(object())
            self.assertEqual((result.status, result.value), (0, None))


class ModuleTests(BindingTestCase):
    def test_contents_in_their_order(self):
        # the enumeration is added before the class is registered and added
        self.assertEqual([n for n in vars(bounce) if not n.startswith("__")], ["DSNAction", "BounceResult"])
        with self.assertRaises(TypeError) as cm:
            bounce.BounceResult._reinterpret_obj(1)
        self.assertEqual(str(cm.exception), "_reinterpret_obj() expects a .Net Object argument, got a int object")


UNUSABLE_CASES = r"""
import kavrin.email as email
import kavrin._probe as probe
from support import script

m = email.MailMessage()
before = probe.live_handles()
script("WrpCs_MailMess_B80952C0.call_000_CheckBounced", "new")
print("CASE|check_bounced|%s" % outcome(m.check_bounced))
print("CASE|null result|%r" % (m.check_bounced(),))
print("CASE|handles|%d" % (probe.live_handles() - before))
print("CASE|construct|%s" % outcome(email.bounce.BounceResult))
print("CASE|get_type|%s" % outcome(email.bounce.DSNAction.FAILED.get_type))
print("CASE|cast_from|%r" % (email.bounce.DSNAction.FAILED._cast_from(1).status,))
"""


class UnusableHostTests(unittest.TestCase):
    def test_results_of_an_unusable_type_are_refused_and_freed(self):
        refused = [(NS + RESULT, "get_Status"), (NS + ACTION, "btp_GetType")]
        cases = refused_cases(self, UNUSABLE_CASES, refused, REFUSED_STATUS)
        result_error = "TypeError|%s|None" % MISSING % (NS + RESULT, "get_Status", REFUSED_STATUS)
        self.assertEqual(cases, {
            "check_bounced": result_error, "null result": "None", "handles": "0", "construct": result_error,
            "get_type": "TypeError|%s|None" % MISSING % (NS + ACTION, "btp_GetType", REFUSED_STATUS),
            "cast_from": "0"})

if __name__ == "__main__":
    unittest.main()
