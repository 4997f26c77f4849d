// Runs the profile editor sheet and keeps the confirmed profile and name; a cancelled sheet
// leaves what it held before.
#pragma once

#include "settings/profiles/ITRMSettingsProfileEditorProxy.h"

class TRMSettingsProfileEditorProxy : public ITRMSettingsProfileEditorProxy {
public:
    bool edit(ISettingsProfileView* view, const std::u16string& name, std::shared_ptr<ITRMSettingsProfile> profile,
              std::shared_ptr<IProfileProvider> provider) override;
    std::shared_ptr<ITRMSettingsProfile> getProfile() const override { return profile_; }
    std::u16string getName() const override { return name_; }

private:
    std::u16string name_;
    std::shared_ptr<ITRMSettingsProfile> profile_;
};
