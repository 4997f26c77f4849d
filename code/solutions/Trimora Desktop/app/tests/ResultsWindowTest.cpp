// The results window after a real desktop run over copies of corpus files: the progress window
// optimises them, the results window lists them, exports them as CSV and zips them (through the
// step progress window), and Exit leaves the program. Offscreen; under Xvfb with
// TRM_SCREENSHOT_DIR set it saves a picture of the window.
#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>
#include <QToolButton>
#include <QToolBar>

#include "HelpPages.h"
#include "WidgetTestSupport.h"
#include "WorkflowFixture.h"
#include "app/DesktopWorkflowWindows.h"
#include "lists/CommandIds.h"
#include "services/fakes/FakeDesktopServices.h"
#include "strings/DesktopStringIds.h"
#include "settings/constants/StringResources.h"
#include "settings/object/PPSettings.h"
#include "settings/profiles/ProfileProvider.h"
#include "settings/profiles/TRMDefaultProfileName.h"
#include "settings/profiles/TRMProfileLoaderJSON.h"
#include "ui/report/CTRMCustomReportPaintManager.h"
#include "ui/report/ReportHeaderView.h"
#include "ui/report/ReportRowsView.h"
#include "ui/results/ResultsDlgView.h"
#include "utils/TextConversion.h"
#include "workflow/run/CTRMWorkflow.h"

namespace {

// The main window's part in a run: the files added and optimised with the default profile, then
// the outcome mapped (showing the results) as the Optimize command does.
class RunningWindows : public DesktopWorkflowWindows {
public:
    explicit RunningWindows(std::vector<std::u16string> files) : files_(std::move(files)) {}
    int runMainWindow(ITRMWorkflow& workflow) override {
        workflow.addFiles(0, files_, false);
        auto provider = std::make_shared<ProfileProvider>(std::make_shared<TRMProfileLoaderJSON>());
        provider->reload(TRMDefaultProfileName());
        const ProgressOutcome outcome = workflow.runProgress(0, provider->getDefaultProfile());
        bool close = false;
        workflow.mapProgressOutcome(outcome, true, nullptr, close, exitCode);
        return close ? exitCode : kDialogCancel;
    }
    int exitCode = -1;

private:
    std::vector<std::u16string> files_;
};

class ResultsWindowTest : public WorkflowFixture {
protected:
    std::u16string copyOf(const std::string& corpusPath) {
        return put("docs/" + std::filesystem::path(corpusPath).filename().string(),
                   trmtest::readFile(trmtest::corpusDir() / corpusPath));
    }
    static trmtest::CommandResult python(const std::string& script, const std::u16string& path) {
        return trmtest::run({trmtest::python(), "-c", script, qvutils::toUTF8(path)});
    }

    FakeDesktopServices services;
};

TEST_F(ResultsWindowTest, RunOverCorpusCopiesListsExportsAndZipsItsResults) {
    TRM_REQUIRE_CORPUS("office");
    const std::vector<std::u16string> files{copyOf("office/issue_51265_2.docx"), copyOf("office/themes.pptx"),
                                            copyOf("images/Neddy_Flyer_ft_HeatherRyan.jpg"),
                                            put("docs/broken.pptx", "PK\x03\x04 not a presentation")};
    RunningWindows windows(files);
    CTRMWorkflow workflow(CommandLine(u"Trimora"), windows, nullptr);
    const std::u16string csv = wide(work.path() / "results.csv");
    const std::u16string zip = wide(work.path() / "results.zip");
    services.fileDialogs->answers = {{csv}, {zip}};

    bool shown = false;
    whenModalIs<ResultsDlgView>([&](ResultsDlgView& results) {
        shown = true;
        CTRMReportControl& list = results.reportControl();
        EXPECT_EQ(list.recordCount(), 4);
        EXPECT_EQ(list.selectedRecords().size(), 4u);  // all selected at first
        EXPECT_TRUE(results.restartButton().isVisible());
        EXPECT_TRUE(results.presenter().isEnabled(ID_ADD_TO_ZIP));
        EXPECT_FALSE(results.presenter().isEnabled(ID_OPEN));  // more than one row
        // The columns fill the list's width; the totals row follows them.
        int width = 0;
        for (int column = 0; column < list.columnCount(); ++column)
            width += list.columnWidth(column);
        EXPECT_GT(list.columnWidth(0), list.columnWidth(2));
        EXPECT_LE(width, list.rowsView().viewport()->width());
        screenshot(results, "results-window");

        // The bar's Export button and the presenter's Add to zip.
        struct Enabled : ICommandButtonStateController {
            bool isEnabled(int) const override { return true; }
        } enabled;
        QAction* exportCommand = results.updateCommandStates(ID_EXPORT, enabled);
        ASSERT_NE(exportCommand, nullptr);
        exportCommand->trigger();
        results.presenter().onCommand(ID_ADD_TO_ZIP);
        results.exitButton().click();
    });
    EXPECT_EQ(workflow.run(), 0);
    ASSERT_TRUE(shown);
    EXPECT_EQ(windows.exitCode, 0);

    // The export reads back as a header and four rows: the picture made smaller, the broken file
    // failed with its reason, every status a word of the export.
    const auto table = python(
        "import csv,os,sys\n"
        "rows=list(csv.reader(open(sys.argv[1],encoding='utf-8-sig',newline='')))\n"
        "print(len(rows), rows[0])\n"
        "for r in rows[1:]:\n"
        "  assert r[4] in ('Success','Not reduced','Failed'), r\n"
        "  assert (r[4]=='Success') == (0 < int(r[3]) < int(r[2])), r\n"
        "  print(os.path.basename(r[0]), r[4], bool(r[5]))\n",
        csv);
    ASSERT_EQ(table.exitCode, 0) << table.output;
    EXPECT_NE(table.output.find("5 ['Original path', 'Optimized path', 'Original size', 'Optimized size', 'Status', "
                                "'Details']\n"),
              std::string::npos)
        << table.output;
    EXPECT_NE(table.output.find("Neddy_Flyer_ft_HeatherRyan.jpg Success False\n"), std::string::npos) << table.output;
    EXPECT_NE(table.output.find("broken.pptx Failed True\n"), std::string::npos) << table.output;
    // The zip holds what each row stands for (an optimised copy, else the original), whole.
    EXPECT_EQ(trmtest::run({"unzip", "-t", qvutils::toUTF8(zip)}).exitCode, 0);
    EXPECT_EQ(trmtest::zipEntryNames(qvutils::toUTF8(zip)).size(), 4u);
}

// "Zip and email" over files named in Russian and Chinese: the zip holds both names as they are
// (unzip lists and extracts them) and lies in a private work folder of its own, not in the shared
// temporary folder. Export starts in the listed files' folder.
TEST_F(ResultsWindowTest, ZipAndEmailKeepsEveryNameInAPrivateFolderAndExportStartsBesideTheFiles) {
    const std::vector<std::string> names{"\xD0\x9E\xD1\x82\xD1\x87\xD1\x91\xD1\x82.docx", // Отчёт.docx
                                         "\xE5\xA0\xB1\xE5\x91\x8A.pdf"};                         // 報告.pdf
    FileList files;
    for (const auto& name : names) {
        files.push_back(std::make_shared<FileToOptimize>(put("docs/" + name, "content of " + name)));
        files.back()->status = OptimizeStatusNotReduced;
    }
    RunningWindows windows({});
    CTRMWorkflow workflow(CommandLine(u"Trimora"), windows, nullptr);
    services.fileDialogs->answers = {{}}; // the export is cancelled
    whenModalIs<ResultsDlgView>([](ResultsDlgView& results) {
        results.presenter().onCommand(ID_ZIP_AND_EMAIL);
        results.presenter().onCommand(ID_EXPORT);
        results.exitButton().click();
    });
    runResultsDlg(nullptr, {workflow, SettingsTypeDesktop, LaunchModeDesktop, workflow.makeSettings(), files}, 0);

    ASSERT_EQ(services.email->messages.size(), 1u);
    ASSERT_EQ(services.email->messages[0].attachments.size(), 1u);
    const std::filesystem::path zip = qvutils::toUTF8(services.email->messages[0].attachments[0]);
    EXPECT_EQ(zip.parent_path().parent_path(), work.path() / "tmp");
    EXPECT_EQ(zip.parent_path().filename().string().rfind("TRM", 0), 0u) << zip;
    EXPECT_EQ(std::filesystem::status(zip.parent_path()).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_all);
    const auto listing = trmtest::run({"unzip", "-l", zip.string()});
    const auto out = work.path() / "extracted";
    const auto extracted = trmtest::run({"unzip", "-q", zip.string(), "-d", out.string()});
    EXPECT_EQ(extracted.exitCode, 0) << extracted.output;
    for (const auto& name : names) {
        EXPECT_NE(listing.output.find(name), std::string::npos) << listing.output;
        EXPECT_EQ(trmtest::readFile(out / name), "content of " + name);
    }

    ASSERT_EQ(services.fileDialogs->shown.size(), 1u);
    EXPECT_EQ(services.fileDialogs->shown[0].folder, wide(work.path() / "docs"));
}

// A list longer than the window scrolls: the "Optimized" column still shows its caption, its
// sizes and the totals whole, beside the scroll bar.
TEST_F(ResultsWindowTest, TheLastColumnShowsItsTextsWholeWhileTheListScrolls) {
    FileList files;
    for (int i = 0; i < 14; ++i) {
        auto entry = std::make_shared<FileToOptimize>(put("docs/photo" + std::to_string(i) + ".jpg"));
        entry->originalSize = 171008;
        entry->status = OptimizeStatusNotReduced;
        files.push_back(entry);
    }
    RunningWindows windows({});
    CTRMWorkflow workflow(CommandLine(u"Trimora"), windows, nullptr);
    whenModal([&](QWidget& window) {
        auto& results = dynamic_cast<ResultsDlgView&>(window);
        QApplication::processEvents();
        CTRMReportControl& list = results.reportControl();
        ASSERT_TRUE(list.rowsView().verticalScrollBar()->isVisible());
        const int last = list.columnCount() - 1;
        const auto& header = dynamic_cast<const ReportHeaderView&>(*list.rowsView().header());
        EXPECT_GE(header.captionRoom(last), header.fontMetrics().horizontalAdvance(u"Optimized"_qs));
        EXPECT_LE(header.sectionViewportPosition(last) + header.sectionSize(last), header.viewport()->width());
        for (auto* view : {&list.rowsView(), &list.footerView()}) {
            auto& rows = dynamic_cast<ReportRowsView&>(*view);
            const QModelIndex cell = rows.model()->index(0, last);
            EXPECT_EQ(list.paintManager().shownText(rows.cellOption(cell), cell), cell.data().toString());
            EXPECT_LE(rows.visualRect(cell).right(), rows.viewport()->width());
        }
        // Restart and Exit stand apart.
        EXPECT_GT(results.exitButton().x() - results.restartButton().geometry().right() - 1, 0);
        screenshot(results, "results-window-scrolled");
        results.exitButton().click();
    });
    runResultsDlg(nullptr, {workflow, SettingsTypeDesktop, LaunchModeDesktop, workflow.makeSettings(), files}, WindowHandle());
}

// A drag of the column's right divider in the header by dx pixels, as the user's mouse makes it.
void dragDivider(QHeaderView& header, int column, int dx) {
    const QPoint from(header.sectionViewportPosition(column) + header.sectionSize(column), header.height() / 2);
    const QPoint to = from + QPoint(dx, 0);
    QWidget* target = header.viewport();
    QMouseEvent press(QEvent::MouseButtonPress, from, target->mapToGlobal(from), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QMouseEvent move(QEvent::MouseMove, to, target->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, to, target->mapToGlobal(to), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    for (QMouseEvent* event : {&press, &move, &release})
        QApplication::sendEvent(target, event);
}

// Notes longer than the file column end in "..." with the whole text in the row's tooltip; a
// wider window widens the file column, the user drags the others wider and they stay so.
TEST_F(ResultsWindowTest, LongNotesAreElidedWithTheirWholeTextInATooltipAndTheFileColumnTakesTheRoom) {
    auto saved = std::make_shared<FileToOptimize>(put("docs/Quarterly review.pptx"));
    saved->status = OptimizeStatusOptimized;
    saved->originalSize = 3000000;
    saved->outputPath = put("out/Quarterly review.pptx");
    saved->setOptimizedSize(1200000);
    saved->picturesOverMetadataLimit = true;
    saved->accessNarrowed.namedEntries = true;
    auto kept = std::make_shared<FileToOptimize>(put("docs/Budget.xlsx"));
    kept->status = OptimizeStatusNotReduced;
    kept->originalSize = 40000;
    kept->statusText = loadString(IDS_NOT_REDUCED_PICTURES_OVER_METADATA_LIMIT);
    const std::u16string savedNotes = u"Success, file saved (" + loadString(IDS_PICTURES_OVER_METADATA_LIMIT) + u"; " +
                                      loadString(IDS_ACCESS_LIST_NOT_KEPT) + u")";
    RunningWindows windows({});
    CTRMWorkflow workflow(CommandLine(u"Trimora"), windows, nullptr);
    whenModalIs<ResultsDlgView>([&](ResultsDlgView& results) {
        QApplication::processEvents();
        CTRMReportControl& list = results.reportControl();
        auto& rows = dynamic_cast<ReportRowsView&>(list.rowsView());
        const std::map<QString, std::u16string> notes{{u"Quarterly review.pptx"_qs, savedNotes},
                                                      {u"Budget.xlsx"_qs, kept->statusText}};
        for (int row = 0; row < list.recordCount(); ++row) {
            const QModelIndex cell = rows.model()->index(row, 0);
            const QString whole = cell.data().toString() + u'\n' + QString::fromStdU16String(notes.at(cell.data().toString()));
            EXPECT_EQ(cell.data(Qt::ToolTipRole).toString(), whole);
            const QString shown = list.paintManager().shownText(rows.cellOption(cell), cell);
            EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
            EXPECT_TRUE(whole.startsWith(shown.chopped(1))) << shown.toStdString();
        }
        screenshot(results, "results-window-long-notes");

        auto widths = [&list] {
            std::vector<int> w;
            for (int column = 0; column < list.columnCount(); ++column)
                w.push_back(list.columnWidth(column));
            return w;
        };
        const std::vector<int> before = widths();
        results.resize(results.width() + 300, results.height());
        QApplication::processEvents();
        EXPECT_EQ(widths(), (std::vector<int>{before[0] + 300, before[1], before[2], before[3]}));

        dragDivider(*list.rowsView().header(), 1, 40);
        EXPECT_EQ(list.columnWidth(1), before[1] + 40);
        EXPECT_EQ(list.footerView().columnWidth(1), before[1] + 40);
        results.resize(results.width() - 100, results.height());
        QApplication::processEvents();
        EXPECT_EQ(widths(), (std::vector<int>{before[0] + 160, before[1] + 40, before[2], before[3]}));
        results.exitButton().click();
    });
    runResultsDlg(nullptr, {workflow, SettingsTypeDesktop, LaunchModeDesktop, workflow.makeSettings(), {saved, kept}},
                  WindowHandle());
}

// The texts of the drop-down menu of the bar's button at the index.
QStringList dropDownOf(ResultsDlgView& results, int index) {
    auto* button = qobject_cast<QToolButton*>(results.mainBar()->widgetForAction(results.mainBar()->actions().at(index)));
    QStringList texts;
    if (button && button->menu())
        for (QAction* action : button->menu()->actions())
            texts.push_back(action->text());
    return texts;
}

TEST_F(ResultsWindowTest, OpenDropDownRestartAndTheWaysOut) {
    auto entry = std::make_shared<FileToOptimize>(put("docs/a.pptx"));
    entry->status = OptimizeStatusNotReduced;
    const FileList files{entry};
    RunningWindows windows({});
    CTRMWorkflow workflow(CommandLine(u"Trimora"), windows, nullptr);
    PPSettings settings(SettingsTypeDesktop, nullptr);

    struct Case {
        const char* name;
        int outputMode;
        LaunchMode launch;
        std::function<void(ResultsDlgView&)> leave;
        int result;
    };
    const auto key = [](int k) {
        return [k](ResultsDlgView& results) {
            QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier);
            QApplication::sendEvent(&results, &press);
        };
    };
    const Case cases[] = {
        {"Enter", 1, LaunchModeDesktop, key(Qt::Key_Return), kDialogOK},
        {"Esc", 2, LaunchModeDesktop, key(Qt::Key_Escape), kDialogOK},
        {"close box", 1, LaunchModeDesktop, [](ResultsDlgView& r) { r.QWidget::close(); }, kDialogOK},
        {"Restart", 1, LaunchModeDesktop, [](ResultsDlgView& r) { r.restartButton().click(); }, kDialogCancel},
        {"end of session", 1, LaunchModeRibbonAddin, [](ResultsDlgView& r) { r.close(); }, kDialogCancel},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        settings.setOutputFinalizationMode(c.outputMode);
        settings.save();
        whenModal([&](QWidget& window) {
            auto& results = dynamic_cast<ResultsDlgView&>(window);
            EXPECT_EQ(results.restartButton().isVisible(), c.launch == LaunchModeDesktop);
            // With originals replaced "Open" offers no original; "Open original" keeps its folder.
            EXPECT_EQ(dropDownOf(results, 2), c.outputMode == 2
                                                  ? QStringList{u"Open optimized file location"_qs}
                                                  : QStringList({u"Open original"_qs, u"Open optimized file location"_qs,
                                                                 u"Open original file location"_qs}));
            EXPECT_EQ(dropDownOf(results, 3), QStringList{u"Open original file location"_qs});
            pressKey(results, Qt::Key_F1); // the help of the results, while they stay
            c.leave(results);
        });
        EXPECT_EQ(runResultsDlg(nullptr, {workflow, SettingsTypeDesktop, c.launch, workflow.makeSettings(), files},
                                WindowHandle()),
                  c.result);
    }
    // Leaving a ribbon run hands the document back; the end of the session does not.
    EXPECT_TRUE(services.shell->opened.empty());
    ASSERT_EQ(services.help->calls.size(), std::size(cases));
    for (const auto& call : services.help->calls)
        EXPECT_TRUE(showsHelpTopic(call, kHelpTopicResults));
}

} // namespace
