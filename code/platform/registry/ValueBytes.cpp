/*
 * Converts between typed values and their stored bytes, building them byte by byte so that the
 * order does not depend on the machine. Reading text goes from the key through queryValue to
 * terminatedText, which checks type, size and terminator before it cuts the text.
 */
#include "platform/registry/ValueBytes.h"

#include "platform/registry/Key.h"

namespace registry {

namespace {

void appendUnits(std::string& bytes, std::u16string_view units) {
    // The low byte goes first: 'a' (0x0061) becomes 61 00.
    for (char16_t u : units) {
        bytes += static_cast<char>(u & 0xFF);
        bytes += static_cast<char>(u >> 8);
    }
}

} // namespace

std::string szBytes(std::u16string_view text) {
    std::string bytes;
    appendUnits(bytes, text);
    // The explicit length matters: without it the view would end before the NUL and add nothing.
    appendUnits(bytes, std::u16string_view(u"\0", 1));
    return bytes;
}

std::string multiSzBytes(const std::vector<std::u16string>& texts) {
    std::string bytes;
    for (const auto& t : texts)
        bytes += szBytes(t);
    // "a" and "b" give 4 + 4 + 2 = 10 bytes; an empty list is just these two zero bytes.
    appendUnits(bytes, std::u16string_view(u"\0", 1));
    return bytes;
}

std::string dwordBytes(std::uint32_t value) {
    return {static_cast<char>(value & 0xFF), static_cast<char>((value >> 8) & 0xFF),
            static_cast<char>((value >> 16) & 0xFF), static_cast<char>(value >> 24)};
}

std::uint32_t dwordOf(std::string_view bytes) {
    std::uint32_t v = 0;
    // Starts at the highest byte: 01 02 03 04 gives 0x04030201. The unsigned cast keeps bytes from
    // 0x80 up from being sign-extended.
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

std::optional<std::u16string> terminatedText(std::uint32_t type, std::string_view data, std::size_t maxBytes) {
    // The limit includes the terminator, so "ab" needs 6 bytes.
    if ((type != REG_SZ && type != REG_EXPAND_SZ) || data.size() > maxBytes)
        return std::nullopt;
    if (data.empty())
        return std::u16string();
    const std::u16string units = unitsOf(data);
    // A single byte yields no units, so the odd size must be tested before back() is called.
    if (data.size() % 2 != 0 || units.back() != u'\0')
        return std::nullopt;
    return units.substr(0, units.find(u'\0'));
}

std::optional<std::u16string> readTerminatedText(RootKey root, std::u16string_view keyPath,
                                                 std::u16string_view valueName, std::size_t maxBytes) {
    Key key;
    if (Key::open(root, keyPath, true, key) != os::ERROR_SUCCESS_)
        return std::nullopt;
    std::uint32_t type = REG_NONE;
    std::string data;
    if (key.queryValue(valueName, type, data) != os::ERROR_SUCCESS_)
        return std::nullopt;
    return terminatedText(type, data, maxBytes);
}

} // namespace registry
