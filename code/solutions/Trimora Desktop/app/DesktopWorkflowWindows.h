// The windows a run asks for: questions and notices through the program's task dialog, Save As
// through the file dialog, the profile chooser of Explorer actions and the progress window with
// its controller, the main window, which takes what later instances hand over while it runs,
// and the results of a run.
#pragma once

#include "workflow/run/IWorkflowWindows.h"

class HandOverInbox;

class DesktopWorkflowWindows : public IWorkflowWindows {
public:
    // Where later instances' files wait for the main window; not owned (null: none come).
    void setHandOverInbox(HandOverInbox* inbox) { inbox_ = inbox; }

    int runMainWindow(ITRMWorkflow& workflow) override;
    int runProfileChooser(ShellAction action, PPSettings& settings,
                          std::shared_ptr<IProfileProvider> profiles) override;
    TaskDialogAnswer showTaskDialog(WindowHandle parent, const TaskDialogRequest& request) override;
    std::u16string askSaveFileName(WindowHandle parent, const SaveFileQuestion& question) override;
    ProgressOutcome runProgressDialog(WindowHandle owner, IQVTaskbarProgress& taskbar,
                                      std::shared_ptr<ITRMSettingsProfile> profile,
                                      std::shared_ptr<PPSettings> settings, RunList& run,
                                      ITRMWorkflow& workflow) override;
    int runResultsDialog(IResultsDlgPositioner* positioner, SettingsType settingsType, LaunchMode launchMode,
                         std::shared_ptr<PPSettings> settings, RunList& run, ITRMWorkflow& workflow) override;

private:
    HandOverInbox* inbox_ = nullptr;
};
