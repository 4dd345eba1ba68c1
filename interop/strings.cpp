#include "interop/strings.h"

#include <climits>

int fn_conv_py_string_to_clr_string_value(PyObject* str, PyStringArg* arg)
{
#if PY_VERSION_HEX < 0x030C0000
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
    arg->width = kind;
    // PyUnicode_DATA picks the inline data of compact strings or the separate
    // block of a non-compact one.
    arg->data = PyUnicode_DATA(str);
    return 1;
}
