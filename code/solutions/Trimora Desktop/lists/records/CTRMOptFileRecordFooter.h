// The totals row of the results list: "Total files: n" over the success, warning and error
// counts, the original total, the overall reduction ("--" below 0.1 %) and the new total.
#pragma once

#include <cstdint>

#include "lists/records/CTRMOptFileRecordBase.h"

class FileIconCache;

struct OptFileTotals {
    int fileCount = 0;
    std::uint64_t originalTotal = 0;
    std::uint64_t optimizedTotal = 0;
    int successCount = 0;
    int warningCount = 0;
    int errorCount = 0;
    FileIconCache* iconCache = nullptr;
    double reduction = 0.0; // percent
};

class CTRMOptFileRecordFooter : public CTRMOptFileRecordBase {
public:
    explicit CTRMOptFileRecordFooter(const OptFileTotals& totals);
};
