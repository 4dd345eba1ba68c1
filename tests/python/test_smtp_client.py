"""kavrin.email.clients.smtp: SmtpClient (derived from EmailClient of
kavrin.email.clients), its event, failure and interface types, and the
builders of kavrin.email.clients.smtp.models, through their generated
bindings and the stand-in interop classes, which log
"<interop class>.<entry>(<decoded arguments>)"."""
import io
import unittest

import kavrin.email as email

from support import (CAST_METHODS, CONNECTION, Dispatch, EMAIL, MISSING, NO_CONSTRUCTOR, PROXY_ERROR, REFERENCED,
                     REFUSED_STATUS, call_log, clear_call_log, fail_next, missing, own_names, refused_outcomes, script,
                     token_provider, write_new)


clients = email.clients
smtp = clients.smtp
models = smtp.models
NS = "WrpNs_Kavrin.WrpNs_Email.WrpNs_Clients.WrpNs_Smtp."
CLIENT = "WrpCs_SmtpClie_29F2A5C5"
EVENT, FAILED_EVENT = "WrpCs_MailMess_0B05F321", "WrpCs_FailedMa_1070C46F"
RECIPIENT, RECIPIENTS = "WrpCs_SmtpFail_3F93F448", "WrpCs_SmtpFail_6C547526"
AGENT, ASYNC = "WrpCs_IMailTra_20D16150", "WrpCs_IAsyncSm_5E260B3A"
SEND, FORWARD = "WrpCs_SmtpSend_E6A0F35D", "WrpCs_SmtpForw_6195492B"
SMTP_EXCEPTION = "WrpCs_SmtpExce_A70B674E"
S = clients.SecurityOptions
MESSAGE, COLLECTION = "#Kavrin.Email.MailMessage", "#Kavrin.Email.MailAddressCollection"
STREAM = "#Kavrin.WrpGen.Testing.PyRawIoStream"
# a wrapper that is no MailMessage[] is offered to .NET's tests first
MESSAGES_ASKED = ["WrpCs_MailMess_B80952C0.btp_IsAssignable(Kavrin.Email.MailMessageCollection)",
                  "SiApiArray_B80952C0.btp_IsAssignable(Kavrin.Email.MailMessageCollection)"]


def c(line):
    return CLIENT + "." + line


class SmtpClientTests(Dispatch):
    def test_shape_and_markers(self):
        T = smtp.SmtpClient
        self.assertEqual(T.__bases__, (clients.EmailClient,))
        self.assertEqual(sorted(t.__name__ for t in vars(T)["_additional_interfaces"]),
                         ["IAsyncSmtpClient", "IMailTransferAgent", "_IDisposableWrapper"])
        self.assertEqual(vars(T)["_implicit_interfaces"], vars(T)["_additional_interfaces"])
        self.assertEqual(own_names(T), ["__enter__", "__exit__", "forward", "noop", "send", "validate_credentials",
                                        "send_to_queue"] + CAST_METHODS + [
            "default_port", "hello_message", "delivery_method", "pickup_directory_location", "smtp_queue_location",
            "use_default_credentials", "use_tnef", "allowed_authentication", "supported_authentication"])
        obj = write_new("Kavrin.Email.Clients.Smtp.SmtpClient")
        self.assertIs(type(obj), T)
        del obj
        self.assertHandlesBack()

    def test_the_seventeen_constructor_attempts(self):
        tp = token_provider()
        shown = "#Kavrin.Email.Clients.TokenProvider"
        self.assertCalls(smtp.SmtpClient, [
            ((), {}, c("ctor_000_SmtpClient()")),
            (("h",), {}, c("ctor_001_SmtpClient('h')")),
            (("h", S.SSL_AUTO), {}, c("ctor_002_SmtpClient('h',6)")),
            (("h", 25), {}, c("ctor_003_SmtpClient('h',25)")),
            (("h", 25, S.SSL_IMPLICIT), {}, c("ctor_004_SmtpClient('h',25,4)")),
            (("h", "u", "p"), {}, c("ctor_005_SmtpClient('h','u','p')")),
            (("h", "u", None), {}, c("ctor_005_SmtpClient('h','u',null)")),
            (("h", "u", "p", S.SSL_EXPLICIT), {}, c("ctor_006_SmtpClient('h','u','p',2)")),
            (("h", 25, "u", "p"), {}, c("ctor_007_SmtpClient('h',25,'u','p')")),
            (("h", 25, "u", "p", S.AUTO), {}, c("ctor_008_SmtpClient('h',25,'u','p',7)")),
            (("h", "u", "token", True), {}, c("ctor_009_SmtpClient('h','u','token',true)")),
            (("h", "u", None, True), {}, c("ctor_009_SmtpClient('h','u',null,true)")),
            (("h", "u", "token", False, S.SSL_AUTO), {}, c("ctor_010_SmtpClient('h','u','token',false,6)")),
            (("h", 25, "u", "token", True), {}, c("ctor_011_SmtpClient('h',25,'u','token',true)")),
            (("h", 25, "u", "token", True, S.NONE), {}, c("ctor_012_SmtpClient('h',25,'u','token',true,1)")),
            (("h", "u", tp), {}, c("ctor_013_SmtpClient('h','u',%s)" % shown)),
            (("h", "u", tp, S.SSL_AUTO), {}, c("ctor_014_SmtpClient('h','u',%s,6)" % shown)),
            (("h", 25, "u", tp), {}, c("ctor_015_SmtpClient('h',25,'u',%s)" % shown)),
            (("h", 25, "u", tp, S.SSL_AUTO), {}, c("ctor_016_SmtpClient('h',25,'u',%s,6)" % shown)),
            # by keyword: only the attempts whose keywords are all given
            ((), {"host": "h", "port": 25}, c("ctor_003_SmtpClient('h',25)")),
            ((), {"host": "h", "username": "u", "token_provider": None}, c("ctor_013_SmtpClient('h','u',null)")),
            ((), {"host": "h", "port": 1, "username": "u", "auth_info": "a", "use_o_auth": True},
             c("ctor_011_SmtpClient('h',1,'u','a',true)")),
        ])
        # a bool is neither a SecurityOptions member nor an Int32
        self.assertNoAttempt(smtp.SmtpClient, ("h", True), [
            "function takes at most 0 arguments (2 given)", "function takes at most 1 argument (2 given)",
            "can't build SecurityOptions value from 'bool'", "can't build 'Int32' from 'bool'",
            "can't build 'Int32' from 'bool'", "can't build String from 'bool'", "can't build String from 'bool'",
            "can't build 'Int32' from 'bool'", "can't build 'Int32' from 'bool'", "can't build String from 'bool'",
            "can't build String from 'bool'", "can't build 'Int32' from 'bool'", "can't build 'Int32' from 'bool'",
            "can't build String from 'bool'", "can't build String from 'bool'", "can't build 'Int32' from 'bool'",
            "can't build 'Int32' from 'bool'"])
        # six arguments: only the attempt with six keywords parses them
        self.assertNoAttempt(smtp.SmtpClient, ("h", 25, "u", "token", True, 1), [
            "function takes at most %d argument%s (6 given)" % (n, "" if n == 1 else "s")
            for n in (0, 1, 2, 2, 3, 3, 4, 4, 5, 4, 5, 5)] + [
            "can't build SecurityOptions value from 'int'", "function takes at most 3 arguments (6 given)",
            "function takes at most 4 arguments (6 given)", "function takes at most 4 arguments (6 given)",
            "function takes at most 5 arguments (6 given)"])
        del tp
        self.assertHandlesBack()

    def test_constructor_failing_in_dotnet(self):
        fail_next(c("ctor_003_SmtpClient"))
        with self.assertRaises(RuntimeError) as cm:
            smtp.SmtpClient("h", 25)
        self.assertEqual(str(cm.exception), PROXY_ERROR)
        self.assertEqual(call_log(), [c("ctor_003_SmtpClient('h',25)")])   # no later attempt
        self.assertHandlesBack()

    def test_forward(self):
        client, message, recipients = smtp.SmtpClient(), email.MailMessage(), email.MailAddressCollection()
        stream = io.BytesIO(b"message")
        self.assertCalls(client.forward, [
            ((None, "s", "r", message), {}, c("call_000_Forward(null,'s','r',%s)" % MESSAGE)),
            ((None, "s", recipients, message), {}, c("call_001_Forward(null,'s',%s,%s)" % (COLLECTION, MESSAGE))),
            (("s", "r", message), {}, c("call_002_Forward('s','r',%s)" % MESSAGE)),
            (("s", recipients, message), {}, c("call_003_Forward('s',%s,%s)" % (COLLECTION, MESSAGE))),
            ((None, "s", recipients, stream), {}, c("call_004_Forward(null,'s',%s,%s)" % (COLLECTION, STREAM))),
            (("s", recipients, stream), {}, c("call_005_Forward('s',%s,%s)" % (COLLECTION, STREAM))),
            ((), {"sender": "s", "recipients": None, "message_stream": None}, c("call_005_Forward('s',null,null)")),
        ])
        # a text file is no stream
        self.assertNoAttempt(client.forward, ("s", recipients, io.StringIO("text")), [
            "can't build IConnection value from 'str'", "can't build IConnection value from 'str'",
            "can't build String from 'kavrin.email.MailAddressCollection'",
            "can't build MailMessage value from '_io.StringIO'", "can't build IConnection value from 'str'",
            "can't build Stream from '_io.StringIO'"])
        del client, message, recipients
        self.assertHandlesBack()

    def test_send(self):
        client, message, collection = smtp.SmtpClient(), email.MailMessage(), email.MailMessageCollection()
        self.assertCalls(client.send, [
            (("f", "r", "s", "b"), {}, c("call_000_Send('f','r','s','b')")),
            ((), {"from_address": "f", "recipients": None, "subject": "s", "body": None},
             c("call_000_Send('f',null,'s',null)")),
            ((message,), {}, c("call_001_Send(%s)" % MESSAGE)),
            ((None,), {}, c("call_001_Send(null)")),
            (([message],), {}, c("call_002_Send(<python kind 2>)")),
            (((message,),), {}, c("call_002_Send(<python kind 3>)")),
            ((collection,), {}, MESSAGES_ASKED + [c("call_003_Send(#Kavrin.Email.MailMessageCollection)")]),
            (((m for m in [message]),), {}, c("call_004_Send(<python kind 2>)")),
            ((None, "f", "r", "s", "b"), {}, c("call_005_Send(null,'f','r','s','b')")),
            ((None, message), {}, c("call_006_Send(null,%s)" % MESSAGE)),
            ((None, [message]), {}, c("call_007_Send(null,<python kind 2>)")),
            ((None, collection), {}, MESSAGES_ASKED + [c("call_008_Send(null,#Kavrin.Email.MailMessageCollection)")]),
            ((None, iter([message])), {}, c("call_009_Send(null,<python kind 2>)")),
        ])
        # a str is no collection of messages: no attempt takes a single str
        self.assertNoAttempt(client.send, ("message",), [
            missing("recipients", 2), "can't build MailMessage value from 'str'", "can't build Array value from 'str'",
            "can't build MailMessageCollection value from 'str'", "can't build IEnumerable value from 'str'"] +
            ["can't build IConnection value from 'str'"] * 5)
        del client, message, collection
        self.assertHandlesBack()

    def test_noop_validate_credentials_and_queue(self):
        client = smtp.SmtpClient()
        conn = client.create_connection()       # None: the stand-in reports no connection
        self.assertCalls(client.noop, [((None,), {}, c("call_000_Noop(null)")), ((), {}, c("call_001_Noop()")),
                                       ((), {"connection": conn}, c("call_000_Noop(null)"))])
        self.assertNoAttempt(client.noop, ("x",), ["can't build IConnection value from 'str'",
                                                   "function takes at most 0 arguments (1 given)"])
        self.assertCalls(client.validate_credentials, [((None,), {}, c("call_000_ValidateCredentials(null)")),
                                                       ((), {}, c("call_001_ValidateCredentials()"))])
        self.assertIs(client.validate_credentials(), False)
        script(c("call_000_ValidateCredentials"), "true")
        self.assertIs(client.validate_credentials(None), True)
        self.assertNoAttempt(client.validate_credentials, (1,), ["can't build IConnection value from 'int'",
                                                                 "function takes at most 0 arguments (1 given)"])
        message = email.MailMessage()
        self.assertCalls(client.send_to_queue, [(([message],), {}, c("call_000_SendToQueue(<python kind 2>)")),
                                                ((None,), {}, c("call_000_SendToQueue(null)")),
                                                ((), {"messages": ()}, c("call_000_SendToQueue(<python kind 2>)"))])
        for arg in ("messages", 5):
            clear_call_log()
            with self.assertRaises(TypeError) as cm:
                client.send_to_queue(arg)
            self.assertEqual(cm.exception.args, ("can't build IEnumerable value from '%s'" % type(arg).__name__,))
            self.assertEqual(call_log(), [])
        # a .NET error of the attempt that parsed is final
        fail_next(c("call_000_Noop"))
        with self.assertRaises(RuntimeError):
            client.noop(None)
        self.assertEqual(call_log()[-1], c("call_000_Noop(null)"))
        del client, message
        self.assertHandlesBack()

    def test_properties(self):
        client = smtp.SmtpClient()
        A, M = smtp.SmtpKnownAuthenticationType, smtp.SmtpDeliveryMethod
        clear_call_log()
        client.hello_message = "EHLO"
        client.pickup_directory_location, client.smtp_queue_location = None, "/q"
        client.use_default_credentials = True
        client.use_tnef = False
        client.delivery_method = M.PICKUP_DIRECTORY_FROM_IIS
        client.allowed_authentication = A.LOGIN | A.PLAIN
        self.assertEqual((client.hello_message, client.pickup_directory_location, client.smtp_queue_location,
                          client.use_default_credentials, client.use_tnef, client.delivery_method,
                          client.allowed_authentication, client.default_port),
                         ("EHLO", None, "/q", True, False, M.PICKUP_DIRECTORY_FROM_IIS, A.LOGIN | A.PLAIN, 0))
        self.assertEqual(call_log(), [c(line) for line in (
            "set_HelloMessage('EHLO')", "set_PickupDirectoryLocation(null)", "set_SmtpQueueLocation('/q')",
            "set_UseDefaultCredentials(true)", "set_UseTnef(false)", "set_DeliveryMethod(2)",
            "set_AllowedAuthentication(9)", "get_HelloMessage()", "get_PickupDirectoryLocation()",
            "get_SmtpQueueLocation()", "get_UseDefaultCredentials()", "get_UseTnef()", "get_DeliveryMethod()",
            "get_AllowedAuthentication()", "get_DefaultPort()")])
        # the shadowed members of EmailClient act on the same .NET object
        self.assertIs(clients.EmailClient.use_default_credentials.__get__(client), True)
        # 64 bits wide, both ways
        client.allowed_authentication = A(2 ** 40 | 1)
        self.assertEqual(call_log()[-1], c("set_AllowedAuthentication(1099511627777)"))
        script(c("get_SupportedAuthentication"), str(2 ** 40 | 8))
        got = client.supported_authentication
        self.assertIs(type(got), A)
        self.assertEqual(int(got), 2 ** 40 | 8)
        script(c("get_DefaultPort"), "587")
        self.assertEqual(client.default_port, 587)
        script(c("get_DeliveryMethod"), "3")
        with self.assertRaises(ValueError):       # no SmtpDeliveryMethod member has the value
            client.delivery_method
        clear_call_log()
        for name, value, message in (
                ("delivery_method", 1, "can't build SmtpDeliveryMethod value from 'int'"),
                ("delivery_method", A.LOGIN, "can't build SmtpDeliveryMethod value from 'SmtpKnownAuthenticationType'"),
                ("allowed_authentication", 8, "can't build SmtpKnownAuthenticationType value from 'int'"),
                ("allowed_authentication", None, "can't build SmtpKnownAuthenticationType value from 'NoneType'"),
                ("hello_message", 5, "can't build String from 'int'"),
                ("use_tnef", 0, "can't build bool from 'int'")):
            with self.assertRaises(TypeError) as cm:
                setattr(client, name, value)
            self.assertEqual(str(cm.exception), message)
        for name in ("default_port", "supported_authentication"):
            with self.assertRaises(AttributeError):
                setattr(client, name, None)
        with self.assertRaises((AttributeError, TypeError)):
            del client.hello_message
        self.assertEqual(call_log(), [])
        del client
        self.assertHandlesBack()

    def test_inherited_members_call_the_email_client_host(self):
        client = smtp.SmtpClient("h", "u", None)
        clear_call_log()
        client.timeout = 5
        client.security_options = S.SSL_AUTO
        self.assertEqual(client.timeout, 5)
        self.assertIsNone(client.get_capabilities())
        self.assertEqual(call_log(), [EMAIL + ".set_Timeout(5)", EMAIL + ".set_SecurityOptions(6)",
                                      EMAIL + ".get_Timeout()", EMAIL + ".call_000_GetCapabilities()"])
        script(EMAIL + ".call_000_CreateConnection", CONNECTION)
        conn = client.create_connection()
        clear_call_log()
        client.send(conn, None)
        self.assertEqual(call_log(), [c("call_006_Send(#Kavrin.WrpGen.Testing.UnregisteredConnection,null)")])
        del client, conn
        self.assertHandlesBack()

    def test_context_manager_and_interfaces(self):
        client = smtp.SmtpClient()
        clear_call_log()
        with self.assertRaises(KeyError):
            with client as entered:
                self.assertIs(entered, client)
                raise KeyError("body")
        self.assertEqual(call_log(), ["Kavrin.Email.Clients.Smtp.SmtpClient.Dispose()"])
        agent = smtp.IMailTransferAgent._cast_to(client).value
        self.assertIs(type(agent), smtp.IMailTransferAgent)
        self.assertCalls(agent.send, [((None,), {}, AGENT + ".call_000_Send(null)"),
                                      ((), {"message": email.MailMessage()}, AGENT + ".call_000_Send(%s)" % MESSAGE)])
        with self.assertRaises(TypeError) as cm:
            agent.send()
        self.assertIsInstance(cm.exception.args[0], str)    # one attempt: the parser's own
        async_client = smtp.IAsyncSmtpClient._cast_to(client).value
        self.assertIs(type(async_client), smtp.IAsyncSmtpClient)
        self.assertEqual(own_names(smtp.IAsyncSmtpClient), ["__enter__", "__exit__"] + CAST_METHODS)
        self.assertEqual(own_names(smtp.IMailTransferAgent), ["__enter__", "__exit__", "send"] + CAST_METHODS)
        for cls in (smtp.IMailTransferAgent, smtp.IAsyncSmtpClient):
            with self.assertRaises(TypeError) as cm:
                cls()
            self.assertEqual(str(cm.exception), NO_CONSTRUCTOR)
        self.assertFixedReinterpret((smtp.IMailTransferAgent, smtp.IAsyncSmtpClient), client)
        self.assertDisposes(async_client, "Kavrin.Email.Clients.Smtp.SmtpClient.Dispose()")
        del client, entered, agent, async_client
        self.assertHandlesBack()


class FailureAndEventTests(Dispatch):
    def test_recipient_failures(self):
        T, T2 = smtp.SmtpFailedRecipientException, smtp.SmtpFailedRecipientsException
        self.assertEqual((T.__bases__, T2.__bases__), ((email.SmtpException,), (T,)))
        OK = smtp.SmtpStatusCode.OK
        self.assertCalls(T, [
            ((), {}, RECIPIENT + ".ctor_000_SmtpFailedRecipientException()"),
            ((), {"message": "m"}, RECIPIENT + ".ctor_001_SmtpFailedRecipientException('m')"),
            ((None,), {}, RECIPIENT + ".ctor_001_SmtpFailedRecipientException(null)"),
            ((OK, "r"), {}, RECIPIENT + ".ctor_002_SmtpFailedRecipientException(250,'r')"),
            ((OK, "r", "550 no"), {}, RECIPIENT + ".ctor_003_SmtpFailedRecipientException(250,'r','550 no')")])
        self.assertNoAttempt(T, (550, "r"), [
            "function takes at most 0 arguments (2 given)", "function takes at most 1 argument (2 given)",
            "can't build SmtpStatusCode value from 'int'", "can't build SmtpStatusCode value from 'int'"])
        failure = T(OK, "r")
        for args, line in (((), "ctor_000_SmtpFailedRecipientsException()"),
                           (("m",), "ctor_001_SmtpFailedRecipientsException('m')"),
                           (("m", [failure]), "ctor_002_SmtpFailedRecipientsException('m',<python kind 2>)"),
                           (("m", (failure,)), "ctor_002_SmtpFailedRecipientsException('m',<python kind 3>)"),
                           (("m", None), "ctor_002_SmtpFailedRecipientsException('m',null)")):
            clear_call_log()
            T2(*args)
            self.assertEqual(call_log(), [RECIPIENTS + "." + line])
        # a str is no array of failures
        self.assertNoAttempt(T2, ("m", "x"), ["function takes at most 0 arguments (2 given)",
                                              "function takes at most 1 argument (2 given)",
                                              "can't build Array value from 'str'"])
        many = T2()
        clear_call_log()
        many.status_code = smtp.SmtpStatusCode.MAILBOX_UNAVAILABLE     # SmtpException's, same object
        self.assertIs(many.status_code, smtp.SmtpStatusCode.MAILBOX_UNAVAILABLE)
        self.assertEqual((many.failed_recipient, many.error_details, many.operation_details), (None, None, None))
        self.assertIsNone(many.inner_exceptions)
        self.assertEqual(call_log(), [
            SMTP_EXCEPTION + ".set_StatusCode(550)", SMTP_EXCEPTION + ".get_StatusCode()",
            RECIPIENT + ".get_FailedRecipient()", SMTP_EXCEPTION + ".get_ErrorDetails()",
            SMTP_EXCEPTION + ".get_OperationDetails()", RECIPIENTS + ".get_InnerExceptions()"])
        script(RECIPIENT + ".get_FailedRecipient", "rcpt@example.com")
        self.assertEqual(failure.failed_recipient, "rcpt@example.com")
        script(RECIPIENTS + ".get_InnerExceptions", "new")
        inner = many.inner_exceptions
        self.assertIs(type(inner), email._wrpgen._generic._ArrayWrapper_3F93F448)   # exactly the declared type
        self.assertEqual(len(inner), 0)
        for obj, name in ((failure, "failed_recipient"), (many, "inner_exceptions")):
            with self.assertRaises(AttributeError):
                setattr(obj, name, None)
        del failure, many, inner, obj
        self.assertHandlesBack()

    def test_message_events(self):
        self.assertCalls(smtp.MailMessageEventArgs, [
            ((None,), {}, EVENT + ".ctor_000_MailMessageEventArgs(null)")])
        with self.assertRaises(TypeError) as cm:
            smtp.MailMessageEventArgs()
        self.assertEqual(cm.exception.args, (missing("message", 1),))
        with self.assertRaises(TypeError) as cm:
            smtp.FailedMailMessageEventArgs()
        self.assertEqual(str(cm.exception), NO_CONSTRUCTOR)
        event = smtp.MailMessageEventArgs(None)
        script(EVENT + ".get_Message", "new")
        self.assertIs(type(event.message), email.MailMessage)
        failed = write_new("Kavrin.Email.Clients.Smtp.FailedMailMessageEventArgs")
        self.assertIs(type(failed), smtp.FailedMailMessageEventArgs)
        self.assertEqual(smtp.FailedMailMessageEventArgs.__bases__, (smtp.MailMessageEventArgs,))
        clear_call_log()
        self.assertIsNone(failed.message)     # its base's property, through the base's host
        self.assertEqual(call_log(), [EVENT + ".get_Message()"])
        with self.assertRaises(AttributeError):
            event.message = None
        self.assertEqual(own_names(smtp.FailedMailMessageEventArgs), CAST_METHODS)
        del event, failed
        self.assertHandlesBack()


class BuilderTests(Dispatch):
    def builder(self, cls, interop):
        script(interop + ".call_000_Create", "new")
        return cls.create()

    def test_tables_and_create(self):
        self.assertEqual(own_names(models.SmtpSend), ["add_message", "create", "set_connection", "add_messages"] +
                         CAST_METHODS)
        self.assertEqual(own_names(models.SmtpForward), ["set_message", "add_recipient", "add_recipients", "create",
                                                         "set_connection", "set_sender"] + CAST_METHODS)
        for cls, interop in ((models.SmtpSend, SEND), (models.SmtpForward, FORWARD)):
            with self.subTest(cls.__name__):
                with self.assertRaises(TypeError) as cm:
                    cls()
                self.assertEqual(str(cm.exception), NO_CONSTRUCTOR)
                clear_call_log()
                self.assertIsNone(cls.create())
                self.assertIs(type(self.builder(cls, interop)), cls)
                self.assertEqual(call_log(), [interop + ".call_000_Create()"] * 2)
                with self.assertRaises(TypeError):
                    cls.create(1)
                self.assertEqual((cls.__module__, vars(cls)["_kavrin_clr_host"]), ("kavrin.email.clients.smtp.models",
                                                                                    None))
                self.assertNotIn("_additional_interfaces", vars(cls))
                obj = write_new("Kavrin.Email.Clients.Smtp.Models." + cls.__name__)
                self.assertIs(type(obj), cls)
        del obj
        self.assertHandlesBack()

    def test_send_builder(self):
        send = self.builder(models.SmtpSend, SEND)
        message = email.MailMessage()
        self.assertCalls(send.add_message, [
            (("f", "r", "s", "b"), {}, SEND + ".call_000_AddMessage('f','r','s','b')"),
            ((message,), {}, SEND + ".call_001_AddMessage(%s)" % MESSAGE),
            ((None,), {}, SEND + ".call_001_AddMessage(null)")])
        self.assertNoAttempt(send.add_message, (5,), ["can't build String from 'int'",
                                                      "can't build MailMessage value from 'int'"])
        self.assertCalls(send.add_messages, [
            (([message],), {}, SEND + ".call_000_AddMessages(<python kind 2>)"),
            (((message,),), {}, SEND + ".call_000_AddMessages(<python kind 2>)"),   # any iterable
            (((m for m in ()),), {}, SEND + ".call_000_AddMessages(<python kind 2>)")])
        with self.assertRaises(TypeError) as cm:
            send.add_messages("messages")
        self.assertEqual(cm.exception.args, ("can't build IEnumerable value from 'str'",))
        self.assertCalls(send.set_connection, [((None,), {}, SEND + ".call_000_SetConnection(null)")])
        # each step gives a new wrapper of the builder for the handle .NET returns
        script(SEND + ".call_000_SetConnection", "new")
        step = send.set_connection(None)
        self.assertIs(type(step), models.SmtpSend)
        self.assertIsNot(step, send)
        self.assertIsNone(step.add_message(None))          # a null handle
        del send, message, step
        self.assertHandlesBack()

    def test_forward_builder(self):
        forward = self.builder(models.SmtpForward, FORWARD)
        message, address, recipients = email.MailMessage(), email.MailAddress("a@example.com"), \
            email.MailAddressCollection()
        self.assertCalls(forward.set_message, [
            ((message,), {}, FORWARD + ".call_000_SetMessage(%s)" % MESSAGE),
            ((io.BytesIO(b"m"),), {}, FORWARD + ".call_001_SetMessage(%s)" % STREAM),
            ((None,), {}, FORWARD + ".call_000_SetMessage(null)"),
            ((), {"message": io.BytesIO()}, FORWARD + ".call_001_SetMessage(%s)" % STREAM)])
        self.assertCalls(forward.add_recipient, [
            (("b@example.com",), {}, FORWARD + ".call_000_AddRecipient('b@example.com')"),
            ((address,), {}, FORWARD + ".call_001_AddRecipient(#Kavrin.Email.MailAddress)"),
            ((None,), {}, FORWARD + ".call_000_AddRecipient(null)")])
        self.assertCalls(forward.add_recipients, [
            ((recipients,), {}, FORWARD + ".call_000_AddRecipients(%s)" % COLLECTION),
            ((["a", "b"],), {}, FORWARD + ".call_001_AddRecipients(<python kind 2>)"),
            (([address],), {}, FORWARD + ".call_001_AddRecipients(<python kind 2>)"),   # items not looked at
            ((None,), {}, FORWARD + ".call_000_AddRecipients(null)")])
        # a single str is no enumerable of recipients
        self.assertNoAttempt(forward.add_recipients, ("a@example.com",), [
            "can't build MailAddressCollection value from 'str'", "can't build IEnumerable value from 'str'"])
        self.assertCalls(forward.set_sender, [(("s",), {}, FORWARD + ".call_000_SetSender('s')"),
                                              ((None,), {}, FORWARD + ".call_000_SetSender(null)")])
        self.assertCalls(forward.set_connection, [((), {"connection": None}, FORWARD + ".call_000_SetConnection(null)")])
        script(FORWARD + ".call_000_SetSender", "new")
        self.assertIs(type(forward.set_sender("s")), models.SmtpForward)
        del forward, message, address, recipients
        self.assertHandlesBack()


REFUSED_CASES = """[
        ("recipient", lambda: c.smtp.SmtpFailedRecipientException()),
        ("recipients", lambda: c.smtp.SmtpFailedRecipientsException()),
        ("smtp exception", lambda: email.SmtpException()),
        ("send builder", lambda: c.smtp.models.SmtpSend.create()),
        ("forward builder", lambda: c.smtp.models.SmtpForward.create()),
        ("client", lambda: c.smtp.SmtpClient()),
        ]"""


class RefusedEntryTests(unittest.TestCase):
    def test_unusable_base_in_the_root_and_builder_host(self):
        exception = "WrpNs_Kavrin.WrpNs_Email." + SMTP_EXCEPTION
        send = NS + "WrpNs_Models." + SEND
        refuse = "%s::get_ErrorDetails=%d;%s::call_000_Create=%d" % (exception, REFUSED_STATUS, send, REFUSED_STATUS)
        cases = refused_outcomes(self, REFUSED_CASES, refuse)
        base = MISSING % (exception, "get_ErrorDetails", REFUSED_STATUS)
        self.assertEqual(cases, {
            "recipient": "TypeError|%s|%s" % (REFERENCED, base),
            "recipients": "TypeError|%s|%s" % (REFERENCED, base),
            "smtp exception": "TypeError|%s|None" % base,
            "send builder": "TypeError|%s|None" % MISSING % (send, "call_000_Create", REFUSED_STATUS),
            "forward builder": "ok", "client": "ok"})


if __name__ == "__main__":
    unittest.main()
