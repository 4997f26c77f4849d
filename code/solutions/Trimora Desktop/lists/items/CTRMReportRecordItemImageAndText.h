// A text cell with the picture of a file left of its text (the views draw both).
#pragma once

#include <memory>

#include "fileicons/FileIconSource.h"
#include "lists/ReportRecordItem.h"

class CTRMReportRecordItemImageAndText : public ReportRecordItem {
public:
    // A null source draws no picture; the text begins where it would after one.
    CTRMReportRecordItemImageAndText(std::u16string caption, std::shared_ptr<FileIconSource> iconSource)
        : ReportRecordItem(std::move(caption)), iconSource_(std::move(iconSource)) {}

    const std::shared_ptr<FileIconSource>& iconSource() const { return iconSource_; }

private:
    std::shared_ptr<FileIconSource> iconSource_;
};
