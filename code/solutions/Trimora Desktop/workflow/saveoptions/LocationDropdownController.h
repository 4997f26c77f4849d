// The output-location list of the profile chooser: "Same folder as original", the recent
// folders and "Choose folder...". Every choice goes into the chooser's settings object in memory
// ("Single folder", "Batch directory", the recent folders); the chooser saves it after OK.
#pragma once

#include "settings/object/PPSettings.h"
#include "workflow/saveoptions/IDirectoryChooserView.h"
#include "workflow/saveoptions/ILocationDropdownView.h"

class LocationDropdownController {
public:
    // None of the three is owned; all must outlive the controller.
    LocationDropdownController(PPSettings& settings, ILocationDropdownView& view, IDirectoryChooserView& chooser);

    // Lists the entries again; the entry that shows the settings' place.
    int fillList();
    // Fills the list with the settings' folder listed and selected.
    void refresh();
    // The user selected an entry of the list (the last one picks a folder).
    void onBrowseSelected(int entry);
    // True when the chosen place can be used. A folder that is gone keeps the chooser open; the
    // user may have it taken off the list.
    bool validateFolder();

private:
    // The entry of the settings' folder, listed at the front when it was not yet.
    int listedFolderEntry();

    PPSettings& settings_;
    ILocationDropdownView& view_;
    IDirectoryChooserView& chooser_;
};
