// The add-in's text conversions and small text helpers, over the system's conversions (qvutils,
// os). "ANSI" is Windows-1252; wide text is UTF-16.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/os/Text.h"

// Between a code page and UTF-16, as MultiByteToWideChar and WideCharToMultiByte with default
// flags: a byte the code page lacks gives the empty text; a character it lacks becomes "?".
std::u16string toWide(std::string_view text, os::CodePage codePage);
std::string toNarrow(std::u16string_view text, os::CodePage codePage);
std::u16string ansiToWide(std::string_view text);
std::u16string utf8ToWide(std::string_view text);
std::string wideToAnsi(std::u16string_view text);
std::string wideToUtf8(std::u16string_view text);

// The ANSI text when converting it back gives the very text (no best-fit characters), else empty.
std::string toAnsiIfLossless(std::u16string_view text);
// The path's ANSI text when it converts without loss; else its short (8.3) path's, which Linux
// does not have: empty.
std::string shortAnsiPath(std::u16string_view path);

// Decimal digits, with "-" for a negative number.
std::u16string intToText(std::int32_t value);
// The pieces between the occurrences of the separator ("a,,b" by "," gives "a", "", "b"); an
// empty separator gives the whole text.
std::vector<std::u16string> splitText(std::u16string_view text, std::u16string_view separator);

// A narrow text as a zero-terminated byte array, and back: at most maxBytes bytes, up to the
// first 0 byte.
std::vector<std::uint8_t> bytesOfText(std::string_view text);
std::string textOfBytes(const std::uint8_t* bytes, std::size_t maxBytes);
