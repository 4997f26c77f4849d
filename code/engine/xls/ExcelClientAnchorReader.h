// How a worksheet anchors its shapes: to cells, with offsets into the corner cells. The rectangle
// is (0, 0, width, height) in twips, summed over the sheet's column widths and row heights. A shape
// inside a group takes the group's anchor: the last ClientAnchor placed in the workbook, which the
// workbook keeps for all its readers.
#pragma once

#include <optional>

#include "engine/officedrawing/IClientAnchorReader.h"

class WorkSheet;
struct ExcelClientAnchor;

class ExcelClientAnchorReader : public IClientAnchorReader {
public:
    ExcelClientAnchorReader(WorkSheet& sheet, std::optional<QVIntRectangle>& lastAnchor)
        : sheet_(sheet), lastAnchor_(lastAnchor) {}

    // The shape id is not used. Fewer than 18 bytes: IOException "Short read getting
    // ExcelClientAnchor".
    QVIntRectangle read(InputStream& stream, std::int32_t shapeId) override;
    std::uint32_t anchorSize() const override;
    void clientAnchorPlaced(const QVIntRectangle& rect) override { lastAnchor_ = rect; }
    std::optional<QVIntRectangle> childAnchorRect() const override { return lastAnchor_; }

    static ExcelClientAnchor parse(const std::uint8_t* body);

private:
    WorkSheet& sheet_;
    std::optional<QVIntRectangle>& lastAnchor_;
};
