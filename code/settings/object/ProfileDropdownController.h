// Fills a profile combo box from the provider and stores the user's choice into the settings'
// "Settings profile" (in memory; the dialog saves the settings). Settings and view are not
// owned and must outlive the controller.
#pragma once

#include <memory>

#include "settings/object/IProfileDropdownView.h"
#include "settings/object/PPSettings.h"
#include "settings/profiles/IProfileProvider.h"

class ProfileDropdownController {
public:
    ProfileDropdownController(PPSettings& settings, std::shared_ptr<IProfileProvider> provider, IProfileDropdownView& view);
    virtual ~ProfileDropdownController() = default;

    // Lists the names (the built-in profile first) and selects the profile in use; entry 0 when
    // the setting is empty or names a profile that no longer exists.
    void refresh();
    // Entry 0 stores the empty name (the built-in profile); an index outside the list changes
    // nothing.
    void onSelectionChanged(std::int32_t index);

private:
    PPSettings& settings_;
    std::shared_ptr<IProfileProvider> provider_;
    IProfileDropdownView& view_;
};
