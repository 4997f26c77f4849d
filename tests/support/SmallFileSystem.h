// A second file system for a test: a small tmpfs mounted on a new folder, in a mount namespace of
// the test program's own (so no mount outlives the program, even one that crashes). Mounting
// needs root and mount namespaces; where they are missing the test skips and says why.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

namespace trmtest {

class SmallFileSystem {
public:
    // Mounts `bytes` of tmpfs on `at` (made when missing).
    SmallFileSystem(const std::filesystem::path& at, std::size_t bytes);
    ~SmallFileSystem();
    SmallFileSystem(const SmallFileSystem&) = delete;
    SmallFileSystem& operator=(const SmallFileSystem&) = delete;

    bool mounted() const { return whyNot_.empty(); }
    // Why nothing was mounted; empty once mounted.
    const std::string& whyNot() const { return whyNot_; }
    const std::filesystem::path& path() const { return at_; }

private:
    std::filesystem::path at_;
    std::string whyNot_;
};

} // namespace trmtest

// Skips the current test when the file system could not be mounted.
#define TRM_REQUIRE_MOUNT(fs)                                                                        \
    do {                                                                                             \
        if (!(fs).mounted())                                                                         \
            GTEST_SKIP() << "no second file system for this test: " << (fs).whyNot();                \
    } while (0)
