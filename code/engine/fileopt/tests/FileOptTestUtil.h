// Shared pieces of the whole-file optimiser tests.
#pragma once

#include <filesystem>
#include <string>

#include "TestSupport.h"
#include "engine/settings/IProgress.h"
#include "platform/os/Files.h"

namespace fileopttest {

class CountingProgress : public qvng::IProgress {
public:
    void complete() override { ++completes; }
    void addWork(int units, bool isFinal) override { added += units; }
    // Answers "cancelled" from the cancelAfter-th call on (never when 0).
    bool advance(int units, bool isFinal) override {
        advanced += units;
        return cancelAfter > 0 && ++calls >= cancelAfter;
    }
    int completes = 0;
    int added = 0;
    int advanced = 0;
    int calls = 0;
    int cancelAfter = 0;
};

inline std::u16string wide(const std::filesystem::path& p) { return os::fromNativePath(p.string()); }

inline std::uintmax_t sizeOf(const std::filesystem::path& p) { return std::filesystem::file_size(p); }

// Runs Python with PIL; fails the test on a non-zero exit.
inline std::string python(const std::string& code) {
    const auto r = trmtest::run({trmtest::python(), "-c", code});
    EXPECT_EQ(r.exitCode, 0) << r.output;
    return r.output;
}

} // namespace fileopttest
