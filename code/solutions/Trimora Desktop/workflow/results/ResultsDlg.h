// The results of a progress run, without a toolkit: the rows and their totals, the states of the
// commands and what each does with the selected files (e-mail, zip, export, open), and how the
// window ends (kDialogOK leaves the program, kDialogCancel "Restart" keeps the main window).
// The view (ui/results/ResultsDlgView) shows it. Main thread only.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "lists/IUIStateInformation.h"
#include "settings/constants/SettingsType.h"
#include "workflow/email/IEmailFeedback.h"
#include "workflow/filelist/FileList.h"
#include "workflow/results/IResultsDlgView.h"

class ITRMWorkflow;
class PPSettings;

// What the results are of: the workflow, the run's settings type and launch, a snapshot of its
// settings taken for the dialog, and its files.
struct ResultsRun {
    ITRMWorkflow& workflow;
    SettingsType settingsType;
    LaunchMode launchMode;
    std::shared_ptr<const PPSettings> settings;
    const FileList& files;
};

class ResultsDlg : public IUIStateInformation, public IEmailFeedback {
public:
    // The view and the run are borrowed for the dialog's life.
    ResultsDlg(IResultsDlgView& view, ResultsRun run);

    // Fills the rows, shows "Restart" only for desktop launches and sets the command states.
    void onInitDialog();
    bool isEnabled(int commandId) const;
    // A command of the bar, the menu or the buttons.
    void onCommand(int commandId);
    // A double click on a file row: its optimised file opens.
    void onDoubleClick();
    // Exit, Esc and File Exit: a ribbon run reopens its document first; the program ends.
    void onCancel();
    // The close box and Enter: the program ends.
    void onClose();

    // The Open drop-down offers no original when the originals were replaced.
    bool originalsReplaced() const;
    OptFileTotals totals() const;

    bool hasSelection() const override;
    bool hasSingleSelection() const override;
    bool selectionAllOptimized() const override;
    int fileCount() const override;
    bool isOutlookEnhanced() const override;
    bool isDesktopLaunch() const override;

    void showWarning(int stringId) override;
    void showError(const std::u16string& text) override;

private:
    void sendByEmail();
    void zipAndEmail();
    void addToZip();
    // Where the export's file dialog starts: the folder of the listed files, else Documents.
    std::u16string exportFolder() const;
    void openOptimized();
    void openOriginal();
    void openLocation(bool original);
    // Zips the files into zipPath on the step progress dialog and reports the files the zip
    // could not take. False after Cancel or when no zip was made.
    bool runZip(const std::vector<std::u16string>& files, const std::u16string& zipPath, bool& duplicatesNumbered);

    IResultsDlgView& view_;
    ResultsRun run_;
};
