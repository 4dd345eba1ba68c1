// How one element of a generic instantiation crosses, as data: the element
// record names the crossing of its value kind (the run-time form of the
// value-kind struct of interop/binding.h, made once per kind) and, for a
// library element type, the converters of that type. The shared list,
// collection, array and iteration code reads the record; nothing there is
// written per element type.
//
// A crossing offers the verbs of its kind over untyped storage:
//   arg_word              how an entry receives the value (pointer, int32, int64)
//   convert(e, obj, s)    constructs the argument storage in `s` (always,
//                         whatever the outcome) and fills it: "O&" 1, or 0
//                         with the converter's error set
//   arg(s)                the entry's argument of a converted storage
//   dispose(s)            ends the storage (null: nothing to end)
//   slot_word             how a "no check" read gives the item: by value
//                         (pointer, int32, int64) or through a trailing
//                         pointer to a record
//   preset_slot(slot)     what the result slot holds before the call
//   to_py(e, slot)        consumes the slot: a new reference (None for a
//                         null item), or NULL with an error set; a handle
//                         that no wrapper can be made for is freed
//   release(slot)         frees a slot that is not converted (the entry
//                         failed, or an error is pending, after writing it)
#pragma once

#include <Python.h>

#include <cstddef>
#include <cstdint>

#include "host/interop_abi.h"
#include "interop/object_values.h"

enum class PyGnWord : uint8_t { Pointer, Int32, Int64, Record };

union PyGnArgWord {
    const void* p;
    int32_t i32;
    int64_t i64;
};

struct PyGnElement;

struct PyGnCrossing {
    PyGnWord arg_word;
    int (*convert)(const PyGnElement& e, PyObject* obj, void* storage);
    PyGnArgWord (*arg)(void* storage);
    void (*dispose)(void* storage);
    PyGnWord slot_word;
    void (*preset_slot)(void* slot);
    PyObject* (*to_py)(const PyGnElement& e, void* slot);
    void (*release)(void* slot);
};

// One element type: its crossing and, for a library type, its own
// converters (the argument converter; the result converter of a class or an
// enumeration; the type object of an interface).
struct PyGnElement {
    const PyGnCrossing* crossing;
    int (*convert)(PyObject*, void*);
    PyObject* (*handle_to_py)(ClrHandle);
    PyObject* (*value_to_py)(int32_t);
    PyTypeObject* type;
};

// The crossings of the library element forms (those of the value kinds are
// element_record.cpp's own).
extern const PyGnCrossing kPyGnCrossClass;
extern const PyGnCrossing kPyGnCrossInterface;
extern const PyGnCrossing kPyGnCrossEnum;

// The records of the system element types, by tag.
extern const PyGnElement wrpPygn_elem_CBE911FC;  // System.String
extern const PyGnElement wrpPygn_elem_F372CE9B;  // System.Object
extern const PyGnElement wrpPygn_elem_A4A29720;  // System.Int32
extern const PyGnElement wrpPygn_elem_E7C32114;  // System.Int64
extern const PyGnElement wrpPygn_elem_9F8DCB2C;  // System.DateTime
extern const PyGnElement wrpPygn_elem_59F49626;  // System.Guid
extern const PyGnElement wrpPygn_elem_D28651D3;  // System.IO.Stream
extern const PyGnElement wrpPygn_elem_292EBAD0;  // System.Byte[]

// The record of a library element type, by its form.
#define KAVRIN_GN_CLASS_ELEMENT(Tag, Conv, ToPy) \
    const PyGnElement wrpPygn_elem_##Tag = {&kPyGnCrossClass, Conv, ToPy, nullptr, nullptr}
#define KAVRIN_GN_INTERFACE_ELEMENT(Tag, Conv, Type) \
    const PyGnElement wrpPygn_elem_##Tag = {&kPyGnCrossInterface, Conv, nullptr, nullptr, Type}
#define KAVRIN_GN_ENUM_ELEMENT(Tag, Conv, ToPy) \
    const PyGnElement wrpPygn_elem_##Tag = {&kPyGnCrossEnum, Conv, nullptr, ToPy, nullptr}

// Room for any kind's argument storage or result slot.
constexpr size_t kPyGnScratchSize = 128;

// One converted argument, on the caller's stack for the call.
class PyGnArgument {
public:
    explicit PyGnArgument(const PyGnElement& e) : e_(e) {}
    ~PyGnArgument() {
        if (live_ && e_.crossing->dispose) e_.crossing->dispose(storage_);
    }
    PyGnArgument(const PyGnArgument&) = delete;
    PyGnArgument& operator=(const PyGnArgument&) = delete;

    bool convert(PyObject* obj) {
        live_ = true;
        return e_.crossing->convert(e_, obj, storage_) != 0;
    }
    PyGnArgWord arg() { return e_.crossing->arg(storage_); }
    PyGnWord word() const { return e_.crossing->arg_word; }

private:
    const PyGnElement& e_;
    bool live_ = false;
    alignas(16) unsigned char storage_[kPyGnScratchSize];
};

// One result slot that an entry writes through a pointer.
class PyGnSlot {
public:
    explicit PyGnSlot(const PyGnElement& e) : e_(e) { e_.crossing->preset_slot(slot_); }
    PyGnSlot(const PyGnSlot&) = delete;
    PyGnSlot& operator=(const PyGnSlot&) = delete;

    void* address() { return slot_; }
    // The item (the slot consumed), or NULL: a pending error releases the slot.
    PyObject* take() {
        if (PyErr_Occurred()) {
            e_.crossing->release(slot_);
            return nullptr;
        }
        return e_.crossing->to_py(e_, slot_);
    }
    void release() { e_.crossing->release(slot_); }

private:
    const PyGnElement& e_;
    alignas(16) unsigned char slot_[kPyGnScratchSize];
};

// Calls an entry whose last argument is the element value `v` (received
// as the crossing's word) after the leading arguments `a`.
template <class R, class... A>
R PyGn_CallWithValue(void* entry, PyGnArgument& v, A... a) {
    const PyGnArgWord w = v.arg();
    switch (v.word()) {
    case PyGnWord::Int32:
        return reinterpret_cast<R (*)(A..., int32_t)>(entry)(a..., w.i32);
    case PyGnWord::Int64:
        return reinterpret_cast<R (*)(A..., int64_t)>(entry)(a..., w.i64);
    default:
        return reinterpret_cast<R (*)(A..., const void*)>(entry)(a..., w.p);
    }
}

// The "no check" read of an entry `R (ClrHandle, int32_t)`, or of the form
// `void (ClrHandle, int32_t, Slot*)` for a record slot: the item, or NULL
// with the error when one is pending after the call.
PyObject* PyGn_ReadNoCheck(const PyGnElement& e, void* entry, ClrHandle self, int32_t index);
