// Toolkit-free controller of the profile editor sheet: holds the profile being edited and the
// name, and refuses a name that another profile already uses.
#pragma once

#include <memory>
#include <string>

#include "settings/profiles/IProfileProvider.h"
#include "settings/profiles/ISettingsProfileView.h"
#include "settings/profiles/TRMUserSettingsProfile.h"

class SettingsProfileSheetController {
public:
    // The name is kept by address and as a copy; the copy is what the user edits.
    SettingsProfileSheetController(ISettingsProfileView* view, std::shared_ptr<ITRMSettingsProfile> startProfile,
                                   const std::u16string& name, std::shared_ptr<IProfileProvider> provider);

    // Runs the sheet through the view over a fresh copy of the start profile; true when the
    // user confirmed it.
    bool modal(bool newProfile);

    // The view asks this when the user confirms a name. A name other than the one the sheet
    // started with that a stored profile (or the built-in one) already has is refused with
    // message 3020; the sheet then stays open.
    bool proposeName(const std::u16string& name);

    // The profile the pages edit; null before modal.
    const std::shared_ptr<TRMUserSettingsProfile>& editedProfile() const { return edited_; }
    // The profile produced by the sheet (a new reference).
    std::shared_ptr<ITRMSettingsProfile> profile() const { return edited_; }
    std::u16string& profileName() { return name_; }

private:
    ISettingsProfileView* view_;
    std::shared_ptr<ITRMSettingsProfile> start_;
    const std::u16string* originalName_;
    std::u16string name_;
    std::shared_ptr<IProfileProvider> provider_;
    std::shared_ptr<TRMUserSettingsProfile> edited_;
};
