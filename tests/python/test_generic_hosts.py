"""The generic host classes generated from the catalogue: one per
instantiation, each binding its interop class's entries in order."""
import ast
import unittest

import kavrin._probe as probe

from support import MISSING, clean_env, run_python

COR_E_TYPELOAD = -2146233054


class GenericHosts(unittest.TestCase):
    def test_one_host_per_instantiation(self):
        names = probe.generic_host_names()
        self.assertEqual(len(names), 336)
        self.assertEqual(len(set(names)), 336)
        per_kind = {}
        for name in names:
            kind = name.split("_")[2]
            per_kind[kind] = per_kind.get(kind, 0) + 1
        self.assertEqual(per_kind, {"Iterable": 90, "Iter": 90, "IList": 52, "ICol": 53, "Array": 33,
                                    "List": 17, "RoCol": 1})

    def test_entry_lists_follow_the_roles(self):
        cases = [
            # (host, interop class, entries)
            ("PyHost_gn_Iterable_CF27EED4", "Kavrin.WrpGen.Generic.SiApiEnumerable_CF27EED4", ["GetEnumerator"]),
            ("PyHost_gn_Iterable_2DA0B2FA", "Kavrin.WrpGen.Generic.SiApiEnumerable_2DA0B2FA",
             ["GetEnumerator", "btp_IsAssignable"]),
            ("PyHost_gn_Iterable_B80952C0", "Kavrin.WrpGen.Generic.SiApiEnumerable_B80952C0",
             ["GetEnumerator", "btp_TypeOf", "btp_CastTo", "btp_CastAs", "btp_IsAssignable"]),
            ("PyHost_gn_Iter_A4A29720", "Kavrin.WrpGen.Generic.SiApiEnumerator_A4A29720",
             ["MoveNext", "btp_TypeOf", "btp_CastTo", "btp_CastAs", "btp_IsAssignable"]),
            ("PyHost_gn_RoCol_CBE911FC", "Kavrin.WrpGen.Generic.SiApiReadOnlyCollection_CBE911FC",
             ["SqLength", "SqContains", "SqGetItem", "SqGetItemNoCheck", "IndexBy", "CountOf", "btp_TypeOf",
              "btp_CastTo", "btp_ReInterpretObj", "btp_CastAs", "btp_IsAssignable"]),
        ]
        for host, interop, entries in cases:
            with self.subTest(host):
                got = probe.generic_host(host)
                self.assertEqual(got[0], interop)
                self.assertEqual(got[1], entries)

    def test_args_only_hosts_bind_the_check_alone(self):
        args_only = [n for n in probe.generic_host_names() if len(probe.generic_host(n)[1]) == 1
                     and probe.generic_host(n)[1] == ["btp_IsAssignable"]]
        self.assertEqual(len(args_only), 8)

    def test_missing_interop_class_leaves_the_host_not_valid(self):
        # The interop class's first entry cannot be loaded (the stand-in
        # answers as the runtime does for a missing class): nothing is bound,
        # the host is not valid and the message names the entry; asked again,
        # the same host answers without a new binding.
        interop = "Kavrin.WrpGen.Generic.SiApiEnumerable_10AF5067"
        code = (
            "import kavrin._probe as probe\n"
            "first = probe.generic_host('PyHost_gn_Iterable_10AF5067')\n"
            "print(repr(first))\n"
            "print(repr(probe.generic_host('PyHost_gn_Iterable_10AF5067')[4]))\n")
        result = run_python(code, env=clean_env(
            KAVRIN_STANDIN_REFUSE="%s::GetEnumerator=%d" % (interop, COR_E_TYPELOAD)))
        self.assertEqual(result.returncode, 0, result.stderr)
        first, again = [ast.literal_eval(line) for line in result.stdout.splitlines()[-2:]]
        got_interop, entries, bound, not_valid, message = first
        self.assertEqual(got_interop, interop)
        self.assertTrue(not_valid)
        self.assertEqual(bound, [False] * len(entries))
        self.assertEqual(message, MISSING % (interop, "GetEnumerator", COR_E_TYPELOAD))
        self.assertEqual(again, message)

if __name__ == "__main__":
    unittest.main()
