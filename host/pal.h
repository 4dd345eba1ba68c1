// Platform layer of the hosting layer: environment variables, paths, the
// running executable, the existence test, the dynamic loader, error texts,
// and the discovery of the runtime folder and of the assembly folders.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace pal {

// ---- runtime folder versions ("netcore" MAJOR "." MINOR) --------------------

struct NetcoreVersion {
    int32_t major = 0;
    int32_t minor = 0;
};

inline bool operator<(const NetcoreVersion& a, const NetcoreVersion& b) {
    return a.major < b.major || (a.major == b.major && a.minor < b.minor);
}

struct NetcoreFolder {
    NetcoreVersion version;
    std::string name;
};

// Ordered by the version alone.
inline bool operator<(const NetcoreFolder& a, const NetcoreFolder& b) { return a.version < b.version; }

// True when `text` is not empty and holds only ASCII decimal digits.
bool cxxaw_isdigitstr(const std::string& text);

// The substring from `start` of `length` characters (all the rest for npos);
// empty when `start` lies beyond the end.
std::string cxxaw_substr(const std::string& text, size_t start, size_t length = std::string::npos);

// True when `text` holds exactly one '.'; `out` then holds the parts before and after it.
bool split(const std::string& text, std::pair<std::string, std::string>& out);

// Parses a runtime folder name such as "netcore6.0". A name whose major or
// minor part does not fit in int32 is refused, so that folder is skipped.
bool try_parse(const std::string& name, NetcoreVersion& version);

// ---- environment and paths ---------------------------------------------------

// True when the variable is set and not empty. Set but empty: `out` holds the
// empty value, false. Unset: `out` is cleared, false.
bool getenv(const char* name, std::string& out);

// The C library's atoi of the text.
int to_int(const std::string& text);

// Real path of the running executable; empty when the system cannot report it.
std::string get_entry_point_exe();

// The id of the calling process.
long current_process_id();

// Everything before the last '/'; empty when there is none.
std::string path_get_directory(const std::string& path);

// An empty path becomes `part`; otherwise path + "/" + part.
void path_append(std::string& path, const std::string& part);

// A copy of `base` with `part` appended by path_append.
std::string build_path(const std::string& base, const std::string& part);

// True when the path can be opened for reading (a folder counts too).
bool is_file_exists(const std::string& path);

// ---- dynamic loader ------------------------------------------------------------

// Loads with immediate binding and global symbols; null on failure.
void* load_library(const std::string& path);

// Finds a library that is already loaded in the process (no load); true when found.
bool get_module(const std::string& path, void** handle);

void* get_symbol(void* handle, const char* name);

void free_library(void* handle);

// ---- folder discovery ------------------------------------------------------------

// Newest runtime folder under `base` (a real directory named netcoreMAJOR.MINOR,
// symbolic links refused) that holds `library_name`; its full path in `out`.
bool get_major_netcore_path(const std::string& base, const std::string& library_name, std::string& out);

// The sub-folders of `base` (with `debug`, their "debug" folders), each inserted
// at the front of `folders`, except "vellum", which is appended at the end.
void get_app_folders(const std::string& base, bool debug, std::vector<std::string>& folders);

// The elements joined by `separator`; duplicates stay in.
std::string join(const std::vector<std::string>& items, char separator);

// ---- error texts and output ----------------------------------------------------

// The C library's text for an errno code.
std::string to_error_string(int code);

// prefix + "0x" + the code's 32 bits in lower-case hexadecimal + suffix.
std::string to_error_string_with_status_code(const std::string& prefix, int32_t code, const std::string& suffix);

// Writes the formatted text to standard output, followed by "\r\n".
void out_vprintf(const char* format, va_list args);

}  // namespace pal
