#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "settings/constants/StringResources.h"
#include "settings/profiles/DisplaySize.h"
#include "settings/profiles/IProfileProvider.h"
#include "settings/profiles/ProfileValueRules.h"
#include "settings/profiles/SettingsProfileSheetController.h"
#include "settings/profiles/TRMDefaultProfile.h"
#include "settings/profiles/TRMDefaultProfileName.h"
#include "settings/profiles/TRMSettingsProfileEditorProxy.h"
#include "settings/profiles/TRMUserSettingsProfile.h"

namespace {

// One change per value of a profile, used to show that equals and assignFrom see every value.
const std::vector<std::pair<const char*, std::function<void(ITRMSettingsProfile&)>>>& everyChange() {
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
    const std::pair<int, int> cases[] = {{0, 1}, {-7, 1}, {1, 1}, {5, 5}, {9, 9}, {10, 9}, {12, 9}};
    for (auto [given, stored] : cases) {
        ImageSettings s;
        s.setJPEGQualityLevel(given);
        EXPECT_EQ(s.jpegQuality, stored) << given;
    }
}

TEST(ProfileValueRules, OnlyListedScreenSizesAreAllowed) {
    EXPECT_EQ(allowedScreenSizes().size(), 18u);
    EXPECT_TRUE(isAllowedScreenSize(1280, 800));
    EXPECT_TRUE(isAllowedScreenSize(800, 600));
    EXPECT_TRUE(isAllowedScreenSize(3840, 2160));
    EXPECT_TRUE(isAllowedScreenSize(320, 240));
    EXPECT_FALSE(isAllowedScreenSize(1366, 768));
    EXPECT_FALSE(isAllowedScreenSize(800, 1280));   // turned round
    EXPECT_FALSE(isAllowedScreenSize(-1280, 800));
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
    EXPECT_TRUE(user.equals(builtIn));
    EXPECT_TRUE(builtIn.equals(user));
    EXPECT_FALSE(user.notEquals(builtIn));

    const ImageSettings standard{7, 1280, 800, true, true};
    EXPECT_EQ(user.getPDFImageSettings(), standard);
    EXPECT_EQ(user.getPPTImageSettings(), standard);
    EXPECT_EQ(user.getWordImageSettings(), standard);
    EXPECT_EQ(user.getExcelImageSettings(), standard);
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
        target.setVerMajor(5);
        target.setVerMinor(3);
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
        change(builtIn);
        EXPECT_TRUE(builtIn.equals(TRMUserSettingsProfile())) << what;
    }
    auto changed = std::make_shared<TRMUserSettingsProfile>();
    changed->setJPEGRemoveEXIF(true);
    std::weak_ptr<ITRMSettingsProfile> watch = changed;
    builtIn.assignFrom(std::move(changed));
    EXPECT_TRUE(watch.expired());  // only the reference passed in was released
    EXPECT_TRUE(builtIn.equals(TRMUserSettingsProfile()));
}

TEST(ProfileModel, AssignFromItselfKeepsTheValues) {
    auto profile = std::make_shared<TRMUserSettingsProfile>();
    profile->setPPTOptimizeImagesOnSlideMasters(false);
    ImageSettings s;
    s.jpegQuality = 2;
    profile->setWordImageSettings(s);
    profile->assignFrom(profile);
    EXPECT_FALSE(profile->getPPTOptimizeImagesOnSlideMasters());
    EXPECT_EQ(profile->getWordImageSettings().jpegQuality, 2);
}

TEST(ProfileModel, DefaultProfileNameComesFromTheStringTable) {
    EXPECT_EQ(TRMDefaultProfileName().getName(), u"Default");
}

// --- the editor proxy and the sheet controller ---------------------------------------------------

namespace {

class StubProvider : public IProfileProvider {
public:
    std::vector<std::u16string> stored;
    void reload(const ITRMDefaultProfileName&) override {}
    std::shared_ptr<ITRMSettingsProfile> getProfile(const std::u16string&) override { return nullptr; }
    std::shared_ptr<ITRMSettingsProfile> getDefaultProfile() override { return nullptr; }
    std::vector<std::u16string> listProfileNames() override { return stored; }
    bool renameProfile(const std::u16string&, const std::u16string&) override { return false; }
    void saveProfile(const std::u16string&, const std::shared_ptr<ITRMSettingsProfile>&) override {}
    bool deleteProfile(const std::u16string&) override { return false; }
    bool profileExists(const std::u16string& name) override {
        return std::find(stored.begin(), stored.end(), name) != stored.end();
    }
};

// Plays a user: edits the profile, proposes names in turn, then confirms or cancels.
class ScriptedSheet : public ISettingsProfileView {
public:
    std::shared_ptr<SettingsProfileSheetController> controller;
    std::vector<std::u16string> namesToTry;
    bool confirm = true;
    int runs = 0;
    bool lastRunWasNew = false;
    std::vector<int> messages;
    std::vector<bool> answers;

    void setController(std::shared_ptr<SettingsProfileSheetController> c) override { controller = std::move(c); }
    bool runSheet(bool newProfile) override {
        ++runs;
        lastRunWasNew = newProfile;
        controller->editedProfile()->setJPEGRemoveEXIF(true);
        for (const auto& name : namesToTry)
            answers.push_back(controller->proposeName(name));
        return confirm;
    }
    void showMessage(int id) override { messages.push_back(id); }
};

} // namespace

TEST(ProfileEditorProxy, WithoutViewNothingHappens) {
    TRMSettingsProfileEditorProxy proxy;
    EXPECT_FALSE(proxy.edit(nullptr, u"x", std::make_shared<TRMDefaultProfile>(), std::make_shared<StubProvider>()));
    EXPECT_EQ(proxy.getProfile(), nullptr);
    EXPECT_EQ(proxy.getName(), u"");
}

TEST(ProfileEditorProxy, ConfirmedSheetGivesTheEditedProfileAndName) {
    auto provider = std::make_shared<StubProvider>();
    provider->stored = {u"Print", u"Web"};
    ScriptedSheet sheet;
    // The own name is accepted although it is stored; another stored name is refused (3020).
    sheet.namesToTry = {u"Print", u"Web", u"Print 2"};
    TRMSettingsProfileEditorProxy proxy;
    auto start = std::make_shared<TRMUserSettingsProfile>();
    start->setPDFSubsetEmbeddedFonts(false);

    ASSERT_TRUE(proxy.edit(&sheet, u"Print", start, provider));
    EXPECT_FALSE(sheet.lastRunWasNew);
    EXPECT_EQ(sheet.answers, (std::vector<bool>{true, false, true}));
    EXPECT_EQ(sheet.messages, (std::vector<int>{IDS_PROFILE_NAME_IN_USE}));
    EXPECT_EQ(proxy.getName(), u"Print 2");
    ASSERT_NE(proxy.getProfile(), nullptr);
    EXPECT_NE(proxy.getProfile(), start);  // an edited copy; the start profile is untouched
    EXPECT_FALSE(proxy.getProfile()->getPDFSubsetEmbeddedFonts());
    EXPECT_TRUE(proxy.getProfile()->getJPEGRemoveEXIF());
    EXPECT_FALSE(start->getJPEGRemoveEXIF());
    EXPECT_NE(sheet.controller, nullptr);  // the view keeps its controller
}

TEST(ProfileEditorProxy, CancelledSheetKeepsWhatTheProxyHeld) {
    auto provider = std::make_shared<StubProvider>();
    ScriptedSheet sheet;
    sheet.namesToTry = {u"First"};
    TRMSettingsProfileEditorProxy proxy;
    ASSERT_TRUE(proxy.edit(&sheet, u"", nullptr, provider));
    EXPECT_TRUE(sheet.lastRunWasNew);
    const auto kept = proxy.getProfile();

    sheet.confirm = false;
    sheet.namesToTry = {u"Second"};
    EXPECT_FALSE(proxy.edit(&sheet, u"First", kept, provider));
    EXPECT_EQ(sheet.runs, 2);
    EXPECT_EQ(proxy.getName(), u"First");
    EXPECT_EQ(proxy.getProfile(), kept);
}
