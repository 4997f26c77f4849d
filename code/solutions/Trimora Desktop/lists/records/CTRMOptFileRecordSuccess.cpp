/*
 * Composes the status line of a saved file from the flags of its entry, with the notes in brackets
 * when there are some.
 */
#include "lists/records/CTRMOptFileRecordSuccess.h"

#include "settings/constants/StringResources.h"
#include "strings/DesktopStringIds.h"
#include "strings/MessageFormat.h"

StatusText CTRMOptFileRecordSuccess::getStatusText() const {
    std::u16string notes;
    // Puts "; " before each note except the first, so one note stands without a separator.
    const auto note = [&notes](bool applies, int stringId) {
        if (applies)
            notes += (notes.empty() ? u"" : u"; ") + loadString(stringId);
    };
    // The order of these calls is the order of the notes in the line.
    note(entry()->embeddedObjectsFlattened, IDS_EMBEDDED_OBJECTS_FLATTENED);
    note(entry()->picturesOverMetadataLimit, IDS_PICTURES_OVER_METADATA_LIMIT);
    note(entry()->accessNarrowed.namedEntries, IDS_ACCESS_LIST_NOT_KEPT);
    note(entry()->accessNarrowed.ownerGroupOrOthers, IDS_ACCESS_NARROWED);
    if (notes.empty())
        return {loadString(IDS_SUCCESS_FILE_SAVED), {}};
    return {formatMessage(loadString(IDS_SUCCESS_FILE_SAVED_WITH), {notes}), {}};
}
