// The main window's profile list: the stored profiles (the built-in one first) and a last entry
// that makes a new profile; choosing one makes it the profile of the window's settings context,
// and Edit runs the editor on it. Toolkit-free. Main thread only.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "settings/object/PPSettings.h"
#include "settings/object/SettingsContext.h"

class IProfileComboView {
public:
    virtual ~IProfileComboView() = default;
    virtual void clearProfiles() = 0;
    virtual void addProfile(const std::u16string& text) = 0;
    virtual void selectProfile(int index) = 0;
    virtual void enableEdit(bool enable) = 0;
    // Runs the profile editor on the profile (an empty name makes a new one); true when the
    // user confirmed, with name and profile as confirmed.
    virtual bool editProfile(std::u16string& name, std::shared_ptr<ITRMSettingsProfile>& profile) = 0;
    virtual void showStoreError(const std::u16string& message) = 0;
};

class ProfileComboController {
public:
    // Both are borrowed for the controller's lifetime.
    ProfileComboController(const SettingsContext& context, IProfileComboView& view) : context_(context), view_(view) {}

    // Lists the profiles again and selects the one in force; a setting naming a profile that is
    // gone falls back to the built-in profile.
    void refill();
    void onSelected(int index);
    void onEdit();

private:
    // Edits a copy of the source under the name (empty: a new profile) and stores it.
    void edit(const std::shared_ptr<ITRMSettingsProfile>& source, const std::u16string& name, PPSettings& settings);

    const SettingsContext& context_;
    IProfileComboView& view_;
    std::vector<std::u16string> names_;
};
