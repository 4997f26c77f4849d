// Texts of the program loaded by number. The settings code asks only for the ids below, whose texts
// are the settings' own table (lang/<code>.txt here) in the user's language; the desktop program
// installs its full table at start-up, before any settings object exists, and it falls back to these.
#pragma once

#include <memory>
#include <string>

#include "i18n/ModuleStrings.h"

enum SettingsStringId : int {
    IDS_BACKUP_MODIFIER = 3011,        // "(Trimora Backup)"
    IDS_COPY_MODIFIER = 3012,          // "(Trimora Copy)"
    IDS_PROFILE_NAME_IN_USE = 3020,
    IDS_DEPLOYED_PROFILE = 3022,       // "Deployed Profile"
    IDS_DEPLOYED_SUFFIX = 3025,        // "(deployed)"
    IDS_DEFAULT_PROFILE = 3039,        // "Default"
};

class IStringResources {
public:
    virtual ~IStringResources() = default;
    // The text of the id; empty when the table has none.
    virtual std::u16string loadString(int id) const = 0;
};

// The settings' table (generated from lang/).
i18n::ModuleStrings& settingsStrings();

// The texts of the ids above, in the user's language.
class SettingsStringResources : public IStringResources {
public:
    std::u16string loadString(int id) const override;
};

// The table in force. Replaced once at start-up; readers on other threads start later.
std::shared_ptr<const IStringResources> stringResources();
void setStringResources(std::shared_ptr<const IStringResources> table);
// Shorthand for stringResources()->loadString(id).
std::u16string loadString(int id);
