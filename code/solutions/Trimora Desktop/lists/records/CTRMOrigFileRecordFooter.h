// The totals row of the main window's list: "Total files added: n" after the generic file
// picture, and the total size (in megabytes once the list holds more than one file).
#pragma once

#include <cstdint>
#include <string>

#include "lists/IReportControl.h"
#include "lists/records/CTRMHyperlinkRecord.h"

class FileIconCache;
class CTRMReportRecordItemMultilineText;

class CTRMOrigFileRecordFooter : public CTRMHyperlinkRecord {
public:
    // The list must outlive the row.
    CTRMOrigFileRecordFooter(std::u16string text, std::uint64_t totalSize, FileIconCache* iconCache,
                             const IReportControl& control);

    void setFirstLine(std::u16string text);
    void setTotalSize(std::uint64_t size);
    // With files: the count as "Total files added: n" and the size; without: both empty.
    void setTotals(int fileCount, std::uint64_t totalSize);

private:
    const IReportControl& control_;
    CTRMReportRecordItemMultilineText* first_;
};
