// The IList and ICollection instantiations of the bound element types: the
// operations that every instantiation shares, reading its record, then the
// generated records (build/generated/generic_lists.gen.inc: per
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

bool PyGnHost_IsNotValid(PyGnHostFn host_fn, std::string& message) {
    try {
        const GenericHostBase* host = host_fn();
        if (!host->is_not_valid()) return false;
        message = host->error_msg();
        return true;
    } catch (const std::bad_alloc&) {
        message = "out of memory while the generic host was built";
        return true;
    } catch (abi::__forced_unwind&) {
        throw;
    } catch (...) {
        message = "the generic host could not be built";
        return true;
    }
}

namespace {

PyHostState build_state(const PyGnState& cell) {
    PyHostState s;
    std::string message;
    if (PyGnHost_IsNotValid(cell.host, message)) {
        s.set_invalid(message, false);
        return s;
    }
    for (PyGnProbeFn probe : cell.probes) {
        if (!probe) continue;
        std::string m;
        if (probe(m)) {
            s.set_invalid(m, true);
            break;
        }
    }
    return s;
}

}  // namespace

bool PyGn_StateInvalid(PyGnState& cell) {
    try {
        if (!cell.built) {
            cell.state = build_state(cell);
            cell.built = true;
        }
        return cell.state.check_and_raise();
    } catch (abi::__forced_unwind&) {
        throw;
    } catch (...) {
        fn_set_py_error_from_cpp_exception();
        return true;
    }
}

PyObject* PyGn_CheckedNew(PyGnState& state, PyTypeObject* type, PyObject* args, PyObject* kwds) {
    if (PyGn_StateInvalid(state)) return nullptr;
    return PyType_GenericNew(type, args, kwds);
}

int32_t PyGn_IsAssignable(PyGnHostFn host, size_t at, const VariantArg* value) {
    return reinterpret_cast<int32_t (*)(const VariantArg*)>(host()->entry_address(at))(value);
}

int PyGn_ConvertIList(PyObject* obj, VariantArg* out, PyTypeObject* typed, bool (*invalid)(),
                      int32_t (*is_assignable)(const VariantArg*)) {
    return fn_conv_py_to_clr_interface_kind(obj, out, typed, invalid, is_assignable, "IList", true);
}

void PyGn_InitWrapperType(PyTypeObject* type, const char* name, newfunc tp_new, PyMethodDef* methods,
                          PyGetSetDef* getset, PySequenceMethods* sequence, PyMappingMethods* mapping,
                          getiterfunc iter) {
    fn_init_collection_wrapper_type(type, name, nullptr, tp_new, methods, getset, sequence, mapping, iter);
}

// ---- the operations, over a record ---------------------------------------------------------------
namespace {

ClrHandle handle(PyObject* self) { return fn_clr_object_handle(self); }
void* entry(PyGnHostFn host, size_t slot) { return host()->entry_address(slot); }
template <class F>
F entry_as(PyGnHostFn host, size_t slot) {
    return reinterpret_cast<F>(entry(host, slot));
}
int done(int status) { return PyErr_Occurred() ? -1 : status; }

// A status entry that wrote a result slot: the item on 0, the slot left
// unread otherwise (a slot written by a failed entry is released).
int take(int32_t status, PyGnSlot& slot, PyObject** result) {
    if (status != 0) {
        if (PyErr_Occurred()) slot.release();
        return status;
    }
    *result = slot.take();
    return *result ? 0 : -1;
}

// ---- ICollection ----------------------------------------------------------------------------------
struct Col {
    const PyGnColRecord& r;

    Py_ssize_t length(PyObject* self) const { return entry_as<int32_t (*)(ClrHandle)>(r.host, kIColSqLength)(handle(self)); }
    int append(PyObject* self, PyObject* value) const {
        PyGnValue v(*r.element);
        if (!v.convert(value)) return -1;
        PyGn_CallWithValue<void>(entry(r.host, kIColAdd), v, handle(self));
        return done(0);
    }
    int remove(PyObject* self, PyObject* value) const {
        PyGnValue v(*r.element);
        if (!v.convert(value)) return -1;
        const int32_t removed = PyGn_CallWithValue<int32_t>(entry(r.host, kIColRemove), v, handle(self));
        return done(removed != 0);
    }
    int clear(PyObject* self) const {
        entry_as<void (*)(ClrHandle)>(r.host, kIColClear)(handle(self));
        return done(0);
    }
    int contains(PyObject* self, PyObject* value) const {
        PyGnValue v(*r.element);
        if (!v.convert(value)) return -1;
        const int32_t found = PyGn_CallWithValue<int32_t>(entry(r.host, kIColSqContains), v, handle(self));
        return done(found != 0);
    }
    Py_ssize_t count_of(PyObject* self, PyObject* value) const {
        PyGnValue v(*r.element);
        if (!v.convert(value)) return -1;
        const int32_t n = PyGn_CallWithValue<int32_t>(entry(r.host, kIColCountOf), v, handle(self));
        return PyErr_Occurred() ? -1 : n;
    }
    int extend_clr(PyObject* self, VariantArg* other) const {
        return entry_as<int32_t (*)(ClrHandle, VariantArg*)>(r.host, kIColSqInplaceConcat)(handle(self), other);
    }
    int repeat_in_place(PyObject* self, int32_t count) const {
        entry_as<void (*)(ClrHandle, int32_t)>(r.host, kIColSqInplaceRepeat)(handle(self), count);
        return done(0);
    }
};

Col col_of(const PyShListOps& ops) { return Col{reinterpret_cast<const PyGnColRecord&>(ops)}; }

// ---- IList ----------------------------------------------------------------------------------------
const PyGnListRecord& list_of(const PyShListOps& ops) { return reinterpret_cast<const PyGnListRecord&>(ops); }
Col list_col(const PyShListOps& ops) { return Col{*list_of(ops).col}; }

int list_get_item(const PyShListOps& ops, PyObject* self, int32_t index, PyObject** result) {
    const PyGnListRecord& r = list_of(ops);
    PyGnSlot slot(*r.element);
    const int32_t status =
        entry_as<int32_t (*)(ClrHandle, int32_t, void*)>(r.host, kIListSqGetItem)(handle(self), index, slot.address());
    return take(status, slot, result);
}
PyObject* list_get_item_nocheck(const PyShListOps& ops, PyObject* self, int32_t index) {
    const PyGnListRecord& r = list_of(ops);
    return PyGn_ReadNoCheck(*r.element, entry(r.host, kIListSqGetItemNoCheck), handle(self), index);
}
int list_set_item(const PyShListOps& ops, PyObject* self, int32_t index, PyObject* value) {
    const PyGnListRecord& r = list_of(ops);
    PyGnValue v(*r.element);
    if (!v.convert(value)) return -1;
    return PyGn_CallWithValue<int32_t>(entry(r.host, kIListSqSetItem), v, handle(self), index);
}
int list_set_item_nocheck(const PyShListOps& ops, PyObject* self, int32_t index, PyObject* value) {
    const PyGnListRecord& r = list_of(ops);
    PyGnValue v(*r.element);
    if (!v.convert(value)) return -1;
    PyGn_CallWithValue<void>(entry(r.host, kIListSqSetItemNoChek), v, handle(self), index);
    return done(0);
}
int list_set_items_clr(const PyShListOps& ops, PyObject* self, VariantArg* source, int32_t start, int32_t count,
                       int32_t step) {
    return entry_as<int32_t (*)(ClrHandle, VariantArg*, int32_t, int32_t, int32_t)>(list_of(ops).host, kIListMpSetItems)(
        handle(self), source, start, count, step);
}
int list_insert(const PyShListOps& ops, PyObject* self, int32_t index, PyObject* value) {
    const PyGnListRecord& r = list_of(ops);
    PyGnValue v(*r.element);
    if (!v.convert(value)) return -1;
    PyGn_CallWithValue<void>(entry(r.host, kIListInsert), v, handle(self), index);
    return done(0);
}
int list_remove_at(const PyShListOps& ops, PyObject* self, int32_t index) {
    return entry_as<int32_t (*)(ClrHandle, int32_t)>(list_of(ops).host, kIListRemoveAt)(handle(self), index);
}
int list_pop(const PyShListOps& ops, PyObject* self, bool has_index, int32_t index, PyObject** result) {
    const PyGnListRecord& r = list_of(ops);
    PyGnSlot slot(*r.element);
    const int32_t status = entry_as<int32_t (*)(ClrHandle, int32_t, int32_t, void*)>(r.host, kIListPop)(
        handle(self), has_index ? 1 : 0, index, slot.address());
    return take(status, slot, result);
}
int list_remove_items(const PyShListOps& ops, PyObject* self, int32_t start, int32_t count, int32_t step) {
    entry_as<void (*)(ClrHandle, int32_t, int32_t, int32_t)>(list_of(ops).host, kIListMpRemoveItems)(
        handle(self), start < 0 ? 0 : start, count, step);
    return done(0);
}
int list_extend_clr(const PyShListOps& ops, PyObject* self, VariantArg* other) {
    return entry_as<int32_t (*)(ClrHandle, VariantArg*)>(list_of(ops).host, kIListSqInplaceConcat)(handle(self), other);
}
int list_repeat_in_place(const PyShListOps& ops, PyObject* self, int32_t count) {
    entry_as<void (*)(ClrHandle, int32_t)>(list_of(ops).host, kIListSqInplaceRepeat)(handle(self), count);
    return done(0);
}
Py_ssize_t list_index_of(const PyShListOps& ops, PyObject* self, bool has_start, int32_t start, bool has_stop,
                         int32_t stop, PyObject* value) {
    const PyGnListRecord& r = list_of(ops);
    PyGnValue v(*r.element);
    if (!v.convert(value)) return -2;
    const int32_t at = PyGn_CallWithValue<int32_t>(entry(r.host, kIListIndexBy), v, handle(self), int32_t(has_start ? 1 : 0),
                                                   int32_t(has_start ? start : 0), int32_t(has_stop ? 1 : 0),
                                                   int32_t(has_stop ? stop : 0));
    if (PyErr_Occurred()) return -2;
    return at < 0 ? -1 : at;
}
Py_ssize_t list_count_of(const PyShListOps& ops, PyObject* self, PyObject* value) {
    const PyGnListRecord& r = list_of(ops);
    PyGnValue v(*r.element);
    if (!v.convert(value)) return -1;
    const int32_t n = PyGn_CallWithValue<int32_t>(entry(r.host, kIListCountOf), v, handle(self));
    return PyErr_Occurred() ? -1 : n;
}
int list_reverse(const PyShListOps& ops, PyObject* self) {
    entry_as<void (*)(ClrHandle)>(list_of(ops).host, kIListReverse)(handle(self));
    return done(0);
}
int list_sort(const PyShListOps& ops, PyObject* self, bool rev) {
    entry_as<void (*)(ClrHandle, int32_t)>(list_of(ops).host, kIListSort)(handle(self), rev ? 1 : 0);
    return done(0);
}

}  // namespace

PyShListOps PyGn_ColOps() {
    PyShListOps o = {};
    o.length = [](const PyShListOps& ops, PyObject* s) { return col_of(ops).length(s); };
    o.append = [](const PyShListOps& ops, PyObject* s, PyObject* v) { return col_of(ops).append(s, v); };
    o.remove = [](const PyShListOps& ops, PyObject* s, PyObject* v) { return col_of(ops).remove(s, v); };
    o.clear = [](const PyShListOps& ops, PyObject* s) { return col_of(ops).clear(s); };
    o.contains = [](const PyShListOps& ops, PyObject* s, PyObject* v) { return col_of(ops).contains(s, v); };
    o.count_of = [](const PyShListOps& ops, PyObject* s, PyObject* v) { return col_of(ops).count_of(s, v); };
    o.extend_clr = [](const PyShListOps& ops, PyObject* s, VariantArg* other) { return col_of(ops).extend_clr(s, other); };
    o.repeat_in_place = [](const PyShListOps& ops, PyObject* s, int32_t n) { return col_of(ops).repeat_in_place(s, n); };
    return o;
}

PyShListOps PyGn_ListOps() {
    PyShListOps o = {};
    o.length = [](const PyShListOps& ops, PyObject* s) { return list_col(ops).length(s); };
    o.get_item = list_get_item;
    o.get_item_nocheck = list_get_item_nocheck;
    o.set_item = list_set_item;
    o.set_item_nocheck = list_set_item_nocheck;
    o.set_items_clr = list_set_items_clr;
    o.append = [](const PyShListOps& ops, PyObject* s, PyObject* v) { return list_col(ops).append(s, v); };
    o.insert = list_insert;
    o.remove = [](const PyShListOps& ops, PyObject* s, PyObject* v) { return list_col(ops).remove(s, v); };
    o.remove_at = list_remove_at;
    o.pop = list_pop;
    o.clear = [](const PyShListOps& ops, PyObject* s) { return list_col(ops).clear(s); };
    o.remove_items = list_remove_items;
    o.extend_clr = list_extend_clr;
    o.repeat_in_place = list_repeat_in_place;
    o.index_of = list_index_of;
    o.count_of = list_count_of;
    o.contains = [](const PyShListOps& ops, PyObject* s, PyObject* v) { return list_col(ops).contains(s, v); };
    o.reverse = list_reverse;
    o.sort = list_sort;
    return o;
}

PyObject* PyGnCol_Copy(const PyGnColRecord& r, PyObject* self) { return PyShCol_Repeat(r.ops, self, 1); }
PyObject* PyGnCol_Concat(const PyGnColRecord& r, PyObject* self, PyObject* other) {
    return PyShCol_Concat(r.ops, self, other);
}
PyObject* PyGnCol_Repeat(const PyGnColRecord& r, PyObject* self, Py_ssize_t n) { return PyShCol_Repeat(r.ops, self, n); }

#include "generic_lists.gen.inc"
