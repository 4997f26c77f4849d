/*
 * Picks the smallest replacement for one picture and keeps it only when it takes fewer bytes than
 * the source. The caller adds the placements first and then calls optimize, which decodes the
 * source by kind and hands the pixels to decide. That writes up to three candidates into separate
 * temporary files: the whole picture as PNG, a cut and resampled copy, and a palette PNG of the
 * better of these. The flags set at the end tell getResultFile, getCrop and isCropChanged which
 * candidate won, so their answers count as a result once isImproved is true.
 */
#include "engine/picture/OptimizableImage.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <stdexcept>

#include "engine/images/ImageExceptions.h"
#include "engine/images/JPEGCodec.h"
#include "engine/images/MetadataBudget.h"
#include "engine/images/RasterImage.h"
#include "engine/images/RasterImageWrapper.h"
#include "engine/metafile/Metafile.h"
#include "engine/settings/IProgress.h"
#include "engine/settings/ISettings.h"
#include "engine/streams/FileStreams.h"

namespace {

constexpr int kSavePNG = 1;
constexpr int kSaveJPEG = 2;
constexpr int kApply = 1;
constexpr int kMeasureOnly = 0;

// Sizes are kept in 32 bits, so a file of 2 GiB or more counts as 2147483647 bytes instead of
// wrapping to a negative number.
std::int32_t sizeOf(TempFile& file) {
    const std::int64_t size = file.getSize();
    return static_cast<std::int32_t>(std::min<std::int64_t>(size, std::numeric_limits<std::int32_t>::max()));
}

// The inner block closes and destroys the stream before the size is read, so the size covers
// everything written.
std::int32_t saveInto(RasterImage& picture, TempFile& file, int format) {
    {
        TempFileOutputStream out(file);
        picture.save(out, format);
        out.close();
    }
    return sizeOf(file);
}

// The negated test also sends NaN to 0. The upper clamp is needed because converting a double
// beyond the int range is undefined behaviour.
int truncated(double v) {
    if (!(v > 0))
        return 0;
    return static_cast<int>(std::min(v, double(std::numeric_limits<int>::max())));
}

} // namespace

// Source and result kind start equal, so isKindChanged stays false until a candidate of another
// format wins.
OptimizableImage::OptimizableImage(std::int32_t kind, TempFilePtr sourceFile, bool keepAspectRatio, bool losslessOnly)
    : keepAspectRatio_(keepAspectRatio),
      losslessOnly_(losslessOnly),
      losslessFile_(std::make_shared<TempFile>()),
      resultKind_(kind),
      sourceKind_(kind),
      sourceFile_(std::move(sourceFile)),
      resampledFile_(std::make_shared<TempFile>()),
      paletteFile_(std::make_shared<TempFile>()) {
    sourceSize_ = sizeOf(*sourceFile_);
}

QVRectangle OptimizableImage::getCrop(std::int32_t index) const {
    if (index < 0 || std::size_t(index) >= crops_.size())
        throw std::out_of_range("invalid vector subscript");
    return crops_[std::size_t(index)].first;
}

bool OptimizableImage::isCropChanged(std::int32_t index) const {
    if (index < 0 || std::size_t(index) >= crops_.size())
        throw std::out_of_range("invalid vector subscript");
    // When the whole picture won, the crops were not rewritten and the document must keep its own.
    return !useLosslessFile_ && crops_[std::size_t(index)].second;
}

// Crops and display rectangles are parallel vectors: the returned index addresses both, so they
// must grow together.
std::int32_t OptimizableImage::addPlacement(const QVRectangle& crop, const QVRectangle& displayRectangle) {
    crops_.emplace_back(crop, false);
    displayRectangles_.push_back(displayRectangle);
    return static_cast<std::int32_t>(crops_.size() - 1);
}

TempFilePtr OptimizableImage::getResultFile() const {
    // Tested first because the palette file can be made from the whole picture, in which case both
    // flags are set and the palette version is the smaller one.
    if (usePaletteFile_)
        return paletteFile_;
    return useLosslessFile_ ? losslessFile_ : resampledFile_;
}

bool OptimizableImage::optimize(const ISettings& settings, qvng::IProgress& progress, std::int32_t* status) {
    // The file may have been empty at construction and filled since, so a size of 0 is read again.
    if (sourceSize_ == 0)
        sourceSize_ = sizeOf(*sourceFile_);
    try {
        switch (sourceKind_) {
        case kPNG:
        case kJPEG:
        case kTIFF:
        case kBMP: {
            TempFileInputStream in(*sourceFile_);
            // The reader's format numbers lie one below the picture kinds: PNG, 2 here, is passed
            // as 1, and BMP, 5 here, as 4.
            RasterImage picture(in, static_cast<std::uint32_t>(sourceSize_), sourceKind_ - 1, settings.keepMetadata());
            decide(picture, settings, status);
            break;
        }
        case kWMF:
        case kEMF: {
            TempFileInputStream in(*sourceFile_);
            Metafile metafile(in, sourceKind_ == kEMF, sourceSize_);
            // No raster image comes back for a metafile that is more than one bitmap, for example
            // with a rectangle drawn over it. It then stays a metafile and the status is not
            // written.
            std::unique_ptr<RasterImage> picture(metafile.renderToRasterImage());
            if (picture)
                decide(*picture, settings, status);
            break;
        }
        // Unrecognised pictures and BMPs with alpha are left alone with the status unwritten, yet
        // still count towards progress below.
        default:
            break;
        }
    } catch (const FatalImageException&) {
        throw;
    } catch (const Exception& e) {
        // The picture stays as it is; the document goes on, unless the disk is full: no document
        // can be written then, and nothing should look merely not reduced.
        if (e.meansDiskFull())
            throw;
        if (MetadataBudget::isRefusal(e)) {
            if (status)
                *status = kStatusMetadataOverLimit;
            progress.pictureOverMetadataLimit();
        }
    }
    // Reached for skipped and failed pictures too, so progress moves on by the full source size.
    // advance returns true on cancel, hence the negation.
    return !progress.advance(sourceSize_, false);
}

void OptimizableImage::decide(RasterImage& p, const ISettings& settings, std::int32_t* status) {
    // Widened before multiplying: 50000 x 50000 pixels would overflow 32 bits.
    const std::int64_t pixels = std::int64_t(p.getWidth()) * p.getHeight();
    if (status) {
        *status = kStatusDecided;
        // The pixel minimum applies to JPEGs alone, and only when the caller passes a status
        // pointer.
        if (sourceKind_ == kJPEG && pixels < settings.minimumPixelCount()) {
            *status = kStatusTooFewPixels;
            return;
        }
    }
    const ImageTagData tag = p.getMetadata();
    // Both sides must be at most 32 for the size rule: 32 x 32 is skipped, 33 x 10 goes on.
    if (p.isLeftAsIs() || tag.leaveUntouched() || p.getWidth() == 1 || p.getHeight() == 1 ||
        (p.getWidth() <= 32 && p.getHeight() <= 32))
        return;

    try {
        std::int32_t bestSize = sourceSize_;
        bool resultIsPNG = true;
        bool losslessWritten = false;
        const bool transparent = p.hasTransparency();

        if (sourceKind_ == kJPEG && tag.isTagged() && !needsReprocessing(p, settings)) {
            if (status)
                *status = kStatusAlreadyOptimized;
            return;
        }
        const bool losslessRequired = !settings.allowJPEGConversion() || tag.losslessOnly() || losslessOnly_;
        // A TIFF, BMP or metafile size says little about how well the pixels compress, so the
        // whole picture is written as PNG to get a comparable size. A PNG source already supplies
        // one.
        if (losslessRequired || (sourceKind_ != kPNG && sourceKind_ != kJPEG)) {
            bestSize = saveInto(p, *losslessFile_, kSavePNG);
            losslessWritten = true;
        }
        // Low values mark drawings, high ones photographs. With a threshold of 0.1, 30000 bytes
        // for 360000 bytes of pixel data gives 0.083 and stays PNG, while 90000 gives 0.25 and
        // becomes JPEG.
        const double ratio = double(bestSize) / double(p.getDataSize());

        // The crops are rewritten on a copy and kept only when the cut picture wins.
        Crops crops = crops_;
        // Cutting works on q because p must stay whole for the lossless candidate further down.
        RasterImage q(p);
        RasterImageWrapper wrapper(q, kApply);
        cropAndResample(wrapper, settings, transparent, crops, displayRectangles_, dotsPerInch_, keepAspectRatio_);

        std::int32_t size;
        if (losslessRequired) {
            size = saveInto(q, *resampledFile_, kSavePNG);
        } else if (sourceKind_ == kJPEG) {
            q.setJPEGQuality(settings.jpegQualityLevel());
            size = saveInto(q, *resampledFile_, kSaveJPEG);
            resultIsPNG = false;
        } else if (transparent || q.hasTransparency() || settings.losslessRatioThreshold() > ratio) {
            size = saveInto(q, *resampledFile_, kSavePNG);
        } else {
            q.setJPEGQuality(settings.jpegQualityLevel());
            size = saveInto(q, *resampledFile_, kSaveJPEG);
            resultIsPNG = false;
        }

        bool useLossless = false;
        // Resampling can blur flat patterns into noise that compresses worse than the whole
        // picture. For a PNG source bestSize is just the source's size, so the whole picture still
        // has to be written here.
        if (sourceKind_ != kJPEG && bestSize < size) {
            size = losslessWritten ? bestSize : saveInto(p, *losslessFile_, kSavePNG);
            useLossless = true;
            resultIsPNG = true;
        }

        bool usePalette = false;
        if (resultIsPNG && settings.allowQuantization()) {
            // Quantizing changes the candidate's pixels in place, which is harmless to its earlier
            // version because that is already on disk.
            RasterImage& candidate = useLossless ? p : q;
            if (candidate.quantizeToPalette()) {
                const std::int32_t paletteSize = saveInto(candidate, *paletteFile_, kSavePNG);
                if (paletteSize < size) {
                    usePalette = true;
                    size = paletteSize;
                }
            }
        }

        // Members change only from here on, so an exception in any earlier step leaves the picture
        // unimproved with its old crops. An equal size does not win.
        if (size < sourceSize_) {
            useLosslessFile_ = useLossless;
            usePaletteFile_ = usePalette;
            if (!useLossless)
                crops_ = std::move(crops);
            resultKind_ = resultIsPNG ? kPNG : kJPEG;
            resultSize_ = size;
            improved_ = true;
        }
    } catch (const FatalImageException&) {
        throw;
    } catch (const Exception& e) {
        if (e.meansDiskFull())
            throw;
        // The pixels are decoded here, when first needed.
        if (status && JPEGCodec::isTooManyScans(e))
            *status = kStatusTooManyScans;
    } catch (...) {
        // Any other failure of a candidate (including a metadata library's own exceptions while
        // writing) leaves the picture unchanged.
    }
}

// Runs the same cut and resampling in measuring mode on throwaway crops. A 400 x 300 picture now
// needed at 300 x 300 keeps 75 % of its pixels, below the 95 % limit, so it is processed again.
// Otherwise the level decides: 0 means none was recorded, and a setting below the recorded level
// asks for more.
bool OptimizableImage::needsReprocessing(RasterImage& p, const ISettings& settings) const {
    Crops crops = crops_;
    RasterImageWrapper measure(p, kMeasureOnly);
    cropAndResample(measure, settings, p.hasTransparency(), crops, displayRectangles_, dotsPerInch_, keepAspectRatio_);
    const double area = double(measure.getWidth()) * measure.getHeight();
    if (area / (double(p.getWidth()) * p.getHeight()) < 0.95)
        return true;
    const int taggedLevel = p.getMetadata().qualityLevel();
    return taggedLevel == 0 || settings.jpegQualityLevel() < taggedLevel;
}

void OptimizableImage::cropAndResample(RasterImageWrapper& w, const ISettings& settings, bool transparent, Crops& crops,
                                       const std::vector<QVRectangle>& displays, std::int32_t dotsPerInch,
                                       bool keepAspectRatio) {
    // A placement shown with no width or height (all zeros, or an extent of 0 a user may widen
    // later) gives no size to resample to: the picture keeps its pixels.
    for (const QVRectangle& r : displays)
        if (!(r.right - r.left > 0) || !(r.bottom - r.top > 0))
            return;

    if (settings.deleteCroppedAreas() && !crops.empty()) {
        const double width = w.getWidth();
        const double height = w.getHeight();
        double left = std::numeric_limits<double>::max(), top = left;
        double right = std::numeric_limits<double>::lowest(), bottom = right;
        // Collects the union of the visible areas. At width 400, left crops of 0.25 and 0.5 with
        // right crops of 0 and 0.25 give 100 to 400.
        for (const auto& [c, changed] : crops) {
            left = std::min(left, width * c.left);
            top = std::min(top, height * c.top);
            right = std::max(right, width * (1 - c.right));
            bottom = std::max(bottom, height * (1 - c.bottom));
        }
        // Negative crops reach outside the picture, where there are no pixels to keep, so the
        // union is clamped to its edges.
        const double L = std::max(left, 0.0), T = std::max(top, 0.0);
        const double R = std::min(right, width), B = std::min(bottom, height);
        if (!(R - L == width && B - T == height)) {
            // The cut is made at whole pixels that enclose the visible area, and the crops are
            // rewritten from that cut, so every placement shows exactly what it showed before.
            const int x = static_cast<int>(std::floor(L)), y = static_cast<int>(std::floor(T));
            // At width 200, crops of 0.0525 and 0.1037 show 10.5 to 179.26, so columns 10 to 180
            // are kept. The new left crop is 0.5 / 170.
            w.crop(x, y, static_cast<int>(std::ceil(R)) - x, static_cast<int>(std::ceil(B)) - y);
            const double newWidth = w.getWidth();
            const double newHeight = w.getHeight();
            for (auto& [c, changed] : crops) {
                const double l = width * c.left, t = height * c.top;
                const double r = width * (1 - c.right), b = height * (1 - c.bottom);
                c = QVRectangle((l - x) / newWidth, (t - y) / newHeight, 1 - (r - x) / newWidth, 1 - (b - y) / newHeight);
                changed = true;
            }
        }
    }

    // Tested after the cut, so these pictures still lose their hidden areas.
    if (transparent || !settings.allowResizing() || w.getMetadata().noResampling())
        return;
    const double d = dotsPerInch != 0 ? dotsPerInch : settings.documentDotsPerInch();
    double neededWidth = 0, neededHeight = 0;
    for (std::size_t i = 0; i < displays.size() && i < crops.size(); ++i) {
        const QVRectangle& r = displays[i];
        const QVRectangle& c = crops[i].first;
        // Scales the shown size up to the whole picture: 2 inches at 100 dots per inch showing
        // half the width need 400 pixels. The crops must already be the rewritten ones, as they
        // refer to the cut picture.
        neededWidth = std::max(neededWidth, (r.right - r.left) * d / (1 - std::max(c.right, 0.0) - c.left));
        neededHeight = std::max(neededHeight, (r.bottom - r.top) * d / (1 - std::max(c.bottom, 0.0) - c.top));
    }
    const double width = w.getWidth();
    const double height = w.getHeight();
    // Caps the need at the present size, so a picture is not enlarged.
    neededWidth = std::min(neededWidth, width);
    neededHeight = std::min(neededHeight, height);
    if (keepAspectRatio) {
        // Follows the smaller need: 300 x 120 wanted from 400 x 300 becomes 160 x 120.
        if (neededWidth / neededHeight > width / height)
            neededWidth = width / height * neededHeight;
        else
            neededHeight = height / width * neededWidth;
    }
    w.resample(std::max(2, truncated(neededWidth)), std::max(2, truncated(neededHeight)));
}
