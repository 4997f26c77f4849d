/*
 * Builds the save options over one context and one view, and shows the one whose mode is stored.
 * Each option owns its location settings, which differ in the mode they write and compare.
 */
#include "workflow/saveoptions/FileSaveOptions.h"

#include "settings/constants/StringResources.h"
#include "strings/DesktopStringIds.h"
#include "workflow/saveoptions/FileSaveOptionKeepOrig.h"
#include "workflow/saveoptions/FileSaveOptionReplaceOrig.h"
#include "workflow/saveoptions/LocationSettingsKeepOriginal.h"
#include "workflow/saveoptions/LocationSettingsReplaceOriginal.h"

std::vector<std::unique_ptr<IFileSaveOption>> makeFileSaveOptions(const SettingsContext& context,
                                                                  IFileSaveOptionView& view) {
    std::vector<std::unique_ptr<IFileSaveOption>> options;
    // The index given to an option is also its position in the vector, so the two must change
    // together.
    options.push_back(std::make_unique<FileSaveOptionKeepOrig>(0, loadString(IDS_CREATE_COPY_IN), view,
                                                               std::make_unique<LocationSettingsOptCopy>(context)));
    options.push_back(std::make_unique<FileSaveOptionKeepOrig>(
        1, loadString(IDS_CREATE_BACKUP_IN), view, std::make_unique<LocationSettingsBackupAndReplace>(context)));
    options.push_back(std::make_unique<FileSaveOptionReplaceOrig>(
        2, view, std::make_unique<LocationSettingsReplaceOriginal>(context)));
    return options;
}

// The modes are 1, 0 and 2, so at most one option matches and the loop can stop there.
void showStoredSaveOption(const std::vector<std::unique_ptr<IFileSaveOption>>& options) {
    for (const auto& option : options) {
        if (option->isCurrent()) {
            // With true the option marks itself in the save list and does not write its mode.
            option->select(true);
            return;
        }
    }
}
