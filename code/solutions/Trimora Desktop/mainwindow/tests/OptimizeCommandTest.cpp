/*
 * Runs the optimize command against fake windows and dialogs, and checks which questions it asks,
 * whether the run starts and whether the window may close afterwards. A test saves settings first,
 * then launches a workflow on sandbox files, sets the dialog answers where a question may come,
 * and calls optimize(), which builds a new settings context and command for each run. State
 * carries over between two runs of one test: the log of shown dialogs grows until the test clears
 * it, and settings stored by one run are read by the next.
 */
#include <gtest/gtest.h>

#include "FakeWorkflowWindows.h"
#include "HelpPages.h"
#include "WorkflowFixture.h"
#include "mainwindow/OptimizeCommand.h"
#include "services/fakes/FakeDesktopServices.h"
#include "settings/object/PPSettings.h"
#include "settings/profiles/ProfileProvider.h"
#include "settings/profiles/TRMDefaultProfileName.h"
#include "settings/profiles/TRMProfileLoaderJSON.h"
#include "settings/store/FolderMRUList.h"
#include "utils/PathUtils.h"
#include "utils/TextConversion.h"
#include "workflow/callbacks/LaunchedFromEmailClient.h"
#include "workflow/placement/OutputPathResolver.h"
#include "workflow/run/CTRMWorkflow.h"

namespace {

// An arbitrary handle; it only has to come back as the owner of the progress window.
constexpr WindowHandle kMainWindow = 0x51;

// Plays both roles the command needs from the main window, so positioner() can hand out the object
// itself. Each reselect request is recorded with its argument, which lets a test check the number
// of requests as well as their kind.
struct MainWindow : IOptimizeCommandWindow, IResultsDlgPositioner {
    WindowHandle windowHandle() const override { return kMainWindow; }
    int selectedLocation() const override { return location; }
    void reselectSaveOption(bool fromSettings) override { reselected.push_back(fromSettings); }
    const IResultsDlgPositioner& positioner() const override { return *this; }
    WindowRect mainWindowRect() const override { return {}; }

    // -1 is no list index, so a run moves no recent folder unless a test sets a location.
    int location = -1;
    std::vector<bool> reselected;
};

class OptimizeCommandTest : public WorkflowFixture {
protected:
    void SetUp() override {
        WorkflowFixture::SetUp(); // first: the store lies in the sandbox
        provider = std::make_shared<ProfileProvider>(std::make_shared<TRMProfileLoaderJSON>());
        provider->reload(TRMDefaultProfileName());
        // With ProgressDone a run finishes without the results window; a test that wants the
        // results sets another outcome before it calls optimize().
        windows.progressOutcome = ProgressDone;
    }
    // The desktop settings with the output mode (and single folder when given), saved.
    void settle(int mode, const std::u16string& singleFolder = u"") {
        // The single-folder flag is derived from the folder text, so settle(mode) also switches
        // off a folder stored earlier. Saving matters because the command reads its settings
        // through a context of its own, not through this object.
        PPSettings settings(SettingsTypeDesktop, provider);
        settings.setOutputFinalizationMode(mode);
        settings.setSingleFolder(!singleFolder.empty());
        settings.setBatchDirectory(singleFolder);
        settings.save();
    }
    // Replaces any earlier workflow, so the file states and the collision action of a previous
    // launch do not leak into the next. Settings the launch depends on should be saved before this
    // call.
    void launch(const std::u16string& args, const std::vector<std::u16string>& files) {
        workflow = std::make_unique<CTRMWorkflow>(CommandLine(u"Trimora " + args), windows, nullptr);
        workflow->addFiles(0, files, false);
    }
    OptimizeResult optimize() {
        // The settings type comes from the workflow: a plain launch works with the desktop
        // settings, a /shell one with the Explorer's. Tests must save into the matching type to
        // have an effect.
        const SettingsContext context(workflow->getSettingsType(), provider);
        return OptimizeCommand(*workflow, context, window).run();
    }
    // Asks the resolver for the name instead of spelling it out, so the tests hold whatever text
    // the settings add to copies. Needs a launched workflow, whose settings decide the path.
    std::u16string copyPathOf(const std::u16string& source) {
        const auto settings = workflow->makeSettings();
        return OutputPathResolver(*settings, LaunchedFromEmailClient(*workflow)).optimizedCopyPath(source);
    }
    // The progress window is the sign that optimizing began; a refused run leaves no such entry in
    // the call log.
    bool ran() const { return std::find(windows.calls.begin(), windows.calls.end(), u"progress") != windows.calls.end(); }

    FakeDesktopServices services;
    // Declared before the workflow that is built on it, so it is destroyed after that workflow.
    FakeWorkflowWindows windows;
    std::shared_ptr<ProfileProvider> provider;
    std::unique_ptr<CTRMWorkflow> workflow;
    MainWindow window;
};

// Equal file names in different folders do not collide here, because each copy stays beside its
// original. Closing the results with OK lets the window end, while Cancel keeps it open although
// the run took place.
TEST_F(OptimizeCommandTest, NewCopiesRunAtOnceAndTheOutcomeDecidesTheWindow) {
    settle(OutputOptimizedCopy);
    launch(u"", {put("a/deck.pptx"), put("b/deck.pptx")});
    windows.progressOutcome = ProgressShowResults;
    windows.resultsResult = kDialogOK;
    const OptimizeResult result = optimize();
    EXPECT_TRUE(services.taskDialogs->shown.empty());
    EXPECT_EQ(windows.calls, (std::vector<std::u16string>{u"progress", u"results"}));
    EXPECT_EQ(windows.progressOwner, kMainWindow);
    EXPECT_TRUE(result.ran && result.endWindow);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(workflow->getFile(1)->destinationState, DestinationFree); // not in one folder

    windows.calls.clear();
    windows.resultsResult = kDialogCancel; // the results closed: the window stays
    const OptimizeResult again = optimize();
    EXPECT_TRUE(again.ran);
    EXPECT_FALSE(again.endWindow);
}

TEST_F(OptimizeCommandTest, ATakenCopyNameAsksReplaceOrSkip) {
    settle(OutputOptimizedCopy);
    const std::u16string a = put("docs/a.docx"), b = put("docs/b.docx");
    launch(u"", {a, b});
    // Occupies the copy name of b alone, so a stays free and the dialog speaks of one file while
    // the run still counts two.
    put("docs/" + qvutils::toUTF8(qvutils::fileName(copyPathOf(b))));

    // Each row gives the button pressed, whether the run goes ahead, and the collision action the
    // workflow holds afterwards. Only the cancel row stops the run.
    struct Case {
        int answer;
        bool runs;
        int action;
    } cases[] = {{OptimizeCommand::kSkipButton, true, CollisionSkip},
                 {OptimizeCommand::kReplaceButton, true, CollisionReplace},
                 {OptimizeCommand::kKeepBothButton, true, CollisionKeepBoth},
                 {kDialogCancel, false, CollisionKeepBoth}};
    for (const auto& c : cases) {
        // The rows share one workflow and one dialog log. Without the clearing, the second row
        // would find two dialogs and front() would still be the one from the first.
        windows.calls.clear();
        services.taskDialogs->shown.clear();
        services.taskDialogs->answers = {c.answer};
        const OptimizeResult result = optimize();
        ASSERT_EQ(services.taskDialogs->shown.size(), 1u);
        const TaskDialogContent& shown = services.taskDialogs->shown.front();
        EXPECT_EQ(shown.windowTitle, u"Replace or Skip Files");
        EXPECT_EQ(shown.mainInstruction, u"The destination has one file with the same name");
        EXPECT_EQ(shown.content, u"Optimizing 2 files.");
        EXPECT_EQ(shown.defaultButton, OptimizeCommand::kSkipButton);
        EXPECT_EQ(shown.buttons.size(), 3u);
        EXPECT_EQ(result.ran, c.runs) << c.answer;
        EXPECT_EQ(result.endWindow, c.runs); // a finished run ends it; a desktop launch stays after a cancel
        EXPECT_EQ(workflow->getCollisionAction(), c.action) << c.answer;
        EXPECT_EQ(workflow->getFile(0)->destinationState, DestinationFree);
        EXPECT_EQ(workflow->getFile(1)->destinationState, DestinationCopyExists);
    }
}

// Both decks map to the same copy name in "out": the first keeps it and is free, the second is
// marked as a clash within the run. The third clashes with a file already on disk, and only that
// kind leads to a question.
TEST_F(OptimizeCommandTest, OneFolderMarksTheSecondOfTwoEqualNamesOnly) {
    settle(OutputOptimizedCopy, wide(work.path() / "out"));
    // The folder must exist before the run, or the command would offer to remove it from the
    // settings instead of looking for collisions.
    std::filesystem::create_directories(work.path() / "out");
    launch(u"", {put("a/deck.pptx"), put("b/deck.pptx"), put("b/other.pptx")});
    put("out/" + qvutils::toUTF8(qvutils::fileName(copyPathOf(workflow->getFile(2)->sourcePath))));
    services.taskDialogs->answers = {OptimizeCommand::kSkipButton};
    EXPECT_TRUE(optimize().ran);
    EXPECT_EQ(workflow->getFile(0)->destinationState, DestinationFree);
    EXPECT_EQ(workflow->getFile(1)->destinationState, DestinationSameNameInRun);
    EXPECT_EQ(workflow->getFile(2)->destinationState, DestinationCopyExists);
    ASSERT_EQ(services.taskDialogs->shown.size(), 1u); // for the taken copy only
    EXPECT_EQ(services.taskDialogs->shown.front().content, u"Optimizing 3 files.");
}

TEST_F(OptimizeCommandTest, AMissingSingleFolderIsOfferedForRemovalAndNothingRuns) {
    const std::u16string gone = wide(work.path() / "gone");
    settle(OutputOptimizedCopy, gone);
    {
        // The folder is put in the recent list as well, so the test can show that a Yes clears it
        // from both places.
        PPSettings settings(SettingsTypeDesktop, provider);
        settings.getFolderMRUList()->add(gone);
        settings.save();
    }
    launch(u"", {put("a/deck.pptx")});

    // No leaves the stored folder alone, yet the run is still refused.
    services.taskDialogs->answers = {kDialogNo};
    EXPECT_FALSE(optimize().ran);
    EXPECT_EQ(PPSettings(SettingsTypeDesktop, provider).getBatchDirectory(), gone);

    services.taskDialogs->answers = {kDialogYes};
    const OptimizeResult result = optimize();
    EXPECT_FALSE(result.ran || result.endWindow);
    // The log holds both questions, so index 1 is the one answered with Yes. No is the default
    // button, so the folder is not dropped by a mere Enter.
    ASSERT_EQ(services.taskDialogs->shown.size(), 2u);
    EXPECT_NE(services.taskDialogs->shown[1].content.find(gone), std::u16string::npos);
    EXPECT_EQ(services.taskDialogs->shown[1].defaultButton, kDialogNo);
    // A new settings object is read here, which shows that the removal was stored and not just
    // made in memory.
    const PPSettings after(SettingsTypeDesktop, provider);
    EXPECT_TRUE(after.getBatchDirectory().empty());
    EXPECT_FALSE(after.getSingleFolder());
    EXPECT_TRUE(after.getFolderMRUList()->getFolders().empty());
    // Exactly one request over both runs: the No answer asked for no reselection.
    EXPECT_EQ(window.reselected, std::vector<bool>{false});
    EXPECT_FALSE(ran());
}

TEST_F(OptimizeCommandTest, ReplacingOriginalsIsConfirmedOnceWhenToldSo) {
    settle(OutputReplaceOriginal);
    launch(u"", {put("a/deck.pptx")});

    services.taskDialogs->answers = {kDialogNo};
    EXPECT_FALSE(optimize().ran);
    ASSERT_EQ(services.taskDialogs->shown.size(), 1u);
    // The reference points into the log vector, so it may be used only until the next optimize(),
    // which adds a dialog and can move the elements.
    const TaskDialogContent& warning = services.taskDialogs->shown.front();
    EXPECT_EQ(warning.windowTitle, u"Replace Original Files");
    EXPECT_EQ(warning.defaultButton, kDialogNo);
    EXPECT_TRUE(footerLinksToHelpTopic(warning.footer, kHelpTopicReplaceOriginalRisk));

    services.taskDialogs->answers = {kDialogYes};
    // Ticks the dialog's check box together with the Yes. The run then stores the suppression, and
    // the third run goes ahead with the log still at two dialogs.
    services.taskDialogs->checkVerification = true;
    EXPECT_TRUE(optimize().ran);
    EXPECT_TRUE(PPSettings(SettingsTypeDesktop, provider).getSuppressReplaceWarning());
    EXPECT_TRUE(optimize().ran);
    EXPECT_EQ(services.taskDialogs->shown.size(), 2u); // not asked a third time
}

// A refused desktop run leaves the window open, but a refused Explorer run has to end it, since
// the launch served that one command. A refusal is not an error, so the exit code is 0.
TEST_F(OptimizeCommandTest, ExplorerRefusalsEndTheProgram) {
    PPSettings shell(SettingsTypeShell, provider);
    // Keeps the profile prompt out of the Explorer launches, leaving the refusals under test as
    // the reason they stop.
    shell.setSuppressProfilePrompt(true);
    shell.save();
    const std::u16string file = put("a/deck.pptx");

    launch(u"/shelloptzip " + file, {file}); // no zip name was chosen
    OptimizeResult result = optimize();
    EXPECT_TRUE(result.endWindow && !result.ran);
    EXPECT_EQ(result.exitCode, 0);

    launch(u"/shelloptreplaceoriginals " + file, {file});
    services.taskDialogs->answers = {kDialogNo};
    result = optimize();
    EXPECT_TRUE(result.endWindow && !result.ran);
    EXPECT_EQ(services.taskDialogs->shown.back().windowTitle, u"Replace Original Files");
}

// "Don't show this again" holds for the Explorer's "replace originals" as for the main window's.
TEST_F(OptimizeCommandTest, ASuppressedReplaceWarningStaysSilentInExplorerRuns) {
    PPSettings shell(SettingsTypeShell, provider);
    shell.setSuppressProfilePrompt(true);
    shell.save();
    // The suppression is saved with the desktop settings only, while the launch itself uses the
    // Explorer settings; the command has to look it up across the two.
    PPSettings desktop(SettingsTypeDesktop, provider);
    desktop.setSuppressReplaceWarning(true);
    desktop.save();
    const std::u16string file = put("a/deck.pptx");
    launch(u"/shelloptreplaceoriginals " + file, {file});
    EXPECT_TRUE(optimize().ran);
    EXPECT_TRUE(services.taskDialogs->shown.empty());
}

// An Explorer zip or e-mail run optimises its own copies in place and writes nothing where the
// user's settings would put copies or backups: a file of that name there asks nothing and keeps no
// copy from being optimised.
TEST_F(OptimizeCommandTest, ExplorerZipAndEmailRunsAskNothingAboutTheUsersDestinations) {
    std::filesystem::create_directories(work.path() / "out");
    const std::u16string file = put("a/deck.pptx");
    // Two output modes times two actions give four passes, each with its own trace text to tell
    // which one failed.
    for (const int mode : {OutputOptimizedCopy, OutputBackupAndReplace}) {
        for (const char16_t* action : {u"/shelloptemail ", u"/shelloptzip+email "}) {
            SCOPED_TRACE(qvutils::toUTF8(std::u16string(action)) + std::to_string(mode));
            PPSettings shell(SettingsTypeShell, provider);
            shell.setSuppressProfilePrompt(true);
            shell.setOutputFinalizationMode(mode);
            shell.setSingleFolder(true);
            shell.setBatchDirectory(wide(work.path() / "out"));
            shell.save();
            launch(action + file, {file});
            std::u16string copy, backup;
            // Resolves where the user's settings alone would put the copy and the backup, then a
            // file is planted at the one this mode would write. The launch must come first,
            // because the resolver takes its settings from the workflow.
            OutputPathResolver(*workflow->makeSettings(), LaunchedFromEmailClient(*workflow)).resolvePaths(file, copy, backup);
            put("out/" + qvutils::toUTF8(qvutils::fileName(mode == OutputOptimizedCopy ? copy : backup)));
            services.taskDialogs->shown.clear();
            // If a question did come up, this answer would set the action to skip, and the last
            // check of the loop would catch it.
            services.taskDialogs->answers = {OptimizeCommand::kSkipButton};
            EXPECT_TRUE(optimize().ran);
            EXPECT_TRUE(services.taskDialogs->shown.empty());
            EXPECT_NE(workflow->getCollisionAction(), CollisionSkip);
        }
    }
}

// Adding puts a folder in front, so the list starts as two, one. Location 2 is therefore "/x/one",
// as location 1 is "/x/two", and the run turns the list into one, two.
TEST_F(OptimizeCommandTest, TheChosenRecentFolderMovesToTheFront) {
    settle(OutputOptimizedCopy);
    {
        PPSettings settings(SettingsTypeDesktop, provider);
        settings.getFolderMRUList()->add(u"/x/one");
        settings.getFolderMRUList()->add(u"/x/two"); // in front now
        settings.save();
    }
    launch(u"", {put("a/deck.pptx")});
    window.location = 2; // entry 0 is the original's folder
    EXPECT_TRUE(optimize().ran);
    EXPECT_EQ(PPSettings(SettingsTypeDesktop, provider).getFolderMRUList()->getFolders(),
              (std::vector<std::u16string>{u"/x/one", u"/x/two"}));
}

} // namespace
