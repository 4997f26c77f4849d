/*
 * Turns size texts into number pairs and back, and puts them in the order of the editor's list.
 * Parsing checks the characters of the whole text first and only then takes the numbers from its
 * two ends. The ordering ranks by area, while looking up an entry compares width and height
 * exactly.
 */
#include "settings/profiles/DisplaySize.h"

#include <algorithm>
#include <charconv>

#include "settings/profiles/ProfileValueRules.h"

namespace {

void appendDecimal(std::u16string& out, std::int32_t value) {
    char buffer[16];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}

// The decimal number at the start of the digits; 0 when there is none. Sizes beyond 32 bits
// are no screen: they give 0 as well.
std::int32_t leadingNumber(std::u16string_view digits) {
    // 64 bits leave room for one more digit on top of a value up to INT32_MAX, so the range check
    // can follow the multiplication.
    std::int64_t value = 0;
    for (char16_t c : digits) {
        if (c < u'0' || c > u'9')
            break;
        value = value * 10 + (c - u'0');
        if (value > INT32_MAX)
            return 0;
    }
    return static_cast<std::int32_t>(value);
}

} // namespace

DisplaySize::DisplaySize(std::u16string_view text) : width(0), height(0) {
    // std::all_of is true for an empty range, hence the separate test.
    const bool wellFormed = !text.empty() && std::all_of(text.begin(), text.end(), [](char16_t c) {
        return (c >= u'0' && c <= u'9') || c == u'x';
    });
    const std::size_t lastX = text.rfind(u'x');
    if (!wellFormed || lastX == std::u16string_view::npos)
        return;
    width = leadingNumber(text);
    // With the "x" at the end the rest is empty: "800x" gives 800 by 0.
    height = leadingNumber(text.substr(lastX + 1));
}

std::u16string DisplaySize::toString() const {
    std::u16string text;
    appendDecimal(text, width);
    text += u'x';
    appendDecimal(text, height);
    return text;
}

bool operator<(const DisplaySize& a, const DisplaySize& b) {
    const std::int64_t areaA = std::int64_t{a.width} * a.height;
    const std::int64_t areaB = std::int64_t{b.width} * b.height;
    return areaA < areaB || (areaA == areaB && a.width < b.width);
}

std::vector<DisplaySize> editorDisplaySizes() {
    std::vector<DisplaySize> sizes;
    for (const auto& text : allowedScreenSizes())
        sizes.emplace_back(text);
    std::sort(sizes.begin(), sizes.end());
    std::reverse(sizes.begin(), sizes.end());
    return sizes;
}

int displaySizeIndex(const std::vector<DisplaySize>& list, const DisplaySize& size) {
    const auto it = std::find(list.begin(), list.end(), size);
    return it == list.end() ? 2 : static_cast<int>(it - list.begin());
}
