"""Scalar values between Python and .NET: strings, characters, bytes,
integers, Boolean, floating point, decimals and GUIDs, in both directions.

kavrin._probe runs the module's own converters and hands the records to the
test entries of the interop assembly (Kavrin.WrpGen.Testing.Values), which
make the real .NET value and describe it, make it again in Python through the
writers and builders, or read Python objects through the reader callbacks.
"""
import contextlib
import decimal
import enum
import io
import pathlib
import struct
import sys
import time
import unittest
import uuid

from kavrin import _probe

D = decimal.Decimal


def utf16_hex(text):
    data = text.encode("utf-16-le", "surrogatepass")
    return "".join("%04X" % struct.unpack("<H", data[i:i + 2]) for i in range(0, len(data), 2))


def double_bits(value):
    return "%016X" % struct.unpack("<Q", struct.pack("<d", value))


def single_bits(value):
    return "%08X" % struct.unpack("<I", struct.pack("<f", value))


class Color(enum.IntEnum):
    RED = 1
    BIG = 2 ** 40


class Perm(enum.IntFlag):
    R = 4
    W = 2


class PlainInt(int):
    pass


class Text(str):
    pass


class Real(float):
    pass


class IntegerConverters(unittest.TestCase):
    RANGES = [
        ("SByte", -128, 127), ("Byte", 0, 255), ("Int16", -32768, 32767), ("UInt16", 0, 65535),
        ("Int32", -2 ** 31, 2 ** 31 - 1), ("UInt32", 0, 2 ** 32 - 1),
        ("Int64", -2 ** 63, 2 ** 63 - 1), ("UInt64", 0, 2 ** 64 - 1),
    ]

    def test_bounds_reach_dotnet_and_come_back(self):
        for kind, low, high in self.RANGES:
            for value in (low, high, -1 if low < 0 else 1, 0):
                with self.subTest(kind=kind, value=value):
                    self.assertEqual(_probe.echo(kind, value), str(value))
                    back = _probe.roundtrip(kind, value)
                    self.assertIs(type(back), int)
                    self.assertEqual(back, value)

    def test_out_of_range_is_refused_never_cut(self):
        narrow = [r for r in self.RANGES if r[0] not in ("Int64", "UInt64")]
        for kind, low, high in narrow:
            with self.subTest(kind=kind, side="above"):
                with self.assertRaises(OverflowError) as cm:
                    _probe.echo(kind, high + 1)
                self.assertEqual(str(cm.exception), "value too big to convert to '%s'" % kind)
            if low < 0:
                with self.subTest(kind=kind, side="below"):
                    with self.assertRaises(OverflowError) as cm:
                        _probe.echo(kind, low - 1)
                    self.assertEqual(str(cm.exception), "value too small to convert to '%s'" % kind)
        # Python's own errors: negative unsigned values and values beyond 64 bits
        for kind, value in [("Byte", -1), ("UInt16", -1), ("UInt32", -1), ("UInt64", -1),
                            ("UInt64", 2 ** 64), ("Int64", 2 ** 63), ("Int64", -2 ** 63 - 1),
                            ("Int32", 2 ** 64), ("SByte", -2 ** 70)]:
            with self.subTest(kind=kind, value=value):
                self.assertRaises(OverflowError, _probe.echo, kind, value)

    def test_only_int_and_integer_enumeration_members(self):
        self.assertEqual(_probe.echo("Int32", Color.RED), "1")
        self.assertEqual(_probe.echo("Int64", Color.BIG), str(2 ** 40))
        self.assertEqual(_probe.echo("Byte", Perm.R | Perm.W), "6")
        self.assertEqual(_probe.roundtrip("UInt16", Perm.W), 2)
        for kind in ("SByte", "Int32", "UInt32", "Int64", "UInt64"):
            for value, type_name in [(True, "bool"), (1.0, "float"), ("1", "str"), (None, "NoneType"),
                                     (PlainInt(3), "PlainInt")]:
                with self.subTest(kind=kind, value=value):
                    with self.assertRaises(TypeError) as cm:
                        _probe.echo(kind, value)
                    self.assertEqual(str(cm.exception), "can't build '%s' from '%s'" % (kind, type_name))

    def test_an_enumeration_member_out_of_range_is_refused(self):
        with self.assertRaises(OverflowError) as cm:
            _probe.echo("Int32", Color.BIG)
        self.assertEqual(str(cm.exception), "value too big to convert to 'Int32'")


class BooleanAndFloat(unittest.TestCase):
    def test_boolean_takes_only_bool(self):
        self.assertEqual(_probe.echo("Boolean", True), "1")
        self.assertEqual(_probe.echo("Boolean", False), "0")
        self.assertIs(_probe.roundtrip("Boolean", True), True)
        self.assertIs(_probe.roundtrip("Boolean", False), False)
        for value, type_name in [(1, "int"), (0, "int"), (None, "NoneType"), (Perm.R, "Perm")]:
            with self.subTest(value=value):
                with self.assertRaises(TypeError) as cm:
                    _probe.echo("Boolean", value)
                self.assertEqual(str(cm.exception), "can't build bool from '%s'" % type_name)

    def test_double_keeps_every_bit(self):
        for value in (0.0, -0.0, 1.5, -1e308, 5e-324, float("inf"), float("-inf"), Real(2.25)):
            with self.subTest(value=value):
                self.assertEqual(_probe.echo("Double", value), double_bits(value))
                back = _probe.roundtrip("Double", value)
                self.assertIs(type(back), float)
                self.assertEqual(double_bits(back), double_bits(value))
        self.assertEqual(_probe.echo("Double", float("nan")), double_bits(float("nan")))

    def test_single_is_narrowed_with_infinities_beyond_its_range(self):
        for value, expected in [(0.1, single_bits(0.1)), (1e39, "7F800000"), (-1e39, "FF800000"),
                                (3.4028235e38, "7F7FFFFF"), (1e-50, "00000000")]:
            with self.subTest(value=value):
                self.assertEqual(_probe.echo("Single", value), expected)
        self.assertEqual(_probe.roundtrip("Single", 0.1), struct.unpack("<f", struct.pack("<f", 0.1))[0])

    def test_floating_point_takes_only_float(self):
        for kind in ("Double", "Single"):
            for value, type_name in [(1, "int"), (True, "bool"), (D("1.5"), "decimal.Decimal"), ("1", "str")]:
                with self.subTest(kind=kind, value=value):
                    with self.assertRaises(TypeError) as cm:
                        _probe.echo(kind, value)
                    self.assertEqual(str(cm.exception), "can't build '%s' from '%s'" % (kind, type_name))


class Strings(unittest.TestCase):
    def test_text_reaches_dotnet_in_its_own_width(self):
        # unpaired surrogates, which a str and a .NET string can both hold, included
        for text, width in [("", 1), ("abc", 1), ("caf\xe9", 1), ("\u0109a", 2), ("\uffff", 2),
                            ("a\U0001F600b", 4), (Text("sub"), 1), (Text("\u0109"), 2), ("\ud800", 2),
                            ("x\udfff\ud800y", 2), ("\udc00\U0001F600\ud83d", 4)]:
            with self.subTest(text=ascii(text)):
                units = text.encode("utf-16-le", "surrogatepass")
                self.assertEqual(_probe.echo("String", text),
                                 "String:len=%d:%s:w%d" % (len(units) // 2, utf16_hex(text), width))
                back = _probe.roundtrip("String", text)
                self.assertIs(type(back), str)
                self.assertEqual(back, text)

    def test_none_is_a_null_string(self):
        self.assertEqual(_probe.echo("String", None), "String:null")
        self.assertIsNone(_probe.roundtrip("String", None))

    def test_non_str_is_refused(self):
        for value, type_name in [(b"abc", "bytes"), (bytearray(b"a"), "bytearray"), (1, "int"),
                                 (pathlib.PurePosixPath("/x"), "PurePosixPath")]:
            with self.subTest(value=value):
                with self.assertRaises(TypeError) as cm:
                    _probe.echo("String", value)
                self.assertEqual(str(cm.exception), "can't build String from '%s'" % type_name)

    def test_strings_made_by_dotnet(self):
        self.assertEqual(_probe.make("String", 0), "")
        self.assertEqual(_probe.make("String", 3), "\ufeffmark")  # the byte-order mark stays
        self.assertEqual(_probe.make("String", 4), "smile \U0001F600")
        self.assertIsNone(_probe.make("String", 5))
        self.assertEqual(_probe.make("String", 2), "bad \ud800 text")  # a lone surrogate stays

    def test_unraisable_builder_leaves_no_error_pending(self):
        seen = []
        hook = getattr(sys, "unraisablehook", None)
        if hook is not None:
            sys.unraisablehook = seen.append
        err = io.StringIO()
        try:
            with contextlib.redirect_stderr(err):
                self.assertEqual(_probe.make("StringUnraisable", 2), "bad \ud800 text")
                self.assertEqual(_probe.make("StringUnraisable", 6), "caf\xe9")
        finally:
            if hook is not None:
                sys.unraisablehook = hook
        self.assertEqual((seen, err.getvalue()), ([], ""))

    def test_reader_callback(self):
        self.assertEqual(_probe.read("String", "a\U0001F600"), "String:len=3:0061D83DDE00:w4")
        self.assertEqual(_probe.read("String", Text("")), "String:len=0::w1")


class Paths(unittest.TestCase):
    def test_str_bytes_and_path_like(self):
        for value, text in [("/tmp/a", "/tmp/a"), (b"/tmp/b", "/tmp/b"),
                            (pathlib.PurePosixPath("/tmp/c"), "/tmp/c"), (Text("/d"), "/d")]:
            with self.subTest(value=value):
                self.assertEqual(_probe.roundtrip("Path", value), text)
        self.assertEqual(_probe.echo("Path", None), "String:null")

    def test_decoder_errors_are_kept(self):
        with self.assertRaises(TypeError):
            _probe.echo("Path", 5)
        with self.assertRaises(ValueError):
            _probe.echo("Path", b"a\0b")


class Characters(unittest.TestCase):
    def test_one_code_unit(self):
        for ch in ("A", "\xe9", "\u0109", "\uffff", Text("z"), "\ud800", "\udfff"):
            with self.subTest(ch=ascii(ch)):
                self.assertEqual(_probe.echo("Char", ch), "Char:%04X" % ord(ch))
                self.assertEqual(_probe.roundtrip("Char", ch), ch)

    def test_other_lengths_and_types_are_refused(self):
        for value in ("AB", "", "\U0001F600"):
            with self.subTest(value=value):
                with self.assertRaises(TypeError) as cm:
                    _probe.echo("Char", value)
                self.assertEqual(str(cm.exception), "string must contain one UTF-16 code unit")
        for value, type_name in [(65, "int"), (b"A", "bytes"), (None, "NoneType")]:
            with self.subTest(value=value):
                with self.assertRaises(TypeError) as cm:
                    _probe.echo("Char", value)
                self.assertEqual(str(cm.exception), "can't build Char from '%s'" % type_name)

    def test_code_units_of_a_str(self):
        for text in ("abc", "", "a\U0001F600", "\u0109", "\udc00a\ud800"):
            with self.subTest(text=ascii(text)):
                count = len(text.encode("utf-16-le", "surrogatepass")) // 2
                self.assertEqual(_probe.read("UnicodeBytes", text), "count=%d:%s" % (count, utf16_hex(text)))
        with self.assertRaises(TypeError) as cm:
            _probe.read("UnicodeBytes", 3)
        self.assertEqual(str(cm.exception), "can't build Char from 'int'")


class ByteArrays(unittest.TestCase):
    def test_bytes_like_objects(self):
        data = bytes(range(250, 256)) + b"\0ab"
        for value in (data, bytearray(data), memoryview(data), memoryview(b"xx" + data)[2:], b""):
            with self.subTest(value=value):
                raw = bytes(value)
                self.assertEqual(_probe.echo("Bytes", value), "Bytes:len=%d:%s" % (len(raw), raw.hex().upper()))
                back = _probe.roundtrip("Bytes", value)
                self.assertIs(type(back), bytearray)
                self.assertEqual(back, raw)
        self.assertEqual(_probe.echo("Bytes", None), "Bytes:null")
        self.assertIsNone(_probe.roundtrip("Bytes", None))

    def test_refusals(self):
        for value, type_name in [("abc", "str"), (5, "int"), ([1], "list")]:
            with self.subTest(value=value):
                with self.assertRaises(TypeError) as cm:
                    _probe.echo("Bytes", value)
                self.assertEqual(str(cm.exception), "can't build byte[] from '%s'" % type_name)
        with self.assertRaises(BufferError) as cm:
            _probe.echo("Bytes", memoryview(b"abcdef")[::2])
        self.assertEqual(str(cm.exception), "can't get internal buffer")

    def test_non_contiguous_buffer_is_refused_and_released(self):
        (type_name, error), released = _probe.strided_bytes()
        self.assertEqual((type_name, str(error)), ("BufferError", "buffer is not contiguous"))
        self.assertTrue(released)

    def test_buffer_callbacks(self):
        buf = bytearray(b"xyz")
        self.assertEqual(_probe.read("Buffer", buf), "80:Bytes:len=3:78797A")
        buf.append(1)  # the buffer was released: the bytearray can be resized again
        with self.assertRaises(BufferError) as cm:
            _probe.read("Buffer", "text")
        self.assertEqual(str(cm.exception), "can't get internal buffer")


class Decimals(unittest.TestCase):
    PLACES28 = "0." + "0" * 27

    def test_values_dotnet_receives(self):
        # (Python value, .NET ToString | scale | sign)
        cases = [
            (D("1.5"), "1.5|1|0"),
            (D("-1.50"), "-1.50|2|1"),
            (D("-0.00"), "0|0|0"),
            (D("0E+5"), "0|0|0"),
            (D("12E+3"), "12000|0|0"),
            (D("1E+28"), "1" + "0" * 28 + "|0|0"),
            (D("79228162514264337593543950335"), "79228162514264337593543950335|0|0"),
            (D("-79228162514264337593543950335"), "-79228162514264337593543950335|0|1"),
            # 28 places at most, the first dropped digit rounds half to even
            (D(self.PLACES28 + "85"), "0." + "0" * 27 + "8|28|0"),
            (D(self.PLACES28 + "86"), "0." + "0" * 27 + "9|28|0"),
            (D(self.PLACES28 + "75"), "0." + "0" * 27 + "8|28|0"),
            (D(self.PLACES28 + "851"), "0." + "0" * 27 + "8|28|0"),  # only the first dropped digit decides
            (D("5E-29"), "0|0|0"),
            (D("6E-29"), self.PLACES28 + "1|28|0"),
            (D("1E-40"), "0|0|0"),
            # 29 significant digits at most, rounded on the 30th
            (D("12.3456789012345678901234567895"), "12.345678901234567890123456790|27|0"),
            (D("12.3456789012345678901234567885"), "12.345678901234567890123456788|27|0"),
            # beyond 96 bits at the 29th digit: one decimal place less
            (D("9" * 28 + ".9"), "1" + "0" * 28 + "|0|0"),
            (D("7922816251426433759354395033.55"), "7922816251426433759354395034|0|0"),
            (decimal.DecimalTuple(1, (1, 5), -1), "-1.5|1|1"),
            (decimal.DecimalTuple(0, (0, 0, 4, 2), 0), "42|0|0"),
        ]
        for value, expected in cases:
            with self.subTest(value=value):
                self.assertEqual(_probe.echo("Decimal", value), expected)

    def test_refusals(self):
        cases = [
            (D("1E+29"), OverflowError, "value too large for .Net decimal"),
            (D("12E+28"), OverflowError, "value too large for .Net decimal"),
            (D("79228162514264337593543950336"), OverflowError, "value too large for .Net decimal"),
            (D("inf"), OverflowError, "value too large for .Net 'Decimal'"),
            (D("-inf"), OverflowError, "value too large for .Net 'Decimal'"),
            (D("nan"), OverflowError, "value is not a number"),
            (D("snan"), OverflowError, "value is not a number"),
            ("1.5", TypeError, "can't build Decimal from 'str'"),
            (1.5, TypeError, "can't build Decimal from 'float'"),
            (1, TypeError, "can't build Decimal from 'int'"),
            (decimal.DecimalTuple(0, (1,), "x"), TypeError, "can't build 'Decimal' from exponent value 'x'"),
            (decimal.DecimalTuple(0, (1,), 1.5), TypeError, "unknown exponent type 'float'"),
            (decimal.DecimalTuple(0, (1, 12), 0), ValueError, "coefficient must be a tuple of digits"),
            (decimal.DecimalTuple(2, (1,), 0), ValueError, "sign must be an integer with the value 0 or 1"),
        ]
        for value, error, message in cases:
            with self.subTest(value=value):
                with self.assertRaises(error) as cm:
                    _probe.echo("Decimal", value)
                self.assertEqual(str(cm.exception), message)

    def test_huge_exponents_are_decided_at_once(self):
        start = time.monotonic()
        for exponent in (10 ** 17, 10 ** 30):
            with self.subTest(exponent=exponent):
                with self.assertRaises(OverflowError):
                    _probe.echo("Decimal", decimal.DecimalTuple(0, (1,), exponent))
                self.assertEqual(_probe.echo("Decimal", decimal.DecimalTuple(0, (0,), exponent)), "0|0|0")
                self.assertEqual(_probe.echo("Decimal", decimal.DecimalTuple(0, (1,), -exponent)), "0|0|0")
        self.assertLess(time.monotonic() - start, 1.0)

    def test_decimals_made_by_dotnet(self):
        for text, parts in [("0.000", (0, (0,), -3)), ("-1.5", (1, (1, 5), -1)), ("42", (0, (4, 2), 0)),
                            ("79228162514264337593543950335", (0, tuple(map(int, "79228162514264337593543950335")), 0)),
                            ("-0.0000000000000000000000000001", (1, (1,), -28))]:
            with self.subTest(text=text):
                value = _probe.make("Decimal", text)
                self.assertIs(type(value), D)
                self.assertEqual(tuple(value.as_tuple()), parts)

    def test_round_trip_and_readers(self):
        for value in (D("1.5"), D("-0.001"), D("123456789.987654321"), D("-79228162514264337593543950335")):
            with self.subTest(value=value):
                back = _probe.roundtrip("Decimal", value)
                self.assertEqual(back.as_tuple(), value.as_tuple())
                self.assertEqual(_probe.read("Decimal", value), _probe.echo("Decimal", value))
                self.assertEqual(_probe.read("DecimalTuple", value.as_tuple()), _probe.echo("Decimal", value))


SAMPLE_TEXT = "00112233-4455-6677-8899-aabbccddeeff"
SAMPLE_BYTES = uuid.UUID(SAMPLE_TEXT).bytes_le


class Guids(unittest.TestCase):
    SAMPLE = uuid.UUID("00112233-4455-6677-8899-aabbccddeeff")

    def test_uuid_round_trip(self):
        for value in (self.SAMPLE, uuid.UUID(int=0), uuid.UUID(int=2 ** 128 - 1), uuid.uuid4()):
            with self.subTest(value=value):
                # .NET's Guid shows the same text as the UUID: bytes_le order
                self.assertEqual(_probe.echo("Guid", value), str(value))
                back = _probe.roundtrip("Guid", value)
                self.assertIs(type(back), uuid.UUID)
                self.assertEqual(back.bytes_le, value.bytes_le)
                self.assertEqual(_probe.read("Guid", value), str(value))

    def test_guids_made_by_dotnet(self):
        self.assertEqual(_probe.make("Guid", "00112233-4455-6677-8899-aabbccddeeff"), self.SAMPLE)

    def test_refusals(self):
        for value, type_name in [(SAMPLE_TEXT, "str"), (SAMPLE_BYTES, "bytes"), (None, "NoneType")]:
            with self.subTest(value=value):
                with self.assertRaises(TypeError) as cm:
                    _probe.echo("Guid", value)
                self.assertEqual(str(cm.exception), "can't build Guid from '%s'" % type_name)

    def test_uuid_type_follows_the_loaded_module(self):
        # kept while uuid is loaded; while it is blocked both directions fail
        # with the import error, and work again once it is back
        saved = sys.modules["uuid"]
        sys.modules["uuid"] = None
        try:
            self.assertRaises(ImportError, _probe.echo, "Guid", self.SAMPLE)
            self.assertRaises(ImportError, _probe.make, "Guid", SAMPLE_TEXT)
        finally:
            sys.modules["uuid"] = saved
        self.assertEqual(_probe.echo("Guid", self.SAMPLE), SAMPLE_TEXT)
        self.assertEqual(_probe.make("Guid", SAMPLE_TEXT), self.SAMPLE)

    def test_uuid_subclass_with_a_bad_bytes_le(self):
        class Short(uuid.UUID):
            @property
            def bytes_le(self):
                return b"short"

        with self.assertRaises(ValueError):
            _probe.echo("Guid", Short(int=1))
        with self.assertRaises(ValueError):
            _probe.read("Guid", Short(int=1))


class NumberReaders(unittest.TestCase):
    def test_integer_reader_reports_the_dotnet_type(self):
        for value, expected in [(5, "Int32:5"), (-2 ** 31, "Int32:-2147483648"), (2 ** 31, "Int64:2147483648"),
                                (2 ** 40, "Int64:1099511627776"), (-2 ** 63, "Int64:-9223372036854775808"),
                                (2 ** 63, "UInt64:9223372036854775808"), (2 ** 64 - 1, "UInt64:18446744073709551615"),
                                (Color.RED, "Int32:1")]:
            with self.subTest(value=value):
                self.assertEqual(_probe.read("Integer", value), expected)
        for value, type_name in [(2 ** 64, "int"), (-2 ** 63 - 1, "int"), (1.5, "float")]:
            with self.subTest(value=value):
                with self.assertRaises(TypeError) as cm:
                    _probe.read("Integer", value)
                self.assertEqual(str(cm.exception), "can't build integer value from '%s'" % type_name)

    def test_bool_and_double_readers(self):
        self.assertEqual(_probe.read("Bool", True), "True")
        self.assertEqual(_probe.read("Bool", False), "False")
        self.assertEqual(_probe.read("Double", 1.5), double_bits(1.5))
        self.assertEqual(_probe.read("Double", Real(-0.0)), double_bits(-0.0))
        with self.assertRaises(TypeError):
            _probe.read("Double", "x")


class ReferenceCounts(unittest.TestCase):
    def test_conversions_leave_the_arguments_alone(self):
        cases = [
            ("Int32", Color.RED), ("UInt64", 2 ** 64 - 1), ("Double", 1.25), ("String", "refcount text"),
            ("String", Text("sub")), ("Path", b"/tmp/refcount"), ("Char", "x"), ("Bytes", bytearray(b"abc")),
            ("Bytes", b"refcount bytes"), ("Decimal", D("-12.345")), ("Guid", uuid.UUID(int=12345)),
        ]
        for kind, value in cases:
            with self.subTest(kind=kind, value=value):
                for _ in range(3):  # warm-up: caches and interned names
                    _probe.echo(kind, value)
                    _probe.roundtrip(kind, value)
                before = sys.getrefcount(value)
                for _ in range(200):
                    _probe.echo(kind, value)
                    _probe.roundtrip(kind, value)
                self.assertEqual(sys.getrefcount(value), before)

    def test_readers_and_refusals_leave_the_arguments_alone(self):
        cases = [("read", "String", "abc"), ("read", "UnicodeBytes", "abc"), ("read", "Buffer", b"abc"),
                 ("read", "Decimal", D("1.5")), ("read", "Guid", uuid.UUID(int=7)),
                 ("echo", "Decimal", D("1E+40")), ("echo", "Int32", 2 ** 40), ("echo", "Char", "AB")]
        for func, kind, value in cases:
            with self.subTest(kind=kind, value=value):
                call = getattr(_probe, func)

                def run():
                    try:
                        call(kind, value)
                    except (OverflowError, TypeError):
                        pass
                for _ in range(3):
                    run()
                before = sys.getrefcount(value)
                for _ in range(200):
                    run()
                self.assertEqual(sys.getrefcount(value), before)


if __name__ == "__main__":
    unittest.main()
