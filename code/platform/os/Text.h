// Conversions between UTF-16 and the byte encodings the system meets at its edges:
// UTF-8 (file system, libraries, console) and the Windows code pages 1252, 437 and 1256 (iconv).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace os {

enum class CodePage : unsigned { Ansi1252 = 1252, Oem437 = 437, Arabic1256 = 1256, Utf8 = 65001 };

// UTF-16 to UTF-8. An unpaired surrogate makes the conversion fail (nothing returned).
std::optional<std::string> utf16ToUtf8(std::u16string_view text);
// UTF-8 to UTF-16. Invalid sequences make the conversion fail (nothing returned).
std::optional<std::u16string> utf8ToUtf16(std::string_view text);
// UTF-8 to UTF-16 with every invalid byte replaced by U+FFFD; for texts from the C library.
std::u16string utf8ToUtf16Lenient(std::string_view text);

// A Linux file name (and any argument of a program) is bytes. These convert them without loss:
// UTF-8 is decoded, and every byte that is not part of valid UTF-8 becomes the unpaired surrogate
// U+DC80..U+DCFF (as Python's "surrogateescape" does), which converts back to that byte. Back
// fails (nothing returned) only for another unpaired surrogate, which no name gives.
std::u16string bytesToUtf16Escaped(std::string_view bytes);
std::optional<std::string> utf16EscapedToBytes(std::u16string_view text);
// The text as the user is shown it: every unpaired surrogate (a byte of a name that is not
// UTF-8) as U+FFFD. Such a text never converts back to the name.
std::u16string withReplacementCharacters(std::u16string_view text);

// UTF-16 to a code page without best-fit mapping: a character the code page lacks makes
// usedDefault true and is written as defaultChar. Nothing is returned when the text cannot be read
// at all.
std::optional<std::string> toCodePage(std::u16string_view text, CodePage cp, bool* usedDefault = nullptr,
                                      char defaultChar = '?');
// Code page to UTF-16 (precomposed); nothing on an invalid byte.
std::optional<std::u16string> fromCodePage(std::string_view text, CodePage cp);

// The value of a hexadecimal digit (0-9, a-f, A-F); -1 for any other character.
constexpr int hexDigitValue(char32_t c) {
    if (c >= U'0' && c <= U'9')
        return static_cast<int>(c - U'0');
    if (c >= U'a' && c <= U'f')
        return static_cast<int>(c - U'a') + 10;
    if (c >= U'A' && c <= U'F')
        return static_cast<int>(c - U'A') + 10;
    return -1;
}

} // namespace os
