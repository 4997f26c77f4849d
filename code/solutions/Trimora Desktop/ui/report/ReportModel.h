// The rows of one section of a report control (its body or its totals) as a Qt model: a column
// per ReportColumn, each row a ReportRecord the model owns. Sorting keeps rows with equal cells in
// the order they had; rows appended while sorted go to their sorted place.
#pragma once

#include <memory>
#include <vector>

#include <QAbstractTableModel>

#include "lists/ReportRecord.h"
#include "ui/report/ReportColumn.h"

class ReportModel : public QAbstractTableModel {
public:
    // The columns are the control's and outlive the model.
    explicit ReportModel(const std::vector<ReportColumn>& columns);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    // The cell's caption, tooltip and alignment.
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    // By the cells of the column, as they compare; a column below 0 leaves the order.
    void sort(int column, Qt::SortOrder order) override;

    // Returns the row it was put in.
    int append(std::unique_ptr<ReportRecord> record);
    void remove(int row);
    void clear();
    // The column list changed.
    void resetColumns();

    // Null outside the rows.
    ReportRecord* record(int row) const;
    ReportRecordItem* item(const QModelIndex& index) const;
    // The item's own alignment, else its column's.
    int alignment(const QModelIndex& index) const;
    const std::vector<std::unique_ptr<ReportRecord>>& records() const { return records_; }

private:
    bool before(const ReportRecord& a, const ReportRecord& b) const;

    const std::vector<ReportColumn>& columns_;
    std::vector<std::unique_ptr<ReportRecord>> records_;
    int sortColumn_ = -1;
    Qt::SortOrder sortOrder_ = Qt::AscendingOrder;
};
