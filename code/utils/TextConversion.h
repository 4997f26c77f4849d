// The system's names for the text conversions at its edges. Wide texts are UTF-16; the
// conversions from wide text read it only up to its first NUL and never throw: an empty result
// means the text does not convert (without loss, where that is asked for).
#pragma once

#include <concepts>
#include <optional>
#include <string>
#include <string_view>

#include "platform/os/Text.h"

namespace qvutils {

inline constexpr os::CodePage kAnsiCodePage = os::CodePage::Ansi1252;
inline constexpr os::CodePage kOemCodePage = os::CodePage::Oem437;

// The text in the code page, or empty when a character has no exact counterpart there (the
// result is converted back and compared, so no near miss is accepted).
std::string toCodePageLossless(std::u16string_view text, os::CodePage codePage);
// The path for a library that opens files by narrow ("ANSI") name: its native bytes, which every
// name a folder holds converts to without loss (bytes that are not UTF-8 come back from their
// escapes). Empty when it has none, for an unpaired surrogate other than an escaped byte; there
// are no short (8.3) names to fall back on.
std::string toAnsiPath(std::u16string_view path);
// UTF-8; empty when the text holds an unpaired surrogate.
std::string toUTF8(std::u16string_view text);

// UTF-8 to UTF-16: empty for invalid UTF-8, or with every invalid byte as U+FFFD (Lenient).
std::u16string fromUTF8(std::string_view text);
std::u16string fromUTF8Lenient(std::string_view text);
// Code page bytes to UTF-16; nothing when a byte is not defined in the code page.
std::optional<std::u16string> fromCodePage(std::string_view text, os::CodePage codePage);

// UTF-16LE bytes, as stored in files, and back (an odd last byte is dropped).
std::string toUTF16LE(std::u16string_view text);
std::u16string fromUTF16LE(std::string_view bytes);

// An integer in decimal digits, as numbers are put into texts ("-12", "18446744073709551615").
template <std::integral T>
std::u16string decimalText(T value) {
    const std::string digits = std::to_string(value);
    return std::u16string(digits.begin(), digits.end());
}

} // namespace qvutils
