#include "lists/records/CTRMOptFileRecordSuccess.h"

#include "settings/constants/StringResources.h"
#include "strings/DesktopStringIds.h"
#include "strings/MessageFormat.h"

StatusText CTRMOptFileRecordSuccess::getStatusText() const {
    if (!entry()->embeddedObjectsFlattened)
        return {loadString(IDS_SUCCESS_FILE_SAVED), {}};
    return {formatMessage(loadString(IDS_SUCCESS_FILE_SAVED_WITH), {loadString(IDS_EMBEDDED_OBJECTS_FLATTENED)}), {}};
}
