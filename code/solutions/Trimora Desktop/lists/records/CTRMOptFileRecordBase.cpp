/*
 * Builds the four cells of a result row from its file entry. The virtual methods of the outcome's
 * class choose the status, name, icon and last size, while the cells and their order are the same
 * for each outcome.
 */
#include "lists/records/CTRMOptFileRecordBase.h"

#include "lists/items/CTRMReportRecordItemFileSize.h"
#include "lists/items/CTRMReportRecordItemMultilineText.h"
#include "lists/items/CTRMReportRecordItemReduction.h"
#include "platform/os/Text.h"
#include "utils/PathUtils.h"

// Needs a non-null entry and a fully built object: called from this class's constructor, the
// virtual methods would run in their base versions.
void CTRMOptFileRecordBase::addItems(std::shared_ptr<FileIconSource> iconSource) {
    StatusText status = getStatusText();
    auto& name = addItem(std::make_unique<CTRMReportRecordItemMultilineText>(
        os::withReplacementCharacters(qvutils::fileName(showsOutputName() ? entry_->outputPath : entry_->sourcePath)),
        std::move(status.text), false,
        std::move(iconSource)));
    // Moving the text out of the status leaves its link intact, so it can still be read here.
    name.setLink(0, status.link);
    // A narrow column cuts the name and the notes after it; the tooltip reads them whole.
    name.setTooltip(name.wholeText());

    addItem(std::make_unique<CTRMReportRecordItemFileSize>(entry_->originalSize)).setAlignment(ReportAlignRight);
    // A negative id selects the percentage; zero and above select an icon cell.
    const int icon = getReductionIconId();
    if (icon < 0)
        addItem(std::make_unique<CTRMReportRecordItemReduction>(entry_->reduction));
    else
        addItem(CTRMReportRecordItemReduction::withIcon(icon));
    addItem(std::make_unique<CTRMReportRecordItemFileSize>(showsOptimizedSize() ? entry_->optimizedSize
                                                                                : entry_->originalSize))
        .setAlignment(ReportAlignRight);
}
