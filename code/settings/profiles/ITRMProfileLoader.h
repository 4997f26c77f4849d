// Storage of named profiles, used by the profile provider. A loader is owned through a
// shared_ptr made for its concrete class.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "settings/profiles/ITRMSettingsProfile.h"

class ITRMProfileLoader {
public:
    virtual ~ITRMProfileLoader() = default;

    // Names of the stored profiles, in the order the store finds them. Never throws.
    virtual std::vector<std::u16string> enumerate() = 0;
    // The stored profile; a profile that cannot be read comes back with the defaults and
    // version 0.0. Never null, never throws.
    virtual std::shared_ptr<ITRMSettingsProfile> load(const std::u16string& name) = 0;
    // Throws IOException (FileCreateException) when the profile cannot be written; the stored
    // profile of that name is then unchanged.
    virtual void save(const std::u16string& name, const std::shared_ptr<ITRMSettingsProfile>& profile) = 0;
    // Replaces a profile stored under the new name. False, with nothing changed, on failure.
    virtual bool rename(const std::u16string& oldName, const std::u16string& newName) = 0;
    // True when no profile of that name is stored any more (one that never was counts).
    virtual bool remove(const std::u16string& name) = 0;
    virtual bool exists(const std::u16string& name) = 0;
    // A profile can be stored, renamed and removed under the name (a name too long for a file
    // cannot).
    virtual bool canHoldName(const std::u16string& name) const = 0;
    // Set by the first listing that finds no usable folder; never cleared.
    virtual bool isFolderUnavailable() const = 0;
};
