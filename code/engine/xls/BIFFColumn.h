// One COLINFO record ([MS-XLS] 2.4.53): a range of columns sharing a width.
#pragma once

#include <cstdint>

struct ExcelClientAnchor;

class BIFFColumn {
public:
    static constexpr std::int32_t kTwipsPerCharacter = 105;

    // The first 6 data bytes: first column, last column, width in 1/256 of a character.
    BIFFColumn(std::uint16_t first, std::uint16_t last, std::uint16_t width)
        : first_(first), last_(last), width_(width) {}

    std::uint16_t first() const { return first_; }
    std::uint16_t last() const { return last_; }
    bool covers(std::uint32_t column) const { return column >= first_ && column <= last_; }
    // Twips of the column inside the anchor; 0 outside the record's range.
    std::int32_t coveredWidth(std::uint32_t column, const ExcelClientAnchor& anchor) const;

private:
    std::uint16_t first_;
    std::uint16_t last_;
    std::uint16_t width_;
};

// Twips of a column of the sheet's default width (whole characters) inside the anchor.
std::int32_t defaultColumnCoveredWidth(std::uint32_t column, const ExcelClientAnchor& anchor,
                                       std::uint16_t defaultWidth);
