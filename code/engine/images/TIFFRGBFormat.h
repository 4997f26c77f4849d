#pragma once

#include "engine/images/ITIFFSupportedFormat.h"

// RGB with no extra sample, or with exactly one alpha sample (associated or not).
class TIFFRGBFormat : public ITIFFSupportedFormat {
public:
    bool accept(tiff* file) override;
    int colourType() const override { return colourType_; }
    void copyRows(int width, int height, const std::uint32_t* raster, imaging::Image& pixels) override;
    bool reduce(int width, int height, imaging::Image& pixels) override;
    bool hasAlpha() const override { return colourType_ == 6; }
    bool rasterIsPremultiplied() const override { return hasAlpha(); }

private:
    int colourType_ = -1;
    bool noAlphaSample_ = false;
};
