"""The module kavrin.email._wrpgen._generic, the table of per-element
callback tables registered at start-up, and generic interop classes with a
missing entry (one interpreter process per case)."""
import ctypes
import os
import tempfile
import unittest

import kavrin.email

import support
from support import REFERENCED, clean_env, run_python

generic = kavrin.email._wrpgen._generic
interop = kavrin.email._wrpgen._interop

MISSING_METHOD = ("While initializing the host for the '%s (Assembly=WrpInterop.Kavrin.Email)' type, "
                  "an error occurred - Method '%s' not found (error=%d)")
ENUMERATOR = "Kavrin.WrpGen.Generic.SiApiEnumerator_%s"
ENUMERABLE = "Kavrin.WrpGen.Generic.SiApiEnumerable_%s"
DISPOSABLE = "Kavrin.WrpGen.Interop.SiApiDisposable"

# The readying order of all 152 types the module can hold; those over element
# types not bound in this build are absent, the others keep this order.
TYPE_ORDER = [
    "_IterableWrapper_B80952C0", "_IColWrapper_C3139974", "_IListWrapper_9F8DCB2C", "_IColWrapper_2DA0B2FA",
    "_IListWrapper_B80952C0", "_IterableWrapper_CBE911FC", "_IterableWrapper_CC81B548", "_IterableWrapper_19DD6FC8",
    "_IListWrapper_CBE911FC", "_ArrayWrapper_CBE911FC", "_IListWrapper_47F42706", "_IListWrapper_F372CE9B",
    "_ListWrapper_813FBDB1", "_ListWrapper_B624088E", "_ArrayWrapper_BC8E0B90", "_ArrayWrapper_E83D3B68",
    "_ListWrapper_CBE911FC", "_ListWrapper_B80952C0", "_IterableWrapper_67CDACFC", "_IterableWrapper_06767309",
    "_ListWrapper_8D47CCFD", "_ListWrapper_74663FA0", "_IterableWrapper_50C011E9", "_IterableWrapper_C6733911",
    "_ListWrapper_A0B3E287", "_ListWrapper_CD2ADAF8", "_ListWrapper_0C54E233", "_ArrayWrapper_1D8DF683",
    "_ListWrapper_734068E4", "_ListWrapper_9EDC79B3", "_ArrayWrapper_87421956", "_ArrayWrapper_F68979BC",
    "_ArrayWrapper_7A61B2BF", "_ArrayWrapper_0CE54B68", "_ListWrapper_557863CB", "_ListWrapper_CE4CA9F7",
    "_ArrayWrapper_E84EBF33", "_ArrayWrapper_FB143832", "_ArrayWrapper_10AF5067", "_ArrayWrapper_E317BA0E",
    "_ArrayWrapper_B3517B98", "_ArrayWrapper_B624088E", "_ArrayWrapper_5889DEF1", "_ArrayWrapper_91518E67",
    "_ArrayWrapper_9DFA7BB7", "_ListWrapper_4B61A1AE", "_ListWrapper_DCAA41E8", "_ArrayWrapper_9CA51CC5",
    "_ArrayWrapper_F1A3EFF1", "_ArrayWrapper_3429DC19", "_ArrayWrapper_FA34FE0D", "_ListWrapper_51A1E615",
    "_ArrayWrapper_7E180FDA", "_ArrayWrapper_292EBAD0", "_IterWrapper_CBE911FC", "_ReadOnlyColWrapper_CBE911FC",
    "_IterWrapper_8DE02FA7", "_IterWrapper_18C5A41C", "_IterWrapper_C23AEBF8", "_IColWrapper_E7C32114",
    "_IColWrapper_D3FB5FFF", "_IterWrapper_3C3B7578", "_IListWrapper_50CC8C2A", "_ListWrapper_9DFA7BB7",
    "_IterWrapper_99E1F27F", "_ArrayWrapper_CD2ADAF8", "_IterWrapper_CD2ADAF8", "_ArrayWrapper_C2048F13",
    "_IterWrapper_51E33234", "_IterWrapper_C7B695E2", "_ArrayWrapper_3F93F448", "_IterWrapper_CF27EED4",
    "_IterWrapper_B80952C0", "_IterWrapper_C3139974", "_IterWrapper_F1A3EFF1", "_IterWrapper_1F1B52A2",
    "_IterWrapper_38CD2127", "_IterWrapper_A4A29720", "_IterWrapper_9F8DCB2C", "_IterWrapper_4509109B",
    "_IterWrapper_B138641D", "_IterWrapper_A6A83014", "_IterWrapper_9B91C09E", "_IterWrapper_BF06BB5A",
    "_IterWrapper_8CEDE2F0", "_IterWrapper_5915E948", "_IterWrapper_ED84393C", "_IterWrapper_0F26D7DD",
    "_IterWrapper_E83D3B68", "_IterWrapper_9DFA7BB7", "_IterWrapper_9526DD05", "_IterWrapper_0511A397",
    "_IterWrapper_69161880", "_IterWrapper_2DA0B2FA", "_IterWrapper_95BB7CF6", "_IterWrapper_D3E42EAD",
    "_IterWrapper_ACF4F42A", "_IterWrapper_147EADCB", "_IterWrapper_97F7A1E4", "_IterWrapper_E2AD3CEF",
    "_IterWrapper_0F9E8401", "_IterWrapper_E0E2070E", "_IterWrapper_160D886F", "_IterWrapper_48AE3CA7",
    "_IterWrapper_0205E559", "_IterWrapper_3BC303E5", "_IterWrapper_67583BB9", "_IterWrapper_CC81B548",
    "_IterWrapper_19DD6FC8", "_IterWrapper_5A85320B", "_IterWrapper_67CDACFC", "_IterWrapper_06767309",
    "_IterWrapper_50C011E9", "_IterWrapper_C6733911", "_IterWrapper_734068E4", "_IterWrapper_9EDC79B3",
    "_IterWrapper_47F42706", "_IterWrapper_F372CE9B", "_IterWrapper_813FBDB1", "_IterWrapper_B624088E",
    "_IterWrapper_BC8E0B90", "_IterWrapper_8D47CCFD", "_IterWrapper_74663FA0", "_IterWrapper_A0B3E287",
    "_IterWrapper_0C54E233", "_IterWrapper_1D8DF683", "_IterWrapper_87421956", "_IterWrapper_F68979BC",
    "_IterWrapper_7A61B2BF", "_IterWrapper_0CE54B68", "_IterWrapper_557863CB", "_IterWrapper_CE4CA9F7",
    "_IterWrapper_E84EBF33", "_IterWrapper_FB143832", "_IterWrapper_10AF5067", "_IterWrapper_E317BA0E",
    "_IterWrapper_B3517B98", "_IterWrapper_5889DEF1", "_IterWrapper_91518E67", "_IterWrapper_4B61A1AE",
    "_IterWrapper_DCAA41E8", "_IterWrapper_9CA51CC5", "_IterWrapper_3429DC19", "_IterWrapper_FA34FE0D",
    "_IterWrapper_51A1E615", "_IterWrapper_7E180FDA", "_IterWrapper_292EBAD0", "_IterWrapper_E7C32114",
    "_IterWrapper_D3FB5FFF", "_IterWrapper_50CC8C2A", "_IterWrapper_C2048F13", "_IterWrapper_3F93F448",
]
# The types this module's iteration part defines.
ITERATION_TYPES = ["_IterableWrapper_CBE911FC", "_IterWrapper_CBE911FC", "_IterWrapper_A4A29720",
                   "_IterWrapper_9F8DCB2C", "_IterWrapper_F372CE9B", "_IterWrapper_292EBAD0",
                   "_IterWrapper_E7C32114"]
# The array, List and read-only collection types this build defines: those of
# the system element types and of the bound library element types.
ARRAY_LIST_TYPES = ["_ArrayWrapper_CBE911FC", "_ListWrapper_CBE911FC", "_ListWrapper_B80952C0",
                    "_ArrayWrapper_292EBAD0", "_ReadOnlyColWrapper_CBE911FC"]


def expected_interfaces(name):
    """The interface set of a type, by its kind, from the module's rules."""
    tag = name.rsplit("_", 1)[1]
    kind = name[1:].split("Wrapper")[0]

    def own(short):
        return getattr(generic, short % tag, None)
    if kind == "Iter":
        members = {interop._IterWrapper, interop._IDisposableWrapper}
    elif kind in ("Iterable", "ICol"):
        members = {interop._IterableWrapper}
    elif kind == "IList":
        members = {interop._IterableWrapper, own("_IterableWrapper_%s")}
    else:  # Array, List, ReadOnlyCol
        members = {interop._IListWrapper, interop._IColWrapper, interop._IterableWrapper,
                   own("_IListWrapper_%s"), own("_IterableWrapper_%s")}
    members.discard(None)
    return members


class GenericModule(unittest.TestCase):
    def test_types_in_order_with_markers(self):
        present = [n for n in vars(generic) if not n.startswith("__")]
        self.assertEqual(present, [n for n in TYPE_ORDER if n in present])
        for name in ITERATION_TYPES + ARRAY_LIST_TYPES:
            self.assertIn(name, present)
        for name in present:
            t = getattr(generic, name)
            with self.subTest(name):
                self.assertIsInstance(t, type)
                self.assertEqual(t.__name__, name)
                self.assertEqual(t.__module__, "kavrin.email._wrpgen._generic")
                self.assertIsNone(vars(t)["_kavrin_clr_host"])
                self.assertIsNone(vars(t)["_kavrin_clr_castable_obj"])
                self.assertEqual(vars(t)["_additional_interfaces"], expected_interfaces(name))
                self.assertEqual(vars(t)["_implicit_interfaces"], vars(t)["_additional_interfaces"])
                self.assertIsNot(vars(t)["_implicit_interfaces"], vars(t)["_additional_interfaces"])
        self.assertEqual(vars(generic._IterWrapper_CBE911FC)["_additional_interfaces"],
                         {interop._IterWrapper, interop._IDisposableWrapper})
        self.assertEqual(vars(generic._IterableWrapper_CBE911FC)["_additional_interfaces"], {interop._IterableWrapper})

    def test_callback_table_has_53_tables(self):
        lib = ctypes.CDLL(support.HOST_LIBRARY)
        fn = ctypes.c_void_p()
        self.assertEqual(lib.pellastrine_create_delegate(b"WrpInterop.Kavrin.Email", b"Kavrin.WrpGen.Testing.Control",
                                                         b"Registered", ctypes.byref(fn)), 0)
        registered = ctypes.CFUNCTYPE(ctypes.c_void_p, ctypes.c_int)(fn.value)
        table = registered(8)
        self.assertTrue(table)
        slices = (ctypes.c_void_p * 53).from_address(table)
        self.assertTrue(all(slices))
        self.assertEqual(len(set(slices)), 53)
        # the first entry of each per-element table is a function
        self.assertTrue(all(ctypes.c_void_p.from_address(s).value for s in slices))


# Prints what one use of the generic types gives: OK, or the error with its
# cause, one line per use.
USE = r"""
import kavrin.email
g = kavrin.email._wrpgen._generic
def report(label, fn):
    try:
        fn()
        print(label + "|OK")
    except Exception as e:
        c = e.__cause__
        print("%s|%s|%s|%s|%s" % (label, type(e).__name__, e, type(c).__name__ if c else "", c if c else ""))
"""


class MissingEntries(unittest.TestCase):
    def run_case(self, refused, code):
        fd, log_path = tempfile.mkstemp(prefix="kavrin-host-log-")
        os.close(fd)
        self.addCleanup(os.unlink, log_path)
        env = clean_env(KAVRIN_STANDIN_LOG=log_path)
        if refused:
            env["KAVRIN_STANDIN_REFUSE"] = refused
        result = run_python(USE + code, env=env)
        self.assertEqual(result.returncode, 0, result)
        with open(log_path) as f:
            log = [line.split(" ") for line in f]
        lines = {line.split("|")[0]: line.split("|")[1:] for line in result.stdout.splitlines() if "|" in line}
        return lines, log

    @staticmethod
    def delegates(log, cls):
        return [(p[3], int(p[5])) for p in log if p[0] == "create_delegate" and p[2] == cls]

    def test_cases(self):
        str_iter = ENUMERATOR % "CBE911FC"
        cases = [
            # (name, refused entries, uses, {label: expected line}, {class: bindings in order})
            ("import binds no generic host", "", "", {}, {str_iter: [], ENUMERABLE % "CBE911FC": []}),
            ("enumerator lacks btp_CastAs", "%s::btp_CastAs=-5" % str_iter,
             'report("new", lambda: g._IterWrapper_CBE911FC.__new__(g._IterWrapper_CBE911FC))\n'
             'report("again", lambda: g._IterWrapper_CBE911FC._type_of())\n'
             'report("other", lambda: g._IterWrapper_A4A29720.__new__(g._IterWrapper_A4A29720))\n'
             'report("enumerable", lambda: g._IterableWrapper_CBE911FC._type_of())\n',
             {"new": ["TypeError", MISSING_METHOD % (str_iter, "btp_CastAs", -5), "", ""],
              "again": ["TypeError", MISSING_METHOD % (str_iter, "btp_CastAs", -5), "", ""],
              "other": ["OK"], "enumerable": ["OK"]},
             {str_iter: [("MoveNext", 0), ("btp_TypeOf", 0), ("btp_CastTo", 0), ("btp_CastAs", -5)]}),
            ("enumerator class absent", "%s::MoveNext=-2146233069" % (ENUMERATOR % "A4A29720"),
             'report("new", lambda: g._IterWrapper_A4A29720())\n',
             {"new": ["TypeError", MISSING_METHOD % (ENUMERATOR % "A4A29720", "MoveNext", -2146233069), "", ""]},
             {ENUMERATOR % "A4A29720": [("MoveNext", -2146233069)]}),
            ("disposable host failed", "%s::btp_CastAs=-6" % DISPOSABLE,
             'report("new", lambda: g._IterWrapper_CBE911FC.__new__(g._IterWrapper_CBE911FC))\n'
             'report("cast", lambda: g._IterWrapper_CBE911FC._is_assignable(None))\n'
             'report("enumerable", lambda: g._IterableWrapper_CBE911FC.__new__(g._IterableWrapper_CBE911FC))\n',
             {"new": ["TypeError", REFERENCED, "TypeError", MISSING_METHOD % (DISPOSABLE, "btp_CastAs", -6)],
              "cast": ["TypeError", REFERENCED, "TypeError", MISSING_METHOD % (DISPOSABLE, "btp_CastAs", -6)],
              "enumerable": ["OK"]},
             {str_iter: [("MoveNext", 0), ("btp_TypeOf", 0), ("btp_CastTo", 0), ("btp_CastAs", 0),
                         ("btp_IsAssignable", 0)]}),
            ("own and disposable host failed", "%s::btp_TypeOf=-7;%s::btp_CastAs=-6" % (str_iter, DISPOSABLE),
             'report("new", lambda: g._IterWrapper_CBE911FC())\n',
             {"new": ["TypeError", MISSING_METHOD % (str_iter, "btp_TypeOf", -7), "", ""]},
             {str_iter: [("MoveNext", 0), ("btp_TypeOf", -7)], DISPOSABLE: []}),
            ("enumerable lacks GetEnumerator", "%s::GetEnumerator=-8" % (ENUMERABLE % "CBE911FC"),
             'report("new", lambda: g._IterableWrapper_CBE911FC())\n'
             'report("iter", lambda: g._IterWrapper_CBE911FC._type_of())\n',
             {"new": ["TypeError", MISSING_METHOD % (ENUMERABLE % "CBE911FC", "GetEnumerator", -8), "", ""],
              "iter": ["OK"]},
             {ENUMERABLE % "CBE911FC": [("GetEnumerator", -8)]}),
        ]
        for name, refused, code, expected, bindings in cases:
            with self.subTest(name):
                lines, log = self.run_case(refused, code)
                self.assertEqual(lines, expected)
                for cls, order in bindings.items():
                    self.assertEqual(self.delegates(log, cls), order, cls)


if __name__ == "__main__":
    unittest.main()
