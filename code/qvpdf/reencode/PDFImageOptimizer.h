// The third pass: meets the image elements in the finder's order, takes each one's candidate and
// stores the image XObject again, once however often it is drawn: re-sampled down to the size
// the finder worked out, then compressed as JPEG or Flate, replacing the data only when the new
// data is smaller (for JPEG by more than 1 % and 1024 bytes). Bi-level fax images are tried as
// Flate at their own size. Placed content (the private data of a layout program) is found and, on
// request, stripped.
//
// Contract: walked once, after the finder, with a copy of its candidates and, when logging, its
// log rewound. PDF library errors inside an image step leave that image as it was; the engine's
// own errors (JPEG write error, out of memory outside the pixel work) pass on to the caller.
#pragma once

#include <cstdint>
#include <string>

#include "qvpdf/pixels/PDFFastImage.h"
#include "qvpdf/walk/PDFImageParser.h"
#include "qvpdf/walk/ProgressCallback.h"

namespace pdflib {
class ColorSpace;
class Error;
class Image;
class Object;
} // namespace pdflib

struct PDFImageLogRecord;

class PDFImageOptimizer : public PDFImageParser {
public:
    PDFImageOptimizer(bool allowJPEGConversion, bool allowResizing, int jpegQuality, ProgressCallback* progress,
                      bool removeHiddenContent);

    bool hiddenContentFound() const { return hiddenContentFound_; }
    bool hiddenContentRemoved() const { return hiddenContentRemoved_; }

protected:
    bool onImage(pdflib::Document& document, pdflib::Element& element) override;
    bool onContainer(pdflib::Document& document, pdflib::Element& container) override;

private:
    enum class Method { Unchanged, Flate, JPEG };
    struct Work;

    Method chooseMethod(Work& work, std::uint64_t decodedLength) const;
    bool reencode(const pdflib::Image& image, const ImageResizeData& candidate, std::uint64_t decodedLength,
                  PDFImageLogRecord* record);
    // The step's answer when the samples cannot be read.
    static bool samplesUnreadable(const pdflib::Error& error, PDFImageLogRecord* record);
    // Target size and palette of the re-sampling, when it is due; false leaves the image alone.
    bool planResample(Work& work, PDFImageLogRecord* record) const;
    bool resample(Work& work, PDFImageLogRecord* record, const pdflib::Image& image) const;
    bool resample(Work& work, PDFImageLogRecord* record, const SampleSource& samples) const;
    bool encodeJPEG(const pdflib::Image& image, Work& work, PDFImageLogRecord* record) const;
    bool encodeFlate(const pdflib::Image& image, Work& work, PDFImageLogRecord* record) const;

    bool allowJPEGConversion_;
    bool allowResizing_;
    int jpegQuality_;
    std::size_t nextCandidate_ = 0;
    bool removeHiddenContent_;
    bool hiddenContentFound_ = false;
    bool hiddenContentRemoved_ = false;
};

// The stream dictionary's /Filter is the filter, alone or after ASCII85Decode steps.
bool hasFilter(const pdflib::Object& dictionary, const std::string& filter);
// DeviceRGB, DeviceCMYK and DeviceGray as they are; CalRGB as DeviceRGB; ICCBased as the device
// space of its component count; any other name as it is.
std::string normalizeColorSpaceName(const std::string& family, int components);
// The quality level the encoder is given: 1 to 9, anything else as 8.
int effectiveQualityLevel(int jpegQuality);
