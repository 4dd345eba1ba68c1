// The validity state of one wrapper type: computed once, on first use, from
// the host classes and types that the type relies on.
#pragma once

#include <Python.h>

#include <cstddef>
#include <initializer_list>
#include <string>

#include "interop/errors.h"

struct PyHostState {
    bool invalid = false;             // the type cannot be used
    bool referenced_invalid = false;  // the cause lies in a host or type that this type uses
    std::string message;              // the text to raise

    // Marks the state unusable because of its own host (referenced == false)
    // or of a host or type it uses (referenced == true).
    void set_invalid(const std::string& text, bool referenced);

    // When the state is unusable: raises TypeError with the message and, when
    // the cause is referenced, TypeError "one or more refereced type is not
    // initialized" chained to it; returns true. Returns false otherwise.
    bool check_and_raise() const;
};

// The report of a host or type that a state relies on (the *_is_not_valid
// form): true, with its message copied, when it cannot be used.
typedef bool (*PyHostNotValidFn)(std::string& message);

// Makes a state: the own host first (unusable: its message, not referenced),
// then the reports it relies on, in order (the first unusable one gives the
// message, referenced); null reports are skipped. Throws std::bad_alloc only.
PyHostState fn_make_host_state(bool own_not_valid, const std::string& own_message,
                               const PyHostNotValidFn* refs = nullptr, size_t count = 0);

// The same over `count` references that report(i, message) tells about
// (true, with the message, when reference i cannot be used).
template <class Report>
PyHostState fn_make_host_state(bool own_not_valid, const std::string& own_message, size_t count, Report&& report) {
    PyHostState state;
    if (own_not_valid) {
        state.set_invalid(own_message, false);
        return state;
    }
    for (size_t i = 0; i < count; ++i) {
        std::string message;
        if (report(i, message)) {
            state.set_invalid(message, true);
            break;
        }
    }
    return state;
}

// The same from a host class's singleton (Host::get_instance(), which may
// throw std::bad_alloc) and a list of reports.
template <class Host>
PyHostState fn_make_host_state(std::initializer_list<PyHostNotValidFn> refs = {}) {
    const Host* host = Host::get_instance();
    return fn_make_host_state(host->is_not_valid(), host->error_msg(), refs.begin(), refs.size());
}

// The report of a state (the *_is_not_valid form): true with the message
// copied when unusable.
inline bool fn_report_host_state(const PyHostState& state, std::string& message) {
    if (!state.invalid) return false;
    message = state.message;
    return true;
}

// The validity test of a type: true with TypeError raised when the state
// says unusable. Making the state (once) copies messages; a failure there is
// a Python error.
template <const PyHostState& (*State)()>
bool fn_host_state_invalid() {
    return fn_guarded(true, [] { return State().check_and_raise(); });
}

// Creation through the validity test: then an object with a null handle.
template <bool (*Invalid)()>
PyObject* fn_checked_new(PyTypeObject* type, PyObject* args, PyObject* kwds) {
    if (Invalid()) return nullptr;
    return PyType_GenericNew(type, args, kwds);
}
