// The profile editor, the profile manager, the preferences and the profile chooser as windows,
// over profile files and registry hives in a temporary folder.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QTextEdit>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QHelpEvent>
#include <QSpinBox>
#include <QToolTip>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include "HelpPages.h"
#include "QtTaskDialogs.h"
#include "WidgetTestSupport.h"
#include "modal/OpenModalWindows.h"
#include "services/fakes/FakeDesktopServices.h"
#include "settings/constants/StringResources.h"
#include "settings/profiles/ProfileProvider.h"
#include "settings/profiles/TRMDefaultProfileName.h"
#include "settings/profiles/TRMProfileLoaderJSON.h"
#include "settings/profiles/TRMUserSettingsProfile.h"
#include "settings/profiles/tests/UserFolders.h"
#include "strings/DesktopStringIds.h"
#include "ui/CDCStringRectFit.h"
#include "ui/chooser/CChooseProfileDlg.h"
#include "ui/preferences/PreferencesDialog.h"
#include "ui/profiles/CTRMSettingsProfileManagerDlg.h"
#include "ui/profiles/PageSettingsJPEG.h"
#include "ui/profiles/PageSettingsOffice.h"
#include "ui/profiles/PageSettingsPDF.h"
#include "ui/profiles/TRMSettingsProfileSheet.h"

namespace {

using NameRow = IPreferencesView::NameRow;

// The base class prepares the user folders, and each test gets a provider of its own that has
// loaded the default profile. The fake services record the messages, file dialogs and help calls
// that the windows ask for.
class ProfileWindows : public UserFoldersTest {
protected:
    void SetUp() override {
        // The base comes first, as the provider reads from the folders it sets up.
        UserFoldersTest::SetUp();
        provider = std::make_shared<ProfileProvider>(std::make_shared<TRMProfileLoaderJSON>());
        provider->reload(TRMDefaultProfileName());
    }
    // Stores a profile with default settings; the tests need its name to exist, not particular
    // contents.
    void store(const std::u16string& name) { provider->saveProfile(name, std::make_shared<TRMUserSettingsProfile>()); }
    // All texts of a list from top to bottom, so that one comparison checks contents, order and
    // count.
    std::vector<QString> rows(const QComboBox& list) const {
        std::vector<QString> texts;
        for (int i = 0; i < list.count(); ++i)
            texts.push_back(list.itemText(i));
        return texts;
    }

    FakeDesktopServices services;
    std::shared_ptr<ProfileProvider> provider;
};

TEST_F(ProfileWindows, EditorFillsItsPagesRefusesATakenNameAndRemembersItsPage) {
    store(u"Web");
    // A null parent makes the sheet a window of its own. Sheet and controller need each other, so
    // the sheet is made first, passed to the controller and then given that controller before it
    // is shown.
    TRMSettingsProfileSheet sheet(nullptr);
    auto controller = std::make_shared<SettingsProfileSheetController>(&sheet, provider->getDefaultProfile(), u"", provider);
    sheet.setController(controller);
    // The steps are handed over before the window opens, because show blocks until the sheet
    // closes. They run while it is open and have to end by closing it, or show would not return.
    whenModal([&](QWidget& window) {
        EXPECT_EQ(&window, &sheet);
        // The editor reopens on the page last used, so the page is chosen here instead of taken
        // from what an earlier editor left.
        sheet.setActivePage(0);
        screenshot(window, "profile-editor");
        EXPECT_EQ(sheet.windowTitle(), u"New Optimize Profile"_qs);
        EXPECT_TRUE(sheet.nameEdit()->text().isEmpty());
        // A new profile has no name yet, and without one OK is disabled.
        EXPECT_FALSE(sheet.okButton()->isEnabled());
        PageSettingsPDF& pdf = *sheet.pdfPage();
        EXPECT_EQ(pdf.qualityBox()->value(), 7);
        ASSERT_EQ(pdf.sizeList()->count(), 18);
        EXPECT_EQ(pdf.sizeList()->itemText(0), u"3840x2160"_qs);
        EXPECT_EQ(pdf.sizeList()->currentText(), u"1280x800"_qs);
        EXPECT_TRUE(pdf.sizeList()->isEnabled());
        // Twelve steps from 7 would reach 19; the box stops at its upper limit.
        for (int i = 0; i < 12; ++i)
            pdf.qualityBox()->stepUp();
        EXPECT_EQ(pdf.qualityBox()->value(), 9);  // the arrows stop at 9
        // Resizing was on, so this click turns it off. The chosen 1280x800 is kept all the same
        // and is found in the stored settings below, with resizing false.
        pdf.resizeBox()->click();
        EXPECT_FALSE(pdf.sizeList()->isEnabled());

        sheet.setActivePage(2);
        // Both Office pages have this option, but only PowerPoint files have slide masters, so the
        // Word page hides it. isVisibleTo asks up to the sheet, and the page has to be the active
        // one for the answer to be about the option itself.
        EXPECT_FALSE(sheet.wordPage()->optimizeImagesOnSlideMasters->isVisibleTo(&sheet));
        sheet.setActivePage(1);
        EXPECT_TRUE(sheet.pptPage()->optimizeImagesOnSlideMasters->isVisibleTo(&sheet));
        // This stays the active page until OK, which is what the next editor is expected to open
        // on.
        sheet.setActivePage(4);
        screenshot(window, "profile-editor-jpeg");

        // The signal is emitted directly, so the test does not depend on where the link is drawn.
        emit sheet.helpLink()->linkActivated(u"#"_qs);
        sheet.nameEdit()->setText(u"Web"_qs);
        EXPECT_TRUE(sheet.okButton()->isEnabled());
        sheet.okButton()->click();  // taken: the message, and the sheet stays
        EXPECT_TRUE(sheet.isVisible());
        sheet.nameEdit()->setText(u"Print"_qs);
        sheet.okButton()->click();
    });
    // Runs the steps above and returns true for OK; the checks that follow see the state after the
    // sheet has closed.
    ASSERT_TRUE(controller->show(true));
    // One message only, for the taken name; the second OK went through without any.
    ASSERT_EQ(services.taskDialogs->shown.size(), 1u);
    EXPECT_EQ(services.taskDialogs->shown[0].content, loadString(IDS_PROFILE_NAME_IN_USE));
    EXPECT_EQ(services.taskDialogs->shown[0].icon, TaskDialogIconWarning);
    EXPECT_EQ(controller->profileName(), u"Print");
    // Quality 9 from the arrows and the size as it was, with resizing turned off: the pages'
    // values reach the profile through OK.
    EXPECT_EQ(controller->profile()->getPDFImageSettings(), (ImageSettings{9, 1280, 800, false, true}));
    ASSERT_EQ(services.help->calls.size(), 1u);
    EXPECT_TRUE(showsHelpTopic(services.help->calls[0], kHelpTopicOptimizeProfile));
    // A window that has closed must take itself off the list of open modal windows.
    EXPECT_TRUE(OpenModalWindows::list().empty());

    // The next editor opens on the JPEG page, where the user left this one with OK; leaving with
    // Cancel (here: Esc) keeps that.
    for (int run = 0; run < 2; ++run) {
        TRMSettingsProfileSheet next(nullptr);
        auto c = std::make_shared<SettingsProfileSheetController>(&next, provider->getProfile(u"Web"), u"Web", provider);
        next.setController(c);
        whenModal([&](QWidget&) {
            // The second run is what shows that Cancel keeps the page: the first was left on page
            // 0, and this one still opens on 4.
            EXPECT_EQ(next.activeIndex(), 4);
            EXPECT_EQ(next.windowTitle(), u"Edit Optimize Profile"_qs);
            EXPECT_EQ(next.nameEdit()->text(), u"Web"_qs);
            next.setActivePage(0);
            next.reject();
        });
        EXPECT_FALSE(c->show(false));
    }
}

// Ctrl+Tab and Ctrl+PgDn go to the next page, Ctrl+Shift+Tab and Ctrl+PgUp to the previous one,
// round the ends, wherever the focus is in the sheet.
TEST_F(ProfileWindows, EditorChangesPagesWithTheKeysOfEveryTabbedWindow) {
    TRMSettingsProfileSheet sheet(nullptr);
    auto controller = std::make_shared<SettingsProfileSheetController>(&sheet, provider->getDefaultProfile(), u"", provider);
    sheet.setController(controller);
    whenModal([&](QWidget& window) {
        sheet.setActivePage(0);
        QApplication::processEvents();
        // The first keys have to come while the name field has the focus, since a text field could
        // take them for itself.
        ASSERT_TRUE(sheet.nameEdit()->hasFocus());
        // Each press starts from the page the one before led to. With pages 0 to 4 the way is 0,
        // 1, 2, 1, 0, then back round the end to 4, forward to 0 and back to 4, so the order of
        // the entries cannot be changed alone.
        const struct {
            Qt::Key key;
            Qt::KeyboardModifiers modifiers;
            int page;
        } presses[] = {
            {Qt::Key_Tab, Qt::ControlModifier, 1},     {Qt::Key_PageDown, Qt::ControlModifier, 2},
            {Qt::Key_PageUp, Qt::ControlModifier, 1},  {Qt::Key_Tab, Qt::ControlModifier | Qt::ShiftModifier, 0},
            {Qt::Key_Tab, Qt::ControlModifier | Qt::ShiftModifier, 4}, {Qt::Key_PageDown, Qt::ControlModifier, 0},
            {Qt::Key_PageUp, Qt::ControlModifier, 4},
        };
        for (const auto& press : presses) {
            pressKey(window, press.key, press.modifiers);
            EXPECT_EQ(sheet.activeIndex(), press.page) << press.key;
        }
        // From a control on a page too; the page's controls show (its first opening fills them).
        sheet.jpegPage()->qualityBox()->setFocus();
        // The table ended on page 4, so one step forward goes round the end to page 0.
        pressKey(window, Qt::Key_Tab, Qt::ControlModifier);
        EXPECT_EQ(sheet.activeIndex(), 0);
        EXPECT_TRUE(sheet.pdfPage()->isVisible());
        // A page fills its lists when it is first opened, and that has to happen with keys as it
        // does with the mouse.
        EXPECT_EQ(sheet.pdfPage()->sizeList()->count(), 18);
        sheet.reject();
    });
    EXPECT_FALSE(controller->show(true));
}

TEST_F(ProfileWindows, ManagerDuplicatesThroughTheEditorAndDeletes) {
    store(u"Print");
    whenModal([&](QWidget& window) {
        auto& manager = dynamic_cast<CTRMSettingsProfileManagerDlg&>(window);
        screenshot(window, "profile-manager");
        // The built-in default and the stored profile; the default comes first and is selected.
        ASSERT_EQ(manager.list()->count(), 2);
        EXPECT_EQ(manager.list()->item(0)->text(), u"Default"_qs);
        EXPECT_EQ(manager.list()->currentRow(), 0);
        // The default profile can be duplicated but neither edited nor deleted, so both buttons
        // follow the selected row.
        EXPECT_FALSE(manager.editButton()->isEnabled());
        EXPECT_FALSE(manager.deleteButton()->isEnabled());
        manager.list()->setCurrentRow(1);
        EXPECT_TRUE(manager.editButton()->isEnabled());
        EXPECT_TRUE(manager.deleteButton()->isEnabled());

        // The editor opens on top of the manager. Its steps are set just before the click that
        // opens it, and that click returns only when the editor has closed, so the manager's list
        // is up to date on the next line.
        whenModal([](QWidget& editor) {
            auto& sheet = dynamic_cast<TRMSettingsProfileSheet&>(editor);
            EXPECT_EQ(sheet.windowTitle(), u"Edit Optimize Profile"_qs);
            // The copy is offered under a free name made from the old one, so OK can be pressed
            // without typing.
            EXPECT_EQ(sheet.nameEdit()->text(), u"Print (Copy)"_qs);
            screenshot(editor, "profile-editor-copy");
            sheet.okButton()->click();
        });
        manager.duplicateButton()->click();
        ASSERT_EQ(manager.list()->count(), 3);
        EXPECT_EQ(manager.list()->currentItem()->text(), u"Print (Copy)"_qs);

        // The copy is the selected row, so it is the one deleted; afterwards the selection returns
        // to the default.
        manager.deleteButton()->click();
        EXPECT_EQ(manager.list()->count(), 2);
        EXPECT_EQ(manager.list()->currentRow(), 0);
        manager.closeButton()->click();
    });
    runProfileManager(provider, nullptr);
    // Checked on the provider, as the manager's list alone would not show that the profile itself
    // is gone.
    EXPECT_FALSE(provider->profileExists(u"Print (Copy)"));
    EXPECT_TRUE(provider->profileExists(u"Print"));
    EXPECT_TRUE(services.taskDialogs->shown.empty());  // deleting asks nothing
}

// A name longer than the profile store holds is refused with the reason, both as typed and as
// the copy of a long name; shortened with Backspace it is taken and stored.
TEST_F(ProfileWindows, EditorRefusesNamesTheStoreCannotHoldAndSaysWhy) {
    // The limit is found by asking the provider, not written down: names n, nn, nnn and so on are
    // tried and the last one accepted is kept. The bound of 400 ends the loop even if no name is
    // refused.
    std::u16string longest;
    for (std::u16string name = u"n"; provider->canHoldName(name) && name.size() < 400; name += u'n')
        longest = name;
    store(longest);
    const QString reason = QString::fromStdU16String(loadString(IDS_PROFILE_NAME_TOO_LONG));
    whenModal([&](QWidget& window) {
        auto& manager = dynamic_cast<CTRMSettingsProfileManagerDlg&>(window);
        manager.list()->setCurrentRow(1);
        whenModal([&](QWidget& editor) {
            auto& sheet = dynamic_cast<TRMSettingsProfileSheet&>(editor);
            // Everything is selected first, so the 300 typed characters replace the old name
            // instead of being added to it.
            QTest::keyClick(sheet.nameEdit(), Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(sheet.nameEdit(), QString(300, u'x'));
            EXPECT_FALSE(sheet.okButton()->isEnabled());
            // The note gives the reason beside the field, so a disabled OK is explained without a
            // message box.
            EXPECT_TRUE(sheet.nameNote()->isVisible());
            EXPECT_EQ(sheet.nameNote()->text(), reason);
            screenshot(editor, "profile-editor-long-name");
            sheet.reject();
        });
        manager.editButton()->click();

        whenModal([&](QWidget& editor) {
            auto& sheet = dynamic_cast<TRMSettingsProfileSheet&>(editor);
            // The suggested copy name is seven characters longer than the longest one allowed, so
            // it starts out refused.
            EXPECT_EQ(sheet.nameEdit()->text(), QString::fromStdU16String(longest) + u" (Copy)"_qs);
            EXPECT_FALSE(sheet.okButton()->isEnabled());
            EXPECT_TRUE(sheet.nameNote()->isVisible());
            sheet.nameEdit()->setFocus();
            // End puts the cursor behind the last character and drops any selection, so that each
            // Backspace takes away exactly one character.
            QTest::keyClick(sheet.nameEdit(), Qt::Key_End);
            // " (Copy)" and one more: a name the store holds and no other profile has.
            for (int i = 0; i < 8; ++i)
                QTest::keyClick(sheet.nameEdit(), Qt::Key_Backspace);
            EXPECT_TRUE(sheet.okButton()->isEnabled());
            EXPECT_FALSE(sheet.nameNote()->isVisible());
            sheet.okButton()->click();
            // If OK did not close the sheet, its modal loop would go on and the test would hang;
            // closing it here turns that into a failed check.
            if (sheet.isVisible())
                sheet.reject();
        });
        manager.duplicateButton()->click();
        EXPECT_EQ(manager.list()->count(), 3);
        manager.closeButton()->click();
    });
    runProfileManager(provider, nullptr);
    EXPECT_TRUE(services.taskDialogs->shown.empty()); // nothing failed
    // Loads the profiles again, so the count shows what was stored and not what the provider had
    // in memory: the default, the long name and its shortened copy.
    provider->reload(TRMDefaultProfileName());
    EXPECT_EQ(provider->listProfileNames().size(), 3u);
}

TEST_F(ProfileWindows, PreferencesFilterTheNameTextsAndSaveBothContextsOnOK) {
    store(u"Print");
    whenModal([&](QWidget& window) {
        auto& dialog = dynamic_cast<PreferencesDialog&>(window);
        screenshot(window, "preferences");
        QLineEdit& copy = *dialog.nameText(NameRow::CopyRow);
        EXPECT_EQ(copy.text(), u" (Trimora Copy)"_qs);
        // The text goes between the file's name and its extension, and the example follows each
        // change.
        EXPECT_EQ(dialog.example(NameRow::CopyRow)->text(), u"Example: File (Trimora Copy).ppt"_qs);
        // Moves to the end without selecting, so the insertion adds to the text.
        copy.end(false);
        // Only the colon is dropped and the x beside it is kept: the filter removes characters and
        // does not refuse the whole insertion.
        copy.insert(u":x"_qs);  // the colon cannot go in
        EXPECT_EQ(copy.text(), u" (Trimora Copy)x"_qs);

        // A paste of 60 characters with a colon keeps the first 40 that are not colons.
        QLineEdit& backup = *dialog.nameText(NameRow::BackupRow);
        backup.selectAll();
        QString pasted;
        for (int i = 0; i < 60; ++i)
            pasted += i == 3 ? u':' : QChar(u'a' + i % 26);
        backup.insert(pasted);
        // Colons go first and the length is cut afterwards: of 60 characters 59 remain and 40 are
        // kept. Cutting first would leave 39, as the colon is the fourth character.
        EXPECT_EQ(backup.text(), QString(pasted).remove(u':').left(40));

        dialog.namePosition(NameRow::CopyRow)->setCurrentIndex(1);
        // QComboBox sends activated only for a choice by the user, not for setCurrentIndex, so the
        // test sends it itself. The dialog reacts to this signal.
        emit dialog.namePosition(NameRow::CopyRow)->activated(1);
        // When the text moves in front of the name, its leading space moves to its end, so that it
        // still separates the two.
        EXPECT_EQ(copy.text(), u"(Trimora Copy)x "_qs);
        EXPECT_EQ(dialog.example(NameRow::CopyRow)->text(), u"Example: (Trimora Copy)x File.ppt"_qs);

        // An empty text would give the copy the name of the original, so OK is disabled until
        // something is entered.
        copy.clear();
        EXPECT_FALSE(dialog.okButton()->isEnabled());
        copy.insert(u"-small"_qs);
        EXPECT_TRUE(dialog.okButton()->isEnabled());

        // The profile list belongs to the check box below and can be used only while that is
        // checked.
        EXPECT_FALSE(dialog.profileList()->isEnabled());
        // The desktop's file manager, whichever it is, starts those runs.
        EXPECT_EQ(dialog.alwaysUseWithExplorerBox()->text(), u"Always use these settings with the file manager:"_qs);
        dialog.alwaysUseWithExplorerBox()->click();
        EXPECT_TRUE(dialog.profileList()->isEnabled());
        EXPECT_EQ(rows(*dialog.profileList()), (std::vector<QString>{u"Default"_qs, u"Print"_qs}));
        dialog.profileList()->setCurrentIndex(1);
        emit dialog.profileList()->activated(1);
        screenshot(window, "preferences-explorer");
        emit dialog.helpLink()->linkActivated(u"#"_qs);
        window.activateWindow(); // as the shown dialog is on a desktop: F1 is a shortcut of the active window
        QApplication::processEvents();
        pressKey(window, Qt::Key_F1);
        dialog.okButton()->click();
    });
    // Returns after the steps above have closed the dialog, true for OK.
    ASSERT_TRUE(runPreferences(SettingsTypeDesktop, provider, nullptr));
    // New settings objects for both contexts, so the values come from what was stored and not from
    // the dialog.
    PPSettings desktop(SettingsTypeDesktop, nullptr), shell(SettingsTypeShell, nullptr);
    // Stored as typed: a text without a space at its edge gets none added. The position chosen
    // before, in front of the name, is stored with it.
    EXPECT_EQ(desktop.getModifier(), u"-small");
    EXPECT_FALSE(desktop.getModifierAfter());
    EXPECT_EQ(desktop.getModifierBackup().size(), 40u);
    // The check box and the profile are stored for the shell context although the dialog was
    // opened for the desktop one.
    EXPECT_TRUE(shell.getSuppressProfilePrompt());
    EXPECT_EQ(shell.getSettingsProfile(), u"Print");
    ASSERT_EQ(services.help->calls.size(), 2u); // the link and F1
    for (const auto& call : services.help->calls)
        EXPECT_TRUE(showsHelpTopic(call, kHelpTopicPreferences));

    // Cancel (Esc) stores nothing, not even a profile chosen in the list.
    whenModal([](QWidget& window) {
        auto& dialog = dynamic_cast<PreferencesDialog&>(window);
        // A text and a profile are both changed, as they belong to different contexts and Cancel
        // has to leave both alone.
        dialog.nameText(NameRow::CopyRow)->setText(u"-other"_qs);
        dialog.profileList()->setCurrentIndex(0);
        emit dialog.profileList()->activated(0);
        dialog.reject();
    });
    EXPECT_FALSE(runPreferences(SettingsTypeDesktop, provider, nullptr));
    EXPECT_EQ(PPSettings(SettingsTypeDesktop, nullptr).getModifier(), u"-small");
    EXPECT_EQ(PPSettings(SettingsTypeShell, nullptr).getSettingsProfile(), u"Print");

    // Opened in the Explorer context itself, the Explorer choices made in the dialog are kept.
    whenModal([](QWidget& window) {
        auto& dialog = dynamic_cast<PreferencesDialog&>(window);
        // The box opens checked from the choice stored above, so this click clears it.
        dialog.alwaysUseWithExplorerBox()->click();
        dialog.profileList()->setCurrentIndex(0);
        emit dialog.profileList()->activated(0);
        dialog.okButton()->click();
    });
    ASSERT_TRUE(runPreferences(SettingsTypeShell, provider, nullptr));
    EXPECT_FALSE(PPSettings(SettingsTypeShell, nullptr).getSuppressProfilePrompt());
    EXPECT_EQ(PPSettings(SettingsTypeShell, nullptr).getSettingsProfile(), u"");
}

TEST_F(ProfileWindows, ChooserTakesTheProfileAndEndsWithCancelOnEscape) {
    store(u"Print");
    // The chooser works on this object, and the test reads the choice back from it afterwards.
    PPSettings settings(SettingsTypeShell, provider);
    whenModal([&](QWidget& window) {
        auto& chooser = dynamic_cast<CChooseProfileDlg&>(window);
        screenshot(window, "profile-chooser");
        EXPECT_EQ(chooser.windowTitle(), u"Replace original"_qs);
        // Replacing the originals needs no target folder, so the location row is hidden.
        EXPECT_FALSE(chooser.locationList()->isVisible());
        EXPECT_EQ(rows(*chooser.profileList()), (std::vector<QString>{u"Default"_qs, u"Print"_qs}));
        EXPECT_EQ(chooser.profileList()->currentIndex(), 0);
        chooser.profileList()->setCurrentIndex(1);
        emit chooser.profileList()->activated(1);
        chooser.okButton()->click();
    });
    EXPECT_EQ(runProfileChooser(ShellActionReplaceOriginals, settings, provider), kDialogOK);
    EXPECT_EQ(settings.getSettingsProfile(), u"Print");

    // Another action, ended at once: the result has to be Cancel whichever way the chooser was
    // opened.
    whenModal([](QWidget& window) { static_cast<QDialog&>(window).reject(); });
    EXPECT_EQ(runProfileChooser(ShellActionOptimizeZip, settings, provider), kDialogCancel);
}

// Explorer settings whose single folder is gone, made before anything reads them.
struct GoneFolderSettings {
    // Both values are set in the constructor, so in a derived struct they are there before its own
    // members are constructed.
    explicit GoneFolderSettings(const std::shared_ptr<ProfileProvider>& provider) : settings(SettingsTypeShell, provider) {
        settings.setSingleFolder(true);
        settings.setBatchDirectory(u"/nonexistent/out");
    }
    PPSettings settings;
};

// The chooser of "Create optimized copy" over them, with its two lists.
struct CopiesChooser : GoneFolderSettings {
    // The base is initialised first, then the members in the order of their declaration. The
    // controllers take the chooser in their constructors and the chooser gets them only afterwards
    // through setControllers, which closes the circle.
    explicit CopiesChooser(const std::shared_ptr<ProfileProvider>& provider)
        : GoneFolderSettings(provider), chooser(ShellActionOptimizedCopies, settings, nullptr), location(settings, chooser, chooser),
          profiles(settings, provider, chooser.profileListView()) {
        chooser.setControllers(&location, &profiles);
    }
    // Has to stay above the controllers, which refer to it: it is constructed before them and
    // destroyed after them.
    CChooseProfileDlg chooser;
    LocationDropdownController location;
    ProfileDropdownController profiles;
};

TEST_F(ProfileWindows, ChooserOfCopiesShowsTheLocationRowAndRefusesAFolderThatIsGone) {
    CopiesChooser copies(provider);
    PPSettings& settings = copies.settings;
    CChooseProfileDlg& chooser = copies.chooser;
    // One answer for one question: Yes agrees to taking the missing folder off the list.
    services.taskDialogs->answers = {kDialogYes};
    whenModal([&](QWidget& window) {
        screenshot(window, "profile-chooser-copies");
        EXPECT_EQ(chooser.windowTitle(), u"Create optimized copy"_qs);
        EXPECT_EQ(chooser.locationLabel()->text(), u"&Create copy in:"_qs);
        EXPECT_TRUE(chooser.locationList()->isVisible());
        EXPECT_EQ(rows(*chooser.locationList()),
                  (std::vector<QString>{u"Same folder as original"_qs, u"/nonexistent/out"_qs, u"Choose folder..."_qs}));
        // The stored folder is listed and selected even though it does not exist; this is looked
        // into only on OK.
        EXPECT_EQ(chooser.locationList()->currentIndex(), 1);
        chooser.okButton()->click();  // the folder is gone: taken off the list, the chooser stays
        EXPECT_TRUE(chooser.isVisible());
        EXPECT_EQ(rows(*chooser.locationList()), (std::vector<QString>{u"Same folder as original"_qs, u"Choose folder..."_qs}));
        EXPECT_EQ(chooser.locationList()->currentIndex(), 0);
        // The selection has moved to the original's folder, which needs no such check, so this
        // second OK closes the chooser.
        chooser.okButton()->click();
    });
    EXPECT_EQ(chooser.DoModal(), kDialogOK);
    // Removing the folder also turns off the single folder setting, so the next run does not go
    // back to it.
    EXPECT_FALSE(settings.getSingleFolder());
    const TaskDialogContent& question = services.taskDialogs->shown.back();
    // The path stands on a line of its own between two line breaks.
    EXPECT_NE(question.content.find(u"\r\n/nonexistent/out\r\n"), std::u16string::npos);
    EXPECT_EQ(question.icon, TaskDialogIconQuestion);
    // No is the default, so Enter pressed in haste does not remove the folder.
    EXPECT_EQ(question.defaultButton, kDialogNo);

    // The only answer was used up above. A question closed without one counts as No.
    EXPECT_FALSE(chooser.askRemoveMissingFolder(u"/gone"));  // closed without an answer

    services.fileDialogs->answers = {{u"/picked"}};
    // The argument is where the dialog starts and the result is what was picked; the request is
    // for folders, not files.
    EXPECT_EQ(chooser.pickFolder(u"/tmp"), u"/picked");
    ASSERT_EQ(services.fileDialogs->shown.size(), 1u);
    EXPECT_TRUE(services.fileDialogs->shown[0].pickFolders);
    EXPECT_EQ(services.fileDialogs->shown[0].folder, u"/tmp");
}

// A long folder loses its middle to fit the list, as in the main window, and shows whole as the
// list's tooltip.
TEST_F(ProfileWindows, ChooserShortensALongFolderInItsMiddleAndShowsItWholeAsTooltip) {
    CopiesChooser copies(provider);
    std::u16string folder = u"/nonexistent";
    // Twelve levels, a to l, make the path far wider than the list, while its first and last parts
    // stay recognisable.
    for (char16_t level = u'a'; level < u'a' + 12; ++level)
        folder += u"/a folder with a long name " + std::u16string(1, level);
    folder += u"/the end";
    // Replaces the folder set by the constructor. This works because the list is filled when the
    // chooser opens, not when it is made.
    copies.settings.setBatchDirectory(folder);
    whenModal([&](QWidget& window) {
        QComboBox& list = *copies.chooser.locationList();
        const QString shown = list.itemText(1);
        // Both ends are kept because they say the most about where a folder is; the dots stand for
        // the levels left out between them.
        EXPECT_TRUE(shown.startsWith(u"/nonexistent/a folder"_qs)) << shown.toStdString();
        EXPECT_TRUE(shown.endsWith(u"/the end"_qs)) << shown.toStdString();
        EXPECT_TRUE(shown.contains(u"..."_qs));
        EXPECT_LT(list.fontMetrics().horizontalAdvance(shown), list.width());
        const QPoint inside(5, 5);
        // Sent by hand in place of a mouse resting on the list, so no waiting is needed.
        QHelpEvent tip(QEvent::ToolTip, inside, list.mapToGlobal(inside));
        QApplication::sendEvent(&list, &tip);
        EXPECT_EQ(QToolTip::text(), QString::fromStdU16String(folder));
        screenshot(window, "profile-chooser-long-folder");
        static_cast<QDialog&>(window).reject();
    });
    EXPECT_EQ(copies.chooser.DoModal(), kDialogCancel);
}

// The keyboard alone: Enter on the chooser is OK, which asks about the folder that is gone; Enter
// there is No and Escape cancels, and either keeps the folder chosen; Escape ends the chooser.
TEST_F(ProfileWindows, ChooserAndItsMissingFolderQuestionAnswerEnterAndEscape) {
    // The question becomes a real window in place of the recorded answer, as only a window can
    // take keys.
    useQtTaskDialogs();
    CopiesChooser copies(provider);
    PPSettings& settings = copies.settings;
    CChooseProfileDlg& chooser = copies.chooser;
    std::vector<QString> asked;
    whenModal([&](QWidget& window) {
        for (const Qt::Key answer : {Qt::Key_Return, Qt::Key_Escape}) {
            // Set before Enter is pressed on the chooser, since that key opens the question and
            // returns only when it is answered.
            whenModal([&](QWidget& question) {
                if (const QTextEdit* text = findTextView(question, u"does not exist"_qs))
                    asked.push_back(text->toPlainText());
                // Pressed whether or not the text was found, so that the question closes in any
                // case; the count of texts below shows if one was missing.
                pressKey(question, answer);
            });
            pressKey(window, Qt::Key_Return);
            EXPECT_TRUE(chooser.isVisible());
            EXPECT_EQ(chooser.locationList()->currentIndex(), 1);  // still the folder
        }
        pressKey(window, Qt::Key_Escape);
    });
    EXPECT_EQ(chooser.DoModal(), kDialogCancel);
    EXPECT_EQ(asked.size(), 2u);
    // The settings are as they were: neither answer removed the folder, and Escape on the chooser
    // stored nothing.
    EXPECT_TRUE(settings.getSingleFolder());
    EXPECT_EQ(settings.getBatchDirectory(), u"/nonexistent/out");
    EXPECT_EQ(settings.getFolderMRUList()->getFolders(), std::vector<std::u16string>{u"/nonexistent/out"});
}

// The text has to be narrower than the rectangle. If it is 70 wide, the rectangle from 10 to 80 is
// too small and the one from 10 to 81 will do. The left edge of 10 shows that the width counts and
// not the right edge, and the height of 1 that the height is not looked at.
TEST(StringRectFitTest, TextExactlyAsWideAsTheRectangleDoesNotFit) {
    const QFontMetrics metrics(QApplication::font());
    const CDCStringRectFitTest fitTest(metrics);
    const int width = metrics.horizontalAdvance(u"Trimora"_qs);
    EXPECT_FALSE(fitTest.fits(u"Trimora", {10, 0, 10 + width, 1}));
    EXPECT_TRUE(fitTest.fits(u"Trimora", {10, 0, 11 + width, 1}));
}

} // namespace
