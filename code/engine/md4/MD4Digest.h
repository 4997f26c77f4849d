// The MD4 message digest of RFC 1320. Office 97-2003 drawings name each picture by the MD4 of its
// bytes.
#pragma once

#include <cstddef>
#include <cstdint>

class MD4Digest {
public:
    MD4Digest() { reset(); }
    virtual ~MD4Digest() = default;

    void update(const void* data, std::size_t length);
    // Writes the 16-byte digest and starts a new one.
    void final(std::uint8_t digest[16]);

private:
    void reset();
    void transform(const std::uint8_t block[64]);

    std::uint32_t state_[4];
    std::uint64_t bitCount_;
    std::uint8_t buffer_[64];
};
