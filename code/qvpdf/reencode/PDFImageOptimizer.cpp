/*
 * Takes one image at a time through planning, decoding, re-sampling and compression, with a Work
 * object as the state the steps share. onImage() pairs an element with its candidate and
 * reencode() runs the steps in a fixed order: planResample(), chooseMethod(), resample(), then one
 * of the two encoders. Each step overwrites fields of Work that the next one reads, so the order
 * cannot be changed freely. The encoder replaces the stream data first, and the dictionary entries
 * follow only when it reports success. onContainer() is independent of all this and shares no
 * state with the image steps.
 */
#include "qvpdf/reencode/PDFImageOptimizer.h"

#include <algorithm>

#include "engine/images/JPEGCodec.h"
#include "engine/streams/MemoryOutputStream.h"
#include "engine/streams/ZlibStreams.h"
#include "platform/pdflib/Content.h"
#include "platform/pdflib/Error.h"
#include "platform/pdflib/Image.h"
#include "qvpdf/log/CosText.h"
#include "qvpdf/log/PDFImageLogRecord.h"
#include "qvpdf/log/PDFOptimizationLog.h"
#include "qvpdf/pixels/PDFFastImage.h"
#include "qvpdf/reencode/JPEGCompressData.h"
#include "qvpdf/walk/PlacedContentMatcher.h"

namespace {

// Flate wins over JPEG when it already packs the samples below this share of their size.
constexpr double kFlateShare = 0.1;

std::string deflate(const std::string& samples) {
    MemoryOutputStream memory;
    {
        ZlibOutputStream zlib(&memory);
        zlib.write(samples.data(), static_cast<std::uint32_t>(samples.size()));
        // The stream is closed and destroyed before the buffer is taken, so that the end of the
        // compressed data is in it.
        zlib.close();
    }
    return memory.take();
}

// True for a share above 0 and strictly below kFlateShare: 50,000 of 1,000,000 bytes is 0.05 and
// passes, 100,000 is 0.1 and does not. A length of 0 on either side gives a share of 0 and so
// false, which leads chooseMethod() to JPEG.
bool flateIsSmallEnough(std::int64_t compressed, std::uint64_t decodedLength) {
    const double share = decodedLength ? static_cast<double>(compressed) / static_cast<double>(decodedLength) : 0;
    return share > 0 && share < kFlateShare;
}

// The pointer to member lets one helper set whichever text field the caller names; without a
// record it does nothing.
void setText(PDFImageLogRecord* record, std::u16string PDFImageLogRecord::*field) {
    if (record)
        record->*field = u"Y";
}

} // namespace

bool hasFilter(const pdflib::Object& dictionary, const std::string& filter) {
    const pdflib::Object value = dictionary.get("Filter");
    if (value.type() == pdflib::ObjectType::Name)
        return value.nameValue() == filter;
    if (value.type() != pdflib::ObjectType::Array)
        return false;
    bool found = false;
    // With "DCTDecode" asked for, [ASCII85Decode DCTDecode] gives true, while [FlateDecode
    // DCTDecode] gives false at its first entry. An empty array, or one of ASCII85Decode alone,
    // leaves found false.
    for (std::size_t i = 0; i < value.size(); ++i) {
        const std::string name = value.at(i).nameValue();
        if (name == "ASCII85Decode")
            continue;
        if (name != filter)
            return false;
        found = true;
    }
    return found;
}

// The result only steers the re-sampler and the choice of pixel type. The ColorSpace entry is
// written from the space object itself, so a profile is not lost by this renaming.
std::string normalizeColorSpaceName(const std::string& family, int components) {
    if (family == "CalRGB")
        return "DeviceRGB";
    if (family == "ICCBased") {
        switch (components) {
        case 1: return "DeviceGray";
        case 3: return "DeviceRGB";
        case 4: return "DeviceCMYK";
        default: return family;
        }
    }
    return family;
}

int effectiveQualityLevel(int jpegQuality) {
    return jpegQuality >= 1 && jpegQuality <= 9 ? jpegQuality : 8;
}

// One image step's state: the image as it will be stored.
struct PDFImageOptimizer::Work {
    pdflib::Object stream;
    pdflib::Object dictionary;
    // The size to beat: both encoders compare their result with it.
    std::int64_t storedLength = 0;
    // Stays empty for a picture that is streamed, until resample() puts its result here.
    std::string samples;
    std::string deflated; // the samples deflated to choose the method, while they stay as they are
    // Width and height of the samples as they are at each step, so they change with a reduced
    // decode and again after re-sampling.
    int width = 0;
    int height = 0;
    int targetWidth = 0;
    int targetHeight = 0;
    pdflib::ColorSpace space; // the one in use: the base once an Indexed image is expanded
    // For an Indexed image, planResample() already switches space to the base, but this count
    // follows only at the end of resample(). In between the two do not belong together.
    int components = 0;
    bool indexed = false;
    bool expanded = false;
    Method method = Method::Unchanged;
    // The re-sampling planned: to the target size, expanding a palette into its base.
    bool resample = false;
    std::string spaceName; // normalised, of the base for an Indexed image
    std::string palette;
    int paletteEntries = 0;
    int baseComponents = 0;
};

PDFImageOptimizer::PDFImageOptimizer(bool allowJPEGConversion, bool allowResizing, int jpegQuality,
                                     ProgressCallback* progress, bool removeHiddenContent)
    : PDFImageParser(progress), allowJPEGConversion_(allowJPEGConversion), allowResizing_(allowResizing),
      jpegQuality_(jpegQuality), removeHiddenContent_(removeHiddenContent) {}

bool PDFImageOptimizer::onImage(pdflib::Document&, pdflib::Element& element) {
    if (nextCandidate_ >= candidates().size())
        return false;
    const pdflib::Image image = element.image();
    const std::uint64_t decodedLength = image.decodedLength();
    // When advance() answers true the step ends before a log record or a candidate has been used
    // up.
    if (advance(decodedLength / 2))
        return false;
    // The record and the candidate are both taken before any check, so log and candidate list move
    // on together even when the image is then skipped.
    PDFImageLogRecord* record = log() ? log()->nextRecord() : nullptr;
    const std::shared_ptr<ImageResizeData> candidate = candidates()[nextCandidate_++];
    if (!candidate || !candidate->image || !candidate->dims || candidate->image->processed)
        return false;
    // The finder and this pass must mean the same object, or nothing is replaced.
    if (!image.isXObject() || !candidate->image->object.sameObject(image.object()))
        return false;
    // Set before the attempt, so an image that fails or does not shrink is not tried again through
    // another candidate that shares it.
    candidate->image->processed = true;
    return reencode(image, *candidate, decodedLength, record);
}

bool PDFImageOptimizer::reencode(const pdflib::Image& image, const ImageResizeData& candidate,
                                 std::uint64_t decodedLength, PDFImageLogRecord* record) {
    Work work;
    // Lives outside the try block: if an error comes after the data was replaced, for instance
    // while Width is written, the change is still reported.
    bool changed = false;
    try {
        work.stream = image.object();
        work.dictionary = work.stream.streamDictionary();
        const pdflib::ImageAttributes attributes = image.attributes();
        work.width = attributes.width;
        work.height = attributes.height;
        // The floor of 2 is not a promise for the result: planResample() caps the target at the
        // image's own size. A target of 1 for a 300 pixel wide image becomes 2, but an image 1
        // pixel wide stays at 1.
        work.targetWidth = std::max(2, candidate.dims->width);
        work.targetHeight = std::max(2, candidate.dims->height);
        work.space = image.colorSpace();
        work.components = work.space.components();
        work.indexed = work.space.family() == "Indexed";
        const bool fax = hasFilter(work.dictionary, "CCITTFaxDecode");
        const bool raw = !work.dictionary.hasKey("Filter");
        // Raw samples that may neither shrink nor become JPEG are not even read.
        if (raw && !allowJPEGConversion_ && !allowResizing_)
            return false;
        if (decodedLength == 0)
            return false;
        // Only whole-byte samples can be re-sampled; bi-level images are stored again as they are.
        if (attributes.bitsPerComponent != 8 && !fax)
            return false;
        work.storedLength = work.stream.storedLength();
        // The plan has to be made before any samples are read, because work.resample decides below
        // whether the picture is held whole or streamed. Fax images skip it, so resample stays
        // false and they take the first branch.
        if (fax) {
            // No JBIG2 encoder here: the samples are tried as Flate, at their own size.
            work.method = Method::Flate;
        } else if (!planResample(work, record)) {
            return false;
        }
        try {
            // Nothing of the stated size is allocated before the data is known to be able to fill it.
            image.checkSamples();
            // Raw samples are measured as Flate before they shrink; other pictures that shrink
            // are decoded band by band into the re-sampler and never held whole.
            if (raw || !work.resample) {
                work.samples = image.samples();
                if (!fax)
                    work.method = chooseMethod(work, decodedLength);
                if (work.method == Method::Unchanged)
                    return false;
                // The sink receives the whole buffer in one call. Swapping with an empty string
                // then gives the memory back, where clear() may keep it, before the re-sampled
                // picture is stored in the same field.
                if (work.resample && !resample(work, record, [&](const auto& sink) {
                        sink(work.samples);
                        std::string().swap(work.samples);
                    }))
                    return false;
            } else {
                // Only pictures with a Filter get here, so the method is chosen from the
                // dictionary alone, needs no samples and cannot come out as Unchanged.
                work.method = chooseMethod(work, decodedLength);
                if (!resample(work, record, image))
                    return false;
            }
        } catch (const pdflib::Error& e) {
            // Catches library errors from reading and re-sampling only; those from encoding or
            // from the dictionary go to the outer handler and are logged as general.
            return samplesUnreadable(e, record);
        }
        changed = work.method == Method::JPEG ? encodeJPEG(image, work, record) : encodeFlate(image, work, record);
        if (!changed) {
            // The encoders may note the new size before their last test, so a refused result has
            // to be wiped from the record.
            if (record)
                record->imageSizeAfter = 0;
            return false;
        }
        // The samples kept their size and colour space, so the entries below still describe them.
        if (fax)
            return true;
        work.dictionary.put("Width", pdflib::Object::integer(work.width));
        work.dictionary.put("Height", pdflib::Object::integer(work.height));
        if (work.expanded) {
            // The samples are now base colours instead of palette indexes. The Indexed space no
            // longer fits them, nor does a Decode array written for a single index component.
            work.dictionary.put("ColorSpace", work.space.object());
            work.dictionary.remove("Decode");
        }
        return true;
    } catch (const pdflib::Error&) {
        setText(record, &PDFImageLogRecord::generalException);
        return changed;
    }
}

bool PDFImageOptimizer::samplesUnreadable(const pdflib::Error& error, PDFImageLogRecord* record) {
    // The image's data was already replaced: it was met before through another candidate.
    if ((error.code() & 0xFFFF) == pdflib::kErrorReplaced) {
        if (record)
            record->repeated = true;
        return true;
    }
    setText(record, &PDFImageLogRecord::getImageException);
    return false;
}

PDFImageOptimizer::Method PDFImageOptimizer::chooseMethod(Work& work, std::uint64_t decodedLength) const {
    const pdflib::Object& dictionary = work.dictionary;
    if (!dictionary.hasKey("Filter")) {
        if (!allowJPEGConversion_)
            return allowResizing_ ? Method::Flate : Method::Unchanged;
        // Kept in Work so that encodeFlate() can store this very result if the samples are not
        // re-sampled afterwards.
        work.deflated = deflate(work.samples);
        return flateIsSmallEnough(static_cast<std::int64_t>(work.deflated.size()), decodedLength) ? Method::Flate
                                                                                                   : Method::JPEG;
    }
    if (hasFilter(dictionary, "FlateDecode")) {
        if (!allowJPEGConversion_)
            return Method::Flate;
        const pdflib::Object length = dictionary.get("Length");
        // A Length that is not an integer counts as 0, which fails the share test and so selects
        // JPEG.
        const std::int64_t stored = length.type() == pdflib::ObjectType::Integer ? length.integerValue() : 0;
        return flateIsSmallEnough(stored, decodedLength) ? Method::Flate : Method::JPEG;
    }
    return Method::JPEG;
}

bool PDFImageOptimizer::planResample(Work& work, PDFImageLogRecord* record) const {
    if (allowResizing_) {
        // Taking the smaller value means a picture is never enlarged, and one side may shrink
        // while the other stays.
        work.targetWidth = std::min(work.targetWidth, work.width);
        work.targetHeight = std::min(work.targetHeight, work.height);
    } else if (work.indexed) {
        work.targetWidth = work.width;
        work.targetHeight = work.height;
    }
    const bool shrink = allowResizing_ && (work.targetWidth < work.width || work.targetHeight < work.height);
    // An Indexed image goes through the re-sampler even at its own size, since that is where the
    // palette is expanded.
    work.resample = work.indexed || shrink;
    if (!work.resample)
        return true;
    if (!work.indexed) {
        work.spaceName = normalizeColorSpaceName(work.space.family(), work.components);
        return true;
    }
    const pdflib::ColorSpace base = work.space.base();
    const std::string& family = base.family();
    work.baseComponents = base.components();
    // A gray base, or an ICCBased one with 1 or 4 components, is refused and the image stays as it
    // is.
    const bool accepted = family == "DeviceRGB" || family == "DeviceCMYK" || family == "CalRGB" ||
                          (family == "ICCBased" && work.baseComponents == 3);
    if (!accepted) {
        if (record)
            record->colourspace = colorSpaceToText(work.space);
        return false;
    }
    // The highest index counts from 0, so 255 means 256 entries.
    work.paletteEntries = work.space.highestIndex() + 1;
    work.palette = work.space.colorTable();
    work.spaceName = normalizeColorSpaceName(family, work.baseComponents);
    // Must come last: the lines above still read the palette, its size and the log text from the
    // Indexed space.
    work.space = base;
    return true;
}

bool PDFImageOptimizer::resample(Work& work, PDFImageLogRecord* record, const pdflib::Image& image) const {
    // A JPEG much larger than its target is decoded at a fraction of its size, which its own
    // inverse transform averages; the re-sampler then takes it the rest of the way.
    const int reduction = work.indexed ? 1 : image.sampleReduction(work.targetWidth, work.targetHeight);
    if (reduction > 1) {
        // The re-sampler has to be told the size of the rows it will really receive, not the one
        // in the dictionary.
        work.width = pdflib::Image::reducedLength(work.width, reduction);
        work.height = pdflib::Image::reducedLength(work.height, reduction);
    }
    return resample(work, record, [&](const auto& sink) { image.streamSamples(sink, reduction); });
}

bool PDFImageOptimizer::resample(Work& work, PDFImageLogRecord* record, const SampleSource& samples) const {
    // One budget per picture, as large as the decoded samples may be: samples already held count.
    const std::uint64_t budget = pdflib::kMaxDecodedImageBytes - std::min<std::uint64_t>(work.samples.size(),
                                                                                           pdflib::kMaxDecodedImageBytes);
    std::string resized;
    // An Indexed sample is one index byte per pixel, hence 1 component going in; baseComponents
    // gives the number for the colours coming out.
    if (!resizeSamples(samples, work.width, work.height, work.targetWidth, work.targetHeight, work.spaceName,
                       work.indexed ? 1 : work.components, work.palette, work.paletteEntries, work.baseComponents,
                       budget, resized)) {
        setText(record, &PDFImageLogRecord::resizeRawImageProblem);
        return false;
    }
    work.samples = std::move(resized);
    // These bytes pack the samples from before the re-sampling. Left here, encodeFlate() would
    // store them under the new width and height.
    work.deflated.clear();
    work.width = work.targetWidth;
    work.height = work.targetHeight;
    if (work.indexed) {
        work.expanded = true;
        work.components = work.baseComponents;
    }
    return true;
}

bool PDFImageOptimizer::encodeJPEG(const pdflib::Image& image, Work& work, PDFImageLogRecord* record) const {
    const std::string name = normalizeColorSpaceName(work.space.family(), work.components);
    // A negative type means the colour space has no matching pixel type, and the image is left
    // alone.
    const int colourType = pixelTypeForName(name);
    if (colourType < 0 || work.samples.empty())
        return false;
    MemoryOutputStream jpeg;
    JPEGCompressData request(reinterpret_cast<const std::uint8_t*>(work.samples.data()), work.width, work.height,
                             colourType, effectiveQualityLevel(jpegQuality_), &jpeg);
    JPEGCodec({}, {}, nullptr).encode(request);
    const std::int64_t size = static_cast<std::int64_t>(jpeg.bytes().size());
    if (size == 0 || work.storedLength <= size)
        return false;
    if (record)
        record->imageSizeAfter = size;
    const std::int64_t saved = work.storedLength - size;
    const double percent = static_cast<double>(saved) / static_cast<double>(work.storedLength) * 100.0;
    // Both limits must be passed. From 100,000 to 98,900 bytes saves 1,100 bytes or 1.1 % and is
    // accepted; 200,000 to 198,500 saves only 0.75 %, and 50,000 to 49,000 only 1,000 bytes, so
    // both are refused.
    if ((record && !record->isClean()) || percent <= 1.0 || saved <= 1024)
        return false;
    // libjpeg stores four components as YCCK; readers must be told to undo the transform.
    pdflib::Object parameters;
    if (colourType == PDFFastImage::kCMYK) {
        parameters = pdflib::Object::dictionary();
        parameters.put("ColorTransform", pdflib::Object::integer(1));
    }
    image.replaceData(jpeg.take(), pdflib::Object::name("DCTDecode"), parameters);
    return true;
}

bool PDFImageOptimizer::encodeFlate(const pdflib::Image& image, Work& work, PDFImageLogRecord* record) const {
    if (work.samples.empty())
        return false;
    // Samples that were measured and not re-sampled since are not deflated a second time.
    std::string flate = work.deflated.empty() ? deflate(work.samples) : std::move(work.deflated);
    const std::int64_t size = static_cast<std::int64_t>(flate.size());
    // Unlike JPEG there is no margin here: one byte saved is enough, while an equal size is
    // refused.
    if (work.storedLength <= size)
        return false;
    if (record) {
        record->imageSizeAfter = size;
        if (!record->isClean())
            return false;
    }
    image.replaceData(std::move(flate), pdflib::Object::name("FlateDecode"), pdflib::Object());
    return true;
}

bool PDFImageOptimizer::onContainer(pdflib::Document&, pdflib::Element& container) {
    const PlacedContentMatcher matcher(container);
    if (!matcher.matches())
        return false;
    // Noted before the removal switch is looked at, so callers learn of such content even when it
    // is to be kept.
    hiddenContentFound_ = true;
    if (!removeHiddenContent_)
        return false;
    container.removeProperties();
    container.setTag(std::string(PlacedContentMatcher::kReplacementTag));
    // Set only after both edits, so an error thrown by either leaves the flag false.
    hiddenContentRemoved_ = true;
    return true;
}
