// The IEnumerable<T> and IEnumerator<T> instantiations as element records:
// the enumerator wrappers `_IterWrapper_<tag>` (a Python iterator whose
// elements arrive in the result form of their element record), the
// enumerable wrappers `_IterableWrapper_<tag>`, the iteration slot that
// every enumerable type of one element tag carries, the enumerable argument
// converters, the validity states and queries, and the cast methods of both
// kinds.
//
// The behaviour is written once (generic/iteration.cpp) over a record; the
// generator defines one record per bound element tag with the macros of
// iteration.cpp (generic_iteration.gen.inc) and declares what other code
// uses (generic_iteration.gen.h, included below).
#pragma once

#include <Python.h>

#include <cstdint>
#include <string>

#include "generic/sequence.h"
#include "generic_hosts.gen.h"
#include "host/interop_abi.h"
#include "interop/casts.h"

#include "generic_iteration.gen.h"

namespace gn_iteration {

// One enumerator or enumerable instantiation. An enumerator's host has
// "MoveNext" then the cast entries; an enumerable's "GetEnumerator", then
// "btp_IsAssignable" at `is_assignable` (the assignable and full
// instantiations), and for the full ones the cast entries in slots 1 to 4.
// `iter_type` is the enumerator type of the tag.
struct Record {
    const PyGnElement* element;
    PyGnHostFn host;
    PyTypeObject* iter_type;
    size_t is_assignable;
    PyGnState* state;
};

// An enumerator type and what its functions read: the type object comes
// first, so that the slot functions, one set for every enumerator type,
// find the record from the type of the object they are called on (generic
// wrapper types are not subclassable). Its cast methods are its own (the
// static ones are called without their type).
struct IterTypeBox {
    PyTypeObject type;
    const Record* record;
    PyGnCasts casts;
};

// Fills an enumerator type object (at load time).
void fill_enumerator(IterTypeBox& box, const char* name, PyMethodDef* methods);

// The iteration slot of an enumerable: a new enumerator from .NET, as
// `_IterWrapper_<tag>` (or the registered type of its run-time class when
// that lists it among its implicit interfaces); None for a null enumerator.
PyObject* enumerable_iter(const Record& r, PyObject* self);
PyObject* enumerable_new(const Record& r, PyTypeObject* type);
void fill_enumerable(PyTypeObject* type, const char* name, newfunc tp_new, getiterfunc iter, PyMethodDef* methods);

// The enumerable converters: of the element types without a Python type of
// their own (`typed` null), and of those with `_IterableWrapper_<tag>`
// (`typed`): its objects, and this module's wrappers that list it in their
// interface set, pass without asking .NET.
int convert(const Record& r, PyTypeObject* typed, PyObject* obj, void* out);

}  // namespace gn_iteration
