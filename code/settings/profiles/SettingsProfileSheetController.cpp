#include "settings/profiles/SettingsProfileSheetController.h"

#include "settings/constants/StringResources.h"

SettingsProfileSheetController::SettingsProfileSheetController(ISettingsProfileView* view,
                                                               std::shared_ptr<ITRMSettingsProfile> startProfile,
                                                               const std::u16string& name,
                                                               std::shared_ptr<IProfileProvider> provider)
    : view_(view), start_(std::move(startProfile)), originalName_(&name), name_(name), provider_(std::move(provider)) {}

bool SettingsProfileSheetController::modal(bool newProfile) {
    edited_ = std::make_shared<TRMUserSettingsProfile>();
    if (start_)
        edited_->assignFrom(start_);
    return view_ && view_->runSheet(newProfile);
}

bool SettingsProfileSheetController::proposeName(const std::u16string& name) {
    if (name != *originalName_ && provider_ && provider_->profileExists(name)) {
        if (view_)
            view_->showMessage(IDS_PROFILE_NAME_IN_USE);
        return false;
    }
    name_ = name;
    return true;
}
