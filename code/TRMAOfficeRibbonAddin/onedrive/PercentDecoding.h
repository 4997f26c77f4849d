// Percent-decoding of web addresses: "%XX" escapes are bytes of UTF-8.
#pragma once

#include <optional>
#include <string>

// The text with every escape decoded; nothing when an escape is incomplete or the bytes are not
// UTF-8. Characters that are not escaped stay as they are.
std::optional<std::u16string> percentDecode(std::u16string_view text);
