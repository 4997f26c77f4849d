// The profile manager's controller against profile files in a temporary folder, with the
// editor's sheet and the dialog played by window-less views.
#include <cerrno>

#include <gtest/gtest.h>

#include "platform/os/FaultInjection.h"
#include "profiles/ChooseProfileTexts.h"
#include "profiles/TRMSettingsProfileManagerController.h"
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
using Names = std::vector<std::u16string>;

// Records what the controller tells the dialog. The start values are ones the controller has to
// change: both buttons are on, and -2 is neither a row nor the -1 that stands for a new profile.
struct RecordingManagerView : ISettingsProfileManagerView {
    void showNames(const Names& n) override { names = n; }
    void enableEdit(bool on) override { editEnabled = on; }
    void enableDelete(bool on) override { deleteEnabled = on; }
    void select(int index) override { selected = index; }
    int showModal() override { return 1; }
    void showStoreError(const std::u16string& message) override { errors.push_back(message); }

    Names names;
    bool editEnabled = true;
    bool deleteEnabled = true;
    int selected = -2;
    std::vector<std::u16string> errors;
};

class ProfileManager : public UserFoldersTest {
protected:
    void SetUp() override {
        UserFoldersTest::SetUp();
        // Provider and controller run on the real JSON loader, so the tests cover the way down to
        // the files in the temporary folder.
        provider = std::make_shared<ProfileProvider>(std::make_shared<TRMProfileLoaderJSON>());
        provider->reload(TRMDefaultProfileName());
        controller = std::make_unique<TRMSettingsProfileManagerController>(provider, view, proxy, sheet);
    }
    void TearDown() override {
        // Comes before the base class's clean-up, so a fault left armed by a test cannot hit file
        // work done there.
        os::clearFaults();
        UserFoldersTest::TearDown();
    }

    // Writes a profile directly through the provider. Tests call it before initialize(), which
    // then lists the profile.
    void store(const std::u16string& name, int pdfQuality) {
        auto profile = std::make_shared<TRMUserSettingsProfile>();
        profile->setPDFImageSettings({pdfQuality, 1920, 1080, true, true});
        provider->saveProfile(name, profile);
    }
    // The profile as a fresh provider reads it from its file; null when there is none.
    std::shared_ptr<ITRMSettingsProfile> onDisk(const std::u16string& name) {
        // A second provider with its own loader, so the answer comes from the file and not from
        // what the tested provider holds in memory.
        ProfileProvider fresh(std::make_shared<TRMProfileLoaderJSON>());
        fresh.reload(TRMDefaultProfileName());
        return fresh.profileExists(name) ? fresh.getProfile(name) : nullptr;
    }
    // The user renames (or names) the profile, sets the PDF quality and confirms.
    void userConfirms(const std::u16string& name, int pdfQuality) {
        // Captures by value, since it runs only later, when editProfile() opens the sheet.
        // Returning true confirms the sheet, false cancels it.
        sheet.user = [name, pdfQuality](FakeSettingsProfileView& s) {
            s.typeName(name);
            s.setPDFQuality(pdfQuality);
            return true;
        };
    }

    std::shared_ptr<ProfileProvider> provider;
    RecordingManagerView view;
    TRMSettingsProfileEditorProxy proxy;
    FakeSettingsProfileView sheet;
    // Declared last and so destroyed first, while the view, proxy and sheet it refers to still
    // exist.
    std::unique_ptr<TRMSettingsProfileManagerController> controller;
};

TEST_F(ProfileManager, OnlyTheBuiltInProfileIsListedSelectedAndLocked) {
    controller->initialize();
    EXPECT_EQ(view.names, Names{u"Default"});
    EXPECT_EQ(view.selected, 0);
    EXPECT_FALSE(view.editEnabled);
    EXPECT_FALSE(view.deleteEnabled);
    // Both commands are called directly, past the disabled buttons, to show that the controller
    // itself refuses row 0.
    controller->deleteProfile(0);
    controller->editProfile(0, false, u"");
    EXPECT_TRUE(sheet.runsWereNew.empty());  // no editor for the built-in profile
    EXPECT_EQ(view.names, Names{u"Default"});
}

TEST_F(ProfileManager, NewProfileIsStoredListedAndSelected) {
    controller->initialize();
    userConfirms(u"Web", 4);
    // Index -1 starts with an empty name, so the name stored is the one typed in the sheet.
    controller->editProfile(-1, false, u"");
    EXPECT_EQ(sheet.runsWereNew, std::vector<bool>{true});
    EXPECT_EQ(view.names, (Names{u"Default", u"Web"}));
    // The new profile is found again by its name after the list was re-read, and is not assumed to
    // be the last row.
    EXPECT_EQ(view.selected, 1);
    EXPECT_TRUE(view.editEnabled);
    EXPECT_TRUE(view.deleteEnabled);
    ASSERT_NE(onDisk(u"Web"), nullptr);
    EXPECT_EQ(onDisk(u"Web")->getPDFImageSettings().jpegQuality, 4);
}

// Takes both ways through storeEditedProfile(): with an unchanged name it stops after the save,
// with a new one it saves under the old name and then renames.
TEST_F(ProfileManager, EditUnderTheSameNameOrAFreeNewOne) {
    store(u"Print", 3);
    controller->initialize();
    userConfirms(u"Print", 5);
    controller->editProfile(1, false, u"");
    EXPECT_EQ(sheet.runsWereNew, std::vector<bool>{false});
    EXPECT_EQ(onDisk(u"Print")->getPDFImageSettings().jpegQuality, 5);
    // The user set only the quality. The width is still there because the editor's object was
    // filled from the stored profile.
    EXPECT_EQ(onDisk(u"Print")->getPDFImageSettings().screenWidth, 1920);  // the rest as stored

    userConfirms(u"Handout", 6);
    controller->editProfile(1, false, u"");
    EXPECT_EQ(view.names, (Names{u"Default", u"Handout"}));
    EXPECT_EQ(view.selected, 1);
    EXPECT_TRUE(view.editEnabled);
    // The rename leaves no file under the old name behind.
    EXPECT_EQ(onDisk(u"Print"), nullptr);
    EXPECT_EQ(onDisk(u"Handout")->getPDFImageSettings().jpegQuality, 6);
    EXPECT_TRUE(view.errors.empty());
}

TEST_F(ProfileManager, TakenNameIsRefusedInTheEditorAndCancelChangesNothing) {
    store(u"Print", 3);
    store(u"Web", 4);
    controller->initialize();
    controller->select(2);
    // The sheet asks this function again after a refused name. The first call types a taken name,
    // and the second sees the message and cancels, which ends the sheet.
    sheet.user = [](FakeSettingsProfileView& s) {
        if (!s.messages.empty())
            return false;  // refused once: the user gives up
        s.typeName(u"Print");
        s.setPDFQuality(9);
        return true;
    };
    controller->editProfile(2, false, u"");
    EXPECT_EQ(sheet.messages, std::vector<int>{IDS_PROFILE_NAME_IN_USE});
    EXPECT_EQ(view.names, (Names{u"Default", u"Print", u"Web"}));
    // A cancelled edit returns before the list is refreshed, so row 2 stays selected as it was.
    EXPECT_EQ(view.selected, 2);
    EXPECT_EQ(onDisk(u"Print")->getPDFImageSettings().jpegQuality, 3);
    EXPECT_EQ(onDisk(u"Web")->getPDFImageSettings().jpegQuality, 4);
}

TEST_F(ProfileManager, RefusedRenameKeepsTheChangesUnderTheOldNameAndTheSelectionValid) {
    store(u"Print", 3);
    store(u"Web", 4);
    controller->initialize();
    // A store that refuses every rename, as a file system may.
    struct RefusingRenames : TRMProfileLoaderJSON {
        // Only the rename fails. Saving still works as in the base class, so the edit gets through
        // its first step.
        bool rename(const std::u16string&, const std::u16string&) override { return false; }
    };
    provider = std::make_shared<ProfileProvider>(std::make_shared<RefusingRenames>());
    provider->reload(TRMDefaultProfileName());
    // The controller keeps its own pointer to the provider, so it has to be made anew to use the
    // refusing one.
    controller = std::make_unique<TRMSettingsProfileManagerController>(provider, view, proxy, sheet);
    controller->initialize();
    userConfirms(u"Handout", 5);
    controller->editProfile(2, false, u"");
    EXPECT_EQ(view.names, (Names{u"Default", u"Print", u"Web"}));
    // storeEditedProfile() returns the old name "Web" here, and that name is looked up in the
    // refreshed list.
    EXPECT_EQ(view.selected, 2);
    EXPECT_TRUE(view.editEnabled);
    ASSERT_EQ(view.errors.size(), 1u);
    EXPECT_NE(view.errors[0].find(u"could not be renamed"), std::u16string::npos);
    // Quality 5 under the old name shows that the save came before the refused rename.
    EXPECT_EQ(onDisk(u"Web")->getPDFImageSettings().jpegQuality, 5);
    EXPECT_EQ(onDisk(u"Handout"), nullptr);
}

// Names the store cannot hold never reach it: the editor keeps OK off and says why.
TEST_F(ProfileManager, NamesTheStoreCannotHoldAreRefusedInTheEditor) {
    store(u"Web", 4);
    controller->initialize();
    // One name is too long, the other is short but not valid UTF-16. The sheet reports both
    // through the same nameTooLong flag.
    const std::u16string names[] = {std::u16string(300, u'n'), u"Hand\xD800out" /* an unpaired surrogate */};
    for (const std::u16string& name : names) {
        userConfirms(name, 5);
        controller->editProfile(1, false, u"");
        EXPECT_TRUE(sheet.nameTooLong);
        EXPECT_EQ(view.names, (Names{u"Default", u"Web"}));
        EXPECT_TRUE(view.errors.empty());
        // The quality typed along with the refused name must not be stored either.
        EXPECT_EQ(onDisk(u"Web")->getPDFImageSettings().jpegQuality, 4);
    }
    // A usable name afterwards shows that the flag goes off again and that the profile can still
    // be renamed.
    userConfirms(u"Handout", 5);
    controller->editProfile(1, false, u"");
    EXPECT_FALSE(sheet.nameTooLong);
    EXPECT_EQ(view.names, (Names{u"Default", u"Handout"}));
}

TEST_F(ProfileManager, NewProfileTheStoreCannotWriteIsReportedAndNotListed) {
    store(u"Print", 3);
    controller->initialize();
    controller->select(1);
    userConfirms(u"Handout", 4);
    // Armed only after "Print" was stored, so the fault meets the new profile's write.
    os::injectFault(os::FaultPoint::Write, ENOSPC);  // the disk is full
    controller->editProfile(-1, false, u"");
    ASSERT_EQ(view.errors.size(), 1u);
    EXPECT_NE(view.errors[0].find(u"could not be saved"), std::u16string::npos);
    EXPECT_EQ(view.names, (Names{u"Default", u"Print"}));
    // Row 1 was selected before, but a new profile has no source row. The name to go back to is
    // empty, is not found in the list, and row 0 is taken.
    EXPECT_EQ(view.selected, 0);
}

TEST_F(ProfileManager, DuplicateCarriesTheValuesAndAFreeCopyName) {
    controller->initialize();
    auto copyAs = [&](int row) {
        // Opens a page and confirms without typing a name, so the name proposed by
        // duplicateProfile() is the one stored.
        sheet.user = [](FakeSettingsProfileView& s) {
            s.openPage(Page::PageJPEG);
            return true;
        };
        controller->duplicateProfile(row);
    };
    copyAs(0);
    EXPECT_EQ(sheet.runsWereNew, std::vector<bool>{false});  // an "Edit" sheet, named already
    EXPECT_EQ(view.names, (Names{u"Default", u"Default (Copy)"}));
    EXPECT_EQ(view.selected, 1);
    // Row 0 is copied from getDefaultProfile(), so the copy must equal the built-in profile in its
    // values.
    EXPECT_TRUE(onDisk(u"Default (Copy)")->equals(TRMDefaultProfile()));

    copyAs(0);  // the suffix goes on again while the name is listed
    EXPECT_EQ(view.names, (Names{u"Default", u"Default (Copy)", u"Default (Copy) (Copy)"}));
    EXPECT_EQ(view.selected, 2);
}

TEST_F(ProfileManager, DeleteAsksNothingAndAFailedOneIsReported) {
    store(u"Print", 3);
    store(u"Web", 4);
    controller->initialize();
    // Deleting moves the profile's file to the trash, so a failing rename is enough to make it
    // fail.
    os::injectFault(os::FaultPoint::Rename, EACCES);
    controller->deleteProfile(1);
    ASSERT_EQ(view.errors.size(), 1u);
    EXPECT_EQ(view.names, (Names{u"Default", u"Print", u"Web"}));
    // After the failure the profile is looked up by name again, which keeps row 1 selected.
    EXPECT_EQ(view.selected, 1);
    EXPECT_NE(onDisk(u"Print"), nullptr);

    // The same call now succeeds with no clearFaults() in between, as the fault was used up by the
    // first attempt.
    controller->deleteProfile(1);
    EXPECT_EQ(view.names, (Names{u"Default", u"Web"}));
    // A successful delete selects the built-in profile and not the neighbour that moved up, which
    // also turns Delete off.
    EXPECT_EQ(view.selected, 0);
    EXPECT_FALSE(view.deleteEnabled);
    EXPECT_EQ(onDisk(u"Print"), nullptr);
    EXPECT_TRUE(std::filesystem::exists(dataHome() / "Trash/files/Print.qvprofile"));
}

// Checks the texts as the user sees them. The ampersand in the location labels marks the access
// key. The last two actions have no chooser and must give two empty texts.
TEST(ChooseProfileTexts, CaptionAndLocationRowFollowTheAction) {
    const struct {
        ShellAction action;
        std::u16string caption;
        std::u16string locationLabel;
    } cases[] = {
        {ShellActionOptimizeEmail, u"Optimize and email", u""},
        {ShellActionOptimizeZip, u"Optimize and zip", u""},
        {ShellActionOptimizeZipEmail, u"Optimize and email (zipped)", u""},
        {ShellActionOptimizedCopies, u"Create optimized copy", u"&Create copy in:"},
        {ShellActionBackupAndReplace, u"Back up and replace original", u"&Create backup in:"},
        {ShellActionReplaceOriginals, u"Replace original", u""},
        {ShellActionZip, u"", u""},
        {ShellActionNone, u"", u""},
    };
    for (const auto& c : cases) {
        const ChooseProfileTexts texts = chooseProfileTexts(c.action);
        EXPECT_EQ(texts.caption, c.caption) << c.action;
        EXPECT_EQ(texts.locationLabel, c.locationLabel) << c.action;
    }
}

} // namespace
