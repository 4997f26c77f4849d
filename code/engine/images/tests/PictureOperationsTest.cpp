// Crop, resample, palette reduction, sizes and the scale-factor search.
#include <cmath>
#include <cstring>

#include <gtest/gtest.h>

#include "PictureTestSupport.h"
#include "TestSupport.h"
#include "engine/images/ImageExceptions.h"

using namespace pictest;

namespace {

constexpr int PNG = FastImage::kSourcePNG;

// The w x h rectangle at (x, y) of an RGBA buffer of the given width.
std::string subRect(const std::string& rgba, int width, int x, int y, int w, int h) {
    // Rows are copied one at a time, four bytes per pixel and without row padding. For a buffer 13
    // wide and the rectangle at (3, 2) with w = 6, the first row starts at byte (2 * 13 + 3) * 4 =
    // 116 and is 24 bytes long. A rectangle reaching past the last row would throw in substr or
    // come out short.
    std::string out;
    for (int r = 0; r < h; ++r)
        out += rgba.substr(((y + r) * width + x) * 4, w * 4);
    return out;
}

TEST(PictureCrop, KeepsExactlyTheRectangleForEveryLayout) {
    for (const char* file : {"rgb.png", "rgba.png", "grey8-trns.png", "palette4.png", "greyalpha.png"}) {
        RasterImage image = decodeFile(fixture(file), PNG);
        // Read before the crop, because a crop must keep the storage layout, unlike resample,
        // which turns palettes and keys into plain channels.
        const int before = image.bitmap().getColourType();
        image.crop(3, 2, 6, 4);
        EXPECT_EQ(image.getWidth(), 6);
        EXPECT_EQ(image.getHeight(), 4);
        EXPECT_EQ(image.bitmap().getColourType(), before) << file;
        EXPECT_EQ(maxColourDifference(toRGBA(image.bitmap()),
                                      subRect(fixtureBytes(std::string(file) + ".rgba"), 13, 3, 2, 6, 4)),
                  0)
            << file;
    }
    // The whole picture is a valid crop and changes nothing.
    RasterImage whole = decodeFile(fixture("rgb.png"), PNG);
    // The bounds are inclusive at the far edge: x + w may equal 13 and y + h may equal 7. One more
    // in either direction is refused, as RasterImageChecks shows.
    whole.crop(0, 0, 13, 7);
    EXPECT_EQ(maxColourDifference(toRGBA(whole.bitmap()), fixtureBytes("rgb.png.rgba")), 0);
}

TEST(PictureResample, HalvingMatchesPILBoxFilter) {
    RasterImage image = decodeFile(fixture("photo.png"), PNG);
    image.resample(32, 24);
    ASSERT_EQ(image.getWidth(), 32);
    // The pixels travel as hexadecimal text because python() returns what the program printed.
    const std::string pil =
        python("import sys\nfrom PIL import Image\n"
               "print(Image.open(sys.argv[1]).convert('RGBA').resize((32,24), Image.BOX).tobytes().hex())",
               {fixture("photo.png").string()});
    std::string expected;
    // Two digits make one byte. The condition i + 1 < size leaves out the newline that print adds:
    // 32 * 24 * 4 bytes give 6144 digits plus the newline, so the last pair starts at 6142.
    for (std::size_t i = 0; i + 1 < pil.size(); i += 2)
        expected.push_back(static_cast<char>(std::stoi(pil.substr(i, 2), nullptr, 16)));
    // Both average 2 x 2 blocks; they may round a half differently.
    EXPECT_LE(maxColourDifference(toRGBA(image.bitmap()), expected), 1);
}

TEST(PictureResample, PalettesAndKeysBecomeTrueColour) {
    // Averaging needs real channel values, so indices and key colours cannot survive. Transparency
    // decides the target: an opaque palette becomes RGB, one with alpha becomes RGBA, and a key
    // turns into an alpha channel for both RGB and grey.
    struct Case {
        const char* file;
        int colourType;
    } cases[] = {{"palette-opaque.png", FastImage::kRGB},
                 {"palette4.png", FastImage::kRGBA},
                 {"rgb-trns.png", FastImage::kRGBA},
                 {"grey8-trns.png", FastImage::kGreyAlpha},
                 {"grey1.png", FastImage::kGrey}};
    for (const Case& c : cases) {
        RasterImage image = decodeFile(fixture(c.file), PNG);
        image.resample(13, 7); // same size: only the layout changes
        EXPECT_EQ(image.bitmap().getColourType(), c.colourType) << c.file;
        EXPECT_EQ(image.bitmap().getBitDepth(), 8) << c.file;
        EXPECT_FALSE(image.bitmap().hasColourKey());
        EXPECT_EQ(maxColourDifference(toRGBA(image.bitmap()), fixtureBytes(std::string(c.file) + ".rgba")), 0)
            << c.file;
    }
}

TEST(PictureQuantise, DepthFollowsTheNumberOfColours) {
    // The expected depth is the smallest of 1, 2, 4 and 8 bits whose palette can hold the colours:
    // 3 colours need 2 bits (4 entries), 12 need 4 bits (16 entries) and 100 need 8.
    struct Case {
        const char* file;
        int depth;
    } cases[] = {{"colours2.png", 1}, {"colours3.png", 2}, {"colours12.png", 4}, {"colours100.png", 8}};
    for (const Case& c : cases) {
        RasterImage image = decodeFile(fixture(c.file), PNG);
        ASSERT_TRUE(image.quantizeToPalette()) << c.file;
        EXPECT_EQ(image.bitmap().getColourType(), FastImage::kPalette);
        EXPECT_EQ(image.bitmap().getBitDepth(), c.depth) << c.file;
        EXPECT_FALSE(image.bitmap().paletteHasAlpha());
        // Few colours: libimagequant keeps them (within its rounding of a level or two).
        EXPECT_LE(maxColourDifference(toRGBA(image.bitmap()), fixtureBytes(std::string(c.file) + ".rgba")), 2)
            << c.file;
        // And the palette picture written as PNG is read back by PIL as the same picture.
        trmtest::TempDir dir;
        trmtest::writeFile(dir / "q.png", saved(image, FastImage::kSavePNG));
        EXPECT_EQ(
            python("import sys\nfrom PIL import Image\nim=Image.open(sys.argv[1]);print(im.mode, im.size)",
                   {(dir / "q.png").string()}),
            "P (20, 10)\n");
    }
}

TEST(PictureQuantise, TransparencyAndLayoutsItCannotReduce) {
    RasterImage rgba = decodeFile(fixture("rgba.png"), PNG);
    ASSERT_TRUE(rgba.quantizeToPalette());
    EXPECT_TRUE(rgba.bitmap().paletteHasAlpha());
    EXPECT_TRUE(rgba.hasTransparency());
    // The key colour of an RGB picture becomes a fully transparent entry.
    RasterImage keyed = decodeFile(fixture("rgb-trns.png"), PNG);
    ASSERT_TRUE(keyed.quantizeToPalette());
    // Transparency now sits in the palette entry, so a key left behind would describe it twice.
    EXPECT_FALSE(keyed.bitmap().hasColourKey());
    EXPECT_LE(maxColourDifference(toRGBA(keyed.bitmap()), fixtureBytes("rgb-trns.png.rgba")), 2);
    // Grey, grey with alpha and existing palettes are refused by the return value, not by an
    // exception, so a caller has to look at the result.
    for (const char* file : {"grey8.png", "greyalpha.png", "palette4.png"}) {
        RasterImage other = decodeFile(fixture(file), PNG);
        EXPECT_FALSE(other.quantizeToPalette()) << file;
    }
}

TEST(PictureSizes, DataSizeIsWhatAPngWouldHoldRaw) {
    // The fixtures are 13 x 7, and each row is rounded up to whole bytes: 13 pixels of 1 bit take
    // 2 bytes, of 2 bits (26 bits) take 4. The 16-bit grey picture counts one byte per pixel.
    // PNG's filter byte before each row is not included.
    struct Case {
        const char* file;
        std::uint32_t size;
    } cases[] = {{"grey1.png", 2 * 7},      {"palette2.png", 4 * 7}, {"rgb.png", 39 * 7},
                 {"greyalpha.png", 26 * 7}, {"rgba.png", 52 * 7},    {"grey16.png", 13 * 7}};
    for (const Case& c : cases)
        EXPECT_EQ(decodeFile(fixture(c.file), PNG).getDataSize(), c.size) << c.file;
}

TEST(ScaleFactor, FindsTheFactorThatGivesTheSize) {
    EXPECT_EQ(FastImage::computeScaleFactor(1, 1), 1.0);
    // Factors from 100/300 up to, but not including, 101/300 truncate to 100. The step is one
    // ten-millionth of that interval, about 3.3e-10.
    const double step = (101.0 / 300 - 100.0 / 300) / 1e7;
    const double f = FastImage::computeScaleFactor(100, 300);
    EXPECT_EQ(std::trunc(f * 300), 100);
    EXPECT_LE(100 / f, 300);
    EXPECT_LT(f, 100.0 / 300 + 5 * step); // one of the first tries, not just any factor
    // A factor even slightly too small would truncate to one pixel less, for example 332 instead
    // of 333, so the product is compared exactly.
    for (auto [n, o] : {std::pair{1, 7}, std::pair{333, 1000}, std::pair{2, 3}, std::pair{4999, 5000}}) {
        const double g = FastImage::computeScaleFactor(n, o);
        EXPECT_EQ(std::trunc(g * o), n);
    }
    try {
        FastImage::computeScaleFactor(0, 10);
        FAIL();
    } catch (const FatalImageException& e) {
        EXPECT_EQ(e.getMessage(), u"Fatal image exception [Scale factor calculation failed]");
    }
}

} // namespace
