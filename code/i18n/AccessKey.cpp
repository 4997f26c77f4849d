/*
 * Copies the text in one pass, dropping access key marks and looking at most two characters ahead.
 */
#include "i18n/AccessKey.h"

namespace i18n {

std::u16string withoutAccessKey(std::u16string_view text) {
    std::u16string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c != u'&') {
            out += c;
        } else if (i + 1 < text.size() && text[i + 1] == u'&') {
            out += u'&';
            ++i;
        } else if (!out.empty() && out.back() == u'(' && i + 2 < text.size() && text[i + 2] == u')') {
            // The opening bracket is already in out, so it is taken back.
            out.pop_back();
            i += 2;
        }
    }
    return out;
}

} // namespace i18n
