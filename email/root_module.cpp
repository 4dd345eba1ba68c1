// The root module kavrin.email: built by the module initialisation scheme
// (interop/binding.h) from the tables that the generator makes of
// email/email.toml, compiled here as part of this source.
#include "email/root_module.h"

#include "bindings/email.gen.cpp"

PyObject* wrpPy_mlit_B48B5666_email() { return PyShBnd_InitModule(wrpPy_mldc_B48B5666_email); }
