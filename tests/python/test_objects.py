"""The wrapper object and its shared slots, the marker attributes, the type
registry, the handle converters, object values and result wrapping.

The sample wrapper types of kavrin._probe (made with the runtime core's type
helper) wrap the sample classes of Kavrin.WrpGen.Testing (SampleBase,
SampleDerived : SampleBase, ISample, SampleBase+Nested, the value type
SampleValue); they are registered in the probe's copy of the registry under
those .NET names. The samples log ToString, GetHashCode and Equals in the
call log of the test controls.

Sample kinds of probe.new_sample(kind, id): 0 SampleBase, 1 SampleDerived,
2 SampleValue, 3 SampleOther (ISample, never registered), 4 SampleBase+Nested,
100..117 SampleFresh<T>, a distinct .NET type each, for tests that need a type
no earlier test has looked up.
"""
import contextlib
import ctypes
import datetime
import decimal
import enum
import itertools
import re
import sys
import unittest
import uuid

import kavrin.email
import kavrin._probe as probe

import support
from support import PROXY_ERROR, sample

T = probe.object_types()
SampleBase, SampleDerived, SampleNested = T["SampleBase"], T["SampleDerived"], T["SampleNested"]
ISample, SampleValue, SampleProtocol = T["ISample"], T["SampleValue"], T["SampleProtocol"]


_control = support.control_entry


fail_next, clear_faults = support.fail_next, support.clear_faults
call_log, clear_call_log = support.call_log, support.clear_call_log
bad_frees = _control("BadFreeCount", ctypes.c_int)
null_frees = _control("NullFreeCount", ctypes.c_int)
_is_live = _control("IsLiveHandle", ctypes.c_int, ctypes.c_void_p)
type_name_of = _control("TypeNameOf", ctypes.py_object, ctypes.c_void_p)

_fresh = itertools.count(100)


HAS_HOOK = hasattr(sys, "unraisablehook")  # 3.8+; older versions print the report


@contextlib.contextmanager
def unraisable_reports():
    reports = []
    if HAS_HOOK:
        old, sys.unraisablehook = sys.unraisablehook, reports.append
    try:
        yield reports
    finally:
        if HAS_HOOK:
            sys.unraisablehook = old


def is_live(handle):
    return bool(_is_live(handle))


def fresh_kind():
    kind = next(_fresh)
    assert kind < 118, "out of fresh sample types"
    return kind


class Foreign(object):
    """A Python class that merely carries the host marker."""
    _kavrin_clr_host = None


class ObjectTestCase(unittest.TestCase):
    def setUp(self):
        clear_faults()
        clear_call_log()
        self.live = probe.live_handles()
        self.bad = bad_frees()

    def tearDown(self):
        clear_faults()

    def assertHandlesBack(self, extra=0):
        self.assertEqual(probe.live_handles() - self.live, extra)
        self.assertEqual(bad_frees(), self.bad)


class Lifetime(ObjectTestCase):
    def test_deallocation_frees_each_handle_once(self):
        objs = [SampleBase(1), SampleDerived(2), SampleValue(3), sample(4, 4)]
        handles = [probe.handle_of(o) for o in objs]
        self.assertEqual(probe.live_handles() - self.live, 4)
        del objs
        self.assertEqual([h for h in handles if is_live(h)], [])
        self.assertHandlesBack()

    def test_wrapper_without_handle_frees_nothing(self):
        nulls = null_frees()
        for tp in (SampleBase, SampleValue, ISample):
            with self.subTest(type=tp.__name__):
                obj = tp.__new__(tp)
                self.assertEqual(probe.handle_of(obj), 0)
                del obj
        with self.assertRaisesRegex(TypeError, "^type has no available constructor$"):
            ISample()
        self.assertEqual(null_frees(), nulls)
        self.assertHandlesBack()

    def test_second_init_frees_the_first_handle(self):
        obj = SampleBase(1)
        first = probe.handle_of(obj)
        obj.__init__(2)
        self.assertFalse(is_live(first))
        self.assertEqual(str(obj), "SampleBase#2")
        self.assertHandlesBack(1)
        del obj
        self.assertHandlesBack()

    def test_deallocation_keeps_a_pending_error(self):
        handle = probe.new_sample(0, 1)
        self.assertEqual(probe.drop_with_error_pending(handle, SampleBase), (ValueError, "kept"))
        self.assertFalse(is_live(handle))
        # a release that fails is reported as unraisable; the pending error stays
        handle = probe.new_sample(0, 2)
        fail_next("ExchangeHost.FreeInstance")
        with unraisable_reports() as reports:
            self.assertEqual(probe.drop_with_error_pending(handle, SampleBase), (ValueError, "kept"))
        self.assertTrue(is_live(handle))
        if HAS_HOOK:
            self.assertEqual([str(r.exc_value) for r in reports], [PROXY_ERROR])
        probe.free_handle(handle)
        self.assertHandlesBack()


class Hashing(ObjectTestCase):
    def test_hash_is_the_dotnet_hash_code(self):
        cases = [(77, 77), (0, 0), (-1, -2), (-2, -2), (-2 ** 31, -2 ** 31), (2 ** 31 - 1, 2 ** 31 - 1)]
        for code, expected in cases:
            with self.subTest(code=code):
                self.assertEqual(hash(sample(0, 1, scripted=(code, 0))), expected)
        self.assertIn("SampleBase.GetHashCode", call_log())
        self.assertEqual(hash(SampleValue(9)), 9)
        self.assertIn("SampleValue.GetHashCode", call_log())

    def test_failing_hash_raises_the_dotnet_error(self):
        for entry, obj in (("ObjectHost.GetHashOfObj", SampleBase(1)), ("ObjectHost.GetHashOfStc", SampleValue(1))):
            with self.subTest(entry=entry):
                fail_next(entry)
                with self.assertRaises(RuntimeError) as caught:
                    hash(obj)
                self.assertEqual(str(caught.exception), PROXY_ERROR)


class Comparison(ObjectTestCase):
    def test_identity_needs_no_dotnet_call(self):
        for obj, entry in ((SampleBase(1), "ObjectHost.IsEqualsOfObj"), (SampleValue(1), "ObjectHost.IsEqualsOfStc")):
            with self.subTest(entry=entry):
                clear_call_log()
                fail_next(entry)
                self.assertTrue(obj == obj)
                self.assertFalse(obj != obj)
                self.assertEqual(call_log(), [])
                # the scripted fault is still waiting: the next real comparison fails
                with self.assertRaisesRegex(RuntimeError, re.escape(PROXY_ERROR)):
                    obj == type(obj)(1)

    def test_equality_is_dotnet_equals(self):
        a = SampleBase(3)
        cases = [
            (a, SampleBase(3), True),
            (a, SampleBase(4), False),
            (a, SampleDerived(3), False),  # Equals compares the .NET classes too
            (a, None, False),
            (SampleValue(5), SampleValue(5), True),
            (SampleValue(5), SampleValue(6), False),
        ]
        for left, right, equal in cases:
            with self.subTest(left=left, right=right):
                self.assertIs(left == right, equal)
                self.assertIs(left != right, not equal)
        self.assertIn("SampleBase.Equals", call_log())
        self.assertIn("SampleValue.Equals", call_log())

    def test_non_wrappers_give_not_implemented_without_dotnet_call(self):
        a = SampleBase(1)
        for other in (1, "SampleBase#1", object(), Foreign()):
            with self.subTest(other=other):
                self.assertIs(a.__eq__(other), NotImplemented)
                self.assertIs(a.__ne__(other), NotImplemented)
                self.assertFalse(a == other)
                self.assertTrue(a != other)
        self.assertEqual(call_log(), [])

    def test_ordering_raises_type_error(self):
        a, b = SampleBase(1), SampleBase(2)
        for op in ("__lt__", "__le__", "__gt__", "__ge__"):
            self.assertIs(getattr(a, op)(b), NotImplemented)
        for compare in (lambda: a < b, lambda: a <= a, lambda: a > 1, lambda: SampleValue(1) >= SampleValue(1)):
            with self.assertRaises(TypeError):
                compare()

    def test_failing_equals_raises(self):
        fail_next("ObjectHost.IsEqualsOfObj")
        with self.assertRaisesRegex(RuntimeError, re.escape(PROXY_ERROR)):
            SampleBase(1) != SampleBase(1)


class StringForm(ObjectTestCase):
    def default_form(self, obj):
        return "<%s object at 0x%x>" % (type(obj).__module__ + "." + type(obj).__name__, id(obj))

    def test_str_and_repr_are_tostring(self):
        for obj, text in ((SampleBase(4), "SampleBase#4"), (sample(1, 5), "SampleDerived#5"),
                          (SampleValue(6), "SampleValue#6")):
            self.assertEqual((str(obj), repr(obj)), (text, text))

    def test_no_string_gives_the_default_form(self):
        obj = sample(0, 1, scripted=(0, 1))  # ToString returns null
        self.assertEqual(str(obj).lower(), self.default_form(obj).lower())
        self.assertEqual(repr(obj).lower(), self.default_form(obj).lower())

    def test_protocol_types_show_the_python_form_without_dotnet_call(self):
        obj = sample(3, 1)
        self.assertIs(type(obj), SampleProtocol)
        self.assertEqual(repr(obj).lower(), self.default_form(obj).lower())
        self.assertEqual(call_log(), [])

    def test_throwing_tostring_raises_proxy_error(self):
        obj = sample(0, 1, scripted=(0, 2))
        with self.assertRaises(RuntimeError) as caught:
            str(obj)
        self.assertEqual(str(caught.exception), "Proxy error(System.InvalidOperationException): boom")

    def test_pending_error_is_kept(self):
        self.assertEqual(probe.repr_with_error_pending(SampleBase(1)), ("SampleBase#1", (ValueError, "kept")))
        with unraisable_reports() as reports:
            result = probe.repr_with_error_pending(sample(0, 1, scripted=(0, 2)))
        self.assertEqual(result, (None, (ValueError, "kept")))
        if HAS_HOOK:
            self.assertEqual(len(reports), 1)
            self.assertEqual(str(reports[0].exc_value), "Proxy error(System.InvalidOperationException): boom")
            self.assertEqual(reports[0].object, "FormatCallbackException")


class GetType(ObjectTestCase):
    def test_get_type_goes_through_the_morrow_type_converter(self):
        obj = sample(1, 1)
        result = obj.get_type()
        self.assertEqual((type(result).__name__, result.kind), ("ClrHandleStandin", "Type"))
        self.assertEqual(type_name_of(result.handle), "System.RuntimeType")
        # the handle is the System.Type of the object's class, freed with
        # the converter's result
        self.assertEqual(support.type_full_name(result), "Kavrin.WrpGen.Testing.SampleDerived")
        del result
        self.assertHandlesBack(1)  # obj itself

    def test_failing_get_type_raises_and_leaks_nothing(self):
        obj = SampleBase(1)
        fail_next("ObjectHost.GetObjType")
        with self.assertRaisesRegex(RuntimeError, re.escape(PROXY_ERROR)):
            obj.get_type()
        with self.assertRaises(TypeError):
            obj.get_type(1)
        self.assertHandlesBack(1)


class Markers(ObjectTestCase):
    def test_wrapper_types_carry_their_markers(self):
        for tp in T.values():
            with self.subTest(type=tp.__name__):
                self.assertIs(tp.__dict__["_kavrin_clr_host"], None)
                self.assertIs(tp.__dict__["_kavrin_clr_castable_obj"], None)
        self.assertEqual(SampleDerived.__dict__["_additional_interfaces"], {ISample})
        self.assertEqual(SampleDerived.__dict__["_implicit_interfaces"], {ISample})
        self.assertNotIn("_additional_interfaces", SampleBase.__dict__)

    def test_setters(self):
        class K(object):
            pass

        class I1(object):
            pass

        class I2(object):
            pass

        probe.set_host_marker(K)
        probe.set_castable_marker(K, Ellipsis)
        probe.set_interfaces(K, "additional", I1, I2, I1)
        probe.set_interfaces(K, "implicit")
        self.assertIs(K.__dict__["_kavrin_clr_host"], None)
        self.assertIs(K.__dict__["_kavrin_clr_castable_obj"], Ellipsis)
        self.assertEqual(K.__dict__["_additional_interfaces"], {I1, I2})
        self.assertEqual(K.__dict__["_implicit_interfaces"], set())
        # an interface that cannot enter the set: the error, and nothing stored
        class L(object):
            pass
        with self.assertRaises(TypeError):
            probe.set_interfaces(L, "additional", I1, [])
        self.assertNotIn("_additional_interfaces", L.__dict__)

    def test_marker_tests(self):
        class Ellipsed(object):
            _kavrin_clr_host = Ellipsis

        class Inherits(Foreign):
            pass

        class Zero(object):
            _kavrin_clr_host = 0

        class SetSub(set):
            pass

        class BadMeta(type):
            def __hash__(cls):
                raise ZeroDivisionError("no hash")

        Unhashable = BadMeta("Unhashable", (), {})

        def holder(additional=None, implicit=None):
            ns = {}
            if additional is not None:
                ns["_additional_interfaces"] = additional
            if implicit is not None:
                ns["_implicit_interfaces"] = implicit
            return type("Holder", (object,), ns)

        cases = [
            # (object, interface, (host kind, refobj, additional, implicit of the object as a type))
            (SampleDerived(1), ISample, (0, True, True, False)),
            (SampleBase(1), ISample, (0, True, False, False)),
            (SampleDerived, ISample, (None, False, False, True)),
            (Foreign(), ISample, (0, True, False, False)),
            (Ellipsed(), ISample, (1, False, False, False)),
            (Inherits(), ISample, (None, False, False, False)),  # not in its own dictionary
            (Zero(), ISample, (None, False, False, False)),
            (1, ISample, (None, False, False, False)),
            (holder(additional=[ISample])(), ISample, (None, False, False, False)),  # a list lists nothing
            (holder(additional=frozenset([ISample]))(), ISample, (None, False, False, False)),
            (holder(additional=SetSub([ISample]))(), ISample, (None, False, True, False)),
            (holder(implicit=[ISample]), ISample, (None, False, False, False)),
            (holder(implicit=SetSub([ISample])), ISample, (None, False, False, True)),
            (holder(additional={ISample})(), Unhashable, (None, False, False, False)),  # error cleared
        ]
        for obj, ifc, expected in cases:
            with self.subTest(obj=obj):
                self.assertEqual(probe.marker_tests(obj, ifc), expected)


class HandleConverters(ObjectTestCase):
    def test_wrappers_by_what_they_are(self):
        ref, value = SampleBase(1), SampleValue(2)
        hr, hv = probe.handle_of(ref), probe.handle_of(value)
        refused = (0, None, None)
        cases = [
            # object, (ref), (gen_not_null), (gen); the kind is preset to 7
            (ref, (1, 7, hr), (1, 0, hr), (1, 0, hr)),
            (value, refused, (1, 1, hv), (1, 1, hv)),
            (None, refused, refused, (1, 7, 0)),
            (Foreign(), refused, refused, refused),  # carries the marker, is no wrapper
            (1, refused, refused, refused),
            (ISample, refused, refused, refused),
        ]
        for obj, *expected in cases:
            with self.subTest(obj=obj):
                got = [probe.convert(w, obj) for w in ("ref", "gen_not_null", "gen")]
                self.assertEqual(got, [tuple(e) for e in expected])

    def test_object_values_are_classified(self):
        class Color(enum.IntEnum):
            RED = 1

        class Perm(enum.IntFlag):
            R = 4

        class Sub(object):
            pass

        ref, value = SampleBase(1), SampleValue(2)
        derived = [type(n, (b,), {}) for n, b in (("IntSub", int), ("FloatSub", float), ("StrSub", str),
                                                  ("BytesSub", bytes), ("ByteArraySub", bytearray),
                                                  ("ListSub", list), ("TupleSub", tuple))]
        IntSub, FloatSub, StrSub, BytesSub, ByteArraySub, ListSub, TupleSub = derived
        cases = [
            (None, 0), (True, 5), (False, 5), (1, 6), (2 ** 80, 6), (Color.RED, 6), (Perm.R, 6),
            (1.5, 7), (FloatSub(2.0), 7), (decimal.Decimal("1.5"), 8), (decimal.Decimal("1.5").as_tuple(), 9),
            (datetime.datetime(2020, 1, 2), 10), (datetime.date(2020, 1, 2), 11), (datetime.time(1, 2), 12),
            (datetime.timedelta(1), 13), (uuid.UUID(int=5), 14), ("s", 3), (StrSub("s"), 3),
            (b"x", 4), (BytesSub(b"x"), 4), (bytearray(b"x"), 4), (ByteArraySub(b"x"), 4),
            (memoryview(b"x"), 4), ([1], 15), ((1,), 16),
        ]
        for obj, kind in cases:
            with self.subTest(obj=obj):
                self.assertEqual(probe.classify(obj), (kind, True))
        self.assertEqual(probe.classify(ref), (1, probe.handle_of(ref)))
        self.assertEqual(probe.classify(value), (2, probe.handle_of(value)))
        unknown = [IntSub(1), ListSub(), TupleSub(), object(), Sub(), Foreign(), {}, set(), ISample]
        for obj in unknown:
            with self.subTest(obj=obj):
                with self.assertRaisesRegex(TypeError, "^unknown variant type$"):
                    probe.classify(obj)
        with self.assertRaisesRegex(TypeError, "^'kavrin._probe.SampleBase' object holds no .NET object"):
            probe.classify(SampleBase.__new__(SampleBase))


class ResultWrapping(ObjectTestCase):
    def test_class_results_take_exactly_the_declared_type(self):
        handle = probe.new_sample(1, 1)
        obj = probe.wrap(handle, SampleBase)  # a SampleDerived object, declared SampleBase
        self.assertIs(type(obj), SampleBase)
        self.assertEqual(probe.handle_of(obj), handle)
        self.assertIsNone(probe.wrap(0, SampleBase))
        del obj
        self.assertHandlesBack()

    def test_a_result_that_cannot_be_made_frees_its_handle(self):
        for tp in (int, Foreign):
            with self.subTest(type=tp):
                handle = probe.new_sample(0, 1)
                with self.assertRaises(TypeError):
                    probe.wrap(handle, tp)
                self.assertFalse(is_live(handle))
        handle = probe.new_sample(fresh_kind())
        fail_next("ExchangeHost.GetTypeName")
        with self.assertRaisesRegex(RuntimeError, re.escape(PROXY_ERROR)):
            probe.wrap_as("abs", 0, handle, SampleBase)
        self.assertFalse(is_live(handle))
        self.assertHandlesBack()

    def test_result_makers_choose_the_type(self):
        cases = [
            # (maker, record kind, sample kind, declared type, expected type)
            ("ifc", 0, 1, ISample, SampleDerived),  # registered and lists ISample as implicit
            ("ifc", 0, 0, ISample, ISample),  # registered, no implicit ISample
            ("ifc", 0, 3, ISample, ISample),  # not registered
            ("ifc_wps", 0, 1, ISample, SampleDerived),
            ("ifc_wps", 0, 3, ISample, ISample),
            ("btp", 1, 1, SampleBase, SampleDerived),
            ("btp", 0, 1, SampleBase, SampleBase),
            ("btp", 1, 3, SampleBase, SampleBase),
            ("abs", 0, 1, SampleBase, SampleDerived),
            ("abs", 1, 4, SampleBase, SampleNested),
            ("abs", 0, 3, SampleBase, SampleBase),
        ]
        for maker, kind, sample_kind, declared, expected in cases:
            with self.subTest(maker=maker, kind=kind, sample=sample_kind):
                handle = probe.new_sample(sample_kind, 1)
                obj = probe.wrap_as(maker, kind, handle, declared)
                self.assertIs(type(obj), expected)
                self.assertEqual(probe.handle_of(obj), handle)
                del obj
        first = probe.wrap_as("vlarr", 0, probe.new_sample(0), SampleBase, SampleValue)
        second = probe.wrap_as("vlarr", 1, probe.new_sample(2), SampleBase, SampleValue)
        self.assertEqual((type(first), type(second)), (SampleBase, SampleValue))
        del first, second
        for maker in ("ifc", "ifc_wps", "btp", "abs"):
            self.assertIsNone(probe.wrap_as(maker, 0, 0, SampleBase))
        self.assertHandlesBack()

    def test_python_objects_come_back_as_themselves(self):
        payload = [1, 2]
        for maker in ("ifc_wps", "btp", "abs"):
            with self.subTest(maker=maker):
                self.assertIs(probe.wrap_as(maker, 2, payload, SampleBase), payload)
        self.assertEqual(sys.getrefcount(payload), sys.getrefcount([]) + 1)  # no reference kept or lost

    def test_value_shown_as_interface_is_boxed(self):
        handle = probe.new_sample(2, 7)
        obj = probe.wrap_as("ifc_wps", 1, handle, ISample)
        self.assertIs(type(obj), ISample)
        self.assertNotEqual(probe.handle_of(obj), handle)
        self.assertFalse(is_live(handle))
        self.assertEqual(str(obj), "SampleValue#7")
        self.assertHandlesBack(1)
        del obj
        self.assertHandlesBack()


class Writers(ObjectTestCase):
    """.NET hands objects over through the writer callbacks."""

    def test_registered_run_time_type(self):
        for kind, tp in ((0, SampleBase), (1, SampleDerived), (4, SampleNested), (2, SampleValue)):
            with self.subTest(kind=kind):
                obj = probe.write(kind, 5, 1)
                self.assertIs(type(obj), tp)
                self.assertEqual(probe.handle_of(obj), probe.last_handle())
                status, other = probe.try_write(kind, 6, 1)
                self.assertEqual((status, type(other)), (1, tp))
                del obj, other
        self.assertHandlesBack()

    def test_unknown_wrapper_type_frees_the_handle(self):
        # via 0: the tables that kavrin.email registered, whose registry has no
        # sample type; via 1: the probe's copy, for a type it did not register
        for kind, via in ((0, 0), (3, 1), (fresh_kind(), 1)):
            with self.subTest(kind=kind, via=via):
                with self.assertRaisesRegex(TypeError, "^unknown wrapper type$"):
                    probe.write(kind, 1, via)
                self.assertFalse(is_live(probe.last_handle()))
                self.assertEqual(probe.try_write(kind, 1, via), (0, None))
                self.assertFalse(is_live(probe.last_handle()))
        self.assertHandlesBack()

    def test_failed_lookup_is_an_error_and_frees_the_handle(self):
        kind = fresh_kind()
        for write in (probe.write, probe.try_write):
            with self.subTest(write=write.__name__):
                fail_next("ExchangeHost.GetTypeName")
                with self.assertRaisesRegex(RuntimeError, re.escape(PROXY_ERROR)):
                    write(kind, 1, 1)
                self.assertFalse(is_live(probe.last_handle()))
        self.assertHandlesBack()


class Registry(ObjectTestCase):
    def test_names(self):
        self.assertIs(probe.registry_find("Kavrin.WrpGen.Testing.SampleBase"), SampleBase)
        self.assertIs(probe.registry_find("Kavrin.WrpGen.Testing.SampleBase+Nested"), SampleNested)
        self.assertIsNone(probe.registry_find("Kavrin.WrpGen.Testing.Nested"))
        self.assertIsNone(probe.registry_find("kavrin.wrpgen.testing.samplebase"))
        probe.registry_add("Test.Tw\u00efce\U0001d11e", SampleBase)
        probe.registry_add("Test.Tw\u00efce\U0001d11e", SampleValue)
        self.assertIs(probe.registry_find("Test.Tw\u00efce\U0001d11e"), SampleValue)

    def test_exact_lookup_caches_hits_only(self):
        miss = probe.new_sample(fresh_kind())
        self.assertIsNone(probe.lookup(miss, "exact"))
        fail_next("ExchangeHost.GetTypeName")
        with self.assertRaisesRegex(RuntimeError, re.escape(PROXY_ERROR)):
            probe.lookup(miss, "exact")  # a miss asks .NET again

        kind = fresh_kind()
        hit, other = probe.new_sample(kind), probe.new_sample(kind)
        probe.registry_add(type_name_of(hit), SampleProtocol)
        self.assertIs(probe.lookup(hit, "exact"), SampleProtocol)
        fail_next("ExchangeHost.GetTypeName")
        # from the cache, which is keyed by the run-time type: another object
        # of that type hits too
        self.assertIs(probe.lookup(other, "exact"), SampleProtocol)
        with self.assertRaisesRegex(RuntimeError, re.escape(PROXY_ERROR)):
            probe.lookup(miss, "exact")  # the fault was still waiting
        for h in (miss, hit, other):
            probe.free_handle(h)
        self.assertHandlesBack()

    def test_weak_lookup_remembers_misses_not_failures(self):
        miss = probe.new_sample(fresh_kind())
        self.assertIsNone(probe.lookup(miss, "weak"))
        fail_next("ExchangeHost.GetTypeName")
        self.assertIsNone(probe.lookup(miss, "weak"))  # answered from the cache
        clear_faults()

        found = probe.new_sample(fresh_kind())
        probe.registry_add(type_name_of(found), SampleProtocol)
        fail_next("ExchangeHost.GetTypeName")
        with self.assertRaisesRegex(RuntimeError, re.escape(PROXY_ERROR)):
            probe.lookup(found, "weak")
        self.assertIs(probe.lookup(found, "weak"), SampleProtocol)  # the failure was not cached
        for h in (miss, found):
            probe.free_handle(h)
        self.assertHandlesBack()

    def test_type_key_is_per_dotnet_type(self):
        a, b, c = probe.new_sample(0, 1), probe.new_sample(0, 2), probe.new_sample(1, 1)
        self.assertEqual(probe.type_key(a), probe.type_key(b))
        self.assertNotEqual(probe.type_key(a), probe.type_key(c))
        for h in (a, b, c):
            probe.free_handle(h)


class ValidityState(unittest.TestCase):
    def test_check_and_raise(self):
        self.assertIsNone(probe.host_state(False, False, ""))
        with self.assertRaisesRegex(TypeError, "^own host broken$") as caught:
            probe.host_state(True, False, "own host broken")
        self.assertIsNone(caught.exception.__cause__)
        with self.assertRaises(TypeError) as caught:
            probe.host_state(True, True, "base host broken")
        self.assertEqual(str(caught.exception), "one or more refereced type is not initialized")
        self.assertEqual(str(caught.exception.__cause__), "base host broken")


class Parameters(unittest.TestCase):
    def test_by_reference(self):
        message = "argument should be empty list or list contains default value, not '%s'"
        self.assertEqual(probe.by_ref([], 5), (None, [5]))
        self.assertEqual(probe.by_ref([None], 5), (None, [5]))
        self.assertEqual(probe.by_ref([3, 4], 9), (3, [9, 4]))
        for bad, name in (((1,), "tuple"), (type("ListSub", (list,), {})(), "ListSub"), (None, "NoneType")):
            with self.subTest(bad=bad):
                with self.assertRaises(TypeError) as caught:
                    probe.by_ref(bad, 1)
                self.assertEqual(str(caught.exception), message % name)
        with self.assertRaisesRegex(TypeError, "^can't build Int32 from 'str'$"):
            probe.by_ref(["x"], 1)

    def test_nullable(self):
        self.assertEqual(probe.nullable(None), (0, 0))
        self.assertEqual(probe.nullable(4), (1, 4))
        with self.assertRaisesRegex(TypeError, "^can't build Int32 from 'str'$"):
            probe.nullable("4")

    def test_version(self):
        for value in (None, (1, 2), (1, 2, 3), (0, 0, 0, 2 ** 31 - 1)):
            self.assertEqual(probe.version(value), value)
        errors = [
            ([1, 2], TypeError, "a tuple or None is required, not 'list'"),
            ((1,), ValueError, "a version number tuple must contains at least 2 and at most 4 elements (1 given)"),
            ((1, 2, 3, 4, 5), ValueError,
             "a version number tuple must contains at least 2 and at most 4 elements (5 given)"),
            ((1, "2"), ValueError, "an element of a version number tuple must be integer, not str"),
            ((1, 2.0), ValueError, "an element of a version number tuple must be integer, not float"),
            ((1, -2), ValueError, "an element of a version number tuple must be greater or equal zero, not -2"),
            ((1, 2 ** 31), OverflowError, None),
            ((1, 2 ** 70), OverflowError, None),
        ]
        for value, error, text in errors:
            with self.subTest(value=value):
                with self.assertRaises(error) as caught:
                    probe.version(value)
                if text is not None:
                    self.assertEqual(str(caught.exception), text)


if __name__ == "__main__":
    unittest.main()
