/*
 * Drives the profile list's controller through a fake view and checks the list, the stored setting
 * and the profile files together. A test calls refill() first, which fills the view's names;
 * indexes for onSelected() are then looked up in them. The fake editor answers from preset fields,
 * and results are read back from the store rather than from the controller.
 */
#include <gtest/gtest.h>

#include <optional>

#include <optional>

#include "WorkflowFixture.h"
#include "mainwindow/ProfileComboController.h"
#include "settings/profiles/ProfileProvider.h"
#include "settings/profiles/TRMDefaultProfileName.h"
#include "settings/profiles/TRMProfileLoaderJSON.h"
#include "settings/profiles/TRMUserSettingsProfile.h"

namespace {

using Names = std::vector<std::u16string>;

struct ComboView : IProfileComboView {
    void clearProfiles() override { names.clear(); }
    void addProfile(const std::u16string& text) override { names.push_back(text); }
    void selectProfile(int index) override { selected = index; }
    void enableEdit(bool enable) override { editEnabled = enable; }
    // Stands in for the edit dialog. The incoming name is logged even when the edit is cancelled,
    // and a cancel leaves both arguments untouched. On confirmation the profile is replaced by a
    // changed copy, so the caller's object is not altered in place.
    bool editProfile(std::u16string& name, std::shared_ptr<ITRMSettingsProfile>& profile) override {
        edited.push_back(name);
        if (!confirm)
            return false;
        name = newName;
        auto changed = std::make_shared<TRMUserSettingsProfile>();
        changed->assignFrom(profile);
        changed->setPDFImageSettings({quality, 1920, 1080, true, true});
        profile = changed;
        return true;
    }
    void showStoreError(const std::u16string& message) override { errors.push_back(message); }

    Names names;
    int selected = -1;
    bool editEnabled = false;
    Names edited;
    bool confirm = true;
    std::u16string newName;
    int quality = 5;
    Names errors;
};

class ProfileComboTest : public WorkflowFixture {
protected:
    void SetUp() override {
        WorkflowFixture::SetUp(); // first: the store lies in the sandbox
        provider = std::make_shared<ProfileProvider>(std::make_shared<TRMProfileLoaderJSON>());
        provider->reload(TRMDefaultProfileName());
        context.emplace(SettingsTypeDesktop, provider);
        combo.emplace(*context, view);
        auto web = std::make_shared<TRMUserSettingsProfile>();
        web->setPDFImageSettings({4, 1920, 1080, true, true});
        // Saved after the controller was made, so the profile shows in the view only once a test
        // calls refill().
        provider->saveProfile(u"Web", web);
    }
    int indexOf(const std::u16string& name) const {
        const auto it = std::find(view.names.begin(), view.names.end(), name);
        return it == view.names.end() ? -1 : static_cast<int>(it - view.names.begin());
    }
    // The entry for a new profile is the last one, so its index shifts as profiles are added and
    // must be computed after the list is filled.
    int newEntry() const { return static_cast<int>(view.names.size()) - 1; }
    std::u16string setting() const { return PPSettings(*context).getSettingsProfile(); }
    // Loads the profiles through a separate provider, so a change held only in the shared
    // provider's memory does not count. A missing profile gives -1.
    int qualityOnDisk(const std::u16string& name) {
        ProfileProvider fresh(std::make_shared<TRMProfileLoaderJSON>());
        fresh.reload(TRMDefaultProfileName());
        return fresh.profileExists(name) ? fresh.getProfile(name)->getPDFImageSettings().jpegQuality : -1;
    }

    std::shared_ptr<ProfileProvider> provider;
    std::optional<SettingsContext> context;
    ComboView view;
    std::optional<ProfileComboController> combo;
};

TEST_F(ProfileComboTest, ListsTheProfilesAndFallsBackWhenTheSettingNamesNone) {
    {
        PPSettings settings(*context);
        settings.setSettingsProfile(u"Gone");
        settings.save();
    }
    combo->refill();
    // Greater than 0 also rules out the -1 of a missing name; entry 0 is the built-in profile,
    // which is stored as an empty name.
    EXPECT_GT(indexOf(u"Web"), 0);
    EXPECT_EQ(view.names.back(), u"New optimize profile...");
    EXPECT_EQ(view.selected, 0);
    EXPECT_FALSE(view.editEnabled);
    EXPECT_EQ(setting(), u"");

    combo->onSelected(indexOf(u"Web"));
    EXPECT_EQ(setting(), u"Web");
    EXPECT_EQ(view.selected, indexOf(u"Web"));
    EXPECT_TRUE(view.editEnabled);
    combo->onSelected(0);
    EXPECT_EQ(setting(), u"");
}

TEST_F(ProfileComboTest, NewProfileEntryMakesOneFromTheBuiltInAndSelectsIt) {
    combo->refill();
    view.newName = u"Mail";
    combo->onSelected(newEntry());
    // The editor opens with an empty name for a new profile.
    EXPECT_EQ(view.edited, Names{u""});
    EXPECT_EQ(setting(), u"Mail");
    EXPECT_EQ(view.selected, indexOf(u"Mail"));
    EXPECT_EQ(qualityOnDisk(u"Mail"), 5);

    view.confirm = false; // a cancelled new profile changes nothing
    combo->onSelected(newEntry());
    EXPECT_EQ(setting(), u"Mail");
}

TEST_F(ProfileComboTest, EditsAreKeptWhenTheRenameIsRefused) {
    combo->refill();
    combo->onSelected(indexOf(u"Web"));
    view.newName = u"Screen";
    view.quality = 6;
    combo->onEdit(); // renamed
    EXPECT_EQ(setting(), u"Screen");
    EXPECT_EQ(qualityOnDisk(u"Screen"), 6);
    EXPECT_EQ(qualityOnDisk(u"Web"), -1);

    // The rename fails, so one error is shown and the name stays "Screen", but the quality of 8
    // from the same edit must still reach the disk.
    view.newName = std::u16string(300, u'n'); // too long for a file name
    view.quality = 8;
    combo->onEdit();
    ASSERT_EQ(view.errors.size(), 1u);
    EXPECT_EQ(setting(), u"Screen");
    EXPECT_EQ(qualityOnDisk(u"Screen"), 8);
    EXPECT_TRUE(view.editEnabled);
}

} // namespace
