"""The disposable, enumerator and enumerable protocol wrappers, the
IEnumerable argument converter and the _interop module that holds them.

Samples come from Kavrin.WrpGen.Testing.Protocols: probe.new_disposable()
(counts its Dispose calls), probe.new_enumerable(kind) and
probe.new_enumerator(kind) with kinds 0 ["a", 1, True, 2.5, None, 2**40],
1 yields 1 and 2 then throws InvalidOperationException("enumeration failed"),
2 a list holding a plain System.Object (no wrapper type registered),
3 GetEnumerator returns null, 4 an empty ArrayList. probe.adopt(handle, T)
makes an instance of the module's type T owning the handle.
"""
import enum
import unittest

import kavrin.email
import kavrin._probe as probe

import support
from support import PROXY_ERROR

interop = kavrin.email._wrpgen._interop
Disposable = interop._IDisposableWrapper
Iter = interop._IterWrapper
Iterable = interop._IterableWrapper

# the converter recognises wrappers of the probe's own copy of the core
P = probe.protocol_types()


_control = support.assembly_entry


fail_next, clear_faults = support.fail_next, support.clear_faults
call_log, clear_call_log = support.call_log, support.clear_call_log

MIXED = ["a", 1, True, 2.5, None, 2 ** 40]


class ProtocolTestCase(support.HandleChecks, unittest.TestCase):
    def setUp(self):
        clear_faults()
        probe.clear_scripts()
        clear_call_log()
        self.note_handles()

    def tearDown(self):
        clear_faults()
        probe.clear_scripts()


class DisposableTests(ProtocolTestCase):
    def test_with_disposes_once_and_gives_the_object(self):
        handle = probe.new_disposable()
        obj = probe.adopt(handle, Disposable)
        with obj as entered:
            self.assertIs(entered, obj)
            self.assertEqual(probe.dispose_count(handle), 0)
        self.assertEqual(probe.dispose_count(handle), 1)
        del obj, entered
        self.assertHandlesBack()

    def test_exception_of_the_body_propagates_after_dispose(self):
        handle = probe.new_disposable()
        obj = probe.adopt(handle, Disposable)
        with self.assertRaisesRegex(KeyError, "body"):
            with obj:
                raise KeyError("body")
        self.assertEqual(probe.dispose_count(handle), 1)
        self.assertIsNone(obj.__exit__(KeyError, KeyError("x"), None))  # never suppresses
        self.assertEqual(probe.dispose_count(handle), 2)

    def test_failing_dispose_raises_from_the_with_statement(self):
        obj = probe.adopt(probe.new_disposable(), Disposable)
        fail_next("ObjectHost.Dispose")
        with self.assertRaises(RuntimeError) as caught:
            with obj:
                raise KeyError("body")
        self.assertEqual(str(caught.exception), PROXY_ERROR)
        self.assertIsInstance(caught.exception.__context__, KeyError)

    def test_not_constructible_from_python(self):
        for cls in (Disposable, Iter, Iterable):
            with self.assertRaisesRegex(TypeError, "type has no available constructor"):
                cls()
        self.assertHandlesBack()


class IterationTests(ProtocolTestCase):
    def test_iterable_gives_the_items_in_order_each_time(self):
        obj = probe.adopt(probe.new_enumerable(0), Iterable)
        self.assertEqual(list(obj), MIXED)
        it = iter(obj)
        self.assertIs(type(it), Iter)
        self.assertIs(iter(it), it)
        self.assertEqual(list(it), MIXED)
        self.assertEqual(list(it), [])  # exhausted
        with self.assertRaises(StopIteration):
            next(it)
        self.assertEqual(list(obj), MIXED)  # a new enumerator
        del obj, it
        self.assertHandlesBack()

    def test_enumerator_wrapper(self):
        it = probe.adopt(probe.new_enumerator(0), Iter)
        self.assertEqual(list(it), MIXED)
        self.assertEqual(list(it), [])
        self.assertEqual(list(probe.adopt(probe.new_enumerator(4), Iter)), [])
        del it
        self.assertHandlesBack()

    def test_enumerator_that_throws_part_way(self):
        for make in (lambda: iter(probe.adopt(probe.new_enumerable(1), Iterable)),
                     lambda: probe.adopt(probe.new_enumerator(1), Iter)):
            it = make()
            self.assertEqual([next(it), next(it)], [1, 2])
            with self.assertRaises(RuntimeError) as caught:
                next(it)
            self.assertEqual(str(caught.exception),
                             "Proxy error(System.InvalidOperationException): enumeration failed")
            with self.assertRaises(RuntimeError):
                list(probe.adopt(probe.new_enumerable(1), Iterable))
            del it
        self.assertHandlesBack()

    def test_item_that_cannot_be_wrapped_fails_and_frees_its_handle(self):
        obj = probe.adopt(probe.new_enumerable(2), Iterable)
        with self.assertRaisesRegex(TypeError, "unknown wrapper type"):
            list(obj)
        del obj
        self.assertHandlesBack()

    def test_null_enumerator_makes_iter_fail(self):
        obj = probe.adopt(probe.new_enumerable(3), Iterable)
        self.assertIsNone(obj.__iter__())
        with self.assertRaises(TypeError):
            iter(obj)
        del obj
        self.assertHandlesBack()

    def test_failures_of_the_entries(self):
        obj = probe.adopt(probe.new_enumerable(0), Iterable)
        fail_next("SiApiEnumerable.GetEnumerator")
        with self.assertRaises(RuntimeError) as caught:
            iter(obj)
        self.assertEqual(str(caught.exception), PROXY_ERROR)
        it = iter(obj)
        self.assertEqual(next(it), "a")
        fail_next("SiApiEnumerator.MoveNext", 2)
        with self.assertRaisesRegex(RuntimeError, r"InvalidCastException\): scripted failure"):
            next(it)
        del obj, it
        self.assertHandlesBack()

    def test_not_an_enumerable_behind_the_wrapper(self):
        obj = probe.adopt(probe.new_disposable(), Iterable)
        with self.assertRaisesRegex(RuntimeError, "InvalidCastException"):
            iter(obj)
        del obj
        self.assertHandlesBack()


class Colour(enum.Flag):
    RED = 1
    BLUE = 2


class Perm(enum.IntFlag):
    R = 4
    W = 2


class Foreign(object):
    """Iterable, and merely carries the host marker: a Python object."""
    _kavrin_clr_host = None

    def __iter__(self):
        return iter(["f"])


class EnumerableConverterTests(ProtocolTestCase):
    def test_python_iterables_are_driven_by_dotnet(self):
        cases = [
            ([1, "x", None], "kind=2 [#6, x, #0]"),
            ((), "kind=2 []"),
            ({"k": 1}, "kind=2 [k]"),
            (b"ab", "kind=2 [#6, #6]"),
            (Foreign(), "kind=2 [f]"),
            (iter(["y"]), "kind=2 [y]"),
        ]
        for value, expected in cases:
            with self.subTest(value=value):
                self.assertEqual(probe.iterable_arg(value), expected)
        self.assertHandlesBack()

    def test_none_and_wrappers(self):
        self.assertEqual(probe.iterable_arg(None), "kind=0 null")
        lst = probe.adopt(probe.new_enumerable(0), P["_IterableWrapper"])
        self.assertRegex(probe.iterable_arg(lst), r"^kind=0 System\.Collections\.Generic\.List`1")
        listed = probe.adopt(probe.new_enumerable(4), P["SampleEnumerable"])
        self.assertEqual(probe.iterable_arg(listed), "kind=0 System.Collections.ArrayList")
        self.assertEqual(call_log(), [])  # no .NET test for these
        # another wrapper: .NET decides
        other = probe.adopt(probe.new_enumerable(4), P["_IDisposableWrapper"])
        self.assertEqual(probe.iterable_arg(other), "kind=0 System.Collections.ArrayList")
        self.assertEqual(call_log(), ["SiApiEnumerable.btp_IsAssignable(0,System.Collections.ArrayList)"])
        refused = probe.adopt(probe.new_disposable(), P["_IDisposableWrapper"])
        with self.assertRaises(TypeError) as caught:
            probe.iterable_arg(refused)
        self.assertEqual(str(caught.exception),
                         "can't build IEnumerable value from 'kavrin.email._wrpgen._interop._IDisposableWrapper'")
        fail_next("SiApiEnumerable.btp_IsAssignable")
        with self.assertRaises(RuntimeError):
            probe.iterable_arg(other)
        del lst, listed, other, refused
        self.assertHandlesBack()

    def test_refusals(self):
        values = [(v, type(v).__name__) for v in (5, 2.5, object(), Colour.RED, Colour.RED | Colour.BLUE, Perm.R)]
        # a str is no enumerable (its characters are not the items meant)
        for value, name in values + [("INBOX", "str")] + support.NOT_COLLECTIONS:
            with self.subTest(value=value):
                with self.assertRaises(TypeError) as caught:
                    probe.iterable_arg(value)
                self.assertEqual(str(caught.exception), "can't build IEnumerable value from '%s'" % name)

    def test_has_iter(self):
        for value, expected in ((Iterable, False), ("s", True), ([], True), ({}, True), (5, False),
                                (iter([]), True), (Foreign(), True), (object(), False)):
            with self.subTest(value=value):
                self.assertIs(probe.has_iter(value), expected)


class InteropModuleTests(unittest.TestCase):
    ORDER = [
        ("_IDisposableWrapper", []),
        ("_IterWrapper", []),
        ("_IterableWrapper", []),
        ("_IColWrapper", ["_IterableWrapper"]),
        ("_IListWrapper", ["_IterableWrapper", "_IColWrapper"]),
        ("_RoColBaseWrapper", ["_IterableWrapper", "_IColWrapper"]),
        ("_ColBaseWrapper", ["_IterableWrapper", "_IColWrapper", "_IListWrapper"]),
        ("_ArrayWrapper", ["_IterableWrapper", "_IColWrapper", "_IListWrapper"]),
        ("_ArrListWrapper", ["_IterableWrapper", "_IColWrapper", "_IListWrapper"]),
        ("_ShlBufferView", []),
        ("_StreamWrapper", ["_IDisposableWrapper"]),
    ]

    def test_types_in_order_with_their_markers(self):
        names = [name for name in vars(interop) if not name.startswith("__")]
        self.assertEqual(names, [name for name, _ in self.ORDER])
        for name, interfaces in self.ORDER:
            with self.subTest(type=name):
                cls = getattr(interop, name)
                self.assertEqual(cls.__name__, name)
                self.assertEqual(cls.__module__, "kavrin.email._wrpgen._interop")
                own = vars(cls)
                if interfaces:
                    ifcs = {getattr(interop, i) for i in interfaces}
                    self.assertEqual(own["_additional_interfaces"], ifcs)
                    self.assertEqual(own["_implicit_interfaces"], ifcs)
                    self.assertIs(type(own["_additional_interfaces"]), set)
                else:
                    self.assertNotIn("_additional_interfaces", own)
                    self.assertNotIn("_implicit_interfaces", own)
                if name == "_ShlBufferView":
                    self.assertNotIn("_kavrin_clr_host", own)
                    self.assertNotIn("_kavrin_clr_castable_obj", own)
                else:
                    self.assertIsNone(own["_kavrin_clr_host"])
                    self.assertIn("_kavrin_clr_castable_obj", own)
                    self.assertIsNone(own["_kavrin_clr_castable_obj"])

    def test_wrpgen_holds_exactly_its_two_children(self):
        wrpgen = kavrin.email._wrpgen
        self.assertEqual({n for n in vars(wrpgen) if not n.startswith("__")}, {"_interop", "_generic"})
        self.assertEqual(wrpgen.__name__, "kavrin.email._wrpgen")
        self.assertEqual(interop.__name__, "kavrin.email._wrpgen._interop")
        self.assertIsNone(wrpgen.__doc__)
        self.assertIsNone(interop.__doc__)

    def test_protocol_types_show_the_default_representation(self):
        obj = probe.adopt(probe.new_disposable(), Disposable)
        self.assertRegex(repr(obj), r"^<kavrin\.email\._wrpgen\._interop\._IDisposableWrapper object at 0x")
        with self.assertRaises(TypeError):
            type("Sub", (Iterable,), {})


if __name__ == "__main__":
    unittest.main()
