// Readers of a VML shape's inline "style" text: ";"-separated pairs of a property name, a colon
// and a value. The property is the first occurrence of the name with its colon anywhere in the text
// (also inside a longer name). Never fail: a missing property gives 0 or an empty text.
#pragma once

#include <string>

// The value in inches: pt, in, pc, mm, cm are converted (the first of these units found in the
// value, in that order); a value without one of them is its number unconverted (100px reads 100).
double vmlStyleLength(const std::u16string& propertyWithColon, const std::u16string& style);
// The value text up to the next ";" (or the end), untrimmed; empty when missing.
std::u16string vmlStyleValue(const std::u16string& propertyWithColon, const std::u16string& style);

inline double vmlWidth(const std::u16string& style) { return vmlStyleLength(u"width:", style); }
inline double vmlHeight(const std::u16string& style) { return vmlStyleLength(u"height:", style); }
inline double vmlMarginLeft(const std::u16string& style) { return vmlStyleLength(u"margin-left:", style); }
inline double vmlMarginTop(const std::u16string& style) { return vmlStyleLength(u"margin-top:", style); }
inline std::u16string vmlHorizontalRelative(const std::u16string& style) {
    return vmlStyleValue(u"mso-position-horizontal-relative:", style);
}
inline std::u16string vmlVerticalRelative(const std::u16string& style) {
    return vmlStyleValue(u"mso-position-vertical-relative:", style);
}
inline std::u16string vmlZIndex(const std::u16string& style) { return vmlStyleValue(u"z-index:", style); }
