#include "workflow/saveoptions/LocationSettingsKeepOriginal.h"

#include "settings/object/PPSettings.h"

void LocationSettingsKeepOriginal::apply() {
    PPSettings settings(context_);
    settings.setOutputFinalizationMode(outputMode());
    settings.save();
}

bool LocationSettingsKeepOriginal::isCurrent() const {
    return PPSettings(context_).getOutputFinalizationMode() == outputMode();
}

void LocationSettingsKeepOriginal::setFolder(const std::u16string& folder, bool singleFolder) {
    PPSettings settings(context_);
    if (!folder.empty())
        settings.setBatchDirectory(folder);
    settings.setSingleFolder(singleFolder);
    settings.save();
}

void LocationSettingsKeepOriginal::getFolders(std::vector<std::u16string>& folders, int& selected,
                                              bool& singleFolder) const {
    PPSettings settings(context_);
    singleFolder = settings.getSingleFolder();
    const std::u16string batch = settings.getBatchDirectory();
    if (batch.empty()) {
        selected = -1;
    } else {
        selected = settings.getFolderMRUList()->add(batch);
        settings.save();
    }
    folders = settings.getFolderMRUList()->getFolders();
}
