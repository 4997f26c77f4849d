/*
 * Turns profile names into file names and back, one UTF-16 unit at a time: escaping swaps each
 * unit found in the escape set for the mark and two digits, and unescaping folds such a triple
 * back into one unit and copies everything else.
 */
#include "settings/profiles/ProfileNameEscaping.h"

#include "platform/os/Text.h"
#include "settings/constants/ProfileStoreConstants.h"

int hexDigitValue(char16_t c) { return os::hexDigitValue(c); }

std::u16string escapeProfileName(const std::u16string& name) {
    static constexpr char16_t digits[] = u"0123456789abcdef";
    const auto& escapeSet = fileNameEscapeSet();
    std::u16string out;
    out.reserve(name.size());
    for (char16_t c : name) {
        if (escapeSet.count(c) == 0) {
            out += c;
            continue;
        }
        out += profileNameEscapeMark;
        // Every escaped character lies between 0x20 and 0x7f: always two digits.
        if (c >= 0x10)
            out += digits[(c >> 4) & 0xF];
        out += digits[c & 0xF];
    }
    return out;
}

std::u16string unescapeProfileName(const std::u16string& fileStem) {
    std::u16string out;
    out.reserve(fileStem.size());
    for (std::size_t i = 0; i < fileStem.size(); ++i) {
        // The second digit sits at i + 2, so a mark with fewer than two units after it is copied
        // like plain text.
        if (fileStem[i] == profileNameEscapeMark && i + 2 < fileStem.size()) {
            const int high = hexDigitValue(fileStem[i + 1]);
            const int low = hexDigitValue(fileStem[i + 2]);
            if (high >= 0 && low >= 0) {
                // The digits 2 and f give 2 * 16 + 15 = 47, the slash.
                out += static_cast<char16_t>(high * 16 + low);
                i += 2;
                continue;
            }
        }
        out += fileStem[i];
    }
    return out;
}
