// Host classes: the binding of entry tables, the missing-method message, and
// the exchange and object hosts bound through a host with fake exports.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "host/host_classes.h"

namespace {

// ---- a fake host library: every method resolves unless it is listed missing ----

std::set<std::string> g_missing;
// The fake appends the name before it looks at g_missing, so a failed lookup is listed too and the
// last entry shows where a binding stopped.
std::vector<std::string> g_asked;  // "class.method" in the order asked
// A method without an entry here still resolves, to a non-null placeholder address, so a test
// fills this map only when it calls through the bound slots.
std::map<std::string, void*> g_entries;  // method -> entry point handed out
// As an unsigned 32-bit value this is 0x80131513. SetUp leaves it alone, so a value set by one
// test stays for the tests that follow in the same process.
int g_missing_status = -2146233069;

// Plays the create_delegate export. It logs the request, then either fails with g_missing_status
// or hands out the mapped entry, so the log, the slots and the error text can be checked against
// each other.
int fake_create_delegate(const char* assembly, const char* type, const char* method, void** out) {
    g_asked.push_back(std::string(type) + "." + method);
    // Only the method name is compared, so a listed name is missing for whatever type asks for it.
    if (g_missing.count(method)) {
        *out = reinterpret_cast<void*>(0x1);  // garbage a failed lookup may leave behind
        return g_missing_status;
    }
    auto it = g_entries.find(method);
    *out = it != g_entries.end() ? it->second : reinterpret_cast<void*>(&fake_create_delegate);
    return 0;
}

// Gives each test empty fake tables and its own environment. GoogleTest builds a new fixture
// object per test, and SetUp runs before the test body.
class FakeHost : public ::testing::Test {
protected:
    // The logs g_ran and g_obj_ran are not reset here; the tests that compare them clear them just
    // before the calls they count.
    void SetUp() override {
        g_missing.clear();
        g_asked.clear();
        g_entries.clear();
    }
    // Runs while the member env is being initialized, so it must not read fixture members; it uses
    // only a local object and a free function.
    HostEnvironment::Exports exports() {
        HostEnvironment::Exports e;
        e.create_delegate = fake_create_delegate;
        return e;
    }
    // The final true marks the domain as already up, so lookups reach the fake without
    // create_default_app_domain being called first.
    HostEnvironment env{exports(), "", "", true};
};

// Compares whole strings, so a change in spacing, quotes or punctuation fails here. The status
// appears as a signed decimal, not as hex.
TEST(MissingMethodMessage, ExactText) {
    EXPECT_EQ("While initializing the host for the 'Kavrin.WrpGen.Interop.ExchangeHost "
              "(Assembly=WrpInterop.Kavrin.Email)' type, an error occurred - Method 'SetPyObjApiCallbacks' "
              "not found (error=-2146233069)",
              missing_method_error_message("WrpInterop.Kavrin.Email", "Kavrin.WrpGen.Interop.ExchangeHost",
                                           "SetPyObjApiCallbacks", -2146233069));
    EXPECT_EQ("While initializing the host for the 'WrpNs_Kavrin.WrpNs_Email.WrpCs_MailMess_B80952C0 "
              "(Assembly=A)' type, an error occurred - Method 'btp_SqGetItem' not found (error=7)",
              missing_method_error_message("A", "WrpNs_Kavrin.WrpNs_Email.WrpCs_MailMess_B80952C0",
                                           "btp_SqGetItem", 7));
    // Null names count as empty text. The space before the bracket remains, which gives the
    // odd-looking ' (Assembly=)' part.
    EXPECT_EQ("While initializing the host for the ' (Assembly=)' type, an error occurred - Method '' "
              "not found (error=0)",
              missing_method_error_message(nullptr, nullptr, nullptr, 0));
}

// A failed binding must leave a usable record: the slots before the gap filled, the others null,
// and the state naming the first missing method only.
TEST_F(FakeHost, BindingStopsAtTheFirstMissingEntry) {
    const char* const names[] = {"First", "Second", "Third", "Fourth", "Fifth"};
    void* slots[5];
    // Starting from non-null values matters: a null found afterwards proves that bind_entries
    // wrote it, and was not there by chance.
    for (auto& s : slots) s = &slots;  // stale values from an earlier binding
    // With two names missing, the message can show which one ended the binding. Third is reached
    // first, so Fifth must never be asked for.
    g_missing = {"Third", "Fifth"};
    HostClassState state;
    state.assembly = "Asm";
    // A null order means that the names are looked up by rising index, 0 to 4.
    EXPECT_FALSE(bind_entries(env, state, "Ns.Cls", names, nullptr, slots, 5));
    EXPECT_TRUE(state.not_valid);
    EXPECT_EQ(missing_method_error_message("Asm", "Ns.Cls", "Third", g_missing_status), state.message);
    EXPECT_NE(nullptr, slots[0]);
    EXPECT_NE(nullptr, slots[1]);
    EXPECT_EQ(nullptr, slots[2]) << "a failed lookup leaves no garbage in the slot";
    // Fourth and Fifth were never looked up, yet their stale addresses must be gone, or a later
    // call could jump through an old entry.
    EXPECT_EQ(nullptr, slots[3]);
    EXPECT_EQ(nullptr, slots[4]);
    EXPECT_EQ((std::vector<std::string>{"Ns.Cls.First", "Ns.Cls.Second", "Ns.Cls.Third"}), g_asked);

    // Binding again once the entry exists clears the failure.
    g_missing.clear();
    // The same state and slots are used again on purpose: success has to reset not_valid and the
    // message, not just fill the slots.
    EXPECT_TRUE(bind_entries(env, state, "Ns.Cls", names, nullptr, slots, 5));
    EXPECT_FALSE(state.not_valid);
    EXPECT_EQ("", state.message);
    for (void* s : slots) EXPECT_NE(nullptr, s);
}

// The order array holds slot indexes in lookup order. Here order[1] is 2, so S2 is asked for
// second and its failure hides the equally missing S1.
TEST_F(FakeHost, BindingFollowsTheGivenOrder) {
    const char* const names[] = {"S0", "S1", "S2", "S3"};
    const int order[] = {0, 2, 1, 3};
    void* slots[4];
    g_missing = {"S1", "S2"};
    HostClassState state;
    state.assembly = "Asm";
    EXPECT_FALSE(bind_entries(env, state, "C", names, order, slots, 4));
    EXPECT_EQ(missing_method_error_message("Asm", "C", "S2", g_missing_status), state.message);
    EXPECT_NE(nullptr, slots[0]);
    // Slot 1 comes before the failing slot 2 by index but after it in lookup order, so it must end
    // up null.
    EXPECT_EQ(nullptr, slots[1]);
    EXPECT_EQ(nullptr, slots[2]);
    EXPECT_EQ((std::vector<std::string>{"C.S0", "C.S2"}), g_asked);
}

// The export is set but the domain flag is false. The refusal therefore comes from the environment
// itself, and the empty log proves that the export was not called.
TEST_F(FakeHost, HostWithoutDomainBindsNothing) {
    HostEnvironment down(exports(), "", "", false);
    const char* const names[] = {"S0"};
    void* slots[1];
    HostClassState state;
    state.assembly = "Asm";
    EXPECT_FALSE(bind_entries(down, state, "C", names, nullptr, slots, 1));
    // The not-ready status goes through the ordinary missing-method message, which names the first
    // entry although nothing was really looked up.
    EXPECT_EQ(missing_method_error_message("Asm", "C", "S0", HostEnvironment::kNotReadyStatus), state.message);
    EXPECT_TRUE(g_asked.empty());
}

// ---- the exchange host ----------------------------------------------------------------

// What the fake interop entries saw: the method that ran and its argument.
std::vector<std::pair<std::string, void*>> g_ran;

// Each Slot value yields a separate function that logs the entry name of that slot, so an accessor
// wired to the wrong slot shows up under the wrong name.
template <int Slot>
void fake_setter(void* arg) {
    g_ran.emplace_back(ExchangeHost::kEntryNames[Slot], arg);
}
// The fixed result 0x77 lets the test see that the accessor passes the return value back; it is
// compared, never dereferenced.
void* fake_get_type_name(ClrHandle h) {
    g_ran.emplace_back("GetTypeName", h);
    return reinterpret_cast<void*>(0x77);
}
// Folds both arguments into one pointer, the address of args plus count bytes, so a single logged
// value checks the two together.
void fake_free_pending(VariantArg* args, int32_t count) {
    g_ran.emplace_back("FreePendingArgs", reinterpret_cast<char*>(args) + count);
}
void fake_free_instance(ClrHandle h) { g_ran.emplace_back("FreeInstance", h); }
void fake_init_services() { g_ran.emplace_back("InitServices", nullptr); }
// Returns the handle moved by one byte, so that a result can't be mistaken for the argument simply
// handed back.
ClrHandle fake_box(ClrHandle h) {
    g_ran.emplace_back("BoxStcTarget", h);
    return reinterpret_cast<char*>(h) + 1;
}

// Slots 4 and 5 are looked up in swapped order. With both missing, the error names slot 5, which
// shows that it is asked for first.
TEST_F(FakeHost, ExchangeHostBindsSlotFiveBeforeSlotFour) {
    ExchangeHost* host = ExchangeHost::get_instance();
    // There is one shared object, so what initialize stores in it outlives this test and every
    // test must initialize it again.
    EXPECT_EQ(host, ExchangeHost::get_instance());
    g_missing = {"SetPyStrBuilderCallback", "SetPyUnraisableStrBuilderCallback"};
    EXPECT_FALSE(host->initialize("WrpInterop.Kavrin.Email", env));
    EXPECT_EQ("While initializing the host for the 'Kavrin.WrpGen.Interop.ExchangeHost "
              "(Assembly=WrpInterop.Kavrin.Email)' type, an error occurred - Method "
              "'SetPyUnraisableStrBuilderCallback' not found (error=-2146233069)",
              host->error_msg());
    EXPECT_STREQ("WrpInterop.Kavrin.Email", host->get_assembly_name());

    // Leaving out slot 7 lets the binding run past the swapped pair, so the log shows the order of
    // the first eight lookups.
    g_missing = {"SetPyObjApiCallbacks"};
    // The first initialize has already logged its lookups; without this the sizes compared below
    // would not match.
    g_asked.clear();
    EXPECT_FALSE(host->initialize("WrpInterop.Kavrin.Email", env));
    EXPECT_EQ(missing_method_error_message("WrpInterop.Kavrin.Email", "Kavrin.WrpGen.Interop.ExchangeHost",
                                           "SetPyObjApiCallbacks", g_missing_status),
              host->error_msg());
    const std::vector<std::string> expected_order = {
        "GetTypeName", "SetExceptionCallback", "SetCatchAndClearErrorCallback", "SetU16StrBuilderCallback",
        "SetPyUnraisableStrBuilderCallback", "SetPyStrBuilderCallback", "SetPyBytesBuilderCallback",
        "SetPyObjApiCallbacks"};
    // An ASSERT, because the loop below indexes g_asked by the expected size and would read past
    // the end of a shorter log.
    ASSERT_EQ(expected_order.size(), g_asked.size());
    for (size_t i = 0; i < expected_order.size(); ++i)
        EXPECT_EQ("Kavrin.WrpGen.Interop.ExchangeHost." + expected_order[i], g_asked[i]);
}

// Binds one instance twice, first failing and then succeeding, and then calls each accessor once
// to see which entry runs and with what argument.
TEST_F(FakeHost, ExchangeHostRebindsAndForwardsEachAccessorToItsEntry) {
    g_entries = {
        {"GetTypeName", reinterpret_cast<void*>(&fake_get_type_name)},
        {"SetExceptionCallback", reinterpret_cast<void*>(&fake_setter<1>)},
        {"SetCatchAndClearErrorCallback", reinterpret_cast<void*>(&fake_setter<2>)},
        {"SetU16StrBuilderCallback", reinterpret_cast<void*>(&fake_setter<3>)},
        {"SetPyStrBuilderCallback", reinterpret_cast<void*>(&fake_setter<4>)},
        {"SetPyUnraisableStrBuilderCallback", reinterpret_cast<void*>(&fake_setter<5>)},
        {"SetPyBytesBuilderCallback", reinterpret_cast<void*>(&fake_setter<6>)},
        {"SetPyObjApiCallbacks", reinterpret_cast<void*>(&fake_setter<7>)},
        {"SetPyStaticCallbacks", reinterpret_cast<void*>(&fake_setter<8>)},
        {"SetPyGenericCallbacks", reinterpret_cast<void*>(&fake_setter<9>)},
        {"FreePendingArgs", reinterpret_cast<void*>(&fake_free_pending)},
        {"FreeInstance", reinterpret_cast<void*>(&fake_free_instance)},
        {"InitServices", reinterpret_cast<void*>(&fake_init_services)},
        {"BoxStcTarget", reinterpret_cast<void*>(&fake_box)},
    };
    ExchangeHost* host = ExchangeHost::get_instance();
    // The failed try with Asm1 leaves an error and an assembly name behind; the second try must
    // replace both.
    g_missing = {"InitServices"};
    EXPECT_FALSE(host->initialize("Asm1", env));
    g_missing.clear();
    // An ASSERT, since the accessors below call through the slots and must not run after a failed
    // binding.
    ASSERT_TRUE(host->initialize("Asm2", env)) << host->error_msg();
    EXPECT_EQ("", host->error_msg());
    EXPECT_STREQ("Asm2", host->get_assembly_name());

    g_ran.clear();
    // The addresses inside this buffer serve as distinct handles. The fakes only log or shift
    // them, and the largest one, h + 3, is still inside the array.
    char h[4];
    // The three table accessors each get a different offset, so a swap between them changes the
    // logged pointer.
    void* table[] = {nullptr, nullptr, nullptr};
    VariantArg args[2];
    EXPECT_EQ(reinterpret_cast<void*>(0x77), host->get_type_name(h));
    // The values 0x11 to 0x16 are never called. They tell the setters apart, above all 0x14 and
    // 0x15, whose shared function type would let a swap compile.
    host->set_exception_callback(reinterpret_cast<fn_on_clr_exception_t>(0x11));
    host->set_catch_and_clear_error_callback(reinterpret_cast<fn_catch_and_clear_t>(0x12));
    host->set_u16_bytes_builder_callback(reinterpret_cast<fn_create_u16_buffer_t>(0x13));
    host->set_py_str_builder_callback(reinterpret_cast<fn_clr_string_to_py_t>(0x14));
    host->set_py_unraisable_str_builder(reinterpret_cast<fn_clr_string_to_py_t>(0x15));
    host->set_py_bytes_builder_callback(reinterpret_cast<fn_clr_bytes_to_py_t>(0x16));
    host->set_py_obj_api_callbacks(table);
    host->set_py_static_callbacks(table + 1);
    host->set_py_generic_callbacks(table + 2);
    // The count is only added to the address by the fake, which reads no element of args.
    host->free_pending_args(args, 3);
    host->free_instance(h);
    // Shares the FreeInstance entry with free_instance, so that name appears twice in the expected
    // log, with h and then h + 1.
    host->free_struct(h + 1);
    host->init_services();
    EXPECT_EQ(h + 3, host->box_stc_target(h + 2));

    // Compared as an ordered list of pairs, so a skipped, repeated or reordered call fails as well
    // as a wrong argument.
    const std::vector<std::pair<std::string, void*>> expected = {
        {"GetTypeName", h},
        {"SetExceptionCallback", reinterpret_cast<void*>(0x11)},
        {"SetCatchAndClearErrorCallback", reinterpret_cast<void*>(0x12)},
        {"SetU16StrBuilderCallback", reinterpret_cast<void*>(0x13)},
        {"SetPyStrBuilderCallback", reinterpret_cast<void*>(0x14)},
        {"SetPyUnraisableStrBuilderCallback", reinterpret_cast<void*>(0x15)},
        {"SetPyBytesBuilderCallback", reinterpret_cast<void*>(0x16)},
        {"SetPyObjApiCallbacks", table},
        {"SetPyStaticCallbacks", table + 1},
        {"SetPyGenericCallbacks", table + 2},
        {"FreePendingArgs", reinterpret_cast<char*>(args) + 3},
        {"FreeInstance", h},
        {"FreeInstance", h + 1},
        {"InitServices", nullptr},
        {"BoxStcTarget", h + 2},
    };
    EXPECT_EQ(expected, g_ran);
}

// ---- the object host -----------------------------------------------------------------

std::vector<std::string> g_obj_ran;
// Stores the address of out in out itself, which lets the test check that its own pointer reached
// the entry. Each fake also returns its own number, to expose a mixed-up slot.
int32_t fake_to_string_obj(ClrHandle, PyObjectPtr* out) { g_obj_ran.push_back("ToStringOfObj"); *out = out; return 1; }
int32_t fake_to_string_stc(ClrHandle, PyObjectPtr*) { g_obj_ran.push_back("ToStringOfStc"); return 2; }
int32_t fake_hash_obj(ClrHandle) { g_obj_ran.push_back("GetHashOfObj"); return 3; }
int32_t fake_hash_stc(ClrHandle) { g_obj_ran.push_back("GetHashOfStc"); return 4; }
// A nonzero result other than 1, so that the test covers the conversion to bool: 5 has to read as
// true.
int32_t fake_equals_obj(ClrHandle, const VariantArg*) { g_obj_ran.push_back("IsEqualsOfObj"); return 5; }
int32_t fake_equals_stc(ClrHandle, const VariantArg*) { g_obj_ran.push_back("IsEqualsOfStc"); return 0; }
int32_t fake_is_type_of(ClrHandle, const VariantArg*) { g_obj_ran.push_back("IsTypeOf"); return 7; }
int32_t fake_type_name(const VariantArg*, PyObjectPtr*) { g_obj_ran.push_back("GetTypeName"); return 8; }
int32_t fake_obj_type(ClrHandle, ClrHandle*) { g_obj_ran.push_back("GetObjType"); return 9; }
int32_t fake_stc_type(ClrHandle, ClrHandle*) { g_obj_ran.push_back("GetStcType"); return 10; }
void fake_dispose(ClrHandle) { g_obj_ran.push_back("Dispose"); }

// The expected names come from kEntryNames itself, so the table is the one source for both the
// lookup order and the call order.
TEST_F(FakeHost, ObjectHostBindsInSlotOrderAndForwards) {
    g_entries = {
        {"ToStringOfObj", reinterpret_cast<void*>(&fake_to_string_obj)},
        {"ToStringOfStc", reinterpret_cast<void*>(&fake_to_string_stc)},
        {"GetHashOfObj", reinterpret_cast<void*>(&fake_hash_obj)},
        {"GetHashOfStc", reinterpret_cast<void*>(&fake_hash_stc)},
        {"IsEqualsOfObj", reinterpret_cast<void*>(&fake_equals_obj)},
        {"IsEqualsOfStc", reinterpret_cast<void*>(&fake_equals_stc)},
        {"IsTypeOf", reinterpret_cast<void*>(&fake_is_type_of)},
        {"GetTypeName", reinterpret_cast<void*>(&fake_type_name)},
        {"GetObjType", reinterpret_cast<void*>(&fake_obj_type)},
        {"GetStcType", reinterpret_cast<void*>(&fake_stc_type)},
        {"Dispose", reinterpret_cast<void*>(&fake_dispose)},
    };
    // Binding happens in the constructor. A local object is used so that it binds through the fake
    // environment and not the process-wide one.
    ObjectHost host(env, "Asm");
    ASSERT_FALSE(host.is_not_valid()) << host.error_msg();
    std::vector<std::string> asked;
    for (const char* name : ObjectHost::kEntryNames) asked.push_back(std::string("Kavrin.WrpGen.Interop.ObjectHost.") + name);
    EXPECT_EQ(asked, g_asked);

    g_obj_ran.clear();
    PyObjectPtr out = nullptr;
    ClrHandle type = nullptr;
    VariantArg arg{};
    EXPECT_EQ(1, host.to_string_of_obj(nullptr, &out));
    // Holds only if the accessor passed the address of this variable on unchanged.
    EXPECT_EQ(&out, out);
    EXPECT_EQ(2, host.to_string_of_stc(nullptr, &out));
    EXPECT_EQ(3, host.get_hash_code_of_obj(nullptr));
    EXPECT_EQ(4, host.get_hash_code_of_stc(nullptr));
    EXPECT_TRUE(host.equals_of_obj(nullptr, &arg));
    EXPECT_FALSE(host.equals_of_stc(nullptr, &arg));
    EXPECT_EQ(7, host.is_type_of(nullptr, &arg));
    EXPECT_EQ(8, host.get_type_name(&arg, &out));
    EXPECT_EQ(9, host.get_obj_type(nullptr, &type));
    EXPECT_EQ(10, host.get_stc_type(nullptr, &type));
    host.dispose(nullptr);
    // The calls above follow the order of kEntryNames, so the table can serve directly as the
    // expected log; keep the two in step when adding an entry.
    std::vector<std::string> ran(std::begin(ObjectHost::kEntryNames), std::end(ObjectHost::kEntryNames));
    EXPECT_EQ(ran, g_obj_ran);
}

// The last entry is as mandatory as the first: ten resolved methods don't make the host valid.
TEST_F(FakeHost, ObjectHostWithoutDisposeIsNotValid) {
    g_missing = {"Dispose"};
    g_missing_status = -2146233069;
    ObjectHost host(env, "WrpInterop.Kavrin.Email");
    EXPECT_TRUE(host.is_not_valid());
    EXPECT_EQ("While initializing the host for the 'Kavrin.WrpGen.Interop.ObjectHost "
              "(Assembly=WrpInterop.Kavrin.Email)' type, an error occurred - Method 'Dispose' not found "
              "(error=-2146233069)",
              host.error_msg());
    // Binding stops at a missing name, so eleven requests mean that Dispose was the eleventh and
    // the ten before it had resolved.
    EXPECT_EQ(11u, g_asked.size());
}

}  // namespace
