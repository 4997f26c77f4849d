// How a PowerPoint slide anchors its shapes ([MS-PPT] 2.13.6 SmallRectStruct): four signed 16-bit
// values, top, left, right, bottom, in master units (576 per inch).
#pragma once

#include "engine/officedrawing/IClientAnchorReader.h"

class PowerPointClientAnchorReader : public IClientAnchorReader {
public:
    static constexpr std::uint32_t kAnchorSize = 8;

    // The shape id is not used. Fewer than 8 bytes: IOException "Short read getting
    // PowerPointClientAnchor".
    QVIntRectangle read(InputStream& stream, std::int32_t shapeId) override;
    std::uint32_t anchorSize() const override { return kAnchorSize; }
};
