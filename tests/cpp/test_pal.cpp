// The platform layer: version parsing, environment, paths, folder discovery.
#include <gtest/gtest.h>

#include <dirent.h>

#include <climits>
#include <cstring>

#include "host/host_environment.h"
#include "host/pal.h"
#include "test_support.h"

using testsupport::ScopedEnv;
using testsupport::TempDir;

namespace {

// Discovery is tested by this file name alone: the fixture writes a one-character file, which is
// never loaded as a library.
const char kLib[] = "libkavrin.embed.pellastrine.so";

struct ParseCase {
    const char* name;
    bool ok;
    int32_t major;
    int32_t minor;
};

// A name needs the lower-case prefix, digits, exactly one dot and digits again. Signs and spaces
// are refused, but leading zeros are accepted, so "netcore06.10" gives 6 and 10.
TEST(TryParse, AcceptsOnlyNetcoreMajorDotMinor) {
    const ParseCase cases[] = {
        {"netcore6.0", true, 6, 0},
        {"netcore06.10", true, 6, 10},
        {"netcore10.0", true, 10, 0},
        {"netcore2147483647.2147483647", true, INT32_MAX, INT32_MAX},
        {"netcore6", false, 0, 0},
        {"netcore6.0.1", false, 0, 0},
        {"netcore.6", false, 0, 0},
        {"netcore6.", false, 0, 0},
        {"Netcore6.0", false, 0, 0},
        {"netcore", false, 0, 0},
        {"netcor", false, 0, 0},
        {"netcore+6.0", false, 0, 0},
        {"netcore6.-1", false, 0, 0},
        {"netcore 6.0", false, 0, 0},
        {"xnetcore6.0", false, 0, 0},
        // too large for int32: refused, so such a folder is skipped
        {"netcore2147483648.0", false, 0, 0},
        {"netcore1.99999999999999999999", false, 0, 0},
    };
    for (const auto& c : cases) {
        pal::NetcoreVersion v;
        // No accepted name can yield -7, since signs are refused, so finding it afterwards shows
        // the parser did not write the field.
        v.major = -7;
        v.minor = -7;
        EXPECT_EQ(c.ok, pal::try_parse(c.name, v)) << c.name;
        if (c.ok) {
            EXPECT_EQ(c.major, v.major) << c.name;
            EXPECT_EQ(c.minor, v.minor) << c.name;
        } else {
            EXPECT_EQ(-7, v.major) << c.name << ": a refused name leaves the version untouched";
        }
    }
}

// As text "9" sorts after "10"; as numbers 9.9 comes before 10.0. "10.0" and "10.00" parse to
// equal versions, so neither is less than the other.
TEST(TryParse, VersionsOrderNumerically) {
    pal::NetcoreVersion a, b, c;
    ASSERT_TRUE(pal::try_parse("netcore9.9", a));
    ASSERT_TRUE(pal::try_parse("netcore10.0", b));
    ASSERT_TRUE(pal::try_parse("netcore10.00", c));
    EXPECT_TRUE(a < b);
    EXPECT_FALSE(b < a);
    EXPECT_FALSE(b < c);
    EXPECT_FALSE(c < b);
}

TEST(TextHelpers, SplitDigitsSubstr) {
    std::pair<std::string, std::string> parts{"keep", "keep"};
    EXPECT_TRUE(pal::split("6.0", parts));
    EXPECT_EQ("6", parts.first);
    EXPECT_EQ("0", parts.second);
    // One dot is enough for a split, even with nothing on either side. Empty halves therefore have
    // to be caught by the digit check, which refuses an empty string.
    EXPECT_TRUE(pal::split(".", parts));
    EXPECT_EQ("", parts.first);
    EXPECT_EQ("", parts.second);
    EXPECT_FALSE(pal::split("60", parts));
    EXPECT_FALSE(pal::split("6.0.1", parts));

    EXPECT_TRUE(pal::cxxaw_isdigitstr("0123456789"));
    EXPECT_FALSE(pal::cxxaw_isdigitstr(""));
    EXPECT_FALSE(pal::cxxaw_isdigitstr("1a"));
    EXPECT_FALSE(pal::cxxaw_isdigitstr("-1"));

    EXPECT_EQ("core6.0", pal::cxxaw_substr("netcore6.0", 3));
    EXPECT_EQ("co", pal::cxxaw_substr("netcore6.0", 3, 2));
    EXPECT_EQ("", pal::cxxaw_substr("abc", 3));
    // A start beyond the end gives an empty string, where std::string::substr would throw
    // out_of_range.
    EXPECT_EQ("", pal::cxxaw_substr("abc", 9));
}

TEST(PalGetenv, SetEmptyAndUnset) {
    const char* name = "KAVRIN_HOST_TEST_VARIABLE";
    // The stale text shows that the output is overwritten even when the call returns false. A
    // variable set to an empty value is reported just like an unset one.
    std::string out = "stale";
    {
        ScopedEnv env(name, "value");
        EXPECT_TRUE(pal::getenv(name, out));
        EXPECT_EQ("value", out);
    }
    {
        ScopedEnv env(name, "");
        out = "stale";
        EXPECT_FALSE(pal::getenv(name, out));
        EXPECT_EQ("", out);
    }
    {
        ScopedEnv env(name, nullptr);
        out = "stale";
        EXPECT_FALSE(pal::getenv(name, out));
        EXPECT_EQ("", out);
    }
}

// Leading spaces are skipped and reading stops at the first character that is not a digit. Text
// without a number gives 0, so the result cannot tell "0" from bad input.
TEST(PalToInt, IsAtoi) {
    EXPECT_EQ(1, pal::to_int("1"));
    EXPECT_EQ(2, pal::to_int(" 2"));
    EXPECT_EQ(-3, pal::to_int("-3x"));
    EXPECT_EQ(0, pal::to_int("x1"));
    EXPECT_EQ(0, pal::to_int(""));
}

// The directory is whatever precedes the last slash. "/x" therefore gives an empty string, the
// same as a name with no slash, and "a//b" keeps one slash.
TEST(PalPaths, DirectoryAppendBuild) {
    EXPECT_EQ("/usr/bin", pal::path_get_directory("/usr/bin/python3"));
    EXPECT_EQ("", pal::path_get_directory("/x"));
    EXPECT_EQ("", pal::path_get_directory("python3"));
    EXPECT_EQ("", pal::path_get_directory(""));
    EXPECT_EQ("a/", pal::path_get_directory("a//b"));

    std::string p;
    pal::path_append(p, "lib.so");
    EXPECT_EQ("lib.so", p);
    // A slash is added even after a trailing one, giving "/base//lib.so". Only an empty path gets
    // none, so a bare file name stays relative.
    p = "/base/";
    pal::path_append(p, "lib.so");
    EXPECT_EQ("/base//lib.so", p);

    const std::string base = "/base";
    EXPECT_EQ("/base/lib.so", pal::build_path(base, "lib.so"));
    EXPECT_EQ("/base", base);
}

TEST(PalPaths, EntryPointExeIsTheRealPathOfThisProgram) {
    std::string exe = pal::get_entry_point_exe();
    ASSERT_FALSE(exe.empty());
    EXPECT_EQ('/', exe[0]);
    // With a null buffer realpath allocates the result, which must be released with free.
    char* real = ::realpath("/proc/self/exe", nullptr);
    ASSERT_NE(nullptr, real);
    EXPECT_EQ(std::string(real), exe);
    std::free(real);
}

TEST(PalPaths, FileExistsCountsFoldersAndReadableFiles) {
    TempDir dir;
    EXPECT_TRUE(pal::is_file_exists(dir.path()));
    EXPECT_TRUE(pal::is_file_exists(dir.touch("f")));
    EXPECT_FALSE(pal::is_file_exists(dir.at("missing")));
    EXPECT_FALSE(pal::is_file_exists(""));
}

// Separators go between entries and empty entries count too, so two empty strings give a single
// ":".
TEST(PalJoin, JoinsKeepingDuplicates) {
    EXPECT_EQ("", pal::join({}, ':'));
    EXPECT_EQ("a", pal::join({"a"}, ':'));
    EXPECT_EQ("a:b:a", pal::join({"a", "b", "a"}, ':'));
    EXPECT_EQ(":", pal::join({"", ""}, ':'));
}

TEST(PalErrorText, StatusCodeInLowerCaseHexWithoutLeadingZeros) {
    EXPECT_EQ("coreclr_initialize failed - status:0x80131513",
              pal::to_error_string_with_status_code("coreclr_initialize failed - status:",
                                                    static_cast<int32_t>(0x80131513u), ""));
    // The signed status is printed as its 32-bit unsigned pattern, so -1 becomes ffffffff. Zero
    // still prints one digit.
    EXPECT_EQ("s:0xffffffff!", pal::to_error_string_with_status_code("s:", -1, "!"));
    EXPECT_EQ("0x0", pal::to_error_string_with_status_code("", 0, ""));
    EXPECT_EQ("0x1f", pal::to_error_string_with_status_code("", 31, ""));
    EXPECT_EQ(std::string(std::strerror(2)), pal::to_error_string(2));
}

// ---- runtime folder discovery ------------------------------------------------

class NetcoreDiscovery : public ::testing::Test {
protected:
    // A runtime folder, with the host library inside when `with_library`.
    void folder(const std::string& name, bool with_library) {
        dir.mkdir(name);
        if (with_library) dir.touch(name + "/" + kLib);
    }
    // Starts the output with a known text, so a test can see whether discovery wrote to it, and
    // keeps the returned flag in `found` for a separate check.
    std::string find(const std::string& base) {
        std::string out = "untouched";
        found = pal::get_major_netcore_path(base, kLib, out);
        return out;
    }
    TempDir dir;
    bool found = false;
};

// 8.0 is the highest version but holds no library, so the search must fall back to 7.0 rather than
// stop at the newest folder.
TEST_F(NetcoreDiscovery, NewestFolderHoldingTheLibraryWins) {
    folder("netcore6.0", false);
    folder("netcore7.0", true);
    folder("netcore8.0", false);
    EXPECT_EQ(dir.at("netcore7.0"), find(dir.path()));
    EXPECT_TRUE(found);
}

TEST_F(NetcoreDiscovery, VersionsCompareAsNumbers) {
    folder("netcore9.9", true);
    folder("netcore10.0", true);
    folder("netcore2.10", true);
    EXPECT_EQ(dir.at("netcore10.0"), find(dir.path()));
}

// The valid folder has the lowest version and every refused one holds the library, so a more
// lenient parser would pick one of those and fail the check.
TEST_F(NetcoreDiscovery, RefusedNamesAreNotRuntimeFolders) {
    folder("netcore0.1", true);
    for (const char* name : {"netcore6", "netcore6.0.1", "netcore.6", "netcore6.", "Netcore6.0",
                             "netcore2147483648.0", "netcore9.99999999999"})
        folder(name, true);
    EXPECT_EQ(dir.at("netcore0.1"), find(dir.path()));
}

// Both decoys carry higher versions than 1.0, so counting either as a folder could change the
// result. App folder discovery differs here: it does accept links.
TEST_F(NetcoreDiscovery, OnlyRealDirectoriesCount) {
    folder("netcore1.0", true);
    TempDir elsewhere;
    elsewhere.mkdir("real");
    elsewhere.touch(std::string("real/") + kLib);
    dir.symlink(elsewhere.at("real"), "netcore9.0");  // link to a folder holding the library
    dir.touch("netcore8.0");                          // a plain file
    EXPECT_EQ(dir.at("netcore1.0"), find(dir.path()));
}

// The result has a single slash before the folder name, although path_append alone would double
// it.
TEST_F(NetcoreDiscovery, TrailingSlashGivesTheSamePath) {
    folder("netcore2.0", true);
    EXPECT_EQ(dir.at("netcore2.0"), find(dir.path() + "/"));
}

// Covers a version folder without the library, a folder with the library but no version in its
// name, and a base that does not exist. The last is an ordinary "not found", not an error.
TEST_F(NetcoreDiscovery, NothingFoundLeavesTheOutputUntouched) {
    folder("netcore3.0", false);
    folder("other", true);
    EXPECT_EQ("untouched", find(dir.path()));
    EXPECT_FALSE(found);
    EXPECT_EQ("untouched", find(dir.at("missing")));
    EXPECT_FALSE(found);
}

// ---- assembly folder discovery ---------------------------------------------------

// The sub-directory names of `base` in the order in which the listing yields them.
std::vector<std::string> listing_order(const std::string& base) {
    std::vector<std::string> names;
    DIR* d = ::opendir(base.c_str());
    // readdir promises no sorted order, so the expected order has to be read from the same
    // directory instead of being written into the test. A folder that cannot be opened gives an
    // empty list.
    while (const struct dirent* e = d ? ::readdir(d) : nullptr)
        if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) names.push_back(e->d_name);
    if (d) ::closedir(d);
    return names;
}

// Each name goes in at the front, which reverses the listing, and "vellum" is added last wherever
// it was listed. A listing of a, vellum, b, c gives c, b, a, vellum. Names not in `taken` are left
// out, such as a plain file.
std::vector<std::string> expected_app_folders(const std::string& base, const std::vector<std::string>& taken,
                                              const std::string& suffix) {
    std::vector<std::string> others;
    for (const auto& name : listing_order(base))
        if (name != "vellum" && std::find(taken.begin(), taken.end(), name) != taken.end())
            others.insert(others.begin(), base + "/" + name + suffix);
    if (std::find(taken.begin(), taken.end(), "vellum") != taken.end()) others.push_back(base + "/vellum" + suffix);
    return others;
}

TEST(AppFolders, OthersReversedThenVellumLast) {
    TempDir dir;
    for (const char* name : {"a", "vellum", "b", "c"}) dir.mkdir(name);
    dir.touch("file.dll");  // not a folder
    std::vector<std::string> folders;
    pal::get_app_folders(dir.path(), false, folders);
    EXPECT_EQ(expected_app_folders(dir.path(), {"a", "b", "c", "vellum"}, ""), folders);
    ASSERT_EQ(4u, folders.size());
    EXPECT_EQ(dir.at("vellum"), folders.back());

    std::vector<std::string> with_slash;
    pal::get_app_folders(dir.path() + "/", false, with_slash);
    EXPECT_EQ(folders, with_slash);

    // The four folders found plus the runtime folder make five. The second call passes a path that
    // is already listed, so the count stays at five.
    HostEnvironment::complete_app_folders(folders, "/runtime");
    EXPECT_EQ("/runtime", folders.back());
    HostEnvironment::complete_app_folders(folders, dir.at("a"));
    EXPECT_EQ(5u, folders.size()) << "a folder already in the list is not appended again";
}

TEST(AppFolders, ExistingEntriesStayBetweenTheNewOnes) {
    TempDir dir;
    dir.mkdir("a");
    dir.mkdir("vellum");
    std::vector<std::string> folders{"/kept"};
    pal::get_app_folders(dir.path(), false, folders);
    // Discovery extends the list rather than replacing it: ordinary folders go in at the front and
    // "vellum" at the end, so what was there before ends up between them.
    EXPECT_EQ((std::vector<std::string>{dir.at("a"), "/kept", dir.at("vellum")}), folders);
}

TEST(AppFolders, DebugTakesOnlyTheDebugSubFolders) {
    TempDir dir;
    dir.mkdir("a/debug");
    // Has no debug sub-folder, so it must add nothing, not even its own path.
    dir.mkdir("b");
    dir.mkdir("vellum/debug");
    std::vector<std::string> folders;
    pal::get_app_folders(dir.path(), true, folders);
    EXPECT_EQ((std::vector<std::string>{dir.at("a/debug"), dir.at("vellum/debug")}), folders);
}

// A link to a directory is listed under the link's own path, not its target's. A missing base
// leaves earlier entries as they were.
TEST(AppFolders, LinkedFolderCountsAndMissingBaseAddsNothing) {
    TempDir dir, elsewhere;
    elsewhere.mkdir("shared");
    dir.symlink(elsewhere.at("shared"), "linked");
    std::vector<std::string> folders;
    pal::get_app_folders(dir.path(), false, folders);
    EXPECT_EQ((std::vector<std::string>{dir.at("linked")}), folders);

    std::vector<std::string> none{"/kept"};
    pal::get_app_folders(dir.at("missing"), false, none);
    EXPECT_EQ((std::vector<std::string>{"/kept"}), none);
}

}  // namespace
