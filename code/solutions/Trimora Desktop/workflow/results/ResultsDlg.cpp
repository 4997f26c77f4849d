/*
 * Drives the results window shown after a run: it fills the rows, answers which commands are
 * enabled and carries them out on the selected files. The window is reached solely through the
 * view, and the selection is read afresh from it for each question or command, so no copy here can
 * go stale. The run's files, settings and workflow arrive in one ResultsRun and supply the totals,
 * paths and launch mode. Both zip commands meet in runZip, which blocks until the step progress
 * dialog is done. The modal run ends through the view, with a result that tells a restart from a
 * plain close.
 */
#include "workflow/results/ResultsDlg.h"

#include "help/HelpTopics.h"
#include "lists/CTrimoraCommandBarStateController.h"
#include "lists/CommandIds.h"
#include "platform/os/Files.h"
#include "services/DialogIds.h"
#include "settings/constants/StringResources.h"
#include "settings/object/PPSettings.h"
#include "strings/DesktopStringIds.h"
#include "strings/MessageFormat.h"
#include "taskdialog/DesktopOpen.h"
#include "taskdialog/TRMMessageBox.h"
#include "utils/PathUtils.h"
#include "workflow/common/WorkFolder.h"
#include "workflow/common/ZipName.h"
#include "workflow/email/EmailHandOff.h"
#include "workflow/placement/OutputPathResolver.h"
#include "workflow/results/ResultsExport.h"
#include "workflow/results/ZipFiles.h"
#include "workflow/run/ITRMWorkflow.h"
#include "workflow/stepprogress/StepProgressController.h"

namespace {


// With an empty backup path the source path stands for the original; otherwise the backup does.
const std::u16string& originalPathOf(const FileToOptimize& entry) {
    return entry.backupPath.empty() ? entry.sourcePath : entry.backupPath;
}

} // namespace

ResultsDlg::ResultsDlg(IResultsDlgView& view, ResultsRun run) : view_(view), run_(std::move(run)) {}

// The rows come before the command states because those depend on the selection, and fillRows
// leaves every row selected.
void ResultsDlg::onInitDialog() {
    view_.showRestart(isDesktopLaunch());
    view_.fillRows(run_.files, totals());
    view_.refreshCommandStates();
}

OptFileTotals ResultsDlg::totals() const {
    OptFileTotals totals;
    totals.fileCount = static_cast<int>(run_.files.size());
    totals.originalTotal = totalOriginalSize(run_.files);
    totals.optimizedTotal = totalResultSize(run_.files);
    for (const auto& entry : run_.files)
        if (entry->status == OptimizeStatusOptimized)
            ++totals.successCount;
    // Errors are the remainder, so the three counts add up to fileCount: 10 files with 7 optimized
    // and 2 problem files leave 1 error. A change to what counts as a success or a problem
    // therefore shifts this number too.
    totals.warningCount = countProblemFiles(run_.files);
    totals.errorCount = totals.fileCount - totals.successCount - totals.warningCount;
    // Only a pointer is handed out; the cache stays with the workflow, which must outlive any use
    // of these totals.
    totals.iconCache = &run_.workflow.getFileIconCache();
    // The test avoids dividing by zero and leaves reduction at its initial value. From 200 to 50
    // bytes gives 100 - 25 = 75; a result that grew to 250 gives -25.
    if (totals.originalTotal != 0)
        totals.reduction = 100.0 - static_cast<double>(totals.optimizedTotal) /
                                       static_cast<double>(totals.originalTotal) * 100.0;
    return totals;
}

// A shell launch takes the answer from the action chosen for that run; every other launch mode
// takes it from the settings.
bool ResultsDlg::originalsReplaced() const {
    if (run_.launchMode == LaunchModeShell)
        return run_.workflow.getShellAction() == ShellActionReplaceOriginals;
    return run_.settings->getOutputFinalizationMode() == OutputReplaceOriginal;
}

// The controller is built for each call and asks back through this object, so its answer reflects
// the selection at that moment.
bool ResultsDlg::isEnabled(int commandId) const {
    return CTrimoraCommandBarStateController(*this).isEnabled(commandId);
}

bool ResultsDlg::hasSelection() const { return view_.selectedRowCount() > 0; }
bool ResultsDlg::hasSingleSelection() const { return view_.selectedRowCount() == 1; }
int ResultsDlg::fileCount() const { return static_cast<int>(run_.files.size()); }
bool ResultsDlg::isOutlookEnhanced() const { return run_.settingsType == SettingsTypeOutlookEnhancedIntegration; }
bool ResultsDlg::isDesktopLaunch() const { return run_.launchMode == LaunchModeDesktop; }

// An empty selection yields true, since 0 equals 0 and the loop finds nothing to reject;
// hasSelection covers that case. Two files plus the totals row give 2 entries against 3 rows,
// hence false.
bool ResultsDlg::selectionAllOptimized() const {
    const FileList selected = view_.selectedEntries();
    // A selected row without an entry (the totals row) is no optimised file.
    if (static_cast<int>(selected.size()) != view_.selectedRowCount())
        return false;
    for (const auto& entry : selected)
        if (entry->status != OptimizeStatusOptimized)
            return false;
    return true;
}

void ResultsDlg::onCommand(int commandId) {
    switch (commandId) {
    case ID_SEND_BY_EMAIL: return sendByEmail();
    case ID_ZIP_AND_EMAIL: return zipAndEmail();
    case ID_ADD_TO_ZIP: return addToZip();
    case ID_EXPORT: return exportResults(view_.selectedEntries(), view_.handle(), exportFolder());
    case ID_OPEN: return openOptimized();
    case ID_OPEN_ORIGINAL: return openOriginal();
    case ID_OPEN_OPTIMIZED_LOCATION: return openLocation(false);
    case ID_OPEN_ORIGINAL_LOCATION: return openLocation(true);
    case ID_HELP_RESULTS:
    case ID_HELP_CONTENTS: return showHelpTopic(view_.handle(), kHelpTopicResults);
    case ID_FILE_EXIT: return onCancel();
    // Restart is the one path here that ends with kDialogCancel; exit and close both end with
    // kDialogOK, so the caller can tell them apart.
    case ID_RESTART: return view_.end(kDialogCancel);
    default: return;
    }
}

void ResultsDlg::onDoubleClick() {
    openOptimized();
}

void ResultsDlg::onCancel() {
    // A ribbon run hands its document back to the Office application.
    if (run_.launchMode == LaunchModeRibbonAddin && !run_.files.empty()) {
        const FileToOptimize& first = *run_.files.front();
        // Without an optimized result the source is opened instead, so the user gets a document
        // back either way. Only the first file of the run is considered.
        openWithDesktop(view_.handle(), first.optimizedSize != 0 ? first.outputPath : first.sourcePath);
    }
    view_.end(kDialogOK);
}

void ResultsDlg::onClose() {
    view_.end(kDialogOK);
}

void ResultsDlg::sendByEmail() {
    std::vector<std::u16string> attachments;
    bool originalsAttached = false;
    view_.setWaitCursor(true);
    collectAttachments(view_.selectedEntries(), attachments, originalsAttached);
    view_.setWaitCursor(false);
    sendEmail(attachments, this, originalsAttached);
}

void ResultsDlg::zipAndEmail() {
    std::vector<std::u16string> attachments;
    bool originalsAttached = false;
    collectAttachments(view_.selectedEntries(), attachments, originalsAttached);
    if (attachments.empty())
        return;
    // The zip is for the mail program alone: it goes into a private folder of its own, removed
    // here unless the mail program took it.
    WorkFolder folder;
    if (const os::Win32Error err = folder.create()) {
        showError(WorkFolder::failureText(os::tempDirectory(), err));
        return;
    }
    const std::u16string zipPath = makeZipName(folder.path(), attachments.front());
    bool duplicatesNumbered = false;
    // After Cancel, or without a zip, there is nothing to attach.
    if (!runZip(attachments, zipPath, duplicatesNumbered))
        return;
    // Both warnings wait until the zip exists, so a cancelled run shows neither.
    if (originalsAttached)
        showWarning(IDS_ORIGINALS_ATTACHED);
    if (duplicatesNumbered)
        showWarning(IDS_DUPLICATE_NAMES_RENAMED);
    if (sendEmail({zipPath}, this, false))
        folder.keep();
}

void ResultsDlg::addToZip() {
    std::vector<std::u16string> paths;
    for (const auto& entry : view_.selectedEntries()) {
        // A file without an output path goes in as its source, so the zip can mix results and
        // originals.
        const std::u16string& path = entry->outputPath.empty() ? entry->sourcePath : entry->outputPath;
        if (!path.empty())
            paths.push_back(path);
    }
    if (paths.empty())
        return;
    std::u16string zipPath = run_.workflow.askZipFileName(paths.front());
    if (zipPath.empty())
        return;
    bool duplicatesNumbered = false;
    runZip(paths, zipPath, duplicatesNumbered);
}

// Looks through all files of the run, not just the selected ones, and takes the first source
// folder that still exists; the documents folder is the fallback.
std::u16string ResultsDlg::exportFolder() const {
    for (const auto& entry : run_.files) {
        const std::u16string folder = qvutils::parent(entry->sourcePath);
        if (!folder.empty() && os::isDirectory(folder))
            return folder;
    }
    return os::documentsFolder();
}

// Returns true when a zip exists at the path afterwards, even if some files failed.
// duplicatesNumbered is left untouched on cancel, so callers must initialise it.
bool ResultsDlg::runZip(const std::vector<std::u16string>& files, const std::u16string& zipPath,
                        bool& duplicatesNumbered) {
    // Declared before the zip step, which is built with it, so it is also destroyed after it.
    StepProgressController progress;
    ZipFiles zip(files, progress, zipPath);
    progress.setItems({&zip});
    view_.runStepProgress(progress);
    zip.finish(); // the worker has ended; the zip is closed
    if (zip.cancelled())
        return false;
    duplicatesNumbered = zip.duplicatesNumbered();
    const bool made = os::exists(zipPath);
    if (!zip.failedFiles().empty()) {
        // A partly filled zip gets a warning listing the failed files; with no zip at all, an
        // error without the list is enough.
        std::u16string text = formatMessage(loadString(made ? IDS_FILES_NOT_ZIPPED : IDS_ZIP_NOT_CREATED), {zipPath});
        if (made)
            for (const auto& path : zip.failedFiles())
                text += u"\n" + path;
        showMessageBox(view_.handle(), text, made ? TaskDialogIconWarning : TaskDialogIconError);
    }
    return made;
}

// Files without an optimized size are skipped and do not stop the loop; only a failed open does.
void ResultsDlg::openOptimized() {
    for (const auto& entry : view_.selectedEntries())
        if (entry->optimizedSize != 0 && !openWithDesktop(view_.handle(), entry->outputPath))
            return; // told once: the next file would meet the same cause
}

void ResultsDlg::openOriginal() {
    for (const auto& entry : view_.selectedEntries())
        if (entry->originalSize != 0 && !openWithDesktop(view_.handle(), originalPathOf(*entry)))
            return;
}

void ResultsDlg::openLocation(bool original) {
    const FileList selected = view_.selectedEntries();
    // Both counts are needed: the totals row alone is 1 row with 0 entries, where front() would be
    // invalid, and a file plus the totals row is 2 rows with 1 entry.
    if (view_.selectedRowCount() != 1 || selected.size() != 1)
        return;
    showLocationWithDesktop(view_.handle(), original ? originalPathOf(*selected.front()) : selected.front()->outputPath);
}

void ResultsDlg::showWarning(int stringId) {
    showMessageBox(view_.handle(), loadString(stringId), TaskDialogIconWarning);
}

void ResultsDlg::showError(const std::u16string& text) {
    showMessageBox(view_.handle(), text, TaskDialogIconError);
}
