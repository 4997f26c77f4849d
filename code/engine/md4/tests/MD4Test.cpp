/*
 * Checks both digests against the test suites of their RFCs and the digesting stream against a
 * known MD4 value. The helpers compute a digest in one update and print it as hex, which the other
 * tests use as the reference. The remaining tests vary how the same bytes are delivered, since
 * neither the split into calls nor an empty write may change the result.
 */
#include "engine/md4/MD4Digest.h"
#include "engine/md4/MD4OutputStream.h"
#include "engine/md4/MD5Digest.h"
#include "engine/streams/MemoryOutputStream.h"

#include <string>

#include <gtest/gtest.h>

namespace {

// The high nibble goes first, so the byte 0x31 prints as "31".
std::string hex(const std::uint8_t d[16]) {
    static const char digits[] = "0123456789abcdef";
    std::string s;
    for (int i = 0; i < 16; ++i) {
        s += digits[d[i] >> 4];
        s += digits[d[i] & 15];
    }
    return s;
}

std::string md4(const std::string& text) {
    MD4Digest digest;
    digest.update(text.data(), text.size());
    std::uint8_t out[16];
    digest.final(out);
    return hex(out);
}

} // namespace

TEST(MD4Digest, Rfc1320TestSuite) {
    // The 62-character text leaves no room in its block for the 0x80 byte and the 8-byte length,
    // so the padding spills into a second block. The 80-character text fills one block and leaves
    // 16 bytes for the next.
    const std::pair<std::string, std::string> vectors[] = {
        {"", "31d6cfe0d16ae931b73c59d7e0c089c0"},
        {"a", "bde52cb31de33e46245e05fbdbd6fb24"},
        {"abc", "a448017aaf21d8525fc10ae87aa6729d"},
        {"message digest", "d9130a8164549fe818874806e1c7014b"},
        {"abcdefghijklmnopqrstuvwxyz", "d79e1c308aa5bbcdeea8ed63df412da9"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
         "043f8582f241db351ce627e153e7f0e4"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "e33b4ddc9c38f2199c3e7b164fcc0536"},
    };
    for (const auto& [text, digest] : vectors)
        EXPECT_EQ(md4(text), digest) << '"' << text << '"';
}

TEST(MD4Digest, PiecesAcrossBlockBoundariesGiveTheSameDigest) {
    std::string text;
    for (int i = 0; i < 1000; ++i)
        text += static_cast<char>(i * 7 + i / 13);
    const std::string whole = md4(text);
    MD4Digest digest;
    // The piece sizes run 1, 14, 27, 40, 53, 66, 79, 92, 105, 21 and so on, so pieces both shorter
    // and longer than a 64-byte block start at varying buffer positions. The minimum cuts the last
    // piece to what is left.
    for (std::size_t pos = 0, piece = 1; pos < text.size(); pos += piece, piece = piece % 97 + 13)
        digest.update(text.data() + pos, std::min(piece, text.size() - pos));
    std::uint8_t out[16];
    digest.final(out);
    EXPECT_EQ(hex(out), whole);
    digest.final(out); // final starts a new digest
    EXPECT_EQ(hex(out), "31d6cfe0d16ae931b73c59d7e0c089c0");
}

TEST(MD5Digest, Rfc1321TestSuite) {
    const std::pair<std::string, std::string> vectors[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
         "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto& [text, digest] : vectors) {
        const qvutils::ByteString d = MD5Digest::of(text);
        // Must stop the test on failure, because hex reads 16 bytes from the data.
        ASSERT_EQ(d.size(), 16u);
        EXPECT_EQ(hex(d.data()), digest) << '"' << text << '"';
    }
}

TEST(MD4OutputStream, OneCallOrByteByByteGiveTheSameDigestAndBytes) {
    const std::string text = "message digest";
    MemoryOutputStream a, b;
    MD4Digest da, db;
    {
        MD4OutputStream stream(&a, &da);
        stream.write(text.data(), static_cast<std::uint32_t>(text.size()));
    }
    {
        MD4OutputStream stream(&b, &db);
        for (char c : text)
            stream.write(static_cast<std::uint8_t>(c));
        // A null buffer with a zero count must leave both the digest and the output unchanged.
        stream.write(nullptr, 0);
    }
    std::uint8_t oa[16], ob[16];
    da.final(oa);
    db.final(ob);
    EXPECT_EQ(hex(oa), "d9130a8164549fe818874806e1c7014b");
    EXPECT_EQ(hex(ob), hex(oa));
    EXPECT_EQ(a.bytes(), text);
    EXPECT_EQ(b.bytes(), text);
}
