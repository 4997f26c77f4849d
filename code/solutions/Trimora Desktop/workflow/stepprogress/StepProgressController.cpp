/*
 * Runs the items in turn by queued calls: beginItem starts one, its itemDone queues
 * stopProcessing, and that finishes it and begins the next or ends the window. current_ is touched
 * in those queued calls alone and needs no lock.
 */
#include "workflow/stepprogress/StepProgressController.h"

void StepProgressController::onInitDialog() {
    window_->post([this] { startProcessing(); });
}

void StepProgressController::onCancel() {
    window_->disableControls();
    cancelled_.exchange(true);
}

void StepProgressController::step() {
    window_->post([this] { window_->stepBar(); });
}

void StepProgressController::setText(const std::u16string& text) {
    window_->post([this, text] { window_->setText(text); });
}

void StepProgressController::itemDone() {
    // Queued even when start reports done at once, so finish does not run inside the item's own
    // start.
    window_->post([this] { stopProcessing(); });
}

void StepProgressController::startProcessing() {
    current_ = 0;
    // Nothing to run would leave the dialog open for good.
    if (items_.empty()) {
        window_->end();
        return;
    }
    beginItem();
}

void StepProgressController::stopProcessing() {
    if (current_ >= items_.size())
        return; // a second itemDone of the last item
    items_[current_]->finish();
    ++current_;
    if (current_ < items_.size())
        beginItem();
    else
        window_->end();
}

void StepProgressController::beginItem() {
    IProgressViewCallback& item = *items_[current_];
    item.prepare();
    window_->resetBar(item.stepCount());
    item.start();
}
