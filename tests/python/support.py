"""Helpers shared by the Python tests.

Tests that need a fresh process (start-up, hosting, failure paths) run the
same interpreter in a subprocess with the environment of the build/bin
launcher, adjusted per case.
"""
import ctypes
import datetime
import enum
import gc
import os
import subprocess
import sys
import tempfile
import unittest
import weakref

BUILD_DIR = os.environ.get("KAVRIN_BUILD_DIR", "")
SOURCE_DIR = os.environ.get("KAVRIN_SOURCE_DIR", "")
PLATFORM_DIR = os.path.join(BUILD_DIR, "platform")
NETCORE_BASE = os.path.join(PLATFORM_DIR, "netcore")
NETCORE_DIR = os.path.join(NETCORE_BASE, "netcore2.0")
ASSEMBLY_BASE = os.path.join(PLATFORM_DIR, "assemblies")
HOST_LIBRARY = os.path.join(NETCORE_DIR, "libkavrin.embed.pellastrine.so")
VARIANTS_DIR = os.path.join(PLATFORM_DIR, "variants")

NETCORE_VAR = "NETCORE_WRAPPER_NETCORE_DIR_kavrin"
ASSEMBLY_VAR = "NETCORE_WRAPPER_ASSEMBLY_DIR_kavrin"

# variables of the test controls that a case must not inherit by accident
_CONTROL_PREFIXES = ("KAVRIN_STANDIN_", "COREHOST_TRACE")


class Text(str):
    """A str subclass."""


SampleFlag = enum.IntFlag("SampleFlag", [("A", 1), ("B", 2)])

# What no collection argument takes, though each is iterable (a flag member
# on Python 3.11), with the type name its refusal names.
NOT_COLLECTIONS = [("ab", "str"), (Text("ab"), "Text"), (SampleFlag.A | SampleFlag.B, "SampleFlag")]


def clean_env(**changes):
    """The launcher's environment without test controls, with `changes`
    applied (a value of None removes the variable)."""
    env = {k: v for k, v in os.environ.items() if not k.startswith(_CONTROL_PREFIXES)}
    for key, value in changes.items():
        if value is None:
            env.pop(key, None)
        else:
            env[key] = value
    return env


class Result(object):
    def __init__(self, returncode, stdout, stderr):
        self.returncode = returncode
        self.stdout = stdout
        self.stderr = stderr

    def __repr__(self):
        return "Result(rc=%r, stdout=%r, stderr=%r)" % (self.returncode, self.stdout, self.stderr)


def run_python(code, env=None, timeout=120):
    """Runs `code` in a new interpreter process; returns its Result with
    stdout and stderr decoded as UTF-8 (carriage returns kept)."""
    proc = subprocess.Popen([sys.executable, "-c", code], stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE, env=env if env is not None else clean_env())
    out, err = proc.communicate(timeout=timeout)
    return Result(proc.returncode, out.decode("utf-8", "replace"), err.decode("utf-8", "replace"))


def make_runtime_folder(host_library, parent=None, name="netcore2.0"):
    """A runtime folder (inside a new temporary base folder) holding links to
    the runtime's files and the given host library file (or none when
    `host_library` is None). Returns the base folder."""
    base = tempfile.mkdtemp(prefix="kavrin-netcore-", dir=parent)
    folder = os.path.join(base, name)
    os.mkdir(folder)
    for entry in os.listdir(NETCORE_DIR):
        if entry == "libkavrin.embed.pellastrine.so":
            continue
        os.symlink(os.path.join(NETCORE_DIR, entry), os.path.join(folder, entry))
    if host_library is not None:
        os.symlink(host_library, os.path.join(folder, "libkavrin.embed.pellastrine.so"))
    return base


CONTROL_CLASS = "Kavrin.WrpGen.Testing.Control"


def assembly_entry(cls, name, restype, *argtypes):
    """The static method `name` of the class `cls` of the interop assembly,
    as a ctypes function of the given result and argument types (made
    through the host library's create_delegate)."""
    lib = ctypes.CDLL(HOST_LIBRARY)
    fn = ctypes.c_void_p()
    status = lib.pellastrine_create_delegate(b"WrpInterop.Kavrin.Email", cls.encode(), name.encode(),
                                             ctypes.byref(fn))
    assert status == 0, (cls, name, status)
    return ctypes.PYFUNCTYPE(restype, *argtypes)(fn.value)


def control_entry(name, restype, *argtypes):
    """An entry of the test controls (Kavrin.WrpGen.Testing.Control)."""
    return assembly_entry(CONTROL_CLASS, name, restype, *argtypes)


_controls = {}


def _control_fn(name):
    """The fault and call-log controls, made together on first use."""
    if not _controls:
        _controls.update({
            "FailNext": control_entry("FailNext", None, ctypes.c_char_p, ctypes.c_int),
            "ClearFaults": control_entry("ClearFaults", None),
            "CallLog": control_entry("CallLog", ctypes.py_object),
            "ClearCallLog": control_entry("ClearCallLog", None),
        })
    return _controls[name]


def fail_next(entry, kind=0):
    """Makes the next call of the stand-in entry `entry` fail (`kind`: which
    failure)."""
    _control_fn("FailNext")(entry.encode(), kind)


def clear_faults():
    _control_fn("ClearFaults")()


def call_log(prefix=""):
    """The stand-in entries called since the last clear, one line each; only
    those that start with `prefix`."""
    text = _control_fn("CallLog")()
    return [line for line in (text.split("\n") if text else []) if line.startswith(prefix)]


def clear_call_log():
    _control_fn("ClearCallLog")()



def check_dispatch_table(test, call, cases, entries, result_type=False):
    """Runs `call` with each case's arguments, (args, kwargs, expected):
    `expected` is the one entry line the arguments bind, as `entries()`
    lists the calls since the log was cleared, or the number of messages of
    the TypeError raised when no attempt binds (and then nothing reaches
    .NET). With `result_type`, a call of a type must give an instance of
    exactly that type and any other call None."""
    for index, (args, kwargs, expected) in enumerate(cases):
        with test.subTest(case=index):
            clear_call_log()
            if isinstance(expected, int):
                with test.assertRaises(TypeError) as cm:
                    call(*args, **kwargs)
                (messages,) = cm.exception.args
                test.assertIsInstance(messages, list)
                test.assertEqual(len(messages), expected)
                test.assertEqual(entries(), [])
            else:
                result = call(*args, **kwargs)
                if result_type:
                    if isinstance(call, type):
                        test.assertIs(type(result), call)
                    else:
                        test.assertIsNone(result)
                del result
                test.assertEqual(entries(), [expected])


def check_enum_casts(test, cls, obj, as_object, value, member=None):
    """An enumeration's `_cast_to` and `_cast_as` of the boxed .NET value
    `obj` succeed with a `cls` value equal to `value` (the very `member`,
    where given), and `_reinterpret_obj` of its object handle gives that
    value too."""
    for builtin in ("_cast_to", "_cast_as"):
        result = getattr(cls, builtin)(obj)
        test.assertEqual(result.status, 1)
        test.assertIs(type(result.value), cls)
        test.assertEqual(int(result.value), value)
        if member is not None:
            test.assertIs(result.value, member)
    test.assertEqual(int(cls._reinterpret_obj(as_object)), value)

_collect = []


def collect_dotnet_garbage():
    """A full .NET garbage collection with its finalizers; the Python
    references that collected .NET objects held are given back."""
    if not _collect:
        _collect.append(control_entry("CollectGarbage", None))
    _collect[0]()


_type_full_names = []


def type_full_name(standin):
    """The FullName of the System.Type behind a Type value of kavrin.morrow."""
    if not _type_full_names:
        _type_full_names.append(assembly_entry("Kavrin.WrpGen.Testing.Protocols", "TypeFullName", ctypes.py_object,
                                               ctypes.c_void_p))
    return _type_full_names[0](standin.handle)


_bad_frees = []


def bad_frees():
    """How many handles .NET was asked to free that it did not hold."""
    if not _bad_frees:
        _bad_frees.append(control_entry("BadFreeCount", ctypes.c_int))
    return _bad_frees[0]()


class HandleChecks(object):
    """A TestCase mixin: note_handles() (at the end of setUp) collects garbage
    and notes the live .NET handle count and the bad-free count;
    assertHandlesBack() collects garbage and asserts that both are back."""

    def note_handles(self):
        import kavrin._probe as probe
        gc.collect()
        self.live = probe.live_handles()
        self.bad = bad_frees()

    def assertHandlesBack(self):
        import kavrin._probe as probe
        gc.collect()
        self.assertEqual(probe.live_handles(), self.live)
        self.assertEqual(bad_frees(), self.bad)


# ---- Python code that frees what .NET is reading ----------------------------------------
# An emptying item's Python code empties EMPTIED[0], the list that holds what
# .NET is reading. The cases run in a fresh interpreter (run_freed_cases), so
# that a crash fails the test instead of ending the run.
EMPTIED = [None]


def empty_the_list():
    if EMPTIED[0] is not None:
        del EMPTIED[0][:]


def emptying(base):
    """A subclass of `base` whose `__class__`, which every instance test of
    the conversions reads, first empties the list in EMPTIED."""
    def get_class(self):
        empty_the_list()
        return type(self)
    return type("Emptying" + base.__name__, (base,), {"__class__": property(get_class)})


def freed_case_lines(cases):
    """Runs each case (name, build, read): build() gives (outer, watched,
    kept), the list that the case's Python code empties, the objects that
    must be freed once it is empty, and what the case holds meanwhile;
    read(outer) lets .NET read it. Prints "CASE|<name>|<outcome>|<refs>":
    the outcome "value <what read answered>" or "<exception type>: <text>",
    refs "same" when the list's reference count is back and every watched
    object is freed; then "HANDLES|<live .NET handles made and not freed>"."""
    import kavrin._probe as probe
    gc.collect()
    live = probe.live_handles()
    for name, build, read in cases:
        outer, watched, kept = build()
        watched = [weakref.ref(o) for o in watched]
        count = sys.getrefcount(outer)
        EMPTIED[0] = outer
        try:
            outcome = "value %s" % (read(outer),)
        except Exception as e:
            outcome = "%s: %s" % (type(e).__name__, e)
        EMPTIED[0] = None
        same = sys.getrefcount(outer) == count
        del outer[:], kept
        gc.collect()
        print("CASE|%s|%s|%s" % (name, outcome, "same" if same and not any(w() for w in watched) else "changed"))
    gc.collect()
    print("HANDLES|%d" % (probe.live_handles() - live))


def run_freed_cases(module, table):
    """freed_case_lines(<module>.<table>) in a new interpreter: ({name:
    (outcome, refs)}, live handles left), or AssertionError when the
    process did not end cleanly."""
    result = run_python("import sys\nsys.path.insert(0, %r)\nimport support, %s\nsupport.freed_case_lines(%s.%s)\n"
                        % (os.path.dirname(os.path.abspath(__file__)), module, module, table))
    if result.returncode != 0:
        raise AssertionError(repr(result))
    cases, handles = {}, None
    for line in result.stdout.splitlines():
        if line.startswith("CASE|"):
            name, rest = line[5:].split("|", 1)
            cases[name] = tuple(rest.rsplit("|", 1))
        elif line.startswith("HANDLES|"):
            handles = int(line[8:])
    return cases, handles


def outcome(action, value=False, cause=True, context=False):
    """What calling `action` gives, as one line: "ok" (with `value`, "ok:"
    and the repr of its result, a cast result shown as (status, value)), or
    "<type>|<message>" of the exception it raised, with "|<cause>" (unless
    `cause` is false) and "|<repr of its context>" (with `context`)."""
    try:
        result = action()
    except Exception as e:
        line = "%s|%s" % (type(e).__name__, e)
        if cause:
            line += "|%s" % (e.__cause__,)
        if context:
            line += "|%r" % (e.__context__,)
        return line
    if not value:
        return "ok"
    return "ok:%r" % ((result.status, result.value) if hasattr(result, "status") else result,)


def report(cases):
    """Prints one "CASE|<name>|<outcome>" line per (name, action)."""
    for name, action in cases:
        print("CASE|%s|%s" % (name, outcome(action)))


# A case script's head: these helpers' folder on the path, and outcome and
# report imported from here.
CASES_HEAD = r'''
import sys
sys.path.insert(0, %r)
from support import outcome, report
''' % os.path.dirname(os.path.abspath(__file__))


def run_cases(body, refuse):
    """Runs CASES_HEAD + `body` in a new interpreter whose stand-in refuses
    the entries `refuse` ("Class::Method=status;..."): ({name: outcome} of
    its CASE lines, its other output lines)."""
    result = run_python(CASES_HEAD + body, env=clean_env(KAVRIN_STANDIN_REFUSE=refuse))
    if result.returncode != 0:
        raise AssertionError(repr(result))
    lines = result.stdout.splitlines()
    cases = dict(line.split("|", 2)[1:] for line in lines if line.startswith("CASE|"))
    return cases, [line for line in lines if not line.startswith("CASE|")]


def refused_cases(testcase, body, refuse, refused_status):
    """run_cases with the entries `refuse` ((interop class, entry) pairs)
    refused with `refused_status`: {name: outcome}."""
    cases, _ = run_cases(body, ";".join("%s::%s=%d" % (cls, entry, refused_status) for cls, entry in refuse))
    return cases


def own_members(cls):
    """The names in a wrapper type's own dictionary, in their order, without
    the dunder names and the markers."""
    return [n for n in vars(cls) if not n.startswith("__") and not n.startswith("_kavrin")
            and n not in ("_additional_interfaces", "_implicit_interfaces")]


def expand(members, casts):
    """`members` with each "*" replaced by the names of `casts`."""
    out = []
    for m in members:
        out += list(casts) if m == "*" else [m]
    return out


def expression_cases(test, refuse, cases):
    """Runs the (name, expression) cases in a new interpreter whose host
    library refuses `refuse`; {name: "ok" or "Error|message|cause"}."""
    body = "import kavrin.email as email\nreport([%s])\n" % ", ".join("(%r, lambda: %s)" % c for c in cases)
    return run_cases(body, refuse)[0]


def refused_outcomes(test, cases, refuse):
    """Runs `cases` (code of a list of (name, action) pairs, `c` standing for
    kavrin.email.clients) in a fresh process whose stand-in refuses the
    entries of `refuse`; {name: "ok" or "<exception type>|<message>|<cause>"}."""
    return run_cases("import kavrin.email as email\nc = email.clients\nreport(%s)\n" % cases, refuse)[0]


def run_logged(code, refuse=None):
    """Runs `code` in a new interpreter whose stand-in logs to a file (and
    refuses the entries `refuse`): its Result and the log's lines."""
    fd, log = tempfile.mkstemp(prefix="kavrin-run-", suffix=".log")
    os.close(fd)
    try:
        result = run_python(code, env=clean_env(KAVRIN_STANDIN_LOG=log, KAVRIN_STANDIN_REFUSE=refuse))
        with open(log) as f:
            return result, f.read().splitlines()
    finally:
        os.unlink(log)


# ---- the bindings' stand-in controls, and what the binding tests share ------------------

def lazy_entry(cls, name, restype, *argtypes):
    """assembly_entry(cls, name, ...), made at its first call (so that
    importing these helpers loads no runtime)."""
    made = []

    def call(*args):
        if not made:
            made.append(assembly_entry(cls, name, restype, *argtypes))
        return made[0](*args)
    return call


BINDINGS = "Kavrin.WrpGen.Testing.Bindings"
_script_result = lazy_entry(BINDINGS, "ScriptResult", None, ctypes.c_char_p, ctypes.c_char_p)
clear_results = lazy_entry(BINDINGS, "ClearResults", None)
_write_new = lazy_entry(BINDINGS, "WriteNew", ctypes.py_object, ctypes.c_char_p)
# a boxed value of a .NET enumeration (full name, value), as a handle
enum_box = lazy_entry("Kavrin.WrpGen.Testing.EnumBoxes", "Box", ctypes.c_void_p, ctypes.c_char_p, ctypes.c_longlong)

CAST_METHODS = ["get_type", "_type_of", "_cast_to", "_cast_from", "_reinterpret_obj", "_cast_as", "_is_assignable"]
# an enumeration's eight built-ins, in their order
BUILTINS = ["_type_of", "_cast_to", "_cast_from", "_reinterpret_obj", "_as_uni_enum", "_cast_as",
            "_is_assignable", "get_type"]
# a class's five cast entries on its interop class
CLASS_CASTS = ["btp_TypeOf", "btp_CastTo", "btp_ReInterpretObj", "btp_CastAs", "btp_IsAssignable"]
NO_CONSTRUCTOR = "type has no available constructor"
PROXY_ERROR = "Proxy error(System.InvalidOperationException): scripted failure"
MISSING = ("While initializing the host for the '%s (Assembly=WrpInterop.Kavrin.Email)' type, "
           "an error occurred - Method '%s' not found (error=%d)")
REFUSED_STATUS = -2146233069
REFERENCED = "one or more refereced type is not initialized"
NS = "WrpNs_Kavrin.WrpNs_Email."


def write_new(dotnet_name):
    """A new .NET object of that type, handed to Python by .NET (wrapped by
    its run-time type through the registry)."""
    return _write_new(dotnet_name.encode())


def script(entry, value):
    _script_result(entry.encode(), value.encode())


_object_converters = []


def to_object(handle):
    """A .NET handle as the object that kavrin.morrow's Object converter
    takes back (slot 1 of its capsule)."""
    if not _object_converters:
        get = ctypes.pythonapi.PyCapsule_GetPointer
        get.restype, get.argtypes = ctypes.c_void_p, [ctypes.py_object, ctypes.c_char_p]
        name = b"kavrin.morrow._C_APIT_Object"
        table = ctypes.cast(get(sys.modules["kavrin.morrow"]._C_APIT_Object, name), ctypes.POINTER(ctypes.c_void_p))
        _object_converters.append(ctypes.PYFUNCTYPE(ctypes.py_object, ctypes.c_void_p)(table[1]))
    return _object_converters[0](handle)


def handle_of(wrapper):
    """The .NET handle that a wrapper holds (the word after the object header)."""
    return ctypes.c_void_p.from_address(id(wrapper) + object.__basicsize__).value


def entries(*classes):
    """The call log's lines of the interop classes `classes`."""
    return [line for line in call_log() if line.split(".", 1)[0] in classes]


def lines(interop_class, *calls):
    return ["%s.%s" % (interop_class, c) for c in calls]


def ticks(naive):
    """A naive datetime as the ticks of a .NET DateTime."""
    return (naive - datetime.datetime(1, 1, 1)) // datetime.timedelta(microseconds=1) * 10


def missing(name, pos):
    """The argument parser's message for a required argument not given."""
    if sys.version_info < (3, 7):
        return "Required argument '%s' (pos %d) not found" % (name, pos)
    return "function missing required argument '%s' (pos %d)" % (name, pos)


def at_most(n, given):
    return "function takes at most %d argument%s (%d given)" % (n, "" if n == 1 else "s", given)


def own_names(cls):
    """The members in the type's own dictionary, markers left out."""
    return [n for n in vars(cls) if (not n.startswith("__") or n in ("__enter__", "__exit__"))
            and not n.startswith("_kavrin") and n not in ("_additional_interfaces", "_implicit_interfaces")]


def marker_names(cls):
    own = vars(cls)
    if "_additional_interfaces" not in own:
        return None
    assert own["_implicit_interfaces"] == own["_additional_interfaces"]
    return sorted(t.__name__ for t in own["_additional_interfaces"])


def assert_enumerations(test, module, enums):
    """Each enumeration of `enums` [(name, base, interop class, [(NAME,
    value), ...])]: its class in `module`, members in order, markers,
    built-ins, and the two type built-ins reaching its interop class."""
    for name, base, interop, members in enums:
        with test.subTest(name):
            cls = getattr(module, name)
            test.assertIsInstance(cls, enum.EnumMeta)
            test.assertEqual(cls.__bases__, (base,))
            test.assertEqual((cls.__name__, cls.__module__), (name, module.__name__))
            test.assertEqual([(n, int(m)) for n, m in cls.__members__.items()], members)
            own = vars(cls)
            test.assertIs(own["_kavrin_clr_castable_obj"], Ellipsis)
            test.assertNotIn("_kavrin_clr_host", own)
            test.assertEqual([k for k in own if k in BUILTINS], BUILTINS)
            clear_call_log()
            last, value = members[-1]
            test.assertEqual(cls._type_of().kind, "Type")
            test.assertEqual(cls.__members__[last].get_type().kind, "Type")
            test.assertEqual(call_log(), ["%s.btp_TypeOf()" % interop, "%s.btp_GetType(%d)" % (interop, value)])


def collection_markers():
    """The interface markers of a collection class."""
    import kavrin.email
    interop = kavrin.email._wrpgen._interop
    return {interop._IterableWrapper, interop._IListWrapper, interop._IColWrapper}


WHEN = datetime.datetime(2024, 3, 1, 9, 30)
LATER = datetime.datetime(2024, 3, 1, 10, 45)


def shown(value):
    """A DateTime argument as the call log shows it."""
    return "DateTime(%d,Unspecified)" % ticks(value)


def _live_handles():
    import kavrin._probe as probe
    return probe.live_handles()


class BindingTestCase(unittest.TestCase):
    def setUp(self):
        clear_faults()
        clear_results()
        gc.collect()
        self.live = _live_handles()
        clear_call_log()

    def tearDown(self):
        clear_faults()
        clear_results()

    def assertHandlesBack(self):
        gc.collect()
        self.assertEqual(_live_handles(), self.live)

    def assertWrapperShape(self, cls, module, base, markers, dotnet=None):
        """A wrapper type's place and Python base, its host and castable
        markers and cast built-ins, its interface markers (None: no marker
        attributes; otherwise both sets equal `markers`), that it cannot be
        subclassed and, given its .NET full name, that a .NET object of that
        name comes back as exactly this type, shown by that name."""
        own = vars(cls)
        self.assertEqual(cls.__module__, module)
        self.assertEqual(cls.__bases__, (base or object,))
        self.assertIsNone(own["_kavrin_clr_host"])
        self.assertIsNone(own["_kavrin_clr_castable_obj"])
        for cast in CAST_METHODS:
            self.assertIn(cast, own)
        for marker in ("_additional_interfaces", "_implicit_interfaces"):
            if markers is None:
                self.assertNotIn(marker, own)
            else:
                self.assertEqual(own[marker], markers)
        with self.assertRaises(TypeError):
            type("Derived", (cls,), {})
        if dotnet is not None:
            obj = write_new(dotnet)
            self.assertIs(type(obj), cls)
            self.assertEqual(repr(obj), dotnet)


# ---- the clients' equipment ----------------------------------------------------------------

EMAIL = "WrpCs_EmailCli_9BD3F3DE"
GOOGLE = "WrpCs_Google_068E1BFB"
CONNECTION = "new:Kavrin.WrpGen.Testing.UnregisteredConnection"


def client():
    """An object of a class derived from EmailClient."""
    import kavrin.email
    return kavrin.email.clients.smtp.SmtpClient()


def connection():
    """An IConnection of a run-time type that has no Python type."""
    script(EMAIL + ".call_000_CreateConnection", CONNECTION)
    return client().create_connection()


def token_provider():
    import kavrin.email
    script(GOOGLE + ".call_000_GetInstance", "new")
    return kavrin.email.clients.TokenProvider.Google.get_instance("id", "secret", "refresh")


class Dispatch(BindingTestCase):
    def assertCalls(self, call, cases):
        """cases: (args, kwargs, the call .NET receives, or the list of its calls)."""
        for number, (args, kwargs, lines) in enumerate(cases):
            with self.subTest(case=number):   # (a subtest keeps its parameters alive)
                clear_call_log()
                call(*args, **kwargs)
                self.assertEqual(call_log(), lines if isinstance(lines, list) else [lines])

    def assertFixedReinterpret(self, interfaces, obj):
        """An interface's _reinterpret_obj raises for every argument."""
        shown = type(obj).__module__ + "." + type(obj).__name__
        for cls in interfaces:
            with self.assertRaises(TypeError) as cm:
                cls._reinterpret_obj(obj)
            self.assertEqual(str(cm.exception), "cannot convert from  '%s' to '%s.%s'"
                             % (shown, cls.__module__, cls.__name__))

    def assertDisposes(self, obj, line):
        """A with block disposes the .NET object (the stand-in logs the line)."""
        clear_call_log()
        with obj as entered:
            self.assertIs(entered, obj)
        self.assertEqual(call_log(), [line])

    def assertNoAttempt(self, call, args, messages, kwargs=None):
        clear_call_log()
        with self.assertRaises(TypeError) as cm:
            call(*args, **(kwargs or {}))
        self.assertEqual(cm.exception.args, (messages,))
        self.assertEqual(call_log(), [])

    def no_attempt(self, call, args, kwargs=None):
        """The list of messages of a call that no attempt binds; nothing
        reaches .NET."""
        clear_call_log()
        with self.assertRaises(TypeError) as cm:
            call(*args, **(kwargs or {}))
        self.assertEqual(call_log(), [])
        return cm.exception.args[0]


# ---- the calendar tables ----------------------------------------------------------------

LIST_METHODS = ["extend", "insert", "pop", "index", "count", "sort", "reverse", "copy", "append", "remove", "clear",
                "contains"]
MARKERS = ("_additional_interfaces", "_implicit_interfaces", "_kavrin_clr_host", "_kavrin_clr_castable_obj")


def table_order(members):
    """The members with "list" standing for the list methods and "*" for
    get_type and the cast methods."""
    out = []
    for m in members:
        out += LIST_METHODS if m == "list" else CAST_METHODS if m == "*" else [m]
    return out


def table_members(cls):
    return [n for n in vars(cls) if n not in MARKERS and (not n.startswith("__") or n in ("__enter__", "__exit__"))]


class CalendarTestCase(BindingTestCase):
    """Assertions shared by the calendar and recurrence tests."""

    def assertShape(self, module, cls, markers, base, members, statics=()):
        """The type's place, base, markers, its own members in table order
        and that it cannot be subclassed."""
        import kavrin.email
        own = vars(cls)
        self.assertEqual(cls.__module__ + "." + cls.__name__, module.__name__ + "." + cls.__name__)
        self.assertIs(cls.__base__, getattr(module, base) if base else object)
        self.assertIsNone(own["_kavrin_clr_host"])
        self.assertIsNone(own["_kavrin_clr_castable_obj"])
        for marker in ("_additional_interfaces", "_implicit_interfaces"):
            if markers is None:
                self.assertNotIn(marker, own)
            else:
                self.assertEqual(set(own[marker]), markers)
        self.assertEqual(table_members(cls), table_order(members) + list(statics))
        for static in statics:
            self.assertIs(type(own[static]), kavrin.email._FieldDescrType)
        with self.assertRaises(TypeError):
            type("Derived", (cls,), {})

    def assertEnumeration(self, module, cls, base, interop, members, dotnet):
        """Base, place, members in order, markers, the eight built-ins in
        their order reaching the interop class, and no registration."""
        self.assertEqual(cls.__bases__, (base,))
        self.assertEqual(cls.__module__, module.__name__)
        self.assertEqual([(n, int(m)) for n, m in cls.__members__.items()], members)
        own = vars(cls)
        self.assertIs(own["_kavrin_clr_castable_obj"], Ellipsis)
        self.assertNotIn("_kavrin_clr_host", own)
        self.assertEqual([k for k in own if k in BUILTINS], BUILTINS)
        clear_call_log()
        first, value = members[0]
        self.assertEqual(cls._type_of().kind, "Type")
        self.assertEqual(cls.__members__[first].get_type().kind, "Type")
        self.assertEqual(cls.__members__[first]._as_uni_enum().kind, "Enum")
        self.assertEqual(call_log(), ["%s.btp_TypeOf()" % interop, "%s.btp_GetType(%d)" % (interop, value),
                                      "%s.btp_AsUniEnum(%d)" % (interop, value)])
        with self.assertRaises(TypeError) as cm:
            write_new(dotnet)
        self.assertEqual(str(cm.exception), "unknown wrapper type")

    def assertAttempts(self, call, interop, cases, result_type=None):
        """Each (args, kwargs, line) case binds the attempt whose entry of
        the interop class logs that line, and nothing else is called there."""
        for args, kwargs, line in cases:
            with self.subTest(line=line):
                clear_call_log()
                result = call(*args, **kwargs)
                if result_type is not None:
                    self.assertIs(type(result), result_type)
                self.assertEqual(entries(interop), [interop + "." + line])


# ---- samples ------------------------------------------------------------------------------

def sample(kind=0, id=0, scripted=None):
    """A wrapper of a new sample; scripted = (hash, tostring_mode)."""
    import kavrin._probe as probe
    T = probe.object_types()
    types = {0: T["SampleBase"], 1: T["SampleDerived"], 2: T["SampleValue"], 4: T["SampleNested"]}
    handle = probe.new_sample(kind, id)
    if scripted is not None:
        probe.script(handle, *scripted)
    return probe.wrap(handle, types.get(kind, T["SampleProtocol"]))


# The system element types' generic collections of
# Kavrin.WrpGen.Testing.GenericArrays (probe.new_generic(kind, items)).
GENERIC_STRINGS = ["b", "a", None, "c"]
# name -> (.NET kind, type name, items, Python form of an item, a value absent from the items)
GENERIC_KINDS = {
    "string array": (0, "_ArrayWrapper_CBE911FC", GENERIC_STRINGS, lambda v: v, "z"),
    "bytes array": (1, "_ArrayWrapper_292EBAD0", ["b", "a", None, "c"],
                    lambda v: None if v is None else bytearray(v.encode("latin-1")), b"z"),
    "string list": (6, "_ListWrapper_CBE911FC", GENERIC_STRINGS, lambda v: v, "z"),
    "string rocol": (7, "_ReadOnlyColWrapper_CBE911FC", GENERIC_STRINGS, lambda v: v, "z"),
}


def make_generic(kind, items=None):
    """A wrapper of a new .NET collection of that GENERIC_KINDS kind holding
    `items` (its default items when None)."""
    import kavrin._probe as probe
    dotnet, name, default, _, _ = GENERIC_KINDS[kind]
    return probe.wrap_collection(probe.new_generic(dotnet, list(default if items is None else items)),
                                 probe.generic_array_types()[name])


# The library elements' .NET collections: New(element type, item type,
# items, shape) with the shapes a List<T>, its enumerator and a T[].
_new_collection = lazy_entry("Kavrin.WrpGen.Testing.LibraryElements", "New", ctypes.c_void_p, ctypes.c_char_p,
                             ctypes.c_char_p, ctypes.c_char_p, ctypes.c_int)
LIST, ENUMERATOR, ARRAY = 0, 1, 2
DAY = b"Kavrin.Email.Calendar.Recurrences.CalendarDay"


def new(element, spec, shape, item=None):
    return _new_collection(element, item, spec.encode(), shape)
