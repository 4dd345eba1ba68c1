// The static callback tables handed to .NET at the host start: nine
// sub-tables addressed by position, followed by a null pointer.
#pragma once

// Entry counts of the sub-tables, in table order.
enum : int {
    kPyReadCallbacks = 11,
    kPyWriteCallbacks = 14,
    kPyBufferCallbacks = 4,
    kPyTpoApiCallbacks = 1,
    kPyIterCallbacks = 1,
    kPyUcolCallbacks = 11,
    kPyOlistCallbacks = 11,
    kPyOseqCallbacks = 3,
    kPyRawioCallbacks = 12,
};

extern void* m_py_read_callbacks[kPyReadCallbacks];
extern void* m_py_write_callbacks[kPyWriteCallbacks];
extern void* m_py_buffer_callbacks[kPyBufferCallbacks];
extern void* m_py_tpo_api_callbacks[kPyTpoApiCallbacks];
extern void* m_py_iter_callbacks[kPyIterCallbacks];
extern void* m_py_ucol_callbacks[kPyUcolCallbacks];
extern void* m_py_olist_callbacks[kPyOlistCallbacks];
extern void* m_py_oseq_callbacks[kPyOseqCallbacks];
extern void* m_py_rawio_callbacks[kPyRawioCallbacks];

// The table of the nine sub-tables (ten pointers, the last null).
void* const* get_all_py_wrapper_callbacks();

// Puts `function` at `position` of a sub-table when the module is loaded:
//   KAVRIN_STATIC_CALLBACK(m_py_read_callbacks, 1, fn_read_py_bool);
// Each file that implements callbacks places its own; the sub-tables are
// zero-initialised arrays, so the order of these initialisers does not matter.
struct StaticCallbackPlacement {
    StaticCallbackPlacement(void** table, int position, void* function) { table[position] = function; }
};
#define KAVRIN_STATIC_CALLBACK_CAT2(a, b) a##b
#define KAVRIN_STATIC_CALLBACK_CAT(a, b) KAVRIN_STATIC_CALLBACK_CAT2(a, b)
#define KAVRIN_STATIC_CALLBACK(table, position, function)                                              \
    static StaticCallbackPlacement KAVRIN_STATIC_CALLBACK_CAT(kavrin_static_callback_, __LINE__)( \
        table, position, reinterpret_cast<void*>(&function))
