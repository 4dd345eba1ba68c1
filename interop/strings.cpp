/*
 * Describes a Python str to .NET by pointer, width and length, and converts single characters
 * through UTF-16. The whole-string converters make no copy: their record points into the str,
 * which must stay alive while the record is used. The character reader and the collection callback
 * instead encode into a bytes object that starts with a two-byte mark. The last lines enter three
 * of the functions in the callback tables.
 */
#include "interop/strings.h"

#include <climits>
#include <cstring>

#include "interop/static_callbacks.h"
#include "interop/string_builders.h"

int fn_conv_py_string_to_clr_string_value(PyObject* str, PyStringArg* arg)
{
#if PY_VERSION_HEX < 0x030C0000
    // Before Python 3.12 a str may still lack its canonical form, and kind, length and data can be
    // read only once it is ready. Whatever error the call raises is replaced by the TypeError
    // below.
    if (PyUnicode_READY(str) < 0) {
        PyErr_Clear();
        PyErr_SetString(PyExc_TypeError, "unicode object is not ready");
        return 0;
    }
#endif
    const int kind = PyUnicode_KIND(str);
    if (kind != PyUnicode_1BYTE_KIND && kind != PyUnicode_2BYTE_KIND && kind != PyUnicode_4BYTE_KIND) {
        PyErr_Format(PyExc_TypeError, "unknown unicode encoding '%i'", kind);
        return 0;
    }
    const Py_ssize_t length = PyUnicode_GET_LENGTH(str);
    // .NET takes a 32-bit length; a longer text is refused, never cut.
    if (length > INT32_MAX) {
        PyErr_SetString(PyExc_OverflowError, "string is too long");
        return 0;
    }
    arg->length = static_cast<int32_t>(length);
    // The kind constants are 1, 2 and 4, the bytes per code point, so the kind serves as the
    // width. "a€" gives length 2 and width 2.
    arg->width = kind;
    // PyUnicode_DATA picks the inline data of compact strings or the separate
    // block of a non-compact one (instances of str subclasses).
    arg->data = PyUnicode_DATA(str);
    return 1;
}

// Length -1 stands for None; an empty str has length 0 and a non-null data pointer, so the two
// stay distinct.
static void set_null_string(PyStringArg* arg)
{
    arg->length = -1;
    arg->width = 0;
    arg->data = nullptr;
}

int fn_conv_py_string_to_clr_string(PyObject* obj, PyStringArg* arg)
{
    if (obj == Py_None) {
        set_null_string(arg);
        return 1;
    }
    if (!PyUnicode_Check(obj)) {
        PyErr_Format(PyExc_TypeError, "can't build String from '%s'", Py_TYPE(obj)->tp_name);
        return 0;
    }
    return fn_conv_py_string_to_clr_string_value(obj, arg);
}

int fn_read_py_string(PyObject* str, PyStringArg* arg) { return fn_conv_py_string_to_clr_string_value(str, arg); }

int fn_conv_py_strorpath_to_clr_string(PyObject* obj, PyEphStrArg* arg)
{
    // Drops the temporary of an earlier use, so `temp` must be null or an owned reference on
    // entry. It stays null on each path that does not store a newly decoded str.
    Py_CLEAR(arg->temp);
    if (obj == Py_None) {
        set_null_string(&arg->arg);
        return 1;
    }
    if (PyUnicode_Check(obj)) return fn_conv_py_string_to_clr_string_value(obj, &arg->arg);

    PyObject* decoded = nullptr;
    if (!PyUnicode_FSDecoder(obj, &decoded)) return 0;  // the decoder's own error
    if (!fn_conv_py_string_to_clr_string_value(decoded, &arg->arg)) {
        Py_DECREF(decoded);
        set_null_string(&arg->arg);
        return 0;
    }
    // The record points into `decoded`, so the reference passes to `arg` instead of being released
    // here; dropping it now could free the text before .NET reads it.
    arg->temp = decoded;
    return 1;
}

// The UTF-16 form of a str (byte-order mark first), or NULL with the error
// set. Unpaired surrogates pass as the code units they are, as .NET holds them.
static PyObject* encode_utf16(PyObject* obj)
{
    if (!PyUnicode_Check(obj)) {
        PyErr_Format(PyExc_TypeError, "can't build Char from '%s'", Py_TYPE(obj)->tp_name);
        return nullptr;
    }
    return PyUnicode_AsEncodedString(obj, "utf-16", "surrogatepass");
}

// The size of the encoded text decides: "A" takes 2 + 2 = 4 bytes and passes, while "" takes 2 and
// U+1F600 takes 2 + 4 = 6, so both are refused.
int fn_conv_py_string_to_clr_char(PyObject* obj, uint16_t* out)
{
    PyObject* encoded = encode_utf16(obj);
    if (!encoded) return 0;
    // the mark and exactly one code unit
    if (PyBytes_GET_SIZE(encoded) != 4) {
        Py_DECREF(encoded);
        PyErr_SetString(PyExc_TypeError, "string must contain one UTF-16 code unit");
        return 0;
    }
    const unsigned char* p = reinterpret_cast<const unsigned char*>(PyBytes_AS_STRING(encoded)) + 2;
    uint16_t unit;
    memcpy(&unit, p, sizeof unit);  // native order, as the encoder wrote it
    Py_DECREF(encoded);
    *out = unit;
    return 1;
}

PyObject* fn_conv_clr_char_to_py_string(uint16_t code_unit)
{
    const char16_t unit = static_cast<char16_t>(code_unit);
    return fn_conv_clr_string_to_py_string(&unit, 1);
}

PyObject* fn_write_py_char(uint16_t code_unit) { return fn_conv_clr_char_to_py_string(code_unit); }

int32_t fn_clbk_ucol_get_unicode_bytes(PyObject* str, PyObject** bytes_out, int32_t* count, const void** data)
{
    *bytes_out = nullptr;
    *count = 0;
    *data = nullptr;
    PyObject* encoded = encode_utf16(str);
    if (!encoded) return 0;
    // Leaves out the mark and counts two bytes per unit: "ab" encodes to 6 bytes, giving 2. The
    // count can exceed len(str), as a character above U+FFFF takes two units.
    const Py_ssize_t units = (PyBytes_GET_SIZE(encoded) - 2) / 2;
    if (units > INT32_MAX) {
        Py_DECREF(encoded);
        PyErr_SetString(PyExc_OverflowError, "string is too long");
        return 0;
    }
    *bytes_out = encoded;
    *count = static_cast<int32_t>(units);
    *data = PyBytes_AS_STRING(encoded) + 2;
    return 1;
}

KAVRIN_STATIC_CALLBACK(m_py_read_callbacks, 0, fn_read_py_string);
KAVRIN_STATIC_CALLBACK(m_py_write_callbacks, 13, fn_write_py_char);
KAVRIN_STATIC_CALLBACK(m_py_ucol_callbacks, 10, fn_clbk_ucol_get_unicode_bytes);
