"""kavrin.email.clients and kavrin.email.clients.base: the module with its
child modules, eleven enumerations and client types, and
EncryptionProtocols, through their generated bindings and the stand-in
interop classes, which log "<interop class>.<entry>(<decoded arguments>)".

    EmailClient (no constructor; the base of the IMAP, POP3 and SMTP clients)
    Proxy (no constructor), HttpProxy(Proxy), SocksProxy(Proxy)
    TokenProvider with its static classes Google and Outlook, ITokenProvider,
    IMultipleServicesTokenProvider, IAsyncTokenProvider, OAuthToken, OAuthNetworkCredential
    IConnection, ICommand, IAsyncResultExt, CommandStatus, AsyncCommandResultEventArgs, PipeliningStatus
    PageInfo, NameValuePair, NetworkException
"""
import datetime
import enum
import io
import os
import sys
import unittest

import kavrin.email as email
import kavrin._probe as probe

from support import (BindingTestCase, CAST_METHODS, CONNECTION, Dispatch, EMAIL, MISSING, NO_CONSTRUCTOR, PROXY_ERROR,
                     REFERENCED, REFUSED_STATUS, assert_enumerations, call_log, clear_call_log, client, connection,
                     enum_box, fail_next, marker_names, missing, own_names, refused_outcomes, script, ticks,
                     token_provider, write_new)

clients = email.clients
base = clients.base
smtp = clients.smtp
NS = "WrpNs_Kavrin.WrpNs_Email.WrpNs_Clients."

PROXY, HTTP, SOCKS = "WrpCs_Proxy_7A2CC4E5", "WrpCs_HttpProx_2287AFC9", "WrpCs_SocksPro_DD500A8E"
TOKEN, GOOGLE, OUTLOOK = "WrpCs_TokenPro_B4F894F8", "WrpCs_Google_068E1BFB", "WrpCs_Outlook_DEDA56B2"
ITOKEN, IMULTI, IASYNC = "WrpCs_ITokenPr_7D34228F", "WrpCs_IMultipl_FB5391B9", "WrpCs_IAsyncTo_FB2D0D62"
OAUTH, CRED = "WrpCs_OAuthTok_6AA1F63A", "WrpCs_OAuthNet_34E70FC6"
ICONN, ICMD, IRESULT = "WrpCs_IConnect_A905300F", "WrpCs_ICommand_C08004E4", "WrpCs_IAsyncRe_F91E9382"
STATUS, EVENT, PIPE = "WrpCs_CommandS_A56CB7F4", "WrpCs_AsyncCom_ADE8D452", "WrpCs_Pipelini_D5EBF7CB"
PAGE, PAIR, NETWORK = "WrpCs_PageInfo_43E3941D", "WrpCs_NameValu_E84EBF33", "WrpCs_NetworkE_E7879B82"
ENCRYPTION = "WrpCs_Encrypti_475BF26A"

MULTIPLE = "new:Kavrin.WrpGen.Testing.MultipleServicesTokenProvider"


# ---- the module ----------------------------------------------------------------------

CHILDREN = ["activity", "base", "deliveryservice", "google", "graph", "imap", "pop3", "smtp"]
ENUM_NAMES = ["AsyncCommandResults", "CompressionType", "ConnectionAsgmtType", "ConnectionState",
              "HttpAuthenticationMethods", "MultiConnectionMode", "PipeliningMode", "SecurityOptions",
              "SocksAuthenticationMethods", "SocksVersion", "TokenType"]
D = "_IDisposableWrapper"
# the top-level types in registering order with their interface sets (None:
# no markers) and .NET full names
TYPES = [
    ("AsyncCommandResultEventArgs", None), ("CommandStatus", None), ("EmailClient", [D]), ("HttpProxy", [D]),
    ("IAsyncResultExt", None), ("IAsyncTokenProvider", [D]), ("ICommand", [D]), ("IConnection", [D]),
    ("IMultipleServicesTokenProvider", [D]), ("ITokenProvider", [D]), ("MessageInfoBase", [D]),
    ("NameValuePair", None),
    ("NetworkException", None), ("OAuthNetworkCredential", None), ("OAuthToken", None), ("PageInfo", None),
    ("PipeliningStatus", None), ("Proxy", [D]), ("SocksProxy", [D]), ("TokenProvider", ["ITokenProvider", D]),
]
INTERFACES = ["IAsyncResultExt", "IAsyncTokenProvider", "ICommand", "IConnection", "IMultipleServicesTokenProvider",
              "ITokenProvider"]


class ModuleTests(BindingTestCase):
    def test_children_enumerations_and_types_in_order(self):
        self.assertEqual(clients.__name__, "kavrin.email.clients")
        self.assertEqual([n for n in vars(clients) if not n.startswith("__")],
                         CHILDREN + ENUM_NAMES + [name for name, _ in TYPES])
        self.assertNotIn("kavrin.email.clients", sys.modules)

    def test_markers_and_python_names(self):
        for name, markers in TYPES + [("TokenProvider.Google", None), ("TokenProvider.Outlook", None)]:
            with self.subTest(name):
                cls = clients
                for part in name.split("."):
                    cls = getattr(cls, part)
                own = vars(cls)
                self.assertEqual(repr(cls), "<class 'kavrin.email.clients.%s'>" % name)
                self.assertEqual(cls.__bases__, (clients.Proxy,) if name in ("HttpProxy", "SocksProxy") else (object,))
                self.assertIsNone(own["_kavrin_clr_host"])
                self.assertIsNone(own["_kavrin_clr_castable_obj"])
                self.assertEqual(marker_names(cls), None if markers is None else sorted(markers))
                with self.assertRaises(TypeError):
                    type("Derived", (cls,), {})

    def test_nested_static_classes_live_in_token_provider(self):
        for name in ("Google", "Outlook"):
            self.assertNotIn(name, vars(clients))
            nested = vars(clients.TokenProvider)[name]
            self.assertEqual((nested.__name__, nested.__module__), (name, "kavrin.email.clients.TokenProvider"))
            self.assertEqual(own_names(nested), ["get_instance"] + CAST_METHODS)

    def test_registered_under_the_dotnet_names(self):
        for name, _ in TYPES:
            if name in INTERFACES:
                continue
            with self.subTest(name):
                obj = write_new("Kavrin.Email.Clients." + name)
                self.assertIs(type(obj), getattr(clients, name))
                self.assertTrue(str(obj).startswith("Kavrin.Email.Clients." + name))  # the .NET ToString
        del obj
        for name in ENUM_NAMES:
            with self.assertRaises(TypeError) as cm:
                write_new("Kavrin.Email.Clients." + name)
            self.assertEqual(str(cm.exception), "unknown wrapper type")
        self.assertHandlesBack()

    def test_types_without_constructor(self):
        for cls in (clients.EmailClient, clients.Proxy, clients.TokenProvider, clients.TokenProvider.Google,
                    clients.TokenProvider.Outlook, clients.PipeliningStatus) + tuple(
                        getattr(clients, n) for n in INTERFACES):
            with self.subTest(cls.__name__):
                with self.assertRaises(TypeError) as cm:
                    cls()
                self.assertEqual(str(cm.exception), NO_CONSTRUCTOR)
        self.assertEqual(call_log(), [])


# ---- the enumerations ------------------------------------------------------------------

ENUMS = [
    # name, base, interop class, members in order
    ("AsyncCommandResults", enum.IntEnum, "WrpCs_AsyncCom_752C183F",
     [("UNDEFINED", 0), ("SUCCESSFULLY", 1), ("FAILED", 2), ("CANCELLED", 3)]),
    ("CompressionType", enum.IntFlag, "WrpCs_Compress_E05BC3C6", [("NOT_DEFINED", -1), ("NONE", 0), ("DEFLATE", 1)]),
    ("ConnectionAsgmtType", enum.IntFlag, "WrpCs_Connecti_AC9C5A97",
     [("USE_MAIN_OR_DEFAULT", 0), ("USE_MAIN", 1), ("USE_DEFAULT", 2)]),
    ("ConnectionState", enum.IntEnum, "WrpCs_Connecti_A741DEFF", [("OPEN", 1), ("BROKEN", 16)]),
    ("HttpAuthenticationMethods", enum.IntFlag, "WrpCs_HttpAuth_FAD9B416", [("NO_AUTHENTICATION", 1), ("BASIC", 2)]),
    ("MultiConnectionMode", enum.IntFlag, "WrpCs_MultiCon_5230F93B", [("ENABLE", 0), ("DISABLE", 1)]),
    ("PipeliningMode", enum.IntEnum, "WrpCs_Pipelini_9A674675", [("AUTO", 0), ("ENABLED", 1), ("DISABLED", 2)]),
    ("SecurityOptions", enum.IntFlag, "WrpCs_Security_E8EE5D1C",
     [("NONE", 1), ("SSL_EXPLICIT", 2), ("SSL_IMPLICIT", 4), ("SSL_AUTO", 6), ("AUTO", 7)]),
    ("SocksAuthenticationMethods", enum.IntFlag, "WrpCs_SocksAut_75BF251F",
     [("NO_AUTHENTICATION", 1), ("PLAIN_TEXT", 2)]),
    ("SocksVersion", enum.IntEnum, "WrpCs_SocksVer_83AFAB62", [("SOCKS_V4", 4), ("SOCKS_V5", 5)]),
    ("TokenType", enum.IntEnum, "WrpCs_TokenTyp_DD89217A", [("ACCESS_TOKEN", 0), ("REFRESH_TOKEN", 1)]),
]


class EnumerationTests(BindingTestCase):
    def test_classes_members_and_builtins(self):
        self.assertEqual([name for name, *_ in ENUMS], ENUM_NAMES)
        assert_enumerations(self, clients, ENUMS)
        for name, _, _, expected in ENUMS:
            clear_call_log()
            result = getattr(clients, name).__members__[expected[-1][0]]._cast_from(5)
            self.assertEqual((result.status, result.value), (0, None))
            self.assertEqual(call_log(), [])

    def test_byte_enumerations_cross_as_unsigned_bytes(self):
        H, V = clients.HttpAuthenticationMethods, clients.SocksVersion
        clear_call_log()
        (H.NO_AUTHENTICATION | H.BASIC).get_type()
        V.SOCKS_V5._as_uni_enum()
        self.assertEqual(call_log(), ["WrpCs_HttpAuth_FAD9B416.btp_GetType(3)", "WrpCs_SocksVer_83AFAB62.btp_AsUniEnum(5)"])
        for value in (256, -1):
            with self.assertRaises(OverflowError):
                H(value).get_type()

    def test_dotnet_values_come_back_as_members(self):
        for name, value, member in (("CompressionType", -1, clients.CompressionType.NOT_DEFINED),
                                    ("CompressionType", -2 ** 31, None),    # bit 31 beside a negative member
                                    ("CompressionType", 2 ** 31 - 1, None),
                                    ("SocksVersion", 4, clients.SocksVersion.SOCKS_V4),
                                    ("ConnectionState", 16, clients.ConnectionState.BROKEN)):
            with self.subTest(name=name, value=value):
                # a boxed .NET value, held by a wrapper that owns its handle
                boxed = probe.adopt(enum_box(("Kavrin.Email.Clients." + name).encode(), value), email.MailboxInfo)
                got = getattr(clients, name)._cast_to(boxed).value
                self.assertIs(type(got), getattr(clients, name))
                self.assertEqual(int(got), value)
                if member is not None:
                    self.assertIs(got, member)
                del boxed, got
        self.assertHandlesBack()

    def test_arguments_take_members_only(self):
        c = client()
        S = clients.SecurityOptions
        clear_call_log()
        c.security_options = S.SSL_IMPLICIT
        for value, shown in ((4, "int"), (None, "NoneType"), (clients.TokenType.REFRESH_TOKEN, "TokenType")):
            with self.assertRaises(TypeError) as cm:
                c.security_options = value
            self.assertEqual(str(cm.exception), "can't build SecurityOptions value from '%s'" % shown)
        self.assertEqual(call_log(), [EMAIL + ".set_SecurityOptions(4)"])


class EncryptionProtocolsTests(BindingTestCase):
    MEMBERS = [("NOT_SPECIFIED", 0), ("SSL2", 12), ("SSL3", 48), ("TLS", 192), ("TLS11", 768), ("TLS12", 3072),
               ("TLS13", 12288)]

    def test_module_and_members(self):
        E = base.EncryptionProtocols
        self.assertEqual(base.__name__, "kavrin.email.clients.base")
        self.assertEqual([n for n in vars(base) if not n.startswith("__")], ["EncryptionProtocols"])
        assert_enumerations(self, base, [("EncryptionProtocols", enum.IntFlag, ENCRYPTION, self.MEMBERS)])
        self.assertEqual(E.TLS12 | E.TLS13, 15360)

    def test_through_the_client(self):
        E = base.EncryptionProtocols
        c = client()
        clear_call_log()
        c.set_supported_encryption_unsafe(E.TLS12 | E.TLS13)
        c.set_supported_encryption_unsafe(value=E.TLS)
        c.supported_encryption = E.SSL3
        for value, shown in ((3072, "int"), (None, "NoneType")):
            with self.assertRaises(TypeError) as cm:
                c.set_supported_encryption_unsafe(value)
            self.assertEqual(str(cm.exception), "can't build EncryptionProtocols value from '%s'" % shown)
            with self.assertRaises(TypeError):
                c.supported_encryption = value
        self.assertEqual(call_log(), [EMAIL + ".call_000_SetSupportedEncryptionUnsafe(15360)",
                                      EMAIL + ".call_000_SetSupportedEncryptionUnsafe(192)",
                                      EMAIL + ".set_SupportedEncryption(48)"])
        for text, value in (("0", E.NOT_SPECIFIED), ("15360", E.TLS12 | E.TLS13)):
            script(EMAIL + ".get_SupportedEncryption", text)
            got = c.supported_encryption
            self.assertIs(type(got), E)
            self.assertEqual(got, value)


# ---- EmailClient --------------------------------------------------------------------------

class EmailClientTests(Dispatch):
    PROPERTIES = [
        # name, .NET name, writable, values written (read back from the .NET object)
        ("enable_logger", "EnableLogger", True, [True, False]),
        ("log_file_name", "LogFileName", True, ["log.txt", None]),
        ("use_date_in_log_file_name", "UseDateInLogFileName", True, [True]),
        ("host", "Host", True, ["smtp.example.com", None]),
        ("default_port", "DefaultPort", False, []),
        ("port", "Port", True, [587, -2 ** 31]),
        ("use_authentication", "UseAuthentication", True, [True]),
        ("connection_checkup_period", "ConnectionCheckupPeriod", True, [2 ** 31 - 1]),
        ("use_default_credentials", "UseDefaultCredentials", True, [True]),
        ("timeout", "Timeout", True, [100000]),
        ("greeting_timeout", "GreetingTimeout", True, [0]),
        ("password", "Password", True, ["p\u20ac"]),
        ("access_token", "AccessToken", True, ["token"]),
        ("username", "Username", True, ["user"]),
        ("connections_quantity", "ConnectionsQuantity", True, [4]),
    ]

    def test_table(self):
        self.assertEqual(own_names(clients.EmailClient), [
            "__enter__", "__exit__", "noop", "create_connection", "reset_log_settings",
            "set_supported_encryption_unsafe", "get_capabilities", "validate_credentials"] + CAST_METHODS + [
            "enable_logger", "log_file_name", "use_date_in_log_file_name", "supported_encryption", "use_pipelining",
            "host", "default_port", "port", "security_options", "use_authentication", "connection_checkup_period",
            "use_default_credentials", "proxy", "timeout", "greeting_timeout", "password", "access_token",
            "token_provider", "username", "connection_state", "current_connection", "connection_asgmt_mode",
            "use_multi_connection", "connections_quantity"])

    def test_noop_and_create_connection(self):
        c = client()
        noop, create = clients.EmailClient.noop, clients.EmailClient.create_connection  # not the SMTP client's
        self.assertCalls(lambda *a, **k: noop(c, *a, **k), [
            ((), {}, EMAIL + ".call_000_Noop()"),
            ((None,), {}, EMAIL + ".call_001_Noop(null)"),
            ((), {"connection": None}, EMAIL + ".call_001_Noop(null)")])
        self.assertNoAttempt(lambda *a: noop(c, *a), (5,), ["function takes at most 0 arguments (1 given)",
                                                              "can't build IConnection value from 'int'"])
        self.assertCalls(lambda *a, **k: create(c, *a, **k), [
            ((), {}, EMAIL + ".call_000_CreateConnection()"),
            ((True,), {}, EMAIL + ".call_001_CreateConnection(true)"),
            ((), {"create_as_default_connection": False}, EMAIL + ".call_001_CreateConnection(false)")])
        self.assertNoAttempt(lambda *a: create(c, *a), (1,), ["function takes at most 0 arguments (1 given)",
                                                               "can't build bool from 'int'"])
        # the connection: None for null, else wrapped by the interface rule
        self.assertIsNone(c.create_connection())
        script(EMAIL + ".call_001_CreateConnection", CONNECTION)
        conn = c.create_connection(True)
        self.assertIs(type(conn), clients.IConnection)
        clear_call_log()
        c.noop(conn)
        self.assertEqual(call_log(), ["WrpCs_SmtpClie_29F2A5C5.call_000_Noop(#Kavrin.WrpGen.Testing.UnregisteredConnection)"])
        del c, conn
        self.assertHandlesBack()

    def test_single_attempt_methods(self):
        c = client()
        clear_call_log()
        self.assertIsNone(c.reset_log_settings())
        self.assertIs(clients.EmailClient.validate_credentials(c), False)
        script(EMAIL + ".call_000_ValidateCredentials", "true")
        self.assertIs(clients.EmailClient.validate_credentials(c), True)
        self.assertIsNone(c.get_capabilities())
        self.assertEqual(call_log(), [EMAIL + ".call_000_ResetLogSettings()", EMAIL + ".call_000_ValidateCredentials()",
                                      EMAIL + ".call_000_ValidateCredentials()", EMAIL + ".call_000_GetCapabilities()"])
        script(EMAIL + ".call_000_GetCapabilities", "AUTH|STARTTLS|8BITMIME")
        caps = c.get_capabilities()
        self.assertIs(type(caps), email._wrpgen._generic._ArrayWrapper_CBE911FC)
        self.assertEqual(list(caps), ["AUTH", "STARTTLS", "8BITMIME"])
        for call in (lambda: c.reset_log_settings(1), lambda: c.get_capabilities(None),
                     lambda: c.set_supported_encryption_unsafe()):
            with self.assertRaises(TypeError) as cm:
                call()
            self.assertIsInstance(cm.exception.args[0], str)  # the parser's own message
        del c, caps
        self.assertHandlesBack()

    def test_properties_read_and_write_the_dotnet_object(self):
        c = client()
        for name, dotnet, writable, values in self.PROPERTIES:
            with self.subTest(name):
                get = getattr(clients.EmailClient, name).__get__   # EmailClient's accessors
                for value in values:
                    clear_call_log()
                    getattr(clients.EmailClient, name).__set__(c, value)
                    self.assertEqual(get(c), value)
                    shown = "null" if value is None else repr(value).lower() if isinstance(value, bool) else repr(value)
                    self.assertEqual(call_log(), ["%s.set_%s(%s)" % (EMAIL, dotnet, shown), "%s.get_%s()" % (EMAIL, dotnet)])
                if not writable:
                    with self.assertRaises(AttributeError):
                        getattr(clients.EmailClient, name).__set__(c, 1)
                    continue
                with self.assertRaises((AttributeError, TypeError)):
                    getattr(clients.EmailClient, name).__delete__(c)
        # the kinds' converters refuse before .NET is called
        clear_call_log()
        for name, value, message in (("port", True, "can't build 'Int32' from 'bool'"),
                                     ("timeout", "5", "can't build 'Int32' from 'str'"),
                                     ("enable_logger", 1, "can't build bool from 'int'"),
                                     ("host", b"h", "can't build String from 'bytes'")):
            with self.assertRaises(TypeError) as cm:
                setattr(c, name, value)
            self.assertEqual(str(cm.exception), message)
        self.assertEqual(call_log(), [])
        del c
        self.assertHandlesBack()

    def test_enumeration_properties(self):
        c = client()
        cases = [("security_options", "SecurityOptions", clients.SecurityOptions.SSL_IMPLICIT, 4),
                 ("connection_asgmt_mode", "ConnectionAsgmtMode", clients.ConnectionAsgmtType.USE_DEFAULT, 2),
                 ("use_multi_connection", "UseMultiConnection", clients.MultiConnectionMode.DISABLE, 1)]
        for name, dotnet, member, value in cases:
            with self.subTest(name):
                clear_call_log()
                setattr(c, name, member)
                self.assertIs(getattr(c, name), member)
                self.assertEqual(call_log(), ["%s.set_%s(%d)" % (EMAIL, dotnet, value), "%s.get_%s()" % (EMAIL, dotnet)])
                with self.assertRaises(TypeError) as cm:
                    setattr(c, name, value)
                self.assertEqual(str(cm.exception), "can't build %s value from 'int'" % type(member).__name__)
        script(EMAIL + ".get_ConnectionState", "16")
        self.assertIs(c.connection_state, clients.ConnectionState.BROKEN)
        script(EMAIL + ".get_ConnectionState", "3")
        with self.assertRaises(ValueError):  # no member has the value
            c.connection_state
        with self.assertRaises(AttributeError):
            c.connection_state = clients.ConnectionState.OPEN

    def test_class_and_interface_properties(self):
        c = client()
        http = clients.HttpProxy("proxy", 3128)
        c.proxy = http
        self.assertIs(type(c.proxy), clients.Proxy)          # the declared class, not the run-time one
        self.assertEqual(c.proxy, http)                      # the same .NET object
        status = write_new("Kavrin.Email.Clients.PipeliningStatus")
        c.use_pipelining = status
        self.assertIs(type(c.use_pipelining), clients.PipeliningStatus)
        provider = token_provider()
        c.token_provider = provider
        self.assertIs(type(c.token_provider), clients.TokenProvider)   # its type lists ITokenProvider
        clear_call_log()
        c.proxy = c.use_pipelining = c.token_provider = None
        self.assertEqual(call_log(), [EMAIL + ".set_Proxy(null)", EMAIL + ".set_UsePipelining(null)",
                                      EMAIL + ".set_TokenProvider(null)"])
        self.assertEqual((c.proxy, c.use_pipelining, c.token_provider), (None, None, None))
        clear_call_log()
        for number, (name, value, message) in enumerate((
                ("proxy", 5, "can't build Proxy value from 'int'"),
                ("proxy", clients.NameValuePair(), "can't build Proxy value from 'kavrin.email.clients.NameValuePair'"),
                ("use_pipelining", "x", "can't build PipeliningStatus value from 'str'"),
                ("token_provider", http, "can't build ITokenProvider value from 'kavrin.email.clients.HttpProxy'"))):
            with self.subTest(case=number):
                with self.assertRaises(TypeError) as cm:
                    setattr(c, name, value)
                self.assertEqual(str(cm.exception), message)
        # another wrapper is offered to .NET's assignability test first
        self.assertIn(PROXY + ".btp_IsAssignable(Kavrin.Email.Clients.NameValuePair)", call_log())
        self.assertIn(ITOKEN + ".btp_IsAssignable(0,Kavrin.Email.Clients.HttpProxy)", call_log())
        self.assertNotIn(EMAIL + ".set_Proxy", " ".join(call_log()))
        # the current connection: None when .NET reports none
        self.assertIsNone(c.current_connection)
        script(EMAIL + ".get_CurrentConnection", CONNECTION)
        self.assertIs(type(c.current_connection), clients.IConnection)
        with self.assertRaises(AttributeError):
            c.current_connection = None
        del c, http, status, provider, value
        self.assertHandlesBack()

    def test_context_manager_and_casts(self):
        c = client()
        self.assertDisposes(c, "Kavrin.Email.Clients.Smtp.SmtpClient.Dispose()")
        with self.assertRaises(KeyError):
            with c:
                raise KeyError("body")
        result = clients.EmailClient._cast_to(c)
        self.assertEqual(result.status, 1)
        self.assertIs(type(result.value), clients.EmailClient)
        as_base = result.value
        as_base.timeout = 7                               # the same .NET object
        self.assertEqual(c.timeout, 7)
        self.assertEqual((as_base._cast_from(int).status, as_base._cast_from(int).value), (0, None))
        self.assertIs(clients.EmailClient._is_assignable(clients.NameValuePair()), False)
        del c, result, as_base
        self.assertHandlesBack()

    def test_dotnet_exception(self):
        c = client()
        fail_next(EMAIL + ".set_Timeout")
        with self.assertRaises(RuntimeError) as cm:
            c.timeout = 9
        self.assertEqual(str(cm.exception), PROXY_ERROR)
        fail_next(EMAIL + ".call_000_Noop")
        with self.assertRaises(RuntimeError):
            clients.EmailClient.noop(c)            # final: the second attempt is not tried
        self.assertEqual(call_log()[-1], EMAIL + ".call_000_Noop()")


# ---- proxies --------------------------------------------------------------------------------

class ProxyTests(Dispatch):
    def test_tables(self):
        self.assertEqual(own_names(clients.Proxy), ["__enter__", "__exit__", "get_stream", "set_up_stream"] +
                         CAST_METHODS + ["address", "port", "username", "password"])
        self.assertEqual(own_names(clients.HttpProxy)[:7],
                         ["__enter__", "__exit__", "set_up_stream", "is_bypassed", "get_proxy", "get_type", "_type_of"])
        self.assertIn("supported_authentication_methods", own_names(clients.HttpProxy))
        self.assertEqual([n for n in own_names(clients.SocksProxy) if not n.startswith("_") and n not in CAST_METHODS],
                         ["set_up_stream", "version", "supported_authentication_methods"])

    def test_constructor_attempts(self):
        V = clients.SocksVersion
        self.assertCalls(clients.HttpProxy, [
            (("h", 8080), {}, HTTP + ".ctor_000_HttpProxy('h',8080)"),
            (("h", 8080, "u", "p"), {}, HTTP + ".ctor_001_HttpProxy('h',8080,'u','p')"),
            ((), {"address": None, "port": 1, "username": "u", "password": None},
             HTTP + ".ctor_001_HttpProxy(null,1,'u',null)")])
        self.assertNoAttempt(clients.HttpProxy, ("h", 8080, "u"),
                             ["function takes at most 2 arguments (3 given)", missing("password", 4)])
        self.assertCalls(clients.SocksProxy, [
            (("h", 1080), {}, SOCKS + ".ctor_000_SocksProxy('h',1080)"),
            (("h", 1080, V.SOCKS_V5), {}, SOCKS + ".ctor_001_SocksProxy('h',1080,5)"),
            (("h", 1080, "id"), {}, SOCKS + ".ctor_002_SocksProxy('h',1080,'id')"),
            (("h", 1080, None), {}, SOCKS + ".ctor_002_SocksProxy('h',1080,null)"),   # the version refuses None
            (("h", 1080, "u", "p"), {}, SOCKS + ".ctor_003_SocksProxy('h',1080,'u','p')"),
            ((), {"address": "h", "port": 1, "version": V.SOCKS_V4}, SOCKS + ".ctor_001_SocksProxy('h',1,4)"),
            ((), {"address": "h", "port": 1, "user_id": None}, SOCKS + ".ctor_002_SocksProxy('h',1,null)")])
        self.assertNoAttempt(clients.SocksProxy, ("h", 1080, 5), [
            "function takes at most 2 arguments (3 given)", "can't build SocksVersion value from 'int'",
            "can't build String from 'int'", "can't build String from 'int'"])

    def test_members_and_their_hosts(self):
        H, S, V = clients.HttpAuthenticationMethods, clients.SocksAuthenticationMethods, clients.SocksVersion
        http, socks = clients.HttpProxy("h", 1), clients.SocksProxy("h", 2)
        clear_call_log()
        http.address = "a"                     # Proxy's accessors with the derived object's handle
        http.port = 3
        http.username, http.password = "u", None
        self.assertEqual((http.address, http.port, http.username, http.password), ("a", 3, "u", None))
        self.assertIsNone(http.get_stream("dest", 25))
        self.assertIs(http.is_bypassed("local"), False)
        self.assertIsNone(http.get_proxy("dest"))
        http.supported_authentication_methods = H.NO_AUTHENTICATION | H.BASIC
        self.assertEqual(http.supported_authentication_methods, H.NO_AUTHENTICATION | H.BASIC)
        socks.version = V.SOCKS_V5
        socks.supported_authentication_methods = S.PLAIN_TEXT
        self.assertIs(socks.version, V.SOCKS_V5)
        self.assertEqual(call_log(), [
            PROXY + ".set_Address('a')", PROXY + ".set_Port(3)", PROXY + ".set_Username('u')",
            PROXY + ".set_Password(null)", PROXY + ".get_Address()", PROXY + ".get_Port()", PROXY + ".get_Username()",
            PROXY + ".get_Password()", PROXY + ".call_000_GetStream('dest',25)", HTTP + ".call_000_IsBypassed('local')",
            HTTP + ".call_000_GetProxy('dest')", HTTP + ".set_SupportedAuthenticationMethods(3)",
            HTTP + ".get_SupportedAuthenticationMethods()", SOCKS + ".set_Version(5)",
            SOCKS + ".set_SupportedAuthenticationMethods(2)", SOCKS + ".get_Version()"])
        script(SOCKS + ".get_Version", "4")
        self.assertIs(socks.version, V.SOCKS_V4)
        for target, name, value, message in (
                (socks, "version", 5, "can't build SocksVersion value from 'int'"),
                (socks, "supported_authentication_methods", H.BASIC,
                 "can't build SocksAuthenticationMethods value from 'HttpAuthenticationMethods'"),
                (http, "supported_authentication_methods", None, "can't build HttpAuthenticationMethods value from "
                                                                  "'NoneType'")):
            with self.assertRaises(TypeError) as cm:
                setattr(target, name, value)
            self.assertEqual(str(cm.exception), message)
        del http, socks, target
        self.assertHandlesBack()

    def test_set_up_stream_of_each_host(self):
        http, socks = clients.HttpProxy("h", 1), clients.SocksProxy("h", 2)
        stream = io.BytesIO(b"data")
        clear_call_log()
        http.set_up_stream(stream, "a", 1)
        socks.set_up_stream(None, address="a", port=2)
        clients.Proxy.set_up_stream(http, stream, "a", 3)
        self.assertEqual(call_log(), [
            HTTP + ".call_000_SetUpStream(#Kavrin.WrpGen.Testing.PyRawIoStream,'a',1)",
            SOCKS + ".call_000_SetUpStream(null,'a',2)",
            PROXY + ".call_000_SetUpStream(#Kavrin.WrpGen.Testing.PyRawIoStream,'a',3)"])
        for value, shown in ((b"bytes", "bytes"), ("text", "str"), (io.StringIO("t"), "_io.StringIO")):
            with self.assertRaises(TypeError) as cm:
                http.set_up_stream(value, "a", 1)
            self.assertEqual(str(cm.exception), "can't build Stream from '%s'" % shown)
        del http, socks
        self.assertHandlesBack()

    def test_context_manager(self):
        p = clients.SocksProxy("h", 1)
        self.assertDisposes(p, "Kavrin.Email.Clients.SocksProxy.Dispose()")
        self.assertIs(type(clients.Proxy._cast_to(p).value), clients.Proxy)


# ---- token providers and OAuth credentials -----------------------------------------------

class TokenProviderTests(Dispatch):
    def test_tables(self):
        self.assertEqual(own_names(clients.TokenProvider)[:11],
                         ["__enter__", "__exit__", "get_access_token", "get_instance"] + CAST_METHODS)
        self.assertEqual(own_names(clients.TokenProvider)[11:18],
                         ["use_basic_authorization", "login", "password", "request_url", "client_id", "client_secret",
                          "refresh_token"])
        self.assertEqual(marker_names(clients.TokenProvider), ["ITokenProvider", "_IDisposableWrapper"])
        for name in ("ITokenProvider", "IMultipleServicesTokenProvider"):
            self.assertEqual(own_names(getattr(clients, name))[:3], ["__enter__", "__exit__", "get_access_token"])
        self.assertEqual(own_names(clients.IAsyncTokenProvider)[:3], ["__enter__", "__exit__", "get_type"])

    def test_factories(self):
        T = clients.TokenProvider
        self.assertCalls(T.Google.get_instance, [
            (("a", "b", "c"), {}, GOOGLE + ".call_000_GetInstance('a','b','c')"),
            ((), {"client_id": None, "client_secret": None, "refresh_token": "r"},
             GOOGLE + ".call_000_GetInstance(null,null,'r')")])
        self.assertCalls(T.Outlook.get_instance, [(("a", "b", "c"), {}, OUTLOOK + ".call_000_GetInstance('a','b','c')")])
        self.assertCalls(T.get_instance, [
            (("u", "a", "b", "c"), {}, TOKEN + ".call_000_GetInstance('u','a','b','c')"),
            ((None, None, None, None), {}, TOKEN + ".call_000_GetInstance(null,null,null,null)"),
            ((), {"request_url": "u", "client_id": "a", "client_secret": "b", "refresh_token": "c"},
             TOKEN + ".call_000_GetInstance('u','a','b','c')")])
        clear_call_log()
        with self.assertRaises(TypeError) as cm:
            T.Outlook.get_instance("a", "b")
        self.assertEqual(cm.exception.args, (missing("refresh_token", 3),))      # the parser's own, no list
        self.assertEqual(call_log(), [])
        # the result: a TokenProvider, whatever the class or its run-time type
        for owner, interop, text in ((T.Google, GOOGLE, "new"), (T.Outlook, OUTLOOK, MULTIPLE), (T, TOKEN, "new")):
            script(interop + ".call_000_GetInstance", text)
            got = owner.get_instance(*(["x"] * (4 if owner is T else 3)))
            self.assertIs(type(got), T)
            self.assertIsNone(owner.get_instance(*(["x"] * (4 if owner is T else 3))))
        del got
        self.assertHandlesBack()

    def test_provider_members(self):
        provider = token_provider()
        self.assertCalls(provider.get_access_token, [
            ((), {}, TOKEN + ".call_000_GetAccessToken()"),
            ((True,), {}, TOKEN + ".call_001_GetAccessToken(true)"),
            ((), {"ignore_existing_token": False}, TOKEN + ".call_001_GetAccessToken(false)")])
        self.assertNoAttempt(provider.get_access_token, (1,), ["function takes at most 0 arguments (1 given)",
                                                                 "can't build bool from 'int'"])
        script(TOKEN + ".call_001_GetAccessToken", "new")
        self.assertIs(type(provider.get_access_token(True)), clients.OAuthToken)
        clear_call_log()
        provider.use_basic_authorization = True
        provider.login, provider.password = "l", None
        self.assertEqual((provider.use_basic_authorization, provider.login, provider.password), (True, "l", None))
        self.assertEqual(call_log(), [TOKEN + ".set_UseBasicAuthorization(true)", TOKEN + ".set_Login('l')",
                                      TOKEN + ".set_Password(null)", TOKEN + ".get_UseBasicAuthorization()",
                                      TOKEN + ".get_Login()", TOKEN + ".get_Password()"])
        for name, dotnet in (("request_url", "RequestUrl"), ("client_id", "ClientId"),
                             ("client_secret", "ClientSecret"), ("refresh_token", "RefreshToken")):
            script("%s.get_%s" % (TOKEN, dotnet), name + "!")
            self.assertEqual(getattr(provider, name), name + "!")
            with self.assertRaises(AttributeError):
                setattr(provider, name, "x")
        clear_call_log()
        with self.assertRaises(ValueError):
            with provider as entered:
                self.assertIs(entered, provider)
                raise ValueError("body")
        self.assertEqual(call_log(), ["Kavrin.Email.Clients.TokenProvider.Dispose()"])
        del provider, entered
        self.assertHandlesBack()

    def test_static_class_casts(self):
        provider = token_provider()
        for cls, interop in ((clients.TokenProvider.Google, GOOGLE), (clients.TokenProvider.Outlook, OUTLOOK)):
            with self.subTest(cls.__name__):
                clear_call_log()
                for arg in (provider, None, 5):
                    for cast in (cls._cast_to, cls._cast_as, cls.__new__(cls)._cast_from):
                        result = cast(arg)
                        self.assertEqual((result.status, result.value), (0, None))
                    self.assertIs(cls._is_assignable(arg), False)
                    with self.assertRaises(TypeError) as cm:
                        cls._reinterpret_obj(arg)
                    self.assertEqual(str(cm.exception), "cannot convert from  '%s' to 'kavrin.email.clients.%s'"
                                     % (type(arg).__module__ + "." + type(arg).__name__ if arg is provider
                                        else type(arg).__name__, "TokenProvider." + cls.__name__))
                self.assertEqual(call_log(), [])
                cls._type_of()
                self.assertEqual(call_log(), [interop + ".btp_TypeOf()"])

    def test_interfaces(self):
        provider = token_provider()
        itoken = clients.ITokenProvider._cast_to(provider).value
        self.assertIs(type(itoken), clients.ITokenProvider)
        self.assertCalls(itoken.get_access_token, [((), {}, ITOKEN + ".call_000_GetAccessToken()"),
                                                   ((True,), {}, ITOKEN + ".call_001_GetAccessToken(true)")])
        script(OUTLOOK + ".call_000_GetInstance", MULTIPLE)
        multiple = clients.IMultipleServicesTokenProvider._cast_to(
            clients.TokenProvider.Outlook.get_instance("a", "b", "c")).value
        self.assertIs(type(multiple), clients.IMultipleServicesTokenProvider)
        self.assertCalls(multiple.get_access_token, [
            ((None,), {}, IMULTI + ".call_000_GetAccessToken(null)"),
            (("mail",), {}, IMULTI + ".call_000_GetAccessToken('mail')"),
            ((True, "mail"), {}, IMULTI + ".call_001_GetAccessToken(true,'mail')"),
            ((), {"ignore_existing_token": False, "service": None}, IMULTI + ".call_001_GetAccessToken(false,null)")])
        self.assertNoAttempt(multiple.get_access_token, ("mail", True), [
            "function takes at most 1 argument (2 given)", "can't build bool from 'str'"])
        # a TokenProvider is not what .NET reports assignable to the multiple-services form
        self.assertEqual(clients.IMultipleServicesTokenProvider._cast_to(provider).status, 0)
        self.assertFixedReinterpret((clients.ITokenProvider, clients.IMultipleServicesTokenProvider,
                                     clients.IAsyncTokenProvider), provider)
        self.assertDisposes(itoken, "Kavrin.Email.Clients.TokenProvider.Dispose()")
        del provider, itoken, multiple
        self.assertHandlesBack()

    def test_oauth_token(self):
        when = datetime.datetime(2024, 5, 6, 7, 8, 9)
        shown = "DateTime(%d,Unspecified)" % ticks(when)
        self.assertCalls(clients.OAuthToken, [
            ((None,), {}, OAUTH + ".ctor_000_OAuthToken(null)"),
            (("t", when), {}, OAUTH + ".ctor_001_OAuthToken('t',%s)" % shown),
            (("t", clients.TokenType.REFRESH_TOKEN, when), {}, OAUTH + ".ctor_002_OAuthToken('t',1,%s)" % shown),
            ((), {"token": "t", "token_type": clients.TokenType.ACCESS_TOKEN, "expiration_date": when},
             OAUTH + ".ctor_002_OAuthToken('t',0,%s)" % shown)])
        for middle in (1, None):
            self.assertNoAttempt(clients.OAuthToken, ("t", middle, when), [
                "function takes at most 1 argument (3 given)", "function takes at most 2 arguments (3 given)",
                "can't build TokenType value from '%s'" % type(middle).__name__])
        token = clients.OAuthToken("t")
        for name, dotnet, text, value in (("token_type", "TokenType", "1", clients.TokenType.REFRESH_TOKEN),
                                          ("token", "Token", "abc", "abc"),
                                          ("expiration_date", "ExpirationDate", str(ticks(when)), when),
                                          ("expired", "Expired", "true", True)):
            with self.subTest(name):
                script("%s.get_%s" % (OAUTH, dotnet), text)
                self.assertEqual(getattr(token, name), value)
                with self.assertRaises(AttributeError):
                    setattr(token, name, value)
        self.assertIs(token.token_type, clients.TokenType.ACCESS_TOKEN)   # a fresh object's
        del token
        self.assertHandlesBack()

    def test_oauth_network_credential(self):
        provider = token_provider()
        tp = "#Kavrin.Email.Clients.TokenProvider"
        self.assertCalls(clients.OAuthNetworkCredential, [
            ((None,), {}, CRED + ".ctor_000_OAuthNetworkCredential(null)"),    # not the provider form
            ((provider,), {}, CRED + ".ctor_001_OAuthNetworkCredential(%s)" % tp),
            ((None, None), {}, CRED + ".ctor_002_OAuthNetworkCredential(null,null)"),
            (("u", "a"), {}, CRED + ".ctor_003_OAuthNetworkCredential('u','a')"),
            (("u", provider), {}, CRED + ".ctor_004_OAuthNetworkCredential('u',%s)" % tp),
            ((), {"token_provider": None, "username": "u"}, CRED + ".ctor_002_OAuthNetworkCredential(null,'u')"),
            # the asynchronous provider form lists no user_name: .NET is not asked
            ((), {"user_name": "u", "token_provider": provider}, CRED + ".ctor_004_OAuthNetworkCredential('u',%s)" % tp),

            ((), {"token_provider": provider}, CRED + ".ctor_001_OAuthNetworkCredential(%s)" % tp)])
        # a TokenProvider does not list IAsyncTokenProvider: .NET is asked, and refuses
        clear_call_log()
        with self.assertRaises(TypeError) as cm:
            clients.OAuthNetworkCredential(provider, "u")
        self.assertEqual(cm.exception.args[0][2],
                         "can't build IAsyncTokenProvider value from 'kavrin.email.clients.TokenProvider'")
        self.assertEqual(call_log(), [IASYNC + ".btp_IsAssignable(0,Kavrin.Email.Clients.TokenProvider)"])
        del cm
        self.assertNoAttempt(clients.OAuthNetworkCredential, (5,), [
            "can't build String from 'int'", "can't build ITokenProvider value from 'int'",
            "can't build IAsyncTokenProvider value from 'int'", "can't build String from 'int'",
            "can't build String from 'int'"])
        credential = clients.OAuthNetworkCredential("a")
        self.assertEqual((credential.access_token, credential.token_provider, credential.async_token_provider),
                         (None, None, None))
        script(CRED + ".get_TokenProvider", "new:Kavrin.Email.Clients.TokenProvider")
        self.assertIs(type(credential.token_provider), clients.TokenProvider)   # by its run-time type
        script(CRED + ".get_AsyncTokenProvider", MULTIPLE)     # a TokenProvider, listing no IAsyncTokenProvider
        with self.assertRaises(RuntimeError):                  # .NET cannot give it as one
            credential.async_token_provider
        for name in ("access_token", "token_provider", "async_token_provider"):
            with self.assertRaises(AttributeError):
                setattr(credential, name, None)
        del provider, credential
        self.assertHandlesBack()


# ---- connections, commands and pipelining ------------------------------------------------

class ConnectionTests(Dispatch):
    def test_interfaces(self):
        conn = connection()
        clear_call_log()
        self.assertEqual((conn.connection_id, conn.is_disposed), (0, False))
        script(ICONN + ".get_ConnectionId", "-7")
        self.assertEqual(conn.connection_id, -7)
        command = clients.ICommand._cast_to(conn).value
        result = clients.IAsyncResultExt._cast_to(conn).value
        self.assertEqual((type(command), type(result)), (clients.ICommand, clients.IAsyncResultExt))
        self.assertIs(command.can_execute, False)
        self.assertIs(result.is_canceled, False)
        self.assertIsNone(command.execute())
        script(ICMD + ".call_000_Execute", CONNECTION)
        self.assertIs(type(command.execute()), clients.ICommand)
        self.assertEqual([l for l in call_log() if "Cast" not in l], [
            ICONN + ".get_ConnectionId()", ICONN + ".get_IsDisposed()", ICONN + ".get_ConnectionId()",
            ICMD + ".get_CanExecute()", IRESULT + ".get_IsCanceled()", ICMD + ".call_000_Execute()",
            ICMD + ".call_000_Execute()"])
        for obj, name in ((conn, "connection_id"), (command, "can_execute"), (result, "is_canceled")):
            with self.assertRaises(AttributeError):
                setattr(obj, name, 1)
        del obj
        self.assertDisposes(command, "Kavrin.WrpGen.Testing.UnregisteredConnection.Dispose()")
        self.assertFalse(hasattr(result, "__enter__"))
        self.assertFixedReinterpret((clients.IConnection, clients.ICommand, clients.IAsyncResultExt), conn)
        del conn, command, result
        self.assertHandlesBack()

    def test_connection_argument(self):
        c = client()
        status = write_new("Kavrin.Email.Clients.PipeliningStatus")
        clear_call_log()
        with self.assertRaises(TypeError) as cm:
            clients.EmailClient.noop(c, status)        # .NET reports it no connection
        self.assertEqual(cm.exception.args[0][1],
                         "can't build IConnection value from 'kavrin.email.clients.PipeliningStatus'")
        self.assertEqual(call_log(), [ICONN + ".btp_IsAssignable(0,Kavrin.Email.Clients.PipeliningStatus)"])
        del c, status
        self.assertHandlesBack()

    def test_command_status_and_event_arguments(self):
        self.assertCalls(clients.CommandStatus, [
            ((250, "ok"), {}, STATUS + ".ctor_000_CommandStatus(250,'ok')"),
            ((-1, None), {}, STATUS + ".ctor_000_CommandStatus(-1,null)"),
            ((), {"status_code": 1, "description": "d"}, STATUS + ".ctor_000_CommandStatus(1,'d')")])
        with self.assertRaises(TypeError) as cm:
            clients.CommandStatus("250", "ok")
        self.assertEqual(cm.exception.args, ("can't build 'Int32' from 'str'",))   # one attempt: no list
        status = clients.CommandStatus(1, "d")
        script(STATUS + ".get_Description", "described")
        script(STATUS + ".get_StatusCode", "354")
        self.assertEqual((status.description, status.status_code), ("described", 354))
        A = clients.AsyncCommandResults
        self.assertCalls(clients.AsyncCommandResultEventArgs, [
            ((), {}, EVENT + ".ctor_000_AsyncCommandResultEventArgs()"),
            ((A.SUCCESSFULLY,), {}, EVENT + ".ctor_001_AsyncCommandResultEventArgs(1)"),
            ((), {"result": A.CANCELLED}, EVENT + ".ctor_001_AsyncCommandResultEventArgs(3)")])
        self.assertNoAttempt(clients.AsyncCommandResultEventArgs, (1,), [
            "function takes at most 0 arguments (1 given)", "can't build AsyncCommandResults value from 'int'"])
        args = clients.AsyncCommandResultEventArgs()
        script(EVENT + ".get_Result", "2")
        self.assertIs(args.result, A.FAILED)
        for obj, name in ((status, "description"), (status, "status_code"), (args, "result")):
            with self.assertRaises(AttributeError):
                setattr(obj, name, None)
        del status, args, obj
        self.assertHandlesBack()

    def test_pipelining_status(self):
        P = clients.PipeliningMode
        status = write_new("Kavrin.Email.Clients.PipeliningStatus")
        clear_call_log()
        status.client_mode = P.ENABLED
        self.assertIs(status.client_mode, P.ENABLED)
        self.assertEqual((status.supported_by_server, status.pipelining_enabled), (False, False))
        self.assertEqual(call_log(), [PIPE + ".set_ClientMode(1)", PIPE + ".get_ClientMode()",
                                      PIPE + ".get_SupportedByServer()", PIPE + ".get_PipeliningEnabled()"])
        with self.assertRaises(TypeError) as cm:
            status.client_mode = 1
        self.assertEqual(str(cm.exception), "can't build PipeliningMode value from 'int'")
        for name in ("supported_by_server", "pipelining_enabled"):
            with self.assertRaises(AttributeError):
                setattr(status, name, True)
        # the real _cast_from
        with self.assertRaises(TypeError) as cm:
            status._cast_from(5)
        self.assertEqual(str(cm.exception), "_cast_from() expects a .Net Type argument, got a int object")
        clear_call_log()
        result = status._cast_from(clients.PipeliningStatus._type_of())
        self.assertEqual((result.status, result.value), (0, None))
        self.assertEqual(call_log()[-1], PIPE + ".btp_CastFrom(Kavrin.Email.Clients.PipeliningStatus,"
                                                "Kavrin.Email.Clients.PipeliningStatus)")


# ---- paging and the small client types ------------------------------------------------------

class PagingTests(Dispatch):
    def test_page_info(self):
        self.assertCalls(clients.PageInfo, [
            ((10,), {}, PAGE + ".ctor_000_PageInfo(10)"),
            ((10, 5), {}, PAGE + ".ctor_001_PageInfo(10,5)"),
            ((100, 10, 5, True), {}, PAGE + ".ctor_002_PageInfo(100,10,5,true)"),
            ((100, 10, 5, 50, False), {}, PAGE + ".ctor_003_PageInfo(100,10,5,50,false)"),
            ((), {"items_per_page": 3, "offset": 1}, PAGE + ".ctor_001_PageInfo(3,1)")])
        self.assertNoAttempt(clients.PageInfo, (True,), ["can't build 'Int32' from 'bool'"] * 4)
        self.assertNoAttempt(clients.PageInfo, (100, 10, 5, 1), [
            "function takes at most 1 argument (4 given)", "function takes at most 2 arguments (4 given)",
            "can't build bool from 'int'", missing("last_page", 5)])
        page = clients.PageInfo(10)
        for name, dotnet, value in (("page_offset", "PageOffset", 2), ("absolute_offset", "AbsoluteOffset", 40),
                                    ("last_page", "LastPage", True), ("total_count", "TotalCount", 100),
                                    ("items_per_page", "ItemsPerPage", 20)):
            with self.subTest(name):
                clear_call_log()
                setattr(page, name, value)
                self.assertEqual(getattr(page, name), value)
                self.assertEqual(call_log(), ["%s.set_%s(%s)" % (PAGE, dotnet, "true" if value is True else value),
                                              "%s.get_%s()" % (PAGE, dotnet)])
        clear_call_log()
        with self.assertRaises(TypeError) as cm:
            page.page_offset = True
        self.assertEqual(str(cm.exception), "can't build 'Int32' from 'bool'")
        with self.assertRaises(TypeError) as cm:
            page.last_page = 1
        self.assertEqual(str(cm.exception), "can't build bool from 'int'")
        self.assertEqual(call_log(), [])
        self.assertEqual((page.page_offset, page.last_page), (2, True))
        self.assertIsNone(page.next_page)
        script(PAGE + ".get_NextPage", "new")
        self.assertIs(type(page.next_page), clients.PageInfo)
        with self.assertRaises(AttributeError):
            page.next_page = None
        del page
        self.assertHandlesBack()

    def test_name_value_pair_and_network_exception(self):
        pair = clients.NameValuePair()
        for args, kwargs in (((1,), {}), ((None,), {}), ((), {"name": "n"})):
            with self.assertRaises(TypeError) as cm:
                clients.NameValuePair(*args, **kwargs)
            self.assertIsInstance(cm.exception.args[0], str)   # the parser's own message
        clear_call_log()
        pair.name, pair.value = None, "v"
        self.assertEqual((pair.name, pair.value), (None, "v"))
        self.assertEqual(call_log(), [PAIR + ".set_Name(null)", PAIR + ".set_Value('v')", PAIR + ".get_Name()",
                                      PAIR + ".get_Value()"])
        self.assertCalls(clients.NetworkException, [
            ((), {}, NETWORK + ".ctor_000_NetworkException()"),
            (("lost",), {}, NETWORK + ".ctor_001_NetworkException('lost')"),
            ((None,), {}, NETWORK + ".ctor_001_NetworkException(null)")])
        self.assertNoAttempt(clients.NetworkException, (5,), ["function takes at most 0 arguments (1 given)",
                                                               "can't build String from 'int'"])
        with self.assertRaises(TypeError):       # an ordinary wrapper type, not a Python exception
            raise clients.NetworkException()
        self.assertEqual(own_names(clients.NetworkException), CAST_METHODS)
        del pair
        self.assertHandlesBack()

    def test_name_value_pairs_as_array_items(self):
        array_type = email._wrpgen._generic._ArrayWrapper_E84EBF33
        self.assertIs(type(array_type), type)
        self.assertEqual(array_type.__module__, "kavrin.email._wrpgen._generic")


# ---- unusable hosts, in a fresh process ------------------------------------------------------


REFUSED_CASES = """[
        ("smtp client", lambda: c.smtp.SmtpClient()),
        ("email client cast", lambda: c.EmailClient._type_of()),
        ("http proxy", lambda: c.HttpProxy("h", 1)),
        ("proxy cast", lambda: c.Proxy._is_assignable(None)),
        ("google", lambda: c.TokenProvider.Google.get_instance("a", "b", "c")),
        ("outlook", lambda: c.TokenProvider.Outlook.get_instance("a", "b", "c")),
        ("enum builtin", lambda: c.base.EncryptionProtocols._type_of()),
        ("enum member", lambda: c.base.EncryptionProtocols.TLS12 | c.base.EncryptionProtocols.TLS13),
        ("enum converter", lambda: c.smtp.SmtpClient().set_supported_encryption_unsafe(c.base.EncryptionProtocols.TLS)),
        ]"""


class RefusedEntryTests(unittest.TestCase):
    def run_case(self, refused):
        refuse = ";".join("%s%s::%s=%d" % (NS, cls, entry, REFUSED_STATUS) for cls, entry in refused)
        return refused_outcomes(self, REFUSED_CASES, refuse)

    def test_unusable_bases_and_enumeration_hosts(self):
        email_client = MISSING % (NS + EMAIL, "get_Timeout", REFUSED_STATUS)
        proxy = MISSING % (NS + PROXY, "btp_IsAssignable", REFUSED_STATUS)
        google = MISSING % (NS + GOOGLE, "call_000_GetInstance", REFUSED_STATUS)
        cases = self.run_case([(EMAIL, "get_Timeout"), (PROXY, "btp_IsAssignable"),
                               (GOOGLE, "call_000_GetInstance")])
        self.assertEqual(cases["smtp client"], "TypeError|%s|%s" % (REFERENCED, email_client))
        self.assertEqual(cases["email client cast"], "TypeError|%s|None" % email_client)
        self.assertEqual(cases["http proxy"], "TypeError|%s|%s" % (REFERENCED, proxy))
        self.assertEqual(cases["proxy cast"], "TypeError|%s|None" % proxy)
        self.assertEqual(cases["google"], "TypeError|%s|None" % google)
        self.assertEqual(cases["outlook"], "ok")
        # an enumeration whose host is unusable: its converters work, its built-ins raise
        encryption = MISSING % (NS + "WrpNs_Base." + ENCRYPTION, "btp_GetType", REFUSED_STATUS)
        cases = self.run_case([("WrpNs_Base." + ENCRYPTION, "btp_GetType")])
        self.assertEqual(cases["enum builtin"], "TypeError|%s|None" % encryption)
        self.assertEqual((cases["enum member"], cases["enum converter"], cases["smtp client"]), ("ok", "ok", "ok"))


if __name__ == "__main__":
    unittest.main()
