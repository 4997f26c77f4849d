// Collects writes into one buffer that goes on to the wrapped stream (not owned) in large pieces:
// a walk that writes thousands of 8-byte record headers would otherwise reach a compound file's
// stream, and the disk, once per header.
//
// flush() passes on what is held and close() flushes, then closes the wrapped stream. Whoever
// writes calls one of them when done: the destructor cannot report a failed write, so it drops
// what is still held (as after a failure, when the output is abandoned anyway).
#pragma once

#include <cstdint>
#include <vector>

#include "engine/streams/OutputStream.h"

class BufferedOutputStream : public OutputStreamDecorator {
public:
    static constexpr std::uint32_t kDefaultSize = 1u << 16;

    explicit BufferedOutputStream(trmaengine::OutputStream* wrapped, std::uint32_t size = kDefaultSize);
    BufferedOutputStream(const BufferedOutputStream&) = delete;
    BufferedOutputStream& operator=(const BufferedOutputStream&) = delete;

    using trmaengine::OutputStream::write;
    void write(std::uint8_t byte) override;
    // Writes of the buffer's size or more go on at once, after what is held.
    void write(const void* buffer, std::uint32_t count) override;
    void flush();
    void close() override;

private:
    std::vector<std::uint8_t> buffer_;
    std::uint32_t used_ = 0;
};
