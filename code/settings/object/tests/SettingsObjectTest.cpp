/*
 * Tests the settings object itself: its defaults, what a save writes to which key, how machine
 * values mix with the user's, and how failed saves are reported. Most tests pass no provider,
 * which keeps the first use out of the way, so only save() writes. They usually save with one
 * object and read with a second one, because a new object shows what really reached the hive. File
 * contexts share the base key for some values, while e-mail contexts keep theirs in their own key.
 */
#include <gtest/gtest.h>

#include <cerrno>

#include <sys/wait.h>
#include <unistd.h>

#include "RegistryFixture.h"
#include "platform/os/FaultInjection.h"
#include "settings/constants/DefaultModifiers.h"
#include "settings/object/PPSettings.h"
#include "settings/profiles/ProfileProvider.h"
#include "settings/profiles/TRMDefaultProfileName.h"
#include "settings/profiles/TRMProfileLoaderJSON.h"

using registry::REG_BINARY;
using registry::REG_DWORD;
using registry::REG_SZ;

class SettingsObjectTest : public RegistryFixture {
protected:
    std::shared_ptr<IProfileProvider> provider() {
        // Each call loads a new provider, so no profile state passes from one use to the next.
        auto p = std::make_shared<ProfileProvider>(std::make_shared<TRMProfileLoaderJSON>());
        p->reload(TRMDefaultProfileName());
        return p;
    }
};

TEST_F(SettingsObjectTest, DefaultsPerSettingsType) {
    struct Case {
        int type;
        int minimumSize;
        int outputMode;
    };
    // Each case holds the type number, the minimum size and the output mode. Only type 0 starts
    // with mode 1, and only types 2 and 7 start with a minimum size of 200.
    for (const Case c : {Case{0, 0, 1}, Case{1, 0, 0}, Case{2, 200, 0}, Case{3, 0, 0}, Case{4, 0, 0}, Case{7, 200, 0}}) {
        PPSettings s(static_cast<SettingsType>(c.type), nullptr);
        EXPECT_EQ(s.getOptimizeMinimumSize(), static_cast<unsigned>(c.minimumSize)) << c.type;
        EXPECT_EQ(s.getOutputFinalizationMode(), c.outputMode) << c.type;
    }
    PPSettings s(SettingsTypeOutlook, nullptr);
    EXPECT_EQ(s.getModifier(), u" (Trimora Copy)");
    EXPECT_EQ(s.getModifierBackup(), u" (Trimora Backup)");
    EXPECT_EQ(s.getCustomZipFileExt(), u".piz");
    EXPECT_EQ(s.getMinEmailSize(), 50);
    EXPECT_EQ(s.getMinZippedEmailSize(), 1000);
    EXPECT_EQ(s.getMinZippedEmailReduction(), 10);
    EXPECT_TRUE(s.getAskFlattenEO() && s.getAskZipAttachments() && s.getOptimizationStatus() && s.getOriginalDatetime());
    EXPECT_FALSE(s.getEnableZip() || s.getReoptimizeOptimizedFiles() || s.getSingleFolder() || s.getEnableLogging());
    EXPECT_EQ(s.getSettingsProfile(), u"");
    EXPECT_TRUE(s.getFolderMRUList()->getFolders().empty());
    EXPECT_FALSE(std::filesystem::exists(userHive()));  // without a provider nothing is written
}

TEST_F(SettingsObjectTest, NewDefaultModifiersReachNewObjects) {
    // The default modifiers are shared by the whole process and are picked up when an object is
    // built. They are put back right after that, so later tests see the usual texts; s must keep
    // the ones it started with.
    setDefaultModifiers(u" (Kopie)", u" (Sicherung)");
    PPSettings s(SettingsTypeDesktop, nullptr);
    setDefaultModifiers(u" (Trimora Copy)", u" (Trimora Backup)");
    EXPECT_EQ(s.getModifier(), u" (Kopie)");
    EXPECT_EQ(s.getModifierBackup(), u" (Sicherung)");
}

TEST_F(SettingsObjectTest, FirstUseWithAProviderCreatesTheContextWithItsDefaults) {
    { PPSettings s(SettingsTypeDesktop, provider()); }
    // No save is called here, so these values were written when the object was created. The mode
    // belongs to the context key, the modifier and the folder list to the root key.
    EXPECT_EQ(stored(kDesktop, u"Output finalization mode"), dwordValue(1));
    EXPECT_EQ(stored(kRoot, u"Modifier"), textValue(u" (Trimora Copy)"));
    EXPECT_EQ(stored(kRoot, u"Folder MRU list"), listValue({}));
    EXPECT_EQ(stored(kDesktop, u"Settings profile"), textValue(u""));
    // Never written: set by administrators or by hand.
    for (const char16_t* name : {u"Enable logging", u"Attachment optimization", u"Disable enhanced Outlook integration",
                                 u"Suppress profile prompt", u"Optimize Zip"})
        EXPECT_FALSE(stored(kDesktop, name)) << std::string(name, name + 5);
}

TEST_F(SettingsObjectTest, FileContextsRoundTripAndShareTheBaseKey) {
    // Both context keys exist but hold no values, so whatever is read later was put there by
    // save().
    userKey(kDesktop);
    userKey(kShell);
    {
        PPSettings shell(SettingsTypeShell, nullptr);
        // Nearly all values below differ from the defaults, so one that was not saved or not read
        // back would be noticed.
        shell.setModifier(u" (small)");
        shell.setModifierBackup(u" (old)");
        shell.setModifierAfter(false);
        shell.setModifierAfterBackup(false);
        shell.setOriginalDatetime(false);
        shell.setKeepOriginalFilenames(false);
        shell.setOutputFinalizationMode(2);
        shell.setSingleFolder(true);
        shell.setBatchDirectory(u"/out");
        shell.setSuppressReplaceWarning(true);
        shell.setSuppressProfilePrompt(true);
        shell.setSettingsProfile(u"Print");
        shell.getFolderMRUList()->add(u"/a");
        shell.getFolderMRUList()->add(u"/b");
        shell.save();
    }
    PPSettings shell(SettingsTypeShell, nullptr);
    EXPECT_EQ(shell.getModifierBackup(), u" (old)");
    EXPECT_FALSE(shell.getModifierAfter() || shell.getModifierAfterBackup() || shell.getOriginalDatetime() ||
                 shell.getKeepOriginalFilenames());
    EXPECT_EQ(shell.getOutputFinalizationMode(), 2);
    EXPECT_EQ(shell.getBatchDirectory(), u"/out");
    EXPECT_EQ(shell.getSingleFolderPath(), u"");  // mode 2 has no single folder
    EXPECT_TRUE(shell.getSuppressReplaceWarning() && shell.getSuppressProfilePrompt());
    EXPECT_EQ(shell.getSettingsProfile(), u"Print");
    // The folder added last comes first.
    EXPECT_EQ(shell.getFolderMRUList()->getFolders(), (std::vector<std::u16string>{u"/b", u"/a"}));

    PPSettings desktop(SettingsTypeDesktop, nullptr);
    EXPECT_EQ(desktop.getModifier(), u" (small)");  // the base key is shared
    EXPECT_EQ(desktop.getFolderMRUList()->getFolders().size(), 2u);
    // The shell saved mode 2, yet the desktop still has its default 1.
    EXPECT_EQ(desktop.getOutputFinalizationMode(), 1);  // the context key is not
    EXPECT_EQ(desktop.getSettingsProfile(), u"");
    EXPECT_FALSE(desktop.getSuppressProfilePrompt());
    desktop.setSuppressProfilePrompt(true);
    desktop.setOutputFinalizationMode(0);
    desktop.setSingleFolder(true);
    desktop.setBatchDirectory(u"/desktop out");
    desktop.save();
    // The desktop object held true when it was saved, but this value is written for the shell
    // context only.
    EXPECT_FALSE(stored(kDesktop, u"Suppress profile prompt"));
    // With mode 0, the single folder switch on and a directory set, the path is that directory.
    // The same switch and a directory gave an empty path in mode 2 above.
    EXPECT_EQ(PPSettings(SettingsTypeDesktop, nullptr).getSingleFolderPath(), u"/desktop out");
}

TEST_F(SettingsObjectTest, EmailContextsRoundTrip) {
    userKey(kOutlook);
    userKey(kNotes);
    {
        // Written through the enhanced integration type and read back below through the plain
        // Outlook type, which shows that both use one key.
        PPSettings outlook(SettingsTypeOutlookEnhancedIntegration, nullptr);
        outlook.setAskFlattenEO(false);
        outlook.setAskZipAttachments(false);
        outlook.setEnableZip(true);
        outlook.setUseCustomZipFileExt(true);
        outlook.setMinZippedEmailSize(2000);
        outlook.setMinZippedEmailReduction(25);
        outlook.setCustomZipFileExt(u".small");
        outlook.setOptimizeMinimumSize(12);
        outlook.setReoptimizeOptimizedFiles(true);
        outlook.setMinEmailSize(70);
        outlook.setOptimizationStatus(false);
        outlook.setOptimizePowerPoint(false);
        outlook.setOptimizeTIFF(false);
        outlook.setModifier(u"not an e-mail value");
        outlook.save();
        PPSettings notes(SettingsTypeNotes, nullptr);
        notes.setOptimizeZip(false);
        notes.setEnableZip(true);  // not a Notes value
        notes.save();
    }
    PPSettings outlook(SettingsTypeOutlook, nullptr);  // type 3 shares the Outlook key
    EXPECT_FALSE(outlook.getAskFlattenEO() || outlook.getAskZipAttachments() || outlook.getOptimizationStatus() ||
                 outlook.getOptimizePowerPoint() || outlook.getOptimizeTIFF());
    EXPECT_TRUE(outlook.getEnableZip() && outlook.getUseCustomZipFileExt() && outlook.getReoptimizeOptimizedFiles() &&
                outlook.getOptimizeWord());
    EXPECT_EQ(outlook.getMinZippedEmailSize(), 2000);
    EXPECT_EQ(outlook.getMinZippedEmailReduction(), 25);
    EXPECT_EQ(outlook.getCustomZipFileExt(), u".small");
    EXPECT_EQ(outlook.getOptimizeMinimumSize(), 12u);
    EXPECT_EQ(outlook.getMinEmailSize(), 70);
    // An e-mail context does not save the modifier, so the base key of the file contexts is left
    // alone.
    EXPECT_FALSE(stored(kRoot, u"Modifier"));
    PPSettings notes(SettingsTypeNotes, nullptr);
    EXPECT_FALSE(notes.getOptimizeZip());
    // Outlook saved 12, but Notes has its own key and keeps its default of 200.
    EXPECT_EQ(notes.getOptimizeMinimumSize(), 200u);
    EXPECT_FALSE(stored(kNotes, u"Enable zip"));
}

TEST_F(SettingsObjectTest, MachineValuesFillWhatTheUserLacks) {
    // The user's key exists without values, so each value is looked up on its own: a missing one
    // may come from the machine even though the key is there.
    userKey(kDesktop);
    machine(kDesktop, u"Output finalization mode", REG_DWORD, dw(2));
    machine(kDesktop, u"Attachment optimization", REG_DWORD, dw(2));
    machine(kOutlook, u"Disable enhanced Outlook integration", REG_BINARY, bin({1}));
    machine(kDesktop, u"Modifier", REG_SZ, sz(u"machine modifier is never read"));
    // The user's 0 contradicts the machine's 1, so the check at the end shows which of them
    // counts.
    user(kOutlook, u"Disable enhanced Outlook integration", REG_BINARY, bin({0}));
    {
        PPSettings desktop(SettingsTypeDesktop, nullptr);
        EXPECT_EQ(desktop.getOutputFinalizationMode(), 2);
        EXPECT_EQ(desktop.getAttachmentOptimization(), 2);
        EXPECT_EQ(desktop.getModifier(), u" (Trimora Copy)");
        desktop.save();
    }
    // The save turns the machine's value into a user value: the 2 was never set through a setter,
    // yet it is now stored for the user.
    EXPECT_EQ(stored(kDesktop, u"Output finalization mode"), dwordValue(2));
    PPSettings outlook(SettingsTypeOutlook, nullptr);
    EXPECT_TRUE(outlook.getDisableEnhancedOutlookIntegration());  // machine only
}

// Both processes write the same hive file, each a different context. If a save wrote back an
// outdated copy of the whole file, it would drop the value of the other process.
TEST_F(SettingsObjectTest, TwoProcessesSavingAtOnceBothKeepTheirValues) {
    userKey(kDesktop);
    userKey(kOutlook);
    pid_t children[2];
    for (int c = 0; c < 2; ++c) {
        children[c] = ::fork();
        ASSERT_GE(children[c], 0);
        // The child must never return into the test framework, so this branch ends with _exit,
        // which also skips the exit handlers inherited from the parent.
        if (children[c] == 0) {
            for (int round = 0; round < 15; ++round) {
                if (c == 0) {
                    // A new object in each round repeats the whole cycle of reading, changing and
                    // saving, which gives the two processes many chances to overlap.
                    PPSettings desktop(SettingsTypeDesktop, nullptr);
                    desktop.setBatchDirectory(u"/from the desktop");
                    desktop.save();
                } else {
                    PPSettings outlook(SettingsTypeOutlook, nullptr);
                    outlook.setMinEmailSize(77);
                    outlook.save();
                }
            }
            ::_exit(0);
        }
    }
    for (pid_t child : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // A crashed or failed child would otherwise go unnoticed, since its values may already
        // have been saved in an earlier round.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    EXPECT_EQ(PPSettings(SettingsTypeDesktop, nullptr).getBatchDirectory(), u"/from the desktop");
    EXPECT_EQ(PPSettings(SettingsTypeOutlook, nullptr).getMinEmailSize(), 77);
}

// A save that loses values says why; the next save that stores everything says nothing. The
// damaged settings file is left as it is.
TEST_F(SettingsObjectTest, ASaveThatFailsKeepsTheReason) {
    // One object is used throughout, because lastSaveError belongs to the object and must change
    // with each of its saves.
    PPSettings settings(SettingsTypeDesktop, nullptr);
    settings.setModifier(u"-kept");
    settings.save();
    ASSERT_EQ(settings.lastSaveError(), os::ERROR_SUCCESS_);
    const struct {
        const char* what;
        os::FaultPoint point;
        int err;
        // Each row names the file step that fails, the errno it fails with and the error the
        // object must report. EACCES and EROFS both end up as access denied.
        os::Win32Error expected;
    } faults[] = {
        {"disk full", os::FaultPoint::Write, ENOSPC, os::ERROR_DISK_FULL},
        {"folder not writable", os::FaultPoint::OpenFile, EACCES, os::ERROR_ACCESS_DENIED},
        {"rename refused", os::FaultPoint::Rename, EROFS, os::ERROR_ACCESS_DENIED},
    };
    for (const auto& f : faults) {
        os::injectFault(f.point, f.err, 1000);
        settings.setModifier(u"-lost");
        settings.save();
        // Faults are cleared before the checks, so that reading the hive and the repeated save
        // below run undisturbed.
        os::clearFaults();
        EXPECT_EQ(settings.lastSaveError(), f.expected) << f.what;
        // A new object reads the hive file: the failed save must leave the earlier value there,
        // not a partly written file.
        EXPECT_EQ(PPSettings(SettingsTypeDesktop, nullptr).getModifier(), u"-kept") << f.what;
        // Sets the object back to the value in the hive, so the next fault starts from the same
        // state, and shows that a successful save clears the error.
        settings.setModifier(u"-kept");
        settings.save();
        EXPECT_EQ(settings.lastSaveError(), os::ERROR_SUCCESS_) << f.what;
    }
    // Replaces the hive with text that cannot be parsed. The save must report a damaged database
    // and must not overwrite the file with a new one.
    trmtest::writeFile(userHive(), "not a settings file");
    settings.save();
    EXPECT_EQ(settings.lastSaveError(), registry::ERROR_BADDB);
    EXPECT_EQ(trmtest::readFile(userHive()), "not a settings file");
}
