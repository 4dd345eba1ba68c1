"""The attachment family, the alternate views and the linked resources of
kavrin.email through their generated bindings and the stand-in interop
classes, whose entries log "<interop class>.<entry>(<decoded arguments>)"."""
import gc
import io
import os
import sys
import tempfile
import unittest

import kavrin.email as email
from kavrin.email import mime

import support
from support import (BindingTestCase, CASES_HEAD, MISSING, NO_CONSTRUCTOR, PROXY_ERROR, REFUSED_STATUS, call_log,
                     clean_env, clear_call_log, entries, fail_next, run_python, script, write_new)

_interop = email._wrpgen._interop
_generic = email._wrpgen._generic
DISPOSABLE = _interop._IDisposableWrapper
LIST_MARKERS = {_interop._IterableWrapper, _interop._IListWrapper, _interop._IColWrapper, DISPOSABLE}

BASE = "WrpCs_Attachme_C6F55D9A"
ATT = "WrpCs_Attachme_C3139974"
REF = "WrpCs_Referenc_A0A95DD5"
IATT = "WrpCs_IAttachm_1246E51D"
VIEW = "WrpCs_Alternat_CF27EED4"
VIEW_ARGS = "WrpCs_Alternat_B6FF0AB9"
RES = "WrpCs_LinkedRe_69161880"
RES_COL = "WrpCs_LinkedRe_F747C83C"
RES_ARGS = "WrpCs_LinkedRe_90610C89"
STREAM = "#Kavrin.WrpGen.Testing.PyRawIoStream"
CT = "#Kavrin.Email.Mime.ContentType"
TE = mime.TransferEncoding


def count_errors(n, given):
    return "function takes at most %d argument%s (%d given)" % (n, "" if n == 1 else "s", given)


class ShapeTests(BindingTestCase):
    def test_types_bases_and_markers(self):
        # type, base, interface markers (None: not set), context manager
        cases = [
            (email.AttachmentBase, object, {DISPOSABLE}, True),
            (email.Attachment, email.AttachmentBase,
             {email.IPreferredTextEncodingProvider, email.IAttachment, DISPOSABLE}, True),
            (email.ReferenceAttachment, email.Attachment,
             {email.IPreferredTextEncodingProvider, email.IAttachment, DISPOSABLE}, True),
            (email.AttachmentCollection, object, LIST_MARKERS | {_generic._IColWrapper_C3139974}, True),
            (email.IAttachment, object, None, False),
            (email.AlternateView, email.AttachmentBase, {DISPOSABLE}, True),
            (email.AlternateViewCollection, object, LIST_MARKERS, True),
            (email.AlternateViewRemovedEventArgs, object, None, False),
            (email.LinkedResource, email.AttachmentBase, {DISPOSABLE}, True),
            (email.LinkedResourceCollection, object, LIST_MARKERS, True),
            (email.LinkedResourceRemovedEventArgs, object, None, False),
        ]
        for T, base, markers, disposable in cases:
            with self.subTest(T.__name__):
                self.assertEqual(T.__module__, "kavrin.email")
                self.assertIs(T.__base__, base)
                if markers is None:
                    self.assertNotIn("_additional_interfaces", vars(T))
                    self.assertNotIn("_implicit_interfaces", vars(T))
                else:
                    self.assertEqual(set(vars(T)["_additional_interfaces"]), markers)
                    self.assertEqual(set(vars(T)["_implicit_interfaces"]), markers)
                self.assertIsNone(vars(T)["_kavrin_clr_castable_obj"])
                self.assertIsNone(vars(T)["_kavrin_clr_host"])
                self.assertEqual(hasattr(T, "__enter__"), disposable)
                with self.assertRaises(TypeError):
                    class Sub(T):
                        pass

    def test_registered_under_dotnet_names(self):
        for name in ["AttachmentBase", "Attachment", "ReferenceAttachment", "AttachmentCollection", "AlternateView",
                     "AlternateViewCollection", "AlternateViewRemovedEventArgs", "LinkedResource",
                     "LinkedResourceCollection", "LinkedResourceRemovedEventArgs"]:
            with self.subTest(name):
                obj = write_new("Kavrin.Email." + name)
                self.assertIs(type(obj), getattr(email, name))
                self.assertEqual(repr(obj), "Kavrin.Email." + name)
        del obj
        self.assertHandlesBack()

    def test_types_without_constructor(self):
        for T in (email.AttachmentBase, email.AttachmentCollection, email.IAttachment, email.AlternateViewCollection,
                  email.LinkedResourceCollection):
            with self.subTest(T.__name__):
                with self.assertRaises(TypeError) as cm:
                    T()
                self.assertEqual(str(cm.exception), NO_CONSTRUCTOR)
        self.assertEqual(call_log(), [])


class ConstructorTests(BindingTestCase):
    def test_attachment_attempts(self):
        b = io.BytesIO(b"data")
        ct = mime.ContentType("text/plain")
        cases = [
            (("a.txt",), {}, "ctor_000_Attachment('a.txt')"),
            ((None,), {}, "ctor_000_Attachment(null)"),
            (("a.txt", "text/plain"), {}, "ctor_001_Attachment('a.txt','text/plain')"),
            # None passes the string converter: the first two-argument attempt takes it
            (("a.txt", None), {}, "ctor_001_Attachment('a.txt',null)"),
            ((), {"file_name": "a.txt", "media_type": "m"}, "ctor_001_Attachment('a.txt','m')"),
            (("a.txt", ct), {}, "ctor_002_Attachment('a.txt',%s)" % CT),
            # the keywords select the attempt: not the first two-argument one
            ((), {"file_name": "a.txt", "content_type": ct}, "ctor_002_Attachment('a.txt',%s)" % CT),
            ((), {"file_name": "a.txt", "content_type": None}, "ctor_002_Attachment('a.txt',null)"),
            ((b, "n"), {}, "ctor_003_Attachment(%s,'n')" % STREAM),
            ((None, None, None), {}, "ctor_004_Attachment(null,null,null)"),
            ((b, "n", "m"), {}, "ctor_004_Attachment(%s,'n','m')" % STREAM),
            ((), {"content_stream": b, "name": "n"}, "ctor_003_Attachment(%s,'n')" % STREAM),
            # a content type is no str: attempts 0 to 4 fail, 5 takes it
            ((b, ct), {}, "ctor_005_Attachment(%s,%s)" % (STREAM, CT)),
            ((), {"content_stream": b, "content_type": None}, "ctor_005_Attachment(%s,null)" % STREAM),
        ]
        for i, (args, kwargs, shown) in enumerate(cases):
            with self.subTest(i=i, shown=shown):
                clear_call_log()
                a = email.Attachment(*args, **kwargs)
                self.assertEqual(entries(ATT), [ATT + "." + shown])
        del a, ct, cases, args, kwargs
        self.assertHandlesBack()

    def test_attachment_no_attempt_parses(self):
        with self.assertRaises(TypeError) as cm:
            email.Attachment("a", "b", "c")
        # attempts 0 to 3 and 5 refuse the count, 4 the str where a stream goes
        self.assertEqual(cm.exception.args[0], [count_errors(1, 3), count_errors(2, 3), count_errors(2, 3),
                                                count_errors(2, 3), "can't build Stream from 'str'",
                                                count_errors(2, 3)])
        with self.assertRaises(TypeError) as cm:
            email.Attachment()
        self.assertEqual(len(cm.exception.args[0]), 6)
        with self.assertRaises(TypeError) as cm:
            email.Attachment(file_name="a", name="n")  # a keyword list no attempt has
        self.assertEqual(len(cm.exception.args[0]), 6)
        with self.assertRaises(TypeError) as cm:
            email.Attachment("a", 5)
        self.assertEqual(cm.exception.args[0][2], "can't build ContentType value from 'int'")
        self.assertEqual(entries(ATT), [])
        self.assertHandlesBack()

    def test_reference_attachment_attempts(self):
        for args, kwargs, shown in [((), {}, "ctor_000_ReferenceAttachment()"),
                                    (("http://x",), {}, "ctor_001_ReferenceAttachment('http://x')"),
                                    ((), {"uri": None}, "ctor_001_ReferenceAttachment(null)")]:
            with self.subTest(args=args, kwargs=kwargs):
                clear_call_log()
                email.ReferenceAttachment(*args, **kwargs)
                self.assertEqual(entries(REF), [REF + "." + shown])
        with self.assertRaises(TypeError) as cm:
            email.ReferenceAttachment(5)
        self.assertEqual(cm.exception.args[0], ["function takes at most 0 arguments (1 given)",
                                                "can't build String from 'int'", "can't build String from 'int'"])
        self.assertHandlesBack()

    def test_view_and_resource_attempts(self):
        b = io.BytesIO(b"data")
        ct = mime.ContentType("text/html")
        for T, cls, name in [(email.AlternateView, VIEW, "AlternateView"),
                             (email.LinkedResource, RES, "LinkedResource")]:
            cases = [
                (("f",), {}, "ctor_000_%s('f')"),
                ((None,), {}, "ctor_000_%s(null)"),  # never the stream attempt
                (("f", "m"), {}, "ctor_001_%s('f','m')"),
                (("f", ct), {}, "ctor_002_%s('f'," + CT + ")"),
                ((), {"file_name": "f", "content_type": None}, "ctor_002_%s('f',null)"),
                ((b,), {}, "ctor_003_%s(" + STREAM + ")"),
                ((b, "m"), {}, "ctor_004_%s(" + STREAM + ",'m')"),
                ((), {"content_stream": b, "media_type": None}, "ctor_004_%s(" + STREAM + ",null)"),
                ((b, ct), {}, "ctor_005_%s(" + STREAM + "," + CT + ")"),
                ((), {"content_stream": b, "content_type": ct}, "ctor_005_%s(" + STREAM + "," + CT + ")"),
            ]
            for i, (args, kwargs, shown) in enumerate(cases):
                with self.subTest(name, i=i, shown=shown):
                    clear_call_log()
                    obj = T(*args, **kwargs)
                    self.assertIs(type(obj), T)
                    self.assertEqual(entries(cls), [cls + "." + shown % name])
            with self.subTest(name, case="no attempt"):
                with self.assertRaises(TypeError) as cm:
                    T("f", 5)
                self.assertEqual(cm.exception.args[0], [count_errors(1, 2), "can't build String from 'int'",
                                                        "can't build ContentType value from 'int'", count_errors(1, 2),
                                                        "can't build Stream from 'str'", "can't build Stream from 'str'"])
        del obj, ct, cases, args, kwargs
        self.assertHandlesBack()

    def test_dotnet_failure_fails_the_construction(self):
        fail_next("%s.ctor_000_Attachment" % ATT)
        with self.assertRaises(RuntimeError) as cm:
            email.Attachment("a")
        self.assertEqual(str(cm.exception), PROXY_ERROR)
        self.assertHandlesBack()


class FactoryTests(BindingTestCase):
    def test_factories_dispatch_and_wrap_their_result(self):
        ct = mime.ContentType("text/plain")
        cases = [
            (email.Attachment.create_attachment_from_string, ATT, email.Attachment,
             [(("c", "n"), "call_000_CreateAttachmentFromString('c','n')"),
              (("c", "n", "utf-8", "text/plain"), "call_001_CreateAttachmentFromString('c','n','utf-8','text/plain')"),
              (("c", ct), "call_002_CreateAttachmentFromString('c',%s)" % CT)],
             ("c",), 3),
            (email.AlternateView.create_alternate_view_from_string, VIEW, email.AlternateView,
             [(("c",), "call_000_CreateAlternateViewFromString('c')"),
              (("c", "e", "m"), "call_001_CreateAlternateViewFromString('c','e','m')"),
              (("c", ct), "call_002_CreateAlternateViewFromString('c',%s)" % CT),
              (("c", None), "call_002_CreateAlternateViewFromString('c',null)"),
              (("c", ct, TE.BASE64), "call_003_CreateAlternateViewFromString('c',%s,1)" % CT)],
             ("c", 1), 4),
            (email.LinkedResource.create_linked_resource_from_string, RES, email.LinkedResource,
             [(("c",), "call_000_CreateLinkedResourceFromString('c')"),
              (("c", "e", "m"), "call_001_CreateLinkedResourceFromString('c','e','m')"),
              (("c", ct), "call_002_CreateLinkedResourceFromString('c',%s)" % CT)],
             ("c", 1), 3),
        ]
        for factory, cls, T, calls, refused, count in cases:
            for args, shown in calls:
                with self.subTest(T.__name__, shown=shown):
                    clear_call_log()
                    entry = shown.split("(")[0]
                    script("%s.%s" % (cls, entry), "new")
                    made = factory(*args)
                    self.assertIs(type(made), T)
                    self.assertEqual(entries(cls), [cls + "." + shown])
                    script("%s.%s" % (cls, entry), "(null)")
                    self.assertIsNone(factory(*args))
            with self.subTest(T.__name__, refused=refused):
                with self.assertRaises(TypeError) as cm:
                    factory(*refused)
                self.assertEqual(len(cm.exception.args[0]), count)
        del made, ct, cases, calls, args
        self.assertHandlesBack()

    def test_transfer_encoding_attempt_of_the_view_factory(self):
        create_view = email.AlternateView.create_alternate_view_from_string
        ct = mime.ContentType("text/plain")
        # the keyword is one word
        create_view(content="c", content_type=ct, transferencoding=TE.QUOTED_PRINTABLE)
        self.assertEqual(entries(VIEW), [VIEW + ".call_003_CreateAlternateViewFromString('c',%s,0)" % CT])
        clear_call_log()
        with self.assertRaises(TypeError) as cm:
            create_view(content="c", content_type=ct, transfer_encoding=TE.BASE64)
        self.assertEqual(len(cm.exception.args[0]), 4)
        with self.assertRaises(TypeError) as cm:
            create_view("c", ct, 1)  # a plain int is no TransferEncoding
        self.assertEqual(len(cm.exception.args[0]), 4)
        self.assertEqual(cm.exception.args[0][3], "can't build TransferEncoding value from 'int'")
        with self.assertRaises(TypeError) as cm:
            create_view("c", 5, TE.BASE64)
        self.assertEqual(cm.exception.args[0][3], "can't build ContentType value from 'int'")
        # the linked resource's factory has no such attempt
        with self.assertRaises(TypeError) as cm:
            email.LinkedResource.create_linked_resource_from_string("c", ct, TE.BASE64)
        self.assertEqual(len(cm.exception.args[0]), 3)
        self.assertEqual(entries(VIEW, RES), [])
        del ct, cm
        self.assertHandlesBack()


class PropertyTests(BindingTestCase):
    def test_string_properties_round_trip(self):
        cases = [
            (email.Attachment("a"), ["content_id", "name", "name_encoding", "preferred_text_encoding"]),
            (email.ReferenceAttachment(), ["uri", "name", "content_id"]),
            (email.AlternateView("v"), ["base_uri", "content_id"]),
            (email.LinkedResource("r"), ["content_link", "content_id"]),
        ]
        for obj, names in cases:
            for name in names:
                with self.subTest(type(obj).__name__, name=name):
                    setattr(obj, name, "value of " + name)
                    self.assertEqual(getattr(obj, name), "value of " + name)
                    with self.assertRaises(TypeError) as cm:
                        setattr(obj, name, 5)
                    self.assertEqual(str(cm.exception), "can't build String from 'int'")
                    self.assertEqual(getattr(obj, name), "value of " + name)
                    with self.assertRaises(AttributeError):
                        delattr(obj, name)
                    self.assertEqual(getattr(obj, name), "value of " + name)
                    setattr(obj, name, None)
                    self.assertIsNone(getattr(obj, name))

    def test_boolean_properties_are_read_only(self):
        a = email.Attachment("a")
        for name, entry in [("is_tnef", "get_IsTnef"), ("is_embedded_message", "get_IsEmbeddedMessage"),
                            ("is_uri", "get_IsUri")]:
            with self.subTest(name):
                self.assertIs(getattr(a, name), False)
                script("%s.%s" % (ATT, entry), "true")
                self.assertIs(getattr(a, name), True)
                with self.assertRaises(AttributeError):
                    setattr(a, name, True)

    def test_other_read_only_properties(self):
        v = email.AlternateView("v")
        args = email.AlternateViewRemovedEventArgs(v)
        for obj, name in [(v, "linked_resources"), (args, "alternate_view"),
                          (email.LinkedResourceRemovedEventArgs(None), "list_content_id")]:
            with self.subTest(name):
                with self.assertRaises(AttributeError):
                    setattr(obj, name, None)

    def test_enumeration_properties(self):
        r = email.ReferenceAttachment()
        for name, E in [("permission_type", email.AttachmentPermissionType),
                        ("provider_type", email.AttachmentProviderType)]:
            with self.subTest(name):
                member = list(E)[-1]
                setattr(r, name, member)
                self.assertIs(getattr(r, name), member)
                with self.assertRaises(TypeError) as cm:
                    setattr(r, name, int(list(E)[0]))
                self.assertEqual(str(cm.exception), "can't build %s value from 'int'" % E.__name__)
                self.assertIs(getattr(r, name), member)

    def test_content_stream(self):
        a = email.Attachment("a")
        self.assertIsNone(a.content_stream)
        b = io.BytesIO(b"payload")
        a.content_stream = b
        self.assertIs(a.content_stream, b)  # a Python stream comes back as itself
        with self.assertRaises(TypeError) as cm:
            a.content_stream = "not a stream"
        self.assertEqual(str(cm.exception), "can't build Stream from 'str'")
        self.assertIs(a.content_stream, b)
        a.content_stream = None
        self.assertIsNone(a.content_stream)

    # the stream that the setter keeps has no Python reference left
    KEPT_STREAM = r"""
import gc, io
from kavrin.email import Attachment
a = Attachment(io.BytesIO(b"abc"), "n.txt")
a.content_stream = io.BytesIO(b"x")
gc.collect()
others = [io.BytesIO(b"other") for _ in range(1000)]
print(a.content_stream.getvalue(), a.content_stream.getvalue())
"""

    def test_kept_stream_outlives_its_last_python_reference(self):
        result = run_python(self.KEPT_STREAM)
        self.assertEqual(result.returncode, 0, result)
        self.assertEqual(result.stdout.split(), ["b'x'", "b'x'"])

    def test_kept_stream_is_let_go(self):
        # .NET holds one reference while it keeps the stream, and gives it
        # back when the stream is replaced, the owner disposed or collected
        for let_go in ("replaced", "disposed", "collected"):
            with self.subTest(let_go):
                b = io.BytesIO(b"payload")
                before = sys.getrefcount(b)
                a = email.Attachment("a")
                a.content_stream = b
                a.content_stream = b
                self.assertEqual(sys.getrefcount(b), before + 1)
                if let_go == "replaced":
                    a.content_stream = io.BytesIO()
                elif let_go == "disposed":
                    with a:
                        pass
                    self.assertIsNone(a.content_stream)
                else:
                    del a
                    gc.collect()
                    support.collect_dotnet_garbage()
                self.assertEqual(sys.getrefcount(b), before)
                self.assertEqual(b.getvalue(), b"payload")
        self.assertHandlesBack()

    MAKERS = [lambda: email.Attachment("a"), lambda: email.AlternateView("v"), lambda: email.LinkedResource("r")]

    def test_content_type_round_trip(self):
        # the members of AttachmentBase, on each derived type
        ct = mime.ContentType("text/plain")
        for i, make in enumerate(self.MAKERS):
            with self.subTest(i=i):
                obj = make()
                self.assertIsNone(obj.content_type)
                clear_call_log()
                obj.content_type = ct
                self.assertEqual(entries(BASE, ATT, VIEW, RES), [BASE + ".set_ContentType(%s)" % CT])
                got = obj.content_type
                self.assertIs(type(got), mime.ContentType)
                self.assertEqual(got, ct)  # the same .NET object
                for value, shown in [("text/html", "str"), (obj, "kavrin.email." + type(obj).__name__)]:
                    with self.assertRaises(TypeError) as cm:
                        obj.content_type = value
                    self.assertEqual(str(cm.exception), "can't build ContentType value from '%s'" % shown)
                with self.assertRaises(AttributeError):
                    del obj.content_type
                self.assertEqual(obj.content_type, ct)
                obj.content_type = None
                self.assertIsNone(obj.content_type)
        del ct, obj, got, value, cm
        self.assertHandlesBack()

    def test_transfer_encoding_round_trip(self):
        for i, make in enumerate(self.MAKERS):
            with self.subTest(i=i):
                obj = make()
                self.assertIs(type(obj.transfer_encoding), TE)
                for member in (TE.BASE64, TE.UNKNOWN, TE.BIN_HEX):
                    clear_call_log()
                    obj.transfer_encoding = member
                    self.assertEqual(entries(BASE, ATT, VIEW, RES), [BASE + ".set_TransferEncoding(%d)" % member])
                    self.assertIs(obj.transfer_encoding, member)
                for value in (1, None):  # only a member of the enumeration
                    with self.assertRaises(TypeError) as cm:
                        obj.transfer_encoding = value
                    self.assertEqual(str(cm.exception),
                                     "can't build TransferEncoding value from '%s'" % type(value).__name__)
                self.assertIs(obj.transfer_encoding, TE.BIN_HEX)
                script(BASE + ".get_TransferEncoding", "5")
                self.assertIs(obj.transfer_encoding, TE.UU_ENCODE)
        del obj
        self.assertHandlesBack()

    def test_read_only_results_of_mime_types(self):
        # (object, property, entry, result type)
        cases = [
            (email.Attachment("a"), "headers", BASE + ".get_Headers", mime.HeaderCollection),
            (email.AlternateView("v"), "headers", BASE + ".get_Headers", mime.HeaderCollection),
            (email.LinkedResource("r"), "headers", BASE + ".get_Headers", mime.HeaderCollection),
            (email.Attachment("a"), "content_disposition", ATT + ".get_ContentDisposition", mime.ContentDisposition),
            (email.LinkedResource("r"), "content_disposition", RES + ".get_ContentDisposition",
             mime.ContentDisposition),
        ]
        for i, (obj, name, entry, T) in enumerate(cases):
            with self.subTest(i=i, name=name):
                script(entry, "(null)")
                self.assertIsNone(getattr(obj, name))  # a null handle
                script(entry, "new")
                clear_call_log()
                got = getattr(obj, name)
                self.assertIs(type(got), T)
                self.assertEqual(call_log(), [entry + "()"])
                self.assertIsNot(getattr(obj, name), got)
                with self.assertRaises(AttributeError):
                    setattr(obj, name, got)
        self.assertFalse(hasattr(email.AlternateView("v"), "content_disposition"))
        del cases, obj, got
        self.assertHandlesBack()

    def test_linked_resources_of_a_view(self):
        v = email.AlternateView("v")
        self.assertIs(type(v.linked_resources), email.LinkedResourceCollection)

    def test_dotnet_failure_in_a_getter(self):
        a = email.Attachment("a")
        fail_next("%s.get_Name" % ATT)
        with self.assertRaises(RuntimeError) as cm:
            a.name
        self.assertEqual(str(cm.exception), PROXY_ERROR)


class SaveTests(BindingTestCase):
    def test_save_attempts_of_the_base_and_the_interface(self):
        a = email.Attachment("a")
        i = email.IAttachment._cast_as(a).value
        self.assertIs(type(i), email.IAttachment)
        b = io.BytesIO()
        cases = [
            # the base tries the stream first, the interface the file name first
            (a, "x.bin", BASE + ".call_001_Save('x.bin')"),
            (a, b, BASE + ".call_000_Save(%s)" % STREAM),
            (a, None, BASE + ".call_000_Save(null)"),
            (i, "x.bin", IATT + ".call_000_Save('x.bin')"),
            (i, b, IATT + ".call_001_Save(%s)" % STREAM),
            (i, None, IATT + ".call_000_Save(null)"),
        ]
        for obj, arg, shown in cases:
            with self.subTest(type(obj).__name__, arg=arg):
                clear_call_log()
                self.assertIsNone(obj.save(arg))
                self.assertEqual(entries(BASE, IATT), [shown])
        with self.assertRaises(TypeError) as cm:
            a.save(5)
        self.assertEqual(cm.exception.args[0], ["can't build Stream from 'int'", "can't build String from 'int'"])

    def test_interface_reinterpret_refused(self):
        with self.assertRaises(TypeError) as cm:
            email.IAttachment._reinterpret_obj(email.Attachment("a"))
        self.assertEqual(str(cm.exception), "cannot convert from  'kavrin.email.Attachment' to 'kavrin.email.IAttachment'")


class DisposalTests(BindingTestCase):
    def test_with_disposes_the_dotnet_object(self):
        objects = [email.Attachment("a"), email.ReferenceAttachment(), email.AlternateView("v"),
                   email.LinkedResource("r"), write_new("Kavrin.Email.AttachmentCollection"),
                   write_new("Kavrin.Email.AlternateViewCollection"), write_new("Kavrin.Email.LinkedResourceCollection")]
        for obj in objects:
            name = "Kavrin.Email." + type(obj).__name__
            with self.subTest(name):
                clear_call_log()
                with obj as entered:
                    self.assertIs(entered, obj)
                    self.assertEqual([l for l in call_log() if l.endswith("Dispose()")], [])
                self.assertEqual([l for l in call_log() if l.endswith("Dispose()")], [name + ".Dispose()"])
                clear_call_log()
                with self.assertRaises(KeyError):  # the exception is not suppressed
                    with obj:
                        raise KeyError("x")
                self.assertEqual([l for l in call_log() if l.endswith("Dispose()")], [name + ".Dispose()"])
        del objects, obj, entered
        self.assertHandlesBack()


class CollectionTests(BindingTestCase):
    CASES = [
        ("AttachmentCollection", email.Attachment, lambda: email.Attachment("a")),
        ("AlternateViewCollection", email.AlternateView, lambda: email.AlternateView("v")),
        ("LinkedResourceCollection", email.LinkedResource, lambda: email.LinkedResource("r")),
    ]

    def test_lists_of_their_element_type(self):
        for name, T, make in self.CASES:
            with self.subTest(name):
                col = write_new("Kavrin.Email." + name)
                self.assertEqual(len(col), 0)
                first, second = make(), make()
                col.append(first)
                col.extend([second])
                col += [make()]
                self.assertEqual(len(col), 3)
                self.assertEqual(col.length, 3)
                self.assertIs(type(col[0]), T)
                self.assertEqual(col[0], first)
                self.assertIn(second, col)
                self.assertEqual([type(x) for x in col], [T] * 3)
                self.assertEqual(len(col[1:]), 2)
                del col[0]
                self.assertEqual(col[0], second)
                with self.assertRaises(TypeError) as cm:
                    col.append("x")
                self.assertEqual(str(cm.exception), "can't build %s value from 'str'" % T.__name__)
                with self.assertRaises(TypeError):
                    col[0] = 5
                self.assertEqual(len(col), 2)
                self.assertEqual(col[0], second)
                col.clear()
                self.assertEqual(len(col), 0)
        del col, first, second
        self.assertHandlesBack()

    def test_reference_attachment_item_reads_back_as_attachment(self):
        col = write_new("Kavrin.Email.AttachmentCollection")
        col.append(email.ReferenceAttachment())
        self.assertIs(type(col[0]), email.Attachment)
        with self.assertRaises(TypeError) as cm:
            col.append(email.AlternateView("v"))
        self.assertEqual(str(cm.exception), "can't build Attachment value from 'kavrin.email.AlternateView'")
        self.assertEqual(len(col), 1)

    def test_remove_at(self):
        col = write_new("Kavrin.Email.LinkedResourceCollection")
        self.assertIsNone(col.remove_at(0, True))
        self.assertIsNone(col.remove_at(index=2, remove_html_link=False))
        self.assertEqual(entries(RES_COL), [RES_COL + ".call_000_RemoveAt(0,true)",
                                            RES_COL + ".call_000_RemoveAt(2,false)"])
        with self.assertRaises(TypeError):
            col.remove_at(0)  # the flag is required
        with self.assertRaises(TypeError) as cm:
            col.remove_at(0, 1)
        self.assertEqual(str(cm.exception), "can't build bool from 'int'")
        with self.assertRaises(OverflowError):
            col.remove_at(2 ** 31, True)
        self.assertEqual(len(entries(RES_COL)), 2)


class EventArgsTests(BindingTestCase):
    def test_alternate_view_removed(self):
        v = email.AlternateView("v")
        clear_call_log()
        args = email.AlternateViewRemovedEventArgs(v)
        email.AlternateViewRemovedEventArgs(av=None)
        self.assertEqual(entries(VIEW_ARGS), [VIEW_ARGS + ".ctor_000_AlternateViewRemovedEventArgs(#Kavrin.Email.AlternateView)",
                                              VIEW_ARGS + ".ctor_000_AlternateViewRemovedEventArgs(null)"])
        with self.assertRaises(TypeError) as cm:
            email.AlternateViewRemovedEventArgs("x")
        self.assertEqual(str(cm.exception), "can't build AlternateView value from 'str'")
        self.assertIsNone(args.alternate_view)
        script(VIEW_ARGS + ".get_AlternateView", "new")
        first = args.alternate_view
        script(VIEW_ARGS + ".get_AlternateView", "new")
        self.assertIs(type(first), email.AlternateView)
        self.assertIsNot(args.alternate_view, first)
        del v, args, first
        self.assertHandlesBack()

    def test_linked_resource_removed(self):
        cases = [((["id1", "id2"],), {}, "<python kind 2>"), ((("id1",),), {}, "<python kind 3>"),
                 ((), {"list": None}, "null")]
        for args, kwargs, shown in cases:
            with self.subTest(args=args, kwargs=kwargs):
                clear_call_log()
                e = email.LinkedResourceRemovedEventArgs(*args, **kwargs)
                self.assertEqual(entries(RES_ARGS), [RES_ARGS + ".ctor_000_LinkedResourceRemovedEventArgs(%s)" % shown])
        # the .NET list of content ids, as the generic List of String
        ids = e.list_content_id
        self.assertIs(type(ids), email._wrpgen._generic._ListWrapper_CBE911FC)
        self.assertEqual(len(ids), 0)
        with self.assertRaises(TypeError) as cm:
            email.LinkedResourceRemovedEventArgs(5)
        self.assertEqual(str(cm.exception), "can't build List value from 'int'")


# ---- a fresh process with an interop entry missing ---------------------------------

VALIDITY_SCRIPT = r"""
import io, sys
import kavrin.email as email

cases = [
    ("base", lambda: email.AttachmentBase._type_of()),
    ("attachment", lambda: email.Attachment("a")),
    ("factory", lambda: email.Attachment.create_attachment_from_string(1, 2, 3, 4, 5)),
    ("view", lambda: email.AlternateView("a")),
    ("reference", lambda: email.ReferenceAttachment()),
    ("linked resource", lambda: email.LinkedResource("r")),
]
for name, action in cases:
    print("CASE|%%s|%%s" %% (name, outcome(action)))
"""


class MissingEntryTests(unittest.TestCase):
    def run_case(self, refuse):
        result = run_python(CASES_HEAD + VALIDITY_SCRIPT % {}, env=clean_env(KAVRIN_STANDIN_REFUSE=refuse))
        self.assertEqual(result.returncode, 0, result)
        return dict(l.split("|", 2)[1:] for l in result.stdout.splitlines() if l.startswith("CASE|"))

    def test_an_unusable_base_makes_its_derived_types_unusable(self):
        base = "WrpNs_Kavrin.WrpNs_Email." + BASE
        # a string entry, and the last entry before the cast entries
        for entry in ("set_ContentId", "set_TransferEncoding"):
            with self.subTest(entry):
                cases = self.run_case("%s::%s=%d" % (base, entry, REFUSED_STATUS))
                own = MISSING % (base, entry, REFUSED_STATUS)
                self.assertEqual(cases["base"], "TypeError|%s|None" % own)
                chained = "TypeError|one or more refereced type is not initialized|%s" % own
                for name in ("attachment", "factory", "view", "reference", "linked resource"):
                    self.assertEqual(cases[name], chained, name)

    def test_the_duplicate_reference_attempt_is_still_resolved(self):
        ref = "WrpNs_Kavrin.WrpNs_Email." + REF
        cases = self.run_case("%s::ctor_002_ReferenceAttachment=%d" % (ref, REFUSED_STATUS))
        self.assertEqual(cases["reference"],
                         "TypeError|%s|None" % (MISSING % (ref, "ctor_002_ReferenceAttachment", REFUSED_STATUS)))
        self.assertEqual(cases["attachment"], "ok")


if __name__ == "__main__":
    unittest.main()
