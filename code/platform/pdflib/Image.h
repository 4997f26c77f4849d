// An image of page content: an image XObject, or an inline image (BI ... ID ... EI). Its
// attributes come from its dictionary; its samples are its data with every filter undone: the
// general-purpose filters through qpdf, DCTDecode through libjpeg-turbo, CCITTFaxDecode through
// libtiff. JPXDecode and JBIG2Decode data is not decoded (only a JPEG 2000 header is read, for
// the component count and depth).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/pdflib/ColorSpace.h"
#include "platform/pdflib/Object.h"

namespace pdflib {

enum ImageFlags : unsigned {
    kImageExternal = 0x1, // an image XObject, not an inline image
    kImageIsMask = 0x2,   // a stencil mask (/ImageMask true)
    kImageInterpolate = 0x4,
    kImageHasDecode = 0x8,         // a /Decode array is present
    kImageIndexed = 0x10,          // an Indexed colour space
    kImageMaskedByImage = 0x20,    // /Mask is an image
    kImageMaskedByColorKey = 0x40, // /Mask is a colour-key array
};

struct ImageAttributes {
    unsigned flags = 0;
    int width = 0;
    int height = 0;
    int bitsPerComponent = 0;
    std::vector<double> decode;
    std::string intent;
};

// Decoded samples larger than this are refused before anything is allocated.
inline constexpr std::uint64_t kMaxDecodedImageBytes = std::uint64_t(1) << 29;

class Image {
public:
    bool isXObject() const;
    // The XObject's stream; for an inline image its dictionary as written (abbreviated keys).
    Object object() const;
    // The image dictionary with full key names (the stream's dictionary for an XObject).
    Object dictionary() const;
    ImageAttributes attributes() const;
    // The colour space in use; none for a stencil mask. A JPEG 2000 image without /ColorSpace
    // gets the device space of its component count.
    ColorSpace colorSpace() const;
    // Bytes of the decoded samples: height rows of width x components x bits, each row padded to
    // a whole byte; 0 when the dimensions are not those of an image.
    std::uint64_t decodedLength() const;
    // Exactly decodedLength() bytes (data that ends early is padded with zeros; data is decoded
    // no further than that). Throws Error: kErrorUnsupported for JPXDecode and JBIG2Decode,
    // kErrorLimit past kMaxDecodedImageBytes, kErrorDamaged when the data does not decode or is
    // too short to fill the image's size through its filters, however well compressed.
    std::string samples() const;
    // Throws what samples() would before anything is decoded or allocated (kErrorReplaced too).
    void checkSamples() const;

    // The same samples handed to sink in order, in pieces of any length, as they are decoded:
    // besides the stored data of a DCTDecode or CCITTFaxDecode image, no more than a band of rows
    // is held (the general-purpose filters are streamed from the file). With a reduction of 2, 4
    // or 8 (see sampleReduction) a DCTDecode image is decoded at that fraction of its size: the
    // sink gets sampleWidth x sampleHeight pixels of 8 bits, each close to the mean of the pixels
    // it stands for. Same errors as samples(); what the sink was given by then is to be dropped.
    void streamSamples(const std::function<void(std::string_view)>& sink, int reduction = 1) const;
    // The largest reduction (8, 4, 2, or 1 for none) that streamSamples can do for this image
    // and that still gives at least minWidth x minHeight pixels: only 8-bit DCTDecode image
    // XObjects whose JPEG has the dictionary's size and component count are reduced.
    int sampleReduction(int minWidth, int minHeight) const;
    // The size of the samples at a reduction: each side divided and rounded up.
    static int reducedLength(int length, int reduction) { return (length + reduction - 1) / reduction; }

    // Replaces an image XObject's data with bytes already encoded by the filter (a name, an
    // array of names, or null for none). /Filter and /DecodeParms are set together, so no
    // parameter of the old encoding stays behind; a null decodeParms removes the entry. From then
    // on its samples, through any element of the document, throw kErrorReplaced: they are no
    // longer the file's, and encoding them again would lose quality twice.
    void replaceData(std::string encoded, const Object& filter, const Object& decodeParms) const;

    struct Data;

private:
    int reductionFor(int minWidth, int minHeight) const;
    // decodedLength(), once the checks of checkSamples() passed.
    std::uint64_t checkedLength() const;

    explicit Image(std::shared_ptr<const Data> data) : data_(std::move(data)) {}
    friend struct ImageAccess;
    std::shared_ptr<const Data> data_;
};

} // namespace pdflib
