/*
 * Puts the os conversions behind simpler results: a failed conversion becomes an empty string,
 * except in fromCodePage, which passes the optional on. Since empty input gives an empty result as
 * well, a caller that must tell failure apart has to look at its input too, as AnsiPath does.
 */
#include "utils/TextConversion.h"

#include "platform/os/Files.h"

namespace qvutils {

namespace {

std::u16string_view uptoNul(std::u16string_view text) {
    const auto nul = text.find(u'\0');
    return nul == std::u16string_view::npos ? text : text.substr(0, nul);
}

} // namespace

std::string toCodePageLossless(std::u16string_view text, os::CodePage codePage) {
    text = uptoNul(text);
    bool usedDefault = false;
    const auto converted = os::toCodePage(text, codePage, &usedDefault);
    if (!converted || usedDefault)
        return {};
    const auto back = os::fromCodePage(*converted, codePage);
    if (!back || *back != text)
        return {};
    return *converted;
}

std::string toAnsiPath(std::u16string_view path) { return os::nativePath(uptoNul(path)); }

std::string toUTF8(std::u16string_view text) { return os::utf16ToUtf8(uptoNul(text)).value_or(std::string()); }

std::u16string fromUTF8(std::string_view text) { return os::utf8ToUtf16(text).value_or(std::u16string()); }

std::u16string fromUTF8Lenient(std::string_view text) { return os::utf8ToUtf16Lenient(text); }

std::optional<std::u16string> fromCodePage(std::string_view text, os::CodePage codePage) {
    return os::fromCodePage(text, codePage);
}

// Converts the whole text, NULs included, so the result has exactly two bytes per UTF-16 unit, low
// byte first: U+20AC becomes AC 20.
std::string toUTF16LE(std::u16string_view text) {
    std::string bytes;
    bytes.reserve(text.size() * 2);
    for (char16_t c : text) {
        bytes += static_cast<char>(c & 0xFF);
        bytes += static_cast<char>(c >> 8);
    }
    return bytes;
}

std::u16string fromUTF16LE(std::string_view bytes) {
    std::u16string text;
    text.reserve(bytes.size() / 2);
    // The casts to unsigned char matter where char is signed: a low byte such as AC would
    // otherwise extend to a negative number and overwrite the high half with ones.
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
        text += static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                      (static_cast<unsigned char>(bytes[i + 1]) << 8));
    return text;
}

} // namespace qvutils
