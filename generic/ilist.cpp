// The IList and ICollection instantiations of the bound element types: the
// pieces of their types and converters, then the generated records (build/generated/generic_lists.gen.inc: per
// instantiation its record, named functions, validity states, converters
// and type objects).
#include "generic/ilist.h"

#include "generic_hosts.gen.h"
#include "generic_elements.gen.h"
#include "generic_lists.gen.h"
#include "interop/clr_object.h"
#include "interop/collections.h"
#include "interop/errors.h"
#include "interop/object_values.h"

int PyGn_ConvertIList(PyObject* obj, VariantArg* out, PyTypeObject* typed, bool (*invalid)(),
                      int32_t (*is_assignable)(const VariantArg*)) {
    return fn_conv_py_to_clr_interface_kind(obj, out, typed, invalid, is_assignable, "IList", true);
}

void PyGn_InitWrapperType(PyTypeObject* type, const char* name, newfunc tp_new, PyMethodDef* methods,
                          PyGetSetDef* getset, PySequenceMethods* sequence, PyMappingMethods* mapping,
                          getiterfunc iter) {
    fn_init_collection_wrapper_type(type, name, nullptr, tp_new, methods, getset, sequence, mapping, iter);
}

PyObject* PyGnCol_Copy(const PyGnSeqRecord& r, PyObject* self) { return PyShCol_Repeat(r.ops, self, 1); }
PyObject* PyGnCol_Concat(const PyGnSeqRecord& r, PyObject* self, PyObject* other) {
    return PyShCol_Concat(r.ops, self, other);
}
PyObject* PyGnCol_Repeat(const PyGnSeqRecord& r, PyObject* self, Py_ssize_t n) { return PyShCol_Repeat(r.ops, self, n); }

#include "generic_lists.gen.inc"
