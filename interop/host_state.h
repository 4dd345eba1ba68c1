// The validity state of one wrapper type: computed once, on first use, from
// the host classes and types that the type relies on.
#pragma once

#include <Python.h>

#include <string>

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
