#pragma once

#include "engine/images/ITIFFSupportedFormat.h"

// Min-is-white or min-is-black grey, with no extra sample or exactly one alpha sample.
class TIFFGreyFormat : public ITIFFSupportedFormat {
public:
    bool accept(tiff* file) override;
    int colourType() const override { return colourType_; }
    void copyRows(int width, int height, const std::uint32_t* raster, imaging::Image& pixels) override;
    bool reduce(int width, int height, imaging::Image& pixels) override;
    bool hasAlpha() const override { return colourType_ == 4; }
    bool rasterIsPremultiplied() const override { return hasAlpha() && associatedAlpha_; }

private:
    int colourType_ = -1;
    bool associatedAlpha_ = false;
};
