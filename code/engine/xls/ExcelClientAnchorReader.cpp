/*
 * Decodes a shape's client anchor and measures it against the sheet. read pulls the fixed-size
 * body from the stream, parse turns it into nine little-endian 16-bit fields with corner offsets
 * brought into range, and the sheet then adds up the columns and rows between the corners. The
 * sheet must already hold its column and row records, because the size is computed during the
 * call.
 */
#include "engine/xls/ExcelClientAnchorReader.h"

#include <algorithm>
#include <climits>

#include "engine/records/ExactIO.h"
#include "engine/records/LittleEndian.h"
#include "engine/xls/ExcelClientAnchor.h"
#include "engine/xls/WorkSheet.h"

ExcelClientAnchor ExcelClientAnchorReader::parse(const std::uint8_t* b) {
    ExcelClientAnchor a;
    a.flags = le::u16(b);
    a.firstColumn = le::u16(b + 2);
    a.leftOffset = le::u16(b + 4);
    a.topRow = le::u16(b + 6);
    a.topOffset = le::u16(b + 8);
    a.lastColumn = le::u16(b + 10);
    a.rightOffset = le::u16(b + 12);
    a.bottomRow = le::u16(b + 14);
    a.bottomOffset = le::u16(b + 16);
    // An offset past the end of its cell starts the shape in the next one; an end offset past its
    // cell ends the shape with it.
    if (a.leftOffset > ExcelClientAnchor::kColumnOffsetUnits) {
        ++a.firstColumn;
        a.leftOffset = 0;
    }
    if (a.topOffset > ExcelClientAnchor::kRowOffsetUnits) {
        ++a.topRow;
        a.topOffset = 0;
    }
    a.rightOffset = std::min(a.rightOffset, ExcelClientAnchor::kColumnOffsetUnits);
    a.bottomOffset = std::min(a.bottomOffset, ExcelClientAnchor::kRowOffsetUnits);
    return a;
}

QVIntRectangle ExcelClientAnchorReader::read(InputStream& stream, std::int32_t) {
    std::uint8_t b[ExcelClientAnchor::kSize];
    readExact(stream, b, sizeof b, u"Short read getting ExcelClientAnchor");
    const ExcelClientAnchor a = parse(b);
    // The sheet sums in 64 bits while the rectangle holds 32-bit values, so a larger sum is held
    // at INT_MAX instead of wrapping.
    const auto clamp = [](std::int64_t v) { return static_cast<std::int32_t>(std::min<std::int64_t>(v, INT_MAX)); };
    return QVIntRectangle(0, 0, clamp(sheet_.anchorWidth(a)), clamp(sheet_.anchorHeight(a)));
}

std::uint32_t ExcelClientAnchorReader::anchorSize() const { return ExcelClientAnchor::kSize; }
