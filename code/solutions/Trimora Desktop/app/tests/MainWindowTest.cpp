// The main window over a real workflow: files dropped from the file manager (a drop of
// "text/uri-list"), the list's commands, and Optimize running the progress window on copies of
// real files; its placement between starts and the end of the desktop session.
#include <gtest/gtest.h>

#include <cerrno>

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDragEnterEvent>
#include <QFrame>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QMenuBar>
#include <QScreen>
#include <QStyle>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QUrl>

#include "HelpPages.h"
#include "QtTaskDialogs.h"
#include "WidgetTestSupport.h"
#include "WorkflowFixture.h"
#include "app/DesktopWorkflowWindows.h"
#include "app/HandOverInbox.h"
#include "lists/records/CTRMOrigFileRecord.h"
#include "mainwindow/WindowPlacementStore.h"
#include "modal/OpenModalWindows.h"
#include "platform/os/FaultInjection.h"
#include "platform/os/Files.h"
#include "services/fakes/FakeDesktopServices.h"
#include "settings/object/PPSettings.h"
#include "settingsnotice/SettingsSaveNotice.h"
#include "taskdialog/TRMMessageBox.h"
#include "ui/about/CAboutDlg.h"
#include "ui/mainwindow/CTrimoraDlg.h"
#include "utils/PathUtils.h"
#include "utils/TextConversion.h"
#include "workflow/callbacks/LaunchedFromEmailClient.h"
#include "workflow/placement/OutputPathResolver.h"
#include "workflow/run/CTRMWorkflow.h"
#include "workflow/run/RunList.h"

namespace {

using Paths = std::vector<std::u16string>;

// The program's windows, with the results kept instead of shown.
struct RecordingWindows : DesktopWorkflowWindows {
    int runResultsDialog(IResultsDlgPositioner* positioner, SettingsType, LaunchMode, std::shared_ptr<PPSettings>,
                         RunList& run, ITRMWorkflow&) override {
        results.push_back({});
        for (const auto& file : run.files)
            results.back().push_back(*file);
        placedBy = positioner;
        return kDialogCancel; // the user closes the results: the main window stays
    }
    std::vector<std::vector<FileToOptimize>> results;
    IResultsDlgPositioner* placedBy = nullptr;
};

// The results window left with Exit (or Enter, or Escape) after a later start handed a file over
// while it was open.
struct HandOverDuringResults : RecordingWindows {
    int runResultsDialog(IResultsDlgPositioner* positioner, SettingsType type, LaunchMode mode,
                         std::shared_ptr<PPSettings> settings, RunList& run, ITRMWorkflow& workflow) override {
        RecordingWindows::runResultsDialog(positioner, type, mode, std::move(settings), run, workflow);
        inbox->copyData(AddFilesKindPath, AddFilesCopyData::encode(handedOver));
        return kDialogOK;
    }
    HandOverInbox* inbox = nullptr;
    std::u16string handedOver;
};

class MainWindowTest : public WorkflowFixture {
protected:
    void SetUp() override {
        WorkflowFixture::SetUp();
        PPSettings settings(SettingsTypeDesktop, nullptr);
        settings.setOutputFinalizationMode(OutputOptimizedCopy);
        settings.save();
        workflow = std::make_unique<CTRMWorkflow>(CommandLine(u"Trimora"), windows, nullptr);
    }
    std::u16string copyOf(const std::string& corpusPath) {
        return put("docs/" + std::filesystem::path(corpusPath).filename().string(),
                   trmtest::readFile(trmtest::corpusDir() / corpusPath));
    }
    // What a file manager sends: the files as "file:" addresses in "text/uri-list", made of the
    // names' bytes.
    static std::unique_ptr<QMimeData> uriList(const Paths& paths) {
        QByteArray list;
        for (const auto& path : paths)
            list += "file://" + QByteArray::fromStdString(os::nativePath(path)).toPercentEncoding("/") + "\r\n";
        auto data = std::make_unique<QMimeData>();
        data->setData(u"text/uri-list"_qs, list);
        return data;
    }
    // Drags the files over the window and drops them; whether the drop was taken.
    static bool drop(CTrimoraDlg& window, const Paths& paths) {
        const auto data = uriList(paths);
        const QPoint middle = window.rect().center();
        QDragEnterEvent enter(middle, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&window, &enter);
        if (!enter.isAccepted())
            return false;
        QDropEvent dropped(QPointF(middle), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&window, &dropped);
        return dropped.isAccepted();
    }
    static Paths listed(CTrimoraDlg& window) {
        Paths paths;
        for (int row = 0; row < window.reportControl().recordCount(); ++row)
            paths.push_back(dynamic_cast<const CTRMOrigFileRecord&>(*window.reportControl().record(row)).path());
        return paths;
    }
    static bool barCommandEnabled(CTrimoraDlg& window, const QString& caption) {
        for (QAction* action : window.mainBar()->actions())
            if (auto* button = qobject_cast<QToolButton*>(window.mainBar()->widgetForAction(action)))
                if (button->text() == caption)
                    return button->isEnabled();
        ADD_FAILURE() << caption.toStdString();
        return false;
    }
    // Runs the window; the steps run once its modal loop is up.
    int runWindow(CTrimoraDlg& window, std::function<void()> steps) {
        QTimer::singleShot(0, &window, [&window, steps] {
            steps();
            window.close();
        });
        return window.run();
    }

    FakeDesktopServices services;
    RecordingWindows windows;
    std::unique_ptr<CTRMWorkflow> workflow;
};

TEST_F(MainWindowTest, DroppedFilesAreListedAndRemovedWithTheCommandStatesFollowing) {
    const std::u16string deck = put("a/d\xE9" "ck.pptx", std::string(30000, 'x')); // a name that is not UTF-8
    const std::u16string notes = put("a/notes.txt");
    const std::u16string book = put("b/book.xlsx", std::string(2000, 'y'));
    put("b/sub/deep.pdf");
    CTrimoraDlg window(*workflow);
    runWindow(window, [&] {
        screenshot(window, "main-window-empty");
        EXPECT_FALSE(window.optimizeButton()->isEnabled());
        EXPECT_TRUE(barCommandEnabled(window, u"Add files"_qs));
        EXPECT_FALSE(barCommandEnabled(window, u"Remove"_qs));
        EXPECT_FALSE(drop(window, {notes})); // nothing the program takes

        services.taskDialogs->answers = {kDialogOK}; // the notice about the folder's subfolder
        EXPECT_TRUE(drop(window, {notes, deck, wide(work.path() / "b")}));
        EXPECT_EQ(listed(window), (Paths{deck, book}));
        ASSERT_EQ(services.taskDialogs->shown.size(), 1u);
        EXPECT_EQ(window.reportControl().selectedRows().size(), 1u); // the last row
        EXPECT_TRUE(window.optimizeButton()->isEnabled());
        EXPECT_TRUE(barCommandEnabled(window, u"Remove"_qs));
        screenshot(window, "main-window-files");

        // The Delete key removes the selected file; Escape does not close the window.
        QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
        QApplication::sendEvent(&window.reportControl().rowsView(), &del);
        EXPECT_EQ(listed(window), Paths{deck});
        EXPECT_EQ(workflow->fileCount(), 1);
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(&window, &escape);
        EXPECT_TRUE(window.isVisible());

        // Removing every row empties the list and the workflow's list.
        window.reportControl().rowsView().selectAll();
        window.onRemove();
        EXPECT_TRUE(listed(window).empty());
        EXPECT_EQ(workflow->fileCount(), 0);
        EXPECT_FALSE(window.optimizeButton()->isEnabled());
    });
}

// Help > Help and F1 wherever the focus is open the help's page of the main window.
TEST_F(MainWindowTest, TheHelpMenuAndF1OpenTheMainWindowsHelpPage) {
    CTrimoraDlg window(*workflow);
    runWindow(window, [&] {
        QAction* help = nullptr;
        for (QAction* menu : window.menuBar()->actions())
            if (menu->text() == u"&Help"_qs && menu->menu())
                help = menu->menu()->actions().value(0);
        ASSERT_NE(help, nullptr);
        EXPECT_EQ(help->text(), u"&Help"_qs);
        help->trigger();
        pressKey(window, Qt::Key_F1);
    });
    ASSERT_EQ(services.help->calls.size(), 2u);
    for (const auto& call : services.help->calls)
        EXPECT_TRUE(showsHelpTopic(call, kHelpTopicDesktopApplication));
}

// A save choice that cannot be stored is told once, and the list goes back to the choice in
// force: a run never replaces originals behind a list that shows copies.
TEST_F(MainWindowTest, ASaveChoiceThatCannotBeStoredShowsTheOneInForce) {
    {
        PPSettings settings(SettingsTypeDesktop, nullptr);
        settings.setOutputFinalizationMode(OutputReplaceOriginal);
        settings.save();
    }
    CTrimoraDlg window(*workflow);
    QComboBox& list = *window.saveList();
    ASSERT_EQ(list.currentIndex(), 2);
    SettingsSaveNotice::beginRun(false);
    os::injectFault(os::FaultPoint::Write, ENOSPC, 1000);
    for (const int choice : {0, 1}) {
        list.setCurrentIndex(choice);
        emit list.activated(choice);
        EXPECT_EQ(list.currentIndex(), 2) << choice;
    }
    os::clearFaults();
    EXPECT_EQ(services.taskDialogs->shown.size(), 1u);
    list.setCurrentIndex(0);
    emit list.activated(0);
    EXPECT_EQ(list.currentIndex(), 0);
    EXPECT_EQ(PPSettings(SettingsTypeDesktop, nullptr).getOutputFinalizationMode(), OutputOptimizedCopy);
}

// "Replace original" has no place to choose: the location list and its label leave the screen
// and come back with a choice that has one.
TEST_F(MainWindowTest, ReplaceOriginalShowsNoLocationList) {
    CTrimoraDlg window(*workflow);
    QComboBox& list = *window.saveList();
    const QLabel* label = nullptr;
    for (const QLabel* l : window.findChildren<QLabel*>())
        if (l->buddy() == window.locationList())
            label = l;
    ASSERT_NE(label, nullptr);
    for (const int choice : {2, 1, 2, 0}) {
        list.setCurrentIndex(choice);
        emit list.activated(choice);
        EXPECT_EQ(window.locationList()->isVisibleTo(&window), choice != 2) << choice;
        EXPECT_EQ(label->isVisibleTo(&window), choice != 2) << choice;
    }
}

// The controls under the list keep the style's spacing: no two touch, and each label sits apart
// from the list above it.
TEST_F(MainWindowTest, TheControlsUnderTheListKeepTheStylesSpacing) {
    CTrimoraDlg window(*workflow);
    window.addPath(put("a.pdf"));
    window.show();
    QApplication::processEvents();
    const QStyle& style = *window.style();
    auto spacing = [&style](QStyle::PixelMetric metric, Qt::Orientation orientation) {
        const int pixels = style.pixelMetric(metric);
        return pixels >= 0 ? pixels : style.layoutSpacing(QSizePolicy::ComboBox, QSizePolicy::ComboBox, orientation);
    };
    const int across = spacing(QStyle::PM_LayoutHorizontalSpacing, Qt::Horizontal);
    const int down = spacing(QStyle::PM_LayoutVerticalSpacing, Qt::Vertical);
    ASSERT_GT(across, 0);
    ASSERT_GT(down, 0);
    auto frame = [&window](const QWidget* widget) { return QRect(widget->mapTo(&window, QPoint()), widget->size()); };
    auto labelOf = [&window, &frame](const QWidget* list) {
        for (const QLabel* label : window.findChildren<QLabel*>())
            if (label->buddy() == list)
                return frame(label);
        ADD_FAILURE() << "no label";
        return QRect();
    };
    const QRect profiles = frame(window.profileList()), save = frame(window.saveList()),
                locations = frame(window.locationList()), optimize = frame(window.optimizeButton());
    const QRect edit = frame(findByText<QPushButton>(window, u"E&dit..."_qs));
    const QRect list = frame(&window.reportControl());
    EXPECT_GE(edit.left() - profiles.right() - 1, across);
    EXPECT_GE(locations.left() - save.right() - 1, across);
    EXPECT_GE(labelOf(window.profileList()).top() - list.bottom() - 1, down);
    EXPECT_GE(labelOf(window.saveList()).top() - profiles.bottom() - 1, down);
    EXPECT_GE(labelOf(window.locationList()).top() - profiles.bottom() - 1, down);
    EXPECT_GE(save.top() - labelOf(window.saveList()).bottom() - 1, 0);
    // The etched line lies between the lists and Optimize, apart from both.
    const QFrame* line = nullptr;
    for (const QFrame* f : window.findChildren<QFrame*>())
        if (f->frameShape() == QFrame::HLine)
            line = f;
    ASSERT_NE(line, nullptr);
    EXPECT_GE(frame(line).top() - save.bottom() - 1, down);
    EXPECT_GE(optimize.top() - frame(line).bottom() - 1, down);
    // The size column starts under Optimize.
    const QTreeView& rows = window.reportControl().rowsView();
    EXPECT_EQ(rows.viewport()->mapTo(&window, QPoint(rows.columnViewportPosition(1), 0)).x(), optimize.left());
    window.hide();
}

// Optimize, the default button, reached by Tab: the focus shows apart from the default frame, so
// the user sees that Space starts the run, and goes when the focus moves on.
TEST_F(MainWindowTest, TheFocusOnOptimizeShowsApartFromItsDefaultFrame) {
    CTrimoraDlg window(*workflow);
    window.addPath(put("a.pdf"));
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QPushButton& optimize = *window.optimizeButton();
    ASSERT_TRUE(optimize.isDefault());
    optimize.setFocus(Qt::TabFocusReason);
    ASSERT_EQ(window.focusWidget(), &optimize);
    const QImage focused = optimize.grab().toImage();
    window.profileList()->setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(optimize.isDefault());
    EXPECT_NE(optimize.grab().toImage(), focused);
    window.hide();
}

// A dropped folder with a subfolder: its own files are listed, and the notice that the subfolder
// was left out offers OK, which Enter presses.
TEST_F(MainWindowTest, TheSubfolderNoticeTellsAndOffersOK) {
    const std::u16string book = put("b/book.xlsx");
    put("b/sub/deep.pdf");
    useQtTaskDialogs();
    CTrimoraDlg window(*workflow);
    runWindow(window, [&] {
        QStringList buttons;
        bool closed = false;
        whenModal([&](QWidget& notice) {
            screenshot(notice, "subfolder-notice");
            for (QAbstractButton* button : notice.findChild<QDialogButtonBox*>()->buttons())
                buttons.push_back(button->text().remove(u'&'));
            pressKey(notice, Qt::Key_Return);
            closed = !notice.isVisible();
            if (!closed)
                static_cast<QDialog&>(notice).done(kDialogCancel);
        });
        EXPECT_TRUE(drop(window, {wide(work.path() / "b")}));
        EXPECT_EQ(buttons, QStringList{u"OK"_qs});
        EXPECT_TRUE(closed);
        EXPECT_EQ(listed(window), Paths{book});
    });
}

// "Choose folder..." opens at the folder in force while it exists, else at Documents, else at the
// home folder; never at the program's working folder. "Add Files" opens at Documents or home too.
TEST_F(MainWindowTest, TheFolderDialogsStartInAFolderThatExists) {
    const std::u16string home = os::homeFolder(), documents = os::documentsFolder();
    const std::u16string chosen = qvutils::parent(put("out/chosen/x")), gone = wide(work.path() / "gone");
    struct Case {
        const char* name;
        bool documents;
        std::u16string inForce; // the single folder of the copies, when one is set
        std::u16string start;
    } const cases[] = {
        {"no Documents", false, u"", home},
        {"Documents", true, u"", documents},
        {"the folder in force", true, chosen, chosen},
        {"the folder in force is gone", false, gone, home},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(os::nativePath(documents));
        if (c.documents)
            std::filesystem::create_directories(os::nativePath(documents));
        {
            PPSettings settings(SettingsTypeDesktop, nullptr);
            settings.setSingleFolder(!c.inForce.empty());
            settings.setBatchDirectory(c.inForce);
            settings.save();
        }
        services.fileDialogs->shown.clear();
        CTrimoraDlg window(*workflow);
        QComboBox& locations = *window.locationList();
        emit locations.activated(locations.count() - 1); // "Choose folder..."; cancelled
        window.onAddFilesCommand();
        ASSERT_EQ(services.fileDialogs->shown.size(), 2u);
        EXPECT_TRUE(services.fileDialogs->shown[0].pickFolders);
        EXPECT_EQ(services.fileDialogs->shown[0].folder, c.start);
        EXPECT_EQ(services.fileDialogs->shown[1].folder, c.documents ? documents : home);
    }
}

TEST_F(MainWindowTest, LaterInstancesTheFileDialogAndTheWizardAddFiles) {
    const std::u16string a = put("a.pdf"), b = put("b.docx"), c = put("c.jpg");
    CTrimoraDlg window(*workflow);
    runWindow(window, [&] {
        window.addPath(a);
        services.fileDialogs->answers = {{b, c}};
        window.onAddFilesCommand();
        EXPECT_EQ(listed(window), (Paths{a, b, c}));
        const FakeFileDialog& shown = services.fileDialogs->shown.at(0);
        EXPECT_EQ(shown.title, u"Add Files");
        EXPECT_EQ(shown.okLabel, u"Add");
        EXPECT_TRUE(shown.multipleSelection);
        ASSERT_FALSE(shown.types.empty());
        EXPECT_EQ(shown.types.front().name, u"All Supported Files");
        EXPECT_EQ(shown.types.back().pattern, u"*");

        // Add Folders opens the wizard; closed, it adds nothing.
        bool wizardShown = false;
        whenModal([&wizardShown](QWidget& wizard) {
            wizardShown = true;
            static_cast<QDialog&>(wizard).reject();
        });
        window.onAddFolders();
        EXPECT_TRUE(wizardShown);
        EXPECT_EQ(listed(window).size(), 3u);
    });
}

TEST_F(MainWindowTest, DroppedFilesAreOptimisedIntoTaggedCopies) {
    TRM_REQUIRE_CORPUS("office");
    const Paths originals{copyOf("office/issue_51265_3.docx"), copyOf("office/ArtisticEffectSample.pptx"),
                          copyOf("images/Neddy_Flyer_ft_HeatherRyan.jpg")};
    CTrimoraDlg window(*workflow);
    const int result = runWindow(window, [&] {
        ASSERT_TRUE(drop(window, originals));
        screenshot(window, "main-window");
        window.optimizeButton()->click();

        ASSERT_EQ(windows.results.size(), 1u);
        EXPECT_EQ(windows.placedBy, static_cast<IResultsDlgPositioner*>(&window));
        const auto settings = workflow->makeSettings();
        const LaunchedFromEmailClient launch(*workflow);
        Paths copies;
        for (std::size_t i = 0; i < originals.size(); ++i) {
            const FileToOptimize& file = windows.results[0].at(i);
            EXPECT_EQ(file.status, OptimizeStatusOptimized) << qvutils::toUTF8(file.statusText);
            EXPECT_EQ(file.outputPath, OutputPathResolver(*settings, launch).optimizedCopyPath(originals[i]));
            EXPECT_LT(fileSizeOf(file.outputPath), fileSizeOf(originals[i]));
            copies.push_back(file.outputPath);
        }
        // The window stays for the next run, with an empty list.
        EXPECT_TRUE(listed(window).empty());
        EXPECT_EQ(workflow->fileCount(), 0);

        // The copies carry their tags: optimising them again skips each one as optimised.
        ASSERT_TRUE(drop(window, copies));
        window.optimizeButton()->click();
        ASSERT_EQ(windows.results.size(), 2u);
        for (const FileToOptimize& file : windows.results[1])
            EXPECT_EQ(file.statusText, u"File already optimized by Trimora.") << qvutils::toUTF8(file.sourcePath);
    });
    EXPECT_EQ(result, 0);
}

// A file a later start hands over during a run is never dropped: leaving the results with Exit
// keeps the main window open, listing it, as Restart does.
TEST_F(MainWindowTest, FilesHandedOverDuringARunAreListedWhenTheResultsAreLeft) {
    TRM_REQUIRE_CORPUS("images");
    HandOverDuringResults handOverWindows;
    CTRMWorkflow runWorkflow(CommandLine(u"Trimora"), handOverWindows, nullptr);
    HandOverInbox inbox([](std::function<void()> call) { QTimer::singleShot(0, std::move(call)); }, [] {});
    handOverWindows.inbox = &inbox;
    handOverWindows.handedOver = put("later/deck.pptx", std::string(30000, 'x'));
    const std::u16string photo = copyOf("images/Neddy_Flyer_ft_HeatherRyan.jpg");
    CTrimoraDlg window(runWorkflow);
    window.setHandOver(&inbox);
    inbox.setReceiver(&window);
    bool stayed = false;
    const int result = runWindow(window, [&] {
        ASSERT_TRUE(drop(window, {photo}));
        window.optimizeButton()->click();
        ASSERT_EQ(handOverWindows.results.size(), 1u);
        stayed = window.isVisible();
        QApplication::processEvents(); // the delivery is posted
        EXPECT_EQ(listed(window), Paths{handOverWindows.handedOver});
        EXPECT_FALSE(inbox.hasWaiting());
    });
    inbox.setReceiver(nullptr);
    EXPECT_TRUE(stayed);
    EXPECT_EQ(result, 0);
}

// The questions of Optimize on the real dialogs, answered with the keyboard: Enter takes the safe
// default (No, Skip, No), Escape cancels; neither touches a file the user had.
TEST_F(MainWindowTest, EnterAndEscapeInTheQuestionsOfOptimizeKeepTheUsersFiles) {
    TRM_REQUIRE_CORPUS("images");
    useQtTaskDialogs();
    const std::string picture = trmtest::readFile(trmtest::corpusDir() / "images/Neddy_Flyer_ft_HeatherRyan.jpg");
    const std::u16string original = wide(work.path() / "docs/Neddy_Flyer_ft_HeatherRyan.jpg");
    const std::u16string copy = wide(work.path() / "docs/Neddy_Flyer_ft_HeatherRyan (Trimora Copy).jpg");
    const std::u16string gone = wide(work.path() / "gone");
    auto settle = [&](OutputFinalizationMode mode, const std::u16string& singleFolder) {
        put("docs/Neddy_Flyer_ft_HeatherRyan.jpg", picture);
        put("docs/Neddy_Flyer_ft_HeatherRyan (Trimora Copy).jpg", "the user's own copy");
        PPSettings settings(SettingsTypeDesktop, nullptr);
        settings.setOutputFinalizationMode(mode);
        settings.setSingleFolder(!singleFolder.empty());
        settings.setBatchDirectory(singleFolder);
        if (!singleFolder.empty())
            settings.getFolderMRUList()->add(singleFolder);
        settings.save();
    };
    const struct {
        const char* name;
        OutputFinalizationMode mode;
        std::u16string singleFolder;
        QString question;
        std::size_t runsOnEnter;
    } cases[] = {
        {"replace warning", OutputReplaceOriginal, u"", u"Replace Original Files"_qs, 0},
        {"Replace or Skip Files", OutputOptimizedCopy, u"", u"Replace or Skip Files"_qs, 1}, // a run that skips the file
        {"missing single folder", OutputOptimizedCopy, gone, u"Trimora"_qs, 0},
    };
    for (const auto& c : cases) {
        for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
            SCOPED_TRACE(std::string(c.name) + (key == Qt::Key_Return ? ", Enter" : ", Escape"));
            settle(c.mode, c.singleFolder);
            windows.results.clear();
            CTrimoraDlg window(*workflow);
            runWindow(window, [&] {
                window.addPath(original);
                QString asked;
                whenModal([&](QWidget& question) {
                    asked = question.windowTitle();
                    pressKey(question, key);
                });
                window.optimizeButton()->click();
                EXPECT_EQ(asked, c.question);
            });
            EXPECT_EQ(windows.results.size(), key == Qt::Key_Return ? c.runsOnEnter : 0u);
            if (!windows.results.empty()) {
                ASSERT_EQ(windows.results[0].size(), 1u);
                EXPECT_EQ(windows.results[0][0].status, OptimizeStatusCancelled); // skipped
            }
            EXPECT_TRUE(trmtest::readFile(qvutils::toUTF8(original)) == picture);
            EXPECT_EQ(trmtest::readFile(qvutils::toUTF8(copy)), "the user's own copy");
            const PPSettings after(SettingsTypeDesktop, nullptr);
            EXPECT_EQ(after.getSingleFolder(), !c.singleFolder.empty()); // the folder stays chosen
            EXPECT_EQ(after.getBatchDirectory(), c.singleFolder);
        }
    }
}

TEST_F(MainWindowTest, PlacementIsKeptBetweenStartsAndABadOneGivesTheDefault) {
    const QRect placed(40, 30, 700, 420);
    QSize defaultSize;
    {
        CTrimoraDlg window(*workflow);
        runWindow(window, [&] {
            defaultSize = window.size();
            window.setGeometry(placed);
        });
    }
    const std::optional<std::string> saved = WindowPlacementStore::load();
    ASSERT_TRUE(saved);
    {
        CTrimoraDlg hidden(*workflow); // never shown: leaves the placement alone
        hidden.setGeometry(100, 100, 300, 200);
    }
    EXPECT_EQ(WindowPlacementStore::load(), saved);
    {
        CTrimoraDlg window(*workflow);
        runWindow(window, [&] { EXPECT_EQ(window.geometry(), placed); });
    }

    QWidget far;
    far.setGeometry(20000, 20000, 700, 420);
    const struct {
        const char* name;
        std::string bytes;
    } bad[] = {
        {"damaged", "not a placement"},
        {"cut short", saved->substr(0, 12)},
        {"off every screen", far.saveGeometry().toStdString()},
    };
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    for (const auto& value : bad) {
        SCOPED_TRACE(value.name);
        ASSERT_TRUE(WindowPlacementStore::save(value.bytes));
        CTrimoraDlg window(*workflow);
        runWindow(window, [&] {
            EXPECT_EQ(window.size(), defaultSize);
            EXPECT_TRUE(screen.contains(window.geometry()));
        });
    }
}

TEST_F(MainWindowTest, TheEndOfTheSessionAnswersMessageBoxesThenClosesEveryModalWindow) {
    useQtTaskDialogs();
    CTrimoraDlg window(*workflow);
    int about = -1, yesNo = -1, yesNoCancel = -1;
    // Main window, About over it, a Yes/No box over that and a Yes/No/Cancel box on top; then the
    // session ends. Nothing here closes a window itself.
    QTimer::singleShot(0, &window, [&] {
        whenModal([&](QWidget&) {
            whenModal([&](QWidget&) {
                whenModal([&](QWidget&) { services.sessionEnd->end(); });
                yesNoCancel = showMessageBox(WindowHandle(), u"Save?", TaskDialogIconQuestion,
                                             {.cancel = true, .yes = true, .no = true});
            });
            yesNo = showMessageBox(WindowHandle(), u"Keep?", TaskDialogIconQuestion, {.cancel = false, .yes = true, .no = true});
        });
        CAboutDlg dialog(&window);
        about = dialog.DoModal();
    });
    EXPECT_EQ(window.run(), 0);
    EXPECT_EQ(yesNoCancel, kDialogCancel);
    EXPECT_EQ(yesNo, kDialogNo);
    EXPECT_EQ(about, kDialogCancel);
    EXPECT_TRUE(OpenModalWindows::list().empty());
}

} // namespace
