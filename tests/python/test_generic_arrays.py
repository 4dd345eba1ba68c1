"""The generic array, List<T> and read-only collection wrappers of the system
element types (_ArrayWrapper_CBE911FC, _ArrayWrapper_292EBAD0,
_ListWrapper_CBE911FC, _ReadOnlyColWrapper_CBE911FC) against a Python list
holding the same data, their differences from a list, the argument converters
of T[] and List<String>, and their missing interop entries.

The .NET collections come from Kavrin.WrpGen.Testing.GenericArrays
(probe.new_generic(kind, items)): 0 string[], 1 byte[][], 2 int[], 3 Guid[],
4 object[], 5 Stream[], 6 List<string>, 7 ReadOnlyCollection<string>,
8 List<int>, 9 List<MailMessage> (the wrapper of that class element type is
tested in test_generic_class_elements). probe.describe reads the items on
the .NET side.
"""
import ctypes
import unittest

import kavrin.email
import kavrin._probe as probe

import support

TYPES = probe.generic_array_types()
GENERIC = "kavrin.email._wrpgen._generic."


_control = support.control_entry


call_log, clear_call_log = support.call_log, support.clear_call_log
live_handles = _control("LiveHandleCount", ctypes.c_int)


# the kinds of collection these tests build, and make(kind, items=None)
KINDS, make = support.GENERIC_KINDS, support.make_generic
ARRAYS = ("string array", "bytes array")


def expected(kind):
    _, _, items, form, _ = KINDS[kind]
    return [form(v) for v in items]


class GenericCollectionCase(unittest.TestCase):
    def setUp(self):
        self.live = live_handles()

    def tearDown(self):
        import gc
        gc.collect()
        self.assertEqual(live_handles(), self.live, "a .NET handle leaked")


class ReadingBehaviour(GenericCollectionCase):
    def test_reads_like_a_list(self):
        for kind in KINDS:
            with self.subTest(kind=kind):
                c, ref = make(kind), expected(kind)
                self.assertEqual(len(c), len(ref))
                self.assertEqual(c.length, len(ref))
                for i in range(-len(ref), len(ref)):
                    self.assertEqual(c[i], ref[i])
                for s in (slice(None), slice(None, None, -1), slice(1, 3), slice(5, 2), slice(None, None, 2)):
                    self.assertEqual(c[s], ref[s])
                self.assertEqual(c + [1], ref + [1])
                self.assertEqual(c + (1,), ref + [1])
                self.assertEqual(c + "xy", ref + ["x", "y"])
                self.assertEqual(c + iter([7]), ref + [7])
                self.assertEqual(c * 2, ref * 2)
                self.assertEqual(3 * c, ref * 3)
                self.assertEqual(c.copy(), ref)
                self.assertTrue(ref[1] in c)
                self.assertTrue(None in c)
                self.assertFalse(KINDS[kind][4] in c)
                self.assertEqual(c.count(ref[1]), 1)
                self.assertEqual(c.index(ref[1]), 1)
                self.assertTrue(c.contains(ref[3]))
                self.assertEqual(list(c), ref)

    def test_reading_errors(self):
        for kind in KINDS:
            with self.subTest(kind=kind):
                c = make(kind)
                for index in (4, -5, 2 ** 32, 2 ** 40, 2 ** 70):
                    with self.assertRaises(IndexError):
                        c[index]
                with self.assertRaisesRegex(TypeError, "list indices must be integers or slices, not str"):
                    c["a"]
                with self.assertRaises(ValueError):
                    c[::0]
                with self.assertRaisesRegex(ValueError, "^argument must be iterable or sequence$"):
                    c + 5
                with self.assertRaisesRegex(ValueError, "^value is not in list$"):
                    c.index(KINDS[kind][4])
                with self.assertRaises(TypeError):
                    c.index("a", start=1)
                with self.assertRaises(TypeError):
                    5 in c

    def test_repetition_shares_the_element_objects(self):
        c = make("string array", ["ab", "cd"])
        r = c * 2
        self.assertIs(r[0], r[2])

    def test_the_default_representation(self):
        for kind in KINDS:
            c = make(kind)
            self.assertTrue(repr(c).startswith("<" + GENERIC + KINDS[kind][1] + " object at "), repr(c))
            self.assertEqual(str(c), repr(c))

    def test_the_type_cannot_be_called(self):
        for kind in KINDS:
            with self.assertRaisesRegex(TypeError, "^type has no available constructor$"):
                TYPES[KINDS[kind][1]]()

    def test_string_converter_errors(self):
        c = make("string array")
        with self.assertRaisesRegex(TypeError, "^can't build String from 'int'$"):
            5 in c
        with self.assertRaisesRegex(TypeError, "^can't build String from 'int'$"):
            c.count(5)
        b = make("bytes array")
        with self.assertRaisesRegex(TypeError, "^can't build byte\\[\\] from 'str'$"):
            b[0] = "x"


class ArrayChanges(GenericCollectionCase):
    def test_item_and_slice_assignment(self):
        a = make("string array")
        a[0] = "x"
        a[-1] = None
        self.assertEqual(probe.describe(a), "['x', 'a', None, None]")
        a[::2] = ("p", "q")
        self.assertEqual(probe.describe(a), "['p', 'a', 'q', None]")
        a[1:3] = "mn"
        self.assertEqual(probe.describe(a), "['p', 'm', 'n', None]")
        a[2:2] = []
        a[:] = a[::-1]
        self.assertEqual(probe.describe(a), "[None, 'n', 'm', 'p']")

    def test_assigning_an_array_into_itself_reverses(self):
        a = make("string array", ["a", "b", "c"])
        a[::-1] = a
        self.assertEqual(probe.describe(a), "['c', 'b', 'a']")

    def test_bytes_assignment(self):
        b = make("bytes array")
        b[0] = bytearray(b"xy")
        b[1] = None
        b[2] = memoryview(b"q")
        self.assertEqual(probe.describe(b), "[[120, 121], None, [113], [99]]")

    def test_assignment_errors_leave_the_array(self):
        a = make("string array")
        cases = [
            (lambda: a.__setitem__(slice(0, 2), ["x"]), ValueError,
             "attempt to assign sequence of size 1 to extended slice of size 2"),
            (lambda: a.__setitem__(slice(None), []), ValueError,
             "attempt to assign sequence of size 0 to extended slice of size 4"),
            (lambda: a.__setitem__(slice(0, 2), 5), TypeError, "must assign iterable to extended slice"),
            (lambda: a.__setitem__(slice(0, 2), iter("xy")), TypeError, "must assign iterable to extended slice"),
            (lambda: a.__setitem__(100, 5), TypeError, "can't build String from 'int'"),
            (lambda: a.__setitem__(100, "x"), IndexError, "list index out of range"),
            (lambda: a.__setitem__(2 ** 32, "x"), IndexError, "list index out of range"),
            (lambda: a.__delitem__(0), ValueError, "elements removing not supported"),
            (lambda: a.__delitem__(slice(None)), ValueError, "elements removing not supported"),
            (lambda: a.__delitem__(slice(None, None, 2)), ValueError, "elements removing not supported"),
        ]
        for action, error, message in cases:
            with self.subTest(message=message):
                with self.assertRaisesRegex(error, "^%s$" % message.replace("[", "\\[")):
                    action()
                self.assertEqual(probe.describe(a), "['b', 'a', None, 'c']")

    def test_arrays_have_no_growing_members(self):
        for kind in ARRAYS:
            a = make(kind)
            for name in ("append", "insert", "extend", "pop", "remove", "clear"):
                self.assertFalse(hasattr(a, name), name)
            b = a
            b += ["x"]
            self.assertIsInstance(b, list)
            self.assertEqual(len(a), 4)

    def test_sort_and_reverse(self):
        a = make("string array", ["b", "c", "a"])
        a.sort()
        self.assertEqual(probe.describe(a), "['a', 'b', 'c']")
        a.sort(None, True)
        self.assertEqual(probe.describe(a), "['c', 'b', 'a']")
        a.reverse()
        self.assertEqual(probe.describe(a), "['a', 'b', 'c']")
        with self.assertRaisesRegex(ValueError, "^custom sorting key is not supported$"):
            a.sort(key=len)
        self.assertEqual(probe.describe(a), "['a', 'b', 'c']")

    def test_repetition_by_zero_per_element_group(self):
        # the String array reads every element once; the byte-array array
        # (second group) asks only the length
        for kind, reads in (("string array", 4), ("bytes array", 0)):
            with self.subTest(kind=kind):
                a = make(kind)
                clear_call_log()
                self.assertEqual(a * 0, [])
                self.assertEqual(a * -3, [])
                reads_logged = [l for l in call_log("SiApiArray_") if "SqGetItemNoCheck" in l]
                self.assertEqual(len(reads_logged), 2 * reads)

    def test_index_bounds_beyond_32_bits_are_clamped(self):
        for kind in ARRAYS:
            a = make(kind)
            value = expected(kind)[1]
            self.assertEqual(a.index(value, -2 ** 40), 1)
            with self.assertRaisesRegex(ValueError, "^value is not in list$"):
                a.index(value, 2 ** 40)
            with self.assertRaisesRegex(ValueError, "^value is not in list$"):
                a.index(value, 0, -2 ** 40)


class ListChanges(GenericCollectionCase):
    def test_changes_reach_the_dotnet_list(self):
        x = make("string list", ["a", "b"])
        x.append("c")
        x.insert(0, None)
        x.extend(("d", "e"))
        x += ["f"]
        self.assertEqual(x.pop(), "f")
        self.assertEqual(x.pop(None), None)  # pop(None) takes the first item
        x.remove("b")
        del x[::2]
        self.assertEqual(probe.describe(x), "['c', 'e']")
        x *= 2
        self.assertEqual(probe.describe(x), "['c', 'e', 'c', 'e']")
        x[0:2] = ["p", "q"]
        x.clear()
        self.assertEqual(probe.describe(x), "[]")

    def test_list_errors(self):
        x = make("string list", ["a"])
        with self.assertRaisesRegex(ValueError, r"^list.remove\(x\): x not in list$"):
            x.remove("z")
        with self.assertRaisesRegex(IndexError, "^pop index out of range$"):
            x.pop(5)
        x.clear()
        with self.assertRaisesRegex(IndexError, "^pop from empty list$"):
            x.pop()
        with self.assertRaisesRegex(TypeError, "^can't build String from 'int'$"):
            x.append(5)
        with self.assertRaisesRegex(ValueError, "^argument must be iterable or sequence$"):
            x.extend(5)
        self.assertEqual(probe.describe(x), "[]")


class Converters(GenericCollectionCase):
    def test_accepted_forms(self):
        sarray = make("string array")
        slist = make("string list")
        ints = probe.wrap_collection(probe.new_generic(2, [1, 2]), TYPES["_ArrayWrapper_CBE911FC"])
        items = ["a"]
        for conv in ("array_CBE911FC", "array_292EBAD0", "array_A4A29720", "array_59F49626",
                     "array_F372CE9B", "array_D28651D3", "list_CBE911FC"):
            with self.subTest(conv=conv):
                self.assertEqual(probe.generic_arg(conv, None), (0, None))
                self.assertEqual(probe.generic_arg(conv, items), (2, items))
                self.assertEqual(probe.generic_arg(conv, []), (2, []))
                for seq in (("a",), range(2), b"ab"):
                    kind, value = probe.generic_arg(conv, seq)
                    self.assertEqual(kind, 3)
                    self.assertIs(value, seq)
                what = "Array" if conv.startswith("array") else "List"
                bad = [(v, type(v).__name__) for v in (5, {1: 2}, {1}, (i for i in ()), 1.5)]
                for value, name in bad + support.NOT_COLLECTIONS:
                    with self.assertRaisesRegex(TypeError, "^can't build %s value from '%s'$" % (what, name)):
                        probe.generic_arg(conv, value)
        # the own type: its handle, without a call into .NET
        clear_call_log()
        self.assertEqual(probe.generic_arg("array_CBE911FC", sarray)[0], 0)
        self.assertEqual(probe.generic_arg("list_CBE911FC", slist)[0], 0)
        self.assertEqual(call_log("SiApi"), [])
        # another .NET object: as .NET judges it, never read as a sequence
        self.assertEqual(probe.generic_arg("array_F372CE9B", sarray)[0], 0)  # string[] is an object[]
        self.assertEqual(probe.generic_arg("array_A4A29720", ints)[0], 0)
        for conv, obj in (("array_CBE911FC", slist), ("list_CBE911FC", sarray), ("array_A4A29720", sarray),
                          ("array_292EBAD0", ints), ("array_59F49626", sarray)):
            with self.subTest(conv=conv, obj=type(obj).__name__):
                what = "Array" if conv.startswith("array") else "List"
                with self.assertRaisesRegex(TypeError, "^can't build %s value from '%s'$" % (
                        what, GENERIC + type(obj).__name__)):
                    probe.generic_arg(conv, obj)


class Casts(GenericCollectionCase):
    def test_cast_methods(self):
        A = TYPES["_ArrayWrapper_CBE911FC"]
        a = make("string array")
        lst = make("string list")
        self.assertIsInstance(a, probe.collection_types()["_ArrayWrapper"])
        self.assertTrue(A._is_assignable(a))
        self.assertFalse(A._is_assignable(lst))
        self.assertFalse(A._is_assignable(None))
        self.assertFalse(A._is_assignable(5))
        with self.assertRaisesRegex(TypeError, "^_reinterpret_obj\\(\\) expects a .Net Object argument, got a int object$"):
            A._reinterpret_obj(5)
        for result in (A._cast_to(5), A._cast_as(None), a._cast_from(5)):
            self.assertEqual(result.status, 0)


# One subprocess per missing entry: the message of the host that fails.
REFUSED = [
    ("Kavrin.WrpGen.Generic.SiApiArray_CBE911FC", "SqLength", "_ArrayWrapper_CBE911FC", 0),
    ("Kavrin.WrpGen.Generic.SiApiArray_CBE911FC", "SqSetItemNoChek", "_ArrayWrapper_CBE911FC", 0),
    ("Kavrin.WrpGen.Generic.SiApiArray_292EBAD0", "btp_IsAssignable", "_ArrayWrapper_292EBAD0", 1),
    ("Kavrin.WrpGen.Generic.SiApiList_CBE911FC", "SqContains", "_ListWrapper_CBE911FC", 6),
    ("Kavrin.WrpGen.Generic.SiApiReadOnlyCollection_CBE911FC", "CountOf", "_ReadOnlyColWrapper_CBE911FC", 7),
    ("Kavrin.WrpGen.Generic.SiApiList_B80952C0", "EnsureCapacity", "_ListWrapper_B80952C0", 9),
]

CHILD = """
import kavrin.email, kavrin._probe as probe
T = probe.generic_array_types()
h = probe.new_generic(%d, ["a"])
try:
    probe.wrap_collection(h, T[%r])
except TypeError as e:
    print("ERR", e.__cause__ is None, e)
"""


class MissingEntries(unittest.TestCase):
    def test_refused_entries(self):
        for cls, entry, type_name, kind in REFUSED:
            with self.subTest(entry=entry, cls=cls):
                env = support.clean_env(KAVRIN_STANDIN_REFUSE="%s::%s=-5" % (cls, entry))
                run = support.run_python(CHILD % (kind, type_name), env=env)
                self.assertEqual(run.returncode, 0, run)
                message = ("While initializing the host for the '%s (Assembly=WrpInterop.Kavrin.Email)' type, "
                           "an error occurred - Method '%s' not found (error=-5)" % (cls, entry))
                self.assertEqual(run.stdout.strip(), "ERR True " + message)

    def test_refused_converter_entry(self):
        env = support.clean_env(
            KAVRIN_STANDIN_REFUSE="Kavrin.WrpGen.Generic.SiApiArray_A4A29720::btp_IsAssignable=-5")
        code = ("import kavrin.email, kavrin._probe as probe\n"
                "T = probe.generic_array_types()\n"
                "a = probe.wrap_collection(probe.new_generic(0, ['a']), T['_ArrayWrapper_CBE911FC'])\n"
                "print(probe.generic_arg('array_A4A29720', [1])[0])\n"
                "try:\n    probe.generic_arg('array_A4A29720', a)\n"
                "except TypeError as e:\n    print('ERR', e)\n")
        run = support.run_python(code, env=env)
        self.assertEqual(run.returncode, 0, run)
        self.assertEqual(run.stdout.split("\n")[0], "2")
        self.assertIn("Method 'btp_IsAssignable' not found (error=-5)", run.stdout)


if __name__ == "__main__":
    unittest.main()
