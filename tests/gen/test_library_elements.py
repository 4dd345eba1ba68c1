"""Which generic instantiations a bound library element type switches on,
by its form and the converters it has."""
import unittest

from support import ScratchTestCase

import description
import library_elements

TYPES = '''
[[enum]]
name = "CalendarDay"
key = "D12408C8"
tag = "91518E67"
dotnet = "Kavrin.Email.Calendar.Recurrences.CalendarDay"
base = "IntFlag"
members = [["NONE", 0]]

[[class]]
name = "Appender"
key = "FB13669E"
tag = "7B89BA98"
dotnet = "Kavrin.Email.Tools.Logging.Appender"
converters = ["argument"]

[[class]]
name = "IAppender"
key = "DA538F33"
tag = "5A85320B"
dotnet = "Kavrin.Email.Tools.Logging.IAppender"
kind = "interface"

[[class]]
name = "MboxMessageInfo"
key = "C6D158FD"
tag = "C6733911"
dotnet = "Kavrin.Email.Storage.Mbox.MboxMessageInfo"
converters = ["result"]

[[class]]
name = "Pop3MessageInfo"
key = "C6D158FE"
tag = "9526DD05"
dotnet = "Kavrin.Email.Clients.Pop3.Pop3MessageInfo"
converters = []
'''


class ServedInstantiations(ScratchTestCase):
    def test_by_form_and_converters(self):
        m = self.module(TYPES)
        m.stem = "t"
        cat = description.the_catalogue()
        library = library_elements.find(cat, [m])
        # a class without converters binds nothing
        self.assertEqual(sorted(library), ["5A85320B", "7B89BA98", "91518E67", "C6733911"])
        served = library_elements.served(cat, library)
        kinds = {tag: sorted(i.kind for i in served.instantiations if i.tag == tag) for tag in library}
        self.assertEqual(kinds, {
            "91518E67": ["Array", "Iter", "Iterable"],            # the enumeration: every kind it has
            "5A85320B": ["ICol", "IList", "Iter", "Iterable"],    # the interface: every kind it has
            "C6733911": ["Iter", "Iterable"],                     # items come out only
            "7B89BA98": ["Array"],                                # the argument-checking array only
        })
        forms = {tag: library[tag].iteration for tag in library}
        self.assertIsNone(forms["C6733911"]["value"])             # no callbacks read its items
        self.assertIsNone(forms["7B89BA98"]["slot"])              # no enumerator yields it
        self.assertEqual(forms["91518E67"]["slot"], "GnEnumElement<&wrpPy_conv_clr_to_py_D12408C8_CalendarDay>")
        self.assertEqual(library["5A85320B"].traits,
                         "PyGnElem_Interface<&wrpPy_conv_py_to_clr_DA538F33_IAppender, &wrpPy_tyds_DA538F33_IAppender>")
        self.assertIsNone(library["C6733911"].traits)


if __name__ == "__main__":
    unittest.main()
