// Shortening a text with "..." in its middle until it fits a rectangle of the screen.
#pragma once

#include <string>

struct TextRectangle {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

// Whether a text, drawn with the measuring window's font, fits the rectangle. The views
// implement it over their toolkit's font metrics.
class IStringRectFitTest {
public:
    virtual ~IStringRectFitTest() = default;
    virtual bool fits(const std::u16string& text, const TextRectangle& rectangle) const = 0;
};

// The text, shortened in its middle until prefix + text + suffix fits: the first step puts "..."
// in place of four characters around the middle, later steps take one character alternately
// before and after it. Ends at "..." when nothing fits. Prefix and suffix are not returned.
std::u16string ellipsizeToFit(const std::u16string& text, const TextRectangle& rectangle, const IStringRectFitTest& fitTest,
                              const std::u16string& prefix = {}, const std::u16string& suffix = {});
