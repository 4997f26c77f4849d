// Copy-on-write sharing, argument checks, the leave-alone marker, and the measuring wrapper.
#include <cstdlib>
#include <filesystem>
#include <functional>

#include <gtest/gtest.h>

#include "PictureTestSupport.h"
#include "TestSupport.h"
#include "engine/images/ImageExceptions.h"
#include "engine/images/ImageTagData.h"
#include "engine/images/RasterImageWrapper.h"
#include "engine/streams/MemoryInputStream.h"

using namespace pictest;

namespace {

constexpr int PNG = FastImage::kSourcePNG;

TEST(RasterImageSharing, ACopySeesNoChangeMadeThroughTheOther) {
    // Each entry changes the picture in a different way: crop, resample and quantise affect the
    // pixels, while the quality change touches only a setting.
    struct Change {
        const char* name;
        std::function<void(RasterImage&)> apply;
    } changes[] = {
        {"crop", [](RasterImage& r) { r.crop(1, 1, 4, 4); }},
        {"resample", [](RasterImage& r) { r.resample(6, 3); }},
        {"quantise", [](RasterImage& r) { r.quantizeToPalette(); }},
        {"quality", [](RasterImage& r) { r.setJPEGQuality(2); }},
    };
    for (const Change& c : changes) {
        // Sharing has to hold in both directions, since either the copy or the original may be the
        // first to change.
        for (bool changeTheCopy : {true, false}) {
            RasterImage original = decodeFile(fixture("rgb.png"), PNG);
            RasterImage copy = original;
            RasterImage& changed = changeTheCopy ? copy : original;
            RasterImage& untouched = changeTheCopy ? original : copy;
            c.apply(changed);
            EXPECT_EQ(untouched.getWidth(), 13) << c.name;
            EXPECT_EQ(untouched.bitmap().getColourType(), FastImage::kRGB) << c.name;
            // The decoded picture starts at level 8, so the quality change to 2 would show here if
            // it reached the shared bitmap.
            EXPECT_EQ(untouched.bitmap().getJPEGQualityLevel(), 8) << c.name;
            EXPECT_EQ(maxColourDifference(toRGBA(untouched.bitmap()), fixtureBytes("rgb.png.rgba")), 0)
                << c.name;
            // After a change the two pictures must refer to separate bitmap objects, even when
            // only the quality was set.
            EXPECT_NE(&changed.bitmap(), &untouched.bitmap()) << c.name;
        }
    }
    // Reading shares: no copy is made for it.
    RasterImage a = decodeFile(fixture("rgb.png"), PNG);
    RasterImage b = a;
    EXPECT_EQ(&a.bitmap(), &b.bitmap());
    // Nor for a change that leaves the pixels as they are: a 36 MB photograph is not copied just
    // before its resampling writes a new bitmap anyway.
    RasterImage c = a;
    c.setJPEGQuality(3);
    EXPECT_NE(&c.bitmap(), &a.bitmap());
    // The bitmap object is new, because it carries the quality level, but both objects still point
    // at the same pixel memory. Code that writes pixels in place therefore has to separate them
    // first.
    EXPECT_EQ(c.bitmap().getPixels(), a.bitmap().getPixels());
    // Assigning to b gives up only its own share: a still reads the RGB picture that both used
    // before.
    b = decodeFile(fixture("grey8.png"), PNG);
    EXPECT_EQ(b.getWidth(), 13);
    EXPECT_EQ(a.bitmap().getColourType(), FastImage::kRGB);
}

TEST(RasterImageChecks, CropAndResampleArguments) {
    // The picture is 13 x 7, and the cases sit just beyond its limits: x = 12 with w = 2 ends at
    // 14. With x = 0x7FFFFFFF, adding w = 1 would overflow an int, so the bounds check must not
    // rely on that sum. Empty and negative sizes get a message of their own.
    struct Case {
        int x, y, w, h;
        const char16_t* detail;
    } crops[] = {{0, 0, 14, 7, u"Out-of-bounds crop attempted"},
                 {0, 0, 13, 8, u"Out-of-bounds crop attempted"},
                 {-1, 0, 5, 5, u"Out-of-bounds crop attempted"},
                 {12, 6, 2, 1, u"Out-of-bounds crop attempted"},
                 {0x7FFFFFFF, 0, 1, 1, u"Out-of-bounds crop attempted"},
                 {0, 0, 0, 5, u"Crop attempted with width or height <= 0"},
                 {0, 0, 5, -1, u"Crop attempted with width or height <= 0"}};
    RasterImage image = decodeFile(fixture("rgb.png"), PNG);
    for (const Case& c : crops) {
        try {
            image.crop(c.x, c.y, c.w, c.h);
            ADD_FAILURE() << c.x << "," << c.y << "," << c.w << "," << c.h;
        } catch (const RasterImageException& e) {
            EXPECT_EQ(e.getDetail()->getDescription(), c.detail);
        }
        // A refused crop must leave the picture as it was. All cases share this one image, so a
        // partial change would also spoil those that follow.
        EXPECT_EQ(image.getWidth(), 13);
    }
    for (auto [w, h] : {std::pair{0, 5}, std::pair{5, -2}}) {
        try {
            image.resample(w, h);
            ADD_FAILURE();
        } catch (const RasterImageException& e) {
            EXPECT_EQ(e.getDetail()->getDescription(), u"Resample attempted with width or height <= 0");
        }
    }
    EXPECT_EQ(maxColourDifference(toRGBA(image.bitmap()), fixtureBytes("rgb.png.rgba")), 0);
}

TEST(RasterImageLeftAsIs, OnlyAPngWithTheMarker) {
    EXPECT_TRUE(decodeFile(fixture("rgb-msog.png"), PNG).isLeftAsIs());
    EXPECT_FALSE(decodeFile(fixture("rgb.png"), PNG).isLeftAsIs());
    EXPECT_FALSE(decodeFile(fixture("rgb.jpg"), FastImage::kSourceJPEG).isLeftAsIs());
    // A private copy starts without the flag.
    RasterImage marked = decodeFile(fixture("rgb-msog.png"), PNG);
    RasterImage copy = marked;
    // The crop is what separates the copy from the shared picture. The assignment alone would
    // still share the flag.
    copy.crop(0, 0, 2, 2);
    EXPECT_FALSE(copy.isLeftAsIs());
    EXPECT_TRUE(marked.isLeftAsIs());
}

TEST(RasterImageLimits, DecodesOnlyTheGivenNumberOfBytes) {
    // Two pictures back to back: the first decodes from its own bytes.
    const std::string first = fixtureBytes("rgb.png");
    const std::string both = first + fixtureBytes("grey8.png");
    MemoryInputStream in(both.data(), static_cast<std::uint32_t>(both.size()));
    // The second argument limits the decoder to the first picture's bytes, although the stream
    // holds more.
    RasterImage image(in, static_cast<std::uint32_t>(first.size()), PNG, false);
    EXPECT_EQ(image.bitmap().getColourType(), FastImage::kRGB);
    // The stream must stop exactly at the end of the first picture, so that a caller can read on
    // with whatever follows it.
    EXPECT_EQ(in.tell(), first.size());
}

TEST(RasterImageWrapper, MeasuresOrApplies) {
    RasterImage image = decodeFile(fixture("rgb-tag.png"), PNG);
    // With 0 as the mode, the wrapper only tracks the size that the calls would lead to: 13 x 7,
    // then 10 x 5, then 5 x 2. The image behind it stays 13 wide.
    RasterImageWrapper measure(image, 0);
    measure.crop(1, 1, 10, 5);
    measure.resample(5, 2);
    EXPECT_EQ(measure.getWidth(), 5);
    EXPECT_EQ(measure.getHeight(), 2);
    EXPECT_EQ(image.getWidth(), 13);
    // Measuring hands out its own copy of the tag.
    measure.getMetadata().setQualityLevel(3);
    EXPECT_EQ(image.getMetadata().qualityLevel(), 0);

    // In this mode the same calls go through to the image, and so does a change to the tag. The
    // wrapper starts at 13 because measuring left the image alone.
    RasterImageWrapper apply(image, RasterImageWrapper::kApply);
    EXPECT_EQ(apply.getWidth(), 13);
    apply.crop(1, 1, 10, 5);
    apply.resample(5, 2);
    EXPECT_EQ(image.getWidth(), 5);
    EXPECT_EQ(image.getHeight(), 2);
    apply.getMetadata().setQualityLevel(3);
    EXPECT_EQ(image.getMetadata().qualityLevel(), 3);
}

TEST(RasterImageTemporaryFiles, NothingIsLeftBehind) {
    const auto jpeg = fixture("metadata.jpg"); // fixtures first: they live in the real temp folder
    trmtest::TempDir dir;
    const char* before = std::getenv("TMPDIR");
    // The value is copied because setenv may invalidate the pointer that getenv returned.
    const std::string saved_ = before ? before : "";
    ::setenv("TMPDIR", dir.path().c_str(), 1);
    {
        RasterImage image = decodeFile(jpeg, FastImage::kSourceJPEG, true);
        saved(image, FastImage::kSaveJPEG);
        RasterImage tiff = decodeFile(fixture("rgb.tif"), FastImage::kSourceTIFF);
        saved(tiff, FastImage::kSavePNG);
        // A decode that fails has to clean up its temporary files as well, although no picture
        // ever comes into being.
        EXPECT_THROW(decodeFile(fixture("damaged.tif"), FastImage::kSourceTIFF), RasterImageException);
    }
    // A variable that was not set is removed again, since an empty TMPDIR is not the same as none.
    if (before)
        ::setenv("TMPDIR", saved_.c_str(), 1);
    else
        ::unsetenv("TMPDIR");
    // Checked after the block above has destroyed the pictures, so files they held until then
    // would count as cleaned up.
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

TEST(ImageTagDataTest, FlagsLevelsAndCopies) {
    ImageTagData empty;
    EXPECT_EQ(empty.qualityLevel(), 0);
    EXPECT_FALSE(empty.isTagged());
    EXPECT_EQ(empty.data(), nullptr);

    ImageTagData nine;
    nine.setQualityLevel(9);
    ASSERT_EQ(nine.size(), 1);
    // The quality level fills the upper four bits of the first byte, so level 9 gives 0x90.
    // Setting it on an empty tag creates that byte.
    EXPECT_EQ(nine.data()[0], 0x90);

    // The low four bits are flags. In 0x0E the three restrictions are on and the tagged bit, 0x01,
    // is off.
    const std::uint8_t bytes[] = {0x0E, 0xAB};
    ImageTagData tag;
    tag.assign(bytes, 2);
    EXPECT_FALSE(tag.isTagged());
    EXPECT_TRUE(tag.losslessOnly() && tag.noResampling() && tag.leaveUntouched());
    tag.setFlag(ImageTagData::kNoResampling, false);
    tag.setTagged(true);
    tag.setQualityLevel(6);
    // Clearing no-resampling takes 0x0E to 0x0A, tagging makes it 0x0B, and level 6 in the upper
    // half gives 0x6B. Each setter leaves the other bits alone, and the second byte is kept as it
    // came.
    EXPECT_EQ(tag.data()[0], 0x6B);
    EXPECT_EQ(tag.data()[1], 0xAB);

    ImageTagData copy = tag;
    copy.setQualityLevel(1);
    EXPECT_EQ(tag.qualityLevel(), 6);
    const ImageTagData& same = copy;
    // An assignment that released its own bytes before copying would lose the level here.
    copy = same; // assignment to itself changes nothing
    EXPECT_EQ(copy.qualityLevel(), 1);
    // A length of 0 empties the tag even though the pointer is not null.
    copy.assign(bytes, 0);
    EXPECT_EQ(copy.size(), 0);
}

} // namespace
