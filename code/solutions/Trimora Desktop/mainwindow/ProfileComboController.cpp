/*
 * Keeps the view's list and names_ in step, so that an index from the view can be turned back into
 * a profile name. The choice itself lives in the settings, not here: selecting and editing change
 * the setting, save it and then call refill, which rebuilds the list from the provider and the
 * saved name. An empty name stands for entry 0.
 */
#include "mainwindow/ProfileComboController.h"

#include "profiles/StoreEditedProfile.h"
#include "settings/constants/StringResources.h"
#include "settings/profiles/TRMUserSettingsProfile.h"
#include "settingsnotice/SettingsSaveNotice.h"
#include "strings/DesktopStringIds.h"

void ProfileComboController::refill() {
    PPSettings settings(context_);
    const std::u16string current = settings.getSettingsProfile();
    view_.clearProfiles();
    names_ = context_.provider->listProfileNames();
    int selected = 0;
    for (std::size_t i = 0; i < names_.size(); ++i) {
        view_.addProfile(names_[i]);
        if (selected == 0 && names_[i] == current)
            selected = static_cast<int>(i);
    }
    // Index 0 doubles as "not found". With three names, a setting naming the last gives 2, while
    // one naming a deleted profile stays at 0 and is emptied and saved.
    if (selected == 0 && !current.empty()) {
        settings.setSettingsProfile(u"");
        SettingsSaveNotice::save(settings);
    }
    view_.addProfile(loadString(IDS_NEW_PROFILE_ENTRY));
    view_.selectProfile(selected);
    view_.enableEdit(selected != 0);
}

void ProfileComboController::onSelected(int index) {
    // An index equal to the size is valid: with three names, 0 to 2 are profiles and 3 is the
    // entry for a new one.
    if (index < 0 || static_cast<std::size_t>(index) > names_.size())
        return;
    PPSettings settings(context_);
    if (index == 0)
        settings.setSettingsProfile(u"");
    else if (static_cast<std::size_t>(index) == names_.size())
        edit(context_.provider->getDefaultProfile(), u"", settings);
    else
        settings.setSettingsProfile(names_[static_cast<std::size_t>(index)]);
    SettingsSaveNotice::save(settings);
    // After a cancelled edit this moves the selection off the new-profile entry, back to the
    // profile in force.
    refill();
}

void ProfileComboController::onEdit() {
    PPSettings settings(context_);
    const std::u16string name = settings.getSettingsProfile();
    if (const auto profile = name.empty() ? nullptr : context_.provider->getProfile(name))
        edit(profile, name, settings);
    SettingsSaveNotice::save(settings);
    refill();
}

void ProfileComboController::edit(const std::shared_ptr<ITRMSettingsProfile>& source, const std::u16string& name,
                                  PPSettings& settings) {
    // The editor works on a copy: a cancelled edit leaves the provider's profile as it was.
    std::shared_ptr<ITRMSettingsProfile> profile = std::make_shared<TRMUserSettingsProfile>();
    if (source)
        profile->assignFrom(source);
    std::u16string edited = name;
    if (!view_.editProfile(edited, profile))
        return;
    const std::u16string stored = storeEditedProfile(*context_.provider, name, edited, profile,
                                                     [this](const std::u16string& message) { view_.showStoreError(message); });
    if (!stored.empty())
        settings.setSettingsProfile(stored); // where the profile really is, even after a refused rename
}
