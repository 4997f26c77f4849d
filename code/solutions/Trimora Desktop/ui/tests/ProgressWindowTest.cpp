// The progress window over its step machine: what it shows in the middle of a run, and that Esc
// and the close box press Cancel instead of ending it.
#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include <gtest/gtest.h>

#include "FakeWorkflowWindows.h"
#include "WidgetTestSupport.h"
#include "settings/profiles/TRMUserSettingsProfile.h"
#include "ui/progress/ProgressDlgView.h"
#include "workflow/progress/ProgressDlg.h"
#include "workflow/progress/ProgressDlgController.h"
#include "workflow/run/CTRMWorkflow.h"

namespace {

TEST(ProgressWindow, ShowsTheRunningFileAndOnlyCancelsOnEscape) {
    FakeWorkflowWindows windows;
    CTRMWorkflow workflow(CommandLine(u"Trimora /outlook /tmp/list.tmp"), windows, nullptr);
    RunList run;
    for (const auto* name : {u"/home/ann/Quarterly report.pptx",
                             u"/home/ann/Budget 2027 with a name long enough "
                             u"to be shortened in the middle of it.xlsx",
                             u"/home/ann/Photo.jpg"})
        run.files.push_back(std::make_shared<FileToOptimize>(name));
    ProgressDlg dialog(workflow);
    ProgressDlgController controller(dialog, workflow.makeSettings(), run, workflow, windows,
                                     std::make_shared<TRMUserSettingsProfile>());
    dialog.setController(controller, 3);
    ProgressDlgView view(dialog, nullptr);

    // The second file, 40 % through it: 1.4 of 3 files.
    controller.setMode(ProgressDlgController::ModeOptimize);
    controller.setCurrentFileIndex(1);
    controller.setInputPath(run.files[1]->sourcePath);
    view.setTitle(u"Trimora Desktop 9 - Optimizing");
    view.show();
    dialog.beginStep();
    dialog.addWork(10, false);
    dialog.advance(4, false);
    QApplication::processEvents();

    const auto labels = view.findChildren<QLabel*>();
    ASSERT_EQ(labels.size(), 2);
    EXPECT_EQ(labels[0]->text(), u"Optimizing file 2 of 3"_qs);
    EXPECT_TRUE(labels[1]->text().contains(u"..."_qs));
    EXPECT_LE(labels[1]->fontMetrics().horizontalAdvance(labels[1]->text()), labels[1]->width());
    EXPECT_EQ(view.findChild<QProgressBar*>()->value(), 47); // 1.4 x 100 / 3, rounded
    auto* sendOriginals = findByText<QPushButton>(view, u"Send original attachments"_qs);
    auto* cancel = findByText<QPushButton>(view, u"Cancel"_qs);
    ASSERT_TRUE(sendOriginals && cancel);
    EXPECT_TRUE(sendOriginals->isVisible() && cancel->isVisible()); // an Outlook run
    screenshot(view, "progress");

    view.reject(); // Esc: the run is cancelled, the window waits for the worker
    EXPECT_TRUE(controller.isCancelled());
    EXPECT_TRUE(view.isVisible());
    EXPECT_EQ(dialog.outcome(), ProgressCancelled);
    view.stopTimer();
}

// Before its first file starts (a file that keeps the pre-checks waiting), an Explorer run's
// window already offers only Cancel.
TEST(ProgressWindow, OffersOnlyTheRunsButtonsFromTheStart) {
    FakeWorkflowWindows windows;
    CTRMWorkflow workflow(CommandLine(u"Trimora /shelloptcopies /home/ann/Photo.jpg"), windows, nullptr);
    RunList run;
    run.files.push_back(std::make_shared<FileToOptimize>(u"/home/ann/Photo.jpg"));
    ProgressDlg dialog(workflow);
    ProgressDlgController controller(dialog, workflow.makeSettings(), run, workflow, windows,
                                     std::make_shared<TRMUserSettingsProfile>());
    dialog.setController(controller, 1);
    ProgressDlgView view(dialog, nullptr);
    dialog.onInitDialog();
    view.show();
    auto* sendOriginals = findByText<QPushButton>(view, u"Send original attachments"_qs);
    auto* cancel = findByText<QPushButton>(view, u"Cancel"_qs);
    ASSERT_TRUE(sendOriginals && cancel);
    EXPECT_FALSE(sendOriginals->isVisible());
    EXPECT_TRUE(cancel->isVisible());
}

} // namespace
