#include "interop/static_callbacks.h"

// The entries are filled by the converters and protocol callbacks as they
// are added; an entry is addressed by its position, so the counts are fixed.
void* m_py_read_callbacks[kPyReadCallbacks] = {};
void* m_py_write_callbacks[kPyWriteCallbacks] = {};
void* m_py_buffer_callbacks[kPyBufferCallbacks] = {};
void* m_py_tpo_api_callbacks[kPyTpoApiCallbacks] = {};
void* m_py_iter_callbacks[kPyIterCallbacks] = {};
void* m_py_ucol_callbacks[kPyUcolCallbacks] = {};
void* m_py_olist_callbacks[kPyOlistCallbacks] = {};
void* m_py_oseq_callbacks[kPyOseqCallbacks] = {};
void* m_py_rawio_callbacks[kPyRawioCallbacks] = {};

static void* const m_all_py_static_callbacks[10] = {
    m_py_read_callbacks,  m_py_write_callbacks, m_py_buffer_callbacks, m_py_tpo_api_callbacks,
    m_py_iter_callbacks,  m_py_ucol_callbacks,  m_py_olist_callbacks,  m_py_oseq_callbacks,
    m_py_rawio_callbacks, nullptr,
};

void* const* get_all_py_wrapper_callbacks() { return m_all_py_static_callbacks; }
