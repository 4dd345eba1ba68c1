"""kavrin.email.personalinfo: the contact, its photo, its entries, their
categories and lists, and the four enumerations, through their generated
bindings and the stand-in interop classes, whose entries log
"<interop class>.<entry>(<decoded arguments>)"."""
import datetime
import enum
import io
import sys
import unittest

import kavrin.email as email

from support import (BindingTestCase, CAST_METHODS, MISSING, REFUSED_STATUS, call_log, clear_call_log, entries,
                     refused_cases, script, write_new)

pi = email.personalinfo
mapi = email.mapi
interop = email._wrpgen._interop

ENUMS = [
    # name, members in order (all IntEnum)
    ("ContactLoadFormat", [("V_CARD", 0), ("WEB_DAV", 1), ("MSG", 2)]),
    ("FileAsMapping", [
        ("EMPTY", 0), ("DISPLAY_NAME", 0x3001), ("FIRST_NAME", 0x3A06), ("LAST_NAME", 0x3A11),
        ("ORGANIZATION", 0x3A16), ("FIRST_MIDDLE_LAST_GEN", 0x8037), ("LAST_FIRST_MIDDLE", 0x8017),
        ("LAST_FIRST_MIDDLE2", 0x8030), ("LAST_FIRST_MIDDLE3", 0x8031), ("ORG_LAST_FIRST_MIDDLE", 0x8018),
        ("ORG_LAST_FIRST_MIDDLE2", 0x8032), ("ORG_LAST_FIRST_MIDDLE3", 0x8033), ("LAST_FIRST_MIDDLE_ORG", 0x8019),
        ("LAST_FIRST_MIDDLE_ORG2", 0x8034), ("LAST_FIRST_MIDDLE_ORG3", 0x8035), ("LAST_FIRST_MIDDLE_GEN", 0x8036),
        ("LAST_FIRST_MIDDLE_GEN2", 0x8038), ("BEST_MATCH", 2 ** 32 - 3), ("ACCORDING_TO_LOCALE", 2 ** 32 - 2),
        ("NONE", 2 ** 32 - 1)]),
    ("Gender", [("UNSPECIFIED", 0), ("FEMALE", 1), ("MALE", 2)]),
    ("TextFormat", [("TEXT", 0), ("HTML", 1)]),
]
LIST_METHODS = ["extend", "insert", "pop", "index", "count", "sort", "reverse", "copy", "append", "remove", "clear",
                "contains"]
LIST_SLOTS = ["__len__", "__getitem__", "__setitem__", "__delitem__", "__contains__", "__add__", "__mul__",
              "__rmul__", "__iadd__", "__imul__", "__iter__"]
LIST = LIST_METHODS + LIST_SLOTS + ["length"]
ENTRY = ["equals", "get_hash_code", "compare_to", "category"]
CATEGORY = ["equals", "value", "description"]
CLASSES = [
    # name, Python base, own members besides the cast built-ins, in module order
    ("AssociatedPerson", None, ENTRY + ["prefered", "name"]),
    ("AssociatedPersonCategory", None, CATEGORY + [
        "spouse", "child", "mother", "father", "parent", "brother", "sister", "friend", "relative", "manager",
        "assistant", "referred_by", "partner", "domestic_partner", "custom"]),
    ("AssociatedPersonsList", None, LIST + [
        "spouse", "child", "mother", "father", "parent", "brother", "sister", "friend", "relative", "manager",
        "assistant", "referred_by", "partner", "domestic_partner", "sync_root", "is_synchronized"]),
    ("Contact", None, [
        "save", "load", "id", "gender", "location", "office_location", "free_busy_location",
        "computer_network_name", "preferred_text_encoding", "initials", "display_name", "prefix", "given_name",
        "middle_name", "surname", "suffix", "notes", "notes_format", "nickname", "photo", "company_name",
        "profession", "job_title", "department_name", "file_as", "file_as_mapping", "account",
        "organizational_id_number", "customer_id", "government_id_number", "hobbies", "language",
        "email_addresses", "physical_addresses", "phone_numbers", "urls", "events", "instant_messengers",
        "associated_persons", "attachments"]),
    ("ContactPhoto", None, ["id", "photo_image_format", "data"]),
    ("CustomerEvent", None, ENTRY + ["date"]),
    ("EmailAddress", email.MailAddress, ENTRY + ["prefered", "routing_type"]),
    ("EmailAddressCategory", None, CATEGORY + ["home", "work", "custom", "email1", "email2", "email3"]),
    ("EmailAddressList", None, LIST + ["work", "home", "email1", "email2", "email3", "sync_root"]),
    ("EventCategory", None, CATEGORY + ["birthday", "anniversary", "custom"]),
    ("EventList", None, LIST + ["anniversary", "birthday"]),
    ("InstantMessengerAddress", None, ENTRY + ["prefered", "address"]),
    ("InstantMessengerCategory", None, CATEGORY + [
        "google_talk", "aim", "yahoo", "skype", "qq", "msn", "icq", "jabber", "custom", "im_address1",
        "im_address2", "im_address3"]),
    ("InstantMessengerList", None, LIST + ["aim", "google_talk", "icq", "jabber", "msn", "qq", "skype", "yahoo"]),
    ("PhoneNumber", None, ENTRY + ["prefered", "number"]),
    ("PhoneNumberCategory", None, CATEGORY + [
        "custom", "home", "work", "office", "mobile", "fax", "home_fax", "work_fax", "pager", "car", "isdn", "telex",
        "callback", "radio", "company", "tty_tdd", "assistant", "primary"]),
    ("PhoneNumberList", None, LIST + [
        "home", "work", "custom", "prefered", "mobile", "fax", "pager", "car", "isdn", "telex", "callback", "radio",
        "company", "tty_tdd", "assistant", "work_fax", "home_fax"]),
    ("PostalAddress", None, ENTRY + [
        "prefered", "is_mailing_address", "street", "city", "address", "country_code", "post_office_box", "country",
        "postal_code", "state_or_province"]),
    ("PostalAddressCategory", None, CATEGORY + ["home", "work", "custom"]),
    ("PostalAddressList", None, LIST + ["work_address", "other_address", "home_address"]),
    ("Url", None, ENTRY + ["prefered", "href"]),
    ("UrlCategory", None, CATEGORY + ["profile", "home_page", "home", "work", "blog", "ftp", "custom"]),
    ("UrlList", None, LIST + ["profile", "home_page", "business_home_page", "ftp", "blog"]),
]
MARKED = {
    "Contact": {email.IPreferredTextEncodingProvider},
    "EmailAddress": {email.IMailAddress},
}
MARKED.update((name, {interop._IterableWrapper}) for name, _, _ in CLASSES if name.endswith("List"))
MARKERS = ("_kavrin_clr_host", "_kavrin_clr_castable_obj", "_additional_interfaces", "_implicit_interfaces")
SLOTS = ("__doc__", "__new__", "__init__", "__repr__", "__hash__", "__eq__", "__ne__", "__lt__", "__le__", "__gt__",
         "__ge__", "__module__")


class ModuleTests(BindingTestCase):
    def test_contents_in_their_order(self):
        self.assertEqual([n for n in vars(pi) if not n.startswith("__")],
                         ["vcard"] + [n for n, _ in ENUMS] + [n for n, _, _ in CLASSES])
        self.assertIs(pi.vcard, vars(pi)["vcard"])
        self.assertEqual(pi.vcard.__name__, "kavrin.email.personalinfo.vcard")
        self.assertNotIn("kavrin.email.personalinfo", sys.modules)

    def test_classes_bases_members_and_markers(self):
        for name, base, members in CLASSES:
            with self.subTest(name):
                cls = getattr(pi, name)
                own = vars(cls)
                self.assertEqual((cls.__module__, cls.__name__), ("kavrin.email.personalinfo", name))
                self.assertEqual(cls.__bases__, (base or object,))
                self.assertIsNone(own["_kavrin_clr_host"])
                self.assertIsNone(own["_kavrin_clr_castable_obj"])
                names = [n for n in own if n not in MARKERS and n not in SLOTS and not n.endswith("_VALUE")]
                self.assertEqual(sorted(names), sorted(CAST_METHODS + members))
                with self.assertRaises(TypeError):
                    type("Derived", (cls,), {})
                if name in MARKED:
                    self.assertEqual(set(own["_additional_interfaces"]), MARKED[name])
                    self.assertEqual(set(own["_implicit_interfaces"]), MARKED[name])
                else:
                    self.assertNotIn("_additional_interfaces", own)
                    self.assertNotIn("_implicit_interfaces", own)

    def test_registered_under_the_dotnet_names(self):
        for name, _, _ in CLASSES:
            with self.subTest(name):
                obj = write_new("Kavrin.Email.PersonalInfo." + name)
                self.assertIs(type(obj), getattr(pi, name))
        del obj
        for name, _ in ENUMS:
            with self.assertRaises(TypeError):
                write_new("Kavrin.Email.PersonalInfo." + name)
        self.assertHandlesBack()


class EnumerationTests(BindingTestCase):
    def test_classes_and_members(self):
        for name, members in ENUMS:
            with self.subTest(name):
                cls = getattr(pi, name)
                self.assertEqual(cls.__bases__, (enum.IntEnum,))
                self.assertEqual((cls.__name__, cls.__module__), (name, "kavrin.email.personalinfo"))
                self.assertEqual([(n, int(m)) for n, m in cls.__members__.items()], members)
                self.assertIs(vars(cls)["_kavrin_clr_castable_obj"], Ellipsis)
                self.assertNotIn("_kavrin_clr_host", vars(cls))
        self.assertIs(pi.Gender(1), pi.Gender.FEMALE)
        self.assertEqual(pi.FileAsMapping.NONE, 4294967295)


NS = "WrpNs_Kavrin.WrpNs_Email.WrpNs_PersonalInfo."
CONTACT = "WrpCs_Contact_FA34FE0D"
PHOTO = "WrpCs_ContactP_96E9231C"
PERSON = "WrpCs_Associat_C7B695E2"
EVENT = "WrpCs_Customer_C23AEBF8"
ADDRESS = "WrpCs_EmailAdd_18C5A41C"
PHONE = "WrpCs_PhoneNum_8DE02FA7"
URL = "WrpCs_Url_99E1F27F"
MAIL = "WrpCs_MailAddr_2DA0B2FA"
PHONE_CATEGORY = "WrpCs_PhoneNum_0D8E3860"
EVENT_CATEGORY = "WrpCs_EventCat_56C1F2DD"
EMAIL_CATEGORY = "WrpCs_EmailAdd_98487EA0"
PHONE_LIST = "WrpCs_PhoneNum_375472E8"
EMAIL_LIST = "WrpCs_EmailAdd_428478A9"
EVENT_LIST = "WrpCs_EventLis_9C449FDB"
PERSONS_LIST = "WrpCs_Associat_BE9BAD99"
RAW_STREAM = "#Kavrin.WrpGen.Testing.PyRawIoStream"
MAPI_OPTIONS = "#Kavrin.Email.Mapi.MapiContactSaveOptions"


class ContactTests(BindingTestCase):
    def setUp(self):
        super().setUp()
        self.c = pi.Contact()
        clear_call_log()

    def tearDown(self):
        del self.c
        self.assertHandlesBack()
        super().tearDown()

    def test_constructor(self):
        for args, kwargs in (((None,), {}), (("x",), {}), ((), {"file_path": "f"})):
            with self.assertRaises(TypeError) as cm:
                pi.Contact(*args, **kwargs)
            self.assertIsInstance(cm.exception.args[0], str)   # the parser's own message, not a list
        self.assertEqual(call_log(), [])
        self.assertIs(type(pi.Contact()), pi.Contact)
        self.assertEqual(call_log(), [CONTACT + ".ctor_000_Contact()"])

    def test_save_dispatch(self):
        options = mapi.MapiContactSaveOptions()
        clear_call_log()
        F = mapi.ContactSaveFormat
        cases = [
            ((io.BytesIO(),), {}, "call_000_Save(%s)" % RAW_STREAM),
            ((None,), {}, "call_000_Save(null)"),                    # the stream attempt comes first
            (("c.vcf",), {}, "call_001_Save('c.vcf')"),
            ((), {"file_path": None}, "call_001_Save(null)"),
            (("c.msg", options), {}, "call_002_Save('c.msg',%s)" % MAPI_OPTIONS),
            (("c.msg", None), {}, "call_002_Save('c.msg',null)"),
            (("c.vcf",), {"save_format": F.MSG}, "call_003_Save('c.vcf',2)"),
            ((io.BytesIO(), F.WEB_DAV), {}, "call_004_Save(%s,1)" % RAW_STREAM),
            ((), {"stream": io.BytesIO(), "save_options": None}, "call_005_Save(%s,null)" % RAW_STREAM),
            ((io.BytesIO(),), {"save_options": options}, "call_005_Save(%s,%s)" % (RAW_STREAM, MAPI_OPTIONS)),
        ]
        for index, (args, kwargs, expected) in enumerate(cases):
            with self.subTest(case=index):
                clear_call_log()
                self.assertIsNone(self.c.save(*args, **kwargs))
                self.assertEqual(call_log(), [CONTACT + "." + expected])
        del options

    def test_save_refused_by_every_attempt(self):
        for args, kwargs in ((("c.vcf",), {"save_format": 0}), ((), {}), (("c.vcf", "x"), {}),
                             ((io.BytesIO(), pi.ContactLoadFormat.MSG), {})):
            with self.subTest(args=args, kwargs=kwargs):
                with self.assertRaises(TypeError) as cm:
                    self.c.save(*args, **kwargs)
                (messages,) = cm.exception.args
                self.assertEqual(len(messages), 6)
                self.assertTrue(all(isinstance(m, str) for m in messages))
        self.assertEqual(messages[4], "can't build ContactSaveFormat value from 'ContactLoadFormat'")
        with self.assertRaises(TypeError) as cm:
            self.c.save("c.vcf", "x")
        self.assertEqual(cm.exception.args[0][2], "can't build ContactSaveOptions value from 'str'")
        self.assertEqual(call_log(), [])

    def test_load_dispatch(self):
        L = pi.ContactLoadFormat
        cases = [
            (("c.vcf",), {}, "call_000_Load('c.vcf')"),
            ((None,), {}, "call_000_Load(null)"),
            (("c.msg", L.MSG), {}, "call_001_Load('c.msg',2)"),
            ((), {"file_path": "c.xml", "format": L.WEB_DAV}, "call_001_Load('c.xml',1)"),
            ((io.BytesIO(),), {}, "call_002_Load(%s)" % RAW_STREAM),
            ((), {"stream": io.BytesIO(), "format": L.V_CARD}, "call_003_Load(%s,0)" % RAW_STREAM),
        ]
        for index, (args, kwargs, expected) in enumerate(cases):
            with self.subTest(case=index):
                clear_call_log()
                script(CONTACT + "." + expected.split("(")[0], "new")
                result = pi.Contact.load(*args, **kwargs)
                self.assertIs(type(result), pi.Contact)
                self.assertEqual(call_log(), [CONTACT + "." + expected])
        script(CONTACT + ".call_000_Load", "(null)")
        self.assertIsNone(pi.Contact.load("c.vcf"))
        del result

    def test_load_refused_by_every_attempt(self):
        for args in (("c.msg", 2), (), (5,), ("c.msg", mapi.ContactSaveFormat.MSG)):
            with self.subTest(args=args):
                with self.assertRaises(TypeError) as cm:
                    pi.Contact.load(*args)
                (messages,) = cm.exception.args
                self.assertEqual(len(messages), 4)
        self.assertEqual(messages[1], "can't build ContactLoadFormat value from 'ContactSaveFormat'")
        self.assertEqual(call_log(), [])

    def test_enumeration_properties(self):
        c = self.c
        c.gender = pi.Gender.MALE
        c.notes_format = pi.TextFormat.HTML
        c.file_as_mapping = pi.FileAsMapping.NONE
        c.file_as_mapping = pi.FileAsMapping.BEST_MATCH
        self.assertEqual(call_log(), [CONTACT + ".set_Gender(2)", CONTACT + ".set_NotesFormat(1)",
                                      CONTACT + ".set_FileAsMapping(4294967295)",
                                      CONTACT + ".set_FileAsMapping(4294967293)"])
        self.assertIs(c.file_as_mapping, pi.FileAsMapping.BEST_MATCH)
        script(CONTACT + ".get_FileAsMapping", "4294967295")
        self.assertIs(c.file_as_mapping, pi.FileAsMapping.NONE)
        self.assertIs(c.gender, pi.Gender.MALE)
        self.assertIs(c.notes_format, pi.TextFormat.HTML)
        clear_call_log()
        for prop, value, message in (
                ("gender", 1, "can't build Gender value from 'int'"),
                ("gender", None, "can't build Gender value from 'NoneType'"),
                ("gender", pi.TextFormat.HTML, "can't build Gender value from 'TextFormat'"),
                ("notes_format", 0, "can't build TextFormat value from 'int'"),
                ("file_as_mapping", 4294967295, "can't build FileAsMapping value from 'int'")):
            with self.subTest(prop=prop, value=value):
                with self.assertRaises(TypeError) as cm:
                    setattr(c, prop, value)
                self.assertEqual(str(cm.exception), message)
        self.assertEqual(call_log(), [])
        script(CONTACT + ".get_Gender", "7")
        with self.assertRaises(ValueError):
            c.gender

    def test_string_properties(self):
        c = self.c
        c.display_name = None
        c.preferred_text_encoding = "utf-8"
        c.language = "\u00e9"
        self.assertEqual((c.preferred_text_encoding, c.language), ("utf-8", "\u00e9"))
        with self.assertRaises(TypeError) as cm:
            c.display_name = 5
        self.assertEqual(str(cm.exception), "can't build String from 'int'")
        self.assertEqual(call_log(), [CONTACT + ".set_DisplayName(null)",
                                      CONTACT + ".set_PreferredTextEncoding('utf-8')",
                                      CONTACT + ".set_Language('\u00e9')", CONTACT + ".get_PreferredTextEncoding()",
                                      CONTACT + ".get_Language()"])

    def test_read_only_properties(self):
        c = self.c
        kinds = [("email_addresses", pi.EmailAddressList), ("physical_addresses", pi.PostalAddressList),
                 ("phone_numbers", pi.PhoneNumberList), ("urls", pi.UrlList), ("events", pi.EventList),
                 ("instant_messengers", pi.InstantMessengerList), ("associated_persons", pi.AssociatedPersonsList),
                 ("attachments", email.AttachmentCollection)]
        for prop, cls in kinds:
            with self.subTest(prop):
                first, second = getattr(c, prop), getattr(c, prop)
                self.assertIs(type(first), cls)
                self.assertIsNot(first, second)
                with self.assertRaises(AttributeError):
                    setattr(c, prop, first)
        self.assertIsNone(c.id)
        script(CONTACT + ".get_Id", "new")
        self.assertIs(type(c.id), email.ObjectIdentifier)
        with self.assertRaises(AttributeError):
            c.id = None
        del first, second

    def test_photo(self):
        c = self.c
        photo = pi.ContactPhoto(b"\x01\x02", mapi.MapiContactPhotoImageFormat.JPEG)
        mapi_photo = mapi.MapiContactPhoto(b"", mapi.MapiContactPhotoImageFormat.GIF)
        clear_call_log()
        for value in (photo, mapi_photo, None):
            c.photo = value
        with self.assertRaises(TypeError) as cm:
            c.photo = b"\x01"
        self.assertEqual(str(cm.exception), "can't build ContactPhoto value from 'bytes'")
        self.assertEqual(call_log(), [CONTACT + ".set_Photo(%s)" % v for v in (
            "#Kavrin.Email.PersonalInfo.ContactPhoto", "#Kavrin.Email.Mapi.MapiContactPhoto", "null")])
        self.assertIsNone(c.photo)
        script(CONTACT + ".get_Photo", "new:Kavrin.Email.Mapi.MapiContactPhoto")
        self.assertIs(type(c.photo), pi.ContactPhoto)     # the declared type, not the subclass
        del photo, mapi_photo

    def test_cast_from(self):
        with self.assertRaises(TypeError) as cm:
            self.c._cast_from(5)
        self.assertEqual(str(cm.exception), "_cast_from() expects a .Net Type argument, got a int object")
        self.assertEqual(call_log(), [])
        result = self.c._cast_from(pi.Contact._type_of())
        self.assertEqual((result.status, result.value), (0, None))
        self.assertEqual(call_log()[-1],
                         CONTACT + ".btp_CastFrom(Kavrin.Email.PersonalInfo.Contact,Kavrin.Email.PersonalInfo.Contact)")
        self.assertIsInstance(self.c, pi.Contact)
        self.assertIs(type(write_new("Kavrin.Email.PersonalInfo.Contact")), pi.Contact)


class PhotoTests(BindingTestCase):
    def test_constructor_and_properties(self):
        J = mapi.MapiContactPhotoImageFormat
        for data, shown in ((b"\x01\xff", "bytes(01-FF)"), (bytearray(b"\x02"), "bytes(02)"),
                            (memoryview(b"ab"), "bytes(61-62)"), (None, "null")):
            with self.subTest(data=data):
                clear_call_log()
                photo = pi.ContactPhoto(data, J.JPEG)
                self.assertEqual(call_log(), [PHOTO + ".ctor_000_ContactPhoto(%s,0)" % shown])
        photo = pi.ContactPhoto(photo_image_format=J.UNDEFINED, data=b"")
        self.assertEqual(call_log()[-1], PHOTO + ".ctor_000_ContactPhoto(bytes(),-1)")
        for args, error, message in (((b"", 0), TypeError, "can't build MapiContactPhotoImageFormat value from 'int'"),
                                     ((5, J.GIF), TypeError, "can't build byte[] from 'int'"),
                                     ((memoryview(b"abcd")[::2], J.GIF), BufferError, None)):
            with self.assertRaises(error) as cm:
                pi.ContactPhoto(*args)
            if message:
                self.assertEqual(str(cm.exception), message)
        with self.assertRaises(TypeError):
            pi.ContactPhoto(b"")
        clear_call_log()
        script(PHOTO + ".get_PhotoImageFormat", "3")
        self.assertIs(photo.photo_image_format, J.BMP)
        script(PHOTO + ".get_Data", "01-02")
        self.assertEqual(photo.data, bytearray(b"\x01\x02"))
        self.assertIsNone(photo.id)
        for prop in ("id", "photo_image_format", "data"):
            with self.assertRaises(AttributeError):
                setattr(photo, prop, None)
        self.assertEqual(call_log(), [PHOTO + ".get_PhotoImageFormat()", PHOTO + ".get_Data()", PHOTO + ".get_Id()"])
        del photo
        self.assertHandlesBack()

    def test_mapi_photo_inherits_the_properties(self):
        photo = mapi.MapiContactPhoto(b"\x05", mapi.MapiContactPhotoImageFormat.TIFF)
        self.assertIsInstance(photo, pi.ContactPhoto)
        photo.data, photo.id, photo.photo_image_format
        self.assertEqual(call_log(), ["WrpCs_MapiCont_F0B66FAA.ctor_000_MapiContactPhoto(bytes(05),4)",
                                      PHOTO + ".get_Data()", PHOTO + ".get_Id()", PHOTO + ".get_PhotoImageFormat()"])
        del photo
        self.assertHandlesBack()


class EntryTests(BindingTestCase):
    def tearDown(self):
        self.assertHandlesBack()
        super().tearDown()

    def test_one_attempt_constructors(self):
        for cls in (pi.AssociatedPerson, pi.CustomerEvent, pi.InstantMessengerAddress, pi.PhoneNumber,
                    pi.PostalAddress, pi.Url):
            with self.subTest(cls.__name__):
                for args, kwargs in ((("555",), {}), ((), {"number": "555"})):
                    with self.assertRaises(TypeError) as cm:
                        cls(*args, **kwargs)
                    self.assertIsInstance(cm.exception.args[0], str)
                clear_call_log()
                self.assertIs(type(cls()), cls)
                self.assertEqual([line.split(".")[1] for line in call_log()], ["ctor_000_%s()" % cls.__name__])

    def test_email_address_constructor_dispatch(self):
        cases = [((), {}, "ctor_000_EmailAddress()"), (("a@b.c",), {}, "ctor_001_EmailAddress('a@b.c')"),
                 (("a@b.c", "A"), {}, "ctor_002_EmailAddress('a@b.c','A')"),
                 ((), {"address": None}, "ctor_001_EmailAddress(null)"),
                 ((), {"address": "a@b.c", "display_name": None}, "ctor_002_EmailAddress('a@b.c',null)")]
        for args, kwargs, expected in cases:
            with self.subTest(args=args, kwargs=kwargs):
                clear_call_log()
                self.assertIs(type(pi.EmailAddress(*args, **kwargs)), pi.EmailAddress)
                self.assertEqual(call_log(), [ADDRESS + "." + expected])
        for args, kwargs in (((), {"display_name": "A"}), (("a", "b", "c"), {}), ((5,), {})):
            with self.assertRaises(TypeError) as cm:
                pi.EmailAddress(*args, **kwargs)
            self.assertEqual(len(cm.exception.args[0]), 3)

    def test_entry_methods(self):
        p, q = pi.PhoneNumber(), pi.PhoneNumber()
        clear_call_log()
        script(PHONE + ".call_000_CompareTo", "-7")
        self.assertEqual(p.compare_to(q), -7)
        script(PHONE + ".call_000_GetHashCode", "-2147483648")
        self.assertEqual(p.get_hash_code(obj=None), -2 ** 31)
        self.assertIs(p.equals(None), False)
        p.equals(p, q)
        self.assertEqual(call_log(), [PHONE + ".call_000_CompareTo(#Kavrin.Email.PersonalInfo.PhoneNumber)",
                                      PHONE + ".call_000_GetHashCode(null)", PHONE + ".call_000_Equals(null)",
                                      PHONE + ".call_001_Equals(#Kavrin.Email.PersonalInfo.PhoneNumber,"
                                      "#Kavrin.Email.PersonalInfo.PhoneNumber)"])
        with self.assertRaises(TypeError) as cm:
            p.equals(5)
        self.assertEqual(len(cm.exception.args[0]), 2)
        with self.assertRaises(TypeError) as cm:
            pi.AssociatedPerson().get_hash_code(5)
        self.assertEqual(str(cm.exception), "can't build AssociatedPerson value from 'int'")
        u = pi.Url()
        u.compare_to(pn=None)
        with self.assertRaises(TypeError):
            u.compare_to(obj=None)
        self.assertIs(pi.Url.compare_to, vars(pi.Url)["compare_to"])
        del p, q, u

    def test_entry_properties(self):
        n = pi.PhoneNumber()
        clear_call_log()
        n.prefered = True
        n.number = None
        n.category = None
        n.category = pi.PhoneNumberCategory("mine")
        for value, message in ((1, "can't build bool from 'int'"),):
            with self.assertRaises(TypeError) as cm:
                n.prefered = value
            self.assertEqual(str(cm.exception), message)
        with self.assertRaises(TypeError) as cm:
            n.category = pi.UrlCategory("x")
        self.assertEqual(str(cm.exception),
                         "can't build PhoneNumberCategory value from 'kavrin.email.personalinfo.UrlCategory'")
        script(PHONE + ".get_Category", "new")
        self.assertIs(type(n.category), pi.PhoneNumberCategory)
        self.assertEqual(call_log()[:4], [PHONE + ".set_Prefered(true)", PHONE + ".set_Number(null)",
                                          PHONE + ".set_Category(null)",
                                          PHONE_CATEGORY + ".ctor_000_PhoneNumberCategory('mine')"])
        e = pi.CustomerEvent()
        clear_call_log()
        e.date = datetime.date(2020, 2, 3)
        self.assertEqual(e.date, datetime.datetime(2020, 2, 3))
        with self.assertRaises(TypeError) as cm:
            e.date = "2020"
        self.assertEqual(str(cm.exception), "can't build DateTime from 'str'")
        self.assertEqual(call_log()[0], EVENT + ".set_Date(DateTime(637162848000000000,Unspecified))")
        self.assertFalse(hasattr(e, "prefered"))
        a = pi.PostalAddress()
        a.is_mailing_address = False
        a.state_or_province = "S"
        self.assertEqual(a.state_or_province, "S")
        del n, e, a

    def test_email_address_is_a_mail_address(self):
        self.assertEqual(pi.EmailAddress.__mro__[1], email.MailAddress)
        a = pi.EmailAddress("a@b.c")
        clear_call_log()
        a.display_name = "A"
        a.routing_type = "SMTP"
        a.count
        self.assertEqual(call_log(), [MAIL + ".set_DisplayName('A')", ADDRESS + ".set_RoutingType('SMTP')",
                                      MAIL + ".get_Count()"])
        with self.assertRaises(TypeError):
            len(a)
        with self.assertRaises(IndexError) as cm:
            a[-1]                            # reaches .NET unchanged: there is no length
        self.assertEqual(str(cm.exception), "list index out of range")
        self.assertEqual(call_log()[-1], MAIL + ".btp_SqGetItem(-1)")
        message = email.MailMessage()
        message.sender = a                   # a MailAddress argument, without asking .NET
        self.assertEqual(call_log()[-1], "WrpCs_MailMess_B80952C0.set_Sender(#Kavrin.Email.PersonalInfo.EmailAddress)")
        del a, message


class CategoryTests(BindingTestCase):
    def tearDown(self):
        self.assertHandlesBack()
        super().tearDown()

    def test_class_attributes_in_their_order(self):
        for cls, first, values in ((pi.PhoneNumberCategory, ["custom", "home", "work"], 18),
                                   (pi.EventCategory, ["birthday", "anniversary", "custom", "CUSTOM_VALUE",
                                                       "BIRTHDAY_VALUE", "ANNIVERSARY_VALUE"], 3),
                                   (pi.InstantMessengerCategory, ["google_talk", "aim", "yahoo"], 12),
                                   (pi.EmailAddressCategory, ["home", "work", "custom", "email1"], 6),
                                   (pi.AssociatedPersonCategory, ["spouse", "child"], 15),
                                   (pi.PostalAddressCategory, ["home", "work", "custom"], 3),
                                   (pi.UrlCategory, ["profile", "home_page", "home"], 7)):
            with self.subTest(cls.__name__):
                names = [n for n in vars(cls) if n not in MARKERS and n not in SLOTS and n not in CAST_METHODS
                         and n not in ("equals", "value", "description")]
                self.assertEqual(names[:len(first)], first)
                self.assertEqual(len(names), 2 * values)
                self.assertTrue(all(n.endswith("_VALUE") for n in names[values:]))
        self.assertIn("EMAIL_1_VALUE", vars(pi.EmailAddressCategory))
        self.assertIn("IM_ADDRESS_3_VALUE", vars(pi.InstantMessengerCategory))
        self.assertIn("tty_tdd", vars(pi.PhoneNumberCategory))

    def test_reading_the_class_attributes(self):
        C = pi.PhoneNumberCategory
        first, second = C.home, C.home
        self.assertIs(type(first), C)
        self.assertIsNot(first, second)
        through_instance = first.home
        self.assertIs(type(through_instance), C)
        script(PHONE_CATEGORY + ".getsa_HomeValue", "Home")
        self.assertEqual(C.HOME_VALUE, "Home")
        script(PHONE_CATEGORY + ".getsa_Home", "(null)")
        self.assertIsNone(C.home)
        self.assertEqual(call_log()[:4],
                         [PHONE_CATEGORY + ".getsa_Home()"] * 3 + [PHONE_CATEGORY + ".getsa_HomeValue()"])
        with self.assertRaises(TypeError):
            C.home = None
        with self.assertRaises(AttributeError):
            first.value = "x"
        first.value, first.description
        self.assertEqual(call_log()[-2:], [PHONE_CATEGORY + ".get_Value()", PHONE_CATEGORY + ".get_Description()"])
        del first, second, through_instance

    def test_constructor_and_equals(self):
        C = pi.EmailAddressCategory
        with self.assertRaises(TypeError):
            C()
        with self.assertRaises(TypeError) as cm:
            C(5)
        self.assertEqual(str(cm.exception), "can't build String from 'int'")
        mine, other = C("mine"), C(description=None)
        self.assertIs(mine.equals(None), False)
        with self.assertRaises(TypeError) as cm:
            mine.equals("x")
        self.assertEqual(str(cm.exception), "can't build EmailAddressCategory value from 'str'")
        self.assertEqual(entries(EMAIL_CATEGORY), [
            EMAIL_CATEGORY + ".ctor_000_EmailAddressCategory('mine')",
            EMAIL_CATEGORY + ".ctor_000_EmailAddressCategory(null)",
            EMAIL_CATEGORY + ".call_000_Equals(null)"])
        del mine, other


class ListTests(BindingTestCase):
    def tearDown(self):
        self.assertHandlesBack()
        super().tearDown()

    def test_an_empty_list(self):
        numbers = pi.PhoneNumberList()
        self.assertEqual((len(numbers), numbers.length, list(numbers)), (0, 0, []))
        with self.assertRaises(IndexError) as cm:
            numbers.pop()
        self.assertEqual(str(cm.exception), "pop from empty list")
        with self.assertRaises(TypeError):
            pi.PhoneNumberList([])
        with self.assertRaises(TypeError) as cm:
            5 in numbers
        self.assertEqual(str(cm.exception), "can't build PhoneNumber value from 'int'")
        self.assertFalse(None in numbers)
        with self.assertRaises(ValueError) as cm:
            numbers.sort(key=len)
        self.assertEqual(str(cm.exception), "custom sorting key is not supported")
        del numbers

    def test_list_behaviour(self):
        numbers = pi.PhoneNumberList()
        a, b = pi.PhoneNumber(), pi.PhoneNumber()
        numbers.append(a)
        numbers += [b]
        self.assertEqual(len(numbers), 2)
        items = numbers[:] + numbers.copy() + numbers * 2
        self.assertEqual(len(items), 8)
        self.assertTrue(all(type(i) is pi.PhoneNumber for i in items))
        self.assertEqual(list(reversed(numbers)), [b, a])
        self.assertEqual(numbers * 0, [])
        with self.assertRaises(ValueError) as cm:
            numbers[0:2] = [a]
        self.assertEqual(str(cm.exception), "attempt to assign sequence of size 1 to extended slice of size 2")
        with self.assertRaises(TypeError) as cm:
            numbers["x"]
        self.assertEqual(str(cm.exception), "list indices must be integers or slices, not str")
        with self.assertRaises(TypeError) as cm:
            numbers.append(pi.Url())
        self.assertEqual(str(cm.exception), "can't build PhoneNumber value from 'kavrin.email.personalinfo.Url'")
        self.assertNotEqual(numbers, [a, b])
        del numbers, a, b, items

    def test_category_properties(self):
        numbers = pi.PhoneNumberList()
        clear_call_log()
        numbers.home = None
        numbers.tty_tdd = "1"
        numbers.prefered = "2"
        with self.assertRaises(TypeError) as cm:
            numbers.home = 5
        self.assertEqual(str(cm.exception), "can't build String from 'int'")
        self.assertEqual(call_log(), [PHONE_LIST + ".set_Home(null)", PHONE_LIST + ".set_TtyTdd('1')",
                                      PHONE_LIST + ".set_Prefered('2')"])
        addresses = pi.EmailAddressList()
        clear_call_log()
        addresses.work = pi.EmailAddress()
        addresses.email3 = None
        with self.assertRaises(TypeError) as cm:
            addresses.home = "a@b.c"
        self.assertEqual(str(cm.exception), "can't build EmailAddress value from 'str'")
        script(EMAIL_LIST + ".get_Work", "new")
        self.assertIs(type(addresses.work), pi.EmailAddress)
        self.assertEqual(entries(EMAIL_LIST), [EMAIL_LIST + ".set_Work(#Kavrin.Email.PersonalInfo.EmailAddress)",
                                               EMAIL_LIST + ".set_Email3(null)", EMAIL_LIST + ".get_Work()"])
        del numbers, addresses

    def test_optional_dates_of_the_event_list(self):
        events = pi.EventList()
        self.assertIsNone(events.birthday)
        events.birthday = datetime.date(2001, 1, 1)
        self.assertEqual(events.birthday, datetime.datetime(2001, 1, 1))
        events.anniversary = None
        self.assertIsNone(events.anniversary)
        with self.assertRaises(TypeError) as cm:
            events.birthday = "2001"
        self.assertEqual(str(cm.exception), "can't build DateTime from 'str'")
        del events

    def test_sync_root_and_is_synchronized(self):
        persons, addresses = pi.AssociatedPersonsList(), pi.EmailAddressList()
        script(PERSONS_LIST + ".get_IsSynchronized", "true")
        self.assertIs(persons.is_synchronized, True)
        persons.sync_root, addresses.sync_root
        for obj, prop in ((persons, "sync_root"), (persons, "is_synchronized"), (addresses, "sync_root")):
            with self.assertRaises(AttributeError):
                setattr(obj, prop, None)
        self.assertFalse(hasattr(addresses, "is_synchronized"))
        for cls in (pi.EventList, pi.InstantMessengerList, pi.PhoneNumberList, pi.PostalAddressList, pi.UrlList):
            self.assertFalse(hasattr(cls, "sync_root"))
        del persons, addresses


# Prints, for each case, what it gives (outcome(): see support.refused_cases).
UNUSABLE_CASES = r"""
import kavrin.email as email
pi, mapi = email.personalinfo, email.mapi
J = mapi.MapiContactPhotoImageFormat.JPEG
for name, action in [
        ("contact", pi.Contact), ("load", lambda: pi.Contact.load("c.vcf")),
        ("photo", lambda: pi.ContactPhoto(b"", J)), ("mapi photo", lambda: mapi.MapiContactPhoto(b"", J)),
        ("phone list", pi.PhoneNumberList), ("phone", pi.PhoneNumber), ("home", lambda: pi.PhoneNumberCategory.home),
        ("url category", lambda: pi.UrlCategory.home), ("email address", pi.EmailAddress),
        ("gender", lambda: pi.Gender._type_of())]:
    print("CASE|%s|%s" % (name, outcome(action)))
"""


class UnusableTypeTests(unittest.TestCase):
    def run_case(self, refuse):
        return refused_cases(self, UNUSABLE_CASES, refuse, REFUSED_STATUS)

    def test_own_hosts(self):
        refused = [(NS + CONTACT, "get_Language"), (NS + PHOTO, "get_Data"),
                   (NS + PHONE_CATEGORY, "getsa_PrimaryValue"),
                   (NS + "WrpCs_Gender_FD986EDC", "btp_GetType")]
        cases = self.run_case(refused)
        own = {cls: "TypeError|%s|None" % MISSING % (cls, entry, REFUSED_STATUS) for cls, entry in refused}
        self.assertEqual(cases, {
            "contact": own[NS + CONTACT], "load": own[NS + CONTACT],
            "photo": own[NS + PHOTO],
            "mapi photo": "TypeError|one or more refereced type is not initialized|" + MISSING % (
                NS + PHOTO, "get_Data", REFUSED_STATUS),
            "phone list": "ok", "phone": "ok", "home": own[NS + PHONE_CATEGORY], "url category": "ok",
            "email address": "ok", "gender": own[NS + "WrpCs_Gender_FD986EDC"]})

    def test_generic_and_base_hosts(self):
        ilist = ("Kavrin.WrpGen.Generic.SiApiCntList_8DE02FA7", "SqGetItem")
        mail = ("WrpNs_Kavrin.WrpNs_Email.WrpCs_MailAddr_2DA0B2FA", "get_Count")
        cases = self.run_case([ilist, mail])
        self.assertEqual(cases["phone list"], "TypeError|one or more refereced type is not initialized|" + MISSING % (
            ilist + (REFUSED_STATUS,)))
        self.assertEqual(cases["email address"], "TypeError|one or more refereced type is not initialized|" +
                         MISSING % (mail + (REFUSED_STATUS,)))
        for name in ("phone", "contact", "home"):
            self.assertEqual(cases[name], "ok", name)


if __name__ == "__main__":
    unittest.main()
