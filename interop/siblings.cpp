/*
 * Links this extension to the modules it depends on by importing a module, checking its version
 * and copying function pointers out of its capsules into globals that start null. The import
 * functions have to succeed before those globals are called through. Version checks accept a
 * range: the module found must be at least the referenced version, and the referenced version must
 * not be below the module's own compatibility threshold. The rest looks up Python types by module
 * and attribute, keeps them until the loaded module changes, and adds this extension's own types
 * to a module. Failures leave a Python error set and come back as NULL or -1.
 */
#include "interop/siblings.h"

#include <cstring>
#include <initializer_list>

#include "interop/errors.h"
#include "interop/identifiers.h"
#include "interop/version.h"

// Null until wrpPyl_ciap_B48B5666_email has filled them from the three kavrin.morrow capsules.
PyShConvCapsPyToClr_t wrpPyl_convcaps_py_to_clr_738AFABA_Enum = nullptr;
PyShConvCapsClrToPy_t wrpPyl_convcaps_clr_to_py_738AFABA_Enum = nullptr;
PyShConvCapsClrToPy_t wrpPyl_convcaps_clr_to_py_359C4ED8_Object = nullptr;
PyShTranCapsPyToClr_t wrpPyl_trancaps_py_to_clr_359C4ED8_Object = nullptr;
PyShConvCapsClrToPy_t wrpPyl_convcaps_clr_to_py_C08ECFAB_Type = nullptr;
PyShTranCapsPyToClr_t wrpPyl_trancaps_py_to_clr_C08ECFAB_Type = nullptr;

// Null until fn_import_tessel_capsule succeeds.
PyShCastOpResult_New_t PyShCastOpResult_New = nullptr;

namespace {

// Joined to the literal after it at compile time. It holds one %s, so the first format argument
// must be the module name, even where the text that follows names the module again.
#define KAVRIN_DEP_PREFIX "Unable to import module dependencies. Cannot import the %s module. "

// A sibling's version attribute is read through the PyShVersionObject
// layout, so it is taken only from an object whose type is a
// _ModuleVersionType of that layout (each module of the family defines its
// own such type) and whose view is a str. Anything else counts as missing.
bool is_version_object(PyObject* obj)
{
    PyTypeObject* type = Py_TYPE(obj);
    static const char suffix[] = "._ModuleVersionType";
    const size_t suffix_len = sizeof(suffix) - 1;
    // The suffix starts with a dot, so the type name must be qualified:
    // "kavrin.morrow._ModuleVersionType" passes, a bare "_ModuleVersionType" does not.
    const char* name = type->tp_name;
    const size_t name_len = name ? std::strlen(name) : 0;
    if (name_len < suffix_len || std::strcmp(name + name_len - suffix_len, suffix) != 0) return false;
    // The size has to match before the cast below, otherwise reading view could run past the end
    // of a smaller object.
    if (type->tp_basicsize != static_cast<Py_ssize_t>(sizeof(PyShVersionObject)) || type->tp_itemsize != 0)
        return false;
    PyObject* view = reinterpret_cast<PyShVersionObject*>(obj)->view;
    return view && PyUnicode_Check(view);
}

// The attribute `id` (text `text`) of `module` when it is a version object;
// NULL otherwise, with no error pending.
PyShVersionObject* get_version_attr(PyObject* module, PyObject* id, const char* text)
{
    // Without an interned name the lookup falls back to the plain text, so the check still works.
    // A result that is returned is a new reference the caller releases.
    PyObject* attr = id ? PyObject_GetAttr(module, id) : PyObject_GetAttrString(module, text);
    if (!attr) {
        PyErr_Clear();
        return nullptr;
    }
    if (!is_version_object(attr)) {
        Py_DECREF(attr);
        return nullptr;
    }
    return reinterpret_cast<PyShVersionObject*>(attr);
}

int compare_version(const int32_t (&required)[4], const PyShVersionObject* v)
{
    const int32_t other[4] = {v->major, v->minor, v->patch, v->sub};
    for (int i = 0; i < 4; ++i) {
        if (required[i] != other[i]) return required[i] < other[i] ? -1 : 1;
    }
    return 0;
}

// Imports the capsule `name` and returns its table of function pointers, or
// NULL with "can't import capsule" set. Each slot in `needed` must be set.
void* const* import_capsule_table(const char* name, std::initializer_list<int> needed)
{
    // PyCapsule_Import imports just the part of the name before the first dot and reaches the rest
    // by attribute lookup, so the submodule must already be an attribute of its package.
    void* const* table = static_cast<void* const*>(PyCapsule_Import(name, 0));
    bool usable = table != nullptr;
    if (usable) {
        for (int slot : needed) usable = usable && table[slot] != nullptr;
    }
    if (!usable) {
        PyShlErr_CapsuleImportError(name);
        return nullptr;
    }
    return table;
}

// The cast is unchecked: F must be the signature the exporting module stored in that slot.
template <typename F>
F slot_as(void* const* table, int slot)
{
    return reinterpret_cast<F>(table[slot]);
}

}  // namespace

PyObject* PyShImport_ImportRefModule(const char* importer, const char* name, int32_t major, int32_t minor,
                                     int32_t patch, int32_t sub)
{
    const int32_t required[4] = {major, minor, patch, sub};
    PyObject* module = PyImport_ImportModule(name);
    if (!module) {
        PyShlErr_ImportErrorFormat(KAVRIN_DEP_PREFIX "The module not found or errors occurred while initializing it.",
                                   name);
        return nullptr;
    }

    PyShVersionObject* version = get_version_attr(module, PyWrpIdOwn_Version, "VERSION");
    if (!version) {
        Py_DECREF(module);
        PyErr_Format(PyExc_ImportError,
                     KAVRIN_DEP_PREFIX "The %s module found does not have 'VERSION' attribute to check version "
                                       "compatibility.",
                     name, name);
        return nullptr;
    }
    if (compare_version(required, version) > 0) {
        // The message is formatted before the references are dropped, since %U reads the string
        // owned by the version object.
        PyErr_Format(PyExc_ImportError,
                     KAVRIN_DEP_PREFIX "The %s module found has a version ('%U') that is lower than the referenced "
                                       "version of that module ('%i.%i.%i.%i').",
                     name, name, version->view, major, minor, patch, sub);
        Py_DECREF(version);
        Py_DECREF(module);
        return nullptr;
    }

    PyShVersionObject* threshold =
        get_version_attr(module, PyWrpIdOwn_BackwardCompatibilityThreshold, "_BACKWARD_COMPATIBILITY_THRESHOLD");
    if (!threshold) {
        Py_DECREF(version);
        Py_DECREF(module);
        PyErr_Format(PyExc_ImportError,
                     KAVRIN_DEP_PREFIX "The %s module found does not have 'BACKWARD_COMPATIBILITY_THRESHOLD' "
                                       "attribute to check version compatibility.",
                     name, name);
        return nullptr;
    }
    if (compare_version(required, threshold) < 0) {
        PyErr_Format(PyExc_ImportError,
                     KAVRIN_DEP_PREFIX "The installed version of the module ('%U') is not compatible with the "
                                       "referenced vesion of the module ('%i.%i.%i.%i'). The installed version of "
                                       "the module is not compatible with the module versions < '%U'. Update "
                                       "dendend module '%s' to a latest version.",
                     name, version->view, major, minor, patch, sub, threshold->view, importer);
        Py_DECREF(threshold);
        Py_DECREF(version);
        Py_DECREF(module);
        return nullptr;
    }
    Py_DECREF(threshold);
    Py_DECREF(version);
    return module;
}

int wrpPyl_ciap_B48B5666_email()
{
    // Besides checking the version, this loads the submodule that the capsule lookups below go
    // through.
    PyObject* module = PyShImport_ImportRefModule("kavrin.email", "kavrin.morrow", RefVer_morrow_C6067AD5[0],
                                                  RefVer_morrow_C6067AD5[1], RefVer_morrow_C6067AD5[2],
                                                  RefVer_morrow_C6067AD5[3]);
    if (!module) return -1;

    void* const* table = import_capsule_table("kavrin.morrow._C_APIT_Enum", {0, 1});
    if (!table) {
        Py_DECREF(module);
        return -1;
    }
    wrpPyl_convcaps_py_to_clr_738AFABA_Enum = slot_as<PyShConvCapsPyToClr_t>(table, 0);
    wrpPyl_convcaps_clr_to_py_738AFABA_Enum = slot_as<PyShConvCapsClrToPy_t>(table, 1);

    // Slot 0 is not used from this table or the next, so it is not required to be set.
    table = import_capsule_table("kavrin.morrow._C_APIT_Object", {1, 2});
    if (!table) {
        Py_DECREF(module);
        return -1;
    }
    wrpPyl_convcaps_clr_to_py_359C4ED8_Object = slot_as<PyShConvCapsClrToPy_t>(table, 1);
    wrpPyl_trancaps_py_to_clr_359C4ED8_Object = slot_as<PyShTranCapsPyToClr_t>(table, 2);

    table = import_capsule_table("kavrin.morrow._C_APIT_Type", {1, 2});
    if (!table) {
        Py_DECREF(module);
        return -1;
    }
    wrpPyl_convcaps_clr_to_py_C08ECFAB_Type = slot_as<PyShConvCapsClrToPy_t>(table, 1);
    wrpPyl_trancaps_py_to_clr_C08ECFAB_Type = slot_as<PyShTranCapsPyToClr_t>(table, 2);

    Py_DECREF(module);
    return 0;
}

int fn_import_tessel_capsule()
{
    // No version is checked here, and kavrin.tessel must already be reachable from its package.
    void* const* table = import_capsule_table("kavrin.tessel._C_APIF", {0});
    if (!table) return -1;
    PyShCastOpResult_New = slot_as<PyShCastOpResult_New_t>(table, 0);
    return 0;
}

// Returns a new reference to whatever the attribute holds; nothing checks that it is a type.
PyObject* PyShImport_ImportType(const char* module_name, PyObject* attr)
{
    if (!attr) {
        // A null name means it was never made; an error already pending is kept as the cause.
        if (!PyErr_Occurred()) PyErr_NoMemory();
        return nullptr;
    }
    PyObject* module = PyImport_ImportModule(module_name);
    if (!module) {
        PyShlErr_ImportErrorFormat(
            "Unable to import the specified module %s. The module not found or errors occurred while initializing it.",
            module_name);
        return nullptr;
    }
    PyObject* result = PyObject_GetAttr(module, attr);
    Py_DECREF(module);
    if (!result) {
        PyShlErr_ImportErrorFormat("Unable to import the specified type %S from the module %s. The type not found or "
                                   "errors occurred while initializing it.",
                                   attr, module_name);
        return nullptr;
    }
    return result;
}

namespace {

// sys.modules[name] (borrowed), or null.
PyObject* loaded_module(PyObject* name) { return name ? PyDict_GetItem(PyImport_GetModuleDict(), name) : nullptr; }

}  // namespace

// Compares module identity, so replacing or removing the sys.modules entry after a successful load
// makes the kept type stale.
bool PyShKeptType_IsCurrent(const PyShKeptType& kept)
{
    return kept.type && loaded_module(*kept.key) == kept.loaded;
}

// Returns a reference borrowed from kept, which callers must not release.
PyObject* PyShKeptType_Get(PyShKeptType& kept)
{
    if (PyShKeptType_IsCurrent(kept)) return kept.type;
    PyObject* type = PyShImport_ImportType(kept.module, *kept.attribute);
    if (!type) return nullptr;
    Py_XSETREF(kept.type, type);
    PyObject* loaded = loaded_module(*kept.key);
    // Owning the module keeps its address from being reused, which the pointer comparison in
    // PyShKeptType_IsCurrent relies on.
    Py_XINCREF(loaded);
    Py_XSETREF(kept.loaded, loaded);
    return type;
}

int PyShModule_AddType(PyObject* module, PyTypeObject* type, const char* name)
{
    if (PyType_Ready(type) < 0) {
        PyShlErr_TypeInitializationInternalError(-1015, type->tp_name);
        return -1;
    }
    // PyModule_AddObject takes over this reference on success but not on failure, hence the
    // release in the error branch.
    Py_INCREF(type);
    if (PyModule_AddObject(module, name, reinterpret_cast<PyObject*>(type)) < 0) {
        Py_DECREF(type);
        PyModuleDef* def = PyModule_Check(module) ? PyModule_GetDef(module) : nullptr;
        PyShlErr_TypeInitializationInternalError(-1014, def && def->m_name ? def->m_name : "<unknown>",
                                                 type->tp_name);
        return -1;
    }
    return 0;
}

// Returns 1 or 0, or -1 with an error set when enum.Flag can't be obtained or the instance test
// fails.
int PyShEnum_IsFlagMember(PyObject* obj) {
    // the built-in collections are never flags (nor can they claim another class)
    if (PyList_CheckExact(obj) || PyTuple_CheckExact(obj) || PyDict_CheckExact(obj) || Py_TYPE(obj) == &PySet_Type ||
        PyFrozenSet_CheckExact(obj))
        return 0;
    // Shared by all calls. It stores the addresses of the name variables, so their current values
    // are read at each lookup.
    static PyShKeptType flag{"enum", &PyWrpIdModule_Enum, &PyWrpIdTypeName_Flag};
    PyObject* type = PyShKeptType_Get(flag);
    if (!type) return -1;
    return PyObject_IsInstance(obj, type);
}
