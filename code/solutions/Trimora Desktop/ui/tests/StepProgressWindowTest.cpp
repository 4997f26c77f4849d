// "Zipping Files" over real work items: the results' zip of two files, and an item that runs
// until it is cancelled, which Esc cannot close early.
#include <atomic>
#include <thread>

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include <gtest/gtest.h>

#include "TestSupport.h"
#include "WidgetTestSupport.h"
#include "ui/stepprogress/ProgressView.h"
#include "utils/TextConversion.h"
#include "workflow/results/ZipFiles.h"

namespace {

// Works on a thread of its own until the run is cancelled.
class UntilCancelled : public IProgressViewCallback {
public:
    // Keeps only a reference, so the view has to outlive this item and its thread.
    explicit UntilCancelled(IProgressView& view) : view_(view) {}
    // Joins a thread that is still running, because destroying a joinable std::thread ends the
    // program.
    ~UntilCancelled() override { finish(); }
    void prepare() override {}
    void start() override {
        worker_ = std::thread([this] {
            view_.setText(u"/home/ann/waiting.pptx");
            // The loop has no other way out than cancellation, so the window is certain to be
            // still at work when the test presses Esc.
            while (!view_.isCancelled())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            view_.itemDone();
        });
    }
    // The check lets this run before start and more than once: after the first join the thread is
    // no longer joinable, so the destructor's call does nothing.
    void finish() override {
        if (worker_.joinable())
            worker_.join();
    }
    int stepCount() const override { return 3; }

private:
    IProgressView& view_;
    std::thread worker_;
};

// Two items zip the same two files to different archives, so the run has to go on from the first
// item to the second before the window closes.
TEST(StepProgressWindow, ZipsTheFilesAndClosesAfterTheLastItem) {
    trmtest::TempDir dir;
    trmtest::writeFile(dir / "a.txt", "first");
    trmtest::writeFile(dir / "b.txt", "second");
    const std::vector<std::u16string> files = {qvutils::fromUTF8((dir / "a.txt").string()),
                                               qvutils::fromUTF8((dir / "b.txt").string())};
    StepProgressController progress;
    ZipFiles first(files, progress, qvutils::fromUTF8((dir / "one.zip").string()));
    ZipFiles second(files, progress, qvutils::fromUTF8((dir / "two.zip").string()));
    progress.setItems({&first, &second});
    EXPECT_EQ(runProgressView(progress, nullptr), 2);
    EXPECT_TRUE(first.failedFiles().empty() && second.failedFiles().empty());
    // unzip -t reads the archive through and checks its checksums, so a damaged or missing zip
    // gives a nonzero exit code. The unzip program must be installed where the tests run.
    for (const char* zip : {"one.zip", "two.zip"})
        EXPECT_EQ(trmtest::run({"unzip", "-t", (dir / zip).string()}).exitCode, 0) << zip;
}

// The item is declared after the controller and so destroyed before it, which means the worker is
// joined while the controller it polls still exists.
TEST(StepProgressWindow, CancelWaitsForTheItemToReportDone) {
    StepProgressController progress;
    UntilCancelled item(progress);
    progress.setItems({&item});
    whenModal([&](QWidget& modal) {
        auto& view = dynamic_cast<ProgressView&>(modal);
        EXPECT_EQ(view.windowTitle(), u"Zipping Files"_qs);
        // The text comes from the worker's thread, so it may not be there yet when the window
        // opens. Events are processed until a label shows it.
        while (!findByText<QLabel>(view, u"/home/ann/waiting.pptx"_qs))
            QApplication::processEvents(QEventLoop::AllEvents, 10);
        // The bar's range comes from the item's stepCount, which is 3.
        EXPECT_EQ(view.findChild<QProgressBar*>()->maximum(), 3);
        screenshot(view, "stepprogress");
        view.reject(); // Esc: cancels, the window stays until the item reported done
        EXPECT_TRUE(view.isVisible());
        EXPECT_FALSE(findByText<QPushButton>(view, u"Cancel"_qs)->isEnabled());
    });
    // Blocks until the window closes, which is why the step above is queued first.
    runProgressView(progress, nullptr);
    EXPECT_TRUE(progress.isCancelled());
}

} // namespace
