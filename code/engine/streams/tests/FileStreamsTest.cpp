/*
 * Exercises the file streams on real files in a temporary folder: reading and seeking, truncating
 * or appending, and the exact text of the exceptions. Plain files are prepared or checked through
 * the trmtest helpers, so reader and writer are tested apart; the temporary-file streams are
 * tested as a pair. Faults armed through os::injectFault are cleared by the fixture after each
 * test.
 */
#include "engine/streams/FileStreams.h"

#include <gtest/gtest.h>

#include "StreamTestUtil.h"
#include "TestSupport.h"
#include "engine/errors/Exception.h"
#include "engine/streams/TempFile.h"
#include "platform/os/FaultInjection.h"
#include "platform/os/Text.h"

namespace {

std::u16string wide(const std::filesystem::path& p) { return *os::utf8ToUtf16(p.string()); }

class FileStreamsTest : public testing::Test {
protected:
    void TearDown() override { os::clearFaults(); }
    trmtest::TempDir dir;
};

} // namespace

TEST_F(FileStreamsTest, InputReadsSeeksAndReopens) {
    trmtest::writeFile(dir / "in.bin", "hello, world");
    FileInputStream stream(wide(dir / "in.bin"));
    char buffer[32];
    EXPECT_EQ(stream.read(buffer, 5), 5u);
    EXPECT_EQ(std::string(buffer, 5), "hello");
    // Origin 2 counts from the end: in a file of 12 bytes, -5 lands on 7, and the next read gets
    // the last 5 although 32 are asked for.
    stream.seek(-5, 2);
    EXPECT_EQ(stream.tell(), 7u);
    EXPECT_EQ(stream.read(buffer, 32), 5u);
    EXPECT_EQ(stream.read(buffer, 32), 0u);
    EXPECT_EQ(stream.read(), -1);
    stream.close();
    // Reopening starts at the first byte again, not where the closed stream stood.
    stream.open();
    EXPECT_EQ(stream.read(), 'h');
    try {
        stream.seek(-1, 0);
        ADD_FAILURE() << "no exception";
    } catch (const IOException& e) {
        EXPECT_EQ(e.getMessage(), u"I/O exception [Error setting the seek pointer]");
    }
}

TEST_F(FileStreamsTest, MissingInputNamesErrnoAndPath) {
    const std::u16string path = wide(dir / "missing.bin");
    try {
        FileInputStream stream(path);
        ADD_FAILURE() << "no exception";
    } catch (const FileNotFoundException& e) {
        EXPECT_EQ(e.getMessage(), u"File not found [[errno(2) - No such file or directory," + path + u"]]");
    }
}

TEST_F(FileStreamsTest, OutputTruncatesOrAppends) {
    const std::u16string path = wide(dir / "out.bin");
    trmtest::writeFile(dir / "out.bin", "old contents");
    {
        FileOutputStream out(path);
        out.write("ab", 2);
        out.write(std::uint8_t{'c'});
    }
    EXPECT_EQ(trmtest::readFile(dir / "out.bin"), "abc");
    {
        FileOutputStream out(path, true);
        out.write("de", 2);
        out.close(); // flushes only; writing goes on
        // Read back by path while the stream is still open, which shows that close() has flushed.
        EXPECT_EQ(trmtest::readFile(dir / "out.bin"), "abcde");
        out.write("f", 1);
    }
    EXPECT_EQ(trmtest::readFile(dir / "out.bin"), "abcdef");
}

TEST_F(FileStreamsTest, OutputFailuresCarryTheErrno) {
    try {
        FileOutputStream out(wide(dir / "no-such-folder" / "out.bin"));
        ADD_FAILURE() << "no exception";
    } catch (const FileCreateException& e) {
        EXPECT_EQ(e.getMessage(), u"File creation failed [errno(2) - No such file or directory]");
    }

    FileOutputStream out(wide(dir / "full.bin"));
    // Armed after the file is open, so creation succeeds and the write is what fails.
    os::injectFault(os::FaultPoint::Write, ENOSPC);
    try {
        out.write("x", 1);
        ADD_FAILURE() << "no exception";
    } catch (const IOException& e) {
        EXPECT_EQ(e.getMessage(), u"I/O exception [errno(28) - No space left on device]");
    }
}

TEST_F(FileStreamsTest, TempFileStreamsShareTheTemporaryFile) {
    auto file = std::make_shared<TempFile>();
    {
        TempFileOutputStream out(*file);
        out.write("payload", 7);
    }
    TempFileInputStream in(*file);
    char buffer[16];
    EXPECT_EQ(in.read(buffer, 16), 7u);
    EXPECT_EQ(std::string(buffer, 7), "payload");
}
