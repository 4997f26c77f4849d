/*
 * Converts a path to the hand-over record and back. Both directions share one tag, and decoding
 * checks size and tag before it converts any text.
 */
#include "app/AddFilesCopyData.h"

#include "utils/TextConversion.h"

namespace {
constexpr char kTag[16] = {'\xA8', '\x73', '\x12', '\x50', '\x1E', '\xC0', '\xDB', '\x11',
                           '\x9F', '\x3D', '\x00', '\x50', '\x56', '\xC0', '\x00', '\x08'};
constexpr std::string_view kTagBytes(kTag, sizeof kTag);
} // namespace

std::string AddFilesCopyData::encode(std::u16string_view path) {
    std::string bytes(kTagBytes);
    bytes += qvutils::toUTF16LE(path);
    bytes.append(2, '\0');
    return bytes;
}

std::optional<std::u16string> AddFilesCopyData::decode(std::string_view bytes) {
    if (bytes.size() <= kTagBytes.size() || bytes.size() > HandOverWire::kMaxDataBytes || bytes.substr(0, kTagBytes.size()) != kTagBytes)
        return std::nullopt;
    const std::string_view text = bytes.substr(kTagBytes.size());
    // Four bytes are one code unit plus the closing zero, so an empty path's record of 18 bytes,
    // with 2 left after the tag, ends here and path.back() has a unit to read.
    if (text.size() % 2 != 0 || text.size() < 4)
        return std::nullopt;
    std::u16string path = qvutils::fromUTF16LE(text);
    if (path.back() != u'\0')
        return std::nullopt;
    path.pop_back();
    if (path.find(u'\0') != std::u16string::npos)
        return std::nullopt;
    return path;
}
