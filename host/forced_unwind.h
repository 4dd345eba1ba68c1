// Threads ended by forced unwinding.
//
// CPython ends a thread that asks for the interpreter lock once finalisation
// has begun (a daemon thread still running at exit) with pthread_exit, which
// unwinds the thread's stack through every C++ frame on it, a call into .NET
// included, by throwing abi::__forced_unwind. A handler that catches it must
// rethrow it: glibc aborts the process when the unwinding is ended ("FATAL:
// exception not rethrown"). So every catch-all is written with
// KAVRIN_CATCH_ALL, which lets it through first:
//
//     try {
//         ...
//     } KAVRIN_CATCH_ALL {
//         ...
//     }
//
// Typed handlers may come before it (`} catch (const std::exception& e) {
// ... } KAVRIN_CATCH_ALL {`); inside its block `throw;` and
// std::current_exception() see the exception caught.
#pragma once

#include <cxxabi.h>

#define KAVRIN_CATCH_ALL            \
    catch (abi::__forced_unwind&) { \
        throw;                      \
    }                               \
    catch (...)
