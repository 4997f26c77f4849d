// Writing pictures: the tag bytes in both formats, PNG layouts read back by PIL, JPEG headers and
// quality, colour profiles, and metadata kept or dropped as asked (read back by exiv2).
#include <cstring>

#include <gtest/gtest.h>

#include "PictureTestSupport.h"
#include "TestSupport.h"
#include "engine/images/ImageExceptions.h"

using namespace pictest;

namespace {

// The source formats go to decodeFile and decodeBytes, the save formats on the next line only to
// saved, so a PNG read and a PNG written are named by different constants.
constexpr int PNG = FastImage::kSourcePNG, JPEG = FastImage::kSourceJPEG, TIFF = FastImage::kSourceTIFF;
constexpr int SAVE_PNG = FastImage::kSavePNG, SAVE_JPEG = FastImage::kSaveJPEG;

// Returns the tag bytes behind the five-byte identifier, whose length is given explicitly so that
// its closing zero byte takes part in the comparison. The loop runs on after a match, so the last
// of several tags wins. A tag without payload gives an empty string, which stays distinct from
// "missing".
std::string tagOfJpeg(const std::string& jpeg) {
    std::string tag = "missing";
    for (const Segment& s : jpegSegments(jpeg))
        if (s.marker == 0xE0 && s.payload.compare(0, 5, std::string("TRMA\0", 5)) == 0)
            tag = s.payload.substr(5);
    return tag;
}

// Returns the data of the first chunk of that type. "missing" keeps an absent chunk apart from one
// that is present but empty.
std::string chunkOf(const std::string& png, const std::string& type) {
    for (const auto& [t, data] : pngChunks(png))
        if (t == type)
            return data;
    return "missing";
}

// Hands back the path, so that a call can stand directly in the argument list of a script that
// reads the file.
std::filesystem::path writeTemp(const trmtest::TempDir& dir, const std::string& name,
                                const std::string& bytes) {
    trmtest::writeFile(dir / name, bytes);
    return dir / name;
}

// PIL's reading of a picture: "<mode> <width>x<height>" then the RGBA bytes as hex.
std::string pilRGBA(const std::filesystem::path& p) {
    // The conversion turns palettes, grey and key colours into plain RGBA, so every layout is
    // compared in one form. The output is a single line of lower-case hex, eight digits a pixel,
    // and ends in the newline that print adds.
    return python("import sys\nfrom PIL import Image\nim=Image.open(sys.argv[1]);im.load()\n"
                  "print(im.convert('RGBA').tobytes().hex())",
                  {p.string()});
}

// Builds what a Python script prints for the same bytes, newline included, so that the two can be
// compared as strings: the bytes 09 ab become "09ab" and a line end.
std::string hex(const std::string& bytes) {
    std::string out;
    // The bytes are taken as unsigned because a negative char would be widened to an int such as
    // ffffffab, and its first two digits would be wrong.
    for (unsigned char c : bytes) {
        char b[3];
        std::snprintf(b, 3, "%02x", c);
        out += b;
    }
    return out + "\n";
}

TEST(PictureTags, WrittenIntoJpegAndPng) {
    // No tag before: the JPEG tag is the tagged bit and the level.
    RasterImage plain = decodeFile(fixture("rgb.png"), PNG);
    plain.setJPEGQuality(7);
    const std::string jpeg = saved(plain, SAVE_JPEG);
    // The level sits in the high four bits and the tagged bit is the lowest: 7 * 16 + 1 = 0x71.
    EXPECT_EQ(tagOfJpeg(jpeg), "\x71");
    // The tag is the last application segment before the image data.
    const auto segments = jpegSegments(jpeg);
    // Without a tag, tagIndex stays at -1 while lastApp points at least at the JFIF segment, so
    // the comparison below fails.
    int lastApp = -1, tagIndex = -1;
    for (int i = 0; i < int(segments.size()); ++i) {
        if (segments[i].marker >= 0xE0 && segments[i].marker <= 0xEF)
            lastApp = i;
        // The JFIF header uses marker 0xE0 as well, so the payload has to be looked at too.
        // Searching backwards from position 0 can match only at the start.
        if (segments[i].marker == 0xE0 && segments[i].payload.rfind("TRMA", 0) == 0)
            tagIndex = i;
    }
    EXPECT_EQ(tagIndex, lastApp);

    // The bytes after the first travel unchanged; PNG keeps the quality nibble as it was.
    RasterImage tagged = decodeFile(fixture("rgb-tag.png"), PNG);
    const std::string png = saved(tagged, SAVE_PNG);
    EXPECT_EQ(chunkOf(png, "trMa"), "\x09\xab");
    const auto chunks = pngChunks(png);
    // Zero also means "not found yet" for dataAt, which works because a PNG opens with IHDR and
    // never with IDAT. That the tag chunk exists at all is settled by the chunkOf check above.
    std::size_t tagAt = 0, dataAt = 0;
    for (std::size_t i = 0; i < chunks.size(); ++i) {
        if (chunks[i].first == "trMa")
            tagAt = i;
        if (chunks[i].first == "IDAT" && dataAt == 0)
            dataAt = i;
    }
    EXPECT_LT(tagAt, dataAt);
    RasterImage tagged5 = decodeFile(fixture("rgb-tag.png"), PNG);
    tagged5.setJPEGQuality(5);
    // Only the high four bits change with the level: 0x09 becomes 0x59, and the second byte 0xab
    // is carried over.
    EXPECT_EQ(tagOfJpeg(saved(tagged5, SAVE_JPEG)), "\x59\xab");
    // A written JPEG read back carries the tag it was given.
    RasterImage back = decodeBytes(jpeg, JPEG);
    EXPECT_TRUE(back.getMetadata().isTagged());
    EXPECT_EQ(back.getMetadata().qualityLevel(), 7);
}

// One source picture and the header its PNG must have. The depth and colour type are the raw IHDR
// values, so a palette picture has type 3 with the bits per index as its depth.
struct PngCase {
    const char* file;
    int format;
    int ihdrDepth;
    int ihdrColourType;
    int tolerance; // against the source's own RGBA
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// PngCase. Without it a failing case would be shown as raw bytes.
void PrintTo(const PngCase& c, std::ostream* os) {
    *os << c.file;
}

class WritesPng : public ::testing::TestWithParam<PngCase> {};

// Checks the header bytes directly and the pixels through PIL, so a mistake that the engine's own
// writer and reader share cannot hide.
TEST_P(WritesPng, ThatPILReadsAsTheSamePicture) {
    const PngCase& c = GetParam();
    RasterImage image = decodeFile(fixture(c.file), c.format);
    const std::string png = saved(image, SAVE_PNG);
    const std::string ihdr = chunkOf(png, "IHDR");
    // This must stop the test, since the next lines index into the string: a missing chunk comes
    // back as the seven characters of "missing", too short for index 8.
    ASSERT_EQ(ihdr.size(), 13u);
    // Width and height take four bytes each, which puts the depth at index 8 and the colour type
    // at index 9.
    EXPECT_EQ(ihdr[8], c.ihdrDepth);
    EXPECT_EQ(ihdr[9], c.ihdrColourType);
    trmtest::TempDir dir;
    const std::string pil = pilRGBA(writeTemp(dir, "out.png", png));
    std::vector<std::uint8_t> read;
    // Looking one ahead leaves out the final newline: for one pixel the size is 9, so i runs over
    // 0, 2, 4 and 6 and stops at 8.
    for (std::size_t i = 0; i + 1 < pil.size(); i += 2)
        read.push_back(static_cast<std::uint8_t>(std::stoi(pil.substr(i, 2), nullptr, 16)));
    // The expected values belong to the source picture, so the tolerance covers decoding and
    // writing together. The 2 for rgba.tif is the same allowance its decoding test makes.
    EXPECT_LE(maxColourDifference(read, fixtureBytes(std::string(c.file) + ".rgba")), c.tolerance);
}

INSTANTIATE_TEST_SUITE_P(All, WritesPng,
                         ::testing::Values(
                             // Grey below 8 bits is packed again to its own depth.
                             PngCase{"grey1.png", PNG, 1, 0, 0}, PngCase{"grey2.png", PNG, 2, 0, 0},
                             PngCase{"grey4.png", PNG, 4, 0, 0},
                             // Grey with alpha goes out as two channels.
                             PngCase{"greyalpha.png", PNG, 8, 4, 0}, PngCase{"grey4-trns.png", PNG, 8, 4, 0},
                             PngCase{"rgb.png", PNG, 8, 2, 0}, PngCase{"rgba.png", PNG, 8, 6, 0},
                             PngCase{"rgb-trns.png", PNG, 8, 2, 0}, PngCase{"grey8-trns.png", PNG, 8, 0, 0},
                             PngCase{"palette2.png", PNG, 2, 3, 0}, PngCase{"palette4.png", PNG, 4, 3, 0},
                             PngCase{"palette8.png", PNG, 8, 3, 0}, PngCase{"rgba.tif", TIFF, 8, 6, 2},
                             PngCase{"palette1.bmp", FastImage::kSourceBMP, 1, 3, 0}));

TEST(PngWriting, TransparencyChunks) {
    // Palette alpha only up to the last entry that is not opaque.
    for (const char* file : {"palette4.png", "palette8.png"}) {
        RasterImage image = decodeFile(fixture(file), PNG);
        // The first three entries have alpha 0, 128 and 200. Entries beyond the chunk count as
        // opaque in PNG. The explicit length is needed because the string begins with a zero byte.
        EXPECT_EQ(chunkOf(saved(image, SAVE_PNG), "tRNS"), std::string("\x00\x80\xc8", 3)) << file;
    }
    RasterImage opaque = decodeFile(fixture("palette-opaque.png"), PNG);
    EXPECT_EQ(chunkOf(saved(opaque, SAVE_PNG), "tRNS"), "missing");
    // A key colour is written as 16-bit values holding the key bytes.
    RasterImage keyed = decodeFile(fixture("rgb-trns.png"), PNG);
    const std::uint8_t* key = keyed.bitmap().getColourKey();
    // A key of 10, 20, 30 gives 00 0a 00 14 00 1e. The braces keep the zero bytes, and the casts
    // are required because narrowing to char is not allowed inside them.
    const std::string expected = {0, char(key[0]), 0, char(key[1]), 0, char(key[2])};
    EXPECT_EQ(chunkOf(saved(keyed, SAVE_PNG), "tRNS"), expected);
}

TEST(PictureWriting, ColourProfileCarriedToPngAndJpeg) {
    const std::string profile = fixtureBytes("icc.icc");
    trmtest::TempDir dir;
    // A picture without a profile prints an empty line instead of raising an error, so the failure
    // shows up as a plain mismatch.
    const char* readProfile = "import sys\nfrom PIL import "
                              "Image\nprint(Image.open(sys.argv[1]).info.get('icc_profile', b'').hex())";
    for (auto [file, format] : {std::pair{"rgb-icc.png", PNG}, std::pair{"rgb-icc.tif", TIFF}}) {
        RasterImage image = decodeFile(fixture(file), format);
        const std::string png = saved(image, SAVE_PNG);
        // Thirteen bytes are the eleven of the name, its terminating zero and the compression
        // method 0. The deflated profile behind them is checked by letting PIL unpack it.
        EXPECT_EQ(chunkOf(png, "iCCP").substr(0, 13), std::string("ICC Profile\0\0", 13));
        EXPECT_EQ(python(readProfile, {writeTemp(dir, "p.png", png).string()}), hex(profile)) << file;
        EXPECT_EQ(python(readProfile, {writeTemp(dir, "p.jpg", saved(image, SAVE_JPEG)).string()}),
                  hex(profile))
            << file;
    }
}

TEST(PictureWriting, RefusedLayouts) {
    RasterImage cmyk = decodeFile(fixture("cmyk.jpg"), JPEG);
    EXPECT_THROW(saved(cmyk, SAVE_PNG), CMYKJpegNotSupportedException);
    // One file for each way a picture can be transparent: a full alpha channel, a key colour,
    // palette alpha, and a grey key that decoding turned into an alpha channel.
    for (const char* file : {"rgba.png", "rgb-trns.png", "palette4.png", "grey4-trns.png"}) {
        RasterImage transparent = decodeFile(fixture(file), PNG);
        try {
            saved(transparent, SAVE_JPEG);
            ADD_FAILURE() << file;
        } catch (const RasterImageException& e) {
            EXPECT_EQ(e.getDetail()->getDescription(), u"Can't write JPEGs with transparency information");
        }
    }
    RasterImage image = decodeFile(fixture("rgb.png"), PNG);
    // A format number that is neither of the two gives empty output and no exception.
    EXPECT_EQ(saved(image, 3), "");
}

TEST(JpegWriting, HeadersComponentsAndQuality) {
    trmtest::TempDir dir;
    // Prints the mode, the number of components, whether a JFIF header is there, the Adobe
    // transform (None without that segment) and the progressive flag, 0 when absent.
    const char* describe = "import sys\nfrom PIL import Image\nim=Image.open(sys.argv[1])\n"
                           "print(im.mode, im.layers, 'jfif' in im.info, im.info.get('adobe_transform'), "
                           "im.info.get('progressive', 0))";
    RasterImage grey = decodeFile(fixture("grey.jpg"), JPEG);
    EXPECT_EQ(python(describe, {writeTemp(dir, "g.jpg", saved(grey, SAVE_JPEG)).string()}),
              "L 1 True None 0\n");
    RasterImage rgb = decodeFile(fixture("rgb.png"), PNG);
    EXPECT_EQ(python(describe, {writeTemp(dir, "c.jpg", saved(rgb, SAVE_JPEG)).string()}),
              "RGB 3 True None 0\n");
    // CMYK goes out as YCCK with the Adobe segment, and its Photoshop segment survives.
    RasterImage cmyk = decodeFile(fixture("cmyk.jpg"), JPEG);
    const std::string cmykOut = saved(cmyk, SAVE_JPEG);
    EXPECT_EQ(python(describe, {writeTemp(dir, "k.jpg", cmykOut).string()}), "CMYK 4 False 2 0\n");
    bool photoshop = false;
    // The result is gathered over all segments, so the Photoshop one may stand anywhere among
    // them.
    for (const Segment& s : jpegSegments(cmykOut))
        photoshop |= s.marker == 0xED && s.payload.rfind("Photoshop 3.0", 0) == 0;
    EXPECT_TRUE(photoshop);

    // Level 9 is libjpeg quality 95 with the standard tables: the same tables PIL writes at 95.
    RasterImage photo = decodeFile(fixture("photo.png"), PNG);
    photo.setJPEGQuality(9);
    const auto ours = writeTemp(dir, "q9.jpg", saved(photo, SAVE_JPEG));
    // PIL encodes the picture again at 95 and only the quantisation tables are compared, so
    // differences in the coded data do not matter.
    EXPECT_EQ(python("import sys,io\nfrom PIL import Image\nim=Image.open(sys.argv[1])\nb=io.BytesIO()\n"
                     "im.save(b,'JPEG',quality=95)\nprint(Image.open(b).quantization==im.quantization)",
                     {ours.string()}),
              "True\n");
    // And the picture survives as well as PIL's own encoding at quality 95 does.
    EXPECT_EQ(
        python("import sys,io\nfrom PIL import Image, ImageChops, ImageStat\n"
               "src=Image.open(sys.argv[2]).convert('RGB')\nb=io.BytesIO();src.save(b,'JPEG',quality=95)\n"
               "err=lambda im: ImageStat.Stat(ImageChops.difference(src,im.convert('RGB'))).mean\n"
               "print(all(abs(o-p)<0.5 for o,p in zip(err(Image.open(sys.argv[1])),err(Image.open(b)))))",
               {ours.string(), fixture("photo.png").string()}),
        "True\n");
}

class JpegMetadata : public ::testing::TestWithParam<bool> {};

// Whether metadata is kept is decided when the picture is decoded; saved takes no such choice. The
// picture is resampled in between, so the metadata has to outlive a change of the pixels.
TEST_P(JpegMetadata, KeptOrDroppedAsAsked) {
    if (!trmtest::haveProgram("exiv2"))
        GTEST_SKIP() << "exiv2 not installed";
    const bool keep = GetParam();
    trmtest::TempDir dir;
    RasterImage image = decodeFile(fixture("metadata.jpg"), JPEG, keep);
    image.resample(20, 12); // a changed picture, as the optimiser would write it
    const auto out = writeTemp(dir, "out.jpg", saved(image, SAVE_JPEG));
    const std::string tags = trmtest::run({"exiv2", "-pa", out.string()}).output;
    const std::string comment = trmtest::run({"exiv2", "-pc", out.string()}).output;
    // Comparing with keep tests both directions: the text must be present when asked for and
    // absent when not.
    EXPECT_EQ(tags.find("TrimoraTestCamera") != std::string::npos, keep) << tags;
    EXPECT_EQ(tags.find("Trimora Tester") != std::string::npos, keep) << tags;
    EXPECT_EQ(comment.find("kept comment") != std::string::npos, keep) << comment;
    // The colour profile and the tag travel either way.
    EXPECT_EQ(python("import sys\nfrom PIL import "
                     "Image\nprint(len(Image.open(sys.argv[1]).info.get('icc_profile', b'')))",
                     {out.string()}),
              std::to_string(fixtureBytes("icc.icc").size()) + "\n");
    RasterImage back = decodeFile(out, JPEG);
    EXPECT_EQ(back.getWidth(), 20);
    EXPECT_TRUE(back.getMetadata().isTagged());
}

// Runs the test once with false and once with true.
INSTANTIATE_TEST_SUITE_P(KeepOrNot, JpegMetadata, ::testing::Bool());

} // namespace
