"""The property descriptors, the named-property tag provider and the OLE
document formats of kavrin.email.mapi through their generated bindings and
the stand-in interop classes (entries log "<interop class>.<entry>(...)");
the classes of the MAPI property model as the module registers and marks
them; and in fresh processes the host entries of every property-model type
in binding order and the types that a refused entry makes unusable."""
import unittest
import uuid

import kavrin.email as email

from support import (BindingTestCase, CLASS_CASTS, MISSING, NO_CONSTRUCTOR, REFUSED_STATUS, call_log, clear_call_log,
                     entries, run_cases, run_logged, script)

mapi = email.mapi
interop = email._wrpgen._interop

NS = "WrpNs_Kavrin.WrpNs_Email.WrpNs_Mapi."
PD, LID, PIDNAME, PIDTAG = ("WrpCs_Property_CD2ADAF8", "WrpCs_PidLidPr_19C45251", "WrpCs_PidNameP_AFD9DEC7",
                            "WrpCs_PidTagPr_C2048F13")
PROVIDER, OLE = "WrpCs_INamedPr_DF32AC28", "WrpCs_OleDocum_73B49503"
GUID = uuid.UUID("00112233-4455-6677-8899-aabbccddeeff")   # asymmetric: a wrong byte order would show
G = "Guid(%s)" % GUID
DT = mapi.PropertyDataType
TAG = 0x0037001F


# The classes of the property model: Python base, kind
CLASSES = {
    "INamedPropertyTagProvider": (None, "interface"),
    "MapiAttachmentPropertyStream": ("MapiPropertyStream", "class"),
    "MapiNamedProperty": ("MapiProperty", "class"),
    "MapiNamedPropertyMappingStorage": ("MapiPropertyContainer", "class"),
    "MapiObjectProperty": ("MapiProperty", "class"),
    "MapiProperty": (None, "class"),
    "MapiPropertyCollection": (None, "class"),
    "MapiPropertyContainer": (None, "class"),
    "MapiPropertyStream": ("MapiPropertyContainer", "class"),
    "MapiRecipientPropertyStream": ("MapiPropertyStream", "class"),
    "OleDocumentFormat": (None, "class"),
    "PidLidPropertyDescriptor": ("PropertyDescriptor", "class"),
    "PidNamePropertyDescriptor": ("PropertyDescriptor", "class"),
    "PidTagPropertyDescriptor": ("PropertyDescriptor", "class"),
    "PropertyDescriptor": (None, "class"),
}


class ModuleTests(BindingTestCase):
    def test_registration_order_bases_and_markers(self):
        names = [n for n in vars(mapi) if not n.startswith("_") and isinstance(getattr(mapi, n), type)
                 and n in CLASSES]
        self.assertEqual(names, sorted(CLASSES))      # the ordinal order of the namespace's names
        for name, (base, kind) in CLASSES.items():
            cls = getattr(mapi, name)
            with self.subTest(name):
                markers = ({mapi.INamedPropertyTagProvider, interop._IterableWrapper}
                           if name == "MapiPropertyCollection" else None)
                self.assertWrapperShape(cls, "kavrin.email.mapi", getattr(mapi, base) if base else None, markers,
                                        "Kavrin.Email.Mapi." + name if kind == "class" else None)
        self.assertHandlesBack()

    def test_types_without_constructor(self):
        for cls in (mapi.PropertyDescriptor, mapi.INamedPropertyTagProvider, mapi.MapiObjectProperty,
                    mapi.MapiPropertyContainer, mapi.MapiPropertyStream, mapi.MapiRecipientPropertyStream):
            with self.subTest(cls.__name__):
                with self.assertRaises(TypeError) as cm:
                    cls()
                self.assertEqual(str(cm.exception), NO_CONSTRUCTOR)
        self.assertEqual(call_log(), [])


class DescriptorTests(BindingTestCase):
    def test_constructor_attempts(self):
        cases = [
            (mapi.PidTagPropertyDescriptor, (1, DT.BOOLEAN), {}, "ctor_000_PidTagPropertyDescriptor(1,11)"),
            (mapi.PidTagPropertyDescriptor, (TAG,), {}, "ctor_003_PidTagPropertyDescriptor(3604511)"),
            (mapi.PidTagPropertyDescriptor, (), {"tag": -1}, "ctor_003_PidTagPropertyDescriptor(-1)"),
            (mapi.PidTagPropertyDescriptor, ("PidTagSubject", 0x37, DT.STRING), {},
             "ctor_001_PidTagPropertyDescriptor('PidTagSubject',55,31)"),
            (mapi.PidTagPropertyDescriptor, (None, None, 0x37, DT.STRING), {},
             "ctor_002_PidTagPropertyDescriptor(null,null,55,31)"),
            (mapi.PidTagPropertyDescriptor, ("PidTagSubject", "PR_SUBJECT", TAG), {},
             "ctor_004_PidTagPropertyDescriptor('PidTagSubject','PR_SUBJECT',3604511)"),
            (mapi.PidTagPropertyDescriptor, (None, None, TAG), {},
             "ctor_004_PidTagPropertyDescriptor(null,null,3604511)"),
            (mapi.PidLidPropertyDescriptor, (0x8005, DT.INTEGER32, GUID), {},
             "ctor_000_PidLidPropertyDescriptor(32773,3,%s)" % G),
            (mapi.PidLidPropertyDescriptor, ("PidLidFileUnder", 0x8005, DT.INTEGER32, GUID), {},
             "ctor_001_PidLidPropertyDescriptor('PidLidFileUnder',32773,3,%s)" % G),
            (mapi.PidLidPropertyDescriptor, (),
             {"canonical_name": "c", "name": None, "long_id": 1, "type": DT.BOOLEAN, "property_set": GUID},
             "ctor_002_PidLidPropertyDescriptor('c',null,1,11,%s)" % G),
            (mapi.PidNamePropertyDescriptor, ("X-Custom", DT.STRING, GUID), {},
             "ctor_000_PidNamePropertyDescriptor('X-Custom',31,%s)" % G),
            (mapi.PidNamePropertyDescriptor, (None, "X-Custom", DT.STRING, GUID), {},
             "ctor_001_PidNamePropertyDescriptor(null,'X-Custom',31,%s)" % G),
        ]
        for cls, args, kwargs, line in cases:
            with self.subTest(line=line):
                clear_call_log()
                self.assertIs(type(cls(*args, **kwargs)), cls)
                self.assertEqual(call_log(), ["%s.%s" % ({mapi.PidTagPropertyDescriptor: PIDTAG,
                                                          mapi.PidLidPropertyDescriptor: LID,
                                                          mapi.PidNamePropertyDescriptor: PIDNAME}[cls], line)])
        self.assertHandlesBack()

    def test_no_constructor_attempt_parses(self):
        cases = [
            (mapi.PidTagPropertyDescriptor, (1, 1), 5, {0: "can't build PropertyDataType value from 'int'"}),
            (mapi.PidTagPropertyDescriptor, ("a", "b"), 5, {1: "can't build 'Int32' from 'str'"}),
            (mapi.PidLidPropertyDescriptor, (1, DT.BOOLEAN, str(GUID)), 3, {0: "can't build Guid from 'str'"}),
            (mapi.PidLidPropertyDescriptor, (1, DT.BOOLEAN, None), 3, {0: "can't build Guid from 'NoneType'"}),
            (mapi.PidNamePropertyDescriptor, ("n", 31, GUID), 2,
             {0: "can't build PropertyDataType value from 'int'"}),
        ]
        for cls, args, count, known in cases:
            with self.subTest(cls=cls.__name__, args=args):
                with self.assertRaises(TypeError) as cm:
                    cls(*args)
                messages = cm.exception.args[0]
                self.assertEqual(len(messages), count)
                for i, text in known.items():
                    self.assertEqual(messages[i], text)
        self.assertEqual(call_log(), [])

    def test_get_instance_attempts(self):
        prop = mapi.MapiProperty(TAG)
        clear_call_log()
        cases = [
            ((1, DT.BOOLEAN), {}, "call_000_GetInstance(1,11)", mapi.PidTagPropertyDescriptor),
            ((TAG,), {}, "call_001_GetInstance(3604511)", mapi.PidTagPropertyDescriptor),
            ((0x8005, DT.INTEGER32, GUID), {}, "call_002_GetInstance(32773,3,%s)" % G, mapi.PidLidPropertyDescriptor),
            (("X-Custom", DT.STRING, GUID), {}, "call_003_GetInstance('X-Custom',31,%s)" % G,
             mapi.PidNamePropertyDescriptor),
            ((prop,), {}, "call_004_GetInstance(#Kavrin.Email.Mapi.MapiProperty)", mapi.PropertyDescriptor),
            ((), {"property": None}, "call_004_GetInstance(null)", mapi.PropertyDescriptor),
        ]
        for args, kwargs, line, cls in cases:
            with self.subTest(line=line):
                clear_call_log()
                script("%s.%s" % (PD, line.split("(")[0]), "new")
                got = mapi.PropertyDescriptor.get_instance(*args, **kwargs)
                self.assertIs(type(got), cls)        # the attempt's declared type
                self.assertEqual(entries(PD), [PD + "." + line])
        # on a kind or an instance, the same static group
        self.assertIsNone(mapi.PidLidPropertyDescriptor.get_instance(1))
        self.assertIsNone(mapi.PidTagPropertyDescriptor(5).get_instance(tag=2))
        for args, kwargs in (((1, 1), {}), ((), {"lid": 1, "data_type": DT.BOOLEAN, "property_set": None}),
                             (("x",), {})):
            with self.assertRaises(TypeError) as cm:
                mapi.PropertyDescriptor.get_instance(*args, **kwargs)
            self.assertEqual(len(cm.exception.args[0]), 5)
        self.assertEqual(cm.exception.args[0][4], "can't build MapiProperty value from 'str'")
        del prop, got, cases
        self.assertHandlesBack()

    def test_parse_and_equals(self):
        pd_lid = mapi.PidLidPropertyDescriptor(1, DT.BOOLEAN, GUID)
        prop = mapi.MapiProperty(TAG)
        clear_call_log()
        script(PD + ".call_000_Parse", "new:Kavrin.Email.Mapi.PidTagPropertyDescriptor")
        parsed = mapi.PropertyDescriptor.parse("PidTagSubject")
        self.assertIs(type(parsed), mapi.PropertyDescriptor)        # the declared type: no tag here
        self.assertFalse(hasattr(parsed, "tag"))
        specific = mapi.PidTagPropertyDescriptor._cast_to(parsed)
        self.assertEqual(specific.status, 1)
        self.assertIs(type(specific.value), mapi.PidTagPropertyDescriptor)
        with self.assertRaises(TypeError) as cm:
            mapi.PropertyDescriptor.parse(data=1)
        self.assertEqual(str(cm.exception), "can't build String from 'int'")
        clear_call_log()
        script(PD + ".call_000_Equals", "true")
        self.assertIs(parsed.equals(pd_lid), True)          # a kind passes without a question to .NET
        self.assertIs(pd_lid.equals(other=None), False)
        self.assertIs(specific.value.equals(parsed), False)
        self.assertEqual(call_log(), [PD + ".call_000_Equals(#Kavrin.Email.Mapi.PidLidPropertyDescriptor)",
                                      LID + ".call_000_Equals(null)",
                                      PIDTAG + ".call_000_Equals(#Kavrin.Email.Mapi.PidTagPropertyDescriptor)"])
        clear_call_log()
        for value, shown in ((5, "int"), (prop, "kavrin.email.mapi.MapiProperty")):
            with self.assertRaises(TypeError) as cm:
                pd_lid.equals(value)
            self.assertEqual(str(cm.exception), "can't build PropertyDescriptor value from '%s'" % shown)
        self.assertEqual(call_log(), [PD + ".btp_IsAssignable(Kavrin.Email.Mapi.MapiProperty)"])
        del pd_lid, prop, parsed, specific, value
        self.assertHandlesBack()

    def test_properties(self):
        pd_lid = mapi.PidLidPropertyDescriptor(1, DT.BOOLEAN, GUID)
        pd_name = mapi.PidNamePropertyDescriptor("n", DT.STRING, GUID)
        pd_tag = mapi.PidTagPropertyDescriptor(TAG)
        script(PD + ".get_DataType", "4099")
        self.assertIs(pd_lid.data_type, DT.MULTIPLE_INTEGER32)
        script(PD + ".get_MultipleValuesDataType", "true")
        self.assertIs(pd_tag.multiple_values_data_type, True)
        script(PD + ".get_CanonicalName", "PidLidFileUnder")
        self.assertEqual(pd_lid.canonical_name, "PidLidFileUnder")
        script(PD + ".get_Name", "dispidFileUnder")
        self.assertEqual(pd_name.name, "dispidFileUnder")
        script(LID + ".get_LongId", str(2 ** 40))
        self.assertEqual(pd_lid.long_id, 2 ** 40)
        for obj, interop_class in ((pd_lid, LID), (pd_name, PIDNAME)):
            script(interop_class + ".get_PropertySet", str(GUID))
            self.assertEqual(obj.property_set, GUID)
        script(PIDTAG + ".get_Id", "-1")
        script(PIDTAG + ".get_Tag", str(-2 ** 63))
        self.assertEqual((pd_tag.id, pd_tag.tag), (-1, -2 ** 63))
        for obj, attr in ((pd_lid, "data_type"), (pd_lid, "long_id"), (pd_name, "property_set"), (pd_tag, "tag")):
            with self.assertRaises(AttributeError):
                setattr(obj, attr, None)
        del pd_lid, pd_name, pd_tag, obj
        self.assertHandlesBack()

    def test_the_eight_bit_string_setting(self):
        pd_tag = mapi.PidTagPropertyDescriptor(TAG)
        clear_call_log()
        self.assertIs(type(vars(mapi.PropertyDescriptor)["use_8_bit_string_as_unicode"]), email._FieldDescrType)
        script(PD + ".getsa_Use8BitStringAsUnicode", "true")
        self.assertIs(mapi.PropertyDescriptor.use_8_bit_string_as_unicode, True)
        self.assertIs(mapi.PidNamePropertyDescriptor.use_8_bit_string_as_unicode, False)   # read anew
        self.assertIs(pd_tag.use_8_bit_string_as_unicode, False)
        self.assertIsNone(mapi.PropertyDescriptor.set_use_8_bit_string_as_unicode(True))
        mapi.PidLidPropertyDescriptor.set_use_8_bit_string_as_unicode(False)
        self.assertEqual(call_log(), [PD + ".getsa_Use8BitStringAsUnicode()"] * 3 + [
            PD + ".setsa_Use8BitStringAsUnicode(true)", PD + ".setsa_Use8BitStringAsUnicode(false)"])
        with self.assertRaises(TypeError) as cm:
            mapi.PropertyDescriptor.set_use_8_bit_string_as_unicode(1)
        self.assertEqual(str(cm.exception), "can't build bool from 'int'")
        with self.assertRaises(TypeError):
            mapi.PropertyDescriptor.use_8_bit_string_as_unicode = True
        self.assertIs(type(vars(mapi.PropertyDescriptor)["use_8_bit_string_as_unicode"]), email._FieldDescrType)
        del pd_tag
        self.assertHandlesBack()


class TagProviderTests(BindingTestCase):
    def test_interface_casts(self):
        I = mapi.INamedPropertyTagProvider
        c, other = mapi.MapiPropertyCollection(), mapi.MapiProperty(TAG)
        clear_call_log()
        view = I._cast_to(c).value
        self.assertIs(type(view), I)                         # exactly the interface type
        script(PROVIDER + ".call_000_GenerateNamedPropertyTag", str(2 ** 40))
        self.assertEqual(view.generate_named_property_tag(DT.STRING), 2 ** 40)
        self.assertEqual(I._cast_to(None).value, None)      # asks .NET with a null handle
        self.assertEqual(call_log(), [PROVIDER + ".btp_CastTo(0,Kavrin.Email.Mapi.MapiPropertyCollection)",
                                      PROVIDER + ".call_000_GenerateNamedPropertyTag(31)",
                                      PROVIDER + ".btp_CastTo(0,null)"])
        clear_call_log()
        for result in (I._cast_as(None), I._cast_as(5), view._cast_from(c)):
            self.assertEqual((result.status, result.value), (0, None))
        self.assertIs(I._is_assignable(None), False)
        self.assertIs(I._is_assignable("x"), False)
        for arg, shown in ((5, "int"), (c, "kavrin.email.mapi.MapiPropertyCollection")):
            with self.assertRaises(TypeError) as cm:
                I._reinterpret_obj(arg)
            self.assertEqual(str(cm.exception), "cannot convert from  '%s' to "
                                                "'kavrin.email.mapi.INamedPropertyTagProvider'" % shown)
        self.assertEqual(call_log(), [])
        self.assertIs(I._is_assignable(other), False)
        self.assertEqual(call_log(), [PROVIDER + ".btp_IsAssignable(0,Kavrin.Email.Mapi.MapiProperty)"])
        del c, other, view, arg
        self.assertHandlesBack()

    def test_argument_converter(self):
        pd_lid = mapi.PidLidPropertyDescriptor(1, DT.BOOLEAN, GUID)
        c, other = mapi.MapiPropertyCollection(), mapi.MapiProperty(TAG)
        view = mapi.INamedPropertyTagProvider._cast_to(c).value
        clear_call_log()
        for provider in (c, view, None):
            mapi.MapiNamedProperty(provider, pd_lid, None)
        self.assertEqual([l.split("(")[1].split(",")[0] for l in call_log()],
                         ["#Kavrin.Email.Mapi.MapiPropertyCollection", "#Kavrin.Email.Mapi.MapiPropertyCollection",
                          "null"])                  # none asked .NET
        clear_call_log()
        for provider, shown in (("x", "str"), (other, "kavrin.email.mapi.MapiProperty")):
            with self.assertRaises(TypeError) as cm:
                mapi.MapiNamedProperty(tag_provider=provider, pd=pd_lid, data=None)
            self.assertEqual(cm.exception.args[0][3], "can't build INamedPropertyTagProvider value from '%s'" % shown)
        self.assertIn(PROVIDER + ".btp_IsAssignable(0,Kavrin.Email.Mapi.MapiProperty)", call_log())
        del pd_lid, c, other, view, provider
        self.assertHandlesBack()


class OleDocumentFormatTests(BindingTestCase):
    STATICS = [("microsoft_outlook_message", "MicrosoftOutlookMessage"), ("adobe_acrobat_document",
               "AdobeAcrobatDocument"), ("microsoft_office_excel_worksheet", "MicrosoftOfficeExcelWorksheet"),
               ("microsoft_office_word_document", "MicrosoftOfficeWordDocument"),
               ("microsoft_power_point_presentation", "MicrosoftPowerPointPresentation"),
               ("paintbrush", "Paintbrush"), ("microsoft_photo_editor", "MicrosoftPhotoEditor"),
               ("picture_metafile", "PictureMetafile"), ("unknown", "Unknown")]

    def test_constructor(self):
        fmt = mapi.OleDocumentFormat(GUID)
        self.assertIs(type(fmt), mapi.OleDocumentFormat)
        mapi.OleDocumentFormat(guid=uuid.UUID(int=1))
        self.assertIs(type(fmt.paintbrush), mapi.OleDocumentFormat)    # a class attribute through an instance
        self.assertEqual(call_log(), [OLE + ".ctor_000_OleDocumentFormat(%s)" % G,
                                      OLE + ".ctor_000_OleDocumentFormat(Guid(00000000-0000-0000-0000-000000000001))",
                                      OLE + ".getsa_Paintbrush()"])
        del fmt
        for arg, shown in ((str(GUID), "str"), (None, "NoneType")):
            with self.assertRaises(TypeError) as cm:
                mapi.OleDocumentFormat(arg)
            self.assertEqual(str(cm.exception), "can't build Guid from '%s'" % shown)   # not a list
        self.assertHandlesBack()

    def test_class_attributes_in_order_each_read_anew(self):
        own = [n for n in vars(mapi.OleDocumentFormat) if not n.startswith("_")]
        self.assertEqual(own, ["get_type"] + [n for n, _ in self.STATICS])
        for name, dotnet in self.STATICS:
            with self.subTest(name):
                self.assertIs(type(vars(mapi.OleDocumentFormat)[name]), email._FieldDescrType)
                clear_call_log()
                first, second = getattr(mapi.OleDocumentFormat, name), getattr(mapi.OleDocumentFormat, name)
                self.assertIs(type(first), mapi.OleDocumentFormat)
                self.assertIsNot(first, second)
                script("%s.getsa_%s" % (OLE, dotnet), "(null)")
                self.assertIsNone(getattr(mapi.OleDocumentFormat, name))
                self.assertEqual(call_log(), ["%s.getsa_%s()" % (OLE, dotnet)] * 3)
                with self.assertRaises(TypeError):
                    setattr(mapi.OleDocumentFormat, name, None)
        del first, second
        self.assertHandlesBack()


# ---- fresh processes: the host entries in binding order, refused entries ----------------

BINDING_SCRIPT = r"""
import kavrin.email as email
for name in %r:
    getattr(email.mapi, name)._type_of()
"""
# The entry-point contract: every host's entries in binding order (the cast
# entries of a class follow them).
HOSTS = {
    "MapiProperty": ("WrpCs_MapiProp_D3FB5FFF", [
        "ctor_000_MapiProperty", "ctor_001_MapiProperty", "ctor_002_MapiProperty", "ctor_003_MapiProperty",
        "ctor_004_MapiProperty", "ctor_005_MapiProperty", "ctor_006_MapiProperty", "call_000_GetString",
        "call_001_GetString", "call_000_CreateMapiPropertyFromLong", "call_001_CreateMapiPropertyFromLong",
        "call_000_GetLong", "call_000_GetInt32", "call_000_GetShort", "call_000_GetBoolean", "call_000_GetDateTime",
        "call_000_GetValue", "call_000_GetCurrency", "call_000_GetFloatingDate", "call_000_GetGuid",
        "call_000_GetDouble", "call_000_GetFloat", "call_000_CreateMapiPropertyFromBytes",
        "call_000_CreateMapiPropertyFromDateTime", "get_PropertyTagName", "get_Name", "get_Identifier", "get_Tag",
        "get_DataType", "get_Data", "get_MVEntries", "get_IsSigned", "set_IsSigned", "get_IsNamed",
        "get_Descriptor"]),
    "MapiNamedProperty": ("WrpCs_MapiName_08A99A63", [
        "ctor_000_MapiNamedProperty", "ctor_001_MapiNamedProperty", "ctor_002_MapiNamedProperty",
        "ctor_003_MapiNamedProperty", "ctor_004_MapiNamedProperty", "get_NameId", "get_Kind", "get_Oom", "get_Guid"]),
    "MapiObjectProperty": ("WrpCs_MapiObje_3EA289DC", [
        "call_000_ToMapiMessage", "get_IsOutlookMessage", "get_OleDocumentFormat", "get_DocumentName", "get_Properties"]),
    "MapiNamedPropertyMappingStorage": ("WrpCs_MapiName_452F2F75", [
        "ctor_000_MapiNamedPropertyMappingStorage", "call_000_AddNamedPropertyMapping",
        "call_001_AddNamedPropertyMapping", "call_000_GetNextAvailablePropertyId", "get_Name", "get_Content"]),
    "MapiPropertyCollection": ("WrpCs_MapiProp_1DD392AF", [
        "ctor_000_MapiPropertyCollection", "call_000_GetProperty", "call_001_GetProperty", "call_000_Add",
        "call_001_Add", "call_000_Remove", "call_001_Remove", "call_000_ContainsKey", "call_000_TryGetValue",
        "call_000_Clear", "get_Keys", "get_Values", "get_Count", "get_IsReadOnly", "btp_SqGetItem", "btp_SqSetItem"]),
    "MapiPropertyContainer": ("WrpCs_MapiProp_0C8489EC", [
        "call_000_SetProperty", "call_001_SetProperty", "call_000_TryGetPropertyString",
        "call_001_TryGetPropertyString", "call_002_TryGetPropertyString", "call_003_TryGetPropertyString",
        "call_000_GetPropertyString", "call_001_GetPropertyString", "call_000_GetProperty",
        "call_000_TryGetPropertyData", "call_000_GetPropertyBytes", "call_000_GetPropertyInt32",
        "call_000_GetPropertyLong", "call_000_GetPropertyShort", "call_000_GetPropertyBoolean",
        "call_000_GetPropertyDateTime", "call_000_IsStoreUnicodeOk", "call_000_TryGetPropertyDateTime",
        "call_000_TryGetPropertyLong", "call_000_TryGetPropertyInt32", "get_Properties", "get_CodePage"]),
    "MapiPropertyStream": ("WrpCs_MapiProp_CF9D7BDE", ["get_Name", "get_Properties", "get_Content"]),
    "MapiAttachmentPropertyStream": ("WrpCs_MapiAtta_D683C5C1", ["ctor_000_MapiAttachmentPropertyStream"]),
    "MapiRecipientPropertyStream": ("WrpCs_MapiReci_5404B7F4", []),
    "PropertyDescriptor": ("WrpCs_Property_CD2ADAF8", [
        "call_000_GetInstance", "call_001_GetInstance", "call_002_GetInstance", "call_003_GetInstance",
        "call_004_GetInstance", "call_000_Parse", "call_000_Equals", "get_DataType", "get_MultipleValuesDataType",
        "get_CanonicalName", "get_Name", "getsa_Use8BitStringAsUnicode", "setsa_Use8BitStringAsUnicode"]),
    "PidLidPropertyDescriptor": ("WrpCs_PidLidPr_19C45251", [
        "ctor_000_PidLidPropertyDescriptor", "ctor_001_PidLidPropertyDescriptor", "ctor_002_PidLidPropertyDescriptor",
        "call_000_Equals", "get_LongId", "get_PropertySet"]),
    "PidNamePropertyDescriptor": ("WrpCs_PidNameP_AFD9DEC7", [
        "ctor_000_PidNamePropertyDescriptor", "ctor_001_PidNamePropertyDescriptor", "call_000_Equals",
        "get_PropertySet"]),
    "PidTagPropertyDescriptor": ("WrpCs_PidTagPr_C2048F13", [
        "ctor_000_PidTagPropertyDescriptor", "ctor_001_PidTagPropertyDescriptor", "ctor_002_PidTagPropertyDescriptor",
        "ctor_003_PidTagPropertyDescriptor", "ctor_004_PidTagPropertyDescriptor", "call_000_Equals", "get_Id",
        "get_Tag"]),
    "OleDocumentFormat": ("WrpCs_OleDocum_73B49503", [
        "ctor_000_OleDocumentFormat", "getsa_MicrosoftOutlookMessage", "getsa_AdobeAcrobatDocument",
        "getsa_MicrosoftOfficeExcelWorksheet", "getsa_MicrosoftOfficeWordDocument",
        "getsa_MicrosoftPowerPointPresentation", "getsa_Paintbrush", "getsa_MicrosoftPhotoEditor",
        "getsa_PictureMetafile", "getsa_Unknown"]),
}
# an interface: its methods, then its four cast entries
PROVIDER_ENTRIES = ["call_000_GenerateNamedPropertyTag", "call_001_GenerateNamedPropertyTag",
                    "call_002_GenerateNamedPropertyTag", "call_000_GetTagFromNamedProperty",
                    "call_001_GetTagFromNamedProperty", "btp_TypeOf", "btp_CastTo", "btp_CastAs", "btp_IsAssignable"]


class HostBindingTests(unittest.TestCase):
    def test_every_host_binds_its_entries_in_order(self):
        result, log = run_logged(BINDING_SCRIPT % (sorted(HOSTS) + ["INamedPropertyTagProvider"],))
        self.assertEqual(result.returncode, 0, result)
        bound = {}
        for line in log:
            words = line.split()
            if words[:1] == ["create_delegate"] and words[2].startswith(NS):
                bound.setdefault(words[2][len(NS):], []).append(words[3])
        for name, (interop_class, own) in HOSTS.items():
            with self.subTest(name):
                self.assertEqual(bound[interop_class], own + CLASS_CASTS)
        self.assertEqual(bound[PROVIDER], PROVIDER_ENTRIES)


UNUSABLE_SCRIPT = r"""
import uuid
import kavrin.email as email
mapi = email.mapi
DT = mapi.PropertyDataType

report([
        ("property", lambda: mapi.MapiProperty(1)),
        ("named", lambda: mapi.MapiNamedProperty()),
        ("object property", lambda: mapi.MapiObjectProperty._type_of()),
        ("creator", lambda: mapi.MapiProperty.create_mapi_property_from_long("not parsed", 0)),
        ("pid name", lambda: mapi.PidNamePropertyDescriptor("n", DT.STRING, uuid.UUID(int=1))),
        ("eight bit", lambda: mapi.PropertyDescriptor.use_8_bit_string_as_unicode),
        ("get_instance", lambda: mapi.PropertyDescriptor.get_instance(1)),
        ("collection", lambda: mapi.MapiPropertyCollection()),
        ("provider", lambda: mapi.INamedPropertyTagProvider._type_of()),
        ("container result", lambda: email.mapi.MapiPropertyContainer._is_assignable(None)),
        ("storage", lambda: mapi.MapiNamedPropertyMappingStorage()),
        ("stream", lambda: mapi.MapiAttachmentPropertyStream()),
        ("ole", lambda: mapi.OleDocumentFormat.unknown)])
"""


class UnusableTests(unittest.TestCase):
    def run_case(self, refused):
        return run_cases(UNUSABLE_SCRIPT, ";".join("%s::%s=%d" % (NS + c, e, REFUSED_STATUS) for c, e in refused))[0]

    @staticmethod
    def own(interop_class, entry):
        return "TypeError|%s|None" % MISSING % (NS + interop_class, entry, REFUSED_STATUS)

    @staticmethod
    def chained(interop_class, entry):
        return "TypeError|one or more refereced type is not initialized|" + MISSING % (NS + interop_class, entry,
                                                                                         REFUSED_STATUS)

    def test_a_base_host_makes_its_kinds_unusable(self):
        cases = self.run_case([("WrpCs_MapiProp_D3FB5FFF", "get_Descriptor"), (PD, "get_Name")])
        prop, pd = ("WrpCs_MapiProp_D3FB5FFF", "get_Descriptor"), (PD, "get_Name")
        self.assertEqual(cases["property"], self.own(*prop))
        self.assertEqual(cases["named"], self.chained(*prop))
        self.assertEqual(cases["object property"], self.chained(*prop))
        self.assertEqual(cases["creator"], self.own(*prop))        # before any argument is parsed
        self.assertEqual(cases["pid name"], self.chained(*pd))
        self.assertEqual(cases["eight bit"], self.own(*pd))
        self.assertEqual(cases["get_instance"], self.own(*pd))
        for name in ("collection", "provider", "container result", "storage", "stream", "ole"):
            self.assertEqual(cases[name], "ok", name)

    def test_the_collections_references(self):
        # the tag provider's own message is never chained; the collection chains it
        cases = self.run_case([(PROVIDER, "btp_CastAs")])
        self.assertEqual(cases["provider"], self.own(PROVIDER, "btp_CastAs"))
        self.assertEqual(cases["collection"], self.chained(PROVIDER, "btp_CastAs"))
        self.assertEqual(cases["container result"], "ok")
        # the enumerable protocol host
        cases, _ = run_cases(UNUSABLE_SCRIPT, "Kavrin.WrpGen.Interop.SiApiEnumerable::GetEnumerator=%d" % REFUSED_STATUS)
        self.assertEqual(cases["collection"], "TypeError|one or more refereced type is not initialized|" + MISSING % (
            "Kavrin.WrpGen.Interop.SiApiEnumerable", "GetEnumerator", REFUSED_STATUS))
        self.assertEqual((cases["provider"], cases["container result"]), ("ok", "ok"))

    def test_the_container_host_makes_what_derives_from_it_unusable(self):
        cont = ("WrpCs_MapiProp_0C8489EC", "get_CodePage")
        cases = self.run_case([cont, (OLE, "getsa_Paintbrush")])
        self.assertEqual(cases["container result"], self.own(*cont))
        self.assertEqual(cases["storage"], self.chained(*cont))
        self.assertEqual(cases["stream"], self.chained(*cont))      # through MapiPropertyStream's state
        self.assertEqual(cases["ole"], self.own(OLE, "getsa_Paintbrush"))
        self.assertEqual((cases["property"], cases["collection"]), ("ok", "ok"))


if __name__ == "__main__":
    unittest.main()
