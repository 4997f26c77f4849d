/*
 * Stacks two tree views, the rows above the totals, on two models that share one list of columns,
 * with one paint manager for both. The rows' header leads: its section widths and the horizontal
 * scrolling are passed on to the totals. Appended or removed rows, added totals, a drag and a
 * changed scroll range end in updateSections, which works out the header, the totals' height, the
 * margins and the background anew from the current state, so callers need not say what changed.
 */
#include "ui/report/CTRMReportControl.h"

#include <algorithm>

#include <QApplication>
#include <QLayout>
#include <QPainter>
#include <QScrollBar>
#include <QVBoxLayout>

#include "fileicons/FileIconCache.h"
#include "lists/ReportColors.h"
#include "lists/items/CTRMReportRecordItemImageAndText.h"
#include "lists/records/CTRMHyperlinkRecord.h"
#include "lists/records/CTRMOptFileRecordBase.h"
#include "ui/report/CTRMCustomReportPaintManager.h"
#include "ui/report/ReportHeaderView.h"
#include "ui/report/ReportRowsView.h"

namespace {
constexpr int kDefaultTextStart = 5;
constexpr int kLineUnderRowsWidth = 2;
} // namespace

CTRMReportControl::CTRMReportControl(QWidget* parent)
    : QWidget(parent), paintManager_(std::make_unique<CTRMCustomReportPaintManager>(*this)), rowsModel_(columns_),
      totalsModel_(columns_), rows_(new ReportRowsView(*this, false)), totals_(new ReportRowsView(*this, true)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The rows take all spare height; the totals get a fixed one from updateSections.
    layout->addWidget(rows_, 1);
    layout->addWidget(totals_);
    auto* header = new ReportHeaderView(*this);
    rows_->setHeader(header);
    rows_->setModel(&rowsModel_);
    totals_->setModel(&totalsModel_);
    totals_->hide();
    setFocusProxy(rows_);

    // The totals keep the rows' column widths and horizontal scrolling.
    connect(header, &QHeaderView::sectionResized, totals_, [this, header](int column, int, int width) {
        totals_->setColumnWidth(column, width);
        // Widths set by the program arrive here too, so only a resize by the user is remembered
        // for userColumnWidth.
        if (header->resizingByUser())
            userWidths_[column] = width;
    });
    connect(rows_->horizontalScrollBar(), &QScrollBar::valueChanged, totals_->horizontalScrollBar(), &QScrollBar::setValue);
    // A changed range can mean that the scroll bar comes or goes, which changes the right margin
    // of the totals.
    connect(rows_->verticalScrollBar(), &QScrollBar::rangeChanged, this, [this] { updateSections(); });
    for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        connect(&rowsModel_, signal, this, [this] { updateSections(); });
    connect(&rowsModel_, &QAbstractItemModel::modelReset, this, [this] { updateSections(); });
    updateSections();
}

// Left to the QWidget base, the child views would be deleted only after the members, and so
// outlive what they use.
CTRMReportControl::~CTRMReportControl() {
    // The views go before the models and the paint manager they use.
    delete rows_;
    delete totals_;
}

int CTRMReportControl::textStart() const { return positioner_ ? positioner_->textStart() : kDefaultTextStart; }

void CTRMReportControl::setDropPicture(QImage picture) {
    dropPicture_ = std::move(picture);
    rows_->viewport()->update();
}

void CTRMReportControl::installPaintManager() {
    for (ReportRowsView* view : {rows_, totals_}) {
        view->setItemDelegate(paintManager_.get());
        // Qt's own selection stays invisible; the rows view draws the program's.
        QPalette palette = view->palette();
        for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
            palette.setColor(group, QPalette::Highlight, Qt::transparent);
            palette.setColor(group, QPalette::HighlightedText, palette.color(group, QPalette::Text));
        }
        view->setPalette(palette);
    }
    // Enabling sorting sorts at once by the header's indicator, so the indicator is first set to
    // no column; otherwise the list would start out sorted by a column nobody clicked.
    rows_->header()->setSortIndicator(-1, Qt::AscendingOrder);
    rows_->setSortingEnabled(true);
    showFooterRows(true);
}

void CTRMReportControl::addColumn(int itemIndex, const std::u16string& caption, int width, int alignment) {
    columns_.push_back({itemIndex, QString::fromStdU16String(caption), alignment});
    rowsModel_.resetColumns();
    totalsModel_.resetColumns();
    const int column = columnCount() - 1;
    // The width is set while the column still shows: the header remembers it on hiding and brings
    // it back when appendRecord shows the column.
    setColumnWidth(column, width);
    rows_->setColumnHidden(column, true);
}

void CTRMReportControl::setColumnWidth(int column, int width) { rows_->setColumnWidth(column, width); }

int CTRMReportControl::columnWidth(int column) const { return rows_->columnWidth(column); }

std::optional<int> CTRMReportControl::userColumnWidth(int column) const {
    const auto found = userWidths_.find(column);
    return found == userWidths_.end() ? std::nullopt : std::optional<int>(found->second);
}

// Measures captions only and adds no margins. With 55 pixels for the widest row and 60 for a bold
// total the result is 60; a record without this cell counts for nothing.
int CTRMReportControl::fitColumns(int column) const {
    if (column < 0 || column >= columnCount())
        return 0;
    const int itemIndex = columns_[static_cast<std::size_t>(column)].itemIndex;
    auto widest = [itemIndex](const ReportModel& model, const QFont& font) {
        const QFontMetrics metrics(font);
        int width = 0;
        for (const auto& record : model.records()) {
            if (const ReportRecordItem* item = record->item(itemIndex))
                width = std::max(width, metrics.horizontalAdvance(QString::fromStdU16String(item->caption())));
        }
        return width;
    };
    QFont bold = totals_->font();
    bold.setBold(true);
    return std::max(widest(rowsModel_, rows_->font()), widest(totalsModel_, bold));
}

int CTRMReportControl::fitCaption(int column) const {
    if (column < 0 || column >= columnCount())
        return 0;
    const ReportColumn& shown = columns_[static_cast<std::size_t>(column)];
    const int caption = rows_->header()->fontMetrics().horizontalAdvance(shown.caption);
    // What the header keeps of a section beside its caption, measured on a section of any width.
    const QRect section(0, 0, caption + 1000, 1);
    // The margins are what alignedTextRect takes off the section. For a caption of 80 the section
    // is 1080 wide; if 1068 remain for text, the margins are 12 and the result is 80 + 12 + 1 =
    // 93.
    const int margins = section.width() - alignedTextRect(section, shown.alignment, column, columnCount(), textStart()).width();
    // One pixel more: the header elides a caption exactly as wide as its room, as its font measures
    // the caption whole (Italian "Ottimizzato" lost its end).
    return caption + margins + 1;
}

void CTRMReportControl::appendRecord(std::unique_ptr<ReportRecord> record, bool select) {
    // Comes before the append, which moves the record away and leaves the pointer empty.
    listenForPictures(*record);
    // The columns show before the row is laid out: the view measures its rows by their shown
    // cells, and rows measured with every column hidden keep a height of nothing.
    for (int column = 0; column < columnCount(); ++column)
        rows_->setColumnHidden(column, false);
    const int row = rowsModel_.append(std::move(record));
    if (select) {
        const QModelIndex index = rowsModel_.index(row, 0);
        // Rows widens the selection from column 0 to the whole row; selectedRows relies on this,
        // as Qt counts a row as selected only when all its columns are.
        rows_->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        rows_->scrollTo(index);
    }
}

void CTRMReportControl::removeRecord(const ReportRecord* record) {
    const auto& records = rowsModel_.records();
    // The record is found by its address among the rows alone; one that is not there, such as a
    // totals record, changes nothing.
    const auto found = std::find_if(records.begin(), records.end(), [record](const auto& r) { return r.get() == record; });
    if (found != records.end())
        rowsModel_.remove(static_cast<int>(found - records.begin()));
}

void CTRMReportControl::removeAllRecords() { rowsModel_.clear(); }

int CTRMReportControl::recordCount() const { return rowsModel_.rowCount(); }

ReportRecord* CTRMReportControl::record(int row) const { return rowsModel_.record(row); }

void CTRMReportControl::addFooterRecord(std::unique_ptr<ReportRecord> record) {
    listenForPictures(*record);
    totalsModel_.append(std::move(record));
    updateSections();
}

void CTRMReportControl::showFooterRows(bool show) {
    footerShown_ = show;
    updateSections();
}

void CTRMReportControl::redraw() {
    rows_->viewport()->update();
    totals_->viewport()->update();
}

std::vector<ReportRecord*> CTRMReportControl::selectedRows() const {
    std::vector<ReportRecord*> selected;
    for (const QModelIndex& index : rows_->selectionModel()->selectedRows())
        selected.push_back(rowsModel_.record(index.row()));
    return selected;
}

std::vector<std::shared_ptr<FileToOptimize>> CTRMReportControl::selectedRecords() const {
    std::vector<std::shared_ptr<FileToOptimize>> entries;
    for (ReportRecord* record : selectedRows()) {
        // Rows of another type, and result rows whose entry is null, are left out, so the list can
        // be shorter than the selection.
        const auto* result = dynamic_cast<const CTRMOptFileRecordBase*>(record);
        if (result && result->entry())
            entries.push_back(result->entry());
    }
    return entries;
}

void CTRMReportControl::dragEntered(bool accepted) {
    // The paint manager must know of the drag first, as updateSections asks it for the background
    // colour.
    paintManager_->dragEntered(accepted);
    updateSections();
    redraw();
}

void CTRMReportControl::dragEnded() {
    // Without an accepted drag the colours are already the usual ones, so there is nothing to
    // restore.
    if (!paintManager_->dragOver())
        return;
    paintManager_->dragEnded();
    updateSections();
    redraw();
}

QTreeView& CTRMReportControl::rowsView() const { return *rows_; }

QTreeView& CTRMReportControl::footerView() const { return *totals_; }

const ReportModel& CTRMReportControl::modelOf(const QModelIndex& index) const {
    // Whatever does not belong to the totals, even an invalid index, is answered with the rows'
    // model.
    return index.model() == &totalsModel_ ? totalsModel_ : rowsModel_;
}

bool CTRMReportControl::isTotalsIndex(const QModelIndex& index) const { return index.model() == &totalsModel_; }

bool CTRMReportControl::hasFocusWithin() const {
    const QWidget* focus = QApplication::focusWidget();
    // The control hands its focus to the rows view, so the focused widget is normally a child, not
    // the control itself.
    return focus && (focus == this || isAncestorOf(focus));
}

void CTRMReportControl::clickLink(const QModelIndex& index) {
    if (auto* record = dynamic_cast<CTRMHyperlinkRecord*>(modelOf(index).record(index.row())))
        record->onHyperlinkClick();
}

void CTRMReportControl::listenForPictures(const ReportRecord& record) {
    for (int index = 0; index < record.itemCount(); ++index) {
        const auto* pictured = dynamic_cast<const CTRMReportRecordItemImageAndText*>(record.item(index));
        FileIconCache* cache = pictured && pictured->iconSource() ? pictured->iconSource()->cache() : nullptr;
        // Many records can share one cache; the map keeps one listener for each, so an arriving
        // picture causes one redraw and not one per record.
        if (cache && !pictureListeners_.contains(cache))
            pictureListeners_.emplace(cache, cache->onPictureArrived([this] { redraw(); }));
    }
}

void CTRMReportControl::updateSections() {
    const bool hasRows = recordCount() > 0;
    rows_->setHeaderHidden(!hasRows);
    const int totals = footerShown_ ? totalsModel_.rowCount() : 0;
    // Two totals rows of the least height, 42, give 84; hidden or absent totals give 0.
    const int totalsHeight = totals * CTRMCustomReportPaintManager::rowHeight(totals_->font());
    // The new height can change the scroll range and so call this method again from within; the
    // inner call finds height and visibility already in place and does not lay out a second time.
    if (totalsHeight != totals_->height() || totals_->isHidden() != (totals == 0)) {
        totals_->setVisible(totals > 0);
        totals_->setFixedHeight(totalsHeight);
        // The current row stays in view when the totals take room from the rows: the rows get
        // their new height first.
        layout()->activate();
        if (rows_->currentIndex().isValid())
            rows_->scrollTo(rows_->currentIndex());
    }
    const QScrollBar* bar = rows_->verticalScrollBar();
    // The totals give up the width of the rows' scroll bar, so that both views have equal room for
    // their columns and scroll alike.
    totals_->setRightMargin(bar->maximum() > bar->minimum() ? bar->sizeHint().width() : 0);
    // Keeps the bottom strip free of the views, which would otherwise cover the line that
    // paintEvent draws there.
    setContentsMargins(0, 0, 0, hasRows ? kLineUnderRowsWidth : 0);
    for (ReportRowsView* view : {rows_, totals_}) {
        QPalette palette = view->viewport()->palette();
        // The colour is worked out from the view's palette but set on the viewport only, so the
        // usual background is still known when the drag ends.
        palette.setColor(QPalette::Base, paintManager_->backgroundColour(view->palette()));
        view->viewport()->setPalette(palette);
    }
    update();
}

void CTRMReportControl::paintEvent(QPaintEvent*) {
    if (recordCount() == 0)
        return;
    QPainter painter(this);
    // In a control 300 pixels high the line fills the pixel rows 298 and 299, just the margin
    // reserved by updateSections.
    painter.fillRect(QRect(0, height() - kLineUnderRowsWidth, width(), kLineUnderRowsWidth), toQColor(kLineUnderRows));
}
