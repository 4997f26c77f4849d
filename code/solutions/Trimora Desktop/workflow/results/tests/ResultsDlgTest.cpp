// The results dialog without a window: rows and totals, command states, what each command does
// with the selected files, and how the dialog ends. Zips run for real on the step progress
// controller, driven by the recording view.
#include "workflow/results/ResultsDlg.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

#include "FakeWorkflowWindows.h"
#include "HelpPages.h"
#include "TestSupport.h"
#include "WorkflowFixture.h"
#include "lists/CommandIds.h"
#include "services/fakes/FakeDesktopServices.h"
#include "settings/object/PPSettings.h"
#include "utils/PathUtils.h"
#include "utils/TextConversion.h"
#include "workflow/common/WorkFolder.h"
#include "workflow/run/CTRMWorkflow.h"
#include "workflow/stepprogress/StepProgressController.h"

namespace {

// Records what the dialog shows; runs the step progress dialog's queued calls on the test's
// thread until the last item reported done, pressing Cancel first when asked.
class RecordingResultsView : public IResultsDlgView, public IStepProgressWindow {
public:
    WindowHandle handle() const override { return 42; }
    void fillRows(const FileList& files, const OptFileTotals& shown) override {
        rows = files;
        totals = shown;
        // A freshly filled view has all files selected, so a test that never calls select runs its
        // commands on the whole list.
        selected = files;
        selectedRows = static_cast<int>(files.size());
    }
    int selectedRowCount() const override { return selectedRows; }
    FileList selectedEntries() const override { return selected; }
    void refreshCommandStates() override { ++refreshes; }
    void showRestart(bool show) override { restartShown = show; }
    void setWaitCursor(bool) override {}
    // Stands in for a modal dialog: it returns once end() has been called, and until then runs the
    // queued calls in the order they were posted.
    void runStepProgress(StepProgressController& progress) override {
        ++stepRuns;
        // One view serves several runs within a test, so the flag left by the previous run must be
        // reset or the loop would not start.
        ended = false;
        progress.setWindow(*this);
        progress.onInitDialog();
        // Cancel comes after the dialog's start but before the first queued call runs, so the
        // controller sees it ahead of anything that was posted.
        if (cancelSteps)
            progress.onCancel();
        std::unique_lock lock(mutex_);
        while (!ended) {
            // The predicate covers calls posted before the loop began waiting: their notification
            // had no waiter, but the queue is not empty, so the wait returns at once.
            posted_.wait(lock, [this] { return !queue_.empty(); });
            auto call = std::move(queue_.front());
            queue_.pop_front();
            // The call runs without the lock because it may post again; post takes the same
            // non-recursive mutex and would deadlock.
            lock.unlock();
            call();
            lock.lock();
        }
    }
    // Two different windows end through this object: this overload records the result of the
    // results dialog, while end() without a parameter stops the step progress loop.
    void end(int result) override { results.push_back(result); }

    void post(std::function<void()> call) override {
        std::lock_guard lock(mutex_);
        queue_.push_back(std::move(call));
        posted_.notify_one();
    }
    void resetBar(int) override {}
    void stepBar() override {}
    void setText(const std::u16string&) override {}
    void disableControls() override {}
    void end() override { ended = true; }

    // Without rowCount the number of rows follows the entries. An explicit count describes a
    // selected row that has no entry behind it: {} with 1 is the totals row.
    void select(FileList entries, int rowCount = -1) {
        selectedRows = rowCount < 0 ? static_cast<int>(entries.size()) : rowCount;
        selected = std::move(entries);
    }

    FileList rows, selected;
    int selectedRows = 0;
    OptFileTotals totals;
    int refreshes = 0, stepRuns = 0;
    bool restartShown = false, cancelSteps = false, ended = false;
    std::vector<int> results;

private:
    std::mutex mutex_;
    std::condition_variable posted_;
    std::deque<std::function<void()>> queue_;
};

class ResultsDlgTest : public WorkflowFixture {
protected:
    void SetUp() override {
        WorkflowFixture::SetUp();
        workflow = std::make_unique<CTRMWorkflow>(CommandLine(u"Trimora"), windows, nullptr);
    }
    // A listed file (its bytes written) with the outcome.
    std::shared_ptr<FileToOptimize> file(const std::string& name, int status, std::uint64_t original,
                                         std::uint64_t optimized = 0) {
        // The file on disk really has the given size, filled with 'o', and an optimised one is
        // filled with 'n'. With optimized left at 0 no output is written and outputPath is not
        // set.
        auto entry = std::make_shared<FileToOptimize>(put("docs/" + name, std::string(original, 'o')));
        entry->originalSize = original;
        entry->status = status;
        if (optimized) {
            entry->outputPath = put("out/" + name, std::string(optimized, 'n'));
            entry->setOptimizedSize(optimized);
        }
        files.push_back(entry);
        return entry;
    }
    // Each call replaces the previous presenter, so a reference returned earlier is dangling
    // afterwards. The settings are made anew here, which is how a test gets changed settings into
    // the dialog: save first, then call this.
    ResultsDlg& dialog(LaunchMode launch = LaunchModeDesktop, SettingsType type = SettingsTypeDesktop) {
        presenter.emplace(view, ResultsRun{*workflow, type, launch, workflow->makeSettings(), files});
        presenter->onInitDialog();
        return *presenter;
    }
    std::vector<std::u16string> shownTexts() const {
        std::vector<std::u16string> texts;
        for (const auto& shown : services.taskDialogs->shown)
            texts.push_back(shown.content);
        return texts;
    }
    // Whole for unzip and Python's zipfile; its entry names.
    static std::vector<std::string> zipEntries(const std::u16string& zip) {
        // unzip -t reads each entry and checks its CRC, so exit code 0 says more than that the
        // entries are listed.
        EXPECT_EQ(trmtest::run({"unzip", "-t", qvutils::toUTF8(zip)}).exitCode, 0);
        return trmtest::zipEntryNames(qvutils::toUTF8(zip));
    }

    FakeDesktopServices services;
    FakeWorkflowWindows windows;
    std::unique_ptr<CTRMWorkflow> workflow;
    FileList files;
    RecordingResultsView view;
    // The presenter borrows the view, the workflow and the files. It is declared last and so
    // destroyed first, while they still exist.
    std::optional<ResultsDlg> presenter;
};

TEST_F(ResultsDlgTest, RowsTotalsAndRestart) {
    file("a.pptx", OptimizeStatusOptimized, 40000, 10000);
    file("b.docx", OptimizeStatusFailed, 20000);
    file("c.xlsx", OptimizeStatusNotReduced, 20000);
    file("d.pdf", OptimizeStatusRunning, 20000);
    dialog();
    EXPECT_EQ(view.rows, files);
    EXPECT_TRUE(view.restartShown);
    EXPECT_GE(view.refreshes, 1);
    // A file that failed counts its original size in both totals.
    const OptFileTotals& t = view.totals;
    // The optimised file counts as the success and the failed one as the error; the unreduced file
    // and the one still running make up the two warnings. The optimised total is 10000 + 3 * 20000
    // = 70000 of 100000, a reduction of 30 percent.
    EXPECT_EQ(t.fileCount, 4);
    EXPECT_EQ(t.originalTotal, 100000u);
    EXPECT_EQ(t.optimizedTotal, 70000u);
    EXPECT_DOUBLE_EQ(t.reduction, 30.0);
    EXPECT_EQ(t.successCount, 1);
    EXPECT_EQ(t.warningCount, 2);
    EXPECT_EQ(t.errorCount, 1);
    EXPECT_EQ(t.iconCache, &workflow->getFileIconCache());

    // An empty list must give a reduction of 0 rather than a division by zero, and a ribbon launch
    // hides "Restart".
    files.clear();
    dialog(LaunchModeRibbonAddin);
    EXPECT_FALSE(view.restartShown);
    EXPECT_EQ(view.totals.reduction, 0.0);  // nothing to divide by
}

TEST_F(ResultsDlgTest, CommandStatesFollowTheSelection) {
    auto optimised = file("a.pptx", OptimizeStatusOptimized, 40000, 10000);
    auto failed = file("b.docx", OptimizeStatusFailed, 20000);
    struct Case {
        const char* name;
        FileList selection;
        int rows;
        SettingsType type;
        bool email, zip, open, openOriginal;
    };
    // With desktop settings a single optimised file can be opened, a single failed one offers its
    // original, and two rows offer neither. The totals row has no entry yet still counts as a row
    // for e-mail, zip and the original. Enhanced Outlook turns off e-mail and both open commands
    // but leaves the zip.
    const Case cases[] = {
        {"nothing", {}, 0, SettingsTypeDesktop, false, false, false, false},
        {"one optimised", {optimised}, 1, SettingsTypeDesktop, true, true, true, false},
        {"one failed", {failed}, 1, SettingsTypeDesktop, true, true, false, true},
        {"two", {optimised, failed}, 2, SettingsTypeDesktop, true, true, false, false},
        {"the totals row", {}, 1, SettingsTypeDesktop, true, true, false, true},
        {"enhanced Outlook", {optimised}, 1, SettingsTypeOutlookEnhancedIntegration, false, true, false, false},
        {"enhanced Outlook, failed", {failed}, 1, SettingsTypeOutlookEnhancedIntegration, false, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResultsDlg& results = dialog(LaunchModeDesktop, c.type);
        // Must follow dialog(), whose onInitDialog refills the view and selects the whole list
        // again.
        view.select(c.selection, c.rows);
        EXPECT_EQ(results.isEnabled(ID_SEND_BY_EMAIL), c.email);
        EXPECT_EQ(results.isEnabled(ID_ADD_TO_ZIP), c.zip);
        EXPECT_EQ(results.isEnabled(ID_OPEN), c.open);
        EXPECT_EQ(results.isEnabled(ID_OPEN_ORIGINAL), c.openOriginal);
        // These two do not depend on the selection: they stay enabled even in the case with no row
        // at all.
        EXPECT_TRUE(results.isEnabled(ID_EXPORT));
        EXPECT_TRUE(results.isEnabled(ID_ZIP_AND_EMAIL));
    }
}

TEST_F(ResultsDlgTest, OriginalsCountAsReplacedByTheOutputModeOrTheExplorerAction) {
    PPSettings desktop(SettingsTypeDesktop, nullptr);
    // Mode 2 counts as replacing the originals and mode 1 does not. The save matters, because the
    // dialog works from settings the workflow makes, not from this object.
    desktop.setOutputFinalizationMode(2);
    desktop.save();
    EXPECT_TRUE(dialog().originalsReplaced());
    desktop.setOutputFinalizationMode(1);
    desktop.save();
    EXPECT_FALSE(dialog().originalsReplaced());

    // For Explorer launches the command line decides, so each action needs a workflow built from
    // its own arguments.
    workflow = std::make_unique<CTRMWorkflow>(CommandLine(u"Trimora /shelloptreplaceoriginals /docs/a.pptx"), windows, nullptr);
    EXPECT_TRUE(dialog(LaunchModeShell, SettingsTypeShell).originalsReplaced());
    workflow = std::make_unique<CTRMWorkflow>(CommandLine(u"Trimora /shelloptcopies /docs/a.pptx"), windows, nullptr);
    EXPECT_FALSE(dialog(LaunchModeShell, SettingsTypeShell).originalsReplaced());
}

TEST_F(ResultsDlgTest, OpeningFilesAndTheirFolders) {
    auto optimised = file("a.pptx", OptimizeStatusOptimized, 40000, 10000);
    auto backedUp = file("b.pptx", OptimizeStatusOptimized, 40000, 10000);
    backedUp->backupPath = put("backup/b.pptx");
    // Has neither an optimised file nor any content, so both open commands below have to pass over
    // it.
    auto missing = file("c.pptx", OptimizeStatusFailed, 0);
    ResultsDlg& results = dialog();
    auto& shell = *services.shell;

    results.onCommand(ID_OPEN);  // every selected file that has an optimised one
    EXPECT_EQ(shell.opened, (std::vector{optimised->outputPath, backedUp->outputPath}));
    shell.opened.clear();
    results.onCommand(ID_OPEN_ORIGINAL);  // the backup where there is one; no file of size 0
    EXPECT_EQ(shell.opened, (std::vector{optimised->sourcePath, backedUp->backupPath}));
    shell.opened.clear();
    // The three rows selected by fillRows are still selected here, so no folder is shown.
    results.onCommand(ID_OPEN_ORIGINAL_LOCATION);  // only for a single row
    EXPECT_TRUE(shell.locations.empty());

    view.select({backedUp});
    results.onDoubleClick();
    EXPECT_EQ(shell.opened, std::vector{backedUp->outputPath});
    results.onCommand(ID_OPEN_OPTIMIZED_LOCATION);
    results.onCommand(ID_OPEN_ORIGINAL_LOCATION);
    // The original's location is that of the backup, just as opening the original takes the backup
    // where there is one.
    EXPECT_EQ(shell.locations, (std::vector{backedUp->outputPath, backedUp->backupPath}));

    results.onCommand(ID_HELP_RESULTS);
    ASSERT_EQ(services.help->calls.size(), 1u);
    EXPECT_TRUE(showsHelpTopic(services.help->calls[0], kHelpTopicResults));
    // 42 is the handle of the recording view, which shows that the help window is owned by the
    // results dialog.
    EXPECT_EQ(services.help->calls[0].owner, 42u);
}

// When the desktop cannot open a file (no opener installed, no program for its kind) the user is
// told why, once for the command, in a box over the results.
TEST_F(ResultsDlgTest, AnOpenThatFailsTellsTheUserWhy) {
    auto first = file("a.pptx", OptimizeStatusOptimized, 40000, 10000);
    auto second = file("b.pptx", OptimizeStatusOptimized, 40000, 10000);
    ResultsDlg& results = dialog();
    // The fake shell now refuses each request and gives its failure text as the reason.
    services.shell->answer = false;
    const std::u16string reason = services.shell->failure;

    results.onCommand(ID_OPEN);
    // Both files are selected, but the command stops at the first refusal: the second is not
    // tried, and one box appears instead of two.
    EXPECT_EQ(services.shell->opened, std::vector{first->outputPath});
    ASSERT_EQ(services.taskDialogs->shown.size(), 1u);
    EXPECT_EQ(services.taskDialogs->shown[0].content, first->outputPath + u" could not be opened: " + reason + u".");
    EXPECT_EQ(services.taskDialogs->shown[0].icon, TaskDialogIconError);
    EXPECT_EQ(services.taskDialogs->shown[0].windowTitle, u"Trimora");

    view.select({second});
    results.onCommand(ID_OPEN_OPTIMIZED_LOCATION);
    ASSERT_EQ(services.taskDialogs->shown.size(), 2u);
    EXPECT_EQ(services.taskDialogs->shown[1].content,
              u"The folder of " + second->outputPath + u" could not be shown: " + reason + u".");
}

TEST_F(ResultsDlgTest, LeavingReopensTheRibbonDocumentOnlyOnExit) {
    auto first = file("a.pptx", OptimizeStatusNotReduced, 40000);
    file("b.pptx", OptimizeStatusOptimized, 40000, 10000);
    dialog(LaunchModeRibbonAddin).onCancel();
    // Just the first listed file is reopened, although the second one has an optimised file.
    EXPECT_EQ(services.shell->opened, std::vector{first->sourcePath});  // not reduced: the source
    // Once the first file has an output, leaving through File Exit opens that output instead of
    // the source.
    first->outputPath = put("out/a.pptx");
    first->setOptimizedSize(1000);
    dialog(LaunchModeRibbonAddin).onCommand(ID_FILE_EXIT);
    EXPECT_EQ(services.shell->opened.back(), first->outputPath);
    dialog(LaunchModeRibbonAddin).onClose();  // the close box: no reopening
    dialog(LaunchModeDesktop).onCancel();
    dialog(LaunchModeDesktop).onCommand(ID_RESTART);
    // Still the two openings from above: the close box, a desktop exit and a restart add none.
    EXPECT_EQ(services.shell->opened.size(), 2u);
    EXPECT_EQ(view.results, (std::vector{kDialogOK, kDialogOK, kDialogOK, kDialogOK, kDialogCancel}));
}

TEST_F(ResultsDlgTest, AddToZipTakesOptimisedFilesElseOriginalsAndNumbersSameNames) {
    file("a.pptx", OptimizeStatusOptimized, 40000, 10000);
    auto notReduced = file("b.pptx", OptimizeStatusNotReduced, 30000);
    // Comes from another folder but shares the file name "a.pptx". It has no output, so its
    // original is zipped and the names collide.
    auto sameName = std::make_shared<FileToOptimize>(put("other/a.pptx", "other"));
    sameName->status = OptimizeStatusCancelled;
    files.push_back(sameName);
    ResultsDlg& results = dialog();

    // An empty path is how the fake answers a cancelled save question.
    windows.savePath.clear();  // the question cancelled: nothing runs
    results.onCommand(ID_ADD_TO_ZIP);
    EXPECT_EQ(view.stepRuns, 0);
    ASSERT_EQ(windows.saveQuestions.size(), 1u);
    // The proposal takes the folder and the base name of the first file's optimised output:
    // out/a.pptx gives out/a.zip.
    EXPECT_EQ(windows.saveQuestions[0].proposedPath, wide(work.path() / "out" / "a.zip"));

    windows.savePath = wide(work.path() / "chosen.zip");
    results.onCommand(ID_ADD_TO_ZIP);
    // Entries keep the list order, and the second "a.pptx" is the one that gets a number. Here the
    // renaming is not announced, so no box is shown.
    EXPECT_EQ(zipEntries(windows.savePath), (std::vector<std::string>{"a.pptx", "b.pptx", "a #2.pptx"}));
    EXPECT_TRUE(services.taskDialogs->shown.empty());

    // A file gone since the run is named; the others are in the zip.
    std::filesystem::remove(qvutils::toUTF8(notReduced->sourcePath));
    windows.savePath = wide(work.path() / "partial.zip");
    results.onCommand(ID_ADD_TO_ZIP);
    // The missing file costs only its own entry; the numbering of the others is unchanged.
    EXPECT_EQ(zipEntries(windows.savePath), (std::vector<std::string>{"a.pptx", "a #2.pptx"}));
    ASSERT_EQ(shownTexts().size(), 1u);
    EXPECT_EQ(shownTexts()[0], u"These files could not be put into the zip file " + windows.savePath + u":\n" +
                                   notReduced->sourcePath);
    EXPECT_EQ(services.taskDialogs->shown[0].icon, TaskDialogIconWarning);

    // Cancel leaves no zip behind.
    view.cancelSteps = true;
    windows.savePath = wide(work.path() / "cancelled.zip");
    results.onCommand(ID_ADD_TO_ZIP);
    EXPECT_FALSE(std::filesystem::exists(work.path() / "cancelled.zip"));
    // The one box is still that of the partial zip, so a cancelled run reports no files as
    // missing.
    EXPECT_EQ(shownTexts().size(), 1u);
}

TEST_F(ResultsDlgTest, ZipAndEmailAttachesOneZipAndNothingAfterCancel) {
    file("a.pptx", OptimizeStatusOptimized, 40000, 10000);
    auto gone = file("b.pptx", OptimizeStatusOptimized, 40000, 10000);
    std::filesystem::remove(qvutils::toUTF8(gone->outputPath));  // its original goes instead
    auto sameName = std::make_shared<FileToOptimize>(put("other/a.pptx", "other"));
    sameName->status = OptimizeStatusNotReduced;
    files.push_back(sameName);
    ResultsDlg& results = dialog();

    view.cancelSteps = true;
    results.onCommand(ID_ZIP_AND_EMAIL);
    // The progress dialog did run, so the empty results below come from the cancel and not from a
    // command that never started. Even the notice about the missing optimised file is held back,
    // and the work folder is gone.
    EXPECT_EQ(view.stepRuns, 1);
    EXPECT_TRUE(services.email->messages.empty());
    EXPECT_TRUE(services.taskDialogs->shown.empty());
    EXPECT_EQ(workFolders(), 0);

    // The zip is the mail program's alone: in a private work folder, which stays for it.
    view.cancelSteps = false;
    results.onCommand(ID_ZIP_AND_EMAIL);
    ASSERT_EQ(services.email->messages.size(), 1u);
    const auto& attachments = services.email->messages[0].attachments;
    ASSERT_EQ(attachments.size(), 1u);
    const std::u16string folder = qvutils::parent(attachments[0]);
    EXPECT_EQ(qvutils::parent(folder), tempFolder());
    EXPECT_TRUE(WorkFolder::isWorkFolderName(qvutils::fileName(folder)));
    // The mask drops bits such as set-group-ID, leaving the ordinary permissions to compare: full
    // access for the owner and none for group or others.
    EXPECT_EQ(std::filesystem::status(qvutils::toUTF8(folder)).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_all);
    EXPECT_EQ(zipEntries(attachments[0]), (std::vector<std::string>{"a.pptx", "b.pptx", "a #2.pptx"}));
    // The order is part of the check: first the notice that an original stands in for the missing
    // b.pptx, then the one about the renamed a.pptx.
    EXPECT_EQ(shownTexts(),
              (std::vector<std::u16string>{
                  u"At least one of the files does not exist.\nThe original files have been attached instead.",
                  u"Trimora has encountered some duplicate file names.\nThese files have been renamed in the zip file."}));

    // Send by email: the files themselves; a failing mail program is reported, and a zip it
    // did not take goes at once.
    services.taskDialogs->shown.clear();
    services.email->result = 3;
    services.email->error = u"no mail program";
    // Removes the folder kept by the successful mail, so the count below can be 0 only if the
    // failed attempt cleaned up its own.
    std::filesystem::remove_all(qvutils::toUTF8(folder));
    results.onCommand(ID_ZIP_AND_EMAIL);
    EXPECT_EQ(workFolders(), 0);
    // Drops the boxes of the failed zip mail, so the single box expected below belongs to the
    // plain e-mail command.
    services.taskDialogs->shown.clear();
    view.select({files[0]});
    results.onCommand(ID_SEND_BY_EMAIL);
    // The optimised file goes out directly, without a zip around it.
    EXPECT_EQ(services.email->messages.back().attachments, std::vector{files[0]->outputPath});
    ASSERT_EQ(services.taskDialogs->shown.size(), 1u);
    EXPECT_EQ(services.taskDialogs->shown[0].icon, TaskDialogIconError);
    EXPECT_NE(services.taskDialogs->shown[0].content.find(u"no mail program"), std::u16string::npos);
}

} // namespace
