"""The value kinds of the binding scheme: one registry that the loader and
every emitter read.

A built-in value type of the descriptions ("String", "Int32", ...) is one
ValueKind: the runtime's kind struct that crosses it (interop/binding.h) and
the forms of the stand-in's entries (how an argument arrives and is decoded,
how a result leaves). A system element type of the generic wrappers is one
SystemElement: its tag and .NET name and the element forms of each generic
family. Adding a kind is one entry here plus its runtime policy (the C++
kind struct, and the C# helpers it names).

Classes, interfaces, enumerations and generic instantiations are the other
value types; their forms follow from the type and are written by the
emitters."""


class ValueKind(object):
    def __init__(self, name, cpp, net=None, param=None, decode=None, result=("IntPtr", "IntPtr.Zero"), out=None,
                 ret="return Handles.Alloc({0});", default=None, show="ShowObject", scripted="value",
                 argument=True, results=True, nullable=False, byref=None):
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


VALUE_KINDS = {k.name: k for k in [
    ValueKind("void", "PyShBndVoid", result=("void", None), ret="{0};", argument=False),
    ValueKind("String", "PyShBndString", "string", "PyStringArg*", "Bindings.ReadString({0})",
              ret="return Bindings.Str({0});", default="(string)null", show="Show",
              byref=("IntPtr*", "*{1} = Bindings.Str({0});")),
    ValueKind("Boolean", "PyShBndBoolean", "bool", "byte", "({0} != 0)", result=("byte", "0"),
              ret="return (byte)(({0}) ? 1 : 0);", default="false", show="Show", nullable=True,
              byref=("byte*", "*{1} = (byte)(({0}) ? 1 : 0);")),
    ValueKind("Int16", "PyShBndInt16", "short", "short", "{0}", result=("short", "0"), ret="return {0};",
              default="(short)0", show="Show", nullable=True, byref=("short*", "*{1} = {0};")),
    ValueKind("UInt16", "PyShBndUInt16", "ushort", "ushort", "{0}", result=("ushort", "0"), ret="return {0};",
              default="(ushort)0", show="Show", nullable=True, byref=("ushort*", "*{1} = {0};")),
    ValueKind("Int32", "PyShBndInt32", "int", "int", "{0}", result=("int", "0"), ret="return {0};", default="0",
              show="Show", nullable=True, byref=("int*", "*{1} = {0};")),
    ValueKind("UInt32", "PyShBndUInt32", "uint", "uint", "{0}", result=("uint", "0"), ret="return {0};",
              default="0u", show="Show", nullable=True, byref=("uint*", "*{1} = {0};")),
    ValueKind("Int64", "PyShBndInt64", "long", "long", "{0}", result=("long", "0"), ret="return {0};",
              default="0L", show="Show", nullable=True, byref=("long*", "*{1} = {0};")),
    ValueKind("Single", "PyShBndSingle", "float", "float", "{0}", result=("float", "0f"), ret="return {0};",
              default="0f", show="Show", nullable=True, byref=("float*", "*{1} = {0};")),
    ValueKind("Double", "PyShBndDouble", "double", "double", "{0}", result=("double", "0.0"), ret="return {0};",
              default="0.0", show="Show", nullable=True, byref=("double*", "*{1} = {0};")),
    ValueKind("Decimal", "PyShBndDecimal", "decimal", "uint*", "Bindings.ReadDecimal({0})", result=("void", None),
              out="uint* result", ret="Bindings.WriteDecimal({0}, result);", default="0m", show="Show",
              nullable=True, byref=("uint*", "Bindings.WriteDecimal({0}, {1});")),
    ValueKind("Guid", "PyShBndGuid", "System.Guid", "byte*", "Bindings.ReadGuid({0})", result=("void", None),
              out="byte* result", ret="Bindings.WriteGuid({0}, result);", default="default(System.Guid)",
              show="Show", nullable=True, byref=("byte*", "Bindings.WriteGuid({0}, {1});")),
    ValueKind("DateTime", "PyShBndDateTime", "System.DateTime", "long", "DateTimes.DecodeDateTime({0})",
              result=("void", None), out="long* result", ret="DateTimes.EncodeDateTime({0}, result);",
              default="default(System.DateTime)", show="Show", nullable=True,
              byref=("long*", "DateTimes.EncodeDateTime({0}, {1});")),
    ValueKind("DateTimeOffset", "PyShBndDateTimeOffset", "System.DateTimeOffset", result=("void", None),
              out="long* result", ret="DateTimes.EncodeDateTimeOffset({0}, result);",
              default="default(System.DateTimeOffset)", show="Show", argument=False, nullable=True),
    ValueKind("TimeSpan", "PyShBndTimeSpan", "System.TimeSpan", "long", "new System.TimeSpan({0})",
              result=("long", "0"), ret="return ({0}).Ticks;", default="default(System.TimeSpan)", show="Show",
              nullable=True, byref=("long*", "*{1} = ({0}).Ticks;")),
    ValueKind("Object", "PyShBndObject", "object", "VariantArg*", "Bindings.ReadObject({0})",
              ret="return Bindings.Ready({0});", scripted="object"),
    ValueKind("Stream", "PyShBndStream", "System.IO.Stream", "VariantArg*", "Bindings.ReadStream({0})",
              result=("void", None), out="CollectionOutArg* result", ret="InterfaceResults.WriteStream({0}, result);",
              scripted="none"),
    ValueKind("Bytes", "PyShBndBytes", "byte[]", "PyBytesArg*", "Bindings.ReadBytes({0})",
              ret="return PyCallbacks.MakePyBytes({0});", scripted="bytes", show="Show"),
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


class SystemElement(object):
    """A system element type of the generic wrappers and its forms in each
    generic family (None where the family has no form of it yet)."""

    def __init__(self, tag, dotnet, list_kind, array_form=None, slot=None, value=None, cs=None, cs_slot=None,
                 cs_move=None):
        self.tag = tag
        self.dotnet = dotnet
        # IList/ICollection: the C# element kind (its codec Codec<kind>)
        self.list_kind = list_kind
        # arrays, List<T>, read-only collections: (C# entry argument type,
        # C# codec, C# element type) where it is not the element kind's
        # default
        self.array_form = array_form
        # enumerables and enumerators: the element record the enumerator reads,
        # the value the callbacks hand to .NET, the C# type, MoveNext slot and
        # method
        self.iteration = {"slot": slot, "value": value, "cs": cs, "cs_slot": cs_slot, "cs_move": cs_move}


# The eight system element types (generic/element_record.cpp has their records).
SYSTEM_ELEMENTS = [
    SystemElement("CBE911FC", "System.String", "String",
                  ("PyStringArg*", "GenericCodecs.String", "string"),
                  "&wrpPygn_elem_CBE911FC", "GnStringValue", "string", "IntPtr", "MoveNextReady"),
    SystemElement("A4A29720", "System.Int32", "Int32", None,
                  "&wrpPygn_elem_A4A29720", "GnInt32Value", "int", "int", "MoveNextInt32"),
    SystemElement("E7C32114", "System.Int64", "Int64", None,
                  "&wrpPygn_elem_E7C32114", None, "long", "long", "MoveNextInt64"),
    SystemElement("9F8DCB2C", "System.DateTime", "DateTime", None,
                  "&wrpPygn_elem_9F8DCB2C", None, "DateTime", "long", "MoveNextDateTime"),
    SystemElement("F372CE9B", "System.Object", "Object", None,
                  "&wrpPygn_elem_F372CE9B", "GnObjectValue", "object", "IntPtr", "MoveNextReady"),
    SystemElement("59F49626", "System.Guid", "Guid", None,
                  None, "GnGuidValue", "Guid", None, None),
    SystemElement("D28651D3", "System.IO.Stream", "Stream", None,
                  None, "GnStreamValue", "System.IO.Stream", None, None),
    SystemElement("292EBAD0", "System.Byte[]", "Bytes",
                  ("PyBytesArg*", "GenericCodecs.Bytes", "byte[]"),
                  "&wrpPygn_elem_292EBAD0", "GnBytesValue", "byte[]", "IntPtr", "MoveNextReady"),
]
SYSTEM_ELEMENT_TAGS = tuple(e.tag for e in SYSTEM_ELEMENTS)
SYSTEM_BY_DOTNET = {e.dotnet: e for e in SYSTEM_ELEMENTS}

# The C# forms of IList/ICollection items per element kind: (entry argument
# type, entry result type, .NET type); kinds without a row have no C# list
# entries yet.
LIST_CS_KINDS = {
    "String": ("PyStringArg*", "IntPtr", "string"),
    "Object": ("VariantArg*", "IntPtr", "object"),
    "Int32": ("int", "int", "int"),
    "Int64": ("long", "long", "long"),
    "DateTime": ("long", "long", "DateTime"),  # result: two words
}
