// Every main window of the program built in every language of its string table, shown as the user
// sees it: no label, button, check box, group box, tab, column caption or drop-down entry is
// narrower than its text, and no command bar hides a button for want of room; built once more
// with the table's texts marked, every text shown comes from the table. Under Xvfb with
// TRM_SCREENSHOT_DIR set, each window is saved as "<window>-<language>".
#include <cmath>

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QCommandLinkButton>
#include <QCoreApplication>
#include <QDialog>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "AddFolderTestSupport.h"
#include "LayoutCheck.h"
#include "QtTaskDialogs.h"
#include "WidgetTestSupport.h"
#include "WorkflowFixture.h"
#include "app/DesktopWorkflowWindows.h"
#include "services/fakes/FakeDesktopServices.h"
#include "settings/constants/StringResources.h"
#include "settings/object/PPSettings.h"
#include "settings/profiles/ProfileProvider.h"
#include "settings/profiles/SettingsProfileSheetController.h"
#include "settings/profiles/TRMDefaultProfileName.h"
#include "settings/profiles/TRMProfileLoaderJSON.h"
#include "settings/profiles/TRMUserSettingsProfile.h"
#include "strings/DesktopStringIds.h"
#include "strings/MessageFormat.h"
#include "taskdialog/ErrorTaskDlg.h"
#include "taskdialog/TRMMessageBox.h"
#include "taskdialog/TRMTaskDialog.h"
#include "ui/about/CAboutDlg.h"
#include "ui/chooser/CChooseProfileDlg.h"
#include "ui/mainwindow/CTrimoraDlg.h"
#include "ui/preferences/PreferencesDialog.h"
#include "ui/profiles/CTRMSettingsProfileManagerDlg.h"
#include "ui/profiles/TRMSettingsProfileSheet.h"
#include "ui/progress/ProgressDlgView.h"
#include "ui/report/CTRMCustomReportPaintManager.h"
#include "ui/report/ReportRowsView.h"
#include "ui/results/ResultsDlgView.h"
#include "workflow/progress/ProgressDlg.h"
#include "workflow/progress/ProgressDlgController.h"
#include "workflow/run/CTRMWorkflow.h"

namespace {

// Every wrapped text of the window (labels and text views) has the height it needs, inside the
// window; how wide they are expectTextsFit checks.
void expectWrappedTextsWhole(QWidget& window) {
    // The search goes through nested children too, so texts inside group boxes and pages are
    // reached.
    for (QWidget* widget : window.findChildren<QWidget*>()) {
        const auto* label = qobject_cast<QLabel*>(widget);
        const auto* view = qobject_cast<QTextEdit*>(widget);
        // Hidden widgets are passed over, since their size need not be settled, and so are labels
        // that do not wrap.
        if (!widget->isVisible() || !((label && label->wordWrap()) || view))
            continue;
        const std::string text = (label ? label->text() : view->toPlainText()).toStdString();
        // The height needed depends on the width the label really got: the narrower it is, the
        // more lines its text takes. For a text view the laid-out document gives the height,
        // rounded up so that a fraction of a pixel still counts.
        const int needed = label ? label->heightForWidth(label->width())
                                 : static_cast<int>(std::ceil(view->document()->size().height()));
        // A text view is judged by its viewport, the area that shows text, because its frame takes
        // part of the widget's own height.
        EXPECT_GE(label ? label->height() : view->viewport()->height(), needed) << text;
        // A widget may be tall enough and still reach past the window's lower edge, so its bottom
        // is converted to window coordinates and compared as well.
        EXPECT_LE(widget->mapTo(&window, QPoint(0, widget->height())).y(), window.height()) << text;
    }
}

class LayoutTest : public WorkflowFixture {
protected:
    // The members, among them the fake services, are constructed before SetUp runs, so the switch
    // to Qt task dialogs comes after them. The dialog test needs real windows to measure. The
    // provider is shared by the tests' dialogs and reloaded inside the language loop where
    // profiles are shown.
    void SetUp() override {
        WorkflowFixture::SetUp();
        useQtTaskDialogs();
        provider = std::make_shared<ProfileProvider>(std::make_shared<TRMProfileLoaderJSON>());
        provider->reload(TRMDefaultProfileName());
    }

    FakeDesktopServices services;
    DesktopWorkflowWindows windows;
    std::shared_ptr<ProfileProvider> provider;
};

// The check itself: squeezed controls are named, roomy ones are not.
TEST(LayoutCheck, NamesEachControlNarrowerThanItsText) {
    QDialog window;
    auto* layout = new QVBoxLayout(&window);
    auto* label = new QLabel(u"Speicheroption f\u00fcr optimierte Dateien:"_qs);
    auto* button = new QPushButton(u"&Optimieren und zippen"_qs);
    auto* box = new QCheckBox(u"Eingebettete Objekte &reduzieren"_qs);
    auto* list = new QComboBox;
    list->addItem(u"Optimierte Kopie erstellen"_qs);
    for (QWidget* w : std::initializer_list<QWidget*>{label, button, box, list})
        layout->addWidget(w);
    window.show();
    // Measured first at the sizes the layout gives, so the check is shown to stay silent when
    // there is room.
    EXPECT_EQ(clippedTexts(window), std::vector<std::string>{});
    // 40 pixels is less than each of the four texts needs, so each control must be reported.
    for (QWidget* w : std::initializer_list<QWidget*>{label, button, box, list})
        w->setFixedWidth(40);
    // Lets the layout react to the new widths before the second measurement.
    QCoreApplication::processEvents();
    const auto cut = clippedTexts(window);
    // An assertion that stops the test here, because the next line reads cut[1].
    ASSERT_EQ(cut.size(), 4u);
    // rfind with position 0 tests only the beginning of the entry. The text is named without its
    // "&", which marks the shortcut key and is not drawn, and what follows the colon is left open
    // because pixel widths depend on the font.
    EXPECT_EQ(cut[1].rfind("QPushButton \"Optimieren und zippen\": ", 0), 0u) << cut[1];
}

// Column captions and command bars too: a caption wider than its column, and a bar narrower than
// its buttons (it hides those it has no room for behind its arrow), are named.
TEST(LayoutCheck, NamesClippedColumnCaptionsAndBarsHidingButtons) {
    QDialog window;
    auto* layout = new QVBoxLayout(&window);
    auto* bar = new QToolBar;
    bar->setObjectName(u"MainBar"_qs);
    for (const QString& text : {u"Per E-Mail senden"_qs, u"Zu ZIP-Datei hinzuf\u00fcgen"_qs, u"Exportieren"_qs})
        bar->addAction(text);
    auto* list = new QTreeWidget;
    list->setHeaderLabels({u"Bestand"_qs, u"Geoptimaliseerd"_qs});
    // The last column would otherwise stretch to fill the list, and the width set for it below
    // would not hold.
    list->header()->setStretchLastSection(false);
    list->header()->resizeSection(1, 200);
    layout->addWidget(bar);
    layout->addWidget(list);
    window.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(clippedTexts(window), std::vector<std::string>{});
    // Half of the width the bar asks for cannot hold its three buttons, so some must move behind
    // the arrow.
    bar->setFixedWidth(bar->sizeHint().width() / 2);
    list->header()->resizeSection(1, 30);
    QCoreApplication::processEvents();
    const auto cut = clippedTexts(window);
    // Two entries, one for the bar and one for the narrowed column. The caption "Bestand" keeps
    // its width and must not appear.
    ASSERT_EQ(cut.size(), 2u);
    // The bar has no caption of its own, so it is named by the object name set above.
    EXPECT_EQ(cut[0].rfind("QToolBar \"MainBar\": ", 0), 0u) << cut[0];
    EXPECT_EQ(cut[1].rfind("QHeaderView \"Geoptimaliseerd\": ", 0), 0u) << cut[1];
}

TEST_F(LayoutTest, MainWindow) {
    const std::u16string deck = put("docs/Quarterly review.pptx", std::string(30000, 'x'));
    forEachProgramLanguage([&](const std::string& code) {
        // Workflow and window are made anew for each language, so that their texts are loaded
        // while that language is in force.
        CTRMWorkflow workflow(CommandLine(u"Trimora"), windows, nullptr);
        CTrimoraDlg window(workflow);
        // window.run() does not return until the window closes, so the check is queued beforehand
        // and runs in the window's event loop. With the window as context object, the call is
        // dropped if the window is gone.
        QTimer::singleShot(0, &window, [&] {
            window.addPath(deck);
            // The file name and path come from the user and not from the string table, so they are
            // listed as exceptions to the check that every text shown is the table's.
            expectTextsFit(window, code, "main-window", {u"Quarterly review.pptx"_qs, QString::fromStdU16String(deck)});
            window.close();
        });
        window.run();
    });
}

TEST_F(LayoutTest, ProfileEditorOnEachPage) {
    forEachProgramLanguage([&](const std::string& code) {
        provider->reload(TRMDefaultProfileName()); // the default profile's name in this language
        TRMSettingsProfileSheet sheet(nullptr);
        auto controller = std::make_shared<SettingsProfileSheetController>(&sheet, provider->getDefaultProfile(), u"", provider);
        sheet.setController(controller);
        // Registered before show(true), which blocks while the sheet is open. The reject() at the
        // end lets it return, and the next language can follow.
        whenModal([&](QWidget&) {
            // Pages 0 to 4 are brought to the front one after the other, because only the active
            // page's controls are on screen to be measured.
            for (int page = 0; page < 5; ++page) {
                sheet.setActivePage(page);
                expectTextsFit(sheet, code, "profile-editor-" + std::to_string(page));
            }
            sheet.reject();
        });
        controller->show(true);
    });
}

TEST_F(LayoutTest, ResultsWindow) {
    // Writes real files of the given sizes, so that the paths in the rows exist. An optimized size
    // of 0 means no result: no output file is made and no output path is set, as for Budget.xlsx
    // below.
    auto entry = [&](const std::string& name, int status, std::uint64_t original, std::uint64_t optimized) {
        auto file = std::make_shared<FileToOptimize>(put("docs/" + name, std::string(original, 'o')));
        file->originalSize = original;
        file->status = status;
        if (optimized) {
            file->outputPath = put("out/" + name, std::string(optimized, 'n'));
            file->setOptimizedSize(optimized);
        }
        return file;
    };
    const FileList files{entry("Quarterly review.pptx", OptimizeStatusOptimized, 3000000, 1200000),
                         entry("Budget.xlsx", OptimizeStatusNotReduced, 40000, 0)};
    // These flags are set on the optimized file so that its row has notes to show, while the
    // second file gets its note through statusText.
    files[0]->picturesOverMetadataLimit = true;
    files[0]->accessNarrowed = {.namedEntries = true, .ownerGroupOrOthers = true};
    forEachProgramLanguage([&](const std::string& code) {
        // The entries are shared by the languages, so this text is loaded again in each round.
        // Loaded once outside the loop, it would stay in a single language.
        files[1]->statusText = loadString(IDS_NOT_REDUCED_PICTURES_OVER_METADATA_LIMIT);
        CTRMWorkflow workflow(CommandLine(u"Trimora"), windows, nullptr);
        whenModalIs<ResultsDlgView>([&](ResultsDlgView& results) {
            expectTextsFit(results, code, "results", {u"Quarterly review.pptx"_qs, u"Budget.xlsx"_qs});
            // The notes: whole, or cut with "..." at their end and whole in the tooltip.
            const CTRMReportControl& list = results.reportControl();
            // The cast to a reference throws if the list uses another kind of view, so a wrong
            // type cannot go unnoticed.
            const auto& rows = dynamic_cast<const ReportRowsView&>(list.rowsView());
            for (int row = 0; row < list.recordCount(); ++row) {
                const QModelIndex cell = rows.model()->index(row, 0);
                const QString whole = list.paintManager().wholeText(cell);
                const QString shown = list.paintManager().shownText(rows.cellOption(cell), cell);
                EXPECT_EQ(cell.data(Qt::ToolTipRole).toString(), whole) << code;
                // chopped(1) takes off the closing ellipsis, a single character, and the rest must
                // be the beginning of the whole text. "Some peo…" passes for "Some people", but a
                // text cut in the middle does not.
                const bool whollyOrCut = shown == whole || (shown.endsWith(QChar(0x2026)) && whole.startsWith(shown.chopped(1)));
                EXPECT_TRUE(whollyOrCut) << code << shown.toStdString();
            }
            results.restartButton().click();
        });
        runResultsDlg(nullptr, {workflow, SettingsTypeDesktop, LaunchModeDesktop, workflow.makeSettings(), files}, 0);
    });
}

TEST_F(LayoutTest, Preferences) {
    forEachProgramLanguage([&](const std::string& code) {
        provider->reload(TRMDefaultProfileName());
        whenModal([&](QWidget& window) {
            auto& dialog = dynamic_cast<PreferencesDialog&>(window);
            // Clicked before measuring, so that the dialog is checked in the state it has after
            // the click.
            dialog.alwaysUseWithExplorerBox()->click();
            expectTextsFit(dialog, code, "preferences");
            dialog.reject();
        });
        runPreferences(SettingsTypeDesktop, provider, nullptr);
    });
}

TEST_F(LayoutTest, AddFolderWizardOnEachPage) {
    // Two files of different types, one of them in a subfolder, give the scan something to find on
    // the file types page.
    put("docs/a.pptx", "x");
    put("docs/sub/b.pdf", "x");
    forEachProgramLanguage([&](const std::string& code) {
        CTRMWorkflow workflow(CommandLine(u"Trimora"), windows, nullptr);
        whenModal([&](QWidget& modal) {
            AddFolderWizard& wizard = asWizard(modal);
            tick(wizard, work.path() / "docs");
            expectTextsFit(wizard, code, "add-folders");
            wizard.nextButton()->click();
            // Measured straight after the click on Next, before waiting for the scan, to catch the
            // texts shown while it is under way.
            expectTextsFit(wizard, code, "add-folders-scanning");
            // The file types page is measured only once the scan has delivered its types. Any
            // earlier, the window would still show the previous state.
            ASSERT_TRUE(waitForFileTypes(wizard));
            expectTextsFit(wizard, code, "add-folders-file-types");
            wizard.reject();
        });
        runAddFolderWizard(workflow, nullptr);
    });
}

TEST_F(LayoutTest, ProfileChooser) {
    forEachProgramLanguage([&](const std::string& code) {
        provider->reload(TRMDefaultProfileName());
        // Constructed after the reload, so that the settings work with the profiles as loaded for
        // this language.
        PPSettings settings(SettingsTypeShell, provider);
        whenModal([&](QWidget& window) {
            expectTextsFit(window, code, "profile-chooser");
            // whenModal passes a plain QWidget, but the chooser is a dialog. Rejecting it ends the
            // blocking runProfileChooser call below.
            static_cast<QDialog&>(window).reject();
        });
        runProfileChooser(ShellActionOptimizedCopies, settings, provider);
    });
}

TEST_F(LayoutTest, ProfileManager) {
    forEachProgramLanguage([&](const std::string& code) {
        provider->reload(TRMDefaultProfileName());
        whenModal([&](QWidget& window) {
            expectTextsFit(window, code, "profile-manager");
            // Without this the blocking runProfileManager call would not return.
            static_cast<QDialog&>(window).reject();
        });
        runProfileManager(provider, nullptr);
    });
}

TEST_F(LayoutTest, ProgressWindow) {
    const std::u16string path = put("docs/Quarterly review.pptx", "x");
    forEachProgramLanguage([&](const std::string& code) {
        CTRMWorkflow workflow(CommandLine(u"Trimora /outlook /tmp/list.tmp"), windows, nullptr);
        RunList run;
        run.files.push_back(std::make_shared<FileToOptimize>(path));
        ProgressDlg dialog(workflow);
        ProgressDlgController controller(dialog, workflow.makeSettings(), run, workflow, windows,
                                         std::make_shared<TRMUserSettingsProfile>());
        dialog.setController(controller, 1);
        ProgressDlgView view(dialog, nullptr);
        // No optimisation runs here. Mode, file index and path are set by hand to put the window
        // into the state it has while working on a file, and they are set before the window is
        // shown and measured.
        controller.setMode(ProgressDlgController::ModeOptimize);
        controller.setCurrentFileIndex(0);
        controller.setInputPath(path);
        // show() does not block, so the check can follow directly, with no modal handler and
        // nothing to reject.
        view.show();
        expectTextsFit(view, code, "progress", {QString::fromStdU16String(path)});
    });
}

TEST_F(LayoutTest, About) {
    forEachProgramLanguage([&](const std::string& code) {
        CAboutDlg about(nullptr);
        whenModal([&](QWidget& window) {
            expectTextsFit(window, code, "about");
            static_cast<QDialog&>(window).reject();
        });
        about.DoModal();
    });
}

TEST_F(LayoutTest, TaskDialogs) {
    forEachProgramLanguage([&](const std::string& code) {
        whenModal([&](QWidget& window) {
            // Under a window manager the window's first size arrives after it is mapped.
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
            // The error text sits in the details, which have to be opened before they can be
            // measured.
            window.findChild<QToolButton*>()->click(); // the details open
            expectTextsFit(window, code, "error-report", {u"Line 1\nLine 2"_qs}); // the error's own text
            expectWrappedTextsWhole(window);
            static_cast<QDialog&>(window).reject();
        });
        ErrorTaskDlg(WindowHandle(), u"Line 1\nLine 2").show();

        // A report no mail program took: its one sentence whole, however it wraps.
        services.shell->answer = false;
        // Loaded inside the loop, so that the reason the fake shell gives is in the language being
        // checked.
        services.shell->failure = loadString(IDS_XDG_OPEN_STATUS_3);
        // Two windows open one over the other here: the report, and the box its button brings up
        // when sending fails. This handler is tied to the title so that it waits for the box and
        // leaves the report to the handler below. Both are registered before show(), which blocks.
        whenModalMatches([](QWidget& window) { return window.windowTitle() == u"Trimora"_qs; },
                         [&](QWidget& box) {
                             expectTextsFit(box, code, "report-not-sent", {u"Trimora"_qs}); // the name
                             expectWrappedTextsWhole(box);
                             static_cast<QDialog&>(box).accept();
                         });
        whenModal([](QWidget& report) { report.findChild<QCommandLinkButton*>()->click(); });
        ErrorTaskDlg(WindowHandle(), u"Line 1\nLine 2").show();
        // The fake services last for the whole test, so the answer is put back before the rest of
        // this round and the next language.
        services.shell->answer = true;

        const std::vector<TRMTaskDialogButton> none;
        TRMTaskDialog question(WindowHandle(), IDS_EMBEDDED_OBJECTS_TITLE, IDS_ERROR_REPORT_INSTRUCTION,
                               IDS_ERROR_REPORT_CONTENT, none);
        // Three buttons and the check box text together make the row that is most likely to run
        // short of width in a language with long words.
        question.commonButtons = {.ok = false, .cancel = true, .yes = true, .no = true};
        question.verificationText = loadString(IDS_DONT_SHOW_AGAIN);
        whenModal([&](QWidget& window) {
            expectTextsFit(window, code, "task-dialog");
            expectWrappedTextsWhole(window);
            static_cast<QDialog&>(window).reject();
        });
        question.show();

        // Texts naming a file of 255 bytes, wider than any window: every character on screen.
        const std::u16string name = u"/home/someone/Reports/" + std::u16string(251, u'n') + u".pdf";
        whenModal([&](QWidget& box) {
            expectTextsFit(box, code, "message-box-long-name", {u"Trimora"_qs}); // the caption
            // The name is 251 letters and ".pdf", 255 bytes without a space, so it can be shown
            // whole only if the box breaks the line inside it. The lines this adds must then fit
            // the height too.
            expectWrappedTextsWhole(box);
            static_cast<QDialog&>(box).reject();
        });
        showMessageBox(WindowHandle(), formatMessage(loadString(IDS_FOLDER_MISSING_REMOVE), {name}), TaskDialogIconQuestion,
                       {.cancel = false, .yes = true, .no = true});
        TaskDialogRequest leftOut;
        leftOut.mainInstruction = loadString(IDS_NOT_FILES_LEFT_OUT);
        // The arguments fill the message in order: first the path, then the reason, which is
        // itself a text from the table.
        leftOut.content = formatMessage(loadString(IDS_LEFT_OUT_ITEM), {name, loadString(IDS_REASON_NOT_A_FILE)});
        leftOut.commonButtons = {.ok = true, .cancel = false};
        whenModal([&](QWidget& notice) {
            expectTextsFit(notice, code, "left-out-long-name");
            expectWrappedTextsWhole(notice);
            static_cast<QDialog&>(notice).reject();
        });
        // Goes through the workflow's own windows object instead of showMessageBox, so the same
        // long name is checked on that way to the screen as well.
        windows.showTaskDialog(WindowHandle(), leftOut);
    });
}

} // namespace
