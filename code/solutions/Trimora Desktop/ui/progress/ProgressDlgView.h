// The progress window of a run: step text, file name, bar, "Send original attachments" and
// Cancel. It only shows and forwards: the step machine (ProgressDlg) decides. Esc and the close
// box press Cancel, which ends the window only once the running worker has stopped.
#pragma once

#include <QTimer>

#include "ui/CDCStringRectFit.h"
#include "ui/dialogs/CRMAwareDialog.h"
#include "workflow/progress/IProgressDlgView.h"

class ProgressDlg;
class QLabel;
class QProgressBar;
class QPushButton;

class ProgressDlgView : public CRMAwareCXTResizeDialog, public IProgressDlgView {
public:
    // Becomes the dialog's window; parent may be null.
    ProgressDlgView(ProgressDlg& dialog, QWidget* parent);

    // Runs the window modally from its first step to its end; returns how it ended.
    int run();

    // IProgressDlgView
    void post(std::function<void()> call) override;
    void startTimer(int intervalMs) override;
    void stopTimer() override;
    void endDialog(int result, int delayMs) override;
    void setTitle(const std::u16string& text) override;
    void setStepText(const std::u16string& text) override;
    void setFileName(const std::u16string& text) override;
    TextRectangle fileNameRectangle() const override;
    const IStringRectFitTest& fileNameFitTest() const override { return fitTest_; }
    void setBarPosition(int percent) override;
    void showButtons(bool sendOriginals, bool cancel) override;
    void enableButtons(bool enabled) override;
    void focusCancel() override;
    WindowHandle handle() const override;

    // IRMAware: the session ends.
    void close() override;
    void reject() override;

private:
    ProgressDlg& dialog_;
    QLabel* stepText_;
    QLabel* fileName_;
    QProgressBar* bar_;
    QPushButton* sendOriginals_;
    QPushButton* cancel_;
    QTimer timer_;
    CDCStringRectFitTest fitTest_;
};
