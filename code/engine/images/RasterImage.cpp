/*
 * Decodes a picture into a reference-counted value and lets handles share it until one of them
 * changes it. Input is first spooled to a temporary file, because a PNG is read twice: once to
 * look for the chunk that marks it, once to decode. Operations that change the picture check their
 * arguments, then call makePrivate, then work on the bitmap; that order keeps other handles
 * unaffected. Calls that can fail in the bitmap layer go through translated, which converts its
 * thrown text and lets other exception types pass.
 */
#include "engine/images/RasterImage.h"

#include <cstring>
#include <string>

#include "engine/errors/ErrorDetail.h"
#include "engine/images/ImageExceptions.h"
#include "engine/streams/FileStreams.h"
#include "engine/streams/StreamDecorators.h"
#include "engine/streams/TempFile.h"

namespace {

// Runs f, turning the bitmap layer's failure text into RasterImageException.
template <class F> auto translated(F&& f) -> decltype(f()) {
    try {
        return f();
    } catch (const std::u16string& text) {
        throw RasterImageException(new StringErrorDetail(text));
    }
}

// skip is given a 32-bit count, so a long distance goes in pieces of at most 2^30: 2147483651
// bytes become 1073741824, 1073741824 and 3.
void skipAll(InputStream& stream, std::uint64_t count) {
    while (count > 0) {
        const auto piece = static_cast<std::uint32_t>(std::min<std::uint64_t>(count, 1u << 30));
        stream.skip(piece);
        count -= piece;
    }
}

std::uint32_t bigEndian(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1]) << 16 |
           static_cast<std::uint32_t>(p[2]) << 8 | p[3];
}

// True when the PNG holds an "msOG" chunk (before or at its end). A copy that ends before its
// "IEND" chunk throws UnexpectedEOFException.
bool hasLeaveAloneChunk(TempFile& file) {
    static const std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    TempFileInputStream in(file);
    NoEOFInputStream stream(&in);
    std::uint8_t header[8];
    stream.read(header, 8);
    // Data without the PNG signature counts as unmarked here; judging it is left to the decoder.
    if (std::memcmp(header, kSignature, 8) != 0)
        return false;
    for (;;) {
        stream.read(header, 8);
        const std::uint64_t length = bigEndian(header);
        const bool leaveAlone = std::memcmp(header + 4, "msOG", 4) == 0;
        // Skips the chunk's data and its 4-byte CRC. The sum is 64-bit, so a declared length of
        // 0xFFFFFFFF does not wrap to 3. Skipping comes before both returns, so a file cut off
        // inside its last chunk still throws.
        skipAll(stream, length + 4);
        if (leaveAlone)
            return true;
        if (std::memcmp(header + 4, "IEND", 4) == 0)
            return false;
    }
}

} // namespace

RasterImage::RasterImage(InputStream& stream, std::uint32_t size, int format, bool keepMetadata) {
    decode(stream, true, size, format, keepMetadata);
}

RasterImage::RasterImage(InputStream& stream, int format, bool keepMetadata) {
    decode(stream, false, 0, format, keepMetadata);
}

void RasterImage::decode(InputStream& stream, bool limited, std::uint32_t size, int format,
                         bool keepMetadata) {
    // The unique_ptr owns the value until decoding has succeeded: if a constructor throws, the
    // destructor does not run and nothing else would free it.
    std::unique_ptr<InternalImage> value(new InternalImage());
    TempFile copy;
    {
        TempFileOutputStream out(copy);
        if (limited) {
            LimitedInputStream part(&stream, size);
            copyStream(part, out);
        } else {
            copyStream(stream, out);
        }
        out.close();
    }
    if (format == FastImage::kSourcePNG)
        value->leftAsIs = hasLeaveAloneChunk(copy);
    TempFileInputStream in(copy);
    value->image = translated([&] { return std::make_unique<FastImage>(in, format, keepMetadata); });
    value_ = value.release();
    value_->addReference();
}

RasterImage::RasterImage(const RasterImage& other) {
    // A shareable value only gains a reference; no pixels are copied until makePrivate.
    if (other.value_->isShareable()) {
        value_ = other.value_;
    } else {
        std::unique_ptr<InternalImage> copy(new InternalImage());
        copy->image = translated([&] { return other.value_->image->clone(); });
        value_ = copy.release();
    }
    value_->addReference();
}

RasterImage& RasterImage::operator=(const RasterImage& other) {
    if (this != &other) {
        // Copy and swap: a failing copy leaves this handle untouched, and the old value loses its
        // reference when the temporary ends.
        RasterImage copy(other);
        std::swap(value_, copy.value_);
    }
    return *this;
}

RasterImage::~RasterImage() {
    if (value_ != nullptr)
        value_->removeReference();
}

void RasterImage::makePrivate() {
    if (!value_->isShared())
        return;
    std::unique_ptr<InternalImage> copy(new InternalImage());
    // The clone is made before the shared value is let go, so a failure here changes nothing.
    // Other handles still hold the old value, so removeReference cannot delete it.
    copy->image = translated([&] { return value_->image->clone(); });
    value_->removeReference();
    value_ = copy.release();
    value_->addReference();
}

const FastImage& RasterImage::bitmap() const {
    // Works on the shared value without makePrivate, so the pixels decoded here serve every handle
    // that shares it.
    translated([&] { value_->image->decodeDeferredPixels(); });
    return *value_->image;
}

void RasterImage::setJPEGQuality(int level) {
    makePrivate();
    value_->image->setJPEGQualityLevel(level);
}

bool RasterImage::quantizeToPalette() {
    makePrivate();
    return translated([&] { return value_->image->quantizeToPalette(); });
}

void RasterImage::crop(int x, int y, int width, int height) {
    if (width <= 0 || height <= 0)
        throw RasterImageException(new StringErrorDetail(u"Crop attempted with width or height <= 0"));
    // 64-bit sums: x + width must not wrap past the check.
    if (x < 0 || y < 0 || static_cast<std::int64_t>(x) + width > getWidth() ||
        static_cast<std::int64_t>(y) + height > getHeight())
        throw RasterImageException(new StringErrorDetail(u"Out-of-bounds crop attempted"));
    // Reached only with a rectangle inside the picture, so a refused crop never costs a clone. A
    // rectangle ending exactly at the edge passes: x 60 with width 40 fits a width of 100.
    makePrivate();
    translated([&] { value_->image->crop(x, y, width, height); });
}

void RasterImage::resample(int width, int height) {
    if (width <= 0 || height <= 0)
        throw RasterImageException(new StringErrorDetail(u"Resample attempted with width or height <= 0"));
    makePrivate();
    translated([&] { value_->image->resample(width, height); });
}

void RasterImage::save(trmaengine::OutputStream& stream, int format) {
    translated([&] { value_->image->save(stream, format); });
}
