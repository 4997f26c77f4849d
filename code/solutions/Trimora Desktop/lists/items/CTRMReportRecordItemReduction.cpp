/*
 * Builds a reduction cell either from a percentage or from an icon, and gives both a number to
 * sort by, so that mixed rows share one order.
 */
#include "lists/items/CTRMReportRecordItemReduction.h"

#include "fileicons/ProgramIconIds.h"
#include "lists/ReportTexts.h"

CTRMReportRecordItemReduction::CTRMReportRecordItemReduction(double percent)
    : ReportRecordItem(reductionText(percent)), sortValue_(percent) {
    setAlignment(ReportAlignCenter);
}

// The caption stays empty, which leaves the icon alone in the cell.
CTRMReportRecordItemReduction::CTRMReportRecordItemReduction(int iconId, double sortValue)
    : iconId_(iconId), sortValue_(sortValue) {
    setAlignment(ReportAlignCenter);
}

std::unique_ptr<CTRMReportRecordItemReduction> CTRMReportRecordItemReduction::withIcon(int iconId) {
    // Uses new because the constructor is private and std::make_unique could not call it.
    return std::unique_ptr<CTRMReportRecordItemReduction>(
        new CTRMReportRecordItemReduction(iconId, iconId == IDI_STATUS_ERROR ? -2.0 : -1.0));
}

int CTRMReportRecordItemReduction::compare(const ReportRecordItem& other) const {
    const auto* reduction = dynamic_cast<const CTRMReportRecordItemReduction*>(&other);
    // A cell of another kind has no sort value to compare with, so the two count as equal.
    if (!reduction)
        return 0;
    return (sortValue_ > reduction->sortValue_) - (sortValue_ < reduction->sortValue_);
}
