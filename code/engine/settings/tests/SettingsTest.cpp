/*
 * Checks the adapter against a fake profile whose answers are known constants. The profile says
 * true to cropping and flattening, so a false from the adapter can only be its own; the remaining
 * answers must come through unchanged. The test asks through an ISettings reference, which sends
 * each call through the virtual functions as a user of the interface would.
 */
#include "engine/settings/IProgress.h"
#include "engine/settings/NoOXMLCroppingFlatteningAdapter.h"

#include <gtest/gtest.h>

namespace {

// A profile that crops and flattens, with a distinct answer to every other question.
class WordProfile : public ISettings {
public:
    bool deleteCroppedAreas() const override { return true; }
    bool allowResizing() const override { return true; }
    int documentDotsPerInch() const override { return 240; }
    bool flattenEmbeddedObjects() const override { return true; }
    bool allowJPEGConversion() const override { return true; }
    // The integer answers all differ (240, 7, 3, 6, 1080, 1920), so a query passed on to the wrong
    // getter, such as width for height, fails the test.
    int minimumPixelCount() const override { return 7; }
    int jpegFileQualityLevel() const override { return 3; }
    int jpegQualityLevel() const override { return 6; }
    double losslessRatioThreshold() const override { return 0.1; }
    bool reservedFlag() const override { return false; }
    bool keepMetadata() const override { return true; }
    int screenHeight() const override { return 1080; }
    int screenWidth() const override { return 1920; }
    bool optimizeImagesOnSlideMasters() const override { return true; }
    bool allowQuantization() const override { return true; }
};

} // namespace

TEST(NoOXMLCroppingFlatteningAdapter, RefusesCroppingAndFlatteningAndPassesTheRestOn) {
    // Declared before the adapter, which keeps just a pointer to it, and so destroyed after it.
    const WordProfile profile;
    const NoOXMLCroppingFlatteningAdapter adapter(&profile);
    const ISettings& s = adapter;
    EXPECT_FALSE(s.deleteCroppedAreas());
    EXPECT_FALSE(s.flattenEmbeddedObjects());
    EXPECT_TRUE(s.allowResizing());
    EXPECT_EQ(s.documentDotsPerInch(), 240);
    EXPECT_TRUE(s.allowJPEGConversion());
    EXPECT_EQ(s.minimumPixelCount(), 7);
    EXPECT_EQ(s.jpegFileQualityLevel(), 3);
    EXPECT_EQ(s.jpegQualityLevel(), 6);
    EXPECT_DOUBLE_EQ(s.losslessRatioThreshold(), 0.1);
    EXPECT_FALSE(s.reservedFlag());
    EXPECT_TRUE(s.keepMetadata());
    EXPECT_EQ(s.screenHeight(), 1080);
    EXPECT_EQ(s.screenWidth(), 1920);
    EXPECT_TRUE(s.optimizeImagesOnSlideMasters());
    EXPECT_TRUE(s.allowQuantization());
}
