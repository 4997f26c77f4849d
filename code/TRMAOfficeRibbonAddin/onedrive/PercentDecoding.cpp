/*
 * Decodes "%XX" escapes by gathering adjacent ones as bytes and converting each run from UTF-8 in
 * one go.
 */
#include "TRMAOfficeRibbonAddin/onedrive/PercentDecoding.h"

#include "platform/os/Text.h"

std::optional<std::u16string> percentDecode(std::u16string_view text) {
    std::u16string decoded;
    std::string bytes;  // a run of escapes, decoded together as UTF-8
    // Must run before each plain character and at the end, or text would change order or be lost.
    // "%C3%A9" has to be converted as one run, since neither byte alone is UTF-8.
    auto flush = [&]() {
        if (bytes.empty())
            return true;
        const auto run = os::utf8ToUtf16(bytes);
        bytes.clear();
        if (!run)
            return false;
        decoded += *run;
        return true;
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != u'%') {
            if (!flush())
                return std::nullopt;
            decoded += text[i];
            continue;
        }
        // "%4" at the end gives -1 and fails the whole text.
        const int high = i + 2 < text.size() ? os::hexDigitValue(text[i + 1]) : -1;
        const int low = high >= 0 ? os::hexDigitValue(text[i + 2]) : -1;
        if (low < 0)
            return std::nullopt;
        bytes += static_cast<char>(high << 4 | low);
        i += 2;
    }
    if (!flush())
        return std::nullopt;
    return decoded;
}
