/*
 * Carries out each call on a PPSettings built from the context and saves it through
 * SettingsSaveNotice when something was set. The derived class supplies only the mode number.
 */
#include "workflow/saveoptions/LocationSettingsKeepOriginal.h"

#include "settings/object/PPSettings.h"
#include "settingsnotice/SettingsSaveNotice.h"

void LocationSettingsKeepOriginal::apply() {
    PPSettings settings(context_);
    settings.setOutputFinalizationMode(outputMode());
    SettingsSaveNotice::save(settings);
}

bool LocationSettingsKeepOriginal::isCurrent() const {
    return PPSettings(context_).getOutputFinalizationMode() == outputMode();
}

void LocationSettingsKeepOriginal::setFolder(const std::u16string& folder, bool singleFolder) {
    PPSettings settings(context_);
    // An empty folder leaves the stored one alone, so ("", false) turns it off without losing it.
    if (!folder.empty())
        settings.setBatchDirectory(folder);
    settings.setSingleFolder(singleFolder);
    SettingsSaveNotice::save(settings);
}

void LocationSettingsKeepOriginal::getFolders(std::vector<std::u16string>& folders, int& selected,
                                              bool& singleFolder) const {
    PPSettings settings(context_);
    singleFolder = settings.getSingleFolder();
    const std::u16string batch = settings.getBatchDirectory();
    if (batch.empty()) {
        selected = -1;
    } else {
        // This read can write: a batch directory not yet listed is added and saved.
        selected = settings.getFolderMRUList()->add(batch);
        SettingsSaveNotice::save(settings);
    }
    // Taken after add(), so that selected is a position in this list.
    folders = settings.getFolderMRUList()->getFolders();
}
