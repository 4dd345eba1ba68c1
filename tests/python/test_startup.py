"""Start-up of `import kavrin.email`: hosting the .NET runtime, binding the
exchange and object hosts, and every way the start can fail. Each case runs
in its own interpreter process."""
import os
import shutil
import tempfile
import unittest

import support
from support import clean_env, run_python

IMPORT_ERROR = "One or more errors occurred while loading the module 'kavrin.email' (%d)"
MISSING_METHOD = ("While initializing the host for the '%s (Assembly=WrpInterop.Kavrin.Email)' type, "
                  "an error occurred - Method '%s' not found (error=%d)")
EXCHANGE = "Kavrin.WrpGen.Interop.ExchangeHost"
OBJECT = "Kavrin.WrpGen.Interop.ObjectHost"
COR_E_MISSINGMETHOD = -2146233069

EXCHANGE_BINDING_ORDER = [
    "GetTypeName", "SetExceptionCallback", "SetCatchAndClearErrorCallback", "SetU16StrBuilderCallback",
    "SetPyUnraisableStrBuilderCallback", "SetPyStrBuilderCallback", "SetPyBytesBuilderCallback",
    "SetPyObjApiCallbacks", "SetPyStaticCallbacks", "SetPyGenericCallbacks", "FreePendingArgs",
    "FreeInstance", "FreeInstance", "InitServices", "BoxStcTarget",
]
OBJECT_BINDING_ORDER = [
    "ToStringOfObj", "ToStringOfStc", "GetHashOfObj", "GetHashOfStc", "IsEqualsOfObj", "IsEqualsOfStc",
    "IsTypeOf", "GetTypeName", "GetObjType", "GetStcType", "Dispose",
]

# Imports the module twice (a second attempt after a failure must fail
# cleanly too) and prints the outcome: the ImportError, its cause, and that
# the interpreter is still alive.
REPORT_IMPORT = r"""
import sys
for attempt in (1, 2):
    try:
        import kavrin.email as m
    except ImportError as e:
        c = e.__cause__
        print("ERR%d|%s|%s|%s|%s" % (attempt, e, type(c).__name__, c, c is e.__context__))
    else:
        print("OK%d|%s" % (attempt, m.VERSION))
print("alive")
"""


APP_PATHS = os.path.join(support.ASSEMBLY_BASE, "kavrin") + ":" + support.NETCORE_DIR


def opening_trace(found_loaded):
    """The trace lines of a start up to the host library's load."""
    return [
        "CLR host tracing enabled",
        "Initializing .NET Core host...",
        "NETCORE_DIR: '%s'" % support.NETCORE_DIR,
        "PRODUCT_ASSEMBLY_DIR: '%s'" % APP_PATHS,
        "Loading: '%s'" % support.HOST_LIBRARY,
        "Try get module...",
        "Using existed module..." if found_loaded else "No existed module...",
        "wrap dll loaded",
    ]


class LoggedRun(object):
    """A subprocess run with the host library's request log switched on."""

    def __init__(self, code, **env):
        fd, self.log_path = tempfile.mkstemp(prefix="kavrin-host-log-")
        os.close(fd)
        env.setdefault("KAVRIN_STANDIN_LOG", self.log_path)
        self.result = run_python(code, env=clean_env(**env))
        with open(self.log_path) as f:
            self.log = [line.rstrip("\n") for line in f]
        os.unlink(self.log_path)

    def delegates(self, cls):
        """(method, status) of each create-delegate request for `cls`, in order."""
        out = []
        for line in self.log:
            parts = line.split(" ")
            if parts[0] == "create_delegate" and parts[2] == cls:
                out.append((parts[3], int(parts[5])))
        return out

    def lines(self, kind):
        return [line for line in self.log if line.split(" ")[0] == kind]


def attempts(result):
    return [line.split("|") for line in result.stdout.splitlines() if line.startswith(("ERR", "OK"))]


class SuccessfulStart(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.started = LoggedRun(REPORT_IMPORT)

    def test_imports_twice_and_keeps_running(self):
        self.assertEqual(self.started.result.returncode, 0, self.started.result)
        self.assertEqual(attempts(self.started.result), [["OK1", "23.2.1.0"], ["OK2", "23.2.1.0"]])

    def test_runtime_loaded_once_and_domain_created_with_five_properties(self):
        log = self.started.log
        self.assertEqual(self.started.lines("load"), ["load " + os.path.join(support.NETCORE_DIR, "libcoreclr.so")])
        init = [i for i, line in enumerate(log) if line.startswith("initialize ")]
        self.assertEqual(len(init), 1)
        self.assertTrue(log[init[0]].endswith(" domain=KavrinCLRHostDomain"), log[init[0]])
        paths = os.path.join(support.ASSEMBLY_BASE, "kavrin") + ":" + support.NETCORE_DIR
        self.assertEqual(log[init[0] + 1:init[0] + 6], [
            "property TRUSTED_PLATFORM_ASSEMBLIES=",
            "property APP_PATHS=" + paths,
            "property APP_NI_PATHS=" + paths,
            "property NATIVE_DLL_SEARCH_DIRECTORIES=" + paths,
            "property AppDomainCompatSwitch=UseLatestBehaviorWhenTFMNotSpecified",
        ])

    def test_hosts_bound_in_fixed_order(self):
        self.assertEqual(self.started.delegates(EXCHANGE), [(m, 0) for m in EXCHANGE_BINDING_ORDER])
        self.assertEqual(self.started.delegates(OBJECT), [(m, 0) for m in OBJECT_BINDING_ORDER])
        # the object host is bound after the exchange host
        order = [line.split(" ")[2] for line in self.started.lines("create_delegate")]
        self.assertEqual(order, [EXCHANGE] * 15 + [OBJECT] * 11)

    def test_owner_shuts_down_at_exit(self):
        self.assertEqual(len(self.started.lines("shutdown")), 1)
        self.assertEqual(self.started.log[-1].split(" ")[0], "shutdown")


# A daemon thread inside .NET calls while the main thread returns: the
# interpreter ends it at exit by unwinding its stack through the module's
# frames. (One thread: with several, Python 3.10's own finalisation lets a
# late daemon thread touch the freed interpreter now and then.)
DAEMON_AT_EXIT = r"""
import io, threading, time
from kavrin.email import MailMessage

def run():
    while True:
        MailMessage().save(io.BytesIO())

threading.Thread(target=run, daemon=True).start()
time.sleep(0.2)
print("returning")
"""


class ExitWithDaemonThreads(unittest.TestCase):
    # Not under the sanitizers: when the daemon thread ends, the .NET runtime
    # frees the thread's alternate signal stack, which the sanitizer's
    # sigaltstack interceptor reports as a bad free, and the process now and
    # then faults at exit (never in over a hundred runs without them, on 3.6,
    # 3.10 and 3.11).
    @unittest.skipIf("libasan" in os.environ.get("LD_PRELOAD", ""), "faults at exit under the preloaded sanitizers")
    def test_daemon_thread_inside_dotnet_at_exit(self):
        for attempt in range(8):
            result = run_python(DAEMON_AT_EXIT)
            self.assertEqual((result.returncode, result.stdout), (0, "returning\n"), result)
            self.assertNotIn("exception not rethrown", result.stderr)


# A child made by fork() uses the module and leaves with sys.exit(0); the
# parent waits for its exit status for a bounded time.
FORKED_CHILD = r"""
import os, sys, time
import kavrin.email as email
pid = os.fork()
if pid == 0:
    message = email.MailMessage()
    message.subject = "in the child"
    sys.exit(0 if message.subject == "in the child" else 3)
deadline = time.time() + 20
while time.time() < deadline:
    done, status = os.waitpid(pid, os.WNOHANG)
    if done:
        print("child", os.WEXITSTATUS(status) if os.WIFEXITED(status) else -os.WTERMSIG(status))
        break
    time.sleep(0.05)
else:
    os.kill(pid, 9)
    os.waitpid(pid, 0)
    print("child hangs")
"""


class ForkedChild(unittest.TestCase):
    # Only the process that started the runtime shuts it down at exit; the
    # child, which has none of the runtime's threads, exits at once.
    def test_child_exits_and_only_the_parent_shuts_down(self):
        run = LoggedRun(FORKED_CHILD)
        self.assertEqual((run.result.returncode, run.result.stdout), (0, "child 0\n"), run.result)
        self.assertEqual(len(run.lines("shutdown")), 1, run.log)


class FailedStart(unittest.TestCase):
    """Each row: the environment of the case, the expected code, the type of
    the chained cause and its text."""

    def check(self, env, code, cause_type, cause_text, run=None):
        run = run or LoggedRun(REPORT_IMPORT, **env)
        self.assertEqual(run.result.returncode, 0, run.result)
        self.assertIn("alive", run.result.stdout, run.result)
        got = attempts(run.result)
        self.assertEqual(len(got), 2, run.result)
        for attempt in got:
            self.assertTrue(attempt[0].startswith("ERR"), run.result)
            self.assertEqual(attempt[1], IMPORT_ERROR % code)
            self.assertEqual(attempt[4], "True")  # cause is also the context
        self.assertEqual(got[0][2], cause_type)
        self.assertEqual(got[0][3], cause_text)
        return run, got

    def test_host_start_failures(self):
        absent = support.make_runtime_folder(None)
        self.addCleanup(shutil.rmtree, absent)
        cases = [
            ("host library absent", {support.NETCORE_VAR: absent}, "RuntimeError", "DynamicLibrary::load"),
            ("runtime not loadable", {"KAVRIN_STANDIN_LOAD_FAIL": "1"}, "RuntimeError", "init pellastrine"),
            ("domain not created", {"KAVRIN_STANDIN_INIT_STATUS": str(COR_E_MISSINGMETHOD)},
             "RuntimeError", "coreclr_initialize failed - status:0x80131513"),
            ("domain not created, positive status", {"KAVRIN_STANDIN_INIT_STATUS": "5"},
             "RuntimeError", "coreclr_initialize failed - status:0x5"),
        ]
        for name, env, cause_type, text in cases:
            with self.subTest(name):
                run, got = self.check(env, -1007, cause_type, text)
                # nothing of the interop assembly was asked for
                self.assertEqual(run.lines("create_delegate"), [])

    def test_missing_exports(self):
        for export in ("pellastrine_load", "pellastrine_initialize", "pellastrine_create_delegate",
                       "pellastrine_shutdown", "pellastrine_is_domain_initialized"):
            with self.subTest(export):
                lib = os.path.join(support.VARIANTS_DIR, "no_" + export, "libkavrin.embed.pellastrine.so")
                base = support.make_runtime_folder(lib)
                self.addCleanup(shutil.rmtree, base)
                run, got = self.check({support.NETCORE_VAR: base}, -1007, "RuntimeError", "No such symbol: " + export)
                self.assertEqual(run.lines("initialize"), [])

    def test_exchange_host_entry_refused(self):
        refused = "%s::SetPyObjApiCallbacks=%d" % (EXCHANGE, COR_E_MISSINGMETHOD)
        run, got = self.check({"KAVRIN_STANDIN_REFUSE": refused}, -1007, "TypeError",
                              MISSING_METHOD % (EXCHANGE, "SetPyObjApiCallbacks", COR_E_MISSINGMETHOD))
        first = run.delegates(EXCHANGE)[:8]
        self.assertEqual(first[-1], ("SetPyObjApiCallbacks", COR_E_MISSINGMETHOD))
        self.assertEqual(run.delegates(OBJECT), [])

    def test_unraisable_builder_is_bound_before_str_builder(self):
        refused = "%s::SetPyStrBuilderCallback=-7;%s::SetPyUnraisableStrBuilderCallback=-8" % (EXCHANGE, EXCHANGE)
        self.check({"KAVRIN_STANDIN_REFUSE": refused}, -1007, "TypeError",
                   MISSING_METHOD % (EXCHANGE, "SetPyUnraisableStrBuilderCallback", -8))

    def test_object_host_entry_refused(self):
        refused = "%s::GetObjType=-3" % OBJECT
        run, got = self.check({"KAVRIN_STANDIN_REFUSE": refused}, -1007, "TypeError",
                              MISSING_METHOD % (OBJECT, "GetObjType", -3))
        # the exchange host was bound in full before the object host
        self.assertEqual(len(run.delegates(EXCHANGE)), 15 * 2)

    def test_entry_absent_from_the_assembly(self):
        variant = os.path.join(support.VARIANTS_DIR, "assembly_no_dispose")
        run, got = self.check({support.ASSEMBLY_VAR: variant}, -1007, "TypeError",
                              MISSING_METHOD % (OBJECT, "Dispose", COR_E_MISSINGMETHOD))
        self.assertEqual(run.delegates(OBJECT)[-1], ("Dispose", COR_E_MISSINGMETHOD))


GUEST = r"""
import ctypes, os, sys
lib = ctypes.CDLL(os.environ["GUEST_LIB"], mode=ctypes.RTLD_GLOBAL)
assert lib.pellastrine_load(os.environ["GUEST_CORECLR"].encode()) != 0
keys = [b"TRUSTED_PLATFORM_ASSEMBLIES", b"APP_PATHS", b"APP_NI_PATHS", b"NATIVE_DLL_SEARCH_DIRECTORIES",
        b"AppDomainCompatSwitch"]
paths = os.environ["GUEST_PATHS"].encode()
values = [b"", paths, paths, paths, b"UseLatestBehaviorWhenTFMNotSpecified"]
arr = ctypes.c_char_p * 5
status = lib.pellastrine_initialize(os.path.realpath(sys.executable).encode(), b"GuestDomain", 5, arr(*keys), arr(*values))
assert status == 0, status
import kavrin.email
print("VERSION", kavrin.email.VERSION)
"""


class GuestStart(unittest.TestCase):
    def test_joins_a_runtime_started_before_the_import(self):
        paths = os.path.join(support.ASSEMBLY_BASE, "kavrin") + ":" + support.NETCORE_DIR
        run = LoggedRun(GUEST, COREHOST_TRACE="1", GUEST_LIB=support.HOST_LIBRARY,
                        GUEST_CORECLR=os.path.join(support.NETCORE_DIR, "libcoreclr.so"), GUEST_PATHS=paths)
        self.assertEqual(run.result.returncode, 0, run.result)
        self.assertIn("VERSION 23.2.1.0", run.result.stdout)
        # only the guest's own load and initialisation; no shutdown at exit
        self.assertEqual(len(run.lines("load")), 1)
        inits = run.lines("initialize")
        self.assertEqual(len(inits), 1)
        self.assertIn("domain=GuestDomain", inits[0])
        self.assertEqual(run.lines("shutdown"), [])
        self.assertEqual(len(run.lines("is_domain_initialized")), 1)
        self.assertEqual(len(run.delegates(EXCHANGE)), 15)
        trace = [line for line in run.result.stdout.split("\r\n") if line and not line.startswith("VERSION")]
        self.assertEqual(trace, opening_trace(found_loaded=True) + [".NET Core host ready."])


class Tracing(unittest.TestCase):
    def trace_lines(self, value, code="import kavrin.email"):
        result = run_python(code, env=clean_env(COREHOST_TRACE=value))
        self.assertEqual(result.returncode, 0, result)
        return result.stdout

    def test_owner_trace_at_start_and_exit(self):
        out = self.trace_lines("1")
        self.assertTrue(out.endswith("\r\n"), repr(out))
        paths = APP_PATHS
        self.assertEqual(out.split("\r\n")[:-1], opening_trace(found_loaded=False) + [
            "Loading2: '%s'" % os.path.join(support.NETCORE_DIR, "libcoreclr.so"),
            ".NET Core host ready.",
            "Creating default AppDomain...",
            "APP_PATH: '%s'" % paths,
            "APP_NI_PATHS: '%s'" % paths,
            "NATIVE_DLL_SEARCH_DIRECTORIES: '%s'" % paths,
            "Default AppDomain ready.",
            "Shutdowning .NET Core host...",
            ".NET Core host is down: 0",
        ])

    def test_switch(self):
        for value, on in [("", False), ("0", False), ("-1", False), ("x1", False), (" 2", True), ("3abc", True)]:
            with self.subTest(value=value):
                out = self.trace_lines(value)
                self.assertEqual(out.startswith("CLR host tracing enabled\r\n"), on, repr(out))
                if not on:
                    self.assertEqual(out, "")

    def test_failed_load_trace_stops_at_the_failure(self):
        absent = support.make_runtime_folder(None)
        self.addCleanup(shutil.rmtree, absent)
        result = run_python("import kavrin.email", env=clean_env(COREHOST_TRACE="1", **{support.NETCORE_VAR: absent}))
        lines = result.stdout.split("\r\n")
        lib = os.path.join(absent, "netcore2.0", "libkavrin.embed.pellastrine.so")
        # the folder without the host library is not chosen: the executable's folder is
        self.assertIn("No module...", lines)
        self.assertEqual(lines[-2], "No: '%s'" % lines[4][len("Loading: '"):-1])
        self.assertNotIn(lib, result.stdout)


class FolderChoice(unittest.TestCase):
    def test_unset_or_empty_runtime_variable_uses_the_executable_folder(self):
        code = "import sys, os; print(os.path.dirname(os.path.realpath(sys.executable)))"
        exe_dir = run_python(code).stdout.strip()
        for value in (None, ""):
            with self.subTest(value=value):
                result = run_python("import kavrin.email", env=clean_env(
                    COREHOST_TRACE="1", **{support.NETCORE_VAR: value}))
                self.assertIn("NETCORE_DIR: '%s'\r\n" % exe_dir, result.stdout)
                self.assertIn(IMPORT_ERROR % -1007, result.stderr)

    def test_newest_runtime_folder_holding_the_library_wins(self):
        base = support.make_runtime_folder(support.HOST_LIBRARY, name="netcore10.0")
        self.addCleanup(shutil.rmtree, base)
        os.mkdir(os.path.join(base, "netcore11.0"))        # no host library: skipped
        os.symlink(os.path.join(base, "netcore10.0"), os.path.join(base, "netcore12.0"))  # a link: refused
        result = run_python("import kavrin.email; print(kavrin.email.VERSION)",
                            env=clean_env(COREHOST_TRACE="1", **{support.NETCORE_VAR: base}))
        self.assertIn("23.2.1.0", result.stdout, result)
        self.assertIn("NETCORE_DIR: '%s'\r\n" % os.path.join(base, "netcore10.0"), result.stdout)


if __name__ == "__main__":
    unittest.main()
