"""kavrin.email.antispam: SpamAnalyzer through its generated binding and the
stand-in interop class "WrpCs_SpamAnal_30CDA260"."""
import io
import sys
import unittest

import kavrin.email as email

from support import (BindingTestCase, CAST_METHODS, MISSING, PROXY_ERROR, REFUSED_STATUS, call_log,
                     check_dispatch_table, clear_call_log, fail_next, refused_cases, script, write_new)

antispam = email.antispam
ANALYZER = "WrpCs_SpamAnal_30CDA260"
RAW_STREAM = "#Kavrin.WrpGen.Testing.PyRawIoStream"
MESSAGE = "#Kavrin.Email.MailMessage"
ARRAY = "SiApiArray_B80952C0"


def entries():
    return [line[len(ANALYZER) + 1:] for line in call_log() if line.startswith(ANALYZER + ".")]


class ModuleTests(BindingTestCase):
    def test_contents_markers_and_registration(self):
        self.assertEqual([n for n in vars(antispam) if not n.startswith("__")], ["SpamAnalyzer"])
        self.assertNotIn("kavrin.email.antispam", sys.modules)
        cls = antispam.SpamAnalyzer
        own = vars(cls)
        self.assertEqual((cls.__module__, cls.__name__, cls.__bases__), ("kavrin.email.antispam", "SpamAnalyzer",
                                                                        (object,)))
        self.assertIsNone(own["_kavrin_clr_host"])
        self.assertIsNone(own["_kavrin_clr_castable_obj"])
        self.assertNotIn("_additional_interfaces", own)
        self.assertEqual(sorted(n for n in own if not n.startswith("__") and not n.startswith("_kavrin")),
                         sorted(CAST_METHODS + ["train_filter", "load_database", "save_database", "test", "reset"]))
        with self.assertRaises(TypeError):
            type("Derived", (cls,), {})
        obj = write_new("Kavrin.Email.AntiSpam.SpamAnalyzer")
        self.assertIs(type(obj), cls)
        del obj
        self.assertHandlesBack()


class DispatchTests(BindingTestCase):
    def setUp(self):
        super().setUp()
        self.a = antispam.SpamAnalyzer()
        self.m = email.MailMessage()
        clear_call_log()

    def tearDown(self):
        del self.a, self.m
        self.assertHandlesBack()
        super().tearDown()

    def check_table(self, call, cases):
        check_dispatch_table(self, call, cases, entries, result_type=True)

    def test_constructor(self):
        self.check_table(antispam.SpamAnalyzer, [
            ((), {}, "ctor_000_SpamAnalyzer()"),
            ((None,), {}, "ctor_001_SpamAnalyzer(null)"),
            ((io.BytesIO(),), {}, "ctor_001_SpamAnalyzer(%s)" % RAW_STREAM),
            ((), {"stream": io.BytesIO()}, "ctor_001_SpamAnalyzer(%s)" % RAW_STREAM),
            (("db.bin",), {}, "ctor_002_SpamAnalyzer('db.bin')"),
            ((), {"file_path": None}, "ctor_002_SpamAnalyzer(null)"),
            ((5,), {}, 3),
            (("a", "b"), {}, 3),
        ])
        with self.assertRaises(TypeError) as cm:
            antispam.SpamAnalyzer(5)
        messages = cm.exception.args[0]
        self.assertIn("0 arguments", messages[0])            # the parser's message of the empty attempt
        self.assertEqual(messages[1:], ["can't build Stream from 'int'", "can't build String from 'int'"])

    def test_train_filter(self):
        m, amp_message = self.m, email.amp.AmpMessage()
        self.check_table(self.a.train_filter, [
            (([m, m], [m]), {}, "call_000_TrainFilter(<python kind 2>,<python kind 2>)"),
            ((None, None), {}, "call_000_TrainFilter(null,null)"),
            ((), {"ham": (m,), "spam": []}, "call_000_TrainFilter(<python kind 3>,<python kind 2>)"),
            ((m, True), {}, "call_001_TrainFilter(%s,true)" % MESSAGE),
            ((None, False), {}, "call_001_TrainFilter(null,false)"),      # False is no array
            ((), {"message": m, "is_spam": False}, "call_001_TrainFilter(%s,false)" % MESSAGE),
            (("text", True), {}, "call_002_TrainFilter('text',true)"),
            ((), {"text": None, "is_spam": True}, "call_002_TrainFilter(null,true)"),
            ((m, 1), {}, 3),
            (("text", 1), {}, 3),
            (("a", "b"), {}, 3),                     # a str is no message array
            ((), {"is_spam": True}, 3),
        ])
        with self.assertRaises(TypeError) as cm:
            self.a.train_filter("a", "b")
        self.assertEqual(cm.exception.args[0], ["can't build Array value from 'str'",
                                                "can't build MailMessage value from 'str'",
                                                "can't build bool from 'str'"])
        clear_call_log()
        self.a.train_filter(amp_message, True)     # a subtype of MailMessage
        self.assertEqual(call_log(), [ARRAY + ".btp_IsAssignable(Kavrin.Email.Amp.AmpMessage)",
                                      ANALYZER + ".call_001_TrainFilter(#Kavrin.Email.Amp.AmpMessage,true)"])
        del amp_message

    def test_databases(self):
        for name, dotnet in (("load_database", "LoadDatabase"), ("save_database", "SaveDatabase")):
            with self.subTest(name):
                call = getattr(self.a, name)
                self.check_table(call, [
                    (("db.bin",), {}, "call_000_%s('db.bin')" % dotnet),
                    ((None,), {}, "call_000_%s(null)" % dotnet),
                    ((io.BytesIO(),), {}, "call_001_%s(%s)" % (dotnet, RAW_STREAM)),
                    ((), {"stream": None}, "call_001_%s(null)" % dotnet),
                    ((io.StringIO("text"),), {}, 2),
                    ((), {}, 2),
                ])
                with self.assertRaises(TypeError) as cm:
                    call(io.StringIO("text"))
                self.assertEqual(cm.exception.args[0], ["can't build String from '_io.StringIO'",
                                                        "can't build Stream from '_io.StringIO'"])

    def test_test_and_reset(self):
        script(ANALYZER + ".call_000_Test", "0.75")
        score = self.a.test(self.m)
        self.assertIs(type(score), float)
        self.assertEqual(score, 0.75)
        self.assertEqual(self.a.test(message=None), 0.0)
        for value in (5, "m"):
            with self.assertRaises(TypeError) as cm:
                self.a.test(value)
            self.assertEqual(cm.exception.args, ("can't build MailMessage value from '%s'" % type(value).__name__,))
        with self.assertRaises(TypeError):
            self.a.reset(1)
        self.a.reset()
        self.assertEqual(entries(), ["call_000_Test(%s)" % MESSAGE, "call_000_Test(null)", "call_000_Reset()"])

    def test_a_dotnet_failure_ends_the_dispatch(self):
        fail_next(ANALYZER + ".call_000_TrainFilter")
        with self.assertRaises(RuntimeError) as cm:
            self.a.train_filter(None, None)
        self.assertEqual(str(cm.exception), PROXY_ERROR)
        self.assertEqual(entries(), ["call_000_TrainFilter(null,null)"])

    def test_casts(self):
        S = antispam.SpamAnalyzer
        result = S._cast_to(1)
        self.assertEqual((result.status, result.value), (0, None))
        self.assertIs(S._is_assignable(None), False)
        self.assertEqual((self.a._cast_from(self.a).status, self.a._cast_from(self.a).value), (0, None))
        self.assertEqual(entries(), [])
        cast = S._cast_as(self.a)
        self.assertEqual(cast.status, 1)
        self.assertIs(type(cast.value), S)
        self.assertEqual(cast.value, self.a)
        self.assertIs(S._is_assignable(self.m), False)
        del cast


REFUSED_CASES = r"""
import kavrin.email as email
S = email.antispam.SpamAnalyzer
for name, action in [("construct", S), ("construct again", lambda: S("db")), ("type_of", S._type_of),
                     ("cast_to", lambda: S._cast_to(None))]:
    print("CASE|%s|%s" % (name, outcome(action)))
"""


class RefusedEntryTests(unittest.TestCase):
    def test_a_missing_entry_makes_the_type_unusable(self):
        cls = "WrpNs_Kavrin.WrpNs_Email.WrpNs_AntiSpam." + ANALYZER
        cases = refused_cases(self, REFUSED_CASES, [(cls, "call_000_Reset")], REFUSED_STATUS)
        error = "TypeError|%s|None" % MISSING % (cls, "call_000_Reset", REFUSED_STATUS)
        self.assertEqual(cases, {"construct": error, "construct again": error, "type_of": error, "cast_to": error})

if __name__ == "__main__":
    unittest.main()
