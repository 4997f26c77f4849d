// The progress window for tests: a modal loop of its own over a queue of posted calls, whose
// timer ticks as soon as nothing is queued for a moment (no test waits 500 ms). It records what
// the window shows; hooks let a test press a button at a chosen moment.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "workflow/progress/ProgressDlg.h"

class FakeProgressView : public IProgressDlgView, private IStringRectFitTest {
public:
    explicit FakeProgressView(ProgressDlg& dialog) : dialog_(dialog) { dialog.setView(*this); }

    void post(std::function<void()> call) override {
        {
            std::lock_guard lock(mutex_);
            queue_.push_back(std::move(call));
        }
        ready_.notify_one();
        if (std::this_thread::get_id() != mainThread_ && onWorkerPost)
            onWorkerPost();
    }
    void startTimer(int intervalMs) override {
        timerRunning = true;
        timerInterval = intervalMs;
    }
    void stopTimer() override {
        timerRunning = false;
        if (onStopTimer)
            onStopTimer();
    }
    void endDialog(int result, int delayMs) override {
        ended = true;
        endResult = result;
        endDelayMs = delayMs;
    }
    void setTitle(const std::u16string& text) override { titles.push_back(text); }
    void setStepText(const std::u16string& text) override { stepTexts.push_back(text); }
    void setFileName(const std::u16string& text) override { fileNames.push_back(text); }
    TextRectangle fileNameRectangle() const override { return {0, 0, 40, 10}; }
    const IStringRectFitTest& fileNameFitTest() const override { return *this; }
    void setBarPosition(int percent) override { bar.push_back(percent); }
    void showButtons(bool sendOriginals, bool cancel) override {
        sendOriginalsShown = sendOriginals;
        cancelShown = cancel;
    }
    void enableButtons(bool enabled) override { buttonsEnabled = enabled; }
    void focusCancel() override { cancelFocused = true; }
    WindowHandle handle() const override { return 77; }

    // Runs the window until it ends: false when it would wait for ever (nothing queued, no timer).
    bool exec() {
        dialog_.onInitDialog();
        while (!ended) {
            std::function<void()> call;
            {
                std::unique_lock lock(mutex_);
                ready_.wait_for(lock, std::chrono::milliseconds(timerRunning ? 20 : 2000),
                                [this] { return !queue_.empty(); });
                if (!queue_.empty()) {
                    call = std::move(queue_.front());
                    queue_.pop_front();
                }
            }
            if (call)
                call();
            else if (timerRunning)
                dialog_.onTimer();
            else
                return false;
        }
        return true;
    }
    // Runs what is queued now (for tests that drive the dialog by hand).
    void drain() {
        for (;;) {
            std::function<void()> call;
            {
                std::lock_guard lock(mutex_);
                if (queue_.empty())
                    return;
                call = std::move(queue_.front());
                queue_.pop_front();
            }
            call();
        }
    }
    // From a worker: runs the action on the window's thread and waits until it has run.
    void runOnWindow(std::function<void()> action) {
        std::mutex done;
        std::condition_variable cv;
        bool ran = false;
        {
            std::lock_guard lock(mutex_);
            queue_.push_back([&] {
                action();
                std::lock_guard l(done);
                ran = true;
                cv.notify_one();
            });
        }
        ready_.notify_one();
        std::unique_lock l(done);
        cv.wait(l, [&] { return ran; });
    }

    std::function<void()> onWorkerPost; // on the worker, after its call is queued
    std::function<void()> onStopTimer;  // on the window, when a step's timer stops
    bool ended = false;
    int endResult = -1;
    int endDelayMs = -1;
    bool timerRunning = false;
    int timerInterval = 0;
    std::vector<std::u16string> titles, stepTexts, fileNames;
    std::vector<int> bar;
    bool sendOriginalsShown = false, cancelShown = false, buttonsEnabled = false, cancelFocused = false;

private:
    bool fits(const std::u16string& text, const TextRectangle& rect) const override {
        return static_cast<int>(text.size()) <= rect.right - rect.left;
    }

    ProgressDlg& dialog_;
    std::thread::id mainThread_ = std::this_thread::get_id();
    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<std::function<void()>> queue_;
};
