// The attachment settings page of the mail add-ins, modal over the add-in's settings (the Outlook
// add-in's settings buttons, the Notes add-in's first menu item).
#pragma once

#include <memory>

class PPSettings;
class IProfileProvider;

class IAttachmentSettingsPage {
public:
    virtual ~IAttachmentSettingsPage() = default;
    // 1 when the user closed it with OK (the settings then hold the new values; the caller saves
    // them). hideZip hides the zip settings (the Notes add-in, which never zips).
    virtual int doModal(PPSettings& settings, std::shared_ptr<IProfileProvider> profiles, bool hideZip) = 0;
};
