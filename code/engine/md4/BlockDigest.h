// What the MD4 (RFC 1320) and MD5 (RFC 1321) digests share: the same four starting words, input
// cut into 64-byte blocks, and the message padded with 0x80 and zeros and closed by its length in
// bits, little-endian. A subclass supplies the block transform.
#pragma once

#include <cstddef>
#include <cstdint>

class BlockDigest {
public:
    virtual ~BlockDigest() = default;

    void update(const void* data, std::size_t length);
    // Writes the 16-byte digest and starts a new one.
    void final(std::uint8_t digest[16]);

protected:
    BlockDigest() { reset(); }
    virtual void transform(const std::uint8_t block[64]) = 0;

    std::uint32_t state_[4];

private:
    void reset();

    std::uint64_t bitCount_;
    std::uint8_t buffer_[64];
};
