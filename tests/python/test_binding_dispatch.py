"""Overload dispatch, setters and static setters of the binding scheme, on
the fixture class kavrin._probe.binding.OverloadSample (generated from
tests/probe/probe_binding.toml by the same generator and runtime templates):

    OverloadSample(), (name: String), (count: Int32, is_flag: Boolean)
    describe(text: String) / (number: Int64) / (value: Object) / (when: DateTime, span: TimeSpan) -> String
    static combine(first, second: OverloadSample) -> OverloadSample / (value: Object) -> Int32
    reset()                      static stamp(ratio: Double) -> Boolean
    name: String, count: Int32, flag: Boolean, when: DateTime, partner: OverloadSample, ratio: Double (read-only)
    static default_name: String (set_default_name), INSTANCES: Int64 (read-only)

and on GroupSample, whose 17 constructors and 28 add_flags attempts have the
parameter shapes of the library's largest overload groups (str, int32, bool,
an enumeration, an interface, a class, int64, enumerables of str, int32 and
a class).
"""
import datetime
import gc
import unittest

import kavrin._probe as probe

from support import BindingTestCase, PROXY_ERROR, call_log, clear_call_log, fail_next, script, ticks


BINDING = probe.binding_module()
S = BINDING.OverloadSample
G = BINDING.GroupSample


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


G_ = "WrpCs_GroupSam_5A3B1E71."
OBJ = "#Kavrin.WrpGen.Testing.OverloadSample"


def count_message(at_most):
    return "at most %d " % at_most  # positional or keyword arguments


def missing(keyword, position):
    return "'%s' (pos %d)" % (keyword, position)


class LongGroupDispatchTests(BindingTestCase):
    """The attempts are tried in their order and the first that parses binds,
    however many there are; those that cannot take the arguments keep the
    parser's and the converters' own messages, in their places."""

    def setUp(self):
        super().setUp()
        self.marked = S()  # an ISampleMarked
        self.flags = S()
        self.obj = G()
        clear_call_log()

    def tearDown(self):
        del self.marked, self.flags, self.obj
        super().tearDown()

    def check_bound(self, call, cases):
        for args, kwargs, entry in cases:
            with self.subTest(args=args, kwargs=kwargs):
                clear_call_log()
                call(*args, **kwargs)
                self.assertEqual(call_log(), [G_ + entry])

    def check_messages(self, call, args, kwargs, expected):
        with self.assertRaises(TypeError) as cm:
            call(*args, **kwargs)
        messages = cm.exception.args[0]
        self.assertEqual(len(messages), len(expected))
        for i, (message, part) in enumerate(zip(messages, expected)):
            with self.subTest(attempt=i + 1):
                if part.startswith("can't"):
                    self.assertEqual(message, part)
                else:
                    self.assertIn(part, message)
        self.assertEqual(call_log(), [])

    def test_constructors(self):
        m, F = self.marked, BINDING.SampleFlags
        self.check_bound(G, [
            ((), {}, "ctor_000_GroupSample()"),
            (("h", 993, "u", "p"), {}, "ctor_007_GroupSample('h',993,'u','p')"),
            (("h", "u", None), {}, "ctor_005_GroupSample('h','u',null)"),  # a null password, not a token provider
            (("h", "u", m), {}, "ctor_013_GroupSample('h','u',%s)" % OBJ),
            (("h", "u", "t", True), {}, "ctor_009_GroupSample('h','u','t',true)"),
            (("h", 993), {"security_options": F.FIRST}, "ctor_004_GroupSample('h',993,1)"),
            ((), {"host": "h", "token_provider": m, "username": "u"}, "ctor_013_GroupSample('h','u',%s)" % OBJ),
            (("h", 993, "u", m, F.SECOND), {}, "ctor_016_GroupSample('h',993,'u',%s,2)" % OBJ),
            ((), {"security_options": F.SECOND, "token_provider": m, "username": "u", "port": 1, "host": "h"},
             "ctor_016_GroupSample('h',1,'u',%s,2)" % OBJ),
        ])

    def test_no_constructor_binds(self):
        # a plain int is neither a bool nor an enumeration member; an attempt
        # with more parameters converts what it is given first
        int32, bool_ = "can't build 'Int32' from 'str'", "can't build bool from 'int'"
        self.check_messages(G, ("h", "u", "t", 1), {}, [
            count_message(0), count_message(1), count_message(2), count_message(2), count_message(3),
            count_message(3), "can't build SampleFlags value from 'int'", int32, int32, bool_, bool_, int32, int32,
            count_message(3), "can't build ISampleMarked value from 'str'", int32, int32])

    def test_add_flags(self):
        m, f = self.marked, self.flags
        self.check_bound(self.obj.add_flags, [
            ((m, 5, f), {}, "call_000_AddFlags(%s,5,%s)" % (OBJ, OBJ)),
            ((5, f), {}, "call_002_AddFlags(5,%s)" % OBJ),
            (("a", f), {}, "call_003_AddFlags('a',%s)" % OBJ),  # a str is no collection
            ((m, "a", "b", f, 2**40), {}, "call_014_AddFlags(%s,'a','b',%s,1099511627776)" % (OBJ, OBJ)),
            ((["a"], f), {}, "call_016_AddFlags(<python kind 2>,%s)" % OBJ),
            ((m, [1, 2], f, 9), {}, "call_022_AddFlags(%s,<python kind 2>,%s,9)" % (OBJ, OBJ)),
            ((), {"connection": m, "message_info_set": [], "flags": f, "modification_sequence": 9},
             "call_027_AddFlags(%s,<python kind 2>,%s,9)" % (OBJ, OBJ)),
            ((m,), {"modification_sequence": 9, "flags": None, "sequence_set": ()},
             "call_023_AddFlags(%s,<python kind 2>,null,9)" % OBJ),
        ])

    def test_no_add_flags_binds(self):
        m, f = self.marked, self.flags
        self.check_messages(self.obj.add_flags, (m, 1.5, f, 9), {}, [
            count_message(3), count_message(3), count_message(2), count_message(2),
            "can't build 'Int32' from 'float'", "can't build String from 'float'", count_message(3),
            count_message(3), count_message(3), count_message(3), "can't build String from 'float'",
            "can't build 'Int32' from 'float'", "can't build String from 'kavrin._probe.binding.OverloadSample'",
            "can't build 'Int32' from 'kavrin._probe.binding.OverloadSample'", "can't build String from 'float'",
            "can't build 'Int32' from 'float'", count_message(2), count_message(2), count_message(3),
            count_message(3), count_message(3), count_message(3), "can't build IEnumerable value from 'float'",
            "can't build IEnumerable value from 'float'", count_message(2), count_message(3), count_message(3),
            "can't build IEnumerable value from 'float'"])
        # named arguments: each attempt reports what its parser finds first
        self.check_messages(self.obj.add_flags, (), {"connection": m, "sequence_number": "x", "flags": f}, [
            "can't build 'Int32' from 'str'", missing("unique_id", 2), count_message(2), count_message(2),
            "can't build 'Int32' from 'str'", missing("unique_id", 2), "can't build 'Int32' from 'str'",
            missing("unique_id", 1), missing("start_uid", 1), missing("start_sequence", 1),
            missing("start_uid", 2), missing("start_sequence", 2), missing("start_uid", 1),
            missing("start_sequence", 1), missing("start_uid", 2), missing("start_sequence", 2),
            count_message(2), count_message(2), missing("uid_set", 2), missing("sequence_set", 2),
            missing("uid_set", 1), missing("sequence_set", 1), missing("uid_set", 2), missing("sequence_set", 2),
            count_message(2), missing("message_info_set", 2), missing("message_info_set", 1),
            missing("message_info_set", 2)])

    def test_stream_examined_once(self):
        # a wrapper of a .NET stream of another type: .NET is asked once
        # whether it is a Stream, though both attempts take it
        handle = probe.new_stream_handle(b"")
        stream = probe.wrap(handle, probe.object_types()["SampleProtocol"])
        other = BINDING.PlainSample()
        clear_call_log()
        self.obj.copy(stream, other)
        self.assertEqual(call_log(), [
            "SiApiStream.btp_IsAssignable",
            C + "btp_IsAssignable(Kavrin.WrpGen.Testing.PlainSample)",  # the first attempt's class parameter
            G_ + "call_001_Copy(#System.IO.MemoryStream,#Kavrin.WrpGen.Testing.PlainSample)"])
        del stream, other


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
