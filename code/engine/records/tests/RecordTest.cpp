// Writing records: header and body from the source, from memory or from a replacement file.
#include <gtest/gtest.h>

#include "RecordBytes.h"
#include "StreamTestUtil.h"
#include "engine/errors/Exception.h"
#include "engine/records/Record.h"
#include "engine/streams/FileStreams.h"
#include "engine/streams/MemoryInputStream.h"
#include "engine/streams/StreamDecorators.h"
#include "engine/streams/ZlibStreams.h"

using namespace recordtest;
using streamtest::StringOutputStream;

namespace {

struct Source {
    explicit Source(std::string b)
        : bytes(std::move(b)), in(bytes.data(), static_cast<std::uint32_t>(bytes.size())) {}
    // Has to stay ahead of in, whose constructor arguments read it.
    std::string bytes;
    MemoryInputStream in;
};

// Reads the file back through its path, so a test sees what is really stored in it.
std::string fileBytes(TempFile& file) {
    FileInputStream in(file.getPath());
    StringOutputStream out;
    copyStream(in, out);
    return out.bytes;
}

TEST(Record, WritesHeaderAndBodyFromTheSource) {
    const std::string body = streamtest::pattern(200000);
    // The four bytes of "junk" put the header at 4 and the body at 12; the bytes on either side
    // would show up in the output if a copy started or ended wrongly.
    Source s("junk" + atom(0xF01E, body, 0x6E0, 2) + "tail");
    Record r;
    r.readHeaderAt(s.in, 4);
    EXPECT_EQ(r.type(), 0xF01E);
    EXPECT_EQ(r.instance(), 0x6E0);
    EXPECT_EQ(r.version(), 2);
    EXPECT_EQ(r.bodyPosition(), 12u);

    StringOutputStream out;
    EXPECT_EQ(r.write(out, s.in, true), 200008u);
    EXPECT_EQ(out.bytes, s.bytes.substr(4, 200008));
    for (std::uint32_t w : out.writes)
        EXPECT_LE(w, 0x10000u); // copied in pieces, never in one buffer sized by the record

    // Without body, and a piece of the body from an offset without header.
    StringOutputStream head, piece;
    EXPECT_EQ(r.write(head, s.in, false), 8u);
    EXPECT_EQ(head.bytes, s.bytes.substr(4, 8));
    // An offset above 0 counts from the start of the body, and the header is left out.
    EXPECT_EQ(r.write(piece, s.in, true, 100, 50), 50u);
    EXPECT_EQ(piece.bytes, body.substr(100, 50));
    StringOutputStream first;
    // From offset 0 the count includes the header: 58 bytes are the 8 of the header and the first
    // 50 of the body.
    EXPECT_EQ(r.write(first, s.in, true, 0, 58), 58u);
    EXPECT_EQ(first.bytes, s.bytes.substr(4, 58));
}

TEST(Record, BodyPastTheEndOfItsStreamWritesNothingOfIt) {
    // The header promises 100 bytes and 60 follow. The shortfall must be noticed before copying
    // starts, or part of the body would already be in the output when the exception comes.
    Source s(header(0, 0, 1, 100) + std::string(60, 'x'));
    Record r;
    r.readHeader(s.in);
    StringOutputStream out;
    EXPECT_THROW(r.write(out, s.in, true), IOException);
    EXPECT_EQ(out.bytes, s.bytes.substr(0, 8)); // the header only
}

TEST(Record, ContainersAreWrittenAsTheirHeader) {
    Source s(container(0xF002, {atom(1, "abc")}));
    Record r;
    r.readHeader(s.in);
    StringOutputStream out;
    // Even with the body asked for, 8 bytes are written: the children are records of their own and
    // are written by their own calls.
    EXPECT_EQ(r.write(out, s.in, true), 8u);
    EXPECT_EQ(out.bytes, s.bytes.substr(0, 8));
}

TEST(Record, ReplacementBodyAndItsPieces) {
    const std::string body = "0123456789";
    // The first argument packs the header's first four bytes: the type 0xF00B in the high half,
    // and 0x0033 in the low half, which is instance 3 above version 3.
    Record r(0xF00B0033u, 10, reinterpret_cast<const std::uint8_t*>(body.data()));
    EXPECT_EQ(r.type(), 0xF00B);
    EXPECT_EQ(r.instance(), 3);
    // An empty source shows that the body comes from memory alone.
    Source none("");
    StringOutputStream out, tail;
    EXPECT_EQ(r.write(out, none.in, true), 18u);
    EXPECT_EQ(out.bytes, header(3, 3, 0xF00B, 10) + body);
    EXPECT_EQ(r.write(tail, none.in, true, 6, 4), 4u);
    EXPECT_EQ(tail.bytes, "6789");
    StringOutputStream over;
    // Offset 8 plus 4 bytes would end at 12, past the 10 of the body.
    EXPECT_THROW(r.write(over, none.in, true, 8, 4), IOException);
}

TEST(Record, ReplacementFileWithAndWithoutCompression) {
    // With instance 1 the body starts with a 4-byte size prefix, so the length is 4 + 3 = 7.
    Source s(atom(0x1011, u32le(3) + "old", 1));
    Record r;
    r.readHeader(s.in);
    const std::string payload = streamtest::pattern(50000);
    {
        // The inner scope ends the output stream before the file is compressed and read back.
        TempFileOutputStream out(r.replacementFile());
        out.write(payload.data(), static_cast<std::uint32_t>(payload.size()));
    }
    // The prefix holds the size before compression, 50000, and is kept apart from the file, which
    // is why the length set below adds 4.
    r.setSizePrefix(static_cast<std::uint32_t>(payload.size()));
    ASSERT_TRUE(r.compressReplacementFile());
    const std::string compressed = fileBytes(r.replacementFile());
    r.setLength(static_cast<std::uint32_t>(compressed.size() + 4));

    StringOutputStream out;
    // 8 bytes of header, 4 of prefix, then the file; the compressed data therefore starts at
    // offset 12.
    EXPECT_EQ(r.write(out, s.in, true), compressed.size() + 12);
    EXPECT_EQ(out.bytes.substr(8, 4), u32le(50000));
    MemoryInputStream zin(out.bytes.data() + 12, static_cast<std::uint32_t>(compressed.size()));
    ZlibInputStream inflate(&zin);
    StringOutputStream plain;
    copyStream(inflate, plain);
    EXPECT_EQ(plain.bytes, payload);

    // Instance 0: no prefix; releasing the file brings the source body back.
    r.setInstance(0);
    StringOutputStream noPrefix;
    r.write(noPrefix, s.in, true);
    EXPECT_EQ(noPrefix.bytes.substr(8), compressed);
    r.releaseReplacementFile();
    // Length and instance are put back as well, since the comparison below covers the header along
    // with the source body.
    r.setLength(7);
    r.setInstance(1);
    StringOutputStream original;
    r.write(original, s.in, true);
    EXPECT_EQ(original.bytes, s.bytes);
}

} // namespace
