// The add-folder wizard over the shared corpus: every file of an offered kind below it is
// counted once.
#include <chrono>

#include <QApplication>
#include <QPushButton>

#include <gtest/gtest.h>

#include "AddFolderTestSupport.h"
#include "FakeWorkflowWindows.h"
#include "TestSupport.h"
#include "WidgetTestSupport.h"
#include "settings/constants/ExtensionTable.h"
#include "ui/addfolder/FolderTree.h"
#include "ui/addfolder/FoldersPageView.h"
#include "utils/TextConversion.h"
#include "workflow/run/CTRMWorkflow.h"

namespace {

// Works out the expected number from the extension table, without the wizard, and compares it with
// the number the wizard shows after its own scan. The wizard is cancelled at the end, so running
// it must report no files added.
TEST(AddFolderCorpus, OffersEveryFileOfTheCorpusOnce) {
    TRM_REQUIRE_CORPUS("");
    FakeWorkflowWindows windows;
    CTRMWorkflow workflow{CommandLine(u"Trimora"), windows, nullptr};
    std::size_t supported = 0;
    for (const auto& file : trmtest::corpusFiles("")) {
        const std::u16string path = qvutils::fromUTF8(file.string());
        const int kind = isSupportedExtension(path) ? fileKindForExtension(path) : FileKindNone;
        // Adds 1 or 0 per file. Zip archives have a kind but are not counted here, nor are files
        // whose names begin with a dot.
        supported += kind != FileKindNone && kind != FileKindZip && file.filename().string().front() != '.';
    }
    // Set up before the wizard starts, since runAddFolderWizard returns only after the wizard was
    // closed from inside this step.
    whenModal([&](QWidget& modal) {
        AddFolderWizard& wizard = asWizard(modal);
        tick(wizard, trmtest::corpusDir());
        wizard.foldersPage().tree().showFolder(qvutils::fromUTF8(trmtest::corpusDir().string()));
        const auto settled = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
        while (std::chrono::steady_clock::now() < settled) // the folders are read in the background
            QApplication::processEvents(QEventLoop::AllEvents, 10);
        screenshot(wizard, "addfolder-corpus-folders");
        wizard.nextButton()->click();
        ASSERT_TRUE(waitForFileTypes(wizard));
        // The whole text is compared, so a file counted twice fails the test just as a missed one
        // does.
        EXPECT_EQ(countText(wizard), u"Files selected: "_qs + QString::number(supported));
        screenshot(wizard, "addfolder-corpus");
        wizard.cancelButton()->click();
    });
    EXPECT_EQ(runAddFolderWizard(workflow, nullptr), 0);
}

} // namespace
