// The window of a progress run as the step machine (ProgressDlg) drives it: texts, the bar, the
// two buttons, the poll timer, queued calls and the end of the modal run. The Qt dialog implements
// it; tests give a fake with an event loop of their own. User-interface thread, except post().
#pragma once

#include <functional>
#include <string>

#include "services/WindowHandle.h"
#include "workflow/common/Ellipsize.h"

class IProgressDlgView {
public:
    virtual ~IProgressDlgView() = default;

    // Queues the call to run on the user-interface thread after the events before it, in order.
    // Any thread may post; a call still queued when the window is gone is dropped.
    virtual void post(std::function<void()> call) = 0;
    // The poll timer: the view calls ProgressDlg::onTimer every intervalMs until it is stopped.
    virtual void startTimer(int intervalMs) = 0;
    virtual void stopTimer() = 0;
    // Ends the modal run with the result after the delay (0: as soon as the current event is done).
    virtual void endDialog(int result, int delayMs) = 0;

    virtual void setTitle(const std::u16string& text) = 0;
    virtual void setStepText(const std::u16string& text) = 0;
    virtual void setFileName(const std::u16string& text) = 0;
    // The file name's place and how a text is measured there, for shortening a long name.
    virtual TextRectangle fileNameRectangle() const = 0;
    virtual const IStringRectFitTest& fileNameFitTest() const = 0;
    // 0 to 100.
    virtual void setBarPosition(int percent) = 0;

    virtual void showButtons(bool sendOriginals, bool cancel) = 0;
    virtual void enableButtons(bool enabled) = 0;
    virtual void focusCancel() = 0;

    // The window, as owner of the questions the run asks.
    virtual WindowHandle handle() const = 0;
};
