/*
 * Works out how many twips of one row lie under an anchor, for a ROW record's height or the
 * sheet's default height. Both share one helper.
 */
#include "engine/xls/BIFFRow.h"

#include <algorithm>

#include "engine/xls/ExcelClientAnchor.h"

namespace {

std::int32_t cover(std::uint32_t row, const ExcelClientAnchor& a, double h) {
    constexpr double units = ExcelClientAnchor::kRowOffsetUnits;
    double twips;
    // With several rows, height 300 and topOffset 64, a quarter is cut off and 225 twips remain. A
    // zero topOffset needs no cut and falls through.
    if (row == a.topRow && a.topOffset != 0) {
        if (a.topRow == a.bottomRow)
            twips = (a.bottomOffset - a.topOffset) / units * h;
        else
            twips = h - a.topOffset / units * h;
    } else if (row == a.bottomRow) {
        twips = a.bottomOffset / units * h;
    } else {
        twips = h;
    }
    return std::max(0, static_cast<std::int32_t>(twips));
}

} // namespace

std::int32_t BIFFRow::coveredHeight(std::uint32_t row, const ExcelClientAnchor& anchor) const {
    if (row != row_)
        return 0;
    return cover(row, anchor, height_);
}

std::int32_t defaultRowCoveredHeight(std::uint32_t row, const ExcelClientAnchor& anchor, std::int32_t defaultHeight) {
    return cover(row, anchor, defaultHeight);
}
