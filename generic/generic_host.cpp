#include "generic/generic_host.h"

#include <exception>

bool GenericHostBase::set_method_ptr(const HostEnvironment& env, const char* name, void** slot) {
    int status = env.try_create_delegate(state_.assembly, interop_class_, name, slot);
    if (status == 0) return true;
    state_.message = missing_method_error_message(state_.assembly, interop_class_, name, status);
    state_.not_valid = true;
    return false;
}

void GenericHostBase::bind() {
    state_.assembly = ExchangeHost::get_instance()->get_assembly_name();
    bind_entries(state_, interop_class_, names_, nullptr, slots_, count_);
}
