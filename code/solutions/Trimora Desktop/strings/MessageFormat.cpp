/*
 * Builds message texts: one pass over the pattern fills in the arguments, and system errors become
 * phrases that fit inside a sentence.
 */
#include "strings/MessageFormat.h"

#include <vector>

#include "platform/os/Text.h"
#include "utils/TextConversion.h"

std::u16string formatMessage(std::u16string_view pattern, std::initializer_list<std::u16string_view> args) {
    const std::vector<std::u16string_view> values(args);
    std::u16string out;
    out.reserve(pattern.size());
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const char16_t c = pattern[i];
        // A "%" at the very end has no character after it to look at, so it is copied like any
        // other.
        if (c != u'%' || i + 1 == pattern.size()) {
            out += c;
            continue;
        }
        const char16_t next = pattern[i + 1];
        if (next == u'%') {
            out += u'%';
            ++i;
        } else if (next >= u'1' && next <= u'9') {
            // "%1" is index 0. With two arguments "%3" is index 2, which is out of range and
            // inserts nothing.
            const std::size_t index = static_cast<std::size_t>(next - u'1');
            if (index < values.size())
                out += os::withReplacementCharacters(values[index]);
            ++i;
        } else {
            // Only the "%" is written; the next round handles the character after it.
            out += c;
        }
    }
    return out;
}

std::u16string systemReasonText(os::Win32Error error) {
    std::u16string text = os::systemMessage(error).value_or(u"error " + qvutils::decimalText(error));
    while (!text.empty() && (text.back() == u'\n' || text.back() == u'\r' || text.back() == u'.'))
        text.pop_back();
    return text;
}
