// The reduction cell of a results row: a percentage, or a status icon in its place. Sorts by its
// sort value: error rows (-2) before rows that were not reduced (-1) before every percentage.
#pragma once

#include <memory>

#include "lists/ReportRecordItem.h"

class CTRMReportRecordItemReduction : public ReportRecordItem {
public:
    static constexpr int kNoIcon = 0;

    // The percentage as text, sorting by its value.
    explicit CTRMReportRecordItemReduction(double percent);
    // The program's icon of that id, without text (IDI_STATUS_ERROR sorts as -2, any other as -1).
    static std::unique_ptr<CTRMReportRecordItemReduction> withIcon(int iconId);

    int iconId() const { return iconId_; }
    double sortValue() const { return sortValue_; }
    // By sort value against another reduction cell; equal to any other cell.
    int compare(const ReportRecordItem& other) const override;

private:
    CTRMReportRecordItemReduction(int iconId, double sortValue);

    int iconId_ = kNoIcon;
    double sortValue_ = 0.0;
};
