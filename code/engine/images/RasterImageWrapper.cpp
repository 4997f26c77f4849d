/*
 * Tracks the size that crops and resamples lead to, and forwards them to the picture only in apply
 * mode.
 */
#include "engine/images/RasterImageWrapper.h"

#include "engine/images/RasterImage.h"

RasterImageWrapper::RasterImageWrapper(RasterImage& image, int mode)
    : mode_(mode), image_(image), tag_(image.getMetadata()), width_(image.getWidth()),
      height_(image.getHeight()) {}

RasterImageWrapper::~RasterImageWrapper() = default;

void RasterImageWrapper::crop(int x, int y, int width, int height) {
    width_ = width;
    height_ = height;
    if (mode_ == kApply)
        image_.crop(x, y, width, height);
}

void RasterImageWrapper::resample(int width, int height) {
    width_ = width;
    height_ = height;
    if (mode_ == kApply)
        image_.resample(width, height);
}

// Outside apply mode callers get the copy taken at construction, so their changes to the tag do
// not reach the picture.
ImageTagData& RasterImageWrapper::getMetadata() {
    return mode_ == kApply ? image_.getMetadata() : tag_;
}
