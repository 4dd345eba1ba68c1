// The runtime core's own descriptor types, its callable method object and
// the buffer view that lends a .NET buffer to Python.
//
// Generated code serves a class's statics and special methods from static
// tables (PyGetSetDef / PyMethodDef records that live as long as the process):
//   - a static value getter (signature (object, closure), both unused) is one
//     `_FieldDescrType` in the class dictionary: read from the class or from
//     an instance, it calls the getter afresh (nothing is cached);
//   - a static method whose receiver may be the class or an instance (the
//     enumerations' static built-ins) is a `_StaticMethodDescrType`;
//   - an instance method placed by hand into a class that is not ours (the
//     enumerations' instance built-ins) is an `_InstanceMethodDescrType`;
//   - a name that is a static method on the class and an instance method on
//     its instances is a `_MixMethodDescrType`.
// Reading a method descriptor gives a `_MethodObjectType`, bound to the
// instance or not, whose call checks the argument count against the
// definition's calling convention and calls the C function.
//
// Calling conventions accepted in the records: METH_NOARGS, METH_O,
// METH_VARARGS and METH_VARARGS | METH_KEYWORDS, each optionally with
// METH_STATIC. A static function is called with a null self: it must not use
// its first argument. Anything else (METH_CLASS, the fast-call forms) is
// refused with SystemError when the descriptor is made.
//
// Every function here runs with the GIL held and throws no C++ exception.
#pragma once

#include <Python.h>

#include <cstddef>
#include <cstdint>

// The type objects (static, readied on first use by the constructors below,
// or by PyShModule_AddType where a module lists them).
extern PyTypeObject PyShFieldDescr_Type;           // "kavrin.email._FieldDescrType"
extern PyTypeObject PyShInstanceMethodDescr_Type;  // "kavrin.email._InstanceMethodDescrType"
extern PyTypeObject PyShStaticMethodDescr_Type;    // "kavrin.email._StaticMethodDescrType"
extern PyTypeObject PyShMixMethodDescr_Type;       // "kavrin.email._MixMethodDescrType"
extern PyTypeObject PyShMethodObject_Type;         // "kavrin.email._MethodObjectType"
extern PyTypeObject PyShlBufferView_Type;          // "kavrin.email._wrpgen._interop._ShlBufferView"

// ---- constructors: new reference, or NULL with an exception set -----------
// `owner` and the records must outlive the descriptor (the records are static
// tables; the descriptor keeps a reference to the owner).

// A static attribute served by `getter->get(NULL, getter->closure)`.
PyObject* PyShDescr_NewStaticField(PyTypeObject* owner, PyGetSetDef* getter);
// An instance method: bound to the instance when read from one, unbound
// (self taken from the first argument) when read from the class.
PyObject* PyShDescr_NewInstanceMethod(PyTypeObject* owner, PyMethodDef* method);
// A static method: one prebuilt method object, returned on every read.
PyObject* PyShDescr_NewStaticMethod(PyTypeObject* owner, PyMethodDef* method);
// One name, two meanings: `class_method` read from the class (prebuilt),
// `instance_method` bound to the instance when read from one.
PyObject* PyShDescr_NewMixedMethod(PyTypeObject* owner, PyMethodDef* class_method,
                                   PyMethodDef* instance_method);

// A method object over `method`; `self` (may be null) is bound unless the
// definition is static. Used by the descriptors above.
PyObject* PyShMethod_New(PyMethodDef* method, PyObject* self, PyTypeObject* owner);

// ---- installers: the table loops of the generated member installers -------
// Each stores its descriptors in the type's own dictionary and returns 0, or
// -1 with an exception pending: ImportError "Type initialization internal
// error (-1020) <tp_name,name>" chained to the cause when the dictionary
// refuses one, and in the static-member installers (static fields, the mixed
// member) also when one cannot be made; the enumeration built-ins raise the
// constructor's own error then.

// One `_FieldDescrType` per record of `getters`, up to the record with a null
// name (a class's static attributes, in table order).
int PyShDescr_InstallStaticFields(PyTypeObject* type, PyGetSetDef* getters);
// One `_StaticMethodDescrType` (METH_STATIC records) or
// `_InstanceMethodDescrType` (the others) per record of `methods`, up to the
// record with a null name (the built-ins of an enumeration class).
int PyShDescr_InstallMethods(PyTypeObject* type, PyMethodDef* methods);
// One `_MixMethodDescrType` under `instance_method->ml_name`.
int PyShDescr_InstallMixedMethod(PyTypeObject* type, PyMethodDef* class_method,
                                 PyMethodDef* instance_method);

// ---- the buffer view ---------------------------------------------------------
// A view of memory lent to Python for the length of one call: the raw-io
// callbacks make one over a block of its own, hand it (through a memoryview)
// to the Python stream's write (read-only) or readinto (writable), then
// release it.
struct PyShlBufferView {
    PyObject_HEAD
    void* data;
    Py_ssize_t length;
    int32_t readonly;
    int32_t released;     // set by PyShlBufferView_Release: no further buffers
    Py_ssize_t exports;   // buffers given out and not yet released
    void* block;          // the view's own memory (null: `data` belongs to the caller)
};

// New view over `length` bytes at `data`, or NULL with an exception set.
PyObject* PyShlBufferView_New(void* data, Py_ssize_t length, bool readonly);
// New view over a zeroed block of `length` bytes that the view owns: the block
// (at `data` until the view is released) lives as long as the view object,
// so a buffer that Python keeps over it never points into freed memory.
// NULL with an exception set.
PyObject* PyShlBufferView_NewOwned(Py_ssize_t length, bool readonly);
// Ends the loan: the view gives out no further buffers (BufferError), even
// when Python kept the view object. Returns the number of buffers that Python
// still holds over the memory (memoryviews kept past the call); the caller
// decides what such a leak means. Does not release the view object.
Py_ssize_t PyShlBufferView_Release(PyObject* view);

// The buffer slot of `_ShlBufferView`.
int wrpPye_blpt_shl_buffer_getbuffer(PyObject* self, Py_buffer* view, int flags);
