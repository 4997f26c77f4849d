/*
 * Narrows the ASCII start of a UTF-16 text to bytes and lets the C library convert it under a
 * fixed "C" locale, so a decimal comma in the process locale has no effect.
 */
#include "engine/xml/NumberText.h"

#include <clocale>
#include <cstdlib>
#include <limits>
#include <locale.h>
#include <string>

namespace {

locale_t cLocale() {
    // Created once, on first use, and kept until the process ends.
    static locale_t loc = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    return loc;
}

// The ASCII prefix of the text; a number never continues past a non-ASCII character.
std::string asciiPrefix(std::u16string_view text) {
    std::string out;
    out.reserve(text.size() < 64 ? text.size() : 64);
    for (char16_t c : text) {
        if (c == 0 || c > 0x7F) break;
        out.push_back(static_cast<char>(c));
    }
    return out;
}

} // namespace

double leadingDouble(std::u16string_view text, std::size_t* consumed) {
    std::string narrow = asciiPrefix(text);
    char* end = nullptr;
    double value = strtod_l(narrow.c_str(), &end, cLocale());
    // The prefix has one byte per code unit, so the byte offset is also the UTF-16 offset.
    if (consumed) *consumed = static_cast<std::size_t>(end - narrow.c_str());
    return value;
}

std::int32_t leadingInt32(std::u16string_view text) {
    std::string narrow = asciiPrefix(text);
    char* end = nullptr;
    long long value = strtoll_l(narrow.c_str(), &end, 10, cLocale());
    // strtoll_l saturates at the long long limits, so even longer digit runs end here: 99999999999
    // gives 2147483647.
    if (value > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
    if (value < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(value);
}
