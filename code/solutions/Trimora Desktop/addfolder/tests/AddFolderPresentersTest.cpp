// The wizard's presenters over fake views and a real scanner whose end notice waits in a queue
// until the test runs it, as the event loop would. The Wizard below moves between the pages as
// the sheet does.
#include <chrono>
#include <filesystem>
#include <set>
#include <thread>

#include <gtest/gtest.h>

#include "MainQueue.h"
#include "TestSupport.h"
#include "addfolder/FileTypesPagePresenter.h"
#include "addfolder/FoldersPagePresenter.h"
#include "addfolder/ResourceStrings.h"
#include "addfolder/ScanningPagePresenter.h"
#include "settings/constants/ExtensionTable.h"
#include "utils/TextConversion.h"

namespace {

// The order in which selectedKinds must report the kinds. Walking this table instead of the set
// keeps the fake's answer independent of the numeric values of the kinds.
constexpr int kTableOrder[] = {FileKindPowerPoint, FileKindWord, FileKindExcel, FileKindJPEG,
                               FileKindPDF,        FileKindPNG,  FileKindTIFF};

// Plays the folder tree with a plain list. The cursor remembers the item handed out last, so the
// presenter's read-ahead works as it would on the real page.
struct FoldersView : IFoldersPageView {
    std::optional<FolderItem> firstCheckedItem() override {
        cursor = 0;
        return at(cursor);
    }
    // Steps first, then reads: after firstCheckedItem set the cursor to 0, this returns item 1.
    // Past the end, at() answers with nothing, also when called again.
    std::optional<FolderItem> nextCheckedItem() override { return at(++cursor); }
    void setNextEnabled(bool enabled) override { nextEnabled = enabled; }
    void setTitle(const std::u16string& text) override { title = text; }
    std::optional<FolderItem> at(std::size_t i) const {
        return i < ticked.size() ? std::optional<FolderItem>(ticked[i]) : std::nullopt;
    }

    std::vector<FolderItem> ticked;
    std::size_t cursor = 0;
    bool nextEnabled = false;
    std::u16string title;
};

struct ScanningView : IScanningPageView {
    void showFileTypesPage() override { ++shown; }
    int shown = 0;
};

// Keeps the ticks as state of its own, apart from the counts, so a test can change ticked directly
// and then call onSelectionChanged, which is what a click on a box amounts to.
struct FileTypesView : IFileTypesPageView {
    std::vector<int> selectedKinds() const override {
        std::vector<int> kinds;
        for (int kind : kTableOrder) {
            if (ticked.contains(kind))
                kinds.push_back(kind);
        }
        return kinds;
    }
    void setFinishEnabled(bool enabled) override { finishEnabled = enabled; }
    void showCounts(const std::map<int, std::size_t>& shown) override {
        counts = shown;
        // Ticks are rewritten from the counts as the view's interface demands: a kind with files
        // gets ticked even if the user had cleared it on an earlier visit, and a kind with 0 loses
        // its tick.
        for (const auto& [kind, n] : shown) {
            if (n > 0)
                ticked.insert(kind);
            else
                ticked.erase(kind);
        }
    }
    void clearCounts() override { counts.clear(); }
    void setCountText(const std::u16string& text) override { countText = text; }
    void setWarningText(const std::u16string& text) override { warningText = text; }
    void showWarning(bool shown) override { warningShown = shown; }

    std::set<int> ticked;
    std::map<int, std::size_t> counts;
    bool finishEnabled = false;
    std::u16string countText;
    std::u16string warningText;
    bool warningShown = false;
};

class Wizard : public ::testing::Test {
protected:
    // Registers the scanning presenter for the scanner's end notice and lays out eight empty
    // files. Seven have a kind the wizard offers; notes.txt is there to be left out of the counts.
    Wizard() {
        scanner->setEvents(scanning);
        for (const char* f : {"docs/a.pptx", "docs/b.docx", "docs/c.png", "docs/d.png", "docs/notes.txt", "docs/sub/e.pdf",
                              "docs/sub/f.png", "other/g.jpg"}) {
            std::filesystem::create_directories((dir / f).parent_path());
            trmtest::writeFile(dir / f, "");
        }
    }

    std::u16string path(const std::string& relative) const { return qvutils::fromUTF8((dir / relative).string()); }
    // Stands for a click in the tree: the list changes first, then the presenter is told, because
    // onCheckChanged asks the view again whether a folder is ticked.
    void tick(const std::string& relative, bool subfolders) {
        foldersView.ticked.push_back({false, path(relative), subfolders});
        folders->onCheckChanged();
    }

    // The sheet's moves.
    void next() {
        page = 1;
        scanning->onActivate();
    }
    // Runs the event loop until the scan's notice moved the wizard to the file-types page.
    void waitForFileTypes() {
        // A test may scan more than once, so the wait is for one more showing than before, not for
        // the first one.
        const int before = scanningView.shown;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (scanningView.shown == before && std::chrono::steady_clock::now() < deadline) {
            // The notice runs here, on the test's own thread, which keeps the presenters on a
            // single thread. The deadline stops a lost notice from hanging the test.
            queue.drain();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // A failed ASSERT leaves only this helper, not the calling test; the file-types page is
        // then not activated.
        ASSERT_EQ(scanningView.shown, before + 1);
        page = 2;
        fileTypes->onActivate();
    }
    void back() {
        // Only the page being left is told. Either way the folders page is activated again, which
        // works out the state of Next anew.
        if (page == 1)
            scanning->onBack();
        else if (page == 2)
            fileTypes->onBack();
        page = 0;
        folders->onActivate();
    }
    // Tells both later pages whatever the current one is, so the scan is stopped and the chosen
    // files are dropped together.
    void cancel() {
        scanning->onCancel();
        fileTypes->onCancel();
    }

    // The order of these members matters: they are built from top to bottom and destroyed in
    // reverse, so the queue and the views must stay above the scanner and the presenters that hold
    // references to them.
    trmtest::TempDir dir;
    MainQueue queue;
    FoldersView foldersView;
    ScanningView scanningView;
    FileTypesView fileTypesView;
    std::shared_ptr<FoldersPagePresenter> folders = std::make_shared<FoldersPagePresenter>(foldersView);
    // The scanner's calls are put in the queue instead of being run at once, which lets a test
    // decide whether a notice arrives before or after the user leaves the page.
    std::shared_ptr<Scanner> scanner =
        std::make_shared<Scanner>(folders, [this](std::function<void()> call) { queue.post(std::move(call)); });
    std::shared_ptr<ScanningPagePresenter> scanning = std::make_shared<ScanningPagePresenter>(scanner, scanningView);
    std::shared_ptr<FileTypesPagePresenter> fileTypes =
        std::make_shared<FileTypesPagePresenter>(scanner, fileTypesView, std::make_shared<ResourceStrings>(), 0);
    int page = 0;
};

TEST_F(Wizard, NextScansTheTickedFoldersAndOffersTheKindsFound) {
    folders->onActivate();
    EXPECT_EQ(foldersView.title, u"Add Folders");
    EXPECT_FALSE(foldersView.nextEnabled);
    tick("docs", true);
    tick("other", false);
    EXPECT_TRUE(foldersView.nextEnabled);

    next();
    waitForFileTypes();
    // Kinds without files are expected with a count of 0, not left out. The PNG count of 3 needs
    // docs/sub to be walked: two files lie in docs and one below it.
    const std::map<int, std::size_t> expectedCounts = {{FileKindPowerPoint, 1}, {FileKindWord, 1}, {FileKindExcel, 0},
                                                       {FileKindJPEG, 1},       {FileKindPDF, 1},  {FileKindTIFF, 0},
                                                       {FileKindPNG, 3}};
    EXPECT_EQ(fileTypesView.counts, expectedCounts);
    EXPECT_EQ(fileTypesView.countText, u"Files selected: 7"); // no total: the list was empty
    EXPECT_TRUE(fileTypesView.finishEnabled);
    EXPECT_FALSE(fileTypesView.warningShown);

    // PNG alone adds only the PNG files; no box ticked disables Add.
    fileTypesView.ticked = {FileKindPNG};
    fileTypes->onSelectionChanged();
    EXPECT_EQ(fileTypes->filesToAdd(), (std::vector<std::u16string>{path("docs/c.png"), path("docs/d.png"), path("docs/sub/f.png")}));
    fileTypesView.ticked.clear();
    fileTypes->onSelectionChanged();
    EXPECT_FALSE(fileTypesView.finishEnabled);
    EXPECT_EQ(fileTypesView.countText, u"Files selected: 0");
}

// The first scan takes docs without its subfolder: a.pptx, b.docx, c.png and d.png make 4. The
// second adds other/g.jpg and makes 5; had the cleared PNG box stayed cleared, it would be 3.
TEST_F(Wizard, BackAndNextAgainRescansAndTicksTheKindsAgain) {
    tick("docs", false);
    next();
    waitForFileTypes();
    EXPECT_EQ(fileTypesView.countText, u"Files selected: 4");
    fileTypesView.ticked.erase(FileKindPNG);
    fileTypes->onSelectionChanged();

    back();
    EXPECT_EQ(page, 0);
    EXPECT_TRUE(fileTypesView.counts.empty());
    EXPECT_TRUE(foldersView.nextEnabled);
    tick("other", true);
    next();
    waitForFileTypes();
    EXPECT_TRUE(fileTypesView.ticked.contains(FileKindPNG));
    EXPECT_EQ(fileTypesView.countText, u"Files selected: 5");
    EXPECT_EQ(fileTypes->filesToAdd().size(), 5u);
}

// How far the walk gets before back() or cancel() depends on timing, so the checks hold for both
// cases: no notice queued yet, or one already waiting that the drain must not turn into a page
// change.
TEST_F(Wizard, BackOrCancelDuringTheScanStopsItAndItsNoticeIsDropped) {
    tick("docs", true);
    next();
    back(); // the walk is stopped and waited for; a notice it may have queued is stale
    EXPECT_EQ(scanner->totalCount(), 0u);
    queue.drain();
    EXPECT_EQ(scanningView.shown, 0);
    EXPECT_EQ(page, 0);

    next();
    cancel();
    queue.drain();
    EXPECT_EQ(scanningView.shown, 0);
    EXPECT_TRUE(fileTypes->filesToAdd().empty());
}

TEST_F(Wizard, CancelOnTheFileTypesPageAddsNothing) {
    tick("docs", true);
    next();
    waitForFileTypes();
    // Makes sure there was something to drop. Going back clears only the captions' counts and
    // keeps the selected files, so it is the Cancel that has to empty them.
    ASSERT_FALSE(fileTypes->filesToAdd().empty());
    back();
    cancel(); // from the folders page after a visit of the file types
    EXPECT_TRUE(fileTypes->filesToAdd().empty());
}

// A scanner that found a given number of PNG files.
struct FoundFiles : IScanner {
    explicit FoundFiles(std::size_t n) {
        for (std::size_t i = 0; i < n; ++i)
            pngs.push_back(u"/f/" + qvutils::decimalText(i) + u".png");
    }
    void clear() override {}
    void setStop(bool) override {}
    void run() override {}
    // Returns files only when PNG is the sole kind asked for. If the PDF box with its count of 0
    // were ticked too, the selection would come out empty and the counts below would fail.
    std::vector<std::u16string> filesOfKinds(const std::vector<int>& kinds) const override {
        return kinds == std::vector<int>{FileKindPNG} ? pngs : std::vector<std::u16string>{};
    }
    std::map<int, std::size_t> countsByKind() const override { return {{FileKindPNG, pngs.size()}, {FileKindPDF, 0}}; }
    std::size_t totalCount() const override { return pngs.size(); }
    std::vector<std::u16string> pngs;
};

TEST(FileTypesPage, CountTextWarningAndWhatFitsTheList) {
    struct Case {
        std::size_t listed, found;
        const char16_t* countText;
        bool warning;
        std::size_t added;
    };
    // With a limit of 10000, 9990 listed files leave room for 10 of the 30 found. 9970 and 30 fill
    // the list exactly, which is still no warning. A list at or over the limit takes none.
    const Case cases[] = {
        {0, 30, u"Files selected: 30", false, 30},
        {9990, 30, u"Files selected: 30 (Total: 10020)", true, 10},
        {9970, 30, u"Files selected: 30 (Total: 10000)", false, 30},
        {10000, 1, u"Files selected: 1 (Total: 10001)", true, 0},
        {12000, 1, u"Files selected: 1 (Total: 12001)", true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.listed);
        FileTypesView view;
        auto scanner = std::make_shared<FoundFiles>(c.found);
        FileTypesPagePresenter presenter(scanner, view, std::make_shared<ResourceStrings>(), c.listed);
        presenter.onActivate();
        EXPECT_EQ(view.countText, c.countText);
        EXPECT_EQ(view.warningShown, c.warning);
        EXPECT_EQ(view.warningText.empty(), !c.warning);
        const auto added = presenter.filesToAdd();
        ASSERT_EQ(added.size(), c.added);
        EXPECT_TRUE(std::equal(added.begin(), added.end(), scanner->pngs.begin())); // the first of the selection
        EXPECT_FALSE(view.ticked.contains(FileKindPDF)); // none found: not offered ticked
    }
    FileTypesView view;
    // One file more than the limit with an empty list is the smallest selection that brings up the
    // warning.
    FileTypesPagePresenter presenter(std::make_shared<FoundFiles>(10001), view, std::make_shared<ResourceStrings>(), 0);
    presenter.onActivate();
    EXPECT_EQ(view.warningText, u"You are trying to add more than 10000 files, but Trimora is limited to 10000 files per "
                                u"run for stability reasons. Do you want to process the first 10000 files, or cancel?");
}

// Without ticks the first call is already done. The two rounds show that reset starts again from
// the first folder, and that the third call reports the end after two folders.
TEST(FoldersPage, HandsOutTheTickedFoldersOncePerSequence) {
    FoldersView view;
    FoldersPagePresenter presenter(view);
    presenter.reset();
    EXPECT_TRUE(presenter.nextFolder().done);
    view.ticked = {{false, u"/a", true}, {false, u"/b", false}};
    for (int round = 0; round < 2; ++round) {
        presenter.reset();
        FolderItem first = presenter.nextFolder();
        FolderItem second = presenter.nextFolder();
        EXPECT_EQ(first.path, u"/a");
        EXPECT_TRUE(first.includeSubfolders);
        EXPECT_EQ(second.path, u"/b");
        EXPECT_FALSE(second.includeSubfolders);
        EXPECT_TRUE(presenter.nextFolder().done);
    }
}

} // namespace
