// .NET streams in Python and Python streams in .NET.
//
// A .NET Stream result is wrapped in `_StreamWrapper`, which offers the
// Python binary io interface over the entries of the interop class
// "Kavrin.WrpGen.Interop.SiApiStream". A Python binary stream passed where
// .NET expects a Stream travels as the Python object itself (handle kind 2)
// and .NET drives it through the raw-io callbacks (interop/rawio_callbacks.h).
#pragma once

#include <Python.h>

#include <cstdint>
#include <string>

#include "host/host_classes.h"
#include "host/interop_abi.h"
#include "interop/clr_object.h"
#include "interop/host_state.h"

// "kavrin.email._wrpgen._interop._StreamWrapper": filled when the module is
// loaded, readied by the module that adds it (PyShModule_AddType).
extern PyTypeObject PyShStreamWrapper_Type;

// The instance layout: the wrapper header and the closed flag (0 open,
// 1 closed). The flag never returns to 0.
struct PyClrStreamObject {
    PyClrObject base;
    int32_t closed;
};

// Kavrin.WrpGen.Interop.SiApiStream: a process-wide host bound on first use.
class PyHost_ph_Stream : public ProtocolHost<PyHost_ph_Stream, 16> {
public:
    static const char kClassName[];
    static const char* const kEntryNames[16];

    // The singleton; may throw (std::bad_alloc) when it is first made.

    int32_t can_read(ClrHandle stream) const;
    int32_t can_seek(ClrHandle stream) const;
    int32_t can_write(ClrHandle stream) const;
    int64_t length(ClrHandle stream) const;
    int64_t position(ClrHandle stream) const;
    void close(ClrHandle stream) const;
    void flush(ClrHandle stream) const;
    // Bytes read (0 at the end of the stream).
    int32_t read(ClrHandle stream, void* buffer, int32_t count) const;
    // origin: 0 begin, 1 current, 2 end; the new position.
    int64_t seek(ClrHandle stream, int64_t offset, int32_t origin) const;
    // flag 1: truncate at the current position (length ignored); the resulting length.
    int64_t set_length(ClrHandle stream, int32_t flag, int64_t length) const;
    void write(ClrHandle stream, const void* buffer, int32_t count) const;
    int32_t btp_IsAssignable(ClrHandle src) const;
    int32_t btp_TypeOf(ClrHandle* out) const;
    int32_t btp_CastTo(const VariantArg* src, ClrHandle* out) const;
    int32_t btp_ReInterpretObj(ClrHandle src, ClrHandle* out) const;
    int32_t btp_CastAs(const VariantArg* src, ClrHandle* out) const;

private:
    friend ProtocolHost;
    PyHost_ph_Stream() = default;
};

// The validity state of the stream protocol, computed once (the host made
// and bound on the first call). Never throws: a failure to make the host is
// recorded as the state's message.
const PyHostState& wrpPye_uafn_stream_get_aggregate_host_state();
// True when the stream protocol is unusable; the message is copied into
// `message` when it is not null.
bool wrpPye_bltp_stream_is_not_valid(std::string* message);

// The validity test of the cast methods and of object creation: true with
// TypeError set when the protocol is unusable.
bool wrpPye_stream_invalid();

// Sets the closed flag of a new wrapper to 0.
void wrpPye_init_fields_stream(PyObject* self);

// The Stream argument converter ("O&", `out` is a VariantArg*):
//   None                          kind 0, null handle
//   a _StreamWrapper              kind 0, its handle
//   a .NET reference wrapper that .NET reports assignable to Stream: kind 0, its handle
//   an io.RawIOBase, io.BufferedIOBase or kavrin.quillon.BytesAsStream:
//                                 kind 2, the object itself (borrowed for the call)
// anything else: TypeError "can't build Stream from '<type>'". 1, or 0 with
// an error set.
int wrpPye_conv_py_to_clr_stream(PyObject* obj, void* out);
