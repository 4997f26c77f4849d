// The two TIFF layouts. libtiff's RGBA raster holds each pixel as one 32-bit value; TIFFGetR and
// friends take it apart whatever the byte order.
#include "engine/images/TIFFGreyFormat.h"
#include "engine/images/TIFFRGBFormat.h"

#include <utility>

#include <tiffio.h>

#include "platform/imaging/Primitives.h"

namespace {

// Exactly one extra sample, and it is alpha; associated tells which kind.
bool oneAlphaSample(TIFF* file, bool* associated = nullptr) {
    std::uint16_t count = 0;
    std::uint16_t* kinds = nullptr;
    // libtiff hands back a pointer to its own array, which must not be freed here. The count is
    // tested before kinds[0] is read.
    if (TIFFGetField(file, TIFFTAG_EXTRASAMPLES, &count, &kinds) == 0 || count != 1 || kinds == nullptr)
        return false;
    if (associated != nullptr)
        *associated = kinds[0] == EXTRASAMPLE_ASSOCALPHA;
    return kinds[0] == EXTRASAMPLE_ASSOCALPHA || kinds[0] == EXTRASAMPLE_UNASSALPHA;
}

// An absent tag and a tag listing zero samples both count as none.
bool noExtraSamples(TIFF* file) {
    std::uint16_t count = 0;
    std::uint16_t* kinds = nullptr;
    return TIFFGetField(file, TIFFTAG_EXTRASAMPLES, &count, &kinds) == 0 || count == 0;
}

bool readShort(TIFF* file, ttag_t tag, std::uint16_t& value) {
    return TIFFGetField(file, tag, &value) != 0;
}

void copyRGBA(int width, int height, const std::uint32_t* raster, imaging::Image& pixels) {
    for (int y = 0; y < height; ++y) {
        // The index is widened before multiplying, so large pictures do not overflow int. Raster
        // rows are packed at exactly width pixels, while the target goes through row(y) because
        // its rows may be spaced differently.
        const std::uint32_t* in = raster + static_cast<std::size_t>(y) * width;
        std::uint8_t* out = pixels.row(y);
        for (int x = 0; x < width; ++x, out += 4) {
            out[0] = static_cast<std::uint8_t>(TIFFGetR(in[x]));
            out[1] = static_cast<std::uint8_t>(TIFFGetG(in[x]));
            out[2] = static_cast<std::uint8_t>(TIFFGetB(in[x]));
            out[3] = static_cast<std::uint8_t>(TIFFGetA(in[x]));
        }
    }
}

// Replaces the pixels by their first `channels` channels; false when memory runs out.
bool narrowTo(int channels, int width, int height, imaging::Image& pixels) {
    // The new buffer is filled before it replaces the old one, so when allocation fails the
    // caller's pixels are still whole.
    imaging::Image narrow = imaging::Image::allocate(width, height, channels);
    if (!narrow)
        return false;
    imaging::narrow(pixels.constView(), narrow.view());
    pixels = std::move(narrow);
    return true;
}

} // namespace

bool TIFFRGBFormat::accept(TIFF* file) {
    std::uint16_t samples = 0, photometric = 0;
    if (!readShort(file, TIFFTAG_SAMPLESPERPIXEL, samples) ||
        !readShort(file, TIFFTAG_PHOTOMETRIC, photometric) || photometric != PHOTOMETRIC_RGB)
        return false;
    // The sample count and the extra-sample tag must agree: four samples without a single declared
    // alpha are refused, not guessed to be RGBA.
    if (samples == 3 && noExtraSamples(file)) {
        noAlphaSample_ = true;
    } else if (samples == 4 && oneAlphaSample(file)) {
        noAlphaSample_ = false;
    } else {
        return false;
    }
    // Starts as four channels even without an alpha sample, because copyRows writes all four;
    // reduce then drops the fourth.
    colourType_ = 6;
    return true;
}

void TIFFRGBFormat::copyRows(int width, int height, const std::uint32_t* raster, imaging::Image& pixels) {
    copyRGBA(width, height, raster, pixels);
}

bool TIFFRGBFormat::reduce(int width, int height, imaging::Image& pixels) {
    // Without an alpha sample the fourth channel carries nothing, so the scan is skipped. With
    // one, a single pixel below 255 keeps all four channels.
    if (!noAlphaSample_ && !imaging::channelEquals(pixels.constView(), 3, 255))
        return false;
    if (!narrowTo(3, width, height, pixels))
        return false;
    // Set only after the narrowing worked, so the colour type matches the channels in the buffer
    // even when memory ran out.
    colourType_ = 2;
    return true;
}

bool TIFFGreyFormat::accept(TIFF* file) {
    std::uint16_t samples = 0, photometric = 0;
    if (!readShort(file, TIFFTAG_SAMPLESPERPIXEL, samples) ||
        !readShort(file, TIFFTAG_PHOTOMETRIC, photometric) ||
        (photometric != PHOTOMETRIC_MINISWHITE && photometric != PHOTOMETRIC_MINISBLACK))
        return false;
    // Type 0 leads to a one-channel buffer and type 4 to a four-channel one. The kind of alpha is
    // noted for the second, since only associated alpha makes rasterIsPremultiplied true for grey.
    if (samples == 1 && noExtraSamples(file))
        colourType_ = 0;
    else if (samples == 2 && oneAlphaSample(file, &associatedAlpha_))
        colourType_ = 4;
    else
        return false;
    return true;
}

// Grey with alpha stays in RGBA form, with the grey value repeated in the three colour channels.
// Plain grey takes the red channel alone, as all three are equal in the raster.
void TIFFGreyFormat::copyRows(int width, int height, const std::uint32_t* raster, imaging::Image& pixels) {
    if (colourType_ == 4) {
        copyRGBA(width, height, raster, pixels);
        return;
    }
    for (int y = 0; y < height; ++y) {
        const std::uint32_t* in = raster + static_cast<std::size_t>(y) * width;
        std::uint8_t* out = pixels.row(y);
        for (int x = 0; x < width; ++x)
            out[x] = static_cast<std::uint8_t>(TIFFGetR(in[x]));
    }
}

bool TIFFGreyFormat::reduce(int width, int height, imaging::Image& pixels) {
    // Plain grey is already one channel, so there is nothing to narrow and the answer is false.
    // Grey with alpha shrinks only if every alpha value is 255.
    if (colourType_ != 4 || !imaging::channelEquals(pixels.constView(), 3, 255))
        return false;
    if (!narrowTo(1, width, height, pixels))
        return false;
    colourType_ = 0;
    return true;
}
