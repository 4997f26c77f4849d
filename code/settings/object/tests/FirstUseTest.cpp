/*
 * Checks what happens when a settings context is used for the first time with a profile provider.
 * Each test puts raw values into the version 8 keys, the machine hive or both, builds a
 * PPSettings, and then looks at its getters, the stored values or the profile files. The key paths
 * without version 8 in their name come from the fixture. Creating the object is what triggers the
 * first use, so the raw values must be in place before it.
 */
#include <gtest/gtest.h>

#include "RegistryFixture.h"
#include "settings/object/PPSettings.h"
#include "settings/profiles/ProfileProvider.h"
#include "settings/profiles/TRMDefaultProfileName.h"
#include "settings/profiles/TRMProfileLoaderJSON.h"

using registry::REG_BINARY;
using registry::REG_DWORD;
using registry::REG_SZ;
using Folders = std::vector<std::u16string>;

namespace {
const std::u16string kV8 = u"Software\\Alderwyn\\Trimora\\8.0";
const std::u16string kV8Desktop = kV8 + u"\\Desktop";
const std::u16string kV8Outlook = kV8 + u"\\Outlook";
} // namespace

class FirstUseTest : public RegistryFixture {
protected:
    // The base class must run first, because it prepares the temporary folders from which the
    // provider then loads its profiles.
    void SetUp() override {
        RegistryFixture::SetUp();
        provider_ = std::make_shared<ProfileProvider>(std::make_shared<TRMProfileLoaderJSON>());
        provider_->reload(TRMDefaultProfileName());
    }
    // What another part of the program would see of the stored profiles.
    std::shared_ptr<ITRMSettingsProfile> storedProfile(const std::u16string& name) {
        // A new provider knows only what it loads from the files, so a profile that merely sits in
        // provider_'s memory would not be found. The result is null when the name is missing.
        ProfileProvider fresh(std::make_shared<TRMProfileLoaderJSON>());
        fresh.reload(TRMDefaultProfileName());
        return fresh.profileExists(name) ? fresh.getProfile(name) : nullptr;
    }
    std::shared_ptr<ProfileProvider> provider_;
};

TEST_F(FirstUseTest, DesktopTakesTheVersion8FoldersByOutputMode) {
    // mode and withBatch are the input; batch, singleFolder and history are what the first use
    // must save. Both old single folder flags are on in each case, so the mode alone decides the
    // outcome.
    struct Case {
        int mode;
        bool withBatch;
        std::u16string batch;
        bool singleFolder;
        Folders history;
    };
    // Mode 0 takes the old backup directory B as its folder, mode 1 the old batch directory A, and
    // mode 2 neither. The history starts with the folder in use: B, A for mode 0 and A, B for mode
    // 1. Without a batch directory, mode 1 has an empty folder and only B in the history.
    const Case cases[] = {
        {0, true, u"C:\\B", true, {u"C:\\B", u"C:\\A"}},
        {1, true, u"C:\\A", true, {u"C:\\A", u"C:\\B"}},
        {1, false, u"", true, {u"C:\\B"}},
        {2, true, u"", false, {u"C:\\A", u"C:\\B"}},
    };
    for (const auto& c : cases) {
        registry::Key root;
        ASSERT_EQ(registry::Key::create(u"Software", root), os::ERROR_SUCCESS_);
        // Removes what the previous case saved, so that each case is a first use again. The result
        // is not checked, since there may be nothing to delete in the first round.
        root.deleteTree(u"Alderwyn");
        user(kV8Desktop, u"Output finalization mode", REG_DWORD, dw(static_cast<std::uint32_t>(c.mode)));
        user(kV8Desktop, u"Single folder (Backup)", REG_BINARY, bin({1}));
        user(kV8Desktop, u"Single folder", REG_BINARY, bin({1}));
        user(kV8Desktop, u"Backup Directory", REG_SZ, sz(u"C:\\B"));
        if (c.withBatch)
            user(kV8Desktop, u"Batch directory", REG_SZ, sz(u"C:\\A"));
        { PPSettings first(SettingsTypeDesktop, provider_); }
        PPSettings s(SettingsTypeDesktop, nullptr);  // what was saved
        EXPECT_EQ(s.getOutputFinalizationMode(), c.mode);
        EXPECT_EQ(s.getSingleFolder(), c.singleFolder) << c.mode;
        EXPECT_EQ(s.getBatchDirectory(), c.batch) << c.mode;
        EXPECT_EQ(s.getFolderMRUList()->getFolders(), c.history) << c.mode;
    }
}

TEST_F(FirstUseTest, DesktopTakesTheOtherVersion8Values) {
    user(kV8Desktop, u"Settings profile", REG_SZ, sz(u"Old"));
    user(kV8Desktop, u"Keep original filenames", REG_BINARY, bin({0}));
    user(kV8Desktop, u"Modifier", REG_SZ, sz(u" [small]"));
    user(kV8Desktop, u"Modifier after (backup)", REG_BINARY, bin({0}));
    user(kV8Desktop, u"Original datetime", REG_DWORD, dw(0));
    user(kV8Desktop, u"Optimize Zip", REG_BINARY, bin({0}));  // not a desktop value
    // The values above differ from the defaults, so a getter that still returned a default would
    // show up.
    PPSettings s(SettingsTypeDesktop, provider_);
    EXPECT_EQ(s.getSettingsProfile(), u"Old");
    EXPECT_FALSE(s.getKeepOriginalFilenames() || s.getModifierAfterBackup() || s.getOriginalDatetime());
    EXPECT_EQ(s.getModifier(), u" [small]");
    // No old value was given for this one, so the default stays.
    EXPECT_EQ(s.getModifierBackup(), u" (Trimora Backup)");
    EXPECT_TRUE(s.getOptimizeZip());
    // The modifier is saved in the root key that the file contexts share, not in the desktop key.
    EXPECT_EQ(stored(kRoot, u"Modifier"), textValue(u" [small]"));
}

TEST_F(FirstUseTest, OutlookAndNotesTakeTheirVersion8Values) {
    user(kV8Outlook, u"Settings profile", REG_SZ, sz(u"Mail"));
    user(kV8Outlook, u"Min email size", REG_DWORD, dw(64));
    user(kV8Outlook, u"Optimize PDF", REG_BINARY, bin({0}));
    user(kV8Outlook, u"Custom zip file ext", REG_SZ, sz(u".zz"));
    user(kV8Outlook, u"Min zipped email size", REG_BINARY, bin({1, 0}));  // too short: not taken
    // Notes has its own version 8 key and is checked by a separate object at the end.
    user(kV8 + u"\\Notes", u"Optimize minimum size", REG_DWORD, dw(5));
    {
        PPSettings outlook(SettingsTypeOutlookEnhancedIntegration, provider_);
        EXPECT_EQ(outlook.getSettingsProfile(), u"Mail");
        EXPECT_EQ(outlook.getMinEmailSize(), 64);
        EXPECT_FALSE(outlook.getOptimizePDF());
        EXPECT_EQ(outlook.getCustomZipFileExt(), u".zz");
        // The two bytes given above are ignored and the default of 1000 stays.
        EXPECT_EQ(outlook.getMinZippedEmailSize(), 1000);
    }
    EXPECT_EQ(stored(kOutlook, u"Custom zip file ext"), textValue(u".zz"));
    EXPECT_EQ(PPSettings(SettingsTypeNotes, provider_).getOptimizeMinimumSize(), 5u);
}

TEST_F(FirstUseTest, FirstUseRunsOnceAndOnlyWithAProvider) {
    user(kV8Desktop, u"Modifier", REG_SZ, sz(u" v8"));
    { PPSettings none(SettingsTypeDesktop, nullptr); }
    // Without a provider nothing is taken over and nothing is saved, so the context still counts
    // as unused for the next object.
    EXPECT_FALSE(stored(kDesktop, u"Modifier after"));
    { PPSettings first(SettingsTypeDesktop, provider_); }
    // Changes the value after the takeover. If the first use ran again, the old \" v8\" would
    // replace it.
    user(kRoot, u"Modifier", REG_SZ, sz(u" changed since"));
    EXPECT_EQ(PPSettings(SettingsTypeDesktop, provider_).getModifier(), u" changed since");
}

TEST_F(FirstUseTest, ExplorerIsSeededWithoutVersion8ButWithTheMachineValues) {
    // The old Shell key says 2 and the machine says 1; the stored 1 shows that the old key was not
    // consulted for Explorer.
    user(kV8 + u"\\Shell", u"Output finalization mode", REG_DWORD, dw(2));
    machine(kShell, u"Output finalization mode", REG_DWORD, dw(1));
    machine(kShell, u"Min email size", REG_DWORD, dw(99));  // read, never saved for Explorer
    // No PPSettings is built here; this call alone must create the contexts.
    initialiseSettingsContexts(provider_);
    EXPECT_EQ(stored(kShell, u"Output finalization mode"), dwordValue(1));
    EXPECT_FALSE(stored(kShell, u"Min email size"));
    // The desktop context is created by the same call and gets its own default, 1.
    EXPECT_EQ(stored(kDesktop, u"Output finalization mode"), dwordValue(1));
    EXPECT_TRUE(stored(kShell, u"Suppress profile prompt"));
}

TEST_F(FirstUseTest, MachineEmailAndOutputValuesAreTakenOver) {
    machine(kOutlook, u"Attachment optimization", REG_DWORD, dw(1));
    machine(kOutlook, u"Ask flatten EO", REG_BINARY, bin({0}));
    machine(kOutlook, u"Enable zip", REG_BINARY, bin({1}));
    machine(kOutlook, u"Min zipped email reduction", REG_DWORD, dw(33));
    user(kOutlook + u"\\unrelated", u"x", REG_BINARY, bin({1}));  // the user's Outlook key exists...
    // Only the Outlook key goes away while the root key stays, so a missing context key is enough
    // for a first use.
    registry::Key outlook;
    ASSERT_EQ(registry::Key::create(kRoot, outlook), os::ERROR_SUCCESS_);
    ASSERT_EQ(outlook.deleteTree(u"Outlook"), os::ERROR_SUCCESS_);  // ...no longer: first use
    PPSettings s(SettingsTypeOutlook, provider_);
    EXPECT_EQ(s.getAttachmentOptimization(), 1);
    EXPECT_FALSE(s.getAskFlattenEO());
    EXPECT_TRUE(s.getEnableZip());
    EXPECT_EQ(s.getMinZippedEmailReduction(), 33);
    // The test never calls save, so this value was written by the first use itself.
    EXPECT_EQ(stored(kOutlook, u"Min zipped email reduction"), dwordValue(33));
}

TEST_F(FirstUseTest, DeployedQualitiesAreClampedForEveryOfficeFamily) {
    // Each pair holds the deployed number and the level expected in the profile: 0 is raised to 1,
    // 15 is lowered to 9, and 4 is within the range and stays.
    for (auto [deployed, level] : {std::pair{0, 1}, std::pair{15, 9}, std::pair{4, 4}}) {
        registry::Key root;
        ASSERT_EQ(registry::Key::create(u"Software", root), os::ERROR_SUCCESS_);
        // Clears the user's keys so that the next object is a first use again. The machine value
        // and the profile file of the previous round are simply overwritten.
        root.deleteTree(u"Alderwyn");
        machine(kDesktop, u"JPEG quality (Office)", REG_DWORD, dw(static_cast<std::uint32_t>(deployed)));
        PPSettings s(SettingsTypeDesktop, provider_);
        EXPECT_EQ(s.getSettingsProfile(), u"Deployed Profile");
        auto p = storedProfile(u"Deployed Profile");
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->getPPTImageSettings().jpegQuality, level);
        EXPECT_EQ(p->getWordImageSettings().jpegQuality, level);
        EXPECT_EQ(p->getExcelImageSettings().jpegQuality, level);
        // The Office value must not spill over to the PDF settings, which keep their default of 7.
        EXPECT_EQ(p->getPDFImageSettings().jpegQuality, 7);
    }
}

TEST_F(FirstUseTest, AScreenWidthAloneDeploysNothing) {
    machine(kDesktop, u"Screen width (PDF)", REG_DWORD, dw(1920));
    PPSettings s(SettingsTypeDesktop, provider_);
    // createDeployedProfile counts a size only with both its numbers, so it finds nothing and no
    // profile name is set.
    EXPECT_EQ(s.getSettingsProfile(), u"");
    EXPECT_EQ(storedProfile(u"Deployed Profile"), nullptr);
}

TEST_F(FirstUseTest, DeployedProfileIsNamedAfterTheMachineProfile) {
    // The machine's profile name supplies the first part of the new name; without one the other
    // tests get \"Deployed Profile\".
    machine(kDesktop, u"Settings profile", REG_SZ, sz(u"Print"));
    machine(kDesktop, u"Flatten mode", REG_BINARY, bin({0}));
    machine(kDesktop, u"Screen width (Office)", REG_DWORD, dw(1024));
    machine(kDesktop, u"Screen height (Office)", REG_DWORD, dw(768));
    machine(kDesktop, u"Preserve JPEG metadata (JPEGs)", REG_BINARY, bin({0}));
    machine(kDesktop, u"Enable JPEG (PDF)", REG_BINARY, bin({0}));
    PPSettings s(SettingsTypeDesktop, provider_);
    EXPECT_EQ(s.getSettingsProfile(), u"Print (deployed)");
    EXPECT_EQ(stored(kDesktop, u"Settings profile"), textValue(u"Print (deployed)"));
    auto p = storedProfile(u"Print (deployed)");
    ASSERT_NE(p, nullptr);
    for (const auto* o : {&p->getPPTOfficeSettings(), &p->getWordOfficeSettings(), &p->getExcelOfficeSettings()}) {
        EXPECT_FALSE(o->flattenEmbeddedObjects);
        // Cropping was not deployed, so its default survives next to the deployed flatten value.
        EXPECT_TRUE(o->deleteCroppedAreas);
    }
    EXPECT_EQ(p->getWordImageSettings().screenWidth, 1024);
    EXPECT_EQ(p->getExcelImageSettings().screenHeight, 768);
    // The deployed size was for Office only; the PDF width is still the default.
    EXPECT_EQ(p->getPDFImageSettings().screenWidth, 1280);
    EXPECT_FALSE(p->getPDFImageSettings().allowJPEGConversion);
    // Metadata was deployed as not preserved, which the profile stores as removal switched on.
    EXPECT_TRUE(p->getJPEGRemoveEXIF());
    EXPECT_EQ(p->getVerMajor(), 2);
}

TEST_F(FirstUseTest, MachineProfileNameAloneChangesNothing) {
    user(kV8Desktop, u"Settings profile", REG_SZ, sz(u"Old"));
    machine(kDesktop, u"Settings profile", REG_SZ, sz(u"Print"));
    PPSettings s(SettingsTypeDesktop, provider_);
    // A machine profile name is not a picture value. Without such a value no profile is made, and
    // the name from version 8 stays in force.
    EXPECT_EQ(s.getSettingsProfile(), u"Old");
    EXPECT_EQ(provider_->listProfileNames(), (std::vector<std::u16string>{u"Default"}));
}

TEST_F(FirstUseTest, AProfileThatCannotBeWrittenIsNotNamed) {
    machine(kDesktop, u"Enable cropping", REG_BINARY, bin({0}));
    // A folder in the way of the profile's file: the save fails.
    std::filesystem::create_directories(profilesFolder(9) / "Deployed Profile.qvprofile" / "x");
    PPSettings s(SettingsTypeDesktop, provider_);
    // The failed write makes createDeployedProfile return false, so neither the object nor the
    // stored value may carry the deployed name.
    EXPECT_EQ(s.getSettingsProfile(), u"");
    EXPECT_EQ(stored(kDesktop, u"Settings profile"), textValue(u""));
}
