// FastImage's JPEG, TIFF and BMP glue: the codecs do the byte-level work.
#include "engine/images/FastImage.h"

#include <cstring>
#include <string>

#include "engine/images/BMPReader.h"
#include "engine/images/JPEGCodec.h"
#include "engine/images/JPEGMetadata.h"
#include "engine/images/MetadataBudget.h"
#include "engine/images/TRMTIFFCodec.h"
#include "engine/streams/FileStreams.h"
#include "engine/streams/InputStream.h"
#include "engine/streams/MemoryInputStream.h"
#include "engine/streams/MemoryOutputStream.h"
#include "engine/streams/StreamDecorators.h"
#include "engine/streams/TempFile.h"
#include "platform/imaging/Primitives.h"

namespace {

MemoryInputStream streamOver(const std::string& bytes) {
    return MemoryInputStream(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
}

// Whether the part [start, start + length) of a picture's side of `total` pixels, resampled to
// `target` pixels, may be decoded at 1 / scale. The part must start on the grid of the scale and
// end on it or at the picture's edge, so that the scaled pixels cover it exactly. And the scaled
// pixels must map one to one onto the target, or each target pixel must average at least one and a
// half of them: at fewer, the averages of whole scaled pixels stand for parts of them and the
// result strays from the area average of the whole picture.
bool decodableAt(int start, int length, int total, int target, int scale) {
    const std::int64_t scaled = static_cast<std::int64_t>(target) * scale;
    return start % scale == 0 && ((start + length) % scale == 0 || start + length == total) &&
           (length == scaled || 2 * static_cast<std::int64_t>(length) >= 3 * scaled);
}

} // namespace

void FastImage::decodeJPEG(InputStream& stream) {
    std::shared_ptr<const std::string> bytes;
    {
        MemoryOutputStream copy;
        copyStream(stream, copy);
        bytes = std::make_shared<const std::string>(copy.take());
    }
    MetadataBudget budget;
    JPEGCodec::countMetadata(reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size(), budget);
    if (budget.exceeded())
        throw budget.refusal();
    if (keepMetadata_) {
        MemoryInputStream in = streamOver(*bytes);
        auto metadata = std::make_shared<JPEGMetadata>();
        metadata->read(in);
        metadata_ = std::move(metadata);
    }
    JPEGHeader header;
    MemoryInputStream in = streamOver(*bytes);
    JPEGCodec::readHeader(in, header, kMaxPixels);
    width_ = header.width;
    height_ = header.height;
    bitDepth_ = 8;
    colourType_ = header.colourType;
    profile_ = std::move(header.profile);
    tag_ = std::move(header.tag);
    keptSegments_ = std::move(header.keptSegments);
    extraSegments_ = std::move(header.extraSegments);
    deferred_ = DeferredJPEG{std::move(bytes), width_, height_, {0, 0, width_, height_}};
}

imaging::Image FastImage::decodeDeferredJPEG(int scale) const {
    MemoryInputStream in = streamOver(*deferred_->bytes);
    return JPEGCodec::decodePixels(in, deferred_->width, deferred_->height, colourType_, scale);
}

void FastImage::decodeDeferredPixels() {
    if (!deferred_)
        return;
    imaging::Image whole = decodeDeferredJPEG(1);
    const imaging::Rect& window = deferred_->window;
    if (window.width == whole.width() && window.height == whole.height()) {
        takePixels(std::move(whole));
    } else {
        imaging::Image part = allocatePixels(colourType_, window.width, window.height);
        imaging::copy(whole.constView().sub(window), part.view());
        takePixels(std::move(part));
    }
    deferred_.reset();
}

bool FastImage::resampleDeferredJPEG(int width, int height, double xFactor, double yFactor) {
    // Grey and CMYK JPEGs are mostly scanned pages and print artwork, whose text the partly covered
    // scaled pixels would blur: only colour pictures (photographs) are decoded at a scale.
    if (colourType_ != kRGB)
        return false;
    const imaging::Rect& window = deferred_->window;
    int scale = 8;
    while (scale > 1 && !(decodableAt(window.x, window.width, deferred_->width, width, scale) &&
                          decodableAt(window.y, window.height, deferred_->height, height, scale)))
        scale /= 2;
    if (scale == 1)
        return false;
    const imaging::Image scaled = decodeDeferredJPEG(scale);
    // The window in scaled pixels; the last row and column may stand for fewer source pixels,
    // which the factors (those of the full picture, times the scale) leave out.
    const int x = window.x / scale, y = window.y / scale;
    const imaging::Rect part{x, y, std::min((window.x + window.width + scale - 1) / scale, scaled.width()) - x,
                             std::min((window.y + window.height + scale - 1) / scale, scaled.height()) - y};
    imaging::Image pixels = allocatePixels(colourType_, width, height);
    const imaging::Status status =
        imaging::resizeSuper(scaled.constView().sub(part), pixels.view(), xFactor * scale, yFactor * scale);
    if (status == imaging::Status::outOfMemory)
        throw std::u16string(u"Out of memory");
    if (status != imaging::Status::ok)
        throw std::u16string(u"Resample failed");
    takePixels(std::move(pixels));
    deferred_.reset();
    width_ = width;
    height_ = height;
    return true;
}

void FastImage::decodeTIFF(InputStream& stream) {
    TRMTIFFCodec codec;
    imaging::Image pixels = codec.read(stream, kMaxPixels);
    if (!pixels)
        throw std::u16string(u"TIFF read failed");
    width_ = codec.getWidth();
    height_ = codec.getHeight();
    bitDepth_ = 8;
    colourType_ = codec.getColourType();
    takePixels(std::move(pixels));
    profile_ = codec.getColourProfile();
}

void FastImage::decodeBMP(InputStream& stream, bool alphaWanted) {
    BMPReader reader(stream, alphaWanted);
    if (!reader.readHeader())
        throw std::u16string(u"Not a BMP file");
    const int width = reader.getWidth(), height = reader.getHeight();
    if (static_cast<std::int64_t>(width) * height > kMaxPixels)
        throw std::u16string(u"Picture too large");
    width_ = width;
    height_ = height;
    hasColourKey_ = false;
    const int bits = reader.getBitsPerPixel();
    // File rows run bottom-up unless the header's height is negative.
    auto target = [&](int fileRow) { return reader.isTopDown() ? fileRow : height - 1 - fileRow; };

    if (bits == 24 || bits == 32) {
        colourType_ = bits == 24 ? kRGB : kRGBA;
        bitDepth_ = 8;
        takePixels(allocatePixels(colourType_, width, height));
        for (int r = 0; r < height; ++r)
            reader.readRow(pixels_->row(target(r)));
        static const int kSwap[4] = {2, 1, 0, 3};
        imaging::swapChannels(pixels_->view(), kSwap);
        return;
    }

    colourType_ = kPalette;
    bitDepth_ = bits;
    stride_ = width;
    const int paletteSize = reader.getPaletteSize();
    palette_.resize(static_cast<std::size_t>(paletteSize) * 4);
    for (int i = 0; i < paletteSize; ++i) {
        const std::uint32_t e = reader.getPalette()[static_cast<std::size_t>(i)];
        palette_[i * 4 + 0] = static_cast<std::uint8_t>(e);
        palette_[i * 4 + 1] = static_cast<std::uint8_t>(e >> 8);
        palette_[i * 4 + 2] = static_cast<std::uint8_t>(e >> 16);
        palette_[i * 4 + 3] = 0;
    }
    paletteHasAlpha_ = false;
    indices_.resize(static_cast<std::size_t>(width) * height);
    std::vector<std::uint8_t> fileRow(reader.rowBytes());
    for (int r = 0; r < height; ++r) {
        reader.readRow(fileRow.data());
        std::uint8_t* out = indices_.data() + static_cast<std::size_t>(target(r)) * width;
        std::uint8_t highest = 0;
        for (int x = 0; x < width; ++x) {
            std::uint8_t index;
            if (bits == 1)
                index = (fileRow[x >> 3] >> (7 - (x & 7))) & 1;
            else if (bits == 4)
                index = (fileRow[x >> 1] >> ((x & 1) ? 0 : 4)) & 0x0F;
            else
                index = fileRow[x];
            out[x] = index;
            highest = std::max(highest, index);
        }
        // An index past the palette names no colour: refuse rather than invent one.
        if (highest >= paletteSize)
            throw std::u16string(u"Not a BMP file");
    }
}

void FastImage::saveJPEG(trmaengine::OutputStream& stream) {
    if (hasTransparency())
        throw std::u16string(u"Can't write JPEGs with transparency information");
    expandPalette();
    JPEGCodec codec(extraSegments_, keptSegments_, &tag_);
    if (!metadata_) {
        output_ = &stream;
        try {
            codec.encode(*this);
        } catch (...) {
            output_ = nullptr;
            throw;
        }
        output_ = nullptr;
        return;
    }
    TempFile encoded;
    {
        TempFileOutputStream out(encoded);
        output_ = &out;
        try {
            codec.encode(*this);
        } catch (...) {
            output_ = nullptr;
            throw;
        }
        output_ = nullptr;
        out.close();
    }
    metadata_->write(encoded);
    TempFileInputStream in(encoded);
    copyStream(in, stream);
}
