#pragma once

#include "engine/md4/MD4Digest.h"
#include "engine/streams/OutputStream.h"

// Feeds every byte written to a digest, then passes it on. Owns neither the stream nor the digest.
class MD4OutputStream : public OutputStreamDecorator {
public:
    MD4OutputStream(trmaengine::OutputStream* wrapped, MD4Digest* digest)
        : OutputStreamDecorator(wrapped), digest_(digest) {}
    void write(std::uint8_t byte) override;
    void write(const void* buffer, std::uint32_t count) override;

private:
    MD4Digest* digest_;
};
