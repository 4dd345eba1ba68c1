"""Bounded fuzz run of the argument converters and the overload dispatcher.

A seeded generator makes random calls with arbitrary Python values (ints of
every size, floats with nan/inf, str with lone surrogates and astral
characters, bytes, bytearray, memoryviews incl. non-contiguous and released
ones, containers, None, members of unrelated enumerations, wrappers of other
types, closed streams, objects whose conversions raise) into every
constructor, method, property setter, static setter and built-in of the bound
types of kavrin.email and of kavrin._probe.binding.OverloadSample and
KindSample (every value kind, nullable and by-reference values, the generic
result forms, the iterable and any-enumeration arguments), into the
fixture's shapes (interfaces that extend others, attempts served by another
type's host, indexers with a write entry and a 64-bit index, collections over
system element types, statics named by a class's rule), into the AMP model
and the spam filter (attempts served by a base's host in another module,
lists of library element types, object arguments), into the tools
modules (a collection over an interface element, the full list table of the
MailQuery element, the by-reference result of validate, the date-time attempt
Formatter's host serves), into the MAPI property model and the MSG object
model of kavrin.email.mapi (nullable and by-reference getters, the property
collection's 64-bit item slots, an interface's methods in a class's table,
the descriptors, the GUID and OLE format statics, the property catalogues:
find's nine attempts, the catalogue and tag constants), into its MAPI items (the
calendar's six save attempts, UInt16 and UInt32 fields, enumerations converted
inline, the follow-up manager's static methods, the member and rule
collections), into the contact bindings and the MAPI contact (save and load
groups, the 64-bit enumeration, the category class attributes, the entry
lists, the property sets), and into the generic list wrappers (item and slice
assignment, extend, index, ...).

Each call must succeed or raise an ordinary exception; a crash, a SystemError,
an exception left set after a successful call or any other exception type is
a failure. At the end the live .NET handle count and the bad-free count must
be back where they started.

The work runs in a child process; a crash is reported as
"FAIL: crashed (SIGNAL) at seed S, case N: <call>" with a reproduction line.
The case stream depends only on the seed, so replaying cases 0..N of a seed
(--replay N) repeats the failing run in one process.

    build/bin/python3.11 tests/fuzz/fuzz.py [--seed S] [--seconds T] [--replay N]
"""
import argparse
import array
import ctypes
import datetime
import decimal
import enum
import faulthandler
import gc
import io
import os
import random
import re
import signal
import subprocess
import sys
import tempfile
import time
import uuid

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(HERE), "python"))

DEFAULT_SECONDS = 20.0
EXPECTED = (TypeError, ValueError, OverflowError, IndexError, AttributeError, RuntimeError, BufferError,
           MemoryError)
# Also ordinary, and noted in the summary: LookupError (a .NET string holding a lone surrogate read back
# into Python: the UTF-16 decoder is given an empty error-handler name on purpose) and its KeyError.
ALLOWED = EXPECTED + (LookupError,)
MAX_REPR = 160


def short(value):
    try:
        text = repr(value)
    except Exception as e:                                 # a repr that fails is still a value
        text = "<unrepresentable %s: %s>" % (type(value).__name__, type(e).__name__)
    if len(text) > MAX_REPR:
        text = text[:MAX_REPR - 20] + "...<%d chars>" % len(text)
    return text


ENTRY_NAME = re.compile(r"^[A-Za-z_][A-Za-z0-9_]*\.[A-Za-z_][A-Za-z0-9_]*$")
_pending = ctypes.pythonapi.PyErr_Occurred
_pending.restype = ctypes.c_void_p
_pending.argtypes = []


class Failure(Exception):
    pass


# ---- values that are not from the module -------------------------------------------------------

class PyFlag(enum.Flag):
    A = 1
    B = 2


class PyIntFlag(enum.IntFlag):
    X = 1
    Y = 1 << 40


class PyIntEnum(enum.IntEnum):
    ONE = 1
    BIG = 2 ** 70
    NEG = -3


class RaisingIndex(object):
    def __index__(self):
        raise ValueError("index refused")

    def __int__(self):
        raise ValueError("int refused")

    def __float__(self):
        raise ValueError("float refused")

    def __repr__(self):
        return "RaisingIndex()"


class HugeIndex(object):
    def __index__(self):
        return 2 ** 100

    def __float__(self):
        return float("nan")

    def __repr__(self):
        return "HugeIndex()"


class MyInt(int):
    pass


class MyStr(str):
    pass


class RaisingStr(str):
    def __str__(self):
        raise ValueError("str refused")

    def __hash__(self):
        raise TypeError("unhashable")

    def __eq__(self, other):
        raise ValueError("eq refused")


class RaisingEq(object):
    def __eq__(self, other):
        raise ValueError("eq refused")

    __hash__ = None

    def __repr__(self):
        return "RaisingEq()"


class BadIter(object):
    def __iter__(self):
        yield "a"
        raise ValueError("iteration refused")

    def __len__(self):
        return 5

    def __repr__(self):
        return "BadIter()"


class LyingLen(object):
    def __len__(self):
        return 2 ** 62

    def __iter__(self):
        return iter(["x", "y"])

    def __getitem__(self, i):
        if i < 2:
            return "xy"[i]
        raise IndexError(i)

    def __repr__(self):
        return "LyingLen()"


INT_EDGES = [0, 1, -1, 2, 127, 128, 255, 256, -128, -129, 2 ** 15 - 1, 2 ** 15, -2 ** 15 - 1, 2 ** 31 - 1, 2 ** 31,
             -2 ** 31, -2 ** 31 - 1, 2 ** 32 - 1, 2 ** 32, 2 ** 62, 2 ** 63 - 1, 2 ** 63, -2 ** 63, -2 ** 63 - 1,
             2 ** 64 - 1, 2 ** 64, -2 ** 64, 2 ** 65, 2 ** 128, -2 ** 200, 10 ** 400, 4611686018427387904, -5,
             134217728, -2147483647, 621355968000000000, 3155378975999999999]
FLOAT_EDGES = [0.0, -0.0, 1.5, -1.5, float("nan"), float("-nan"), float("inf"), float("-inf"), 1e308, -1e308,
               5e-324, 2.0 ** 63, 2.0 ** 64, -2.0 ** 63, 1e20, 0.1]
STR_PIECES = ["a", "u@example.org", "Name", "utf-8", "\x00", "\ud800", "\udfff", "\udc00\ud800", "\U0001F600",
              "\U0010FFFF", "\u00e9", "\u20ac", " ", "<>", "\"", "@", "\ufeff", "\uffff", "x" * 300, "utf-16",
              "us-ascii", "nonsense-encoding", "\r\n"]


# the overloads of the bound callables: [(keyword, type), ...] per attempt
ATTEMPTS = {
    "MailAddress": [[("address", "str")], [("address", "str"), ("display_name", "str")],
                    [("address", "str"), ("ignore_smtp_check", "bool")],
                    [("address", "str"), ("display_name", "str"), ("ignore_smtp_check", "bool")],
                    [("address", "str"), ("display_name", "str"), ("display_name_encoding", "str")],
                    [("address", "str"), ("display_name", "str"), ("display_name_encoding", "str"),
                     ("ignore_smtp_check", "bool")]],
    "OverloadSample": [[], [("name", "str")], [("count", "int32"), ("is_flag", "bool")]],
    "describe": [[("text", "str")], [("number", "int64")], [("value", "any")], [("when", "dt"), ("span", "span")]],
    "combine": [[("first", "sample"), ("second", "sample")], [("value", "any")]],
    "reset": [[]],
    "stamp": [[("ratio", "float")]],
    "pick": [[("flags", "flags")], [("number", "int32")]],
    "set_default_name": [[("value", "str")]],
    "MailMessage": [[("from_address", "str"), ("to", "str")], [],
                    [("from_address", "str"), ("to", "str"), ("subject", "str"), ("body", "str")],
                    [("from_address", "mail"), ("to", "mail")]],
    "save": [[("file_name", "str")], [("stream", "stream")]],
    "load": [[("file_name", "str")], [("stream", "stream")]],
    "check_signature": [[("file_name", "str")], [("stream", "stream")]],
    "attach_signature": [[("certificate", "bytes"), ("detached", "bool")], [("certificate", "bytes")]],
    "decrypt": [[], [("certificate", "bytes")]],
    "encrypt": [[("certificate", "bytes")], [("certificates", "bytes_list")]],
    "import_from_stream": [[("stream", "stream")]],
    "set_html_body": [[("value", "str"), ("detect_encoding", "bool")]],
    "get_html_body_text": [[("show_url", "bool")]],
    "create_read_receipt": [[("from_address", "str"), ("body_text", "str")]],
    "add_range": [[("addresses", "addrs")], [("addresses", "addr_list")]],
    "add": [[("addresses", "str")]],
    "fetch": [[("id", "str")], [("number", "int64")]],
    "format": [[("entry", "str")], [("datatime", "dt")]],
    "shape_save": [[("size", "int64"), ("name", "str")], [("file_name", "str")], [("size", "int64")]],
    "generate": [[("kind", "int32")], [("name", "str")]],
    "tag_of": [[("id", "int64")]],
    # KindSample
    "echo_guid": [[("value", "guid")]], "scale": [[("value", "single")]], "shift": [[("value", "int16")]],
    "narrow": [[("value", "uint16")]], "widen": [[("value", "uint32")]], "round": [[("value", "decimal")]],
    "stamp": [[]], "get_value": [[]], "get_data": [[]],
    "get_int32": [[("tag", "int64")]], "get_short": [[("tag", "int64")]], "get_boolean": [[("tag", "int64")]],
    "get_date_time": [[("key", "int64")]], "get_guid": [[("tag", "int64")]], "get_flags": [[("tag", "int64")]],
    "select_folder": [[("name", "str"), ("read_only", "nbool")]],
    "list_content": [[("content_type", "str")], [("content_type", "str"), ("start_time", "ndt"), ("end_time", "ndt")]],
    "get_client": [[("token_provider", "provider"), ("tenant_id", "str")]],
    "OutlookCategory": [[], [("display_name", "str"), ("preset", "int32")],
                        [("item_id", "str"), ("display_name", "str"), ("preset", "int32")]],
    "try_get_long": [[("tag", "int64"), ("value", "holder")]],
    "try_get_string": [[("tag", "int64"), ("value", "holder")], [("tag", "int64"), ("value", "holder"),
                                                                ("codepage", "int32")]],
    "try_get_date_time": [[("tag", "int64"), ("value", "holder")]],
    "try_get_guid": [[("tag", "int64"), ("value", "holder")]],
    "try_get_flags": [[("tag", "int64"), ("value", "holder")]],
    "exist_folder": [[("name", "str"), ("info", "holder")]], "read_next": [[("from_marker", "holder")]],
    "split": [[("text", "str")]], "echo": [[("items", "strs")]], "take": [[("items", "strs")], [("text", "str")]],
    "not_in": [[("values", "strs")]], "matches": [[("value", "anyenum")]],
    # the clients
    "SmtpClient": [[], [("host", "str")], [("host", "str"), ("security_options", "secopt")],
                   [("host", "str"), ("port", "int32")],
                   [("host", "str"), ("port", "int32"), ("security_options", "secopt")],
                   [("host", "str"), ("username", "str"), ("password", "str")],
                   [("host", "str"), ("username", "str"), ("password", "str"), ("security_options", "secopt")],
                   [("host", "str"), ("port", "int32"), ("username", "str"), ("password", "str")],
                   [("host", "str"), ("username", "str"), ("auth_info", "str"), ("use_o_auth", "bool")],
                   [("host", "str"), ("port", "int32"), ("username", "str"), ("auth_info", "str"),
                    ("use_o_auth", "bool"), ("security_options", "secopt")],
                   [("host", "str"), ("username", "str"), ("token_provider", "provider")],
                   [("host", "str"), ("port", "int32"), ("username", "str"), ("token_provider", "provider"),
                    ("security_options", "secopt")]],
    "SocksProxy": [[("address", "str"), ("port", "int32")], [("address", "str"), ("port", "int32"),
                                                             ("version", "socks")],
                   [("address", "str"), ("port", "int32"), ("user_id", "str")]],
    "OAuthToken": [[("token", "str")], [("token", "str"), ("token_type", "toktype"), ("expiration_date", "dt")]],
    "OAuthNetworkCredential": [[("access_token", "str")], [("token_provider", "provider")],
                               [("token_provider", "provider"), ("username", "str")],
                               [("user_name", "str"), ("token_provider", "provider")]],
    "PageInfo": [[("items_per_page", "int32")], [("total_count", "int32"), ("items_per_page", "int32"),
                                                 ("offset", "int32"), ("last_page", "bool")]],
    "send": [[("from_address", "str"), ("recipients", "str"), ("subject", "str"), ("body", "str")],
             [("message", "message")], [("messages", "messages")], [("connection", "conn"), ("message", "message")],
             [("connection", "conn"), ("messages", "messages")]],
    "forward": [[("sender", "str"), ("recipient", "str"), ("message", "message")],
                [("sender", "str"), ("recipients", "addrs"), ("message_stream", "stream")],
                [("connection", "conn"), ("sender", "str"), ("recipients", "addrs"), ("message", "message")]],
    "noop": [[("connection", "conn")], []],
    "add_recipients": [[("recipients", "addrs")], [("recipients", "strs")]],
    "amp_save": [[("stream", "stream"), ("options", "save_options")], [("file_name", "str")],
                 [("file_name", "str"), ("options", "save_options")], [("stream", "stream")]],
    "add_amp_component": [[("component", "component")]],
    "AmpImage": [[("width", "int32"), ("height", "int32")]],
    "AmpFitText": [[("value", "str")]],
    "AmpTimeago": [[("date_time", "dt")], [("date_time", "dt"), ("width", "int32"), ("height", "int32")]],
    "FormField": [[], [("label", "str")], [("label", "str"), ("input_type", "str")]],
    "SectionHeader": [[("type", "header_type"), ("value", "str")]],
    "SectionValue": [[("data", "any")]],
    "SpamAnalyzer": [[], [("stream", "stream")], [("file_path", "str")]],
    "train_filter": [[("ham", "messages"), ("spam", "messages")], [("message", "message"), ("is_spam", "bool")],
                     [("text", "str"), ("is_spam", "bool")]],
    "load_database": [[("file_path", "str")], [("stream", "stream")]],
    "test": [[("message", "message")]],
    # the tools modules
    "FileAppender": [[], [("file_name", "str")], [("file_name", "str"), ("use_date", "bool")],
                     [("file_name", "str"), ("formatter", "fmt")],
                     [("file_name", "str"), ("use_date", "bool"), ("formatter", "fmt")]],
    "LogEntry": [[], [("message", "str")], [("message", "str"), ("time", "dt")], [("message", "str"), ("severity", "any")],
                 [("binary_data_message", "bytes")], [("binary_data_message", "bytes"), ("message_encoding", "str")]],
    "MailQuery": [[("query_string", "str")], [("query_string", "str"), ("order_by_string", "str")]],
    "TemplateEngine": [[("file_name", "str")], [("template_message", "mail")]],
    "ValidationResult": [[], [("response_code", "any")]],
    "validate": [[("mail_address", "str"), ("policy", "any"), ("result", "holder")],
                 [("mail_address", "str"), ("result", "holder")]],
    "create_logger": [[("name", "str"), ("appender", "app")], [("name", "str"), ("appenders", "apps")],
                      [("name", "str"), ("severity", "any"), ("appender", "app")],
                      [("name", "str"), ("severity", "any"), ("appenders", "apps")]],
    "write_if": [[("condition", "bool"), ("message", "str")], [("condition", "bool"), ("message", "any")]],
    "append": [[("log_entry", "any")], [("log_entries", "apps")]],
    "contains": [[("value", "str")], [("value", "str"), ("ignore_case", "bool")]],
    "before": [[("value", "dt")], [("value", "dt"), ("comparison_type", "any")]],
    "equals": [[("value", "bytes")], [("value", "str")]],
    "detect_file_format": [[("stream", "stream")], [("file_path", "str")]],
}
# the calendar's and the recurrences' callables, by "Type" or "Type.method"
APPOINTMENT_HEAD = [("location", "str"), ("summary", "str"), ("description", "str"), ("start_date", "dt"),
                    ("end_date", "dt"), ("organizer", "mail"), ("attendees", "addrs")]
CAL_ATTEMPTS = {
    "Appointment": [[("location", "str"), ("start_date", "dt"), ("end_date", "dt"), ("organizer", "mail"),
                     ("attendees", "addrs")], APPOINTMENT_HEAD, APPOINTMENT_HEAD + [("uid", "str")],
                    APPOINTMENT_HEAD + [("recurrence_pattern", "pattern")],
                    APPOINTMENT_HEAD + [("uid", "str"), ("recurrence_pattern", "pattern")]],
    "Appointment.request_apointment": [[], [("seq_id", "int32")]],
    "Appointment.get_appointment_text": [[], [("formatting_options", "calobj")]],
    "Appointment.save": [[("file_path", "str")], [("file_path", "str"), ("save_format", "calenum")],
                         [("file_path", "str"), ("save_options", "calobj")], [("stream", "stream")],
                         [("stream", "stream"), ("save_format", "calenum")],
                         [("stream", "stream"), ("save_options", "calobj")]],
    "Appointment.load": [[("file_path", "str")], [("file_path", "str"), ("options", "calobj")],
                         [("stream", "stream")], [("stream", "stream"), ("apply_local_time_zone", "bool")],
                         [("stream", "stream"), ("options", "calobj")]],
    "Appointment.set_time_zone": [[("tz_name", "str")]],
    "AppointmentCollection": [[], [("appointments", "cal_list")]],
    "CalendarReader": [[("path", "str")], [("path", "str"), ("options", "calobj")], [("stream", "stream")],
                       [("stream", "stream"), ("options", "calobj")]],
    "CalendarWriter": [[("path", "str")], [("stream", "stream")], [("path", "str"), ("ics_save_options", "calobj")],
                       [("stream", "stream"), ("ics_save_options", "calobj")]],
    "CalendarWriter.write": [[("appointment", "calobj")]],
    "Task.save": [[("stream", "stream")], [("stream", "stream"), ("save_format", "calenum")],
                  [("file_path", "str")], [("file_path", "str"), ("save_format", "calenum")]],
    "ReminderAttachment": [[("binary_data", "bytes")], [("uri", "str")]],
    "ReminderAttendee": [[("address", "str")]],
    "ReminderDuration": [[("duration", "span")]],
    "ReminderTrigger": [[("date_time", "dt")], [("duration", "calobj"), ("related", "calenum")]],
    "AppointmentIcsSaveOptions": [[], [("method", "calenum")]],
    "IcsSaveOptions": [[], [("method", "calenum")]],
    "CalendarRecurrence": [[], [("pattern", "str")]],
    "CalendarRecurrence.fromi_calendar": [[("pattern", "str")]],
    "CalendarRecurrence.from_recurrence": [[("xml_string", "str")]],
    "CalendarRecurrence.equals": [[("other", "calobj")]],
    "ByDayCollection.add": [[("by_day", "calobj")]],
    "ByNumberCollection.add": [[("value", "int32")], [("values", "cal_numbers")]],
    "CalendarRecurrence.generate_occurrences": [[], [("n_next_occurrences", "int32")],
                                                [("range_start", "dt"), ("range_end", "dt")],
                                                [("range_start", "dt"), ("range_end", "dt"),
                                                 ("n_next_occurrences", "int32")]],
    "RecurrenceRuleCollection.add": [[], [("rule", "calobj")]],
    "DailyRecurrencePattern": [[("end_date", "dt")], [("occurs", "int32")], [("end_date", "dt"), ("interval", "int32")],
                               [("occurs", "int32"), ("interval", "int32")]],
    "MonthlyRecurrencePattern": [[], [("start_offset", "int32"), ("interval", "int32")],
                                 [("start_position", "calenum"), ("start_day", "calenum"), ("interval", "int32")]],
    "YearlyRecurrencePattern": [[], [("start_offset", "int32"), ("start_month", "calenum")],
                                [("start_day", "calenum"), ("start_month", "calenum"), ("start_position", "calenum")]],
}
CAL_ATTEMPTS["WeeklyRecurrencePattern"] = CAL_ATTEMPTS["DailyRecurrencePattern"]
# the calendar objects of the pool and the properties to set on each (value kinds: those of the calendar names
# in CAL_PROPERTY_TYPES, else the shared PROPERTY_TYPES)
CAL_OBJECTS = {
    "appt": ["location", "microsoft_importance", "microsoft_busy_status", "microsoft_intended_status", "transparency",
             "status", "summary", "is_description_html", "start_date", "end_date", "created_date", "attendees",
             "optional_attendees", "organizer", "recurrence", "sequence_id", "flags", "method_type", "reminders",
             "attachments", "unique_id"],
    "task": ["related_to", "subject", "start_date", "due_date", "priority", "percent_complete", "body",
             "sequence_id", "attendees", "organizer", "method", "attachments"],
    "reminder": ["attendees", "action", "trigger", "description", "duration", "repeat", "default_15_min_reminder"],
    "trigger": ["duration", "date_time", "related"], "duration": ["duration"], "attendee": ["address"],
    "attachment": ["uri", "binary_data"], "ics": ["action", "product_id", "sequence_id", "method_type", "create_new", "save_format",
                                   "default"],
    "ics2": ["action", "end_time_zone", "method_type", "default"], "loadopt": ["apply_local_tz", "event_index"],
    "fmtopt": ["css_styles", "is_text_format"], "reader": ["current"],
    "recurrence": ["start_date", "end_date", "r_rules", "r_dates", "ex_dates"],
    "rule": ["frequency", "interval", "end_type", "count", "until", "by_day", "friendly_text", "by_second",
             "by_week_no"],
    "byday": ["nth_occurrence", "is_all_occurrences"],
    "weekly": ["interval", "occurs", "end_date", "week_start", "start_days"],
    "yearly": ["start_day", "start_offset", "start_position", "start_month", "interval"],
}
CAL_PROPERTY_TYPES = {"start_date": "dt", "end_date": "dt", "due_date": "dt", "until": "dt", "date_time": "dt",
                      "created_date": "dt", "sequence_id": "int32", "repeat": "int32", "event_index": "int32",
                      "interval": "int32", "count": "int32", "occurs": "int32", "start_offset": "int32",
                      "nth_occurrence": "int32", "recurrence": "pattern", "trigger": "calobj", "duration": "calobj",
                      "percent_complete": "single", "binary_data": "bytes", "start_days": "cal_days"}

# the MAPI property model and the MSG object model: [(keyword, type), ...] per attempt
MAPI_MESSAGE_ATTEMPTS = {
    "MapiMessage": [[], [("format", "mfmt")], [("from_address", "str"), ("to", "str"), ("subject", "str"),
                                              ("body", "str"), ("format", "mfmt")],
                    [("from_address", "str"), ("to", "str"), ("subject", "str"), ("body", "str")]],
    "MapiConversionOptions": [[], [("format", "mfmt")]],
    "MapiAttachmentCollection": [[], [("owner", "mmsg")]],
    "MapiRecipientCollection": [[]],
    "MapiMessageReader": [[("path", "str")], [("stream", "stream")]],
    "MapiMessageParseException": [[], [("message", "str")]],
    "MapiMessagePropertyStream": [[("parent", "mmsg")]],
    "load": [[("file_name", "str")], [("stream", "stream")], [("stream", "stream"), ("options", "mmsg")],
             [("file_name", "str"), ("options", "mmsg")]],
    "from_mail_message": [[("file_name", "str")], [("message", "mmsg")], [("message", "mmsg"), ("options", "mmsg")]],
    "save": [[("file_name", "str"), ("options", "mmsg")], [("stream", "stream"), ("options", "mmsg")],
             [("file_name", "str")], [("stream", "stream")]],
    "decrypt": [[], [("certificate", "bytes")]],
    "add_custom_property": [[("property", "prop"), ("string_name_id", "str")],
                            [("type", "mtype"), ("data", "bytes"), ("string_name_id", "str")]],
    "set_property": [[("pd", "pd"), ("value", "any")], [("value", "prop")]],
    "set_body_content": [[("content", "str"), ("content_type", "mbody")],
                         [("content", "str"), ("content_type", "mbody"), ("compression", "bool")]],
    "set_message_flags": [[("flags", "mbody")]],
    "atts_add": [[("name", "str"), ("msg", "mmsg")], [("name", "str"), ("data", "bytes")]],
    "atts_replace": [[("index", "int32"), ("name", "str"), ("msg", "mmsg")]],
    "recs_add": [[("address", "str"), ("display_name", "str"), ("recipient_type", "mbody")],
                 [("address", "str"), ("address_type", "str"), ("display_name", "str"), ("recipient_type", "mbody")]],
}
MAPI_ATTEMPTS = {
    "set_property": [[("pd", "pd"), ("value", "any")], [("value", "prop")]],
    "try_get_property_string": [[("tag", "int64"), ("codepage", "int32")], [("tag", "int64")],
                                [("tag", "int64"), ("value", "holder"), ("codepage", "int32")],
                                [("tag", "int64"), ("value", "holder")]],
    "get_property_string": [[("tag", "int64"), ("codepage", "int32")], [("tag", "int64")]],
    "get_property": [[("pd", "pd")]], "get_property_int32": [[("tag", "int64")]],
    "get_property_long": [[("tag", "int64")]], "get_property_short": [[("tag", "int64")]],
    "get_property_boolean": [[("tag", "int64")]], "get_property_date_time": [[("key", "int64")]],
    "try_get_property_date_time": [[("tag", "int64"), ("value", "holder")]],
    "try_get_property_long": [[("tag", "int64"), ("value", "holder")]],
    "try_get_property_int32": [[("tag", "int64"), ("value", "holder")]],
    "add_named_property_mapping": [[("property", "prop"), ("name_id", "int64"), ("guid", "guid")],
                                   [("property", "prop"), ("name_id", "str"), ("guid", "guid")]],
    "get_next_available_property_id": [[("data_type", "mtype")]],
    "coll_get_property": [[("tag", "int64")], [("pd", "pd")]],
    "coll_add": [[("key", "int64"), ("value", "prop")], [("value", "prop")]],
    "coll_remove": [[("key", "int64")], [("pd", "pd")]],
    "generate_named_property_tag": [[("data_type", "dtype")], [("data_type", "mtype")], [("data_type", "int64")]],
    "get_tag_from_named_property": [[("l_id", "int64")], [("name", "str")]],
    "contains_key": [[("key", "int64")]], "try_get_value": [[("key", "int64"), ("value", "holder")]],
    "get_string": [[], [("codepage", "int32")]],
    "create_mapi_property_from_long": [[("tag", "int64"), ("data", "int64")],
                                       [("tag", "int64"), ("data", "int64"), ("delimiter", "int64")]],
    "create_mapi_property_from_bytes": [[("tag", "int64"), ("data", "bytes")]],
    "create_mapi_property_from_date_time": [[("tag", "int64"), ("data", "dt")]],
    "get_instance": [[("id", "int32"), ("data_type", "dtype")], [("tag", "int64")],
                     [("lid", "int64"), ("data_type", "dtype"), ("property_set", "guid")],
                     [("name", "str"), ("data_type", "dtype"), ("property_set", "guid")], [("property", "prop")]],
    "parse": [[("data", "str")]], "equals": [[("other", "pd")]],
    "msg_save": [[("file_name", "str"), ("format", "msave")], [("stream", "stream"), ("format", "msave")]],
    "msg_try_get_value": [[("property_tag", "int64")]], "compare": [[("x", "mprop"), ("y", "mprop")]],
    "MapiProperty": [[("tag", "int64"), ("data", "bytes")], [("tag", "int64")], [("pd", "pd"), ("data", "any")],
                     [("tag", "int64"), ("values", "strs")], [("tag", "int64"), ("signed_param", "int64"),
                                                              ("data", "bytes")],
                     [("name", "str"), ("tag", "int64"), ("signed_param", "int64"), ("data", "bytes")]],
    "MapiNamedProperty": [[], [("property_tag", "int64"), ("name_identifier", "str"), ("property_guid", "guid"),
                               ("property_value", "bytes")],
                          [("property_tag", "int64"), ("name_identifier", "int64"), ("property_guid", "guid"),
                           ("property_value", "bytes")],
                          [("tag_provider", "provider"), ("pd", "pd"), ("data", "any")]],
    "PidTagPropertyDescriptor": [[("id", "int32"), ("type", "dtype")], [("tag", "int64")],
                                 [("canonical_name", "str"), ("name", "str"), ("tag", "int64")]],
    "PidLidPropertyDescriptor": [[("long_id", "int64"), ("type", "dtype"), ("property_set", "guid")]],
    "PidNamePropertyDescriptor": [[("name", "str"), ("type", "dtype"), ("property_set", "guid")]],
    "OleDocumentFormat": [[("guid", "guid")]],
    "find": [[("property_sets", "guids")], [("name", "str")], [("id", "int32"), ("type", "dtype")], [("id", "int32")],
             [("tag", "int64")], [("name", "str"), ("type", "dtype"), ("property_set", "guid")],
             [("name", "str"), ("property_set", "guid")],
             [("lid", "int64"), ("type", "dtype"), ("property_set", "guid")], [("lid", "int64"), ("property_set", "guid")]],
    "index_of": [[("name", "str")]], "find_or_get_current": [[("item", "pd")]],
    "get_property_name": [[("tag", "int64")]],
    "MessageObject": [[("stream", "stream"), ("load_format", "mload")],
                      [("file_name", "str"), ("load_format", "mload")]],
    "MessageObjectProperty": [[("property_tag", "int64"), ("flags", "mflags"), ("value", "any")],
                              [("id", "int32"), ("type", "mtypes"), ("flags", "mflags"), ("value", "any")]],
}
CONTACT_ATTEMPTS = {
    "save": [[("stream", "stream")], [("file_path", "str")], [("file_path", "str"), ("save_options", "csopt")],
             [("file_path", "str"), ("save_format", "csave")], [("stream", "stream"), ("save_format", "csave")],
             [("stream", "stream"), ("save_options", "csopt")]],
    "load": [[("file_path", "str")], [("file_path", "str"), ("format", "cload")], [("stream", "stream")],
             [("stream", "stream"), ("format", "cload")]],
    "from_v_card": [[("file_path", "str")], [("file_path", "str"), ("encoding", "str")], [("stream", "stream")],
                    [("stream", "stream"), ("encoding", "str")]],
    "set_body_content": [[("content", "str"), ("content_type", "csave")],
                         [("content", "str"), ("content_type", "csave"), ("compression", "bool")]],
    "MapiContact": [[], [("display_name", "str"), ("electonic_address", "str")],
                    [("display_name", "str"), ("electonic_address", "str"), ("company_name", "str")],
                    [("display_name", "str"), ("electonic_address", "str"), ("company_name", "str"),
                     ("primary_telephone_number", "str")]],
    "EmailAddress": [[], [("address", "str")], [("address", "str"), ("display_name", "str")]],
    "ContactPhoto": [[("data", "bytes"), ("photo_image_format", "photofmt")]],
    "MapiContactPhoto": [[("data", "bytes"), ("photo_image_format", "photofmt")]],
    "MapiContactElectronicAddress": [[], [("display_name", "str"), ("address_type", "str"), ("email_address", "str")],
                                     [("email_address", "str")], [("fax_number", "str"), ("email_address", "str")]],
    "MapiContactNamePropertySet": [[], [("given_name", "str"), ("middle_name", "str"), ("surname", "str")]],
    "MapiContactTelephonePropertySet": [[], [("primary_telephone_number", "str")], [("properties", "pcoll")]],
    "MapiContactProfessionalPropertySet": [[], [("company_name", "str"), ("title", "str")], [("properties", "pcoll")]],
    "MapiContactCollection": [[], [("collection", "strs")]],
    "PhoneNumberCategory": [[("description", "str")]],
}
KIND_PROPERTIES = {"id": "guid", "ratio": "single", "offset": "int16", "month": "uint16", "period": "uint32",
                   "amount": "decimal", "since": "ndt", "shared": "nbool", "limit": "nint32", "created": "dt",
                   "state": "any", "data": "bytes", "names": "strs", "name_record": "strs", "parts": "strs"}
KIND_STATICS = {"set_default_ratio": "single", "set_epoch": "ndt"}
# the MAPI items: constructors and methods by their attempts
MAPI_ITEM_ATTEMPTS = {
    "MapiCalendar": [[], [("location", "str"), ("summary", "str"), ("description", "str"), ("start_date", "dt"), ("end_date", "dt")],
                     [("location", "str"), ("summary", "str"), ("description", "str"), ("start_date", "dt"), ("end_date", "dt"), ("organizer", "str"), ("attendees", "recips")],
                     [("location", "str"), ("summary", "str"), ("description", "str"), ("start_date", "dt"), ("end_date", "dt"), ("organizer", "addr"), ("attendees", "recips")]],
    "MapiElectronicAddress": [[], [("display_name", "str"), ("address_type", "str"), ("email_address", "str")],
                              [("email_address", "str")], [("fax_number", "str"), ("email_address", "str")]],
    "FollowUpOptions": [[], [("flag_request", "str")], [("flag_request", "str"), ("start_date", "dt"),
                                                        ("due_date", "dt")],
                        [("flag_request", "str"), ("start_date", "dt"), ("due_date", "dt"), ("reminder_time", "dt")]],
    "MapiTask": [[], [("subject", "str"), ("body", "str"), ("start_date", "dt"), ("due_date", "dt")]],
    "MapiJournal": [[], [("subject", "str"), ("body", "str"), ("description", "str"), ("brief_description", "str")]],
    "MapiNote": [[], [("subject", "str"), ("body", "str")]],
    "MapiDistributionList": [[], [("display_name", "str"), ("members", "members")]],
    "MapiDistributionListMember": [[("display_name", "str"), ("email_address", "str")]],
    "calendar_save": [[("file_path", "str"), ("save_options", "copts")], [("stream", "stream"), ("save_options", "copts")],
                      [("file_path", "str")], [("file_path", "str"), ("save_format", "asf")], [("stream", "stream")],
                      [("stream", "stream"), ("save_format", "asf")]],
    "task_save": [[("stream", "stream"), ("save_format", "tsf")], [("file_path", "str"), ("save_format", "tsf")]],
    "note_save": [[("stream", "stream"), ("save_format", "nsf")], [("file_path", "str"), ("save_format", "nsf")]],
    "journal_save": [[("file_name", "str")], [("stream", "stream")]],
    "from_v_todo": [[("file_path", "str")], [("file_path", "str"), ("detect_encoding", "bool")],
                    [("stream", "stream")], [("stream", "stream"), ("detect_encoding", "bool")]],
    "from_string": [[("pattern", "str")]], "from_save_format": [[("save_format", "asf")]],
    "set_flag": [[("message", "mmsg"), ("flag_request", "str")],
                 [("message", "mmsg"), ("flag_request", "str"), ("start_date", "dt"), ("due_date", "dt")]],
    "set_flag_for_recipients": [[("message", "mmsg"), ("flag_request", "str")],
                                [("message", "mmsg"), ("flag_request", "str"), ("reminder_time", "dt")]],
    "add_category": [[("message", "mmsg"), ("category_name", "str")]],
    "remove_voting_button": [[("message", "mmsg"), ("display_name", "str")]],
    "get_categories": [[("message", "mmsg")]], "get_voting_buttons": [[("message", "mmsg")]],
    "get_options": [[("message", "mmsg")]], "set_options": [[("message", "mmsg"), ("options", "fuo")]],
}
# the MAPI items' properties by pool key: name and kind
MAPI_ITEM_PROPERTIES = {
    "mi_calendar": {"organizer": "addr", "client_intent": "intent", "busy_status": "busy", "sequence": "int32",
                    "start_date": "dt", "attendees": "attendees", "recurrence": "recurrence", "uid": "str",
                    "start_date_time_zone": "zone", "is_all_day": "bool", "attachments": "any"},
    "mi_rule": {"year": "uint16", "month": "uint16", "milliseconds": "uint16", "position": "dayposition",
                "date": "dt"},
    "mi_zone_info": {"year": "uint16", "time_zone_flags": "zflags", "standard_date": "rule", "bias": "int32"},
    "mi_zone": {"key_name": "str", "time_zone_rules": "zrules"},
    "mi_monthly": {"period": "uint32", "day": "uint32", "day_of_week": "dow", "position": "dayposition",
                   "pattern_type": "ptype", "occurrence_count": "uint32", "start_date": "dt", "exceptions": "any"},
    "mi_event": {"recurrence_pattern": "pattern_m", "time_zone_struct": "zone", "clip_end": "dt",
                 "is_exception": "bool"},
    "mi_exception": {"meeting_type": "state", "busy_status": "busy", "sub_type": "int32", "attachments": "any"},
    "mi_member": {"entry_id": "bytes", "entry_id_type": "entrytype", "contact_address_type": "addrtype",
                  "display_name": "str"},
    "mi_task": {"status": "tstatus", "users": "users", "recurrence": "pattern_m", "percent_complete": "int32",
                "flags": "any", "due_date": "dt"},
    "mi_users": {"assigner": "addr", "ownership": "ownership", "owner": "str", "attendees": "any"},
    "mi_journal": {"duration": "span", "flags": "jflags", "document_status": "jstatus", "end_time": "dt"},
    "mi_note": {"color": "color", "width": "int32", "creation_date": "dt"},
    "mi_options": {"start_date": "dt", "code_page": "int32", "categories": "str", "is_completed": "bool"},
    "mi_ics": {"keep_original_date_time_stamp": "bool", "product_identifier": "str", "save_format": "asf"},
}
PROPERTY_TYPES = {"display_name": "str", "participation_status": "status", "ews_id": "str", "web_dav_id": "str",
                  "google_id": "str", "unique_id": "str", "sequence_number": "int32", "name": "str",
                  "count": "int32", "flag": "bool", "when": "dt", "partner": "sample", "ratio": "float",
                  "label": "str", "flags": "flags", "wide": "int64", "small": "int32", "address": "str",
                  "subject": "str", "body": "str", "html_body": "str", "preamble": "str", "epilogue": "str",
                  "preferred_text_encoding": "str", "message_id": "str", "x_mailer": "str",
                  "subject_encoding": "str", "body_encoding": "str", "from_address": "mail", "sender": "mail",
                  "reverse_path": "mail", "reply_to_list": "addrs", "to": "addrs", "cc": "addrs", "bcc": "addrs",
                  "read_receipt_to": "addrs", "priority": "priority", "sensitivity": "priority",
                  "delivery_notification_options": "priority", "time_zone_offset": "span", "date": "dt",
                  "is_body_html": "bool", "is_draft": "bool", "token": "str", "timeout": "int32", "title": "str",
                  "extra": "str", "depth": "int32", "tag": "int64", "amp_html_body": "str", "placeholder": "component",
                  "fallback": "str", "layout": "layout", "width": "int32", "height": "int32", "is_fallback": "bool",
                  "media": "str", "type": "carousel_type", "min_font_size": "int32", "method": "form_method",
                  "target": "form_target", "is_required": "bool", "date_time": "dt", "cutoff": "int32",
                  "expand_single_section": "bool", "expanded": "bool", "header": "section_header",
                  "value": "section_value"}
MESSAGE_PROPERTIES = ["subject", "body", "html_body", "preamble", "epilogue", "preferred_text_encoding", "from_address",
                      "sender", "reverse_path", "reply_to_list", "to", "bcc", "cc", "priority", "sensitivity",
                      "delivery_notification_options", "time_zone_offset", "date", "message_id", "x_mailer",
                      "subject_encoding", "body_encoding", "is_body_html", "is_draft", "read_receipt_to",
                      "html_body_text", "is_signed", "body_type", "item_id", "bogus"]


# ---- the equipment of the child ----------------------------------------------------------------

class Env(object):
    def __init__(self):
        import kavrin.email as email
        import kavrin._probe as probe
        import support
        self.email, self.probe, self.support = email, probe, support
        entry = support.assembly_entry
        self._write_new = entry("Kavrin.WrpGen.Testing.Bindings", "WriteNew", ctypes.py_object, ctypes.c_char_p)
        self.clear_results = entry("Kavrin.WrpGen.Testing.Bindings", "ClearResults", None)
        self._script = entry("Kavrin.WrpGen.Testing.Bindings", "ScriptResult", None, ctypes.c_char_p,
                             ctypes.c_char_p)
        self._box = entry("Kavrin.WrpGen.Testing.EnumBoxes", "Box", ctypes.c_void_p, ctypes.c_char_p,
                          ctypes.c_longlong)
        self.fail_next = support._control_fn("FailNext")
        self.new_library = entry("Kavrin.WrpGen.Testing.LibraryElements", "New", ctypes.c_void_p, ctypes.c_char_p,
                                 ctypes.c_char_p, ctypes.c_char_p, ctypes.c_int)
        self.fixture = probe.binding_module()
        self.generic = email._wrpgen._generic
        self.interop = email._wrpgen._interop
        self.drive_handle = entry("Kavrin.WrpGen.Testing.GenericIteration", "DriveHandleEntry", ctypes.py_object,
                                  ctypes.py_object, ctypes.c_int, ctypes.c_int, ctypes.c_int, ctypes.c_int,
                                  ctypes.c_void_p)

    def live(self):
        return self.probe.live_handles()


class Fuzzer(object):
    def __init__(self, env, seed):
        self.env = env
        self.seed = seed
        self.rng = random.Random(seed)
        self.entries = []          # interop entries seen in the call log, for injected .NET failures
        e, fx, g = env.email, env.fixture, env.generic
        cal = e.calendar
        self.cal_enums = [getattr(m, n) for m in (cal, cal.recurrences) for n, v in vars(m).items()
                          if isinstance(v, enum.EnumMeta)]
        self.enum_classes = [e.AttachmentPermissionType, e.AttachmentProviderType, e.DeliveryNotificationOptions,
                             e.MailPriority, e.MailSensitivity, e.ParticipationStatus, fx.SampleFlags,
                             fx.SampleWide, fx.SampleByte] + self.cal_enums
        self.enum_members = [m for cls in self.enum_classes for m in cls.__members__.values()]
        self.enum_members += [fx.SampleFlags.FIRST | fx.SampleFlags.TOP, fx.SampleByte(256) if self._ok(
            lambda: fx.SampleByte(256)) else fx.SampleByte.LOW, ~fx.SampleFlags.FIRST,
            e.DeliveryNotificationOptions.ON_SUCCESS | e.DeliveryNotificationOptions.NEVER,
            PyFlag.A, PyFlag.A | PyFlag.B, PyIntFlag.X | PyIntFlag.Y, PyIntEnum.ONE, PyIntEnum.BIG, PyIntEnum.NEG]
        self.list_types = {"str": g._IListWrapper_CBE911FC, "obj": g._IListWrapper_F372CE9B,
                           "dates": g._IListWrapper_9F8DCB2C, "longs": g._IColWrapper_E7C32114,
                           "list": g._ListWrapper_CBE911FC, "array": g._ArrayWrapper_CBE911FC}
        self.pool = {}
        self.stats = None
        self.notes = {}            # exception type -> [count, first case, its call, its message]
        self.make_pool()

    @staticmethod
    def _ok(fn):
        try:
            fn()
            return True
        except Exception:
            return False

    # the objects reused across cases (rebuilt when a case may have spoiled them)
    def make_pool(self):
        env, e, fx, probe = self.env, self.env.email, self.env.fixture, self.env.probe
        p = self.pool
        p.clear()
        p["mail"] = e.MailAddress("u@example.org", "Name")
        p["mail2"] = e.MailAddress("v@example.org")
        p["oid"] = e.ObjectIdentifier()
        p["mbox"] = env._write_new(b"Kavrin.Email.MailboxInfo")
        p["build"] = env._write_new(b"Kavrin.Email.BuildVersionInfo")
        p["header"] = env._write_new(b"Kavrin.Email.HeaderType")
        p["sample"] = fx.OverloadSample("n")
        p["plain"] = fx.PlainSample()
        p["imail"] = e.IMailAddress._cast_to(p["mail"]).value
        p["boxed"] = probe.wrap(env._box(b"Kavrin.WrpGen.Testing.SampleFlags", 3), fx.PlainSample)
        p["stream"] = probe.new_stream(b"0123456789\nabc")
        closed = probe.new_stream(b"xyz")
        closed.close()
        p["closed_stream"] = closed
        p["bytesio"] = io.BytesIO(b"abc")
        cb = io.BytesIO(b"abc")
        cb.close()
        p["closed_bytesio"] = cb
        p["iterable"] = probe.adopt(probe.new_enumerable(0), env.interop._IterableWrapper)
        # kavrin.email's own stream wrapper over .NET MemoryStreams, open and closed
        p["sw"] = probe.adopt(probe.new_stream_handle(b"0123"), env.interop._StreamWrapper)
        closed = probe.adopt(probe.new_stream_handle(b"0123"), env.interop._StreamWrapper)
        closed.close()
        p["closed_sw"] = closed
        p["msg"] = e.MailMessage("u@example.org", "v@example.org")
        p["msg"].from_address = p["mail"]
        p["imsg"] = e.IMessage._cast_as(p["msg"]).value
        # the fixture's shapes
        p["shape_client"] = fx.ShapeClient()
        p["shape_ext"] = fx.IShapeExtended._cast_to(p["shape_client"]).value
        p["shape_fmt"] = fx.ShapeDebugFormatter()
        p["shape_derived"] = fx.shapes.ShapeDerived()
        p["shape_item"] = fx.ShapeTagItem()
        p["shape_tags"] = fx.ShapeTagCollection()
        p["shape_words"] = fx.ShapeWords()
        self.make_calendar_pool()
        p["kinds"] = fx.KindSample()
        mapi = e.mapi
        p["mapi_storage"] = mapi.MapiNamedPropertyMappingStorage()
        p["mapi_coll"] = mapi.MapiPropertyCollection()
        p["mapi_prop"] = mapi.MapiProperty(0x0037001F)
        p["mapi_named"] = mapi.MapiNamedProperty()
        p["mapi_provider"] = mapi.INamedPropertyTagProvider._cast_to(p["mapi_coll"]).value
        p["kpl"] = mapi.KnownPropertyList.values
        p["pd_tag"] = mapi.PidTagPropertyDescriptor(0x0037001F)
        p["pd_lid"] = mapi.PidLidPropertyDescriptor(0x8005, mapi.PropertyDataType.BOOLEAN, uuid.UUID(int=5))
        p["msg_obj"] = mapi.msg.MessageObject(None, mapi.msg.MessageObjectLoadFormat.MSG)
        p["msg_prop"] = mapi.msg.MessageObjectProperty(1, mapi.msg.MapiPropertyFlags.READABLE, None)
        p["msg_entity"] = mapi.msg.MessageObjectAttachmentEntity()
        pi = e.personalinfo
        p["c_contact"], p["c_mapi"] = pi.Contact(), mapi.MapiContact()
        p["c_options"] = mapi.WebDavContactSaveOptions()
        p["c_photo"] = mapi.MapiContactPhoto(b"", mapi.MapiContactPhotoImageFormat.GIF)
        p["c_numbers"], p["c_events"], p["c_phone"] = pi.PhoneNumberList(), pi.EventList(), pi.PhoneNumber()
        p["c_email"], p["c_names"] = pi.EmailAddress("a@b.c"), mapi.MapiContactNamePropertySet()
        p["c_contacts"], p["c_tel"] = mapi.MapiContactCollection(), mapi.MapiContactTelephonePropertySet()
        p["mapi_msg"] = mapi.MapiMessage()
        p["mapi_atts"] = mapi.MapiAttachmentCollection()
        p["mapi_recs"] = mapi.MapiRecipientCollection()
        p["mapi_conv"] = mapi.MapiConversionOptions()
        self.make_mapi_items_pool()
        p["enum_value"] = fx.SampleFlags.SECOND._as_uni_enum()   # a System.Enum of kavrin.morrow
        # the clients
        c = e.clients
        p["smtp"] = c.smtp.SmtpClient("smtp.example.org", 25)
        p["pop3"] = c.pop3.Pop3Client("pop.example.org", 110)
        p["pop3_info"] = env._write_new(b"Kavrin.Email.Clients.Pop3.Pop3MessageInfo")
        p["pop3_infos"] = c.pop3.Pop3MessageInfoCollection()
        p["pop3_save"] = env._write_new(b"Kavrin.Email.Clients.Pop3.Models.Pop3SaveMessage")
        p["imap"] = c.imap.ImapClient("imap.example.org", 993)
        p["mailgun_options"] = c.deliveryservice.mailgun.MailgunClientOptions()
        p["gmail"] = c.google.IGmailClient._cast_to(env._write_new(b"Kavrin.Email.Clients.Google.GmailClient")).value
        p["freebusy_query"] = c.google.FreebusyQuery()
        p["extended_calendar"] = c.google.ExtendedCalendar()
        vcard = e.personalinfo.vcard
        p["vcard"], p["vcard_geo"], p["vcard_photo"] = vcard.VCardContact(), vcard.VCardGeo(), vcard.VCardPhoto()
        p["vcard_security"] = vcard.VCardSecurity()
        p["socks"] = c.SocksProxy("proxy", 1080)
        p["http"] = c.HttpProxy("proxy", 3128)
        p["pipelining"] = env._write_new(b"Kavrin.Email.Clients.PipeliningStatus")
        p["token_provider"] = env._write_new(b"Kavrin.Email.Clients.TokenProvider")
        p["itoken"] = c.ITokenProvider._cast_to(p["token_provider"]).value
        p["page"] = c.PageInfo(10)
        p["smtp_forward"] = env._write_new(b"Kavrin.Email.Clients.Smtp.Models.SmtpForward")
        p["imap_folder"] = env._write_new(b"Kavrin.Email.Clients.Imap.ImapFolderInfo")
        p["imap_flags"] = env._write_new(b"Kavrin.Email.Clients.Imap.ImapMessageFlags")
        p["imap_folders"] = c.imap.ImapFolderInfoCollection()
        p["imap_sort"] = c.imap.SortConditions()
        p["imap_restore"] = c.imap.RestoreSettingsAsync()
        p["imap_copy"] = env._write_new(b"Kavrin.Email.Clients.Imap.Models.ImapCopyMessages")
        p["activity"] = env._write_new(b"Kavrin.Email.Clients.Activity.ActivityClient")
        p["activity_record"] = c.activity.Record()
        p["activity_click"] = c.activity.O365URLTimeOfClickActivity()
        env._script(b"WrpCs_GraphCli_1918CCF2.call_000_GetClient", b"new:Kavrin.WrpGen.Testing.UnregisteredGraphClient")
        p["graph"] = c.graph.GraphClient.get_client(None, "tenant")
        p["graph_notebook"] = c.graph.Notebook()
        p["graph_thumbnail"] = c.graph.Thumbnail()
        env._script(b"WrpCs_EmailCli_9BD3F3DE.call_000_CreateConnection",
                    b"new:Kavrin.WrpGen.Testing.UnregisteredConnection")
        p["connection"] = p["smtp"].create_connection()
        p["pipelining_type"] = p["pipelining"].get_type()        # a System.Type of kavrin.morrow
        # the AMP model and the spam filter
        amp = e.amp
        p["amp_msg"] = amp.AmpMessage()
        p["save_options"] = e.EmlSaveOptions(None)
        p["amp_image"], p["amp_anim"], p["amp_form"] = amp.AmpImage(1, 2), amp.AmpAnim(1, 2), amp.AmpForm()
        p["amp_attributes"], p["amp_timeago"] = amp.AmpAttributes(), amp.AmpTimeago(datetime.datetime(2020, 1, 2))
        p["amp_field"], p["amp_accordion"] = amp.FormField(), amp.AmpAccordion()
        p["amp_section"], p["amp_value"] = amp.Section(), amp.SectionValue(1)
        p["amp_header"] = amp.SectionHeader(amp.SectionHeaderType.H1, "h")
        p["amp_carousel"] = amp.AmpCarousel(1, 2)
        p["spam"] = e.antispam.SpamAnalyzer()
        # the tools modules
        t = e.tools
        new = env._write_new
        p["file_app"] = t.logging.FileAppender()
        p["entry"] = t.logging.LogEntry("m")
        p["logger"] = new(b"Kavrin.Email.Tools.Logging.Logger")
        p["sfmt"] = t.logging.SimpleFormatter()
        p["dfmt"] = t.logging.DebugFormatter()
        p["validator"] = t.verifications.EmailValidator()
        p["vresult"] = t.verifications.ValidationResult()
        p["reply"] = t.ReplyMessageBuilder()
        p["query"] = t.search.MailQuery("a")
        for key, name in (("sfield", b"StringComparisonField"), ("dfield", b"DateComparisonField"),
                          ("efield", b"EnumComparisonField"), ("bfield", b"BinaryComparisonField")):
            p[key] = new(b"Kavrin.Email.Tools.Search." + name)
        self.make_lists()

    def make_calendar_pool(self):
        env, p = self.env, self.pool
        cal = env.email.calendar
        rec = cal.recurrences
        when = datetime.datetime(2020, 5, 17, 8, 30)
        p["appt"] = cal.Appointment("room", when, when, p["mail"], None)
        p["task"] = cal.Task()
        p["reminder"] = cal.AppointmentReminder()
        p["duration"] = cal.ReminderDuration(datetime.timedelta(minutes=15))
        p["trigger"] = cal.ReminderTrigger(p["duration"], cal.ReminderRelated.START)
        p["attendee"] = cal.ReminderAttendee("a@example.org")
        p["attachment"] = cal.ReminderAttachment(b"data")
        p["ics"], p["ics2"] = cal.AppointmentIcsSaveOptions(), cal.IcsSaveOptions()
        p["msgopt"], p["loadopt"] = cal.AppointmentMsgSaveOptions(), cal.AppointmentLoadOptions()
        p["fmtopt"] = cal.AppointmentFormattingOptions()
        p["reader"], p["writer"] = cal.CalendarReader("a.ics"), cal.CalendarWriter("a.ics")
        p["recurrence"], p["rule"] = rec.CalendarRecurrence(), rec.RecurrenceRule()
        p["byday"] = env._write_new(b"Kavrin.Email.Calendar.Recurrences.ByDay")
        p["daily"], p["weekly"] = rec.DailyRecurrencePattern(3), rec.WeeklyRecurrencePattern(when)
        p["yearly"] = rec.YearlyRecurrencePattern()

    def make_mapi_items_pool(self):
        env, p = self.env, self.pool
        mapi = env.email.mapi
        p["mi_calendar"], p["mi_task"], p["mi_journal"], p["mi_note"] = (mapi.MapiCalendar(), mapi.MapiTask(),
                                                                         mapi.MapiJournal(), mapi.MapiNote())
        p["mi_list"], p["mi_members"] = mapi.MapiDistributionList(), mapi.MapiDistributionListMemberCollection()
        p["mi_member"], p["mi_address"] = mapi.MapiDistributionListMember("a", "a@x"), mapi.MapiElectronicAddress()
        p["mi_rule"], p["mi_zone_info"] = mapi.MapiCalendarTimeZoneRule(), mapi.MapiCalendarTimeZoneInfo()
        p["mi_zone"], p["mi_zone_rules"] = mapi.MapiCalendarTimeZone(), mapi.MapiCalendarTimeZoneInfoCollection()
        p["mi_monthly"], p["mi_event"] = mapi.MapiCalendarMonthlyRecurrencePattern(), mapi.MapiCalendarEventRecurrence()
        p["mi_exception"], p["mi_users"] = mapi.MapiCalendarExceptionInfo(), mapi.MapiTaskUsers()
        p["mi_options"], p["mi_ics"] = mapi.FollowUpOptions(), mapi.MapiCalendarIcsSaveOptions()
        p["mi_attendees"] = mapi.MapiCalendarAttendees()
        p["mi_message"] = env._write_new(b"Kavrin.Email.Mapi.MapiMessage")
        p["mi_recipients"] = env._write_new(b"Kavrin.Email.Mapi.MapiRecipientCollection")

    def mapi_item_value(self, t):
        """A value for one of the MAPI items' own kinds (None: not one of them)."""
        r, p, mapi = self.rng, self.pool, self.env.email.mapi
        cal = self.env.email.calendar
        objects = {"recips": ["mi_recipients", "mi_members"], "addr": ["mi_address", "mi_member"],
                   "members": ["mi_members", "mi_recipients"], "copts": ["mi_ics", "mi_options"],
                   "mmsg": ["mi_message", "mi_calendar"], "fuo": ["mi_options", "mi_ics"],
                   "attendees": ["mi_attendees", "mi_recipients"], "recurrence": ["mi_event", "mi_monthly"],
                   "zone": ["mi_zone", "mi_zone_info"], "rule": ["mi_rule", "mi_zone"],
                   "zrules": ["mi_zone_rules", "mi_members"], "pattern_m": ["mi_monthly", "mi_event"],
                   "users": ["mi_users", "mi_address"]}
        enums = {"asf": cal.AppointmentSaveFormat, "tsf": mapi.TaskSaveFormat, "nsf": mapi.NoteSaveFormat,
                 "intent": mapi.MapiCalendarClientIntent, "busy": mapi.MapiCalendarBusyStatus,
                 "dayposition": cal.recurrences.DayPosition, "zflags": mapi.MapiCalendarTimeZoneFlags,
                 "dow": mapi.MapiCalendarDayOfWeek, "ptype": mapi.MapiCalendarRecurrencePatternType,
                 "state": mapi.MapiCalendarState, "entrytype": mapi.MapiDistributionListEntryIdType,
                 "addrtype": mapi.MapiDistributionListContactAddressType, "tstatus": mapi.MapiTaskStatus,
                 "ownership": mapi.MapiTaskOwnership, "jflags": mapi.MapiJournalFlags,
                 "jstatus": mapi.MapiJournalDocumentStatus, "color": mapi.NoteColor}
        if t in objects:
            return r.choice([p[k] for k in objects[t]] + [None, "x", 5, [self.value()]])
        if t in enums:
            members = list(enums[t].__members__.values())
            return r.choice(members + [members[0] | members[-1], 1, None, mapi.MapiCalendarBusyStatus.BUSY,
                                       PyIntFlag.X, self.value()])
        return None

    def mapi_items_case(self):
        """One call into the MAPI items: the constructors and methods by their
        attempts (the calendar's six save attempts, the follow-up manager's
        static methods), the properties of every item kind (UInt16 and UInt32
        fields, enumerations converted inline, exact-type objects, bytes, a
        TimeSpan result), the member and rule collections' list protocol."""
        r, p, mapi = self.rng, self.pool, self.env.email.mapi

        def value_of(t):
            v = self.mapi_item_value(t)
            return self.typed(t) if v is None else v

        def typed_args(attempts):
            vals = [(k, value_of(t)) for k, t in r.choice(attempts)]
            if r.random() < 0.1 and vals:
                vals.pop(r.randrange(len(vals)))
            split = r.randrange(len(vals) + 1) if r.random() < 0.4 else len(vals)
            return [v for _, v in vals[:split]], dict(vals[split:])

        op = r.randrange(6)
        if op == 0:
            cls = getattr(mapi, r.choice(sorted(n for n in MAPI_ITEM_ATTEMPTS if n[0].isupper())))
            pos, kw = typed_args(MAPI_ITEM_ATTEMPTS[cls.__name__]) if r.random() < 0.8 else self.args(
                ["location", "subject", "email_address"])
            return self.call_desc(cls.__name__, pos, kw), lambda: cls(*pos, **kw)
        if op == 1:
            M = mapi.FollowUpManager
            name, target = r.choice([
                ("calendar_save", p["mi_calendar"].save), ("task_save", p["mi_task"].save),
                ("note_save", p["mi_note"].save), ("journal_save", p["mi_journal"].save),
                ("journal_save", p["mi_list"].save), ("from_v_todo", mapi.MapiTask.from_v_todo),
                ("from_string", mapi.MapiCalendarRecurrencePatternFactory.from_string),
                ("from_save_format", mapi.MapiCalendarSaveOptions.from_save_format),
                ("set_flag", M.set_flag), ("set_flag_for_recipients", M.set_flag_for_recipients),
                ("add_category", M.add_category), ("remove_voting_button", M.remove_voting_button),
                ("get_categories", M.get_categories), ("get_voting_buttons", M.get_voting_buttons),
                ("get_options", M.get_options), ("set_options", M.set_options)])
            pos, kw = typed_args(MAPI_ITEM_ATTEMPTS[name]) if r.random() < 0.8 else self.args(
                ["message", "stream", "file_path"])
            return self.call_desc("mapi." + name, pos, kw), lambda: target(*pos, **kw)
        if op in (2, 3):
            key = r.choice(sorted(MAPI_ITEM_PROPERTIES))
            obj = p[key]
            name = r.choice(sorted(MAPI_ITEM_PROPERTIES[key]))
            if r.random() < 0.3:
                return "%s.%s" % (key, name), lambda: getattr(obj, name)
            v = value_of(MAPI_ITEM_PROPERTIES[key][name]) if r.random() < 0.8 else self.value()
            if r.random() < 0.05:
                return "del %s.%s" % (key, name), lambda: delattr(obj, name)
            return "%s.%s = %s" % (key, name, short(v)), lambda: setattr(obj, name, v)
        if op == 4:
            key = r.choice(["mi_members", "mi_zone_rules"])
            coll = p[key]
            v = r.choice([p["mi_member"], p["mi_zone_info"], None, self.value()])
            k = r.randrange(5)
            if k == 0:
                return "%s.append(%s)" % (key, short(v)), lambda: (coll.append(v), len(coll) > 8 and coll.clear())
            if k == 1:
                i = self.index()
                return "%s[%s]" % (key, short(i)), lambda: coll[i]
            if k == 2:
                return "%s.contains(%s)" % (key, short(v)), lambda: coll.contains(v)
            if k == 3:
                return "list(%s)" % key, lambda: (list(coll), coll.length)
            return "%s.pop()" % key, lambda: coll.pop()
        holder = r.choice([mapi.MapiCalendarSaveOptions, mapi.FollowUpManager,
                           mapi.MapiCalendarRecurrencePatternFactory, mapi.MapiCalendarWeeklyRecurrencePattern])
        name = r.choice(["default_ics", "default_msg", "_is_assignable", "_cast_as", "_cast_to", "_reinterpret_obj"])
        if name.startswith("_"):
            v = r.choice([p["mi_monthly"], p["mi_calendar"], None, self.value()])
            fn = getattr(holder, name)
            return "%s.%s(%s)" % (holder.__name__, name, short(v)), lambda: fn(v)
        return "%s.%s" % (holder.__name__, name), lambda: getattr(holder, name)

    def make_lists(self):
        probe, T, p = self.env.probe, self.list_types, self.pool
        p["l_str"] = probe.wrap_collection(probe.new_generic_collection(0, ["c", "a", "b"]), T["str"])
        p["l_obj"] = probe.wrap_collection(probe.new_generic_collection(3, [1, "x", 2.5, None]), T["obj"])
        p["l_dates"] = probe.wrap_collection(probe.new_generic_collection(2, [621355968000000000]), T["dates"])
        p["l_longs"] = probe.wrap_collection(probe.new_generic_collection(4, [1, 2 ** 40]), T["longs"])
        p["l_list"] = probe.wrap_collection(probe.new_generic_collection(0, ["p", "q"]), T["list"])
        # a .NET CalendarDay[] (an enumeration element type)
        p["l_days"] = probe.wrap_collection(self.env.new_library(b"Kavrin.Email.Calendar.Recurrences.CalendarDay",
                                                                 None, b"1,7,10", 2),
                                            self.env.generic._ArrayWrapper_91518E67)
        p["l_array"] = probe.wrap_collection(probe.new_generic(0, ["s", "t", "u"]), T["array"])
        e = self.env.email
        p["l_addrs"] = e.MailAddressCollection()
        p["l_addrs"].extend([e.MailAddress("a@example.org"), e.MailAddress("b@example.org")])
        p["l_msgs"] = e.MailMessageCollection()
        p["l_msgs"].append(e.MailMessage())
        fx = self.env.fixture
        p["l_numbers"] = fx.ShapeNumbers()
        p["l_numbers"].extend([3, -2 ** 31, 2 ** 31 - 1])
        p["l_shape_dates"] = fx.ShapeDates()
        p["l_shape_dates"].append(datetime.datetime(2020, 1, 2))
        cal = e.calendar
        when = datetime.datetime(2020, 1, 1)
        p["l_appts"] = cal.AppointmentCollection()
        p["l_appts"].extend([cal.Appointment("a", when, when, None, None), cal.Appointment("b", when, when, None, None)])
        p["l_rules"] = cal.recurrences.CalendarRecurrence().r_rules
        p["l_rules"].append(cal.recurrences.RecurrenceRule())
        p["l_attendees"] = cal.ReminderAttendeeCollection()
        p["l_attendees"].append(cal.ReminderAttendee("x@example.org"))
        p["l_numbers_cal"] = cal.recurrences.RecurrenceRule().by_month_day
        p["l_numbers_cal"].extend([1, -1, 31])
        p["l_dates_cal"] = cal.recurrences.CalendarRecurrence().ex_dates
        p["l_dates_cal"].append(datetime.datetime(2020, 1, 2))
        p["l_images"] = p["amp_carousel"].images
        del p["l_images"][:]
        p["l_images"].append(p["amp_image"])
        p["l_fields"] = p["amp_form"].fieldset
        del p["l_fields"][:]
        p["l_sections"] = p["amp_accordion"].sections
        del p["l_sections"][:]
        p["l_sections"].append(p["amp_section"])
        p["l_appenders"] = e.tools.logging.AppenderCollection()    # a collection over an interface element
        p["l_appenders"].extend([e.tools.logging.NullAppender(), None])
        msg = e.mapi.msg
        p["l_msg_props"] = msg.MessageObjectPropertiesCollection()
        p["l_msg_props"].append(msg.MessageObjectProperty(2, msg.MapiPropertyFlags.WRITABLE, "v"))

    # ---- values ----
    def text(self, depth=0):
        r = self.rng
        n = r.choice([0, 1, 1, 2, 3, 5])
        s = "".join(r.choice(STR_PIECES) for _ in range(n))
        if r.random() < 0.05:
            s = s * r.choice([100, 1000])
        return s

    def value(self, depth=0):
        r = self.rng
        k = r.randrange(24)
        if k < 3:
            v = r.choice(INT_EDGES)
            if r.random() < 0.3:
                v = -v
            if r.random() < 0.2:
                v = r.getrandbits(r.choice([8, 31, 32, 63, 64, 65, 100, 1000])) * r.choice([1, -1])
            return v
        if k == 3:
            return r.choice([True, False, MyInt(7), MyInt(2 ** 70)])
        if k == 4:
            return r.choice(FLOAT_EDGES) if r.random() < 0.7 else r.uniform(-1e10, 1e10)
        if k < 8:
            s = self.text()
            return MyStr(s) if r.random() < 0.05 else s
        if k == 8:
            return bytes(r.getrandbits(8) for _ in range(r.choice([0, 1, 4, 16])))
        if k == 9:
            return bytearray(r.getrandbits(8) for _ in range(r.choice([0, 1, 4, 16])))
        if k == 10:
            return self.memoryview()
        if k == 11 and depth < 2:
            return [self.value(depth + 1) for _ in range(r.choice([0, 1, 2, 3]))]
        if k == 12 and depth < 2:
            return tuple(self.value(depth + 1) for _ in range(r.choice([0, 1, 2])))
        if k == 13 and depth < 2:
            return {self.text(): self.value(depth + 1) for _ in range(r.choice([0, 1, 2]))}
        if k == 14:
            return None
        if k in (15, 16):
            return r.choice(self.enum_members)
        if k in (17, 18, 19):
            return self.pool[r.choice(sorted(self.pool))]
        if k == 20:
            return r.choice([datetime.datetime(2020, 5, 17, 8, 30), datetime.datetime(1, 1, 1),
                             datetime.datetime(9999, 12, 31, 23, 59, 59, 999999),
                             datetime.datetime(2020, 1, 1, tzinfo=datetime.timezone.utc),
                             datetime.datetime(2020, 1, 1, tzinfo=datetime.timezone(datetime.timedelta(hours=-13))),
                             datetime.date(2020, 1, 1), datetime.timedelta(seconds=90),
                             datetime.timedelta(days=-999999999), datetime.timedelta.max, datetime.time(1, 2)])
        if k == 21:
            return r.choice([RaisingIndex(), HugeIndex(), RaisingEq(), BadIter(), LyingLen(),
                             RaisingStr("rs"), object(), type, int, self.env.email.MailAddress,
                             self.env.fixture.OverloadSample, self.env.email.MailPriority, 1j, Ellipsis,
                             NotImplemented, frozenset([1]), {1, 2}, range(3), iter([1, 2]), len])
        if k == 22:
            return r.choice(self.enum_classes)
        return r.choice([None, 0, "", b"", "a", 1.0])

    def memoryview(self):
        r = self.rng
        data = bytes(r.getrandbits(8) for _ in range(r.choice([0, 1, 8, 24])))
        k = r.randrange(7)
        if k == 0:
            return memoryview(data)
        if k == 1:
            return memoryview(bytearray(data))[::2]                      # non-contiguous
        if k == 2:
            return memoryview(bytearray(data))[::-1]
        if k == 3:
            m = memoryview(bytearray(data))
            m.release()                                                  # released
            return m
        if k == 4:
            return memoryview(array.array("i", [1, -2, 3]))              # items of 4 bytes
        if k == 5 and len(data) == 24:
            return memoryview(data).cast("B", [4, 6])                    # two dimensions
        if k == 6 and len(data) == 24:
            return memoryview(data).cast("d")[::2]
        return memoryview(data)[1:]

    # ---- the calls ----
    def args(self, keywords):
        """Random positional and keyword arguments; keywords mixes the real
        keyword names with bogus ones."""
        r = self.rng
        pos = [self.value() for _ in range(r.choice([0, 0, 1, 1, 2, 2, 3, 4, 5]))]
        kw = {}
        if r.random() < 0.35:
            names = list(keywords) + ["bogus", "self", "name", "value"]
            for _ in range(r.choice([1, 1, 2, 3])):
                kw[r.choice(names)] = self.value()
        return pos, kw

    def typed(self, t):
        """A value of roughly the declared type t, often at an edge."""
        r, e, fx = self.rng, self.env.email, self.env.fixture
        if r.random() < 0.2:
            return self.value()
        if t == "str":
            return self.text() if r.random() < 0.9 else None
        if t in ("int32", "int64"):
            return r.choice(INT_EDGES) * r.choice([1, -1])
        if t == "bool":
            return r.choice([True, False])
        if t == "float":
            return r.choice(FLOAT_EDGES + [1, 2 ** 70, -7])
        if t == "dt":
            return r.choice([datetime.datetime(2020, 5, 17, 8, 30), datetime.datetime(1, 1, 1),
                             datetime.datetime(9999, 12, 31, 23, 59, 59, 999999),
                             datetime.datetime(2020, 1, 1, tzinfo=datetime.timezone.utc)])
        if t == "span":
            return r.choice([datetime.timedelta(0), datetime.timedelta.max, datetime.timedelta.min,
                             datetime.timedelta(microseconds=-1), datetime.timedelta(days=10675199, seconds=10000)])
        if t == "sample":
            return r.choice([self.pool["sample"], None, self.pool["plain"], self.pool["mail"]])
        if t == "flags":
            return r.choice(list(fx.SampleFlags.__members__.values()) + [fx.SampleFlags.FIRST | fx.SampleFlags.TOP,
                                                                        e.MailPriority.HIGH, PyFlag.A])
        if t == "bytes":
            return r.choice([b"", b"cert", bytearray(b"ab"), self.memoryview(), array.array("i", [1, 2]), None,
                             "cert", memoryview(b"abc")[::2]])
        if t == "bytes_list":
            return r.choice([[b"a", b"b"], [bytearray(b"a")], [], [None], [b"a", 1], (b"a",), [self.memoryview()],
                             iter([b"a"]), BadIter(), LyingLen(), None, b"ab"])
        if t == "stream":
            return r.choice(self.streams())
        kinds = self.kind_value(t)
        if kinds is not None:
            return kinds[0]
        if t == "mail":
            return r.choice([self.pool["mail"], self.pool["mail2"], self.pool["imail"], None, "u@example.org",
                             self.pool["msg"]])
        if t == "addrs":
            return r.choice([self.pool["l_addrs"], e.MailAddressCollection(), None, [self.pool["mail"]],
                             self.pool["l_msgs"], self.pool["l_str"]])
        if t == "addr_list":
            return r.choice([[self.pool["mail"], self.pool["mail2"]], [], [None], ["a@x"], (self.pool["mail"],),
                             iter([self.pool["mail"]]), BadIter(), LyingLen(), self.pool["l_addrs"]])
        if t == "priority":
            return r.choice(list(e.MailPriority.__members__.values()) + list(e.MailSensitivity.__members__.values())
                            + [e.DeliveryNotificationOptions.ON_SUCCESS | e.DeliveryNotificationOptions.DELAY, 1,
                               PyIntEnum.ONE])
        if t in ("calobj", "pattern"):
            keys = ["appt", "task", "reminder", "trigger", "duration", "attendee", "attachment", "ics", "ics2",
                    "msgopt", "loadopt", "fmtopt", "rule", "byday", "recurrence", "mail"]
            if t == "pattern":
                keys = ["daily", "weekly", "yearly", "rule", "appt"]
            return r.choice([self.pool[k] for k in keys] + [None])
        if t == "calenum":
            return r.choice([r.choice(list(cls.__members__.values())) for cls in self.cal_enums] + [0, 1, -1, None])
        if t == "cal_days":
            day = self.env.email.calendar.recurrences.CalendarDay
            return r.choice([[d] for d in day.__members__.values()] + [
                self.pool["l_days"], [], (1,), None, "MONDAY", day.MONDAY, BadIter(), LyingLen()])
        if t == "cal_numbers":
            return r.choice([[1, 2], (3,), [], [2 ** 31], ["1"], [None], self.pool["l_numbers_cal"], range(3), None, "12",
                             iter([1]), BadIter(), LyingLen()])
        if t == "cal_list":
            return r.choice([[self.pool["appt"]], (self.pool["appt"], None), [], [1], self.pool["l_appts"],
                             iter([self.pool["appt"]]), BadIter(), LyingLen(), None, "text"])
        if t in ("component", "section_header", "section_value", "message"):
            return r.choice([self.pool["amp_image"], self.pool["amp_anim"], self.pool["amp_form"], None, "x",
                             self.pool["amp_section"], self.pool["amp_header"], self.pool["amp_value"],
                             self.pool["msg"], self.pool["amp_msg"]])
        if t == "messages":
            return r.choice([[self.pool["msg"], self.pool["amp_msg"]], [], None, [None], ["m"], "ab",
                             (self.pool["msg"],), BadIter(), LyingLen(), self.pool["l_msgs"]])
        if t == "save_options":
            return r.choice([self.pool["save_options"], None, self.pool["mail"], "o"])
        if t in ("layout", "carousel_type", "form_method", "form_target", "header_type"):
            amp = e.amp
            return r.choice(list(amp.LayoutType) + list(amp.FormTarget) + list(amp.FormMethod) + [
                amp.LayoutType.NODISPLAY | amp.LayoutType.FIXED, amp.SectionHeaderType.HEADER, amp.SectionHeaderType.H1,
                amp.CarouselType.SLIDES, 1, None])
        if t == "fmt":
            return r.choice([self.pool["sfmt"], self.pool["dfmt"], None, self.pool["file_app"], 5])
        if t == "app":
            return r.choice([self.pool["file_app"], None, self.pool["sfmt"], "x"])
        if t == "apps":
            return r.choice([[self.pool["file_app"], None], [self.pool["entry"]], (self.pool["file_app"],), None,
                             [5], "ab", iter([self.pool["file_app"]]), self.pool["l_appenders"]])
        if t == "status":
            return r.choice(list(e.ParticipationStatus.__members__.values()) + [e.MailPriority.LOW, 1, PyIntEnum.ONE])
        c = e.clients
        if t == "secopt":
            return r.choice(list(c.SecurityOptions.__members__.values()) + [c.SecurityOptions.NONE | 8, 4, None,
                                                                          c.SocksVersion.SOCKS_V5])
        if t == "socks":
            return r.choice(list(c.SocksVersion.__members__.values()) + [5, None, c.HttpAuthenticationMethods.BASIC])
        if t == "toktype":
            return r.choice(list(c.TokenType.__members__.values()) + [1, None])
        if t == "provider":
            return r.choice([self.pool["token_provider"], self.pool["itoken"], None, self.pool["mail"], "p"])
        if t == "conn":
            return r.choice([None, self.pool["connection"], self.pool["pipelining"], "c"])
        return self.value()

    def kind_value(self, t):
        """(value,) of one of KindSample's kinds, or None for another type."""
        r, fx, p = self.rng, self.env.fixture, self.pool
        if t == "guid":
            return (r.choice([uuid.UUID(int=r.getrandbits(128)), uuid.UUID(int=0), None, "x", b"\0" * 16]),)
        if t == "single":
            return (r.choice(FLOAT_EDGES + [3.4e38, 3.5e38, 1e-46, 1, True]),)
        if t in ("int16", "uint16", "uint32"):
            return (r.choice(INT_EDGES + [65535, 65536, 2 ** 32 - 1, 2 ** 32, -32769, -1]) * r.choice([1, 1, -1]),)
        if t == "decimal":
            return (r.choice([decimal.Decimal("1.5"), decimal.Decimal("-0"), decimal.Decimal("NaN"),
                              decimal.Decimal("Infinity"), decimal.Decimal("7.9228162514264337593543950336E28"),
                              decimal.Decimal("1E-40"), decimal.Decimal("1E+999999999"),
                              decimal.Decimal("1.5").as_tuple(), 1.5, 3, None]),)
        if t == "nbool":
            return (r.choice([None, True, False, 1, 0.0]),)
        if t == "ndt":
            return (r.choice([None, datetime.datetime(2020, 1, 1), datetime.datetime(1, 1, 1, tzinfo=datetime.timezone.utc),
                              datetime.date(2020, 1, 1), "2020", 5]),)
        if t == "nint32":
            return (r.choice([None, 0, -1, 2 ** 31, True, 1.5]),)
        if t == "holder":
            return (r.choice([[], [None], [self.value()], [self.value(), "rest"], (), [p["kinds"]], None,
                              type("Sub", (list,), {})(), [uuid.UUID(int=5)], [fx.SampleFlags.FIRST],
                              [datetime.datetime(2020, 1, 1)]]),)
        if t == "guids":
            return (r.choice([[uuid.UUID(int=5)], (uuid.UUID(int=1), uuid.UUID(int=2)), [], None, [None], ["x"], "abc",
                              iter([uuid.UUID(int=3)]), {uuid.UUID(int=4)}, BadIter(), 5]),)
        if t == "strs":
            return (r.choice([[], ["a", None], "abc", ("a",), iter(["a"]), None, BadIter(), LyingLen(),
                              PyFlag.A | PyFlag.B, p["l_str"], p["l_list"], {"k": 1}, 5]),)
        mapi = self.env.email.mapi
        if t in ("pd", "prop", "mprop", "provider"):
            return (r.choice([p["pd_tag"], p["pd_lid"], p["mapi_prop"], p["mapi_named"], p["mapi_coll"],
                              p["mapi_provider"], p["msg_prop"], None, 5, "x"]),)
        if t in ("dtype", "mtype", "mtypes", "mflags", "mload", "msave"):
            return (r.choice(list(mapi.PropertyDataType.__members__.values())[:5] + [
                mapi.MapiPropertyType.UNICODE, mapi.msg.MapiType.UNICODE, mapi.msg.MapiPropertyFlags.READABLE,
                mapi.msg.MessageObjectLoadFormat.MSG, mapi.msg.MessageObjectSaveFormat.MSG, 31, None]),)
        if t in ("mfmt", "mbody"):
            return (r.choice([mapi.OutlookMessageFormat.UNICODE, mapi.BodyContentType.HTML,
                              mapi.MapiMessageFlags.READ | mapi.MapiMessageFlags.UNSENT, mapi.MapiRecipientType.TO,
                              1, None, self.value()]),)
        if t == "mmsg":
            return (r.choice([p["mapi_msg"], p["mapi_conv"], p["mail"] if "mail" in p else None, None, 5, "x",
                              p["msg_obj"]]),)
        if t == "anyenum":
            return (r.choice([p["enum_value"], None, PyFlag.A, fx.SampleFlags.FIRST, 5, self.value()]),)
        if t in ("csave", "cload", "csopt", "photofmt", "pcoll"):
            pi = self.env.email.personalinfo
            return (r.choice([mapi.ContactSaveFormat.MSG, pi.ContactLoadFormat.V_CARD, p["c_options"],
                              mapi.MapiContactSaveOptions.default, mapi.MapiContactPhotoImageFormat.UNDEFINED,
                              p["mapi_coll"], p["c_contact"], 2, -1, None, "x"]),)
        return None

    def kind_case(self):
        """A call of KindSample: a method, a property set or read, a static."""
        r, fx, k = self.rng, self.env.fixture, self.pool["kinds"]
        x = r.random()
        if x < 0.08:   # the argument converters of the library element types' arrays and enumerable
            conv = r.choice(["array_91518E67", "array_7B89BA98", "array_42470C9A", "iterable_5A85320B"])
            v = self.typed("strs") if r.random() < 0.3 else r.choice([[self.value(), self.value()], self.value(),
                                                                    [self.env.fixture.SampleFlags.FIRST]])
            probe = self.env.probe
            return "library_element_arg(%r, %s)" % (conv, short(v)), lambda: probe.library_element_arg(conv, v)
        if x < 0.6:
            name = r.choice(sorted(n for n in ATTEMPTS if hasattr(k, n) and n not in ("stamp",)) + ["stamp"])
            fn = getattr(k, name)
            pos, kw = self.typed_args(ATTEMPTS[name]) if r.random() < 0.8 else self.args(["tag", "value"])
            return self.call_desc("KindSample." + name, pos, kw), lambda: fn(*pos, **kw)
        if x < 0.9:
            name = r.choice(sorted(KIND_PROPERTIES))
            if r.random() < 0.3:
                return "kinds.%s" % name, lambda: getattr(k, name)
            v = self.typed(KIND_PROPERTIES[name]) if r.random() < 0.8 else self.value()
            return "kinds.%s = %s" % (name, short(v)), lambda: setattr(k, name, v)
        name = r.choice(sorted(KIND_STATICS) + ["MEETING", "default_ratio", "epoch"])
        if name.startswith("set_"):
            fn, v = getattr(fx.KindSample, name), self.typed(KIND_STATICS[name])
            return "KindSample.%s(%s)" % (name, short(v)), lambda: fn(v)
        return "KindSample.%s" % name, lambda: getattr(fx.KindSample, name)

    def streams(self):
        """Values for Stream parameters: .NET streams (open, closed, the probe's copy
        of the wrapper type), Python binary streams (open, closed), a text stream."""
        p = self.pool
        closed = io.BytesIO(b"z")
        closed.close()
        return [p["sw"], p["closed_sw"], p["stream"], p["closed_stream"], p["bytesio"], p["closed_bytesio"], closed,
                io.BufferedReader(io.BytesIO(b"abc")), io.StringIO("text"), None, p["mail"], p["iterable"]]

    def typed_args(self, attempts):
        """Arguments shaped like one of the attempts [(keyword, type), ...]: the types roughly
        right, some trailing ones as keywords, sometimes one too many or too few."""
        r = self.rng
        params = r.choice(attempts)
        vals = [(k, self.typed(t)) for k, t in params]
        x = r.random()
        if x < 0.1 and vals:
            vals.pop(r.randrange(len(vals)))
        elif x < 0.2:
            vals.append(("extra", self.value()))
        split = r.randrange(len(vals) + 1) if r.random() < 0.4 else len(vals)
        pos = [v for _, v in vals[:split]]
        kw = dict(vals[split:])
        return pos, kw

    def pick_case(self):
        """(description, thunk) of one random call."""
        r = self.rng
        e, fx, p = self.env.email, self.env.fixture, self.pool
        kind = r.randrange(26)
        if kind == 24:  # the contacts and the MAPI contact
            return self.contacts_case()
        if kind == 25:  # the storage modules
            return self.storage_case()
        if kind in (15, 16):   # the value kinds of KindSample
            return self.kind_case()
        if kind in (17, 18):   # the calendar and the recurrences
            return self.calendar_case()
        if kind in (20, 21):   # the clients
            return self.client_case()
        if kind == 22:  # the tools modules
            return self.tools_case()
        if kind == 23 and r.random() < 0.5:    # the MAPI items
            return self.mapi_items_case()
        if kind == 23:  # the MAPI property model and the MSG object model
            return self.mapi_case()
        if kind == 0:   # constructors
            cls, keys = r.choice([
                (e.MailAddress, ["address", "display_name", "display_name_encoding", "ignore_smtp_check"]),
                (e.MailAddress, ["address", "display_name", "display_name_encoding", "ignore_smtp_check"]),
                (e.ObjectIdentifier, []), (e.MailboxInfo, []), (e.HeaderType, []), (e.BuildVersionInfo, []),
                (fx.OverloadSample, ["name", "count", "is_flag"]), (fx.OverloadSample, ["name", "count", "is_flag"]),
                (fx.PlainSample, []), (e.IMailAddress, []),
                (e.MailMessage, ["from_address", "to", "subject", "body"]),
                (e.MailMessage, ["from_address", "to", "subject", "body"]),
                (e.MailMessageCollection, []), (e.MailAddressCollection, []), (e.IMessage, [])])
            attempts = ATTEMPTS.get(cls.__name__)
            if attempts and r.random() < 0.6:
                pos, kw = self.typed_args(attempts)
            else:
                pos, kw = self.args(keys)
            return self.call_desc(cls.__name__, pos, kw), lambda: cls(*pos, **kw)
        if kind == 1:   # property setters of instances
            obj_key, names = r.choice([
                ("mail", ["display_name", "participation_status", "user", "host", "address",
                          "original_address_string", "count", "id"]),
                ("mail2", ["display_name", "participation_status"]),
                ("imail", ["display_name", "address"]),
                ("oid", ["ews_id", "web_dav_id", "google_id"]),
                ("mbox", ["sequence_number", "unique_id"]),
                ("sample", ["name", "count", "flag", "when", "partner", "ratio", "label", "flags", "wide", "small",
                            "peer", "default_name", "INSTANCES"]),
                ("plain", ["label"]),
                ("header", ["subject", "to", "bogus"]),
                ("build", ["PRODUCT", "PRODUCT_MAJOR", "RELEASE_DATE"]),
                ("msg", MESSAGE_PROPERTIES), ("msg", MESSAGE_PROPERTIES),
                ("shape_ext", ["token", "timeout", "fetch"]), ("shape_derived", ["title", "extra", "save"]),
                ("shape_item", ["tag"]),
                ("imsg", ["subject", "body", "html_body", "date", "to", "from_address", "body_type"])])
            obj, name = p[obj_key], r.choice(names)
            v = self.typed(PROPERTY_TYPES.get(name, "any")) if r.random() < 0.5 else self.value()
            if r.random() < 0.1:
                return "del %s.%s" % (obj_key, name), lambda: delattr(obj, name)
            return "%s.%s = %s" % (obj_key, name, short(v)), lambda: setattr(obj, name, v)
        if kind == 2:   # static attributes set on the class
            cls, names = r.choice([
                (fx.OverloadSample, ["default_name", "INSTANCES"]),
                (e.BuildVersionInfo, ["PRODUCT", "ASSEMBLY_VERSION", "PRODUCT_MAJOR", "RELEASE_DATE"]),
                (e.HeaderType, ["subject", "to", "sensitivity", "x_mailer"])])
            name, v = r.choice(names), self.value()
            return "%s.%s = %s" % (cls.__name__, name, short(v)), lambda: setattr(cls, name, v)
        if kind in (3, 4):   # methods of the fixture
            o = p["sample"]
            target, keys = r.choice([
                (o.describe, ["text", "number", "value", "when", "span"]),
                (fx.OverloadSample.combine, ["first", "second", "value"]),
                (o.reset, []), (fx.OverloadSample.stamp, ["ratio"]), (o.pick, ["flags", "number"]),
                (fx.OverloadSample.set_default_name, ["value", "name"]),
                (fx.OverloadSample.describe, ["text", "number", "self"])])
            attempts = ATTEMPTS.get(target.__name__)
            if attempts and r.random() < 0.6:
                pos, kw = self.typed_args(attempts)
            else:
                pos, kw = self.args(keys)
            if target is fx.OverloadSample.describe and r.random() < 0.5:
                pos = [o] + pos
            return self.call_desc("OverloadSample." + target.__name__, pos, kw), lambda: target(*pos, **kw)
        if kind == 5:   # the built-ins of the wrapper classes
            cls = r.choice([e.MailAddress, e.ObjectIdentifier, e.MailboxInfo, e.HeaderType, e.BuildVersionInfo,
                            e.IMailAddress, fx.OverloadSample, fx.PlainSample, fx.ISampleMarked,
                            self.env.interop._IterableWrapper, self.env.interop._StreamWrapper,
                            self.list_types["str"], self.list_types["array"], e.MailMessage, e.IMessage,
                            e.MailMessageCollection, e.MailAddressCollection, e.calendar.Appointment,
                            e.calendar.AppointmentCollection, e.calendar.Task, e.calendar.IcsSaveOptions,
                            e.calendar.AppointmentReminder, e.calendar.recurrences.RecurrencePattern,
                            e.calendar.recurrences.DailyRecurrencePattern, e.calendar.recurrences.ByDayCollection,
                            e.mapi.MapiProperty, e.mapi.MapiPropertyCollection, e.mapi.INamedPropertyTagProvider,
                            e.mapi.PropertyDescriptor, e.mapi.MapiAttachmentPropertyStream, e.mapi.msg.MessageObject,
                            e.mapi.msg.MapiGuidConstants, e.mapi.msg.IMessageObjectPropertyContainer])
            name = r.choice(["_cast_as", "_cast_to", "_is_assignable", "_reinterpret_obj", "_type_of",
                             "_cast_from", "get_type"])
            pos, kw = self.args(["obj", "value", "type"])
            if name in ("_cast_from", "get_type") and r.random() < 0.7:
                inst = self.value() if r.random() < 0.3 else self.instance_of(cls)
                fn = getattr(cls, name)
                return (self.call_desc("%s.%s" % (cls.__name__, name), [inst] + pos, kw),
                        lambda: fn(inst, *pos, **kw))
            fn = getattr(cls, name, None)
            if fn is None:
                return "%s.%s" % (cls.__name__, name), lambda: getattr(cls, name)
            return self.call_desc("%s.%s" % (cls.__name__, name), pos, kw), lambda: fn(*pos, **kw)
        if kind == 6:   # the built-ins of the enumerations
            holder = r.choice(self.enum_classes + self.enum_members[:len(self.enum_members) - 6])
            name = r.choice(["get_type", "_as_uni_enum", "_type_of", "_cast_to", "_cast_as", "_is_assignable",
                             "_reinterpret_obj", "_cast_from"])
            fn = getattr(holder, name)
            pos, kw = self.args(["obj", "value"])
            return self.call_desc("%r.%s" % (holder, name), pos, kw), lambda: fn(*pos, **kw)
        if kind in (7, 8, 9):   # the generic list wrappers
            return self.list_case()
        if kind in (12, 13):   # the methods of MailMessage, IMessage and MailAddressCollection
            m, MM = p["msg"], e.MailMessage
            name, target, keys = r.choice([
                ("save", m.save, ["file_name", "stream"]), ("save", m.save, ["file_name", "stream"]),
                ("load", MM.load, ["file_name", "stream"]),
                ("check_signature", MM.check_signature, ["file_name", "stream"]),
                ("check_signature()", m.check_signature, []),           # the instance form: no parameters
                ("attach_signature", m.attach_signature, ["certificate", "detached"]),
                ("decrypt", m.decrypt, ["certificate"]), ("encrypt", m.encrypt, ["certificate", "certificates"]),
                ("import_from_stream", m.import_from_stream, ["stream"]), ("clone", m.clone, []),
                ("recompose_tnef_content", m.recompose_tnef_content, []),
                ("set_html_body", m.set_html_body, ["value", "detect_encoding"]),
                ("get_html_body_text", m.get_html_body_text, ["show_url"]),
                ("create_read_receipt", m.create_read_receipt, ["from_address", "body_text"]),
                ("remove_signature", m.remove_signature, []), ("save", p["imsg"].save, ["file_name", "stream"]),
                ("add_range", p["l_addrs"].add_range, ["addresses"]), ("add", p["l_addrs"].add, ["addresses"]),
                ("__iter__", MM.__iter__, [])])
            if name == "__iter__":
                obj = r.choice([m, p["mail"], None, self.value()])
                return "list(MailMessage.__iter__(%s))" % short(obj), lambda: list(MM.__iter__(obj))
            attempts = ATTEMPTS.get(name)
            if attempts and r.random() < 0.7:
                pos, kw = self.typed_args(attempts)
            else:
                pos, kw = self.args(keys)
            return self.call_desc("MailMessage." + name, pos, kw), lambda: target(*pos, **kw)
        if kind == 14:  # the fixture's shapes
            return self.shape_case()
        if kind == 19:  # the AMP model and the spam filter
            return self.amp_case()
        if kind == 10:  # item reads through the indexer, object slots
            a, v = p[r.choice(["mail", "mail2"])], self.value()
            op = r.randrange(3)
            if op == 0:
                return "mail[%s]" % short(v), lambda: a[v]
            if op == 1:
                return "mail == %s" % short(v), lambda: (a == v, a != v)
            return "hash/str/repr(mail)", lambda: (hash(a), str(a), repr(a))
        # streams
        s = p[r.choice(["stream", "closed_stream"])]
        name = r.choice(["read", "readinto", "write", "seek", "tell", "readline", "readlines", "truncate",
                         "flush", "writelines", "readable", "seekable", "writable"])
        fn = getattr(s, name, None)
        pos, kw = self.args(["size", "b", "offset", "whence"])
        if fn is None:
            return "stream.%s" % name, lambda: getattr(s, name)
        return self.call_desc("stream." + name, pos, kw), lambda: fn(*pos, **kw)

    def calendar_case(self):
        """A constructor, method, static method or property of the calendar's
        and the recurrences' types, with arguments shaped like its attempts."""
        r, p = self.rng, self.pool
        cal = self.env.email.calendar
        rec = cal.recurrences
        op = r.randrange(3)
        if op == 0:      # constructors
            name = r.choice(sorted(n for n in CAL_ATTEMPTS if "." not in n) + ["AppointmentSaveOptions",
                            "RecurrencePattern", "ByDay", "Task", "AppointmentReminder", "RecurrenceRule"])
            cls = getattr(cal, name, None) or getattr(rec, name)
            attempts = CAL_ATTEMPTS.get(name, [[]])
            pos, kw = self.typed_args(attempts) if r.random() < 0.7 else self.args([k for a in attempts for k, _ in a])
            return self.call_desc(name, pos, kw), lambda: cls(*pos, **kw)
        if op == 1:      # methods and static methods
            objects = {"Appointment": p["appt"], "CalendarWriter": p["writer"], "Task": p["task"],
                       "CalendarRecurrence": p["recurrence"], "ByDayCollection": p["rule"].by_day,
                       "ByNumberCollection": p["l_numbers_cal"],
                       "RecurrenceRuleCollection": p["l_rules"]}
            name = r.choice(sorted(n for n in CAL_ATTEMPTS if "." in n) + [
                "Appointment.get_appointment_html", "Appointment.reset_time_zone", "Appointment.cancel_appointment",
                "Task.request", "CalendarReader.next_event", "CalendarRecurrence.toi_calendar",
                "AppointmentFormattingOptions.create_as_html"])
            owner, method = name.split(".")
            target = getattr(objects.get(owner) or getattr(cal, owner, None) or getattr(rec, owner), method)
            if owner == "CalendarReader":
                target = p["reader"].next_event
            attempts = CAL_ATTEMPTS.get(name, CAL_ATTEMPTS.get("Appointment.request_apointment"))
            pos, kw = self.typed_args(attempts) if r.random() < 0.7 else self.args([k for a in attempts for k, _ in a])
            return self.call_desc(name, pos, kw), lambda: target(*pos, **kw)
        key = r.choice(sorted(CAL_OBJECTS))   # properties
        obj, name = p[key], r.choice(CAL_OBJECTS[key])
        t = CAL_PROPERTY_TYPES.get(name, PROPERTY_TYPES.get(name, "calenum"))
        v = self.typed(t) if r.random() < 0.6 else self.value()
        if r.random() < 0.1:
            return "del %s.%s" % (key, name), lambda: delattr(obj, name)
        if r.random() < 0.2:
            return "%s.%s" % (key, name), lambda: getattr(obj, name)
        return "%s.%s = %s" % (key, name, short(v)), lambda: setattr(obj, name, v)
    def tools_case(self):
        """One call into the tools modules: constructors and methods with
        several attempts (the date-time attempt Formatter's host serves, the
        by-reference result of validate, the argument-only and any-enumeration
        kinds), property sets, the MailQuery element's full list table."""
        r, e, p = self.rng, self.env.email, self.pool
        t = e.tools
        op = r.randrange(5)
        if op == 0:
            cls = r.choice([t.logging.FileAppender, t.logging.LogEntry, t.search.MailQuery, t.merging.TemplateEngine,
                            t.verifications.ValidationResult, t.logging.SimpleFormatter, t.logging.StandardFormatter,
                            t.search.MailQueryBuilder, t.verifications.MailServerValidatingEventArgs,
                            t.logging.AppenderCollection, t.ForwardMessageBuilder, t.logging.Appender])
            attempts = ATTEMPTS.get(cls.__name__)
            pos, kw = self.typed_args(attempts) if attempts and r.random() < 0.7 else self.args(
                ["file_name", "message", "header", "mail", "mailaddress", "query_string", "default_encoding"])
            return self.call_desc(cls.__name__, pos, kw), lambda: cls(*pos, **kw)
        if op in (1, 2):
            name, target = r.choice([
                ("validate", p["validator"].validate), ("format", p["dfmt"].format), ("format", p["sfmt"].format),
                ("create_logger", t.logging.LoggerManager.create_logger), ("write_if", p["logger"].write_if),
                ("append", p["file_app"].append), ("contains", p["sfield"].contains), ("before", p["dfield"].before),
                ("equals", p["bfield"].equals), ("detect_file_format", t.FileFormatUtil.detect_file_format),
                ("not_in", p["efield"].not_in), ("matches", p["efield"].equals),
                ("add", p["l_appenders"].add), ("add_range", p["l_appenders"].add_range),
                ("build_response", p["reply"].build_response),
                ("set_default_formatter", t.logging.Formatter.set_default_formatter)])
            attempts = ATTEMPTS.get(name)
            if attempts and r.random() < 0.7:
                pos, kw = self.typed_args(attempts)
            else:
                pos, kw = self.args(["value", "values", "entry", "datatime", "name", "msg", "result", "log_entry"])
            return self.call_desc("tools." + name, pos, kw), lambda: target(*pos, **kw)
        if op == 3:
            key, names = r.choice([
                ("entry", ["message", "binary_data_message", "event_id", "severity", "time_stamp", "error_messages"]),
                ("logger", ["severity", "appenders", "name"]), ("file_app", ["formatter", "use_date", "file_name"]),
                ("validator", ["dns_servers", "timeout"]), ("vresult", ["return_code", "message"]),
                ("reply", ["addition_mode", "sender", "reply_all", "response_text"])])
            obj, name, v = p[key], r.choice(names), self.value()
            return "%s.%s = %s" % (key, name, short(v)), lambda: setattr(obj, name, v)
        # .NET changes a Python list of queries through the element's full table
        env = self.env
        lst = [p["query"], None, self.value()]
        position, h = r.randrange(1, 7), r.choice([p["query"], p["sfield"], None])
        handle = ctypes.c_void_p.from_address(id(h) + object.__basicsize__).value if h is not None else None
        with_index = 1 if position in (1, 3) else 0
        index = r.choice([0, 1, 5, -1])
        return ("DriveHandleEntry(list, 23, %d, %s)" % (position, short(h)),
                lambda: env.drive_handle(lst, 23, position, with_index, index, handle))

    def mapi_case(self):
        """One call into the MAPI property model or the MSG object model: the
        container's nullable and by-reference getters, the collection's
        64-bit item slots and the tag provider's methods, the descriptors,
        the constructors, setters and statics of both models."""
        r, p, mapi = self.rng, self.pool, self.env.email.mapi
        msg = mapi.msg
        op = r.randrange(11)
        if op == 10:
            return self.catalogue_case()
        if op >= 8:
            return self.mapi_message_case()
        if op < 3:
            s, c, q = p["mapi_storage"], p["mapi_coll"], p["mapi_prop"]
            name, target = r.choice([
                ("set_property", s.set_property), ("try_get_property_string", s.try_get_property_string),
                ("get_property_string", s.get_property_string), ("get_property", s.get_property),
                ("get_property_int32", s.get_property_int32), ("get_property_long", s.get_property_long),
                ("get_property_short", s.get_property_short), ("get_property_boolean", s.get_property_boolean),
                ("get_property_date_time", s.get_property_date_time),
                ("try_get_property_date_time", s.try_get_property_date_time),
                ("try_get_property_long", s.try_get_property_long),
                ("try_get_property_int32", s.try_get_property_int32),
                ("add_named_property_mapping", s.add_named_property_mapping),
                ("get_next_available_property_id", s.get_next_available_property_id),
                ("coll_get_property", c.get_property), ("coll_add", c.add), ("coll_remove", c.remove),
                ("generate_named_property_tag", c.generate_named_property_tag),
                ("get_tag_from_named_property", p["mapi_provider"].get_tag_from_named_property),
                ("contains_key", c.contains_key), ("try_get_value", c.try_get_value), ("get_string", q.get_string),
                ("create_mapi_property_from_long", mapi.MapiNamedProperty.create_mapi_property_from_long),
                ("create_mapi_property_from_bytes", q.create_mapi_property_from_bytes),
                ("create_mapi_property_from_date_time", mapi.MapiProperty.create_mapi_property_from_date_time),
                ("get_instance", mapi.PropertyDescriptor.get_instance), ("parse", mapi.PidLidPropertyDescriptor.parse),
                ("equals", p["pd_lid"].equals), ("msg_save", p["msg_obj"].save),
                ("msg_try_get_value", p["l_msg_props"].try_get_value),
                ("compare", msg.MessageObjectPropertyComparerById().compare)])
            if r.random() < 0.8:
                pos, kw = self.typed_args(MAPI_ATTEMPTS[name])
            else:
                pos, kw = self.args(["tag", "value", "pd", "key", "codepage", "data_type"])
            return self.call_desc("mapi." + name, pos, kw), lambda: target(*pos, **kw)
        if op == 3:
            cls = r.choice([mapi.MapiProperty, mapi.MapiNamedProperty, mapi.PidTagPropertyDescriptor,
                            mapi.PidLidPropertyDescriptor, mapi.PidNamePropertyDescriptor, mapi.OleDocumentFormat,
                            msg.MessageObject, msg.MessageObjectProperty, mapi.MapiPropertyCollection,
                            mapi.MapiNamedPropertyMappingStorage, mapi.MapiAttachmentPropertyStream,
                            mapi.PropertyDescriptor, mapi.MapiObjectProperty, msg.MapiGuidConstants])
            attempts = MAPI_ATTEMPTS.get(cls.__name__)
            pos, kw = self.typed_args(attempts) if attempts and r.random() < 0.8 else self.args(["tag", "data"])
            return self.call_desc(cls.__name__, pos, kw), lambda: cls(*pos, **kw)
        if op == 4:
            c = p["mapi_coll"]
            i = r.choice([0, 1, -1, 2 ** 31, 2 ** 40, -2 ** 63, 2 ** 63 - 1, 2 ** 64, self.index()])
            v = r.choice([p["mapi_prop"], p["mapi_named"], None, self.value()])
            k = r.randrange(4)
            if k == 0:
                return "mapi_coll[%s] = %s" % (short(i), short(v)), lambda: c.__setitem__(i, v)
            if k == 1:
                return "mapi_coll[%s]" % short(i), lambda: c[i]
            if k == 2:
                return "del mapi_coll[%s]" % short(i), lambda: c.__delitem__(i)
            return "list(mapi_coll)", lambda: (list(c), c.count, c.keys, c.values)
        if op == 5:
            obj_key, names = r.choice([
                ("mapi_prop", ["is_signed", "tag", "mv_entries", "descriptor", "data"]),
                ("msg_prop", ["guid", "property_kind", "name", "name_id", "value", "flags"]),
                ("msg_entity", ["embedded_message", "custom_attachment_storage_data", "properties"]),
                ("mapi_storage", ["properties", "code_page", "name", "content"])])
            obj, name, v = p[obj_key], r.choice(names), self.value()
            if r.random() < 0.3:
                v = r.choice([p["msg_obj"], p["msg_entity"], uuid.UUID(int=3), 2 ** 32 - 1,
                              msg.NamedPropertyKind.STRING, True])
            return "%s.%s = %s" % (obj_key, name, short(v)), lambda: setattr(obj, name, v)
        holder, name = r.choice([(msg.MapiGuidConstants, "PS_MAPI"), (msg.MapiGuidConstants, "PS_PUBLIC_STRINGS"),
                                 (mapi.OleDocumentFormat, "unknown"), (mapi.OleDocumentFormat, "paintbrush"),
                                 (mapi.PidTagPropertyDescriptor, "use_8_bit_string_as_unicode"),
                                 (mapi.PropertyDescriptor, "set_use_8_bit_string_as_unicode")])
        if name.startswith("set_"):
            v = r.choice([True, False, 1, None, self.value()])
            fn = getattr(holder, name)
            return "%s.%s(%s)" % (holder.__name__, name, short(v)), lambda: fn(v)
        return "%s.%s" % (holder.__name__, name), lambda: getattr(holder, name)

    def storage_case(self):
        """One call into the storage modules: the MBOX readers' and writers'
        by-reference str attempts and constructors, the converter's static
        attribute and setter, the PST storage's factories, its class
        by-reference look-up and bytes and str id attempts, a folder's
        attempts with id collections, the folder list's item slots."""
        r, p, st = self.rng, self.pool, self.env.email.storage
        M, P = st.mbox, st.pst
        if "pst_storage" not in p:
            p["pst_storage"] = self.env._write_new(b"Kavrin.Email.Storage.Pst.PersonalStorage")
            p["pst_folder"] = P.FolderInfo()
            p["pst_folders"] = P.FolderInfoCollection()
            p["mbox_reader"] = self.env._write_new(b"Kavrin.Email.Storage.Mbox.MboxrdStorageReader")
            p["mbox_writer"] = self.env._write_new(b"Kavrin.Email.Storage.Mbox.MboxrdStorageWriter")
        s, f, fl = p["pst_storage"], p["pst_folder"], p["pst_folders"]
        op = r.randrange(4)
        if op == 0:
            cls, attempts = r.choice([
                (M.MboxrdStorageReader, [[("stream", "stream"), ("leave_open", "bool")],
                                         [("file_name", "str"), ("leave_open", "bool")]]),
                (M.MboxoStorageReader, [[("file_name", "str"), ("options", "str")]]),
                (M.MboxrdStorageWriter, [[("file_name", "str"), ("leave_open", "bool")]]),
                (st.nsf.NotesStorageFacility, [[("file_name", "str")], [("stream", "stream")]]),
                (st.olm.OlmStorage, [[("file_name", "str")]]), (st.zimbra.TgzReader, [[("file_name", "str")]]),
                (P.ItemMovedEventArgs, [[("message", "str")], [("entry_id", "str"), ("properties", "str")]]),
                (P.FolderInfo, [[]]), (P.PersonalStorageLoadOptions, [[]])])
            pos, kw = self.typed_args(attempts) if r.random() < 0.7 else self.args(["stream", "file_name"])
            return self.call_desc(cls.__name__, pos, kw), lambda: cls(*pos, **kw)
        if op == 1:
            name, target, attempts = r.choice([
                ("read_next_message", p["mbox_reader"].read_next_message, [[("from_marker", "holder")], []]),
                ("write_message", p["mbox_writer"].write_message, [[("message", "mail"), ("from_marker", "holder")]]),
                ("create_reader", M.MboxStorageReader.create_reader, [[("file_name", "str"), ("leave_open", "bool")]]),
                ("mbox_to_pst", st.MailStorageConverter.mbox_to_pst, [[("mbox_file_name", "str"),
                                                                      ("pst_data_stream", "stream")]]),
                ("set_mbox_message_options", st.MailStorageConverter.set_mbox_message_options, [[("v", "str")]]),
                ("from_file", P.PersonalStorage.from_file, [[("file_name", "str"), ("writable", "bool")]]),
                ("try_to_get_folder_by_id", s.try_to_get_folder_by_id, [[("entry_id_string", "str"),
                                                                        ("folder", "holder")]]),
                ("get_folder_by_id", s.get_folder_by_id, [[("entry_id", "bytes")], [("entry_id_string", "str")]]),
                ("split_into", s.split_into, [[("chunk_size", "int64"), ("path", "str")]]),
                ("merge_with", s.merge_with, [[("source_file_names", "strs")]]),
                ("get_contents", f.get_contents, [[("start_index", "int32"), ("count", "int32")], []]),
                ("delete_child_items", f.delete_child_items, [[("entry_id_collection", "strs")]]),
                ("delete_child_item", f.delete_child_item, [[("entry_id", "bytes")]]),
                ("add_sub_folder", f.add_sub_folder, [[("name", "str"), ("create_hierarchy", "bool")]])])
            pos, kw = self.typed_args(attempts) if r.random() < 0.7 else self.args(["entry_id", "name"])
            return self.call_desc("storage." + name, pos, kw), lambda: target(*pos, **kw)
        if op == 2:
            i = r.choice([0, -1, 1, 2 ** 31, -2 ** 63, self.index()])
            v = r.choice([f, None, s, self.value()])
            k = r.randrange(4)
            if k == 0:
                return "pst_folders.append(%s)" % short(v), lambda: fl.append(v)
            if k == 1:
                return "pst_folders[%s]" % short(i), lambda: fl[i]
            if k == 2:
                return "%s in pst_folders" % short(v), lambda: v in fl
            return "pst_folders.pop()", lambda: fl.pop() if len(fl) else None
        obj, name = r.choice([(f, "entry_id"), (f, "last_modification_time"), (s, "format"), (s, "root_folder"),
                              (st.MailStorageConverter, "mbox_message_options"), (p["mbox_reader"], "base_stream")])
        return "%s.%s" % (type(obj).__name__, name), lambda: getattr(obj, name)
    def contacts_case(self):
        """One call into the contact bindings and the MAPI contact: the save,
        load and constructor groups, enumeration, photo, category, date and
        set properties, the entry lists' list protocol and the category
        class attributes."""
        r, p, e = self.rng, self.pool, self.env.email
        pi, mapi = e.personalinfo, e.mapi
        op = r.randrange(5)
        if op == 0:
            name, target = r.choice([("save", p["c_contact"].save), ("load", pi.Contact.load),
                                     ("save", p["c_mapi"].save), ("from_v_card", mapi.MapiContact.from_v_card),
                                     ("set_body_content", p["c_mapi"].set_body_content)])
            pos, kw = self.typed_args(CONTACT_ATTEMPTS[name]) if r.random() < 0.8 else self.args(
                ["file_path", "stream", "save_format", "format", "encoding"])
            return self.call_desc(name, pos, kw), lambda: target(*pos, **kw)
        if op == 1:
            cls = r.choice([pi.Contact, pi.ContactPhoto, pi.EmailAddress, pi.PhoneNumber, pi.PhoneNumberCategory,
                            pi.EventList, mapi.MapiContact, mapi.MapiContactPhoto, mapi.MapiContactElectronicAddress,
                            mapi.MapiContactNamePropertySet, mapi.MapiContactTelephonePropertySet,
                            mapi.MapiContactProfessionalPropertySet, mapi.MapiContactCollection,
                            mapi.ContactSaveOptions, mapi.MapiContactSaveOptions])
            attempts = CONTACT_ATTEMPTS.get(cls.__name__)
            pos, kw = self.typed_args(attempts) if attempts and r.random() < 0.8 else self.args(["data", "address"])
            return self.call_desc(cls.__name__, pos, kw), lambda: cls(*pos, **kw)
        if op == 2:
            obj_key, names = r.choice([
                ("c_contact", ["gender", "notes_format", "file_as_mapping", "photo", "display_name", "id",
                               "email_addresses"]),
                ("c_mapi", ["name_info", "telephones", "photo", "events", "attachments"]),
                ("c_phone", ["prefered", "category", "number"]), ("c_email", ["category", "routing_type", "address"]),
                ("c_events", ["birthday", "anniversary"]), ("c_numbers", ["home", "tty_tdd", "length"]),
                ("c_names", ["file_under_id", "display_name"]), ("c_tel", ["use_autocomplete", "is_empty"])])
            obj, name = p[obj_key], r.choice(names)
            v = r.choice([pi.Gender.MALE, pi.TextFormat.HTML, pi.FileAsMapping.NONE, p["c_photo"], p["c_names"],
                          p["c_tel"], pi.PhoneNumberCategory("x"), datetime.date(2020, 1, 1), 2 ** 32 - 1,
                          2 ** 32, True, self.value()])
            return "%s.%s = %s" % (obj_key, name, short(v)), lambda: setattr(obj, name, v)
        if op == 3:
            lst, v = r.choice([p["c_numbers"], p["c_contacts"]]), r.choice([p["c_phone"], p["c_mapi"], None,
                                                                               self.value()])
            i = r.choice([0, -1, 1, 2 ** 31, self.index()])
            k = r.randrange(5)
            if k == 0:
                return "list.append(%s)" % short(v), lambda: lst.append(v)
            if k == 1:
                return "list[%s]" % short(i), lambda: lst[i]
            if k == 2:
                return "%s in list" % short(v), lambda: v in lst
            if k == 3:
                return "list.pop(%s)" % short(i), lambda: lst.pop(i)
            return "list[%s] = %s" % (short(i), short(v)), lambda: lst.__setitem__(i, v)
        holder, name = r.choice([(pi.PhoneNumberCategory, "tty_tdd"), (pi.EventCategory, "CUSTOM_VALUE"),
                                 (pi.InstantMessengerCategory, "im_address1"),
                                 (mapi.WebDavContactSaveOptions, "default"),
                                 (pi.FileAsMapping, "NONE")])
        return "%s.%s" % (holder.__name__, name), lambda: getattr(holder, name)

    def mapi_message_case(self):
        """One call into the MAPI messages: the constructors of the message,
        the options, the collections, the reader and the exceptions; the
        message's attempt groups, the item base's set_property (one attempt
        served by the container's host) and set_body_content, the
        collections' add attempts and items, the message's and the options'
        setters."""
        r, p, mapi = self.rng, self.pool, self.env.email.mapi
        m, atts, recs = p["mapi_msg"], p["mapi_atts"], p["mapi_recs"]
        op = r.randrange(4)
        if op == 0:
            name, target = r.choice([
                ("MapiMessage", mapi.MapiMessage), ("MapiConversionOptions", mapi.MapiConversionOptions),
                ("MapiAttachmentCollection", mapi.MapiAttachmentCollection),
                ("MapiRecipientCollection", mapi.MapiRecipientCollection),
                ("MapiMessageReader", mapi.MapiMessageReader),
                ("MapiMessageParseException", mapi.MapiMessageParseException),
                ("MapiMessagePropertyStream", mapi.MapiMessagePropertyStream)])
        elif op == 1:
            name, target = r.choice([
                ("load", mapi.MapiMessage.load), ("from_mail_message", mapi.MapiMessage.from_mail_message),
                ("save", m.save), ("decrypt", m.decrypt), ("add_custom_property", m.add_custom_property),
                ("set_property", m.set_property), ("set_body_content", m.set_body_content),
                ("set_message_flags", m.set_message_flags), ("atts_add", atts.add), ("atts_replace", atts.replace),
                ("recs_add", recs.add)])
        elif op == 2:
            obj, attr = r.choice([(m, "subject"), (m, "body"), (m, "sensitivity"), (m, "companies"),
                                  (m, "recipients"), (m, "client_submit_time"), (m, "read_receipt_requested"),
                                  (p["mapi_conv"], "format"), (p["mapi_conv"], "preserve_signature")])
            v = r.choice([self.value(), None, recs, self.env.email.storage.pst.MapiSensitivity.PRIVATE,
                          mapi.OutlookMessageFormat.UNICODE, ["a"], True])
            return "mapi_msg.%s = %s" % (attr, short(v)), lambda: setattr(obj, attr, v)
        else:
            c = r.choice([atts, recs])
            i, v = self.index(), r.choice([None, m, 5, "x", self.value()])
            k = r.randrange(4)
            if k == 0:
                return "mapi_coll.append(%s)" % short(v), lambda: c.append(v)
            if k == 1:
                return "mapi_coll[%s]" % short(i), lambda: c[i]
            if k == 2:
                return "%s in mapi_coll" % short(v), lambda: v in c
            return "mapi_coll.clear()", lambda: (c.clear(), len(c))
        if r.random() < 0.8:
            pos, kw = self.typed_args(MAPI_MESSAGE_ATTEMPTS[name])
        else:
            pos, kw = self.args(["file_name", "stream", "options", "name", "data", "msg", "content", "pd", "value"])
        return self.call_desc("mapi." + name, pos, kw), lambda: target(*pos, **kw)
    def catalogue_case(self):
        """One use of the property catalogues: find's nine attempts and the
        other lookup methods, a class attribute of each catalogue (one
        constant not an identifier), get_property_name."""
        r, p, mapi = self.rng, self.pool, self.env.email.mapi
        k, T = p["kpl"], mapi.MapiPropertyTag
        if r.random() < 0.6:
            name, target = r.choice([("find", k.find), ("index_of", k.index_of),
                                     ("find_or_get_current", k.find_or_get_current),
                                     ("get_property_name", T.get_property_name)])
            if r.random() < 0.8:
                pos, kw = self.typed_args(MAPI_ATTEMPTS[name])
            else:
                pos, kw = self.args(["name", "id", "tag", "lid", "type", "property_set", "item"])
            return self.call_desc("catalogue." + name, pos, kw), lambda: target(*pos, **kw)
        holder, name = r.choice([(mapi.KnownPropertyList, "MILEAGE"), (mapi.KnownPropertyList, "ACCEPT_LANGUAGE"),
                                 (mapi.KnownPropertyList, "YPOS"), (mapi.KnownPropertyList, "values"),
                                 (k, "FROM"), (mapi.KnownPropertySets, "MEETING"), (T, "7BIT_DISPLAY_NAME"),
                                 (T, "PID_TAG_URL_NAME"), (T, "SMTP_ADDRESS_W")])
        return "%s.%s" % (type(holder).__name__ if holder is k else holder.__name__, name), lambda: getattr(holder, name)

    def shape_case(self):
        """One call into the fixture's shapes: the members an interface takes
        from the one it extends, the attempts another type's host serves, the
        64-bit indexers with their write entries, the protocol iteration,
        the statics named by a class's rule."""
        r, fx, p = self.rng, self.env.fixture, self.pool
        op = r.randrange(8)
        if op in (0, 1):
            name, target = r.choice([("fetch", p["shape_ext"].fetch), ("format", p["shape_fmt"].format),
                                     ("shape_save", p["shape_derived"].save), ("generate", p["shape_tags"].generate),
                                     ("tag_of", p["shape_tags"].tag_of), ("refresh", p["shape_ext"].refresh)])
            attempts = ATTEMPTS.get(name)
            if attempts and r.random() < 0.7:
                pos, kw = self.typed_args(attempts)
            else:
                pos, kw = self.args(["id", "number", "entry", "datatime", "size", "name", "file_name", "kind"])
            return self.call_desc("shapes." + name, pos, kw), lambda: target(*pos, **kw)
        key = r.choice(["shape_tags", "shape_words"])
        obj = p[key]
        i = r.choice([0, 1, -1, 2 ** 31, 2 ** 40, -2 ** 63, 2 ** 63 - 1, 2 ** 64, self.index()])
        v = r.choice([p["shape_item"], None, "w", self.value()]) if r.random() < 0.8 else self.value()
        if op == 2:
            return "%s[%s] = %s" % (key, short(i), short(v)), lambda: obj.__setitem__(i, v)
        if op == 3:
            return "%s[%s]" % (key, short(i)), lambda: obj[i]
        if op == 4:
            return "del %s[%s]" % (key, short(i)), lambda: obj.__delitem__(i)
        if op == 5:
            return "list(%s)" % key, lambda: (list(p["shape_words"]), len(obj))
        if op == 6:
            name = r.choice(["7BIT_X", "SUBJECT", "SUBJECT_W", "values", "names", "bogus"])
            holder = r.choice([fx.ShapeTags, fx.ShapeNumbers, p["l_numbers"]])
            return "getattr(%s, %r)" % (type(holder).__name__, name), lambda: getattr(holder, name)
        with_obj = r.choice([p["shape_ext"], fx.IShapeBase._cast_to(p["shape_client"]).value])

        def enter_exit():
            with with_obj:
                pass
        return "with shape_ext", enter_exit

    def client_case(self):
        """One call into the clients: the constructors with many attempts,
        the SMTP client's overloaded methods, members inherited from
        EmailClient, byte enumeration properties, a nested static class's
        factory, the builders, the casts of the interfaces and of the static
        classes, PipeliningStatus's real _cast_from, context managers."""
        r, e, p = self.rng, self.env.email, self.pool
        c = e.clients
        op = r.randrange(6)
        if op == 0:
            cls, keys = r.choice([
                (c.smtp.SmtpClient, ["host", "port", "username", "password", "auth_info", "use_o_auth",
                                     "token_provider", "security_options"]),
                (c.SocksProxy, ["address", "port", "version", "user_id", "username", "password"]),
                (c.HttpProxy, ["address", "port", "username", "password"]),
                (c.OAuthToken, ["token", "token_type", "expiration_date"]),
                (c.OAuthNetworkCredential, ["access_token", "token_provider", "username", "user_name"]),
                (c.PageInfo, ["items_per_page", "offset", "total_count", "absolute_offset", "last_page"]),
                (c.CommandStatus, ["status_code", "description"]), (c.AsyncCommandResultEventArgs, ["result"]),
                (c.NetworkException, ["message"]), (c.NameValuePair, []), (c.EmailClient, []),
                (c.smtp.SmtpFailedRecipientException, ["message", "status_code", "failed_recipient"]),
                (c.smtp.SmtpFailedRecipientsException, ["message", "inner_exceptions"]),
                (c.smtp.MailMessageEventArgs, ["message"]),
                (c.pop3.Pop3Client, ["host", "port", "username", "password", "auth_info", "use_o_auth",
                                     "token_provider", "security_options"]),
                (c.pop3.Pop3MailboxInfo, ["count", "size"]), (c.pop3.Pop3MessageInfoCollection, []),
                (c.imap.ImapClient, ["host", "port", "username", "password", "auth_info", "use_o_auth",
                                     "token_provider", "security_options"]),
                (e.exceptions.ObjectDisposedException, ["message", "format", "parameters"]),
                (e.exceptions.OperationCanceledException, ["message", "format", "parameters"]),
                (e.common.delegate.ItemCallbackArgs, ["item"]),
                (c.imap.ImapFolderInfoCollection, ["folders"]), (c.imap.ImapMessageInfoCollection, ["message_info_en"]),
                (c.imap.BackupSettings, ["options", "execute_recursively", "restore_connection", "number_of_attempts",
                                         "timeout_between_attempts"]),
                (c.imap.RangeSeqSet, ["start_range", "end_range"]), (c.imap.SimpleSeqSet, ["value"]),
                (c.imap.ImapQueryBuilder, ["default_encoding"]), (c.imap.FetchTimeoutException, ["message"]),
                (c.imap.ImapMonitoringEventArgs, ["folder_name", "new_messages", "deleted_messages"]),
                (c.activity.Content, []), (c.activity.Webhook, []), (c.activity.ExchangeMailboxActivity, []),
                (c.graph.OutlookCategory, ["item_id", "display_name", "preset"]),
                (c.graph.ClassificationOverride, ["id", "sender", "classify_as"]), (c.graph.FolderInfo, ["properties"]),
                (c.deliveryservice.mailgun.MailgunClient, ["domain_name", "api_key", "mail_gun_region"]),
                (c.deliveryservice.sendgrid.SendGridClient, ["api_key", "sand_box_mode"]),
                (c.google.Calendar, ["id", "e_tag", "summary", "description", "location", "time_zone"]),
                (c.google.ExtendedCalendar, ["id", "summary", "description", "location", "time_zone"]),
                (c.google.AccessControlRule, ["id", "e_tag", "scope", "role"]), (c.google.AclScope, ["type", "value"]),
                (c.google.FreebusyQuery, ["time_min", "time_max", "time_zone", "group_expansion_max",
                                          "calendar_expansion_max", "items"]),
                (c.google.FreebusyCalendarInfo, ["calendar_id", "errors", "busy"]),
                (c.google.FreebusyGroupInfo, ["group_id", "errors", "calendars"]),
                (c.google.Range, ["start", "end"]), (c.google.Colors, ["background", "foreground"]),
                (e.personalinfo.vcard.VCardContact, []), (e.personalinfo.vcard.VCardGeo, ["latitude"]),
                (e.personalinfo.vcard.VCardSaveOptions, ["version", "use_extensions"])])
            attempts = ATTEMPTS.get(cls.__name__)
            pos, kw = self.typed_args(attempts) if attempts and r.random() < 0.7 else self.args(keys)
            return self.call_desc(cls.__name__, pos, kw), lambda: cls(*pos, **kw)
        if op == 1:
            smtp, fwd = p["smtp"], p["smtp_forward"]
            name, target, keys = r.choice([
                ("send", smtp.send, ["messages", "message", "connection", "from_address"]),
                ("forward", smtp.forward, ["sender", "recipients", "message", "message_stream", "connection"]),
                ("noop", smtp.noop, ["connection"]), ("noop", c.EmailClient.noop, ["connection"]),
                ("validate_credentials", smtp.validate_credentials, ["connection"]),
                ("send_to_queue", smtp.send_to_queue, ["messages"]),
                ("create_connection", smtp.create_connection, ["create_as_default_connection"]),
                ("set_supported_encryption_unsafe", smtp.set_supported_encryption_unsafe, ["value"]),
                ("get_capabilities", smtp.get_capabilities, []),
                ("get_access_token", p["token_provider"].get_access_token, ["ignore_existing_token"]),
                ("get_instance", c.TokenProvider.Google.get_instance, ["client_id", "client_secret", "refresh_token"]),
                ("get_instance", c.TokenProvider.get_instance, ["request_url", "client_id"]),
                ("set_up_stream", p["http"].set_up_stream, ["stream", "address", "port"]),
                ("is_bypassed", p["http"].is_bypassed, ["host"]),
                ("add_recipients", fwd.add_recipients, ["recipients"]),
                ("set_message", fwd.set_message, ["message"]),
                ("create", c.smtp.models.SmtpSend.create, []),
                ("list_messages", p["pop3"].list_messages, ["connection", "unique_id_lst", "sequence_number_lst",
                                                           "close_transaction", "query", "fields"]),
                ("fetch_messages", p["pop3"].fetch_messages, ["connection", "sequence_numbers", "uids"]),
                ("get_message_info", p["pop3"].get_message_info, ["connection", "unique_id", "sequence_number",
                                                                 "fields"]),
                ("save_message", p["pop3"].save_message, ["connection", "unique_id", "sequence_number",
                                                         "output_stream", "file_name"]),
                ("load_message_info_list", p["pop3"].load_message_info_list,
                 ["connection", "sequence_number_list", "message_info_list"]),
                ("commit_deletes", p["pop3"].commit_deletes, ["sleep", "connection"]),
                ("get_message", p["pop3_infos"].get_message, ["unique_id", "sequence_number"]),
                ("append", p["pop3_infos"].append, ["value"]),
                ("set_output_stream", p["pop3_save"].set_output_stream, ["output_stream"]),
                ("set_ignore_all", e.exceptions.ExceptionManager.set_ignore_all, ["value"]),
                ("bitwise_or", c.imap.ImapMessageFlags.bitwise_or, ["a", "b"]),
                ("keyword", c.imap.ImapMessageFlags.keyword, ["flag"]),
                ("has_flag", p["imap_flags"].has_flag, ["what"]), ("split", p["imap_flags"].split, []),
                ("add_range", p["imap_folders"].add_range, ["folders"]),
                ("append", p["imap_folders"].append, ["value"]),
                ("set_messages", p["imap_copy"].set_messages, ["start_sequence_number", "end_sequence_number",
                                                               "start_unique_id", "end_unique_id", "sequence_numbers",
                                                               "unique_ids", "message_infos"]),
                ("set_message", p["imap_copy"].set_message, ["sequence_number", "unique_id"]),
                ("imap.add_message_flags", p["imap"].add_message_flags,
                 ["connection", "sequence_number", "unique_id", "start_uid", "end_uid", "uid_set", "sequence_set",
                  "message_info_set", "flags", "modification_sequence"]),
                ("imap.delete_messages", p["imap"].delete_messages,
                 ["connection", "uid_set", "sequence_set", "start_uid", "end_uid", "modification_sequence",
                  "commit_now"]),
                ("imap.commit_deletes", p["imap"].commit_deletes, ["connection", "sleep", "uid_set", "unique_id"]),
                ("imap.list_messages", p["imap"].list_messages,
                 ["connection", "folder_name", "fields_list", "max_number_of_messages", "query",
                  "message_extra_fields", "retrieve_recursively", "modification_sequence"]),
                ("imap.exist_folder", p["imap"].exist_folder, ["connection", "folder_name", "folder_info"]),
                ("imap.select_folder", p["imap"].select_folder, ["connection", "folder_name", "read_only"]),
                ("imap.list_folders", p["imap"].list_folders,
                 ["connection", "parent_folder", "load_full_info", "options", "return_options"]),
                ("imap.client_capabilities", p["imap"].client_capabilities, ["connection", "capability_names"]),
                ("imap.restore", p["imap"].restore, ["pst", "settings"]),
                ("imap.set_default_folder", c.imap.ImapClient.set_default_folder, ["value"]),
                ("get_client", c.activity.ActivityClient.get_client, ["token_provider", "tenant_id"]),
                ("list_content", p["activity"].list_content, ["content_type", "start_time", "end_time"]),
                ("start_subscription", p["activity"].start_subscription, ["content_type", "webhook"]),
                ("fetch_content", p["activity"].fetch_content, ["content_id"]),
                ("send", p["graph"].send, ["item_id", "message", "save_to_sent_items"]),
                ("list_messages", p["graph"].list_messages, ["id", "page", "query"]),
                ("create_or_update_override", p["graph"].create_or_update_override,
                 ["sender", "classify_as", "classification_override"]),
                ("get_client", c.graph.GraphClient.get_client, ["token_provider", "tenant_id"]),
                ("get", c.deliveryservice.DeliveryServiceClientFactory.get, ["options"]),
                ("get_instance", c.google.GmailClient.get_instance, ["access_token", "client_id", "client_secret",
                                                                      "refresh_token", "default_email"]),
                ("list_calendars", p["gmail"].list_calendars, ["min_access_role", "show_hidden"]),
                ("create_calendar", p["gmail"].create_calendar, ["calendar", "use_color_rgb_format"]),
                ("move_appointment", p["gmail"].move_appointment, ["source_calendar_id", "destination_calendar_id",
                                                                   "appointment_id", "send_notifications"]),
                ("create_access_rule", p["gmail"].create_access_rule, ["calendar_id", "role"]),
                ("get_freebusy_info", p["gmail"].get_freebusy_info, ["query"]),
                ("get_contact", p["gmail"].get_contact, ["contact_uri", "contact"]),
                ("create_contact_photo", p["gmail"].create_contact_photo, ["contact", "image_data"]),
                ("load", e.personalinfo.vcard.VCardContact.load, ["file_path", "stream", "encoding"]),
                ("load_as_multiple", e.personalinfo.vcard.VCardContact.load_as_multiple,
                 ["file_path", "stream", "encoding"]),
                ("vcard_save", p["vcard"].save, ["file_path", "stream", "save_format", "save_options"]),
                ("save_to_pem", p["vcard_security"].save_to_pem, ["path", "stream"])])
            attempts = ATTEMPTS.get(name)
            pos, kw = self.typed_args(attempts) if attempts and r.random() < 0.7 else self.args(keys)
            if target is c.EmailClient.noop:
                pos = [r.choice([smtp, p["socks"], None])] + pos
            return self.call_desc("clients." + name, pos, kw), lambda: target(*pos, **kw)
        if op == 2:
            obj_key, names = r.choice([
                ("smtp", ["timeout", "security_options", "supported_encryption", "proxy", "use_pipelining",
                          "token_provider", "delivery_method", "allowed_authentication", "supported_authentication",
                          "hello_message", "use_default_credentials", "connection_state", "current_connection",
                          "connection_asgmt_mode", "port", "default_port"]),
                ("socks", ["version", "supported_authentication_methods", "address", "port"]),
                ("http", ["supported_authentication_methods", "password"]),
                ("pipelining", ["client_mode", "supported_by_server"]),
                ("token_provider", ["login", "use_basic_authorization", "request_url"]),
                ("page", ["page_offset", "last_page", "next_page"]), ("connection", ["connection_id"]),
                ("pop3", ["allowed_authentication", "supported_authentication", "default_port", "timeout"]),
                ("pop3_info", ["unique_id", "sequence_number", "subject", "size", "date", "properties"]),
                ("imap_sort", ["sort_by", "reverse_by", "since", "use_u_id", "charset"]),
                ("imap_restore", ["options", "folders", "state", "connection", "recursive"]),
                ("imap_folder", ["folder_type", "uid_next", "IN_BOX"]),
                ("imap", ["delimiter", "auto_commit", "allowed_authentication", "current_folder", "default_port",
                          "thread_algorithms", "client_identification_info", "server_supported_compression"]),
                ("activity", ["timeout", "token_provider", "tenant_id"]),
                ("activity_record", ["id", "record_type", "workload", "extended_properties", "login_status"]),
                ("activity_click", ["blocked", "time_of_click", "url", "scope"]),
                ("graph", ["resource", "timeout", "tenant_id"]),
                ("graph_notebook", ["is_shared", "created_date_time", "links", "is_default_specified", "user_role"]),
                ("graph_thumbnail", ["height", "is_width_specified", "url"]),
                ("mailgun_options", ["region", "domain", "api_key"]),
                ("gmail", ["access_token", "timeout", "default_email"]),
                ("freebusy_query", ["time_min", "time_zone", "group_expansion_max", "calendar_expansion_max", "items"]),
                ("extended_calendar", ["hidden", "access_role", "summary", "id", "kind"]),
                ("vcard_geo", ["latitude", "longitude"]), ("vcard_photo", ["data", "photo_type", "value_location"]),
                ("vcard", ["labels", "mailer", "geo", "identification_info"])])
            obj, name = p[obj_key], r.choice(names)
            v = r.choice([self.value(), self.typed(r.choice(["secopt", "socks", "provider", "conn", "int32", "guid",
                                                             "nbool", "ndt"]))])
            if r.random() < 0.1:
                return "del %s.%s" % (obj_key, name), lambda: delattr(obj, name)
            return "%s.%s = %s" % (obj_key, name, short(v)), lambda: setattr(obj, name, v)
        if op == 3:
            cls = r.choice([c.EmailClient, c.smtp.SmtpClient, c.TokenProvider.Google, c.TokenProvider.Outlook,
                            c.ITokenProvider, c.IConnection, c.ICommand, c.PipeliningStatus, c.Proxy,
                            c.smtp.IMailTransferAgent, c.smtp.SmtpFailedRecipientException])
            name = r.choice(["_cast_as", "_cast_to", "_is_assignable", "_reinterpret_obj", "_cast_from"])
            arg = r.choice([self.value(), p["smtp"], p["connection"], p["pipelining"], p["token_provider"],
                            p["pipelining_type"]])
            if name == "_cast_from":
                inst = p["pipelining"] if cls is c.PipeliningStatus else self.instance_of(cls)
                return "%s._cast_from(%s)" % (cls.__name__, short(arg)), lambda: cls._cast_from(inst, arg)
            fn = getattr(cls, name)
            return "%s.%s(%s)" % (cls.__name__, name, short(arg)), lambda: fn(arg)
        if op == 4:
            holder = r.choice([c.SecurityOptions, c.SocksVersion, c.HttpAuthenticationMethods,
                               c.base.EncryptionProtocols, c.CompressionType, c.smtp.SmtpKnownAuthenticationType])
            member = holder(r.choice([0, 1, 5, 255, 256, -1, 12288])) if r.random() < 0.3 and issubclass(
                holder, enum.IntFlag) else r.choice(list(holder.__members__.values()))
            name = r.choice(["get_type", "_as_uni_enum", "_cast_from"])
            return "%r.%s" % (member, name), lambda: getattr(member, name)(*([p["smtp"]] if name == "_cast_from"
                                                                             else []))
        obj = p[r.choice(["smtp", "socks", "token_provider", "connection", "itoken"])]

        def enter_exit():
            with obj:
                pass
        return "with %s" % type(obj).__name__, enter_exit

    def amp_case(self):
        """One call into kavrin.email.amp or kavrin.email.antispam: the AMP
        message's save group (attempts served by MailMessage's host), the
        component converter, constructors, property setters, the analyzer's
        dispatch over messages and message arrays."""
        r, e, p = self.rng, self.env.email, self.pool
        amp = e.amp
        op = r.randrange(4)
        if op == 0:
            name, target = r.choice([
                ("amp_save", p["amp_msg"].save), ("add_amp_component", p["amp_msg"].add_amp_component),
                ("train_filter", p["spam"].train_filter), ("load_database", p["spam"].load_database),
                ("load_database", p["spam"].save_database), ("test", p["spam"].test)])
            attempts = ATTEMPTS[name]
            pos, kw = self.typed_args(attempts) if r.random() < 0.7 else self.args(
                ["stream", "options", "file_name", "component", "ham", "spam", "message", "is_spam", "text"])
            return self.call_desc(name, pos, kw), lambda: target(*pos, **kw)
        if op == 1:
            cls = r.choice([amp.AmpImage, amp.AmpAnim, amp.AmpCarousel, amp.AmpTimeago, amp.FormField,
                            amp.SectionHeader, amp.SectionValue, amp.AmpFitText, amp.AmpComponent, amp.AmpMessage,
                            e.antispam.SpamAnalyzer])
            attempts = ATTEMPTS.get(cls.__name__, ATTEMPTS["AmpImage"])
            pos, kw = self.typed_args(attempts) if r.random() < 0.7 else self.args(["width", "data", "value"])
            return self.call_desc(cls.__name__, pos, kw), lambda: cls(*pos, **kw)
        if op == 2:
            key, names = r.choice([
                ("amp_msg", ["amp_html_body", "subject"]), ("amp_form", ["placeholder", "fallback", "method", "target"]),
                ("amp_attributes", ["layout", "width", "height", "is_fallback", "media"]),
                ("amp_carousel", ["type", "images", "placeholder"]), ("amp_timeago", ["date_time", "cutoff"]),
                ("amp_field", ["is_required", "placeholder", "value"]),
                ("amp_accordion", ["expand_single_section", "sections"]),
                ("amp_section", ["header", "value", "expanded"]), ("amp_header", ["type", "value"]),
                ("amp_value", ["data"])])
            obj, name = p[key], r.choice(names)
            v = self.typed(PROPERTY_TYPES.get(name, "any")) if r.random() < 0.6 else self.value()
            if key == "amp_header" and name == "type":
                v = self.typed("header_type")
            return "%s.%s = %s" % (key, name, short(v)), lambda: setattr(obj, name, v)
        cls = r.choice([amp.AmpMessage, amp.AmpComponent, amp.AmpImage, amp.Section, amp.LayoutType,
                        amp.FormTarget, e.antispam.SpamAnalyzer])
        name = r.choice(["_cast_as", "_cast_to", "_is_assignable", "_reinterpret_obj", "_type_of"])
        pos, kw = self.args(["obj"])
        return self.call_desc("%s.%s" % (cls.__name__, name), pos, kw), lambda: getattr(cls, name)(*pos, **kw)

    def instance_of(self, cls):
        for key, obj in sorted(self.pool.items()):
            if type(obj) is cls:
                return obj
        return self.pool["mail"]

    def list_case(self):
        r, p = self.rng, self.pool
        key = r.choice(["l_str", "l_obj", "l_dates", "l_longs", "l_list", "l_array", "l_addrs", "l_msgs", "l_numbers",
                        "l_shape_dates", "l_days", "l_appts", "l_rules", "l_attendees", "l_numbers_cal",
                        "l_dates_cal", "l_images", "l_fields", "l_sections", "l_appenders", "l_msg_props"])
        s = p[key]
        v = self.value()
        if r.random() < 0.3:
            v = [self.value() for _ in range(r.choice([0, 1, 2, 3]))]
        i = self.index()
        j = self.index()
        st = r.choice([None, 1, -1, 2, -2, 0, 3, 2 ** 40, -2 ** 63, 2 ** 64, self.value()])
        op = r.randrange(18)
        if op == 0:
            return "%s[%s] = %s" % (key, short(i), short(v)), lambda: s.__setitem__(i, v)
        if op == 1:
            return ("%s[%s:%s:%s] = %s" % (key, short(i), short(j), short(st), short(v)),
                    lambda: s.__setitem__(slice(i, j, st), v))
        if op == 2:
            return "%s[%s:%s] = %s" % (key, short(i), short(j), short(v)), lambda: s.__setitem__(slice(i, j), v)
        if op == 3:
            return "%s.extend(%s)" % (key, short(v)), lambda: s.extend(v)
        if op == 4:
            return "%s.index(%s)" % (key, short(v)), lambda: s.index(v)
        if op == 5:
            return "%s.index(%s, %s, %s)" % (key, short(v), short(i), short(j)), lambda: s.index(v, i, j)
        if op == 6:
            return "%s[%s]" % (key, short(i)), lambda: s[i]
        if op == 7:
            return "%s[%s:%s:%s]" % (key, short(i), short(j), short(st)), lambda: s[i:j:st]
        if op == 8:
            return "del %s[%s]" % (key, short(i)), lambda: s.__delitem__(i)
        if op == 9:
            return "del %s[%s:%s:%s]" % (key, short(i), short(j), short(st)), lambda: s.__delitem__(slice(i, j, st))
        if op == 10:
            return "%s.append(%s)" % (key, short(v)), lambda: s.append(v)
        if op == 11:
            return "%s.insert(%s, %s)" % (key, short(i), short(v)), lambda: s.insert(i, v)
        if op == 12:
            return "%s.count(%s) / in" % (key, short(v)), lambda: (s.count(v), v in s)
        if op == 13:
            return "%s.remove(%s)" % (key, short(v)), lambda: s.remove(v)
        if op == 14:
            return "%s.pop(%s)" % (key, short(i)), lambda: s.pop(i)
        if op == 15:
            def iadd():
                t = s
                t += v
            return "%s += %s" % (key, short(v)), iadd
        if op == 16:
            n = r.choice([0, 1, 2, -1, -2 ** 63, 2 ** 64, self.value()])
            if isinstance(n, int) and not isinstance(n, bool) and n > 2:
                n = 2
            return "%s * %s" % (key, short(n)), lambda: s * n
        return "%s + %s" % (key, short(v)), lambda: s + v

    def index(self):
        r = self.rng
        return r.choice([0, 1, -1, 2, 3, -4, 100, 2 ** 31, -2 ** 31 - 1, 2 ** 32, 2 ** 63, -2 ** 63 - 1, 2 ** 64,
                         10 ** 30, None, True, self.value()])

    @staticmethod
    def call_desc(name, pos, kw):
        parts = [short(a) for a in pos] + ["%s=%s" % (k, short(v)) for k, v in kw.items()]
        return "%s(%s)" % (name, ", ".join(parts))

    # ---- running ----
    def next_case(self, n):
        """Draws case n: returns (description, thunk, inject) without running it."""
        desc, thunk = self.pick_case()
        inject = self.rng.random() < 0.04
        inject_pick = self.rng.random()
        return desc, thunk, (inject, inject_pick)

    def run_case(self, n, desc, thunk, inject):
        env = self.env
        want, pick = inject
        if want and self.entries:
            entry = self.entries[int(pick * len(self.entries))]
            env.fail_next(entry.encode(), 0)
            desc = "[.NET fails next in %s] %s" % (entry, desc)
        label = desc.split("(", 1)[0].split("[", 1)[0].split(" =", 1)[0]
        try:
            thunk()
        except SystemError as ex:
            raise Failure("SystemError (%s) at seed %d, case %d: %s" % (ex, self.seed, n, desc))
        except ALLOWED as ex:
            if not isinstance(ex, EXPECTED):
                name = type(ex).__name__
                if name not in self.notes:
                    self.notes[name] = [0, n, desc, short(str(ex))]
                self.notes[name][0] += 1
            if self.stats is not None:
                k = (label, type(ex).__name__)
                self.stats[k] = self.stats.get(k, 0) + 1
        except Exception as ex:
            raise Failure("unexpected %s (%s) at seed %d, case %d: %s"
                          % (type(ex).__name__, short(str(ex)), self.seed, n, desc))
        else:
            if self.stats is not None:
                k = (label, "ok")
                self.stats[k] = self.stats.get(k, 0) + 1
        finally:
            if want:
                env.support.clear_faults()
        try:
            _pending()                 # ctypes raises an exception left set behind a result
        except BaseException as ex:
            raise Failure("%s left set after a successful call (%s) at seed %d, case %d: %s"
                          % (type(ex).__name__, short(str(ex)), self.seed, n, desc))
        return desc

    def housekeeping(self, n):
        if n % 50 == 49:
            try:
                lines = self.env.support.call_log()
            except LookupError:                        # the log holds a lone surrogate
                lines = []
            seen = set(self.entries)
            for line in lines:
                name = line.split("(", 1)[0]
                if ENTRY_NAME.match(name) and not name.startswith(("ExchangeHost.", "ObjectHost.")):
                    seen.add(name)
            self.entries = sorted(seen)
            self.env.support.clear_call_log()
            self.env.clear_results()
        if n % 200 == 199:             # fresh lists: no growth, no lone surrogates read back forever
            self.make_lists()
        if n % 1000 == 999:
            self.make_pool()


def child(seed, seconds, replay, progress_path, crash_at=None):
    faulthandler.enable()
    try:
        env = Env()
    except Exception as ex:
        print("FAIL: import: %s: %s" % (type(ex).__name__, ex))
        return 1
    gc.collect()
    live0, bad0 = env.live(), env.support.bad_frees()
    fz = Fuzzer(env, seed)
    progress = os.open(progress_path, os.O_WRONLY | os.O_CREAT | os.O_TRUNC) if progress_path else None
    deadline = time.monotonic() + seconds
    n = 0
    status = 0
    try:
        while True:
            if replay is not None:
                if n > replay:
                    break
            elif time.monotonic() >= deadline:
                break
            desc, thunk, inject = fz.next_case(n)
            if n == crash_at:                          # checks the harness itself
                thunk = lambda: os.kill(os.getpid(), signal.SIGSEGV)
            if progress is not None:
                line = ("%d\t%s\n" % (n, desc.replace("\n", "\\n"))).encode("utf-8", "backslashreplace")
                os.pwrite(progress, line, 0)
                os.ftruncate(progress, len(line))
            if replay is not None and n == replay:
                sys.stderr.write("replaying case %d: %s\n" % (n, desc))
                sys.stderr.flush()
            desc = fz.run_case(n, desc, thunk, inject)
            del thunk
            fz.housekeeping(n)
            n += 1
    except Failure as f:
        print("FAIL: %s" % f)
        status = 1
    env.support.clear_faults()
    for name, (count, first, desc, msg) in sorted(fz.notes.items()):
        print("note: %d call(s) raised %s, first at case %d (%s): %s" % (count, name, first, msg, desc))
    fz.pool.clear()
    del fz
    sys.exc_info()
    gc.collect()
    live1, bad1 = env.live(), env.support.bad_frees()
    if status == 0:
        if live1 != live0:
            print("FAIL: live .NET handles %d -> %d (%+d) after %d cases at seed %d" % (live0, live1, live1 - live0,
                                                                                      n, seed))
            status = 1
        if bad1 != bad0:
            print("FAIL: %d bad handle frees after %d cases at seed %d" % (bad1 - bad0, n, seed))
            status = 1
    if progress_path:
        print("CASES %d" % n)
    else:
        print("fuzz: %s, seed %d, %d cases" % ("FAILED" if status else "passed", seed, n))
    return status


def parent(seed, seconds, script, crash_at=None):
    fd, progress_path = tempfile.mkstemp(prefix="kavrin-fuzz-")
    os.close(fd)
    cmd = [sys.executable, "-u", script, "--child", "--seed", str(seed), "--seconds", str(seconds),
           "--progress", progress_path] + (["--crash-at", str(crash_at)] if crash_at is not None else [])
    start = time.perf_counter()
    launcher = os.path.join(os.environ.get("KAVRIN_BUILD_DIR", ""), "bin", "python%d.%d" % sys.version_info[:2])
    if not os.path.exists(launcher):
        launcher = sys.executable
    repro = "%s %s --seed %d --replay %%d" % (launcher, os.path.relpath(script), seed)
    try:
        try:
            proc = subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=seconds + 120)
        except subprocess.TimeoutExpired:
            n, desc = read_progress(progress_path)
            print("FAIL: no answer within %d s (hang) at seed %d, case %s: %s" % (seconds + 120, seed, n, desc))
            if n is not None:
                print("reproduce: " + repro % n)
            return 1
        out = proc.stdout.decode("utf-8", "replace")
        err = proc.stderr.decode("utf-8", "replace")
        elapsed = time.perf_counter() - start
        lines = out.splitlines()
        cases = [l for l in lines if l.startswith("CASES ")]
        count = cases[-1].split()[1] if cases else "?"
        for l in lines:
            if not l.startswith("CASES "):
                print(l)
        if proc.returncode < 0:
            try:
                sig = signal.Signals(-proc.returncode).name
            except ValueError:
                sig = str(-proc.returncode)
            n, desc = read_progress(progress_path)
            print("FAIL: crashed (%s) at seed %d, case %s: %s" % (sig, seed, n, desc))
            for l in err.strip().splitlines()[-20:]:
                print("    " + l)
            if n is not None:
                print("reproduce: " + repro % n)
            return 1
        if proc.returncode != 0:
            fails = [l for l in lines if l.startswith("FAIL")]
            if not fails:
                print("FAIL: exit status %d at seed %d" % (proc.returncode, seed))
                for l in err.strip().splitlines()[-20:]:
                    print("    " + l)
            for l in fails:
                marker = ", case "
                if marker in l:
                    n = l.split(marker, 1)[1].split(":", 1)[0]
                    print("reproduce: " + repro % int(n))
            return 1
        print("fuzz: passed, seed %d, %s cases in %.1f s" % (seed, count, elapsed))
        return 0
    finally:
        os.unlink(progress_path)


def read_progress(path):
    try:
        with open(path, "rb") as f:
            data = f.read().decode("utf-8", "replace").rstrip(" \n")
    except OSError:
        return None, "?"
    if "\t" not in data:
        return None, "(before the first case)"
    n, desc = data.split("\t", 1)
    return int(n), desc


def main(argv):
    ap = argparse.ArgumentParser(description="bounded fuzz run of the converters and the dispatcher")
    ap.add_argument("--seed", type=int, default=None, help="seed of the case stream (default: from the clock)")
    ap.add_argument("--seconds", type=float, default=DEFAULT_SECONDS, help="run time (default %(default)s)")
    ap.add_argument("--replay", type=int, default=None, metavar="N",
                    help="run cases 0..N of the seed in this process (reproduction)")
    ap.add_argument("--child", action="store_true", help=argparse.SUPPRESS)
    ap.add_argument("--progress", default=None, help=argparse.SUPPRESS)
    ap.add_argument("--crash-at", type=int, default=None, help=argparse.SUPPRESS)
    args = ap.parse_args(argv)
    seed = args.seed if args.seed is not None else int(time.time() * 1000) % (2 ** 31)
    if args.child or args.replay is not None:
        return child(seed, args.seconds, args.replay, args.progress, args.crash_at)
    print("fuzz: seed %d, %.0f s" % (seed, args.seconds))
    sys.stdout.flush()
    return parent(seed, args.seconds, os.path.abspath(__file__), args.crash_at)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
