// The raw-io callbacks (static callback table, sub-table 8): .NET uses a
// Python binary stream, handed over as a Stream argument of handle kind 2,
// as a .NET Stream through these functions.
//
// The first argument is the Python stream (borrowed), which each callback
// holds for its length: when Python code run meanwhile has dropped every
// other reference, the callback fails with RuntimeError "the stream was
// released while .NET was using it" (close, which has no status, only holds
// it), so that .NET does not use a freed stream. Buffers reach Python
// as memoryviews over `_ShlBufferView` objects lent for the one call: the
// views hold a copy in memory of Python's own (the data to write, or the
// block that readinto fills and that is then copied to .NET), so nothing a
// stream keeps can reach .NET's memory after the call; a stream that keeps
// a buffer over one fails the call with BufferError. A status of -1
// (-2 for readbyte) comes with a Python error set, which stays pending for
// the binding that called into .NET; -3 (closed) and -2 (not seekable) of
// the length callback come without one. None of them raises across the
// boundary or throws a C++ exception.
#pragma once

#include <Python.h>

#include <cstdint>

extern "C" {
// Writes all `count` bytes (calling "write" again after a short write);
// `count` on success; -1 on error, a write that accepts nothing (None or 0)
// included.
int32_t fn_clbk_rawio_write(PyObject* stream, const void* data, int32_t count);
int32_t fn_clbk_rawio_write_byte(PyObject* stream, uint8_t value);
// "readinto" over the buffer: the count read (0 at the end of the stream);
// -1 on error, a readinto that answers None (no data available) included.
int32_t fn_clbk_rawio_read(PyObject* stream, void* buffer, int32_t size);
// The byte (0 to 255); -1 at the end of the stream; -2 on error.
int32_t fn_clbk_rawio_readbyte(PyObject* stream);
int64_t fn_clbk_rawio_seek(PyObject* stream, int64_t offset, int32_t origin);
int32_t fn_clbk_rawio_flush(PyObject* stream);
// Never fails: a failure of "close" is reported as unraisable; a Python
// error pending on entry is kept.
void fn_clbk_rawio_close(PyObject* stream);
// 1 or 0 (0 also for a closed stream); -1 on error.
int32_t fn_clbk_rawio_readable(PyObject* stream);
int32_t fn_clbk_rawio_writable(PyObject* stream);
int32_t fn_clbk_rawio_seekable(PyObject* stream);
int64_t fn_clbk_rawio_tell(PyObject* stream);
// The length, the position kept; -3 closed, -2 not seekable, -1 error.
int64_t fn_clbk_rawio_length(PyObject* stream);
}

// The closed test: 1 closed, 0 open, -1 with TypeError "An error occurred
// while checking if the stream is closed" (chained) set.
int fn_rawio_is_closed(PyObject* stream);
