"""The iterator, untyped-collection, object-list and object-sequence
callbacks, driven from .NET by their table and position.

kavrin._probe.drive(table, position, target, index, obj) calls one callback
through Kavrin.WrpGen.Testing.Variants.Drive and answers (status, result,
error): the callback's status, the description of the item .NET read (or the
iterator it was given), and the Python exception left pending, taken. An
object passed for storing or comparing is handed over by .NET as a new
reference, which the callback consumes.
"""
import datetime
import decimal
import enum
import sys
import unittest
import uuid

import kavrin.email  # noqa: F401  (starts the runtime)
from kavrin import _probe as probe

import support

T = probe.object_types()
SampleBase = T["SampleBase"]

ITER, UCOL, OLIST, OSEQ = 4, 5, 6, 7
INT = "System.Int32:%d"


def drive(table, position, target, index=0, *obj, **kw):
    if obj:
        kw["obj"] = obj[0]
    return probe.drive(table, position, target, index, **kw)


def pending(result):
    """(type, message) of the error left pending, or None."""
    error = result[2]
    return None if error is None else (type(error), str(error))


class Perm(enum.IntFlag):
    R = 4


class Shade(enum.Flag):
    DARK = 1


class Loud(object):
    def __eq__(self, other):
        raise ArithmeticError("no comparison")

    __hash__ = object.__hash__


class Big(object):
    """A sequence whose length does not fit Int32."""

    def __len__(self):
        return 2 ** 31

    def __getitem__(self, index):
        return index


class Failing(object):
    """A sequence whose items cannot be read."""

    def __len__(self):
        return 2

    def __getitem__(self, index):
        raise KeyError(index)


class Fresh(object):
    """A sequence that makes a new wrapper for every read."""

    def __len__(self):
        return 1

    def __getitem__(self, index):
        if index:
            raise IndexError("fresh index out of range")
        return SampleBase(5)


class Stubborn(list):
    def pop(self, index=-1):
        raise ValueError("will not pop")

    def clear(self):
        raise ValueError("will not clear")

    def index(self, value, *args):
        return self.answer


# Values whose Python code empties the list that support.EMPTIED names while
# .NET reads it: a `__class__` read by the classification, a tzinfo's
# utcoffset, as_tuple and bytes_le run by .NET's readers.
EmptyingText = support.emptying(str)
Unclassifiable = support.emptying(object)


class EmptyingZone(datetime.tzinfo):
    def utcoffset(self, dt):
        support.empty_the_list()
        return datetime.timedelta(hours=1)


class Stamp(datetime.datetime):
    pass


class Clock(datetime.time):
    pass


class EmptyingDecimal(decimal.Decimal):
    def as_tuple(self):
        support.empty_the_list()
        return decimal.Decimal.as_tuple(self)


class EmptyingUuid(uuid.UUID):
    @property
    def bytes_le(self):
        support.empty_the_list()
        return uuid.UUID(int=self.int).bytes_le


def _alone(make):
    """[item], the item held by the list only."""
    def build():
        item = make()
        return [item], [item], None
    return build


def _inner(make, container=list):
    """[[item, "x"]] (or the inner one a tuple), each held by its parent only."""
    def build():
        item = make()
        return [container((item, "x"))], [item], None
    return build


def _held_inner():
    """[[item, "x"]], the inner list also held by the case."""
    item = EmptyingText("abc")
    inner = [item, "x"]
    return [inner], [item], inner


def _three_levels():
    """[[[item], "z"]], the innermost list also held by the case."""
    item = EmptyingText("a")
    innermost = [item]
    return [[innermost, "z"]], [item], innermost


LIST_OF = "System.Collections.Generic.List`1[System.Object]:[%s]"
# .NET holds a nested list or tuple while it reads it, so an item that lets
# the outer list go leaves the inner one readable
NESTED = "value " + LIST_OF % (LIST_OF % "%s, System.String:x")
# (name, build, expected outcome), .NET decoding the outer list as an Object
# value (kavrin._probe.to_clr), its Python code emptying the outer list.
FREED_WHILE_READ = [
    ("unclassifiable item", _alone(lambda: Unclassifiable()), "TypeError: unknown variant type"),
    ("item", _alone(lambda: EmptyingText("abc")), "RuntimeError: the list was changed while .NET was reading it"),
    ("item of an inner list", _inner(lambda: EmptyingText("abc")), NESTED % "System.String:abc"),
    ("item of an inner tuple", _inner(lambda: EmptyingText("abc"), tuple), NESTED % "System.String:abc"),
    ("item of an inner list held elsewhere", _held_inner, NESTED % "System.String:abc"),
    ("datetime", _inner(lambda: Stamp(2020, 1, 1, tzinfo=EmptyingZone())),
     NESTED % "System.DateTimeOffset:ticks=637134336000000000:offset=36000000000"),
    ("datetime of an inner tuple", _inner(lambda: Stamp(2020, 1, 1, tzinfo=EmptyingZone()), tuple),
     NESTED % "System.DateTimeOffset:ticks=637134336000000000:offset=36000000000"),
    ("time", _inner(lambda: Clock(1, 2, tzinfo=EmptyingZone())),
     NESTED % "System.DateTimeOffset:ticks=37200000000:offset=36000000000"),
    ("decimal", _inner(lambda: EmptyingDecimal("1.5")), NESTED % "System.Decimal:1.5"),
    ("uuid", _inner(lambda: EmptyingUuid(int=5)), NESTED % "System.Guid:00000000-0000-0000-0000-000000000005"),
    ("item three lists deep", _three_levels,
     "value " + LIST_OF % (LIST_OF % (LIST_OF % "System.String:a" + ", System.String:z"))),
]
FREED_CASES = [(name, build, probe.to_clr) for name, build, _ in FREED_WHILE_READ]


class CallbackTestCase(unittest.TestCase):
    def assertStatus(self, result, status, error=None, item=None):
        self.assertEqual(result[0], status)
        self.assertEqual(pending(result), error)
        if item is not None:
            self.assertEqual(result[1], item)


class Iterator(CallbackTestCase):
    def test_items_then_exhausted(self):
        it = iter([1, "a"])
        self.assertStatus(drive(ITER, 0, it), 0, item=INT % 1)
        self.assertStatus(drive(ITER, 0, it), 0, item="System.String:a")
        self.assertStatus(drive(ITER, 0, it), 1, item=None)
        self.assertIsNone(drive(ITER, 0, it)[1])

    def test_errors_give_2_with_the_error_pending(self):
        def broken():
            yield 1
            raise ValueError("generator broke")

        it = broken()
        self.assertStatus(drive(ITER, 0, it), 0, item=INT % 1)
        self.assertStatus(drive(ITER, 0, it), 2, (ValueError, "generator broke"))
        odd = object()
        count = sys.getrefcount(odd)
        self.assertStatus(drive(ITER, 0, iter([odd])), 2, (TypeError, "unknown variant type"))
        self.assertEqual(sys.getrefcount(odd), count)  # the unclassified item was released
        self.assertEqual(drive(ITER, 0, [1])[0], 2)  # not an iterator

    def test_enumeration_from_dotnet(self):
        self.assertEqual(probe.enumerate({"k": 1}), "System.String:k")
        self.assertEqual(probe.enumerate(x * 2 for x in range(3)), " | ".join(INT % v for v in (0, 2, 4)))
        self.assertEqual(probe.enumerate(()), "")

    def test_an_error_inside_the_enumeration_is_raised_by_the_call_into_dotnet(self):
        def broken():
            yield 1
            raise LookupError("midway")

        with self.assertRaisesRegex(LookupError, "^midway$"):
            probe.enumerate(broken())
        with self.assertRaisesRegex(TypeError, "^unknown variant type$"):
            probe.enumerate([1, object()])
        with self.assertRaisesRegex(TypeError, "is not iterable"):
            probe.enumerate(5)

    def test_reference_counts_are_unchanged(self):
        items = ["x" * 5, 10 ** 18 + 5, (1, 2), [3]]
        container = list(items)
        before = [sys.getrefcount(o) for o in items + [container]]
        for _ in range(30):
            probe.enumerate(container)
            it = iter(container)
            while drive(ITER, 0, it)[0] == 0:
                pass
        self.assertEqual([sys.getrefcount(o) for o in items + [container]], before)


class UntypedCollection(CallbackTestCase):
    def test_lengths(self):
        cases = [
            (0, [1, 2, 3], 3, None), (1, [1, 2, 3], 3, None),
            (0, (1, 2), -1, SystemError), (1, "ab", -1, SystemError),
            (4, (1, 2), 2, None), (5, "abc", 3, None), (4, 5, -1, TypeError), (5, 5, -1, TypeError),
            (7, {"a": 1}, 1, None), (7, 5, -1, TypeError),
            (5, Big(), 2 ** 31, None),
        ]
        for position, target, status, error in cases:
            with self.subTest(position=position, target=target):
                result = drive(UCOL, position, target)
                self.assertEqual(result[0], status)
                self.assertEqual(type(result[2]) if error else result[2], error)

    def test_a_length_beyond_int32_is_refused_not_cut(self):
        for position in (4, 7):
            with self.subTest(position=position):
                self.assertStatus(drive(UCOL, position, Big()), -1,
                                  (OverflowError, "length too big to convert to 'Int32'"))

    def test_remove_at(self):
        target = [1, 2, 3]
        self.assertStatus(drive(UCOL, 2, target, 1), 0)
        self.assertEqual(target, [1, 3])
        self.assertStatus(drive(UCOL, 2, target, 2), -2, (IndexError, "pop index out of range"))
        # a negative index is out of range, never counted from the end
        self.assertStatus(drive(UCOL, 2, target, -1), -2, (IndexError, "pop index out of range"))
        self.assertEqual(target, [1, 3])
        self.assertStatus(drive(UCOL, 2, Stubborn([1]), 0), -1, (ValueError, "will not pop"))

    def test_clear(self):
        target = [1, 2]
        self.assertStatus(drive(UCOL, 3, target), 0)
        self.assertEqual(target, [])
        self.assertStatus(drive(UCOL, 3, Stubborn([1])), -1, (ValueError, "will not clear"))
        self.assertEqual(drive(UCOL, 3, (1,))[0], -1)

    def test_get_enumerator(self):
        source = [1, 2]
        status, it, error = drive(UCOL, 6, source)
        self.assertEqual((status, error), (1, None))
        self.assertEqual(list(it), source)
        self.assertStatus(drive(UCOL, 6, 5), 0, (TypeError, "'int' object is not iterable"))

        class BadIter(object):
            def __iter__(self):
                return 5

        self.assertEqual(drive(UCOL, 6, BadIter())[0], 0)
        self.assertIs(type(drive(UCOL, 6, BadIter())[2]), TypeError)

    def test_flag_members_are_not_enumerables(self):
        for member, name in ((Perm.R, "Perm"), (Shade.DARK, "Shade")):
            with self.subTest(member=member):
                self.assertStatus(drive(UCOL, 6, member), 0, (TypeError, "No iterator in '%s'" % name))

    def test_fast_lists(self):
        for position in (8, 9):
            with self.subTest(position=position):
                self.assertEqual(probe.fast_list(position, 3, 3), [0, 1, 2])
                self.assertEqual(probe.fast_list(position, 0, 0), [])
                # a slot .NET leaves unfilled holds None, never a null item
                partial = probe.fast_list(position, 3, 1)
                self.assertEqual(partial, [0, None, None])
                self.assertEqual(repr(partial), "[0, None, None]")
                self.assertEqual(sys.getrefcount(partial), 2)
                with self.assertRaises(SystemError):
                    probe.fast_list(position, -1, 0)
        with self.assertRaises(MemoryError):
            probe.fast_list(9, 2 ** 62, 0)


class ObjectList(CallbackTestCase):
    def test_get_item(self):
        target = [10, "b", object()]
        self.assertStatus(drive(OLIST, 0, target, 0), 0, item=INT % 10)
        self.assertStatus(drive(OLIST, 0, target, 1), 0, item="System.String:b")
        self.assertStatus(drive(OLIST, 0, target[:2] + [None], 5), -2, (IndexError, "list index out of range"))
        self.assertStatus(drive(OLIST, 0, target, -1), -2, (IndexError, "list index out of range"))
        self.assertStatus(drive(OLIST, 0, target, 2), -1, (TypeError, "unknown variant type"))
        self.assertEqual(drive(OLIST, 0, (1,), 0)[0], -1)

    def test_stores_consume_the_reference(self):
        value = object()
        count = sys.getrefcount(value)
        target = [1, 2]
        self.assertStatus(drive(OLIST, 1, target, 1, value), 0)
        self.assertIs(target[1], value)
        self.assertStatus(drive(OLIST, 1, target, 2, value), -2, (IndexError, "list assignment index out of range"))
        self.assertStatus(drive(OLIST, 2, target, 0, value), 3)
        self.assertStatus(drive(OLIST, 3, target, 0, "first"), 0)
        self.assertStatus(drive(OLIST, 3, target, 100, "last"), 0)
        self.assertEqual(target, ["first", 1, value, value, "last"])
        self.assertEqual(sys.getrefcount(value), count + 2)  # held by the list only
        for position, index in ((1, 0), (2, 0), (3, 0)):
            with self.subTest(position=position):
                self.assertEqual(drive(OLIST, position, (1,), index, value)[0], -1)
        del target[:]
        self.assertEqual(sys.getrefcount(value), count)

    def test_a_null_object_from_dotnet_is_refused(self):
        target = [1]
        for position, status in ((1, -1), (2, -1), (3, -1), (4, -1), (5, -1), (6, -2)):
            with self.subTest(position=position):
                self.assertStatus(drive(OLIST, position, target, 0), status,
                                  (SystemError, "a null object was passed from .NET"))
        self.assertEqual(target, [1])

    def test_remove(self):
        target = [1, 2, 1]
        self.assertStatus(drive(OLIST, 4, target, 0, 1), 0)
        self.assertEqual(target, [2, 1])
        self.assertStatus(drive(OLIST, 4, target, 0, 7), -1, (ValueError, "list.remove(x): x not in list"))
        self.assertEqual(target, [2, 1])

    def test_contains_and_index_of(self):
        loud = Loud()
        target = [1, "b", 2]
        cases = [
            (5, "b", 1, None), (5, 9, 0, None), (5, loud, -1, (ArithmeticError, "no comparison")),
            (6, 2, 2, None), (6, 9, -1, None), (6, loud, -2, (ArithmeticError, "no comparison")),
        ]
        for position, value, status, error in cases:
            with self.subTest(position=position, value=value):
                self.assertStatus(drive(OLIST, position, target, 0, value), status, error)

    def test_index_of_a_position_beyond_int32_is_refused(self):
        target = Stubborn()
        cases = [
            (2 ** 31, (IndexError, "index too big to convert to 'Int32'")),
            (-2 ** 31 - 1, (IndexError, "index too small to convert to 'Int32'")),
            ("x", (TypeError, "argument should be integer or None, not 'str'")),
        ]
        for answer, error in cases:
            with self.subTest(answer=answer):
                target.answer = answer
                self.assertStatus(drive(OLIST, 6, target, 0, 1), -2, error)
        target.answer = 2 ** 31 - 1
        self.assertStatus(drive(OLIST, 6, target, 0, 1), 2 ** 31 - 1)

    def test_reference_counts_are_unchanged(self):
        value, item = "v" * 4, 10 ** 18 + 9
        target = [item, value, "z"]
        before = [sys.getrefcount(o) for o in (value, item, target)]
        for _ in range(30):
            drive(OLIST, 0, target, 0)
            drive(OLIST, 0, target, 9)
            drive(OLIST, 5, target, 0, value)
            drive(OLIST, 5, target, 0, "absent")
            drive(OLIST, 6, target, 0, value)
            drive(OLIST, 2, target, 0, value)
            drive(OLIST, 4, target, 0, value)
        self.assertEqual(target, [item, "z", value])
        target[:] = [item, value, "z"]
        self.assertEqual([sys.getrefcount(o) for o in (value, item, target)], before)


class FreedWhileRead(unittest.TestCase):
    def test_a_list_emptied_while_dotnet_reads_it(self):
        # each case in a fresh process: a crash is this test's failure
        cases, handles = support.run_freed_cases("test_callbacks", "FREED_CASES")
        for name, _, expected in FREED_WHILE_READ:
            with self.subTest(name):
                self.assertEqual(cases[name], (expected, "same"))
        self.assertEqual(handles, 0)


class ObjectSequence(CallbackTestCase):
    def test_get_item(self):
        target = ("a", 2, object())
        self.assertStatus(drive(OSEQ, 0, target, 0), 0, item="System.String:a")
        self.assertStatus(drive(OSEQ, 0, range(5, 9), 3), 0, item=INT % 8)
        self.assertStatus(drive(OSEQ, 0, target, 3), -2, (IndexError, "tuple index out of range"))
        # a negative index is out of range, never counted from the end
        self.assertStatus(drive(OSEQ, 0, target, -1), -2, (IndexError, "sequence index out of range"))
        self.assertStatus(drive(OSEQ, 0, target, 2), -1, (TypeError, "unknown variant type"))
        self.assertStatus(drive(OSEQ, 0, Failing(), 0), -1, (KeyError, "0"))

    def test_wrapper_items_keep_their_handles_valid(self):
        ref = SampleBase(3)
        target = (ref,)
        count = sys.getrefcount(ref)
        for _ in range(10):
            self.assertStatus(drive(OSEQ, 0, target, 0, own=True), 0,
                              item="Kavrin.WrpGen.Testing.SampleBase:SampleBase#3")
        self.assertEqual(sys.getrefcount(ref), count)
        # a wrapper the sequence makes afresh lives on with its handle
        self.assertStatus(drive(OSEQ, 0, Fresh(), 0, own=True), 0,
                          item="Kavrin.WrpGen.Testing.SampleBase:SampleBase#5")

    def test_contains_and_index_of(self):
        loud = Loud()
        target = ("a", 2, "b", 2)
        cases = [
            (1, target, 2, 1, None), (1, target, "z", 0, None), (1, target, loud, -1, (ArithmeticError, "no comparison")),
            (2, target, 2, 1, None), (2, target, "b", 2, None), (2, target, "z", -1, None),
            (2, target, loud, -2, (ArithmeticError, "no comparison")),
            (1, Failing(), 0, -1, (KeyError, "0")), (2, Failing(), 0, -2, (KeyError, "0")),
        ]
        for position, seq, value, status, error in cases:
            with self.subTest(position=position, seq=seq, value=value):
                self.assertStatus(drive(OSEQ, position, seq, 0, value), status, error)
        self.assertStatus(drive(OSEQ, 2, Big(), 0, 5), 5)

    def test_the_length_is_read_again_at_each_step(self):
        class Shrinker(object):
            def __eq__(self, other):
                seq.clear()  # the scan must stop, not read past the end
                return False

            __hash__ = object.__hash__

        for position, absent in ((1, 0), (2, -1)):
            with self.subTest(position=position):
                seq = [Shrinker(), "x", "y"]
                self.assertStatus(drive(OSEQ, position, seq, 0, "y"), absent)

    def test_reference_counts_are_unchanged(self):
        item, value = "q" * 6, 10 ** 18 + 7
        target = (item, value, [item])
        before = [sys.getrefcount(o) for o in (item, value, target)]
        for _ in range(30):
            for index in range(4):
                drive(OSEQ, 0, target, index)
            drive(OSEQ, 1, target, 0, value)
            drive(OSEQ, 2, target, 0, "absent")
            probe.to_clr(target)
        self.assertEqual([sys.getrefcount(o) for o in (item, value, target)], before)


if __name__ == "__main__":
    unittest.main()
