// "Zipping Files": the step progress dialog of the results' zip and e-mail commands. A thin
// window over StepProgressController: "Adding:" with the current item's text (shortened in the
// middle), a bar and Cancel. Cancel, Esc and the close box only cancel; the window closes when
// the last item reported done.
//
//     StepProgressController progress;
//     ZipFiles zip(paths, progress, zipPath);
//     progress.setItems({&zip});
//     runProgressView(progress, parent);
#pragma once

#include "ui/CDCStringRectFit.h"
#include "ui/dialogs/CRMAwareDialog.h"
#include "workflow/stepprogress/IStepProgressWindow.h"
#include "workflow/stepprogress/StepProgressController.h"

class QLabel;
class QProgressBar;
class QPushButton;

class ProgressView : public CRMAwareDialog, public IStepProgressWindow {
public:
    ProgressView(StepProgressController& controller, QWidget* parent);

    // Runs the items modally; returns when every item has reported done.
    int run();

    void post(std::function<void()> call) override;
    void resetBar(int steps) override;
    void stepBar() override;
    void setText(const std::u16string& text) override;
    void disableControls() override;
    void end() override;

    void close() override;
    void reject() override;

private:
    StepProgressController& controller_;
    QLabel* text_;
    QProgressBar* bar_;
    QPushButton* cancel_;
    CDCStringRectFitTest fitTest_;
};

// Builds the window over the controller and runs it.
int runProgressView(StepProgressController& controller, QWidget* parent);
