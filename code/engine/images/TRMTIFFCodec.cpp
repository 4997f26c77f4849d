// Only this file and TIFFFormats.cpp include libtiff.
#include "engine/images/TRMTIFFCodec.h"

#include <cstdarg>
#include <string>

#include <tiffio.h>

#include "engine/images/TIFFGreyFormat.h"
#include "engine/images/TIFFRGBFormat.h"
#include "engine/streams/FileStreams.h"
#include "engine/streams/StreamDecorators.h"
#include "engine/streams/TempFile.h"
#include "platform/os/Files.h"

namespace {

// Per-file handlers: nothing goes to stderr, and every error is counted.
int onError(TIFF*, void* userData, const char*, const char*, va_list) {
    // userData is the errors field of the TiffFile being read, so counts of different files never
    // mix.
    ++*static_cast<int*>(userData);
    return 1;
}

int onWarning(TIFF*, void*, const char*, const char*, va_list) {
    return 1;
}

struct TiffFile {
    TIFF* tif = nullptr;
    int errors = 0;
    // Closes the handle on every way out of read, early returns and exceptions included. In read
    // the TiffFile is declared after the temporary file, so it closes before that file's object is
    // destroyed.
    ~TiffFile() {
        if (tif != nullptr)
            TIFFClose(tif);
    }
};

// libtiff's own allocations for one strip or tile stay below this.
constexpr tmsize_t kMaxSingleAllocation = tmsize_t(1) << 30;

} // namespace

TRMTIFFCodec::TRMTIFFCodec() = default;
TRMTIFFCodec::~TRMTIFFCodec() = default;

imaging::Image TRMTIFFCodec::read(InputStream& stream, std::int64_t maxPixels) {
    // libtiff opens the picture by path, so the stream is copied to a temporary file; the inner
    // block closes the output before the file is opened for reading.
    TempFile copy;
    {
        TempFileOutputStream out(copy);
        copyStream(stream, out);
        out.close();
    }

    TiffFile file;
    {
        TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
        if (options == nullptr)
            return {};
        TIFFOpenOptionsSetErrorHandlerExtR(options, onError, &file.errors);
        TIFFOpenOptionsSetWarningHandlerExtR(options, onWarning, nullptr);
        TIFFOpenOptionsSetMaxSingleMemAlloc(options, kMaxSingleAllocation);
        file.tif = TIFFOpenExt(os::nativePath(copy.getPath()).c_str(), "r", options);
        // The options are needed only during the open call; the handle keeps its own copy of the
        // handlers and the limit.
        TIFFOpenOptionsFree(options);
    }
    if (file.tif == nullptr)
        return {};

    char message[1024];
    // Rules out files the RGBA interface cannot convert, before a layout is chosen.
    if (TIFFRGBAImageOK(file.tif, message) == 0)
        return {};
    std::shared_ptr<ITIFFSupportedFormat> format = std::make_shared<TIFFRGBFormat>();
    // RGB is tried first, then grey; a file that neither accepts, such as a palette or CMYK one,
    // gives the empty buffer.
    if (!format->accept(file.tif)) {
        format = std::make_shared<TIFFGreyFormat>();
        if (!format->accept(file.tif))
            return {};
    }
    format_ = format;

    std::uint32_t profileLength = 0;
    void* profile = nullptr;
    if (TIFFGetField(file.tif, TIFFTAG_ICCPROFILE, &profileLength, &profile) != 0 && profile != nullptr &&
        profileLength > 0) {
        // The profile bytes belong to libtiff and vanish when the file is closed, so they are
        // copied.
        const auto* bytes = static_cast<const std::uint8_t*>(profile);
        profile_ = std::make_shared<const std::vector<std::uint8_t>>(bytes, bytes + profileLength);
    }

    std::uint32_t width = 0, height = 0;
    if (TIFFGetField(file.tif, TIFFTAG_IMAGEWIDTH, &width) == 0 ||
        TIFFGetField(file.tif, TIFFTAG_IMAGELENGTH, &height) == 0 || width == 0 || height == 0)
        return {};
    if (static_cast<std::int64_t>(width) * height > maxPixels)
        throw std::u16string(u"Picture too large");
    // The raster is asked for in the file's own orientation, so libtiff flips nothing and the rows
    // keep their stored order. A file without the tag counts as top-left.
    std::uint16_t orientation = ORIENTATION_TOPLEFT;
    if (TIFFGetField(file.tif, TIFFTAG_ORIENTATION, &orientation) == 0)
        orientation = ORIENTATION_TOPLEFT;

    std::vector<std::uint32_t> raster(static_cast<std::size_t>(width) * height);
    // Stop at the first damaged strip or tile: a picture with rows libtiff could not decode is
    // not a picture we may write back.
    file.errors = 0;
    // The error count was reset just before, so complaints about tags made earlier do not refuse
    // the picture; an error during this call does, even if the call reports success.
    if (TIFFReadRGBAImageOriented(file.tif, width, height, raster.data(), orientation, 1) == 0 ||
        file.errors != 0)
        return {};

    const int w = static_cast<int>(width), h = static_cast<int>(height);
    // Must match what copyRows writes: one byte per pixel for plain grey, four for everything
    // else. The type is read before reduce, which may change it.
    const int channels = format->colourType() == 0 ? 1 : 4;
    imaging::Image pixels = imaging::Image::allocate(w, h, channels);
    if (!pixels)
        throw std::u16string(u"Out of memory");
    format->copyRows(w, h, raster.data(), pixels);
    // When reduce succeeds the alpha channel is gone and was 255 throughout or absent, so there is
    // nothing to undo.
    if (!format->reduce(w, h, pixels) && format->rasterIsPremultiplied()) {
        // Undo the premultiplication where there is something to undo.
        const bool grey = format->colourType() == 4;
        for (int y = 0; y < h; ++y) {
            std::uint8_t* p = pixels.row(y);
            for (int x = 0; x < w; ++x, p += 4) {
                // Fully transparent pixels are skipped: dividing by their alpha is impossible and
                // their colour cannot be recovered.
                const unsigned a = p[3];
                if (a == 0)
                    continue;
                // Colour 64 at alpha 128 gives 64 * 255 / 128 = 127, rounded down. A colour above
                // its alpha, say 200 at 100, would give 510, so the result is capped at 255 before
                // it is cut to a byte.
                p[0] = static_cast<std::uint8_t>(std::min(255u, p[0] * 255u / a));
                if (grey) {
                    p[1] = p[2] = p[0];
                } else {
                    p[1] = static_cast<std::uint8_t>(std::min(255u, p[1] * 255u / a));
                    p[2] = static_cast<std::uint8_t>(std::min(255u, p[2] * 255u / a));
                }
            }
        }
    }
    // The size and stride are stored only once the pixels are complete; the stride is that of the
    // buffer returned, after any narrowing.
    width_ = w;
    height_ = h;
    stride_ = pixels.stride();
    return pixels;
}
