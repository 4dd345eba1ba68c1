"""The generic wrappers over the library's element types of the forms other
than a class with both converters, switched on by their descriptions: the
enumeration CalendarDay (91518E67: its array, enumerable and enumerator),
the interface IAppender (5A85320B: its enumerator, its enumerable's argument
converter and the iterator callbacks), the result-only class MboxMessageInfo
(C6733911: its enumerable and enumerator) and the argument-only classes
Appender (7B89BA98) and LogEntry (42470C9A: their array converters and the
list and sequence callbacks through which .NET reads a Python list of them).

The .NET collections come from Kavrin.WrpGen.Testing.LibraryElements.New
(element type, item type, items, shape: 0 a List<T>, 1 its enumerator, 2 a
T[]); .NET reads Python lists, sequences and iterators through the
callbacks of GenericIteration.DriveListGet / DriveSeqGet / DriveIterator."""
import ctypes
import unittest

import kavrin.email as email
import kavrin._probe as probe

import support
from support import ARRAY, DAY, ENUMERATOR, LIST, new, write_new

G = email._wrpgen._generic
CalendarDay = email.calendar.recurrences.CalendarDay
logging = email.tools.logging
MboxMessageInfo = email.storage.mbox.MboxMessageInfo

P, C, I, S = ctypes.py_object, ctypes.c_char_p, ctypes.c_int, ctypes.c_void_p
_describe = support.assembly_entry("Kavrin.WrpGen.Testing.LibraryElements", "Describe", P, S)
_drive_list = support.assembly_entry("Kavrin.WrpGen.Testing.GenericIteration", "DriveListGet", P, P, I, C, I)
_drive_seq = support.assembly_entry("Kavrin.WrpGen.Testing.GenericIteration", "DriveSeqGet", P, P, I, C, I)
_drive_iter = support.assembly_entry("Kavrin.WrpGen.Testing.GenericIteration", "DriveIterator", P, P, I, C)

APPENDER = b"Kavrin.Email.Tools.Logging.Appender"
IAPPENDER = b"Kavrin.Email.Tools.Logging.IAppender"
MBOX = b"Kavrin.Email.Storage.Mbox.MboxMessageInfo"


def handle_of(wrapper):
    """The .NET handle a wrapper of this module holds (the word after the object header)."""
    return ctypes.c_void_p.from_address(id(wrapper) + object.__basicsize__).value or 0


def describe(wrapper):
    return _describe(handle_of(wrapper))


class LibraryElementCase(support.HandleChecks, unittest.TestCase):
    def setUp(self):
        self.note_handles()


class EnumerationElement(LibraryElementCase):
    def test_array_items_are_members(self):
        days = probe.wrap_collection(new(DAY, "1,7,10", ARRAY), G._ArrayWrapper_91518E67)
        self.assertEqual(list(days), [CalendarDay.MONDAY, CalendarDay.SUNDAY, CalendarDay.WEEKEND_DAY])
        self.assertIs(type(days[0]), CalendarDay)
        self.assertEqual(days[-1:], [CalendarDay.WEEKEND_DAY])
        days[0] = CalendarDay.FRIDAY
        days[1:3] = [CalendarDay.NONE, CalendarDay.MONDAY | CalendarDay.TUESDAY]
        self.assertEqual(describe(days), "[FRIDAY, NONE, WEDNESDAY]")
        self.assertEqual(days.index(CalendarDay.NONE), 1)
        self.assertIn(CalendarDay.FRIDAY, days)
        days.sort()
        self.assertEqual(describe(days), "[NONE, WEDNESDAY, FRIDAY]")
        for bad, name in ((5, "int"), (None, "NoneType"), (email.MailPriority.HIGH, "MailPriority")):
            with self.subTest(bad=bad):
                with self.assertRaisesRegex(TypeError, r"^can't build CalendarDay value from '%s'$" % name):
                    days[0] = bad
        self.assertEqual(describe(days), "[NONE, WEDNESDAY, FRIDAY]")
        del days
        self.assertHandlesBack()

    def test_enumerator_and_enumerable(self):
        it = probe.wrap_collection(new(DAY, "9,0", ENUMERATOR), G._IterWrapper_91518E67)
        self.assertEqual(list(it), [CalendarDay.WEEK_DAY, CalendarDay.NONE])
        self.assertFalse(hasattr(G, "_IterableWrapper_91518E67"))  # an enumerable host only
        del it
        self.assertHandlesBack()

    def test_python_lists_read_by_dotnet(self):
        items = [CalendarDay.SUNDAY, CalendarDay.DAY, 3]
        self.assertEqual(probe.library_element_arg("array_91518E67", items), (2, items))
        self.assertEqual(probe.library_element_arg("array_91518E67", tuple(items)), (3, tuple(items)))
        self.assertEqual(_drive_list(items, 1, b"Int32", 0), "0:i:7")
        self.assertEqual(_drive_seq(tuple(items), 34, b"Int32", 1), "0:i:8")
        self.assertEqual(_drive_list(items, 1, b"Int32", 2), "-1!TypeError: can't build CalendarDay value from 'int'")
        self.assertEqual(_drive_list(items, 1, b"Int32", 3), "-2!IndexError: list index out of range")
        for value, name in [(5, "int")] + support.NOT_COLLECTIONS:
            with self.subTest(value=value):
                with self.assertRaisesRegex(TypeError, r"^can't build Array value from '%s'$" % name):
                    probe.library_element_arg("array_91518E67", value)


class InterfaceElement(LibraryElementCase):
    def test_enumerator_items_by_their_runtime_type(self):
        it = probe.wrap_collection(new(IAPPENDER, "new,null", ENUMERATOR, APPENDER), G._IterWrapper_5A85320B)
        got = list(it)
        # Appender lists IAppender in _implicit_interfaces: its own type
        self.assertEqual([type(x) for x in got], [logging.Appender, type(None)])
        del it, got
        self.assertHandlesBack()

    def test_python_iterators_read_by_dotnet(self):
        a, b = write_new("Kavrin.Email.Tools.Logging.Appender"), write_new("Kavrin.Email.Tools.Logging.Appender")
        self.assertIs(type(a), logging.Appender)
        self.assertEqual(probe.library_element_arg("iterable_5A85320B", [a, b])[0], 2)
        handles = [handle_of(x) for x in (a, b)]
        self.assertEqual(_drive_iter(iter([a, None, b]), 21, b"Object"),
                         "0:k0:%d|0:k0:0|0:k0:%d|1" % tuple(handles))
        self.assertEqual(_drive_iter(iter([a, "x"]), 21, b"Object"),
                         "0:k0:%d|2!TypeError: can't build IAppender value from 'str'" % handles[0])
        with self.assertRaisesRegex(TypeError, r"^can't build IEnumerable value from 'str'$"):
            probe.library_element_arg("iterable_5A85320B", "ab")
        del a, b
        self.assertHandlesBack()


class ClassesWithOneConverter(LibraryElementCase):
    def test_result_only_class_is_iterated(self):
        items = probe.wrap_collection(new(MBOX, "new,null,new", LIST), G._IterableWrapper_C6733911)
        got = list(items)
        self.assertEqual([type(x) for x in got], [MboxMessageInfo, type(None), MboxMessageInfo])
        self.assertIs(type(iter(items)), G._IterWrapper_C6733911)
        del items, got
        self.assertHandlesBack()

    def test_argument_only_classes_in_python_lists(self):
        a = write_new("Kavrin.Email.Tools.Logging.Appender")
        e = write_new("Kavrin.Email.Tools.Logging.LogEntry")
        self.assertIs(type(e), logging.LogEntry)
        for conv, item, list_slice, seq_slice, name in (("array_7B89BA98", a, 20, 44, "Appender"),
                                                        ("array_42470C9A", e, 22, 45, "LogEntry")):
            with self.subTest(element=name):
                items = [item, None, 5]
                self.assertEqual(probe.library_element_arg(conv, items), (2, items))
                self.assertEqual(_drive_list(items, list_slice, b"Handle", 0), "0:h:Kavrin.Email.Tools.Logging." + name)
                self.assertEqual(_drive_seq(tuple(items), seq_slice, b"Handle", 1), "0:h:null")
                self.assertEqual(_drive_list(items, list_slice, b"Handle", 2),
                                 "-1!TypeError: can't build %s value from 'int'" % name)
        # no wrapper types: these arrays only check arguments
        self.assertFalse(hasattr(G, "_ArrayWrapper_7B89BA98"))
        self.assertFalse(hasattr(G, "_ArrayWrapper_42470C9A"))
        del a, e, item, items
        self.assertHandlesBack()


if __name__ == "__main__":
    unittest.main()
