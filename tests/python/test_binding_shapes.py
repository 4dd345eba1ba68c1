"""Type and member shapes of the binding scheme, each on fixture types of
kavrin._probe.binding (tests/probe/probe_binding.toml) and of its child
module kavrin._probe.binding.shapes (tests/probe/shapes/shapes.toml), as
Python and the .NET side (the stand-in's call log) see them:

    IShapeBase (extends IDisposable): refresh(), token, timeout
    IShapeExtended (extends IShapeBase): fetch(id: String) / (number: Int64), and IShapeBase's members
    ShapeClient (IShapeBase, IDisposable; .NET: IShapeExtended too): token, timeout
    ShapeFormatter: format(entry: String) / (datatime: DateTime), header
    ShapeDebugFormatter(ShapeFormatter): format(entry) / ShapeFormatter's (datatime)
    IShapeTagProvider: generate(kind: Int32) / (name: String), tag_of(id: Int64)
    ShapeTagCollection: find, IShapeTagProvider's generate and tag_of, clear; [Int64] of ShapeTagItem, writable
    ShapeWords: iterated through the non-generic IEnumerable; [Int64] of String, writable
    ShapeNumbers (Int32 collection): static values (ShapeNumbers), names (List<String>); ShapeDates (DateTime)
    ShapeTags (static class): 7BIT_X, SUBJECT, SUBJECT_W (Int64, the .NET names less "PR_"), get_name
    ShapeBase: save(file_name) / (file_name, mode) / (size), title
    shapes.ShapeDerived(ShapeBase): save(size, name) / ShapeBase's 000 (file_name) and 002 (size), extra
    shapes.ShapeLeaf: depth;  ShapeParentDerived(shapes.ShapeLeaf): label
"""
import datetime
import os
import sys
import unittest

import kavrin._probe as probe

from support import (BindingTestCase, MISSING, NO_CONSTRUCTOR, PROXY_ERROR, REFUSED_STATUS, call_log, clean_env,
                     clear_call_log, fail_next, run_python, script, ticks)

F = probe.binding_module()
SH = F.shapes
NS = "WrpNs_Kavrin.WrpNs_WrpGen.WrpNs_Testing."
IBASE, IEXT, CLIENT = "WrpCs_IShapeBa_5A3B2E02", "WrpCs_IShapeEx_5A3B2E04", "WrpCs_ShapeCli_5A3B2E06"
FMT, DEBUG = "WrpCs_ShapeFor_5A3B2E08", "WrpCs_ShapeDeb_5A3B2E0A"
TAGP, TAGS, WORDS = "WrpCs_IShapeTa_5A3B2E0C", "WrpCs_ShapeTag_5A3B2E10", "WrpCs_ShapeWor_5A3B2E12"
STATICS, BASE = "WrpCs_ShapeTag_5A3B2E18", "WrpCs_ShapeBas_5A3B2E1A"
DERIVED, LEAF = "WrpCs_ShapeDer_5A3B2E32", "WrpCs_ShapeLea_5A3B2E34"
CHILD_NS = NS + "WrpNs_Shapes."
CASTS = ["get_type", "_type_of", "_cast_to", "_cast_from", "_reinterpret_obj", "_cast_as", "_is_assignable"]


def own_names(cls):
    return [n for n in vars(cls) if not n.startswith("__") or n in ("__enter__", "__exit__")]


def marker_names(cls):
    return sorted(t.__name__ for t in vars(cls)["_additional_interfaces"])


class DisposableInterfaceTests(BindingTestCase):
    def test_markers_and_tables(self):
        self.assertEqual(marker_names(F.IShapeBase), ["_IDisposableWrapper"])
        self.assertEqual(marker_names(F.IShapeExtended), ["IShapeBase", "_IDisposableWrapper"])
        self.assertEqual(vars(F.IShapeExtended)["_implicit_interfaces"],
                         vars(F.IShapeExtended)["_additional_interfaces"])
        self.assertEqual(marker_names(F.ShapeClient), ["IShapeBase", "_IDisposableWrapper"])
        # own members first, then those of the extended interface
        self.assertEqual(own_names(F.IShapeExtended)[:4], ["__enter__", "__exit__", "fetch", "refresh"])
        self.assertEqual(own_names(F.IShapeExtended)[4:11], CASTS)
        self.assertEqual(own_names(F.IShapeExtended)[11:13], ["token", "timeout"])
        for cls in (F.IShapeBase, F.IShapeExtended):
            with self.assertRaises(TypeError) as cm:
                cls()
            self.assertEqual(str(cm.exception), NO_CONSTRUCTOR)

    def test_context_manager_disposes(self):
        client = F.ShapeClient()
        ext = F.IShapeExtended._cast_to(client).value
        self.assertIs(type(ext), F.IShapeExtended)
        clear_call_log()
        with ext as entered:
            self.assertIs(entered, ext)
        self.assertIn("Kavrin.WrpGen.Testing.ShapeClient.Dispose()", call_log())
        with self.assertRaises(KeyError):      # the body's exception is not suppressed
            with F.IShapeBase._cast_to(client).value:
                raise KeyError("body")
        del client, ext, entered
        self.assertHandlesBack()

    def test_extended_interface_members_call_the_base_host(self):
        client = F.ShapeClient()
        ext = F.IShapeExtended._cast_to(client).value
        clear_call_log()
        ext.refresh()
        ext.token = "tok"
        ext.timeout = 2 ** 31 - 1
        self.assertEqual(call_log(), [IBASE + ".call_000_Refresh()", IBASE + ".set_Token('tok')",
                                      IBASE + ".set_Timeout(2147483647)"])
        # the same .NET object: the class's own accessors read what the interface's wrote
        self.assertEqual((client.token, client.timeout), ("tok", 2 ** 31 - 1))
        clear_call_log()
        script(IEXT + ".call_000_Fetch", "fetched")
        self.assertEqual(ext.fetch("a"), "fetched")
        self.assertIsNone(ext.fetch(2 ** 40))
        self.assertEqual(call_log(), [IEXT + ".call_000_Fetch('a')", IEXT + ".call_001_Fetch(1099511627776)"])
        with self.assertRaises(TypeError) as cm:
            ext.fetch(1.5)
        self.assertEqual(cm.exception.args[0], ["can't build String from 'float'", "can't build 'Int64' from 'float'"])
        with self.assertRaises(TypeError):
            ext.timeout = "x"
        del client, ext
        self.assertHandlesBack()


class SharedAttemptTests(BindingTestCase):
    """An attempt served by another type's host in one module: the date-time
    attempt of ShapeFormatter in ShapeDebugFormatter's format."""

    def test_attempts_and_their_hosts(self):
        f = F.ShapeDebugFormatter()
        when = datetime.datetime(2020, 1, 2, 3, 4, 5)
        cases = [
            (("e",), {}, DEBUG + ".call_000_Format('e')"),
            ((None,), {}, DEBUG + ".call_000_Format(null)"),
            ((when,), {}, FMT + ".call_001_Format(DateTime(%d,Unspecified))" % ticks(when)),
            ((), {"datatime": datetime.date(2020, 1, 2)},
             FMT + ".call_001_Format(DateTime(%d,Unspecified))" % ticks(datetime.datetime(2020, 1, 2))),
        ]
        for args, kwargs, entry in cases:
            with self.subTest(args=args, kwargs=kwargs):
                clear_call_log()
                self.assertIsNone(f.format(*args, **kwargs))
                self.assertEqual(call_log(), [entry])
        script(FMT + ".call_001_Format", "shared")
        self.assertEqual(f.format(when), "shared")
        script(FMT + ".get_Header", "head")
        self.assertEqual(f.header, "head")      # the base's property, its host

    def test_failures(self):
        f = F.ShapeDebugFormatter()
        clear_call_log()
        with self.assertRaises(TypeError) as cm:
            f.format(5)
        self.assertEqual(cm.exception.args, (["can't build String from 'int'", "can't build DateTime from 'int'"],))
        with self.assertRaises(TypeError) as cm:
            f.format(datetime=datetime.datetime(2020, 1, 2))   # the keyword is "datatime"
        self.assertEqual(len(cm.exception.args[0]), 2)
        self.assertEqual(call_log(), [])
        fail_next(FMT + ".call_001_Format")
        with self.assertRaises(RuntimeError) as cm:
            f.format(datetime.time(1, 2))
        self.assertEqual(str(cm.exception), PROXY_ERROR)
        self.assertEqual(len(call_log()), 1)
        with self.assertRaises(TypeError) as cm:
            F.ShapeFormatter()
        self.assertEqual(str(cm.exception), NO_CONSTRUCTOR)


class InterfaceMethodsInClassTests(BindingTestCase):
    def test_table_and_host(self):
        self.assertEqual(own_names(F.ShapeTagCollection)[:5], ["find", "generate", "tag_of", "clear", "get_type"])
        self.assertEqual(marker_names(F.ShapeTagCollection), ["IShapeTagProvider"])
        c = F.ShapeTagCollection()
        clear_call_log()
        script(TAGP + ".call_000_TagOf", str(-2 ** 63))
        self.assertEqual(c.tag_of(2 ** 40), -2 ** 63)
        self.assertEqual(c.generate(3), 0)
        self.assertEqual(c.generate(name="n"), 0)
        self.assertIsNone(c.find(7))
        self.assertEqual(call_log(), [TAGP + ".call_000_TagOf(1099511627776)", TAGP + ".call_000_Generate(3)",
                                      TAGP + ".call_001_Generate('n')", TAGS + ".call_000_Find(7)"])
        with self.assertRaises(TypeError) as cm:
            c.generate(1.5)
        self.assertEqual(cm.exception.args[0], ["can't build 'Int32' from 'float'", "can't build String from 'float'"])
        with self.assertRaises(TypeError) as cm:
            c.tag_of("x")           # a single attempt: the converter's own message
        self.assertEqual(str(cm.exception), "can't build 'Int64' from 'str'")


class IndexerWriteTests(BindingTestCase):
    """An indexer with a write entry and a 64-bit index, without a length."""

    def test_write_and_read(self):
        c, item, other = F.ShapeTagCollection(), F.ShapeTagItem(), F.ShapeTagItem()
        clear_call_log()
        c[0] = item                 # the stand-in appends at index Count
        c[1] = None
        c[0] = other
        self.assertEqual(call_log(), [TAGS + ".btp_SqSetItem(0,#Kavrin.WrpGen.Testing.ShapeTagItem)",
                                      TAGS + ".btp_SqSetItem(1,null)",
                                      TAGS + ".btp_SqSetItem(0,#Kavrin.WrpGen.Testing.ShapeTagItem)"])
        self.assertIs(type(c[0]), F.ShapeTagItem)
        self.assertEqual(c[0], other)
        self.assertIsNone(c[1])
        del c, item, other
        self.assertHandlesBack()

    def test_indices_reach_dotnet_unchanged(self):
        c, item = F.ShapeTagCollection(), F.ShapeTagItem()
        for index in (2, -1, 2 ** 40, -2 ** 63):
            with self.subTest(index=index):
                clear_call_log()
                with self.assertRaises(IndexError) as cm:
                    c[index]
                self.assertEqual(str(cm.exception), "list index out of range")
                with self.assertRaises(IndexError):
                    c[index] = item
                self.assertEqual(call_log(), [TAGS + ".btp_SqGetItem(%d)" % index,
                                              TAGS + ".btp_SqSetItem(%d,#Kavrin.WrpGen.Testing.ShapeTagItem)" % index])
        clear_call_log()
        with self.assertRaises(IndexError):
            c[2 ** 70]              # Python's own: no index of the sequence protocol
        self.assertEqual(call_log(), [])

    def test_refusals(self):
        c, item = F.ShapeTagCollection(), F.ShapeTagItem()
        c[0] = item
        clear_call_log()
        for key in (0, 5, -1):
            with self.subTest(key=key):
                with self.assertRaises(ValueError) as cm:
                    del c[key]
                self.assertEqual(str(cm.exception), "elements removing not supported")
        with self.assertRaises(TypeError) as cm:
            c[0] = 5
        self.assertEqual(str(cm.exception), "can't build ShapeTagItem value from 'int'")
        with self.assertRaises(TypeError):
            len(c)
        self.assertEqual(call_log(), [])
        self.assertEqual(c[0], item)
        fail_next(TAGS + ".btp_SqSetItem")
        with self.assertRaises(RuntimeError) as cm:
            c[0] = None
        self.assertEqual(str(cm.exception), PROXY_ERROR)
        self.assertEqual(c[0], item)


class ProtocolIterationTests(BindingTestCase):
    def test_iterates_through_the_enumerable_protocol(self):
        self.assertEqual(marker_names(F.ShapeWords), ["_IterableWrapper"])
        w = F.ShapeWords()
        self.assertEqual(list(w), [])
        w[0], w[1], w[2] = "a", "b\u20ac", None
        clear_call_log()
        it = iter(w)
        self.assertEqual(type(it).__name__, "_IterWrapper")
        self.assertEqual(list(it), ["a", "b\u20ac", None])
        self.assertEqual(call_log("SiApiEnumerable."), ["SiApiEnumerable.GetEnumerator"])
        self.assertEqual((w[1], w[2]), ("b\u20ac", None))
        with self.assertRaises(TypeError) as cm:
            w[0] = 5
        self.assertEqual(str(cm.exception), "can't build String from 'int'")
        del w, it
        self.assertHandlesBack()


class SystemElementCollectionTests(BindingTestCase):
    def test_int32_collection(self):
        n = F.ShapeNumbers()
        n.append(3)
        n.extend([4, -2 ** 31])
        self.assertEqual(list(n), [3, 4, -2 ** 31])
        self.assertEqual((len(n), n.length, n[1], n[-1], n[0:2], 4 in n, n.index(4)), (3, 3, 4, -2 ** 31, [3, 4],
                                                                                       True, 1))
        n[0] = 9
        self.assertEqual(n[0], 9)
        for value, error, message in [("x", TypeError, "can't build 'Int32' from 'str'"),
                                      (True, TypeError, "can't build 'Int32' from 'bool'"),
                                      (2 ** 31, OverflowError, None)]:
            with self.subTest(value=value):
                with self.assertRaises(error) as cm:
                    n.append(value)
                if message:
                    self.assertEqual(str(cm.exception), message)
        self.assertEqual(list(n), [9, 4, -2 ** 31])

    def test_datetime_collection(self):
        self.assertIn("_IListWrapper_9F8DCB2C", marker_names(F.ShapeDates))
        d = F.ShapeDates()
        when = datetime.datetime(2020, 1, 2, 3, 4, 5, 6000)
        d.append(when)
        d.append(datetime.date(2021, 5, 6))
        self.assertEqual(list(d), [when, datetime.datetime(2021, 5, 6)])
        self.assertEqual(d[-1:], [datetime.datetime(2021, 5, 6)])
        with self.assertRaises(TypeError) as cm:
            d.append("2020")
        self.assertEqual(str(cm.exception), "can't build DateTime from 'str'")


class StaticShapeTests(BindingTestCase):
    def test_collection_statics_answer_lasting_collections(self):
        values = F.ShapeNumbers.values
        self.assertIs(type(values), F.ShapeNumbers)
        values.append(7)
        self.assertEqual(list(F.ShapeNumbers.values), [7])
        self.assertEqual(list(F.ShapeNumbers().values), [7])     # also read through an instance
        names = F.ShapeNumbers.names
        self.assertEqual(type(names).__name__, "_ListWrapper_CBE911FC")
        names.append("n")
        self.assertEqual(list(F.ShapeNumbers.names), ["n"])
        values.clear()
        names.clear()

    def test_names_by_the_class_rule_and_int64_values(self):
        T = F.ShapeTags
        self.assertEqual(sorted(n for n in vars(T) if n[0].isdigit() or n.isupper()), ["7BIT_X", "SUBJECT", "SUBJECT_W"])
        clear_call_log()
        self.assertEqual(getattr(T, "7BIT_X"), 0)
        self.assertEqual(call_log(), [STATICS + ".getsa_PR_7BIT_X()"])
        for value in (2 ** 40 + 5, -2 ** 63, 2 ** 63 - 1):
            with self.subTest(value=value):
                script(STATICS + ".getsa_PR_7BIT_X", str(value))
                self.assertEqual(getattr(T, "7BIT_X"), value)
        script(STATICS + ".getsa_PR_SUBJECT_W", "-1")
        self.assertEqual((T.SUBJECT, T.SUBJECT_W, getattr(T, "7BIT_X")), (0, -1, 0))
        with self.assertRaises(TypeError):
            T.SUBJECT = 1
        self.assertIsNone(T.get_name(2 ** 40))
        self.assertEqual(call_log()[-1], STATICS + ".call_000_GetName(1099511627776)")

    def test_descriptor_not_made_is_import_error_1020(self):
        self.assertEqual(probe.install_statics_refused(),
                         (ImportError, "Type initialization internal error (-1020) <kavrin._probe.binding.ShapeTags,"
                          "7BIT_X>", MemoryError))
        self.assertEqual(getattr(F.ShapeTags, "7BIT_X"), 0)      # the installed descriptors stay


class CrossModuleTests(BindingTestCase):
    def test_bases_in_another_module(self):
        self.assertIs(F.shapes.ShapeDerived.__base__, F.ShapeBase)     # readied before its base's module
        self.assertIs(F.ShapeParentDerived.__base__, SH.ShapeLeaf)
        self.assertEqual(SH.ShapeDerived.__module__, "kavrin._probe.binding.shapes")
        self.assertNotIn("kavrin._probe.binding.shapes", sys.modules)
        d, p = SH.ShapeDerived(), F.ShapeParentDerived()
        self.assertIsInstance(d, F.ShapeBase)
        clear_call_log()
        d.title = "t"
        d.extra = "e"
        p.depth = 3
        p.label = "l"
        self.assertEqual(call_log(), [BASE + ".set_Title('t')", DERIVED + ".set_Extra('e')", LEAF + ".set_Depth(3)",
                                      "WrpCs_ShapePar_5A3B2E1C.set_Label('l')"])
        # the base's accessors with the derived object's handle: its own .NET object
        self.assertEqual((d.title, d.extra, p.depth, p.label), ("t", "e", 3, "l"))
        del d, p
        self.assertHandlesBack()

    def test_attempts_served_by_the_base_host_of_another_module(self):
        d = SH.ShapeDerived()
        cases = [
            ((5, "n"), {}, DERIVED + ".call_000_Save(5,'n')"),
            (("f",), {}, BASE + ".call_000_Save('f')"),
            ((), {"file_name": None}, BASE + ".call_000_Save(null)"),
            ((2 ** 40,), {}, BASE + ".call_002_Save(1099511627776)"),
        ]
        for args, kwargs, entry in cases:
            with self.subTest(args=args, kwargs=kwargs):
                clear_call_log()
                self.assertIsNone(d.save(*args, **kwargs))
                self.assertEqual(call_log(), [entry])
        clear_call_log()
        with self.assertRaises(TypeError) as cm:
            d.save(1.5)
        self.assertEqual(cm.exception.args[0][1:], ["can't build String from 'float'", "can't build 'Int64' from 'float'"])
        with self.assertRaises(TypeError) as cm:
            d.save("f", 1)          # ShapeBase's 001 is not one of the group's
        self.assertEqual(len(cm.exception.args[0]), 3)
        self.assertEqual(call_log(), [])
        fail_next(BASE + ".call_000_Save")
        with self.assertRaises(RuntimeError):
            d.save("f")
        self.assertEqual(call_log(), [BASE + ".call_000_Save('f')"])
        script(BASE + ".call_002_Save", "saved")
        self.assertEqual(d.save(1), "saved")
        F.ShapeBase().save("f", 1)


UNUSABLE_SCRIPT = r"""
import sys
sys.path.insert(0, %(tests)r)
import kavrin.email, kavrin._probe as probe
F = probe.binding_module()
SH = F.shapes
from support import outcome

for name, action in [("base", F.ShapeBase), ("derived", SH.ShapeDerived), ("leaf", SH.ShapeLeaf),
                     ("parent derived", F.ShapeParentDerived), ("ibase", F.IShapeBase._type_of),
                     ("iextended", F.IShapeExtended._type_of), ("client", F.ShapeClient),
                     ("tags", F.ShapeTagCollection), ("tag item", F.ShapeTagItem), ("words", F.ShapeWords),
                     ("debug formatter", F.ShapeDebugFormatter)]:
    print("CASE|%%s|%%s" %% (name, outcome(action)))
"""


class UnusableShapeTests(unittest.TestCase):
    def run_case(self, refuse):
        code = UNUSABLE_SCRIPT % {"tests": os.path.dirname(os.path.abspath(__file__))}
        result = run_python(code, env=clean_env(KAVRIN_STANDIN_REFUSE=";".join(
            "%s::%s=%d" % (cls, entry, REFUSED_STATUS) for cls, entry in refuse)))
        self.assertEqual(result.returncode, 0, result)
        return dict(l.split("|", 2)[1:] for l in result.stdout.splitlines() if l.startswith("CASE|"))

    def test_refused_entries_make_their_users_unusable(self):
        refused = [(NS + BASE, "get_Title"), (CHILD_NS + LEAF, "get_Depth"), (NS + IBASE, "call_000_Refresh"),
                   (NS + TAGP, "call_001_Generate"), ("Kavrin.WrpGen.Interop.SiApiEnumerable", "GetEnumerator"),
                   (NS + FMT, "get_Header")]
        cases = self.run_case(refused)
        own = {cls: MISSING % (cls, entry, REFUSED_STATUS) for cls, entry in refused}
        chained = "TypeError|one or more refereced type is not initialized|"
        self.assertEqual(cases, {
            "base": "TypeError|%s|None" % own[NS + BASE],
            "derived": chained + own[NS + BASE],                 # a base in a module initialised later
            "leaf": "TypeError|%s|None" % own[CHILD_NS + LEAF],
            "parent derived": chained + own[CHILD_NS + LEAF],    # a base in a module initialised earlier
            "ibase": "TypeError|%s|None" % own[NS + IBASE],
            "iextended": chained + own[NS + IBASE],              # the interface it extends
            "client": "ok",                                      # a class's interfaces are not its references
            "tags": chained + own[NS + TAGP],                    # the interface whose methods it reuses
            "tag item": "ok",
            "words": chained + own["Kavrin.WrpGen.Interop.SiApiEnumerable"],
            "debug formatter": chained + own[NS + FMT],
        })

    def test_disposable_protocol_host_in_the_interfaces_validity(self):
        host = "Kavrin.WrpGen.Interop.SiApiDisposable"
        cases = self.run_case([(host, "btp_IsAssignable")])
        chained = "TypeError|one or more refereced type is not initialized|" + MISSING % (host, "btp_IsAssignable",
                                                                                          REFUSED_STATUS)
        for name in ("ibase", "iextended", "client"):
            self.assertEqual(cases[name], chained, name)
        self.assertEqual(cases["base"], "ok")


if __name__ == "__main__":
    unittest.main()
