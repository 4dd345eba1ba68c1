"""The generic list and collection wrappers of the system element types:
_IListWrapper_<tag> (String CBE911FC, Object F372CE9B, DateTime 9F8DCB2C)
and _IColWrapper_E7C32114 (Int64), run against a Python list holding the
same data, their element forms, the IList<Object> argument converter, the
cast methods and a missing entry of a generic interop class.

The .NET instances come from Kavrin.WrpGen.Testing.GenericLists
(probe.new_generic_collection(kind, items)): 0 List<string>, 1 List<int>,
2 List<DateTime> (items given as ticks | kind << 62), 3 List<object>,
4 List<long>; probe.describe_generic reads the items on the .NET side.
"""
import datetime
import os
import time
import unittest

import kavrin.email
import kavrin._probe as probe

import support
from support import call_log, clear_call_log, clear_faults

T = probe.generic_list_types()
STR = T["_IListWrapper_CBE911FC"]
OBJ = T["_IListWrapper_F372CE9B"]
DATES = T["_IListWrapper_9F8DCB2C"]
LONGS = T["_IColWrapper_E7C32114"]


def make(kind, items, cls):
    return probe.wrap_collection(probe.new_generic_collection(kind, list(items)), cls)


def contents(wrapper):
    return probe.describe_generic(wrapper)


def _setitem(k, v):
    def op(s):
        s[k] = v
    return op


def _delitem(k):
    def op(s):
        del s[k]
    return op


def _iadd(o):
    def op(s):
        s += o
        return s
    return op


def _imul(n):
    def op(s):
        s *= n
        return s
    return op


class GenericTestCase(support.HandleChecks, unittest.TestCase):
    def setUp(self):
        clear_faults()
        self.note_handles()


# The behaviour table of the collection wrappers, against a Python list.
OPS = [
    ("len", len), ("index 0", lambda s: s[0]), ("index -1", lambda s: s[-1]), ("index 9", lambda s: s[9]),
    ("index -9", lambda s: s[-9]), ("index 2**40", lambda s: s[2 ** 40]), ("slice", lambda s: s[1:]),
    ("slice step", lambda s: s[::-2]), ("slice big", lambda s: s[-2 ** 40:2 ** 40]), ("concat", lambda s: s + ["x"]),
    ("concat tuple", lambda s: s + ("x",)), ("concat bad", lambda s: s + 5), ("repeat", lambda s: s * 2),
    ("repeat 0", lambda s: s * 0), ("repeat -1", lambda s: s * -1), ("copy", lambda s: s.copy()),
    ("in", lambda s: "b" in s), ("not in", lambda s: "q" in s), ("count", lambda s: s.count("a")),
    ("index", lambda s: s.index("c")), ("index absent", lambda s: s.index("q")),
    ("index bounds", lambda s: s.index("a", 1)), ("index far start", lambda s: s.index("a", 2 ** 40)),
    ("index neg start", lambda s: s.index("c", -1)), ("set", _setitem(1, "B")), ("set -1", _setitem(-1, "Z")),
    ("set out", _setitem(7, "B")), ("del", _delitem(0)), ("del -1", _delitem(-1)), ("del out", _delitem(5)),
    ("del slice", _delitem(slice(None, None, 2))), ("del slice neg", _delitem(slice(None, None, -2))),
    ("del empty slice", _delitem(slice(5, 9))), ("set slice", _setitem(slice(0, 2), ["x", "y", "z"])),
    ("set ext slice", _setitem(slice(None, None, 2), ["p", "q"])),
    ("set ext slice bad", _setitem(slice(None, None, 2), ["p"])), ("insert", lambda s: s.insert(1, "n")),
    ("insert neg", lambda s: s.insert(-1, "n")), ("insert far", lambda s: s.insert(2 ** 40, "n")),
    ("append", lambda s: s.append("n")), ("extend", lambda s: s.extend(["m", "n"])),
    ("extend gen", lambda s: s.extend(c for c in "mn")), ("extend bad", lambda s: s.extend(5)),
    ("iadd", _iadd(["m"])), ("imul", _imul(2)), ("imul 0", _imul(0)), ("pop", lambda s: s.pop()),
    ("pop 0", lambda s: s.pop(0)), ("pop -2", lambda s: s.pop(-2)), ("pop out", lambda s: s.pop(9)),
    ("remove", lambda s: s.remove("a")), ("remove absent", lambda s: s.remove("q")),
    ("clear", lambda s: s.clear()), ("reverse", lambda s: s.reverse()), ("sort", lambda s: s.sort()),
    ("sort rev", lambda s: s.sort(reverse=True)), ("self slice", lambda s: s.__setitem__(slice(None, None, -1), s)),
]


# Where the wrappers answer as the system does rather than as a list: the
# right operand of + may be any iterable, slice assignment never resizes, and
# the texts of index, assignment and extend.
DIFFERENT = {
    "concat tuple": ("ok", ["c", "a", "b", "a", "x"]),
    "concat bad": ("ValueError", "argument must be iterable or sequence"),
    "extend bad": ("ValueError", "argument must be iterable or sequence"),
    "index absent": ("ValueError", "value is not in list"),
    "index far start": ("ValueError", "value is not in list"),
    "index neg start": ("ValueError", "value is not in list"),
    "set out": ("IndexError", "list index out of range"),
    "del out": ("IndexError", "list index out of range"),
    "set slice": ("ValueError", "attempt to assign sequence of size 3 to extended slice of size 2"),
}
UNCHANGED = ("concat bad", "extend bad", "set slice", "set out", "del out")


def outcome(op, target):
    try:
        result = op(target)
    except Exception as e:  # the exception type and text are the behaviour
        return type(e).__name__, str(e)
    if result is target:
        return "self"
    return "ok", result


class StringListAgainstList(GenericTestCase):
    ITEMS = ["c", "a", "b", "a"]

    def test_table(self):
        for name, op in OPS:
            with self.subTest(name):
                ref = list(self.ITEMS)
                s = make(0, self.ITEMS, STR)
                expected = outcome(op, ref)
                if name in UNCHANGED:
                    ref = list(self.ITEMS)
                got = outcome(op, s)
                self.assertEqual(got, DIFFERENT.get(name, expected))
                self.assertEqual(contents(s), repr(ref))
                del s
        self.assertHandlesBack()

    def test_element_form_and_refusals(self):
        s = make(0, ["a", None], STR)
        self.assertIs(s[1], None)
        self.assertEqual(s.pop(), None)
        with self.assertRaisesRegex(TypeError, "can't build String from 'int'"):
            s.append(5)
        with self.assertRaisesRegex(TypeError, "can't build String from 'int'"):
            5 in s
        self.assertEqual(contents(s), "['a']")


class ObjectAndDateTimeLists(GenericTestCase):
    def test_object_items_cross_by_value(self):
        o = make(3, [1, "x", None, 2.5], OBJ)
        self.assertEqual(o[:], [1, "x", None, 2.5])
        o[0] = True
        o.append(-3)
        self.assertEqual(o.count(None), 1)
        self.assertEqual(o.index("x"), 1)
        self.assertEqual(contents(o), "[True, 'x', None, 2.5, -3]")

    def test_datetime_every_kind(self):
        ticks = 637134338450000000  # 2020-01-01 00:04:05
        d = make(2, [ticks, ticks | (1 << 62), (ticks | (2 << 62)) - 2 ** 64], DATES)
        naive, utc, local = d[0], d[1], d[2]
        self.assertEqual(naive, datetime.datetime(2020, 1, 1, 0, 4, 5))
        self.assertIsNone(naive.tzinfo)
        self.assertEqual(utc.utcoffset(), datetime.timedelta(0))
        self.assertIsNotNone(local.tzinfo)
        aware = datetime.datetime(2021, 5, 5, 12, tzinfo=datetime.timezone(datetime.timedelta(hours=2)))
        d.append(aware)
        d.insert(0, datetime.datetime(2000, 1, 1))
        self.assertEqual(contents(d).split(", ")[0], "[2000-01-01T00:00:00.0000000/Unspecified")
        self.assertEqual(contents(d).split(", ")[-1], "2021-05-05T10:00:00.0000000/Utc]")
        self.assertEqual(d.pop(), aware)
        with self.assertRaises(TypeError):
            d.append("2020-01-01")


class Int64Collection(GenericTestCase):
    def test_operations(self):
        c = make(4, [1, 2 ** 40, 1], LONGS)
        self.assertEqual(len(c), 3)
        self.assertEqual(c.length, 3)
        self.assertTrue(2 ** 40 in c)
        self.assertEqual(c.count(1), 2)
        self.assertEqual(c + [5], [1, 2 ** 40, 1, 5])
        self.assertEqual(c * 2, [1, 2 ** 40, 1] * 2)
        c.append(-7)
        c.remove(1)
        with self.assertRaisesRegex(ValueError, r"list.remove\(x\): x not in list"):
            c.remove(99)
        with self.assertRaises(OverflowError):
            c.append(2 ** 63)
        with self.assertRaises(TypeError):
            c.append(True)
        c += (3,)
        self.assertEqual(contents(c), "[1099511627776, 1, -7, 3]")
        with self.assertRaises(TypeError):
            c[0]


class TypesAndCasts(GenericTestCase):
    def test_no_constructor_and_default_repr(self):
        with self.assertRaisesRegex(TypeError, "type has no available constructor"):
            STR()
        s = make(0, ["a"], STR)
        self.assertTrue(repr(s).startswith("<kavrin.email._wrpgen._generic._IListWrapper_CBE911FC object at"))

    def test_casts(self):
        s = make(0, ["a"], STR)
        self.assertEqual(STR._cast_as(None).status, 0)
        self.assertFalse(STR._is_assignable(42))
        self.assertEqual(STR._cast_to("x").status, 0)
        self.assertTrue(STR._is_assignable(s))
        cast = STR._cast_as(s)
        self.assertNotEqual(cast.status, 0)
        self.assertEqual(cast.value[:], ["a"])
        self.assertFalse(OBJ._is_assignable(s))
        self.assertEqual(s._cast_from(5).status, 0)
        with self.assertRaisesRegex(TypeError, "cannot convert from  'int' to "
                                    "'kavrin.email._wrpgen._generic._IListWrapper_9F8DCB2C'"):
            DATES._reinterpret_obj(5)


class IListConverter(GenericTestCase):
    def test_kinds(self):
        class Sub(list):
            pass
        o = make(3, [1], OBJ)
        for value, kind in [(None, 0), ([1], 2), (Sub(), 2), ((1,), 3), (range(3), 3), (b"ab", 3), (o, 0)]:
            with self.subTest(value=value):
                self.assertEqual(probe.generic_ilist_arg(value)[0], kind)

    def test_refusals(self):
        s = make(0, ["a"], STR)
        for value, name in [({}, "dict"), (set(), "set"), ((c for c in "a"), "generator"), (5, "int"),
                            (s, "kavrin.email._wrpgen._generic._IListWrapper_CBE911FC")] + support.NOT_COLLECTIONS:
            with self.subTest(name):
                with self.assertRaisesRegex(TypeError, r"^can't build IList value from '%s'$" % name):
                    probe.generic_ilist_arg(value)


def _recipients(n):
    c = kavrin.email.mapi.MapiRecipientCollection()
    for _ in range(n):
        c.append(support.write_new("Kavrin.Email.Mapi.MapiRecipient"))
    return c


def _string_list(n):
    return support.make_generic("string list", ["a"] * n)


# A collection of n items of each .NET repetition path: a library class
# derived from List<T>, IList<T>, ICollection<T> and List<T> itself.
REPEATED = [
    ("MapiRecipientCollection", _recipients),
    ("IList<string>", lambda n: make(0, ["a"] * n, STR)),
    ("ICollection<long>", lambda n: make(4, [1] * n, LONGS)),
    ("List<string>", _string_list),
]


class RepetitionByHugeCounts(GenericTestCase):
    def repeats_sent(self):
        return [line.split(".", 1)[1] for line in call_log() if ".SqInplaceRepeat(" in line]

    def test_an_empty_collection_stays_empty_at_once(self):
        for name, make_with in REPEATED:
            with self.subTest(name):
                c = make_with(0)
                clear_call_log()
                start = time.monotonic()
                self.assertEqual(c * 2 ** 62, [])
                c *= 2 ** 62
                self.assertLess(time.monotonic() - start, 2.0)
                self.assertEqual(len(c), 0)
                self.assertEqual(self.repeats_sent(), ["SqInplaceRepeat(2147483647)"])
                del c
        self.assertHandlesBack()

    def test_a_result_that_cannot_fit_is_refused_before_dotnet(self):
        for name, make_with in REPEATED:
            with self.subTest(name):
                c = make_with(1)
                clear_call_log()
                with self.assertRaises(MemoryError):
                    c * 2 ** 62
                with self.assertRaises(MemoryError):
                    c *= 2 ** 62
                self.assertEqual(len(c), 1)
                self.assertEqual(self.repeats_sent(), [])
                del c
        self.assertHandlesBack()


# A missing entry of a generic interop class: each case refuses one entry in
# a fresh process and uses the type.
MISSING = [
    ("SiApiCntList_CBE911FC", "Pop", "make(0, ['a'], STR)"),
    ("SiApiCntList_CBE911FC", "SqGetItem", "make(0, ['a'], STR)"),
    ("SiApiCntCollection_CBE911FC", "CountOf", "make(0, ['a'], STR)"),
    ("SiApiCntCollection_E7C32114", "btp_IsAssignable", "make(4, [1], LONGS)"),
]

SCRIPT = """
import sys
sys.path.insert(0, %r)
import kavrin._probe as probe
from test_generic_lists import make, STR, LONGS
try:
    %s
except TypeError as e:
    print("TypeError:", e)
    print("cause:", e.__cause__)
else:
    print("made")
"""


class MissingEntry(unittest.TestCase):
    def test_cases(self):
        here = os.path.dirname(os.path.abspath(__file__))
        for cls, entry, use in MISSING:
            with self.subTest(cls=cls, entry=entry):
                env = support.clean_env(KAVRIN_STANDIN_REFUSE="Kavrin.WrpGen.Generic.%s::%s=-2146233069" % (cls, entry))
                r = support.run_python(SCRIPT % (here, use), env=env)
                self.assertEqual(r.returncode, 0, r.stderr)
                message = ("While initializing the host for the 'Kavrin.WrpGen.Generic.%s (Assembly=WrpInterop."
                           "Kavrin.Email)' type, an error occurred - Method '%s' not found (error=-2146233069)"
                           % (cls, entry))
                if cls.startswith("SiApiCntList"):
                    self.assertIn("TypeError: " + message, r.stdout)
                else:
                    self.assertIn(message, r.stdout)


if __name__ == "__main__":
    unittest.main()
