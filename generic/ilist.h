// The IList<T> and ICollection<T> instantiations as element records: a
// record names its element (generic/element_record.h), its hosts and its
// validity state, and embeds the PyShListOps table whose functions, shared
// by every instantiation, read it (the algorithms themselves are those of
// interop/collections_algorithms.h). Generated code defines one record per
// instantiation with the macros below, which also give the named slot
// functions that other types' tables point at as one-line entries.
#pragma once

#include <Python.h>

#include <cstdint>
#include <string>

#include "generic/sequence.h"
#include "interop/casts.h"
#include "interop/collections_algorithms.h"
#include "interop/host_state.h"
#include "interop/markers.h"
#include "interop/protocols.h"

// The entry slots of an IList host, in binding order; the cast entries
// follow (where the catalogue's entry list puts them).
enum : size_t {
    kIListSqGetItem = 0,
    kIListSqGetItemNoCheck,
    kIListSqSetItem,
    kIListSqSetItemNoChek,
    kIListInsert,
    kIListRemoveAt,
    kIListPop,
    kIListSqInplaceConcat,
    kIListSqInplaceRepeat,
    kIListMpSetItems,
    kIListMpRemoveItems,
    kIListReverse,
    kIListSort,
    kIListIndexBy,
    kIListCountOf,
    kIListOperations,
};

// The entry slots of an ICollection host, in binding order.
enum : size_t {
    kIColSqLength = 0,
    kIColAdd,
    kIColRemove,
    kIColClear,
    kIColSqInplaceConcat,
    kIColSqInplaceRepeat,
    kIColSqContains,
    kIColCountOf,
    kIColTypeOf,
};

// ---- object creation, converters, wrapper types ------------------------------------------------
// The IList argument converter: None; the typed type itself; a wrapper
// whose type lists the typed type; any other .NET wrapper that .NET reports
// assignable (after the validity check); a list or list subclass (kind 2); a
// sequence with a length (kind 3). Everything else: TypeError "can't build
// IList value from '%s'". Typed may be null (no typed type). Enumeration
// flag members are refused as sequences would be refused: they are not
// lists.
int PyGn_ConvertIList(PyObject* obj, VariantArg* out, PyTypeObject* typed, bool (*invalid)(),
                      int32_t (*is_assignable)(const VariantArg*));

// The wrapper types: PyClrObject, no repr/str, no constructor.
void PyGn_InitWrapperType(PyTypeObject* type, const char* name, newfunc tp_new, PyMethodDef* methods,
                          PyGetSetDef* getset, PySequenceMethods* sequence, PyMappingMethods* mapping, getiterfunc iter);

// The iteration functions of tag T, which may not be linked in.
#define KAVRIN_GN_WEAK_ITERABLE(T)                                                   \
    PyObject* wrpPygn_bltp_##T##_iterable_iter(PyObject*) __attribute__((weak));     \
    bool wrpPygn_bltp_##T##_iterable_is_not_valid(std::string&) __attribute__((weak));

// The tp_iter of a generic collection type: the IEnumerable function of the
// tag when it is linked in, else the protocol iteration.
inline getiterfunc PyGn_IterOrProtocol(getiterfunc tagged) { return tagged ? tagged : wrpPye_bltp_iterable_iter; }

// The cast methods of a typed generic type, in their order, then get_type.
#define KAVRIN_GN_CAST_METHODS(M)                                                                        \
    KAVRIN_CAST_METHOD_TYPE_OF(M), KAVRIN_CAST_METHOD_CAST_TO(M), KAVRIN_CAST_METHOD_CAST_FROM(M),         \
        KAVRIN_CAST_METHOD_REINTERPRET_OBJ(M), KAVRIN_CAST_METHOD_CAST_AS(M),                              \
        KAVRIN_CAST_METHOD_IS_ASSIGNABLE(M),                                                               \
        {"get_type", (PyCFunction)wrapClrObject_get_type, METH_NOARGS, "get_type()\n--\n\nThe .NET type."}

// ---- the shared slot and method functions, by record -------------------------------------------
// ICollection: sq_length, length, sq_contains, append, remove, clear,
// contains, extend, count, copy, sq_concat, sq_repeat, sq_inplace_concat,
// sq_inplace_repeat. IList: sq_item, sq_ssitem, insert, pop, mp_subscript,
// mp_ssubscript, sq_concat, sq_repeat, sort, reverse, index, copy, extend,
// sq_inplace_repeat, sq_inplace_concat, count.
PyObject* PyGnCol_Copy(const PyGnSeqRecord& r, PyObject* self);
PyObject* PyGnCol_Concat(const PyGnSeqRecord& r, PyObject* self, PyObject* other);
PyObject* PyGnCol_Repeat(const PyGnSeqRecord& r, PyObject* self, Py_ssize_t n);

// The named functions of one ICollection instantiation, as one-line
// entries over its record: inline, so that only the ones some table points
// at are made, where it points at them.
#define KAVRIN_GN_ICOL_DECLARE(T)                                                                                   \
    extern const PyGnSeqRecord wrpPygn_corc_##T;                                                                  \
    inline Py_ssize_t wrpPygn_bltp_##T##_icol_sq_length(PyObject* s) { return PyShList_Length(wrpPygn_corc_##T.ops, s); } \
    inline PyObject* wrpPygn_bltp_##T##_icol_length(PyObject* s, void*) { return PyShList_LengthObject(wrpPygn_corc_##T.ops, s); } \
    inline int wrpPygn_bltp_##T##_icol_sq_contains(PyObject* s, PyObject* v) { return PyShList_Contains(wrpPygn_corc_##T.ops, s, v); } \
    inline PyObject* wrpPygn_bltp_##T##_icol_append(PyObject* s, PyObject* v) { return PyShList_Append(wrpPygn_corc_##T.ops, s, v); } \
    inline PyObject* wrpPygn_bltp_##T##_icol_remove(PyObject* s, PyObject* v) { return PyShList_Remove(wrpPygn_corc_##T.ops, s, v); } \
    inline PyObject* wrpPygn_bltp_##T##_icol_clear(PyObject* s, PyObject*) { return PyShList_Clear(wrpPygn_corc_##T.ops, s); } \
    inline PyObject* wrpPygn_bltp_##T##_icol_contains(PyObject* s, PyObject* v) {                                \
        return PyShList_ContainsMethod(wrpPygn_corc_##T.ops, s, v);                                               \
    }                                                                                                              \
    inline PyObject* wrpPygn_bltp_##T##_icol_extend(PyObject* s, PyObject* o) { return PyShList_Extend(wrpPygn_corc_##T.ops, s, o); } \
    inline PyObject* wrpPygn_bltp_##T##_icol_count(PyObject* s, PyObject* v) { return PyShList_Count(wrpPygn_corc_##T.ops, s, v); } \
    inline PyObject* wrpPygn_bltp_##T##_icol_copy(PyObject* s, PyObject*) { return PyGnCol_Copy(wrpPygn_corc_##T, s); } \
    inline PyObject* wrpPygn_bltp_##T##_icol_sq_concat(PyObject* s, PyObject* o) { return PyGnCol_Concat(wrpPygn_corc_##T, s, o); } \
    inline PyObject* wrpPygn_bltp_##T##_icol_sq_repeat(PyObject* s, Py_ssize_t n) { return PyGnCol_Repeat(wrpPygn_corc_##T, s, n); } \
    inline PyObject* wrpPygn_bltp_##T##_icol_sq_inplace_concat(PyObject* s, PyObject* o) {                       \
        return PyShList_InplaceConcat(wrpPygn_corc_##T.ops, s, o);                                                \
    }                                                                                                              \
    inline PyObject* wrpPygn_bltp_##T##_icol_sq_inplace_repeat(PyObject* s, Py_ssize_t n) {                      \
        return PyShList_InplaceRepeat(wrpPygn_corc_##T.ops, s, n);                                                \
    }                                                                                                              \
    bool wrpPygn_bltp_##T##_icol_is_not_valid(std::string& m)

// The record of an ICollection instantiation (after its declaration).
#define KAVRIN_GN_ICOL(T, Host)                                                                                   \
    extern const PyGnSeqRecord wrpPygn_corc_##T = {                                                             \
        PyGn_SeqOps(PyGnShape::Collection), &wrpPygn_elem_##T, KAVRIN_GN_E(Host, kIColSqLength), KAVRIN_GN_NO_E,     \
        KAVRIN_GN_NO_E, KAVRIN_GN_NO_E, KAVRIN_GN_NO_E, KAVRIN_GN_NO_E, KAVRIN_GN_E(Host, kIColAdd), KAVRIN_GN_NO_E,  \
        KAVRIN_GN_E(Host, kIColRemove), KAVRIN_GN_NO_E, KAVRIN_GN_NO_E, KAVRIN_GN_E(Host, kIColClear), KAVRIN_GN_NO_E, \
        KAVRIN_GN_E(Host, kIColSqInplaceConcat), KAVRIN_GN_E(Host, kIColSqInplaceRepeat), KAVRIN_GN_NO_E,           \
        KAVRIN_GN_NO_E, KAVRIN_GN_E(Host, kIColCountOf), KAVRIN_GN_E(Host, kIColSqContains), KAVRIN_GN_NO_E,       \
        KAVRIN_GN_NO_E};                                                                                         \
    bool wrpPygn_bltp_##T##_icol_is_not_valid(std::string& m) { return PyGnHost_IsNotValid(&Host::get_base, m); }

#define KAVRIN_GN_ILIST_DECLARE(T)                                                       \
    PyObject* wrpPygn_bltp_##T##_ilist_sq_item(PyObject* s, Py_ssize_t i);               \
    int wrpPygn_bltp_##T##_ilist_sq_ssitem(PyObject* s, Py_ssize_t i, PyObject* v);      \
    PyObject* wrpPygn_bltp_##T##_ilist_insert(PyObject* s, PyObject* a);                 \
    PyObject* wrpPygn_bltp_##T##_ilist_pop(PyObject* s, PyObject* a);                    \
    PyObject* wrpPygn_bltp_##T##_ilist_mp_subscript(PyObject* s, PyObject* k);           \
    int wrpPygn_bltp_##T##_ilist_mp_ssubscript(PyObject* s, PyObject* k, PyObject* v);   \
    PyObject* wrpPygn_bltp_##T##_ilist_sq_concat(PyObject* s, PyObject* o);              \
    PyObject* wrpPygn_bltp_##T##_ilist_sq_repeat(PyObject* s, Py_ssize_t n);             \
    PyObject* wrpPygn_bltp_##T##_ilist_sort(PyObject* s, PyObject* a, PyObject* k);      \
    PyObject* wrpPygn_bltp_##T##_ilist_reverse(PyObject* s, PyObject* u);                \
    PyObject* wrpPygn_bltp_##T##_ilist_index(PyObject* s, PyObject* a);                  \
    PyObject* wrpPygn_bltp_##T##_ilist_copy(PyObject* s, PyObject* u);                   \
    PyObject* wrpPygn_bltp_##T##_ilist_extend(PyObject* s, PyObject* o);                 \
    PyObject* wrpPygn_bltp_##T##_ilist_sq_inplace_repeat(PyObject* s, Py_ssize_t n);     \
    PyObject* wrpPygn_bltp_##T##_ilist_sq_inplace_concat(PyObject* s, PyObject* o);      \
    PyObject* wrpPygn_bltp_##T##_ilist_count(PyObject* s, PyObject* v)

// The record and the named functions of an IList instantiation; `Scope`
// static keeps the functions to this file (only the instantiation's own
// type uses them).
#define KAVRIN_GN_ILIST(T, Host, Scope)                                                                       \
    const PyGnSeqRecord wrpPygn_lsrc_##T = {                                                                    \
        PyGn_SeqOps(PyGnShape::List), &wrpPygn_elem_##T, KAVRIN_GN_E(PyHost_gn_ICol_##T, kIColSqLength),            \
        KAVRIN_GN_E(Host, kIListSqGetItem), KAVRIN_GN_E(Host, kIListSqGetItemNoCheck), KAVRIN_GN_E(Host, kIListSqSetItem), \
        KAVRIN_GN_E(Host, kIListSqSetItemNoChek), KAVRIN_GN_E(Host, kIListMpSetItems),                           \
        KAVRIN_GN_E(PyHost_gn_ICol_##T, kIColAdd), KAVRIN_GN_E(Host, kIListInsert),                              \
        KAVRIN_GN_E(PyHost_gn_ICol_##T, kIColRemove), KAVRIN_GN_E(Host, kIListRemoveAt), KAVRIN_GN_E(Host, kIListPop), \
        KAVRIN_GN_E(PyHost_gn_ICol_##T, kIColClear), KAVRIN_GN_E(Host, kIListMpRemoveItems),                     \
        KAVRIN_GN_E(Host, kIListSqInplaceConcat), KAVRIN_GN_E(Host, kIListSqInplaceRepeat), KAVRIN_GN_NO_E,       \
        KAVRIN_GN_E(Host, kIListIndexBy), KAVRIN_GN_E(Host, kIListCountOf),                                      \
        KAVRIN_GN_E(PyHost_gn_ICol_##T, kIColSqContains), KAVRIN_GN_E(Host, kIListReverse), KAVRIN_GN_E(Host, kIListSort)}; \
    KAVRIN_GN_ILIST_FUNCTIONS(T, Scope)                                                                        \
    bool wrpPygn_bltp_##T##_ilist_is_not_valid(std::string& m) { return PyGnHost_IsNotValid(&Host::get_base, m); }
#define KAVRIN_GN_ILIST_FUNCTIONS(T, Scope)                                                                                   \
    [[maybe_unused]] Scope PyObject* wrpPygn_bltp_##T##_ilist_sq_item(PyObject* s, Py_ssize_t i) { return PyShList_Item(wrpPygn_lsrc_##T.ops, s, i); } \
    [[maybe_unused]] Scope int wrpPygn_bltp_##T##_ilist_sq_ssitem(PyObject* s, Py_ssize_t i, PyObject* v) {                                     \
        return PyShList_AssItem(wrpPygn_lsrc_##T.ops, s, i, v);                                                          \
    }                                                                                                                    \
    [[maybe_unused]] Scope PyObject* wrpPygn_bltp_##T##_ilist_insert(PyObject* s, PyObject* a) { return PyShList_Insert(wrpPygn_lsrc_##T.ops, s, a); } \
    [[maybe_unused]] Scope PyObject* wrpPygn_bltp_##T##_ilist_pop(PyObject* s, PyObject* a) { return PyShList_Pop(wrpPygn_lsrc_##T.ops, s, a); } \
    [[maybe_unused]] Scope PyObject* wrpPygn_bltp_##T##_ilist_mp_subscript(PyObject* s, PyObject* k) {                                          \
        return PyShList_Subscript(wrpPygn_lsrc_##T.ops, s, k);                                                           \
    }                                                                                                                    \
    [[maybe_unused]] Scope int wrpPygn_bltp_##T##_ilist_mp_ssubscript(PyObject* s, PyObject* k, PyObject* v) {                                  \
        return PyShList_AssSubscript(wrpPygn_lsrc_##T.ops, s, k, v);                                                     \
    }                                                                                                                    \
    [[maybe_unused]] Scope PyObject* wrpPygn_bltp_##T##_ilist_sq_concat(PyObject* s, PyObject* o) { return PyShList_Concat(wrpPygn_lsrc_##T.ops, s, o); } \
    [[maybe_unused]] Scope PyObject* wrpPygn_bltp_##T##_ilist_sq_repeat(PyObject* s, Py_ssize_t n) { return PyShList_Repeat(wrpPygn_lsrc_##T.ops, s, n); } \
    [[maybe_unused]] Scope PyObject* wrpPygn_bltp_##T##_ilist_sort(PyObject* s, PyObject* a, PyObject* k) {                                     \
        return PyShList_Sort(wrpPygn_lsrc_##T.ops, s, a, k);                                                             \
    }                                                                                                                    \
    [[maybe_unused]] Scope PyObject* wrpPygn_bltp_##T##_ilist_reverse(PyObject* s, PyObject*) { return PyShList_Reverse(wrpPygn_lsrc_##T.ops, s); } \
    [[maybe_unused]] Scope PyObject* wrpPygn_bltp_##T##_ilist_index(PyObject* s, PyObject* a) { return PyShList_Index(wrpPygn_lsrc_##T.ops, s, a); } \
    [[maybe_unused]] Scope PyObject* wrpPygn_bltp_##T##_ilist_copy(PyObject* s, PyObject*) { return PyShList_Copy(wrpPygn_lsrc_##T.ops, s); } \
    [[maybe_unused]] Scope PyObject* wrpPygn_bltp_##T##_ilist_extend(PyObject* s, PyObject* o) { return PyShList_Extend(wrpPygn_lsrc_##T.ops, s, o); } \
    [[maybe_unused]] Scope PyObject* wrpPygn_bltp_##T##_ilist_sq_inplace_repeat(PyObject* s, Py_ssize_t n) {                                    \
        return PyShList_InplaceRepeat(wrpPygn_lsrc_##T.ops, s, n);                                                       \
    }                                                                                                                    \
    [[maybe_unused]] Scope PyObject* wrpPygn_bltp_##T##_ilist_sq_inplace_concat(PyObject* s, PyObject* o) {                                     \
        return PyShList_InplaceConcat(wrpPygn_lsrc_##T.ops, s, o);                                                       \
    }                                                                                                                    \
    [[maybe_unused]] Scope PyObject* wrpPygn_bltp_##T##_ilist_count(PyObject* s, PyObject* v) { return PyShList_Count(wrpPygn_lsrc_##T.ops, s, v); }

// The validity state of an instantiation's type or converter, and its test.
#define KAVRIN_GN_STATE(T, Face, Host, Probe1, Probe2)                                          \
    namespace {                                                                                 \
    PyGnState wrpPygn_state_##T##_##Face = {&Host::get_base, {{nullptr, Probe1}, {nullptr, Probe2}, {}}, false, {}}; \
    bool wrpPygn_uafn_##T##_##Face##_invalidate_##T() { return PyGn_StateInvalid(wrpPygn_state_##T##_##Face); } \
    }

#define KAVRIN_GN_M(name, fn, flags) {name, (PyCFunction)(void (*)(void))(fn), flags, nullptr}

// The pieces of a typed wrapper type that do not depend on its face: the
// type object, its creation through the state, its cast methods over
// btp_TypeOf at `TypeOfAt` and btp_IsAssignable at `AssignableAt`.
#define KAVRIN_GN_TYPE_COMMON(T, Face, Init, Host, TypeOfAt, AssignableAt)                                        \
    PyTypeObject wrpPygn_tyds_##T##_##Init##Wrapper = {PyVarObject_HEAD_INIT(nullptr, 0)};                        \
    PyObject* wrpPygn_tpsb_##T##_##Face##_tp_new_##T(PyTypeObject* t, PyObject* a, PyObject* k) {                \
        return PyGn_CheckedNew(wrpPygn_state_##T##_##Face, t, a, k);                                             \
    }                                                                                                            \
    namespace {                                                                                                  \
    const PyGnCasts wrpPygn_ctrc_##T##_##Face = {PyShCastKind::InterfaceProtocol, &wrpPygn_tyds_##T##_##Init##Wrapper, \
                                                 wrpPygn_uafn_##T##_##Face##_invalidate_##T, &Host::get_base,    \
                                                 TypeOfAt, AssignableAt, false, {}};                             \
    KAVRIN_GN_CASTS(Casts_##T##_##Face, wrpPygn_ctrc_##T##_##Face, InterfaceProtocol)                                               \
    }

// The method rows of the typed wrappers are the catalogue's (the
// KAVRIN_GN_ICOL_METHOD_ROWS and KAVRIN_GN_ILIST_METHOD_ROWS macros of
// generic_lists.gen.h).

// The typed ICollection wrapper type `Name` of tag T (ICol host `Host`; its
// cast entries from TypeOfAt, its btp_IsAssignable at AssignableAt).
#define KAVRIN_GN_ICOL_TYPE(T, Host, Name, Iter, TypeOfAt, AssignableAt)                                         \
    KAVRIN_GN_TYPE_COMMON(T, icol, ICol, Host, TypeOfAt, AssignableAt)                                           \
    namespace {                                                                                                  \
    PyMethodDef wrpPygn_tymd_##T##_IColWrapper_##T[] = {                                                         \
        KAVRIN_GN_CAST_METHODS(Casts_##T##_icol),                                                                \
        KAVRIN_GN_ICOL_METHOD_ROWS(T), {nullptr, nullptr, 0, nullptr}};        \
    PyGetSetDef wrpPygn_typd_##T##_IColWrapper_##T[] = {                                                         \
        {const_cast<char*>("length"), wrpPygn_bltp_##T##_icol_length, nullptr, nullptr, nullptr},                \
        {nullptr, nullptr, nullptr, nullptr, nullptr}};                                                          \
    PySequenceMethods wrpPygn_tysd_##T##_IColWrapper_##T = {                                                     \
        wrpPygn_bltp_##T##_icol_sq_length, wrpPygn_bltp_##T##_icol_sq_concat, wrpPygn_bltp_##T##_icol_sq_repeat,  \
        nullptr, nullptr, nullptr, nullptr, wrpPygn_bltp_##T##_icol_sq_contains,                                 \
        wrpPygn_bltp_##T##_icol_sq_inplace_concat, wrpPygn_bltp_##T##_icol_sq_inplace_repeat};                   \
    struct TypeInit_##T##_icol {                                                                                 \
        TypeInit_##T##_icol() {                                                                                  \
            PyGn_InitWrapperType(&wrpPygn_tyds_##T##_IColWrapper, Name, wrpPygn_tpsb_##T##_icol_tp_new_##T,      \
                                 wrpPygn_tymd_##T##_IColWrapper_##T, wrpPygn_typd_##T##_IColWrapper_##T,         \
                                 &wrpPygn_tysd_##T##_IColWrapper_##T, nullptr, Iter);                            \
        }                                                                                                        \
    } type_init_##T##_icol;                                                                                      \
    }

// The typed IList wrapper type `Name` of tag T (IList host `Host`; its cast
// entries from TypeOfAt, its btp_IsAssignable at AssignableAt).
#define KAVRIN_GN_ILIST_TYPE(T, Host, Name, Iter, TypeOfAt, AssignableAt)                                        \
    KAVRIN_GN_TYPE_COMMON(T, ilist, IList, Host, TypeOfAt, AssignableAt)                                         \
    namespace {                                                                                                  \
    PyMethodDef wrpPygn_tymd_##T##_IListWrapper_##T[] = {                                                        \
        KAVRIN_GN_CAST_METHODS(Casts_##T##_ilist),                                                               \
        KAVRIN_GN_ILIST_METHOD_ROWS(T), {nullptr, nullptr, 0, nullptr}};     \
    PyGetSetDef wrpPygn_typd_##T##_IListWrapper_##T[] = {                                                        \
        {const_cast<char*>("length"), wrpPygn_bltp_##T##_icol_length, nullptr, nullptr, nullptr},                \
        {nullptr, nullptr, nullptr, nullptr, nullptr}};                                                          \
    PySequenceMethods wrpPygn_tysd_##T##_IListWrapper_##T = {                                                    \
        wrpPygn_bltp_##T##_icol_sq_length, wrpPygn_bltp_##T##_ilist_sq_concat, wrpPygn_bltp_##T##_ilist_sq_repeat, \
        wrpPygn_bltp_##T##_ilist_sq_item, nullptr, wrpPygn_bltp_##T##_ilist_sq_ssitem, nullptr,                  \
        wrpPygn_bltp_##T##_icol_sq_contains, wrpPygn_bltp_##T##_ilist_sq_inplace_concat,                         \
        wrpPygn_bltp_##T##_ilist_sq_inplace_repeat};                                                             \
    PyMappingMethods wrpPygn_tygd_##T##_IListWrapper_##T = {                                                     \
        wrpPygn_bltp_##T##_icol_sq_length, wrpPygn_bltp_##T##_ilist_mp_subscript, wrpPygn_bltp_##T##_ilist_mp_ssubscript}; \
    struct TypeInit_##T##_ilist {                                                                                \
        TypeInit_##T##_ilist() {                                                                                 \
            PyGn_InitWrapperType(&wrpPygn_tyds_##T##_IListWrapper, Name, wrpPygn_tpsb_##T##_ilist_tp_new_##T,    \
                                 wrpPygn_tymd_##T##_IListWrapper_##T, wrpPygn_typd_##T##_IListWrapper_##T,       \
                                 &wrpPygn_tysd_##T##_IListWrapper_##T, &wrpPygn_tygd_##T##_IListWrapper_##T, Iter); \
        }                                                                                                        \
    } type_init_##T##_ilist;                                                                                     \
    }

// The IList argument converter of an instantiation (`Typed` its wrapper
// type or nullptr; btp_IsAssignable at `AssignableAt` of `Host`).
#define KAVRIN_GN_ILIST_CONVERTER(T, Typed, Host, AssignableAt)                                     \
    namespace {                                                                                     \
    int32_t wrpPygn_uafn_##T##_ilist_assignable(const VariantArg* v) {                              \
        return PyGn_IsAssignable(&Host::get_base, AssignableAt, v);                                 \
    }                                                                                               \
    }                                                                                               \
    int wrpPygn_conv_py_to_clr_ilist_##T(PyObject* obj, void* out) {                               \
        return PyGn_ConvertIList(obj, static_cast<VariantArg*>(out), Typed,                         \
                                 wrpPygn_uafn_##T##_ilist_invalidate_##T, wrpPygn_uafn_##T##_ilist_assignable); \
    }
