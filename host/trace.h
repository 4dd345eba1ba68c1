// Host tracing: switched on by COREHOST_TRACE (> 0), written to standard output.
#pragma once

#if defined(__GNUC__)
#define KAVRIN_PRINTF_FORMAT(fmt, args) __attribute__((format(printf, fmt, args)))
#else
#define KAVRIN_PRINTF_FORMAT(fmt, args)
#endif

namespace trace {

extern bool g_enabled;

// Reads COREHOST_TRACE once it is set; never again once tracing is on.
void initialize();

void info(const char* format, ...) KAVRIN_PRINTF_FORMAT(1, 2);
void verbose(const char* format, ...) KAVRIN_PRINTF_FORMAT(1, 2);

}  // namespace trace
