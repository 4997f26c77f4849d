// Optimising one stored picture for the shapes that show it.
#include "engine/officedrawing/Blip.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

#include "engine/images/ImageExceptions.h"
#include "engine/images/MetadataBudget.h"
#include "engine/images/RasterImage.h"
#include "engine/images/RasterImageWrapper.h"
#include "engine/md4/MD4OutputStream.h"
#include "engine/metafile/Metafile.h"
#include "engine/officedrawing/Blip_p.h"
#include "engine/officedrawing/DrawingIds.h"
#include "engine/officedrawing/FileBlipStoreEntry.h"
#include "engine/officedrawing/ShapeProperties.h"
#include "engine/settings/IProgress.h"
#include "engine/settings/ISettings.h"
#include "engine/streams/FileStreams.h"
#include "engine/streams/StreamDecorators.h"
#include "engine/streams/ZlibStreams.h"
#include "utils/ScopeGuard.h"

namespace {

constexpr int kSavePNG = 1;
constexpr int kSaveJPEG = 2;
constexpr int kMeasureOnly = 0;
// Metafiles are inflated into a temporary file; a larger one is left as it is.
constexpr std::uint32_t kMaxMetafileSize = 512u << 20;
// The header of a rewritten record: record header, one identifier, the tag byte.
constexpr std::uint32_t kNewHeaderLength = 25;

// The negated test also turns NaN into 0. The upper bound is needed because casting a double
// outside the range of int is undefined.
int toInt(double v) {
    if (!(v > 0))
        return 0;
    return static_cast<int>(std::min(v, double(std::numeric_limits<int>::max())));
}

// Halves go away from zero, so 2.5 gives 3 and -2.5 gives -3.
int roundHalfAway(double v) {
    return static_cast<int>(std::clamp(std::round(v), double(std::numeric_limits<int>::min()),
                                       double(std::numeric_limits<int>::max())));
}

bool anyShape(const std::vector<ShapeProperties*>& shapes, bool (ShapeProperties::*test)() const) {
    return std::any_of(shapes.begin(), shapes.end(), [&](const ShapeProperties* s) { return (s->*test)(); });
}

} // namespace

void Blip::optimize(FileBlipStoreEntry& entry, double pixelsX, double pixelsY, double unitsX, double unitsY,
                    const ISettings& settings, qvng::IProgress& progress, bool keepLossless) {
    // A changed picture must not come here again: its type and size describe the candidate file,
    // while decode() would read at the old position in the source stream.
    if (opaque_ || changed_ || length_ == 0 || shapes_.empty())
        return;
    try {
        std::unique_ptr<RasterImage> picture(decode(settings));
        if (picture)
            optimizePicture(*picture, entry, pixelsX, pixelsY, unitsX, unitsY, settings, keepLossless);
    } catch (const FatalImageException&) {
        // Stands before the broader handlers so that they cannot swallow it.
        throw;
    } catch (const Exception& e) {
        // This picture stays as it is; the document goes on.
        if (MetadataBudget::isRefusal(e))
            progress.pictureOverMetadataLimit();
    } catch (const std::exception&) {
        // Also a library's own failure while decoding or encoding.
    }
}

RasterImage* Blip::decode(const ISettings& settings) {
    // optimize() turns opaque records away first, so the type is known and the pointer is not
    // null.
    const blipkind::Kind& kind = *blipkind::find(type_);
    const bool metafile = type_ == odraw::kBlipEMF || type_ == odraw::kBlipWMF;
    if (!metafile && kind.rasterFormat == 0)
        return nullptr; // PICT and DIB are left alone
    if (metafile && (metafileSize() == 0 || metafileSize() > kMaxMetafileSize))
        return nullptr;
    stream_->open();
    // Closes the stream on every way out, also when decoding throws.
    qvutils::ScopeGuard close([this] { stream_->close(); });
    stream_->seek(static_cast<std::int32_t>(dataPosition_), 0);
    // Keeps the decoder from reading on into the next record.
    LimitedInputStream data(stream_, dataSize_);
    if (!metafile)
        return new RasterImage(data, dataSize_, kind.rasterFormat, settings.keepMetadata());
    const bool isEMF = type_ == odraw::kBlipEMF;
    if (compression() != 0) {
        Metafile picture(data, isEMF, static_cast<std::int32_t>(metafileSize()));
        return picture.renderToRasterImage();
    }
    // Compression 0 is deflate.
    if (savedSize() == 0)
        return nullptr;
    // The limits are nested, so a saved size larger than the record's data still ends where the
    // data ends.
    LimitedInputStream saved(&data, savedSize());
    ZlibInputStream inflated(&saved);
    Metafile picture(inflated, isEMF, static_cast<std::int32_t>(metafileSize()));
    return picture.renderToRasterImage();
}

void Blip::optimizePicture(RasterImage& p, FileBlipStoreEntry& entry, double pixelsX, double pixelsY,
                           double unitsX, double unitsY, const ISettings& settings, bool keepLossless) {
    const ImageTagData tag = p.getMetadata();
    const int width = p.getWidth(), height = p.getHeight();
    // Both sides must be below 33 for a picture to count as too small: 32 by 32 is left alone, 32
    // by 33 goes on.
    if (p.isLeftAsIs() || tag.leaveUntouched() || anyShape(shapes_, &ShapeProperties::hasMetroBlob) ||
        width == 1 || height == 1 || (width < 33 && height < 33))
        return;

    const bool transparentColour = anyShape(shapes_, &ShapeProperties::hasTransparentColour);
    // Passed to planResize() below, this forbids resampling but still lets cropping happen. It
    // also keeps a picture that is not yet a JPEG from becoming one.
    const bool lossless = transparentColour || p.hasTransparency();
    const bool isJPEG = type_ == odraw::kBlipJPEG || type_ == odraw::kBlipCMYKJPEG;
    if (isJPEG && tag.isTagged()) {
        // Written by this program before: only worth it for fewer pixels or a lower quality.
        RasterImageWrapper measure(p, kMeasureOnly);
        planResize(measure, pixelsX, pixelsY, unitsX, unitsY, settings, transparentColour);
        // A 1000 by 800 picture planned at 900 by 800 keeps 0.9 of its pixels and goes on. At 980
        // by 800 it keeps 0.98 and stops, unless the quality setting is below the tagged level or
        // that level is 0.
        const double kept = double(measure.getWidth()) * measure.getHeight() / (double(width) * height);
        if (!(kept < 0.95 || settings.jpegQualityLevel() < tag.qualityLevel() || tag.qualityLevel() == 0))
            return;
    }

    Optimised& made = optimised();
    const bool jpegAllowed = !keepLossless && settings.allowJPEGConversion() && !tag.losslessOnly();
    std::uint32_t best = dataSize_;
    bool losslessMade = false;
    // For a stored JPEG or PNG that may become a JPEG, the stored size serves as the mark to beat
    // and the lossless encoding is put off until it is needed. Otherwise the mark is the size of
    // the unchanged picture as PNG, even if that is larger than the stored data.
    if (!(jpegAllowed && (isJPEG || type_ == odraw::kBlipPNG))) {
        save(p, made.lossless, kSavePNG);
        best = made.lossless.size;
        losslessMade = true;
    }
    const double ratio = double(best) / double(p.getDataSize());

    // Cropping and resampling go to a second image because p may still be saved unchanged or
    // reduced to a palette below.
    RasterImage work(p);
    RasterImageWrapper wrapper(work, RasterImageWrapper::kApply);
    planResize(wrapper, pixelsX, pixelsY, unitsX, unitsY, settings, lossless);

    // A stored JPEG stays one whenever JPEG is allowed. Others need a picture without transparency
    // and a high ratio: 600000 bytes against a data size of 1000000 gives 0.6, which passes a
    // threshold of 0.5.
    bool asJPEG =
        jpegAllowed &&
        (isJPEG || (!lossless && !work.hasTransparency() && ratio >= settings.losslessRatioThreshold()));
    if (asJPEG)
        work.setJPEGQuality(settings.jpegQualityLevel());
    save(work, made.resampled, asJPEG ? kSaveJPEG : kSavePNG);
    std::uint32_t size = made.resampled.size;

    bool useLossless = false;
    // Resampling can make a PNG larger. The unchanged picture then takes over, and clearing asJPEG
    // gives the record the PNG type and lets the palette be tried.
    if (!isJPEG && size > best) {
        if (!losslessMade)
            save(p, made.lossless, kSavePNG);
        size = made.lossless.size;
        useLossless = true;
        asJPEG = false;
    }
    bool usePalette = false;
    if (!asJPEG && settings.allowQuantization()) {
        // The candidates made so far are already in their files, so changing the image here does
        // not touch them.
        RasterImage& candidate = useLossless ? p : work;
        if (candidate.quantizeToPalette()) {
            save(candidate, made.palette, kSavePNG);
            if (made.palette.size < size) {
                usePalette = true;
                size = made.palette.size;
            }
        }
    }
    // An equal size is no gain either. Up to here the record, the entry and the shapes' crops have
    // not been touched.
    if (size >= dataSize_)
        return;

    // The smaller picture replaces the stored one.
    made.useLossless = useLossless;
    made.usePalette = usePalette;
    uid1_ = usePalette ? made.palette.uid : useLossless ? made.lossless.uid : made.resampled.uid;
    // A palette picture made from the resampled one needs the new crops too. Shapes without a crop
    // property have no shape pointer in their entry and gain no crop here.
    if (!useLossless)
        for (const CropData& c : made.crops)
            if (c.shape)
                c.shape->setCrop(c.left, c.top, c.right, c.bottom);
    // The low four bits hold the version and are kept. The new instances are base values, so
    // writeHeader() writes one identifier, as the 25-byte header requires.
    const std::uint16_t version = versionInstance_ & 0xF;
    if (asJPEG) {
        versionInstance_ = static_cast<std::uint16_t>(version | 0x46A << 4);
        type_ = odraw::kBlipJPEG;
        entry.setBlipType(FileBlipStoreEntry::kTypeJPEG);
    } else {
        versionInstance_ = static_cast<std::uint16_t>(version | 0x6E0 << 4);
        type_ = odraw::kBlipPNG;
        entry.setBlipType(FileBlipStoreEntry::kTypePNG);
    }
    // A former metafile record never read a tag byte, so its initial 0xFF is what gets written.
    headerLength_ = kNewHeaderLength;
    dataSize_ = size;
    // 1000 bytes of data give a length of 1017 and a record of 1025 bytes.
    length_ = size + kNewHeaderLength - 8;
    entry.setSize(length_ + 8);
    entry.setUid(uid1_.data());
    changed_ = true;
}

void Blip::save(RasterImage& picture, Candidate& candidate, int format) {
    if (!candidate.file)
        candidate.file = std::make_shared<TempFile>();
    MD4Digest digest;
    {
        TempFileOutputStream file(*candidate.file);
        {
            // The bytes go to the file and the digest in one pass. The inner scope ends this
            // stream before the file is closed and the digest is finished.
            MD4OutputStream out(&file, &digest);
            picture.save(out, format);
        }
        file.close();
    }
    digest.final(candidate.uid.data());
    // A file beyond 32 bits is held at the maximum instead of wrapping to a small number, so it
    // cannot pass for a smaller picture.
    candidate.size = static_cast<std::uint32_t>(
        std::min<std::int64_t>(candidate.file->getSize(), std::numeric_limits<std::uint32_t>::max()));
}

void Blip::planResize(RasterImageWrapper& w, double pixelsX, double pixelsY, double unitsX, double unitsY,
                      const ISettings& settings, bool noResampling) {
    std::vector<CropData>& crops = optimised().crops;
    // This may run twice for one picture, first to measure and then to apply, so the earlier
    // entries are dropped.
    crops.clear();
    std::vector<QVIntRectangle> shown;
    for (ShapeProperties* shape : shapes_) {
        // Crops are stored in units of 1/65536, so 16384 means 0.25. A shape without a crop gets
        // zeros, which stand for the whole picture, and so keeps the cut below from removing
        // anything.
        const ShapeProperties::Crop c = shape->getCrop();
        if (c.present)
            crops.emplace_back(c.bottom / 65536.0, c.left / 65536.0, shape, c.right / 65536.0,
                                c.top / 65536.0);
        else
            crops.emplace_back();
        shown.push_back(shape->displayRect());
    }

    if (settings.deleteCroppedAreas()) {
        const double W = w.getWidth(), H = w.getHeight();
        bool any = false;
        double L = 0, T = 0, R = 0, B = 0;
        for (const CropData& c : crops) {
            if (!c.isValid())
                continue;
            // Gathers the smallest rectangle that holds what every valid shape shows. In a picture
            // 400 wide, crops of 0.25 on both sides show 100 to 300 and a left crop of 0.5 shows
            // 200 to 400, together 100 to 400.
            const double x0 = W * c.left, y0 = H * c.top, x1 = W * (1 - c.right), y1 = H * (1 - c.bottom);
            L = any ? std::min(L, x0) : x0;
            T = any ? std::min(T, y0) : y0;
            R = any ? std::max(R, x1) : x1;
            B = any ? std::max(B, y1) : y1;
            any = true;
        }
        // Negative crops reach outside the picture; the cut must stay within it.
        L = std::max(L, 0.0);
        T = std::max(T, 0.0);
        R = std::min(R, W);
        B = std::min(B, H);
        if (any && !(R - L == W && B - T == H)) {
            // In a picture 10 wide, L = 0.5 and R = 10 give x = 1 and a rounded width of 10, which
            // is then held to 9.
            const int x = roundHalfAway(L), y = roundHalfAway(T);
            // Rounding must not reach past the picture.
            w.crop(x, y, std::min(roundHalfAway(R - L), w.getWidth() - x),
                   std::min(roundHalfAway(B - T), w.getHeight() - y));
            const double W2 = w.getWidth(), H2 = w.getHeight();
            // Restates each crop against the cut picture so that its shape shows the same part. In
            // the example above the first shape gets left 0 and right 1 - 200/300, about 0.33, and
            // the second left 100/300 and right 0.
            for (CropData& c : crops) {
                const double x0 = W * c.left - L, y0 = H * c.top - T;
                const double x1 = W * (1 - c.right) - L, y1 = H * (1 - c.bottom) - T;
                c.left = x0 / W2;
                c.top = y0 / H2;
                c.right = 1 - x1 / W2;
                c.bottom = 1 - y1 / H2;
            }
        }
    }

    if (noResampling || !settings.allowResizing() || w.getMetadata().noResampling())
        return;
    const double W = w.getWidth(), H = w.getHeight();
    double targetW = 0, targetH = 0;
    for (std::size_t k = 0; k < crops.size(); ++k) {
        const CropData& c = crops[k];
        if (!c.isValid())
            continue;
        const QVIntRectangle& d = shown[k];
        // The shape's size in pixels, scaled up to the whole picture: 1440 units at 220 pixels per
        // 1440 units need 220 pixels, and with half the width cropped away 440.
        const double needX = double(d.width()) / unitsX * pixelsX / (1 - c.right - c.left);
        const double needY = double(d.height()) / unitsY * pixelsY / (1 - c.bottom - c.top);
        if (needX > targetW)
            targetW = needX;
        if (needY > targetH)
            targetH = needY;
    }
    // The picture is never enlarged.
    targetW = std::min(W, targetW);
    targetH = std::min(H, targetH);
    if (anyShape(shapes_, &ShapeProperties::hasFixedAspectPictureFill)) {
        // The side that falls short is raised to keep the proportions: for a 400 by 400 picture,
        // targets of 300 by 100 become 300 by 300. The result still fits within W and H.
        if (W / H < targetW / targetH)
            targetH = targetW * H / W;
        else
            targetW = targetH * W / H;
    }
    // Fractions are dropped, and targets of 0, as when no shape has a valid crop, become 2.
    w.resample(std::max(2, toInt(targetW)), std::max(2, toInt(targetH)));
}
