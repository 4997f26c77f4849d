/*
 * Declares an input stream over bytes already in memory, with a position that reads and seeks
 * move.
 */
#pragma once

#include "engine/streams/InputStream.h"

// Reads a caller's buffer, which must outlive the stream.
class MemoryInputStream : public InputStream {
public:
    MemoryInputStream(const void* data, std::uint32_t length) : data_(static_cast<const std::uint8_t*>(data)), length_(length) {}
    using InputStream::read;
    std::uint32_t read(void* buffer, std::uint32_t count) override;
    int read() override;
    void seek(std::int32_t offset, int origin) override;
    std::uint32_t tell() override { return position_; }

private:
    const std::uint8_t* data_;
    std::uint32_t length_;
    // Never above length_: seek checks this and read stops there.
    std::uint32_t position_ = 0;
};
