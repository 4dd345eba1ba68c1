/*
 * Fills in a type's validity state and turns an unusable one into a Python TypeError.
 */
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
    // The chaining call needs a pending error, so the stored message is raised first and becomes
    // the cause.
    if (referenced_invalid) PyShlErr_ChainFormat(PyExc_TypeError, "one or more refereced type is not initialized");
    return true;
}

PyHostState fn_make_host_state(bool own_not_valid, const std::string& own_message, const PyHostNotValidFn* refs,
                               size_t count) {
    // Adapts the array to the template, which does the ordering and the early stop.
    return fn_make_host_state(own_not_valid, own_message, count,
                              [refs](size_t i, std::string& message) { return refs[i] && refs[i](message); });
}
