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
#include "interop/collections_algorithms.h"
#include "interop/host_state.h"

typedef const GenericHostBase* (*PyGnHostFn)();

// Copies the host's message when it is not valid; never throws.
bool PyGnHost_IsNotValid(PyGnHostFn host, std::string& message);

// A probe of a host owned elsewhere that may not be linked in yet (the
// iteration wrappers): absent counts as usable.
typedef bool (*PyGnProbeFn)(std::string&);

// One host a state relies on: a generic host, or a probe.
struct PyGnReference {
    PyGnHostFn host;
    PyGnProbeFn probe;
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

// The operations table of a shape, to be embedded in its record.
PyShListOps PyGn_SeqOps(PyGnShape shape);

// An entry at `Slot` of `Host`, and no entry.
#define KAVRIN_GN_E(Host, Slot) {&Host::get_base, Slot}
#define KAVRIN_GN_NO_E {nullptr, 0}

// The cast entries of a typed instantiation: btp_TypeOf, btp_CastTo and
// btp_CastAs from `type_of_at`, btp_IsAssignable at `is_assignable_at`.
struct PyGnCastEntries {
    PyGnHostFn host;
    size_t type_of_at;
    size_t is_assignable_at;
};

// The shape the cast methods of interop/casts.h expect, over those entries.
template <const PyGnCastEntries& E>
struct PyGnCastAccess {
    template <class F>
    static F at(size_t i) {
        return reinterpret_cast<F>(E.host()->entry_address(i));
    }
    int32_t btp_TypeOf(ClrHandle* out) const { return at<int32_t (*)(ClrHandle*)>(E.type_of_at)(out); }
    int32_t btp_CastTo(const VariantArg* src, ClrHandle* out) const {
        return at<int32_t (*)(const VariantArg*, ClrHandle*)>(E.type_of_at + 1)(src, out);
    }
    int32_t btp_CastAs(const VariantArg* src, ClrHandle* out) const {
        return at<int32_t (*)(const VariantArg*, ClrHandle*)>(E.type_of_at + 2)(src, out);
    }
    int32_t btp_IsAssignable(const VariantArg* src) const {
        return at<int32_t (*)(const VariantArg*)>(E.is_assignable_at)(src);
    }
    static const PyGnCastAccess* get_instance() {
        static const PyGnCastAccess access;
        return &access;
    }
};

// btp_IsAssignable of a host by its slot, in the two argument forms.
int32_t PyGn_IsAssignable(PyGnHostFn host, size_t at, const VariantArg* value);
int32_t PyGn_IsAssignableHandle(PyGnHostFn host, size_t at, ClrHandle value);
