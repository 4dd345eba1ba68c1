"""The MAPI items of kavrin.email.mapi beside the messages: the calendar's
attendees, save options, exceptions, event recurrence, recurrence patterns
with their factory, time zones and rules; the distribution list's members,
the electronic address, the task users and the follow-up manager with its
options. Through their generated bindings and the stand-in interop classes
(entries log "<interop class>.<entry>(<decoded arguments>)"), and in fresh
processes the host entries in binding order and the types a refused entry
makes unusable."""
import datetime
import io
import unittest

import kavrin.email as email

from support import (BindingTestCase, CAST_METHODS, MISSING, NO_CONSTRUCTOR, PROXY_ERROR, REFUSED_STATUS,
                     call_log, clear_call_log, fail_next, run_cases, run_logged, script, ticks, write_new)

mapi = email.mapi
interop = email._wrpgen._interop

NS = "WrpNs_Kavrin.WrpNs_Email.WrpNs_Mapi."
COLLECTION = {interop._IterableWrapper, interop._IListWrapper, interop._IColWrapper}
ITEM = {mapi.IMapiMessageItem, interop._IDisposableWrapper}
DayPosition = email.calendar.recurrences.DayPosition
UTC = datetime.timezone.utc
# interop classes (after "WrpCs_")
RULE, TZINFO, TZ, TZCOLL = "MapiCale_AB6EF791", "MapiCale_D3E42EAD", "MapiCale_2574D952", "MapiCale_1D8C371F"
PATTERN, DAILY, WEEKLY = "MapiCale_8A10A70A", "MapiCale_7B71444C", "MapiCale_C3A4A3AD"
YEARLY, MONTHLY, MONTHLY_NTH = "MapiCale_1E462FFB", "MapiCale_479BFCFB", "MapiCale_5D19FFD5"
FACTORY, RECURRENCE = "MapiCale_F6760B13", "MapiCale_B6AF0EA7"
ICS, MSG = "MapiCale_0E89FF5E", "MapiCale_8ED045E6"
MEMBER, MEMBERS, ADDRESS = "MapiDist_147EADCB", "MapiDist_BA4FFDEA", "MapiElec_A0B3E287"
OPTIONS, MANAGER = "FollowUp_7DDEFF78", "FollowUp_76993C4F"
CALENDAR, ATTENDEES, SAVE_OPTIONS, EXCEPTION = ("MapiCale_AECAEDA4", "MapiCale_1B7B2F51", "MapiCale_5F401CE8",
                                                "MapiCale_47F42706")
LIST, TASK, USERS, JOURNAL, NOTE = ("MapiDist_7C235B3E", "MapiTask_611BF77C", "MapiTask_E39D9241",
                                    "MapiJour_6519BC57", "MapiNote_ECC41C3F")
RAW_STREAM = "#Kavrin.WrpGen.Testing.PyRawIoStream"
ASF = email.calendar.AppointmentSaveFormat
D1, D2 = datetime.datetime(2020, 1, 1, 9), datetime.datetime(2020, 1, 1, 10)


def logged(cls, entry):
    return "WrpCs_%s.%s" % (cls, entry)


def dt(naive, kind="Unspecified"):
    return "DateTime(%d,%s)" % (ticks(naive), kind)


def log_of(*classes):
    """The call log's lines of those interop classes, without the prefix."""
    out = []
    for line in call_log():
        head, _, rest = line.partition(".")
        if head[len("WrpCs_"):] in classes:
            out.append(rest)
    return out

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
                self.assertWrapperShape(cls, "kavrin.email.mapi", getattr(mapi, base) if base else None, markers,
                                        "Kavrin.Email.Mapi." + name if kind == "class" else None)
        self.assertHandlesBack()

    # own members in table order: methods, then properties and statics (casts and markers aside)
    MEMBERS = {
        "MapiCalendar": ["__enter__", "__exit__", "save", "organizer", "reminder_delta", "reminder_set",
                         "reminder_file_parameter", "appointment_counter_proposal", "client_intent",
                         "start_date_time_zone", "end_date_time_zone", "attendees", "recurrence", "is_all_day",
                         "key_words", "start_date", "end_date", "sequence", "busy_status", "location", "attachments",
                         "uid"],
        "MapiCalendarAttendees": ["response_requested", "not_allow_propose", "appointment_recipients",
                                  "appointment_unsendable_recipients"],
        "MapiCalendarSaveOptions": ["from_save_format", "save_format", "default_ics", "default_msg"],
        "MapiCalendarIcsSaveOptions": ["keep_original_date_time_stamp", "product_identifier"],
        "MapiCalendarMsgSaveOptions": [],
        "MapiCalendarExceptionInfo": ["start_date_time", "end_date_time", "original_start_date", "override_flags",
                                      "subject", "body", "meeting_type", "reminder_delta", "reminder_set", "location",
                                      "busy_status", "has_attachment", "sub_type", "attachments"],
        "MapiCalendarEventRecurrence": ["recurrence_pattern", "appointment_time_zone_definition_recur",
                                        "time_zone_struct", "is_exception", "clip_start", "clip_end"],
        "MapiCalendarRecurrencePatternFactory": ["from_string"],
        "MapiCalendarTimeZone": ["key_name", "time_zone_rules"],
        "MapiCalendarTimeZoneInfo": ["time_zone_flags", "year", "bias", "standard_bias", "daylight_bias",
                                     "standard_date", "daylight_date"],
        "MapiCalendarTimeZoneRule": ["year", "month", "position", "hour", "minute", "seconds", "milliseconds", "date"],
        "MapiDistributionList": ["__enter__", "__exit__", "save", "members", "display_name"],
        "MapiDistributionListMember": ["display_name", "email_address", "address_type", "entry_id", "entry_id_type",
                                       "contact_address_type"],
        "MapiElectronicAddress": ["is_empty", "display_name", "original_display_name", "address_type",
                                  "email_address", "fax_number"],
        "MapiTask": ["__enter__", "__exit__", "save", "from_v_todo", "percent_complete", "actual_effort",
                     "estimated_effort", "due_date", "start_date", "date_completed", "last_update", "recurrence",
                     "history", "users", "status", "mode", "state", "acceptance_state", "flags", "reminder_time",
                     "reminder_set", "reminder_file_parameter", "attachments"],
        "MapiTaskUsers": ["assigner", "attendees", "last_assigner", "delegator", "last_user", "last_delegate",
                          "owner", "ownership"],
        "MapiJournal": ["__enter__", "__exit__", "save", "brief_description", "description", "start_time", "end_time",
                        "duration", "document_status", "flags"],
        "MapiNote": ["__enter__", "__exit__", "save", "creation_date", "color", "width", "height", "x_position",
                     "y_position"],
        "FollowUpManager": ["set_flag", "set_flag_for_recipients", "mark_as_completed", "clear_flag", "add_category",
                            "remove_category", "clear_categories", "get_categories", "add_voting_button",
                            "clear_voting_buttons", "remove_voting_button", "get_voting_buttons", "set_options",
                            "get_options"],
        "FollowUpOptions": ["flag_request", "start_date", "due_date", "reminder_time", "recipients_flag_request",
                            "recipients_reminder_time", "is_completed", "categories", "voting_buttons", "code_page"],
    }

    def test_own_members(self):
        skip = set(CAST_METHODS) | {"_additional_interfaces", "_implicit_interfaces"}
        for name, members in self.MEMBERS.items():
            with self.subTest(name):
                own = [n for n in vars(getattr(mapi, name)) if n not in skip and not n.startswith("_kavrin")
                       and (not n.startswith("__") or n in ("__enter__", "__exit__"))]
                self.assertEqual(own, members)
        for name in ("MapiCalendarTimeZoneInfoCollection", "MapiDistributionListMemberCollection"):
            own = vars(getattr(mapi, name))
            for member in ("extend", "insert", "pop", "index", "count", "sort", "reverse", "copy", "append", "remove",
                           "clear", "contains", "length", "__iter__", "__len__", "__getitem__", "__contains__"):
                self.assertIn(member, own)

    def test_follow_up_keywords(self):
        message, options = write_new("Kavrin.Email.Mapi.MapiMessage"), mapi.FollowUpOptions()
        M, MSG = mapi.FollowUpManager, "#Kavrin.Email.Mapi.MapiMessage"
        clear_call_log()
        M.set_flag(message=message, flag_request="a", start_date=D1, due_date=D2)
        M.add_category(message=message, category_name="c")
        M.remove_category(message=None, category_name="c")
        M.add_voting_button(message=message, display_name="d")
        M.remove_voting_button(message=message, display_name="d")
        M.set_options(message=message, options=options)
        M.mark_as_completed(message=None)
        for fn in (M.clear_categories, M.clear_voting_buttons, M.get_categories, M.get_voting_buttons, M.get_options):
            fn(message=None)
        self.assertEqual(log_of(MANAGER), [
            "call_001_SetFlag(%s,'a',%s,%s)" % (MSG, dt(D1), dt(D2)), "call_000_AddCategory(%s,'c')" % MSG,
            "call_000_RemoveCategory(null,'c')", "call_000_AddVotingButton(%s,'d')" % MSG,
            "call_000_RemoveVotingButton(%s,'d')" % MSG,
            "call_000_SetOptions(%s,#Kavrin.Email.Mapi.FollowUpOptions)" % MSG, "call_000_MarkAsCompleted(null)",
            "call_000_ClearCategories(null)", "call_000_ClearVotingButtons(null)", "call_000_GetCategories(null)",
            "call_000_GetVotingButtons(null)", "call_000_GetOptions(null)"])
        del message, options
        self.assertHandlesBack()

    def test_types_without_constructor(self):
        for cls in (mapi.FollowUpManager, mapi.MapiCalendarRecurrencePatternFactory, mapi.MapiCalendarSaveOptions,
                    mapi.MapiCalendarRecurrencePattern):
            with self.subTest(cls.__name__):
                with self.assertRaises(TypeError) as cm:
                    cls()
                self.assertEqual(str(cm.exception), NO_CONSTRUCTOR)
        self.assertEqual(call_log(), [])


class TimeZoneRuleTests(BindingTestCase):
    def test_sixteen_bit_fields_are_range_tested_only(self):
        rule = mapi.MapiCalendarTimeZoneRule()
        for name in ("year", "month", "hour", "minute", "seconds", "milliseconds"):
            entry = "".join(w.capitalize() for w in name.split("_"))
            with self.subTest(name):
                clear_call_log()
                for good in (0, 13, 65535):
                    setattr(rule, name, good)
                cases = [(65536, OverflowError, "value too big to convert to 'UInt16'"),
                         (-1, OverflowError, None),
                         (True, TypeError, "can't build 'UInt16' from 'bool'"),
                         (3.0, TypeError, "can't build 'UInt16' from 'float'"),
                         (None, TypeError, "can't build 'UInt16' from 'NoneType'")]
                for bad, error, text in cases:
                    with self.assertRaises(error) as cm:
                        setattr(rule, name, bad)
                    if text:
                        self.assertEqual(str(cm.exception), text)
                self.assertEqual(log_of(RULE), ["set_%s(%d)" % (entry, v) for v in (0, 13, 65535)])
                script(logged(RULE, "get_" + entry), "65535")
                self.assertEqual(getattr(rule, name), 65535)      # zero-extended, never negative
        del rule
        self.assertHandlesBack()

    def test_position_and_date(self):
        rule = mapi.MapiCalendarTimeZoneRule()
        clear_call_log()
        rule.position = DayPosition(4)
        with self.assertRaises(TypeError) as cm:
            rule.position = 4
        self.assertEqual(str(cm.exception), "can't build DayPosition value from 'int'")
        script(logged(RULE, "get_Position"), "4")
        self.assertIs(rule.position, DayPosition(4))
        when = datetime.datetime(2020, 3, 29, 2)
        for text, expected in ((str(ticks(when)), when), (str(ticks(when) | 1 << 62), when.replace(tzinfo=UTC))):
            script(logged(RULE, "get_Date"), text)
            self.assertEqual(repr(rule.date), repr(expected))
        with self.assertRaises(AttributeError):
            rule.date = when
        with self.assertRaises(TypeError):
            mapi.MapiCalendarTimeZoneRule(1)
        self.assertEqual(log_of(RULE), ["set_Position(4)", "get_Position()", "get_Date()", "get_Date()"])
        del rule
        self.assertHandlesBack()


class TimeZoneTests(BindingTestCase):
    def test_info_fields(self):
        info = mapi.MapiCalendarTimeZoneInfo()
        rule = mapi.MapiCalendarTimeZoneRule()
        clear_call_log()
        info.time_zone_flags = mapi.MapiCalendarTimeZoneFlags(3)
        info.year, info.bias, info.standard_bias, info.daylight_bias = 65535, -60, 0, -2 ** 31
        info.standard_date = rule
        info.daylight_date = None
        refusals = [("time_zone_flags", 1, "can't build MapiCalendarTimeZoneFlags value from 'int'"),
                    ("year", 65536, "value too big to convert to 'UInt16'"),
                    ("bias", True, "can't build 'Int32' from 'bool'"),
                    ("standard_date", info, "can't build MapiCalendarTimeZoneRule value from "
                                            "'kavrin.email.mapi.MapiCalendarTimeZoneInfo'"),
                    ("daylight_date", "x", "can't build MapiCalendarTimeZoneRule value from 'str'")]
        for name, bad, text in refusals:
            with self.subTest(name):
                with self.assertRaises((TypeError, OverflowError)) as cm:
                    setattr(info, name, bad)
                self.assertEqual(str(cm.exception), text)
        self.assertEqual(log_of(TZINFO, RULE), [
            "set_TimeZoneFlags(3)", "set_Year(65535)", "set_Bias(-60)", "set_StandardBias(0)",
            "set_DaylightBias(-2147483648)", "set_StandardDate(#Kavrin.Email.Mapi.MapiCalendarTimeZoneRule)",
            "set_DaylightDate(null)", "btp_IsAssignable(Kavrin.Email.Mapi.MapiCalendarTimeZoneInfo)"])
        script(logged(TZINFO, "get_StandardDate"), "new")
        first, second = info.standard_date, info.standard_date
        self.assertIs(type(first), mapi.MapiCalendarTimeZoneRule)
        self.assertIsNot(first, second)                       # a new wrapper on every read
        self.assertIsNone(info.daylight_date)
        script(logged(TZINFO, "get_TimeZoneFlags"), "3")
        self.assertEqual(info.time_zone_flags, mapi.MapiCalendarTimeZoneFlags(3))
        del info, rule, first, second, refusals
        self.assertHandlesBack()

    def test_zone_and_its_rule_collection(self):
        zone = mapi.MapiCalendarTimeZone()
        rules = mapi.MapiCalendarTimeZoneInfoCollection()
        clear_call_log()
        zone.key_name = None
        zone.time_zone_rules = rules
        zone.time_zone_rules = None
        for bad, text in (([], "list"), (mapi.MapiCalendarTimeZoneInfo(), "kavrin.email.mapi.MapiCalendarTimeZoneInfo")):
            with self.assertRaises(TypeError) as cm:
                zone.time_zone_rules = bad
            self.assertEqual(str(cm.exception),
                             "can't build MapiCalendarTimeZoneInfoCollection value from '%s'" % text)
        self.assertEqual(log_of(TZ), ["set_KeyName(null)",
                                      "set_TimeZoneRules(#Kavrin.Email.Mapi.MapiCalendarTimeZoneInfoCollection)",
                                      "set_TimeZoneRules(null)"])
        with self.assertRaises(TypeError) as cm:
            rules.append(1)
        self.assertEqual(str(cm.exception), "can't build MapiCalendarTimeZoneInfo value from 'int'")
        rules.append(None)
        rules.append(mapi.MapiCalendarTimeZoneInfo())
        self.assertEqual(len(rules), rules.length)
        items = list(rules)                                   # the stand-in's list holds what was added
        self.assertEqual([type(i) for i in items], [type(None), mapi.MapiCalendarTimeZoneInfo])
        script(logged(TZ, "get_TimeZoneRules"), "new")
        self.assertIs(type(zone.time_zone_rules), mapi.MapiCalendarTimeZoneInfoCollection)
        for cls in (mapi.MapiCalendarTimeZone, mapi.MapiCalendarTimeZoneInfo, mapi.MapiCalendarTimeZoneInfoCollection):
            with self.assertRaises(TypeError):
                cls(None)
        del zone, rules, items, bad
        self.assertHandlesBack()


class RecurrencePatternTests(BindingTestCase):
    def test_construction_and_visible_members(self):
        base = ["start_date", "end_date", "period", "frequency", "occurrence_count", "pattern_type",
                "calendar_type", "end_type", "sliding_flag", "exceptions", "deleted_instance_dates",
                "modified_instance_dates"]
        cases = [(mapi.MapiCalendarDailyRecurrencePattern, DAILY, ["period", "day_of_week"]),
                 (mapi.MapiCalendarWeeklyRecurrencePattern, WEEKLY, ["period", "day_of_week"]),
                 (mapi.MapiCalendarYearlyAndMonthlyRecurrencePattern, YEARLY,
                  ["frequency", "period", "day", "day_of_week", "position"]),
                 (mapi.MapiCalendarMonthlyRecurrencePattern, MONTHLY, []),
                 (mapi.MapiCalendarMonthlyNthRecurrencePattern, MONTHLY_NTH, [])]
        self.assertEqual([n for n in vars(mapi.MapiCalendarRecurrencePattern) if n in base], base)
        for cls, interop_class, own in cases:
            with self.subTest(cls.__name__):
                clear_call_log()
                obj = cls()
                self.assertEqual(call_log(), [logged(interop_class, "ctor_000_%s()" % cls.__name__)])
                self.assertEqual([n for n in vars(cls) if not n.startswith("_") and n != "get_type"], own)
                for name in base + ["day", "position"] * issubclass(
                        cls, mapi.MapiCalendarYearlyAndMonthlyRecurrencePattern):
                    self.assertTrue(hasattr(cls, name), name)
                with self.assertRaises(TypeError):
                    cls(1)
                with self.assertRaises(TypeError):
                    cls(period=1)
        del obj
        self.assertHandlesBack()

    def test_each_descriptor_calls_its_declaring_type(self):
        monthly = mapi.MapiCalendarMonthlyRecurrencePattern()
        daily = mapi.MapiCalendarDailyRecurrencePattern()
        clear_call_log()
        monthly.start_date, monthly.day, daily.period = datetime.date(2021, 1, 2), 4294967295, 7
        mapi.MapiCalendarRecurrencePattern.period.__set__(daily, 8)
        monthly.frequency, daily.period
        self.assertEqual(call_log(), [
            logged(PATTERN, "set_StartDate(DateTime(%d,Unspecified))" % ticks(datetime.datetime(2021, 1, 2))),
            logged(YEARLY, "set_Day(4294967295)"), logged(DAILY, "set_Period(7)"), logged(PATTERN, "set_Period(8)"),
            logged(YEARLY, "get_Frequency()"), logged(DAILY, "get_Period()")])
        del monthly, daily
        self.assertHandlesBack()

    def test_kinds_of_the_fields(self):
        weekly = mapi.MapiCalendarWeeklyRecurrencePattern()
        yearly = mapi.MapiCalendarYearlyAndMonthlyRecurrencePattern()
        clear_call_log()
        DOW = mapi.MapiCalendarDayOfWeek
        weekly.day_of_week = DOW.MONDAY | DOW.FRIDAY
        weekly.pattern_type = mapi.MapiCalendarRecurrencePatternType.WEEK
        weekly.calendar_type = mapi.MapiCalendarRecurrenceCalendarType.HEBREW
        weekly.end_type = mapi.MapiCalendarRecurrenceEndType.NEVER_END
        weekly.occurrence_count = 4294967295
        weekly.sliding_flag = False
        yearly.position = DayPosition(2)
        self.assertEqual(log_of(WEEKLY, PATTERN, YEARLY), [
            "set_DayOfWeek(34)", "set_PatternType(1)", "set_CalendarType(8)", "set_EndType(8227)",
            "set_OccurrenceCount(4294967295)", "set_SlidingFlag(false)", "set_Position(2)"])
        clear_call_log()
        refusals = [
            (weekly, "pattern_type", 1, TypeError, "can't build MapiCalendarRecurrencePatternType value from 'int'"),
            (weekly, "calendar_type", 0, TypeError, "can't build MapiCalendarRecurrenceCalendarType value from 'int'"),
            (weekly, "end_type", DOW.MONDAY, TypeError,
             "can't build MapiCalendarRecurrenceEndType value from 'MapiCalendarDayOfWeek'"),
            (weekly, "day_of_week", mapi.MapiCalendarRecurrenceEndType.NONE, TypeError,
             "can't build MapiCalendarDayOfWeek value from 'MapiCalendarRecurrenceEndType'"),
            (yearly, "position", 2, TypeError, "can't build DayPosition value from 'int'"),
            (weekly, "period", -1, OverflowError, None), (weekly, "period", True, TypeError, None),
            (yearly, "day", 2 ** 32, OverflowError, "value too big to convert to 'UInt32'"),
            (weekly, "sliding_flag", 1, TypeError, "can't build bool from 'int'"),
            (weekly, "start_date", None, TypeError, "can't build DateTime from 'NoneType'"),
        ]
        for obj, name, bad, error, text in refusals:
            with self.subTest(name=name, bad=bad):
                with self.assertRaises(error) as cm:
                    setattr(obj, name, bad)
                if text:
                    self.assertEqual(str(cm.exception), text)
        for obj, name in ((weekly, "frequency"), (yearly, "frequency"), (weekly, "exceptions"),
                          (weekly, "deleted_instance_dates"), (weekly, "modified_instance_dates")):
            with self.assertRaises(AttributeError):
                setattr(obj, name, None)
        self.assertEqual(call_log(), [])
        script(logged(PATTERN, "get_OccurrenceCount"), "4294967295")
        self.assertEqual(weekly.occurrence_count, 4294967295)
        script(logged(WEEKLY, "get_DayOfWeek"), "34")
        self.assertEqual(weekly.day_of_week, DOW.MONDAY | DOW.FRIDAY)
        script(logged(PATTERN, "get_Frequency"), "8203")
        self.assertIs(weekly.frequency, mapi.MapiCalendarRecurrenceFrequency.WEEKLY)
        del weekly, yearly, obj, refusals
        self.assertHandlesBack()

    def test_list_properties(self):
        pattern = mapi.MapiCalendarDailyRecurrencePattern()
        self.assertIsNone(pattern.exceptions)
        script(logged(PATTERN, "get_Exceptions"), "new")
        exceptions = pattern.exceptions
        self.assertEqual(type(exceptions).__name__, "_IListWrapper_47F42706")
        exceptions.append(write_new("Kavrin.Email.Mapi.MapiCalendarExceptionInfo"))
        with self.assertRaises(TypeError) as cm:
            exceptions.append(pattern)
        self.assertEqual(str(cm.exception), "can't build MapiCalendarExceptionInfo value from "
                                            "'kavrin.email.mapi.MapiCalendarDailyRecurrencePattern'")
        self.assertEqual([type(e) for e in exceptions], [mapi.MapiCalendarExceptionInfo])
        for name, entry in (("deleted_instance_dates", "get_DeletedInstanceDates"),
                            ("modified_instance_dates", "get_ModifiedInstanceDates")):
            script(logged(PATTERN, entry), "new")
            dates = getattr(pattern, name)
            self.assertEqual(type(dates).__name__, "_IListWrapper_9F8DCB2C")
            dates.append(datetime.datetime(2020, 1, 2))
            self.assertEqual(list(dates), [datetime.datetime(2020, 1, 2)])
        del pattern, exceptions, dates
        self.assertHandlesBack()


class EventRecurrenceAndFactoryTests(BindingTestCase):
    def test_event_recurrence(self):
        recurrence = mapi.MapiCalendarEventRecurrence()
        clear_call_log()
        recurrence.recurrence_pattern = mapi.MapiCalendarDailyRecurrencePattern()   # a subtype, not asked
        recurrence.recurrence_pattern = None
        recurrence.time_zone_struct = mapi.MapiCalendarTimeZone()
        recurrence.appointment_time_zone_definition_recur = None
        recurrence.is_exception = True
        recurrence.clip_start = datetime.date(2020, 1, 2)
        recurrence.clip_end = datetime.datetime(2020, 1, 2, 12, tzinfo=datetime.timezone(datetime.timedelta(hours=2)))
        self.assertEqual(log_of(RECURRENCE), [
            "set_RecurrencePattern(#Kavrin.Email.Mapi.MapiCalendarDailyRecurrencePattern)",
            "set_RecurrencePattern(null)", "set_TimeZoneStruct(#Kavrin.Email.Mapi.MapiCalendarTimeZone)",
            "set_AppointmentTimeZoneDefinitionRecur(null)", "set_IsException(true)",
            "set_ClipStart(DateTime(%d,Unspecified))" % ticks(datetime.datetime(2020, 1, 2)),
            "set_ClipEnd(DateTime(%d,Utc))" % ticks(datetime.datetime(2020, 1, 2, 10))])
        for name, bad, text in (
                ("recurrence_pattern", 5, "can't build MapiCalendarRecurrencePattern value from 'int'"),
                ("time_zone_struct", "x", "can't build MapiCalendarTimeZone value from 'str'"),
                ("is_exception", 1, "can't build bool from 'int'")):
            with self.assertRaises(TypeError) as cm:
                setattr(recurrence, name, bad)
            self.assertEqual(str(cm.exception), text)
        # a weekly pattern in .NET reads as the declared base; a cast reaches the subtype
        script(logged(RECURRENCE, "get_RecurrencePattern"), "new:Kavrin.Email.Mapi.MapiCalendarWeeklyRecurrencePattern")
        pattern = recurrence.recurrence_pattern
        self.assertIs(type(pattern), mapi.MapiCalendarRecurrencePattern)
        cast = mapi.MapiCalendarWeeklyRecurrencePattern._cast_as(pattern)
        self.assertIs(type(cast.value), mapi.MapiCalendarWeeklyRecurrencePattern)
        self.assertIsNone(recurrence.appointment_time_zone_definition_recur)
        with self.assertRaises(TypeError):
            mapi.MapiCalendarEventRecurrence(None)
        del recurrence, pattern, cast
        self.assertHandlesBack()

    def test_factory(self):
        F = mapi.MapiCalendarRecurrencePatternFactory
        clear_call_log()
        script(logged(FACTORY, "call_000_FromString"), "new:Kavrin.Email.Mapi.MapiCalendarWeeklyRecurrencePattern")
        self.assertIs(type(F.from_string("FREQ=WEEKLY")), mapi.MapiCalendarRecurrencePattern)
        self.assertIsNone(F.from_string(pattern=None))
        for args, kwargs in (((), {}), (("a", "b"), {}), ((), {"text": "a"})):
            with self.assertRaises(TypeError) as cm:
                F.from_string(*args, **kwargs)
            self.assertIsInstance(cm.exception.args[0], str)    # the parser's own message, no list
        with self.assertRaises(TypeError) as cm:
            F.from_string(1)
        self.assertEqual(str(cm.exception), "can't build String from 'int'")
        self.assertEqual(log_of(FACTORY), ["call_000_FromString('FREQ=WEEKLY')", "call_000_FromString(null)"])
        self.assertHandlesBack()

    def test_static_classes_answer_casts_without_dotnet(self):
        pattern = mapi.MapiCalendarDailyRecurrencePattern()
        clear_call_log()
        for cls in (mapi.MapiCalendarRecurrencePatternFactory, mapi.FollowUpManager):
            with self.subTest(cls.__name__):
                for arg in (pattern, 1, None):
                    self.assertIs(cls._is_assignable(arg), False)
                    for cast in (cls._cast_to, cls._cast_as):
                        result = cast(arg)
                        self.assertEqual((result.status, result.value), (0, None))
                    with self.assertRaises(TypeError) as cm:
                        cls._reinterpret_obj(arg)
                    self.assertEqual(str(cm.exception), "cannot convert from  '%s' to 'kavrin.email.mapi.%s'"
                                     % (type(arg).__name__ if arg is not pattern else type(arg).__module__ + "."
                                        + type(arg).__name__, cls.__name__))
                t = cls._type_of()
                self.assertEqual(t.kind, "Type")
        self.assertEqual(call_log(), [logged(FACTORY, "btp_TypeOf()"), logged(MANAGER, "btp_TypeOf()")])
        del pattern, result, t
        self.assertHandlesBack()


class SaveOptionsTests(BindingTestCase):
    def test_ics_and_msg_options(self):
        ics = mapi.MapiCalendarIcsSaveOptions()
        msg = mapi.MapiCalendarMsgSaveOptions()
        self.assertIsInstance(msg, mapi.MapiCalendarSaveOptions)
        clear_call_log()
        ics.keep_original_date_time_stamp = True
        ics.product_identifier = None
        ics.product_identifier = "-//x//EN"
        with self.assertRaises(TypeError) as cm:
            ics.keep_original_date_time_stamp = 1
        self.assertEqual(str(cm.exception), "can't build bool from 'int'")
        with self.assertRaises(TypeError) as cm:
            ics.product_identifier = b"x"
        self.assertEqual(str(cm.exception), "can't build String from 'bytes'")
        self.assertEqual(log_of(ICS), ["set_KeepOriginalDateTimeStamp(true)", "set_ProductIdentifier(null)",
                                       "set_ProductIdentifier('-//x//EN')"])
        for cls in (mapi.MapiCalendarIcsSaveOptions, mapi.MapiCalendarMsgSaveOptions):
            with self.assertRaises(TypeError) as cm:
                cls(1)
            self.assertIsInstance(cm.exception.args[0], str)
        self.assertFalse(hasattr(msg, "product_identifier"))
        del ics, msg
        self.assertHandlesBack()


class DistributionListMemberTests(BindingTestCase):
    def test_member(self):
        member = mapi.MapiDistributionListMember(email_address=None, display_name="Ann")
        for args in ((), ("Ann",)):
            with self.assertRaises(TypeError) as cm:
                mapi.MapiDistributionListMember(*args)
            self.assertIsInstance(cm.exception.args[0], str)
        T, C = mapi.MapiDistributionListEntryIdType, mapi.MapiDistributionListContactAddressType
        member.entry_id_type = T.CONTACT
        member.contact_address_type = C.EMAIL2
        member.address_type = "SMTP"
        for value in (b"\x01\xff", bytearray(b"\x02"), memoryview(b"\x03"), None):
            member.entry_id = value
        self.assertEqual(log_of(MEMBER), [
            "ctor_000_MapiDistributionListMember('Ann',null)", "set_EntryIdType(3)", "set_ContactAddressType(5)",
            "set_AddressType('SMTP')", "set_EntryId(bytes(01-FF))", "set_EntryId(bytes(02))",
            "set_EntryId(bytes(03))", "set_EntryId(null)"])
        refusals = [("entry_id_type", 3, "can't build MapiDistributionListEntryIdType value from 'int'"),
                    ("contact_address_type", T.CONTACT,
                     "can't build MapiDistributionListContactAddressType value from 'MapiDistributionListEntryIdType'"),
                    ("entry_id", "x", "can't build byte[] from 'str'"),
                    ("display_name", 1, "can't build String from 'int'")]
        for name, bad, text in refusals:
            with self.assertRaises(TypeError) as cm:
                setattr(member, name, bad)
            self.assertEqual(str(cm.exception), text)
        script(logged(MEMBER, "get_EntryId"), "01-02")
        got = member.entry_id
        self.assertEqual(got, bytearray(b"\x01\x02"))
        self.assertIs(type(got), bytearray)
        script(logged(MEMBER, "get_EntryIdType"), "3")
        self.assertIs(member.entry_id_type, T.CONTACT)
        del member
        self.assertHandlesBack()

    def test_member_collection(self):
        members = mapi.MapiDistributionListMemberCollection()
        with self.assertRaises(TypeError) as cm:
            members.append("x")
        self.assertEqual(str(cm.exception), "can't build MapiDistributionListMember value from 'str'")
        members.append(None)
        members.append(mapi.MapiDistributionListMember("a", "b"))
        self.assertEqual(len(members), 2)
        self.assertIsNone(members[0])
        self.assertIs(type(members[1]), mapi.MapiDistributionListMember)
        self.assertEqual([type(m) for m in members], [type(None), mapi.MapiDistributionListMember])
        with self.assertRaises(TypeError):
            mapi.MapiDistributionListMemberCollection([])
        del members
        self.assertHandlesBack()


class ElectronicAddressTests(BindingTestCase):
    def test_constructor_attempts(self):
        cases = [
            ((), {}, "ctor_000_MapiElectronicAddress()"),
            (("Ann", "SMTP", "a@b"), {}, "ctor_001_MapiElectronicAddress('Ann','SMTP','a@b')"),
            (("a@b",), {}, "ctor_002_MapiElectronicAddress('a@b')"),
            ((None,), {}, "ctor_002_MapiElectronicAddress(null)"),
            (("123", "a@b"), {}, "ctor_003_MapiElectronicAddress('123','a@b')"),
            ((), {"email_address": "a@b", "fax_number": "1"}, "ctor_003_MapiElectronicAddress('1','a@b')"),
        ]
        for args, kwargs, line in cases:
            with self.subTest(line=line):
                clear_call_log()
                mapi.MapiElectronicAddress(*args, **kwargs)
                self.assertEqual(call_log(), [logged(ADDRESS, line)])
        for args, kwargs in (((), {"display_name": "a", "email_address": "b"}), ((1,), {})):
            with self.assertRaises(TypeError) as cm:
                mapi.MapiElectronicAddress(*args, **kwargs)
            self.assertEqual(len(cm.exception.args[0]), 4)
        self.assertEqual(cm.exception.args[0][2], "can't build String from 'int'")
        self.assertHandlesBack()

    def test_properties(self):
        address = mapi.MapiElectronicAddress()
        clear_call_log()
        for name in ("display_name", "original_display_name", "address_type", "email_address", "fax_number"):
            setattr(address, name, None)
            with self.assertRaises(TypeError):
                setattr(address, name, 1)
        with self.assertRaises(AttributeError):
            address.is_empty = True
        script(logged(ADDRESS, "get_IsEmpty"), "true")
        self.assertIs(address.is_empty, True)
        self.assertEqual(log_of(ADDRESS), [
            "set_DisplayName(null)", "set_OriginalDisplayName(null)", "set_AddressType(null)",
            "set_EmailAddress(null)", "set_FaxNumber(null)", "get_IsEmpty()"])
        del address
        self.assertHandlesBack()


class FollowUpOptionsTests(BindingTestCase):
    def test_constructor_attempts(self):
        d1, d2, d3 = datetime.datetime(2020, 1, 1), datetime.date(2020, 1, 2), datetime.datetime(2020, 1, 3, 4)
        T = lambda d: "DateTime(%d,Unspecified)" % ticks(datetime.datetime.combine(d, datetime.time()) if
                                                         type(d) is datetime.date else d)
        cases = [
            ((), {}, "ctor_000_FollowUpOptions()"),
            ((), {"flag_request": None}, "ctor_001_FollowUpOptions(null)"),
            (("Call",), {}, "ctor_001_FollowUpOptions('Call')"),
            (("Call", d1, d2), {}, "ctor_002_FollowUpOptions('Call',%s,%s)" % (T(d1), T(d2))),
            (("Call", d1, d2, d3), {}, "ctor_003_FollowUpOptions('Call',%s,%s,%s)" % (T(d1), T(d2), T(d3))),
        ]
        for args, kwargs, line in cases:
            with self.subTest(line=line):
                clear_call_log()
                mapi.FollowUpOptions(*args, **kwargs)
                self.assertEqual(call_log(), [logged(OPTIONS, line)])
        with self.assertRaises(TypeError) as cm:
            mapi.FollowUpOptions("Call", d1)
        self.assertEqual(len(cm.exception.args[0]), 4)
        with self.assertRaises(TypeError) as cm:
            mapi.FollowUpOptions("Call", None, None)
        self.assertEqual(cm.exception.args[0][2], "can't build DateTime from 'NoneType'")
        self.assertHandlesBack()

    def test_properties(self):
        options = mapi.FollowUpOptions()
        clear_call_log()
        options.start_date = datetime.datetime(2020, 1, 1, 12, tzinfo=datetime.timezone(datetime.timedelta(hours=2)))
        options.categories = "a;b"
        options.voting_buttons = None
        options.code_page = 65001
        options.recipients_reminder_time = datetime.time(8, 30)
        refusals = [("start_date", None, "can't build DateTime from 'NoneType'"),
                    ("code_page", True, "can't build 'Int32' from 'bool'"),
                    ("flag_request", 1, "can't build String from 'int'")]
        for name, bad, text in refusals:
            with self.assertRaises(TypeError) as cm:
                setattr(options, name, bad)
            self.assertEqual(str(cm.exception), text)
        with self.assertRaises(AttributeError):
            options.is_completed = True
        self.assertEqual(log_of(OPTIONS), [
            "set_StartDate(DateTime(%d,Utc))" % ticks(datetime.datetime(2020, 1, 1, 10)), "set_Categories('a;b')",
            "set_VotingButtons(null)", "set_CodePage(65001)",
            "set_RecipientsReminderTime(DateTime(%d,Unspecified))" % ticks(datetime.datetime(1, 1, 1, 8, 30))])
        script(logged(OPTIONS, "get_StartDate"), str(ticks(datetime.datetime(2020, 1, 1, 10)) | 1 << 62))
        self.assertEqual(options.start_date, datetime.datetime(2020, 1, 1, 10, tzinfo=UTC))
        self.assertIs(options.start_date.tzinfo, UTC)
        del options
        self.assertHandlesBack()


class CalendarTests(BindingTestCase):
    def test_constructor_attempts(self):
        recipients = write_new("Kavrin.Email.Mapi.MapiRecipientCollection")
        organizer = mapi.MapiElectronicAddress()
        five = ("l", "s", "d", D1, D2)
        head = "'l','s','d',%s,%s" % (dt(D1), dt(D2))
        cases = [
            ((), {}, "ctor_000_MapiCalendar()"),
            (five, {}, "ctor_001_MapiCalendar(%s)" % head),
            (five + ("o", recipients), {}, "ctor_002_MapiCalendar(%s,'o',#Kavrin.Email.Mapi.MapiRecipientCollection)"
             % head),
            (five, {"organizer": None, "attendees": None}, "ctor_002_MapiCalendar(%s,null,null)" % head),
            (five + (organizer, None), {}, "ctor_003_MapiCalendar(%s,#Kavrin.Email.Mapi.MapiElectronicAddress,null)"
             % head),
            ((), {"location": None, "summary": "s", "description": "d", "start_date": datetime.date(2020, 1, 1),
                  "end_date": D2},
             "ctor_001_MapiCalendar(null,'s','d',%s,%s)" % (dt(datetime.datetime(2020, 1, 1)), dt(D2))),
        ]
        for args, kwargs, line in cases:
            with self.subTest(line=line):
                clear_call_log()
                with mapi.MapiCalendar(*args, **kwargs) as obj:
                    self.assertIs(type(obj), mapi.MapiCalendar)
                self.assertEqual(log_of(CALENDAR), [line])
        for args, known in ((five + ("o",), {}), (five + ("o", []), {2: "can't build MapiRecipientCollection value "
                                                                       "from 'list'"})):
            with self.assertRaises(TypeError) as cm:
                mapi.MapiCalendar(*args)
            self.assertEqual(len(cm.exception.args[0]), 4)
            for i, text in known.items():
                self.assertEqual(cm.exception.args[0][i], text)
        del recipients, organizer, obj, cases
        self.assertHandlesBack()

    def test_save_attempts(self):
        calendar = mapi.MapiCalendar()
        options = mapi.MapiCalendarMsgSaveOptions()
        clear_call_log()
        cases = [
            (("x", options), "call_000_Save('x',#Kavrin.Email.Mapi.MapiCalendarMsgSaveOptions)"),
            (("x", None), "call_000_Save('x',null)"),
            ((io.BytesIO(), options), "call_001_Save(%s,#Kavrin.Email.Mapi.MapiCalendarMsgSaveOptions)" % RAW_STREAM),
            (("x",), "call_002_Save('x')"),
            ((None,), "call_002_Save(null)"),
            (("x", ASF.MSG), "call_003_Save('x',1)"),
            ((io.BytesIO(),), "call_004_Save(%s)" % RAW_STREAM),
            ((io.BytesIO(), ASF.ICS), "call_005_Save(%s,0)" % RAW_STREAM),
        ]
        for args, line in cases:
            with self.subTest(line=line):
                clear_call_log()
                self.assertIsNone(calendar.save(*args))
                self.assertEqual(log_of(CALENDAR), [line])
        clear_call_log()
        calendar.save(stream=io.BytesIO(), save_options=mapi.MapiCalendarSaveOptions.default_msg)
        self.assertEqual(log_of(CALENDAR), ["call_001_Save(%s,#Kavrin.Email.Mapi.MapiCalendar"
                                            "MsgSaveOptions)" % RAW_STREAM])
        for args in ((b"x",), ("x", 0)):
            with self.assertRaises(TypeError) as cm:
                calendar.save(*args)
            self.assertEqual(len(cm.exception.args[0]), 6)
        self.assertEqual(cm.exception.args[0][0], "can't build MapiCalendarSaveOptions value from 'int'")
        self.assertEqual(cm.exception.args[0][3], "can't build AppointmentSaveFormat value from 'int'")
        del calendar, options, cases, args
        self.assertHandlesBack()

    def test_properties(self):
        calendar = mapi.MapiCalendar()
        clear_call_log()
        CI = mapi.MapiCalendarClientIntent
        calendar.client_intent = CI.MANAGER | CI.DELEGATE
        calendar.busy_status = mapi.MapiCalendarBusyStatus.OUT_OF_OFFICE
        calendar.organizer = None
        calendar.attendees = mapi.MapiCalendarAttendees()
        calendar.recurrence = None
        calendar.start_date_time_zone = mapi.MapiCalendarTimeZone()
        calendar.is_all_day, calendar.sequence, calendar.key_words, calendar.uid = True, -1, None, "u"
        calendar.start_date = D1.replace(tzinfo=datetime.timezone(datetime.timedelta(hours=1)))
        self.assertEqual(log_of(CALENDAR), [
            "set_ClientIntent(3)", "set_BusyStatus(3)", "set_Organizer(null)",
            "set_Attendees(#Kavrin.Email.Mapi.MapiCalendarAttendees)", "set_Recurrence(null)",
            "set_StartDateTimeZone(#Kavrin.Email.Mapi.MapiCalendarTimeZone)", "set_IsAllDay(true)",
            "set_Sequence(-1)", "set_KeyWords(null)", "set_Uid('u')", "set_StartDate(%s)" % dt(D1 - datetime.timedelta(
                hours=1), "Utc")])
        refusals = [("client_intent", 3, "can't build MapiCalendarClientIntent value from 'int'"),
                    ("busy_status", 2, "can't build MapiCalendarBusyStatus value from 'int'"),
                    ("is_all_day", 1, "can't build bool from 'int'"),
                    ("sequence", True, "can't build 'Int32' from 'bool'"),
                    ("organizer", "o", "can't build MapiElectronicAddress value from 'str'"),
                    ("end_date_time_zone", 1, "can't build MapiCalendarTimeZone value from 'int'"),
                    ("attendees", [], "can't build MapiCalendarAttendees value from 'list'"),
                    ("recurrence", 1, "can't build MapiCalendarEventRecurrence value from 'int'"),
                    ("end_date", None, "can't build DateTime from 'NoneType'")]
        for name, bad, text in refusals:
            with self.assertRaises(TypeError) as cm:
                setattr(calendar, name, bad)
            self.assertEqual(str(cm.exception), text)
        with self.assertRaises(AttributeError):
            calendar.attachments = None
        clear_call_log()
        script(logged(CALENDAR, "get_Attachments"), "new")
        self.assertIs(type(calendar.attachments), mapi.MapiAttachmentCollection)      # its own entry
        script(logged(CALENDAR, "get_Organizer"), "new")
        self.assertIs(type(calendar.organizer), mapi.MapiElectronicAddress)
        script(logged(CALENDAR, "get_BusyStatus"), "2")
        self.assertIs(calendar.busy_status, mapi.MapiCalendarBusyStatus.BUSY)
        script(logged(CALENDAR, "get_BusyStatus"), "9")
        with self.assertRaises(ValueError):
            calendar.busy_status
        script(logged(CALENDAR, "get_ClientIntent"), "3")
        self.assertEqual(calendar.client_intent, CI.MANAGER | CI.DELEGATE)
        self.assertEqual(log_of(CALENDAR), ["get_Attachments()", "get_Organizer()", "get_BusyStatus()",
                                            "get_BusyStatus()", "get_ClientIntent()"])
        del calendar
        self.assertHandlesBack()

    def test_attendees(self):
        attendees = mapi.MapiCalendarAttendees()
        recipients = write_new("Kavrin.Email.Mapi.MapiRecipientCollection")
        clear_call_log()
        attendees.response_requested, attendees.not_allow_propose = True, False
        attendees.appointment_recipients = recipients
        attendees.appointment_unsendable_recipients = None
        for name, bad, text in (("response_requested", 1, "can't build bool from 'int'"),
                                ("appointment_recipients", [], "can't build MapiRecipientCollection value from 'list'")):
            with self.assertRaises(TypeError) as cm:
                setattr(attendees, name, bad)
            self.assertEqual(str(cm.exception), text)
        script(logged(ATTENDEES, "get_AppointmentRecipients"), "new")
        self.assertIs(type(attendees.appointment_recipients), mapi.MapiRecipientCollection)
        self.assertEqual(log_of(ATTENDEES), [
            "set_ResponseRequested(true)", "set_NotAllowPropose(false)",
            "set_AppointmentRecipients(#Kavrin.Email.Mapi.MapiRecipientCollection)",
            "set_AppointmentUnsendableRecipients(null)", "get_AppointmentRecipients()"])
        with self.assertRaises(TypeError):
            mapi.MapiCalendarAttendees(None)
        # a recipient collection goes to the attendees' assignability test
        calendar = mapi.MapiCalendar()
        with self.assertRaises(TypeError) as cm:
            calendar.attendees = recipients
        self.assertEqual(str(cm.exception), "can't build MapiCalendarAttendees value from "
                                            "'kavrin.email.mapi.MapiRecipientCollection'")
        del attendees, recipients, calendar
        self.assertHandlesBack()

    def test_exception_info(self):
        info = mapi.MapiCalendarExceptionInfo()
        clear_call_log()
        info.meeting_type = mapi.MapiCalendarState.MEETING | mapi.MapiCalendarState.RECEIVED
        info.busy_status = mapi.MapiCalendarBusyStatus.FREE
        info.sub_type = 7
        info.start_date_time = datetime.date(2020, 1, 1)
        info.attachments = None
        info.subject = None
        refusals = [("meeting_type", mapi.MapiCalendarBusyStatus.BUSY,
                     "can't build MapiCalendarState value from 'MapiCalendarBusyStatus'"),
                    ("busy_status", 1, "can't build MapiCalendarBusyStatus value from 'int'"),
                    ("reminder_set", 0, "can't build bool from 'int'"),
                    ("attachments", [], "can't build MapiAttachmentCollection value from 'list'")]
        for name, bad, text in refusals:
            with self.assertRaises(TypeError) as cm:
                setattr(info, name, bad)
            self.assertEqual(str(cm.exception), text)
        for name in ("override_flags", "has_attachment"):
            with self.assertRaises(AttributeError):
                setattr(info, name, None)
        script(logged(EXCEPTION, "get_OverrideFlags"), "5")
        self.assertEqual(info.override_flags, mapi.MapiCalendarOverrideFlags.SUBJECT
                         | mapi.MapiCalendarOverrideFlags.REMINDER_DELTA)
        self.assertEqual(log_of(EXCEPTION), [
            "set_MeetingType(3)", "set_BusyStatus(0)", "set_SubType(7)",
            "set_StartDateTime(%s)" % dt(datetime.datetime(2020, 1, 1)), "set_Attachments(null)",
            "set_Subject(null)", "get_OverrideFlags()"])
        del info
        self.assertHandlesBack()


class CalendarSaveOptionsTests(BindingTestCase):
    def test_defaults_and_the_factory(self):
        S = mapi.MapiCalendarSaveOptions
        clear_call_log()
        for owner in (S, mapi.MapiCalendarIcsSaveOptions, mapi.MapiCalendarMsgSaveOptions):
            self.assertIs(type(owner.default_ics), mapi.MapiCalendarIcsSaveOptions)
            self.assertIs(type(owner.default_msg), mapi.MapiCalendarMsgSaveOptions)
        self.assertIs(type(vars(S)["default_ics"]), email._FieldDescrType)
        with self.assertRaises(TypeError):
            S.default_ics = None
        script(logged(SAVE_OPTIONS, "call_000_FromSaveFormat"), "new:Kavrin.Email.Mapi.MapiCalendarIcsSaveOptions")
        got = S.from_save_format(ASF.ICS)
        self.assertIs(type(got), S)                           # the declared type, whatever .NET made
        self.assertFalse(hasattr(got, "keep_original_date_time_stamp"))
        self.assertIs(type(mapi.MapiCalendarIcsSaveOptions._cast_as(got).value), mapi.MapiCalendarIcsSaveOptions)
        script(logged(SAVE_OPTIONS, "get_SaveFormat"), "1")
        self.assertIs(got.save_format, ASF.MSG)
        with self.assertRaises(AttributeError):
            got.save_format = ASF.ICS
        for bad, name in ((0, "int"), (True, "bool")):
            with self.assertRaises(TypeError) as cm:
                S.from_save_format(bad)
            self.assertEqual(str(cm.exception), "can't build AppointmentSaveFormat value from '%s'" % name)
        self.assertIsNone(S.from_save_format(save_format=ASF.MSG))
        self.assertEqual(log_of(SAVE_OPTIONS), ["getsa_DefaultIcs()", "getsa_DefaultMsg()"] * 3 + [
            "call_000_FromSaveFormat(0)", "get_SaveFormat()", "call_000_FromSaveFormat(1)"])
        with self.assertRaises(TypeError) as cm:
            S()
        self.assertEqual(str(cm.exception), NO_CONSTRUCTOR)
        del got
        self.assertHandlesBack()


class DistributionListTests(BindingTestCase):
    def test_constructor_save_and_properties(self):
        members = mapi.MapiDistributionListMemberCollection()
        clear_call_log()
        with mapi.MapiDistributionList() as dl:
            pass
        mapi.MapiDistributionList("friends", members)
        mapi.MapiDistributionList(display_name=None, members=None)
        for args in (("friends",), ("friends", [])):
            with self.assertRaises(TypeError) as cm:
                mapi.MapiDistributionList(*args)
            self.assertEqual(len(cm.exception.args[0]), 2)
        self.assertEqual(cm.exception.args[0][1], "can't build MapiDistributionListMemberCollection value from 'list'")
        dl.save("x.msg")
        dl.save(None)
        dl.save(io.BytesIO())
        dl.save(stream=None)
        with self.assertRaises(TypeError) as cm:
            dl.save(file_path="x")
        with self.assertRaises(TypeError) as cm:
            import pathlib
            dl.save(pathlib.Path("x"))
        self.assertEqual(cm.exception.args[0], ["can't build String from 'PosixPath'",
                                                "can't build Stream from 'PosixPath'"])
        dl.display_name = None
        with self.assertRaises(AttributeError):
            dl.members = members
        script(logged(LIST, "get_Members"), "new")
        self.assertIs(type(dl.members), mapi.MapiDistributionListMemberCollection)
        self.assertEqual(log_of(LIST), [
            "ctor_000_MapiDistributionList()",
            "ctor_001_MapiDistributionList('friends',#Kavrin.Email.Mapi.MapiDistributionListMemberCollection)",
            "ctor_001_MapiDistributionList(null,null)", "call_000_Save('x.msg')", "call_000_Save(null)",
            "call_001_Save(%s)" % RAW_STREAM, "call_001_Save(null)", "set_DisplayName(null)", "get_Members()"])
        del members, dl
        self.assertHandlesBack()


class TaskTests(BindingTestCase):
    def test_constructor_save_and_from_v_todo(self):
        clear_call_log()
        task = mapi.MapiTask()
        mapi.MapiTask(None, "b", datetime.date(2020, 1, 1), D2)
        for args, count in ((("s", "b"), 2), (("s", "b", None, D2), 2)):
            with self.assertRaises(TypeError) as cm:
                mapi.MapiTask(*args)
            self.assertEqual(len(cm.exception.args[0]), count)
        self.assertEqual(cm.exception.args[0][1], "can't build DateTime from 'NoneType'")
        F = mapi.TaskSaveFormat
        task.save("x", F.MSG)
        task.save(None, F.MSG)
        for args in (("x",), ("x", 0)):
            with self.assertRaises(TypeError) as cm:
                task.save(*args)
            self.assertEqual(len(cm.exception.args[0]), 2)
        self.assertEqual(cm.exception.args[0][0], "can't build Stream from 'str'")
        script(logged(TASK, "call_000_FromVTodo"), "new")
        self.assertIs(type(mapi.MapiTask.from_v_todo("t.ics")), mapi.MapiTask)
        self.assertIsNone(mapi.MapiTask.from_v_todo("t.ics", True))
        mapi.MapiTask.from_v_todo(io.BytesIO(b"x"))
        mapi.MapiTask.from_v_todo(stream=io.BytesIO(b"x"), detect_encoding=False)
        for args in (("t.ics", 1), (io.StringIO("x"),)):
            with self.assertRaises(TypeError) as cm:
                mapi.MapiTask.from_v_todo(*args)
            self.assertEqual(len(cm.exception.args[0]), 4)
        self.assertEqual(log_of(TASK), [
            "ctor_000_MapiTask()",
            "ctor_001_MapiTask(null,'b',%s,%s)" % (dt(datetime.datetime(2020, 1, 1)), dt(D2)),
            "call_001_Save('x',%d)" % F.MSG, "call_000_Save(null,%d)" % F.MSG,
            "call_000_FromVTodo('t.ics')", "call_001_FromVTodo('t.ics',true)", "call_002_FromVTodo(%s)" % RAW_STREAM,
            "call_003_FromVTodo(%s,false)" % RAW_STREAM])
        del task
        self.assertHandlesBack()

    def test_properties(self):
        task = mapi.MapiTask()
        clear_call_log()
        task.status = mapi.MapiTaskStatus.COMPLETE
        task.history, task.mode = mapi.MapiTaskHistory.ASSIGNED, mapi.MapiTaskMode.ACCEPTED
        task.state = mapi.MapiTaskState(0)
        task.acceptance_state = mapi.MapiTaskAcceptanceState.REJECTED
        task.users = None
        task.users = mapi.MapiTaskUsers()
        task.recurrence = mapi.MapiCalendarWeeklyRecurrencePattern()
        task.percent_complete, task.reminder_set, task.reminder_file_parameter = 50, False, None
        task.due_date = datetime.time(8)
        refusals = [("status", 2, "can't build MapiTaskStatus value from 'int'"),
                    ("history", 1, "can't build MapiTaskHistory value from 'int'"),
                    ("mode", 1, "can't build MapiTaskMode value from 'int'"),
                    ("state", 1, "can't build MapiTaskState value from 'int'"),
                    ("acceptance_state", 1, "can't build MapiTaskAcceptanceState value from 'int'"),
                    ("reminder_set", 1, "can't build bool from 'int'"),
                    ("users", "u", "can't build MapiTaskUsers value from 'str'"),
                    ("recurrence", 1, "can't build MapiCalendarRecurrencePattern value from 'int'")]
        for name, bad, text in refusals:
            with self.assertRaises(TypeError) as cm:
                setattr(task, name, bad)
            self.assertEqual(str(cm.exception), text)
        for name in ("flags", "attachments"):
            with self.assertRaises(AttributeError):
                setattr(task, name, None)
        self.assertEqual(log_of(TASK), [
            "set_Status(%d)" % mapi.MapiTaskStatus.COMPLETE, "set_History(5)", "set_Mode(2)", "set_State(0)",
            "set_AcceptanceState(3)", "set_Users(null)", "set_Users(#Kavrin.Email.Mapi.MapiTaskUsers)",
            "set_Recurrence(#Kavrin.Email.Mapi.MapiCalendarWeeklyRecurrencePattern)", "set_PercentComplete(50)",
            "set_ReminderSet(false)", "set_ReminderFileParameter(null)",
            "set_DueDate(%s)" % dt(datetime.datetime(1, 1, 1, 8))])
        script(logged(TASK, "get_Recurrence"), "new:Kavrin.Email.Mapi.MapiCalendarDailyRecurrencePattern")
        self.assertIs(type(task.recurrence), mapi.MapiCalendarRecurrencePattern)
        script(logged(TASK, "get_Users"), "new")
        self.assertIs(type(task.users), mapi.MapiTaskUsers)
        script(logged(TASK, "get_Attachments"), "new")
        self.assertIs(type(task.attachments), mapi.MapiAttachmentCollection)
        script(logged(TASK, "get_Flags"), "3")
        self.assertEqual(task.flags, mapi.MapiTaskFlags.COMPLETE | mapi.MapiTaskFlags.ACCEPTED)
        del task
        self.assertHandlesBack()

    def test_task_users(self):
        users = mapi.MapiTaskUsers()
        clear_call_log()
        users.assigner = None
        users.assigner = mapi.MapiElectronicAddress("a@b")
        users.ownership = mapi.MapiTaskOwnership.ASSIGNERS_COPY
        users.owner = None
        for name, bad, text in (("assigner", "a", "can't build MapiElectronicAddress value from 'str'"),
                                ("ownership", 1, "can't build MapiTaskOwnership value from 'int'")):
            with self.assertRaises(TypeError) as cm:
                setattr(users, name, bad)
            self.assertEqual(str(cm.exception), text)
        with self.assertRaises(AttributeError):
            users.attendees = None
        script(logged(USERS, "get_Attendees"), "new")
        self.assertIs(type(users.attendees), mapi.MapiRecipientCollection)
        with self.assertRaises(TypeError) as cm:
            users.assigner = users
        self.assertEqual(str(cm.exception), "can't build MapiElectronicAddress value from "
                                            "'kavrin.email.mapi.MapiTaskUsers'")
        self.assertEqual(log_of(USERS), ["set_Assigner(null)", "set_Assigner(#Kavrin.Email.Mapi.MapiElectronicAddress)",
                                         "set_Ownership(1)", "set_Owner(null)", "get_Attendees()"])
        with self.assertRaises(TypeError):
            mapi.MapiTaskUsers(None)
        del users
        self.assertHandlesBack()


class JournalAndNoteTests(BindingTestCase):
    def test_journal(self):
        clear_call_log()
        journal = mapi.MapiJournal()
        mapi.MapiJournal("s", None, "d", "b")
        with self.assertRaises(TypeError) as cm:
            mapi.MapiJournal("s", "b", "d")
        self.assertEqual(len(cm.exception.args[0]), 2)
        journal.save("x")
        journal.save(None)
        journal.save(io.BytesIO())
        journal.save(stream=None)
        for args, kwargs in (((), {"file_path": "x"}), (("x", 1), {})):
            with self.assertRaises(TypeError) as cm:
                journal.save(*args, **kwargs)
            self.assertEqual(len(cm.exception.args[0]), 2)
        S = mapi.MapiJournalDocumentStatus
        journal.document_status = S.PRINTED | S.SAVED
        journal.flags = mapi.MapiJournalFlags.HAS_ATTACHMENT
        with self.assertRaises(TypeError) as cm:
            journal.flags = 0
        self.assertEqual(str(cm.exception), "can't build MapiJournalFlags value from 'int'")
        journal.end_time = D2
        script(logged(JOURNAL, "get_Duration"), "36000000000")
        got = journal.duration
        self.assertEqual(got, datetime.timedelta(hours=1))
        self.assertIs(type(got), datetime.timedelta)
        with self.assertRaises(AttributeError):
            journal.duration = got
        self.assertEqual(log_of(JOURNAL), [
            "ctor_000_MapiJournal()", "ctor_001_MapiJournal('s',null,'d','b')", "call_000_Save('x')",
            "call_000_Save(null)", "call_001_Save(%s)" % RAW_STREAM, "call_001_Save(null)", "set_DocumentStatus(3)",
            "set_Flags(1073741824)", "set_EndTime(%s)" % dt(D2), "get_Duration()"])
        del journal
        self.assertHandlesBack()

    def test_note(self):
        clear_call_log()
        note = mapi.MapiNote()
        mapi.MapiNote("s", "b")
        with self.assertRaises(TypeError) as cm:
            mapi.MapiNote("s")
        self.assertEqual(len(cm.exception.args[0]), 2)
        F = mapi.NoteSaveFormat
        note.save("x", F.MSG)
        note.save(None, F.MSG)
        for args in (("x",), ("x", 0)):
            with self.assertRaises(TypeError) as cm:
                note.save(*args)
            self.assertEqual(len(cm.exception.args[0]), 2)
        self.assertEqual(cm.exception.args[0][1], "can't build NoteSaveFormat value from 'int'")
        note.color = mapi.NoteColor.YELLOW
        with self.assertRaises(TypeError) as cm:
            note.color = 3
        self.assertEqual(str(cm.exception), "can't build NoteColor value from 'int'")
        note.width, note.x_position, note.y_position = 10, -5, 2 ** 31 - 1
        with self.assertRaises(OverflowError):
            note.height = 2 ** 31
        script(logged(NOTE, "get_Color"), "9")
        with self.assertRaises(ValueError):
            note.color
        self.assertEqual(log_of(NOTE), [
            "ctor_000_MapiNote()", "ctor_001_MapiNote('s','b')", "call_001_Save('x',%d)" % F.MSG,
            "call_000_Save(null,%d)" % F.MSG, "set_Color(%d)" % mapi.NoteColor.YELLOW, "set_Width(10)",
            "set_XPosition(-5)", "set_YPosition(2147483647)", "get_Color()"])
        del note
        self.assertHandlesBack()


class FollowUpManagerTests(BindingTestCase):
    def test_methods(self):
        message = write_new("Kavrin.Email.Mapi.MapiMessage")
        options = mapi.FollowUpOptions()
        clear_call_log()
        M, MSG = mapi.FollowUpManager, "#Kavrin.Email.Mapi.MapiMessage"
        M.set_flag(message, "Call")
        M.set_flag(message, "Call", D1, D2)
        M.set_flag(None, None)
        M.set_flag_for_recipients(message, "Call")
        M.set_flag_for_recipients(message, "Call", reminder_time=D1)
        M.mark_as_completed(message)
        M.clear_flag(message=message)
        M.add_category(message, "red")
        M.remove_category(message, None)
        M.clear_categories(message)
        M.add_voting_button(message, "Yes")
        M.clear_voting_buttons(message)
        M.remove_voting_button(message, "Yes")
        M.set_options(message, options)
        M.set_options(message, None)
        self.assertEqual(log_of(MANAGER), [
            "call_000_SetFlag(%s,'Call')" % MSG, "call_001_SetFlag(%s,'Call',%s,%s)" % (MSG, dt(D1), dt(D2)),
            "call_000_SetFlag(null,null)", "call_000_SetFlagForRecipients(%s,'Call')" % MSG,
            "call_001_SetFlagForRecipients(%s,'Call',%s)" % (MSG, dt(D1)), "call_000_MarkAsCompleted(%s)" % MSG,
            "call_000_ClearFlag(%s)" % MSG, "call_000_AddCategory(%s,'red')" % MSG,
            "call_000_RemoveCategory(%s,null)" % MSG, "call_000_ClearCategories(%s)" % MSG,
            "call_000_AddVotingButton(%s,'Yes')" % MSG, "call_000_ClearVotingButtons(%s)" % MSG,
            "call_000_RemoveVotingButton(%s,'Yes')" % MSG, "call_000_SetOptions(%s,#Kavrin.Email.Mapi."
                                                           "FollowUpOptions)" % MSG,
            "call_000_SetOptions(%s,null)" % MSG])
        with self.assertRaises(TypeError) as cm:
            M.set_flag(message, "Call", D1)
        self.assertEqual(len(cm.exception.args[0]), 2)
        with self.assertRaises(TypeError) as cm:
            M.set_flag(message, "Call", None, None)
        self.assertEqual(cm.exception.args[0][-1], "can't build DateTime from 'NoneType'")
        for call, text in ((lambda: M.set_options(message, 1), "can't build FollowUpOptions value from 'int'"),
                           (lambda: M.clear_flag(1), "can't build MapiMessage value from 'int'"),
                           (lambda: M.add_category(message, 1), "can't build String from 'int'")):
            with self.assertRaises(TypeError) as cm:
                call()
            self.assertEqual(str(cm.exception), text)               # one attempt: its own error
        fail_next(logged(MANAGER, "call_000_SetFlag"))
        with self.assertRaises(RuntimeError) as cm:
            M.set_flag(None, "x")
        self.assertEqual(str(cm.exception), PROXY_ERROR)
        del message, options
        self.assertHandlesBack()

    def test_results(self):
        message = write_new("Kavrin.Email.Mapi.MapiMessage")
        M = mapi.FollowUpManager
        script(logged(MANAGER, "call_000_GetOptions"), "new")
        script(logged(MANAGER, "call_000_GetOptions"), "new")
        first, second = M.get_options(message), M.get_options(message)
        self.assertIs(type(first), mapi.FollowUpOptions)
        self.assertIsNot(first, second)
        self.assertIsNone(M.get_options(message))
        script(logged(MANAGER, "call_000_GetVotingButtons"), "Yes|No")
        buttons = M.get_voting_buttons(message)
        self.assertEqual(type(buttons).__name__, "_ArrayWrapper_CBE911FC")
        self.assertEqual(list(buttons), ["Yes", "No"])
        self.assertIsNone(M.get_voting_buttons(message))
        script(logged(MANAGER, "call_000_GetCategories"), "red|blue")
        categories = M.get_categories(message)
        self.assertEqual(type(categories).__name__, "_IListWrapper_CBE911FC")
        self.assertEqual(list(categories), ["red", "blue"])
        self.assertIsNone(M.get_categories(message))
        with self.assertRaises(TypeError) as cm:
            M()
        self.assertEqual(str(cm.exception), NO_CONSTRUCTOR)
        del message, first, second, buttons, categories
        self.assertHandlesBack()


# ---- fresh processes: the host entries in binding order, refused entries ----------------

BINDING_SCRIPT = r"""
import kavrin.email as email
for name in %r:
    getattr(email.mapi, name)._type_of()
"""
CLASS_CASTS = ["btp_TypeOf", "btp_CastTo", "btp_ReInterpretObj", "btp_CastAs", "btp_IsAssignable"]


def accessors(*names, read_only=()):
    out = []
    for name in names:
        out += ["get_" + name] + ([] if name in read_only else ["set_" + name])
    return out


# every host's entries in binding order (a class's cast entries follow them)
HOSTS = {
    "MapiCalendarIcsSaveOptions": (ICS, ["ctor_000_MapiCalendarIcsSaveOptions"] + accessors(
        "KeepOriginalDateTimeStamp", "ProductIdentifier")),
    "MapiCalendarMsgSaveOptions": (MSG, ["ctor_000_MapiCalendarMsgSaveOptions"]),
    "MapiCalendarEventRecurrence": (RECURRENCE, ["ctor_000_MapiCalendarEventRecurrence"] + accessors(
        "RecurrencePattern", "AppointmentTimeZoneDefinitionRecur", "TimeZoneStruct", "IsException", "ClipStart",
        "ClipEnd")),
    "MapiCalendarRecurrencePattern": (PATTERN, accessors(
        "StartDate", "EndDate", "Period", "Frequency", "OccurrenceCount", "PatternType", "CalendarType", "EndType",
        "SlidingFlag", "Exceptions", "DeletedInstanceDates", "ModifiedInstanceDates",
        read_only=("Frequency", "Exceptions", "DeletedInstanceDates", "ModifiedInstanceDates"))),
    "MapiCalendarDailyRecurrencePattern": (DAILY, ["ctor_000_MapiCalendarDailyRecurrencePattern"] + accessors(
        "Period", "DayOfWeek")),
    "MapiCalendarWeeklyRecurrencePattern": (WEEKLY, ["ctor_000_MapiCalendarWeeklyRecurrencePattern"] + accessors(
        "Period", "DayOfWeek")),
    "MapiCalendarYearlyAndMonthlyRecurrencePattern": (YEARLY, [
        "ctor_000_MapiCalendarYearlyAndMonthlyRecurrencePattern"] + accessors(
        "Frequency", "Period", "Day", "DayOfWeek", "Position", read_only=("Frequency",))),
    "MapiCalendarMonthlyRecurrencePattern": (MONTHLY, ["ctor_000_MapiCalendarMonthlyRecurrencePattern"]),
    "MapiCalendarMonthlyNthRecurrencePattern": (MONTHLY_NTH, ["ctor_000_MapiCalendarMonthlyNthRecurrencePattern"]),
    "MapiCalendarTimeZone": (TZ, ["ctor_000_MapiCalendarTimeZone"] + accessors("KeyName", "TimeZoneRules")),
    "MapiCalendarTimeZoneInfo": (TZINFO, ["ctor_000_MapiCalendarTimeZoneInfo"] + accessors(
        "TimeZoneFlags", "Year", "Bias", "StandardBias", "DaylightBias", "StandardDate", "DaylightDate")),
    "MapiCalendarTimeZoneInfoCollection": (TZCOLL, ["ctor_000_MapiCalendarTimeZoneInfoCollection"]),
    "MapiCalendarTimeZoneRule": (RULE, ["ctor_000_MapiCalendarTimeZoneRule"] + accessors(
        "Year", "Month", "Position", "Hour", "Minute", "Seconds", "Milliseconds", "Date", read_only=("Date",))),
    "MapiDistributionListMember": (MEMBER, ["ctor_000_MapiDistributionListMember"] + accessors(
        "DisplayName", "EmailAddress", "AddressType", "EntryId", "EntryIdType", "ContactAddressType")),
    "MapiDistributionListMemberCollection": (MEMBERS, ["ctor_000_MapiDistributionListMemberCollection"]),
    "MapiElectronicAddress": (ADDRESS, ["ctor_%03d_MapiElectronicAddress" % i for i in range(4)] + accessors(
        "IsEmpty", "DisplayName", "OriginalDisplayName", "AddressType", "EmailAddress", "FaxNumber",
        read_only=("IsEmpty",))),
    "FollowUpOptions": (OPTIONS, ["ctor_%03d_FollowUpOptions" % i for i in range(4)] + accessors(
        "FlagRequest", "StartDate", "DueDate", "ReminderTime", "RecipientsFlagRequest", "RecipientsReminderTime",
        "IsCompleted", "Categories", "VotingButtons", "CodePage", read_only=("IsCompleted",))),
    "MapiCalendar": (CALENDAR, ["ctor_%03d_MapiCalendar" % i for i in range(4)] + [
        "call_%03d_Save" % i for i in range(6)] + accessors(
        "Organizer", "ReminderDelta", "ReminderSet", "ReminderFileParameter", "AppointmentCounterProposal",
        "ClientIntent", "StartDateTimeZone", "EndDateTimeZone", "Attendees", "Recurrence", "IsAllDay", "KeyWords",
        "StartDate", "EndDate", "Sequence", "BusyStatus", "Location", "Attachments", "Uid",
        read_only=("Attachments",))),
    "MapiCalendarAttendees": (ATTENDEES, ["ctor_000_MapiCalendarAttendees"] + accessors(
        "ResponseRequested", "NotAllowPropose", "AppointmentRecipients", "AppointmentUnsendableRecipients")),
    "MapiCalendarSaveOptions": (SAVE_OPTIONS, ["call_000_FromSaveFormat", "get_SaveFormat", "getsa_DefaultIcs",
                                               "getsa_DefaultMsg"]),
    "MapiCalendarExceptionInfo": (EXCEPTION, ["ctor_000_MapiCalendarExceptionInfo"] + accessors(
        "StartDateTime", "EndDateTime", "OriginalStartDate", "OverrideFlags", "Subject", "Body", "MeetingType",
        "ReminderDelta", "ReminderSet", "Location", "BusyStatus", "HasAttachment", "SubType", "Attachments",
        read_only=("OverrideFlags", "HasAttachment"))),
    "MapiDistributionList": (LIST, ["ctor_000_MapiDistributionList", "ctor_001_MapiDistributionList",
                                    "call_000_Save", "call_001_Save"] + accessors(
        "Members", "DisplayName", read_only=("Members",))),
    "MapiTask": (TASK, ["ctor_000_MapiTask", "ctor_001_MapiTask", "call_000_Save", "call_001_Save"] + [
        "call_%03d_FromVTodo" % i for i in range(4)] + accessors(
        "PercentComplete", "ActualEffort", "EstimatedEffort", "DueDate", "StartDate", "DateCompleted", "LastUpdate",
        "Recurrence", "History", "Users", "Status", "Mode", "State", "AcceptanceState", "Flags", "ReminderTime",
        "ReminderSet", "ReminderFileParameter", "Attachments", read_only=("Flags", "Attachments"))),
    "MapiTaskUsers": (USERS, ["ctor_000_MapiTaskUsers"] + accessors(
        "Assigner", "Attendees", "LastAssigner", "Delegator", "LastUser", "LastDelegate", "Owner", "Ownership",
        read_only=("Attendees",))),
    "MapiJournal": (JOURNAL, ["ctor_000_MapiJournal", "ctor_001_MapiJournal", "call_000_Save", "call_001_Save"]
                    + accessors("BriefDescription", "Description", "StartTime", "EndTime", "Duration",
                                "DocumentStatus", "Flags", read_only=("Duration",))),
    "MapiNote": (NOTE, ["ctor_000_MapiNote", "ctor_001_MapiNote", "call_000_Save", "call_001_Save"] + accessors(
        "CreationDate", "Color", "Width", "Height", "XPosition", "YPosition")),
}
# static classes: their members, then only btp_TypeOf
STATIC_HOSTS = {
    "MapiCalendarRecurrencePatternFactory": (FACTORY, ["call_000_FromString", "btp_TypeOf"]),
    "FollowUpManager": (MANAGER, [
        "call_000_SetFlag", "call_001_SetFlag", "call_000_SetFlagForRecipients", "call_001_SetFlagForRecipients",
        "call_000_MarkAsCompleted", "call_000_ClearFlag", "call_000_AddCategory", "call_000_RemoveCategory",
        "call_000_ClearCategories", "call_000_GetCategories", "call_000_AddVotingButton",
        "call_000_ClearVotingButtons", "call_000_RemoveVotingButton", "call_000_GetVotingButtons",
        "call_000_SetOptions", "call_000_GetOptions", "btp_TypeOf"]),
}


class HostBindingTests(unittest.TestCase):
    def test_every_host_binds_its_entries_in_order(self):
        result, log = run_logged(BINDING_SCRIPT % (sorted(HOSTS) + sorted(STATIC_HOSTS),))
        self.assertEqual(result.returncode, 0, result)
        bound = {}
        for line in log:
            words = line.split()
            if words[:1] == ["create_delegate"] and words[2].startswith(NS):
                bound.setdefault(words[2][len(NS) + len("WrpCs_"):], []).append(words[3])
        for name, (interop_class, own) in HOSTS.items():
            with self.subTest(name):
                self.assertEqual(bound[interop_class], own + CLASS_CASTS)
        for name, (interop_class, own) in STATIC_HOSTS.items():
            self.assertEqual(bound[interop_class], own)


UNUSABLE_SCRIPT = r"""
import kavrin.email as email
mapi = email.mapi

report([
        ("pattern", lambda: mapi.MapiCalendarRecurrencePattern._type_of()),
        ("daily", lambda: mapi.MapiCalendarDailyRecurrencePattern()),
        ("yearly", lambda: mapi.MapiCalendarYearlyAndMonthlyRecurrencePattern()),
        ("monthly", lambda: mapi.MapiCalendarMonthlyRecurrencePattern()),
        ("nth", lambda: mapi.MapiCalendarMonthlyNthRecurrencePattern._is_assignable(None)),
        ("recurrence", lambda: mapi.MapiCalendarEventRecurrence()),
        ("read pattern", lambda: mapi.MapiCalendarEventRecurrence().recurrence_pattern),
        ("factory", lambda: mapi.MapiCalendarRecurrencePatternFactory.from_string("x")),
        ("factory casts", lambda: mapi.MapiCalendarRecurrencePatternFactory._cast_to(None)),
        ("zone rules", lambda: mapi.MapiCalendarTimeZoneInfoCollection()),
        ("members", lambda: mapi.MapiDistributionListMemberCollection()),
        ("member", lambda: mapi.MapiDistributionListMember("a", "b")),
        ("ics", lambda: mapi.MapiCalendarIcsSaveOptions()),
        ("calendar", lambda: mapi.MapiCalendar()),
        ("task", lambda: mapi.MapiTask.from_v_todo(None)),
        ("journal", lambda: mapi.MapiJournal._type_of()),
        ("note", lambda: mapi.MapiNote()),
        ("list", lambda: mapi.MapiDistributionList()),
        ("task users", lambda: mapi.MapiTaskUsers()),
        ("save options", lambda: mapi.MapiCalendarSaveOptions.default_ics),
        ("manager", lambda: mapi.FollowUpManager.clear_flag(None)),
        ("manager casts", lambda: mapi.FollowUpManager._is_assignable(None)),
        ("options", lambda: mapi.FollowUpOptions())])
"""


class UnusableTests(unittest.TestCase):
    def run_case(self, refused):
        return run_cases(UNUSABLE_SCRIPT, ";".join(
            ("%s::%s=%d" % (NS + "WrpCs_" + c, e, REFUSED_STATUS)) if "." not in c else
            ("%s::%s=%d" % (c, e, REFUSED_STATUS)) for c, e in refused))[0]

    @staticmethod
    def own(interop_class, entry):
        return "TypeError|%s|None" % MISSING % (NS + "WrpCs_" + interop_class, entry, REFUSED_STATUS)

    @staticmethod
    def chained(interop_class, entry):
        name = interop_class if "." in interop_class else NS + "WrpCs_" + interop_class
        return "TypeError|one or more refereced type is not initialized|" + MISSING % (name, entry, REFUSED_STATUS)

    def test_the_pattern_family_follows_its_bases(self):
        cases = self.run_case([(PATTERN, "get_SlidingFlag")])
        self.assertEqual(cases["pattern"], self.own(PATTERN, "get_SlidingFlag"))
        for name in ("daily", "yearly", "monthly", "nth"):
            self.assertEqual(cases[name], self.chained(PATTERN, "get_SlidingFlag"), name)
        self.assertEqual(cases["recurrence"], "ok")                  # not part of its state
        self.assertEqual(cases["read pattern"], "ok")                # a null pattern wraps nothing
        self.assertEqual(cases["factory"], "ok")
        cases = self.run_case([(YEARLY, "set_Position"), (FACTORY, "call_000_FromString")])
        for name in ("monthly", "nth"):
            self.assertEqual(cases[name], self.chained(YEARLY, "set_Position"), name)
        self.assertEqual(cases["yearly"], self.own(YEARLY, "set_Position"))
        self.assertEqual((cases["daily"], cases["pattern"]), ("ok", "ok"))
        self.assertEqual(cases["factory"], self.own(FACTORY, "call_000_FromString"))
        self.assertEqual(cases["factory casts"], "ok")              # answered without the host

    def test_collections_reference_their_generic_hosts(self):
        cases = self.run_case([("Kavrin.WrpGen.Generic.SiApiCntCollection_D3E42EAD", "SqLength"),
                               ("Kavrin.WrpGen.Generic.SiApiCntList_147EADCB", "SqGetItem"),
                               (ICS, "set_ProductIdentifier")])
        self.assertEqual(cases["zone rules"], self.chained("Kavrin.WrpGen.Generic.SiApiCntCollection_D3E42EAD",
                                                           "SqLength"))
        self.assertEqual(cases["members"], self.chained("Kavrin.WrpGen.Generic.SiApiCntList_147EADCB", "SqGetItem"))
        self.assertEqual(cases["member"], "ok")
        self.assertEqual(cases["ics"], self.own(ICS, "set_ProductIdentifier"))

    def test_the_items_reference_the_item_base_and_the_disposable_host(self):
        cases = self.run_case([(CALENDAR, "set_Uid"), (MANAGER, "call_000_GetOptions")])
        self.assertEqual(cases["calendar"], self.own(CALENDAR, "set_Uid"))
        self.assertEqual(cases["manager"], self.own(MANAGER, "call_000_GetOptions"))
        self.assertEqual(cases["manager casts"], "ok")
        for name in ("task", "journal", "note", "list", "options", "task users"):
            self.assertEqual(cases[name], "ok", name)
        disposable = "Kavrin.WrpGen.Interop.SiApiDisposable"
        cases = self.run_case([(disposable, "btp_CastAs")])
        for name in ("calendar", "task", "journal", "note", "list"):
            self.assertEqual(cases[name], self.chained(disposable, "btp_CastAs"), name)
        for name in ("task users", "options", "save options", "manager"):
            self.assertEqual(cases[name], "ok", name)
        cases = self.run_case([("MapiMess_8F163001", "btp_CastTo")])     # the item base's host
        for name in ("calendar", "task", "journal", "note", "list"):
            self.assertEqual(cases[name], self.chained("MapiMess_8F163001", "btp_CastTo"), name)
        cases = self.run_case([(SAVE_OPTIONS, "getsa_DefaultMsg")])
        self.assertEqual(cases["save options"], self.own(SAVE_OPTIONS, "getsa_DefaultMsg"))
        self.assertEqual(cases["ics"], self.chained(SAVE_OPTIONS, "getsa_DefaultMsg"))


if __name__ == "__main__":
    unittest.main()
