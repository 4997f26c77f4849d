// Reads a TIFF (its first page) through libtiff's RGBA interface into one of the FastImage
// layouts chosen by TIFFRGBFormat or TIFFGreyFormat. A file that libtiff reports any error for
// while reading its pixels is not read at all.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/images/ITIFFSupportedFormat.h"
#include "platform/imaging/Image.h"

class InputStream;

class TRMTIFFCodec {
public:
    TRMTIFFCodec();
    virtual ~TRMTIFFCodec();

    // The pixels, or an empty buffer when the TIFF cannot be read. Throws u"Picture too large"
    // before allocating for a picture of more than maxPixels pixels, and the stream's IOException.
    imaging::Image read(InputStream& stream, std::int64_t maxPixels);

    int getWidth() const { return width_; }
    int getHeight() const { return height_; }
    int getStride() const { return stride_; }
    int getColourType() const { return format_ ? format_->colourType() : -1; }
    std::shared_ptr<const std::vector<std::uint8_t>> getColourProfile() const { return profile_; }
    std::int32_t getColourProfileLength() const {
        return profile_ ? static_cast<std::int32_t>(profile_->size()) : 0;
    }

private:
    int width_ = 0;
    int height_ = 0;
    int stride_ = 0;
    std::shared_ptr<const std::vector<std::uint8_t>> profile_;
    std::shared_ptr<ITIFFSupportedFormat> format_;
};
