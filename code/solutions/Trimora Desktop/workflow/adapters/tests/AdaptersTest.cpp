/*
 * Checks the adapters against a real profile object whose sections hold different values, so an
 * adapter that reads the wrong section gives a wrong number. The first test questions the four
 * format adapters, then edits the profile and asks the same objects again, which shows that they
 * keep no copies. The second wraps one adapter and changes only the flatten answer.
 */
#include <gtest/gtest.h>

#include "settings/profiles/TRMUserSettingsProfile.h"
#include "workflow/adapters/ExcelProfileAdapter.h"
#include "workflow/adapters/JPEGSettingsAdapter.h"
#include "workflow/adapters/PPTSettingsAdapter.h"
#include "workflow/adapters/TagSettingsWrapper.h"
#include "workflow/adapters/WordSettingsAdapter.h"

namespace {

// An answer that starts as declined; the test writes the field directly and the wrapper reads it
// through the getter.
struct Flatten : IFlattenEO {
    void setFlattenEmbeddedObjects(bool f) override { flatten = f; }
    bool getFlattenEmbeddedObjects() const override { return flatten; }
    bool flatten = false;
};

// Three ints and two bools stand side by side, so swapped arguments still compile: quality comes
// first, then width before height.
ImageSettings pictures(int quality, int width, int height, bool resize, bool jpeg) {
    ImageSettings s;
    s.jpegQuality = quality;
    s.screenWidth = width;
    s.screenHeight = height;
    s.allowResizing = resize;
    s.allowJPEGConversion = jpeg;
    return s;
}

TEST(Adapters, EachFormatAnswersFromItsOwnSectionAtTheTimeOfAsking) {
    auto profile = std::make_shared<TRMUserSettingsProfile>();
    // The qualities 3 to 6 tell the sections apart. PPT and JPEG share 1280 by 800, so 160 against
    // 1280 shows the division by 8 alone.
    profile->setPPTImageSettings(pictures(3, 1280, 800, false, true));
    profile->setWordImageSettings(pictures(4, 1023, 600, true, false));
    // Taller than wide, so 2000 / 8 = 250 proves that the larger side counts; the width would give
    // 80.
    profile->setExcelImageSettings(pictures(5, 640, 2000, true, true));
    profile->setJPEGImageSettings(pictures(6, 1280, 800, false, false));
    // The values are positional: cropped areas, flattening, quantization, as the expectations
    // below show.
    profile->setPPTOfficeSettings({true, true, false});
    profile->setWordOfficeSettings({false, true, true});
    profile->setExcelOfficeSettings({true, false, false});
    // False differs from the fixed true that Word and Excel inherit, so the PowerPoint override
    // becomes visible.
    profile->setPPTOptimizeImagesOnSlideMasters(false);
    profile->setJPEGRemoveEXIF(true);

    const PPTSettingsAdapter ppt(profile);
    const WordSettingsAdapter word(profile);
    const ExcelProfileAdapter excel(profile);
    const JPEGSettingsAdapter jpeg(profile);

    EXPECT_EQ(ppt.documentDotsPerInch(), 160);
    EXPECT_EQ(word.documentDotsPerInch(), 127); // 1023 / 8 toward zero
    EXPECT_EQ(excel.documentDotsPerInch(), 250);
    EXPECT_EQ(jpeg.documentDotsPerInch(), 1280); // not divided

    EXPECT_EQ(ppt.jpegQualityLevel(), 3);
    EXPECT_EQ(word.jpegQualityLevel(), 4);
    EXPECT_EQ(excel.jpegQualityLevel(), 5);
    // The Office adapters take this one value from the JPEG section, hence 6 and not their own 3,
    // 4 or 5.
    for (const ISettings* s : std::initializer_list<const ISettings*>{&ppt, &word, &excel, &jpeg})
        EXPECT_EQ(s->jpegFileQualityLevel(), 6);

    EXPECT_FALSE(ppt.allowResizing());
    EXPECT_TRUE(ppt.allowJPEGConversion());
    EXPECT_FALSE(word.allowJPEGConversion());
    EXPECT_TRUE(jpeg.allowJPEGConversion()); // always, whatever the section says
    EXPECT_FALSE(jpeg.allowResizing());

    EXPECT_TRUE(ppt.deleteCroppedAreas());
    EXPECT_FALSE(word.deleteCroppedAreas());
    EXPECT_FALSE(jpeg.deleteCroppedAreas());
    EXPECT_TRUE(word.flattenEmbeddedObjects());
    EXPECT_FALSE(excel.flattenEmbeddedObjects());
    EXPECT_FALSE(jpeg.flattenEmbeddedObjects());
    EXPECT_FALSE(ppt.allowQuantization());
    EXPECT_TRUE(word.allowQuantization());
    EXPECT_FALSE(jpeg.allowQuantization());

    EXPECT_FALSE(ppt.optimizeImagesOnSlideMasters());
    EXPECT_TRUE(word.optimizeImagesOnSlideMasters()); // whatever the profile says
    EXPECT_TRUE(excel.optimizeImagesOnSlideMasters());

    EXPECT_DOUBLE_EQ(ppt.losslessRatioThreshold(), 0.1);
    EXPECT_DOUBLE_EQ(jpeg.losslessRatioThreshold(), 0.0);
    EXPECT_FALSE(ppt.keepMetadata());
    EXPECT_FALSE(jpeg.keepMetadata()); // RemoveEXIF
    EXPECT_EQ(ppt.minimumPixelCount(), 0);
    EXPECT_FALSE(ppt.reservedFlag());
    EXPECT_EQ(excel.screenHeight(), 2000);
    EXPECT_EQ(excel.screenWidth(), 640);

    // These edits come after the adapters were built, so the new answers, such as 1920 / 8 = 240,
    // must be read through the shared profile.
    profile->setJPEGRemoveEXIF(false);
    profile->setPPTImageSettings(pictures(9, 1920, 1080, true, true));
    EXPECT_TRUE(jpeg.keepMetadata());
    EXPECT_EQ(ppt.documentDotsPerInch(), 240);
    EXPECT_EQ(ppt.jpegQualityLevel(), 9);
}

TEST(Adapters, TheTagRecordsTheRunsFlattenAnswer) {
    auto profile = std::make_shared<TRMUserSettingsProfile>();
    profile->setPPTOfficeSettings({true, true, true});
    const PPTSettingsAdapter ppt(profile);
    Flatten answer;
    // Holds references to both objects, so it is declared after them and destroyed first.
    const TagSettingsWrapper tag(ppt, answer);
    EXPECT_TRUE(ppt.flattenEmbeddedObjects());
    EXPECT_FALSE(tag.flattenEmbeddedObjects()); // the user declined flattening in this run
    answer.flatten = true;
    EXPECT_TRUE(tag.flattenEmbeddedObjects());
    EXPECT_EQ(tag.documentDotsPerInch(), ppt.documentDotsPerInch());
    EXPECT_EQ(tag.jpegQualityLevel(), ppt.jpegQualityLevel());
    EXPECT_EQ(tag.deleteCroppedAreas(), ppt.deleteCroppedAreas());
}

} // namespace
