// A picture built from the raw 8-bit samples of a PDF image: gray, RGB or CMYK pixels, or palette
// indices expanded through the base colour table, re-sampled by area averaging. Allocation
// failures are thrown as the text u"Out of memory"; a colour-space name other than "DeviceGray",
// "DeviceRGB" and "DeviceCMYK" without a palette as u"Unsupported colour space". No size is
// trusted: the samples must hold every row.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/imaging/Image.h"

class PDFFastImage {
public:
    // Pixel types, as the engine numbers colour types.
    static constexpr int kGray = 0;
    static constexpr int kRGB = 2;
    static constexpr int kCMYK = 8;

    // samples: height rows of width x bytesPerPixel bytes. palette: the base colour table,
    // entries of 4 bytes for "DeviceCMYK" and 3 otherwise (null: no palette); an index past the
    // last entry takes the last entry.
    PDFFastImage(std::string_view samples, int width, int height, const std::string& colorSpaceName,
                 int bytesPerPixel, const std::uint8_t* palette, int paletteEntries);

    // Replaces the pixels by a super-sampled copy of the size.
    void resize(int newWidth, int newHeight);
    // The pixel rows without padding.
    std::string rows() const;

    int width() const { return pixels_.width(); }
    int height() const { return pixels_.height(); }
    int pixelType() const { return pixelType_; }

private:
    void expandPalette(std::string_view indices, const std::uint8_t* palette, int entries, int entryBytes);
    void copyRows(std::string_view samples, int bytesPerPixel);

    int pixelType_ = kGray;
    imaging::Image pixels_;
};

// The pixel type of a device colour-space name; -1 for any other name.
int pixelTypeForName(const std::string& colorSpaceName);

// Re-samples width x height samples (components bytes per pixel; one index byte per pixel when a
// palette is given) to newWidth x newHeight, expanding a palette into its base components. The
// samples are used up. False, leaving output empty, when the samples do not hold the picture, the
// colour space is not supported, memory runs out, or a picture without palette would grow.
bool resizeSamples(std::string samples, int width, int height, int newWidth, int newHeight,
                   const std::string& colorSpaceName, int components, const std::string& palette,
                   int paletteEntries, int baseComponents, std::string& output);
