/*
 * Turns the crop attributes of an image element into fractions of the picture. Each present side
 * goes through parseVMLCropValue, and the four results are then judged together.
 */
#include "engine/vml/VMLCrop.h"

#include <cmath>

#include "engine/xml/NumberText.h"
#include "engine/xml/XMLAttributes.h"

namespace vml {

namespace {

bool isBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }

} // namespace

double parseVMLCropValue(const std::u16string& text) {
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && isBlank(text[begin])) ++begin;
    while (end > begin && isBlank(text[end - 1])) --end;
    if (begin == end) return 0.0;
    std::u16string_view value(text.data() + begin, end - begin);

    double scale = 1.0;
    // The suffix picks the divisor and is cut off before the number is read: "6554f" gives 6554 /
    // 65536, about 0.1, and "12.5%" gives 0.125.
    if (value.back() == u'f' || value.back() == u'F') {
        scale = 65536.0;
        value.remove_suffix(1);
    } else if (value.back() == u'%') {
        scale = 100.0;
        value.remove_suffix(1);
    }
    double number = leadingDouble(value) / scale;
    return std::isfinite(number) ? number : 0.0;
}

QVRectangle readVMLCrop(const xercesc::DOMElement* imagedata) {
    if (!imagedata) return {};
    const xercesc::DOMNamedNodeMap* attributes = imagedata->getAttributes();
    auto side = [attributes](const char16_t* name) {
        return attributeExists(attributes, name, u"") ? parseVMLCropValue(getAttributeText(attributes, name, u""))
                                                      : 0.0;
    };
    QVRectangle crop(side(u"cropleft"), side(u"croptop"), side(u"cropright"), side(u"cropbottom"));
    // Opposite sides count together: left 0.6 with right 40% adds up to 1, so all four sides are
    // dropped, including a valid top or bottom.
    if (crop.left + crop.right >= 1.0 || crop.top + crop.bottom >= 1.0) return {};
    return crop;
}

} // namespace vml
