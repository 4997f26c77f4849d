// The step machine of the step progress dialog: runs its work items one after the other and is
// the IProgressView they report to. An item's step, setText and itemDone reach the window by
// queued calls, so an item's worker never waits for the main thread, and the main thread may
// wait for a worker (an item's finish) without a deadlock. The run ends when no item is left,
// at once when it was given none. After Cancel the run waits for the items to report done; the
// remaining items are still begun and are expected to read isCancelled and stop early.
#pragma once

#include <atomic>
#include <cstddef>
#include <string>
#include <vector>

#include "workflow/stepprogress/IProgressView.h"
#include "workflow/stepprogress/IProgressViewCallback.h"
#include "workflow/stepprogress/IStepProgressWindow.h"

class StepProgressController : public IProgressView {
public:
    // The items are borrowed and must outlive the run; set before the window is shown.
    void setItems(std::vector<IProgressViewCallback*> items) { items_ = std::move(items); }
    void setWindow(IStepProgressWindow& window) { window_ = &window; }

    // The window's events, main thread.
    void onInitDialog();
    void onCancel();

    // IProgressView: any thread.
    void step() override;
    void setText(const std::u16string& text) override;
    bool isCancelled() const override { return cancelled_.load(); }
    void itemDone() override;

private:
    void startProcessing();
    void stopProcessing();
    void beginItem();

    std::vector<IProgressViewCallback*> items_;
    std::size_t current_ = 0;
    std::atomic<bool> cancelled_{false};
    IStepProgressWindow* window_ = nullptr;
};
