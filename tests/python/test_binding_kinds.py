"""The value kinds beyond the first ones, on the fixture class
kavrin._probe.binding.KindSample (tests/probe/probe_binding.toml): Guid,
Single, Int16, UInt16, UInt32, Decimal and DateTimeOffset values, Object and
Bytes results, nullable values, by-reference (out-list) parameters, the three
generic result forms, the non-generic iterable and the any-enumeration
argument. Each kind as an argument (what .NET received, in the call log), as
a result, as a property and, where it has one, as a static."""
import datetime
import decimal
import unittest
import uuid

import kavrin.email as email
import kavrin._probe as probe

import support
from support import BindingTestCase, PROXY_ERROR, call_log, clear_call_log, fail_next, script, ticks

B = probe.binding_module()
K = B.KindSample
C = "WrpCs_KindSamp_5A3B1E41."
BYREF = "argument should be empty list or list contains default value, not '%s'"
# an asymmetric value: a wrong byte order would show
GUID = uuid.UUID("00112233-4455-6677-8899-aabbccddeeff")


class KindTestCase(BindingTestCase):
    def setUp(self):
        super().setUp()
        self.obj = K()
        self.live += 1  # the object's own handle
        clear_call_log()

    def tearDown(self):
        del self.obj
        super().tearDown()

    def logged(self, *entries):
        self.assertEqual(call_log(), [C + e for e in entries])


class ScalarKinds(KindTestCase):
    def test_guid_crosses_as_bytes_le(self):
        # .NET builds its Guid from bytes_le and shows the same value; the
        # Guid it returns reads back as the value it parsed
        script(C + "call_000_EchoGuid", "ffeeddcc-bbaa-9988-7766-554433221100")
        got = self.obj.echo_guid(GUID)
        self.assertEqual(got, uuid.UUID("ffeeddcc-bbaa-9988-7766-554433221100"))
        self.assertIsInstance(got, uuid.UUID)
        self.logged("call_000_EchoGuid(Guid(%s))" % GUID)
        self.obj.id = GUID
        self.assertEqual(self.obj.id, GUID)
        for bad, name in (("x", "str"), (None, "NoneType"), (GUID.bytes_le, "bytes")):
            with self.subTest(bad=bad):
                with self.assertRaises(TypeError) as cm:
                    self.obj.echo_guid(bad)
                self.assertEqual(str(cm.exception), "can't build Guid from '%s'" % name)

    def test_guid_static_through_its_out_buffer(self):
        script(C + "getsa_Meeting", str(GUID))
        first = K.MEETING
        self.assertEqual(first, GUID)
        script(C + "getsa_Meeting", str(GUID))
        second = self.obj.MEETING
        self.assertEqual(second, first)
        self.assertIsNot(second, first)  # every read asks .NET and makes a new UUID
        self.assertEqual(K.MEETING, uuid.UUID(int=0))  # the stand-in's own value
        self.logged("getsa_Meeting()", "getsa_Meeting()", "getsa_Meeting()")

    def test_single_is_narrowed(self):
        script(C + "call_000_Scale", "0.25")
        self.assertEqual(self.obj.scale(0.1), 0.25)
        self.assertEqual(call_log(), [C + "call_000_Scale(Single(0.1))"])
        self.obj.ratio = 0.1
        self.assertEqual(self.obj.ratio, 0.10000000149011612)
        K.set_default_ratio(2.5)
        self.assertEqual(K.default_ratio, 2.5)
        for call in (lambda: self.obj.scale(1), lambda: setattr(self.obj, "ratio", 48),
                     lambda: K.set_default_ratio(True)):
            with self.assertRaisesRegex(TypeError, r"^can't build 'Single' from '(int|bool)'$"):
                call()
        self.assertEqual(self.obj.ratio, 0.10000000149011612)  # refused values change nothing

    def test_sixteen_and_thirty_two_bit_integers(self):
        script(C + "call_000_Shift", "-32768")
        self.assertEqual(self.obj.shift(-5), -32768)  # sign-extended
        self.obj.month = 65535
        self.assertEqual(self.obj.month, 65535)
        self.obj.period = 4294967295
        self.assertEqual(self.obj.period, 4294967295)  # unsigned: non-negative above 2**31
        script(C + "call_000_Widen", "3000000000")
        self.assertEqual(self.obj.widen(0), 3000000000)
        script(C + "call_000_Narrow", "65535")
        self.assertEqual(self.obj.narrow(65535), 65535)
        self.logged("call_000_Shift(-5)", "set_Month(65535)", "get_Month()", "set_Period(4294967295)", "get_Period()",
                    "call_000_Widen(0)", "call_000_Narrow(65535)")

    def test_integer_refusals(self):
        cases = [
            ("month", 65536, OverflowError, "value too big to convert to 'UInt16'"),
            ("month", -1, OverflowError, None),
            ("month", True, TypeError, "can't build 'UInt16' from 'bool'"),
            ("month", 3.0, TypeError, "can't build 'UInt16' from 'float'"),
            ("period", -1, OverflowError, None),
            ("period", 2 ** 32, OverflowError, "value too big to convert to 'UInt32'"),
            ("period", True, TypeError, "can't build 'UInt32' from 'bool'"),
            ("offset", 32768, OverflowError, "value too big to convert to 'Int16'"),
            ("offset", -32769, OverflowError, "value too small to convert to 'Int16'"),
            ("offset", "1", TypeError, "can't build 'Int16' from 'str'"),
        ]
        for attr, value, error, message in cases:
            with self.subTest(attr=attr, value=value):
                with self.assertRaises(error) as cm:
                    setattr(self.obj, attr, value)
                if message:
                    self.assertEqual(str(cm.exception), message)
        self.assertEqual(call_log(), [])

    def test_decimal(self):
        d = decimal.Decimal("-12.345")
        script(C + "call_000_Round", "-7.5")
        self.assertEqual(self.obj.round(d), decimal.Decimal("-7.5"))
        self.obj.amount = decimal.Decimal("79228162514264337593543950335")
        self.assertEqual(self.obj.amount, decimal.Decimal("79228162514264337593543950335"))
        script(C + "get_Amount", "1.50")
        got = self.obj.amount
        self.assertEqual(got.as_tuple(), decimal.Decimal("1.50").as_tuple())  # the scale is kept
        self.assertEqual(call_log()[0], C + "call_000_Round(Decimal(-12.345))")
        with self.assertRaisesRegex(TypeError, r"^can't build Decimal from 'float'$"):
            self.obj.round(1.5)

    def test_datetimeoffset_results(self):
        clock = datetime.datetime(2021, 3, 4, 5, 6, 7, 800000)
        script(C + "call_000_Stamp", "%d@%d" % (ticks(clock), -5 * 36000000000))
        got = self.obj.stamp()
        self.assertEqual(got, clock.replace(tzinfo=datetime.timezone(datetime.timedelta(hours=-5))))
        self.assertEqual(got.utcoffset(), datetime.timedelta(hours=-5))
        self.assertEqual(self.obj.created, datetime.datetime(1, 1, 1, tzinfo=datetime.timezone.utc))
        self.assertFalse(hasattr(K, "set_created"))
        with self.assertRaises(AttributeError):
            self.obj.created = got  # read-only: no argument form


class ReadyObjects(KindTestCase):
    def test_object_results_are_made_by_dotnet(self):
        cases = [
            ("int:-5", -5), ("uint:3000000000", 3000000000), ("long:1099511627776", 2 ** 40), ("bool:true", True),
            ("double:0.5", 0.5), ("str:abc", "abc"), ("bytes:01-FF", bytearray(b"\x01\xff")),
            ("decimal:1.25", decimal.Decimal("1.25")), ("guid:%s" % GUID, GUID), ("(null)", None),
            ("datetime:%d" % ticks(datetime.datetime(2020, 1, 2)), datetime.datetime(2020, 1, 2)),
        ]
        for text, expected in cases:
            with self.subTest(text=text):
                script(C + "call_000_GetValue", text)
                got = self.obj.get_value()
                self.assertEqual(got, expected)
                self.assertIs(type(got), type(expected))
        self.assertIsNone(self.obj.get_value())  # the stand-in's own null
        script(C + "get_State", "new:Kavrin.Email.ObjectIdentifier")
        state = self.obj.state
        self.assertIs(type(state), email.ObjectIdentifier)  # wrapped by its registered run-time type
        # a .NET object of a type that no module registered: the writer
        # refuses it and frees its handle
        script(C + "get_State", "new:Kavrin.WrpGen.Testing.KindSample")
        with self.assertRaisesRegex(TypeError, "^unknown wrapper type$"):
            self.obj.state
        del state, got
        self.assertHandlesBack()

    def test_bytes_results_are_bytearrays(self):
        for text, expected in (("01-02-FF", bytearray(b"\x01\x02\xff")), ("", bytearray()), ("(null)", None)):
            with self.subTest(text=text):
                script(C + "call_000_GetData", text)
                got = self.obj.get_data()
                self.assertEqual(got, expected)
                self.assertIs(type(got), type(expected))
                script(C + "get_Data", text)
                self.assertEqual(self.obj.data, expected)
        self.assertIsNone(self.obj.data)

    def test_failed_call_drops_the_ready_object(self):
        fail_next(C + "call_000_GetValue")
        with self.assertRaises(RuntimeError) as cm:
            self.obj.get_value()
        self.assertEqual(str(cm.exception), PROXY_ERROR)


class NullableValues(KindTestCase):
    def test_results_none_when_absent_zero_when_zero(self):
        when = datetime.datetime(2020, 5, 6, 7, 8, 9, tzinfo=datetime.timezone.utc)
        cases = [
            ("get_int32", "GetInt32", "(null)", None), ("get_int32", "GetInt32", "0", 0),
            ("get_int32", "GetInt32", "-7", -7), ("get_short", "GetShort", "-2", -2),
            ("get_short", "GetShort", "(null)", None), ("get_boolean", "GetBoolean", "false", False),
            ("get_boolean", "GetBoolean", "(null)", None), ("get_guid", "GetGuid", str(GUID), GUID),
            ("get_guid", "GetGuid", "(null)", None),
            ("get_date_time", "GetDateTime", str(ticks(when.replace(tzinfo=None)) | 1 << 62), when),
            ("get_flags", "GetFlags", "3", B.SampleFlags.FIRST | B.SampleFlags.SECOND),
            ("get_flags", "GetFlags", "(null)", None),
        ]
        for method, entry, text, expected in cases:
            with self.subTest(method=method, text=text):
                script(C + "call_000_" + entry, text)
                got = getattr(self.obj, method)(5) if method != "get_date_time" else self.obj.get_date_time(key=5)
                self.assertEqual(got, expected)
                self.assertIs(type(got), type(expected))
        self.assertIsNone(self.obj.get_int32(1))  # the stand-in's own: no value
        with self.assertRaises(TypeError):
            self.obj.get_date_time(tag=5)

    def test_arguments_pass_flag_and_value(self):
        self.obj.select_folder("INBOX", None)
        self.obj.select_folder("INBOX", read_only=True)
        self.obj.select_folder(name="x", read_only=False)
        self.logged("call_000_SelectFolder('INBOX',null)", "call_000_SelectFolder('INBOX',true)",
                    "call_000_SelectFolder('x',false)")
        with self.assertRaisesRegex(TypeError, r"^can't build bool from 'int'$"):
            self.obj.select_folder("INBOX", 1)

    def test_properties_and_statics(self):
        when = datetime.datetime(2021, 1, 2, 3, 4, 5)
        cases = [("since", when), ("since", None), ("shared", True), ("shared", False), ("shared", None),
                 ("limit", 0), ("limit", -3), ("limit", None)]
        for attr, value in cases:
            with self.subTest(attr=attr, value=value):
                setattr(self.obj, attr, value)
                self.assertEqual(getattr(self.obj, attr), value)
        self.assertEqual(call_log()[:2], [C + "set_Since(DateTime(%d,Unspecified))" % ticks(when), C + "get_Since()"])
        K.set_epoch(when)
        self.assertEqual(K.epoch, when)
        K.set_epoch(None)
        self.assertIsNone(K.epoch)
        for attr, value, message in (("since", "2020", None), ("shared", 0, "can't build bool from 'int'"),
                                     ("limit", 2 ** 31, "value too big to convert to 'Int32'")):
            with self.subTest(attr=attr, value=value):
                with self.assertRaises((TypeError, OverflowError)) as cm:
                    setattr(self.obj, attr, value)
                if message:
                    self.assertEqual(str(cm.exception), message)
        self.assertIsNone(self.obj.limit)


class ByReference(KindTestCase):
    def test_out_list_forms(self):
        script(C + "call_000_TryGetLong/value", "42")
        out = []
        self.assertIs(self.obj.try_get_long(1, out), False)
        self.assertEqual(out, [42])  # appended to an empty list, also when .NET answers False
        keep = [7, "rest"]
        script(C + "call_000_TryGetLong", "true")
        script(C + "call_000_TryGetLong/value", "-9")
        self.assertIs(self.obj.try_get_long(tag=2, value=keep), True)
        self.assertEqual(keep, [-9, "rest"])  # item 0 replaced, the rest left
        none_first = [None]
        self.obj.try_get_long(3, none_first)
        self.assertEqual(none_first, [0])  # None passes no value in; .NET left 0
        self.logged("call_000_TryGetLong(1,0)", "call_000_TryGetLong(2,7)", "call_000_TryGetLong(3,0)")

    def test_refused_holders(self):
        class Sub(list):
            pass
        for value, name in (((), "tuple"), (Sub(), "Sub"), (None, "NoneType"), ("s", "str")):
            with self.subTest(holder=name):
                with self.assertRaises(TypeError) as cm:
                    self.obj.try_get_long(1, value)
                self.assertEqual(str(cm.exception), BYREF % name)
        with self.assertRaisesRegex(TypeError, r"^can't build 'Int64' from 'str'$"):
            self.obj.try_get_long(1, ["x"])
        # in a group the refusal is one of the attempts' messages
        with self.assertRaises(TypeError) as cm:
            self.obj.try_get_string(1, ("a",))
        self.assertEqual(cm.exception.args[0][0], BYREF % "tuple")
        self.assertEqual(call_log(), [])

    def test_failed_call_leaves_the_list(self):
        for method, holder in (("try_get_long", [5]), ("try_get_string", []), ("exist_folder", [None])):
            with self.subTest(method=method):
                before = list(holder)
                fail_next(C + {"try_get_long": "call_000_TryGetLong", "try_get_string": "call_000_TryGetString",
                               "exist_folder": "call_000_ExistFolder"}[method])
                with self.assertRaises(RuntimeError):
                    getattr(self.obj, method)("n" if method == "exist_folder" else 1, holder)
                self.assertEqual(holder, before)

    def test_strings_dates_guids_and_enumerations(self):
        script(C + "call_000_TryGetString/value", "out")
        s = ["in"]
        self.obj.try_get_string(1, s)
        self.assertEqual(s, ["out"])
        s = [None]
        self.obj.try_get_string(1, s, 1252)  # the second attempt
        self.assertEqual(s, [None])  # .NET left its null string
        when = datetime.datetime(2020, 2, 3, 4, 5, 6, tzinfo=datetime.timezone.utc)
        d = [when]
        self.obj.try_get_date_time(1, d)
        self.assertEqual(d, [when])
        g = [GUID]
        self.obj.try_get_guid(1, g)
        self.assertEqual(g, [GUID])
        f = [B.SampleFlags.SECOND]
        script(C + "call_000_TryGetFlags/value", "1")
        self.obj.try_get_flags(1, f)
        self.assertIs(f[0], B.SampleFlags.FIRST)
        utc = ticks(when.replace(tzinfo=None))
        self.logged("call_000_TryGetString(1,'in')", "call_001_TryGetString(1,null,1252)",
                    "call_000_TryGetDateTime(1,DateTime(%d,Utc))" % utc, "call_000_TryGetGuid(1,Guid(%s))" % GUID,
                    "call_000_TryGetFlags(1,2)")
        with self.assertRaises(TypeError) as cm:
            self.obj.try_get_string(1, [5], 0)
        self.assertEqual(cm.exception.args[0][1], "can't build String from 'int'")

    def test_class_value_and_its_pin(self):
        info = []
        script(C + "call_000_ExistFolder/info", "new")
        self.assertIs(self.obj.exist_folder("INBOX", info), False)
        self.assertEqual(len(info), 1)
        self.assertIs(type(info[0]), K)
        given = K()
        holder = [given, "rest"]
        self.obj.exist_folder("INBOX", holder)  # .NET hands the same object back
        self.assertIsNot(holder[0], given)
        self.assertEqual(holder[0], given)
        self.assertEqual(holder[1], "rest")
        script(C + "call_000_ExistFolder/info", "(null)")
        self.obj.exist_folder("INBOX", holder)
        self.assertIsNone(holder[0])
        del info, given, holder
        self.assertHandlesBack()

    def test_no_handle_leaks_when_the_call_fails_after_the_out_value(self):
        # the out value (a new object) is written, then .NET fails making the
        # result: the pinned handle is freed, the list keeps what it had
        holder = []
        script(C + "call_000_ExistFolder/info", "new")
        script(C + "call_000_ExistFolder", "not a bool")
        with self.assertRaises(RuntimeError):
            self.obj.exist_folder("INBOX", holder)
        self.assertEqual(holder, [])
        marker = ["m"]
        script(C + "call_000_ReadNext/fromMarker", "From x")
        script(C + "call_000_ReadNext", "new:No.Such.Type")
        with self.assertRaises(RuntimeError):
            self.obj.read_next(marker)
        self.assertEqual(marker, ["m"])
        self.assertHandlesBack()

    def test_result_first_then_the_out_value(self):
        marker = []
        script(C + "call_000_ReadNext", "new")
        script(C + "call_000_ReadNext/fromMarker", "From a@b")
        got = self.obj.read_next(marker)
        self.assertIs(type(got), K)
        self.assertEqual(marker, ["From a@b"])
        self.assertIsNone(self.obj.read_next([None]))
        del got
        self.assertHandlesBack()


class GenericResultForms(KindTestCase):
    def test_exact_declared_array_type(self):
        script(C + "call_000_Split", "a|b")
        got = self.obj.split("a b")
        self.assertEqual(type(got).__name__, "_ArrayWrapper_CBE911FC")
        self.assertEqual(list(got), ["a", "b"])
        script(C + "get_Parts", "x")
        self.assertEqual(list(self.obj.parts), ["x"])
        script(C + "call_000_Split", "(null)")
        self.assertIsNone(self.obj.split(""))
        del got
        self.assertHandlesBack()

    def test_interface_rule_against_the_record(self):
        cases = [
            # scripted run-time type: interface rule (names), collection record (name_record)
            ("new:Kavrin.WrpGen.Testing.NameList", B.NameList, B.NameList),
            ("new:Kavrin.WrpGen.Testing.PlainList", "_IListWrapper_CBE911FC", B.PlainList),
            ("a|b", "_IListWrapper_CBE911FC", "_IListWrapper_CBE911FC"),
        ]
        for text, iface, record in cases:
            with self.subTest(text=text):
                script(C + "get_Names", text)
                script(C + "get_NameRecord", text)
                for got, expected in ((self.obj.names, iface), (self.obj.name_record, record)):
                    if isinstance(expected, str):
                        self.assertEqual(type(got).__name__, expected)
                    else:
                        self.assertIs(type(got), expected)
                del got
        script(C + "get_Names", "(null)")
        self.assertIsNone(self.obj.names)
        self.assertHandlesBack()

    def test_a_python_object_comes_back_unchanged(self):
        items = ["a", "b"]
        script(C + "call_000_Echo", "argument")
        self.assertIs(self.obj.echo(items), items)
        script(C + "call_000_Echo", "x|y")
        got = self.obj.echo(None)
        self.assertEqual(type(got).__name__, "_IterableWrapper_CBE911FC")
        self.assertEqual(list(got), ["x", "y"])
        del got
        self.assertHandlesBack()


class IterableAndEnumArguments(KindTestCase):
    def test_non_generic_iterable(self):
        self.obj.not_in(None)
        self.obj.not_in([1, "a"])
        self.obj.not_in(x for x in ())
        self.logged("call_000_NotIn(null)", "call_000_NotIn(<python kind 2>)", "call_000_NotIn(<python kind 2>)")
        for value, name in [(5, "int")] + support.NOT_COLLECTIONS:
            with self.subTest(value=value):
                with self.assertRaises(TypeError) as cm:
                    self.obj.not_in(value)
                self.assertEqual(str(cm.exception), "can't build IEnumerable value from '%s'" % name)

    def test_a_str_binds_the_str_attempt(self):
        self.obj.take("abc")
        self.obj.take(["abc"])
        self.obj.take(("a", "b"))
        self.assertEqual([line.split("(")[0] for line in call_log()],
                         [C + "call_001_Take", C + "call_000_Take", C + "call_000_Take"])

    def test_any_enumeration(self):
        value = B.SampleFlags.SECOND._as_uni_enum()  # a System.Enum of kavrin.morrow
        clear_call_log()
        self.obj.matches(value)
        self.logged("call_000_Matches(Enum(Kavrin.WrpGen.Testing.SampleFlags.SECOND))")
        for bad in (B.SampleFlags.SECOND, 2, None):
            with self.subTest(bad=bad):
                with self.assertRaisesRegex(TypeError, r"^can't build Enum value from '%s'$" % type(bad).__name__):
                    self.obj.matches(bad)


if __name__ == "__main__":
    unittest.main()
