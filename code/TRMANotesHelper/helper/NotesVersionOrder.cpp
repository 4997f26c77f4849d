/*
 * Sorts version names by walking two names in step, one dot-separated part at a time, until a pair
 * of parts differs. compareVersions makes that decision, and sortNewestVersionFirst turns it round
 * for a descending stable sort. No state is kept between calls.
 */
#include "TRMANotesHelper/helper/NotesVersionOrder.h"

#include <algorithm>
#include <compare>

namespace {

// Moves at past the dot, or to size + 1 after the last part, which ends the caller's loop: "9.0"
// gives "9" with at 2, then "0" with at 4. On entry at must not exceed the name's size, or substr
// throws.
std::u16string_view part(std::u16string_view name, std::size_t& at) {
    const std::size_t dot = name.find(u'.', at);
    const std::u16string_view text = name.substr(at, dot == std::u16string_view::npos ? name.npos : dot - at);
    at = dot == std::u16string_view::npos ? name.size() + 1 : dot + 1;
    return text;
}

bool isNumber(std::u16string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char16_t c) { return c >= u'0' && c <= u'9'; });
}

// Numbers of any length compare by value: leading zeros dropped, then the longer is larger.
std::strong_ordering compareNumbers(std::u16string_view a, std::u16string_view b) {
    // For zeros alone the search gives npos and min cuts it to the size, so "00" and "0" both
    // become empty and equal.
    a.remove_prefix(std::min(a.find_first_not_of(u'0'), a.size()));
    b.remove_prefix(std::min(b.find_first_not_of(u'0'), b.size()));
    if (a.size() != b.size())
        return a.size() <=> b.size();
    return a.compare(b) <=> 0;
}

std::strong_ordering compareVersions(std::u16string_view a, std::u16string_view b) {
    std::size_t atA = 0, atB = 0;
    while (atA <= a.size() && atB <= b.size()) {
        const std::u16string_view partA = part(a, atA);
        const std::u16string_view partB = part(b, atB);
        const bool numberA = isNumber(partA), numberB = isNumber(partB);
        std::strong_ordering order = std::strong_ordering::equal;
        if (numberA && numberB)
            order = compareNumbers(partA, partB);
        else if (numberA != numberB)
            order = numberA ? std::strong_ordering::greater : std::strong_ordering::less;
        else
            order = partA.compare(partB) <=> 0;
        if (order != 0)
            return order;
    }
    // "9" before "9.0": the name with fewer parts is the older.
    return (atA <= a.size()) <=> (atB <= b.size());
}

} // namespace

void sortNewestVersionFirst(std::vector<std::u16string>& names) {
    std::stable_sort(names.begin(), names.end(),
                     [](const std::u16string& a, const std::u16string& b) { return compareVersions(a, b) > 0; });
}
