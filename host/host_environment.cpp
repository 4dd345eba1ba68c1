/*
 * Brings up one shared .NET host for the process and hands out entry points into it. The first
 * successful instance() call works through a fixed order: folders, host library, exported
 * functions, runtime, application domain. A module that finds the library already loaded skips the
 * last two steps and only asks whether a domain is up. domain_ready_ ties the parts together:
 * try_create_delegate() refuses to resolve until it is set, and the destructor shuts down only a
 * domain that was up.
 */
#include "host/host_environment.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "host/forced_unwind.h"
#include "host/host_exceptions.h"
#include "host/pal.h"
#include "host/trace.h"

const char KavrinDomainName[] = "KavrinCLRHostDomain";

namespace {

#ifdef __APPLE__
const char kHostLibraryName[] = "libkavrin.embed.pellastrine.dylib";
const char kHostLibraryDebugName[] = "libkavrin.embed.pellastrine.debug.dylib";
const char kRuntimeLibraryName[] = "libcoreclr.dylib";
#else
const char kHostLibraryName[] = "libkavrin.embed.pellastrine.so";
const char kHostLibraryDebugName[] = "libkavrin.embed.pellastrine.debug.so";
const char kRuntimeLibraryName[] = "libcoreclr.so";
#endif

}  // namespace

HostEnvironment& HostEnvironment::storage() {
    // Destroyed at process exit, after the interpreter has finalized.
    static HostEnvironment host;
    return host;
}

HostEnvironment* HostEnvironment::instance(bool debug, const char* product) {
    HostEnvironment& host = storage();
    // A loaded library marks a start that got past the load. A start that failed earlier leaves it
    // unloaded, so the next call runs start() again from the beginning.
    if (host.library_.is_loaded()) {
        if (host.start_failure_) std::rethrow_exception(host.start_failure_);
        // A guest mirrors the domain of the module that owns the runtime.
        if (!host.domain_ready_ && !host.library_.is_first_load() && host.is_domain_initialized_fn_)
            host.domain_ready_ = host.is_domain_initialized_fn_() != 0;
        return &host;
    }
    trace::initialize();
    host.start(debug, product);
    return &host;
}

void HostEnvironment::start(bool debug, const char* product) {
    try {
        initialize(debug, product);
        // initialize() has to run first, because it binds the function pointers that both branches
        // call and settles which module loaded the library.
        if (library_.is_first_load())
            create_default_app_domain();
        else
            domain_ready_ = is_domain_initialized_fn_() != 0;
    } KAVRIN_CATCH_ALL {
        // Once the library is loaded no later call starts again; keep the
        // failure so that those calls report it rather than use a broken host.
        if (library_.is_loaded()) start_failure_ = std::current_exception();
        throw;
    }
}

HostEnvironment::HostEnvironment(const Exports& exports, std::string exe_path, std::string product_assembly_dir,
                                 bool domain_ready)
    : exe_path_(std::move(exe_path)),
      product_assembly_dir_(std::move(product_assembly_dir)),
      initialize_fn_(exports.initialize),
      create_delegate_fn_(exports.create_delegate),
      shutdown_fn_(exports.shutdown),
      is_domain_initialized_fn_(exports.is_domain_initialized),
      domain_ready_(domain_ready) {}

HostEnvironment::~HostEnvironment() {
    if (shutdown_fn_ != nullptr && domain_ready_) {
        // A guest leaves the runtime running for the module that loaded it. After a fork, a parent
        // with id 100 has starting_pid_ 100 while its child sees 101, so only the parent calls the
        // shutdown.
        if (is_owner() && pal::current_process_id() == starting_pid_) {
            trace::info("Shutdowning .NET Core host...");
            int status = shutdown_fn_();
            trace::info(".NET Core host is down: %d", status);
        }
        domain_ready_ = false;
    }
    // library_ keeps the host library loaded: its can_free is off.
}

std::string HostEnvironment::host_library_path(const std::string& netcore_dir, const char* file_name) {
    if (netcore_dir.empty()) throw std::runtime_error("DynamicLibrary::load");
    return pal::build_path(netcore_dir, file_name);
}

void HostEnvironment::complete_app_folders(std::vector<std::string>& folders, const std::string& netcore_dir) {
    // The comparison is on exact text, so "/opt/net" and "/opt/net/" count as two different
    // folders.
    if (std::find(folders.begin(), folders.end(), netcore_dir) == folders.end()) folders.push_back(netcore_dir);
}

void HostEnvironment::initialize(bool debug, const char* product) {
    trace::info("Initializing .NET Core host...");
    starting_pid_ = pal::current_process_id();
    exe_path_ = pal::get_entry_point_exe();
    debug_ = debug;

    const char* library_name = debug ? kHostLibraryDebugName : kHostLibraryName;
    const std::string exe_dir = pal::path_get_directory(exe_path_);
    // A null product gives an empty suffix, and the variables looked up then end in the
    // underscore.
    const std::string word = product != nullptr ? product : "";

    std::string base;
    // The executable's folder is the fallback when the variable is unset or empty, or when no
    // version folder under it holds the library.
    netcore_dir_ = exe_dir;
    if (pal::getenv(("NETCORE_WRAPPER_NETCORE_DIR_" + word).c_str(), base)) {
        // The folder is chosen by the release file name whatever the debug flag.
        std::string found;
        if (pal::get_major_netcore_path(base, kHostLibraryName, found)) netcore_dir_ = found;
    }
    trace::info("NETCORE_DIR: '%s'", netcore_dir_.c_str());

    std::vector<std::string> folders;
    if (pal::getenv(("NETCORE_WRAPPER_ASSEMBLY_DIR_" + word).c_str(), base))
        pal::get_app_folders(base, debug, folders);
    else
        folders.push_back(exe_dir);
    // Runs after the application folders are collected, so a runtime folder not yet listed goes
    // last.
    complete_app_folders(folders, netcore_dir_);
    product_assembly_dir_ = pal::join(folders, ':');
    trace::info("PRODUCT_ASSEMBLY_DIR: '%s'", product_assembly_dir_.c_str());

    const std::string library_path = host_library_path(netcore_dir_, library_name);
    trace::verbose("Loading: '%s'", library_path.c_str());
    // An exception before this assignment leaves the host free to retry. From here on start()
    // stores the failure for later callers.
    library_ = DynamicLibrary::load(library_path);
    trace::info("wrap dll loaded");
    // The bound functions point into this library, so it must stay mapped for as long as they can
    // be called.
    library_.set_can_free(false);

    initialize_fn_ = library_.get_symbol<pellastrine_initialize_fn>("pellastrine_initialize");
    create_delegate_fn_ = library_.get_symbol<pellastrine_create_delegate_fn>("pellastrine_create_delegate");
    shutdown_fn_ = library_.get_symbol<pellastrine_shutdown_fn>("pellastrine_shutdown");
    is_domain_initialized_fn_ =
        library_.get_symbol<pellastrine_is_domain_initialized_fn>("pellastrine_is_domain_initialized");

    // Only the first loader starts the runtime library; a guest finds that done. Here zero means
    // failure, the reverse of initialize_fn_, where zero means success.
    if (library_.is_first_load()) {
        auto load_fn = library_.get_symbol<pellastrine_load_fn>("pellastrine_load");
        const std::string runtime_path = pal::build_path(netcore_dir_, kRuntimeLibraryName);
        trace::verbose("Loading2: '%s'", runtime_path.c_str());
        if (load_fn(runtime_path.c_str()) == 0) throw std::runtime_error("init pellastrine");
    }
    trace::info(".NET Core host ready.");
}

bool HostEnvironment::create_default_app_domain() {
    if (domain_ready_) return false;
    if (initialize_fn_ == nullptr) throw std::runtime_error("No such symbol: pellastrine_initialize");
    trace::info("Creating default AppDomain...");
    // This pointer borrows the buffer of product_assembly_dir_, so that string must not change
    // before initialize_fn_ returns.
    const char* paths = product_assembly_dir_.c_str();
    trace::verbose("APP_PATH: '%s'", paths);
    trace::verbose("APP_NI_PATHS: '%s'", paths);
    trace::verbose("NATIVE_DLL_SEARCH_DIRECTORIES: '%s'", paths);

    // keys and values are matched by index, and the count of 5 passed below must equal the length
    // of both arrays.
    const char* keys[] = {"TRUSTED_PLATFORM_ASSEMBLIES", "APP_PATHS", "APP_NI_PATHS",
                          "NATIVE_DLL_SEARCH_DIRECTORIES", "AppDomainCompatSwitch"};
    const char* values[] = {"", paths, paths, paths, "UseLatestBehaviorWhenTFMNotSpecified"};
    int status = initialize_fn_(exe_path_.c_str(), KavrinDomainName, 5, keys, values);
    // The status is kept as unsigned so that its hexadecimal form is readable: -2147467259 is
    // reported as 0x80004005. domain_ready_ stays false.
    if (status != 0)
        throw HostException(static_cast<uint32_t>(status),
                            pal::to_error_string_with_status_code("coreclr_initialize failed - status:", status, ""));
    domain_ready_ = true;
    trace::info("Default AppDomain ready.");
    return true;
}

int HostEnvironment::try_create_delegate(const char* assembly, const char* type_name, const char* method,
                                         void** out) const {
    // Tested before the other arguments because *out is cleared next; a caller that passes a valid
    // out therefore sees null, not an old pointer, when one of the checks below refuses the call.
    if (out == nullptr) return kNullArgumentStatus;
    *out = nullptr;
    if (assembly == nullptr || type_name == nullptr || method == nullptr) return kNullArgumentStatus;
    if (create_delegate_fn_ == nullptr || !domain_ready_) return kNotReadyStatus;
    return create_delegate_fn_(assembly, type_name, method, out);
}
