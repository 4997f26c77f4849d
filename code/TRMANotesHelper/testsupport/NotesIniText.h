// notes.ini files for the tests.
#pragma once

#include <string>
#include <string_view>

// UTF-16LE with its byte-order mark, as Windows writes a Unicode notes.ini.
inline std::string utf16File(std::u16string_view text) {
    std::string bytes = "\xFF\xFE";
    for (const char16_t c : text) {
        bytes += static_cast<char>(c & 0xFF);
        bytes += static_cast<char>(c >> 8);
    }
    return bytes;
}
