// FastImage's JPEG, TIFF and BMP glue: the codecs do the byte-level work.
#include "engine/images/FastImage.h"

#include <cstring>
#include <string>

#include "engine/images/BMPReader.h"
#include "engine/images/JPEGCodec.h"
#include "engine/images/JPEGMetadata.h"
#include "engine/images/TRMTIFFCodec.h"
#include "engine/streams/FileStreams.h"
#include "engine/streams/InputStream.h"
#include "engine/streams/StreamDecorators.h"
#include "engine/streams/TempFile.h"
#include "platform/imaging/Primitives.h"

void FastImage::decodeJPEG(InputStream& stream) {
    if (keepMetadata_) {
        const std::uint32_t position = stream.tell();
        auto metadata = std::make_shared<JPEGMetadata>();
        metadata->read(stream);
        metadata_ = std::move(metadata);
        stream.seek(static_cast<std::int32_t>(position), 0);
    }
    DecodedJPEG decoded;
    JPEGCodec::decode(stream, decoded, kMaxPixels);
    width_ = decoded.width;
    height_ = decoded.height;
    bitDepth_ = 8;
    colourType_ = decoded.colourType;
    takePixels(std::move(decoded.pixels));
    profile_ = std::move(decoded.profile);
    tag_ = std::move(decoded.tag);
    keptSegments_ = std::move(decoded.keptSegments);
    extraSegments_ = std::move(decoded.extraSegments);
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
