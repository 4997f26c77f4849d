/*
 * Builds the results window and passes what the user does to the presenter, which answers through
 * the IResultsDlgView methods here. Button, menu, double click and key handlers call the
 * presenter; it reads the selection, fills the rows, starts step progress or ends the dialog.
 * Command states are asked for again whenever the selection changes and after commands that come
 * through onCommand or a double click. The constructor only prepares the window: run() must be
 * called for the presenter to initialise before the modal loop starts.
 */
#include "ui/results/ResultsDlgView.h"

#include <algorithm>

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QTreeView>

#include "lists/CommandIds.h"
#include "lists/records/OptFileRecordFactory.h"
#include "services/DialogIds.h"
#include "settings/constants/StringResources.h"
#include "strings/DesktopStringIds.h"
#include "ui/ForeignOwner.h"
#include "ui/TableText.h"
#include "ui/WidgetHandle.h"
#include "ui/stepprogress/ProgressView.h"
#include "workflow/run/IResultsDlgPositioner.h"

namespace {

// The commands whose state follows the selection.
constexpr int kStatefulCommands[] = {ID_SEND_BY_EMAIL, ID_ZIP_AND_EMAIL, ID_ADD_TO_ZIP, ID_OPEN,
                                     ID_OPEN_ORIGINAL, ID_OPEN_OPTIMIZED_LOCATION, ID_OPEN_ORIGINAL_LOCATION,
                                     ID_EXPORT};

// The resource's 417 x 239 dialog units in pixels of the usual dialog font (1.5 a horizontal
// unit, 1.625 a vertical one).
constexpr QSize kInitialSize(626, 388);

} // namespace

// The presenter receives *this while the window is still being built, so its start is left to
// run().
ResultsDlgView::ResultsDlgView(ResultsRun run, IResultsDlgPositioner* positioner, QWidget* parent)
    : CTRMDialogWithCommandBar(parent, false, true), presenter_(*this, std::move(run)),
      restart_(new QPushButton(tableText(IDS_RESTART_BUTTON))), exit_(new QPushButton(tableText(IDS_EXIT_BUTTON))) {
    setWindowTitle(tableText(IDS_RESULTS_TITLE));
    resize(kInitialSize);
    initCommandBars();
    QMenu* file = menuBar()->addMenu(tableText(IDS_MENU_FILE));
    addMenuCommand(*file, tableText(IDS_MENU_EXIT), ID_FILE_EXIT);
    QMenu* help = menuBar()->addMenu(tableText(IDS_MENU_HELP));
    addMenuCommand(*help, tableText(IDS_MENU_HELP_TOPICS), ID_HELP_CONTENTS);
    buildCommandBar();

    CTRMReportControl& list = reportControl();
    // This order fixes the column numbers that recalculateColumns uses: 0 file, 1 original, 2
    // reduction, 3 optimized.
    for (int column : {IDS_COLUMN_FILE, IDS_COLUMN_ORIGINAL, IDS_COLUMN_REDUCTION, IDS_COLUMN_OPTIMIZED})
        list.addColumn(list.columnCount(), loadString(column), 20,
                       column == IDS_COLUMN_REDUCTION   ? ReportAlignCenter
                       : column == IDS_COLUMN_OPTIMIZED ? ReportAlignRight
                                                        : ReportAlignLeft);
    list.installPaintManager();

    // An auto-default button takes Enter when it has the focus; with that off, the key reaches
    // keyPressEvent and means the same everywhere in the window.
    for (QPushButton* button : {restart_, exit_})
        button->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(restart_);
    buttons->addWidget(exit_);
    contentLayout().addLayout(buttons);
    connect(restart_, &QPushButton::clicked, this, [this] { presenter_.onCommand(ID_RESTART); });
    connect(exit_, &QPushButton::clicked, this, [this] { presenter_.onCancel(); });

    QTreeView& rows = list.rowsView();
    connect(rows.selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { refreshCommandStates(); });
    // A click is followed as well, because clicking a row that is already the selection emits no
    // selectionChanged.
    connect(&rows, &QAbstractItemView::clicked, this, [this] { refreshCommandStates(); });
    connect(&rows, &QAbstractItemView::doubleClicked, this, [this] {
        presenter_.onDoubleClick();
        refreshCommandStates();
    });
    // Without a positioner the window keeps kInitialSize.
    if (positioner)
        placeBesideMainWindow(*positioner);
    setListReady(true);
}

void ResultsDlgView::buildCommandBar() {
    addPaddedPopup({{IDS_SEND_BY_EMAIL, ID_SEND_BY_EMAIL}, {IDS_ZIP_AND_EMAIL, ID_ZIP_AND_EMAIL}},
                   IDS_SEND_BY_EMAIL_TOOLTIP);
    addPaddedButton(ID_ADD_TO_ZIP, IDS_ADD_TO_ZIP, IDS_ADD_TO_ZIP_TOOLTIP);
    std::vector<PopupEntry> open{{IDS_OPEN, ID_OPEN}};
    const bool replaced = presenter_.originalsReplaced();
    // With the originals replaced by the optimized files, this popup offers neither the original
    // nor its location.
    if (!replaced)
        open.push_back({IDS_OPEN_ORIGINAL, ID_OPEN_ORIGINAL});
    open.push_back({IDS_OPEN_OPTIMIZED_LOCATION, ID_OPEN_OPTIMIZED_LOCATION});
    if (!replaced)
        open.push_back({IDS_OPEN_ORIGINAL_LOCATION, ID_OPEN_ORIGINAL_LOCATION});
    addPaddedPopup(open, IDS_OPEN_TOOLTIP);
    addPaddedPopup({{IDS_OPEN_ORIGINAL, ID_OPEN_ORIGINAL}, {IDS_OPEN_ORIGINAL_LOCATION, ID_OPEN_ORIGINAL_LOCATION}},
                   IDS_OPEN_ORIGINAL_TOOLTIP);
    addPaddedButton(ID_EXPORT, IDS_EXPORT, IDS_EXPORT_TOOLTIP);
}

void ResultsDlgView::placeBesideMainWindow(IResultsDlgPositioner& positioner) {
    const WindowRect place = positioner.mainWindowRect();
    // An empty or inverted rectangle gives no usable place, so the initial size stays. Otherwise
    // left 100, top 50, right 900, bottom 650 gives an 800 x 600 window at (100, 50).
    if (place.right <= place.left || place.bottom <= place.top)
        return;
    move(place.left, place.top);
    resize(place.right - place.left, place.bottom - place.top);
}

int ResultsDlgView::run() {
    presenter_.onInitDialog();
    return DoModal();
}

WindowHandle ResultsDlgView::handle() const {
    return handleOf(const_cast<ResultsDlgView*>(this));
}

// The records are added before selectAll, which selects only rows that exist by then; the
// resulting selectionChanged also brings the command states up to date. The totals go to the
// footer, so they are not part of the selection.
void ResultsDlgView::fillRows(const FileList& files, const OptFileTotals& totals) {
    CTRMReportControl& list = reportControl();
    for (const auto& entry : files)
        list.appendRecord(makeOptFileRecord(entry, handle()), true);
    list.addFooterRecord(std::make_unique<CTRMOptFileRecordFooter>(totals));
    // Every file starts selected, so a command used at once acts on all of them.
    list.rowsView().selectAll();
    list.rowsView().setFocus();
}

int ResultsDlgView::selectedRowCount() const {
    // The interface method is const but reportControl() is not, hence the cast; the list is only
    // read.
    return static_cast<int>(const_cast<ResultsDlgView*>(this)->reportControl().selectedRows().size());
}

FileList ResultsDlgView::selectedEntries() const {
    return const_cast<ResultsDlgView*>(this)->reportControl().selectedRecords();
}

void ResultsDlgView::refreshCommandStates() {
    // Adapts the presenter to the interface the command bar asks. It lives on the stack for this
    // call only, so no reference to it may be kept.
    struct PresenterStates : ICommandButtonStateController {
        explicit PresenterStates(const ResultsDlg& p) : presenter(p) {}
        bool isEnabled(int commandId) const override { return presenter.isEnabled(commandId); }
        const ResultsDlg& presenter;
    } states(presenter_);
    for (int command : kStatefulCommands)
        updateCommandStates(command, states);
}

void ResultsDlgView::showRestart(bool show) {
    restart_->setVisible(show);
}

// Qt stacks override cursors, so each call with true needs one with false, or the wait cursor
// remains.
void ResultsDlgView::setWaitCursor(bool on) {
    if (on)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

void ResultsDlgView::runStepProgress(StepProgressController& progress) {
    // Blocks until the progress window has closed, with this dialog as its parent.
    runProgressView(progress, this);
}

void ResultsDlgView::end(int result) {
    done(result);
}

void ResultsDlgView::close() {
    presenter_.onCommand(ID_RESTART);
}

void ResultsDlgView::reject() {
    presenter_.onCancel();
}

void ResultsDlgView::closeEvent(QCloseEvent* event) {
    // A close event for a window already hidden is accepted without asking the presenter. The base
    // handler is not called, since QDialog's would call reject() and so run onCancel as well.
    if (isVisible())
        presenter_.onClose();
    event->accept();
}

// Enter closes through the presenter whichever row is current. Esc is left to the base class,
// where QDialog turns it into reject().
void ResultsDlgView::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        presenter_.onClose();
        return;
    case Qt::Key_F1:
        presenter_.onCommand(ID_HELP_RESULTS);
        return;
    default:
        CTRMDialogWithCommandBar::keyPressEvent(event);
    }
}

void ResultsDlgView::recalculateColumns(int availableWidth) {
    CTRMReportControl& list = reportControl();
    // The sizes are as wide as their texts and captions ask, or as the user dragged them; the
    // file column takes the rest, so a wider window shows more of the names and their notes.
    const auto widthOf = [&list](int column, int fitted) { return list.userColumnWidth(column).value_or(fitted); };
    // With a text start of 8, cells of 50 and a caption of 55 this is max(8 + 50 + 5, 55) = 63.
    const int optimizedFit = std::max(textStart() + list.fitColumns(3) + 5, list.fitCaption(3));
    // A dragged width replaces the fitted one even when it is narrower; the minimum of 26 applies
    // to the fitted width only.
    const int reduction = widthOf(2, std::max({list.fitColumns(2) + 10, 26, list.fitCaption(2)}));
    const int optimized = widthOf(3, optimizedFit);
    // The original column is fitted at least as wide as the optimized one's fit, so the two size
    // columns match unless its own text needs more or the user dragged one.
    const int original = widthOf(1, std::max({list.fitColumns(1) + 10, optimizedFit, list.fitCaption(1)}));
    // With 600 available and the others at 63, 60 and 63, the file column gets 414. In a narrow
    // window it stops at its caption or dragged width, and the columns together may then exceed
    // the available width.
    const int file = std::max({availableWidth - original - reduction - optimized, list.userColumnWidth(0).value_or(0),
                               list.fitCaption(0)});
    list.setColumnWidth(0, file);
    list.setColumnWidth(1, original);
    list.setColumnWidth(2, reduction);
    list.setColumnWidth(3, optimized);
}

void ResultsDlgView::onCommand(int commandId) {
    presenter_.onCommand(commandId);
    // A command can change what is possible next without touching the selection, so the states are
    // asked for again. The dialog object must therefore outlive a command that ends it, as it does
    // on runResultsDlg's stack.
    refreshCommandStates();
}

int runResultsDlg(IResultsDlgPositioner* positioner, ResultsRun run, WindowHandle owner) {
    ResultsDlgView dialog(std::move(run), positioner, widgetOf(owner));
    // The owner is attached after construction and before run() shows the window.
    attachToForeignOwner(dialog, owner);
    return dialog.run();
}
