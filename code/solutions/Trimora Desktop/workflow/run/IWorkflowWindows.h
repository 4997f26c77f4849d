// The windows a run shows, as the workflow asks for them. The desktop program's views implement
// it; tests give a recording fake. Every call is modal and made on the main thread.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "services/ITaskDialogHost.h"
#include "settings/constants/SettingsType.h"
#include "workflow/run/WorkflowCodes.h"

class IProfileProvider;
class IQVTaskbarProgress;
class IResultsDlgPositioner;
class ITRMSettingsProfile;
class ITRMWorkflow;
class PPSettings;
struct RunList;

// A question or notice of the program's task dialog: texts ready to show; a button text holds the
// command link's title, a line feed and its note. Links in the footer name help topics.
struct TaskDialogButton {
    int id = 0;
    std::u16string text;
};

struct TaskDialogRequest {
    std::u16string title;
    std::u16string mainInstruction;
    std::u16string content;
    std::u16string footer;
    std::u16string verificationText; // a check box under the buttons when not empty
    std::vector<TaskDialogButton> buttons;
    TaskDialogCommonButtons commonButtons; // Cancel unless changed
    bool allowCancellation = true;         // Esc and the close box answer kDialogCancel
    TaskDialogIcon icon = TaskDialogIconNone;
};

struct TaskDialogAnswer {
    int button = kDialogCancel; // a button's id, or kDialogCancel when closed
    bool verificationChecked = false;
};

// A Save As question for one file type.
struct SaveFileQuestion {
    std::u16string proposedPath;
    std::u16string filterName; // "Compressed (zipped) Folder"
    std::u16string pattern;    // "*.zip"
    std::u16string defaultExtension; // without the dot; added when the name has another
};

class IWorkflowWindows {
public:
    virtual ~IWorkflowWindows() = default;

    // The profile chooser of an Explorer action: the user picks the profile and output location
    // into the settings (in memory). Returns kDialogOK or kDialogCancel.
    virtual int runProfileChooser(ShellAction action, PPSettings& settings,
                                  std::shared_ptr<IProfileProvider> profiles) = 0;
    // The main window over the run; its result (1001 to 1003 end the program with that code).
    virtual int runMainWindow(ITRMWorkflow& workflow) = 0;
    // One progress run over the run list with the settings snapshot and the profile: the
    // progress dialog with its controller. Returns the run's outcome.
    virtual ProgressOutcome runProgressDialog(WindowHandle owner, IQVTaskbarProgress& taskbar,
                                              std::shared_ptr<ITRMSettingsProfile> profile,
                                              std::shared_ptr<PPSettings> settings, RunList& run,
                                              ITRMWorkflow& workflow) = 0;
    // The results of the run; returns the dialog's result (kDialogOK: leave the program).
    virtual int runResultsDialog(IResultsDlgPositioner* positioner, SettingsType settingsType, LaunchMode launchMode,
                                 std::shared_ptr<PPSettings> settings, RunList& run, ITRMWorkflow& workflow) = 0;
    virtual TaskDialogAnswer showTaskDialog(WindowHandle parent, const TaskDialogRequest& request) = 0;
    // The path chosen (an existing file only after the user agreed to replace it); empty on cancel.
    virtual std::u16string askSaveFileName(WindowHandle parent, const SaveFileQuestion& question) = 0;
};
