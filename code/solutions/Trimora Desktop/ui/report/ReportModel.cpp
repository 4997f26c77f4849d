/*
 * Holds the records of one list section and answers the view's questions by mapping a model column
 * to a cell through the column's itemIndex. Sorting and sorted insertion share before(), so they
 * agree on the order, and the last valid sort column and direction are kept for later appends.
 * Records are owned through unique_ptr and move between rows without being copied, so a
 * ReportRecord pointer stays good until its row is removed or the model is cleared.
 */
#include "ui/report/ReportModel.h"

#include <algorithm>
#include <numeric>

ReportModel::ReportModel(const std::vector<ReportColumn>& columns) : columns_(columns) {}

int ReportModel::rowCount(const QModelIndex& parent) const {
    // The model is flat: a valid parent is a cell, which has no children.
    return parent.isValid() ? 0 : static_cast<int>(records_.size());
}

int ReportModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

QVariant ReportModel::data(const QModelIndex& index, int role) const {
    const ReportRecordItem* cell = item(index);
    if (!cell)
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return QString::fromStdU16String(cell->caption());
    case Qt::ToolTipRole:
        return cell->tooltip().empty() ? QVariant() : QVariant(QString::fromStdU16String(cell->tooltip()));
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(qtAlignment(alignment(index)));
    default:
        return {};
    }
}

QVariant ReportModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount())
        return {};
    const ReportColumn& column = columns_[static_cast<std::size_t>(section)];
    if (role == Qt::DisplayRole)
        return column.caption;
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(qtAlignment(column.alignment | ReportAlignVCenter));
    if (role == kReportAlignmentRole)
        return column.alignment;
    return {};
}

// Needs a valid sortColumn_. Descending tests order > 0 instead of negating the ascending answer,
// so equal cells are before each other in neither direction, as the standard algorithms require.
bool ReportModel::before(const ReportRecord& a, const ReportRecord& b) const {
    const int itemIndex = columns_[static_cast<std::size_t>(sortColumn_)].itemIndex;
    const int order = compareRecords(a, b, itemIndex);
    return sortOrder_ == Qt::AscendingOrder ? order < 0 : order > 0;
}

void ReportModel::sort(int column, Qt::SortOrder order) {
    // An invalid column also leaves the remembered sort column alone, so append goes on using the
    // earlier one.
    if (column < 0 || column >= columnCount())
        return;
    sortColumn_ = column;
    sortOrder_ = order;
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // Row numbers are sorted in place of the records, which leaves a map from old to new rows. If
    // rows becomes {2, 0, 1}, old row 2 is now first and newRowOf is {1, 2, 0}.
    std::vector<int> rows(records_.size());
    std::iota(rows.begin(), rows.end(), 0);
    std::stable_sort(rows.begin(), rows.end(), [this](int a, int b) {
        return before(*records_[static_cast<std::size_t>(a)], *records_[static_cast<std::size_t>(b)]);
    });
    std::vector<std::unique_ptr<ReportRecord>> sorted;
    std::vector<int> newRowOf(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // Moving leaves null pointers in records_ until the sorted list replaces it, so nothing
        // may compare or read records within this loop.
        sorted.push_back(std::move(records_[static_cast<std::size_t>(rows[i])]));
        newRowOf[static_cast<std::size_t>(rows[i])] = static_cast<int>(i);
    }
    records_ = std::move(sorted);
    // The view's selection and current cell rest on persistent indexes; without this remapping
    // they would stay at their row numbers and point at other records.
    const QModelIndexList from = persistentIndexList();
    QModelIndexList to;
    for (const QModelIndex& index : from)
        to.append(this->index(newRowOf[static_cast<std::size_t>(index.row())], index.column()));
    changePersistentIndexList(from, to);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

int ReportModel::append(std::unique_ptr<ReportRecord> record) {
    auto at = records_.end();
    // upper_bound puts the record after those equal to it, as a stable sort would. It relies on
    // the rows already being in before() order; with no sort column the record goes last.
    if (sortColumn_ >= 0)
        at = std::upper_bound(records_.begin(), records_.end(), record,
                              [this](const auto& a, const auto& b) { return before(*a, *b); });
    const int row = static_cast<int>(at - records_.begin());
    beginInsertRows({}, row, row);
    records_.insert(at, std::move(record));
    endInsertRows();
    return row;
}

void ReportModel::remove(int row) {
    if (row < 0 || row >= rowCount())
        return;
    beginRemoveRows({}, row, row);
    records_.erase(records_.begin() + row);
    endRemoveRows();
}

void ReportModel::clear() {
    beginResetModel();
    records_.clear();
    endResetModel();
}

void ReportModel::resetColumns() {
    beginResetModel();
    // A sort column that is gone must be forgotten, or before() would index past the end of
    // columns_.
    if (sortColumn_ >= columnCount())
        sortColumn_ = -1;
    endResetModel();
}

ReportRecord* ReportModel::record(int row) const {
    return row >= 0 && row < rowCount() ? records_[static_cast<std::size_t>(row)].get() : nullptr;
}

ReportRecordItem* ReportModel::item(const QModelIndex& index) const {
    const ReportRecord* row = index.isValid() ? record(index.row()) : nullptr;
    if (!row || index.column() >= columnCount())
        return nullptr;
    return row->item(columns_[static_cast<std::size_t>(index.column())].itemIndex);
}

int ReportModel::alignment(const QModelIndex& index) const {
    const ReportRecordItem* cell = item(index);
    // ReportAlignColumn marks a cell that leaves its alignment to the column.
    if (cell && cell->alignment() != ReportAlignColumn)
        return cell->alignment();
    return index.column() >= 0 && index.column() < columnCount() ? columns_[static_cast<std::size_t>(index.column())].alignment
                                                                  : 0;
}
