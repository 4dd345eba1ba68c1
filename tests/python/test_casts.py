"""The cast methods of the protocol wrapper types (interface kind):
get_type, _type_of, _cast_to, _cast_from, _is_assignable, _reinterpret_obj
and _cast_as, against the cast entries of the protocol classes, which log
"<Class>.<entry>(<kind>,<run-time type or null>)" and can be scripted
(probe.script_cast) to return a chosen status without an error.
"""
import ctypes
import unittest

import kavrin.email
import kavrin.morrow
import kavrin._probe as probe

import support
from support import PROXY_ERROR, assembly_entry, call_log, clear_call_log, clear_faults, fail_next

interop = kavrin.email._wrpgen._interop
Disposable, Iter, Iterable = interop._IDisposableWrapper, interop._IterWrapper, interop._IterableWrapper

type_name_of = assembly_entry("Kavrin.WrpGen.Testing.Control", "TypeNameOf", ctypes.py_object, ctypes.c_void_p)

# type, interop class, .NET interface, a sample of it and the start of its .NET type's name
PROTOCOLS = [
    (Disposable, "SiApiDisposable", "System.IDisposable", probe.new_disposable,
     "Kavrin.WrpGen.Testing.RecordingDisposable"),
    (Iter, "SiApiEnumerator", "System.Collections.IEnumerator", lambda: probe.new_enumerator(0),
     "System.Collections.Generic.List`1+Enumerator[["),
    (Iterable, "SiApiEnumerable", "System.Collections.IEnumerable", lambda: probe.new_enumerable(0),
     "System.Collections.Generic.List`1[["),
]


def tp_name(cls):
    return cls.__name__ if cls.__module__ == "builtins" else "%s.%s" % (cls.__module__, cls.__name__)


def foreign_sample():
    # a StringBuilder: none of the three interfaces
    lib = assembly_entry("Kavrin.WrpGen.Testing.Control", "NewObject", ctypes.c_void_p, ctypes.c_int)
    return probe.adopt(lib(0), Disposable)


class CastTestCase(support.HandleChecks, unittest.TestCase):
    def setUp(self):
        clear_faults()
        probe.clear_scripts()
        self.note_handles()

    def tearDown(self):
        clear_faults()
        probe.clear_scripts()

    def each(self, with_sample=True):
        """(type, interop class, .NET interface, a wrapped sample of it or None)
        per protocol; each item clears the call log when it is taken."""
        for cls, klass, net, make, self.sample_type in PROTOCOLS:
            clear_call_log()
            yield cls, klass, net, probe.adopt(make(), Disposable) if with_sample else None



class CastToAndAsTests(CastTestCase):
    def test_castable(self):
        for cls, klass, net, source in self.each():
            for method, entry in (("_cast_to", "btp_CastTo"), ("_cast_as", "btp_CastAs")):
                result = getattr(cls, method)(source)
                self.assertEqual(result.status, 1)
                self.assertIs(type(result.value), cls)
                self.assertTrue(call_log()[-1].startswith("%s.%s(0,%s" % (klass, entry, self.sample_type)),
                                call_log())
                self.assertNotEqual(result.value, None)
                self.assertEqual(result.value, source)  # the same .NET object (Equals)
                del result
        del source
        self.assertHandlesBack()

    def test_not_castable_is_status_0(self):
        source = foreign_sample()
        for cls, klass, net, _ in self.each(False):
            for method in ("_cast_to", "_cast_as"):
                result = getattr(cls, method)(source)
                self.assertEqual((result.status, result.value), (0, None))
        del source
        self.assertHandlesBack()

    def test_none_calls_dotnet_with_a_null_value(self):
        for cls, klass, net, _ in self.each(False):
            to, as_ = cls._cast_to(None), cls._cast_as(None)
            self.assertEqual((to.status, to.value), (1, None))
            self.assertEqual((as_.status, as_.value), (0, None))
            self.assertEqual(call_log(), ["%s.btp_CastTo(0,null)" % klass, "%s.btp_CastAs(0,null)" % klass])

    def test_non_dotnet_arguments_are_not_castable_without_a_call(self):
        for cls, klass, net, _ in self.each(False):
            for arg in (5, "text", object()):
                for method in ("_cast_to", "_cast_as"):
                    result = getattr(cls, method)(arg)
                    self.assertEqual((result.status, result.value), (0, None))
            self.assertEqual(call_log(), [])

    def test_error_status_with_an_error_fails(self):
        for cls, klass, net, source in self.each():
            for method, entry in (("_cast_to", "btp_CastTo"), ("_cast_as", "btp_CastAs")):
                fail_next("%s.%s" % (klass, entry))
                with self.assertRaises(RuntimeError) as caught:
                    getattr(cls, method)(source)
                self.assertEqual(str(caught.exception), PROXY_ERROR)
        del source, caught
        self.assertHandlesBack()

    def test_scripted_statuses(self):
        # (status, hands out a handle) -> (result status, value is an instance)
        cases = [((-1, 1), (-1, True)), ((-1, 0), (-1, False)), ((1, 0), (1, False)),
                 ((7, 1), (7, True)), ((0, 1), (0, False))]
        for cls, klass, net, source in self.each():
            for (status, with_object), (expected, has_value) in cases:
                for method, entry in (("_cast_to", "btp_CastTo"), ("_cast_as", "btp_CastAs")):
                    probe.script_cast("%s.%s" % (klass, entry), status, with_object)
                    result = getattr(cls, method)(source)
                    self.assertEqual(result.status, expected)
                    if has_value:
                        self.assertIs(type(result.value), cls)
                    else:
                        self.assertIsNone(result.value)
                    del result
        del source
        self.assertHandlesBack()  # a handle given with status 0 is freed


class OtherCastMethodTests(CastTestCase):
    def test_is_assignable(self):
        foreign = foreign_sample()
        for cls, klass, net, source in self.each():
            self.assertIs(cls._is_assignable(source), True)
            self.assertIs(cls._is_assignable(foreign), False)
            self.assertEqual(len(call_log()), 2)
            clear_call_log()
            for arg in (None, 3, "s"):
                self.assertIs(cls._is_assignable(arg), False)
            self.assertEqual(call_log(), [])
            fail_next("%s.btp_IsAssignable" % klass)
            with self.assertRaises(RuntimeError):
                cls._is_assignable(source)

    def test_reinterpret_obj_always_refuses(self):
        obj = probe.adopt(probe.new_disposable(), Disposable)
        for cls, klass, net, _ in self.each(False):
            for arg in (1, None, obj, kavrin.morrow.ClrHandleStandin):
                with self.assertRaises(TypeError) as caught:
                    cls._reinterpret_obj(arg)
                self.assertEqual(str(caught.exception), "cannot convert from  '%s' to 'kavrin.email._wrpgen._interop.%s'"
                                 % (tp_name(type(arg)), cls.__name__))
            self.assertEqual(call_log(), [])

    def test_cast_from_is_never_castable(self):
        for cls, klass, net, _ in self.each(False):
            obj = probe.adopt(probe.new_disposable(), cls) if cls is Disposable else \
                probe.adopt(probe.new_enumerable(4) if cls is Iterable else probe.new_enumerator(4), cls)
            t = cls._type_of()
            for arg in (None, 5, t, obj):
                result = obj._cast_from(arg)
                self.assertEqual((result.status, result.value), (0, None))
            with self.assertRaises(TypeError):
                cls._cast_from(5)  # an instance method
            del obj, arg, t
        self.assertHandlesBack()

    def test_type_of_through_the_type_converter(self):
        for cls, klass, net, _ in self.each(False):
            t = cls._type_of()
            self.assertIs(type(t), kavrin.morrow.ClrHandleStandin)
            self.assertEqual(t.kind, "Type")
            self.assertEqual(type_name_of(t.handle), "System.RuntimeType")
            self.assertEqual(support.type_full_name(t), net)
            del t
            fail_next("%s.btp_TypeOf" % klass)
            with self.assertRaises(RuntimeError):
                cls._type_of()
        self.assertHandlesBack()

    def test_get_type_is_the_objects_own(self):
        obj = probe.adopt(probe.new_disposable(), Iterable)
        t = obj.get_type()
        self.assertEqual(t.kind, "Type")
        self.assertEqual(support.type_full_name(t), "Kavrin.WrpGen.Testing.RecordingDisposable")
        del obj, t
        self.assertHandlesBack()

    def test_method_kinds(self):
        for cls in (Disposable, Iter, Iterable):
            names = [n for n in vars(cls) if not n.startswith(("__", "_kavrin_"))]
            self.assertEqual(names, ["get_type", "_type_of", "_cast_to", "_cast_from", "_is_assignable",
                                     "_reinterpret_obj", "_cast_as"])
            self.assertIsInstance(vars(cls)["_type_of"], staticmethod)
            self.assertNotIsInstance(vars(cls)["_cast_from"], staticmethod)
            with self.assertRaises(TypeError):
                cls._cast_to()
        self.assertIn("__enter__", vars(Disposable))
        self.assertIn("__exit__", vars(Disposable))


UNUSABLE = r'''
import kavrin.email, kavrin._probe as probe
i = kavrin.email._wrpgen._interop
def show(f):
    try:
        r = f()
        print(type(r).__name__, getattr(r, "status", ""))
    except Exception as e:
        print(type(e).__name__, e)
show(lambda: i._IterWrapper._type_of())
show(lambda: i._IterWrapper._cast_to(None))
show(lambda: i._IterWrapper._cast_as(5))
show(lambda: i._IterWrapper._is_assignable(None))
show(lambda: i._IterWrapper._reinterpret_obj(1))
show(lambda: probe.adopt(probe.new_disposable(), i._IterWrapper)._cast_from(5))
n = probe.live_handles()
it = probe.adopt(probe.new_enumerable(0), i._IterableWrapper)
show(lambda: iter(it))
show(lambda: i._IterableWrapper._cast_to(None))
del it
print(probe.live_handles() - n)
'''


class UnusableHostTests(unittest.TestCase):
    def test_an_unresolved_entry_makes_the_protocol_unusable(self):
        env = support.clean_env(KAVRIN_STANDIN_REFUSE="Kavrin.WrpGen.Interop.SiApiEnumerator::btp_TypeOf=-2146233069")
        result = support.run_python(UNUSABLE, env=env)
        self.assertEqual(result.returncode, 0, result)
        message = ("TypeError While initializing the host for the 'Kavrin.WrpGen.Interop.SiApiEnumerator "
                   "(Assembly=WrpInterop.Kavrin.Email)' type, an error occurred - Method 'btp_TypeOf' not found "
                   "(error=-2146233069)")
        self.assertEqual(result.stdout.splitlines(), [
            message,
            message,
            message,
            message,
            "TypeError cannot convert from  'int' to 'kavrin.email._wrpgen._interop._IterWrapper'",
            message,            # no instance can be made
            message,            # the enumerator cannot be wrapped: freed
            "CastOpResult 1",   # the enumerable protocol is not affected
            "0",
        ])


if __name__ == "__main__":
    unittest.main()
