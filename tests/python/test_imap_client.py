"""kavrin.email.clients.imap: ImapClient (derived from EmailClient of
kavrin.email.clients) with its asynchronous interface, through the generated
bindings and the stand-in interop class, which logs
"<interop class>.<entry>(<decoded arguments>)"."""
import io
import os
import re
import tempfile
import unittest

import kavrin._probe as probe
import kavrin.email as email

from support import (CAST_METHODS, Dispatch, MISSING, NO_CONSTRUCTOR, PROXY_ERROR, REFERENCED, REFUSED_STATUS, at_most,
                     call_log, clean_env, clear_call_log, connection, fail_next, missing, own_names, refused_outcomes,
                     run_python, script, token_provider, write_new)

clients = email.clients
imap = clients.imap
C = imap.ImapClient
NS = "WrpNs_Kavrin.WrpNs_Email.WrpNs_Clients.WrpNs_Imap."
CLIENT = "WrpCs_ImapClie_014850D2"
S = clients.SecurityOptions
A = imap.ImapKnownAuthenticationType
STRING, INT32, BOOL = "can't build String from '%s'", "can't build 'Int32' from '%s'", "can't build bool from '%s'"
ICONN, ENUMERABLE = "can't build IConnection value from '%s'", "can't build IEnumerable value from '%s'"
FLAGS = "can't build ImapMessageFlags value from '%s'"
STREAM = "#Kavrin.WrpGen.Testing.PyRawIoStream"
SHOWN_FLAGS = "#Kavrin.Email.Clients.Imap.ImapMessageFlags"
CONN = "#Kavrin.WrpGen.Testing.UnregisteredConnection"


def c(line):
    return CLIENT + "." + line


# The 28 attempts of add_message_flags and of remove_message_flags, alike;
# change_message_flags orders its first eight otherwise.
FLAG_ATTEMPTS = [
    "connection:C sequence_number:i flags:F", "connection:C unique_id:s flags:F", "sequence_number:i flags:F",
    "unique_id:s flags:F", "connection:C sequence_number:i flags:F modification_sequence:l",
    "connection:C unique_id:s flags:F modification_sequence:l",
    "sequence_number:i flags:F modification_sequence:l", "unique_id:s flags:F modification_sequence:l",
    "start_uid:s end_uid:s flags:F", "start_sequence:i end_sequence:i flags:F",
    "connection:C start_uid:s end_uid:s flags:F", "connection:C start_sequence:i end_sequence:i flags:F",
    "start_uid:s end_uid:s flags:F modification_sequence:l",
    "start_sequence:i end_sequence:i flags:F modification_sequence:l",
    "connection:C start_uid:s end_uid:s flags:F modification_sequence:l",
    "connection:C start_sequence:i end_sequence:i flags:F modification_sequence:l", "uid_set:S flags:F",
    "sequence_set:N flags:F", "connection:C uid_set:S flags:F", "connection:C sequence_set:N flags:F",
    "uid_set:S flags:F modification_sequence:l", "sequence_set:N flags:F modification_sequence:l",
    "connection:C uid_set:S flags:F modification_sequence:l",
    "connection:C sequence_set:N flags:F modification_sequence:l", "message_info_set:M flags:F",
    "connection:C message_info_set:M flags:F", "message_info_set:M flags:F modification_sequence:l",
    "connection:C message_info_set:M flags:F modification_sequence:l",
]

# Every method's attempts in attempt order: "keyword:kind ..." (C IConnection,
# i Int32, l Int64, b bool, s str, F ImapMessageFlags, S/N/M/G iterables of
# str, Int32, ImapMessageInfo and MailMessage, m MailMessage, L ImapListFields,
# Q MailQuery, B BaseSearchConditions, O SortConditions, P PageSettings,
# I PageInfo, T stream, X out-list of ImapFolderInfo, n Nullable<bool>,
# R ListFoldersOptions, E ListFoldersReturnOptions, K ImapFolderInfoCollection,
# U BackupSettings, D ImapIdentificationInfo, Z RestoreSettings,
# W PersonalStorage, A array of str); the methods in the type's table order.
ATTEMPTS = [
    ("add_message_flags", "AddMessageFlags", FLAG_ATTEMPTS),
    ("append_message", "AppendMessage", [
        "connection:C message:m", "connection:C folder_name:s message:m", "connection:C file_name:s",
        "connection:C folder_name:s file_name:s", "message:m", "folder_name:s message:m", "file_name:s",
        "folder_name:s file_name:s",]),
    ("append_messages", "AppendMessages", [
        "connection:C messages:G", "connection:C folder_name:s messages:G", "messages:G", "folder_name:s messages:G",]),
    ("backup", "Backup", [
        "connection:C folders:K file_name:s options:U", "connection:C folders:K stream:T options:U",
        "folders:K file_name:s options:U", "folders:K stream:T options:U",]),
    ("change_message_flags", "ChangeMessageFlags", [
        "unique_id:s flags:F", "sequence_number:i flags:F", "connection:C unique_id:s flags:F",
        "connection:C sequence_number:i flags:F", "unique_id:s flags:F modification_sequence:l",
        "sequence_number:i flags:F modification_sequence:l",
        "connection:C unique_id:s flags:F modification_sequence:l",
        "connection:C sequence_number:i flags:F modification_sequence:l"] + FLAG_ATTEMPTS[8:]),
    ("client_capabilities", "ClientCapabilities", [
        "capability_names:A", "connection:C capability_names:A",]),
    ("commit_deletes", "CommitDeletes", [
        "connection:C", "connection:C sleep:i", "", "sleep:i", "uid_set:S", "unique_id:s", "start_uid:s end_uid:s",
        "connection:C uid_set:S", "connection:C unique_id:s", "connection:C start_uid:s end_uid:s",]),
    ("copy_message", "CopyMessage", [
        "connection:C sequence_number:i folder_name:s", "connection:C unique_id:s folder_name:s",
        "sequence_number:i folder_name:s", "unique_id:s folder_name:s",]),
    ("copy_messages", "CopyMessages", [
        "connection:C start_sequence:i end_sequence:i folder_name:s",
        "start_sequence:i end_sequence:i folder_name:s", "connection:C start_uid:s end_uid:s folder_name:s",
        "start_uid:s end_uid:s folder_name:s", "sequence_set:N folder_name:s commit_deletions:b",
        "connection:C sequence_set:N folder_name:s", "sequence_set:N folder_name:s",
        "connection:C uid_set:S folder_name:s", "uid_set:S folder_name:s",
        "connection:C message_info_set:M folder_name:s", "message_info_set:M folder_name:s",]),
    ("create_folder", "CreateFolder", [
        "connection:C folder_name:s", "folder_name:s",]),
    ("delete_folder", "DeleteFolder", [
        "connection:C folder_name:s", "folder_name:s",]),
    ("delete_message", "DeleteMessage", [
        "connection:C sequence_number:i", "connection:C unique_id:s", "sequence_number:i", "unique_id:s",
        "connection:C sequence_number:i modification_sequence:l", "connection:C unique_id:s modification_sequence:l",
        "sequence_number:i modification_sequence:l", "unique_id:s modification_sequence:l",
        "unique_id:s commit_now:b", "connection:C unique_id:s commit_now:b",
        "unique_id:s modification_sequence:l commit_now:b",
        "connection:C unique_id:s modification_sequence:l commit_now:b",]),
    ("delete_messages", "DeleteMessages", [
        "connection:C sequence_set:N", "connection:C uid_set:S", "sequence_set:N", "uid_set:S",
        "connection:C sequence_set:N modification_sequence:l", "connection:C uid_set:S modification_sequence:l",
        "sequence_set:N modification_sequence:l", "uid_set:S modification_sequence:l", "uid_set:S commit_now:b",
        "connection:C uid_set:S commit_now:b", "uid_set:S modification_sequence:l commit_now:b",
        "connection:C uid_set:S modification_sequence:l commit_now:b",
        "connection:C start_sequence:i end_sequence:i", "connection:C start_uid:s end_uid:s",
        "start_sequence:i end_sequence:i", "start_uid:s end_uid:s",
        "connection:C start_sequence:i end_sequence:i modification_sequence:l",
        "connection:C start_uid:s end_uid:s modification_sequence:l",
        "start_sequence:i end_sequence:i modification_sequence:l", "start_uid:s end_uid:s modification_sequence:l",
        "start_uid:s end_uid:s commit_now:b", "connection:C start_uid:s end_uid:s commit_now:b",
        "start_uid:s end_uid:s modification_sequence:l commit_now:b",
        "connection:C start_uid:s end_uid:s modification_sequence:l commit_now:b", "connection:C message_info_set:M",
        "message_info_set:M", "connection:C message_info_set:M modification_sequence:l",
        "message_info_set:M modification_sequence:l", "message_info_set:M commit_now:b",
        "connection:C message_info_set:M commit_now:b", "message_info_set:M modification_sequence:l commit_now:b",
        "connection:C message_info_set:M modification_sequence:l commit_now:b",]),
    ("exist_folder", "ExistFolder", [
        "folder_name:s", "folder_name:s folder_info:X", "connection:C folder_name:s",
        "connection:C folder_name:s folder_info:X",]),
    ("fetch_attachment", "FetchAttachment", [
        "connection:C sequence_number:i attachment_name:s", "sequence_number:i attachment_name:s",]),
    ("fetch_message", "FetchMessage", [
        "connection:C sequence_number:i", "connection:C sequence_number:i ignore_attachment:b", "sequence_number:i",
        "sequence_number:i ignore_attachment:b", "connection:C unique_id:s", "unique_id:s",]),
    ("fetch_messages", "FetchMessages", [
        "sequence_numbers:N", "uids:S", "connection:C sequence_numbers:N", "connection:C uids:S",]),
    ("get_folder_info", "GetFolderInfo", [
        "connection:C folder_name:s", "folder_name:s",]),
    ("get_message_threads", "GetMessageThreads", [
        "conditions:B", "connection:C conditions:B",]),
    ("get_namespaces", "GetNamespaces", [
        "", "connection:C",]),
    ("get_quota", "GetQuota", [
        "connection:C quota_root_name:s", "quota_root_name:s",]),
    ("get_quota_root", "GetQuotaRoot", [
        "connection:C mailbox_name:s", "mailbox_name:s",]),
    ("stop_monitoring", "StopMonitoring", [
        "folder_name:s", "",]),
    ("introduce_client", "IntroduceClient", [
        "", "connection:C", "client_identification_info:D", "connection:C client_identification_info:D",]),
    ("list_folders", "ListFolders", [
        "connection:C", "connection:C parent_folder:s", "connection:C load_full_info:b", "", "parent_folder:s",
        "load_full_info:b", "parent_folder:s load_full_info:b", "connection:C parent_folder:s load_full_info:b",
        "parent_folder:s load_full_info:b options:R return_options:E",
        "connection:C parent_folder:s load_full_info:b options:R return_options:E",]),
    ("list_message", "ListMessage", [
        "connection:C sequence_number:i message_extra_fields:S", "connection:C sequence_number:i",
        "sequence_number:i message_extra_fields:S", "sequence_number:i",
        "connection:C unique_id:s message_extra_fields:S", "connection:C unique_id:s", "unique_id:s",
        "unique_id:s message_extra_fields:S",]),
    ("list_messages", "ListMessages", [
        "folder_name:s fields_list:L max_number_of_messages:i",
        "connection:C folder_name:s fields_list:L max_number_of_messages:i", "folder_name:s unique_id_lst:S",
        "folder_name:s sequence_number_lst:N", "connection:C folder_name:s unique_id_lst:S",
        "connection:C folder_name:s sequence_number_lst:N",
        "connection:C folder_name:s modification_sequence:l retrieve_recursively:b message_extra_fields:S",
        "connection:C", "connection:C folder_name:s", "connection:C retrieve_recursively:b",
        "connection:C modification_sequence:l", "connection:C folder_name:s retrieve_recursively:b", "",
        "message_extra_fields:S", "retrieve_recursively:b", "folder_name:s", "folder_name:s retrieve_recursively:b",
        "folder_name:s retrieve_recursively:b message_extra_fields:S", "modification_sequence:l",
        "connection:C folder_name:s query:Q max_number_of_messages:i", "connection:C query:Q",
        "connection:C query:Q max_number_of_messages:i", "query:Q", "folder_name:s query:Q max_number_of_messages:i",
        "query:Q max_number_of_messages:i", "connection:C max_number_of_messages:i", "max_number_of_messages:i",]),
    ("list_messages_by_page", "ListMessagesByPage", [
        "items_per_page:i settings:P", "items_per_page:i page_offset:i settings:P", "page_info:I settings:P",
        "query:Q page_info:I settings:P",]),
    ("move_folder", "MoveFolder", [
        "new_parent_folder:s folder_name:s", "connection:C new_parent_folder:s folder_name:s",]),
    ("move_message", "MoveMessage", [
        "connection:C sequence_number:i folder_name:s commit_deletions:b",
        "connection:C unique_id:s folder_name:s commit_deletions:b",
        "sequence_number:i folder_name:s commit_deletions:b", "unique_id:s folder_name:s commit_deletions:b",
        "connection:C sequence_number:i folder_name:s", "connection:C unique_id:s folder_name:s",
        "sequence_number:i folder_name:s", "unique_id:s folder_name:s",]),
    ("move_messages", "MoveMessages", [
        "connection:C start_sequence:i end_sequence:i folder_name:s commit_deletions:b",
        "start_sequence:i end_sequence:i folder_name:s commit_deletions:b",
        "connection:C start_sequence:i end_sequence:i folder_name:s",
        "start_sequence:i end_sequence:i folder_name:s",
        "connection:C sequence_set:N folder_name:s commit_deletions:b",
        "sequence_set:N folder_name:s commit_deletions:b", "connection:C sequence_set:N folder_name:s",
        "sequence_set:N folder_name:s", "connection:C start_uid:s end_uid:s folder_name:s commit_deletions:b",
        "start_uid:s end_uid:s folder_name:s commit_deletions:b", "connection:C start_uid:s end_uid:s folder_name:s",
        "start_uid:s end_uid:s folder_name:s", "connection:C uid_set:S folder_name:s commit_deletions:b",
        "uid_set:S folder_name:s commit_deletions:b", "connection:C uid_set:S folder_name:s",
        "uid_set:S folder_name:s", "connection:C message_info_set:M folder_name:s commit_deletions:b",
        "message_info_set:M folder_name:s commit_deletions:b", "connection:C message_info_set:M folder_name:s",
        "message_info_set:M folder_name:s",]),
    ("noop", "Noop", [
        "connection:C", "",]),
    ("remove_message_flags", "RemoveMessageFlags", FLAG_ATTEMPTS),
    ("rename_folder", "RenameFolder", [
        "connection:C folder_name:s new_folder_name:s", "folder_name:s new_folder_name:s",]),
    ("request_checkpoint", "RequestCheckpoint", [
        "connection:C", "",]),
    ("save_message", "SaveMessage", [
        "connection:C sequence_number:i result_stream:T", "connection:C unique_id:s result_stream:T",
        "connection:C unique_id:s file_name:s", "connection:C sequence_number:i file_name:s",
        "sequence_number:i result_stream:T", "unique_id:s result_stream:T", "unique_id:s file_name:s",
        "sequence_number:i file_name:s",]),
    ("select_folder", "SelectFolder", [
        "connection:C folder_name:s", "connection:C folder_name:s read_only:n", "folder_name:s",
        "folder_name:s read_only:n",]),
    ("set_quota", "SetQuota", [
        "connection:C quota_root_name:s resource_name:s resource_limit:i",
        "quota_root_name:s resource_name:s resource_limit:i",]),
    ("sort_message_threads", "SortMessageThreads", [
        "conditions:O", "connection:C conditions:O",]),
    ("subscribe_folder", "SubscribeFolder", [
        "connection:C folder_name:s", "folder_name:s",]),
    ("undelete_message", "UndeleteMessage", [
        "connection:C sequence_number:i", "connection:C unique_id:s", "sequence_number:i", "unique_id:s",
        "connection:C sequence_number:i modification_sequence:l", "connection:C unique_id:s modification_sequence:l",
        "sequence_number:i modification_sequence:l", "unique_id:s modification_sequence:l",]),
    ("unselect_folder", "UnselectFolder", [
        "connection:C", "", "connection:C do_not_expunge:b", "do_not_expunge:b",]),
    ("unsubscribe_folder", "UnsubscribeFolder", [
        "connection:C folder_name:s", "folder_name:s",]),
    ("validate_credentials", "ValidateCredentials", [
        "connection:C", "",]),
    ("list_attachments", "ListAttachments", [
        "sequence_number:i",]),
    ("restore", "Restore", [
        "pst:W settings:Z",]),
]

PROPERTIES = [
    ("delimiter", "Delimiter", "s", True), ("auto_commit", "AutoCommit", "b", True),
    ("read_only", "ReadOnly", "b", True), ("gm_ext_1_supported", "GmExt1Supported", "b", True),
    ("thread_algorithms", "ThreadAlgorithms", "strings", False), ("thread_supported", "ThreadSupported", "b", True),
    ("sort_supported", "SortSupported", "b", True), ("quota_supported", "QuotaSupported", "b", True),
    ("extended_list_supported", "ExtendedListSupported", "b", True),
    ("special_use_supported", "SpecialUseSupported", "b", True), ("id_supported", "IdSupported", "b", True),
    ("namespace_supported", "NamespaceSupported", "b", True), ("unselect_supported", "UnselectSupported", "b", True),
    ("sasl_ir_supported", "SaslIrSupported", "b", True), ("move_supported", "MoveSupported", "b", True),
    ("condstore_supported", "CondstoreSupported", "b", True), ("qresync_supported", "QresyncSupported", "b", True),
    ("annotate_supported", "AnnotateSupported", "b", True), ("uid_plus_supported", "UidPlusSupported", "b", True),
    ("enable_supported", "EnableSupported", "b", True), ("children_supported", "ChildrenSupported", "b", True),
    ("e_search_supported", "ESearchSupported", "b", True), ("compress_supported", "CompressSupported", "b", True),
    ("server_supported_compression", "ServerSupportedCompression", "compression", False),
    ("exchange_id_automatically", "ExchangeIdAutomatically", "b", True),
    ("client_identification_info", "ClientIdentificationInfo", "ImapIdentificationInfo", True),
    ("server_identification_info", "ServerIdentificationInfo", "ImapIdentificationInfo", False),
    ("mailbox_info", "MailboxInfo", "ImapMailboxInfo", False), ("default_port", "DefaultPort", "i", False),
    ("current_folder", "CurrentFolder", "ImapFolderInfo", True),
    ("allowed_authentication", "AllowedAuthentication", "auth", True),
    ("supported_authentication", "SupportedAuthentication", "auth", False),
]


KIND2 = "<python kind 2>"


def samples(flags):
    """A value of each kind and how .NET shows it."""
    return {
        "C": (None, "null"), "i": (7, "7"), "l": (2 ** 40, "1099511627776"), "b": (True, "true"), "s": ("s", "'s'"),
        "F": (flags, SHOWN_FLAGS), "S": (["a"], KIND2), "N": ([1], KIND2), "M": ([], KIND2), "G": ([], KIND2),
        "m": (None, "null"), "L": (imap.ImapListFields.MAIN, "1"), "Q": (None, "null"), "B": (None, "null"),
        "O": (None, "null"), "P": (None, "null"), "I": (None, "null"), "T": (io.BytesIO(b"m"), STREAM),
        "X": ([], "null"), "n": (False, "false"), "R": (imap.ListFoldersOptions.REMOTE, "2"),
        "E": (imap.ListFoldersReturnOptions.CHILDREN, "2"), "K": (None, "null"), "U": (None, "null"),
        "D": (None, "null"), "Z": (None, "null"), "W": (None, "null"), "A": (["a"], KIND2),
    }


def new_flags():
    return write_new("Kavrin.Email.Clients.Imap.ImapMessageFlags")


class ImapClientTestCase(Dispatch):
    def setUp(self):
        super().setUp()
        self.client = C()
        self.flags = new_flags()

    def tearDown(self):
        del self.client, self.flags
        self.assertHandlesBack()

    def binds(self, method, cases):
        """cases: (args, kwargs, the entry line .NET receives)."""
        self.assertCalls(getattr(self.client, method), [(a, k, c(line)) for a, k, line in cases])

    def none_binds(self, method, args, count, kwargs=None):
        """No attempt parses: TypeError with one message per attempt; returns the messages."""
        clear_call_log()
        with self.assertRaises(TypeError) as cm:
            getattr(self.client, method)(*args, **(kwargs or {}))
        self.assertEqual(call_log(), [])
        messages = cm.exception.args[0]
        self.assertIsInstance(messages, list)
        self.assertEqual(len(messages), count)
        return messages


class ShapeTests(ImapClientTestCase):
    def test_tables_and_markers(self):
        self.assertEqual(C.__bases__, (clients.EmailClient,))
        self.assertEqual(vars(C)["_additional_interfaces"], {imap.IAsyncImapClient, email._wrpgen._interop._IDisposableWrapper})
        self.assertEqual(vars(C)["_implicit_interfaces"], vars(C)["_additional_interfaces"])
        self.assertEqual(own_names(C), ["__enter__", "__exit__"] + [m for m, _, _ in ATTEMPTS] + [
            "get_type", "set_default_folder"] + CAST_METHODS[1:] + [p for p, _, _, _ in PROPERTIES] + ["default_folder"])
        self.assertEqual((len(ATTEMPTS), sum(len(a) for _, _, a in ATTEMPTS)), (46, 328))
        self.assertEqual((len(PROPERTIES), sum(w for _, _, _, w in PROPERTIES)), (32, 26))
        # its own noop, validate_credentials and default_port shadow EmailClient's
        for name in ("noop", "validate_credentials", "default_port"):
            self.assertIsNot(getattr(C, name), getattr(clients.EmailClient, name))
        self.assertIs(C.host, clients.EmailClient.host)

    def test_every_attempt_binds_by_its_keywords(self):
        values = samples(self.flags)
        for method, dotnet, attempts in ATTEMPTS:
            for number, attempt in enumerate(attempts):
                params = [p.split(":") for p in attempt.split()]
                kwargs = {k: values[kind][0] for k, kind in params}
                with self.subTest(method=method, attempt=number + 1):
                    clear_call_log()
                    getattr(self.client, method)(**kwargs)
                    self.assertEqual(call_log(), [c("call_%03d_%s(%s)" % (number, dotnet, ",".join(
                        values[kind][1] for _, kind in params)))])

    def test_unknown_keyword_fails_every_attempt(self):
        for method, _, attempts in ATTEMPTS:
            with self.subTest(method):
                clear_call_log()
                with self.assertRaises(TypeError) as cm:
                    getattr(self.client, method)(no_such_keyword=1)
                if len(attempts) == 1:   # one form: the parser's own error
                    self.assertIsInstance(cm.exception.args[0], str)
                else:
                    self.assertEqual(len(cm.exception.args[0]), len(attempts))
                self.assertEqual(call_log(), [])


class ConstructionTests(Dispatch):
    def test_the_seventeen_constructor_attempts(self):
        tp = token_provider()
        shown = "#Kavrin.Email.Clients.TokenProvider"
        self.assertCalls(C, [
            ((), {}, c("ctor_000_ImapClient()")),
            (("h",), {}, c("ctor_001_ImapClient('h')")),
            (("h", S.SSL_AUTO), {}, c("ctor_002_ImapClient('h',6)")),
            (("h", 143), {}, c("ctor_003_ImapClient('h',143)")),
            (("h", 993, S.SSL_IMPLICIT), {}, c("ctor_004_ImapClient('h',993,4)")),
            (("h", "u", "p"), {}, c("ctor_005_ImapClient('h','u','p')")),
            (("h", "u", None), {}, c("ctor_005_ImapClient('h','u',null)")),   # a null password, not a token provider
            (("h", "u", "p", S.SSL_EXPLICIT), {}, c("ctor_006_ImapClient('h','u','p',2)")),
            (("h", 993, "u", "p"), {}, c("ctor_007_ImapClient('h',993,'u','p')")),
            (("h", 993, "u", "p", S.AUTO), {}, c("ctor_008_ImapClient('h',993,'u','p',7)")),
            (("h", "u", "t", True), {}, c("ctor_009_ImapClient('h','u','t',true)")),
            (("h", "u", "t", False, S.NONE), {}, c("ctor_010_ImapClient('h','u','t',false,1)")),
            (("h", 993, "u", "t", True), {}, c("ctor_011_ImapClient('h',993,'u','t',true)")),
            (("h", 993, "u", "t", True, S.AUTO), {}, c("ctor_012_ImapClient('h',993,'u','t',true,7)")),
            (("h", "u", tp), {}, c("ctor_013_ImapClient('h','u',%s)" % shown)),
            (("h", "u", tp, S.AUTO), {}, c("ctor_014_ImapClient('h','u',%s,7)" % shown)),
            (("h", 993, "u", tp), {}, c("ctor_015_ImapClient('h',993,'u',%s)" % shown)),
            (("h", 993, "u", tp, S.SSL_AUTO), {}, c("ctor_016_ImapClient('h',993,'u',%s,6)" % shown)),
            ((), {"host": "h", "port": 993, "security_options": S.AUTO}, c("ctor_004_ImapClient('h',993,7)")),
            ((), {"host": "h", "token_provider": tp, "username": "u"}, c("ctor_013_ImapClient('h','u',%s)" % shown)),
            ((), {"host": "h", "username": "u", "auth_info": "t", "use_o_auth": True},
             c("ctor_009_ImapClient('h','u','t',true)")),
        ])
        # a plain int is no SecurityOptions member: every attempt fails
        self.assertNoAttempt(C, ("h", 993, 1), [at_most(0, 3), at_most(1, 3), at_most(2, 3), at_most(2, 3),
                                                "can't build SecurityOptions value from 'int'"] + [STRING % "int"] * 12)
        for args in (("h", True), ("h", "u", "t", 1)):
            with self.assertRaises(TypeError) as cm:
                C(*args)
            self.assertEqual(len(cm.exception.args[0]), 17)
        del tp
        self.assertHandlesBack()

    def test_constructor_failing_in_dotnet(self):
        fail_next(c("ctor_007_ImapClient"))
        with self.assertRaises(RuntimeError) as cm:
            C("h", 993, "u", "p")
        self.assertEqual(str(cm.exception), PROXY_ERROR)
        self.assertEqual(call_log(), [c("ctor_007_ImapClient('h',993,'u','p')")])
        self.assertHandlesBack()

    def test_default_folder(self):
        client = C()
        script(c("getsa_DefaultFolder"), "INBOX")
        self.assertEqual(C.default_folder, "INBOX")
        script(c("getsa_DefaultFolder"), "Archive")
        self.assertEqual(client.default_folder, "Archive")
        clear_call_log()
        self.assertIsNone(C.set_default_folder("Sent"))
        client.set_default_folder(None)
        self.assertEqual(call_log(), [c("setsa_DefaultFolder('Sent')"), c("setsa_DefaultFolder(null)")])
        clear_call_log()
        with self.assertRaises(TypeError) as cm:
            C.set_default_folder(5)
        self.assertEqual(str(cm.exception), STRING % "int")
        with self.assertRaises(TypeError):
            C.default_folder = "x"
        self.assertEqual(call_log(), [])
        del client
        self.assertHandlesBack()

    def test_context_manager_casts_and_the_asynchronous_interface(self):
        client = C()
        self.assertDisposes(client, "Kavrin.Email.Clients.Imap.ImapClient.Dispose()")
        clear_call_log()
        with self.assertRaises(KeyError):
            with client:
                raise KeyError("x")
        self.assertEqual(call_log(), ["Kavrin.Email.Clients.Imap.ImapClient.Dispose()"])
        fail_next("ObjectHost.Dispose")       # a failing Dispose is raised instead
        with self.assertRaises(RuntimeError) as cm:
            with client:
                pass
        self.assertEqual(str(cm.exception), PROXY_ERROR)
        with self.assertRaises(TypeError):    # not a base type
            type("Derived", (C,), {})
        I = imap.IAsyncImapClient
        self.assertEqual(own_names(I), CAST_METHODS)
        with self.assertRaises(TypeError) as cm:
            I()
        self.assertEqual(str(cm.exception), NO_CONSTRUCTOR)
        async_client = I._cast_to(client).value
        self.assertIs(type(async_client), I)
        self.assertTrue(I._is_assignable(client))
        self.assertFixedReinterpret((I,), client)
        self.assertIs(type(C._cast_to(async_client).value), C)
        self.assertIs(type(write_new("Kavrin.Email.Clients.Imap.ImapClient")), C)
        del client, async_client
        self.assertHandlesBack()


class MessageTests(ImapClientTestCase):
    def test_listing_and_fetching(self):
        self.binds("list_messages", [
            ((), {}, "call_012_ListMessages()"),
            (("INBOX",), {}, "call_015_ListMessages('INBOX')"),        # a str is a folder name, never a set
            ((), {"folder_name": "INBOX"}, "call_015_ListMessages('INBOX')"),
            ((5,), {}, "call_018_ListMessages(5)"),
            ((), {"max_number_of_messages": 5}, "call_026_ListMessages(5)"),
            ((None,), {}, "call_007_ListMessages(null)"),
            ((True,), {}, "call_014_ListMessages(true)"),
            ((), {"query": None}, "call_022_ListMessages(null)"),
            ((["x-gm-labels"],), {}, "call_013_ListMessages(%s)" % KIND2),
            (("INBOX", ["17"]), {}, "call_002_ListMessages('INBOX',%s)" % KIND2),
            (("INBOX", [17]), {}, "call_002_ListMessages('INBOX',%s)" % KIND2),
            (("INBOX", True), {}, "call_016_ListMessages('INBOX',true)"),
            (("INBOX", imap.ImapListFields.ID_ONLY, 10), {}, "call_000_ListMessages('INBOX',0,10)"),
        ])
        self.none_binds("list_messages", ("INBOX", 5), 27)
        self.binds("fetch_message", [
            ((1,), {}, "call_002_FetchMessage(1)"), ((1, True), {}, "call_003_FetchMessage(1,true)"),
            (("u",), {}, "call_005_FetchMessage('u')"), ((None,), {}, "call_005_FetchMessage(null)"),
            ((None, 1, False), {}, "call_001_FetchMessage(null,1,false)")])
        self.binds("fetch_messages", [
            (([1, 2],), {}, "call_000_FetchMessages(%s)" % KIND2), (([], ), {}, "call_000_FetchMessages(%s)" % KIND2),
            ((), {"uids": ["a"]}, "call_001_FetchMessages(%s)" % KIND2)])
        self.assertEqual(self.none_binds("fetch_messages", ("ab",), 4)[:2], [ENUMERABLE % "str"] * 2)
        self.binds("list_message", [
            ((3,), {}, "call_003_ListMessage(3)"), (("u",), {}, "call_006_ListMessage('u')"),
            ((3, ["f"]), {}, "call_002_ListMessage(3,%s)" % KIND2), ((None, "u"), {}, "call_005_ListMessage(null,'u')")])
        self.none_binds("list_message", (True,), 8)
        self.binds("list_messages_by_page", [
            ((5, None), {}, "call_000_ListMessagesByPage(5,null)"), ((None, None), {}, "call_002_ListMessagesByPage(null,null)"),
            ((5, 2, None), {}, "call_001_ListMessagesByPage(5,2,null)")])
        self.binds("fetch_attachment", [((1, "a.txt"), {}, "call_001_FetchAttachment(1,'a.txt')")])
        self.binds("list_attachments", [((1,), {}, "call_000_ListAttachments(1)")])
        with self.assertRaises(TypeError) as cm:
            self.client.list_attachments("x")
        self.assertEqual(cm.exception.args, (INT32 % "str",))

    def test_saving(self):
        stream = io.BytesIO()
        self.binds("save_message", [
            ((1, "f.eml"), {}, "call_007_SaveMessage(1,'f.eml')"), (("u", "f.eml"), {}, "call_006_SaveMessage('u','f.eml')"),
            ((1, stream), {}, "call_004_SaveMessage(1,%s)" % STREAM), (("u", stream), {}, "call_005_SaveMessage('u',%s)" % STREAM),
            ((None, 1, stream), {}, "call_000_SaveMessage(null,1,%s)" % STREAM)])
        self.none_binds("save_message", (1, io.StringIO("text")), 8)

    def test_appending_copying_and_moving(self):
        message = email.MailMessage()
        self.binds("append_message", [
            ((None,), {}, "call_004_AppendMessage(null)"), ((message,), {}, "call_004_AppendMessage(#Kavrin.Email.MailMessage)"),
            (("INBOX", message), {}, "call_005_AppendMessage('INBOX',#Kavrin.Email.MailMessage)"),
            ((), {"file_name": "m.eml"}, "call_006_AppendMessage('m.eml')")])
        self.binds("append_messages", [
            (([message],), {}, "call_002_AppendMessages(%s)" % KIND2), ((None,), {}, "call_002_AppendMessages(null)"),
            (("INBOX", [message]), {}, "call_003_AppendMessages('INBOX',%s)" % KIND2)])
        # a MailMessage is itself an enumerable of MailMessage (its interface set says so)
        self.binds("append_messages", [((message,), {}, "call_002_AppendMessages(#Kavrin.Email.MailMessage)")])
        self.none_binds("append_messages", (1,), 4)
        self.binds("copy_message", [
            ((5, "Archive"), {}, "call_002_CopyMessage(5,'Archive')"), (("5", "Archive"), {}, "call_003_CopyMessage('5','Archive')"),
            ((None, "Archive"), {}, "call_003_CopyMessage(null,'Archive')"),
            ((), {"folder_name": "Archive", "unique_id": "17"}, "call_003_CopyMessage('17','Archive')")])
        messages = self.none_binds("copy_message", (2 ** 32 + 5, "Archive"), 4)
        self.assertEqual(messages[2:], ["value too big to convert to 'Int32'", STRING % "int"])
        self.binds("copy_messages", [
            ((1, 5, "Archive"), {}, "call_001_CopyMessages(1,5,'Archive')"),
            (("1", "5", "Archive"), {}, "call_003_CopyMessages('1','5','Archive')"),
            ((["17", "18"], "Archive"), {}, "call_006_CopyMessages(%s,'Archive')" % KIND2),
            ((), {"uid_set": ["17"], "folder_name": "Archive"}, "call_008_CopyMessages(%s,'Archive')" % KIND2),
            ((), {"message_info_set": [], "folder_name": "A"}, "call_010_CopyMessages(%s,'A')" % KIND2),
            (([1], "A", True), {}, "call_004_CopyMessages(%s,'A',true)" % KIND2)])
        self.none_binds("copy_messages", ("17", "Archive"), 11)     # a str is no set of sequence numbers
        self.binds("move_message", [
            ((5, "Archive"), {}, "call_006_MoveMessage(5,'Archive')"), (("5", "Archive"), {}, "call_007_MoveMessage('5','Archive')"),
            ((5, "Archive", True), {}, "call_002_MoveMessage(5,'Archive',true)"),
            ((None, 5, "Archive"), {}, "call_004_MoveMessage(null,5,'Archive')")])
        self.assertEqual(self.none_binds("move_message", (5, "Archive", 1), 8), [
            ICONN % "int", ICONN % "int", BOOL % "int", STRING % "int", ICONN % "int", ICONN % "int",
            at_most(2, 3), at_most(2, 3)])
        self.binds("move_messages", [
            ((1, 5, "A"), {}, "call_003_MoveMessages(1,5,'A')"), (("1", "5", "A", False), {}, "call_009_MoveMessages('1','5','A',false)"),
            ((["17"], "A"), {}, "call_007_MoveMessages(%s,'A')" % KIND2),
            ((["17"], "A", True), {}, "call_005_MoveMessages(%s,'A',true)" % KIND2),
            ((None, ["17"], "A"), {}, "call_006_MoveMessages(null,%s,'A')" % KIND2),
            ((), {"uid_set": ["17"], "folder_name": "A"}, "call_015_MoveMessages(%s,'A')" % KIND2)])
        del message

    def test_wrapped_dotnet_sets_bind_by_their_element_type(self):
        # a .NET List<int> passes the int-set converters only (.NET is asked), a List<string> the str-set ones
        ints = probe.wrap_collection(probe.new_generic_collection(1, [1]), email._wrpgen._interop._IterableWrapper)
        strs = probe.wrap_collection(probe.new_generic_collection(0, ["a"]), email._wrpgen._interop._IterableWrapper)
        f = self.flags
        for call, line in (
                (lambda: self.client.add_message_flags(ints, f), "call_017_AddMessageFlags(#List<Int32>,%s)" % SHOWN_FLAGS),
                (lambda: self.client.add_message_flags(strs, f), "call_016_AddMessageFlags(#List<String>,%s)" % SHOWN_FLAGS),
                (lambda: self.client.remove_message_flags(None, ints, f, 5),
                 "call_023_RemoveMessageFlags(null,#List<Int32>,%s,5)" % SHOWN_FLAGS),
                (lambda: self.client.delete_messages(strs), "call_003_DeleteMessages(#List<String>)"),
                (lambda: self.client.copy_messages(strs, "A"), "call_008_CopyMessages(#List<String>,'A')"),
                (lambda: self.client.append_messages(email.MailMessageCollection()),
                 "call_002_AppendMessages(#Kavrin.Email.MailMessageCollection)")):
            with self.subTest(line):
                clear_call_log()
                call()
                shown = [re.sub(r"System\.Collections\.Generic\.List`1\[\[System\.(\w+), [^\]]*\]\]", r"List<\1>", l)
                         for l in call_log()]
                self.assertEqual(shown[-1], c(line))
        del ints, strs

    def test_message_flags(self):
        f = self.flags
        for method, dotnet in (("add_message_flags", "AddMessageFlags"), ("remove_message_flags", "RemoveMessageFlags")):
            self.binds(method, [
                ((12, f), {}, "call_002_%s(12,%s)" % (dotnet, SHOWN_FLAGS)),
                (("12", f), {}, "call_003_%s('12',%s)" % (dotnet, SHOWN_FLAGS)),
                ((None, f), {}, "call_003_%s(null,%s)" % (dotnet, SHOWN_FLAGS)),
                ((None, 12, None), {}, "call_000_%s(null,12,null)" % dotnet),
                ((3, 9, f), {}, "call_009_%s(3,9,%s)" % (dotnet, SHOWN_FLAGS)),
                (("3", "9", f), {}, "call_008_%s('3','9',%s)" % (dotnet, SHOWN_FLAGS)),
                ((3, f, 77), {}, "call_006_%s(3,%s,77)" % (dotnet, SHOWN_FLAGS)),
                (([1, 2, 3], f), {}, "call_016_%s(%s,%s)" % (dotnet, KIND2, SHOWN_FLAGS)),
                ((), {"sequence_set": [1, 2, 3], "flags": f}, "call_017_%s(%s,%s)" % (dotnet, KIND2, SHOWN_FLAGS)),
                ((), {"message_info_set": (), "flags": f}, "call_024_%s(%s,%s)" % (dotnet, KIND2, SHOWN_FLAGS)),
                ((), {"connection": None, "unique_id": "7", "flags": f, "modification_sequence": 12},
                 "call_005_%s(null,'7',%s,12)" % (dotnet, SHOWN_FLAGS))])
        self.binds("change_message_flags", [
            ((12, f), {}, "call_001_ChangeMessageFlags(12,%s)" % SHOWN_FLAGS),
            ((None, f), {}, "call_000_ChangeMessageFlags(null,%s)" % SHOWN_FLAGS),
            ((), {"connection": None, "unique_id": "7", "flags": f, "modification_sequence": 12},
             "call_006_ChangeMessageFlags(null,'7',%s,12)" % SHOWN_FLAGS)])
        for method in ("add_message_flags", "change_message_flags", "remove_message_flags"):
            with self.subTest(method):
                messages = self.none_binds(method, (), 28)
                self.assertEqual(messages[0], missing("connection" if method != "change_message_flags" else "unique_id", 1))
                self.none_binds(method, (True, f), 28)
                self.none_binds(method, (1, f, True), 28)
                self.assertEqual(self.none_binds(method, ("12", "flags"), 28)[3 if method != "change_message_flags" else 0],
                                 FLAGS % "str")
                self.none_binds(method, (1, f, 2 ** 63), 28)
                # a str is never a set of UIDs, not even by keyword
                self.none_binds(method, (), 28, {"uid_set": "4:9", "flags": f})

    def test_deleting_and_restoring(self):
        conn = connection()
        self.binds("delete_message", [
            ((5,), {}, "call_002_DeleteMessage(5)"), (("5",), {}, "call_003_DeleteMessage('5')"),
            ((5, 7), {}, "call_006_DeleteMessage(5,7)"), (("5", 7), {}, "call_007_DeleteMessage('5',7)"),
            (("5", True), {}, "call_008_DeleteMessage('5',true)")])
        self.none_binds("delete_message", (5, True), 12)
        self.assertEqual(self.none_binds("delete_message", (2 ** 32 + 5,), 12)[2:4], [
            "value too big to convert to 'Int32'", STRING % "int"])
        self.binds("undelete_message", [
            ((5,), {}, "call_002_UndeleteMessage(5)"), (("5",), {}, "call_003_UndeleteMessage('5')"),
            ((None, "5", 7), {}, "call_005_UndeleteMessage(null,'5',7)")])
        self.binds("delete_messages", [
            ((1, 5), {}, "call_014_DeleteMessages(1,5)"), (("1", "5"), {}, "call_015_DeleteMessages('1','5')"),
            (("1", "5", True), {}, "call_020_DeleteMessages('1','5',true)"),
            ((None, "1", "5", 7, True), {}, "call_023_DeleteMessages(null,'1','5',7,true)"),
            (([1, 2],), {}, "call_002_DeleteMessages(%s)" % KIND2), (([1, 2], 7), {}, "call_006_DeleteMessages(%s,7)" % KIND2),
            ((["17", "18"], True), {}, "call_008_DeleteMessages(%s,true)" % KIND2),
            ((), {"uid_set": ["17", "18"]}, "call_003_DeleteMessages(%s)" % KIND2),
            ((), {"message_info_set": []}, "call_025_DeleteMessages(%s)" % KIND2),
            ((None, [1], -2 ** 63), {}, "call_004_DeleteMessages(null,%s,-9223372036854775808)" % KIND2)])
        # a str is never a set of UIDs: it deletes nothing
        self.none_binds("delete_messages", ("17", True), 32)
        self.none_binds("delete_messages", (), 32, {"uid_set": "17"})
        self.none_binds("delete_messages", ([1], True, True), 32)
        self.binds("commit_deletes", [
            ((), {}, "call_002_CommitDeletes()"), ((5,), {}, "call_003_CommitDeletes(5)"),
            ((None, 5), {}, "call_001_CommitDeletes(null,5)"), ((None,), {}, "call_000_CommitDeletes(null)"),
            (("17",), {}, "call_005_CommitDeletes('17')"), ((conn, "17"), {}, "call_008_CommitDeletes(%s,'17')" % CONN),
            (("17", "19"), {}, "call_006_CommitDeletes('17','19')"),
            ((None, "17"), {}, "call_006_CommitDeletes(null,'17')"),     # None is a str too: a UID range
            ((conn, "17", "19"), {}, "call_009_CommitDeletes(%s,'17','19')" % CONN),
            ((), {"unique_id": "17"}, "call_005_CommitDeletes('17')"),
            ((None,), {"unique_id": "17"}, "call_008_CommitDeletes(null,'17')"),
            ((["17", "18"],), {}, "call_004_CommitDeletes(%s)" % KIND2),
            ((conn, ["17", "18"]), {}, "call_007_CommitDeletes(%s,%s)" % (CONN, KIND2))])
        del conn
        self.none_binds("commit_deletes", (True,), 10)


class FolderTests(ImapClientTestCase):
    def test_dispatch(self):
        self.binds("list_folders", [
            ((None,), {}, "call_000_ListFolders(null)"), (("p",), {}, "call_004_ListFolders('p')"),
            ((True,), {}, "call_005_ListFolders(true)"), ((None, True), {}, "call_002_ListFolders(null,true)"),
            ((), {}, "call_003_ListFolders()"),
            (("p", True, imap.ListFoldersOptions.SUBSCRIBED | imap.ListFoldersOptions.RECURSIVE_MATCH,
              imap.ListFoldersReturnOptions.NONE), {}, "call_008_ListFolders('p',true,5,0)")])
        self.none_binds("list_folders", ("p", True, 1, 1), 10)
        self.binds("select_folder", [
            (("x", None), {}, "call_003_SelectFolder('x',null)"), (("x", True), {}, "call_003_SelectFolder('x',true)"),
            (("x",), {}, "call_002_SelectFolder('x')"), ((None, "x", False), {}, "call_001_SelectFolder(null,'x',false)")])
        self.assertEqual(self.none_binds("select_folder", ("x", 1), 4)[3], BOOL % "int")
        self.binds("unselect_folder", [((True,), {}, "call_003_UnselectFolder(true)"), ((), {}, "call_001_UnselectFolder()")])
        self.binds("move_folder", [(("Parent", "Child"), {}, "call_000_MoveFolder('Parent','Child')")])
        self.binds("create_folder", [
            ((None,), {}, "call_001_CreateFolder(null)"), ((), {"folder_name": "x"}, "call_001_CreateFolder('x')")])
        self.binds("exist_folder", [((None, "x"), {}, "call_002_ExistFolder(null,'x')")])
        messages = self.none_binds("exist_folder", ("x", ("a",)), 4)
        self.assertEqual(messages[1], "argument should be empty list or list contains default value, not 'tuple'")
        self.assertEqual(self.none_binds("create_folder", (1,), 2)[1], STRING % "int")

    def test_exist_folder_out_list(self):
        info = []
        script(c("call_001_ExistFolder"), "true")
        self.assertIs(self.client.exist_folder("x", info), True)
        self.assertEqual(len(info), 1)
        self.assertIsNone(info[0])            # .NET gave no folder information
        given = write_new("Kavrin.Email.Clients.Imap.ImapFolderInfo")
        holder = [given, "rest"]
        script(c("call_001_ExistFolder/folderInfo"), "new")
        clear_call_log()
        self.assertIs(self.client.exist_folder("x", holder), False)
        self.assertEqual(call_log(), [c("call_001_ExistFolder('x',#Kavrin.Email.Clients.Imap.ImapFolderInfo)")])
        self.assertIs(type(holder[0]), imap.ImapFolderInfo)
        self.assertIsNot(holder[0], given)
        self.assertEqual(holder[1], "rest")
        # a failed call leaves the list as it was
        before = list(holder)
        fail_next(c("call_003_ExistFolder"))
        with self.assertRaises(RuntimeError):
            self.client.exist_folder(None, "x", holder)
        self.assertEqual(holder, before)
        del info, given, holder, before


class SessionTests(ImapClientTestCase):
    def test_dispatch(self):
        for method, dotnet in (("noop", "Noop"), ("request_checkpoint", "RequestCheckpoint"),
                               ("validate_credentials", "ValidateCredentials")):
            self.binds(method, [((None,), {}, "call_000_%s(null)" % dotnet), ((), {}, "call_001_%s()" % dotnet)])
        self.binds("get_namespaces", [((), {}, "call_000_GetNamespaces()"), ((None,), {}, "call_001_GetNamespaces(null)")])
        self.binds("introduce_client", [
            ((None,), {}, "call_001_IntroduceClient(null)"),
            ((), {"client_identification_info": None}, "call_002_IntroduceClient(null)")])
        self.binds("stop_monitoring", [(("f",), {}, "call_000_StopMonitoring('f')"), ((), {}, "call_001_StopMonitoring()")])
        self.binds("backup", [
            ((None, None, None), {}, "call_002_Backup(null,null,null)"),
            ((None, io.BytesIO(), None), {}, "call_003_Backup(null,%s,null)" % STREAM)])
        folder = write_new("Kavrin.Email.Clients.Imap.ImapFolderInfo")
        self.assertEqual(self.none_binds("backup", ([folder], "f", None), 4)[2],
                         "can't build ImapFolderInfoCollection value from 'list'")
        self.binds("client_capabilities", [
            ((["X-A"],), {}, "call_000_ClientCapabilities(%s)" % KIND2),
            ((("X-A",),), {}, "call_000_ClientCapabilities(<python kind 3>)")])
        self.assertEqual(self.none_binds("client_capabilities", ("X-A",), 2)[0], "can't build Array value from 'str'")
        self.binds("set_quota", [(("r", "n", 5), {}, "call_001_SetQuota('r','n',5)")])
        self.none_binds("set_quota", ("r", "n", True), 2)
        self.binds("restore", [((None, None), {}, "call_000_Restore(null,null)")])
        with self.assertRaises(TypeError) as cm:
            self.client.restore(None)
        self.assertEqual(cm.exception.args, (missing("settings", 2),))
        with self.assertRaises(TypeError) as cm:
            self.client.restore(1, None)
        self.assertEqual(cm.exception.args, ("can't build PersonalStorage value from 'int'",))
        del folder


class ResultTests(ImapClientTestCase):
    def test_wrapped_results(self):
        cl = self.client
        generic = email._wrpgen._generic
        for entry, call, cls in (
                ("call_002_FetchMessage", lambda: cl.fetch_message(1), email.MailMessage),
                ("call_001_FetchAttachment", lambda: cl.fetch_attachment(1, "a"), email.Attachment),
                ("call_003_ListMessage", lambda: cl.list_message(1), imap.ImapMessageInfo),
                ("call_012_ListMessages", lambda: cl.list_messages(), imap.ImapMessageInfoCollection),
                ("call_000_ListMessagesByPage", lambda: cl.list_messages_by_page(1, None), imap.ImapPageInfo),
                ("call_000_ListAttachments", lambda: cl.list_attachments(1), imap.ImapAttachmentInfoCollection),
                ("call_002_AppendMessages", lambda: cl.append_messages([]), imap.AppendMessagesResult),
                ("call_003_ListFolders", lambda: cl.list_folders(), imap.ImapFolderInfoCollection),
                ("call_001_GetFolderInfo", lambda: cl.get_folder_info("x"), imap.ImapFolderInfo),
                ("call_000_IntroduceClient", lambda: cl.introduce_client(), imap.ImapIdentificationInfo),
                ("call_000_GetNamespaces", lambda: cl.get_namespaces(), generic._ArrayWrapper_B3517B98),
                ("call_001_GetQuota", lambda: cl.get_quota("r"), generic._ArrayWrapper_B624088E),
                ("call_001_GetQuotaRoot", lambda: cl.get_quota_root("m"), generic._ArrayWrapper_5889DEF1),
                ("call_001_SetQuota", lambda: cl.set_quota("r", "n", 1), generic._ArrayWrapper_B624088E),
                ("call_000_ClientCapabilities", lambda: cl.client_capabilities(["a"]), generic._ArrayWrapper_CBE911FC),
                ("call_000_GetMessageThreads", lambda: cl.get_message_threads(None), generic._ListWrapper_813FBDB1),
                ("call_000_SortMessageThreads", lambda: cl.sort_message_threads(None), generic._ListWrapper_813FBDB1),
                ("call_000_FetchMessages", lambda: cl.fetch_messages([1]), generic._IListWrapper_B80952C0)):
            with self.subTest(entry):
                script(c(entry), "new")
                self.assertIs(type(call()), cls)
                self.assertIsNone(call())         # a null handle
        # the message list by its run-time type where that implements it
        script(c("call_000_FetchMessages"), "new:Kavrin.Email.MailMessageCollection")
        self.assertIs(type(cl.fetch_messages([1])), email.MailMessageCollection)

    def test_plain_results(self):
        cl = self.client
        script(c("call_001_ExistFolder"), "true")
        self.assertIs(cl.exist_folder("x", []), True)
        self.assertIs(cl.exist_folder("x"), False)
        script(c("call_001_ValidateCredentials"), "true")
        self.assertIs(cl.validate_credentials(), True)
        # the append, copy and move entries hand back their own Python object
        for entry, call in (("call_004_AppendMessage", lambda: cl.append_message(None)),
                            ("call_003_CopyMessage", lambda: cl.copy_message("1", "A")),
                            ("call_006_MoveMessage", lambda: cl.move_message(1, "A"))):
            script(c(entry), "str:17")
            self.assertEqual(call(), "17")
            script(c(entry), "int:5")
            self.assertEqual(call(), 5)
            self.assertIsNone(call())
        for call in (lambda: cl.delete_message(1), lambda: cl.add_message_flags(1, None), lambda: cl.select_folder("x")):
            self.assertIsNone(call())

    def test_dotnet_failure_of_the_bound_attempt_is_final(self):
        fail_next(c("call_002_AddMessageFlags"))
        clear_call_log()
        with self.assertRaises(RuntimeError) as cm:
            self.client.add_message_flags(1, self.flags)
        self.assertEqual(str(cm.exception), PROXY_ERROR)
        self.assertEqual(call_log(), [c("call_002_AddMessageFlags(1,%s)" % SHOWN_FLAGS)])


class PropertyTests(ImapClientTestCase):
    def test_values_cross_both_ways(self):
        cl = self.client
        clear_call_log()
        for name, dotnet, kind, writable in PROPERTIES:
            if kind == "b":
                setattr(cl, name, True)
                setattr(cl, name, False)
        cl.delimiter = "/"
        cl.delimiter = None
        cl.allowed_authentication = A.LOGIN | A.IMAP_LOGIN
        cl.current_folder = None
        cl.client_identification_info = None
        self.assertEqual(call_log(), [c("set_%s(%s)" % (d, v)) for _, d, k, _ in PROPERTIES if k == "b"
                                      for v in ("true", "false")] + [
            c("set_Delimiter('/')"), c("set_Delimiter(null)"), c("set_AllowedAuthentication(268435457)"),
            c("set_CurrentFolder(null)"), c("set_ClientIdentificationInfo(null)")])
        script(c("get_ReadOnly"), "true")
        self.assertIs(cl.read_only, True)
        self.assertIs(cl.auto_commit, False)
        script(c("get_Delimiter"), ".")
        self.assertEqual(cl.delimiter, ".")
        script(c("get_DefaultPort"), "143")
        self.assertEqual(cl.default_port, 143)
        script(c("get_ServerSupportedCompression"), "1")
        self.assertIs(cl.server_supported_compression, clients.CompressionType.DEFLATE)
        script(c("get_AllowedAuthentication"), str(1 | 268435456))
        got = cl.allowed_authentication
        self.assertIs(type(got), A)
        self.assertEqual(got, A.LOGIN | A.IMAP_LOGIN)
        script(c("get_SupportedAuthentication"), "8")
        self.assertIs(cl.supported_authentication, A.PLAIN)
        self.assertIsNone(cl.thread_algorithms)
        script(c("get_ThreadAlgorithms"), "new")
        self.assertIs(type(cl.thread_algorithms), email._wrpgen._generic._ArrayWrapper_CBE911FC)
        for name, dotnet, cls in (("current_folder", "CurrentFolder", imap.ImapFolderInfo),
                                  ("client_identification_info", "ClientIdentificationInfo", imap.ImapIdentificationInfo),
                                  ("server_identification_info", "ServerIdentificationInfo", imap.ImapIdentificationInfo),
                                  ("mailbox_info", "MailboxInfo", imap.ImapMailboxInfo)):
            self.assertIsNone(getattr(cl, name))
            script(c("get_" + dotnet), "new")
            script(c("get_" + dotnet), "new")
            first, second = getattr(cl, name), getattr(cl, name)
            self.assertIs(type(first), cls)
            self.assertIsNot(first, second)
        folder = write_new("Kavrin.Email.Clients.Imap.ImapFolderInfo")
        clear_call_log()
        cl.current_folder = folder
        self.assertEqual(call_log(), [c("set_CurrentFolder(#Kavrin.Email.Clients.Imap.ImapFolderInfo)")])
        del first, second, folder

    def test_refusals(self):
        cl = self.client
        clear_call_log()
        for name, value, message in (
                ("auto_commit", 1, BOOL % "int"), ("auto_commit", None, BOOL % "NoneType"),
                ("delimiter", b"/", STRING % "bytes"),
                ("allowed_authentication", 1, "can't build ImapKnownAuthenticationType value from 'int'"),
                ("current_folder", "INBOX", "can't build ImapFolderInfo value from 'str'"),
                ("client_identification_info", 1, "can't build ImapIdentificationInfo value from 'int'")):
            with self.subTest(name=name, value=value):
                with self.assertRaises(TypeError) as cm:
                    setattr(cl, name, value)
                self.assertEqual(str(cm.exception), message)
        for name, _, _, writable in PROPERTIES:
            with self.subTest(name):
                with self.assertRaises(AttributeError):
                    delattr(cl, name)
                if not writable:
                    with self.assertRaises(AttributeError):
                        setattr(cl, name, None)
        self.assertEqual(call_log(), [])


# ---- host binding and unusable hosts, in fresh processes ---------------------------------

def expected_entries():
    """The host's 410 entries in binding order."""
    entries = ["ctor_%03d_ImapClient" % n for n in range(17)]
    for _, dotnet, attempts in ATTEMPTS:
        entries += ["call_%03d_%s" % (n, dotnet) for n in range(len(attempts))]
    for _, dotnet, _, writable in PROPERTIES:
        entries += ["get_" + dotnet] + (["set_" + dotnet] if writable else [])
    return entries + ["getsa_DefaultFolder", "setsa_DefaultFolder", "btp_TypeOf", "btp_CastTo", "btp_ReInterpretObj",
                      "btp_CastAs", "btp_IsAssignable"]


BINDING_SCRIPT = r"""
import os
import kavrin.email as email
log = os.environ["KAVRIN_STANDIN_LOG"]
def bound():
    with open(log) as f:
        return [l.split()[3] for l in f if l.startswith("create_delegate") and l.split()[2].endswith(%r)]
C = email.clients.imap.ImapClient
print("IMPORT|%%d" %% len(bound()))
try:
    C.default_folder
    print("READ|ok")
except TypeError as e:
    print("READ|%%s|%%s" %% (e, e.__cause__))
print("BOUND|" + " ".join(bound()))
"""


def run_binding(refuse=None):
    fd, log = tempfile.mkstemp(prefix="kavrin-imap-", suffix=".log")
    os.close(fd)
    try:
        result = run_python(BINDING_SCRIPT % CLIENT, env=clean_env(KAVRIN_STANDIN_LOG=log, KAVRIN_STANDIN_REFUSE=refuse))
    finally:
        os.unlink(log)
    return result, dict(l.split("|", 1) for l in result.stdout.splitlines())


REFUSED_CASES = """[
        ("client", lambda: c.imap.ImapClient()),
        ("default folder", lambda: c.imap.ImapClient.default_folder),
        ("set default folder", lambda: c.imap.ImapClient.set_default_folder("x")),
        ("type of", lambda: c.imap.ImapClient._type_of()),
        ("assignable", lambda: c.imap.ImapClient._is_assignable(None)),
        ("interface", lambda: c.imap.IAsyncImapClient._type_of()),
        ]"""


class HostTests(unittest.TestCase):
    def test_import_binds_nothing_and_the_first_use_binds_all_in_order(self):
        entries = expected_entries()
        self.assertEqual(len(entries), 410)
        result, out = run_binding()
        self.assertEqual(result.returncode, 0, result)
        self.assertEqual((out["IMPORT"], out["READ"]), ("0", "ok"))
        self.assertEqual(out["BOUND"].split(), entries)

    def test_binding_stops_at_a_refused_entry(self):
        refuse = "%s%s::call_005_AddMessageFlags=%d" % (NS, CLIENT, REFUSED_STATUS)
        result, out = run_binding(refuse)
        self.assertEqual(result.returncode, 0, result)
        message = MISSING % (NS + CLIENT, "call_005_AddMessageFlags", REFUSED_STATUS)
        self.assertEqual(out["READ"], "%s|None" % message)
        self.assertEqual(out["BOUND"].split(), expected_entries()[:17 + 6])
        cases = refused_outcomes(self, REFUSED_CASES, refuse)
        self.assertEqual(cases, {"client": "TypeError|%s|None" % message, "default folder": "TypeError|%s|None" % message,
                                 "set default folder": "TypeError|%s|None" % message,
                                 "type of": "TypeError|%s|None" % message, "assignable": "TypeError|%s|None" % message,
                                 "interface": "ok"})

    def test_unusable_email_client_base(self):
        email_client = "WrpNs_Kavrin.WrpNs_Email.WrpNs_Clients.WrpCs_EmailCli_9BD3F3DE"
        cases = refused_outcomes(self, REFUSED_CASES, "%s::get_Timeout=%d" % (email_client, REFUSED_STATUS))
        referenced = "TypeError|%s|%s" % (REFERENCED, MISSING % (email_client, "get_Timeout", REFUSED_STATUS))
        self.assertEqual((cases["client"], cases["default folder"], cases["type of"]), (referenced,) * 3)


if __name__ == "__main__":
    unittest.main()
