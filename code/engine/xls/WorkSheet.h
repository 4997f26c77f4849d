// One sheet of a workbook (a substream after the globals, charts included): its default column
// width and row height and its COLINFO and ROW records, indexed once so that the size of an anchor
// costs no walk over every row.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "engine/xls/BIFFColumn.h"
#include "engine/xls/BIFFRow.h"

struct ExcelClientAnchor;

class WorkSheet {
public:
    static constexpr std::uint16_t kDefaultColumnWidth = 8;  // characters
    static constexpr std::int32_t kDefaultRowHeight = 255;   // twips
    static constexpr std::uint32_t kColumnCount = 256;       // BIFF8 columns A to IV

    // number: the count of BOF records before the sheet's own.
    explicit WorkSheet(int number) : number_(number) {}
    virtual ~WorkSheet() = default;

    void setDefaultColumnWidth(std::uint16_t width) { defaultColumnWidth_ = width; }
    std::uint16_t defaultColumnWidth() const { return defaultColumnWidth_; }
    void setDefaultRowHeight(std::int32_t height) { defaultRowHeight_ = height; }
    std::int32_t defaultRowHeight() const { return defaultRowHeight_; }
    int number() const { return number_; }

    void addColumn(const BIFFColumn& column);
    void addRow(const BIFFRow& row);
    // Twips the anchor spans across its columns and down its rows.
    std::int64_t anchorWidth(const ExcelClientAnchor& anchor);
    std::int64_t anchorHeight(const ExcelClientAnchor& anchor);

private:
    void buildIndex();
    std::int32_t columnWidth(std::uint32_t column, const ExcelClientAnchor& anchor) const;
    std::int32_t rowHeight(std::uint32_t row, const ExcelClientAnchor& anchor) const;
    const BIFFRow* findRow(std::uint32_t row) const;

    std::uint16_t defaultColumnWidth_ = kDefaultColumnWidth;
    std::int32_t defaultRowHeight_ = kDefaultRowHeight;
    int number_;
    std::vector<BIFFColumn> columns_;
    std::vector<BIFFRow> rows_; // sorted by row once indexed, first record of a row kept
    bool indexed_ = false;
    std::array<std::int32_t, kColumnCount> columnRecord_{}; // index into columns_, -1 for none
    // Over rows_: prefix sums of the heights that are not 0, and the count of such rows.
    std::vector<std::int64_t> heightSums_;
    std::vector<std::uint32_t> heightCounts_;
};
