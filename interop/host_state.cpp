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

PyHostState fn_make_host_state(bool own_not_valid, const std::string& own_message, const PyHostNotValidFn* refs,
                               size_t count) {
    PyHostState state;
    if (own_not_valid) {
        state.set_invalid(own_message, false);
        return state;
    }
    for (size_t i = 0; i < count; ++i) {
        std::string message;
        if (refs[i] && refs[i](message)) {
            state.set_invalid(message, true);
            break;
        }
    }
    return state;
}
