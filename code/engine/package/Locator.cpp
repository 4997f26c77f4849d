/*
 * Writes and reads the texts that tie a picture use or an embedded object to its element. Writing
 * joins prefix, index and count; reading splits at the colons and checks each piece on its own.
 * Kind 0, index 2 and count 5 give "pic:2:5", and parseLocator turns that back into the same three
 * numbers.
 */
#include "engine/package/Locator.h"

#include <charconv>
#include <limits>

namespace {

// Indexed by locator::Kind, so the order must follow the enum values; parseLocator also returns
// the position found here as the kind.
constexpr const char16_t* kPrefixes[] = {u"pic:", u"bkg:", u"vpic:", u"embo:", u"embp:", u"fill:"};

std::u16string decimal(std::int32_t value) {
    char buffer[16];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::u16string(buffer, result.ptr);
}

// A non-empty run of ASCII digits that fits an int32.
std::optional<std::int32_t> readDecimal(const std::u16string& text) {
    if (text.empty()) return std::nullopt;
    std::int64_t value = 0;
    for (char16_t c : text) {
        if (c < u'0' || c > u'9') return std::nullopt;
        value = value * 10 + (c - u'0');
        // Checked after each digit, so a long run of digits is refused before the 64-bit value can
        // overflow.
        if (value > std::numeric_limits<std::int32_t>::max()) return std::nullopt;
    }
    return static_cast<std::int32_t>(value);
}

} // namespace

std::u16string locatorPrefix(std::int32_t kind) {
    if (kind >= 0 && kind < static_cast<std::int32_t>(std::size(kPrefixes))) return kPrefixes[kind];
    return u"embp:";
}

std::u16string makeLocatorText(std::int32_t index, std::int32_t count, std::int32_t kind) {
    return locatorPrefix(kind) + decimal(index) + u":" + decimal(count);
}

std::vector<std::u16string> splitLocator(const std::u16string& text) {
    std::vector<std::u16string> pieces;
    if (text.find(u':') == std::u16string::npos) return pieces;
    std::size_t start = 0;
    for (;;) {
        std::size_t colon = text.find(u':', start);
        if (colon == std::u16string::npos) {
            pieces.push_back(text.substr(start));
            return pieces;
        }
        pieces.push_back(text.substr(start, colon - start));
        start = colon + 1;
    }
}

std::optional<LocatorParts> parseLocator(const std::u16string& text) {
    auto pieces = splitLocator(text);
    if (pieces.size() != 3) return std::nullopt;
    std::optional<std::int32_t> kind;
    for (std::int32_t k = 0; k < static_cast<std::int32_t>(std::size(kPrefixes)); ++k) {
        // splitLocator drops the colon, so it is put back before comparing with the prefixes.
        if (pieces[0] + u":" == kPrefixes[k]) kind = k;
    }
    auto index = readDecimal(pieces[1]);
    auto count = readDecimal(pieces[2]);
    // Needing an index below the count also refuses a count of 0.
    if (!kind || !index || !count || *index >= *count) return std::nullopt;
    return LocatorParts{*kind, *index, *count};
}
