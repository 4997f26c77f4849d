/*
 * Builds a shortcut's bytes in one forward pass: fixed header, optional item list, link
 * information, arguments, closing zero. put16 and put32 append little-endian whatever the
 * machine's byte order. The link information is assembled in its own string because its offsets
 * count from its own start and its size is known only at the end.
 */
#include "ShellLinkWriter.h"

#include <cstdint>

namespace {

void put32(std::string& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
void put16(std::string& out, std::uint16_t v) {
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>(v >> 8));
}
std::string utf16(const std::string& ascii) {
    std::string out;
    for (const char c : ascii)
        put16(out, static_cast<unsigned char>(c));
    return out;
}

} // namespace

std::string shellLinkBytes(const ShellLinkFields& fields) {
    std::string out;
    put32(out, 0x4C);
    out += std::string("\x01\x14\x02\x00\x00\x00\x00\x00\xC0\x00\x00\x00\x00\x00\x00\x46", 16);
    // Each bit announces a part that follows, so these conditions must match the ones below. With
    // Unicode and arguments but no item list the value is 0xA2.
    std::uint32_t flags = 0x2 | (fields.itemList ? 0x1 : 0) | (fields.arguments.empty() ? 0 : 0x20) | (fields.unicode ? 0x80 : 0);
    put32(out, flags);
    // Only 24 bytes are written so far; the rest of the 76-byte header stays zero.
    out.resize(0x4C, '\0');
    if (fields.itemList) {
        put16(out, 6);
        out += std::string("\x04\x00\x1F\x50\x00\x00", 6);
    }
    // Link information: header, volume id, the ANSI paths, then the Unicode ones.
    const std::uint32_t headerSize = fields.unicode ? 0x24 : 0x1C;
    const std::string volume = std::string("\x11\x00\x00\x00\x03\x00\x00\x00\x00\x00\x00\x00\x10\x00\x00\x00", 16) + '\0';
    const std::uint32_t volumeAt = headerSize;
    const std::uint32_t baseAt = volumeAt + static_cast<std::uint32_t>(volume.size());
    // Each offset is the previous one plus that part's length with its terminator. For an
    // 8-character target with Unicode: volume at 36, base 53, suffix 62, Unicode base 63, Unicode
    // suffix 81, and 83 bytes in all.
    const std::uint32_t suffixAt = baseAt + static_cast<std::uint32_t>(fields.target.size()) + 1;
    const std::uint32_t baseUnicodeAt = suffixAt + 1;
    const std::uint32_t suffixUnicodeAt = baseUnicodeAt + 2 * static_cast<std::uint32_t>(fields.target.size() + 1);
    std::string info;
    put32(info, 0);  // size, below
    put32(info, headerSize);
    put32(info, 1);  // VolumeIDAndLocalBasePath
    put32(info, volumeAt);
    put32(info, baseAt);
    put32(info, 0);
    put32(info, suffixAt);
    if (fields.unicode) {
        put32(info, baseUnicodeAt);
        put32(info, suffixUnicodeAt);
    }
    // The second zero is the empty suffix that suffixAt points to.
    info += volume + fields.target + '\0' + '\0';
    if (fields.unicode)
        info += utf16(fields.target) + std::string(2, '\0') + std::string(2, '\0');
    const auto size = static_cast<std::uint32_t>(info.size());
    for (int i = 0; i < 4; ++i)
        info[static_cast<std::size_t>(i)] = static_cast<char>((size >> (8 * i)) & 0xFF);
    out += info;
    if (!fields.arguments.empty()) {
        // The count is in characters, not bytes, so it is the same for both encodings.
        put16(out, static_cast<std::uint16_t>(fields.arguments.size()));
        out += fields.unicode ? utf16(fields.arguments) : fields.arguments;
    }
    put32(out, 0);  // no extra data blocks
    return out;
}
