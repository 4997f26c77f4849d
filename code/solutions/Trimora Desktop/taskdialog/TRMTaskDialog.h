// The program's task dialog: title, main instruction, content, command links, a footer whose
// links open help topics, expandable details and an icon. Callers set the fields, then show().
// Runs through the installed task-dialog host (DesktopServices); user-interface thread only.
#pragma once

#include <string>
#include <vector>

#include "services/ITaskDialogHost.h"
#include "services/WindowHandle.h"
#include "taskdialog/TRMTaskDialogButton.h"

class TRMTaskDialog {
public:
    // Each string id loads its text; -1 leaves it empty. The buttons stay the caller's.
    TRMTaskDialog(WindowHandle parent, int titleId, int mainInstructionId, int contentId,
                  const std::vector<TRMTaskDialogButton>& buttons);

    // Runs the dialog modally; the id of the button that closed it (a custom button's id, or a
    // common button's result (services/DialogIds.h), kDialogCancel for Esc and the close box).
    int show();

    std::u16string windowTitle;
    std::u16string mainInstruction;
    std::u16string content;
    std::u16string footer;
    std::u16string expandedInformation;
    TaskDialogIcon mainIcon = TaskDialogIconNone;
    std::u16string customMainIcon;  // an image path; wins over mainIcon
    TaskDialogCommonButtons commonButtons;
    bool allowCancellation = true;
    // The button (a custom button's id or a common button's result) that Enter presses; 0: the first.
    int defaultButton = 0;
    // The toolkit's verification check box: shown when the text is not empty, read after show().
    std::u16string verificationText;
    bool verificationChecked = false;

    // What show() hands to the toolkit.
    TaskDialogContent describe() const;

private:
    WindowHandle parent_;
    const std::vector<TRMTaskDialogButton>& buttons_;
};
