// The step progress dialog's window as its step machine sees it. Main thread only, except post,
// which any thread may call.
#pragma once

#include <functional>
#include <string>

class IStepProgressWindow {
public:
    virtual ~IStepProgressWindow() = default;

    // Runs the call later on the main thread; never waits. Calls still queued when the window
    // is gone are dropped.
    virtual void post(std::function<void()> call) = 0;
    // The bar runs from 0 to steps in steps of one and stands at 0.
    virtual void resetBar(int steps) = 0;
    virtual void stepBar() = 0;
    virtual void setText(const std::u16string& text) = 0;
    // After Cancel: the button, the text and the bar are disabled.
    virtual void disableControls() = 0;
    // Ends the modal run.
    virtual void end() = 0;
};
