"""The description loader: what one line per member yields, what is derived,
and what it refuses."""
import os
import unittest

from support import ScratchTestCase, description

SAMPLE = '''
[[class]]
name = "Sample"
key = "0000BBBB"
tag = "0000CCCC"
interfaces = ["_IDisposableWrapper", "_IterableWrapper_CBE911FC", "_IterableWrapper"]
ctors = ["()", "#3 (String from, Int32 count as cnt)", "(Sample other)"]
methods = [
    "static Sample Load(String fileName)",
    "static Sample Load(Stream stream)",
    "#4 void Save(String fileName)",
    "void Save(Stream stream)",
    "static Boolean Check(String fileName)",
    "Bytes[] Check()",
    "void Import(Stream stream) as import_from_stream",
]
properties = ["String Subject { get; set; }", "Boolean IsSigned { get; }", "String From { get; set; }"]
statics = ["String AssemblyVersion;", "Sample Default { get; }", "String Name { get; set; }"]
'''


class LoaderTests(ScratchTestCase):
    def test_one_line_per_member(self):
        c = self.module(SAMPLE).classes[0]
        self.assertEqual(c.dotnet, "Kavrin.T.Sample")
        self.assertEqual(c.interop_class, "WrpNs_Kavrin.WrpNs_T.WrpCs_Sample_0000CCCC")
        self.assertEqual(c.kind, "class")
        self.assertEqual(c.converters, ["argument", "result"])
        self.assertTrue(c.disposable)
        self.assertEqual(c.iterable, "CBE911FC")
        self.assertEqual(c.entries, [
            "ctor_000_Sample", "ctor_003_Sample", "ctor_004_Sample",
            "call_000_Load", "call_001_Load", "call_004_Save", "call_005_Save", "call_000_Check", "call_001_Check",
            "call_000_Import",
            "get_Subject", "set_Subject", "get_IsSigned", "get_From", "set_From",
            "getsa_AssemblyVersion", "getsa_Default", "getsa_Name", "setsa_Name",
            "btp_TypeOf", "btp_CastTo", "btp_ReInterpretObj", "btp_CastAs", "btp_IsAssignable"])
        self.assertEqual([(p.dotnet, p.keyword, p.type, p.irregular) for p in c.ctors[1].params],
                         [("from", "from_address", "String", False), ("count", "cnt", "Int32", True)])
        load, save, check, imp = c.methods
        self.assertEqual([(m.name, m.static, m.mixed) for m in c.methods],
                         [("load", True, False), ("save", False, False), ("check", False, True),
                          ("import_from_stream", False, False)])
        self.assertEqual([a.instance for a in check.attempts], [False, True])
        self.assertEqual([(a.result, [p.type for p in a.params]) for a in load.attempts],
                         [("Sample", ["String"]), ("Sample", ["Stream"])])
        self.assertEqual([(p.name, bool(p.set)) for p in c.properties],
                         [("subject", True), ("is_signed", False), ("from_address", True)])
        self.assertEqual([(s.name, s.field, bool(s.set)) for s in c.statics],
                         [("ASSEMBLY_VERSION", True, False), ("default", False, False), ("name", False, True)])

    def test_refusals(self):
        cases = [
            ("is not \"[static] Result Name(parameters)\"", ['"Save(String x)"'], "methods"),
            ("are not adjacent", ['"void A()"', '"void B()"', '"void A(Int32 x)"'], "methods"),
            ("follows the naming rule", ['"void Save(String fileName) as save"'], "methods"),
            ("give different Python names", ['"void Save() as keep"', '"void Save(String x) as store"'], "methods"),
            ("is a keyword", ['"void Import(Stream stream)"'], "methods"),
            ("does not follow attempt", ['"()"', '"(Int32 a)"', '"#1 (String s)"'], "ctors"),
            ("follows the naming rule", ['"(String fileName as file_name)"'], "ctors"),
            ("no usable Python name", ['"(String fileName as class)"'], "ctors"),
            ("is not \"Type name\"", ['"(String)"'], "ctors"),
            ("is not \"Type Name { get; }\"", ['"String Subject;"'], "properties"),
            ("unknown value type", ['"Nothing Subject { get; }"'], "properties"),
        ]
        for fragment, lines, key in cases:
            with self.subTest(fragment=fragment, lines=lines):
                self.refused(fragment, classes='[[class]]\nname = "S"\nkey = "0000BBBB"\ntag = "0000CCCC"\n%s = [%s]\n'
                             % (key, ", ".join(lines)))

    def test_value_type_modifiers(self):
        m = self.module(enums='[[enum]]\nname = "E"\nkey = "0000EEEE"\ntag = "0000EEEF"\nmembers = [["A", 1]]\n',
                        classes='''
            [[class]]
            name = "S"
            key = "0000BBBB"
            tag = "0000CCCC"
            methods = [
                "Int32? Get(Int64 tag, DateTime? since)",
                "Boolean TryGet(Int64 tag, out String value, ref S info, out E e)",
                "exact String[] Split(String text)",
                "iface IEnumerable<String> Echo(IEnumerable<String> items)",
            ]
            properties = ["E? Mode { get; set; }", "iface IList<String> Names { get; }"]
            statics = ["Guid? Id;"]
            ''')
        get, try_get, split, echo = m.classes[0].methods
        shapes = lambda t: (str(t), t.nullable, t.byref, t.form)
        self.assertEqual([shapes(t) for t in [get.attempts[0].result] + [p.type for p in get.attempts[0].params]],
                         [("Int32", True, None, None), ("Int64", False, None, None), ("DateTime", True, None, None)])
        self.assertEqual([shapes(p.type) for p in try_get.attempts[0].params][1:],
                         [("String", False, "out", None), ("S", False, "ref", None), ("E", False, "out", None)])
        self.assertEqual([p.keyword for p in try_get.attempts[0].params], ["tag", "value", "info", "e"])
        self.assertEqual([shapes(a.result) for a in (split.attempts[0], echo.attempts[0])],
                         [("_ArrayWrapper_CBE911FC", False, None, "exact"),
                          ("_IterableWrapper_CBE911FC", False, None, "iface")])
        c = m.classes[0]
        self.assertEqual([shapes(p.type) for p in c.properties + c.statics],
                         [("E", True, None, None), ("_IListWrapper_CBE911FC", False, None, "iface"),
                          ("Guid", True, None, None)])

    def test_modifier_refusals(self):
        head = '[[class]]\nname = "S"\nkey = "0000BBBB"\ntag = "0000CCCC"\n'
        cases = [
            ("'String' cannot be nullable", 'methods = ["String? Get()"]'),
            ("'S' cannot be nullable", 'properties = ["S? Other { get; }"]'),
            ("'Stream' cannot be by reference", 'methods = ["void Get(out Stream s)"]'),
            ("'Int32' cannot be by reference", 'methods = ["void Get(out Int32? s)"]'),
            ("only a method parameter is by reference", 'ctors = ["(out Int32 s)"]'),
            ("needs a generic result with a Python type", 'methods = ["exact String Get()"]'),
            ("has no type in the catalogue", 'methods = ["iface IEnumerable<Int32> Get()"]'),
            ("is not \"Type name\"", 'methods = ["void Get(exact String[] a)"]'),
            ("DateTimeOffset is never an argument", 'methods = ["void Set(DateTimeOffset when)"]'),
            ("IEnumerable is never a result", 'methods = ["IEnumerable Get()"]'),
            ("Enum is never a result", 'properties = ["Enum Kind { get; }"]'),
        ]
        for fragment, lines in cases:
            with self.subTest(fragment=fragment):
                self.refused(fragment, classes=head + lines + "\n")

    def test_table_refusals(self):
        head = '[[class]]\nname = "S"\nkey = "0000BBBB"\ntag = "0000CCCC"\n'
        cases = [
            ("unknown keys ['entries']", head + 'entries = []\n'),
            ("not eight upper-case hex digits", head.replace("0000BBBB", "bbbb")),
            ("unknown kind", head + 'kind = "struct"\n'),
            ("give 6 host entries, not 7", head + 'ctors = ["()"]\nentry_count = 7\n'),
            ("share the key 0000BBBB", head + head.replace('"S"', '"T"').replace("0000CCCC", "0000DDDD")),
            ("share the tag 0000CCCC", head + head.replace('"S"', '"T"').replace("0000BBBB", "0000DDDD")),
            ("stand-in answers for 'call_000_X'", head + '[[class.standin]]\nentry = "call_000_X"\nparam = "p"\n'
                                                        'answers = [["A", "B"]]\n'),
        ]
        for fragment, classes in cases:
            with self.subTest(fragment=fragment):
                self.refused(fragment, classes=classes)
        # the members give the entry count the library states
        self.assertEqual(len(self.module(classes=head + 'ctors = ["()"]\nentry_count = 6\n').classes[0].entries), 6)

    def test_property_delete(self):
        head = '[[class]]\nname = "S"\nkey = "0000BBBB"\ntag = "0000CCCC"\n'
        self.refused("property_delete 'ValueError' is not one of AttributeError, TypeError",
                     classes=head + 'property_delete = "ValueError"\n')
        self.assertEqual(self.module(classes=head).classes[0].property_delete, "AttributeError")
        # a file's own value is its classes' default; a class may still say otherwise
        other = head.replace('"S"', '"T"').replace("0000BBBB", "0000DDDD").replace("0000CCCC", "0000EEEE")
        text = ('property_delete = "TypeError"\n[module]\nname = "kavrin.t"\nkey = "0000AAAA"\nnamespace = "Kavrin.T"\n'
                + head + other + 'property_delete = "AttributeError"\n')
        module = self.load(("t/t.toml", text))[0]
        self.assertEqual({c.name: c.property_delete for c in module.classes}, {"S": "TypeError", "T": "AttributeError"})

    def test_static_names_rule(self):
        m = self.module(classes='''
            [[class]]
            name = "Tags"
            key = "0000BBBB"
            tag = "0000CCCC"
            kind = "static_class"
            static_names = { strip_prefix = "PR_" }
            statics = ["Int64 PR_7BIT_DISPLAY_NAME;", "Int64 PR_SUBJECT;", "Int64 PR_X; as PR_X_OWN",
                       "Int64 PidTagUrlName; as PID_TAG_URL_NAME"]
            ''')
        self.assertEqual([s.name for s in m.classes[0].statics],
                         ["7BIT_DISPLAY_NAME", "SUBJECT", "PR_X_OWN", "PID_TAG_URL_NAME"])
        self.assertEqual(m.classes[0].entries[:4], ["getsa_PR_7BIT_DISPLAY_NAME", "getsa_PR_SUBJECT", "getsa_PR_X",
                                                    "getsa_PidTagUrlName"])
        # a field without the prefix needs its name written
        self.refused("lacks the prefix 'PR_'; give its name with \"as\"", classes='''
            [[class]]
            name = "Tags"
            key = "0000BBBB"
            tag = "0000CCCC"
            static_names = { strip_prefix = "PR_" }
            statics = ["Int64 PR_SUBJECT;", "Int64 PidTagUrlName;"]
            ''')
        self.refused("lacks the prefix 'PR_'", classes='''
            [[class]]
            name = "Tags"
            key = "0000BBBB"
            tag = "0000CCCC"
            static_names = { strip_prefix = "PR_" }
            statics = ["Int64 SUBJECT;"]
            ''')

    def test_orders(self):
        classes = "".join('[[class]]\nname = "%s"\nkey = "0000%04X"\ntag = "1000%04X"\n' % (n, i, i)
                          for i, n in enumerate(["b", "B", "a", "A"]))
        # ordinal order of the .NET names: upper case before lower case
        self.assertEqual([c.name for c in self.module(classes).classes], ["A", "B", "a", "b"])
        given = self.module(classes, extra='class_order = ["b", "a", "Future", "B", "A"]\n')
        self.assertEqual([c.name for c in given.classes], ["b", "a", "B", "A"])
        self.refused("has no place in the module's order", classes=classes, extra='class_order = ["a", "b"]\n')


class TypeNameTests(ScratchTestCase):
    """Generic instantiations in the .NET syntax, and bound types of other
    modules by their short names."""
    E = ('[module]\nname = "kavrin.e"\nkey = "000000A5"\nnamespace = "Kavrin.Email"\n'
         '[[class]]\nname = "MailMessage"\nkey = "000000B6"\ntag = "B80952C0"\n'
         '[[class]]\nname = "Contact"\nkey = "000000B7"\ntag = "000000C7"\n'
         '[[class]]\nname = "Attachment"\nkey = "000000BB"\ntag = "C3139974"\n')
    F = ('[module]\nname = "kavrin.f"\nkey = "000000A6"\nnamespace = "Kavrin.F"\n'
         '[[class]]\nname = "Contact"\nkey = "000000B8"\ntag = "000000C8"\n'
         '[[class]]\nname = "Card"\nkey = "000000B9"\ntag = "000000C9"\nmethods = [%s]\n')

    def load_f(self, *lines):
        return self.load(("e/e.toml", self.E), ("f/f.toml", self.F % ", ".join('"%s"' % ln for ln in lines)))

    def test_generic_instantiations_by_their_element(self):
        # (as written, the wrapper type it names, as a result or an argument)
        cases = [
            ("IEnumerable<String>", "_IterableWrapper_CBE911FC", "%s Get(%s items)"),
            ("IEnumerator<String>", "_IterWrapper_CBE911FC", "%s Get()"),
            ("IList<String>", "_IListWrapper_CBE911FC", "%s Get()"),
            ("String[]", "_ArrayWrapper_CBE911FC", "%s Get(%s items)"),
            ("List<String>", "_ListWrapper_CBE911FC", "%s Get(%s items)"),
            ("ReadOnlyCollection<String>", "_ReadOnlyColWrapper_CBE911FC", "%s Get()"),
            ("IEnumerable<Int32>", "_IterableWrapper_A4A29720", "void Set(%s items)"),
            ("Bytes[]", "_ArrayWrapper_292EBAD0", "%s Get()"),
            ("Stream[]", "_ArrayWrapper_D28651D3", "void Set(%s items)"),
            # library elements of another module, by their short names: the tag is the element's
            ("IList<MailMessage>", "_IListWrapper_B80952C0", "%s Get()"),
            ("ICollection<Attachment>", "_IColWrapper_C3139974", "%s Get()"),
        ]
        for written, named, line in cases:
            with self.subTest(written=written):
                _, f = self.load_f(line.replace("%s", written))
                a = f.by_name["Card"].methods[0].attempts[0]
                types = [t for t in [a.result] + [p.type for p in a.params] if t != "void"]
                self.assertEqual(types, [named] * line.count("%s"))

    def test_short_names_across_modules(self):
        _, f = self.load_f("MailMessage Get(kavrin.e.Contact other, Contact own)", "Card Copy()")
        get, copy = f.by_name["Card"].methods
        # another module's type by its qualified name; an own type first
        self.assertEqual([get.attempts[0].result] + [p.type for p in get.attempts[0].params],
                         ["kavrin.e.MailMessage", "kavrin.e.Contact", "Contact"])
        self.assertEqual(copy.attempts[0].result, "Card")

    def test_refusals_name_the_file_and_line(self):
        cases = [
            (r"f\.toml:13: kavrin\.f\.Card call_000_Get: write _ListWrapper_CBE911FC in the \.NET syntax, List<String>",
             "_ListWrapper_CBE911FC Get()"),
            (r"f\.toml:13: .*write _ArrayWrapper_292EBAD0 in the \.NET syntax, Bytes\[\]", "_ArrayWrapper_292EBAD0 Get()"),
            (r"f\.toml:13: .*Dictionary<String> is no generic kind of the catalogue \(IEnumerable<T>, IEnumerator<T>",
             "Dictionary<String> Get()"),
            (r"f\.toml:13: .*ReadOnlyCollection<Int32> is no instantiation of the generic catalogue",
             "ReadOnlyCollection<Int32> Get()"),
            (r"f\.toml:13: .*unknown value type 'Nothing'", "void Set(List<Nothing> items)"),
            (r"f\.toml:13: .*kavrin\.e\.MailMessage is the only type of that name: write MailMessage",
             "void Set(kavrin.e.MailMessage m)"),
        ]
        for pattern, line in cases:
            with self.subTest(line=line):
                with self.assertRaisesRegex(description.DescriptionError, pattern):
                    self.load(("e/e.toml", self.E), ("f/f.toml", self.F.replace("Contact", "Own") % '"%s"' % line))
        # a name that several other modules share
        with self.assertRaisesRegex(description.DescriptionError, r"g\.toml:9: kavrin\.g\.G call_000_Get: 'Contact' is "
                                    r"a type of several modules: write one of kavrin\.e\.Contact, kavrin\.f\.Contact"):
            self.load(("e/e.toml", self.E), ("f/f.toml", self.F % ""),
                      ("g/g.toml", '[module]\nname = "kavrin.g"\nkey = "000000A7"\nnamespace = "Kavrin.G"\n'
                                   '[[class]]\nname = "G"\nkey = "000000BA"\ntag = "000000CA"\n'
                                   'methods = ["Contact Get()"]\n'))


class ModuleTreeTests(ScratchTestCase):
    ROOT = '[module]\nname = "kavrin.r"\nkey = "000000A1"\nnamespace = "Kavrin.R"\nchildren = ["c"]\n'
    CHILD = '[module]\nname = "kavrin.r.c"\nkey = "000000A2"\n'

    def test_children_and_foreign_bases(self):
        root, child = self.load(("r/r.toml", self.ROOT + '''
            [[class]]
            name = "Base"
            key = "000000B1"
            tag = "000000C1"
            interfaces = ["IThing", "_IDisposableWrapper"]
            [[class]]
            name = "IThing"
            key = "000000B2"
            tag = "000000C2"
            kind = "interface"
            [[class]]
            name = "Items"
            key = "000000B3"
            tag = "000000C3"
            dotnet_base = "System.Collections.Generic.List<string>"
            interfaces = ["_IColWrapper_CBE911FC", "_IDisposableWrapper"]
            '''), ("r/c/c.toml", self.CHILD + '''namespace = "Kavrin.R.C"
            [[class]]
            name = "Derived"
            key = "000000B4"
            tag = "000000C4"
            base = "Base"
            interfaces = ["IThing", "_IDisposableWrapper"]
            '''))
        self.assertEqual(root.children, [{"name": "c", "init": "wrpPy_mlit_000000A2_c"}])
        by = {c.name: c for c in root.classes + child.classes}
        self.assertEqual(by["Base"].dotnet_interfaces, ["Kavrin.R.IThing", "System.IDisposable"])
        # what the .NET base has already is not listed again, but IDisposable is
        # (a disposable class logs its own Dispose)
        self.assertEqual(by["Derived"].dotnet_interfaces, ["System.IDisposable"])
        self.assertEqual(by["Items"].dotnet_interfaces, ["System.IDisposable"])
        self.assertEqual(by["Derived"].dotnet, "Kavrin.R.C.Derived")
        # a unit declares what it names of other modules, never their headers
        import emit_bindings
        unit = emit_bindings.emit(child, "r/c/c.toml", "c", self.dir)["bindings/c.gen.cpp"]
        self.assertIn("extern const PyShBndTypeRef wrpPy_tysp_000000B1_Base;", unit)
        self.assertIn("PyObject* wrpPy_conv_clr_to_py_000000B2_IThing(const PyObjectOutArg& arg);", unit)
        self.assertNotIn("wrpPy_tyds_000000B3_Items", unit)
        self.assertNotIn('#include "bindings/r.gen.h"', unit)

    def test_module_refusals(self):
        with self.assertRaisesRegex(description.DescriptionError, "no description of the child module kavrin.r.c"):
            self.load(("r/r.toml", self.ROOT))
        with self.assertRaisesRegex(description.DescriptionError, "the parts are the other description files beside "
                                                                  "it: drop parts"):
            self.load(("p/p.toml", '[module]\nname = "kavrin.p"\nkey = "000000A3"\nparts = []\n'))
        with self.assertRaisesRegex(description.DescriptionError, "names its .NET namespace"):
            self.load(("q/q.toml", '[module]\nname = "kavrin.q"\nkey = "000000A4"\n'
                                   '[[class]]\nname = "X"\nkey = "000000B5"\ntag = "000000C5"\n'))
        # an element of the generic catalogue keeps the catalogue's tag
        with self.assertRaisesRegex(description.DescriptionError, "the generic catalogue lists Kavrin.Email.MailMessage"):
            self.load(("e/e.toml", '[module]\nname = "kavrin.e"\nkey = "000000A5"\nnamespace = "Kavrin.Email"\n'
                                   '[[class]]\nname = "MailMessage"\nkey = "000000B6"\ntag = "000000C6"\n'))

    def test_parts_and_units(self):
        import emit_bindings
        self.write("p/more.toml", '[[class]]\nname = "Two"\nkey = "000000B8"\ntag = "000000C8"\n')
        m, = self.load(("p/p.toml", '[module]\nname = "kavrin.p"\nkey = "000000A3"\nnamespace = "Kavrin.P"\n'
                                    '[[class]]\nname = "One"\nkey = "000000B7"\n'
                                    'tag = "000000C7"\n'))
        # one unit per description file; the module's tables in its own file's
        out = emit_bindings.emit(m, "p/p.toml", "p", self.dir)
        self.assertEqual(sorted(out), ["bindings/p.gen.cpp", "bindings/p.gen.h", "bindings/p.more.gen.cpp"])
        self.assertIn("PyTypeObject wrpPy_tyds_000000B8_Two = ", out["bindings/p.more.gen.cpp"])
        self.assertNotIn("PyTypeObject wrpPy_tyds_000000B8_Two = ", out["bindings/p.gen.cpp"])
        self.assertIn("const PyShBndModuleDesc wrpPy_mldc_000000A3_p = ", out["bindings/p.gen.cpp"])

    def test_the_folder_tree(self):
        mod = '[module]\nkey = "%s"\n'
        self.write("email/email.toml", mod % "000000A1")
        self.write("email/a/a.toml", mod % "000000A2" + 'namespace = "Kavrin.A"\n')
        self.write("email/a/one.toml", '[[class]]\nname = "One"\nkey = "000000B1"\ntag = "000000C1"\n')
        self.write("email/a/models/models.toml", mod % "000000A3")
        self.write("email/b/models/models.toml", mod % "000000A4")
        self.write("email/b/notes.txt", "not a description")
        self.write("tests/probe/fixture.toml", mod % "000000A5" + 'name = "kavrin._probe.fix"\n')
        self.write("tests/probe/fixture_more.toml", "")
        self.write("tests/probe/s/s.toml", mod % "000000A6" + 'name = "kavrin._probe.fix.s"\n')
        found = description.find_descriptions(self.dir)
        rel = lambda path: os.path.relpath(path, self.dir).replace(os.sep, "/")  # noqa: E731
        self.assertEqual([(rel(p), stem, name, ext) for p, stem, name, ext in found], [
            ("email/email.toml", "email", "kavrin.email", "email"),
            ("email/a/a.toml", "a", "kavrin.email.a", "email"),
            ("email/a/models/models.toml", "a_models", "kavrin.email.a.models", "email"),
            ("email/b/models/models.toml", "b_models", "kavrin.email.b.models", "email"),
            ("tests/probe/fixture.toml", "probe_fix", None, "probe"),
            ("tests/probe/s/s.toml", "probe_s", None, "probe"),
        ])
        modules = description.load_all(found)
        self.assertEqual([m.name for m in modules], ["kavrin.email", "kavrin.email.a", "kavrin.email.a.models",
                                                     "kavrin.email.b.models", "kavrin._probe.fix", "kavrin._probe.fix.s"])
        self.assertEqual([rel(p) for p in modules[1].parts], ["email/a/one.toml"])
        self.assertEqual([rel(p) for p in modules[4].parts], ["tests/probe/fixture_more.toml"])
        # where the folder names the module, the description does not
        self.write("email/a/a.toml", mod % "000000A2" + 'name = "kavrin.email.a"\n')
        with self.assertRaisesRegex(description.DescriptionError, r"a\.toml: \[module\]: the folder names the module "
                                                                  r"kavrin\.email\.a: drop name"):
            description.load_all(description.find_descriptions(self.dir))
        # one description per folder
        self.write("email/a/one.toml", mod % "000000A7")
        with self.assertRaisesRegex(description.DescriptionError, r"2 of the description files \['a.toml', 'one.toml'\] "
                                                                  r"have a \[module\] table, not one"):
            description.find_descriptions(self.dir)

    def test_result_only_interface(self):
        import emit_bindings
        m, = self.load(("p/p.toml", '[module]\nname = "kavrin.p"\nkey = "000000A3"\nnamespace = "Kavrin.P"\n'
                                    '[[class]]\nname = "ICommand"\nkey = "000000B7"\ntag = "000000C7"\n'
                                    'kind = "interface"\nconverters = ["result"]\nmethods = ["ICommand Execute()"]\n'))
        unit = emit_bindings.emit(m, "p/p.toml", "p", self.dir)["bindings/p.gen.cpp"]
        # its results are wrapped by the interface rule; nothing converts an argument
        self.assertIn("PyShBndInterface<&wrpPy_tyds_000000B7_ICommand, nullptr>", unit)
        self.assertNotIn("wrpPy_conv_py_to_clr_000000B7_ICommand", unit)
        with self.assertRaisesRegex(description.DescriptionError, "which has no argument converter"):
            self.load(("q/q.toml", '[module]\nname = "kavrin.q"\nkey = "000000A4"\nnamespace = "Kavrin.Q"\n'
                                   '[[class]]\nname = "ICommand"\nkey = "000000B8"\ntag = "000000C8"\n'
                                   'kind = "interface"\nconverters = ["result"]\n'
                                   'methods = ["void Run(ICommand next)"]\n'))


if __name__ == "__main__":
    unittest.main()
