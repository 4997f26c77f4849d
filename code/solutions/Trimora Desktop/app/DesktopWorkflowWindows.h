// The windows a run asks for, as far as they are the program's common dialogs: questions and
// notices through the program's task dialog, Save As through the file dialog, and the profile
// chooser of Explorer actions. The run's own windows (main window, progress and results) are
// left to the subclass.
#pragma once

#include "workflow/run/IWorkflowWindows.h"

class DesktopWorkflowWindows : public IWorkflowWindows {
public:
    int runProfileChooser(ShellAction action, PPSettings& settings, std::shared_ptr<IProfileProvider> profiles) override;
    TaskDialogAnswer showTaskDialog(WindowHandle parent, const TaskDialogRequest& request) override;
    std::u16string askSaveFileName(WindowHandle parent, const SaveFileQuestion& question) override;
};
