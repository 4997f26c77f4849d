// The toolkit's task dialog: shows one fully described dialog modally and answers which button
// closed it. The program's own task dialog (TRMTaskDialog) fills the description.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "services/DialogIds.h"
#include "services/WindowHandle.h"

enum TaskDialogIcon : int {
    TaskDialogIconNone = 0,
    TaskDialogIconWarning,
    TaskDialogIconError,
    TaskDialogIconInformation,
    TaskDialogIconShield,
    TaskDialogIconQuestion,
};

struct TaskDialogCommonButtons {
    bool ok = false;
    bool cancel = true;
    bool yes = false;
    bool no = false;
    bool close = false;
    bool retry = false;
};

struct TaskDialogContent {
    std::u16string windowTitle;
    std::u16string mainInstruction;
    std::u16string content;
    std::u16string footer;
    std::u16string expandedInformation;
    std::u16string expandedControlText;   // the expander's text while the details show
    std::u16string collapsedControlText;  // and while they are hidden
    struct Button {
        int id;
        std::u16string text;  // a command link: title, then "\n" and its note
    };
    std::vector<Button> buttons;
    bool commandLinks = false;
    bool allowCancellation = true;  // Esc and the close box end the dialog (with kDialogCancel)
    TaskDialogCommonButtons commonButtons;
    int defaultButton = 0;  // the button (a custom id or a common result) that Enter presses; 0: the toolkit's choice
    TaskDialogIcon icon = TaskDialogIconNone;
    std::u16string customIcon;        // an image file or resource path; wins over icon
    std::u16string verificationText;  // a check box under the buttons when not empty
    bool verificationChecked = false;
};

class ITaskDialogHost {
public:
    virtual ~ITaskDialogHost() = default;
    // Runs the dialog modally, placed over the parent, and returns the id of the button that
    // closed it. A click on a link (an <a href="..."> of content or footer) calls onLink with its
    // target while the dialog stays open. verificationChecked receives the check box's state.
    virtual int run(WindowHandle parent, const TaskDialogContent& content,
                    const std::function<void(const std::u16string& target)>& onLink, bool& verificationChecked) = 0;
};
