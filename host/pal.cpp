/*
 * Wraps the POSIX file, process and dynamic loader calls that the host start relies on, and
 * chooses folders on disk. Failed lookups come back as false, null or an empty string, so callers
 * must test the result. The two folder searches share DirReader for listing:
 * get_major_netcore_path() parses the entry names into versions and returns one folder, while
 * get_app_folders() gathers many, which join() can turn into a single path list.
 */
#include "host/pal.h"

#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#ifdef __APPLE__
#include <mach-o/dyld.h>
#endif

namespace pal {

namespace {

// Joins a folder and an entry name with one '/', unless the folder already ends with one.
std::string join_entry(const std::string& folder, const std::string& name) {
    // "/opt/" and "/opt" both give "/opt/a" for the entry "a". An empty folder would give "/a",
    // but the callers get here only after opendir() has accepted the folder.
    if (!folder.empty() && folder.back() == '/') return folder + name;
    return folder + "/" + name;
}

bool is_dot_entry(const char* name) {
    return std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0;
}

// A digit string as int32; false when its value does not fit.
bool parse_int32(const std::string& digits, int32_t& out) {
    // The 64-bit total is checked after each digit, so it cannot overflow however long the text
    // is: "2147483648" is refused at its last digit. The caller has already made sure that the
    // text is digits only.
    int64_t value = 0;
    for (char c : digits) {
        value = value * 10 + (c - '0');
        if (value > INT32_MAX) return false;
    }
    out = static_cast<int32_t>(value);
    return true;
}

// A real directory: the listing says so, or, when the listing does not tell,
// lstat does. Symbolic links are not directories here.
bool is_real_directory(const std::string& folder, const struct dirent* entry) {
#ifdef _DIRENT_HAVE_D_TYPE
    if (entry->d_type == DT_DIR) return true;
    if (entry->d_type != DT_UNKNOWN) return false;
#endif
    struct stat st;
    if (::lstat(join_entry(folder, entry->d_name).c_str(), &st) != 0) return false;
    return S_ISDIR(st.st_mode);
}

// A directory or a symbolic link to one (assembly folders may be linked in).
bool is_directory_or_link_to_one(const std::string& folder, const struct dirent* entry) {
#ifdef _DIRENT_HAVE_D_TYPE
    if (entry->d_type == DT_DIR) return true;
    if (entry->d_type != DT_UNKNOWN && entry->d_type != DT_LNK) return false;
#endif
    struct stat st;
    // stat() follows the link, so a link to a folder is accepted and a dangling one is skipped.
    if (::stat(join_entry(folder, entry->d_name).c_str(), &st) != 0) return false;
    return S_ISDIR(st.st_mode);
}

// Owns the directory handle and closes it at the end of the scope, early returns included. Copying
// is disabled because two owners would close the same handle twice.
class DirReader {
public:
    explicit DirReader(const std::string& path) : dir_(::opendir(path.c_str())) {}
    ~DirReader() {
        if (dir_) ::closedir(dir_);
    }
    DirReader(const DirReader&) = delete;
    DirReader& operator=(const DirReader&) = delete;
    bool is_open() const { return dir_ != nullptr; }
    // Call only when is_open() is true. The entry may be overwritten by the next call, so callers
    // copy the name. Null means the end of the listing or a read error, with no distinction made.
    const struct dirent* next() { return ::readdir(dir_); }

private:
    DIR* dir_;
};

}  // namespace

bool cxxaw_isdigitstr(const std::string& text) {
    // Refusing empty text is what rejects names with a missing number, such as "netcore8." or
    // "netcore.0".
    if (text.empty()) return false;
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string cxxaw_substr(const std::string& text, size_t start, size_t length) {
    // std::string::substr throws when start is past the end; this returns an empty string instead.
    if (start > text.size()) return std::string();
    return text.substr(start, length);
}

bool split(const std::string& text, std::pair<std::string, std::string>& out) {
    // Exactly one dot is required: "8.0" gives "8" and "0", while "8" and "8.0.1" are refused and
    // leave out unchanged.
    size_t dot = text.find('.');
    if (dot == std::string::npos || text.find('.', dot + 1) != std::string::npos) return false;
    out.first = cxxaw_substr(text, 0, dot);
    out.second = cxxaw_substr(text, dot + 1);
    return true;
}

bool try_parse(const std::string& name, NetcoreVersion& version) {
    static const char kPrefix[] = "netcore";
    const size_t prefix_len = sizeof(kPrefix) - 1;
    if (name.size() < prefix_len || name.compare(0, prefix_len, kPrefix) != 0) return false;
    std::pair<std::string, std::string> parts;
    if (!split(cxxaw_substr(name, prefix_len), parts)) return false;
    if (!cxxaw_isdigitstr(parts.first) || !cxxaw_isdigitstr(parts.second)) return false;
    // Parsing goes into a local so that a minor number out of range does not leave the caller's
    // version half written. "netcore8.0" yields major 8 and minor 0.
    NetcoreVersion parsed;
    if (!parse_int32(parts.first, parsed.major) || !parse_int32(parts.second, parsed.minor)) return false;
    version = parsed;
    return true;
}

bool getenv(const char* name, std::string& out) {
    const char* value = std::getenv(name);
    if (value == nullptr) {
        out.clear();
        return false;
    }
    out = value;
    // A variable that is set but empty reads as unset.
    return !out.empty();
}

int to_int(const std::string& text) { return std::atoi(text.c_str()); }

long current_process_id() { return static_cast<long>(::getpid()); }

std::string get_entry_point_exe() {
    char buffer[1024];
#ifdef __APPLE__
    uint32_t size = sizeof(buffer);
    if (_NSGetExecutablePath(buffer, &size) != 0) return std::string();
    std::string path(buffer);
#else
    // readlink() adds no terminating zero, so the string below is built from the returned length.
    ssize_t len = ::readlink("/proc/self/exe", buffer, sizeof(buffer));
    // A result that fills the buffer may be cut short: report nothing rather than a wrong path.
    if (len <= 0 || static_cast<size_t>(len) >= sizeof(buffer)) return std::string();
    std::string path(buffer, static_cast<size_t>(len));
#endif
    // Resolves symbolic links, so folders are derived from the real location. The result is
    // allocated by realpath() and must be freed; on failure the unresolved path is kept.
    if (char* real = ::realpath(path.c_str(), nullptr)) {
        path = real;
        std::free(real);
    }
    return path;
}

std::string path_get_directory(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return std::string();
    return path.substr(0, slash);
}

void path_append(std::string& path, const std::string& part) {
    if (path.empty()) {
        path = part;
        return;
    }
    // Unlike join_entry(), this adds the slash even after an existing one: "/a/" and "b" give
    // "/a//b".
    path += '/';
    path += part;
}

std::string build_path(const std::string& base, const std::string& part) {
    std::string path = base;
    path_append(path, part);
    return path;
}

bool is_file_exists(const std::string& path) {
    // Opening for reading also succeeds on a directory, and get_app_folders() depends on that to
    // test for its "debug" subfolder.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

// RTLD_NOW makes unresolved functions fail here rather than at their first call, and RTLD_GLOBAL
// offers the library's symbols to libraries loaded later.
void* load_library(const std::string& path) { return ::dlopen(path.c_str(), RTLD_NOW | RTLD_GLOBAL); }

// Finds a library only if it is already in the process. Success still takes a reference, which
// needs its own free_library() to be released.
bool get_module(const std::string& path, void** handle) {
    *handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    return *handle != nullptr;
}

void* get_symbol(void* handle, const char* name) { return ::dlsym(handle, name); }

void free_library(void* handle) { ::dlclose(handle); }

bool get_major_netcore_path(const std::string& base, const std::string& library_name, std::string& out) {
    std::vector<NetcoreFolder> folders;
    {
        DirReader dir(base);
        if (!dir.is_open()) return false;
        while (const struct dirent* entry = dir.next()) {
            if (is_dot_entry(entry->d_name) || !is_real_directory(base, entry)) continue;
            NetcoreFolder folder;
            if (!try_parse(entry->d_name, folder.version)) continue;
            folder.name = entry->d_name;
            folders.push_back(std::move(folder));
        }
    }
    // Sorted ascending and walked from the back, so the greatest folder in NetcoreFolder's
    // ordering is tried first. One without a readable library_name is passed over for the next
    // lower. When none fits, out is left alone.
    std::stable_sort(folders.begin(), folders.end());
    for (auto it = folders.rbegin(); it != folders.rend(); ++it) {
        std::string candidate = join_entry(base, it->name);
        if (is_file_exists(join_entry(candidate, library_name))) {
            out = candidate;
            return true;
        }
    }
    return false;
}

void get_app_folders(const std::string& base, bool debug, std::vector<std::string>& folders) {
    DirReader dir(base);
    if (!dir.is_open()) return;
    std::vector<std::string> front;  // in listing order; inserted at the front, so reversed
    std::vector<std::string> back;   // "vellum"
    while (const struct dirent* entry = dir.next()) {
        if (is_dot_entry(entry->d_name) || !is_directory_or_link_to_one(base, entry)) continue;
        std::string folder = join_entry(base, entry->d_name);
        if (debug) {
            folder = join_entry(folder, "debug");
            if (!is_file_exists(folder)) continue;
        }
        if (std::strcmp(entry->d_name, "vellum") == 0)
            back.push_back(std::move(folder));
        else
            front.push_back(std::move(folder));
    }
    // If the listing gives a, vellum, b and folders already holds x, the result is b, a, x,
    // vellum. Listing order comes from the file system and is not sorted.
    folders.insert(folders.begin(), front.rbegin(), front.rend());
    folders.insert(folders.end(), back.begin(), back.end());
}

std::string join(const std::vector<std::string>& items, char separator) {
    std::string result;
    for (size_t i = 0; i < items.size(); ++i) {
        // Separators go only between items: "/a" and "/b" become "/a:/b", and an empty list gives
        // an empty string.
        if (i != 0) result += separator;
        result += items[i];
    }
    return result;
}

std::string to_error_string(int code) { return std::strerror(code); }

std::string to_error_string_with_status_code(const std::string& prefix, int32_t code, const std::string& suffix) {
    // The longest text is "0x", eight digits and the terminating zero, 11 bytes in all. Digits are
    // not padded, so 5 prints as 0x5.
    char hex[16];
    std::snprintf(hex, sizeof(hex), "0x%x", static_cast<unsigned int>(static_cast<uint32_t>(code)));
    return prefix + hex + suffix;
}

void out_vprintf(const char* format, va_list args) {
    std::vprintf(format, args);
    std::printf("\r\n");
}

}  // namespace pal
