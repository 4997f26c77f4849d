#include "settings/profiles/DisplaySize.h"

#include <charconv>

namespace {
void appendDecimal(std::u16string& out, std::int32_t value) {
    char buffer[16];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}
} // namespace

std::u16string DisplaySize::toString() const {
    std::u16string text;
    appendDecimal(text, width);
    text += u'x';
    appendDecimal(text, height);
    return text;
}
