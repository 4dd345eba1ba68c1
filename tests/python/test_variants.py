"""Object values end to end: a Python value passed for a parameter of .NET
type Object is classified by the module, and the .NET side decodes the record
as a generated interop method does (handles from the handle table, scalars
through the readers by position, lists and tuples through the collection
callbacks) into a real .NET value, whose type and value it reports.

kavrin._probe.to_clr(obj) runs the classification and hands the record to
Kavrin.WrpGen.Testing.Variants.Describe. With own=True .NET calls the
probe's copy of the callbacks, which knows the probe's sample wrapper types
(needed where a wrapper sits inside a list or tuple).
"""
import datetime
import decimal
import enum
import sys
import unittest
import uuid

import kavrin.email  # noqa: F401  (starts the runtime)
from kavrin import _probe as probe

T = probe.object_types()
SampleBase, SampleValue = T["SampleBase"], T["SampleValue"]

D = decimal.Decimal
LIST = "System.Collections.Generic.List`1[System.Object]"
EPOCH = datetime.datetime(1, 1, 1)


def ticks(delta):
    return (delta // datetime.timedelta(microseconds=1)) * 10


def dt_ticks(value):
    return ticks(value.replace(tzinfo=None) - EPOCH)


class Color(enum.IntEnum):
    RED = 1
    BIG = 2 ** 40


class Perm(enum.IntFlag):
    R = 4
    W = 2


class Shade(enum.Flag):
    DARK = 1


class Text(str):
    pass


class Blob(bytes):
    pass


class Real(float):
    pass


class Row(list):
    pass


class Pair(tuple):
    pass


class Loud(object):
    def __eq__(self, other):
        raise ValueError("no comparison")


def live_handles():
    return probe.live_handles()


class ObjectKinds(unittest.TestCase):
    def test_every_kind_arrives_as_its_dotnet_value(self):
        plus2 = datetime.timezone(datetime.timedelta(hours=2))
        aware = datetime.datetime(2021, 3, 4, 5, 6, 7, 8, tzinfo=plus2)
        naive = datetime.datetime(2020, 1, 2, 3, 4, 5, 123456)
        cases = [
            (None, "null"),
            ("abc", "System.String:abc"),
            ("", "System.String:"),
            (Text("sub"), "System.String:sub"),
            ("smile \U0001F600 caf\u00e9", "System.String:smile \U0001F600 caf\u00e9"),
            (b"\x00\xff", "System.Byte[]:00FF"),
            (b"", "System.Byte[]:"),
            (Blob(b"\x01"), "System.Byte[]:01"),
            (bytearray(b"ab"), "System.Byte[]:6162"),
            (memoryview(b"xyz")[1:], "System.Byte[]:797A"),
            (True, "System.Boolean:True"),
            (False, "System.Boolean:False"),
            (0, "System.Int32:0"),
            (-2 ** 31, "System.Int32:-2147483648"),
            (2 ** 31, "System.Int64:2147483648"),
            (-2 ** 63, "System.Int64:-9223372036854775808"),
            (2 ** 64 - 1, "System.UInt64:18446744073709551615"),
            (Color.RED, "System.Int32:1"),
            (Color.BIG, "System.Int64:1099511627776"),
            (Perm.R | Perm.W, "System.Int32:6"),
            (1.5, "System.Double:1.5"),
            (0.1, "System.Double:0.1"),
            (Real(-2.25), "System.Double:-2.25"),
            (float("inf"), "System.Double:Infinity"),
            (D("1.50"), "System.Decimal:1.50"),
            (D("-79228162514264337593543950335"), "System.Decimal:-79228162514264337593543950335"),
            (D("-2.5").as_tuple(), "System.Decimal:-2.5"),
            (naive, "System.DateTime:ticks=%d:kind=Unspecified" % dt_ticks(naive)),
            (aware, "System.DateTimeOffset:ticks=%d:offset=%d" % (dt_ticks(aware), ticks(datetime.timedelta(hours=2)))),
            (datetime.date(2020, 1, 2),
             "System.DateTime:ticks=%d:kind=Unspecified" % dt_ticks(datetime.datetime(2020, 1, 2))),
            (datetime.time(1, 2, 3, 4),
             "System.DateTime:ticks=%d:kind=Unspecified" % ticks(datetime.timedelta(hours=1, minutes=2, seconds=3,
                                                                                    microseconds=4))),
            (datetime.time(12, 0, tzinfo=plus2),
             "System.DateTimeOffset:ticks=%d:offset=%d" % (ticks(datetime.timedelta(hours=12)),
                                                           ticks(datetime.timedelta(hours=2)))),
            (datetime.timedelta(days=-1, microseconds=5), "System.TimeSpan:ticks=%d" % ticks(
                datetime.timedelta(days=-1, microseconds=5))),
            (uuid.UUID("00112233-4455-6677-8899-aabbccddeeff"),
             "System.Guid:00112233-4455-6677-8899-aabbccddeeff"),
            ([], LIST + ":[]"),
            ((), LIST + ":[]"),
            ([1, "a", None, [2.5]], LIST + ":[System.Int32:1, System.String:a, null, %s:[System.Double:2.5]]" % LIST),
            ((1, (True, b"x")), LIST + ":[System.Int32:1, %s:[System.Boolean:True, System.Byte[]:78]]" % LIST),
        ]
        for obj, expected in cases:
            with self.subTest(obj=obj):
                self.assertEqual(probe.to_clr(obj), expected)

    def test_wrappers_arrive_as_the_dotnet_objects_themselves(self):
        ref, value = SampleBase(7), SampleValue(8)
        before = live_handles()
        self.assertEqual(probe.to_clr(ref), "Kavrin.WrpGen.Testing.SampleBase:SampleBase#7")
        self.assertEqual(probe.to_clr(value), "Kavrin.WrpGen.Testing.SampleValue:SampleValue#8")
        # inside a list (borrowed items) and a tuple (items given out by the
        # sequence callback): the references .NET was handed are all released
        items = [ref, (value, ref)]
        counts = (sys.getrefcount(ref), sys.getrefcount(value))
        for _ in range(20):
            self.assertEqual(probe.to_clr(items, True),
                             "%s:[Kavrin.WrpGen.Testing.SampleBase:SampleBase#7, %s:[Kavrin.WrpGen.Testing.SampleValue:"
                             "SampleValue#8, Kavrin.WrpGen.Testing.SampleBase:SampleBase#7]]" % (LIST, LIST))
        self.assertEqual((sys.getrefcount(ref), sys.getrefcount(value)), counts)
        self.assertEqual(live_handles(), before)

    def test_unsupported_objects_raise_the_type_error(self):
        unsupported = [object(), {}, set(), Row([1]), Pair((1,)), Shade.DARK, Loud(), SampleBase]
        for obj in unsupported:
            with self.subTest(obj=obj):
                with self.assertRaisesRegex(TypeError, "^unknown variant type$"):
                    probe.to_clr(obj)
        with self.assertRaisesRegex(TypeError, "^'kavrin._probe.SampleBase' object holds no .NET object"):
            probe.to_clr(SampleBase.__new__(SampleBase))

    def test_an_item_dotnet_cannot_read_fails_the_call_that_entered_dotnet(self):
        # the error is raised inside a collection callback during the .NET
        # call and stays pending for the caller
        cases = [
            ([1, object()], TypeError, "^unknown variant type$"),
            ((1, (2, Row())), TypeError, "^unknown variant type$"),
            ([2 ** 64], TypeError, "^can't build integer value from 'int'$"),
        ]
        for obj, error, message in cases:
            with self.subTest(obj=obj):
                with self.assertRaisesRegex(error, message):
                    probe.to_clr(obj)

    def test_containers_and_items_keep_their_reference_counts(self):
        text, number, blob = "tx" * 3, 10 ** 30 // 10 ** 20, bytearray(b"q")
        inner = [text]
        outer_list = [inner, number, blob, (text, number)]
        outer_tuple = (inner, number, blob, outer_list)
        watched = [text, number, blob, inner, outer_list, outer_tuple]
        before = [sys.getrefcount(o) for o in watched]
        for _ in range(50):
            probe.to_clr(outer_list)
            probe.to_clr(outer_tuple)
            with self.assertRaises(TypeError):
                probe.to_clr((text, number, object()))
        self.assertEqual([sys.getrefcount(o) for o in watched], before)

    # A list or tuple that contains itself, and one nested just too deep:
    # .NET stops reading (it would overflow its stack and end the process)
    # and reports RecursionError; nothing keeps a reference.
    NESTED = r"""
import sys
import kavrin.email, kavrin._probe as probe

def nested(depth):
    top = inner = []
    for _ in range(depth - 1):
        inner.append([])
        inner = inner[0]
    return top

looped = [1]
looped.append(looped)
through_tuple = ([],)
through_tuple[0].append(through_tuple)
out = []
for value in (looped, through_tuple, nested(101)):
    before = sys.getrefcount(value)
    try:
        probe.to_clr(value)
    except RecursionError as e:
        out.append([isinstance(e, RuntimeError), str(e), sys.getrefcount(value) - before])
print(repr(out))
print(probe.to_clr(nested(100)).count("List"))
"""

    def test_endless_nesting_is_a_recursion_error(self):
        import support
        result = support.run_python(self.NESTED)
        self.assertEqual(result.returncode, 0, result)
        message = ("Proxy error(System.InsufficientExecutionStackException): "
                   "the object value is nested more than 100 lists or tuples deep")
        self.assertEqual(result.stdout.splitlines(), [repr([[True, message, 0]] * 3), "100"])


if __name__ == "__main__":
    unittest.main()
