/*
 * Checks the rows of both lists through the cells they build: captions, tooltips, icons, links and
 * sort order. The helpers make file entries, stand in for the list's record count and reach the
 * name cell of a row. Most expected texts are written out in full, so a change of wording,
 * rounding or unit shows up here. Clicks are followed into the fake desktop services, which record
 * the dialogs that were opened.
 */
#include <cstdlib>

#include <gtest/gtest.h>

#include "fileicons/FileIconCache.h"
#include "fileicons/ProgramIconIds.h"
#include "lists/ReportTexts.h"
#include "lists/items/CTRMReportRecordItemFileSize.h"
#include "lists/items/CTRMReportRecordItemMultilineText.h"
#include "lists/items/CTRMReportRecordItemReduction.h"
#include "lists/items/CTRMReportRecordSingleLineText.h"
#include "lists/records/CTRMOptFileRecordError.h"
#include "lists/records/CTRMOptFileRecordFailedWithReason.h"
#include "lists/records/CTRMOptFileRecordFooter.h"
#include "lists/records/CTRMOptFileRecordSuccess.h"
#include "lists/records/CTRMOrigFileRecord.h"
#include "lists/records/CTRMOrigFileRecordFooter.h"
#include "services/fakes/FakeDesktopServices.h"

namespace {

// Unsigned 64-bit, so that multiples such as 4 GiB do not overflow an int.
constexpr std::uint64_t kGiB = 1024ull * 1024 * 1024;

// Each test gets a fresh fixture, so dialogs recorded by one test are not counted in another.
class ListRows : public ::testing::Test {
protected:
    // Sizes without digit grouping, whatever the machine's locale.
    void SetUp() override { setenv("LC_ALL", "C", 1); }

    FakeDesktopServices services;
};

// A list reduced to its record count, which is what the main totals row reads to choose its unit.
// Tests change the count by hand to play a growing list.
struct FixedCount : IReportControl {
    int count = 0;
    int recordCount() const override { return count; }
};

// Makes an entry with only path, original size and status set; a test adds the fields its outcome
// needs.
std::shared_ptr<FileToOptimize> entry(std::u16string path, std::uint64_t original, int status) {
    auto file = std::make_shared<FileToOptimize>(std::move(path));
    file->originalSize = original;
    file->status = status;
    return file;
}

// Casts to a reference, so a first cell of another kind throws std::bad_cast and fails the test
// instead of giving a null pointer. The row must already have its cells.
const CTRMReportRecordItemMultilineText& nameCell(const ReportRecord& record) {
    return dynamic_cast<const CTRMReportRecordItemMultilineText&>(*record.item(0));
}

// Covers both limits and the rounding between them: 0.999 is still "<1%" because the limit is
// tested before rounding, 2.5 and 98.5 go to the even digit, and values above 99 stay at "99%".
TEST(ReportTexts, ReductionsAreWholePercentsBetweenBelowOneAndNinetyNine) {
    struct Case {
        double percent;
        const char16_t* text;
    } const cases[] = {
        {-250.0, u"<1%"}, {-0.0, u"<1%"}, {0.5, u"<1%"}, {0.999, u"<1%"},  {1.0, u"1%"},    {1.4, u"1%"},
        {2.5, u"2%"},     {50.0, u"50%"}, {98.5, u"98%"}, {99.5, u"99%"},  {99.99, u"99%"}, {100.0, u"99%"},
        {1e300, u"99%"},  {std::numeric_limits<double>::quiet_NaN(), u"<1%"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(reductionText(c.percent), c.text) << c.percent;
}

// The sizes are distinct and in rising order, so a cell's place in the table tells how it must
// sort.
TEST_F(ListRows, SizeCellsAreEmptyForZeroNeverInMegabytesAndSortBySizePast32Bits) {
    // 1535 bytes are just under 1.5 KB and round down, while 1536 are exactly 1.5 KB and round up.
    // The two sizes around 4 GiB share a caption, and the largest value shows the cap at the
    // signed 64-bit maximum.
    struct Case {
        std::uint64_t size;
        const char16_t* text;
    } const cases[] = {
        {0, u""},
        {1, u"1 bytes"},
        {1023, u"1023 bytes"},
        {1024, u"1 KB"},
        {1535, u"1 KB"},
        {1536, u"2 KB"},
        {5 * 1024 * 1024, u"5120 KB"},
        {4 * kGiB - 1, u"4194304 KB"},
        {4 * kGiB + 1, u"4194304 KB"},
        {~0ull, u"9007199254740992 KB"},
    };
    // Compares each cell with each other and with itself, in both directions. The pair around 4
    // GiB proves that the size decides and not the equal captions.
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const CTRMReportRecordItemFileSize cell(cases[i].size);
        EXPECT_EQ(cell.caption(), cases[i].text) << cases[i].size;
        for (std::size_t j = 0; j < std::size(cases); ++j) {
            const int order = cell.compare(CTRMReportRecordItemFileSize(cases[j].size));
            EXPECT_EQ(order < 0, i < j) << cases[i].size << " against " << cases[j].size;
            EXPECT_EQ(order == 0, i == j);
        }
    }
    // Against a cell of another kind the captions decide.
    EXPECT_LT(CTRMReportRecordItemFileSize(2048).compare(ReportRecordItem(u"3")), 0);
}

// Builds one row of each outcome class and checks its four cells, then follows the link of the
// error row.
TEST_F(ListRows, ResultRowsShowTheirOutcomeNameSizesAndLink) {
    auto optimized = entry(u"/docs/deck.pptx", 300000, OptimizeStatusOptimized);
    // The literal is split because the "c" of "ck" is a hex digit and would otherwise be read as
    // part of the escape before it.
    optimized->outputPath = u"/out/d\xDCE9" u"ck (Trimora Copy).pptx"; // a byte that is not UTF-8
    optimized->setOptimizedSize(100000);
    optimized->embeddedObjectsFlattened = true;
    auto failed = entry(u"/docs/big.pdf", 4 * kGiB, OptimizeStatusNotReduced);
    // The new size is larger than the original, so a row that showed it would read differently
    // from the 4194304 KB expected below.
    failed->setOptimizedSize(5 * kGiB);
    failed->statusText = u"File could not be reduced.";
    auto error = entry(u"plain name.doc", 2048, OptimizeStatusError);
    error->statusText = u"Exception: bad record [offset 12]";

    CTRMOptFileRecordSuccess success(optimized);
    CTRMOptFileRecordFailedWithReason reason(failed);
    CTRMOptFileRecordError internal(error, WindowHandle(7));
    // The casts give the list one pointer type. The cells are added here because the constructors
    // do not build them.
    for (CTRMOptFileRecordBase* record : {static_cast<CTRMOptFileRecordBase*>(&success),
                                          static_cast<CTRMOptFileRecordBase*>(&reason),
                                          static_cast<CTRMOptFileRecordBase*>(&internal)})
        record->addItems(record->entry()->iconSource);

    // The name comes from the output path, and the unit that stands for the bad byte is shown as
    // U+FFFD.
    EXPECT_EQ(nameCell(success).firstLine(), u"d\uFFFDck (Trimora Copy).pptx");
    EXPECT_EQ(nameCell(success).secondLine(), u"Success, file saved (Embedded objects flattened)");
    EXPECT_TRUE(nameCell(success).shownLinks().empty());
    // 300000 / 1024 is 292.97 and 100000 / 1024 is 97.66, hence 293 KB and 98 KB; the saving of
    // 66.7 percent rounds to 67%.
    EXPECT_EQ(success.item(1)->caption(), u"293 KB");
    EXPECT_EQ(success.item(2)->caption(), u"67%");
    EXPECT_EQ(success.item(3)->caption(), u"98 KB");

    // Grown: the icon in place of a percentage, the original size repeated, the source's name.
    EXPECT_EQ(nameCell(reason).firstLine(), u"big.pdf");
    EXPECT_EQ(nameCell(reason).secondLine(), u"File could not be reduced.");
    const auto& reduction = dynamic_cast<const CTRMReportRecordItemReduction&>(*reason.item(2));
    EXPECT_EQ(reduction.iconId(), IDI_STATUS_NOT_REDUCED);
    // An icon cell has no caption, so no percentage can appear beside the icon.
    EXPECT_EQ(reduction.caption(), u"");
    EXPECT_EQ(reason.item(3)->caption(), u"4194304 KB");

    EXPECT_EQ(nameCell(internal).firstLine(), u"plain name.doc");
    EXPECT_EQ(nameCell(internal).secondLine(), u"Internal error, click to view details");
    // Asserted, not just expected, because the next lines index into the result.
    ASSERT_EQ(nameCell(internal).shownLinks().size(), 1u);
    EXPECT_EQ(nameCell(internal).shownLinks()[0].start, 0);
    // 37 is the length of the whole second line, so the entire text is the link.
    EXPECT_EQ(nameCell(internal).shownLinks()[0].length, 37);
    EXPECT_EQ(dynamic_cast<const CTRMReportRecordItemReduction&>(*internal.item(2)).iconId(), IDI_STATUS_ERROR);

    // The link shows the error report over the results dialog with the entry's text.
    internal.onHyperlinkClick();
    // Exactly one dialog was opened, with the handle given to the row as its parent.
    ASSERT_EQ(services.taskDialogs->shown.size(), 1u);
    EXPECT_EQ(services.taskDialogs->parents[0], WindowHandle(7));
    EXPECT_EQ(services.taskDialogs->shown[0].expandedInformation, u"Exception: bad record [offset 12]");
    // A success row keeps the default click handler, which does nothing, so the count of dialogs
    // stays at one.
    success.onHyperlinkClick();
    EXPECT_EQ(services.taskDialogs->shown.size(), 1u);
}

// A success row names what the user should know of the saved file, one note or several.
TEST_F(ListRows, SuccessRowsNameTheirNotes) {
    const std::u16string pictures = u"Some pictures left as they are: they carry more metadata than Trimora reads, "
                                    u"over 1000 pieces or 8 MB";
    const std::u16string accessList = u"Access list not kept: named users and groups lost access";
    const std::u16string narrowed = u"Access narrowed: the original's owner, group or other users lost access";
    // Covers no note, single notes and all four together. The last case fixes both the order of
    // the notes and the "; " between them.
    const struct {
        bool flattened, picturesLeft;
        os::AccessNarrowing narrowed;
        std::u16string line;
    } cases[] = {
        {false, false, {}, u"Success, file saved"},
        {false, true, {}, u"Success, file saved (" + pictures + u")"},
        {true, true, {}, u"Success, file saved (Embedded objects flattened; " + pictures + u")"},
        {false, false, {.namedEntries = true}, u"Success, file saved (" + accessList + u")"},
        {false, false, {.ownerGroupOrOthers = true}, u"Success, file saved (" + narrowed + u")"},
        {true, true, {true, true},
         u"Success, file saved (Embedded objects flattened; " + pictures + u"; " + accessList + u"; " + narrowed + u")"},
    };
    for (const auto& c : cases) {
        // A new entry for each case keeps the flags of one case out of the next.
        auto optimized = entry(u"/docs/deck.pptx", 300000, OptimizeStatusOptimized);
        optimized->embeddedObjectsFlattened = c.flattened;
        optimized->picturesOverMetadataLimit = c.picturesLeft;
        optimized->accessNarrowed = c.narrowed;
        CTRMOptFileRecordSuccess success(optimized);
        success.addItems(optimized->iconSource);
        EXPECT_EQ(nameCell(success).secondLine(), c.line);
    }
}

// Checks the totals row first for three files, then for one file with a range of reductions.
TEST_F(ListRows, ResultsTotalsSwitchToMegabytesForSeveralFilesAndShowDashesForNoSaving) {
    FileIconCache cache;
    // 6 GiB are 6144 MB and 3 GiB are 3072 MB. The reduction is passed in ready-made; the row does
    // not work it out from the totals.
    OptFileTotals totals{.fileCount = 3, .originalTotal = 6 * kGiB, .optimizedTotal = 3 * kGiB,
                         .successCount = 1, .warningCount = 1, .errorCount = 1, .iconCache = &cache, .reduction = 50.0};
    const CTRMOptFileRecordFooter several(totals);
    EXPECT_EQ(nameCell(several).firstLine(), u"Total files: 3");
    EXPECT_EQ(nameCell(several).secondLine(), u"Success: 1, Warning: 1, Error: 1");
    EXPECT_TRUE(nameCell(several).boldFirstLine());
    EXPECT_EQ(nameCell(several).iconSource()->cache(), &cache);
    EXPECT_EQ(several.item(1)->caption(), u"6144.00 MB");
    EXPECT_EQ(several.item(2)->caption(), u"50%");
    EXPECT_EQ(several.item(3)->caption(), u"3072.00 MB");
    // A totals row stands for no single file, so code that walks the rows must expect a null entry
    // here.
    EXPECT_EQ(several.entry(), nullptr);

    // The values lie close around the limit for "--": 0.1 is still below the widened 0.1f, and
    // 0.10000001 is just above it.
    struct Case {
        double reduction;
        const char16_t* text;
    } const cases[] = {{-20.0, u"--"}, {0.0999, u"--"}, {0.1, u"--"}, {0.10000001, u"<1%"}, {99.7, u"99%"}};
    // With one file the total stays in KB even at 2 MiB, which reads "2048 KB", and an original
    // total of zero reads "0 bytes".
    totals.fileCount = 1;
    totals.originalTotal = 0;
    totals.optimizedTotal = 2 * 1024 * 1024;
    for (const auto& c : cases) {
        totals.reduction = c.reduction;
        const CTRMOptFileRecordFooter one(totals);
        EXPECT_EQ(one.item(2)->caption(), c.text) << c.reduction;
        EXPECT_EQ(one.item(1)->caption(), u"0 bytes");
        EXPECT_EQ(one.item(3)->caption(), u"2048 KB");
    }
}

// Checks the file rows of the main window, then takes one totals row through a list that grows and
// is emptied.
TEST_F(ListRows, MainRowsShowTheNameWithTheFullPathAndTheTotalsFollowTheList) {
    FileIconCache cache;
    // The size lies 5 bytes above 4 GiB: the caption rounds this away, while size() returns it
    // exactly.
    const CTRMOrigFileRecord row(u"/home/ann/Documents/Q3 report.docx", 4 * kGiB + 5,
                                 std::make_shared<FileIconSource>(u"/home/ann/Documents/Q3 report.docx", &cache));
    const auto& name = dynamic_cast<const CTRMReportRecordSingleLineText&>(*row.item(0));
    EXPECT_EQ(name.caption(), u"Q3 report.docx");
    EXPECT_EQ(name.tooltip(), u"/home/ann/Documents/Q3 report.docx");
    EXPECT_EQ(name.alignment(), ReportAlignVCenter);
    EXPECT_EQ(row.item(1)->caption(), u"4194304 KB");
    EXPECT_EQ(row.item(1)->alignment(), ReportAlignRight | ReportAlignVCenter);
    EXPECT_EQ(row.size(), 4 * kGiB + 5);
    // A null icon source is accepted, and a path without a folder is its own name.
    EXPECT_EQ(CTRMOrigFileRecord(u"no folder.pdf", 0, nullptr).item(0)->caption(), u"no folder.pdf");
    EXPECT_EQ(CTRMOrigFileRecord(u"no folder.pdf", 0, nullptr).item(1)->caption(), u"");
    // A name whose bytes are not UTF-8 shows them as replacement characters; the row keeps its path.
    const CTRMOrigFileRecord latin1(u"/d/caf\xDCE9.png", 1, nullptr);
    EXPECT_EQ(latin1.item(0)->caption(), u"caf\uFFFD.png");
    EXPECT_EQ(dynamic_cast<const CTRMReportRecordSingleLineText&>(*latin1.item(0)).tooltip(), u"/d/caf\uFFFD.png");
    // The stored path keeps the original unit, though both the caption and the tooltip show its
    // replacement.
    EXPECT_EQ(latin1.path(), u"/d/caf\xDCE9.png");

    FixedCount list;
    // The row keeps a reference to the list, so the list is declared first and outlives it.
    CTRMOrigFileRecordFooter totals(u"", 0, &cache, list);
    EXPECT_EQ(nameCell(totals).firstLine(), u"");
    EXPECT_EQ(totals.item(1)->caption(), u"");
    // The count is set before setTotals, because the row reads it during that call.
    list.count = 1;
    totals.setTotals(1, 3 * 1024 * 1024);
    EXPECT_EQ(nameCell(totals).firstLine(), u"Total files added: 1");
    EXPECT_EQ(totals.item(1)->caption(), u"3072 KB");
    list.count = 2;
    // With two records 3 MiB switch from "3072 KB" to megabytes, and the 4 extra bytes vanish in
    // the two decimals.
    totals.setTotals(2, 3 * 1024 * 1024 + 4);
    EXPECT_EQ(nameCell(totals).firstLine(), u"Total files added: 2");
    EXPECT_EQ(totals.item(1)->caption(), u"3.00 MB");
    // The list still reports two records and a size of 99 is passed, yet both texts go empty: the
    // file count of 0 alone decides.
    totals.setTotals(0, 99);
    EXPECT_EQ(nameCell(totals).firstLine(), u"");
    EXPECT_EQ(totals.item(1)->caption(), u"");
}

// Checks how stored links are fitted to the second line, then the text comparison that captions
// sort by.
TEST(ReportItems, LinksOfLengthZeroOrPastTheTextAreCutOrHidden) {
    CTRMReportRecordItemMultilineText cell(u"name", u"0123456789", false, nullptr);
    cell.setLink(0, {2, 0});
    // Starts at unit 8 of 10 and asks for 5, so only 2 units remain; link 0 has no length and is
    // left out.
    cell.setLink(1, {8, 5});
    ASSERT_EQ(cell.shownLinks().size(), 1u);
    EXPECT_EQ(cell.shownLinks()[0].start, 8);
    EXPECT_EQ(cell.shownLinks()[0].length, 2);
    // With an empty second line the start is clamped to 0 and no length is left, so the stored
    // link is not shown.
    cell.setSecondLine(u"");
    EXPECT_TRUE(cell.shownLinks().empty());
    EXPECT_EQ(cell.caption(), u"name");
    // By plain unit values "B" would come before "a"; folding puts "apple" first.
    EXPECT_LT(compareWithoutCase(u"apple", u"Banana"), 0);
    EXPECT_EQ(compareWithoutCase(u"README", u"readme"), 0);
    // A text sorts after its own beginning.
    EXPECT_GT(compareWithoutCase(u"ab", u"a"), 0);
}

} // namespace
