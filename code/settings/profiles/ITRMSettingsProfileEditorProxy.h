// What the profile manager uses to run the profile editor and collect its result.
#pragma once

#include <memory>
#include <string>

#include "settings/profiles/IProfileProvider.h"
#include "settings/profiles/ISettingsProfileView.h"

class ITRMSettingsProfileEditorProxy {
public:
    virtual ~ITRMSettingsProfileEditorProxy() = default;
    // Runs the editor (a new profile when the name is empty); true when the user confirmed.
    virtual bool edit(ISettingsProfileView* view, const std::u16string& name, std::shared_ptr<ITRMSettingsProfile> profile,
                      std::shared_ptr<IProfileProvider> provider) = 0;
    virtual std::shared_ptr<ITRMSettingsProfile> getProfile() const = 0;
    virtual std::u16string getName() const = 0;
};
