// Inside the layer: the decoders of the image filters qpdf does not undo. Each throws Error
// (kErrorDamaged, or kErrorLimit past maxBytes or jpegscans::kMaxScans) and keeps nothing
// process-wide.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace pdflib::detail {

// DCTDecode, handing the rows to `rows` a band at a time. colorTransform: the /ColorTransform
// parameter, -1 when absent (the JPEG's own markers decide). The samples come out in the JPEG's
// colour model (gray, RGB or CMYK), as PDF defines the filter's output. reduction 1, 2, 4 or 8
// decodes at that fraction of the size (each side rounded up), through libjpeg's scaled inverse
// DCT. Progressive JPEGs are held whole by libjpeg while they decode.
void decodeDCT(std::string_view data, int colorTransform, int reduction, std::size_t maxBytes,
               const std::function<void(std::string_view)>& rows);

struct DCTHeader {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    int components = 0;
};
// The size and components of a JPEG, from its header (the data may end after it).
std::optional<DCTHeader> readDCTHeader(std::string_view data);

struct CCITTParameters {
    int k = 0;
    int columns = 1728;
    int rows = 0;
    bool encodedByteAlign = false;
    bool blackIs1 = false;
};
// CCITTFaxDecode: rows of (columns + 7) / 8 bytes, 0 for black unless blackIs1.
std::string decodeCCITT(std::string_view data, const CCITTParameters& parameters, std::size_t maxBytes);

struct JPXHeader {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    int components = 0;
    int bitsPerComponent = 0;
};
// The size, components and depth of a JP2 file or a raw JPEG 2000 codestream.
std::optional<JPXHeader> readJPXHeader(std::string_view data);

} // namespace pdflib::detail
