// Two lines after the file's picture: the name, and under it a status with up to two links (or
// the counts of a totals row). Its caption is the first line.
#pragma once

#include <array>
#include <vector>

#include "lists/items/CTRMReportRecordItemImageAndText.h"

class CTRMReportRecordItemMultilineText : public CTRMReportRecordItemImageAndText {
public:
    CTRMReportRecordItemMultilineText(std::u16string firstLine, std::u16string secondLine, bool boldFirstLine,
                                      std::shared_ptr<FileIconSource> iconSource);

    const std::u16string& caption() const override { return firstLine_; }
    const std::u16string& firstLine() const { return firstLine_; }
    const std::u16string& secondLine() const { return secondLine_; }
    bool boldFirstLine() const { return boldFirstLine_; }
    // Both lines, one under the other (the first alone while the second is empty).
    std::u16string wholeText() const;
    // The links that are shown: those of length 1 or more, cut to the second line, in order.
    std::vector<ReportLink> shownLinks() const;

    void setFirstLine(std::u16string text) { firstLine_ = std::move(text); }
    void setSecondLine(std::u16string text) { secondLine_ = std::move(text); }
    // Link 0 or 1 inside the second line; a link of length 0 is not shown.
    void setLink(int index, ReportLink link) { links_.at(static_cast<std::size_t>(index)) = link; }

private:
    std::u16string firstLine_;
    std::u16string secondLine_;
    bool boldFirstLine_;
    std::array<ReportLink, 2> links_{};
};
