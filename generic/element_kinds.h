// Element kinds of the generic collection wrappers.
//
// The element type of a generic instantiation fixes how one item crosses to
// .NET and back. Each kind below is a traits struct; the runtime templates of
// the generic wrappers (lists, collections, arrays, iterators, the per-element
// callbacks) are written once over these traits, and a generated
// instantiation only names its traits type, e.g.
//     using Elem = PyGnElem_String;
//     using Elem = PyGnElem_Class<&wrpPy_conv_py_to_clr_CF7DD891_AlternateView,
//                                 &wrpPy_conv_clr_to_py_CF7DD891_AlternateView>;
//
// Every traits struct offers:
//   Arg                  the local record the argument converter fills; lives
//                        on the caller's stack for the duration of the call
//                        (Byte[] releases its buffer when it goes out of scope)
//   Pass                 the item as an entry takes it
//   convert(obj, &arg)   "O&" converter: 1, or 0 with a Python error set
//   pass(arg)            the Pass form of a converted Arg
//   Out                  the result form an entry writes through an Out*
//   preset(&out)         the value an Out holds before every call into .NET
//   to_py(out)           consumes the result form: a new reference (None for a
//                        null item), or NULL with an error set; a handle that
//                        no wrapper can be made for is freed
//   release(out)         frees a result form that is not converted (the
//                        entry failed after writing it)
//   NoCheckFn            the signature of the "no check" item read of the
//                        kind (list SqGetItemNoCheck, array SqGetItemNoCheck)
//   read_nocheck(fn, list, index)
//                        calls it and converts the item; NULL with the error
//                        when a Python error is pending after the call
//
// Out forms: a class element writes a handle, an interface element a
// PyObjectOutArg (handle and run-time type key), String/Object/Byte[] a new
// Python object, Int32/Int64 the value, DateTime the two-word
// ClrDateTimeRecord, Guid its 16 bytes (bytes_le order).
#pragma once

#include <Python.h>

#include <cstdint>

#include "host/host_classes.h"
#include "host/interop_abi.h"
#include "interop/bytes.h"
#include "interop/datetime.h"
#include "interop/decimal_guid.h"
#include "interop/numbers.h"
#include "interop/object_values.h"
#include "interop/stream.h"
#include "interop/strings.h"

enum class PyGnElementKind { Class, Interface, String, Object, Int32, Int64, DateTime, Guid, Stream, Bytes };

namespace pygn_detail {

inline void free_handle(ClrHandle handle)
{
    if (handle) ExchangeHost::get_instance()->free_instance(handle);
}

// A Python object result: NULL without an error is None (a null item).
inline PyObject* object_or_none(PyObject* obj)
{
    if (obj) return obj;
    if (PyErr_Occurred()) return nullptr;
    Py_RETURN_NONE;
}

// The result side of an element whose item is a .NET handle: .NET writes a
// new handle (null for a null item), which `ToPy` wraps and owns from then
// on; a handle that is not converted is freed.
template <PyObject* (*ToPy)(ClrHandle)>
struct HandleOut {
    typedef ClrHandle Out;
    typedef ClrHandle (*NoCheckFn)(ClrHandle list, int32_t index);

    static void preset(Out* out) { *out = nullptr; }
    static PyObject* to_py(Out& out)
    {
        ClrHandle h = out;
        out = nullptr;
        if (!h) Py_RETURN_NONE;
        return ToPy(h);
    }
    static void release(Out& out)
    {
        free_handle(out);
        out = nullptr;
    }
    static PyObject* read_nocheck(NoCheckFn fn, ClrHandle list, int32_t index)
    {
        Out out = fn(list, index);
        if (PyErr_Occurred()) {
            release(out);
            return nullptr;
        }
        return to_py(out);
    }
};

}  // namespace pygn_detail

// ---- class element: the item is the .NET handle of the element type -------------------------
// Convert: the element type's own argument converter (`out` a ClrHandle*,
// None gives null). ToPy: the element type's own result converter.
template <int (*Convert)(PyObject*, void*), PyObject* (*ToPy)(ClrHandle)>
struct PyGnElem_Class : pygn_detail::HandleOut<ToPy> {
    static constexpr PyGnElementKind kind = PyGnElementKind::Class;
    typedef ClrHandle Arg;
    typedef ClrHandle Pass;

    static int convert(PyObject* obj, Arg* arg)
    {
        *arg = nullptr;
        return Convert(obj, arg);
    }
    static Pass pass(Arg& arg) { return arg; }
};

// ---- interface element: a handle VariantArg in, a PyObjectOutArg out --------------------------
// Convert: the interface's argument converter (`out` a VariantArg*: kind 0 or
// 1 and the handle; kind 0 with null for None). Interface: its wrapper type;
// results wrap in the registered run-time type when that lists the interface
// in "_implicit_interfaces", else in the interface type.
template <int (*Convert)(PyObject*, void*), PyTypeObject* Interface>
struct PyGnElem_Interface {
    static constexpr PyGnElementKind kind = PyGnElementKind::Interface;
    typedef VariantArg Arg;
    typedef VariantArg* Pass;
    typedef PyObjectOutArg Out;
    typedef void (*NoCheckFn)(ClrHandle list, int32_t index, PyObjectOutArg* out);

    static int convert(PyObject* obj, Arg* arg)
    {
        arg->kind = kHandleRefObject;
        arg->value = nullptr;
        return Convert(obj, arg);
    }
    static Pass pass(Arg& arg) { return &arg; }
    static void preset(Out* out)
    {
        out->handle = nullptr;
        out->type_key = 0;
    }
    static PyObject* to_py(Out& out)
    {
        Out taken = out;
        preset(&out);
        if (!taken.handle) Py_RETURN_NONE;
        return fn_conv_clr_ifcimpl_to_py_ifcimpl(taken, Interface);
    }
    static void release(Out& out)
    {
        pygn_detail::free_handle(out.handle);
        preset(&out);
    }
    static PyObject* read_nocheck(NoCheckFn fn, ClrHandle list, int32_t index)
    {
        Out out;
        preset(&out);
        fn(list, index, &out);
        if (PyErr_Occurred()) {
            release(out);
            return nullptr;
        }
        return to_py(out);
    }
};

// ---- elements whose result is a ready Python object ---------------------------------------------
template <class Self>
struct PyGnElem_PyResult {
    typedef PyObject* Out;
    typedef PyObject* (*NoCheckFn)(ClrHandle list, int32_t index);

    static void preset(Out* out) { *out = nullptr; }
    static PyObject* to_py(Out& out)
    {
        PyObject* obj = out;
        out = nullptr;
        if (obj && PyErr_Occurred()) {
            Py_DECREF(obj);
            return nullptr;
        }
        return pygn_detail::object_or_none(obj);
    }
    static void release(Out& out) { Py_CLEAR(out); }
    static PyObject* read_nocheck(NoCheckFn fn, ClrHandle list, int32_t index)
    {
        Out out = fn(list, index);
        return to_py(out);
    }
};

// String: a PyStringArg pointing into the str's own storage (length -1 for None).
struct PyGnElem_String : PyGnElem_PyResult<PyGnElem_String> {
    static constexpr PyGnElementKind kind = PyGnElementKind::String;
    typedef PyStringArg Arg;
    typedef PyStringArg* Pass;
    static int convert(PyObject* obj, Arg* arg) { return fn_conv_py_string_to_clr_string(obj, arg); }
    static Pass pass(Arg& arg) { return &arg; }
};

// Object: a VariantArg of the object numbering (the Python object borrowed,
// or the handle of a wrapper).
struct PyGnElem_Object : PyGnElem_PyResult<PyGnElem_Object> {
    static constexpr PyGnElementKind kind = PyGnElementKind::Object;
    typedef VariantArg Arg;
    typedef VariantArg* Pass;
    static int convert(PyObject* obj, Arg* arg)
    {
        arg->kind = kVariantNone;
        arg->value = nullptr;
        return fn_conv_py_variant_to_clr_variant(obj, arg);
    }
    static Pass pass(Arg& arg) { return &arg; }
};

// Byte[]: a borrowed buffer (released when the Arg goes out of scope); the
// result is the bytes object .NET built through the bytes callback.
struct PyGnElem_Bytes : PyGnElem_PyResult<PyGnElem_Bytes> {
    static constexpr PyGnElementKind kind = PyGnElementKind::Bytes;
    typedef PyBytesArgBuilder Arg;
    typedef PyBytesArg* Pass;
    static int convert(PyObject* obj, Arg* arg) { return fn_conv_py_bytes_to_clr_bytes(obj, arg); }
    static Pass pass(Arg& arg) { return arg.get_info(); }
};

// ---- value elements ------------------------------------------------------------------------------
template <class T, int (*Convert)(PyObject*, T*), PyObject* (*Write)(T), PyGnElementKind K>
struct PyGnElem_Integer {
    static constexpr PyGnElementKind kind = K;
    typedef T Arg;
    typedef T Pass;
    typedef T Out;
    typedef T (*NoCheckFn)(ClrHandle list, int32_t index);

    static int convert(PyObject* obj, Arg* arg)
    {
        *arg = 0;
        return Convert(obj, arg);
    }
    static Pass pass(Arg& arg) { return arg; }
    static void preset(Out* out) { *out = 0; }
    static PyObject* to_py(Out& out) { return Write(out); }
    static void release(Out&) {}
    static PyObject* read_nocheck(NoCheckFn fn, ClrHandle list, int32_t index)
    {
        Out out = fn(list, index);
        if (PyErr_Occurred()) return nullptr;
        return to_py(out);
    }
};

typedef PyGnElem_Integer<int32_t, &fn_conv_py_long_to_clr_int32, &fn_write_py_long, PyGnElementKind::Int32>
    PyGnElem_Int32;
typedef PyGnElem_Integer<int64_t, &fn_conv_py_long_to_clr_int64, &fn_write_py_longlong, PyGnElementKind::Int64>
    PyGnElem_Int64;

// DateTime: one 64-bit value in (ticks | kind << 62: a naive datetime kind 0,
// an aware one converted to UTC with kind 1), the two-word record out.
struct PyGnElem_DateTime {
    static constexpr PyGnElementKind kind = PyGnElementKind::DateTime;
    typedef int64_t Arg;
    typedef int64_t Pass;
    typedef ClrDateTimeRecord Out;
    typedef void (*NoCheckFn)(ClrHandle list, int32_t index, ClrDateTimeRecord* out);

    static int convert(PyObject* obj, Arg* arg)
    {
        *arg = 0;
        return fn_conv_py_datetime_to_clr_datetime(obj, arg);
    }
    static Pass pass(Arg& arg) { return arg; }
    static void preset(Out* out)
    {
        out->value = 0;
        out->offset = 0;
    }
    static PyObject* to_py(Out& out) { return fn_conv_clr_datetime_to_py_datetime(&out); }
    static void release(Out&) {}
    static PyObject* read_nocheck(NoCheckFn fn, ClrHandle list, int32_t index)
    {
        Out out;
        preset(&out);
        fn(list, index, &out);
        if (PyErr_Occurred()) return nullptr;
        return to_py(out);
    }
};

// Guid: 16 bytes in the order of uuid.bytes_le, in and out by pointer.
struct PyGnGuidRecord {
    uint8_t bytes[16];
};

struct PyGnElem_Guid {
    static constexpr PyGnElementKind kind = PyGnElementKind::Guid;
    typedef PyGnGuidRecord Arg;
    typedef const uint8_t* Pass;
    typedef PyGnGuidRecord Out;
    typedef void (*NoCheckFn)(ClrHandle list, int32_t index, PyGnGuidRecord* out);

    static int convert(PyObject* obj, Arg* arg)
    {
        preset(arg);
        return fn_conv_py_uuid_to_clr_guid(obj, arg->bytes);
    }
    static Pass pass(Arg& arg) { return arg.bytes; }
    static void preset(Out* out)
    {
        for (uint8_t& b : out->bytes) b = 0;
    }
    static PyObject* to_py(Out& out) { return fn_conv_clr_guid_to_py_uuid(out.bytes); }
    static void release(Out&) {}
    static PyObject* read_nocheck(NoCheckFn fn, ClrHandle list, int32_t index)
    {
        Out out;
        preset(&out);
        fn(list, index, &out);
        if (PyErr_Occurred()) return nullptr;
        return to_py(out);
    }
};

// Stream: the Stream argument converter (a VariantArg: kind 0 a .NET stream
// or null, kind 2 a Python binary stream borrowed for the call); results are
// handles wrapped as _StreamWrapper.
namespace pygn_detail {
inline PyObject* stream_result(ClrHandle h) { return fn_conv_clr_clsobj_to_py_clsobj(h, &PyShStreamWrapper_Type); }
}  // namespace pygn_detail


struct PyGnElem_Stream : pygn_detail::HandleOut<&pygn_detail::stream_result> {
    static constexpr PyGnElementKind kind = PyGnElementKind::Stream;
    typedef VariantArg Arg;
    typedef VariantArg* Pass;

    static int convert(PyObject* obj, Arg* arg)
    {
        arg->kind = kHandleRefObject;
        arg->value = nullptr;
        return wrpPye_conv_py_to_clr_stream(obj, arg);
    }
    static Pass pass(Arg& arg) { return &arg; }
};

// ---- the system element types by tag ----------------------------------------------------------------
// System.String CBE911FC, System.Object F372CE9B, System.Int32 A4A29720,
// System.Int64 E7C32114, System.DateTime 9F8DCB2C, System.Guid 59F49626,
// System.IO.Stream D28651D3, System.Byte[] 292EBAD0.
typedef PyGnElem_String PyGnElem_CBE911FC;
typedef PyGnElem_Object PyGnElem_F372CE9B;
typedef PyGnElem_Int32 PyGnElem_A4A29720;
typedef PyGnElem_Int64 PyGnElem_E7C32114;
typedef PyGnElem_DateTime PyGnElem_9F8DCB2C;
typedef PyGnElem_Guid PyGnElem_59F49626;
typedef PyGnElem_Stream PyGnElem_D28651D3;
typedef PyGnElem_Bytes PyGnElem_292EBAD0;
