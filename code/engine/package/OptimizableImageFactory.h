// Creates the pictures of a package for the part handlers: an OptimizableImage of the sniffed kind
// over the source file, not keeping the aspect ratio. Nothing is validated: a kind the optimiser
// does not handle gives a picture it leaves unchanged.
#pragma once

#include "engine/picture/ICreateOptimizableImage.h"

class OptimizableImageFactory : public ICreateOptimizableImage {
public:
    IOptimizableImage* create(std::int32_t kind, TempFilePtr sourceFile, bool losslessOnly) override;
};
