/*
 * Picks the row class for an entry's status and returns the row with its cells already built.
 */
#include "lists/records/OptFileRecordFactory.h"

#include "lists/records/CTRMOptFileRecordError.h"
#include "lists/records/CTRMOptFileRecordFailedWithReason.h"
#include "lists/records/CTRMOptFileRecordSuccess.h"

std::unique_ptr<CTRMOptFileRecordBase> makeOptFileRecord(std::shared_ptr<FileToOptimize> entry, WindowHandle owner) {
    std::unique_ptr<CTRMOptFileRecordBase> record;
    switch (entry->status) {
    case OptimizeStatusOptimized:
        // The entry is shared, not moved, since its icon source is still needed below.
        record = std::make_unique<CTRMOptFileRecordSuccess>(entry);
        break;
    case OptimizeStatusFailed:
    case OptimizeStatusNotReduced:
    case OptimizeStatusCancelled:
        record = std::make_unique<CTRMOptFileRecordFailedWithReason>(entry);
        break;
    // A status not named above also lands here, so a row is made for each value.
    default:
        record = std::make_unique<CTRMOptFileRecordError>(entry, owner);
        break;
    }
    // Runs once the row is complete, because the cells depend on virtual methods of its class.
    record->addItems(entry->iconSource);
    return record;
}
