// The named optimisation profiles as the rest of the program asks for them. Used from one
// thread at a time; the profiles handed out are shared objects.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "settings/profiles/ITRMDefaultProfileName.h"
#include "settings/profiles/ITRMSettingsProfile.h"

class IProfileProvider {
public:
    virtual ~IProfileProvider() = default;

    // Forgets every profile read so far and lists the stored ones again (unread).
    virtual void reload(const ITRMDefaultProfileName& defaultName) = 0;
    // The profile stored under exactly this name, read on first use; null when there is none.
    virtual std::shared_ptr<ITRMSettingsProfile> getProfile(const std::u16string& name) = 0;
    // The built-in profile; null before the first reload.
    virtual std::shared_ptr<ITRMSettingsProfile> getDefaultProfile() = 0;
    // The built-in profile's display name first, then the stored names by UTF-16 code units.
    virtual std::vector<std::u16string> listProfileNames() = 0;
    // False, with nothing changed, when the store refuses.
    virtual bool renameProfile(const std::u16string& oldName, const std::u16string& newName) = 0;
    // Writes the profile and keeps this very object under the name. A write failure throws
    // IOException and leaves the provider as it was.
    virtual void saveProfile(const std::u16string& name, const std::shared_ptr<ITRMSettingsProfile>& profile) = 0;
    // Moves the profile's file to the trash. False, with the profile kept, when that fails.
    virtual bool deleteProfile(const std::u16string& name) = 0;
    // A stored profile of that name exists, or the name is the built-in profile's display name.
    virtual bool profileExists(const std::u16string& name) = 0;
    // The store can keep a profile under the name (a name too long for it cannot be saved).
    virtual bool canHoldName(const std::u16string& name) const = 0;
};
