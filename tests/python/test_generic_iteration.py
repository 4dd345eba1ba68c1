"""The IEnumerable<T> / IEnumerator<T> wrappers of the system element types,
their enumerable argument converters, and the per-element callback tables
that .NET drives on Python iterators, lists and sequences.

Samples come from Kavrin.WrpGen.Testing.GenericIteration: real .NET
IEnumerable<T> / IEnumerator<T> of given items (items split by \\x1f,
"\\x1e" for a null item), optionally throwing InvalidOperationException
"enumeration failed" at a position; probe.adopt(handle, T) wraps a handle in
the module's type T. The Drive* entries call the registered per-element
callbacks by (slice, position) and report what .NET received, with the
pending Python error taken as "!<text>".
"""
import ctypes
import datetime
import enum
import gc
import io
import sys
import unittest
import uuid

import kavrin.email
import kavrin._probe as probe

import support
from support import NO_CONSTRUCTOR

generic = kavrin.email._wrpgen._generic
IterStr = generic._IterWrapper_CBE911FC
IterableStr = generic._IterableWrapper_CBE911FC

MODULE = "kavrin.email._wrpgen._generic."
FAILED = "Proxy error(System.InvalidOperationException): enumeration failed"


_entry = support.assembly_entry


def _testing(name, restype, *argtypes):
    return _entry("Kavrin.WrpGen.Testing.GenericIteration", name, restype, *argtypes)


P, C, S, I = ctypes.py_object, ctypes.c_char_p, ctypes.c_void_p, ctypes.c_int
_new_enumerable = _testing("NewEnumerable", S, C, C, I)
_new_enumerator = _testing("NewEnumerator", S, C, C, I)
_drive_iterator = _testing("DriveIterator", P, P, I, C)
_drive_list_get = _testing("DriveListGet", P, P, I, C, I)
_drive_seq_get = _testing("DriveSeqGet", P, P, I, C, I)
_drive_object = _testing("DriveObjectEntry", P, P, I, I, I, I, P)
_local_offset = _entry("Kavrin.WrpGen.Testing.DateTimes", "LocalOffset", ctypes.c_longlong, ctypes.c_longlong)
_call_log = _entry("Kavrin.WrpGen.Testing.Control", "CallLog", P)
_clear_call_log = _entry("Kavrin.WrpGen.Testing.Control", "ClearCallLog", None)

TAGS = {"String": "CBE911FC", "Int32": "A4A29720", "Int64": "E7C32114", "DateTime": "9F8DCB2C",
        "Object": "F372CE9B", "Bytes": "292EBAD0"}


def spec(items):
    return "\x1f".join("\x1e" if i is None else str(i) for i in items).encode("utf-8")


def enumerator(form, items, throw_at=-1):
    handle = _new_enumerator(form.encode(), spec(items), throw_at)
    return probe.adopt(handle, getattr(generic, "_IterWrapper_" + TAGS[form]))


def enumerable_handle(form, items, throw_at=-1):
    return _new_enumerable(form.encode(), spec(items), throw_at)


def call_log():
    text = _call_log()
    return text.split("\n") if text else []


class GenericTestCase(unittest.TestCase):
    def setUp(self):
        gc.collect()
        self.live = probe.live_handles()

    def assertHandlesBack(self):
        gc.collect()
        self.assertEqual(probe.live_handles(), self.live)


class EnumeratorElements(GenericTestCase):
    def test_element_forms(self):
        cases = [
            ("String", ["a", "", None, "\u00e9\U0001F600"], ["a", "", None, "\u00e9\U0001F600"]),
            ("Int32", [-1, -2 ** 31, 2 ** 31 - 1, 0], [-1, -2 ** 31, 2 ** 31 - 1, 0]),
            ("Int64", [-2 ** 63, 2 ** 63 - 1, -1], [-2 ** 63, 2 ** 63 - 1, -1]),
            ("Object", ["i:5", "s:x", None, "b:1", "d:2.5", "l:%d" % 2 ** 40], [5, "x", None, True, 2.5, 2 ** 40]),
            ("Bytes", ["00ff", None, ""], [bytearray(b"\x00\xff"), None, bytearray()]),
        ]
        for form, items, expected in cases:
            with self.subTest(form):
                got = list(enumerator(form, items))
                self.assertEqual(got, expected)
                self.assertEqual([type(x) for x in got], [type(x) for x in expected])
        self.assertHandlesBack()

    def test_datetime_of_every_kind(self):
        ticks = 630000000000000000  # 1997-05-23 16:00
        clock = datetime.datetime(1997, 5, 23, 16, 0)
        naive, utc, local = list(enumerator("DateTime", ["%d,0" % ticks, "%d,1" % ticks, "%d,2" % ticks]))
        self.assertEqual(naive, clock)
        self.assertIsNone(naive.tzinfo)
        self.assertEqual(utc, clock.replace(tzinfo=datetime.timezone.utc))
        offset = datetime.timedelta(microseconds=_local_offset(ticks) // 10)
        self.assertEqual(local.replace(tzinfo=None), clock)
        self.assertEqual(local.utcoffset(), offset)

    def test_failed_element_conversion_releases_the_element(self):
        # a plain System.Object has no wrapper type: the object writer refuses it
        it = enumerator("Object", ["o", "i:3"])
        self.assertRaises(TypeError, next, it)
        self.assertEqual(next(it), 3)  # the enumerator moved past the failed element
        del it
        self.assertHandlesBack()

    def test_iterator_protocol(self):
        it = enumerator("Int32", [7])
        self.assertIs(iter(it), it)
        self.assertEqual(next(it), 7)
        self.assertRaises(StopIteration, next, it)
        self.assertRaises(StopIteration, next, it)  # asked again, still the end
        self.assertEqual(list(enumerator("String", [])), [])

    def test_throwing_enumerator_raises_its_error(self):
        it = enumerator("Int32", [1, 2, 3], throw_at=2)
        self.assertEqual(next(it), 1)
        self.assertEqual(next(it), 2)
        with self.assertRaises(RuntimeError) as cm:
            next(it)
        self.assertEqual(str(cm.exception), FAILED)
        del it
        self.assertHandlesBack()

    def test_types_cannot_be_constructed(self):
        for t in (IterStr, generic._IterWrapper_A4A29720, IterableStr):
            with self.subTest(t.__name__):
                with self.assertRaises(TypeError) as cm:
                    t()
                self.assertEqual(str(cm.exception), NO_CONSTRUCTOR)
                obj = t.__new__(t, 1, x=2)
                self.assertIs(type(obj), t)
        self.assertEqual(IterStr.__name__, "_IterWrapper_CBE911FC")
        self.assertTrue(repr(IterStr.__new__(IterStr)).startswith("<" + MODULE + "_IterWrapper_CBE911FC object"))

    def test_context_manager(self):
        it = enumerator("String", ["a"])
        with it as entered:
            self.assertIs(entered, it)
        with self.assertRaises(KeyError):
            with enumerator("String", ["a"]):
                raise KeyError("body")


class Enumerables(GenericTestCase):
    def test_iterated_again_and_again(self):
        obj = probe.adopt(enumerable_handle("String", ["a", None, "b"]), IterableStr)
        first, second = iter(obj), iter(obj)
        self.assertIs(type(first), IterStr)
        self.assertIsNot(first, second)
        self.assertEqual(list(first), ["a", None, "b"])
        self.assertEqual(list(second), ["a", None, "b"])
        self.assertEqual(list(obj), ["a", None, "b"])
        del obj, first, second
        self.assertHandlesBack()

    def test_throwing_enumerable(self):
        obj = probe.adopt(enumerable_handle("String", ["a", "b"], throw_at=1), IterableStr)
        got = []
        with self.assertRaises(RuntimeError) as cm:
            for x in obj:
                got.append(x)
        self.assertEqual(got, ["a"])
        self.assertEqual(str(cm.exception), FAILED)

    def test_null_handle_fails_with_the_net_error(self):
        with self.assertRaises(RuntimeError) as cm:
            iter(IterableStr.__new__(IterableStr))
        self.assertIn("NullReferenceException", str(cm.exception))

    def test_cast_methods(self):
        obj = probe.adopt(enumerable_handle("String", ["a"]), IterableStr)
        self.assertIs(IterableStr._is_assignable(obj), True)
        self.assertIs(IterableStr._is_assignable(None), False)
        self.assertIs(IterableStr._is_assignable(5), False)
        it = iter(obj)
        self.assertIs(IterStr._is_assignable(it), True)
        self.assertIs(generic._IterWrapper_A4A29720._is_assignable(it), False)
        for t in (IterStr, IterableStr):
            with self.subTest(t.__name__):
                self.assertIsNotNone(t._type_of())
                with self.assertRaises(TypeError) as cm:
                    t._reinterpret_obj(5)
                self.assertEqual(str(cm.exception), "cannot convert from  'int' to '%s%s'" % (MODULE, t.__name__))
        self.assertEqual([m for m in ("_type_of", "_cast_to", "_cast_from", "_reinterpret_obj", "_cast_as",
                                      "_is_assignable", "get_type", "__enter__", "__exit__") if m in vars(IterStr)],
                         ["_type_of", "_cast_to", "_cast_from", "_reinterpret_obj", "_cast_as",
                          "_is_assignable", "get_type", "__enter__", "__exit__"])
        self.assertNotIn("__enter__", vars(IterableStr))


class EnumerableArguments(GenericTestCase):
    """The converters of the probe's own copy (it recognises its own wrappers)."""

    @classmethod
    def setUpClass(cls):
        cls.mine, cls.Sample = probe.generic_module()
        cls.Foreign = probe.protocol_types()["SampleEnumerable"]

    def refused(self, tag, obj, type_name):
        with self.assertRaises(TypeError) as cm:
            probe.gn_iterable_arg(tag, obj)
        self.assertEqual(str(cm.exception), "can't build IEnumerable value from '%s'" % type_name)

    def test_none_and_python_iterables(self):
        def gen():
            yield "a"
        for tag in ("CBE911FC", "A4A29720"):
            self.assertEqual(probe.gn_iterable_arg(tag, None), (0, False, "kind=0 null"))
            for obj in (b"xy", bytearray(b"x"), [1], (1,), {"k": 1}, {1}, range(3), gen()):
                with self.subTest(tag=tag, obj=type(obj).__name__):
                    self.assertEqual(probe.gn_iterable_arg(tag, obj), (2, True, None))

    def test_refusals(self):
        class Colour(enum.Flag):
            RED = 1
            BLUE = 2

        class Perm(enum.IntFlag):
            R = 4
        for tag in ("CBE911FC", "A4A29720"):
            for obj, name in [(5, "int"), (2.5, "float"), (object(), "object"), (Colour.RED, "Colour"),
                              (Colour.RED | Colour.BLUE, "Colour"), (Perm.R, "Perm"), ("", "str")] + \
                    support.NOT_COLLECTIONS:
                with self.subTest(tag=tag, obj=name):
                    self.refused(tag, obj, name)

    def test_own_type_and_interface_set_pass_without_net(self):
        own = probe.adopt(enumerable_handle("String", ["a"]), self.mine._IterableWrapper_CBE911FC)
        listed = probe.adopt(enumerable_handle("String", ["a"]), self.Sample)
        empty = self.mine._IterableWrapper_CBE911FC.__new__(self.mine._IterableWrapper_CBE911FC)
        _clear_call_log()
        kind, is_obj, seen = probe.gn_iterable_arg("CBE911FC", own)
        self.assertEqual((kind, is_obj), (0, False))
        self.assertIn("List`1[[System.String", seen)
        self.assertEqual(probe.gn_iterable_arg("CBE911FC", listed)[0], 0)
        with self.assertRaises(TypeError) as cm:  # a wrapper without a .NET object is no null
            probe.gn_iterable_arg("CBE911FC", empty)
        self.assertEqual(str(cm.exception), "'%s_IterableWrapper_CBE911FC' object holds no .NET object "
                         "(it was not initialized)" % MODULE)
        self.assertEqual([e for e in call_log() if "btp_IsAssignable" in e], [])

    def test_foreign_wrappers_are_judged_by_net(self):
        strings = probe.adopt(enumerable_handle("String", ["a"]), self.Foreign)
        ints = probe.adopt(enumerable_handle("Int32", [1]), self.Foreign)
        _clear_call_log()
        self.assertIn("List`1[[System.String", probe.gn_iterable_arg("CBE911FC", strings)[2])
        self.assertIn("SiApiEnumerable_CBE911FC.btp_IsAssignable", " ".join(call_log()))
        self.refused("CBE911FC", ints, "kavrin._probe.SampleEnumerable")
        self.assertIn("List`1[[System.Int32", probe.gn_iterable_arg("A4A29720", ints)[2])
        self.refused("A4A29720", strings, "kavrin._probe.SampleEnumerable")
        # a wrapper that is also iterable in Python is still only a .NET object
        self.refused("A4A29720", probe.adopt(enumerable_handle("String", []), self.mine._IterableWrapper_CBE911FC),
                     MODULE + "_IterableWrapper_CBE911FC")


def _list_of(make):
    def build():
        item = make()
        return [item], [item], None
    return build


def _read_first(slice_, form):
    return lambda target: _drive_list_get(target, slice_, form, 0)


# (name, build, list slice, element form, expected answer): a list item whose
# `__class__`, read while the element converter classifies it, empties the
# list (support.emptying).
CHANGED = "-1!RuntimeError: the list was changed while .NET was reading it"
FREED_WHILE_READ = [
    ("Object, unclassifiable", _list_of(lambda: support.emptying(object)()), 29, b"Object",
     "-1!TypeError: unknown variant type"),
    ("Object", _list_of(lambda: support.emptying(str)("abc")), 29, b"Object", CHANGED),
    ("Stream", _list_of(lambda: support.emptying(io.BytesIO)(b"abc")), 28, b"Stream", CHANGED),
]
FREED_CASES = [(name, build, _read_first(slice_, form)) for name, build, slice_, form, _ in FREED_WHILE_READ]


class PerElementCallbacks(GenericTestCase):
    """The tables at their slices, driven from .NET."""

    def assertRefcounts(self, objects, fn):
        objects = [o for o in objects if o is not None]  # None is shared too widely to count
        before = [sys.getrefcount(o) for o in objects]
        result = fn()
        self.assertEqual([sys.getrefcount(o) for o in objects], before)
        return result

    def test_iterators(self):
        a, b = "a\u00e9", 2 ** 20
        cases = [
            (32, "String", [a, None], "0:s:a\u00e9|0:s:null|1"),
            (32, "String", ["a", 5], "0:s:a|2!TypeError: can't build String from 'int'"),
            (26, "Int32", [1, -5, 2 ** 31 - 1], "0:i:1|0:i:-5|0:i:2147483647|1"),
            (26, "Int32", [2 ** 31], "2!OverflowError"),
            (26, "Int32", ["x"], "2!TypeError"),
            (30, "Object", [b, a], "0:k6:%d|0:k3:%d|1" % (id(b), id(a))),
        ]
        for slice_, form, items, expected in cases:
            with self.subTest(slice=slice_, items=items):
                got = self.assertRefcounts(items, lambda: _drive_iterator(iter(items), slice_, form.encode()))
                self.assertTrue(got.startswith(expected), (got, expected))
        gen = (s for s in ["x", "y"])
        self.assertEqual(_drive_iterator(gen, 32, b"String"), "0:s:x|0:s:y|1")

    def test_list_and_sequence_get_item(self):
        g = uuid.UUID("12345678-1234-5678-1234-567812345678")
        stream = io.BytesIO(b"x")
        big = 10 ** 20  # an int of its own, whose reference count is this test's
        cases = [  # (list slice, sequence slice, form, items, index, expected)
            (27, 48, "Int32", [10, -20], 1, "0:i:-20"),
            (27, 48, "Int32", [10], 1, "-2!IndexError"),
            (27, 48, "Int32", [10], -1, "-2!IndexError"),
            (27, 48, "Int32", ["x"], 0, "-1!TypeError"),
            (33, 52, "String", ["ab", None], 0, "0:s:ab"),
            (33, 52, "String", ["ab", None], 1, "0:s:null"),
            (33, 52, "String", [b"ab"], 0, "-1!TypeError: can't build String from 'bytes'"),
            (25, 47, "Guid", [g], 0, "0:g:" + str(g)),
            (25, 47, "Guid", ["x"], 0, "-1!TypeError: can't build Guid from 'str'"),
            (28, 49, "Stream", [stream], 0, "0:k2:%d" % id(stream)),
            (28, 49, "Stream", [big], 0, "-1!TypeError: can't build Stream from 'int'"),
            (31, 51, "Bytes", [b"\x01\x02", bytearray(b"\xff")], 0, "0:0102"),
            (31, 51, "Bytes", [None, bytearray(b"\xff")], 1, "0:FF"),
            (31, 51, "Bytes", [None], 0, "0:null"),
            (31, 51, "Bytes", [big], 0, "-1!TypeError: can't build byte[] from 'int'"),
            (29, 50, "Object", [big], 0, "0:k6:%d" % id(big)),
        ]
        for list_slice, seq_slice, form, items, index, expected in cases:
            for slice_, container, drive in ((list_slice, list(items), _drive_list_get),
                                             (seq_slice, tuple(items), _drive_seq_get)):
                with self.subTest(slice=slice_, items=items, index=index):
                    got = self.assertRefcounts(list(items) + [container],
                                               lambda: drive(container, slice_, form.encode(), index))
                    self.assertTrue(got.startswith(expected), (got, expected))

    def test_a_list_emptied_while_an_item_is_converted(self):
        # each case in a fresh process: a crash is this test's failure
        cases, handles = support.run_freed_cases("test_generic_iteration", "FREED_CASES")
        for name, _, _, _, expected in FREED_WHILE_READ:
            with self.subTest(name):
                self.assertEqual(cases[name], ("value " + expected, "same"))
        self.assertEqual(handles, 0)

    def test_object_list_changes(self):
        lst = ["a", 5, "b"]
        x = "new"
        cases = [  # (position, with index, index, value, expected status, list afterwards)
            (1, 1, 1, x, "0", ["a", x, "b"]),          # set_item
            (1, 1, 9, x, "-2!IndexError", ["a", x, "b"]),
            (2, 0, 0, 7, "0", ["a", x, "b", 7]),       # add answers 0, not the length
            (3, 1, 0, "z", "0", ["z", "a", x, "b", 7]),  # insert
            (4, 0, 0, "a", "1", ["z", x, "b", 7]),     # remove
            (4, 0, 0, "absent", "0", ["z", x, "b", 7]),
            (5, 0, 0, 7, "1", None),                   # contains
            (5, 0, 0, 8, "0", None),
            (6, 0, 0, "b", "2", None),                 # index_of
            (6, 0, 0, 8, "-1", None),
        ]
        for position, with_index, index, value, expected, after in cases:
            with self.subTest(position=position, value=value):
                got = _drive_object(lst, 29, position, with_index, index, value)
                self.assertTrue(got.startswith(expected), (got, expected))
                if after is not None:
                    self.assertEqual(lst, after)
        # the references .NET handed in were consumed on every path
        v = "unique-%d" % id(lst)
        count = sys.getrefcount(v)
        for position in (4, 5, 6):
            _drive_object(lst, 29, position, 0, 0, v)
        self.assertEqual(sys.getrefcount(v), count)

    def test_object_sequence_search(self):
        seq = ("a", 5, "b")
        for position, value, expected in ((1, 5, "1"), (1, 6, "0"), (2, "b", "2"), (2, 6, "-1")):
            with self.subTest(position=position, value=value):
                count = sys.getrefcount(value)
                self.assertEqual(_drive_object(seq, 50, position, 0, 0, value), expected)
                self.assertEqual(sys.getrefcount(value), count)


if __name__ == "__main__":
    unittest.main()
