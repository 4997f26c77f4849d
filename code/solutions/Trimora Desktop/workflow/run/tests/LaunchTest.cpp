/*
 * Checks how a command line becomes a kind of run, and how the results of the windows become the
 * exit code of the process. Some tests build a workflow and read what it made of its arguments;
 * others call run() or a single step and compare the calls the fake windows recorded. The fakes
 * belong to the fixture and keep their records and answers from one launch to the next, so a test
 * clears the calls before each step it wants to see alone.
 */
#include <gtest/gtest.h>

#include "FakeWorkflowWindows.h"
#include "WorkflowFixture.h"
#include "settings/object/PPSettings.h"
#include "settings/profiles/TRMUserSettingsProfile.h"
#include "utils/TextConversion.h"
#include "workflow/filelist/ListFile.h"
#include "workflow/run/CTRMWorkflow.h"

namespace {

using Texts = std::vector<std::u16string>;

// Both fakes are handed to the workflow without ownership and so have to outlive it; as members of
// the fixture they do.
class LaunchTest : public WorkflowFixture {
protected:
    // The caller gives the whole command line with the program name, "T" or "Trimora" here,
    // because the first word is never read as an argument.
    std::unique_ptr<CTRMWorkflow> launch(const std::u16string& text) {
        return std::make_unique<CTRMWorkflow>(CommandLine(text), windows, &taskbar);
    }
    FakeWorkflowWindows windows;
    FakeTaskbarList taskbar;
};

TEST_F(LaunchTest, SwitchTableListFileAndSingleFile) {
    // Where the files come from. GivenList: the first file argument names a list file.
    // ArgumentList: the arguments are the files themselves. NoList: neither, though there may be a
    // single file.
    enum ListKind { NoList, GivenList, ArgumentList };
    // One command line and all that is read from it. The field single is filled when exactly one
    // file is given outside the Explorer actions; those take even one file as a list.
    struct Case {
        std::u16string args;
        SettingsType type;
        LaunchMode mode;
        ShellAction action;
        ListKind list;
        std::u16string single;
        WindowHandle parent;
    };
    // For "/hwnd=" the last one given wins, and its hexadecimal digits count up to the first
    // character that is none: "/hwnd=ff" followed by "/hwnd=10x7" gives 0x10. Without any digit,
    // as in "/hwnd=" or "/hwnd=zz", the value is 0. Quotes are removed before switches are looked
    // up, so "/files" in quotes still works, and a pair of empty quotes opens no file.
    const Case cases[] = {
        {u"", SettingsTypeDesktop, LaunchModeDesktop, ShellActionNone, NoList, u"", 0},
        // Without file arguments the table is not consulted; "/hwnd=" is still read.
        {u"/outlook /hwnd=1A2B", SettingsTypeDesktop, LaunchModeDesktop, ShellActionNone, NoList, u"", 0x1A2B},
        {u"/outlook /l.tmp", SettingsTypeOutlook, LaunchModeEmailClient, ShellActionNone, GivenList, u"", 0},
        {u"/outlookEnhancedIntegration /l.tmp", SettingsTypeOutlookEnhancedIntegration, LaunchModeEmailClient,
         ShellActionNone, GivenList, u"", 0},
        {u"/notes /l.tmp /other", SettingsTypeNotes, LaunchModeEmailClient, ShellActionNone, GivenList, u"", 0},
        // The table's order decides, not the command line's.
        {u"/notes /outlook /l.tmp", SettingsTypeOutlook, LaunchModeEmailClient, ShellActionNone, GivenList, u"", 0},
        {u"/addin /d/a.docx", SettingsTypeDesktop, LaunchModeRibbonAddin, ShellActionNone, NoList, u"/d/a.docx", 0},
        {u"/shelloptemail /files /l.tmp", SettingsTypeShell, LaunchModeShell, ShellActionOptimizeEmail, GivenList, u"", 0},
        {u"/shelloptzip /files /l.tmp", SettingsTypeShell, LaunchModeShell, ShellActionOptimizeZip, GivenList, u"", 0},
        {u"/shelloptzip+email /files /l.tmp", SettingsTypeShell, LaunchModeShell, ShellActionOptimizeZipEmail,
         GivenList, u"", 0},
        {u"/shellzip /d/a.pdf /d/b.pdf", SettingsTypeShell, LaunchModeShell, ShellActionZip, ArgumentList, u"", 0},
        // One file of a zip or e-mail action is a list of one: it is worked on as a copy.
        {u"/shelloptemail /d/a.pdf", SettingsTypeShell, LaunchModeShell, ShellActionOptimizeEmail, ArgumentList, u"", 0},
        {u"/shelloptzip /d/a.pdf", SettingsTypeShell, LaunchModeShell, ShellActionOptimizeZip, ArgumentList, u"", 0},
        {u"/shelloptzip+email /d/a.pdf", SettingsTypeShell, LaunchModeShell, ShellActionOptimizeZipEmail, ArgumentList,
         u"", 0},
        {u"/shellzip /d/a.pdf", SettingsTypeShell, LaunchModeShell, ShellActionZip, ArgumentList, u"", 0},
        {u"/shellzip+email /d/a.pdf", SettingsTypeShell, LaunchModeShell, ShellActionZipEmail, ArgumentList, u"", 0},
        {u"/shellzip+email /files /l.tmp", SettingsTypeShell, LaunchModeShell, ShellActionZipEmail, GivenList, u"", 0},
        // Every file of a file-manager action is looked at before it is listed, one as well.
        {u"/shelloptcopies /d/a.pptx", SettingsTypeShell, LaunchModeShell, ShellActionOptimizedCopies, ArgumentList,
         u"", 0},
        {u"/shelloptbackupreplace /d/a.pptx", SettingsTypeShell, LaunchModeShell, ShellActionBackupAndReplace,
         ArgumentList, u"", 0},
        {u"/shelloptreplaceoriginals /d/a.pptx", SettingsTypeShell, LaunchModeShell, ShellActionReplaceOriginals,
         ArgumentList, u"", 0},
        // "/OUTLOOK" is no known switch: it is a second file argument.
        {u"/OUTLOOK /d/a.pptx", SettingsTypeDesktop, LaunchModeDesktop, ShellActionNone, ArgumentList, u"", 0},
        {u"\"/files\" \"/my lists/l.tmp\" /hwnd= /hwnd=zz", SettingsTypeDesktop, LaunchModeDesktop, ShellActionNone,
         GivenList, u"", 0},
        {u"/hwnd=ff \"/d/with blank.pptx\" /hwnd=10x7", SettingsTypeDesktop, LaunchModeDesktop, ShellActionNone, NoList,
         u"/d/with blank.pptx", 0x10},
        {u"\"\"", SettingsTypeDesktop, LaunchModeDesktop, ShellActionNone, NoList, u"", 0},
    };
    for (const auto& c : cases) {
        // Names the row in a failure message. Each character is narrowed to one byte, which loses
        // nothing as long as the rows hold plain ASCII.
        SCOPED_TRACE(std::string(c.args.begin(), c.args.end()));
        const auto workflow = launch(u"Trimora " + c.args);
        EXPECT_EQ(workflow->getSettingsType(), c.type);
        EXPECT_EQ(workflow->getLaunchMode(), c.mode);
        EXPECT_EQ(workflow->getShellAction(), c.action);
        EXPECT_EQ(workflow->getCommandLineFile(), c.single);
        EXPECT_EQ(workflow->getParentWindow(), c.parent);
        // Parses the same text a second time to get the expected file arguments, so rows with
        // quotes or several files need no extra column.
        const CommandLine line(u"Trimora " + c.args);
        switch (c.list) {
        case NoList:
            EXPECT_EQ(workflow->getListFile(), u"");
            break;
        case GivenList:
            // In "/notes /l.tmp /other" the unknown word is a file argument too; the list file is
            // the first one.
            EXPECT_EQ(workflow->getListFile(), line.fileArguments().front());
            break;
        case ArgumentList: // taken by readFileList, through no file
            EXPECT_EQ(workflow->getListFile(), u"");
            // Zip and e-mail actions return the paths of copies and not the arguments, so the
            // Explorer rows stop at the check above. That leaves the "/OUTLOOK" row, which has to
            // come back as two files.
            if (c.mode != LaunchModeShell) {
                EXPECT_EQ(workflow->readFileList(), line.fileArguments());
            }
            break;
        }
    }
}

// Arguments arrive one by one: any name the file system allows is one file, whatever it holds, and
// a relative one names the file in the working folder. Nothing goes through a list file, where a
// line feed would make two paths of one.
TEST_F(LaunchTest, FileArgumentsAreTakenWholeAndMadeAbsolute) {
    const std::u16string cwd = wide(work.path() / "cwd");
    // Eight arguments: the program, one switch and six file arguments. Each of the six is a
    // special case: a line feed, quotes, a blank, a path with "..", an empty text and an unknown
    // switch.
    const std::vector<std::string> arguments{"Trimora",     "/shelloptcopies",  "a\nvictim.docx", "say \"hi\".pptx",
                                             "/d/b c.pdf", "sub/../deck.pptx", "",                "/OUTLOOK"};
    const CommandLine line = CommandLine::fromArguments(arguments, cwd);
    // Relative names get the working folder put in front and nothing more: "sub/../deck.pptx"
    // keeps its "..". Absolute paths stay as they are, "/OUTLOOK" among them because of its slash,
    // and the empty argument keeps its place.
    const Texts files{cwd + u"/a\nvictim.docx", cwd + u"/say \"hi\".pptx", u"/d/b c.pdf", cwd + u"/sub/../deck.pptx", u"",
                      u"/OUTLOOK"};
    EXPECT_EQ(line.programPath(), u"Trimora");
    EXPECT_EQ(line.switches(), Texts{u"/shelloptcopies"});
    EXPECT_EQ(line.fileArguments(), files);

    CTRMWorkflow workflow(line, windows, &taskbar);
    EXPECT_EQ(workflow.getShellAction(), ShellActionOptimizedCopies);
    EXPECT_EQ(workflow.getListFile(), u"");
    EXPECT_EQ(workflow.readFileList(), files);
    // The first call hands the arguments over, so a caller that needs them twice has to keep the
    // result.
    EXPECT_TRUE(workflow.readFileList().empty()); // given once
    // Neither a list file nor a work folder was made: this action works on the files where they
    // lie.
    EXPECT_TRUE(std::filesystem::is_empty(work.path() / "tmp"));

    const CommandLine one = CommandLine::fromArguments({"Trimora", "deck.pptx"}, cwd);
    EXPECT_EQ(CTRMWorkflow(one, windows, &taskbar).getCommandLineFile(), cwd + u"/deck.pptx");
}

TEST_F(LaunchTest, ExplorerActionsAskForTheProfileFirst) {
    // Cancelled: 1001 before any window.
    windows.profileChooserResult = kDialogCancel;
    // The calls show the chooser alone, so after a cancel run() returns without opening the main
    // window.
    EXPECT_EQ(launch(u"T /shelloptcopies /d/a.pptx")->run(), ExitCancelled);
    EXPECT_EQ(windows.calls, Texts{u"profileChooser"});
    EXPECT_EQ(windows.chooserAction, ShellActionOptimizedCopies);

    // Zip actions optimise nothing and never ask.
    windows.calls.clear();
    EXPECT_EQ(launch(u"T /shellzip /d/a.pptx")->run(), ExitDone);
    EXPECT_EQ(windows.calls, Texts{u"mainWindow"});

    // The chosen profile is saved for the run's later snapshots.
    windows.calls.clear();
    windows.profileChooserResult = kDialogOK;
    // Stands in for the user's choice: the chooser changes the settings only in memory, and
    // storing them is left to the workflow.
    windows.onProfileChooser = [](PPSettings& s) { s.setSettingsProfile(u"Strong"); };
    // Kept in a variable, unlike the launches above, because its settings are asked for after the
    // run.
    auto workflow = launch(u"T /shelloptbackupreplace /d/a.pptx");
    EXPECT_EQ(workflow->run(), ExitDone);
    EXPECT_EQ(windows.calls, (Texts{u"profileChooser", u"mainWindow"}));
    EXPECT_EQ(workflow->makeSettings()->getSettingsProfile(), u"Strong");

    // "Suppress profile prompt" of the Explorer context skips the question.
    PPSettings shell(SettingsTypeShell, nullptr);
    shell.setSuppressProfilePrompt(true);
    // The workflow reads its own settings for the Explorer context, so the change reaches it only
    // through the store and not through this object.
    shell.save();
    windows.calls.clear();
    EXPECT_EQ(launch(u"T /shelloptemail /d/a.pptx")->run(), ExitDone);
    EXPECT_EQ(windows.calls, Texts{u"mainWindow"});
}

TEST_F(LaunchTest, MainWindowResultsBecomeExitCodes) {
    // Only 1001 to 1003 pass through as exit codes. 1004 lies just beyond the range and -1 stands
    // for an unexpected result; both end as 0, like OK and Cancel.
    const std::pair<int, int> cases[] = {{kDialogOK, 0}, {kDialogCancel, 0}, {1001, 1001}, {1002, 1002},
                                         {1003, 1003}, {1004, 0},         {-1, 0}};
    for (const auto& [result, exitCode] : cases) {
        windows.mainWindowResult = result;
        EXPECT_EQ(launch(u"T")->run(), exitCode) << result;
    }
}

TEST_F(LaunchTest, EveryProgressOutcomeMapsToCloseAndExitCode) {
    // The inputs are the outcome, whether results are wanted, and what the results dialog would
    // answer. The answer has a say only in rows where that dialog is shown.
    struct Case {
        ProgressOutcome outcome;
        bool showResults;
        int resultsAnswer;
        bool close;
        int exitCode;
        bool resultsShown;
    };
    // Only ProgressShowResults opens the results, and then OK closes the program and Cancel leaves
    // it open. A cancel before the first step also leaves the main window open, with code 0, while
    // a later cancel closes it with 1001. The last row is an outcome the enum does not name; its
    // fixed underlying type makes the value 9 legal, and it is met by staying open.
    const Case cases[] = {
        {ProgressShowResults, true, kDialogOK, true, 0, true},
        {ProgressShowResults, true, kDialogCancel, false, 0, true},
        {ProgressShowResults, false, kDialogOK, false, 0, false},
        {ProgressCancelledBeforeFirstStep, true, kDialogOK, false, 0, false},
        {ProgressDone, true, kDialogOK, true, 0, false},
        {ProgressCancelled, true, kDialogOK, true, 1001, false},
        {ProgressSendOriginals, true, kDialogOK, true, 1002, false},
        {ProgressSendZipped, true, kDialogOK, true, 1003, false},
        {static_cast<ProgressOutcome>(9), true, kDialogOK, false, 0, false},
    };
    // One workflow serves all rows, so the mapping may not depend on an outcome seen earlier.
    auto workflow = launch(u"T");
    for (const auto& c : cases) {
        windows.calls.clear();
        windows.resultsResult = c.resultsAnswer;
        // Both outputs start with wrong values, the opposite of the expected close and -1, so a
        // path that forgets to set one of them fails.
        bool close = !c.close;
        int exitCode = -1;
        workflow->mapProgressOutcome(c.outcome, c.showResults, nullptr, close, exitCode);
        EXPECT_EQ(close, c.close) << c.outcome;
        EXPECT_EQ(exitCode, c.exitCode) << c.outcome;
        EXPECT_EQ(windows.calls == Texts{u"results"}, c.resultsShown) << c.outcome;
    }
}

TEST_F(LaunchTest, ProgressRunsMirrorOnTheTaskbarAndExplorerZipsWorkInPlace) {
    auto desktop = launch(u"T");
    windows.progressOutcome = ProgressShowResults;
    // The owner passed in reaches the dialog unchanged; it has nothing to do with the taskbar
    // button.
    EXPECT_EQ(desktop->runProgress(0x77, std::make_shared<TRMUserSettingsProfile>()), ProgressShowResults);
    EXPECT_EQ(windows.progressOwner, 0x77u);
    EXPECT_EQ(windows.progressSettings->getOutputFinalizationMode(), 1); // the desktop default
    // A taskbar was given at launch, yet nothing is shown before attachWindow names the window
    // whose button to use.
    EXPECT_TRUE(taskbar.calls.empty()); // no main window attached yet

    desktop->attachWindow(0x99);
    desktop->runProgress(0, nullptr);
    // Both entries name 0x99, the attached window, although the owner of this run is 0.
    EXPECT_EQ(taskbar.calls, (std::vector<FakeTaskbarList::Call>{{0x99, 1, 2}, {0x99, 0, 0}}));

    // Stores mode 1 for the Explorer context, so that the 0 expected for the zip action can only
    // come from the workflow and not from a default.
    PPSettings shell(SettingsTypeShell, nullptr);
    shell.setOutputFinalizationMode(1);
    shell.save();
    launch(u"T /shelloptzip+email /files /l.tmp")->runProgress(0, nullptr);
    // A zip action works on copies in its own folder, so its snapshot gets mode 0 whatever is
    // stored.
    EXPECT_EQ(windows.progressSettings->getOutputFinalizationMode(), 0);
    launch(u"T /shelloptcopies /d/a.pptx")->runProgress(0, nullptr);
    // The action that works on the user's own files keeps the stored 1. This also shows that the
    // zip run changed only its snapshot and not the saved settings.
    EXPECT_EQ(windows.progressSettings->getOutputFinalizationMode(), 1);
}

} // namespace
