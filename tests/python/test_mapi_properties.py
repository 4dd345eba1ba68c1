"""The MAPI property model of kavrin.email.mapi through its generated bindings
and the stand-in interop classes, whose entries log
"<interop class>.<entry>(<decoded arguments>)": MapiProperty with its named
and object kinds, the tag-keyed MapiPropertyCollection (its own item slots,
iteration and the tag provider's methods), the property container with its
typed, nullable and by-reference getters, the named-property mapping
storage and the property streams."""
import datetime
import decimal
import uuid

import kavrin.email as email

import support
from support import (BindingTestCase, NO_CONSTRUCTOR, PROXY_ERROR, call_log, clear_call_log, entries, fail_next, lines,
                     script, ticks, write_new)

mapi = email.mapi
generic = email._wrpgen._generic

PROP, NAMED, OBJECT = "WrpCs_MapiProp_D3FB5FFF", "WrpCs_MapiName_08A99A63", "WrpCs_MapiObje_3EA289DC"
COLL, CONT, STORAGE = "WrpCs_MapiProp_1DD392AF", "WrpCs_MapiProp_0C8489EC", "WrpCs_MapiName_452F2F75"
STREAM, ASTREAM, PROVIDER = "WrpCs_MapiProp_CF9D7BDE", "WrpCs_MapiAtta_D683C5C1", "WrpCs_INamedPr_DF32AC28"
BYREF = "argument should be empty list or list contains default value, not '%s'"
GUID = uuid.UUID("00112233-4455-6677-8899-aabbccddeeff")   # asymmetric: a wrong byte order would show
TAG = 0x0037001F
UTC = 1 << 62   # the kind bits of a DateTime word


def lid():
    return mapi.PidLidPropertyDescriptor(0x8005, mapi.PropertyDataType.BOOLEAN, GUID)


def tag_descriptor():
    return mapi.PidTagPropertyDescriptor(TAG)


class MapiPropertyTests(BindingTestCase):
    def test_constructor_attempts(self):
        pd_lid, pd_tag = lid(), tag_descriptor()
        clear_call_log()
        cases = [
            ((TAG, b"abc"), {}, "ctor_000_MapiProperty(3604511,bytes(61-62-63))"),
            ((TAG, None), {}, "ctor_000_MapiProperty(3604511,null)"),
            ((TAG, bytearray(b"\x00")), {}, "ctor_000_MapiProperty(3604511,bytes(00))"),
            ((TAG,), {}, "ctor_001_MapiProperty(3604511)"),
            ((), {"tag": -1}, "ctor_001_MapiProperty(-1)"),
            ((pd_tag, 5), {}, "ctor_002_MapiProperty(#Kavrin.Email.Mapi.PidTagPropertyDescriptor,<python kind 6>)"),
            ((), {"pd": pd_lid, "data": 5},
             "ctor_003_MapiProperty(#Kavrin.Email.Mapi.PidLidPropertyDescriptor,<python kind 6>)"),
            ((None, "x"), {}, "ctor_002_MapiProperty(null,<python kind 3>)"),
            ((TAG, [1, "a"]), {}, "ctor_004_MapiProperty(3604511,<python kind 2>)"),
            ((TAG, (1, 2)), {}, "ctor_004_MapiProperty(3604511,<python kind 3>)"),
            ((1, 2, b"x"), {}, "ctor_005_MapiProperty(1,2,bytes(78))"),
            (("n", 1, 0, b"x"), {}, "ctor_006_MapiProperty('n',1,0,bytes(78))"),
            ((), {"name": "n", "tag": 1, "signed_param": 0, "data": None}, "ctor_006_MapiProperty('n',1,0,null)"),
        ]
        for args, kwargs, line in cases:
            with self.subTest(line=line):
                clear_call_log()
                self.assertIs(type(mapi.MapiProperty(*args, **kwargs)), mapi.MapiProperty)
                self.assertEqual(entries(PROP), [PROP + "." + line])
        del pd_lid, pd_tag, cases
        self.assertHandlesBack()

    def test_no_constructor_attempt_parses(self):
        with self.assertRaises(TypeError) as cm:
            mapi.MapiProperty(True)
        messages = cm.exception.args[0]
        self.assertEqual(len(messages), 7)
        self.assertEqual(messages[:2], ["can't build 'Int64' from 'bool'"] * 2)
        # a str is neither a byte buffer nor a list of objects: no attempt takes it
        with self.assertRaises(TypeError) as cm:
            mapi.MapiProperty(TAG, "text")
        messages = cm.exception.args[0]
        self.assertEqual(len(messages), 7)
        self.assertEqual((messages[0], messages[4]),
                         ("can't build byte[] from 'str'", "can't build IList value from 'str'"))
        # a descriptor of the other kind: attempt 3 refuses it, attempt 4 takes it
        with self.assertRaises(TypeError) as cm:
            mapi.MapiProperty(lid(), object())
        self.assertEqual(cm.exception.args[0][2:4], ["can't build PidTagPropertyDescriptor value from "
                                                     "'kavrin.email.mapi.PidLidPropertyDescriptor'",
                                                     "unknown variant type"])
        self.assertEqual(entries(PROP), [])
        self.assertHandlesBack()

    def test_methods(self):
        p = mapi.MapiProperty(TAG)
        clear_call_log()
        script(PROP + ".call_001_GetString", "s1252")
        self.assertIsNone(p.get_string())
        self.assertEqual(p.get_string(1252), "s1252")
        self.assertIsNone(p.get_string(codepage=0))
        with self.assertRaises(TypeError) as cm:
            p.get_string("x")
        self.assertEqual(len(cm.exception.args[0]), 2)
        self.assertEqual(cm.exception.args[0][1], "can't build 'Int32' from 'str'")
        self.assertEqual(entries(PROP), lines(PROP, "call_000_GetString()", "call_001_GetString(1252)",
                                              "call_001_GetString(0)"))

    def test_typed_values(self):
        p = mapi.MapiProperty(TAG)
        when = datetime.datetime(2020, 5, 6, 7, 8, 9, 123456)
        cases = [
            ("get_long", "GetLong", str(-2 ** 63), -2 ** 63),
            ("get_int32", "GetInt32", "-7", -7),
            ("get_short", "GetShort", "-32768", -32768),
            ("get_boolean", "GetBoolean", "true", True),
            ("get_double", "GetDouble", "0.1", 0.1),
            ("get_float", "GetFloat", "0.1", 0.10000000149011612),    # the single widened
            ("get_currency", "GetCurrency", "-12.3400", decimal.Decimal("-12.3400")),
            ("get_guid", "GetGuid", str(GUID), GUID),
            ("get_value", "GetValue", "str:v", "v"),
            ("get_date_time", "GetDateTime", str(ticks(when) | UTC), when.replace(tzinfo=datetime.timezone.utc)),
            ("get_date_time", "GetDateTime", str(ticks(when)), when),
            ("get_floating_date", "GetFloatingDate", str(ticks(when) | UTC),
             when.replace(tzinfo=datetime.timezone.utc)),
            ("get_floating_date", "GetFloatingDate", str(ticks(when)), when),
        ]
        for method, entry, text, expected in cases:
            with self.subTest(method=method, text=text):
                script("%s.call_000_%s" % (PROP, entry), text)
                got = getattr(p, method)()
                self.assertEqual(got, expected)
                self.assertIs(type(got), type(expected))
                if method == "get_currency":
                    self.assertEqual(got.as_tuple(), expected.as_tuple())   # the scale is kept
                if isinstance(expected, datetime.datetime):
                    self.assertEqual(got.utcoffset(), expected.utcoffset())
        for method in ("get_long", "get_guid", "get_date_time"):
            with self.assertRaises(TypeError):
                getattr(p, method)(1)                                    # no arguments

    def test_static_creators(self):
        p = mapi.MapiProperty(TAG)
        when = datetime.datetime(2020, 1, 2, tzinfo=datetime.timezone.utc)
        clear_call_log()
        cases = [
            (lambda: mapi.MapiProperty.create_mapi_property_from_long(1, 2),
             "call_000_CreateMapiPropertyFromLong(1,2)"),
            (lambda: p.create_mapi_property_from_long(tag=1, data=2, delimiter=3),
             "call_001_CreateMapiPropertyFromLong(1,2,3)"),
            (lambda: mapi.MapiNamedProperty.create_mapi_property_from_long(1, 2),
             "call_000_CreateMapiPropertyFromLong(1,2)"),
            (lambda: mapi.MapiProperty.create_mapi_property_from_bytes(1, memoryview(b"ab")),
             "call_000_CreateMapiPropertyFromBytes(1,bytes(61-62))"),
            (lambda: mapi.MapiProperty.create_mapi_property_from_bytes(1, None),
             "call_000_CreateMapiPropertyFromBytes(1,null)"),
            (lambda: mapi.MapiObjectProperty.create_mapi_property_from_date_time(1, when),
             "call_000_CreateMapiPropertyFromDateTime(1,DateTime(%d,Utc))" % ticks(when.replace(tzinfo=None))),
        ]
        for call, line in cases:
            with self.subTest(line=line):
                clear_call_log()
                script("%s.%s" % (PROP, line.split("(")[0]), "new:Kavrin.Email.Mapi.MapiNamedProperty")
                got = call()
                self.assertIs(type(got), mapi.MapiProperty)    # the declared type, whatever .NET made
                self.assertEqual(entries(PROP), [PROP + "." + line])
        with self.assertRaises(TypeError) as cm:
            mapi.MapiProperty.create_mapi_property_from_long(1, "2")
        self.assertEqual(cm.exception.args[0], ["can't build 'Int64' from 'str'"] * 2)
        with self.assertRaises(TypeError) as cm:
            mapi.MapiProperty.create_mapi_property_from_bytes(1, "ab")
        self.assertEqual(str(cm.exception), "can't build byte[] from 'str'")
        del p, got
        self.assertHandlesBack()

    def test_properties(self):
        p = mapi.MapiProperty(TAG)
        script(PROP + ".get_DataType", "31")
        data_type = p.data_type
        self.assertIs(type(data_type), int)                        # a plain int, no enumeration member
        self.assertEqual(data_type, 31)
        script(PROP + ".get_Tag", str(2 ** 40))
        self.assertEqual(p.tag, 2 ** 40)
        script(PROP + ".get_Identifier", "-5")
        self.assertEqual(p.identifier, -5)
        script(PROP + ".get_Data", "01-FF")
        self.assertEqual(p.data, bytearray(b"\x01\xff"))
        script(PROP + ".get_PropertyTagName", "PR_SUBJECT_W")
        self.assertEqual(p.property_tag_name, "PR_SUBJECT_W")
        self.assertIsNone(p.name)
        self.assertIs(p.is_named, False)
        self.assertIsNone(p.mv_entries)
        script(PROP + ".get_MVEntries", "new")
        self.assertIs(type(p.mv_entries), generic._IListWrapper_F372CE9B)
        self.assertIsNone(p.descriptor)
        script(PROP + ".get_Descriptor", "new:Kavrin.Email.Mapi.PidTagPropertyDescriptor")
        self.assertIs(type(p.descriptor), mapi.PropertyDescriptor)   # the declared type
        p.is_signed = True
        self.assertIs(p.is_signed, True)
        clear_call_log()
        with self.assertRaises(TypeError) as cm:
            p.is_signed = 1
        self.assertEqual(str(cm.exception), "can't build bool from 'int'")
        for attr in ("property_tag_name", "name", "identifier", "tag", "data_type", "data", "mv_entries", "is_named",
                     "descriptor"):
            with self.assertRaises(AttributeError):
                setattr(p, attr, None)
        with self.assertRaises(TypeError):
            del p.is_signed
        self.assertEqual(entries(PROP), [])
        self.assertIs(p.is_signed, True)
        del p
        self.assertHandlesBack()


class NamedAndObjectPropertyTests(BindingTestCase):
    def test_named_property_constructor_attempts(self):
        coll, pd_lid = mapi.MapiPropertyCollection(), lid()
        pd_name = mapi.PidNamePropertyDescriptor("X-Name", mapi.PropertyDataType.STRING, GUID)
        clear_call_log()
        g = "Guid(%s)" % GUID
        cases = [
            ((), {}, "ctor_000_MapiNamedProperty()"),
            ((TAG, "Name", GUID, b"v"), {}, "ctor_001_MapiNamedProperty(3604511,'Name',%s,bytes(76))" % g),
            ((TAG, None, GUID, b""), {}, "ctor_001_MapiNamedProperty(3604511,null,%s,bytes())" % g),
            ((TAG, 0x8005, GUID, None), {}, "ctor_002_MapiNamedProperty(3604511,32773,%s,null)" % g),
            ((), {"property_tag": 1, "name_identifier": 2, "property_guid": GUID, "property_value": None},
             "ctor_002_MapiNamedProperty(1,2,%s,null)" % g),
            # the collection is a tag provider by its interface set: no question to .NET
            ((coll, pd_lid, 5), {}, "ctor_003_MapiNamedProperty(#Kavrin.Email.Mapi.MapiPropertyCollection,"
                                    "#Kavrin.Email.Mapi.PidLidPropertyDescriptor,<python kind 6>)"),
            ((None, pd_name, None), {}, "ctor_004_MapiNamedProperty(null,#Kavrin.Email.Mapi.PidNamePropertyDescriptor,"
                                        "null)"),
        ]
        for args, kwargs, line in cases:
            with self.subTest(line=line):
                clear_call_log()
                self.assertIs(type(mapi.MapiNamedProperty(*args, **kwargs)), mapi.MapiNamedProperty)
                self.assertEqual(entries(NAMED), [NAMED + "." + line])
        with self.assertRaises(TypeError) as cm:
            mapi.MapiNamedProperty(TAG, "Name", None, b"v")
        messages = cm.exception.args[0]
        self.assertEqual(len(messages), 5)
        self.assertEqual(messages[1:3], ["can't build Guid from 'NoneType'", "can't build 'Int64' from 'str'"])
        with self.assertRaises(TypeError) as cm:
            mapi.MapiNamedProperty("provider", pd_lid, 5)
        self.assertEqual(cm.exception.args[0][3], "can't build INamedPropertyTagProvider value from 'str'")
        del coll, pd_lid, pd_name, cases, args
        self.assertHandlesBack()

    def test_named_property_members(self):
        p = mapi.MapiNamedProperty()
        script(NAMED + ".get_NameId", "long:32773")
        self.assertEqual(p.name_id, 32773)
        script(NAMED + ".get_Kind", "1")
        self.assertEqual(p.kind, 1)
        script(NAMED + ".get_Oom", "oom")
        self.assertEqual(p.oom, "oom")
        script(NAMED + ".get_Guid", str(GUID))
        self.assertEqual(p.guid, GUID)
        script(PROP + ".call_000_GetLong", "9")
        self.assertEqual(p.get_long(), 9)            # MapiProperty's member, on its host
        self.assertEqual(call_log()[-1], PROP + ".call_000_GetLong()")
        for attr in ("name_id", "kind", "oom", "guid"):
            with self.assertRaises(AttributeError):
                setattr(p, attr, None)
        del p
        self.assertHandlesBack()

    def test_a_container_result_is_a_plain_property_until_cast(self):
        storage = mapi.MapiNamedPropertyMappingStorage()
        script(CONT + ".call_000_GetProperty", "new:Kavrin.Email.Mapi.MapiNamedProperty")
        prop = storage.get_property(None)
        self.assertIs(type(prop), mapi.MapiProperty)
        self.assertFalse(hasattr(prop, "guid"))
        result = mapi.MapiNamedProperty._cast_as(prop)
        self.assertEqual(result.status, 1)
        named = result.value
        self.assertIs(type(named), mapi.MapiNamedProperty)
        self.assertEqual(named.guid, uuid.UUID(int=0))
        self.assertEqual(mapi.MapiObjectProperty._cast_as(prop).status, 0)
        del storage, prop, result, named
        self.assertHandlesBack()

    def test_object_property(self):
        with self.assertRaises(TypeError) as cm:
            mapi.MapiObjectProperty()
        self.assertEqual(str(cm.exception), NO_CONSTRUCTOR)
        obj = write_new("Kavrin.Email.Mapi.MapiObjectProperty")
        self.assertIs(type(obj), mapi.MapiObjectProperty)
        script(OBJECT + ".get_IsOutlookMessage", "true")
        self.assertIs(obj.is_outlook_message, True)
        script(OBJECT + ".get_DocumentName", "doc.xls")
        self.assertEqual(obj.document_name, "doc.xls")
        self.assertIsNone(obj.ole_document_format)
        script(OBJECT + ".get_OleDocumentFormat", "new")
        self.assertIs(type(obj.ole_document_format), mapi.OleDocumentFormat)
        script(OBJECT + ".get_Properties", "new")
        first = obj.properties
        script(OBJECT + ".get_Properties", "new")
        self.assertIs(type(first), mapi.MapiPropertyCollection)
        self.assertIsNot(obj.properties, first)
        del obj, first
        self.assertHandlesBack()


class PropertyCollectionTests(BindingTestCase):
    def setUp(self):
        super().setUp()
        self.c = mapi.MapiPropertyCollection()
        self.p = mapi.MapiProperty(TAG)
        clear_call_log()

    def tearDown(self):
        del self.c, self.p
        self.assertHandlesBack()
        super().tearDown()

    def test_constructor_and_shape(self):
        with self.assertRaises(TypeError) as cm:
            mapi.MapiPropertyCollection({})
        self.assertIsInstance(cm.exception.args[0], str)    # the parser's own message; a dict is no collection
        own = [n for n in vars(mapi.MapiPropertyCollection) if not n.startswith("_")]
        self.assertEqual(own, ["get_property", "add", "remove", "generate_named_property_tag",
                               "get_tag_from_named_property", "contains_key", "try_get_value", "clear", "get_type",
                               "keys", "values", "count", "is_read_only"])
        self.assertEqual(vars(mapi.MapiPropertyCollection)["_additional_interfaces"],
                         {mapi.INamedPropertyTagProvider, email._wrpgen._interop._IterableWrapper})
        self.assertEqual(vars(mapi.MapiPropertyCollection)["_implicit_interfaces"],
                         vars(mapi.MapiPropertyCollection)["_additional_interfaces"])

    def test_item_slots_take_the_index_as_it_is(self):
        c, p = self.c, self.p
        c[0] = p                   # the stand-in appends at index Count
        c[1] = None
        self.assertEqual(c[0], p)
        self.assertIs(type(c[0]), mapi.MapiProperty)
        self.assertIsNone(c[1])
        for index in (2, -1, 2 ** 40):
            with self.subTest(index=index):
                with self.assertRaises(IndexError) as cm:
                    c[index]
                self.assertEqual(str(cm.exception), "list index out of range")
        self.assertEqual(entries(COLL), lines(COLL, "btp_SqSetItem(0,#Kavrin.Email.Mapi.MapiProperty)",
                                              "btp_SqSetItem(1,null)", "btp_SqGetItem(0)", "btp_SqGetItem(0)",
                                              "btp_SqGetItem(1)", "btp_SqGetItem(2)", "btp_SqGetItem(-1)",
                                              "btp_SqGetItem(1099511627776)"))

    def test_item_refusals(self):
        c = self.c
        c[0] = self.p
        clear_call_log()
        with self.assertRaises(ValueError) as cm:
            del c[0]
        self.assertEqual(str(cm.exception), "elements removing not supported")
        with self.assertRaises(TypeError) as cm:
            c[0] = 5
        self.assertEqual(str(cm.exception), "can't build MapiProperty value from 'int'")
        for call in (lambda: len(c), lambda: c[0:1], lambda: c["a"]):
            with self.assertRaises(TypeError):
                call()
        self.assertEqual(entries(COLL), [])
        self.assertEqual(c[0], self.p)

    def test_iteration_through_the_enumerable_protocol(self):
        c = self.c
        c[0] = self.p
        clear_call_log()
        self.assertEqual(list(c), [self.p])
        self.assertTrue(self.p in c)               # falls back to iteration and .NET Equals
        self.assertEqual(call_log()[0], "SiApiEnumerable.GetEnumerator")

    def test_method_attempts(self):
        c, p, pd = self.c, self.p, tag_descriptor()
        clear_call_log()
        script(COLL + ".call_000_Remove", "true")
        script(COLL + ".call_000_ContainsKey", "true")
        cases = [
            (lambda: c.get_property(TAG), None, "call_000_GetProperty(3604511)"),
            (lambda: c.get_property(pd=pd), None, "call_001_GetProperty(#Kavrin.Email.Mapi.PidTagPropertyDescriptor)"),
            (lambda: c.add(TAG, p), None, "call_000_Add(3604511,#Kavrin.Email.Mapi.MapiProperty)"),
            (lambda: c.add(value=p), None, "call_001_Add(#Kavrin.Email.Mapi.MapiProperty)"),
            (lambda: c.add(None), None, "call_001_Add(null)"),
            (lambda: c.remove(TAG), True, "call_000_Remove(3604511)"),
            (lambda: c.remove(pd), False, "call_001_Remove(#Kavrin.Email.Mapi.PidTagPropertyDescriptor)"),
            (lambda: c.contains_key(key=1), True, "call_000_ContainsKey(1)"),
            (lambda: c.clear(), None, "call_000_Clear()"),
        ]
        for call, expected, line in cases:
            with self.subTest(line=line):
                clear_call_log()
                self.assertIs(call(), expected)
                self.assertEqual(entries(COLL), [COLL + "." + line])
        for call, count in ((lambda: c.get_property("x"), 2), (lambda: c.add(1, 2), 2), (lambda: c.remove(p), 2)):
            with self.assertRaises(TypeError) as cm:
                call()
            self.assertEqual(len(cm.exception.args[0]), count)
        self.assertEqual(cm.exception.args[0], ["can't build 'Int64' from 'kavrin.email.mapi.MapiProperty'",
                                                "can't build PropertyDescriptor value from "
                                                "'kavrin.email.mapi.MapiProperty'"])
        with self.assertRaises(TypeError):
            c.clear(1)
        del pd

    def test_try_get_value(self):
        c, p = self.c, self.p
        holder = []
        script(COLL + ".call_000_TryGetValue/value", "new")
        self.assertIs(c.try_get_value(TAG, holder), False)
        self.assertEqual(len(holder), 1)
        self.assertIs(type(holder[0]), mapi.MapiProperty)
        holder = [p, "rest"]
        script(COLL + ".call_000_TryGetValue", "true")
        self.assertIs(c.try_get_value(key=1, value=holder), True)   # .NET hands the same object back
        self.assertEqual(holder, [p, "rest"])
        self.assertIsNot(holder[0], p)
        holder = [None]
        script(COLL + ".call_000_TryGetValue/value", "(null)")
        c.try_get_value(2, holder)
        self.assertEqual(holder, [None])
        self.assertEqual(entries(COLL), lines(COLL, "call_000_TryGetValue(3604511,null)",
                                              "call_000_TryGetValue(1,#Kavrin.Email.Mapi.MapiProperty)",
                                              "call_000_TryGetValue(2,null)"))
        for holder, name in (((), "tuple"), (None, "NoneType")):
            with self.assertRaises(TypeError) as cm:
                c.try_get_value(1, holder)
            self.assertEqual(str(cm.exception), BYREF % name)
        with self.assertRaises(TypeError) as cm:
            c.try_get_value(1, [5])
        self.assertEqual(str(cm.exception), "can't build MapiProperty value from 'int'")
        fail_next(COLL + ".call_000_TryGetValue")
        keep = [p]
        with self.assertRaises(RuntimeError):
            c.try_get_value(1, keep)
        self.assertIs(keep[0], p)                        # a failed call leaves the list
        del holder, keep

    def test_properties(self):
        c = self.c
        for attr, dotnet, cls in (("keys", "Keys", generic._IColWrapper_E7C32114),
                                  ("values", "Values", generic._IColWrapper_D3FB5FFF)):
            with self.subTest(attr):
                self.assertIsNone(getattr(c, attr))
                script("%s.get_%s" % (COLL, dotnet), "new")
                got = getattr(c, attr)
                self.assertIs(type(got), cls)
                self.assertEqual(len(got), 0)
        script(COLL + ".get_Count", "3")
        script(COLL + ".get_IsReadOnly", "true")
        self.assertEqual((c.count, c.is_read_only), (3, True))
        for attr in ("keys", "values", "count", "is_read_only"):
            with self.assertRaises(AttributeError):
                setattr(c, attr, None)
        del got

    def test_tag_provider_methods_on_the_interface_host(self):
        c = self.c
        script(PROVIDER + ".call_000_GetTagFromNamedProperty", str(-2 ** 63))
        cases = [
            (lambda: c.generate_named_property_tag(mapi.PropertyDataType.STRING),
             "call_000_GenerateNamedPropertyTag(31)"),
            (lambda: c.generate_named_property_tag(mapi.MapiPropertyType.UNICODE),
             "call_001_GenerateNamedPropertyTag(31)"),
            (lambda: c.generate_named_property_tag(data_type=2 ** 40),
             "call_002_GenerateNamedPropertyTag(1099511627776)"),
            (lambda: c.get_tag_from_named_property(0x8005), "call_000_GetTagFromNamedProperty(32773)"),
            (lambda: c.get_tag_from_named_property(None), "call_001_GetTagFromNamedProperty(null)"),
            (lambda: c.get_tag_from_named_property(name="X"), "call_001_GetTagFromNamedProperty('X')"),
            (lambda: c.get_tag_from_named_property(l_id=7), "call_000_GetTagFromNamedProperty(7)"),
        ]
        for call, line in cases:
            with self.subTest(line=line):
                clear_call_log()
                got = call()
                self.assertIs(type(got), int)
                self.assertEqual(call_log(), [PROVIDER + "." + line])
        with self.assertRaises(TypeError) as cm:
            c.generate_named_property_tag("x")
        self.assertEqual(cm.exception.args[0], ["can't build PropertyDataType value from 'str'",
                                                "can't build MapiPropertyType value from 'str'",
                                                "can't build 'Int64' from 'str'"])
        with self.assertRaises(TypeError) as cm:
            c.get_tag_from_named_property(l_id="x")
        self.assertEqual(len(cm.exception.args[0]), 2)


class ContainerTests(BindingTestCase):
    """The container's members on a MapiNamedPropertyMappingStorage (a
    constructible container) and on a container .NET hands over: each calls
    the container's host with the object's own handle."""

    def setUp(self):
        super().setUp()
        self.s = mapi.MapiNamedPropertyMappingStorage()
        clear_call_log()

    def tearDown(self):
        del self.s
        self.assertHandlesBack()
        super().tearDown()

    def test_container_shape(self):
        with self.assertRaises(TypeError) as cm:
            mapi.MapiPropertyContainer()
        self.assertEqual(str(cm.exception), NO_CONSTRUCTOR)
        own = [n for n in vars(mapi.MapiPropertyContainer) if not n.startswith("_")]
        self.assertEqual(own, ["set_property", "try_get_property_string", "get_property_string", "get_property",
                               "try_get_property_data", "get_property_bytes", "get_property_int32",
                               "get_property_long", "get_property_short", "get_property_boolean",
                               "get_property_date_time", "is_store_unicode_ok", "try_get_property_date_time",
                               "try_get_property_long", "try_get_property_int32", "get_type", "properties",
                               "code_page"])
        container = write_new("Kavrin.Email.Mapi.MapiPropertyContainer")
        self.assertIs(type(container), mapi.MapiPropertyContainer)
        self.assertIsNone(container.get_property_int32(1))
        self.assertEqual(call_log(), [CONT + ".call_000_GetPropertyInt32(1)"])
        del container

    def test_nullable_getters(self):
        s = self.s
        when = datetime.datetime(2021, 3, 4, 5, 6, 7)
        cases = [
            ("get_property_int32", "GetPropertyInt32", "(null)", None),
            ("get_property_int32", "GetPropertyInt32", "0", 0),
            ("get_property_int32", "GetPropertyInt32", "-7", -7),
            ("get_property_long", "GetPropertyLong", str(2 ** 40), 2 ** 40),
            ("get_property_long", "GetPropertyLong", "(null)", None),
            ("get_property_short", "GetPropertyShort", "-32768", -32768),
            ("get_property_boolean", "GetPropertyBoolean", "false", False),
            ("get_property_boolean", "GetPropertyBoolean", "(null)", None),
            ("get_property_date_time", "GetPropertyDateTime", str(ticks(when) | UTC),
             when.replace(tzinfo=datetime.timezone.utc)),
            ("get_property_date_time", "GetPropertyDateTime", str(ticks(when)), when),
            ("get_property_date_time", "GetPropertyDateTime", "(null)", None),
        ]
        for method, entry, text, expected in cases:
            with self.subTest(method=method, text=text):
                script("%s.call_000_%s" % (CONT, entry), text)
                got = getattr(s, method)(TAG)
                self.assertEqual(got, expected)
                self.assertIs(type(got), type(expected))
        self.assertIsNone(s.get_property_date_time(key=1))
        with self.assertRaises(TypeError):
            s.get_property_date_time(tag=1)           # its one keyword is "key"
        self.assertIsNone(s.get_property_short(tag=1))
        self.assertEqual(entries(CONT)[-2:], lines(CONT, "call_000_GetPropertyDateTime(1)",
                                                   "call_000_GetPropertyShort(1)"))

    def test_by_reference_tries(self):
        s = self.s
        when = datetime.datetime(2020, 2, 3, 4, 5, 6, tzinfo=datetime.timezone.utc)
        script(CONT + ".call_000_TryGetPropertyLong/value", "42")
        out = []
        self.assertIs(s.try_get_property_long(1, out), False)
        self.assertEqual(out, [42])          # written back also when .NET answers False
        keep = [7, "rest"]
        script(CONT + ".call_000_TryGetPropertyLong", "true")
        script(CONT + ".call_000_TryGetPropertyLong/value", "-9")
        self.assertIs(s.try_get_property_long(tag=2, value=keep), True)
        self.assertEqual(keep, [-9, "rest"])
        none_first = [None]
        s.try_get_property_int32(3, none_first)
        self.assertEqual(none_first, [0])
        dates = [when]
        script(CONT + ".call_000_TryGetPropertyDateTime/value", str(ticks(when.replace(tzinfo=None)) | UTC))
        s.try_get_property_date_time(4, dates)
        self.assertEqual(dates, [when])
        s.try_get_property_date_time(5, [datetime.date(2020, 1, 2)])
        utc = ticks(when.replace(tzinfo=None))
        self.assertEqual(entries(CONT), lines(
            CONT, "call_000_TryGetPropertyLong(1,0)", "call_000_TryGetPropertyLong(2,7)",
            "call_000_TryGetPropertyInt32(3,0)", "call_000_TryGetPropertyDateTime(4,DateTime(%d,Utc))" % utc,
            "call_000_TryGetPropertyDateTime(5,DateTime(%d,Unspecified))" % ticks(datetime.datetime(2020, 1, 2))))
        for holder, name in (((), "tuple"), (type("Sub", (list,), {})(), "Sub"), (None, "NoneType")):
            with self.subTest(holder=name):
                with self.assertRaises(TypeError) as cm:
                    s.try_get_property_long(1, holder)
                self.assertEqual(str(cm.exception), BYREF % name)
        with self.assertRaises(OverflowError):
            s.try_get_property_int32(1, [2 ** 31])
        fail_next(CONT + ".call_000_TryGetPropertyLong")
        keep = [5]
        with self.assertRaises(RuntimeError) as cm:
            s.try_get_property_long(1, keep)
        self.assertEqual((str(cm.exception), keep), (PROXY_ERROR, [5]))

    def test_try_get_property_string_attempts(self):
        s = self.s
        script(CONT + ".call_001_TryGetPropertyString", "value")
        script(CONT + ".call_003_TryGetPropertyString/value", "out")
        strings = ["in"]
        cases = [
            (lambda: s.try_get_property_string(TAG), "value", "call_001_TryGetPropertyString(3604511)"),
            (lambda: s.try_get_property_string(TAG, 1252), None, "call_000_TryGetPropertyString(3604511,1252)"),
            (lambda: s.try_get_property_string(TAG, strings), False, "call_003_TryGetPropertyString(3604511,'in')"),
            (lambda: s.try_get_property_string(TAG, [None], 1252), False,
             "call_002_TryGetPropertyString(3604511,null,1252)"),
            (lambda: s.try_get_property_string(TAG, [], codepage=0), False,
             "call_002_TryGetPropertyString(3604511,null,0)"),
        ]
        for call, expected, line in cases:
            with self.subTest(line=line):
                clear_call_log()
                self.assertEqual(call(), expected)
                self.assertEqual(entries(CONT), [CONT + "." + line])
        self.assertEqual(strings, ["out"])
        with self.assertRaises(TypeError) as cm:
            s.try_get_property_string(TAG, ())
        self.assertEqual(cm.exception.args[0][0], "can't build 'Int32' from 'tuple'")
        self.assertEqual(cm.exception.args[0][2:], [BYREF % "tuple"] * 2)
        with self.assertRaises(TypeError) as cm:
            s.try_get_property_string(TAG, [5])
        self.assertEqual(cm.exception.args[0][3], "can't build String from 'int'")

    def test_typed_getters_and_set_property(self):
        s, prop, pd = self.s, mapi.MapiProperty(TAG), tag_descriptor()
        clear_call_log()
        script(CONT + ".call_000_GetPropertyBytes", "0A")
        script(CONT + ".call_000_IsStoreUnicodeOk", "true")
        script(CONT + ".call_000_GetProperty", "new")
        cases = [
            (lambda: s.get_property_string(TAG, 1252), "call_000_GetPropertyString(3604511,1252)"),
            (lambda: s.get_property_string(tag=TAG), "call_001_GetPropertyString(3604511)"),
            (lambda: s.try_get_property_data(TAG), "call_000_TryGetPropertyData(3604511)"),
            (lambda: s.get_property_bytes(TAG), "call_000_GetPropertyBytes(3604511)"),
            (lambda: s.is_store_unicode_ok(), "call_000_IsStoreUnicodeOk()"),
            (lambda: s.get_property(pd), "call_000_GetProperty(#Kavrin.Email.Mapi.PidTagPropertyDescriptor)"),
            (lambda: s.set_property(pd, 5), "call_000_SetProperty(#Kavrin.Email.Mapi.PidTagPropertyDescriptor,"
                                            "<python kind 6>)"),
            (lambda: s.set_property(pd=None, value=None), "call_000_SetProperty(null,null)"),
            (lambda: s.set_property(prop), "call_001_SetProperty(#Kavrin.Email.Mapi.MapiProperty)"),
            (lambda: s.set_property(value=prop), "call_001_SetProperty(#Kavrin.Email.Mapi.MapiProperty)"),
            (lambda: s.set_property(None), "call_001_SetProperty(null)"),
        ]
        results = []
        for call, line in cases:
            with self.subTest(line=line):
                clear_call_log()
                results.append(call())
                self.assertEqual(entries(CONT), [CONT + "." + line])
        self.assertEqual(results[:5], [None, None, None, bytearray(b"\n"), True])
        self.assertIs(type(results[5]), mapi.MapiProperty)
        self.assertEqual(results[6:], [None] * 5)
        for args, second in (((5,), "can't build MapiProperty value from 'int'"), ((), None)):
            with self.assertRaises(TypeError) as cm:
                s.set_property(*args)
            self.assertEqual(len(cm.exception.args[0]), 2)
            if second:
                self.assertEqual(cm.exception.args[0], ["can't build PropertyDescriptor value from 'int'", second])
        with self.assertRaises(TypeError) as cm:
            s.get_property_string("x")
        self.assertEqual(len(cm.exception.args[0]), 2)
        with self.assertRaises(TypeError) as cm:
            s.get_property(5)                # one attempt: the converter's own message
        self.assertEqual(str(cm.exception), "can't build PropertyDescriptor value from 'int'")
        del prop, pd, results, cases

    def test_properties(self):
        s = self.s
        script(CONT + ".get_CodePage", "65001")
        self.assertEqual(s.code_page, 65001)
        script(CONT + ".get_Properties", "new")
        first = s.properties
        script(CONT + ".get_Properties", "new")
        self.assertIs(type(first), mapi.MapiPropertyCollection)
        self.assertIsNot(s.properties, first)     # a new wrapper at every read
        for attr in ("properties", "code_page"):
            with self.assertRaises(AttributeError):
                setattr(s, attr, None)
        del first


class MappingStorageTests(BindingTestCase):
    def test_constructor_and_members(self):
        s, prop = mapi.MapiNamedPropertyMappingStorage(), mapi.MapiNamedProperty()
        self.assertEqual(mapi.MapiNamedPropertyMappingStorage.__bases__, (mapi.MapiPropertyContainer,))
        with self.assertRaises(TypeError) as cm:
            mapi.MapiNamedPropertyMappingStorage(1)
        self.assertIsInstance(cm.exception.args[0], str)
        clear_call_log()
        g = "Guid(%s)" % GUID
        script(STORAGE + ".call_000_GetNextAvailablePropertyId", str(2 ** 40))
        cases = [
            (lambda: s.add_named_property_mapping(prop, 0x8001, GUID), None,
             "call_000_AddNamedPropertyMapping(#Kavrin.Email.Mapi.MapiNamedProperty,32769,%s)" % g),
            (lambda: s.add_named_property_mapping(prop, "X-Name", GUID), None,
             "call_001_AddNamedPropertyMapping(#Kavrin.Email.Mapi.MapiNamedProperty,'X-Name',%s)" % g),
            (lambda: s.add_named_property_mapping(property=None, name_id=None, guid=GUID), None,
             "call_001_AddNamedPropertyMapping(null,null,%s)" % g),
            (lambda: s.get_next_available_property_id(mapi.MapiPropertyType.LONG), 2 ** 40,
             "call_000_GetNextAvailablePropertyId(3)"),
        ]
        for call, expected, line in cases:
            with self.subTest(line=line):
                clear_call_log()
                self.assertEqual(call(), expected)
                self.assertEqual(call_log(), [STORAGE + "." + line])
        for args in ((prop, 1, None), (prop, 1, str(GUID)), (prop, 1.5, GUID)):
            with self.assertRaises(TypeError) as cm:
                s.add_named_property_mapping(*args)
            self.assertEqual(len(cm.exception.args[0]), 2)
        with self.assertRaises(TypeError) as cm:
            s.get_next_available_property_id(3)
        self.assertEqual(str(cm.exception), "can't build MapiPropertyType value from 'int'")
        script(STORAGE + ".get_Name", "__nameid")
        script(STORAGE + ".get_Content", "bytes:01-02")
        self.assertEqual((s.name, s.content), ("__nameid", bytearray(b"\x01\x02")))
        clear_call_log()
        s.get_property_long(1)                   # inherited: the container's host, the storage's handle
        self.assertEqual(call_log(), [CONT + ".call_000_GetPropertyLong(1)"])
        del s, prop, cases, args
        self.assertHandlesBack()


class PropertyStreamTests(BindingTestCase):
    def test_shapes_and_constructors(self):
        for cls, base in ((mapi.MapiPropertyStream, mapi.MapiPropertyContainer),
                          (mapi.MapiAttachmentPropertyStream, mapi.MapiPropertyStream),
                          (mapi.MapiRecipientPropertyStream, mapi.MapiPropertyStream)):
            self.assertEqual(cls.__bases__, (base,))
        for cls in (mapi.MapiPropertyStream, mapi.MapiRecipientPropertyStream):
            with self.assertRaises(TypeError) as cm:
                cls()
            self.assertEqual(str(cm.exception), NO_CONSTRUCTOR)
        stream = mapi.MapiAttachmentPropertyStream()
        self.assertEqual(call_log(), [ASTREAM + ".ctor_000_MapiAttachmentPropertyStream()"])
        with self.assertRaises(TypeError) as cm:
            mapi.MapiAttachmentPropertyStream(1)
        self.assertIsInstance(cm.exception.args[0], str)
        self.assertEqual([n for n in vars(mapi.MapiAttachmentPropertyStream) if not n.startswith("_")], ["get_type"])
        del stream
        self.assertHandlesBack()

    def test_members_of_the_stream_host(self):
        stream = mapi.MapiAttachmentPropertyStream()
        clear_call_log()
        script(STREAM + ".get_Name", "__substg1.0_3701000D")
        script(STREAM + ".get_Content", "CA-FE")
        script(STREAM + ".get_Properties", "new")
        self.assertEqual(stream.name, "__substg1.0_3701000D")
        self.assertEqual(stream.content, bytearray(b"\xca\xfe"))
        self.assertIs(type(stream.properties), mapi.MapiPropertyCollection)
        stream.get_property_string(1)
        # properties is the stream's own, hiding the container's; the rest is the container's
        self.assertEqual(call_log(), lines(STREAM, "get_Name()", "get_Content()", "get_Properties()") + [
            CONT + ".call_001_GetPropertyString(1)"])
        del stream
        self.assertHandlesBack()

    def test_casts_without_dotnet(self):
        T = mapi.MapiAttachmentPropertyStream
        stream = T()
        clear_call_log()
        for result in (stream._cast_from(5), T._cast_to(5), T._cast_as(None), T._cast_as(5)):
            self.assertEqual((result.status, result.value), (0, None))
        self.assertIs(T._is_assignable(5), False)
        with self.assertRaises(TypeError) as cm:
            T._reinterpret_obj(5)
        self.assertEqual(str(cm.exception), "_reinterpret_obj() expects a .Net Object argument, got a int object")
        self.assertEqual(call_log(), [])
        other = write_new("Kavrin.Email.Mapi.MapiRecipientPropertyStream")
        self.assertIs(type(other), mapi.MapiRecipientPropertyStream)
        self.assertEqual(T._cast_as(other).status, 0)
        result = mapi.MapiPropertyStream._cast_as(other)
        self.assertIs(type(result.value), mapi.MapiPropertyStream)
        del stream, other, result
        self.assertHandlesBack()


class HandleKeepingTests(BindingTestCase, support.HandleChecks):
    def test_failing_calls_free_what_dotnet_made(self):
        self.note_handles()
        s, c = mapi.MapiNamedPropertyMappingStorage(), mapi.MapiPropertyCollection()
        for entry, call in ((CONT + ".call_000_GetProperty", lambda: s.get_property(None)),
                            (COLL + ".call_000_TryGetValue", lambda: c.try_get_value(1, [])),
                            (PROP + ".call_000_CreateMapiPropertyFromLong",
                             lambda: mapi.MapiProperty.create_mapi_property_from_long(1, 2))):
            with self.subTest(entry=entry):
                script(entry, "new")
                fail_next(entry)
                with self.assertRaises(RuntimeError):
                    call()
        del s, c
        self.assertHandlesBack()
