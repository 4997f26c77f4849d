// Shared pieces of the whole-file optimiser tests.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "TestSupport.h"
#include "engine/settings/IProgress.h"
#include "platform/os/Files.h"

namespace fileopttest {

class CountingProgress : public qvng::IProgress {
public:
    void complete() override { ++completes; }
    void addWork(int units, bool isFinal) override { added += units; }
    bool advance(int units, bool isFinal) override { return false; }
    int completes = 0;
    int added = 0;
};

inline std::u16string wide(const std::filesystem::path& p) { return os::fromNativePath(p.string()); }

inline std::uintmax_t sizeOf(const std::filesystem::path& p) { return std::filesystem::file_size(p); }

// Runs Python with PIL; fails the test on a non-zero exit.
inline std::string python(const std::string& code) {
    const auto r = trmtest::run({"/usr/bin/python3", "-c", code});
    EXPECT_EQ(r.exitCode, 0) << r.output;
    return r.output;
}

// Sets an environment variable for the lifetime of the object.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value) : name_(name) {
        if (const char* old = std::getenv(name))
            old_ = old;
        ::setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() {
        if (old_)
            ::setenv(name_, old_->c_str(), 1);
        else
            ::unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

} // namespace fileopttest
