// The add-folder wizard as a user walks it: tick folders, Next scans, the kinds found are
// offered, Back and Next again rescan, Add hands the files to the run's list; Cancel during the
// scan adds nothing.
#include <chrono>
#include <filesystem>
#include <functional>

#include <QApplication>

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

#include "AddFolderTestSupport.h"
#include "FakeWorkflowWindows.h"
#include "HelpPages.h"
#include "TestSupport.h"
#include "WorkflowFixture.h"
#include "WidgetTestSupport.h"
#include "settings/constants/ExtensionTable.h"
#include "ui/addfolder/FileTypesPageView.h"
#include "ui/addfolder/FolderTree.h"
#include "ui/addfolder/FolderTreeModel.h"
#include "ui/addfolder/FoldersPageView.h"
#include "ui/mainwindow/CTrimoraDlg.h"
#include "ui/report/CTRMReportControl.h"
#include "utils/TextConversion.h"
#include "workflow/run/CTRMWorkflow.h"

namespace {

// Six small files, of which the wizard offers five: one presentation, one document, two PNG
// pictures and one PDF. The text file is there to be left out. Two of the five lie in docs/sub, so
// that a subfolder can be taken out of a ticked folder.
class AddFolderWizardTest : public ::testing::Test {
protected:
    AddFolderWizardTest() {
        for (const char* f : {"docs/a.pptx", "docs/b.docx", "docs/c.png", "docs/sub/d.png", "docs/sub/e.pdf", "docs/f.txt"}) {
            std::filesystem::create_directories((dir / f).parent_path());
            trmtest::writeFile(dir / f, "x");
        }
    }

    trmtest::TempDir dir;
    FakeWorkflowWindows windows;
    // Declared after windows, which its initializer uses: members are built in the order of their
    // declaration.
    CTRMWorkflow workflow{CommandLine(u"Trimora"), windows, nullptr};
};

// Goes through the pages three times in one wizard, so each pass starts from what the one before
// left behind. The counts are 5 with everything, 3 without the PNG files, 3 again without
// docs/sub, and 1 once presentations and documents are cleared too.
TEST_F(AddFolderWizardTest, WalksThePagesAndAddsTheKindsKept) {
    whenModal([this](QWidget& modal) {
        AddFolderWizard& wizard = asWizard(modal);
        EXPECT_EQ(wizard.windowTitle(), u"Add Folders"_qs);
        // Nothing is ticked yet, so there is nothing to scan.
        EXPECT_FALSE(wizard.nextButton()->isEnabled());
        tick(wizard, dir / "docs");
        EXPECT_TRUE(wizard.nextButton()->isEnabled());
        screenshot(wizard, "addfolder-folders");

        wizard.nextButton()->click();
        // The pages are 0 for the folders, 1 for the scan and 2 for the file types. During the
        // scan one can go back but not forward.
        EXPECT_EQ(wizard.activeIndex(), 1);
        EXPECT_TRUE(wizard.backButton()->isEnabled());
        EXPECT_FALSE(wizard.nextButton()->isEnabled());
        ASSERT_TRUE(waitForFileTypes(wizard));
        FileTypesPageView& page = wizard.fileTypesPage();
        // c.png and sub/d.png. A kind without files keeps its box, but disabled and with a zero.
        EXPECT_EQ(page.box(FileKindPNG)->text(), u"PNG (2)"_qs);
        EXPECT_EQ(page.box(FileKindExcel)->text(), u"Excel (0)"_qs);
        EXPECT_FALSE(page.box(FileKindExcel)->isEnabled());
        EXPECT_TRUE(page.box(FileKindPDF)->isChecked());
        EXPECT_EQ(countText(wizard), u"Files selected: 5"_qs);
        EXPECT_EQ(wizard.finishButton()->text(), u"Add"_qs);
        EXPECT_TRUE(wizard.finishButton()->isEnabled());
        screenshot(wizard, "addfolder-filetypes");

        // Back clears the counts; the rescan ticks the cleared PNG box again.
        page.box(FileKindPNG)->click();
        // The five files less the two pictures; the count follows the click without a new scan.
        EXPECT_EQ(countText(wizard), u"Files selected: 3"_qs);
        wizard.backButton()->click();
        EXPECT_EQ(wizard.activeIndex(), 0);
        EXPECT_EQ(page.box(FileKindPNG)->text(), u"PNG"_qs);
        wizard.nextButton()->click();
        ASSERT_TRUE(waitForFileTypes(wizard));
        EXPECT_TRUE(page.box(FileKindPNG)->isChecked());

        // Clearing a subfolder of the ticked one leaves its files out.
        wizard.backButton()->click();
        // docs is still ticked from the first pass, so this click clears docs/sub and takes d.png
        // and e.pdf out: 5 - 2 leaves a.pptx, b.docx and c.png.
        tick(wizard, dir / "docs/sub");
        wizard.nextButton()->click();
        ASSERT_TRUE(waitForFileTypes(wizard));
        EXPECT_EQ(countText(wizard), u"Files selected: 3"_qs);
        // Clearing the kinds of a.pptx and b.docx leaves only c.png for the Add button.
        for (int kind : {FileKindPowerPoint, FileKindWord})
            page.box(kind)->click();
        EXPECT_EQ(countText(wizard), u"Files selected: 1"_qs);
        wizard.finishButton()->click();
    });
    // The lambda above runs inside this call. The result is the number of files added, here the
    // same as the workflow's own count.
    EXPECT_EQ(runAddFolderWizard(workflow, nullptr), 1);
    ASSERT_EQ(workflow.fileCount(), 1);
    EXPECT_EQ(workflow.getFile(0)->sourcePath, qvutils::fromUTF8((dir / "docs/c.png").string()));
}

// With 9998 files listed already, the five found make 10003, while only two are handed over: the
// list ends at 10000. The wizard is built directly here, since the number already listed is an
// argument of its constructor.
TEST_F(AddFolderWizardTest, WarnsWhenTheFilesPassTheRoomLeftAndAddsWhatFits) {
    // Set up before the wizard, so that the help page opened by the link is recorded in
    // services.help instead of being shown.
    FakeDesktopServices services;
    AddFolderWizard wizard(9998, nullptr);
    whenModal([this, &services](QWidget& modal) {
        AddFolderWizard& wizard = asWizard(modal);
        tick(wizard, dir / "docs");
        wizard.nextButton()->click();
        ASSERT_TRUE(waitForFileTypes(wizard));
        EXPECT_EQ(countText(wizard), u"Files selected: 5 (Total: 10003)"_qs);
        // Found by its exact text, target included, so the test also fails if the link names
        // another help topic.
        QLabel* link = findByText<QLabel>(wizard, u"<a href=\"Desktop Application.html#100Files\">Why is there a limit?</a>"_qs);
        ASSERT_NE(link, nullptr);
        EXPECT_TRUE(link->isVisible());
        emit link->linkActivated(u"Desktop Application.html#100Files"_qs); // the user's click on it
        ASSERT_EQ(services.help->calls.size(), 1u);
        EXPECT_TRUE(showsHelpTopic(services.help->calls[0], kHelpTopicFileLimit));
        screenshot(wizard, "addfolder-limit");
        wizard.finishButton()->click();
    });
    wizard.DoModal();
    // The room left is 10000 - 9998 = 2; the other three files are dropped, though Add stays
    // usable.
    EXPECT_EQ(wizard.filesToAdd().size(), 2u);
}

// Cancels without waiting for the file-types page, unlike the other tests.
TEST_F(AddFolderWizardTest, CancelDuringTheScanAddsNothing) {
    whenModal([this](QWidget& modal) {
        AddFolderWizard& wizard = asWizard(modal);
        tick(wizard, dir / "docs");
        wizard.nextButton()->click();
        screenshot(wizard, "addfolder-scanning");
        wizard.cancelButton()->click(); // stops the walk and waits for it before the wizard closes
    });
    EXPECT_EQ(runAddFolderWizard(workflow, nullptr), 0);
    EXPECT_EQ(workflow.fileCount(), 0);
}

// Without a Documents folder the wizard opens on the home folder, not on a collapsed "/".
TEST_F(AddFolderWizardTest, OpensOnTheHomeFolderWhenThereIsNoDocumentsFolder) {
    // The empty configuration folder holds no user-dirs file that could name a Documents folder,
    // and the home folder has none either. Both variables are set, so the folders of whoever runs
    // the test have no influence.
    std::filesystem::create_directories(dir / "home/.config");
    const trmtest::ScopedEnv home("HOME", (dir / "home").string());
    const trmtest::ScopedEnv config("XDG_CONFIG_HOME", (dir / "home/.config").string());
    QString current;
    whenModal([&](QWidget& modal) {
        AddFolderWizard& wizard = asWizard(modal);
        auto* tree = wizard.findChild<FolderTree*>();
        ASSERT_TRUE(tree);
        // Read while the wizard is open and compared after it has closed, as the tree does not
        // outlive it.
        current = tree->folderModel().filePath(tree->currentIndex());
        wizard.cancelButton()->click();
    });
    runAddFolderWizard(workflow, nullptr);
    EXPECT_EQ(current, QString::fromStdString((dir / "home").string()));
}

// The wizard opens with the keyboard on the folder tree: Space ticks the highlighted folder
// (the home folder here) and the wizard stays open with Next enabled.
TEST_F(AddFolderWizardTest, SpaceTicksTheHighlightedFolderAtOnce) {
    std::filesystem::create_directories(dir / "home/.config");
    const trmtest::ScopedEnv home("HOME", (dir / "home").string());
    const trmtest::ScopedEnv config("XDG_CONFIG_HOME", (dir / "home/.config").string());
    // Filled inside the modal step, because the tree it comes from is gone once the wizard has
    // run.
    std::vector<FolderItem> ticked;
    whenModal([&](QWidget& modal) {
        AddFolderWizard& wizard = asWizard(modal);
        // focusWidget names the child that would get the keyboard, so the check also holds when
        // the test window is not the active one.
        EXPECT_EQ(wizard.focusWidget(), &wizard.foldersPage().tree());
        pressKey(wizard, Qt::Key_Space);
        // Had Space pressed a button instead, the wizard might have closed, and the steps below
        // would act on a closed window.
        ASSERT_TRUE(wizard.isVisible());
        EXPECT_TRUE(wizard.nextButton()->isEnabled());
        ticked = wizard.foldersPage().tree().checkedFolders();
        wizard.cancelButton()->click();
    });
    runAddFolderWizard(workflow, nullptr);
    ASSERT_EQ(ticked.size(), 1u);
    EXPECT_EQ(ticked[0].path, qvutils::fromUTF8((dir / "home").string()));
}

// Runs the event loop for the time given, or until done answers true.
void runEventsFor(std::chrono::milliseconds time, const std::function<bool()>& done = {}) {
    const auto deadline = std::chrono::steady_clock::now() + time;
    // done is tested before it is called, since calling an empty std::function throws. Nothing is
    // returned, so a caller that must know whether the condition came true checks it again.
    while (std::chrono::steady_clock::now() < deadline && !(done && done()))
        QApplication::processEvents(QEventLoop::AllEvents, 10);
}

// The folder the tree opens on stays in view while hundreds of folders around it are read and
// sorted; /proc, /sys and /dev are not offered.
TEST(FolderTreeTest, ShowsTheFolderItOpensOnAndLeavesOutPseudoFileSystems) {
    trmtest::TempDir dir;
    for (int i = 0; i < 400; ++i) {
        // Starting at 1000 gives every name four digits, so the order by name is the order by
        // number, from a1000 to a1399.
        const std::string number = std::to_string(1000 + i);
        std::filesystem::create_directories(dir / "level" / ("a" + number));
        std::filesystem::create_directories(dir / "level" / ("z" + number));
    }
    std::filesystem::create_directories(dir / "level/m-shown/docs");
    // A folder one level below the crowded one: its parent sorts into the middle, where folders
    // inserted above would push it out of view.
    const QString shown = QString::fromStdString((dir / "level/m-shown/docs").string());

    FolderTree tree;
    tree.resize(320, 240);
    tree.showFolder(shown.toStdU16String());
    tree.show();
    FolderTreeModel& model = tree.folderModel();
    const QModelIndex level = model.index(QString::fromStdString((dir / "level").string()));
    const QString between = QString::fromStdString((dir / "level/m-shown").string());
    // Every folder read and sorted: the 400 "a" folders stand above the shown one.
    runEventsFor(std::chrono::seconds(30), [&] { return model.rowCount(level) == 801 && model.index(between).row() == 400; });
    // 400 "a" folders, 400 "z" folders and m-shown.
    ASSERT_EQ(model.rowCount(level), 801);
    ASSERT_EQ(model.index(between).row(), 400);
    // Taken only after reading and sorting are over, because a plain model index does not follow
    // rows that move.
    const QModelIndex target = model.index(shown);
    // The middle of the row counts, so a row cut off at the edge still passes if half of it shows.
    const auto inView = [&] { return tree.viewport()->rect().contains(tree.visualRect(target).center()); };
    // Scrolling may come later than the last sorting, so it gets five seconds of events before the
    // check.
    runEventsFor(std::chrono::seconds(5), inView);
    EXPECT_EQ(tree.currentIndex(), target);
    EXPECT_TRUE(inView());
    screenshot(tree, "folder-tree");

    for (const char* folder : {"/proc", "/sys", "/dev"}) {
        const QModelIndex index = model.index(QString::fromUtf8(folder));
        // The folders are still in the model; only the view hides their rows.
        ASSERT_TRUE(index.isValid()) << folder;
        EXPECT_TRUE(tree.isRowHidden(index.row(), index.parent())) << folder;
    }
    // The counterpart: an ordinary folder of the root stays visible, so the rule does not simply
    // hide everything there.
    const QModelIndex tmp = model.index(u"/tmp"_qs);
    EXPECT_FALSE(tree.isRowHidden(tmp.row(), tmp.parent()));
}

// The main window's Add Folders command lists what the wizard found.
class MainWindowAddFolders : public WorkflowFixture {};

// Runs the same steps from the main window's command, with three files of different kinds of which
// one lies in a subfolder. Nothing is cleared, so all three must be listed.
TEST_F(MainWindowAddFolders, ListsTheFilesChosen) {
    for (const char* f : {"docs/a.pptx", "docs/b.docx", "docs/sub/c.png"})
        put(f, "x");
    FakeWorkflowWindows windows;
    CTRMWorkflow workflow(CommandLine(u"Trimora"), windows, nullptr);
    CTrimoraDlg window(workflow);
    window.show();
    whenModal([this](QWidget& modal) {
        AddFolderWizard& wizard = asWizard(modal);
        tick(wizard, work.path() / "docs");
        wizard.nextButton()->click();
        ASSERT_TRUE(waitForFileTypes(wizard));
        wizard.finishButton()->click();
    });
    window.onAddFolders();
    EXPECT_EQ(window.fileCount(), 3);
    screenshot(window, "mainwindow-add-folders");
    window.hide();
}

} // namespace
