/*
 * Maps entries of the location list to the settings object and back. The place is held in three
 * parts that have to agree: the single folder flag, the batch directory and the recent folders.
 * Entry 0 stands for the flag being off, and recent folder i is entry i + 1. The view is filled
 * before an entry is selected, so that the entry exists.
 */
#include "workflow/saveoptions/LocationDropdownController.h"

#include <algorithm>

#include "platform/os/Files.h"
#include "settings/constants/StringResources.h"
#include "strings/DesktopStringIds.h"

LocationDropdownController::LocationDropdownController(PPSettings& settings, ILocationDropdownView& view,
                                                       IDirectoryChooserView& chooser)
    : settings_(settings), view_(view), chooser_(chooser) {}

// Only returns the entry; the caller selects it. A batch directory that is not among the recent
// folders also gives 0, which is why refresh() lists it first.
int LocationDropdownController::fillList() {
    view_.clear();
    view_.addEntry(loadString(IDS_SAME_FOLDER_AS_ORIGINAL));
    const auto folders = settings_.getFolderMRUList()->getFolders();
    for (const auto& folder : folders)
        view_.addEntry(folder);
    view_.addEntry(loadString(IDS_CHOOSE_FOLDER));
    if (!settings_.getSingleFolder())
        return 0;
    const auto it = std::find(folders.begin(), folders.end(), settings_.getBatchDirectory());
    return it == folders.end() ? 0 : static_cast<int>(it - folders.begin()) + 1;
}

int LocationDropdownController::listedFolderEntry() {
    // An empty folder is no place to list: it shows as "Same folder as original".
    if (!settings_.getSingleFolder() || settings_.getBatchDirectory().empty())
        return 0;
    // add() returns the folder's position, and + 1 steps over "Same folder as original".
    return settings_.getFolderMRUList()->add(settings_.getBatchDirectory()) + 1;
}

void LocationDropdownController::refresh() {
    // Called for its effect on the recent folders; fillList() then finds the entry itself.
    listedFolderEntry();
    view_.select(fillList());
}

void LocationDropdownController::onBrowseSelected(int entry) {
    const auto folders = settings_.getFolderMRUList()->getFolders();
    const int chooseEntry = static_cast<int>(folders.size()) + 1;
    if (entry == 0) {
        settings_.setSingleFolder(false);
        return;
    }
    // A listed folder is taken where it stands: the recent folders are not reordered and the list
    // is not refilled.
    if (entry > 0 && entry < chooseEntry) {
        settings_.setSingleFolder(true);
        settings_.setBatchDirectory(folders[static_cast<std::size_t>(entry - 1)]);
        return;
    }
    // Entries outside the list, such as -1, change nothing.
    if (entry != chooseEntry)
        return;
    const std::u16string batch = settings_.getBatchDirectory();
    const std::u16string folder = chooser_.pickFolder(batch.empty() ? os::documentsFolder() : batch);
    int selection;
    if (!folder.empty()) {
        settings_.setSingleFolder(true);
        settings_.setBatchDirectory(folder);
        selection = settings_.getFolderMRUList()->add(folder) + 1;
        fillList();
    } else {
        // Cancelled: the list shows the place the settings still hold.
        selection = listedFolderEntry();
    }
    view_.select(selection);
}

// The folder is checked only while the single folder is on. A missing one gives false even after
// the user has it removed, so it takes another call, now with the flag off, to get true.
bool LocationDropdownController::validateFolder() {
    const std::u16string folder = settings_.getBatchDirectory();
    if (!settings_.getSingleFolder() || os::isDirectory(folder))
        return true;
    if (view_.askRemoveMissingFolder(folder)) {
        settings_.getFolderMRUList()->remove(folder);
        settings_.setBatchDirectory(u"");
        settings_.setSingleFolder(false);
        view_.select(fillList());
    }
    return false;
}
