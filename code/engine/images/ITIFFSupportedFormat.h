// A pixel layout that TRMTIFFCodec can read a TIFF into, chosen by what the file's tags say.
#pragma once

#include <cstdint>

#include "platform/imaging/Image.h"

struct tiff;

class ITIFFSupportedFormat {
public:
    virtual ~ITIFFSupportedFormat() = default;
    // True when the file's samples fit this layout; decides the colour type.
    virtual bool accept(tiff* file) = 0;
    // FastImage colour type, -1 before acceptance.
    virtual int colourType() const = 0;
    // raster: width x height pixels as libtiff's RGBA reader gives them.
    virtual void copyRows(int width, int height, const std::uint32_t* raster, imaging::Image& pixels) = 0;
    // Drops an alpha channel that holds nothing; true when it did (the colour type then changes).
    virtual bool reduce(int width, int height, imaging::Image& pixels) = 0;
    virtual bool hasAlpha() const = 0;
    // Whether libtiff's raster holds colour multiplied by alpha: always for RGB with alpha (it
    // multiplies unassociated alpha itself), for grey only when the file stores it so.
    virtual bool rasterIsPremultiplied() const = 0;
};
