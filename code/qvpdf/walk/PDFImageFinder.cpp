/*
 * Decides for each image placement whether the picture may be downsampled, and to what size.
 * beginPage sets the page's unit, pushState and popState keep the product of the enclosing
 * matrices, and onImage combines both with the image's own matrix, applies the rules and appends
 * one candidate entry, null for a refused image. Placements of one object, and objects with equal
 * samples, share one size record that grows to the largest need. With a log attached the rules
 * also note why they refused, and more of them are run.
 */
#include "qvpdf/walk/PDFImageFinder.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <optional>

#include "engine/md4/MD5Digest.h"
#include "platform/pdflib/ColorSpace.h"
#include "platform/pdflib/Content.h"
#include "platform/pdflib/Document.h"
#include "platform/pdflib/Error.h"
#include "platform/pdflib/Image.h"
#include "platform/pdflib/Page.h"
#include "qvpdf/log/CosText.h"
#include "qvpdf/log/PDFOptimizationLog.h"
#include "qvpdf/session/DocumentQueries.h"
#include "utils/TextConversion.h"

namespace {

// Compared as whole strings with the names of a Filter array joined by commas, so both the set of
// filters and their order count.
constexpr const char* kAcceptedFilterChains[] = {"DCTDecode",
                                                 "ASCII85Decode,DCTDecode",
                                                 "FlateDecode",
                                                 "ASCII85Decode,FlateDecode",
                                                 "CCITTFaxDecode",
                                                 "ASCII85Decode,CCITTFaxDecode",
                                                 "FlateDecode,DCTDecode",
                                                 "ASCII85Decode,FlateDecode,DCTDecode"};
constexpr const char* kCandidateFamilies[] = {"DeviceRGB",  "ICCBased", "DeviceCMYK",
                                              "DeviceGray", "CalRGB",   "Indexed"};

// The pdfx schema of PDF/X-1a and X-3 (version 1.3), and the PDF/X identification schema of
// ISO 15930-7 and later.
constexpr std::string_view kPdfxNamespace = "http://ns.adobe.com/pdfx/1.3/";
constexpr std::string_view kPdfxIdNamespace = "http://www.npes.org/pdfx/ns/id/";

// Nearest integer, halves away from zero, kept within int.
int nearest(double x) {
    const double r = x >= 0 ? std::floor(x + 0.5) : std::ceil(x - 0.5);
    // Converting a double outside the range of int is undefined, so the limits are applied before
    // the cast.
    return static_cast<int>(std::clamp(r, static_cast<double>(INT_MIN), static_cast<double>(INT_MAX)));
}

// The MD5 of the image's samples, read band by band so a large picture is never held whole.
qvutils::ByteString sampleDigest(const pdflib::Image& image) {
    MD5Digest md5;
    image.streamSamples([&](std::string_view piece) { md5.update(piece.data(), piece.size()); });
    std::uint8_t digest[16];
    md5.final(digest);
    return qvutils::ByteString(digest, sizeof digest);
}

// A one-bit picture in an ICCBased or Indexed space does not pass, even with a single component.
bool isFaxImage(int bits, int components, const std::string& family) {
    return bits == 1 && components == 1 && family == "DeviceGray";
}

// The stored length of the image's stream; for an inline image the estimate from its
// dictionary; 0 (and a note) when neither can be had.
std::int64_t imageSizeBefore(const pdflib::Object& cos, PDFImageLogRecord& record) {
    try {
        return cos.storedLength();
    } catch (const pdflib::Error&) {
    }
    // Reached when the stream has no stored length to give. A dictionary without whole-number W, H
    // and BPC falls through to the note below.
    try {
        if (const auto [ok, size] = imageSizeFromDictionary(cos); ok)
            return size;
    } catch (const pdflib::Error&) {
    }
    record.generalException = u"Y";
    return 0;
}

} // namespace

PDFImageFinder::PDFImageFinder(int targetPpi, bool removeASCIIFilters, ProgressCallback* progress)
    : PDFImageParser(progress), targetPpi_(targetPpi),
      acceptedFilterChains_(std::begin(kAcceptedFilterChains), std::end(kAcceptedFilterChains)),
      removeASCIIFilters_(removeASCIIFilters) {}

bool PDFImageFinder::beginPage(const pdflib::Page& page) {
    userUnit_ = page.userUnit(); // 1 when the page has none or an unusable one: never skips a page
    return true;
}

void PDFImageFinder::pushState(const pdflib::Element& element) {
    const pdflib::Matrix m = element.matrix();
    // An all-zero matrix would wipe out the placement of everything inside it, so it is left out
    // and the enclosing product stays in force.
    const bool nonZero = m.a != 0 || m.b != 0 || m.c != 0 || m.d != 0 || m.e != 0 || m.f != 0;
    // Each entry is the product of the matrices up to its level, so an image deep inside costs
    // one product, not one per level.
    if (nonZero)
        matrixStack_.push_back(matrixStack_.empty() ? m : m * matrixStack_.back());
    // A flag is kept for each level, pushed or not, so popState removes a matrix only where one
    // was added. Levels of non-zero, zero and non-zero leave three flags but two matrices.
    matrixPushed_.push_back(nonZero);
    ++depth_;
}

void PDFImageFinder::popState() {
    --depth_;
    // A pop without a matching push lowers depth_ but must not touch the empty stacks.
    if (matrixPushed_.empty())
        return;
    if (matrixPushed_.back())
        matrixStack_.pop_back();
    matrixPushed_.pop_back();
}

bool PDFImageFinder::onImage(pdflib::Document& document, pdflib::Element& element) {
    const pdflib::Image image = element.image();
    const std::uint64_t length = image.decodedLength();
    const pdflib::Object cos = image.object();
    // The image's own matrix is applied first, then the product of the levels around it, in the
    // same order as in pushState.
    const pdflib::Matrix full = matrixStack_.empty() ? element.matrix() : element.matrix() * matrixStack_.back();
    const pdflib::ImageAttributes a = image.attributes();

    std::optional<PDFImageLogRecord> record;
    if (log())
        record.emplace();
    // Null without a log. The rules take this as the sign that they may stop at the first failure.
    PDFImageLogRecord* facts = record ? &*record : nullptr;
    bool candidate = true;
    // The field is passed as a pointer to member, so one helper serves all the notes. A later
    // refusal overwrites an earlier one in the same field: a mask that is also masked by colour
    // key ends as "Y (col array)".
    auto refuse = [&](std::u16string PDFImageLogRecord::*field, const char16_t* text) {
        candidate = false;
        if (facts)
            facts->*field = text;
    };
    if (!(a.flags & pdflib::kImageExternal))
        refuse(&PDFImageLogRecord::external, u"N");
    if (a.flags & pdflib::kImageIsMask)
        refuse(&PDFImageLogRecord::mask, u"Y");
    if (a.flags & pdflib::kImageMaskedByImage)
        refuse(&PDFImageLogRecord::mask, u"Y (pos)");
    if (a.flags & pdflib::kImageMaskedByColorKey)
        refuse(&PDFImageLogRecord::mask, u"Y (col array)");
    // Called even after a refusal above, so that the record also receives the notes of the
    // remaining rules.
    if (!isCandidate(image, facts, document))
        candidate = false;
    // An identity placement shows the picture one unit wide and high, which at 300 ppi and a user
    // unit of 1 would be 4 by 4 pixels.
    if (full.isIdentity())
        refuse(&PDFImageLogRecord::resizeNegative, u"Y");
    if (facts)
        facts->imageSizeBefore = imageSizeBefore(cos, *facts);

    // A refused image still takes a place, so positions in the list follow the order of the images
    // met. This must come before the record is moved away, as candidateFor writes to it through
    // facts.
    mutableCandidates().push_back(candidate ? candidateFor(image, full, facts) : nullptr);
    if (record)
        log()->addRecord(std::move(*record));

    // PDFEstimator counts the full decoded length of each placement; this pass accounts for half
    // of it, rounded down.
    advance(length / 2);
    return false;
}

// Looks the picture up by object first and by samples second. The records are shared pointers, so
// a size raised here also changes candidates handed out earlier: an object placed at 100 by 50 and
// then at 80 by 90 ends as 100 by 90 in both.
std::shared_ptr<PDFImageParser::ImageResizeData> PDFImageFinder::candidateFor(const pdflib::Image& image,
                                                                              const pdflib::Matrix& placement,
                                                                              PDFImageLogRecord* facts) {
    // displayedSize returns the height first; swapping the names here would compile and turn each
    // target on its side.
    const auto [height, width] = displayedSize(placement, userUnit_, targetPpi_);
    const pdflib::ObjectId id = image.object().id();
    KnownImage known;
    bool sharesSize = false;
    if (const auto seen = imagesByObject_.find(id); seen != imagesByObject_.end()) {
        known = seen->second;
        sharesSize = true;
        if (facts)
            facts->repeated = true;
    } else {
        known.image = std::make_shared<QVCosImageObj>(QVCosImageObj{image.object(), false});
        known.dims = std::make_shared<QVImageDims>(QVImageDims{width, height});
        // Starts empty; sameSamples fills it once a second picture of this length makes a digest
        // necessary.
        known.digest = std::make_shared<qvutils::ByteString>();
        const auto same = sameSamples(image, known);
        if (same != imagesByDigest_.end()) {
            // Size and digest are taken over from the equal picture, but known.image stays this
            // object's own, since each object has its own stream.
            known.dims = same->second.dims;
            known.digest = same->second.digest;
            sharesSize = true;
            if (facts)
                facts->omit = true;
        }
        // Stored after the sharing is settled, so a later placement of this object finds the
        // common size record and not the one just dropped.
        imagesByObject_.emplace(id, known);
    }
    if (sharesSize) {
        // Width and height grow separately, so the result may combine the width of one placement
        // with the height of another.
        known.dims->width = std::max(known.dims->width, width);
        known.dims->height = std::max(known.dims->height, height);
    }
    return std::make_shared<ImageResizeData>(ImageResizeData{known.image, known.dims, known.digest});
}

// Samples can only be equal when their lengths are, so an image is decoded for its digest only
// once another of the same decoded length comes along: a picture like no other is not decoded
// here at all.
std::map<PDFImageFinder::Digest, PDFImageFinder::KnownImage>::iterator
PDFImageFinder::sameSamples(const pdflib::Image& image, const KnownImage& known) {
    // Keeps the first picture of each length together with its records, so its digest can be made
    // later. Of three pictures of one length, the first alone costs no decoding, the second has
    // both decoded, and the third only itself.
    const auto [first, isFirst] = firstOfLength_.try_emplace(image.decodedLength(), image, known);
    if (isFirst)
        return imagesByDigest_.end();
    // A picture whose samples cannot be read is like no other; it is left as it is later on.
    auto remember = [&](const pdflib::Image& which, const KnownImage& what) {
        try {
            *what.digest = sampleDigest(which);
        } catch (const pdflib::Error&) {
            return imagesByDigest_.end();
        }
        Digest key;
        // The digest was written through the shared pointer, so the candidate already handed out
        // for this picture has it too. The copy serves as the map key.
        std::copy(what.digest->begin(), what.digest->end(), key.begin());
        // An existing entry is kept, and its iterator tells the caller whose size to share. The
        // image pointer is null because the object is not part of what is shared.
        const auto [same, isNew] = imagesByDigest_.try_emplace(key, KnownImage{nullptr, what.dims, what.digest});
        return isNew ? imagesByDigest_.end() : same;
    };
    // The first picture has to be entered before the new one is looked up, or the two would not
    // meet. If its samples could not be read the digest is still empty, and the next picture of
    // this length tries again.
    if (first->second.second.digest->empty())
        remember(first->second.first, first->second.second);
    return remember(image, known);
}

// Applies the rules that depend on the picture and not on its placement. The answer is the same
// with or without a record; a record only makes the later rules run on after a failure, to collect
// their notes.
bool PDFImageFinder::isCandidate(const pdflib::Image& image, PDFImageLogRecord* facts,
                                 pdflib::Document& document) {
    bool candidate = true;
    // Notes a failed rule; without a record the first failure settles it.
    auto failed = [&] {
        candidate = false;
        return facts == nullptr;
    };
    const pdflib::ColorSpace space = image.colorSpace();
    const std::string& family = space.family();
    if (std::find(std::begin(kCandidateFamilies), std::end(kCandidateFamilies), family) ==
        std::end(kCandidateFamilies)) {
        if (facts)
            facts->colourspace = colorSpaceToText(space);
        if (failed())
            return false;
    }
    const pdflib::ImageAttributes a = image.attributes();
    // A picture without a Decode array passes here; one that has it must have the default values
    // for its colour space.
    if ((a.flags & pdflib::kImageHasDecode) && !decodeIsDefault(a, image, space)) {
        if (facts)
            facts->decodeArray = u"Y";
        if (failed())
            return false;
    }
    const int bits = a.bitsPerComponent;
    // Eight bits pass in any document. The document is asked only for one-bit pictures, and depths
    // such as 2, 4 and 16 are refused.
    if (bits != 8 && !(bits == 1 && oneBitAllowed(document))) {
        if (facts)
            facts->bitsPerComp = qvutils::decimalText(bits);
        if (failed())
            return false;
    }
    const int components = space.components();
    if (components != 1 && components != 3 && components != 4) {
        if (facts)
            facts->components = qvutils::decimalText(components);
        if (failed())
            return false;
    }
    const pdflib::Object dictionary = image.dictionary();
    if (dictionary.hasKey("Alternates")) {
        if (facts)
            facts->alternate = u"Y";
        if (failed())
            return false;
    }
    // Matte says that the colours were already blended with the mask, which ties the mask's
    // dimensions to the picture's, so the picture cannot be resized by itself. A soft mask without
    // Matte is no obstacle.
    const pdflib::Object softMask = dictionary.get("SMask");
    if (softMask.type() == pdflib::ObjectType::Stream && softMask.streamDictionary().hasKey("Matte")) {
        if (facts)
            facts->smaskMatte = u"Y";
        if (failed())
            return false;
    }
    if (!filtersAccepted(image, bits, components, family, facts))
        candidate = false;
    return candidate;
}

// Handles a missing filter, a single name and an array in turn. In all three a one-bit picture
// passes only when it is fax coded, and a fax coded one only when isFaxImage agrees.
bool PDFImageFinder::filtersAccepted(const pdflib::Image& image, int bits, int components,
                                     const std::string& family, PDFImageLogRecord* facts) {
    const pdflib::Object filter = image.dictionary().get("Filter");
    auto refuseFax = [&] {
        if (facts) {
            facts->bitsPerComp = qvutils::decimalText(bits);
            facts->components = qvutils::decimalText(components);
            facts->colourspace = family;
            facts->filter = cosObjectToText(filter);
        }
        return false;
    };
    auto refuseOneBit = [&] {
        if (facts) {
            facts->bitsPerComp = u"1";
            facts->filter = cosObjectToText(filter);
        }
        return false;
    };
    // Uncompressed samples are accepted unless they are one bit deep.
    if (filter.isNull()) {
        if (bits != 1)
            return true;
        if (facts) {
            facts->bitsPerComp = u"1";
            facts->filter = "None";
        }
        return false;
    }
    if (filter.type() != pdflib::ObjectType::Array) {
        const std::string name = filter.nameValue();
        if (name != "DCTDecode" && name != "FlateDecode" && name != "CCITTFaxDecode") {
            if (facts)
                facts->filter = cosObjectToText(filter);
            return false;
        }
        // Settled before the one-bit test below, which would otherwise refuse each fax picture.
        if (name == "CCITTFaxDecode")
            return isFaxImage(bits, components, family) || refuseFax();
        return bits != 1 || refuseOneBit();
    }

    // An array of ASCII85Decode and FlateDecode becomes "ASCII85Decode,FlateDecode", the form used
    // in the accepted list. An empty array gives an empty chain, which is not in that list.
    std::string chain;
    bool hasASCII85 = false, hasFax = false;
    for (std::size_t i = 0; i < filter.size(); ++i) {
        const std::string name = filter.at(i).nameValue();
        chain += (i > 0 ? "," : "") + name;
        hasASCII85 = hasASCII85 || name.find("ASCII85Decode") != std::string::npos;
        // The shorter text is also found inside "CCITTFaxDecode", so the usual name matches.
        hasFax = hasFax || name.find("CITTFaxDecode") != std::string::npos;
    }
    bool accepted = true;
    if (std::find(acceptedFilterChains_.begin(), acceptedFilterChains_.end(), chain) ==
        acceptedFilterChains_.end()) {
        accepted = false;
        // A longer chain is noted only as a flag; a lone filter is noted by its name.
        if (facts && filter.size() > 1)
            facts->multipleFilters = true;
        else if (facts)
            facts->filter = chain;
    } else if (hasASCII85) {
        // 1 notes that the ASCII85 layer may be removed, 2 that its presence refuses the picture.
        if (facts)
            facts->asciiFilter = removeASCIIFilters_ ? 1 : 2;
        accepted = removeASCIIFilters_;
    }
    if (!accepted && !facts)
        return false;
    // accepted stands last on purpose: tested first, it would cut off refuseFax and its notes for
    // a chain already refused. The same holds for the one-bit return below.
    if (hasFax)
        return (isFaxImage(bits, components, family) || refuseFax()) && accepted;
    return (bits != 1 || refuseOneBit()) && accepted;
}

bool PDFImageFinder::oneBitAllowed(pdflib::Document& document) {
    // Below PDF 1.4 the answer is no, without a look at the metadata.
    if (pdfMajor() < 1 || (pdfMajor() == 1 && pdfMinor() < 4))
        return false;
    // 0 means not asked yet, 1 PDF/X and 2 not PDF/X, so the up to five metadata lookups are not
    // repeated for each one-bit picture.
    if (pdfxState_ == 0)
        pdfxState_ = isPDFX(document) ? 1 : 2;
    return pdfxState_ == 2;
}

bool PDFImageFinder::decodeIsDefault(const pdflib::ImageAttributes& a, const pdflib::Image& image,
                                     const pdflib::ColorSpace& space) const {
    const pdflib::Object decode = image.dictionary().get("Decode");
    if (decode.type() != pdflib::ObjectType::Array)
        return false;
    const std::string& family = space.family();
    // Indexed samples map to palette positions, so the default runs to 2^bits - 1: 0 to 255 at 8
    // bits, 0 to 1 at one bit. The clamp bounds the exponent whatever depth the file states.
    if (family == "Indexed")
        return cosArrayEquals({0, std::ldexp(1.0, std::clamp(a.bitsPerComponent, 0, 16)) - 1}, decode);
    // CalGray is not a candidate family, so it gets here only while a record is being filled.
    if (family == "DeviceGray" || family == "CalGray")
        return cosArrayEquals({0, 1}, decode);
    if (family == "DeviceRGB" || family == "CalRGB")
        return cosArrayEquals({0, 1, 0, 1, 0, 1}, decode);
    // For CMYK the fully inverted array is accepted beside the default one.
    if (family == "DeviceCMYK")
        return cosArrayEquals({0, 1, 0, 1, 0, 1, 0, 1}, decode) ||
               cosArrayEquals({1, 0, 1, 0, 1, 0, 1, 0}, decode);
    // Any other family is refused once it has a Decode array, ICCBased included, whatever the
    // values are.
    return false;
}

// An image fills the unit square, so the lengths of the matrix's two axis vectors are its sides in
// user units. With a = 144, b = 0, a user unit of 1 and 150 ppi the width is 144 / 72 * 150 = 300
// pixels. Mirroring and rotation do not change the result, and a very small placement can round to
// 0.
std::pair<int, int> PDFImageFinder::displayedSize(const pdflib::Matrix& m, double userUnit, int targetPpi) {
    const double xScale = m.b == 0 ? std::fabs(m.a) : std::sqrt(m.a * m.a + m.b * m.b);
    const double yScale = m.c == 0 ? std::fabs(m.d) : std::sqrt(m.c * m.c + m.d * m.d);
    const int width = nearest(targetPpi * (xScale * userUnit / 72));
    const int height = nearest((yScale * userUnit / 72) * targetPpi);
    return {height, width};
}

// Integers and reals may be mixed, so [0 1.0] equals {0, 1}. An element of another type makes the
// arrays unequal, as does a different length.
bool cosArrayEquals(const std::vector<double>& expected, const pdflib::Object& array) {
    if (array.type() != pdflib::ObjectType::Array || array.size() != expected.size())
        return false;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const pdflib::Object item = array.at(i);
        if (item.type() == pdflib::ObjectType::Integer) {
            if (static_cast<double>(item.integerValue()) != expected[i])
                return false;
        } else if (item.type() == pdflib::ObjectType::Real) {
            // Reals are compared in single precision, so digits beyond that do not make a
            // difference.
            if (static_cast<float>(item.numberValue()) != static_cast<float>(expected[i]))
                return false;
        } else {
            return false;
        }
    }
    return true;
}

// One marker is enough, and the Info entries come first, so the XMP is read only when both are
// missing or empty.
bool isPDFX(const pdflib::Document& document) {
    return hasInfoKey(document, "GTS_PDFXVersion") || hasInfoKey(document, "GTS_PDFXConformance") ||
           hasXmpProperty(document, kPdfxNamespace, "pdfx:GTS_PDFXVersion") ||
           hasXmpProperty(document, kPdfxNamespace, "pdfx:GTS_PDFXConformance") ||
           hasXmpProperty(document, kPdfxIdNamespace, "pdfxid:GTS_PDFXVersion");
}

// Reads the short keys of inline images. 100 by 50 pixels in RGB at 8 bits give 3 * 8 * 50 * 100 /
// 8 = 15000 bytes. An unknown colour space counts as 0 components, so the size is 0 but still
// reported as found.
std::pair<bool, std::int64_t> imageSizeFromDictionary(const pdflib::Object& dictionary) {
    const pdflib::Object w = dictionary.get("W"), h = dictionary.get("H"), bpc = dictionary.get("BPC");
    if (w.type() != pdflib::ObjectType::Integer || h.type() != pdflib::ObjectType::Integer ||
        bpc.type() != pdflib::ObjectType::Integer)
        return {false, 0};
    const std::string cs = dictionary.get("CS").nameValue();
    const int components = cs == "G" || cs == "DeviceGray" || cs == "I" || cs == "Indexed" ? 1
                           : cs == "RGB" || cs == "DeviceRGB"                              ? 3
                           : cs == "CMYK" || cs == "DeviceCMYK"                            ? 4
                                                                                           : 0;
    // Each factor is kept to what an image can have, so the product stays within 64 bits.
    constexpr std::int64_t kMaxDimension = std::int64_t(1) << 24;
    // At most 4 * 32 * 2^24 * 2^24 = 2^55. Negative values count as 0, and dividing last rounds
    // down once for the whole picture, not once for each row.
    const std::int64_t size = components * std::clamp<std::int64_t>(bpc.integerValue(), 0, 32) *
                              std::clamp<std::int64_t>(h.integerValue(), 0, kMaxDimension) *
                              std::clamp<std::int64_t>(w.integerValue(), 0, kMaxDimension) / 8;
    return {true, size};
}
