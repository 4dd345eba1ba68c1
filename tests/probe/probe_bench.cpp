// The module side of the benchmark's converter rows (bench/run.py): each
// function converts its argument with the runtime's converter and calls a
// test entry of the interop assembly, as a generated member would; the
// benchmark's baseline does the same by hand.
#include "tests/probe/probe.h"
#include "tests/probe/probe_support.h"

#include <cstdint>

#include "interop/decimal_guid.h"
#include "interop/numbers.h"
#include "interop/object_values.h"

namespace {

typedef PyObject* (*echo_int32_t)(int32_t);
typedef PyObject* (*echo_guid_t)(uint8_t*);

int int32_element(PyObject* obj, void* out) { return fn_conv_py_long_to_clr_int32(obj, static_cast<int32_t*>(out)); }

// bench_guid(uuid) -> Values.EchoGuid of the converted Guid.
PyObject* bench_guid(PyObject*, PyObject* obj) {
    static echo_guid_t echo = probe_test_entry<echo_guid_t>("Values", "EchoGuid");
    if (!echo) return nullptr;
    uint8_t guid[16] = {};
    if (!fn_conv_py_uuid_to_clr_guid(obj, guid)) return nullptr;
    return probe_finish(echo(guid));
}

// bench_nullable(int or None) -> Values.EchoInt32 of the value, None for None.
PyObject* bench_nullable(PyObject*, PyObject* obj) {
    static echo_int32_t echo = probe_test_entry<echo_int32_t>("Values", "EchoInt32");
    if (!echo) return nullptr;
    int32_t value = 0;
    PyNullableArg arg = {0, int32_element, &value};
    if (!fn_conv_py_nullable_to_clr_nullable(obj, &arg)) return nullptr;
    if (!arg.has_value) Py_RETURN_NONE;
    return probe_finish(echo(value));
}

// bench_by_ref(list) -> None: the list's value (0 when it has none) goes to
// Values.RoundTripInt32, whose result (an int made by .NET) comes back as
// the list's item 0.
PyObject* bench_by_ref(PyObject*, PyObject* obj) {
    static echo_int32_t echo = probe_test_entry<echo_int32_t>("Values", "RoundTripInt32");
    if (!echo) return nullptr;
    int32_t value = 0;
    PyParamByRef param = {nullptr, int32_element, &value};
    if (!fn_conv_py_parbyref_to_clr_parbyref(obj, &param)) return nullptr;
    PyObject* out = probe_finish(echo(value));
    if (!out || fn_push_parbyref_outvalue(param.list, out) < 0) return nullptr;
    Py_RETURN_NONE;
}

ProbeMethods methods({
    {"bench_guid", bench_guid, METH_O, "a Guid argument to Values.EchoGuid"},
    {"bench_nullable", bench_nullable, METH_O, "a Nullable<Int32> argument to Values.EchoInt32"},
    {"bench_by_ref", bench_by_ref, METH_O, "a by-reference Int32 out-list around Values.RoundTripInt32"},
});

}  // namespace
