/*
 * Looks up shape anchors by id in the text's anchor table, asking hasEntry first because find
 * answers an unknown id with four zeros, which could pass for a real anchor.
 */
#include "engine/doc/WordClientAnchorReader.h"

#include "engine/doc/FileShapeAddress.h"

std::optional<QVIntRectangle> WordClientAnchorReader::anchorOutsideDrawing(std::int32_t shapeId) const {
    if (address_.hasEntry(shapeId))
        return address_.find(shapeId);
    return std::nullopt;
}

QVIntRectangle WordClientAnchorReader::read(InputStream&, std::int32_t shapeId) {
    if (address_.hasEntry(shapeId))
        return address_.find(shapeId);
    return QVIntRectangle(0, 0, defaultWidth_, defaultHeight_);
}
