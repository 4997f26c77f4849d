// A file size cell: shows the size as text and sorts by the size itself.
#pragma once

#include <cstdint>

#include "lists/ReportRecordItem.h"

class CTRMReportRecordItemFileSize : public ReportRecordItem {
public:
    // The caption is the size's text without megabytes (empty for 0).
    explicit CTRMReportRecordItemFileSize(std::uint64_t size);

    std::uint64_t size() const { return size_; }
    // By size against another size cell, else by caption.
    int compare(const ReportRecordItem& other) const override;

private:
    std::uint64_t size_;
};
