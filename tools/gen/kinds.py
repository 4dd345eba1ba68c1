"""The value kinds of the binding scheme: one registry that the loader and
every emitter read.

A built-in value type of the descriptions ("String", "Int32", ...) is one
ValueKind: the runtime's kind struct that crosses it (interop/binding.h) and
the forms of the stand-in's entries (how an argument arrives and is decoded,
how a result leaves), and, when it is also a system element type of the
generic wrappers, its Element: the tag, .NET name and C# element forms of
each generic family (the C++ side of an element is the kind struct itself,
made a crossing in generic/element_record.cpp). What adding a kind takes
besides its row: "Adding a value kind" in docs/ARCHITECTURE.md.

Classes, interfaces, enumerations and generic instantiations are the other
value types; their forms follow from the type and are written by the
emitters."""

from catalogue import the_catalogue


class ValueKind(object):
    def __init__(self, name, cpp, net=None, param=None, decode=None, result=("IntPtr", "IntPtr.Zero"), out=None,
                 ret="return Handles.Alloc({0});", default=None, show="ShowObject", scripted="value",
                 argument=True, results=True, nullable=False, byref=None, element=None):
        self.name = name
        # the C++ kind struct of interop/binding.h
        self.cpp = cpp
        # the stand-in entry: .NET type, parameter type and its decoding
        # expression (over the parameter {0}), result type and failure value,
        # a trailing out-record parameter, the statement returning the .NET
        # value {0}, the default a stand-in library method answers
        self.net = net
        self.param = param
        self.decode = decode
        self.result = result
        self.out = out
        self.ret = ret
        self.default = default if default is not None else ("(%s)null" % net if net else None)
        # how the call log shows an argument: Bindings.Show or ShowObject
        self.show = show
        # a scripted result: "value" (Bindings.Result), "none" (the kind's own
        # record takes none)
        self.scripted = scripted
        # whether the kind may be a parameter, a result
        self.argument = argument
        self.results = results
        # "T?": whether the kind may be nullable (the value-type kinds)
        self.nullable = nullable
        # "out T" / "ref T": the C# out slot's pointer type and the statement
        # storing the .NET value {0} through the pointer {1}; None: the kind
        # is never by reference
        self.byref = byref
        # as the element type of the generic wrappers (an Element), or None
        self.element = element
        if element:
            element.kind = self


class Element(object):
    """The forms of a value kind as a system element type of the generic
    wrappers (None where a family has no form of it yet). Its C++ side is
    the kind's own struct: the element record of its tag
    (generic/element_record.cpp) names the crossing made from it."""

    def __init__(self, tag, dotnet, list_cs=None, array_form=None, enumerated=False, callbacks=False, cs=None,
                 cs_slot=None, cs_move=None):
        self.tag = tag
        self.dotnet = dotnet
        self.kind = None
        # IList/ICollection: the C# forms of an item (entry argument type,
        # entry result type, .NET type); None: no C# list entries yet
        self.list_cs = list_cs
        # arrays, List<T>, read-only collections: (C# entry argument type,
        # C# codec, C# element type) where it is not the element kind's
        # default
        self.array_form = array_form
        # enumerables and enumerators: the element record the enumerator
        # reads and the one whose argument form the callbacks hand to .NET
        # (when they have one), the C# type, MoveNext slot and method
        record = the_catalogue().name("element_record", tag=tag)
        self.iteration = {"slot": "&" + record if enumerated else None, "value": record if callbacks else None,
                          "cs": cs, "cs_slot": cs_slot, "cs_move": cs_move}

    @property
    def list_kind(self):
        """The C# element kind of the IList and ICollection entries (its
        codec Codec<kind>): the value kind's name."""
        return self.kind.name


VALUE_KINDS = {k.name: k for k in [
    ValueKind("void", "PyShBndVoid", result=("void", None), ret="{0};", argument=False),
    ValueKind("String", "PyShBndString", "string", "PyStringArg*", "Bindings.ReadString({0})",
              ret="return Bindings.Str({0});", default="(string)null", show="Show",
              byref=("IntPtr*", "*{1} = Bindings.Str({0});"),
              element=Element("CBE911FC", "System.String", ("PyStringArg*", "IntPtr", "string"),
                              ("PyStringArg*", "GenericCodecs.String", "string"), True, True, "string",
                              "IntPtr", "MoveNextReady")),
    ValueKind("Boolean", "PyShBndBoolean", "bool", "byte", "({0} != 0)", result=("byte", "0"),
              ret="return (byte)(({0}) ? 1 : 0);", default="false", show="Show", nullable=True,
              byref=("byte*", "*{1} = (byte)(({0}) ? 1 : 0);")),
    ValueKind("Int16", "PyShBndInt16", "short", "short", "{0}", result=("short", "0"), ret="return {0};",
              default="(short)0", show="Show", nullable=True, byref=("short*", "*{1} = {0};")),
    ValueKind("UInt16", "PyShBndUInt16", "ushort", "ushort", "{0}", result=("ushort", "0"), ret="return {0};",
              default="(ushort)0", show="Show", nullable=True, byref=("ushort*", "*{1} = {0};")),
    ValueKind("Int32", "PyShBndInt32", "int", "int", "{0}", result=("int", "0"), ret="return {0};", default="0",
              show="Show", nullable=True, byref=("int*", "*{1} = {0};"),
              element=Element("A4A29720", "System.Int32", ("int", "int", "int"), None, True, True, "int", "int",
                              "MoveNextInt32")),
    ValueKind("UInt32", "PyShBndUInt32", "uint", "uint", "{0}", result=("uint", "0"), ret="return {0};",
              default="0u", show="Show", nullable=True, byref=("uint*", "*{1} = {0};")),
    ValueKind("Int64", "PyShBndInt64", "long", "long", "{0}", result=("long", "0"), ret="return {0};",
              default="0L", show="Show", nullable=True, byref=("long*", "*{1} = {0};"),
              element=Element("E7C32114", "System.Int64", ("long", "long", "long"), None, True, None, "long", "long",
                              "MoveNextInt64")),
    ValueKind("Single", "PyShBndSingle", "float", "float", "{0}", result=("float", "0f"), ret="return {0};",
              default="0f", show="Show", nullable=True, byref=("float*", "*{1} = {0};")),
    ValueKind("Double", "PyShBndDouble", "double", "double", "{0}", result=("double", "0.0"), ret="return {0};",
              default="0.0", show="Show", nullable=True, byref=("double*", "*{1} = {0};")),
    ValueKind("Decimal", "PyShBndDecimal", "decimal", "uint*", "Bindings.ReadDecimal({0})", result=("void", None),
              out="uint* result", ret="Bindings.WriteDecimal({0}, result);", default="0m", show="Show",
              nullable=True, byref=("uint*", "Bindings.WriteDecimal({0}, {1});")),
    ValueKind("Guid", "PyShBndGuid", "System.Guid", "byte*", "Bindings.ReadGuid({0})", result=("void", None),
              out="byte* result", ret="Bindings.WriteGuid({0}, result);", default="default(System.Guid)",
              show="Show", nullable=True, byref=("byte*", "Bindings.WriteGuid({0}, {1});"),
              element=Element("59F49626", "System.Guid", callbacks=True, cs="Guid")),
    ValueKind("DateTime", "PyShBndDateTime", "System.DateTime", "long", "DateTimes.DecodeDateTime({0})",
              result=("void", None), out="long* result", ret="DateTimes.EncodeDateTime({0}, result);",
              default="default(System.DateTime)", show="Show", nullable=True,
              byref=("long*", "DateTimes.EncodeDateTime({0}, {1});"),
              element=Element("9F8DCB2C", "System.DateTime", ("long", "long", "DateTime"), None, True, None, "DateTime",
                              "long", "MoveNextDateTime")),
    ValueKind("DateTimeOffset", "PyShBndDateTimeOffset", "System.DateTimeOffset", result=("void", None),
              out="long* result", ret="DateTimes.EncodeDateTimeOffset({0}, result);",
              default="default(System.DateTimeOffset)", show="Show", argument=False, nullable=True),
    ValueKind("TimeSpan", "PyShBndTimeSpan", "System.TimeSpan", "long", "new System.TimeSpan({0})",
              result=("long", "0"), ret="return ({0}).Ticks;", default="default(System.TimeSpan)", show="Show",
              nullable=True, byref=("long*", "*{1} = ({0}).Ticks;")),
    ValueKind("Object", "PyShBndObject", "object", "VariantArg*", "Bindings.ReadObject({0})",
              ret="return Bindings.Ready({0});", scripted="object",
              element=Element("F372CE9B", "System.Object", ("VariantArg*", "IntPtr", "object"), None, True,
                              True, "object", "IntPtr", "MoveNextReady")),
    ValueKind("Stream", "PyShBndStream", "System.IO.Stream", "VariantArg*", "Bindings.ReadStream({0})",
              result=("void", None), out="CollectionOutArg* result", ret="InterfaceResults.WriteStream({0}, result);",
              scripted="none", element=Element("D28651D3", "System.IO.Stream", callbacks=True, cs="System.IO.Stream")),
    ValueKind("Bytes", "PyShBndBytes", "byte[]", "PyBytesArg*", "Bindings.ReadBytes({0})",
              ret="return PyCallbacks.MakePyBytes({0});", scripted="bytes", show="Show",
              element=Element("292EBAD0", "System.Byte[]", None, ("PyBytesArg*", "GenericCodecs.Bytes", "byte[]"), True,
                              True, "byte[]", "IntPtr", "MoveNextReady")),
    # the non-generic IEnumerable (arguments: a .NET enumerable or a Python
    # iterable that .NET drives) and System.Enum (any enumeration, through the
    # Enum converter of kavrin.morrow)
    # (the stand-in's library method receives the .NET object, or the
    # PyValue of a Python one, as an object)
    ValueKind("IEnumerable", "PyShBndIterable", "object", "VariantArg*", "Bindings.ReadCollection({0})",
              results=False),
    ValueKind("Enum", "PyShBndAnyEnum", "System.Enum", "IntPtr", "(System.Enum)Handles.Get({0})", results=False,
              show="Show"),
]}

# The constructor's own result (the new object's handle), not a value type
# of the descriptions.
CTOR = "PyShBndCtor"

# Built-in value types of the descriptions.
VALUE_TYPES = tuple(VALUE_KINDS)


# The system element types: the kinds with element forms, in registry order.
SYSTEM_ELEMENTS = [k.element for k in VALUE_KINDS.values() if k.element]
SYSTEM_ELEMENT_TAGS = tuple(e.tag for e in SYSTEM_ELEMENTS)
SYSTEM_BY_DOTNET = {e.dotnet: e for e in SYSTEM_ELEMENTS}

# The C# forms of IList/ICollection items per element kind: (entry argument
# type, entry result type, .NET type); kinds without them have no C# list
# entries yet.
LIST_CS_KINDS = {e.list_kind: e.list_cs for e in SYSTEM_ELEMENTS if e.list_cs}
