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
        self.assertEqual(forms["91518E67"]["slot"], "&wrpPygn_elem_91518E67")
        self.assertEqual(library["5A85320B"].record,
                         "KAVRIN_GN_INTERFACE_ELEMENT(5A85320B, &wrpPy_conv_py_to_clr_DA538F33_IAppender, "
                         "&wrpPy_tyds_DA538F33_IAppender)")
        # items that only come out: the record has no argument converter
        self.assertEqual(library["C6733911"].record,
                         "KAVRIN_GN_CLASS_ELEMENT(C6733911, nullptr, &wrpPy_conv_clr_to_py_C6D158FD_MboxMessageInfo)")


QUERY = """
[[class]]
name = "MailQuery"
key = "04C1F4B2"
tag = "843649AD"
dotnet = "Kavrin.Email.Tools.Search.MailQuery"
%s
"""
APPENDERS = TYPES + """
[[class]]
name = "AppenderCollection"
key = "65D4D0FD"
tag = "E581C5F9"
interfaces = ["_IterableWrapper", "_IListWrapper", "_IColWrapper"]
collection = "IAppender"
"""


class EmittedForms(ScratchTestCase):
    def library(self, text):
        m = self.module(text)
        m.stem = "t"
        cat = description.the_catalogue()
        return cat, library_elements.find(cat, [m])

    def test_collection_over_an_interface_element(self):
        c = self.module(APPENDERS).by_name["AppenderCollection"]
        self.assertEqual((c.collection.element, c.collection.tag), ("IAppender", "5A85320B"))
        # an interface without its result converter cannot give the items back
        self.refused("the collection's element 'IAppender' is not a class or interface with both converters",
                     classes=APPENDERS.replace('kind = "interface"', 'kind = "interface"\nconverters = ["argument"]'))

    def test_argument_checking_list_and_full_tables_of_a_class(self):
        import emit_generic_iteration
        import emit_generic_lists
        cat, library = self.library(QUERY % "")
        inc = emit_generic_lists.emit(cat, set(), library)["generic_lists.gen.inc"]
        # the IList that only checks arguments: its own host's state and the converter, no list operations
        self.assertIn("// IList<Kavrin.Email.Tools.Search.MailQuery>: only checks arguments", inc)
        self.assertIn("KAVRIN_GN_STATE(843649AD, ilist, PyHost_gn_IList_843649AD, nullptr, nullptr)", inc)
        self.assertIn("KAVRIN_GN_ILIST_CONVERTER(843649AD, nullptr, PyHost_gn_IList_843649AD, 0)", inc)
        self.assertNotIn("KAVRIN_GN_ILIST(843649AD", inc)
        tables = emit_generic_iteration.emit_callbacks(cat, set(library), library)
        wrap = "&wrpPy_conv_clr_to_py_04C1F4B2_MailQuery"
        value = "wrpPygn_elem_843649AD"
        self.assertIn("KAVRIN_GN_CB_LIST_FULL_CLASS(m_pygn_pylist_843649AD_callbacks, %s, %s)" % (value, wrap), tables)
        self.assertIn("KAVRIN_GN_CB_SEQ_FULL_CLASS(m_pygn_pyseq_843649AD_callbacks, %s, %s)" % (value, wrap), tables)
        self.assertIn("KAVRIN_GN_CB_ITER(m_pygn_pyiter_843649AD_callbacks, %s)" % value, tables)
        # without a result converter the values .NET hands in cannot be wrapped
        cat, library = self.library(QUERY % 'converters = ["argument"]')
        with self.assertRaisesRegex(ValueError, "full list table of 843649AD needs a class element"):
            emit_generic_iteration.emit_callbacks(cat, set(library), library)


if __name__ == "__main__":
    unittest.main()
