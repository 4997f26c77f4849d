// How a host application's shapes are anchored: each host (PowerPoint, Word, Excel) reads the body
// of its ClientAnchor records ([MS-ODRAW] OfficeArtClientAnchor) into a rectangle in its own
// anchor units. ShapeProperties and readGroupScale call it with the stream at the record's body.
#pragma once

#include <cstdint>
#include <optional>

#include "engine/metafile/QVIntRectangle.h"

class InputStream;

class IClientAnchorReader {
public:
    virtual ~IClientAnchorReader() = default;
    // Reads a ClientAnchor body at the stream's position: left, top, right, bottom.
    virtual QVIntRectangle read(InputStream& stream, std::int32_t shapeId) = 0;
    // The least ClientAnchor length the reader accepts; shorter ones are not read.
    virtual std::uint32_t anchorSize() const = 0;
    // The anchor of a shape that the host keeps outside the drawing, by shape id (Word's shape
    // anchor table), for a shape without a ClientAnchor record; none by default.
    virtual std::optional<QVIntRectangle> anchorOutsideDrawing(std::int32_t) const { return std::nullopt; }

    // A shape's ClientAnchor rectangle after rotation; hosts that size child shapes from it keep it.
    virtual void clientAnchorPlaced(const QVIntRectangle&) {}
    // The rectangle of a shape anchored by a ChildAnchor when the host does not read the child
    // anchor itself (Excel: the last ClientAnchor placed, per workbook); none: the ChildAnchor's
    // own 16 bytes are read.
    virtual std::optional<QVIntRectangle> childAnchorRect() const { return std::nullopt; }
};
