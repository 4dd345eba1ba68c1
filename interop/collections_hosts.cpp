// The six protocol host classes of the non-generic collections. Each binds
// the static methods of its interop class in a fixed order; the slot order
// equals the binding order except where "btp_IsAssignable" sits earlier
// (Array, ArrayList and the collection bases), which kBindOrder expresses.
#include "interop/collections.h"

namespace {

// Entry signatures shared by the hosts.
typedef int32_t (*len_fn)(ClrHandle);
// Shared by contains, count, remove and in-place concat. The wrappers hand the int32_t back
// untouched, so its meaning is settled between the bound entry and the caller.
typedef int32_t (*var_fn)(ClrHandle, VariantArg*);
// Differs from var_fn only in the missing result, so add() has no return value through which to
// report how the call went.
typedef void (*var_void_fn)(ClrHandle, VariantArg*);
// The item travels through the last pointer, which leaves the int32_t free as a separate result of
// the call.
typedef int32_t (*get_fn)(ClrHandle, int32_t, PyObjectRaw*);
// The object is the whole result here; unlike get_fn there is no second value for a caller to
// examine.
typedef PyObjectRaw (*get_nocheck_fn)(ClrHandle, int32_t);
typedef int32_t (*set_fn)(ClrHandle, int32_t, VariantArg*);
// Serves both the unchecked set and insert, which take the same index and value. Only the slot
// number tells them apart: in the IList host 3 is the set and 5 is the insert.
typedef void (*set_void_fn)(ClrHandle, int32_t, VariantArg*);
typedef int32_t (*index_fn)(ClrHandle, int32_t);
// Sort, in-place repeat and ensure_capacity all fit this type, so a wrong slot number among them
// still compiles and runs a different operation on the collection.
typedef void (*int_void_fn)(ClrHandle, int32_t);
typedef void (*handle_void_fn)(ClrHandle);
// The "has" argument comes before the index. Both are int32_t, so swapping them at a call would
// pass the compiler unnoticed.
typedef int32_t (*pop_fn)(ClrHandle, int32_t, int32_t, PyObjectRaw*);
// The three integers after the variant are told apart by position alone; the wrappers pass them on
// as a, n, c in that order.
typedef int32_t (*set_items_fn)(ClrHandle, VariantArg*, int32_t, int32_t, int32_t);
typedef void (*remove_items_fn)(ClrHandle, int32_t, int32_t, int32_t);
// Four integers in the order hs, s, he, e, with the value last, unlike set_items_fn, where the
// variant comes before the integers.
typedef int32_t (*index_by_fn)(ClrHandle, int32_t, int32_t, int32_t, int32_t, VariantArg*);
// Creation has no receiver: the source object goes in as a plain pointer and the handle of the
// instance is the direct result.
typedef ClrHandle (*create_fn)(void*);
// Assignability test for the two interface hosts, ICollection and IList, which pass the source as
// a variant.
typedef int32_t (*assignable_var_fn)(const VariantArg*);
// Assignability test for Array, ArrayList and the collection bases, which pass a handle. The entry
// name is the same as for the variant form, so the host decides which of the two types is right.
typedef int32_t (*assignable_handle_fn)(ClrHandle);
typedef int32_t (*type_of_fn)(ClrHandle*);
typedef int32_t (*cast_fn)(const VariantArg*, ClrHandle*);
// Takes its source as a handle where cast_fn takes a variant; both deliver the resulting handle
// through the out pointer.
typedef int32_t (*reinterpret_fn)(ClrHandle, ClrHandle*);

}  // namespace

// ---- ICollection ---------------------------------------------------------------------------
const char PyHost_ph_ICol::kClassName[] = "Kavrin.WrpGen.Interop.SiApiCntCollection";
// The position in this table is the slot number used by the wrappers below: "CountOf" is at index
// 2, and count_of calls slot 2. Inserting a name in the middle shifts the later ones, so their
// slot numbers must be changed with it.
const char* const PyHost_ph_ICol::kEntryNames[9] = {
    "SqLength",           "SqContains",       "CountOf",    "CreateInstanceFromPyList", "CreateInstanceFromPyIterable",
    "btp_IsAssignable",   "btp_TypeOf",       "btp_CastTo", "btp_CastAs",
};
// The pattern of all the wrappers: slot picks the entry by number, the template argument gives its
// signature, and the arguments go through unchanged. Names are strings, so the compiler cannot
// check that the number, the name and the signature belong together. The handle is not tested
// here.
int32_t PyHost_ph_ICol::sq_length(ClrHandle h) const { return slot<len_fn>(0)(h); }
int32_t PyHost_ph_ICol::sq_contains(ClrHandle h, VariantArg* v) const { return slot<var_fn>(1)(h, v); }
int32_t PyHost_ph_ICol::count_of(ClrHandle h, VariantArg* v) const { return slot<var_fn>(2)(h, v); }
ClrHandle PyHost_ph_ICol::create_instance_from_py_list(void* p) const { return slot<create_fn>(3)(p); }
ClrHandle PyHost_ph_ICol::create_instance_from_py_iterable(void* p) const { return slot<create_fn>(4)(p); }
int32_t PyHost_ph_ICol::btp_IsAssignable(const VariantArg* s) const { return slot<assignable_var_fn>(5)(s); }
int32_t PyHost_ph_ICol::btp_TypeOf(ClrHandle* out) const { return slot<type_of_fn>(6)(out); }
// CastTo and CastAs share one signature, so only the numbers 7 and 8 keep them apart.
int32_t PyHost_ph_ICol::btp_CastTo(const VariantArg* s, ClrHandle* out) const { return slot<cast_fn>(7)(s, out); }
int32_t PyHost_ph_ICol::btp_CastAs(const VariantArg* s, ClrHandle* out) const { return slot<cast_fn>(8)(s, out); }

// ---- IList -----------------------------------------------------------------------------------
const char PyHost_ph_IList::kClassName[] = "Kavrin.WrpGen.Interop.SiApiCntList";
// Slots 0 to 24, with no "SqLength" among them, so this host has no length call. The first five
// rows hold four names each, which puts "CreateInstanceFromPySequence" at 20.
const char* const PyHost_ph_IList::kEntryNames[25] = {
    "SqGetItem",       "SqGetItemNoCheck",  "SqSetItem",       "SqSetItemNoCheck",
    "Add",             "Insert",            "Remove",          "RemoveAt",
    "Pop",             "Clear",             "SqInplaceConcat", "SqInplaceRepeat",
    "MpSetItems",      "MpRemoveItems",     "Reverse",         "Sort",
    "IndexBy",         "SqContains",        "CountOf",         "CreateInstanceFromPyList",
    "CreateInstanceFromPySequence", "btp_IsAssignable", "btp_TypeOf", "btp_CastTo",
    "btp_CastAs",
};
// The plain and the "nocheck" accessors are separate entries with different signatures: this one
// has an integer result beside the object, the next returns the object alone.
int32_t PyHost_ph_IList::sq_getitem(ClrHandle h, int32_t i, PyObjectRaw* out) const { return slot<get_fn>(0)(h, i, out); }
PyObjectRaw PyHost_ph_IList::sq_getitem_nocheck(ClrHandle h, int32_t i) const { return slot<get_nocheck_fn>(1)(h, i); }
int32_t PyHost_ph_IList::sq_setitem(ClrHandle h, int32_t i, VariantArg* v) const { return slot<set_fn>(2)(h, i, v); }
void PyHost_ph_IList::sq_setitem_nocheck(ClrHandle h, int32_t i, VariantArg* v) const { slot<set_void_fn>(3)(h, i, v); }
void PyHost_ph_IList::add(ClrHandle h, VariantArg* v) const { slot<var_void_fn>(4)(h, v); }
void PyHost_ph_IList::insert(ClrHandle h, int32_t i, VariantArg* v) const { slot<set_void_fn>(5)(h, i, v); }
int32_t PyHost_ph_IList::remove(ClrHandle h, VariantArg* v) const { return slot<var_fn>(6)(h, v); }
// Returns an integer where insert returns nothing, hence index_fn and not int_void_fn, although
// the arguments are the same.
int32_t PyHost_ph_IList::remove_at(ClrHandle h, int32_t i) const { return slot<index_fn>(7)(h, i); }
int32_t PyHost_ph_IList::pop(ClrHandle h, int32_t has, int32_t i, PyObjectRaw* out) const { return slot<pop_fn>(8)(h, has, i, out); }
void PyHost_ph_IList::clear(ClrHandle h) const { slot<handle_void_fn>(9)(h); }
int32_t PyHost_ph_IList::sq_inplaceconcat(ClrHandle h, VariantArg* o) const { return slot<var_fn>(10)(h, o); }
void PyHost_ph_IList::sq_inplacerepeat(ClrHandle h, int32_t n) const { slot<int_void_fn>(11)(h, n); }
int32_t PyHost_ph_IList::mp_set_items(ClrHandle h, VariantArg* s, int32_t a, int32_t n, int32_t c) const {
    return slot<set_items_fn>(12)(h, s, a, n, c);
}
// Takes the same a, n, c as mp_set_items but no variant, and returns nothing.
void PyHost_ph_IList::mp_remove_items(ClrHandle h, int32_t a, int32_t n, int32_t c) const { slot<remove_items_fn>(13)(h, a, n, c); }
void PyHost_ph_IList::reverse(ClrHandle h) const { slot<handle_void_fn>(14)(h); }
void PyHost_ph_IList::sort(ClrHandle h, int32_t r) const { slot<int_void_fn>(15)(h, r); }
int32_t PyHost_ph_IList::index_by(ClrHandle h, int32_t hs, int32_t s, int32_t he, int32_t e, VariantArg* v) const {
    return slot<index_by_fn>(16)(h, hs, s, he, e, v);
}
int32_t PyHost_ph_IList::sq_contains(ClrHandle h, VariantArg* v) const { return slot<var_fn>(17)(h, v); }
int32_t PyHost_ph_IList::count_of(ClrHandle h, VariantArg* v) const { return slot<var_fn>(18)(h, v); }
ClrHandle PyHost_ph_IList::create_instance_from_py_list(void* p) const { return slot<create_fn>(19)(p); }
// The second creation entry takes a sequence here, whereas the ICollection host has one for
// iterables in that place.
ClrHandle PyHost_ph_IList::create_instance_from_py_sequence(void* p) const { return slot<create_fn>(20)(p); }
int32_t PyHost_ph_IList::btp_IsAssignable(const VariantArg* s) const { return slot<assignable_var_fn>(21)(s); }
int32_t PyHost_ph_IList::btp_TypeOf(ClrHandle* out) const { return slot<type_of_fn>(22)(out); }
int32_t PyHost_ph_IList::btp_CastTo(const VariantArg* s, ClrHandle* out) const { return slot<cast_fn>(23)(s, out); }
int32_t PyHost_ph_IList::btp_CastAs(const VariantArg* s, ClrHandle* out) const { return slot<cast_fn>(24)(s, out); }

// ---- Array -----------------------------------------------------------------------------------
const char PyHost_ph_Array::kClassName[] = "Kavrin.WrpGen.Interop.SiApiArray";
// The entries that change the element count in the list hosts (add, insert, remove, pop, clear)
// have no counterpart here; items can be set, reversed and sorted.
const char* const PyHost_ph_Array::kEntryNames[18] = {
    "SqLength",   "SqContains", "SqGetItem",        "SqGetItemNoCheck",         "SqSetItem",
    "SqSetItemNoChek", "MpSetItems", "Reverse",     "Sort",                     "IndexBy",
    "CountOf",    "btp_IsAssignable", "CreateInstanceFromPyList", "CreateInstanceFromPySequence",
    "btp_TypeOf", "btp_CastTo", "btp_ReInterpretObj", "btp_CastAs",
};
// "btp_IsAssignable" (slot 11) is bound after "CreateInstanceFromPySequence".
const int PyHost_ph_Array::kBindOrder[18] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12, 13, 11, 14, 15, 16, 17};
int32_t PyHost_ph_Array::sq_length(ClrHandle h) const { return slot<len_fn>(0)(h); }
int32_t PyHost_ph_Array::sq_contains(ClrHandle h, VariantArg* v) const { return slot<var_fn>(1)(h, v); }
// Same signature as sq_getitem of the IList host, but slot 2 and not 0: slot numbers are private
// to a host and cannot be copied between them.
int32_t PyHost_ph_Array::sq_item(ClrHandle h, int32_t i, PyObjectRaw* out) const { return slot<get_fn>(2)(h, i, out); }
PyObjectRaw PyHost_ph_Array::sq_item_nocheck(ClrHandle h, int32_t i) const { return slot<get_nocheck_fn>(3)(h, i); }
int32_t PyHost_ph_Array::sq_ssitem(ClrHandle h, int32_t i, VariantArg* v) const { return slot<set_fn>(4)(h, i, v); }
void PyHost_ph_Array::sq_ssitem_nocheck(ClrHandle h, int32_t i, VariantArg* v) const { slot<set_void_fn>(5)(h, i, v); }
// Reaches "MpSetItems", so it stores items from the variant rather than reading them; it matches
// mp_set_items of the IList host.
int32_t PyHost_ph_Array::mp_subscript(ClrHandle h, VariantArg* s, int32_t a, int32_t n, int32_t c) const {
    return slot<set_items_fn>(6)(h, s, a, n, c);
}
void PyHost_ph_Array::reverse(ClrHandle h) const { slot<handle_void_fn>(7)(h); }
void PyHost_ph_Array::sort(ClrHandle h, int32_t r) const { slot<int_void_fn>(8)(h, r); }
int32_t PyHost_ph_Array::index_by(ClrHandle h, int32_t hs, int32_t s, int32_t he, int32_t e, VariantArg* v) const {
    return slot<index_by_fn>(9)(h, hs, s, he, e, v);
}
int32_t PyHost_ph_Array::count_of(ClrHandle h, VariantArg* v) const { return slot<var_fn>(10)(h, v); }
// Slot 11 although it is bound after 12 and 13: calls go by the slot number, and the binding order
// plays no part in them.
int32_t PyHost_ph_Array::btp_IsAssignable(ClrHandle s) const { return slot<assignable_handle_fn>(11)(s); }
ClrHandle PyHost_ph_Array::create_instance_from_py_list(void* p) const { return slot<create_fn>(12)(p); }
ClrHandle PyHost_ph_Array::create_instance_from_py_sequence(void* p) const { return slot<create_fn>(13)(p); }
int32_t PyHost_ph_Array::btp_TypeOf(ClrHandle* out) const { return slot<type_of_fn>(14)(out); }
int32_t PyHost_ph_Array::btp_CastTo(const VariantArg* s, ClrHandle* out) const { return slot<cast_fn>(15)(s, out); }
int32_t PyHost_ph_Array::btp_ReInterpretObj(ClrHandle s, ClrHandle* out) const { return slot<reinterpret_fn>(16)(s, out); }
int32_t PyHost_ph_Array::btp_CastAs(const VariantArg* s, ClrHandle* out) const { return slot<cast_fn>(17)(s, out); }

// ---- ArrayList -------------------------------------------------------------------------------
const char PyHost_ph_ArrList::kClassName[] = "Kavrin.WrpGen.Interop.SiApiArrayList";
// The order differs from both hosts above: "SqGetItem" is slot 5 here, 2 for Array and 0 for
// IList. The first four rows hold five names each, so "EnsureCapacity" is 20.
const char* const PyHost_ph_ArrList::kEntryNames[28] = {
    "SqLength",        "Add",              "Remove",          "Clear",           "SqContains",
    "SqGetItem",       "SqGetItemNoCheck", "SqSetItem",       "SqSetItemNoChek", "Insert",
    "RemoveAt",        "Pop",              "SqInplaceConcat", "SqInplaceRepeat", "MpSetItems",
    "MpRemoveItems",   "Reverse",          "Sort",            "IndexBy",         "CountOf",
    "EnsureCapacity",  "btp_IsAssignable", "CreateInstanceFromPyList", "CreateInstanceFromPySequence",
    "btp_TypeOf",      "btp_CastTo",       "btp_ReInterpretObj", "btp_CastAs",
};
// "btp_IsAssignable" (slot 21) is bound after "CreateInstanceFromPySequence".
const int PyHost_ph_ArrList::kBindOrder[28] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13,
                                               14, 15, 16, 17, 18, 19, 20, 22, 23, 21, 24, 25, 26, 27};
int32_t PyHost_ph_ArrList::sq_length(ClrHandle h) const { return slot<len_fn>(0)(h); }
void PyHost_ph_ArrList::add(ClrHandle h, VariantArg* v) const { slot<var_void_fn>(1)(h, v); }
int32_t PyHost_ph_ArrList::remove(ClrHandle h, VariantArg* v) const { return slot<var_fn>(2)(h, v); }
void PyHost_ph_ArrList::clear(ClrHandle h) const { slot<handle_void_fn>(3)(h); }
int32_t PyHost_ph_ArrList::sq_contains(ClrHandle h, VariantArg* v) const { return slot<var_fn>(4)(h, v); }
int32_t PyHost_ph_ArrList::sq_item(ClrHandle h, int32_t i, PyObjectRaw* out) const { return slot<get_fn>(5)(h, i, out); }
PyObjectRaw PyHost_ph_ArrList::sq_item_nocheck(ClrHandle h, int32_t i) const { return slot<get_nocheck_fn>(6)(h, i); }
int32_t PyHost_ph_ArrList::sq_ssitem(ClrHandle h, int32_t i, VariantArg* v) const { return slot<set_fn>(7)(h, i, v); }
void PyHost_ph_ArrList::sq_ssitem_nocheck(ClrHandle h, int32_t i, VariantArg* v) const { slot<set_void_fn>(8)(h, i, v); }
void PyHost_ph_ArrList::insert(ClrHandle h, int32_t i, VariantArg* v) const { slot<set_void_fn>(9)(h, i, v); }
int32_t PyHost_ph_ArrList::remove_at(ClrHandle h, int32_t i) const { return slot<index_fn>(10)(h, i); }
int32_t PyHost_ph_ArrList::pop(ClrHandle h, int32_t has, int32_t i, PyObjectRaw* out) const { return slot<pop_fn>(11)(h, has, i, out); }
int32_t PyHost_ph_ArrList::sq_inplace_concat(ClrHandle h, VariantArg* o) const { return slot<var_fn>(12)(h, o); }
void PyHost_ph_ArrList::sq_inplace_repeat(ClrHandle h, int32_t n) const { slot<int_void_fn>(13)(h, n); }
// As in the Array host, this leads to "MpSetItems"; the removing counterpart is mp_remove, slot
// 15.
int32_t PyHost_ph_ArrList::mp_subscript(ClrHandle h, VariantArg* s, int32_t a, int32_t n, int32_t c) const {
    return slot<set_items_fn>(14)(h, s, a, n, c);
}
void PyHost_ph_ArrList::mp_remove(ClrHandle h, int32_t a, int32_t n, int32_t c) const { slot<remove_items_fn>(15)(h, a, n, c); }
void PyHost_ph_ArrList::reverse(ClrHandle h) const { slot<handle_void_fn>(16)(h); }
void PyHost_ph_ArrList::sort(ClrHandle h, int32_t r) const { slot<int_void_fn>(17)(h, r); }
int32_t PyHost_ph_ArrList::index_by(ClrHandle h, int32_t hs, int32_t s, int32_t he, int32_t e, VariantArg* v) const {
    return slot<index_by_fn>(18)(h, hs, s, he, e, v);
}
int32_t PyHost_ph_ArrList::count_of(ClrHandle h, VariantArg* v) const { return slot<var_fn>(19)(h, v); }
// Shares int_void_fn with sq_inplace_repeat (13) and sort (17); the integer is a capacity here, a
// count or a flag there.
void PyHost_ph_ArrList::ensure_capacity(ClrHandle h, int32_t n) const { slot<int_void_fn>(20)(h, n); }
int32_t PyHost_ph_ArrList::btp_IsAssignable(ClrHandle s) const { return slot<assignable_handle_fn>(21)(s); }
ClrHandle PyHost_ph_ArrList::create_instance_from_py_list(void* p) const { return slot<create_fn>(22)(p); }
ClrHandle PyHost_ph_ArrList::create_instance_from_py_sequence(void* p) const { return slot<create_fn>(23)(p); }
int32_t PyHost_ph_ArrList::btp_TypeOf(ClrHandle* out) const { return slot<type_of_fn>(24)(out); }
int32_t PyHost_ph_ArrList::btp_CastTo(const VariantArg* s, ClrHandle* out) const { return slot<cast_fn>(25)(s, out); }
int32_t PyHost_ph_ArrList::btp_ReInterpretObj(ClrHandle s, ClrHandle* out) const { return slot<reinterpret_fn>(26)(s, out); }
int32_t PyHost_ph_ArrList::btp_CastAs(const VariantArg* s, ClrHandle* out) const { return slot<cast_fn>(27)(s, out); }

// ---- the collection bases ---------------------------------------------------------------------
// Slot 0 "btp_IsAssignable" is bound third, after the two creation entries.
template <const char* C>
const char* const PyShColBaseHost<C>::kEntryNames[7] = {
    "btp_IsAssignable", "CreateInstanceFromPyList", "CreateInstanceFromPySequence", "btp_TypeOf",
    "btp_CastTo",       "btp_ReInterpretObj",       "btp_CastAs",
};
// The position is the binding step and the value is the slot bound in it: step 0 binds slot 1,
// step 1 slot 2 and step 2 slot 0, then 3 to 6 follow in place. The values must stay a permutation
// of 0 to 6, or a slot would be left out and another bound twice.
template <const char* C>
const int PyShColBaseHost<C>::kBindOrder[7] = {1, 2, 0, 3, 4, 5, 6};
// The "this->template" form puts off the lookup of slot until C is known and makes the parser take
// the angle bracket as the start of template arguments, not as a less-than sign.
template <const char* C>
int32_t PyShColBaseHost<C>::btp_IsAssignable(ClrHandle s) const {
    return this->template slot<assignable_handle_fn>(0)(s);
}
template <const char* C>
ClrHandle PyShColBaseHost<C>::create_instance_from_py_list(void* p) const {
    return this->template slot<create_fn>(1)(p);
}
template <const char* C>
ClrHandle PyShColBaseHost<C>::create_instance_from_py_sequence(void* p) const {
    return this->template slot<create_fn>(2)(p);
}
template <const char* C>
int32_t PyShColBaseHost<C>::btp_TypeOf(ClrHandle* out) const {
    return this->template slot<type_of_fn>(3)(out);
}
template <const char* C>
int32_t PyShColBaseHost<C>::btp_CastTo(const VariantArg* s, ClrHandle* out) const {
    return this->template slot<cast_fn>(4)(s, out);
}
// Slot 5 sits between the two variant casts, 4 and 6, but takes a handle, so it needs
// reinterpret_fn.
template <const char* C>
int32_t PyShColBaseHost<C>::btp_ReInterpretObj(ClrHandle s, ClrHandle* out) const {
    return this->template slot<reinterpret_fn>(5)(s, out);
}
template <const char* C>
int32_t PyShColBaseHost<C>::btp_CastAs(const VariantArg* s, ClrHandle* out) const {
    return this->template slot<cast_fn>(6)(s, out);
}

// Named arrays, because a string literal cannot be a template argument. The address of the array
// is what distinguishes the instantiations, so the two arrays yield two separate host types.
const char kPyShColBaseClass[] = "Kavrin.WrpGen.Interop.SiApiCollectionBase";
const char kPyShRoColBaseClass[] = "Kavrin.WrpGen.Interop.SiApiReadOnlyCollectionBase";
// The member definitions are in this source file, so other translation units depend on these
// explicit instantiations. They must come after the definitions above, and a further base would
// need its own name array and its own line here.
template class PyShColBaseHost<kPyShColBaseClass>;
// Has the same seven entry names, slots and binding order as the line above; the template argument
// is the sole difference.
template class PyShColBaseHost<kPyShRoColBaseClass>;
