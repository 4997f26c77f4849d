/*
 * Holds the two lines and the links of a name cell, and fits the links to the second line only
 * when they are asked for.
 */
#include "lists/items/CTRMReportRecordItemMultilineText.h"

#include <algorithm>

// The base gets an empty caption, as caption() is overridden to return the first line.
CTRMReportRecordItemMultilineText::CTRMReportRecordItemMultilineText(std::u16string firstLine, std::u16string secondLine,
                                                                     bool boldFirstLine,
                                                                     std::shared_ptr<FileIconSource> iconSource)
    : CTRMReportRecordItemImageAndText({}, std::move(iconSource)), firstLine_(std::move(firstLine)),
      secondLine_(std::move(secondLine)), boldFirstLine_(boldFirstLine) {}

std::u16string CTRMReportRecordItemMultilineText::wholeText() const {
    return secondLine_.empty() ? firstLine_ : firstLine_ + u'\n' + secondLine_;
}

std::vector<ReportLink> CTRMReportRecordItemMultilineText::shownLinks() const {
    const int length = static_cast<int>(secondLine_.size());
    std::vector<ReportLink> shown;
    // Works on a copy, so a stored link keeps its range when the second line changes later.
    for (ReportLink link : links_) {
        // Start is clamped first so that the rest of the line cannot be negative: {8, 5} in 10
        // units becomes {8, 2}.
        link.start = std::clamp(link.start, 0, length);
        link.length = std::min(link.length, length - link.start);
        if (link.length > 0)
            shown.push_back(link);
    }
    return shown;
}
