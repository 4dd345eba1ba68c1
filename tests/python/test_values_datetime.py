"""Date, time and duration values between Python and .NET.

The probe hands each converted value to a test entry of the interop
assembly, which builds the real .NET DateTime, DateTimeOffset or TimeSpan
and describes it ("DateTime:ticks=...:kind=Utc:2024-01-01T10:00:00.0000000");
values come back through the two-word out records and through the writer
callbacks that .NET calls. Expected ticks are computed here from Python's own
date arithmetic, never from the code under test.
"""
import json
import random
import sys
import unittest
from datetime import date, datetime, time, timedelta, timezone, tzinfo

import kavrin.email  # noqa: F401  (starts the runtime)
from kavrin import _probe as probe

from support import clean_env, run_python

UTC = timezone.utc
EPOCH = datetime(1, 1, 1)
MAX_TICKS = 3155378975999999999
TICKS_PER_HOUR = 36000000000
DT_OVERFLOW = "value too large or too small for .Net DateTime"
DTO_OVERFLOW = "value too large or too small for .Net DateTimeOffSet"
TS_OVERFLOW = "value too large or too small for .Net TimeSpan"
KINDS = {0: "Unspecified", 1: "Utc", 2: "Local"}


def tz(hours, minutes=0):
    return timezone(timedelta(hours=hours, minutes=minutes))


def ticks(value):
    """.NET ticks of a naive datetime or a timedelta."""
    if isinstance(value, datetime):
        value = value - EPOCH
    return value // timedelta(microseconds=1) * 10


def clock(d):
    return "%04d-%02d-%02dT%02d:%02d:%02d.%06d0" % (d.year, d.month, d.day, d.hour, d.minute, d.second,
                                                     d.microsecond)


def net_datetime(naive, kind):
    """What .NET reports for a DateTime of that clock time and kind (not local)."""
    return "DateTime:ticks=%d:kind=%s:%s" % (ticks(naive), KINDS[kind], clock(naive))


def net_offset_text(offset):
    sign = "-" if offset < timedelta(0) else "+"
    minutes = abs(offset) // timedelta(minutes=1)
    return "%s%02d:%02d" % (sign, minutes // 60, minutes % 60)


def net_datetimeoffset(naive, offset):
    return "DateTimeOffset:ticks=%d:offset=%d:utc=%d:%s%s" % (
        ticks(naive), ticks(offset), ticks(naive - offset), clock(naive), net_offset_text(offset))


class FixedZone(tzinfo):
    """A tzinfo of Python code, answering `offset` from utcoffset."""

    def __init__(self, offset):
        self.offset = offset

    def utcoffset(self, dt):
        return self.offset

    def dst(self, dt):
        return None


class RaisingZone(tzinfo):
    def utcoffset(self, dt):
        raise ZeroDivisionError("no offset here")


class MyDateTime(datetime):
    pass


class MyDate(date):
    pass


class MyTimeDelta(timedelta):
    pass


class Checks(unittest.TestCase):
    def assertSameDateTime(self, got, expected):
        """Equal, with the same UTC offset (or both naive)."""
        self.assertIs(type(got), datetime)
        self.assertEqual((got, got.utcoffset()), (expected, expected.utcoffset()))

    def assertRefused(self, call, exc, message):
        with self.assertRaises(exc) as cm:
            call()
        self.assertEqual(str(cm.exception), message)


class DateTimeArguments(Checks):
    def test_datetimes(self):
        cases = [
            # value, .NET clock time, .NET kind
            (datetime(2024, 1, 1, 12, 0), datetime(2024, 1, 1, 12, 0), 0),
            (datetime(2024, 1, 1, 12, 0, tzinfo=tz(2)), datetime(2024, 1, 1, 10, 0), 1),
            (datetime(2024, 12, 31, 22, 30, tzinfo=tz(-3, -30)), datetime(2025, 1, 1, 2, 0), 1),
            (datetime(2024, 6, 1, 8, 15, tzinfo=UTC), datetime(2024, 6, 1, 8, 15), 1),
            (datetime(1999, 12, 31, 23, 59, 59, 999999), datetime(1999, 12, 31, 23, 59, 59, 999999), 0),
            (datetime.min, datetime.min, 0),
            (datetime.max, datetime.max, 0),
            (datetime(1, 1, 1, 1, 0, tzinfo=tz(1)), datetime.min, 1),
            (datetime(9999, 12, 31, 22, 0, tzinfo=tz(-1)), datetime(9999, 12, 31, 23, 0), 1),
            (datetime(1900, 3, 1), datetime(1900, 3, 1), 0),
            (datetime(2000, 2, 29, 6), datetime(2000, 2, 29, 6), 0),
            (MyDateTime(2024, 5, 5, 5, 5, 5, 5), datetime(2024, 5, 5, 5, 5, 5, 5), 0),
            (datetime(2024, 11, 3, 1, 30, fold=1), datetime(2024, 11, 3, 1, 30), 0),
            (datetime(2024, 1, 1, 12, tzinfo=FixedZone(timedelta(hours=-7))), datetime(2024, 1, 1, 19), 1),
            (datetime(2024, 1, 1, 12, tzinfo=FixedZone(None)), datetime(2024, 1, 1, 12), 0),
        ]
        for value, net_clock, kind in cases:
            for converter in ("DateTime", "DateTimeEx"):
                with self.subTest(value=value, converter=converter):
                    described, back = probe.datetime_arg(converter, value)
                    self.assertEqual(described, net_datetime(net_clock, kind))
                    self.assertSameDateTime(back, net_clock.replace(tzinfo=UTC if kind else None))
                    if kind:
                        self.assertIs(back.tzinfo, UTC)

    def test_dates_and_times(self):
        cases = [
            # value, converters, .NET clock time, .NET kind
            (date(2024, 2, 29), ("DateTime", "Date"), datetime(2024, 2, 29), 0),
            (MyDate(1, 1, 1), ("DateTime", "Date"), datetime.min, 0),
            (date.max, ("DateTime", "Date"), datetime(9999, 12, 31), 0),
            (time(12, 34, 56, 789012), ("DateTime", "Time"), datetime(1, 1, 1, 12, 34, 56, 789012), 0),
            (time(1, 0, tzinfo=tz(2)), ("DateTime", "Time"), datetime(1, 1, 1, 23, 0), 1),
            (time(23, 30, tzinfo=tz(-1)), ("DateTime", "Time"), datetime(1, 1, 1, 0, 30), 1),
            (time(5, 0, tzinfo=tz(-24 + 1)), ("DateTime", "Time"), datetime(1, 1, 1, 4, 0), 1),
            (time(5, 0, tzinfo=FixedZone(None)), ("Time",), datetime(1, 1, 1, 5, 0), 0),
        ]
        for value, converters, net_clock, kind in cases:
            for converter in converters:
                with self.subTest(value=value, converter=converter):
                    described, back = probe.datetime_arg(converter, value)
                    self.assertEqual(described, net_datetime(net_clock, kind))
                    self.assertSameDateTime(back, net_clock.replace(tzinfo=UTC if kind else None))

    def test_refused(self):
        cases = [
            ("DateTime", datetime(1, 1, 1, 0, 30, tzinfo=tz(1)), OverflowError, DT_OVERFLOW),
            ("DateTimeEx", datetime.max.replace(tzinfo=tz(-1)), OverflowError, DT_OVERFLOW),
            # an offset far beyond any zone: clock - offset leaves 64 bits
            ("DateTime", datetime(9999, 12, 31, tzinfo=FixedZone(timedelta(days=-10 ** 7))), OverflowError,
             DT_OVERFLOW),
            ("DateTime", datetime(2024, 1, 1, tzinfo=FixedZone(timedelta(days=10 ** 8))), OverflowError,
             "value too large or too small utc offset"),
            ("DateTime", datetime(2024, 1, 1, tzinfo=FixedZone(3600)), TypeError,
             "instance utcoffset() return wrong value"),
            ("Time", time(1, tzinfo=FixedZone("+01:00")), TypeError, "instance utcoffset() return wrong value"),
            ("DateTime", datetime(2024, 1, 1, tzinfo=RaisingZone()), ZeroDivisionError, "no offset here"),
            ("DateTime", "2024-01-01", TypeError, "can't build DateTime from 'str'"),
            ("DateTime", None, TypeError, "can't build DateTime from 'NoneType'"),
            ("DateTime", 638397072000000000, TypeError, "can't build DateTime from 'int'"),
            ("DateTime", timedelta(1), TypeError, "can't build DateTime from 'datetime.timedelta'"),
            ("DateTimeEx", date(2024, 1, 1), TypeError, "can't build DateTime from 'datetime.date'"),
            ("Date", time(1), TypeError, "can't build DateTime from 'datetime.time'"),
            ("Date", "2024-01-01", TypeError, "can't build DateTime from 'str'"),
            ("Time", datetime(2024, 1, 1), TypeError, "can't build DateTime from 'datetime.datetime'"),
        ]
        for converter, value, exc, message in cases:
            with self.subTest(value=value, converter=converter):
                self.assertRefused(lambda: probe.datetime_arg(converter, value), exc, message)

    def test_sweep_of_naive_and_aware_datetimes(self):
        # Python's calendar against the .NET one, on both sides of the boundary
        rng = random.Random(20240101)
        span = (datetime.max - datetime.min) // timedelta(microseconds=1)
        for _ in range(400):
            naive = datetime.min + timedelta(microseconds=rng.randrange(span))
            described, back = probe.datetime_arg("DateTime", naive)
            self.assertEqual(described, net_datetime(naive, 0))
            self.assertSameDateTime(back, naive)
            if datetime(1, 1, 2) < naive < datetime(9999, 12, 31):
                offset = timedelta(minutes=rng.randrange(-14 * 60, 14 * 60 + 1))
                described, back = probe.datetime_arg("DateTime", naive.replace(tzinfo=timezone(offset)))
                self.assertEqual(described, net_datetime(naive - offset, 1))
                self.assertEqual(back, naive.replace(tzinfo=timezone(offset)))


class DateTimeOffsetArguments(Checks):
    def test_aware_values(self):
        cases = [
            (datetime(2024, 1, 1, 12, 0, tzinfo=tz(2)), ("DateTimeOffset", "DateTimeOffsetEx")),
            (datetime(2024, 3, 10, 23, 59, 59, 123456, tzinfo=tz(-9, -30)), ("DateTimeOffset",)),
            (datetime(2024, 3, 10, tzinfo=UTC), ("DateTimeOffsetEx",)),
            (datetime(1, 1, 1, 10, tzinfo=tz(10)), ("DateTimeOffset",)),
            (MyDateTime(2030, 7, 4, tzinfo=FixedZone(timedelta(hours=14))), ("DateTimeOffset",)),
        ]
        for value, converters in cases:
            for converter in converters:
                with self.subTest(value=value, converter=converter):
                    described, back = probe.datetimeoffset_arg(converter, value)
                    offset = value.utcoffset()
                    self.assertEqual(described, net_datetimeoffset(value.replace(tzinfo=None), offset))
                    self.assertSameDateTime(back, value)

    def test_times(self):
        for converter in ("DateTimeOffset", "Time"):
            with self.subTest(converter=converter):
                described, back = probe.datetimeoffset_arg(converter, time(12, 0, 0, 5, tzinfo=tz(2)))
                self.assertEqual(described, net_datetimeoffset(datetime(1, 1, 1, 12, 0, 0, 5), timedelta(hours=2)))
                self.assertSameDateTime(back, datetime(1, 1, 1, 12, 0, 0, 5, tzinfo=tz(2)))

    def test_refused(self):
        cases = [
            ("DateTimeOffset", datetime(2024, 1, 1), ValueError,
             "The tzinfo property of a given datetime should not be None"),
            ("DateTimeOffsetEx", datetime(2024, 1, 1, tzinfo=FixedZone(None)), ValueError,
             "The tzinfo property of a given datetime should not be None"),
            ("DateTimeOffset", time(1), ValueError, "The tzinfo property of a given time should not be None"),
            ("Time", time(1), ValueError, "The tzinfo property of a given time should not be None"),
            ("DateTimeOffset", date(2024, 1, 1), TypeError, "can't build DateTime from 'datetime.date'"),
            ("DateTimeOffset", "2024-01-01T00:00+00:00", TypeError, "can't build DateTime from 'str'"),
            ("DateTimeOffsetEx", time(1, tzinfo=UTC), TypeError, "can't build DateTime from 'datetime.time'"),
            ("Time", datetime(2024, 1, 1, tzinfo=UTC), TypeError, "can't build DateTime from 'datetime.datetime'"),
            # the UTC instant lies before year 1 / after 9999
            ("DateTimeOffset", datetime(1, 1, 1, 0, 30, tzinfo=tz(1)), OverflowError, DT_OVERFLOW),
            ("DateTimeOffset", datetime.max.replace(tzinfo=tz(-1)), OverflowError, DT_OVERFLOW),
            ("DateTimeOffset", datetime(2024, 1, 1, tzinfo=FixedZone(1.5)), TypeError,
             "instance utcoffset() return wrong value"),
        ]
        for converter, value, exc, message in cases:
            with self.subTest(value=value, converter=converter):
                self.assertRefused(lambda: probe.datetimeoffset_arg(converter, value), exc, message)

    def test_offset_beyond_fourteen_hours_is_refused_by_dotnet(self):
        with self.assertRaises(RuntimeError) as cm:
            probe.datetimeoffset_arg("DateTimeOffset", datetime(2024, 1, 1, tzinfo=tz(15)))
        self.assertTrue(str(cm.exception).startswith("Proxy error(System.ArgumentOutOfRangeException)"),
                        str(cm.exception))


class TimeSpanArguments(Checks):
    LARGEST = timedelta(seconds=922337203685, microseconds=477580)

    def test_values(self):
        cases = [
            (timedelta(0), 0, "00:00:00"),
            (timedelta(days=-1), -864000000000, "-1.00:00:00"),
            (timedelta(microseconds=-1), -10, "-00:00:00.0000010"),
            (timedelta(days=1, seconds=1, microseconds=1), 864010000010, "1.00:00:01.0000010"),
            (timedelta(days=-2, hours=1), -1692000000000, "-1.23:00:00"),
            (timedelta(hours=-36, microseconds=5), -1295999999950, "-1.11:59:59.9999950"),
            (MyTimeDelta(minutes=90), 54000000000, "01:30:00"),
            (self.LARGEST, 9223372036854775800, "10675199.02:48:05.4775800"),
            (-self.LARGEST, -9223372036854775800, "-10675199.02:48:05.4775800"),
        ]
        for value, net_ticks, net_text in cases:
            for converter in ("TimeSpan", "TimeSpanValue"):
                with self.subTest(value=value, converter=converter):
                    self.assertEqual(ticks(value), net_ticks)
                    described, back = probe.timespan_arg(converter, value)
                    self.assertEqual(described, "TimeSpan:ticks=%d:%s" % (net_ticks, net_text))
                    self.assertEqual(back, value)
                    self.assertIs(type(back), timedelta)

    def test_refused(self):
        one = timedelta(microseconds=1)
        cases = [
            (timedelta.max, OverflowError, TS_OVERFLOW),
            (timedelta.min, OverflowError, TS_OVERFLOW),
            (self.LARGEST + one, OverflowError, TS_OVERFLOW),
            (-self.LARGEST - one, OverflowError, TS_OVERFLOW),
            (timedelta(seconds=922337203686), OverflowError, TS_OVERFLOW),
            (5, TypeError, "can't build TimeSpan from 'int'"),
            (1.5, TypeError, "can't build TimeSpan from 'float'"),
            (None, TypeError, "can't build TimeSpan from 'NoneType'"),
            (datetime(2024, 1, 1), TypeError, "can't build TimeSpan from 'datetime.datetime'"),
        ]
        for value, exc, message in cases:
            for converter in ("TimeSpan", "TimeSpanValue"):
                with self.subTest(value=value, converter=converter):
                    self.assertRefused(lambda: probe.timespan_arg(converter, value), exc, message)

    def test_sweep(self):
        rng = random.Random(7)
        limit = ticks(self.LARGEST) // 10
        for _ in range(400):
            value = timedelta(microseconds=rng.randrange(-limit, limit + 1))
            described, back = probe.timespan_arg("TimeSpan", value)
            self.assertTrue(described.startswith("TimeSpan:ticks=%d:" % ticks(value)), described)
            self.assertEqual(back, value)


class Results(Checks):
    """.NET values handed back through the out records."""

    def test_datetime_kinds(self):
        # the last tick digit is below Python's resolution and is dropped
        for kind in (0, 1):
            with self.subTest(kind=kind):
                described, value = probe.datetime_result(15, kind)
                self.assertEqual(described, "DateTime:ticks=15:kind=%s:0001-01-01T00:00:00.0000015" % KINDS[kind])
                self.assertSameDateTime(value, datetime(1, 1, 1, 0, 0, 0, 1, tzinfo=UTC if kind else None))
                if kind:
                    self.assertIs(value.tzinfo, UTC)
        described, value = probe.datetime_result(MAX_TICKS, 0)
        self.assertSameDateTime(value, datetime.max)

    def test_local_kind_carries_the_dotnet_offset(self):
        for naive in (datetime(2024, 1, 15, 12), datetime(2024, 7, 15, 12), datetime(1, 1, 2)):
            with self.subTest(value=naive):
                offset = timedelta(microseconds=probe.local_offset(ticks(naive)) // 10)
                described, value = probe.datetime_result(ticks(naive), 2)
                self.assertTrue(described.startswith("DateTime:ticks=%d:kind=Local:offset=%d:"
                                                     % (ticks(naive), ticks(offset))), described)
                self.assertSameDateTime(value, naive.replace(tzinfo=timezone(offset)))

    def test_calendar(self):
        # every 37th day, and the days where the calendar's cycles turn
        special = [date(y, 12, 31) for y in (1, 3, 4, 100, 101, 399, 400, 1600, 1700, 1900, 2000, 2023,
                                             2024, 2100, 9999)]
        special += [date(y, m, d) for y, m, d in ((1900, 2, 28), (1900, 3, 1), (2000, 2, 29), (2000, 3, 1),
                                                  (2024, 1, 31), (2024, 2, 1), (2023, 3, 1))]
        days = [date.fromordinal(n) for n in range(1, date.max.toordinal() + 1, 37)] + special
        for day in days:
            naive = datetime(day.year, day.month, day.day, 23, 59, 59, 999999)
            described, value = probe.datetime_result(ticks(naive) + 9, 0)
            self.assertEqual(value, naive, described)

    def test_datetimeoffset(self):
        cases = [
            (datetime(2024, 1, 1, 12, 0), timedelta(hours=2)),
            (datetime(2024, 1, 1, 0, 0, 0, 1), timedelta(hours=-14)),
            (datetime(9999, 12, 31, 23, 59, 59, 999999), timedelta(0)),
        ]
        for naive, offset in cases:
            with self.subTest(value=naive, offset=offset):
                described, value = probe.datetimeoffset_result(ticks(naive), ticks(offset))
                self.assertEqual(described, net_datetimeoffset(naive, offset))
                self.assertSameDateTime(value, naive.replace(tzinfo=timezone(offset)))

    def test_timespan(self):
        largest = timedelta(seconds=922337203685, microseconds=477580)
        cases = [
            (-15, timedelta(microseconds=-1)),
            (15, timedelta(microseconds=1)),
            (-864000000000, timedelta(days=-1)),
            (-864000000001, timedelta(days=-1)),
            (-864000000010, timedelta(days=-1, microseconds=-1)),
            (1295999999950, timedelta(hours=36, microseconds=-5)),
            (9223372036854775807, largest),
            (-9223372036854775808, -largest),
        ]
        for net_ticks, expected in cases:
            with self.subTest(ticks=net_ticks):
                described, value = probe.timespan_result(net_ticks)
                self.assertTrue(described.startswith("TimeSpan:ticks=%d:" % net_ticks), described)
                self.assertEqual(value, expected)

    def test_out_of_range_ticks_are_refused_by_dotnet(self):
        with self.assertRaises(RuntimeError) as cm:
            probe.datetime_result(MAX_TICKS + 1, 0)
        self.assertTrue(str(cm.exception).startswith("Proxy error(System.ArgumentOutOfRangeException)"))


class Writers(Checks):
    """Python values that .NET makes through the writer callbacks."""

    def test_date_time(self):
        naive = datetime(2024, 2, 29, 13, 14, 15, 161718)
        self.assertSameDateTime(probe.write_datetime(ticks(naive), 0), naive)
        value = probe.write_datetime(ticks(naive), 1)
        self.assertIs(value.tzinfo, UTC)
        self.assertSameDateTime(value, naive.replace(tzinfo=UTC))
        offset = timedelta(microseconds=probe.local_offset(ticks(naive)) // 10)
        self.assertSameDateTime(probe.write_datetime(ticks(naive), 2), naive.replace(tzinfo=timezone(offset)))

    def test_records_that_no_datetime_makes(self):
        naive = datetime(2024, 1, 1, 12)
        # kind bits 3 are read as local, with the record's offset
        value = probe.write_datetime_record(ticks(naive) | 3 << 62, 2 * TICKS_PER_HOUR)
        self.assertSameDateTime(value, naive.replace(tzinfo=tz(2)))
        with self.assertRaises(ValueError):
            probe.write_datetime_record(MAX_TICKS + 365 * 864000000000, 0)
        with self.assertRaises(ValueError):
            probe.write_datetime_record(ticks(naive) | 2 << 62, 25 * TICKS_PER_HOUR)

    def test_date_time_offset_and_timespan(self):
        naive = datetime(2024, 7, 1, 9, 30)
        value = probe.write_datetimeoffset(ticks(naive), -4 * TICKS_PER_HOUR)
        self.assertSameDateTime(value, naive.replace(tzinfo=tz(-4)))
        self.assertEqual(probe.write_timespan(-15), timedelta(microseconds=-1))
        self.assertEqual(probe.write_timespan(ticks(timedelta(days=3, hours=-1))), timedelta(days=3, hours=-1))

    def test_timezone(self):
        cases = [
            ("CET", TICKS_PER_HOUR, timezone(timedelta(hours=1), "CET"), "CET"),
            ("Mitteleurop\xe4ische Zeit \U0001f550", TICKS_PER_HOUR, None, "Mitteleurop\xe4ische Zeit \U0001f550"),
            ("", 0, timezone(timedelta(0), ""), ""),
            ("bad \ud800", 0, timezone(timedelta(0), "bad \ud800"), "bad \ud800"),
            (None, -5 * TICKS_PER_HOUR, timezone(timedelta(hours=-5)), "UTC-05:00"),
            (None, 0, UTC, "UTC"),
        ]
        for name, offset, expected, tzname in cases:
            with self.subTest(name=name, offset=offset):
                value = probe.write_timezone(name, offset)
                self.assertIs(type(value), timezone)
                if expected is not None:
                    self.assertEqual(value, expected)
                self.assertEqual(value.utcoffset(None), timedelta(microseconds=offset // 10))
                self.assertEqual(value.tzname(None), tzname)

    def test_timezone_refused(self):
        with self.assertRaises(ValueError):
            probe.write_timezone("far", 24 * TICKS_PER_HOUR)


class Readers(Checks):
    """Python values of object kinds 10 to 13 that .NET reads through the readers."""

    def test_values(self):
        aware = datetime(2024, 1, 1, 12, 0, 0, 250, tzinfo=tz(2))
        cases = [
            (10, datetime(2024, 1, 1, 12), net_datetime(datetime(2024, 1, 1, 12), 0)),
            (10, aware, net_datetimeoffset(aware.replace(tzinfo=None), timedelta(hours=2))),
            (10, datetime(2024, 1, 1, tzinfo=UTC), net_datetimeoffset(datetime(2024, 1, 1), timedelta(0))),
            (10, datetime(2024, 1, 1, tzinfo=FixedZone(None)), net_datetime(datetime(2024, 1, 1), 0)),
            (11, date(2024, 2, 29), net_datetime(datetime(2024, 2, 29), 0)),
            (11, datetime(2024, 2, 29, 12), net_datetime(datetime(2024, 2, 29), 0)),
            (12, time(12, 34, 56, 7), net_datetime(datetime(1, 1, 1, 12, 34, 56, 7), 0)),
            (12, time(12, 0, tzinfo=tz(2)), net_datetimeoffset(datetime(1, 1, 1, 12), timedelta(hours=2))),
            (13, timedelta(days=-1, microseconds=1), "TimeSpan:ticks=-863999999990:-23:59:59.9999990"),
        ]
        for kind, value, expected in cases:
            with self.subTest(kind=kind, value=value):
                self.assertEqual(probe.read_value(kind, value), expected)

    def test_refused(self):
        cases = [
            (10, datetime(1, 1, 1, 0, 30, tzinfo=tz(1)), OverflowError, DTO_OVERFLOW),
            (10, datetime.max.replace(tzinfo=tz(-1)), OverflowError, DTO_OVERFLOW),
            (10, datetime(2024, 1, 1, tzinfo=FixedZone(60)), TypeError, "instance utcoffset() return wrong value"),
            (10, datetime(2024, 1, 1, tzinfo=RaisingZone()), ZeroDivisionError, "no offset here"),
            (12, time(1, tzinfo=RaisingZone()), ZeroDivisionError, "no offset here"),
            (12, time(1, tzinfo=FixedZone(timedelta(days=10 ** 8))), OverflowError,
             "value too large or too small utc offset"),
            (13, timedelta.max, OverflowError, TS_OVERFLOW),
            # an object of another type handed under a date or time kind
            (10, "2024", TypeError, "can't build DateTime from 'str'"),
            (11, 2024, TypeError, "can't build DateTime from 'int'"),
            (12, datetime(2024, 1, 1), TypeError, "can't build DateTime from 'datetime.datetime'"),
            (13, date(2024, 1, 1), TypeError, "can't build TimeSpan from 'datetime.date'"),
        ]
        for kind, value, exc, message in cases:
            with self.subTest(kind=kind, value=value):
                self.assertRefused(lambda: probe.read_value(kind, value), exc, message)


class ReferenceCounts(unittest.TestCase):
    def test_no_reference_is_kept_or_lost(self):
        offset = timedelta(hours=3)
        zone = FixedZone(offset)
        bad_zone = FixedZone(3600)
        aware = datetime(2024, 1, 1, 12, tzinfo=zone)
        naive = datetime(2024, 1, 1, 12)
        early = datetime(1, 1, 1, tzinfo=zone)
        span = timedelta(hours=5)
        a_time = time(5, tzinfo=zone)
        bad = datetime(2024, 1, 1, tzinfo=bad_zone)
        name = "Zone name"
        watched = [offset, zone, bad_zone, aware, naive, early, span, a_time, bad, name, UTC]

        def work():
            probe.datetime_arg("DateTime", aware)
            probe.datetime_arg("DateTime", naive)
            probe.datetime_arg("Time", a_time)
            probe.datetimeoffset_arg("DateTimeOffset", aware)
            probe.timespan_arg("TimeSpan", span)
            probe.datetime_result(15, 1)
            probe.read_value(10, aware)
            probe.read_value(12, a_time)
            probe.read_value(13, span)
            probe.write_datetime(15, 1)
            probe.write_timezone(name, 0)
            for call in (lambda: probe.datetime_arg("DateTime", early),
                         lambda: probe.datetime_arg("DateTime", bad),
                         lambda: probe.read_value(10, early),
                         lambda: probe.datetimeoffset_arg("DateTimeOffset", naive)):
                try:
                    call()
                except (OverflowError, TypeError, ValueError):
                    pass

        work()
        before = [sys.getrefcount(o) for o in watched]
        for _ in range(300):
            work()
        after = [sys.getrefcount(o) for o in watched]
        self.assertEqual(after, before)


# Blocks the datetime module before any conversion, then lets it in, then
# blocks it again.
UNAVAILABLE = r"""
import sys
from datetime import timedelta
import kavrin.email
from kavrin import _probe as probe
saved = sys.modules["datetime"]
out = []
for blocked in (True, False, True):
    sys.modules["datetime"] = None if blocked else saved
    for call, value in ((lambda: probe.timespan_arg("TimeSpan", timedelta(1))[1], timedelta(1)),
                        (lambda: probe.write_timespan(10), timedelta(microseconds=1))):
        try:
            out.append(call() == value)
        except ImportError:
            out.append("ImportError")
print(out)
"""


class DatetimeModuleUnavailable(unittest.TestCase):
    def test_interface_taken_on_first_use_and_kept(self):
        # the C interface cannot be imported while the module is blocked; once
        # it is, it serves every later conversion
        result = run_python(UNAVAILABLE)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(result.stdout.strip(), str(["ImportError", "ImportError", True, True, True, True]))


# Prints, per clock time, what .NET and Python see of a local DateTime.
LOCAL = r"""
import json
from datetime import datetime, timedelta
import kavrin.email
from kavrin import _probe as probe
out = []
for naive in (datetime(2024, 7, 1, 12), datetime(2024, 1, 1, 12)):
    t = (naive - datetime(1, 1, 1)) // timedelta(microseconds=1) * 10
    described, value = probe.datetime_result(t, 2)
    written = probe.write_datetime(t, 2)
    minutes = lambda v: v.utcoffset() // timedelta(minutes=1)
    out.append([described.split(":")[3], minutes(value), minutes(written), value.replace(tzinfo=None) == naive])
print(json.dumps(out))
"""


class LocalTimeZones(unittest.TestCase):
    def test_local_offset_follows_the_zone_and_the_date(self):
        cases = [
            ("America/New_York", [["offset=-144000000000", -240, -240, True],
                                  ["offset=-180000000000", -300, -300, True]]),
            ("Asia/Kolkata", [["offset=198000000000", 330, 330, True]] * 2),
            ("UTC", [["offset=0", 0, 0, True]] * 2),
        ]
        for zone, expected in cases:
            with self.subTest(zone=zone):
                result = run_python(LOCAL, env=clean_env(TZ=zone))
                self.assertEqual(result.returncode, 0, result)
                self.assertEqual(json.loads(result.stdout.strip().splitlines()[-1]), expected)


if __name__ == "__main__":
    unittest.main()
