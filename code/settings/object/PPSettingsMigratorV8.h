// Copies a user's settings of the previous major version (8.0) into a new context's settings.
#pragma once

#include "settings/constants/SettingsType.h"

class PPSettings;

class PPSettingsMigratorV8 {
public:
    virtual ~PPSettingsMigratorV8() = default;
    // False when the version-8 key of the type's context cannot be opened (nothing changes).
    // The desktop and Explorer contexts are saved here; the e-mail ones are saved by the caller.
    bool migrate(PPSettings& settings, SettingsType type);
};
