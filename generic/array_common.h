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

// A typed wrapper type and what its functions read: the type object comes
// first, so that the slot and method functions, one set for every type of
// these kinds, find the record from the type of the object they are called
// on (generic wrapper types are not subclassable). Its cast methods are its
// own (the static ones are called without their type).
enum class SeqKind : uint8_t { Array, List, ReadOnly };
struct SeqTypeBox {
    PyTypeObject type;
    const PyGnSeqRecord* record;
    PyGnState* state;
    PyGnCasts casts;
    // an array's repetition by 0 or less still reads every element
    bool zero_reads;
};

// Fills the type object of a typed wrapper (at load time, before any code
// can see it): the "length" attribute, the sequence and mapping slots (the
// in-place ones for the kinds that change their length), the cast methods
// and the methods of the kind. Iteration is by position until the module
// that readies the type puts the IEnumerable function of its tag in the
// iteration slot.
void init_seq_type(SeqTypeBox& box, SeqKind kind, const char* name, PyMethodDef* methods);

// The methods of the kinds, shared by every type (its cast methods are its
// own: the static ones are called without their type).
PyObject* seq_index(PyObject* self, PyObject* args);
PyObject* seq_count(PyObject* self, PyObject* v);
PyObject* seq_sort(PyObject* self, PyObject* args, PyObject* kwds);
PyObject* seq_reverse(PyObject* self, PyObject*);
PyObject* seq_copy(PyObject* self, PyObject*);
PyObject* seq_array_copy(PyObject* self, PyObject*);
PyObject* seq_contains(PyObject* self, PyObject* v);
PyObject* seq_extend(PyObject* self, PyObject* o);
PyObject* seq_append(PyObject* self, PyObject* v);
PyObject* seq_insert(PyObject* self, PyObject* args);
PyObject* seq_remove(PyObject* self, PyObject* v);
PyObject* seq_pop(PyObject* self, PyObject* args);
PyObject* seq_clear(PyObject* self, PyObject*);

#define KAVRIN_GN_SM(name, fn, flags) KAVRIN_GENERIC_METHOD(name, kavrin_generic::fn, flags)
#define KAVRIN_GN_METHODS_Array                                                                                  \
    KAVRIN_GN_SM("index", seq_index, METH_VARARGS), KAVRIN_GN_SM("count", seq_count, METH_O),                   \
        KAVRIN_GN_SM("sort", seq_sort, METH_VARARGS | METH_KEYWORDS), KAVRIN_GN_SM("reverse", seq_reverse, METH_NOARGS), \
        KAVRIN_GN_SM("copy", seq_array_copy, METH_NOARGS), KAVRIN_GN_SM("contains", seq_contains, METH_O)
#define KAVRIN_GN_METHODS_List                                                                                   \
    KAVRIN_GN_SM("extend", seq_extend, METH_O), KAVRIN_GN_SM("append", seq_append, METH_O),                     \
        KAVRIN_GN_SM("insert", seq_insert, METH_VARARGS), KAVRIN_GN_SM("remove", seq_remove, METH_O),           \
        KAVRIN_GN_SM("pop", seq_pop, METH_VARARGS), KAVRIN_GN_SM("clear", seq_clear, METH_NOARGS),              \
        KAVRIN_GN_SM("index", seq_index, METH_VARARGS), KAVRIN_GN_SM("count", seq_count, METH_O),               \
        KAVRIN_GN_SM("sort", seq_sort, METH_VARARGS | METH_KEYWORDS), KAVRIN_GN_SM("reverse", seq_reverse, METH_NOARGS), \
        KAVRIN_GN_SM("copy", seq_copy, METH_NOARGS), KAVRIN_GN_SM("contains", seq_contains, METH_O)
#define KAVRIN_GN_METHODS_ReadOnly                                                                               \
    KAVRIN_GN_SM("index", seq_index, METH_VARARGS), KAVRIN_GN_SM("count", seq_count, METH_O),                   \
        KAVRIN_GN_SM("copy", seq_copy, METH_NOARGS), KAVRIN_GN_SM("contains", seq_contains, METH_O),            \
        KAVRIN_GN_SM("extend", seq_extend, METH_O), KAVRIN_GN_SM("insert", seq_insert, METH_VARARGS),           \
        KAVRIN_GN_SM("pop", seq_pop, METH_VARARGS), KAVRIN_GN_SM("sort", seq_sort, METH_VARARGS | METH_KEYWORDS), \
        KAVRIN_GN_SM("reverse", seq_reverse, METH_NOARGS), KAVRIN_GN_SM("append", seq_append, METH_O),          \
        KAVRIN_GN_SM("remove", seq_remove, METH_O), KAVRIN_GN_SM("clear", seq_clear, METH_NOARGS)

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

// A typed type `Name` of kind word W (Array, List, ReadOnlyCol; `fw` its
// function word) with record R, its cast entries from `TypeOf` in H: the
// type object and what its shared functions read, exported under the name
// of the type object.
#define KAVRIN_GN_SEQ_TYPE(T, W, fw, Kind, H, TypeOf, R, Name, ZeroReads)                                        \
    namespace {                                                                                                   \
    bool wrpPygn_uafn_##T##_##fw##_invalid() { return PyGn_StateInvalid(wrpPygn_state_##T##_##fw); }              \
    }                                                                                                             \
    kavrin_generic::SeqTypeBox wrpPygn_tybx_##T##_##fw = {                                                        \
        {PyVarObject_HEAD_INIT(nullptr, 0)}, &R, &wrpPygn_state_##T##_##fw,                                       \
        {PyShCastKind::GeneratedClass, &wrpPygn_tybx_##T##_##fw.type, wrpPygn_uafn_##T##_##fw##_invalid, &H::get_base, \
         TypeOf, 0, false, {}},                                                                                   \
        ZeroReads};                                                                                               \
    KAVRIN_GN_EXPORT_TYPE(wrpPygn_tyds_##T##_##W##Wrapper, wrpPygn_tybx_##T##_##fw)                              \
    namespace {                                                                                                   \
    KAVRIN_GN_CASTS(Casts_##T##_##fw, wrpPygn_tybx_##T##_##fw.casts, GeneratedClass)                              \
    PyMethodDef wrpPygn_tymd_##T##_##fw[] = {KAVRIN_GENERIC_CAST_METHODS(Casts_##T##_##fw), KAVRIN_GN_METHODS_##Kind, \
                                             {nullptr, nullptr, 0, nullptr}};                                     \
    struct TypeInit_##T##_##fw {                                                                                  \
        TypeInit_##T##_##fw() {                                                                                   \
            kavrin_generic::init_seq_type(wrpPygn_tybx_##T##_##fw, kavrin_generic::SeqKind::Kind, Name, wrpPygn_tymd_##T##_##fw); \
        }                                                                                                         \
    } type_init_##T##_##fw;                                                                                       \
    }

#define KAVRIN_GN_ARRAY_TYPE(T, H, Name, ZeroReads) \
    KAVRIN_GN_SEQ_TYPE(T, Array, array, Array, H, kavrin_generic::kArrTypeOf, wrpPygn_arrc_##T, Name, ZeroReads)
#define KAVRIN_GN_LIST_TYPE(T, H, Name) \
    KAVRIN_GN_SEQ_TYPE(T, List, list, List, H, kavrin_generic::kLstTypeOf, wrpPygn_lsrc_##T, Name, false)
#define KAVRIN_GN_ROCOL_TYPE(T, H, Name) \
    KAVRIN_GN_SEQ_TYPE(T, ReadOnlyCol, rocol, ReadOnly, H, kavrin_generic::kRoTypeOf, wrpPygn_rcrc_##T, Name, false)
