// The save list of the main window: its three options in list order, each over the location
// settings of its output mode.
#pragma once

#include <memory>
#include <vector>

#include "settings/object/SettingsContext.h"
#include "workflow/saveoptions/IFileSaveOption.h"
#include "workflow/saveoptions/IFileSaveOptionView.h"

// Index 0 an optimised copy (mode 1), 1 back up and replace (mode 0), 2 replace (mode 2); the
// list's texts are IDS_SAVE_OPTIMIZED_COPY, IDS_SAVE_BACKUP_REPLACE and IDS_SAVE_REPLACE. The
// view is borrowed and must outlive the options.
std::vector<std::unique_ptr<IFileSaveOption>> makeFileSaveOptions(const SettingsContext& context,
                                                                  IFileSaveOptionView& view);
// Shows the option the settings hold, with its locations (none when they hold no known mode): as
// the window opens, and after each choice, since a choice that could not be saved is not the one
// a run uses.
void showStoredSaveOption(const std::vector<std::unique_ptr<IFileSaveOption>>& options);
