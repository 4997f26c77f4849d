/*
 * Holds a decoded picture in one of three forms (an undecoded JPEG with a window, a pixel buffer,
 * or palette indices) and converts between them as operations need. The constructor picks the
 * decoder; crop works on whichever form is present, while resample turns palettes and colour keys
 * into real channels first. Changes build a new buffer and install it through takePixels, so
 * clones can share the old one. Allocation failures inside the guarded blocks leave as the fixed
 * out-of-memory text.
 */
#include "engine/images/FastImage.h"

#include <cmath>
#include <cstring>
#include <new>
#include <string>

#include "engine/errors/ErrorDetail.h"
#include "engine/images/ImageExceptions.h"
#include "engine/images/JPEGMetadata.h"
#include "platform/imaging/Primitives.h"

namespace {

const std::u16string kOutOfMemory = u"Out of memory";

// 256 entries (red, green, blue, alpha); indices past the palette read as opaque black.
std::vector<std::uint8_t> fullPalette(const std::vector<std::uint8_t>& palette) {
    // Always 1024 bytes, so any 8-bit index can be looked up without a range check. A palette of
    // 16 entries fills the first 64 bytes and the rest stays opaque black.
    std::vector<std::uint8_t> lut(256 * 4, 0);
    for (std::size_t i = 0; i < 256; ++i)
        lut[i * 4 + 3] = 255;
    std::memcpy(lut.data(), palette.data(), std::min<std::size_t>(palette.size(), lut.size()));
    return lut;
}

} // namespace

int memoryChannels(int colourType) {
    switch (colourType) {
    case FastImage::kGrey:
        return 1;
    case FastImage::kRGB:
        return 3;
    // Grey with alpha takes four channels in memory, so its alpha sits at index 3 just as in RGBA;
    // getDataSize counts it as two.
    case FastImage::kGreyAlpha:
    case FastImage::kRGBA:
    case FastImage::kCMYK:
        return 4;
    default:
        return 0;
    }
}

FastImage::FastImage(InputStream& stream, int sourceFormat, bool keepMetadata) : keepMetadata_(keepMetadata) {
    try {
        switch (sourceFormat) {
        case kSourcePNG:
            decodePNG(stream);
            break;
        case kSourceJPEG:
            decodeJPEG(stream);
            break;
        case kSourceTIFF:
            decodeTIFF(stream);
            break;
        case kSourceBMP:
        case kSourceBMPWithAlpha:
            decodeBMP(stream, sourceFormat == kSourceBMPWithAlpha);
            break;
        default:
            break;
        }
    } catch (const std::bad_alloc&) {
        throw kOutOfMemory;
    }
}

FastImage::~FastImage() = default;

imaging::Image FastImage::allocatePixels(int colourType, int width, int height) {
    imaging::Image image = imaging::Image::allocate(width, height, memoryChannels(colourType));
    if (!image)
        throw kOutOfMemory;
    return image;
}

// Installs a finished buffer and its stride only. Size and colour type are left to the caller, who
// sets them afterwards so that a failure here leaves the old picture consistent.
void FastImage::takePixels(imaging::Image pixels) {
    try {
        pixels_ = std::make_shared<const imaging::Image>(std::move(pixels));
    } catch (const std::bad_alloc&) {
        throw kOutOfMemory;
    }
    stride_ = pixels_->stride();
}

const std::uint8_t* FastImage::getColourProfile() const {
    return profile_ && !profile_->empty() ? profile_->data() : nullptr;
}

std::int32_t FastImage::getColourProfileLength() const {
    return profile_ ? static_cast<std::int32_t>(profile_->size()) : 0;
}

void FastImage::dropOpaqueAlpha() {
    if ((colourType_ != kRGBA && colourType_ != kGreyAlpha) || !pixels_)
        return;
    // A single pixel with another alpha value keeps the channel.
    if (!imaging::channelEquals(pixels_->constView(), 3, 255))
        return;
    const int type = colourType_ == kRGBA ? kRGB : kGrey;
    imaging::Image narrow = allocatePixels(type, width_, height_);
    imaging::narrow(pixels_->constView(), narrow.view());
    takePixels(std::move(narrow));
    colourType_ = type;
}

void FastImage::crop(int x, int y, int width, int height) {
    try {
        if (deferred_) {
            imaging::Rect& window = deferred_->window;
            // x and y are relative to the current window, so crops add up: a window at (10, 20)
            // cropped at (5, 7) moves to (15, 27).
            window = {window.x + x, window.y + y, width, height};
        } else if (pixels_) {
            imaging::Image cropped = allocatePixels(colourType_, width, height);
            imaging::copy(pixels_->constView().sub({x, y, width, height}), cropped.view());
            takePixels(std::move(cropped));
        } else {
            // Indices are one byte per pixel, so the new rows are packed without gaps and the
            // stride becomes the new width.
            std::vector<std::uint8_t> cropped(static_cast<std::size_t>(width) *
                                              static_cast<std::size_t>(height));
            for (int r = 0; r < height; ++r)
                std::memcpy(cropped.data() + static_cast<std::size_t>(r) * width,
                            indices_.data() + static_cast<std::size_t>(y + r) * stride_ + x,
                            static_cast<std::size_t>(width));
            indices_ = std::move(cropped);
            stride_ = width;
        }
    } catch (const std::bad_alloc&) {
        throw kOutOfMemory;
    }
    width_ = width;
    height_ = height;
}

void FastImage::expandPalette() {
    if (colourType_ != kPalette)
        return;
    const int type = paletteHasAlpha_ ? kRGBA : kRGB;
    imaging::Image pixels = allocatePixels(type, width_, height_);
    // The looked-up table, not palette_ itself, is indexed below, since indices may reach past the
    // palette.
    const std::vector<std::uint8_t> lut = fullPalette(palette_);
    const int channels = memoryChannels(type);
    for (int y = 0; y < height_; ++y) {
        const std::uint8_t* in = indices_.data() + static_cast<std::size_t>(y) * stride_;
        std::uint8_t* out = pixels.row(y);
        if (channels == 4) {
            for (int x = 0; x < width_; ++x, out += 4)
                std::memcpy(out, &lut[in[x] * 4u], 4);
        } else {
            for (int x = 0; x < width_; ++x, out += 3)
                std::memcpy(out, &lut[in[x] * 4u], 3);
        }
    }
    takePixels(std::move(pixels));
    colourType_ = type;
    // The looked-up channels are whole bytes, whatever depth the indices had.
    bitDepth_ = 8;
    palette_.clear();
    palette_.shrink_to_fit();
    indices_.clear();
    indices_.shrink_to_fit();
    // The colour type now carries the transparency: hasTransparency still answers true for RGBA.
    paletteHasAlpha_ = false;
}

void FastImage::colourKeyToAlpha() {
    if (!hasColourKey_)
        return;
    if ((colourType_ == kRGB || colourType_ == kGrey) && pixels_) {
        const int type = colourType_ == kRGB ? kRGBA : kGreyAlpha;
        imaging::Image pixels = allocatePixels(type, width_, height_);
        // Everything starts opaque; the loop then overwrites the alpha channel from the mask.
        imaging::widen(pixels_->constView(), pixels.view(), 255);
        // Alpha 0 where the pixel is the key colour, one row at a time.
        imaging::Image mask = allocatePixels(kGrey, width_, 1);
        // The key holds red, green, blue, then grey, so a grey picture uses the fourth byte.
        const std::uint8_t* key = colourType_ == kRGB ? colourKey_ : colourKey_ + 3;
        for (int y = 0; y < height_; ++y) {
            const imaging::Rect row{0, y, width_, 1};
            // Compares the old pixels, which stay in place until takePixels; the one-row mask is
            // reused for each row.
            imaging::compareConstant(pixels_->constView().sub(row), key, imaging::Compare::notEqual,
                                     mask.view());
            imaging::setChannel(mask.constView(), pixels.view().sub(row), 3);
        }
        takePixels(std::move(pixels));
        colourType_ = type;
    }
    hasColourKey_ = false;
}

// Searches upwards from newSize / oldSize for a factor that survives floating-point rounding. 50
// from 100 gives 0.5 at once. For 1 from 49, 1.0 / 49 * 49 comes out just below 1 and truncates to
// 0, so the next step is taken: the product is then about 1.0000001 and truncates to 1.
double FastImage::computeScaleFactor(int newSize, int oldSize) {
    if (newSize > 0 && oldSize > 0) {
        const double n = newSize, o = oldSize;
        const double lo = n / o;
        const double step = ((n + 1) / o - n / o) / 10000000.0;
        for (int i = 0; i < 10000000; ++i) {
            const double f = lo + step * i;
            const double m = std::trunc(f * o);
            // The second condition keeps the source extent that the result needs within the old
            // size.
            if (m == n && m / f <= o)
                return f;
        }
    }
    // Also reached at once when either size is zero or negative.
    throw FatalImageException(new StringErrorDetail(u"Scale factor calculation failed"));
}

void FastImage::resample(int width, int height) {
    // Factors first: a failed search must leave the picture as it was.
    const double fx = computeScaleFactor(width, width_);
    const double fy = computeScaleFactor(height, height_);
    if (deferred_ && resampleDeferredJPEG(width, height, fx, fy))
        return;
    // The order matters: pixels have to exist before they can be converted, and averaging palette
    // indices would give unrelated colours. The colour key becomes alpha beforehand because
    // blended pixels no longer match the key.
    decodeDeferredPixels();
    expandPalette();
    colourKeyToAlpha();
    imaging::Image pixels = allocatePixels(colourType_, width, height);
    const imaging::Status status = imaging::resizeSuper(pixels_->constView(), pixels.view(), fx, fy);
    if (status == imaging::Status::outOfMemory)
        throw kOutOfMemory;
    if (status != imaging::Status::ok)
        throw std::u16string(u"Resample failed");
    // Averaging yields in-between greys that a lower depth could not express.
    if (memoryChannels(colourType_) == 1)
        bitDepth_ = 8;
    takePixels(std::move(pixels));
    width_ = width;
    height_ = height;
}

bool FastImage::hasTransparency() const {
    // Bit 4 is set in the types with alpha, 4 and 6, and not in CMYK's 8.
    return (colourType_ & 4) != 0 || paletteHasAlpha_ || hasColourKey_;
}

std::uint32_t FastImage::getDataSize() const {
    int channels = 0;
    switch (colourType_) {
    case kGrey:
    case kPalette:
        channels = 1;
        break;
    case kRGB:
        channels = 3;
        break;
    case kGreyAlpha:
        channels = 2;
        break;
    case kRGBA:
    case kCMYK:
        channels = 4;
        break;
    default:
        break;
    }
    const std::uint64_t bitsPerPixel = static_cast<std::uint64_t>(bitDepth_) * channels;
    // Each row is rounded up to whole bytes: a 1-bit palette picture 10 wide takes (10 + 7) / 8 =
    // 2 bytes a row.
    const std::uint64_t rowBytes = (bitsPerPixel * static_cast<std::uint64_t>(width_) + 7) / 8;
    return static_cast<std::uint32_t>(rowBytes * static_cast<std::uint64_t>(height_));
}

void FastImage::save(trmaengine::OutputStream& stream, int format) {
    try {
        // Other format values write nothing, so they do not trigger the decoding either.
        if (format == kSavePNG || format == kSaveJPEG)
            decodeDeferredPixels();
        if (format == kSavePNG)
            savePNG(stream);
        else if (format == kSaveJPEG)
            saveJPEG(stream);
    } catch (const std::bad_alloc&) {
        throw kOutOfMemory;
    }
}

std::unique_ptr<FastImage> FastImage::clone() const {
    std::unique_ptr<FastImage> copy(new FastImage());
    try {
        copy->width_ = width_;
        copy->height_ = height_;
        copy->bitDepth_ = bitDepth_;
        copy->stride_ = stride_;
        copy->colourType_ = colourType_;
        copy->qualityLevel_ = qualityLevel_;
        // Copies the window but shares the JPEG's bytes, so the clone can be cropped on its own
        // before either one is decoded.
        copy->deferred_ = deferred_;
        // Pixels and palette indices are alternatives. A still undecoded JPEG takes the second
        // branch.
        if (pixels_) {
            copy->pixels_ = pixels_;
            copy->hasColourKey_ = hasColourKey_;
            std::memcpy(copy->colourKey_, colourKey_, sizeof colourKey_);
        } else {
            copy->palette_ = palette_;
            copy->indices_ = indices_;
            copy->paletteHasAlpha_ = paletteHasAlpha_;
        }
        // The profile is never changed in place, so sharing it is as good as a copy.
        copy->profile_ = profile_;
        copy->tag_ = tag_;
        copy->extraSegments_ = extraSegments_;
        // Kept segments and metadata follow only when this picture keeps them; the tag and extra
        // segments above are copied regardless.
        if (keepMetadata_) {
            copy->keepMetadata_ = true;
            copy->keptSegments_ = keptSegments_;
            copy->metadata_ = metadata_;
        }
    } catch (const std::bad_alloc&) {
        throw kOutOfMemory;
    }
    return copy;
}
