/*
 * Mixes a 64-byte block into the inherited state in 64 steps, where the boolean function, the word
 * order and the shifts change every sixteen steps. The one-call helper runs update and final on a
 * local digest, so calls share no running state.
 */
#include "engine/md4/MD5Digest.h"

#include <cmath>

namespace {

inline std::uint32_t rotl(std::uint32_t x, int s) {
    return (x << s) | (x >> (32 - s));
}

// T[i] = floor(2^32 x |sin(i + 1)|), RFC 1321 section 3.4.
struct SineTable {
    std::uint32_t t[64];
    // The sine is below 1 in magnitude, so each product fits 32 bits; entry 0 comes from sin(1),
    // about 0.8415, and is 0xd76aa478.
    SineTable() {
        for (int i = 0; i < 64; ++i)
            t[i] = static_cast<std::uint32_t>(std::floor(4294967296.0 * std::fabs(std::sin(i + 1.0))));
    }
};

} // namespace

void MD5Digest::transform(const std::uint8_t block[64]) {
    static const SineTable sine;
    static constexpr int shifts[4][4] = {{7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};
    std::uint32_t x[16];
    for (int i = 0; i < 16; ++i)
        x[i] = std::uint32_t{block[4 * i]} | std::uint32_t{block[4 * i + 1]} << 8 |
               std::uint32_t{block[4 * i + 2]} << 16 | std::uint32_t{block[4 * i + 3]} << 24;
    std::uint32_t a = state_[0], b = state_[1], c = state_[2], d = state_[3];
    for (int i = 0; i < 64; ++i) {
        const int round = i / 16;
        std::uint32_t f;
        int k;
        switch (round) {
        case 0:
            f = (b & c) | (~b & d);
            k = i;
            break;
        case 1:
            f = (b & d) | (c & ~d);
            // 5 and 16 have no common factor, so the round uses each word once: i = 16 gives 81 %
            // 16 = 1, i = 17 gives 6.
            k = (5 * i + 1) % 16;
            break;
        case 2:
            f = b ^ c ^ d;
            k = (3 * i + 5) % 16;
            break;
        default:
            f = c ^ (b | ~d);
            k = (7 * i) % 16;
            break;
        }
        const std::uint32_t t = b + rotl(a + f + x[k] + sine.t[i], shifts[round][i % 4]);
        a = d, d = c, c = b, b = t;
    }
    state_[0] += a;
    state_[1] += b;
    state_[2] += c;
    state_[3] += d;
}

qvutils::ByteString MD5Digest::of(std::string_view bytes) {
    MD5Digest digest;
    digest.update(bytes.data(), bytes.size());
    std::uint8_t out[16];
    digest.final(out);
    return qvutils::ByteString(out, sizeof out);
}
