/*
 * Makes small TIFF files for tests in two ways and reads tag values back. writeTIFF describes each
 * page to libtiff and feeds it rows from makeRow, which computes samples from position and page
 * number, so the same Page gives the same pixels on each run. buildTIFF instead assembles a
 * little-endian file in a string: it appends pixels and directories, remembers where each
 * directory's next pointer lies, and fills those pointers in once the offsets are known. The Field
 * helpers produce the entries it takes.
 */
#include "TiffFixtures.h"

#include <algorithm>
#include <stdexcept>

#include <tiffio.h>

namespace tifftest {

namespace {

std::uint32_t sampleValue(const Page& p, std::uint32_t x, std::uint32_t y, std::uint16_t s, std::size_t page) {
    if (p.noise) {
        std::uint32_t h = (x * 73856093u) ^ (y * 19349663u) ^ (s * 83492791u) ^ static_cast<std::uint32_t>(page);
        h ^= h >> 13;
        h *= 0x5bd1e995u;
        return h ^ (h >> 15);
    }
    if (p.bits == 1)
        return ((x / 3 + y / 4 + page) & 1);
    // Indexes stay within 0 to 3, the range in which the colour ramps of writeTIFF do not wrap.
    if (p.palette)
        return (x / 6 + y / 4 + page) % 4;
    // For x 10, y 2, s 1 on page 0 this is 30 + 4 + 40 = 74. Sums above 255 wrap when makeRow
    // narrows them to a byte.
    return x * 3 + y * 2 + s * 40 + static_cast<std::uint32_t>(page) * 17;
}

// One row of one plane (or of all samples when contiguous), packed as the page's bit depth says.
std::vector<std::uint8_t> makeRow(const Page& p, std::uint32_t y, int plane, std::size_t page) {
    const std::uint16_t first = plane < 0 ? 0 : static_cast<std::uint16_t>(plane);
    const std::uint16_t count = plane < 0 ? p.samples : 1;
    const std::size_t values = std::size_t{p.width} * count;
    // Rounded up to whole bytes: 50 one-bit values take (50 + 7) / 8 = 7 bytes, and the spare bits
    // stay zero.
    std::vector<std::uint8_t> row((values * p.bits + 7) / 8, 0);
    for (std::uint32_t x = 0; x < p.width; ++x)
        for (std::uint16_t i = 0; i < count; ++i) {
            const std::uint16_t s = static_cast<std::uint16_t>(first + i);
            std::uint32_t v = sampleValue(p, x, y, s, page);
            // Compares the absolute sample number, not i, so the alpha plane is also found when
            // planes are made one at a time.
            if (p.alpha && s == p.samples - 1)
                v = 255;
            const std::size_t index = std::size_t{x} * count + i;
            if (p.bits == 8) {
                row[index] = static_cast<std::uint8_t>(v);
            } else if (p.bits == 16) {
                // Multiplying by 257 repeats the byte, so 0x12 becomes 0x1212 and an alpha of 255
                // becomes the full 65535.
                const std::uint16_t w = static_cast<std::uint16_t>(v * 257);
                // The bytes go in host order, as libtiff expects; it swaps them itself when the
                // file's order differs.
                std::copy_n(reinterpret_cast<const std::uint8_t*>(&w), 2, &row[index * 2]);
            } else if (p.bits == 1) {
                // The leftmost pixel is the highest bit: index 10 sets 0x20 in byte 1.
                if (v & 1)
                    row[index / 8] |= static_cast<std::uint8_t>(0x80 >> (index % 8));
            }
        }
    return row;
}

void check(bool ok, const char* what) {
    if (!ok)
        throw std::runtime_error(std::string("fixture: ") + what);
}

// Shifts rather than a memory copy, so the bytes come out little-endian on any host.
std::string le16(std::uint16_t v) { return {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)}; }
std::string le32(std::uint32_t v) { return le16(static_cast<std::uint16_t>(v)) + le16(static_cast<std::uint16_t>(v >> 16)); }

} // namespace

void writeTIFF(const std::filesystem::path& path, const std::vector<Page>& pages, bool bigEndian) {
    // The second mode letter forces the file's byte order, whatever the host's is.
    TIFF* tif = TIFFOpen(path.c_str(), bigEndian ? "wb" : "wl");
    check(tif, "open");
    for (std::size_t n = 0; n < pages.size(); ++n) {
        const Page& p = pages[n];
        TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, p.width);
        TIFFSetField(tif, TIFFTAG_IMAGELENGTH, p.height);
        TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, p.samples);
        TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, p.bits);
        TIFFSetField(tif, TIFFTAG_COMPRESSION, p.compression);
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, p.palette ? PHOTOMETRIC_PALETTE : p.photometric);
        TIFFSetField(tif, TIFFTAG_PLANARCONFIG, p.planar);
        TIFFSetField(tif, TIFFTAG_XRESOLUTION, 150.0);
        TIFFSetField(tif, TIFFTAG_YRESOLUTION, 150.0);
        TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
        if (!p.description.empty())
            TIFFSetField(tif, TIFFTAG_IMAGEDESCRIPTION, p.description.c_str());
        if (p.orientation)
            TIFFSetField(tif, TIFFTAG_ORIENTATION, p.orientation);
        if (p.alpha) {
            const std::uint16_t extra[] = {EXTRASAMPLE_ASSOCALPHA};
            TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, extra);
        }
        // libtiff reads 2^bits entries from each colour array, so the arrays must have that size
        // even though the pattern uses four.
        std::vector<std::uint16_t> map(std::size_t{1} << p.bits, 0);
        if (p.palette) {
            std::vector<std::uint16_t> r(map), g(map), b(map);
            for (std::size_t i = 0; i < map.size(); ++i) {
                r[i] = static_cast<std::uint16_t>(i * 20000);
                g[i] = static_cast<std::uint16_t>(65535 - i * 9000);
                b[i] = static_cast<std::uint16_t>(i * 3000);
            }
            TIFFSetField(tif, TIFFTAG_COLORMAP, r.data(), g.data(), b.data());
        }
        if (p.compression == COMPRESSION_JPEG) {
            TIFFSetField(tif, TIFFTAG_JPEGQUALITY, 90);
            // Lets libtiff take the RGB rows of makeRow and convert them to YCbCr itself.
            if (p.photometric == PHOTOMETRIC_YCBCR)
                TIFFSetField(tif, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
        }
        const int planes = p.planar == PLANARCONFIG_SEPARATE ? p.samples : 1;
        if (p.tile) {
            TIFFSetField(tif, TIFFTAG_TILEWIDTH, p.tile);
            TIFFSetField(tif, TIFFTAG_TILELENGTH, p.tile);
            // libtiff derives both sizes from the dimensions, depth, samples and planar layout, so
            // those fields have to be set before this.
            const tmsize_t tileSize = TIFFTileSize(tif);
            const tmsize_t tileRow = TIFFTileRowSize(tif);
            std::vector<std::uint8_t> tile(static_cast<std::size_t>(tileSize));
            for (int s = 0; s < planes; ++s)
                for (std::uint32_t y = 0; y < p.height; y += p.tile)
                    for (std::uint32_t x = 0; x < p.width; x += p.tile) {
                        // The buffer is reused, so clearing it keeps the previous tile's pixels
                        // out of the padding at the right and bottom edges.
                        std::fill(tile.begin(), tile.end(), 0);
                        for (std::uint32_t r = 0; r < p.tile && y + r < p.height; ++r) {
                            const auto row = makeRow(p, y + r, planes == 1 ? -1 : s, n);
                            // Byte position of column x in the packed row: with 48 RGB pixels of 8
                            // bits the row has 144 bytes, and x 16 starts at 48.
                            const std::size_t from = x * row.size() / p.width;
                            const std::size_t len = std::min<std::size_t>(tileRow, row.size() - from);
                            std::copy_n(row.begin() + static_cast<std::ptrdiff_t>(from), len, tile.begin() + r * tileRow);
                        }
                        check(TIFFWriteTile(tif, tile.data(), x, y, 0, static_cast<std::uint16_t>(s)) >= 0, "tile");
                    }
        } else {
            TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, p.rowsPerStrip);
            for (int s = 0; s < planes; ++s)
                for (std::uint32_t y = 0; y < p.height; ++y) {
                    // Not const, because libtiff may swap the bytes in the buffer it is given.
                    auto row = makeRow(p, y, planes == 1 ? -1 : s, n);
                    check(TIFFWriteScanline(tif, row.data(), y, static_cast<std::uint16_t>(s)) >= 0, "scanline");
                }
        }
        // Finishes this page and starts an empty directory, which is why every field is set again
        // for each page.
        check(TIFFWriteDirectory(tif), "directory");
    }
    TIFFClose(tif);
}

// The count is in values, not bytes; up to two values fit inside the entry itself.
Field shorts(std::uint16_t tag, const std::vector<std::uint16_t>& values) {
    Field f{tag, 3, static_cast<std::uint32_t>(values.size()), {}};
    for (auto v : values)
        f.bytes += le16(v);
    return f;
}

Field longs(std::uint16_t tag, const std::vector<std::uint32_t>& values) {
    Field f{tag, 4, static_cast<std::uint32_t>(values.size()), {}};
    for (auto v : values)
        f.bytes += le32(v);
    return f;
}

// The count includes the terminating null, which is stored too.
Field ascii(std::uint16_t tag, const std::string& text) {
    return {tag, 2, static_cast<std::uint32_t>(text.size() + 1), text + '\0'};
}

Field rational(std::uint16_t tag, std::uint32_t numerator, std::uint32_t denominator) {
    return {tag, 5, 1, le32(numerator) + le32(denominator)};
}

Field undefined(std::uint16_t tag, const std::string& bytes) {
    return {tag, 7, static_cast<std::uint32_t>(bytes.size()), bytes};
}

std::string buildTIFF(const std::vector<RawPage>& pages, const RawLayout& layout) {
    // The zero holds the place of the first directory's offset, patched at the end.
    std::string out = "II" + le16(42) + le32(0);
    std::vector<std::size_t> ifdOffsets, nextPointers;
    std::size_t exifNextPointer = 0;

    // Writes one directory with its out-of-line values; returns its offset and where its next
    // pointer is.
    auto writeIFD = [&out](std::vector<Field> fields, std::size_t& nextPointer) {
        // TIFF wants entries in ascending tag order, so callers may pass fields in any order.
        std::sort(fields.begin(), fields.end(), [](const Field& a, const Field& b) { return a.tag < b.tag; });
        // Directories start on an even offset, as TIFF requires.
        if (out.size() % 2)
            out += '\0';
        const std::size_t offset = out.size();
        // Out-of-line values follow the 2-byte count, the 12-byte entries and the 4-byte next
        // pointer. Ten entries at offset 136 put them at 136 + 2 + 120 + 4 = 262.
        std::size_t data = offset + 2 + fields.size() * 12 + 4;
        std::string entries = le16(static_cast<std::uint16_t>(fields.size())), values;
        for (const Field& f : fields) {
            entries += le16(f.tag) + le16(f.type) + le32(f.count);
            if (f.bytes.size() <= 4) {
                // Values of up to four bytes sit in the entry, left-aligned and padded with zeros.
                entries += f.bytes + std::string(4 - f.bytes.size(), '\0');
            } else {
                entries += le32(static_cast<std::uint32_t>(data + values.size()));
                values += f.bytes;
                if (values.size() % 2)
                    values += '\0';
            }
        }
        // At this point entries holds just the count and the entries, so its end is where the next
        // pointer goes.
        nextPointer = offset + entries.size();
        out += entries + le32(0) + values;
        return offset;
    };

    for (const RawPage& p : pages) {
        const std::size_t pixels = out.size();
        if (!p.data.empty())
            out += p.data;
        else
            for (std::uint32_t y = 0; y < p.height; ++y)
                for (std::uint32_t x = 0; x < p.width; ++x)
                    out += static_cast<char>(x * 9 + y * 5);
        std::vector<Field> fields = p.fields;
        if (!p.exif.empty()) {
            std::size_t next = 0;
            // Written before the page's own directory, whose entry needs this offset.
            const std::size_t exif = writeIFD(p.exif, next);
            if (!exifNextPointer)
                exifNextPointer = next;
            fields.push_back(longs(34665, {static_cast<std::uint32_t>(exif)}));
        }
        // Each default is dropped when the page supplies the same tag, which lets a test replace a
        // layout field with a damaged one. The default for 279 is width times height, whatever the
        // length of p.data.
        for (Field f : {longs(256, {p.width}), longs(257, {p.height}), shorts(258, {8}), shorts(259, {1}),
                        shorts(262, {1}), longs(273, {static_cast<std::uint32_t>(pixels)}), shorts(277, {1}),
                        longs(278, {p.height}), longs(279, {p.width * p.height})})
            if (std::none_of(p.fields.begin(), p.fields.end(), [&f](const Field& given) { return given.tag == f.tag; }))
                fields.push_back(f);
        if (p.planarTag)
            fields.push_back(shorts(284, {1}));
        std::size_t next = 0;
        ifdOffsets.push_back(writeIFD(fields, next));
        nextPointers.push_back(next);
    }
    auto patch32 = [&out](std::size_t at, std::uint32_t v) { out.replace(at, 4, le32(v)); };
    // With no pages, at() throws std::out_of_range here.
    patch32(4, static_cast<std::uint32_t>(ifdOffsets.at(0)));
    // The last directory keeps its zero pointer, which ends the chain unless the layout says
    // otherwise.
    for (std::size_t i = 0; i + 1 < pages.size(); ++i)
        patch32(nextPointers[i], static_cast<std::uint32_t>(ifdOffsets[i + 1]));
    if (layout.exifNextPage >= 0)
        patch32(exifNextPointer, static_cast<std::uint32_t>(ifdOffsets.at(layout.exifNextPage)));
    // A page number takes precedence over a raw offset when both are given.
    if (layout.lastNextPage >= 0)
        patch32(nextPointers.back(), static_cast<std::uint32_t>(ifdOffsets.at(layout.lastNextPage)));
    else if (layout.lastNextOffset)
        patch32(nextPointers.back(), layout.lastNextOffset);
    return out;
}

std::vector<PageInfo> readPages(const std::filesystem::path& path) {
    std::vector<PageInfo> pages;
    TIFF* tif = TIFFOpen(path.c_str(), "r");
    if (!tif)
        return pages;
    // TIFFOpen has already read the first directory, so the loop advances only after using it.
    do {
        PageInfo info;
        // The defaulted getter fills in the standard value when the tag is absent, so a missing
        // tag looks the same as an explicit default.
        TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &info.compression);
        TIFFGetFieldDefaulted(tif, TIFFTAG_PREDICTOR, &info.predictor);
        TIFFGetFieldDefaulted(tif, TIFFTAG_ORIENTATION, &info.orientation);
        TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &info.planar);
        info.tiled = TIFFIsTiled(tif);
        // The string belongs to libtiff and is copied before the next directory is read.
        const char* text = nullptr;
        if (TIFFGetField(tif, TIFFTAG_IMAGEDESCRIPTION, &text) && text)
            info.description = text;
        TIFFGetField(tif, TIFFTAG_XRESOLUTION, &info.xResolution);
        pages.push_back(info);
    } while (TIFFReadDirectory(tif));
    TIFFClose(tif);
    return pages;
}

} // namespace tifftest
