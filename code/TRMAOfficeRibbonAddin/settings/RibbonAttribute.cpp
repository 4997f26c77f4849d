/*
 * Turns one typed name=value setting into a single double-quoted XML attribute, or into the empty
 * text when it does not fit. The text is split at its only "=", both halves are trimmed, one pair
 * of quotes is taken off the value, and the name is looked up in the caller's list. The tab and
 * group functions only supply that list.
 */
#include "TRMAOfficeRibbonAddin/settings/RibbonAttribute.h"

#include <algorithm>

#include "TRMAOfficeRibbonAddin/settings/XmlText.h"

namespace {

// White space of the classic locale.
bool isBlank(char16_t c) { return c == u' ' || (c >= u'\t' && c <= u'\r'); }

std::u16string_view trim(std::u16string_view text) {
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

char16_t upper(char16_t c) { return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - u'a' + u'A') : c; }

bool equalsIgnoringCase(std::u16string_view a, std::u16string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](char16_t x, char16_t y) { return upper(x) == upper(y); });
}

// Takes off one matching pair at most, so 'x" keeps both its characters. A lone quote is its own
// front and back and gives the empty value.
std::u16string_view unquote(std::u16string_view value) {
    if (value.empty())
        return value;
    const char16_t first = value.front();
    if ((first == u'"' || first == u'\'') && value.back() == first)
        return value.size() < 2 ? std::u16string_view() : value.substr(1, value.size() - 2);
    return value;
}

} // namespace

std::u16string normalizeAttribute(std::u16string_view text, std::initializer_list<std::u16string_view> names) {
    const auto equals = text.find(u'=');
    if (equals == std::u16string_view::npos || text.find(u'=', equals + 1) != std::u16string_view::npos)
        return {};
    const std::u16string_view name = trim(text.substr(0, equals));
    const std::u16string_view value = unquote(trim(text.substr(equals + 1)));
    // The spelling in the list goes out, not the typed one, because XML names are case-sensitive:
    // IDMSO comes out as idMso.
    for (const std::u16string_view allowed : names)
        if (equalsIgnoringCase(name, allowed))
            return std::u16string(allowed) + u"=\"" + xmlAttributeText(value) + u"\"";
    return {};
}

std::u16string normalizeTabAttributes(std::u16string_view text) { return normalizeAttribute(text, {u"id", u"idMso", u"idQ"}); }

std::u16string normalizeGroupAttributes(std::u16string_view text) {
    return normalizeAttribute(text, {u"id", u"idMso", u"idQ"});
}
