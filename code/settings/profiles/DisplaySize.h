// A screen-size preset as the profile editor shows it: "<width>x<height>".
#pragma once

#include <cstdint>
#include <string>

struct DisplaySize {
    DisplaySize(std::int32_t w, std::int32_t h) : width(w), height(h) {}
    std::int32_t width;
    std::int32_t height;

    // Decimal width, "x", decimal height ("%dx%d").
    std::u16string toString() const;
};
