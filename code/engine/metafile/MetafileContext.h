// The drawing state a metafile reader follows: the window and viewport mapping.
#pragma once

#include <cstdint>

#include "engine/metafile/QVIntRectangle.h"

class MetafileContext {
public:
    MetafileContext() = default;
    virtual ~MetafileContext() = default;
    MetafileContext(const MetafileContext&) = default;
    MetafileContext& operator=(const MetafileContext&) = default;

    QVIntRectangle window;   // origin in left/top, origin + extent in right/bottom
    QVIntRectangle viewport; // same form
    std::int32_t mappingMode = 1;
    bool windowExtentSet = false;
};
