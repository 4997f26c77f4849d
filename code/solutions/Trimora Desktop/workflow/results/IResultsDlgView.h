// The results window as ResultsDlg drives it. Main thread only.
#pragma once

#include "lists/records/CTRMOptFileRecordFooter.h"
#include "services/WindowHandle.h"
#include "workflow/filelist/FileList.h"

class StepProgressController;

class IResultsDlgView {
public:
    virtual ~IResultsDlgView() = default;

    virtual WindowHandle handle() const = 0;
    // One row per entry in list order (the row class its status calls for), then the totals row;
    // every row selected and the list focused.
    virtual void fillRows(const FileList& files, const OptFileTotals& totals) = 0;
    // The selected rows, and the file entries of those that are file rows, in selection order.
    virtual int selectedRowCount() const = 0;
    virtual FileList selectedEntries() const = 0;
    // Asks ResultsDlg::isEnabled for every command again.
    virtual void refreshCommandStates() = 0;
    virtual void showRestart(bool show) = 0;
    virtual void setWaitCursor(bool on) = 0;
    // Runs the step progress dialog "Zipping Files" over the controller's items; returns when
    // the last one has reported done.
    virtual void runStepProgress(StepProgressController& progress) = 0;
    // Ends the modal run with the result (kDialogOK, kDialogCancel).
    virtual void end(int result) = 0;
};
