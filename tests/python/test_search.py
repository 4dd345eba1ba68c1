"""The module kavrin.email.tools.search: MailQuery, the query builder, the
query field bases and the eight comparison fields with DateComparisonType,
through the generated bindings and the stand-in interop classes; and the
per-element callbacks of MailQuery (tag 843649AD) through which .NET reads
and changes Python lists, sequences and iterators of queries."""
import ctypes
import datetime
import enum
import unittest

import kavrin.email as email
import kavrin._probe as probe

import support
from support import (BUILTINS, BindingTestCase, CAST_METHODS, MISSING, NO_CONSTRUCTOR, REFERENCED, REFUSED_STATUS,
                     call_log, clear_call_log, expand, handle_of, own_members, run_cases, script, write_new)

S = email.tools.search
NS = "WrpNs_Kavrin.WrpNs_Email.WrpNs_Tools.WrpNs_Search."
QUERY = "WrpCs_MailQuer_843649AD"
BUILDER = "WrpCs_MailQuer_DD15D531"
COMPARISON = "WrpCs_Comparis_2447D939"
DATE = "WrpCs_DateComp_80C047BE"
STRING = "WrpCs_StringCo_A9F99623"
ENUM = "WrpCs_EnumComp_07B538F2"
BINARY = "WrpCs_BinaryCo_6BEC121D"
BOOL = "WrpCs_BoolComp_622C7AF7"
DOUBLE = "WrpCs_DoubleCo_39650660"
INT = "WrpCs_IntCompa_1F092B26"
LONG = "WrpCs_LongComp_FE8679E8"
DT = datetime.datetime(2020, 1, 1)
DT_LOG = "DateTime(637134336000000000,Unspecified)"

NUMERIC = ["equals", "not_equals", "less", "greater", "less_or_equal", "greater_or_equal"]
CLASSES = [
    # name, base, own members ("*": the cast methods), interop class
    ("BinaryComparisonField", "ComparisonField", ["equals", "not_equals", "*"], BINARY),
    ("BoolComparisonField", "ComparisonField", ["equals", "not_equals", "*"], BOOL),
    ("ComparisonField", "QueryField", ["order_by", "*"], COMPARISON),
    ("DateComparisonField", "ComparisonField", ["before", "before_or_equal", "since", "greater", "on", "not_on", "*"],
     DATE),
    ("DoubleComparisonField", "ComparisonField", NUMERIC + ["*"], DOUBLE),
    ("EnumComparisonField", "ComparisonField", ["equals", "not_equals", "not_in", "*"], ENUM),
    ("IntComparisonField", "ComparisonField", NUMERIC + ["*"], INT),
    ("LongComparisonField", "ComparisonField", NUMERIC + ["*"], LONG),
    ("MailQuery", None, ["equals", "*", "order_by_string"], QUERY),
    ("MailQueryBuilder", None, ["either", "get_query", "*", "to", "text", "bcc", "body", "cc", "from_address",
                                "subject", "default_encoding", "internal_date", "sent_date"], BUILDER),
    ("QueryField", None, ["*"], "WrpCs_QueryFie_6F2A96A8"),
    ("StringComparisonField", "ComparisonField", ["contains", "not_contains", "equals", "not_equals", "empty",
                                                  "not_empty", "*"], STRING),
]


def field(name):
    """A comparison field as .NET hands one out."""
    return write_new("Kavrin.Email.Tools.Search." + name)


class ModuleTests(BindingTestCase):
    def test_contents_markers_and_registration(self):
        self.assertEqual([n for n in vars(S) if not n.startswith("__")],
                         ["DateComparisonType"] + [c[0] for c in CLASSES])
        for name, base, members, _ in CLASSES:
            with self.subTest(name):
                cls = getattr(S, name)
                own = vars(cls)
                self.assertEqual((cls.__module__, cls.__bases__),
                                 ("kavrin.email.tools.search", (getattr(S, base) if base else object,)))
                self.assertIsNone(own["_kavrin_clr_host"])
                self.assertIsNone(own["_kavrin_clr_castable_obj"])
                self.assertNotIn("_additional_interfaces", own)
                self.assertNotIn("__enter__", own)
                self.assertEqual(own_members(cls), expand(members, CAST_METHODS))
                obj = field(name)
                self.assertIs(type(obj), cls)
                if name not in ("MailQuery", "MailQueryBuilder"):
                    with self.assertRaises(TypeError) as cm:
                        cls()
                    self.assertEqual(str(cm.exception), NO_CONSTRUCTOR)
                del obj
        self.assertHandlesBack()

    def test_date_comparison_type(self):
        D = S.DateComparisonType
        self.assertEqual((D.__bases__, D.__module__), ((enum.IntEnum,), "kavrin.email.tools.search"))
        self.assertEqual([(m.name, int(m)) for m in D], [("BY_DATE", 0), ("BY_DATE_TIME", 1)])
        self.assertIs(D(1), D.BY_DATE_TIME)
        self.assertEqual(D.BY_DATE, 0)
        self.assertIs(vars(D)["_kavrin_clr_castable_obj"], Ellipsis)
        self.assertEqual([k for k in vars(D) if k in BUILTINS], BUILTINS)
        D.BY_DATE_TIME.get_type()
        self.assertEqual(call_log(), ["WrpCs_DateComp_4227E084.btp_GetType(1)"])


class QueryTests(BindingTestCase):
    def test_mail_query(self):
        cases = [(("a",), {}, "ctor_000_MailQuery('a')"), ((None,), {}, "ctor_000_MailQuery(null)"),
                 (("a", "b"), {}, "ctor_001_MailQuery('a','b')"),
                 ((), {"query_string": "a", "order_by_string": "b"}, "ctor_001_MailQuery('a','b')")]
        for args, kwargs, entry in cases:
            with self.subTest(case=repr((args, kwargs))):
                clear_call_log()
                q = S.MailQuery(*args, **kwargs)
                self.assertEqual(call_log(), [QUERY + "." + entry])
        clear_call_log()
        for args in ((), ("a", "b", "c"), (1,)):
            with self.assertRaises(TypeError) as cm:
                S.MailQuery(*args)
            self.assertEqual(len(cm.exception.args[0]), 2)
        other = S.MailQuery("b")
        clear_call_log()
        self.assertIs(q.equals(other), False)
        script(QUERY + ".call_000_Equals", "true")
        self.assertIs(q.equals(other=None), True)
        with self.assertRaises(TypeError) as cm:
            q.equals("a")
        self.assertEqual(cm.exception.args, ("can't build MailQuery value from 'str'",))
        self.assertIsNone(q.order_by_string)
        script(QUERY + ".get_OrderByString", "date")
        self.assertEqual(q.order_by_string, "date")
        self.assertEqual(call_log(), [QUERY + e for e in (".call_000_Equals(#Kavrin.Email.Tools.Search.MailQuery)",
                                                          ".call_000_Equals(null)", ".get_OrderByString()",
                                                          ".get_OrderByString()")])
        for action in (lambda: setattr(q, "order_by_string", "x"), lambda: delattr(q, "order_by_string")):
            with self.assertRaises(AttributeError):
                action()
        # Python's == is the shared .NET Equals of two objects, not the query's own entry
        same = S.MailQuery._cast_to(q).value
        clear_call_log()
        self.assertFalse(q == other)
        self.assertTrue(q == same)
        self.assertEqual(call_log(), [])
        del q, other, same
        self.assertHandlesBack()

    def test_builder(self):
        clear_call_log()
        S.MailQueryBuilder()
        S.MailQueryBuilder(None)
        b = S.MailQueryBuilder(default_encoding="utf-8")
        self.assertEqual(call_log(), [BUILDER + ".ctor_000_MailQueryBuilder()", BUILDER + ".ctor_001_MailQueryBuilder(null)",
                                      BUILDER + ".ctor_001_MailQueryBuilder('utf-8')"])
        with self.assertRaises(TypeError) as cm:
            S.MailQueryBuilder(1)
        self.assertEqual(len(cm.exception.args[0]), 2)
        self.assertEqual(cm.exception.args[0][1], "can't build String from 'int'")
        q = S.MailQuery("a")
        clear_call_log()
        self.assertIsNone(b.either(q, None))
        script(BUILDER + ".call_000_Or", "new")
        self.assertIs(type(b.either(query1=q, query2=q)), S.MailQuery)
        script(BUILDER + ".call_000_GetQuery", "new")
        self.assertIs(type(b.get_query()), S.MailQuery)
        with self.assertRaises(TypeError) as cm:
            b.either(q, "a")
        self.assertEqual(cm.exception.args, ("can't build MailQuery value from 'str'",))
        self.assertEqual(call_log(), [BUILDER + ".call_000_Or(#Kavrin.Email.Tools.Search.MailQuery,null)",
                                      BUILDER + ".call_000_Or(#Kavrin.Email.Tools.Search.MailQuery,"
                                                "#Kavrin.Email.Tools.Search.MailQuery)",
                                      BUILDER + ".call_000_GetQuery()"])
        properties = [("to", "To", S.StringComparisonField), ("text", "Text", S.StringComparisonField),
                      ("bcc", "Bcc", S.StringComparisonField), ("body", "Body", S.StringComparisonField),
                      ("cc", "Cc", S.StringComparisonField), ("from_address", "From", S.StringComparisonField),
                      ("subject", "Subject", S.StringComparisonField),
                      ("internal_date", "InternalDate", S.DateComparisonField),
                      ("sent_date", "SentDate", S.DateComparisonField)]
        for name, dotnet, cls in properties:
            with self.subTest(name):
                clear_call_log()
                self.assertIsNone(getattr(b, name))
                script(BUILDER + ".get_" + dotnet, "new")
                self.assertIs(type(getattr(b, name)), cls)
                self.assertEqual(call_log(), [BUILDER + ".get_%s()" % dotnet] * 2)
                for action in (lambda: setattr(b, name, None), lambda: delattr(b, name)):
                    with self.assertRaises(AttributeError):
                        action()
        script(BUILDER + ".get_DefaultEncoding", "utf-8")
        self.assertEqual(b.default_encoding, "utf-8")
        del b, q
        self.assertHandlesBack()


class FieldTests(BindingTestCase):
    def run_cases(self, cases):
        for obj, method, args, kwargs, entry in cases:
            with self.subTest(case=repr((method, args, kwargs))):
                clear_call_log()
                self.assertIsNone(getattr(obj, method)(*args, **kwargs))  # a null query
                self.assertEqual(call_log(), [entry])

    def test_order_by_is_reached_from_every_field(self):
        for name, base, _, _ in CLASSES:
            if base is None or name == "ComparisonField":
                continue
            obj = field(name)
            clear_call_log()
            self.assertIsNone(obj.order_by(True))
            self.assertIsNone(obj.order_by(ascending=False))
            self.assertEqual(call_log(), [COMPARISON + ".call_000_OrderBy(true)", COMPARISON + ".call_000_OrderBy(false)"])
            for args in ((), (1,)):
                with self.assertRaises(TypeError):
                    obj.order_by(*args)
        del obj
        self.assertHandlesBack()

    def test_date_field(self):
        f = field("DateComparisonField")
        by_time = S.DateComparisonType.BY_DATE_TIME
        cases = []
        for method, dotnet in (("before", "Before"), ("before_or_equal", "BeforeOrEqual"), ("since", "Since"),
                               ("greater", "Greater"), ("on", "On"), ("not_on", "NotOn")):
            cases += [(f, method, (DT,), {}, "%s.call_000_%s(%s)" % (DATE, dotnet, DT_LOG)),
                      (f, method, (DT, by_time), {}, "%s.call_001_%s(%s,1)" % (DATE, dotnet, DT_LOG)),
                      (f, method, (), {"value": DT, "comparison_type": S.DateComparisonType.BY_DATE},
                       "%s.call_001_%s(%s,0)" % (DATE, dotnet, DT_LOG))]
        cases += [(f, "on", (datetime.date(2020, 1, 1),), {}, "%s.call_000_On(%s)" % (DATE, DT_LOG)),  # its midnight
                  (f, "on", (datetime.datetime(2020, 1, 1, 1, tzinfo=datetime.timezone(datetime.timedelta(hours=1))),),
                   {}, "%s.call_000_On(DateTime(637134336000000000,Utc))" % DATE)]
        self.run_cases(cases)
        clear_call_log()
        with self.assertRaises(TypeError) as cm:
            f.before(DT, 1)
        self.assertEqual(len(cm.exception.args[0]), 2)
        self.assertEqual(cm.exception.args[0][1], "can't build DateComparisonType value from 'int'")
        with self.assertRaises(TypeError) as cm:
            f.since(None)
        self.assertEqual(cm.exception.args[0][0], "can't build DateTime from 'NoneType'")
        self.assertEqual(call_log(), [])
        script(DATE + ".call_000_Before", "new")
        self.assertIs(type(f.before(DT)), S.MailQuery)
        del f, cases
        self.assertHandlesBack()

    def test_string_field(self):
        f = field("StringComparisonField")
        cases = []
        for method, dotnet in (("contains", "Contains"), ("not_contains", "NotContains"), ("equals", "Equals"),
                               ("not_equals", "NotEquals")):
            cases += [(f, method, ("x",), {}, "%s.call_000_%s('x')" % (STRING, dotnet)),
                      (f, method, (None,), {}, "%s.call_000_%s(null)" % (STRING, dotnet)),
                      (f, method, ("x", True), {}, "%s.call_001_%s('x',true)" % (STRING, dotnet)),
                      (f, method, (), {"value": "x", "ignore_case": False}, "%s.call_001_%s('x',false)" % (STRING, dotnet))]
        cases += [(f, "empty", (), {}, STRING + ".call_000_Empty()"), (f, "not_empty", (), {}, STRING + ".call_000_NotEmpty()")]
        self.run_cases(cases)
        clear_call_log()
        with self.assertRaises(TypeError) as cm:
            f.contains("x", 1)
        self.assertEqual(len(cm.exception.args[0]), 2)
        self.assertEqual(cm.exception.args[0][1], "can't build bool from 'int'")
        for method in ("empty", "not_empty"):
            with self.assertRaises(TypeError):
                getattr(f, method)("x")
        self.assertEqual(call_log(), [])
        # Python's operators compare .NET objects and build no query
        self.assertFalse(f == "x")
        script(STRING + ".call_001_Contains", "new:Kavrin.Email.Tools.Search.MailQuery")
        self.assertIs(type(f.contains("x", True)), S.MailQuery)
        del f, cases
        self.assertHandlesBack()

    def test_enum_field(self):
        f = field("EnumComparisonField")
        value = S.DateComparisonType.BY_DATE_TIME._as_uni_enum()  # a System.Enum of kavrin.morrow
        clear_call_log()
        enum_text = "Enum(Kavrin.Email.Tools.Search.DateComparisonType.BY_DATE_TIME)"
        self.run_cases([(f, "equals", (value,), {}, "%s.call_000_Equals(%s)" % (ENUM, enum_text)),
                        (f, "not_equals", (), {"value": value}, "%s.call_000_NotEquals(%s)" % (ENUM, enum_text)),
                        (f, "not_in", (None,), {}, ENUM + ".call_000_NotIn(null)"),
                        (f, "not_in", ([value],), {}, ENUM + ".call_000_NotIn(<python kind 2>)"),
                        (f, "not_in", (), {"values": (x for x in ())}, ENUM + ".call_000_NotIn(<python kind 2>)")])
        clear_call_log()
        for bad in (S.DateComparisonType.BY_DATE, 1, None):
            with self.subTest(case=repr(bad)):
                with self.assertRaises(TypeError) as cm:
                    f.equals(bad)
                self.assertEqual(cm.exception.args, ("can't build Enum value from '%s'" % type(bad).__name__,))
        for bad, name in [(5, "int")] + support.NOT_COLLECTIONS:  # a str is no collection
            with self.subTest(case=repr(bad)):
                with self.assertRaises(TypeError) as cm:
                    f.not_in(bad)
                self.assertEqual(str(cm.exception), "can't build IEnumerable value from '%s'" % name)
        self.assertEqual(call_log(), [])
        del f, value
        self.assertHandlesBack()

    def test_binary_and_bool_fields(self):
        b, flag = field("BinaryComparisonField"), field("BoolComparisonField")
        cases = []
        for method, dotnet in (("equals", "Equals"), ("not_equals", "NotEquals")):
            cases += [(b, method, (b"ab",), {}, "%s.call_000_%s(bytes(61-62))" % (BINARY, dotnet)),
                      (b, method, (bytearray(b"ab"),), {}, "%s.call_000_%s(bytes(61-62))" % (BINARY, dotnet)),
                      (b, method, (memoryview(b"ab"),), {}, "%s.call_000_%s(bytes(61-62))" % (BINARY, dotnet)),
                      (b, method, (None,), {}, "%s.call_000_%s(null)" % (BINARY, dotnet)),
                      (b, method, ("ab",), {}, "%s.call_001_%s('ab')" % (BINARY, dotnet)),
                      (flag, method, (True,), {}, "%s.call_000_%s(true)" % (BOOL, dotnet))]
        self.run_cases(cases)
        clear_call_log()
        with self.assertRaises(TypeError) as cm:
            b.equals(42)
        self.assertEqual(cm.exception.args, (["can't build byte[] from 'int'", "can't build String from 'int'"],))
        with self.assertRaises(TypeError) as cm:
            b.equals(memoryview(bytearray(b"abcd"))[::2])
        self.assertIn(cm.exception.args[0][0], ("can't get internal buffer", "buffer is not contiguous"))
        with self.assertRaises(TypeError) as cm:
            flag.equals(1)
        self.assertEqual(cm.exception.args, ("can't build bool from 'int'",))
        self.assertEqual(call_log(), [])
        del b, flag, cases
        self.assertHandlesBack()

    def test_numeric_fields(self):
        fields = [(field("DoubleComparisonField"), DOUBLE, 1.5, "1.5", 5, "can't build 'Double' from 'int'"),
                  (field("IntComparisonField"), INT, -7, "-7", True, "can't build 'Int32' from 'bool'"),
                  (field("LongComparisonField"), LONG, 2 ** 40, str(2 ** 40), True, "can't build 'Int64' from 'bool'")]
        for f, interop, good, shown, bad, message in fields:
            with self.subTest(interop):
                clear_call_log()
                for method in NUMERIC:
                    getattr(f, method)(good)
                f.less(value=good)
                dotnet = ["Equals", "NotEquals", "Less", "Greater", "LessOrEqual", "GreaterOrEqual", "Less"]
                self.assertEqual(call_log(), ["%s.call_000_%s(%s)" % (interop, d, shown) for d in dotnet])
                clear_call_log()
                with self.assertRaises(TypeError) as cm:
                    f.less(bad)
                self.assertEqual(cm.exception.args, (message,))
                with self.assertRaises(TypeError):
                    f.equals(number=good)
                self.assertEqual(call_log(), [])
        for f, big in ((fields[1][0], 2 ** 31), (fields[2][0], 2 ** 63)):
            with self.assertRaises(OverflowError):
                f.greater(big)
        del fields, f
        self.assertHandlesBack()


P, C, I, V = ctypes.py_object, ctypes.c_char_p, ctypes.c_int, ctypes.c_void_p
_drive_handle = support.assembly_entry("Kavrin.WrpGen.Testing.GenericIteration", "DriveHandleEntry", P, P, I, I, I, I, V)
_drive_list = support.assembly_entry("Kavrin.WrpGen.Testing.GenericIteration", "DriveListGet", P, P, I, C, I)
_drive_seq = support.assembly_entry("Kavrin.WrpGen.Testing.GenericIteration", "DriveSeqGet", P, P, I, C, I)
_drive_iter = support.assembly_entry("Kavrin.WrpGen.Testing.GenericIteration", "DriveIterator", P, P, I, C)
LIST, ITER, SEQ = 23, 24, 46   # the slices of tag 843649AD
GET, SET, ADD, INSERT, REMOVE, CONTAINS, INDEX_OF = range(7)


class QueryElementTests(BindingTestCase):
    def test_dotnet_reads_python_collections(self):
        q = S.MailQuery("a")
        items = [q, None, "x"]
        self.assertEqual(_drive_list(items, LIST, b"Handle", 0), "0:h:Kavrin.Email.Tools.Search.MailQuery")
        self.assertEqual(_drive_seq(tuple(items), SEQ, b"Handle", 1), "0:h:null")
        self.assertEqual(_drive_list(items, LIST, b"Handle", 2), "-1!TypeError: can't build MailQuery value from 'str'")
        self.assertEqual(_drive_list(items, LIST, b"Handle", 3), "-2!IndexError: list index out of range")
        self.assertEqual(_drive_iter(iter([q, None, 5]), ITER, b"Handle"),
                         "0:h:Kavrin.Email.Tools.Search.MailQuery|0:h:null|2!TypeError: can't build MailQuery value "
                         "from 'int'")
        # the IList of queries that only checks arguments
        self.assertEqual(probe.library_element_arg("ilist_843649AD", items), (2, items))
        self.assertEqual(probe.library_element_arg("ilist_843649AD", (q,)), (3, (q,)))
        self.assertEqual(probe.library_element_arg("ilist_843649AD", None), (0, None))
        for bad, name in [(5, "int"), (q, "kavrin.email.tools.search.MailQuery")] + support.NOT_COLLECTIONS:
            with self.subTest(case=repr(bad)):
                with self.assertRaisesRegex(TypeError, r"^can't build IList value from '%s'$" % name):
                    probe.library_element_arg("ilist_843649AD", bad)
        del q, items
        self.assertHandlesBack()

    def test_dotnet_changes_python_lists_with_queries(self):
        q, other = S.MailQuery("a"), S.MailQuery("b")
        h = handle_of(q)
        lst = [other]
        self.assertEqual(_drive_handle(lst, LIST, SET, 1, 0, h), "0")
        self.assertIs(type(lst[0]), S.MailQuery)
        self.assertIsNot(lst[0], q)                 # a new wrapper of the object .NET handed in
        self.assertEqual(lst[0], q)
        self.assertEqual(_drive_handle(lst, LIST, ADD, 0, 0, None), "0")
        self.assertEqual(_drive_handle(lst, LIST, INSERT, 1, 0, handle_of(other)), "0")
        self.assertEqual(lst[1:], [q, None])
        self.assertEqual(lst[0], other)
        self.assertEqual(_drive_handle(lst, LIST, CONTAINS, 0, 0, h), "1")
        self.assertEqual(_drive_handle(lst, LIST, INDEX_OF, 0, 0, h), "1")
        self.assertEqual(_drive_handle(lst, LIST, REMOVE, 0, 0, None), "1")
        self.assertEqual(_drive_handle(lst, LIST, REMOVE, 0, 0, None), "0")   # absent: its ValueError cleared
        self.assertEqual(_drive_handle(lst, LIST, INDEX_OF, 0, 0, None), "-1")
        self.assertEqual(_drive_handle(lst, LIST, SET, 1, 5, h), "-2!IndexError: list assignment index out of range")
        self.assertEqual(_drive_handle((other, q), SEQ, 1, 0, 0, h), "1")     # sequence contains
        self.assertEqual(_drive_handle((other, q), SEQ, 2, 0, 0, h), "1")     # sequence index_of
        self.assertEqual(_drive_handle((other,), SEQ, 2, 0, 0, None), "-1")
        self.assertEqual(len(lst), 2)
        del q, other, lst
        self.assertHandlesBack()


SCRIPT_HEAD = r"""
import ctypes
import kavrin.email as email
import support
S = email.tools.search
P, I, V = ctypes.py_object, ctypes.c_int, ctypes.c_void_p
drive = support.assembly_entry("Kavrin.WrpGen.Testing.GenericIteration", "DriveHandleEntry", P, P, I, I, I, I, V)
new = support.assembly_entry("Kavrin.WrpGen.Testing.Bindings", "WriteNew", P, ctypes.c_char_p)
live = support.assembly_entry("Kavrin.WrpGen.Testing.Control", "LiveHandleCount", I)
before = live()
"""
UNUSABLE_BASE = SCRIPT_HEAD + r"""
script = support.assembly_entry("Kavrin.WrpGen.Testing.Bindings", "ScriptResult", None, ctypes.c_char_p, ctypes.c_char_p)
script(b"WrpCs_MailQuer_DD15D531.get_Subject", b"new")
builder = S.MailQueryBuilder()
report([("query field", lambda: S.QueryField._type_of()),
        ("string field", lambda: new(b"Kavrin.Email.Tools.Search.StringComparisonField")),
        ("subject", lambda: builder.subject),
        ("builder", lambda: S.MailQueryBuilder()),
        ("query", lambda: S.MailQuery("a"))])
del builder
print("LIVE|%d" % (live() - before))
"""
UNWRAPPABLE_QUERY = SCRIPT_HEAD + r"""
q = new(b"Kavrin.Email.Tools.Search.MailQueryBuilder")   # any wrapper holding a handle
h = ctypes.c_void_p.from_address(id(q) + object.__basicsize__).value
before = live()
lst = []
print("ADD|" + drive(lst, 23, 2, 0, 0, h))
print("SEQ|" + drive((1,), 46, 1, 0, 0, h))
print("LIST|%d" % len(lst))
print("LIVE|%d" % (live() - before))
"""


class MissingEntryTests(unittest.TestCase):
    def run_script(self, body, cls, entry):
        cases, lines = run_cases(body, "%s%s::%s=%d" % (NS, cls, entry, REFUSED_STATUS))
        return cases, lines, MISSING % (NS + cls, entry, REFUSED_STATUS)

    def test_unusable_bases(self):
        cases, lines, own = self.run_script(UNUSABLE_BASE, "WrpCs_QueryFie_6F2A96A8", "btp_CastAs")
        self.assertEqual(cases, {"query field": "TypeError|%s|None" % own,
                                 # a field's base chain reaches QueryField: the result cannot be wrapped
                                 "string field": "TypeError|%s|%s" % (REFERENCED, own),
                                 "subject": "TypeError|%s|%s" % (REFERENCED, own),
                                 "builder": "ok", "query": "ok"})
        self.assertEqual(lines, ["LIVE|0"])  # the handles of the results that could not be wrapped are freed

    def test_a_query_that_cannot_be_wrapped_fails_the_callback(self):
        _, lines, own = self.run_script(UNWRAPPABLE_QUERY, QUERY, "btp_TypeOf")
        # the error pending, the handle .NET handed in freed, the list unchanged
        self.assertEqual(lines, ["ADD|-1!TypeError: " + own, "SEQ|-1!TypeError: " + own, "LIST|0", "LIVE|0"])


if __name__ == "__main__":
    unittest.main()
