// The profile editor's controller and proxy against profile files in a temporary folder, with
// the sheet played by a window-less view.
#include <gtest/gtest.h>

#include "settings/constants/StringResources.h"
#include "settings/profiles/ProfileProvider.h"
#include "settings/profiles/TRMDefaultProfile.h"
#include "settings/profiles/TRMDefaultProfileName.h"
#include "settings/profiles/TRMProfileLoaderJSON.h"
#include "settings/profiles/TRMSettingsProfileEditorProxy.h"
#include "settings/profiles/TRMUserSettingsProfile.h"
#include "settings/profiles/testsupport/FakeSettingsProfileView.h"
#include "settings/profiles/tests/UserFolders.h"

namespace {

using Page = SettingsProfileSheetController::Page;

// The width is read before the first x and the height after the last, hence 1x2x3 gives 1 and 3.
// Without an x both are 0. Each half fails by itself: the width in 99999999999x5 overflows to 0
// while the height stays 5. A space spoils the half it stands in.
TEST(DisplaySize, IsReadFromDigitsAndLowerCaseXOnly) {
    const struct {
        std::u16string_view text;
        DisplaySize size;
    } cases[] = {
        {u"1920x1080", {1920, 1080}}, {u"1x2x3", {1, 3}},   {u"1920X1080", {0, 0}}, {u"1920 x 1080", {0, 0}},
        {u"", {0, 0}},                {u"1920", {0, 0}},    {u"x", {0, 0}},         {u"99999999999x5", {0, 5}},
    };
    // The byte-wise copy of the text for the failure message works because the cases hold ASCII
    // only.
    for (const auto& c : cases)
        EXPECT_EQ(DisplaySize(c.text), c.size) << std::string(c.text.begin(), c.text.end());
}

// Sizes are ordered by area first and by width second. 1680x1050 is wider than 1600x1200 but has
// 1,764,000 pixels against 1,920,000, so it comes later in the list.
TEST(DisplaySize, EditorListsTheLargestAreaFirst) {
    std::u16string listed;
    for (const auto& size : editorDisplaySizes())
        listed += size.toString() + u" ";
    EXPECT_EQ(listed, u"3840x2160 2880x1800 2560x1600 2560x1440 2560x1080 1920x1200 1920x1080 1600x1200 1680x1050 "
                      u"1280x1024 1440x900 1280x800 1280x720 1024x768 800x600 640x480 480x480 320x240 ");
    EXPECT_TRUE(DisplaySize(1680, 1050) < DisplaySize(1600, 1200));           // smaller area
    EXPECT_TRUE(DisplaySize(1200, 1600) < DisplaySize(1600, 1200));           // same area, narrower
    // Indexes count from 0. A size that is not in the list, such as 1366x768, gives index 2, which
    // is 2560x1600.
    EXPECT_EQ(displaySizeIndex(editorDisplaySizes(), {1280, 800}), 11);
    EXPECT_EQ(displaySizeIndex(editorDisplaySizes(), {1366, 768}), 2);
}

// Each test gets a provider on its own loader and a view that acts as the sheet. The function in
// view.user plays the user while the sheet runs; it returns true for OK and false for Cancel.
class ProfileEditor : public UserFoldersTest {
protected:
    // The base class goes first, since constructing the loader already creates the profile folder.
    void SetUp() override {
        UserFoldersTest::SetUp();
        provider = std::make_shared<ProfileProvider>(std::make_shared<TRMProfileLoaderJSON>());
        provider->reload(TRMDefaultProfileName());
    }

    // A profile stored under the name whose every family differs from the defaults.
    std::shared_ptr<ITRMSettingsProfile> store(const std::u16string& name) {
        // The qualities 3, 4, 5, 6 and 2 differ by family, so values that land in the wrong family
        // are noticed. The sizes are in the editor's list and the qualities lie within 1 to 9, so
        // neither needs adjusting.
        auto profile = std::make_shared<TRMUserSettingsProfile>();
        // The order is quality, width, height, resizing allowed, JPEG conversion allowed.
        profile->setPDFImageSettings({3, 1920, 1080, false, false});
        profile->setPDFSubsetEmbeddedFonts(false);
        profile->setPPTImageSettings({4, 1024, 768, true, false});
        profile->setPPTOfficeSettings({false, true, false});
        profile->setPPTOptimizeImagesOnSlideMasters(false);
        profile->setWordImageSettings({5, 800, 600, false, true});
        profile->setWordOfficeSettings({true, false, true});
        profile->setExcelImageSettings({6, 640, 480, true, true});
        profile->setExcelOfficeSettings({false, false, false});
        profile->setJPEGImageSettings({2, 320, 240, true, false});
        profile->setJPEGRemoveEXIF(true);
        provider->saveProfile(name, profile);
        return profile;
    }

    // Links both ways: the controller gets the address of the view, and the view gets the
    // controller so that the played user can call it. An empty name stands for a profile not yet
    // named.
    std::shared_ptr<SettingsProfileSheetController> controllerFor(std::shared_ptr<ITRMSettingsProfile> source,
                                                                  const std::u16string& name) {
        auto controller = std::make_shared<SettingsProfileSheetController>(&view, std::move(source), name, provider);
        view.setController(controller);
        return controller;
    }

    std::shared_ptr<ProfileProvider> provider;
    FakeSettingsProfileView view;
};

TEST_F(ProfileEditor, NewProfileOpensEmptyAndConfirmsOnceNamed) {
    auto controller = controllerFor(provider->getDefaultProfile(), u"");
    // Starts as true so that the check after the run also fails if the played user was never
    // called.
    bool okBeforeTyping = true;
    view.user = [&](FakeSettingsProfileView& sheet) {
        okBeforeTyping = sheet.okEnabled;
        EXPECT_EQ(sheet.name, u"");
        EXPECT_FALSE(sheet.pressOK());  // OK is disabled
        sheet.typeName(u"Web");
        return true;
    };
    ASSERT_TRUE(controller->show(true));
    EXPECT_EQ(view.runsWereNew, std::vector<bool>{true});
    EXPECT_FALSE(okBeforeTyping);
    EXPECT_EQ(controller->profileName(), u"Web");
    ASSERT_NE(controller->profile(), nullptr);
    EXPECT_FALSE(controller->profile()->isBuiltIn());
    // Nothing but the name was changed, so the result still equals the defaults it was opened
    // with.
    EXPECT_TRUE(controller->profile()->equals(TRMDefaultProfile()));
    EXPECT_FALSE(provider->profileExists(u"Web"));  // the editor stores nothing itself
}

// A page is filled when it is opened, and only opened pages are read back into the result. The
// test edits the PDF, PPT and JPEG pages and leaves Word and Excel closed to see both paths.
TEST_F(ProfileEditor, OpenedPagesShowTheSourceAndGiveTheirControlsBack) {
    const auto source = store(u"Print");
    auto controller = controllerFor(source, u"Print");
    view.user = [&](FakeSettingsProfileView& sheet) {
        // The start page (PDF) is filled; its size list follows the unticked resize box.
        EXPECT_EQ(sheet.pages[Page::PagePDF].quality, u"3");
        EXPECT_EQ(sheet.displaySize(Page::PagePDF), DisplaySize(1920, 1080));
        EXPECT_FALSE(sheet.pages[Page::PagePDF].sizeEnabled);
        // This reports the click to the controller, which enables the size list; the state of the
        // box is set separately below.
        sheet.controller->pdfResizeToggled(true);
        EXPECT_TRUE(sheet.pages[Page::PagePDF].sizeEnabled);
        sheet.setPDFResize(true);
        sheet.selectDisplaySize(Page::PagePDF, {2560, 1440});
        sheet.pages[Page::PagePDF].quality = u"12";  // beyond the range: stored as 9
        sheet.setPDFSubsetEmbeddedFonts(true);

        sheet.openPage(Page::PagePPT);
        EXPECT_TRUE(sheet.pages[Page::PagePPT].sizeEnabled);  // the Office pages follow the box too
        EXPECT_FALSE(sheet.getPPTOptimizeImagesOnSlideMasters());
        sheet.setPPTOptimizeImagesOnSlideMasters(true);
        sheet.setPPTAllowQuantization(true);

        sheet.openPage(Page::PageJPEG);
        EXPECT_TRUE(sheet.getJPEGRemoveEXIF());
        sheet.pages[Page::PageJPEG].quality = u"";  // an empty field: stored as 1
        sheet.setJPEGRemoveEXIF(false);
        return true;
    };
    ASSERT_TRUE(controller->show(false));
    const auto result = controller->profile();
    // The source had 3, 1920x1080, false, false. Quality 12 was cut to 9, size and resizing were
    // changed, and the conversion flag came back as it was.
    EXPECT_EQ(result->getPDFImageSettings(), (ImageSettings{9, 2560, 1440, true, false}));
    EXPECT_TRUE(result->getPDFSubsetEmbeddedFonts());
    // Only the last flag, quantization, was switched on; the other two come from the source.
    EXPECT_EQ(result->getPPTOfficeSettings(), (OfficeImageOptions{false, true, true}));
    EXPECT_TRUE(result->getPPTOptimizeImagesOnSlideMasters());
    // The JPEG page has no conversion box: the result always allows conversion.
    EXPECT_EQ(result->getJPEGImageSettings(), (ImageSettings{1, 320, 240, true, true}));
    EXPECT_FALSE(result->getJPEGRemoveEXIF());
    // Pages never shown keep the source's values, even where they differ from the defaults.
    EXPECT_EQ(result->getWordImageSettings(), source->getWordImageSettings());
    EXPECT_EQ(result->getWordOfficeSettings(), source->getWordOfficeSettings());
    EXPECT_EQ(result->getExcelImageSettings(), source->getExcelImageSettings());
    EXPECT_EQ(result->getExcelOfficeSettings(), source->getExcelOfficeSettings());
    // The result must be a separate object, otherwise edits would reach the profile the caller
    // passed in.
    EXPECT_NE(result, source);
    EXPECT_EQ(source->getPDFImageSettings().jpegQuality, 3);  // the source is untouched
}

TEST_F(ProfileEditor, SizeTheListLacksIsKeptUnlessTheUserPicksAnother) {
    auto source = std::make_shared<TRMUserSettingsProfile>();
    source->setPDFImageSettings({7, 1366, 768, true, true});
    source->setWordImageSettings({7, 1366, 768, true, true});
    auto controller = controllerFor(source, u"Odd");
    view.user = [](FakeSettingsProfileView& sheet) {
        EXPECT_EQ(sheet.displaySize(Page::PagePDF), DisplaySize(2560, 1600));  // shown as the third entry
        sheet.openPage(Page::PageWord);
        sheet.selectDisplaySize(Page::PageWord, {1920, 1200});
        return true;
    };
    ASSERT_TRUE(controller->show(false));
    EXPECT_EQ(controller->profile()->getPDFImageSettings().screenWidth, 1366);
    EXPECT_EQ(controller->profile()->getPDFImageSettings().screenHeight, 768);
    EXPECT_EQ(controller->profile()->getWordImageSettings().screenWidth, 1920);
}

// The first half presses OK directly, without running the sheet, to see which names pass. The
// second half runs the sheet to see what follows a refusal.
TEST_F(ProfileEditor, NamesOfOtherProfilesAreRefusedAndTheSheetStays) {
    store(u"Print");
    store(u"Web");
    auto controller = controllerFor(provider->getProfile(u"Print"), u"Print");
    // Fills the view from the profile without running it, which is enough for the OK presses
    // below.
    controller->initialize();
    EXPECT_EQ(view.name, u"Print");
    const std::u16string tries[] = {u"Web", u"Default", u"print", u"Print"};
    std::vector<bool> accepted;
    for (const auto& name : tries) {
        view.name = name;
        accepted.push_back(view.pressOK());
    }
    // Another stored profile and the built-in profile's display name are taken; the own name and
    // a change of case (the store tells names apart by case) are free.
    EXPECT_EQ(accepted, (std::vector<bool>{false, false, true, true}));
    EXPECT_EQ(view.messages, (std::vector<int>{IDS_PROFILE_NAME_IN_USE, IDS_PROFILE_NAME_IN_USE}));

    // A refused name makes show run the sheet again instead of returning: the first round offers
    // Web, which is taken, and the second Web 2, which is free.
    int rounds = 0;
    view.user = [&](FakeSettingsProfileView& sheet) {
        sheet.typeName(++rounds == 1 ? u"Web" : u"Web 2");
        return true;
    };
    ASSERT_TRUE(controller->show(false));
    EXPECT_EQ(rounds, 2);
    EXPECT_EQ(controller->profileName(), u"Web 2");
}

// After a cancel the controller still holds what was on the sheet, here an empty name and quality
// 1. Callers must go by the return value before using either; the stored profile keeps its quality
// of 3.
TEST_F(ProfileEditor, CancelledSheetStillBuildsTheProfileButReportsFalse) {
    auto controller = controllerFor(store(u"Print"), u"Print");
    view.user = [](FakeSettingsProfileView& sheet) {
        sheet.typeName(u"");
        EXPECT_FALSE(sheet.okEnabled);
        sheet.setPDFQuality(1);
        return false;
    };
    EXPECT_FALSE(controller->show(false));
    EXPECT_EQ(controller->profileName(), u"");
    EXPECT_EQ(controller->profile()->getPDFImageSettings().jpegQuality, 1);
    EXPECT_EQ(provider->getProfile(u"Print")->getPDFImageSettings().jpegQuality, 3);
}

// Without a view there is nothing to run and edit returns false. An empty name with a null profile
// opens the sheet as new, and a name with its profile opens it as existing.
TEST_F(ProfileEditor, ProxyKeepsTheConfirmedResultAndIgnoresACancelledOne) {
    TRMSettingsProfileEditorProxy proxy;
    EXPECT_FALSE(proxy.edit(nullptr, u"x", provider->getDefaultProfile(), provider));

    view.user = [](FakeSettingsProfileView& sheet) {
        sheet.typeName(u"Web");
        sheet.setPDFQuality(2);
        return true;
    };
    ASSERT_TRUE(proxy.edit(&view, u"", nullptr, provider));
    EXPECT_EQ(view.runsWereNew, std::vector<bool>{true});
    EXPECT_EQ(proxy.getName(), u"Web");
    const auto kept = proxy.getProfile();
    EXPECT_EQ(kept->getPDFImageSettings().jpegQuality, 2);
    EXPECT_NE(view.controller, nullptr);  // the view holds the controller

    view.user = [](FakeSettingsProfileView& sheet) {
        sheet.typeName(u"Other");
        return false;
    };
    EXPECT_FALSE(proxy.edit(&view, u"Web", kept, provider));
    EXPECT_EQ(view.runsWereNew, (std::vector<bool>{true, false}));
    EXPECT_EQ(proxy.getName(), u"Web");
    // Compares pointers: after a cancel the proxy must hold the very same object, not an equal
    // copy.
    EXPECT_EQ(proxy.getProfile(), kept);
}

} // namespace
