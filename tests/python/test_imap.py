"""kavrin.email.clients.imap and kavrin.email.clients.imap.models: the IMAP
data types, enumerations, queries, sequence sets, settings, results,
monitoring types and the operation builders (ImapClient itself is tested
apart), through their generated bindings and the stand-in interop classes,
which log "<interop class>.<entry>(<decoded arguments>)"."""
import datetime
import enum
import sys
import unittest

import kavrin.email as email

from support import (CAST_METHODS, Dispatch, MISSING, NO_CONSTRUCTOR, PROXY_ERROR, REFERENCED, REFUSED_STATUS,
                     assert_enumerations, at_most, call_log, clear_call_log, fail_next, missing, own_names,
                     refused_outcomes, script, ticks, write_new)


clients = email.clients
imap = clients.imap
models = imap.models
wrpgen = email._wrpgen._interop
NS = "WrpNs_Kavrin.WrpNs_Email.WrpNs_Clients.WrpNs_Imap."
FOLDER, FOLDERS, FOLDERS_BASE = "WrpCs_ImapFold_E83D3B68", "WrpCs_ImapFold_168AAD30", "WrpCs_ImapFold_F3678723"
INFO, INFOS, INFOS_BASE = "WrpCs_ImapMess_9DFA7BB7", "WrpCs_ImapMess_0344D99A", "WrpCs_ImapMess_06CF59D3"
ATTACHMENT, FLAGS, MAILBOX = "WrpCs_ImapAtta_0F26D7DD", "WrpCs_ImapMess_BC8E0B90", "WrpCs_ImapMail_AA68E1F0"
CONDITIONS, SORT = "WrpCs_BaseSear_267D920B", "WrpCs_SortCond_E7762A43"
THREAD, XGM = "WrpCs_ThreadSe_A50DA6CA", "WrpCs_XGMThrea_57E3B1E2"
ESEARCH, BUILDER, MODSEQ = "WrpCs_ESearchO_B6045EB7", "WrpCs_ImapQuer_1B2610AB", "WrpCs_Modifica_A606127E"
SEQFIELD, SEQBASE = "WrpCs_Sequence_2A24CE2B", "WrpCs_Sequence_7E180FDA"
RANGE, SIMPLE, THREAD_RESULT = "WrpCs_RangeSeq_C7837D25", "WrpCs_SimpleSe_96DDA999", "WrpCs_MessageT_813FBDB1"
BACKUP, RESTORE, RESTORE_ASYNC = "WrpCs_BackupSe_964ECDEA", "WrpCs_RestoreS_00EBC47B", "WrpCs_RestoreS_7E7E6FE8"
PAGE, PAGE_ASYNC, PAGE_INFO = "WrpCs_PageSett_FB64632B", "WrpCs_PageSett_CD5E7AD7", "WrpCs_ImapPage_F5291CA3"
APPEND, IDENT, NAMESPACE = "WrpCs_AppendMe_7AC0A507", "WrpCs_ImapIden_7C7D8EBD", "WrpCs_ImapName_B3517B98"
QUOTA, QUOTA_ROOT, TIMEOUT = "WrpCs_ImapQuot_B624088E", "WrpCs_ImapQuot_5889DEF1", "WrpCs_FetchTim_15530A09"
EVENT, ERROR_EVENT = "WrpCs_ImapMoni_67663052", "WrpCs_ImapMoni_C77B25CB"
IASYNC, ISTATE = "WrpCs_IAsyncIm_66071473", "WrpCs_IImapMon_EA365EA8"
CHANGE, COPY, DELETE = "WrpCs_ImapChan_207E2AF6", "WrpCs_ImapCopy_9F6790FD", "WrpCs_ImapDele_BB550341"
FETCH, MOVE, UIDS = "WrpCs_ImapFetc_36D5A517", "WrpCs_ImapMove_5B579D10", "WrpCs_ImapUniq_4F23D584"
STRING, INT32, INT64 = "can't build String from '%s'", "can't build 'Int32' from '%s'", "can't build 'Int64' from '%s'"
BOOL, ICONN, ENUMERABLE = "can't build bool from '%s'", "can't build IConnection value from '%s'", \
    "can't build IEnumerable value from '%s'"
generic = email._wrpgen._generic
# .NET types for the real _cast_from, made once
TYPE_OF = {name: getattr(imap, name)._type_of() for name in
           ("ImapMessageInfoCollection", "SimpleSeqSet", "SequenceSetField")}
LIST_MARKERS = {wrpgen._IterableWrapper, wrpgen._IListWrapper, wrpgen._IColWrapper}

F, E = enum.IntFlag, enum.IntEnum
ENUMS = [
    ("ImapCommandResult", E, "WrpCs_ImapComm_B631E13D",
     [("UNDETERMINED", 0), ("SUCCESS", 1), ("FAILURE", 2), ("ERROR", 3), ("CONTINUATION_REQUEST", 4)]),
    ("ImapKnownAuthenticationType", F, "WrpCs_ImapKnow_4B120649", [("NONE", 0)] + [(n, 1 << b) for b, n in enumerate([
        "LOGIN", "OAUTH2", "NTLM", "PLAIN", "GSSAPI", "CRAM_MD5", "EXTERNAL", "KERBEROS_V4", "ANONYMOUS",
        "DIGEST_MD5", "GSSSPNEGO", "OTP_MD4", "OTP_MD5", "OTP_SHA1", "SKEY", "PASS_DSS_SHA_3_DES_1", "SCRAM_SHA1",
        "SCRAM_SHA_1_PLUS", "SCRAM_SHA224", "SCRAM_SHA_224_PLUS", "SCRAM_SHA256", "SCRAM_SHA_256_PLUS",
        "SCRAM_SHA384", "SCRAM_SHA_384_PLUS", "SCRAM_SHA512", "SCRAM_SHA_512_PLUS"])] + [("IMAP_LOGIN", 268435456)]),
    ("ImapListFields", E, "WrpCs_ImapList_CBB1D3DC", [("ID_ONLY", 0), ("MAIN", 1)]),
    ("ImapNamespaceType", E, "WrpCs_ImapName_8BDE3696", [("PERSONAL", 0), ("OTHER_USERS", 1), ("SHARED", 2)]),
    ("ImapSpecialFolderTypes", E, "WrpCs_ImapSpec_3C879B00", [
        ("NOT_SPECIFIED", 0), ("ALL", 1), ("ARCHIVE", 2), ("DRAFTS", 3), ("FLAGGED", 4), ("JUNK", 5), ("SENT", 6),
        ("TRASH", 7), ("IMPORTANT", 8)]),
    ("ImapStatusCode", F, "WrpCs_ImapStat_41713F90", [("NOT_DEFINED", 0)] + [(n, 1 << b) for b, n in enumerate([
        "OK", "NO", "BAD", "PREAUTH", "BYE", "ALERT", "BAD_CHARSET", "CAPABILITY", "PARSE", "PERMANENT_FLAGS",
        "READ_ONLY", "READ_WRITE", "TRY_CREATE", "UID_NEXT", "UID_VALIDITY", "UNSEEN", "UNSOLICITED"])]),
    ("ListFoldersOptions", F, "WrpCs_ListFold_B270E7FF",
     [("NONE", 0), ("SUBSCRIBED", 1), ("REMOTE", 2), ("RECURSIVE_MATCH", 4)]),
    ("ListFoldersReturnOptions", F, "WrpCs_ListFold_B858BF18", [("NONE", 0), ("SUBSCRIBED", 1), ("CHILDREN", 2)]),
    ("SortingKey", F, "WrpCs_SortingK_285D3C63",
     [("ARRIVAL", 1), ("CC", 2), ("DATE", 4), ("FROM", 8), ("SIZE", 16), ("SUBJECT", 32), ("TO", 64)]),
]

# the registration order; ImapClient is described with the client
TYPES = [
    "AppendMessagesResult", "BackupSettings", "BaseSearchConditions", "ESearchOptions", "FetchTimeoutException",
    "IAsyncImapClient", "IImapMonitoringState", "ImapAttachmentInfo", "ImapAttachmentInfoCollection", "ImapClient",
    "ImapFolderInfo", "ImapFolderInfoCollection", "ImapFolderInfoCollectionBase", "ImapIdentificationInfo",
    "ImapMailboxInfo", "ImapMessageFlags", "ImapMessageInfo", "ImapMessageInfoCollection",
    "ImapMessageInfoCollectionBase", "ImapMonitoringErrorEventArgs", "ImapMonitoringEventArgs", "ImapNamespace",
    "ImapPageInfo", "ImapQueryBuilder", "ImapQuota", "ImapQuotaRoot", "MessageThreadResult",
    "ModificationSequenceField", "PageSettings", "PageSettingsAsync", "RangeSeqSet", "RestoreSettings",
    "RestoreSettingsAsync", "SequenceSetBaseValue", "SequenceSetField", "SimpleSeqSet", "SortConditions",
    "ThreadSearchConditions", "XGMThreadSearchConditions",
]
BUILDERS = ["ImapChangeMessageFlags", "ImapCopyMessages", "ImapDeleteMessages", "ImapFetchMessages",
            "ImapMoveMessages", "ImapUniqueIdParameterSet"]
INTERFACES = ["IAsyncImapClient", "IImapMonitoringState"]
LISTS = ["ImapAttachmentInfoCollection", "ImapFolderInfoCollection", "ImapFolderInfoCollectionBase",
         "ImapMessageInfoCollection", "ImapMessageInfoCollectionBase"]
search = email.tools.search
BASES = {
    "ESearchOptions": search.QueryField, "ImapMessageInfo": clients.MessageInfoBase,
    "ImapClient": clients.EmailClient,
    "ImapPageInfo": clients.PageInfo, "ImapQueryBuilder": search.MailQueryBuilder,
    "ModificationSequenceField": search.QueryField, "PageSettingsAsync": imap.PageSettings,
    "RangeSeqSet": imap.SequenceSetBaseValue, "RestoreSettingsAsync": imap.RestoreSettings,
    "SequenceSetField": search.QueryField, "SimpleSeqSet": imap.SequenceSetBaseValue,
    "SortConditions": imap.BaseSearchConditions, "ThreadSearchConditions": imap.BaseSearchConditions,
    "XGMThreadSearchConditions": imap.BaseSearchConditions,
}


def described(names):
    """The names of `names` that this build describes (ImapClient lands with
    the client)."""
    return [n for n in names if n != "ImapClient" or hasattr(imap, n)]


class ModuleTests(Dispatch):
    def test_contents_in_order(self):
        self.assertEqual([n for n in vars(imap) if not n.startswith("__")],
                         ["models"] + [e[0] for e in ENUMS] + described(TYPES))
        self.assertEqual([n for n in vars(models) if not n.startswith("__")], BUILDERS)
        for name in ("kavrin.email.clients.imap", "kavrin.email.clients.imap.models"):
            self.assertNotIn(name, sys.modules)

    def test_registered_by_their_dotnet_names(self):
        for module, names, ns in ((imap, TYPES, "Kavrin.Email.Clients.Imap."),
                                  (models, BUILDERS, "Kavrin.Email.Clients.Imap.Models.")):
            for name in described(names):
                if name in INTERFACES:
                    continue
                with self.subTest(name):
                    obj = write_new(ns + name)
                    self.assertIs(type(obj), getattr(module, name))
                    del obj
        self.assertHandlesBack()

    def test_markers_and_bases(self):
        for module, names in ((imap, TYPES), (models, BUILDERS)):
            for name in described(names):
                with self.subTest(name):
                    cls = getattr(module, name)
                    own = vars(cls)
                    self.assertEqual(cls.__module__, module.__name__)
                    self.assertIsNone(own["_kavrin_clr_host"])
                    self.assertIsNone(own["_kavrin_clr_castable_obj"])
                    self.assertEqual(cls.__bases__, (BASES.get(name, object),))
                    if name in LISTS:
                        expected = LIST_MARKERS
                    elif name == "ImapMessageInfo":
                        expected = {wrpgen._IDisposableWrapper}
                    elif name == "ImapClient":
                        expected = {imap.IAsyncImapClient, wrpgen._IDisposableWrapper}
                    else:
                        expected = None
                    if expected is None:
                        self.assertNotIn("_additional_interfaces", own)
                        self.assertNotIn("_implicit_interfaces", own)
                    else:
                        self.assertEqual(own["_additional_interfaces"], expected)
                        self.assertEqual(own["_implicit_interfaces"], expected)
        # a collection is no subclass of the base collection of its element
        self.assertFalse(issubclass(imap.ImapFolderInfoCollection, imap.ImapFolderInfoCollectionBase))
        self.assertFalse(issubclass(imap.ImapMessageInfoCollection, imap.ImapMessageInfoCollectionBase))


class EnumerationTests(Dispatch):
    def test_classes_members_and_builtins(self):
        assert_enumerations(self, imap, ENUMS)

    def test_values(self):
        S = imap.ImapStatusCode
        self.assertEqual(S.OK | S.ALERT, 33)
        self.assertIs(imap.ImapSpecialFolderTypes(6), imap.ImapSpecialFolderTypes.SENT)
        self.assertEqual(int(imap.ImapKnownAuthenticationType.IMAP_LOGIN), 2 ** 28)


def new(name):
    """A .NET object of the IMAP type `name` handed to Python by .NET."""
    return write_new("Kavrin.Email.Clients.Imap." + name)


def exactly(n, given):
    return "function takes exactly %d argument%s (%d given)" % (n, "" if n == 1 else "s", given)


class PropertyCase(Dispatch):
    def assertReads(self, obj, interop, cases):
        """cases: (property, scripted .NET value or None for the stand-in's
        own, expected value[, entry]); each read reaches its entry,
        get_<Name> unless given."""
        for case in cases:
            name, value, expected = case[:3]
            with self.subTest(name):
                entry = case[3] if len(case) > 3 else "get_" + "".join(w[:1].upper() + w[1:] for w in name.split("_"))
                if value is not None:
                    script(interop + "." + entry, value)
                clear_call_log()
                got = getattr(obj, name)
                self.assertEqual(call_log(), [interop + "." + entry + "()"])
                if isinstance(expected, type):
                    self.assertIs(type(got), expected)
                else:
                    self.assertEqual(got, expected)
                    self.assertIs(type(got), type(expected))

    def assertFreshStatics(self, cls, interop, attributes):
        """attributes: (class attribute, entry name): each read calls
        getsa_<entry> and makes a new object of the class; a null handle is
        None."""
        for name, entry in attributes:
            with self.subTest(name):
                script(interop + ".getsa_" + entry, "new")
                script(interop + ".getsa_" + entry, "new")
                clear_call_log()
                first, second = getattr(cls, name), getattr(cls, name)
                self.assertEqual(call_log(), [interop + ".getsa_%s()" % entry] * 2)
                self.assertIs(type(first), cls)
                self.assertIsNot(first, second)
                script(interop + ".getsa_" + entry, "(null)")
                self.assertIsNone(getattr(cls, name))
        del first, second

    def assertReadOnly(self, obj, names):
        clear_call_log()
        for name in names:
            with self.assertRaises(AttributeError):
                setattr(obj, name, None)
        self.assertEqual(call_log(), [])

    def assertWrites(self, obj, cases):
        """cases: (property, value, the line .NET receives)."""
        for number, (name, value, line) in enumerate(cases):
            with self.subTest(name=name, case=number):    # (a subtest keeps its parameters alive)
                clear_call_log()
                setattr(obj, name, value)
                self.assertEqual(call_log(), [line])

    def assertRefused(self, obj, cases):
        """cases: (property, value, message); nothing reaches .NET."""
        clear_call_log()
        for number, (name, value, message) in enumerate(cases):
            with self.subTest(name=name, case=number):
                with self.assertRaises(TypeError) as cm:
                    setattr(obj, name, value)
                self.assertEqual(str(cm.exception), message)
        self.assertEqual(call_log(), [])


# ---- folders, messages, attachments, flags, the mailbox ----------------------------------

class FolderTests(PropertyCase):
    def test_folder_info_properties(self):
        T = imap.ImapFolderInfo
        with self.assertRaises(TypeError) as cm:
            T()
        self.assertEqual(str(cm.exception), NO_CONSTRUCTOR)
        self.assertEqual(own_names(T), CAST_METHODS + [
            "selectable", "marked", "has_children", "folder_type", "remote", "subscribed", "non_existent",
            "no_inferiors", "name", "new_message_count", "read_only", "recent_message_count",
            "total_message_count", "validity_id", "uid_not_sticky", "no_mod_seq", "highest_mod_sequence",
            "uid_next", "IN_BOX"])
        folder = new("ImapFolderInfo")
        self.assertReads(folder, FOLDER, [
            ("selectable", "true", True), ("marked", None, False), ("has_children", "true", True),
            ("folder_type", "6", imap.ImapSpecialFolderTypes.SENT), ("remote", "true", True),
            ("subscribed", "true", True), ("non_existent", "true", True), ("no_inferiors", "true", True),
            ("name", "INBOX", "INBOX"), ("new_message_count", "-3", -3), ("read_only", "true", True),
            ("recent_message_count", "2", 2), ("total_message_count", str(2 ** 31 - 1), 2 ** 31 - 1),
            ("validity_id", str(2 ** 40 + 1), 2 ** 40 + 1), ("uid_not_sticky", "true", True),
            ("no_mod_seq", "true", True), ("highest_mod_sequence", str(2 ** 62), 2 ** 62),
            ("uid_next", str(2 ** 33), 2 ** 33, "get_UIDNext")])
        self.assertIs(folder.folder_type, imap.ImapSpecialFolderTypes.NOT_SPECIFIED)
        # a .NET value without a member: the enumeration's own error
        script(FOLDER + ".get_FolderType", "9")
        with self.assertRaises(ValueError):
            folder.folder_type
        self.assertReadOnly(folder, ["selectable", "name", "folder_type", "uid_next"])
        # IN_BOX reaches .NET on every read, through the class or an object
        script(FOLDER + ".getsa_InBox", "INBOX")
        clear_call_log()
        self.assertEqual(T.IN_BOX, "INBOX")
        folder.IN_BOX
        self.assertEqual(call_log(), [FOLDER + ".getsa_InBox()"] * 2)
        fail_next(FOLDER + ".get_Name")
        with self.assertRaises(RuntimeError) as cm:
            folder.name
        self.assertEqual(str(cm.exception), PROXY_ERROR)
        del folder
        self.assertHandlesBack()

    def test_collection_constructor_attempts(self):
        C = imap.ImapFolderInfoCollection
        folder = new("ImapFolderInfo")
        self.assertCalls(C, [
            ((), {}, FOLDERS + ".ctor_000_ImapFolderInfoCollection()"),
            (([],), {}, FOLDERS + ".ctor_001_ImapFolderInfoCollection(<python kind 2>)"),
            (([folder],), {}, FOLDERS + ".ctor_001_ImapFolderInfoCollection(<python kind 2>)"),
            ((), {"folders": (folder,)}, FOLDERS + ".ctor_001_ImapFolderInfoCollection(<python kind 3>)"),
            ((None,), {}, FOLDERS + ".ctor_001_ImapFolderInfoCollection(null)")])
        # a generator is no array; a str is no collection
        self.assertNoAttempt(C, ((f for f in [folder]),), [
            at_most(0, 1), "can't build Array value from 'generator'"])
        self.assertNoAttempt(C, ("ab",), [at_most(0, 1), "can't build Array value from 'str'"])
        B = imap.ImapFolderInfoCollectionBase
        self.assertCalls(B, [
            ((), {}, FOLDERS_BASE + ".ctor_000_ImapFolderInfoCollectionBase()"),
            (([folder],), {}, FOLDERS_BASE + ".ctor_001_ImapFolderInfoCollectionBase(<python kind 2>)"),
            ((), {"list": None}, FOLDERS_BASE + ".ctor_001_ImapFolderInfoCollectionBase(null)")])
        self.assertNoAttempt(B, ((f for f in []),), [at_most(0, 1), "can't build IList value from 'generator'"])
        del folder
        self.assertHandlesBack()

    def test_collection_add_range_and_list_protocol(self):
        coll = imap.ImapFolderInfoCollection()
        folder = new("ImapFolderInfo")
        self.assertCalls(coll.add_range, [
            (((f for f in [folder]),), {}, FOLDERS + ".call_000_AddRange(<python kind 2>)"),
            ((), {"folders": []}, FOLDERS + ".call_000_AddRange(<python kind 2>)"),
            ((None,), {}, FOLDERS + ".call_000_AddRange(null)")])
        clear_call_log()
        for arg, shown in (("ab", "str"), (5, "int")):
            with self.assertRaises(TypeError) as cm:
                coll.add_range(arg)
            self.assertEqual(str(cm.exception), ENUMERABLE % shown)
        self.assertEqual(call_log(), [])
        # the list protocol of the element's generic functions
        coll.append(folder)
        coll.append(None)
        self.assertEqual((len(coll), coll.length), (2, 2))
        self.assertIs(type(coll[0]), imap.ImapFolderInfo)
        self.assertEqual(coll[0], folder)
        self.assertIsNone(coll[-1])
        with self.assertRaises(IndexError):
            coll[2]
        self.assertEqual([type(f) for f in coll], [imap.ImapFolderInfo, type(None)])
        self.assertIn(folder, coll)
        with self.assertRaises(TypeError) as cm:
            coll.append("INBOX")
        self.assertEqual(str(cm.exception), "can't build ImapFolderInfo value from 'str'")
        self.assertEqual(own_names(imap.ImapFolderInfoCollection)[:14], [
            "extend", "insert", "pop", "index", "count", "sort", "reverse", "copy", "append", "remove", "clear",
            "contains", "add_range", "get_type"])
        self.assertNotIn("add_range", vars(imap.ImapFolderInfoCollectionBase))
        self.assertIsInstance(coll, imap.ImapFolderInfoCollection)
        self.assertNotIsInstance(coll, imap.ImapFolderInfoCollectionBase)
        del coll, folder
        self.assertHandlesBack()


class MessageInfoTests(PropertyCase):
    def test_properties_method_and_base(self):
        T = imap.ImapMessageInfo
        self.assertEqual(own_names(T), ["__enter__", "__exit__", "contains_keyword"] + CAST_METHODS + [
            "parent_folder", "internal_date", "modification_sequence", "flags", "answered", "deleted", "draft",
            "flagged", "recent", "is_read", "conversation_id", "sequence_number", "unique_id"])
        with self.assertRaises(TypeError) as cm:
            T()
        self.assertEqual(str(cm.exception), NO_CONSTRUCTOR)
        info = new("ImapMessageInfo")
        when = datetime.datetime(2024, 2, 3, 4, 5, 6)
        self.assertReads(info, INFO, [
            ("parent_folder", "INBOX", "INBOX"), ("internal_date", str(ticks(when)), when),
            ("internal_date", str(ticks(when) | 1 << 62), when.replace(tzinfo=datetime.timezone.utc)),
            ("modification_sequence", str(2 ** 50), 2 ** 50), ("flags", "new", imap.ImapMessageFlags),
            ("answered", "true", True), ("deleted", "true", True), ("draft", "true", True),
            ("flagged", "true", True), ("recent", "true", True), ("is_read", "true", True),
            ("conversation_id", "c1", "c1"), ("sequence_number", "7", 7), ("unique_id", "u7", "u7")])
        self.assertIsNone(info.flags)
        self.assertReadOnly(info, ["flags", "unique_id", "is_read"])
        self.assertCalls(info.contains_keyword, [
            (("$Junk",), {}, INFO + ".call_000_ContainsKeyword('$Junk')"),
            ((), {"flag": None}, INFO + ".call_000_ContainsKeyword(null)")])
        with self.assertRaises(TypeError) as cm:
            info.contains_keyword(1)
        self.assertEqual(str(cm.exception), STRING % "int")
        # the base's members through the base's host, on this handle
        clear_call_log()
        info.subject
        self.assertEqual(call_log(), ["WrpCs_MessageI_1E0C8A1B.get_Subject()"])
        self.assertDisposes(info, "Kavrin.Email.Clients.Imap.ImapMessageInfo.Dispose()")
        del info
        self.assertHandlesBack()

    def test_collections(self):
        C, B = imap.ImapMessageInfoCollection, imap.ImapMessageInfoCollectionBase
        info = new("ImapMessageInfo")
        self.assertCalls(C, [
            ((), {}, INFOS + ".ctor_000_ImapMessageInfoCollection()"),
            ((), {"message_info_en": (i for i in [info])}, INFOS + ".ctor_001_ImapMessageInfoCollection(<python kind 2>)"),
            (([info],), {}, INFOS + ".ctor_001_ImapMessageInfoCollection(<python kind 2>)")])
        # the keyword of add_range fits neither attempt
        clear_call_log()
        with self.assertRaises(TypeError) as cm:
            C(message_infos=[])
        self.assertEqual(len(cm.exception.args[0]), 2)
        self.assertEqual(call_log(), [])
        self.assertCalls(B, [
            ((), {}, INFOS_BASE + ".ctor_000_ImapMessageInfoCollectionBase()"),
            (([info],), {}, INFOS_BASE + ".ctor_001_ImapMessageInfoCollectionBase(<python kind 2>)")])
        self.assertNoAttempt(B, ((i for i in []),), [at_most(0, 1), "can't build IList value from 'generator'"])
        coll = C()
        self.assertCalls(coll.add_range, [
            ((), {"message_infos": [info]}, INFOS + ".call_000_AddRange(<python kind 2>)")])
        coll.append(info)
        self.assertEqual(len(coll), 1)
        self.assertIs(type(coll[0]), imap.ImapMessageInfo)
        with self.assertRaises(TypeError) as cm:
            coll.append(1)
        self.assertEqual(str(cm.exception), "can't build ImapMessageInfo value from 'int'")
        # exceptions: the IList of ElementProcessingException by the interface rule
        script(INFOS + ".get_Exceptions", "new")
        self.assertIs(type(coll.exceptions), generic._IListWrapper_50CC8C2A)
        self.assertIsNone(coll.exceptions)
        self.assertReadOnly(coll, ["exceptions", "length"])
        # the real _cast_from
        with self.assertRaises(TypeError) as cm:
            coll._cast_from(5)
        self.assertEqual(str(cm.exception), "_cast_from() expects a .Net Type argument, got a int object")
        clear_call_log()
        result = coll._cast_from(TYPE_OF["ImapMessageInfoCollection"])
        self.assertEqual((result.status, result.value), (0, None))
        self.assertEqual(call_log()[-1], INFOS + ".btp_CastFrom(Kavrin.Email.Clients.Imap.ImapMessageInfoCollection,"
                                                 "Kavrin.Email.Clients.Imap.ImapMessageInfoCollection)")
        self.assertFalse(issubclass(C, B))
        del coll, info, result
        self.assertHandlesBack()


class AttachmentAndMailboxTests(PropertyCase):
    def test_attachment_info_and_collection(self):
        att = new("ImapAttachmentInfo")
        self.assertReads(att, ATTACHMENT, [("size", str(2 ** 35), 2 ** 35), ("name", "a.txt", "a.txt"),
                                           ("media_type", "text/plain", "text/plain")])
        self.assertReadOnly(att, ["size", "name", "media_type"])
        coll = imap.ImapAttachmentInfoCollection()
        self.assertEqual(len(coll), 0)
        coll.append(att)
        self.assertIs(type(coll[0]), imap.ImapAttachmentInfo)
        # one attempt: the parser's own error, not a list
        with self.assertRaises(TypeError) as cm:
            imap.ImapAttachmentInfoCollection([])
        self.assertIsInstance(cm.exception.args[0], str)
        del att, coll
        self.assertHandlesBack()

    def test_mailbox_info(self):
        box = new("ImapMailboxInfo")
        names = ["all_messages", "archived_messages", "draft_messages", "flagged_messages", "junk_messages",
                 "sent_messages", "trash", "important", "inbox"]
        self.assertEqual(own_names(imap.ImapMailboxInfo), ["to_array"] + CAST_METHODS + names)
        self.assertReads(box, MAILBOX, [(n, "new", imap.ImapFolderInfo) for n in names])
        self.assertIsNone(box.inbox)
        self.assertReadOnly(box, names)
        script(MAILBOX + ".call_000_ToArray", "new")
        got = box.to_array()
        self.assertIs(type(got), generic._ArrayWrapper_E83D3B68)
        with self.assertRaises(TypeError):
            box.to_array(1)
        with self.assertRaises(TypeError) as cm:
            imap.ImapMailboxInfo()
        self.assertEqual(str(cm.exception), NO_CONSTRUCTOR)
        del box, got
        self.assertHandlesBack()


class MessageFlagsTests(PropertyCase):
    def flags(self):
        script(FLAGS + ".getsa_Answered", "new")
        return imap.ImapMessageFlags.answered

    def test_class_attributes(self):
        T = imap.ImapMessageFlags
        self.assertEqual(own_names(T), ["bitwise_or", "keyword", "is_empty", "split", "bitwise_and", "has_flag",
                                        "equals"] + CAST_METHODS + [
            "answered", "deleted", "draft", "flagged", "recent", "is_read", "empty"])
        with self.assertRaises(TypeError) as cm:
            T()
        self.assertEqual(str(cm.exception), NO_CONSTRUCTOR)
        self.assertFreshStatics(T, FLAGS, [
            ("answered", "Answered"), ("deleted", "Deleted"), ("draft", "Draft"), ("flagged", "Flagged"),
            ("recent", "Recent"), ("is_read", "IsRead"), ("empty", "Empty")])
        self.assertHandlesBack()

    def test_methods_and_their_attempts(self):
        T = imap.ImapMessageFlags
        f, g = self.flags(), self.flags()
        shown = "#Kavrin.Email.Clients.Imap.ImapMessageFlags"
        # no number protocol: flags combine through the methods only
        with self.assertRaises(TypeError):
            f | g
        with self.assertRaises(TypeError):
            f & g
        self.assertCalls(T.bitwise_or, [
            ((f, g), {}, FLAGS + ".call_000_BitwiseOr(%s,%s)" % (shown, shown)),
            ((f, "kw"), {}, FLAGS + ".call_001_BitwiseOr(%s,'kw')" % shown),
            (("kw", f), {}, FLAGS + ".call_002_BitwiseOr('kw',%s)" % shown),
            ((None, None), {}, FLAGS + ".call_000_BitwiseOr(null,null)"),
            ((None, "kw"), {}, FLAGS + ".call_001_BitwiseOr(null,'kw')"),
            ((), {"a": "kw", "b": g}, FLAGS + ".call_002_BitwiseOr('kw',%s)" % shown)])
        self.assertNoAttempt(T.bitwise_or, ("a", "b"), [
            "can't build ImapMessageFlags value from 'str'", "can't build ImapMessageFlags value from 'str'",
            "can't build ImapMessageFlags value from 'str'"])
        self.assertCalls(T.keyword, [(("$Junk",), {}, FLAGS + ".call_000_Keyword('$Junk')"),
                                     ((), {"flag": None}, FLAGS + ".call_000_Keyword(null)")])
        self.assertCalls(T.bitwise_and, [((f, None), {}, FLAGS + ".call_000_BitwiseAnd(%s,null)" % shown)])
        self.assertCalls(f.has_flag, [((g,), {}, FLAGS + ".call_000_HasFlag(%s)" % shown),
                                      ((), {"what": None}, FLAGS + ".call_000_HasFlag(null)")])
        self.assertCalls(f.equals, [((), {"other": g}, FLAGS + ".call_000_Equals(%s)" % shown)])
        self.assertCalls(f.is_empty, [((), {}, FLAGS + ".call_000_IsEmpty()")])
        clear_call_log()
        for call, args, message in ((T.keyword, (1,), STRING % "int"),
                                    (f.has_flag, ("x",), "can't build ImapMessageFlags value from 'str'"),
                                    (f.equals, (1,), "can't build ImapMessageFlags value from 'int'"),
                                    (T.bitwise_and, (f, "x"), "can't build ImapMessageFlags value from 'str'")):
            with self.assertRaises(TypeError) as cm:
                call(*args)
            self.assertEqual(str(cm.exception), message)
        for call in (f.is_empty, f.split):
            with self.assertRaises(TypeError):
                call(1)
        del call, args
        self.assertEqual(call_log(), [])
        # results: new ImapMessageFlags objects; split an array of them
        script(FLAGS + ".call_001_BitwiseOr", "new")
        self.assertIs(type(T.bitwise_or(f, "kw")), T)
        script(FLAGS + ".call_000_IsEmpty", "true")
        self.assertIs(f.is_empty(), True)
        script(FLAGS + ".call_000_Split", "new")
        parts = f.split()
        self.assertIs(type(parts), generic._ArrayWrapper_BC8E0B90)
        script(FLAGS + ".call_000_Split", "(null)")
        self.assertIsNone(f.split())
        del f, g, parts
        self.assertHandlesBack()


# ---- search, sort and thread conditions, the query builder and its fields -------------------

class ConditionTests(PropertyCase):
    def test_base_conditions(self):
        with self.assertRaises(TypeError) as cm:
            imap.BaseSearchConditions()
        self.assertEqual(str(cm.exception), NO_CONSTRUCTOR)
        cond = new("BaseSearchConditions")
        when = datetime.datetime(2023, 5, 6, 7, 8, 9)
        self.assertWrites(cond, [
            ("use_u_id", True, CONDITIONS + ".set_UseUId(true)"), ("charset", None, CONDITIONS + ".set_Charset(null)"),
            ("text", "hello", CONDITIONS + ".set_Text('hello')"),
            ("since", when, CONDITIONS + ".set_Since(DateTime(%d,Unspecified))" % ticks(when)),
            ("since", None, CONDITIONS + ".set_Since(null)")])
        self.assertIsNone(cond.since)
        cond.since = when
        self.assertEqual(cond.since, when)
        self.assertRefused(cond, [("use_u_id", 1, BOOL % "int"), ("text", 1, STRING % "int"),
                                  ("since", "2020", "can't build DateTime from 'str'")])
        self.assertEqual(cond.since, when)
        del cond
        self.assertHandlesBack()

    def test_derived_conditions(self):
        K = imap.SortingKey
        sort = imap.SortConditions()
        self.assertCalls(imap.SortConditions, [((), {}, SORT + ".ctor_000_SortConditions()")])
        with self.assertRaises(TypeError) as cm:
            imap.SortConditions(1)
        self.assertIsInstance(cm.exception.args[0], str)    # one attempt: the parser's own
        self.assertWrites(sort, [("sort_by", K.DATE, SORT + ".set_SortBy(4)"),
                                 ("reverse_by", K.FROM | K.SIZE, SORT + ".set_ReverseBy(24)")])
        self.assertIs(sort.sort_by, K.DATE)
        self.assertEqual(sort.reverse_by, K.FROM | K.SIZE)
        script(SORT + ".get_ReverseBy", "0")                # no member has 0: the empty flag value
        got = imap.SortConditions().reverse_by
        self.assertEqual((type(got), int(got)), (K, 0))
        self.assertRefused(sort, [("sort_by", 1, "can't build SortingKey value from 'int'"),
                                  ("reverse_by", imap.ListFoldersOptions.REMOTE,
                                   "can't build SortingKey value from 'ListFoldersOptions'")])
        # the base's properties through the base's host
        self.assertWrites(sort, [("text", "t", CONDITIONS + ".set_Text('t')")])
        thread, xgm = imap.ThreadSearchConditions(), imap.XGMThreadSearchConditions()
        self.assertWrites(thread, [("algorithm", "REFERENCES", THREAD + ".set_Algorithm('REFERENCES')"),
                                   ("use_u_id", False, CONDITIONS + ".set_UseUId(false)")])
        self.assertWrites(xgm, [("conversation_id", None, XGM + ".set_ConversationId(null)")])
        for obj in (sort, thread, xgm):
            self.assertIsInstance(obj, imap.BaseSearchConditions)
        del sort, thread, xgm, obj
        self.assertHandlesBack()


class QueryTests(PropertyCase):
    def test_query_builder(self):
        B = imap.ImapQueryBuilder
        self.assertCalls(B, [
            ((), {}, BUILDER + ".ctor_001_ImapQueryBuilder()"),
            ((None,), {}, BUILDER + ".ctor_000_ImapQueryBuilder(null)"),
            (("utf-8",), {}, BUILDER + ".ctor_000_ImapQueryBuilder('utf-8')"),
            ((), {"default_encoding": "ascii"}, BUILDER + ".ctor_000_ImapQueryBuilder('ascii')")])
        self.assertNoAttempt(B, (1,), [STRING % "int", at_most(0, 1)])
        b = B()
        flags = new("ImapMessageFlags")
        shown = "#Kavrin.Email.Clients.Imap.ImapMessageFlags"
        self.assertCalls(b.has_flags, [((flags,), {}, BUILDER + ".call_000_HasFlags(%s)" % shown)])
        self.assertCalls(b.has_no_flags, [((), {"flags": None}, BUILDER + ".call_000_HasNoFlags(null)")])
        self.assertCalls(b.has_header, [(("X-A", "v"), {}, BUILDER + ".call_000_HasHeader('X-A','v')")])
        self.assertCalls(b.custom_search, [((), {"field_value": "ALL"}, BUILDER + ".call_000_CustomSearch('ALL')")])
        with self.assertRaises(TypeError) as cm:
            b.has_flags("x")
        self.assertEqual(str(cm.exception), "can't build ImapMessageFlags value from 'str'")
        script(BUILDER + ".call_000_HasFlags", "new")
        self.assertIs(type(b.has_flags(None)), search.MailQuery)
        self.assertReads(b, BUILDER, [
            ("message_size", "new", search.IntComparisonField), ("unique_id", "new", imap.SequenceSetField),
            ("e_search_parameters", "new", imap.ESearchOptions), ("mod_seq", "new", imap.ModificationSequenceField)])
        self.assertReadOnly(b, ["message_size", "unique_id", "mod_seq"])
        self.assertWrites(b, [("e_search_parameters", None, BUILDER + ".set_ESearchParameters(null)")])
        self.assertRefused(b, [("e_search_parameters", 1, "can't build ESearchOptions value from 'int'")])
        # the inherited members through MailQueryBuilder's host
        clear_call_log()
        b.get_query()
        self.assertEqual(call_log(), ["WrpCs_MailQuer_DD15D531.call_000_GetQuery()"])
        del b, flags
        self.assertHandlesBack()

    def test_search_options(self):
        T = imap.ESearchOptions
        with self.assertRaises(TypeError) as cm:
            T()
        self.assertEqual(str(cm.exception), NO_CONSTRUCTOR)
        self.assertFreshStatics(T, ESEARCH, [("not_defined", "NotDefined"), ("min", "Min"), ("max", "Max")])
        script(ESEARCH + ".getsa_Min", "new")
        opt = T.min
        builder = imap.ImapQueryBuilder()
        self.assertCalls(opt.create_query, [
            ((), {}, ESEARCH + ".call_001_CreateQuery()"),
            ((None,), {}, ESEARCH + ".call_000_CreateQuery(null)"),
            ((builder,), {}, ESEARCH + ".call_000_CreateQuery(#Kavrin.Email.Clients.Imap.ImapQueryBuilder)")])
        self.assertNoAttempt(opt.create_query, (1,), ["can't build MailQueryBuilder value from 'int'", at_most(0, 1)])
        self.assertIsInstance(opt, search.QueryField)
        del opt, builder
        self.assertHandlesBack()

    def test_modification_sequence_field(self):
        field = new("ModificationSequenceField")
        self.assertCalls(field.greater_or_equal_to, [
            ((2 ** 40,), {}, MODSEQ + ".call_000_GreaterOrEqualTo(1099511627776)"),
            ((), {"modification_sequence": -1}, MODSEQ + ".call_000_GreaterOrEqualTo(-1)")])
        self.assertIsNone(field.greater_or_equal_to(1))
        clear_call_log()
        with self.assertRaises(TypeError) as cm:
            field.greater_or_equal_to(True)
        self.assertEqual(str(cm.exception), INT64 % "bool")
        with self.assertRaises(OverflowError):
            field.greater_or_equal_to(2 ** 63)
        with self.assertRaises(TypeError):
            field.create_query(1)
        self.assertEqual(call_log(), [])
        self.assertCalls(field.create_query, [((), {}, MODSEQ + ".call_000_CreateQuery()")])
        self.assertReads(field, MODSEQ, [("modification_sequence", str(2 ** 45), 2 ** 45)])
        self.assertReadOnly(field, ["modification_sequence"])
        del field
        self.assertHandlesBack()


class SequenceSetTests(PropertyCase):
    def test_simple_and_range(self):
        S, R = imap.SimpleSeqSet, imap.RangeSeqSet
        self.assertCalls(S, [((), {}, SIMPLE + ".ctor_000_SimpleSeqSet()"),
                             (("1:5",), {}, SIMPLE + ".ctor_001_SimpleSeqSet('1:5')")])
        self.assertNoAttempt(S, (1,), [at_most(0, 1), STRING % "int"])
        simple = S("1")
        shown = "#Kavrin.Email.Clients.Imap.SimpleSeqSet"
        self.assertCalls(R, [
            ((), {}, RANGE + ".ctor_000_RangeSeqSet()"),
            ((simple,), {}, RANGE + ".ctor_001_RangeSeqSet(%s)" % shown),
            ((None,), {}, RANGE + ".ctor_001_RangeSeqSet(null)"),
            ((simple, None), {}, RANGE + ".ctor_002_RangeSeqSet(%s,null)" % shown),
            (("1",), {}, RANGE + ".ctor_003_RangeSeqSet('1')"),
            ((), {"start_range": "1"}, RANGE + ".ctor_003_RangeSeqSet('1')"),
            (("1", "9"), {}, RANGE + ".ctor_004_RangeSeqSet('1','9')")])
        SIMPLE_MSG = "can't build SimpleSeqSet value from '%s'"
        # the String converter names a wrapper by its full type name
        self.assertNoAttempt(R, (simple, "x"), [
            at_most(0, 2), at_most(1, 2), SIMPLE_MSG % "str", at_most(1, 2),
            STRING % "kavrin.email.clients.imap.SimpleSeqSet"])
        rng = R()
        self.assertWrites(rng, [("start_range", simple, RANGE + ".set_StartRange(%s)" % shown),
                                ("end_range", None, RANGE + ".set_EndRange(null)")])
        self.assertRefused(rng, [("start_range", "1", SIMPLE_MSG % "str")])
        self.assertReads(rng, RANGE, [("start_range", "new", S)])
        self.assertWrites(simple, [("value", "2:4", SIMPLE + ".set_Value('2:4')")])
        for obj in (simple, rng):
            self.assertIsInstance(obj, imap.SequenceSetBaseValue)
            result = obj._cast_from(TYPE_OF["SimpleSeqSet"])
            self.assertEqual(result.status, 0)
        with self.assertRaises(TypeError) as cm:
            imap.SequenceSetBaseValue()
        self.assertEqual(str(cm.exception), NO_CONSTRUCTOR)
        del simple, rng, obj, result
        self.assertHandlesBack()

    def test_sequence_set_field(self):
        field = new("SequenceSetField")
        simple, rng = imap.SimpleSeqSet(), imap.RangeSeqSet()
        self.assertCalls(field.add, [
            ((simple,), {}, SEQFIELD + ".call_000_Add(#Kavrin.Email.Clients.Imap.SimpleSeqSet)"),
            ((), {"value": rng}, SEQFIELD + ".call_000_Add(#Kavrin.Email.Clients.Imap.RangeSeqSet)"),
            ((None,), {}, SEQFIELD + ".call_000_Add(null)")])
        with self.assertRaises(TypeError) as cm:
            field.add("1")
        self.assertEqual(str(cm.exception), "can't build SequenceSetBaseValue value from 'str'")
        self.assertCalls(field.create_query, [((), {}, SEQFIELD + ".call_000_CreateQuery()")])
        script(SEQFIELD + ".get_Values", "new")
        values = field.values
        self.assertIs(type(values), generic._ArrayWrapper_7E180FDA)
        self.assertReadOnly(field, ["values"])
        result = field._cast_from(TYPE_OF["SequenceSetField"])
        self.assertEqual(result.status, 0)
        del field, simple, rng, values, result
        self.assertHandlesBack()

    def test_thread_result(self):
        self.assertCalls(imap.MessageThreadResult, [((), {}, THREAD_RESULT + ".ctor_000_MessageThreadResult()")])
        node = imap.MessageThreadResult()
        self.assertReads(node, THREAD_RESULT, [
            ("use_u_id", "true", True), ("sequence_number", "-4", -4), ("unique_id", "u", "u"),
            ("child_messages", "new", generic._ListWrapper_813FBDB1)])
        script(THREAD_RESULT + ".get_ChildMessages", "(null)")
        self.assertIsNone(node.child_messages)
        self.assertReadOnly(node, ["use_u_id", "sequence_number", "unique_id", "child_messages"])
        self.assertWrites(node, [("conversation_id", "c", THREAD_RESULT + ".set_ConversationId('c')")])
        del node
        self.assertHandlesBack()


# ---- backup, restore and paging settings, page and append results -------------------------

class SettingsTests(PropertyCase):
    def test_backup_settings(self):
        O = email.storage.pst.BackupOptions
        T = imap.BackupSettings
        self.assertCalls(T, [
            ((), {}, BACKUP + ".ctor_000_BackupSettings()"),
            ((O.RECURSIVE,), {}, BACKUP + ".ctor_001_BackupSettings(1)"),
            ((True, False, 3, 4), {}, BACKUP + ".ctor_002_BackupSettings(true,false,3,4)"),
            ((), {"execute_recursively": False, "restore_connection": True, "number_of_attempts": 0,
                  "timeout_between_attempts": -1}, BACKUP + ".ctor_002_BackupSettings(false,true,0,-1)")])
        self.assertNoAttempt(T, (1,), [at_most(0, 1), "can't build BackupOptions value from 'int'", BOOL % "int"])
        self.assertNoAttempt(T, (1, 0, 3, 4), [at_most(0, 4), at_most(1, 4), BOOL % "int"])
        self.assertEqual(len(self.no_attempt(T, (), {"execute_recursively": True, "restore_connection": True,
                                                     "number_of_attempts_to_rrepeat": 1,
                                                     "timeout_between_attempts": 1})), 3)
        settings = T()
        self.assertWrites(settings, [
            ("execute_recursively", True, BACKUP + ".set_ExecuteRecursively(true)"),
            ("restore_connection", False, BACKUP + ".set_RestoreConnection(false)"),
            ("number_of_attempts_to_rrepeat", 5, BACKUP + ".set_NumberOfAttemptsToRrepeat(5)"),
            ("timeout_between_attempts", 100, BACKUP + ".set_TimeoutBetweenAttempts(100)")])
        self.assertEqual(settings.number_of_attempts_to_rrepeat, 5)
        self.assertRefused(settings, [("number_of_attempts_to_rrepeat", True, INT32 % "bool"),
                                      ("execute_recursively", 1, BOOL % "int")])
        self.assertFreshStatics(T, BACKUP, [("default", "Default")])
        del settings
        self.assertHandlesBack()

    def test_restore_settings(self):
        R = email.storage.pst.RestoreOptions
        settings = imap.RestoreSettings()
        coll = imap.ImapFolderInfoCollection()
        self.assertWrites(settings, [
            ("connection", None, RESTORE + ".set_Connection(null)"),
            ("options", R.RECURSIVE | R.REMOVE_NONEXISTENT_ITEMS, RESTORE + ".set_Options(5)"),
            ("folders", coll, RESTORE + ".set_Folders(#Kavrin.Email.Clients.Imap.ImapFolderInfoCollection)"),
            ("folders", None, RESTORE + ".set_Folders(null)"),
            ("restore_connection", True, RESTORE + ".set_RestoreConnection(true)"),
            ("number_of_attempts_to_rrepeat", 2, RESTORE + ".set_NumberOfAttemptsToRrepeat(2)"),
            ("timeout_between_attempts", 3, RESTORE + ".set_TimeoutBetweenAttempts(3)"),
            ("remove_nonexistent_folders", True, RESTORE + ".set_RemoveNonexistentFolders(true)"),
            ("remove_nonexistent_items", False, RESTORE + ".set_RemoveNonexistentItems(false)"),
            ("recursive", True, RESTORE + ".set_Recursive(true)")])
        self.assertIsNone(settings.connection)
        script(RESTORE + ".get_Options", "6")
        self.assertEqual(settings.options, R.REMOVE_NONEXISTENT_FOLDERS | R.REMOVE_NONEXISTENT_ITEMS)
        self.assertIs(type(settings.options), R)
        script(RESTORE + ".get_Folders", "new")
        self.assertIs(type(settings.folders), imap.ImapFolderInfoCollection)
        self.assertRefused(settings, [
            ("recursive", 1, BOOL % "int"), ("options", 1, "can't build RestoreOptions value from 'int'"),
            ("folders", [], "can't build ImapFolderInfoCollection value from 'list'"),
            ("connection", 1, ICONN % "int")])
        with self.assertRaises(TypeError) as cm:
            imap.RestoreSettings(1)
        self.assertIsInstance(cm.exception.args[0], str)
        asynchronous = imap.RestoreSettingsAsync()
        self.assertIsInstance(asynchronous, imap.RestoreSettings)
        self.assertWrites(asynchronous, [
            ("state", "s", RESTORE_ASYNC + ".set_State(<python kind 3>)"),
            ("state", 5, RESTORE_ASYNC + ".set_State(<python kind 6>)"),
            ("state", [1, "x"], RESTORE_ASYNC + ".set_State(<python kind 15>)"),
            ("state", None, RESTORE_ASYNC + ".set_State(null)")])
        self.assertRefused(asynchronous, [("state", object(), "unknown variant type")])
        for text, expected in (("str:x", "x"), ("int:5", 5)):
            script(RESTORE_ASYNC + ".get_State", text)
            self.assertEqual(asynchronous.state, expected)
        self.assertWrites(asynchronous, [("recursive", False, RESTORE + ".set_Recursive(false)")])
        del settings, coll, asynchronous
        self.assertHandlesBack()

    def test_page_settings_and_results(self):
        page = imap.PageSettings()
        self.assertWrites(page, [
            ("connection", None, PAGE + ".set_Connection(null)"),
            ("ignore_exceptions", True, PAGE + ".set_IgnoreExceptions(true)"),
            ("folder_name", None, PAGE + ".set_FolderName(null)"),
            ("ascending_sorting", False, PAGE + ".set_AscendingSorting(false)")])
        self.assertRefused(page, [("ignore_exceptions", 0, BOOL % "int"), ("folder_name", 1, STRING % "int")])
        asynchronous = imap.PageSettingsAsync()
        self.assertIsInstance(asynchronous, imap.PageSettings)
        self.assertWrites(asynchronous, [("state", 2.5, PAGE_ASYNC + ".set_State(<python kind 7>)")])
        script(PAGE_ASYNC + ".get_State", "str:s")
        self.assertEqual(asynchronous.state, "s")
        self.assertWrites(asynchronous, [("folder_name", "INBOX", PAGE + ".set_FolderName('INBOX')")])
        with self.assertRaises(TypeError):
            imap.PageSettingsAsync(None)
        info = new("ImapPageInfo")
        self.assertIsInstance(info, clients.PageInfo)
        with self.assertRaises(TypeError) as cm:
            imap.ImapPageInfo()
        self.assertEqual(str(cm.exception), NO_CONSTRUCTOR)
        # next_page is exactly a PageInfo, also for an ImapPageInfo on the .NET side
        script(PAGE_INFO + ".get_NextPage", "new:Kavrin.Email.Clients.Imap.ImapPageInfo")
        self.assertReads(info, PAGE_INFO, [("items", "new", imap.ImapMessageInfoCollection),
                                           ("next_page", None, clients.PageInfo)])
        clear_call_log()
        info.total_count
        self.assertEqual(call_log(), ["WrpCs_PageInfo_43E3941D.get_TotalCount()"])
        self.assertReadOnly(info, ["items", "next_page"])
        result = imap.AppendMessagesResult()
        self.assertReads(result, APPEND, [("not_handled", "new", generic._ListWrapper_B80952C0)])
        script(APPEND + ".get_NotHandled", "(null)")
        self.assertIsNone(result.not_handled)
        del page, asynchronous, info, result
        self.assertHandlesBack()


# ---- server information ---------------------------------------------------------------------

class ServerInfoTests(PropertyCase):
    def test_identification_info(self):
        T = imap.ImapIdentificationInfo
        names = ["name", "version", "os", "os_version", "vendor", "support_url", "address", "date", "command",
                 "arguments", "environment"]
        self.assertEqual(own_names(T), CAST_METHODS + names + ["default_value"])
        self.assertCalls(T, [((), {}, IDENT + ".ctor_000_ImapIdentificationInfo()")])
        with self.assertRaises(TypeError) as cm:
            T("x")
        self.assertIsInstance(cm.exception.args[0], str)
        info = T()
        self.assertWrites(info, [(n, n + "-v", "%s.set_%s('%s-v')" % (IDENT, "".join(
            w[:1].upper() + w[1:] for w in n.split("_")), n)) for n in names] + [
            ("date", None, IDENT + ".set_Date(null)")])
        self.assertEqual(info.vendor, "vendor-v")
        self.assertRefused(info, [("date", datetime.datetime(2020, 1, 1), STRING % "datetime.datetime"),
                                  ("name", 1, STRING % "int")])
        self.assertFreshStatics(T, IDENT, [("default_value", "DefaultValue")])
        del info
        self.assertHandlesBack()

    def test_namespace_and_quotas(self):
        ns = new("ImapNamespace")
        self.assertReads(ns, NAMESPACE, [("namespace_type", "2", imap.ImapNamespaceType.SHARED),
                                         ("prefix", "#shared/", "#shared/"), ("hierarchy_delimiter", "/", "/")])
        quota = new("ImapQuota")
        self.assertReads(quota, QUOTA, [("quota_root_name", "r", "r"), ("resource_name", "STORAGE", "STORAGE"),
                                        ("used", "-1", -1), ("limit", str(2 ** 31 - 1), 2 ** 31 - 1)])
        root = new("ImapQuotaRoot")
        self.assertReads(root, QUOTA_ROOT, [("quota_root_name", "r", "r"), ("mailbox_name", "INBOX", "INBOX"),
                                            ("quotas", "new", generic._ListWrapper_B624088E)])
        script(QUOTA_ROOT + ".get_Quotas", "(null)")
        self.assertIsNone(root.quotas)
        for name, obj, attrs in (("ImapNamespace", ns, ["namespace_type", "prefix"]),
                                 ("ImapQuota", quota, ["used", "limit"]), ("ImapQuotaRoot", root, ["quotas"])):
            with self.assertRaises(TypeError) as cm:
                getattr(imap, name)()
            self.assertEqual(str(cm.exception), NO_CONSTRUCTOR)
            self.assertReadOnly(obj, attrs)
        del ns, quota, root, obj
        self.assertHandlesBack()


# ---- monitoring, the interfaces and the fetch time-out --------------------------------------------

class MonitoringTests(PropertyCase):
    def test_fetch_timeout(self):
        T = imap.FetchTimeoutException
        self.assertCalls(T, [((), {}, TIMEOUT + ".ctor_000_FetchTimeoutException()"),
                             (("late",), {}, TIMEOUT + ".ctor_001_FetchTimeoutException('late')"),
                             ((), {"message": None}, TIMEOUT + ".ctor_001_FetchTimeoutException(null)")])
        self.assertNoAttempt(T, (1,), [at_most(0, 1), STRING % "int"])
        self.assertNotIsInstance(T(), BaseException)
        self.assertReads(T(), TIMEOUT, [("error_details", "d", "d")])
        self.assertHandlesBack()

    def test_event_arguments(self):
        T = imap.ImapMonitoringEventArgs
        self.assertCalls(T, [
            (("INBOX", [], []), {}, EVENT + ".ctor_000_ImapMonitoringEventArgs('INBOX',<python kind 2>,"
                                            "<python kind 2>)"),
            (("INBOX", (), ()), {}, EVENT + ".ctor_000_ImapMonitoringEventArgs('INBOX',<python kind 3>,"
                                            "<python kind 3>)"),
            ((), {"folder_name": None, "new_messages": None, "deleted_messages": None},
             EVENT + ".ctor_000_ImapMonitoringEventArgs(null,null,null)")])
        clear_call_log()
        with self.assertRaises(TypeError) as cm:
            T("INBOX", [])
        self.assertIsInstance(cm.exception.args[0], str)    # one attempt: the parser's own
        with self.assertRaises(TypeError) as cm:
            T("INBOX", 1, [])
        self.assertEqual(str(cm.exception), "can't build Array value from 'int'")
        self.assertEqual(call_log(), [])
        args = T("INBOX", [], [])
        self.assertReads(args, EVENT, [("folder_name", "INBOX", "INBOX"),
                                       ("new_messages", "new", generic._ArrayWrapper_9DFA7BB7),
                                       ("deleted_messages", "new", generic._ArrayWrapper_9DFA7BB7)])
        self.assertIsNone(args.new_messages)
        self.assertReadOnly(args, ["folder_name", "new_messages", "deleted_messages"])
        error = new("ImapMonitoringErrorEventArgs")
        with self.assertRaises(TypeError) as cm:
            imap.ImapMonitoringErrorEventArgs()
        self.assertEqual(str(cm.exception), NO_CONSTRUCTOR)
        self.assertReads(error, ERROR_EVENT, [("folder_name", "f", "f"), (
            "monitoring_state", "new:Kavrin.WrpGen.Testing.UnregisteredMonitoringState", imap.IImapMonitoringState)])
        script(ERROR_EVENT + ".get_MonitoringState", "(null)")
        self.assertIsNone(error.monitoring_state)
        # the interface's property through its own host
        script(ERROR_EVENT + ".get_MonitoringState", "new:Kavrin.WrpGen.Testing.UnregisteredMonitoringState")
        state = error.monitoring_state
        self.assertReads(state, ISTATE, [("folder_name", None, None)])
        del args, error, state
        self.assertHandlesBack()

    def test_interfaces(self):
        for T, names in ((imap.IAsyncImapClient, CAST_METHODS), (imap.IImapMonitoringState, CAST_METHODS + ["folder_name"])):
            with self.subTest(T.__name__):
                self.assertEqual(own_names(T), names)
                with self.assertRaises(TypeError) as cm:
                    T()
                self.assertEqual(str(cm.exception), NO_CONSTRUCTOR)
        state = new("ImapMonitoringErrorEventArgs")
        self.assertFixedReinterpret((imap.IAsyncImapClient, imap.IImapMonitoringState), state)
        cast = imap.IImapMonitoringState._cast_to(state)
        self.assertEqual(cast.status, 0)
        del state, cast
        self.assertHandlesBack()


# ---- the operation builders of clients.imap.models -------------------------------------------

SELECTION = ["set_message", "set_messages", "create"]


class BuilderTests(Dispatch):
    TABLES = [
        (models.ImapChangeMessageFlags, CHANGE, SELECTION + ["set_flags", "set_modification_sequence", "set_connection"]),
        (models.ImapCopyMessages, COPY, SELECTION + ["set_folder", "set_connection"]),
        (models.ImapDeleteMessages, DELETE, SELECTION + ["set_commit_now", "set_modification_sequence",
                                                         "set_connection"]),
        (models.ImapFetchMessages, FETCH, ["set_messages", "set_message", "create", "set_connection"]),
        (models.ImapMoveMessages, MOVE, SELECTION + ["set_folder", "set_commit_deletions", "set_connection"]),
        (models.ImapUniqueIdParameterSet, UIDS, ["set_messages", "create", "set_message", "set_connection"]),
    ]

    def builder(self, cls, interop):
        script(interop + ".call_000_Create", "new")
        return cls.create()

    def test_tables_create_and_chaining(self):
        for cls, interop, names in self.TABLES:
            with self.subTest(cls.__name__):
                self.assertEqual(own_names(cls), names + CAST_METHODS)
                with self.assertRaises(TypeError) as cm:
                    cls()
                self.assertEqual(str(cm.exception), NO_CONSTRUCTOR)
                with self.assertRaises(TypeError):
                    cls.create(1)
                clear_call_log()
                self.assertIsNone(cls.create())               # a null handle
                self.assertEqual(call_log(), [interop + ".call_000_Create()"])
                b = self.builder(cls, interop)
                self.assertIs(type(b), cls)
                # a step returns a new wrapper of the builder's type
                script(interop + ".call_000_SetConnection", "new")
                step = b.set_connection(None)
                self.assertIs(type(step), cls)
                self.assertIsNot(step, b)
                self.assertIsNone(step.set_connection(connection=None))
                with self.assertRaises(TypeError) as cm:
                    b.set_connection(1)
                self.assertEqual(str(cm.exception), ICONN % "int")
        del b, step
        self.assertHandlesBack()

    def test_message_selection_attempts(self):
        info = new("ImapMessageInfo")
        for cls, interop in ((models.ImapChangeMessageFlags, CHANGE), (models.ImapCopyMessages, COPY),
                             (models.ImapDeleteMessages, DELETE), (models.ImapMoveMessages, MOVE)):
            with self.subTest(cls.__name__):
                b = self.builder(cls, interop)
                e = interop + "."
                self.assertCalls(b.set_message, [
                    ((3,), {}, e + "call_000_SetMessage(3)"), (("u",), {}, e + "call_001_SetMessage('u')"),
                    ((None,), {}, e + "call_001_SetMessage(null)"),
                    ((), {"unique_id": "u"}, e + "call_001_SetMessage('u')")])
                self.assertNoAttempt(b.set_message, (True,), [INT32 % "bool", STRING % "bool"])
                self.assertCalls(b.set_messages, [
                    ((1, 9), {}, e + "call_000_SetMessages(1,9)"),
                    (("a", "z"), {}, e + "call_001_SetMessages('a','z')"),
                    (([1, 2],), {}, e + "call_002_SetMessages(<python kind 2>)"),
                    ((["a"],), {}, e + "call_002_SetMessages(<python kind 2>)"),
                    ((None,), {}, e + "call_002_SetMessages(null)"),
                    ((), {"unique_ids": ("a",)}, e + "call_003_SetMessages(<python kind 2>)"),
                    ((), {"message_infos": [info]}, e + "call_004_SetMessages(<python kind 2>)")])
                # a str is no collection
                self.assertNoAttempt(b.set_messages, ("12",), [
                    INT32 % "str", missing("end_unique_id", 2), ENUMERABLE % "str",
                    ENUMERABLE % "str", ENUMERABLE % "str"])
        del b, info
        self.assertHandlesBack()

    def test_fetch_and_unique_id_selection(self):
        b = self.builder(models.ImapFetchMessages, FETCH)
        e = FETCH + "."
        self.assertCalls(b.set_messages, [
            (([1],), {}, e + "call_000_SetMessages(<python kind 2>)"), ((None,), {}, e + "call_000_SetMessages(null)"),
            ((), {"unique_ids": []}, e + "call_001_SetMessages(<python kind 2>)"),
            ((), {"message_infos": []}, e + "call_002_SetMessages(<python kind 2>)")])
        self.assertEqual(len(self.no_attempt(b.set_messages, (1, 2))), 3)
        self.assertCalls(b.set_message, [((4,), {}, e + "call_000_SetMessage(4)"),
                                         ((None,), {}, e + "call_001_SetMessage(null)")])
        u = self.builder(models.ImapUniqueIdParameterSet, UIDS)
        e = UIDS + "."
        self.assertCalls(u.set_messages, [
            (("a", "b"), {}, e + "call_000_SetMessages('a','b')"),
            ((None,), {}, e + "call_001_SetMessages(null)"),
            ((["a"],), {}, e + "call_001_SetMessages(<python kind 2>)")])
        self.assertNoAttempt(u.set_messages, (1,), [STRING % "int",
                                                    ENUMERABLE % "int"])
        self.assertCalls(u.set_message, [(("a",), {}, e + "call_000_SetMessage('a')")])
        with self.assertRaises(TypeError) as cm:
            u.set_message(1)
        self.assertEqual(str(cm.exception), STRING % "int")     # one form: the converter's own
        del b, u
        self.assertHandlesBack()

    def test_option_setters(self):
        flags = new("ImapMessageFlags")
        change = self.builder(models.ImapChangeMessageFlags, CHANGE)
        self.assertCalls(change.set_flags, [
            ((flags,), {}, CHANGE + ".call_000_SetFlags(#Kavrin.Email.Clients.Imap.ImapMessageFlags)"),
            ((None,), {}, CHANGE + ".call_000_SetFlags(null)")])
        self.assertCalls(change.set_modification_sequence, [
            ((2 ** 40,), {}, CHANGE + ".call_000_SetModificationSequence(1099511627776)")])
        copy = self.builder(models.ImapCopyMessages, COPY)
        self.assertCalls(copy.set_folder, [((), {"folder": "Archive"}, COPY + ".call_000_SetFolder('Archive')")])
        move = self.builder(models.ImapMoveMessages, MOVE)
        self.assertCalls(move.set_folder, [((), {"folder_name": "Trash"}, MOVE + ".call_000_SetFolder('Trash')")])
        self.assertCalls(move.set_commit_deletions, [((True,), {}, MOVE + ".call_000_SetCommitDeletions(true)")])
        delete = self.builder(models.ImapDeleteMessages, DELETE)
        self.assertCalls(delete.set_commit_now, [((False,), {}, DELETE + ".call_000_SetCommitNow(false)")])
        self.assertCalls(delete.set_modification_sequence, [
            ((), {"modification_sequence": 5}, DELETE + ".call_000_SetModificationSequence(5)")])
        clear_call_log()
        for call, args, kwargs, exc in (
                (change.set_flags, ("x",), {}, TypeError), (copy.set_folder, (), {"folder_name": "x"}, TypeError),
                (move.set_folder, (), {"folder": "x"}, TypeError), (delete.set_commit_now, (1,), {}, TypeError),
                (change.set_modification_sequence, (2 ** 63,), {}, OverflowError)):
            with self.assertRaises(exc):
                call(*args, **kwargs)
        self.assertEqual(call_log(), [])
        del call, args, kwargs
        with self.assertRaises(TypeError) as cm:
            delete.set_commit_now(1)
        self.assertEqual(str(cm.exception), BOOL % "int")
        fail_next(COPY + ".call_000_SetFolder")
        with self.assertRaises(RuntimeError) as cm:
            copy.set_folder("x")
        self.assertEqual(str(cm.exception), PROXY_ERROR)
        del flags, change, copy, move, delete
        self.assertHandlesBack()


# ---- hosts that cannot be bound ---------------------------------------------------------------

REFUSED_CASES = """[
        ("folder info", lambda: c.imap.ImapFolderInfo.IN_BOX),
        ("folder collection", lambda: c.imap.ImapFolderInfoCollection()),
        ("folder collection base", lambda: c.imap.ImapFolderInfoCollectionBase()),
        ("mailbox cast", lambda: c.imap.ImapMailboxInfo._type_of()),
        ("sort conditions", lambda: c.imap.SortConditions()),
        ("conditions cast", lambda: c.imap.BaseSearchConditions._type_of()),
        ("range", lambda: c.imap.RangeSeqSet()),
        ("restore async", lambda: c.imap.RestoreSettingsAsync()),
        ("flags", lambda: c.imap.ImapMessageFlags.answered),
        ("sorting key", lambda: c.imap.SortingKey.DATE.get_type()),
        ("sorting key member", lambda: c.imap.SortingKey.DATE | c.imap.SortingKey.TO),
        ("state interface", lambda: c.imap.IImapMonitoringState()),
        ("builder", lambda: c.imap.models.ImapCopyMessages.create()),
        ]"""


class RefusedEntryTests(unittest.TestCase):
    def test_unusable_hosts(self):
        icol = "Kavrin.WrpGen.Generic.SiApiCntCollection_E83D3B68"
        conditions, copy = NS + CONDITIONS, NS + "WrpNs_Models." + COPY
        key, state = NS + "WrpCs_SortingK_285D3C63", NS + ISTATE
        refuse = ";".join("%s::%s=%d" % (cls, entry, REFUSED_STATUS) for cls, entry in (
            (icol, "Add"), (conditions, "set_Since"), (NS + SEQBASE, "btp_CastFrom"), (NS + RESTORE, "get_Folders"),
            (key, "btp_GetType"), (state, "get_FolderName"), (copy, "call_000_SetFolder")))
        cases = refused_outcomes(self, REFUSED_CASES, refuse)
        own = "TypeError|%s|None"
        self.assertEqual(cases, {
            "folder info": "ok", "mailbox cast": "ok",
            "folder collection": "TypeError|%s|%s" % (REFERENCED, MISSING % (icol, "Add", REFUSED_STATUS)),
            "folder collection base": "TypeError|%s|%s" % (REFERENCED, MISSING % (icol, "Add", REFUSED_STATUS)),
            "sort conditions": "TypeError|%s|%s" % (REFERENCED, MISSING % (conditions, "set_Since", REFUSED_STATUS)),
            "conditions cast": own % MISSING % (conditions, "set_Since", REFUSED_STATUS),
            "range": "TypeError|%s|%s" % (REFERENCED, MISSING % (NS + SEQBASE, "btp_CastFrom", REFUSED_STATUS)),
            "restore async": "TypeError|%s|%s" % (REFERENCED, MISSING % (NS + RESTORE, "get_Folders",
                                                                         REFUSED_STATUS)),
            "flags": "ok",
            "sorting key": own % MISSING % (key, "btp_GetType", REFUSED_STATUS),
            "sorting key member": "ok",
            "state interface": own % MISSING % (state, "get_FolderName", REFUSED_STATUS),
            "builder": own % MISSING % (copy, "call_000_SetFolder", REFUSED_STATUS)})


if __name__ == "__main__":
    unittest.main()
