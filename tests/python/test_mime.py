"""kavrin.email.mime through its generated bindings and the stand-in interop
classes, whose entries log "<interop class>.<entry>(<decoded arguments>)"."""
import ctypes
import datetime
import enum
import unittest

import kavrin.email as email

from support import (BindingTestCase, CAST_METHODS, MISSING, NO_CONSTRUCTOR, PROXY_ERROR, REFUSED_STATUS,
                     assembly_entry, clean_env, clear_call_log, entries, fail_next, handle_of, run_python, script,
                     write_new)

mime = email.mime
generic = email._wrpgen._generic

CTYPE = "WrpCs_ContentT_C9CCB735"
CDISP = "WrpCs_ContentD_AEA73AB6"
DISPNAMES = "WrpCs_Disposit_4BD81FF6"
MEDIANAMES = "WrpCs_MediaTyp_4019C535"
APPLICATION = "WrpCs_Applicat_A118F1FA"
IMAGE = "WrpCs_Image_444FD719"
TEXT = "WrpCs_Text_16366DC7"
MIMEEXC = "WrpCs_MimeExce_DBB297EB"
HEADERS = "WrpCs_HeaderCo_11A7E6AA"
HEADER = "WrpCs_MimeHead_C38DAE72"
TRACKING = "WrpCs_Tracking_7231EEE2"

_store_strings = assembly_entry("Kavrin.WrpGen.Testing.Bindings", "StoreStrings", None, ctypes.c_void_p,
                                ctypes.c_char_p)


def fill(collection, items):
    """Makes the .NET collection behind the wrapper hold these strings."""
    _store_strings(handle_of(collection), "\n".join(items).encode())


def tracking_dictionary():
    script(CTYPE + ".get_Parameters", "new")
    return mime.ContentType().parameters


class ShapeTests(BindingTestCase):
    # Python type, its place, .NET full name (None: not made from .NET here), own members
    TYPES = [
        (mime.ContentDisposition, "kavrin.email.mime", "Kavrin.Email.Mime.ContentDisposition",
         ["disposition_type", "parameters", "file_name", "creation_date", "modification_date", "inline",
          "read_date", "size"]),
        (mime.ContentType, "kavrin.email.mime", "Kavrin.Email.Mime.ContentType",
         ["boundary", "char_set", "media_type", "name", "parameters"]),
        (mime.DispositionTypeNames, "kavrin.email.mime", None, ["ATTACHMENT", "INLINE"]),
        (mime.HeaderCollection, "kavrin.email.mime", "Kavrin.Email.Mime.HeaderCollection",
         ["append", "remove", "clear", "extend", "contains", "count", "copy", "length",
          "get", "add", "get_key", "get_decoded_value", "get_values", "add_", "insert", "set", "has_keys",
          "all_keys", "keys"]),
        (mime.MediaTypeNames, "kavrin.email.mime", None, ["parse_name", "Application", "Image", "Text"]),
        (mime.MediaTypeNames.Application, "kavrin.email.mime.MediaTypeNames",
         "Kavrin.Email.Mime.MediaTypeNames+Application", ["OCTET", "PDF", "RTF", "SOAP", "ZIP"]),
        (mime.MediaTypeNames.Image, "kavrin.email.mime.MediaTypeNames", "Kavrin.Email.Mime.MediaTypeNames+Image",
         ["GIF", "JPEG", "TIFF", "PNG", "BMP", "WMF"]),
        (mime.MediaTypeNames.Text, "kavrin.email.mime.MediaTypeNames", "Kavrin.Email.Mime.MediaTypeNames+Text",
         ["HTML", "PLAIN", "RICH_TEXT", "XML"]),
        (mime.MimeException, "kavrin.email.mime", "Kavrin.Email.Mime.MimeException", []),
        (mime.MimeHeader, "kavrin.email.mime", "Kavrin.Email.Mime.MimeHeader", ["clone", "name", "raw_content"]),
        (mime.TrackingStringDictionary, "kavrin.email.mime", "Kavrin.Email.Mime.TrackingStringDictionary",
         ["contains_key", "add", "clear", "remove", "keys"]),
    ]

    def test_names_members_and_markers(self):
        for cls, place, _, members in self.TYPES:
            with self.subTest(cls=cls.__name__):
                own = vars(cls)
                self.assertEqual(cls.__module__, place)
                self.assertEqual(cls.__bases__, (object,))
                self.assertIsNone(own["_kavrin_clr_host"])
                self.assertIsNone(own["_kavrin_clr_castable_obj"])
                names = [n for n in own if not n.startswith("__") and not n.startswith("_kavrin")
                         and n not in ("_additional_interfaces", "_implicit_interfaces")]
                self.assertEqual(sorted(names), sorted(CAST_METHODS + members))
                with self.assertRaises(TypeError):
                    type("Derived", (cls,), {})

    def test_interface_markers_of_the_header_collection_only(self):
        expected = {generic._IterableWrapper_CBE911FC, email._wrpgen._interop._IterableWrapper}
        self.assertEqual(set(vars(mime.HeaderCollection)["_additional_interfaces"]), expected)
        self.assertEqual(set(vars(mime.HeaderCollection)["_implicit_interfaces"]), expected)
        for cls, _, _, _ in self.TYPES:
            if cls is not mime.HeaderCollection:
                self.assertNotIn("_additional_interfaces", vars(cls), cls.__name__)
                self.assertNotIn("_implicit_interfaces", vars(cls), cls.__name__)

    def test_nested_types_live_in_their_enclosing_type(self):
        for name in ("Application", "Image", "Text"):
            self.assertFalse(hasattr(mime, name))
            self.assertIs(vars(mime.MediaTypeNames)[name], getattr(mime.MediaTypeNames, name))
            self.assertEqual(getattr(mime.MediaTypeNames, name).__name__, name)

    def test_registered_under_the_dotnet_name(self):
        for cls, _, dotnet, _ in self.TYPES:
            if dotnet is None:
                continue
            with self.subTest(dotnet=dotnet):
                obj = write_new(dotnet)
                self.assertIs(type(obj), cls)
        del obj
        self.assertHandlesBack()

    def test_types_without_constructor(self):
        for cls in (mime.DispositionTypeNames, mime.MediaTypeNames, mime.MediaTypeNames.Application,
                    mime.MediaTypeNames.Image, mime.MediaTypeNames.Text, mime.TrackingStringDictionary):
            with self.subTest(cls=cls.__name__):
                with self.assertRaises(TypeError) as cm:
                    cls()
                self.assertEqual(str(cm.exception), NO_CONSTRUCTOR)
        self.assertEqual(entries(DISPNAMES, MEDIANAMES, APPLICATION, IMAGE, TEXT, TRACKING), [])


class TransferEncodingTests(BindingTestCase):
    def test_members_in_declaration_order(self):
        TE = mime.TransferEncoding
        self.assertTrue(issubclass(TE, enum.IntFlag))
        self.assertEqual(TE.__module__, "kavrin.email.mime")
        self.assertEqual([(n, int(m)) for n, m in TE.__members__.items()], [
            ("UNKNOWN", -1), ("SEVEN_BIT", 2), ("EIGHT_BIT", 3), ("BINARY", 4), ("QUOTED_PRINTABLE", 0),
            ("BASE64", 1), ("UU_ENCODE", 5), ("BIN_HEX", 6)])
        self.assertIs(TE(-1), TE.UNKNOWN)
        self.assertIs(TE(0), TE.QUOTED_PRINTABLE)
        self.assertIs(TE(6), TE.BIN_HEX)

    def test_markers(self):
        own = vars(mime.TransferEncoding)
        self.assertIs(own["_kavrin_clr_castable_obj"], Ellipsis)
        self.assertNotIn("_kavrin_clr_host", own)
        for name in CAST_METHODS + ["_as_uni_enum"]:
            self.assertIn(name, own)

    def test_cast_from_gives_nothing(self):
        result = mime.TransferEncoding.EIGHT_BIT._cast_from(1)
        self.assertEqual((result.status, result.value), (0, None))


class ContentTypeTests(BindingTestCase):
    CASES = [
        # arguments, keywords, log line
        ((), {}, "ctor_000_ContentType()"),
        (("text/plain",), {}, "ctor_001_ContentType('text/plain')"),
        ((), {"content_type": "text/html"}, "ctor_001_ContentType('text/html')"),
        ((None,), {}, "ctor_001_ContentType(null)"),
    ]

    def test_attempt_order(self):
        for args, kwargs, line in self.CASES:
            with self.subTest(args=args, kwargs=kwargs):
                clear_call_log()
                obj = mime.ContentType(*args, **kwargs)
                self.assertEqual(entries(CTYPE), [CTYPE + "." + line])
                self.assertIs(type(obj), mime.ContentType)
        del obj
        self.assertHandlesBack()

    def test_no_attempt_parses(self):
        with self.assertRaises(TypeError) as cm:
            mime.ContentType(1)
        messages = cm.exception.args[0]
        self.assertIsInstance(messages, list)
        self.assertEqual(len(messages), 2)
        self.assertEqual(messages[1], "can't build String from 'int'")
        self.assertEqual(entries(CTYPE), [])

    def test_dotnet_failure_is_final(self):
        fail_next(CTYPE + ".ctor_001_ContentType")
        with self.assertRaises(RuntimeError) as cm:
            mime.ContentType("x")
        self.assertEqual(str(cm.exception), PROXY_ERROR)
        self.assertEqual(entries(CTYPE), [CTYPE + ".ctor_001_ContentType('x')"])
        self.assertHandlesBack()

    def test_string_properties_round_trip(self):
        obj = mime.ContentType()
        for name, dotnet in (("boundary", "Boundary"), ("char_set", "CharSet"), ("media_type", "MediaType"),
                             ("name", "Name")):
            with self.subTest(name=name):
                self.assertIsNone(getattr(obj, name))
                clear_call_log()
                for value in ("a\u20ac", None):
                    setattr(obj, name, value)
                    self.assertEqual(getattr(obj, name), value)
                self.assertEqual(entries(CTYPE)[:2], ["%s.set_%s('a\u20ac')" % (CTYPE, dotnet),
                                                       "%s.get_%s()" % (CTYPE, dotnet)])
                with self.assertRaises(TypeError) as cm:
                    setattr(obj, name, 5)
                self.assertEqual(str(cm.exception), "can't build String from 'int'")
                self.assertIsNone(getattr(obj, name))  # left as it was
        del obj
        self.assertHandlesBack()

    def test_parameters(self):
        obj = mime.ContentType()
        self.assertIsNone(obj.parameters)
        script(CTYPE + ".get_Parameters", "new")
        params = obj.parameters
        self.assertIs(type(params), mime.TrackingStringDictionary)
        with self.assertRaises(AttributeError):
            obj.parameters = params
        del obj, params
        self.assertHandlesBack()


class ContentDispositionTests(BindingTestCase):
    def test_attempt_order(self):
        for args, kwargs, line in [((), {}, "ctor_000_ContentDisposition()"),
                                   ((), {"disposition": "inline"}, "ctor_001_ContentDisposition('inline')"),
                                   ((None,), {}, "ctor_001_ContentDisposition(null)")]:
            clear_call_log()
            mime.ContentDisposition(*args, **kwargs)
            self.assertEqual(entries(CDISP), [CDISP + "." + line])
        with self.assertRaises(TypeError) as cm:
            mime.ContentDisposition(kind="inline")
        self.assertEqual(len(cm.exception.args[0]), 2)
        self.assertHandlesBack()

    def test_value_properties(self):
        obj = mime.ContentDisposition()
        when = datetime.datetime(2021, 5, 6, 7, 8, 9)
        for name, value, expected in [
                ("disposition_type", "attachment", "attachment"),
                ("file_name", "a.txt", "a.txt"),
                ("creation_date", when, when),
                ("modification_date", datetime.date(2020, 1, 2), datetime.datetime(2020, 1, 2)),
                ("read_date", when, when),
                ("inline", True, True),
                ("size", 2**63 - 1, 2**63 - 1),
                ("size", -2**63, -2**63)]:
            with self.subTest(name=name, value=value):
                setattr(obj, name, value)
                self.assertEqual(getattr(obj, name), expected)
                self.assertIs(type(getattr(obj, name)), type(expected))
        del obj
        self.assertHandlesBack()

    def test_refused_values_leave_the_object_as_it_was(self):
        obj = mime.ContentDisposition()
        obj.inline, obj.size = True, 7
        clear_call_log()
        for name, value, error, message in [
                ("inline", 1, TypeError, "can't build bool from 'int'"),
                ("size", True, TypeError, "can't build 'Int64' from 'bool'"),
                ("size", 1.0, TypeError, None),
                ("size", 2**63, OverflowError, None),
                ("creation_date", "2020-01-01", TypeError, "can't build DateTime from 'str'")]:
            with self.subTest(name=name, value=value):
                with self.assertRaises(error) as cm:
                    setattr(obj, name, value)
                if message:
                    self.assertEqual(str(cm.exception), message)
        self.assertEqual(entries(CDISP), [])  # nothing reached .NET
        self.assertEqual((obj.inline, obj.size), (True, 7))
        del obj
        self.assertHandlesBack()


class NameConstantTests(BindingTestCase):
    CONSTANTS = [
        (mime.DispositionTypeNames, DISPNAMES, [("ATTACHMENT", "Attachment"), ("INLINE", "Inline")]),
        (mime.MediaTypeNames.Application, APPLICATION,
         [("OCTET", "Octet"), ("PDF", "Pdf"), ("RTF", "Rtf"), ("SOAP", "Soap"), ("ZIP", "Zip")]),
        (mime.MediaTypeNames.Image, IMAGE, [("GIF", "Gif"), ("JPEG", "Jpeg"), ("TIFF", "Tiff"), ("PNG", "Png"),
                                             ("BMP", "Bmp"), ("WMF", "Wmf")]),
        (mime.MediaTypeNames.Text, TEXT, [("HTML", "Html"), ("PLAIN", "Plain"), ("RICH_TEXT", "RichText"),
                                           ("XML", "Xml")]),
    ]

    def test_each_read_calls_dotnet(self):
        for cls, interop, names in self.CONSTANTS:
            for attr, dotnet in names:
                with self.subTest(attr=attr):
                    self.assertIs(type(vars(cls)[attr]), email._FieldDescrType)
                    clear_call_log()
                    script("%s.getsa_%s" % (interop, dotnet), "text/" + attr)
                    self.assertEqual(getattr(cls, attr), "text/" + attr)
                    self.assertIsNone(getattr(cls, attr))  # read anew: unscripted
                    self.assertEqual(entries(interop), ["%s.getsa_%s()" % (interop, dotnet)] * 2)

    def test_constants_are_read_only(self):
        with self.assertRaises(TypeError):
            mime.MediaTypeNames.Application.PDF = "x"
        self.assertIs(type(vars(mime.MediaTypeNames.Application)["PDF"]), email._FieldDescrType)

    def test_parse_name(self):
        for args, kwargs, shown in [(("text/plain",), {}, "'text/plain'"), ((), {"name": "a"}, "'a'"),
                                    ((None,), {}, "null")]:
            clear_call_log()
            script(MEDIANAMES + ".call_000_ParseName", "parsed")
            self.assertEqual(mime.MediaTypeNames.parse_name(*args, **kwargs), "parsed")
            self.assertEqual(entries(MEDIANAMES), ["%s.call_000_ParseName(%s)" % (MEDIANAMES, shown)])
        with self.assertRaises(TypeError) as cm:
            mime.MediaTypeNames.parse_name(1)
        self.assertIsInstance(cm.exception.args[0], str)  # one overload: the parser's own message

    def test_static_class_cast_methods(self):
        T = mime.DispositionTypeNames
        clear_call_log()
        for arg, shown in ((None, "NoneType"), (1, "int"), (mime.ContentType(), "kavrin.email.mime.ContentType")):
            result = T._cast_to(arg)
            self.assertEqual((result.status, result.value), (0, None))
            result = T._cast_as(arg)
            self.assertEqual((result.status, result.value), (0, None))
            self.assertIs(T._is_assignable(arg), False)
            with self.assertRaises(TypeError) as cm:
                T._reinterpret_obj(arg)
            self.assertEqual(str(cm.exception),
                             "cannot convert from  '%s' to 'kavrin.email.mime.DispositionTypeNames'" % shown)
        self.assertEqual(entries(DISPNAMES), [])
        T._type_of()
        self.assertEqual(entries(DISPNAMES), [DISPNAMES + ".btp_TypeOf()"])

    def test_nested_class_casts_wrap_as_the_class(self):
        obj = write_new("Kavrin.Email.Mime.MediaTypeNames+Image")
        result = mime.MediaTypeNames.Image._cast_to(obj)
        self.assertEqual(result.status, 1)
        self.assertIs(type(result.value), mime.MediaTypeNames.Image)
        self.assertIs(mime.MediaTypeNames.Text._is_assignable(obj), False)
        del obj, result
        self.assertHandlesBack()


class MimeExceptionTests(BindingTestCase):
    def test_attempt_order(self):
        for args, kwargs, line in [((), {}, "ctor_000_MimeException()"),
                                   (("bad",), {}, "ctor_001_MimeException('bad')"),
                                   ((), {"message": "bad"}, "ctor_001_MimeException('bad')"),
                                   ((None,), {}, "ctor_001_MimeException(null)")]:
            clear_call_log()
            obj = mime.MimeException(*args, **kwargs)
            self.assertEqual(entries(MIMEEXC), [MIMEEXC + "." + line])
        with self.assertRaises(TypeError) as cm:
            mime.MimeException(3)
        self.assertEqual(cm.exception.args[0][1], "can't build String from 'int'")
        del obj
        self.assertHandlesBack()


class HeaderCollectionTests(BindingTestCase):
    def test_a_collection_of_strings(self):
        h = mime.HeaderCollection()
        own = [n for n in vars(mime.HeaderCollection) if not n.startswith("_")]
        self.assertEqual(own[:9], ["append", "remove", "clear", "extend", "contains", "count", "copy", "get", "add"])
        h.append("X-A: 1")
        h.extend(["b", "c"])
        self.assertEqual((len(h), h.length), (3, 3))
        self.assertEqual((h[0], h[-1], h[0:2]), ("X-A: 1", "c", ["X-A: 1", "b"]))
        self.assertEqual(list(h), ["X-A: 1", "b", "c"])
        self.assertIs(type(iter(h)), generic._IterWrapper_CBE911FC)
        self.assertTrue("b" in h and h.contains("c") and "z" not in h)
        self.assertEqual((h.count("b"), h + ["z"], h * 2, h.copy()),
                         (1, ["X-A: 1", "b", "c", "z"], ["X-A: 1", "b", "c"] * 2, ["X-A: 1", "b", "c"]))
        h += ["d"]
        h.remove("d")
        self.assertEqual(len(h), 3)
        with self.assertRaises(TypeError):
            h[0] = "x"
        with self.assertRaises(TypeError) as cm:
            h.append(5)
        self.assertEqual(str(cm.exception), "can't build String from 'int'")
        h.clear()
        self.assertEqual(len(h), 0)
        del h, cm
        self.assertHandlesBack()

    def test_constructor_attempts(self):
        other = mime.HeaderCollection()
        for args, line in [((), "ctor_001_HeaderCollection()"), ((None,), "ctor_000_HeaderCollection(null)"),
                           ((other,), "ctor_000_HeaderCollection(#Kavrin.Email.Mime.HeaderCollection)")]:
            clear_call_log()
            mime.HeaderCollection(*args)
            self.assertEqual(entries(HEADERS), [HEADERS + "." + line])
        with self.assertRaises(TypeError) as cm:
            mime.HeaderCollection(mime.ContentType())
        self.assertEqual(cm.exception.args[0][0],
                         "can't build HeaderCollection value from 'kavrin.email.mime.ContentType'")
        del other, args
        self.assertHandlesBack()

    def test_method_overloads(self):
        h, other = mime.HeaderCollection(), mime.HeaderCollection()
        script(HEADERS + ".call_000_HasKeys", "true")
        self.assertIs(h.has_keys(), True)
        clear_call_log()
        for call, line in [
                (lambda: h.get(0), "call_000_Get(0)"),
                (lambda: h.get("Subject"), "call_001_Get('Subject')"),
                (lambda: h.get(name=None), "call_001_Get(null)"),
                (lambda: h.add(other), "call_000_Add(#Kavrin.Email.Mime.HeaderCollection)"),
                (lambda: h.add(None), "call_000_Add(null)"),
                (lambda: h.add("To", "a@b"), "call_001_Add('To','a@b')"),
                (lambda: h.add_("To", "a@b"), "call_000_Add_('To','a@b')"),
                (lambda: h.insert("X", None), "call_000_Insert('X',null)"),
                (lambda: h.set(name="X", value="v"), "call_000_Set('X','v')"),
                (lambda: h.get_key(2), "call_000_GetKey(2)"),
                (lambda: h.get_decoded_value("Subject"), "call_000_GetDecodedValue('Subject')"),
                (lambda: h.has_keys(), "call_000_HasKeys()")]:
            with self.subTest(line=line):
                clear_call_log()
                call()
                self.assertEqual(entries(HEADERS), [HEADERS + "." + line])
        del h, other
        self.assertHandlesBack()

    def test_overload_groups_refuse_what_no_attempt_takes(self):
        h = mime.HeaderCollection()
        clear_call_log()
        with self.assertRaises(TypeError) as cm:
            h.get(True)  # a bool is neither an Int32 nor a string
        self.assertEqual(cm.exception.args[0], ["can't build 'Int32' from 'bool'", "can't build String from 'bool'"])
        with self.assertRaises(TypeError) as cm:
            h.add(1)
        self.assertEqual(cm.exception.args[0][0], "can't build HeaderCollection value from 'int'")
        with self.assertRaises(TypeError) as cm:
            h.get_key("x")
        self.assertIsInstance(cm.exception.args[0], str)
        self.assertEqual(entries(HEADERS), [])
        del h
        self.assertHandlesBack()

    def test_string_array_results(self):
        h = mime.HeaderCollection()
        self.assertIsNone(h.all_keys)
        self.assertIsNone(h.get_values("x"))
        script(HEADERS + ".call_000_GetValues", "v1|v2")
        values = h.get_values("Received")
        self.assertIs(type(values), generic._ArrayWrapper_CBE911FC)
        self.assertEqual(list(values), ["v1", "v2"])
        script(HEADERS + ".get_AllKeys", "To|From")
        self.assertEqual(list(h.all_keys), ["To", "From"])
        del h, values
        self.assertHandlesBack()

    def test_keys_come_as_a_collection_record(self):
        h = mime.HeaderCollection()
        self.assertIsNone(h.keys)
        script(HEADERS + ".get_Keys", "To|From")
        keys = h.keys
        self.assertIs(type(keys), generic._ReadOnlyColWrapper_CBE911FC)
        self.assertEqual(list(keys), ["To", "From"])
        del h, keys
        self.assertHandlesBack()


class HeaderCollectionItemTests(BindingTestCase):
    def setUp(self):
        super().setUp()
        self.h = mime.HeaderCollection()
        fill(self.h, ["h0", "h1", "h2"])
        clear_call_log()

    def tearDown(self):
        del self.h
        self.assertHandlesBack()
        super().tearDown()

    def reads(self):
        return [line.split(".", 1)[1] for line in entries(HEADERS)]

    def test_indices(self):
        for key, item, reads in [(0, "h0", ["btp_SqGetItem(0)"]), (-1, "h2", ["btp_SqGetItem(2)"]),
                                 (True, "h1", ["btp_SqGetItem(1)"])]:
            with self.subTest(key=key):
                clear_call_log()
                self.assertEqual(self.h[key], item)
                self.assertEqual(self.reads(), reads)

    def test_indices_out_of_range(self):
        for key, reads in [(3, ["btp_SqGetItem(3)"]), (-4, ["btp_SqGetItem(-1)"]), (2**31, []), (2**70, [])]:
            with self.subTest(key=key):
                clear_call_log()
                with self.assertRaises(IndexError) as cm:
                    self.h[key]
                if reads:
                    self.assertEqual(str(cm.exception), "list index out of range")
                self.assertEqual(self.reads(), reads)

    def test_slices_are_python_lists(self):
        for key, items, reads in [
                (slice(1, None), ["h1", "h2"], [1, 2]),
                (slice(None, None, -1), ["h2", "h1", "h0"], [2, 1, 0]),
                (slice(5, 9), [], []),
                (slice(None, None, 2), ["h0", "h2"], [0, 2])]:
            with self.subTest(key=key):
                clear_call_log()
                self.assertEqual(self.h[key], items)
                self.assertEqual(self.reads(), ["btp_SqGetItemNoCheck(%d)" % i for i in reads])
        with self.assertRaises(ValueError):
            self.h[::0]

    def test_a_failing_item_gives_no_partial_list(self):
        fail_next(HEADERS + ".btp_SqGetItemNoCheck")
        with self.assertRaises(RuntimeError) as cm:
            self.h[0:2]
        self.assertEqual(str(cm.exception), PROXY_ERROR)
        self.assertEqual(self.reads(), ["btp_SqGetItemNoCheck(0)"])

    def test_other_keys_and_assignment(self):
        for key in (1.0, "a", None):
            with self.subTest(key=key):
                with self.assertRaises(TypeError) as cm:
                    self.h[key]
                self.assertEqual(str(cm.exception),
                                 "list indices must be integers or slices, not %s" % type(key).__name__)
        with self.assertRaises(TypeError):
            self.h[0] = "x"
        with self.assertRaises(TypeError):
            del self.h[0]
        self.assertEqual(self.reads(), [])
        self.assertEqual(self.h[0:3], ["h0", "h1", "h2"])


class MimeHeaderTests(BindingTestCase):
    def test_constructor_and_members(self):
        header = mime.MimeHeader("Subject", "hello")
        self.assertEqual(entries(HEADER), [HEADER + ".ctor_000_MimeHeader('Subject','hello')"])
        mime.MimeHeader(name=None, value=None)
        with self.assertRaises(TypeError) as cm:
            mime.MimeHeader("Subject")
        self.assertIsInstance(cm.exception.args[0], str)  # the parser's own message, not a list
        self.assertIsNone(header.clone())
        script(HEADER + ".call_000_Clone", "new")
        self.assertIs(type(header.clone()), mime.MimeHeader)
        script(HEADER + ".get_RawContent", "raw")
        self.assertEqual(header.raw_content, "raw")
        for name in ("name", "raw_content"):
            with self.assertRaises(AttributeError):
                setattr(header, name, "x")
        del header
        self.assertHandlesBack()


class TrackingStringDictionaryTests(BindingTestCase):
    def test_methods(self):
        params = tracking_dictionary()
        clear_call_log()
        self.assertIs(params.contains_key("charset"), False)
        params.add("charset", "utf-8")
        params.remove(key=None)
        params.clear()
        self.assertEqual(entries(TRACKING), [TRACKING + ".call_000_ContainsKey('charset')",
                                             TRACKING + ".call_000_Add('charset','utf-8')",
                                             TRACKING + ".call_000_Remove(null)", TRACKING + ".call_000_Clear()"])
        with self.assertRaises(TypeError):
            len(params)
        del params
        self.assertHandlesBack()

    def test_keys(self):
        params = tracking_dictionary()
        # a fresh object's list: empty, the same .NET list on every read
        self.assertEqual(len(params.keys), 0)
        script(TRACKING + ".get_Keys", "charset|name")
        keys = params.keys
        self.assertIs(type(keys), generic._ListWrapper_CBE911FC)
        self.assertEqual(list(keys), ["charset", "name"])
        del params, keys
        self.assertHandlesBack()


# ---- a fresh process with an entry of a generic host that HeaderCollection uses missing ----

UNUSABLE_SCRIPT = r"""
import kavrin.email as email
for action in (lambda: email.mime.HeaderCollection(), lambda: email.mime.MimeHeader("a", "b")):
    try:
        action()
        print("ok")
    except TypeError as e:
        print("TypeError|%s|%s" % (e, e.__cause__))
"""


class UnusableHeaderCollectionTests(unittest.TestCase):
    def test_a_missing_generic_entry_makes_the_collection_unusable(self):
        icol = "Kavrin.WrpGen.Generic.SiApiCntCollection_CBE911FC"
        result = run_python(UNUSABLE_SCRIPT, env=clean_env(
            KAVRIN_STANDIN_REFUSE="%s::SqLength=%d" % (icol, REFUSED_STATUS)))
        self.assertEqual(result.returncode, 0, result)
        # the referenced type's message is the cause
        self.assertEqual(result.stdout.splitlines(), [
            "TypeError|one or more refereced type is not initialized|" + MISSING % (icol, "SqLength", REFUSED_STATUS),
            "ok"])


if __name__ == "__main__":
    unittest.main()
