/*
 * Measures how many twips an anchor covers on a sheet. Column and row records are collected first;
 * the first measurement indexes them, and adding a record afterwards makes the next one index
 * again. Widths are added column by column, while heights use prefix sums, so a tall anchor costs
 * two corner rows and a few binary searches.
 */
#include "engine/xls/WorkSheet.h"

#include <algorithm>

#include "engine/xls/ExcelClientAnchor.h"

void WorkSheet::addColumn(const BIFFColumn& column) {
    columns_.push_back(column);
    indexed_ = false;
}

void WorkSheet::addRow(const BIFFRow& row) {
    rows_.push_back(row);
    indexed_ = false;
}

// For columns and rows alike the first record wins: a column already claimed is not overwritten,
// and the stable sort keeps duplicate rows in file order for unique to drop the later ones. Entry
// i of the prefix arrays covers the rows before i, hence the extra element.
void WorkSheet::buildIndex() {
    columnRecord_.fill(-1);
    for (std::size_t i = 0; i < columns_.size(); ++i) {
        const std::uint32_t last = std::min<std::uint32_t>(columns_[i].last(), kColumnCount - 1);
        for (std::uint32_t c = columns_[i].first(); c <= last; ++c)
            if (columnRecord_[c] < 0)
                columnRecord_[c] = static_cast<std::int32_t>(i);
    }
    std::stable_sort(rows_.begin(), rows_.end(), [](const BIFFRow& a, const BIFFRow& b) { return a.row() < b.row(); });
    rows_.erase(std::unique(rows_.begin(), rows_.end(),
                            [](const BIFFRow& a, const BIFFRow& b) { return a.row() == b.row(); }),
                rows_.end());
    heightSums_.assign(rows_.size() + 1, 0);
    heightCounts_.assign(rows_.size() + 1, 0);
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        const bool shown = rows_[i].height() != 0;
        heightSums_[i + 1] = heightSums_[i] + rows_[i].height();
        heightCounts_[i + 1] = heightCounts_[i] + (shown ? 1 : 0);
    }
    indexed_ = true;
}

// A covered width of 0 falls back to the sheet's default, just as a missing record does. Needs the
// index to be built.
std::int32_t WorkSheet::columnWidth(std::uint32_t column, const ExcelClientAnchor& anchor) const {
    std::int32_t twips = 0;
    if (column < kColumnCount && columnRecord_[column] >= 0)
        twips = columns_[std::size_t(columnRecord_[column])].coveredWidth(column, anchor);
    return twips != 0 ? twips : defaultColumnCoveredWidth(column, anchor, defaultColumnWidth_);
}

const BIFFRow* WorkSheet::findRow(std::uint32_t row) const {
    const auto it = std::lower_bound(rows_.begin(), rows_.end(), row,
                                     [](const BIFFRow& r, std::uint32_t value) { return r.row() < value; });
    return it != rows_.end() && it->row() == row ? &*it : nullptr;
}

std::int32_t WorkSheet::rowHeight(std::uint32_t row, const ExcelClientAnchor& anchor) const {
    const BIFFRow* record = findRow(row);
    const std::int32_t twips = record ? record->coveredHeight(row, anchor) : 0;
    return twips != 0 ? twips : defaultRowCoveredHeight(row, anchor, defaultRowHeight_);
}

std::int64_t WorkSheet::anchorWidth(const ExcelClientAnchor& anchor) {
    if (!indexed_)
        buildIndex();
    // Columns past the last one of the format are never shown; a reversed anchor spans nothing.
    const std::uint32_t last = std::min<std::uint32_t>(anchor.lastColumn, kColumnCount - 1);
    std::int64_t width = 0;
    for (std::uint32_t c = anchor.firstColumn; c <= last; ++c)
        width += columnWidth(c, anchor);
    return width;
}

std::int64_t WorkSheet::anchorHeight(const ExcelClientAnchor& anchor) {
    if (!indexed_)
        buildIndex();
    // The corner rows may be covered only in part, so they are measured by themselves. For rows 2
    // to 6 with records of 300 twips for row 3 and 0 for row 4, three rows lie between and one
    // counts as recorded: 300 + (3 - 1) * 255 = 810 at the standard default height, plus both
    // corners.
    const std::uint32_t top = anchor.topRow, bottom = anchor.bottomRow;
    if (bottom < top)
        return 0;
    std::int64_t height = rowHeight(top, anchor);
    if (bottom == top)
        return height;
    height += rowHeight(bottom, anchor);
    // The rows in between are shown whole: their records' heights, the default for the others
    // (and for records of height 0).
    const auto rowLess = [](const BIFFRow& r, std::uint32_t value) { return r.row() < value; };
    const auto from = std::size_t(std::lower_bound(rows_.begin(), rows_.end(), top + 1, rowLess) - rows_.begin());
    const auto to = std::size_t(std::lower_bound(rows_.begin(), rows_.end(), bottom, rowLess) - rows_.begin());
    const std::int64_t between = std::int64_t(bottom) - top - 1;
    const std::int64_t recorded = heightCounts_[to] - heightCounts_[from];
    height += heightSums_[to] - heightSums_[from] + (between - recorded) * std::int64_t(defaultRowHeight_);
    return height;
}
