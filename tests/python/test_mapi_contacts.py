"""The MAPI contact of kavrin.email.mapi: the contact item, its photo and
collection, its property sets with their address value types, and the
contact save options, through their generated bindings and the stand-in
interop classes (entries log "<interop class>.<entry>(<decoded arguments>)")."""
import datetime
import io
import unittest

import kavrin.email as email

from support import (BindingTestCase, MISSING, NO_CONSTRUCTOR, REFUSED_STATUS, call_log, clear_call_log, refused_cases,
                     script, write_new)

mapi = email.mapi
pi = email.personalinfo
interop = email._wrpgen._interop

NS = "WrpNs_Kavrin.WrpNs_Email.WrpNs_Mapi."
COLLECTION = {interop._IterableWrapper, interop._IListWrapper, interop._IColWrapper}
ITEM = {mapi.IMapiMessageItem, interop._IDisposableWrapper}

# Python base, interface markers
CLASSES = {
    "ContactSaveOptions": (None, None),
    "MapiContact": (mapi.MapiMessageItemBase, ITEM),
    "MapiContactCollection": (None, COLLECTION),
    "MapiContactElectronicAddress": (None, None),
    "MapiContactElectronicAddressPropertySet": (None, None),
    "MapiContactEventPropertySet": (None, None),
    "MapiContactNamePropertySet": (None, None),
    "MapiContactOtherPropertySet": (None, None),
    "MapiContactPersonalInfoPropertySet": (None, None),
    "MapiContactPhoto": (pi.ContactPhoto, None),
    "MapiContactPhysicalAddress": (None, None),
    "MapiContactPhysicalAddressPropertySet": (None, None),
    "MapiContactProfessionalPropertySet": (None, None),
    "MapiContactSaveOptions": (mapi.ContactSaveOptions, None),
    "MapiContactTelephonePropertySet": (None, None),
    "WebDavContactSaveOptions": (mapi.ContactSaveOptions, None),
}


class ModuleTests(BindingTestCase):
    def test_registration_order_bases_and_markers(self):
        names = [n for n in vars(mapi) if n in CLASSES]
        self.assertEqual(names, sorted(CLASSES))      # the ordinal order of the namespace's names
        for name, (base, markers) in CLASSES.items():
            cls = getattr(mapi, name)
            with self.subTest(name):
                self.assertEqual(cls.__name__, name)
                self.assertWrapperShape(cls, "kavrin.email.mapi", base, markers or None, "Kavrin.Email.Mapi." + name)
        self.assertHandlesBack()

    def test_photo_is_a_contact_photo(self):
        self.assertTrue(issubclass(mapi.MapiContactPhoto, pi.ContactPhoto))
        self.assertIsInstance(write_new("Kavrin.Email.Mapi.MapiContactPhoto"), pi.ContactPhoto)
        self.assertHandlesBack()


CONTACT = "WrpCs_MapiCont_ACF4F42A"
ITEM_BASE = "WrpCs_MapiMess_8F163001"
PHOTO = "WrpCs_MapiCont_F0B66FAA"
CONTACT_PHOTO = "WrpCs_ContactP_96E9231C"
ELECTRONIC = "WrpCs_MapiCont_70272F41"
PHYSICAL = "WrpCs_MapiCont_8FE87114"
SAVE_OPTIONS = "WrpCs_ContactS_68D50476"
MAPI_SAVE = "WrpCs_MapiCont_6D97B56B"
WEBDAV_SAVE = "WrpCs_WebDavCo_73BD0391"
NAME_SET = "WrpCs_MapiCont_9E7AD80F"
PERSONAL_SET = "WrpCs_MapiCont_5F5F0365"
TELEPHONE_SET = "WrpCs_MapiCont_E5925B15"
EVENT_SET = "WrpCs_MapiCont_FD8B8211"
ELECTRONIC_SET = "WrpCs_MapiCont_5DCD4477"
PHYSICAL_SET = "WrpCs_MapiCont_1A0B433D"
PROFESSIONAL_SET = "WrpCs_MapiCont_824CA0DF"
OTHER_SET = "WrpCs_MapiCont_2DBE3DE9"
RAW_STREAM = "#Kavrin.WrpGen.Testing.PyRawIoStream"
PROPERTIES = "#Kavrin.Email.Mapi.MapiPropertyCollection"


def constructed(cls, cases, prefix):
    """Runs each (args, kwargs, logged line) case through cls and returns the
    mismatches."""
    out = []
    for args, kwargs, expected in cases:
        clear_call_log()
        obj = cls(*args, **kwargs)
        got = [line for line in call_log() if line.startswith(prefix + ".ctor_")]
        if type(obj) is not cls or got != [prefix + "." + expected]:
            out.append((args, kwargs, got))
    return out


class MapiContactTests(BindingTestCase):
    def tearDown(self):
        self.assertHandlesBack()
        super().tearDown()

    def test_constructor_dispatch(self):
        cases = [
            ((), {}, "ctor_000_MapiContact()"),
            (("N", "n@x.org"), {}, "ctor_001_MapiContact('N','n@x.org')"),
            (("N", None, "Co"), {}, "ctor_002_MapiContact('N',null,'Co')"),
            (("N", "n@x.org", "Co", "555"), {}, "ctor_003_MapiContact('N','n@x.org','Co','555')"),
            ((), {"display_name": None, "electonic_address": None}, "ctor_001_MapiContact(null,null)"),
            ((), {"display_name": "N", "electonic_address": "a", "primary_telephone_number": "5", "company_name": "C"},
             "ctor_003_MapiContact('N','a','C','5')"),
        ]
        self.assertEqual(constructed(mapi.MapiContact, cases, CONTACT), [])
        for args, kwargs in (((), {"display_name": "N", "electronic_address": "a"}), (("N",), {}), ((1, 2), {}),
                             (("a", "b", "c", "d", "e"), {})):
            with self.subTest(args=args, kwargs=kwargs):
                with self.assertRaises(TypeError) as cm:
                    mapi.MapiContact(*args, **kwargs)
                self.assertEqual(len(cm.exception.args[0]), 4)

    def test_from_v_card_dispatch(self):
        cases = [(("c.vcf",), {}, "call_000_FromVCard('c.vcf')"),
                 ((None, "utf-8"), {}, "call_001_FromVCard(null,'utf-8')"),
                 ((io.BytesIO(),), {}, "call_002_FromVCard(%s)" % RAW_STREAM),
                 ((), {"stream": io.BytesIO(), "encoding": None}, "call_003_FromVCard(%s,null)" % RAW_STREAM)]
        for args, kwargs, expected in cases:
            with self.subTest(expected=expected):
                clear_call_log()
                script(CONTACT + "." + expected.split("(")[0], "new")
                self.assertIs(type(mapi.MapiContact.from_v_card(*args, **kwargs)), mapi.MapiContact)
                self.assertEqual(call_log(), [CONTACT + "." + expected])
        script(CONTACT + ".call_000_FromVCard", "(null)")
        self.assertIsNone(mapi.MapiContact.from_v_card("c.vcf"))
        with self.assertRaises(TypeError) as cm:
            mapi.MapiContact.from_v_card(5)
        self.assertEqual(len(cm.exception.args[0]), 4)

    def test_save_dispatch(self):
        c, options, F = mapi.MapiContact(), mapi.WebDavContactSaveOptions(), mapi.ContactSaveFormat
        cases = [(("c.vcf",), {}, "call_000_Save('c.vcf')"), ((None, F.V_CARD), {}, "call_001_Save(null,0)"),
                 (("c.msg", options), {}, "call_002_Save('c.msg',#Kavrin.Email.Mapi.WebDavContactSaveOptions)"),
                 ((None, None), {}, "call_002_Save(null,null)"),
                 ((io.BytesIO(),), {}, "call_003_Save(%s)" % RAW_STREAM),
                 ((io.BytesIO(), F.MSG), {}, "call_004_Save(%s,2)" % RAW_STREAM),
                 ((), {"stream": io.BytesIO(), "save_options": None}, "call_005_Save(%s,null)" % RAW_STREAM)]
        for args, kwargs, expected in cases:
            with self.subTest(expected=expected):
                clear_call_log()
                self.assertIsNone(c.save(*args, **kwargs))
                self.assertEqual(call_log(), [CONTACT + "." + expected])
        with self.assertRaises(TypeError) as cm:
            c.save("c.vcf", 0)
        self.assertEqual(len(cm.exception.args[0]), 6)
        self.assertEqual(cm.exception.args[0][1], "can't build ContactSaveFormat value from 'int'")
        del c, options

    def test_set_body_content_and_underlying_message(self):
        c = mapi.MapiContact()
        clear_call_log()
        c.set_body_content("x", mapi.BodyContentType.HTML)
        c.set_body_content(content=None, content_type=mapi.BodyContentType.RTF)
        c.set_body_content("x", mapi.BodyContentType.PLAIN_TEXT, True)     # the item base's attempt
        self.assertEqual(call_log(), [CONTACT + ".call_000_SetBodyContent('x',1)",
                                      CONTACT + ".call_000_SetBodyContent(null,2)",
                                      ITEM_BASE + ".call_001_SetBodyContent('x',0,true)"])
        for args in (("x", 1), ("x", mapi.BodyContentType.HTML, 1)):
            with self.assertRaises(TypeError) as cm:
                c.set_body_content(*args)
            self.assertEqual(len(cm.exception.args[0]), 2)
        self.assertIsNone(c.get_underlying_message())
        script(CONTACT + ".call_000_GetUnderlyingMessage", "new")
        self.assertIs(type(c.get_underlying_message()), mapi.MapiMessage)
        with c as entered:
            self.assertIs(entered, c)
        self.assertEqual(call_log()[-1], "Kavrin.Email.Mapi.MapiContact.Dispose()")
        del c, entered, cm

    def test_property_sets_photo_and_attachments(self):
        c = mapi.MapiContact()
        kinds = [("name_info", mapi.MapiContactNamePropertySet, "NameInfo"),
                 ("personal_info", mapi.MapiContactPersonalInfoPropertySet, "PersonalInfo"),
                 ("professional_info", mapi.MapiContactProfessionalPropertySet, "ProfessionalInfo"),
                 ("telephones", mapi.MapiContactTelephonePropertySet, "Telephones"),
                 ("electronic_addresses", mapi.MapiContactElectronicAddressPropertySet, "ElectronicAddresses"),
                 ("physical_addresses", mapi.MapiContactPhysicalAddressPropertySet, "PhysicalAddresses"),
                 ("events", mapi.MapiContactEventPropertySet, "Events"),
                 ("other_fields", mapi.MapiContactOtherPropertySet, "OtherFields")]
        for prop, cls, dotnet in kinds:
            with self.subTest(prop):
                value = cls()
                clear_call_log()
                setattr(c, prop, value)
                setattr(c, prop, None)
                script(CONTACT + ".get_" + dotnet, "new")
                self.assertIs(type(getattr(c, prop)), cls)
                self.assertEqual(call_log(), [CONTACT + ".set_%s(#Kavrin.Email.Mapi.%s)" % (dotnet, cls.__name__),
                                              CONTACT + ".set_%s(null)" % dotnet, CONTACT + ".get_" + dotnet + "()"])
                with self.assertRaises(TypeError) as cm:
                    setattr(c, prop, "x")
                self.assertEqual(str(cm.exception), "can't build %s value from 'str'" % cls.__name__)
        photo = pi.ContactPhoto(b"", mapi.MapiContactPhotoImageFormat.JPEG)
        clear_call_log()
        with self.assertRaises(TypeError) as cm:
            c.photo = photo               # a ContactPhoto that .NET does not report assignable
        self.assertEqual(str(cm.exception),
                         "can't build MapiContactPhoto value from 'kavrin.email.personalinfo.ContactPhoto'")
        self.assertEqual(call_log(), [PHOTO + ".btp_IsAssignable(Kavrin.Email.PersonalInfo.ContactPhoto)"])
        c.photo = mapi.MapiContactPhoto(None, mapi.MapiContactPhotoImageFormat.BMP)
        script(CONTACT + ".get_Photo", "new")
        self.assertIs(type(c.photo), mapi.MapiContactPhoto)
        self.assertIs(type(c.attachments), mapi.MapiAttachmentCollection)
        with self.assertRaises(AttributeError):
            c.attachments = None
        self.assertIn(CONTACT + ".get_Attachments()", call_log())
        del c, photo, value


class PhotoAndCollectionTests(BindingTestCase):
    def tearDown(self):
        self.assertHandlesBack()
        super().tearDown()

    def test_photo(self):
        F = mapi.MapiContactPhotoImageFormat
        cases = [((b"\x01", F.UNDEFINED), {}, "ctor_000_MapiContactPhoto(bytes(01),-1)"),
                 ((None, F.WMF), {}, "ctor_000_MapiContactPhoto(null,2)"),
                 ((), {"photo_image_format": F.JPEG, "data": bytearray(b"ab")},
                  "ctor_000_MapiContactPhoto(bytes(61-62),0)")]
        self.assertEqual(constructed(mapi.MapiContactPhoto, cases, PHOTO), [])
        for args, message in (((b"", 0), "can't build MapiContactPhotoImageFormat value from 'int'"),
                              (("x", F.GIF), "can't build byte[] from 'str'")):
            with self.assertRaises(TypeError) as cm:
                mapi.MapiContactPhoto(*args)
            self.assertEqual(str(cm.exception), message)        # one attempt: no list
        photo = mapi.MapiContactPhoto(b"", F.GIF)
        clear_call_log()
        script(CONTACT_PHOTO + ".get_PhotoImageFormat", "1")
        self.assertIs(photo.photo_image_format, F.GIF)
        self.assertEqual(call_log(), [CONTACT_PHOTO + ".get_PhotoImageFormat()"])
        del photo

    def test_collection(self):
        a, b = mapi.MapiContact(), mapi.MapiContact()
        clear_call_log()
        self.assertEqual(len(mapi.MapiContactCollection()), 0)
        self.assertEqual(call_log()[0], "WrpCs_MapiCont_12CE6AB9.ctor_000_MapiContactCollection()")
        for index, arg in enumerate(([a, b], None, (a,))):
            with self.subTest(case=index):
                clear_call_log()
                mapi.MapiContactCollection(arg)
                self.assertTrue(call_log()[0].startswith("WrpCs_MapiCont_12CE6AB9.ctor_001_MapiContactCollection("))
        with self.assertRaises(TypeError) as cm:
            mapi.MapiContactCollection(5)
        self.assertEqual(len(cm.exception.args[0]), 2)
        items = mapi.MapiContactCollection()
        items.append(a)
        items.append(None)
        items += [b]
        self.assertEqual(len(items), 3)
        got = items[0]
        self.assertIs(type(got), mapi.MapiContact)
        self.assertIsNot(got, a)
        self.assertIsNone(items[1])
        self.assertTrue(all(type(x) is mapi.MapiContact for x in [items[0], items[2]]))
        with self.assertRaises(TypeError) as cm:
            items.append(mapi.MapiContactPhoto(b"", mapi.MapiContactPhotoImageFormat.GIF))
        self.assertEqual(str(cm.exception), "can't build MapiContact value from 'kavrin.email.mapi.MapiContactPhoto'")
        with self.assertRaises(ValueError) as cm:
            items.sort(key=str)
        self.assertEqual(str(cm.exception), "custom sorting key is not supported")
        del a, b, items, got, arg, cm


class AddressTests(BindingTestCase):
    def tearDown(self):
        self.assertHandlesBack()
        super().tearDown()

    def test_electronic_address_dispatch(self):
        cases = [((), {}, "ctor_000_MapiContactElectronicAddress()"),
                 (("e@x.org",), {}, "ctor_002_MapiContactElectronicAddress('e@x.org')"),
                 (("555", "e@x.org"), {}, "ctor_003_MapiContactElectronicAddress('555','e@x.org')"),
                 (("D", "SMTP", "e@x.org"), {}, "ctor_001_MapiContactElectronicAddress('D','SMTP','e@x.org')"),
                 ((), {"email_address": None}, "ctor_002_MapiContactElectronicAddress(null)"),
                 ((), {"email_address": "e", "fax_number": "f"}, "ctor_003_MapiContactElectronicAddress('f','e')")]
        self.assertEqual(constructed(mapi.MapiContactElectronicAddress, cases, ELECTRONIC), [])
        with self.assertRaises(TypeError) as cm:
            mapi.MapiContactElectronicAddress(display_name="D", email_address="e")
        self.assertEqual(len(cm.exception.args[0]), 4)
        e = mapi.MapiContactElectronicAddress()
        with self.assertRaises(AttributeError):
            e.is_empty = True
        e.original_display_name = None
        self.assertEqual(call_log()[-1], ELECTRONIC + ".set_OriginalDisplayName(null)")
        del e

    def test_physical_address(self):
        with self.assertRaises(TypeError) as cm:
            mapi.MapiContactPhysicalAddress("street")
        self.assertIsInstance(cm.exception.args[0], str)
        p = mapi.MapiContactPhysicalAddress()
        clear_call_log()
        p.is_mailing_address = True
        p.post_office_box = "12"
        with self.assertRaises(TypeError) as cm:
            p.is_mailing_address = 1
        self.assertEqual(str(cm.exception), "can't build bool from 'int'")
        self.assertEqual(call_log(), [PHYSICAL + ".set_IsMailingAddress(true)", PHYSICAL + ".set_PostOfficeBox('12')"])
        del p


class SaveOptionsTests(BindingTestCase):
    def tearDown(self):
        self.assertHandlesBack()
        super().tearDown()

    def test_save_options(self):
        with self.assertRaises(TypeError) as cm:
            mapi.ContactSaveOptions()
        self.assertEqual(str(cm.exception), NO_CONSTRUCTOR)
        for cls, host in ((mapi.MapiContactSaveOptions, MAPI_SAVE), (mapi.WebDavContactSaveOptions, WEBDAV_SAVE)):
            with self.subTest(cls.__name__):
                with self.assertRaises(TypeError):
                    cls(None)
                clear_call_log()
                options = cls()
                first, second = cls.default, cls.default
                self.assertIs(type(first), cls)
                self.assertIsNot(first, second)
                script(SAVE_OPTIONS + ".get_SaveFormat", "1")
                self.assertIs(options.save_format, mapi.ContactSaveFormat.WEB_DAV)
                with self.assertRaises(AttributeError):
                    options.save_format = mapi.ContactSaveFormat.MSG
                self.assertEqual(call_log(), [host + ".ctor_000_%s()" % cls.__name__, host + ".getsa_Default()",
                                              host + ".getsa_Default()", SAVE_OPTIONS + ".get_SaveFormat()"])
                self.assertIsInstance(options, mapi.ContactSaveOptions)
        with self.assertRaises(TypeError) as cm:
            mapi.MapiContact().save("c", "x")
        self.assertEqual(cm.exception.args[0][2], "can't build ContactSaveOptions value from 'str'")
        del options, first, second


class PropertySetTests(BindingTestCase):
    def tearDown(self):
        self.assertHandlesBack()
        super().tearDown()

    def test_constructor_dispatch(self):
        props = mapi.MapiPropertyCollection()
        tables = [
            (mapi.MapiContactNamePropertySet, NAME_SET, 2, [
                ((), {}, "ctor_000_MapiContactNamePropertySet()"),
                (("G", "M", "S"), {}, "ctor_001_MapiContactNamePropertySet('G','M','S')"),
                ((), {"surname": "S", "given_name": None, "middle_name": "M"},
                 "ctor_001_MapiContactNamePropertySet(null,'M','S')")], [("G",), (props,)]),
            (mapi.MapiContactPersonalInfoPropertySet, PERSONAL_SET, 2, [
                ((props,), {}, "ctor_001_MapiContactPersonalInfoPropertySet(%s)" % PROPERTIES),
                ((None,), {}, "ctor_001_MapiContactPersonalInfoPropertySet(null)")], [("x",)]),
            (mapi.MapiContactTelephonePropertySet, TELEPHONE_SET, 3, [
                (("555",), {}, "ctor_001_MapiContactTelephonePropertySet('555')"),
                ((None,), {}, "ctor_001_MapiContactTelephonePropertySet(null)"),
                ((props,), {}, "ctor_002_MapiContactTelephonePropertySet(%s)" % PROPERTIES),
                ((), {"properties": None}, "ctor_002_MapiContactTelephonePropertySet(null)")], [("a", "b")]),
            (mapi.MapiContactEventPropertySet, EVENT_SET, 2, [
                ((None,), {}, "ctor_001_MapiContactEventPropertySet(null)")], [(5,)]),
            (mapi.MapiContactElectronicAddressPropertySet, ELECTRONIC_SET, 2, [
                ((), {"properties": props}, "ctor_001_MapiContactElectronicAddressPropertySet(%s)" % PROPERTIES)],
             [("x",)]),
            (mapi.MapiContactPhysicalAddressPropertySet, PHYSICAL_SET, 2, [
                ((None,), {}, "ctor_001_MapiContactPhysicalAddressPropertySet(null)")], [("x",)]),
            (mapi.MapiContactProfessionalPropertySet, PROFESSIONAL_SET, 3, [
                (("Co", "T"), {}, "ctor_001_MapiContactProfessionalPropertySet('Co','T')"),
                ((), {"title": "T", "company_name": "Co"}, "ctor_001_MapiContactProfessionalPropertySet('Co','T')"),
                ((None,), {}, "ctor_002_MapiContactProfessionalPropertySet(null)"),
                ((None, None), {}, "ctor_001_MapiContactProfessionalPropertySet(null,null)")], [("Co",)]),
        ]
        for cls, host, attempts, cases, refused in tables:
            with self.subTest(cls.__name__):
                self.assertEqual(constructed(cls, [((), {}, "ctor_000_%s()" % cls.__name__)] + cases, host), [])
                for args in refused:
                    with self.assertRaises(TypeError) as cm:
                        cls(*args)
                    self.assertEqual(len(cm.exception.args[0]), attempts)
        with self.assertRaises(TypeError) as cm:
            mapi.MapiContactOtherPropertySet(None)
        self.assertIsInstance(cm.exception.args[0], str)
        with self.assertRaises(TypeError) as cm:
            mapi.MapiContactPersonalInfoPropertySet("x")
        self.assertEqual(cm.exception.args[0][1], "can't build MapiPropertyCollection value from 'str'")
        del props

    def test_value_kinds(self):
        name, personal = mapi.MapiContactNamePropertySet(), mapi.MapiContactPersonalInfoPropertySet()
        tel, events, other = mapi.MapiContactTelephonePropertySet(), mapi.MapiContactEventPropertySet(), \
            mapi.MapiContactOtherPropertySet()
        clear_call_log()
        name.file_under_id = 2 ** 32 - 1
        self.assertEqual(name.file_under_id, 2 ** 32 - 1)
        with self.assertRaises(OverflowError):
            name.file_under_id = -1
        personal.gender = mapi.MapiContactGender.MALE
        self.assertIsInstance(personal.gender, mapi.MapiContactGender)
        for value in (2, None):
            with self.assertRaises(TypeError) as cm:
                personal.gender = value
            self.assertEqual(str(cm.exception), "can't build MapiContactGender value from '%s'" % type(value).__name__)
        personal.children = ["a", "b"]
        personal.children = ("a",)
        personal.children = None
        with self.assertRaises(TypeError) as cm:
            personal.children = 5
        self.assertEqual(str(cm.exception), "can't build Array value from 'int'")
        self.assertIsNone(personal.children)
        tel.use_autocomplete = False
        tel.business_2_telephone_number = "2"
        with self.assertRaises(TypeError):
            tel.use_autocomplete = 1
        with self.assertRaises(AttributeError):
            tel.is_empty = True
        events.birthday = datetime.date(2000, 1, 2)
        with self.assertRaises(TypeError) as cm:
            events.wedding_anniversary = None
        self.assertEqual(str(cm.exception), "can't build DateTime from 'NoneType'")
        other.reminder_time = datetime.datetime(2000, 1, 2, tzinfo=datetime.timezone.utc)
        other.private = True
        other.user_field3 = None
        self.assertEqual(call_log(), [
            NAME_SET + ".set_FileUnderID(4294967295)", NAME_SET + ".get_FileUnderID()",
            PERSONAL_SET + ".set_Gender(2)", PERSONAL_SET + ".get_Gender()",
            PERSONAL_SET + ".set_Children(<python kind 2>)", PERSONAL_SET + ".set_Children(<python kind 3>)",
            PERSONAL_SET + ".set_Children(null)", PERSONAL_SET + ".get_Children()",
            TELEPHONE_SET + ".set_UseAutocomplete(false)", TELEPHONE_SET + ".set_Business2TelephoneNumber('2')",
            EVENT_SET + ".set_Birthday(DateTime(630823680000000000,Unspecified))",
            OTHER_SET + ".set_ReminderTime(DateTime(630823680000000000,Utc))", OTHER_SET + ".set_Private(true)",
            OTHER_SET + ".set_UserField3(null)"])
        script(PERSONAL_SET + ".get_Children", "new")
        self.assertIs(type(personal.children), email._wrpgen._generic._ArrayWrapper_CBE911FC)
        del name, personal, tel, events, other

    def test_address_sets(self):
        s, p = mapi.MapiContactElectronicAddressPropertySet(), mapi.MapiContactPhysicalAddressPropertySet()
        clear_call_log()
        s.home_fax = None
        s.email2 = mapi.MapiContactElectronicAddress()
        with self.assertRaises(TypeError) as cm:
            s.email2 = mapi.MapiContactPhysicalAddress()
        self.assertEqual(str(cm.exception), "can't build MapiContactElectronicAddress value from "
                                            "'kavrin.email.mapi.MapiContactPhysicalAddress'")
        p.work_address = None
        self.assertIsNone(s.email1)
        script(ELECTRONIC_SET + ".get_Email1", "new")
        first = s.email1
        script(ELECTRONIC_SET + ".get_Email1", "new")
        self.assertIsNot(first, s.email1)
        self.assertIs(type(first), mapi.MapiContactElectronicAddress)
        self.assertEqual([l for l in call_log() if l.startswith(ELECTRONIC_SET) or l.startswith(PHYSICAL_SET)][:3], [
            ELECTRONIC_SET + ".set_HomeFax(null)",
            ELECTRONIC_SET + ".set_Email2(#Kavrin.Email.Mapi.MapiContactElectronicAddress)",
            PHYSICAL_SET + ".set_WorkAddress(null)"])
        del s, p, first


# Prints, for each case, what it gives (outcome(): see support.refused_cases).
UNUSABLE_CASES = r"""
import kavrin.email as email
mapi = email.mapi
for name, action in [
        ("contact", mapi.MapiContact), ("from_v_card", lambda: mapi.MapiContact.from_v_card("c.vcf")),
        ("collection", mapi.MapiContactCollection), ("mapi options", mapi.MapiContactSaveOptions),
        ("webdav default", lambda: mapi.WebDavContactSaveOptions.default),
        ("name set", mapi.MapiContactNamePropertySet), ("electronic", mapi.MapiContactElectronicAddress)]:
    print("CASE|%s|%s" % (name, outcome(action)))
"""


class UnusableTypeTests(unittest.TestCase):
    def run_case(self, refuse):
        return refused_cases(self, UNUSABLE_CASES, refuse, REFUSED_STATUS)

    def test_own_and_referenced_hosts(self):
        contact, options = (NS + CONTACT, "get_Attachments"), (NS + SAVE_OPTIONS, "get_SaveFormat")
        ilist, names = ("Kavrin.WrpGen.Generic.SiApiCntList_ACF4F42A", "Insert"), (NS + NAME_SET, "set_FileUnderID")
        cases = refused_cases(self, UNUSABLE_CASES, [contact, options, ilist, names], REFUSED_STATUS)
        chained = "TypeError|one or more refereced type is not initialized|" + MISSING
        self.assertEqual(cases, {
            "contact": "TypeError|%s|None" % MISSING % (contact + (REFUSED_STATUS,)),
            "from_v_card": "TypeError|%s|None" % MISSING % (contact + (REFUSED_STATUS,)),
            "collection": chained % (ilist + (REFUSED_STATUS,)),
            "mapi options": chained % (options + (REFUSED_STATUS,)),
            "webdav default": chained % (options + (REFUSED_STATUS,)),
            "name set": "TypeError|%s|None" % MISSING % (names + (REFUSED_STATUS,)), "electronic": "ok"})


if __name__ == "__main__":
    unittest.main()
