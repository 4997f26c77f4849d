/*
 * Answers whether the AppVersion in a package's docProps/app.xml reaches a given major number. The
 * object owns the zip that its XMLPart base reads from, and hasAppPart opens it.
 * isAppVersionAtLeast takes the text of a lone AppVersion element and hands it to appVersionMajor,
 * which checks the syntax before converting and gives 0 for what it can't use.
 */
#include "engine/ooxml/AppProperties.h"

#include <cmath>
#include <limits>

#include "engine/ooxml/OOXMLNames.h"
#include "engine/xml/NumberText.h"
#include "engine/xml/XMLStrings.h"
#include "engine/zip/ChilkatZip.h"

using namespace xercesc;

namespace {

bool isDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// [+-]? (digits [. digits*] | . digits) ([eE] [+-]? digits)?
bool isDecimalNumber(const std::u16string& t) {
    std::size_t i = 0, n = t.size();
    if (i < n && (t[i] == u'+' || t[i] == u'-')) ++i;
    std::size_t intDigits = 0, fracDigits = 0;
    while (i < n && isDigit(t[i])) ++i, ++intDigits;
    if (i < n && t[i] == u'.') {
        ++i;
        while (i < n && isDigit(t[i])) ++i, ++fracDigits;
    }
    // One digit on either side of the point is enough: "5." and ".5" pass, "." and "+" do not.
    if (intDigits + fracDigits == 0) return false;
    if (i < n && (t[i] == u'e' || t[i] == u'E')) {
        ++i;
        if (i < n && (t[i] == u'+' || t[i] == u'-')) ++i;
        std::size_t expDigits = 0;
        while (i < n && isDigit(t[i])) ++i, ++expDigits;
        if (expDigits == 0) return false;
    }
    // Leftover characters reject the text: "16.0300" is used up, "16.0b" stops at the b.
    return i == n;
}

} // namespace

detail::OwnedZip::OwnedZip(const std::u16string& packagePath) : ownedZip(std::make_unique<ChilkatZip>(packagePath)) {}
// Defined here because unique_ptr needs the complete ChilkatZip to delete it, and the header only
// declares that class.
detail::OwnedZip::~OwnedZip() = default;

AppProperties::AppProperties(const std::u16string& packagePath)
    : detail::OwnedZip(packagePath), XMLPart(u"docProps/app.xml", *ownedZip) {}

AppProperties::~AppProperties() = default;

bool AppProperties::hasAppPart() {
    ownedZip->open();
    return ownedZip->exists(partName());
}

std::int32_t appVersionMajor(const std::u16string& text) {
    if (!isDecimalNumber(text)) return 0;
    double value = leadingDouble(text);
    if (!std::isfinite(value)) return 0;
    double truncated = std::trunc(value);
    // Tested before the cast, since converting an out-of-range double to int32 is undefined
    // behaviour. Truncating first lets 2147483647.9 through as 2147483647.
    if (truncated > std::numeric_limits<std::int32_t>::max() || truncated < std::numeric_limits<std::int32_t>::min())
        return 0;
    return static_cast<std::int32_t>(truncated);
}

bool AppProperties::isAppVersionAtLeast(std::int32_t threshold) {
    std::int32_t version = 0;
    ensureLoaded();
    if (document()) {
        auto found = xml::elementsNS(document(), ooxml::kExtendedPropertiesNs, u"AppVersion");
        if (found.size() == 1) {
            std::u16string text = xml::textOf(found[0]);
            // Without a NUL, find gives npos and substr keeps the whole text.
            text = text.substr(0, text.find(u'\0'));
            if (!text.empty()) version = appVersionMajor(text);
        }
    }
    return version >= threshold;
}
