#include "platform/registry/ValueBytes.h"

namespace registry {

namespace {

void appendUnits(std::string& bytes, std::u16string_view units) {
    for (char16_t u : units) {
        bytes += static_cast<char>(u & 0xFF);
        bytes += static_cast<char>(u >> 8);
    }
}

} // namespace

std::string szBytes(std::u16string_view text) {
    std::string bytes;
    appendUnits(bytes, text);
    appendUnits(bytes, std::u16string_view(u"\0", 1));
    return bytes;
}

std::string multiSzBytes(const std::vector<std::u16string>& texts) {
    std::string bytes;
    for (const auto& t : texts)
        bytes += szBytes(t);
    appendUnits(bytes, std::u16string_view(u"\0", 1));
    return bytes;
}

std::string dwordBytes(std::uint32_t value) {
    return {static_cast<char>(value & 0xFF), static_cast<char>((value >> 8) & 0xFF),
            static_cast<char>((value >> 16) & 0xFF), static_cast<char>(value >> 24)};
}

std::uint32_t dwordOf(std::string_view bytes) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | static_cast<unsigned char>(bytes[static_cast<std::size_t>(i)]);
    return v;
}

std::u16string unitsOf(std::string_view bytes) {
    std::u16string units(bytes.size() / 2, u'\0');
    for (std::size_t i = 0; i < units.size(); ++i)
        units[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                         (static_cast<unsigned char>(bytes[2 * i + 1]) << 8));
    return units;
}

} // namespace registry
