/* Shared part of the stand-in sibling modules kavrin.morrow, kavrin.tessel
 * and kavrin.quillon: the version attribute type and the test controls.
 *
 * Each module includes this file once after defining STANDIN_NAME (the short
 * module name as a string literal, e.g. "morrow") and STANDIN_ENV (the name of
 * its control variable). Everything here is static, so each module gets its
 * own _ModuleVersionType.
 *
 * Test controls: the variable holds a comma-separated list of settings,
 * read once at module init:
 *   version=A.B.C.D      VERSION (default 23.5.0.0)
 *   threshold=A.B.C.D    _BACKWARD_COMPATIBILITY_THRESHOLD (default 22.6.0.0)
 *   no_version           no VERSION attribute
 *   no_threshold         no _BACKWARD_COMPATIBILITY_THRESHOLD attribute
 *   version_not_object   VERSION is the tuple (23, 5, 0, 0)
 *   threshold_not_object _BACKWARD_COMPATIBILITY_THRESHOLD is (22, 6, 0, 0)
 *   no_capsule=NAME      the capsule with the full name NAME is left out
 *   fail                 module init raises ImportError
 */
#ifndef KAVRIN_STANDIN_SIBLING_H
#define KAVRIN_STANDIN_SIBLING_H

#define PY_SSIZE_T_CLEAN
#include <Python.h>
#include <structmember.h>

#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#define STANDIN_MODULE "kavrin." STANDIN_NAME

/* The modules are built with hidden visibility; the init function must be seen. */
#define STANDIN_INIT_FUNC __attribute__((visibility("default"))) PyMODINIT_FUNC

/* ---- version type (same layout as the family's version objects) ---------- */

typedef struct {
    PyObject_HEAD
    int32_t major;
    int32_t minor;
    int32_t patch;
    int32_t sub;
    PyObject *view;
} StandinVersionObject;

static void standin_version_dealloc(PyObject *self)
{
    Py_CLEAR(((StandinVersionObject *)self)->view);
    Py_TYPE(self)->tp_free(self);
}

static PyObject *standin_version_repr(PyObject *self)
{
    return PyUnicode_FromFormat("<%s: %S>", Py_TYPE(self)->tp_name, ((StandinVersionObject *)self)->view);
}

static PyObject *standin_version_str(PyObject *self)
{
    PyObject *view = ((StandinVersionObject *)self)->view;
    Py_INCREF(view);
    return view;
}

static PyMemberDef standin_version_members[] = {
    {"major", T_INT, offsetof(StandinVersionObject, major), READONLY, NULL},
    {"minor", T_INT, offsetof(StandinVersionObject, minor), READONLY, NULL},
    {"patch", T_INT, offsetof(StandinVersionObject, patch), READONLY, NULL},
    {"sub", T_INT, offsetof(StandinVersionObject, sub), READONLY, NULL},
    {"view", T_OBJECT, offsetof(StandinVersionObject, view), READONLY, NULL},
    {NULL, 0, 0, 0, NULL},
};

static PyTypeObject StandinVersion_Type = {
    PyVarObject_HEAD_INIT(NULL, 0)
    .tp_name = STANDIN_MODULE "._ModuleVersionType",
    .tp_basicsize = sizeof(StandinVersionObject),
    .tp_dealloc = standin_version_dealloc,
    .tp_repr = standin_version_repr,
    .tp_str = standin_version_str,
    .tp_flags = Py_TPFLAGS_DEFAULT,
    .tp_members = standin_version_members,
};

static PyObject *standin_version_new(int32_t major, int32_t minor, int32_t patch, int32_t sub, const char *view)
{
    StandinVersionObject *self;
    PyObject *text = PyUnicode_FromString(view);
    if (!text)
        return NULL;
    self = PyObject_New(StandinVersionObject, &StandinVersion_Type);
    if (!self) {
        Py_DECREF(text);
        return NULL;
    }
    self->major = major;
    self->minor = minor;
    self->patch = patch;
    self->sub = sub;
    self->view = text;
    return (PyObject *)self;
}

/* ---- test controls ------------------------------------------------------- */

/* The value of the setting `key` ("key" alone or "key=value"): 1 when present,
 * with the value (possibly empty) copied into `value`; 0 otherwise. With
 * `nth` > 0 the nth later occurrence is looked up (for repeated settings). */
static int standin_setting(const char *key, char *value, size_t value_size, int nth)
{
    const char *env = getenv(STANDIN_ENV);
    size_t key_len = strlen(key);
    while (env && *env) {
        const char *end = strchr(env, ',');
        size_t len = end ? (size_t)(end - env) : strlen(env);
        while (len > 0 && (*env == ' ' || *env == '\t')) {
            ++env;
            --len;
        }
        while (len > 0 && (env[len - 1] == ' ' || env[len - 1] == '\t'))
            --len;
        if (len >= key_len && strncmp(env, key, key_len) == 0 && (len == key_len || env[key_len] == '=')) {
            if (nth-- == 0) {
                if (value && value_size > 0) {
                    size_t vlen = len > key_len ? len - key_len - 1 : 0;
                    if (vlen >= value_size)
                        vlen = value_size - 1;
                    memcpy(value, env + key_len + (len > key_len ? 1 : 0), vlen);
                    value[vlen] = '\0';
                }
                return 1;
            }
        }
        env = end ? end + 1 : NULL;
    }
    return 0;
}

static int standin_has(const char *key)
{
    return standin_setting(key, NULL, 0, 0);
}

/* 1 when the capsule `full_name` is asked to be left out. */
static int standin_capsule_omitted(const char *full_name)
{
    char value[256];
    int nth;
    for (nth = 0; standin_setting("no_capsule", value, sizeof value, nth); ++nth) {
        if (strcmp(value, full_name) == 0)
            return 1;
    }
    return 0;
}

/* Adds VERSION (or THRESHOLD) from the setting `key` or the default. */
static int standin_add_version(PyObject *module, const char *attr, const char *key, const char *missing_key,
                               const char *not_object_key, const char *default_view)
{
    char view[128];
    int parts[4];
    char tail;
    PyObject *value;

    if (standin_has(missing_key))
        return 0;
    if (standin_has(not_object_key)) {
        sscanf(default_view, "%d.%d.%d.%d", &parts[0], &parts[1], &parts[2], &parts[3]);
        value = Py_BuildValue("(iiii)", parts[0], parts[1], parts[2], parts[3]);
    } else {
        if (!standin_setting(key, view, sizeof view, 0))
            snprintf(view, sizeof view, "%s", default_view);
        if (sscanf(view, "%d.%d.%d.%d%c", &parts[0], &parts[1], &parts[2], &parts[3], &tail) != 4) {
            PyErr_Format(PyExc_ValueError, "%s stand-in: bad %s setting '%s'", STANDIN_MODULE, key, view);
            return -1;
        }
        value = standin_version_new(parts[0], parts[1], parts[2], parts[3], view);
    }
    if (!value)
        return -1;
    if (PyModule_AddObject(module, attr, value) < 0) {
        Py_DECREF(value);
        return -1;
    }
    return 0;
}

/* Common start of every stand-in module init: the fail control, the version
 * type and the two version attributes. Returns the new module or NULL. */
static PyObject *standin_create_module(PyModuleDef *def)
{
    PyObject *module;
    if (standin_has("fail")) {
        PyErr_SetString(PyExc_ImportError, STANDIN_MODULE " stand-in asked to fail");
        return NULL;
    }
    if (PyType_Ready(&StandinVersion_Type) < 0)
        return NULL;
    module = PyModule_Create(def);
    if (!module)
        return NULL;
    Py_INCREF(&StandinVersion_Type);
    if (PyModule_AddObject(module, "_ModuleVersionType", (PyObject *)&StandinVersion_Type) < 0) {
        Py_DECREF(&StandinVersion_Type);
        Py_DECREF(module);
        return NULL;
    }
    if (standin_add_version(module, "VERSION", "version", "no_version", "version_not_object", "23.5.0.0") < 0 ||
        standin_add_version(module, "_BACKWARD_COMPATIBILITY_THRESHOLD", "threshold", "no_threshold",
                            "threshold_not_object", "22.6.0.0") < 0) {
        Py_DECREF(module);
        return NULL;
    }
    return module;
}

/* Adds the capsule `full_name` (STANDIN_MODULE "." attr) holding `table`,
 * unless the controls leave it out. */
__attribute__((unused)) static int standin_add_capsule(PyObject *module, const char *attr, const char *full_name, void *table)
{
    PyObject *capsule;
    if (standin_capsule_omitted(full_name))
        return 0;
    capsule = PyCapsule_New(table, full_name, NULL);
    if (!capsule)
        return -1;
    if (PyModule_AddObject(module, attr, capsule) < 0) {
        Py_DECREF(capsule);
        return -1;
    }
    return 0;
}

#endif
