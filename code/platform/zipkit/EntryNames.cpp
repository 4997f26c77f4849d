/*
 * Brings entry names into one comparable form and compares or matches them in that form.
 * namesEqual and matchesPattern pass both arguments through comparableName, so a pattern is folded
 * exactly like a name.
 */
#include "platform/zipkit/EntryNames.h"

#include <vector>

namespace zipkit {

namespace {

// Simple case folding for the scripts met in entry names: ASCII, Latin-1, Greek and Cyrillic.
char16_t foldCase(char16_t c) {
    if (c < 0x80)
        return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 0x20) : c;
    // Capital and small letters lie 0x20 apart in these ranges; 0xD7 is the multiplication sign
    // and 0x3A2 is unassigned, so both stay as they are.
    if ((c >= 0xC0 && c <= 0xDE && c != 0xD7) || (c >= 0x391 && c <= 0x3AB && c != 0x3A2) || (c >= 0x410 && c <= 0x42F))
        return static_cast<char16_t>(c + 0x20);
    if (c >= 0x400 && c <= 0x40F)
        return static_cast<char16_t>(c + 0x50);
    return c;
}

} // namespace

std::u16string comparableName(std::u16string_view name) {
    std::size_t start = 0;
    while (start < name.size() && (name[start] == u'/' || name[start] == u'\\'))
        ++start;
    std::u16string out;
    out.reserve(name.size() - start);
    for (std::size_t i = start; i < name.size(); ++i)
        out.push_back(name[i] == u'\\' ? u'/' : foldCase(name[i]));
    return out;
}

bool namesEqual(std::u16string_view a, std::u16string_view b) { return comparableName(a) == comparableName(b); }

bool matchesPattern(std::u16string_view name, std::u16string_view pattern) {
    const std::u16string n = comparableName(name), p = comparableName(pattern);
    // Iterative glob with one backtrack point: linear in practice, never exponential.
    std::size_t ni = 0, pi = 0, starPi = std::u16string::npos, starNi = 0;
    while (ni < n.size()) {
        // For "a*c" and "abcc" the star first takes nothing, then "b", then "bc", one more
        // character after each mismatch, until the final "c" meets the name's end.
        if (pi < p.size() && p[pi] == u'*') {
            starPi = pi++;
            starNi = ni;
        } else if (pi < p.size() && p[pi] == n[ni]) {
            ++pi;
            ++ni;
        } else if (starPi != std::u16string::npos) {
            pi = starPi + 1;
            ni = ++starNi;
        } else {
            return false;
        }
    }
    // Stars left over match the empty rest.
    while (pi < p.size() && p[pi] == u'*')
        ++pi;
    return pi == p.size();
}

} // namespace zipkit
