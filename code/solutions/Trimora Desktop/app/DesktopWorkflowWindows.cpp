#include "app/DesktopWorkflowWindows.h"

#include "services/DesktopServices.h"
#include "taskdialog/TRMTaskDialog.h"
#include "ui/chooser/CChooseProfileDlg.h"
#include "utils/PathUtils.h"

int DesktopWorkflowWindows::runProfileChooser(ShellAction action, PPSettings& settings,
                                              std::shared_ptr<IProfileProvider> profiles) {
    return ::runProfileChooser(action, settings, profiles);
}

TaskDialogAnswer DesktopWorkflowWindows::showTaskDialog(WindowHandle parent, const TaskDialogRequest& request) {
    std::vector<TRMTaskDialogButton> buttons;
    for (const auto& b : request.buttons)
        buttons.push_back({-1, b.text, b.id});
    TRMTaskDialog dialog(parent, -1, -1, -1, buttons);
    dialog.windowTitle = request.title;
    dialog.mainInstruction = request.mainInstruction;
    dialog.content = request.content;
    dialog.footer = request.footer;
    dialog.verificationText = request.verificationText;
    dialog.commonButtons = request.commonButtons;
    dialog.allowCancellation = request.allowCancellation;
    dialog.mainIcon = request.icon;
    TaskDialogAnswer answer;
    answer.button = dialog.show();
    answer.verificationChecked = dialog.verificationChecked;
    return answer;
}

std::u16string DesktopWorkflowWindows::askSaveFileName(WindowHandle parent, const SaveFileQuestion& question) {
    const auto dialog = desktopServices().fileDialogs->create(FileDialogKind::Save);
    dialog->setFolder(qvutils::parent(question.proposedPath));
    dialog->setFileName(qvutils::fileName(question.proposedPath));
    dialog->setFileTypes(question.filterName + u"|" + question.pattern);
    dialog->setDefaultExtension(question.defaultExtension);
    return dialog->show(parent) ? dialog->getPath() : std::u16string();
}
