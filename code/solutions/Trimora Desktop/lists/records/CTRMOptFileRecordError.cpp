/*
 * Supplies the fixed status text and icon of an error row, and opens the report with the entry's
 * details when its link is clicked.
 */
#include "lists/records/CTRMOptFileRecordError.h"

#include "fileicons/ProgramIconIds.h"
#include "settings/constants/StringResources.h"
#include "strings/DesktopStringIds.h"
#include "taskdialog/ErrorTaskDlg.h"
#include "utils/PathUtils.h"

StatusText CTRMOptFileRecordError::getStatusText() const {
    std::u16string text = loadString(IDS_INTERNAL_ERROR_CLICK);
    // The length is taken before the text is moved away, so the link spans the whole line.
    const int length = static_cast<int>(text.size());
    return {std::move(text), {0, length}};
}

int CTRMOptFileRecordError::getReductionIconId() const { return IDI_STATUS_ERROR; }

void CTRMOptFileRecordError::onHyperlinkClick() {
    const auto& file = *entry();
    // Passes on the extension and size, then the source, output and backup paths.
    ReportedFile reported{qvutils::extension(file.sourcePath), file.originalSize,
                          {file.sourcePath, file.outputPath, file.backupPath}};
    ErrorTaskDlg(owner_, file.statusText, std::move(reported)).show();
}
