/*
 * Builds the two cells of a file in the main window's list, the name and the size.
 */
#include "lists/records/CTRMOrigFileRecord.h"

#include "lists/items/CTRMReportRecordItemFileSize.h"
#include "lists/items/CTRMReportRecordSingleLineText.h"
#include "platform/os/Text.h"
#include "utils/PathUtils.h"

CTRMOrigFileRecord::CTRMOrigFileRecord(std::u16string path, std::uint64_t size, std::shared_ptr<FileIconSource> iconSource)
    : path_(std::move(path)), size_(size) {
    // Reads the member path_, because the parameter was moved from in the initialiser list.
    auto& name = addItem(std::make_unique<CTRMReportRecordSingleLineText>(os::withReplacementCharacters(qvutils::fileName(path_)),
                                                                          std::move(iconSource)));
    // Only the shown texts get replacement characters; path_ keeps its units unchanged, so it
    // still names the file.
    name.setTooltip(os::withReplacementCharacters(path_));
    name.setAlignment(ReportAlignVCenter);
    addItem(std::make_unique<CTRMReportRecordItemFileSize>(size_)).setAlignment(ReportAlignRight | ReportAlignVCenter);
}
