// The header fields of JPEG 2000 data (ISO/IEC 15444-1): the image header box of a JP2 file, or
// the SIZ marker segment of a raw codestream.
#include "platform/pdflib/ImageCodecs_p.h"

#include <algorithm>

namespace pdflib::detail {

namespace {

std::uint32_t be32(std::string_view d, std::size_t at) {
    return std::uint32_t(static_cast<unsigned char>(d[at])) << 24 |
           std::uint32_t(static_cast<unsigned char>(d[at + 1])) << 16 |
           std::uint32_t(static_cast<unsigned char>(d[at + 2])) << 8 |
           std::uint32_t(static_cast<unsigned char>(d[at + 3]));
}
std::uint16_t be16(std::string_view d, std::size_t at) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(d[at]) << 8 |
                                      static_cast<unsigned char>(d[at + 1]));
}

// SIZ: Lsiz Rsiz Xsiz Ysiz XOsiz YOsiz XTsiz YTsiz XTOsiz YTOsiz Csiz, then Ssiz per component.
std::optional<JPXHeader> fromCodestream(std::string_view d) {
    if (d.size() < 4 + 39 || be16(d, 0) != 0xFF4F || be16(d, 2) != 0xFF51)
        return std::nullopt;
    const std::string_view siz = d.substr(4);
    const std::uint32_t width = be32(siz, 4), height = be32(siz, 8), x0 = be32(siz, 12), y0 = be32(siz, 16);
    const int components = be16(siz, 36);
    if (width <= x0 || height <= y0 || components == 0)
        return std::nullopt;
    return JPXHeader{width - x0, height - y0, components, (static_cast<unsigned char>(siz[38]) & 0x7F) + 1};
}

// Boxes: length (4, or 1 then an 8-byte length, or 0 for "to the end"), type (4), contents.
std::optional<JPXHeader> fromBoxes(std::string_view d, int depth) {
    std::size_t at = 0;
    while (depth < 4 && at + 8 <= d.size()) {
        std::uint64_t length = be32(d, at);
        const std::string_view type = d.substr(at + 4, 4);
        std::size_t header = 8;
        if (length == 1) {
            if (at + 16 > d.size())
                return std::nullopt;
            length = std::uint64_t(be32(d, at + 8)) << 32 | be32(d, at + 12);
            header = 16;
        } else if (length == 0) {
            length = d.size() - at;
        }
        if (length < header)
            return std::nullopt;
        const std::string_view contents = d.substr(
            at + header,
            static_cast<std::size_t>(std::min<std::uint64_t>(length - header, d.size() - at - header)));
        if (type == "jp2h")
            return fromBoxes(contents, depth + 1);
        if (type == "ihdr" && contents.size() >= 14) {
            const int bits = static_cast<unsigned char>(contents[10]);
            return JPXHeader{be32(contents, 4), be32(contents, 0), be16(contents, 8),
                             bits == 255 ? 0 : (bits & 0x7F) + 1};
        }
        if (type == "jp2c")
            return fromCodestream(contents);
        if (length > d.size() - at)
            return std::nullopt;
        at += static_cast<std::size_t>(length);
    }
    return std::nullopt;
}

} // namespace

std::optional<JPXHeader> readJPXHeader(std::string_view data) {
    return data.size() >= 2 && be16(data, 0) == 0xFF4F ? fromCodestream(data) : fromBoxes(data, 0);
}

} // namespace pdflib::detail
