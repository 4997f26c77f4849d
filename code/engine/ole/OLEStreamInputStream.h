// A seekable engine input stream over the input side of an OLEStream (not owned). Several of
// them over one OLEStream share its position. Unlike file streams, a read at the end throws
// (IOException "reading 0 bytes from stream"), so readers ask for no more than the stream holds.
#pragma once

#include "engine/ole/OLEStream.h"
#include "engine/streams/InputStream.h"

class OLEStreamInputStream : public InputStream {
public:
    explicit OLEStreamInputStream(OLEStream& stream) : stream_(stream) {}
    using InputStream::read;
    std::uint32_t read(void* buffer, std::uint32_t count) override { return stream_.read(buffer, count); }
    int read() override;
    // The offset is taken as an unsigned 32-bit position, as OLEStream::seek takes it.
    void seek(std::int32_t offset, int origin) override { stream_.seek(static_cast<std::uint32_t>(offset), origin); }
    std::uint32_t tell() override { return stream_.position(); }

private:
    OLEStream& stream_;
};
