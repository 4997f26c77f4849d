// An image of page content: an image XObject, or an inline image (BI ... ID ... EI). Its
// attributes come from its dictionary; its samples are its data with every filter undone: the
// general-purpose filters through qpdf, DCTDecode through libjpeg-turbo, CCITTFaxDecode through
// libtiff. JPXDecode and JBIG2Decode data is not decoded (only a JPEG 2000 header is read, for
// the component count and depth).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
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
    // Exactly decodedLength() bytes (short data is padded with zeros). Throws Error:
    // kErrorUnsupported for JPXDecode and JBIG2Decode, kErrorLimit past kMaxDecodedImageBytes,
    // kErrorDamaged when the data does not decode.
    std::string samples() const;

    struct Data;

private:
    explicit Image(std::shared_ptr<const Data> data) : data_(std::move(data)) {}
    friend struct ImageAccess;
    std::shared_ptr<const Data> data_;
};

} // namespace pdflib
