// The IList and ICollection instantiations of the bound element types: the
// shared pieces of the runtime templates, then the generated tables
// (build/generated/generic_lists.gen.inc: one PyGnIList / PyGnICol per
// instantiation, its named functions, validity states, converters and type
// objects).
#include "generic/ilist.h"


#include "generic_hosts.gen.h"
#include "generic_lists.gen.h"
#include "interop/clr_object.h"
#include "interop/object_values.h"

namespace {

int refuse_ilist(PyObject* obj) {
    PyErr_Format(PyExc_TypeError, "can't build IList value from '%s'", Py_TYPE(obj)->tp_name);
    return 0;
}

}  // namespace

int PyGn_ConvertIList(PyObject* obj, VariantArg* out, PyTypeObject* typed, bool (*invalid)(),
                      int32_t (*is_assignable)(const VariantArg*)) {
    if (obj == Py_None) {
        out->kind = kHandleRefObject;
        out->value = nullptr;
        return 1;
    }
    if (typed && Py_TYPE(obj) == typed) {
        out->kind = kHandleRefObject;
        out->value = fn_clr_object_handle(obj);
        return 1;
    }
    int kind = 0;
    if (typed && fn_is_this_module_clr_instance(obj, &kind) && fn_contains_additional_ifc_markattr(obj, typed)) {
        out->kind = kind == 1 ? kHandleStruct : kHandleRefObject;
        out->value = fn_clr_object_handle(obj);
        return 1;
    }
    if (fn_is_clr_wrapper(obj, &kind)) {
        VariantArg candidate = {kind == 1 ? kHandleStruct : kHandleRefObject, fn_clr_object_handle(obj)};
        if (invalid()) return 0;
        const int32_t assignable = is_assignable(&candidate);
        if (PyErr_Occurred()) return 0;
        if (!assignable) return refuse_ilist(obj);
        *out = candidate;
        return 1;
    }
    if (PyList_Check(obj)) {
        out->kind = kHandlePyDriven;
        out->value = obj;
        return 1;
    }
    if (PyShList_IsSizedSequence(obj)) {
        out->kind = kHandlePySequence;
        out->value = obj;
        return 1;
    }
    return refuse_ilist(obj);
}

void PyGn_InitWrapperType(PyTypeObject* type, const char* name, newfunc tp_new, PyMethodDef* methods,
                          PyGetSetDef* getset, PySequenceMethods* sequence, PyMappingMethods* mapping,
                          getiterfunc iter) {
    ClrWrapperTypeSpec spec;
    spec.name = name;
    spec.str_slot = false;
    spec.methods = methods;
    spec.getset = getset;
    spec.tp_new = tp_new;
    fn_init_clr_wrapper_type(type, spec);
    type->tp_iter = iter;
    type->tp_as_sequence = sequence;
    type->tp_as_mapping = mapping;
}

#include "generic_lists.gen.inc"
