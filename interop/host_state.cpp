#include "interop/host_state.h"

#include "interop/errors.h"

void PyHostState::set_invalid(const std::string& text, bool referenced) {
    invalid = true;
    referenced_invalid = referenced;
    message = text;
}

bool PyHostState::check_and_raise() const {
    if (!invalid) return false;
    PyErr_SetString(PyExc_TypeError, message.c_str());
    if (referenced_invalid) PyShlErr_ChainFormat(PyExc_TypeError, "one or more refereced type is not initialized");
    return true;
}
