/*
 * Changes how the end of data looks to a reader: cut off after a set number of bytes, turned into
 * an exception, or bridged from one stream to a second. The copy functions stop on the same
 * short-read signal, so a length-limited copy is an ordinary copy through a local limiter. None of
 * the wrapped streams is owned here.
 */
#include "engine/streams/StreamDecorators.h"

#include "engine/errors/Exception.h"

std::uint32_t LimitedInputStream::read(void* buffer, std::uint32_t count) {
    const std::uint32_t ask = count < remaining_ ? count : remaining_;
    if (ask == 0)
        return 0;
    const std::uint32_t got = wrapped_->read(buffer, ask);
    // Charges what arrived, not what was asked, so a short read leaves the rest of the limit
    // unspent.
    remaining_ -= got;
    return got;
}

int LimitedInputStream::read() {
    if (remaining_ == 0)
        return -1;
    const int byte = wrapped_->read();
    if (byte >= 0)
        --remaining_;
    return byte;
}

std::uint32_t LimitedInputStream::skip(std::uint32_t count) {
    const std::uint32_t skipped = wrapped_->skip(count < remaining_ ? count : remaining_);
    remaining_ -= skipped;
    return skipped;
}

std::uint32_t NoEOFInputStream::read(void* buffer, std::uint32_t count) {
    const std::uint32_t got = wrapped_->read(buffer, count);
    if (got < count)
        throw UnexpectedEOFException();
    return got;
}

int NoEOFInputStream::read() {
    const int byte = wrapped_->read();
    if (byte < 0)
        throw UnexpectedEOFException();
    return byte;
}

std::uint32_t NoEOFInputStream::skip(std::uint32_t count) {
    const std::uint32_t skipped = wrapped_->skip(count);
    if (skipped < count)
        throw UnexpectedEOFException();
    return skipped;
}

std::uint32_t SequenceInputStream::read(void* buffer, std::uint32_t count) {
    std::uint32_t got = streams_[current_]->read(buffer, count);
    // A short read marks the first stream's end: with 3 bytes left there, a read of 10 takes 3 and
    // asks the second stream for 7.
    if (got < count && current_ == 0) {
        current_ = 1;
        got += streams_[1]->read(static_cast<std::uint8_t*>(buffer) + got, count - got);
    }
    return got;
}

int SequenceInputStream::read() {
    std::uint8_t byte;
    return read(&byte, 1) == 1 ? byte : -1;
}

std::uint32_t SequenceInputStream::skip(std::uint32_t count) {
    std::uint32_t skipped = streams_[current_]->skip(count);
    if (skipped < count && current_ == 0) {
        current_ = 1;
        skipped += streams_[1]->skip(count - skipped);
    }
    return skipped;
}

void SequenceInputStream::seek(std::int32_t, int) { throw SeekNotSupportedException(); }

std::uint32_t SequenceInputStream::tell() {
    // Once current_ is 1, the first stream's final position is added to the second's.
    std::uint32_t position = 0;
    for (int i = 0; i <= current_; ++i)
        position += streams_[i]->tell();
    return position;
}

std::uint32_t copyStream(InputStream& input, trmaengine::OutputStream& output) {
    std::uint8_t buffer[8192];
    std::uint32_t total = 0;
    for (;;) {
        const std::uint32_t got = input.read(buffer, sizeof buffer);
        // May pass 0 bytes: a source whose length is a multiple of 8192 shows its end only on one
        // more, empty read.
        output.write(buffer, got);
        total += got;
        if (got < sizeof buffer)
            return total;
    }
}

std::uint32_t copyStreamLimited(InputStream& input, trmaengine::OutputStream& output, std::uint32_t count) {
    LimitedInputStream limited(&input, count);
    return copyStream(limited, output);
}
