// Stand-in for the host library `pellastrine`: a thin layer over
// the hosting API of the .NET Core runtime (libcoreclr.so), with the test
// controls of the stand-in platform.
//
// Exports (default visibility; everything else is hidden):
//   int pellastrine_load(const char* coreclr_path)               0: not loaded, 1: loaded
//   int pellastrine_initialize(exe, domain, count, keys, values) 0: runtime and domain up
//   int pellastrine_create_delegate(asm, type, method, void**)   0: *out holds the entry point
//   int pellastrine_shutdown()                                   status of coreclr_shutdown
//   int pellastrine_is_domain_initialized()                      1 when a domain is up
// Each export is left out when KAVRIN_OMIT_<export name> is defined (the
// variants used by the start-up failure tests).
//
// Test controls (environment variables, read once, at the first export call):
//   KAVRIN_STANDIN_REFUSE="Class::Method=status;..."  create_delegate returns
//       that status (decimal, or 0x.. hexadecimal; may be negative; 0 is
//       ignored) for that .NET class and method without asking the runtime.
//   KAVRIN_STANDIN_LOAD_FAIL=1        pellastrine_load returns 0.
//   KAVRIN_STANDIN_INIT_STATUS=<int>  pellastrine_initialize returns that status
//       without starting the runtime.
//   KAVRIN_STANDIN_LOG=<path>         one line per request appended to the file
//       (see log_line below for the formats).

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#define PELL_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// The hosting API of libcoreclr.so, declared from its documented signatures.
typedef int (*coreclr_initialize_fn)(const char* exe_path, const char* domain_name, int property_count,
                                     const char** keys, const char** values, void** host_handle,
                                     unsigned int* domain_id);
typedef int (*coreclr_create_delegate_fn)(void* host_handle, unsigned int domain_id, const char* assembly_name,
                                          const char* type_name, const char* method_name, void** delegate);
typedef int (*coreclr_shutdown_fn)(void* host_handle, unsigned int domain_id);

// HRESULTs handed out when the runtime is not there to ask.
constexpr int kE_FAIL = static_cast<int>(0x80004005u);
constexpr int kE_POINTER = static_cast<int>(0x80004003u);
constexpr int kE_INVALIDARG = static_cast<int>(0x80070057u);
constexpr int kHOST_E_INVALIDOPERATION = static_cast<int>(0x80131022u);

const char kInvariantKey[] = "System.Globalization.Invariant";

struct Refusal {
    std::string type_name;
    std::string method;
    int status;
};

struct Controls {
    bool load_fail = false;
    bool has_init_status = false;
    int init_status = 0;
    int log_fd = -1;
    std::vector<Refusal> refusals;
};

struct Runtime {
    void* library = nullptr;
    coreclr_initialize_fn initialize = nullptr;
    coreclr_create_delegate_fn create_delegate = nullptr;
    coreclr_shutdown_fn shutdown = nullptr;
    void* host_handle = nullptr;
    unsigned int domain_id = 0;
    bool domain_up = false;
};

std::mutex g_mutex;  // guards g_runtime
Runtime g_runtime;

bool parse_int(const std::string& text, int* out) {
    if (text.empty()) return false;
    const char* s = text.c_str();
    bool negative = false;
    if (*s == '-' || *s == '+') {
        negative = (*s == '-');
        ++s;
    }
    int base = 10;
    if (s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        base = 16;
        s += 2;
    }
    if (*s == '\0') return false;
    errno = 0;
    char* end = nullptr;
    unsigned long long v = std::strtoull(s, &end, base);
    if (errno != 0 || *end != '\0' || v > 0xFFFFFFFFull) return false;
    uint32_t bits = static_cast<uint32_t>(v);
    if (negative) bits = 0u - bits;
    std::memcpy(out, &bits, sizeof bits);
    return true;
}

std::string trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return std::string();
    size_t e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

void parse_refusals(const char* text, std::vector<Refusal>* out) {
    std::string all(text);
    size_t pos = 0;
    while (pos <= all.size()) {
        size_t end = all.find(';', pos);
        if (end == std::string::npos) end = all.size();
        std::string item = trim(all.substr(pos, end - pos));
        pos = end + 1;
        size_t eq = item.rfind('=');
        if (eq == std::string::npos) continue;
        std::string target = item.substr(0, eq);
        size_t sep = target.rfind("::");
        if (sep == std::string::npos) continue;
        Refusal r;
        r.type_name = trim(target.substr(0, sep));
        r.method = trim(target.substr(sep + 2));
        if (r.type_name.empty() || r.method.empty()) continue;
        if (!parse_int(trim(item.substr(eq + 1)), &r.status) || r.status == 0) continue;
        out->push_back(r);
    }
}

// Made once and never destroyed: the exports stay usable during process exit
// (the module shuts the runtime down from an exit handler).
const Controls& controls() {
    static const Controls* c = [] {
        Controls* pv = new Controls();
        Controls& v = *pv;
        const char* s = std::getenv("KAVRIN_STANDIN_LOAD_FAIL");
        v.load_fail = s && std::strcmp(s, "1") == 0;
        s = std::getenv("KAVRIN_STANDIN_INIT_STATUS");
        if (s && *s) v.has_init_status = parse_int(trim(s), &v.init_status);
        s = std::getenv("KAVRIN_STANDIN_REFUSE");
        if (s && *s) parse_refusals(s, &v.refusals);
        s = std::getenv("KAVRIN_STANDIN_LOG");
        if (s && *s) v.log_fd = ::open(s, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
        return pv;
    }();
    return *c;
}

const char* str_or_null(const char* s) { return s ? s : "(null)"; }

std::string decimal(int v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%d", v);
    return buf;
}

// One line, written with one write() on a file opened with O_APPEND, so that
// it is in the file at once, whatever happens to the process afterwards.
void log_line(const std::string& line) {
    int fd = controls().log_fd;
    if (fd < 0) return;
    std::string text = line + "\n";
    const char* p = text.data();
    size_t left = text.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return;
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
}

[[maybe_unused]] int find_refusal(const char* type_name, const char* method, int* status) {
    if (!type_name || !method) return 0;
    for (const Refusal& r : controls().refusals) {
        if (r.type_name == type_name && r.method == method) {
            *status = r.status;
            return 1;
        }
    }
    return 0;
}

}  // namespace

#if !defined(KAVRIN_OMIT_pellastrine_load)
PELL_EXPORT int pellastrine_load(const char* coreclr_path) {
    const Controls& c = controls();
    log_line(std::string("load ") + str_or_null(coreclr_path));
    if (c.load_fail || !coreclr_path) return 0;
    std::lock_guard<std::mutex> lock(g_mutex);
    if (g_runtime.library) return 1;
    void* lib = ::dlopen(coreclr_path, RTLD_NOW | RTLD_GLOBAL);
    if (!lib) return 0;
    auto init = reinterpret_cast<coreclr_initialize_fn>(::dlsym(lib, "coreclr_initialize"));
    auto create = reinterpret_cast<coreclr_create_delegate_fn>(::dlsym(lib, "coreclr_create_delegate"));
    auto shut = reinterpret_cast<coreclr_shutdown_fn>(::dlsym(lib, "coreclr_shutdown"));
    if (!init || !create || !shut) {
        ::dlclose(lib);
        return 0;
    }
    g_runtime.library = lib;
    g_runtime.initialize = init;
    g_runtime.create_delegate = create;
    g_runtime.shutdown = shut;
    return 1;
}
#endif

#if !defined(KAVRIN_OMIT_pellastrine_initialize)
PELL_EXPORT int pellastrine_initialize(const char* exe_path, const char* domain_name, int property_count,
                                       const char** keys, const char** values) {
    const Controls& c = controls();
    log_line(std::string("initialize exe=") + str_or_null(exe_path) + " domain=" + str_or_null(domain_name));
    bool args_ok = property_count >= 0 && (property_count == 0 || (keys && values));
    bool has_invariant = false;
    if (args_ok) {
        for (int i = 0; i < property_count; ++i) {
            log_line(std::string("property ") + str_or_null(keys[i]) + "=" + str_or_null(values[i]));
            if (!keys[i] || !values[i]) args_ok = false;
            else if (std::strcmp(keys[i], kInvariantKey) == 0) has_invariant = true;
        }
    }
    if (c.has_init_status) return c.init_status;
    if (!args_ok || !domain_name) return kE_INVALIDARG;

    std::lock_guard<std::mutex> lock(g_mutex);
    if (!g_runtime.initialize) return kE_FAIL;              // runtime not loaded
    if (g_runtime.domain_up) return kHOST_E_INVALIDOPERATION;  // one domain per process

    // The caller's properties, then the Invariant one (plain arrays: no
    // template instantiation of the standard library leaks into the exports).
    int count = property_count + (has_invariant ? 0 : 1);
    const char** k = static_cast<const char**>(std::calloc(static_cast<size_t>(count) + 1, sizeof(const char*)));
    const char** v = static_cast<const char**>(std::calloc(static_cast<size_t>(count) + 1, sizeof(const char*)));
    if (!k || !v) {
        std::free(k);
        std::free(v);
        return static_cast<int>(0x8007000Eu);  // E_OUTOFMEMORY
    }
    for (int i = 0; i < property_count; ++i) {
        k[i] = keys[i];
        v[i] = values[i];
    }
    if (!has_invariant) {
        // This runtime finds no ICU on the machine and aborts without it.
        k[property_count] = kInvariantKey;
        v[property_count] = "true";
    }
    void* handle = nullptr;
    unsigned int domain_id = 0;
    int status = g_runtime.initialize(exe_path ? exe_path : "", domain_name, count, k, v, &handle, &domain_id);
    std::free(k);
    std::free(v);
    if (status >= 0) {  // S_OK, or S_FALSE for a runtime that was already up
        g_runtime.host_handle = handle;
        g_runtime.domain_id = domain_id;
        g_runtime.domain_up = true;
        status = 0;
    }
    return status;
}
#endif

#if !defined(KAVRIN_OMIT_pellastrine_create_delegate)
PELL_EXPORT int pellastrine_create_delegate(const char* assembly, const char* type_name, const char* method,
                                            void** delegate) {
    controls();
    int status = 0;
    if (delegate) *delegate = nullptr;
    if (!find_refusal(type_name, method, &status)) {
        if (!delegate) {
            status = kE_POINTER;
        } else if (!assembly || !type_name || !method) {
            status = kE_INVALIDARG;
        } else {
            coreclr_create_delegate_fn create = nullptr;
            void* handle = nullptr;
            unsigned int domain_id = 0;
            {
                std::lock_guard<std::mutex> lock(g_mutex);
                if (g_runtime.domain_up) {
                    create = g_runtime.create_delegate;
                    handle = g_runtime.host_handle;
                    domain_id = g_runtime.domain_id;
                }
            }
            if (!create) {
                status = kE_FAIL;
            } else {
                void* fn = nullptr;
                status = create(handle, domain_id, assembly, type_name, method, &fn);
                if (status == 0 && !fn) status = kE_FAIL;
                if (status == 0) *delegate = fn;
            }
        }
    }
    log_line(std::string("create_delegate ") + str_or_null(assembly) + " " + str_or_null(type_name) + " " +
             str_or_null(method) + " -> " + decimal(status));
    return status;
}
#endif

#if !defined(KAVRIN_OMIT_pellastrine_shutdown)
PELL_EXPORT int pellastrine_shutdown() {
    controls();
    int status;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        if (!g_runtime.domain_up || !g_runtime.shutdown) {
            status = kE_FAIL;
        } else {
            status = g_runtime.shutdown(g_runtime.host_handle, g_runtime.domain_id);
            g_runtime.domain_up = false;
            g_runtime.host_handle = nullptr;
        }
    }
    log_line("shutdown -> " + decimal(status));
    return status;
}
#endif

#if !defined(KAVRIN_OMIT_pellastrine_is_domain_initialized)
PELL_EXPORT int pellastrine_is_domain_initialized() {
    controls();
    int up;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        up = g_runtime.domain_up ? 1 : 0;
    }
    log_line("is_domain_initialized -> " + decimal(up));
    return up;
}
#endif
