"""The loader's type and member shapes: attempts served by another type's
host, an interface's methods in a class's table, interfaces that extend
IDisposable and other interfaces, indexers with a write entry or a 64-bit
index, iteration through the non-generic protocol, collections over system
element types, the stand-in's kept streams; what each yields and what it
refuses."""
import unittest

from support import ScratchTestCase, description

ROOT = '''[module]
name = "kavrin.r"
key = "000000A1"
namespace = "Kavrin.R"
children = ["c"]

[[class]]
name = "IBase"
key = "000000B1"
tag = "000000C1"
kind = "interface"
interfaces = ["_IDisposableWrapper"]
methods = ["void Refresh()"]
properties = ["String Token { get; set; }"]

[[class]]
name = "IMore"
key = "000000B2"
tag = "000000C2"
kind = "interface"
interfaces = ["IBase", "_IDisposableWrapper"]
methods = ["Base Fetch(String id)", "void Refresh(Int32 times) as again"]

[[class]]
name = "Base"
key = "000000B3"
tag = "000000C3"
interfaces = ["IMore", "_IDisposableWrapper"]
ctors = ["()"]
methods = [
    "void Save(String fileName)",
    "void Save(Int64 size)",
    "Fetch from IMore",
]
'''
CHILD = '''[module]
name = "kavrin.r.c"
key = "000000A2"
namespace = "Kavrin.R.C"

[[class]]
name = "Derived"
key = "000000B4"
tag = "000000C4"
base = "Base"
ctors = ["()"]
methods = [
    "void Save(Int64 size, String name)",
    "void Save(Int64 size) from Base.call_001_Save",
]
'''


class ServedMemberTests(ScratchTestCase):
    def test_what_other_hosts_serve(self):
        root, child = self.load(("r/r.toml", ROOT), ("r/c/c.toml", CHILD))
        by = {c.name: c for c in root.classes + child.classes}
        derived, base, more = by["Derived"], by["Base"], by["IMore"]
        # a served attempt holds no entry of its own and takes no number
        self.assertEqual(derived.entries[:2], ["ctor_000_Derived", "call_000_Save"])
        save = derived.methods[0]
        self.assertEqual([(a.entry, a.served_by) for a in save.attempts],
                         [("call_000_Save", None), ("call_001_Save", base)])
        # an interface's method in the class's table, served by the interface's host
        fetch = base.methods[1]
        self.assertEqual((fetch.name, fetch.reused_from, [a.served_by for a in fetch.attempts]), ("fetch", more, [more]))
        self.assertNotIn("call_000_Fetch", base.entries)
        self.assertEqual(base.reused_interfaces, [more])
        # an interface takes the members of the one it extends, after its own
        self.assertEqual([(m.name, [a.served_by.name if a.served_by else None for a in m.attempts])
                          for m in more.methods], [("fetch", [None]), ("again", [None]), ("refresh", ["IBase"])])
        self.assertEqual([(p.name, p.served_by.name) for p in more.properties], [("token", "IBase")])
        self.assertEqual(more.entries, ["call_000_Fetch", "call_000_Refresh", "btp_TypeOf", "btp_CastTo",
                                        "btp_CastAs", "btp_IsAssignable"])
        self.assertEqual(more.reused_interfaces, [by["IBase"]])
        self.assertTrue(more.disposable)
        # the units: the serving host's access object, declared where another module's serves
        import emit_bindings
        unit = emit_bindings.emit(child, "r/c/c.toml", "c", self.dir)["bindings/c.gen.cpp"]
        self.assertIn("extern const PyShBndTypeAccess wrpPy_tyac_000000B3_Base;", unit)
        self.assertIn(", &wrpPy_tyac_000000B3_Base},", unit)
        own = emit_bindings.emit(root, "r/r.toml", "r", self.dir)["bindings/r.gen.cpp"]
        self.assertIn("const PyShBndTypeAccess wrpPy_tyac_000000B3_Base = wrpPyB_000000B3_Base::access;", own)
        # validity: the interface extended (IMore), the reused interface last (Base)
        self.assertIn("k_refs_000000B2[] = {&wrpPye_bltp_idisposable_is_not_valid, "
                      "&wrpPy_bltp_000000B1_IBase_is_not_valid};", own)
        self.assertIn("k_refs_000000B3[] = {&wrpPye_bltp_idisposable_is_not_valid, "
                      "&wrpPy_bltp_000000B2_IMore_is_not_valid};", own)

    def test_refusals(self):
        cases = [
            ("is no base of Derived", CHILD.replace("Base.call", "Other.call"), ROOT +
             '[[class]]\nname = "Other"\nkey = "000000B5"\ntag = "000000C5"\nmethods = ["void Save(Int64 size)"]\n'),
            ("the attempt differs", CHILD.replace("(Int64 size) from", "(Int64 length) from"), ROOT),
            ("has no attempt call_007_Save of its own", CHILD.replace("call_001_Save", "call_007_Save"), ROOT),
            ("are instance attempts", CHILD.replace('"void Save(Int64 size) from', '"static void Save(Int64 size) from'),
             ROOT),
            ("every attempt of Save is another type's", CHILD.replace('"void Save(Int64 size, String name)",', ''), ROOT),
            ("takes no number of its own", CHILD.replace('"void Save(Int64 size) from', '"#3 void Save(Int64 size) from'),
             ROOT),
            ("is no interface of its interface set", CHILD, ROOT.replace('interfaces = ["IMore", "_IDisposableWrapper"]',
                                                                         'interfaces = ["_IDisposableWrapper"]')),
            ("IMore has no method Lost", CHILD, ROOT.replace('"Fetch from IMore"', '"Lost from IMore"')),
            ("an interface's set holds _IDisposableWrapper and the interfaces it extends", CHILD,
             ROOT.replace('interfaces = ["IBase", "_IDisposableWrapper"]', 'interfaces = ["IBase", "_IterableWrapper"]')),
            ("IMore extends IDisposable: the interface set lists _IDisposableWrapper too", CHILD,
             ROOT.replace('interfaces = ["IMore", "_IDisposableWrapper"]', 'interfaces = ["IMore"]')),
        ]
        for fragment, child, root in cases:
            with self.subTest(fragment=fragment):
                with self.assertRaises(description.DescriptionError) as cm:
                    self.load(("r/r.toml", root), ("r/c/c.toml", child))
                self.assertIn(fragment, str(cm.exception))


class SharedInstanceTests(ScratchTestCase):
    def test_an_instance_of_several_units_is_compiled_once(self):
        # Derived's Find and IMore's Fetch share a runner, Derived's served
        # Save and Base's own Save another; its other Save overload is its own
        child = CHILD.replace('methods = [', 'methods = [\n    "Base Find(String id)",')
        root, child = self.load(("r/r.toml", ROOT), ("r/c/c.toml", child))
        import emit_bindings
        uses = {}
        for m, rel in ((root, "r/r.toml"), (child, "r/c/c.toml")):
            uses.update(emit_bindings.emit_units(m, rel, m.stem, self.dir)[1])
        shared = emit_bindings.shared_instances(uses)
        find = [i for i in shared if "wrpPy_tyds_000000B3_Base" in i]
        save = emit_bindings.instantiation("PyShBnd_Run", "true, PyShBndVoid, PyShBndInt64")
        own = emit_bindings.instantiation("PyShBnd_Run", "true, PyShBndVoid, PyShBndInt64, PyShBndString")
        self.assertEqual(len(find), 1)
        self.assertIn(save, shared)
        self.assertIn(own, uses["bindings/c.gen.cpp"])
        self.assertNotIn(own, shared)
        unit = emit_bindings.instances_unit(shared)
        for i in find + [save]:
            self.assertIn("\n" + i + "\n", unit)
        self.assertIn("extern PyTypeObject wrpPy_tyds_000000B3_Base;", unit)
        self.assertNotIn(own, unit)
        for m, rel, name in ((root, "r/r.toml", "bindings/r.gen.cpp"), (child, "r/c/c.toml", "bindings/c.gen.cpp")):
            text = emit_bindings.emit(m, rel, m.stem, self.dir, shared)[name]
            self.assertIn("extern " + find[0], text)
            self.assertNotIn("extern " + own, text)
            # declared before the table that takes the runner's address
            runner = find[0][len("template int "):find[0].index(">(") + 1]
            self.assertLess(text.index("extern template"), text.index("&" + runner + ","))


HEAD = '[[class]]\nname = "S"\nkey = "0000BBBB"\ntag = "0000CCCC"\n'
ITEM = '[[class]]\nname = "Item"\nkey = "0000BBBD"\ntag = "0000CCCD"\n'


class ItemShapeTests(ScratchTestCase):
    def test_indexers_iteration_and_system_collections(self):
        m = self.module(HEAD + 'interfaces = ["_IterableWrapper"]\n[class.indexer]\ntype = "Item"\n'
                               'writable = true\nindex = "Int64"\n' + ITEM)
        s = m.by_name["S"]
        self.assertEqual((s.iter_protocol, s.iterable, s.indexer.index), (True, "", "Int64"))
        self.assertEqual(s.entries[:2], ["btp_SqGetItem", "btp_SqSetItem"])
        # a generic enumerable or a collection iterates through its element's wrappers instead
        generic = self.module(HEAD + 'interfaces = ["_IterableWrapper_CBE911FC", "_IterableWrapper"]\n').classes[0]
        self.assertEqual((generic.iter_protocol, generic.iterable), (False, "CBE911FC"))
        numbers = self.module(HEAD + 'interfaces = ["_IterableWrapper", "_IListWrapper", "_IColWrapper"]\n'
                                     'collection = "Int32"\n').classes[0]
        self.assertEqual((numbers.iter_protocol, numbers.collection.element, numbers.collection.tag),
                         (False, "Int32", "A4A29720"))
        # the stand-in's .NET base is the List<T> of the element (C# names System.String by its keyword)
        self.assertEqual(numbers.dotnet_base, "System.Collections.Generic.List<System.Int32>")
        names = self.module(HEAD + 'collection = { element = "String", variant = "icol" }\n[class.indexer]\n'
                                   'type = "String"\n').classes[0]
        self.assertEqual((names.collection.variant, names.collection.tag, names.dotnet_base),
                         ("icol", "CBE911FC", "System.Collections.Generic.List<string>"))

    def test_refusals(self):
        indexer = HEAD + '[class.indexer]\ntype = "%s"\n%s' + ITEM
        cases = [
            ("the unchecked read of a sized indexer takes a 32-bit index",
             indexer % ("String", 'length = "f"\nindex = "Int64"\n')),
            ("unknown indexer keys ['entries']", indexer % ("Item", 'entries = ["btp_SqGetItem"]\n')),
            ("is none of ('Int32', 'Int64')", indexer % ("Item", 'index = "Int16"\n')),
            ("unknown indexer keys ['width']", indexer % ("Item", 'width = 2\n')),
            ("writes Item items, which have no argument converter",
             indexer % ("Item", 'writable = true\n') + 'converters = ["result"]\n'),
            ("t.toml:9: kavrin.t.S: the collection's element 'Decimal' is no system element type",
             HEAD + 'collection = "Decimal"\n'),
            ("t.toml:9: kavrin.t.S: unknown value type 'Nothing'", HEAD + 'collection = "Nothing"\n'),
            ("unknown collection keys ['tag'] (its tag is its element's)",
             HEAD + '[class.collection]\nelement = "Int32"\ntag = "A4A29720"\n'),
            ("a collection's .NET base is the List<T> of its element: drop dotnet_base",
             HEAD + 'collection = "Int32"\ndotnet_base = "System.Collections.Generic.List<System.Int32>"\n'),
            ("converters = [] is the default of its kind: drop it", HEAD + 'kind = "static_class"\nconverters = []\n'),
            ("converters = ['argument', 'result'] is the default of its kind: drop it",
             HEAD + 'converters = ["argument", "result"]\n'),
        ]
        for fragment, classes in cases:
            with self.subTest(fragment=fragment):
                self.refused(fragment, classes=classes)


ENUMERABLE = '''[module]
name = "kavrin.e"
key = "000000A3"
namespace = "Kavrin.Email"

[[class]]
name = "MailMessage"
key = "000000B6"
tag = "B80952C0"
interfaces = ["_IterableWrapper_B80952C0", "_IterableWrapper"]
ctors = ["()"]

[[class]]
name = "Derived"
key = "000000B7"
tag = "000000C7"
base = "MailMessage"
interfaces = ["_IterableWrapper_B80952C0", "_IterableWrapper"]
ctors = ["()"]
'''


class StandinShapeTests(ScratchTestCase):
    def test_a_derived_enumerable_takes_its_bases_enumerator(self):
        (m,) = self.load(("e/e.toml", ENUMERABLE))
        import emit_standin
        cs = emit_standin.emit(m, "e/e.toml", "e")["standin/e.gen.cs"]
        enumerator = "System.Collections.Generic.IEnumerator<global::Kavrin.Email.MailMessage> GetEnumerator()"
        self.assertEqual(cs.count(enumerator), 1)
        derived = cs[cs.index("public class Derived"):]
        derived = derived[:derived.index("\n}\n")]
        self.assertNotIn("GetEnumerator", derived)
        self.assertNotIn("IEnumerable", derived.split("{", 1)[0])   # nor lists the interfaces again

    def test_a_property_named_store(self):
        (m,) = self.load(("s/s.toml", STORE_PROPERTY))
        import emit_standin
        cs = emit_standin.emit(m, "s/s.toml", "s")["standin/s.gen.cs"]
        self.assertIn('get { return global::Kavrin.WrpGen.Testing.Store.Get<global::Kavrin.S.Store>(this, "Store"); }', cs)
        self.assertNotIn(" Store.", cs)   # the property store is named in full wherever it is used


STORE_PROPERTY = """
[module]
name = "kavrin.s"
key = "0000BBBB"
namespace = "Kavrin.S"

[[class]]
name = "Store"
key = "0000BBB1"
tag = "0000BBB2"
converters = ["result"]

[[class]]
name = "Holder"
key = "0000BBB3"
tag = "0000BBB4"
interfaces = ["_IDisposableWrapper"]
properties = ["Store Store { get; }"]
statics = ["Store Shared { get; }"]
"""


READER = '''
[[class]]
name = "Reader"
key = "0000BBBB"
tag = "0000CCCC"
ctors = ["(String path)", "(Stream stream)"]
methods = ["String Read()", "static String Peek()"]
%s'''
KEEPS = '[[class.standin]]\nentry = "ctor_001_Reader"\nkeeps = "stream"\n'
READS = '[[class.standin]]\nentry = "call_000_Read"\nreads = "stream"\n'


class StandinStreamTests(ScratchTestCase):
    def test_a_kept_stream_and_the_method_that_reads_it(self):
        m = self.module(classes=READER % (KEEPS + READS))
        c = m.classes[0]
        self.assertEqual([a.keeps for a in c.ctors], [None, "stream"])
        self.assertEqual([a.reads for meth in c.methods for a in meth.attempts], ["stream", None])
        import emit_standin
        cs = emit_standin.emit(m, "t/t.toml", "t")["standin/t.gen.cs"]
        self.assertIn('var o = new global::Kavrin.T.Reader();\n                global::Kavrin.WrpGen.Testing.Store.Set(o, "stream", a0);\n'
                      '                return Handles.Alloc(o);', cs)
        self.assertEqual(cs.count("Testing.Store.Set(o,"), 1)         # the path constructor keeps nothing
        self.assertIn('var kept = global::Kavrin.WrpGen.Testing.Store.Get<System.IO.Stream>(this, "stream");\n            if (kept != null)\n'
                      '                kept.CopyTo(System.IO.Stream.Null);\n            return (string)null;', cs)

    def test_refusals(self):
        cases = [
            ("keeps no Stream parameter 'path'", KEEPS.replace("ctor_001", "ctor_000").replace('"stream"', '"path"')),
            ("keeps no Stream parameter 'stream'", KEEPS.replace("ctor_001", "call_000")),
            ("reads 'stream', which no constructor keeps", READS),
            ("or is no instance method attempt", KEEPS + READS.replace("call_000_Read", "call_000_Peek")),
            ("one of `keeps`, `reads`", KEEPS.replace('keeps = "stream"', 'keeps = "stream"\nreads = "stream"')),
        ]
        for fragment, tables in cases:
            with self.subTest(fragment=fragment):
                self.refused(fragment, classes=READER % tables)


if __name__ == "__main__":
    unittest.main()
