/*
 * Checks the CSV export at two levels: writeResultsCsv against exact text in a string stream, and
 * exportResults with fake dialogs against a real file in a temporary directory. entry and csvOf
 * build and render the rows for the first level. The fixture supplies the fakes and rows for the
 * second, and injected faults stand in for a full disk or a refused open.
 */
#include "workflow/results/ResultsExport.h"

#include <gtest/gtest.h>

#include <sstream>

#include "TestSupport.h"
#include "platform/os/FaultInjection.h"
#include "services/fakes/FakeDesktopServices.h"
#include "utils/TextConversion.h"

namespace {

std::shared_ptr<FileToOptimize> entry(std::u16string source, std::u16string output, std::uint64_t original,
                                      std::uint64_t optimized, int status, std::u16string text = {}) {
    auto e = std::make_shared<FileToOptimize>(std::move(source));
    e->outputPath = std::move(output);
    e->originalSize = original;
    e->optimizedSize = optimized;
    e->status = status;
    e->statusText = std::move(text);
    return e;
}

std::string csvOf(const ResultEntries& rows) {
    std::ostringstream out;
    writeResultsCsv(rows, out);
    return out.str();
}

// Begins with the UTF-8 byte-order mark. The last hex escape ends at the O of "Original" because
// that is no hex digit; a heading starting with A to F would be swallowed by the escape.
constexpr char kHeader[] = "\xEF\xBB\xBFOriginal path,Optimized path,Original size,Optimized size,Status,Details\r\n";

} // namespace

// The rows cover the three reasons for quoting: a comma, a quote, which is doubled, and a line
// break, which stays inside its cell. The texts "ignored" and "never finished" must not appear, as
// those statuses export no details.
TEST(ResultsExport, RowsQuotingStatusWordsAndDetails) {
    const ResultEntries rows = {
        entry(u"/d/a,b/x.pptx", u"/d/out/x.pptx", 2000000, 500000, OptimizeStatusOptimized, u"ignored"),
        entry(u"/d/say \"hi\".docx", u"", 10, 0, OptimizeStatusFailed, u"Unable to tag the file"),
        entry(u"/d/r.pdf", u"", 7, 0, OptimizeStatusRunning, u"never finished"),
        entry(u"/d/e.xls", u"", 8, 0, OptimizeStatusError, u"Line1\nLine2"),
        entry(u"/d/n.png", u"/d/n.png", 9, 9, OptimizeStatusNotReduced),
        entry(u"/d/c.jpg", u"", 3, 0, OptimizeStatusCancelled),
        entry(u"/d/z.jpg", u"", 3, 0, OptimizeStatusNotProcessed),
    };
    EXPECT_EQ(csvOf(rows), std::string(kHeader) +
                               "\"/d/a,b/x.pptx\",/d/out/x.pptx,2000000,500000,Success,\r\n"
                               "\"/d/say \"\"hi\"\".docx\",,10,0,Failed,Unable to tag the file\r\n"
                               "/d/r.pdf,,7,0,,\r\n"
                               "/d/e.xls,,8,0,Failed,\"Line1\nLine2\"\r\n"
                               "/d/n.png,/d/n.png,9,9,Not reduced,\r\n"
                               "/d/c.jpg,,3,0,Canceled,\r\n"
                               "/d/z.jpg,,3,0,,\r\n");
}

TEST(ResultsExport, FormulaLikeCellsAreDefusedNumbersAreNot) {
    const struct {
        std::u16string text;
        std::string cell;
    } cases[] = {
        {u"=HYPERLINK(\"x\")", "'=HYPERLINK(\"\"x\"\")"}, {u"+1+cmd", "'+1+cmd"}, {u"-2+3", "'-2+3"},
        {u"@SUM(A1)", "'@SUM(A1)"}, {u"-12.5", "-12.5"}, {u"plain", "plain"},
    };
    for (const auto& c : cases) {
        // The text goes in as the message of a failed file, because details are exported for
        // failures alone.
        const std::string csv = csvOf({entry(u"/d/a.pdf", u"", 1, 0, OptimizeStatusFailed, c.text)});
        // Only cells containing a quote are expected in quotes; the apostrophe by itself needs
        // none.
        const std::string want = "/d/a.pdf,,1,0,Failed," + (c.cell.find('"') != std::string::npos ? "\"" + c.cell + "\"" : c.cell) + "\r\n";
        // sizeof also counts the terminating zero, hence the minus 1 to skip exactly the header
        // row.
        EXPECT_EQ(csv.substr(sizeof(kHeader) - 1), want) << qvutils::toUTF8(c.text);
    }
}

class ResultsExportFile : public ::testing::Test {
protected:
    // Runs even when an assertion ends the test early, so a fault cannot leak into the next test.
    void TearDown() override { os::clearFaults(); }

    std::u16string target() const { return qvutils::fromUTF8((dir / "out.csv").string()); }

    trmtest::TempDir dir;
    FakeDesktopServices services;
    // Together the two rows exercise quoting, non-ASCII text and the apostrophe before a formula.
    ResultEntries rows = {entry(u"/d/a,b.pptx", u"/d/o.pptx", 100, 50, OptimizeStatusOptimized),
                          entry(u"/d/é.docx", u"", 10, 0, OptimizeStatusFailed, u"=bad")};
};

TEST_F(ResultsExportFile, WrittenFileReadsBackWithPythonCsv) {
    services.fileDialogs->answers.push_back({target()});
    exportResults(rows, 7, u"/d");
    const FakeFileDialog& shown = services.fileDialogs->shown.at(0);
    EXPECT_EQ(shown.kind, FileDialogKind::Save);
    EXPECT_EQ(shown.folder, u"/d");
    EXPECT_EQ(shown.fileName, u"trimora-export.csv");
    EXPECT_EQ(shown.defaultExtension, u"csv");
    ASSERT_EQ(shown.types.size(), 1u);
    EXPECT_EQ(shown.types[0].name, u"CSV (Comma delimited)");
    EXPECT_EQ(shown.types[0].pattern, u"*.csv");
    EXPECT_TRUE(services.taskDialogs->shown.empty());

    // Decoding as utf-8-sig removes the byte-order mark, and newline='' leaves the CR LF line ends
    // to the csv module.
    const auto r = trmtest::run({trmtest::python(), "-c",
                                 "import csv,sys\n"
                                 "rows=list(csv.reader(open(sys.argv[1],encoding='utf-8-sig',newline='')))\n"
                                 "print(len(rows), rows[1][0], rows[1][3], rows[2][0], rows[2][5])",
                                 (dir / "out.csv").string()});
    EXPECT_EQ(r.exitCode, 0) << r.output;
    // Three rows are the header and the two results; the apostrophe is part of the cell's text.
    EXPECT_EQ(r.output, "3 /d/a,b.pptx 50 /d/é.docx '=bad\n");
}

TEST_F(ResultsExportFile, CancelWritesNothing) {
    // No answer is queued for the fake dialog, which stands for Cancel.
    exportResults(rows, 7, u"/d");
    EXPECT_FALSE(std::filesystem::exists(dir / "out.csv"));
    EXPECT_TRUE(services.taskDialogs->shown.empty());
}

TEST_F(ResultsExportFile, WriteFailureIsReportedAndKeepsTheOldFile) {
    trmtest::writeFile(dir / "out.csv", "old");
    // One fault hits the writing and the other the opening. In both cases the old content must
    // survive and the system's reason must reach the user.
    const struct {
        os::FaultPoint point;
        int err;
        std::u16string reason;
    } cases[] = {{os::FaultPoint::Write, ENOSPC, u"There is not enough space on the disk."},
                 {os::FaultPoint::OpenFile, EACCES, u"Access is denied."}};
    for (const auto& c : cases) {
        services.fileDialogs->answers.push_back({target()});
        // Clears the box of the previous case, so the count of one below is for this export.
        services.taskDialogs->shown.clear();
        os::injectFault(c.point, c.err);
        exportResults(rows, 7, u"/d");
        os::clearFaults();
        ASSERT_EQ(services.taskDialogs->shown.size(), 1u);
        EXPECT_NE(services.taskDialogs->shown[0].content.find(u"Export failed: " + c.reason), std::u16string::npos)
            << qvutils::toUTF8(services.taskDialogs->shown[0].content);
        EXPECT_EQ(trmtest::readFile(dir / "out.csv"), "old");
    }
}
