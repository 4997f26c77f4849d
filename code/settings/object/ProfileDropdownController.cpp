/*
 * Links a drop-down of profile names to the settings profile. Refreshing lists the names and
 * selects the current one; a user's choice goes back into the settings object, which is not saved
 * here.
 */
#include "settings/object/ProfileDropdownController.h"

ProfileDropdownController::ProfileDropdownController(PPSettings& settings, std::shared_ptr<IProfileProvider> provider,
                                                     IProfileDropdownView& view)
    : settings_(settings), provider_(std::move(provider)), view_(view) {}

void ProfileDropdownController::refresh() {
    view_.clear();
    const auto names = provider_->listProfileNames();
    const std::u16string current = settings_.getSettingsProfile();
    // An empty or no longer listed profile falls back to the first entry.
    std::int32_t selected = 0;
    for (std::size_t i = 0; i < names.size(); ++i) {
        view_.addItem(names[i]);
        if (names[i] == current)
            selected = static_cast<std::int32_t>(i);  // the last match wins
    }
    view_.select(selected);
}

void ProfileDropdownController::onSelectionChanged(std::int32_t index) {
    const auto names = provider_->listProfileNames();
    if (index < 0 || static_cast<std::size_t>(index) >= names.size())
        return;
    // The first entry is stored as an empty name, which refresh() turns back into index 0.
    settings_.setSettingsProfile(index == 0 ? std::u16string() : names[static_cast<std::size_t>(index)]);
}
