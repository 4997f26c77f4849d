// How a Word document anchors drawing shapes: not in the drawing but in the text's shape anchor
// table, by shape id; a shape without an entry gets the default size at the origin.
#pragma once

#include "engine/officedrawing/IClientAnchorReader.h"

class FileShapeAddress;

class WordClientAnchorReader : public IClientAnchorReader {
public:
    WordClientAnchorReader(const FileShapeAddress& address, std::int32_t defaultWidth, std::int32_t defaultHeight)
        : address_(address), defaultWidth_(defaultWidth), defaultHeight_(defaultHeight) {}

    // The stream is neither read nor moved.
    QVIntRectangle read(InputStream& stream, std::int32_t shapeId) override;
    std::uint32_t anchorSize() const override { return 4; }
    // The shape's entry of the anchor table; none without one.
    std::optional<QVIntRectangle> anchorOutsideDrawing(std::int32_t shapeId) const override;

private:
    const FileShapeAddress& address_;
    std::int32_t defaultWidth_;
    std::int32_t defaultHeight_;
};
