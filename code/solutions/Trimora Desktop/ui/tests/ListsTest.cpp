/*
 * Drives the report list through its public calls and checks what its models hold and what it
 * draws. A fixture owns the fake services, the icon cache and one list of fixed size; a test adds
 * columns, installs the paint manager, appends records and then reads texts from the rows' model
 * or pixels from a grabbed picture. Texts show sorting, rounding and totals, while pixels show
 * selection, focus and drag marks. Painting and layout wait for the event loop, so events are
 * processed before a rectangle or pixel that depends on them is read.
 */
#include <cstdlib>

#include <QApplication>
#include <QHeaderView>
#include <QMouseEvent>
#include <QScrollBar>

#include <gtest/gtest.h>

#include "WidgetTestSupport.h"
#include "fileicons/FileIconCache.h"
#include "lists/records/CTRMOptFileRecordFooter.h"
#include "lists/records/CTRMOrigFileRecord.h"
#include "lists/records/CTRMOrigFileRecordFooter.h"
#include "lists/records/OptFileRecordFactory.h"
#include "services/fakes/FakeDesktopServices.h"
#include "strings/DesktopStringIds.h"
#include "ui/icons/ProgramIcons.h"
#include "ui/report/CTRMCustomReportPaintManager.h"
#include "ui/report/CTRMReportControl.h"

namespace {

// The ull suffix makes the products 64 bits wide, which 4 * kGiB + 1 needs: in 32 bits it would
// wrap to 1.
constexpr std::uint64_t kGiB = 1024ull * 1024 * 1024;
// Fill of a selected row while the list has the focus, and of the empty list while files are
// dragged over it.
const QColor kFill(229, 243, 255);
// Frame that goes with kFill; it also marks the focused list or its current row when nothing is
// selected.
const QColor kBorder(165, 214, 255);

// One result as plain data, so that a table can list the cases; entryOf turns it into the entry a
// record shows.
struct ResultRow {
    const char16_t* source;
    const char16_t* output; // set for optimised files
    std::uint64_t original;
    // 0 means that no optimised size is set on the entry at all, which is not the same as setting
    // a size of 0.
    std::uint64_t optimized;
    int status;
    const char16_t* statusText;
    bool flattened;
};

// Sizes around 0, 1 KB and 4 GiB; optimised, grown, failed, skipped and internal errors.
const ResultRow kResults[] = {
    {u"/in/zero.pptx", u"", 0, 0, OptimizeStatusFailed, u"File not found.", false},
    {u"/in/tiny.png", u"", 1023, 0, OptimizeStatusNotReduced, u"File could not be reduced.", false},
    {u"/in/kilo.jpg", u"/out/kilo-small.jpg", 40960, 1024, OptimizeStatusOptimized, u"", false},
    {u"/in/grown.docx", u"", 20000, 30000, OptimizeStatusNotReduced, u"File could not be reduced.", false},
    {u"/in/huge.pdf", u"/out/huge-small.pdf", 4 * kGiB + 1, 3 * kGiB, OptimizeStatusOptimized, u"", false},
    {u"/in/edge.tif", u"", 4 * kGiB - 1, 0, OptimizeStatusCancelled, u"Skipped.", false},
    {u"/in/broken.xlsx", u"", 2048, 0, OptimizeStatusError, u"Exception: bad record", false},
    {u"/in/flat.pptx", u"/out/flat-small.pptx", 1024 * 1024, 4000, OptimizeStatusOptimized, u"", true},
};

// The entry and its icons work with the cache by pointer, so the cache has to outlive the entry. A
// new entry is made on each call, so two lists or tests do not share state through kResults.
std::shared_ptr<FileToOptimize> entryOf(const ResultRow& row, FileIconCache* cache) {
    auto entry = std::make_shared<FileToOptimize>(row.source, cache);
    entry->originalSize = row.original;
    entry->outputPath = row.output;
    if (row.optimized)
        entry->setOptimizedSize(row.optimized);
    entry->status = row.status;
    entry->statusText = row.statusText;
    entry->embeddedObjectsFlattened = row.flattened;
    return entry;
}

// Members are destroyed in reverse order, so the list and its records go first, while the cache
// and the services they use still exist. Keep that order when adding members.
class Lists : public ::testing::Test {
protected:
    void SetUp() override {
        // The grouping follows the locale: 4 GiB has to read 4194304 KB, without separators, for
        // the expected texts to match on any machine. The variable stays set for the rest of the
        // process.
        setenv("LC_ALL", "C", 1); // sizes without digit grouping
        // Wide enough for the result columns, which take 260 + 110 + 60 + 110 = 540 of the 640
        // pixels.
        list.resize(640, 480);
    }

    void addResultColumns() {
        list.addColumn(0, u"File", 260, ReportAlignLeft);
        list.addColumn(1, u"Original", 110, ReportAlignLeft);
        list.addColumn(2, u"%", 60, ReportAlignCenter);
        list.addColumn(3, u"Optimized", 110, ReportAlignRight);
        list.installPaintManager();
    }

    // Reads through the model, so row is the position on display after sorting, not the order of
    // appending. An index the model does not have gives an empty text instead of a failure.
    QString text(int row, int column) const { return list.rowsView().model()->index(row, column).data().toString(); }
    // The texts of a column from top to bottom, so comparing the vector checks both the contents
    // and the order.
    std::vector<QString> column(int column) const {
        std::vector<QString> texts;
        for (int row = 0; row < list.recordCount(); ++row)
            texts.push_back(text(row, column));
        return texts;
    }
    // Pending layout and updates are handled before the grab. The picture covers the whole list
    // with its header and footer, so points of the rows have to go through inList first.
    QImage picture() {
        QApplication::processEvents();
        return list.grab().toImage();
    }
    // The point of the rows' viewport in the picture of the list.
    QPoint inList(QPoint point) const { return list.rowsView().viewport()->mapTo(&list, point); }
    // Three files in a shown list whose rows have the keyboard focus.
    void showThreeFilesWithTheFocus() {
        // Each append passes true and so moves the selection to the new row: the third file is the
        // selected one when this returns.
        list.addColumn(0, u"File", 300, ReportAlignLeft);
        list.addColumn(1, u"Size", 150, ReportAlignRight);
        list.installPaintManager();
        for (const char16_t* path : {u"/a/one.pdf", u"/a/two.pdf", u"/a/three.pdf"})
            list.appendRecord(std::make_unique<CTRMOrigFileRecord>(path, 1000, nullptr), true);
        list.show();
        // Focus takes effect only in an active window, so the window is activated and the events
        // processed before setFocus.
        list.activateWindow();
        QApplication::processEvents();
        list.rowsView().setFocus();
    }

    // Declared first so that the fakes are in place before the cache and the list are constructed.
    FakeDesktopServices services;
    FileIconCache cache;
    CTRMReportControl list;
};

TEST_F(Lists, ResultRowsShowEveryColumnAndSortByEachWhileTheTotalsStay) {
    addResultColumns();
    for (const ResultRow& row : kResults)
        list.appendRecord(makeOptFileRecord(entryOf(row, &cache), WindowHandle()), true);
    // The totals are handed over as finished numbers and are not summed from the rows, which is
    // why they can differ from kResults and stay as they are when a row is added later.
    list.addFooterRecord(std::make_unique<CTRMOptFileRecordFooter>(
        OptFileTotals{8, 8 * kGiB, 3 * kGiB, 3, 4, 1, &cache, 62.5}));

    using Texts = std::vector<QString>;
    // A row with an output file is named after that file, so kilo.jpg appears as kilo-small.jpg;
    // the others keep the name of their source.
    EXPECT_EQ(column(0), (Texts{u"zero.pptx"_qs, u"tiny.png"_qs, u"kilo-small.jpg"_qs, u"grown.docx"_qs,
                                u"huge-small.pdf"_qs, u"edge.tif"_qs, u"broken.xlsx"_qs, u"flat-small.pptx"_qs}));
    // Below 1024 the bytes are shown, from there on KB rounded to the nearest: 20000 / 1024 is
    // 19.5 and gives 20 KB, and one byte more or less than 4 GiB gives the same 4194304 KB. A size
    // of 0 stays blank.
    EXPECT_EQ(column(1), (Texts{u""_qs, u"1023 bytes"_qs, u"40 KB"_qs, u"20 KB"_qs, u"4194304 KB"_qs, u"4194304 KB"_qs,
                                u"2 KB"_qs, u"1024 KB"_qs}));
    // Savings in percent for optimised rows only: 1024 of 40960 saves 97.5 and shows 98%, 3 of 4
    // GiB saves 25%. 4000 of 1048576 saves 99.6 but shows 99%, so a file that still has bytes does
    // not claim 100%.
    EXPECT_EQ(column(2), (Texts{u""_qs, u""_qs, u"98%"_qs, u""_qs, u"25%"_qs, u""_qs, u""_qs, u"99%"_qs}));
    // Rows that were not optimised repeat their original size.
    EXPECT_EQ(column(3), (Texts{u""_qs, u"1023 bytes"_qs, u"1 KB"_qs, u"20 KB"_qs, u"3145728 KB"_qs, u"4194304 KB"_qs,
                                u"2 KB"_qs, u"4 KB"_qs}));
    // Alignment comes from the column's definition, right for column 3 and centred for column 2,
    // with the text at the top of the tall row.
    EXPECT_EQ(list.rowsView().model()->index(3, 3).data(Qt::TextAlignmentRole).value<Qt::Alignment>(),
              Qt::AlignRight | Qt::AlignTop);
    EXPECT_EQ(list.rowsView().model()->index(3, 2).data(Qt::TextAlignmentRole).value<Qt::Alignment>(),
              Qt::AlignHCenter | Qt::AlignTop);

    // The sorts run one after another on the same list, so the position of an entry in this table
    // matters: equal rows keep the order the sort before left them in. In the sort by column 2,
    // edge.tif comes last of the four rows that were not reduced because the sort by size had put
    // it there.
    struct Sort {
        int column;
        Qt::SortOrder order;
        Texts names;
    } const sorts[] = {
        {0, Qt::AscendingOrder, {u"broken.xlsx"_qs, u"edge.tif"_qs, u"flat-small.pptx"_qs, u"grown.docx"_qs,
                                 u"huge-small.pdf"_qs, u"kilo-small.jpg"_qs, u"tiny.png"_qs, u"zero.pptx"_qs}},
        // Past 4 GiB and around 0 and 1 KB by the sizes themselves, not their texts.
        {1, Qt::AscendingOrder, {u"zero.pptx"_qs, u"tiny.png"_qs, u"broken.xlsx"_qs, u"grown.docx"_qs, u"kilo-small.jpg"_qs,
                                 u"flat-small.pptx"_qs, u"edge.tif"_qs, u"huge-small.pdf"_qs}},
        // Errors, then the rows that were not reduced (in their previous order), then the percentages.
        {2, Qt::AscendingOrder, {u"broken.xlsx"_qs, u"zero.pptx"_qs, u"tiny.png"_qs, u"grown.docx"_qs, u"edge.tif"_qs,
                                 u"huge-small.pdf"_qs, u"kilo-small.jpg"_qs, u"flat-small.pptx"_qs}},
        {3, Qt::AscendingOrder, {u"zero.pptx"_qs, u"tiny.png"_qs, u"kilo-small.jpg"_qs, u"broken.xlsx"_qs,
                                 u"flat-small.pptx"_qs, u"grown.docx"_qs, u"huge-small.pdf"_qs, u"edge.tif"_qs}},
        {1, Qt::DescendingOrder, {u"huge-small.pdf"_qs, u"edge.tif"_qs, u"flat-small.pptx"_qs, u"kilo-small.jpg"_qs,
                                  u"grown.docx"_qs, u"broken.xlsx"_qs, u"tiny.png"_qs, u"zero.pptx"_qs}},
    };
    for (const Sort& sort : sorts) {
        list.rowsView().sortByColumn(sort.column, sort.order);
        EXPECT_EQ(column(0), sort.names) << "column " << sort.column;
    }
    // A row appended while sorted goes to its place.
    ResultRow middle{u"/in/mid.doc", u"", 30000, 0, OptimizeStatusFailed, u"Encrypted.", false};
    list.appendRecord(makeOptFileRecord(entryOf(middle, &cache), WindowHandle()), false);
    // The last sort was by original size, descending: 30000 belongs after huge, edge, flat and
    // kilo (40960) and before grown (20000), which is row 4.
    EXPECT_EQ(text(4, 0), u"mid.doc"_qs);

    // The footer has a model of its own, so its single row takes no part in sorting and is not in
    // recordCount.
    const QAbstractItemModel& totals = *list.footerView().model();
    ASSERT_EQ(totals.rowCount(), 1);
    EXPECT_EQ(totals.index(0, 0).data().toString(), u"Total files: 8"_qs);
    EXPECT_EQ(totals.index(0, 1).data().toString(), u"8192.00 MB"_qs);
    // 62.5 is shown as 62%, while the 97.5 of a row above became 98%.
    EXPECT_EQ(totals.index(0, 2).data().toString(), u"62%"_qs);
    EXPECT_EQ(totals.index(0, 3).data().toString(), u"3072.00 MB"_qs);
    // Nine records with the late one, although the totals still say eight.
    EXPECT_EQ(list.recordCount(), 9);
}

TEST_F(Lists, SelectedRecordsAreTheEntriesOfTheSelectedResultRows) {
    addResultColumns();
    std::vector<std::shared_ptr<FileToOptimize>> entries;
    for (const ResultRow& row : kResults) {
        entries.push_back(entryOf(row, &cache));
        list.appendRecord(makeOptFileRecord(entries.back(), WindowHandle()), true);
    }
    // Every append asked for selection, yet only the last row is selected: selecting a new row
    // drops the one before. Shared pointers compare by address, so the list has to return the very
    // entries it was given, not equal copies.
    ASSERT_EQ(list.selectedRecords(), std::vector<std::shared_ptr<FileToOptimize>>{entries.back()});
    list.rowsView().selectAll();
    // With everything selected the entries come in row order, here the order of appending.
    EXPECT_EQ(list.selectedRecords(), entries);
    list.removeRecord(list.record(0));
    EXPECT_EQ(list.recordCount(), 7);
    list.removeAllRecords();
    EXPECT_TRUE(list.selectedRecords().empty());
}

TEST_F(Lists, AnEmptyListShowsOnlyThePictureAndTheHintAndIsFramedWhileFilesAreDraggedOverIt) {
    list.addColumn(0, u"File", 300, ReportAlignLeft);
    list.addColumn(1, u"Size", 150, ReportAlignRight);
    list.installPaintManager();
    list.setDropPicture(dropPicture());
    auto totals = std::make_unique<CTRMOrigFileRecordFooter>(u"", 0, &cache, list);
    // The reference is taken before the move. Moving the unique_ptr hands over the object without
    // relocating it, so totalsRow stays valid for as long as the list keeps the footer record.
    CTRMOrigFileRecordFooter& totalsRow = *totals;
    list.addFooterRecord(std::move(totals));
    list.showFooterRows(false);
    list.show();

    EXPECT_TRUE(list.rowsView().isHeaderHidden());
    EXPECT_FALSE(list.footerView().isVisible());
    const QSize viewport = list.rowsView().viewport()->size();
    const QImage empty = picture();
    // Halfway across and 40 pixels below three tenths of the height the picture is drawn, so the
    // pixel there is not white; the corner checked next stays blank.
    EXPECT_NE(empty.pixelColor(inList({viewport.width() / 2, viewport.height() * 3 / 10 + 40})), QColor(Qt::white));
    EXPECT_EQ(empty.pixelColor(inList({1, 1})), QColor(Qt::white));

    list.dragEntered(true);
    const QImage dragged = picture();
    // The frame lies on the outermost pixels of the rows' area, so x is 0 here, while (10, 10) is
    // well inside and shows the fill.
    EXPECT_EQ(dragged.pixelColor(inList({0, viewport.height() / 2})), kBorder);
    EXPECT_EQ(dragged.pixelColor(inList({10, 10})), kFill);
    list.dragEnded();
    EXPECT_EQ(picture().pixelColor(inList({10, 10})), QColor(Qt::white));

    for (const char16_t* path : {u"/a/one.pdf", u"/a/two.zip"})
        list.appendRecord(std::make_unique<CTRMOrigFileRecord>(path, 3 * 1024 * 1024,
                                                               std::make_shared<FileIconSource>(path, &cache)),
                          true);
    list.showFooterRows(true);
    // Two files of 3 MiB make 6 MiB. The footer shows the numbers it is told, so they have to be
    // set again whenever the rows change, with a redraw after it.
    totalsRow.setTotals(2, 6 * 1024 * 1024);
    list.redraw();
    EXPECT_FALSE(list.rowsView().isHeaderHidden());
    EXPECT_TRUE(list.footerView().isVisible());
    EXPECT_EQ(list.footerView().model()->index(0, 1).data().toString(), u"6.00 MB"_qs);
    // The totals row has no tooltip, whereas a file row shows its full path.
    EXPECT_EQ(list.footerView().model()->index(0, 0).data(Qt::ToolTipRole), QVariant());
    EXPECT_EQ(list.rowsView().model()->index(0, 0).data(Qt::ToolTipRole).toString(), u"/a/one.pdf"_qs);
    // The totals are measured bold and are the widest size text here.
    QFont bold = list.font();
    bold.setBold(true);
    EXPECT_EQ(list.fitColumns(1), QFontMetrics(bold).horizontalAdvance(u"6.00 MB"_qs));
    // The list has columns 0 and 1 only; an index past the end or below zero gives a width of 0.
    EXPECT_EQ(list.fitColumns(2), 0);
    EXPECT_EQ(list.fitColumns(-1), 0);
    screenshot(list, "main-list");
}

// Selected rows are filled and framed in blue while the list has the focus and in grey without
// it, so what the buttons act on stays marked.
TEST_F(Lists, SelectedRowsAreMarkedWithAndWithoutTheFocus) {
    showThreeFilesWithTheFocus();
    // The third row is selected already. Select without Clear adds the second to it, which gives
    // two neighbouring selected rows, and Rows extends the selection over both columns.
    list.rowsView().selectionModel()->select(list.rowsView().model()->index(1, 0),
                                             QItemSelectionModel::Select | QItemSelectionModel::Rows);
    ASSERT_TRUE(list.hasFocusWithin());

    const QRect second = list.rowsView().visualRect(list.rowsView().model()->index(1, 0));
    const QRect third = list.rowsView().visualRect(list.rowsView().model()->index(2, 0));
    EXPECT_GE(second.height(), 42);
    const QImage focused = picture();
    // x = 2 is left of the icon and the text, so the pixel shows the row's background or frame
    // only.
    EXPECT_EQ(focused.pixelColor(inList({2, second.center().y()})), kFill);
    EXPECT_EQ(focused.pixelColor(inList({2, second.top()})), kBorder);
    // The second's bottom line is in the fill colour, as the third is selected too.
    EXPECT_EQ(focused.pixelColor(inList({2, second.bottom()})), kFill);
    // Between two selected rows one line is drawn, the top line of the lower one; only the last
    // row of the block has a line at its bottom.
    EXPECT_EQ(focused.pixelColor(inList({2, third.top()})), kBorder);
    EXPECT_EQ(focused.pixelColor(inList({2, third.bottom()})), kBorder);
    // A line in grey under the rows.
    EXPECT_EQ(focused.pixelColor(list.width() / 2, list.height() - 1), QColor(210, 210, 210));

    list.rowsView().clearFocus();
    ASSERT_FALSE(list.hasFocusWithin());
    const QImage unfocused = picture();
    EXPECT_EQ(unfocused.pixelColor(inList({2, second.center().y()})), QColor(230, 230, 230));
    EXPECT_EQ(unfocused.pixelColor(inList({2, second.top()})), QColor(195, 195, 195));
    EXPECT_EQ(unfocused.pixelColor(inList({2, third.bottom()})), QColor(195, 195, 195));
    // The first row was not selected, so it has to stay white, which shows that the grey is a mark
    // and not the unfocused background.
    const QRect first = list.rowsView().visualRect(list.rowsView().model()->index(0, 0));
    EXPECT_EQ(unfocused.pixelColor(inList({2, first.center().y()})), QColor(Qt::white));

    // 42 pixels is a lower limit: a font of 40 pixels needs more and the row grows with it.
    QFont large = list.font();
    large.setPixelSize(40);
    EXPECT_GT(CTRMCustomReportPaintManager::rowHeight(large), 42);
}

// With the focus and no row selected the list still shows where the keys go: the current row is
// framed, or the whole list when it has no current row; without the focus nothing is.
TEST_F(Lists, TheFocusedListWithoutASelectionShowsAFocusMark) {
    showThreeFilesWithTheFocus();
    // Appending left a selected and a current row. Both are cleared, as each would draw a mark of
    // its own in place of the frame round the list.
    list.rowsView().selectionModel()->clearSelection();
    list.rowsView().setCurrentIndex(QModelIndex());
    ASSERT_TRUE(list.hasFocusWithin());
    const QImage whole = picture();
    EXPECT_EQ(whole.pixelColor(inList({0, 20})), kBorder);
    screenshot(list, "list-focus-no-selection");

    const QModelIndex second = list.rowsView().model()->index(1, 0);
    // NoUpdate makes the row current without selecting it; a selected row would be framed too and
    // hide the difference.
    list.rowsView().selectionModel()->setCurrentIndex(second, QItemSelectionModel::NoUpdate);
    const QRect row = list.rowsView().visualRect(second);
    const QImage current = picture();
    EXPECT_EQ(current.pixelColor(inList({20, row.top()})), kBorder);
    EXPECT_EQ(current.pixelColor(inList({20, row.bottom()})), kBorder);

    list.rowsView().clearFocus();
    EXPECT_EQ(picture().pixelColor(inList({20, row.top()})), QColor(Qt::white));
}

// A one-file list: the row appended to the shown, empty list and selected at once is drawn.
TEST_F(Lists, TheFirstRowAppendedToAShownEmptyListIsDrawn) {
    list.addColumn(0, u"File", 300, ReportAlignLeft);
    list.addColumn(1, u"Size", 150, ReportAlignRight);
    list.installPaintManager();
    list.show();
    // The empty list is laid out and painted before the row comes, so the append has to bring
    // about the new layout by itself.
    QApplication::processEvents();
    list.appendRecord(std::make_unique<CTRMOrigFileRecord>(u"/a/one.pdf", 1000, nullptr), true);
    QApplication::processEvents();
    const QRect row = list.rowsView().visualRect(list.rowsView().model()->index(0, 0));
    EXPECT_GE(row.height(), 42);
    EXPECT_TRUE(list.rowsView().viewport()->rect().contains(row.center()));
    // visualRect gives the row's place and indexAt goes the other way, from a point to a row; both
    // agree only once the row is laid out.
    EXPECT_NE(list.rowsView().indexAt(row.center()), QModelIndex());
}

TEST_F(Lists, TheSelectedLastRowStaysInViewWhenTheTotalsAppear) {
    list.addColumn(0, u"File", 300, ReportAlignLeft);
    list.installPaintManager();
    list.addFooterRecord(std::make_unique<CTRMOrigFileRecordFooter>(u"", 0, &cache, list));
    list.showFooterRows(false);
    list.show();
    // Twenty rows of at least 42 pixels need 840, more than the list's 480, so the last one is
    // visible only by scrolling.
    for (int i = 0; i < 20; ++i)
        list.appendRecord(std::make_unique<CTRMOrigFileRecord>(u"/a/file.pdf", 1000, nullptr), true);
    // The footer takes height from the rows' area, which could push the last row out below if the
    // scroll position stayed the same.
    list.showFooterRows(true);
    QApplication::processEvents(); // the layout gives the rows their new height
    const QRect current = list.rowsView().visualRect(list.rowsView().currentIndex());
    EXPECT_EQ(list.rowsView().currentIndex().row(), 19);
    EXPECT_LE(current.bottom(), list.rowsView().viewport()->height());
}

TEST_F(Lists, AThumbnailThatArrivesIsDrawnWithoutAnyOtherChange) {
    list.addColumn(0, u"File", 300, ReportAlignLeft);
    list.installPaintManager();
    list.appendRecord(std::make_unique<CTRMOrigFileRecord>(
                          u"/p/red.png", 1000, std::make_shared<FileIconSource>(u"/p/red.png", &cache)),
                      false);
    list.show();
    QApplication::processEvents(); // the first paint asks for the thumbnail
    // Exactly one request is open, and answerNext below answers it. Without the paint before there
    // would be none.
    ASSERT_EQ(services.fileImages->open.size(), 1u);

    int paints = 0;
    // Counts the paint events of the watched widget. Returning false lets each event go on to the
    // widget, so it is still painted.
    struct PaintCounter : QObject {
        int& count;
        explicit PaintCounter(int& c) : count(c) {}
        bool eventFilter(QObject*, QEvent* event) override {
            count += event->type() == QEvent::Paint;
            return false;
        }
    } counter(paints);
    // Installed after the first paint, so what it counts comes from the thumbnail's arrival.
    list.rowsView().viewport()->installEventFilter(&counter);
    auto red = std::make_shared<FileImage>();
    red->kind = FileImage::Kind::Thumbnail;
    red->width = red->height = 32;
    // One value for each of the 32 * 32 pixels, all in the red that the picture is checked for
    // below.
    red->pixels.assign(32 * 32, 0xFFFF0000u);
    services.fileImages->answerNext(red);
    QApplication::processEvents();
    // Checked before picture() is called, as grabbing the list paints too.
    EXPECT_GT(paints, 0);
    list.rowsView().viewport()->removeEventFilter(&counter);

    const QRect cell = list.rowsView().visualRect(list.rowsView().model()->index(0, 0));
    // The icon begins 5 pixels from the left, so 5 + 16 is the middle of its 32 pixels.
    EXPECT_EQ(picture().pixelColor(inList({5 + 16, cell.center().y()})), QColor(Qt::red));
}

TEST_F(Lists, AClickOnAnErrorRowsLinkShowsTheErrorReport) {
    addResultColumns();
    ResultRow failed{u"/in/broken.xlsx", u"", 2048, 0, OptimizeStatusError, u"Exception: bad record", false};
    // The window handle travels with the record and has to come out as the parent of the report
    // that the click opens.
    list.appendRecord(makeOptFileRecord(entryOf(failed, &cache), WindowHandle(5)), false);
    list.show();
    QApplication::processEvents();

    QWidget& viewport = *list.rowsView().viewport();
    const QRect cell = list.rowsView().visualRect(list.rowsView().model()->index(0, 0));
    // Middle of the second text line: inside margins of 5 pixels the cell is cut in half, and the
    // second line begins at the half. With a height of 42 and a font 16 high this is 5 + 16 + 8 =
    // 29 below the top.
    const int secondLine = cell.top() + 5 + (cell.height() - 10) / 2 + list.fontMetrics().height() / 2;
    // A click is a press and a release at the same point; the release reports no button as still
    // held. sendEvent returns after the event is handled, so the result can be checked at once.
    auto click = [&](QPoint at) {
        QMouseEvent press(QEvent::MouseButtonPress, at, viewport.mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, {});
        QApplication::sendEvent(&viewport, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, at, viewport.mapToGlobal(at), Qt::LeftButton, Qt::NoButton, {});
        QApplication::sendEvent(&viewport, &release);
    };
    // On the first line, just right of the icon's space, there is no link, so nothing may open.
    click({5 + 42 + 2, cell.top() + 8}); // the name
    EXPECT_TRUE(services.taskDialogs->shown.empty());
    click({5 + 42 + 20, secondLine});
    ASSERT_EQ(services.taskDialogs->shown.size(), 1u);
    EXPECT_EQ(services.taskDialogs->shown[0].expandedInformation, u"Exception: bad record");
    EXPECT_EQ(services.taskDialogs->parents[0], WindowHandle(5));
}

} // namespace
