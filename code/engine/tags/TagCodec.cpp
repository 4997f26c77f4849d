/*
 * Converts the tag between its fields and its stored bytes and texts. On the byte side, small
 * encoders make the data of one item, buildItems() strings the items together and parseItems()
 * takes them apart. On the text side version and size are plain decimal, while the settings text
 * is the same seven bytes as hexadecimal digits. The functions share no state. settingsFromBytes()
 * and versionFromBytes() index without checking, so their callers test the length first.
 */
#include "engine/tags/TagCodec.h"

#include <limits>

namespace tagcodec {

namespace {

int hexValue(char32_t c) {
    if (c >= '0' && c <= '9')
        return static_cast<int>(c - '0');
    if (c >= 'a' && c <= 'f')
        return static_cast<int>(c - 'a' + 10);
    if (c >= 'A' && c <= 'F')
        return static_cast<int>(c - 'A' + 10);
    return -1;
}

char byteOf(unsigned value) { return static_cast<char>(static_cast<unsigned char>(value & 0xFF)); }
// Going through unsigned char keeps bytes from 0x80 up positive; a signed char would spread its
// sign into the shifts and ORs of the decoders.
unsigned at(std::string_view bytes, std::size_t i) { return static_cast<unsigned char>(bytes[i]); }

void putItem(std::string& out, std::uint8_t type, const std::string& data) {
    out += byteOf(type);
    // The length field is one byte, so data may hold at most 255 bytes. The known items have 8, 2
    // and 7, and items kept by parseItems() came from a one-byte length.
    out += byteOf(static_cast<unsigned>(data.size()));
    out += data;
}

} // namespace

// All four flags with quality 7 give F7; 1280 is 0x0500 and becomes 00 05, 800 becomes 20 03 and
// 160 becomes A0 00. Quality keeps only its low 4 bits and the other numbers their low 16, so
// larger values don't survive the round trip.
std::string settingsBytes(const IFileTag::SettingsInfo& s) {
    unsigned flags = (s.allowJPEGConversion ? 0x80u : 0u) | (s.allowResizing ? 0x40u : 0u) |
                     (s.deleteCroppedAreas ? 0x20u : 0u) | (s.flattenEmbeddedObjects ? 0x10u : 0u) |
                     (static_cast<unsigned>(s.jpegQualityLevel) & 0x0Fu);
    std::string out;
    out += byteOf(flags);
    for (int value : {s.screenWidth, s.screenHeight, s.documentDotsPerInch}) {
        out += byteOf(static_cast<unsigned>(value));
        out += byteOf(static_cast<unsigned>(value) >> 8);
    }
    return out;
}

IFileTag::SettingsInfo settingsFromBytes(std::string_view b) {
    IFileTag::SettingsInfo s;
    unsigned flags = at(b, 0);
    s.allowJPEGConversion = (flags & 0x80u) != 0;
    s.allowResizing = (flags & 0x40u) != 0;
    s.deleteCroppedAreas = (flags & 0x20u) != 0;
    s.flattenEmbeddedObjects = (flags & 0x10u) != 0;
    s.jpegQualityLevel = static_cast<int>(flags & 0x0Fu);
    s.screenWidth = static_cast<int>(at(b, 1) | at(b, 2) << 8);
    s.screenHeight = static_cast<int>(at(b, 3) | at(b, 4) << 8);
    s.documentDotsPerInch = static_cast<int>(at(b, 5) | at(b, 6) << 8);
    return s;
}

// Version 9.1.4 becomes 91 40, or 91 41 for the server edition. Each number has four bits, so only
// 0 to 15 reads back unchanged.
std::string versionBytes(const IFileTag::VersionInfo& v) {
    std::string out;
    out += byteOf(static_cast<unsigned>(v.major) << 4 | (static_cast<unsigned>(v.minor) & 0x0Fu));
    out += byteOf(static_cast<unsigned>(v.build) << 4 | (v.serverEdition ? 1u : 0u));
    return out;
}

IFileTag::VersionInfo versionFromBytes(std::string_view b) {
    IFileTag::VersionInfo v;
    v.major = static_cast<int>(at(b, 0) >> 4);
    v.minor = static_cast<int>(at(b, 0) & 0x0Fu);
    v.build = static_cast<int>(at(b, 1) >> 4);
    // Any non-zero low half counts as the server edition, not just the 1 that versionBytes()
    // writes.
    v.serverEdition = (at(b, 1) & 0x0Fu) != 0;
    return v;
}

std::string buildItems(const Contents& c) {
    std::string out;
    if (c.size) {
        std::string data;
        auto value = static_cast<std::uint64_t>(c.size->size);
        // Lowest byte first: 123456 is 0x1E240 and gives 40 E2 01 followed by five zero bytes.
        for (int i = 0; i < 8; ++i)
            data += byteOf(static_cast<unsigned>(value >> (8 * i)));
        putItem(out, kSizeItem, data);
    }
    if (c.version)
        putItem(out, kVersionItem, versionBytes(*c.version));
    if (c.settings)
        putItem(out, kSettingsItem, settingsBytes(*c.settings));
    for (const Item& item : c.unknown)
        putItem(out, item.type, item.data);
    return out;
}

Contents parseItems(std::string_view bytes) {
    Contents c;
    std::size_t pos = 0;
    // pos never passes the end, because the length is checked before the data is skipped; the
    // unsigned subtraction therefore can't wrap around.
    while (bytes.size() - pos >= 2) {
        auto type = static_cast<std::uint8_t>(at(bytes, pos));
        std::size_t length = at(bytes, pos + 1);
        pos += 2;
        if (length > bytes.size() - pos)
            break;
        std::string_view data = bytes.substr(pos, length);
        pos += length;
        // When a known type occurs twice, the later valid item wins. One of the wrong length
        // leaves the earlier value alone and isn't kept as unknown either, so the next
        // buildItems() omits it.
        switch (type) {
        case kSizeItem:
            if (length == 8) {
                std::uint64_t value = 0;
                for (int i = 7; i >= 0; --i)
                    value = value << 8 | at(data, static_cast<std::size_t>(i));
                c.size = IFileTag::LastOptimizedSize{static_cast<std::int64_t>(value)};
            }
            break;
        case kVersionItem:
            if (length == 2)
                c.version = versionFromBytes(data);
            break;
        case kSettingsItem:
            if (length == 7)
                c.settings = settingsFromBytes(data);
            break;
        default:
            c.unknown.push_back(Item{type, std::string(data)});
        }
    }
    return c;
}

std::string hexText(std::string_view bytes, bool upperCase) {
    const char* digits = upperCase ? "0123456789ABCDEF" : "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        out += digits[at(bytes, i) >> 4];
        out += digits[at(bytes, i) & 0x0F];
    }
    return out;
}

std::string decodeHexStrict(std::string_view text) {
    if (text.size() % 2 != 0)
        return {};
    std::string out;
    for (std::size_t i = 0; i < text.size(); i += 2) {
        int high = hexValue(static_cast<unsigned char>(text[i]));
        int low = hexValue(static_cast<unsigned char>(text[i + 1]));
        // One bad pair discards the bytes already decoded, so a damaged text never passes for a
        // shorter list.
        if (high < 0 || low < 0)
            return {};
        out += byteOf(static_cast<unsigned>(high << 4 | low));
    }
    return out;
}

std::string decodeHexLenient(std::u16string_view text) {
    std::string out;
    for (std::size_t i = 0; i + 1 < text.size(); i += 2) {
        int high = hexValue(text[i]);
        int low = hexValue(text[i + 1]);
        if (high < 0 || low < 0)
            break;
        out += byteOf(static_cast<unsigned>(high << 4 | low));
    }
    return out;
}

namespace {

std::u16string decimal(std::int64_t value) {
    std::string ascii = std::to_string(value); // integers only: no locale involved
    return std::u16string(ascii.begin(), ascii.end());
}

std::u16string widen(const std::string& ascii) { return std::u16string(ascii.begin(), ascii.end()); }

} // namespace

std::u16string versionText(const IFileTag::VersionInfo& v) {
    return (v.serverEdition ? u"S" : u"D") + decimal(v.major) + u"." + decimal(v.minor) + u"." + decimal(v.build);
}

// After the letter: digits are collected, other characters than the dot are ignored; a dot must
// follow at least one digit since the previous dot (or the letter) and may not end the text; the
// digits after the last dot are the last number (none reads as 0). Exactly three numbers.
std::optional<IFileTag::VersionInfo> parseVersionText(std::u16string_view text) {
    if (text.empty() || (text[0] != u'D' && text[0] != u'S'))
        return std::nullopt;
    std::vector<int> numbers;
    long long current = 0;
    bool digitSeen = false;
    for (std::size_t i = 1; i < text.size(); ++i) {
        char16_t c = text[i];
        if (c >= u'0' && c <= u'9') {
            current = current * 10 + (c - u'0');
            // Checking after every digit also keeps current itself from overflowing, however many
            // digits follow.
            if (current > std::numeric_limits<int>::max())
                return std::nullopt;
            digitSeen = true;
        } else if (c == u'.') {
            if (!digitSeen || i + 1 == text.size() || numbers.size() == 3)
                return std::nullopt;
            numbers.push_back(static_cast<int>(current));
            current = 0;
            digitSeen = false;
        }
    }
    // The last number has no dot after it, so it is added here. "D9.1.4" arrives with 9 and 1 and
    // gains 4; "D9.1" ends with two numbers and is refused; "D9.1.x" passes as 9.1.0.
    numbers.push_back(static_cast<int>(current));
    if (numbers.size() != 3)
        return std::nullopt;
    return IFileTag::VersionInfo{numbers[0], numbers[1], numbers[2], text[0] == u'S'};
}

std::u16string sizeText(std::int64_t size) { return decimal(size); }

std::optional<std::int64_t> parseSizeText(std::u16string_view text) {
    std::int64_t value = 0;
    for (char16_t c : text) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        int digit = c - u'0';
        // Tests for overflow before multiplying. With value 922337203685477580 a digit 7 just
        // reaches the 64-bit maximum and passes, while for 8 the limit drops by one and the text
        // is refused.
        if (value > (std::numeric_limits<std::int64_t>::max() - digit) / 10)
            return std::nullopt;
        value = value * 10 + digit;
    }
    return value;
}

std::u16string settingsText(const IFileTag::SettingsInfo& settings) {
    return widen(hexText(settingsBytes(settings), true));
}

std::optional<IFileTag::SettingsInfo> parseSettingsText(std::u16string_view text) {
    std::string bytes = decodeHexLenient(text);
    // Decoding is lenient but the byte count is exact: 14 digits followed by a stray character
    // still pass, 16 digits make 8 bytes and don't.
    if (bytes.size() != 7)
        return std::nullopt;
    return settingsFromBytes(bytes);
}

} // namespace tagcodec
