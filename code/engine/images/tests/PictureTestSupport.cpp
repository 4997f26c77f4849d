/*
 * Generates the fixture pictures with a Python script, decodes them through RasterImage and brings
 * pictures and encoded files into forms the tests can compare. The usual path runs from fixture
 * through decodeFile to toRGBA, and maxColourDifference then measures the result against a .rgba
 * file read by fixtureBytes. For encoded output, saved collects the bytes, and jpegSegments or
 * pngChunks split them. The fixture folder is shared by all callers and comes into being on first
 * use. A failing Python run is recorded as a test failure, but the helper still returns.
 */
#include "PictureTestSupport.h"

#include <cstring>
#include <memory>

#include <malloc.h>

#include <gtest/gtest.h>
#include <zlib.h>

#include "TestSupport.h"
#include "engine/streams/FileStreams.h"
#include "engine/streams/MemoryInputStream.h"
#include "engine/streams/MemoryOutputStream.h"
#include "platform/os/Text.h"

namespace pictest {

const std::filesystem::path& fixtures() {
    // The initialiser runs on the first call only, so the script runs once and the folder stays
    // the same for the whole program. A test that redirects the temporary folder has to ask for a
    // fixture beforehand.
    static trmtest::TempDir* dir = [] {
        auto* d = new trmtest::TempDir();
        const auto script = trmtest::sourceDir() / "code/engine/images/tests/fixtures/make_pictures.py";
        const auto result = trmtest::run({trmtest::python(), script.string(), d->path().string()});
        if (result.exitCode != 0)
            ADD_FAILURE() << "fixture script failed: " << result.output;
        return d;
    }();
    return dir->path();
}

std::filesystem::path fixture(const std::string& name) {
    return fixtures() / name;
}
std::string fixtureBytes(const std::string& name) {
    return trmtest::readFile(fixture(name));
}

std::u16string widePath(const std::filesystem::path& p) {
    return *os::utf8ToUtf16(p.string());
}

RasterImage decodeFile(const std::filesystem::path& p, int format, bool keepMetadata) {
    // The stream ends with this function, so the returned picture must not depend on it.
    FileInputStream in(widePath(p));
    return RasterImage(in, format, keepMetadata);
}

RasterImage decodeBytes(const std::string& bytes, int format, bool keepMetadata) {
    MemoryInputStream in(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    return RasterImage(in, format, keepMetadata);
}

std::vector<std::uint8_t> toRGBA(const FastImage& image) {
    const int w = image.getWidth(), h = image.getHeight();
    std::vector<std::uint8_t> out;
    out.reserve(static_cast<std::size_t>(w) * h * 4);
    // The key holds red, green and blue in bytes 0 to 2 for RGB pictures, and the grey level in
    // byte 3 for grey ones.
    const std::uint8_t* key = image.getColourKey();
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            std::uint8_t px[4] = {0, 0, 0, 255};
            switch (image.getColourType()) {
            case FastImage::kPalette: {
                // Indices take one byte per pixel here, whatever bit depth the picture reports.
                const std::uint8_t index = image.getIndices()[y * image.getStride() + x];
                EXPECT_LT(index, image.getPaletteEntryCount());
                std::memcpy(px, image.getPalette() + index * 4, 4);
                // Without palette alpha the fourth byte of an entry has no meaning, so the pixel
                // is made opaque.
                if (!image.paletteHasAlpha())
                    px[3] = 255;
                break;
            }
            case FastImage::kGrey: {
                const std::uint8_t g = image.getPixels()[y * image.getStride() + x];
                px[0] = px[1] = px[2] = g;
                if (image.hasColourKey() && g == key[3])
                    px[3] = 0;
                break;
            }
            case FastImage::kRGB: {
                std::memcpy(px, image.getPixels() + y * image.getStride() + x * 3, 3);
                if (image.hasColourKey() && std::memcmp(px, key, 3) == 0)
                    px[3] = 0;
                break;
            }
            // RGBA and grey with alpha both land here, so grey with alpha is read as four bytes
            // per pixel too.
            default:
                std::memcpy(px, image.getPixels() + y * image.getStride() + x * 4, 4);
            }
            out.insert(out.end(), px, px + 4);
        }
    }
    return out;
}

std::string saved(RasterImage& image, int format) {
    MemoryOutputStream out;
    image.save(out, format);
    return out.take();
}

std::vector<Segment> jpegSegments(const std::string& jpeg) {
    std::vector<Segment> segments;
    // Skips the two-byte start-of-image marker, which has no length field.
    std::size_t pos = 2;
    while (pos + 4 <= jpeg.size() && static_cast<std::uint8_t>(jpeg[pos]) == 0xFF) {
        const int marker = static_cast<std::uint8_t>(jpeg[pos + 1]);
        // The length counts its own two bytes but not the marker. With a length of 16 the payload
        // is 14 bytes and the next marker lies 18 bytes further on.
        const std::size_t length =
            static_cast<std::uint8_t>(jpeg[pos + 2]) << 8 | static_cast<std::uint8_t>(jpeg[pos + 3]);
        segments.push_back({marker, jpeg.substr(pos + 4, length - 2)});
        // The compressed data after the scan header carries no length, so the walk cannot go on.
        // The scan header itself is in the list.
        if (marker == 0xDA)
            break;
        pos += 2 + length;
    }
    return segments;
}

std::vector<std::pair<std::string, std::string>> pngChunks(const std::string& png) {
    std::vector<std::pair<std::string, std::string>> chunks;
    std::size_t pos = 8;
    // Twelve bytes are the smallest chunk: length, type and checksum around no data. A 13-byte
    // IHDR spans 25 bytes and moves pos from 8 to 33.
    while (pos + 12 <= png.size()) {
        const auto* p = reinterpret_cast<const std::uint8_t*>(png.data() + pos);
        const std::size_t length = std::size_t(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3];
        chunks.emplace_back(png.substr(pos + 4, 4), png.substr(pos + 8, length));
        pos += 12 + length;
    }
    return chunks;
}

std::string pngChunk(const std::string& type, const std::string& data) {
    auto bigEndian32 = [](std::uint32_t v) {
        return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
    };
    // The checksum covers type and data but not the length, and type must be exactly four
    // characters.
    uLong crc = crc32(0, reinterpret_cast<const Bytef*>(type.data()), 4);
    crc = crc32(crc, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size()));
    return bigEndian32(static_cast<std::uint32_t>(data.size())) + type + data +
           bigEndian32(static_cast<std::uint32_t>(crc));
}

int maxColourDifference(const std::vector<std::uint8_t>& actual, const std::string& expected) {
    // Bytes differ by 255 at most, so 1000 fails whatever tolerance a test allows.
    if (actual.size() != expected.size())
        return 1000;
    int worst = 0;
    for (std::size_t i = 0; i < actual.size(); i += 4) {
        const auto* e = reinterpret_cast<const std::uint8_t*>(expected.data() + i);
        // Alpha is compared before the skip below, so a pixel that should be transparent but came
        // out opaque still counts as 255.
        worst = std::max(worst, std::abs(actual[i + 3] - e[3]));
        if (e[3] == 0)
            continue;
        for (int c = 0; c < 3; ++c)
            worst = std::max(worst, std::abs(actual[i + c] - e[c]));
    }
    return worst;
}

std::string python(const std::string& program, const std::vector<std::string>& args) {
    // With -c, Python puts "-c" in sys.argv[0], so args start at sys.argv[1].
    std::vector<std::string> argv = {trmtest::python(), "-c", program};
    argv.insert(argv.end(), args.begin(), args.end());
    const auto result = trmtest::run(argv);
    EXPECT_EQ(result.exitCode, 0) << result.output;
    return result.output;
}

std::size_t heapBytesInUse() {
    const struct mallinfo2 info = mallinfo2();
    // Large blocks such as pixel buffers are usually mapped separately and appear only in hblkhd,
    // so both counts are needed.
    return info.uordblks + info.hblkhd;
}

void writeTwoColourPng(const std::filesystem::path& path, int width, int height) {
    python("import sys\nfrom PIL import Image\n"
           "w, h = int(sys.argv[2]), int(sys.argv[3])\n"
           "im = Image.new('RGB', (w, h), (200, 90, 40)); im.paste((20, 90, 160), (0, 0, w // 2, h))\n"
           "im.save(sys.argv[1])\n",
           {path.string(), std::to_string(width), std::to_string(height)});
}

} // namespace pictest
