// The generic array, List<T> and read-only collection instantiations of the
// bound element types: the generated tables over the runtime templates.
#include "generic_arrays.gen.inc"
