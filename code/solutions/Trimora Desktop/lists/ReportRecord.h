// One row of a list: its cells in column order. The views show item i of a row in the column
// made for item i. Owned by the report control once added.
#pragma once

#include <memory>
#include <vector>

#include "lists/ReportRecordItem.h"

class ReportRecord {
public:
    ReportRecord() = default;
    virtual ~ReportRecord() = default;
    ReportRecord(const ReportRecord&) = delete;
    ReportRecord& operator=(const ReportRecord&) = delete;

    int itemCount() const { return static_cast<int>(items_.size()); }
    // Null outside the row's cells.
    ReportRecordItem* item(int index) const;

protected:
    template <typename Item>
    Item& addItem(std::unique_ptr<Item> item) {
        Item& added = *item;
        items_.push_back(std::move(item));
        return added;
    }

private:
    std::vector<std::unique_ptr<ReportRecordItem>> items_;
};

// How two rows sort by their cells at the index: as the cells compare, a missing cell first.
int compareRecords(const ReportRecord& a, const ReportRecord& b, int itemIndex);
