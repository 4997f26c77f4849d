// The files of a run: each one's optimiser, pre-checks and worker, its outcome in its entry, the
// zip steps, cancelling and the work folder.
#include "workflow/progress/ProgressDlgController.h"

#include <ctime>

#include "engine/errors/Exception.h"
#include "platform/os/Files.h"
#include "settings/constants/StringResources.h"
#include "strings/DesktopStringIds.h"
#include "strings/MessageFormat.h"
#include "utils/TextConversion.h"
#include "workflow/callbacks/ReportOptimizationDone.h"
#include "workflow/email/EmailHandOff.h"
#include "workflow/filelist/ListFile.h"
#include "workflow/optimizer/DesktopOptimizer.h"
#include "workflow/progress/DesktopZipper.h"
#include "workflow/progress/ProgressDlg.h"

ProgressDlgController::ProgressDlgController(ProgressDlg& dialog, std::shared_ptr<PPSettings> settings,
                                             RunList& run, ITRMWorkflow& workflow, IWorkflowWindows& windows,
                                             std::shared_ptr<ITRMSettingsProfile> profile)
    : dialog_(dialog), settings_(std::move(settings)), run_(run), workflow_(workflow), windows_(windows),
      profile_(std::move(profile)) {}

ProgressDlgController::~ProgressDlgController() {
    endRun();
}

// The order matters. The cancelled flag is raised before the join so that the running worker can
// see it and stop, and the zip is touched only after the join, because a zip worker writes through
// the same handle.
void ProgressDlgController::endRun() {
    if (!worker_.poll())
        cancelled_.store(true);
    worker_.join();
    if (isCancelled()) {
        endZipWriterCancelled();
        removeWorkFolder();
    }
    // After a cancel the handle is already null and this does nothing, so it closes only the zip
    // of a run that was not cancelled.
    closeZipWriter();
}

// ---- the callbacks' texts ----

void ProgressDlgController::setResultMessage(int stringId) {
    statusText_ = loadString(stringId);
}

// A full disk gets its own bare text, without paths in any launch mode. Other exceptions go
// through setDetailedText, which may add the paths.
void ProgressDlgController::reportException(const Exception& e) {
    if (e.meansDiskFull())
        statusText_ = loadString(IDS_DISK_FULL);
    else
        setDetailedText(e.getMessage());
}

// Code 0 means that the string takes no arguments and is used as it stands, and text is then
// ignored. With any other code the string's first argument is the code in decimal and its second
// is text.
void ProgressDlgController::reportFormatted(int stringId, int code, const std::u16string& text) {
    setDetailedText(
        code == 0 ? loadString(stringId)
                  : formatMessage(loadString(stringId), {qvutils::decimalText(code), text}));
}

// E-mail and Explorer runs keep the bare message; elsewhere the results show where it happened.
void ProgressDlgController::setDetailedText(const std::u16string& message) {
    const LaunchMode launch = getLaunchMode();
    statusText_ =
        launch == LaunchModeEmailClient || launch == LaunchModeShell ? message : composeDetails(message);
}

std::u16string ProgressDlgController::composeDetails(const std::u16string& message) const {
    // The two strings take different argument lists, four with a backup and three without, so the
    // message is the fourth argument in one and the third in the other. The paths are the members'
    // current values, including changes made through the callbacks.
    if (!backupPath_.empty())
        return formatMessage(loadString(IDS_DETAILS_WITH_BACKUP),
                             {inputPath_, outputPath_, backupPath_, message});
    return formatMessage(loadString(IDS_DETAILS_WITHOUT_BACKUP), {inputPath_, outputPath_, message});
}

// The name is fourteen digits, from the year down to the second, so names sort by time. With
// logging off, or if the time cannot be converted, logName_ stays as it was.
void ProgressDlgController::makeLogName() {
    if (!settings_->getEnableLogging())
        return;
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    char text[128];
    if (localtime_r(&now, &local) && std::strftime(text, sizeof text, "%Y%m%d%H%M%S", &local) != 0)
        logName_ = qvutils::fromUTF8(text);
}

// ---- one file ----

void ProgressDlgController::onOptimizeStep(bool& end) {
    // The end is tested before the cancel, so a cancel during the last file still reaches the
    // decisions in onAllFilesDone. With 3 files, steps at index 0, 1 and 2 each take a file and
    // the step at index 3 decides.
    if (currentIndex_ >= fileCount()) {
        onAllFilesDone(end);
        return;
    }
    if (isCancelled()) {
        // Cancelled between two files: this file and the rest never start.
        cancelEntriesFrom(currentIndex_);
        // With the index past the end, a later cancelAll finds no entry left to mark.
        currentIndex_ = fileCount();
        dialog_.endNow();
        return;
    }
    startNextFile();
}

void ProgressDlgController::startNextFile() {
    loadFileNames();
    // The order is needed: passesPreChecks uses optimizer_, which is null when resetOptimizer has
    // failed.
    if (!resetOptimizer() || !passesPreChecks()) {
        skipToNextFile();
        return;
    }
    // The step begins before the worker starts, because a failed start is noticed only by the
    // step's timer.
    dialog_.beginStep();
    const os::Win32Error err = worker_.start([this] { optimizeThreadProc(); }, [this] { pollSoon(); });
    if (err != os::ERROR_SUCCESS_) {
        // No message goes out: the running timer finds no worker and ends the step.
        status_ = OptimizeStatusError;
        const os::HRESULT hr = os::hresultFromWin32(static_cast<long>(err));
        reportFormatted(IDS_WORKER_NOT_CREATED, hr, HRESULTErrorDetail(hr).getDescription());
    }
}

// Copies the entry into the members that the worker and the callbacks use, and clears the previous
// file's results, which would otherwise be recorded for this one. The collision action is read
// afresh for each file, while flatten_ is left alone and so carries over from file to file.
void ProgressDlgController::loadFileNames() {
    const FileToOptimize& file = entry(currentIndex_);
    inputPath_ = file.sourcePath;
    outputPath_ = file.outputPath;
    backupPath_ = file.backupPath;
    destinationState_ = file.destinationState;
    collisionAction_ = workflow_.getCollisionAction();
    status_ = OptimizeStatusNotProcessed;
    statusText_.reset();
    hasEmbeddedContent_ = false;
    embeddedObjectsFlattened_ = false;
    picturesOverMetadataLimit_ = false;
    accessNarrowed_ = {};
}

bool ProgressDlgController::resetOptimizer() {
    // The previous file's optimiser goes before the new one is built, and optimizer_ stays null if
    // building throws.
    optimizer_.reset();
    try {
        optimizer_ = std::make_unique<DesktopOptimizer>(*this, *settings_, *this, dialog_, *this, *this,
                                                        *this, *this, *this, *this, profile_);
        optimizer_->setWordResaver(wordResaver_);
        return true;
    } catch (const Exception& e) {
        failWith(e); // no temporary file could be made
        return false;
    } catch (...) {
        reportFormatted(IDS_UNEXPECTED_EXCEPTION, 0, {});
    }
    // Reached only from the catch-all, since failWith has already set the status for a known
    // exception.
    status_ = OptimizeStatusError;
    return false;
}

// When shouldOptimize returns false without throwing, the status and text are those left by the
// callbacks, and skipToNextFile records them.
bool ProgressDlgController::passesPreChecks() {
    try {
        return optimizer_->shouldOptimize(*this);
    } catch (const Exception& e) {
        failWith(e);
        return false;
    } catch (...) {
        reportFormatted(IDS_UNEXPECTED_EXCEPTION, 0, {});
    }
    status_ = OptimizeStatusError;
    return false;
}

// A full disk is the user's to mend, not an internal error.
void ProgressDlgController::failWith(const Exception& e) {
    reportException(e);
    status_ = e.meansDiskFull() ? OptimizeStatusFailed : OptimizeStatusError;
}

// A file that ends before its worker: its outcome at once, and the next file without a poll.
void ProgressDlgController::skipToNextFile() {
    // Must come before the index moves on, since it writes to the entry at currentIndex_.
    finishFile();
    ++currentIndex_;
    status_ = OptimizeStatusNotProcessed;
    dialog_.post(ProgressDlg::StepOptimize);
}

// Runs on the worker. The results are copied to the members after optimize returns, and status_
// reads Running until then. No lock is needed because the user-interface thread reads them after
// the worker has ended.
void ProgressDlgController::optimizeThreadProc() {
    status_ = OptimizeStatusRunning;
    ReportOptimizationDone record;
    optimizer_->optimize(record, false);
    setStatus(record.status);
    setHasEmbeddedContent(record.hasEmbeddedContent);
    setEmbeddedObjectsFlattened(record.embeddedObjectsFlattened);
    setPicturesOverMetadataLimit(record.picturesOverMetadataLimit);
    setAccessNarrowed(record.accessNarrowed);
}

bool ProgressDlgController::pollWorker() {
    return worker_.poll();
}

// A worker that has ended asks for a poll at once, so no step waits for the next tick.
void ProgressDlgController::pollSoon() {
    // Queued rather than called directly, so that onTimer runs on the user-interface thread and
    // not on the worker that is ending.
    dialog_.view().post([this] { dialog_.onTimer(); });
}

// Call it before finishFile, which copies this status and text into the entry.
void ProgressDlgController::reportUnexpectedEnd() {
    status_ = OptimizeStatusError;
    setResultMessage(IDS_UNEXPECTED_STATE);
}

// The order matters: recordResult may replace both the text and status_, so the status is copied
// after it, and the text for a cancelled file is written last. Without a reported text the entry
// keeps the one it had.
void ProgressDlgController::finishFile() {
    FileToOptimize& file = entry(currentIndex_);
    if (statusText_)
        file.statusText = *statusText_;
    recordResult(file);
    file.status = status_;
    if (status_ == OptimizeStatusCancelled)
        file.statusText = loadString(IDS_OPTIMIZATION_CANCELLED);
}

void ProgressDlgController::recordResult(FileToOptimize& file) {
    // Any other outcome leaves the entry's paths, flags and sizes as they were.
    if (status_ != OptimizeStatusOptimized && status_ != OptimizeStatusNotReduced)
        return;
    file.hasEmbeddedContent = hasEmbeddedContent_;
    file.embeddedObjectsFlattened = embeddedObjectsFlattened_;
    file.picturesOverMetadataLimit = picturesOverMetadataLimit_;
    file.accessNarrowed = accessNarrowed_;
    if (status_ == OptimizeStatusOptimized) {
        file.outputPath = outputPath_;
        file.backupPath = backupPath_;
        const std::uint64_t size = fileSizeOf(outputPath_);
        if (size == 0) {
            // Reported as placed, yet nothing is there: never counted as a saving.
            status_ = OptimizeStatusError;
            file.statusText = loadString(IDS_UNEXPECTED_STATE);
            return;
        }
        // The first test guards the subtraction, which is unsigned: an original of 100 bytes and a
        // result of 120 would wrap to a huge saving and pass as optimised.
        if (size < file.originalSize && file.originalSize - size >= DesktopOptimizer::kMinimumSaving) {
            file.setOptimizedSize(size);
            return;
        }
        // A saving below the minimum joins the files whose worker reported no reduction: both get
        // zero sizes and the same text. The output and backup paths stored above stay in the
        // entry.
        status_ = OptimizeStatusNotReduced;
    }
    file.optimizedSize = 0;
    file.reduction = 0.0;
    file.statusText = loadString(IDS_FILE_NOT_REDUCED);
}

// ---- cancelling ----

void ProgressDlgController::cancelAll() {
    setCancelled(true);
    dialog_.view().enableButtons(false);
    // While zipping, the files already have their outcomes, so the entries are left alone. While
    // optimising, a cancel at index 2 of 5 files marks 2, 3 and 4.
    if (mode_ == ModeOptimize)
        cancelEntriesFrom(currentIndex_);
}

void ProgressDlgController::cancelRemaining() {
    setCancelled(true);
    // The current file is left out because finishFile still records its own outcome. At index 2 of
    // 5 files, this marks 3 and 4.
    cancelEntriesFrom(currentIndex_ + 1);
}

void ProgressDlgController::cancelEntriesFrom(int first) {
    for (int i = std::max(first, 0); i < fileCount(); ++i) {
        entry(i).status = OptimizeStatusCancelled;
        entry(i).statusText = loadString(IDS_OPTIMIZATION_CANCELLED);
    }
}

// ---- zipping ----

bool ProgressDlgController::openZipWriter() {
    const std::u16string target = workflow_.getZipTarget();
    if (target.empty() || target == kNoCompression)
        return false;
    zipWriter_ = ZipWriter::create(target, nullptr); // null: every file is reported as not zipped
    return true;
}

// Clearing the handle makes a repeated call harmless, but that call returns false even if the zip
// was written. zipWritten_ keeps the result of the real close.
bool ProgressDlgController::closeZipWriter() {
    if (!zipWriter_)
        return false;
    zipWritten_ = ZipWriter::close(zipWriter_) == ZipWriter::ResultOk;
    zipWriter_ = nullptr;
    return zipWritten_;
}

void ProgressDlgController::endZipWriterCancelled() {
    if (getLaunchMode() != LaunchModeShell) {
        closeZipWriter();
        return;
    }
    ZipWriter::discard(zipWriter_);
    zipWriter_ = nullptr;
}

void ProgressDlgController::onZipStep(bool& end) {
    if (isCancelled()) {
        endCancelledZip();
        return;
    }
    // This step does not advance zipIndex_. With 3 listed paths, 0 to 2 each start a worker and 3
    // falls through to the end of zipping.
    if (zipIndex_ < static_cast<int>(run_.listedPaths.size())) {
        startZipStep();
        return;
    }
    end = true;
    // The zip has to be complete before it is mailed or judged. One that was written but holds no
    // entries is not usable.
    const bool written = closeZipWriter();
    const bool usable = written && zipEntries_ > 0;
    const ShellAction action = getShellAction();
    const bool emailsZip = getLaunchMode() == LaunchModeShell &&
                           (action == ShellActionOptimizeZipEmail || action == ShellActionZipEmail);
    // The work folder is kept only if the mail was handed over. If there is nothing to mail or
    // sending fails, the folder is removed.
    if (emailsZip && usable && sendEmail({run_.zipTarget}, nullptr, false))
        handWorkFolderToMail();
    else
        removeWorkFolder();
    if (getLaunchMode() == LaunchModeShell)
        tellZipProblems(written);
    dialog_.setOutcome(zipOutcome(usable));
}

void ProgressDlgController::startZipStep() {
    // Held in a member because the worker uses it after this method returns. finishZipStep reads
    // its outcome and then drops it.
    zipper_ =
        std::make_unique<DesktopZipper>(zipWriter_, run_.listedPaths[static_cast<std::size_t>(zipIndex_)],
                                        run_.listFile, getLaunchMode(), dialog_);
    dialog_.beginStep();
    const os::Win32Error err = worker_.start([this] { zipper_->addFile(); }, [this] { pollSoon(); });
    if (err != os::ERROR_SUCCESS_)
        zipper_->leaveOut(); // the poll finds no worker and goes on with the next path
}

// Call it before zipIndex_ moves on, as the left-out file is looked up by that index. Dropping the
// zipper at the end means that a second call counts nothing.
void ProgressDlgController::finishZipStep() {
    if (!zipper_)
        return;
    switch (zipper_->outcome()) {
    case DesktopZipper::Added:
        ++zipEntries_;
        break;
    case DesktopZipper::LeftOut:
        leftOut_.push_back(userPathOf(zipIndex_));
        break;
    case DesktopZipper::NotReported:
    case DesktopZipper::Pending: // the worker ended before it decided
        // An Explorer run can name the file to the user afterwards. Other runs just note that a
        // result line was lost.
        if (getLaunchMode() == LaunchModeShell)
            leftOut_.push_back(userPathOf(zipIndex_));
        else
            resultLineLost_ = true;
        break;
    default:
        break;
    }
    zipper_.reset();
}

// The writer is ended first because the zip of an e-mail action lies inside the folder that is
// then removed.
void ProgressDlgController::endCancelledZip() {
    endZipWriterCancelled();
    removeWorkFolder();
    dialog_.endNow();
}

const std::u16string& ProgressDlgController::userPathOf(int listedIndex) const {
    const auto index = static_cast<std::size_t>(listedIndex);
    // An index beyond the originals falls back to the listed path itself: with 2 originals, index
    // 2 gives listedPaths[2]. The index must be valid for listedPaths, which is not checked.
    return index < run_.listedOriginals.size() ? run_.listedOriginals[index] : run_.listedPaths[index];
}

// The copies, the zip of e-mail actions in its "Zip" folder, and the folder; the zip target of
// the zip actions is the user's own and lies elsewhere. Failures leave files behind for a later
// start.
void ProgressDlgController::removeWorkFolder() {
    run_.workFolder.remove();
    run_.zipFolder.clear();
}

void ProgressDlgController::handWorkFolderToMail() {
    run_.workFolder.keep();
    run_.zipFolder.clear();
}
