// The host environment: the domain start, the resolution gateway and the
// process-wide start with its failures (each in a child process, because the
// process-wide host is started once per process).
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <link.h>

#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/host_classes.h"
#include "host/host_environment.h"
#include "host/host_exceptions.h"
#include "host/trace.h"
#include "test_support.h"

using testsupport::ScopedEnv;
using testsupport::TempDir;

namespace {

// ---- fake exports ------------------------------------------------------------------

struct InitCall {
    std::string exe, domain;
    // Stays -1 until the fake runs, which tells "not called" apart from a call with zero
    // properties.
    int count = -1;
    std::vector<std::pair<std::string, std::string>> properties;
};
InitCall g_init;
// Returned by fake_initialize after it has recorded the call, so a failing start is logged as
// well.
int g_init_status = 0;
// Counts the calls that got through to the export; requests refused by the environment itself
// don't change it.
int g_delegate_calls = 0;

// Copies the arguments into g_init as strings, so a test can compare them after the call without
// relying on the caller's arrays.
int fake_initialize(const char* exe, const char* domain, int count, const char** keys, const char** values) {
    g_init = InitCall();
    g_init.exe = exe;
    g_init.domain = domain;
    g_init.count = count;
    // Keys and values are parallel arrays joined by index; the order is kept and is part of what
    // the test compares.
    for (int i = 0; i < count; ++i) g_init.properties.emplace_back(keys[i], values[i]);
    return g_init_status;
}

// Fills in the entry even when it reports "Missing" as failed, so the status alone tells the two
// outcomes apart.
int fake_create_delegate(const char* assembly, const char* type, const char* method, void** out) {
    ++g_delegate_calls;
    *out = reinterpret_cast<void*>(&fake_create_delegate);
    return std::string(method) == "Missing" ? -2146233069 : 0;
}

HostEnvironment::Exports fake_exports() {
    HostEnvironment::Exports e;
    e.initialize = fake_initialize;
    e.create_delegate = fake_create_delegate;
    return e;
}

// Checks the exact arguments of the domain start, and that a second request neither succeeds nor
// reaches the export.
TEST(HostEnvironmentDomain, CreatesTheDomainWithTheFiveProperties) {
    g_init_status = 0;
    // The folder list names /a twice on purpose: it has to arrive unchanged in three properties,
    // with no duplicate removed. The final false means that the domain is not up yet.
    HostEnvironment host(fake_exports(), "/usr/bin/python3", "/a:/b:/a", false);
    EXPECT_TRUE(host.create_default_app_domain());
    EXPECT_TRUE(host.domain_ready());
    EXPECT_EQ("/usr/bin/python3", g_init.exe);
    EXPECT_EQ("KavrinCLRHostDomain", g_init.domain);
    EXPECT_STREQ("KavrinCLRHostDomain", KavrinDomainName);
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"TRUSTED_PLATFORM_ASSEMBLIES", ""},
        {"APP_PATHS", "/a:/b:/a"},
        {"APP_NI_PATHS", "/a:/b:/a"},
        {"NATIVE_DLL_SEARCH_DIRECTORIES", "/a:/b:/a"},
        {"AppDomainCompatSwitch", "UseLatestBehaviorWhenTFMNotSpecified"},
    };
    EXPECT_EQ(5, g_init.count);
    EXPECT_EQ(expected, g_init.properties);

    // Clearing the record first is what makes the count of -1 below proof that the export was not
    // called again.
    g_init = InitCall();
    EXPECT_FALSE(host.create_default_app_domain()) << "the domain is already up";
    EXPECT_EQ(-1, g_init.count) << "nothing is started twice";
}

// The status is printed as unsigned hex without padding, so -1 becomes 0xffffffff and 1 becomes
// 0x1, while error_code carries the same 32 bits.
TEST(HostEnvironmentDomain, FailedStatusIsAHostExceptionWithTheHexStatus) {
    struct Case {
        int status;
        const char* text;
    } cases[] = {
        {static_cast<int>(0x80131513u), "coreclr_initialize failed - status:0x80131513"},
        {-1, "coreclr_initialize failed - status:0xffffffff"},
        {1, "coreclr_initialize failed - status:0x1"},
    };
    for (const auto& c : cases) {
        g_init_status = c.status;
        // A fresh host per case, so that no state from the previous failure can affect the result.
        HostEnvironment host(fake_exports(), "", "", false);
        try {
            host.create_default_app_domain();
            // Records the failure without leaving the loop, so the remaining statuses are still
            // tried.
            ADD_FAILURE() << "no exception for status " << c.status;
        } catch (const HostException& e) {
            EXPECT_STREQ(c.text, e.what());
            EXPECT_EQ(static_cast<uint32_t>(c.status), e.error_code());
        }
        // A failed start must not mark the domain as up, and so the lookup below has to be
        // refused.
        EXPECT_FALSE(host.domain_ready());
        void* out = nullptr;
        EXPECT_NE(0, host.try_create_delegate("A", "T", "M", &out)) << "no resolution without a domain";
    }
    // The status is a global that the fake keeps returning, so it goes back to success for later
    // tests.
    g_init_status = 0;
}

// Covers one forwarded success, one forwarded failure and three refusals. The call counter
// separates them: it reaches 2 and must stay there.
TEST(HostEnvironmentResolve, ForwardsOnlyWhenTheDomainIsUp) {
    g_delegate_calls = 0;
    // Any non-null start value would do; its own address makes it visible when a refused call sets
    // the pointer to null.
    void* out = &out;
    HostEnvironment ready(fake_exports(), "", "", true);
    EXPECT_EQ(0, ready.try_create_delegate("A", "T", "M", &out));
    EXPECT_EQ(reinterpret_cast<void*>(&fake_create_delegate), out);
    // The failure status of the export comes back as it is, not replaced by one of the
    // environment's own codes.
    EXPECT_EQ(-2146233069, ready.try_create_delegate("A", "T", "Missing", &out));
    EXPECT_EQ(2, g_delegate_calls);

    // The domain is up here, so the null assembly name alone causes the refusal, and the old entry
    // in out must be wiped.
    EXPECT_EQ(HostEnvironment::kNullArgumentStatus, ready.try_create_delegate(nullptr, "T", "M", &out));
    EXPECT_EQ(nullptr, out);

    HostEnvironment not_ready(fake_exports(), "", "", false);
    out = &out;
    EXPECT_EQ(HostEnvironment::kNotReadyStatus, not_ready.try_create_delegate("A", "T", "M", &out));
    EXPECT_EQ(nullptr, out);

    // No function is set in these exports. Even with the domain flag true, the answer is the
    // not-ready status and not a call through a null pointer.
    HostEnvironment::Exports none;
    HostEnvironment no_export(none, "", "", true);
    EXPECT_EQ(HostEnvironment::kNotReadyStatus, no_export.try_create_delegate("A", "T", "M", &out));
    EXPECT_EQ(2, g_delegate_calls);
}

// A bare file name would make dlopen search the system library paths, where a different file of
// that name could be picked up. An empty folder therefore raises the load error.
TEST(HostEnvironmentPaths, EmptyRuntimeFolderNeverBecomesABareFileName) {
    EXPECT_EQ("/rt/libkavrin.embed.pellastrine.so",
              HostEnvironment::host_library_path("/rt", "libkavrin.embed.pellastrine.so"));
    try {
        HostEnvironment::host_library_path("", "libkavrin.embed.pellastrine.so");
        ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ("DynamicLibrary::load", e.what());
    }
}

// ---- the process-wide start (child processes) ------------------------------------

// The text of what instance() throws, or "<no exception>".
std::string start_failure() {
    try {
        // The suffix kavrintest matches the ending of the environment variables that the tests
        // set, so these starts read only their own settings.
        HostEnvironment::instance(false, "kavrintest");
    } catch (const std::exception& e) {
        // Returned as a std::string, so the text is copied before the exception object is
        // destroyed.
        return e.what();
    }
    return "<no exception>";
}

// Returns text instead of using a test assertion, so that a child body can add up several results
// and hand them back as one string; empty means equal.
std::string expect_eq(const std::string& expected, const std::string& actual, const char* what) {
    if (expected == actual) return "";
    return std::string(what) + ": expected [" + expected + "] got [" + actual + "]\n";
}

// The path of a library that this process has loaded.
std::string loaded_path(const char* soname) {
    // RTLD_NOLOAD gives a handle only if the library is already in the process, so asking for the
    // path never loads it.
    void* handle = ::dlopen(soname, RTLD_NOW | RTLD_NOLOAD);
    struct link_map* map = nullptr;
    std::string path;
    // The name belongs to the loader's own record, so it is copied into path before the handle is
    // closed. If any step fails, path stays empty.
    if (handle && ::dlinfo(handle, RTLD_DI_LINKMAP, &map) == 0 && map) path = map->l_name;
    // Even with RTLD_NOLOAD a successful dlopen adds a reference, which has to be given back.
    if (handle) ::dlclose(handle);
    return path;
}

TEST(HostEnvironmentStart, HostLibraryNotLoadable) {
    KAVRIN_EXPECT_IN_CHILD([] {
        // The runtime folder exists but holds no host library, so the start gets as far as loading
        // and fails there.
        TempDir empty;
        ::setenv("NETCORE_WRAPPER_NETCORE_DIR_kavrintest", empty.path().c_str(), 1);
        ::setenv("NETCORE_WRAPPER_ASSEMBLY_DIR_kavrintest", empty.at("missing").c_str(), 1);
        std::string failures;
        failures += expect_eq("DynamicLibrary::load", start_failure(), "first start");
        // Nothing was loaded, so a second start tries again and fails the same way.
        failures += expect_eq("DynamicLibrary::load", start_failure(), "second start");
        return failures;
    });
}

// Pins the whole trace of a failed start, line by line, including the \r\n line ends. The value "
// 2" shows that a leading space doesn't stop the setting from counting as positive.
TEST(HostEnvironmentStart, TraceOfAFailedLoad) {
    KAVRIN_EXPECT_IN_CHILD([] {
        TempDir dir;
        const std::string out = dir.at("stdout.txt");
        // Redirects stdout before the start, so that its first trace line is already in the file.
        if (!std::freopen(out.c_str(), "w", stdout)) return std::string("freopen failed\n");
        ::setenv("COREHOST_TRACE", " 2", 1);
        ::setenv("NETCORE_WRAPPER_NETCORE_DIR_kavrintest", dir.at("missing").c_str(), 1);
        ::unsetenv("NETCORE_WRAPPER_ASSEMBLY_DIR_kavrintest");
        std::string failures = expect_eq("DynamicLibrary::load", start_failure(), "start");
        // Output to a file is normally buffered, so without this flush the file could still be
        // empty or cut short when it is read.
        std::fflush(stdout);
        // One folder variable names a missing folder and the other is unset; the trace shows the
        // folder of the executable used for both.
        const std::string exe_dir = pal::path_get_directory(pal::get_entry_point_exe());
        const std::string lib = exe_dir + "/libkavrin.embed.pellastrine.so";
        const std::string expected = "CLR host tracing enabled\r\n"
                                     "Initializing .NET Core host...\r\n"
                                     "NETCORE_DIR: '" + exe_dir + "'\r\n"
                                     "PRODUCT_ASSEMBLY_DIR: '" + exe_dir + "'\r\n"
                                     "Loading: '" + lib + "'\r\n"
                                     "Try get module...\r\n"
                                     "No existed module...\r\n"
                                     "No module...\r\n"
                                     "No: '" + lib + "'\r\n";
        failures += expect_eq(expected, testsupport::read_file(out), "trace");
        return failures;
    });
}

TEST(HostEnvironmentStart, TraceStaysOffUnlessPositive) {
    // An empty value, zero, a negative number and text that doesn't begin with a digit must all
    // leave tracing off.
    for (const char* value : {"", "0", "-1", "x1"}) {
        // Each value runs in its own child, because the redirected stdout and the changed
        // environment would otherwise carry over to the next one.
        KAVRIN_EXPECT_IN_CHILD([value] {
            TempDir dir;
            const std::string out = dir.at("stdout.txt");
            if (!std::freopen(out.c_str(), "w", stdout)) return std::string("freopen failed\n");
            ::setenv("COREHOST_TRACE", value, 1);
            trace::initialize();
            trace::info("%s", "line");
            std::fflush(stdout);
            // Passes the tested value as the label, so a failure tells which setting switched the
            // trace on.
            return expect_eq("", testsupport::read_file(out), value);
        });
    }
}

// Once a library has been found, a missing export is a lasting failure: later starts, calls
// without a name and the host classes all report the same text.
TEST(HostEnvironmentStart, FoundLibraryWithoutExportsFailsEveryLaterStart) {
    KAVRIN_EXPECT_IN_CHILD([] {
        // A runtime folder whose host library is a library this process has
        // already loaded: the start joins it as a guest and finds no exports.
        const std::string libm = loaded_path("libm.so.6");
        if (libm.empty()) return std::string("libm.so.6 not found in the process\n");
        TempDir base;
        // The variable points at the base folder, while the library is looked for in netcore2.0
        // below it, as the expected trace confirms.
        base.mkdir("netcore2.0");
        // The link leads to the very file that is already loaded, so the loader recognizes it as
        // the same library although the path differs.
        base.symlink(libm, "netcore2.0/libkavrin.embed.pellastrine.so");
        ::setenv("NETCORE_WRAPPER_NETCORE_DIR_kavrintest", base.path().c_str(), 1);
        const std::string out = base.at("stdout.txt");
        if (!std::freopen(out.c_str(), "w", stdout)) return std::string("freopen failed\n");
        ::setenv("COREHOST_TRACE", "1", 1);
        std::string failures;
        // Getting as far as a symbol lookup shows that loading worked; the C math library has no
        // export of this name.
        failures += expect_eq("No such symbol: pellastrine_initialize", start_failure(), "first start");
        std::fflush(stdout);
        const std::string lines = testsupport::read_file(out);
        // Only the end of the trace is compared, from the loading step on; the lines before it are
        // left out of the check.
        const std::string tail = "Loading: '" + base.at("netcore2.0/libkavrin.embed.pellastrine.so") +
                                 "'\r\nTry get module...\r\nUsing existed module...\r\nwrap dll loaded\r\n";
        // The size test has to come first: with a shorter trace the unsigned subtraction would
        // wrap to a huge offset and compare would throw.
        if (lines.size() < tail.size() || lines.compare(lines.size() - tail.size(), tail.size(), tail) != 0)
            failures += "trace of joining a loaded library: [" + lines + "]\n";
        failures += expect_eq("No such symbol: pellastrine_initialize", start_failure(), "second start");
        failures += expect_eq("No such symbol: pellastrine_initialize",
                              [] {
                                  try {
                                      // Passes no name at all. The same error must come back, and
                                      // as a runtime_error, since other exception types are not
                                      // caught here.
                                      HostEnvironment::instance(false, nullptr);
                                  } catch (const std::runtime_error& e) {
                                      return std::string(e.what());
                                  }
                                  return std::string("<no runtime_error>");
                              }(),
                              "host class call");

        // A host class made now is not valid and names the failed start.
        ExchangeHost* exchange = ExchangeHost::get_instance();
        // Without an environment argument the host class depends on the process-wide start, so it
        // must return false here and not let the exception escape.
        if (exchange->initialize("WrpInterop.Kavrin.Email"))
            failures += "the exchange host bound without a host\n";
        // The message is the text of the failed start, not the missing-method sentence, because no
        // entry was ever looked up.
        failures += expect_eq("No such symbol: pellastrine_initialize", exchange->error_msg(), "exchange host");
        ObjectHost* object = ObjectHost::get_instance();
        if (!object->is_not_valid()) failures += "the object host is valid without a host\n";
        return failures;
    });
}

}  // namespace
