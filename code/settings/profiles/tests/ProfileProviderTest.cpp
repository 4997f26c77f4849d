/*
 * Tests the profile provider against an in-memory store, and at the end against the JSON loader in
 * a temporary home. The fake store counts its loads and can refuse a rename, a removal or a save,
 * which shows that profiles are read only when asked for and that a refused change leaves the
 * provider's list alone. A provider is empty until its first reload, so the Provider helper fills
 * the store and reloads before a test body begins. The last test puts two providers over the same
 * folder, each reloading to pick up what the other one did.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "UserFolders.h"
#include "engine/errors/Exception.h"
#include "settings/profiles/ProfileProvider.h"
#include "settings/profiles/TRMDefaultProfileName.h"
#include "settings/profiles/TRMProfileLoaderJSON.h"
#include "settings/profiles/TRMUserSettingsProfile.h"

namespace {

// An in-memory store that counts what the provider asks of it.
class FakeLoader : public ITRMProfileLoader {
public:
    // Returned by enumerate as it stands, so a test can hand over unsorted names and check the
    // provider's own order.
    std::vector<std::u16string> names;  // in "listing order"
    // Calls of load for each name. Looking a name up with [] adds a zero entry, so empty() proves
    // that nothing was loaded only while no test has done that.
    std::map<std::u16string, int> loads;
    // The three switches imitate a store that says no: rename and remove then answer false,
    // whereas save throws.
    bool refuseRename = false;
    bool failRemove = false;
    bool failSave = false;

    std::vector<std::u16string> enumerate() override { return names; }
    // Makes a new object on each call, even for a name that is not listed, so a test can tell a
    // kept profile from one read again by its address.
    std::shared_ptr<ITRMSettingsProfile> load(const std::u16string& name) override {
        ++loads[name];
        return std::make_shared<TRMUserSettingsProfile>();
    }
    // Keeps only the name and drops the profile, so a later load gives default values and not the
    // saved ones.
    void save(const std::u16string& name, const std::shared_ptr<ITRMSettingsProfile>&) override {
        if (failSave)
            throw FileCreateException();
        if (!exists(name))
            names.push_back(name);
    }
    bool rename(const std::u16string& from, const std::u16string& to) override {
        if (refuseRename || !exists(from))
            return false;
        // The old name goes before the new one is looked for. Renaming C to C therefore removes it
        // and adds it again, and renaming B to C with both listed leaves a single C.
        names.erase(std::find(names.begin(), names.end(), from));
        if (!exists(to))
            names.push_back(to);
        return true;
    }
    bool remove(const std::u16string& name) override {
        if (failRemove)
            return false;
        names.erase(std::remove(names.begin(), names.end(), name), names.end());
        // A name that was not listed counts as removed too.
        return true;
    }
    bool exists(const std::u16string& name) override {
        return std::find(names.begin(), names.end(), name) != names.end();
    }
    bool canHoldName(const std::u16string& name) const override { return name.size() <= 20; }
    bool isFolderUnavailable() const override { return false; }
};

// A fixed display name, so the lists expected below do not depend on the string table.
class FixedName : public ITRMDefaultProfileName {
public:
    std::u16string getName() const override { return u"Default"; }
};

// Members are built in the order they are declared, so loader must stay above provider, which
// receives it. The test keeps its own reference to the store and can change it behind the
// provider's back.
struct Provider {
    std::shared_ptr<FakeLoader> loader = std::make_shared<FakeLoader>();
    ProfileProvider provider{loader};
    explicit Provider(std::vector<std::u16string> stored) {
        loader->names = std::move(stored);
        provider.reload(FixedName());
    }
};

using Names = std::vector<std::u16string>;

} // namespace

TEST(ProfileProvider, NothingBeforeTheFirstReload) {
    // Without a reload not even the built-in profile is there.
    ProfileProvider provider(std::make_shared<FakeLoader>());
    EXPECT_TRUE(provider.listProfileNames().empty());
    EXPECT_EQ(provider.getDefaultProfile(), nullptr);
    EXPECT_EQ(provider.getProfile(u"x"), nullptr);
}

TEST(ProfileProvider, BuiltInFirstThenStoredNamesByCodeUnits) {
    Provider p({u"b", u"B", u"a", u"Ab", u"\u00e9", u"Default"});
    EXPECT_EQ(p.provider.listProfileNames(), (Names{u"Default", u"Ab", u"B", u"Default", u"a", u"b", u"\u00e9"}));
    ASSERT_NE(p.provider.getDefaultProfile(), nullptr);
    EXPECT_TRUE(p.provider.getDefaultProfile()->isBuiltIn());
    EXPECT_TRUE(p.loader->loads.empty());  // nothing read yet
}

TEST(ProfileProvider, AStoredNameEqualToTheBuiltInKeyIsIgnored) {
    Provider p({u"b6a5f0a5-85dd-4bfe-b69c-b6bcfc34e62f", u"Web"});
    ASSERT_NE(p.provider.getDefaultProfile(), nullptr);
    // Had the stored profile taken over the key, getDefaultProfile would now give that one and
    // isBuiltIn would be false.
    EXPECT_TRUE(p.provider.getDefaultProfile()->isBuiltIn());
    EXPECT_EQ(p.provider.listProfileNames(), (Names{u"Default", u"Web"}));
}

TEST(ProfileProvider, DisplayNameIsNoKeyUnlessSuchAProfileIsStored) {
    Provider p({u"Print"});
    // The name is listed, yet it does not lead to the built-in profile, which is reached through
    // getDefaultProfile. Lookup is case-sensitive as well, as print shows.
    EXPECT_EQ(p.provider.getProfile(u"Default"), nullptr);
    EXPECT_EQ(p.provider.getProfile(u""), nullptr);
    EXPECT_EQ(p.provider.getProfile(u"print"), nullptr);
    p.loader->names.push_back(u"Default");
    p.provider.reload(FixedName());
    auto stored = p.provider.getProfile(u"Default");
    ASSERT_NE(stored, nullptr);
    EXPECT_FALSE(stored->isBuiltIn());
}

TEST(ProfileProvider, ProfilesAreReadOnceUntilTheNextReload) {
    Provider p({u"Print"});
    auto first = p.provider.getProfile(u"Print");
    auto second = p.provider.getProfile(u"Print");
    // Shared pointers compare by address, so this means the very same object and not merely equal
    // values.
    EXPECT_EQ(first, second);
    EXPECT_EQ(p.loader->loads[u"Print"], 1);
    p.provider.reload(FixedName());
    // first still holds the old object, so the new one cannot have been given the same address by
    // chance.
    EXPECT_NE(p.provider.getProfile(u"Print"), first);
    EXPECT_EQ(p.loader->loads[u"Print"], 2);
}

TEST(ProfileProvider, ExistsAsksTheStoreOrMatchesTheExactDisplayName) {
    Provider p({u"Print"});
    EXPECT_TRUE(p.provider.profileExists(u"Print"));
    EXPECT_TRUE(p.provider.profileExists(u"Default"));
    EXPECT_FALSE(p.provider.profileExists(u"default"));
    EXPECT_FALSE(p.provider.profileExists(u"Web"));
}

TEST(ProfileProvider, RenameMovesTheEntryAsItWasOrChangesNothing) {
    Provider p({u"A", u"B"});
    p.loader->refuseRename = true;
    EXPECT_FALSE(p.provider.renameProfile(u"A", u"C"));
    EXPECT_EQ(p.provider.listProfileNames(), (Names{u"Default", u"A", u"B"}));

    p.loader->refuseRename = false;
    EXPECT_TRUE(p.provider.renameProfile(u"A", u"C"));
    EXPECT_EQ(p.provider.listProfileNames(), (Names{u"Default", u"B", u"C"}));
    EXPECT_TRUE(p.loader->loads.empty());  // moved unread
    // Loaded before the move so that there is an object to recognise under the new name.
    auto b = p.provider.getProfile(u"B");
    EXPECT_TRUE(p.provider.renameProfile(u"B", u"C"));  // onto a name in use: replaces it
    EXPECT_EQ(p.provider.getProfile(u"C"), b);
    // Renaming a profile to its own name must succeed without losing the entry.
    EXPECT_TRUE(p.provider.renameProfile(u"C", u"C"));
    EXPECT_EQ(p.provider.listProfileNames(), (Names{u"Default", u"C"}));
}

TEST(ProfileProvider, SaveKeepsThatVeryObjectAndAFailedSaveChangesNothing) {
    Provider p({u"Print"});
    auto mine = std::make_shared<TRMUserSettingsProfile>();
    p.provider.saveProfile(u"Web", mine);
    EXPECT_EQ(p.provider.getProfile(u"Web"), mine);
    EXPECT_TRUE(p.loader->exists(u"Web"));

    // Read before the save fails, so that the check below can tell the kept object from the
    // rejected one.
    auto old = p.provider.getProfile(u"Print");
    p.loader->failSave = true;
    EXPECT_THROW(p.provider.saveProfile(u"Print", std::make_shared<TRMUserSettingsProfile>()), IOException);
    EXPECT_EQ(p.provider.getProfile(u"Print"), old);
}

TEST(ProfileProvider, DeleteDropsTheEntryOnlyWhenTheStoreLetGo) {
    Provider p({u"A", u"B"});
    EXPECT_TRUE(p.provider.deleteProfile(u"never stored"));
    EXPECT_TRUE(p.provider.deleteProfile(u"A"));
    EXPECT_EQ(p.provider.listProfileNames(), (Names{u"Default", u"B"}));
    p.loader->failRemove = true;
    EXPECT_FALSE(p.provider.deleteProfile(u"B"));
    EXPECT_EQ(p.provider.listProfileNames(), (Names{u"Default", u"B"}));
}

// Redirects the user folders, so the JSON loader works inside the temporary home.
class ProfileProviderOnDisk : public UserFoldersTest {};

TEST_F(ProfileProviderOnDisk, ProfilesSurviveAReloadAndDeletedOnesGoToTheTrash) {
    auto provider = std::make_shared<ProfileProvider>(std::make_shared<TRMProfileLoaderJSON>());
    provider->reload(TRMDefaultProfileName());
    EXPECT_EQ(provider->listProfileNames(), (Names{u"Default"}));

    auto print = std::make_shared<TRMUserSettingsProfile>();
    // The first four values differ from the defaults, so the equality below cannot come from a
    // load that fell back to them.
    print->setPDFImageSettings({3, 1024, 768, false, true});
    provider->saveProfile(u"Print", print);
    provider->saveProfile(u"Web", std::make_shared<TRMUserSettingsProfile>());

    auto other = std::make_shared<ProfileProvider>(std::make_shared<TRMProfileLoaderJSON>());
    other->reload(TRMDefaultProfileName());
    EXPECT_EQ(other->listProfileNames(), (Names{u"Default", u"Print", u"Web"}));
    EXPECT_TRUE(other->getProfile(u"Print")->equals(*print));

    EXPECT_TRUE(other->deleteProfile(u"Web"));
    EXPECT_TRUE(std::filesystem::exists(dataHome() / "Trash/files/Web.qvprofile"));
    // This provider still lists Web from its own save; reloading makes it take the names from the
    // folder again.
    provider->reload(TRMDefaultProfileName());
    EXPECT_EQ(provider->listProfileNames(), (Names{u"Default", u"Print"}));
}
