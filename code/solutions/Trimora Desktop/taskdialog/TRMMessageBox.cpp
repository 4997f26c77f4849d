/*
 * Fills a dialog content with only a caption, text, icon and common buttons, and returns the
 * result of the installed host's run.
 */
#include "taskdialog/TRMMessageBox.h"

#include "services/DesktopServices.h"
#include "strings/ProductVersion.h"

int showMessageBox(WindowHandle parent, const std::u16string& text, TaskDialogIcon icon, TaskDialogCommonButtons buttons,
                   int defaultButton) {
    TaskDialogContent content;
    content.windowTitle = kProgramName;
    content.content = text;
    content.icon = icon;
    content.commonButtons = buttons;
    content.defaultButton = defaultButton;
    // The host takes a check-box state by reference; this box sets no verification text, so the
    // value is dropped.
    bool unused = false;
    return desktopServices().taskDialogs->run(parent, content, [](const std::u16string&) {}, unused);
}
