"""Emits the stand-in C# of one described module (test equipment): per class
a .NET class of its real full name with its base and interfaces over a
property store, and its interop class with one static blittable entry per
host entry, each logging its call with decoded arguments, honouring the
scripted faults and results, and reporting every exception."""

import re

from description import generic_value, is_static_attempt
from kinds import VALUE_KINDS

# enumeration width -> C# integer type
ENUM_CS = {"Int32": "int", "Int64": "long", "Byte": "byte"}
# the property store of the stand-in objects, named in full: a library class
# may have a member of the same name (PersonalStorage.Store)
STORE = "global::Kavrin.WrpGen.Testing.Store"

# generic kind -> the .NET type over its element (a C# format)
GENERIC_NET = {
    "Iterable": "global::System.Collections.Generic.IEnumerable<{0}>",
    "Iter": "global::System.Collections.Generic.IEnumerator<{0}>",
    "IList": "global::System.Collections.Generic.IList<{0}>",
    "ICol": "global::System.Collections.Generic.ICollection<{0}>",
    "Array": "{0}[]",
    "List": "global::System.Collections.Generic.List<{0}>",
    "RoCol": "global::System.Collections.ObjectModel.ReadOnlyCollection<{0}>",
}


def cs_type(dotnet):
    """A .NET full name as C# names it ("A.B+C": the nested type A.B.C)."""
    return "global::" + dotnet.replace("+", ".")


# the C# keywords that name System types
CS_ALIASES = {"bool": "Boolean", "byte": "Byte", "sbyte": "SByte", "char": "Char", "decimal": "Decimal",
              "double": "Double", "float": "Single", "int": "Int32", "uint": "UInt32", "long": "Int64",
              "ulong": "UInt64", "short": "Int16", "ushort": "UInt16", "object": "Object", "string": "String"}


def same_type_key(cs):
    """One spelling of a C# type however it is written ("int",
    "global::System.Int32" and "System.Int32" are one type)."""
    cs = cs.replace("global::", "").replace(" ", "")
    return re.sub(r"(?<![\w.])(%s)(?![\w.])" % "|".join(CS_ALIASES), lambda g: "System." + CS_ALIASES[g.group(1)], cs)


# The public members of List<T> (over its element T) that a stand-in
# collection may declare again: a property by its name, a method by its name
# and parameter types. List<T> has no virtual members, so a stand-in's member
# of the same signature hides it. The stand-ins' other .NET bases (Exception,
# EventArgs) have none of their members declared again.
LIST_MEMBERS = (
    "Capacity", "Count",
    "Add(T)", "AddRange(System.Collections.Generic.IEnumerable<T>)", "AsReadOnly()", "BinarySearch(T)",
    "BinarySearch(T,System.Collections.Generic.IComparer<T>)",
    "BinarySearch(int,int,T,System.Collections.Generic.IComparer<T>)",
    "Clear()", "Contains(T)", "CopyTo(T[])", "CopyTo(T[],int)", "CopyTo(int,T[],int,int)", "Exists(System.Predicate<T>)",
    "Find(System.Predicate<T>)", "FindAll(System.Predicate<T>)", "FindIndex(System.Predicate<T>)",
    "FindIndex(int,System.Predicate<T>)", "FindIndex(int,int,System.Predicate<T>)", "FindLast(System.Predicate<T>)",
    "FindLastIndex(System.Predicate<T>)", "FindLastIndex(int,System.Predicate<T>)",
    "FindLastIndex(int,int,System.Predicate<T>)", "ForEach(System.Action<T>)", "GetEnumerator()", "GetRange(int,int)",
    "IndexOf(T)", "IndexOf(T,int)", "IndexOf(T,int,int)", "Insert(int,T)",
    "InsertRange(int,System.Collections.Generic.IEnumerable<T>)", "LastIndexOf(T)", "LastIndexOf(T,int)",
    "LastIndexOf(T,int,int)", "Remove(T)", "RemoveAll(System.Predicate<T>)", "RemoveAt(int)", "RemoveRange(int,int)",
    "Reverse()", "Reverse(int,int)", "Sort()", "Sort(System.Comparison<T>)", "Sort(System.Collections.Generic.IComparer<T>)",
    "Sort(int,int,System.Collections.Generic.IComparer<T>)", "ToArray()", "TrimExcess()", "TrueForAll(System.Predicate<T>)",
)


class StandinEmitter(object):
    def __init__(self, module, catalogue=None):
        self.m = module
        self.catalogue = catalogue
        self._inherited = {}  # id(class) -> inherited_members(class)

    def net_type(self, t):
        if getattr(t, "nullable", False):
            return "System.Nullable<%s>" % self.net_type(str(t))
        if t in VALUE_KINDS:
            return VALUE_KINDS[t].net
        if t in self.m.enum_by_name:
            return cs_type(self.m.enum_by_name[t].dotnet)
        inst = generic_value(t)
        if inst is not None:
            return GENERIC_NET[inst.kind].format(cs_type(inst.element))
        return cs_type(self.m.by_name[t].dotnet)

    def is_generic(self, t):
        return t not in VALUE_KINDS and t not in self.m.by_name and t not in self.m.enum_by_name and \
            generic_value(t) is not None

    def is_interface(self, t):
        return t in self.m.by_name and self.m.by_name[t].kind == "interface"

    def show(self, t, expr):
        if getattr(t, "nullable", False):
            return "Bindings.ShowValue(%s)" % expr
        kind = VALUE_KINDS.get(t)
        return "Bindings.%s(%s)" % (kind.show if kind else "ShowObject", expr)

    def arg(self, p, i):
        """(parameter declaration, local declaration, log expression). The
        local a<i> is what the .NET call takes; a collection's is a view of
        the decoded r<i> (what the log shows), declared after it where the
        call takes it (view_of)."""
        name = "a%d" % i
        if getattr(p.type, "nullable", False):
            return self.nullable_arg(p, i)
        if getattr(p.type, "byref", None):
            return self.byref_arg(p, i)
        if p.type in VALUE_KINDS:
            k = VALUE_KINDS[p.type]
            return ("%s p%d" % (k.param, i), "%s %s = %s;" % (k.net, name, k.decode.format("p%d" % i)),
                    self.show(p.type, name))
        net = self.net_type(p.type)
        if p.type in self.m.enum_by_name:
            cs = ENUM_CS[self.m.enum_by_name[p.type].width]
            return ("%s p%d" % (cs, i), "%s %s = (%s)p%d;" % (net, name, net, i), "Bindings.Show((long)%s)" % name)
        if self.is_interface(p.type):
            return ("VariantArg* p%d" % i, "%s %s = (%s)InterfaceResults.Read(p%d);" % (net, name, net, i),
                    self.show(p.type, name))
        if self.is_generic(p.type):
            # the log shows what crossed (a Python list shows as its kind);
            # the .NET call receives the collection, or null for a Python one
            return ("VariantArg* p%d" % i, "object r%d = Bindings.ReadCollection(p%d);" % (i, i),
                    self.show(p.type, "r%d" % i))
        return ("IntPtr p%d" % i, "%s %s = Bindings.Arg<%s>(p%d);" % (net, name, net, i), self.show(p.type, name))

    def view_of(self, p, i):
        """The statement declaring a collection argument's a<i> over its
        decoded r<i>, or None for an argument decoded into a<i> itself."""
        if getattr(p.type, "nullable", False) or getattr(p.type, "byref", None) or not self.is_generic(p.type):
            return None
        net = self.net_type(p.type)
        return "%s a%d = r%d as %s;" % (net, i, i, net)

    def nullable_arg(self, p, i):
        """A nullable argument: the has-value flag h<i> and the value p<i>."""
        net = self.net_type(p.type)
        if p.type in VALUE_KINDS:
            k = VALUE_KINDS[p.type]
            param, value = k.param, k.decode.format("p%d" % i)
        else:
            param, value = ENUM_CS[self.m.enum_by_name[p.type].width], "(%s)p%d" % (self.net_type(str(p.type)), i)
        return ("int h%d, %s p%d" % (i, param, i), "%s a%d = h%d != 0 ? (%s)%s : null;" % (net, i, i, net, value),
                "Bindings.ShowValue(a%d)" % i)

    def byref_arg(self, p, i):
        """A by-reference argument: the in-value p<i>, the out slot o<i> and,
        for a class, the pin holder n<i>; the .NET method takes it by ref."""
        t = str(p.type)
        net = self.net_type(t)
        if t in VALUE_KINDS:
            k = VALUE_KINDS[t]
            return ("%s p%d, %s o%d" % (k.param, i, k.byref[0], i), "%s a%d = %s;" % (net, i, k.decode.format("p%d" % i)),
                    self.show(t, "a%d" % i))
        if t in self.m.enum_by_name:
            cs = ENUM_CS[self.m.enum_by_name[t].width]
            return ("%s p%d, %s* o%d" % (cs, i, cs, i), "%s a%d = (%s)p%d;" % (net, i, net, i),
                    "Bindings.Show((long)a%d)" % i)
        return ("IntPtr p%d, IntPtr* o%d, IntPtr* n%d" % (i, i, i), "%s a%d = Bindings.Arg<%s>(p%d);" % (net, i, net, i),
                self.show(t, "a%d" % i))

    def byref_post(self, p, i):
        """After the .NET call: the out value (scripted as "<entry>/<parameter>"
        where a test sets one) stored through the out slot."""
        t = str(p.type)
        a, o = "a%d" % i, "o%d" % i
        key = 'E + "/%s"' % p.dotnet
        out = ["if (%s == null) throw new ArgumentNullException(\"%s\");" % (o, p.dotnet)]
        if t in VALUE_KINDS:
            k = VALUE_KINDS[t]
            out.insert(0, "%s = Bindings.Result(%s, %s);" % (a, key, a))
            out.append(k.byref[1].format(a, o))
        elif t in self.m.enum_by_name:
            cs = ENUM_CS[self.m.enum_by_name[t].width]
            out.insert(0, "%s = (%s)Bindings.Result(%s, (long)%s);" % (a, self.net_type(t), key, a))
            out.append("*%s = (%s)%s;" % (o, cs, a))
        else:
            out.insert(0, "%s = Bindings.ResultObject<%s>(%s, %s);" % (a, self.net_type(t), key, a))
            out.append("if (n%d == null) throw new ArgumentNullException(\"%s\");" % (i, p.dotnet))
            out.append("*%s = Handles.Alloc(%s); *n%d = *%s;" % (o, a, i, o))
        return out

    def param_decl(self, p):
        """A parameter of a stand-in library method."""
        return "%s%s %s" % ("ref " if getattr(p.type, "byref", None) else "", self.net_type(p.type), p.dotnet)

    def result_decl(self, t):
        if getattr(t, "nullable", False):
            base = str(t)
            if base in VALUE_KINDS:
                return VALUE_KINDS[base].result
            return (ENUM_CS[self.m.enum_by_name[base].width], "0")
        if getattr(t, "form", None) == "exact":
            return ("IntPtr", "IntPtr.Zero")
        if t in VALUE_KINDS:
            return VALUE_KINDS[t].result
        if self.is_interface(t) or self.is_generic(t):
            return ("void", None)  # written into the trailing record
        if t in self.m.enum_by_name:
            return (ENUM_CS[self.m.enum_by_name[t].width], "0")
        return ("IntPtr", "IntPtr.Zero")

    def returning(self, t, expr):
        """Statements that return the .NET value `expr` in the entry's form."""
        if getattr(t, "nullable", False):
            return self.returning_nullable(str(t), expr)
        if getattr(t, "form", None) == "exact":
            return "return Handles.Alloc(%s);" % expr
        if getattr(t, "form", None) == "iface":
            return "InterfaceResults.WriteCollection(%s, result);" % expr
        if t == "void":
            return "%s;" % expr if expr else ""
        if t in VALUE_KINDS:
            return VALUE_KINDS[t].ret.format(expr)
        if t in self.m.enum_by_name:
            # a scripted number stands for any value, named or not
            return "return (%s)Bindings.Result(E, (long)(%s));" % (ENUM_CS[self.m.enum_by_name[t].width], expr)
        if self.is_interface(t):
            return "InterfaceResults.Write(%s, result);" % expr
        if self.is_generic(t):
            return "CollectionResults.Write(%s, result);" % expr
        return "return Handles.Alloc(%s);" % expr

    def returning_nullable(self, t, expr):
        """A nullable result: the has-value flag through its pointer, then the
        value (returned, or written into the out record)."""
        head = ("var v = %s; if (hasValue == null) throw new ArgumentNullException(\"hasValue\"); "
                "*hasValue = v.HasValue ? 1 : 0; " % expr)
        if t in self.m.enum_by_name:
            return head + "return v.HasValue ? (%s)v.Value : (%s)0;" % ((ENUM_CS[self.m.enum_by_name[t].width],) * 2)
        k = VALUE_KINDS[t]
        ret = k.ret.format("v.Value")
        if k.out:
            return head + "if (v.HasValue) { %s }" % ret
        return head + "return v.HasValue ? %s : (%s)%s;" % (ret[len("return "):-1], k.result[0], k.result[1])

    def scripted(self, t, entry_const, fallback, crossed=None):
        """The scripted result of the entry, else `fallback`; `crossed`: the
        local holding what the entry's first collection argument crossed as
        (a result of the interface rule may be scripted to give it back)."""
        if t == "void":
            return None
        if crossed and self.is_generic(t) and getattr(t, "form", None) == "iface":
            return "Bindings.ResultCrossed<%s>(%s, %s, %s)" % (self.net_type(t), entry_const, fallback, crossed)
        if getattr(t, "nullable", False):
            return "Bindings.ResultNullable(%s, %s)" % (entry_const, fallback)
        if t in VALUE_KINDS and VALUE_KINDS[t].scripted == "object":
            return "Bindings.ResultValue(%s, %s)" % (entry_const, fallback)
        if t in VALUE_KINDS and VALUE_KINDS[t].scripted == "bytes":
            return "Bindings.ResultBytes(%s, %s)" % (entry_const, fallback)
        if t in VALUE_KINDS and VALUE_KINDS[t].scripted == "none":
            return fallback
        if t in self.m.enum_by_name:
            return fallback  # enumerations take their scripted value in returning()
        if self.is_interface(t):
            return "Bindings.ResultInterface<%s>(%s, %s)" % (self.net_type(t), entry_const, fallback)
        if self.is_generic(t):
            return "Bindings.ResultCollection<%s>(%s, %s)" % (self.net_type(t), entry_const, fallback)
        if t in self.m.by_name:
            return "Bindings.ResultObject<%s>(%s, %s)" % (self.net_type(t), entry_const, fallback)
        return "Bindings.Result(%s, %s)" % (entry_const, fallback)

    def default(self, t):
        if getattr(t, "nullable", False):
            return "default(%s)" % self.net_type(t)
        if t in self.m.enum_by_name:
            return "default(%s)" % self.net_type(t)
        if t in VALUE_KINDS:
            return VALUE_KINDS[t].default
        return "(%s)null" % self.net_type(t)

    def entry(self, c, name, instance, params, result, body_value):
        """One interop entry. `body_value(args)` gives the .NET expression of
        the result (or a statement for void). Every argument is decoded for
        the call log; a collection's view for the .NET call is declared where
        the body takes it (a stand-in constructor takes none of its arguments
        but the stream it keeps)."""
        code = []
        decls = ["IntPtr self"] if instance else []
        locals_, shows = [], []
        for i, p in enumerate(params):
            d, l, s = self.arg(p, i)
            decls.append(d)
            locals_.append(l)
            shows.append(s)
        rtype, fail = self.result_decl(result)
        if getattr(result, "nullable", False):
            decls.append("int* hasValue")
            if str(result) in VALUE_KINDS and VALUE_KINDS[str(result)].out:
                decls.append(VALUE_KINDS[str(result)].out)
        elif result in VALUE_KINDS and VALUE_KINDS[result].out:
            decls.append(VALUE_KINDS[result].out)
        elif self.is_interface(result):
            decls.append("ObjectOutArg* result")
        elif self.is_generic(result) and getattr(result, "form", None) != "exact":
            decls.append("CollectionOutArg* result")
        code.append("        public static %s %s(%s)\n        {\n" % (rtype, name, ", ".join(decls)))
        code.append("            const string E = C + %s;\n" % ('"%s"' % name))
        code.append("            try\n            {\n")
        byref = [i for i, p in enumerate(params) if getattr(p.type, "byref", None)]
        stmt = body_value([("ref a%d" if i in byref else "a%d") % i for i in range(len(params))])
        taken = "\n".join(stmt)
        for i, (p, l) in enumerate(zip(params, locals_)):
            view = self.view_of(p, i)
            if view and re.search(r"\ba%d\b" % i, taken):
                l += " " + view
            code.append("                %s\n" % l)
        log = '"("' + "".join((' + ' if i == 0 else ' + "," + ') + s for i, s in enumerate(shows)) + ' + ")"'
        code.append("                Control.LogCall(E + %s);\n" % log)
        code.append("                Control.Enter(E);\n")
        if byref:
            # the out values follow the .NET call (the first statement)
            stmt = stmt[:1] + [line for i in byref for line in self.byref_post(params[i], i)] + stmt[1:]
        for line in stmt:
            code.append("                %s\n" % line)
        code.append("            }\n            catch (Exception e)\n            {\n")
        code.append("                PyCallbacks.RaiseClrException(e);\n")
        if fail is not None:
            code.append("                return %s;\n" % fail)
        code.append("            }\n        }\n\n")
        return "".join(code)

    def library_enum(self, e):
        ns, short = e.dotnet.rsplit(".", 1)
        code = ["namespace %s\n{\n" % ns]
        if e.flag:
            code.append("    [System.Flags]\n")
        code.append("    public enum %s : %s\n    {\n" % (short, ENUM_CS[e.width]))
        for name, value in e.members:
            code.append("        %s = %s,\n" % (name, "unchecked((long)0x8000000000000000)" if value == -2 ** 63 else value))
        code.append("    }\n}\n\n")
        return "".join(code)

    def interop_enum(self, e):
        net = "global::" + e.dotnet
        t = "typeof(%s)" % net
        cs = ENUM_CS[e.width]
        code = ["namespace %s\n{\n" % e.cs_namespace]
        code.append("    public static unsafe class %s\n    {\n" % e.cs_class)
        code.append('        const string C = "%s.";\n\n' % e.cs_class)
        code.append('        public static int btp_TypeOf(IntPtr* result) { return ClassCasts.TypeOf(C + "btp_TypeOf", %s, result); }\n' % t)
        for entry, call in (("btp_CastTo(VariantArg* src, %s* result)" % cs, 'EnumCasts.CastTo(C + "btp_CastTo", %s, src, out v)' % t),
                            ("btp_ReInterpretObj(IntPtr src, %s* result)" % cs, 'EnumCasts.ReInterpret(C + "btp_ReInterpretObj", %s, src, out v)' % t),
                            ("btp_CastAs(IntPtr src, %s* result)" % cs, 'EnumCasts.Cast(C + "btp_CastAs", %s, src, out v)' % t)):
            if entry.startswith("btp_CastAs"):
                code.append('        public static int btp_AsUniEnum(%s value, IntPtr* result) { return EnumCasts.Boxed(C + "btp_AsUniEnum", %s, (long)value, false, result); }\n' % (cs, t))
            code.append("        public static int %s { long v; int s = %s; if (result != null) *result = unchecked((%s)v); return s; }\n"
                     % (entry, call, cs))
        code.append('        public static int btp_IsAssignable(IntPtr src) { return EnumCasts.IsAssignable(C + "btp_IsAssignable", %s, src); }\n' % t)
        code.append('        public static int btp_GetType(%s value, IntPtr* result) { return EnumCasts.Boxed(C + "btp_GetType", %s, (long)value, true, result); }\n' % (cs, t))
        code.append("    }\n}\n\n")
        return "".join(code)

    def library_class(self, c):
        ns, short = c.dotnet.rsplit(".", 1)
        bases = []
        if c.base:
            bases.append(cs_type(self.m.by_name[c.base].dotnet))
        elif c.dotnet_base:
            bases.append(cs_type(c.dotnet_base))
        bases += [cs_type(i) for i in c.dotnet_interfaces]
        code = ["namespace %s\n{\n" % ns]
        if c.enclosing:
            # a nested type: inside a part of its enclosing class
            outer = self.m.by_name[c.enclosing]
            short = c.dotnet.rsplit("+", 1)[1]
            code.append("    public %spartial class %s\n    {\n" % ("static " if outer.kind == "static_class" else "",
                                                          outer.dotnet.rsplit(".", 1)[1]))
            inner = self._library_class_body(c, short, bases)
            code.append("".join("    " + line if line.strip() else line for line in inner.splitlines(True)))
            code.append("    }\n}\n\n")
            return "".join(code)
        if c.kind == "interface":
            code.append("    public interface %s%s\n    {\n" % (short, " : " + ", ".join(bases) if bases else ""))
            for p in own_properties(c):
                code.append("        %s %s { get;%s }\n" % (self.net_type(p.type), p.dotnet, " set;" if p.set else ""))
            for m in own_methods(c):
                for a in own_attempts(m):
                    net = "void" if a.result == "void" else self.net_type(a.result)
                    params = ", ".join(self.param_decl(p) for p in a.params)
                    code.append("        %s %s(%s);\n" % (net, m.dotnet, params))
            code.append("    }\n}\n\n")
            return "".join(code)
        code.append(self._library_class_body(c, short, bases))
        code.append("}\n\n")
        return "".join(code)

    def _library_class_body(self, c, short, bases):
        static = c.kind == "static_class"
        nests = any(o.enclosing == c.name for o in self.m.classes)
        if c.iter_protocol and not self._inherited_list(c):
            # enumerated by .NET through the non-generic IEnumerable: its item list
            bases = bases + ["global::System.Collections.IEnumerable"]
        code = ["    public %s%sclass %s%s\n    {\n" % ("static " if static else "", "partial " if nests else "", short,
                                                          " : " + ", ".join(bases) if bases else "")]
        code.append(self._library_properties(c))
        code.append(self.explicit_interface_members(c))
        code.append(self._library_protocols(c))
        code.append(self._library_statics(c, short))
        code.append(self._library_methods(c))
        code.append("    }\n")
        return "".join(code)

    def _library_properties(self, c):
        """The instance properties, over the property store."""
        code = []
        inherited = self.inherited_members(c)
        for p in c.properties:
            net = self.net_type(p.type)
            get = "Get"
            if p.type in self.m.by_name and self.m.by_name[p.type].collection:
                get = "GetOrNew"  # a fresh object answers an empty collection
            elif self.is_generic(p.type) and generic_value(p.type).kind == "List":
                get = "GetOrNew"  # a list property answers one lasting list, as a library's own does
            code.append('        public %s%s %s\n        {\n            get { return %s.%s<%s>(this, "%s"); }\n'
                        '            set { %s.Set(this, "%s", value); }\n        }\n\n'
                        % (hiding(inherited, p.dotnet), net, p.dotnet, STORE, get, net, p.dotnet, STORE, p.dotnet))
        return "".join(code)

    def _library_protocols(self, c):
        """The enumerators (non-generic, or over the items of one element
        tag) and Dispose of the protocols the class implements."""
        code = []
        if c.iter_protocol and not self._inherited_list(c):
            code.append("        public System.Collections.IEnumerator GetEnumerator()\n        {\n"
                        "            return ItemLists.Enumerate(this);\n        }\n\n")
        if c.disposable:
            # IDisposable: the call is logged and the object remembers it,
            # letting go of the Python objects it kept (a class whose base is
            # disposable too hides the base's Dispose and lists IDisposable
            # again, so that its own name is logged)
            hides = bool(c.base) and self.m.by_name[c.base].disposable
            code.append('        public %svoid Dispose()\n        {\n            Control.LogCall("%s.Dispose()");\n'
                        '            %s.Dispose(this);\n        }\n\n' % ("new " if hides else "", c.dotnet, STORE))
        if c.iterable and not (c.base and self.m.by_name[c.base].iterable == c.iterable):
            # IEnumerable<T>: the items of a List<T> kept with the object (a
            # class whose base enumerates the same items inherits its enumerator)
            item = next(x for x in self.all_classes() if x.tag == c.iterable and x.kind != "interface")
            inet = "global::" + item.dotnet
            code.append("        public System.Collections.Generic.IEnumerator<%s> GetEnumerator()\n        {\n"
                        "            return %s.GetOrNew<System.Collections.Generic.List<%s>>(this, \"$items\").GetEnumerator();\n"
                        "        }\n\n        System.Collections.IEnumerator System.Collections.IEnumerable.GetEnumerator()\n"
                        "        {\n            return GetEnumerator();\n        }\n\n" % (inet, STORE, inet))
        return "".join(code)

    def _library_statics(self, c, short):
        """The static attributes, over the property store."""
        code = []
        inherited = self.inherited_members(c)
        for s in c.statics:
            net = self.net_type(s.type)
            # a static attribute of a class type answers an object of that type
            # (a collection type, or a List<T>, too: it answers one lasting collection)
            cls = self.m.by_name.get(s.type)
            lasting = self.is_generic(s.type) and generic_value(s.type).kind == "List"
            read = "GetOrNew" if (cls and cls.kind in ("class", "class_cast_from")) or lasting else "Get"
            code.append('        public %sstatic %s %s\n        {\n            get { return %s.%s<%s>(typeof(%s), "%s"); }\n'
                        '            set { %s.Set(typeof(%s), "%s", value); }\n        }\n\n'
                        % (hiding(inherited, s.dotnet), net, s.dotnet, STORE, read, net, short, s.dotnet, STORE, short,
                           s.dotnet))
        return "".join(code)

    def _library_methods(self, c):
        """The class's own methods: the default answer, the stand-in answers
        by argument, or the read of the stream the object keeps. One that
        hides a base's member of its signature says so."""
        code = []
        inherited = self.inherited_members(c)
        for m in own_methods(c):
            for a in own_attempts(m):
                net = "void" if a.result == "void" else self.net_type(a.result)
                params = ", ".join(self.param_decl(p) for p in a.params)
                body = "" if a.result == "void" else " return %s; " % self.default(a.result)
                mods = hiding(inherited, m.dotnet, self.method_key(m.dotnet, a.params)) + \
                    ("static " if is_static_attempt(m, a) else "")
                if a.standin:
                    code.append("        public %s%s %s(%s)\n        {\n%s        }\n"
                                % (mods, net, m.dotnet, params, self.standin_answers(a)))
                    continue
                if a.reads:
                    # reads the stream the object keeps to its end, then answers the default
                    code.append('        public %s%s %s(%s)\n        {\n            var kept = %s.Get<System.IO.Stream>'
                                '(this, "%s");\n            if (kept != null)\n                kept.CopyTo(System.IO.Stream.Null);\n'
                                '%s        }\n' % (mods, net, m.dotnet, params, STORE, a.reads,
                                                     "            %s\n" % body.strip() if body else ""))
                    continue
                code.append("        public %s%s %s(%s) {%s}\n" % (mods, net, m.dotnet, params, body))
        return "".join(code)

    def standin_answers(self, a):
        """The body of a library method that answers by argument: a new object
        of the paired class when the argument is the object of one of its
        type's static attributes (compared by identity), else the default."""
        param = next(p for p in a.params if p.dotnet == a.standin.param)
        owner = self.net_type(param.type)
        code = []
        for static, answer in a.standin.answers:
            code.append("            if (object.ReferenceEquals(%s, %s.%s)) return new %s();\n"
                     % (param.dotnet, owner, static, cs_type(answer)))
        code.append("            return %s;\n" % self.default(a.result))
        return "".join(code)

    def method_key(self, name, params, local=lambda t: t):
        """A method as hiding compares it: its name and parameter types (by
        reference or not)."""
        return (name, tuple((same_type_key(self.net_type(local(p.type))), bool(getattr(p.type, "byref", None)))
                            for p in params))

    def inherited_members(self, c):
        """What the stand-in type inherits that a member of its own may hide:
        the names of its bases' properties and statics, and their methods
        (method_key), up to the List<T> members of a .NET base List<T>.
        Worked out once per class."""
        if id(c) in self._inherited:
            return self._inherited[id(c)]
        names, methods = set(), set()
        top, b = c, c.module.by_name.get(c.base) if c.base else None
        while b is not None:
            local = lambda t, b=b: self.m.local_name(b.module, t)  # noqa: E731
            names |= {p.dotnet for p in b.properties + b.statics}
            methods |= {self.method_key(m.dotnet, a.params, local) for m in own_methods(b) for a in own_attempts(m)}
            top, b = b, b.module.by_name.get(b.base) if b.base else None
        g = re.fullmatch(r"System\.Collections\.Generic\.List<(.+)>", top.dotnet_base)
        if g:
            for member in LIST_MEMBERS:
                name, _, params = member.partition("(")
                if not params:
                    names.add(name)
                    continue
                types = [re.sub(r"\bT\b", g.group(1), t) for t in params.rstrip(")").split(",") if t]
                methods.add((name, tuple((same_type_key(t), False) for t in types)))
        self._inherited[id(c)] = (names, methods)
        return names, methods

    def interface_closure(self, c):
        """The bound interfaces among the class's .NET interfaces, with the
        interfaces they extend, each once."""
        out = []

        def visit(ifc):
            if ifc in out:
                return
            out.append(ifc)
            for i in ifc.interfaces:
                t = ifc.module.by_name.get(i)
                if t is not None and t.kind == "interface":
                    visit(t)
        for iname in c.dotnet_interfaces:
            ifc = next((x for x in self.all_classes() if x.dotnet == iname and x.kind == "interface"), None)
            if ifc is not None:
                visit(ifc)
        return out

    def explicit_interface_members(self, c):
        """Members of the class's .NET interfaces (and of those they extend)
        that the class's own members of the same name and .NET types do not
        implement: explicit implementations, which forward to a property of
        the class of that name or give the default answer."""
        code = []
        own_props = {p.dotnet: p for p in c.properties}
        # the methods of the class and its bases implement those of the same signature
        own_sigs = set()
        b = c
        while b is not None:
            local = lambda t, b=b: self.m.local_name(b.module, t)  # noqa: E731
            own_sigs |= {a_sig(self, m.dotnet, a, local) for m in own_methods(b) for a in own_attempts(m)}
            b = b.module.by_name.get(b.base) if b.base else None
        for ifc in self.interface_closure(c):
            inet = "global::" + ifc.dotnet
            local = lambda t, ifc=ifc: self.m.local_name(ifc.module, t)  # noqa: E731
            for m in own_methods(ifc):
                for a in own_attempts(m):
                    if a_sig(self, m.dotnet, a, local) in own_sigs:
                        continue
                    net = "void" if a.result == "void" else self.net_type(local(a.result))
                    params = ", ".join("%s %s" % (self.net_type(local(p.type)), p.dotnet) for p in a.params)
                    body = "" if a.result == "void" else " return %s; " % self.default(local(a.result))
                    code.append("        %s %s.%s(%s) {%s}\n" % (net, inet, m.dotnet, params, body))
            for p in own_properties(ifc):
                mine = own_props.get(p.dotnet)
                if mine and mine.type == local(p.type):
                    continue
                net = self.net_type(local(p.type))
                if mine:
                    get = "return this.%s;" % p.dotnet
                    put = "this.%s = (%s)value;" % (p.dotnet, self.net_type(mine.type))
                else:
                    get = "return default(%s);" % net
                    put = ""
                code.append("        %s %s.%s\n        {\n            get { %s }\n" % (net, inet, p.dotnet, get))
                if p.set:
                    code.append("            set { %s }\n" % put)
                code.append("        }\n\n")
        return "".join(code)

    def _inherited_list(self, c):
        """Whether the stand-in type derives from a List<T> (its own or a
        base's .NET base), which is enumerable already."""
        while c is not None:
            if c.dotnet_base.startswith("System.Collections.Generic.List<"):
                return True
            c = c.module.by_name.get(c.base) if c.base else None
        return False

    def all_classes(self):
        seen = []
        for c in self.m.by_name.values():
            if c not in seen:
                seen.append(c)
        return seen

    def interop_class(self, c):
        net = cs_type(c.dotnet)
        code = ["namespace %s\n{\n" % c.cs_namespace]
        code.append("    public static unsafe class %s\n    {\n" % c.cs_class)
        code.append('        const string C = "%s.";\n\n' % c.cs_class)
        code.append(self._interop_ctors(c, net))
        code.append(self._interop_methods(c, net))
        code.append(self._interop_accessors(c, net))
        code.append(self._interop_indexer(c, net))
        code.append(self.cast_entries(c, net))
        code.append("    }\n}\n\n")
        return "".join(code)

    def _interop_ctors(self, c, net):
        """The constructor entries: a new object, keeping the stream it was
        made on where the description says so."""
        code = []
        for a in c.ctors:
            def made(args, a=a):
                if not a.keeps:
                    return ["return Handles.Alloc(new %s());" % net]
                # the object keeps the stream it was made on (its store owns the Python stream)
                i = next(i for i, p in enumerate(a.params) if p.dotnet == a.keeps)
                return ["var o = new %s();" % net, '%s.Set(o, "%s", %s);' % (STORE, a.keeps, args[i]),
                        "return Handles.Alloc(o);"]
            code.append(self.entry(c, a.entry, False, a.params, "ctor_handle", made))
        return "".join(code)

    def _interop_methods(self, c, net):
        """The method entries: the .NET call, its result scripted or as the
        library method answered."""
        code = []
        for m in own_methods(c):
            for a in own_attempts(m):
                def body(args, m=m, a=a):
                    call = "%s.%s(%s)" % (net if is_static_attempt(m, a) else "Bindings.Self<%s>(self)" % net, m.dotnet, ", ".join(args))
                    if a.result == "void":
                        return [call + ";"]
                    crossed = next(("r%d" % i for i, p in enumerate(a.params) if self.is_generic(p.type)), None)
                    return ["var r = %s;" % call, self.returning(a.result, self.scripted(a.result, "E", "r", crossed))]
                code.append(self.entry(c, a.entry, not is_static_attempt(m, a), a.params, a.result, body))
        return "".join(code)

    def _interop_accessors(self, c, net):
        """The getter and setter entries of the properties and statics."""
        code = []
        for p in own_properties(c):
            code.append(self.entry(c, p.get, True, [], p.type, lambda args, p=p: [
                self.returning(p.type, self.scripted(p.type, "E", "Bindings.Self<%s>(self).%s" % (net, p.dotnet)))]))
            if p.set:
                code.append(self.entry(c, p.set, True, [FakeParam(p.type)], "void", lambda args, p=p: [
                    "Bindings.Self<%s>(self).%s = %s;" % (net, p.dotnet, args[0])]))
        for s in c.statics:
            code.append(self.entry(c, s.get, False, [], s.type, lambda args, s=s: [
                self.returning(s.type, self.scripted(s.type, "E", "%s.%s" % (net, s.dotnet)))]))
            if s.set:
                code.append(self.entry(c, s.set, False, [FakeParam(s.type)], "void", lambda args, s=s: [
                    "%s.%s = %s;" % (net, s.dotnet, args[0])]))
        return "".join(code)

    def _interop_indexer(self, c, net):
        """The item entries of the class's own indexer: over a list kept with
        the object, or over the stand-in's own IList<string> or indexer."""
        code = []
        if c.indexer and (c.indexer.index != "Int32" or "btp_SqSetItem" in c.indexer.entries):
            # the items of a list kept with the object (ItemLists)
            idx = {"Int32": "int", "Int64": "long"}[c.indexer.index]
            text = c.indexer.type == "String"
            code.append('        public static int btp_SqGetItem(IntPtr self, %s index, IntPtr* result) '
                        '{ return ItemLists.Get(C + "btp_SqGetItem", self, index, result, %s); }\n'
                        % (idx, "true" if text else "false"))
            if "btp_SqSetItem" in c.indexer.entries:
                code.append('        public static int btp_SqSetItem(IntPtr self, %s index, %s value) '
                            '{ return ItemLists.%s(C + "btp_SqSetItem", self, index, value); }\n'
                            % (idx, "PyStringArg*" if text else "IntPtr", "SetString" if text else "SetObject"))
            code.append("\n")
        elif c.indexer and c.indexer.type == "String":
            # the items of a stand-in that is a .NET IList<string>
            code.append('        public static int btp_SqGetItem(IntPtr self, int index, IntPtr* result) '
                        '{ return Bindings.SqGetItemString<%s>(C + "btp_SqGetItem", self, index, result); }\n' % net)
            if "btp_SqGetItemNoCheck" in c.indexer.entries:
                code.append('        public static IntPtr btp_SqGetItemNoCheck(IntPtr self, int index) '
                            '{ return Bindings.SqGetItemNoCheckString<%s>(C + "btp_SqGetItemNoCheck", self, index); }\n' % net)
            code.append("\n")
        elif c.indexer:
            if "btp_SqGetItemNoCheck" in c.indexer.entries:
                raise ValueError("%s: the stand-in serves btp_SqGetItemNoCheck for String items only" % c.where)
            item = self.net_type(c.indexer.type)
            code.append('        public static int btp_SqGetItem(IntPtr self, int index, IntPtr* result) '
                        '{ return Bindings.SqGetItem<%s, %s>(C + "btp_SqGetItem", self, index, result); }\n\n' % (net, item))
        return "".join(code)

    def cast_entries(self, c, net):
        t = "typeof(%s)" % net
        rows = ['        public static int btp_TypeOf(IntPtr* result) { return ClassCasts.TypeOf(C + "btp_TypeOf", %s, result); }\n' % t]
        if c.kind in ("class", "class_cast_from"):
            rows.append('        public static int btp_CastTo(VariantArg* src, IntPtr* result) { return ClassCasts.CastTo(C + "btp_CastTo", %s, src, result); }\n' % t)
            if c.kind == "class_cast_from":
                rows.append('        public static int btp_CastFrom(IntPtr self, IntPtr type, IntPtr* result) { return ClassCasts.CastFrom(C + "btp_CastFrom", %s, self, type, result); }\n' % t)
            rows.append('        public static int btp_ReInterpretObj(IntPtr src, IntPtr* result) { return ClassCasts.ReInterpretObj(C + "btp_ReInterpretObj", %s, src, result); }\n' % t)
            rows.append('        public static int btp_CastAs(IntPtr src, IntPtr* result) { return ClassCasts.CastAs(C + "btp_CastAs", %s, src, result); }\n' % t)
            rows.append('        public static int btp_IsAssignable(IntPtr src) { return ClassCasts.IsAssignable(C + "btp_IsAssignable", %s, src); }\n' % t)
        if c.kind == "interface":
            rows = ['        public static int btp_TypeOf(IntPtr* result) { return Kavrin.WrpGen.Interop.InterfaceCasts.TypeOf(C + "btp_TypeOf", %s, result); }\n' % t,
                    '        public static int btp_CastTo(VariantArg* src, IntPtr* result) { return Kavrin.WrpGen.Interop.InterfaceCasts.Cast(C + "btp_CastTo", %s, true, src, result); }\n' % t,
                    '        public static int btp_CastAs(VariantArg* src, IntPtr* result) { return Kavrin.WrpGen.Interop.InterfaceCasts.Cast(C + "btp_CastAs", %s, false, src, result); }\n' % t,
                    '        public static int btp_IsAssignable(VariantArg* src) { return Kavrin.WrpGen.Interop.InterfaceCasts.IsAssignable(C + "btp_IsAssignable", %s, src); }\n' % t]
        return "".join(rows)

    def emit(self, source_name):
        code = ["// Generated from %s; do not edit. Test equipment: the stand-in\n" % source_name,
             "// library classes and interop classes of %s.\n" % self.m.name,
             "using System;\nusing Kavrin.WrpGen.Runtime;\nusing Kavrin.WrpGen.Testing;\n\n"]
        for e in self.m.enums:
            code.append(self.library_enum(e))
        for c in self.m.classes:
            code.append(self.library_class(c))
        for e in self.m.enums:
            code.append(self.interop_enum(e))
        for c in self.m.classes:
            code.append(self.interop_class(c))
        return "".join(code)


def hiding(inherited, name, key=None):
    """The modifier "new " where a member of this name (a method: of this
    method_key) hides an inherited one, else "". The stand-ins' members are
    not virtual, so a member that hides another is the one a caller naming
    its type reaches; "new" only says that this is meant."""
    names, methods = inherited
    hides = name in names or (key in methods if key else any(n == name for n, _ in methods))
    return "new " if hides else ""


def own_methods(c):
    """The methods that are the type's own (not another type's, reused)."""
    return [m for m in c.methods if m.own]


def own_attempts(m):
    """The attempts of a method whose entries its own type's host holds."""
    return [a for a in m.attempts if not a.served_name]


def own_properties(c):
    return [p for p in c.properties if p.served_by is None]


def a_sig(emitter, dotnet, a, local=lambda t: t):
    """The .NET signature of an attempt (name, parameter types, result)."""
    return (dotnet, tuple(emitter.net_type(local(p.type)) for p in a.params),
            "void" if a.result == "void" else emitter.net_type(local(a.result)))


class FakeParam(object):
    def __init__(self, type_):
        self.type = type_


def emit(module, source_name, stem, catalogue=None):
    """The stand-in C# of the module; what every module's classes share
    (result records, enumeration casts) is standin/interop/Testing's."""
    return {"standin/%s.gen.cs" % stem: StandinEmitter(module, catalogue).emit(source_name)}
