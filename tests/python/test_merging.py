"""The module kavrin.email.tools.merging: TemplateEngine through its
generated binding and the stand-in interop class "WrpCs_Template_A2C4F9C4"."""
import unittest

import kavrin.email as email

from support import (BindingTestCase, CAST_METHODS, MISSING, PROXY_ERROR, REFUSED_STATUS, call_log, clear_call_log,
                     fail_next, own_members, run_cases, script, write_new)

merging = email.tools.merging
ENGINE = "WrpCs_Template_A2C4F9C4"
STRINGS = email._wrpgen._generic._IterableWrapper_CBE911FC


def entries():
    return [line for line in call_log() if line.startswith(ENGINE + ".")]


class TemplateEngineTests(BindingTestCase):
    def test_module_and_type(self):
        E = merging.TemplateEngine
        self.assertEqual([n for n in vars(merging) if not n.startswith("__")], ["TemplateEngine"])
        self.assertEqual((E.__module__, E.__bases__), ("kavrin.email.tools.merging", (object,)))
        own = vars(E)
        self.assertIsNone(own["_kavrin_clr_host"])
        self.assertIsNone(own["_kavrin_clr_castable_obj"])
        self.assertNotIn("_additional_interfaces", own)
        self.assertEqual(own_members(E), ["is_routine_registered", "unregister_routine", "merge", "reset", "get_template_fields"]
                         + CAST_METHODS)
        obj = write_new("Kavrin.Email.Tools.Merging.TemplateEngine")
        self.assertIs(type(obj), E)
        del obj
        self.assertHandlesBack()

    def test_constructor_dispatch(self):
        msg = email.MailMessage()
        cases = [
            (("t.msg",), {}, "ctor_000_TemplateEngine('t.msg')"),
            ((None,), {}, "ctor_000_TemplateEngine(null)"),
            ((), {"file_name": "t.msg"}, "ctor_000_TemplateEngine('t.msg')"),
            ((msg,), {}, "ctor_001_TemplateEngine(#Kavrin.Email.MailMessage)"),
            ((), {"template_message": msg}, "ctor_001_TemplateEngine(#Kavrin.Email.MailMessage)"),
            ((), {"template_message": None}, "ctor_001_TemplateEngine(null)"),
        ]
        for args, kwargs, entry in cases:
            with self.subTest(case=repr((args, kwargs))):
                clear_call_log()
                engine = merging.TemplateEngine(*args, **kwargs)
                self.assertEqual(entries(), [ENGINE + "." + entry])
        clear_call_log()
        for args, kwargs in (((), {}), ((1,), {}), (("a", "b"), {}), ((), {"template": msg})):
            with self.subTest(case=repr((args, kwargs))):
                with self.assertRaises(TypeError) as cm:
                    merging.TemplateEngine(*args, **kwargs)
                self.assertEqual(len(cm.exception.args[0]), 2)
        with self.assertRaises(TypeError) as cm:
            merging.TemplateEngine(1)
        self.assertEqual(cm.exception.args, (["can't build String from 'int'",
                                              "can't build MailMessage value from 'int'"],))
        self.assertEqual(entries(), [])
        fail_next(ENGINE + ".ctor_000_TemplateEngine")
        with self.assertRaises(RuntimeError) as cm:
            merging.TemplateEngine("t.msg")  # the first attempt that parses is final
        self.assertEqual(str(cm.exception), PROXY_ERROR)
        self.assertEqual(len(entries()), 1)
        del msg, engine, cases, args, kwargs
        self.assertHandlesBack()

    def test_methods(self):
        engine = merging.TemplateEngine("t.msg")
        msg = email.MailMessage()
        clear_call_log()
        self.assertIs(engine.is_routine_registered("Date"), False)
        script(ENGINE + ".call_000_IsRoutineRegistered", "true")
        self.assertIs(engine.is_routine_registered(name=None), True)
        self.assertIsNone(engine.unregister_routine("Date"))
        self.assertIsNone(engine.merge(None))  # a null message in, a null message back
        script(ENGINE + ".call_000_Merge", "new:Kavrin.WrpGen.Testing.DerivedMailMessage")
        merged = engine.merge(source=msg)
        self.assertIs(type(merged), email.MailMessage)
        self.assertIsNone(engine.reset())
        self.assertEqual(entries(), [ENGINE + "." + e for e in (
            "call_000_IsRoutineRegistered('Date')", "call_000_IsRoutineRegistered(null)",
            "call_000_UnregisterRoutine('Date')", "call_000_Merge(null)", "call_000_Merge(#Kavrin.Email.MailMessage)",
            "call_000_Reset()")])
        clear_call_log()
        for call, message in [
                (lambda: engine.merge("x"), "can't build MailMessage value from 'str'"),
                (lambda: engine.is_routine_registered(1), "can't build String from 'int'"),
                (lambda: engine.unregister_routine(b"x"), "can't build String from 'bytes'")]:
            with self.assertRaises(TypeError) as cm:
                call()
            self.assertEqual(cm.exception.args, (message,))  # one attempt: its own message, no list
        with self.assertRaises(TypeError):
            engine.reset(1)
        with self.assertRaises(TypeError):
            engine.get_template_fields(None)
        self.assertEqual(entries(), [])
        del engine, msg, merged
        self.assertHandlesBack()

    def test_template_fields(self):
        engine = merging.TemplateEngine("t.msg")
        clear_call_log()
        self.assertIsNone(engine.get_template_fields())  # a null collection
        script(ENGINE + ".call_000_GetTemplateFields", "Subject|Body")
        fields = engine.get_template_fields()
        self.assertIs(type(fields), STRINGS)
        self.assertEqual(list(fields), ["Subject", "Body"])
        self.assertEqual(entries(), [ENGINE + ".call_000_GetTemplateFields()"] * 2)
        del engine, fields
        self.assertHandlesBack()


class MissingEntryTests(unittest.TestCase):
    def test_a_refused_entry_makes_the_type_unusable(self):
        cls = "WrpNs_Kavrin.WrpNs_Email.WrpNs_Tools.WrpNs_Merging." + ENGINE
        cases, _ = run_cases("import kavrin.email as e\nT = e.tools.merging.TemplateEngine\n"
                             "report([('construct', lambda: T('t')), ('type of', T._type_of)])\n",
                             "%s::call_000_GetTemplateFields=%d" % (cls, REFUSED_STATUS))
        own = "TypeError|%s|None" % (MISSING % (cls, "call_000_GetTemplateFields", REFUSED_STATUS))
        self.assertEqual(cases, {"construct": own, "type of": own})


if __name__ == "__main__":
    unittest.main()
