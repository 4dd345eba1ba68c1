// Helpers shared by the hosting-layer tests: temporary folder trees and
// running a check in a child process (for the process-wide host).
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>

#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

namespace testsupport {

// A temporary folder, removed with everything in it at the end of the test.
class TempDir {
public:
    TempDir() {
        char pattern[] = "/tmp/kavrin_host_test_XXXXXX";
        const char* made = ::mkdtemp(pattern);
        path_ = made != nullptr ? made : "";
    }
    ~TempDir() {
        if (!path_.empty())
            ::nftw(path_.c_str(), [](const char* p, const struct stat*, int, struct FTW*) { return ::remove(p); },
                   16, FTW_DEPTH | FTW_PHYS);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }
    std::string at(const std::string& relative) const { return path_ + "/" + relative; }

    // Makes a folder (parents included) below the temporary folder.
    std::string mkdir(const std::string& relative) const {
        std::string full = path_;
        size_t pos = 0;
        while (pos != std::string::npos) {
            size_t next = relative.find('/', pos);
            full = path_ + "/" + relative.substr(0, next);
            ::mkdir(full.c_str(), 0755);
            pos = next == std::string::npos ? next : next + 1;
        }
        return full;
    }
    std::string touch(const std::string& relative) const {
        std::string full = at(relative);
        std::ofstream(full) << "x";
        return full;
    }
    std::string symlink(const std::string& target, const std::string& relative) const {
        std::string full = at(relative);
        EXPECT_EQ(0, ::symlink(target.c_str(), full.c_str())) << full;
        return full;
    }

private:
    std::string path_;
};

// Sets an environment variable for the scope (nullptr: unset), then restores it.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        const char* old = std::getenv(name);
        had_ = old != nullptr;
        if (had_) old_ = old;
        if (value != nullptr)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    ~ScopedEnv() {
        if (had_)
            ::setenv(name_.c_str(), old_.c_str(), 1);
        else
            ::unsetenv(name_.c_str());
    }

private:
    std::string name_;
    std::string old_;
    bool had_ = false;
};

inline std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Runs `check` in a child process; it returns an empty string when all holds,
// else a description of what failed, which the test shows.
#define KAVRIN_EXPECT_IN_CHILD(check)                                        \
    EXPECT_EXIT(                                                             \
        {                                                                    \
            std::string failure_ = (check)();                                \
            std::fprintf(stderr, "%s", failure_.c_str());                    \
            std::fflush(nullptr);                                            \
            std::_Exit(failure_.empty() ? 0 : 1);                            \
        },                                                                   \
        ::testing::ExitedWithCode(0), "")

}  // namespace testsupport
