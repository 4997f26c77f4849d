// An engine output stream that writes at the output position of an OLEStream (not owned).
#pragma once

#include "engine/ole/OLEStream.h"
#include "engine/streams/OutputStream.h"

class Stream;

class OLEStreamOutputStream : public trmaengine::OutputStream {
public:
    explicit OLEStreamOutputStream(OLEStream& stream) : stream_(stream) {}
    explicit OLEStreamOutputStream(Stream& stream);
    void close() override {}
    void write(std::uint8_t byte) override { stream_.write(&byte, 1); }
    void write(const void* buffer, std::uint32_t count) override { stream_.write(buffer, count); }

private:
    OLEStream& stream_;
};
