/*
 * Runs ZipFiles in the order prepare, start, wait for itemDone, finish, and then checks what it
 * reports and what lies on disk. TestProgressView stands between the item and the test: it counts
 * steps, can raise the cancel flag and wakes the waiting test. The finished archives are read with
 * unzip and Python's zipfile, so they are judged by other programs than the one that wrote them.
 */
#include "workflow/results/ZipFiles.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>

#include "TestSupport.h"
#include "utils/TextConversion.h"

namespace {

// Counts steps; cancels before the step given; signals itemDone to the waiting test.
class TestProgressView : public IProgressView {
public:
    // The count rises before the comparison, so the flag is set within call number cancelAtStep.
    // The default -1 never matches, as the first call compares 1.
    void step() override {
        if (++steps == cancelAtStep)
            cancelled = true;
    }
    void setText(const std::u16string& text) override { lastText = text; }
    bool isCancelled() const override { return cancelled; }
    // A promise can be fulfilled once; a second call would throw, so a view serves a single run.
    void itemDone() override { done.set_value(); }

    // Atomic, so the item may report from another thread while the test waits. lastText is a plain
    // string and is read only after the wait on done.
    std::atomic<int> steps{0};
    int cancelAtStep = -1;
    std::atomic<bool> cancelled{false};
    std::u16string lastText;
    std::promise<void> done;
};

void runItem(ZipFiles& item, TestProgressView& view) {
    auto finished = view.done.get_future();
    item.prepare();
    item.start();
    // The time limit turns a hang into a failure. ASSERT leaves only this helper: finish() is then
    // skipped, but the calling test goes on.
    ASSERT_EQ(finished.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    item.finish();
}

std::u16string u16(const std::filesystem::path& p) {
    return qvutils::fromUTF8(p.string());
}

} // namespace

TEST(ZipFilesNames, DuplicatesAreNumberedAndAlwaysDistinct) {
    const std::vector<std::u16string> none;
    TestProgressView view;
    ZipFiles item(none, view, u"/unused.zip");
    // The order of the rows matters, since each answer depends on the names given before. In row
    // three "a.pptx" is taken and so is "a #2.pptx", which gives number 3. The number goes before
    // the first dot, as "report #2.final.pdf" shows.
    const struct {
        std::u16string name;
        std::u16string entry;
    } steps[] = {
        {u"a.pptx", u"a.pptx"},
        {u"a #2.pptx", u"a #2.pptx"},
        {u"a.pptx", u"a #3.pptx"}, // "a #2.pptx" is a file's own name already
        {u"a.pptx", u"a #4.pptx"},
        {u"A.pptx", u"A.pptx"},    // letter case counts
        {u"report.final.pdf", u"report.final.pdf"},
        {u"report.final.pdf", u"report #2.final.pdf"},
        {u"README", u"README"},
        {u"README", u"README #2"},
        {u"Отчёт.pdf", u"Отчёт.pdf"}, // any name, as it is
        {u"Отчёт.pdf", u"Отчёт #2.pdf"},
    };
    EXPECT_FALSE(item.duplicatesNumbered());
    for (const auto& s : steps)
        EXPECT_EQ(item.uniqueEntryName(s.name), s.entry) << qvutils::toUTF8(s.name);
    EXPECT_TRUE(item.duplicatesNumbered());
}

class ZipFilesRun : public ::testing::Test {
protected:
    // Parent folders are made first, so "b/a.pptx" works in an empty directory.
    std::u16string file(const std::string& relative, const std::string& bytes) {
        const auto p = dir / relative;
        std::filesystem::create_directories(p.parent_path());
        trmtest::writeFile(p, bytes);
        return u16(p);
    }

    trmtest::TempDir dir;
    TestProgressView view;
};

TEST_F(ZipFilesRun, SameNamesFromThreeFoldersGiveThreeEntries) {
    const std::vector<std::u16string> files = {file("a.pptx", "one"), file("b/a.pptx", "two"),
                                               file("c/a.pptx", "three")};
    ZipFiles item(files, view, u16(dir / "out.zip"));
    EXPECT_EQ(item.stepCount(), 3);
    runItem(item, view);
    EXPECT_TRUE(item.failedFiles().empty());
    EXPECT_TRUE(item.duplicatesNumbered());
    EXPECT_EQ(view.steps, 3);
    EXPECT_EQ(view.lastText, files.back());
    item.finish(); // a second finish does nothing

    ASSERT_TRUE(trmtest::haveProgram("unzip"));
    // unzip -t reads each entry and checks its CRC without extracting anything.
    const auto test = trmtest::run({"unzip", "-t", (dir / "out.zip").string()});
    EXPECT_EQ(test.exitCode, 0) << test.output;
    // Python prints names and contents in archive order, so one comparison covers order, numbering
    // and bytes: "b/a.pptx" with "two" must appear second as "a #2.pptx".
    const auto list = trmtest::run({trmtest::python(), "-c",
                                    "import zipfile,sys\nz=zipfile.ZipFile(sys.argv[1])\n"
                                    "print([(i.filename, z.read(i).decode()) for i in z.infolist()])",
                                    (dir / "out.zip").string()});
    EXPECT_EQ(list.output, "[('a.pptx', 'one'), ('a #2.pptx', 'two'), ('a #3.pptx', 'three')]\n");
}

TEST_F(ZipFilesRun, FilesThatCannotBeAddedAreReported) {
    const std::vector<std::u16string> files = {file("a.txt", "x"), u16(dir / "gone.pptx"), file("b.txt", "y")};
    ZipFiles item(files, view, u16(dir / "out.zip"));
    runItem(item, view);
    // The missing file stands between two good ones, so the run must go on past it and still leave
    // a valid zip.
    EXPECT_EQ(item.failedFiles(), std::vector<std::u16string>{files[1]});
    EXPECT_EQ(trmtest::run({"unzip", "-t", (dir / "out.zip").string()}).exitCode, 0);
}

TEST_F(ZipFilesRun, ZipThatCannotBeMadeReportsEveryFile) {
    const std::vector<std::u16string> files = {file("a.txt", "x"), file("b.txt", "y")};
    // The target's parent folder does not exist. itemDone must come even then, or runItem would
    // time out.
    ZipFiles item(files, view, u16(dir / "no/such/folder/out.zip"));
    runItem(item, view);
    EXPECT_EQ(item.failedFiles(), files);
}

// A cancel drops the zip: nothing is left, and a file the user chose to replace stays as it was.
TEST_F(ZipFilesRun, CancelLeavesNoZipAndKeepsTheFileThatWasThere) {
    const std::vector<std::u16string> files = {file("a.txt", "x"), file("b.txt", "y"), file("c.txt", "z")};
    for (const bool existing : {false, true}) {
        SCOPED_TRACE(existing);
        std::filesystem::remove(dir / "out.zip");
        if (existing)
            trmtest::writeFile(dir / "out.zip", "the user's archive");
        // The fixture's view never cancels and its promise works once, so each pass makes its own.
        TestProgressView cancelling;
        cancelling.cancelAtStep = 2;
        ZipFiles item(files, cancelling, u16(dir / "out.zip"));
        runItem(item, cancelling);
        EXPECT_TRUE(item.cancelled());
        EXPECT_TRUE(item.failedFiles().empty());
        EXPECT_EQ(std::filesystem::exists(dir / "out.zip"), existing);
        if (existing) {
            EXPECT_EQ(trmtest::readFile(dir / "out.zip"), "the user's archive");
        }
        // An extension other than these two would be a leftover of the cancelled run, such as a
        // temporary file.
        for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
            EXPECT_TRUE(entry.path().extension() == ".txt" || entry.path().extension() == ".zip") << entry.path();
    }
}
