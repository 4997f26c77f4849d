// Runs the same crop-and-resample computation either on a picture (mode 1) or only on its
// size (any other mode), so a caller can learn the target size before changing anything.
#pragma once

#include "engine/images/ImageTagData.h"

class RasterImage;

class RasterImageWrapper {
public:
    static constexpr int kApply = 1;

    // The image is not owned and must outlive the wrapper.
    RasterImageWrapper(RasterImage& image, int mode);
    virtual ~RasterImageWrapper();

    void crop(int x, int y, int width, int height);
    void resample(int width, int height);
    ImageTagData& getMetadata();
    int getWidth() const { return width_; }
    int getHeight() const { return height_; }

private:
    int mode_;
    RasterImage& image_;
    ImageTagData tag_;
    int width_;
    int height_;
};
