/*
 * Checks how the workflow's questions turn into common dialogs, with fakes in place of the
 * desktop. Answers are queued in the fakes first, then a question is asked through the windows
 * object, and last the test compares both the returned answer and the dialog the fake recorded.
 * The run's own windows are overridden to report a cancel at once, so none of them can open.
 */
#include <gtest/gtest.h>

#include "app/DesktopWorkflowWindows.h"
#include "services/fakes/FakeDesktopServices.h"

namespace {

// The run's own windows are not the common dialogs' business.
struct CommonDialogsOnly : DesktopWorkflowWindows {
    int runProfileChooser(ShellAction, PPSettings&, std::shared_ptr<IProfileProvider>) override { return kDialogCancel; }
    int runMainWindow(ITRMWorkflow&) override { return kDialogCancel; }
    ProgressOutcome runProgressDialog(WindowHandle, IQVTaskbarProgress&, std::shared_ptr<ITRMSettingsProfile>,
                                      std::shared_ptr<PPSettings>, RunList&, ITRMWorkflow&) override {
        return ProgressCancelled;
    }
    int runResultsDialog(IResultsDlgPositioner*, SettingsType, LaunchMode, std::shared_ptr<PPSettings>, RunList&,
                         ITRMWorkflow&) override {
        return kDialogCancel;
    }
};

TEST(DesktopWorkflowWindows, QuestionsGoToTheTaskDialogAndSaveAsToTheFileDialog) {
    FakeDesktopServices services;
    CommonDialogsOnly windows;
    // 210 is the id of the first button in the question below, so the same number has to come back
    // as the answer's button.
    services.taskDialogs->answers = {210};
    services.taskDialogs->checkVerification = true;
    const TaskDialogAnswer answer = windows.showTaskDialog(
        7, {u"Title", u"Instruction", u"Content", u"<a href=\"t.html\">why</a>", u"Don't show this again",
            {{210, u"Continue\nJust add the first 10000 files."}, {211, u"Cancel\nDo not add any selected files."}},
            {.ok = false, .cancel = false},
            false,
            TaskDialogIconWarning});
    EXPECT_EQ(answer.button, 210);
    EXPECT_TRUE(answer.verificationChecked);
    const TaskDialogContent& shown = services.taskDialogs->shown.at(0);
    EXPECT_EQ(shown.windowTitle, u"Title");
    EXPECT_EQ(shown.footer, u"<a href=\"t.html\">why</a>");
    EXPECT_TRUE(shown.commandLinks);
    EXPECT_EQ(shown.buttons.at(1).id, 211);
    EXPECT_FALSE(shown.commonButtons.cancel);  // a question only its buttons answer
    EXPECT_FALSE(shown.allowCancellation);
    EXPECT_EQ(shown.icon, TaskDialogIconWarning);
    EXPECT_EQ(services.taskDialogs->parents.at(0), 7u);

    // One entry per question, used in order: the first call gets a path, the second an empty list,
    // which stands for a cancelled dialog and comes back as an empty name.
    services.fileDialogs->answers = {{u"/tmp/out.zip"}, {}};
    const SaveFileQuestion question{u"/tmp/a/b.zip", u"Compressed (zipped) Folder", u"*.zip", u"zip"};
    EXPECT_EQ(windows.askSaveFileName(7, question), u"/tmp/out.zip");
    const FakeFileDialog& dialog = services.fileDialogs->shown.at(0);
    EXPECT_EQ(dialog.kind, FileDialogKind::Save);
    // The suggested path is split at its last separator: "/tmp/a/b.zip" opens the dialog in
    // "/tmp/a" with "b.zip" as the name.
    EXPECT_EQ(dialog.folder, u"/tmp/a");
    EXPECT_EQ(dialog.fileName, u"b.zip");
    EXPECT_EQ(dialog.defaultExtension, u"zip");
    // Stops the test here on a wrong count, since the next line reads the first element.
    ASSERT_EQ(dialog.types.size(), 1u);
    EXPECT_EQ(dialog.types[0].pattern, u"*.zip");
    EXPECT_EQ(windows.askSaveFileName(7, question), u"");  // cancelled
}

} // namespace
