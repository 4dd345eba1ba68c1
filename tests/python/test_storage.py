"""kavrin.email.storage and its five storage modules mbox, nsf, olm, pst and
zimbra: the modules' contents, the types' markers, bases and registration,
through their generated bindings and the stand-in interop classes, which log
"<interop class>.<entry>(<decoded arguments>)"."""
import datetime
import io
import sys
import unittest

import kavrin.email as email

from support import (BindingTestCase, CAST_METHODS, Dispatch, MISSING, NO_CONSTRUCTOR, REFERENCED, REFUSED_STATUS,
                     at_most, call_log, clear_call_log, missing, own_names, refused_outcomes, script, write_new)


storage = email.storage
mbox, nsf, olm, pst, zimbra = storage.mbox, storage.nsf, storage.olm, storage.pst, storage.zimbra

# the classes of each module, in the order they are registered and added,
# with their interface sets ("disposable": {_IDisposableWrapper})
CLASSES = {
    mbox: [("MboxLoadOptions", None), ("MboxMessageInfo", None), ("MboxStorageReader", "disposable"),
           ("MboxStorageWriter", "disposable"), ("MboxoStorageReader", "disposable"),
           ("MboxrdStorageReader", "disposable"), ("MboxrdStorageWriter", "disposable")],
    nsf: [("NotesStorageFacility", "disposable"), ("NsfLoadOptions", None)],
    olm: [("OlmFolder", None), ("OlmMessageInfo", None), ("OlmStorage", "disposable")],
    pst: [("FolderInfo", None),
          ("FolderInfoCollection", ["_IterableWrapper_CC81B548", "_IterableWrapper", "_IListWrapper", "_IColWrapper"]),
          ("ItemMovedEventArgs", None), ("MessageAddedEventArgs", None), ("MessageInfo", None),
          ("MessageInfoCollection", ["_IterableWrapper_19DD6FC8", "_IterableWrapper", "_IListWrapper", "_IColWrapper"]),
          ("MessageStore", None), ("PersonalStorage", "disposable"), ("PersonalStorageLoadOptions", None),
          ("PersonalStorageQueryBuilder", None), ("SaveResult", None), ("StorageProcessedEventArgs", None)],
    zimbra: [("TgzReader", "disposable")],
}
STATIC_CLASSES = ["MailStorageConverter", "MailboxConverter"]


def classes(module):
    return [n for n in vars(module) if not n.startswith("__") and isinstance(vars(module)[n], type)
            and not hasattr(vars(module)[n], "__members__")]


class ModuleTests(BindingTestCase):
    def test_storage_contents_in_order(self):
        self.assertEqual([n for n in vars(storage) if not n.startswith("__")],
                         ["mbox", "nsf", "olm", "pst", "zimbra"] + STATIC_CLASSES)
        self.assertEqual(storage.mbox.__name__, "kavrin.email.storage.mbox")
        for child in ("mbox", "nsf", "olm", "pst", "zimbra"):
            self.assertNotIn("kavrin.email.storage." + child, sys.modules)

    def test_module_classes_in_order(self):
        for module, expected in CLASSES.items():
            with self.subTest(module=module.__name__):
                self.assertEqual(classes(module), [n for n, _ in expected])
        for module in (mbox, nsf, olm, zimbra):
            self.assertEqual([n for n in vars(module) if not n.startswith("__")], classes(module))
        # the ten enumerations first, then the twelve classes
        names = [n for n in vars(pst) if not n.startswith("__")]
        self.assertEqual(names[10:], classes(pst))
        self.assertEqual(len(names), 22)

    def test_markers_and_interface_sets(self):
        for module, expected in CLASSES.items():
            for name, interfaces in expected:
                with self.subTest(type=name):
                    T = getattr(module, name)
                    self.assertEqual(T.__module__ + "." + T.__name__, module.__name__ + "." + name)
                    self.assertIsNone(vars(T)["_kavrin_clr_host"])
                    self.assertIsNone(vars(T)["_kavrin_clr_castable_obj"])
                    if interfaces is None:
                        self.assertNotIn("_additional_interfaces", vars(T))
                        self.assertNotIn("_implicit_interfaces", vars(T))
                        continue
                    if interfaces == "disposable":
                        interfaces = ["_IDisposableWrapper"]
                    self.assertEqual(sorted(t.__name__ for t in vars(T)["_additional_interfaces"]),
                                     sorted(interfaces))
                    self.assertEqual(vars(T)["_implicit_interfaces"], vars(T)["_additional_interfaces"])
                    self.assertEqual("_IDisposableWrapper" in interfaces, hasattr(T, "__enter__"))
        for name in STATIC_CLASSES:
            T = getattr(storage, name)
            self.assertIsNone(vars(T)["_kavrin_clr_host"])
            self.assertIsNone(vars(T)["_kavrin_clr_castable_obj"])
            self.assertNotIn("_additional_interfaces", vars(T))

    def test_bases(self):
        self.assertEqual(mbox.MboxoStorageReader.__bases__, (mbox.MboxStorageReader,))
        self.assertEqual(mbox.MboxrdStorageReader.__bases__, (mbox.MboxStorageReader,))
        self.assertEqual(mbox.MboxrdStorageWriter.__bases__, (mbox.MboxStorageWriter,))
        # its base belongs to a module initialised after this one
        self.assertEqual(pst.PersonalStorageQueryBuilder.__bases__, (email.tools.search.MailQueryBuilder,))
        for module, expected in CLASSES.items():
            for name, _ in expected:
                T = getattr(module, name)
                if T not in (mbox.MboxoStorageReader, mbox.MboxrdStorageReader, mbox.MboxrdStorageWriter,
                             pst.PersonalStorageQueryBuilder):
                    self.assertEqual(T.__bases__, (object,), name)
                with self.assertRaises(TypeError):
                    type("Derived", (T,), {})

    def test_registered_by_dotnet_name(self):
        for module, expected in CLASSES.items():
            namespace = "Kavrin.Email.Storage." + module.__name__.rsplit(".", 1)[1].capitalize()
            for name, _ in expected:
                with self.subTest(type=name):
                    obj = write_new(namespace + "." + name)
                    self.assertIs(type(obj), getattr(module, name))
                    del obj
        self.assertHandlesBack()


class StaticClassTests(BindingTestCase):
    def test_fixed_cast_answers(self):
        folder = pst.FolderInfo.__new__(pst.FolderInfo)
        for name, interop in (("MailStorageConverter", "WrpCs_MailStor_85813ED3"),
                              ("MailboxConverter", "WrpCs_MailboxC_69B08E81")):
            with self.subTest(type=name):
                T = getattr(storage, name)
                with self.assertRaises(TypeError) as cm:
                    T()
                self.assertEqual(str(cm.exception), NO_CONSTRUCTOR)
                clear_call_log()
                for arg in (folder, None, 5):
                    for cast in (T._cast_to, T._cast_as, T.__new__(T)._cast_from):
                        result = cast(arg)
                        self.assertEqual((result.status, result.value), (0, None))
                    self.assertIs(T._is_assignable(arg), False)
                    with self.assertRaises(TypeError) as cm:
                        T._reinterpret_obj(arg)
                    shown = "kavrin.email.storage.pst.FolderInfo" if arg is folder else type(arg).__name__
                    self.assertEqual(str(cm.exception), "cannot convert from  '%s' to 'kavrin.email.storage.%s'"
                                     % (shown, name))
                self.assertEqual(call_log(), [])
                T._type_of()
                self.assertEqual(call_log(), [interop + ".btp_TypeOf()"])


# ---- MBOX ------------------------------------------------------------------------------
OPTS, INFO, READER, WRITER = ("WrpCs_MboxLoad_6DF6D4FB", "WrpCs_MboxMess_C6733911", "WrpCs_MboxStor_8F97284A",
                              "WrpCs_MboxStor_0DC2A1AD")
MBOXO, MBOXRD, RDWRITER = "WrpCs_MboxoSto_98D5FB5C", "WrpCs_MboxrdSt_591B7CF7", "WrpCs_MboxrdSt_7B11F517"
PYSTREAM = "#Kavrin.WrpGen.Testing.PyRawIoStream"
BOOL, STRING, STREAM = "can't build bool from '%s'", "can't build String from '%s'", "can't build Stream from '%s'"
BYREF = "argument should be empty list or list contains default value, not '%s'"
EML = "can't build EmlLoadOptions value from '%s'"


class MboxTests(Dispatch):
    def test_no_constructor_and_single_constructors(self):
        for T in (mbox.MboxMessageInfo, mbox.MboxStorageReader, mbox.MboxStorageWriter):
            with self.assertRaises(TypeError) as cm:
                T()
            self.assertEqual(str(cm.exception), NO_CONSTRUCTOR)
        self.assertCalls(mbox.MboxLoadOptions, [((), {}, OPTS + ".ctor_000_MboxLoadOptions()")])
        with self.assertRaises(TypeError) as cm:
            mbox.MboxLoadOptions(1)
        self.assertIsInstance(cm.exception.args[0], str)  # the parser's own message, no list
        self.assertHandlesBack()

    def test_reader_constructor_attempts(self):
        stream, options = io.BytesIO(), mbox.MboxLoadOptions()
        shown = "#Kavrin.Email.Storage.Mbox.MboxLoadOptions"
        for T, interop in ((mbox.MboxoStorageReader, MBOXO), (mbox.MboxrdStorageReader, MBOXRD)):
            name = T.__name__
            self.assertCalls(T, [
                ((stream, True), {}, "%s.ctor_000_%s(%s,true)" % (interop, name, PYSTREAM)),
                (("f", False), {}, "%s.ctor_001_%s('f',false)" % (interop, name)),
                ((stream, options), {}, "%s.ctor_002_%s(%s,%s)" % (interop, name, PYSTREAM, shown)),
                ((), {"file_name": "f", "options": options}, "%s.ctor_003_%s('f',%s)" % (interop, name, shown)),
                # None is no bool: a null stream and null options
                ((None, None), {}, "%s.ctor_002_%s(null,null)" % (interop, name)),
            ])
            self.assertNoAttempt(T, ("f", 1), [STREAM % "str", BOOL % "int", STREAM % "str",
                                               "can't build MboxLoadOptions value from 'int'"])
        self.assertCalls(mbox.MboxrdStorageWriter, [
            ((stream, False), {}, RDWRITER + ".ctor_000_MboxrdStorageWriter(%s,false)" % PYSTREAM),
            (("f", True), {}, RDWRITER + ".ctor_001_MboxrdStorageWriter('f',true)")])
        self.assertNoAttempt(mbox.MboxrdStorageWriter, ("f",), [STREAM % "str", missing("leave_open", 2)])
        del stream, options
        self.assertHandlesBack()

    def test_create_reader(self):
        R = mbox.MboxStorageReader
        stream, options = io.BytesIO(), mbox.MboxLoadOptions()
        self.assertIs(mbox.MboxoStorageReader.create_reader, R.create_reader)
        self.assertCalls(R.create_reader, [
            ((stream, True), {}, READER + ".call_000_CreateReader(%s,true)" % PYSTREAM),
            ((stream, None), {}, READER + ".call_001_CreateReader(%s,null)" % PYSTREAM),
            (("f", False), {}, READER + ".call_002_CreateReader('f',false)"),
            ((), {"file_name": "f", "options": options},
             READER + ".call_003_CreateReader('f',#Kavrin.Email.Storage.Mbox.MboxLoadOptions)")])
        self.assertNoAttempt(R.create_reader, (1, 2), [STREAM % "int", STREAM % "int", STRING % "int", STRING % "int"])
        # exactly the declared reader, whatever the run-time type
        script(READER + ".call_003_CreateReader", "new:Kavrin.Email.Storage.Mbox.MboxrdStorageReader")
        got = R.create_reader("f", options)
        self.assertIs(type(got), R)
        self.assertIsNone(R.create_reader("f", options))
        del stream, options, got
        self.assertHandlesBack()

    def test_read_next_message_attempts_and_the_marker_list(self):
        reader = write_new("Kavrin.Email.Storage.Mbox.MboxStorageReader")
        self.assertCalls(reader.read_next_message, [
            ((), {}, READER + ".call_000_ReadNextMessage()"),
            (([],), {}, READER + ".call_001_ReadNextMessage(null)"),
            ((["From a"],), {}, READER + ".call_001_ReadNextMessage('From a')"),
            # None is no list, but null EmlLoadOptions
            ((None,), {}, READER + ".call_002_ReadNextMessage(null)"),
            (([None], None), {}, READER + ".call_003_ReadNextMessage(null,null)"),
            ((), {"from_marker": [], "options": None}, READER + ".call_003_ReadNextMessage(null,null)")])
        marker = []
        script(READER + ".call_001_ReadNextMessage/fromMarker", "From x")
        script(READER + ".call_001_ReadNextMessage", "new")
        self.assertIs(type(reader.read_next_message(marker)), email.MailMessage)
        self.assertEqual(marker, ["From x"])
        marker = ["old", "rest"]
        script(READER + ".call_001_ReadNextMessage/fromMarker", "From y")
        self.assertIsNone(reader.read_next_message(marker))
        self.assertEqual(marker, ["From y", "rest"])
        self.assertNoAttempt(reader.read_next_message, (("a",),), [
            at_most(0, 1), BYREF % "tuple", EML % "tuple", BYREF % "tuple"])
        with self.assertRaises(TypeError) as cm:
            reader.read_next_message([5])
        self.assertEqual(cm.exception.args[0][1], STRING % "int")
        # the derived readers have their own attempts in their own order
        for dotnet, interop, empty, listed in (("MboxoStorageReader", MBOXO, "001", "002"),
                                               ("MboxrdStorageReader", MBOXRD, "003", "000")):
            derived = write_new("Kavrin.Email.Storage.Mbox." + dotnet)
            self.assertCalls(derived.read_next_message, [
                ((), {}, "%s.call_%s_ReadNextMessage()" % (interop, empty)),
                (([],), {}, "%s.call_%s_ReadNextMessage(null)" % (interop, listed))])
            del derived
        del reader
        self.assertHandlesBack()

    def test_reader_members(self):
        reader = write_new("Kavrin.Email.Storage.Mbox.MboxStorageReader")
        generic = email._wrpgen._generic
        self.assertCalls(reader.enumerate_messages, [
            ((), {}, READER + ".call_000_EnumerateMessages()"),
            ((email.EmlLoadOptions(),), {}, READER + ".call_001_EnumerateMessages(#Kavrin.Email.EmlLoadOptions)")])
        script(READER + ".call_000_EnumerateMessages", "new")
        self.assertIs(type(reader.enumerate_messages()), generic._IterableWrapper_B80952C0)
        script(READER + ".call_000_EnumerateMessageInfo", "new")
        self.assertIs(type(reader.enumerate_message_info()), generic._IterableWrapper_C6733911)
        with self.assertRaises(TypeError):
            reader.enumerate_message_info(1)
        self.assertCalls(reader.extract_message, [
            (("id", None), {}, READER + ".call_000_ExtractMessage('id',null)")])
        with self.assertRaises(TypeError) as cm:
            reader.extract_message("id")
        self.assertIsInstance(cm.exception.args[0], str)
        script(READER + ".call_000_NextMessage", "new")
        self.assertIs(type(reader.next_message()), mbox.MboxMessageInfo)
        script(READER + ".call_000_GetTotalItemsCount", "-3")
        self.assertEqual(reader.get_total_items_count(), -3)
        script(READER + ".get_CurrentDataSize", str(2 ** 40 + 1))
        self.assertEqual(reader.current_data_size, 2 ** 40 + 1)
        self.assertIsNone(reader.base_stream)
        for name in ("base_stream", "current_data_size"):
            with self.assertRaises(AttributeError):
                setattr(reader, name, None)
        # disposed at the end of the block, also when the block raises
        with self.assertRaises(KeyError):
            with reader as entered:
                self.assertIs(entered, reader)
                clear_call_log()
                raise KeyError("x")
        self.assertEqual(call_log(), ["Kavrin.Email.Storage.Mbox.MboxStorageReader.Dispose()"])
        del reader, entered
        self.assertHandlesBack()

    def test_write_message(self):
        message = email.MailMessage()
        base, derived = (write_new("Kavrin.Email.Storage.Mbox." + n) for n in ("MboxStorageWriter",
                                                                              "MboxrdStorageWriter"))
        self.assertCalls(base.write_message, [
            ((message,), {}, WRITER + ".call_000_WriteMessage(#Kavrin.Email.MailMessage)"),
            ((message, []), {}, WRITER + ".call_001_WriteMessage(#Kavrin.Email.MailMessage,null)")])
        self.assertCalls(derived.write_message, [
            ((message,), {}, RDWRITER + ".call_001_WriteMessage(#Kavrin.Email.MailMessage)"),
            ((None, ["m"]), {}, RDWRITER + ".call_000_WriteMessage(null,'m')")])
        script(RDWRITER + ".call_000_WriteMessage", "written")
        script(RDWRITER + ".call_000_WriteMessage/fromMarker", "From z")
        marker = []
        self.assertEqual(derived.write_message(message, marker), "written")
        self.assertEqual(marker, ["From z"])
        self.assertIsNone(derived.base_stream)
        self.assertEqual(type(derived).__mro__, (mbox.MboxrdStorageWriter, mbox.MboxStorageWriter, object))
        del message, base, derived
        self.assertHandlesBack()

    def test_load_options_and_message_info_properties(self):
        options = mbox.MboxLoadOptions()
        options.leave_open = True
        options.preferred_text_encoding = None
        with self.assertRaises(TypeError) as cm:
            options.leave_open = 1
        self.assertEqual(str(cm.exception), BOOL % "int")
        self.assertEqual(call_log(), [OPTS + ".ctor_000_MboxLoadOptions()", OPTS + ".set_LeaveOpen(true)",
                                      OPTS + ".set_PreferredTextEncoding(null)"])
        info = write_new("Kavrin.Email.Storage.Mbox.MboxMessageInfo")
        script(INFO + ".get_Headers", "new")
        self.assertIs(type(info.headers), email.mime.HeaderCollection)
        script(INFO + ".get_From", "new")
        self.assertIs(type(info.from_address), email.MailAddress)
        for name in ("to", "cc", "bcc"):
            script(INFO + ".get_%s" % {"to": "To", "cc": "CC", "bcc": "Bcc"}[name], "new")
            self.assertIs(type(getattr(info, name)), email.MailAddressCollection)
        self.assertIsInstance(info.date, datetime.datetime)
        for name in ("delimiter_mark", "entry_id", "subject"):
            getattr(info, name)
        with self.assertRaises(AttributeError):
            info.subject = "s"
        del options, info
        self.assertHandlesBack()


# ---- NSF, OLM, TGZ ---------------------------------------------------------------------
NOTES, NSFOPTS = "WrpCs_NotesSto_47614E92", "WrpCs_NsfLoadO_9D492A22"
OLMFOLDER, OLMINFO, OLMSTORAGE = "WrpCs_OlmFolde_8D47CCFD", "WrpCs_OlmMessa_06767309", "WrpCs_OlmStora_C2B03D48"
TGZ = "WrpCs_TgzReade_00E6B959"


class NsfOlmTgzTests(Dispatch):
    def test_notes_storage(self):
        stream, options = io.BytesIO(), nsf.NsfLoadOptions()
        self.assertCalls(nsf.NotesStorageFacility, [
            ((None,), {}, NOTES + ".ctor_000_NotesStorageFacility(null)"),
            (("a.nsf",), {}, NOTES + ".ctor_000_NotesStorageFacility('a.nsf')"),
            ((stream,), {}, NOTES + ".ctor_001_NotesStorageFacility(%s)" % PYSTREAM),
            (("a.nsf", None), {}, NOTES + ".ctor_002_NotesStorageFacility('a.nsf',null)"),
            ((), {"stream": stream, "options": options},
             NOTES + ".ctor_003_NotesStorageFacility(%s,#Kavrin.Email.Storage.Nsf.NsfLoadOptions)" % PYSTREAM)])
        self.assertNoAttempt(nsf.NotesStorageFacility, (), [missing("file_name", 1), missing("stream", 1),
                                                          missing("file_name", 1), missing("stream", 1)])
        self.assertNoAttempt(nsf.NotesStorageFacility, ("a", 1), [
            at_most(1, 2), at_most(1, 2), "can't build NsfLoadOptions value from 'int'", STREAM % "str"])
        with self.assertRaises(TypeError) as cm:
            nsf.NsfLoadOptions(options=None)
        self.assertIsInstance(cm.exception.args[0], str)
        facility = nsf.NotesStorageFacility("a.nsf")
        script(NOTES + ".call_000_EnumerateMessages", "new")
        self.assertIs(type(facility.enumerate_messages()), email._wrpgen._generic._IterableWrapper_B80952C0)
        with self.assertRaises(TypeError):
            facility.enumerate_messages(None)
        self.assertDisposes(facility, "Kavrin.Email.Storage.Nsf.NotesStorageFacility.Dispose()")
        del stream, options, facility
        self.assertHandlesBack()

    def test_olm_folder_and_message_info(self):
        for T in (olm.OlmFolder, olm.OlmMessageInfo):
            with self.assertRaises(TypeError) as cm:
                T()
            self.assertEqual(str(cm.exception), NO_CONSTRUCTOR)
        folder = write_new("Kavrin.Email.Storage.Olm.OlmFolder")
        query = email.tools.search.MailQuery("q")
        self.assertCalls(folder.enumerate_messages, [
            ((), {}, OLMFOLDER + ".call_000_EnumerateMessages()"),
            ((0, 5), {}, OLMFOLDER + ".call_001_EnumerateMessages(0,5)"),
            ((query,), {}, OLMFOLDER + ".call_002_EnumerateMessages(#Kavrin.Email.Tools.Search.MailQuery)"),
            ((None,), {}, OLMFOLDER + ".call_002_EnumerateMessages(null)")])
        self.assertEqual(len(self.no_attempt(folder.enumerate_messages, (1,))), 3)
        with self.assertRaises(TypeError) as cm:
            folder.get_sub_folder("a", 1)
        self.assertEqual(str(cm.exception), BOOL % "int")
        with self.assertRaises(TypeError):
            folder.get_sub_folder("a")
        script(OLMFOLDER + ".call_000_GetSubFolder", "new")
        self.assertIs(type(folder.get_sub_folder(subfolder_name="a", ignore_case=True)), olm.OlmFolder)
        script(OLMFOLDER + ".get_SubFolders", "new")
        self.assertIs(type(folder.sub_folders), email._wrpgen._generic._ListWrapper_8D47CCFD)
        script(OLMFOLDER + ".get_MessageCount", "7")
        self.assertEqual((folder.message_count, folder.has_messages), (7, False))
        script(OLMFOLDER + ".call_000_EnumerateMapiMessages", "new")
        self.assertIs(type(folder.enumerate_mapi_messages()), email._wrpgen._generic._IterableWrapper_67CDACFC)
        info = write_new("Kavrin.Email.Storage.Olm.OlmMessageInfo")
        script(OLMINFO + ".get_From", "new")
        self.assertIs(type(info.from_address), email.mapi.MapiElectronicAddress)
        script(OLMINFO + ".get_To", "new")
        self.assertIs(type(info.to), email._wrpgen._generic._ListWrapper_A0B3E287)
        self.assertIsInstance(info.modified_date, datetime.datetime)
        with self.assertRaises(AttributeError):
            info.subject = "s"
        del folder, query, info
        self.assertHandlesBack()

    def test_olm_storage(self):
        stream = io.BytesIO()
        self.assertCalls(olm.OlmStorage, [
            (("a.olm",), {}, OLMSTORAGE + ".ctor_000_OlmStorage('a.olm')"),
            ((stream,), {}, OLMSTORAGE + ".ctor_001_OlmStorage(%s)" % PYSTREAM)])
        self.assertNoAttempt(olm.OlmStorage, (1,), [STRING % "int", STREAM % "int"])
        storage_ = olm.OlmStorage("a.olm")
        self.assertCalls(storage_.load, [
            (("a.olm",), {}, OLMSTORAGE + ".call_001_Load('a.olm')"),
            ((stream,), {}, OLMSTORAGE + ".call_000_Load(%s)" % PYSTREAM)])
        script(OLMSTORAGE + ".call_001_Load", "true")
        self.assertIs(storage_.load("a.olm"), True)
        info = write_new("Kavrin.Email.Storage.Olm.OlmMessageInfo")
        self.assertCalls(storage_.extract_mapi_message, [
            ((info,), {}, OLMSTORAGE + ".call_001_ExtractMapiMessage(#Kavrin.Email.Storage.Olm.OlmMessageInfo)"),
            ((None,), {}, OLMSTORAGE + ".call_000_ExtractMapiMessage(null)")])
        script(OLMSTORAGE + ".call_000_ExtractMapiMessage", "new")
        self.assertIs(type(storage_.extract_mapi_message("id")), email.mapi.MapiMessage)
        script(OLMSTORAGE + ".call_000_FromFile", "new")
        self.assertIs(type(olm.OlmStorage.from_file("a.olm")), olm.OlmStorage)
        self.assertCalls(olm.OlmStorage.from_stream, [((stream,), {}, OLMSTORAGE + ".call_000_FromStream(%s)" % PYSTREAM)])
        script(OLMSTORAGE + ".call_000_GetFolders", "new")
        self.assertIs(type(storage_.get_folders()), email._wrpgen._generic._ListWrapper_8D47CCFD)
        with self.assertRaises(TypeError) as cm:
            storage_.get_folder("Inbox", 1)
        self.assertEqual(str(cm.exception), BOOL % "int")
        self.assertCalls(storage_.enumerate_messages, [
            ((None,), {}, OLMSTORAGE + ".call_000_EnumerateMessages(null)")])
        with self.assertRaises(TypeError) as cm:
            storage_.enumerate_messages(info)
        self.assertEqual(str(cm.exception), "can't build OlmFolder value from 'kavrin.email.storage.olm.OlmMessageInfo'")
        self.assertIs(type(storage_.folder_hierarchy), email._wrpgen._generic._ListWrapper_8D47CCFD)
        self.assertDisposes(storage_, "Kavrin.Email.Storage.Olm.OlmStorage.Dispose()")
        del stream, storage_, info
        self.assertHandlesBack()

    def test_tgz_reader(self):
        for args in ((), (1,)):
            with self.assertRaises(TypeError) as cm:
                zimbra.TgzReader(*args)
            self.assertIsInstance(cm.exception.args[0], str)
        self.assertCalls(zimbra.TgzReader, [((None,), {}, TGZ + ".ctor_000_TgzReader(null)")])
        reader = zimbra.TgzReader("a.tgz")
        self.assertCalls(reader.export_to, [(("out",), {}, TGZ + ".call_000_ExportTo('out')"),
                                            ((), {"path": None}, TGZ + ".call_000_ExportTo(null)")])
        with self.assertRaises(TypeError):
            reader.export_to()
        self.assertIs(reader.read_next_message(), False)
        with self.assertRaises(TypeError):
            reader.read_next_message(1)
        self.assertIsNone(reader.current_message)
        script(TGZ + ".get_CurrentMessage", "new")
        self.assertIs(type(reader.current_message), email.MailMessage)
        script(TGZ + ".get_CurrentDirectory", "dir")
        self.assertEqual(reader.current_directory, "dir")
        self.assertDisposes(reader, "Kavrin.Email.Storage.Zimbra.TgzReader.Dispose()")
        del reader
        self.assertHandlesBack()


# ---- the storage converter -------------------------------------------------------------
CONVERTER = "WrpCs_MailStor_85813ED3"


class MailStorageConverterTests(Dispatch):
    def test_mbox_to_pst(self):
        M = storage.MailStorageConverter
        stream, out = io.BytesIO(), io.BytesIO()
        self.assertCalls(M.mbox_to_pst, [
            (("a.mbox", "a.pst"), {}, CONVERTER + ".call_000_MboxToPst('a.mbox','a.pst')"),
            ((stream, "a.pst"), {}, CONVERTER + ".call_001_MboxToPst(%s,'a.pst')" % PYSTREAM),
            (("a.mbox", out), {}, CONVERTER + ".call_002_MboxToPst('a.mbox',%s)" % PYSTREAM),
            ((stream, out), {}, CONVERTER + ".call_003_MboxToPst(%s,%s)" % (PYSTREAM, PYSTREAM)),
            ((None, None), {}, CONVERTER + ".call_000_MboxToPst(null,null)"),
            ((), {"mbox_file_name": "a", "pst_data_stream": out}, CONVERTER + ".call_002_MboxToPst('a',%s)" % PYSTREAM)])
        self.assertNoAttempt(M.mbox_to_pst, (1, 2), [STRING % "int", STREAM % "int", STRING % "int", STREAM % "int"])
        script(CONVERTER + ".call_000_MboxToPst", "new")
        self.assertIs(type(M.mbox_to_pst("a", "b")), pst.PersonalStorage)
        self.assertIsNone(M.mbox_to_pst("a", "b"))
        del stream, out
        self.assertHandlesBack()

    def test_mbox_message_options(self):
        M = storage.MailStorageConverter
        self.assertEqual(own_names(M), ["mbox_to_pst", "get_type", "set_mbox_message_options", "_type_of",
                                        "_cast_to", "_cast_from", "_reinterpret_obj", "_cast_as", "_is_assignable",
                                        "mbox_message_options"])
        self.assertEqual(own_names(storage.MailboxConverter), CAST_METHODS)
        # read anew from .NET each time: an EmlLoadOptions or None
        self.assertIs(type(M.mbox_message_options), email.EmlLoadOptions)
        script(CONVERTER + ".getsa_MboxMessageOptions", "(null)")
        self.assertIsNone(M.mbox_message_options)
        self.assertCalls(M.set_mbox_message_options, [
            ((None,), {}, CONVERTER + ".setsa_MboxMessageOptions(null)"),
            ((email.EmlLoadOptions(),), {}, CONVERTER + ".setsa_MboxMessageOptions(#Kavrin.Email.EmlLoadOptions)")])
        with self.assertRaises(TypeError) as cm:
            M.set_mbox_message_options(1)
        self.assertEqual(str(cm.exception), EML % "int")
        with self.assertRaises((AttributeError, TypeError)):
            M.mbox_message_options = None
        self.assertHandlesBack()


# ---- PST -------------------------------------------------------------------------------
PS, FOLDER, FOLDERS = "WrpCs_Personal_F5B2195C", "WrpCs_FolderIn_CC81B548", "WrpCs_FolderIn_72ABFEE4"
MINFO, MINFOS, STORE = "WrpCs_MessageI_19DD6FC8", "WrpCs_MessageI_47193A27", "WrpCs_MessageS_807812ED"
PSOPTS, QUERY, SAVE = "WrpCs_Personal_EB1FF84B", "WrpCs_Personal_3ECB2FB0", "WrpCs_SaveResu_0C54E233"
MOVED, ADDED, PROCESSED = "WrpCs_ItemMove_1FBE620F", "WrpCs_MessageA_74AC2968", "WrpCs_StorageP_8C63A93F"
SHOWN_FOLDER, SHOWN_INFO = "#Kavrin.Email.Storage.Pst.FolderInfo", "#Kavrin.Email.Storage.Pst.MessageInfo"
SHOWN_PROPS = "#Kavrin.Email.Mapi.MapiPropertyCollection"
BYTES = "can't build byte[] from '%s'"


def props():
    return write_new("Kavrin.Email.Mapi.MapiPropertyCollection")


class PersonalStorageTests(Dispatch):
    def storage(self):
        return write_new("Kavrin.Email.Storage.Pst.PersonalStorage")

    def test_no_constructor_and_static_factories(self):
        P = pst.PersonalStorage
        for args in ((), ("a.pst",)):
            with self.assertRaises(TypeError) as cm:
                P(*args)
            self.assertEqual(str(cm.exception), NO_CONSTRUCTOR)
        stream, options = io.BytesIO(), pst.PersonalStorageLoadOptions()
        V, F = pst.FileFormatVersion, pst.FileFormat
        self.assertCalls(P.from_file, [
            (("a.pst",), {}, PS + ".call_000_FromFile('a.pst')"),
            (("a.pst", True), {}, PS + ".call_001_FromFile('a.pst',true)"),
            # None is no bool: null load options
            (("a.pst", None), {}, PS + ".call_002_FromFile('a.pst',null)"),
            ((), {"file_name": "a", "load_options": options},
             PS + ".call_002_FromFile('a',#Kavrin.Email.Storage.Pst.PersonalStorageLoadOptions)")])
        self.assertNoAttempt(P.from_file, ("a.pst", 1), [
            at_most(1, 2), BOOL % "int", "can't build PersonalStorageLoadOptions value from 'int'"])
        self.assertCalls(P.from_stream, [
            ((stream,), {}, PS + ".call_002_FromStream(%s)" % PYSTREAM),
            ((stream, True), {}, PS + ".call_000_FromStream(%s,true)" % PYSTREAM),
            ((stream, None), {}, PS + ".call_001_FromStream(%s,null)" % PYSTREAM)])
        self.assertCalls(P.create, [
            ((None, V.UNICODE), {}, PS + ".call_000_Create(null,0)"),
            ((stream, V.ANSI), {}, PS + ".call_001_Create(%s,1)" % PYSTREAM),
            ((stream, V.ANSI, True), {}, PS + ".call_002_Create(%s,1,true)" % PYSTREAM)])
        self.assertNoAttempt(P.create, ("a", 0), ["can't build FileFormatVersion value from 'int'", STREAM % "str",
                                                  STREAM % "str"])
        script(PS + ".call_000_FromFile", "new")
        got = P.from_file("a.pst")
        self.assertIs(type(got), P)
        self.assertIsNone(P.from_file("a.pst"))
        self.assertDisposes(got, "Kavrin.Email.Storage.Pst.PersonalStorage.Dispose()")
        del stream, options, got
        self.assertHandlesBack()

    def test_instance_attempts(self):
        s, stream = self.storage(), io.BytesIO()
        info, folder = pst.MessageInfo(), pst.FolderInfo()
        F, I = pst.FileFormat, pst.StandardIpmFolder
        self.assertCalls(s.load, [((None,), {}, PS + ".call_000_Load(null)"),
                                  ((stream,), {}, PS + ".call_001_Load(%s)" % PYSTREAM)])
        self.assertCalls(s.save_as, [(("b.pst", F.OST), {}, PS + ".call_000_SaveAs('b.pst',1)"),
                                     ((stream, F.PST), {}, PS + ".call_001_SaveAs(%s,0)" % PYSTREAM)])
        self.assertCalls(s.extract_message, [
            ((None,), {}, PS + ".call_000_ExtractMessage(null)"),
            ((info,), {}, PS + ".call_000_ExtractMessage(%s)" % SHOWN_INFO),
            ((b"\x01\x02",), {}, PS + ".call_001_ExtractMessage(bytes(01-02))"),
            (("id",), {}, PS + ".call_002_ExtractMessage('id')")])
        self.assertCalls(s.enumerate_messages, [
            (("f",), {}, PS + ".call_000_EnumerateMessages('f')"),
            (("f", 0, 10), {}, PS + ".call_001_EnumerateMessages('f',0,10)")])
        self.assertCalls(s.extract_attachments, [((None,), {}, PS + ".call_000_ExtractAttachments(null)"),
                                                 (("id",), {}, PS + ".call_001_ExtractAttachments('id')")])
        # the two look-ups try bytes and str in opposite orders
        self.assertCalls(s.get_folder_by_id, [
            ((None,), {}, PS + ".call_000_GetFolderById(null)"),
            ((), {"entry_id_string": "e"}, PS + ".call_001_GetFolderById('e')"),
            ((bytearray(b"\x05"),), {}, PS + ".call_000_GetFolderById(bytes(05))")])
        self.assertCalls(s.get_parent_folder, [
            ((None,), {}, PS + ".call_000_GetParentFolder(null)"),
            ((memoryview(b"\x06"),), {}, PS + ".call_001_GetParentFolder(bytes(06))")])
        self.assertCalls(s.create_predefined_folder, [
            (("n", I.INBOX, True), {}, PS + ".call_000_CreatePredefinedFolder('n',0,true)"),
            (("n", I.RSS_FEEDS), {}, PS + ".call_001_CreatePredefinedFolder('n',13)")])
        self.assertCalls(s.move_item, [
            ((info, folder), {}, PS + ".call_000_MoveItem(%s,%s)" % (SHOWN_INFO, SHOWN_FOLDER)),
            ((folder, folder), {}, [MINFO + ".btp_IsAssignable(Kavrin.Email.Storage.Pst.FolderInfo)",
                                    PS + ".call_001_MoveItem(%s,%s)" % (SHOWN_FOLDER, SHOWN_FOLDER)])])
        self.assertCalls(s.merge_with, [
            ((["a.pst", "b.pst"],), {}, PS + ".call_000_MergeWith(<python kind 2>)"),
            ((), {"source_streams": [stream]}, PS + ".call_001_MergeWith(<python kind 2>)")])
        # a str is no array of file names
        self.assertEqual(len(self.no_attempt(s.merge_with, ("ab",))), 2)
        self.assertCalls(s.split_into, [
            ((2 ** 33, "p"), {}, PS + ".call_000_SplitInto(8589934592,'p')"),
            ((None, "p"), {}, PS + ".call_001_SplitInto(null,'p')"),
            (([email.tools.search.MailQuery("q")], "p"), {}, PS + ".call_001_SplitInto(<python kind 2>,'p')")])
        self.assertEqual(len(self.no_attempt(s.split_into, (True, "p"))), 2)
        self.assertCalls(s.convert_to, [((F.OST,), {}, PS + ".call_000_ConvertTo(1)")])
        with self.assertRaises(TypeError) as cm:
            s.convert_to(1)
        self.assertEqual(str(cm.exception), "can't build FileFormat value from 'int'")
        self.assertCalls(s.extract_property, [((b"e", 2 ** 40), {}, PS + ".call_000_ExtractProperty(bytes(65),%d)" % 2 ** 40)])
        with self.assertRaises(TypeError) as cm:
            s.extract_property("e", 1)
        self.assertEqual(str(cm.exception), BYTES % "str")
        self.assertCalls(s.save_message_to_stream, [
            (("e", stream), {}, PS + ".call_000_SaveMessageToStream('e',%s)" % PYSTREAM)])
        script(PS + ".call_000_TryToSaveMessage", "new")
        self.assertIs(type(s.try_to_save_message("e", stream)), pst.SaveResult)
        self.assertCalls(s.get_predefined_folder, [((I.DRAFTS,), {}, PS + ".call_000_GetPredefinedFolder(6)")])
        self.assertCalls(s.change_message, [(("e", None), {}, PS + ".call_000_ChangeMessage('e',null)")])
        del s, stream, info, folder
        self.assertHandlesBack()

    def test_results_and_properties(self):
        s = self.storage()
        generic = email._wrpgen._generic
        script(PS + ".call_000_EnumerateMessages", "new:Kavrin.Email.Storage.Pst.MessageInfoCollection")
        self.assertIs(type(s.enumerate_messages("f")), pst.MessageInfoCollection)
        script(PS + ".call_000_EnumerateMessages", "new")
        self.assertIs(type(s.enumerate_messages("f")), generic._IterableWrapper_19DD6FC8)
        script(PS + ".call_000_FindSubfolders", "new")
        self.assertIs(type(s.find_subfolders("p")), generic._IListWrapper_CBE911FC)
        self.assertIsNone(s.find_messages("p"))
        for entry, call, T in (("call_002_ExtractMessage", lambda: s.extract_message("id"), email.mapi.MapiMessage),
                               ("call_001_ExtractAttachments", lambda: s.extract_attachments("id"),
                                email.mapi.MapiAttachmentCollection),
                               ("call_001_GetFolderById", lambda: s.get_folder_by_id("e"), pst.FolderInfo),
                               ("call_000_ExtractProperty", lambda: s.extract_property(b"", 1), email.mapi.MapiProperty),
                               ("get_RootFolder", lambda: s.root_folder, pst.FolderInfo),
                               ("get_Store", lambda: s.store, pst.MessageStore)):
            with self.subTest(entry=entry):
                script(PS + "." + entry, "new")
                self.assertIs(type(call()), T)
        script(PS + ".get_Format", "1")
        self.assertIs(s.format, pst.FileFormat.OST)
        self.assertIs(s.can_write, False)
        self.assertIs(s.is_unicode, False)
        for name in ("root_folder", "store", "format", "can_write", "is_unicode"):
            with self.assertRaises(AttributeError):
                setattr(s, name, None)
        del s
        self.assertHandlesBack()

    def test_try_to_get_folder_by_id(self):
        s = self.storage()
        found = []
        script(PS + ".call_000_TryToGetFolderById", "true")
        script(PS + ".call_000_TryToGetFolderById/folder", "new")
        self.assertIs(s.try_to_get_folder_by_id("id", found), True)
        self.assertEqual(len(found), 1)
        self.assertIs(type(found[0]), pst.FolderInfo)
        given = pst.FolderInfo()
        holder = [given, "rest"]
        clear_call_log()
        self.assertIs(s.try_to_get_folder_by_id("id", holder), False)
        self.assertEqual(call_log(), [PS + ".call_000_TryToGetFolderById('id',%s)" % SHOWN_FOLDER])
        # the folder .NET hands back (here the one passed in) in place of item 0
        self.assertIs(type(holder[0]), pst.FolderInfo)
        self.assertEqual(holder[0], given)
        self.assertEqual(holder[1], "rest")
        for bad, message in (((), BYREF % "tuple"), (["x"], "can't build FolderInfo value from 'str'")):
            clear_call_log()
            with self.assertRaises(TypeError) as cm:
                s.try_to_get_folder_by_id("id", bad)
            self.assertEqual(str(cm.exception), message)
            self.assertEqual(call_log(), [])
        del s, found, holder, given
        self.assertHandlesBack()


class FolderInfoTests(Dispatch):
    def test_constructors(self):
        for T, interop in ((pst.FolderInfo, FOLDER), (pst.FolderInfoCollection, FOLDERS),
                           (pst.MessageInfo, MINFO), (pst.MessageInfoCollection, MINFOS)):
            self.assertCalls(T, [((), {}, "%s.ctor_000_%s()" % (interop, T.__name__))])
            with self.assertRaises(TypeError) as cm:
                T(1)
            self.assertIsInstance(cm.exception.args[0], str)  # no list: one attempt
        self.assertHandlesBack()

    def test_folder_attempts(self):
        f, query, p = pst.FolderInfo(), email.tools.search.MailQuery("q"), props()
        K, M = pst.FolderKind, pst.MessageKind
        self.assertCalls(f.get_sub_folder, [(("a",), {}, FOLDER + ".call_000_GetSubFolder('a')"),
                                            (("a", True), {}, FOLDER + ".call_001_GetSubFolder('a',true)")])
        self.assertNoAttempt(f.get_sub_folder, ("a", 1), [at_most(1, 2), BOOL % "int"])
        self.assertCalls(f.get_sub_folders, [
            ((), {}, FOLDER + ".call_000_GetSubFolders()"),
            ((K.SEARCH,), {}, FOLDER + ".call_001_GetSubFolders(%d)" % K.SEARCH),
            ((None,), {}, FOLDER + ".call_002_GetSubFolders(null)"),
            ((query,), {}, FOLDER + ".call_002_GetSubFolders(#Kavrin.Email.Tools.Search.MailQuery)")])
        self.assertCalls(f.get_contents, [
            ((True,), {}, FOLDER + ".call_000_GetContents(true)"),
            ((), {}, FOLDER + ".call_001_GetContents()"),
            ((M.NORMAL,), {}, FOLDER + ".call_002_GetContents(%d)" % M.NORMAL),
            ((None,), {}, FOLDER + ".call_003_GetContents(null)"),
            ((0, 10), {}, FOLDER + ".call_004_GetContents(0,10)")])
        self.assertEqual(len(self.no_attempt(f.get_contents, (5,))), 5)
        self.assertCalls(f.enumerate_folders, [((), {}, FOLDER + ".call_000_EnumerateFolders()"),
                                               ((K.NORMAL,), {}, FOLDER + ".call_001_EnumerateFolders(%d)" % K.NORMAL)])
        self.assertCalls(f.add_sub_folder, [
            (("a", True), {}, FOLDER + ".call_000_AddSubFolder('a',true)"),
            (("a",), {}, FOLDER + ".call_001_AddSubFolder('a')"),
            (("a", "IPF.Note"), {}, FOLDER + ".call_002_AddSubFolder('a','IPF.Note')")])
        self.assertCalls(f.merge_with, [((f,), {}, FOLDER + ".call_000_MergeWith(%s)" % SHOWN_FOLDER),
                                        ((None, False), {}, FOLDER + ".call_001_MergeWith(null,false)")])
        self.assertCalls(f.change_messages, [
            ((p,), {}, FOLDER + ".call_001_ChangeMessages(%s)" % SHOWN_PROPS),
            ((["a", "b"], p), {}, FOLDER + ".call_000_ChangeMessages(<python kind 2>,%s)" % SHOWN_PROPS)])
        # one id given as a str changes nothing: a str is no collection of ids
        self.assertNoAttempt(f.change_messages, ("ab", p), [
            "can't build IEnumerable value from 'str'", at_most(1, 2)])
        self.assertCalls(f.delete_child_items, [
            ((["a"],), {}, FOLDER + ".call_000_DeleteChildItems(<python kind 2>)"),
            ((None,), {}, FOLDER + ".call_000_DeleteChildItems(null)")])
        with self.assertRaises(TypeError) as cm:
            f.delete_child_items("id")
        self.assertEqual(str(cm.exception), "can't build IEnumerable value from 'str'")
        self.assertCalls(f.delete_child_item, [
            ((b"\x01",), {}, FOLDER + ".call_000_DeleteChildItem(bytes(01))"),
            ((bytearray(b"\x02"),), {}, FOLDER + ".call_000_DeleteChildItem(bytes(02))"),
            ((memoryview(b"\x03"),), {}, FOLDER + ".call_000_DeleteChildItem(bytes(03))"),
            ((None,), {}, FOLDER + ".call_000_DeleteChildItem(null)")])
        with self.assertRaises(TypeError) as cm:
            f.delete_child_item("id")
        self.assertEqual(str(cm.exception), BYTES % "str")
        message = write_new("Kavrin.Email.Mapi.MapiMessage")
        self.assertCalls(f.add_message, [((message,), {}, FOLDER + ".call_000_AddMessage(#Kavrin.Email.Mapi.MapiMessage)")])
        self.assertCalls(f.add_file, [(("a.msg", None), {}, FOLDER + ".call_000_AddFile('a.msg',null)")])
        self.assertCalls(f.add_mapi_message_item, [
            ((message,), {}, FOLDER + ".call_000_AddMapiMessageItem(#Kavrin.Email.Mapi.MapiMessage)")])
        self.assertCalls(f.add_messages, [(([message],), {}, FOLDER + ".call_000_AddMessages(<python kind 2>)")])
        self.assertCalls(f.update_message, [
            (("e", message), {}, FOLDER + ".call_000_UpdateMessage('e',#Kavrin.Email.Mapi.MapiMessage)")])
        for name, entry in (("move_contents", "MoveContents"), ("move_subfolders", "MoveSubfolders")):
            self.assertCalls(getattr(f, name), [((f,), {}, FOLDER + ".call_000_%s(%s)" % (entry, SHOWN_FOLDER))])
        self.assertCalls(f.change_container_class, [(("c",), {}, FOLDER + ".call_000_ChangeContainerClass('c')")])
        self.assertCalls(f.change_display_name, [((), {"new_name": "n"}, FOLDER + ".call_000_ChangeDisplayName('n')")])
        for name in ("enumerate_messages", "enumerate_message_objects", "enumerate_mapi_messages",
                     "enumerate_messages_entry_id", "retrieve_full_path"):
            with self.assertRaises(TypeError):
                getattr(f, name)(1)
        del f, query, p, message
        self.assertHandlesBack()

    def test_folder_results_and_properties(self):
        f = pst.FolderInfo()
        generic = email._wrpgen._generic
        # an enumerable of folders whose object is a FolderInfoCollection
        script(FOLDER + ".call_000_EnumerateFolders", "new:Kavrin.Email.Storage.Pst.FolderInfoCollection")
        self.assertIs(type(f.enumerate_folders()), pst.FolderInfoCollection)
        script(FOLDER + ".call_000_EnumerateFolders", "new")
        self.assertIs(type(f.enumerate_folders()), generic._IterableWrapper_CC81B548)
        for entry, call, T in (
                ("call_000_GetSubFolders", f.get_sub_folders, pst.FolderInfoCollection),
                ("call_001_GetContents", f.get_contents, pst.MessageInfoCollection),
                ("call_000_EnumerateMessages", f.enumerate_messages, generic._IterableWrapper_19DD6FC8),
                ("call_000_EnumerateMessageObjects", f.enumerate_message_objects, generic._IterableWrapper_50C011E9),
                ("call_000_EnumerateMapiMessages", f.enumerate_mapi_messages, generic._IterableWrapper_67CDACFC),
                ("call_000_EnumerateMessagesEntryId", f.enumerate_messages_entry_id,
                 generic._IterableWrapper_CBE911FC),
                ("get_Properties", lambda: f.properties, email.mapi.MapiPropertyCollection)):
            with self.subTest(entry=entry):
                script(FOLDER + "." + entry, "new")
                self.assertIs(type(call()), T)
        script(FOLDER + ".call_000_GetPredefinedType", "13")
        self.assertIs(f.get_predefined_type(True), pst.StandardIpmFolder.RSS_FEEDS)
        self.assertIsNone(f.entry_id)  # the stand-in holds no array
        script(FOLDER + ".get_EntryId", "01-02")
        got = f.entry_id
        self.assertEqual((type(got), got), (bytearray, bytearray(b"\x01\x02")))
        self.assertIsInstance(f.last_modification_time, datetime.datetime)
        for name in ("display_name", "content_count", "content_unread_count", "has_sub_folders", "container_class",
                     "entry_id_string"):
            getattr(f, name)
            with self.assertRaises(AttributeError):
                setattr(f, name, None)
        del f
        self.assertHandlesBack()

    def test_collections_as_lists(self):
        folders, a, b = pst.FolderInfoCollection(), pst.FolderInfo(), pst.FolderInfo()
        folders.append(a)
        folders.extend([b])
        self.assertEqual((len(folders), folders.length), (2, 2))
        self.assertIs(type(folders[-1]), pst.FolderInfo)
        self.assertEqual([type(x) for x in folders[0:2]], [pst.FolderInfo, pst.FolderInfo])
        self.assertIsInstance(folders[0:2], list)
        with self.assertRaises(IndexError) as cm:
            folders[2]
        self.assertEqual(str(cm.exception), "list index out of range")
        with self.assertRaises(ValueError) as cm:
            folders.sort(key=id)
        self.assertEqual(str(cm.exception), "custom sorting key is not supported")
        with self.assertRaises(ValueError) as cm:
            folders.remove(pst.FolderInfo())
        self.assertEqual(str(cm.exception), "list.remove(x): x not in list")
        with self.assertRaises(TypeError) as cm:
            folders["x"]
        self.assertEqual(str(cm.exception), "list indices must be integers or slices, not str")
        self.assertIn(a, folders)
        messages = pst.MessageInfoCollection()
        messages.append(pst.MessageInfo())
        self.assertIs(type(messages[0]), pst.MessageInfo)
        with self.assertRaises(TypeError) as cm:
            a in messages
        self.assertEqual(str(cm.exception), "can't build MessageInfo value from 'kavrin.email.storage.pst.FolderInfo'")
        del folders, a, b, messages
        self.assertHandlesBack()


class MessageInfoAndOthersTests(Dispatch):
    def test_message_info_and_save_result(self):
        info = pst.MessageInfo()
        script(MINFO + ".get_Importance", "2")
        self.assertIs(info.importance, pst.MapiImportance(2))
        script(MINFO + ".get_Sensitivity", "99")
        with self.assertRaises(ValueError):
            info.sensitivity
        script(MINFO + ".get_EntryId", "0A")
        self.assertEqual(info.entry_id, bytearray(b"\x0a"))
        for name in ("message_class", "entry_id_string", "subject", "sender_representative_name", "display_cc",
                     "display_to", "properties"):
            getattr(info, name)
            with self.assertRaises(AttributeError):
                setattr(info, name, None)
        with self.assertRaises(TypeError) as cm:
            pst.SaveResult()
        self.assertEqual(str(cm.exception), NO_CONSTRUCTOR)
        result = write_new("Kavrin.Email.Storage.Pst.SaveResult")
        self.assertIsInstance(result.status, pst.SaveStatus)
        self.assertIs(type(result.attachments), email._wrpgen._generic._ListWrapper_0C54E233)
        script(SAVE + ".get_Attachments", "(null)")
        self.assertIsNone(result.attachments)
        script(SAVE + ".get_MissedProperties", "new")
        self.assertIs(type(result.missed_properties), email._wrpgen._generic._ListWrapper_CD2ADAF8)
        del info, result
        self.assertHandlesBack()

    def test_event_arguments(self):
        info, folder, p = pst.MessageInfo(), pst.FolderInfo(), props()
        self.assertCalls(pst.ItemMovedEventArgs, [
            ((info,), {}, MOVED + ".ctor_000_ItemMovedEventArgs(%s)" % SHOWN_INFO),
            # the MessageInfo converter asks .NET about a folder first
            ((folder,), {}, [MINFO + ".btp_IsAssignable(Kavrin.Email.Storage.Pst.FolderInfo)",
                             MOVED + ".ctor_001_ItemMovedEventArgs(%s)" % SHOWN_FOLDER]),
            (("e", p), {}, MOVED + ".ctor_002_ItemMovedEventArgs('e',%s)" % SHOWN_PROPS),
            ((None,), {}, MOVED + ".ctor_000_ItemMovedEventArgs(null)")])
        self.assertNoAttempt(pst.ItemMovedEventArgs, ("a",), [
            "can't build MessageInfo value from 'str'", "can't build FolderInfo value from 'str'",
            missing("properties", 2)])
        message = write_new("Kavrin.Email.Mapi.MapiMessage")
        self.assertCalls(pst.MessageAddedEventArgs, [
            (("e", message), {}, ADDED + ".ctor_000_MessageAddedEventArgs('e',#Kavrin.Email.Mapi.MapiMessage)")])
        with self.assertRaises(TypeError) as cm:
            pst.MessageAddedEventArgs(message, "e")
        self.assertEqual(str(cm.exception), STRING % "kavrin.email.mapi.MapiMessage")
        with self.assertRaises(TypeError) as cm:
            pst.StorageProcessedEventArgs()
        self.assertEqual(str(cm.exception), NO_CONSTRUCTOR)
        moved = pst.ItemMovedEventArgs(info)
        self.assertIsNone(moved.destination_folder)
        script(MOVED + ".get_DestinationFolder", "new")
        self.assertIs(type(moved.destination_folder), pst.FolderInfo)
        self.assertEqual((moved.is_message, moved.is_folder), (False, False))
        self.assertIsNone(moved.item_properties)
        added = pst.MessageAddedEventArgs("e", message)
        script(ADDED + ".get_Message", "new")
        self.assertIs(type(added.message), email.mapi.MapiMessage)
        processed = write_new("Kavrin.Email.Storage.Pst.StorageProcessedEventArgs")
        self.assertIsNone(processed.chunk)
        script(PROCESSED + ".get_Chunk", "new")
        self.assertIs(type(processed.chunk), pst.PersonalStorage)
        for obj, name in ((moved, "entry_id"), (added, "entry_id"), (processed, "file_name")):
            getattr(obj, name)
            with self.assertRaises(AttributeError):
                setattr(obj, name, "x")
        del info, folder, p, message, moved, added, processed, obj
        self.assertHandlesBack()

    def test_load_options_query_builder_and_store(self):
        options = pst.PersonalStorageLoadOptions()
        options.writable = True
        for value in (1, None):
            with self.assertRaises(TypeError) as cm:
                options.leave_stream_open = value
            self.assertEqual(str(cm.exception), BOOL % type(value).__name__)
        self.assertEqual(call_log(), [PSOPTS + ".ctor_000_PersonalStorageLoadOptions()", PSOPTS + ".set_Writable(true)"])
        with self.assertRaises(TypeError):
            pst.PersonalStorageLoadOptions(writable=True)
        B = pst.PersonalStorageQueryBuilder
        builder = B()
        self.assertIsInstance(builder, email.tools.search.MailQueryBuilder)
        flags = email.mapi.MapiMessageFlags
        big = max(flags, key=int)
        self.assertCalls(builder.has_flags, [((big,), {}, QUERY + ".call_000_HasFlags(%d)" % int(big))])
        self.assertCalls(builder.find_conversation_thread, [
            ((None,), {}, QUERY + ".call_000_FindConversationThread(null)")])
        with self.assertRaises(TypeError) as cm:
            builder.has_no_flags(1)
        self.assertEqual(str(cm.exception), "can't build MapiMessageFlags value from 'int'")
        for name in ("has_subfolders", "has_no_subfolders"):
            with self.assertRaises(TypeError):
                getattr(builder, name)(1)
        script(QUERY + ".call_000_HasSubfolders", "new")
        self.assertIs(type(builder.has_subfolders()), email.tools.search.MailQuery)
        search = email.tools.search
        for name, T in (("only_folders_created_by_user", search.BoolComparisonField),
                        ("message_id", search.StringComparisonField), ("message_size", search.IntComparisonField),
                        ("unread_contents_count", search.IntComparisonField)):
            entry = "get_" + "".join(w.capitalize() for w in name.split("_"))
            script(QUERY + "." + entry, "new")
            self.assertIs(type(getattr(builder, name)), T)
        clear_call_log()
        builder.get_query()  # the base's own entry on this object
        self.assertEqual(call_log(), ["WrpCs_MailQuer_DD15D531.call_000_GetQuery()"])
        with self.assertRaises(TypeError) as cm:
            pst.MessageStore()
        self.assertEqual(str(cm.exception), NO_CONSTRUCTOR)
        store = write_new("Kavrin.Email.Storage.Pst.MessageStore")
        script(STORE + ".call_000_GetTotalItemsCount", "-1")
        self.assertEqual(store.get_total_items_count(), -1)
        self.assertCalls(store.is_password_valid, [((None,), {}, STORE + ".call_000_IsPasswordValid(null)")])
        self.assertCalls(store.set_property, [((None,), {}, STORE + ".call_000_SetProperty(null)")])
        self.assertCalls(store.change_password, [(("p",), {}, STORE + ".call_000_ChangePassword('p')")])
        with self.assertRaises(TypeError) as cm:
            options.writable = store
        self.assertEqual(str(cm.exception), BOOL % "kavrin.email.storage.pst.MessageStore")
        del options, builder, store
        self.assertHandlesBack()


# ---- unusable hosts --------------------------------------------------------------------
STORAGE_NS = "WrpNs_Kavrin.WrpNs_Email.WrpNs_Storage."
REFUSED_CASES = """[
        ("create_reader", lambda: email.storage.mbox.MboxStorageReader.create_reader("f", False)),
        ("mboxrd reader", lambda: email.storage.mbox.MboxrdStorageReader("f", False)),
        ("mboxo cast", lambda: email.storage.mbox.MboxoStorageReader._type_of()),
        ("load options", lambda: email.storage.mbox.MboxLoadOptions()),
        ("mbox_to_pst", lambda: email.storage.MailStorageConverter.mbox_to_pst("a", "b")),
        ("mbox_message_options", lambda: email.storage.MailStorageConverter.mbox_message_options),
        ("converter type", lambda: email.storage.MailStorageConverter._type_of()),
        ("mailbox converter", lambda: email.storage.MailboxConverter._type_of()),
        ("from_file", lambda: email.storage.pst.PersonalStorage.from_file("a.pst")),
        ("folder", lambda: email.storage.pst.FolderInfo()),
        ]"""


class RefusedEntryTests(unittest.TestCase):
    def test_unusable_hosts_and_bases(self):
        reader = STORAGE_NS + "WrpNs_Mbox." + READER
        converter = STORAGE_NS + CONVERTER
        storage_ = STORAGE_NS + "WrpNs_Pst." + PS
        refuse = "%s::get_CurrentDataSize=%d;%s::setsa_MboxMessageOptions=%d;%s::get_IsUnicode=%d" % (
            reader, REFUSED_STATUS, converter, REFUSED_STATUS, storage_, REFUSED_STATUS)
        cases = refused_outcomes(self, REFUSED_CASES, refuse)
        own = "TypeError|%s|None" % MISSING % (reader, "get_CurrentDataSize", REFUSED_STATUS)
        base = "TypeError|%s|%s" % (REFERENCED, MISSING % (reader, "get_CurrentDataSize", REFUSED_STATUS))
        conv = "TypeError|%s|None" % MISSING % (converter, "setsa_MboxMessageOptions", REFUSED_STATUS)
        self.assertEqual(cases, {
            "create_reader": own, "mboxrd reader": base, "mboxo cast": base, "load options": "ok",
            "mbox_to_pst": conv, "mbox_message_options": conv, "converter type": conv, "mailbox converter": "ok",
            "from_file": "TypeError|%s|None" % MISSING % (storage_, "get_IsUnicode", REFUSED_STATUS),
            "folder": "ok"})


if __name__ == "__main__":
    unittest.main()
