/*
 * Implements a read-only Python value made of four 32-bit numbers and a display text. Equality,
 * ordering and hashing use just the numbers, so objects with different texts can be equal, while
 * str and repr show just the text. The static type object is filled during initialisation of the
 * globals and readied by the first creation call at the latest; each instance then owns one
 * reference to its text until deallocation.
 */
#include "interop/version.h"

#include <structmember.h>

#include <cstddef>

PyTypeObject PyShVersion_Type = {PyVarObject_HEAD_INIT(nullptr, 0)};

namespace {

void version_dealloc(PyObject* self)
{
    Py_CLEAR(reinterpret_cast<PyShVersionObject*>(self)->view);
    Py_TYPE(self)->tp_free(self);
}

PyObject* version_repr(PyObject* self)
{
    PyObject* view = reinterpret_cast<PyShVersionObject*>(self)->view;
    return PyUnicode_FromFormat("<%s: %S>", Py_TYPE(self)->tp_name, view ? view : Py_None);
}

PyObject* version_str(PyObject* self)
{
    PyObject* view = reinterpret_cast<PyShVersionObject*>(self)->view;
    if (!view) view = Py_None;
    // A str is returned as a new reference to the same object; None goes through PyObject_Str and
    // gives "None".
    if (!PyUnicode_Check(view)) return PyObject_Str(view);
    Py_INCREF(view);
    return view;
}

// 32-bit FNV-1a over the four numbers, each as 4 bytes from the lowest byte
// to the highest, so that the hash does not depend on the machine's order.
Py_hash_t version_hash(PyObject* self)
{
    const PyShVersionObject* v = reinterpret_cast<PyShVersionObject*>(self);
    const int32_t parts[4] = {v->major, v->minor, v->patch, v->sub};
    uint32_t hash = 2166136261u;
    for (int32_t part : parts) {
        const uint32_t bits = static_cast<uint32_t>(part);
        // Zero bytes still multiply the hash, so position counts: 23 feeds in 23, 0, 0, 0.
        for (int shift = 0; shift < 32; shift += 8) {
            hash ^= (bits >> shift) & 0xFFu;
            hash *= 16777619u;
        }
    }
    const Py_hash_t result = static_cast<int32_t>(hash);
    // Python reserves -1 from tp_hash for an error, so that one value is moved to -2.
    return result == -1 ? -2 : result;
}

int compare_parts(const PyShVersionObject* a, const PyShVersionObject* b)
{
    const int32_t left[4] = {a->major, a->minor, a->patch, a->sub};
    const int32_t right[4] = {b->major, b->minor, b->patch, b->sub};
    for (int i = 0; i < 4; ++i) {
        if (left[i] != right[i]) return left[i] < right[i] ? -1 : 1;
    }
    return 0;
}

PyObject* version_richcompare(PyObject* a, PyObject* b, int op)
{
    // The exact type is required before the casts. With NotImplemented from both sides, Python
    // falls back to identity for == and != and raises TypeError for ordering.
    if (Py_TYPE(a) != &PyShVersion_Type || Py_TYPE(b) != &PyShVersion_Type) Py_RETURN_NOTIMPLEMENTED;
    const int c = compare_parts(reinterpret_cast<PyShVersionObject*>(a), reinterpret_cast<PyShVersionObject*>(b));
    bool result = false;
    switch (op) {
    case Py_LT: result = c < 0; break;
    case Py_LE: result = c <= 0; break;
    case Py_EQ: result = c == 0; break;
    case Py_NE: result = c != 0; break;
    case Py_GT: result = c > 0; break;
    case Py_GE: result = c >= 0; break;
    default: Py_RETURN_NOTIMPLEMENTED;
    }
    if (result) Py_RETURN_TRUE;
    Py_RETURN_FALSE;
}

// READONLY keeps the numbers, and with them the hash, stable while an object is a dict key.
// T_OBJECT reads a null view as None.
PyMemberDef version_members[] = {
    {const_cast<char*>("major"), T_INT, offsetof(PyShVersionObject, major), READONLY, nullptr},
    {const_cast<char*>("minor"), T_INT, offsetof(PyShVersionObject, minor), READONLY, nullptr},
    {const_cast<char*>("patch"), T_INT, offsetof(PyShVersionObject, patch), READONLY, nullptr},
    {const_cast<char*>("sub"), T_INT, offsetof(PyShVersionObject, sub), READONLY, nullptr},
    {const_cast<char*>("view"), T_OBJECT, offsetof(PyShVersionObject, view), READONLY, nullptr},
    {nullptr, 0, 0, 0, nullptr},
};

// Fields are assigned one by one: the slot layout differs between Python
// versions (tp_print, tp_vectorcall_offset), so positional initialisation
// would not fit all of them. No tp_new: Python code cannot create instances;
// no Py_TPFLAGS_BASETYPE: the type cannot be subclassed.
bool fill_version_type()
{
    PyTypeObject& t = PyShVersion_Type;
    t.tp_name = "kavrin.email._ModuleVersionType";
    t.tp_basicsize = sizeof(PyShVersionObject);
    t.tp_itemsize = 0;
    t.tp_dealloc = version_dealloc;
    t.tp_repr = version_repr;
    t.tp_str = version_str;
    t.tp_hash = version_hash;
    t.tp_richcompare = version_richcompare;
    t.tp_members = version_members;
    // This plain assignment would erase the ready flag, so filling has to come before
    // PyType_Ready.
    t.tp_flags = Py_TPFLAGS_DEFAULT;
    t.tp_doc = "Version of a module of the kavrin family.";
    return true;
}

const bool version_type_filled = fill_version_type();

}  // namespace

PyObject* PyShVersionAttr_Create(int32_t major, int32_t minor, int32_t patch, int32_t sub, const char* view)
{
    (void)version_type_filled;
    if (!(PyShVersion_Type.tp_flags & Py_TPFLAGS_READY) && PyType_Ready(&PyShVersion_Type) < 0) return nullptr;
    // The text is made before the object because PyObject_New leaves the fields uninitialised, and
    // deallocating a half-built object would release a garbage pointer. A null view becomes an
    // empty str.
    PyObject* text = PyUnicode_FromString(view ? view : "");
    if (!text) return nullptr;
    PyShVersionObject* self = PyObject_New(PyShVersionObject, &PyShVersion_Type);
    if (!self) {
        Py_DECREF(text);
        return nullptr;
    }
    self->major = major;
    self->minor = minor;
    self->patch = patch;
    self->sub = sub;
    // The reference from PyUnicode_FromString moves into the object, so no increment is needed.
    self->view = text;
    return reinterpret_cast<PyObject*>(self);
}
