/*
 * Works out which markers a text carries in a single left-to-right pass, and puts the result into
 * words for a failure message. At each position textMarkers tries the marker kinds in a fixed
 * order and steps past what it took, so no character counts towards two of them. printfLength
 * measures a conversion before it is cut out of the text.
 */
#include "i18n/tablefile/TextMarkers.h"

#include <algorithm>

#include "platform/os/Text.h"

namespace {

bool isDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// Only the text is folded to lower case, and only A to Z, so the prefix must be given in lower
// case.
bool startsWithNoCase(std::u16string_view text, std::u16string_view prefix) {
    if (text.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        char16_t c = text[i];
        if (c >= u'A' && c <= u'Z')
            c = static_cast<char16_t>(c - u'A' + u'a');
        if (c != prefix[i])
            return false;
    }
    return true;
}

// The length of the printf conversion at text[0] == '%', or 0 when there is none:
// flags, width, precision, length and one of the conversions the program's texts use.
std::size_t printfLength(std::u16string_view text) {
    // Starts behind the percent sign. "%-5.2lf" passes the flag, the width 5, the precision 2 and
    // the length "l", and gives 7.
    std::size_t i = 1;
    // A blank is not taken as a flag; otherwise "50% done" would hold the conversion "% d".
    while (i < text.size() && std::u16string_view(u"-+#0").find(text[i]) != std::u16string_view::npos)
        ++i;
    while (i < text.size() && isDigit(text[i]))
        ++i;
    if (i < text.size() && text[i] == u'.') {
        ++i;
        while (i < text.size() && isDigit(text[i]))
            ++i;
    }
    // Longer lengths come before their own beginnings: with "l" first, "%lld" would stop at its
    // second "l" and count as no conversion.
    for (const std::u16string_view length : {u"I64", u"ll", u"hh", u"l", u"h"}) {
        if (text.substr(i).starts_with(length)) {
            i += length.size();
            break;
        }
    }
    if (i < text.size() && std::u16string_view(u"diouxXeEfgGcsS").find(text[i]) != std::u16string_view::npos)
        return i + 1;
    return 0;
}

} // namespace

namespace i18n {

TextMarkers textMarkers(std::u16string_view text) {
    TextMarkers markers;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const std::u16string_view rest = text.substr(i);
        const char16_t c = text[i];
        if (c == u'%' && rest.size() > 1) {
            // Tried before printfLength, so a percent sign with a digit from 1 to 9 is a
            // placeholder: "%5d" gives "%5" and then plain text.
            if (rest[1] == u'%' || (rest[1] >= u'1' && rest[1] <= u'9')) {
                markers.placeholders.emplace_back(rest.substr(0, 2));
                ++i;
            } else if (const std::size_t length = printfLength(rest); length > 0) {
                markers.conversions.emplace_back(rest.substr(0, length));
                // The loop's own step adds the last character.
                i += length - 1;
            }
        } else if (c == u'{' && rest.size() > 2 && isDigit(rest[1]) && rest[2] == u'}') {
            markers.placeholders.emplace_back(rest.substr(0, 3));
            i += 2;
        } else if (c == u'&' && rest.size() > 1) {
            if (rest[1] != u'&' && rest[1] != u' ')
                ++markers.accessKeys;
            // The character after "&" is skipped in each case, so the second half of "&&" does not
            // start an access key.
            ++i;
        } else if (c == u'\n') {
            ++markers.lineFeeds;
        } else if (c == u'\r') {
            ++markers.carriageReturns;
        } else if (c == u'<' && (startsWithNoCase(rest, u"<a>") || startsWithNoCase(rest, u"<a ") ||
                                 startsWithNoCase(rest, u"</a>"))) {
            // Only the tag's beginning is recognised and the scan goes on inside it, so a "%1" in
            // the link's address still counts as a placeholder.
            ++markers.linkTags;
        }
    }
    // The conversions stay unsorted, because their order is part of the comparison.
    std::sort(markers.placeholders.begin(), markers.placeholders.end());
    return markers;
}

std::string describe(const TextMarkers& markers) {
    const auto list = [](const std::vector<std::u16string>& items) {
        std::string text;
        for (const std::u16string& item : items)
            text += " " + os::utf16ToUtf8(item).value_or("?");
        return items.empty() ? std::string(" none") : text;
    };
    std::string text = "placeholders" + list(markers.placeholders) + ", conversions" + list(markers.conversions);
    text += ", " + std::to_string(markers.accessKeys) + " access keys, " + std::to_string(markers.lineFeeds) +
            " line feeds, " + std::to_string(markers.carriageReturns) + " carriage returns, " +
            std::to_string(markers.linkTags) + " link tags";
    return text;
}

} // namespace i18n
