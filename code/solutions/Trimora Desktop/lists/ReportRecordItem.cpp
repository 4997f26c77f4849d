/*
 * Orders cells by caption, folding only "A" to "Z" and comparing other units by their numeric
 * value.
 */
#include "lists/ReportRecordItem.h"

#include <algorithm>

namespace {

char16_t folded(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c; }

} // namespace

int compareWithoutCase(std::u16string_view a, std::u16string_view b) {
    const auto [left, right] = std::mismatch(a.begin(), a.end(), b.begin(), b.end(),
                                             [](char16_t x, char16_t y) { return folded(x) == folded(y); });
    // The search also stops at the end of the shorter text, so "a" against "ab" gives -1 and
    // "README" against "readme" gives 0.
    if (left == a.end())
        return right == b.end() ? 0 : -1;
    if (right == b.end())
        return 1;
    // Both iterators point at real units here, since the two ends were handled above.
    return folded(*left) < folded(*right) ? -1 : 1;
}

int ReportRecordItem::compare(const ReportRecordItem& other) const { return compareWithoutCase(caption(), other.caption()); }
