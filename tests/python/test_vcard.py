"""kavrin.email.personalinfo.vcard: the vCard contact, its parts, the five
part collections, the save options and the eight enumerations, through
their generated bindings and the stand-in interop classes, which log
"<interop class>.<entry>(<decoded arguments>)"."""
import datetime
import enum
import io
import math
import sys
import unittest

import kavrin.email as email

from support import (CAST_METHODS, Dispatch, MISSING, NO_CONSTRUCTOR, PROXY_ERROR, REFERENCED, REFUSED_STATUS,
                     assert_enumerations, call_log, clear_call_log, fail_next, marker_names, missing, own_names,
                     refused_outcomes, script, ticks, write_new)


v = email.personalinfo.vcard
mapi = email.mapi
generic = email._wrpgen._generic
NS = "WrpNs_Kavrin.WrpNs_Email.WrpNs_PersonalInfo.WrpNs_VCard."
DOTNET = "Kavrin.Email.PersonalInfo.VCard."
CONTACT, SAVE = "WrpCs_VCardCon_74663FA0", "WrpCs_VCardSav_25551D67"
IDENT, NAME, PHOTO, SOUND = "WrpCs_VCardIde_D8BDCC66", "WrpCs_VCardFul_D857D570", "WrpCs_VCardPho_98E9AE5A", \
    "WrpCs_VCardSou_27B1120E"
ADDR, LABEL, TEL, MAIL = "WrpCs_VCardDel_160D886F", "WrpCs_VCardLab_0205E559", "WrpCs_VCardTel_3BC303E5", \
    "WrpCs_VCardEma_48AE3CA7"
ORG, AGENT, GEO = "WrpCs_VCardOrg_FF258FCD", "WrpCs_VCardAge_DDCF7566", "WrpCs_VCardGeo_298D599F"
EXPL, URL, SEC = "WrpCs_VCardExp_75095A9C", "WrpCs_VCardUrl_67583BB9", "WrpCs_VCardSec_F222A98D"
URLS = "WrpCs_VCardUrl_C9CA63BD"
STRING, STREAM = "can't build String from '%s'", "can't build Stream from '%s'"
SINGLE = "can't build 'Single' from '%s'"
ENUMS = ["VCardDeliveryAddressType", "VCardEmailType", "VCardPhotoType", "VCardSoundType", "VCardTelephoneType",
         "VCardUrlType", "VCardValueLocation", "VCardVersion"]
CLASSES = ["VCardAgent", "VCardContact", "VCardDeliveryAddress", "VCardDeliveryAddressCollection", "VCardEmail",
           "VCardEmailCollection", "VCardExplanatoryInfo", "VCardFullName", "VCardGeo", "VCardIdentificationInfo",
           "VCardLabel", "VCardLabelCollection", "VCardOrganization", "VCardPhoto", "VCardSaveOptions",
           "VCardSecurity", "VCardSound", "VCardTelephoneNumber", "VCardTelephoneNumberCollection", "VCardUrl",
           "VCardUrlCollection"]
COLLECTIONS = {"VCardDeliveryAddressCollection": "VCardDeliveryAddress", "VCardEmailCollection": "VCardEmail",
               "VCardLabelCollection": "VCardLabel", "VCardTelephoneNumberCollection": "VCardTelephoneNumber",
               "VCardUrlCollection": "VCardUrl"}
LIST_METHODS = ["extend", "insert", "pop", "index", "count", "sort", "reverse", "copy", "append", "remove", "clear",
                "contains"]
F = mapi.ContactSaveFormat


def c(line):
    return CONTACT + "." + line


class ModuleTests(Dispatch):
    def test_contents_markers_and_registration(self):
        self.assertEqual([n for n in vars(v) if not n.startswith("__")], ENUMS + CLASSES)
        self.assertIsNone(v.__doc__)
        self.assertNotIn(v.__name__, sys.modules)
        for name in CLASSES:
            with self.subTest(name):
                cls = getattr(v, name)
                own = vars(cls)
                self.assertEqual(cls.__bases__, (mapi.ContactSaveOptions,) if name == "VCardSaveOptions" else (object,))
                self.assertIsNone(own["_kavrin_clr_host"])
                self.assertIsNone(own["_kavrin_clr_castable_obj"])
                self.assertEqual(marker_names(cls),
                                 ["_IColWrapper", "_IListWrapper", "_IterableWrapper"] if name in COLLECTIONS else None)
                obj = write_new(DOTNET + name)
                self.assertIs(type(obj), cls)
                del obj
                if name in COLLECTIONS:
                    self.assertEqual(own_names(cls), LIST_METHODS + CAST_METHODS + ["length"])
        self.assertIn("default", vars(v.VCardSaveOptions))
        with self.assertRaises(TypeError) as cm:
            write_new(DOTNET + "VCardVersion")
        self.assertEqual(str(cm.exception), "unknown wrapper type")
        with self.assertRaises(TypeError) as cm:
            v.VCardLabel()
        self.assertEqual(str(cm.exception), NO_CONSTRUCTOR)
        for name in CLASSES:
            if name not in ("VCardLabel", "VCardSaveOptions"):
                with self.assertRaises(TypeError):
                    getattr(v, name)(1)          # one attempt without arguments: the parser's error
        self.assertHandlesBack()

    def test_enumerations(self):
        Fl = enum.IntFlag
        assert_enumerations(self, v, [
            ("VCardDeliveryAddressType", Fl, "WrpCs_VCardDel_DED53E3B",
             [("NONE", 0), ("POSTAL", 1), ("PREF", 2), ("DOM", 4), ("PARCEL", 8), ("HOME", 16), ("WORK", 32),
              ("INTL", 64)]),
            ("VCardEmailType", Fl, "WrpCs_VCardEma_20771481",
             [("NONE", 0)] + [(n, 1 << b) for b, n in enumerate([
                 "INTERNET", "PREF", "AOL", "ATTMAIL", "CIS", "EWORLD", "IBMMAIL", "MCIMAIL", "POWERSHARE", "PRODIGY",
                 "TLX", "X400", "IM", "APPLELINK"])]),
            ("VCardPhotoType", Fl, "WrpCs_VCardPho_906F19AE", [(n, x) for x, n in enumerate([
                "GIF", "CGM", "WMF", "BMP", "MET", "PMB", "DIB", "PICT", "TIFF", "PS", "PDF", "JPEG", "MPEG", "MPEG2",
                "AVI", "QTIME"])]),
            ("VCardSoundType", Fl, "WrpCs_VCardSou_1FD895BB",
             [(n, x) for x, n in enumerate(["BASIC", "WAVE", "PCM", "AIFF", "MPEG", "MP4", "OGG", "WMA"])]),
            ("VCardTelephoneType", Fl, "WrpCs_VCardTel_D8E453E4",
             [("NONE", 0)] + [(n, 1 << b) for b, n in enumerate([
                 "VOICE", "PREF", "WORK", "HOME", "FAX", "CELL", "PAGER", "BBS", "MODEM", "CAR", "ISDN", "VIDEO", "PCS",
                 "MSG"])]),
            ("VCardUrlType", Fl, "WrpCs_VCardUrl_5FDD1B8E", [("NONE", 0), ("HOME", 1), ("WORK", 2)]),
            ("VCardValueLocation", Fl, "WrpCs_VCardVal_02707081", [("INLINE", 0), ("URL", 1), ("CID", 2), ("URI", 3)]),
            ("VCardVersion", Fl, "WrpCs_VCardVer_463304E8", [("V21", 0), ("V30", 1)])])

    def test_enumeration_properties_take_their_own_members(self):
        tel, email_, url = v.VCardTelephoneNumber(), v.VCardEmail(), v.VCardUrl()
        T = v.VCardTelephoneType
        clear_call_log()
        tel.telephone_type = T.WORK | T.VOICE
        url.url_type = v.VCardUrlType.HOME | v.VCardUrlType.WORK
        self.assertEqual(call_log(), [TEL + ".set_TelephoneType(5)", URL + ".set_UrlType(3)"])
        for obj, attr, value, message in (
                (email_, "email_type", 1, "can't build VCardEmailType value from 'int'"),
                (email_, "email_type", None, "can't build VCardEmailType value from 'NoneType'"),
                (tel, "telephone_type", v.VCardUrlType.HOME, "can't build VCardTelephoneType value from 'VCardUrlType'"),
                (url, "url_type", 1, "can't build VCardUrlType value from 'int'")):
            with self.assertRaises(TypeError) as cm:
                setattr(obj, attr, value)
            self.assertEqual(str(cm.exception), message)
        script(TEL + ".get_TelephoneType", "40")          # no member: the flag class builds it
        got = tel.telephone_type
        self.assertIs(type(got), T)
        self.assertEqual(got, T.HOME | T.CELL)
        del tel, email_, url, obj
        self.assertHandlesBack()


class ContactTests(Dispatch):
    def test_load_attempts(self):
        L = v.VCardContact.load
        stream = io.BytesIO(b"BEGIN:VCARD")
        self.assertCalls(L, [
            (("p.vcf",), {}, c("call_000_Load('p.vcf')")), ((None,), {}, c("call_000_Load(null)")),
            (("p.vcf", "utf-8"), {}, c("call_001_Load('p.vcf','utf-8')")),
            ((stream,), {}, c("call_002_Load(#Kavrin.WrpGen.Testing.PyRawIoStream)")),
            ((), {"stream": stream, "encoding": None}, c("call_003_Load(#Kavrin.WrpGen.Testing.PyRawIoStream,null)"))])
        self.assertEqual(len(self.no_attempt(L, (1,))), 4)
        script(c("call_000_Load"), "new")
        self.assertIs(type(L("p")), v.VCardContact)
        self.assertIsNone(L("p"))
        M = v.VCardContact.load_as_multiple
        self.assertCalls(M, [
            ((stream, "utf-8"), {}, c("call_000_LoadAsMultiple(#Kavrin.WrpGen.Testing.PyRawIoStream,'utf-8')")),
            ((None, None), {}, c("call_000_LoadAsMultiple(null,null)")),
            (("p", None), {}, c("call_001_LoadAsMultiple('p',null)"))])
        self.assertEqual(len(self.no_attempt(M, ("p",))), 2)
        script(c("call_001_LoadAsMultiple"), "new")
        contacts = M("p", "utf-8")
        self.assertIs(type(contacts), generic._ListWrapper_74663FA0)
        contacts.append(v.VCardContact())
        self.assertIs(type(contacts[0]), v.VCardContact)
        self.assertCalls(v.VCardContact.is_multi_contacts, [((stream,), {}, c("call_000_IsMultiContacts(#Kavrin.WrpGen.Testing.PyRawIoStream)"))])
        with self.assertRaises(TypeError) as cm:
            v.VCardContact.is_multi_contacts("p")
        self.assertEqual(cm.exception.args, (STREAM % "str",))
        script(c("call_000_IsMultiContacts"), "true")
        self.assertIs(v.VCardContact.is_multi_contacts(None), True)
        del stream, contacts
        self.assertHandlesBack()

    def test_save_attempts(self):
        contact, options = v.VCardContact(), v.VCardSaveOptions()
        stream = io.BytesIO()
        shown, py = "#" + DOTNET + "VCardSaveOptions", "#Kavrin.WrpGen.Testing.PyRawIoStream"
        clear_call_log()
        self.assertCalls(contact.save, [
            (("p",), {}, c("call_000_Save('p')")), ((None,), {}, c("call_000_Save(null)")),
            (("p", F.WEB_DAV), {}, c("call_001_Save('p',1)")),
            (("p", None), {}, c("call_002_Save('p',null)")),
            (("p", options), {}, c("call_002_Save('p',%s)" % shown)),
            ((stream,), {}, c("call_003_Save(%s)" % py)),
            ((stream, F.WEB_DAV), {}, c("call_004_Save(%s,1)" % py)),
            ((), {"stream": stream, "save_options": options}, c("call_005_Save(%s,%s)" % (py, shown)))])
        messages = self.no_attempt(contact.save, ("p", 1))
        self.assertEqual(len(messages), 6)
        self.assertEqual(messages[1], "can't build ContactSaveFormat value from 'int'")
        self.assertEqual(messages[2], "can't build ContactSaveOptions value from 'int'")
        fail_next(c("call_000_Save"))
        with self.assertRaises(RuntimeError) as cm:
            contact.save("p")
        self.assertEqual(str(cm.exception), PROXY_ERROR)
        del contact, options, stream
        self.assertHandlesBack()

    def test_properties(self):
        contact = v.VCardContact()
        parts = [("identification_info", "IdentificationInfo", v.VCardIdentificationInfo),
                 ("delivery_addresses", "DeliveryAddresses", v.VCardDeliveryAddressCollection),
                 ("labels", "Labels", v.VCardLabelCollection),
                 ("telephone_numbers", "TelephoneNumbers", v.VCardTelephoneNumberCollection),
                 ("emails", "Emails", v.VCardEmailCollection), ("geo", "Geo", v.VCardGeo),
                 ("organization", "Organization", v.VCardOrganization),
                 ("explanatory_info", "ExplanatoryInfo", v.VCardExplanatoryInfo),
                 ("security", "Security", v.VCardSecurity)]
        for attr, entry, cls in parts:
            with self.subTest(attr):
                value = cls()
                clear_call_log()
                setattr(contact, attr, value)
                setattr(contact, attr, None)
                self.assertEqual(call_log(), [c("set_%s(#%s%s)" % (entry, DOTNET, cls.__name__)),
                                              c("set_%s(null)" % entry)])
                self.assertIsNone(getattr(contact, attr))
                script(c("get_" + entry), "new")
                self.assertIs(type(getattr(contact, attr)), cls)
                with self.assertRaises(TypeError) as cm:
                    setattr(contact, attr, "x")
                self.assertEqual(str(cm.exception), "can't build %s value from 'str'" % cls.__name__)
                del value
        contact.mailer = "m"
        contact.time_zone = None
        self.assertEqual((contact.mailer, contact.time_zone), ("m", None))
        with self.assertRaises(TypeError):
            contact.labels = []                          # a class converter: no Python list
        del contact
        self.assertHandlesBack()


class SaveOptionsTests(Dispatch):
    def test_constructors_properties_and_default(self):
        V = v.VCardVersion
        S = v.VCardSaveOptions
        self.assertCalls(S, [((), {}, SAVE + ".ctor_000_VCardSaveOptions()"),
                             ((V.V30, True), {}, SAVE + ".ctor_001_VCardSaveOptions(1,true)"),
                             ((), {"version": V.V21, "use_extensions": False},
                              SAVE + ".ctor_001_VCardSaveOptions(0,false)"),
                             ((V.V30,), {}, SAVE + ".ctor_002_VCardSaveOptions(1)")])
        for args in ((1,), (V.V30, 1)):
            self.assertEqual(len(self.no_attempt(S, args)), 3)
        self.assertEqual(self.no_attempt(S, (), {"version": 1})[2], "can't build VCardVersion value from 'int'")
        opts = S(V.V30)
        clear_call_log()
        opts.version = V.V30
        opts.use_extensions = True
        self.assertEqual((opts.version, opts.use_extensions), (V.V30, True))
        self.assertIsInstance(opts, mapi.ContactSaveOptions)
        with self.assertRaises(TypeError) as cm:
            opts.version = 1
        self.assertEqual(str(cm.exception), "can't build VCardVersion value from 'int'")
        self.assertEqual(call_log(), [SAVE + ".set_Version(1)", SAVE + ".set_UseExtensions(true)",
                                      SAVE + ".get_Version()", SAVE + ".get_UseExtensions()"])
        self.assertIs(type(vars(S)["default"]), email._FieldDescrType)
        first, second = S.default, S.default
        self.assertIs(type(first), S)
        self.assertIsNot(first, second)
        with self.assertRaises((TypeError, AttributeError)):
            S.default = opts
        del opts, first, second
        self.assertHandlesBack()


class PartTests(Dispatch):
    def test_identification_and_name(self):
        info, name = v.VCardIdentificationInfo(), v.VCardFullName()
        clear_call_log()
        info.full_name = name
        info.birthday = datetime.date(1990, 4, 5)
        name.honorific_postfixes = None
        self.assertEqual(call_log(), [
            IDENT + ".set_FullName(#%sVCardFullName)" % DOTNET,
            IDENT + ".set_Birthday(DateTime(%d,Unspecified))" % ticks(datetime.datetime(1990, 4, 5)),
            NAME + ".set_HonorificPostfixes(null)"])
        self.assertEqual(info.birthday, datetime.datetime(1990, 4, 5))
        for attr, value, message in (("full_name", v.VCardPhoto(), None), ("birthday", 1, "can't build DateTime from 'int'"),
                                     ("photo", "p", "can't build VCardPhoto value from 'str'")):
            with self.assertRaises(TypeError) as cm:
                setattr(info, attr, value)
            if message:
                self.assertEqual(str(cm.exception), message)
            else:
                self.assertEqual(str(cm.exception), "can't build VCardFullName value from "
                                 "'kavrin.email.personalinfo.vcard.VCardPhoto'")
        del info, name, value
        self.assertHandlesBack()

    def test_photo_and_sound_data(self):
        photo, sound = v.VCardPhoto(), v.VCardSound()
        clear_call_log()
        photo.data = None
        photo.data = b""
        photo.data = bytearray(b"ab")
        photo.data = memoryview(b"xyz")
        photo.photo_type = v.VCardPhotoType.JPEG
        sound.value_location = v.VCardValueLocation.URL
        self.assertEqual(call_log(), [PHOTO + ".set_Data(null)", PHOTO + ".set_Data(bytes())", PHOTO + ".set_Data(bytes(61-62))",
                                      PHOTO + ".set_Data(bytes(78-79-7A))", PHOTO + ".set_PhotoType(11)",
                                      SOUND + ".set_ValueLocation(1)"])
        first, second = photo.data, photo.data
        self.assertEqual((type(first), first), (bytearray, bytearray(b"xyz")))
        self.assertIsNot(first, second)
        first[0] = 0
        self.assertEqual(photo.data, bytearray(b"xyz"))
        for obj, attr, value, exc, message in (
                (photo, "data", "ab", TypeError, "can't build byte[] from 'str'"),
                (photo, "data", memoryview(b"abcd")[::2], BufferError, "can't get internal buffer"),
                (photo, "photo_type", 11, TypeError, "can't build VCardPhotoType value from 'int'"),
                (sound, "sound_type", v.VCardPhotoType.JPEG, TypeError,
                 "can't build VCardSoundType value from 'VCardPhotoType'"),
                (sound, "uri", b"u", TypeError, STRING % "bytes")):
            with self.assertRaises(exc) as cm:
                setattr(obj, attr, value)
            self.assertEqual(str(cm.exception), message)
        del photo, sound, first, second, obj, value
        self.assertHandlesBack()

    def test_geo_organization_and_agent(self):
        geo, org, agent = v.VCardGeo(), v.VCardOrganization(), v.VCardAgent()
        for value, back in ((0.1, 0.10000000149011612), (48.8566, 48.85660171508789), (1e39, math.inf),
                            (-1e39, -math.inf), (100.0, 100.0)):
            geo.latitude = value
            self.assertEqual(geo.latitude, back)
        geo.longitude = math.nan
        self.assertTrue(math.isnan(geo.longitude))
        with self.assertRaises(TypeError) as cm:
            geo.latitude = 48
        self.assertEqual(str(cm.exception), SINGLE % "int")
        card = v.VCardContact()
        clear_call_log()
        org.agent = agent
        org.logo = None
        agent.agent_card = card
        agent.value_location = v.VCardValueLocation.URL
        self.assertEqual(call_log(), [ORG + ".set_Agent(#%sVCardAgent)" % DOTNET, ORG + ".set_Logo(null)",
                                      AGENT + ".set_AgentCard(#%sVCardContact)" % DOTNET, AGENT + ".set_ValueLocation(1)"])
        self.assertIsNot(org.agent, org.agent)
        for obj, attr, value, message in ((org, "agent", "a", "can't build VCardAgent value from 'str'"),
                                          (agent, "agent_card", 1, "can't build VCardContact value from 'int'"),
                                          (agent, "value_location", 1, "can't build VCardValueLocation value from 'int'")):
            with self.assertRaises(TypeError) as cm:
                setattr(obj, attr, value)
            self.assertEqual(str(cm.exception), message)
        del geo, org, agent, card, obj
        self.assertHandlesBack()

    def test_explanatory_info_and_security(self):
        info, sec, urls = v.VCardExplanatoryInfo(), v.VCardSecurity(), v.VCardUrlCollection()
        clear_call_log()
        info.revision = datetime.datetime(2024, 1, 2, 12, tzinfo=datetime.timezone(datetime.timedelta(hours=2)))
        info.urls = urls
        sec.encoding = email.mime.TransferEncoding.BASE64
        self.assertEqual(call_log(), [
            EXPL + ".set_Revision(DateTime(%d,Utc))" % ticks(datetime.datetime(2024, 1, 2, 10)),
            EXPL + ".set_Urls(#%sVCardUrlCollection)" % DOTNET, SEC + ".set_Encoding(1)"])
        with self.assertRaises(AttributeError):
            info.version = "3.0"
        for obj, attr, value, message in ((info, "urls", [], "can't build VCardUrlCollection value from 'list'"),
                                          (sec, "encoding", 1, "can't build TransferEncoding value from 'int'")):
            with self.assertRaises(TypeError) as cm:
                setattr(obj, attr, value)
            self.assertEqual(str(cm.exception), message)
        stream = io.BytesIO()
        self.assertCalls(sec.save_to_pem, [
            (("k.pem",), {}, SEC + ".call_000_SaveToPEM('k.pem')"), ((None,), {}, SEC + ".call_000_SaveToPEM(null)"),
            ((), {"path": "k"}, SEC + ".call_000_SaveToPEM('k')"),
            ((stream,), {}, SEC + ".call_001_SaveToPEM(#Kavrin.WrpGen.Testing.PyRawIoStream)"),
            ((), {"stream": stream}, SEC + ".call_001_SaveToPEM(#Kavrin.WrpGen.Testing.PyRawIoStream)")])
        self.assertNoAttempt(sec.save_to_pem, (b"k",), [STRING % "bytes", STREAM % "bytes"])
        self.assertEqual(self.no_attempt(sec.save_to_pem, (), {"stream": "k"})[1], STREAM % "str")
        del info, sec, urls, stream, obj
        self.assertHandlesBack()

    def test_collections(self):
        coll = v.VCardDeliveryAddressCollection()
        self.assertEqual((len(coll), coll.length), (0, 0))
        with self.assertRaises(TypeError) as cm:
            coll.append("x")
        self.assertEqual(str(cm.exception), "can't build VCardDeliveryAddress value from 'str'")
        label = write_new(DOTNET + "VCardLabel")
        with self.assertRaises(TypeError) as cm:
            coll.append(label)
        self.assertEqual(str(cm.exception), "can't build VCardDeliveryAddress value from "
                                            "'kavrin.email.personalinfo.vcard.VCardLabel'")
        coll.append(None)
        coll.extend([v.VCardDeliveryAddress(), v.VCardDeliveryAddress()])
        self.assertIsNone(coll[0])
        self.assertIs(type(coll[-1]), v.VCardDeliveryAddress)
        self.assertIsNot(coll[1], coll[1])
        self.assertEqual([type(x) for x in coll[1:]], [v.VCardDeliveryAddress] * 2)
        self.assertIs(type(coll + []), list)
        same = coll
        coll += [v.VCardDeliveryAddress()]
        self.assertIs(coll, same)
        self.assertEqual(len(coll), 4)
        urls = v.VCardUrlCollection()
        with self.assertRaises(IndexError) as cm:
            urls.pop()
        self.assertEqual(str(cm.exception), "pop from empty list")
        urls.append(v.VCardUrl())
        self.assertEqual([type(u) for u in urls], [v.VCardUrl])
        del coll, label, same, urls
        self.assertHandlesBack()


# ---- unusable hosts, in a fresh process ------------------------------------------------------

CASES = """[
        ("url collection", lambda: email.personalinfo.vcard.VCardUrlCollection()),
        ("url", lambda: email.personalinfo.vcard.VCardUrl()),
        ("contact load", lambda: email.personalinfo.vcard.VCardContact.load("p")),
        ("contact save", lambda: email.personalinfo.vcard.VCardContact.save(email.personalinfo.vcard.VCardContact(), "p")),
        ("version builtin", lambda: email.personalinfo.vcard.VCardVersion._type_of()),
        ("version converter", lambda: email.personalinfo.vcard.VCardSaveOptions(email.personalinfo.vcard.VCardVersion.V30)),
        ("save options", lambda: email.personalinfo.vcard.VCardSaveOptions()),
        ("default", lambda: email.personalinfo.vcard.VCardSaveOptions.default),
        ]"""


class RefusedEntryTests(unittest.TestCase):
    def run_case(self, refused):
        refuse = ";".join("%s%s=%d" % ("" if entry.startswith("Kavrin.") else NS, entry, REFUSED_STATUS)
                          for entry in refused)
        return refused_outcomes(self, CASES, refuse)

    def test_unusable_hosts(self):
        ilist = "Kavrin.WrpGen.Generic.SiApiCntList_67583BB9"
        cases = self.run_case(["%s::CountOf" % ilist, CONTACT + "::call_005_Save",
                               "WrpCs_VCardVer_463304E8::btp_GetType"])
        self.assertTrue(cases["url collection"].startswith("TypeError|%s|" % REFERENCED), cases["url collection"])
        self.assertIn(ilist, cases["url collection"])
        self.assertEqual(cases["url"], "ok")
        contact = MISSING % (NS + CONTACT, "call_005_Save", REFUSED_STATUS)
        self.assertEqual(cases["contact load"], "TypeError|%s|None" % contact)
        self.assertEqual(cases["version builtin"][:10], "TypeError|")
        self.assertEqual((cases["version converter"], cases["save options"]), ("ok", "ok"))

    def test_unusable_save_options(self):
        cases = self.run_case(["WrpCs_VCardSav_25551D67::getsa_Default"])
        options = MISSING % (NS + SAVE, "getsa_Default", REFUSED_STATUS)
        self.assertEqual(cases["save options"], "TypeError|%s|None" % options)
        self.assertEqual(cases["default"], "TypeError|%s|None" % options)


if __name__ == "__main__":
    unittest.main()
