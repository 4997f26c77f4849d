// Keeps the built-in profile and every stored profile by name; a stored profile is read from
// the loader the first time it is asked for. Each provider re-reads the store on its own reload.
#pragma once

#include <map>

#include "settings/profiles/IProfileProvider.h"
#include "settings/profiles/ITRMProfileLoader.h"

class ProfileProvider : public IProfileProvider {
public:
    explicit ProfileProvider(std::shared_ptr<ITRMProfileLoader> loader);

    void reload(const ITRMDefaultProfileName& defaultName) override;
    std::shared_ptr<ITRMSettingsProfile> getProfile(const std::u16string& name) override;
    std::shared_ptr<ITRMSettingsProfile> getDefaultProfile() override;
    std::vector<std::u16string> listProfileNames() override;
    bool renameProfile(const std::u16string& oldName, const std::u16string& newName) override;
    void saveProfile(const std::u16string& name, const std::shared_ptr<ITRMSettingsProfile>& profile) override;
    bool deleteProfile(const std::u16string& name) override;
    bool profileExists(const std::u16string& name) override;
    bool canHoldName(const std::u16string& name) const override;

private:
    // std::u16string orders by unsigned code units, a prefix first: the order the lists show.
    std::map<std::u16string, std::shared_ptr<ITRMSettingsProfile>> profiles_;
    std::shared_ptr<ITRMProfileLoader> loader_;
    std::u16string defaultDisplayName_;
};
