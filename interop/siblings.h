// Import of the sibling modules kavrin.morrow and kavrin.tessel with their
// version checks and capsules; helpers to fetch and add types.
#pragma once

#include <Python.h>
#include <cstdint>

// Converters taken from the kavrin.morrow capsules (set once at start-up).
typedef int (*PyShConvCapsPyToClr_t)(PyObject* obj, void* arg);     // "O&" converter
typedef PyObject* (*PyShConvCapsClrToPy_t)(void* handle);            // handle -> new reference
typedef int (*PyShTranCapsPyToClr_t)(PyObject* obj, void** handle);  // 1: a .NET object of the family

extern PyShConvCapsPyToClr_t wrpPyl_convcaps_py_to_clr_738AFABA_Enum;  // _C_APIT_Enum slot 0
extern PyShConvCapsClrToPy_t wrpPyl_convcaps_clr_to_py_738AFABA_Enum;  // _C_APIT_Enum slot 1
extern PyShConvCapsClrToPy_t wrpPyl_convcaps_clr_to_py_359C4ED8_Object;  // _C_APIT_Object slot 1
extern PyShTranCapsPyToClr_t wrpPyl_trancaps_py_to_clr_359C4ED8_Object;  // _C_APIT_Object slot 2
extern PyShConvCapsClrToPy_t wrpPyl_convcaps_clr_to_py_C08ECFAB_Type;    // _C_APIT_Type slot 1
extern PyShTranCapsPyToClr_t wrpPyl_trancaps_py_to_clr_C08ECFAB_Type;    // _C_APIT_Type slot 2

// The cast-result factory of kavrin.tessel (slot 0 of "kavrin.tessel._C_APIF"):
// status and an object (or null; the factory keeps its own reference) ->
// new reference, or NULL with an error set.
typedef PyObject* (*PyShCastOpResult_New_t)(int status, PyObject* obj);
extern PyShCastOpResult_New_t PyShCastOpResult_New;

// Versions required of the siblings.
constexpr int32_t RefVer_morrow_C6067AD5[4] = {23, 5, 0, 0};
constexpr int32_t RefVer_tessel_15FC0AB4[4] = {23, 5, 0, 0};

// Imports `name`, checks threshold <= required <= VERSION. New reference to
// the module, or NULL with ImportError set.
PyObject* PyShImport_ImportRefModule(const char* importer, const char* name, int32_t major,
                                     int32_t minor, int32_t patch, int32_t sub);

// Imports kavrin.morrow (version checked) and takes its six converters.
// 0, or -1 with ImportError set.
int wrpPyl_ciap_B48B5666_email();

// Imports the capsule "kavrin.tessel._C_APIF" and stores slot 0 in
// PyShCastOpResult_New. 0, or -1 with ImportError "can't import capsule ..."
// set (chained to the import error).
int fn_import_tessel_capsule();

// Imports `module` and returns its attribute `attr` (new reference), or NULL
// with ImportError set.
PyObject* PyShImport_ImportType(const char* module, PyObject* attr);

// A type of a Python module, fetched on first use and kept while that
// module is the one in sys.modules (fetched again otherwise, through
// PyShImport_ImportType). The names are interned identifiers (their
// addresses: they are made at start-up).
struct PyShKeptType {
    const char* module;          // "uuid"
    PyObject* const* key;        // the module's name as a str
    PyObject* const* attribute;  // the type's name
    PyObject* type = nullptr;
    PyObject* loaded = nullptr;  // the module it came from (held only to be compared)
};
// The type (borrowed), or NULL with ImportError.
PyObject* PyShKeptType_Get(PyShKeptType& kept);
// Whether the type was fetched and its module is still the one loaded.
bool PyShKeptType_IsCurrent(const PyShKeptType& kept);

// Whether `obj` is an enum.Flag member (on 3.11 those are iterable, yet no
// enumerables): 1, 0, or -1 with an error (enum.Flag kept while enum is
// loaded).
int PyShEnum_IsFlagMember(PyObject* obj);

// Readies `type` and adds it to `module` as `name`. 0, or -1 with ImportError
// set (-1015 not ready, -1014 not added).
int PyShModule_AddType(PyObject* module, PyTypeObject* type, const char* name);
