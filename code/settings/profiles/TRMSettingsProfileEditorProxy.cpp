/*
 * Runs the editor sheet for one profile and keeps the confirmed result.
 */
#include "settings/profiles/TRMSettingsProfileEditorProxy.h"

#include "settings/profiles/SettingsProfileSheetController.h"

bool TRMSettingsProfileEditorProxy::edit(ISettingsProfileView* view, const std::u16string& name,
                                         std::shared_ptr<ITRMSettingsProfile> profile,
                                         std::shared_ptr<IProfileProvider> provider) {
    if (!view)
        return false;
    auto controller = std::make_shared<SettingsProfileSheetController>(view, std::move(profile), name, std::move(provider));
    view->setController(controller);
    // An empty name marks a new profile.
    if (!controller->show(name.empty()))
        return false;
    // Reached only after confirmation, so a cancelled sheet leaves the result of an earlier edit
    // in place.
    profile_ = controller->profile();
    name_ = controller->profileName();
    return true;
}
