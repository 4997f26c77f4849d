/*
 * Copies the metafile into a temporary file and has the EMF or WMF reader parse the copy at once,
 * so a malformed file fails in the constructor. Rendering then asks the reader to extract the
 * bitmap into a second file, loads that as an image and crops it to the reader's result rectangle.
 */
#include "engine/metafile/Metafile.h"

#include "engine/images/RasterImage.h"
#include "engine/metafile/EMFReader.h"
#include "engine/metafile/WMFReader.h"
#include "engine/streams/StreamDecorators.h"

namespace {
constexpr int kFormatBMP = 4;
}

Metafile::Metafile(InputStream& stream, bool isEMF, std::int32_t size) : file_(std::make_shared<TempFile>()) {
    {
        TempFileOutputStream out(*file_);
        // A size of zero or less copies nothing.
        LimitedInputStream limited(&stream, size > 0 ? static_cast<std::uint32_t>(size) : 0);
        copyStream(limited, out);
        out.close();
    }
    stream_ = std::make_unique<TempFileInputStream>(*file_);
    if (isEMF)
        reader_ = std::make_unique<EMFReader>(*stream_);
    else
        reader_ = std::make_unique<WMFReader>(*stream_);
}

Metafile::~Metafile() = default;

RasterImage* Metafile::renderToRasterImage() {
    if (!reader_->extractBitmap())
        return nullptr;
    try {
        TempFileInputStream in(*reader_->getBitmapFile());
        auto picture = std::make_unique<RasterImage>(in, kFormatBMP, false);
        QVIntRectangle r = reader_->getResultRectangle();
        // Bounds that are one to three units too wide come from inclusive device bounds.
        const std::int64_t over = std::int64_t(r.right) - picture->getWidth();
        // With a picture 100 wide, a right edge of 101 to 103 is pulled back to 100; 104 is left
        // alone and fails the size check below.
        if (r.left == 0 && r.top == 0 && over >= 1 && over <= 3)
            r.right = picture->getWidth();
        if (r.width() > picture->getWidth() || r.height() > picture->getHeight())
            return nullptr;
        picture->crop(r.left, r.top, static_cast<int>(r.width()), static_cast<int>(r.height()));
        // Ownership passes to the caller only here, so the picture is freed if the crop throws.
        return picture.release();
    } catch (const Exception&) {
        return nullptr;
    }
}
