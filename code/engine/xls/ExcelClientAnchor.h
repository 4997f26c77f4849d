// The body of a worksheet shape's ClientAnchor ([MS-XLS] 2.5.193 OfficeArtClientAnchorSheet):
// the cells of its corners and the offsets into them.
#pragma once

#include <cstdint>

struct ExcelClientAnchor {
    static constexpr std::uint32_t kSize = 18;
    static constexpr std::int32_t kColumnOffsetUnits = 1024; // 1/1024 of the column's width
    static constexpr std::int32_t kRowOffsetUnits = 256;     // 1/256 of the row's height

    std::uint16_t flags = 0;
    std::uint16_t firstColumn = 0;
    std::int32_t leftOffset = 0;
    std::uint16_t topRow = 0;
    std::int32_t topOffset = 0;
    std::uint16_t lastColumn = 0;
    std::int32_t rightOffset = 0;
    std::uint16_t bottomRow = 0;
    std::int32_t bottomOffset = 0;
};
