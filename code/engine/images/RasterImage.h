// Handle on a decoded picture shared copy-on-write between handles: the first change through a
// handle whose value is shared makes it a private clone. Every failure of the bitmap layer leaves
// as RasterImageException whose detail is the layer's text; CMYKJpegNotSupportedException and
// FatalImageException pass unchanged, and so do stream failures. A failed change leaves the
// picture as it was.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/images/FastImage.h"
#include "engine/images/RCObject.h"

class InputStream;
namespace trmaengine {
class OutputStream;
}

class RasterImage {
public:
    // Decodes `size` bytes of the stream (format as FastImage's source formats).
    RasterImage(InputStream& stream, std::uint32_t size, int format, bool keepMetadata);
    // Decodes the stream to its end.
    RasterImage(InputStream& stream, int format, bool keepMetadata);
    RasterImage(const RasterImage& other);
    RasterImage& operator=(const RasterImage& other);
    virtual ~RasterImage();

    int getWidth() const { return value_->image->getWidth(); }
    int getHeight() const { return value_->image->getHeight(); }
    // A PNG marked to be left alone (an "msOG" chunk).
    bool isLeftAsIs() const { return value_->leftAsIs; }
    bool hasTransparency() const { return value_->image->hasTransparency(); }
    std::uint32_t getDataSize() const { return value_->image->getDataSize(); }
    // The picture tag, changed in place (shared with the other handles).
    ImageTagData& getMetadata() { return value_->image->getMetadata(); }

    void setJPEGQuality(int level);
    bool quantizeToPalette();
    void crop(int x, int y, int width, int height);
    void resample(int width, int height);
    void save(trmaengine::OutputStream& stream, int format);

    // The bitmap itself, read-only (for callers that inspect pixels), its pixels decoded.
    const FastImage& bitmap() const;

private:
    struct InternalImage : RCObject {
        std::unique_ptr<FastImage> image;
        bool leftAsIs = false;
    };

    void decode(InputStream& stream, bool limited, std::uint32_t size, int format, bool keepMetadata);
    void makePrivate();

    InternalImage* value_ = nullptr;
};
