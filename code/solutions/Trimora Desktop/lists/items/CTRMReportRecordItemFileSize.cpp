/*
 * Keeps the number beside its caption because the text rounds: 4 GiB - 1 and 4 GiB + 1 both read
 * "4194304 KB" yet sort apart.
 */
#include "lists/items/CTRMReportRecordItemFileSize.h"

#include "lists/ReportTexts.h"

CTRMReportRecordItemFileSize::CTRMReportRecordItemFileSize(std::uint64_t size)
    : ReportRecordItem(fileSizeText(size, false)), size_(size) {}

int CTRMReportRecordItemFileSize::compare(const ReportRecordItem& other) const {
    if (const auto* sized = dynamic_cast<const CTRMReportRecordItemFileSize*>(&other))
        return (size_ > sized->size_) - (size_ < sized->size_);
    return ReportRecordItem::compare(other);
}
