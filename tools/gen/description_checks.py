"""The checks of the API descriptions once every module is linked and its
types are named: each reference names a type that exists and can serve in
that place (an interface set of interfaces, a base that is a bound class,
values whose converters exist, modifiers of the kinds that have them), and
keys and element tags are unique across all descriptions."""
import re

from description_model import GENERIC_TYPE, PROTOCOL_TYPES, INDEXER_VALUE_TYPES, At, generic_value, the_catalogue
from kinds import VALUE_KINDS, VALUE_TYPES
from member_lines import DescriptionError


def check_module(module):
    """Checks every reference of the module's classes."""
    for c in module.classes:
        if c.kind == "interface":
            check_interface(c)
        check_interface_set(module, c)
        check_base_and_element(module, c)
        check_value_types(module, c)
        check_generic_roles(c)
        check_modifiers(module, c)
        for m in c.methods:
            for a in m.attempts:
                if a.standin:
                    check_standin_answers(module, a.standin, a)
        check_converters(module, c)


def check_interface(c):
    """An interface has no base, constructor, statics or item access, and its
    set holds only IDisposable and the interfaces it extends."""
    if c.base or c.ctors or c.statics or c.indexer or c.collection:
        raise DescriptionError("%s: an interface has no base, no constructor, no statics and no item "
                               "access" % c.where)
    for i in c.interfaces:
        if i != "_IDisposableWrapper" and (i in PROTOCOL_TYPES or re.fullmatch(GENERIC_TYPE, i)):
            raise DescriptionError("%s: an interface's set holds _IDisposableWrapper and the interfaces "
                                   "it extends, not %r" % (c.where, i))


def check_interface_set(module, c):
    """Each bound type of the interface set is an interface; one that
    extends IDisposable brings _IDisposableWrapper with it."""
    for i in c.interfaces:
        t = module.by_name.get(i)
        if t is not None and t.kind == "interface" and t.disposable and "_IDisposableWrapper" not in \
                c.interfaces:
            raise DescriptionError("%s: %s extends IDisposable: the interface set lists "
                                   "_IDisposableWrapper too" % (c.where, i))


def check_base_and_element(module, c):
    """The base is a bound class; a collection's element of a bound type
    crosses both ways; the interface set names interfaces (or wrapper
    types)."""
    if c.base and c.base not in module.by_name:
        raise DescriptionError("%s: base %r is not a bound class" % (c.where, c.base))
    if c.collection and c.collection.element not in VALUE_TYPES:
        # a class or an interface (the generic functions of an
        # interface element wrap its items by their run-time type)
        el = module.by_name[c.collection.element]
        if el.kind == "static_class" or "argument" not in el.converters or "result" not in el.converters:
            raise DescriptionError("%s: the collection's element %r is not a class or interface with both "
                                   "converters" % (At(c, "collection = ", c.where), c.collection.element))
    for i in c.interfaces:
        if i in PROTOCOL_TYPES or re.fullmatch(GENERIC_TYPE, i):
            continue  # a wrapper type of kavrin.email._wrpgen
        if i not in module.by_name:
            raise DescriptionError("%s: interface %r is not an interface type" % (c.where, i))
        if module.by_name[i].kind != "interface":
            raise DescriptionError("%s: interface %r is not an interface type" % (c.where, i))


def check_value_types(module, c):
    """Every value type of the class is a built-in one, a bound type or a
    generic instantiation of the catalogue."""
    for t in c.value_types():
        if t not in VALUE_TYPES and t not in module.by_name and t not in module.enum_by_name and t != "ctor" \
                and generic_value(t) is None:
            raise DescriptionError("%s: unknown value type %r" % (c.where, t))


def check_converters(module, c):
    """A bound type taken as an argument has its argument converter, one
    given as a result its result converter; an indexer's items are classes
    (or strings) that cross as it moves them."""
    for m in c.methods:
        for a in m.attempts:
            for p in a.params:
                if p.type in module.by_name and "argument" not in module.by_name[p.type].converters:
                    raise DescriptionError("%s: %s takes %s, which has no argument converter"
                                           % (c.where, a.entry, p.type))
    item = c.indexer.type if c.indexer else None
    if item and item not in INDEXER_VALUE_TYPES and (
            item not in module.by_name or "result" not in module.by_name[item].converters
            or module.by_name[item].kind == "interface"):
        raise DescriptionError("%s: the indexer's item type %r is not a class with a result converter"
                               % (c.where, c.indexer.type))
    if item and "btp_SqSetItem" in c.indexer.entries and item in module.by_name and \
            "argument" not in module.by_name[item].converters:
        raise DescriptionError("%s: the indexer writes %s items, which have no argument converter"
                               % (c.where, item))
    for p in c.properties + c.statics:
        if p.set and p.type in module.by_name and "argument" not in module.by_name[p.type].converters:
            raise DescriptionError("%s: %s takes %s, which has no argument converter"
                                   % (c.where, p.set, p.type))
    for entry, t, conv in c.enum_uses():
        if t in module.enum_by_name and conv not in module.enum_by_name[t].converters:
            raise DescriptionError("%s: %s needs the %s converter of %s, which it does not have"
                                   % (c.where, entry, conv, t))


def check_generic_roles(c):
    """A generic instantiation taken as an argument needs its converter,
    one returned needs its Python type."""
    taken = [p.type for a in c.ctors for p in a.params]
    taken += [p.type for m in c.methods for a in m.attempts for p in a.params]
    taken += [p.type for p in c.properties + c.statics if p.set]
    given = [a.result for m in c.methods for a in m.attempts] + [p.type for p in c.properties + c.statics]
    for types, role in ((taken, "converter"), (given, "type")):
        for t in types:
            inst = generic_value(t)
            if inst is not None and role not in inst.roles:
                raise DescriptionError("%s: %s has no %s in the catalogue" % (c.where, t, role))


def check_modifiers(module, c):
    """Nullable values are value kinds or enumerations; by-reference
    values are method parameters of a kind with an out slot, an
    enumeration or a class with an argument converter; a result form is
    given only to a generic result that has a Python type; a kind is used
    only in the roles it has."""
    params = [(a.entry, p.type) for m in c.methods for a in m.attempts for p in a.params]
    params += [(a.entry, p.type) for a in c.ctors for p in a.params]
    params += [(p.set, p.type) for p in c.properties + c.statics if p.set]
    results = [(a.entry, a.result) for m in c.methods for a in m.attempts]
    results += [(p.get, p.type) for p in c.properties + c.statics]
    for entry, t in params + results:
        kind = VALUE_KINDS.get(t)
        if t.nullable and not ((kind and kind.nullable) or t in module.enum_by_name):
            raise DescriptionError("%s: %s: %r cannot be nullable" % (c.where, entry, str(t)))
        if t.form and (generic_value(t) is None or "type" not in generic_value(t).roles):
            raise DescriptionError("%s: %s: the result form %r needs a generic result with a Python type"
                                   % (c.where, entry, t.form))
    for entry, t in params:
        kind = VALUE_KINDS.get(t)
        if kind and not kind.argument:
            raise DescriptionError("%s: %s: %s is never an argument" % (c.where, entry, t))
        if t.byref:
            cls = module.by_name.get(t)
            if entry.startswith("ctor_") or entry.startswith("set"):
                raise DescriptionError("%s: %s: only a method parameter is by reference" % (c.where, entry))
            if t.nullable or not ((kind and kind.byref) or t in module.enum_by_name or (
                    cls and cls.kind in ("class", "class_cast_from") and "argument" in cls.converters)):
                raise DescriptionError("%s: %s: %r cannot be by reference" % (c.where, entry, str(t)))
    for entry, t in results:
        kind = VALUE_KINDS.get(t)
        if kind and not kind.results:
            raise DescriptionError("%s: %s: %s is never a result" % (c.where, entry, t))


def check_standin_answers(module, answers, attempt):
    """The parameter of the stand-in answers is a class-typed one of the
    attempt, each static an object-valued static of that class, each answer
    a bound class of the attempt's result class or derived from it."""
    where = answers.where
    param = next((p for p in attempt.params if p.dotnet == answers.param), None)
    if param is None:
        raise DescriptionError("%s: the stand-in answers name no parameter %r" % (where, answers.param))
    arg = module.by_name.get(param.type)
    if arg is None or arg.kind not in ("class", "class_cast_from"):
        raise DescriptionError("%s: the stand-in answers' parameter is of no class type" % where)
    own = {s.dotnet: s for s in arg.statics}
    result = module.by_name.get(attempt.result)
    if result is None or result.kind not in ("class", "class_cast_from"):
        raise DescriptionError("%s: stand-in answers need a class result" % where)
    by_dotnet = {c.dotnet: c for c in module.by_name.values()}
    for static, answer in answers.answers:
        if static not in own or own[static].type != param.type:
            raise DescriptionError("%s: %r is no static attribute of %s holding a %s"
                                   % (where, static, arg.name, arg.name))
        c = by_dotnet.get(answer)
        while c is not None and c is not result:
            c = c.module.by_name.get(c.base) if c.base else None
        if c is None or by_dotnet[answer].kind not in ("class", "class_cast_from"):
            raise DescriptionError("%s: the answer %r is no bound class of the result type %s"
                                   % (where, answer, attempt.result))


def check_unique(modules):
    """Keys are unique across all descriptions, and so are element tags; a
    type that the generic catalogue lists as an element has its tag."""
    keys, tags = {}, {}
    for m in modules:
        for what, key in [("module " + m.name, m.key)] + [(t.where, t.key) for t in m.classes + m.enums]:
            if key in keys:
                raise DescriptionError("%s and %s share the key %s" % (keys[key], what, key))
            keys[key] = what
        for t in m.classes + m.enums:
            if t.tag in tags:
                raise DescriptionError("%s and %s share the tag %s" % (tags[t.tag], t.where, t.tag))
            tags[t.tag] = t.where
    listed = {e["dotnet"]: e["tag"] for e in the_catalogue().elements}
    for m in modules:
        for t in m.classes + m.enums:
            if t.dotnet in listed and listed[t.dotnet] != t.tag:
                raise DescriptionError("%s: tag %s, but the generic catalogue lists %s with %s"
                                       % (t.where, t.tag, t.dotnet, listed[t.dotnet]))
