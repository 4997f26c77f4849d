/*
 * Runs the main window: the file list, the profile and save choices, and the Optimize button. The
 * workflow holds the files and the rows only mirror it, so a change to the workflow's files must
 * be followed by an update of the rows, the totals row and the command states, in that order.
 * Paths from the command line, a list file or the file dialog meet in addFiles. Command ids meet
 * in onCommand. run() fills the list and, for some launches, optimizes before the window is shown;
 * the outcome decides whether the window ends or stays for another run.
 */
#include "ui/mainwindow/CTrimoraDlg.h"

#include <algorithm>

#include <QApplication>
#include <QComboBox>
#include <QDataStream>
#include <QDragEnterEvent>
#include <QFrame>
#include <QGridLayout>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QUrl>

#include "engine/errors/Exception.h"
#include "help/HelpTopics.h"
#include "lists/CTrimoraCommandBarStateController.h"
#include "lists/CommandIds.h"
#include "lists/records/CTRMOrigFileRecord.h"
#include "lists/records/CTRMOrigFileRecordFooter.h"
#include "mainwindow/ListedOriginalSize.h"
#include "mainwindow/WindowPlacementStore.h"
#include "modal/OpenModalWindows.h"
#include "platform/os/Files.h"
#include "services/DesktopServices.h"
#include "settings/constants/StringResources.h"
#include "settings/object/PPSettings.h"
#include "settings/profiles/ProfileProvider.h"
#include "settings/profiles/TRMDefaultProfileName.h"
#include "settings/profiles/TRMProfileLoaderJSON.h"
#include "settings/profiles/TRMSettingsProfileEditorProxy.h"
#include "strings/DesktopStringIds.h"
#include "strings/MessageFormat.h"
#include "strings/ProductVersion.h"
#include "taskdialog/DesktopOpen.h"
#include "taskdialog/TRMMessageBox.h"
#include "ui/ProgramWindows.h"
#include "ui/TableText.h"
#include "ui/WaitCursor.h"
#include "ui/WidgetHandle.h"
#include "ui/about/CAboutDlg.h"
#include "ui/addfolder/AddFolderWizard.h"
#include "ui/preferences/PreferencesDialog.h"
#include "ui/profiles/CTRMSettingsProfileManagerDlg.h"
#include "ui/profiles/TRMSettingsProfileSheet.h"
#include "utils/ScopeGuard.h"
#include "workflow/common/FolderEntries.h"
#include "workflow/run/WorkflowCodes.h"
#include "workflow/saveoptions/FileSaveOptions.h"

namespace {

// More removed rows than this rebuild the list instead of removing rows one by one.
constexpr std::size_t kRemoveOneByOne = 1000;
// Starting widths only; recalculateColumns replaces both.
constexpr int kFileColumnWidth = 180;
constexpr int kSizeColumnWidth = 150;
constexpr int kSizeColumnSpare = 5;
constexpr QSize kDefaultSize(760, 460);
// A restored window must show at least this much of itself on one screen, to be seen and moved.
constexpr int kMinimumVisible = 48;


std::shared_ptr<IProfileProvider> makeProvider() {
    // The profiles are loaded before the provider reaches context_, so whatever reads the context
    // later finds them there.
    auto provider = std::make_shared<ProfileProvider>(std::make_shared<TRMProfileLoaderJSON>());
    provider->reload(TRMDefaultProfileName());
    return provider;
}

// The local files of a drag; null when it carries none.
std::optional<std::vector<std::u16string>> draggedPaths(const QMimeData* data) {
    if (!data || !data->hasUrls())
        return std::nullopt;
    std::vector<std::u16string> paths;
    // The path from the address's bytes: a name that is not UTF-8 keeps them.
    for (const QUrl& url : data->urls())
        if (url.isLocalFile())
            paths.push_back(os::fromNativePath(QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()).toStdString()));
    // Addresses that are not local files are left out without a word: two files and a web link
    // give two paths, a web link alone gives none.
    if (paths.empty())
        return std::nullopt;
    return paths;
}

// A drag the window takes is a copy; any other is refused (the no-drop cursor).
void answerDrag(QDropEvent& event, bool accepted) {
    if (accepted) {
        // The action is forced to copy before accepting, because a source that is told "move" may
        // delete its files after the drop.
        event.setDropAction(Qt::CopyAction);
        event.accept();
    } else {
        event.ignore();
    }
}

// The window rectangle of a placement as QWidget::saveGeometry writes it (a magic number, a
// version, then the frame rectangle); none when the bytes do not start such a record.
std::optional<QRect> savedFrame(const QByteArray& bytes) {
    // The stream version must be the one saveGeometry writes with, or the rectangle could be read
    // in another layout.
    QDataStream stream(bytes);
    stream.setVersion(QDataStream::Qt_4_0);
    quint32 magic = 0;
    quint16 major = 0, minor = 0;
    QRect frame;
    stream >> magic >> major >> minor >> frame;
    // Bytes that end too early leave the stream in an error state, so a truncated record fails
    // here as well as one with another magic number or an empty rectangle.
    if (stream.status() != QDataStream::Ok || magic != 0x1D9D0CB || !frame.isValid())
        return std::nullopt;
    return frame;
}

// Each screen is judged by itself, in both directions: 30 visible pixels on each of two
// neighbouring screens are not added up to 60, and the frame counts as lost. The available area
// leaves out panels and docks.
bool onSomeScreen(const QRect& frame) {
    for (const QScreen* screen : QGuiApplication::screens()) {
        const QRect seen = frame.intersected(screen->availableGeometry());
        if (seen.width() >= kMinimumVisible && seen.height() >= kMinimumVisible)
            return true;
    }
    return false;
}

} // namespace

// The order matters. Widgets, columns and layout come first, then the profile and save option
// helpers, which get this window and act on those widgets through it. The placement follows, then
// the totals row and command states, which read the finished list. The session handler comes last,
// so it cannot reach a half-built window. Widgets made here without a parent get one when
// buildControls puts them into the layout.
CTrimoraDlg::CTrimoraDlg(ITRMWorkflow& workflow)
    : CTRMDialogWithCommandBar(nullptr, true, true), workflow_(workflow),
      context_(workflow.getSettingsType(), makeProvider()), dropTarget_(*this), profileLabel_(new QLabel),
      profiles_(new QComboBox), edit_(new QPushButton(tableText(IDS_EDIT_PROFILE_BUTTON))), saveList_(new QComboBox),
      locationLabel_(new QLabel), locations_(new LocationList([this] {
          // The single folder in force, read afresh.
          return PPSettings(context_).getSingleFolderPath();
      })), optimize_(new QPushButton(tableText(IDS_OPTIMIZE_BUTTON))) {
    setWindowTitle(QString::fromStdU16String(formatMessage(loadString(IDS_PRODUCT_TITLE), {kMajorVersionText})));
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);
    setAcceptDrops(true);
    dropTarget_.addListener(&reportControl());

    initCommandBars();
    buildMenu();
    addPaddedButton(ID_ADD_FILES, IDS_ADD_FILES_BUTTON, IDS_ADD_FILES_TOOLTIP);
    addPaddedButton(ID_ADD_FOLDERS, IDS_ADD_FOLDERS_BUTTON, IDS_ADD_FOLDERS_TOOLTIP);
    addPaddedButton(ID_REMOVE, IDS_REMOVE_BUTTON, IDS_REMOVE_TOOLTIP);

    CTRMReportControl& list = reportControl();
    list.addColumn(0, loadString(IDS_COLUMN_FILE), kFileColumnWidth, ReportAlignLeft);
    list.addColumn(1, loadString(IDS_COLUMN_SIZE), kSizeColumnWidth, ReportAlignRight);
    list.installPaintManager();
    buildControls();

    profileCombo_.emplace(context_, *this);
    profileCombo_->refill();
    saveOptions_ = makeFileSaveOptions(context_, *this);
    // The order of these texts must match the order of saveOptions_: the list's index is used
    // directly as the index of the option, and selectedLocation counts on the first two as well.
    for (int id : {IDS_SAVE_OPTIMIZED_COPY, IDS_SAVE_BACKUP_REPLACE, IDS_SAVE_REPLACE})
        saveList_->addItem(tableText(id));
    // Qt selects the first item as soon as it is added to an empty list. Clearing that leaves the
    // choice to the stored setting.
    saveList_->setCurrentIndex(-1);
    showStoredSaveOption(saveOptions_);

    QTreeView& rows = list.rowsView();
    // Lets eventFilter see the Delete key while the rows have the focus.
    rows.installEventFilter(this);
    rows.setContextMenuPolicy(Qt::CustomContextMenu);
    connect(&rows, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) { showContextMenu(at); });
    connect(&rows, &QAbstractItemView::doubleClicked, this, [this] { openSelectedFiles(); });
    // The selection model comes with the view's model. Giving the view another model would replace
    // it and lose this connection.
    connect(rows.selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { updateCommandStates(); });
    // Set before the restore, which leaves the size alone when no placement is stored.
    resize(kDefaultSize);
    restorePlacement();
    setListReady(true);
    ensureTotalsRow();
    updateCommandStates();
    // Comes after the code that fills and fits the list, so that the Enter and Space keys start
    // with Optimize.
    optimize_->setFocus();
    // The service may be absent, in which case sessionEnd_ stays null and no handler is set.
    if ((sessionEnd_ = desktopServices().sessionEnd))
        sessionEnd_->setHandler([this] { onEndSession(); });
}

CTrimoraDlg::~CTrimoraDlg() {
    // The handler holds a plain pointer to this window, so it must be taken back before the window
    // is gone.
    if (sessionEnd_)
        sessionEnd_->setHandler({});
    // A window never shown (a launch whose run ended the program) keeps the placement it was given.
    if (shown_)
        WindowPlacementStore::save(saveGeometry().toStdString());
}

void CTrimoraDlg::restorePlacement() {
    const std::optional<std::string> stored = WindowPlacementStore::load();
    if (!stored)
        return;
    const QByteArray bytes = QByteArray::fromStdString(*stored);
    // The frame is read separately because restoreGeometry would apply the bytes at once; the
    // checks come first and the window is moved only when both pass.
    const std::optional<QRect> frame = savedFrame(bytes);
    // A damaged placement, or one on a screen that is gone, gives the default placement.
    if (!frame || !onSomeScreen(*frame) || !restoreGeometry(bytes)) {
        resize(kDefaultSize);
        // Without this mark Qt treats the position as not chosen, and the window is placed as a
        // new one would be.
        setAttribute(Qt::WA_Moved, false);
    }
}

void CTrimoraDlg::showEvent(QShowEvent* event) {
    // Tells the destructor that there is a placement worth saving.
    shown_ = true;
    CTRMDialogWithCommandBar::showEvent(event);
}

void CTrimoraDlg::onEndSession() {
    // Message boxes and registered modal windows are ended by separate calls, and both are needed
    // to let the nested event loops return.
    answerProgramMessageBoxes();
    OpenModalWindows::closeAll();
}

void CTrimoraDlg::buildMenu() {
    QMenu* file = menuBar()->addMenu(tableText(IDS_MENU_FILE));
    // The menu entries for adding have ids of their own, apart from the buttons' ids; onCommand
    // sends both to the same function.
    addMenuCommand(*file, tableText(IDS_MENU_ADD_FILES), ID_FILE_ADD_FILES);
    addMenuCommand(*file, tableText(IDS_MENU_ADD_FOLDERS), ID_FILE_ADD_FOLDERS);
    addMenuCommand(*file, tableText(IDS_MENU_EXIT), ID_APP_EXIT);
    QMenu* edit = menuBar()->addMenu(tableText(IDS_MENU_EDIT));
    addMenuCommand(*edit, tableText(IDS_MENU_MANAGE_PROFILES), ID_MANAGE_PROFILES);
    addMenuCommand(*edit, tableText(IDS_MENU_PREFERENCES), ID_PREFERENCES);
    QMenu* help = menuBar()->addMenu(tableText(IDS_MENU_HELP));
    addMenuCommand(*help, tableText(IDS_MENU_HELP_TOPICS), ID_HELP);
    addMenuCommand(*help, tableText(IDS_MENU_ABOUT), ID_APP_ABOUT);
}

void CTrimoraDlg::buildControls() {
    profileLabel_->setText(tableText(IDS_MAIN_PROFILE_LABEL));
    // The buddy takes the focus when the user presses the label's shortcut letter.
    profileLabel_->setBuddy(profiles_);
    auto* saveLabel = new QLabel(tableText(IDS_SAVE_SETTING_LABEL));
    saveLabel->setBuddy(saveList_);
    locationLabel_->setBuddy(locations_);
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    optimize_->setDefault(true);
    // The size column starts under Optimize, which the controls' own layout places after the list.
    columnsFollow(*optimize_);

    auto* grid = new QGridLayout;
    grid->addWidget(profileLabel_, 0, 0, 1, 2);
    grid->addWidget(profiles_, 1, 0, 1, 2);
    grid->addWidget(edit_, 1, 2);
    grid->addWidget(saveLabel, 2, 0);
    grid->addWidget(locationLabel_, 2, 1, 1, 2);
    grid->addWidget(saveList_, 3, 0);
    grid->addWidget(locations_, 3, 1, 1, 2);
    grid->addWidget(line, 4, 0, 1, 3);
    grid->addWidget(optimize_, 5, 2);
    // Columns 0 and 1 share the width 1 to 2, while column 2 with Edit and Optimize keeps its own.
    // Optimize therefore moves with the window's width, and the size column with it.
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 2);
    contentLayout().addLayout(grid);

    connect(optimize_, &QPushButton::clicked, this, [this] { onOptimize(); });
    connect(edit_, &QPushButton::clicked, this, [this] { profileCombo_->onEdit(); });
    // The activated signal comes only from a choice by the user. The setters further down call
    // setCurrentIndex, which does not send it, so a helper that sets a list does not start its own
    // handler again.
    connect(profiles_, &QComboBox::activated, this, [this](int index) { profileCombo_->onSelected(index); });
    connect(saveList_, &QComboBox::activated, this, [this](int index) {
        if (index >= 0 && static_cast<std::size_t>(index) < saveOptions_.size())
            saveOptions_[static_cast<std::size_t>(index)]->select(false);
        // Shows the option again from the settings after the choice, so the list follows what is
        // stored and not merely what was clicked.
        showStoredSaveOption(saveOptions_);
    });
    connect(locations_, &QComboBox::activated, this, [this](int entry) {
        const int option = saveList_->currentIndex();
        // With no option shown the index is -1, and the chosen location goes nowhere.
        if (option >= 0 && static_cast<std::size_t>(option) < saveOptions_.size())
            saveOptions_[static_cast<std::size_t>(option)]->locationSelected(entry);
    });
}

// Files are added first because the automatic run works on the workflow's list. If that run does
// not end the window, control goes on to DoModal and the user gets the window after all. The
// result is the exit code from either way.
int CTrimoraDlg::run() {
    onAddFiles();
    const LaunchMode launch = workflow_.getLaunchMode();
    if (launch == LaunchModeEmailClient || launch == LaunchModeShell) {
        // The run starts by itself before the window shows; the progress window is the first
        // the user sees, and a run that ends the program never shows this one.
        if (const OptimizeResult outcome = optimize(); outcome.endWindow)
            return outcome.exitCode;
    }
    return DoModal();
}

void CTrimoraDlg::onAddFiles() {
    // A single file from the command line wins; the list file is then not read.
    if (!workflow_.getCommandLineFile().empty())
        addFiles({workflow_.getCommandLineFile()}, false);
    else
        readListFile(); // the list file, or the file arguments taken as its lines
}

void CTrimoraDlg::addPath(const std::u16string& path) { addFiles({path}, false); }

// Points the workflow to another list file and then goes the same way as at the start, with the
// same messages and the same handling of folders.
void CTrimoraDlg::addListFile(const std::u16string& listFile) {
    workflow_.setListFile(listFile);
    readListFile();
}

void CTrimoraDlg::readListFile() {
    std::vector<std::u16string> paths;
    try {
        paths = workflow_.readFileList();
    } catch (const Exception& e) {
        // A list that cannot be read adds nothing, and the rows stay as they were.
        showMessageBox(windowHandle(), e.getMessage(), TaskDialogIconError);
        return;
    }
    if (paths.empty())
        return;
    const ExpandedPaths expanded = expandFolders(paths, FolderFilesPlace::AfterTheOtherPaths);
    // Folders that cannot be read are reported, but the files found elsewhere are still added.
    if (!expanded.unreadable.empty())
        showMessageBox(windowHandle(), expanded.unreadable, TaskDialogIconError);
    addFiles(expanded.files, expanded.hasSubfolders);
}

void CTrimoraDlg::addFiles(const std::vector<std::u16string>& paths, bool warnAboutSubfolders) {
    const WaitCursor wait;
    workflow_.addFiles(windowHandle(), paths, warnAboutSubfolders);
    // The rows are made from what the workflow holds afterwards, not from the paths passed in, so
    // the two agree even if it did not take every path.
    refreshList();
}

void CTrimoraDlg::addDroppedFiles(const std::vector<std::u16string>& paths, bool hasSubfolders) {
    addFiles(paths, hasSubfolders);
}

void CTrimoraDlg::refreshList() {
    reportControl().removeAllRecords();
    rebuildRows();
    // One pixel per column is taken off: a viewport of 700 with two columns leaves 698 to share
    // out.
    recalculateColumns(reportControl().rowsView().viewport()->width() - reportControl().columnCount());
    ensureTotalsRow();
    updateCommandStates();
}

void CTrimoraDlg::rebuildRows() {
    const int count = workflow_.fileCount();
    for (int i = 0; i < count; ++i) {
        const auto entry = workflow_.getFile(i);
        if (!entry)
            continue;
        reportControl().appendRecord(
            std::make_unique<CTRMOrigFileRecord>(entry->sourcePath, entry->originalSize, entry->iconSource), i == count - 1);
    }
    // The focus goes to the rows so that the Delete key works right after a change.
    reportControl().rowsView().setFocus();
}

void CTrimoraDlg::ensureTotalsRow() {
    // The footer is made once. The control owns it, and totals_ is only a borrowed pointer, taken
    // before the move. It is not reset when the records are removed, so this relies on
    // removeAllRecords leaving the footer alive.
    if (!totals_) {
        auto footer = std::make_unique<CTRMOrigFileRecordFooter>(u"", 0, &workflow_.getFileIconCache(), reportControl());
        totals_ = footer.get();
        reportControl().addFooterRecord(std::move(footer));
    }
    reportControl().showFooterRows(fileCount() > 0);
}

void CTrimoraDlg::updateCommandStates() {
    const int count = fileCount();
    // With no files the totals keep their old numbers, which do not show because ensureTotalsRow
    // hides the row.
    if (count > 0 && totals_) {
        totals_->setTotals(count, listedOriginalSize(workflow_));
        reportControl().redraw();
    }
    optimize_->setEnabled(count > 0);
    const CTrimoraCommandBarStateController states(*this);
    // The base class is named because the function of the same name in this class would hide its
    // version with two parameters.
    for (int id : {ID_ADD_FILES, ID_ADD_FOLDERS, ID_REMOVE})
        CTRMDialogWithCommandBar::updateCommandStates(id, states);
}

void CTrimoraDlg::recalculateColumns(int width) {
    CTRMReportControl& list = reportControl();
    if (list.columnCount() < 2)
        return;
    // Both positions are taken in window coordinates, so the difference is the distance from the
    // list's left edge to Optimize.
    const int offset = optimize_->mapTo(this, QPoint(0, 0)).x() - list.mapTo(this, QPoint(0, 0)).x();
    const int minimum = std::max(list.fitColumns(1) + textStart() + kSizeColumnSpare, list.fitCaption(1));
    // The size column starts under Optimize if enough room is left, otherwise it takes its minimum
    // and the file column gives way. For a width of 700 and a minimum of 150, an offset of 500
    // gives 500 and 200, while 600 gives 550 and 150. A width of 100 gives 0 and 150, never a
    // negative width.
    if (width - offset >= minimum) {
        list.setColumnWidth(0, offset);
        list.setColumnWidth(1, width - offset);
    } else {
        list.setColumnWidth(0, std::max(width - minimum, 0));
        list.setColumnWidth(1, minimum);
    }
}

void CTrimoraDlg::onCommand(int commandId) {
    switch (commandId) {
    case ID_ADD_FILES:
    case ID_FILE_ADD_FILES:
        onAddFilesCommand();
        break;
    case ID_ADD_FOLDERS:
    case ID_FILE_ADD_FOLDERS:
        onAddFolders();
        break;
    case ID_REMOVE:
        onRemove();
        break;
    case ID_MANAGE_PROFILES:
        onManageProfiles();
        break;
    case ID_PREFERENCES:
        onPreferences();
        break;
    case ID_HELP:
        showHelpTopic(windowHandle(), kHelpTopicDesktopApplication);
        break;
    case ID_APP_ABOUT: {
        CAboutDlg about(this);
        about.DoModal();
        updateCommandStates();
        break;
    }
    case ID_APP_EXIT:
        done(0);
        break;
    case ID_OPEN_SELECTED:
        openSelectedFiles();
        break;
    case ID_OPEN_FILE_LOCATION:
        // The command carries only its id; the path was left here by showContextMenu.
        if (!contextPath_.empty())
            showLocationWithDesktop(windowHandle(), contextPath_);
        break;
    default:
        break;
    }
}

void CTrimoraDlg::onOptimize() {
    if (const OptimizeResult outcome = optimize(); outcome.endWindow)
        done(outcome.exitCode);
}

OptimizeResult CTrimoraDlg::optimize() {
    if (handOver_)
        handOver_->setBusy(true);
    // Clears the busy mark on every way out, an exception included. It runs last, so the mark
    // still stands while waiting files are asked for and the list is emptied.
    const qvutils::ScopeGuard idle([this] {
        if (handOver_)
            handOver_->setBusy(false);
    });
    OptimizeResult outcome = OptimizeCommand(workflow_, context_, *this).run();
    // Files that later starts handed over during the run never go with the window: it stays and
    // lists them, as after Restart. Only the exit codes that give the caller mail to send end it.
    if (outcome.endWindow && handOver_ && handOver_->hasWaiting() &&
        (outcome.exitCode == ExitDone || outcome.exitCode == ExitCancelled))
        outcome.endWindow = false;
    // A command that did not run leaves the list untouched, so the user can correct something and
    // try again.
    if (outcome.ran && !outcome.endWindow)
        emptyList(); // the window stays for the next run
    return outcome;
}

void CTrimoraDlg::emptyList() {
    reportControl().removeAllRecords();
    // Must come before the two updates below, which read the count from the workflow.
    workflow_.clearFiles();
    reportControl().redraw();
    ensureTotalsRow();
    updateCommandStates();
}

void CTrimoraDlg::onAddFilesCommand() {
    const auto dialog = desktopServices().fileDialogs->create(FileDialogKind::Open);
    dialog->setFileTypes(loadString(IDS_ADD_FILES_FILTER));
    dialog->setTitle(loadString(IDS_ADD_FILES_TITLE));
    dialog->setOkButtonLabel(loadString(IDS_ADD_BUTTON));
    dialog->setFolder(defaultDialogFolder());
    dialog->setMultipleSelection(true);
    // A cancelled dialog changes nothing. The choice can hold only files, so no warning about
    // subfolders is asked for.
    if (dialog->show(windowHandle()))
        addFiles(dialog->getPaths(), false);
}

void CTrimoraDlg::onAddFolders() {
    // The wizard is given the workflow itself, so only the rows need to catch up, and only when
    // its result is above zero.
    if (runAddFolderWizard(workflow_, this) > 0)
        refreshList();
}

void CTrimoraDlg::onRemove() {
    const WaitCursor wait;
    CTRMReportControl& list = reportControl();
    const std::vector<ReportRecord*> selected = list.selectedRows();
    std::vector<const ReportRecord*> removed;
    for (ReportRecord* row : selected) {
        // Rows of another kind are passed over. The path is read while the row still exists, and
        // the row itself is removed only after the loop.
        if (const auto* file = dynamic_cast<const CTRMOrigFileRecord*>(row)) {
            workflow_.removeFile(file->path());
            removed.push_back(row);
        }
    }
    // With 5000 rows, 1000 selected are removed one by one, and 1001 rebuild the list. Selecting
    // all of 3 rows rebuilds it too, to nothing. The workflow has already dropped the files, so
    // rebuildRows brings back just the rest. The collected row pointers must not be used after
    // removeAllRecords.
    if (selected.size() > kRemoveOneByOne || static_cast<int>(selected.size()) == list.recordCount()) {
        list.removeAllRecords();
        rebuildRows();
    } else {
        for (const ReportRecord* row : removed)
            list.removeRecord(row);
    }
    list.rowsView().setFocus();
    ensureTotalsRow();
    updateCommandStates();
}

void CTrimoraDlg::openSelectedFiles() {
    for (ReportRecord* row : reportControl().selectedRows())
        if (const auto* file = dynamic_cast<const CTRMOrigFileRecord*>(row); file && !openWithDesktop(windowHandle(), file->path()))
            return; // told once: the next file would meet the same cause
}

void CTrimoraDlg::showContextMenu(const QPoint& position) {
    QTreeView& rows = reportControl().rowsView();
    const QModelIndex index = rows.indexAt(position);
    // The menu belongs to the file column; a click on the size, on empty space or on a row that is
    // no file shows none.
    const auto* file = index.isValid() && index.column() == 0
                           ? dynamic_cast<const CTRMOrigFileRecord*>(reportControl().record(index.row()))
                           : nullptr;
    if (!file)
        return;
    contextPath_ = file->path();
    QMenu menu(this);
    addMenuCommand(menu, tableText(IDS_OPEN_FILE_LOCATION), ID_OPEN_FILE_LOCATION);
    // The position counts from the viewport, not from the view with its header, so it must be
    // mapped from there.
    menu.exec(rows.viewport()->mapToGlobal(position));
}

void CTrimoraDlg::onPreferences() {
    runPreferences(context_.type, context_.provider, this);
    updateCommandStates();
}

void CTrimoraDlg::onManageProfiles() {
    runProfileManager(context_.provider, this);
    // The manager works on the same provider, so the list is filled again to show its profiles as
    // they are now.
    profileCombo_->refill();
}

bool CTrimoraDlg::hasSelection() const { return !reportControl().selectedRows().empty(); }

bool CTrimoraDlg::hasSingleSelection() const { return reportControl().selectedRows().size() == 1; }

int CTrimoraDlg::fileCount() const { return workflow_.fileCount(); }

bool CTrimoraDlg::isOutlookEnhanced() const {
    return workflow_.getSettingsType() == SettingsTypeOutlookEnhancedIntegration;
}

bool CTrimoraDlg::isDesktopLaunch() const { return workflow_.getLaunchMode() == LaunchModeDesktop; }

WindowRect CTrimoraDlg::mainWindowRect() const {
    const QRect frame = frameGeometry();
    // QRect's right and bottom are the last pixels inside, and WindowRect gets the edges just past
    // them: left 100 and width 760 give right() 859, passed on as 860.
    return {frame.left(), frame.top(), frame.right() + 1, frame.bottom() + 1};
}

std::u16string CTrimoraDlg::pickFolder(const std::u16string& startFolder) {
    return askForFolder(*desktopServices().fileDialogs, windowHandle(), startFolder);
}

void CTrimoraDlg::setSaveSelection(int index) { saveList_->setCurrentIndex(index); }

void CTrimoraDlg::setLocationSelection(int entry) { locations_->setCurrentIndex(entry); }

void CTrimoraDlg::clearLocations() { locations_->clearLocations(); }

void CTrimoraDlg::addLocation(const std::u16string& location) {
    locations_->addLocation(location);
}

void CTrimoraDlg::showLocations(bool show) {
    locationLabel_->setVisible(show);
    locations_->setVisible(show);
}

void CTrimoraDlg::setLocationLabel(const std::u16string& label) {
    locationLabel_->setText(QString::fromStdU16String(label));
}

// The cast only serves handleOf, which takes a widget that is not const.
WindowHandle CTrimoraDlg::windowHandle() const { return handleOf(const_cast<CTrimoraDlg*>(this)); }

int CTrimoraDlg::selectedLocation() const {
    // The first two options keep the original and list the recent folders.
    const int option = saveList_->currentIndex();
    // The third option has no location to give, nor has an empty selection, and -1 stands for
    // both.
    return option == 0 || option == 1 ? locations_->currentIndex() : -1;
}

void CTrimoraDlg::reselectSaveOption(bool fromSettings) {
    const int option = saveList_->currentIndex();
    // The range check also covers a call made while saveOptions_ is still empty, such as from an
    // early resize.
    if (option >= 0 && static_cast<std::size_t>(option) < saveOptions_.size())
        saveOptions_[static_cast<std::size_t>(option)]->select(fromSettings);
}

void CTrimoraDlg::clearProfiles() { profiles_->clear(); }

void CTrimoraDlg::addProfile(const std::u16string& name) { profiles_->addItem(QString::fromStdU16String(name)); }

void CTrimoraDlg::selectProfile(int index) { profiles_->setCurrentIndex(index); }

void CTrimoraDlg::enableEdit(bool enable) { edit_->setEnabled(enable); }

// Both parameters go in as the start values and come back changed only after a confirmed edit; on
// false the caller's name and profile are as before.
bool CTrimoraDlg::editProfile(std::u16string& name, std::shared_ptr<ITRMSettingsProfile>& profile) {
    TRMSettingsProfileSheet sheet(this);
    TRMSettingsProfileEditorProxy proxy;
    if (!proxy.edit(&sheet, name, profile, context_.provider))
        return false;
    name = proxy.getName();
    profile = proxy.getProfile();
    return true;
}

void CTrimoraDlg::showStoreError(const std::u16string& message) {
    showMessageBox(windowHandle(), message, TaskDialogIconError);
}

void CTrimoraDlg::close() { done(0); }

bool CTrimoraDlg::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &reportControl().rowsView() && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
        if (hasSelection())
            onRemove();
        updateCommandStates();
        // The key is not swallowed: the view still handles it after the rows are gone.
        return false;
    }
    return CTRMDialogWithCommandBar::eventFilter(watched, event);
}

void CTrimoraDlg::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        event->accept(); // Escape never closes the main window
        return;
    }
    if (event->key() == Qt::Key_F1) {
        showHelpTopic(windowHandle(), kHelpTopicDesktopApplication);
        return;
    }
    CTRMDialogWithCommandBar::keyPressEvent(event);
}

void CTrimoraDlg::resizeEvent(QResizeEvent* event) {
    CTRMDialogWithCommandBar::resizeEvent(event);
    reselectSaveOption(true); // the location texts fit the new width
}

void CTrimoraDlg::dragEnterEvent(QDragEnterEvent* event) {
    const auto paths = draggedPaths(event->mimeData());
    // The pointer leads into the local paths and is good only during the call. A drag without
    // local files is passed on as null, here as in the move and drop handlers, so dropTarget_
    // alone decides the answer.
    answerDrag(*event, dropTarget_.onDragEnter(paths ? &*paths : nullptr));
}

void CTrimoraDlg::dragMoveEvent(QDragMoveEvent* event) {
    const auto paths = draggedPaths(event->mimeData());
    answerDrag(*event, dropTarget_.onDragOver(paths ? &*paths : nullptr));
}

void CTrimoraDlg::dragLeaveEvent(QDragLeaveEvent* event) {
    dropTarget_.onDragLeave();
    event->accept();
}

void CTrimoraDlg::dropEvent(QDropEvent* event) {
    const auto paths = draggedPaths(event->mimeData());
    answerDrag(*event, dropTarget_.onDrop(paths ? &*paths : nullptr));
}
