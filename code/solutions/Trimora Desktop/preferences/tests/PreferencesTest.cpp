// The preferences' controller and name-text rules against registry hives in a temporary folder.
#include <gtest/gtest.h>

#include <cerrno>

#include "platform/os/FaultInjection.h"
#include "platform/registry/Hive.h"
#include "preferences/NameTextRules.h"
#include "preferences/PreferencesController.h"
#include "services/fakes/FakeDesktopServices.h"
#include "settings/object/tests/RegistryFixture.h"
#include "settingsnotice/SettingsSaveNotice.h"
#include "strings/DesktopStringResources.h"
#include "utils/TextConversion.h"

namespace {

using NameRow = IPreferencesView::NameRow;

// Pins what filterNameText does to a text and its cursor. Forbidden characters are taken out and
// reported through refusedCharacters, and the cursor moves back by one for each that stood before
// it: 19 characters with nine forbidden ones leave ten, so cursor 19 becomes 10. Cutting to 40
// characters is not reported as refused.
TEST(NameTextRules, ForbiddenCharactersGoAndTheTextKeepsFortyCharacters) {
    const struct {
        const char* what;
        std::u16string text;
        std::size_t cursor;
        std::u16string expected;
        std::size_t expectedCursor;
        bool refused;
    } cases[] = {
        {"typed colon", u"Copy:", 5, u"Copy", 4, true},
        {"every forbidden character", u"a\"b*c/d:e<f>g?h\\i|j", 19, u"abcdefghij", 10, true},
        {"blank and dash are fine", u" - Copy_1", 9, u" - Copy_1", 9, false},
        {"41st character typed at the end", std::u16string(41, u'x'), 41, std::u16string(40, u'x'), 40, false},
    };
    for (const auto& c : cases) {
        const FilteredNameText result = filterNameText(c.text, c.cursor);
        EXPECT_EQ(result.text, c.expected) << c.what;
        EXPECT_EQ(result.cursor, c.expectedCursor) << c.what;
        EXPECT_EQ(result.refusedCharacters, c.refused) << c.what;
    }
    // Pasting 60 characters with a colon into "ab|cd" (cursor after the paste) keeps the first
    // characters of the paste that fit, colons taken out.
    std::u16string pasted;
    // Builds 60 characters with the colon at index 5 and letters elsewhere. The letters run
    // through the alphabet, so a cut at the wrong place gives a different text and not just a
    // different length.
    for (int i = 0; i < 60; ++i)
        pasted += i == 5 ? u':' : static_cast<char16_t>(u'A' + i % 26);
    std::u16string noColon = pasted;
    noColon.erase(5, 1);
    // The cursor is passed as it stands right after the paste, 2 + 60 = 62 in a text of 64
    // characters.
    const FilteredNameText result = filterNameText(u"ab" + pasted + u"cd", 2 + pasted.size());
    // Without the colon 63 characters remain, 23 too many. They are dropped from the end of the
    // paste, right before the cursor, and the "cd" behind it stays: 40 - 2 - 2 leaves room for 36
    // pasted characters.
    EXPECT_EQ(result.text, u"ab" + noColon.substr(0, 36) + u"cd");
    // The cursor ends behind the last pasted character that was kept, 2 + 36.
    EXPECT_EQ(result.cursor, 38u);
}

// A separator is the run of blanks, dashes or underscores on the side that touches the file name.
// It moves as a whole, so "Copy - " turns into " - Copy", and a text without one, or with it
// already on the right side, comes back unchanged.
TEST(NameTextRules, SeparatorFollowsTheSide) {
    const struct {
        std::u16string text;
        bool after;
        std::u16string expected;
    } cases[] = {
        {u" (Trimora Copy)", false, u"(Trimora Copy) "}, {u"(Trimora Copy) ", true, u" (Trimora Copy)"},
        {u"Copy - ", true, u" - Copy"},                 {u" - Copy", false, u"Copy - "},
        {u"_Copy", false, u"Copy_"},                    {u"Copy-", true, u"-Copy"},
        {u"Copy", true, u"Copy"},                       {u" Copy", true, u" Copy"},  // already on its side
    };
    for (const auto& c : cases)
        EXPECT_EQ(moveNameTextSeparator(c.text, c.after), c.expected) << std::string(c.text.begin(), c.text.end());
    // The example sets the text directly against "File", in front of the extension when it goes
    // after the name, and adds no separator of its own.
    EXPECT_EQ(nameTextExample(u" (Trimora Copy)", true), u"Example: File (Trimora Copy).ppt");
    EXPECT_EQ(nameTextExample(u"Backup_", false), u"Example: Backup_File.ppt");
}

// Stands in for the dialog by keeping each control's state in a public field. Writing a field or
// calling a setter sends no event, so a test that plays the user must call the controller's
// handler itself afterwards. The row enumerators serve as indexes into the two-element arrays.
struct RecordingPreferencesView : IPreferencesView {
    std::u16string getNameText(NameRow row) const override { return text[row]; }
    void setNameText(NameRow row, const std::u16string& t) override { text[row] = t; }
    bool getNameAfter(NameRow row) const override { return after[row]; }
    void setNameAfter(NameRow row, bool a) override { after[row] = a; }
    void setExample(NameRow row, const std::u16string& t) override { example[row] = t; }
    bool getCurrentDateTime() const override { return currentDateTime; }
    void setCurrentDateTime(bool on) override { currentDateTime = on; }
    bool getKeepOriginalFilenames() const override { return keepNames; }
    void setKeepOriginalFilenames(bool on) override { keepNames = on; }
    bool getSuppressReplaceWarning() const override { return suppressWarning; }
    void setSuppressReplaceWarning(bool on) override { suppressWarning = on; }
    bool getAlwaysUseWithExplorer() const override { return always; }
    void setAlwaysUseWithExplorer(bool on) override { always = on; }
    void enableExplorerRows(bool on) override { explorerRows = on; }
    void enableOK(bool on) override { okEnabled = on; }

    std::u16string text[2], example[2];
    bool after[2] = {false, false};
    bool currentDateTime = false, keepNames = false, suppressWarning = false, always = false;
    // These start opposite to what the first dialog test finally expects: okEnabled must be turned
    // on by initialize(), and explorerRows must be turned off by the click handler.
    bool explorerRows = true, okEnabled = false;
};

class Preferences : public RegistryFixture {};

// Covers the way from stored settings to dialog fields, then the handlers that follow an edit. The
// values are written through separate settings objects that are gone before the dialog's own are
// made, so what the view shows has been through the registry hive.
TEST_F(Preferences, DialogShowsTheStoredValues) {
    {
        // The name texts and the file flags are shared by both contexts: the current one is
        // saved last, as the dialog's caller does.
        PPSettings desktop(SettingsTypeDesktop, nullptr), shell(SettingsTypeShell, nullptr);
        // The suppressed profile prompt of the Explorer context is what the dialog shows as
        // "always use with Explorer".
        shell.setSuppressProfilePrompt(true);
        shell.save();
        desktop.setModifier(u"_small");
        desktop.setModifierAfter(false);
        // Stored with the opposite sense of the check box: false here must show up as
        // currentDateTime being true.
        desktop.setOriginalDatetime(false);
        desktop.save();
    }
    PPSettings current(SettingsTypeDesktop, nullptr), explorer(SettingsTypeShell, nullptr);
    RecordingPreferencesView view;
    PreferencesController controller(current, explorer, view);
    controller.initialize();
    EXPECT_EQ(view.text[NameRow::CopyRow], u"_small");
    EXPECT_FALSE(view.after[NameRow::CopyRow]);
    EXPECT_EQ(view.example[NameRow::CopyRow], u"Example: _smallFile.ppt");
    EXPECT_EQ(view.text[NameRow::BackupRow], u" (Trimora Backup)");  // the default
    EXPECT_TRUE(view.after[NameRow::BackupRow]);
    EXPECT_TRUE(view.currentDateTime);  // ticked: outputs do not keep the original's time
    EXPECT_TRUE(view.always);
    EXPECT_TRUE(view.explorerRows);
    EXPECT_TRUE(view.okEnabled);

    // Clearing a text disables OK, one character enables it again.
    view.text[NameRow::BackupRow].clear();
    // The controller reads the text back from the view, so the field has to be changed before this
    // call.
    controller.nameTextChanged(NameRow::BackupRow);
    EXPECT_FALSE(view.okEnabled);
    EXPECT_EQ(view.example[NameRow::BackupRow], u"Example: File.ppt");
    view.text[NameRow::BackupRow] = u"b";
    controller.nameTextChanged(NameRow::BackupRow);
    EXPECT_TRUE(view.okEnabled);

    view.always = false;
    // The handler takes the new state from the view as well. With "always" off, the Explorer rows
    // are disabled.
    controller.alwaysUseWithExplorerClicked();
    EXPECT_FALSE(view.explorerRows);
}

// Starts from the default copy text, which goes after the name and has its blank in front.
TEST_F(Preferences, PositionChangeMovesTheSeparatorAndTheExample) {
    PPSettings current(SettingsTypeDesktop, nullptr), explorer(SettingsTypeShell, nullptr);
    RecordingPreferencesView view;
    PreferencesController controller(current, explorer, view);
    controller.initialize();
    // The new side is set in the view first, since namePositionChanged() asks the view where the
    // text goes now.
    view.after[NameRow::CopyRow] = false;
    controller.namePositionChanged(NameRow::CopyRow);
    EXPECT_EQ(view.text[NameRow::CopyRow], u"(Trimora Copy) ");
    EXPECT_EQ(view.example[NameRow::CopyRow], u"Example: (Trimora Copy) File.ppt");
    view.after[NameRow::CopyRow] = true;
    controller.namePositionChanged(NameRow::CopyRow);
    // Going there and back gives exactly the first text again, so switching sides repeatedly
    // neither gathers nor loses blanks.
    EXPECT_EQ(view.text[NameRow::CopyRow], u" (Trimora Copy)");
}

// Follows the values from the dialog through ok() and the caller's two saves into freshly made
// settings objects, once with "always" off and once with it on.
TEST_F(Preferences, OkStoresTheDialogIntoBothContexts) {
    {
        PPSettings shell(SettingsTypeShell, nullptr);
        shell.setSingleFolder(true);
        shell.setBatchDirectory(u"/data/out");
        shell.save();
    }
    // The stored values carry over from one pass to the next, so the order counts: the false pass
    // must still find the single folder on, and the true pass then turns it off.
    for (bool always : {false, true}) {
        PPSettings current(SettingsTypeDesktop, nullptr), explorer(SettingsTypeShell, nullptr);
        RecordingPreferencesView view;
        PreferencesController controller(current, explorer, view);
        controller.initialize();
        view.text[NameRow::CopyRow] = u"-opt";
        view.after[NameRow::CopyRow] = true;
        view.text[NameRow::BackupRow] = u"old_";
        view.after[NameRow::BackupRow] = false;
        view.currentDateTime = true;
        view.keepNames = false;
        view.suppressWarning = true;
        view.always = always;
        controller.ok();
        // The name texts are stored by the dialog itself, the rest by its caller.
        PPSettings stored(SettingsTypeDesktop, nullptr);
        // Neither save() below has run yet, so these four values can only have been written by
        // ok().
        EXPECT_EQ(stored.getModifier(), u"-opt");
        EXPECT_TRUE(stored.getModifierAfter());
        EXPECT_EQ(stored.getModifierBackup(), u"old_");
        EXPECT_FALSE(stored.getModifierAfterBackup());
        // The current context goes last because both contexts share the name texts and file flags,
        // and the later save decides what is stored for them.
        explorer.save();
        current.save();

        PPSettings desktop(SettingsTypeDesktop, nullptr), shell(SettingsTypeShell, nullptr);
        // The ticked currentDateTime arrives as its opposite, an original date that is not kept.
        EXPECT_FALSE(desktop.getOriginalDatetime());
        EXPECT_FALSE(desktop.getKeepOriginalFilenames());
        EXPECT_TRUE(desktop.getSuppressReplaceWarning());
        EXPECT_EQ(shell.getSuppressProfilePrompt(), always);
        // Only "always" turns the Explorer context's single folder off.
        EXPECT_EQ(shell.getSingleFolder(), !always) << always;
        // The output folder has no part in this dialog and must come through both passes
        // untouched.
        EXPECT_EQ(shell.getBatchDirectory(), u"/data/out");
    }
}

// OK with settings that cannot be written: the first failing save of a run says so, with the
// reason; later ones in the same run say nothing, and the damaged settings file stays as it is.
TEST_F(Preferences, OkThatCannotSaveIsToldOncePerRun) {
    setStringResources(std::make_shared<DesktopStringResources>());
    // The notice names the settings file, so the expected texts are put together with the path of
    // the temporary hive.
    const std::u16string hive = registry::Hive::path(registry::RootKey::CurrentUser);
    const std::u16string notSaved = u"Your settings could not be saved in the settings file " + hive;
    const struct {
        const char* what;
        os::FaultPoint point;
        int err;  // 0: the settings file is replaced by one that is not a settings file
        std::u16string told;
    } cases[] = {
        {"disk full", os::FaultPoint::Write, ENOSPC, notSaved + u" (the disk is full). Changes to your settings are not kept."},
        {"folder not writable", os::FaultPoint::OpenFile, EACCES, notSaved + u" (access denied)."},
        {"damaged meanwhile", os::FaultPoint::Write, 0,
         u"Your settings cannot be saved: the settings file " + hive + u" cannot be read (it is damaged)."},
    };
    for (const auto& c : cases) {
        FakeDesktopServices services;
        // Starts a new run for each case. Without it the notice told in the first case would keep
        // the later ones silent.
        SettingsSaveNotice::beginRun(false);
        PPSettings current(SettingsTypeDesktop, nullptr), explorer(SettingsTypeShell, nullptr);
        // This save happens while the file can still be written. It must not raise a notice, as
        // exactly one is expected after ok().
        SettingsSaveNotice::save(current);
        RecordingPreferencesView view;
        PreferencesController controller(current, explorer, view);
        controller.initialize();
        view.text[NameRow::CopyRow] = u"-lost";
        // The trouble begins only after the settings were loaded and the dialog was filled, so
        // ok() is the first to meet it.
        if (c.err)
            os::injectFault(c.point, c.err, 1000);
        else
            trmtest::writeFile(userHive(), "{\"values\": [");
        controller.ok();
        // An ASSERT, because the next line reads the first element and must not run on an empty
        // list.
        ASSERT_EQ(services.taskDialogs->shown.size(), 1u) << c.what;
        const TaskDialogContent& shown = services.taskDialogs->shown[0];
        EXPECT_NE(shown.content.find(c.told), std::u16string::npos) << c.what << "\n" << qvutils::toUTF8(shown.content);
        EXPECT_EQ(shown.icon, TaskDialogIconWarning) << c.what;

        // Three more failing saves, through the controller and directly for both contexts, must
        // add nothing to the one notice already shown.
        controller.ok();
        SettingsSaveNotice::save(explorer);
        SettingsSaveNotice::save(current);
        EXPECT_EQ(services.taskDialogs->shown.size(), 1u) << c.what << ": told once";
        // Faults are cleared before the settings are read again, so they reach neither the checks
        // below nor the next case.
        os::clearFaults();
        if (!c.err) {
            // The broken text must still be there character for character: a failed save may not
            // replace a file it could not read.
            EXPECT_EQ(trmtest::readFile(userHive()), "{\"values\": [");
            std::filesystem::remove(userHive());
        }
        // A new settings object shows what is really stored. The text typed into the dialog must
        // not have got there in any of the cases.
        EXPECT_NE(PPSettings(SettingsTypeDesktop, nullptr).getModifier(), u"-lost") << c.what;
    }
}

} // namespace
