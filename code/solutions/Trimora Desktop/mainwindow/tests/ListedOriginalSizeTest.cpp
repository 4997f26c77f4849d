#include <gtest/gtest.h>

#include "FakeWorkflowWindows.h"
#include "WorkflowFixture.h"
#include "mainwindow/ListedOriginalSize.h"
#include "services/fakes/FakeDesktopServices.h"
#include "workflow/run/CTRMWorkflow.h"

namespace {

class ListedOriginalSizeTest : public WorkflowFixture {
protected:
    FakeDesktopServices services;
    FakeWorkflowWindows windows;
};

} // namespace

// The totals row follows the list through additions, removals and a change of the file on disk
// after it was added (the size when added counts).
TEST_F(ListedOriginalSizeTest, IsTheSizeOfTheListedFilesWhenTheyWereAdded) {
    CTRMWorkflow workflow(CommandLine(u"Trimora"), windows, nullptr);
    EXPECT_EQ(listedOriginalSize(workflow), 0u);
    const std::u16string a = put("a.pptx", std::string(1000, 'a')), b = put("b.docx", std::string(234, 'b'));
    workflow.addFiles(0, {a, b}, false);
    EXPECT_EQ(listedOriginalSize(workflow), 1234u);
    trmtest::writeFile(work.path() / "b.docx", std::string(5000, 'b'));
    workflow.removeFile(a);
    EXPECT_EQ(listedOriginalSize(workflow), 234u);
    workflow.clearFiles();
    EXPECT_EQ(listedOriginalSize(workflow), 0u);
}
