// The fixture's child module kavrin._probe.binding.shapes, generated from
// tests/probe/shapes/shapes.toml: its initialiser is called by the fixture
// module's (tests/probe/probe_binding.cpp).
#include "tests/probe/probe.h"

#include "bindings/probe_shapes.gen.cpp"
