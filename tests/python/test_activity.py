"""kavrin.email.clients.activity: the management-activity client
(ActivityClient and IActivityClient), subscriptions and webhooks, the content
descriptions, the audit records with the values they hold, and the 28
enumerations, through their generated bindings and the stand-in interop
classes, which log "<interop class>.<entry>(<decoded arguments>)"."""
import datetime
import enum
import sys
import unittest
import uuid

import kavrin.email as email
import kavrin._probe as probe

from support import (ARRAY, BUILTINS, CAST_METHODS, Dispatch, MISSING, NO_CONSTRUCTOR, PROXY_ERROR, REFERENCED,
                     REFUSED_STATUS, call_log, clear_call_log, fail_next, missing, new, own_names, refused_outcomes,
                     script, ticks, token_provider, write_new)


activity = email.clients.activity
G = email._wrpgen._generic
A = activity
NS = "Kavrin.Email.Clients.Activity."
CLIENT, ICLIENT = "WrpCs_Activity_2153BEC3", "WrpCs_IActivit_F8D2D531"
SUBSCRIPTION, WEBHOOK = "WrpCs_Subscrip_F68979BC", "WrpCs_Webhook_2EA738AE"
INFO, NOTIFICATION = "WrpCs_ContentI_7A61B2BF", "WrpCs_Notifica_28D73B4E"
CONTENT, RECORD = "WrpCs_Content_0CE54B68", "WrpCs_Record_30B5D046"
ATTACHMENT, FOLDER, ITEM = "WrpCs_Attachme_F453674E", "WrpCs_Exchange_10AF5067", "WrpCs_Exchange_E317BA0E"
METADATA, EXTENDED, MODIFIED = "WrpCs_Exchange_F3617496", "WrpCs_Extended_1D8DF683", "WrpCs_Modified_FB143832"
NAME, SHAREPOINT = "WrpCs_ObjectNa_87421956", "WrpCs_SharePoi_E98E94D4"
ADMIN, MAILBOX = "WrpCs_Exchange_FC89AEDC", "WrpCs_Exchange_7F5E4E20"
AUDIT, GROUP = "WrpCs_Exchange_2A6E94D2", "WrpCs_Exchange_2D6B3D0D"
EMAIL_MSG, CLICK = "WrpCs_O365Emai_A803AB40", "WrpCs_O365URLT_0E018BDE"
STRING, INT32, BOOL = "can't build String from '%s'", "can't build 'Int32' from '%s'", "can't build bool from '%s'"
GUID, DATETIME = "can't build Guid from '%s'", "can't build DateTime from '%s'"
IMULTI, ITOKEN = "can't build IMultipleServicesTokenProvider value from '%s'", "can't build ITokenProvider value from '%s'"
UNREGISTERED = "new:Kavrin.WrpGen.Testing.UnregisteredActivityClient"

CLASSES = ["ActivityClient", "AttachmentData", "Content", "ContentInfo", "ExchangeAdminActivity", "ExchangeFolder",
           "ExchangeItem", "ExchangeMailboxActivity", "ExchangeMailboxAuditActivity",
           "ExchangeMailboxAuditGroupActivity", "ExchangeMetadata", "ExtendedProperty", "IActivityClient",
           "ModifiedProperty", "Notification", "O365EmailMessageActivity", "O365URLTimeOfClickActivity", "ObjectName",
           "Record", "SharePointMetadata", "Subscription", "Webhook"]
RECORDS = ["ExchangeAdminActivity", "ExchangeMailboxActivity", "ExchangeMailboxAuditActivity",
           "ExchangeMailboxAuditGroupActivity", "O365EmailMessageActivity", "O365URLTimeOfClickActivity"]

# name, base, number of members, interop class, first and last member
ENUMS = [
    ("ActivityAzureActiveDirectoryEventType", enum.IntEnum, 2, "WrpCs_Activity_A89E7BF0", ("ACCOUNT_LOGON", 0),
     ("AZURE_APPLICATION_AUDIT_EVENT", 1)),
    ("AddOnType", enum.IntEnum, 3, "WrpCs_AddOnTyp_35D53A43", ("BOT", 1), ("TAB", 3)),
    ("AuthenticationMethod", enum.IntEnum, 20, "WrpCs_Authenti_7AF8619A", ("MIN", 0), ("ONE_TIME_CODE", 19)),
    ("CredentialType", enum.IntEnum, 10, "WrpCs_Credenti_B62AA817", ("OTHER", -1), ("FOREIGN_REALM_INDEX", 17)),
    ("DataCenterSecurityEventType", enum.IntEnum, 1, "WrpCs_DataCent_0C901EB8",
     ("DATA_CENTER_SECURITY_CMDLET_AUDIT_EVENT", 0), ("DATA_CENTER_SECURITY_CMDLET_AUDIT_EVENT", 0)),
    ("DetectionType", enum.IntEnum, 3, "WrpCs_Detectio_426382DD", ("INLINE", 0), ("ZAP", 2)),
    ("DeviceType", enum.IntEnum, 3, "WrpCs_DeviceTy_357E9A26", ("DESKTOP", 0), ("TABLET", 2)),
    ("Endpoint", enum.IntEnum, 4, "WrpCs_Endpoint_F63B2312", ("SWAY_WEB", 0), ("SWAY_ANDROID", 3)),
    ("EventSource", enum.IntEnum, 2, "WrpCs_EventSou_14F9779D", ("SHARE_POINT", 0), ("OBJECT_MODEL", 1)),
    ("FileVerdict", enum.IntEnum, 5, "WrpCs_FileVerd_A05FA985", ("GOOD", 0), ("PENDING", -3)),
    ("IdentityType", enum.IntEnum, 6, "WrpCs_Identity_B358E978", ("CLAIM", 0), ("UPN", 5)),
    ("ItemType", enum.IntEnum, 8, "WrpCs_ItemType_28F40E66", ("INVALID", 0), ("PAGE", 11)),
    ("LoginType", enum.IntEnum, 4, "WrpCs_LoginTyp_764009BE", ("OTHER", -1), ("SILENT_RE_AUTH", 3)),
    ("LogonType", enum.IntEnum, 8, "WrpCs_LogonTyp_10C4AE79", ("NOT_DEFINED", -1), ("DELEGATED_ADMIN", 6)),
    ("MemberRoleType", enum.IntEnum, 3, "WrpCs_MemberRo_B919AD87", ("MEMBER", 0), ("GUEST", 2)),
    ("NotificationStatus", enum.IntEnum, 3, "WrpCs_Notifica_241D03B7", ("NOT_DEFINED", 0), ("FAILURE", 2)),
    ("OperationResult", enum.IntEnum, 2, "WrpCs_Operatio_29FE27AB", ("SUCCEEDED", 0), ("FAILED", 1)),
    ("ProjectAction", enum.IntEnum, 20, "WrpCs_ProjectA_EEEF74AE", ("ACCEPTED", 0), ("SUBMITTED", 19)),
    ("ProjectEntity", enum.IntEnum, 32, "WrpCs_ProjectE_EB7A68CC", ("CUSTOM_FIELD", 0), ("WORKFLOW_STAGE", 31)),
    ("RecordType", enum.IntEnum, 30, "WrpCs_RecordTy_98AA3CE7", ("EXCHANGE_ADMIN", 1),
     ("THREAT_INTELLIGENCE_ATP_CONTENT", 47)),
    ("ResultStatus", enum.IntFlag, 4, "WrpCs_ResultSt_3835D4C0", ("NOT_DEFINED", 0), ("FAILED", 3)),
    ("Scope", enum.IntEnum, 3, "WrpCs_Scope_D79312F0", ("NOT_DEFINED", -1), ("ONPREM", 1)),
    ("SharePointAuditOperation", enum.IntEnum, 150, "WrpCs_SharePoi_5C84BA1A", ("ACCESS_INVITATION_ACCEPTED", 0),
     ("WORKFLOW_MODIFIED", 149)),
    ("SubscriptionStatus", enum.IntEnum, 3, "WrpCs_Subscrip_6A9961D2", ("NOT_DEFINED", 0), ("ENABLED", 2)),
    ("SwayAuditOperation", enum.IntEnum, 14, "WrpCs_SwayAudi_79BA71E6", ("CREATE", 1), ("EXTERNAL_SHARING_OFF", 15)),
    ("UserType", enum.IntEnum, 8, "WrpCs_UserType_9C38799D", ("NOT_DEFINED", -1), ("SERVICE_PRINCIPAL", 6)),
    ("WebhookStatus", enum.IntFlag, 4, "WrpCs_WebhookS_42A79813", ("NOT_DEFINED", 0), ("EXPIRED", 3)),
    ("Workload", enum.IntFlag, 8, "WrpCs_Workload_62B0CAFD", ("NOT_DEFINED", 0), ("THREAT_INTELLIGENCE", 7)),
]

def enum_error(name):
    return "can't build %s value from '%%s'" % name


def content_array(*dotnet_items):
    """A .NET Content[] holding new objects of those .NET classes, wrapped as
    the fetched-content array."""
    return [probe.wrap_collection(new((NS + "Content").encode(), "new", ARRAY, (NS + item).encode()),
                                  G._ArrayWrapper_0CE54B68) for item in dotnet_items]


# ---- the module --------------------------------------------------------------------------

class ModuleTests(Dispatch):
    def test_contents_in_order(self):
        names = [n for n in vars(activity) if not n.startswith("__")]
        self.assertEqual(names, [e[0] for e in ENUMS] + CLASSES)
        self.assertEqual(len(ENUMS), 28)
        self.assertNotIn("kavrin.email.clients.activity", sys.modules)
        self.assertIsNone(activity.__doc__)

    def test_markers_bases_and_registry(self):
        D = email._wrpgen._interop._IDisposableWrapper
        self.assertEqual(vars(A.ActivityClient)["_additional_interfaces"], {A.IActivityClient, D})
        self.assertEqual(vars(A.ActivityClient)["_implicit_interfaces"], {A.IActivityClient, D})
        self.assertEqual(vars(A.IActivityClient)["_additional_interfaces"], {D})
        self.assertEqual(vars(A.IActivityClient)["_implicit_interfaces"], {D})
        for name in CLASSES:
            with self.subTest(name):
                cls = getattr(A, name)
                own = vars(cls)
                self.assertIsNone(own["_kavrin_clr_host"])
                self.assertIsNone(own["_kavrin_clr_castable_obj"])
                if name not in ("ActivityClient", "IActivityClient"):
                    self.assertNotIn("_additional_interfaces", own)
                    self.assertNotIn("_implicit_interfaces", own)
                base = A.Content if name in RECORDS else A.ContentInfo if name == "Notification" else object
                self.assertEqual(cls.__bases__, (base,))
                if name != "IActivityClient":
                    obj = write_new(NS + name)      # wrapped by its registered run-time type
                    self.assertIs(type(obj), cls)
                    del obj
        self.assertFalse(issubclass(A.Record, A.Content) or issubclass(A.Content, A.Record))
        self.assertFalse(issubclass(A.ActivityClient, A.IActivityClient))
        self.assertHandlesBack()

    def test_no_constructor_and_no_arguments(self):
        for cls in (A.ActivityClient, A.IActivityClient):
            for args, kwargs in (((), {}), ((1,), {}), ((), {"x": 1})):
                with self.assertRaises(TypeError) as cm:
                    cls(*args, **kwargs)
                self.assertEqual(str(cm.exception), NO_CONSTRUCTOR)
        # every other class has one constructor without parameters
        for name in CLASSES:
            if name in ("ActivityClient", "IActivityClient"):
                continue
            with self.subTest(name):
                cls = getattr(A, name)
                clear_call_log()
                obj = cls()
                self.assertIs(type(obj), cls)
                for args, kwargs in (((1,), {}), ((), {"value": 1})):
                    with self.assertRaises(TypeError):
                        cls(*args, **kwargs)
                self.assertEqual(len(call_log()), 1)
                self.assertTrue(call_log()[0].endswith(".ctor_000_%s()" % name))
                del obj
        self.assertHandlesBack()


# ---- the enumerations --------------------------------------------------------------------

class EnumerationTests(Dispatch):
    def test_classes_counts_and_builtins(self):
        for name, base, count, interop, first, last in ENUMS:
            with self.subTest(name):
                cls = getattr(A, name)
                self.assertEqual(cls.__bases__, (base,))
                self.assertEqual((cls.__name__, cls.__module__), (name, activity.__name__))
                members = [(n, int(m)) for n, m in cls.__members__.items()]
                self.assertEqual((len(members), members[0], members[-1]), (count, first, last))
                self.assertEqual(len({v for _, v in members}), count)     # no aliases
                own = vars(cls)
                self.assertIs(own["_kavrin_clr_castable_obj"], Ellipsis)
                self.assertNotIn("_kavrin_clr_host", own)
                self.assertEqual([k for k in own if k in BUILTINS], BUILTINS)
                clear_call_log()
                self.assertEqual(cls._type_of().kind, "Type")
                self.assertEqual(cls(last[1]).get_type().kind, "Type")
                self.assertEqual(call_log(), ["%s.btp_TypeOf()" % interop, "%s.btp_GetType(%d)" % (interop, last[1])])
                m = cls(last[1])
                self.assertEqual((m._cast_from(None).status, m._cast_from(None).value), (0, None))

    def test_members_beyond_a_count_from_zero(self):
        V, S, W, R = A.FileVerdict, A.SharePointAuditOperation, A.Workload, A.ResultStatus
        self.assertEqual([m.name for m in V], ["GOOD", "BAD", "ERROR", "TIMEOUT", "PENDING"])
        self.assertIs(V(-2), V.TIMEOUT)
        self.assertIs(S(149), S.WORKFLOW_MODIFIED)
        with self.assertRaises(ValueError):
            S(150)
        self.assertEqual([(m.name, m.value) for m in S if m.value in (37, 38, 39, 116, 117, 118)],
                         [("FILE_ACCESSED", 37), ("FILE_CHECK_OUT_DISCARDED", 38), ("FILE_CHECKED_IN", 39),
                          ("SSO_GROUP_CREDENTIALS_SET", 116), ("SSO_USER_CREDENTIALS_SET", 117),
                          ("SEARCH_CENTER_URL_SET", 118)])
        self.assertEqual([m.value for m in S], list(range(150)))
        self.assertIs(W.EXCHANGE | W.SHARE_POINT, W.ONE_DRIVE)
        self.assertIs(A.WebhookStatus.DISABLED | A.WebhookStatus.ENABLED, A.WebhookStatus.EXPIRED)
        self.assertIs(R.SUCCEEDED | R.PARTIALLY_SUCCEDED, R.FAILED)
        self.assertIs(A.Scope(-1), A.Scope.NOT_DEFINED)
        self.assertIs(A.UserType(-1), A.UserType.NOT_DEFINED)
        self.assertEqual((A.RecordType.SHAREPOINT_LIST_OPERATION, A.RecordType.SHARE_POINT_SHARING_OPERATION), (36, 14))
        self.assertEqual([m.value for m in A.ItemType], [0, 1, 5, 6, 7, 8, 9, 11])
        self.assertEqual([m.value for m in A.CredentialType], [-1, 0, 1, 2, 3, 4, 11, 14, 16, 17])
        self.assertEqual([m.name for m in A.AuthenticationMethod][5:7], ["DA_TOKEN", "SHA_1_REMEMBER_MY_PASSWORD"])
        self.assertNotIn(6, [m.value for m in A.SwayAuditOperation])
        with self.assertRaises(ValueError):
            A.RecordType(5)
        self.assertEqual(int(W(8)), 8)          # an IntFlag value of no listed member


# ---- the client ----------------------------------------------------------------------------

class ClientTests(Dispatch):
    def client(self, run_time="new:" + NS + "ActivityClient"):
        script(CLIENT + ".call_000_GetClient", run_time)
        return A.ActivityClient.get_client(None, "tenant")

    def test_tables(self):
        self.assertEqual(own_names(A.ActivityClient), [
            "__enter__", "__exit__", "get_client", "list_content", "list_friendly_names", "list_subscriptions",
            "start_subscription", "stop_subscription", "fetch_content"] + CAST_METHODS + [
            "timeout", "multiple_services_token_provider", "token_provider", "tenant_id", "resource_id"])
        self.assertEqual(own_names(A.IActivityClient), [
            "__enter__", "__exit__", "list_content", "list_friendly_names", "list_subscriptions",
            "start_subscription", "stop_subscription", "fetch_content"] + CAST_METHODS + [
            "multiple_services_token_provider", "token_provider", "timeout", "tenant_id", "resource_id"])

    def test_get_client_attempts(self):
        google = token_provider()
        script(CLIENT + ".get_MultipleServicesTokenProvider", "new:Kavrin.WrpGen.Testing.MultipleServicesTokenProvider")
        multiple = self.client().multiple_services_token_provider
        self.assertIs(type(multiple), email.clients.IMultipleServicesTokenProvider)
        as_plain = email.clients.ITokenProvider._cast_to(multiple).value
        self.assertIs(type(as_plain), email.clients.ITokenProvider)
        self.assertCalls(A.ActivityClient.get_client, [
            ((None, "t"), {}, CLIENT + ".call_000_GetClient(null,'t')"),
            ((), {"token_provider": None, "tenant_id": None}, CLIENT + ".call_000_GetClient(null,null)"),
            ((multiple, "t"), {}, CLIENT + ".call_000_GetClient(#Kavrin.WrpGen.Testing.MultipleServicesTokenProvider,'t')"),
            # an ITokenProvider wrapper binds attempt 0 when .NET reports its object assignable
            ((as_plain, "t"), {}, ["WrpCs_IMultipl_FB5391B9.btp_IsAssignable(0,Kavrin.WrpGen.Testing."
                                   "MultipleServicesTokenProvider)",
                                   CLIENT + ".call_000_GetClient(#Kavrin.WrpGen.Testing.MultipleServicesTokenProvider,'t')"]),
            # .NET does not report the plain provider assignable to the other interface
            ((google, "t"), {}, ["WrpCs_IMultipl_FB5391B9.btp_IsAssignable(0,Kavrin.Email.Clients.TokenProvider)",
                                 CLIENT + ".call_001_GetClient(#Kavrin.Email.Clients.TokenProvider,'t')"]),
        ])
        self.assertNoAttempt(A.ActivityClient.get_client, (None,), [missing("tenant_id", 2)] * 2)
        self.assertNoAttempt(A.ActivityClient.get_client, ("p", "t"), [IMULTI % "str", ITOKEN % "str"])
        self.assertNoAttempt(A.ActivityClient.get_client, (None, 5), [STRING % "int"] * 2)
        del google, multiple, as_plain
        self.assertHandlesBack()

    def test_get_client_result_by_run_time_type(self):
        self.assertIsNone(A.ActivityClient.get_client(None, "t"))        # .NET gives null
        got = self.client()
        self.assertIs(type(got), A.ActivityClient)
        other = self.client(UNREGISTERED)
        self.assertIs(type(other), A.IActivityClient)
        self.assertEqual(repr(other), "Kavrin.WrpGen.Testing.UnregisteredActivityClient")
        for obj, host in ((got, CLIENT), (other, ICLIENT)):
            with self.subTest(type(obj).__name__):
                clear_call_log()
                self.assertIsNone(obj.stop_subscription("Audit.Exchange"))
                obj.timeout = 5
                self.assertEqual(obj.timeout, 5)
                self.assertEqual(call_log(), [host + ".call_000_StopSubscription('Audit.Exchange')",
                                              host + ".set_Timeout(5)", host + ".get_Timeout()"])
                self.assertDisposes(obj, "Kavrin.Email.Clients.Activity.ActivityClient.Dispose()")
                with self.assertRaises(KeyError):       # leaving the block disposes and passes the error on
                    with obj:
                        raise KeyError("x")
        del obj
        with self.assertRaises(TypeError) as cm:
            A.IActivityClient._reinterpret_obj(got)
        self.assertEqual(str(cm.exception), "cannot convert from  'kavrin.email.clients.activity.ActivityClient' "
                                            "to 'kavrin.email.clients.activity.IActivityClient'")
        self.assertIs(type(A.IActivityClient._cast_to(got).value), A.IActivityClient)
        del got, other, cm
        self.assertHandlesBack()

    def test_list_content_attempts(self):
        client = self.client()
        naive, aware = datetime.datetime(2021, 3, 4, 5, 6), datetime.datetime(2021, 3, 4, tzinfo=datetime.timezone.utc)
        utc = ticks(datetime.datetime(2021, 3, 4))
        self.assertCalls(client.list_content, [
            (("Audit.General",), {}, CLIENT + ".call_000_ListContent('Audit.General')"),
            (("a", None, None), {}, CLIENT + ".call_001_ListContent('a',null,null)"),
            ((), {"content_type": "a", "start_time": naive, "end_time": aware},
             CLIENT + ".call_001_ListContent('a',DateTime(%d,Unspecified),DateTime(%d,Utc))" % (ticks(naive), utc)),
        ])
        self.assertNoAttempt(client.list_content, ("a",), [_at_most(1, 2), missing("end_time", 3)],
                             {"start_time": naive})
        self.assertNoAttempt(client.list_content, ("a", "2021", None), [_at_most(1, 3), DATETIME % "str"])
        self.assertNoAttempt(client.list_content, (), [missing("content_type", 1)] * 2)
        del client
        self.assertHandlesBack()

    def test_array_results_are_the_declared_arrays(self):
        client = self.client()
        for method, args, entry, wrapper in (
                (client.list_content, ("a",), "call_000_ListContent", G._ArrayWrapper_7A61B2BF),
                (client.list_friendly_names, (), "call_000_ListFriendlyNames", G._ArrayWrapper_87421956),
                (client.list_subscriptions, (), "call_000_ListSubscriptions", G._ArrayWrapper_F68979BC),
                (client.fetch_content, ("id",), "call_000_FetchContent", G._ArrayWrapper_0CE54B68)):
            with self.subTest(entry):
                self.assertIsNone(method(*args))
                script(CLIENT + "." + entry, "new")
                got = method(*args)
                self.assertIs(type(got), wrapper)
                self.assertEqual(len(got), 0)
                with self.assertRaises(TypeError):
                    method(*(args + (1,)))
        del method, got
        # the items of a fetched array are Content objects whatever their .NET classes
        fetched, = content_array("ExchangeMailboxActivity")
        self.assertIs(type(fetched[0]), A.Content)
        self.assertEqual(repr(fetched[0]), NS + "ExchangeMailboxActivity")
        viewed = A.ExchangeMailboxActivity._cast_to(fetched[0])
        self.assertEqual(viewed.status, 1)
        self.assertIs(type(viewed.value), A.ExchangeMailboxActivity)
        self.assertEqual(A.ExchangeAdminActivity._cast_as(fetched[0]).status, 0)
        infos = probe.wrap_collection(new((NS + "ContentInfo").encode(), "new", ARRAY, (NS + "Notification").encode()),
                                      G._ArrayWrapper_7A61B2BF)
        self.assertIs(type(infos[0]), A.ContentInfo)
        self.assertIs(type(A.Notification._cast_to(infos[0]).value), A.Notification)
        del client, fetched, viewed, infos
        self.assertHandlesBack()

    def test_subscriptions_and_properties(self):
        client, hook = self.client(), A.Webhook()
        script(CLIENT + ".call_000_StartSubscription", "new")
        clear_call_log()
        self.assertIs(type(client.start_subscription("a", hook)), A.Subscription)
        self.assertIsNone(client.start_subscription(content_type=None, webhook=None))
        self.assertEqual(call_log(), [CLIENT + ".call_000_StartSubscription('a',#%sWebhook)" % NS,
                                      CLIENT + ".call_000_StartSubscription(null,null)"])
        for args, message in ((("a",), missing("webhook", 2)), (("a", "w"), "can't build Webhook value from 'str'")):
            with self.assertRaises(TypeError) as cm:
                client.start_subscription(*args)
            self.assertEqual(str(cm.exception), message)
        google = token_provider()
        clear_call_log()
        client.token_provider = google
        client.multiple_services_token_provider = None
        client.tenant_id, client.resource_id = "t", None
        self.assertEqual(call_log(), [CLIENT + ".set_TokenProvider(#Kavrin.Email.Clients.TokenProvider)",
                                      CLIENT + ".set_MultipleServicesTokenProvider(null)", CLIENT + ".set_TenantId('t')",
                                      CLIENT + ".set_ResourceId(null)"])
        self.assertIs(type(client.token_provider), email.clients.TokenProvider)     # by its run-time type
        self.assertEqual((client.tenant_id, client.resource_id), ("t", None))
        for name, value, message in (("timeout", True, INT32 % "bool"), ("tenant_id", 5, STRING % "int"),
                                     ("multiple_services_token_provider", google,
                                      IMULTI % "kavrin.email.clients.TokenProvider")):
            with self.assertRaises(TypeError) as cm:
                setattr(client, name, value)
            self.assertEqual(str(cm.exception), message)
        del client, hook, google, value, cm
        self.assertHandlesBack()

    def test_dotnet_exception(self):
        client = self.client()
        fail_next(CLIENT + ".call_001_ListContent")
        with self.assertRaises(RuntimeError) as cm:
            client.list_content("a", None, None)
        self.assertEqual(str(cm.exception), PROXY_ERROR)
        del client, cm
        self.assertHandlesBack()


def _at_most(n, given):
    return "function takes at most %d argument%s (%d given)" % (n, "" if n == 1 else "s", given)


# ---- subscriptions, webhooks and content descriptions ---------------------------------------

class SubscriptionTests(Dispatch):
    def test_subscription_and_webhook(self):
        sub, hook = A.Subscription(), A.Webhook()
        when = datetime.datetime(2022, 1, 2, 3, 4, 5)
        clear_call_log()
        sub.content_type = "Audit.SharePoint"
        sub.status = A.SubscriptionStatus.ENABLED
        sub.webhook = hook
        sub.webhook = None
        hook.status = A.WebhookStatus.EXPIRED
        hook.address, hook.auth_id = "https://example.org/hook", None
        hook.expiration = when
        hook.expiration = None
        self.assertEqual(call_log(), [
            SUBSCRIPTION + ".set_ContentType('Audit.SharePoint')", SUBSCRIPTION + ".set_Status(2)",
            SUBSCRIPTION + ".set_Webhook(#%sWebhook)" % NS, SUBSCRIPTION + ".set_Webhook(null)",
            WEBHOOK + ".set_Status(3)", WEBHOOK + ".set_Address('https://example.org/hook')",
            WEBHOOK + ".set_AuthId(null)", WEBHOOK + ".set_Expiration(DateTime(%d,Unspecified))" % ticks(when),
            WEBHOOK + ".set_Expiration(null)"])
        self.assertIs(sub.status, A.SubscriptionStatus.ENABLED)
        self.assertIsNone(sub.webhook)
        self.assertIsNone(hook.expiration)
        hook.expiration = when
        self.assertEqual(hook.expiration, when)
        sub.webhook = hook
        self.assertIs(type(sub.webhook), A.Webhook)
        self.assertIs(hook.status, A.WebhookStatus.EXPIRED)
        clear_call_log()
        for obj, name, value, message in (
                (sub, "status", 1, enum_error("SubscriptionStatus") % "int"),
                (sub, "status", None, enum_error("SubscriptionStatus") % "NoneType"),
                (hook, "status", A.SubscriptionStatus.ENABLED, enum_error("WebhookStatus") % "SubscriptionStatus"),
                (sub, "webhook", "w", "can't build Webhook value from 'str'"),
                (hook, "expiration", "2022", DATETIME % "str")):
            with self.subTest(name=name, value=value):
                with self.assertRaises(TypeError) as cm:
                    setattr(obj, name, value)
                self.assertEqual(str(cm.exception), message)
        self.assertEqual(call_log(), [])
        del sub, hook, obj, cm
        self.assertHandlesBack()

    def test_content_info_and_notification(self):
        info, note = A.ContentInfo(), A.Notification()
        when = datetime.datetime(2020, 5, 6)
        clear_call_log()
        note.content_id = "c"          # ContentInfo's entry, the notification's handle
        note.sent = when
        note.status = A.NotificationStatus.FAILURE
        info.created = when
        self.assertEqual(call_log(), [INFO + ".set_ContentId('c')",
                                      NOTIFICATION + ".set_Sent(DateTime(%d,Unspecified))" % ticks(when),
                                      NOTIFICATION + ".set_Status(2)", INFO + ".set_Created(DateTime(%d,Unspecified))"
                                      % ticks(when)])
        self.assertEqual((note.content_id, note.status, note.sent), ("c", A.NotificationStatus.FAILURE, when))
        for obj, name, value, message in ((info, "created", None, DATETIME % "NoneType"),
                                          (note, "status", A.LogonType.ADMIN, enum_error("NotificationStatus")
                                           % "LogonType")):
            with self.assertRaises(TypeError) as cm:
                setattr(obj, name, value)
            self.assertEqual(str(cm.exception), message)
        # a new Notification passes the ContentInfo array's items without asking .NET
        infos = probe.wrap_collection(new((NS + "ContentInfo").encode(), "null", ARRAY), G._ArrayWrapper_7A61B2BF)
        clear_call_log()
        infos[0] = note
        self.assertEqual(call_log(), ["SiApiArray_7A61B2BF.SqSetItem(0,Notification)"])
        with self.assertRaises(TypeError) as cm:
            infos[0] = "x"
        self.assertEqual(str(cm.exception), "can't build ContentInfo value from 'str'")
        del info, note, infos, obj, cm
        self.assertHandlesBack()


# ---- records and their values ---------------------------------------------------------------

class RecordTests(Dispatch):
    def test_content_properties_and_guids(self):
        content = A.Content()
        ident = uuid.UUID(int=1)
        clear_call_log()
        content.id = ident
        content.record_type = A.RecordType.SHARE_POINT
        content.scope = A.Scope.NOT_DEFINED
        content.workload = A.Workload.EXCHANGE | A.Workload.SHARE_POINT
        content.creation_time = datetime.datetime(2021, 1, 1)
        content.client_ip = None
        self.assertEqual(call_log(), [
            CONTENT + ".set_Id(Guid(00000000-0000-0000-0000-000000000001))",
            CONTENT + ".set_RecordType(4)", CONTENT + ".set_Scope(-1)", CONTENT + ".set_Workload(3)",
            CONTENT + ".set_CreationTime(DateTime(%d,Unspecified))" % ticks(datetime.datetime(2021, 1, 1)),
            CONTENT + ".set_ClientIP(null)"])
        self.assertEqual(content.id, ident)
        # the 16 bytes cross in .NET's order: .NET shows the same text
        mixed = uuid.UUID("01020304-0506-0708-090a-0b0c0d0e0f10")
        clear_call_log()
        content.organization_id = mixed
        self.assertEqual(content.organization_id, mixed)
        self.assertEqual(call_log(), [CONTENT + ".set_OrganizationId(Guid(%s))" % mixed,
                                      CONTENT + ".get_OrganizationId()"])
        self.assertIs(content.record_type, A.RecordType.SHARE_POINT)
        self.assertIs(content.workload, A.Workload.ONE_DRIVE)
        clear_call_log()
        for name, value, message in (("id", str(ident), GUID % "str"), ("id", None, GUID % "NoneType"),
                                     ("record_type", 4, enum_error("RecordType") % "int"),
                                     ("scope", -1, enum_error("Scope") % "int"),
                                     ("user_type", A.Scope.ONLINE, enum_error("UserType") % "Scope"),
                                     ("operation", 5, STRING % "int")):
            with self.subTest(name=name, value=value):
                with self.assertRaises(TypeError) as cm:
                    setattr(content, name, value)
                self.assertEqual(str(cm.exception), message)
        self.assertEqual(call_log(), [])
        del content, cm
        self.assertHandlesBack()

    def test_values_without_a_member(self):
        content, record = A.Content(), A.Record()
        script(CONTENT + ".get_RecordType", "5")
        with self.assertRaises(ValueError):
            content.record_type
        script(CONTENT + ".get_Workload", "8")
        self.assertEqual(int(content.workload), 8)            # an IntFlag keeps a value of no member
        script(RECORD + ".get_AzureActiveDirectoryEventType", "2")
        with self.assertRaises(ValueError):
            record.azure_active_directory_event_type
        del content, record
        self.assertHandlesBack()

    def test_record_and_its_extended_properties(self):
        record, prop = A.Record(), A.ExtendedProperty()
        clear_call_log()
        record.login_status = -7
        record.extended_properties = [prop, None]
        record.extended_properties = None
        record.azure_active_directory_event_type = A.ActivityAzureActiveDirectoryEventType.AZURE_APPLICATION_AUDIT_EVENT
        self.assertEqual(call_log(), [RECORD + ".set_LoginStatus(-7)", RECORD + ".set_ExtendedProperties(<python kind 2>)",
                                      RECORD + ".set_ExtendedProperties(null)",
                                      RECORD + ".set_AzureActiveDirectoryEventType(1)"])
        self.assertEqual(record.login_status, -7)
        self.assertIsNone(record.extended_properties)
        for value, message in ((5, "can't build Array value from 'int'"), ):
            with self.assertRaises(TypeError) as cm:
                record.extended_properties = value
            self.assertEqual(str(cm.exception), message)
        with self.assertRaises(TypeError) as cm:
            record.login_status = True
        self.assertEqual(str(cm.exception), INT32 % "bool")
        # a Record is a Content only when .NET says so
        with self.assertRaises(TypeError) as cm:
            content_array("Content")[0][0] = record
        self.assertEqual(str(cm.exception), "can't build Content value from 'kavrin.email.clients.activity.Record'")
        del record, prop, cm
        self.assertHandlesBack()

    def test_event_records(self):
        mailbox, audit, group = A.ExchangeMailboxActivity(), A.ExchangeMailboxAuditActivity(), \
            A.ExchangeMailboxAuditGroupActivity()
        admin, click, message = A.ExchangeAdminActivity(), A.O365URLTimeOfClickActivity(), A.O365EmailMessageActivity()
        folder, item, data = A.ExchangeFolder(), A.ExchangeItem(), A.AttachmentData()
        changes, pairs = (A.ModifiedProperty(),), [email.clients.NameValuePair()]
        when = datetime.datetime(2019, 9, 9, 9, 9)
        clear_call_log()
        mailbox.user_id = "u"                          # Content's entry with the derived object's handle
        mailbox.logon_type = A.LogonType.NOT_DEFINED
        mailbox.external_access = False
        audit.sendon_behalf_of_user_mailbox_guid = uuid.UUID(int=2)
        audit.item = item
        audit.modified_properties = changes
        group.folder, group.dest_folder = folder, None
        group.folders, group.affected_items = [folder], []
        admin.parameters = pairs
        click.blocked, click.clicked_through = None, False
        click.time_of_click = when
        click.time_of_click = None
        message.detection_type = A.DetectionType.ZAP
        message.recipients = ("a@example.org",)
        message.attachment_data = data
        data.file_verdict = A.FileVerdict.ERROR
        item.parent_folder = None
        self.assertEqual(call_log(), [
            CONTENT + ".set_UserId('u')", MAILBOX + ".set_LogonType(-1)", MAILBOX + ".set_ExternalAccess(false)",
            AUDIT + ".set_SendonBehalfOfUserMailboxGuid(Guid(00000000-0000-0000-0000-000000000002))", AUDIT + ".set_Item(#%sExchangeItem)" % NS,
            AUDIT + ".set_ModifiedProperties(<python kind 3>)", GROUP + ".set_Folder(#%sExchangeFolder)" % NS,
            GROUP + ".set_DestFolder(null)", GROUP + ".set_Folders(<python kind 2>)",
            GROUP + ".set_AffectedItems(<python kind 2>)", ADMIN + ".set_Parameters(<python kind 2>)",
            CLICK + ".set_Blocked(null)", CLICK + ".set_ClickedThrough(false)",
            CLICK + ".set_TimeOfClick(DateTime(%d,Unspecified))" % ticks(when), CLICK + ".set_TimeOfClick(null)",
            EMAIL_MSG + ".set_DetectionType(2)", EMAIL_MSG + ".set_Recipients(<python kind 3>)",
            EMAIL_MSG + ".set_AttachmentData(#%sAttachmentData)" % NS, ATTACHMENT + ".set_FileVerdict(-1)",
            ITEM + ".set_ParentFolder(null)"])
        self.assertEqual(audit.sendon_behalf_of_user_mailbox_guid, uuid.UUID(int=2))
        self.assertIsNone(click.blocked)
        self.assertIs(click.clicked_through, False)
        self.assertIsNone(click.time_of_click)
        self.assertIs(type(audit.item), A.ExchangeItem)
        self.assertIs(type(message.attachment_data), A.AttachmentData)
        self.assertIs(data.file_verdict, A.FileVerdict.ERROR)
        self.assertIs(mailbox.logon_type, A.LogonType.NOT_DEFINED)
        self.assertIsInstance(mailbox, A.Content)
        script(EMAIL_MSG + ".get_DetectionType", "3")
        with self.assertRaises(ValueError):
            message.detection_type
        clear_call_log()
        for obj, name, value, message_text in (
                (mailbox, "logon_type", 1, enum_error("LogonType") % "int"),
                (mailbox, "logon_type", A.DetectionType.ZAP, enum_error("LogonType") % "DetectionType"),
                (mailbox, "mailbox_guid", None, GUID % "NoneType"),
                (mailbox, "external_access", None, BOOL % "NoneType"),
                (click, "blocked", 1, BOOL % "int"),
                (data, "file_verdict", -1, enum_error("FileVerdict") % "int"),
                (data, "file_verdict", True, enum_error("FileVerdict") % "bool"),
                (item, "parent_folder", item, "can't build ExchangeFolder value from '%s'" % "kavrin.email.clients.activity.ExchangeItem"),
                (audit, "item", folder, "can't build ExchangeItem value from '%s'" % "kavrin.email.clients.activity.ExchangeFolder"),
                (message, "attachment_data", [], "can't build AttachmentData value from 'list'"),
                (audit, "modified_properties", 5, "can't build Array value from 'int'"),
                (message, "detection_type", 2, enum_error("DetectionType") % "int")):
            with self.subTest(name=name, value=type(value).__name__):    # (a subtest keeps its parameters)
                with self.assertRaises(TypeError) as cm:
                    setattr(obj, name, value)
                self.assertEqual(str(cm.exception), message_text)
        self.assertEqual([l for l in call_log() if "btp_IsAssignable" not in l], [])
        del mailbox, audit, group, admin, click, message, folder, item, data, changes, pairs, obj, cm
        self.assertHandlesBack()

    def test_metadata_and_names(self):
        meta, share, name = A.ExchangeMetadata(), A.SharePointMetadata(), A.ObjectName()
        when = datetime.datetime(2018, 8, 8)
        clear_call_log()
        meta.from_address = "f@example.org"
        meta.to = ["t@example.org"]
        meta.recipient_count = 3
        share.item_creation_time = when
        share.site_collection_guid = uuid.UUID(int=3)
        name.name = "n"
        self.assertEqual(call_log(), [
            METADATA + ".set_From('f@example.org')", METADATA + ".set_To(<python kind 2>)",
            METADATA + ".set_RecipientCount(3)",
            SHAREPOINT + ".set_itemCreationTime(DateTime(%d,Unspecified))" % ticks(when),
            SHAREPOINT + ".set_SiteCollectionGuid(Guid(00000000-0000-0000-0000-000000000003))",
            NAME + ".set_Name('n')"])
        self.assertEqual(share.site_collection_guid, uuid.UUID(int=3))
        for obj, attr, value, message in ((meta, "recipient_count", True, INT32 % "bool"),
                                          (meta, "sent", None, DATETIME % "NoneType"),
                                          (share, "site_collection_guid", "x", GUID % "str")):
            with self.assertRaises(TypeError) as cm:
                setattr(obj, attr, value)
            self.assertEqual(str(cm.exception), message)
        del meta, share, name, obj, cm
        self.assertHandlesBack()


# ---- a fresh process with an interop entry missing -------------------------------------------

REFUSED_CASES = """[
        ("admin", lambda: c.activity.ExchangeAdminActivity()),
        ("click", lambda: c.activity.O365URLTimeOfClickActivity()),
        ("content", lambda: c.activity.Content()),
        ("folder", lambda: c.activity.ExchangeFolder()),
        ("sharepoint", lambda: c.activity.SharePointMetadata()),
        ("verdict member", lambda: c.activity.FileVerdict.GOOD == 0),
        ("verdict type_of", lambda: c.activity.FileVerdict._type_of()),
        ("verdict cast_from", lambda: c.activity.FileVerdict.GOOD._cast_from(None)),
        ("scope type_of", lambda: c.activity.Scope._type_of()),
        ("get_client", lambda: c.activity.ActivityClient.get_client(None, "t")),
    ]"""


class RefusedEntryTests(unittest.TestCase):
    maxDiff = None
    def test_a_missing_entry_makes_only_its_types_unusable(self):
        refuse = "%s::btp_IsAssignable=%d;WrpCs_FileVerd_A05FA985::btp_GetType=%d" % (CONTENT, REFUSED_STATUS,
                                                                                     REFUSED_STATUS)
        refuse = ";".join("WrpNs_Kavrin.WrpNs_Email.WrpNs_Clients.WrpNs_Activity." + r for r in refuse.split(";"))
        got = refused_outcomes(self, REFUSED_CASES, refuse)
        content = MISSING % ("WrpNs_Kavrin.WrpNs_Email.WrpNs_Clients.WrpNs_Activity." + CONTENT, "btp_IsAssignable",
                             REFUSED_STATUS)
        verdict = MISSING % ("WrpNs_Kavrin.WrpNs_Email.WrpNs_Clients.WrpNs_Activity.WrpCs_FileVerd_A05FA985",
                             "btp_GetType", REFUSED_STATUS)
        self.assertEqual(got, {
            "admin": "TypeError|%s|%s" % (REFERENCED, content), "click": "TypeError|%s|%s" % (REFERENCED, content),
            "content": "TypeError|%s|None" % content, "folder": "ok", "sharepoint": "ok", "verdict member": "ok",
            "verdict type_of": "TypeError|%s|None" % verdict, "verdict cast_from": "ok", "scope type_of": "ok",
            "get_client": "ok"})


if __name__ == "__main__":
    unittest.main()
