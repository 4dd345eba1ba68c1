"""kavrin.email.clients.graph: the Graph client (GraphClient and IGraphClient),
folder and message information with their collections, paging, the query
builder, update settings, categories and classification overrides, OneNote
notebooks and operations, identities and thumbnails, buckets, the well-known
folder names and the four enumerations, through their generated bindings and
the stand-in interop classes, which log "<interop class>.<entry>(<decoded
arguments>)"."""
import datetime
import enum
import sys
import unittest

import kavrin.email as email

from support import (CAST_METHODS, Dispatch, MISSING, NO_CONSTRUCTOR, PROXY_ERROR, REFERENCED, REFUSED_STATUS, at_most,
                     call_log, clear_call_log, fail_next, missing, own_names, refused_outcomes, script, token_provider,
                     write_new)


graph = email.clients.graph
G = graph
GEN = email._wrpgen._generic
NS = "Kavrin.Email.Clients.Graph."
CLIENT, ICLIENT = "WrpCs_GraphCli_1918CCF2", "WrpCs_IGraphCl_30B6FCD4"
REST, FOLDER, FOLDERS = "WrpCs_BaseRest_94BD1438", "WrpCs_FolderIn_8CEDE2F0", "WrpCs_FolderIn_3286F1B7"
MESSAGE, MESSAGES = "WrpCs_MessageI_5915E948", "WrpCs_MessageI_87AAD536"
PAGE, QUERY, SETTINGS = "WrpCs_GraphMes_96EA357A", "WrpCs_GraphQue_535272E6", "WrpCs_UpdateSe_7076A9BB"
CATEGORY, OVERRIDE = "WrpCs_OutlookC_557863CB", "WrpCs_Classifi_CE4CA9F7"
NOTEBOOK, NOTEBOOKS = "WrpCs_Notebook_ED84393C", "WrpCs_Notebook_B3992023"
LINKS, OPERATION = "WrpCs_Notebook_DE8F3156", "WrpCs_OnenoteO_357929DE"
IDENTITY, IDENTITIES = "WrpCs_Identity_E2B92E24", "WrpCs_Identity_68EAFC72"
THUMB, THUMBS = "WrpCs_Thumbnai_C865BE65", "WrpCs_Thumbnai_E299FC82"
BUCKET, KNOWN = "WrpCs_Bucket_BA608E2E", "WrpCs_KnownFol_0AC50AEB"
STRING, INT32, BOOL = "can't build String from '%s'", "can't build 'Int32' from '%s'", "can't build bool from '%s'"
UNREGISTERED = "new:Kavrin.WrpGen.Testing.UnregisteredGraphClient"
TICKS_PER_SECOND = 10 ** 7

ENUMS = [
    ("CategoryPreset", "WrpCs_Category_39A6F559", [("NONE", -1)] + [("PRESET%d" % i, i) for i in range(25)]),
    ("ClassificationType", "WrpCs_Classifi_121622FD", [("FOCUSED", 0), ("OTHER", 1)]),
    ("ResourceType", "WrpCs_Resource_1EB7C803", [("NOT_SPECIFIED", 0), ("USERS", 1), ("GROUPS", 2)]),
    ("UserRole", "WrpCs_UserRole_1922C925", [("NONE", 0), ("READER", 1), ("CONTRIBUTOR", 2), ("OWNER", 3)]),
]
CLASSES = ["BaseRestObject", "Bucket", "ClassificationOverride", "FolderInfo", "FolderInfoCollection", "GraphClient",
           "GraphMessagePageInfo", "GraphQueryBuilder", "IGraphClient", "Identity", "IdentitySet", "KnownFolders",
           "MessageInfo", "MessageInfoCollection", "Notebook", "NotebookCollection", "NotebookLinks",
           "OnenoteOperation", "OutlookCategory", "Thumbnail", "ThumbnailSet", "UpdateSettings"]
FOLDER_NAMES = [("CONTACT_FOLDERS", "ContactFolders"), ("MAIL_FOLDERS", "MailFolders"), ("ARCHIVE", "Archive"),
                ("CLUTTER", "Clutter"), ("CONFLICTS", "Conflicts"), ("CONVERSATION_HISTORY", "ConversationHistory"),
                ("DELETED_ITEMS", "DeletedItems"), ("DRAFTS", "Drafts"), ("INBOX", "Inbox"),
                ("JUNKEMAIL", "Junkemail"), ("LOCAL_FAILURES", "LocalFailures"), ("MSG_FOLDER_ROOT", "MsgFolderRoot"),
                ("OUTBOX", "Outbox"), ("RECOVERABLE_ITEMS_DELETIONS", "RecoverableItemsDeletions"),
                ("SCHEDULED", "Scheduled"), ("SEARCH_FOLDERS", "SearchFolders"), ("SENT_ITEMS", "SentItems"),
                ("SERVER_FAILURES", "ServerFailures"), ("SYNC_ISSUES", "SyncIssues")]


def enum_error(name):
    return "can't build %s value from '%%s'" % name


def client():
    script(CLIENT + ".call_000_GetClient", UNREGISTERED)
    return G.GraphClient.get_client(None, "tenant")


# ---- the module --------------------------------------------------------------------------

class ModuleTests(Dispatch):
    def test_contents_markers_and_registry(self):
        self.assertEqual([n for n in vars(graph) if not n.startswith("__")], [e[0] for e in ENUMS] + CLASSES)
        self.assertNotIn("kavrin.email.clients.graph", sys.modules)
        I = email._wrpgen._interop
        lists = {I._IterableWrapper, I._IListWrapper, I._IColWrapper}
        marked = {"FolderInfoCollection": lists, "MessageInfoCollection": lists, "NotebookCollection": lists,
                  "GraphClient": {I._IDisposableWrapper}, "IGraphClient": {I._IDisposableWrapper},
                  "MessageInfo": {I._IDisposableWrapper}}
        bases = {"FolderInfo": G.BaseRestObject, "MessageInfo": email.clients.MessageInfoBase,
                 "GraphMessagePageInfo": email.clients.PageInfo,
                 "GraphQueryBuilder": email.tools.search.MailQueryBuilder}
        for name in CLASSES:
            with self.subTest(name):
                cls = getattr(G, name)
                own = vars(cls)
                self.assertIsNone(own["_kavrin_clr_host"])
                self.assertIsNone(own["_kavrin_clr_castable_obj"])
                if name in marked:
                    self.assertEqual(own["_additional_interfaces"], marked[name])
                    self.assertEqual(own["_implicit_interfaces"], marked[name])
                else:
                    self.assertNotIn("_additional_interfaces", own)
                    self.assertNotIn("_implicit_interfaces", own)
                self.assertEqual(cls.__bases__, (bases.get(name, object),))
                if name != "IGraphClient":
                    obj = write_new(NS + name)
                    self.assertIs(type(obj), cls)
                    del obj
        self.assertHandlesBack()

    def test_types_without_constructor(self):
        for cls in (G.GraphClient, G.IGraphClient, G.BaseRestObject, G.MessageInfo, G.GraphMessagePageInfo):
            for args in ((), (10,)):
                with self.assertRaises(TypeError) as cm:
                    cls(*args)
                self.assertEqual(str(cm.exception), NO_CONSTRUCTOR)

    def test_constructors_without_parameters(self):
        for name in ("Bucket", "FolderInfoCollection", "GraphQueryBuilder", "Identity", "IdentitySet", "KnownFolders",
                     "MessageInfoCollection", "Notebook", "NotebookCollection", "NotebookLinks", "OnenoteOperation",
                     "Thumbnail", "ThumbnailSet", "UpdateSettings"):
            with self.subTest(name):
                cls = getattr(G, name)
                clear_call_log()
                obj = cls()
                self.assertEqual(len(call_log()), 1)
                self.assertTrue(call_log()[0].endswith(".ctor_000_%s()" % name))
                for args, kwargs in (((1,), {}), ((), {"default_encoding": "utf-8"})):
                    with self.assertRaises(TypeError) as cm:
                        cls(*args, **kwargs)
                    self.assertIsInstance(cm.exception.args[0], str)       # the parser's own message
                self.assertEqual(len(call_log()), 1)
                del obj
        self.assertHandlesBack()


class EnumerationTests(Dispatch):
    def test_flag_classes(self):
        for name, interop, members in ENUMS:
            with self.subTest(name):
                cls = getattr(G, name)
                self.assertEqual(cls.__bases__, (enum.IntFlag,))
                self.assertEqual([(n, int(m)) for n, m in cls.__members__.items() if n != "ME"], members)
                self.assertIs(vars(cls)["_kavrin_clr_castable_obj"], Ellipsis)
                clear_call_log()
                self.assertEqual(cls._type_of().kind, "Type")
                self.assertEqual(call_log(), ["%s.btp_TypeOf()" % interop])
        self.assertIs(G.ResourceType.ME, G.ResourceType.NOT_SPECIFIED)
        self.assertEqual(list(G.ResourceType.__members__), ["NOT_SPECIFIED", "ME", "USERS", "GROUPS"])
        self.assertEqual(len(G.CategoryPreset.__members__), 26)


# ---- the client ----------------------------------------------------------------------------

class ClientTests(Dispatch):
    def test_tables(self):
        self.assertEqual(own_names(G.GraphClient), ["__enter__", "__exit__", "get_client"] + CAST_METHODS + [
            "timeout", "multiple_services_token_provider", "token_provider", "tenant_id", "resource_id", "resource"])
        self.assertEqual(own_names(G.IGraphClient), [
            "__enter__", "__exit__", "list_folders", "create_folder", "list_messages", "update_message", "send",
            "create_or_update_override", "delete", "get_folder", "update_folder", "copy_folder", "move_folder",
            "create_attachment", "fetch_attachment", "delete_attachment", "list_attachments", "fetch_message",
            "create_message", "copy_message", "move_message", "set_read", "list_categories", "create_category",
            "update_category", "fetch_category", "update_override", "list_overrides", "fetch_notebook",
            "create_notebook", "list_notebooks", "copy_notebook", "get_one_note_operation_status"] + CAST_METHODS + [
            "multiple_services_token_provider", "token_provider", "timeout", "tenant_id", "resource_id", "resource"])

    def test_get_client(self):
        google = token_provider()
        self.assertCalls(G.GraphClient.get_client, [
            ((None, "t"), {}, CLIENT + ".call_000_GetClient(null,'t')"),
            ((), {"token_provider": None, "tenant_id": "t"}, CLIENT + ".call_000_GetClient(null,'t')"),
            ((google, None), {}, ["WrpCs_IMultipl_FB5391B9.btp_IsAssignable(0,Kavrin.Email.Clients.TokenProvider)",
                                  CLIENT + ".call_001_GetClient(#Kavrin.Email.Clients.TokenProvider,null)"]),
        ])
        with self.assertRaises(TypeError) as cm:
            G.GraphClient.get_client(google)
        self.assertEqual(cm.exception.args, ([
            "can't build IMultipleServicesTokenProvider value from 'kavrin.email.clients.TokenProvider'",
            missing("tenant_id", 2)],))
        self.assertNoAttempt(G.GraphClient.get_client, (None,), [missing("tenant_id", 2)] * 2)
        self.assertIsNone(G.GraphClient.get_client(None, "t"))
        got = client()
        self.assertIs(type(got), G.IGraphClient)
        self.assertEqual(repr(got), "Kavrin.WrpGen.Testing.UnregisteredGraphClient")
        self.assertDisposes(got, "Kavrin.WrpGen.Testing.UnregisteredGraphClient.Dispose()")
        with self.assertRaises(TypeError) as cm:
            G.IGraphClient._reinterpret_obj(got)
        self.assertEqual(str(cm.exception), "cannot convert from  'kavrin.email.clients.graph.IGraphClient' "
                                            "to 'kavrin.email.clients.graph.IGraphClient'")
        del google, got, cm
        self.assertHandlesBack()

    def test_settings_of_both_types(self):
        factory = write_new(NS + "GraphClient")
        for obj, host in ((factory, CLIENT), (client(), ICLIENT)):
            with self.subTest(host):
                clear_call_log()
                obj.resource = G.ResourceType.GROUPS
                obj.timeout = -1
                obj.tenant_id = None
                self.assertIs(obj.resource, G.ResourceType.GROUPS)
                self.assertEqual(call_log()[:3], [host + ".set_Resource(2)", host + ".set_Timeout(-1)",
                                                  host + ".set_TenantId(null)"])
                script(host + ".get_Resource", "0")
                self.assertIs(obj.resource, G.ResourceType.ME)
                for name, value, message in (("resource", 0, enum_error("ResourceType") % "int"),
                                             ("timeout", True, INT32 % "bool"), ("resource_id", 1, STRING % "int")):
                    with self.assertRaises(TypeError) as cm:
                        setattr(obj, name, value)
                    self.assertEqual(str(cm.exception), message)
        self.assertDisposes(factory, "Kavrin.Email.Clients.Graph.GraphClient.Dispose()")
        del factory, obj, cm
        self.assertHandlesBack()

    def test_folder_and_message_attempts(self):
        c, page, query = client(), email.clients.PageInfo(10), email.tools.search.MailQuery("x")
        self.assertCalls(c.list_folders, [
            ((), {}, ICLIENT + ".call_000_ListFolders()"),
            ((None,), {}, ICLIENT + ".call_001_ListFolders(null)"),
            ((), {"id": "f"}, ICLIENT + ".call_001_ListFolders('f')")])
        self.assertCalls(c.create_folder, [
            ((None,), {}, ICLIENT + ".call_000_CreateFolder(null)"),
            (("p", "n"), {}, ICLIENT + ".call_001_CreateFolder('p','n')")])
        self.assertCalls(c.list_messages, [
            (("f",), {}, ICLIENT + ".call_000_ListMessages('f')"),
            (("f", None, None), {}, ICLIENT + ".call_001_ListMessages('f',null,null)"),
            (("f", page, query), {}, ICLIENT + ".call_001_ListMessages('f',#Kavrin.Email.Clients.PageInfo,"
                                               "#Kavrin.Email.Tools.Search.MailQuery)")])
        self.assertCalls(c.send, [
            ((None,), {}, ICLIENT + ".call_000_Send(null)"),
            (("i",), {}, ICLIENT + ".call_000_Send('i')")])
        for args, kwargs in (((None, 1), {}), ((), {"x": 1})):
            clear_call_log()
            with self.assertRaises(TypeError) as cm:
                (c.send if args else c.list_folders)(*args, **kwargs)
            self.assertEqual(len(cm.exception.args[0]), 3 if args else 2)
            self.assertEqual(call_log(), [])
        # a message and the int 1: the flag is no bool, and the other attempts take one argument
        with self.assertRaises(TypeError) as cm:
            c.send(None, 1)
        self.assertEqual(cm.exception.args[0], [at_most(1, 2), at_most(1, 2), BOOL % "int"])
        self.assertNoAttempt(c.create_folder, (), [missing("folder_name", 1), missing("parent_folder_id", 1)])
        # declared results, wrapped as exactly the declared types
        for method, args, entry, cls in (
                (c.list_folders, (), "call_000_ListFolders", G.FolderInfoCollection),
                (c.get_folder, ("i",), "call_000_GetFolder", G.FolderInfo),
                (c.list_messages, ("f",), "call_000_ListMessages", G.MessageInfoCollection),
                (c.list_messages, ("f", None, None), "call_001_ListMessages", G.GraphMessagePageInfo),
                (c.fetch_notebook, ("n",), "call_000_FetchNotebook", G.Notebook),
                (c.list_notebooks, (), "call_000_ListNotebooks", G.NotebookCollection),
                (c.get_one_note_operation_status, ("o",), "call_000_GetOneNoteOperationStatus", G.OnenoteOperation)):
            with self.subTest(entry):
                self.assertIsNone(method(*args))
                script(ICLIENT + "." + entry, "new")
                self.assertIs(type(method(*args)), cls)
        del c, page, query, cm, method
        self.assertHandlesBack()

    def test_mapi_message_members(self):
        c, settings = client(), G.UpdateSettings()
        msg = write_new("Kavrin.Email.Mapi.MapiMessage")
        shown = "#Kavrin.Email.Mapi.MapiMessage"
        self.assertCalls(c.send, [
            ((msg,), {}, ICLIENT + ".call_001_Send(%s)" % shown),
            ((msg, True), {}, ICLIENT + ".call_002_Send(%s,true)" % shown),
            ((), {"message": None, "save_to_sent_items": False}, ICLIENT + ".call_002_Send(null,false)")])
        self.assertCalls(c.update_message, [
            ((msg,), {}, ICLIENT + ".call_000_UpdateMessage(%s)" % shown),
            ((msg, None), {}, ICLIENT + ".call_001_UpdateMessage(%s,null)" % shown),
            ((None, settings), {}, ICLIENT + ".call_001_UpdateMessage(null,#%sUpdateSettings)" % NS)])
        self.assertCalls(c.create_attachment, [
            (("p", None), {}, ICLIENT + ".call_000_CreateAttachment('p',null)")])
        with self.assertRaises(TypeError) as cm:
            c.update_message(msg, msg)
        self.assertEqual(cm.exception.args[0][1], "can't build UpdateSettings value from 'kavrin.email.mapi.MapiMessage'")
        for method, args, entry, cls in (
                (c.fetch_message, ("i",), "call_000_FetchMessage", email.mapi.MapiMessage),
                (c.copy_message, ("p", "i"), "call_000_CopyMessage", email.mapi.MapiMessage),
                (c.fetch_attachment, ("i",), "call_000_FetchAttachment", email.mapi.MapiAttachment),
                (c.list_attachments, ("i",), "call_000_ListAttachments", email.mapi.MapiAttachmentCollection)):
            with self.subTest(entry):
                script(ICLIENT + "." + entry, "new")
                self.assertIs(type(method(*args)), cls)
        del c, settings, msg, cm, method
        self.assertHandlesBack()

    def test_category_override_and_notebook_attempts(self):
        c, address = client(), email.MailAddress("u@example.org")
        other = G.ClassificationType.OTHER
        self.assertCalls(c.create_or_update_override, [
            ((address, other), {}, ICLIENT + ".call_000_CreateOrUpdateOverride(#Kavrin.Email.MailAddress,1)"),
            ((), {"sender": None, "classify_as": other}, ICLIENT + ".call_000_CreateOrUpdateOverride(null,1)"),
            ((None,), {}, ICLIENT + ".call_001_CreateOrUpdateOverride(null)")])
        clear_call_log()
        with self.assertRaises(TypeError) as cm:
            c.create_or_update_override(address)
        self.assertEqual(len(cm.exception.args[0]), 2)
        self.assertEqual(cm.exception.args[0][1], "can't build ClassificationOverride value from "
                                                  "'kavrin.email.MailAddress'")
        self.assertCalls(c.create_category, [
            (("c", G.CategoryPreset.NONE), {}, ICLIENT + ".call_000_CreateCategory('c',-1)")])
        for value, shown in ((3, "int"), (other, "ClassificationType")):
            with self.assertRaises(TypeError) as cm:
                c.create_category("c", value)
            self.assertEqual(str(cm.exception), enum_error("CategoryPreset") % shown)
        with self.assertRaises(TypeError):
            c.list_categories(1)
        self.assertIsNone(c.list_overrides())
        script(ICLIENT + ".call_000_ListOverrides", "new")
        self.assertIs(type(c.list_overrides()), GEN._ListWrapper_CE4CA9F7)
        script(ICLIENT + ".call_000_ListCategories", "new")
        self.assertIs(type(c.list_categories()), GEN._ListWrapper_557863CB)
        script(ICLIENT + ".call_000_CopyNotebook", "str:copied")
        clear_call_log()
        self.assertEqual(c.copy_notebook("i", None, "r"), "copied")
        self.assertEqual(call_log(), [ICLIENT + ".call_000_CopyNotebook('i',null,'r')"])
        fail_next(ICLIENT + ".call_000_UpdateOverride")
        with self.assertRaises(RuntimeError) as cm:
            c.update_override(None)
        self.assertEqual(str(cm.exception), PROXY_ERROR)
        del c, address, cm
        self.assertHandlesBack()


# ---- folders, messages, paging -----------------------------------------------------------

class FolderAndMessageTests(Dispatch):
    def test_folder_info(self):
        clear_call_log()
        folder = G.FolderInfo(None)
        G.FolderInfo(properties=None)
        self.assertEqual(call_log(), [FOLDER + ".ctor_000_FolderInfo(null)"] * 2)
        for args, message in (((), missing("properties", 1)), ((5,), "can't build MapiPropertyCollection value "
                                                                     "from 'int'")):
            with self.assertRaises(TypeError) as cm:
                G.FolderInfo(*args)
            self.assertEqual(str(cm.exception), message)
        self.assertIsInstance(folder, G.BaseRestObject)
        clear_call_log()
        folder.display_name = None
        self.assertIsNone(folder.properties)
        script(FOLDER + ".get_ContentCount", "-1")
        self.assertEqual(folder.content_count, -1)
        self.assertIs(folder.has_sub_folders, False)
        script(FOLDER + ".get_ItemId", "str:AAMk")
        self.assertEqual(folder.item_id, "AAMk")
        self.assertEqual(call_log(), [FOLDER + ".set_DisplayName(null)", REST + ".get_Properties()",
                                      FOLDER + ".get_ContentCount()", FOLDER + ".get_HasSubFolders()",
                                      FOLDER + ".get_ItemId()"])
        for name in ("content_count", "content_unread_count", "has_sub_folders", "container_class", "item_id",
                     "properties"):
            with self.assertRaises(AttributeError):
                setattr(folder, name, None)
        with self.assertRaises(TypeError) as cm:
            folder.display_name = 5
        self.assertEqual(str(cm.exception), STRING % "int")
        del folder, cm
        self.assertHandlesBack()

    def test_collections(self):
        for coll_cls, item_cls, make in ((G.FolderInfoCollection, G.FolderInfo, lambda: G.FolderInfo(None)),
                                         (G.MessageInfoCollection, G.MessageInfo,
                                          lambda: write_new(NS + "MessageInfo")),
                                         (G.NotebookCollection, G.Notebook, G.Notebook)):
            with self.subTest(coll_cls.__name__):
                coll, item = coll_cls(), make()
                coll.append(item)
                coll.append(None)
                coll.extend([item])
                self.assertEqual((len(coll), coll.length), (3, 3))
                self.assertIs(type(coll[0]), item_cls)
                self.assertIsNone(coll[-2])
                self.assertEqual([type(x) for x in coll], [item_cls, type(None), item_cls])
                self.assertEqual([type(x) for x in coll[::2]], [item_cls, item_cls])
                coll[1] = item
                with self.assertRaises(TypeError) as cm:
                    coll.append("x")
                self.assertEqual(str(cm.exception), "can't build %s value from 'str'" % item_cls.__name__)
                with self.assertRaises(ValueError) as cm:
                    coll.sort(key=id)
                self.assertEqual(str(cm.exception), "custom sorting key is not supported")
                del coll, item, cm
        self.assertHandlesBack()

    def test_message_info_and_paging(self):
        info = write_new(NS + "MessageInfo")
        clear_call_log()
        self.assertIsNone(info.subject)                  # MessageInfoBase's entry
        self.assertIsNone(info.item_id)
        self.assertEqual(call_log(), ["WrpCs_MessageI_1E0C8A1B.get_Subject()", MESSAGE + ".get_ItemId()"])
        self.assertDisposes(info, "Kavrin.Email.Clients.Graph.MessageInfo.Dispose()")
        page = write_new(NS + "GraphMessagePageInfo")
        self.assertIs(type(page.items), G.MessageInfoCollection)
        script(PAGE + ".get_Items", "(null)")
        self.assertIsNone(page.items)
        script(PAGE + ".get_NextPage", "new:" + NS + "GraphMessagePageInfo")
        self.assertIs(type(page.next_page), email.clients.PageInfo)        # exactly the declared type
        clear_call_log()
        page.items_per_page = 5
        self.assertEqual(call_log(), ["WrpCs_PageInfo_43E3941D.set_ItemsPerPage(5)"])
        builder, settings = G.GraphQueryBuilder(), G.UpdateSettings()
        script(QUERY + ".get_IsRead", "new")
        self.assertIs(type(builder.is_read), email.tools.search.BoolComparisonField)
        clear_call_log()
        settings.skip_attachments = True
        self.assertEqual(call_log(), [SETTINGS + ".set_SkipAttachments(true)"])
        for obj, name, value, error in ((settings, "skip_attachments", 1, TypeError),
                                        (page, "items", None, AttributeError), (builder, "is_read", None,
                                                                                AttributeError)):
            with self.assertRaises(error):
                setattr(obj, name, value)
        del info, page, builder, settings, obj
        self.assertHandlesBack()


# ---- categories and overrides --------------------------------------------------------------

class CategoryTests(Dispatch):
    def test_constructor_attempts(self):
        P, C = G.CategoryPreset, G.ClassificationType
        address = email.MailAddress("u@example.org")
        self.assertCalls(G.OutlookCategory, [
            ((), {}, CATEGORY + ".ctor_000_OutlookCategory()"),
            (("Red", P.PRESET0), {}, CATEGORY + ".ctor_001_OutlookCategory('Red',0)"),
            ((None, P.NONE), {}, CATEGORY + ".ctor_001_OutlookCategory(null,-1)"),
            (("i", "Red", P.PRESET24), {}, CATEGORY + ".ctor_002_OutlookCategory('i','Red',24)"),
            ((), {"item_id": None, "display_name": "d", "preset": P.PRESET3},
             CATEGORY + ".ctor_002_OutlookCategory(null,'d',3)")])
        self.assertNoAttempt(G.OutlookCategory, ("x", 3), [at_most(0, 2), enum_error("CategoryPreset") % "int",
                                                           STRING % "int"])
        self.assertCalls(G.ClassificationOverride, [
            ((), {}, OVERRIDE + ".ctor_000_ClassificationOverride()"),
            ((address, C.OTHER), {}, OVERRIDE + ".ctor_001_ClassificationOverride(#Kavrin.Email.MailAddress,1)"),
            (("i", None, C.FOCUSED), {}, OVERRIDE + ".ctor_002_ClassificationOverride('i',null,0)")])
        self.assertNoAttempt(G.ClassificationOverride, ("s", C.OTHER), [
            at_most(0, 2), "can't build MailAddress value from 'str'",
            "can't build MailAddress value from 'ClassificationType'"])
        del address
        self.assertHandlesBack()

    def test_properties(self):
        category, override = G.OutlookCategory(), G.ClassificationOverride()
        clear_call_log()
        category.preset = G.CategoryPreset.PRESET3
        category.color = None
        override.classify_as = G.ClassificationType.OTHER
        override.sender = None
        self.assertEqual(call_log(), [CATEGORY + ".set_Preset(3)", CATEGORY + ".set_Color(null)",
                                      OVERRIDE + ".set_ClassifyAs(1)", OVERRIDE + ".set_Sender(null)"])
        self.assertIs(override.classify_as, G.ClassificationType.OTHER)
        self.assertIsNone(override.sender)
        override.sender = email.MailAddress("u@example.org")
        first, second = override.sender, override.sender
        self.assertIsNot(first, second)
        self.assertIs(type(first), email.MailAddress)
        clear_call_log()
        for obj, name, value, message in ((category, "preset", 3, enum_error("CategoryPreset") % "int"),
                                          (override, "classify_as", 1, enum_error("ClassificationType") % "int"),
                                          (category, "color", 5, STRING % "int"),
                                          (override, "sender", "s", "can't build MailAddress value from 'str'")):
            with self.assertRaises(TypeError) as cm:
                setattr(obj, name, value)
            self.assertEqual(str(cm.exception), message)
        self.assertEqual(call_log(), [])
        del category, override, first, second, obj, cm
        self.assertHandlesBack()


# ---- notebooks, identities, buckets, folder names ------------------------------------------

class NotebookTests(Dispatch):
    def test_notebook_values(self):
        book = G.Notebook()
        self.assertIsNone(book.is_shared)
        script(NOTEBOOK + ".get_IsShared", "true")
        self.assertIs(book.is_shared, True)
        minus_five = -5 * 3600 * TICKS_PER_SECOND
        when = datetime.datetime(2021, 6, 1, 12, 0, 0)
        dotnet = (when - datetime.datetime(1, 1, 1)) // datetime.timedelta(microseconds=1) * 10 + 12345
        script(NOTEBOOK + ".get_CreatedDateTime", "%d@%d" % (dotnet, minus_five))
        created = book.created_date_time
        self.assertEqual(created.utcoffset(), datetime.timedelta(hours=-5))
        self.assertEqual(created.replace(tzinfo=None), when + datetime.timedelta(microseconds=1234))
        self.assertIs(type(created.tzinfo), datetime.timezone)
        script(NOTEBOOK + ".get_UserRole", "3")
        self.assertIs(book.user_role, G.UserRole.OWNER)
        self.assertIs(book.user_role, G.UserRole.NONE)
        self.assertIsNone(book.created_by)
        script(NOTEBOOK + ".get_CreatedBy", "new")
        self.assertIs(type(book.created_by), G.IdentitySet)
        clear_call_log()
        book.is_default_specified = False
        book.links = None
        book.display_name = None
        self.assertEqual(call_log(), [NOTEBOOK + ".set_IsDefaultSpecified(false)", NOTEBOOK + ".set_Links(null)",
                                      NOTEBOOK + ".set_DisplayName(null)"])
        for name, value, error, message in (
                ("is_default_specified", 1, TypeError, BOOL % "int"),
                ("links", book, TypeError, "can't build NotebookLinks value from 'kavrin.email.clients.graph.Notebook'"),
                ("display_name", 5, TypeError, STRING % "int"), ("id", "x", AttributeError, None),
                ("is_shared", None, AttributeError, None), ("user_role", G.UserRole.NONE, AttributeError, None)):
            with self.assertRaises(error) as cm:
                setattr(book, name, value)
            if message:
                self.assertEqual(str(cm.exception), message)
        operation = G.OnenoteOperation()
        script(OPERATION + ".get_Status", "str:Completed")
        self.assertEqual(operation.status, "Completed")
        with self.assertRaises(AttributeError):
            operation.status = "x"
        del book, created, operation, value, cm
        self.assertHandlesBack()

    def test_identities_and_thumbnails(self):
        who, person, thumbs, thumb = G.IdentitySet(), G.Identity(), G.ThumbnailSet(), G.Thumbnail()
        clear_call_log()
        who.application = person
        who.user = None
        person.thumbnails = thumbs
        thumbs.large = thumb
        thumb.height = -1
        thumb.url = None
        self.assertEqual(call_log(), [
            IDENTITIES + ".set_Application(#%sIdentity)" % NS, IDENTITIES + ".set_User(null)",
            IDENTITY + ".set_Thumbnails(#%sThumbnailSet)" % NS, THUMBS + ".set_Large(#%sThumbnail)" % NS,
            THUMB + ".set_Height(-1)", THUMB + ".set_Url(null)"])
        got = who.application
        self.assertIs(type(got), G.Identity)
        self.assertIsNot(got, person)
        self.assertIs(type(person.thumbnails.large), G.Thumbnail)
        for obj, name, value, message in (
                (who, "user", thumb, "can't build Identity value from 'kavrin.email.clients.graph.Thumbnail'"),
                (thumb, "height", True, INT32 % "bool"), (thumb, "width", 2.0, INT32 % "float"),
                (thumb, "is_width_specified", 1, BOOL % "int"), (thumb, "url", b"u", STRING % "bytes")):
            with self.assertRaises(TypeError) as cm:
                setattr(obj, name, value)
            self.assertEqual(str(cm.exception), message)
        del who, person, thumbs, thumb, got, obj, value, cm
        self.assertHandlesBack()

    def test_bucket_and_known_folders(self):
        bucket = G.Bucket()
        clear_call_log()
        bucket.name, bucket.order_hint = None, ""
        self.assertEqual(call_log(), [BUCKET + ".set_Name(null)", BUCKET + ".set_OrderHint('')"])
        with self.assertRaises(TypeError) as cm:
            bucket.order_hint = 1
        self.assertEqual(str(cm.exception), STRING % "int")
        K = G.KnownFolders
        self.assertEqual([n for n in vars(K) if n.isupper()], [n for n, _ in FOLDER_NAMES])
        for name, dotnet in FOLDER_NAMES:
            with self.subTest(name):
                self.assertEqual(type(vars(K)[name]).__name__, "_FieldDescrType")
                script(KNOWN + ".getsa_" + dotnet, dotnet.lower())
                clear_call_log()
                self.assertEqual(getattr(K, name), dotnet.lower())
                self.assertEqual(call_log(), [KNOWN + ".getsa_" + dotnet + "()"])
        clear_call_log()
        K.INBOX, K().INBOX
        self.assertEqual(call_log(), [KNOWN + ".getsa_Inbox()", KNOWN + ".ctor_000_KnownFolders()",
                                      KNOWN + ".getsa_Inbox()"])
        for target in (K, K()):
            with self.assertRaises((AttributeError, TypeError)):
                target.INBOX = "x"
        del bucket, cm, target
        self.assertHandlesBack()


# ---- a fresh process with an interop entry missing -------------------------------------------

REFUSED_CASES = """[
        ("inbox", lambda: c.graph.KnownFolders.INBOX),
        ("known folders", lambda: c.graph.KnownFolders()),
        ("bucket", lambda: c.graph.Bucket()),
        ("folder collection", lambda: c.graph.FolderInfoCollection()),
        ("folder", lambda: c.graph.FolderInfo(None)),
        ("preset member", lambda: c.graph.CategoryPreset.PRESET3 == 3),
    ]"""


class RefusedEntryTests(unittest.TestCase):
    maxDiff = None

    def test_a_missing_entry_makes_only_its_types_unusable(self):
        ns = "WrpNs_Kavrin.WrpNs_Email.WrpNs_Clients.WrpNs_Graph."
        ilist = "Kavrin.WrpGen.Generic.SiApiCntList_8CEDE2F0"
        refuse = "%s%s::getsa_Inbox=%d;%s::Reverse=%d" % (ns, KNOWN, REFUSED_STATUS, ilist, REFUSED_STATUS)
        got = refused_outcomes(self, REFUSED_CASES, refuse)
        known = MISSING % (ns + KNOWN, "getsa_Inbox", REFUSED_STATUS)
        self.assertEqual(got["inbox"], "TypeError|%s|None" % known)
        self.assertEqual(got["known folders"], "TypeError|%s|None" % known)
        self.assertEqual(got["folder collection"], "TypeError|%s|%s" % (REFERENCED, MISSING % (ilist, "Reverse",
                                                                                              REFUSED_STATUS)))
        self.assertEqual((got["bucket"], got["folder"], got["preset member"]), ("ok", "ok", "ok"))


if __name__ == "__main__":
    unittest.main()
