"""The MAPI items of kavrin.email.mapi beside the messages: the calendar's
attendees, save options, exceptions, event recurrence, recurrence patterns
with their factory, time zones and rules; the distribution list's members,
the electronic address, the task users and the follow-up manager with its
options. Through their generated bindings and the stand-in interop classes
(entries log "<interop class>.<entry>(<decoded arguments>)"), and in fresh
processes the host entries in binding order and the types a refused entry
makes unusable."""
import unittest

import kavrin.email as email

from test_binding_root import CAST_METHODS, NO_CONSTRUCTOR, BindingTestCase, write_new
from test_protocols import call_log

mapi = email.mapi
interop = email._wrpgen._interop

NS = "WrpNs_Kavrin.WrpNs_Email.WrpNs_Mapi."
COLLECTION = {interop._IterableWrapper, interop._IListWrapper, interop._IColWrapper}
ITEM = {mapi.IMapiMessageItem, interop._IDisposableWrapper}

# Python base, kind, interface markers
CLASSES = {
    "FollowUpManager": (None, "static class", None),
    "FollowUpOptions": (None, "class", None),
    "MapiCalendar": ("MapiMessageItemBase", "class", ITEM),
    "MapiCalendarAttendees": (None, "class", None),
    "MapiCalendarDailyRecurrencePattern": ("MapiCalendarRecurrencePattern", "class", None),
    "MapiCalendarEventRecurrence": (None, "class", None),
    "MapiCalendarExceptionInfo": (None, "class", None),
    "MapiCalendarIcsSaveOptions": ("MapiCalendarSaveOptions", "class", None),
    "MapiCalendarMonthlyNthRecurrencePattern": ("MapiCalendarYearlyAndMonthlyRecurrencePattern", "class", None),
    "MapiCalendarMonthlyRecurrencePattern": ("MapiCalendarYearlyAndMonthlyRecurrencePattern", "class", None),
    "MapiCalendarMsgSaveOptions": ("MapiCalendarSaveOptions", "class", None),
    "MapiCalendarRecurrencePattern": (None, "class", None),
    "MapiCalendarRecurrencePatternFactory": (None, "static class", None),
    "MapiCalendarSaveOptions": (None, "class", None),
    "MapiCalendarTimeZone": (None, "class", None),
    "MapiCalendarTimeZoneInfo": (None, "class", None),
    "MapiCalendarTimeZoneInfoCollection": (None, "class", COLLECTION),
    "MapiCalendarTimeZoneRule": (None, "class", None),
    "MapiCalendarWeeklyRecurrencePattern": ("MapiCalendarRecurrencePattern", "class", None),
    "MapiCalendarYearlyAndMonthlyRecurrencePattern": ("MapiCalendarRecurrencePattern", "class", None),
    "MapiDistributionList": ("MapiMessageItemBase", "class", ITEM),
    "MapiDistributionListMember": (None, "class", None),
    "MapiDistributionListMemberCollection": (None, "class", COLLECTION),
    "MapiElectronicAddress": (None, "class", None),
    "MapiJournal": ("MapiMessageItemBase", "class", ITEM),
    "MapiNote": ("MapiMessageItemBase", "class", ITEM),
    "MapiTask": ("MapiMessageItemBase", "class", ITEM),
    "MapiTaskUsers": (None, "class", None),
}


class ModuleTests(BindingTestCase):
    def test_registration_order_bases_and_markers(self):
        names = [n for n in vars(mapi) if n in CLASSES]
        self.assertEqual(names, sorted(CLASSES))      # the ordinal order of the namespace's names
        for name, (base, kind, markers) in CLASSES.items():
            cls = getattr(mapi, name)
            with self.subTest(name):
                own = vars(cls)
                self.assertEqual(cls.__module__, "kavrin.email.mapi")
                self.assertEqual(cls.__bases__, (getattr(mapi, base) if base else object,))
                self.assertIsNone(own["_kavrin_clr_host"])
                self.assertIsNone(own["_kavrin_clr_castable_obj"])
                for cast in CAST_METHODS:
                    self.assertIn(cast, own)
                if markers:
                    self.assertEqual(own["_additional_interfaces"], markers)
                    self.assertEqual(own["_implicit_interfaces"], markers)
                else:
                    self.assertNotIn("_additional_interfaces", own)
                    self.assertNotIn("_implicit_interfaces", own)
                with self.assertRaises(TypeError):
                    type("Derived", (cls,), {})
                if kind == "class":
                    obj = write_new("Kavrin.Email.Mapi." + name)
                    self.assertIs(type(obj), cls)
                    self.assertEqual(repr(obj), "Kavrin.Email.Mapi." + name)
        del obj
        self.assertHandlesBack()

    def test_types_without_constructor(self):
        for cls in (mapi.FollowUpManager, mapi.MapiCalendarRecurrencePatternFactory, mapi.MapiCalendarSaveOptions,
                    mapi.MapiCalendarRecurrencePattern):
            with self.subTest(cls.__name__):
                with self.assertRaises(TypeError) as cm:
                    cls()
                self.assertEqual(str(cm.exception), NO_CONSTRUCTOR)
        self.assertEqual(call_log(), [])


if __name__ == "__main__":
    unittest.main()
