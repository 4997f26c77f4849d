// A screen-size preset as the profile editor shows it: "<width>x<height>".
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct DisplaySize {
    DisplaySize(std::int32_t w, std::int32_t h) : width(w), height(h) {}
    // Only digits and the lower-case "x" with at least one "x": the number at the start is the
    // width, the number after the last "x" the height ("1x2x3" is 1 by 3). Anything else, also
    // the empty text, gives 0 by 0.
    explicit DisplaySize(std::u16string_view text);

    std::int32_t width;
    std::int32_t height;

    // Decimal width, "x", decimal height ("%dx%d").
    std::u16string toString() const;

    // By area, then by width.
    friend bool operator<(const DisplaySize& a, const DisplaySize& b);
    friend bool operator==(const DisplaySize& a, const DisplaySize& b) = default;
};

// The allowed sizes as the editor lists them: largest area first, of equal areas the wider one.
std::vector<DisplaySize> editorDisplaySizes();
// The entry a size list selects for a size: the first equal one, else the third (2560x1600 in
// the editor's list).
int displaySizeIndex(const std::vector<DisplaySize>& list, const DisplaySize& size);
