/*
 * Stores or compares the one mode number through a PPSettings built for each call, so only the
 * context is held in between.
 */
#include "workflow/saveoptions/LocationSettingsReplaceOriginal.h"

#include "settings/object/PPSettings.h"
#include "settingsnotice/SettingsSaveNotice.h"

void LocationSettingsReplaceOriginal::apply() {
    PPSettings settings(context_);
    settings.setOutputFinalizationMode(kOutputMode);
    SettingsSaveNotice::save(settings);
}

bool LocationSettingsReplaceOriginal::isCurrent() const {
    return PPSettings(context_).getOutputFinalizationMode() == kOutputMode;
}
