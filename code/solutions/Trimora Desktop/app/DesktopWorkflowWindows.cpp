/*
 * Opens the windows a workflow run asks for and returns their answers as plain values. Each call
 * builds its window on the stack, shows it and reads the result after it has closed, so no window
 * outlives its call. Only the inbox pointer is kept between calls: the main window is its receiver
 * just for the time it runs. The progress window also has a controller, which must end the run
 * before the window is destroyed.
 */
#include "app/DesktopWorkflowWindows.h"

#include "app/HandOverInbox.h"
#include "services/DesktopServices.h"
#include "taskdialog/TRMTaskDialog.h"
#include "ui/ForeignOwner.h"
#include "ui/WidgetHandle.h"
#include "ui/chooser/CChooseProfileDlg.h"
#include "ui/mainwindow/CTrimoraDlg.h"
#include "ui/progress/ProgressDlgView.h"
#include "ui/results/ResultsDlgView.h"
#include "utils/PathUtils.h"
#include "utils/ScopeGuard.h"
#include "workflow/progress/ProgressDlg.h"
#include "workflow/progress/ProgressDlgController.h"
#include "workflow/run/RunList.h"

int DesktopWorkflowWindows::runProfileChooser(ShellAction action, PPSettings& settings,
                                              std::shared_ptr<IProfileProvider> profiles) {
    // The leading :: picks the free function; without it this method would call itself without
    // end.
    return ::runProfileChooser(action, settings, profiles);
}

int DesktopWorkflowWindows::runMainWindow(ITRMWorkflow& workflow) {
    CTrimoraDlg window(workflow);
    workflow.attachWindow(handleOf(&window));
    if (inbox_) {
        window.setHandOver(inbox_);
        // Files that already wait are not added during this call: the inbox posts their delivery
        // to the event loop.
        inbox_->setReceiver(&window);
    }
    // Declared after the window, so it runs before the window is destroyed, also when an exception
    // leaves run(). The inbox then holds no pointer to a dead window, and records that come later
    // stay queued.
    const qvutils::ScopeGuard detach([this] {
        if (inbox_)
            inbox_->setReceiver(nullptr);
    });
    return window.run();
}

TaskDialogAnswer DesktopWorkflowWindows::showTaskDialog(WindowHandle parent,
                                                        const TaskDialogRequest& request) {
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

std::u16string DesktopWorkflowWindows::askSaveFileName(WindowHandle parent,
                                                       const SaveFileQuestion& question) {
    const auto dialog = desktopServices().fileDialogs->create(FileDialogKind::Save);
    dialog->setFolder(qvutils::parent(question.proposedPath));
    dialog->setFileName(qvutils::fileName(question.proposedPath));
    // The name and the pattern are joined by a bar: "PDF files" and "*.pdf" become "PDF
    // files|*.pdf".
    dialog->setFileTypes(question.filterName + u"|" + question.pattern);
    dialog->setDefaultExtension(question.defaultExtension);
    // An empty string tells the caller that the dialog ended without a file name.
    return dialog->show(parent) ? dialog->getPath() : std::u16string();
}

ProgressOutcome DesktopWorkflowWindows::runProgressDialog(WindowHandle owner, IQVTaskbarProgress& taskbar,
                                                          std::shared_ptr<ITRMSettingsProfile> profile,
                                                          std::shared_ptr<PPSettings> settings, RunList& run,
                                                          ITRMWorkflow& workflow) {
    ProgressDlg dialog(taskbar);
    ProgressDlgController controller(dialog, std::move(settings), run, workflow, *this, std::move(profile));
    dialog.setController(controller, static_cast<int>(run.files.size()));
    // Built last and so destroyed first: the view goes before the controller, and both before the
    // dialog they were given.
    ProgressDlgView view(dialog, widgetOf(owner));
    attachToForeignOwner(view, owner);
    view.run();
    controller.endRun(); // before the window goes: a worker still running posts to it
    return dialog.outcome();
}

int DesktopWorkflowWindows::runResultsDialog(IResultsDlgPositioner* positioner, SettingsType settingsType,
                                             LaunchMode launchMode, std::shared_ptr<PPSettings> settings,
                                             RunList& run, ITRMWorkflow& workflow) {
    // Of the run, only its files are passed on; the parent window comes from the workflow.
    return runResultsDlg(positioner, {workflow, settingsType, launchMode, std::move(settings), run.files},
                         workflow.getParentWindow());
}
