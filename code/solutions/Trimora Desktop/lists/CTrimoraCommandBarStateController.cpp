/*
 * Maps a command id to a condition on the borrowed state, which is asked anew at each call, so the
 * answer follows the selection and file count.
 */
#include "lists/CTrimoraCommandBarStateController.h"

#include "lists/CommandIds.h"
#include "workflow/filelist/FileList.h"

bool CTrimoraCommandBarStateController::isEnabled(int commandId) const {
    switch (commandId) {
    case ID_ADD_FILES:
    case ID_ADD_FOLDERS:
        return state_.fileCount() < static_cast<int>(kMaxFiles);
    case ID_REMOVE:
    case ID_ADD_TO_ZIP:
        return state_.hasSelection();
    case ID_SEND_BY_EMAIL:
        return state_.hasSelection() && !state_.isOutlookEnhanced();
    case ID_OPEN_ORIGINAL:
        return state_.hasSingleSelection() && !state_.selectionAllOptimized() && !state_.isOutlookEnhanced();
    case ID_OPEN:
        // The counterpart of ID_OPEN_ORIGINAL: for one selected row, at most one of the two is
        // enabled.
        return state_.hasSingleSelection() && state_.selectionAllOptimized() && !state_.isOutlookEnhanced();
    default:
        return true;
    }
}
