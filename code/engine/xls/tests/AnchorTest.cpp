// How much of its columns and rows a worksheet shape covers, in twips.
#include <gtest/gtest.h>

#include "XlsBytes.h"
#include "engine/streams/MemoryInputStream.h"
#include "engine/xls/ExcelClientAnchorReader.h"
#include "engine/xls/WorkSheet.h"

using namespace xlstest;

namespace {

// Nine 16-bit words make an anchor of 18 bytes, the first of them 0. Column offsets (left, right)
// count in 1024ths of the column's width and row offsets in 256ths of the row's height, so a left
// of 512 in an 840-twip column is 420 twips.
std::string anchor(std::uint16_t firstColumn, std::uint16_t left, std::uint16_t top, std::uint16_t topOffset,
                   std::uint16_t lastColumn, std::uint16_t right, std::uint16_t bottom, std::uint16_t bottomOffset) {
    return u16(0) + u16(firstColumn) + u16(left) + u16(top) + u16(topOffset) + u16(lastColumn) + u16(right) + u16(bottom) +
           u16(bottomOffset);
}

// Each call has its own reader and an empty `last`, so a case can't see a rectangle from the case
// before it.
QVIntRectangle readAnchor(WorkSheet& sheet, const std::string& bytes) {
    std::optional<QVIntRectangle> last;
    ExcelClientAnchorReader reader(sheet, last);
    MemoryInputStream in(bytes.data(), std::uint32_t(bytes.size()));
    return reader.read(in, 0);
}

TEST(ExcelClientAnchor, CoversColumnsAndRows) {
    WorkSheet sheet(1);
    sheet.addColumn(BIFFColumn(5, 6, 16 * 256)); // F:G, 16 characters
    sheet.addRow(BIFFRow(10, 500));
    sheet.addRow(BIFFRow(11, 0x8000)); // height 0: the default is used
    sheet.addRow(BIFFRow(40000, 1000)); // rows above 32767 are rows too
    // A character is 105 twips wide and a row without a record is 255 high. In "rows in between",
    // row 9 gives 255, row 10 its own 500, row 11 the default again, and row 12 gives 128/256 of
    // 255, cut from 127.5 to 127.
    const struct {
        const char* what;
        std::string bytes;
        std::int32_t width, height;
    } cases[] = {
        // B (from half of it) to D (a quarter of it) at the default 8 characters: 420 + 840 + 210;
        // one 255-twip row from 128/256 to 192/256: 63.
        {"default sizes", anchor(1, 512, 0, 128, 3, 256, 0, 192), 1470, 63},
        {"wider columns", anchor(5, 0, 0, 0, 6, 512, 0, 256), 16 * 105 + 8 * 105, 255},
        {"rows in between", anchor(0, 0, 9, 0, 0, 1024, 12, 128), 840, 255 + 500 + 255 + 127},
        {"a left offset past its column", anchor(1, 2000, 0, 0, 2, 1024, 0, 256), 840, 255},
        {"row 40000", anchor(0, 0, 40000, 0, 0, 1024, 40000, 128), 840, 500},
        {"reversed", anchor(3, 0, 5, 0, 1, 1024, 2, 256), 0, 0},
        {"columns past IV", anchor(255, 0, 0, 0, 65535, 1024, 0, 256), 840, 255},
    };
    for (const auto& c : cases) {
        const QVIntRectangle r = readAnchor(sheet, c.bytes);
        // The rectangle is a size, not a place on the sheet: left is 0 even when the shape begins
        // halfway into column B.
        EXPECT_EQ(r.left, 0) << c.what;
        EXPECT_EQ(r.right, c.width) << c.what;
        EXPECT_EQ(r.bottom, c.height) << c.what;
    }
}

TEST(ExcelClientAnchor, FollowsTheSheetDefaultsAndRefusesShortAnchors) {
    WorkSheet sheet(1);
    sheet.setDefaultColumnWidth(10);
    sheet.setDefaultRowHeight(300);
    const QVIntRectangle r = readAnchor(sheet, anchor(0, 0, 0, 0, 1, 1024, 1, 256));
    EXPECT_EQ(r.right, 2 * 10 * 105);
    EXPECT_EQ(r.bottom, 600);
    // One byte short of the 18 has to throw.
    EXPECT_ANY_THROW(readAnchor(sheet, anchor(0, 0, 0, 0, 1, 1024, 1, 256).substr(0, 17)));
}

} // namespace
