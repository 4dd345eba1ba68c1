// The non-generic collection protocols: the ICollection, IList, Array,
// ArrayList, CollectionBase and ReadOnlyCollectionBase wrapper types of
// kavrin.email._wrpgen._interop, their protocol host classes, validity
// states, argument converters and the object-list callbacks through which
// .NET hands a .NET list, array list or array to Python.
//
// The list behaviour itself (indices, slices, concatenation, repetition,
// extend, pop, index, sort, ...) lives once in collections_algorithms.h and
// is reached through an operations table per protocol.
#pragma once

#include <Python.h>

#include <cstdint>
#include <string>

#include "host/host_classes.h"
#include "host/interop_abi.h"
#include "interop/host_state.h"

// ---- wrapper types ----------------------------------------------------------------------
// Filled when the module is loaded; readied by the module that adds them
// (PyShModule_AddType) or by fn_ready_collection_wrapper_types.
extern PyTypeObject PyShIColWrapper_Type, PyShIListWrapper_Type, PyShRoColBaseWrapper_Type, PyShColBaseWrapper_Type,
    PyShArrayWrapper_Type, PyShArrListWrapper_Type;

// PyType_Ready of the six types: true, or false with the error set.
bool fn_ready_collection_wrapper_types();

// Fills a collection wrapper type (these six and the generic ones): Python's
// default repr and str, the core's deallocator, hash and comparison, the
// constructor fault as init, not subclassable; `base` may be null.
void fn_init_collection_wrapper_type(PyTypeObject* type, const char* name, PyTypeObject* base, newfunc tp_new,
                                     PyMethodDef* methods, PyGetSetDef* getset, PySequenceMethods* sequence,
                                     PyMappingMethods* mapping, getiterfunc iter);

// ---- protocol host classes ------------------------------------------------------------------
// Every int is a signed 32-bit value; a PyObject* written or returned is a
// new reference. Entries whose result the callers do not use return void:
// their failure is the Python error they leave pending.
typedef PyObject* PyObjectRaw;

class PyHost_ph_ICol : public ProtocolHost<PyHost_ph_ICol, 9> {
public:
    static const char kClassName[];
    static const char* const kEntryNames[9];

    int32_t sq_length(ClrHandle self) const;
    int32_t sq_contains(ClrHandle self, VariantArg* value) const;
    int32_t count_of(ClrHandle self, VariantArg* value) const;
    ClrHandle create_instance_from_py_list(void* list) const;
    ClrHandle create_instance_from_py_iterable(void* iterable) const;
    int32_t btp_IsAssignable(const VariantArg* src) const;
    int32_t btp_TypeOf(ClrHandle* out) const;
    int32_t btp_CastTo(const VariantArg* src, ClrHandle* out) const;
    int32_t btp_CastAs(const VariantArg* src, ClrHandle* out) const;

private:
    friend ProtocolHost;
    PyHost_ph_ICol() = default;
};

class PyHost_ph_IList : public ProtocolHost<PyHost_ph_IList, 25> {
public:
    static const char kClassName[];
    static const char* const kEntryNames[25];

    int32_t sq_getitem(ClrHandle self, int32_t index, PyObjectRaw* out) const;
    PyObjectRaw sq_getitem_nocheck(ClrHandle self, int32_t index) const;
    int32_t sq_setitem(ClrHandle self, int32_t index, VariantArg* value) const;
    void sq_setitem_nocheck(ClrHandle self, int32_t index, VariantArg* value) const;
    void add(ClrHandle self, VariantArg* value) const;
    void insert(ClrHandle self, int32_t index, VariantArg* value) const;
    int32_t remove(ClrHandle self, VariantArg* value) const;
    int32_t remove_at(ClrHandle self, int32_t index) const;
    int32_t pop(ClrHandle self, int32_t has_index, int32_t index, PyObjectRaw* out) const;
    void clear(ClrHandle self) const;
    int32_t sq_inplaceconcat(ClrHandle self, VariantArg* other) const;
    void sq_inplacerepeat(ClrHandle self, int32_t count) const;
    int32_t mp_set_items(ClrHandle self, VariantArg* source, int32_t start, int32_t count, int32_t step) const;
    void mp_remove_items(ClrHandle self, int32_t start, int32_t count, int32_t step) const;
    void reverse(ClrHandle self) const;
    void sort(ClrHandle self, int32_t reverse) const;
    int32_t index_by(ClrHandle self, int32_t has_start, int32_t start, int32_t has_stop, int32_t stop,
                     VariantArg* value) const;
    int32_t sq_contains(ClrHandle self, VariantArg* value) const;
    int32_t count_of(ClrHandle self, VariantArg* value) const;
    ClrHandle create_instance_from_py_list(void* list) const;
    ClrHandle create_instance_from_py_sequence(void* sequence) const;
    int32_t btp_IsAssignable(const VariantArg* src) const;
    int32_t btp_TypeOf(ClrHandle* out) const;
    int32_t btp_CastTo(const VariantArg* src, ClrHandle* out) const;
    int32_t btp_CastAs(const VariantArg* src, ClrHandle* out) const;

private:
    friend ProtocolHost;
    PyHost_ph_IList() = default;
};

class PyHost_ph_Array : public ProtocolHost<PyHost_ph_Array, 18> {
public:
    static const char kClassName[];
    static const char* const kEntryNames[18];  // per slot
    static const int kBindOrder[18];

    int32_t sq_length(ClrHandle self) const;
    int32_t sq_contains(ClrHandle self, VariantArg* value) const;
    int32_t sq_item(ClrHandle self, int32_t index, PyObjectRaw* out) const;
    PyObjectRaw sq_item_nocheck(ClrHandle self, int32_t index) const;
    int32_t sq_ssitem(ClrHandle self, int32_t index, VariantArg* value) const;
    void sq_ssitem_nocheck(ClrHandle self, int32_t index, VariantArg* value) const;
    int32_t mp_subscript(ClrHandle self, VariantArg* source, int32_t start, int32_t count, int32_t step) const;
    void reverse(ClrHandle self) const;
    void sort(ClrHandle self, int32_t reverse) const;
    int32_t index_by(ClrHandle self, int32_t has_start, int32_t start, int32_t has_stop, int32_t stop,
                     VariantArg* value) const;
    int32_t count_of(ClrHandle self, VariantArg* value) const;
    int32_t btp_IsAssignable(ClrHandle src) const;
    ClrHandle create_instance_from_py_list(void* list) const;
    ClrHandle create_instance_from_py_sequence(void* sequence) const;
    int32_t btp_TypeOf(ClrHandle* out) const;
    int32_t btp_CastTo(const VariantArg* src, ClrHandle* out) const;
    int32_t btp_ReInterpretObj(ClrHandle src, ClrHandle* out) const;
    int32_t btp_CastAs(const VariantArg* src, ClrHandle* out) const;

private:
    friend ProtocolHost;
    PyHost_ph_Array() = default;
};

class PyHost_ph_ArrList : public ProtocolHost<PyHost_ph_ArrList, 28> {
public:
    static const char kClassName[];
    static const char* const kEntryNames[28];  // per slot
    static const int kBindOrder[28];

    int32_t sq_length(ClrHandle self) const;
    void add(ClrHandle self, VariantArg* value) const;
    int32_t remove(ClrHandle self, VariantArg* value) const;
    void clear(ClrHandle self) const;
    int32_t sq_contains(ClrHandle self, VariantArg* value) const;
    int32_t sq_item(ClrHandle self, int32_t index, PyObjectRaw* out) const;
    PyObjectRaw sq_item_nocheck(ClrHandle self, int32_t index) const;
    int32_t sq_ssitem(ClrHandle self, int32_t index, VariantArg* value) const;
    void sq_ssitem_nocheck(ClrHandle self, int32_t index, VariantArg* value) const;
    void insert(ClrHandle self, int32_t index, VariantArg* value) const;
    int32_t remove_at(ClrHandle self, int32_t index) const;
    int32_t pop(ClrHandle self, int32_t has_index, int32_t index, PyObjectRaw* out) const;
    int32_t sq_inplace_concat(ClrHandle self, VariantArg* other) const;
    void sq_inplace_repeat(ClrHandle self, int32_t count) const;
    int32_t mp_subscript(ClrHandle self, VariantArg* source, int32_t start, int32_t count, int32_t step) const;
    void mp_remove(ClrHandle self, int32_t start, int32_t count, int32_t step) const;
    void reverse(ClrHandle self) const;
    void sort(ClrHandle self, int32_t reverse) const;
    int32_t index_by(ClrHandle self, int32_t has_start, int32_t start, int32_t has_stop, int32_t stop,
                     VariantArg* value) const;
    int32_t count_of(ClrHandle self, VariantArg* value) const;
    void ensure_capacity(ClrHandle self, int32_t count) const;
    int32_t btp_IsAssignable(ClrHandle src) const;
    ClrHandle create_instance_from_py_list(void* list) const;
    ClrHandle create_instance_from_py_sequence(void* sequence) const;
    int32_t btp_TypeOf(ClrHandle* out) const;
    int32_t btp_CastTo(const VariantArg* src, ClrHandle* out) const;
    int32_t btp_ReInterpretObj(ClrHandle src, ClrHandle* out) const;
    int32_t btp_CastAs(const VariantArg* src, ClrHandle* out) const;

private:
    friend ProtocolHost;
    PyHost_ph_ArrList() = default;
};

// The collection-base hosts serve the cast methods, converters and validity
// states only; the items are reached through the IList / ICollection hosts.
// CollectionBase and ReadOnlyCollectionBase differ in their interop class
// alone, the template's argument.
template <const char* InteropClass>
class PyShColBaseHost : public ProtocolHost<PyShColBaseHost<InteropClass>, 7> {
public:
    static constexpr const char* kClassName = InteropClass;
    static const char* const kEntryNames[7];  // per slot
    static const int kBindOrder[7];

    int32_t btp_IsAssignable(ClrHandle src) const;
    ClrHandle create_instance_from_py_list(void* list) const;
    ClrHandle create_instance_from_py_sequence(void* sequence) const;
    int32_t btp_TypeOf(ClrHandle* out) const;
    int32_t btp_CastTo(const VariantArg* src, ClrHandle* out) const;
    int32_t btp_ReInterpretObj(ClrHandle src, ClrHandle* out) const;
    int32_t btp_CastAs(const VariantArg* src, ClrHandle* out) const;

private:
    friend class ProtocolHost<PyShColBaseHost, 7>;
    PyShColBaseHost() = default;
};

extern const char kPyShColBaseClass[];    // "Kavrin.WrpGen.Interop.SiApiCollectionBase"
extern const char kPyShRoColBaseClass[];  // "Kavrin.WrpGen.Interop.SiApiReadOnlyCollectionBase"
extern template class PyShColBaseHost<kPyShColBaseClass>;
extern template class PyShColBaseHost<kPyShRoColBaseClass>;
using PyHost_ph_ColBase = PyShColBaseHost<kPyShColBaseClass>;
using PyHost_ph_RoColBase = PyShColBaseHost<kPyShRoColBaseClass>;

// ---- validity states ----------------------------------------------------------------------------
// Each state is computed once, at its first use. The *_invalidate functions
// raise TypeError with the message (chained with "one or more refereced type
// is not initialized" when the cause is a host the type relies on) and
// return true when the type is unusable. The *_is_not_valid functions only
// report: true with the message copied when unusable.
bool wrpPye_uafn_icol_invalidate();
bool wrpPye_uafn_ilist_invalidate();
const PyHostState& wrpPye_aufn_array_get_aggregate_host_state();
const PyHostState& wrpPye_uafn_arrlist_get_aggregate_host_state();
const PyHostState& wrpPye_uafn_colbase_get_aggregate_host_state();
const PyHostState& wrpPye_uafn_rocolbase_get_aggregate_host_state();

bool wrpPye_bltp_icollection_is_not_valid(std::string& message);  // PyHost_ph_ICol alone
bool wrpPye_bltp_ilist_is_not_valid(std::string& message);        // PyHost_ph_IList alone
bool wrpPye_bltp_array_is_not_valid(std::string& message);        // the whole Array state
bool wrpPye_bltp_arrlist_is_not_valid(std::string& message);      // the whole ArrayList state
bool wrpPye_bltp_colbase_is_not_valid(std::string& message);
bool wrpPye_bltp_rocolbase_is_not_valid(std::string& message);

// ---- argument converters ("O&": 1 accepted, 0 refused with an error set) ----------------------
// `out` is a VariantArg* of the handle numbering.
int wrpPye_conv_py_to_clr_icollection(PyObject* obj, void* out);
int wrpPye_conv_py_to_clr_ilist(PyObject* obj, void* out);
int wrpPye_conv_py_to_clr_array(PyObject* obj, void* out);
int wrpPye_conv_py_to_clr_arrlist(PyObject* obj, void* out);
int wrpPye_conv_py_to_clr_colbase(PyObject* obj, void* out);
int wrpPye_conv_py_to_clr_rocolbase(PyObject* obj, void* out);

// The converter of an interface-kind argument (ICollection, IList, the
// generic IList<T>): None; an exact instance of `protocol` (may be null);
// a wrapper whose type lists `protocol`; any other wrapper that
// `is_assignable` accepts once `invalid` says usable; with `list_kinds` a
// Python list (kind 2) or a sized sequence (kind 3), without it a sized
// iterable (kind 2); otherwise TypeError "can't build <what> value from '%s'".
int fn_conv_py_to_clr_interface_kind(PyObject* obj, VariantArg* out, PyTypeObject* protocol, bool (*invalid)(),
                                     int32_t (*is_assignable)(const VariantArg*), const char* what, bool list_kinds);

// ---- object-list callbacks 8, 9 and 10 -------------------------------------------------------------
// A .NET list, array list or array handed to Python: a new wrapper owning
// the handle (None for a null handle), or NULL with the error of the failed
// creation pending (the handle then freed).
extern "C" {
PyObject* fn_clbk_olist_write_clr_ilist(ClrHandle handle);
PyObject* fn_clbk_olist_write_clr_arrlist(ClrHandle handle);
PyObject* fn_clbk_olist_write_clr_array(ClrHandle handle);
}
