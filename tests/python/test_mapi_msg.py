"""kavrin.email.mapi.msg, the MSG object model, through its generated
bindings and the stand-in interop classes, whose entries log
"<interop class>.<entry>(<decoded arguments>)": the module's contents and
markers, its five enumerations, the GUID constants, the message object and
its entities, the interface they implement, the property of an MSG object,
the three MSG collections, the comparer, and in fresh processes the host
entries in binding order and the refused-entry paths."""
import datetime
import decimal
import enum
import io
import os
import unittest
import uuid

import kavrin.email as email

from support import (BindingTestCase, CASES_HEAD, CAST_METHODS, MISSING, NO_CONSTRUCTOR, PROXY_ERROR, REFUSED_STATUS,
                     call_log, clear_call_log, entries, fail_next, own_members, run_logged, script, ticks, write_new)

msg = email.mapi.msg
interop = email._wrpgen._interop
generic = email._wrpgen._generic

NS = "WrpNs_Kavrin.WrpNs_Email.WrpNs_Mapi.WrpNs_Msg."
MESSAGE, ATTACHMENT, RECIPIENT = "WrpCs_MessageO_50C011E9", "WrpCs_MessageO_E2AD3CEF", "WrpCs_MessageO_E0E2070E"
STORAGE, CONTAINER, GUIDS = "WrpCs_CustomAt_854FA8FA", "WrpCs_IMessage_B19A5004", "WrpCs_MapiGuid_39C5DAE6"
PROPERTY, PROPERTIES = "WrpCs_MessageO_0F9E8401", "WrpCs_MessageO_AF9F1696"
ATTACHMENTS, RECIPIENTS, COMPARER = "WrpCs_MessageO_04E88EA9", "WrpCs_MessageO_B637AF3F", "WrpCs_MessageO_BC3B6638"
LOAD, SAVE = msg.MessageObjectLoadFormat.MSG, msg.MessageObjectSaveFormat.MSG
GUID = uuid.UUID("00112233-4455-6677-8899-aabbccddeeff")   # asymmetric: a wrong byte order would show
EPOCH = datetime.datetime(1, 1, 1)


# In the module's order: name, own methods (before get_type and the cast
# methods), own attributes (after them)
CLASSES = [
    ("CustomAttachmentStorage", [], []),
    ("IMessageObjectPropertyContainer", [], ["properties"]),
    ("MapiGuidConstants", [], ["PS_MAPI", "PS_PUBLIC_STRINGS"]),
    ("MessageObject", ["save", "get_id_for_named_property"], ["properties", "codepage", "recipients", "attachments"]),
    ("MessageObjectAttachmentEntity", [], ["properties", "embedded_message", "custom_attachment_storage_data"]),
    ("MessageObjectAttachmentsCollection", [], []),
    ("MessageObjectPropertiesCollection", ["try_get_value"], []),
    ("MessageObjectProperty", ["to_int", "to_date_time", "to_string_representation", "to_guid"],
     ["property_type", "flags", "id", "property_tag", "guid", "property_kind", "name", "name_id", "named", "atomic",
      "value"]),
    ("MessageObjectPropertyComparerById", ["compare"], []),
    ("MessageObjectRecipientEntity", [], ["properties"]),
    ("MessageObjectRecipientsCollection", [], []),
]
# the list protocol of the collections: the IList, then the ICollection methods
LIST_METHODS = ["extend", "insert", "pop", "index", "count", "sort", "reverse", "copy", "append", "remove", "clear",
                "contains"]
# name, base, interop class (after "WrpCs_"), members in order
ENUMS = [
    ("MapiPropertyFlags", enum.IntFlag, "MapiProp_8319B5F8", [("MANDATORY", 1), ("READABLE", 2), ("WRITABLE", 4)]),
    ("MapiType", enum.IntFlag, "MapiType_CB1F79F2", [
        ("NONE", 0), ("SHORT", 2), ("LONG", 3), ("FLOAT", 4), ("DOUBLE", 5), ("CURRENCY", 6), ("APPTIME", 7),
        ("ERROR", 10), ("BOOLEAN", 11), ("OBJECT", 13), ("LONGLONG", 20), ("UNICODE", 31), ("STRING8", 30),
        ("SYSTIME", 64), ("CLSID", 72), ("BINARY", 258), ("MV_SHORT", 4098), ("MV_LONG", 4099), ("MV_FLOAT", 4100),
        ("MV_DOUBLE", 4101), ("MV_CURRENCY", 4102), ("MV_APPTIME", 4103), ("MV_LONGLONG", 4116),
        ("MV_UNICODE", 4127), ("MV_STRING8", 4126), ("MV_SYSTIME", 4160), ("MV_CLSID", 4168), ("MV_BINARY", 4354)]),
    ("MessageObjectLoadFormat", enum.IntEnum, "MessageO_7DFCD05B", [("MSG", 0)]),
    ("MessageObjectSaveFormat", enum.IntEnum, "MessageO_E226A8BB", [("MSG", 0)]),
    ("NamedPropertyKind", enum.IntFlag, "NamedPro_F2431696", [("NUMERICAL", 0), ("STRING", 1)]),
]


class ModuleTests(BindingTestCase):
    def test_contents_in_order(self):
        names = [n for n in vars(msg) if not n.startswith("__")]
        self.assertEqual(names, [e[0] for e in ENUMS] + [c[0] for c in CLASSES])

    def test_classes_members_markers_and_registry(self):
        listed = {"MessageObject", "MessageObjectAttachmentEntity", "MessageObjectRecipientEntity"}
        protocol = {interop._IterableWrapper, interop._IListWrapper, interop._IColWrapper}
        for name, methods, attributes in CLASSES:
            cls = getattr(msg, name)
            with self.subTest(name):
                own = vars(cls)
                self.assertEqual((cls.__module__, cls.__bases__), ("kavrin.email.mapi.msg", (object,)))
                self.assertIsNone(own["_kavrin_clr_host"])
                self.assertIsNone(own["_kavrin_clr_castable_obj"])
                if name.endswith("sCollection"):
                    methods, attributes = LIST_METHODS + methods, attributes + ["length"]
                self.assertEqual(own_members(cls), methods + CAST_METHODS + attributes)
                if name in listed:
                    expected = {msg.IMessageObjectPropertyContainer}
                elif name.endswith("sCollection"):
                    expected = protocol
                else:
                    expected = None
                self.assertEqual(own.get("_additional_interfaces"), expected)
                self.assertEqual(own.get("_implicit_interfaces"), expected)
                with self.assertRaises(TypeError):
                    type("Derived", (cls,), {})
                if name not in ("IMessageObjectPropertyContainer", "MapiGuidConstants"):
                    obj = write_new("Kavrin.Email.Mapi.Msg." + name)
                    self.assertIs(type(obj), cls)
                    self.assertEqual(repr(obj), "Kavrin.Email.Mapi.Msg." + name)
        del obj
        self.assertHandlesBack()

    def test_types_without_constructor(self):
        for cls in (msg.MapiGuidConstants, msg.IMessageObjectPropertyContainer):
            with self.assertRaises(TypeError) as cm:
                cls()
            self.assertEqual(str(cm.exception), NO_CONSTRUCTOR)
        self.assertEqual(call_log(), [])

    def test_constructors_without_arguments_refuse_any(self):
        for cls, interop_class in ((msg.CustomAttachmentStorage, STORAGE), (msg.MessageObjectAttachmentEntity,
                                   ATTACHMENT), (msg.MessageObjectRecipientEntity, RECIPIENT),
                                   (msg.MessageObjectPropertiesCollection, PROPERTIES),
                                   (msg.MessageObjectAttachmentsCollection, ATTACHMENTS),
                                   (msg.MessageObjectRecipientsCollection, RECIPIENTS),
                                   (msg.MessageObjectPropertyComparerById, COMPARER)):
            with self.subTest(cls.__name__):
                clear_call_log()
                self.assertIs(type(cls()), cls)
                self.assertEqual(call_log(), ["%s.ctor_000_%s()" % (interop_class, cls.__name__)])
                for args, kwargs in (((1,), {}), ((None,), {}), ((), {"x": 1})):
                    with self.assertRaises(TypeError) as cm:
                        cls(*args, **kwargs)
                    self.assertIsInstance(cm.exception.args[0], str)  # the parser's own message, not a list
        self.assertHandlesBack()


class EnumerationTests(BindingTestCase):
    def test_members_bases_and_markers(self):
        for name, base, _, members in ENUMS:
            cls = getattr(msg, name)
            with self.subTest(name):
                self.assertEqual(cls.__bases__, (base,))
                self.assertEqual((cls.__name__, cls.__module__), (name, "kavrin.email.mapi.msg"))
                self.assertEqual([(n, int(m)) for n, m in cls.__members__.items()], members)
                self.assertIs(vars(cls)["_kavrin_clr_castable_obj"], Ellipsis)
                self.assertNotIn("_kavrin_clr_host", vars(cls))
        self.assertEqual(list(msg.MapiType.__members__)[11:13], ["UNICODE", "STRING8"])
        self.assertIs(msg.MapiType(31), msg.MapiType.UNICODE)
        self.assertIs(msg.NamedPropertyKind(0), msg.NamedPropertyKind.NUMERICAL)

    def test_builtins_reach_their_interop_class(self):
        for name, _, interop_class, members in ENUMS:
            cls = getattr(msg, name)
            with self.subTest(name):
                clear_call_log()
                cls._type_of()
                self.assertEqual(call_log(), ["WrpCs_%s.btp_TypeOf()" % interop_class])
                result = cls.__members__[members[0][0]]._cast_from(1)
                self.assertEqual((result.status, result.value), (0, None))

    def test_not_registered(self):
        for name, _, _, _ in ENUMS:
            with self.assertRaises(TypeError) as cm:
                write_new("Kavrin.Email.Mapi.Msg." + name)
            self.assertEqual(str(cm.exception), "unknown wrapper type")


class GuidConstantTests(BindingTestCase):
    def test_each_read_makes_a_new_uuid(self):
        G = msg.MapiGuidConstants
        for name, dotnet in (("PS_MAPI", "PS_MAPI"), ("PS_PUBLIC_STRINGS", "PS_PUBLIC_STRINGS")):
            with self.subTest(name):
                self.assertIs(type(vars(G)[name]), email._FieldDescrType)
                clear_call_log()
                first, second = getattr(G, name), getattr(G, name)
                self.assertIsInstance(first, uuid.UUID)
                self.assertEqual(first, second)
                self.assertIsNot(first, second)
                script("%s.getsa_%s" % (GUIDS, dotnet), str(GUID))
                self.assertEqual(getattr(G, name), GUID)  # the 16 bytes of .NET read as bytes_le
                self.assertEqual(call_log(), ["%s.getsa_%s()" % (GUIDS, dotnet)] * 3)
                with self.assertRaises((TypeError, AttributeError)):
                    setattr(G, name, GUID)

    def test_static_class_casts(self):
        G = msg.MapiGuidConstants
        for arg, shown in ((3, "int"), (None, "NoneType"), (msg.CustomAttachmentStorage(),
                                                           "kavrin.email.mapi.msg.CustomAttachmentStorage")):
            with self.subTest(shown):
                clear_call_log()
                for result in (G._cast_to(arg), G._cast_as(arg)):
                    self.assertEqual((result.status, result.value), (0, None))
                self.assertIs(G._is_assignable(arg), False)
                with self.assertRaises(TypeError) as cm:
                    G._reinterpret_obj(arg)
                self.assertEqual(str(cm.exception),
                                 "cannot convert from  '%s' to 'kavrin.email.mapi.msg.MapiGuidConstants'" % shown)
                self.assertEqual(entries(GUIDS), [])
        self.assertEqual(G._type_of().kind, "Type")
        self.assertEqual(entries(GUIDS), [GUIDS + ".btp_TypeOf()"])


class MessageObjectTests(BindingTestCase):
    def test_constructor_attempts(self):
        stream = io.BytesIO()
        raw = io.FileIO(os.devnull)
        cases = [
            (("a.msg", LOAD), {}, "ctor_001_MessageObject('a.msg',0)"),
            ((stream, LOAD), {}, "ctor_000_MessageObject(#Kavrin.WrpGen.Testing.PyRawIoStream,0)"),
            ((raw, LOAD), {}, "ctor_000_MessageObject(#Kavrin.WrpGen.Testing.PyRawIoStream,0)"),
            ((None, LOAD), {}, "ctor_000_MessageObject(null,0)"),
            ((), {"file_name": None, "load_format": LOAD}, "ctor_001_MessageObject(null,0)"),
            ((), {"stream": stream, "load_format": LOAD},
             "ctor_000_MessageObject(#Kavrin.WrpGen.Testing.PyRawIoStream,0)"),
        ]
        for args, kwargs, line in cases:
            with self.subTest(line=line, kwargs=kwargs):
                clear_call_log()
                self.assertIs(type(msg.MessageObject(*args, **kwargs)), msg.MessageObject)
                self.assertEqual(entries(MESSAGE), [MESSAGE + "." + line])
        raw.close()
        self.assertHandlesBack()

    def test_no_constructor_attempt_parses(self):
        cases = [
            (("a.msg", 0), ["can't build Stream from 'str'", "can't build MessageObjectLoadFormat value from 'int'"]),
            ((None, SAVE), ["can't build MessageObjectLoadFormat value from 'MessageObjectSaveFormat'",
                            "can't build MessageObjectLoadFormat value from 'MessageObjectSaveFormat'"]),
            ((5, LOAD), ["can't build Stream from 'int'", "can't build String from 'int'"]),
        ]
        for args, messages in cases:
            with self.subTest(args=args):
                with self.assertRaises(TypeError) as cm:
                    msg.MessageObject(*args)
                self.assertEqual(cm.exception.args, (messages,))
        with self.assertRaises(TypeError) as cm:
            msg.MessageObject("a.msg")
        self.assertEqual(len(cm.exception.args[0]), 2)  # the parser's messages, one per attempt
        self.assertEqual(call_log(), [])

    def test_save_attempts(self):
        obj = msg.MessageObject("a.msg", LOAD)
        stream = io.BytesIO()
        clear_call_log()
        for args, kwargs, line in [
                (("out.msg", SAVE), {}, "call_000_Save('out.msg',0)"),
                ((None, SAVE), {}, "call_000_Save(null,0)"),
                ((stream, SAVE), {}, "call_001_Save(#Kavrin.WrpGen.Testing.PyRawIoStream,0)"),
                ((), {"stream": stream, "format": SAVE}, "call_001_Save(#Kavrin.WrpGen.Testing.PyRawIoStream,0)"),
                ((), {"file_name": "x", "format": SAVE}, "call_000_Save('x',0)")]:
            with self.subTest(line=line):
                clear_call_log()
                self.assertIsNone(obj.save(*args, **kwargs))
                self.assertEqual(entries(MESSAGE), [MESSAGE + "." + line])
        with self.assertRaises(TypeError) as cm:
            obj.save("x", LOAD)
        self.assertEqual(cm.exception.args[0], ["can't build MessageObjectSaveFormat value from "
                                                "'MessageObjectLoadFormat'", "can't build Stream from 'str'"])
        fail_next(MESSAGE + ".call_000_Save")
        with self.assertRaises(RuntimeError) as cm:
            obj.save("x", SAVE)
        self.assertEqual(str(cm.exception), PROXY_ERROR)
        self.assertEqual(entries(MESSAGE)[-1], MESSAGE + ".call_000_Save('x',0)")  # not retried as a stream
        del obj
        self.assertHandlesBack()

    def test_members(self):
        obj = msg.MessageObject("a.msg", LOAD)
        script(MESSAGE + ".call_000_GetIdForNamedProperty", "-5")
        self.assertEqual(obj.get_id_for_named_property(), -5)
        script(MESSAGE + ".get_Codepage", "1252")
        self.assertEqual(obj.codepage, 1252)
        for name, dotnet, cls in (("properties", "Properties", msg.MessageObjectPropertiesCollection),
                                  ("recipients", "Recipients", msg.MessageObjectRecipientsCollection),
                                  ("attachments", "Attachments", msg.MessageObjectAttachmentsCollection)):
            with self.subTest(name):
                self.assertIs(type(getattr(obj, name)), cls)
                script("%s.get_%s" % (MESSAGE, dotnet), "(null)")
                self.assertIsNone(getattr(obj, name))
                script("%s.get_%s" % (MESSAGE, dotnet), "new")
                self.assertIs(type(getattr(obj, name)), cls)
                with self.assertRaises(AttributeError):
                    setattr(obj, name, None)
        with self.assertRaises(TypeError) as cm:
            obj.get_id_for_named_property(1)
        self.assertIsInstance(cm.exception.args[0], str)
        del obj
        self.assertHandlesBack()


class EntityTests(BindingTestCase):
    def test_class_valued_properties(self):
        entity, message, storage = msg.MessageObjectAttachmentEntity(), msg.MessageObject(None, LOAD), \
            msg.CustomAttachmentStorage()
        clear_call_log()
        entity.embedded_message = message
        self.assertEqual(entity.embedded_message, message)
        self.assertIs(type(entity.embedded_message), msg.MessageObject)
        entity.embedded_message = None
        self.assertIsNone(entity.embedded_message)
        entity.custom_attachment_storage_data = storage
        self.assertIs(type(entity.custom_attachment_storage_data), msg.CustomAttachmentStorage)
        entity.custom_attachment_storage_data = None
        self.assertEqual(entries(ATTACHMENT)[:3], [
            ATTACHMENT + ".set_EmbeddedMessage(#Kavrin.Email.Mapi.Msg.MessageObject)",
            ATTACHMENT + ".get_EmbeddedMessage()", ATTACHMENT + ".get_EmbeddedMessage()"])
        self.assertIn(ATTACHMENT + ".set_EmbeddedMessage(null)", entries(ATTACHMENT))
        clear_call_log()
        for attr, value, message_text in [
                ("embedded_message", msg.MessageObjectRecipientEntity(),
                 "can't build MessageObject value from 'kavrin.email.mapi.msg.MessageObjectRecipientEntity'"),
                ("embedded_message", "a.msg", "can't build MessageObject value from 'str'"),
                ("custom_attachment_storage_data", message,
                 "can't build CustomAttachmentStorage value from 'kavrin.email.mapi.msg.MessageObject'")]:
            with self.subTest(attr=attr, value=type(value).__name__):
                with self.assertRaises(TypeError) as cm:
                    setattr(entity, attr, value)
                self.assertEqual(str(cm.exception), message_text)
        # the wrapped object of another type was offered to .NET, which refused it
        self.assertEqual([l.split("(")[0] for l in entries(ATTACHMENT, MESSAGE, STORAGE)],
                         [MESSAGE + ".btp_IsAssignable", STORAGE + ".btp_IsAssignable"])
        with self.assertRaises(AttributeError):
            del entity.embedded_message
        self.assertIsNone(entity.embedded_message)
        with self.assertRaises(AttributeError):
            entity.properties = None
        del entity, message, storage, cm, value
        self.assertHandlesBack()

    def test_properties_of_each_entity(self):
        for cls, interop_class in ((msg.MessageObjectAttachmentEntity, ATTACHMENT),
                                   (msg.MessageObjectRecipientEntity, RECIPIENT)):
            with self.subTest(cls.__name__):
                obj = cls()
                script(interop_class + ".get_Properties", "new")
                self.assertIs(type(obj.properties), msg.MessageObjectPropertiesCollection)
        del obj
        self.assertHandlesBack()


class InterfaceTests(BindingTestCase):
    def test_view_of_an_implementing_object(self):
        I = msg.IMessageObjectPropertyContainer
        message = msg.MessageObject(None, LOAD)
        result = I._cast_to(message)
        self.assertEqual(result.status, 1)
        view = result.value
        self.assertIs(type(view), I)
        clear_call_log()
        self.assertIs(type(view.properties), msg.MessageObjectPropertiesCollection)
        self.assertEqual(call_log(), [CONTAINER + ".get_Properties()"])  # the interface's own host
        self.assertIs(I._is_assignable(message), True)
        self.assertIs(type(I._cast_as(message).value), I)
        del message, result, view
        self.assertHandlesBack()

    def test_fixed_casts(self):
        I = msg.IMessageObjectPropertyContainer
        entity = msg.MessageObjectRecipientEntity()
        clear_call_log()
        for arg, shown in ((5, "int"), (None, "NoneType"),
                           (entity, "kavrin.email.mapi.msg.MessageObjectRecipientEntity")):
            with self.assertRaises(TypeError) as cm:
                I._reinterpret_obj(arg)
            self.assertEqual(str(cm.exception), "cannot convert from  '%s' to "
                                                "'kavrin.email.mapi.msg.IMessageObjectPropertyContainer'" % shown)
        self.assertEqual((I._cast_as(None).status, I._cast_as(None).value), (0, None))
        self.assertEqual((I._cast_to(5).status, I._cast_to(5).value), (0, None))
        self.assertIs(I._is_assignable(None), False)
        self.assertIs(I._is_assignable("x"), False)
        self.assertEqual(entries(CONTAINER), [])
        for obj in (entity, I.__new__(I)):
            result = obj._cast_from(entity)
            self.assertEqual((result.status, result.value), (0, None))
        del entity, obj, arg
        self.assertHandlesBack()


class MessageObjectPropertyTests(BindingTestCase):
    def test_constructor_attempts(self):
        F, T = msg.MapiPropertyFlags, msg.MapiType
        cases = [
            ((0x0037001F, F.READABLE, "x"), {}, "ctor_000_MessageObjectProperty(3604511,2,<python kind 3>)"),
            ((1, F.READABLE | F.WRITABLE, None), {}, "ctor_000_MessageObjectProperty(1,6,null)"),
            ((), {"property_tag": -1, "flags": F.MANDATORY, "value": 2.5},
             "ctor_000_MessageObjectProperty(-1,1,<python kind 7>)"),
            ((5, T.LONG, F.READABLE, [1, "a"]), {}, "ctor_001_MessageObjectProperty(5,3,2,<python kind 15>)"),
            ((), {"id": 7, "type": T.MV_BINARY, "flags": F.WRITABLE, "value": b"ab"},
             "ctor_001_MessageObjectProperty(7,4354,4,<python kind 4>)"),
        ]
        for args, kwargs, line in cases:
            with self.subTest(line=line):
                clear_call_log()
                msg.MessageObjectProperty(*args, **kwargs)
                self.assertEqual(entries(PROPERTY), [PROPERTY + "." + line])
        self.assertHandlesBack()

    def test_no_constructor_attempt_parses(self):
        F, T = msg.MapiPropertyFlags, msg.MapiType
        for args, second in [
                ((1, T.LONG, "v"), None),                       # a MapiType where the flags go: both fail
                ((1, 2, "v"), None),
                ((1, T.LONG, 4, "v"), "can't build MapiPropertyFlags value from 'int'"),
                ((1, 3, F.READABLE, "v"), "can't build MapiType value from 'int'"),
                ((1, T.LONG, F.READABLE, object()), "unknown variant type")]:
            with self.subTest(args=args):
                with self.assertRaises(TypeError) as cm:
                    msg.MessageObjectProperty(*args)
                messages = cm.exception.args[0]
                self.assertEqual(len(messages), 2)
                if second:
                    self.assertEqual(messages[1], second)
                elif len(args) == 3:
                    self.assertEqual(messages[0], "can't build MapiPropertyFlags value from '%s'"
                                     % type(args[1]).__name__)
        self.assertEqual(call_log(), [])

    def test_typed_readers(self):
        p = msg.MessageObjectProperty(1, msg.MapiPropertyFlags.READABLE, None)
        when = datetime.datetime(2020, 5, 6, 7, 8, 9)
        script(PROPERTY + ".call_000_ToInt", "-7")
        script(PROPERTY + ".call_000_ToDateTime", str(ticks(when) | 1 << 62))   # kind UTC
        script(PROPERTY + ".call_000_ToStringRepresentation", "text")
        script(PROPERTY + ".call_000_ToGuid", str(GUID))
        self.assertEqual(p.to_int(), -7)
        self.assertEqual(p.to_date_time(), when.replace(tzinfo=datetime.timezone.utc))
        self.assertEqual(p.to_string_representation(), "text")
        self.assertEqual(p.to_guid(), GUID)
        self.assertEqual(p.to_date_time(), EPOCH)  # unscripted: a naive (unspecified) value
        del p
        self.assertHandlesBack()

    def test_properties(self):
        p = msg.MessageObjectProperty(1, msg.MapiPropertyFlags.READABLE, None)
        script(PROPERTY + ".get_PropertyType", "31")
        self.assertIs(p.property_type, msg.MapiType.UNICODE)
        script(PROPERTY + ".get_Flags", "6")
        self.assertEqual(p.flags, msg.MapiPropertyFlags.READABLE | msg.MapiPropertyFlags.WRITABLE)
        self.assertIsInstance(p.flags, msg.MapiPropertyFlags)
        script(PROPERTY + ".get_PropertyTag", str(2 ** 40))
        self.assertEqual(p.property_tag, 2 ** 40)
        script(PROPERTY + ".get_Id", "-2")
        self.assertEqual(p.id, -2)
        for attr, dotnet in (("named", "Named"), ("atomic", "Atomic")):
            script("%s.get_%s" % (PROPERTY, dotnet), "true")
            self.assertIs(getattr(p, attr), True)
        clear_call_log()
        p.guid = GUID
        p.property_kind = msg.NamedPropertyKind.STRING
        p.name = "n"
        p.name = None
        p.name_id = 2 ** 32 - 1
        p.value = decimal.Decimal("1.5")
        self.assertEqual((p.guid, p.property_kind, p.name, p.name_id),
                         (GUID, msg.NamedPropertyKind.STRING, None, 2 ** 32 - 1))
        self.assertEqual(entries(PROPERTY)[:6], [
            PROPERTY + ".set_Guid(Guid(%s))" % GUID, PROPERTY + ".set_PropertyKind(1)", PROPERTY + ".set_Name('n')",
            PROPERTY + ".set_Name(null)", PROPERTY + ".set_NameId(4294967295)",
            PROPERTY + ".set_Value(<python kind 8>)"])
        for attr in ("property_type", "flags", "id", "property_tag", "named", "atomic"):
            with self.assertRaises(AttributeError):
                setattr(p, attr, 0)
        del p
        self.assertHandlesBack()

    def test_refused_values_reach_nothing(self):
        p = msg.MessageObjectProperty(1, msg.MapiPropertyFlags.READABLE, None)
        clear_call_log()
        for attr, value, error, text in [
                ("guid", "00112233-4455-6677-8899-aabbccddeeff", TypeError, "can't build Guid from 'str'"),
                ("guid", None, TypeError, "can't build Guid from 'NoneType'"),
                ("property_kind", 1, TypeError, "can't build NamedPropertyKind value from 'int'"),
                ("property_kind", msg.MapiType.SHORT, TypeError, "can't build NamedPropertyKind value from 'MapiType'"),
                ("name", 5, TypeError, "can't build String from 'int'"),
                ("name_id", -1, OverflowError, None),
                ("name_id", 2 ** 32, OverflowError, "value too big to convert to 'UInt32'"),
                ("name_id", True, TypeError, "can't build 'UInt32' from 'bool'"),
                ("value", object(), TypeError, "unknown variant type")]:
            with self.subTest(attr=attr, value=value):
                with self.assertRaises(error) as cm:
                    setattr(p, attr, value)
                if text:
                    self.assertEqual(str(cm.exception), text)
        with self.assertRaises(AttributeError):
            del p.name
        self.assertEqual(call_log(), [])
        del p, cm
        self.assertHandlesBack()


class CollectionTests(BindingTestCase):
    def prop(self, tag):
        return msg.MessageObjectProperty(tag, msg.MapiPropertyFlags.READABLE, None)

    def test_properties_collection_list_protocol(self):
        c = msg.MessageObjectPropertiesCollection()
        a, b = self.prop(1), self.prop(2)
        c.append(a)
        c.extend([b, a])
        self.assertEqual((len(c), c.length), (3, 3))
        self.assertEqual((c[0], c[-1], c[1:]), (a, a, [b, a]))
        self.assertIs(type(c[0]), msg.MessageObjectProperty)
        self.assertIs(type(iter(c)), generic._IterWrapper_0F9E8401)
        self.assertEqual(list(c), [a, b, a])
        self.assertTrue(b in c and c.contains(a))
        self.assertFalse(None in c)             # None passes a null handle to .NET
        self.assertEqual((c.index(b), c.count(a)), (1, 2))
        self.assertEqual(c + [b], [a, b, a, b])
        c[2] = b
        c.insert(0, b)
        self.assertEqual(c.pop(), b)
        c.remove(b)
        del c[0]
        self.assertEqual(list(c), [b])
        with self.assertRaises(ValueError) as cm:
            c.sort(key=len)
        self.assertEqual(str(cm.exception), "custom sorting key is not supported")
        for call in (lambda: c.index(5), lambda: 5 in c, lambda: c.append("x")):
            with self.assertRaises(TypeError) as cm:
                call()
            self.assertRegex(str(cm.exception), r"^can't build MessageObjectProperty value from '(int|str)'$")
        c.clear()
        self.assertEqual(len(c), 0)
        del a, b, c, cm
        self.assertHandlesBack()

    def test_entity_collections(self):
        for cls, entity, tag, refused in ((msg.MessageObjectAttachmentsCollection, msg.MessageObjectAttachmentEntity,
                                           "E2AD3CEF", msg.MessageObjectRecipientEntity),
                                          (msg.MessageObjectRecipientsCollection, msg.MessageObjectRecipientEntity,
                                           "E0E2070E", msg.MessageObjectAttachmentEntity)):
            with self.subTest(cls.__name__):
                c, e = cls(), entity()
                c.append(e)
                c += [None]
                self.assertEqual((len(c), c[0], c[1]), (2, e, None))
                self.assertIs(type(c[0]), entity)
                self.assertIs(type(iter(c)), getattr(generic, "_IterWrapper_" + tag))
                with self.assertRaises(TypeError) as cm:
                    c.append(refused())
                self.assertEqual(str(cm.exception), "can't build %s value from 'kavrin.email.mapi.msg.%s'"
                                 % (entity.__name__, refused.__name__))
        del c, e, cm
        self.assertHandlesBack()

    def test_try_get_value(self):
        c = msg.MessageObjectPropertiesCollection()
        clear_call_log()
        self.assertIsNone(c.try_get_value(0x0037001F))
        script(PROPERTIES + ".call_000_TryGetValue", "new")
        first = c.try_get_value(property_tag=5)
        script(PROPERTIES + ".call_000_TryGetValue", "new")
        second = c.try_get_value(5)
        self.assertIs(type(first), msg.MessageObjectProperty)
        self.assertIsNot(first, second)
        self.assertEqual(entries(PROPERTIES), [PROPERTIES + ".call_000_TryGetValue(3604511)",
                                               PROPERTIES + ".call_000_TryGetValue(5)"] + [
                                                   PROPERTIES + ".call_000_TryGetValue(5)"])
        with self.assertRaises(TypeError) as cm:
            c.try_get_value("5")
        self.assertEqual(str(cm.exception), "can't build 'Int64' from 'str'")
        del c, first, second
        self.assertHandlesBack()

    def test_comparer(self):
        comparer = msg.MessageObjectPropertyComparerById()
        a = self.prop(1)
        clear_call_log()
        script(COMPARER + ".call_000_Compare", "-1")
        self.assertEqual(comparer.compare(a, None), -1)
        self.assertEqual(comparer.compare(x=None, y=None), 0)
        self.assertEqual(entries(COMPARER), [
            COMPARER + ".call_000_Compare(#Kavrin.Email.Mapi.Msg.MessageObjectProperty,null)",
            COMPARER + ".call_000_Compare(null,null)"])
        with self.assertRaises(TypeError) as cm:
            comparer.compare(a, 1)
        self.assertEqual(str(cm.exception), "can't build MessageObjectProperty value from 'int'")
        del comparer, a
        self.assertHandlesBack()


# ---- fresh processes: the host entries in binding order, refused entries ----------------

BINDING_SCRIPT = r"""
import kavrin.email as email
msg = email.mapi.msg
for cls in [getattr(msg, n) for n in dir(msg) if not n.startswith("_")]:
    cls._type_of()
"""

# The entry-point contract: every host's entries in binding order.
HOSTS = {
    "WrpCs_CustomAt_854FA8FA": ["ctor_000_CustomAttachmentStorage"],
    "WrpCs_IMessage_B19A5004": ["get_Properties", "btp_TypeOf", "btp_CastTo", "btp_CastAs", "btp_IsAssignable"],
    "WrpCs_MapiGuid_39C5DAE6": ["getsa_PS_MAPI", "getsa_PS_PUBLIC_STRINGS", "btp_TypeOf"],
    "WrpCs_MessageO_50C011E9": ["ctor_000_MessageObject", "ctor_001_MessageObject", "call_000_Save", "call_001_Save",
                                "call_000_GetIdForNamedProperty", "get_Properties", "get_Codepage", "get_Recipients",
                                "get_Attachments"],
    "WrpCs_MessageO_E2AD3CEF": ["ctor_000_MessageObjectAttachmentEntity", "get_Properties", "get_EmbeddedMessage",
                                "set_EmbeddedMessage", "get_CustomAttachmentStorageData",
                                "set_CustomAttachmentStorageData"],
    "WrpCs_MessageO_04E88EA9": ["ctor_000_MessageObjectAttachmentsCollection"],
    "WrpCs_MessageO_AF9F1696": ["ctor_000_MessageObjectPropertiesCollection", "call_000_TryGetValue"],
    "WrpCs_MessageO_0F9E8401": ["ctor_000_MessageObjectProperty", "ctor_001_MessageObjectProperty", "call_000_ToInt",
                                "call_000_ToDateTime", "call_000_ToStringRepresentation", "call_000_ToGuid",
                                "get_PropertyType", "get_Flags", "get_Id", "get_PropertyTag", "get_Guid", "set_Guid",
                                "get_PropertyKind", "set_PropertyKind", "get_Name", "set_Name", "get_NameId",
                                "set_NameId", "get_Named", "get_Atomic", "get_Value", "set_Value"],
    "WrpCs_MessageO_BC3B6638": ["ctor_000_MessageObjectPropertyComparerById", "call_000_Compare"],
    "WrpCs_MessageO_E0E2070E": ["ctor_000_MessageObjectRecipientEntity", "get_Properties"],
    "WrpCs_MessageO_B637AF3F": ["ctor_000_MessageObjectRecipientsCollection"],
}
CLASS_CASTS = ["btp_TypeOf", "btp_CastTo", "btp_ReInterpretObj", "btp_CastAs", "btp_IsAssignable"]
ENUM_ENTRIES = ["btp_TypeOf", "btp_CastTo", "btp_ReInterpretObj", "btp_AsUniEnum", "btp_CastAs", "btp_IsAssignable",
                "btp_GetType"]


def bound_entries(log_lines):
    """{interop class: [entry, ...]} of the create_delegate lines of a host log."""
    out = {}
    for line in log_lines:
        words = line.split()
        if words[:1] == ["create_delegate"] and words[2].startswith(("WrpNs_Kavrin", "Kavrin.WrpGen.Generic")):
            out.setdefault(words[2].rsplit(".", 1)[-1], []).append(words[3])
    return out


class HostBindingTests(unittest.TestCase):
    def test_every_host_binds_its_entries_in_order(self):
        result, log = run_logged(BINDING_SCRIPT)
        self.assertEqual(result.returncode, 0, result)
        bound = bound_entries(log)
        for interop_class, own in HOSTS.items():
            with self.subTest(interop_class):
                casts = [] if interop_class in ("WrpCs_IMessage_B19A5004", "WrpCs_MapiGuid_39C5DAE6") else CLASS_CASTS
                self.assertEqual(bound[interop_class], own + casts)
        for _, _, interop_class, _ in ENUMS:
            self.assertEqual(bound["WrpCs_" + interop_class], ENUM_ENTRIES)


UNUSABLE_SCRIPT = r"""
import io
import kavrin.email as email
msg = email.mapi.msg
LOAD = msg.MessageObjectLoadFormat.MSG

for name, action in [
        ("guids", lambda: msg.MapiGuidConstants.PS_MAPI),
        ("guids type_of", lambda: msg.MapiGuidConstants._type_of()),
        ("guids cast_to", lambda: msg.MapiGuidConstants._cast_to(None).status),
        ("enum builtin", lambda: msg.MessageObjectLoadFormat._type_of()),
        ("enum cast_from", lambda: LOAD._cast_from(None)),
        ("message", lambda: msg.MessageObject("a.msg", LOAD)),
        ("properties collection", lambda: msg.MessageObjectPropertiesCollection()),
        ("property", lambda: msg.MessageObjectProperty(1, msg.MapiPropertyFlags.READABLE, None)),
        ("attachments collection", lambda: msg.MessageObjectAttachmentsCollection()),
        ("interface", lambda: msg.IMessageObjectPropertyContainer._is_assignable(None))]:
    print("CASE|%s|%s" % (name, outcome(action)))
"""


class UnusableTests(unittest.TestCase):
    def test_refused_entries_make_their_users_unusable(self):
        refused = [(NS + GUIDS, "getsa_PS_PUBLIC_STRINGS"), (NS + "WrpCs_MessageO_7DFCD05B", "btp_AsUniEnum"),
                   ("Kavrin.WrpGen.Generic.SiApiCntList_0F9E8401", "Insert"), (NS + CONTAINER, "btp_CastAs")]
        refuse = ";".join("%s::%s=%d" % (c, e, REFUSED_STATUS) for c, e in refused)
        result, _ = run_logged(CASES_HEAD + UNUSABLE_SCRIPT, refuse)
        self.assertEqual(result.returncode, 0, result)
        cases = dict(l.split("|", 2)[1:] for l in result.stdout.splitlines() if l.startswith("CASE|"))
        own = ["TypeError|%s|None" % MISSING % (c, e, REFUSED_STATUS) for c, e in refused]
        self.assertEqual(cases, {
            "guids": own[0], "guids type_of": own[0], "guids cast_to": "ok",
            "enum builtin": own[1], "enum cast_from": "ok",
            "message": "ok",            # the enumeration's converter works without its host
            "properties collection": "TypeError|one or more refereced type is not initialized|"
                                     + MISSING % (refused[2] + (REFUSED_STATUS,)),
            "property": "ok", "attachments collection": "ok",
            "interface": own[3],
        })


if __name__ == "__main__":
    unittest.main()
