"""Overload dispatch, setters and static setters of the binding scheme, on
the fixture class kavrin._probe.binding.OverloadSample (generated from
tests/probe/probe_binding.toml by the same generator and runtime templates):

    OverloadSample(), (name: String), (count: Int32, is_flag: Boolean)
    describe(text: String) / (number: Int64) / (value: Object) / (when: DateTime, span: TimeSpan) -> String
    static combine(first, second: OverloadSample) -> OverloadSample / (value: Object) -> Int32
    reset()                      static stamp(ratio: Double) -> Boolean
    name: String, count: Int32, flag: Boolean, when: DateTime, partner: OverloadSample, ratio: Double (read-only)
    static default_name: String (set_default_name), INSTANCES: Int64 (read-only)
"""
import datetime
import gc
import unittest

import kavrin._probe as probe

from test_binding_root import BindingTestCase, PROXY_ERROR, script
from test_protocols import call_log, clear_call_log, fail_next

S = probe.binding_module().OverloadSample


def ticks(naive):
    return (naive - datetime.datetime(1, 1, 1)) // datetime.timedelta(microseconds=1) * 10
C = "WrpCs_Overload_5A3B1E02."


class ConstructorDispatchTests(BindingTestCase):
    def test_attempt_bound_by_arguments(self):
        cases = [
            ((), {}, "ctor_000_OverloadSample()"),
            (("a",), {}, "ctor_001_OverloadSample('a')"),
            ((None,), {}, "ctor_001_OverloadSample(null)"),
            ((), {"name": "k"}, "ctor_001_OverloadSample('k')"),
            ((3, True), {}, "ctor_002_OverloadSample(3,true)"),
            ((), {"count": -1, "is_flag": False}, "ctor_002_OverloadSample(-1,false)"),
        ]
        for args, kwargs, entry in cases:
            with self.subTest(args=args, kwargs=kwargs):
                clear_call_log()
                obj = S(*args, **kwargs)
                self.assertEqual(call_log(), [C + entry])
                self.assertIs(type(obj), S)
        del obj
        self.assertHandlesBack()

    def test_no_attempt_parses(self):
        with self.assertRaises(TypeError) as cm:
            S(1.5)
        self.assertEqual(len(cm.exception.args), 1)
        messages = cm.exception.args[0]
        self.assertIsInstance(messages, list)
        self.assertEqual(len(messages), 3)
        self.assertEqual(messages[1:], ["can't build String from 'float'", "can't build 'Int32' from 'float'"])
        with self.assertRaises(TypeError) as cm:
            S(3, 1)  # a bool parameter refuses an int
        messages = cm.exception.args[0]
        self.assertEqual(len(messages), 3)
        # the attempts with fewer parameters keep the parser's own message, in order
        self.assertIn("at most 0 arguments (2 given)", messages[0])
        self.assertIn("at most 1 argument (2 given)", messages[1])
        self.assertEqual(messages[2], "can't build bool from 'int'")
        self.assertEqual(call_log(), [])


class MethodDispatchTests(BindingTestCase):
    def setUp(self):
        super().setUp()
        self.obj = S()
        clear_call_log()

    def tearDown(self):
        del self.obj
        super().tearDown()

    def test_first_attempt_that_parses_wins(self):
        when = datetime.datetime(2020, 1, 2, 3, 4, 5)
        cases = [
            (("x",), {}, "call_000_Describe('x')"),          # also an Object: the first attempt takes it
            ((5,), {}, "call_001_Describe(5)"),
            ((2**40,), {}, "call_001_Describe(1099511627776)"),
            ((1.5,), {}, "call_002_Describe(<python kind 7>)"),
            ((), {"value": "x"}, "call_002_Describe(<python kind 3>)"),
            ((when, datetime.timedelta(seconds=1)), {},
             "call_003_Describe(DateTime(%d,Unspecified),TimeSpan(10000000))" % ticks(when)),
        ]
        for args, kwargs, entry in cases:
            with self.subTest(args=args, kwargs=kwargs):
                clear_call_log()
                self.assertIsNone(self.obj.describe(*args, **kwargs))
                self.assertEqual(call_log(), [C + entry])

    def test_dotnet_exception_ends_the_dispatch(self):
        # "x" would also bind the Object attempt; the first outcome is final
        fail_next(C + "call_000_Describe")
        with self.assertRaises(RuntimeError) as cm:
            self.obj.describe("x")
        self.assertEqual(str(cm.exception), PROXY_ERROR)
        self.assertEqual(call_log(), [C + "call_000_Describe('x')"])

    def test_no_attempt_parses(self):
        with self.assertRaises(TypeError) as cm:
            self.obj.describe()
        self.assertEqual(len(cm.exception.args[0]), 4)
        self.assertTrue(all("text" in m for m in cm.exception.args[0][:1]))
        self.assertEqual(call_log(), [])

    def test_results(self):
        script(C + "call_000_Describe", "described")
        self.assertEqual(self.obj.describe("x"), "described")
        script(C + "call_000_Combine", "new")
        made = S.combine(self.obj, None)
        self.assertIs(type(made), S)
        script(C + "call_000_Combine", "(null)")
        self.assertIsNone(S.combine(None, None))
        script(C + "call_001_Combine", "42")
        self.assertEqual(S.combine([1, 2]), 42)
        script(C + "call_000_Stamp", "true")
        self.assertIs(S.stamp(0.5), True)
        self.assertIs(S.stamp(0.5), False)
        del made
        gc.collect()
        self.assertEqual(probe.live_handles(), self.live + 1)  # self.obj

    def test_class_arguments(self):
        other = S()
        clear_call_log()
        S.combine(self.obj, other)
        S.combine(first=None, second=self.obj)
        self.assertEqual(call_log(), [C + "call_000_Combine(#Kavrin.WrpGen.Testing.OverloadSample,"
                                          "#Kavrin.WrpGen.Testing.OverloadSample)",
                                      C + "call_000_Combine(null,#Kavrin.WrpGen.Testing.OverloadSample)"])

    def test_single_attempt_raises_its_own_error(self):
        with self.assertRaises(TypeError) as cm:
            S.stamp("x")
        self.assertEqual(cm.exception.args, ("can't build 'Double' from 'str'",))
        with self.assertRaises(TypeError):
            self.obj.reset(1)
        self.assertEqual(call_log(), [])
        self.assertIsNone(self.obj.reset())
        self.assertEqual(call_log(), [C + "call_000_Reset()"])


class SetterTests(BindingTestCase):
    def test_round_trips(self):
        obj, other = S(), S()
        when = datetime.datetime(2021, 5, 6, 7, 8, 9, 123456, tzinfo=datetime.timezone.utc)
        cases = [("name", "n\u00e9"), ("name", None), ("count", -7), ("flag", True),
                 ("when", when), ("partner", other), ("partner", None)]
        for i, (attr, value) in enumerate(cases):
            with self.subTest(case=i):
                setattr(obj, attr, value)
                self.assertEqual(getattr(obj, attr), value)
        del cases, value
        obj.partner = other
        self.assertIs(type(obj.partner), S)
        self.assertIsNot(obj.partner, other)  # a new wrapper of the same .NET object
        self.assertEqual(obj.partner, other)
        del obj, other
        self.assertHandlesBack()

    def test_refusals(self):
        obj = S()
        clear_call_log()
        cases = [
            ("flag", 1, "can't build bool from 'int'"),
            ("partner", "x", "can't build OverloadSample value from 'str'"),
            ("partner", 5, "can't build OverloadSample value from 'int'"),
            ("when", "2020", None),
        ]
        for attr, value, message in cases:
            with self.subTest(attr=attr, value=value):
                with self.assertRaises(TypeError) as cm:
                    setattr(obj, attr, value)
                if message:
                    self.assertEqual(str(cm.exception), message)
        with self.assertRaises(AttributeError):
            obj.ratio = 1.0
        self.assertEqual(call_log(), [])

    def test_static_setter(self):
        S.set_default_name("zz")
        self.assertEqual(S.default_name, "zz")
        with self.assertRaises(TypeError) as cm:
            S.set_default_name(3)
        self.assertEqual(str(cm.exception), "can't build String from 'int'")
        self.assertEqual(call_log(), [C + "setsa_DefaultName('zz')", C + "getsa_DefaultName()"])
        self.assertEqual(S.default_name, "zz")
        S.set_default_name(None)
        self.assertIsNone(S.default_name)
        self.assertFalse(hasattr(S, "set_INSTANCES"))
        self.assertEqual(S.INSTANCES, 0)


if __name__ == "__main__":
    unittest.main()
