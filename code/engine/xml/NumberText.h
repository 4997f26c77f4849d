// Reading numbers at the start of a text the way the C library's wide-character conversions do:
// leading white space skipped, optional sign, reading stops at the first character that cannot
// continue the number, no number gives 0. Never depends on the process locale.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

// Like wcstod: decimal (and hexadecimal) forms, "inf" and "nan". *consumed (when given) receives the
// number of code units read, 0 when there is no number.
double leadingDouble(std::u16string_view text, std::size_t* consumed = nullptr);

// Like wcstol in base 10, clamped to the int32 range.
std::int32_t leadingInt32(std::u16string_view text);
