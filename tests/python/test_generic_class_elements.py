"""The generic collection wrappers of a library class element type
(MailMessage, tag B80952C0): _ListWrapper_B80952C0 over a real .NET
List<MailMessage>, against a Python list of the same messages, and the
argument converter of MailMessage[] with the per-element list and sequence
callbacks through which .NET reads a Python list or sequence given for it.

The .NET lists come from Kavrin.WrpGen.Testing.GenericArrays
(probe.new_generic(9, subjects): a new message per subject, None a null
item); GenericArrays.Subjects reads the subjects on the .NET side.
"""
import ctypes
import unittest

import kavrin.email as email
import kavrin._probe as probe

import support

LIST = email._wrpgen._generic._ListWrapper_B80952C0
WRONG = "^can't build MailMessage value from '%s'$"

P, C, I, S = ctypes.py_object, ctypes.c_char_p, ctypes.c_int, ctypes.c_void_p
_subjects = support.assembly_entry("Kavrin.WrpGen.Testing.GenericArrays", "Subjects", P, S)
_drive_list_get = support.assembly_entry("Kavrin.WrpGen.Testing.GenericIteration", "DriveListGet", P, P, I, C, I)
_drive_seq_get = support.assembly_entry("Kavrin.WrpGen.Testing.GenericIteration", "DriveSeqGet", P, P, I, C, I)
LIST_SLICE, SEQUENCE_SLICE = 16, 43  # the MailMessage list and sequence tables


def message(subject):
    m = email.MailMessage()
    m.subject = subject
    return m


def subjects(items):
    return [None if m is None else m.subject for m in items]


class MessageList(support.HandleChecks, unittest.TestCase):
    def setUp(self):
        self.note_handles()

    def make(self, items):
        """The wrapper and the handle it owns (for reading on the .NET side)."""
        handle = probe.new_generic(9, list(items))
        return probe.wrap_collection(handle, LIST), handle

    def test_reads_like_a_list_of_messages(self):
        x, _ = self.make(["a", "b", None, "c"])
        ref = ["a", "b", None, "c"]
        self.assertEqual(len(x), 4)
        self.assertEqual(x.length, 4)
        for i in range(-4, 4):
            item = x[i]
            self.assertEqual(None if item is None else (type(item), item.subject),
                             None if ref[i] is None else (email.MailMessage, ref[i]))
        for s in (slice(None), slice(1, 3), slice(None, None, -2), slice(5, 9)):
            part = x[s]
            self.assertIs(type(part), list)
            self.assertEqual(subjects(part), ref[s])
        self.assertEqual(subjects(x), ref)
        self.assertEqual(subjects(x.copy()), ref)
        self.assertEqual(subjects(x * 2), ref * 2)
        self.assertEqual(subjects(x + [message("d")]), ref + ["d"])
        # the same .NET message read again is found; another one is not
        self.assertIn(x[3], x)
        self.assertIn(None, x)
        self.assertNotIn(message("a"), x)
        self.assertEqual(x.index(x[3]), 3)
        self.assertEqual(x.count(x[0]), 1)
        with self.assertRaises(IndexError):
            x[4]
        del x, item, part
        self.assertHandlesBack()

    def test_an_item_is_the_dotnet_message_itself(self):
        x, _ = self.make([])
        m = message("before")
        x.append(m)
        x[0].subject = "after"
        self.assertEqual(m.subject, "after")
        self.assertEqual(x.pop().subject, "after")
        del x, m
        self.assertHandlesBack()

    def test_changes_reach_the_dotnet_list(self):
        x, h = self.make(["a"])
        m = message("m")
        x.append(m)
        x.insert(0, message("i"))
        x.extend([message("e1"), message("e2")])
        x += (message("f"),)
        self.assertEqual(_subjects(h), "['i', 'a', 'm', 'e1', 'e2', 'f']")
        popped = x.pop()
        self.assertIs(type(popped), email.MailMessage)
        self.assertEqual(popped.subject, "f")
        self.assertEqual(x.pop(0).subject, "i")
        x.remove(m)
        x[0] = message("z")
        x[-1] = None
        self.assertEqual(_subjects(h), "['z', 'e1', null]")
        self.assertIsNone(x.pop())
        x[0:2] = [message("p"), message("q")]
        del x[0]
        self.assertEqual(_subjects(h), "['q']")
        with self.assertRaisesRegex(ValueError, r"^list.remove\(x\): x not in list$"):
            x.remove(m)
        x.clear()
        self.assertEqual(_subjects(h), "[]")
        with self.assertRaisesRegex(IndexError, "^pop from empty list$"):
            x.pop()
        del x, m, popped
        self.assertHandlesBack()

    def test_a_wrong_item_type_leaves_the_list(self):
        x, h = self.make(["a", "b"])
        address = email.MailAddress("a@b.c")
        cases = [
            (lambda v: x.append(v)), (lambda v: x.insert(0, v)), (lambda v: x.extend([v])),
            (lambda v: x.__iadd__([v])), (lambda v: x.__setitem__(0, v)), (lambda v: x.__setitem__(slice(0, 1), [v])),
            (lambda v: x.remove(v)), (lambda v: x.index(v)), (lambda v: x.count(v)), (lambda v: v in x),
        ]
        for i, action in enumerate(cases):
            for value, name in (("s", "str"), (5, "int"), (address, "kavrin.email.MailAddress")):
                with self.subTest(i):
                    with self.assertRaisesRegex(TypeError, WRONG % name):
                        action(value)
                    self.assertEqual(_subjects(h), "['a', 'b']")
        del x, address, value
        self.assertHandlesBack()


class MessageArrayArgument(support.HandleChecks, unittest.TestCase):
    def setUp(self):
        self.note_handles()

    def test_the_converter_of_message_arrays(self):
        messages = [message("a"), message("b")]
        self.assertEqual(probe.generic_arg("array_B80952C0", messages), (2, messages))
        self.assertEqual(probe.generic_arg("array_B80952C0", None), (0, None))
        kind, value = probe.generic_arg("array_B80952C0", tuple(messages))
        self.assertEqual(kind, 3)
        for bad in (5, {1}, (m for m in messages)):
            with self.assertRaisesRegex(TypeError, "^can't build Array value from '%s'$" % type(bad).__name__):
                probe.generic_arg("array_B80952C0", bad)
        del messages, value, bad
        self.assertHandlesBack()

    def test_dotnet_reads_each_item_as_a_message(self):
        items = [message("a"), "x", None, 5]
        expected = ["0:h:Kavrin.Email.MailMessage", "-1!TypeError: can't build MailMessage value from 'str'",
                    "0:h:null", "-1!TypeError: can't build MailMessage value from 'int'"]
        for slice_, container, drive in ((LIST_SLICE, list(items), _drive_list_get),
                                         (SEQUENCE_SLICE, tuple(items), _drive_seq_get)):
            for index in range(len(items)):
                with self.subTest(slice_ * 10 + index):
                    self.assertEqual(drive(container, slice_, b"Handle", index), expected[index])
        del items, container
        self.assertHandlesBack()


if __name__ == "__main__":
    unittest.main()
