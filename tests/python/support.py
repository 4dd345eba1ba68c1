"""Helpers shared by the Python tests.

Tests that need a fresh process (start-up, hosting, failure paths) run the
same interpreter in a subprocess with the environment of the build/bin
launcher, adjusted per case.
"""
import ctypes
import enum
import gc
import os
import subprocess
import sys
import tempfile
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


# A case script's head: outcome(action) as "<type>|<message>|<cause>" (or
# "ok"), report(cases) one "CASE|<name>|<outcome>" line per (name, action).
CASES_HEAD = r'''
import sys
sys.path.insert(0, %r)

def outcome(action):
    try:
        action()
    except Exception as e:
        return "%%s|%%s|%%s" %% (type(e).__name__, e, e.__cause__)
    return "ok"

def report(cases):
    for name, action in cases:
        print("CASE|%%s|%%s" %% (name, outcome(action)))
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
