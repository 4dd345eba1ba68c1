"""kavrin.email.calendar through its generated bindings and the stand-in
interop classes, whose entries log "<interop class>.<entry>(<decoded
arguments>)": the module and its markers, the thirteen enumerations,
appointments, tasks, the reader and writer, reminders, the options and the
five collections."""
import datetime
import enum
import io
import sys
import unittest

import kavrin.email as email

from support import (CASES_HEAD, CalendarTestCase, LATER, MISSING, NO_CONSTRUCTOR, PROXY_ERROR, REFUSED_STATUS, WHEN,
                     at_most, call_log, check_enum_casts, clean_env, clear_call_log, collection_markers, entries,
                     enum_box, fail_next, run_python, script, shown, to_object, write_new)

import kavrin._probe as probe

calendar = email.calendar
recurrences = calendar.recurrences
_interop = email._wrpgen._interop
COLLECTION = collection_markers()
DISPOSABLE = {_interop._IDisposableWrapper}

APPT = "WrpCs_Appointm_F1A3EFF1"
APPT_COL = "WrpCs_Appointm_FF6A56EE"
FORMAT = "WrpCs_Appointm_EE524875"
ICS = "WrpCs_Appointm_41D077D5"
LOAD = "WrpCs_Appointm_4F2390A9"
MSG = "WrpCs_Appointm_C12403D5"
REMINDER = "WrpCs_Appointm_1F1B52A2"
REMINDER_COL = "WrpCs_Appointm_01937244"
SAVE = "WrpCs_Appointm_E84A35E1"
READER = "WrpCs_Calendar_59D41D89"
WRITER = "WrpCs_Calendar_7BCA96A9"
ICS2 = "WrpCs_IcsSaveO_36406765"
ATTACHMENT = "WrpCs_Reminder_B138641D"
ATTACHMENT_COL = "WrpCs_Reminder_BFCE00AF"
ATTENDEE = "WrpCs_Reminder_A6A83014"
ATTENDEE_COL = "WrpCs_Reminder_A8E82AA6"
DURATION = "WrpCs_Reminder_EECE2792"
TRIGGER = "WrpCs_Reminder_F033B1E8"
TASK = "WrpCs_Task_9B91C09E"
TASK_COL = "WrpCs_TaskColl_451B2612"
STREAM = "#Kavrin.WrpGen.Testing.PyRawIoStream"
NS = "Kavrin.Email.Calendar."


def boxed(enum_name, value):
    """A boxed value of the .NET enumeration Kavrin.Email.Calendar.<enum_name>
    as a wrapper owning its handle, and as a System.Object argument."""
    handle = enum_box((NS + enum_name).encode(), value)
    return probe.adopt(handle, email.MailboxInfo), to_object(handle)


def appointment():
    return calendar.Appointment("room", WHEN, LATER, None, None)


# ---- the module ---------------------------------------------------------------------------

ENUMS = [
    # name, base, interop class, members in order
    ("AppointmentAction", enum.IntFlag, "WrpCs_Appointm_1F489313", [("CREATE", 0), ("UPDATE", 1), ("CANCEL", 2)]),
    ("AppointmentClass", enum.IntFlag, "WrpCs_Appointm_CFC2AD09",
     [("NOT_DEFINED", -1), ("PUBLIC", 0), ("PRIVATE", 1), ("CONFIDENTIAL", 2)]),
    ("AppointmentFlags", enum.IntFlag, "WrpCs_Appointm_B62F6261", [("NONE", 0), ("ALL_DAY_EVENT", 1)]),
    ("AppointmentMethodType", enum.IntEnum, "WrpCs_Appointm_3E2E3841",
     [("NONE", 0), ("PUBLISH", 1), ("REQUEST", 2), ("REPLY", 3), ("ADD", 4), ("CANCEL", 5), ("REFRESH", 6),
      ("COUNTER", 7), ("DECLINE_COUNTER", 8)]),
    ("AppointmentSaveFormat", enum.IntEnum, "WrpCs_Appointm_F3690D38", [("ICS", 0), ("MSG", 1)]),
    ("AppointmentStatus", enum.IntFlag, "WrpCs_Appointm_AD295014",
     [("NOT_DEFINED", -1), ("CANCELLED", 0), ("TENTATIVE", 1), ("CONFIRMED", 2)]),
    ("AppointmentTransparency", enum.IntFlag, "WrpCs_Appointm_C19C482D",
     [("NOT_DEFINED", -1), ("TRANSPARENT", 0), ("OPAQUE", 2)]),
    ("MSBusyStatus", enum.IntFlag, "WrpCs_MSBusySt_81319FC4",
     [("NOT_DEFINED", -1), ("FREE", 0), ("TENTATIVE", 1), ("BUSY", 2), ("OOF", 3), ("WORKING_ELSEWHERE", 4)]),
    ("MSImportance", enum.IntFlag, "WrpCs_MSImport_ACBF7DDF",
     [("NOT_DEFINED", -1), ("LOW", 0), ("NORMAL", 1), ("HIGH", 2)]),
    ("MSIntendedStatus", enum.IntFlag, "WrpCs_MSIntend_5909EE1A",
     [("NOT_DEFINED", -1), ("FREE", 0), ("TENTATIVE", 1), ("BUSY", 2), ("OOF", 3), ("WORKING_ELSEWHERE", 4)]),
    ("ReminderAction", enum.IntFlag, "WrpCs_Reminder_E62CC7F1",
     [("AUDIO", 0), ("DISPLAY", 1), ("EMAIL", 2), ("PROCEDURE", 3), ("NONE", 4)]),
    ("ReminderRelated", enum.IntEnum, "WrpCs_Reminder_1771385A", [("START", 0), ("END", 1)]),
    ("TIPMethod", enum.IntEnum, "WrpCs_TIPMetho_1C941206",
     [("NONE", 0), ("PUBLISH", 1), ("REQUEST", 2), ("REPLY", 3), ("ADD", 4), ("CANCEL", 5), ("REFRESH", 6),
      ("COUNTER", 7), ("DECLINE_COUNTER", 8)]),
]

CLASSES = [
    # name, interface markers (None: not set), Python base, own methods and properties in table order (the list
    # methods, get_type and the cast methods stand at their places), static attributes
    ("Appointment", None, None,
     ["request_apointment", "cancel_appointment", "update_appointment", "get_appointment_text", "save", "load",
      "reset_time_zone", "set_time_zone", "get_appointment_html", "*", "location", "microsoft_importance",
      "microsoft_busy_status", "microsoft_intended_status", "transparency", "status", "summary", "description",
      "html_description", "is_description_html", "start_date", "end_date", "date_time_stamp", "created_date",
      "last_modified_date", "attendees", "optional_attendees", "organizer", "recurrence", "sequence_id", "flags",
      "method_type", "reminders", "attachments", "start_time_zone", "end_time_zone", "unique_id"], []),
    ("AppointmentCollection", COLLECTION, None, ["list", "*", "length"], []),
    ("AppointmentFormattingOptions", None, None,
     ["create_as_html", "*", "description_format", "organizer_format", "timezone_format", "title_format",
      "location_format", "end_date_format", "start_date_format", "css_styles", "is_text_format"], []),
    ("AppointmentIcsSaveOptions", None, "AppointmentSaveOptions",
     ["*", "action", "product_id", "sequence_id", "method_type", "start_time_zone", "end_time_zone", "create_new"],
     ["default"]),
    ("AppointmentLoadOptions", None, None,
     ["*", "ignore_smtp_address_check", "apply_local_tz", "detect_encoding", "event_index"], []),
    ("AppointmentMsgSaveOptions", None, "AppointmentSaveOptions", ["*"], []),
    ("AppointmentReminder", None, None,
     ["*", "attendees", "attachments", "action", "trigger", "description", "summary", "duration", "repeat"],
     ["default_15_min_reminder"]),
    ("AppointmentReminderCollection", COLLECTION, None, ["list", "*", "length"], []),
    ("AppointmentSaveOptions", None, None, ["*", "save_format"], []),
    ("CalendarReader", None, None, ["next_event", "*", "current"], []),
    ("CalendarWriter", DISPOSABLE, None, ["__enter__", "__exit__", "write", "*"], []),
    ("IcsSaveOptions", None, "AppointmentSaveOptions",
     ["*", "action", "product_id", "sequence_id", "method_type", "start_time_zone", "end_time_zone", "create_new"],
     ["default"]),
    ("ReminderAttachment", None, None, ["*", "binary_data", "uri"], []),
    ("ReminderAttachmentCollection", COLLECTION, None, ["list", "*", "length"], []),
    ("ReminderAttendee", None, None, ["*", "address"], []),
    ("ReminderAttendeeCollection", COLLECTION, None, ["list", "*", "length"], []),
    ("ReminderDuration", None, None, ["*", "duration"], []),
    ("ReminderTrigger", None, None, ["*", "duration", "date_time", "related"], []),
    ("Task", DISPOSABLE, None,
     ["__enter__", "__exit__", "save", "request", "*", "related_to", "subject", "start_date", "due_date", "priority",
      "percent_complete", "body", "unique_id", "sequence_id", "attendees", "organizer", "method", "attachments"], []),
    ("TaskCollection", COLLECTION, None, ["list", "*", "length"], []),
]


class ModuleTests(CalendarTestCase):
    def test_contents_in_their_order(self):
        self.assertEqual(calendar.__name__, "kavrin.email.calendar")
        self.assertNotIn("kavrin.email.calendar", sys.modules)
        self.assertEqual([n for n in vars(calendar) if not n.startswith("__")],
                         ["recurrences"] + [e[0] for e in ENUMS] + [c[0] for c in CLASSES])
        self.assertEqual(calendar.recurrences.__name__, "kavrin.email.calendar.recurrences")
        self.assertFalse([n for n, v in vars(calendar).items() if callable(v) and not isinstance(v, type)])

    def test_classes_markers_and_members(self):
        for name, markers, base, members, statics in CLASSES:
            with self.subTest(name):
                self.assertShape(calendar, getattr(calendar, name), markers, base, members, statics)

    def test_registered_under_the_dotnet_names(self):
        for name, *_ in CLASSES:
            with self.subTest(name):
                obj = write_new(NS + name)
                self.assertIs(type(obj), getattr(calendar, name))
                self.assertEqual(repr(obj), NS + name)
                self.assertEqual(str(obj), NS + name)
        del obj
        self.assertHandlesBack()

    def test_types_without_constructor(self):
        with self.assertRaises(TypeError) as cm:
            calendar.AppointmentSaveOptions()
        self.assertEqual(str(cm.exception), NO_CONSTRUCTOR)
        self.assertEqual(call_log(), [])

    def test_constructors_without_arguments_refuse_any(self):
        for name, entry in (("AppointmentReminder", REMINDER), ("AppointmentReminderCollection", REMINDER_COL),
                            ("ReminderAttachmentCollection", ATTACHMENT_COL),
                            ("ReminderAttendeeCollection", ATTENDEE_COL), ("Task", TASK), ("TaskCollection", TASK_COL),
                            ("AppointmentMsgSaveOptions", MSG), ("AppointmentLoadOptions", LOAD),
                            ("AppointmentFormattingOptions", FORMAT)):
            with self.subTest(name):
                cls = getattr(calendar, name)
                for args, kwargs in (((1,), {}), ((None,), {}), ((), {"x": 1})):
                    with self.assertRaises(TypeError) as cm:
                        cls(*args, **kwargs)
                    self.assertIsInstance(cm.exception.args[0], str)  # the parser's own message, not a list
                self.assertEqual(call_log(), [])
                clear_call_log()
                obj = cls()
                self.assertEqual(call_log(), ["%s.ctor_000_%s()" % (entry, name)])
                clear_call_log()
        del obj
        self.assertHandlesBack()


# ---- the enumerations ---------------------------------------------------------------------

class EnumerationTests(CalendarTestCase):
    def test_classes_members_and_builtins(self):
        for name, base, interop, members in ENUMS:
            with self.subTest(name):
                self.assertEnumeration(calendar, getattr(calendar, name), base, interop, members, NS + name)

    def test_equal_member_lists_are_distinct_classes(self):
        self.assertIsNot(calendar.MSBusyStatus, calendar.MSIntendedStatus)
        self.assertNotIsInstance(calendar.TIPMethod.PUBLISH, calendar.AppointmentMethodType)
        self.assertIs(calendar.AppointmentStatus(-1), calendar.AppointmentStatus.NOT_DEFINED)
        self.assertEqual([int(m) for m in calendar.AppointmentTransparency.__members__.values()], [-1, 0, 2])
        self.assertEqual(int(calendar.ReminderAction.NONE), 4)

    def test_dotnet_values_come_back_as_members(self):
        # the class called with the value: -1 is NOT_DEFINED on every Python
        for name, value, member in (("AppointmentStatus", -1, calendar.AppointmentStatus.NOT_DEFINED),
                                    ("MSImportance", -1, calendar.MSImportance.NOT_DEFINED),
                                    ("TIPMethod", 8, calendar.TIPMethod.DECLINE_COUNTER),
                                    ("AppointmentTransparency", 3, None)):
            with self.subTest(name=name, value=value):
                cls = getattr(calendar, name)
                obj, as_object = boxed(name, value)
                check_enum_casts(self, cls, obj, as_object, value, member)
        obj, as_object = boxed("AppointmentSaveFormat", 7)
        for builtin, arg in (("_cast_to", obj), ("_reinterpret_obj", as_object)):
            with self.assertRaises(ValueError):
                getattr(calendar.AppointmentSaveFormat, builtin)(arg)
        del obj, as_object
        self.assertHandlesBack()

    def test_refusals_without_dotnet(self):
        S = calendar.AppointmentStatus
        for result in (S._cast_to(5), S._cast_as(None), S._cast_as(object()), S.NOT_DEFINED._cast_from(1)):
            self.assertEqual((result.status, result.value), (0, None))
        self.assertIs(S._is_assignable(42), False)
        with self.assertRaises(TypeError) as cm:
            calendar.TIPMethod._reinterpret_obj("x")
        self.assertEqual(str(cm.exception), "_reinterpret_obj() expects a .Net Object argument, got a str object")
        self.assertEqual(call_log(), [])
        S.NOT_DEFINED.get_type()
        calendar.MSImportance.NOT_DEFINED._as_uni_enum()
        self.assertEqual(call_log(), ["WrpCs_Appointm_AD295014.btp_GetType(-1)",
                                      "WrpCs_MSImport_ACBF7DDF.btp_AsUniEnum(-1)"])


# ---- appointments -------------------------------------------------------------------------

class AppointmentConstructorTests(CalendarTestCase):
    def test_attempt_order(self):
        org, att = email.MailAddress("o@x.org"), email.MailAddressCollection()
        pattern = recurrences.DailyRecurrencePattern(3)
        seven = ("room", "sum", "desc", WHEN, LATER, org, att)
        head = "'room','sum','desc',%s,%s,#Kavrin.Email.MailAddress,#Kavrin.Email.MailAddressCollection" % (
            shown(WHEN), shown(LATER))
        keywords = dict(location="room", summary="sum", description="desc", start_date=WHEN, end_date=LATER,
                        organizer=org, attendees=att)
        PAT = "#Kavrin.Email.Calendar.Recurrences.DailyRecurrencePattern"
        cases = [
            (("room", WHEN, LATER, org, att), {},
             "ctor_000_Appointment('room',%s,%s,#Kavrin.Email.MailAddress,#Kavrin.Email.MailAddressCollection)"
             % (shown(WHEN), shown(LATER))),
            ((None, WHEN.date(), datetime.time(8, 15), None, None), {},
             "ctor_000_Appointment(null,%s,%s,null,null)" % (shown(datetime.datetime(2024, 3, 1)),
                                                              "DateTime(%d,Unspecified)" % (8 * 36000000000 +
                                                                                            15 * 600000000))),
            (seven, {}, "ctor_001_Appointment(%s)" % head),
            (seven + ("uid-1",), {}, "ctor_002_Appointment(%s,'uid-1')" % head),
            (seven + (None,), {}, "ctor_002_Appointment(%s,null)" % head),
            # the str attempt refuses the pattern, the next one takes it
            (seven + (pattern,), {}, "ctor_003_Appointment(%s,%s)" % (head, PAT)),
            (seven + ("uid-1", pattern), {}, "ctor_004_Appointment(%s,'uid-1',%s)" % (head, PAT)),
            ((), dict(keywords, recurrence_pattern=pattern), "ctor_003_Appointment(%s,%s)" % (head, PAT)),
            ((), dict(keywords, uid="u"), "ctor_002_Appointment(%s,'u')" % head),
            ((), dict(keywords, uid="u", recurrence_pattern=None), "ctor_004_Appointment(%s,'u',null)" % head),
        ]
        self.assertAttempts(calendar.Appointment, APPT, cases, calendar.Appointment)
        del org, att, pattern, cases, keywords, seven
        self.assertHandlesBack()

    def test_no_attempt_parses(self):
        with self.assertRaises(TypeError) as cm:
            calendar.Appointment("room", 5, LATER, None, None)
        self.assertEqual(cm.exception.args[0], ["can't build DateTime from 'int'"] + ["can't build String from 'int'"] * 4)
        with self.assertRaises(TypeError) as cm:
            calendar.Appointment("room", "s", "d", "2024-03-01", LATER, None, None)
        self.assertEqual(cm.exception.args[0], [at_most(5, 7)] + ["can't build DateTime from 'str'"] * 4)
        with self.assertRaises(TypeError) as cm:
            calendar.Appointment("room", WHEN, LATER, "o@x.org", None)
        self.assertEqual(cm.exception.args[0][0], "can't build MailAddress value from 'str'")
        self.assertEqual(call_log(), [])

    def test_dotnet_failure_is_final(self):
        fail_next(APPT + ".ctor_002_Appointment")
        with self.assertRaises(RuntimeError) as cm:
            calendar.Appointment("r", "s", "d", WHEN, LATER, None, None, None)
        self.assertEqual(str(cm.exception), PROXY_ERROR)
        self.assertEqual(len(entries(APPT)), 1)
        self.assertHandlesBack()


class AppointmentMethodTests(CalendarTestCase):
    def setUp(self):
        super().setUp()
        self.obj = appointment()
        clear_call_log()

    def tearDown(self):
        del self.obj
        super().tearDown()

    def run_cases(self, method, cases):
        self.assertAttempts(getattr(self.obj, method), APPT, cases)

    def test_the_three_message_methods(self):
        for method, dotnet in (("request_apointment", "RequestApointment"), ("cancel_appointment", "CancelAppointment"),
                               ("update_appointment", "UpdateAppointment")):
            self.run_cases(method, [((), {}, "call_000_%s()" % dotnet), ((5,), {}, "call_001_%s(5)" % dotnet),
                                    ((), {"seq_id": -2}, "call_001_%s(-2)" % dotnet)])
            script("%s.call_000_%s" % (APPT, dotnet), "new")
            view = getattr(self.obj, method)()
            self.assertIs(type(view), email.AlternateView)
            self.assertIsNone(getattr(self.obj, method)(1))  # a null handle
            with self.assertRaises(TypeError) as cm:
                getattr(self.obj, method)(True)
            self.assertEqual(cm.exception.args[0], [at_most(0, 1), "can't build 'Int32' from 'bool'"])
            with self.assertRaises(TypeError) as cm:
                getattr(self.obj, method)(2 ** 31)
            self.assertEqual(cm.exception.args[0][1], "value too big to convert to 'Int32'")

    def test_text_and_html(self):
        options = calendar.AppointmentFormattingOptions()
        self.run_cases("get_appointment_text", [
            ((), {}, "call_000_GetAppointmentText()"), ((None,), {}, "call_001_GetAppointmentText(null)"),
            ((options,), {}, "call_001_GetAppointmentText(#Kavrin.Email.Calendar.AppointmentFormattingOptions)"),
            ((), {"formatting_options": options},
             "call_001_GetAppointmentText(#Kavrin.Email.Calendar.AppointmentFormattingOptions)")])
        script(APPT + ".call_001_GetAppointmentText", "Meeting \u20ac")
        self.assertEqual(self.obj.get_appointment_text(None), "Meeting \u20ac")
        with self.assertRaises(TypeError) as cm:
            self.obj.get_appointment_text("html")
        self.assertEqual(cm.exception.args[0], [at_most(0, 1),
                                                "can't build AppointmentFormattingOptions value from 'str'"])
        script(APPT + ".call_000_GetAppointmentHtml", "<p/>")
        self.assertEqual(self.obj.get_appointment_html(), "<p/>")
        with self.assertRaises(TypeError):
            self.obj.get_appointment_html(1)

    def test_save(self):
        stream, ics, msg = io.BytesIO(), calendar.AppointmentIcsSaveOptions(), calendar.AppointmentMsgSaveOptions()
        F = calendar.AppointmentSaveFormat
        self.run_cases("save", [
            (("a.ics",), {}, "call_000_Save('a.ics')"),
            ((None,), {}, "call_000_Save(null)"),
            (("a.msg", F.MSG), {}, "call_001_Save('a.msg',1)"),
            # None is no member: the options attempt takes it
            (("a.ics", None), {}, "call_002_Save('a.ics',null)"),
            (("a.ics", ics), {}, "call_002_Save('a.ics',#Kavrin.Email.Calendar.AppointmentIcsSaveOptions)"),
            ((), {"file_path": "a", "save_options": msg}, "call_002_Save('a',#Kavrin.Email.Calendar.AppointmentMsgSaveOptions)"),
            ((stream,), {}, "call_003_Save(%s)" % STREAM),
            ((stream, F.ICS), {}, "call_004_Save(%s,0)" % STREAM),
            ((), {"stream": stream, "save_options": None}, "call_005_Save(%s,null)" % STREAM),
        ])
        with self.assertRaises(TypeError) as cm:
            self.obj.save("a.ics", 1)
        self.assertEqual(cm.exception.args[0], [
            at_most(1, 2), "can't build AppointmentSaveFormat value from 'int'",
            "can't build AppointmentSaveOptions value from 'int'", at_most(1, 2), "can't build Stream from 'str'",
            "can't build Stream from 'str'"])
        with self.assertRaises(TypeError) as cm:
            self.obj.save(stream, calendar.TIPMethod.NONE)
        self.assertEqual(cm.exception.args[0][4], "can't build AppointmentSaveFormat value from 'TIPMethod'")
        fail_next(APPT + ".call_000_Save")
        with self.assertRaises(RuntimeError) as cm:
            self.obj.save("missing/x.ics")
        self.assertEqual(str(cm.exception), PROXY_ERROR)
        del stream, ics, msg

    def test_load_is_static(self):
        stream, options = io.BytesIO(b"BEGIN:VCALENDAR"), calendar.AppointmentLoadOptions()
        cases = [
            (("a.ics",), {}, "call_000_Load('a.ics')"),
            (("a.ics", options), {}, "call_001_Load('a.ics',#Kavrin.Email.Calendar.AppointmentLoadOptions)"),
            (("a.ics", None), {}, "call_001_Load('a.ics',null)"),
            ((stream,), {}, "call_002_Load(%s)" % STREAM),
            ((stream, True), {}, "call_003_Load(%s,true)" % STREAM),
            ((), {"stream": stream, "apply_local_time_zone": False}, "call_003_Load(%s,false)" % STREAM),
            # the bool attempt refuses the options object, the next one takes it
            ((stream, options), {}, "call_004_Load(%s,#Kavrin.Email.Calendar.AppointmentLoadOptions)" % STREAM),
            ((), {"stream": None, "options": None}, "call_004_Load(null,null)"),
        ]
        self.assertAttempts(calendar.Appointment.load, APPT, cases, type(None))  # the stand-in answers null
        script(APPT + ".call_000_Load", "new")
        loaded = self.obj.load("a.ics")  # also through an object
        self.assertIs(type(loaded), calendar.Appointment)
        with self.assertRaises(TypeError) as cm:
            calendar.Appointment.load(5)
        self.assertEqual(len(cm.exception.args[0]), 5)
        del loaded, stream, options

    def test_time_zone_methods(self):
        self.obj.reset_time_zone()
        self.obj.set_time_zone("Europe/Berlin")
        self.obj.set_time_zone(tz_name=None)
        self.assertEqual(entries(APPT), [APPT + ".call_000_ResetTimeZone()", APPT + ".call_000_SetTimeZone('Europe/Berlin')",
                                         APPT + ".call_000_SetTimeZone(null)"])
        for args in ((), (5,)):
            with self.assertRaises(TypeError) as cm:
                self.obj.set_time_zone(*args)
            self.assertIsInstance(cm.exception.args[0], str)  # a single attempt: not a list
        with self.assertRaises(TypeError):
            self.obj.reset_time_zone(None)


class AppointmentPropertyTests(CalendarTestCase):
    ENUM_PROPERTIES = [
        ("microsoft_importance", "MicrosoftImportance", calendar.MSImportance),
        ("microsoft_busy_status", "MicrosoftBusyStatus", calendar.MSBusyStatus),
        ("microsoft_intended_status", "MicrosoftIntendedStatus", calendar.MSIntendedStatus),
        ("transparency", "Transparency", calendar.AppointmentTransparency),
        ("status", "Status", calendar.AppointmentStatus),
        ("flags", "Flags", calendar.AppointmentFlags),
        ("method_type", "MethodType", calendar.AppointmentMethodType),
    ]
    STRINGS = [("location", "Location"), ("summary", "Summary"), ("description", "Description"),
               ("html_description", "HtmlDescription"), ("start_time_zone", "StartTimeZone"),
               ("end_time_zone", "EndTimeZone"), ("unique_id", "UniqueId")]
    DATES = [("start_date", "StartDate"), ("end_date", "EndDate"), ("date_time_stamp", "DateTimeStamp"),
             ("created_date", "CreatedDate"), ("last_modified_date", "LastModifiedDate")]

    def test_scalar_properties_round_trip(self):
        obj = appointment()
        cases = [(name, dotnet, "Ort \u20ac", "'Ort \u20ac'") for name, dotnet in self.STRINGS]
        cases += [(name, dotnet, None, "null") for name, dotnet in self.STRINGS[:2]]
        cases += [(name, dotnet, WHEN, shown(WHEN)) for name, dotnet in self.DATES]
        cases += [("is_description_html", "IsDescriptionHtml", True, "true")]
        cases += [(name, dotnet, cls.__members__[list(cls.__members__)[-1]], None)
                  for name, dotnet, cls in self.ENUM_PROPERTIES]
        for name, dotnet, value, log in cases:
            with self.subTest(name=name, value=value):
                clear_call_log()
                setattr(obj, name, value)
                back = getattr(obj, name)
                self.assertEqual(back, value)
                self.assertIs(type(back), type(value))
                self.assertEqual(entries(APPT), ["%s.set_%s(%s)" % (APPT, dotnet, log if log else int(value)),
                                                 "%s.get_%s()" % (APPT, dotnet)])
        del obj
        self.assertHandlesBack()

    def test_enum_setters_take_only_their_members(self):
        obj = appointment()
        obj.method_type = calendar.AppointmentMethodType.REPLY
        clear_call_log()
        for name, _, cls in self.ENUM_PROPERTIES:
            for value, shown_type in ((1, "int"), (None, "NoneType"), (calendar.TIPMethod.PUBLISH, "TIPMethod"),
                                      (True, "bool")):
                with self.subTest(name=name, value=value):
                    with self.assertRaises(TypeError) as cm:
                        setattr(obj, name, value)
                    self.assertEqual(str(cm.exception), "can't build %s value from '%s'" % (cls.__name__, shown_type))
        self.assertEqual(call_log(), [])
        self.assertIs(obj.method_type, calendar.AppointmentMethodType.REPLY)
        # NOT_DEFINED crosses as -1 and comes back as itself
        clear_call_log()
        obj.status = calendar.AppointmentStatus.NOT_DEFINED
        script(APPT + ".get_Status", "-1")
        self.assertIs(obj.status, calendar.AppointmentStatus.NOT_DEFINED)
        self.assertEqual(entries(APPT), [APPT + ".set_Status(-1)", APPT + ".get_Status()"])
        script(APPT + ".get_MethodType", "9")
        with self.assertRaises(ValueError):
            obj.method_type  # an IntEnum has no member for 9
        del obj
        self.assertHandlesBack()

    def test_other_refusals_leave_the_object_unchanged(self):
        obj = appointment()
        obj.location, obj.is_description_html, obj.start_date = "kept", True, WHEN
        clear_call_log()
        for name, value, message in (("location", 5, "can't build String from 'int'"),
                                     ("is_description_html", 1, "can't build bool from 'int'"),
                                     ("start_date", "2024", "can't build DateTime from 'str'"),
                                     ("organizer", "o@x.org", "can't build MailAddress value from 'str'"),
                                     ("attendees", [], "can't build MailAddressCollection value from 'list'"),
                                     ("recurrence", calendar.Task(), "can't build RecurrencePattern value from "
                                                                    "'kavrin.email.calendar.Task'")):
            with self.subTest(name=name):
                with self.assertRaises(TypeError) as cm:
                    setattr(obj, name, value)
                self.assertEqual(str(cm.exception), message)
        with self.assertRaises(OverflowError):
            obj.start_date = datetime.datetime(1, 1, 1, tzinfo=datetime.timezone(datetime.timedelta(hours=1)))
        for name in ("location", "status", "recurrence", "reminders"):
            with self.assertRaises(AttributeError):
                delattr(obj, name)
        self.assertEqual([l for l in entries(APPT) if ".set_" in l], [])
        self.assertEqual((obj.location, obj.is_description_html, obj.start_date), ("kept", True, WHEN))
        del obj, value
        self.assertHandlesBack()

    def test_class_valued_properties(self):
        obj = appointment()
        org, att = email.MailAddress("o@x.org"), email.MailAddressCollection()
        obj.organizer, obj.attendees = org, att
        self.assertIs(type(obj.organizer), email.MailAddress)
        self.assertIs(type(obj.attendees), email.MailAddressCollection)
        obj.organizer = None
        self.assertIsNone(obj.organizer)
        # read-only ones: each read asks .NET and wraps exactly the declared type
        for name, dotnet, cls in (("optional_attendees", "OptionalAttendees", email.MailAddressCollection),
                                  ("reminders", "Reminders", calendar.AppointmentReminderCollection),
                                  ("attachments", "Attachments", email.AttachmentCollection)):
            with self.subTest(name):
                first, second = getattr(obj, name), getattr(obj, name)
                self.assertIs(type(first), cls)
                self.assertIsNot(first, second)
                with self.assertRaises(AttributeError):
                    setattr(obj, name, first)
        script(APPT + ".get_SequenceId", "7")
        self.assertEqual(obj.sequence_id, "7")
        with self.assertRaises(AttributeError):
            obj.sequence_id = "8"
        del obj, org, att, first, second
        self.assertHandlesBack()

    def test_recurrence_reads_back_as_exactly_a_recurrence_pattern(self):
        obj = appointment()
        for pattern in (recurrences.DailyRecurrencePattern(5), recurrences.WeeklyRecurrencePattern(WHEN),
                        recurrences.MonthlyRecurrencePattern(), recurrences.YearlyRecurrencePattern()):
            with self.subTest(type(pattern).__name__):
                obj.recurrence = pattern
                back = obj.recurrence
                self.assertIs(type(back), recurrences.RecurrencePattern)
                self.assertEqual(repr(back), "Kavrin.Email.Calendar.Recurrences." + type(pattern).__name__)
                self.assertEqual(back, pattern)  # the same .NET object
                cast = type(pattern)._cast_as(back)
                self.assertEqual(cast.status, 1)
                self.assertIs(type(cast.value), type(pattern))
        obj.recurrence = None
        self.assertIsNone(obj.recurrence)
        self.assertEqual(entries(APPT)[-2:], [APPT + ".set_Recurrence(null)", APPT + ".get_Recurrence()"])
        del obj, pattern, back, cast
        self.assertHandlesBack()

    def test_dotnet_exceptions(self):
        obj = appointment()
        fail_next(APPT + ".get_Location")
        with self.assertRaises(RuntimeError) as cm:
            obj.location
        self.assertEqual(str(cm.exception), PROXY_ERROR)
        fail_next(APPT + ".set_Status")
        with self.assertRaises(RuntimeError):
            obj.status = calendar.AppointmentStatus.CONFIRMED
        self.assertIs(obj.status, calendar.AppointmentStatus.CANCELLED)  # a fresh object's 0
        del obj
        self.assertHandlesBack()


# ---- the five collections -----------------------------------------------------------------

def element(name):
    return {"Appointment": appointment, "Task": calendar.Task, "AppointmentReminder": calendar.AppointmentReminder,
            "ReminderAttachment": lambda: calendar.ReminderAttachment("cid:x"),
            "ReminderAttendee": lambda: calendar.ReminderAttendee("a@x.org")}[name]()


class CollectionTests(CalendarTestCase):
    CASES = [
        # collection, element type, interop class of its generic entries' tag
        ("AppointmentCollection", "Appointment", "F1A3EFF1"),
        ("TaskCollection", "Task", "9B91C09E"),
        ("AppointmentReminderCollection", "AppointmentReminder", "1F1B52A2"),
        ("ReminderAttachmentCollection", "ReminderAttachment", "B138641D"),
        ("ReminderAttendeeCollection", "ReminderAttendee", "A6A83014"),
    ]

    def test_list_behaviour_over_the_element_tag(self):
        for name, item_name, tag in self.CASES:
            with self.subTest(name):
                col = getattr(calendar, name)()
                item_type = getattr(calendar, item_name)
                first, second = element(item_name), element(item_name)
                clear_call_log()
                col.append(first)
                col += [second]
                self.assertEqual((len(col), col.length), (2, 2))
                self.assertIn("SiApiCntCollection_%s.Add" % tag, call_log())
                self.assertIs(type(col[0]), item_type)
                self.assertEqual(col[-1], second)
                self.assertEqual([type(x) for x in col], [item_type, item_type])
                self.assertIn("SiApiEnumerable_%s.GetEnumerator" % tag, call_log())
                part = col[0:2]
                self.assertIs(type(part), list)
                self.assertEqual(part, [first, second])
                self.assertIs(type(col + []), list)
                self.assertTrue(first in col and col.contains(second))
                wrong = "kavrin.email.calendar.Task" if item_name != "Task" else "kavrin.email.MailboxInfo"
                other = calendar.Task() if item_name != "Task" else write_new("Kavrin.Email.MailboxInfo")
                for action in (lambda: other in col, lambda: col.append(other), lambda: 5 in col):
                    with self.assertRaises(TypeError) as cm:
                        action()
                    self.assertIn(str(cm.exception), ["can't build %s value from '%s'" % (item_name, wrong),
                                                      "can't build %s value from 'int'" % item_name])
                col.remove(first)
                with self.assertRaises(ValueError) as cm:
                    col.remove(first)
                self.assertEqual(str(cm.exception), "list.remove(x): x not in list")
                with self.assertRaises(ValueError) as cm:
                    col.sort(key=id)
                self.assertEqual(str(cm.exception), "custom sorting key is not supported")
                with self.assertRaises(IndexError):
                    col[5]
                self.assertEqual(col.pop(), second)
                self.assertEqual(len(col), 0)
        del col, first, second, part, other
        self.assertHandlesBack()

    def test_appointment_collection_constructor(self):
        a, b = appointment(), appointment()
        cases = [((), {}, "ctor_000_AppointmentCollection()"),
                 (([a, b],), {}, "ctor_001_AppointmentCollection(<python kind 2>)"),
                 (((a, b),), {}, "ctor_001_AppointmentCollection(<python kind 2>)"),
                 (((x for x in (a, b)),), {}, "ctor_001_AppointmentCollection(<python kind 2>)"),
                 ((), {"appointments": [a]}, "ctor_001_AppointmentCollection(<python kind 2>)"),
                 ((None,), {}, "ctor_001_AppointmentCollection(null)")]
        self.assertAttempts(calendar.AppointmentCollection, APPT_COL, cases, calendar.AppointmentCollection)
        existing = calendar.AppointmentCollection()
        clear_call_log()
        calendar.AppointmentCollection(existing)  # a .NET enumerable of appointments
        self.assertEqual(entries(APPT_COL), [APPT_COL + ".ctor_001_AppointmentCollection(#%sAppointmentCollection)" % NS])
        for arg, name in ((5, "int"), ("room", "str"), (calendar.ReminderAction.NONE, "ReminderAction")):
            with self.assertRaises(TypeError) as cm:
                calendar.AppointmentCollection(arg)  # a str or a flag member is no collection
            self.assertEqual(cm.exception.args[0], [at_most(0, 1), "can't build IEnumerable value from '%s'" % name])
        del a, b, existing, cases
        self.assertHandlesBack()


# ---- tasks ---------------------------------------------------------------------------------

class TaskTests(CalendarTestCase):
    def test_save_attempts_stream_first(self):
        task = calendar.Task()
        stream = io.BytesIO()
        fmt = email.mapi.TaskSaveFormat(0)
        clear_call_log()
        cases = [((None,), {}, "call_000_Save(null)"),  # a null stream, not the path attempt
                 ((stream,), {}, "call_000_Save(%s)" % STREAM),
                 ((stream, fmt), {}, "call_001_Save(%s,%d)" % (STREAM, int(fmt))),
                 (("t.ics",), {}, "call_002_Save('t.ics')"),
                 ((), {"file_path": None}, "call_002_Save(null)"),
                 (("t.msg", fmt), {}, "call_003_Save('t.msg',%d)" % int(fmt)),
                 ((), {"file_path": "t", "save_format": fmt}, "call_003_Save('t',%d)" % int(fmt))]
        self.assertAttempts(task.save, TASK, cases, type(None))
        with self.assertRaises(TypeError) as cm:
            task.save("t.ics", 0)
        self.assertEqual(cm.exception.args[0], [
            at_most(1, 2), "can't build Stream from 'str'", at_most(1, 2),
            "can't build TaskSaveFormat value from 'int'"])
        del task, stream
        self.assertHandlesBack()

    def test_request_and_context_manager(self):
        task = calendar.Task()
        script(TASK + ".call_000_Request", "new")
        self.assertIs(type(task.request()), email.AlternateView)
        with self.assertRaises(TypeError):
            task.request(1)
        clear_call_log()
        with task as entered:
            self.assertIs(entered, task)
        self.assertEqual(call_log(), [NS + "Task.Dispose()"])
        with self.assertRaisesRegex(KeyError, "body"):
            with task:
                raise KeyError("body")
        self.assertEqual(call_log(), [NS + "Task.Dispose()"] * 2)
        del task, entered
        self.assertHandlesBack()

    def test_properties(self):
        task = calendar.Task()
        org, att, files = email.MailAddress("o@x.org"), email.MailAddressCollection(), email.AttachmentCollection
        clear_call_log()
        cases = [("related_to", "RelatedTo", "parent", "'parent'"), ("subject", "Subject", None, "null"),
                 ("start_date", "StartDate", WHEN, shown(WHEN)), ("due_date", "DueDate", LATER, shown(LATER)),
                 ("priority", "Priority", email.MailPriority.HIGH, "2"),
                 ("percent_complete", "PercentComplete", 50.0, "Single(50)"), ("body", "Body", "text", "'text'"),
                 ("unique_id", "UniqueId", "u-1", "'u-1'"), ("sequence_id", "SequenceId", -7, "-7"),
                 ("method", "Method", calendar.TIPMethod.COUNTER, "7")]
        for name, dotnet, value, log in cases:
            with self.subTest(name):
                clear_call_log()
                setattr(task, name, value)
                back = getattr(task, name)
                self.assertEqual(back, value)
                self.assertIs(type(back), type(value))
                self.assertEqual(entries(TASK), ["%s.set_%s(%s)" % (TASK, dotnet, log), "%s.get_%s()" % (TASK, dotnet)])
        task.organizer, task.attendees = org, att
        self.assertIs(type(task.organizer), email.MailAddress)
        self.assertIs(type(task.attendees), email.MailAddressCollection)
        self.assertIs(type(task.attachments), files)
        task.attachments = None
        self.assertIsNone(task.attachments)
        for name, value, message in (("method", 1, "can't build TIPMethod value from 'int'"),
                                     ("method", calendar.AppointmentMethodType.ADD,
                                      "can't build TIPMethod value from 'AppointmentMethodType'"),
                                     ("priority", 2, "can't build MailPriority value from 'int'"),
                                     ("sequence_id", True, "can't build 'Int32' from 'bool'"),
                                     ("percent_complete", 50, "can't build 'Single' from 'int'"),
                                     ("percent_complete", True, "can't build 'Single' from 'bool'"),
                                     ("subject", b"x", "can't build String from 'bytes'")):
            with self.subTest(name=name, value=value):
                with self.assertRaises(TypeError) as cm:
                    setattr(task, name, value)
                self.assertEqual(str(cm.exception), message)
        with self.assertRaises(OverflowError):
            task.sequence_id = 2 ** 31
        with self.assertRaises(AttributeError):
            del task.subject
        self.assertEqual((task.method, task.sequence_id, task.percent_complete),
                         (calendar.TIPMethod.COUNTER, -7, 50.0))
        # the percentage crosses as a 32-bit float both ways
        clear_call_log()
        task.percent_complete = 0.1
        self.assertEqual(task.percent_complete, 0.10000000149011612)
        script(TASK + ".get_PercentComplete", "0.3")
        self.assertEqual(task.percent_complete, 0.30000001192092896)
        self.assertEqual(entries(TASK), [TASK + ".set_PercentComplete(Single(0.1))"] + [TASK + ".get_PercentComplete()"] * 2)
        del task, org, att
        self.assertHandlesBack()


# ---- the reader and the writer ------------------------------------------------------------

class ReaderWriterTests(CalendarTestCase):
    def test_reader_attempts(self):
        stream, options = io.BytesIO(b"BEGIN:VCALENDAR"), calendar.AppointmentLoadOptions()
        OPT = "#%sAppointmentLoadOptions" % NS
        cases = [(("a.ics",), {}, "ctor_000_CalendarReader('a.ics')"),
                 ((None,), {}, "ctor_000_CalendarReader(null)"),
                 (("a.ics", options), {}, "ctor_001_CalendarReader('a.ics',%s)" % OPT),
                 ((), {"path": "a.ics", "options": None}, "ctor_001_CalendarReader('a.ics',null)"),
                 ((stream,), {}, "ctor_002_CalendarReader(%s)" % STREAM),
                 ((stream, options), {}, "ctor_003_CalendarReader(%s,%s)" % (STREAM, OPT)),
                 ((), {"stream": stream, "options": options}, "ctor_003_CalendarReader(%s,%s)" % (STREAM, OPT))]
        self.assertAttempts(calendar.CalendarReader, READER, cases, calendar.CalendarReader)
        with self.assertRaises(TypeError) as cm:
            calendar.CalendarReader(5)
        self.assertEqual(cm.exception.args[0], ["can't build String from 'int'", "can't build String from 'int'",
                                                "can't build Stream from 'int'", "can't build Stream from 'int'"])
        del stream, options, cases
        self.assertHandlesBack()

    def test_reading(self):
        reader = calendar.CalendarReader("a.ics")
        clear_call_log()
        self.assertIs(reader.next_event(), False)
        script(READER + ".call_000_NextEvent", "true")
        self.assertIs(reader.next_event(), True)
        self.assertIsNone(reader.current)
        script(READER + ".get_Current", "new")
        self.assertIs(type(reader.current), calendar.Appointment)
        self.assertEqual(entries(READER), [READER + ".call_000_NextEvent()"] * 2 + [READER + ".get_Current()"] * 2)
        with self.assertRaises(TypeError):
            reader.next_event(1)
        with self.assertRaises(AttributeError):
            reader.current = None
        self.assertFalse(hasattr(reader, "__iter__") or hasattr(reader, "__enter__"))
        del reader
        self.assertHandlesBack()

    def test_writer_attempts(self):
        stream, ics = io.BytesIO(), calendar.AppointmentIcsSaveOptions()
        OPT = "#%sAppointmentIcsSaveOptions" % NS
        cases = [(("a.ics",), {}, "ctor_000_CalendarWriter('a.ics')"),
                 ((stream,), {}, "ctor_001_CalendarWriter(%s)" % STREAM),
                 (("a.ics", ics), {}, "ctor_002_CalendarWriter('a.ics',%s)" % OPT),
                 ((), {"path": "a.ics", "ics_save_options": None}, "ctor_002_CalendarWriter('a.ics',null)"),
                 ((stream, ics), {}, "ctor_003_CalendarWriter(%s,%s)" % (STREAM, OPT))]
        self.assertAttempts(calendar.CalendarWriter, WRITER, cases, calendar.CalendarWriter)
        # an IcsSaveOptions is no AppointmentIcsSaveOptions: taken only when .NET says it is assignable
        sibling = calendar.IcsSaveOptions()
        clear_call_log()
        with self.assertRaises(TypeError) as cm:
            calendar.CalendarWriter("a.ics", sibling)
        self.assertEqual(cm.exception.args[0], [
            at_most(1, 2), at_most(1, 2),
            "can't build AppointmentIcsSaveOptions value from 'kavrin.email.calendar.IcsSaveOptions'",
            "can't build Stream from 'str'"])
        self.assertEqual(call_log(), [ICS + ".btp_IsAssignable(%sIcsSaveOptions)" % NS])
        del stream, ics, sibling, cases
        self.assertHandlesBack()

    def test_writing_and_context_manager(self):
        writer, appt = calendar.CalendarWriter("a.ics"), appointment()
        clear_call_log()
        writer.write(appt)
        writer.write(None)
        writer.write(appointment=appt)
        self.assertEqual(entries(WRITER), [WRITER + ".call_000_Write(#%sAppointment)" % NS,
                                           WRITER + ".call_000_Write(null)",
                                           WRITER + ".call_000_Write(#%sAppointment)" % NS])
        for args in ((), (calendar.Task(),)):
            with self.assertRaises(TypeError) as cm:
                writer.write(*args)
            self.assertIsInstance(cm.exception.args[0], str)
        self.assertEqual(str(cm.exception), "can't build Appointment value from 'kavrin.email.calendar.Task'")
        clear_call_log()
        with self.assertRaisesRegex(KeyError, "body"):
            with writer as entered:
                self.assertIs(entered, writer)
                raise KeyError("body")
        self.assertEqual(call_log(), [NS + "CalendarWriter.Dispose()"])
        del writer, appt, entered, args
        self.assertHandlesBack()


# ---- reminders -----------------------------------------------------------------------------

class ReminderTests(CalendarTestCase):
    def test_reminder_properties(self):
        rem = calendar.AppointmentReminder()
        trigger, duration = calendar.ReminderTrigger(WHEN), calendar.ReminderDuration(datetime.timedelta(minutes=5))
        clear_call_log()
        rem.action = calendar.ReminderAction.NONE
        rem.trigger, rem.duration = trigger, duration
        rem.description, rem.summary, rem.repeat = "wake", None, 3
        self.assertEqual(entries(REMINDER), [
            REMINDER + ".set_Action(4)", REMINDER + ".set_Trigger(#%sReminderTrigger)" % NS,
            REMINDER + ".set_Duration(#%sReminderDuration)" % NS, REMINDER + ".set_Description('wake')",
            REMINDER + ".set_Summary(null)", REMINDER + ".set_Repeat(3)"])
        self.assertIs(rem.action, calendar.ReminderAction.NONE)
        self.assertEqual((type(rem.trigger), type(rem.duration)), (calendar.ReminderTrigger, calendar.ReminderDuration))
        self.assertEqual((rem.description, rem.summary, rem.repeat), ("wake", None, 3))
        self.assertIs(type(rem.attendees), calendar.ReminderAttendeeCollection)
        self.assertIs(type(rem.attachments), calendar.ReminderAttachmentCollection)
        for name, value, message in (("action", 4, "can't build ReminderAction value from 'int'"),
                                     ("trigger", duration, "can't build ReminderTrigger value from "
                                                           "'kavrin.email.calendar.ReminderDuration'"),
                                     ("duration", trigger, "can't build ReminderDuration value from "
                                                           "'kavrin.email.calendar.ReminderTrigger'"),
                                     ("repeat", 1.0, "can't build 'Int32' from 'float'")):
            with self.subTest(name):
                with self.assertRaises(TypeError) as cm:
                    setattr(rem, name, value)
                self.assertEqual(str(cm.exception), message)
        for name in ("attendees", "attachments"):
            with self.assertRaises(AttributeError):
                setattr(rem, name, None)
        rem.trigger = None
        self.assertIsNone(rem.trigger)
        del rem, trigger, duration
        self.assertHandlesBack()

    def test_default_15_min_reminder(self):
        clear_call_log()
        first, second = calendar.AppointmentReminder.default_15_min_reminder, calendar.AppointmentReminder().default_15_min_reminder
        self.assertIs(type(first), calendar.AppointmentReminder)
        self.assertIsNot(first, second)
        self.assertEqual(first, second)  # the stand-in keeps one .NET object
        self.assertEqual(entries(REMINDER), [REMINDER + ".getsa_Default15MinReminder()", REMINDER + ".ctor_000_AppointmentReminder()",
                                             REMINDER + ".getsa_Default15MinReminder()"])
        script(REMINDER + ".getsa_Default15MinReminder", "(null)")
        self.assertIsNone(calendar.AppointmentReminder.default_15_min_reminder)
        for action in (lambda: setattr(calendar.AppointmentReminder, "default_15_min_reminder", None),
                       lambda: delattr(calendar.AppointmentReminder, "default_15_min_reminder")):
            with self.assertRaises(TypeError):
                action()
        self.assertFalse(hasattr(calendar.AppointmentReminder, "set_default_15_min_reminder"))
        del first, second
        self.assertHandlesBack()

    def test_trigger_attempts_and_properties(self):
        duration = calendar.ReminderDuration(datetime.timedelta(minutes=-15))
        DUR = "#%sReminderDuration" % NS
        cases = [((WHEN,), {}, "ctor_000_ReminderTrigger(%s)" % shown(WHEN)),
                 ((), {"date_time": WHEN.date()}, "ctor_000_ReminderTrigger(%s)" % shown(datetime.datetime(2024, 3, 1))),
                 ((duration, calendar.ReminderRelated.END), {}, "ctor_001_ReminderTrigger(%s,1)" % DUR),
                 ((), {"duration": None, "related": calendar.ReminderRelated.START}, "ctor_001_ReminderTrigger(null,0)")]
        self.assertAttempts(calendar.ReminderTrigger, TRIGGER, cases, calendar.ReminderTrigger)
        trigger = calendar.ReminderTrigger(WHEN)
        for args, n in (((duration,), 2), ((duration, 1), 2), ((None,), 2)):
            with self.assertRaises(TypeError) as cm:
                calendar.ReminderTrigger(*args)
            self.assertEqual(len(cm.exception.args[0]), n)
        self.assertEqual(cm.exception.args[0][0], "can't build DateTime from 'NoneType'")
        trigger.duration, trigger.date_time, trigger.related = duration, LATER, calendar.ReminderRelated.END
        self.assertEqual((type(trigger.duration), trigger.date_time, trigger.related),
                         (calendar.ReminderDuration, LATER, calendar.ReminderRelated.END))
        with self.assertRaises(TypeError) as cm:
            trigger.related = 1
        self.assertEqual(str(cm.exception), "can't build ReminderRelated value from 'int'")
        del trigger, duration, cases, args
        self.assertHandlesBack()

    def test_duration(self):
        clear_call_log()
        duration = calendar.ReminderDuration(datetime.timedelta(minutes=15))
        calendar.ReminderDuration(duration=datetime.timedelta(0))
        self.assertEqual(entries(DURATION), [DURATION + ".ctor_000_ReminderDuration(TimeSpan(9000000000))",
                                             DURATION + ".ctor_000_ReminderDuration(TimeSpan(0))"])
        script(DURATION + ".get_Duration", str(-9000000000))
        self.assertEqual(duration.duration, datetime.timedelta(minutes=-15))
        for arg, name in ((None, "NoneType"), (5, "int")):
            with self.assertRaises(TypeError) as cm:
                calendar.ReminderDuration(arg)
            self.assertEqual(str(cm.exception), "can't build TimeSpan from '%s'" % name)
        with self.assertRaises(TypeError) as cm:
            calendar.ReminderDuration()
        self.assertIn("duration", str(cm.exception))
        with self.assertRaises(AttributeError):
            duration.duration = datetime.timedelta(1)
        del duration
        self.assertHandlesBack()

    def test_attendee_and_attachment(self):
        clear_call_log()
        attendee = calendar.ReminderAttendee("a@x.org")
        attendee.address = None
        self.assertIsNone(attendee.address)
        self.assertEqual(entries(ATTENDEE), [ATTENDEE + ".ctor_000_ReminderAttendee('a@x.org')",
                                             ATTENDEE + ".set_Address(null)", ATTENDEE + ".get_Address()"])
        cases = [((None,), {}, "ctor_000_ReminderAttachment(null)"),
                 ((b"\x00\xff",), {}, "ctor_000_ReminderAttachment(bytes(00-FF))"),
                 ((bytearray(b"ab"),), {}, "ctor_000_ReminderAttachment(bytes(61-62))"),
                 ((memoryview(b"ab"),), {}, "ctor_000_ReminderAttachment(bytes(61-62))"),
                 (("http://x/a.wav",), {}, "ctor_001_ReminderAttachment('http://x/a.wav')"),
                 ((), {"uri": None}, "ctor_001_ReminderAttachment(null)"),
                 ((), {"binary_data": b""}, "ctor_000_ReminderAttachment(bytes())")]
        self.assertAttempts(calendar.ReminderAttachment, ATTACHMENT, cases, calendar.ReminderAttachment)
        attachment = calendar.ReminderAttachment("cid:0")
        with self.assertRaises(TypeError) as cm:
            calendar.ReminderAttachment(5)
        self.assertEqual(cm.exception.args[0], ["can't build byte[] from 'int'", "can't build String from 'int'"])
        attachment.uri = "cid:1"
        self.assertEqual(attachment.uri, "cid:1")
        # the data: any buffer or None in, the bytearray .NET makes out
        clear_call_log()
        self.assertIsNone(attachment.binary_data)
        for value, log, back in ((b"\x00\xff", "bytes(00-FF)", bytearray(b"\x00\xff")), (None, "null", None),
                                 (memoryview(b"ab"), "bytes(61-62)", bytearray(b"ab")),
                                 (bytearray(), "bytes()", bytearray())):
            attachment.binary_data = value
            self.assertEqual(attachment.binary_data, back)
            self.assertIs(type(attachment.binary_data), type(back))
            self.assertEqual(entries(ATTACHMENT)[-3:], [ATTACHMENT + ".set_BinaryData(%s)" % log] +
                             [ATTACHMENT + ".get_BinaryData()"] * 2)
        for value, exc, message in (("text", TypeError, "can't build byte[] from 'str'"),
                                    (5, TypeError, "can't build byte[] from 'int'"),
                                    (memoryview(b"abcd")[::2], BufferError, None)):
            with self.assertRaises(exc) as cm:
                attachment.binary_data = value
            if message:
                self.assertEqual(str(cm.exception), message)
        self.assertEqual(attachment.binary_data, bytearray())  # left as it was
        del attendee, attachment
        self.assertHandlesBack()


# ---- the options ---------------------------------------------------------------------------

class OptionsTests(CalendarTestCase):
    def test_ics_options_attempts(self):
        for name, interop in (("AppointmentIcsSaveOptions", ICS), ("IcsSaveOptions", ICS2)):
            cls = getattr(calendar, name)
            self.assertAttempts(cls, interop, [((), {}, "ctor_000_%s()" % name),
                                               ((calendar.AppointmentAction.CANCEL,), {}, "ctor_001_%s(2)" % name),
                                               ((), {"method": calendar.AppointmentAction.CREATE},
                                                "ctor_001_%s(0)" % name)], cls)
            self.assertIsInstance(cls(), calendar.AppointmentSaveOptions)
            for arg, shown_type in ((1, "int"), (calendar.AppointmentMethodType.ADD, "AppointmentMethodType")):
                with self.assertRaises(TypeError) as cm:
                    cls(arg)
                self.assertEqual(cm.exception.args[0], [at_most(0, 1),
                                                        "can't build AppointmentAction value from '%s'" % shown_type])
        self.assertNotIsInstance(calendar.IcsSaveOptions(), calendar.AppointmentIcsSaveOptions)
        self.assertHandlesBack()

    def test_save_format_through_the_base_host(self):
        for obj in (calendar.AppointmentIcsSaveOptions(), calendar.IcsSaveOptions(), calendar.AppointmentMsgSaveOptions(),
                    write_new(NS + "AppointmentSaveOptions")):
            with self.subTest(type(obj).__name__):
                clear_call_log()
                script(SAVE + ".get_SaveFormat", "1")
                self.assertIs(obj.save_format, calendar.AppointmentSaveFormat.MSG)
                self.assertEqual(call_log(), [SAVE + ".get_SaveFormat()"])
                with self.assertRaises(AttributeError):
                    obj.save_format = calendar.AppointmentSaveFormat.ICS
        del obj
        self.assertHandlesBack()

    def test_ics_options_properties(self):
        for name, interop in (("AppointmentIcsSaveOptions", ICS), ("IcsSaveOptions", ICS2)):
            obj = getattr(calendar, name)()
            cases = [("action", "Action", calendar.AppointmentAction.UPDATE, "1"),
                     ("product_id", "ProductId", None, "null"), ("sequence_id", "SequenceId", 12, "12"),
                     ("method_type", "MethodType", calendar.AppointmentMethodType.DECLINE_COUNTER, "8"),
                     ("start_time_zone", "StartTimeZone", "UTC", "'UTC'"),
                     ("end_time_zone", "EndTimeZone", "CET", "'CET'"), ("create_new", "CreateNew", True, "true")]
            for attr, dotnet, value, log in cases:
                with self.subTest(name=name, attr=attr):
                    clear_call_log()
                    setattr(obj, attr, value)
                    self.assertEqual(getattr(obj, attr), value)
                    self.assertEqual(entries(interop), ["%s.set_%s(%s)" % (interop, dotnet, log),
                                                        "%s.get_%s()" % (interop, dotnet)])
            for attr, value, message in (("sequence_id", True, "can't build 'Int32' from 'bool'"),
                                         ("create_new", 1, "can't build bool from 'int'"),
                                         ("action", 1, "can't build AppointmentAction value from 'int'"),
                                         ("action", calendar.AppointmentMethodType.ADD,
                                          "can't build AppointmentAction value from 'AppointmentMethodType'"),
                                         ("method_type", calendar.TIPMethod.PUBLISH,
                                          "can't build AppointmentMethodType value from 'TIPMethod'")):
                with self.subTest(name=name, attr=attr, value=value):
                    with self.assertRaises(TypeError) as cm:
                        setattr(obj, attr, value)
                    self.assertEqual(str(cm.exception), message)
            # each type's own static `default`, of exactly its own type
            clear_call_log()
            cls = getattr(calendar, name)
            first, second = cls.default, cls.default
            self.assertEqual((type(first), type(second)), (cls, cls))
            self.assertIsNot(first, second)
            self.assertEqual(entries(ICS, ICS2), ["%s.getsa_Default()" % interop] * 2)
            with self.assertRaises(TypeError):
                cls.default = None
        self.assertIsNot(vars(calendar.IcsSaveOptions)["default"], vars(calendar.AppointmentIcsSaveOptions)["default"])
        del obj, first, second
        self.assertHandlesBack()

    def test_load_and_formatting_options(self):
        load = calendar.AppointmentLoadOptions()
        clear_call_log()
        load.ignore_smtp_address_check, load.apply_local_tz, load.detect_encoding, load.event_index = True, False, True, 3
        self.assertEqual((load.ignore_smtp_address_check, load.apply_local_tz, load.detect_encoding, load.event_index),
                         (True, False, True, 3))
        self.assertEqual(entries(LOAD)[:4], [LOAD + ".set_IgnoreSmtpAddressCheck(true)", LOAD + ".set_ApplyLocalTZ(false)",
                                             LOAD + ".set_DetectEncoding(true)", LOAD + ".set_EventIndex(3)"])
        for attr, value in (("event_index", True), ("detect_encoding", 0)):
            with self.assertRaises(TypeError):
                setattr(load, attr, value)
        fmt = calendar.AppointmentFormattingOptions()
        names = ["description_format", "organizer_format", "timezone_format", "title_format", "location_format",
                 "end_date_format", "start_date_format", "css_styles"]
        dotnets = ["DescriptionFormat", "OrganizerFormat", "TimezoneFormat", "TitleFormat", "LocationFormat",
                   "EndDateFormat", "StartDateFormat", "CssStyles"]
        clear_call_log()
        for attr in names:
            setattr(fmt, attr, attr.upper())
            self.assertEqual(getattr(fmt, attr), attr.upper())
        self.assertEqual(entries(FORMAT), [line for d, a in zip(dotnets, names)
                                           for line in ("%s.set_%s('%s')" % (FORMAT, d, a.upper()), "%s.get_%s()" % (FORMAT, d))])
        script(FORMAT + ".get_IsTextFormat", "true")
        self.assertIs(fmt.is_text_format, True)
        with self.assertRaises(AttributeError):
            fmt.is_text_format = False
        clear_call_log()
        script(FORMAT + ".call_000_CreateAsHtml", "new")
        html = calendar.AppointmentFormattingOptions.create_as_html()
        self.assertIs(type(html), calendar.AppointmentFormattingOptions)
        self.assertEqual(call_log(), [FORMAT + ".call_000_CreateAsHtml()"])
        with self.assertRaises(TypeError):
            calendar.AppointmentFormattingOptions.create_as_html(True)
        del load, fmt, html
        self.assertHandlesBack()


# ---- fresh processes with interop entries refused ----------------------------------------

REFUSED_SCRIPT = r"""
import datetime
import kavrin.email as email
c = email.calendar
r = c.recurrences
when = datetime.datetime(2024, 1, 1)
cases = [
    ("ics default", lambda: c.AppointmentIcsSaveOptions.default),
    ("ics construct", lambda: c.AppointmentIcsSaveOptions()),
    ("collection", lambda: c.AppointmentCollection()),
    ("appointment", lambda: c.Appointment("r", when, when, None, None)),
    ("load", lambda: c.Appointment.load("p")),
    ("reader", lambda: c.CalendarReader("p")),
    ("reader cast", lambda: c.CalendarReader._cast_as(None)),
]
for name, action in cases:
    print("%s|%s" % (name, outcome(action)))
"""


class RefusedEntryTests(unittest.TestCase):
    def test_refused_entries_make_their_types_unusable(self):
        save = "WrpNs_Kavrin.WrpNs_Email.WrpNs_Calendar." + SAVE
        enumerable = "Kavrin.WrpGen.Generic.SiApiEnumerable_F1A3EFF1"
        appt = "WrpNs_Kavrin.WrpNs_Email.WrpNs_Calendar." + APPT
        refuse = ";".join("%s::%s=%d" % (cls, entry, REFUSED_STATUS) for cls, entry in (
            (save, "get_SaveFormat"), (enumerable, "GetEnumerator"), (appt, "call_002_Load")))
        result = run_python(CASES_HEAD + REFUSED_SCRIPT, env=clean_env(KAVRIN_STANDIN_REFUSE=refuse))
        self.assertEqual(result.returncode, 0, result)
        got = dict(line.split("|", 1) for line in result.stdout.splitlines())
        base = MISSING % (save, "get_SaveFormat", REFUSED_STATUS)
        referenced = "TypeError|one or more refereced type is not initialized|"
        own = MISSING % (appt, "call_002_Load", REFUSED_STATUS)
        self.assertEqual(got, {
            # a subclass whose base is unusable: the base's message is the cause
            "ics default": referenced + base, "ics construct": referenced + base,
            # a collection whose generic enumerable host is unusable
            "collection": referenced + MISSING % (enumerable, "GetEnumerator", REFUSED_STATUS),
            "appointment": "TypeError|%s|None" % own, "load": "TypeError|%s|None" % own,
            # the reader is usable
            "reader": "ok", "reader cast": "ok",
        })


if __name__ == "__main__":
    unittest.main()
