// The step machine of one progress run, without any toolkit. Every step is a call the dialog
// queues for itself (the registered messages ID_UWM_PROGRESS_DLG_INITIALISE, _OPTIMIZE, _INIT_ZIP
// and _ZIP): INITIALISE, then one OPTIMIZE step per file, or INIT_ZIP and one ZIP step per listed
// path. During a step one worker runs and a 500 ms timer polls it (a worker that ends also asks
// for a poll at once, so no file waits for the timer). The dialog is the qvng::IProgress of every
// worker: through it the worker moves the bar and the taskbar button and learns that the user
// cancelled. Decisions about files, zipping and the outcome are the controller's.
//
// Threads: everything runs on the user-interface thread except the qvng::IProgress operations,
// which the one running worker calls. The user-interface thread changes the progress members only
// while no worker runs (before it starts one, after it has joined it); the cancelled flag is the
// controller's and atomic; the bar and the taskbar are moved by calls queued to the view.
#pragma once

#include <cstdint>

#include "engine/settings/IProgress.h"
#include "workflow/progress/IProgressDlgView.h"
#include "workflow/run/IQVTaskbarProgress.h"
#include "workflow/run/WorkflowCodes.h"

class ProgressDlgController;

class ProgressDlg : public qvng::IProgress {
public:
    enum Step { StepInitialise, StepOptimize, StepInitZip, StepZip };
    static constexpr int kPollIntervalMs = 500;
    static constexpr int kEndPauseMs = 1000;

    // "Trimora Desktop 9".
    static std::u16string productTitle();

    // The taskbar face is the workflow's; it must outlive the dialog.
    explicit ProgressDlg(IQVTaskbarProgress& taskbar);

    // Before the run: the controller (not owned) with the number of files, and the window.
    void setController(ProgressDlgController& controller, int fileCount);
    void setView(IProgressDlgView& view);

    // Events of the window.
    void onInitDialog();
    void onTimer();
    void onCancelButton(); // also Esc and the close box
    void onSendOriginals();
    // The end of the desktop session: outcome 2, the window ends at once.
    void close();

    // What the controller asks of the dialog.
    void post(Step step);
    void beginStep();
    void resetProgressBar();
    // Ends the run now (OK).
    void endNow();
    // The end flag of a step: the window stays a second with its buttons off, then ends (Cancel).
    void endAfterPause();
    ProgressOutcome outcome() const { return outcome_; }
    void setOutcome(ProgressOutcome outcome) { outcome_ = outcome; }
    IProgressDlgView& view() { return *view_; }

    // qvng::IProgress, called by the running worker.
    void complete() override;
    void addWork(int units, bool isFinal) override;
    bool advance(int units, bool isFinal) override;

private:
    void onStep(Step step);
    void onInitialise();
    void onInitZip();
    void onOptimizeTimer();
    void onZipTimer();
    void stopStep();
    void showStep(const std::u16string& name, int index);
    void setTitle(int stringId);
    bool zipsFiles() const; // an Explorer zip action: "files", not "attachments"
    // The buttons of the run's kind; from the start, so no run shows one it does not offer.
    void showRunButtons();
    void updateProgressBar();
    void postBarPosition(int percent);

    IQVTaskbarProgress& taskbar_;
    ProgressDlgController* controller_ = nullptr;
    IProgressDlgView* view_ = nullptr;
    int fileCount_ = 0;
    // The progress of the current item, counted by the worker.
    bool final_ = false;
    std::int64_t remaining_ = 0;
    std::int64_t total_ = 0;
    int itemCount_ = 0;
    int itemIndex_ = 0;
    double fraction_ = 0.0;
    int lastPercentage_ = 0;
    ProgressOutcome outcome_ = ProgressShowResults;
    bool stepRunning_ = false; // a step's worker and timer exist
    bool ending_ = false;      // the end is on its way; the buttons do nothing more
};
