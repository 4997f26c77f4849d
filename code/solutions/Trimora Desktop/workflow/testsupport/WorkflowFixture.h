// A test of the workflow in a sandbox: HOME, the XDG folders (so the registry hives and profiles)
// and TMPDIR point into a fresh folder; helpers write files there.
#pragma once

#include <cstdlib>
#include <optional>
#include <string>

#include "TestSupport.h"
#include "launcher/ListFile.h"
#include "platform/os/FaultInjection.h"
#include "platform/os/Files.h"
#include "settings/profiles/tests/UserFolders.h"

class WorkflowFixture : public UserFoldersTest {
protected:
    void SetUp() override {
        UserFoldersTest::SetUp();
        const char* old = std::getenv("TMPDIR");
        savedTmp_ = old ? std::optional<std::string>(old) : std::nullopt;
        std::filesystem::create_directory(work.path() / "tmp");
        ::setenv("TMPDIR", (work.path() / "tmp").c_str(), 1);
    }
    void TearDown() override {
        os::clearFaults();
        if (savedTmp_)
            ::setenv("TMPDIR", savedTmp_->c_str(), 1);
        else
            ::unsetenv("TMPDIR");
        UserFoldersTest::TearDown();
    }

    static std::u16string wide(const std::filesystem::path& p) { return os::fromNativePath(p.string()); }
    // Writes the bytes at the path below the sandbox (folders made) and returns its full path.
    std::u16string put(const std::string& relative, const std::string& bytes = "data") {
        const auto path = work.path() / relative;
        std::filesystem::create_directories(path.parent_path());
        trmtest::writeFile(path, bytes);
        return wide(path);
    }
    std::u16string tempFolder() const { return wide(work.path() / "tmp"); }
    // A list file as the integrations write it: the launcher's, in the sandbox's temporary folder.
    static std::u16string listFile(const std::vector<std::u16string>& lines) {
        std::u16string path;
        EXPECT_EQ(createListFile(lines, path), os::ERROR_SUCCESS_);
        return path;
    }
    // Work folders ("TRM<uuid>") in the temporary folder.
    int workFolders() const {
        int count = 0;
        for (const auto& entry : std::filesystem::directory_iterator(work.path() / "tmp"))
            count += entry.is_directory() && entry.path().filename().string().starts_with("TRM");
        return count;
    }

    trmtest::TempDir work;

private:
    std::optional<std::string> savedTmp_;
};
