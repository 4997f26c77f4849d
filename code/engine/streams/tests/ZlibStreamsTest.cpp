/*
 * Checks the zlib streams against Python's zlib as an independent partner, in both directions, so
 * that an error shared by our two halves cannot cancel itself out. Two helpers push a string
 * through one stream each, in chosen piece sizes. The other tests cover what happens at the edges:
 * bytes behind the stream, damaged or cut input, use after close and a full disk. The CRC stream
 * is checked at the end.
 */
#include "engine/streams/ZlibStreams.h"

#include <gtest/gtest.h>

#include "StreamTestUtil.h"
#include "TestSupport.h"
#include "engine/errors/Exception.h"
#include "engine/streams/FileStreams.h"
#include "engine/streams/MemoryInputStream.h"
#include "engine/streams/StreamDecorators.h"
#include "platform/os/FaultInjection.h"
#include "platform/os/Text.h"

using namespace streamtest;

namespace {

// Python's zlib: "compress LEVEL IN OUT" or "decompress IN OUT" (strict: the whole input must be
// exactly one complete zlib stream).
const char* kScript = R"(
import sys, zlib
mode = sys.argv[1]
if mode == 'compress':
    data = open(sys.argv[3], 'rb').read()
    open(sys.argv[4], 'wb').write(zlib.compress(data, int(sys.argv[2])))
else:
    d = zlib.decompressobj()
    out = d.decompress(open(sys.argv[2], 'rb').read())
    if not d.eof or d.unused_data:
        sys.exit('incomplete or trailing data')
    open(sys.argv[3], 'wb').write(out)
)";

// Deflates input in pieces and returns what reached the target. With closeFirst false, finishing
// is left to the destructor, which is why the stream has its own scope: target.bytes is complete
// only after it ends.
std::string deflateWithUs(const std::string& input, int level, bool closeFirst) {
    StringOutputStream target;
    {
        ZlibOutputStream zlib(&target, level);
        // Uneven pieces cross the 8192-byte buffer boundary in every way.
        std::size_t pos = 0, piece = 1;
        while (pos < input.size()) {
            const std::size_t n = std::min(piece, input.size() - pos);
            zlib.write(input.data() + pos, static_cast<std::uint32_t>(n));
            pos += n;
            // Pieces of 1, 10, 37, 118, 361, 1090, 3277, 9838 bytes and so on; the last is cut to
            // what is left. Empty input skips the loop, and finishing alone must produce a valid
            // stream.
            piece = piece * 3 + 7;
        }
        if (closeFirst)
            zlib.close();
    }
    return target.bytes;
}

// Inflates until a read gives 0. That marks a properly ended stream; cut or corrupt input leaves
// through an exception instead.
std::string inflateWithUs(const std::string& compressed, std::uint32_t readSize) {
    MemoryInputStream source(compressed.data(), static_cast<std::uint32_t>(compressed.size()));
    ZlibInputStream zlib(&source);
    std::string out, buffer(readSize, '\0');
    for (;;) {
        const std::uint32_t got = zlib.read(buffer.data(), readSize);
        if (got == 0)
            break;
        out.append(buffer.data(), got);
    }
    // tell() counts inflated bytes, not the position in the compressed source.
    EXPECT_EQ(zlib.tell(), out.size());
    return out;
}

class ZlibStreamsTest : public testing::Test {
protected:
    void TearDown() override { os::clearFaults(); }
    trmtest::TempDir dir;
};

} // namespace

TEST_F(ZlibStreamsTest, OurDeflateIsACompleteStreamForPython) {
    for (std::size_t size : {std::size_t{0}, std::size_t{1}, std::size_t{100000}}) {
        // zlib's default level, stored without compression, and the strongest compression.
        for (int level : {-1, 0, 9}) {
            for (bool closeFirst : {true, false}) {
                SCOPED_TRACE(testing::Message() << size << " level " << level << " close " << closeFirst);
                const std::string input = pattern(size, static_cast<unsigned>(size));
                trmtest::writeFile(dir / "z", deflateWithUs(input, level, closeFirst));
                const auto result = trmtest::run({trmtest::python(), "-c", kScript, "decompress", (dir / "z").string(),
                                                  (dir / "out").string()});
                // Stops the test on failure, because "out" may still hold the result of an earlier
                // round.
                ASSERT_EQ(result.exitCode, 0) << result.output;
                EXPECT_EQ(trmtest::readFile(dir / "out"), input);
            }
        }
    }
}

TEST_F(ZlibStreamsTest, OurInflateReadsPythonsDeflate) {
    const std::string input = pattern(70000, 7);
    trmtest::writeFile(dir / "in", input);
    for (int level : {0, 6, 9}) {
        SCOPED_TRACE(level);
        const auto result = trmtest::run({trmtest::python(), "-c", kScript, "compress", std::to_string(level),
                                          (dir / "in").string(), (dir / "z").string()});
        ASSERT_EQ(result.exitCode, 0) << result.output;
        const std::string compressed = trmtest::readFile(dir / "z");
        EXPECT_EQ(inflateWithUs(compressed, 8192), input);
        // 70000 is a multiple of 1000 but not of 8192, so the end is met once after full reads and
        // once after a partial one.
        EXPECT_EQ(inflateWithUs(compressed, 1000), input);
    }
}

TEST_F(ZlibStreamsTest, ByteReadsAndReadsAfterTheEnd) {
    const std::string input = "abcdefghij";
    // Bytes behind the end of the zlib stream must be neither inflated nor reported as an error.
    const std::string compressed = deflateWithUs(input, -1, true) + "trailing";
    MemoryInputStream source(compressed.data(), static_cast<std::uint32_t>(compressed.size()));
    ZlibInputStream zlib(&source);
    std::string out;
    for (int b; (b = zlib.read()) >= 0;)
        out += static_cast<char>(b);
    EXPECT_EQ(out, input);
    char buffer[4];
    EXPECT_EQ(zlib.read(buffer, 4), 0u);
    EXPECT_EQ(zlib.read(), -1);
    EXPECT_EQ(zlib.tell(), 10u);
}

TEST_F(ZlibStreamsTest, CorruptDataIsAZlibDataError) {
    std::string compressed = deflateWithUs(pattern(5000), -1, true);
    // A zlib stream starts with a two-byte header, so offsets 10 and 11 hit the compressed data.
    // XOR with a nonzero value is sure to change each byte.
    compressed[10] = static_cast<char>(compressed[10] ^ 0xFF);
    compressed[11] = static_cast<char>(compressed[11] ^ 0x5A);
    MemoryInputStream source(compressed.data(), static_cast<std::uint32_t>(compressed.size()));
    ZlibInputStream zlib(&source);
    // Larger than the 5000 inflated bytes, so a single read is enough to run into the damage.
    char buffer[8192];
    for (int attempt = 0; attempt < 2; ++attempt) { // stays failed
        try {
            zlib.read(buffer, sizeof buffer);
            ADD_FAILURE() << "no exception";
        } catch (const IOException& e) {
            // rfind() from position 0 tests for a prefix; the rest of the message is left open.
            EXPECT_EQ(e.getMessage().rfind(u"I/O exception [zlib(", 0), 0u) << utf8(e.getMessage());
            // -3 is Z_DATA_ERROR.
            EXPECT_EQ(e.getDetail()->getErrorCode(), -3);
        }
    }
}

TEST_F(ZlibStreamsTest, TruncatedSourceFailsInsteadOfEndingQuietly) {
    const std::string input = pattern(3000);
    const std::string compressed = deflateWithUs(input, 0, true); // stored blocks: output tracks input
    // Two bytes are just the header, so the first read already throws. Half the stream breaks off
    // inside the data. Without the last 4 bytes, the checksum, the data can be inflated in full,
    // yet the end must still fail.
    for (std::size_t cut : {std::size_t{2}, compressed.size() / 2, compressed.size() - 4}) {
        SCOPED_TRACE(cut);
        const std::string head = compressed.substr(0, cut);
        MemoryInputStream source(head.data(), static_cast<std::uint32_t>(head.size()));
        ZlibInputStream zlib(&source);
        std::string out, buffer(input.size(), '\0');
        bool failed = false;
        try {
            // Asking for exactly what has been produced so far must not end in a read of 0.
            for (;;) {
                // 3000 is a multiple of 100, so with only the checksum missing, full reads use up
                // the data exactly and the next one has to throw, not return 0.
                const std::uint32_t got = zlib.read(buffer.data(), 100);
                ASSERT_GT(got, 0u) << "a truncated stream looked like a complete one";
                out.append(buffer.data(), got);
            }
        } catch (const IOException& e) {
            failed = true;
            EXPECT_EQ(e.getDetail()->getErrorCode(), -5);
            EXPECT_EQ(e.getDetail()->getDescription(), u"zlib(Z_BUF_ERROR)");
        }
        EXPECT_TRUE(failed);
        EXPECT_EQ(out, input.substr(0, out.size())); // a missing trailer still gives all the data
    }
}

TEST_F(ZlibStreamsTest, WritingAfterCloseIsRefused) {
    StringOutputStream target;
    ZlibOutputStream zlib(&target);
    zlib.write("abc", 3);
    zlib.close();
    zlib.close(); // a second close adds nothing
    const std::string complete = target.bytes;
    // Both calls reach the target, though the compressed stream is finished once.
    EXPECT_EQ(target.closes, 2);
    EXPECT_THROW(zlib.write("d", 1), IOException);
    EXPECT_EQ(target.bytes, complete);
    EXPECT_EQ(inflateWithUs(complete, 10), "abc");
}

TEST_F(ZlibStreamsTest, BadLevelIsAStreamError) {
    StringOutputStream target;
    try {
        // zlib's levels run from -1 to 9, so the constructor itself must throw.
        ZlibOutputStream zlib(&target, 10);
        ADD_FAILURE() << "no exception";
    } catch (const IOException& e) {
        EXPECT_EQ(e.getDetail()->getDescription().rfind(u"zlib(Z_STREAM_ERROR)", 0), 0u);
    }
}

TEST_F(ZlibStreamsTest, DiskFullWhileFinishingIsReportedByClose) {
    FileOutputStream file(*os::utf8ToUtf16((dir / "z").string()));
    // Declared after file and so destroyed before it, since its destructor still uses the target.
    ZlibOutputStream zlib(&file);
    zlib.write(pattern(1000).data(), 1000);
    // Armed after write(), so the failure shows when close() passes on what was held back.
    os::injectFault(os::FaultPoint::Write, ENOSPC);
    EXPECT_THROW(zlib.close(), IOException);
    // The destructor does not try again and does not throw.
}

TEST(CRCOutputStream, KeepsTheCrcOfWhatPasses) {
    StringOutputStream target;
    CRCOutputStream crc(&target);
    EXPECT_EQ(crc.getCRC(), 0u);
    crc.write("1234", 4);
    // zlib's crc32() returns its starting value for a null buffer; passing this write straight to
    // it would lose the CRC of "1234".
    crc.write(nullptr, 0);
    crc.write(std::uint8_t{'5'});
    crc.write("6789", 4);
    EXPECT_EQ(crc.getCRC(), 0xCBF43926u); // the CRC-32 check value
    EXPECT_EQ(target.bytes, "123456789");
}
