// The collection instantiations as element records: IList<T>,
// ICollection<T>, T[], List<T> and ReadOnlyCollection<T> alike. A record
// names its element (generic/element_record.h), the entry (host and slot)
// that serves each operation it has, and embeds the PyShListOps table of
// its shape; the table's functions, one set for every record, read the
// record through the table they are called with (the algorithms
// themselves are those of interop/collections_algorithms.h).
#pragma once

#include <Python.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "generic/element_record.h"
#include "generic/generic_host.h"
#include "interop/casts.h"
#include "interop/collections_algorithms.h"
#include "interop/host_state.h"

typedef const GenericHostBase* (*PyGnHostFn)();

// Copies the host's message when it is not valid; never throws.
bool PyGnHost_IsNotValid(PyGnHostFn host, std::string& message);


// One host a state relies on: a generic host, or a probe.
struct PyGnReference {
    PyGnHostFn host;
    PyHostNotValidFn probe;
};

// The validity state of a type or converter: its own host first, then the
// hosts it relies on in order (the first unusable one gives the message,
// referenced; empty references are skipped). Built on first use; a failure
// while it is built (memory) is raised and the state is built again next
// time.
struct PyGnState {
    PyGnHostFn host;
    PyGnReference refs[3];
    bool built;
    PyHostState state;
};
// True with TypeError raised when the state says unusable.
bool PyGn_StateInvalid(PyGnState& state);
// True with the message copied when the state says unusable.
bool PyGn_StateReport(PyGnState& state, std::string& message);
PyObject* PyGn_CheckedNew(PyGnState& state, PyTypeObject* type, PyObject* args, PyObject* kwds);

// The entry that serves one operation: its host and slot (no host: the
// shape has no such operation).
struct PyGnEntry {
    PyGnHostFn host;
    size_t slot;
};

// Which operations a record offers, and how the list algorithms treat it.
enum class PyGnShape : uint8_t { Collection, List, Array, ArrayList, ReadOnly };

struct PyGnSeqRecord {
    PyShListOps ops;
    const PyGnElement* element;
    PyGnEntry length, get_item, get_item_nocheck, set_item, set_item_nocheck, set_items, add, insert, remove,
        remove_at, pop, clear, remove_items, inplace_concat, inplace_repeat, ensure_capacity, index_by, count_of,
        contains, reverse, sort;
};

// The operations every record shares (generic/sequence.cpp), each reading
// the record through the table it is called with.
namespace pygn_ops {
Py_ssize_t length(const PyShListOps& ops, PyObject* self);
int get_item(const PyShListOps& ops, PyObject* self, int32_t index, PyObject** result);
PyObject* get_item_nocheck(const PyShListOps& ops, PyObject* self, int32_t index);
int set_item(const PyShListOps& ops, PyObject* self, int32_t index, PyObject* value);
int set_item_nocheck(const PyShListOps& ops, PyObject* self, int32_t index, PyObject* value);
int set_items(const PyShListOps& ops, PyObject* self, VariantArg* source, int32_t start, int32_t count, int32_t step);
int append(const PyShListOps& ops, PyObject* self, PyObject* value);
int insert(const PyShListOps& ops, PyObject* self, int32_t index, PyObject* value);
int remove(const PyShListOps& ops, PyObject* self, PyObject* value);
int remove_at(const PyShListOps& ops, PyObject* self, int32_t index);
int pop(const PyShListOps& ops, PyObject* self, bool has_index, int32_t index, PyObject** result);
int clear(const PyShListOps& ops, PyObject* self);
int remove_items(const PyShListOps& ops, PyObject* self, int32_t start, int32_t count, int32_t step);
int extend_clr(const PyShListOps& ops, PyObject* self, VariantArg* other);
int repeat_in_place(const PyShListOps& ops, PyObject* self, int32_t count);
int ensure_capacity(const PyShListOps& ops, PyObject* self, int32_t count);
Py_ssize_t index_of(const PyShListOps& ops, PyObject* self, bool has_start, int32_t start, bool has_stop, int32_t stop,
                    PyObject* value);
Py_ssize_t count_of(const PyShListOps& ops, PyObject* self, PyObject* value);
int contains(const PyShListOps& ops, PyObject* self, PyObject* value);
int reverse(const PyShListOps& ops, PyObject* self);
int sort(const PyShListOps& ops, PyObject* self, bool rev);
}  // namespace pygn_ops

// The operations table of a shape, to be embedded in its record (a
// constant: records need no code to be made).
constexpr PyShListOps PyGn_SeqOps(PyGnShape shape) {
    PyShListOps o{};
    o.length = pygn_ops::length;
    o.count_of = pygn_ops::count_of;
    o.contains = pygn_ops::contains;
    if (shape != PyGnShape::Array) {
        o.append = pygn_ops::append;
        o.remove = pygn_ops::remove;
        o.clear = pygn_ops::clear;
        o.extend_clr = pygn_ops::extend_clr;
        o.repeat_in_place = pygn_ops::repeat_in_place;
    }
    if (shape == PyGnShape::Collection) return o;
    o.get_item = pygn_ops::get_item;
    o.get_item_nocheck = pygn_ops::get_item_nocheck;
    o.set_item = pygn_ops::set_item;
    o.set_item_nocheck = pygn_ops::set_item_nocheck;
    o.set_items_clr = pygn_ops::set_items;
    o.index_of = pygn_ops::index_of;
    o.reverse = pygn_ops::reverse;
    o.sort = pygn_ops::sort;
    if (shape == PyGnShape::Array) {
        o.removal_refused = "elements removing not supported";
        return o;
    }
    o.insert = pygn_ops::insert;
    o.remove_at = pygn_ops::remove_at;
    o.pop = pygn_ops::pop;
    o.remove_items = pygn_ops::remove_items;
    if (shape == PyGnShape::ArrayList) o.ensure_capacity = pygn_ops::ensure_capacity;
    // a contiguous run deleted downwards reaches .NET as its lowest index
    o.remove_from_first = shape != PyGnShape::List;
    return o;
}

// Exports a type object that is the first member of the box `Box` under the
// type object's name `Exported` (declared elsewhere as a PyTypeObject). The
// alias is made at the symbol level, so that the box stays one object of its
// own size for every tool that looks at objects.
#define KAVRIN_GN_EXPORT_TYPE(Exported, Box) \
    asm(".globl " #Exported "\n.hidden " #Exported "\n.set " #Exported ", " #Box);

// An entry at `Slot` of `Host`, and no entry.
#define KAVRIN_GN_E(Host, Slot) {&Host::get_base, Slot}
#define KAVRIN_GN_NO_E {nullptr, 0}

// The cast methods of a generic wrapper type over its host's entries:
// btp_TypeOf at `first`, then for an interface kind btp_CastTo and
// btp_CastAs, with btp_IsAssignable at `assignable`; for a class kind
// btp_CastTo, btp_ReInterpretObj, btp_CastAs and btp_IsAssignable. The
// target of the shared cast functions is made on first use from the bound
// entry addresses (null, with the error, when the host cannot be made).
struct PyGnCasts {
    PyShCastKind kind;
    PyTypeObject* type;
    bool (*invalid)();
    PyGnHostFn host;
    size_t first;
    size_t assignable;
    mutable bool made;
    mutable PyShCastTarget target;
};
const PyShCastTarget* PyGn_CastTarget(const PyGnCasts& casts);
// The target once the type is usable: null with TypeError when it is not
// (tested first, as the shared cast functions test it after the checks that
// the bound entries always pass).
const PyShCastTarget* PyGn_UsableCastTarget(const PyGnCasts& casts);

// The cast method functions of one type (a struct X with the members the
// method-table macros of interop/casts.h name) over the PyGnCasts `C` of
// kind `Kind` (InterfaceProtocol, which cannot reinterpret, usable or not;
// or GeneratedClass).
#define KAVRIN_GN_CASTS(X, C, Kind)                                                                         \
    struct X {                                                                                         \
        static PyObject* type_of(PyObject*, PyObject*) {                                               \
            const PyShCastTarget* t = PyGn_UsableCastTarget(C);                                        \
            return t ? PyShCast_TypeOf(*t) : nullptr;                                                  \
        }                                                                                              \
        static PyObject* cast_to(PyObject*, PyObject* o) {                                             \
            const PyShCastTarget* t = PyGn_UsableCastTarget(C);                                        \
            return t ? PyShCast_CastTo(*t, o) : nullptr;                                               \
        }                                                                                              \
        static PyObject* cast_as(PyObject*, PyObject* o) {                                             \
            const PyShCastTarget* t = PyGn_UsableCastTarget(C);                                        \
            return t ? PyShCast_CastAs(*t, o) : nullptr;                                               \
        }                                                                                              \
        static PyObject* is_assignable(PyObject*, PyObject* o) {                                       \
            const PyShCastTarget* t = PyGn_UsableCastTarget(C);                                        \
            return t ? PyShCast_IsAssignable(*t, o) : nullptr;                                         \
        }                                                                                              \
        static PyObject* reinterpret_obj(PyObject*, PyObject* o) { return KAVRIN_GN_REINTERPRET_##Kind(C, o); } \
        static PyObject* cast_from(PyObject*, PyObject*) { return PyShCast_NotCastable(); }             \
    };
#define KAVRIN_GN_REINTERPRET_InterfaceProtocol(C, o) PyShCast_CannotReinterpret((C).type, o)
#define KAVRIN_GN_REINTERPRET_GeneratedClass(C, o)                                                     \
    [&]() -> PyObject* {                                                                               \
        const PyShCastTarget* t = PyGn_UsableCastTarget(C);                                            \
        return t ? PyShCast_ReinterpretObj(*t, o) : nullptr;                                           \
    }()

// btp_IsAssignable of a host by its slot, in the two argument forms.
int32_t PyGn_IsAssignable(PyGnHostFn host, size_t at, const VariantArg* value);
int32_t PyGn_IsAssignableHandle(PyGnHostFn host, size_t at, ClrHandle value);
