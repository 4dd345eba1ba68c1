"""The non-generic collection wrappers of kavrin.email._wrpgen._interop:
_IListWrapper, _ArrListWrapper, _ColBaseWrapper and _ArrayWrapper against a
Python list holding the same data, the ICollection wrappers _IColWrapper and
_RoColBaseWrapper, their deliberate differences from a list, their argument
converters, the object-list callbacks 8 to 10 and their host classes.

The .NET test collections come from Kavrin.WrpGen.Testing.Collections
(probe.new_collection(kind, items)): 0 ArrayList, 1 object[], 2 int[],
3 List<object>, 4 a CollectionBase, 5 a ReadOnlyCollectionBase, 6 Queue
(an ICollection only), 7 ScriptedList (its Count and mutations can be
scripted). probe.describe reads a collection's items on the .NET side, in
Python's list notation. Every protocol entry logs "<Class>.<entry>(<args>)".
"""
import unittest

import kavrin.email
import kavrin._probe as probe

import support

I = kavrin.email._wrpgen._interop
SCRIPTED = "Proxy error(System.InvalidOperationException): scripted failure"


fail_next, clear_faults = support.fail_next, support.clear_faults
call_log, clear_call_log = support.call_log, support.clear_call_log


# wrapper kind -> (.NET collection kind, wrapper type, interop class of its items)
KINDS = {
    "ilist": (3, I._IListWrapper, "SiApiCntList"),
    "arrlist": (0, I._ArrListWrapper, "SiApiArrayList"),
    "colbase": (4, I._ColBaseWrapper, "SiApiCntList"),
    "array": (1, I._ArrayWrapper, "SiApiArray"),
    "icol": (6, I._IColWrapper, "SiApiCntCollection"),
    "rocolbase": (5, I._RoColBaseWrapper, "SiApiCntCollection"),
}
GROWABLE = ("ilist", "arrlist", "colbase")
LIST_LIKE = GROWABLE + ("array",)


def make(kind, items, dotnet_kind=None):
    dotnet, cls, _ = KINDS[kind]
    return probe.wrap_collection(probe.new_collection(dotnet if dotnet_kind is None else dotnet_kind, list(items)), cls)


def tp_name(obj):
    cls = type(obj)
    return cls.__name__ if cls.__module__ == "builtins" else "%s.%s" % (cls.__module__, cls.__name__)


def contents(wrapper):
    return probe.describe(wrapper)


class CollectionTestCase(support.HandleChecks, unittest.TestCase):
    def setUp(self):
        clear_faults()
        self.note_handles()

    def tearDown(self):
        clear_faults()


def _iadd(other):
    def op(s):
        s += other
        return s
    return op


def _imul(n):
    def op(s):
        s *= n
        return s
    return op


def _setitem(key, value):
    def op(s):
        s[key] = value(s) if callable(value) else value
    return op


def _delitem(key):
    def op(s):
        del s[key]
    return op


BIG = 2 ** 40
HUGE = 2 ** 70

# (name, operation, changes the length). Each runs on a fresh copy of DATA.
DATA = [5, 3, 8, 1, 9, 3]
OPERATIONS = [
    # indices, negative ones and those beyond 32 bits
    ("item 0", lambda s: s[0], False),
    ("item -1", lambda s: s[-1], False),
    ("item -6", lambda s: s[-6], False),
    ("item 6", lambda s: s[6], False),
    ("item -7", lambda s: s[-7], False),
    ("item 2**32", lambda s: s[2 ** 32], False),
    ("item 2**40", lambda s: s[BIG], False),
    ("item -2**40", lambda s: s[-BIG], False),
    ("item 2**70", lambda s: s[HUGE], False),
    ("item str", lambda s: s["a"], False),
    ("item float", lambda s: s[1.0], False),
    # every slice form
    ("slice [:]", lambda s: s[:], False),
    ("slice [1:4]", lambda s: s[1:4], False),
    ("slice [::2]", lambda s: s[::2], False),
    ("slice [::-1]", lambda s: s[::-1], False),
    ("slice [4:1:-1]", lambda s: s[4:1:-1], False),
    ("slice [-2:]", lambda s: s[-2:], False),
    ("slice [:-2]", lambda s: s[:-2], False),
    ("slice [1:5:-1]", lambda s: s[1:5:-1], False),
    ("slice [-1:-6:-2]", lambda s: s[-1:-6:-2], False),
    ("slice [::2**40]", lambda s: s[::BIG], False),
    ("slice [::-2**40]", lambda s: s[::-BIG], False),
    ("slice [2**40:]", lambda s: s[BIG:], False),
    ("slice [-2**40:2]", lambda s: s[-BIG:2], False),
    ("slice [::0]", lambda s: s[::0], False),
    # item assignment
    ("set 1", _setitem(1, "x"), False),
    ("set -1", _setitem(-1, 7), False),
    ("set 6", _setitem(6, 1), False),
    ("set -7", _setitem(-7, 1), False),
    ("set 2**40", _setitem(BIG, 1), False),
    ("set str key", _setitem("a", 1), False),
    # slice assignment of exactly the slice's length
    ("assign [1:3]", _setitem(slice(1, 3), ["a", "b"]), False),
    ("assign [::2] tuple", _setitem(slice(None, None, 2), (7, 8, 9)), False),
    ("assign [::-2] range", _setitem(slice(None, None, -2), range(3)), False),
    ("assign [4:1:-1]", _setitem(slice(4, 1, -1), [0, 0, 0]), False),
    ("assign [::-1] itself", _setitem(slice(None, None, -1), lambda s: s), False),
    ("assign [:] itself", _setitem(slice(None), lambda s: s), False),
    ("assign [::2] wrong size", _setitem(slice(None, None, 2), [1, 2]), False),
    ("assign [::2**40]", _setitem(slice(None, None, BIG), [4]), False),
    ("assign [2:2] empty", _setitem(slice(2, 2), []), False),
    # deletion
    ("del 0", _delitem(0), True),
    ("del -1", _delitem(-1), True),
    ("del 6", _delitem(6), True),
    ("del 2**40", _delitem(BIG), True),
    ("del [1:3]", _delitem(slice(1, 3)), True),
    ("del [::2]", _delitem(slice(None, None, 2)), True),
    ("del [::-2]", _delitem(slice(None, None, -2)), True),
    ("del [4:1:-1]", _delitem(slice(4, 1, -1)), True),
    ("del [1:6:2]", _delitem(slice(1, 6, 2)), True),
    ("del [:]", _delitem(slice(None)), True),
    ("del [0:0]", _delitem(slice(0, 0)), True),
    ("del [-2:]", _delitem(slice(-2, None)), True),
    ("del [::2**40]", _delitem(slice(None, None, BIG)), True),
    ("del [::-2**40]", _delitem(slice(None, None, -BIG)), True),
    # addition and repetition give new lists
    ("add list", lambda s: s + [1, "a"], False),
    ("add empty", lambda s: s + [], False),
    ("mul 2", lambda s: s * 2, False),
    ("rmul 3", lambda s: 3 * s, False),
    ("mul 0", lambda s: s * 0, False),
    ("mul -1", lambda s: s * -1, False),
    ("mul 2**62", lambda s: s * 2 ** 62, False),
    ("mul 2**70", lambda s: s * HUGE, False),
    ("copy", lambda s: s.copy(), False),
    ("len", len, False),
    # in place
    ("iadd list", _iadd([1, 2]), True),
    ("iadd tuple", _iadd((1, 2)), True),
    ("iadd itself", lambda s: _iadd(s)(s), True),
    ("imul 2", _imul(2), True),
    ("imul 0", _imul(0), True),
    ("imul -1", _imul(-1), True),
    ("imul 1", _imul(1), True),
    # extend from every kind of source
    ("extend list", lambda s: s.extend([1, "b"]), True),
    ("extend tuple", lambda s: s.extend((1, 2)), True),
    ("extend range", lambda s: s.extend(range(3)), True),
    ("extend iterator", lambda s: s.extend(iter([4, 5])), True),
    ("extend generator", lambda s: s.extend(x * 2 for x in range(3)), True),
    ("extend itself", lambda s: s.extend(s), True),
    ("extend str", lambda s: s.extend("ab"), True),
    ("extend dict", lambda s: s.extend({"k": 1}), True),
    ("extend empty", lambda s: s.extend([]), True),
    ("extend wrapper", lambda s: s.extend(make("arrlist", [10, 11])), True),
    # growing and shrinking
    ("append", lambda s: s.append("z"), True),
    ("append None", lambda s: s.append(None), True),
    ("insert 0", lambda s: s.insert(0, "i"), True),
    ("insert -1", lambda s: s.insert(-1, "i"), True),
    ("insert 100", lambda s: s.insert(100, "i"), True),
    ("insert -100", lambda s: s.insert(-100, "i"), True),
    ("insert 2**40", lambda s: s.insert(BIG, "i"), True),
    ("insert -2**40", lambda s: s.insert(-BIG, "i"), True),
    ("insert 2**70", lambda s: s.insert(HUGE, "i"), True),
    ("pop", lambda s: s.pop(), True),
    ("pop 0", lambda s: s.pop(0), True),
    ("pop -2", lambda s: s.pop(-2), True),
    ("pop 6", lambda s: s.pop(6), True),
    ("pop -7", lambda s: s.pop(-7), True),
    ("pop 2**40", lambda s: s.pop(BIG), True),
    ("pop -2**40", lambda s: s.pop(-BIG), True),
    ("pop str", lambda s: s.pop("a"), True),
    ("pop two args", lambda s: s.pop(1, 2), True),
    ("remove present", lambda s: s.remove(3), True),
    ("remove absent", lambda s: s.remove(4), True),
    ("clear", lambda s: s.clear(), True),
    # searching and counting
    ("index", lambda s: s.index(3), False),
    ("index start", lambda s: s.index(3, 2), False),
    ("index start stop", lambda s: s.index(3, 1, 3), False),
    ("index stop excludes", lambda s: s.index(9, 0, 4), False),
    ("index negative start", lambda s: s.index(3, -2), False),
    ("index start 2**40", lambda s: s.index(5, BIG), False),
    ("index start -2**40", lambda s: s.index(5, -BIG), False),
    ("index stop 2**70", lambda s: s.index(9, 0, HUGE), False),
    ("index stop -2**40", lambda s: s.index(5, 0, -BIG), False),
    ("index absent", lambda s: s.index(4), False),
    ("index no args", lambda s: s.index(), False),
    ("count", lambda s: s.count(3), False),
    ("count absent", lambda s: s.count(4), False),
    ("count float equal", lambda s: s.count(3.0), False),
    ("in", lambda s: 8 in s, False),
    ("not in", lambda s: 4 in s, False),
    ("in str", lambda s: "3" in s, False),
    # ordering
    ("sort", lambda s: s.sort(), False),
    ("sort reverse", lambda s: s.sort(reverse=True), False),
    ("sort key None", lambda s: s.sort(key=None), False),
    ("reverse", lambda s: s.reverse(), False),
]


def outcome(seq, operation):
    try:
        result = operation(seq)
    except Exception as e:
        return ("raises", type(e))
    if result is seq:
        return ("self",)
    if isinstance(result, list):
        return ("list", result)
    return ("value", result)


class ListLikeAgainstPythonList(CollectionTestCase):
    def test_operations_match_a_python_list(self):
        for kind in LIST_LIKE:
            for name, operation, changes_length in OPERATIONS:
                if kind == "array" and changes_length:
                    continue
                with self.subTest(kind=kind, operation=name):
                    expected_list = list(DATA)
                    expected = outcome(expected_list, operation)
                    wrapper = make(kind, DATA)
                    got = outcome(wrapper, operation)
                    self.assertEqual(got, expected)
                    # the .NET collection holds what the list holds
                    self.assertEqual(contents(wrapper), repr(expected_list))
                    del wrapper
        self.assertHandlesBack()

    def test_strings_sort_and_search_as_in_python(self):
        words = ["pear", "Apple", "fig", "apple", "b"]
        for kind in LIST_LIKE:
            with self.subTest(kind=kind):
                wrapper = make(kind, words)
                wrapper.sort()
                self.assertEqual(list(wrapper), sorted(words))
                self.assertEqual(wrapper.index("fig"), sorted(words).index("fig"))
                wrapper.sort(reverse=True)
                self.assertEqual(contents(wrapper), repr(sorted(words, reverse=True)))

    def test_item_values_round_trip(self):
        values = [None, True, False, 0, -1, 2 ** 31 - 1, -2 ** 31, 2 ** 40, -2 ** 63, 2 ** 64 - 1, 1.5, "", "é€𝄞"]
        for kind in LIST_LIKE:
            with self.subTest(kind=kind):
                wrapper = make(kind, values)
                self.assertEqual(list(wrapper[:]), values)
                self.assertEqual([type(v) for v in wrapper[:]], [type(v) for v in values])
                self.assertEqual(wrapper.count(2 ** 40), 1)

    def test_empty_collections(self):
        for kind in LIST_LIKE:
            with self.subTest(kind=kind):
                wrapper = make(kind, [])
                self.assertEqual(len(wrapper), 0)
                self.assertEqual((wrapper[:], wrapper * 5, wrapper + [1]), ([], [], [1]))
                with self.assertRaisesRegex(IndexError, "^list index out of range$"):
                    wrapper[-1]
                if kind != "array":
                    with self.assertRaisesRegex(IndexError, "^pop from empty list$"):
                        wrapper.pop()
                    with self.assertRaisesRegex(IndexError, "^pop from empty list$"):
                        wrapper.pop(BIG)


class DeliberateDifferences(CollectionTestCase):
    def test_slice_assignment_needs_the_exact_length_also_for_step_1(self):
        for kind in LIST_LIKE:
            for value in ([1, 2], (1, 2, 3, 4), range(1)):
                with self.subTest(kind=kind, value=value):
                    wrapper = make(kind, DATA)
                    with self.assertRaisesRegex(ValueError, r"^attempt to assign sequence of size %d to extended "
                                                            r"slice of size 3$" % len(value)):
                        wrapper[0:3] = value
                    self.assertEqual(contents(wrapper), repr(DATA))

    def test_slice_assignment_needs_a_sized_sequence(self):
        for kind in LIST_LIKE:
            for value in (iter([1, 2, 3]), {1, 2, 3}, {1: 1, 2: 2, 3: 3}, 5, make("icol", [1, 2, 3])):
                with self.subTest(kind=kind, value=type(value)):
                    wrapper = make(kind, DATA)
                    with self.assertRaisesRegex(TypeError, "^must assign iterable to extended slice$"):
                        wrapper[0:3] = value
                    self.assertEqual(contents(wrapper), repr(DATA))

    def test_pop_none_removes_the_first_item(self):
        for kind in GROWABLE:
            with self.subTest(kind=kind):
                wrapper = make(kind, DATA)
                clear_call_log()
                self.assertEqual(wrapper.pop(None), 5)
                self.assertEqual(contents(wrapper), repr(DATA[1:]))
                self.assertEqual(call_log(KINDS[kind][2] + ".Pop"), [KINDS[kind][2] + ".Pop(1,0)"])

    def test_addition_takes_any_iterable_or_sequence(self):
        for kind in LIST_LIKE + ("icol", "rocolbase"):
            for other in ((1, 2), range(1, 3), iter([1, 2]), (x for x in (1, 2)), {1: 0, 2: 0}, make("arrlist", [1, 2])):
                with self.subTest(kind=kind, other=type(other)):
                    self.assertEqual(make(kind, [7]) + other, [7, 1, 2])

    def test_addition_and_extend_refuse_non_iterables(self):
        for kind in LIST_LIKE + ("icol", "rocolbase"):
            with self.subTest(kind=kind):
                wrapper = make(kind, DATA)
                clear_call_log()
                with self.assertRaisesRegex(ValueError, "^argument must be iterable or sequence$"):
                    wrapper + 5
                self.assertEqual(call_log(), [])  # the collection is not read
                if kind in GROWABLE:
                    with self.assertRaisesRegex(ValueError, "^argument must be iterable or sequence$"):
                        wrapper.extend(5)
                    self.assertEqual(contents(wrapper), repr(DATA))

    def test_custom_sorting_key_is_refused(self):
        for kind in LIST_LIKE:
            with self.subTest(kind=kind):
                wrapper = make(kind, DATA)
                clear_call_log()
                with self.assertRaisesRegex(ValueError, "^custom sorting key is not supported$"):
                    wrapper.sort(key=len)
                with self.assertRaisesRegex(ValueError, "^custom sorting key is not supported$"):
                    wrapper.sort(abs, True)
                self.assertEqual(call_log(), [])
                self.assertEqual(contents(wrapper), repr(DATA))

    def test_messages_of_a_missing_value(self):
        wrapper = make("ilist", DATA)
        with self.assertRaisesRegex(ValueError, "^value is not in list$"):
            wrapper.index(4)
        with self.assertRaisesRegex(ValueError, r"^list.remove\(x\): x not in list$"):
            wrapper.remove(4)

    def test_arrays_refuse_deletion_without_calling_dotnet(self):
        for key in (0, -1, 100, slice(0, 0), slice(None), slice(1, 5, 2)):
            with self.subTest(key=key):
                wrapper = make("array", DATA)
                clear_call_log()
                with self.assertRaisesRegex(ValueError, "^elements removing not supported$"):
                    del wrapper[key]
                self.assertEqual([line for line in call_log() if "SqLength" not in line], [])
                self.assertEqual(contents(wrapper), repr(DATA))
        wrapper = make("array", DATA)
        with self.assertRaises(ValueError):
            del wrapper[::0]  # a malformed slice raises its own error first
        for name in ("append", "insert", "extend", "remove", "pop", "clear"):
            self.assertFalse(hasattr(wrapper, name), name)

    def test_types_without_in_place_slots_rebind(self):
        for kind in ("array", "icol", "rocolbase"):
            with self.subTest(kind=kind):
                wrapper = make(kind, [1, 2])
                name = wrapper
                name += [3]
                self.assertEqual(name, [1, 2, 3])
                name = wrapper
                name *= 2
                self.assertEqual(name, [1, 2, 1, 2])
                self.assertEqual(contents(wrapper), "[1, 2]")

    def test_typed_array_refuses_other_items(self):
        wrapper = make("array", [1, 2, 3], dotnet_kind=2)  # int[]
        with self.assertRaisesRegex(RuntimeError, r"^Proxy error\(System.InvalidCastException\)"):
            wrapper[0] = "x"
        with self.assertRaisesRegex(RuntimeError, r"^Proxy error\(System.InvalidCastException\)"):
            wrapper[1:3] = [7, "y"]
        self.assertEqual(contents(wrapper), "[1, 7, 3]")  # assigned item by item up to the failure

    def test_value_that_is_not_an_object_value(self):
        wrapper = make("ilist", DATA)
        for operation in (lambda: wrapper.append({1}), lambda: {1} in wrapper, lambda: wrapper.count({1}),
                          lambda: wrapper.index({1}), lambda: wrapper.insert(0, {1})):
            with self.assertRaisesRegex(TypeError, "^unknown variant type$"):
                operation()
        self.assertEqual(contents(wrapper), repr(DATA))


class WhatDotNetReceives(CollectionTestCase):
    """The arguments that reach the .NET entries."""

    def log_of(self, kind, items, operation, entry):
        wrapper = make(kind, items)
        clear_call_log()
        operation(wrapper)
        return call_log("%s.%s" % (KINDS[kind][2], entry))

    def test_slice_deletion_arguments(self):
        cases = [
            ("ilist", 10, slice(1, 7, 2), "(5,3,-2)"),
            ("ilist", 4, slice(None), "(3,4,-1)"),
            ("ilist", 4, slice(0, 0), "(0,0,-1)"),
            ("colbase", 10, slice(1, 7, 2), "(5,3,-2)"),
            ("arrlist", 8, slice(2, 5), "(2,3,-1)"),
            ("arrlist", 8, slice(4, 1, -1), "(2,3,-1)"),
            ("arrlist", 8, slice(1, 8, 3), "(7,3,-3)"),
            ("arrlist", 4, slice(0, 0), "(0,0,-1)"),
        ]
        for kind, length, key, arguments in cases:
            with self.subTest(kind=kind, key=key):
                log = self.log_of(kind, range(length), lambda w: w.__delitem__(key), "MpRemoveItems")
                self.assertEqual(log, ["%s.MpRemoveItems%s" % (KINDS[kind][2], arguments)])

    def test_item_index_counted_from_the_end_once(self):
        self.assertEqual(self.log_of("ilist", [1, 2, 3], lambda w: w[-1], "SqGetItem("), ["SiApiCntList.SqGetItem(2)"])
        for index, sent in ((3, 3), (-4, -1), (BIG, 2 ** 31 - 1), (-BIG, -2 ** 31)):
            with self.subTest(index=index):
                log = self.log_of("array", [1, 2, 3], lambda w: self.assertRaisesRegex(
                    IndexError, "^list index out of range$", w.__getitem__, index), "SqGetItem(")
                self.assertEqual(log, ["SiApiArray.SqGetItem(%d)" % sent])

    def test_search_and_pop_arguments(self):
        self.assertEqual(self.log_of("ilist", DATA, lambda w: w.index(3, 2), "IndexBy"),
                         ["SiApiCntList.IndexBy(1,2,0,0,6)"])
        self.assertEqual(self.log_of("arrlist", DATA, lambda w: w.index(3, 1, BIG), "IndexBy"),
                         ["SiApiArrayList.IndexBy(1,1,1,2147483647,6)"])
        self.assertEqual(self.log_of("ilist", DATA, lambda w: w.pop(), "Pop"), ["SiApiCntList.Pop(0,0)"])
        self.assertEqual(self.log_of("ilist", DATA, lambda w: 5 in w, "SqContains"), ["SiApiCntList.SqContains(6)"])
        self.assertEqual(self.log_of("ilist", DATA, lambda w: w.__imul__(-1), "SqInplaceRepeat"),
                         ["SiApiCntList.SqInplaceRepeat(-1)"])

    def test_array_slice_assignment_item_by_item(self):
        log = self.log_of("array", range(6), lambda w: w.__setitem__(slice(None, None, 2), (7, 8, 9)), "SqSetItemNoChek")
        self.assertEqual(log, ["SiApiArray.SqSetItemNoChek(%d,6)" % i for i in (0, 2, 4)])

    def test_slice_assignment_from_a_dotnet_collection_is_offered_whole(self):
        source = make("arrlist", ["a", "b"])
        wrapper = make("ilist", DATA)
        clear_call_log()
        wrapper[1:5:2] = source
        self.assertEqual(call_log("SiApiCntList.MpSetItems"), ["SiApiCntList.MpSetItems(0,1,2,2)"])
        self.assertEqual(call_log("SiApiCntList.SqSetItemNoCheck"), [])
        self.assertEqual(contents(wrapper), "[5, 'a', 8, 'b', 9, 3]")

    def test_extend_and_in_place_addition_offer_a_dotnet_source_first(self):
        for kind in GROWABLE:
            cls = KINDS[kind][2]
            with self.subTest(kind=kind):
                wrapper = make(kind, [1, 2])
                clear_call_log()
                wrapper += wrapper
                self.assertEqual(call_log(cls + ".SqInplaceConcat"), [cls + ".SqInplaceConcat(0)"])
                self.assertEqual(call_log(cls + ".Add"), [])
                self.assertEqual(contents(wrapper), "[1, 2, 1, 2]")

    def test_array_list_is_told_the_capacity_before_appending(self):
        wrapper = make("arrlist", [])
        clear_call_log()
        wrapper.extend((1, 2, 3, 4, 5))
        log = call_log("SiApiArrayList.")
        self.assertEqual(log[0], "SiApiArrayList.EnsureCapacity(5)")
        self.assertEqual(log[1:], ["SiApiArrayList.Add(6)"] * 5)
        for source in ([1], range(3)):
            clear_call_log()
            wrapper.extend(source)
            self.assertEqual(call_log("SiApiArrayList.EnsureCapacity"), ["SiApiArrayList.EnsureCapacity(%d)" % len(source)])
        clear_call_log()
        wrapper.extend(x for x in range(3))
        self.assertEqual(call_log("SiApiArrayList.EnsureCapacity"), [])
        self.assertEqual(contents(wrapper), "[1, 2, 3, 4, 5, 1, 0, 1, 2, 0, 1, 2]")

    def test_repetition_reads_each_item_once(self):
        for count in (0, -3, 1, 4):
            with self.subTest(count=count):
                log = self.log_of("ilist", [1, 2, 3], lambda w: w * count, "SqGetItemNoCheck")
                self.assertEqual(log, ["SiApiCntList.SqGetItemNoCheck(%d)" % i for i in range(3)])
        self.assertEqual(self.log_of("ilist", [], lambda w: w * 5, "SqGetItemNoCheck"), [])


class Overflow(CollectionTestCase):
    def test_counts_beyond_32_bits(self):
        for kind in GROWABLE:
            with self.subTest(kind=kind):
                wrapper = make(kind, [1, 2])
                clear_call_log()
                with self.assertRaises(MemoryError):
                    wrapper *= 2 ** 31
                with self.assertRaises(MemoryError):
                    wrapper *= BIG
                with self.assertRaises(MemoryError):
                    wrapper * 2 ** 62
                self.assertEqual(call_log(KINDS[kind][2] + ".SqInplaceRepeat"), [])
                self.assertEqual(contents(wrapper), "[1, 2]")
                wrapper *= -BIG  # clears, as a Python list does
                self.assertEqual(contents(wrapper), "[]")
                wrapper *= BIG  # an empty list stays empty
                self.assertEqual(contents(wrapper), "[]")


class ICollectionWrappers(CollectionTestCase):
    def test_length_membership_count_copy_repetition_addition(self):
        for kind in ("icol", "rocolbase"):
            with self.subTest(kind=kind):
                wrapper = make(kind, [1, "a", 1])
                self.assertEqual((len(wrapper), wrapper.length), (3, 3))
                self.assertEqual((1 in wrapper, 2 in wrapper, wrapper.contains("a")), (True, False, True))
                self.assertEqual((wrapper.count(1), wrapper.count(1.0), wrapper.count(7)), (2, 2, 0))
                copy = wrapper.copy()
                self.assertIs(type(copy), list)
                self.assertEqual(copy, [1, "a", 1])
                self.assertEqual(wrapper * 2, [1, "a", 1, 1, "a", 1])
                self.assertEqual((wrapper * 0, wrapper * -3), ([], []))
                self.assertEqual(wrapper + (1, 2), [1, "a", 1, 1, 2])
                self.assertEqual(wrapper + iter(()), [1, "a", 1])
                with self.assertRaises(TypeError):  # not subscriptable
                    wrapper[0]
                with self.assertRaisesRegex(TypeError, "^unknown variant type$"):
                    {1} in wrapper

    def test_count_mismatch_is_a_modification(self):
        for delta in (1, -1):
            for operation in (lambda w: w * 2, lambda w: w * 0, lambda w: w + [1], lambda w: w + (1,),
                              lambda w: w + range(1), lambda w: w + iter([1]), lambda w: w.copy()):
                with self.subTest(delta=delta):
                    wrapper = make("icol", [1, 2, 3], dotnet_kind=7)
                    probe.script_collection(wrapper, delta, -1)
                    with self.assertRaisesRegex(ValueError, "^the collection was modified during the operation$"):
                        operation(wrapper)
                    del wrapper
        self.assertHandlesBack()

    def test_negative_length_is_refused(self):
        for kind in ("icol", "ilist"):
            with self.subTest(kind=kind):
                wrapper = make(kind, [1, 2], dotnet_kind=7)
                probe.script_collection(wrapper, -3, -1)
                operations = [len, lambda w: w.length, lambda w: w * 2, lambda w: w + [1], lambda w: w.copy()]
                if kind == "ilist":
                    operations += [lambda w: w[-1], lambda w: w[:], lambda w: w.__delitem__(slice(None))]
                for operation in operations:
                    with self.assertRaisesRegex(RuntimeError, "^the .NET collection reported a negative length$"):
                        operation(wrapper)


class Failures(CollectionTestCase):
    def test_item_by_item_changes_stop_at_the_first_failure(self):
        cases = [
            (lambda w: w.__setitem__(slice(0, 3), [7, 8, 9]), 1, "[7, 2, 3, 4]"),
            (lambda w: w.extend([7, 8, 9]), 2, "[1, 2, 3, 4, 7, 8]"),
            (lambda w: w.extend(iter([7, 8, 9])), 0, "[1, 2, 3, 4]"),
        ]
        for operation, fail_after, after in cases:
            with self.subTest(after=after):
                wrapper = make("ilist", [1, 2, 3, 4], dotnet_kind=7)
                probe.script_collection(wrapper, 0, fail_after)
                with self.assertRaisesRegex(RuntimeError, "^" + SCRIPTED.replace("(", r"\(").replace(")", r"\)")):
                    operation(wrapper)
                self.assertEqual(contents(wrapper), after)
                del wrapper
        self.assertHandlesBack()

    def test_a_failing_entry_fails_the_operation(self):
        cases = [
            ("ilist", "SqGetItem", lambda w: w[0]),
            ("ilist", "SqGetItemNoCheck", lambda w: w[1:]),
            ("ilist", "SqGetItemNoCheck", lambda w: w * 2),
            ("ilist", "SqGetItemNoCheck", lambda w: w + [1]),
            ("ilist", "SqSetItem", lambda w: w.__setitem__(0, 1)),
            ("ilist", "RemoveAt", lambda w: w.__delitem__(0)),
            ("ilist", "Add", lambda w: w.append(1)),
            ("ilist", "Insert", lambda w: w.insert(0, 1)),
            ("ilist", "Remove", lambda w: w.remove(1)),
            ("ilist", "Pop", lambda w: w.pop()),
            ("ilist", "Clear", lambda w: w.clear()),
            ("ilist", "MpRemoveItems", lambda w: w.__delitem__(slice(None))),
            ("ilist", "SqInplaceRepeat", lambda w: w.__imul__(2)),
            ("ilist", "IndexBy", lambda w: w.index(1)),
            ("ilist", "CountOf", lambda w: w.count(1)),
            ("ilist", "SqContains", lambda w: 1 in w),
            ("ilist", "Sort", lambda w: w.sort()),
            ("ilist", "Reverse", lambda w: w.reverse()),
            ("arrlist", "SqLength", len),
            ("arrlist", "EnsureCapacity", lambda w: w.extend([1])),
            ("arrlist", "MpSetItems", lambda w: w.__setitem__(slice(0, 2), make("array", [0, 0]))),
            ("array", "SqSetItemNoChek", lambda w: w.__setitem__(slice(0, 1), [0])),
            ("icol", "SqLength", lambda w: w.copy()),
            ("icol", "CountOf", lambda w: w.count(1)),
            ("icol", "SqContains", lambda w: 1 in w),
        ]
        for kind, entry, operation in cases:
            with self.subTest(kind=kind, entry=entry):
                wrapper = make(kind, [1, 2])
                fail_next("%s.%s" % (KINDS[kind][2], entry))
                with self.assertRaisesRegex(RuntimeError, "^" + SCRIPTED.replace("(", r"\(").replace(")", r"\)")):
                    operation(wrapper)
                if entry not in ("Clear", "MpRemoveItems", "SqInplaceRepeat", "Sort", "Reverse"):
                    self.assertEqual(contents(wrapper), "[1, 2]")
                clear_faults()
                del wrapper
        self.assertHandlesBack()

    def test_unregistered_items_fail_without_leaking(self):
        # a .NET SampleBase, which kavrin.email has no wrapper type for, held
        # by a wrapper that the module recognises
        sample = probe.wrap_collection(probe.new_sample(0, 3), I._IterableWrapper)
        wrapper = make("ilist", [1, sample, sample])
        self.assertEqual(wrapper.count(sample), 2)  # .NET Equals
        self.assertTrue(sample in wrapper)
        for operation in (lambda w: w[1], lambda w: w[:], lambda w: w.pop(), lambda w: list(w)):
            with self.assertRaisesRegex(TypeError, "^unknown wrapper type$"):
                operation(wrapper)
        self.assertEqual(contents(wrapper), "[1, SampleBase#3, SampleBase#3]")  # the failed pop removed nothing
        del sample, wrapper
        self.assertHandlesBack()


class Converters(CollectionTestCase):
    def setUp(self):
        super().setUp()
        self.T = probe.collection_types()

    def wrap(self, name, dotnet_kind, items=(1, 2)):
        return probe.wrap_collection(probe.new_collection(dotnet_kind, list(items)), self.T[name])

    def test_python_values(self):
        lst, sub = [1], type("L", (list,), {})([1])
        cases = [
            ("icollection", None, (0, None)), ("icollection", {"a": 1}, (2, "same")), ("icollection", b"ab", (2, "same")),
            ("icollection", lst, (2, "same")), ("icollection", (1,), (2, "same")),
            ("ilist", lst, (2, "same")), ("ilist", sub, (2, "same")), ("ilist", (1,), (3, "same")),
            ("ilist", b"ab", (3, "same")), ("ilist", None, (0, None)),
            ("array", lst, (2, "same")), ("array", (1,), (3, "same")), ("arrlist", range(2), (3, "same")),
            ("colbase", lst, (2, "same")), ("rocolbase", (1,), (3, "same")),
        ]
        for which, obj, (kind, value) in cases:
            with self.subTest(which=which, obj=obj):
                got = probe.collection_arg(which, obj)
                self.assertEqual(got[0], kind)
                if value == "same":
                    self.assertIs(got[1], obj)
                else:
                    self.assertIsNone(got[1])

    def test_refusals(self):
        names = {"icollection": "List", "ilist": "List", "array": "Array", "arrlist": "ArrayList",
                 "colbase": "CollectionBase", "rocolbase": "ReadOnlyCollectionBase"}
        for which, what in names.items():
            # an ICollection argument takes any sized iterable, a set or dict included
            refused = [(obj, tp_name(obj)) for obj in (5, iter([1]))]
            refused += [] if which == "icollection" else [({1, 2}, "set"), ({"a": 1}, "dict")]
            # a str (its characters are no items) and a flag member (iterable
            # on 3.11) never pass
            for obj, name in refused + support.NOT_COLLECTIONS:
                with self.subTest(which=which, obj=type(obj)):
                    with self.assertRaisesRegex(TypeError, r"^can't build %s value from '%s'$" % (what, name)):
                        probe.collection_arg(which, obj)

    def test_wrappers(self):
        arrlist = self.wrap("_ArrListWrapper", 0)
        array = self.wrap("_ArrayWrapper", 1)
        ilist_of_array = self.wrap("_IListWrapper", 1)
        queue = self.wrap("_IColWrapper", 6)
        sample = probe.object_types()["SampleBase"](id=1)
        handle = probe.handle_of
        accepted = [
            ("icollection", queue), ("icollection", arrlist), ("ilist", arrlist), ("ilist", array),
            ("array", array), ("array", ilist_of_array), ("arrlist", arrlist),
            ("colbase", self.wrap("_ColBaseWrapper", 4)), ("rocolbase", self.wrap("_RoColBaseWrapper", 5)),
        ]
        for which, obj in accepted:
            with self.subTest(which=which, obj=type(obj).__name__):
                self.assertEqual(probe.collection_arg(which, obj), (0, handle(obj)))
        refused = [("ilist", queue, "List"), ("icollection", sample, "List"), ("array", arrlist, "Array"),
                   ("arrlist", array, "ArrayList"), ("colbase", arrlist, "CollectionBase"),
                   ("rocolbase", queue, "ReadOnlyCollectionBase")]
        for which, obj, what in refused:
            with self.subTest(which=which, obj=type(obj).__name__):
                with self.assertRaisesRegex(TypeError, r"^can't build %s value from '%s'$" % (what, tp_name(obj))):
                    probe.collection_arg(which, obj)
        # a wrapper that lists the protocol passes without asking .NET
        clear_call_log()
        probe.collection_arg("icollection", arrlist)
        probe.collection_arg("array", array)
        self.assertEqual(call_log(), [])


class CallbacksAndTypes(CollectionTestCase):
    def test_dotnet_hands_collections_over(self):
        for position, kind, cls in ((8, 3, I._IListWrapper), (9, 0, I._ArrListWrapper), (10, 1, I._ArrayWrapper)):
            with self.subTest(position=position):
                handle = probe.new_collection(kind, [1, "a"])
                obj = probe.write_collection(handle, position)
                self.assertIs(type(obj), cls)
                self.assertEqual(obj[:], [1, "a"])
                del obj
                probe.wrap_collection(handle, cls)  # frees the test's own handle
        self.assertHandlesBack()

    def test_nested_collections_come_back_wrapped(self):
        inner_list, inner_array = make("arrlist", [1, 2]), make("array", ["x"])
        outer = make("ilist", [inner_list, inner_array, make("ilist", [])])
        self.assertEqual([type(item) for item in outer[:]], [I._ArrListWrapper, I._ArrayWrapper, I._IListWrapper])
        outer[0].append(3)  # the same .NET object
        self.assertEqual(contents(inner_list), "[1, 2, 3]")
        del outer, inner_list, inner_array
        self.assertHandlesBack()

    def test_types(self):
        for kind, (_, cls, _) in KINDS.items():
            with self.subTest(kind=kind):
                self.assertEqual(cls.__module__ + "." + cls.__name__,
                                 "kavrin.email._wrpgen._interop." + cls.__name__)
                with self.assertRaisesRegex(TypeError, "^type has no available constructor$"):
                    cls()
                with self.assertRaises(TypeError):
                    type("Sub", (cls,), {})
                wrapper = make(kind, [1])
                self.assertTrue(repr(wrapper).startswith("<kavrin.email._wrpgen._interop.%s object at " % cls.__name__))
                self.assertEqual(list(wrapper), [1])
        icol_members = {"count", "copy", "contains", "length", "get_type", "_type_of", "_cast_to", "_cast_from",
                        "_is_assignable", "_reinterpret_obj", "_cast_as"}
        self.assertLessEqual(icol_members, set(dir(I._IColWrapper)))
        self.assertLessEqual(icol_members, set(dir(I._RoColBaseWrapper)))
        self.assertFalse({"append", "index", "__getitem__"} & set(dir(I._IColWrapper)))

    def test_casts_reach_each_protocol(self):
        arrlist = make("arrlist", [1])
        for kind, (_, cls, _) in KINDS.items():
            klass = {"ilist": "SiApiCntList", "icol": "SiApiCntCollection", "array": "SiApiArray",
                     "arrlist": "SiApiArrayList", "colbase": "SiApiCollectionBase",
                     "rocolbase": "SiApiReadOnlyCollectionBase"}[kind]
            with self.subTest(kind=kind):
                clear_call_log()
                self.assertFalse(cls._is_assignable(None))
                self.assertEqual(cls._is_assignable(arrlist), kind in ("ilist", "icol", "arrlist"))
                result = cls._cast_as(arrlist)
                self.assertEqual(result.status, 1 if kind in ("ilist", "icol", "arrlist") else 0)
                if result.status:
                    self.assertIs(type(result.value), cls)
                self.assertEqual([line.split("(")[0] for line in call_log(klass)],
                                 [klass + ".btp_IsAssignable", klass + ".btp_CastAs"])
        with self.assertRaisesRegex(TypeError, "^cannot convert from  'int' to "
                                               "'kavrin.email._wrpgen._interop._IListWrapper'$"):
            I._IListWrapper._reinterpret_obj(1)
        with self.assertRaisesRegex(TypeError, "^_reinterpret_obj\\(\\) expects a .Net Object argument, got a str object$"):
            I._ArrayWrapper._reinterpret_obj("x")
        del arrlist, result
        self.assertHandlesBack()


# ---- host classes: a fresh process per case ----------------------------------------------
_HOST_SCRIPT = r"""
import kavrin.email, kavrin._probe as probe
I = kavrin.email._wrpgen._interop
try:
    w = probe.wrap_collection(probe.new_collection(%d, [1, 2]), getattr(I, %r))
    print("OK", len(w), list(w))
except TypeError as e:
    print("TypeError", e, "|", e.__cause__)
"""

HOSTS = [
    ("SiApiCntCollection", 6, "_IColWrapper",
     "SqLength SqContains CountOf CreateInstanceFromPyList CreateInstanceFromPyIterable btp_IsAssignable "
     "btp_TypeOf btp_CastTo btp_CastAs"),
    ("SiApiCntList", 3, "_IListWrapper",
     "SqGetItem SqGetItemNoCheck SqSetItem SqSetItemNoCheck Add Insert Remove RemoveAt Pop Clear SqInplaceConcat "
     "SqInplaceRepeat MpSetItems MpRemoveItems Reverse Sort IndexBy SqContains CountOf CreateInstanceFromPyList "
     "CreateInstanceFromPySequence btp_IsAssignable btp_TypeOf btp_CastTo btp_CastAs"),
    ("SiApiArray", 1, "_ArrayWrapper",
     "SqLength SqContains SqGetItem SqGetItemNoCheck SqSetItem SqSetItemNoChek MpSetItems Reverse Sort IndexBy "
     "CountOf CreateInstanceFromPyList CreateInstanceFromPySequence btp_IsAssignable btp_TypeOf btp_CastTo "
     "btp_ReInterpretObj btp_CastAs"),
    ("SiApiArrayList", 0, "_ArrListWrapper",
     "SqLength Add Remove Clear SqContains SqGetItem SqGetItemNoCheck SqSetItem SqSetItemNoChek Insert RemoveAt "
     "Pop SqInplaceConcat SqInplaceRepeat MpSetItems MpRemoveItems Reverse Sort IndexBy CountOf EnsureCapacity "
     "CreateInstanceFromPyList CreateInstanceFromPySequence btp_IsAssignable btp_TypeOf btp_CastTo "
     "btp_ReInterpretObj btp_CastAs"),
    ("SiApiCollectionBase", 4, "_ColBaseWrapper",
     "CreateInstanceFromPyList CreateInstanceFromPySequence btp_IsAssignable btp_TypeOf btp_CastTo "
     "btp_ReInterpretObj btp_CastAs"),
    ("SiApiReadOnlyCollectionBase", 5, "_RoColBaseWrapper",
     "CreateInstanceFromPyList CreateInstanceFromPySequence btp_IsAssignable btp_TypeOf btp_CastTo "
     "btp_ReInterpretObj btp_CastAs"),
]


class HostClasses(unittest.TestCase):
    def run_case(self, dotnet_kind, type_name, refuse=None):
        import os
        import tempfile
        fd, log = tempfile.mkstemp(prefix="kavrin-coll-")
        os.close(fd)
        try:
            changes = {"KAVRIN_STANDIN_LOG": log}
            if refuse:
                changes["KAVRIN_STANDIN_REFUSE"] = refuse
            result = support.run_python(_HOST_SCRIPT % (dotnet_kind, type_name), env=support.clean_env(**changes))
            self.assertEqual(result.returncode, 0, result)
            with open(log) as f:
                lines = f.read().splitlines()
        finally:
            os.unlink(log)
        return result.stdout.strip(), lines

    @staticmethod
    def bound(lines, klass):
        prefix = "create_delegate WrpInterop.Kavrin.Email Kavrin.WrpGen.Interop.%s " % klass
        return [line[len(prefix):].split(" ")[0] for line in lines if line.startswith(prefix)]

    def test_binding_order(self):
        for klass, dotnet_kind, type_name, entries in HOSTS:
            with self.subTest(klass=klass):
                out, lines = self.run_case(dotnet_kind, type_name)
                self.assertEqual(out, "OK 2 [1, 2]")
                self.assertEqual(self.bound(lines, klass), entries.split())

    def test_a_missing_entry_makes_the_type_unusable(self):
        message = ("While initializing the host for the 'Kavrin.WrpGen.Interop.SiApiCntCollection "
                   "(Assembly=WrpInterop.Kavrin.Email)' type, an error occurred - Method 'CountOf' not found "
                   "(error=-2146233069)")
        refuse = "Kavrin.WrpGen.Interop.SiApiCntCollection::CountOf=0x80131513"
        out, lines = self.run_case(6, "_IColWrapper", refuse)
        self.assertEqual(out, "TypeError %s | None" % message)
        self.assertEqual(self.bound(lines, "SiApiCntCollection"), ["SqLength", "SqContains", "CountOf"])
        # the IList and collection-base types rely on that host
        for dotnet_kind, type_name in ((3, "_IListWrapper"), (4, "_ColBaseWrapper"), (5, "_RoColBaseWrapper")):
            with self.subTest(type_name=type_name):
                out, _ = self.run_case(dotnet_kind, type_name, refuse)
                self.assertEqual(out, "TypeError one or more refereced type is not initialized | %s" % message)
        # the array list takes its length from its own protocol
        out, _ = self.run_case(0, "_ArrListWrapper", refuse)
        self.assertEqual(out, "OK 2 [1, 2]")

    def test_a_missing_list_entry_makes_the_collection_base_unusable(self):
        out, _ = self.run_case(4, "_ColBaseWrapper", "Kavrin.WrpGen.Interop.SiApiCntList::Pop=0x80131513")
        self.assertTrue(out.startswith("TypeError one or more refereced type is not initialized | While initializing "
                                       "the host for the 'Kavrin.WrpGen.Interop.SiApiCntList "), out)
        self.assertIn("Method 'Pop' not found", out)


if __name__ == "__main__":
    unittest.main()
