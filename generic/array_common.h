// The generic array (T[]), List<T> and read-only collection
// (ReadOnlyCollection<T>) wrappers as records (generic/sequence.h): the
// entries of each shape, the class-kind argument converter, the slot and
// method functions over a record (no C++ exception leaves them), and the
// macros with which generated code defines an instantiation's record, its
// named functions and its type as one-line entries.
//
// The read-only collection's reading half runs on its own interop class;
// its changing half is handed to the IList<T> and ICollection<T> entries of
// the same tag with the collection's handle (what .NET makes of a change to
// a read-only collection is its own affair).
#pragma once

#include <Python.h>

#include <cstdint>
#include <string>

#include "generic/sequence.h"
#include "host/interop_abi.h"
#include "interop/casts.h"
#include "interop/clr_object.h"
#include "interop/collections.h"
#include "interop/collections_algorithms.h"

namespace kavrin_generic {

// The entry slots of a full array host, in binding order.
enum ArrayEntry : size_t {
    kArrSqLength, kArrSqContains, kArrSqGetItem, kArrSqGetItemNoCheck, kArrSqSetItem, kArrSqSetItemNoChek,
    kArrMpSetItems, kArrReverse, kArrSort, kArrIndexBy, kArrCountOf, kArrTypeOf,
};
// The entry slots of a List host, in binding order.
enum ListEntry : size_t {
    kLstSqLength, kLstAdd, kLstRemove, kLstClear, kLstSqContains, kLstSqGetItem, kLstSqGetItemNoCheck, kLstSqSetItem,
    kLstSqSetItemNoChek, kLstInsert, kLstRemoveAt, kLstPop, kLstSqInplaceConcat, kLstSqInplaceRepeat, kLstMpSetItems,
    kLstMpRemoveItems, kLstReverse, kLstSort, kLstIndexBy, kLstCountOf, kLstEnsureCapacity, kLstTypeOf,
};
// The entry slots of a read-only collection host, and those of the IList<T>
// and ICollection<T> hosts used for the changes.
enum RocolEntry : size_t {
    kRoSqLength, kRoSqContains, kRoSqGetItem, kRoSqGetItemNoCheck, kRoIndexBy, kRoCountOf, kRoTypeOf,
};
enum : size_t {
    kIlSqSetItem = 2, kIlSqSetItemNoChek = 3, kIlInsert = 4, kIlRemoveAt = 5, kIlPop = 6, kIlSqInplaceConcat = 7,
    kIlSqInplaceRepeat = 8, kIlMpSetItems = 9, kIlMpRemoveItems = 10, kIlReverse = 11, kIlSort = 12,
    kIcAdd = 1, kIcRemove = 2, kIcClear = 3,
};

// The converter of a class-kind collection argument (T[], List<T>): None;
// an instance of the own type (`own`, may be null) by its handle, without a
// call; any other .NET reference object when the state is usable and .NET
// reports it assignable (btp_IsAssignable at `assignable`); a Python list
// (kind 2); a sequence with a length slot (kind 3); otherwise TypeError
// "can't build <what> value from '%s'".
int class_kind_converter(PyObject* obj, void* out, PyTypeObject* own, PyGnState& state, PyGnEntry assignable,
                         const char* what);

// The slot and method functions over a record. An array's repetition by 0
// or less reads no element unless `zero_reads` (then only the length is
// asked); its copy is a repetition by one.
Py_ssize_t seq_sq_length(const PyGnSeqRecord& r, PyObject* self);
PyObject* seq_length(const PyGnSeqRecord& r, PyObject* self);
PyObject* seq_sq_concat(const PyGnSeqRecord& r, PyObject* self, PyObject* other);
PyObject* seq_sq_repeat(const PyGnSeqRecord& r, PyObject* self, Py_ssize_t n);
PyObject* seq_array_repeat(const PyGnSeqRecord& r, bool zero_reads, PyObject* self, Py_ssize_t n);
PyObject* seq_sq_item(const PyGnSeqRecord& r, PyObject* self, Py_ssize_t i);
int seq_sq_ssitem(const PyGnSeqRecord& r, PyObject* self, Py_ssize_t i, PyObject* v);
int seq_sq_contains(const PyGnSeqRecord& r, PyObject* self, PyObject* v);
PyObject* seq_sq_inplace_concat(const PyGnSeqRecord& r, PyObject* self, PyObject* other);
PyObject* seq_sq_inplace_repeat(const PyGnSeqRecord& r, PyObject* self, Py_ssize_t n);
PyObject* seq_mp_subscript(const PyGnSeqRecord& r, PyObject* self, PyObject* key);
int seq_mp_ssubscript(const PyGnSeqRecord& r, PyObject* self, PyObject* key, PyObject* v);
PyObject* seq_extend(const PyGnSeqRecord& r, PyObject* self, PyObject* other);
PyObject* seq_append(const PyGnSeqRecord& r, PyObject* self, PyObject* v);
PyObject* seq_insert(const PyGnSeqRecord& r, PyObject* self, PyObject* args);
PyObject* seq_remove(const PyGnSeqRecord& r, PyObject* self, PyObject* v);
PyObject* seq_pop(const PyGnSeqRecord& r, PyObject* self, PyObject* args);
PyObject* seq_clear(const PyGnSeqRecord& r, PyObject* self);
PyObject* seq_index(const PyGnSeqRecord& r, PyObject* self, PyObject* args);
PyObject* seq_count(const PyGnSeqRecord& r, PyObject* self, PyObject* v);
PyObject* seq_sort(const PyGnSeqRecord& r, PyObject* self, PyObject* args, PyObject* kwds);
PyObject* seq_reverse(const PyGnSeqRecord& r, PyObject* self);
PyObject* seq_copy(const PyGnSeqRecord& r, PyObject* self);
PyObject* seq_contains(const PyGnSeqRecord& r, PyObject* self, PyObject* v);

// The "length" attribute, sequence and mapping slots (the in-place ones
// with `in_place`) and methods of a list-like wrapper type, at load time,
// before any code can see it. Iteration is by position until the module
// that readies the type puts the IEnumerable function of its tag in the
// iteration slot.
struct SeqSlots {
    lenfunc sq_length;
    getter length;
    binaryfunc sq_concat;
    ssizeargfunc sq_repeat;
    ssizeargfunc sq_item;
    ssizeobjargproc sq_ssitem;
    objobjproc sq_contains;
    binaryfunc sq_inplace_concat;
    ssizeargfunc sq_inplace_repeat;
    binaryfunc mp_subscript;
    objobjargproc mp_ssubscript;
};
void init_list_like_type(PyTypeObject* type, const char* name, PyTypeObject* base, newfunc tp_new,
                         PyMethodDef* methods, PyGetSetDef* getset, PySequenceMethods* sequence,
                         PyMappingMethods* mapping, const SeqSlots& slots);

// The cast methods: a class kind over the host's btp_ entries at `First`
// (btp_TypeOf, btp_CastTo, btp_ReInterpretObj, btp_CastAs, btp_IsAssignable).
template <class Host, size_t First>
struct GenericCastHost {
    static const GenericCastHost* get_instance() {
        static const GenericCastHost adapter;
        return &adapter;
    }
    template <class F>
    static F at(size_t slot) {
        return reinterpret_cast<F>(Host::get_base()->entry_address(slot));
    }
    int32_t btp_TypeOf(ClrHandle* out) const { return at<int32_t (*)(ClrHandle*)>(First)(out); }
    int32_t btp_CastTo(const VariantArg* src, ClrHandle* out) const {
        return at<int32_t (*)(const VariantArg*, ClrHandle*)>(First + 1)(src, out);
    }
    int32_t btp_ReInterpretObj(ClrHandle src, ClrHandle* out) const {
        return at<int32_t (*)(ClrHandle, ClrHandle*)>(First + 2)(src, out);
    }
    int32_t btp_CastAs(ClrHandle src, ClrHandle* out) const { return at<int32_t (*)(ClrHandle, ClrHandle*)>(First + 3)(src, out); }
    int32_t btp_IsAssignable(ClrHandle src) const { return at<int32_t (*)(ClrHandle)>(First + 4)(src); }
};

// The cast methods of a generic wrapper type, in table order: _type_of,
// _cast_to, _cast_from, _reinterpret_obj, _cast_as, _is_assignable, get_type.
#define KAVRIN_GENERIC_CAST_METHODS(Casts)                                                                          \
    KAVRIN_CAST_METHOD_TYPE_OF(Casts), KAVRIN_CAST_METHOD_CAST_TO(Casts), KAVRIN_CAST_METHOD_CAST_FROM(Casts),     \
        KAVRIN_CAST_METHOD_REINTERPRET_OBJ(Casts), KAVRIN_CAST_METHOD_CAST_AS(Casts),                               \
        KAVRIN_CAST_METHOD_IS_ASSIGNABLE(Casts), KAVRIN_CLR_GET_TYPE_METHOD

#define KAVRIN_GENERIC_METHOD(name, fn, flags) {name, (PyCFunction)(void (*)(void))(fn), flags, nullptr}

// One generic wrapper type of this subsystem, as the module readies and adds
// it: the attribute name, the type object, and whether its interface sets
// hold the String interfaces (_IListWrapper_CBE911FC, _IterableWrapper_CBE911FC)
// besides _IListWrapper, _IColWrapper and _IterableWrapper.
struct GenericCollectionTypeEntry {
    const char* short_name;
    PyTypeObject* type;
    bool string_interfaces;
};

}  // namespace kavrin_generic

// ---- records -------------------------------------------------------------------------------------
// The record of T[] with host H (typed: its operations; else none).
#define KAVRIN_GN_ARRAY_RECORD(T, H, Elem)                                                                          \
    const PyGnSeqRecord wrpPygn_arrc_##T = {                                                                      \
        PyGn_SeqOps(PyGnShape::Array), Elem, KAVRIN_GN_E(H, kArrSqLength), KAVRIN_GN_E(H, kArrSqGetItem),            \
        KAVRIN_GN_E(H, kArrSqGetItemNoCheck), KAVRIN_GN_E(H, kArrSqSetItem), KAVRIN_GN_E(H, kArrSqSetItemNoChek),  \
        KAVRIN_GN_E(H, kArrMpSetItems), KAVRIN_GN_NO_E, KAVRIN_GN_NO_E, KAVRIN_GN_NO_E, KAVRIN_GN_NO_E,              \
        KAVRIN_GN_NO_E, KAVRIN_GN_NO_E, KAVRIN_GN_NO_E, KAVRIN_GN_NO_E, KAVRIN_GN_NO_E, KAVRIN_GN_NO_E,              \
        KAVRIN_GN_E(H, kArrIndexBy), KAVRIN_GN_E(H, kArrCountOf), KAVRIN_GN_E(H, kArrSqContains),                  \
        KAVRIN_GN_E(H, kArrReverse), KAVRIN_GN_E(H, kArrSort)};
#define KAVRIN_GN_LIST_RECORD(T, H, Elem)                                                                           \
    const PyGnSeqRecord wrpPygn_lsrc_##T = {                                                                      \
        PyGn_SeqOps(PyGnShape::ArrayList), Elem, KAVRIN_GN_E(H, kLstSqLength), KAVRIN_GN_E(H, kLstSqGetItem),        \
        KAVRIN_GN_E(H, kLstSqGetItemNoCheck), KAVRIN_GN_E(H, kLstSqSetItem), KAVRIN_GN_E(H, kLstSqSetItemNoChek),  \
        KAVRIN_GN_E(H, kLstMpSetItems), KAVRIN_GN_E(H, kLstAdd), KAVRIN_GN_E(H, kLstInsert),                       \
        KAVRIN_GN_E(H, kLstRemove), KAVRIN_GN_E(H, kLstRemoveAt), KAVRIN_GN_E(H, kLstPop), KAVRIN_GN_E(H, kLstClear), \
        KAVRIN_GN_E(H, kLstMpRemoveItems), KAVRIN_GN_E(H, kLstSqInplaceConcat), KAVRIN_GN_E(H, kLstSqInplaceRepeat), \
        KAVRIN_GN_E(H, kLstEnsureCapacity), KAVRIN_GN_E(H, kLstIndexBy), KAVRIN_GN_E(H, kLstCountOf),              \
        KAVRIN_GN_E(H, kLstSqContains), KAVRIN_GN_E(H, kLstReverse), KAVRIN_GN_E(H, kLstSort)};
#define KAVRIN_GN_ROCOL_RECORD(T, H, L, C, Elem)                                                                    \
    const PyGnSeqRecord wrpPygn_rcrc_##T = {                                                                      \
        PyGn_SeqOps(PyGnShape::ReadOnly), Elem, KAVRIN_GN_E(H, kRoSqLength), KAVRIN_GN_E(H, kRoSqGetItem),           \
        KAVRIN_GN_E(H, kRoSqGetItemNoCheck), KAVRIN_GN_E(L, kIlSqSetItem), KAVRIN_GN_E(L, kIlSqSetItemNoChek),     \
        KAVRIN_GN_E(L, kIlMpSetItems), KAVRIN_GN_E(C, kIcAdd), KAVRIN_GN_E(L, kIlInsert), KAVRIN_GN_E(C, kIcRemove), \
        KAVRIN_GN_E(L, kIlRemoveAt), KAVRIN_GN_E(L, kIlPop), KAVRIN_GN_E(C, kIcClear), KAVRIN_GN_E(L, kIlMpRemoveItems), \
        KAVRIN_GN_E(L, kIlSqInplaceConcat), KAVRIN_GN_E(L, kIlSqInplaceRepeat), KAVRIN_GN_NO_E,                    \
        KAVRIN_GN_E(H, kRoIndexBy), KAVRIN_GN_E(H, kRoCountOf), KAVRIN_GN_E(H, kRoSqContains),                     \
        KAVRIN_GN_E(L, kIlReverse), KAVRIN_GN_E(L, kIlSort)};

// ---- the named functions of an instantiation ------------------------------------------------------
// Its validity state (own host H and up to three references), the
// reporting test `wrpPygn_bltp_<T>_<fw>_is_not_valid`, and its creation.
#define KAVRIN_GN_SEQ_STATE(T, fw, H, R1, R2, R3)                                                                   \
    namespace {                                                                                                    \
    PyGnState wrpPygn_state_##T##_##fw = {&H::get_base, {R1, R2, R3}, false, {}};                                  \
    }                                                                                                              \
    bool wrpPygn_bltp_##T##_##fw##_is_not_valid(std::string& m) { return PyGn_StateReport(wrpPygn_state_##T##_##fw, m); } \
    void wrpPygn_uafn_##T##_##fw##_get_aggregate_host_state_##T() {                                                \
        std::string m;                                                                                             \
        (void)PyGn_StateReport(wrpPygn_state_##T##_##fw, m);                                                       \
    }
#define KAVRIN_GN_REF_HOST(H) {&H::get_base, nullptr}
#define KAVRIN_GN_REF_PROBE(P) {nullptr, P}
#define KAVRIN_GN_REF_NONE {nullptr, nullptr}

// The argument converter (`Own` the typed type or nullptr; btp_IsAssignable
// at slot `At` of H).
#define KAVRIN_GN_SEQ_CONVERTER(T, fw, H, Own, At, What)                                                           \
    int wrpPygn_conv_py_to_clr_##fw##_##T(PyObject* o, void* out) {                                               \
        return kavrin_generic::class_kind_converter(o, out, Own, wrpPygn_state_##T##_##fw, KAVRIN_GN_E(H, At), What); \
    }

// The slot and method functions of a typed type over record R, as one-line
// entries named X_<op>.
#define KAVRIN_GN_SEQ_FUNCTIONS(X, R)                                                                               \
    namespace {                                                                                                    \
    using namespace kavrin_generic;                                                                                \
    [[maybe_unused]] Py_ssize_t X##_sq_length(PyObject* s) { return seq_sq_length(R, s); }                          \
    [[maybe_unused]] PyObject* X##_length(PyObject* s, void*) { return seq_length(R, s); }                          \
    [[maybe_unused]] PyObject* X##_sq_concat(PyObject* s, PyObject* o) { return seq_sq_concat(R, s, o); }           \
    [[maybe_unused]] PyObject* X##_sq_repeat(PyObject* s, Py_ssize_t n) { return seq_sq_repeat(R, s, n); }          \
    [[maybe_unused]] PyObject* X##_sq_item(PyObject* s, Py_ssize_t i) { return seq_sq_item(R, s, i); }              \
    [[maybe_unused]] int X##_sq_ssitem(PyObject* s, Py_ssize_t i, PyObject* v) { return seq_sq_ssitem(R, s, i, v); } \
    [[maybe_unused]] int X##_sq_contains(PyObject* s, PyObject* v) { return seq_sq_contains(R, s, v); }             \
    [[maybe_unused]] PyObject* X##_sq_inplace_concat(PyObject* s, PyObject* o) { return seq_sq_inplace_concat(R, s, o); } \
    [[maybe_unused]] PyObject* X##_sq_inplace_repeat(PyObject* s, Py_ssize_t n) { return seq_sq_inplace_repeat(R, s, n); } \
    [[maybe_unused]] PyObject* X##_mp_subscript(PyObject* s, PyObject* k) { return seq_mp_subscript(R, s, k); }     \
    [[maybe_unused]] int X##_mp_ssubscript(PyObject* s, PyObject* k, PyObject* v) { return seq_mp_ssubscript(R, s, k, v); } \
    [[maybe_unused]] PyObject* X##_extend(PyObject* s, PyObject* o) { return seq_extend(R, s, o); }                 \
    [[maybe_unused]] PyObject* X##_append(PyObject* s, PyObject* v) { return seq_append(R, s, v); }                 \
    [[maybe_unused]] PyObject* X##_insert(PyObject* s, PyObject* a) { return seq_insert(R, s, a); }                 \
    [[maybe_unused]] PyObject* X##_remove(PyObject* s, PyObject* v) { return seq_remove(R, s, v); }                 \
    [[maybe_unused]] PyObject* X##_pop(PyObject* s, PyObject* a) { return seq_pop(R, s, a); }                       \
    [[maybe_unused]] PyObject* X##_clear(PyObject* s, PyObject*) { return seq_clear(R, s); }                        \
    [[maybe_unused]] PyObject* X##_index(PyObject* s, PyObject* a) { return seq_index(R, s, a); }                   \
    [[maybe_unused]] PyObject* X##_count(PyObject* s, PyObject* v) { return seq_count(R, s, v); }                   \
    [[maybe_unused]] PyObject* X##_sort(PyObject* s, PyObject* a, PyObject* k) { return seq_sort(R, s, a, k); }     \
    [[maybe_unused]] PyObject* X##_reverse(PyObject* s, PyObject*) { return seq_reverse(R, s); }                    \
    [[maybe_unused]] PyObject* X##_copy(PyObject* s, PyObject*) { return seq_copy(R, s); }                          \
    [[maybe_unused]] PyObject* X##_contains(PyObject* s, PyObject* v) { return seq_contains(R, s, v); }             \
    }

#define KAVRIN_GN_M_(X, name, flags) KAVRIN_GENERIC_METHOD(#name, X##_##name, flags)

// A typed type `Name` of kind word W (Array, List, ReadOnlyCol) over the
// functions X_*, its cast methods over H's btp_ entries from `TypeOf`, its
// base, the slots it has, and its methods after the cast methods.
#define KAVRIN_GN_SEQ_TYPE(T, W, fw, H, TypeOf, X, Name, Base, InPlace, Repeat, ...)                              \
    PyObject* wrpPygn_tpsb_##T##_##fw##_tp_new_##T(PyTypeObject* t, PyObject* a, PyObject* k) {                    \
        return PyGn_CheckedNew(wrpPygn_state_##T##_##fw, t, a, k);                                                 \
    }                                                                                                              \
    namespace {                                                                                                    \
    bool X##_invalid() { return PyGn_StateInvalid(wrpPygn_state_##T##_##fw); }                                     \
    using X##_Casts = PyShCastMethods<kavrin_generic::GenericCastHost<H, TypeOf>, PyShCastKind::GeneratedClass,     \
                                      &wrpPygn_tyds_##T##_##W##Wrapper, X##_invalid>;                              \
    PyMethodDef X##_methods[] = {KAVRIN_GENERIC_CAST_METHODS(X##_Casts), __VA_ARGS__, {nullptr, nullptr, 0, nullptr}}; \
    PyGetSetDef X##_getset[] = {{const_cast<char*>("length"), X##_length, nullptr, nullptr, nullptr},              \
                                {nullptr, nullptr, nullptr, nullptr, nullptr}};                                    \
    PySequenceMethods X##_sequence = {};                                                                           \
    PyMappingMethods X##_mapping = {};                                                                             \
    struct X##_TypeInit {                                                                                          \
        X##_TypeInit() {                                                                                           \
            kavrin_generic::init_list_like_type(                                                                   \
                &wrpPygn_tyds_##T##_##W##Wrapper, Name, Base, wrpPygn_tpsb_##T##_##fw##_tp_new_##T, X##_methods,   \
                X##_getset, &X##_sequence, &X##_mapping,                                                           \
                {X##_sq_length, X##_length, X##_sq_concat, Repeat, X##_sq_item, X##_sq_ssitem, X##_sq_contains,    \
                 InPlace ? X##_sq_inplace_concat : nullptr, InPlace ? X##_sq_inplace_repeat : nullptr,            \
                 X##_mp_subscript, X##_mp_ssubscript});                                                            \
        }                                                                                                          \
    } X##_type_init;                                                                                               \
    }

// The three typed kinds, with their methods in table order.
#define KAVRIN_GN_ARRAY_TYPE(T, H, Name, ZeroReads)                                                                \
    KAVRIN_GN_SEQ_FUNCTIONS(arr_##T, wrpPygn_arrc_##T)                                                             \
    namespace {                                                                                                    \
    PyObject* arr_##T##_repeat(PyObject* s, Py_ssize_t n) {                                                        \
        return kavrin_generic::seq_array_repeat(wrpPygn_arrc_##T, ZeroReads, s, n);                                \
    }                                                                                                              \
    PyObject* arr_##T##_copy_by_repeat(PyObject* s, PyObject*) { return arr_##T##_repeat(s, 1); }                 \
    }                                                                                                              \
    KAVRIN_GN_SEQ_TYPE(T, Array, array, H, kavrin_generic::kArrTypeOf, arr_##T, Name, &PyShArrayWrapper_Type, false, \
                       arr_##T##_repeat, KAVRIN_GN_M_(arr_##T, index, METH_VARARGS),                               \
                       KAVRIN_GN_M_(arr_##T, count, METH_O), KAVRIN_GN_M_(arr_##T, sort, METH_VARARGS | METH_KEYWORDS), \
                       KAVRIN_GN_M_(arr_##T, reverse, METH_NOARGS),                                                 \
                       KAVRIN_GENERIC_METHOD("copy", arr_##T##_copy_by_repeat, METH_NOARGS),                        \
                       KAVRIN_GN_M_(arr_##T, contains, METH_O))

#define KAVRIN_GN_LIST_TYPE(T, H, Name)                                                                            \
    KAVRIN_GN_SEQ_FUNCTIONS(lst_##T, wrpPygn_lsrc_##T)                                                             \
    KAVRIN_GN_SEQ_TYPE(T, List, list, H, kavrin_generic::kLstTypeOf, lst_##T, Name, nullptr, true, lst_##T##_sq_repeat, \
                       KAVRIN_GN_M_(lst_##T, extend, METH_O), KAVRIN_GN_M_(lst_##T, append, METH_O),                \
                       KAVRIN_GN_M_(lst_##T, insert, METH_VARARGS), KAVRIN_GN_M_(lst_##T, remove, METH_O),          \
                       KAVRIN_GN_M_(lst_##T, pop, METH_VARARGS), KAVRIN_GN_M_(lst_##T, clear, METH_NOARGS),         \
                       KAVRIN_GN_M_(lst_##T, index, METH_VARARGS), KAVRIN_GN_M_(lst_##T, count, METH_O),            \
                       KAVRIN_GN_M_(lst_##T, sort, METH_VARARGS | METH_KEYWORDS),                                   \
                       KAVRIN_GN_M_(lst_##T, reverse, METH_NOARGS), KAVRIN_GN_M_(lst_##T, copy, METH_NOARGS),       \
                       KAVRIN_GN_M_(lst_##T, contains, METH_O))

#define KAVRIN_GN_ROCOL_TYPE(T, H, Name)                                                                           \
    KAVRIN_GN_SEQ_FUNCTIONS(roc_##T, wrpPygn_rcrc_##T)                                                             \
    KAVRIN_GN_SEQ_TYPE(T, ReadOnlyCol, rocol, H, kavrin_generic::kRoTypeOf, roc_##T, Name, nullptr, true,           \
                       roc_##T##_sq_repeat, KAVRIN_GN_M_(roc_##T, index, METH_VARARGS),                            \
                       KAVRIN_GN_M_(roc_##T, count, METH_O), KAVRIN_GN_M_(roc_##T, copy, METH_NOARGS),              \
                       KAVRIN_GN_M_(roc_##T, contains, METH_O), KAVRIN_GN_M_(roc_##T, extend, METH_O),              \
                       KAVRIN_GN_M_(roc_##T, insert, METH_VARARGS), KAVRIN_GN_M_(roc_##T, pop, METH_VARARGS),       \
                       KAVRIN_GN_M_(roc_##T, sort, METH_VARARGS | METH_KEYWORDS),                                   \
                       KAVRIN_GN_M_(roc_##T, reverse, METH_NOARGS), KAVRIN_GN_M_(roc_##T, append, METH_O),          \
                       KAVRIN_GN_M_(roc_##T, remove, METH_O), KAVRIN_GN_M_(roc_##T, clear, METH_NOARGS))
