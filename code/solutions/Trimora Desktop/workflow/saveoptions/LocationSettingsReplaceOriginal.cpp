#include "workflow/saveoptions/LocationSettingsReplaceOriginal.h"

#include "settings/object/PPSettings.h"

void LocationSettingsReplaceOriginal::apply() {
    PPSettings settings(context_);
    settings.setOutputFinalizationMode(kOutputMode);
    settings.save();
}

bool LocationSettingsReplaceOriginal::isCurrent() const {
    return PPSettings(context_).getOutputFinalizationMode() == kOutputMode;
}
