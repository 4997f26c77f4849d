/*
 * Checks the stream decorators, the copy functions and the default methods of the stream base
 * class on data in memory. The recording streams from StreamTestUtil.h keep block sizes and count
 * closes, so the tests pin down how the bytes travel as well as which bytes arrive. A wrapped
 * stream is declared before its decorator, because the decorator's destructor may still use it.
 */
#include "engine/streams/StreamDecorators.h"

#include <gtest/gtest.h>

#include "StreamTestUtil.h"
#include "engine/errors/Exception.h"
#include "engine/streams/BufferedOutputStream.h"
#include "engine/streams/MemoryInputStream.h"

using namespace streamtest;

namespace {

std::string data(std::size_t n) { return pattern(n); }

// A stream with only read() and tell(): exercises the base read(buffer, count) and skip.
class ByteOnlyStream : public InputStream {
public:
    explicit ByteOnlyStream(std::string d) : data_(std::move(d)) {}
    using InputStream::read;
    // The cast to an unsigned byte keeps values from 0x80 up positive; otherwise 0xFF would look
    // like the -1 that marks the end.
    int read() override { return pos_ < data_.size() ? static_cast<std::uint8_t>(data_[pos_++]) : -1; }
    std::uint32_t tell() override { return static_cast<std::uint32_t>(pos_); }

private:
    std::string data_;
    std::size_t pos_ = 0;
};

} // namespace

TEST(CopyStream, ReadsAndWritesInBlocksUntilAShortRead) {
    struct Case {
        std::size_t size;
        std::vector<std::uint32_t> reads;
    };
    // 16384 is exactly two blocks of 8192, so a third read, giving 0, is needed to find the end.
    // 10000 is 8192 + 1808, and the short second read ends the copy without another one.
    for (const Case& c : {Case{0, {0}}, Case{16384, {8192, 8192, 0}}, Case{10000, {8192, 1808}}}) {
        SCOPED_TRACE(c.size);
        const std::string in = data(c.size);
        CountingInputStream input(in);
        StringOutputStream output;
        EXPECT_EQ(copyStream(input, output), c.size);
        EXPECT_EQ(input.reads, c.reads);
        EXPECT_EQ(output.writes, c.reads); // also the write of 0 bytes at the end
        EXPECT_EQ(output.bytes, in);
    }
}

TEST(CopyStream, LimitedCopiesAtMostTheCount) {
    const std::string in = data(20000);
    // Nothing, part of a block, exactly one block, the whole source, and more than the source
    // holds.
    for (std::uint32_t limit : {0u, 5u, 8192u, 20000u, 50000u}) {
        SCOPED_TRACE(limit);
        MemoryInputStream input(in.data(), static_cast<std::uint32_t>(in.size()));
        StringOutputStream output;
        const std::uint32_t expected = std::min<std::uint32_t>(limit, 20000);
        EXPECT_EQ(copyStreamLimited(input, output, limit), expected);
        EXPECT_EQ(output.bytes, in.substr(0, expected));
        // With a limit of 5, reading a full block and writing 5 bytes of it would give the right
        // output but leave the source at 8192.
        EXPECT_EQ(input.tell(), expected); // nothing read beyond the limit
    }
}

TEST(LimitedInputStream, SkipReadAndByteReadShareTheLimit) {
    const std::string in = "0123456789ABCDEF";
    MemoryInputStream inner(in.data(), 16);
    LimitedInputStream limited(&inner, 10);
    // Skipping uses up the limit as well: 10 - 4 leaves 6, so the next read stops at "456789"
    // although the source still holds 12 bytes.
    EXPECT_EQ(limited.skip(4), 4u);
    char buffer[100];
    EXPECT_EQ(limited.read(buffer, 100), 6u);
    EXPECT_EQ(std::string(buffer, 6), "456789");
    EXPECT_EQ(limited.read(), -1);
    EXPECT_EQ(limited.read(buffer, 100), 0u);
    EXPECT_EQ(inner.read(), 'A'); // the wrapped stream was not read past the limit
}

TEST(LimitedInputStream, ByteReadsCountDownAndTellPassesThrough) {
    const std::string in = "abc";
    MemoryInputStream inner(in.data(), 3);
    LimitedInputStream limited(&inner, 5);
    EXPECT_EQ(limited.read(), 'a');
    EXPECT_EQ(limited.tell(), 1u);
    // Here the source is shorter than the limit: 4 of the 5 are left, but only "bc" is there to
    // skip.
    EXPECT_EQ(limited.skip(10), 2u);
    EXPECT_EQ(limited.read(), -1);
}

TEST(MemoryInputStream, SeekWithinAndBeyondTheBuffer) {
    const std::string in = "fourteen bytes";
    ASSERT_EQ(in.size(), 14u);
    struct Case {
        std::int32_t offset;
        int origin;
        bool ok;
        std::uint32_t position;
    };
    // Each seek starts from position 5, so {3, 1} gives 8, {-5, 1} gives 0 and {-6, 1} would fall
    // before the start. Position 14, just behind the last byte, is valid and 15 is not. The origin
    // 7 of the last case is none of the three known ones; it moves to 0 without an exception.
    const Case cases[] = {
        {14, 0, true, 14}, {15, 0, false, 0}, {-1, 0, false, 0}, {-2, 2, true, 12}, {1, 2, false, 0},
        {3, 1, true, 8},   {-5, 1, true, 0},  {-6, 1, false, 0}, {9, 7, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.offset << "," << c.origin);
        MemoryInputStream stream(in.data(), 14);
        stream.skip(5);
        if (c.ok) {
            stream.seek(c.offset, c.origin);
            EXPECT_EQ(stream.tell(), c.position);
        } else {
            try {
                stream.seek(c.offset, c.origin);
                ADD_FAILURE() << "no exception";
            } catch (const IOException& e) {
                EXPECT_EQ(e.getMessage(), u"I/O exception [Error setting the seek pointer]");
                // A refused seek leaves the position where it was.
                EXPECT_EQ(stream.tell(), 5u);
            }
        }
    }
}

TEST(MemoryInputStream, EndOfDataIsZeroOrMinusOne) {
    const std::string in = "xy";
    MemoryInputStream stream(in.data(), 2);
    stream.seek(2, 0);
    char b;
    EXPECT_EQ(stream.read(&b, 1), 0u);
    EXPECT_EQ(stream.read(), -1);
    // A null buffer is accepted together with a size of 0.
    MemoryInputStream empty(nullptr, 0);
    EXPECT_EQ(empty.read(&b, 1), 0u);
}

TEST(NoEOFInputStream, ThrowsOnlyWhenTheDataEndsEarly) {
    const std::string in = "abc";
    char buffer[4];
    {
        MemoryInputStream inner(in.data(), 3);
        NoEOFInputStream stream(&inner);
        // Three of the four bytes are there, yet the read throws instead of returning a short
        // count.
        EXPECT_THROW(stream.read(buffer, 4), UnexpectedEOFException);
    }
    {
        MemoryInputStream inner(in.data(), 3);
        NoEOFInputStream stream(&inner);
        // Reading exactly up to the end is no error; the next read is.
        EXPECT_EQ(stream.read(buffer, 3), 3u);
        try {
            stream.read();
            ADD_FAILURE() << "no exception";
        } catch (const UnexpectedEOFException& e) {
            EXPECT_EQ(e.getMessage(), u"Unexpected end of stream");
        }
    }
    {
        MemoryInputStream inner(in.data(), 3);
        NoEOFInputStream stream(&inner);
        EXPECT_EQ(stream.skip(2), 2u);
        // One byte is left, so a skip that comes up short throws just as a read does.
        EXPECT_THROW(stream.skip(2), UnexpectedEOFException);
    }
}

TEST(SequenceInputStream, ReadsAcrossTheJoinAndSumsTell) {
    const std::string a = "abc", b = "defgh";
    MemoryInputStream first(a.data(), 3), second(b.data(), 5);
    SequenceInputStream stream(&first, &second);
    char buffer[6];
    // One call fills the buffer from both sources, 3 bytes from each, instead of stopping short at
    // the join.
    EXPECT_EQ(stream.read(buffer, 6), 6u);
    EXPECT_EQ(std::string(buffer, 6), "abcdef");
    EXPECT_EQ(stream.read(buffer, 6), 2u);
    EXPECT_EQ(std::string(buffer, 2), "gh");
    EXPECT_EQ(stream.tell(), 8u);
    EXPECT_EQ(stream.read(), -1);
    // Seeking is refused even though both wrapped memory streams could do it.
    EXPECT_THROW(stream.seek(0, 0), SeekNotSupportedException);
}

TEST(SequenceInputStream, SkipAndByteReadsCrossTheJoinOnce) {
    const std::string a = "abc", b = "defgh";
    MemoryInputStream first(a.data(), 3), second(b.data(), 5);
    SequenceInputStream stream(&first, &second);
    EXPECT_EQ(stream.skip(2), 2u);
    EXPECT_EQ(stream.read(), 'c');
    EXPECT_EQ(stream.read(), 'd');
    EXPECT_EQ(stream.tell(), 4u);
    // Four of the eight bytes are used up, so the skip of 10 gives the 4 that remain in the second
    // source.
    EXPECT_EQ(stream.skip(10), 4u);
    EXPECT_EQ(stream.tell(), 8u);
}

TEST(InputStreamBase, ReadAndSkipGoThroughTheByteRead) {
    // With 1500 bytes, the read of 1000 leaves 500 for the skip.
    ByteOnlyStream stream(data(1500));
    std::string buffer(1000, '\0');
    EXPECT_EQ(stream.read(buffer.data(), 1000), 1000u);
    EXPECT_EQ(buffer, data(1000));
    EXPECT_EQ(stream.skip(600), 500u); // stops at the first short piece
    EXPECT_EQ(stream.tell(), 1500u);
    EXPECT_THROW(stream.seek(0, 0), SeekNotSupportedException);
}

TEST(OutputStreamDecorator, PassesWritesOnAndClosesTheWrappedStreamWhenDestroyed) {
    StringOutputStream target;
    {
        OutputStreamDecorator decorator(&target);
        decorator.write(std::uint8_t{'a'});
        decorator.write("bc", 2);
        EXPECT_EQ(target.closes, 0);
        decorator.close();
        EXPECT_EQ(target.closes, 1);
    }
    // The destructor closes the target again although close() was already called, so a target must
    // put up with being closed twice.
    EXPECT_EQ(target.closes, 2);
    EXPECT_EQ(target.bytes, "abc");
}

TEST(BufferedOutputStream, PassesWritesOnInOrderAndInLargePieces) {
    StringOutputStream sink;
    const std::string big = data(40);
    {
        // The capacity of 16 sets the trace: five writes make 15 bytes and 'd' makes 16, but the
        // full buffer goes on only when "e" needs room.
        BufferedOutputStream out(&sink, 16);
        for (int i = 0; i < 5; ++i)
            out.write("abc", 3); // 15 bytes held
        out.write(std::uint8_t('d'));
        out.write("e", 1);  // the buffer was full: 16 bytes go on
        out.write(nullptr, 0);
        out.write(big.data(), 40); // "e" first, then the large write at once
        out.write("xyz", 3);
        // "xyz" is missing from this list because it stays in the buffer until close().
        EXPECT_EQ(sink.writes, (std::vector<std::uint32_t>{16, 1, 40}));
        out.close();
    }
    EXPECT_EQ(sink.bytes, "abcabcabcabcabcde" + big + "xyz");
    EXPECT_EQ(sink.closes, 2); // by close(), then by the decorator's destructor
}
