"""Interface wrapper types: IPreferredTextEncodingProvider and IMailAddress
of kavrin.email (no constructor, no base, the interface cast methods), and,
through the fixture's ISampleMarked (named by OverloadSample, implemented in
.NET only by PlainSample), the interface argument converter and the wrapping
of interface results by their run-time type."""
import os
import unittest

import kavrin.email as email
import kavrin._probe as probe

from support import (BindingTestCase, CAST_METHODS, MISSING, NO_CONSTRUCTOR, REFUSED_STATUS, call_log, clean_env,
                     run_python, sample)

fixture = probe.binding_module()
ISAMPLE = "WrpCs_ISampleM_5A3B1E21"
SAMPLE = "WrpCs_Overload_5A3B1E02"


class RootInterfaceTests(BindingTestCase):
    TYPES = [
        (email.IPreferredTextEncodingProvider, ["preferred_text_encoding"]),
        (email.IMailAddress, ["address", "display_name"]),
    ]

    def test_shape_and_markers(self):
        for cls, props in self.TYPES:
            with self.subTest(cls.__name__):
                own = vars(cls)
                self.assertEqual(cls.__module__, "kavrin.email")
                self.assertIs(getattr(email, cls.__name__), cls)
                self.assertEqual(cls.__bases__, (object,))
                self.assertIsNone(own["_kavrin_clr_host"])
                self.assertIsNone(own["_kavrin_clr_castable_obj"])
                self.assertNotIn("_additional_interfaces", own)
                self.assertNotIn("_implicit_interfaces", own)
                members = [n for n in own if not n.startswith("__") and not n.startswith("_kavrin")]
                self.assertEqual(sorted(members), sorted(CAST_METHODS + props))
                with self.assertRaises(TypeError):
                    type("Derived", (cls,), {})

    def test_no_constructor_and_fixed_casts(self):
        for cls, _ in self.TYPES:
            with self.subTest(cls.__name__):
                with self.assertRaises(TypeError) as cm:
                    cls()
                self.assertEqual(str(cm.exception), NO_CONSTRUCTOR)
                for arg, shown in ((5, "int"), (None, "NoneType"),
                                   (fixture.OverloadSample(), "kavrin._probe.binding.OverloadSample")):
                    with self.assertRaises(TypeError) as cm:
                        cls._reinterpret_obj(arg)
                    self.assertEqual(str(cm.exception), "cannot convert from  '%s' to 'kavrin.email.%s'"
                                     % (shown, cls.__name__))
                obj = cls.__new__(cls)  # an object with a null handle
                result = obj._cast_from(None)
                self.assertEqual((result.status, result.value), (0, None))
                self.assertEqual((cls._cast_to(5).status, cls._cast_to(5).value), (0, None))
                self.assertEqual((cls._cast_as(None).status, cls._cast_as(None).value), (0, None))
                self.assertIs(cls._is_assignable(5), False)

    def test_type_of_calls_the_interface_entry(self):
        self.assertEqual(email.IMailAddress._type_of().kind, "Type")
        self.assertEqual(call_log(), ["WrpCs_IMailAdd_D485B495.btp_TypeOf"])


class FixtureInterfaceTests(BindingTestCase):
    def test_markers_of_the_class_that_names_it(self):
        own = vars(fixture.OverloadSample)
        self.assertEqual(own["_additional_interfaces"], {fixture.ISampleMarked})
        self.assertEqual(own["_implicit_interfaces"], {fixture.ISampleMarked})
        self.assertNotIn("_additional_interfaces", vars(fixture.PlainSample))

    def test_argument_converter(self):
        obj = fixture.OverloadSample()
        named, implementing, other = fixture.OverloadSample(), fixture.PlainSample(), sample(0, 1)
        view = fixture.ISampleMarked._cast_to(implementing).value
        start = len(call_log())
        obj.peer = named         # names the interface: no question to .NET
        obj.peer = view          # exactly the interface type
        obj.peer = None
        obj.peer = implementing  # .NET is asked, and agrees
        self.assertEqual(call_log()[start:], [
            SAMPLE + ".set_Peer(#Kavrin.WrpGen.Testing.OverloadSample)",
            SAMPLE + ".set_Peer(#Kavrin.WrpGen.Testing.PlainSample)",
            SAMPLE + ".set_Peer(null)",
            ISAMPLE + ".btp_IsAssignable(0,Kavrin.WrpGen.Testing.PlainSample)",
            SAMPLE + ".set_Peer(#Kavrin.WrpGen.Testing.PlainSample)",
        ])
        start = len(call_log())
        for value, shown in ((other, "kavrin._probe.SampleBase"), (5, "int"), ("text", "str")):
            with self.assertRaises(TypeError) as cm:
                obj.peer = value
            self.assertEqual(str(cm.exception), "can't build ISampleMarked value from '%s'" % shown)
        log = call_log()[start:]
        self.assertEqual([l for l in log if "set_Peer" in l], [])
        self.assertEqual(len([l for l in log if "btp_IsAssignable" in l]), 1)
        del obj, named, implementing, other, view
        self.assertHandlesBack()

    def test_results_wrapped_by_run_time_type(self):
        obj = fixture.OverloadSample()
        named, implementing = fixture.OverloadSample(), fixture.PlainSample()
        implementing.label = "plain"
        obj.peer = named
        self.assertIs(type(obj.peer), fixture.OverloadSample)   # lists the interface
        obj.peer = implementing
        seen = obj.peer
        self.assertIs(type(seen), fixture.ISampleMarked)         # registered, but does not list it
        self.assertEqual(seen.label, "plain")                    # the same .NET object
        obj.peer = None
        self.assertIsNone(obj.peer)
        del obj, named, implementing, seen
        self.assertHandlesBack()


INVALID_SCRIPT = r"""
import sys
sys.path.insert(0, %(tests)r)
import kavrin.email as email
import kavrin._probe as probe
fixture = probe.binding_module()
from support import outcome
o = fixture.OverloadSample()
def assign(value):
    o.peer = value
for name, action in [("construct", lambda: email.IMailAddress()),
                     ("type_of", lambda: email.IMailAddress._type_of()),
                     ("cast_to", lambda: email.IMailAddress._cast_to(None)),
                     ("is_assignable", lambda: email.IMailAddress._is_assignable(None)),
                     ("reinterpret", lambda: email.IMailAddress._reinterpret_obj(1)),
                     ("named", lambda: assign(fixture.OverloadSample())),
                     ("asked", lambda: assign(fixture.PlainSample()))]:
    print("CASE|%%s|%%s" %% (name, outcome(action, value=True, cause=False)))
"""


class UnusableInterfaceTests(unittest.TestCase):
    def test_stored_message_first(self):
        root = "WrpNs_Kavrin.WrpNs_Email.WrpCs_IMailAdd_D485B495"
        fix = "WrpNs_Kavrin.WrpNs_WrpGen.WrpNs_Testing." + ISAMPLE
        refuse = "%s::get_DisplayName=%d;%s::btp_CastAs=%d" % (root, REFUSED_STATUS, fix, REFUSED_STATUS)
        code = INVALID_SCRIPT % {"tests": os.path.dirname(os.path.abspath(__file__))}
        result = run_python(code, env=clean_env(KAVRIN_STANDIN_REFUSE=refuse))
        self.assertEqual(result.returncode, 0, result)
        cases = dict(l.split("|", 2)[1:] for l in result.stdout.splitlines() if l.startswith("CASE|"))
        error = "TypeError|" + MISSING % (root, "get_DisplayName", REFUSED_STATUS)
        self.assertEqual(cases, {
            "construct": error, "type_of": error, "cast_to": error, "is_assignable": error,
            "reinterpret": "TypeError|cannot convert from  'int' to 'kavrin.email.IMailAddress'",
            "named": "ok:None",
            "asked": "TypeError|" + MISSING % (fix, "btp_CastAs", REFUSED_STATUS),
        })


if __name__ == "__main__":
    unittest.main()
