/*
 * Fills the totals row straight from the given counts and sums, without a file entry. Its cells
 * stand in the same column order as those of the file rows: name, original size, reduction, new
 * size.
 */
#include "lists/records/CTRMOptFileRecordFooter.h"

#include "lists/ReportTexts.h"
#include "lists/items/CTRMReportRecordItemMultilineText.h"
#include "settings/constants/StringResources.h"
#include "strings/DesktopStringIds.h"
#include "strings/MessageFormat.h"
#include "utils/TextConversion.h"

namespace {

// Savings below a tenth of a percent (as the single-precision 0.1) read "--".
std::u16string overallReductionText(double percent) {
    // Widened to double, 0.1f is slightly more than 0.1, so 0.1 itself reads "--" and 0.10000001
    // reads "<1%".
    return percent < static_cast<double>(0.1f) ? u"--" : reductionText(percent);
}

} // namespace

// The entry is null, so addItems, which reads the entry, must not be called on this row.
CTRMOptFileRecordFooter::CTRMOptFileRecordFooter(const OptFileTotals& totals) : CTRMOptFileRecordBase(nullptr) {
    addItem(std::make_unique<CTRMReportRecordItemMultilineText>(
        formatMessage(loadString(IDS_TOTAL_FILES), {qvutils::decimalText(totals.fileCount)}),
        formatMessage(loadString(IDS_RESULT_COUNTS),
                      {qvutils::decimalText(totals.successCount), qvutils::decimalText(totals.warningCount), qvutils::decimalText(totals.errorCount)}),
        true, std::make_shared<FileIconSource>(u"", totals.iconCache)));
    // One file keeps the units of its own row, which has no megabytes.
    const bool megabytes = totals.fileCount > 1;
    // sizeText and not fileSizeText, so that a total of zero reads "0 bytes" and not an empty
    // cell.
    addItem(std::make_unique<ReportRecordItem>(sizeText(totals.originalTotal, megabytes))).setAlignment(ReportAlignRight);
    addItem(std::make_unique<ReportRecordItem>(overallReductionText(totals.reduction))).setAlignment(ReportAlignCenter);
    addItem(std::make_unique<ReportRecordItem>(sizeText(totals.optimizedTotal, megabytes))).setAlignment(ReportAlignRight);
}
