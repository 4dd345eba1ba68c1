// The dynamic library loader and the host exceptions.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstring>
#include <stdexcept>

#include "host/dynamic_library.h"
#include "host/host_exceptions.h"

namespace {

// Returns the text of the exception the action throws, or a marker no loader message uses, so
// comparing with an expected message also fails when nothing is thrown. The text is copied into
// the string before the exception object is destroyed.
std::string error_text(const std::function<void()>& action) {
    try {
        action();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "<no exception>";
}

TEST(DynamicLibrary, AlreadyLoadedLibraryIsFoundNotLoaded) {
    DynamicLibrary lib = DynamicLibrary::load("libm.so.6");
    EXPECT_TRUE(lib.is_loaded());
    EXPECT_FALSE(lib.is_first_load());
    auto cos_fn = lib.get_symbol<double (*)(double)>("cos");
    EXPECT_DOUBLE_EQ(1.0, cos_fn(0.0));
}

TEST(DynamicLibrary, LibraryNotInTheProcessIsLoadedFirst) {
    // RTLD_NOLOAD gives a handle only if the library is already resident, and that handle counts
    // as a reference, so it is closed even though nothing was loaded.
    if (void* present = ::dlopen("libz.so.1", RTLD_NOW | RTLD_NOLOAD)) {
        ::dlclose(present);
        GTEST_SKIP() << "libz.so.1 is already loaded in this process";
    }
    // A trial load separates "not installed" from a failing loader. Closing it at once drops the
    // reference, so the load below can be the first one again.
    if (void* probe = ::dlopen("libz.so.1", RTLD_NOW)) {
        ::dlclose(probe);
    } else {
        GTEST_SKIP() << "libz.so.1 is not installed";
    }
    {
        // The inner scope makes the destructors run before the final check that the library is
        // gone.
        DynamicLibrary first = DynamicLibrary::load("libz.so.1");
        EXPECT_TRUE(first.is_first_load());
        DynamicLibrary second = DynamicLibrary::load("libz.so.1");
        EXPECT_FALSE(second.is_first_load()) << "the copy loaded by `first` is found";

        // Move assignment takes the handle and the flag and empties the source.
        DynamicLibrary target;
        target.set_can_free(false);
        target = std::move(first);
        EXPECT_TRUE(target.is_loaded());
        EXPECT_TRUE(target.is_first_load());
        EXPECT_FALSE(first.is_loaded());
        EXPECT_FALSE(first.is_first_load());
        // Set explicitly after the move, because the final check needs this object to release its
        // handle.
        target.set_can_free(true);
    }
    // Both objects freed their handles: the library is gone again.
    void* after = ::dlopen("libz.so.1", RTLD_NOW | RTLD_NOLOAD);
    EXPECT_EQ(nullptr, after);
    if (after) ::dlclose(after);
}

TEST(DynamicLibrary, KeptLibraryIsNotUnloaded) {
    if (void* present = ::dlopen("libbz2.so.1.0", RTLD_NOW | RTLD_NOLOAD)) {
        ::dlclose(present);
        GTEST_SKIP() << "libbz2 is already loaded in this process";
    }
    {
        DynamicLibrary lib;
        if (!DynamicLibrary::try_load("libbz2.so.1.0", lib)) GTEST_SKIP() << "libbz2 is not installed";
        // With freeing switched off, the destructor leaves the reference taken by the load, so the
        // library outlives the scope.
        lib.set_can_free(false);
    }
    void* still = ::dlopen("libbz2.so.1.0", RTLD_NOW | RTLD_NOLOAD);
    EXPECT_NE(nullptr, still);
    // Gives back only the reference this check took. The one left behind above keeps the library
    // resident for the rest of the process.
    if (still) ::dlclose(still);
}

TEST(DynamicLibrary, Failures) {
    EXPECT_EQ("DynamicLibrary::load",
              error_text([] { DynamicLibrary::load("/nonexistent/libkavrin.embed.pellastrine.so"); }));
    EXPECT_THROW(DynamicLibrary::load("/nonexistent/x.so"), std::runtime_error);

    DynamicLibrary lib;
    EXPECT_FALSE(DynamicLibrary::try_load("/nonexistent/x.so", lib));
    EXPECT_FALSE(lib.is_loaded());
    // An object without a library throws logic_error, while a missing symbol in a loaded library
    // throws runtime_error, so callers can tell the two apart.
    EXPECT_THROW(lib.get_symbol<int (*)()>("anything"), std::logic_error);
    EXPECT_EQ("Library was not opened!", error_text([&] { lib.get_symbol<int (*)()>("anything"); }));

    DynamicLibrary libm = DynamicLibrary::load("libm.so.6");
    EXPECT_EQ("No such symbol: pellastrine_shutdown",
              error_text([&] { libm.get_symbol<int (*)()>("pellastrine_shutdown"); }));
    EXPECT_THROW(libm.get_symbol<int (*)()>("pellastrine_shutdown"), std::runtime_error);
}

TEST(HostExceptions, ConstructorsAndWhat) {
    // Copied at once, since a later strerror call may reuse its buffer.
    const std::string eio = std::strerror(5);
    // Only text given before the code comes back from message(). Text given after the code, or
    // alone, shows up in what() only, with no system text added.
    struct Case {
        BaseException e;
        const char* message;
        uint32_t code;
        std::string what;
    };
    const Case cases[] = {
        {BaseException(5u), "", 5, eio},
        {BaseException(5u, "given text"), "", 5, "given text"},
        {BaseException(0u, "given text"), "", 0, "given text"},
        {BaseException(std::string("only text")), "", 0, "only text"},
        {BaseException("message", 5u), "message", 5, "message: " + eio},
        // A zero code has no system error text to add.
        {BaseException("message", 0u), "message", 0, "message"},
        {BaseException(0u), "", 0, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.message, c.e.message());
        EXPECT_EQ(c.code, c.e.error_code());
        EXPECT_EQ(c.what, c.e.what());
        // Both sides are character pointers, so this compares addresses, not contents.
        EXPECT_EQ(c.e.what(), c.e.what()) << "the same character data on every call";
    }
}

TEST(HostExceptions, HostExceptionIsABaseExceptionAndKeepsItsText) {
    const uint32_t status = 0x80131513u;
    try {
        throw HostException(status, "coreclr_initialize failed - status:0x80131513");
    } catch (const BaseException& e) {
        EXPECT_NE(nullptr, dynamic_cast<const HostException*>(&e));
        EXPECT_STREQ("coreclr_initialize failed - status:0x80131513", e.what());
        EXPECT_EQ(status, e.error_code());
    }
    // Binding the temporary to a const reference keeps it alive until the end of the test, so
    // what() can still be read on the next line.
    const std::exception& as_std = HostException("disk", 2u);
    EXPECT_EQ("disk: " + std::string(std::strerror(2)), as_std.what());
}

}  // namespace
