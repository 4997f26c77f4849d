/*
 * Drives a progress run as a chain of small steps on the user-interface thread. Each step is
 * queued through the view. While a step's worker runs, the poll timer asks the controller whether
 * it has ended; then the step is finished, the index moves on and the next step is queued. The
 * chain stops when the controller sets its end flag or a poll finds the run cancelled. Workers
 * report through the progress methods at the end, which turn units of work into a percentage and
 * queue the bar's update. The controller and the view must both be set before the first event
 * arrives.
 */
#include "workflow/progress/ProgressDlg.h"

#include <algorithm>

#include "settings/constants/StringResources.h"
#include "strings/DesktopStringIds.h"
#include "strings/MessageFormat.h"
#include "strings/ProductVersion.h"
#include "utils/PathUtils.h"
#include "utils/TextConversion.h"
#include "workflow/progress/ProgressDlgController.h"

using qvutils::decimalText;

ProgressDlg::ProgressDlg(IQVTaskbarProgress& taskbar) : taskbar_(taskbar) {}

// Both counts start equal, but onInitZip replaces itemCount_ with the number of listed paths,
// while fileCount_ keeps the number of files to optimize.
void ProgressDlg::setController(ProgressDlgController& controller, int fileCount) {
    controller_ = &controller;
    fileCount_ = fileCount;
    itemCount_ = fileCount;
}

void ProgressDlg::setView(IProgressDlgView& view) {
    view_ = &view;
}

// The queued call holds a bare this, so the object must live as long as the view can still run
// queued calls.
void ProgressDlg::post(Step step) {
    view_->post([this, step] { onStep(step); });
}

// The two opening steps queue their own successor or end the run, so they return early. For the
// other two the controller decides, and a set end flag closes the window after a pause.
void ProgressDlg::onStep(Step step) {
    bool end = false;
    switch (step) {
    case StepInitialise:
        onInitialise();
        return;
    case StepInitZip:
        onInitZip();
        return;
    case StepOptimize:
        controller_->onOptimizeStep(end);
        break;
    case StepZip:
        controller_->onZipStep(end);
        break;
    }
    if (end)
        endAfterPause();
}

// ---- the window's events ----

void ProgressDlg::onInitDialog() {
    setTitle(IDS_PROGRESS_TITLE);
    showRunButtons();
    post(StepInitialise);
}

std::u16string ProgressDlg::productTitle() {
    return formatMessage(loadString(IDS_PRODUCT_TITLE), {kMajorVersionText});
}

void ProgressDlg::setTitle(int stringId) {
    view_->setTitle(formatMessage(loadString(stringId), {productTitle()}));
}

void ProgressDlg::showRunButtons() {
    switch (controller_->getSettingsType()) {
    case SettingsTypeOutlook:
        view_->showButtons(true, true);
        view_->focusCancel();
        break;
    case SettingsTypeNotes:
        view_->showButtons(false, false);
        break;
    default:
        view_->showButtons(false, true);
        view_->focusCancel();
        break;
    }
}

// Chooses the wording only. A shell run that zips for e-mail is not included here and gets the
// attachment texts, although onInitialise also starts it in zip mode.
bool ProgressDlg::zipsFiles() const {
    return controller_->getLaunchMode() == LaunchModeShell &&
           (controller_->getShellAction() == ShellActionZip ||
            controller_->getShellAction() == ShellActionOptimizeZip);
}

void ProgressDlg::onInitialise() {
    resetProgressBar();
    addWork(fileCount_, false);
    controller_->makeLogName();
    const bool zipOnly = controller_->getLaunchMode() == LaunchModeShell &&
                         (controller_->getShellAction() == ShellActionZip ||
                          controller_->getShellAction() == ShellActionZipEmail);
    controller_->setMode(zipOnly ? ProgressDlgController::ModeZip : ProgressDlgController::ModeOptimize);
    if (controller_->isCancelled()) {
        // Cancelled before anything ran: the main window stays open.
        outcome_ = ProgressCancelledBeforeFirstStep;
        ending_ = true;
        view_->endDialog(kDialogCancel, 0);
        return;
    }
    controller_->setCurrentFileIndex(0);
    post(zipOnly ? StepInitZip : StepOptimize);
}

// Starts the count afresh, as work left from optimizing would distort the zip percentage. final_
// must be cleared before addWork, which otherwise ignores units that are not final.
void ProgressDlg::onInitZip() {
    itemCount_ = static_cast<int>(controller_->listedPaths().size());
    itemIndex_ = 0;
    fraction_ = 0.0;
    lastPercentage_ = 0;
    remaining_ = 0;
    total_ = 0;
    final_ = false;
    addWork(itemCount_, false);
    controller_->setZipIndex(0);
    // Without a zip to write, the run ends as after its last zip step.
    if (!controller_->openZipWriter())
        controller_->setZipIndex(itemCount_);
    post(StepZip);
}

void ProgressDlg::onTimer() {
    if (!stepRunning_)
        return; // a late tick or poll after its step was finished
    if (controller_->mode() == ProgressDlgController::ModeOptimize)
        onOptimizeTimer();
    else if (controller_->mode() == ProgressDlgController::ModeZip)
        onZipTimer();
}

void ProgressDlg::onOptimizeTimer() {
    if (!controller_->pollWorker())
        return;
    // The worker has ended, so a status that still says running or not processed means it never
    // delivered a result.
    if (controller_->status() == OptimizeStatusRunning || controller_->status() == OptimizeStatusNotProcessed)
        controller_->reportUnexpectedEnd();
    stopStep();
    controller_->finishFile();
    if (controller_->isCancelled()) {
        // Moves the index past the last file, so none counts as still to be done.
        controller_->setCurrentFileIndex(fileCount_);
        endNow();
        return;
    }
    controller_->setCurrentFileIndex(controller_->currentFileIndex() + 1);
    post(StepOptimize);
}

void ProgressDlg::onZipTimer() {
    if (!controller_->pollWorker())
        return;
    stopStep();
    controller_->finishZipStep();
    // No further zip step is queued after a cancel, so the writer and the work folder are dealt
    // with here.
    if (controller_->isCancelled()) {
        controller_->endZipWriterCancelled();
        controller_->removeWorkFolder();
        endNow();
        return;
    }
    controller_->setZipIndex(controller_->zipIndex() + 1);
    post(StepZip);
}

void ProgressDlg::stopStep() {
    view_->stopTimer();
    stepRunning_ = false;
}

// Only marks the run as cancelled and notes the outcome; the window stays open until a poll or the
// next step ends it. E-mail client and shell runs cancel everything, other runs only what remains,
// and then show results.
void ProgressDlg::onCancelButton() {
    if (ending_)
        return;
    const LaunchMode launch = controller_->getLaunchMode();
    const bool integration = launch == LaunchModeEmailClient || launch == LaunchModeShell;
    if (integration)
        controller_->cancelAll();
    else
        controller_->cancelRemaining();
    // The run ends at the next poll, once the running worker has stopped.
    outcome_ = integration ? ProgressCancelled : ProgressShowResults;
}

void ProgressDlg::onSendOriginals() {
    if (ending_)
        return;
    onCancelButton();
    // Must follow onCancelButton, which sets an outcome of its own.
    outcome_ = ProgressSendOriginals;
}

void ProgressDlg::close() {
    outcome_ = ProgressDone;
    controller_->setCancelled(true); // a running worker stops; the controller waits for it
    endNow();
}

void ProgressDlg::endNow() {
    ending_ = true;
    view_->endDialog(kDialogOK, 0);
}

// The buttons are disabled so that nothing can be pressed during the pause, and ending_ makes the
// cancel handlers ignore late clicks.
void ProgressDlg::endAfterPause() {
    ending_ = true;
    view_->enableButtons(false);
    view_->endDialog(kDialogCancel, kEndPauseMs);
}

// ---- steps ----

void ProgressDlg::beginStep() {
    view_->enableButtons(true);
    showRunButtons();
    // The cancelled flag stays as it is: a cancel between two steps ends the run at the next step.
    view_->startTimer(kPollIntervalMs);
    stepRunning_ = true;
    if (controller_->mode() == ProgressDlgController::ModeZip) {
        const int index = controller_->zipIndex();
        showStep(qvutils::fileName(controller_->listedPaths()[static_cast<std::size_t>(index)]), index);
    } else {
        showStep(qvutils::fileName(controller_->getInputPath()), controller_->currentFileIndex());
    }
}

void ProgressDlg::showStep(const std::u16string& name, int index) {
    if (controller_->mode() == ProgressDlgController::ModeZip) {
        view_->setStepText(
            formatMessage(loadString(zipsFiles() ? IDS_ZIPPING_FILE_OF : IDS_ZIPPING_ATTACHMENT_OF),
                          {decimalText(index + 1), decimalText(itemCount_)}));
    } else {
        // When optimizing, each file has its own work count and fraction. A zip run keeps them,
        // because its fraction spans all files.
        remaining_ = 0;
        total_ = 0;
        fraction_ = 0.0;
        final_ = false;
        view_->setStepText(
            formatMessage(loadString(IDS_OPTIMIZING_FILE_OF), {decimalText(index + 1), decimalText(itemCount_)}));
    }
    view_->setFileName(ellipsizeToFit(name, view_->fileNameRectangle(), view_->fileNameFitTest()));
    itemIndex_ = index;
    if (index == 0)
        resetProgressBar();
}

void ProgressDlg::resetProgressBar() {
    lastPercentage_ = 0;
    postBarPosition(0);
    if (controller_->mode() == ProgressDlgController::ModeZip)
        setTitle(zipsFiles() ? IDS_PROGRESS_TITLE_ZIPPING_FILES : IDS_PROGRESS_TITLE_ZIPPING_ATTACHMENTS);
}

// ---- qvng::IProgress (the running worker) ----

void ProgressDlg::complete() {
    if (final_)
        return;
    fraction_ = 1.0;
    updateProgressBar();
}

// Once final work has been announced, only calls marked final count, so later minor reports cannot
// stretch the total.
void ProgressDlg::addWork(int units, bool isFinal) {
    if (final_ && !isFinal)
        return;
    remaining_ += units;
    total_ += units;
    if (isFinal)
        final_ = true;
}

// Returns true when the run is cancelled, which is how the worker learns of it. The fraction grows
// by units over the current total and never falls: with 2 units, one step gives 0.5; if 2 more are
// then added, the next step adds 1/4, giving 0.75. It is capped at 1.
bool ProgressDlg::advance(int units, bool isFinal) {
    if (controller_->isCancelled())
        return true;
    if (final_ && !isFinal)
        return false;
    remaining_ -= units;
    if (remaining_ == 0 && total_ == 0)
        return false;
    // Sets the end exactly, whatever rounding or late additions left in the sum.
    if (remaining_ == 0)
        fraction_ = 1.0;
    else if (total_ > 0)
        fraction_ = std::min(1.0, fraction_ + static_cast<double>(units) / static_cast<double>(total_));
    updateProgressBar();
    return controller_->isCancelled();
}

// When optimizing, each file owns an equal share of the bar: the second of 3 files, half done,
// gives (1 + 0.5) * 100 / 3 = 50. When zipping, the fraction alone counts: 2 of 3 files give 66.7,
// rounded to 67.
void ProgressDlg::updateProgressBar() {
    double x = 0.0;
    if (controller_->mode() == ProgressDlgController::ModeOptimize && itemCount_ > 0)
        x = (itemIndex_ + fraction_) * 100.0 / itemCount_;
    else if (controller_->mode() == ProgressDlgController::ModeZip)
        x = fraction_ * 100.0;
    const int percentage = std::clamp(static_cast<int>(x + 0.5), 0, 100);
    // Only changes are queued: a worker may report thousands of steps per second.
    if (percentage == lastPercentage_)
        return;
    lastPercentage_ = percentage;
    postBarPosition(percentage);
}

// Progress may come from a worker, so the window and the taskbar are touched only in the queued
// call.
void ProgressDlg::postBarPosition(int percent) {
    view_->post([this, percent] {
        view_->setBarPosition(percent);
        taskbar_.setProgress(static_cast<std::uint64_t>(percent), 100);
    });
}
