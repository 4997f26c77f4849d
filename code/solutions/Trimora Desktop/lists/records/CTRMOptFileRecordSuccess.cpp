#include "lists/records/CTRMOptFileRecordSuccess.h"

#include "settings/constants/StringResources.h"
#include "strings/DesktopStringIds.h"
#include "strings/MessageFormat.h"

StatusText CTRMOptFileRecordSuccess::getStatusText() const {
    std::u16string notes;
    if (entry()->embeddedObjectsFlattened)
        notes = loadString(IDS_EMBEDDED_OBJECTS_FLATTENED);
    if (entry()->picturesOverMetadataLimit)
        notes += (notes.empty() ? u"" : u"; ") + loadString(IDS_PICTURES_OVER_METADATA_LIMIT);
    if (notes.empty())
        return {loadString(IDS_SUCCESS_FILE_SAVED), {}};
    return {formatMessage(loadString(IDS_SUCCESS_FILE_SAVED_WITH), {notes}), {}};
}
