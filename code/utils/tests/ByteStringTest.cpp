/*
 * Checks the hexadecimal conversions, the two range errors of substr with their exact messages,
 * and that a copy shares no bytes with its source. Each test builds its own values, so their order
 * does not matter.
 */
#include "utils/ByteString.h"

#include <stdexcept>

#include <gtest/gtest.h>

using namespace qvutils;

TEST(ByteString, HexBothWays) {
    const std::uint8_t bytes[] = {0x00, 0xFF, 0x5A};
    EXPECT_EQ(ByteString(bytes, 2).toHex(), u"00FF");
    EXPECT_EQ(ByteString().toHex(), u"");
    struct Case {
        std::u16string hex;
        std::vector<std::uint8_t> bytes;
    };
    // Digits are read in pairs, so "0x12" gives nothing because its first pair is "0x", and "12
    // 34" ends at the pair made of the blank and "3".
    const Case cases[] = {
        {u"0a1B", {0x0A, 0x1B}}, {u"0a1", {0x0A}}, {u"0x12", {}}, {u"g0", {}}, {u"00FF5A", {0x00, 0xFF, 0x5A}},
        {u"12 34", {0x12}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ByteString::fromHex(c.hex), ByteString(c.bytes.begin(), c.bytes.end()))
            << std::string(c.hex.begin(), c.hex.end());
    EXPECT_EQ(ByteString::fromHex(ByteString(bytes, 3).toHex()), ByteString(bytes, 3));
}

TEST(ByteString, SubstrChecksItsRange) {
    const ByteString s("abcd", 4);
    EXPECT_EQ(s.substr(1, 2), ByteString("bc", 2));
    EXPECT_EQ(s.substr(3, 1), ByteString("d", 1));
    EXPECT_EQ(s.substr(0, 0), ByteString());
    const ByteString two("ab", 2);
    try {
        // A call that returns reaches ADD_FAILURE. An exception of another type passes the
        // handler, and GoogleTest reports it as a failure; the two types checked here do not
        // derive from each other, so neither can stand in for the other.
        two.substr(2, 0);
        ADD_FAILURE() << "no exception";
    } catch (const std::out_of_range& e) {
        EXPECT_STREQ(e.what(), "start is out of range");
    }
    try {
        s.substr(1, 4);
        ADD_FAILURE() << "no exception";
    } catch (const std::length_error& e) {
        EXPECT_STREQ(e.what(), "range overruns end of ByteString");
    }
    // Here start + count would wrap to 0 and look valid; substr compares the count with 4 - 1 = 3
    // instead.
    EXPECT_THROW(s.substr(1, static_cast<std::size_t>(-1)), std::length_error); // no wrap-around
    EXPECT_THROW(ByteString().substr(0, 0), std::out_of_range);
}

TEST(ByteString, AppendAndEquality) {
    ByteString s;
    s.append(std::uint8_t{1});
    s.append(ByteString("\x02\x03", 2));
    EXPECT_EQ(s.size(), 3u);
    EXPECT_EQ(s[2], 3);
    EXPECT_EQ(s, ByteString("\x01\x02\x03", 3));
    EXPECT_NE(s, ByteString("\x01\x02", 2));
    ByteString copy = s;
    copy[0] = 9;
    EXPECT_EQ(s[0], 1); // copied by value
}
