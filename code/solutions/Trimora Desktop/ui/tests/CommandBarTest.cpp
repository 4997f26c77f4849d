/*
 * Tests the dialog that puts a command bar, and if wanted a menu bar, above a report list. A small
 * dialog class records the commands and column widths it receives; the tests build its bars, press
 * buttons and menu entries, and compare what was recorded. The order matters throughout: the bars
 * must exist before buttons are added, and columns are laid out only once the list is declared
 * ready. The last test puts together both of the program's list windows with real pictures and
 * draws them.
 */
#include <cstdlib>
#include <set>

#include <QApplication>
#include <QEventLoop>
#include <QIcon>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QToolBar>

#include <gtest/gtest.h>

#include "WidgetTestSupport.h"
#include "TestSupport.h"
#include "fileicons/FileIconCache.h"
#include "lists/records/CTRMOptFileRecordFooter.h"
#include "lists/records/CTRMOrigFileRecord.h"
#include "lists/records/CTRMOrigFileRecordFooter.h"
#include "lists/records/OptFileRecordFactory.h"
#include "modal/OpenModalWindows.h"
#include "services/fakes/FakeDesktopServices.h"
#include "services/linux/ThemeFileImageSource.h"
#include "settings/constants/StringResources.h"
#include "strings/DesktopStringIds.h"
#include "ui/commandbar/CTRMControlPaddedPopup.h"
#include "ui/commandbar/CTRMDialogWithCommandBar.h"

namespace {

// Ids of commands and texts for the tests' bars.
enum : int { kAdd = 167, kRemove = 169, kOpen = 32790, kOpenOriginal = 32789, kLocation = 173, kExit = 32808 };

// Stands for the program's windows: each command is noted by its id instead of being carried out,
// and each width offered to the columns is kept in order of arrival.
class BarDialog : public CTRMDialogWithCommandBar {
public:
    explicit BarDialog(bool withMenu) : CTRMDialogWithCommandBar(nullptr, true, withMenu) {}
    void close() override { reject(); }

    std::vector<int> widths;
    std::vector<int> commands;

protected:
    // The first column takes what the others leave.
    void recalculateColumns(int width) override {
        // Noted before the other columns are subtracted, so the tests see the width as it was
        // passed in.
        widths.push_back(width);
        CTRMReportControl& list = reportControl();
        for (int column = 1; column < list.columnCount(); ++column)
            width -= list.columnWidth(column);
        // With 400 offered and a second column of 100 the first gets 300; with 150 offered it
        // keeps 100 instead of shrinking to 50. Without columns there is nothing to set.
        if (list.columnCount() > 0)
            list.setColumnWidth(0, std::max(width, 100));
    }
    void onCommand(int commandId) override { commands.push_back(commandId); }
};

// A command counts as enabled only if its id is in the set, so a fresh controller disables
// everything.
struct EnabledCommands : ICommandButtonStateController {
    std::set<int> enabled;
    bool isEnabled(int commandId) const override { return enabled.contains(commandId); }
};

// The index counts the bar's actions in the order they were added and must exist. The result is
// null when the action is shown by something other than a tool button.
QToolButton* buttonOf(const BarDialog& dialog, int index) {
    return qobject_cast<QToolButton*>(dialog.mainBar()->widgetForAction(dialog.mainBar()->actions().at(index)));
}

TEST(CommandBar, ADialogWithoutMenuHasOnlyMainBarAboveTheList) {
    BarDialog dialog(false);
    dialog.addPaddedButton(kAdd, IDS_DETAILS, IDS_HIDE_DETAILS); // nothing before the bars exist
    ASSERT_TRUE(dialog.initCommandBars());
    EXPECT_EQ(dialog.menuBar(), nullptr);
    EXPECT_EQ(dialog.findChild<QMenuBar*>(), nullptr);
    EXPECT_EQ(dialog.mainBar()->objectName(), u"MainBar"_qs);
    // Still empty after initCommandBars: the button added too early was dropped, not kept for
    // later.
    EXPECT_TRUE(dialog.mainBar()->actions().isEmpty());
    dialog.addPaddedButton(kAdd, IDS_DETAILS, IDS_HIDE_DETAILS);
    dialog.resize(500, 300);
    dialog.show();
    QApplication::processEvents();
    // QRect's bottom is the last row inside the rectangle, so a list directly below the bar starts
    // at bottom + 1; together the two checks allow no gap and at most one row of overlap.
    EXPECT_GE(dialog.reportControl().y(), dialog.mainBar()->geometry().bottom());
    EXPECT_LE(dialog.reportControl().y(), dialog.mainBar()->geometry().bottom() + 1);

    QToolButton* button = buttonOf(dialog, 0);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), u"Details"_qs);
    EXPECT_EQ(button->toolTip(), u"Hide details"_qs);
    // An ordinary button with the same text gives the size to measure against, so the padding of
    // 25 by 8 is checked whatever the font and style.
    QToolButton plain;
    plain.setText(button->text());
    plain.setToolButtonStyle(Qt::ToolButtonTextOnly);
    EXPECT_EQ(button->sizeHint(), plain.sizeHint() + QSize(25, 8));
    button->click();
    EXPECT_EQ(dialog.commands, std::vector<int>{kAdd});
}

TEST(CommandBar, SplitButtonsTellTheirArrowFromTheirFaceAndRunEveryEntry) {
    BarDialog dialog(false);
    dialog.initCommandBars();
    // A popup without entries adds no button at all.
    dialog.addPaddedPopup({}, IDS_DETAILS);
    EXPECT_TRUE(dialog.mainBar()->actions().isEmpty());
    // The first entry becomes the button's face and the other two its menu. Its caption does not
    // appear among the menu's entries, which is why two are expected below.
    dialog.addPaddedPopup({{IDS_DETAILS, kOpen}, {IDS_HIDE_DETAILS, kOpenOriginal}, {IDS_ERROR_REPORT, kLocation}},
                          IDS_SEND_REPORT);
    dialog.show();
    QApplication::processEvents();
    auto* popup = dynamic_cast<CTRMControlPaddedPopup*>(buttonOf(dialog, 0));
    ASSERT_NE(popup, nullptr);
    const QRect arrow = popup->arrowRect();
    ASSERT_FALSE(arrow.isEmpty());
    EXPECT_EQ(popup->tooltipAt(arrow.center()), u"More options"_qs);
    // Two pixels from the left edge is well inside the face, which has a tooltip other than the
    // arrow's.
    EXPECT_TRUE(popup->tooltipAt(QPoint(2, popup->height() / 2)).startsWith(u"Send report"_qs));
    // The arrow reaches to the very edge, so no strip beside it belongs to the face.
    EXPECT_EQ(arrow.right(), popup->rect().right());

    popup->click();
    ASSERT_EQ(popup->menu()->actions().size(), 2);
    popup->menu()->actions().at(1)->trigger();
    // The click on the face ran the first entry and the menu's second entry ran the third, in that
    // order.
    EXPECT_EQ(dialog.commands, (std::vector<int>{kOpen, kLocation}));
}

// The remove command sits both on the bar and in a submenu, the exit command only in the menu. One
// update must reach every place a command appears, however deep the menu.
TEST(CommandBar, CommandStatesFollowTheControllerOnTheBarAndInTheMenu) {
    BarDialog dialog(true);
    dialog.initCommandBars();
    ASSERT_NE(dialog.menuBar(), nullptr);
    EXPECT_EQ(dialog.menuBar()->objectName(), u"Menu Bar"_qs);
    QMenu* file = dialog.menuBar()->addMenu(u"&File"_qs);
    QMenu* more = file->addMenu(u"More"_qs);
    QAction* removeItem = dialog.addMenuCommand(*more, u"Remove"_qs, kRemove);
    QAction* exitItem = dialog.addMenuCommand(*file, u"E&xit"_qs, kExit);
    dialog.addPaddedButton(kRemove, IDS_DETAILS, IDS_HIDE_DETAILS);

    EnabledCommands controller;
    // Returns the bar's action for the command, or null when the bar has none, as for the exit
    // command below; the menu entries are updated either way.
    QAction* barCommand = dialog.updateCommandStates(kRemove, controller);
    ASSERT_NE(barCommand, nullptr);
    EXPECT_FALSE(barCommand->isEnabled());
    EXPECT_FALSE(buttonOf(dialog, 0)->isEnabled());
    EXPECT_FALSE(removeItem->isEnabled());
    controller.enabled = {kRemove};
    // The same action comes back with its state changed, so a caller may keep the pointer between
    // updates.
    EXPECT_EQ(dialog.updateCommandStates(kRemove, controller), barCommand);
    EXPECT_TRUE(barCommand->isEnabled());
    EXPECT_TRUE(removeItem->isEnabled());
    EXPECT_EQ(dialog.updateCommandStates(kExit, controller), nullptr);
    EXPECT_FALSE(exitItem->isEnabled());
    // An action that is disabled ignores trigger, so it is enabled by hand first.
    exitItem->setEnabled(true);
    exitItem->trigger();
    EXPECT_EQ(dialog.commands, std::vector<int>{kExit});
}

TEST(CommandBar, ColumnsAreLaidOutForEveryWidthOnceTheListIsReadyAndLineUpUnderTheFirstCaption) {
    BarDialog dialog(false);
    dialog.initCommandBars();
    dialog.addPaddedButton(kAdd, IDS_DETAILS, IDS_HIDE_DETAILS);
    CTRMReportControl& list = dialog.reportControl();
    list.addColumn(0, u"File", 100, ReportAlignLeft);
    list.addColumn(1, u"Size", 100, ReportAlignRight);
    list.installPaintManager();
    dialog.resize(500, 300);
    dialog.show();
    QApplication::processEvents();
    // The dialog was resized and shown, yet no layout was asked for, since the list is not ready.
    EXPECT_TRUE(dialog.widths.empty());

    dialog.setListReady(true);
    // Wider and then narrower than before, as shrinking needs a new layout just as growing does.
    for (int width : {420, 600, 380}) {
        dialog.resize(width, 300);
        QApplication::processEvents();
        ASSERT_FALSE(dialog.widths.empty());
        // Only the last width is compared, because one resize may bring more than one layout on
        // the way. It is two pixels less than the visible part of the list.
        EXPECT_EQ(dialog.widths.back(), list.rowsView().viewport()->width() - 2) << width;
    }
    // The caption's start: inside the first button, half its text from its middle.
    QToolButton* button = buttonOf(dialog, 0);
    const int caption = dialog.mainBar()->fontMetrics().horizontalAdvance(button->text());
    const int buttonLeft = button->mapTo(&dialog, QPoint(0, 0)).x() - list.rowsView().viewport()->mapTo(&dialog, QPoint()).x();
    // For a button at 10 that is 80 wide with a caption of 40, the text starts at 10 + 40 - 20 =
    // 30, counted from the left edge of the list's visible part.
    EXPECT_EQ(dialog.textStart(), buttonLeft + button->width() / 2 - caption / 2);
    // The dialog hands its value to the list, so the rows' text starts below the caption of the
    // first button.
    EXPECT_EQ(list.textStart(), dialog.textStart());
}

// Both lists as the main window and the results dialog will show them: the pictures' thumbnails
// arrive from the desktop's source and are drawn (under Xvfb with TRM_SCREENSHOT_DIR set, with the
// desktop's theme icons, the windows are saved as pictures).
TEST(CommandBar, ListsAsTheWindowsShowThemWithThumbnailsOfPictures) {
    setenv("LC_ALL", "C", 1);
    trmtest::TempDir dir;
    for (const char* name : {"holiday.jpg", "chart.png"}) {
        QImage image(240, 160, QImage::Format_RGB32);
        image.fill(QColor(70, 130, 180));
        QPainter painter(&image);
        painter.fillRect(0, 100, 240, 60, QColor(90, 160, 60));
        painter.setBrush(QColor(250, 210, 60));
        painter.drawEllipse(150, 20, 50, 50);
        // The painter has to let go of the image before it is saved.
        painter.end();
        image.save(QString::fromStdString((dir / name).string()));
    }
    QIcon::setThemeName(u"Adwaita"_qs);
    // The services are shared by the whole program, so a copy is kept and put back at the end;
    // only the source of the file pictures is exchanged.
    const DesktopServices saved = desktopServices();
    DesktopServices services = saved;
    services.fileImages = std::make_shared<ThemeFileImageSource>();
    setDesktopServices(services);
    FileIconCache cache;
    int thumbnails = 0;
    QEventLoop arrival;
    // The second picture ends the waiting loop further down. Other files in the list have no
    // thumbnail to wait for.
    const auto listening = cache.onPictureArrived([&] {
        if (++thumbnails == 2)
            arrival.quit();
    });
    const std::u16string folder = QString::fromStdString(dir.path().string()).toStdU16String();

    BarDialog main(true);
    main.setWindowTitle(u"Trimora Desktop 9"_qs);
    main.initCommandBars();
    main.menuBar()->addMenu(u"&File"_qs);
    main.menuBar()->addMenu(u"&Edit"_qs);
    main.menuBar()->addMenu(u"&Help"_qs);
    main.addPaddedButton(kAdd, IDS_COLUMN_FILE, IDS_COLUMN_FILE);
    main.addPaddedButton(1224, IDS_COLUMN_SIZE, IDS_COLUMN_SIZE);
    main.addPaddedButton(kRemove, IDS_COLUMN_ORIGINAL, IDS_COLUMN_ORIGINAL);
    CTRMReportControl& files = main.reportControl();
    files.addColumn(0, loadString(IDS_COLUMN_FILE), 330, ReportAlignLeft);
    files.addColumn(1, loadString(IDS_COLUMN_SIZE), 150, ReportAlignRight);
    files.installPaintManager();
    main.contentLayout().addWidget(new QPushButton(u"&Optimize"_qs));
    main.resize(560, 420);
    main.setListReady(true);
    main.show();
    auto totals = std::make_unique<CTRMOrigFileRecordFooter>(u"", 0, &cache, files);
    // The list takes over the footer with the move below, so the reference is taken first; it is
    // needed later to set the totals.
    CTRMOrigFileRecordFooter& totalsRow = *totals;
    files.addFooterRecord(std::move(totals));
    // Without files there is nothing to add up, so the row appears only after the list has been
    // filled.
    files.showFooterRows(false);
    screenshot(main, "main-window-empty");

    std::uint64_t total = 0;
    // The sizes include the extremes: an empty file, one just below 1024 bytes, and one of
    // 4294967297 bytes, which 32 bits cannot hold. The ull suffix makes that product a 64-bit one.
    const std::pair<const char16_t*, std::uint64_t> listed[] = {
        {u"/holiday.jpg", 2351200},        {u"/chart.png", 412000}, {u"/Quarterly review 2024.pptx", 18342912},
        {u"/contract.docx", 88000},       {u"/budget.xlsx", 1023},  {u"/scans/archive.zip", 4 * 1024ull * 1024 * 1024 + 1},
        {u"/manual.pdf", 0}};
    for (const auto& [name, size] : listed) {
        const std::u16string path = folder + name;
        files.appendRecord(std::make_unique<CTRMOrigFileRecord>(path, size, std::make_shared<FileIconSource>(path, &cache)),
                           true);
        total += size;
    }
    files.showFooterRows(true);
    // Seven files with 4316162432 bytes together.
    totalsRow.setTotals(static_cast<int>(std::size(listed)), total);
    main.activateWindow();
    QApplication::processEvents();
    files.rowsView().setFocus();
    main.grab(); // the first paint asks for the thumbnails
    // Ends the wait after ten seconds if a picture never arrives, so the check below fails instead
    // of the test hanging.
    QTimer::singleShot(10000, &arrival, &QEventLoop::quit);
    arrival.exec();
    ASSERT_EQ(thumbnails, 2);
    for (const char16_t* name : {u"/holiday.jpg", u"/chart.png"})
        EXPECT_EQ(cache.lookup(folder + name)->kind, FileImage::Kind::Thumbnail);
    screenshot(main, "main-window-files");

    BarDialog results(true);
    results.setWindowTitle(u"Results"_qs);
    results.initCommandBars();
    results.menuBar()->addMenu(u"&File"_qs);
    results.menuBar()->addMenu(u"&Help"_qs);
    results.addPaddedPopup({{IDS_COLUMN_FILE, 172}, {IDS_COLUMN_SIZE, 32786}}, IDS_COLUMN_FILE);
    results.addPaddedButton(32798, IDS_COLUMN_ORIGINAL, IDS_COLUMN_ORIGINAL);
    CTRMReportControl& outcome = results.reportControl();
    outcome.addColumn(0, loadString(IDS_COLUMN_FILE), 300, ReportAlignLeft);
    outcome.addColumn(1, loadString(IDS_COLUMN_ORIGINAL), 95, ReportAlignLeft);
    outcome.addColumn(2, loadString(IDS_COLUMN_REDUCTION), 45, ReportAlignCenter);
    outcome.addColumn(3, loadString(IDS_COLUMN_OPTIMIZED), 120, ReportAlignRight);
    outcome.installPaintManager();
    // One row for each outcome a run can show here; an optimized size of 0 means that no smaller
    // file was made.
    struct Outcome {
        const char16_t* name;
        std::uint64_t original, optimized;
        int status;
        const char16_t* text;
        bool flattened;
    } const outcomes[] = {
        {u"/holiday.jpg", 2351200, 402112, OptimizeStatusOptimized, u"", false},
        {u"/Quarterly review 2024.pptx", 18342912, 3112960, OptimizeStatusOptimized, u"", true},
        {u"/chart.png", 412000, 0, OptimizeStatusNotReduced, u"File could not be reduced.", false},
        {u"/contract.docx", 88000, 0, OptimizeStatusFailed, u"Password protected or encrypted file.", false},
        {u"/scans/archive.zip", 4 * 1024ull * 1024 * 1024 + 1, 0, OptimizeStatusCancelled, u"Skipped.", false},
        {u"/budget.xlsx", 1023, 0, OptimizeStatusError, u"Exception: bad record", false},
    };
    std::uint64_t before = 0, after = 0;
    for (const Outcome& o : outcomes) {
        auto entry = std::make_shared<FileToOptimize>(folder + o.name, &cache);
        entry->originalSize = o.original;
        // Files without a result get neither an output path nor an optimized size, so their rows
        // have to do without both.
        if (o.optimized) {
            entry->outputPath = folder + u"/optimized" + o.name;
            entry->setOptimizedSize(o.optimized);
        }
        entry->status = o.status;
        entry->statusText = o.text;
        entry->embeddedObjectsFlattened = o.flattened;
        before += o.original;
        // A file that was not reduced keeps its original size in the total, or the reduction would
        // look far too large. Here 4316162432 bytes become 4298983392, about 0.4 percent less.
        after += o.optimized ? o.optimized : o.original;
        outcome.appendRecord(makeOptFileRecord(entry, WindowHandle()), true);
    }
    outcome.addFooterRecord(std::make_unique<CTRMOptFileRecordFooter>(
        OptFileTotals{6, before, after, 2, 3, 1, &cache, 100.0 - 100.0 * static_cast<double>(after) / static_cast<double>(before)}));
    results.resize(640, 440);
    results.setListReady(true);
    results.show();
    results.activateWindow();
    QApplication::processEvents();
    // Two rows over all four columns, so the picture shows selected rows next to unselected ones.
    outcome.rowsView().selectionModel()->select(
        QItemSelection(outcome.rowsView().model()->index(0, 0), outcome.rowsView().model()->index(1, 3)),
        QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    outcome.rowsView().setFocus();
    screenshot(results, "results-dialog");
    // Clears the theme chosen above, which is shared by the whole program like the services.
    QIcon::setThemeName(QString());
    setDesktopServices(saved);
}

} // namespace
