// Decorators of InputStream: length limit, concatenation, refusal of a premature end.
#pragma once

#include "engine/streams/InputStream.h"
#include "engine/streams/OutputStream.h"

// Ends after the limit or at the wrapped stream's own end, whichever comes first, and leaves later
// bytes in the wrapped stream for the next reader.
class LimitedInputStream : public InputStreamDecorator {
public:
    LimitedInputStream(InputStream* wrapped, std::uint32_t limit) : InputStreamDecorator(wrapped), remaining_(limit) {}
    using InputStream::read;
    std::uint32_t read(void* buffer, std::uint32_t count) override;
    int read() override;
    std::uint32_t skip(std::uint32_t count) override;

private:
    std::uint32_t remaining_;
};

// Throws UnexpectedEOFException when a read or skip comes up short; the bytes that did arrive have
// been consumed by then.
class NoEOFInputStream : public InputStreamDecorator {
public:
    explicit NoEOFInputStream(InputStream* wrapped) : InputStreamDecorator(wrapped) {}
    using InputStream::read;
    std::uint32_t read(void* buffer, std::uint32_t count) override;
    int read() override;
    std::uint32_t skip(std::uint32_t count) override;
};

// Reads the second stream after the first; both must outlive it. There is no way back, so seek
// throws.
class SequenceInputStream : public InputStream {
public:
    SequenceInputStream(InputStream* first, InputStream* second) : streams_{first, second} {}
    using InputStream::read;
    std::uint32_t read(void* buffer, std::uint32_t count) override;
    int read() override;
    std::uint32_t skip(std::uint32_t count) override;
    void seek(std::int32_t offset, int origin) override;
    std::uint32_t tell() override;

private:
    InputStream* streams_[2];
    int current_ = 0;
};

// Copies until a read comes back short; returns the number of bytes copied.
std::uint32_t copyStream(InputStream& input, trmaengine::OutputStream& output);
// Stops after count bytes or at the end of the input, whichever is first, and returns the number
// copied.
std::uint32_t copyStreamLimited(InputStream& input, trmaengine::OutputStream& output, std::uint32_t count);
