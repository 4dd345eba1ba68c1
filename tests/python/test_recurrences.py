"""kavrin.email.calendar.recurrences through its generated bindings and the
stand-in interop classes, whose entries log "<interop class>.<entry>(<decoded
arguments>)": the module, its five enumerations, the recurrence, the rules
with their collections and the recurrence patterns."""
import datetime
import enum
import sys
import unittest

import kavrin.email as email

from support import (ARRAY, BindingTestCase, CASES_HEAD, CAST_METHODS, CalendarTestCase, DAY, LATER, MISSING,
                     NO_CONSTRUCTOR, PROXY_ERROR, REFUSED_STATUS, WHEN, at_most, call_log, clean_env, clear_call_log,
                     collection_markers, entries, enum_box, fail_next, new, run_python, script, shown, to_object,
                     write_new)

import kavrin._probe as probe

rec = email.calendar.recurrences
COLLECTION = collection_markers()
NS = "Kavrin.Email.Calendar.Recurrences."

RECURRENCE = "WrpCs_Calendar_793CA39B"
BYDAY = "WrpCs_ByDay_38CD2127"
BYDAY_COL = "WrpCs_ByDayCol_46B435F0"
RULE = "WrpCs_Recurren_4509109B"
RULE_COL = "WrpCs_Recurren_2B0CF6F8"
NUMBERS = "WrpCs_ByNumber_491066ED"
PATTERN = "WrpCs_Recurren_F3A762B6"
DAILY = "WrpCs_DailyRec_AA44A956"
WEEKLY = "WrpCs_WeeklyRe_DAC6E4F5"
MONTHLY = "WrpCs_MonthlyR_B6B7A875"
YEARLY = "WrpCs_YearlyRe_8987A7BB"

ENUMS = [
    ("CalendarDay", enum.IntFlag, "WrpCs_Calendar_91518E67",
     ["NONE", "MONDAY", "TUESDAY", "WEDNESDAY", "THURSDAY", "FRIDAY", "SATURDAY", "SUNDAY", "DAY", "WEEK_DAY",
      "WEEKEND_DAY"]),
    ("CalendarMonth", enum.IntEnum, "WrpCs_Calendar_4D7FC4C9",
     ["NONE", "JANUARY", "FEBRUARY", "MARCH", "APRIL", "MAY", "JUNE", "JULY", "AUGUST", "SEPTEMBER", "OCTOBER",
      "NOVEMEBER", "DECEMBER"]),
    ("DayPosition", enum.IntFlag, "WrpCs_DayPosit_12A25CE1", ["NONE", "FIRST", "SECOND", "THIRD", "FOURTH", "LAST"]),
    ("EndType", enum.IntEnum, "WrpCs_EndType_C86EEBA9", ["NONE", "UNTIL", "COUNT"]),
    ("Frequency", enum.IntFlag, "WrpCs_Frequenc_EB54D489",
     ["NONE", "SECONDLY", "MINUTELY", "HOURLY", "DAILY", "WEEKLY", "MONTHLY", "YEARLY"]),
]

CLASSES = [
    # name, interface markers (None: not set), Python base, own methods and properties in table order
    ("ByDay", None, None, ["*", "nth_occurrence", "is_all_occurrences"]),
    ("ByDayCollection", COLLECTION, None, ["list", "add", "*", "length"]),
    ("ByNumberCollection", COLLECTION, None, ["list", "add", "*", "length"]),
    ("CalendarRecurrence", None, None,
     ["generate_occurrences", "fromi_calendar", "from_recurrence", "toi_calendar", "equals", "*", "start_date",
      "end_date", "r_rules", "ex_rules", "r_dates", "ex_dates"]),
    ("DailyRecurrencePattern", None, "RecurrencePattern", ["*"]),
    ("DateCollection", COLLECTION | {email._wrpgen._generic._IListWrapper_9F8DCB2C}, None, ["list", "*", "length"]),
    ("MonthlyRecurrencePattern", None, "RecurrencePattern", ["*", "start_day", "start_offset", "start_position"]),
    ("RecurrencePattern", None, None, ["*", "interval", "occurs", "end_date", "week_start"]),
    ("RecurrenceRule", None, None,
     ["*", "friendly_text", "frequency", "interval", "end_type", "count", "until", "by_second", "by_minute", "by_hour",
      "by_month", "by_day", "by_set_pos", "by_month_day", "by_year_day", "by_week_no"]),
    ("RecurrenceRuleCollection", COLLECTION, None, ["list", "add", "*", "length"]),
    ("WeeklyRecurrencePattern", None, "RecurrencePattern", ["*", "start_days"]),
    ("YearlyRecurrencePattern", None, "RecurrencePattern",
     ["*", "start_day", "start_offset", "start_position", "start_month"]),
]


def boxed(enum_name, value):
    handle = enum_box((NS + enum_name).encode(), value)
    return probe.adopt(handle, email.MailboxInfo), to_object(handle)


class ModuleTests(CalendarTestCase):
    def test_contents_in_their_order(self):
        self.assertIs(email.calendar.recurrences, rec)
        self.assertNotIn("kavrin.email.calendar.recurrences", sys.modules)
        self.assertEqual([n for n in vars(rec) if not n.startswith("__")], [e[0] for e in ENUMS] + [c[0] for c in CLASSES])

    def test_classes_markers_and_members(self):
        for name, markers, base, members in CLASSES:
            with self.subTest(name):
                cls = getattr(rec, name)
                self.assertShape(rec, cls, markers, base, members)  # no static attributes
                obj = write_new(NS + name)
                self.assertIs(type(obj), cls)
                self.assertEqual(repr(obj), NS + name)
        del obj
        self.assertHandlesBack()

    def test_types_without_constructor(self):
        for name in ("ByDay", "ByDayCollection", "ByNumberCollection", "DateCollection", "RecurrencePattern",
                     "RecurrenceRuleCollection"):
            with self.subTest(name):
                with self.assertRaises(TypeError) as cm:
                    getattr(rec, name)()
                self.assertEqual(str(cm.exception), NO_CONSTRUCTOR)
        with self.assertRaises(TypeError) as cm:
            rec.RecurrenceRule(1)
        self.assertIsInstance(cm.exception.args[0], str)  # one attempt: the parser's own message
        self.assertEqual(call_log(), [])


class EnumerationTests(CalendarTestCase):
    def test_classes_members_and_builtins(self):
        for name, base, interop, members in ENUMS:
            with self.subTest(name):
                cls = getattr(rec, name)
                # every value is its position
                self.assertEnumeration(rec, cls, base, interop, list(zip(members, range(99))), NS + name)
                for value, member in enumerate(members):
                    self.assertIs(cls(value), cls.__members__[member])

    def test_the_systems_spelling_and_flag_combinations(self):
        self.assertEqual(rec.CalendarMonth(11).name, "NOVEMEBER")
        self.assertEqual(len(list(rec.CalendarMonth)), 13)
        self.assertIs(rec.CalendarDay.MONDAY | rec.CalendarDay.TUESDAY, rec.CalendarDay.WEDNESDAY)
        self.assertIs(rec.Frequency.SECONDLY | rec.Frequency.MINUTELY, rec.Frequency.HOURLY)

    def test_dotnet_values_without_a_member(self):
        for name, value in (("CalendarMonth", 13), ("EndType", 3)):
            obj, as_object = boxed(name, value)
            with self.assertRaises(ValueError):
                getattr(rec, name)._cast_to(obj)
            with self.assertRaises(ValueError):
                getattr(rec, name)._reinterpret_obj(as_object)
        obj, _ = boxed("CalendarDay", 11)
        result = rec.CalendarDay._cast_to(obj)
        self.assertEqual((result.status, int(result.value)), (1, 11))
        self.assertIsInstance(result.value, rec.CalendarDay)
        del obj, as_object, result
        self.assertHandlesBack()


class RecurrenceTests(CalendarTestCase):
    def test_constructor_attempts(self):
        self.assertAttempts(rec.CalendarRecurrence, RECURRENCE, [
            ((), {}, "ctor_000_CalendarRecurrence()"), (("FREQ=DAILY",), {}, "ctor_001_CalendarRecurrence('FREQ=DAILY')"),
            ((), {"pattern": "x"}, "ctor_001_CalendarRecurrence('x')"),
            ((None,), {}, "ctor_001_CalendarRecurrence(null)")], rec.CalendarRecurrence)
        with self.assertRaises(TypeError) as cm:
            rec.CalendarRecurrence(5)
        self.assertEqual(cm.exception.args[0], [at_most(0, 1), "can't build String from 'int'"])
        self.assertHandlesBack()

    def test_generate_occurrences(self):
        r = rec.CalendarRecurrence()
        day = datetime.date(2024, 3, 1)
        W, L = shown(WHEN), shown(LATER)
        self.assertAttempts(r.generate_occurrences, RECURRENCE, [
            ((), {}, "call_000_GenerateOccurrences()"), ((10,), {}, "call_001_GenerateOccurrences(10)"),
            ((), {"n_next_occurrences": 2}, "call_001_GenerateOccurrences(2)"),
            ((WHEN, LATER), {}, "call_002_GenerateOccurrences(%s,%s)" % (W, L)),
            ((), {"range_start": WHEN, "range_end": LATER}, "call_002_GenerateOccurrences(%s,%s)" % (W, L)),
            ((day, day), {}, "call_002_GenerateOccurrences(%s,%s)" % ((shown(datetime.datetime(2024, 3, 1)),) * 2)),
            ((WHEN, LATER, 3), {}, "call_003_GenerateOccurrences(%s,%s,3)" % (W, L)),
            ((), {"range_start": WHEN, "range_end": LATER, "n_next_occurrences": 0},
             "call_003_GenerateOccurrences(%s,%s,0)" % (W, L))], type(None))  # the stand-in answers null
        for args in ((True,), (WHEN, 3)):
            with self.assertRaises(TypeError) as cm:
                r.generate_occurrences(*args)
            self.assertEqual(len(cm.exception.args[0]), 4)
        self.assertEqual(cm.exception.args[0][2:], ["can't build DateTime from 'int'"] * 2)
        script(RECURRENCE + ".call_002_GenerateOccurrences", "new")
        self.assertIs(type(r.generate_occurrences(WHEN, LATER)), rec.DateCollection)
        for name in ("r_dates", "ex_dates"):
            with self.subTest(name):
                first, second = getattr(r, name), getattr(r, name)
                self.assertIs(type(first), rec.DateCollection)
                self.assertIsNot(first, second)
                with self.assertRaises(AttributeError):
                    setattr(r, name, [])
        del r, first, second
        self.assertHandlesBack()

    def test_static_and_instance_methods(self):
        clear_call_log()
        for method, dotnet, kw in (("fromi_calendar", "FromiCalendar", "pattern"),
                                   ("from_recurrence", "FromRecurrence", "xml_string")):
            with self.subTest(method):
                script("%s.call_000_%s" % (RECURRENCE, dotnet), "new")
                self.assertIs(type(getattr(rec.CalendarRecurrence, method)("RRULE:FREQ=WEEKLY")), rec.CalendarRecurrence)
                self.assertIsNone(getattr(rec.CalendarRecurrence, method)(**{kw: None}))
                with self.assertRaises(TypeError) as cm:
                    getattr(rec.CalendarRecurrence, method)(5)
                self.assertEqual(cm.exception.args[0], "can't build String from 'int'")  # alone, not in a list
        self.assertEqual(entries(RECURRENCE), [
            RECURRENCE + ".call_000_FromiCalendar('RRULE:FREQ=WEEKLY')", RECURRENCE + ".call_000_FromiCalendar(null)",
            RECURRENCE + ".call_000_FromRecurrence('RRULE:FREQ=WEEKLY')", RECURRENCE + ".call_000_FromRecurrence(null)"])
        r = rec.CalendarRecurrence()
        other = rec.CalendarRecurrence()
        clear_call_log()
        script(RECURRENCE + ".call_000_ToiCalendar", "RRULE:FREQ=DAILY")
        self.assertEqual(r.toi_calendar(), "RRULE:FREQ=DAILY")
        with self.assertRaises(TypeError):
            r.toi_calendar(1)
        self.assertIs(r.equals(None), False)
        script(RECURRENCE + ".call_000_Equals", "true")
        self.assertIs(r.equals(other=other), True)
        with self.assertRaises(TypeError) as cm:
            r.equals("x")
        self.assertEqual(str(cm.exception), "can't build CalendarRecurrence value from 'str'")
        self.assertEqual(entries(RECURRENCE), [RECURRENCE + ".call_000_ToiCalendar()", RECURRENCE + ".call_000_Equals(null)",
                                               RECURRENCE + ".call_000_Equals(#%sCalendarRecurrence)" % NS])
        del r, other
        self.assertHandlesBack()

    def test_properties(self):
        r = rec.CalendarRecurrence()
        clear_call_log()
        r.start_date, r.end_date = WHEN, LATER.date()
        self.assertEqual((r.start_date, r.end_date), (WHEN, datetime.datetime(2024, 3, 1)))
        self.assertEqual(entries(RECURRENCE)[:2], [RECURRENCE + ".set_StartDate(%s)" % shown(WHEN),
                                                   RECURRENCE + ".set_EndDate(%s)" % shown(datetime.datetime(2024, 3, 1))])
        with self.assertRaises(TypeError) as cm:
            r.start_date = 5
        self.assertEqual(str(cm.exception), "can't build DateTime from 'int'")
        for name in ("r_rules", "ex_rules"):
            with self.subTest(name):
                first, second = getattr(r, name), getattr(r, name)
                self.assertIs(type(first), rec.RecurrenceRuleCollection)
                self.assertIsNot(first, second)
                with self.assertRaises(AttributeError):
                    setattr(r, name, None)
        del r, first, second
        self.assertHandlesBack()


class RuleTests(CalendarTestCase):
    def test_rule_properties(self):
        rule = rec.RecurrenceRule()
        clear_call_log()
        rule.frequency, rule.end_type = rec.Frequency.DAILY, rec.EndType.COUNT
        rule.interval, rule.count, rule.until = 2, 10, WHEN
        self.assertEqual(entries(RULE), [RULE + ".set_Frequency(4)", RULE + ".set_EndType(2)", RULE + ".set_Interval(2)",
                                         RULE + ".set_Count(10)", RULE + ".set_Until(%s)" % shown(WHEN)])
        self.assertEqual((rule.frequency, rule.end_type, rule.interval, rule.count, rule.until),
                         (rec.Frequency.DAILY, rec.EndType.COUNT, 2, 10, WHEN))
        self.assertIs(rule.frequency, rec.Frequency.DAILY)
        clear_call_log()
        for name, value, message in (("frequency", 4, "can't build Frequency value from 'int'"),
                                     ("frequency", rec.DayPosition.FOURTH, "can't build Frequency value from 'DayPosition'"),
                                     ("end_type", rec.Frequency.DAILY, "can't build EndType value from 'Frequency'"),
                                     ("end_type", None, "can't build EndType value from 'NoneType'"),
                                     ("interval", True, "can't build 'Int32' from 'bool'"),
                                     ("count", True, "can't build 'Int32' from 'bool'")):
            with self.subTest(name=name, value=value):
                with self.assertRaises(TypeError) as cm:
                    setattr(rule, name, value)
                self.assertEqual(str(cm.exception), message)
        self.assertEqual(call_log(), [])
        script(RULE + ".get_FriendlyText", "every day")
        self.assertEqual(rule.friendly_text, "every day")
        script(RULE + ".get_EndType", "3")
        with self.assertRaises(ValueError):
            rule.end_type
        clear_call_log()
        for name in ("by_second", "by_minute", "by_hour", "by_month", "by_day", "by_set_pos", "by_month_day",
                     "by_year_day", "by_week_no"):
            with self.subTest(name):
                self.assertIs(type(getattr(rule, name)), rec.ByDayCollection if name == "by_day" else rec.ByNumberCollection)
                with self.assertRaises(AttributeError):
                    setattr(rule, name, None)
        self.assertEqual(entries(RULE), [RULE + ".get_" + dotnet for dotnet in (
            "BySecond()", "ByMinute()", "ByHour()", "ByMonth()", "ByDay()", "BySetPos()", "ByMonthDay()", "ByYearDay()",
            "ByWeekNo()")])
        with self.assertRaises(AttributeError):
            rule.friendly_text = None
        del rule
        self.assertHandlesBack()

    def test_by_day(self):
        day = write_new(NS + "ByDay")
        clear_call_log()
        day.nth_occurrence = -1
        self.assertEqual(day.nth_occurrence, -1)
        script(BYDAY + ".get_IsAllOccurrences", "true")
        self.assertIs(day.is_all_occurrences, True)
        with self.assertRaises(AttributeError):
            day.is_all_occurrences = False
        self.assertEqual(call_log(), [BYDAY + ".set_NthOccurrence(-1)", BYDAY + ".get_NthOccurrence()",
                                      BYDAY + ".get_IsAllOccurrences()"])
        del day
        self.assertHandlesBack()

    def test_collection_add_methods(self):
        days = rec.RecurrenceRule().by_day
        day, rule = write_new(NS + "ByDay"), rec.RecurrenceRule()
        clear_call_log()
        script(BYDAY_COL + ".call_000_Add", "3")
        self.assertEqual(days.add(day), 3)
        self.assertEqual(days.add(by_day=None), 0)
        with self.assertRaises(TypeError) as cm:
            days.add(rule)
        self.assertEqual(cm.exception.args[0], "can't build ByDay value from 'kavrin.email.calendar.recurrences.RecurrenceRule'")
        self.assertEqual(entries(BYDAY_COL), [BYDAY_COL + ".call_000_Add(#%sByDay)" % NS, BYDAY_COL + ".call_000_Add(null)"])
        rules = rec.CalendarRecurrence().r_rules
        clear_call_log()
        script(RULE_COL + ".call_000_Add", "new")
        self.assertIs(type(rules.add()), rec.RecurrenceRule)
        script(RULE_COL + ".call_001_Add", "1")
        self.assertEqual(rules.add(rule), 1)
        self.assertEqual(rules.add(None), 0)  # attempt 0 takes no argument: attempt 1 with a null handle
        self.assertEqual(rules.add(rule=rule), 0)
        with self.assertRaises(TypeError) as cm:
            rules.add("x")
        self.assertEqual(cm.exception.args[0], [at_most(0, 1), "can't build RecurrenceRule value from 'str'"])
        self.assertEqual(entries(RULE_COL), [RULE_COL + ".call_000_Add()", RULE_COL + ".call_001_Add(#%sRecurrenceRule)" % NS,
                                             RULE_COL + ".call_001_Add(null)",
                                             RULE_COL + ".call_001_Add(#%sRecurrenceRule)" % NS])
        del days, day, rule, rules
        self.assertHandlesBack()

    def test_number_collection_add(self):
        numbers = rec.RecurrenceRule().by_hour
        clear_call_log()
        script(NUMBERS + ".call_000_Add", "2")
        self.assertEqual(numbers.add(5), 2)
        self.assertIsNone(numbers.add([1, 2]))
        self.assertIsNone(numbers.add(values=(3,)))
        self.assertIsNone(numbers.add(None))
        self.assertEqual(entries(NUMBERS), [NUMBERS + ".call_000_Add(5)", NUMBERS + ".call_001_Add(<python kind 2>)",
                                            NUMBERS + ".call_001_Add(<python kind 3>)", NUMBERS + ".call_001_Add(null)"])
        for args in ((), (True,), ("12",), (1.5,)):  # a str is no Int32 array
            with self.assertRaises(TypeError) as cm:
                numbers.add(*args)
            self.assertEqual(len(cm.exception.args[0]), 2)
        self.assertEqual(cm.exception.args[0], ["can't build 'Int32' from 'float'", "can't build Array value from 'float'"])
        with self.assertRaises(TypeError):
            numbers.add(2 ** 31)
        del numbers
        self.assertHandlesBack()

    def test_list_behaviour_over_the_element_tag(self):
        day = datetime.datetime(2024, 3, 1)
        for col, make, item_type, tag in ((rec.RecurrenceRule().by_day, lambda: write_new(NS + "ByDay"), rec.ByDay,
                                           "38CD2127"),
                                          (rec.CalendarRecurrence().ex_rules, rec.RecurrenceRule, rec.RecurrenceRule,
                                           "4509109B"),
                                          (rec.RecurrenceRule().by_month_day, iter([1, -1]).__next__, int, "A4A29720"),
                                          (rec.CalendarRecurrence().r_dates, iter([WHEN, day]).__next__,
                                           datetime.datetime, "9F8DCB2C")):
            with self.subTest(type(col).__name__):
                first, second = make(), make()
                clear_call_log()
                col.extend([first, second])
                self.assertEqual((len(col), col.length), (2, 2))
                self.assertEqual([type(x) for x in col], [item_type] * 2)
                self.assertIn("SiApiEnumerable_%s.GetEnumerator" % tag, call_log())
                self.assertIs(type(col[-1]), item_type)
                self.assertEqual(col[0:1], [first])
                self.assertTrue(second in col)
                wrong, message = (5, "can't build %s value from 'int'" % item_type.__name__)
                if item_type is int:
                    wrong, message = ("5", "can't build 'Int32' from 'str'")
                elif item_type is datetime.datetime:
                    wrong, message = (5, "can't build DateTime from 'int'")
                with self.assertRaises(TypeError) as cm:
                    col.append(wrong)
                self.assertEqual(str(cm.exception), message)
                with self.assertRaises(IndexError) as cm:
                    col[2]
                self.assertEqual(str(cm.exception), "list index out of range")
                col.clear()
                self.assertEqual(len(col), 0)
        self.assertFalse(hasattr(rec.DateCollection, "add"))
        del col, first, second
        self.assertHandlesBack()


class PatternTests(CalendarTestCase):
    def test_daily_and_weekly_attempts(self):
        for cls, interop in ((rec.DailyRecurrencePattern, DAILY), (rec.WeeklyRecurrencePattern, WEEKLY)):
            name = cls.__name__
            self.assertAttempts(cls, interop, [
                ((WHEN,), {}, "ctor_000_%s(%s)" % (name, shown(WHEN))),
                ((5,), {}, "ctor_001_%s(5)" % name),  # an int is no datetime
                ((WHEN, 2), {}, "ctor_002_%s(%s,2)" % (name, shown(WHEN))),
                ((), {"end_date": WHEN, "interval": 3}, "ctor_002_%s(%s,3)" % (name, shown(WHEN))),
                ((5, 2), {}, "ctor_003_%s(5,2)" % name), ((), {"occurs": 4, "interval": 1}, "ctor_003_%s(4,1)" % name)],
                cls)
            for args in ((), (True,), ("2024",)):
                with self.assertRaises(TypeError) as cm:
                    cls(*args)
                self.assertEqual(len(cm.exception.args[0]), 4)
            self.assertEqual(cm.exception.args[0][:2], ["can't build DateTime from 'str'", "can't build 'Int32' from 'str'"])
        self.assertHandlesBack()

    def test_monthly_and_yearly_attempts(self):
        D, M, P = rec.CalendarDay, rec.CalendarMonth, rec.DayPosition
        cases = [(rec.MonthlyRecurrencePattern, MONTHLY, [
                     ((), {}, "ctor_000_MonthlyRecurrencePattern()"),
                     ((1, 2), {}, "ctor_001_MonthlyRecurrencePattern(1,2)"),
                     ((P.FIRST, D.MONDAY, 1), {}, "ctor_002_MonthlyRecurrencePattern(1,1,1)"),
                     ((), {"start_position": P.LAST, "start_day": D.WEEKEND_DAY, "interval": 2},
                      "ctor_002_MonthlyRecurrencePattern(5,10,2)")]),
                 (rec.YearlyRecurrencePattern, YEARLY, [
                     ((), {}, "ctor_000_YearlyRecurrencePattern()"),
                     ((1, M.MARCH), {}, "ctor_001_YearlyRecurrencePattern(1,3)"),
                     ((D.SUNDAY, M.NOVEMEBER, P.LAST), {}, "ctor_002_YearlyRecurrencePattern(7,11,5)")])]
        for cls, interop, attempts in cases:
            self.assertAttempts(cls, interop, attempts, cls)
            # plain ints in place of the members, or the members in the other type's order
            for args in ((1, 1, 1), (P.FIRST, D.MONDAY, M.MARCH) if cls is rec.YearlyRecurrencePattern else (D.MONDAY, P.FIRST, 1)):
                with self.assertRaises(TypeError) as cm:
                    cls(*args)
                self.assertEqual(len(cm.exception.args[0]), 3)
        with self.assertRaises(TypeError) as cm:
            rec.YearlyRecurrencePattern(1, 3)
        self.assertEqual(cm.exception.args[0][1], "can't build CalendarMonth value from 'int'")
        self.assertHandlesBack()

    def test_inherited_properties_use_the_base_host(self):
        for pattern in (rec.DailyRecurrencePattern(1), rec.WeeklyRecurrencePattern(1), rec.MonthlyRecurrencePattern(),
                        rec.YearlyRecurrencePattern(), write_new(NS + "RecurrencePattern")):
            with self.subTest(type(pattern).__name__):
                clear_call_log()
                pattern.interval, pattern.occurs, pattern.end_date = 2, 5, WHEN
                pattern.week_start = rec.CalendarDay.SUNDAY
                self.assertEqual((pattern.interval, pattern.occurs, pattern.end_date, pattern.week_start),
                                 (2, 5, WHEN, rec.CalendarDay.SUNDAY))
                self.assertEqual(entries(PATTERN)[:4], [PATTERN + ".set_Interval(2)", PATTERN + ".set_Occurs(5)",
                                                        PATTERN + ".set_EndDate(%s)" % shown(WHEN),
                                                        PATTERN + ".set_WeekStart(7)"])
                self.assertEqual(len(call_log()), 8)
                with self.assertRaises(TypeError) as cm:
                    pattern.week_start = 1
                self.assertEqual(str(cm.exception), "can't build CalendarDay value from 'int'")
                with self.assertRaises(AttributeError):
                    del pattern.interval
        del pattern
        self.assertHandlesBack()

    def test_start_days(self):
        weekly = rec.WeeklyRecurrencePattern(WHEN)
        clear_call_log()
        self.assertIsNone(weekly.start_days)
        days = probe.wrap_collection(new(DAY, "1,7", ARRAY), email._wrpgen._generic._ArrayWrapper_91518E67)
        weekly.start_days = days
        back = weekly.start_days
        self.assertIs(type(back), email._wrpgen._generic._ArrayWrapper_91518E67)  # exactly the declared array type
        self.assertEqual(list(back), [rec.CalendarDay.MONDAY, rec.CalendarDay.SUNDAY])
        for value, log in (([rec.CalendarDay.FRIDAY], "<python kind 2>"), ((rec.CalendarDay.DAY,), "<python kind 3>"),
                           (None, "null")):
            weekly.start_days = value
            self.assertEqual(entries(WEEKLY)[-1], WEEKLY + ".set_StartDays(%s)" % log)
        self.assertEqual(entries(WEEKLY)[:3], [WEEKLY + ".get_StartDays()", WEEKLY + ".set_StartDays(#%sCalendarDay[])" % NS,
                                               WEEKLY + ".get_StartDays()"])
        for value, name in ((5, "int"), ("MONDAY", "str"), (rec.CalendarDay.MONDAY, "CalendarDay")):
            with self.assertRaises(TypeError) as cm:
                weekly.start_days = value
            self.assertEqual(str(cm.exception), "can't build Array value from '%s'" % name)
        self.assertFalse(hasattr(rec.DailyRecurrencePattern(1), "start_days"))
        del weekly, days, back
        self.assertHandlesBack()

    def test_own_properties(self):
        for cls, interop, extra in ((rec.MonthlyRecurrencePattern, MONTHLY, []),
                                    (rec.YearlyRecurrencePattern, YEARLY, [("start_month", "StartMonth", rec.CalendarMonth.MAY)])):
            pattern = cls()
            clear_call_log()
            rows = [("start_day", "StartDay", rec.CalendarDay.FRIDAY), ("start_offset", "StartOffset", -3),
                    ("start_position", "StartPosition", rec.DayPosition.SECOND)] + extra
            for attr, dotnet, value in rows:
                setattr(pattern, attr, value)
                self.assertEqual(getattr(pattern, attr), value)
                self.assertIs(type(getattr(pattern, attr)), type(value))
            self.assertEqual(entries(interop), [line for attr, dotnet, value in rows for line in (
                "%s.set_%s(%d)" % (interop, dotnet, value), "%s.get_%s()" % (interop, dotnet), "%s.get_%s()" % (interop, dotnet))])
            for attr, value, message in (("start_day", rec.DayPosition.FIRST, "can't build CalendarDay value from 'DayPosition'"),
                                         ("start_position", 1, "can't build DayPosition value from 'int'"),
                                         ("start_offset", "1", "can't build 'Int32' from 'str'")):
                with self.assertRaises(TypeError) as cm:
                    setattr(pattern, attr, value)
                self.assertEqual(str(cm.exception), message)
        with self.assertRaises(TypeError) as cm:
            pattern.start_month = rec.CalendarDay.MONDAY
        self.assertEqual(str(cm.exception), "can't build CalendarMonth value from 'CalendarDay'")
        del pattern
        self.assertHandlesBack()


# ---- a fresh process with interop entries refused -------------------------------------------

REFUSED_SCRIPT = r"""
import kavrin.email as email
r = email.calendar.recurrences
rule = r.RecurrenceRule()
cases = [
    ("get_type", lambda: r.EndType.COUNT.get_type()),
    ("get_type again", lambda: r.EndType.COUNT.get_type()),
    ("cast_from", lambda: r.EndType.COUNT._cast_from(None).status),
    ("property set", lambda: setattr(rule, "end_type", r.EndType.COUNT)),
    ("property get", lambda: int(rule.end_type)),
    ("daily", lambda: r.DailyRecurrencePattern(5)),
    ("pattern argument", lambda: email.calendar.Appointment("a", "s", "d", None, None, None, None, r.MonthlyRecurrencePattern())),
    ("dates", lambda: r.CalendarRecurrence().r_dates),
    ("numbers", lambda: len(rule.by_hour)),
]
for name, action in cases:
    print("%s|%s" % (name, outcome(action, value=True)))
"""


class RefusedEntryTests(unittest.TestCase):
    def test_refused_entries(self):
        ns = "WrpNs_Kavrin.WrpNs_Email.WrpNs_Calendar.WrpNs_Recurrences."
        end_type, pattern = ns + "WrpCs_EndType_C86EEBA9", ns + PATTERN
        dates = "Kavrin.WrpGen.Generic.SiApiCntList_9F8DCB2C"
        refuse = "%s::btp_GetType=%d;%s::get_WeekStart=%d;%s::SqGetItem=%d" % (
            end_type, REFUSED_STATUS, pattern, REFUSED_STATUS, dates, REFUSED_STATUS)
        result = run_python(CASES_HEAD + REFUSED_SCRIPT, env=clean_env(KAVRIN_STANDIN_REFUSE=refuse))
        self.assertEqual(result.returncode, 0, result)
        got = dict(line.split("|", 1) for line in result.stdout.splitlines())
        own = "TypeError|%s|None" % (MISSING % (end_type, "btp_GetType", REFUSED_STATUS))
        base = "TypeError|one or more refereced type is not initialized|" + MISSING % (pattern, "get_WeekStart",
                                                                                        REFUSED_STATUS)
        self.assertEqual(got, {
            # the enumeration's seven testing built-ins fail; its members still cross
            "get_type": own, "get_type again": own, "cast_from": "ok:0", "property set": "ok:None",
            "property get": "ok:2",
            # a derived pattern whose base is unusable
            "daily": base, "pattern argument": base,
            # a result wrapped as a collection whose generic host is unusable; another collection is usable
            "dates": "TypeError|one or more refereced type is not initialized|" + MISSING % (dates, "SqGetItem",
                                                                                          REFUSED_STATUS),
            "numbers": "ok:0",
        })


if __name__ == "__main__":
    unittest.main()
