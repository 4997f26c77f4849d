/*
 * Runs the scanner with its real worker thread over small trees in a temporary folder. A test
 * makes files with touch, ticks folders into ListedFolders, scans, and compares the paths and
 * counts. The scanner's notice lands in the MainQueue and reaches CountingEvents when the test's
 * own thread drains it, so no notice can arrive between two checks.
 */
#include "workflow/scanner/Scanner.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>

#include "MainQueue.h"
#include "TestSupport.h"
#include "platform/os/FaultInjection.h"
#include "settings/constants/ExtensionTable.h"
#include "utils/TextConversion.h"

namespace {

// Past the last item it goes on answering done until reset, which start calls through
// takeFolderList, so one list serves several scans.
struct ListedFolders : IFoldersPagePresenter {
    void reset() override { next = 0; }
    FolderItem nextFolder() override { return next < items.size() ? items[next++] : FolderItem{true, {}, false}; }
    std::vector<FolderItem> items;
    std::size_t next = 0;
};

struct CountingEvents : IScannerEvents {
    void scanFinished() override { ++finished; }
    int finished = 0;
};

class ScannerTest : public ::testing::Test {
protected:
    void SetUp() override { scanner.setEvents(events); }
    // Faults are set outside the fixture and would otherwise reach the next test.
    void TearDown() override { os::clearFaults(); }

    std::u16string path(const std::string& relative) const { return qvutils::fromUTF8((dir / relative).string()); }
    void touch(const std::string& relative) {
        std::filesystem::create_directories((dir / relative).parent_path());
        // Empty files will do: the scanner goes by the extension and does not open them.
        trmtest::writeFile(dir / relative, "");
    }
    void tick(const std::string& relative, bool subfolders) { folders->items.push_back({false, path(relative), subfolders}); }
    // As the wizard's main thread does: runs queued calls until the notice has come.
    void scanAndWait() {
        // A failed ASSERT leaves just this helper; the test's own checks still run. finished is
        // not set back here, so a test can use the helper for one scan.
        ASSERT_TRUE(scanner.start());
        // The deadline turns a lost notice into a failure at the check below instead of a hang.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (events->finished == 0 && std::chrono::steady_clock::now() < deadline) {
            queue.drain();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_EQ(events->finished, 1);
    }

    trmtest::TempDir dir;
    std::shared_ptr<ListedFolders> folders = std::make_shared<ListedFolders>();
    std::shared_ptr<CountingEvents> events = std::make_shared<CountingEvents>();
    MainQueue queue;
    // Declared last and so destroyed first: its destructor joins the worker while the queue that
    // the worker posts to still exists.
    Scanner scanner{folders, [this](std::function<void()> call) { queue.post(std::move(call)); }};
};

} // namespace

// Of the fifteen files eleven are counted. notes.txt has no known kind, two are hidden by their
// own or their folder's name, and flat/inner/l.pdf lies below a folder ticked without subfolders.
// d.JPG shows that the case of an extension does not matter.
TEST_F(ScannerTest, CollectsByKindOnceEachSkippingHiddenAndUnknown) {
    for (const char* f : {"top/a.pptx", "top/B.docx", "top/c.xlsx", "top/d.JPG", "top/e.pdf", "top/f.png", "top/g.tif",
                          "top/h.zip", "top/notes.txt", "top/.hidden.pptx", "top/.cache/x.pptx", "top/sub/i.pptx",
                          "top/sub/deep/j.docx", "flat/k.pdf", "flat/inner/l.pdf"})
        touch(f);
    tick("top", true);
    tick("top/sub", true); // inside the first: its files count once
    tick("flat", false);
    tick("missing", true);
    scanAndWait();

    EXPECT_EQ(scanner.filesOfKinds({FileKindPowerPoint, FileKindWord}),
              (std::vector<std::u16string>{path("top/a.pptx"), path("top/sub/i.pptx"), path("top/B.docx"),
                                           path("top/sub/deep/j.docx")}));
    // flat/k.pdf comes first although "top" was ticked first: the order is that of the paths, not
    // of the walk.
    EXPECT_EQ(scanner.filesOfKinds({FileKindPDF}), (std::vector<std::u16string>{path("flat/k.pdf"), path("top/e.pdf")}));
    const std::map<int, std::size_t> counts = {{FileKindPowerPoint, 2}, {FileKindWord, 2}, {FileKindExcel, 1},
                                               {FileKindJPEG, 1},       {FileKindZip, 1},  {FileKindPDF, 2},
                                               {FileKindTIFF, 1},       {FileKindPNG, 1}};
    EXPECT_EQ(scanner.countsByKind(), counts);
    EXPECT_EQ(scanner.totalCount(), 11u);
    // Files of no known kind are not filed, so FileKindNone has no entry and at throws.
    EXPECT_THROW(scanner.filesOfKinds({FileKindNone}), std::out_of_range);

    queue.drain();
    EXPECT_EQ(events->finished, 1); // exactly once

    scanner.clear();
    EXPECT_EQ(scanner.totalCount(), 0u);
    EXPECT_EQ(scanner.countsByKind().at(FileKindZip), 0u);
}

// link.pptx and x.pptx are one file but count as two, because results are kept by the path they
// were reached by. The folder links are resolved to their real folders, which are being walked at
// that moment, and so end there.
TEST_F(ScannerTest, LinkLoopsEndAndLinkedFilesCount) {
    touch("root/a/x.pptx");
    std::filesystem::create_directory_symlink(dir / "root", dir / "root/a/up");     // loop back to the top
    std::filesystem::create_directory_symlink(dir / "root/a", dir / "root/a/self"); // loop onto itself
    std::filesystem::create_symlink(dir / "nowhere.pptx", dir / "root/dangling.pptx");
    std::filesystem::create_symlink(dir / "root/a/x.pptx", dir / "root/link.pptx");
    tick("root", true);
    scanAndWait();
    EXPECT_EQ(scanner.filesOfKinds({FileKindPowerPoint}),
              (std::vector<std::u16string>{path("root/a/x.pptx"), path("root/link.pptx")}));
}

// A tree that reaches /dev (as a tree from "/" does) passes it over: a file put into its shared
// memory folder is not found there.
TEST_F(ScannerTest, PseudoFileSystemsInATreeArePassedOver) {
    const std::filesystem::path shared = "/dev/shm";
    if (!std::filesystem::is_directory(shared))
        GTEST_SKIP() << "no /dev/shm";
    // The process id keeps test programs running side by side out of each other's folder.
    const std::filesystem::path inDev = shared / ("trmtest-scanner-" + std::to_string(::getpid()));
    std::filesystem::create_directories(inDev);
    // This folder lies outside the test's temporary one and needs its own removal, which the
    // destructor does even when a check ends the test early. The error_code form is used because a
    // destructor must not throw.
    const struct Removal {
        std::filesystem::path folder;
        ~Removal() {
            std::error_code ec;
            std::filesystem::remove_all(folder, ec);
        }
    } removal{inDev};
    trmtest::writeFile(inDev / "device.pdf", "x");
    touch("root/mine.pdf");
    // The link puts /dev at depth 1, where the pseudo file system check applies.
    std::filesystem::create_directory_symlink("/dev", dir / "root/dev");
    tick("root", true);
    scanAndWait();
    EXPECT_EQ(scanner.filesOfKinds({FileKindPDF}), std::vector<std::u16string>{path("root/mine.pdf")});
}

TEST_F(ScannerTest, DepthLimitEndsDeepTrees) {
    // Makes 70 nested folders: the ticked one at depth 0, then 64 + 5 = 69 below it. bottom.pdf
    // lies at depth 69, past the limit of 64.
    std::string deep = "d";
    for (int i = 0; i < Scanner::kMaxDepth + 5; ++i)
        deep += "/d";
    touch("d/top.pdf");
    touch(deep + "/bottom.pdf");
    tick("d", true);
    scanAndWait();
    EXPECT_EQ(scanner.filesOfKinds({FileKindPDF}), std::vector<std::u16string>{path("d/top.pdf")});
}

// The result does not hang on timing: a walk cut short posts nothing, and one that had already
// ended finds its flag set when the queue is drained.
TEST_F(ScannerTest, StopEndsTheWalkWithoutNotice) {
    for (int i = 0; i < 200; ++i)
        touch("many/f" + std::to_string(i) + "/x.pdf");
    tick("many", true);
    ASSERT_TRUE(scanner.start());
    scanner.stopAndWait(); // the main thread waits while the walk may be posting: no deadlock
    queue.drain();         // a notice posted just before the stop is dropped
    EXPECT_EQ(events->finished, 0);

    // Stopped before it began: nothing is walked at all.
    scanner.clear();
    scanner.setStop(true);
    // run is called directly on the test's thread, so the list that start would have taken is
    // taken here.
    scanner.takeFolderList();
    scanner.run();
    queue.drain();
    EXPECT_EQ(scanner.totalCount(), 0u);
}

// "Access denied" comes through the os layer: the tests run as root, who reads every folder.
TEST_F(ScannerTest, UnreadableFolderIsPassedOverAndCounted) {
    touch("u/y.pdf");
    touch("u/locked/x.pdf");
    touch("flat/z.pdf");
    // The order of the ticks matters, since the fault below is placed by the count of listings.
    tick("u", true);
    tick("flat", false);
    // "u" is listed; "u/locked", then "flat", are not.
    os::injectFault(os::FaultPoint::ListDirectory, EACCES, 2, 1);
    scanAndWait();
    // y.pdf stays although its folder's subfolder failed, and the scan still reaches its end.
    EXPECT_EQ(scanner.filesOfKinds({FileKindPDF}), std::vector<std::u16string>{path("u/y.pdf")});
    EXPECT_EQ(scanner.unreadableFolders(), 2u);
}
