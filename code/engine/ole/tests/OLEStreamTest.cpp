/*
 * Tests reading, copying and positioned writing of OLEStream, directly and through the Stream and
 * engine stream classes around it. The fixture opens one source and one output per test; tests
 * that check the output write through a stream, let it go at the end of a block, and then call
 * output() to commit and read back. The source stream "S" is exactly three windows long, so the
 * window borders and the end of the stream fall on known offsets.
 */
#include <gtest/gtest.h>

#include "OleTestFiles.h"
#include "engine/errors/Exception.h"
#include "engine/ole/OLEStorage.h"
#include "engine/ole/OLEStream.h"
#include "engine/ole/OLEStreamInputStream.h"
#include "engine/ole/OLEStreamOutputStream.h"
#include "engine/ole/Stream.h"

using namespace oletest;

namespace {

// The i / 251 term keeps the blocks of 65536 bytes apart. With i * 7 alone, bytes 0 and 65536
// would both be 0; with it the second is 261 modulo 256, which is 5, so data taken from the wrong
// window is noticed.
std::string pattern(std::size_t n) {
    std::string s(n, '\0');
    for (std::size_t i = 0; i < n; ++i)
        s[i] = static_cast<char>(i * 7 + i / 251);
    return s;
}

template <class F>
std::u16string ioMessage(F&& f) {
    try {
        f();
    } catch (const IOException& e) {
        return e.getMessage();
    }
    return u"<nothing thrown>";
}

class OLEStreamTest : public ::testing::Test {
protected:
    void SetUp() override {
        makeFile(dir_ / "in.doc", {{"S", pattern(3 * 65536)}, {"Small", "abcdef"}});
        storage_ = std::make_unique<OLEStorage>();
        storage_->open(wide(dir_ / "in.doc"));
        storage_->create(wide(dir_ / "out.doc"));
    }
    // Gives up the storage, so a test calls it once and last.
    std::string output(const char16_t* name) {
        storage_->commit();
        storage_.reset(); // the output is held exclusively until then
        return readStream(dir_ / "out.doc", name);
    }
    trmtest::TempDir dir_;
    std::unique_ptr<OLEStorage> storage_;
};

TEST_F(OLEStreamTest, ReadsUntilTheEndThenThrows) {
    Stream s(u"Small");
    s.open(*storage_);
    char buf[16] = {};
    EXPECT_EQ(s.read(buf, 0), 0u);
    EXPECT_EQ(s.read(buf, 16), 6u);
    EXPECT_EQ(std::string(buf, 6), "abcdef");
    EXPECT_EQ(ioMessage([&] { s.read(buf, 1); }), u"I/O exception [HRESULT(0) - reading 0 bytes from stream]");
    EXPECT_TRUE(s.hasAtLeast(6));
    EXPECT_FALSE(s.hasAtLeast(7));

    // Input streams over one OLEStream share its position.
    OLEStreamInputStream a(s.oleStream()), b(s.oleStream());
    // The seek through a puts the shared position at 2, b reads 'c' there, and a then sees 3.
    a.seek(2, 0);
    EXPECT_EQ(b.read(), 'c');
    EXPECT_EQ(a.tell(), 3u);
}

TEST_F(OLEStreamTest, ReadsAcrossTheReadAheadWindowGiveTheStreamsBytes) {
    const std::string in = pattern(3 * 65536);
    OLEStream s;
    ASSERT_TRUE(s.open(*storage_, u"S"));
    struct Step {
        std::uint32_t seekTo; // UINT32_MAX: read on from where the last read ended
        std::uint32_t count;
        std::uint32_t expected;
    };
    // The steps depend on their order. After the second the window starts at 65536; the third
    // bypasses it and ends at 131077, so the fourth, at 70000, still finds its bytes in that
    // window. The last gets 196608 - 196603 = 5 bytes.
    const Step steps[] = {
        {0, 8, 8},                          // fills the window
        {65536 - 3, 8, 8},                  // the end of one window and the start of the next
        {UINT32_MAX, 65536, 65536},         // as large as the window: read past it
        {70000, 100, 100},                  // back into a window already passed
        {2 * 65536 - 4, 65536, 65536},      // large, from inside the window
        {3 * 65536 - 5, 16, 5},             // short at the end of the stream
    };
    std::uint32_t position = 0;
    for (const Step& step : steps) {
        // The assignment inside the call keeps the expected position in step with the stream; a
        // step marked UINT32_MAX skips it and reads on.
        if (step.seekTo != UINT32_MAX)
            s.seek(position = step.seekTo, 0);
        std::string buffer(step.count, '\0');
        EXPECT_EQ(s.read(buffer.data(), step.count), step.expected) << position;
        EXPECT_TRUE(buffer.substr(0, step.expected) == in.substr(position, step.expected)) << position;
        position += step.expected;
        EXPECT_EQ(s.position(), position);
    }
    char byte = 0;
    EXPECT_EQ(ioMessage([&] { s.read(&byte, 1); }), u"I/O exception [HRESULT(0) - reading 0 bytes from stream]");
    s.seek(10, 2); // past the end
    EXPECT_EQ(ioMessage([&] { s.read(&byte, 1); }), u"I/O exception [HRESULT(0) - reading 0 bytes from stream]");
}

TEST_F(OLEStreamTest, CopiesRangesAndTheRest) {
    {
        OLEStream s;
        ASSERT_TRUE(s.open(*storage_, u"S"));
        ASSERT_TRUE(s.create(*storage_, u"S"));
        EXPECT_EQ(s.copyRange(10, 100), 100u);
        EXPECT_EQ(s.copyRange(0, 0), 0u);
        // Exactly three chunks after the position: the last read finds nothing and that is fine.
        s.copyRest(0);
        // 100 bytes from the range and 196,608 from the rest, with the empty range adding nothing.
        EXPECT_EQ(s.outputPosition(), 100u + 3 * 65536);
    }
    const std::string in = pattern(3 * 65536);
    EXPECT_EQ(output(u"S"), in.substr(10, 100) + in);
}

TEST_F(OLEStreamTest, CopyRangePastTheEndThrows) {
    OLEStream s;
    ASSERT_TRUE(s.open(*storage_, u"Small"));
    ASSERT_TRUE(s.create(*storage_, u"Small"));
    // From offset 2 the 6-byte stream yields 4 bytes, which are copied; the next read finds 0 of
    // the 6 still wanted and throws.
    EXPECT_EQ(ioMessage([&] { s.copyRange(2, 10); }), u"I/O exception [HRESULT(0) - read 0 bytes]");
}

TEST_F(OLEStreamTest, PositionedWritesPatchEarlierBytes) {
    {
        Stream s(u"Out");
        s.create(*storage_);
        OLEStreamOutputStream out(s);
        out.write(reinterpret_cast<const void*>("0123456789"), 10);
        out.write(std::uint8_t('!'));
        std::uint32_t patch = 0x44434241; // "ABCD"
        // Overwrites bytes 2 to 5 of the 11 written so far and leaves the output at 6, not back at
        // the end.
        s.writeAt(&patch, 2, 4);
        EXPECT_EQ(s.oleStream().writePosition(), 6u);
        // Without this move to the end the '?' would replace the '6' at offset 6.
        s.oleStream().seekWrite(0, 2);
        s.write("?", 1);
    }
    EXPECT_EQ(output(u"Out"), "01ABCD6789!?");

    OLEStream none;
    EXPECT_EQ(ioMessage([&] { none.write("x", 1); }), u"I/O exception [Invalid write stream handle]");
}

} // namespace
