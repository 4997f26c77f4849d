// Decoding of every colour type and layout the readers know, pixel by pixel against the values the
// fixture script wrote (or PIL decoded, for JPEG), and the refusals.
#include <algorithm>
#include <cstring>
#include <functional>

#include <gtest/gtest.h>

#include "HostilePictures.h"
#include "PictureTestSupport.h"
#include "engine/images/ImageExceptions.h"
#include "engine/images/JPEGCodec.h"
#include "platform/jpegscans/ScanLimit.h"

using namespace pictest;

namespace {

struct Decoded {
    const char* file;
    int format;
    int colourType;
    int bitDepth;
    bool transparent;
    int tolerance; // per sample, against the .rgba file
};

void PrintTo(const Decoded& d, std::ostream* os) {
    *os << d.file << " as " << d.format;
}

class DecodesPicture : public ::testing::TestWithParam<Decoded> {};

TEST_P(DecodesPicture, IntoTheExpectedLayoutAndPixels) {
    const Decoded& d = GetParam();
    RasterImage image = decodeFile(fixture(d.file), d.format);
    const FastImage& bitmap = image.bitmap();
    EXPECT_EQ(bitmap.getColourType(), d.colourType);
    EXPECT_EQ(bitmap.getBitDepth(), d.bitDepth);
    EXPECT_EQ(image.hasTransparency(), d.transparent);
    const std::string expected = fixtureBytes(std::string(d.file) + ".rgba");
    EXPECT_EQ(expected.size(), std::size_t(bitmap.getWidth()) * bitmap.getHeight() * 4);
    EXPECT_LE(maxColourDifference(toRGBA(bitmap), expected), d.tolerance);
}

constexpr int PNG = FastImage::kSourcePNG, JPEG = FastImage::kSourceJPEG, TIFF = FastImage::kSourceTIFF,
              BMP = FastImage::kSourceBMP, BMPA = FastImage::kSourceBMPWithAlpha;

INSTANTIATE_TEST_SUITE_P(
    PNG, DecodesPicture,
    ::testing::Values(
        // Grey below 8 bits keeps its depth but holds 8-bit samples.
        Decoded{"grey1.png", PNG, 0, 1, false, 0}, Decoded{"grey2.png", PNG, 0, 2, false, 0},
        Decoded{"grey4.png", PNG, 0, 4, false, 0}, Decoded{"grey8.png", PNG, 0, 8, false, 0},
        Decoded{"grey16.png", PNG, 0, 8, false, 0},
        // A transparent grey below 8 bits becomes an alpha channel; at 8 bits it stays a key.
        Decoded{"grey4-trns.png", PNG, 4, 8, true, 0}, Decoded{"grey8-trns.png", PNG, 0, 8, true, 0},
        Decoded{"greyalpha.png", PNG, 4, 8, true, 0}, Decoded{"greyalpha-opaque.png", PNG, 0, 8, false, 0},
        Decoded{"rgb.png", PNG, 2, 8, false, 0}, Decoded{"rgb-interlaced.png", PNG, 2, 8, false, 0},
        Decoded{"rgb-trns.png", PNG, 2, 8, true, 0}, Decoded{"rgb16.png", PNG, 2, 8, false, 0},
        Decoded{"rgba.png", PNG, 6, 8, true, 0}, Decoded{"rgba-opaque.png", PNG, 2, 8, false, 0},
        // Palettes: alpha for the first entries only, the rest opaque.
        Decoded{"palette2.png", PNG, 3, 2, true, 0}, Decoded{"palette4.png", PNG, 3, 4, true, 0},
        Decoded{"palette8.png", PNG, 3, 8, true, 0}, Decoded{"palette-opaque.png", PNG, 3, 8, false, 0}));

INSTANTIATE_TEST_SUITE_P(JPEG, DecodesPicture,
                         ::testing::Values(Decoded{"rgb.jpg", JPEG, 2, 8, false, 2},
                                           Decoded{"grey.jpg", JPEG, 0, 8, false, 2}));

INSTANTIATE_TEST_SUITE_P(TIFF, DecodesPicture,
                         ::testing::Values(Decoded{"rgb.tif", TIFF, 2, 8, false, 0},
                                           Decoded{"rgb-lzw.tif", TIFF, 2, 8, false, 0},
                                           Decoded{"rgba-opaque.tif", TIFF, 2, 8, false, 0},
                                           // libtiff premultiplies RGB; undoing it is exact to within 255 /
                                           // alpha. Grey with alpha comes through as stored.
                                           Decoded{"rgba.tif", TIFF, 6, 8, true, 2},
                                           Decoded{"greyalpha.tif", TIFF, 4, 8, true, 0},
                                           Decoded{"grey.tif", TIFF, 0, 8, false, 0},
                                           // Min-is-white comes out with black as 0.
                                           Decoded{"grey-miniswhite.tif", TIFF, 0, 8, false, 0}));

INSTANTIATE_TEST_SUITE_P(BMP, DecodesPicture,
                         ::testing::Values(Decoded{"rgb24.bmp", BMP, 2, 8, false, 0},
                                           Decoded{"rgb24-topdown.bmp", BMP, 2, 8, false, 0},
                                           Decoded{"rgb24-v5.bmp", BMP, 2, 8, false, 0},
                                           Decoded{"rgb24-core.bmp", BMP, 2, 8, false, 0},
                                           Decoded{"rgb32.bmp", BMP, 2, 8, false, 0},
                                           Decoded{"rgb32-alpha.bmp", BMPA, 6, 8, true, 0},
                                           Decoded{"palette1.bmp", BMP, 3, 1, false, 0},
                                           Decoded{"palette4.bmp", BMP, 3, 4, false, 0},
                                           Decoded{"palette8.bmp", BMP, 3, 8, false, 0}));

struct Refused {
    const char* file;
    int format;
    const char16_t* detail;
};

void PrintTo(const Refused& r, std::ostream* os) {
    *os << r.file;
}

class RefusesPicture : public ::testing::TestWithParam<Refused> {};

TEST_P(RefusesPicture, WithTheDecodersText) {
    const Refused& r = GetParam();
    try {
        decodeFile(fixture(r.file), r.format);
        FAIL() << "decoded";
    } catch (const RasterImageException& e) {
        ASSERT_NE(e.getDetail(), nullptr);
        EXPECT_EQ(e.getDetail()->getDescription(), r.detail);
        EXPECT_EQ(e.getMessage(), u"Raster image processing exception [" + std::u16string(r.detail) + u"]");
    }
}

INSTANTIATE_TEST_SUITE_P(
    All, RefusesPicture,
    ::testing::Values(
        Refused{"rgb.jpg", PNG, u"Not a PNG file"},
        // libpng 1.6 stops at the image data before we could ask for the palette.
        Refused{"palette-missing.png", PNG, u"PNG read error"},
        Refused{"rgb16-trns.png", PNG, u"Can't handle 16-bit PNG with simple transparency"},
        Refused{"rgb.png", JPEG, u"JPEG read error"}, Refused{"palette.tif", TIFF, u"TIFF read failed"},
        Refused{"cmyk.tif", TIFF, u"TIFF read failed"},
        // A strip cut short is a failure, not a picture with rows libtiff made up.
        Refused{"damaged.tif", TIFF, u"TIFF read failed"}, Refused{"rgb.png", TIFF, u"TIFF read failed"},
        Refused{"rle8.bmp", BMP, u"Not a BMP file"}, Refused{"rgb16.bmp", BMP, u"Not a BMP file"},
        Refused{"os2-64.bmp", BMP, u"Not a BMP file"}, Refused{"rgb.png", BMP, u"Not a BMP file"},
        // Indices past the palette, and sizes whose products overflow.
        Refused{"palette-overflow.bmp", BMP, u"Not a BMP file"},
        Refused{"huge.bmp", BMP, u"Not a BMP file"}));

TEST(PictureDecoding, EmptyAndTruncatedStreams) {
    // Nothing at all is no JPEG; a JPEG cut short still decodes (the missing rows are filled).
    try {
        decodeBytes("", JPEG);
        FAIL();
    } catch (const RasterImageException& e) {
        EXPECT_EQ(e.getDetail()->getDescription(), u"JPEG read error");
    }
    RasterImage cut = decodeFile(fixture("truncated.jpg"), JPEG);
    EXPECT_EQ(cut.getWidth(), 40);
    EXPECT_EQ(cut.getHeight(), 24);

    EXPECT_THROW(decodeFile(fixture("truncated.bmp"), BMP), UnexpectedEOFException);
    // The PNG scan for the leave-alone marker meets the end before "IEND".
    EXPECT_THROW(decodeFile(fixture("rgb-truncated.png"), PNG), UnexpectedEOFException);
}

// A JPEG stored in more scans than encoders write is refused when its pixels are decoded, whole or
// at a reduced size, with a reason of its own; one at the limit still decodes.
TEST(PictureDecoding, JpegsPastTheScanLimitAreRefused) {
    RasterImage atLimit = decodeBytes(hostilepictures::manyScanJpeg(96, 64, jpegscans::kMaxScans), JPEG);
    const std::vector<std::uint8_t> grey = toRGBA(atLimit.bitmap());
    EXPECT_EQ(grey.size(), 96u * 64u * 4u);
    EXPECT_EQ(std::count(grey.begin(), grey.end(), 128), 96 * 64 * 3);

    const std::string past = hostilepictures::manyScanJpeg(96, 64, 20000);
    const std::function<void(RasterImage&)> decodes[] = {
        [](RasterImage& image) { image.bitmap(); },
        [](RasterImage& image) { image.resample(12, 8); },
    };
    for (const auto& decode : decodes) {
        RasterImage image = decodeBytes(past, JPEG);
        EXPECT_EQ(image.getWidth(), 96);
        try {
            decode(image);
            ADD_FAILURE();
        } catch (const RasterImageException& e) {
            EXPECT_TRUE(JPEGCodec::isTooManyScans(e));
            EXPECT_EQ(e.getDetail()->getDescription(), u"JPEG stored in more than 64 scans");
        }
    }
}

TEST(PictureDecoding, AbsurdDimensionsAreRefusedBeforeAllocating) {
    // A PNG header claiming 60000 x 60000 pixels followed by nothing.
    std::string png = fixtureBytes("rgb.png");
    png[16] = 0, png[17] = 0, png[18] = char(0xEA), png[19] = char(0x60);
    png[20] = 0, png[21] = 0, png[22] = char(0xEA), png[23] = char(0x60);
    // Fix the header's CRC so libpng reaches the size check.
    const std::string crc =
        python("import sys,zlib;d=bytes.fromhex(sys.argv[1]);print('%08x'%zlib.crc32(d))", {[&] {
                   std::string hex;
                   for (int i = 12; i < 29; ++i) {
                       char b[3];
                       std::snprintf(b, 3, "%02x", static_cast<std::uint8_t>(png[i]));
                       hex += b;
                   }
                   return hex;
               }()});
    for (int i = 0; i < 4; ++i)
        png[29 + i] = static_cast<char>(std::stoul(crc.substr(i * 2, 2), nullptr, 16));
    try {
        decodeBytes(png, PNG);
        FAIL();
    } catch (const RasterImageException& e) {
        EXPECT_EQ(e.getDetail()->getDescription(), u"Picture too large");
    }
}

TEST(PictureDecoding, ColourProfilesTravelFromEverySource) {
    const std::string profile = fixtureBytes("icc.icc");
    for (auto [file, format] :
         {std::pair{"rgb-icc.png", PNG}, std::pair{"rgb-icc.tif", TIFF}, std::pair{"metadata.jpg", JPEG}}) {
        RasterImage image = decodeFile(fixture(file), format);
        const FastImage& b = image.bitmap();
        ASSERT_EQ(b.getColourProfileLength(), int(profile.size())) << file;
        EXPECT_EQ(std::memcmp(b.getColourProfile(), profile.data(), profile.size()), 0) << file;
    }
}

TEST(PictureDecoding, CMYKJpegKeepsItsPhotoshopSegment) {
    RasterImage image = decodeFile(fixture("cmyk.jpg"), JPEG);
    const FastImage& b = image.bitmap();
    EXPECT_EQ(b.getColourType(), FastImage::kCMYK);
    ASSERT_EQ(b.getExtraSegments().size(), 1u);
    EXPECT_EQ(b.getExtraSegments()[0].marker, 0xED);
    const std::string cmyk = fixtureBytes("cmyk.jpg.cmyk");
    int worst = 0;
    for (int y = 0; y < b.getHeight(); ++y)
        for (int x = 0; x < b.getWidth() * 4; ++x)
            worst = std::max(worst, std::abs(b.getPixels()[y * b.getStride() + x] -
                                             static_cast<std::uint8_t>(cmyk[(y * b.getWidth()) * 4 + x])));
    EXPECT_LE(worst, 2);
}

TEST(PictureDecoding, JpegTagsAndKeptSegments) {
    // The later of two tags wins; an identifier without payload counts for nothing.
    RasterImage tagged = decodeFile(fixture("two-tags.jpg"), JPEG);
    ASSERT_EQ(tagged.getMetadata().size(), 2);
    EXPECT_EQ(tagged.getMetadata().data()[0], 0x51);
    EXPECT_EQ(tagged.getMetadata().qualityLevel(), 5);

    // "Exif" with one zero byte is not Exif; "FPXR" of exactly five bytes is FlashPix.
    RasterImage kept = decodeFile(fixture("kept-segments.jpg"), JPEG);
    const JPEGSegmentList& segments = kept.bitmap().getKeptSegments();
    ASSERT_EQ(segments.size(), 2u);
    EXPECT_EQ(segments[0].marker, 0xE2);
    EXPECT_EQ(segments[0].length, 5);
    EXPECT_EQ(segments[1].marker, 0xE1);

    // Metadata that Exiv2 cannot read fails this picture alone, with a text of ours.
    try {
        decodeFile(fixture("kept-segments.jpg"), JPEG, true);
        FAIL();
    } catch (const RasterImageException& e) {
        EXPECT_EQ(e.getDetail()->getDescription(), u"JPEG metadata error");
    }
}

TEST(PictureDecoding, PngTagChunk) {
    RasterImage tagged = decodeFile(fixture("rgb-tag.png"), PNG);
    ASSERT_EQ(tagged.getMetadata().size(), 2);
    EXPECT_EQ(tagged.getMetadata().data()[1], 0xAB);
    EXPECT_TRUE(tagged.getMetadata().leaveUntouched());
    RasterImage empty = decodeFile(fixture("rgb-tag-empty.png"), PNG);
    EXPECT_EQ(empty.getMetadata().size(), 0);
}

} // namespace
