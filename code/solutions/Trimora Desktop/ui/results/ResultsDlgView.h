// "Results": the list of a progress run's outcome with its totals, the command bar that acts on
// the selected files, "Restart" (desktop launches only) and "Exit". A thin Qt window over the
// toolkit-free ResultsDlg, which decides what every command does.
//
//     const int result = runResultsDlg(positioner, {workflow, settingsType, launchMode, settings, run.files}, owner);
#pragma once

#include <QPushButton>

#include "ui/commandbar/CTRMDialogWithCommandBar.h"
#include "workflow/results/ResultsDlg.h"

class IResultsDlgPositioner;

class ResultsDlgView : public CTRMDialogWithCommandBar, public IResultsDlgView {
public:
    // The positioner (may be null) gives the place of the main window, which the dialog takes.
    ResultsDlgView(ResultsRun run, IResultsDlgPositioner* positioner, QWidget* parent);

    // Shows the results modally; kDialogOK leaves the program, kDialogCancel restarts.
    int run();
    ResultsDlg& presenter() { return presenter_; }
    QPushButton& restartButton() const { return *restart_; }
    QPushButton& exitButton() const { return *exit_; }

    WindowHandle handle() const override;
    void fillRows(const FileList& files, const OptFileTotals& totals) override;
    int selectedRowCount() const override;
    FileList selectedEntries() const override;
    void refreshCommandStates() override;
    void showRestart(bool show) override;
    void setWaitCursor(bool on) override;
    void runStepProgress(StepProgressController& progress) override;
    void end(int result) override;

    // The end of the session: the dialog ends as "Restart" does.
    void close() override;
    // Esc: as Exit.
    void reject() override;

protected:
    void recalculateColumns(int availableWidth) override;
    void onCommand(int commandId) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void buildCommandBar();
    void placeBesideMainWindow(IResultsDlgPositioner& positioner);

    ResultsDlg presenter_;
    QPushButton* restart_;
    QPushButton* exit_;
};

// The owner is a window of ours or, given with "/hwnd=", another program's (0: none).
int runResultsDlg(IResultsDlgPositioner* positioner, ResultsRun run, WindowHandle owner);
