// The seam through which document drivers create pictures.
#pragma once

#include <cstdint>

#include "engine/picture/IOptimizableImage.h"

class ICreateOptimizableImage {
public:
    virtual ~ICreateOptimizableImage() = default;
    // A new picture (owned by the caller) over a source file that already holds its bytes; it
    // does not keep the aspect ratio when resampling.
    virtual IOptimizableImage* create(std::int32_t kind, TempFilePtr sourceFile, bool losslessOnly) = 0;
};
