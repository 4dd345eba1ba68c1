"""kavrin.email.clients.imap and kavrin.email.clients.imap.models: the IMAP
data types, enumerations, queries, sequence sets, settings, results,
monitoring types and the operation builders (ImapClient itself is tested
apart), through their generated bindings and the stand-in interop classes,
which log "<interop class>.<entry>(<decoded arguments>)"."""
import enum
import sys
import unittest

import kavrin.email as email

from test_binding_root import BindingTestCase, write_new
from test_smtp import assert_enumerations

clients = email.clients
imap = clients.imap
models = imap.models
wrpgen = email._wrpgen._interop
NS = "WrpNs_Kavrin.WrpNs_Email.WrpNs_Clients.WrpNs_Imap."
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


class ModuleTests(BindingTestCase):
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


class EnumerationTests(BindingTestCase):
    def test_classes_members_and_builtins(self):
        assert_enumerations(self, imap, ENUMS)

    def test_values(self):
        S = imap.ImapStatusCode
        self.assertEqual(S.OK | S.ALERT, 33)
        self.assertIs(imap.ImapSpecialFolderTypes(6), imap.ImapSpecialFolderTypes.SENT)
        self.assertEqual(int(imap.ImapKnownAuthenticationType.IMAP_LOGIN), 2 ** 28)


if __name__ == "__main__":
    unittest.main()
