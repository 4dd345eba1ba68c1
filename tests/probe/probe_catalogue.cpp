// The part of the fixture module kavrin._probe.binding described in
// tests/probe/probe_catalogue.toml (its own generated unit): a static class of
// 2,000 fields, registered by the fixture module's initialiser.
#include "tests/probe/probe.h"

#include "bindings/probe_binding.probe_catalogue.gen.cpp"
