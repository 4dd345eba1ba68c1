"""The descriptor types, the method object and the buffer view.

kavrin._probe.descr_host() is a static class (laid out like a wrapper type,
no instance dictionary) that carries every kind of descriptor over C
functions echoing what they receive: (self or None,), (self or None, arg),
(self or None, args, kwargs or None), (self or None, args).
"""
import gc
import io
import struct
import sys
import unittest
import weakref

import kavrin.email
import kavrin._probe as probe

Host = probe.descr_host()
HOST = "kavrin._probe.DescrHost"


class Sub(Host):
    """A Python subclass: instances have a dictionary and weak references."""


def descr(name):
    return Host.__dict__[name]


class DescriptorTypes(unittest.TestCase):
    def test_names_and_no_construction_or_subclassing(self):
        view_type = []
        probe.buffer_view_call(lambda v: view_type.append(type(v)), b"", True)
        types = [
            (type(descr("answer")), "_FieldDescrType", "kavrin.email"),
            (type(descr("s_noargs")), "_StaticMethodDescrType", "kavrin.email"),
            (type(descr("i_noargs")), "_InstanceMethodDescrType", "kavrin.email"),
            (type(descr("mixed")), "_MixMethodDescrType", "kavrin.email"),
            (type(Host().i_noargs), "_MethodObjectType", "kavrin.email"),
            (view_type[0], "_ShlBufferView", "kavrin.email._wrpgen._interop"),
        ]
        for tp, name, module in types:
            with self.subTest(name=name):
                self.assertEqual((tp.__name__, tp.__module__), (name, module))
                with self.assertRaisesRegex(TypeError, "cannot create '%s.%s' instances" % (module, name)):
                    tp()
                with self.assertRaises(TypeError):
                    type("Derived", (tp,), {})

    def test_root_module_carries_the_field_and_mixed_types(self):
        self.assertEqual(kavrin.email._FieldDescrType.__name__, "_FieldDescrType")
        self.assertEqual(kavrin.email._MixMethodDescrType.__name__, "_MixMethodDescrType")
        self.assertEqual(kavrin.email._FieldDescrType.__module__, "kavrin.email")
        self.assertFalse(hasattr(kavrin.email, "_StaticMethodDescrType"))

    def test_doc_is_the_definitions_text_or_none_and_read_only(self):
        cases = [
            (descr("documented"), "A documented field."),
            (descr("empty_doc"), None),
            (descr("answer"), None),
            (descr("s_noargs"), "Static, no arguments."),
            (descr("s_onearg"), None),
            (descr("i_noargs"), "Instance, no arguments."),
            (descr("mixed"), "Instance form."),
            (Host.s_noargs, "Static, no arguments."),
            (Host().i_noargs, "Instance, no arguments."),
            (Host.i_withargs, None),
            (Host.mixed, "Class form."),
            (Host().mixed, "Instance form."),
        ]
        for obj, doc in cases:
            with self.subTest(obj=obj):
                self.assertEqual(obj.__doc__, doc)
                with self.assertRaises(AttributeError):
                    obj.__doc__ = "changed"

    def test_reprs(self):
        o, s = Host(), Sub()
        cases = [
            (descr("answer"), "<attribute 'answer' of '%s' objects>" % HOST),
            (descr("s_onearg"), "<method 's_onearg' of '%s' objects>" % HOST),
            (descr("i_onearg"), "<method 'i_onearg' of '%s' objects>" % HOST),
            (descr("mixed"), "<method 'mixed' of '%s' objects>" % HOST),
            (Host.s_onearg, "<extension method s_onearg of %s objects>" % HOST),
            (o.s_onearg, "<extension method s_onearg of %s objects>" % HOST),
            (Host.i_onearg, "<extension method i_onearg of %s objects>" % HOST),
            (Host.mixed, "<extension method mixed of %s objects>" % HOST),
            (o.i_onearg, "<extension method i_onearg of %s object at %s>" % (HOST, hex(id(o)))),
            (o.mixed, "<extension method mixed of %s object at %s>" % (HOST, hex(id(o)))),
            (s.i_onearg, "<extension method i_onearg of Sub object at %s>" % hex(id(s))),
        ]
        for obj, text in cases:
            with self.subTest(text=text):
                self.assertEqual(repr(obj), text)

    def test_unsupported_calling_conventions_are_refused(self):
        errors = probe.descr_refused()
        self.assertEqual(len(errors), 6)
        for tp, message, _ in errors:
            self.assertIs(tp, SystemError)
            self.assertIn("unsupported calling convention", message)


    def test_installers_raise_1020_when_a_descriptor_cannot_be_made(self):
        (field_type, field, field_cause), (mixed_type, mixed, mixed_cause) = probe.descr_install_refused()
        self.assertEqual((field_type, field_cause), (ImportError, SystemError))
        self.assertEqual(field, "Type initialization internal error (-1020) <%s,NO_GETTER>" % HOST)
        self.assertEqual((mixed_type, mixed_cause), (ImportError, SystemError))
        self.assertEqual(mixed, "Type initialization internal error (-1020) <%s,m_class>" % HOST)


class StaticField(unittest.TestCase):
    def test_class_and_instance_read_the_getter_afresh(self):
        first = Host.answer
        # the getter gets no object and the record's closure
        self.assertEqual(first[:2], (True, "the closure"))
        reads = [Host().answer, Sub().answer, Host.answer, descr("answer").__get__(Host())]
        self.assertEqual([r[:2] for r in reads], [first[:2]] * 4)
        # nothing is cached: every read calls the getter again
        self.assertEqual([r[2] for r in reads], [first[2] + 1, first[2] + 2, first[2] + 3, first[2] + 4])

    def test_cannot_be_rebound_or_deleted(self):
        o = Host()
        for action in (lambda: setattr(o, "answer", 1), lambda: delattr(o, "answer")):
            with self.assertRaisesRegex(AttributeError, "'%s' object attribute 'answer' is read-only" % HOST):
                action()
        for action in (lambda: setattr(Host, "answer", 1), lambda: delattr(Host, "answer")):
            with self.assertRaises(TypeError):
                action()
        self.assertIs(type(descr("answer")), type(descr("documented")))
        self.assertEqual(Host.answer[:2], (True, "the closure"))

    def test_type_argument_must_be_a_type(self):
        for name in ("answer", "s_noargs"):
            with self.subTest(name=name):
                for owner, shown in ((5, "int"), ("x", "str")):
                    with self.assertRaisesRegex(TypeError, r"^descriptor '%s' needs a type, not '%s', as arg 2$"
                                                % (name, shown)):
                        descr(name).__get__(None, owner)

    def test_getter_errors_pass_through(self):
        cases = [
            ("raises", ValueError, "raised by the getter"),
            ("value_with_error", KeyError, "left pending"),  # a value with an error pending fails
            ("null_without_error", SystemError, "returned NULL without setting an error"),
            ("throws", MemoryError, ""),  # std::bad_alloc
        ]
        for name, error, text in cases:
            with self.subTest(name=name):
                for read in (lambda: getattr(Host, name), lambda: getattr(Host(), name)):
                    with self.assertRaisesRegex(error, text):
                        read()


class StaticMethod(unittest.TestCase):
    def test_one_prebuilt_method_object_called_without_self(self):
        o = Host()
        self.assertIs(Host.s_withargs, o.s_withargs)
        self.assertIs(Host.s_withargs, Sub().s_withargs)
        self.assertEqual(Host.s_noargs(), (None,))
        self.assertEqual(o.s_onearg(7), (None, 7))
        self.assertEqual(o.s_withargs(1, 2, k=3), (None, (1, 2), {"k": 3}))
        self.assertEqual(Host.s_withargs(), (None, (), None))

    def test_argument_count_errors(self):
        cases = [
            (lambda: Host.s_noargs(1), "s_noargs() takes no arguments (1 given)"),
            (lambda: Host.s_noargs(k=1), "s_noargs() takes no keyword arguments"),
            (lambda: Host.s_onearg(), "s_onearg() takes exactly one argument (0 given)"),
            (lambda: Host.s_onearg(1, 2), "s_onearg() takes exactly one argument (2 given)"),
            (lambda: Host.s_onearg(1, k=2), "s_onearg() takes no keyword arguments"),
        ]
        for call, text in cases:
            with self.subTest(text=text):
                with self.assertRaises(TypeError) as cm:
                    call()
                self.assertEqual(str(cm.exception), text)


class InstanceMethod(unittest.TestCase):
    def test_bound_to_the_instance(self):
        o, s = Host(), Sub()
        self.assertEqual(o.i_noargs(), (o,))
        self.assertEqual(o.i_onearg("a"), (o, "a"))
        self.assertEqual(o.i_withargs(1, k=2), (o, (1,), {"k": 2}))
        self.assertEqual(o.i_varargs(1, 2), (o, (1, 2)))
        self.assertEqual(s.i_withargs(), (s, (), None))
        self.assertIsNot(o.i_noargs, o.i_noargs)  # a new method object per read

    def test_unbound_takes_self_from_the_first_argument(self):
        o, s = Host(), Sub()
        self.assertEqual(Host.i_noargs(o), (o,))
        self.assertEqual(Host.i_onearg(s, 1), (s, 1))
        # with arguments: every argument after self is passed on, keywords too
        self.assertEqual(Host.i_withargs(o, 1, 2), (o, (1, 2), None))
        self.assertEqual(Host.i_withargs(o, 1, 2, k=3), (o, (1, 2), {"k": 3}))
        self.assertEqual(Host.i_varargs(o, 1, 2), (o, (1, 2)))

    def test_call_errors(self):
        o = Host()
        doesnt_apply = "descriptor '%s' for '%s' objects doesn't apply to a '%s' object"
        cases = [
            (lambda: Host.i_noargs(), "unbound method i_noargs() needs a 'self' argument"),
            (lambda: Host.i_withargs(k=1), "unbound method i_withargs() needs a 'self' argument"),
            (lambda: Host.i_noargs(5), doesnt_apply % ("i_noargs", HOST, "int")),
            (lambda: Host.i_onearg("x", 1), doesnt_apply % ("i_onearg", HOST, "str")),
            # the counts exclude self
            (lambda: Host.i_noargs(o, 1), "i_noargs() takes no arguments (1 given)"),
            (lambda: Host.i_onearg(o), "i_onearg() takes exactly one argument (0 given)"),
            (lambda: o.i_noargs(1, 2), "i_noargs() takes no arguments (2 given)"),
            (lambda: o.i_onearg(1, 2), "i_onearg() takes exactly one argument (2 given)"),
            (lambda: o.i_noargs(k=1), "i_noargs() takes no keyword arguments"),
            (lambda: o.i_onearg(1, k=1), "i_onearg() takes no keyword arguments"),
            # a positional-only definition never drops keywords silently
            (lambda: o.i_varargs(1, k=1), "i_varargs() takes no keyword arguments"),
            (lambda: Host.i_varargs(o, k=1), "i_varargs() takes no keyword arguments"),
        ]
        for call, text in cases:
            with self.subTest(text=text):
                with self.assertRaises(TypeError) as cm:
                    call()
                self.assertEqual(str(cm.exception), text)

    def test_read_from_an_object_of_another_type(self):
        for name in ("i_noargs", "mixed"):
            with self.subTest(name=name):
                with self.assertRaisesRegex(TypeError, "^descriptor '%s' for '%s' objects doesn't apply to a 'int' "
                                            "object$" % (name, HOST)):
                    descr(name).__get__(5, int)
        with self.assertRaisesRegex(TypeError, "needs a type, not 'int', as arg 2"):
            descr("i_noargs").__get__(None, 5)

    def test_results_and_errors_pass_through(self):
        o = Host()
        cases = [
            ("i_raises", ValueError, "raised by the method"),
            ("i_value_with_error", KeyError, "left pending"),
            ("i_null_without_error", SystemError, "returned NULL without setting an error"),
            ("i_throws", RuntimeError, "thrown in C\\+\\+"),
        ]
        for name, error, text in cases:
            with self.subTest(name=name):
                for call in (lambda: getattr(o, name)(), lambda: getattr(Host, name)(o)):
                    with self.assertRaisesRegex(error, text):
                        call()


class MixedMethod(unittest.TestCase):
    def test_static_on_the_class_instance_method_on_objects(self):
        o = Host()
        self.assertIs(Host.mixed, Host.mixed)
        self.assertEqual(Host.mixed("file"), (None, ("file",), None))
        self.assertEqual(Host.mixed(), (None, (), None))
        self.assertEqual(o.mixed(), (o,))
        self.assertEqual(Sub().mixed()[0].__class__, Sub)
        with self.assertRaisesRegex(TypeError, r"^mixed\(\) takes no arguments \(1 given\)$"):
            o.mixed("file")


class MethodObject(unittest.TestCase):
    @staticmethod
    def rotated(value):
        value &= (1 << 64) - 1
        value = ((value >> 4) | (value << 60)) & ((1 << 64) - 1)
        value = value - (1 << 64) if value >= 1 << 63 else value
        return -2 if value == -1 else value

    def test_equality_same_self_and_same_function(self):
        o, p = Host(), Host()
        self.assertTrue(o.i_noargs == o.i_noargs)
        self.assertFalse(o.i_noargs != o.i_noargs)
        self.assertEqual(Host.s_onearg, Host.s_onearg)
        self.assertNotEqual(o.i_noargs, p.i_noargs)
        self.assertNotEqual(o.i_noargs, o.i_onearg)
        self.assertNotEqual(o.i_noargs, Host.i_noargs)
        self.assertFalse(o.i_noargs == (o,))
        with self.assertRaises(TypeError):
            o.i_noargs < o.i_noargs
        self.assertEqual(len({o.i_noargs, o.i_noargs, p.i_noargs}), 2)

    def test_hash_combines_self_and_function(self):
        if sys.maxsize != 2 ** 63 - 1:
            self.skipTest("64-bit pointers")
        o = Host()
        # s_noargs and i_noargs share one C function; the static one has no
        # self, so its hash is that of the function alone
        function_hash = hash(Host.s_noargs)
        expected = self.rotated(id(o)) ^ function_hash
        self.assertEqual(hash(o.i_noargs), -2 if expected == -1 else expected)
        self.assertEqual(hash(o.i_noargs), hash(o.i_noargs))

    def test_weak_references_and_lifetime(self):
        method = Host().i_noargs
        gc.collect()
        self.assertIsInstance(method()[0], Host)  # keeps its self alive
        ref = weakref.ref(method)
        self.assertIs(ref(), method)
        del method
        self.assertIsNone(ref())

    def test_cycle_through_self_is_collected(self):
        s = Sub()
        s.method = s.i_noargs
        ref = weakref.ref(s)
        del s
        gc.collect()
        self.assertIsNone(ref())

    def test_no_reference_leaks(self):
        o = Host()
        arg = object()
        calls = [
            lambda: o.i_noargs(), lambda: o.i_onearg(arg), lambda: o.i_withargs(arg, k=arg),
            lambda: Host.i_withargs(o, arg, arg), lambda: Host.i_varargs(o, arg), lambda: Host.i_onearg(o, arg),
            lambda: o.mixed(), lambda: Host.mixed(arg), lambda: o.s_onearg(arg),
            lambda: o.i_onearg(arg, arg), lambda: Host.i_noargs(o, arg), lambda: Host.i_noargs(arg),
            lambda: o.i_raises(), lambda: o.i_value_with_error(), lambda: o.i_varargs(k=arg),
            lambda: o.answer, lambda: o.value_with_error, lambda: descr("answer").__get__(None, arg),
        ]
        for index, call in enumerate(calls):
            with self.subTest(index=index):
                def run():
                    try:
                        call()
                    except Exception:
                        pass
                run()
                before = (sys.getrefcount(o), sys.getrefcount(arg), sys.getrefcount(Host))
                for _ in range(50):
                    run()
                self.assertEqual((sys.getrefcount(o), sys.getrefcount(arg), sys.getrefcount(Host)), before)


class BufferView(unittest.TestCase):
    def test_read_only_view_for_writes(self):
        def use(view):
            m = memoryview(view)
            out = io.BytesIO()
            out.write(view)
            errors = []
            for write in (lambda: m.__setitem__(0, 65), lambda: io.BytesIO(b"zz").readinto(view),
                          lambda: struct.pack_into("b", view, 0, 1)):
                try:
                    write()
                except TypeError:
                    errors.append(True)
            return m.readonly, m.tobytes(), out.getvalue(), errors

        result, after, held = probe.buffer_view_call(use, b"abc", True)
        self.assertEqual(result, (True, b"abc", b"abc", [True, True, True]))
        self.assertEqual((after, held), (b"abc", 0))

    def test_writable_view_for_readinto(self):
        def use(view):
            self.assertFalse(memoryview(view).readonly)
            return io.BytesIO(b"XY").readinto(view)

        self.assertEqual(probe.buffer_view_call(use, b"abcd", False), (2, b"XYcd", 0))
        self.assertEqual(probe.buffer_view_call(lambda v: memoryview(v).nbytes, b"", False), (0, b"", 0))

    def test_a_kept_view_gives_no_buffer_after_the_call(self):
        kept = []
        self.assertEqual(probe.buffer_view_call(kept.append, b"abcd", False), (None, b"abcd", 0))
        with self.assertRaises(BufferError):
            memoryview(kept[0])
        with self.assertRaises(TypeError):
            io.BytesIO(b"new").readinto(kept[0])

    def test_buffers_held_past_the_call_are_reported(self):
        kept = []
        _, _, held = probe.buffer_view_call(lambda v: kept.append(memoryview(v)), b"abcd", True)
        self.assertEqual(held, 1)
        _, _, held = probe.buffer_view_call(lambda v: memoryview(v).release(), b"abcd", True)
        self.assertEqual(held, 0)


if __name__ == "__main__":
    unittest.main()
