// TIFF files made by the tests: with libtiff for the usual layouts and compressions, and byte by
// byte for the damaged and unusual structures libtiff would not write.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace tifftest {

// One page written with libtiff. Samples follow a smooth pattern that LZW compresses well, or
// pseudo-random noise that it cannot.
struct Page {
    std::uint32_t width = 48;
    std::uint32_t height = 32;
    std::uint16_t samples = 3;
    std::uint16_t bits = 8;
    std::uint16_t photometric = 2; // RGB
    std::uint16_t compression = 1;
    std::uint16_t planar = 1;
    std::uint32_t rowsPerStrip = 8;
    std::uint32_t tile = 0;        // tile width and length; 0 for strips
    std::uint16_t orientation = 0; // 0: no tag
    bool alpha = false;            // the last sample is associated alpha
    bool palette = false;
    bool noise = false;
    std::string description;
};
// bigEndian: "MM" byte order.
void writeTIFF(const std::filesystem::path& path, const std::vector<Page>& pages, bool bigEndian = false);

// A directory entry as it is stored (little-endian value bytes).
struct Field {
    std::uint16_t tag;
    std::uint16_t type;
    std::uint32_t count;
    std::string bytes;
};
Field shorts(std::uint16_t tag, const std::vector<std::uint16_t>& values);
Field longs(std::uint16_t tag, const std::vector<std::uint32_t>& values);
Field ascii(std::uint16_t tag, const std::string& text);
Field rational(std::uint16_t tag, std::uint32_t numerator, std::uint32_t denominator);
Field undefined(std::uint16_t tag, const std::string& bytes);

// A one-strip 8-bit grey page written byte by byte; the layout fields are added by the builder.
struct RawPage {
    std::uint32_t width = 16;
    std::uint32_t height = 8;
    std::vector<Field> fields;     // added to the page's, or in place of one of the same tag
    std::string data;              // the stored bytes; empty: width x height bytes of a pattern
    std::vector<Field> exif;       // written as the page's EXIF directory when not empty
    bool planarTag = true;
};
struct RawLayout {
    int exifNextPage = -1;     // the first page's EXIF directory continues to this page's directory
    int lastNextPage = -1;     // the last directory continues to this page's directory (a loop)
    std::uint32_t lastNextOffset = 0; // or to this offset
};
std::string buildTIFF(const std::vector<RawPage>& pages, const RawLayout& layout = {});

// Tag values read back with libtiff, for checking what the rewriter wrote.
struct PageInfo {
    std::uint16_t compression = 0;
    std::uint16_t predictor = 0;
    std::uint16_t orientation = 0;
    std::uint16_t planar = 0;
    bool tiled = false;
    std::string description;
    float xResolution = 0;
};
std::vector<PageInfo> readPages(const std::filesystem::path& path);

} // namespace tifftest
