/*
 * Tests the life of temporary files: where they are created, how they are named, how their size is
 * measured while a stream is writing, and that they are gone once the last owner is. The fixture
 * redirects TMPDIR to a private folder, so a listing of that folder shows exactly what the code
 * under test leaves there. Injected faults drive the failure paths, where cleaning up is easiest
 * to get wrong.
 */
#include "engine/streams/TempFile.h"

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <regex>

#include <gtest/gtest.h>

#include "StreamTestUtil.h"
#include "TestSupport.h"
#include "engine/errors/Exception.h"
#include "engine/streams/FileStreams.h"
#include "engine/streams/StreamDecorators.h"
#include "engine/streams/ZlibStreams.h"
#include "platform/os/FaultInjection.h"
#include "platform/os/Text.h"

namespace fs = std::filesystem;
using namespace streamtest;

namespace {

// Points TMPDIR at a private folder for the test, so what is left behind can be seen.
class TempFileTest : public testing::Test {
protected:
    // The old value is copied, since the pointer from getenv() may not stay valid after setenv().
    // An empty optional means the variable was not set, and TearDown() then removes it instead of
    // setting it to an empty text.
    void SetUp() override {
        if (const char* old = std::getenv("TMPDIR"))
            oldTmp_ = old;
        ::setenv("TMPDIR", folder.path().c_str(), 1);
    }
    void TearDown() override {
        os::clearFaults();
        if (oldTmp_)
            ::setenv("TMPDIR", oldTmp_->c_str(), 1);
        else
            ::unsetenv("TMPDIR");
    }

    std::vector<std::string> names() const {
        std::vector<std::string> result;
        for (const auto& entry : fs::directory_iterator(folder.path()))
            result.push_back(entry.path().filename().string());
        // Directory iteration has no fixed order; sorting makes the result repeatable.
        std::sort(result.begin(), result.end());
        return result;
    }
    static fs::path native(const std::u16string& path) { return *os::utf16ToUtf8(path); }

    trmtest::TempDir folder;

private:
    std::optional<std::string> oldTmp_;
};

// Runs f and gives the message of the E it throws. An exception of another type passes through and
// fails the test, and a normal return gives a text that matches no expected message.
template <class E, class F> std::u16string messageOf(F f) {
    try {
        f();
    } catch (const E& e) {
        return e.getMessage();
    }
    return u"(no exception)";
}

} // namespace

TEST_F(TempFileTest, PlainFileIsCreatedInTheTemporaryFolderAndDeletedByTheLastHolder) {
    EXPECT_EQ(getTempDirectory(), *os::utf8ToUtf16(folder.path().string() + "/"));
    auto file = std::make_shared<TempFile>();
    const fs::path path = native(file->getPath());
    EXPECT_EQ(path.parent_path(), folder.path());
    EXPECT_TRUE(std::regex_match(path.filename().string(), std::regex("trm[0-9A-F]{1,4}\\.tmp")));
    EXPECT_TRUE(fs::is_regular_file(path));
    EXPECT_EQ(file->getSize(), 0);

    // Two owners share the one TempFile: dropping the first must leave the file on disk, dropping
    // the second deletes it.
    auto second = file;
    file.reset();
    EXPECT_TRUE(fs::exists(path));
    second.reset();
    EXPECT_FALSE(fs::exists(path));
}

TEST_F(TempFileTest, ManyFilesGetDistinctNames) {
    std::vector<std::shared_ptr<TempFile>> files;
    // Every second file is of the zip variant, so a leftover .tmp beside a .tmp.zip would push the
    // count above 200.
    for (int i = 0; i < 200; ++i)
        files.push_back(std::make_shared<TempFile>(true, i % 2 == 1));
    EXPECT_EQ(names().size(), 200u);
    files.clear();
    EXPECT_TRUE(names().empty());
}

TEST_F(TempFileTest, ZipVariantLeavesOnlyTheZipName) {
    {
        TempFile file(true, true);
        const auto list = names();
        ASSERT_EQ(list.size(), 1u);
        EXPECT_TRUE(std::regex_match(list[0], std::regex("trm[0-9A-F]{1,4}\\.tmp\\.zip")));
        EXPECT_EQ(native(file.getPath()).filename().string(), list[0]);
    }
    EXPECT_TRUE(names().empty());
}

TEST_F(TempFileTest, ZipVariantRetriesFailedRenamesAndCleansUp) {
    // Nine failed renames still end in a created file, while ten, below, exhaust the attempts.
    os::injectFault(os::FaultPoint::Rename, EEXIST, 9);
    {
        TempFile file(true, true);
        // One name means the failed attempts have already removed their own files.
        EXPECT_EQ(names().size(), 1u);
    }
    os::injectFault(os::FaultPoint::Rename, EEXIST, 10);
    EXPECT_EQ(messageOf<TempFileCreationException>([] { TempFile file(true, true); }),
              u"Temporary file creation failed []");
    EXPECT_TRUE(names().empty());
}

TEST_F(TempFileTest, CreationFailures) {
    os::injectFault(os::FaultPoint::CreateTempFile, EACCES);
    // The errno EACCES comes out as the Windows error text, including its line end.
    EXPECT_EQ(messageOf<TempFileCreationException>([] { TempFile file; }),
              u"Temporary file creation failed [HRESULT(80070005) - Access is denied.\r\n]");

    // A folder name too long for the system's buffer counts as no temporary folder.
    ::setenv("TMPDIR", (folder.path() / std::string(2100, 'x')).c_str(), 1);
    EXPECT_EQ(getTempDirectory(), u"");
    EXPECT_EQ(messageOf<TempFileCreationException>([] { TempFile file(true, true); }),
              u"Temporary file creation failed []");
    EXPECT_THROW(TempFile file, TempFileCreationException);
}

TEST_F(TempFileTest, NotCreatedHasNoPathAndNoSize) {
    TempFile file(false, false);
    EXPECT_EQ(file.getPath(), u"");
    // The path is empty, so nothing follows the comma in the message.
    EXPECT_EQ(messageOf<FileNotFoundException>([&] { file.getSize(); }),
              u"File not found [[errno(2) - No such file or directory,]]");
    EXPECT_TRUE(names().empty());
}

TEST_F(TempFileTest, SizeIncludesBufferedBytesAndWritingContinuesBehindThem) {
    auto file = std::make_shared<TempFile>();
    {
        TempFileOutputStream out(*file);
        out.write("0123456789", 10); // still in the C library's buffer
        EXPECT_EQ(fs::file_size(native(file->getPath())), 0u);
        // getSize() counts the 10 bytes that the file system, asked one line earlier, does not see
        // yet.
        EXPECT_EQ(file->getSize(), 10);
        out.write("abc", 3);
        EXPECT_EQ(file->getSize(), 13);
        // Written after two size queries: the content check below fails if measuring moved the
        // write position.
        out.write("d", 1);
    }
    EXPECT_EQ(trmtest::readFile(native(file->getPath())), "0123456789abcd");
    EXPECT_EQ(file->getSize(), 14); // the stream is gone and no longer registered
}

TEST_F(TempFileTest, SizeOfFilesBeyondTwoGigabytes) {
    TempFile file;
    // 3 << 30 is 3221225472, above the signed 32-bit maximum of 2147483647, so a size kept in 32
    // bits would come out wrong.
    const std::uintmax_t big = 3ull << 30; // sparse: costs no disk space
    fs::resize_file(native(file.getPath()), big);
    EXPECT_EQ(file.getSize(), static_cast<std::int64_t>(big));
}

TEST_F(TempFileTest, NothingIsLeftBehind) {
    // A typical run: several stages write, read and measure temporary files, some fail.
    {
        auto source = std::make_shared<TempFile>();
        auto packed = std::make_shared<TempFile>(true, true);
        {
            TempFileOutputStream out(*source);
            out.write(pattern(50000).data(), 50000);
        }
        {
            TempFileInputStream in(*source);
            TempFileOutputStream out(*packed);
            // Locals are destroyed in reverse order: zlib first, writing its remaining output into
            // out, then out itself. Declared the other way round, zlib would finish into a dead
            // stream.
            ZlibOutputStream zlib(&out);
            copyStream(in, zlib);
        }
        EXPECT_GT(packed->getSize(), 0);
        os::injectFault(os::FaultPoint::Write, ENOSPC);
        try {
            // The exception unwinds the stream before the file it writes to, and the file must
            // still be deleted.
            TempFile failing;
            TempFileOutputStream out(failing);
            out.write("x", 1);
        } catch (const IOException&) {
        }
        os::injectFault(os::FaultPoint::Rename, EEXIST, 10);
        EXPECT_THROW(TempFile(true, true), TempFileCreationException);
    }
    // The message is built only when the check fails, so front() is not called on an empty list.
    EXPECT_TRUE(names().empty()) << names().front();
}
