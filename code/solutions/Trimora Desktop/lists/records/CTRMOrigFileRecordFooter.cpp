/*
 * Keeps the totals row of the main list up to date in place: the cells are made once, and the
 * setters then rewrite their captions. The unit of the size comes from the list's own record
 * count, not from the count passed in.
 */
#include "lists/records/CTRMOrigFileRecordFooter.h"

#include "lists/ReportTexts.h"
#include "lists/items/CTRMReportRecordItemMultilineText.h"
#include "settings/constants/StringResources.h"
#include "strings/DesktopStringIds.h"
#include "strings/MessageFormat.h"
#include "utils/TextConversion.h"

// first_ points at a cell the row owns; it stays valid because the row stores pointers to its
// cells and has no way to remove one.
CTRMOrigFileRecordFooter::CTRMOrigFileRecordFooter(std::u16string text, std::uint64_t totalSize,
                                                   FileIconCache* iconCache, const IReportControl& control)
    : control_(control),
      first_(&addItem(std::make_unique<CTRMReportRecordItemMultilineText>(
          std::move(text), u"", true, std::make_shared<FileIconSource>(u"", iconCache)))) {
    // The size cell must be added before setTotalSize, which writes to item 1.
    addItem(std::make_unique<ReportRecordItem>()).setAlignment(ReportAlignRight);
    setTotalSize(totalSize);
}

void CTRMOrigFileRecordFooter::setFirstLine(std::u16string text) { first_->setFirstLine(std::move(text)); }

void CTRMOrigFileRecordFooter::setTotalSize(std::uint64_t size) {
    // The record count is read at the time of the call, so the list must be up to date first; a
    // later change of the list does not alter the text.
    item(1)->setCaption(fileSizeText(size, control_.recordCount() > 1));
}

void CTRMOrigFileRecordFooter::setTotals(int fileCount, std::uint64_t totalSize) {
    // Without files the size passed in is ignored.
    if (fileCount == 0) {
        setFirstLine(u"");
        item(1)->setCaption(u"");
        return;
    }
    setFirstLine(formatMessage(loadString(IDS_TOTAL_FILES_ADDED), {qvutils::decimalText(fileCount)}));
    first_->setSecondLine(u"");
    first_->setLink(0, {});
    setTotalSize(totalSize);
}
