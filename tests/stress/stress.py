"""Stress test of every member kind of kavrin.email that exists today.

Each member kind runs its calls N times in a loop (N = 100000 unless
--count N or KAVRIN_STRESS_COUNT=N says otherwise; the kinds of many slow
calls a given part of N, at least 10000 iterations at the default N), in a
child process of its own so that a crash names its kind. After the loop a kind must leave:

  - the .NET handle count of the interop assembly where it was (the live
    GCHandles of the stand-in's handle table) and no bad frees;
  - sys.getrefcount of the arguments and kept results unchanged (exactly),
    and of the shared singletons (None, True, False, small ints, exception
    types) within a small tolerance;
  - sys.getallocatedblocks (and sys.gettotalrefcount, when the interpreter
    has it) within a tolerance far below one per iteration;
  - the .NET heap after a full collection within HEAP_TOLERANCE of what it
    was after the warm-up: nothing grows with the number of calls.

Output: one line per member kind (iterations, calls, elapsed seconds, the
process's resident size at the start and at the end of the kind's run and
the change of the .NET heap); exit
status 0 when every kind passes, 1 otherwise, with a line
"FAIL <kind>: <what>" per failing kind (a crash gives its signal).

    build/bin/python3.11 tests/stress/stress.py [--count N] [--kind NAME ...]
                                                [--in-process] [--list]
"""
import argparse
import ctypes
import datetime
import decimal
import faulthandler
import gc
import io
import os
import signal
import subprocess
import sys
import time
import uuid

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(HERE), "python"))

DEFAULT_COUNT = 100000
CHILD_TIMEOUT = 300
# What the .NET heap may gain over a kind's loop: the test equipment's
# bounded tables (the call log, the property store's owners) fill up to
# their bounds; a leak of a few bytes per call goes beyond this within the
# default count.
HEAP_TOLERANCE = 1 << 20


class StressFailure(Exception):
    pass


def check(condition, what):
    if not condition:
        raise StressFailure(what)


# ---- shared equipment (made in the child, after the import) ----------------------------------

class Env(object):
    def __init__(self):
        import kavrin.email as email
        import kavrin._probe as probe
        import support
        self.email, self.probe, self.support = email, probe, support
        entry = support.assembly_entry
        self._script = entry("Kavrin.WrpGen.Testing.Bindings", "ScriptResult", None, ctypes.c_char_p,
                             ctypes.c_char_p)
        self.clear_results = entry("Kavrin.WrpGen.Testing.Bindings", "ClearResults", None)
        self._write_new = entry("Kavrin.WrpGen.Testing.Bindings", "WriteNew", ctypes.py_object, ctypes.c_char_p)
        self._store_int32 = entry("Kavrin.WrpGen.Testing.Bindings", "StoreInt32", None, ctypes.c_void_p,
                                  ctypes.c_char_p, ctypes.c_int)
        self._box = entry("Kavrin.WrpGen.Testing.EnumBoxes", "Box", ctypes.c_void_p, ctypes.c_char_p,
                          ctypes.c_longlong)
        self._new_object = entry("Kavrin.WrpGen.Testing.Control", "NewObject", ctypes.c_void_p, ctypes.c_int)
        self.dotnet_heap = entry("Kavrin.WrpGen.Testing.Control", "ManagedMemory", ctypes.c_longlong)
        self.fixture = probe.binding_module()
        self.interop = email._wrpgen._interop
        self.generic = email._wrpgen._generic

    def script(self, entry, value):
        self._script(entry, value)

    def write_new(self, dotnet_name):
        return self._write_new(dotnet_name)

    def live(self):
        return self.probe.live_handles()

    def bad_frees(self):
        return self.support.bad_frees()

    @staticmethod
    def rss():
        """The resident size of this process in MiB (Linux)."""
        with open("/proc/self/status") as f:
            for line in f:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1]) / 1024.0
        return 0.0

    def boxed(self, dotnet_name, value):
        return self.probe.wrap(self._box(dotnet_name, value), self.fixture.PlainSample)


class Case(object):
    """One member kind: body(i) runs one iteration of `calls` calls; `exact`
    are objects whose reference counts must come back exactly, `shared`
    those that may drift by a little; teardown() drops the fixtures. `share`
    is the part of N that a kind runs: below 1 for slow iterations, so that
    the whole run stays short, above 1 for the kind that watches memory."""

    def __init__(self, body, calls, exact=(), shared=(), teardown=None, share=1.0):
        self.body, self.calls, self.exact, self.shared = body, calls, list(exact), list(shared)
        self.teardown = teardown or (lambda: None)
        self.share = share


SHARED = [None, True, False, 0, 1, 2, -1, 5, TypeError, RuntimeError, IndexError, ValueError, OverflowError]

MAIL = "WrpCs_MailAddr_2DA0B2FA"
from root_types import BUILD, HEADER, HEADER_STATICS  # noqa: E402
ADDR, NAME, ENC = "u@example.org", "Name", "utf-8"


def expect_error(exc, fn, *args, **kwargs):
    try:
        fn(*args, **kwargs)
    except exc as e:
        return e
    raise StressFailure("%s did not raise %s" % (getattr(fn, "__name__", fn), exc.__name__))


# ---- the member kinds -------------------------------------------------------------------------

def kind_constructor(env):
    MA = env.email.MailAddress
    kw1 = {"address": ADDR, "display_name": NAME}
    kw2 = {"address": ADDR, "ignore_smtp_check": False}
    bad_kw = {"name": NAME}
    fail_entry = (MAIL + ".ctor_004_MailAddress").encode()
    fail_next = env.support._control_fn("FailNext")

    def body(i):
        MA(ADDR)
        MA(ADDR, NAME)
        MA(ADDR, True)
        MA(ADDR, NAME, True)
        MA(ADDR, NAME, ENC)
        MA(ADDR, NAME, ENC, False)
        MA(**kw1)
        MA(**kw2)
        MA(None)
        e = expect_error(TypeError, MA, ADDR, 1)          # no attempt parses: six messages
        check(len(e.args[0]) == 6, "MailAddress(str, int): expected 6 attempt messages, got %r" % (e.args,))
        e = expect_error(TypeError, MA, ADDR, **bad_kw)   # a keyword no attempt lists
        check(len(e.args[0]) == 6, "MailAddress(name=): expected 6 attempt messages")
        fail_next(fail_entry, 0)                          # .NET throws in the chosen attempt
        expect_error(RuntimeError, MA, ADDR)

    return Case(body, 12, exact=[MA, ADDR, NAME, ENC, kw1, kw2, bad_kw])


def kind_property(env):
    a = env.email.MailAddress(ADDR)
    value = "Ann \u00e9\u20ac\U0001F600"

    def body(i):
        a.display_name = value
        check(a.display_name == value, "display_name did not round-trip")
        a.display_name = None
        check(a.display_name is None, "display_name = None did not round-trip")
        expect_error(TypeError, setattr, a, "display_name", 5)
        a.user                                            # read-only property (unscripted: None)
        expect_error(AttributeError, setattr, a, "user", value)
        expect_error(AttributeError, delattr, a, "display_name")

    def teardown():
        nonlocal a
        del a

    return Case(body, 8, exact=[a, value, type(a)], teardown=teardown)


def kind_static_build(env):
    B = env.email.BuildVersionInfo
    obj = env.write_new(b"Kavrin.Email.BuildVersionInfo")
    product = "Mail \u00e9\u20ac\U0001F600"
    entry, text = (BUILD + ".getsa_Product").encode(), product.encode("utf-8")
    epoch = datetime.datetime(1, 1, 1)

    def body(i):
        env.script(entry, text)
        check(B.PRODUCT == product, "PRODUCT: the scripted value was not read")
        check(B.PRODUCT is None, "PRODUCT: a fresh read is not None")
        B.ASSEMBLY_VERSION
        B.FILE_VERSION
        check(B.PRODUCT_MAJOR == 0 and B.PRODUCT_MINOR == 0, "PRODUCT_MAJOR/MINOR")
        check(B.RELEASE_DATE == epoch, "RELEASE_DATE")
        obj.PRODUCT_MAJOR                                 # through an instance
        expect_error(TypeError, setattr, B, "PRODUCT", "x")

    def teardown():
        nonlocal obj
        del obj

    return Case(body, 9, exact=[B, obj, product, text, epoch])


def kind_static_header(env):
    H = env.email.HeaderType
    names = [n for n, _ in HEADER_STATICS]
    entries = [(HEADER + "." + e).encode() for _, e in HEADER_STATICS]
    count = len(names)

    def body(i):
        k = i % count
        env.script(entries[k], b"new")
        value = getattr(H, names[k])                      # a new .NET object, wrapped
        check(type(value) is H, "HeaderType.%s: not a HeaderType" % names[k])
        env.script(entries[(k + 1) % count], b"(null)")
        check(getattr(value, names[(k + 1) % count]) is None, "static through an instance")
        env.script(entries[(k + 2) % count], b"(null)")
        check(getattr(H, names[(k + 2) % count]) is None, "HeaderType.%s: a null answer not None" % names[k])

    return Case(body, 3, exact=[H] + names)


def kind_enum_builtins(env):
    email, F = env.email, env.fixture.SampleFlags
    P = email.MailPriority
    HIGH, LOW = P.HIGH, P.LOW
    obj = env.boxed(b"Kavrin.WrpGen.Testing.SampleFlags", -2147483647)
    other = env.boxed(b"Kavrin.WrpGen.Testing.SampleByte", 1)

    def body(i):
        check(HIGH.get_type().kind == "Type", "get_type")
        check(LOW._as_uni_enum().kind == "Enum", "_as_uni_enum")
        check(P._type_of().kind == "Type", "_type_of")
        check(P._cast_to(5).status == 0 and P._cast_as(None).status == 0, "refusals without .NET")
        check(P._is_assignable(None) is False, "_is_assignable(None)")
        expect_error(TypeError, P._reinterpret_obj, 5)
        check(LOW._cast_from(P).status == 0, "_cast_from")
        r = F._cast_to(obj)
        check(r.status == 1 and int(r.value) == -2147483647, "_cast_to of a boxed value")
        check(int(F._cast_as(obj).value) == -2147483647, "_cast_as of a boxed value")
        check(F._is_assignable(obj) is True and F._is_assignable(other) is False, "_is_assignable of boxed values")
        check(F._cast_to(other).value is None, "_cast_to of another enumeration")

    def teardown():
        nonlocal obj, other
        del obj, other

    return Case(body, 14, exact=[P, HIGH, LOW, F, obj, other])


def kind_enum_converters(env):
    email, fx = env.email, env.fixture
    F, W, B = fx.SampleFlags, fx.SampleWide, fx.SampleByte
    PS = email.ParticipationStatus
    a = email.MailAddress(ADDR)
    o = fx.OverloadSample()
    combo, small, big = F.FIRST | F.SECOND, B.HIGH | B.LOW, B(256)
    flag_top = F.TOP | F.FIRST

    def body(i):
        a.participation_status = PS.DELEGATED
        check(a.participation_status is PS.DELEGATED, "participation_status round trip")
        expect_error(TypeError, setattr, a, "participation_status", 1)
        o.flags = combo
        check(o.flags == combo, "flags combination round trip")
        o.flags = flag_top
        check(int(o.flags) == -2147483647, "flags with the top bit")
        o.wide = W.HUGE
        check(o.wide is W.HUGE, "wide round trip")
        o.small = small
        check(int(o.small) == 129, "small round trip")
        expect_error(OverflowError, setattr, o, "small", big)
        o.pick(F.FIRST)
        o.pick(1)

    def teardown():
        nonlocal a, o
        del a, o

    return Case(body, 14, exact=[a, o, combo, small, big, flag_top, PS, PS.DELEGATED, F, W, B, W.HUGE])


def kind_casts(env):
    email, probe, i = env.email, env.probe, env.interop
    MA, IMA = email.MailAddress, email.IMailAddress
    a = MA(ADDR, NAME)
    it = probe.adopt(probe.new_enumerable(0), i._IterableWrapper)
    foreign = probe.adopt(env._new_object(0), i._IDisposableWrapper)   # a StringBuilder
    STR = env.generic._IListWrapper_CBE911FC
    s = probe.wrap_collection(probe.new_generic_collection(0, ["a"]), STR)

    def body(k):
        r = MA._cast_as(a)
        check(r.status == 1 and type(r.value) is MA and r.value == a, "MailAddress._cast_as")
        v = IMA._cast_to(a).value
        check(type(v) is IMA and MA._cast_as(v).status == 1, "interface view and back")
        check(MA._is_assignable(a) is True and MA._is_assignable(5) is False, "MailAddress._is_assignable")
        check(MA._cast_as(None).status == 0 and MA._cast_as(5).status == 0, "MailAddress._cast_as refusals")
        check(a.get_type().kind == "Type" and MA._type_of().kind == "Type", "MailAddress get_type and _type_of")
        check(i._IterableWrapper._cast_as(it).status == 1, "_IterableWrapper._cast_as")
        check(i._IterableWrapper._is_assignable(foreign) is False, "_IterableWrapper._is_assignable")
        check(i._IterWrapper._cast_as(foreign).status == 0, "_IterWrapper._cast_as")
        check(it.get_type().kind == "Type" and i._IterableWrapper._type_of().kind == "Type",
              "_IterableWrapper get_type and _type_of")
        check(STR._cast_as(s).value[:] == ["a"], "generic list _cast_as")
        check(STR._is_assignable(s) is True, "generic list _is_assignable")

    def teardown():
        nonlocal a, it, foreign, s
        del a, it, foreign, s

    return Case(body, 18, exact=[MA, IMA, a, it, foreign, s, STR])


def kind_generic_lists(env):
    # the module's own generic wrapper types over .NET List<T> made by the probe
    probe, g = env.probe, env.generic
    STR, OBJ, DATES, LONGS = (g._IListWrapper_CBE911FC, g._IListWrapper_F372CE9B, g._IListWrapper_9F8DCB2C,
                              g._IColWrapper_E7C32114)
    items = ["c", "a", "b", "a"]
    mixed = [1, "x", 2.5, None, 2 ** 40]
    when = datetime.datetime(2020, 5, 17, 8, 30, 15, 123456)
    ticks = (when - datetime.datetime(1, 1, 1)) // datetime.timedelta(microseconds=1) * 10
    s = probe.wrap_collection(probe.new_generic_collection(0, list(items)), STR)
    o = probe.wrap_collection(probe.new_generic_collection(3, list(mixed)), OBJ)
    d = probe.wrap_collection(probe.new_generic_collection(2, [ticks, ticks | (1 << 62)]), DATES)
    n = probe.wrap_collection(probe.new_generic_collection(4, [1, 2 ** 40, 1]), LONGS)
    middle = ["a", "b"]
    big = 2 ** 40

    def body(k):
        check(list(s) == items, "iteration of IList<String>")
        check(s[1:] == items[1:] and s[::-2] == items[::-2] and s[-big:big] == items, "slices of IList<String>")
        check(s[0] == "c" and s[-1] == "a", "indexing of IList<String>")
        expect_error(IndexError, s.__getitem__, 9)
        s[1:3] = middle                                   # slice assignment of the same items
        check("b" in s and s.index("b") == 2, "contains / index")
        check(list(o) == mixed and o[1:3] == mixed[1:3], "iteration and slice of IList<Object>")
        check(len(list(d)) == 2 and d[::2][0].replace(tzinfo=None) == when, "iteration and slice of IList<DateTime>")
        check(list(n) == [1, big, 1] and len(n) == 3, "iteration of ICollection<Int64>")

    def teardown():
        nonlocal s, o, d, n
        del s, o, d, n

    return Case(body, 18, exact=[STR, OBJ, DATES, LONGS, s, o, d, n, middle] + items)


def kind_streams(env):
    probe = env.probe
    data = b"0123456789\nabcdef\nxyz"
    sw = probe.new_stream(data)
    buf = bytearray(4)
    script = "read:2;seek:0:0;write:%s;position" % b"he".hex()
    small = b"abc"

    def body(k):
        sw.seek(0)
        check(sw.read(4) == data[:4], "read")
        check(sw.readline() == data[4:11], "readline")
        check(sw.tell() == 11, "tell")
        check(sw.readinto(buf) == 4 and buf == data[11:15], "readinto")
        sw.seek(0)
        check(sw.write(data[:2]) == 2, "write")           # the same bytes: the contents stay
        sw.seek(0)
        check(list(sw) == [data[:11], data[11:18], data[18:]], "iteration")
        with probe.new_stream(small) as t:                # a new stream, disposed by with
            check(t.read() == small, "read all")
        expect_error(ValueError, t.read)                  # closed
        check(probe.drive_stream(io.BytesIO(b"hello"), script) == "6865;0;ok;2", "a Python stream driven by .NET")

    def teardown():
        nonlocal sw
        del sw

    return Case(body, 14, exact=[sw, buf, data, small, script, type(sw)])


def kind_overload_failures(env):
    email, fx = env.email, env.fixture
    MA, S = email.MailAddress, fx.OverloadSample
    o = S()
    a = MA(ADDR)
    bad_kw = {"name": NAME}

    def messages(exc, fn, *args, **kwargs):
        e = expect_error(exc, fn, *args, **kwargs)
        check(len(e.args) == 1 and isinstance(e.args[0], list), "%s: no list of attempt messages" % fn.__name__)

    def body(k):
        messages(TypeError, MA, ADDR, 1)
        messages(TypeError, MA, **bad_kw)
        expect_error(TypeError, MA)
        messages(TypeError, S, 1.5)
        messages(TypeError, S, 3, 1)
        messages(TypeError, o.describe)
        messages(TypeError, o.pick, "x")
        messages(TypeError, S.combine, 1, 2)
        expect_error(TypeError, S.stamp, "x")
        expect_error(TypeError, o.reset, 1)
        expect_error(TypeError, setattr, a, "display_name", 5)
        expect_error(TypeError, setattr, a, "participation_status", 1)

    def teardown():
        nonlocal o, a
        del o, a

    return Case(body, 12, exact=[MA, S, o, a, bad_kw])


def kind_methods(env):
    S = env.fixture.OverloadSample
    o = S("n")
    when, span = datetime.datetime(2021, 3, 4, 5, 6, 7), datetime.timedelta(seconds=90)
    name = "zz"

    def body(k):
        o.describe("t")
        o.describe(5)
        o.describe(2.5)
        o.describe(when, span)
        S.combine(o, o)
        S.combine(5)
        o.reset()
        S.stamp(1.5)
        S.set_default_name(name)
        check(S.default_name == name, "static setter round trip")
        S.set_default_name(None)
        S.INSTANCES

    def teardown():
        nonlocal o
        del o

    return Case(body, 12, exact=[S, o, when, span, name])


def kind_indexer(env):
    MA = env.email.MailAddress
    a = MA(ADDR)
    handle = ctypes.c_void_p.from_address(id(a) + object.__basicsize__).value   # the word after the header
    env._store_int32(handle, b"Count", 2)
    big = 2 ** 40

    def body(k):
        first = a[0]
        check(type(first) is MA and first == a[0], "a[0]")
        a[1]
        expect_error(IndexError, a.__getitem__, 2)
        expect_error(IndexError, a.__getitem__, big)      # beyond 32 bits: no call
        check(len(list(a)) == 2, "iteration through the item slot")

    def teardown():
        nonlocal a
        del a

    return Case(body, 8, exact=[MA, a])


def kind_object_slots(env):
    MA = env.email.MailAddress
    a, b = MA(ADDR), MA("v@example.org")

    def body(k):
        hash(a)
        check(a == a and a != b and not (a == 5), "==")
        check(repr(a) == "Kavrin.Email.MailAddress", "repr")
        str(b)

    def teardown():
        nonlocal a, b
        del a, b

    return Case(body, 5, exact=[MA, a, b])


MSG = "WrpCs_MailMess_B80952C0"


def new_stream(env, data=b""):
    """A .NET MemoryStream in kavrin.email's own _StreamWrapper (the probe's
    new_stream gives its own copy of the type, which the module's converter
    does not take)."""
    return env.probe.adopt(env.probe.new_stream_handle(data), env.interop._StreamWrapper)


def kind_message_constructor(env):
    email = env.email
    MM, MA = email.MailMessage, email.MailAddress
    a, b = MA(ADDR), MA("v@example.org")
    kw = {"from_address": ADDR, "to": NAME, "subject": "s", "body": "t"}
    bad_kw = {"sender": ADDR}
    fail_next = env.support._control_fn("FailNext")
    fail_entry = (MSG + ".ctor_001_MailMessage").encode()

    def body(i):
        MM()
        MM(ADDR, NAME)
        MM(ADDR, NAME, "s", "t")
        MM(**kw)
        MM(a, b)
        MM(None, None)                                    # the first attempt takes None for strings
        e = expect_error(TypeError, MM, 1)                # no attempt parses: four messages
        check(len(e.args[0]) == 4, "MailMessage(1): expected 4 attempt messages, got %r" % (e.args,))
        e = expect_error(TypeError, MM, ADDR, b)          # str and MailAddress mixed
        check(len(e.args[0]) == 4, "MailMessage(str, MailAddress): expected 4 attempt messages")
        expect_error(TypeError, MM, **bad_kw)
        fail_next(fail_entry, 0)                          # .NET throws in the chosen attempt
        expect_error(RuntimeError, MM)
        with MM() as m:                                   # disposed by with
            check(type(m) is MM, "with MailMessage()")

    def teardown():
        nonlocal a, b
        del a, b

    return Case(body, 12, exact=[MM, MA, a, b, kw, bad_kw, ADDR, NAME], share=0.25)


def kind_message_properties(env):
    email = env.email
    m = email.MailMessage()
    a = email.MailAddress(ADDR)
    coll = email.MailAddressCollection()
    P, S = email.MailPriority, email.MailSensitivity
    HIGH, PRIVATE = P.HIGH, S.PRIVATE
    subject = "Re: \u00e9\u20ac\U0001F600"
    when, offset = datetime.datetime(2024, 5, 6, 7, 8, 9), datetime.timedelta(hours=2)
    empty = []

    def body(i):
        m.subject = subject
        check(m.subject == subject, "subject did not round-trip")
        m.subject = None
        check(m.subject is None, "subject = None did not round-trip")
        m.priority = HIGH
        check(m.priority is HIGH, "priority did not round-trip")
        m.sensitivity = PRIVATE
        m.from_address = a
        check(m.from_address == a and type(m.from_address) is email.MailAddress, "from_address")
        m.from_address = None
        to = m.to                                         # the same .NET collection each time
        check(type(to) is email.MailAddressCollection and len(to) == 0, "to")
        m.cc = coll
        check(m.cc == coll, "cc = collection")
        m.cc = None
        m.date = when
        m.time_zone_offset = offset
        check(m.time_zone_offset == offset, "time_zone_offset")
        expect_error(TypeError, setattr, m, "priority", 1)
        expect_error(TypeError, setattr, m, "priority", PRIVATE)
        expect_error(TypeError, setattr, m, "subject", 5)
        expect_error(TypeError, setattr, m, "from_address", ADDR)
        expect_error(TypeError, setattr, m, "to", empty)
        expect_error(AttributeError, setattr, m, "is_signed", True)
        expect_error(AttributeError, delattr, m, "subject")
        m.is_signed

    def teardown():
        nonlocal m, a, coll
        del m, a, coll

    return Case(body, 26, exact=[m, a, coll, P, S, HIGH, PRIVATE, subject, when, offset, empty, type(m)], share=0.5)


def kind_message_methods(env):
    email = env.email
    MM = email.MailMessage
    m = MM()
    sw = new_stream(env, b"data")
    pyio = io.BytesIO(b"x")
    closed = io.BytesIO()
    closed.close()
    cert, certs = b"cert", [b"a", b"b"]
    fail_next = env.support._control_fn("FailNext")
    fail_save = (MSG + ".call_000_Save").encode()
    clone_entry = (MSG + ".call_000_Clone").encode()

    def body(i):
        m.save("f.eml")
        m.save(sw)
        m.save(pyio)
        m.save(closed)                                    # taken as a stream; .NET does not touch it here
        m.save(stream=pyio)
        e = expect_error(TypeError, m.save, 1)
        check(len(e.args[0]) == 4, "save(1): expected 4 attempt messages")
        expect_error(TypeError, m.save, "f", 1)
        check(MM.load("f.eml") is None and MM.load(sw) is None and MM.load(None) is None, "load")
        expect_error(TypeError, MM.load, cert)
        fail_next(fail_save, 0)
        expect_error(RuntimeError, m.save, "f.eml")
        m.attach_signature(cert, True)
        m.attach_signature(cert)
        m.encrypt(cert)
        m.encrypt(certs)
        m.decrypt()
        expect_error(TypeError, m.decrypt, 1)
        env.script(clone_entry, b"new")
        c = m.clone()
        check(type(c) is MM, "clone with a scripted result")
        check(m.clone() is None, "unscripted clone")
        m.get_html_body_text(True)
        m.set_html_body("<p/>", False)
        m.import_from_stream(sw)
        expect_error(TypeError, m.import_from_stream, 1)
        expect_error(TypeError, m.get_html_body_text, "x")

    def teardown():
        nonlocal m, sw
        del m, sw

    return Case(body, 28, exact=[MM, m, sw, pyio, closed, cert, certs], share=0.15)


def kind_check_signature(env):
    email = env.email
    MM = email.MailMessage
    m = MM()
    pyio = io.BytesIO()
    entry = (MSG + ".call_000_CheckSignature").encode()

    def body(i):
        env.script(entry, b"true")
        check(MM.check_signature("f") is True, "check_signature(str) with a scripted result")
        check(MM.check_signature(pyio) is False, "check_signature(stream)")
        check(m.check_signature() is None, "instance check_signature()")
        e = expect_error(TypeError, MM.check_signature)
        check(len(e.args[0]) == 2, "check_signature(): expected 2 attempt messages")
        expect_error(TypeError, m.check_signature, "f")
        expect_error(TypeError, MM.check_signature, 1)

    def teardown():
        nonlocal m
        del m

    return Case(body, 6, exact=[MM, m, pyio], share=0.5)


def kind_message_casts(env):
    email = env.email
    MM, IM, MA = email.MailMessage, email.IMessage, email.MailAddress
    m = MM()
    a = MA(ADDR)
    m.from_address = a

    def body(i):
        view = IM._cast_as(m).value
        check(type(view) is IM, "IMessage._cast_as")
        view.subject = NAME
        check(view.subject == NAME and m.subject == NAME, "subject through the interface")
        check(type(view.from_address) is MA, "from_address through the interface")
        check(type(view.to) is email.MailAddressCollection, "to through the interface")
        view.save("f.eml")
        check(MM._cast_as(view).status == 1, "back to MailMessage")
        check(IM._is_assignable(m) is True and IM._is_assignable(a) is False, "IMessage._is_assignable")
        check(IM._cast_as(a).status == 0 and IM._cast_as(5).status == 0, "IMessage._cast_as refusals")
        check(MM._cast_as(a).status == 0, "MailMessage._cast_as(MailAddress)")
        check(m.get_type().kind == "Type" and MM._type_of().kind == "Type", "MailMessage get_type and _type_of")
        expect_error(TypeError, IM)

    def teardown():
        nonlocal m, a
        del m, a

    return Case(body, 15, exact=[MM, IM, MA, m, a, NAME], share=0.5)


def kind_message_collections(env):
    email = env.email
    MA, MM = email.MailAddress, email.MailMessage
    a, b = MA(ADDR), MA("v@example.org")
    pair = [a, b]
    c = email.MailAddressCollection()
    other = email.MailAddressCollection()
    m = MM()
    mc = email.MailMessageCollection()
    big = 2 ** 40

    def body(i):
        c.append(a)
        c.extend(pair)
        check(len(c) == 3 and c[0] == a and c[-1] == b, "append / extend / index")
        check(c[1:] == pair and c[::-2] == [b, a], "slices")
        check(c.index(b) == 2 and b in c and c.count(a) == 2, "index / in / count")
        check(c.pop() == b and type(c.pop(0)) is MA, "pop")
        c[0] = b
        del c[0]
        c.insert(0, a)
        expect_error(IndexError, c.__getitem__, 5)
        expect_error(IndexError, c.__getitem__, big)
        expect_error(TypeError, c.append, ADDR)
        expect_error(ValueError, c.remove, b)
        c.clear()
        c.add_range(other)
        c.add_range(pair)
        c.add("a@x")
        c.clear()
        mc.append(m)
        check(mc[0] == m and mc[-1] == m and m in mc and len(mc) == 1, "MailMessageCollection items")
        check(type(mc[0:1][0]) is MM, "MailMessageCollection slice")
        check([type(x) for x in mc] == [MM], "MailMessageCollection iteration")
        expect_error(TypeError, mc.append, ADDR)
        expect_error(ValueError, mc.sort, key=len)
        check(mc.pop() == m, "MailMessageCollection pop")
        expect_error(IndexError, mc.__getitem__, 0)
        check(list(m) == [], "iteration of a MailMessage")

    def teardown():
        nonlocal a, b, c, other, m, mc, pair
        del a, b, c, other, m, mc, pair

    return Case(body, 34, exact=[MA, MM, a, b, pair, c, other, m, mc, ADDR], share=0.25)



APPT = "WrpCs_Appointm_F1A3EFF1"
READER = "WrpCs_Calendar_59D41D89"
RULE_COL = "WrpCs_Recurren_2B0CF6F8"


def kind_calendar_appointments(env):
    email = env.email
    cal = email.calendar
    A, rec = cal.Appointment, cal.recurrences
    when, later = datetime.datetime(2024, 3, 1, 9, 30), datetime.date(2024, 3, 2)
    org, att = email.MailAddress(ADDR), email.MailAddressCollection()
    pattern = rec.WeeklyRecurrencePattern(when, 2)
    seven = ("room", "s", "d", when, later, org, att)
    kw = {"location": "room", "summary": "s", "description": "d", "start_date": when, "end_date": later,
          "organizer": org, "attendees": att, "recurrence_pattern": pattern}
    a = A("room", when, later, None, None)
    pyio, options, fmt = io.BytesIO(), cal.AppointmentIcsSaveOptions(), cal.AppointmentFormattingOptions()
    S, T, F = cal.AppointmentStatus, cal.TIPMethod, cal.AppointmentSaveFormat
    NOT_DEFINED, PUBLISH, MSG_FORMAT = S.NOT_DEFINED, T.PUBLISH, F.MSG
    fail_next = env.support._control_fn("FailNext")
    fail_entry, load_entry = (APPT + ".ctor_003_Appointment").encode(), (APPT + ".call_002_Load").encode()
    status_entry = (APPT + ".get_Status").encode()

    def body(i):
        A("room", when, later, org, att)
        A(*seven)
        A(*(seven + ("uid",)))
        A(*(seven + (pattern,)))
        A(*(seven + ("uid", pattern)))
        A(**kw)
        e = expect_error(TypeError, A, "room", 5, later, None, None)   # every attempt refuses the int
        check(len(e.args[0]) == 5, "Appointment(start_date=int): expected 5 attempt messages")
        fail_next(fail_entry, 0)                                      # .NET throws in the chosen attempt
        expect_error(RuntimeError, A, *(seven + (pattern,)))
        a.save("a.ics")
        a.save("a.msg", MSG_FORMAT)
        a.save(pyio, options)
        e = expect_error(TypeError, a.save, "a.ics", 1)
        check(len(e.args[0]) == 6, "save(str, int): expected 6 attempt messages")
        env.script(load_entry, b"new")
        check(type(A.load(pyio)) is A and A.load(pyio, True) is None, "load")
        a.request_apointment()
        a.cancel_appointment(3)
        expect_error(TypeError, a.update_appointment, True)
        a.get_appointment_text(fmt)
        a.set_time_zone("UTC")
        a.status = NOT_DEFINED
        env.script(status_entry, b"-1")
        check(a.status is NOT_DEFINED, "status NOT_DEFINED did not round-trip")
        expect_error(TypeError, setattr, a, "method_type", PUBLISH)
        expect_error(TypeError, setattr, a, "status", -1)
        a.recurrence = pattern
        check(type(a.recurrence) is rec.RecurrencePattern, "recurrence is exactly a RecurrencePattern")
        a.start_date = when
        check(a.start_date == when, "start_date")
        check(type(a.reminders) is cal.AppointmentReminderCollection, "reminders")
        expect_error(AttributeError, setattr, a, "sequence_id", "x")

    def teardown():
        nonlocal a, org, att, pattern, options, fmt
        del a, org, att, pattern, options, fmt

    return Case(body, 32, exact=[A, a, org, att, pattern, seven, kw, pyio, options, fmt, when, later, NOT_DEFINED,
                                 PUBLISH, MSG_FORMAT], share=0.2)


def kind_calendar_items(env):
    email = env.email
    cal = email.calendar
    when = datetime.datetime(2024, 3, 1, 9, 30)
    task, pyio = cal.Task(), io.BytesIO()
    fmt, method = email.mapi.TaskSaveFormat.MSG, cal.TIPMethod.COUNTER
    load, ics, sibling = cal.AppointmentLoadOptions(), cal.AppointmentIcsSaveOptions(), cal.IcsSaveOptions()
    appt = cal.Appointment("room", when, when, None, None)
    span, data = datetime.timedelta(minutes=15), b"\x00\x01"
    related, action = cal.ReminderRelated.END, cal.AppointmentAction.CANCEL
    next_entry = (READER + ".call_000_NextEvent").encode()
    current_entry = (READER + ".get_Current").encode()

    def body(i):
        task.save(pyio)
        task.save("t.ics", fmt)
        e = expect_error(TypeError, task.save, "t.ics", 0)
        check(len(e.args[0]) == 4, "Task.save(str, int): expected 4 attempt messages")
        task.method = method
        check(task.method is method, "Task.method")
        task.sequence_id = 7
        expect_error(TypeError, setattr, task, "sequence_id", True)
        task.percent_complete = 0.1
        check(task.percent_complete == 0.10000000149011612, "percent_complete as a 32-bit float")
        expect_error(TypeError, setattr, task, "percent_complete", 50)
        with cal.Task() as t:
            t.subject = "x"
        reader = cal.CalendarReader(pyio, load)
        env.script(next_entry, b"true")
        check(reader.next_event() is True, "next_event")
        env.script(current_entry, b"new")
        check(type(reader.current) is cal.Appointment, "current")
        expect_error(TypeError, cal.CalendarReader, 5)
        with cal.CalendarWriter("a.ics", ics) as writer:
            writer.write(appt)
            writer.write(None)
        e = expect_error(TypeError, cal.CalendarWriter, "a.ics", sibling)
        check(len(e.args[0]) == 4, "CalendarWriter(str, IcsSaveOptions): expected 4 attempt messages")
        trigger = cal.ReminderTrigger(cal.ReminderDuration(span), related)
        trigger.date_time = when
        rem = cal.AppointmentReminder()
        rem.trigger = trigger
        check(type(rem.trigger) is cal.ReminderTrigger, "reminder trigger")
        expect_error(TypeError, cal.ReminderTrigger, 1)
        attachment = cal.ReminderAttachment(data)
        cal.ReminderAttachment("cid:x")
        attachment.binary_data = data
        check(attachment.binary_data == data, "binary_data")
        attachment.binary_data = None
        check(attachment.binary_data is None, "binary_data = None")
        expect_error(TypeError, setattr, attachment, "binary_data", "text")
        check(type(cal.AppointmentReminder.default_15_min_reminder) is cal.AppointmentReminder, "default reminder")
        check(type(cal.IcsSaveOptions.default) is cal.IcsSaveOptions, "IcsSaveOptions.default")
        cal.AppointmentIcsSaveOptions(action)
        expect_error(TypeError, cal.AppointmentIcsSaveOptions, 2)
        ics.create_new = True
        expect_error(TypeError, setattr, ics, "create_new", 1)
        ics.save_format

    def teardown():
        nonlocal task, load, ics, sibling, appt
        del task, load, ics, sibling, appt

    return Case(body, 47, exact=[task, pyio, fmt, method, load, ics, sibling, appt, span, data, related, action, when],
                share=0.2)


def kind_calendar_collections(env):
    email = env.email
    cal = email.calendar
    rec = cal.recurrences
    when = datetime.datetime(2024, 3, 1)
    a, b = cal.Appointment("r", when, when, None, None), cal.Appointment("s", when, when, None, None)
    pair = [a, b]
    col = cal.AppointmentCollection()
    tasks, task = cal.TaskCollection(), cal.Task()
    attendees, attendee = cal.ReminderAttendeeCollection(), cal.ReminderAttendee("a@x")
    rules, rule = rec.CalendarRecurrence().r_rules, rec.RecurrenceRule()
    add_entry = (RULE_COL + ".call_000_Add").encode()

    def body(i):
        col.append(a)
        col.extend(pair)
        check(len(col) == 3 and col[0] == a and col[-1] == b, "AppointmentCollection append / extend / index")
        check(col[1:] == pair and type(col[0]) is cal.Appointment, "AppointmentCollection slices")
        check(a in col and col.count(a) == 2 and col.index(b) == 2, "AppointmentCollection in / count / index")
        expect_error(TypeError, col.append, task)
        check(col.pop() == b, "AppointmentCollection pop")
        col.clear()
        cal.AppointmentCollection(pair)
        tasks.append(task)
        check([type(t) for t in tasks] == [cal.Task], "TaskCollection iteration")
        expect_error(ValueError, tasks.sort, key=len)
        tasks.remove(task)
        expect_error(ValueError, tasks.remove, task)
        attendees.append(attendee)
        expect_error(TypeError, attendees.append, a)
        expect_error(TypeError, attendees.__contains__, 5)
        attendees.clear()
        rules.append(rule)
        env.script(add_entry, b"new")
        check(type(rules.add()) is rec.RecurrenceRule and rules.add(None) == 0, "RecurrenceRuleCollection.add")
        check(type(rules[0]) is rec.RecurrenceRule, "RecurrenceRuleCollection item")
        rules.clear()

    def teardown():
        nonlocal a, b, pair, col, tasks, task, attendees, attendee, rules, rule
        del a, b, pair, col, tasks, task, attendees, attendee, rules, rule

    return Case(body, 30, exact=[a, b, pair, col, tasks, task, attendees, attendee, rules, rule], share=0.25)


def kind_recurrences(env):
    rec = env.email.calendar.recurrences
    CR = rec.CalendarRecurrence
    when = datetime.datetime(2024, 3, 1)
    r, other = CR(), CR("RRULE:FREQ=DAILY")
    rule = rec.RecurrenceRule()
    D, M, P, Fr, E = rec.CalendarDay, rec.CalendarMonth, rec.DayPosition, rec.Frequency, rec.EndType
    monday, march, last, daily, count = D.MONDAY, M.MARCH, P.LAST, Fr.DAILY, E.COUNT
    weekly = rec.WeeklyRecurrencePattern(5)
    pair = [1, 2]
    new_library = env.support.assembly_entry("Kavrin.WrpGen.Testing.LibraryElements", "New", ctypes.c_void_p,
                                             ctypes.c_char_p, ctypes.c_char_p, ctypes.c_char_p, ctypes.c_int)
    days = env.probe.wrap_collection(new_library(b"Kavrin.Email.Calendar.Recurrences.CalendarDay", None, b"1,7", 2),
                                     env.generic._ArrayWrapper_91518E67)
    pair_days = [D.MONDAY, D.SUNDAY]

    def body(i):
        CR()
        CR(None)
        expect_error(TypeError, CR, 5)
        CR.fromi_calendar("RRULE:FREQ=WEEKLY")
        expect_error(TypeError, CR.from_recurrence, 5)
        r.toi_calendar()
        r.equals(other)
        expect_error(TypeError, r.equals, "x")
        r.start_date = when
        check(r.start_date == when, "start_date")
        check(type(r.ex_rules) is rec.RecurrenceRuleCollection, "ex_rules")
        rule.frequency = daily
        check(rule.frequency is daily, "frequency")
        rule.end_type = count
        expect_error(TypeError, setattr, rule, "end_type", daily)
        expect_error(TypeError, setattr, rule, "interval", True)
        check(type(rule.by_day) is rec.ByDayCollection, "by_day")
        numbers = rule.by_hour
        check(numbers.add(5) == 0 and numbers.add(pair) is None, "ByNumberCollection.add")
        expect_error(TypeError, numbers.add)
        numbers.extend(pair)
        check(list(numbers) == pair and numbers[-1] == 2, "ByNumberCollection items")
        expect_error(TypeError, numbers.append, "1")
        numbers.clear()
        dates = r.ex_dates
        dates.append(when)
        check(dates[0] == when and type(dates) is rec.DateCollection, "DateCollection items")
        dates.clear()
        check(r.generate_occurrences() is None and r.generate_occurrences(when, when, 3) is None, "generate_occurrences")
        e = expect_error(TypeError, r.generate_occurrences, True)
        check(len(e.args[0]) == 4, "generate_occurrences(True): expected 4 attempt messages")
        rec.DailyRecurrencePattern(when)
        rec.DailyRecurrencePattern(5, 2)
        e = expect_error(TypeError, rec.DailyRecurrencePattern, True)
        check(len(e.args[0]) == 4, "DailyRecurrencePattern(True): expected 4 attempt messages")
        rec.MonthlyRecurrencePattern(P.FIRST, monday, 1)
        rec.YearlyRecurrencePattern(monday, march, last)
        expect_error(TypeError, rec.YearlyRecurrencePattern, 1, 3)
        weekly.interval = 3
        weekly.start_days = days
        check(type(weekly.start_days) is type(days), "start_days")
        weekly.start_days = pair_days
        expect_error(TypeError, setattr, weekly, "start_days", "MONDAY")
        weekly.week_start = monday
        check(weekly.week_start is monday, "week_start")
        expect_error(TypeError, setattr, weekly, "week_start", 1)
        expect_error(TypeError, rec.RecurrencePattern)

    def teardown():
        nonlocal r, other, rule, weekly, days
        del r, other, rule, weekly, days

    return Case(body, 46, exact=[CR, r, other, rule, weekly, when, monday, march, last, daily, count, pair, days,
                                 pair_days],
                share=0.25)
def kind_memory(env):
    # The calls of a long mixed run, each iteration on a new message: what
    # the .NET side keeps per object it made or touched must not add up.
    email = env.email
    MM, MA = email.MailMessage, email.MailAddress
    pyio = io.BytesIO()

    def body(i):
        m = MM()
        m.subject = NAME
        m.subject
        a = MA(ADDR)
        m.to.append(a)
        m.to.remove(a)
        m.save(pyio)
        pyio.seek(0)

    return Case(body, 8, exact=[MM, MA, pyio, NAME, ADDR], share=2.0)


SHAPE = "WrpCs_ShapeBas_5A3B2E1A"
SHAPE_FORMATTER = "WrpCs_ShapeFor_5A3B2E08"
SHAPE_TAGS = "WrpCs_ShapeTag_5A3B2E18"


def kind_shape_members(env):
    """Interfaces that extend IDisposable and each other, attempts served by
    another type's host (in one module and across modules), inherited
    members."""
    fx = env.fixture
    client = fx.ShapeClient()
    ext = fx.IShapeExtended._cast_to(client).value
    f = fx.ShapeDebugFormatter()
    d = fx.shapes.ShapeDerived()
    when, token = datetime.datetime(2021, 3, 4, 5, 6, 7), "tok \u20ac"
    fail_entry = (SHAPE + ".call_000_Save").encode()
    fail_next = env.support._control_fn("FailNext")

    def body(k):
        ext.refresh()
        ext.token = token
        check(client.token == token, "token through the base interface's host")
        ext.fetch("a")
        ext.fetch(2 ** 40)
        with ext:
            pass
        f.format("e")
        f.format(when)
        f.format(datatime=when)
        expect_error(TypeError, f.format, 5)
        f.header
        d.save(5, "n")
        d.save("f")
        d.save(2 ** 40)
        expect_error(TypeError, d.save, 1.5)
        fail_next(fail_entry, 0)
        expect_error(RuntimeError, d.save, "f")
        d.title = token
        check(d.title == token, "title through the base's host")

    def teardown():
        nonlocal client, ext, f, d
        del client, ext, f, d

    return Case(body, 20, exact=[client, ext, f, d, when, token, fx.ShapeDebugFormatter, fx.shapes.ShapeDerived],
                teardown=teardown, share=0.25)


def kind_shape_items(env):
    """Indexer writes with a 64-bit index, iteration through the non-generic
    protocol, collections over system element types, statics named by a
    class's rule and statics that answer collections."""
    fx = env.fixture
    c, item = fx.ShapeTagCollection(), fx.ShapeTagItem()
    c[0] = item
    w = fx.ShapeWords()
    w[0], w[1] = "a", "b\u20ac"
    n, dates = fx.ShapeNumbers(), fx.ShapeDates()
    when = datetime.datetime(2020, 1, 2)
    T = fx.ShapeTags
    entry = (SHAPE_TAGS + ".getsa_PR_7BIT_X").encode()
    big = 2 ** 40

    def body(k):
        c[0] = item
        check(c[0] == item, "c[0]")
        expect_error(IndexError, c.__getitem__, big)
        expect_error(IndexError, c.__setitem__, big, item)
        expect_error(ValueError, c.__delitem__, 0)
        expect_error(TypeError, c.__setitem__, 0, 5)
        c.generate(3)
        c.tag_of(big)
        check(list(w) == ["a", "b\u20ac"], "iteration through the protocol")
        n.append(k & 0x7FFF)
        n.extend([1, 2])
        n.pop()
        n.pop()
        n.pop()
        expect_error(TypeError, n.append, "x")
        dates.append(when)
        check(dates.pop() == when, "dates")
        env.script(entry, b"-9223372036854775808")
        check(getattr(T, "7BIT_X") == -2 ** 63, "scripted Int64 static")
        T.SUBJECT
        check(len(fx.ShapeNumbers.values) == 0, "the lasting collection static")

    def teardown():
        nonlocal c, item, w, n, dates
        del c, item, w, n, dates

    return Case(body, 22, exact=[c, item, w, n, dates, when, T], teardown=teardown, share=0.25)


KIND = "WrpCs_KindSamp_5A3B1E41."  # the fixture's KindSample


def kind_value_kinds(env):
    K = env.fixture.KindSample
    k = K()
    g = uuid.UUID("00112233-4455-6677-8899-aabbccddeeff")
    gtext = str(g).encode()
    d = decimal.Decimal("-12.345")
    e = {n: (KIND + n).encode() for n in ("call_000_EchoGuid", "getsa_Meeting", "call_000_GetValue",
                                          "call_000_GetData", "call_000_Stamp", "call_000_Widen")}

    def body(i):
        env.script(e["call_000_EchoGuid"], gtext)
        check(k.echo_guid(g) == g, "Guid result")
        k.id = g
        check(k.id == g, "Guid property")
        env.script(e["getsa_Meeting"], gtext)
        check(K.MEETING == g, "Guid static")
        expect_error(TypeError, k.echo_guid, "x")
        k.ratio = 0.5
        check(k.ratio == 0.5, "Single property")
        K.set_default_ratio(1.5)
        expect_error(TypeError, setattr, k, "ratio", 1)
        k.month = 65535
        expect_error(OverflowError, setattr, k, "month", 65536)
        k.period = 4294967295
        check(k.period == 4294967295, "UInt32 property")
        env.script(e["call_000_Widen"], b"3000000000")
        check(k.widen(1) == 3000000000, "UInt32 result")
        k.offset = -32768
        k.amount = d
        check(k.amount == d, "Decimal property")
        expect_error(TypeError, k.round, 1.5)
        env.script(e["call_000_Stamp"], b"637000000000000000@-18000000000")
        k.stamp()
        env.script(e["call_000_GetValue"], b"str:abc")
        check(k.get_value() == "abc", "Object result")
        env.script(e["call_000_GetValue"], b"new:Kavrin.Email.ObjectIdentifier")
        k.get_value()
        env.script(e["call_000_GetValue"], b"new:Kavrin.WrpGen.Testing.KindSample")
        expect_error(TypeError, k.get_value)                  # no registered wrapper type: handle freed
        env.script(e["call_000_GetData"], b"01-02")
        check(k.get_data() == bytearray(b"\x01\x02"), "Bytes result")

    def teardown():
        nonlocal k
        del k

    return Case(body, 26, exact=[K, k, g, d], share=0.5, teardown=teardown)


def kind_nullable(env):
    K = env.fixture.KindSample
    k = K()
    when = datetime.datetime(2021, 1, 2, 3, 4, 5)
    e = {n: (KIND + n).encode() for n in ("call_000_GetInt32", "call_000_GetDateTime", "call_000_GetGuid")}

    def body(i):
        env.script(e["call_000_GetInt32"], b"0")
        check(k.get_int32(1) == 0, "present 0")
        check(k.get_int32(1) is None, "absent")
        env.script(e["call_000_GetDateTime"], b"637000000000000000")
        k.get_date_time(key=1)
        env.script(e["call_000_GetGuid"], b"00112233-4455-6677-8899-aabbccddeeff")
        k.get_guid(1)
        k.select_folder("INBOX", None)
        k.select_folder("INBOX", True)
        expect_error(TypeError, k.select_folder, "INBOX", 1)
        k.since = when
        check(k.since == when, "nullable property")
        k.since = None
        k.shared = False
        K.set_epoch(None)
        expect_error(OverflowError, setattr, k, "limit", 2 ** 31)

    def teardown():
        nonlocal k
        del k

    return Case(body, 14, exact=[K, k, when], teardown=teardown)


def kind_by_reference(env):
    K = env.fixture.KindSample
    k = K()
    other = K()
    longs, strs, infos, markers = [7, "rest"], ["in"], [other], []
    fail_next = env.support._control_fn("FailNext")
    e = {n: (KIND + n).encode() for n in ("call_000_TryGetLong/value", "call_000_TryGetString/value",
                                          "call_000_ExistFolder/info", "call_000_ExistFolder", "call_000_ReadNext",
                                          "call_000_ReadNext/fromMarker", "call_000_TryGetLong")}

    def body(i):
        env.script(e["call_000_TryGetLong/value"], b"42")
        k.try_get_long(1, longs)
        check(longs[0] == 42 and longs[1] == "rest", "out value replaced item 0")
        longs[0] = 7
        env.script(e["call_000_TryGetString/value"], b"out")
        k.try_get_string(1, strs)
        strs[0] = "in"
        k.try_get_date_time(1, [])
        k.try_get_guid(1, [None])
        expect_error(TypeError, k.try_get_long, 1, ())
        env.script(e["call_000_ExistFolder/info"], b"new")
        k.exist_folder("INBOX", infos)                       # the out object replaces item 0
        infos[0] = other
        env.script(e["call_000_ExistFolder/info"], b"new")
        env.script(e["call_000_ExistFolder"], b"not a bool")  # fails after the out value: the pin frees it
        expect_error(RuntimeError, k.exist_folder, "INBOX", infos)
        check(infos[0] is other, "a failed call changes the list")
        env.script(e["call_000_ReadNext/fromMarker"], b"From x")
        env.script(e["call_000_ReadNext"], b"new:No.Such.Type")  # fails after the out str was made
        expect_error(RuntimeError, k.read_next, markers)
        check(markers == [], "a failed call changes the list")
        fail_next(e["call_000_TryGetLong"], 0)
        expect_error(RuntimeError, k.try_get_long, 1, longs)

    def teardown():
        nonlocal k, other
        del k, other
        del infos[:]

    return Case(body, 10, exact=[K, k, other, longs, strs, infos, markers], teardown=teardown)


def kind_result_forms(env):
    fx = env.fixture
    K = fx.KindSample
    k = K()
    items = ["a", "b"]
    value = fx.SampleFlags.SECOND._as_uni_enum()              # a System.Enum of kavrin.morrow
    e = {n: (KIND + n).encode() for n in ("call_000_Split", "get_Names", "get_NameRecord", "call_000_Echo")}

    def body(i):
        env.script(e["call_000_Split"], b"a|b")
        check(len(k.split("a b")) == 2, "exact array")
        env.script(e["get_Names"], b"new:Kavrin.WrpGen.Testing.NameList")
        check(type(k.names) is fx.NameList, "interface rule, listed")
        env.script(e["get_Names"], b"new:Kavrin.WrpGen.Testing.PlainList")
        check(type(k.names) is not fx.PlainList, "interface rule, not listed")
        env.script(e["get_NameRecord"], b"new:Kavrin.WrpGen.Testing.PlainList")
        check(type(k.name_record) is fx.PlainList, "collection record")
        env.script(e["call_000_Echo"], b"argument")
        check(k.echo(items) is items, "a Python object back unchanged")
        k.not_in(items)
        expect_error(TypeError, k.not_in, "abc")
        k.take("abc")
        k.matches(value)
        expect_error(TypeError, k.matches, 2)

    def teardown():
        nonlocal k, value
        del k, value

    return Case(body, 11, exact=[K, k, items, value], teardown=teardown)


def kind_library_elements(env):
    email, probe, support = env.email, env.probe, env.support
    G = email._wrpgen._generic
    day = email.calendar.recurrences.CalendarDay
    P, C, I, S = ctypes.py_object, ctypes.c_char_p, ctypes.c_int, ctypes.c_void_p
    new = support.assembly_entry("Kavrin.WrpGen.Testing.LibraryElements", "New", S, C, C, C, I)
    drive_list = support.assembly_entry("Kavrin.WrpGen.Testing.GenericIteration", "DriveListGet", P, P, I, C, I)
    drive_iter = support.assembly_entry("Kavrin.WrpGen.Testing.GenericIteration", "DriveIterator", P, P, I, C)
    DAY, IAPP, APP = (b"Kavrin.Email.Calendar.Recurrences.CalendarDay", b"Kavrin.Email.Tools.Logging.IAppender",
                      b"Kavrin.Email.Tools.Logging.Appender")
    MBOX = b"Kavrin.Email.Storage.Mbox.MboxMessageInfo"
    appender = env.write_new(APP)
    days = [day.SUNDAY, day.DAY]
    apps = [appender, None]

    def body(i):
        a = probe.wrap_collection(new(DAY, None, b"1,7", 2), G._ArrayWrapper_91518E67)
        check(a[1] is day.SUNDAY, "CalendarDay array item")
        a[0] = day.FRIDAY
        expect_error(TypeError, a.__setitem__, 0, 5)
        a.sort()
        check(list(probe.wrap_collection(new(DAY, None, b"9", 1), G._IterWrapper_91518E67)) == [day.WEEK_DAY],
              "CalendarDay enumerator")
        check(len(list(probe.wrap_collection(new(IAPP, APP, b"new,null", 1), G._IterWrapper_5A85320B))) == 2,
              "IAppender enumerator")
        check(len(list(probe.wrap_collection(new(MBOX, None, b"new", 0), G._IterableWrapper_C6733911))) == 1,
              "MboxMessageInfo enumerable")
        drive_list(days, 1, b"Int32", 0)
        drive_list(apps, 20, b"Handle", 0)
        drive_iter(iter(apps), 21, b"Object")
        drive_iter(iter([5]), 21, b"Object")                 # refused by the IAppender converter

    def teardown():
        nonlocal appender
        del appender, apps[:]

    return Case(body, 12, exact=[day, days, apps, appender], share=0.25, teardown=teardown)


def kind_clients(env):
    """The client types: the SMTP client's 17 constructor attempts (one bound
    late, one call binding none), members inherited from EmailClient of
    another module, byte enumerations, a nested static class's factory,
    interface results by run-time type, exact array results, a real
    _cast_from, context managers."""
    c = env.email.clients
    S, SO, V, A = c.smtp, c.SecurityOptions, c.SocksVersion, c.smtp.SmtpKnownAuthenticationType
    factory = b"WrpCs_Google_068E1BFB.call_000_GetInstance"
    connect = b"WrpCs_EmailCli_9BD3F3DE.call_000_CreateConnection"
    caps = b"WrpCs_EmailCli_9BD3F3DE.call_000_GetCapabilities"
    client, message = S.SmtpClient("smtp.example.com", 25), env.email.MailMessage()
    messages, host = [message], "smtp.example.com"
    status = env.write_new(b"Kavrin.Email.Clients.PipeliningStatus")
    status_type = status.get_type()

    def body(i):
        env.script(factory, b"new")
        tp = c.TokenProvider.Google.get_instance("id", "secret", "refresh")
        check(type(tp) is c.TokenProvider, "get_instance gives a TokenProvider")
        S.SmtpClient(host, "u", tp, SO.SSL_AUTO)
        S.SmtpClient(host, 25, "u", "token", True, SO.NONE)
        e = expect_error(TypeError, S.SmtpClient, host, True)
        check(len(e.args[0]) == 17, "SmtpClient(str, bool): expected 17 attempt messages")
        client.timeout = i & 0xFFFF
        check(client.timeout == i & 0xFFFF, "timeout through EmailClient's host")
        client.allowed_authentication = A.LOGIN | A.PLAIN
        client.send(messages)
        client.send(None, message)
        env.script(connect, b"new:Kavrin.WrpGen.Testing.UnregisteredConnection")
        conn = client.create_connection()
        check(type(conn) is c.IConnection, "an unregistered connection as IConnection")
        client.noop(conn)
        env.script(caps, b"AUTH|SIZE")
        check(list(client.get_capabilities()) == ["AUTH", "SIZE"], "capabilities")
        proxy = c.SocksProxy(host, 1080, V.SOCKS_V5)
        proxy.version = V.SOCKS_V4
        with proxy:
            pass
        client.proxy = proxy
        check(type(client.proxy) is c.Proxy, "the proxy as the declared class")
        status._cast_from(status_type)
        c.OAuthNetworkCredential("u", tp)
        S.SmtpFailedRecipientsException("m", [S.SmtpFailedRecipientException()])

    def teardown():
        nonlocal client, message, status, status_type
        del client, message, messages[:], status, status_type

    return Case(body, 24, exact=[client, message, messages, status, host, S.SmtpClient, c.EmailClient],
                teardown=teardown, share=0.25)


def kind_pop3(env):
    """The POP3 client's 14-attempt list_messages (enumerable, flag and query
    arguments), its list result by run-time type, 64-bit flag properties,
    message summaries on a base of another module with their collection and
    builders; the traversal settings as class attributes and the delegate
    arguments' Object converter."""
    c, e = env.email.clients, env.email
    P, A, F = c.pop3, c.pop3.Pop3KnownAuthenticationType, c.pop3.Pop3ListFields
    fetch = b"WrpCs_Pop3Clie_A93E7E8E.call_000_FetchMessages"
    create = b"WrpCs_Pop3Load_5BCA26EF.call_000_Create"
    client, numbers = P.Pop3Client("pop.example.com", 110), [1, 2]
    info = env.write_new(b"Kavrin.Email.Clients.Pop3.Pop3MessageInfo")

    def body(i):
        client.list_messages(numbers)
        client.list_messages(fields=F.ALL)
        client.list_messages(None, F.MAIN, True, None)
        e_ = expect_error(TypeError, client.list_messages, 2.5)
        check(len(e_.args[0]) == 14, "list_messages(float): expected 14 attempt messages")
        env.script(fetch, b"new")
        got = client.fetch_messages(numbers)
        check(type(got).__name__ == "_IListWrapper_B80952C0", "the unregistered list as its wrapper")
        client.allowed_authentication = A.APOP | A.USER
        client.get_message_info(i & 0xFF, F.MAIN)
        client.save_message("u", "f")
        coll = P.Pop3MessageInfoCollection()
        coll.append(info)
        check(coll.get_message(0) is None and len(coll) == 1, "a collection of one")
        info.subject
        env.script(create, b"new")
        P.models.Pop3LoadMessageInfoList.create().add_message_info_list(coll)
        check(e.exceptions.ExceptionManager.ignore_all is False, "ignore_all on the class")
        expect_error(TypeError, e.exceptions.ExceptionManager.set_ignore_all, 1)
        e.common.delegate.ItemCallbackArgs(numbers).item = info
        expect_error(TypeError, e.common.delegate.ItemCallbackArgs, {})

    def teardown():
        nonlocal client, info
        del client, info

    return Case(body, 18, exact=[client, numbers, info, P.Pop3Client, c.MessageInfoBase], teardown=teardown,
                share=0.25)


def kind_imap(env):
    """The IMAP data types: list collections over library elements with their
    array and IList constructor attempts, the flag set's three-attempt static
    method and array result, the nullable date-time of the conditions, the
    five-attempt sequence-set constructor, settings over the PST enumerations
    and an Object property, and the chained builders of clients.imap.models."""
    c, e = env.email.clients, env.email
    I, K = c.imap, c.imap.SortingKey
    flags_entry = b"WrpCs_ImapMess_BC8E0B90.getsa_Answered"
    create = b"WrpCs_ImapCopy_9F6790FD.call_000_Create"
    folder = env.write_new(b"Kavrin.Email.Clients.Imap.ImapFolderInfo")
    info = env.write_new(b"Kavrin.Email.Clients.Imap.ImapMessageInfo")
    when, folders = datetime.datetime(2024, 1, 2, 3, 4, 5), []

    def body(i):
        coll = I.ImapFolderInfoCollection(folders)
        coll.append(folder)
        coll.add_range(f for f in (folder,))
        check(len(coll) == 1 and type(coll[0]) is I.ImapFolderInfo, "a folder collection of one")
        expect_error(TypeError, I.ImapFolderInfoCollection, "ab")
        I.ImapMessageInfoCollection(message_info_en=[info]).append(info)
        env.script(flags_entry, b"new")
        f = I.ImapMessageFlags.answered
        I.ImapMessageFlags.bitwise_or(f, "kw")
        expect_error(TypeError, I.ImapMessageFlags.bitwise_or, "a", "b")
        f.split()
        cond = I.SortConditions()
        cond.since = when if i & 1 else None
        cond.sort_by = K.DATE | K.TO
        expect_error(TypeError, setattr, cond, "sort_by", 1)
        I.RangeSeqSet("1", "9")
        expect_error(TypeError, I.RangeSeqSet, I.SimpleSeqSet(), "x")
        I.BackupSettings(e.storage.pst.BackupOptions.RECURSIVE)
        settings = I.RestoreSettingsAsync()
        settings.state = folders
        settings.options = e.storage.pst.RestoreOptions.RECURSIVE
        env.script(create, b"new")
        I.models.ImapCopyMessages.create().set_messages(message_infos=[info])

    def teardown():
        nonlocal folder, info
        del folder, info

    return Case(body, 22, exact=[folder, info, folders, I.ImapFolderInfo, c.MessageInfoBase], teardown=teardown,
                share=0.25)
def kind_imap_client(env):
    """The IMAP client: 28-attempt flag groups bound by position and by the
    last keywords, set and range attempts, the out-list of exist_folder, a
    nullable bool, 64-bit flag properties, the static folder, a wrapped list
    result by run-time type and the no-attempt list of 17 constructor
    messages."""
    c = env.email.clients
    I = c.imap
    fetch = b"WrpCs_ImapClie_014850D2.call_000_FetchMessages"
    exist = b"WrpCs_ImapClie_014850D2.call_001_ExistFolder/folderInfo"
    client, uids = I.ImapClient("imap.example.com", 993, "u", "p"), ["17", "18"]
    flags = env.write_new(b"Kavrin.Email.Clients.Imap.ImapMessageFlags")

    def body(i):
        client.add_message_flags(i & 0xFF, flags)
        client.change_message_flags(uids, flags, i)
        client.remove_message_flags(connection=None, message_info_set=[], flags=flags, modification_sequence=i)
        e_ = expect_error(TypeError, client.add_message_flags)
        check(len(e_.args[0]) == 28, "add_message_flags(): expected 28 attempt messages")
        client.delete_messages("1", "5", True)
        client.commit_deletes("17")
        client.list_messages("INBOX")
        env.script(exist, b"new")
        holder = []
        client.exist_folder("INBOX", holder)
        check(type(holder[0]) is I.ImapFolderInfo, "exist_folder fills the list")
        client.select_folder("INBOX", None)
        client.allowed_authentication = I.ImapKnownAuthenticationType.LOGIN | I.ImapKnownAuthenticationType.IMAP_LOGIN
        env.script(fetch, b"new")
        got = client.fetch_messages(uids)
        check(type(got).__name__ == "_IListWrapper_B80952C0", "the unregistered list as its wrapper")
        I.ImapClient.default_folder
        e_ = expect_error(TypeError, I.ImapClient, "h", 993, 1)
        check(len(e_.args[0]) == 17, "ImapClient(str, int, int): expected 17 attempt messages")

    def teardown():
        nonlocal client, flags
        del client, flags

    return Case(body, 15, exact=[client, uids, flags, I.ImapClient, c.EmailClient], teardown=teardown, share=0.25)


def kind_delivery(env):
    """The delivery-service factory's interface result by run-time type (a
    registered client of a child module, an unregistered class as the
    interface), the clients as context managers, an enumeration property
    and a base's property on derived options."""
    ds = env.email.clients.deliveryservice
    mg, R = ds.mailgun, ds.mailgun.MailgunRegion
    get = b"WrpCs_Delivery_0DC9D90A.call_000_Get"
    options = mg.MailgunClientOptions()
    answers = [b"new:Kavrin.Email.Clients.DeliveryService.Mailgun.MailgunClient",
               b"new:Kavrin.WrpGen.Testing.UnregisteredDeliveryServiceClient"]

    def body(i):
        env.script(get, answers[i & 1])
        with ds.DeliveryServiceClientFactory.get(options) as client:
            check(type(client) is (mg.MailgunClient, ds.IDeliveryServiceClient)[i & 1], "the client by run-time type")
        options.region = R.EU
        options.api_key = "k"
        check(options.api_key == "k", "api_key through the base's host")
        expect_error(TypeError, mg.MailgunClient, "d", "k", 1)
        expect_error(TypeError, ds.DeliveryServiceClientFactory.get, "o")
        with ds.sendgrid.SendGridClient(None, True):
            pass

    def teardown():
        nonlocal options
        del options

    return Case(body, 10, exact=[options, R.EU, mg.MailgunClient], teardown=teardown)


def kind_google(env):
    """The Gmail client: its static factory's interface result, the members
    an interface takes from its base interface, two-attempt methods with
    enumeration and class arguments, exact array results; the free/busy
    query's seven attempts with nullable limits, a namespace collection of
    contact groups, static kind attributes through a derived class."""
    g = env.email.clients.google
    AR = g.AccessRole
    env.script(b"WrpCs_GmailCli_D6998273.call_000_GetInstance", b"new:Kavrin.Email.Clients.Google.GmailClient")
    client = g.GmailClient.get_instance("t", "me")
    calendar, items, data = g.ExtendedCalendar("s"), ["a"], b"\x89PNG"
    when, later = datetime.datetime(2024, 1, 2), datetime.datetime(2024, 1, 3)
    groups = g.ContactGroupCollection()
    group = env.write_new(b"Kavrin.Email.Clients.Google.GoogleContactGroup")
    listed = b"WrpCs_IGmailCl_57DEC078.call_001_ListCalendars"

    def body(i):
        client.timeout = i & 0xFF
        client.refresh_token()
        env.script(listed, b"new")
        check(len(client.list_calendars(AR.READER, True)) == 0, "an empty array")
        client.create_calendar(calendar, bool(i & 1))
        expect_error(TypeError, client.list_calendars, 2, True)
        q = g.FreebusyQuery(when, later, "tz", i & 7, None, items)
        q.group_expansion_max = None
        check(q.calendar_expansion_max is None, "a limit never set")
        expect_error(TypeError, g.FreebusyQuery, when, later, "ab")
        groups.append(group)
        check(type(groups[-1]) is g.GoogleContactGroup, "a group item")
        groups.clear()
        g.ExtendedCalendar.CALENDAR_KIND
        g.AccessControlRule(None, AR.OWNER | AR.FREE_BUSY_READER)
        client.create_contact_photo(None, data)
        expect_error(TypeError, client.create_contact_photo, None, "data")

    def teardown():
        nonlocal client, calendar, groups, group
        del client, calendar, groups, group

    return Case(body, 18, exact=[client, calendar, items, data, groups, group, AR.READER], teardown=teardown)


def kind_vcard(env):
    """The vCard contact's overloaded static loaders (a path, a Python
    stream) and its List result, the six-attempt save (save options of a
    class derived from another module's), the static default options,
    Single coordinates, a byte-array property, enumeration properties and a
    namespace collection of delivery addresses."""
    v = env.email.personalinfo.vcard
    contact, geo, photo, options = v.VCardContact(), v.VCardGeo(), v.VCardPhoto(), v.VCardSaveOptions()
    addresses, address = v.VCardDeliveryAddressCollection(), v.VCardDeliveryAddress()
    stream, data, fmt = io.BytesIO(b"BEGIN:VCARD"), b"\xff\xd8", env.email.mapi.ContactSaveFormat.V_CARD
    many = b"WrpCs_VCardCon_74663FA0.call_000_LoadAsMultiple"
    T = v.VCardDeliveryAddressType

    def body(i):
        v.VCardContact.load("p.vcf")
        v.VCardContact.load(stream, "utf-8")
        env.script(many, b"new")
        check(len(v.VCardContact.load_as_multiple(stream, None)) == 0, "an empty list")
        contact.save(stream, fmt)
        expect_error(TypeError, contact.save, "p", 1)
        contact.save("p", options)
        check(type(v.VCardSaveOptions.default) is v.VCardSaveOptions, "the default options")
        geo.latitude = 0.1
        check(geo.latitude == 0.10000000149011612, "a single-precision coordinate")
        expect_error(TypeError, setattr, geo, "longitude", 1)
        photo.data = data
        photo.photo_type = v.VCardPhotoType.JPEG
        address.address_type = T.HOME | T.WORK
        addresses.append(address)
        check(type(addresses[0]) is v.VCardDeliveryAddress, "an address item")
        addresses.clear()

    def teardown():
        nonlocal contact, geo, photo, options, addresses, address, stream
        del contact, geo, photo, options, addresses, address, stream

    return Case(body, 18, exact=[contact, geo, photo, options, addresses, address, stream, data], teardown=teardown)


AMP_MESSAGE = "WrpCs_AmpMessa_3FB4935B"
AMP_CAROUSEL = "WrpCs_AmpCarou_ACD5AB74"
SPAM = "WrpCs_SpamAnal_30CDA260"


def kind_amp(env):
    """The AMP message's save group (its own attempt, then attempts served by
    MailMessage's host), components through their base's converter and
    accessors, lists of class elements, enumeration properties, object
    arguments."""
    email = env.email
    amp = email.amp
    m, opts = amp.AmpMessage(), email.EmlSaveOptions(None)
    pyio = io.BytesIO(b"x")
    image, anim, fit, form = amp.AmpImage(1, 2), amp.AmpAnim(3, 4), amp.AmpFitText("v"), amp.AmpForm()
    carousel, attributes, accordion = amp.AmpCarousel(1, 2), amp.AmpAttributes(), amp.AmpAccordion()
    section, header = amp.Section(), amp.SectionHeader(amp.SectionHeaderType.H2, "h")
    value = amp.SectionValue(None)
    when = datetime.datetime(2020, 1, 2)
    body_text = "<p>\u20ac</p>"
    fail_next = env.support._control_fn("FailNext")
    fail_save = (AMP_MESSAGE + ".call_000_Save").encode()
    images_entry = (AMP_CAROUSEL + ".get_Images").encode()

    def body(i):
        m.save(pyio, opts)
        m.save("f.eml")
        m.save("f.eml", opts)
        m.save(stream=pyio)
        e = expect_error(TypeError, m.save, 1)
        check(len(e.args[0]) == 4, "AmpMessage.save(1): expected 4 attempt messages")
        fail_next(fail_save, 0)
        expect_error(RuntimeError, m.save, None, None)
        m.add_amp_component(anim)
        m.add_amp_component(None)
        expect_error(TypeError, m.add_amp_component, "x")
        expect_error(TypeError, m.add_amp_component, section)      # a foreign wrapper: .NET refuses it
        m.amp_html_body = body_text
        check(m.amp_html_body == body_text, "amp_html_body")
        form.placeholder = image
        check(type(form.placeholder) is amp.AmpComponent, "placeholder as the declared type")
        anim.to_html()
        images = carousel.images
        images.append(anim)
        check(type(images[0]) is amp.AmpImage, "an AmpAnim item as an AmpImage")
        expect_error(TypeError, images.append, fit)
        images.pop()
        attributes.layout = amp.LayoutType.NODISPLAY | amp.LayoutType.FIXED
        check(attributes.layout is amp.LayoutType.RESPONSIVE, "layout")
        expect_error(TypeError, setattr, attributes, "layout", 3)
        expect_error(TypeError, amp.FormField, 1)
        amp.AmpTimeago(when, 3, 4)
        expect_error(TypeError, amp.AmpTimeago, when, 3)
        amp.SectionValue(i)
        expect_error(TypeError, amp.SectionValue, {})
        value.data = section
        check(value.data == section, "an object result by its run-time type")
        section.header = header
        check(section.header == header, "section header")
        sections = accordion.sections
        sections.append(section)
        check(list(sections) == [section], "sections")
        sections.pop()
        env.script(images_entry, b"(null)")
        check(carousel.images is None, "a null list")

    def teardown():
        nonlocal m, image, anim, fit, form, carousel, attributes, accordion, section, header, value
        del m, image, anim, fit, form, carousel, attributes, accordion, section, header, value

    return Case(body, 37, exact=[m, opts, pyio, image, anim, fit, form, carousel, attributes, accordion, section,
                                 header, value, when, body_text], teardown=teardown, share=0.1)


def kind_antispam(env):
    """SpamAnalyzer: constructor and method dispatch over stream, path,
    message and message-array arguments, a Double result."""
    email = env.email
    S = email.antispam.SpamAnalyzer
    a, msg = S(), email.MailMessage()
    ham, pyio = [msg, msg], io.BytesIO(b"db")
    test_entry = (SPAM + ".call_000_Test").encode()

    def body(i):
        S()
        S(pyio)
        S("db.bin")
        e = expect_error(TypeError, S, 5)
        check(len(e.args[0]) == 3, "SpamAnalyzer(5): expected 3 attempt messages")
        a.train_filter(ham, [])
        a.train_filter(None, None)
        a.train_filter(msg, True)
        a.train_filter("text", False)
        e = expect_error(TypeError, a.train_filter, msg, 1)
        check(len(e.args[0]) == 3, "train_filter(msg, 1): expected 3 attempt messages")
        a.load_database("db.bin")
        a.save_database(pyio)
        expect_error(TypeError, a.load_database, 1)
        env.script(test_entry, b"0.5")
        check(a.test(msg) == 0.5, "scripted score")
        expect_error(TypeError, a.test, 5)
        a.reset()

    def teardown():
        nonlocal a, msg
        del a, msg

    return Case(body, 15, exact=[S, a, msg, ham, pyio], teardown=teardown, share=0.2)


def kind_tools(env):
    """The tools modules: a collection over an interface element, the full
    list and sequence tables of a library class element (MailQuery values
    that .NET hands in), the ValidationResult handed back through the caller's
    list, the date-time attempt Formatter's host serves, the default
    formatter as an interface static, the any-enumeration and iterable
    arguments of a comparison field, the four create_logger attempts."""
    email, support = env.email, env.support
    L, S, V = email.tools.logging, email.tools.search, email.tools.verifications
    P, I, Vp = ctypes.py_object, ctypes.c_int, ctypes.c_void_p
    drive = support.assembly_entry("Kavrin.WrpGen.Testing.GenericIteration", "DriveHandleEntry", P, P, I, I, I, I, Vp)
    coll, file_app, null_app = L.AppenderCollection(), L.FileAppender(), L.NullAppender()
    coll.extend([file_app, null_app])
    query = S.MailQuery("a")
    handle = ctypes.c_void_p.from_address(id(query) + object.__basicsize__).value
    queries = [query]
    validator, fmt = V.EmailValidator(), L.DebugFormatter()
    policy = V.ValidationPolicy.SYNTAX_ONLY
    field = env.write_new(b"Kavrin.Email.Tools.Search.EnumComparisonField")
    value = S.DateComparisonType.BY_DATE._as_uni_enum()
    apps = [null_app, None]
    when = datetime.datetime(2021, 3, 4)
    out = (b"WrpCs_EmailVal_596E04A4.call_000_Validate/result")
    fail_entry = b"WrpCs_EmailVal_596E04A4.call_000_Validate"
    fail_next = support._control_fn("FailNext")

    def body(k):
        check([type(x) for x in coll] == [L.FileAppender, L.NullAppender], "appenders by their run-time type")
        check(type(coll[-1]) is L.NullAppender, "the last appender")
        coll.append(None)
        coll.pop()
        expect_error(TypeError, coll.add, "x")
        expect_error(TypeError, coll.add_range, "ab")
        drive(queries, 23, 2, 0, 0, handle)                  # add: a new wrapper of the query
        check(drive(queries, 23, 5, 0, 0, handle) == "1", "contains")
        drive(queries, 23, 4, 0, 0, handle)                  # remove
        drive((query,), 46, 2, 0, 0, None)
        env.script(out, b"new")
        lst = []
        validator.validate("a@b.c", policy, lst)
        check(type(lst[0]) is V.ValidationResult, "the result in the list")
        fail_next(fail_entry, 0)
        expect_error(RuntimeError, validator.validate, "a@b.c", policy, lst)
        fmt.format(when)
        fmt.format(None)
        expect_error(TypeError, fmt.format, 5)
        L.Formatter.set_default_formatter(fmt)
        check(type(L.Formatter.default_formatter) is L.DebugFormatter, "the default formatter")
        field.equals(value)
        field.not_in(apps)
        expect_error(TypeError, field.equals, 1)
        L.LoggerManager.create_logger("n", apps)
        L.LoggerManager.create_logger("n", null_app)
        expect_error(TypeError, L.LoggerManager.create_logger, "n", 5)

    def teardown():
        nonlocal coll, file_app, null_app, query, validator, fmt, field, value
        L.Formatter.set_default_formatter(None)
        del queries[:], apps[:]
        del coll, file_app, null_app, query, validator, fmt, field, value

    return Case(body, 24, exact=[coll, file_app, null_app, query, queries, validator, fmt, field, value, apps, when],
                shared=[policy], teardown=teardown, share=0.25)


MAPI_PROP, MAPI_COLL, MAPI_CONT = "WrpCs_MapiProp_D3FB5FFF.", "WrpCs_MapiProp_1DD392AF.", "WrpCs_MapiProp_0C8489EC."


def kind_mapi_properties(env):
    """The MAPI property model: the container's nullable and by-reference
    getters (values, strings, class out values), the collection's 64-bit
    item slots and the tag provider's methods in its table, the descriptors'
    five-attempt factory, Decimal and Guid results."""
    mapi = env.email.mapi
    DT = mapi.PropertyDataType
    s, c, p = mapi.MapiNamedPropertyMappingStorage(), mapi.MapiPropertyCollection(), mapi.MapiProperty(1)
    c[0] = p
    g = uuid.UUID("00112233-4455-6677-8899-aabbccddeeff")
    longs, strs, props = [7], ["in"], [p, "rest"]
    big = 2 ** 40
    e = {n: n.encode() for n in (MAPI_CONT + "call_000_GetPropertyInt32",
                                 MAPI_CONT + "call_000_TryGetPropertyLong/value",
                                 MAPI_CONT + "call_003_TryGetPropertyString/value",
                                 MAPI_COLL + "call_000_TryGetValue/value", MAPI_PROP + "call_000_GetCurrency",
                                 MAPI_PROP + "call_000_GetGuid")}

    def body(i):
        env.script(e[MAPI_CONT + "call_000_GetPropertyInt32"], b"0")
        check(s.get_property_int32(1) == 0, "present 0")
        check(s.get_property_int32(1) is None, "absent")
        s.get_property_date_time(key=1)
        env.script(e[MAPI_CONT + "call_000_TryGetPropertyLong/value"], b"42")
        s.try_get_property_long(1, longs)
        check(longs == [42], "out value")
        longs[0] = 7
        env.script(e[MAPI_CONT + "call_003_TryGetPropertyString/value"], b"out")
        s.try_get_property_string(1, strs)
        strs[0] = "in"
        s.try_get_property_string(1)
        expect_error(TypeError, s.try_get_property_string, 1, ())
        s.set_property(p)
        expect_error(TypeError, s.set_property, 5)
        env.script(e[MAPI_COLL + "call_000_TryGetValue/value"], b"new")
        c.try_get_value(1, props)
        props[0] = p
        check(c[0] == p, "c[0]")
        c[0] = p
        expect_error(IndexError, c.__getitem__, big)
        expect_error(ValueError, c.__delitem__, 0)
        expect_error(TypeError, c.__setitem__, 0, 5)
        c.generate_named_property_tag(DT.STRING)
        c.get_tag_from_named_property(None)
        expect_error(TypeError, c.generate_named_property_tag, "x")
        mapi.PropertyDescriptor.get_instance(1, DT.BOOLEAN)
        mapi.PropertyDescriptor.get_instance("n", DT.STRING, g)
        expect_error(TypeError, mapi.PropertyDescriptor.get_instance, 1, 1)
        env.script(e[MAPI_PROP + "call_000_GetCurrency"], b"-1.25")
        check(p.get_currency() == decimal.Decimal("-1.25"), "Decimal result")
        env.script(e[MAPI_PROP + "call_000_GetGuid"], str(g).encode())
        check(p.get_guid() == g, "Guid result")

    def teardown():
        nonlocal s, c, p
        del s, c, p, props[:]

    return Case(body, 30, exact=[s, c, p, g, longs, strs, props], teardown=teardown, share=0.25)


def kind_msg_objects(env):
    """The MSG object model: the message object's stream and file-name
    attempts, the property's Guid, UInt32 and enumeration setters, the
    collections' list protocol, the GUID constants read anew."""
    msg = env.email.mapi.msg
    LOAD, SAVE, F = msg.MessageObjectLoadFormat.MSG, msg.MessageObjectSaveFormat.MSG, msg.MapiPropertyFlags
    m = msg.MessageObject("a.msg", LOAD)
    q = msg.MessageObjectProperty(1, F.READABLE, None)
    coll = msg.MessageObjectPropertiesCollection()
    stream = io.BytesIO()
    g = uuid.UUID("00112233-4455-6677-8899-aabbccddeeff")

    def body(i):
        msg.MessageObject(stream, LOAD)
        e = expect_error(TypeError, msg.MessageObject, "a.msg", 0)
        check(len(e.args[0]) == 2, "two attempt messages")
        m.save(None, SAVE)
        m.save(stream=stream, format=SAVE)
        msg.MessageObjectProperty(2, msg.MapiType.LONG, F.WRITABLE, "v")
        q.guid = g
        q.name_id = 2 ** 32 - 1
        q.property_kind = msg.NamedPropertyKind.STRING
        expect_error(TypeError, setattr, q, "property_kind", 1)
        coll.append(q)
        check(coll[-1] == q and len(coll) == 1, "collection item")
        coll.pop()
        coll.try_get_value(1)
        check(msg.MapiGuidConstants.PS_MAPI == msg.MapiGuidConstants.PS_MAPI, "GUID constant")

    def teardown():
        nonlocal m, q, coll
        del m, q, coll

    return Case(body, 17, exact=[m, q, coll, stream, g, LOAD, SAVE], teardown=teardown, share=0.25)


def kind_storage(env):
    """The storage modules: the MBOX reader's by-reference str attempts and
    create_reader's four stream and file-name attempts, the converter's
    static attribute with its setter, the PST storage's class by-reference
    folder, folders' Bytes results and enumerables by run-time type, the
    folder list's list protocol and the refused str of an id collection."""
    st = env.email.storage
    M, P = st.mbox, st.pst
    enum_folders = b"WrpCs_FolderIn_CC81B548.call_000_EnumerateFolders"
    try_folder = b"WrpCs_Personal_F5B2195C.call_000_TryToGetFolderById/folder"
    entry_id = b"WrpCs_FolderIn_CC81B548.get_EntryId"
    reader = env.write_new(b"Kavrin.Email.Storage.Mbox.MboxrdStorageReader")
    storage = env.write_new(b"Kavrin.Email.Storage.Pst.PersonalStorage")
    folder, folders, stream = P.FolderInfo(), P.FolderInfoCollection(), io.BytesIO()

    def body(i):
        marker = []
        reader.read_next_message(marker)
        check(len(marker) == 1, "read_next_message leaves one item in the list")
        M.MboxStorageReader.create_reader(stream, None)
        e = expect_error(TypeError, M.MboxrdStorageReader, "f", 1)
        check(len(e.args[0]) == 4, "four constructor attempts")
        st.MailStorageConverter.mbox_to_pst("a.mbox", stream)
        st.MailStorageConverter.mbox_message_options
        st.MailStorageConverter.set_mbox_message_options(None)
        found = []
        env.script(try_folder, b"new")
        storage.try_to_get_folder_by_id("id", found)
        check(type(found[0]) is P.FolderInfo, "the folder found in the list")
        expect_error(TypeError, storage.try_to_get_folder_by_id, "id", ())
        env.script(entry_id, b"01-02")
        check(folder.entry_id == bytearray(b"\x01\x02"), "entry_id is a bytearray")
        env.script(enum_folders, b"new:Kavrin.Email.Storage.Pst.FolderInfoCollection")
        check(type(folder.enumerate_folders()) is P.FolderInfoCollection, "folders by run-time type")
        folders.append(folder)
        check(folders[0] == folder and len(folders) == 1, "folder list item")
        folders.pop()
        expect_error(TypeError, folder.delete_child_items, "id")

    def teardown():
        nonlocal reader, storage, folder, folders
        del reader, storage, folder, folders

    return Case(body, 20, exact=[reader, storage, folder, folders, stream], teardown=teardown, share=0.25)
PI_CONTACT_SHORT = "WrpCs_Contact_FA34FE0D"


def kind_contacts(env):
    """The contact bindings and the MAPI contact: the save and load groups
    over streams, paths, formats and options, the 64-bit enumeration, the
    category class attributes, the entry lists' list protocol and optional
    dates, the photo subclass through its base's converter, the MAPI
    contact's constructor group, property sets and collection."""
    email = env.email
    pi, mapi = email.personalinfo, email.mapi
    c, m = pi.Contact(), mapi.MapiContact()
    numbers, events = pi.PhoneNumberList(), pi.EventList()
    phone, address = pi.PhoneNumber(), pi.EmailAddress("a@b.c", "A")
    options = mapi.MapiContactSaveOptions()
    photo = mapi.MapiContactPhoto(b"\x01", mapi.MapiContactPhotoImageFormat.JPEG)
    names, contacts = mapi.MapiContactNamePropertySet("G", None, "S"), mapi.MapiContactCollection()
    pyio = io.BytesIO(b"x")
    when = datetime.date(2020, 1, 2)
    e = {n: n.encode() for n in (PI_CONTACT_SHORT + ".get_FileAsMapping", PI_CONTACT_SHORT + ".call_002_Load")}

    def body(i):
        c.save(pyio)
        c.save("c.vcf", options)
        c.save(pyio, mapi.ContactSaveFormat.MSG)
        err = expect_error(TypeError, c.save, "c.vcf", 0)
        check(len(err.args[0]) == 6, "Contact.save: six attempt messages")
        env.script(e[PI_CONTACT_SHORT + ".call_002_Load"], b"new")
        check(type(pi.Contact.load(pyio)) is pi.Contact, "load as Contact")
        c.file_as_mapping = pi.FileAsMapping.NONE
        env.script(e[PI_CONTACT_SHORT + ".get_FileAsMapping"], b"4294967295")
        check(c.file_as_mapping is pi.FileAsMapping.NONE, "64-bit member")
        expect_error(TypeError, setattr, c, "gender", 1)
        c.photo = photo
        c.display_name = None
        c.email_addresses.work = address
        check(type(pi.PhoneNumberCategory.home) is pi.PhoneNumberCategory, "category attribute")
        pi.EventCategory.BIRTHDAY_VALUE
        phone.category = None
        numbers.append(phone)
        check(type(numbers[0]) is pi.PhoneNumber and len(numbers) == 1, "list item")
        expect_error(TypeError, numbers.__contains__, 5)
        numbers.pop()
        events.birthday = when
        events.birthday = None
        address.equals(address, None)
        mapi.MapiContact("N", "a", "Co", "5")
        err = expect_error(TypeError, mapi.MapiContact, display_name="N", electronic_address="a")
        check(len(err.args[0]) == 4, "MapiContact(): four attempt messages")
        m.save(pyio, options)
        m.set_body_content("b", mapi.BodyContentType.RTF, False)
        m.name_info = names
        m.photo = None
        expect_error(TypeError, setattr, m, "photo", 5)
        contacts.append(m)
        check(type(contacts[-1]) is mapi.MapiContact, "collection item")
        contacts.clear()
        names.file_under_id = 2 ** 32 - 1
        mapi.MapiContactSaveOptions.default

    def teardown():
        nonlocal c, m, numbers, events, phone, address, options, photo, names, contacts
        del c, m, numbers, events, phone, address, options, photo, names, contacts

    return Case(body, 35, exact=[c, m, numbers, events, phone, address, options, photo, names, contacts, pyio, when],
                teardown=teardown, share=0.25)
def kind_activity(env):
    """The activity client: the interface-typed static result by run-time
    type, the nullable date-time attempt, the declared array results;
    Guid, nullable and enumeration properties, a record viewed through a
    derived type's cast, the array property set from a Python list."""
    a = env.email.clients.activity
    env.script(b"WrpCs_Activity_2153BEC3.call_000_GetClient", b"new:Kavrin.Email.Clients.Activity.ActivityClient")
    client = a.ActivityClient.get_client(None, "t")
    record, click, props = a.Record(), a.O365URLTimeOfClickActivity(), [a.ExtendedProperty(), None]
    ident, when = uuid.UUID(int=7), datetime.datetime(2021, 3, 4)
    fetch = b"WrpCs_Activity_2153BEC3.call_000_FetchContent"

    def body(i):
        client.list_content("a", when if i & 1 else None, None)
        expect_error(TypeError, client.list_content, "a", start_time=when)
        env.script(fetch, b"new")
        check(len(client.fetch_content("id")) == 0, "an empty fetched array")
        record.id = ident
        check(record.id == ident, "the Guid read back")
        record.extended_properties = props
        click.blocked = None if i & 1 else True
        click.time_of_click = when
        check(click.blocked is (None if i & 1 else True), "the nullable flag read back")
        record.workload = a.Workload.EXCHANGE | a.Workload.SHARE_POINT
        expect_error(TypeError, setattr, record, "record_type", 4)
        check(a.ExchangeMailboxActivity._cast_to(click).status == 0, "no cast across record classes")

    def teardown():
        nonlocal client, record, click, props
        del client, record, click, props

    return Case(body, 14, exact=[client, record, click, props, ident, a.Workload], teardown=teardown, share=0.25)


def kind_graph(env):
    """The Graph client: the interface result of an unregistered run-time
    type, the three send attempts, a list result filled through the
    out record, the Object result; the DateTimeOffset and nullable Boolean
    getters, a static folder name read anew, a namespace collection."""
    g = env.email.clients.graph
    env.script(b"WrpCs_GraphCli_1918CCF2.call_000_GetClient", b"new:Kavrin.WrpGen.Testing.UnregisteredGraphClient")
    client = g.GraphClient.get_client(None, "t")
    book, coll, preset = g.Notebook(), g.NotebookCollection(), g.CategoryPreset.PRESET3
    stamp = b"WrpCs_Notebook_ED84393C.get_CreatedDateTime"
    copy = b"WrpCs_IGraphCl_30B6FCD4.call_000_CopyNotebook"

    def body(i):
        client.send("id")
        e_ = expect_error(TypeError, client.send, None, 1)
        check(len(e_.args[0]) == 3, "send(None, 1): expected 3 attempt messages")
        client.create_category("c", preset)
        check(client.list_overrides() is None, "no overrides")
        env.script(copy, b"str:copied")
        check(client.copy_notebook("a", "b", "c") == "copied", "the ready object")
        env.script(stamp, b"637000000000000000@-180000000000")
        check(book.created_date_time.utcoffset() == datetime.timedelta(hours=-5), "the fixed offset")
        check(book.is_shared is None, "no value")
        check(g.KnownFolders.INBOX is None, "the folder name")
        coll.append(book)
        check(type(coll[-1]) is g.Notebook, "an item as the declared type")
        coll.pop()

    def teardown():
        nonlocal client, book, coll
        del client, book, coll

    return Case(body, 13, exact=[client, book, coll, preset, g.KnownFolders], teardown=teardown, share=0.25)


MAPI_MSG, MAPI_READER = "WrpCs_MapiMess_67CDACFC.", "WrpCs_MapiMess_AA10FDE7."


def kind_mapi_messages(env):
    """The MAPI messages: the constructor and load attempts, set_property's
    attempt served by the container's host, the two set_body_content
    attempts, the interface result by run-time type, the attachment
    collection's bytes and message attempts and its list protocol over
    MapiAttachment items, the recipients' attempts, the PST sensitivity, and
    a reader that keeps a Python stream for .NET."""
    mapi, pst = env.email.mapi, env.email.storage.pst
    B, F = mapi.BodyContentType, mapi.OutlookMessageFormat
    m = mapi.MapiMessage()
    prop, pd = mapi.MapiProperty(1), mapi.PidTagPropertyDescriptor(1)
    atts, recs = mapi.MapiAttachmentCollection(m), mapi.MapiRecipientCollection()
    data = b"attachment data"
    item = env.write_new(b"Kavrin.Email.Mapi.MapiMessage")
    e = {n: n.encode() for n in (MAPI_MSG + "call_000_ToMapiMessageItem",)}

    def body(i):
        mapi.MapiMessage(F.UNICODE)
        err = expect_error(TypeError, mapi.MapiMessage, 1)
        check(len(err.args[0]) == 4, "four attempt messages")
        mapi.MapiMessage.load(io.BytesIO())
        m.set_property(prop)
        m.set_property(pd, i)
        m.set_body_content("x", B.HTML)
        m.set_body_content("x", B.RTF, True)
        err = expect_error(TypeError, m.set_body_content, "x", 1)
        check(len(err.args[0]) == 2, "two attempt messages")
        env.script(e[MAPI_MSG + "call_000_ToMapiMessageItem"], b"new:Kavrin.Email.Mapi.MapiMessage")
        check(type(m.to_mapi_message_item()) is mapi.MapiMessage, "run-time type")
        m.sensitivity = pst.MapiSensitivity.PRIVATE
        expect_error(TypeError, setattr, m, "sensitivity", 2)
        atts.add("n", data)
        atts.add("n", item)
        expect_error(TypeError, atts.add, "n", 5)
        expect_error(TypeError, atts.__contains__, 5)
        atts.append(None)
        check(atts[-1] is None, "appended item")
        atts.clear()
        recs.add("a@x", "A", mapi.MapiRecipientType.TO)
        reader = mapi.MapiMessageReader(io.BytesIO(data))
        reader.read_message()
        with reader:
            pass

    def teardown():
        nonlocal m, prop, pd, atts, recs, item
        del m, prop, pd, atts, recs, item

    return Case(body, 22, exact=[m, prop, pd, atts, recs, data, item, B, F], teardown=teardown, share=0.25)
def kind_catalogues(env):
    """The property catalogues: descriptor class attributes of three result
    types, the list itself, find's nine attempts (one binding, none
    binding), the other lookup methods, the property-set GUIDs and the
    property-tag constants (one not an identifier), get_property_name."""
    mapi = env.email.mapi
    K, S, T, DT = mapi.KnownPropertyList, mapi.KnownPropertySets, mapi.MapiPropertyTag, mapi.PropertyDataType
    kpl = K.values
    g = uuid.UUID("00112233-4455-6677-8899-aabbccddeeff")
    e = {n: n.encode() for n in ("WrpCs_MapiProp_B17A2F13.getsa_PR_SUBJECT", "WrpCs_KnownPro_BCD07FA0.getsa_Meeting")}

    def body(i):
        check(type(K.MILEAGE) is mapi.PidLidPropertyDescriptor, "PidLid row")
        check(type(K.ACCEPT_LANGUAGE) is mapi.PidNamePropertyDescriptor, "PidName row")
        check(type(kpl.YPOS) is mapi.PidTagPropertyDescriptor, "PidTag row")
        check(type(K.values) is K, "values")
        kpl.find(7, DT.STRING)
        kpl.find([g])
        kpl.find("x", g)
        e9 = expect_error(TypeError, kpl.find, 7, 8)
        check(len(e9.args[0]) == 9, "nine attempt messages")
        kpl.index_of("n")
        kpl.find_or_get_current(None)
        K.get_values()
        env.script(e["WrpCs_KnownPro_BCD07FA0.getsa_Meeting"], str(g).encode())
        check(S.MEETING == g, "property set")
        env.script(e["WrpCs_MapiProp_B17A2F13.getsa_PR_SUBJECT"], b"1099511627776")
        check(T.SUBJECT == 2 ** 40, "tag")
        getattr(T, "7BIT_DISPLAY_NAME")
        T.get_property_name(1)
        expect_error(TypeError, T.get_property_name, True)

    def teardown():
        nonlocal kpl
        del kpl

    return Case(body, 19, exact=[kpl, g], teardown=teardown, share=0.5)


def kind_mapi_items(env):
    """The MAPI items: the calendar's six save attempts and its enumerations
    converted inline, the UInt16 rule fields and UInt32 pattern fields,
    exact-type object properties, the save options' static defaults, the
    member collection's list protocol, the journal's TimeSpan, the task's
    static from_v_todo and the follow-up manager's static methods."""
    mapi = env.email.mapi
    ASF = env.email.calendar.AppointmentSaveFormat
    CI, DOW = mapi.MapiCalendarClientIntent, mapi.MapiCalendarDayOfWeek
    calendar, rule = mapi.MapiCalendar(), mapi.MapiCalendarTimeZoneRule()
    monthly, members = mapi.MapiCalendarMonthlyRecurrencePattern(), mapi.MapiDistributionListMemberCollection()
    member, journal = mapi.MapiDistributionListMember("a", "a@x"), mapi.MapiJournal()
    message = env.write_new(b"Kavrin.Email.Mapi.MapiMessage")
    stream, when, intent = io.BytesIO(), datetime.datetime(2020, 1, 1), CI.MANAGER | CI.DELEGATE
    entry = b"WrpCs_MapiCale_B6AF0EA7.get_RecurrencePattern"

    def body(i):
        calendar.save("x", ASF.MSG)
        calendar.save(stream, mapi.MapiCalendarSaveOptions.default_ics)
        e = expect_error(TypeError, calendar.save, b"x")
        check(len(e.args[0]) == 6, "save(bytes): expected 6 attempt messages")
        calendar.client_intent = intent
        expect_error(TypeError, setattr, calendar, "busy_status", 2)
        calendar.organizer = mapi.MapiElectronicAddress("a@x")
        rule.month = 65535
        expect_error(OverflowError, setattr, rule, "month", 65536)
        check(0 <= rule.year <= 65535, "uint16")
        monthly.day = 2 ** 32 - 1
        monthly.day_of_week = DOW.MONDAY | DOW.FRIDAY
        expect_error(TypeError, setattr, monthly, "pattern_type", 1)
        recurrence = mapi.MapiCalendarEventRecurrence()
        env.script(entry, b"new:Kavrin.Email.Mapi.MapiCalendarWeeklyRecurrencePattern")
        check(type(recurrence.recurrence_pattern) is mapi.MapiCalendarRecurrencePattern, "exact pattern")
        members.append(member)
        check(type(members[0]) is mapi.MapiDistributionListMember, "member item")
        members.clear()
        member.entry_id = b"\x01\x02"
        check(type(journal.duration) is datetime.timedelta, "duration")
        mapi.MapiTask.from_v_todo(stream, detect_encoding=True)
        mapi.FollowUpManager.set_flag(message, "Call", when, when)
        mapi.FollowUpManager.get_options(message)
        check(mapi.FollowUpManager._is_assignable(message) is False, "static class")
        mapi.FollowUpOptions("Call", when, when, when)

    def teardown():
        nonlocal calendar, rule, monthly, members, member, journal, message
        del calendar, rule, monthly, members, member, journal, message

    return Case(body, 26, exact=[calendar, rule, monthly, members, member, journal, message, stream, when, intent],
                teardown=teardown, share=0.25)


KINDS = [
    ("constructor", kind_constructor),
    ("property get/set", kind_property),
    ("static attributes (BuildVersionInfo)", kind_static_build),
    ("static attributes (HeaderType)", kind_static_header),
    ("enumeration built-ins", kind_enum_builtins),
    ("enumeration converters", kind_enum_converters),
    ("casts", kind_casts),
    ("generic lists (iteration, slices)", kind_generic_lists),
    ("streams", kind_streams),
    ("overload failures", kind_overload_failures),
    ("methods and static methods (fixture)", kind_methods),
    ("indexer", kind_indexer),
    ("object slots (hash, ==, repr)", kind_object_slots),
    ("MailMessage constructor", kind_message_constructor),
    ("MailMessage properties", kind_message_properties),
    ("MailMessage methods and streams", kind_message_methods),
    ("MailMessage.check_signature (mixed)", kind_check_signature),
    ("MailMessage / IMessage casts", kind_message_casts),
    ("address and message collections", kind_message_collections),
    ("memory (mixed calls on new messages)", kind_memory),
    ("shapes: interfaces, served attempts", kind_shape_members),
    ("shapes: item access, statics", kind_shape_items),
    ("value kinds (KindSample)", kind_value_kinds),
    ("nullable values", kind_nullable),
    ("by-reference values", kind_by_reference),
    ("generic result forms, iterable and Enum arguments", kind_result_forms),
    ("generic library element forms", kind_library_elements),
    ("clients: SMTP client, proxies, tokens", kind_clients),
    ("clients: POP3 client, message summaries, builders; traversal, delegate", kind_pop3),
    ("calendar appointments", kind_calendar_appointments),
    ("calendar tasks, reader and writer, reminders, options", kind_calendar_items),
    ("calendar collections", kind_calendar_collections),
    ("recurrences", kind_recurrences),
    ("AMP message, components, sections", kind_amp),
    ("anti-spam analyzer", kind_antispam),
    ("tools: appenders, query callbacks, validation, formatters", kind_tools),
    ("MAPI property model", kind_mapi_properties),
    ("MSG object model", kind_msg_objects),
    ("storage: MBOX readers, converter, PST storage and folders", kind_storage),
    ("contacts: personal info, MAPI contact", kind_contacts),
    ("activity client, records", kind_activity),
    ("Graph client, notebooks, folder names", kind_graph),
    ("MAPI messages, attachments, recipients, reader", kind_mapi_messages),
    ("MAPI property catalogues", kind_catalogues),
    ("clients: IMAP data types, queries, settings, builders", kind_imap),
    ("MAPI items", kind_mapi_items),
    ("clients: IMAP client", kind_imap_client),
    ("clients: delivery services", kind_delivery),
    ("clients: Google", kind_google),
    ("vCard contact, parts and collections", kind_vcard),
]
KIND_FUNCS = dict(KINDS)


# ---- running one kind -------------------------------------------------------------------------

def run_kind(env, name, count):
    """Runs one kind; returns its report line. Raises StressFailure."""
    clear_log = env.support.clear_call_log
    env.support.clear_faults()
    env.clear_results()
    clear_log()
    gc.collect()
    live_start, bad_start = env.live(), env.bad_frees()
    rss_start = env.rss()
    case = KIND_FUNCS[name](env)
    count = max(1, int(count * case.share))
    warm = max(1, min(500, count // 10))
    tolerance = max(100, count // 10)
    body, per_iteration = case.body, case.calls
    for i in range(warm):                                  # caches, registry, interned names
        body(i)
    clear_log()
    gc.collect()
    live0, bad0 = env.live(), env.bad_frees()
    heap0 = env.dotnet_heap()
    exact0 = _refcounts(case.exact)
    shared_objs = SHARED + case.shared
    shared0 = _refcounts(shared_objs)
    total0 = sys.gettotalrefcount() if hasattr(sys, "gettotalrefcount") else None
    blocks0 = sys.getallocatedblocks()
    start = time.perf_counter()
    for i in range(count):
        body(i)
        if i % 1000 == 999:
            clear_log()                                    # the stand-in logs every call
    elapsed = time.perf_counter() - start
    clear_log()
    gc.collect()
    heap1 = env.dotnet_heap()
    rss_end = env.rss()
    blocks1 = sys.getallocatedblocks()
    total1 = sys.gettotalrefcount() if total0 is not None else None
    exact1, shared1 = _refcounts(case.exact), _refcounts(shared_objs)
    problems = []
    for obj, before, after in zip(case.exact, exact0, exact1):
        if after != before:
            problems.append("refcount of %s %r changed by %+d (%d -> %d)" % (type(obj).__name__, _short(obj),
                                                                             after - before, before, after))
    for obj, before, after in zip(shared_objs, shared0, shared1):
        if abs(after - before) > tolerance:
            problems.append("refcount of %r changed by %+d over %d iterations" % (obj, after - before, count))
    if total0 is not None and abs(total1 - total0) > tolerance:
        problems.append("sys.gettotalrefcount changed by %+d over %d iterations" % (total1 - total0, count))
    if heap1 - heap0 > HEAP_TOLERANCE:
        problems.append("the .NET heap grew by %d KiB over %d iterations (%.1f bytes per iteration)"
                        % ((heap1 - heap0) // 1024, count, (heap1 - heap0) / float(count)))
    if blocks1 - blocks0 > tolerance:
        problems.append("%d more allocated blocks after %d iterations (%.2f per iteration)"
                        % (blocks1 - blocks0, count, (blocks1 - blocks0) / float(count)))
    live1, bad1 = env.live(), env.bad_frees()
    if live1 != live0:
        problems.append("live .NET handles %d -> %d (%+d) over %d iterations" % (live0, live1, live1 - live0, count))
    if bad1 != bad0:
        problems.append("%d bad handle frees" % (bad1 - bad0))
    case.teardown()
    del case, body
    gc.collect()
    live2 = env.live()
    if live2 != live_start and live1 == live0:
        problems.append("live .NET handles %d -> %d after the fixtures were dropped" % (live_start, live2))
    if problems:
        raise StressFailure("; ".join(problems))
    calls = count * per_iteration
    return "%-40s %8d iterations %9d calls %7.2f s  (blocks %+d, rss %.0f -> %.0f MiB, .NET heap %+d KiB)" % (
        name, count, calls, elapsed, blocks1 - blocks0, rss_start, rss_end, (heap1 - heap0) // 1024)


def _refcounts(objs):
    # The interpreter's type attribute cache holds references to the names it
    # has looked up (on 3.11), and which names stay cached depends on the hash
    # seed; emptied before each count, it takes no part in the comparison.
    sys._clear_type_cache()
    return [sys.getrefcount(o) for o in objs]


def _short(obj):
    text = repr(obj)
    return text if len(text) <= 60 else text[:57] + "..."


def child(names, count):
    """Runs the kinds in this process; prints a line each; returns the exit status."""
    faulthandler.enable()
    try:
        env = Env()
    except Exception as e:
        print("FAIL import: %s: %s" % (type(e).__name__, e))
        return 1
    status = 0
    for name in names:
        sys.stderr.write("stress: running %s\n" % name)
        sys.stderr.flush()
        try:
            print(run_kind(env, name, count))
        except StressFailure as e:
            print("FAIL %s: %s" % (name, e))
            status = 1
        except Exception as e:
            print("FAIL %s: unexpected %s: %s" % (name, type(e).__name__, e))
            status = 1
        finally:
            env.support.clear_faults()
            env.clear_results()
        sys.stdout.flush()
    return status


def parent(names, count):
    status = 0
    total_start = time.perf_counter()
    for name in names:
        cmd = [sys.executable, "-u", os.path.abspath(sys.modules["__main__"].__file__), "--in-process", "--count", str(count), "--kind", name]
        try:
            proc = subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=CHILD_TIMEOUT)
        except subprocess.TimeoutExpired:
            print("FAIL %s: no answer within %d s (hang)" % (name, CHILD_TIMEOUT))
            status = 1
            continue
        out = proc.stdout.decode("utf-8", "replace").rstrip("\n")
        if out:
            print(out)
        if proc.returncode < 0:
            try:
                sig = signal.Signals(-proc.returncode).name
            except ValueError:
                sig = str(-proc.returncode)
            print("FAIL %s: crashed (%s)" % (name, sig))
            err = proc.stderr.decode("utf-8", "replace").strip().splitlines()
            for line in err[-15:]:
                print("    " + line)
            status = 1
        elif proc.returncode != 0:
            if "FAIL" not in out:
                print("FAIL %s: exit status %d" % (name, proc.returncode))
                for line in proc.stderr.decode("utf-8", "replace").strip().splitlines()[-15:]:
                    print("    " + line)
            status = 1
        sys.stdout.flush()
    print("stress: %s in %.1f s" % ("FAILED" if status else "passed", time.perf_counter() - total_start))
    return status


def main(argv):
    ap = argparse.ArgumentParser(description="stress test of every member kind of kavrin.email")
    ap.add_argument("--count", type=int, default=int(os.environ.get("KAVRIN_STRESS_COUNT", DEFAULT_COUNT)),
                    help="iterations per member kind (default: $KAVRIN_STRESS_COUNT or %d)" % DEFAULT_COUNT)
    ap.add_argument("--kind", action="append", help="run only this member kind (repeatable)")
    ap.add_argument("--in-process", action="store_true", help="run the kinds in this process (no crash isolation)")
    ap.add_argument("--list", action="store_true", help="list the member kinds")
    args = ap.parse_args(argv)
    if args.list:
        for name, _ in KINDS:
            print(name)
        return 0
    names = args.kind or [name for name, _ in KINDS]
    unknown = [n for n in names if n not in KIND_FUNCS]
    if unknown:
        ap.error("unknown member kind(s): %s (see --list)" % ", ".join(unknown))
    if args.count < 1:
        ap.error("--count must be positive")
    if args.in_process:
        return child(names, args.count)
    return parent(names, args.count)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
