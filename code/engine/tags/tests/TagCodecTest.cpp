/*
 * Pins down the byte and text layouts of the tag in both directions, without touching a file.
 * Settings, version and size are each encoded and compared with literal bytes or text, and parsed
 * back from them. The item list that joins them in binary form is tested whole and damaged. The
 * literals are the stored format itself, so a change that breaks one also makes tags already
 * written unreadable or misread.
 */
#include <gtest/gtest.h>

#include "engine/tags/TagCodec.h"

using namespace tagcodec;
using Settings = IFileTag::SettingsInfo;
using Version = IFileTag::VersionInfo;

namespace {

// Takes int values so that bytes above 0x7F can be written without a cast at each use. Appending
// one at a time keeps zero bytes, which a C string literal would end at.
std::string bytes(std::initializer_list<int> values) {
    std::string out;
    for (int v : values)
        out += static_cast<char>(v);
    return out;
}

} // namespace

// The first byte holds four flags in the high bits and the quality in the low four: all flags with
// quality 7 give 0xF7, and the first and fourth flag with quality 9 give 0x99. Three 16-bit
// numbers follow, low byte first, so 1280 (0x0500) becomes 00 05 and 800 (0x0320) becomes 20 03.
// In the last check 0x1A keeps only 0xA and 0x12345 keeps 0x2345.
TEST(TagCodec, SettingsBytesAndTextFollowTheLayout) {
    struct Case {
        Settings settings;
        std::string bytes;
        std::u16string text;
    } cases[] = {
        {{true, true, true, true, 7, 1280, 800, 160}, bytes({0xF7, 0x00, 0x05, 0x20, 0x03, 0xA0, 0x00}), u"F700052003A000"},
        {{false, false, true, false, 3, 65535, 1, 0}, bytes({0x23, 0xFF, 0xFF, 0x01, 0x00, 0x00, 0x00}), u"23FFFF01000000"},
        {{true, false, false, true, 9, 1024, 768, 128}, bytes({0x99, 0x00, 0x04, 0x00, 0x03, 0x80, 0x00}), u"99000400038000"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(settingsBytes(c.settings), c.bytes);
        EXPECT_EQ(settingsText(c.settings), c.text);
        EXPECT_EQ(settingsFromBytes(c.bytes), c.settings);
        EXPECT_EQ(parseSettingsText(c.text), c.settings);
    }
    // Only the low bits fit: quality 4 bits, sizes 16 bits.
    EXPECT_EQ(settingsBytes({false, false, false, false, 0x1A, 0x12345, 0, 0}), bytes({0x0A, 0x45, 0x23, 0, 0, 0, 0}));
}

TEST(TagCodec, ItemListHoldsSizeVersionSettingsThenUnknownItems) {
    Contents c;
    // Eight different bytes, so a wrong byte order cannot go unnoticed: the low byte 08 comes
    // first in the list.
    c.size = IFileTag::LastOptimizedSize{0x0102030405060708};
    c.version = Version{9, 1, 4, false};
    c.settings = Settings{true, true, true, true, 7, 1280, 800, 160};
    c.unknown = {Item{7, bytes({1, 2, 3})}};
    // An item is a type byte, a length byte and that many bytes of content. Version 9.1.4 packs
    // into 0x91 0x40: 9 and 1 share the first byte, 4 is the high half of the second, and the flag
    // sits in the low half.
    std::string expected = bytes({0, 8, 8, 7, 6, 5, 4, 3, 2, 1}) + bytes({1, 2, 0x91, 0x40}) +
                           bytes({2, 7, 0xF7, 0x00, 0x05, 0x20, 0x03, 0xA0, 0x00}) + bytes({7, 3, 1, 2, 3});
    EXPECT_EQ(buildItems(c), expected);

    Contents back = parseItems(expected);
    EXPECT_EQ(back.size, c.size);
    EXPECT_EQ(back.version, c.version);
    EXPECT_EQ(back.settings, c.settings);
    EXPECT_EQ(back.unknown, c.unknown);

    EXPECT_EQ(versionBytes({9, 1, 4, true}), bytes({0x91, 0x41}));
    // 0xC5 gives 12 from its high half, and the low half 5 reads as true, so the flag need not be
    // exactly 1.
    EXPECT_EQ(versionFromBytes(bytes({0xA3, 0xC5})), (Version{10, 3, 12, true}));
    EXPECT_EQ(buildItems(Contents{}), "");
}

// A length that runs past the end stops the parsing, and earlier items stay. A known type with a
// wrong length is skipped by its stated length, so the good version after it is still found. An
// unknown item counts even with no content, as type 9 with length 0 shows.
TEST(TagCodec, DamagedItemListsKeepWhatCameBeforeTheDamage) {
    const std::string version = bytes({1, 2, 0x91, 0x40});
    struct Case {
        const char* what;
        std::string list;
        bool hasVersion;
        bool hasSize;
        std::size_t unknownCount;
    } cases[] = {
        {"last item longer than the rest", version + bytes({0, 8, 1, 2, 3}), true, false, 0},
        {"lone trailing byte", version + bytes({0}), true, false, 0},
        {"known types of a wrong length are dropped", bytes({0, 4, 1, 2, 3, 4, 1, 3, 0x91, 0x40, 0}) + version, true, false, 0},
        {"wrong-length settings dropped, unknown kept", bytes({2, 1, 0xFF, 9, 0}) + version, true, false, 1},
        {"empty", "", false, false, 0},
        {"size only", bytes({0, 8, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}), false, true, 0},
    };
    for (const Case& c : cases) {
        Contents parsed = parseItems(c.list);
        EXPECT_EQ(parsed.version.has_value(), c.hasVersion) << c.what;
        EXPECT_EQ(parsed.size.has_value(), c.hasSize) << c.what;
        EXPECT_EQ(parsed.unknown.size(), c.unknownCount) << c.what;
        EXPECT_FALSE(parsed.settings.has_value()) << c.what;
    }
    // Picks the "size only" row by its index, so keep that row sixth. Eight 0xFF bytes read as a
    // signed number, giving -1.
    EXPECT_EQ(parseItems(cases[5].list).size->size, -1);
}

TEST(TagCodec, HexadecimalTexts) {
    EXPECT_EQ(hexText(bytes({0x01, 0xAB, 0xF0}), false), "01abf0");
    EXPECT_EQ(hexText(bytes({0x01, 0xAB, 0xF0}), true), "01ABF0");
    // Strict decoding (97-2003 text form): all or nothing.
    EXPECT_EQ(decodeHexStrict("01abF0"), bytes({0x01, 0xAB, 0xF0}));
    // An odd number of digits voids the whole text.
    EXPECT_EQ(decodeHexStrict("01a"), "");
    EXPECT_EQ(decodeHexStrict("01g0"), "");
    // A leading blank is refused too, which number parsers of the strtol kind would skip.
    EXPECT_EQ(decodeHexStrict(" 1"), "");
    // Lenient decoding (Open XML settings): up to the first other character.
    EXPECT_EQ(decodeHexLenient(u"01abZZ02"), bytes({0x01, 0xAB}));
    // Digits count in pairs, so the lone last one is dropped and the byte before it stays.
    EXPECT_EQ(decodeHexLenient(u"01a"), bytes({0x01}));
}

// The text needs the letter D or S and exactly three parts split by dots. A part is read up to its
// first non-digit, so "1b" gives 1 and "x" gives 0, but an empty part or a number too large
// rejects the text.
TEST(TagCodec, VersionTexts) {
    EXPECT_EQ(versionText({9, 1, 4, false}), u"D9.1.4");
    EXPECT_EQ(versionText({10, 0, 12, true}), u"S10.0.12");
    struct Case {
        std::u16string text;
        std::optional<Version> expected;
    } cases[] = {
        {u"D9.1.4", Version{9, 1, 4, false}},
        {u"S10.0.12", Version{10, 0, 12, true}},
        {u"D9.1.x", Version{9, 1, 0, false}},
        {u"D9 .1b.4", Version{9, 1, 4, false}},
        {u"D9.1", std::nullopt},
        {u"D9..1.4", std::nullopt},
        {u"D9.1.4.", std::nullopt},
        {u"X9.1.4", std::nullopt},
        {u"D.9.1", std::nullopt},
        {u"D9.1.4.5", std::nullopt},
        {u"", std::nullopt},
        {u"D99999999999.1.4", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parseVersionText(c.text), c.expected) << std::string(c.text.begin(), c.text.end());
}

TEST(TagCodec, SizeAndSettingsTexts) {
    EXPECT_EQ(sizeText(1234567890123), u"1234567890123");
    EXPECT_EQ(parseSizeText(u"1234567890123"), 1234567890123);
    // Empty text counts as size 0, whereas any character that is not a digit, a minus sign
    // included, makes the text invalid.
    EXPECT_EQ(parseSizeText(u""), 0);
    EXPECT_EQ(parseSizeText(u"12a4"), std::nullopt);
    EXPECT_EQ(parseSizeText(u"-5"), std::nullopt);
    EXPECT_EQ(parseSizeText(u"9223372036854775807"), INT64_MAX);
    EXPECT_EQ(parseSizeText(u"9223372036854775808"), std::nullopt);

    Settings s{true, true, true, true, 7, 1280, 800, 160};
    EXPECT_EQ(parseSettingsText(u"f700052003a000"), s);
    // Decoding stops at the dash, and what came before it is exactly the 7 bytes needed.
    EXPECT_EQ(parseSettingsText(u"F700052003A000-trailing"), s);
    EXPECT_EQ(parseSettingsText(u"F700052003A00"), std::nullopt);   // 6 bytes and a lone digit
    EXPECT_EQ(parseSettingsText(u"F700052003A00000"), std::nullopt); // 8 bytes
}
