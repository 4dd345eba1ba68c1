/*
 * Holds the process-wide Python strings used as attribute, type and module names, and fills them
 * in from one table. Each variable starts null; the table pairs its address with its text, and a
 * single pass stores an interned string through that address. A new name takes three matching
 * edits: the extern in the header, the definition here and a table row. Without the row the
 * variable stays null and no error tells of it.
 */
#include "interop/identifiers.h"

PyObject* PyWrpIdStr_Empty = nullptr;
PyObject* PyWrpIdRawIo_Write = nullptr;
PyObject* PyWrpIdRawIo_ReadInto = nullptr;
PyObject* PyWrpIdRawIo_Seek = nullptr;
PyObject* PyWrpIdRawIo_Flush = nullptr;
PyObject* PyWrpIdRawIo_Close = nullptr;
PyObject* PyWrpIdRawIo_Closed = nullptr;
PyObject* PyWrpIdRawIo_Readable = nullptr;
PyObject* PyWrpIdRawIo_Writable = nullptr;
PyObject* PyWrpIdRawIo_Seekable = nullptr;
PyObject* PyWrpIdRawIo_Tell = nullptr;
PyObject* PyWrpIdMemoryView_Release = nullptr;
// The host, castable, additional and implicit marker names can also be made on demand by
// interop/markers.cpp, which stores into these same variables while they are null. Their texts are
// repeated there, so a change in the table must be made in both places.
PyObject* PyWrpIdMarkattr_KavrinClrHost = nullptr;
PyObject* PyWrpIdMarkattr_KavrinClrCastableObj = nullptr;
PyObject* PyWrpIdMarkattr_ExternalAncestor = nullptr;
PyObject* PyWrpIdMarkattr_AdditionalInterfaces = nullptr;
PyObject* PyWrpIdMarkattr_ImplicitInterfaces = nullptr;
// "EnumType" is only an alias, present since Python 3.11; the enumeration test in
// interop/numbers.cpp looks up "EnumMeta" through a string of its own.
PyObject* PyWrpIdTypeName_EnumType = nullptr;
PyObject* PyWrpIdTypeName_IntEnum = nullptr;
PyObject* PyWrpIdTypeName_IntFlag = nullptr;
PyObject* PyWrpIdTypeName_Uuid = nullptr;
PyObject* PyWrpIdUuid_BytesLe = nullptr;
PyObject* PyWrpIdTypeName_Decimal = nullptr;
PyObject* PyWrpIdTypeName_DecimalTuple = nullptr;
PyObject* PyWrpIdDecimal_Exponent = nullptr;
PyObject* PyWrpIdDecimal_Sign = nullptr;
PyObject* PyWrpIdDecimal_Digits = nullptr;
PyObject* PyWrpIdDecimal_AsTuple = nullptr;
PyObject* PyWrpIdTypeName_RawIOBase = nullptr;
PyObject* PyWrpIdTypeName_BufferedIOBase = nullptr;
PyObject* PyWrpIdTypeName_BytesAsStream = nullptr;
PyObject* PyWrpIdModule_Io = nullptr;
PyObject* PyWrpIdModule_Quillon = nullptr;
PyObject* PyWrpIdModule_Uuid = nullptr;
PyObject* PyWrpIdModule_Enum = nullptr;
PyObject* PyWrpIdTypeName_Flag = nullptr;
PyObject* PyWrpIdTypeName_DateTime = nullptr;
PyObject* PyWrpIdTypeName_TimeZone = nullptr;
PyObject* PyWrpIdDateTime_Tzinfo = nullptr;
PyObject* PyWrpIdDateTime_UtcOffset = nullptr;
PyObject* PyWrpIdDateTime_Utc = nullptr;
PyObject* PyWrpIdList_Extend = nullptr;
PyObject* PyWrpIdList_Pop = nullptr;
PyObject* PyWrpIdList_Clear = nullptr;
PyObject* PyWrpIdList_Remove = nullptr;
PyObject* PyWrpIdList_Index = nullptr;
PyObject* PyWrpIdTraceBack_FormatException = nullptr;
PyObject* PyWrpIdTraceBack_FormatExceptionOnly = nullptr;
PyObject* PyWrpIdTraceBack_FormatExceptionWarning = nullptr;
PyObject* PyWrpIdTraceBack_Unknown = nullptr;
PyObject* PyWrpIdType_Qualname = nullptr;
PyObject* PyWrpIdOwn_Version = nullptr;
PyObject* PyWrpIdOwn_BackwardCompatibilityThreshold = nullptr;
PyObject* PyWrpIdTypeName_PurePath = nullptr;

namespace {

// Ties a variable to its text. The slot is the variable's address because the variable is still
// null when the table is built and is written later.
struct IdentifierEntry {
    PyObject** slot;
    const char* text;
};

// The loop doesn't depend on the order of the rows, as each carries its own address. A misspelt
// text is interned like any other and shows up only when a lookup by that name fails.
const IdentifierEntry kIdentifiers[] = {
    {&PyWrpIdStr_Empty, ""},
    {&PyWrpIdRawIo_Write, "write"},
    {&PyWrpIdRawIo_ReadInto, "readinto"},
    {&PyWrpIdRawIo_Seek, "seek"},
    {&PyWrpIdRawIo_Flush, "flush"},
    {&PyWrpIdRawIo_Close, "close"},
    {&PyWrpIdRawIo_Closed, "closed"},
    {&PyWrpIdRawIo_Readable, "readable"},
    {&PyWrpIdRawIo_Writable, "writable"},
    {&PyWrpIdRawIo_Seekable, "seekable"},
    {&PyWrpIdRawIo_Tell, "tell"},
    {&PyWrpIdMemoryView_Release, "release"},
    {&PyWrpIdMarkattr_KavrinClrHost, "_kavrin_clr_host"},
    {&PyWrpIdMarkattr_KavrinClrCastableObj, "_kavrin_clr_castable_obj"},
    {&PyWrpIdMarkattr_ExternalAncestor, "_external_ancestor"},
    {&PyWrpIdMarkattr_AdditionalInterfaces, "_additional_interfaces"},
    {&PyWrpIdMarkattr_ImplicitInterfaces, "_implicit_interfaces"},
    {&PyWrpIdTypeName_EnumType, "EnumType"},
    {&PyWrpIdTypeName_IntEnum, "IntEnum"},
    {&PyWrpIdTypeName_IntFlag, "IntFlag"},
    {&PyWrpIdTypeName_Uuid, "UUID"},
    {&PyWrpIdUuid_BytesLe, "bytes_le"},
    {&PyWrpIdTypeName_Decimal, "Decimal"},
    {&PyWrpIdTypeName_DecimalTuple, "DecimalTuple"},
    {&PyWrpIdDecimal_Exponent, "exponent"},
    {&PyWrpIdDecimal_Sign, "sign"},
    {&PyWrpIdDecimal_Digits, "digits"},
    {&PyWrpIdDecimal_AsTuple, "as_tuple"},
    {&PyWrpIdTypeName_RawIOBase, "RawIOBase"},
    {&PyWrpIdTypeName_BufferedIOBase, "BufferedIOBase"},
    {&PyWrpIdTypeName_BytesAsStream, "BytesAsStream"},
    {&PyWrpIdModule_Io, "io"},
    {&PyWrpIdModule_Quillon, "kavrin.quillon"},
    {&PyWrpIdModule_Uuid, "uuid"},
    {&PyWrpIdModule_Enum, "enum"},
    {&PyWrpIdTypeName_Flag, "Flag"},
    {&PyWrpIdTypeName_DateTime, "datetime"},
    {&PyWrpIdTypeName_TimeZone, "timezone"},
    {&PyWrpIdDateTime_Tzinfo, "tzinfo"},
    {&PyWrpIdDateTime_UtcOffset, "utcoffset"},
    {&PyWrpIdDateTime_Utc, "utc"},
    {&PyWrpIdList_Extend, "extend"},
    {&PyWrpIdList_Pop, "pop"},
    {&PyWrpIdList_Clear, "clear"},
    {&PyWrpIdList_Remove, "remove"},
    {&PyWrpIdList_Index, "index"},
    {&PyWrpIdTraceBack_FormatException, "format_exception"},
    {&PyWrpIdTraceBack_FormatExceptionOnly, "format_exception_only"},
    {&PyWrpIdTraceBack_FormatExceptionWarning, "FormatCallbackException"},
    {&PyWrpIdTraceBack_Unknown, "<unknown>"},
    {&PyWrpIdType_Qualname, "__qualname__"},
    {&PyWrpIdOwn_Version, "VERSION"},
    {&PyWrpIdOwn_BackwardCompatibilityThreshold, "_BACKWARD_COMPATIBILITY_THRESHOLD"},
    {&PyWrpIdTypeName_PurePath, "PurePath"},
};

}  // namespace

// Creates Python objects, so the interpreter must be running and the GIL held. The variables own
// the resulting references and nothing here releases them, so users can treat them as borrowed.
void fn_intern_identifiers()
{
    for (const IdentifierEntry& entry : kIdentifiers) {
        // Keeps a string made by an earlier call or by marker_name in interop/markers.cpp;
        // overwriting it would leak that reference. A slot whose intern failed is still null, so a
        // further call tries it again.
        if (*entry.slot) continue;
        *entry.slot = PyUnicode_InternFromString(entry.text);
        // Outcome not tested: a missing identifier is noticed where it is used.
        if (!*entry.slot) PyErr_Clear();
    }
}
