// One ROW record ([MS-XLS] 2.4.221): a row's height.
#pragma once

#include <cstdint>

struct ExcelClientAnchor;

class BIFFRow {
public:
    // Row index and height in twips (bit 15, "default height", cleared).
    BIFFRow(std::uint16_t row, std::uint16_t height) : row_(row), height_(height & 0x7FFF) {}

    std::uint16_t row() const { return row_; }
    std::int32_t height() const { return height_; }
    // Twips of the row inside the anchor; 0 for any other row.
    std::int32_t coveredHeight(std::uint32_t row, const ExcelClientAnchor& anchor) const;

private:
    std::uint16_t row_;
    std::int32_t height_;
};

// Twips of a row of the sheet's default height inside the anchor.
std::int32_t defaultRowCoveredHeight(std::uint32_t row, const ExcelClientAnchor& anchor, std::int32_t defaultHeight);
