/*
 * Works out how many twips of one column lie under an anchor, for a COLINFO width or the sheet's
 * default width. Both entry points convert to characters and share one helper.
 */
#include "engine/xls/BIFFColumn.h"

#include <algorithm>

#include "engine/xls/ExcelClientAnchor.h"

namespace {

// w: the column's width in characters.
std::int32_t cover(std::uint32_t column, const ExcelClientAnchor& a, double w) {
    constexpr double units = ExcelClientAnchor::kColumnOffsetUnits;
    double twips;
    // An anchor covering several columns with leftOffset 512 and a width of 10 leaves 10 - 5 = 5
    // characters, 525 twips.
    if (column == a.firstColumn && a.leftOffset != 0) {
        if (a.firstColumn == a.lastColumn)
            twips = (a.rightOffset - a.leftOffset) / units * w * BIFFColumn::kTwipsPerCharacter;
        else
            twips = (w - a.leftOffset / units * w) * BIFFColumn::kTwipsPerCharacter;
    } else if (column == a.lastColumn) {
        twips = a.rightOffset / units * w * BIFFColumn::kTwipsPerCharacter;
    } else {
        twips = w * BIFFColumn::kTwipsPerCharacter;
    }
    // Fractions of a twip are cut off, and a right offset left of the left one gives 0.
    return std::max(0, static_cast<std::int32_t>(twips));
}

} // namespace

std::int32_t BIFFColumn::coveredWidth(std::uint32_t column, const ExcelClientAnchor& anchor) const {
    if (!covers(column))
        return 0;
    return cover(column, anchor, width_ / 256.0);
}

std::int32_t defaultColumnCoveredWidth(std::uint32_t column, const ExcelClientAnchor& anchor,
                                       std::uint16_t defaultWidth) {
    return cover(column, anchor, defaultWidth);
}
