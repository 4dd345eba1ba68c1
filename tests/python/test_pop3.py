"""kavrin.email.clients.pop3: Pop3Client (derived from EmailClient of
kavrin.email.clients), its data types, enumerations and interface, and the
builders of kavrin.email.clients.pop3.models, through their generated
bindings and the stand-in interop classes, which log
"<interop class>.<entry>(<decoded arguments>)"."""
import enum
import io
import sys
import unittest

import kavrin.email as email

from support import (CAST_METHODS, Dispatch, MISSING, NO_CONSTRUCTOR, PROXY_ERROR, REFERENCED, REFUSED_STATUS, at_most,
                     call_log, clear_call_log, fail_next, missing, own_names, refused_outcomes, script, token_provider,
                     write_new)


clients = email.clients
pop3 = clients.pop3
models = pop3.models
NS = "WrpNs_Kavrin.WrpNs_Email.WrpNs_Clients.WrpNs_Pop3."
CLIENT = "WrpCs_Pop3Clie_A93E7E8E"
MAILBOX, INFO, COLLECTION = "WrpCs_Pop3Mail_82048B00", "WrpCs_Pop3Mess_9526DD05", "WrpCs_Pop3Mess_1BD3A0E6"
ASYNC = "WrpCs_IAsyncPo_9E566BD1"
LOAD, SAVE = "WrpCs_Pop3Load_5BCA26EF", "WrpCs_Pop3Save_B039ADC0"
S = clients.SecurityOptions
A, F = pop3.Pop3KnownAuthenticationType, pop3.Pop3ListFields
STRING, INT32 = "can't build String from '%s'", "can't build 'Int32' from '%s'"
ICONN, BOOL = "can't build IConnection value from '%s'", "can't build bool from '%s'"
FIELDS, QUERY = "can't build Pop3ListFields value from '%s'", "can't build MailQuery value from '%s'"
ENUMERABLE, STREAM_MSG = "can't build IEnumerable value from '%s'", "can't build Stream from '%s'"


def c(line):
    return CLIENT + "." + line


class ModuleTests(Dispatch):
    def test_contents_in_order(self):
        self.assertEqual([n for n in vars(pop3) if not n.startswith("__")], [
            "models", "Pop3KnownAuthenticationType", "Pop3ListFields", "IAsyncPop3Client", "Pop3Client",
            "Pop3MailboxInfo", "Pop3MessageInfo", "Pop3MessageInfoCollection"])
        self.assertEqual([n for n in vars(models) if not n.startswith("__")],
                         ["Pop3LoadMessageInfoList", "Pop3SaveMessage"])
        for name in ("kavrin.email.clients.pop3", "kavrin.email.clients.pop3.models"):
            self.assertNotIn(name, sys.modules)
        for name in ("Pop3Client", "Pop3MailboxInfo", "Pop3MessageInfo", "Pop3MessageInfoCollection"):
            obj = write_new("Kavrin.Email.Clients.Pop3." + name)
            self.assertIs(type(obj), getattr(pop3, name))
            del obj
        self.assertHandlesBack()

    def test_enumerations(self):
        self.assertTrue(issubclass(A, enum.IntFlag) and issubclass(F, enum.IntFlag))
        self.assertEqual([(n, m.value) for n, m in A.__members__.items()], [("NONE", 0)] + [(n, 1 << b) for b, n in enumerate([
            "LOGIN", "OAUTH2", "NTLM", "PLAIN", "GSSAPI", "CRAM_MD5", "EXTERNAL", "KERBEROS_V4", "ANONYMOUS",
            "DIGEST_MD5", "GSSSPNEGO", "OTP_MD4", "OTP_MD5", "OTP_SHA1", "SKEY", "PASS_DSS_SHA_3_DES_1",
            "SCRAM_SHA1", "SCRAM_SHA_1_PLUS", "SCRAM_SHA224", "SCRAM_SHA_224_PLUS", "SCRAM_SHA256",
            "SCRAM_SHA_256_PLUS", "SCRAM_SHA384", "SCRAM_SHA_384_PLUS", "SCRAM_SHA512",
            "SCRAM_SHA_512_PLUS"])] + [("USER", 2 ** 32), ("APOP", 2 ** 33)])
        self.assertEqual([(n, m.value) for n, m in F.__members__.items()], [("ID_ONLY", 0), ("MAIN", 1), ("ALL", 1)])
        self.assertIs(F.ALL, F.MAIN)
        self.assertIs(F(1), F.MAIN)
        self.assertEqual(int(A.USER | A.APOP), 2 ** 32 + 2 ** 33)


class Pop3ClientTests(Dispatch):
    def test_shape_and_markers(self):
        T = pop3.Pop3Client
        self.assertEqual(T.__bases__, (clients.EmailClient,))
        self.assertEqual(sorted(t.__name__ for t in vars(T)["_additional_interfaces"]),
                         ["IAsyncPop3Client", "_IDisposableWrapper"])
        self.assertEqual(vars(T)["_implicit_interfaces"], vars(T)["_additional_interfaces"])
        self.assertEqual(own_names(T), ["__enter__", "__exit__", "commit_deletes", "delete_message",
                                        "delete_messages", "fetch_message", "fetch_messages", "get_mailbox_info",
                                        "get_mailbox_size", "get_message_count", "get_message_headers",
                                        "get_message_size", "get_message_unique_id", "get_message_info",
                                        "list_messages", "load_message_info_list", "noop", "save_message",
                                        "undelete_messages", "validate_credentials"] + CAST_METHODS + [
            "default_port", "allowed_authentication", "supported_authentication"])

    def test_the_eleven_constructor_attempts(self):
        tp = token_provider()
        shown = "#Kavrin.Email.Clients.TokenProvider"
        self.assertCalls(pop3.Pop3Client, [
            ((), {}, c("ctor_000_Pop3Client()")),
            (("h",), {}, c("ctor_001_Pop3Client('h')")),
            (("h", S.SSL_AUTO), {}, c("ctor_002_Pop3Client('h',6)")),
            (("h", 110), {}, c("ctor_003_Pop3Client('h',110)")),
            (("h", 995, S.SSL_IMPLICIT), {}, c("ctor_004_Pop3Client('h',995,4)")),
            (("h", "u", "p"), {}, c("ctor_005_Pop3Client('h','u','p')")),
            (("h", "u", "p", S.SSL_EXPLICIT), {}, c("ctor_006_Pop3Client('h','u','p',2)")),
            (("h", 110, "u", "p"), {}, c("ctor_007_Pop3Client('h',110,'u','p')")),
            (("h", 110, "u", "p", S.AUTO), {}, c("ctor_008_Pop3Client('h',110,'u','p',7)")),
            (("h", 110, "u", None, S.AUTO), {}, c("ctor_008_Pop3Client('h',110,'u',null,7)")),
            (("h", 110, "u", "tok", True, S.NONE), {}, c("ctor_009_Pop3Client('h',110,'u','tok',true,1)")),
            (("h", 110, "u", tp, S.SSL_AUTO), {}, c("ctor_010_Pop3Client('h',110,'u',%s,6)" % shown)),
            ((), {"host": "h", "port": 1}, c("ctor_003_Pop3Client('h',1)")),
            ((), {"host": "h", "port": 1, "security_options": S.AUTO}, c("ctor_004_Pop3Client('h',1,7)")),
            ((), {"host": "h", "port": 1, "username": "u", "token_provider": None, "security_options": S.AUTO},
             c("ctor_010_Pop3Client('h',1,'u',null,7)")),
        ])
        # a bool is neither a SecurityOptions member nor an Int32
        self.assertNoAttempt(pop3.Pop3Client, ("h", True), [
            at_most(0, 2), at_most(1, 2), "can't build SecurityOptions value from 'bool'", INT32 % "bool",
            INT32 % "bool", STRING % "bool", STRING % "bool", INT32 % "bool", INT32 % "bool", INT32 % "bool",
            INT32 % "bool"])
        # no OAuth form without security options
        self.assertNoAttempt(pop3.Pop3Client, ("h", 110, "u", "tok", True), [
            at_most(n, 5) for n in (0, 1, 2, 2, 3, 3, 4, 4)] + [
            "can't build SecurityOptions value from 'bool'", missing("security_options", 6),
            "can't build ITokenProvider value from 'str'"])
        del tp
        self.assertHandlesBack()

    def test_constructor_failing_in_dotnet(self):
        fail_next(c("ctor_003_Pop3Client"))
        with self.assertRaises(RuntimeError) as cm:
            pop3.Pop3Client("h", 110)
        self.assertEqual(str(cm.exception), PROXY_ERROR)
        self.assertEqual(call_log(), [c("ctor_003_Pop3Client('h',110)")])
        self.assertHandlesBack()

    def test_deletion_and_session_methods(self):
        client = pop3.Pop3Client()
        self.assertCalls(client.commit_deletes, [
            ((5,), {}, c("call_000_CommitDeletes(5)")), ((None,), {}, c("call_001_CommitDeletes(null)")),
            ((), {}, c("call_002_CommitDeletes()"))])
        self.assertCalls(client.delete_message, [
            ((None, 3), {}, c("call_000_DeleteMessage(null,3)")), ((None, "u"), {}, c("call_001_DeleteMessage(null,'u')")),
            ((3,), {}, c("call_002_DeleteMessage(3)")), (("u",), {}, c("call_003_DeleteMessage('u')")),
            ((None,), {}, c("call_003_DeleteMessage(null)"))])
        for name, entry in (("delete_messages", "DeleteMessages"), ("noop", "Noop"),
                            ("undelete_messages", "UndeleteMessages"), ("get_mailbox_size", "GetMailboxSize"),
                            ("validate_credentials", "ValidateCredentials")):
            self.assertCalls(getattr(client, name), [
                ((None,), {}, c("call_000_%s(null)" % entry)), ((), {"connection": None}, c("call_000_%s(null)" % entry)),
                ((), {}, c("call_001_%s()" % entry))])
            self.assertNoAttempt(getattr(client, name), (1,), [ICONN % "int", at_most(0, 1)])
        self.assertNoAttempt(client.commit_deletes, (True,), [INT32 % "bool", ICONN % "bool", at_most(0, 1)])
        script(c("call_001_ValidateCredentials"), "true")
        self.assertIs(client.validate_credentials(), True)
        script(c("call_001_GetMailboxSize"), str(2 ** 40 + 5))
        self.assertEqual(client.get_mailbox_size(), 2 ** 40 + 5)
        # a .NET error of the attempt that parsed is final
        fail_next(c("call_002_DeleteMessage"))
        clear_call_log()
        with self.assertRaises(RuntimeError):
            client.delete_message(3)
        self.assertEqual(call_log(), [c("call_002_DeleteMessage(3)")])
        del client
        self.assertHandlesBack()

    def test_message_reading_methods(self):
        client = pop3.Pop3Client()
        self.assertCalls(client.fetch_message, [
            ((None, "u"), {}, c("call_000_FetchMessage(null,'u')")), ((None, 2), {}, c("call_001_FetchMessage(null,2)")),
            (("u",), {}, c("call_002_FetchMessage('u')")), ((2,), {}, c("call_003_FetchMessage(2)")),
            ((None,), {}, c("call_002_FetchMessage(null)"))])
        self.assertCalls(client.get_mailbox_info, [
            ((None,), {}, c("call_000_GetMailboxInfo(null)")), ((None, True), {}, c("call_001_GetMailboxInfo(null,true)")),
            ((False,), {}, c("call_002_GetMailboxInfo(false)")), ((), {}, c("call_003_GetMailboxInfo()"))])
        self.assertCalls(client.get_message_count, [
            ((None,), {}, c("call_000_GetMessageCount(null)")),
            ((None, True), {}, c("call_001_GetMessageCount(null,true)")),
            ((), {}, c("call_002_GetMessageCount()")), ((True,), {}, c("call_003_GetMessageCount(true)"))])
        self.assertCalls(client.get_message_headers, [
            ((None, 4), {}, c("call_000_GetMessageHeaders(null,4)")), ((4,), {}, c("call_001_GetMessageHeaders(4)")),
            ((None, "u"), {}, c("call_002_GetMessageHeaders(null,'u')")), (("u",), {}, c("call_003_GetMessageHeaders('u')"))])
        self.assertCalls(client.get_message_size, [
            ((None, "u"), {}, c("call_000_GetMessageSize(null,'u')")), (("u",), {}, c("call_001_GetMessageSize('u')")),
            ((None, 4), {}, c("call_002_GetMessageSize(null,4)")), ((4,), {}, c("call_003_GetMessageSize(4)"))])
        self.assertCalls(client.get_message_unique_id, [
            ((None, 4), {}, c("call_000_GetMessageUniqueId(null,4)")), ((4,), {}, c("call_001_GetMessageUniqueId(4)"))])
        self.assertNoAttempt(client.get_message_unique_id, (None,), [missing("sequence_number", 2), INT32 % "NoneType"])
        self.assertCalls(client.get_message_info, [
            ((None, "u", F.MAIN), {}, c("call_000_GetMessageInfo(null,'u',1)")),
            ((None, "u"), {}, c("call_001_GetMessageInfo(null,'u')")),
            (("u",), {}, c("call_002_GetMessageInfo('u')")),
            (("u", F.ALL), {}, c("call_003_GetMessageInfo('u',1)")),
            ((None, 7, F.ID_ONLY), {}, c("call_004_GetMessageInfo(null,7,0)")),
            ((None, 7), {}, c("call_005_GetMessageInfo(null,7)")),
            ((7,), {}, c("call_006_GetMessageInfo(7)")),
            ((7, F.MAIN), {}, c("call_007_GetMessageInfo(7,1)"))])
        self.assertEqual(len(self.no_attempt(client.get_message_info, (2.5,))), 8)
        # results: the declared classes, a null handle None
        script(c("call_003_FetchMessage"), "new")
        self.assertIs(type(client.fetch_message(1)), email.MailMessage)
        script(c("call_003_GetMailboxInfo"), "new")
        self.assertIs(type(client.get_mailbox_info()), pop3.Pop3MailboxInfo)
        script(c("call_001_GetMessageHeaders"), "new")
        self.assertIs(type(client.get_message_headers(1)), email.mime.HeaderCollection)
        script(c("call_006_GetMessageInfo"), "new")
        self.assertIs(type(client.get_message_info(1)), pop3.Pop3MessageInfo)
        self.assertIsNone(client.get_message_info(1))
        script(c("call_001_GetMessageUniqueId"), "abc")
        self.assertEqual(client.get_message_unique_id(1), "abc")
        script(c("call_003_GetMessageSize"), str(2 ** 35))
        self.assertEqual(client.get_message_size(1), 2 ** 35)
        del client
        self.assertHandlesBack()

    def test_enumerable_attempts(self):
        client = pop3.Pop3Client()
        self.assertCalls(client.fetch_messages, [
            (([1, 2],), {}, c("call_000_FetchMessages(<python kind 2>)")),
            ((), {"uids": ["a", "b"]}, c("call_001_FetchMessages(<python kind 2>)")),
            ((None, [1]), {}, c("call_002_FetchMessages(null,<python kind 2>)")),
            ((None,), {"uids": ("a",)}, c("call_003_FetchMessages(null,<python kind 2>)"))])
        self.assertCalls(client.list_messages, [
            (([1, 2],), {}, c("call_000_ListMessages(<python kind 2>)")),
            ((), {"sequence_number_lst": [1, 2]}, c("call_001_ListMessages(<python kind 2>)")),
            ((None, ["a"]), {}, c("call_002_ListMessages(null,<python kind 2>)")),
            ((None,), {"sequence_number_lst": [1]}, c("call_003_ListMessages(null,<python kind 2>)")),
            ((None,), {}, c("call_000_ListMessages(null)")),
            ((None, True), {}, c("call_005_ListMessages(null,true)")),
            ((None, None), {}, c("call_002_ListMessages(null,null)")),
            ((None, F.MAIN), {}, c("call_007_ListMessages(null,1)")),
            ((None, F.MAIN, False, None), {}, c("call_008_ListMessages(null,1,false,null)")),
            ((), {}, c("call_009_ListMessages()")),
            ((True,), {}, c("call_010_ListMessages(true)")),
            ((), {"query": None}, c("call_011_ListMessages(null)")),
            ((F.ID_ONLY,), {}, c("call_012_ListMessages(0)")),
            ((), {"fields": F.ID_ONLY}, c("call_012_ListMessages(0)")),
            ((F.MAIN, True, None), {}, c("call_013_ListMessages(1,true,null)"))])
        self.assertCalls(client.load_message_info_list, [
            (([1],), {}, c("call_000_LoadMessageInfoList(<python kind 2>)")),
            ((None, [1]), {}, c("call_001_LoadMessageInfoList(null,<python kind 2>)")),
            ((), {"message_info_list": []}, c("call_002_LoadMessageInfoList(<python kind 2>)")),
            ((None,), {"message_info_list": []}, c("call_003_LoadMessageInfoList(null,<python kind 2>)"))])
        # a str is no collection; a flag member no enumerable
        self.assertEqual(len(self.no_attempt(client.fetch_messages, ("ab",))), 4)
        self.assertEqual(len(self.no_attempt(client.list_messages, (2.5,))), 14)
        self.assertEqual(len(self.no_attempt(client.load_message_info_list, (1,))), 4)
        del client
        self.assertHandlesBack()

    def test_fetch_messages_result_by_run_time_type(self):
        client = pop3.Pop3Client()
        generic = email._wrpgen._generic
        # a registered run-time type that implements the list: that type
        script(c("call_000_FetchMessages"), "new:Kavrin.Email.MailMessageCollection")
        self.assertIs(type(client.fetch_messages([1, 2])), email.MailMessageCollection)
        # an unregistered one: the list wrapper itself
        script(c("call_000_FetchMessages"), "new")
        got = client.fetch_messages([1, 2])
        self.assertIs(type(got), generic._IListWrapper_B80952C0)
        got.append(email.MailMessage())
        self.assertIs(type(got[0]), email.MailMessage)
        self.assertIsNone(client.fetch_messages([1]))
        del client, got
        self.assertHandlesBack()

    def test_save_message(self):
        client = pop3.Pop3Client()
        stream = io.BytesIO(b"m")
        shown = "#Kavrin.WrpGen.Testing.PyRawIoStream"
        self.assertCalls(client.save_message, [
            ((None, "u", stream), {}, c("call_000_SaveMessage(null,'u',%s)" % shown)),
            ((None, "u", "f"), {}, c("call_001_SaveMessage(null,'u','f')")),
            ((None, 2, stream), {}, c("call_002_SaveMessage(null,2,%s)" % shown)),
            ((None, 2, "f"), {}, c("call_003_SaveMessage(null,2,'f')")),
            (("u", None), {}, c("call_004_SaveMessage('u',null)")),
            (("u", "f"), {}, c("call_005_SaveMessage('u','f')")),
            ((2, stream), {}, c("call_006_SaveMessage(2,%s)" % shown)),
            ((2, "f"), {}, c("call_007_SaveMessage(2,'f')"))])
        self.assertEqual(len(self.no_attempt(client.save_message, ("u", io.StringIO("t")))), 8)
        del client, stream
        self.assertHandlesBack()

    def test_properties(self):
        client = pop3.Pop3Client()
        clear_call_log()
        client.allowed_authentication = A.APOP
        client.allowed_authentication = A.USER | A.LOGIN
        self.assertEqual(call_log(), [c("set_AllowedAuthentication(8589934592)"),
                                      c("set_AllowedAuthentication(4294967297)")])
        script(c("get_AllowedAuthentication"), str(2 ** 33 + 8))
        got = client.allowed_authentication
        self.assertIs(type(got), A)
        self.assertEqual(got, A.APOP | A.PLAIN)
        script(c("get_SupportedAuthentication"), str(2 ** 32))
        self.assertIs(client.supported_authentication, A.USER)
        script(c("get_DefaultPort"), "110")
        self.assertEqual(client.default_port, 110)
        clear_call_log()
        for value, shown in ((1, "int"), (None, "NoneType"), (F.MAIN, "Pop3ListFields")):
            with self.assertRaises(TypeError) as cm:
                client.allowed_authentication = value
            self.assertEqual(str(cm.exception), "can't build Pop3KnownAuthenticationType value from '%s'" % shown)
        for name in ("default_port", "supported_authentication"):
            with self.assertRaises(AttributeError):
                setattr(client, name, None)
        self.assertEqual(call_log(), [])
        del client
        self.assertHandlesBack()

    def test_context_manager_and_interface(self):
        client = pop3.Pop3Client()
        self.assertDisposes(client, "Kavrin.Email.Clients.Pop3.Pop3Client.Dispose()")
        async_client = pop3.IAsyncPop3Client._cast_to(client).value
        self.assertIs(type(async_client), pop3.IAsyncPop3Client)
        self.assertEqual(own_names(pop3.IAsyncPop3Client), ["__enter__", "__exit__"] + CAST_METHODS)
        with self.assertRaises(TypeError) as cm:
            pop3.IAsyncPop3Client()
        self.assertEqual(str(cm.exception), NO_CONSTRUCTOR)
        self.assertFixedReinterpret((pop3.IAsyncPop3Client,), client)
        self.assertDisposes(async_client, "Kavrin.Email.Clients.Pop3.Pop3Client.Dispose()")
        del client, async_client
        self.assertHandlesBack()


class DataTypeTests(Dispatch):
    def test_mailbox_info(self):
        self.assertCalls(pop3.Pop3MailboxInfo, [
            ((3, 2 ** 40), {}, MAILBOX + ".ctor_000_Pop3MailboxInfo(3,1099511627776)"),
            ((), {"count": 0, "size": 1}, MAILBOX + ".ctor_000_Pop3MailboxInfo(0,1)")])
        info = pop3.Pop3MailboxInfo(1, 2)
        script(MAILBOX + ".get_OccupiedSize", str(2 ** 40))
        self.assertEqual(info.occupied_size, 2 ** 40)
        with self.assertRaises(AttributeError):
            info.message_count = 1
        with self.assertRaises(TypeError) as cm:
            pop3.Pop3MailboxInfo(1)
        self.assertIsInstance(cm.exception.args[0], str)     # one attempt: the parser's own
        del info
        self.assertHandlesBack()

    def test_message_info(self):
        T = pop3.Pop3MessageInfo
        self.assertEqual(T.__bases__, (clients.MessageInfoBase,))
        self.assertEqual(own_names(T), ["__enter__", "__exit__"] + CAST_METHODS + ["sequence_number", "unique_id"])
        with self.assertRaises(TypeError) as cm:
            T()
        self.assertEqual(str(cm.exception), NO_CONSTRUCTOR)
        info = write_new("Kavrin.Email.Clients.Pop3.Pop3MessageInfo")
        script(INFO + ".get_UniqueId", "id1")
        self.assertEqual(info.unique_id, "id1")
        self.assertEqual(info.sequence_number, 0)
        # the base's properties through the base's host, on this handle
        clear_call_log()
        info.subject, info.size
        self.assertEqual(call_log(), ["WrpCs_MessageI_1E0C8A1B.get_Subject()", "WrpCs_MessageI_1E0C8A1B.get_Size()"])
        self.assertDisposes(info, "Kavrin.Email.Clients.Pop3.Pop3MessageInfo.Dispose()")
        del info
        self.assertHandlesBack()

    def test_collection_get_message_and_list(self):
        coll = pop3.Pop3MessageInfoCollection()
        self.assertEqual(len(coll), 0)
        self.assertCalls(coll.get_message, [
            (("u",), {}, COLLECTION + ".call_000_GetMessage('u')"), ((None,), {}, COLLECTION + ".call_000_GetMessage(null)"),
            ((3,), {}, COLLECTION + ".call_001_GetMessage(3)"),
            ((), {"sequence_number": 3}, COLLECTION + ".call_001_GetMessage(3)")])
        self.assertNoAttempt(coll.get_message, (2.5,), [STRING % "float", INT32 % "float"])
        with self.assertRaises(TypeError):
            pop3.Pop3MessageInfoCollection(1)
        info = write_new("Kavrin.Email.Clients.Pop3.Pop3MessageInfo")
        coll.append(info)
        self.assertEqual(len(coll), 1)
        self.assertIs(type(coll[0]), pop3.Pop3MessageInfo)
        self.assertEqual(coll[0], info)
        with self.assertRaises(TypeError) as cm:
            coll.append(1)
        self.assertEqual(str(cm.exception), "can't build Pop3MessageInfo value from 'int'")
        self.assertEqual([type(x) for x in coll], [pop3.Pop3MessageInfo])
        del coll, info
        self.assertHandlesBack()


class BuilderTests(Dispatch):
    def test_tables_and_create(self):
        L, Sv = models.Pop3LoadMessageInfoList, models.Pop3SaveMessage
        self.assertEqual(own_names(L), ["set_connection", "create", "add_sequence_number", "add_sequence_numbers",
                                        "add_message_info_list", "add_message_info"] + CAST_METHODS)
        self.assertEqual(own_names(Sv), ["create", "set_sequence_number", "set_unique_id", "set_connection",
                                         "set_file_name", "set_output_stream"] + CAST_METHODS)
        for cls in (L, Sv):
            with self.assertRaises(TypeError) as cm:
                cls()
            self.assertEqual(str(cm.exception), NO_CONSTRUCTOR)
            with self.assertRaises(TypeError):
                cls.create(1)

    def builder(self, cls, interop):
        script(interop + ".call_000_Create", "new")
        return cls.create()

    def test_load_message_info_list(self):
        b = self.builder(models.Pop3LoadMessageInfoList, LOAD)
        self.assertIs(type(b), models.Pop3LoadMessageInfoList)
        info = write_new("Kavrin.Email.Clients.Pop3.Pop3MessageInfo")
        for call, args, kwargs, line in (
                (b.set_connection, (None,), {}, "call_000_SetConnection(null)"),
                (b.add_sequence_number, (3,), {}, "call_000_AddSequenceNumber(3)"),
                (b.add_sequence_numbers, ([1, 2],), {}, "call_000_AddSequenceNumbers(<python kind 2>)"),
                (b.add_message_info_list, (), {"pop_3_message_infos": [info]},
                 "call_000_AddMessageInfoList(<python kind 2>)"),
                (b.add_message_info, (), {"pop_3_message_info": None}, "call_000_AddMessageInfo(null)"),
                (b.add_message_info, (info,), {}, "call_000_AddMessageInfo(#Kavrin.Email.Clients.Pop3.Pop3MessageInfo)")):
            with self.subTest(line):
                script(LOAD + "." + line.split("(")[0], "new")
                clear_call_log()
                got = call(*args, **kwargs)
                self.assertEqual(call_log(), [LOAD + "." + line])
                self.assertIs(type(got), models.Pop3LoadMessageInfoList)
                self.assertIsNot(got, b)
        self.assertIsNone(b.add_sequence_number(1))       # a null handle
        clear_call_log()
        for call, arg, message in ((b.add_sequence_number, True, INT32 % "bool"),
                                   (b.add_message_info, 1, "can't build Pop3MessageInfo value from 'int'"),
                                   (b.add_sequence_numbers, "12", ENUMERABLE % "str"),
                                   (b.set_connection, 1, ICONN % "int")):
            with self.assertRaises(TypeError) as cm:
                call(arg)
            self.assertEqual(str(cm.exception), message)
        self.assertEqual(call_log(), [])
        del b, info, got, call, args, kwargs
        self.assertHandlesBack()

    def test_save_message(self):
        b = self.builder(models.Pop3SaveMessage, SAVE)
        stream = io.BytesIO(b"x")
        self.assertCalls(b.set_unique_id, [((None,), {}, SAVE + ".call_000_SetUniqueId(null)")])
        self.assertCalls(b.set_sequence_number, [((), {"sequence_number": 2}, SAVE + ".call_000_SetSequenceNumber(2)")])
        self.assertCalls(b.set_connection, [((None,), {}, SAVE + ".call_000_SetConnection(null)")])
        self.assertCalls(b.set_file_name, [(("f",), {}, SAVE + ".call_000_SetFileName('f')")])
        self.assertCalls(b.set_output_stream, [
            ((stream,), {}, SAVE + ".call_000_SetOutputStream(#Kavrin.WrpGen.Testing.PyRawIoStream)")])
        with self.assertRaises(TypeError) as cm:
            b.set_output_stream(io.StringIO("t"))
        self.assertEqual(str(cm.exception), STREAM_MSG % "_io.StringIO")
        del b, stream
        self.assertHandlesBack()


REFUSED_CASES = """[
        ("client", lambda: c.pop3.Pop3Client()),
        ("message info", lambda: c.pop3.Pop3MessageInfo()),
        ("collection", lambda: c.pop3.Pop3MessageInfoCollection()),
        ("save builder", lambda: c.pop3.models.Pop3SaveMessage.create()),
        ("load builder", lambda: c.pop3.models.Pop3LoadMessageInfoList()),
        ]"""


class RefusedEntryTests(unittest.TestCase):
    def test_unusable_hosts_and_bases(self):
        base = "WrpNs_Kavrin.WrpNs_Email.WrpNs_Clients.WrpCs_MessageI_1E0C8A1B"
        save = NS + "WrpNs_Models." + SAVE
        refuse = "%s::get_Properties=%d;%s::call_000_Create=%d;%s%s::get_SupportedAuthentication=%d" % (
            base, REFUSED_STATUS, save, REFUSED_STATUS, NS, CLIENT, REFUSED_STATUS)
        cases = refused_outcomes(self, REFUSED_CASES, refuse)
        self.assertEqual(cases, {
            "client": "TypeError|%s|None" % MISSING % (NS + CLIENT, "get_SupportedAuthentication", REFUSED_STATUS),
            "message info": "TypeError|%s|%s" % (REFERENCED, MISSING % (base, "get_Properties", REFUSED_STATUS)),
            "collection": "ok",
            "save builder": "TypeError|%s|None" % MISSING % (save, "call_000_Create", REFUSED_STATUS),
            "load builder": "TypeError|%s|None" % NO_CONSTRUCTOR})

    def test_unusable_email_client_base(self):
        email_client = "WrpNs_Kavrin.WrpNs_Email.WrpNs_Clients.WrpCs_EmailCli_9BD3F3DE"
        cases = refused_outcomes(self, REFUSED_CASES, "%s::get_Timeout=%d" % (email_client, REFUSED_STATUS))
        self.assertEqual(cases["client"], "TypeError|%s|%s" % (
            REFERENCED, MISSING % (email_client, "get_Timeout", REFUSED_STATUS)))
        self.assertEqual(cases["message info"], "TypeError|%s" % NO_CONSTRUCTOR + "|None")


if __name__ == "__main__":
    unittest.main()
