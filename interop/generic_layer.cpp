#include "interop/generic_layer.h"

namespace {

// Constant-initialised, so a registration during static initialisation
// never runs before it is ready.
PyShGenericLayer registered_layer = {nullptr, nullptr};

}  // namespace

bool fn_register_generic_layer(const PyShGenericLayer& layer) {
    registered_layer = layer;
    return true;
}

const PyShGenericLayer& fn_generic_layer() { return registered_layer; }
