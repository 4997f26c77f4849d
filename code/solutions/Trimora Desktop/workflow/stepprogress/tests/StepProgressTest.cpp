// The step machine over a window whose posted calls queue until the test runs them, as the
// event loop would.
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "workflow/stepprogress/StepProgressController.h"

namespace {

// The queue alone is shared between threads and guarded by mutex_. The log needs no lock: items
// write to it in prepare, start and finish, and the window in queued calls or onCancel, all on the
// test's thread.
class QueueWindow : public IStepProgressWindow {
public:
    void post(std::function<void()> call) override {
        std::lock_guard lock(mutex_);
        queue_.push_back(std::move(call));
        posted_.notify_one();
    }
    void resetBar(int steps) override { log.push_back("range " + std::to_string(steps)); }
    void stepBar() override { log.push_back("step"); }
    // Each UTF-16 unit is cut to one char, which is right for the ASCII names used here.
    void setText(const std::u16string& text) override { log.push_back("text " + std::string(text.begin(), text.end())); }
    void disableControls() override { log.push_back("disabled"); }
    void end() override { ended = true; }

    // Runs queued calls, waiting for those of workers, until the run ended.
    void runLoop() {
        while (!ended) {
            std::function<void()> call;
            {
                std::unique_lock lock(mutex_);
                // Ten seconds without a queued call count as a failure, so a lost itemDone does
                // not hang the test program.
                if (!posted_.wait_for(lock, std::chrono::seconds(10), [this] { return !queue_.empty(); }))
                    FAIL() << "the run never ended";
                // The call is taken out and the lock released before it runs, because it may post
                // again on this same thread, and std::mutex cannot be locked twice.
                call = std::move(queue_.front());
                queue_.pop_front();
            }
            call();
        }
    }

    std::vector<std::string> log;
    bool ended = false;

private:
    std::mutex mutex_;
    std::condition_variable posted_;
    std::deque<std::function<void()>> queue_;
};

// Reports one step and its name, then done: at once, or from a worker it joins in finish.
class Item : public IProgressViewCallback {
public:
    Item(IProgressView& view, std::string name, int steps, bool onWorker, std::vector<std::string>& log)
        : view_(view), name_(std::move(name)), steps_(steps), onWorker_(onWorker), log_(log) {}
    // Needed when the loop failed before finish: destroying a joinable std::thread ends the
    // program.
    ~Item() override {
        if (worker_.joinable())
            worker_.join();
    }
    void prepare() override { log_.push_back("prepare " + name_); }
    void start() override {
        log_.push_back("start " + name_);
        if (onWorker_)
            worker_ = std::thread([this] { work(); });
        else
            work();
    }
    void finish() override {
        // The worker may still be returning from itemDone here. Waiting for it is harmless, as its
        // posts do not wait for this thread.
        if (worker_.joinable())
            worker_.join();
        log_.push_back("finish " + name_);
    }
    int stepCount() const override { return steps_; }
    // Written by work, perhaps on the worker, and read by the test after finish has joined it.
    bool sawCancel = false;

private:
    void work() {
        sawCancel = view_.isCancelled();
        if (!sawCancel) {
            view_.step();
            view_.setText(std::u16string(name_.begin(), name_.end()));
        }
        // Reported after a cancel too; without it the run would wait for this item for good.
        view_.itemDone();
    }

    IProgressView& view_;
    std::string name_;
    int steps_;
    bool onWorker_;
    std::vector<std::string>& log_;
    std::thread worker_;
};

// The log reads the same for b on its worker as for a and c: step and text are queued before
// itemDone, so they run before finish. c announces 0 steps and still steps once, which the
// controller passes on unchecked.
TEST(StepProgress, RunsItemsInTurnWithTheBarResetForEach) {
    QueueWindow window;
    StepProgressController progress;
    progress.setWindow(window);
    Item a(progress, "a", 2, false, window.log), b(progress, "b", 5, true, window.log), c(progress, "c", 0, false, window.log);
    progress.setItems({&a, &b, &c});

    progress.onInitDialog();
    EXPECT_TRUE(window.log.empty()); // begun from the event loop, not from the dialog's set-up
    window.runLoop();

    const std::vector<std::string> expected = {
        "prepare a", "range 2", "start a", "step", "text a", "finish a",
        "prepare b", "range 5", "start b", "step", "text b", "finish b",
        "prepare c", "range 0", "start c", "step", "text c", "finish c"};
    EXPECT_EQ(window.log, expected);
    EXPECT_TRUE(window.ended);
}

TEST(StepProgress, CancelWaitsForTheItemsAndStillBeginsTheRest) {
    QueueWindow window;
    StepProgressController progress;
    progress.setWindow(window);
    Item a(progress, "a", 1, true, window.log), b(progress, "b", 1, false, window.log);
    progress.setItems({&a, &b});
    progress.onInitDialog();

    // The start is queued but has not run yet. "disabled" therefore leads the log, as onCancel
    // calls the window directly, and both items see the cancel and log neither step nor text.
    progress.onCancel();
    EXPECT_TRUE(progress.isCancelled());
    EXPECT_FALSE(window.ended);
    window.runLoop();

    EXPECT_TRUE(a.sawCancel && b.sawCancel);
    const std::vector<std::string> expected = {"disabled", "prepare a", "range 1", "start a", "finish a",
                                               "prepare b", "range 1", "start b", "finish b"};
    EXPECT_EQ(window.log, expected);
    EXPECT_TRUE(window.ended);
}

// Even an empty run ends from the event loop, by the call onInitDialog queued.
TEST(StepProgress, EndsAtOnceWithoutItems) {
    QueueWindow window;
    StepProgressController progress;
    progress.setWindow(window);
    progress.onInitDialog();
    window.runLoop();
    EXPECT_TRUE(window.ended);
    EXPECT_TRUE(window.log.empty());
}

} // namespace
