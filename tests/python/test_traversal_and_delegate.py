"""kavrin.email.exceptions (the traversal settings, exceptions and failure
kinds), kavrin.email.common.delegate (ItemCallbackArgs) and the message
summary base MessageInfoBase of kavrin.email.clients, through their
generated bindings and the stand-in interop classes, which log
"<interop class>.<entry>(<decoded arguments>)"."""
import datetime
import enum
import sys
import unittest

import kavrin.email as email

from support import (CAST_METHODS, Dispatch, MISSING, NO_CONSTRUCTOR, PROXY_ERROR, REFERENCED, REFUSED_STATUS,
                     call_log, clear_call_log, fail_next, missing, own_names, refused_outcomes, script, write_new)


exc = email.exceptions
delegate = email.common.delegate
clients = email.clients
MANAGER, DISPOSED, CANCELED = "WrpCs_Exceptio_EC110BB0", "WrpCs_ObjectDi_4949D61E", "WrpCs_Operatio_059C513F"
TRAVERSAL, KIND = "WrpCs_Traversa_2C251C0A", "WrpCs_Traversa_701A6FDD"
ARGS = "WrpCs_ItemCall_93C7DE91"
BASE = "WrpCs_MessageI_1E0C8A1B"


class ExceptionsModuleTests(Dispatch):
    def test_contents_and_enumerations(self):
        self.assertEqual([n for n in vars(exc) if not n.startswith("__")], [
            "FailureItem", "FailureType", "ExceptionManager", "ObjectDisposedException",
            "OperationCanceledException", "TraversalFailureKind", "TraversalKavrinException"])
        self.assertNotIn("kavrin.email.exceptions", sys.modules)
        for name, members in (("FailureItem", [("NONE", 0), ("FOLDER", 1), ("MESSAGE", 2), ("ATTACHMENT", 3),
                                               ("RECIPIENT", 4), ("PROPERTY", 5)]),
                              ("FailureType", [("REFERENCE_LOST", 0), ("DATA_CORRUPTED", 1), ("FILE_CORRUPTED", 2),
                                               ("FILE_HEADER_CORRUPTED", 3), ("UNKNOWN", 4)])):
            cls = getattr(exc, name)
            self.assertTrue(issubclass(cls, enum.IntEnum))
            self.assertEqual([(m.name, m.value) for m in cls], members)
        for name in ("ObjectDisposedException", "OperationCanceledException", "TraversalFailureKind",
                     "TraversalKavrinException"):
            cls = getattr(exc, name)
            self.assertEqual(cls.__bases__, (object,))
            self.assertFalse(issubclass(cls, BaseException))
            self.assertNotIn("_additional_interfaces", vars(cls))
            obj = write_new("Kavrin.Email.Exceptions." + name)
            self.assertIs(type(obj), cls)
            del obj
        self.assertHandlesBack()

    def test_exception_manager(self):
        M = exc.ExceptionManager
        self.assertEqual(own_names(M), ["get_type", "set_ignore_all", "_type_of", "_cast_to", "_cast_from",
                                        "_reinterpret_obj", "_cast_as", "_is_assignable", "ignore_all",
                                        "ignore_list"])
        with self.assertRaises(TypeError) as cm:
            M()
        self.assertEqual(str(cm.exception), NO_CONSTRUCTOR)
        clear_call_log()
        self.assertIs(M.ignore_all, False)
        script(MANAGER + ".getsa_IgnoreAll", "true")
        self.assertIs(M.ignore_all, True)
        self.assertIsNone(M.set_ignore_all(True))
        self.assertEqual(call_log(), [MANAGER + ".getsa_IgnoreAll()", MANAGER + ".getsa_IgnoreAll()",
                                      MANAGER + ".setsa_IgnoreAll(true)"])
        lst = M.ignore_list
        self.assertIs(type(lst), email._wrpgen._generic._ListWrapper_CBE911FC)
        lst.append("x")
        self.assertEqual(list(M.ignore_list), ["x"])
        script(MANAGER + ".getsa_IgnoreList", "a|b")
        self.assertEqual(list(M.ignore_list), ["a", "b"])
        clear_call_log()
        for args, kwargs in (((1,), {}), ((None,), {}), ((), {}), ((True, False), {}), ((), {"value": True})):
            with self.subTest(args=args, kwargs=kwargs):
                with self.assertRaises(TypeError) as cm:
                    M.set_ignore_all(*args, **kwargs)
                if args in ((1,), (None,)):
                    self.assertEqual(str(cm.exception), "can't build bool from '%s'" % type(args[0]).__name__)
        self.assertEqual(call_log(), [])
        for arg in (None, 1, lst):
            self.assertEqual((M._cast_to(arg).status, M._cast_to(arg).value), (0, None))
            self.assertEqual((M._cast_as(arg).status, M._cast_as(arg).value), (0, None))
            self.assertIs(M._is_assignable(arg), False)
            with self.assertRaises(TypeError) as cm:
                M._reinterpret_obj(arg)
            self.assertEqual(str(cm.exception), "cannot convert from  '%s' to 'kavrin.email.exceptions.ExceptionManager'"
                             % (type(arg).__module__ + "." + type(arg).__name__ if arg is lst else type(arg).__name__))
        self.assertEqual(call_log(), [])
        with self.assertRaises((AttributeError, TypeError)):
            M.ignore_all = True
        del lst, arg
        self.assertHandlesBack()

    def test_the_two_exception_classes(self):
        for cls, interop in ((exc.ObjectDisposedException, DISPOSED), (exc.OperationCanceledException, CANCELED)):
            name = cls.__name__
            self.assertEqual(own_names(cls), CAST_METHODS + ["error_details"])
            self.assertCalls(cls, [
                ((), {}, "%s.ctor_000_%s()" % (interop, name)),
                (("m",), {}, "%s.ctor_001_%s('m')" % (interop, name)),
                ((), {"message": None}, "%s.ctor_001_%s(null)" % (interop, name)),
                (("f", [1]), {}, "%s.ctor_002_%s('f',<python kind 2>)" % (interop, name)),
                ((), {"format": None, "parameters": None}, "%s.ctor_002_%s(null,null)" % (interop, name))])
            # only the format: no attempt parses
            clear_call_log()
            with self.assertRaises(TypeError) as cm:
                cls(format="f")
            self.assertEqual(cm.exception.args[0][1:], [missing("message", 1), missing("parameters", 2)])
            # a str is no collection: no attempt takes it as the parameters
            self.assertNoAttempt(cls, ("f", "ab"), [
                "function takes at most 0 arguments (2 given)", "function takes at most 1 argument (2 given)",
                "can't build Array value from 'str'"])
            obj = cls("m")
            script(interop + ".get_ErrorDetails", "details")
            self.assertEqual(obj.error_details, "details")
            with self.assertRaises(AttributeError):
                obj.error_details = "x"
            fail_next("%s.ctor_000_%s" % (interop, name))
            with self.assertRaises(RuntimeError) as cm:
                cls()
            self.assertEqual(str(cm.exception), PROXY_ERROR)
            del obj
        self.assertHandlesBack()

    def test_traversal_exception_and_failure_kind(self):
        T, K = exc.TraversalKavrinException, exc.TraversalFailureKind
        self.assertEqual(own_names(T), CAST_METHODS + ["kind", "error_details"])
        self.assertEqual(own_names(K), CAST_METHODS + ["item", "type"])
        for cls in (T, K):
            with self.assertRaises(TypeError) as cm:
                cls()
            self.assertEqual(str(cm.exception), NO_CONSTRUCTOR)
        error = write_new("Kavrin.Email.Exceptions.TraversalKavrinException")
        kind = write_new("Kavrin.Email.Exceptions.TraversalFailureKind")
        clear_call_log()
        error.kind = None
        error.kind = kind
        self.assertEqual(call_log(), [TRAVERSAL + ".set_Kind(null)",
                                      TRAVERSAL + ".set_Kind(#Kavrin.Email.Exceptions.TraversalFailureKind)"])
        script(TRAVERSAL + ".get_Kind", "new")
        self.assertIs(type(error.kind), K)
        clear_call_log()
        for value in (1, error):
            with self.assertRaises(TypeError) as cm:
                error.kind = value
            self.assertEqual(str(cm.exception), "can't build TraversalFailureKind value from '%s'"
                             % ("int" if value == 1 else "kavrin.email.exceptions.TraversalKavrinException"))
        # another wrapper is offered to .NET's assignability test; set_Kind is never called
        self.assertEqual(call_log(), [KIND + ".btp_IsAssignable(Kavrin.Email.Exceptions.TraversalKavrinException)"])
        script(KIND + ".get_Item", "3")
        script(KIND + ".get_Type", "4")
        self.assertIs(kind.item, exc.FailureItem.ATTACHMENT)
        self.assertIs(kind.type, exc.FailureType.UNKNOWN)
        for name in ("item", "type"):
            with self.assertRaises(AttributeError):
                setattr(kind, name, 0)
        del error, kind, value
        self.assertHandlesBack()


class DelegateTests(Dispatch):
    def test_item_callback_args(self):
        T = delegate.ItemCallbackArgs
        self.assertEqual([n for n in vars(delegate) if not n.startswith("__")], ["ItemCallbackArgs"])
        self.assertEqual(own_names(T), CAST_METHODS + ["item"])
        message = email.MailMessage()
        self.assertCalls(T, [
            ((None,), {}, ARGS + ".ctor_000_ItemCallbackArgs(null)"),
            (("s",), {}, ARGS + ".ctor_000_ItemCallbackArgs(<python kind 3>)"),
            ((), {"item": 5}, ARGS + ".ctor_000_ItemCallbackArgs(<python kind 6>)"),
            ((message,), {}, ARGS + ".ctor_000_ItemCallbackArgs(#Kavrin.Email.MailMessage)")])
        with self.assertRaises(TypeError) as cm:
            T()
        self.assertEqual(str(cm.exception), missing("item", 1))
        clear_call_log()
        for bad in ({}, {1}):
            with self.assertRaises(TypeError) as cm:
                T(bad)
            self.assertEqual(str(cm.exception), "unknown variant type")
        args = T(1)
        clear_call_log()
        args.item = message
        args.item = None
        with self.assertRaises(TypeError) as cm:
            args.item = {}
        self.assertEqual(str(cm.exception), "unknown variant type")
        self.assertEqual(call_log(), [ARGS + ".set_Item(#Kavrin.Email.MailMessage)", ARGS + ".set_Item(null)"])
        self.assertIsNone(args.item)
        fail_next(ARGS + ".get_Item")
        with self.assertRaises(RuntimeError):
            args.item
        del args, message
        self.assertHandlesBack()


class MessageInfoBaseTests(Dispatch):
    def test_shape_and_properties(self):
        T = clients.MessageInfoBase
        self.assertEqual(own_names(T), ["__enter__", "__exit__"] + CAST_METHODS + [
            "headers", "subject", "message_id", "to", "cc", "bcc", "reply_to", "from_address", "sender", "size",
            "date", "list_unsubscribe", "properties"])
        self.assertEqual(sorted(t.__name__ for t in vars(T)["_additional_interfaces"]), ["_IDisposableWrapper"])
        with self.assertRaises(TypeError) as cm:
            T()
        self.assertEqual(str(cm.exception), NO_CONSTRUCTOR)
        info = write_new("Kavrin.Email.Clients.MessageInfoBase")
        self.assertIs(type(info), T)
        clear_call_log()
        for name, entry, scripted, cls in (
                ("headers", "get_Headers", "new", email.mime.HeaderCollection),
                ("to", "get_To", "new", email.MailAddressCollection),
                ("cc", "get_CC", "new", email.MailAddressCollection),
                ("bcc", "get_Bcc", "new", email.MailAddressCollection),
                ("reply_to", "get_ReplyTo", "new", email.MailAddressCollection),
                ("from_address", "get_From", "new", email.MailAddress),
                ("sender", "get_Sender", "new", email.MailAddress),
                ("properties", "get_Properties", "new", email.mapi.MapiPropertyCollection)):
            with self.subTest(name):
                script(BASE + "." + entry, scripted)
                self.assertIs(type(getattr(info, name)), cls)
                script(BASE + "." + entry, "null")
                self.assertIsNone(getattr(info, name))
                with self.assertRaises(AttributeError):
                    setattr(info, name, None)
        script(BASE + ".get_Size", str(2 ** 40))
        self.assertEqual(info.size, 2 ** 40)
        script(BASE + ".get_Subject", "s")
        self.assertEqual(info.subject, "s")
        self.assertIsInstance(info.date, datetime.datetime)
        self.assertDisposes(info, "Kavrin.Email.Clients.MessageInfoBase.Dispose()")
        del info
        self.assertHandlesBack()


REFUSED_CASES = """[
        ("manager", lambda: email.exceptions.ExceptionManager.ignore_all),
        ("manager setter", lambda: email.exceptions.ExceptionManager.set_ignore_all(True)),
        ("disposed", lambda: email.exceptions.ObjectDisposedException()),
        ("canceled", lambda: email.exceptions.OperationCanceledException()),
        ("item args", lambda: email.common.delegate.ItemCallbackArgs(None)),
        ]"""


class RefusedEntryTests(unittest.TestCase):
    def test_unusable_hosts(self):
        ns = "WrpNs_Kavrin.WrpNs_Email.WrpNs_Exceptions."
        args = "WrpNs_Kavrin.WrpNs_Email.WrpNs_Common.WrpNs_Delegate." + ARGS
        refuse = "%s%s::btp_TypeOf=%d;%s%s::get_ErrorDetails=%d;%s::set_Item=%d" % (
            ns, MANAGER, REFUSED_STATUS, ns, DISPOSED, REFUSED_STATUS, args, REFUSED_STATUS)
        cases = refused_outcomes(self, REFUSED_CASES, refuse)
        manager = MISSING % (ns + MANAGER, "btp_TypeOf", REFUSED_STATUS)
        self.assertEqual(cases, {
            "manager": "TypeError|%s|None" % manager, "manager setter": "TypeError|%s|None" % manager,
            "disposed": "TypeError|%s|None" % MISSING % (ns + DISPOSED, "get_ErrorDetails", REFUSED_STATUS),
            "canceled": "ok",
            "item args": "TypeError|%s|None" % MISSING % (args, "set_Item", REFUSED_STATUS)})


if __name__ == "__main__":
    unittest.main()
