/*
 * Finds a row's cell by index with a bounds check and orders two rows by one column, so rows of
 * unequal length can still be sorted.
 */
#include "lists/ReportRecord.h"

ReportRecordItem* ReportRecord::item(int index) const {
    return index >= 0 && index < itemCount() ? items_[static_cast<std::size_t>(index)].get() : nullptr;
}

int compareRecords(const ReportRecord& a, const ReportRecord& b, int itemIndex) {
    const ReportRecordItem* left = a.item(itemIndex);
    const ReportRecordItem* right = b.item(itemIndex);
    // One missing cell gives -1 or 1, two missing cells give 0.
    if (!left || !right)
        return (left != nullptr) - (right != nullptr);
    return left->compare(*right);
}
