"""Enumerations: the six root enumerations of kavrin.email (IntEnum / IntFlag
classes built at import, their eight built-ins over their interop classes),
and the enumeration converters and enumeration-typed members, through the
fixture module's three enumerations (one per underlying width)."""
import enum
import json
import os
import pickle
import sys
import types
import unittest

import kavrin.email as email
import kavrin._probe as probe

from support import (BUILTINS, BindingTestCase, MISSING, PROXY_ERROR, REFUSED_STATUS, call_log, clean_env, enum_box,
                     fail_next, run_python, script, write_new)

fixture = probe.binding_module()


ROOT = [
    # name, base, interop class, members in order
    ("AttachmentPermissionType", enum.IntEnum, "WrpCs_Attachme_0080DB87",
     [("NONE", 0), ("RECIPIENTS_CAN_VIEW", 1), ("RECIPIENTS_CAN_EDIT", 2), ("ANYONE_CAN_VIEW", 3),
      ("ANYONE_CAN_EDIT", 4), ("ORGANIZATION_CAN_VIEW", 5), ("ORGANIZATION_CAN_EDIT", 6)]),
    ("AttachmentProviderType", enum.IntEnum, "WrpCs_Attachme_7A2B8424",
     [("ONE_DRIVE_PRO", 0), ("ONE_DRIVE_CONSUMER", 1)]),
    ("DeliveryNotificationOptions", enum.IntFlag, "WrpCs_Delivery_437C4E98",
     [("NONE", 0), ("ON_SUCCESS", 1), ("ON_FAILURE", 2), ("DELAY", 4), ("NEVER", 134217728)]),
    ("MailPriority", enum.IntFlag, "WrpCs_MailPrio_0101E0DA", [("NORMAL", 0), ("LOW", 1), ("HIGH", 2)]),
    ("MailSensitivity", enum.IntFlag, "WrpCs_MailSens_7699A342",
     [("NONE", 0), ("NORMAL", 1), ("PERSONAL", 2), ("PRIVATE", 3), ("COMPANY_CONFIDENTIAL", 4)]),
    ("ParticipationStatus", enum.IntEnum, "WrpCs_Particip_9FE4DF7F",
     [("NEEDS_ACTION", 0), ("ACCEPTED", 1), ("DECLINED", 2), ("TENTATIVE", 3), ("DELEGATED", 4)]),
]
PRIO = "WrpCs_MailPrio_0101E0DA"
SAMPLE = "WrpCs_Overload_5A3B1E02"


def boxed(dotnet_name, value):
    """A wrapper (of a fixture type, so of the probe's own runtime) over a
    boxed .NET enumeration value."""
    return probe.wrap(enum_box(dotnet_name.encode(), value), fixture.PlainSample)


class RootEnumerationTests(BindingTestCase):
    def test_classes_members_and_markers(self):
        for name, base, _, members in ROOT:
            with self.subTest(name):
                cls = getattr(email, name)
                self.assertIsInstance(cls, enum.EnumMeta)
                self.assertEqual(cls.__bases__, (base,))
                self.assertEqual((cls.__name__, cls.__qualname__, cls.__module__), (name, name, "kavrin.email"))
                self.assertEqual([(n, int(m)) for n, m in cls.__members__.items()], members)
                own = vars(cls)
                self.assertIs(own["_kavrin_clr_castable_obj"], Ellipsis)
                self.assertNotIn("_kavrin_clr_host", own)
                self.assertNotIn("_additional_interfaces", own)
                self.assertEqual([k for k in own if k in BUILTINS], BUILTINS)

    def test_member_identity_pickle_and_repr(self):
        self.assertIs(email.MailSensitivity(3), email.MailSensitivity.PRIVATE)  # a member of its own
        self.assertEqual(email.MailSensitivity.PRIVATE.name, "PRIVATE")
        for member in (email.MailPriority.HIGH, email.ParticipationStatus.DECLINED,
                       email.DeliveryNotificationOptions.ON_SUCCESS | email.DeliveryNotificationOptions.NEVER):
            self.assertEqual(pickle.loads(pickle.dumps(member)), member)
            self.assertIs(type(pickle.loads(pickle.dumps(member))), type(member))
        self.assertEqual(repr(email.MailPriority.LOW), "<MailPriority.LOW: 1>")

    def test_not_registered(self):
        # .NET handing over a boxed enumeration finds no wrapper type for it
        with self.assertRaises(TypeError) as cm:
            write_new("Kavrin.Email.MailPriority")
        self.assertEqual(str(cm.exception), "unknown wrapper type")
        self.assertHandlesBack()


# The cast entries of MailPriority's interop class called with a handle that
# .NET never gave out (through a variant for btp_CastTo, as it is for
# btp_CastAs), then a call of the same class: the failure is reported through
# the exception callback, and the process goes on.
UNKNOWN_HANDLE_SCRIPT = r"""
import ctypes, sys
sys.path.insert(0, %(tests)r)
import kavrin.email as email
from support import assembly_entry, report
cls = "WrpNs_Kavrin.WrpNs_Email." + %(cls)r
class VariantArg(ctypes.Structure):
    _fields_ = [("kind", ctypes.c_int), ("value", ctypes.c_void_p)]
result = ctypes.c_int()
cast_to = assembly_entry(cls, "btp_CastTo", ctypes.c_int, ctypes.POINTER(VariantArg), ctypes.POINTER(ctypes.c_int))
cast_as = assembly_entry(cls, "btp_CastAs", ctypes.c_int, ctypes.c_void_p, ctypes.POINTER(ctypes.c_int))
report([("cast_to", lambda: cast_to(ctypes.byref(VariantArg(0, %(handle)d)), ctypes.byref(result))),
        ("cast_as", lambda: cast_as(%(handle)d, ctypes.byref(result))),
        ("after", lambda: email.MailPriority._type_of())])
"""


class RootBuiltinTests(BindingTestCase):
    def test_value_builtins_pass_the_members_value(self):
        t = email.MailPriority.HIGH.get_type()
        self.assertEqual(t.kind, "Type")
        e = email.MailPriority.LOW._as_uni_enum()
        self.assertEqual(e.kind, "Enum")
        self.assertEqual(email.MailPriority._type_of().kind, "Type")
        self.assertEqual(call_log(), [PRIO + ".btp_GetType(2)", PRIO + ".btp_AsUniEnum(1)", PRIO + ".btp_TypeOf()"])

    def test_casts_of_a_boxed_value(self):
        F = fixture.SampleFlags
        obj = boxed("Kavrin.WrpGen.Testing.SampleFlags", -2147483647)
        result = F._cast_to(obj)
        self.assertEqual(result.status, 1)
        self.assertIs(type(result.value), F)
        self.assertEqual(int(result.value), -2147483647)
        self.assertEqual(int(F._cast_as(obj).value), -2147483647)
        self.assertIs(F._is_assignable(obj), True)
        other = boxed("Kavrin.WrpGen.Testing.SampleByte", 1)
        self.assertEqual((F._cast_to(other).status, F._cast_to(other).value), (0, None))
        self.assertEqual((F._cast_as(other).status, F._cast_as(other).value), (0, None))
        self.assertIs(F._is_assignable(other), False)
        del obj, other, result
        self.assertHandlesBack()

    def test_refusals_without_dotnet(self):
        for result in (email.MailPriority._cast_to(5), email.MailPriority._cast_as(None),
                       email.MailPriority._cast_as(5), email.MailPriority.LOW._cast_from(email.MailPriority)):
            self.assertEqual((result.status, result.value), (0, None))
        self.assertIs(email.MailPriority._is_assignable(None), False)
        with self.assertRaises(TypeError) as cm:
            email.MailPriority._reinterpret_obj(5)
        self.assertEqual(str(cm.exception), "_reinterpret_obj() expects a .Net Object argument, got a int object")
        self.assertEqual(call_log(), [])

    def test_dotnet_failure(self):
        fail_next(PRIO + ".btp_GetType")
        with self.assertRaises(RuntimeError) as cm:
            email.MailPriority.LOW.get_type()
        self.assertEqual(str(cm.exception), PROXY_ERROR)
        self.assertHandlesBack()

    def test_an_unknown_handle_is_a_dotnet_failure(self):
        code = UNKNOWN_HANDLE_SCRIPT % {"tests": os.path.dirname(os.path.abspath(__file__)), "cls": PRIO, "handle": 8}
        result = run_python(code)
        self.assertEqual(result.returncode, 0, result)
        cases = [l.split("|", 2)[1:] for l in result.stdout.splitlines() if l.startswith("CASE|")]
        unknown = "RuntimeError|Proxy error(System.ArgumentException): unknown or freed .NET handle 0x8|None"
        self.assertEqual(cases, [["cast_to", unknown], ["cast_as", unknown], ["after", "ok"]])


MISSING_SCRIPT = r"""
import sys
sys.path.insert(0, %(tests)r)
import kavrin.email as email
from support import outcome
for name, action in [("type_of", lambda: email.MailPriority._type_of()),
                     ("type_of again", lambda: email.MailPriority._type_of()),
                     ("get_type", lambda: email.MailPriority.HIGH.get_type()),
                     ("cast_from", lambda: email.MailPriority.HIGH._cast_from(None)),
                     ("member", lambda: int(email.MailPriority.HIGH | email.MailPriority.LOW)),
                     ("other", lambda: email.MailSensitivity.NONE.get_type().kind)]:
    print("CASE|%%s|%%s" %% (name, outcome(action, value=True, cause=False)))
"""


class MissingInteropClassTests(unittest.TestCase):
    def test_import_succeeds_and_the_builtins_raise(self):
        cls = "WrpNs_Kavrin.WrpNs_Email." + PRIO
        code = MISSING_SCRIPT % {"tests": os.path.dirname(os.path.abspath(__file__))}
        result = run_python(code, env=clean_env(KAVRIN_STANDIN_REFUSE="%s::btp_TypeOf=%d" % (cls, REFUSED_STATUS)))
        self.assertEqual(result.returncode, 0, result)
        cases = dict(l.split("|", 2)[1:] for l in result.stdout.splitlines() if l.startswith("CASE|"))
        error = "TypeError|" + MISSING % (cls, "btp_TypeOf", REFUSED_STATUS)
        self.assertEqual(cases, {"type_of": error, "type_of again": error, "get_type": error,
                                 "cast_from": "ok:(0, None)", "member": "ok:3", "other": "ok:'Type'"})


class ConverterTests(BindingTestCase):
    """The fixture's OverloadSample has the properties flags (SampleFlags,
    IntFlag, Int32, with TOP = -2**31), wide (SampleWide, IntEnum, Int64) and
    small (SampleByte, IntFlag, Byte)."""

    def test_members_and_combinations_pass_their_value(self):
        F, W, B = fixture.SampleFlags, fixture.SampleWide, fixture.SampleByte
        obj = fixture.OverloadSample()
        clear = call_log()
        cases = [("flags", F.SECOND, "2"), ("flags", F.FIRST | F.SECOND, "3"), ("flags", F.TOP, "-2147483648"),
                 ("flags", F.TOP | F.FIRST, "-2147483647"), ("wide", W.HUGE, "4611686018427387904"),
                 ("wide", W.NEGATIVE, "-5"), ("small", B.HIGH, "128"), ("small", B.HIGH | B.LOW, "129")]
        for prop, value, shown in cases:
            setattr(obj, prop, value)
        self.assertEqual(call_log()[len(clear):],
                         [SAMPLE + ".set_%s(%s)" % (p.capitalize(), s) for p, _, s in cases])

    def test_refusals(self):
        obj = fixture.OverloadSample()
        before = call_log()
        for value in (1, True, 1.0, None, fixture.SampleWide.ZERO, email.MailPriority.LOW):
            with self.subTest(value=value):
                with self.assertRaises(TypeError) as cm:
                    obj.flags = value
                self.assertEqual(str(cm.exception), "can't build SampleFlags value from '%s'" % type(value).__name__)
        self.assertEqual(call_log(), before)

    def test_values_outside_the_width(self):
        obj = fixture.OverloadSample()
        before = call_log()
        for prop, value in (("flags", fixture.SampleFlags(2 ** 40)), ("small", fixture.SampleByte(256))):
            with self.assertRaises(OverflowError):
                setattr(obj, prop, value)
        self.assertEqual(call_log(), before)

    def test_results_round_trip(self):
        # int(result) is what .NET returned, for every value of the width
        obj = fixture.OverloadSample()
        cases = [("Flags", "flags", fixture.SampleFlags, v) for v in (0, 2, -2147483648, -2147483647, -1, 2147483647, 5)]
        cases += [("Wide", "wide", fixture.SampleWide, v) for v in (4611686018427387904, -5, 0)]
        cases += [("Small", "small", fixture.SampleByte, v) for v in (1, 128, 255, 3)]
        for entry, prop, cls, value in cases:
            with self.subTest(prop=prop, value=value):
                script(SAMPLE + ".get_" + entry, str(value))
                result = getattr(obj, prop)
                self.assertIs(type(result), cls)
                self.assertEqual(int(result), value)
        self.assertIs(obj.flags, fixture.SampleFlags.NONE)

    def test_named_values_give_the_member_and_unnamed_intenum_values_raise(self):
        obj = fixture.OverloadSample()
        script(SAMPLE + ".get_Wide", "-5")
        self.assertIs(obj.wide, fixture.SampleWide.NEGATIVE)
        self.assertIs(fixture.SampleWide.NOTHING, fixture.SampleWide.ZERO)  # an alias
        script(SAMPLE + ".get_Wide", "7")
        with self.assertRaises(ValueError):
            obj.wide

    def test_overloads_bind_an_enumeration_only_to_its_own_attempt(self):
        obj = fixture.OverloadSample()
        before = len(call_log())
        obj.pick(fixture.SampleFlags.FIRST)
        obj.pick(1)
        self.assertEqual(call_log()[before:], [SAMPLE + ".call_000_Pick(1)", SAMPLE + ".call_001_Pick(1)"])


def tree_enumerations():
    """Every enumeration class of the module tree, module by module."""
    found = []

    def walk(module):
        for value in vars(module).values():
            if isinstance(value, types.ModuleType) and value.__name__.startswith(module.__name__ + "."):
                walk(value)
            elif isinstance(value, enum.EnumMeta) and value.__module__ == module.__name__:
                found.append(value)
    walk(email)
    return found


def shape(cls, skip=()):
    """What a class holds, its own members and itself named rather than held,
    so that two classes made apart compare equal exactly when they agree."""
    def norm(v):
        if isinstance(v, cls):
            return ("member", v._name_)
        if v is cls:
            return ("the class",)
        if isinstance(v, dict):
            return (type(v), [(norm(k), norm(x)) for k, x in v.items()])
        if isinstance(v, list):
            return (type(v), [norm(x) for x in v])
        if isinstance(v, types.MethodType):
            return ("bound", v.__func__, norm(v.__self__))
        if isinstance(v, types.DynamicClassAttribute):  # a member's own descriptor (3.11)
            return type(v), {k: norm(x) for k, x in vars(v).items()}
        return v  # shared objects and plain values

    own = {k: norm(v) for k, v in vars(cls).items() if k not in skip}
    # values looked up earlier add pseudo-members (combinations) to the map
    named = {v: m for v, m in cls._value2member_map_.items() if cls._member_map_.get(m._name_) is m}
    own["_value2member_map_"] = norm(named)
    members = [(name, norm(m), type(m) is cls, {k: norm(x) for k, x in vars(m).items()})
               for name, m in cls.__members__.items()]
    return type(cls), cls.__name__, cls.__qualname__, cls.__module__, cls.__bases__, own, members


def behaviour(cls, invert=True):
    """What a class does with its values, their combinations and values it
    does not name (for a flag class: non-negative ones)."""
    def seen(make):
        try:
            m = make()
            # (3.11 flag members iterate over their bits)
            bits = list(m) if isinstance(m, enum.Flag) and sys.version_info >= (3, 11) else None
            return type(m) is cls, repr(m), str(m), format(m), int(m), m._name_, bits
        except Exception as e:
            return type(e), str(e)

    values = [m._value_ for m in cls.__members__.values()]
    probes = values + [max(values + [0]) * 2 + 1 if values else 1]
    if issubclass(cls, enum.Flag):
        positive = [v for v in values if v > 0]
        probes += [a | b for a in positive[:6] for b in positive[:6]]
    out = [list(cls), len(cls), [v in cls.__members__ for v in ("NONE", "X")]]
    out += [seen(lambda v=v: cls(v)) for v in probes]
    if invert and issubclass(cls, enum.Flag):
        out += [seen(lambda m=m: ~m) for m in list(cls.__members__.values())[:6]]
    return out


class EnumClassMakingTests(unittest.TestCase):
    """The runtime makes the classes without the enum module's per-member
    work; they must be what the enum module makes of the same pairs."""

    def assert_made_alike(self, ours, reference, skip=(), invert=True):
        self.assertEqual(shape(ours, skip), shape(reference))
        self.assertEqual(behaviour(ours, invert), behaviour(reference, invert))

    def test_tables_as_the_enum_module_makes_them(self):
        many = [("M%03d" % i, (i * 7919) % 1000) for i in range(150)]  # aliases, unsorted
        cases = [
            ("Int32", [("A", 1), ("B", 2), ("AB", 3), ("Z", 0), ("A2", 1), ("TOP", -2147483648), ("C", 4)]),
            ("Int32", [("HIGH", 8), ("LOW", 1), ("MID", 4)]),  # not in value order
            ("Int64", [("ZERO", 0), ("HUGE", 4611686018427387904), ("LOWEST", -2 ** 63), ("NEG", -5), ("N2", 0)]),
            ("Byte", [("LOW", 1), ("HIGH", 128), ("ALL", 255)]),
            ("Int32", []),
            ("Int32", many),
            # names the enum module treats apart: left to it
            ("Int32", [("name", 1), ("value", 2)]), ("Int32", [("_P", 1)]), ("Int32", [("mro", 1)]),
            ("Int32", [("A_", 1), ("B", 2)]), ("Int32", [("real", 3)]),
        ]
        for flag, base in ((False, enum.IntEnum), (True, enum.IntFlag)):
            for width, pairs in cases:
                with self.subTest(base=base.__name__, pairs=pairs[:3]):
                    try:
                        reference = base("Sample", pairs, module="kavrin._probe")
                    except (ValueError, TypeError) as e:
                        with self.assertRaises(type(e)) as cm:
                            probe.make_enum_class("Sample", "kavrin._probe", flag, width, pairs)
                        self.assertEqual(str(cm.exception), str(e))
                        continue
                    ours = probe.make_enum_class("Sample", "kavrin._probe", flag, width, pairs)
                    self.assert_made_alike(ours, reference)

    def test_repeated_names_fail_as_in_the_enum_module(self):
        for base in (enum.IntEnum, enum.IntFlag):
            with self.assertRaises(TypeError) as expected:
                base("Sample", [("A", 1), ("A", 2)], module="m")
            with self.assertRaises(TypeError) as cm:
                probe.make_enum_class("Sample", "m", base is enum.IntFlag, "Int32", [("A", 1), ("A", 2)])
            self.assertEqual(str(cm.exception), str(expected.exception))

    def test_every_class_of_the_tree(self):
        classes = tree_enumerations() + [fixture.SampleFlags, fixture.SampleWide, fixture.SampleByte]
        self.assertIn(email.MailPriority, classes)
        for cls in classes:
            with self.subTest(cls.__qualname__, module=cls.__module__):
                base = cls.__bases__[0]
                reference = base(cls.__name__, [(n, m._value_) for n, m in cls.__members__.items()],
                                 module=cls.__module__)
                skip = BUILTINS + ["_kavrin_clr_castable_obj"]
                flag_fix = issubclass(cls, enum.Flag) and sys.version_info >= (3, 11)
                if flag_fix:
                    skip.append("_missing_")  # the class keeps negative values (3.11)
                self.assert_made_alike(cls, reference, skip, invert=not flag_fix)
                self.assertEqual([p in vars(cls) for p in skip], [True] * len(skip))


# Releases the suite runs under, and whether the template path makes what
# their enum module makes (Debian's 3.11.2 records flag masks otherwise).
TEMPLATE_PATH = {(3, 6, 15): True, (3, 7, 16): True, (3, 8, 18): True, (3, 9, 18): True, (3, 10, 13): True,
                 (3, 11, 7): True, (3, 11, 2): False}

RECORDING_SCRIPT = r"""
import enum, json, sys
sys.path.insert(0, %(tests)r)
made = set()
stock = enum.EnumMeta.__new__
def recording(metacls, *args, **kwargs):
    cls = stock(metacls, *args, **kwargs)
    made.add(cls)
    if %(alter)r and issubclass(cls, enum.Flag):
        cls._members_seen_ = len(cls._member_map_)  # a flag class unlike the template path's
    return cls
enum.EnumMeta.__new__ = staticmethod(recording)
import kavrin.email as email
import kavrin._probe as probe
from test_enums import tree_enumerations
print(json.dumps({"template_path": probe.enum_template_path(),
                  "by_enum_module": sorted(set(c in made for c in tree_enumerations())),
                  "seen": vars(email.MailPriority).get("_members_seen_")}))
"""


class TemplatePathTests(unittest.TestCase):
    """Whether a process's classes are made from the templates is decided by
    what its enum module makes: the tree's classes are then made without
    calling it, or every one of them by it."""

    def run_recording(self, alter):
        code = RECORDING_SCRIPT % {"tests": os.path.dirname(os.path.abspath(__file__)), "alter": alter}
        result = run_python(code)
        self.assertEqual(result.returncode, 0, result)
        return json.loads(result.stdout.splitlines()[-1])

    def test_the_stock_enum_module(self):
        seen = self.run_recording(alter=False)
        expected = TEMPLATE_PATH.get(sys.version_info[:3], seen["template_path"])
        self.assertEqual(seen, {"template_path": expected, "by_enum_module": [not expected], "seen": None})

    def test_an_enum_module_that_records_otherwise(self):
        # only flag classes differ, yet IntEnum classes are left to it too
        self.assertEqual(self.run_recording(alter=True),
                         {"template_path": False, "by_enum_module": [True], "seen": 3})


if __name__ == "__main__":
    unittest.main()
