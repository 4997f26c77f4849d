/*
 * Tests the root key switches and the profile combo box. The switch tests write raw values into
 * the hives and build a new Registry each time, because it reads only in its constructor. The
 * dropdown tests run the controller against saved profiles and a view that records the calls it
 * receives, so the list, the selection and the setting can be compared without a window.
 */
#include <gtest/gtest.h>

#include "RegistryFixture.h"
#include "settings/object/ProfileDropdownController.h"
#include "settings/object/Registry.h"
#include "settings/profiles/ProfileProvider.h"
#include "settings/profiles/TRMDefaultProfileName.h"
#include "settings/profiles/TRMProfileLoaderJSON.h"
#include "settings/profiles/TRMUserSettingsProfile.h"

using registry::REG_BINARY;
using registry::REG_DWORD;
using registry::REG_SZ;

class RegistryFlagsTest : public RegistryFixture {};

// With no key to open, the constructor skips both roots and the initial values of the members
// remain, one false and one true.
TEST_F(RegistryFlagsTest, NeitherRootKeyKeepsTheInitialValues) {
    Registry flags;
    EXPECT_FALSE(flags.skipNewVersionTest);
    EXPECT_TRUE(flags.disableWarningWhenAddingSubfolders);
}

TEST_F(RegistryFlagsTest, OnlyTheNumberOneInAtMostFourBytesIsSet) {
    struct Case {
        const char* what;
        std::uint32_t type;
        std::string data;
        bool set;
    };
    // The registry type plays no part, only the bytes read as a little-endian number. The bytes 01
    // 00 give 1, the text \"1\" starts with 31 hex and gives 49, and 257 has a second byte set.
    // Eight bytes are refused for their length although the number would be 1.
    const Case cases[] = {
        {"binary 01", REG_BINARY, bin({1}), true},
        {"dword 1", REG_DWORD, dw(1), true},
        {"binary 01 00", REG_BINARY, bin({1, 0}), true},
        {"binary 02", REG_BINARY, bin({2}), false},
        {"text 1", REG_SZ, sz(u"1"), false},
        {"eight bytes", REG_BINARY, bin({1, 0, 0, 0, 0, 0, 0, 0}), false},
        {"dword 257", REG_DWORD, dw(257), false},
    };
    for (const auto& c : cases) {
        user(kRoot, u"Disable Warning When Adding Subfolders", c.type, c.data);
        user(kRoot, u"Skip NewVersion Test", c.type, c.data);
        Registry flags;
        EXPECT_EQ(flags.disableWarningWhenAddingSubfolders, c.set) << c.what;
        EXPECT_EQ(flags.skipNewVersionTest, c.set) << c.what;
    }
}

TEST_F(RegistryFlagsTest, AnExistingUserRootKeyOverridesTheMachine) {
    machine(kRoot, u"Skip NewVersion Test", REG_BINARY, bin({1}));
    EXPECT_TRUE(Registry().skipNewVersionTest);
    EXPECT_FALSE(Registry().disableWarningWhenAddingSubfolders);  // the machine key exists without it
    // Creates the user's root key without any values. Its mere existence turns the machine's 1
    // back to false.
    userKey(kRoot);
    Registry flags;
    EXPECT_FALSE(flags.skipNewVersionTest);
    EXPECT_FALSE(flags.disableWarningWhenAddingSubfolders);
}

namespace {

class RecordingView : public IProfileDropdownView {
public:
    std::vector<std::u16string> items;
    // Starts at -1, which is no entry, so a refresh that selects nothing is noticed.
    int selected = -1;
    int clears = 0;
    void addItem(const std::u16string& text) override { items.push_back(text); }
    void clear() override {
        ++clears;
        items.clear();
    }
    void select(std::int32_t index) override { selected = index; }
};

} // namespace

class ProfileDropdownTest : public RegistryFixture {
protected:
    void SetUp() override {
        RegistryFixture::SetUp();
        provider_ = std::make_shared<ProfileProvider>(std::make_shared<TRMProfileLoaderJSON>());
        provider_->reload(TRMDefaultProfileName());
        // A user profile may also be called \"Default\", so the list holds that name twice, after
        // the built-in entry and as a stored profile.
        for (const char16_t* name : {u"Web", u"Print", u"Default"})
            provider_->saveProfile(name, std::make_shared<TRMUserSettingsProfile>());
    }
    std::shared_ptr<ProfileProvider> provider_;
};

TEST_F(ProfileDropdownTest, RefreshListsAndSelectsTheProfileInUse) {
    PPSettings settings(SettingsTypeDesktop, nullptr);
    RecordingView view;
    ProfileDropdownController controller(settings, provider_, view);
    // A leftover entry, to show that refresh empties the view before filling it.
    view.items = {u"stale"};
    controller.refresh();
    EXPECT_EQ(view.clears, 1);
    EXPECT_EQ(view.items, (std::vector<std::u16string>{u"Default", u"Default", u"Print", u"Web"}));
    EXPECT_EQ(view.selected, 0);  // empty: the built-in profile

    // The stored name \"Default\" means the user's profile at 1, not the built-in one at 0, which
    // is stored as the empty name. An unknown name falls back to 0.
    const std::pair<const char16_t*, int> cases[] = {{u"Web", 3}, {u"Default", 1}, {u"Gone", 0}};
    for (auto [name, index] : cases) {
        settings.setSettingsProfile(name);
        controller.refresh();
        EXPECT_EQ(view.selected, index);
        EXPECT_EQ(settings.getSettingsProfile(), name);  // refresh never changes the setting
    }
}

TEST_F(ProfileDropdownTest, ChoosingStoresTheNameAndTheFirstEntryStoresNothing) {
    PPSettings settings(SettingsTypeDesktop, nullptr);
    RecordingView view;
    ProfileDropdownController controller(settings, provider_, view);
    controller.refresh();
    controller.onSelectionChanged(2);
    EXPECT_EQ(settings.getSettingsProfile(), u"Print");
    // With four entries the valid indexes are 0 to 3, so these two lie just outside on either
    // side.
    controller.onSelectionChanged(-1);
    controller.onSelectionChanged(4);
    EXPECT_EQ(settings.getSettingsProfile(), u"Print");
    controller.onSelectionChanged(0);
    EXPECT_EQ(settings.getSettingsProfile(), u"");
    // The controller changes the setting in memory only; nothing is written until the settings are
    // saved.
    EXPECT_FALSE(stored(kDesktop, u"Settings profile"));  // nothing saved
}
