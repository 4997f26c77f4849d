/*
 * Turns choices in the location list into settings writes, then shows the place the settings
 * report. No folder list is kept between calls: each path gets one from readLocations(). Entry 0
 * is the original's folder, 1 to n are the recent folders and n + 1 opens the picker, so
 * showLocations() must add them in the order that locationSelected() decodes.
 */
#include "workflow/saveoptions/FileSaveOptionKeepOrig.h"

#include "platform/os/Files.h"
#include "settings/constants/StringResources.h"
#include "strings/DesktopStringIds.h"

FileSaveOptionKeepOrig::FileSaveOptionKeepOrig(int index, std::u16string label, IFileSaveOptionView& view,
                                               std::unique_ptr<ILocationSettings> locationSettings)
    : view_(view), locationSettings_(std::move(locationSettings)), index_(index), label_(std::move(label)) {}

void FileSaveOptionKeepOrig::select(bool fromSettings) {
    if (fromSettings)
        view_.setSaveSelection(index_);
    else
        locationSettings_->apply();
    showLocations();
}

bool FileSaveOptionKeepOrig::isCurrent() const {
    return locationSettings_->isCurrent();
}

// With two recent folders, entries 0 to 2 are places and 3 opens the picker.
void FileSaveOptionKeepOrig::locationSelected(int entry) {
    const Locations locations = readLocations();
    const int chooseEntry = static_cast<int>(locations.folders.size()) + 1;
    if (entry == chooseEntry) {
        pickFolder();
        // A cancelled choice shows the previous place again.
        showLocations();
        return;
    }
    // Stray entries such as -1 stop here, before entry - 1 is used as an index.
    if (entry < 0 || entry > chooseEntry)
        return;
    // "Same folder as original" turns the single folder off and keeps it for later.
    locationSettings_->setFolder(entry > 0 ? locations.folders[static_cast<std::size_t>(entry - 1)] : std::u16string(),
                                 entry != 0);
    // Read again because setFolder() has just changed the place.
    showSelection(readLocations());
}

// A cancel here redraws nothing, unlike one that came through the list's last entry.
void FileSaveOptionKeepOrig::chooseFolder() {
    if (pickFolder())
        showLocations();
}

// Starts at the listed single folder even while it is turned off, else in the documents folder.
bool FileSaveOptionKeepOrig::pickFolder() {
    const Locations locations = readLocations();
    const std::u16string start = locations.selected >= 0
                                     ? locations.folders[static_cast<std::size_t>(locations.selected)]
                                     : os::documentsFolder();
    const std::u16string folder = view_.pickFolder(start);
    if (folder.empty())
        return false;
    // Picking a folder also makes this option's mode the output mode; a cancel has returned before
    // both writes.
    locationSettings_->apply();
    locationSettings_->setFolder(folder, true);
    return true;
}

// The defaults of Locations count: location settings without folders leave all three values
// untouched.
FileSaveOptionKeepOrig::Locations FileSaveOptionKeepOrig::readLocations() const {
    Locations locations;
    locationSettings_->getFolders(locations.folders, locations.selected, locations.singleFolder);
    return locations;
}

void FileSaveOptionKeepOrig::showLocations() {
    const Locations locations = readLocations();
    view_.clearLocations();
    view_.addLocation(loadString(IDS_SAME_FOLDER_AS_ORIGINAL));
    for (const auto& folder : locations.folders)
        view_.addLocation(folder);
    view_.addLocation(loadString(IDS_CHOOSE_FOLDER));
    showSelection(locations);
}

void FileSaveOptionKeepOrig::showSelection(const Locations& locations) {
    view_.setLocationLabel(label_);
    view_.showLocations(true);
    // Entry 0 is no folder, so position 0 shows as entry 1; a position of -1 gives entry 0.
    view_.setLocationSelection(locations.singleFolder ? locations.selected + 1 : 0);
}
