// Profile names become file names: the nine characters of fileNameEscapeSet are written as the
// mark U+263A followed by their code in lower-case hexadecimal ("a/b" -> "a\u263A2fb").
#pragma once

#include <string>

inline constexpr char16_t profileNameEscapeMark = u'\u263A';

std::u16string escapeProfileName(const std::u16string& name);
// Turns every mark followed by two hexadecimal digits (either case) back into that unit; any
// other mark is kept as it is.
std::u16string unescapeProfileName(const std::u16string& fileStem);
// 0..15 for 0-9, a-f, A-F; -1 for anything else.
int hexDigitValue(char16_t c);
