// The element slots of the IEnumerator<T> instantiations: what "MoveNext"
// writes for one element and how it becomes a Python value. One trait per
// form; the generator names the trait of each element type.
//
// A trait offers:
//   Slot                     the out argument's type
//   preset(Slot&)            the value read when .NET writes nothing
//   to_py(Slot&)             the element as a new reference, or NULL with an error
//   discard(Slot&)           releases what .NET wrote, when the element is not used
#pragma once

#include <Python.h>

#include <cstdint>

#include "host/interop_abi.h"
#include "interop/datetime.h"
#include "interop/clr_object.h"
#include "interop/object_values.h"

// System.String, System.Object, System.Byte[]: a Python object that .NET
// built (a new reference). A null object is None.
struct GnReadyObjectElement {
    using Slot = PyObject*;
    static void preset(Slot& slot) { slot = nullptr; }
    static PyObject* to_py(Slot& slot) {
        if (!slot) Py_RETURN_NONE;
        PyObject* obj = slot;
        slot = nullptr;
        return obj;
    }
    static void discard(Slot& slot) { Py_CLEAR(slot); }
};

// A library class element: a handle that .NET allocated for the item (null
// for a null item), wrapped by the class's own result converter, which owns
// it from then on.
template <PyObject* (*ToPy)(ClrHandle)>
struct GnClassElement {
    using Slot = ClrHandle;
    static void preset(Slot& slot) { slot = nullptr; }
    static PyObject* to_py(Slot& slot) {
        ClrHandle h = slot;
        slot = nullptr;
        if (!h) Py_RETURN_NONE;
        return ToPy(h);
    }
    static void discard(Slot& slot) {
        fn_release_clr_handle(slot, false, nullptr);
        slot = nullptr;
    }
};

// System.Int32: the signed value.
struct GnInt32Element {
    using Slot = int32_t;
    static void preset(Slot& slot) { slot = 0; }
    static PyObject* to_py(Slot& slot) { return PyLong_FromLong(slot); }
    static void discard(Slot&) {}
};

// System.Int64: the signed value.
struct GnInt64Element {
    using Slot = int64_t;
    static void preset(Slot& slot) { slot = 0; }
    static PyObject* to_py(Slot& slot) { return PyLong_FromLongLong(slot); }
    static void discard(Slot&) {}
};

// System.DateTime: two words, the ticks with the kind in the top two bits and
// the offset of a local time.
struct GnDateTimeElement {
    using Slot = ClrDateTimeRecord;
    static void preset(Slot& slot) { slot = ClrDateTimeRecord{0, 0}; }
    static PyObject* to_py(Slot& slot) { return fn_conv_clr_datetime_to_py_datetime(&slot); }
    static void discard(Slot&) {}
};

// A library enumeration element: its signed 32-bit value, made a member by
// the enumeration's own result converter.
template <PyObject* (*ToPy)(int32_t)>
struct GnEnumElement {
    using Slot = int32_t;
    static void preset(Slot& slot) { slot = 0; }
    static PyObject* to_py(Slot& slot) { return ToPy(slot); }
    static void discard(Slot&) {}
};

// A library interface element: the handle and the run-time type key of the
// item (a null handle for a null item), wrapped by the interface's own result
// converter (the registered run-time type when it lists the interface), which
// owns the handle from then on.
template <PyObject* (*ToPy)(const PyObjectOutArg&)>
struct GnInterfaceElement {
    using Slot = PyObjectOutArg;
    static void preset(Slot& slot) { slot = PyObjectOutArg{nullptr, 0}; }
    static PyObject* to_py(Slot& slot) {
        PyObjectOutArg taken = slot;
        preset(slot);
        if (!taken.handle) Py_RETURN_NONE;
        return ToPy(taken);
    }
    static void discard(Slot& slot) {
        fn_release_clr_handle(slot.handle, false, nullptr);
        preset(slot);
    }
};
