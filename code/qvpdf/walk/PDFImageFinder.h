// The second pass: meets every image element in walk order, decides whether it is a candidate
// for re-encoding, works out the size in pixels at which it is shown at the target resolution,
// and notices an XObject drawn again and XObjects with identical samples (MD5), which then share
// one target size: the largest. It leaves one candidate entry per image element (empty for a
// non-candidate) and, with a log, one record per image element saying why an image was refused.
// It never changes content. Cancelling through the progress sink stops the walk with kCancelled.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/pdflib/Image.h"
#include "platform/pdflib/Matrix.h"
#include "qvpdf/walk/PDFImageParser.h"
#include "qvpdf/walk/ProgressCallback.h"

namespace pdflib {
class ColorSpace;
class Image;
struct ImageAttributes;
} // namespace pdflib

struct PDFImageLogRecord;

class PDFImageFinder : public PDFImageParser {
public:
    PDFImageFinder(int targetPpi, bool removeASCIIFilters, ProgressCallback* progress);

    // The eligibility rules; with a record every rule is tested and each failure noted there.
    bool isCandidate(const pdflib::Image& image, PDFImageLogRecord* record, pdflib::Document& document);
    bool decodeIsDefault(const pdflib::ImageAttributes& attributes, const pdflib::Image& image,
                         const pdflib::ColorSpace& space) const;
    // (height, width) in pixels of the unit square mapped by the matrix, at the resolution.
    static std::pair<int, int> displayedSize(const pdflib::Matrix& placement, double userUnit, int targetPpi);

protected:
    bool beginPage(const pdflib::Page& page) override;
    void pushState(const pdflib::Element& element) override;
    void popState() override;
    bool onImage(pdflib::Document& document, pdflib::Element& image) override;

private:
    struct KnownImage {
        std::shared_ptr<QVCosImageObj> image;
        std::shared_ptr<QVImageDims> dims;
        std::shared_ptr<qvutils::ByteString> digest;
    };
    using Digest = std::array<std::uint8_t, 16>;

    bool filtersAccepted(const pdflib::Image& image, int bits, int components, const std::string& family,
                         PDFImageLogRecord* record);
    bool oneBitAllowed(pdflib::Document& document);
    // The first earlier image whose samples equal this one's, by their digests (end() when none).
    std::map<Digest, KnownImage>::iterator sameSamples(const pdflib::Image& image, const KnownImage& known);
    std::shared_ptr<ImageResizeData> candidateFor(const pdflib::Image& image, const pdflib::Matrix& placement,
                                                  PDFImageLogRecord* record);

    double userUnit_ = 0;
    std::uint32_t depth_ = 0;
    int targetPpi_;
    std::vector<pdflib::Matrix> matrixStack_; // products of the non-zero matrices, innermost last
    std::vector<bool> matrixPushed_;
    int pdfxState_ = 0; // 0 not known yet, 1 PDF/X, 2 not
    std::vector<std::string> acceptedFilterChains_;
    bool removeASCIIFilters_;
    std::map<pdflib::ObjectId, KnownImage> imagesByObject_;
    std::map<Digest, KnownImage> imagesByDigest_;
    // The first image of each decoded length, whose digest is made only when a second comes.
    std::map<std::uint64_t, std::pair<pdflib::Image, KnownImage>> firstOfLength_;
};

// The array has the expected numbers (reals compared as single-precision floats).
bool cosArrayEquals(const std::vector<double>& expected, const pdflib::Object& array);
// PDF/X: the Info entries or the XMP properties that name a PDF/X version or conformance.
bool isPDFX(const pdflib::Document& document);
// An inline image's decoded size from its W, H, BPC and CS entries; false when they are not
// integers.
std::pair<bool, std::int64_t> imageSizeFromDictionary(const pdflib::Object& dictionary);
