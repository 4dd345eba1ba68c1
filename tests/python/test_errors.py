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
            # the message cannot be made into a str (lone surrogate): .NET
            # hands null, shown as <unknown>; the decoding error is replaced
            ["RuntimeError", "Proxy error(System.InvalidOperationException): <unknown>", False],
        ])


if __name__ == "__main__":
    unittest.main()
