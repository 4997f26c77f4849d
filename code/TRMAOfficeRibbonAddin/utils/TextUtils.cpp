/*
 * Converts text between UTF-16, UTF-8 and code pages and offers a few small text helpers, all over
 * qvutils and os. The named ANSI and UTF-8 functions go through toWide and toNarrow, which send
 * UTF-8 and the other code pages down separate paths. A code page conversion that fails becomes
 * empty text, the same result as for empty input.
 */
#include "TRMAOfficeRibbonAddin/utils/TextUtils.h"

#include <algorithm>

#include "utils/TextConversion.h"
#include "utils/TextSplit.h"

std::u16string toWide(std::string_view text, os::CodePage codePage) {
    if (codePage == os::CodePage::Utf8)
        return qvutils::fromUTF8(text);
    return qvutils::fromCodePage(text, codePage).value_or(std::u16string());
}

std::string toNarrow(std::u16string_view text, os::CodePage codePage) {
    if (codePage == os::CodePage::Utf8)
        return qvutils::toUTF8(text);
    return os::toCodePage(text, codePage).value_or(std::string());
}

std::u16string ansiToWide(std::string_view text) { return toWide(text, qvutils::kAnsiCodePage); }

std::u16string utf8ToWide(std::string_view text) { return toWide(text, os::CodePage::Utf8); }

std::string wideToAnsi(std::u16string_view text) { return toNarrow(text, qvutils::kAnsiCodePage); }

std::string wideToUtf8(std::u16string_view text) { return toNarrow(text, os::CodePage::Utf8); }

std::string toAnsiIfLossless(std::u16string_view text) { return qvutils::toCodePageLossless(text, qvutils::kAnsiCodePage); }

std::string shortAnsiPath(std::u16string_view path) { return toAnsiIfLossless(path); }

std::u16string intToText(std::int32_t value) { return qvutils::decimalText(value); }

std::vector<std::u16string> splitText(std::u16string_view text, std::u16string_view separator) {
    // Each piece gets a string of its own, so the result does not depend on text staying alive.
    const auto pieces = qvutils::splitText(text, separator);
    return std::vector<std::u16string>(pieces.begin(), pieces.end());
}

std::vector<std::uint8_t> bytesOfText(std::string_view text) {
    std::vector<std::uint8_t> bytes(text.begin(), text.end());
    // The terminator makes "ab" three bytes and empty text one byte.
    bytes.push_back(0);
    return bytes;
}

std::string textOfBytes(const std::uint8_t* bytes, std::size_t maxBytes) {
    // Without a 0 byte find returns the end of the range, so all maxBytes bytes are taken and must
    // be readable.
    const std::uint8_t* end = std::find(bytes, bytes + maxBytes, std::uint8_t{0});
    return std::string(bytes, end);
}
