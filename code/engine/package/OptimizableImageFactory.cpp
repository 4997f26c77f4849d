/*
 * Each call makes a new OptimizableImage, returned as a raw pointer that nothing here keeps.
 */
#include "engine/package/OptimizableImageFactory.h"

#include "engine/picture/OptimizableImage.h"

IOptimizableImage* OptimizableImageFactory::create(std::int32_t kind, TempFilePtr sourceFile, bool losslessOnly) {
    return new OptimizableImage(kind, std::move(sourceFile), false, losslessOnly);
}
