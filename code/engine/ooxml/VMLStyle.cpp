/*
 * Picks single properties out of a VML style text, "name:value" pairs divided by ";".
 * vmlStyleLength takes the text found by vmlStyleValue and converts its number to inches.
 */
#include "engine/ooxml/VMLStyle.h"

#include "engine/xml/NumberText.h"

std::u16string vmlStyleValue(const std::u16string& propertyWithColon, const std::u16string& style) {
    auto at = style.find(propertyWithColon);
    if (at == std::u16string::npos) return {};
    auto start = at + propertyWithColon.size();
    auto end = style.find(u';', start);
    // The last property may have no ";" after it; its value then runs to the end.
    return style.substr(start, end == std::u16string::npos ? std::u16string::npos : end - start);
}

double vmlStyleLength(const std::u16string& propertyWithColon, const std::u16string& style) {
    if (style.find(propertyWithColon) == std::u16string::npos) return 0.0;
    std::u16string value = vmlStyleValue(propertyWithColon, style);
    struct Unit {
        const char16_t* name;
        double perInch;
    };
    static const Unit units[] = {{u"pt", 72.0}, {u"in", 1.0}, {u"pc", 6.0}, {u"mm", 25.4}, {u"cm", 2.54}};
    for (const Unit& unit : units) {
        auto at = value.find(unit.name);
        // "36pt" gives 36 / 72 = 0.5 inch.
        if (at != std::u16string::npos) return leadingDouble(std::u16string_view(value).substr(0, at)) / unit.perInch;
    }
    // A number without a listed unit is returned unscaled.
    return leadingDouble(value);
}
