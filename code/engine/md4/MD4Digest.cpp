/*
 * Folds one 64-byte block into the four state words kept by BlockDigest. The block is unpacked
 * into sixteen little-endian words, and three passes of sixteen steps mix them into a working copy
 * of the state. After each step the four registers trade places, so the same expression serves
 * every step of a pass.
 */
#include "engine/md4/MD4Digest.h"

namespace {

inline std::uint32_t rotl(std::uint32_t x, int s) {
    return (x << s) | (x >> (32 - s));
}
inline std::uint32_t f(std::uint32_t x, std::uint32_t y, std::uint32_t z) {
    return (x & y) | (~x & z);
}
inline std::uint32_t g(std::uint32_t x, std::uint32_t y, std::uint32_t z) {
    return (x & y) | (x & z) | (y & z);
}
inline std::uint32_t h(std::uint32_t x, std::uint32_t y, std::uint32_t z) {
    return x ^ y ^ z;
}

} // namespace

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
    // Step numbers with their four bits reversed: step 1 (0001) takes word 8 (1000), step 3 (0011)
    // takes word 12 (1100).
    static constexpr int order3[16] = {0, 8, 4, 12, 2, 10, 6, 14, 1, 9, 5, 13, 3, 11, 7, 15};
    for (int i = 0; i < 16; ++i) {
        const std::uint32_t t = rotl(a + h(b, c, d) + x[order3[i]] + 0x6ed9eba1u, s3[i % 4]);
        a = d, d = c, c = b, b = t;
    }
    // Added rather than assigned, so the result still depends on all earlier blocks; the sums wrap
    // modulo 2^32.
    state_[0] += a;
    state_[1] += b;
    state_[2] += c;
    state_[3] += d;
}
