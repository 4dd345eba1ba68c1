// The process-wide owner of the .NET runtime: finds the runtime folder and
// the assembly folders, loads the host library, starts the runtime and the
// application domain (or joins the ones another module of the process
// started), and resolves static .NET methods into unmanaged entry points.
#pragma once

#include <exception>
#include <string>
#include <vector>

#include "host/dynamic_library.h"
#include "host/interop_abi.h"

extern const char KavrinDomainName[];

class HostEnvironment {
public:
    // The host library's exports, for a host made from given functions.
    struct Exports {
        pellastrine_initialize_fn initialize = nullptr;
        pellastrine_create_delegate_fn create_delegate = nullptr;
        pellastrine_shutdown_fn shutdown = nullptr;
        pellastrine_is_domain_initialized_fn is_domain_initialized = nullptr;
    };

    // Status of try_create_delegate when the host cannot resolve anything
    // (no create-delegate export, or no application domain up): E_UNEXPECTED.
    static constexpr int kNotReadyStatus = static_cast<int>(0x8000FFFFu);
    // Status of try_create_delegate for a null argument: E_POINTER.
    static constexpr int kNullArgumentStatus = static_cast<int>(0x80004003u);

    // The process-wide host. The first call that finds no host library loaded
    // starts the runtime (or joins a running one) and throws the start's
    // failure; a later call after a start that failed once the library was
    // loaded throws that failure again instead of returning a host that
    // cannot work. Later calls ignore their arguments.
    static HostEnvironment* instance(bool debug, const char* product);

    // A host made from given exports, not started and owning no library
    // (used to drive the domain start and the resolution with other exports).
    HostEnvironment(const Exports& exports, std::string exe_path, std::string product_assembly_dir,
                    bool domain_ready);
    ~HostEnvironment();
    HostEnvironment(const HostEnvironment&) = delete;
    HostEnvironment& operator=(const HostEnvironment&) = delete;

    // Forwards to pellastrine_create_delegate; 0 when *out holds the entry point.
    int try_create_delegate(const char* assembly, const char* type_name, const char* method, void** out) const;

    // True when the domain was created now, false when it was already up.
    // Throws HostException "coreclr_initialize failed - status:0x..." on failure.
    bool create_default_app_domain();

    // Appends `netcore_dir` unless an equal string is already in the list.
    static void complete_app_folders(std::vector<std::string>& folders, const std::string& netcore_dir);

    // The path of the host library in the runtime folder. An empty folder is
    // refused with std::runtime_error "DynamicLibrary::load": the bare file
    // name would make the loader search its own path for the library.
    static std::string host_library_path(const std::string& netcore_dir, const char* file_name);

    const std::string& exe_path() const { return exe_path_; }
    const std::string& netcore_dir() const { return netcore_dir_; }
    const std::string& product_assembly_dir() const { return product_assembly_dir_; }
    bool domain_ready() const { return domain_ready_; }
    // This module loaded the host library itself (and so owns the runtime).
    bool is_owner() const { return library_.is_loaded() && library_.is_first_load(); }

private:
    HostEnvironment() = default;
    static HostEnvironment& storage();
    void initialize(bool debug, const char* product);
    void start(bool debug, const char* product);

    std::string exe_path_;
    std::string netcore_dir_;
    std::string product_assembly_dir_;
    DynamicLibrary library_;
    pellastrine_initialize_fn initialize_fn_ = nullptr;
    pellastrine_create_delegate_fn create_delegate_fn_ = nullptr;
    pellastrine_shutdown_fn shutdown_fn_ = nullptr;
    pellastrine_is_domain_initialized_fn is_domain_initialized_fn_ = nullptr;
    bool domain_ready_ = false;
    bool debug_ = false;
    // The process that started the runtime: a child made by fork() shares
    // the host's memory but has none of the runtime's threads, and a shutdown
    // there would wait for ever on the finalizer thread it lacks.
    long starting_pid_ = 0;
    // The failure of a start that got as far as loading the host library.
    std::exception_ptr start_failure_;
};
