// Identifiers interned once at start-up and kept for the life of the process.
#pragma once

#include <Python.h>

extern PyObject* PyWrpIdStr_Empty;

extern PyObject* PyWrpIdRawIo_Write;
extern PyObject* PyWrpIdRawIo_ReadInto;
extern PyObject* PyWrpIdRawIo_Seek;
extern PyObject* PyWrpIdRawIo_Flush;
extern PyObject* PyWrpIdRawIo_Close;
extern PyObject* PyWrpIdRawIo_Closed;
extern PyObject* PyWrpIdRawIo_Readable;
extern PyObject* PyWrpIdRawIo_Writable;
extern PyObject* PyWrpIdRawIo_Seekable;
extern PyObject* PyWrpIdRawIo_Tell;
extern PyObject* PyWrpIdMemoryView_Release;

extern PyObject* PyWrpIdMarkattr_KavrinClrHost;
extern PyObject* PyWrpIdMarkattr_KavrinClrCastableObj;
extern PyObject* PyWrpIdMarkattr_ExternalAncestor;
extern PyObject* PyWrpIdMarkattr_AdditionalInterfaces;
extern PyObject* PyWrpIdMarkattr_ImplicitInterfaces;

extern PyObject* PyWrpIdTypeName_EnumType;
extern PyObject* PyWrpIdTypeName_IntEnum;
extern PyObject* PyWrpIdTypeName_IntFlag;

extern PyObject* PyWrpIdTypeName_Uuid;
extern PyObject* PyWrpIdUuid_BytesLe;

extern PyObject* PyWrpIdTypeName_Decimal;
extern PyObject* PyWrpIdTypeName_DecimalTuple;
extern PyObject* PyWrpIdDecimal_Exponent;
extern PyObject* PyWrpIdDecimal_Sign;
extern PyObject* PyWrpIdDecimal_Digits;
extern PyObject* PyWrpIdDecimal_AsTuple;

extern PyObject* PyWrpIdTypeName_RawIOBase;
extern PyObject* PyWrpIdTypeName_BufferedIOBase;
extern PyObject* PyWrpIdTypeName_BytesAsStream;
extern PyObject* PyWrpIdModule_Io;       // "io"
extern PyObject* PyWrpIdModule_Quillon;  // "kavrin.quillon"
extern PyObject* PyWrpIdModule_Uuid;     // "uuid"
extern PyObject* PyWrpIdModule_Enum;     // "enum"
extern PyObject* PyWrpIdTypeName_Flag;   // "Flag"

extern PyObject* PyWrpIdTypeName_DateTime;
extern PyObject* PyWrpIdTypeName_TimeZone;
extern PyObject* PyWrpIdDateTime_Tzinfo;
extern PyObject* PyWrpIdDateTime_UtcOffset;
extern PyObject* PyWrpIdDateTime_Utc;

extern PyObject* PyWrpIdList_Extend;
extern PyObject* PyWrpIdList_Pop;
extern PyObject* PyWrpIdList_Clear;
extern PyObject* PyWrpIdList_Remove;
extern PyObject* PyWrpIdList_Index;

extern PyObject* PyWrpIdTraceBack_FormatException;
extern PyObject* PyWrpIdTraceBack_FormatExceptionOnly;
extern PyObject* PyWrpIdTraceBack_FormatExceptionWarning;
extern PyObject* PyWrpIdTraceBack_Unknown;

extern PyObject* PyWrpIdType_Qualname;

extern PyObject* PyWrpIdOwn_Version;
extern PyObject* PyWrpIdOwn_BackwardCompatibilityThreshold;

extern PyObject* PyWrpIdTypeName_PurePath;

// Interns every identifier above. Idempotent: a second call keeps the
// strings already made. Results are not tested (a failed intern leaves the
// variable null and the error pending is cleared).
void fn_intern_identifiers();
