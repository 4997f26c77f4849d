/*
 * Computes a 16-byte digest of data that arrives in pieces of arbitrary length. update counts the
 * bits, passes full 64-byte blocks to transform and keeps the remainder in buffer_. final pads
 * through update, writes out state_ and calls reset, leaving the object ready for the next
 * message.
 */
#include "engine/md4/BlockDigest.h"

#include <cstring>

void BlockDigest::reset() {
    state_[0] = 0x67452301u;
    state_[1] = 0xefcdab89u;
    state_[2] = 0x98badcfeu;
    state_[3] = 0x10325476u;
    bitCount_ = 0;
    std::memset(buffer_, 0, sizeof buffer_);
}

void BlockDigest::update(const void* data, std::size_t length) {
    const auto* in = static_cast<const std::uint8_t*>(data);
    std::size_t used = static_cast<std::size_t>((bitCount_ / 8) % 64);
    bitCount_ += static_cast<std::uint64_t>(length) * 8;
    if (used > 0) {
        const std::size_t take = length < 64 - used ? length : 64 - used;
        std::memcpy(buffer_ + used, in, take);
        used += take;
        in += take;
        length -= take;
        if (used < 64)
            return;
        transform(buffer_);
    }
    for (; length >= 64; in += 64, length -= 64)
        transform(in);
    if (length > 0)
        std::memcpy(buffer_, in, length);
}

void BlockDigest::final(std::uint8_t digest[16]) {
    std::uint8_t lengthBytes[8];
    // Saved before padding, because update also adds the padding to bitCount_.
    for (int i = 0; i < 8; ++i)
        lengthBytes[i] = static_cast<std::uint8_t>(bitCount_ >> (8 * i));
    // Pad with 0x80 and zeros to 56 bytes modulo 64, then the bit length little-endian.
    static const std::uint8_t padding[64] = {0x80};
    const std::size_t used = static_cast<std::size_t>((bitCount_ / 8) % 64);
    // With 60 bytes used, 60 of padding reach 120, and the length completes the second block at
    // 128.
    update(padding, used < 56 ? 56 - used : 120 - used);
    update(lengthBytes, 8);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            digest[4 * i + j] = static_cast<std::uint8_t>(state_[i] >> (8 * j));
    reset();
}
