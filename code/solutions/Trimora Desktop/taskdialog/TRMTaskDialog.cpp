/*
 * Turns the fields a caller has set into the content that the installed task-dialog host runs. The
 * constructor loads the strings at once, so a caller can replace them before show(), which builds
 * the content afresh through describe(). The state of the verification box travels through the
 * same member in both directions.
 */
#include "taskdialog/TRMTaskDialog.h"

#include "help/HelpTopics.h"
#include "services/DesktopServices.h"
#include "settings/constants/StringResources.h"
#include "strings/DesktopStringIds.h"

namespace {
std::u16string textOf(int id) { return id == -1 ? std::u16string() : loadString(id); }
} // namespace

TRMTaskDialog::TRMTaskDialog(WindowHandle parent, int titleId, int mainInstructionId, int contentId,
                             const std::vector<TRMTaskDialogButton>& buttons)
    : windowTitle(textOf(titleId)), mainInstruction(textOf(mainInstructionId)), content(textOf(contentId)),
      parent_(parent), buttons_(buttons) {}

// Reads buttons_ through a reference, so the caller's vector must still exist at each describe()
// and show().
TaskDialogContent TRMTaskDialog::describe() const {
    TaskDialogContent d;
    d.windowTitle = windowTitle;
    d.mainInstruction = mainInstruction;
    d.content = content;
    for (const auto& b : buttons_)
        d.buttons.push_back({b.buttonId, b.text.empty() ? loadString(b.stringId) : b.text});
    d.commandLinks = !d.buttons.empty();
    d.allowCancellation = allowCancellation;
    d.commonButtons = commonButtons;
    d.defaultButton = defaultButton;
    d.footer = footer;
    // Both labels are set only together with details; a dialog without details hands over empty
    // ones.
    if (!expandedInformation.empty()) {
        d.expandedInformation = expandedInformation;
        d.expandedControlText = loadString(IDS_HIDE_DETAILS);
        d.collapsedControlText = loadString(IDS_DETAILS);
    }
    d.icon = mainIcon;
    d.customIcon = customMainIcon;
    d.verificationText = verificationText;
    d.verificationChecked = verificationChecked;
    return d;
}

int TRMTaskDialog::show() {
    // A copy, so that the link handler captures the handle and not this object.
    const WindowHandle parent = parent_;
    // A link's target is a help topic, opened over the dialog's parent while the dialog stays.
    return desktopServices().taskDialogs->run(
        parent_, describe(), [parent](const std::u16string& topic) { showHelpTopic(parent, topic); },
        verificationChecked);
}
