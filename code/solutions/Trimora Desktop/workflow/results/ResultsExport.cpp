/*
 * Turns the selected results into CSV text and saves it to a file the user picks. exportResults
 * runs the save dialog first, then has writeResultsCsv build the whole table in memory before one
 * atomic write. Paths, status words and failure messages pass through textCell, while the sizes go
 * in as bare decimals.
 */
#include "workflow/results/ResultsExport.h"

#include <charconv>
#include <sstream>

#include "platform/os/Files.h"
#include "platform/os/Win32Error.h"
#include "services/DesktopServices.h"
#include "settings/constants/StringResources.h"
#include "strings/DesktopStringIds.h"
#include "strings/MessageFormat.h"
#include "taskdialog/TRMMessageBox.h"
#include "utils/CsvWriter.h"
#include "utils/TextConversion.h"

using qvutils::decimalText;

namespace {

constexpr char16_t kProposedName[] = u"trimora-export.csv";

// The parse must use up the whole text: "-12.5" passes, while "-2+3" stops after "-2" and fails.
// from_chars takes no leading plus sign, so "+5" does not count as a number; empty text does not
// either.
bool isNumber(const std::u16string& text) {
    const std::string narrow = qvutils::toUTF8(text);
    double value = 0;
    const auto [end, ec] = std::from_chars(narrow.data(), narrow.data() + narrow.size(), value);
    return ec == std::errc() && end == narrow.data() + narrow.size();
}

// A spreadsheet runs a cell beginning with one of these as a formula; a plain number stays one.
std::u16string textCell(const std::u16string& text) {
    // The empty check has to come first, because front() on an empty string is undefined.
    if (!text.empty() && std::u16string_view(u"=+-@").find(text.front()) != std::u16string_view::npos &&
        !isNumber(text))
        return u"'" + text;
    return text;
}


// Other statuses may carry a statusText too; it is left out and their details cell stays empty.
bool hasDetails(int status) {
    return status == OptimizeStatusFailed || status == OptimizeStatusError;
}

} // namespace

std::u16string resultStatusWord(int status) {
    switch (status) {
    case OptimizeStatusOptimized:
        return loadString(IDS_STATUS_SUCCESS);
    case OptimizeStatusFailed:
    case OptimizeStatusError:
        return loadString(IDS_STATUS_FAILED);
    case OptimizeStatusNotReduced:
        return loadString(IDS_STATUS_NOT_REDUCED);
    case OptimizeStatusCancelled:
        return loadString(IDS_STATUS_CANCELED);
    default:
        return {};
    }
}

void writeResultsCsv(const ResultEntries& selected, std::ostream& out) {
    qvutils::CsvWriter writer(out, {loadString(IDS_EXPORT_ORIGINAL_PATH), loadString(IDS_EXPORT_OPTIMIZED_PATH),
                                    loadString(IDS_EXPORT_ORIGINAL_SIZE), loadString(IDS_EXPORT_OPTIMIZED_SIZE),
                                    loadString(IDS_EXPORT_STATUS), loadString(IDS_EXPORT_DETAILS)});
    for (const auto& entry : selected)
        writer.writeRow({textCell(entry->sourcePath), textCell(entry->outputPath), decimalText(entry->originalSize),
                         decimalText(entry->optimizedSize), textCell(resultStatusWord(entry->status)),
                         hasDetails(entry->status) ? textCell(entry->statusText) : std::u16string()});
}

void exportResults(const ResultEntries& selected, WindowHandle owner, const std::u16string& folder) {
    auto dialog = desktopServices().fileDialogs->create(FileDialogKind::Save);
    dialog->setFolder(folder);
    dialog->setDefaultExtension(u"csv");
    dialog->setFileTypes(loadString(IDS_CSV_FILTER) + u"|*.csv");
    dialog->setFileName(kProposedName);
    // On Cancel nothing has been built or opened yet, so there is nothing to undo.
    if (!dialog->show(owner))
        return;

    std::ostringstream table;
    writeResultsCsv(selected, table);
    // Through a sibling, so a failed write leaves the file that was there as it was.
    const os::Win32Error error = os::writeFileAtomically(dialog->getPath(), std::move(table).str());
    if (error == os::ERROR_SUCCESS_)
        return;
    // A code without a system text still gives a complete message, since the generic wording takes
    // the place of the reason.
    const std::u16string reason = os::systemMessage(error).value_or(loadString(IDS_UNKNOWN_ERROR));
    showMessageBox(owner, formatMessage(loadString(IDS_EXPORT_FAILED), {reason}), TaskDialogIconError);
}
