/*
 * Checks the value side of the settings profiles: which qualities and screen sizes are accepted,
 * what a new user profile holds, and how equals and assignFrom treat each value. One table of
 * single changes drives two of the tests, first to show that a user profile notices and copies
 * each change, then to show that the built-in profile ignores it. Each test builds its own
 * profiles and shares nothing but that constant table, so their order does not matter.
 */
#include <gtest/gtest.h>

#include <functional>

#include "settings/profiles/DisplaySize.h"
#include "settings/profiles/ProfileValueRules.h"
#include "settings/profiles/TRMDefaultProfile.h"
#include "settings/profiles/TRMDefaultProfileName.h"
#include "settings/profiles/TRMUserSettingsProfile.h"

namespace {

// One change per value of a profile, used to show that equals and assignFrom see every value.
const std::vector<std::pair<const char*, std::function<void(ITRMSettingsProfile&)>>>& everyChange() {
    // Each function reads the current settings, alters one field and writes the whole struct back,
    // so the other fields keep their values. The new value must differ from the default, or the
    // notEquals check further down would fail: quality 3 against 7, width 1920 against 1280. That
    // is why the two JPEG rows switch something on while the other flag rows switch something off.
    // A value added to the profiles is covered only once it has a row here.
    static const std::vector<std::pair<const char*, std::function<void(ITRMSettingsProfile&)>>> changes{
        {"PDF quality", [](ITRMSettingsProfile& p) { auto s = p.getPDFImageSettings(); s.jpegQuality = 3; p.setPDFImageSettings(s); }},
        {"PDF width", [](ITRMSettingsProfile& p) { auto s = p.getPDFImageSettings(); s.screenWidth = 1920; p.setPDFImageSettings(s); }},
        {"PDF height", [](ITRMSettingsProfile& p) { auto s = p.getPDFImageSettings(); s.screenHeight = 1080; p.setPDFImageSettings(s); }},
        {"PDF resizing", [](ITRMSettingsProfile& p) { auto s = p.getPDFImageSettings(); s.allowResizing = false; p.setPDFImageSettings(s); }},
        {"PDF JPEG", [](ITRMSettingsProfile& p) { auto s = p.getPDFImageSettings(); s.allowJPEGConversion = false; p.setPDFImageSettings(s); }},
        {"PDF private data", [](ITRMSettingsProfile& p) { p.setPDFDeletePrivateAppData(false); }},
        {"PDF fonts", [](ITRMSettingsProfile& p) { p.setPDFSubsetEmbeddedFonts(false); }},
        {"PPT picture", [](ITRMSettingsProfile& p) { auto s = p.getPPTImageSettings(); s.jpegQuality = 4; p.setPPTImageSettings(s); }},
        {"PPT cropping", [](ITRMSettingsProfile& p) { auto o = p.getPPTOfficeSettings(); o.deleteCroppedAreas = false; p.setPPTOfficeSettings(o); }},
        {"PPT flatten", [](ITRMSettingsProfile& p) { auto o = p.getPPTOfficeSettings(); o.flattenEmbeddedObjects = false; p.setPPTOfficeSettings(o); }},
        {"PPT quantize", [](ITRMSettingsProfile& p) { auto o = p.getPPTOfficeSettings(); o.allowQuantization = false; p.setPPTOfficeSettings(o); }},
        {"PPT masters", [](ITRMSettingsProfile& p) { p.setPPTOptimizeImagesOnSlideMasters(false); }},
        {"Word picture", [](ITRMSettingsProfile& p) { auto s = p.getWordImageSettings(); s.allowResizing = false; p.setWordImageSettings(s); }},
        {"Word options", [](ITRMSettingsProfile& p) { auto o = p.getWordOfficeSettings(); o.allowQuantization = false; p.setWordOfficeSettings(o); }},
        {"Excel picture", [](ITRMSettingsProfile& p) { auto s = p.getExcelImageSettings(); s.screenWidth = 640; p.setExcelImageSettings(s); }},
        {"Excel options", [](ITRMSettingsProfile& p) { auto o = p.getExcelOfficeSettings(); o.flattenEmbeddedObjects = false; p.setExcelOfficeSettings(o); }},
        {"JPEG picture", [](ITRMSettingsProfile& p) { auto s = p.getJPEGImageSettings(); s.allowResizing = true; p.setJPEGImageSettings(s); }},
        {"JPEG EXIF", [](ITRMSettingsProfile& p) { p.setJPEGRemoveEXIF(true); }},
    };
    return changes;
}

} // namespace

TEST(ProfileValueRules, QualityIsClampedToOneToNine) {
    // Each pair is the given quality and the stored one. Zero and negatives rise to 1, while 10
    // and 12 fall to 9; the pairs for 1 and 9 show that both ends are allowed themselves.
    const std::pair<int, int> cases[] = {{0, 1}, {-7, 1}, {1, 1}, {5, 5}, {9, 9}, {10, 9}, {12, 9}};
    for (auto [given, stored] : cases) {
        ImageSettings s;
        s.setJPEGQualityLevel(given);
        EXPECT_EQ(s.jpegQuality, stored) << given;
    }
}

TEST(ProfileValueRules, OnlyListedScreenSizesAreAllowed) {
    // Pins the length of the list, so a size added or dropped there needs a change here too.
    EXPECT_EQ(allowedScreenSizes().size(), 18u);
    EXPECT_TRUE(isAllowedScreenSize(1280, 800));
    EXPECT_TRUE(isAllowedScreenSize(800, 600));
    EXPECT_TRUE(isAllowedScreenSize(3840, 2160));
    EXPECT_TRUE(isAllowedScreenSize(320, 240));
    EXPECT_FALSE(isAllowedScreenSize(1366, 768));
    EXPECT_FALSE(isAllowedScreenSize(800, 1280));   // turned round
    EXPECT_FALSE(isAllowedScreenSize(-1280, 800));
    // DisplaySize does not judge its numbers: a negative width is kept and printed, and only
    // isAllowedScreenSize turns it down.
    EXPECT_EQ(DisplaySize(-5, 3).toString(), u"-5x3");
}

TEST(ProfileModel, NewUserProfileHoldsTheDefaultsAndEqualsTheBuiltInOne) {
    TRMUserSettingsProfile user;
    TRMDefaultProfile builtIn;
    EXPECT_EQ(user.getVerMajor(), 2);
    EXPECT_EQ(user.getVerMinor(), 0);
    EXPECT_EQ(builtIn.getVerMajor(), 0);
    EXPECT_EQ(builtIn.getVerMinor(), 0);
    EXPECT_TRUE(builtIn.isBuiltIn());
    EXPECT_FALSE(user.isBuiltIn());
    // The versions (2.0 and 0.0) and isBuiltIn differ at this point, so this also shows that
    // equals compares the settings alone. Both directions are tried because the two objects are of
    // different classes.
    EXPECT_TRUE(user.equals(builtIn));
    EXPECT_TRUE(builtIn.equals(user));
    EXPECT_FALSE(user.notEquals(builtIn));

    const ImageSettings standard{7, 1280, 800, true, true};
    EXPECT_EQ(user.getPDFImageSettings(), standard);
    EXPECT_EQ(user.getPPTImageSettings(), standard);
    EXPECT_EQ(user.getWordImageSettings(), standard);
    EXPECT_EQ(user.getExcelImageSettings(), standard);
    // Differs from the standard only in the fourth field, resizing, which is off for JPEG files.
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_EQ(user.getJPEGImageSettings(), (ImageSettings{7, 1280, 800, false, true}));
    EXPECT_EQ(user.getPPTOfficeSettings(), (OfficeImageOptions{true, true, true}));
    EXPECT_TRUE(user.getPDFDeletePrivateAppData());
    EXPECT_TRUE(user.getPDFSubsetEmbeddedFonts());
    EXPECT_TRUE(user.getPPTOptimizeImagesOnSlideMasters());
    EXPECT_FALSE(user.getJPEGRemoveEXIF());
}

TEST(ProfileModel, EveryValueTakesPartInEqualsAndAssignFrom) {
    for (const auto& [what, change] : everyChange()) {
        auto source = std::make_shared<TRMUserSettingsProfile>();
        change(*source);
        TRMUserSettingsProfile target;
        // Version 5.3 is unlike the 2.0 of the source, so a version copied along by assignFrom
        // would be noticed below.
        target.setVerMajor(5);
        target.setVerMinor(3);
        // Has to come before assignFrom. It proves that equals sees the change; without it, the
        // equality afterwards would also hold for a value that neither function knows about.
        EXPECT_TRUE(target.notEquals(*source)) << what;
        target.assignFrom(source);
        EXPECT_TRUE(target.equals(*source)) << what;
        EXPECT_EQ(target.getVerMajor(), 5) << what;  // the version stays
        EXPECT_EQ(target.getVerMinor(), 3) << what;
    }
}

TEST(ProfileModel, BuiltInProfileIgnoresEveryChange) {
    TRMDefaultProfile builtIn;
    for (const auto& [what, change] : everyChange()) {
        // The same built-in profile goes through all the rows, so a change that got through would
        // stay and fail the later rows as well. The first name printed is the one to look at.
        change(builtIn);
        EXPECT_TRUE(builtIn.equals(TRMUserSettingsProfile())) << what;
    }
    auto changed = std::make_shared<TRMUserSettingsProfile>();
    changed->setJPEGRemoveEXIF(true);
    // Watches the profile without owning it, so it expires as soon as the last shared owner lets
    // go.
    std::weak_ptr<ITRMSettingsProfile> watch = changed;
    // Hands over the only owning reference. Had the built-in profile kept it, watch would still be
    // alive afterwards.
    builtIn.assignFrom(std::move(changed));
    EXPECT_TRUE(watch.expired());  // only the reference passed in was released
    EXPECT_TRUE(builtIn.equals(TRMUserSettingsProfile()));
}

TEST(ProfileModel, AssignFromItselfKeepsTheValues) {
    auto profile = std::make_shared<TRMUserSettingsProfile>();
    // This flag and the quality of 2 both differ from the defaults (true and 7), so a reset to the
    // defaults would show.
    profile->setPPTOptimizeImagesOnSlideMasters(false);
    ImageSettings s;
    s.jpegQuality = 2;
    profile->setWordImageSettings(s);
    // Source and target are one object here. An assignFrom that cleared the target before reading
    // the source would lose both values.
    profile->assignFrom(profile);
    EXPECT_FALSE(profile->getPPTOptimizeImagesOnSlideMasters());
    EXPECT_EQ(profile->getWordImageSettings().jpegQuality, 2);
}

TEST(ProfileModel, DefaultProfileNameComesFromTheStringTable) {
    EXPECT_EQ(TRMDefaultProfileName().getName(), u"Default");
}
