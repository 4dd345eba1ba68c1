""".NET exceptions raised in Python through the exception callback."""
import json
import os
import unittest

import support
from support import clean_env, run_python

# Throws .NET exceptions of the test controls' kinds through the interop
# assembly and prints what Python sees: [type, message, has context].
THROW = r"""
import ctypes, json, os
import kavrin.email
lib = ctypes.CDLL(os.environ["HOST_LIB"])
fn = ctypes.c_void_p()
status = lib.pellastrine_create_delegate(b"WrpInterop.Kavrin.Email", b"Kavrin.WrpGen.Testing.Control",
                                         b"Throw", ctypes.byref(fn))
assert status == 0, status
throw = ctypes.PYFUNCTYPE(None, ctypes.c_int)(fn.value)
out = []
for kind in (0, 4, 5):
    try:
        throw(kind)
    except BaseException as e:
        out.append([type(e).__name__, str(e), e.__context__ is not None])
    else:
        out.append(None)
print(json.dumps(out))
"""


@unittest.skipUnless(os.path.exists(os.path.join(support.SOURCE_DIR, "email")), "no kavrin.email")
class ClrExceptionCallback(unittest.TestCase):
    def test_dotnet_exceptions_become_runtime_errors(self):
        result = run_python(THROW, env=clean_env(HOST_LIB=support.HOST_LIBRARY))
        self.assertEqual(result.returncode, 0, result)
        out = json.loads(result.stdout.strip().splitlines()[-1])
        self.assertEqual(out, [
            ["RuntimeError", "Proxy error(System.InvalidOperationException): scripted failure", False],
            ["RuntimeError", "Proxy error(Kavrin.WrpGen.Testing.ScriptedException): scripted failure", False],
            # a lone surrogate in the message stays as it is
            ["RuntimeError", "Proxy error(System.InvalidOperationException): bad \ud800 text", False],
        ])


if __name__ == "__main__":
    unittest.main()


class CatchAndClear(unittest.TestCase):
    """.NET taking a pending Python error as text (a Python callback that
    .NET called has failed)."""

    @classmethod
    def setUpClass(cls):
        import kavrin._probe
        cls.probe = kavrin._probe

    def raised(self, exc):
        try:
            raise exc
        except BaseException as e:
            return e

    def test_text_of_the_pending_error_and_nothing_left_pending(self):
        import traceback
        no_tb = KeyError("k")
        with_tb = self.raised(ValueError("bad value"))
        for exc, expected in [
            (no_tb, "".join(traceback.format_exception_only(KeyError, no_tb))),
            (with_tb, "".join(traceback.format_exception(ValueError, with_tb, with_tb.__traceback__))),
        ]:
            with self.subTest(type(exc).__name__):
                self.assertEqual(self.probe.catch_and_clear(exc), (expected, False))

    def test_no_pending_error_hands_out_nothing(self):
        self.assertEqual(self.probe.catch_and_clear(None), (None, False))

    def test_falls_back_to_its_own_text_without_the_traceback_module(self):
        import sys
        saved = sys.modules.get("traceback")
        hook = getattr(sys, "unraisablehook", None)
        reported = []
        if hook is not None:
            sys.unraisablehook = lambda u: reported.append(u.exc_type)
        sys.modules["traceback"] = None  # makes `import traceback` fail
        try:
            text, pending = self.probe.catch_and_clear(KeyError("k"))
        finally:
            sys.modules["traceback"] = saved
            if hook is not None:
                sys.unraisablehook = hook
        self.assertEqual((text, pending), ("KeyError: 'k'", False))
        if hook is not None:
            self.assertEqual(len(reported), 1)
            self.assertTrue(issubclass(reported[0], ImportError), reported)

    def test_an_exception_whose_str_fails_still_gives_a_text(self):
        class Unprintable(Exception):
            def __str__(self):
                raise RuntimeError("no text")
        text, pending = self.probe.catch_and_clear(Unprintable())
        self.assertFalse(pending)
        self.assertIn("Unprintable", text)
