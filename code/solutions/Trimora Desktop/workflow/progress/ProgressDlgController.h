// Drives one progress run: walks the run's file list, builds a DesktopOptimizer for each file,
// runs its pre-checks here and its work on a worker, receives the file's outcome through the
// callback interfaces it implements and writes it into the file's entry; after the last file it
// decides, by launch mode and settings, whether the run zips (one DesktopZipper per listed path),
// hands files to the mail program, asks the e-mail questions, closes or shows the results. The
// dialog (ProgressDlg) calls it from its steps and its poll.
//
// Threads: the callbacks are called by the running worker (by the user-interface thread during the
// pre-checks); they keep the current file's outcome in members that the user-interface thread
// reads only after the worker has ended, so the entries of the list are touched by that thread
// alone. The cancelled flag is atomic.
#pragma once

#include <atomic>
#include <memory>
#include <optional>
#include <string>

#include "engine/skip/IFlattenEO.h"
#include "engine/zip/ZipWriter.h"
#include "settings/object/PPSettings.h"
#include "settings/profiles/ITRMSettingsProfile.h"
#include "workflow/callbacks/ICancellation.h"
#include "workflow/callbacks/ICollisionResolution.h"
#include "workflow/callbacks/IDesktopLogging.h"
#include "workflow/callbacks/IInOutFilenames.h"
#include "workflow/callbacks/ILaunchedFromEmailClient.h"
#include "workflow/callbacks/IOptimizeResult.h"
#include "workflow/callbacks/IReportOptimizationDone.h"
#include "workflow/callbacks/ISettingsType.h"
#include "workflow/optimizer/LibreOfficeWordResaver.h"
#include "workflow/progress/WorkerThread.h"
#include "workflow/run/ITRMWorkflow.h"
#include "workflow/run/IWorkflowWindows.h"
#include "workflow/run/RunList.h"

class DesktopOptimizer;
class DesktopZipper;
class ProgressDlg;

class ProgressDlgController : public IOptimizeResult,
                              public IReportOptimizationDone,
                              public IInOutFilenames,
                              public ISettingsType,
                              public IDesktopLogging,
                              public IFlattenEO,
                              public ICancellation,
                              public ILaunchedFromEmailClient,
                              public ICollisionResolution {
public:
    enum Mode : int { ModeNone = 0, ModeOptimize = 1, ModeZip = 2 };

    // Nothing is owned but the settings snapshot, the profile and the run's Word re-saver; the rest
    // must outlive the controller. windows asks the run's questions, over the dialog's window.
    ProgressDlgController(ProgressDlg& dialog, std::shared_ptr<PPSettings> settings, RunList& run,
                          ITRMWorkflow& workflow, IWorkflowWindows& windows,
                          std::shared_ptr<ITRMSettingsProfile> profile);
    // Calls endRun().
    ~ProgressDlgController() override;
    ProgressDlgController(const ProgressDlgController&) = delete;
    ProgressDlgController& operator=(const ProgressDlgController&) = delete;

    // IOptimizeResult: the current file's status text.
    void setResultText(const std::u16string& text) override { statusText_ = text; }
    void setResultMessage(int stringId) override;
    void reportException(const Exception& e) override;
    void reportFormatted(int stringId, int code, const std::u16string& text) override;
    // IReportOptimizationDone: the current file's status and result flags.
    void setStatus(int status) override { status_ = status; }
    void setHasEmbeddedContent(bool value) override { hasEmbeddedContent_ = value; }
    void setEmbeddedObjectsFlattened(bool value) override { embeddedObjectsFlattened_ = value; }
    void setPicturesOverMetadataLimit(bool value) override { picturesOverMetadataLimit_ = value; }
    void setAccessNarrowed(os::AccessNarrowing value) override { accessNarrowed_ = value; }
    // IInOutFilenames: the current file's paths.
    void setInputPath(const std::u16string& path) override { inputPath_ = path; }
    std::u16string getInputPath() const override { return inputPath_; }
    void setOutputPath(const std::u16string& path) override { outputPath_ = path; }
    std::u16string getOutputPath() const override { return outputPath_; }
    void setBackupPath(const std::u16string& path) override { backupPath_ = path; }
    std::u16string getBackupPath() const override { return backupPath_; }
    void setDestinationState(int state) override { destinationState_ = state; }
    int getDestinationState() const override { return destinationState_; }
    // ISettingsType, IDesktopLogging, IFlattenEO, ICancellation, ILaunchedFromEmailClient,
    // ICollisionResolution.
    SettingsType getSettingsType() const override { return workflow_.getSettingsType(); }
    bool isLoggingEnabled() const override { return settings_->getEnableLogging(); }
    std::u16string getLogName() const override { return logName_; }
    void setFlattenEmbeddedObjects(bool flatten) override { flatten_ = flatten; }
    bool getFlattenEmbeddedObjects() const override { return flatten_; }
    void setCancelled(bool cancelled) override { cancelled_.store(cancelled); }
    bool isCancelled() const override { return cancelled_.load(); }
    LaunchMode getLaunchMode() const override { return workflow_.getLaunchMode(); }
    ShellAction getShellAction() const override { return workflow_.getShellAction(); }
    void setCollisionAction(int action) override { collisionAction_ = action; }
    int getCollisionAction() const override { return collisionAction_; }

    // What the dialog calls, on the user-interface thread.
    // The PDF log's name from the local time, when "Enable logging" is on.
    void makeLogName();
    Mode mode() const { return mode_; }
    void setMode(Mode mode) { mode_ = mode; }
    int currentFileIndex() const { return currentIndex_; }
    void setCurrentFileIndex(int index) { currentIndex_ = index; }
    const std::vector<std::u16string>& listedPaths() const { return run_.listedPaths; }
    int zipIndex() const { return zipIndex_; }
    void setZipIndex(int index) { zipIndex_ = index; }
    int status() const { return status_; }
    // An OPTIMIZE step: the next file, or the decisions after the last one. end: close the run.
    void onOptimizeStep(bool& end);
    // A ZIP step: the next listed path, or the end of zipping with its decision.
    void onZipStep(bool& end);
    // True once the step's worker has ended (or none runs).
    bool pollWorker();
    // The worker ended without a final status.
    void reportUnexpectedEnd();
    // The current file's outcome into its entry.
    void finishFile();
    // The zip step's outcome counted.
    void finishZipStep();
    // Cancel in e-mail and Explorer runs: this file and all after it; elsewhere the files after it.
    void cancelAll();
    void cancelRemaining();
    // Opens the zip on the run's zip target; false when there is no zip to write.
    bool openZipWriter();
    // True when a zip was open and is now written whole.
    bool closeZipWriter();
    // After a cancel: an Explorer run drops what it zipped, so a file the user had at the zip's
    // path stays as it was; Outlook's add-in gets the zip closed as far as it got.
    void endZipWriterCancelled();
    // The copies of an Explorer zip or e-mail run and their folder.
    void removeWorkFolder();
    // After the window's modal run, before the window goes: a worker still running (the session
    // ended) is told to stop and waited for, and a zip still open is closed. After a cancel the
    // run's work folder goes, whatever step the cancel came in.
    void endRun();

private:
    FileToOptimize& entry(int index) const { return *run_.files[static_cast<std::size_t>(index)]; }
    int fileCount() const { return static_cast<int>(run_.files.size()); }
    void startNextFile();
    void loadFileNames();
    bool resetOptimizer();
    bool passesPreChecks();
    // The exception's text, and the status it ends the file with.
    void failWith(const Exception& e);
    void skipToNextFile();
    void optimizeThreadProc();
    void pollSoon();
    void recordResult(FileToOptimize& file);
    void setDetailedText(const std::u16string& message);
    std::u16string composeDetails(const std::u16string& message) const;
    void cancelEntriesFrom(int first);
    void startZipStep();
    void endCancelledZip();
    // The user's file behind the listed path at the index (Explorer runs list copies).
    const std::u16string& userPathOf(int listedIndex) const;
    // The work folder goes to the mail program, which reads it after we are gone.
    void handWorkFolderToMail();
    // After the last file (ProgressDlgController_end.cpp).
    void onAllFilesDone(bool& end);
    void onEmailClientFilesDone(bool& end);
    void onExplorerFilesDone(bool& end);
    void finish(ProgressOutcome outcome, bool& end);
    int askFlattenQuestion(bool enhanced);
    ProgressOutcome zipOutcome(bool zipUsable);
    void tellZipProblems(bool written);
    // Files the user must hear of: unfinished, failed, not reduced or cancelled, or whose result
    // or backup gives someone less access than the original did.
    bool hasFilesToTellOf() const;
    void startZipping();

    ProgressDlg& dialog_;
    std::shared_ptr<PPSettings> settings_;
    RunList& run_;
    ITRMWorkflow& workflow_;
    IWorkflowWindows& windows_;
    std::shared_ptr<ITRMSettingsProfile> profile_;
    Mode mode_ = ModeNone;
    int currentIndex_ = 0;
    // The current file, written by its worker.
    int status_ = 0;
    std::optional<std::u16string> statusText_;
    std::u16string inputPath_;
    std::u16string outputPath_;
    std::u16string backupPath_;
    int destinationState_ = 0;
    bool hasEmbeddedContent_ = false;
    bool embeddedObjectsFlattened_ = false;
    bool picturesOverMetadataLimit_ = false;
    os::AccessNarrowing accessNarrowed_;
    int collisionAction_ = 1;
    bool flatten_ = true;
    std::u16string logName_;
    std::atomic<bool> cancelled_{false};
    std::unique_ptr<DesktopOptimizer> optimizer_;
    // Every file of the run re-saves through one LibreOffice profile, made once.
    LibreOfficeWordResaver wordResaver_;
    // Zipping.
    ZipWriter::Handle* zipWriter_ = nullptr;
    bool zipWritten_ = false;
    int zipIndex_ = 0;
    int zipEntries_ = 0;                  // files the zip holds
    bool resultLineLost_ = false;         // a file left out of the zip could not be reported
    std::vector<std::u16string> leftOut_; // Explorer runs: files the zip does not hold
    std::unique_ptr<DesktopZipper> zipper_;
    WorkerThread worker_; // last: waited for before anything it uses goes
};
