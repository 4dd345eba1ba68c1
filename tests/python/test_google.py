"""kavrin.email.clients.google: the Gmail client factory and its two
interfaces, the calendar, access-control, contact-group, colour, gadget and
free/busy types and the six enumerations, through their generated bindings
and the stand-in interop classes, which log
"<interop class>.<entry>(<decoded arguments>)"."""
import datetime
import enum
import os
import sys
import unittest

import kavrin.email as email

from support import (CAST_METHODS, Dispatch, MISSING, NO_CONSTRUCTOR, PROXY_ERROR, REFERENCED, REFUSED_STATUS,
                     assert_enumerations, call_log, clear_call_log, fail_next, marker_names, missing, own_names,
                     refused_outcomes, script, ticks, write_new)


g = email.clients.google
generic = email._wrpgen._generic
NS = "WrpNs_Kavrin.WrpNs_Email.WrpNs_Clients.WrpNs_Google."
DOTNET = "Kavrin.Email.Clients.Google."
RULE, SCOPE, BASE = "WrpCs_AccessCo_3429DC19", "WrpCs_AclScope_D5CD5A1E", "WrpCs_BaseData_09682E32"
CAL, EXT, CONF = "WrpCs_Calendar_93D01A63", "WrpCs_Extended_9CA51CC5", "WrpCs_Conferen_6EDB2B5D"
COLORS, CINFO, GADGET, REM = "WrpCs_Colors_279F68CE", "WrpCs_ColorsIn_91F74424", "WrpCs_Gadget_45A6EF3E", \
    "WrpCs_Reminder_7C1EEF81"
GROUPS, GROUP = "WrpCs_ContactG_B0B937DC", "WrpCs_GoogleCo_BF06BB5A"
QUERY, RESP = "WrpCs_Freebusy_02D50487", "WrpCs_Freebusy_33B4E2D1"
FCAL, FGRP, ERR, RANGE = "WrpCs_Freebusy_84778A03", "WrpCs_Freebusy_49B86EDE", "WrpCs_ErrorDet_734068E4", \
    "WrpCs_Range_9EDC79B3"
GMAIL, IBASE, IGMAIL = "WrpCs_GmailCli_D6998273", "WrpCs_IBaseGma_3A07DD0D", "WrpCs_IGmailCl_57DEC078"
AR, ST, CS = g.AccessRole, g.AclScopeType, g.AllowedConferenceSolutionTypes
STRING, BOOL, INT32 = "can't build String from '%s'", "can't build bool from '%s'", "can't build 'Int32' from '%s'"
DATETIME = "can't build DateTime from '%s'"
ENUMS = ["AccessRole", "AclScopeType", "AllowedConferenceSolutionTypes", "NotificationMethod", "NotificationType",
         "ReminderMethods"]
CLASSES = ["AccessControlRule", "AclScope", "BaseDataObject", "Calendar", "Colors", "ColorsInfo",
           "ConferenceProperties", "ContactGroupCollection", "ErrorDetails", "ExtendedCalendar", "FreebusyCalendarInfo",
           "FreebusyGroupInfo", "FreebusyQuery", "FreebusyResponse", "Gadget", "GmailClient", "GoogleContactGroup",
           "IBaseGmailClient", "IGmailClient", "Range", "Reminders"]
D = "_IDisposableWrapper"
MARKED = {"ContactGroupCollection": ["_IColWrapper", "_IListWrapper", "_IterableWrapper"],
          "GmailClient": ["IBaseGmailClient", D], "IBaseGmailClient": [D], "IGmailClient": ["IBaseGmailClient", D]}
WHEN, LATER = datetime.datetime(2024, 5, 6, 7, 8, 9), datetime.datetime(2024, 5, 7)


def dt(value):
    return "DateTime(%d,Unspecified)" % ticks(value)


def gmail():
    """An IGmailClient, as get_instance answers it."""
    script(GMAIL + ".call_000_GetInstance", "new:" + DOTNET + "GmailClient")
    return g.GmailClient.get_instance("token", "me")


class ModuleTests(Dispatch):
    def test_contents_markers_and_registration(self):
        self.assertEqual([n for n in vars(g) if not n.startswith("__")], ENUMS + CLASSES)
        self.assertNotIn(g.__name__, sys.modules)
        bases = {"AccessControlRule": g.BaseDataObject, "Calendar": g.BaseDataObject, "ExtendedCalendar": g.Calendar}
        for name in CLASSES:
            with self.subTest(name):
                cls = getattr(g, name)
                own = vars(cls)
                self.assertEqual(cls.__bases__, (bases.get(name, object),))
                self.assertIsNone(own["_kavrin_clr_host"])
                self.assertIsNone(own["_kavrin_clr_castable_obj"])
                self.assertEqual(marker_names(cls), MARKED.get(name))
                if not name.startswith("I"):
                    obj = write_new(DOTNET + name)
                    self.assertIs(type(obj), cls)
                    del obj
        with self.assertRaises(TypeError) as cm:
            write_new(DOTNET + "AccessRole")
        self.assertEqual(str(cm.exception), "unknown wrapper type")
        for cls in (g.BaseDataObject, g.GmailClient, g.GoogleContactGroup, g.IBaseGmailClient, g.IGmailClient):
            with self.assertRaises(TypeError) as cm:
                cls()
            self.assertEqual(str(cm.exception), NO_CONSTRUCTOR)
        self.assertHandlesBack()

    def test_enumerations(self):
        F = enum.IntFlag
        assert_enumerations(self, g, [
            ("AccessRole", F, "WrpCs_AccessRo_29685EAE",
             [("NONE", 0), ("FREE_BUSY_READER", 1), ("READER", 2), ("WRITER", 3), ("OWNER", 4)]),
            ("AclScopeType", F, "WrpCs_AclScope_0D59E727", [("DEFAULT", 0), ("USER", 1), ("GROUP", 2), ("DOMAIN", 3)]),
            ("AllowedConferenceSolutionTypes", F, "WrpCs_AllowedC_1D5D183C",
             [("NOT_DEFINED", 0), ("EVENT_HANGOUT", 1), ("EVENT_NAMED_HANGOUT", 2), ("HANGOUTS_MEET", 3)]),
            ("NotificationMethod", F, "WrpCs_Notifica_3397A989", [("EMAIL", 0), ("SMS", 1)]),
            ("NotificationType", F, "WrpCs_Notifica_CCBD4AAA",
             [("EVENT_CREATION", 0), ("EVENT_CHANGE", 1), ("EVENT_CANCELLATION", 2), ("EVENT_RESPONSE", 3),
              ("AGENDA", 4)]),
            ("ReminderMethods", F, "WrpCs_Reminder_A31CC85D", [("EMAIL", 0), ("SMS", 1), ("POPUP", 2)])])
        self.assertIs(AR.READER | AR.FREE_BUSY_READER, AR.WRITER)
        self.assertIs(ST.USER | ST.GROUP, ST.DOMAIN)
        self.assertIs(CS.EVENT_HANGOUT | CS.EVENT_NAMED_HANGOUT, CS.HANGOUTS_MEET)
        self.assertIsNot(g.NotificationMethod.EMAIL, g.ReminderMethods.EMAIL)
        # a combination without a member still crosses: OWNER | FREE_BUSY_READER is 5
        self.assertCalls(g.AccessControlRule, [((None, AR.OWNER | AR.FREE_BUSY_READER), {},
                                                RULE + ".ctor_001_AccessControlRule(null,5)")])
        self.assertIs(AR._is_assignable(5), False)
        result = AR._cast_as(None)
        self.assertEqual((result.status, result.value), (0, None))


class GmailClientTests(Dispatch):
    def test_tables(self):
        self.assertEqual(own_names(g.GmailClient), ["__enter__", "__exit__", "get_instance", "refresh_token"]
                         + CAST_METHODS[:1] + ["set_default_timeout"] + CAST_METHODS[1:]
                         + ["default_email", "access_token", "timeout", "default_timeout"])
        self.assertEqual(own_names(g.IBaseGmailClient), ["__enter__", "__exit__", "refresh_token"] + CAST_METHODS
                         + ["access_token", "timeout", "default_email"])
        self.assertEqual(own_names(g.IGmailClient), ["__enter__", "__exit__"] + IGMAIL_METHODS + ["refresh_token"]
                         + CAST_METHODS + ["access_token", "timeout", "default_email"])

    def test_get_instance(self):
        G = g.GmailClient
        self.assertCalls(G.get_instance, [
            (("t", "me"), {}, GMAIL + ".call_000_GetInstance('t','me')"),
            ((), {"access_token": None, "default_email": "me"}, GMAIL + ".call_000_GetInstance(null,'me')"),
            (("id", "secret", "refresh", "me"), {}, GMAIL + ".call_001_GetInstance('id','secret','refresh','me')"),
            ((None, None, None, None), {}, GMAIL + ".call_001_GetInstance(null,null,null,null)")])
        self.assertNoAttempt(G.get_instance, ("a", "b", "c"), [
            "function takes at most 2 arguments (3 given)", missing("default_email", 4)])
        self.assertEqual(len(self.no_attempt(G.get_instance, (), {"access_token": "t", "client_id": "i"})), 2)
        self.assertIsNone(G.get_instance("t", "me"))
        # the stand-in client implements IGmailClient, but GmailClient does not list it
        client = gmail()
        self.assertIs(type(client), g.IGmailClient)
        self.assertIs(g.IGmailClient._is_assignable(client), True)
        fail_next(GMAIL + ".call_001_GetInstance")
        with self.assertRaises(RuntimeError) as cm:
            G.get_instance("i", "s", "r", "me")
        self.assertEqual(str(cm.exception), PROXY_ERROR)
        del client
        self.assertHandlesBack()

    def test_base_members_reach_the_base_interface(self):
        client = gmail()
        clear_call_log()
        client.refresh_token()
        client.access_token = "tok"
        client.access_token = None
        client.timeout = 30
        self.assertIsNone(client.access_token)
        self.assertEqual(client.timeout, 30)
        script(IBASE + ".get_DefaultEmail", "me@example.org")
        self.assertEqual(client.default_email, "me@example.org")
        self.assertEqual(call_log(), [IBASE + ".call_000_RefreshToken()", IBASE + ".set_AccessToken('tok')",
                                      IBASE + ".set_AccessToken(null)", IBASE + ".set_Timeout(30)",
                                      IBASE + ".get_AccessToken()", IBASE + ".get_Timeout()",
                                      IBASE + ".get_DefaultEmail()"])
        self.assertFalse(hasattr(g.IGmailClient, "get_instance"))
        for attr, value, message in (("timeout", True, INT32 % "bool"), ("access_token", 1, STRING % "int")):
            with self.assertRaises(TypeError) as cm:
                setattr(client, attr, value)
            self.assertEqual(str(cm.exception), message)
        with self.assertRaises(AttributeError):
            client.default_email = "x"
        self.assertDisposes(client, DOTNET + "GmailClient.Dispose()")
        self.assertFixedReinterpret([g.IGmailClient, g.IBaseGmailClient], client)
        as_base = g.IBaseGmailClient._cast_as(client).value
        self.assertIs(type(as_base), g.IBaseGmailClient)
        for obj in (client, as_base):
            self.assertEqual((obj._cast_from(1).status, obj._cast_from(1).value), (0, None))
        del client, as_base, obj
        self.assertHandlesBack()

    def test_class_members_and_the_default_timeout(self):
        G = g.GmailClient
        obj = write_new(DOTNET + "GmailClient")
        clear_call_log()
        obj.refresh_token()
        obj.timeout = 5
        script(GMAIL + ".getsa_DefaultTimeout", "100")
        self.assertEqual(G.default_timeout, 100)
        self.assertEqual(obj.default_timeout, 0)               # read anew
        self.assertIsNone(G.set_default_timeout(7))
        self.assertEqual(call_log(), [GMAIL + ".call_000_RefreshToken()", GMAIL + ".set_Timeout(5)",
                                      GMAIL + ".getsa_DefaultTimeout()", GMAIL + ".getsa_DefaultTimeout()",
                                      GMAIL + ".setsa_DefaultTimeout(7)"])
        with self.assertRaises(TypeError) as cm:
            G.set_default_timeout(True)
        self.assertEqual(str(cm.exception), INT32 % "bool")
        with self.assertRaises((TypeError, AttributeError)):
            G.default_timeout = 1
        self.assertIs(type(vars(G)["default_timeout"]), email._FieldDescrType)
        self.assertDisposes(obj, DOTNET + "GmailClient.Dispose()")
        del obj
        self.assertHandlesBack()


IGMAIL_METHODS = [
    "list_calendars", "create_calendar", "update_calendar", "move_appointment", "get_contact", "get_photo",
    "create_contact", "fetch_calendar", "delete_calendar", "clear_calendar", "list_appointments",
    "list_appointment_instances", "create_appointment", "import_appointment", "fetch_appointment",
    "update_appointment", "delete_appointment", "create_access_rule", "update_access_rule", "fetch_access_rule",
    "delete_access_rule", "list_access_rules", "get_setting", "get_freebusy_info", "get_colors", "get_all_groups",
    "get_contacts_from_group", "get_all_contacts", "update_contact", "delete_contact", "delete_contact_photo",
    "update_contact_photo", "create_contact_photo"]
PI = "Kavrin.Email.PersonalInfo."


def i(line):
    return IGMAIL + "." + line


class GmailOperationTests(Dispatch):
    def test_two_attempt_methods(self):
        c = gmail()
        cal, ext = g.Calendar(), g.ExtendedCalendar()
        clear_call_log()
        shown, shown_ext = "#" + DOTNET + "Calendar", "#" + DOTNET + "ExtendedCalendar"
        self.assertCalls(c.list_calendars, [
            ((), {}, i("call_000_ListCalendars()")),
            ((AR.READER, True), {}, i("call_001_ListCalendars(2,true)")),
            ((), {"min_access_role": AR.OWNER, "show_hidden": False}, i("call_001_ListCalendars(4,false)"))])
        for args, kwargs in (((), {"min_access_role": AR.OWNER}), ((), {"show_hidden": True}), ((2, True), {}),
                             ((AR.READER, 1), {})):
            self.assertEqual(len(self.no_attempt(c.list_calendars, args, kwargs)), 2)
        self.assertNoAttempt(c.list_calendars, (2, True), [
            "function takes at most 0 arguments (2 given)", "can't build AccessRole value from 'int'"])
        for name in ("create_calendar", "update_calendar"):
            entry = "CreateCalendar" if name.startswith("create") else "UpdateCalendar"
            self.assertCalls(getattr(c, name), [
                ((cal,), {}, i("call_000_%s(%s)" % (entry, shown))),
                ((ext, True), {}, i("call_001_%s(%s,true)" % (entry, shown_ext))),
                ((None,), {}, i("call_000_%s(null)" % entry))])
            self.assertNoAttempt(getattr(c, name), ("x",), ["can't build Calendar value from 'str'"] * 2)
        self.assertCalls(c.move_appointment, [
            (("a", "b", "x"), {}, i("call_000_MoveAppointment('a','b','x')")),
            (("a", "b", "x", False), {}, i("call_001_MoveAppointment('a','b','x',false)"))])
        self.assertEqual(len(self.no_attempt(c.move_appointment, ("a", "b", "x", 1))), 2)
        del c, cal, ext
        self.assertHandlesBack()

    def test_one_attempt_methods(self):
        c = gmail()
        rule, query = g.AccessControlRule(), g.FreebusyQuery()
        appointment = write_new("Kavrin.Email.Calendar.Appointment")
        clear_call_log()
        ap, rl = "#Kavrin.Email.Calendar.Appointment", "#" + DOTNET + "AccessControlRule"
        cases = [
            ("fetch_calendar", ("c",), "FetchCalendar('c')"), ("delete_calendar", (None,), "DeleteCalendar(null)"),
            ("clear_calendar", ("c",), "ClearCalendar('c')"), ("list_appointments", ("c",), "ListAppointments('c')"),
            ("list_appointment_instances", ("c", "a"), "ListAppointmentInstances('c','a')"),
            ("create_appointment", ("c", appointment), "CreateAppointment('c',%s)" % ap),
            ("import_appointment", ("c", None), "ImportAppointment('c',null)"),
            ("fetch_appointment", ("c", "a"), "FetchAppointment('c','a')"),
            ("update_appointment", ("c", appointment), "UpdateAppointment('c',%s)" % ap),
            ("delete_appointment", ("c", "a"), "DeleteAppointment('c','a')"),
            ("create_access_rule", ("c", rule), "CreateAccessRule('c',%s)" % rl),
            ("update_access_rule", ("c", rule), "UpdateAccessRule('c',%s)" % rl),
            ("fetch_access_rule", ("c", "r"), "FetchAccessRule('c','r')"),
            ("delete_access_rule", ("c", "r"), "DeleteAccessRule('c','r')"),
            ("list_access_rules", ("c",), "ListAccessRules('c')"), ("get_setting", ("s",), "GetSetting('s')"),
            ("get_freebusy_info", (query,), "GetFreebusyInfo(#%sFreebusyQuery)" % DOTNET),
            ("get_colors", (), "GetColors()"), ("get_all_groups", (), "GetAllGroups()"),
            ("get_contacts_from_group", ("grp",), "GetContactsFromGroup('grp')"),
            ("get_all_contacts", (), "GetAllContacts()"), ("delete_contact", ("u",), "DeleteContact('u')")]
        for name, args, line in cases:
            self.assertCalls(getattr(c, name), [(args, {}, i("call_000_" + line))])
        # keywords
        self.assertCalls(c.create_access_rule, [((), {"calendar_id": "c", "role": None},
                                                 i("call_000_CreateAccessRule('c',null)"))])
        self.assertCalls(c.fetch_access_rule, [((), {"calendar_id": "c", "role_id": "r"},
                                                i("call_000_FetchAccessRule('c','r')"))])
        # one form: the parser's or the converter's own message
        for call, args, message in ((c.get_setting, (1,), STRING % "int"),
                                    (c.create_access_rule, ("c", "r"), "can't build AccessControlRule value from 'str'"),
                                    (c.get_freebusy_info, (rule,), "can't build FreebusyQuery value from "
                                                                   "'kavrin.email.clients.google.AccessControlRule'")):
            with self.assertRaises(TypeError) as cm:
                call(*args)
            self.assertEqual(cm.exception.args, (message,))
        for name in ("get_colors", "get_all_groups", "get_all_contacts"):
            with self.assertRaises(TypeError):
                getattr(c, name)(None)
        del c, rule, query, appointment, cases, call, args
        self.assertHandlesBack()

    def test_results_as_the_declared_types(self):
        c = gmail()
        results = [
            ("list_calendars", (), "call_000_ListCalendars", "new", generic._ArrayWrapper_9CA51CC5),
            ("list_appointments", ("c",), "call_000_ListAppointments", "new", generic._ArrayWrapper_F1A3EFF1),
            ("list_appointment_instances", ("c", "a"), "call_000_ListAppointmentInstances", "new",
             generic._ArrayWrapper_F1A3EFF1),
            ("list_access_rules", ("c",), "call_000_ListAccessRules", "new", generic._ArrayWrapper_3429DC19),
            ("get_contacts_from_group", ("g",), "call_000_GetContactsFromGroup", "new", generic._ArrayWrapper_FA34FE0D),
            ("get_all_contacts", (), "call_000_GetAllContacts", "new", generic._ArrayWrapper_FA34FE0D),
            ("fetch_calendar", ("c",), "call_000_FetchCalendar", "new", g.ExtendedCalendar),
            ("move_appointment", ("a", "b", "x"), "call_000_MoveAppointment", "new", email.calendar.Appointment),
            ("fetch_access_rule", ("c", "r"), "call_000_FetchAccessRule", "new", g.AccessControlRule),
            ("get_freebusy_info", (None,), "call_000_GetFreebusyInfo", "new", g.FreebusyResponse),
            ("get_colors", (), "call_000_GetColors", "new", g.ColorsInfo),
            ("get_all_groups", (), "call_000_GetAllGroups", "new", g.ContactGroupCollection),
            ("get_setting", ("s",), "call_000_GetSetting", "value", str),
            ("create_calendar", (None,), "call_000_CreateCalendar", "id", str),
        ]
        for name, args, entry, value, expected in results:
            with self.subTest(name):
                script(i(entry), value)
                got = getattr(c, name)(*args)
                self.assertIs(type(got), expected)
                self.assertIsNone(getattr(c, name)(*args))      # a null handle or string
                del got
        # a derived calendar comes back as the declared type
        script(i("call_000_FetchCalendar"), "new")
        self.assertIs(type(c.fetch_calendar("c")), g.ExtendedCalendar)
        script(i("call_000_ListCalendars"), "new")
        self.assertEqual(len(c.list_calendars()), 0)
        fail_next(i("call_001_ListCalendars"))
        with self.assertRaises(RuntimeError):
            c.list_calendars(AR.NONE, False)
        self.assertEqual(call_log()[-1], i("call_001_ListCalendars(0,false)"))
        del c
        self.assertHandlesBack()


class GmailContactTests(Dispatch):
    def test_contact_methods(self):
        c = gmail()
        contact, photo = write_new(PI + "Contact"), write_new(PI + "ContactPhoto")
        clear_call_log()
        ct, ph = "#%sContact" % PI, "#%sContactPhoto" % PI
        self.assertCalls(c.get_contact, [
            (("uri",), {}, i("call_000_GetContact('uri')")), ((contact,), {}, i("call_001_GetContact(%s)" % ct)),
            ((None,), {}, i("call_000_GetContact(null)")), ((), {"contact": None}, i("call_001_GetContact(null)"))])
        self.assertCalls(c.get_photo, [
            ((photo,), {}, i("call_000_GetPhoto(%s)" % ph)), ((None,), {}, i("call_000_GetPhoto(null)")),
            (("uri",), {}, i("call_001_GetPhoto('uri')")), ((), {"photo_uri": None}, i("call_001_GetPhoto(null)"))])
        self.assertCalls(c.create_contact, [
            ((contact,), {}, i("call_000_CreateContact(%s)" % ct)),
            ((contact, "me@example.org"), {}, i("call_001_CreateContact(%s,'me@example.org')" % ct))])
        self.assertNoAttempt(c.get_contact, (1,), [STRING % "int", "can't build Contact value from 'int'"])
        self.assertCalls(c.update_contact, [((contact,), {}, i("call_000_UpdateContact(%s)" % ct))])
        self.assertCalls(c.delete_contact_photo, [((photo,), {}, i("call_000_DeleteContactPhoto(%s)" % ph))])
        self.assertCalls(c.update_contact_photo, [((None,), {}, i("call_000_UpdateContactPhoto(null)"))])
        self.assertCalls(c.create_contact_photo, [
            ((contact, b"\x01\x02"), {}, i("call_000_CreateContactPhoto(%s,bytes(01-02))" % ct)),
            ((None, bytearray(b"a")), {}, i("call_000_CreateContactPhoto(null,bytes(61))")),
            ((None, memoryview(b"b")), {}, i("call_000_CreateContactPhoto(null,bytes(62))")),
            ((None, None), {}, i("call_000_CreateContactPhoto(null,null)"))])
        with self.assertRaises(TypeError) as cm:
            c.create_contact_photo(contact, "data")
        self.assertEqual(cm.exception.args, ("can't build byte[] from 'str'",))
        with self.assertRaises(TypeError) as cm:
            c.update_contact(photo)
        self.assertEqual(str(cm.exception), "can't build Contact value from 'kavrin.email.personalinfo.ContactPhoto'")
        # results as the declared types
        for name, args, entry, expected in (("get_contact", ("u",), "call_000_GetContact", email.personalinfo.Contact),
                                            ("get_photo", ("u",), "call_001_GetPhoto", email.personalinfo.ContactPhoto),
                                            ("create_contact_photo", (None, b""), "call_000_CreateContactPhoto",
                                             email.personalinfo.ContactPhoto)):
            script(i(entry), "new")
            self.assertIs(type(getattr(c, name)(*args)), expected)
            self.assertIsNone(getattr(c, name)(*args))
        del c, contact, photo, args
        self.assertHandlesBack()


class AccessControlTests(Dispatch):
    def test_rule_constructors(self):
        scope = g.AclScope()
        shown = "#" + DOTNET + "AclScope"
        clear_call_log()
        self.assertCalls(g.AccessControlRule, [
            ((), {}, RULE + ".ctor_000_AccessControlRule()"),
            ((scope, AR.READER), {}, RULE + ".ctor_001_AccessControlRule(%s,2)" % shown),
            ((None, AR.OWNER), {}, RULE + ".ctor_001_AccessControlRule(null,4)"),
            (("id", scope, AR.NONE), {}, RULE + ".ctor_002_AccessControlRule('id',%s,0)" % shown),
            ((None, None, AR.WRITER), {}, RULE + ".ctor_002_AccessControlRule(null,null,3)"),
            ((), {"id": "i", "e_tag": "e", "scope": scope, "role": AR.READER},
             RULE + ".ctor_003_AccessControlRule('i','e',%s,2)" % shown)])
        messages = self.no_attempt(g.AccessControlRule, (scope, 2))
        self.assertEqual(len(messages), 4)
        self.assertEqual(messages[1], "can't build AccessRole value from 'int'")
        self.assertCalls(g.AclScope, [
            ((), {}, SCOPE + ".ctor_000_AclScope()"), ((ST.USER, "u@example.org"), {},
                                                        SCOPE + ".ctor_001_AclScope(1,'u@example.org')"),
            ((ST.DOMAIN, None), {}, SCOPE + ".ctor_001_AclScope(3,null)")])
        self.assertNoAttempt(g.AclScope, (1, "v"), ["function takes at most 0 arguments (2 given)",
                                                    "can't build AclScopeType value from 'int'"])
        del scope
        self.assertHandlesBack()

    def test_rule_and_scope_properties(self):
        rule, scope = g.AccessControlRule(), g.AclScope()
        clear_call_log()
        rule.scope = scope
        rule.scope = None
        rule.role = AR.READER
        rule.e_tag = "etag"                       # the base's properties on the rule's handle
        rule.id = None
        scope.type = ST.GROUP
        scope.value = "v"
        self.assertEqual(call_log(), [
            RULE + ".set_Scope(#%sAclScope)" % DOTNET, RULE + ".set_Scope(null)", RULE + ".set_Role(2)",
            BASE + ".set_ETag('etag')", BASE + ".set_Id(null)", SCOPE + ".set_Type(2)", SCOPE + ".set_Value('v')"])
        self.assertEqual((rule.role, rule.e_tag, rule.id, scope.type, scope.value),
                         (AR.READER, "etag", None, ST.GROUP, "v"))
        self.assertIsNone(rule.scope)
        script(RULE + ".get_Scope", "new")
        self.assertIs(type(rule.scope), g.AclScope)
        script(BASE + ".get_Kind", "calendar#aclRule")
        self.assertEqual(rule.kind, "calendar#aclRule")
        for obj, attr, value, message in (
                (rule, "role", 2, "can't build AccessRole value from 'int'"),
                (rule, "scope", "s", "can't build AclScope value from 'str'"),
                (scope, "type", None, "can't build AclScopeType value from 'NoneType'"),
                (scope, "value", 1, STRING % "int")):
            with self.assertRaises(TypeError) as cm:
                setattr(obj, attr, value)
            self.assertEqual(str(cm.exception), message)
        with self.assertRaises(AttributeError):
            rule.kind = "k"
        script(RULE + ".getsa_AccessControlRuleKind", "calendar#aclRule")
        self.assertEqual(g.AccessControlRule.ACCESS_CONTROL_RULE_KIND, "calendar#aclRule")
        self.assertIsNone(rule.ACCESS_CONTROL_RULE_KIND)
        # a base wrapper of a rule passes the rule's converter when .NET agrees
        as_base = g.BaseDataObject._cast_as(rule).value
        self.assertIs(type(as_base), g.BaseDataObject)
        c = gmail()
        self.assertCalls(c.update_access_rule, [(("c", as_base), {}, [
            RULE + ".btp_IsAssignable(%sAccessControlRule)" % DOTNET,
            i("call_000_UpdateAccessRule('c',#%sAccessControlRule)" % DOTNET)])])
        del rule, scope, as_base, c, obj
        self.assertHandlesBack()


class CalendarTests(Dispatch):
    def test_constructor_attempts(self):
        self.assertCalls(g.Calendar, [
            ((), {}, CAL + ".ctor_000_Calendar()"), ((None,), {}, CAL + ".ctor_001_Calendar(null)"),
            (("i", "s"), {}, CAL + ".ctor_002_Calendar('i','s')"),
            (("s", "d", "l", "tz"), {}, CAL + ".ctor_003_Calendar('s','d','l','tz')"),
            (("i", "s", "d", "l", "tz"), {}, CAL + ".ctor_004_Calendar('i','s','d','l','tz')"),
            (("i", "e", "s", "d", "l", "tz"), {}, CAL + ".ctor_005_Calendar('i','e','s','d','l','tz')")])
        self.assertCalls(g.ExtendedCalendar, [
            ((), {}, EXT + ".ctor_000_ExtendedCalendar()"), (("s",), {}, EXT + ".ctor_001_ExtendedCalendar('s')"),
            ((), {"id": "i", "summary": "s"}, EXT + ".ctor_002_ExtendedCalendar('i','s')"),
            (("i", "s", "d", "l", None), {}, EXT + ".ctor_004_ExtendedCalendar('i','s','d','l',null)")])
        self.assertEqual(len(self.no_attempt(g.ExtendedCalendar, ("i", "e", "s", "d", "l", "tz"))), 5)
        self.assertEqual(len(self.no_attempt(g.Calendar, (), {"id": "i"})), 6)
        self.assertEqual(len(self.no_attempt(g.Calendar, (), {"summary": 1})), 6)
        for cls in (g.Reminders, g.ConferenceProperties, g.ColorsInfo, g.Gadget, g.ContactGroupCollection):
            with self.assertRaises(TypeError) as cm:
                cls(1)
            self.assertIsInstance(cm.exception.args[0], str)
        self.assertHandlesBack()

    def test_properties_and_kinds(self):
        ext, conf, rem = g.ExtendedCalendar(), g.ConferenceProperties(), g.Reminders()
        clear_call_log()
        ext.summary = "s"                         # Calendar's host
        ext.id = "i"                              # BaseDataObject's host
        ext.color_id = None
        ext.hidden = True
        conf.allowed_conference_solutions = CS.HANGOUTS_MEET
        rem.use_default = False
        self.assertEqual(call_log(), [CAL + ".set_Summary('s')", BASE + ".set_Id('i')", EXT + ".set_ColorId(null)",
                                      EXT + ".set_Hidden(true)", CONF + ".set_AllowedConferenceSolutions(3)",
                                      REM + ".set_UseDefault(false)"])
        self.assertEqual((ext.summary, ext.id, ext.hidden, conf.allowed_conference_solutions, rem.use_default),
                         ("s", "i", True, CS.HANGOUTS_MEET, False))
        script(EXT + ".get_AccessRole", "4")
        self.assertIs(ext.access_role, AR.OWNER)
        self.assertIsNone(ext.conference_properties)
        script(CAL + ".get_ConferenceProperties", "new")
        self.assertIs(type(ext.conference_properties), g.ConferenceProperties)
        for obj, attr, value, message in (
                (ext, "hidden", 1, BOOL % "int"), (ext, "background_color", 1, STRING % "int"),
                (conf, "allowed_conference_solutions", 1, "can't build AllowedConferenceSolutionTypes value from 'int'")):
            with self.assertRaises(TypeError) as cm:
                setattr(obj, attr, value)
            self.assertEqual(str(cm.exception), message)
        for attr in ("kind", "conference_properties", "access_role"):
            with self.assertRaises(AttributeError):
                setattr(ext, attr, None)
        clear_call_log()
        script(CAL + ".getsa_CalendarKind", "calendar#calendar")
        self.assertEqual(g.ExtendedCalendar.CALENDAR_KIND, "calendar#calendar")
        g.ExtendedCalendar.EXTENDED_CALENDAR_KIND, ext.LIST_KIND
        self.assertFalse(hasattr(g.Calendar, "LIST_KIND"))
        self.assertEqual(call_log(), [CAL + ".getsa_CalendarKind()", EXT + ".getsa_ExtendedCalendarKind()",
                                      EXT + ".getsa_ListKind()"])
        # a calendar cast to its base keeps only the base's properties
        as_base = g.BaseDataObject._cast_as(ext).value
        self.assertIs(type(as_base), g.BaseDataObject)
        self.assertFalse(hasattr(as_base, "summary"))
        del ext, conf, rem, as_base, obj
        self.assertHandlesBack()


class ColorsAndGadgetTests(Dispatch):
    def test_members(self):
        self.assertCalls(g.Colors, [((), {}, COLORS + ".ctor_000_Colors()"),
                                    ((None, None), {}, COLORS + ".ctor_001_Colors(null,null)"),
                                    (("#fff", "#000"), {}, COLORS + ".ctor_001_Colors('#fff','#000')")])
        self.assertEqual(len(self.no_attempt(g.Colors, ("#fff",))), 2)
        self.assertEqual(len(self.no_attempt(g.Colors, (), {"background": "#fff"})), 2)
        info, gadget = g.ColorsInfo(), g.Gadget()
        clear_call_log()
        info.updated = datetime.date(2024, 5, 6)
        gadget.type = "html"
        gadget.width = 300
        self.assertEqual(call_log(), [CINFO + ".set_Updated(%s)" % dt(datetime.datetime(2024, 5, 6)),
                                      GADGET + ".set_Type('html')", GADGET + ".set_Width(300)"])
        self.assertEqual((info.updated, gadget.type, gadget.width), (datetime.datetime(2024, 5, 6), "html", 300))
        self.assertIn("get_type", vars(g.Gadget))             # the property and the method apart
        for obj, attr, value, message in ((info, "updated", None, DATETIME % "NoneType"),
                                          (gadget, "width", True, INT32 % "bool"),
                                          (gadget, "display", 1, STRING % "int")):
            with self.assertRaises(TypeError) as cm:
                setattr(obj, attr, value)
            self.assertEqual(str(cm.exception), message)
        script(CINFO + ".getsa_KIND", "calendar#colors")
        self.assertEqual(info.KIND, "calendar#colors")
        with self.assertRaises((TypeError, AttributeError)):
            g.ColorsInfo.KIND = "x"
        del info, gadget, obj
        self.assertHandlesBack()


SHOWN_LIST = "<python kind 2>"


class FreebusyTests(Dispatch):
    def test_query_attempts(self):
        Q = g.FreebusyQuery
        t1, t2 = dt(WHEN), dt(LATER)
        clear_call_log()
        Q(WHEN, LATER, "tz", 5, None, ["a"])
        line = call_log()[0]
        self.assertTrue(line.startswith(QUERY + ".ctor_003_FreebusyQuery(%s,%s,'tz',5,null," % (t1, t2)), line)
        shown = line[len(QUERY + ".ctor_003_FreebusyQuery(%s,%s,'tz',5,null," % (t1, t2)):-1]
        self.assertCalls(Q, [
            ((), {}, QUERY + ".ctor_000_FreebusyQuery()"),
            ((WHEN, LATER, ["a"]), {}, QUERY + ".ctor_001_FreebusyQuery(%s,%s,%s)" % (t1, t2, shown)),
            ((WHEN, LATER, None), {}, QUERY + ".ctor_001_FreebusyQuery(%s,%s,null)" % (t1, t2)),
            ((WHEN, LATER, "tz", ["a"]), {}, QUERY + ".ctor_002_FreebusyQuery(%s,%s,'tz',%s)" % (t1, t2, shown)),
            ((), {"items": ["a"], "time_zone": None, "time_max": LATER, "time_min": WHEN},
             QUERY + ".ctor_002_FreebusyQuery(%s,%s,null,%s)" % (t1, t2, shown)),
            ((WHEN, LATER, None, None, 7, ["a"]), {},
             QUERY + ".ctor_003_FreebusyQuery(%s,%s,null,null,7,%s)" % (t1, t2, shown))])
        self.assertEqual(len(self.no_attempt(Q, (WHEN, LATER))), 7)
        self.assertEqual(len(self.no_attempt(Q, (WHEN, LATER), {"group_expansion_max": 1, "items": []})), 7)
        # a str is no collection of items: neither form takes it
        self.assertEqual(self.no_attempt(Q, (WHEN, LATER, "ab"))[1], "can't build IEnumerable value from 'str'")
        self.assertHandlesBack()

    def test_query_properties(self):
        q = g.FreebusyQuery()
        clear_call_log()
        q.time_min = WHEN
        q.group_expansion_max = 3
        q.group_expansion_max = None
        q.time_zone = None
        self.assertEqual(call_log(), [QUERY + ".set_TimeMin(%s)" % dt(WHEN), QUERY + ".set_GroupExpansionMax(3)",
                                      QUERY + ".set_GroupExpansionMax(null)", QUERY + ".set_TimeZone(null)"])
        self.assertIsNone(q.group_expansion_max)
        self.assertIsNone(q.calendar_expansion_max)             # never set
        q.calendar_expansion_max = 0
        self.assertEqual(q.calendar_expansion_max, 0)           # a present 0 is 0
        self.assertEqual(q.time_min, WHEN)
        for attr, value, message in (("group_expansion_max", True, INT32 % "bool"),
                                     ("time_min", None, DATETIME % "NoneType")):
            with self.assertRaises(TypeError) as cm:
                setattr(q, attr, value)
            self.assertEqual(str(cm.exception), message)
        self.assertIsNone(q.group_expansion_max)
        items = q.items
        self.assertIs(type(items), generic._ListWrapper_CBE911FC)
        items.append("x")
        self.assertEqual(list(q.items), ["x"])                  # the same .NET list
        with self.assertRaises(AttributeError):
            q.items = []
        del q, items
        self.assertHandlesBack()

    def test_response_and_details(self):
        t1, t2 = dt(WHEN), dt(LATER)
        self.assertCalls(g.FreebusyResponse, [((), {}, RESP + ".ctor_000_FreebusyResponse()"),
                                              ((WHEN, LATER), {}, RESP + ".ctor_001_FreebusyResponse(%s,%s)" % (t1, t2))])
        self.assertEqual(len(self.no_attempt(g.FreebusyResponse, (WHEN,))), 2)
        script(RESP + ".getsa_KIND", "calendar#freeBusy")
        self.assertEqual(g.FreebusyResponse.KIND, "calendar#freeBusy")
        self.assertCalls(g.ErrorDetails, [((None, "r"), {}, ERR + ".ctor_001_ErrorDetails(null,'r')")])
        self.assertCalls(g.Range, [((datetime.date(2024, 1, 2), LATER), {},
                                    RANGE + ".ctor_001_Range(%s,%s)" % (dt(datetime.datetime(2024, 1, 2)), t2))])
        for cls in (g.ErrorDetails, g.Range):
            self.assertEqual(len(self.no_attempt(cls, ("x",))), 2)
        errors, busy = [g.ErrorDetails()], [g.Range()]
        clear_call_log()
        g.FreebusyCalendarInfo("c", errors)
        g.FreebusyCalendarInfo("c", None, None)
        g.FreebusyCalendarInfo(calendar_id="c", busy=busy)
        g.FreebusyGroupInfo(group_id=None, calendars=["a"])
        self.assertEqual([l.split("(")[0] for l in call_log()], [
            FCAL + ".ctor_001_FreebusyCalendarInfo", FCAL + ".ctor_003_FreebusyCalendarInfo",
            FCAL + ".ctor_002_FreebusyCalendarInfo", FGRP + ".ctor_002_FreebusyGroupInfo"])
        for cls in (g.FreebusyCalendarInfo, g.FreebusyGroupInfo):
            self.assertEqual(len(self.no_attempt(cls, ("x",))), 4)
        # a Python list given positionally is taken as the errors, whatever its items
        self.assertCalls(g.FreebusyCalendarInfo, [(("c", busy), {}, FCAL + ".ctor_001_FreebusyCalendarInfo('c',%s)"
                                                   % SHOWN_LIST)])
        info = g.FreebusyCalendarInfo()
        self.assertIs(type(info.errors), generic._ListWrapper_734068E4)
        self.assertIs(type(info.busy), generic._ListWrapper_9EDC79B3)
        self.assertIs(type(g.FreebusyGroupInfo().calendars), generic._ListWrapper_CBE911FC)
        with self.assertRaises(TypeError) as cm:
            info.errors.append(busy[0])
        self.assertEqual(len(info.errors), 0)
        info.errors.append(errors[0])
        self.assertEqual(len(info.errors), 1)
        self.assertIs(type(info.errors[0]), g.ErrorDetails)
        with self.assertRaises(AttributeError):
            info.busy = []
        r = g.Range()
        r.start = datetime.datetime(2024, 1, 2, tzinfo=datetime.timezone.utc)
        self.assertEqual(r.start, datetime.datetime(2024, 1, 2, tzinfo=datetime.timezone.utc))
        del errors, busy, info, r
        self.assertHandlesBack()


class ContactGroupTests(Dispatch):
    def test_collection_and_groups(self):
        coll = g.ContactGroupCollection()
        self.assertEqual((len(coll), coll.length, list(coll)), (0, 0, []))
        with self.assertRaises(IndexError) as cm:
            coll.pop()
        self.assertEqual(str(cm.exception), "pop from empty list")
        groups = [write_new(DOTNET + "GoogleContactGroup") for _ in range(4)]
        coll.append(None)
        coll.extend(groups)
        self.assertEqual(len(coll), 5)
        self.assertIsNone(coll[0])
        self.assertIs(type(coll[-1]), g.GoogleContactGroup)
        self.assertEqual([type(x) for x in coll[1:3]], [g.GoogleContactGroup] * 2)
        self.assertIs(type(coll + [groups[0]]), list)
        self.assertEqual(len(coll), 5)
        self.assertEqual(coll * 0, [])
        with self.assertRaises(TypeError) as cm:
            "x" in coll
        self.assertEqual(str(cm.exception), "can't build GoogleContactGroup value from 'str'")
        with self.assertRaises(ValueError) as cm:
            coll.sort(key=str)
        self.assertEqual(str(cm.exception), "custom sorting key is not supported")
        group = groups[0]
        clear_call_log()
        script(GROUP + ".get_Updated", str(ticks(WHEN)))         # unspecified kind: naive
        self.assertEqual(group.updated, WHEN)
        group.title
        self.assertEqual(call_log(), [GROUP + ".get_Updated()", GROUP + ".get_Title()"])
        with self.assertRaises(AttributeError):
            group.title = "t"
        del coll, groups, group
        self.assertHandlesBack()


# ---- unusable hosts, in a fresh process ------------------------------------------------------

CASES = """[
        ("calendar", lambda: c.google.Calendar()),
        ("extended calendar", lambda: c.google.ExtendedCalendar()),
        ("rule", lambda: c.google.AccessControlRule()),
        ("rule kind", lambda: c.google.AccessControlRule.ACCESS_CONTROL_RULE_KIND),
        ("scope", lambda: c.google.AclScope()),
        ("groups", lambda: c.google.ContactGroupCollection()),
        ("get instance", lambda: __import__("sys").path.insert(0, %r) or __import__("test_binding_root").script(
            "%s.call_000_GetInstance", "new:Kavrin.Email.Clients.Google.GmailClient")
         or c.google.GmailClient.get_instance("t", "me")),
        ("base cast", lambda: c.google.IBaseGmailClient._type_of()),
        ("role builtin", lambda: c.google.AccessRole._type_of()),
        ("role converter", lambda: c.google.AccessControlRule(None, c.google.AccessRole.READER)),
        ]""" % (os.path.dirname(os.path.abspath(__file__)), GMAIL)


class RefusedEntryTests(unittest.TestCase):
    def run_case(self, refused):
        refuse = ";".join("%s%s=%d" % (NS if "." not in entry.split("::")[0] else "", entry, REFUSED_STATUS)
                          for entry in refused)
        return refused_outcomes(self, CASES, refuse)

    def test_an_unusable_base_data_object(self):
        base = MISSING % (NS + BASE, "set_Id", REFUSED_STATUS)
        cases = self.run_case([BASE + "::set_Id"])
        for name in ("calendar", "extended calendar", "rule", "rule kind"):
            self.assertEqual(cases[name], "TypeError|%s|%s" % (REFERENCED, base), name)
        self.assertEqual((cases["scope"], cases["groups"]), ("ok", "ok"))

    def test_an_unusable_base_interface_fails_the_client_result(self):
        ibase = MISSING % (NS + IBASE, "get_DefaultEmail", REFUSED_STATUS)
        cases = self.run_case([IBASE + "::get_DefaultEmail"])
        self.assertEqual(cases["base cast"], "TypeError|%s|None" % ibase)
        self.assertEqual(cases["get instance"], "TypeError|%s|%s" % (REFERENCED, ibase))

    def test_unusable_generic_and_enumeration_hosts(self):
        ilist = "Kavrin.WrpGen.Generic.SiApiCntList_BF06BB5A"
        cases = self.run_case(["%s::CountOf" % ilist, "WrpCs_AccessRo_29685EAE::btp_GetType"])
        self.assertTrue(cases["groups"].startswith("TypeError|%s|" % REFERENCED), cases["groups"])
        self.assertIn(ilist, cases["groups"])
        self.assertTrue(cases["role builtin"].startswith("TypeError|While initializing"), cases["role builtin"])
        self.assertEqual((cases["role converter"], cases["calendar"]), ("ok", "ok"))


if __name__ == "__main__":
    unittest.main()
