/*
 * Resolves named .NET methods into slot arrays and forwards typed calls through them. Both
 * bind_entries() forms first clear the old binding, then fill slots until one fails, leaving the
 * text of the failure in the state. ExchangeHost is bound by initialize() and can be bound again;
 * ObjectHost is bound in its constructor. The process-wide ObjectHost takes its assembly name from
 * ExchangeHost, so initialize() has to run before the first ObjectHost::get_instance(). Name
 * tables, binding order and the numbers passed to slot() must agree.
 */
#include "host/host_classes.h"

#include <exception>

// Null names become empty text, since appending a null pointer to a std::string is undefined. The
// assembly is null until a host has been given one. For example, class "A.B", assembly "X", method
// "M" and status 5 give 'A.B (Assembly=X)', then 'M' and (error=5).
std::string missing_method_error_message(const char* assembly, const char* class_name, const char* method,
                                         int status) {
    std::string text = "While initializing the host for the '";
    text += class_name != nullptr ? class_name : "";
    text += " (Assembly=";
    text += assembly != nullptr ? assembly : "";
    text += ")' type, an error occurred - Method '";
    text += method != nullptr ? method : "";
    text += "' not found (error=";
    text += std::to_string(status);
    text += ")";
    return text;
}

namespace {

void reset(HostClassState& state, void** slots, size_t count) {
    for (size_t i = 0; i < count; ++i) slots[i] = nullptr;
    state.not_valid = false;
    state.message.clear();
}

}  // namespace

bool bind_entries(const HostEnvironment& env, HostClassState& state, const char* class_name,
                  const char* const* names, const int* order, void** slots, size_t count) {
    reset(state, slots, count);
    for (size_t i = 0; i < count; ++i) {
        // The order table changes only when a slot is resolved, never which name belongs to it:
        // names and slots share this index. With ExchangeHost's table, i = 4 gives index 5. If
        // that entry fails, slots 0 to 3 stay bound, while slot 4, whose turn had not come, is
        // null as well as 5.
        const size_t index = order != nullptr ? static_cast<size_t>(order[i]) : i;
        int status = env.try_create_delegate(state.assembly, class_name, names[index], &slots[index]);
        if (status != 0) {
            // Drops whatever the failed call may have written, so a slot is non-null only after
            // status 0.
            slots[index] = nullptr;
            state.message = missing_method_error_message(state.assembly, class_name, names[index], status);
            state.not_valid = true;
            return false;
        }
    }
    return true;
}

bool bind_entries(HostClassState& state, const char* class_name, const char* const* names, const int* order,
                  void** slots, size_t count) {
    const HostEnvironment* env = nullptr;
    // Only the host start is guarded. An exception thrown while binding, such as std::bad_alloc
    // from building the message, still reaches the caller.
    try {
        env = HostEnvironment::instance(false, nullptr);
    } catch (const std::exception& error) {
        // The other overload, which normally clears the slots, is not reached on this path.
        // Without this reset, pointers from an earlier binding would survive beside the new
        // failure.
        reset(state, slots, count);
        state.message = error.what();
        state.not_valid = true;
        return false;
    }
    return bind_entries(*env, state, class_name, names, order, slots, count);
}

// ---- ExchangeHost -------------------------------------------------------------

const char ExchangeHost::kClassName[] = "Kavrin.WrpGen.Interop.ExchangeHost";

// The position is the slot number used by the methods below, so inserting or moving a name means
// changing those numbers and kBindOrder too.
const char* const ExchangeHost::kEntryNames[ExchangeHost::kEntryCount] = {
    "GetTypeName",                        // 0
    "SetExceptionCallback",               // 1
    "SetCatchAndClearErrorCallback",      // 2
    "SetU16StrBuilderCallback",           // 3
    "SetPyStrBuilderCallback",            // 4
    "SetPyUnraisableStrBuilderCallback",  // 5
    "SetPyBytesBuilderCallback",          // 6
    "SetPyObjApiCallbacks",               // 7
    "SetPyStaticCallbacks",               // 8
    "SetPyGenericCallbacks",              // 9
    "FreePendingArgs",                    // 10
    "FreeInstance",                       // 11
    "FreeInstance",                       // 12: value-type handles go through the same method
    "InitServices",                       // 13
    "BoxStcTarget",                       // 14
};

// Has to list each slot exactly once: one left out would stay null although binding reports
// success.
const int ExchangeHost::kBindOrder[ExchangeHost::kEntryCount] = {0, 1, 2, 3, 5, 4, 6, 7, 8, 9, 10, 11, 12, 13, 14};

ExchangeHost* ExchangeHost::get_instance() {
    static ExchangeHost host;
    return &host;
}

// The state is set before binding because bind_entries() reads the assembly from it, both for the
// lookup and for the message. Only the pointer is kept.
bool ExchangeHost::initialize(const char* assembly) {
    state_.assembly = assembly;
    return bind_entries(state_, kClassName, kEntryNames, kBindOrder, slots_, kEntryCount);
}

bool ExchangeHost::initialize(const char* assembly, const HostEnvironment& env) {
    state_.assembly = assembly;
    return bind_entries(env, state_, kClassName, kEntryNames, kBindOrder, slots_, kEntryCount);
}

// Like the forwarders after it, this calls through the slot without a null test, so it may be used
// only once initialize() has returned true.
void* ExchangeHost::get_type_name(ClrHandle handle) const { return slot<exh_get_type_name_t>(0)(handle); }

void ExchangeHost::set_exception_callback(fn_on_clr_exception_t callback) const {
    // Slots 1 to 6 share one setter signature taking void*, hence the cast. The compiler therefore
    // cannot notice a callback sent to the wrong slot; the typed parameter of each method is the
    // only check.
    slot<exh_set_callback_t>(1)(reinterpret_cast<void*>(callback));
}

void ExchangeHost::set_catch_and_clear_error_callback(fn_catch_and_clear_t callback) const {
    slot<exh_set_callback_t>(2)(reinterpret_cast<void*>(callback));
}

void ExchangeHost::set_u16_bytes_builder_callback(fn_create_u16_buffer_t callback) const {
    slot<exh_set_callback_t>(3)(reinterpret_cast<void*>(callback));
}

void ExchangeHost::set_py_str_builder_callback(fn_clr_string_to_py_t callback) const {
    // Slots 4 and 5 take the same callback type, so swapping the two numbers would compile
    // silently.
    slot<exh_set_callback_t>(4)(reinterpret_cast<void*>(callback));
}

void ExchangeHost::set_py_unraisable_str_builder(fn_clr_string_to_py_t callback) const {
    slot<exh_set_callback_t>(5)(reinterpret_cast<void*>(callback));
}

void ExchangeHost::set_py_bytes_builder_callback(fn_clr_bytes_to_py_t callback) const {
    slot<exh_set_callback_t>(6)(reinterpret_cast<void*>(callback));
}

void ExchangeHost::set_py_obj_api_callbacks(void* const* table) const { slot<exh_set_table_t>(7)(table); }

void ExchangeHost::set_py_static_callbacks(void* const* table) const { slot<exh_set_table_t>(8)(table); }

void ExchangeHost::set_py_generic_callbacks(void* const* table) const { slot<exh_set_table_t>(9)(table); }

void ExchangeHost::free_pending_args(VariantArg* args, int32_t count) const {
    slot<exh_free_pending_args_t>(10)(args, count);
}

void ExchangeHost::free_instance(ClrHandle handle) const { slot<exh_free_instance_t>(11)(handle); }

void ExchangeHost::free_struct(ClrHandle handle) const { slot<exh_free_instance_t>(12)(handle); }

void ExchangeHost::init_services() const { slot<exh_init_services_t>(13)(); }

ClrHandle ExchangeHost::box_stc_target(ClrHandle handle) const { return slot<exh_box_stc_target_t>(14)(handle); }

// ---- ObjectHost -----------------------------------------------------------------

const char ObjectHost::kClassName[] = "Kavrin.WrpGen.Interop.ObjectHost";

const char* const ObjectHost::kEntryNames[11] = {
    "ToStringOfObj", "ToStringOfStc", "GetHashOfObj", "GetHashOfStc", "IsEqualsOfObj", "IsEqualsOfStc",
    "IsTypeOf",      "GetTypeName",   "GetObjType",   "GetStcType",   "Dispose",
};

// The base constructor discards the result of binding, so a failure shows only through
// is_not_valid(). No order is passed: names are resolved from slot 0 upwards.
ObjectHost::ObjectHost() : HostClass(kClassName, kEntryNames) {}

ObjectHost::ObjectHost(const HostEnvironment& env, const char* assembly)
    : HostClass(env, assembly, kClassName, kEntryNames) {}

ObjectHost* ObjectHost::get_instance() {
    // Constructed once, on first use. A binding that failed then is not tried again by later
    // calls, unlike ExchangeHost, whose initialize() can be repeated.
    static ObjectHost host;
    return &host;
}

// The Obj and Stc forms share a signature and sit in neighbouring slots, so the slot number alone
// tells them apart.
int32_t ObjectHost::to_string_of_obj(ClrHandle handle, PyObjectPtr* out) const {
    return slot<obh_to_string_t>(0)(handle, out);
}

int32_t ObjectHost::to_string_of_stc(ClrHandle handle, PyObjectPtr* out) const {
    return slot<obh_to_string_t>(1)(handle, out);
}

int32_t ObjectHost::get_hash_code_of_obj(ClrHandle handle) const { return slot<obh_get_hash_t>(2)(handle); }

int32_t ObjectHost::get_hash_code_of_stc(ClrHandle handle) const { return slot<obh_get_hash_t>(3)(handle); }

bool ObjectHost::equals_of_obj(ClrHandle handle, const VariantArg* other) const {
    // Any non-zero answer counts as equal. Here the int32_t is reduced to bool, whereas
    // is_type_of() hands its number back unchanged.
    return slot<obh_equals_t>(4)(handle, other) != 0;
}

bool ObjectHost::equals_of_stc(ClrHandle handle, const VariantArg* other) const {
    return slot<obh_equals_t>(5)(handle, other) != 0;
}

int32_t ObjectHost::is_type_of(ClrHandle handle, const VariantArg* type) const {
    return slot<obh_is_type_of_t>(6)(handle, type);
}

int32_t ObjectHost::get_type_name(const VariantArg* value, PyObjectPtr* out) const {
    return slot<obh_get_type_name_t>(7)(value, out);
}

int32_t ObjectHost::get_obj_type(ClrHandle handle, ClrHandle* out) const {
    return slot<obh_get_obj_type_t>(8)(handle, out);
}

int32_t ObjectHost::get_stc_type(ClrHandle handle, ClrHandle* out) const {
    return slot<obh_get_obj_type_t>(9)(handle, out);
}

void ObjectHost::dispose(ClrHandle handle) const { slot<obh_dispose_t>(10)(handle); }
