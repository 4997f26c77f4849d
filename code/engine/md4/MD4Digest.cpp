#include "engine/md4/MD4Digest.h"

#include <cstring>

namespace {

inline std::uint32_t rotl(std::uint32_t x, int s) { return (x << s) | (x >> (32 - s)); }
inline std::uint32_t f(std::uint32_t x, std::uint32_t y, std::uint32_t z) { return (x & y) | (~x & z); }
inline std::uint32_t g(std::uint32_t x, std::uint32_t y, std::uint32_t z) { return (x & y) | (x & z) | (y & z); }
inline std::uint32_t h(std::uint32_t x, std::uint32_t y, std::uint32_t z) { return x ^ y ^ z; }

} // namespace

void MD4Digest::reset() {
    state_[0] = 0x67452301u;
    state_[1] = 0xefcdab89u;
    state_[2] = 0x98badcfeu;
    state_[3] = 0x10325476u;
    bitCount_ = 0;
    std::memset(buffer_, 0, sizeof buffer_);
}

void MD4Digest::transform(const std::uint8_t block[64]) {
    std::uint32_t x[16];
    for (int i = 0; i < 16; ++i)
        x[i] = std::uint32_t{block[4 * i]} | std::uint32_t{block[4 * i + 1]} << 8 |
               std::uint32_t{block[4 * i + 2]} << 16 | std::uint32_t{block[4 * i + 3]} << 24;
    std::uint32_t a = state_[0], b = state_[1], c = state_[2], d = state_[3];

    static constexpr int s1[4] = {3, 7, 11, 19};
    for (int i = 0; i < 16; ++i) {
        const std::uint32_t t = rotl(a + f(b, c, d) + x[i], s1[i % 4]);
        a = d, d = c, c = b, b = t;
    }
    static constexpr int s2[4] = {3, 5, 9, 13};
    for (int i = 0; i < 16; ++i) {
        const int k = (i % 4) * 4 + i / 4; // 0, 4, 8, 12, 1, 5, ...
        const std::uint32_t t = rotl(a + g(b, c, d) + x[k] + 0x5a827999u, s2[i % 4]);
        a = d, d = c, c = b, b = t;
    }
    static constexpr int s3[4] = {3, 9, 11, 15};
    static constexpr int order3[16] = {0, 8, 4, 12, 2, 10, 6, 14, 1, 9, 5, 13, 3, 11, 7, 15};
    for (int i = 0; i < 16; ++i) {
        const std::uint32_t t = rotl(a + h(b, c, d) + x[order3[i]] + 0x6ed9eba1u, s3[i % 4]);
        a = d, d = c, c = b, b = t;
    }
    state_[0] += a;
    state_[1] += b;
    state_[2] += c;
    state_[3] += d;
}

void MD4Digest::update(const void* data, std::size_t length) {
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

void MD4Digest::final(std::uint8_t digest[16]) {
    std::uint8_t lengthBytes[8];
    for (int i = 0; i < 8; ++i)
        lengthBytes[i] = static_cast<std::uint8_t>(bitCount_ >> (8 * i));
    // Pad with 0x80 and zeros to 56 bytes modulo 64, then the bit length little-endian.
    static const std::uint8_t padding[64] = {0x80};
    const std::size_t used = static_cast<std::size_t>((bitCount_ / 8) % 64);
    update(padding, used < 56 ? 56 - used : 120 - used);
    update(lengthBytes, 8);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            digest[4 * i + j] = static_cast<std::uint8_t>(state_[i] >> (8 * j));
    reset();
}
