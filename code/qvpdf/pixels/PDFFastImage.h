// A picture built from the raw 8-bit samples of a PDF image as they are decoded: gray, RGB or
// CMYK pixels, or palette indices expanded through the base colour table, re-sampled by area
// averaging band by band, so that neither the samples nor the source pixels are ever held whole.
// Allocation failures are thrown as the text u"Out of memory"; a colour-space name other than
// "DeviceGray", "DeviceRGB" and "DeviceCMYK" without a palette as u"Unsupported colour space".
// No size is trusted: the samples must hold every row.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/imaging/Image.h"

namespace imaging {
class BandResizer;
}

class PDFFastImage {
public:
    // Pixel types, as the engine numbers colour types.
    static constexpr int kGray = 0;
    static constexpr int kRGB = 2;
    static constexpr int kCMYK = 8;

    // Samples of width x height pixels, bytesPerPixel bytes each, to be re-sampled to newWidth x
    // newHeight. palette: the base colour table, entries of 4 bytes for "DeviceCMYK" and 3
    // otherwise (null: no palette); an index past the last entry takes the last entry. budget:
    // what every buffer of the picture may take together (the re-sampler's, the pixels and the
    // rows handed back); past it u"Picture too large" is thrown before anything is allocated.
    PDFFastImage(int width, int height, int newWidth, int newHeight, const std::string& colorSpaceName,
                 int bytesPerPixel, const std::uint8_t* palette, int paletteEntries, std::uint64_t budget);
    ~PDFFastImage();
    PDFFastImage(const PDFFastImage&) = delete;
    PDFFastImage& operator=(const PDFFastImage&) = delete;

    // The next samples, in pieces of any length. Throws u"Samples too long" past the last row.
    void write(std::string_view samples);
    // The re-sampled pixel rows without padding; throws u"Samples too short" before every row
    // was written.
    std::string rows() const;

    int pixelType() const { return pixelType_; }

private:
    void takeRows(const std::uint8_t* rows, int count);

    int width_;
    int height_;
    int bytesPerPixel_;
    int pixelType_ = kGray;
    std::string palette_; // entries of entryBytes_ bytes
    int entries_ = 0;
    int entryBytes_ = 0;
    std::string partial_; // the start of a row that the last piece cut
    int rowsIn_ = 0;
    imaging::Image band_; // palette rows expanded into pixels
    imaging::Image pixels_;
    std::unique_ptr<imaging::BandResizer> resizer_;
};

// The pixel type of a device colour-space name; -1 for any other name.
int pixelTypeForName(const std::string& colorSpaceName);

// Hands the samples of an image to its sink, in order and in pieces of any length.
using SampleSource = std::function<void(const std::function<void(std::string_view)>& sink)>;

// Re-samples width x height samples (components bytes per pixel; one index byte per pixel when a
// palette is given), as the source hands them over, to newWidth x newHeight, expanding a palette
// into its base components. False, leaving output empty, when the samples do not hold the
// picture exactly, the colour space is not supported, the picture's buffers would take more than
// budget or memory runs out, or a picture without palette would grow. Whatever the source throws
// passes on.
bool resizeSamples(const SampleSource& samples, int width, int height, int newWidth, int newHeight,
                   const std::string& colorSpaceName, int components, const std::string& palette,
                   int paletteEntries, int baseComponents, std::uint64_t budget, std::string& output);
